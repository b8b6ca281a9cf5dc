// The position store and the position data files.
//
// A program works on copies of its position's data files (the work files)
// and stores them back when a pass is complete. Datu copies one data file to
// its work file and back; Pabspr stores the whole position (work files,
// description, numbered outputs, position record); the Dat0 routines read,
// write and edit the position description; Potxa writes the description
// block at the head of a listing. Ippa is the save hook that the input loop
// calls for a temporary save; a program may install its own.
//
// Data files lie in the plan folder (path-table entry 2), named by Posnsr:
// "dat", the position number in 4 digits, ".", the file number in 3 digits.
// File 000 is the description, 001 to 020 program work files, 101 to 999
// numbered outputs. Work file of data file n: "arb" and n without leading
// zeros ("arb1", "arb16") in the current folder; the description's work copy
// "arb0" lies in the folder of path-table entry 4.
//
// Description: 25 lines of 66 characters, formatted text; read with "(A)"
// (file 000) or "(A66)" ("arb0"), written with "(A66)". A file that is
// written is made beside the old one and renamed over it.
//
// The store (Pabspr), in this order:
//   - a view-only position (print-parameter slot 27 = 1) is not stored;
//   - the plan table is taken in slots 2 and 1; the position must be in it;
//   - another user's lock stops the store: the lock field of the record
//     (columns 96 to 145) must be free or name this user, and with locking
//     on omnilib must not report the position as held by another user;
//   - the hand-over file is read again (with locking on this locks again);
//   - every copy is made first: "arb1" to data file 001 (unless keep_001),
//     "arb0" to the description 000, each listed work file back. A work file
//     that does not exist is not copied (there is nothing to store); a copy
//     that fails is reported and stops the store before anything is deleted
//     and before the record is written;
//   - then the free data files 1 to 20 (use mark "0", never 15, never one
//     just stored) and all numbered outputs of the position are deleted;
//   - the record is written into the plan table (integer 13 = 410, the
//     temporary-save step and marker, the lock field freed, date text 2 the
//     modification date of data file 001) and the table is given back in
//     slots 1 and 2: slot 1 writes the changed record under a file lock and
//     tells the project manager.
// The use string is the position's file flags (compos.file_flags).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/win/text.h"

// One description: 25 lines of 66 characters.
inline constexpr int32_t kDescriptionLines = 25;
inline constexpr int32_t kDescriptionWidth = 66;
using Description = std::array<Text<kDescriptionWidth>, kDescriptionLines>;

// The mask file of the store's messages and of the description editor.
inline constexpr std::string_view kStoreMaskFile = "..\\horz.msk";

// Datu: a data file marked read-only was asked for with locking off.
inline constexpr int32_t datu_read_only = 100;
// Longest full path that Datu hands to the copy (the NUL not counted).
inline constexpr int32_t datu_max_path = 64;

// Results of Pabspr (status out).
inline constexpr int32_t store_ok = 0;
inline constexpr int32_t store_view_only = 1;    // view-only position: nothing stored
inline constexpr int32_t store_locked = 2;       // another user holds the position: nothing stored
inline constexpr int32_t store_no_plan = 3;      // no plan table, or the position is not in it
inline constexpr int32_t store_copy_failed = 4;  // a copy failed: nothing deleted, record not written
inline constexpr int32_t store_conflict = 5;     // files stored, but the record was taken by another user

// The program's file state: its work-file list and what the store needs of
// the program and window state.
struct POSFILES {
    static constexpr int32_t kWorkFiles = 20;
    static constexpr int32_t kProgramTypes = 5;

    // The data files the program keeps as work files: the first work_count
    // (at most 20 are used) entries of work_files.
    int32_t work_count = 0;
    std::array<int32_t, kWorkFiles> work_files{};
    // 1: data file 001 is not stored back.
    int32_t keep_001 = 0;
    // The program types of the program header; the store gives the position
    // entry k, k being compos.type_index.
    std::array<Text<5>, kProgramTypes> program_types;
    // The window state's other 50-character text, which the record's second
    // text takes in batch mode 1.
    Text<50> batch_text;
    // The navigation code that ended the description editor last.
    int32_t editor_code = 0;

    void reset() { *this = POSFILES{}; }
};

extern POSFILES posfiles;

// Copies data file `file` of position `number` to its work file (mode 1) or
// the work file back (mode 2). status: omnilib copyf's status (0 success);
// datu_read_only for a read-only data file with locking off (nothing is
// copied); iostat::bad_argument for a number outside the names, a mode other
// than 1 and 2 or a path longer than datu_max_path. A read-only data file
// fetched with locking on shows the message of mask -401 of "..\horz.msk",
// runs the screen clean-up and ends the program (exit code 0).
void Datu(const int32_t& number, const int32_t& file, const int32_t& mode, int32_t& status);

// Stores the current position (see above). status: store_ok or a store_*
// value; every failure has been reported when Pabspr returns.
void Pabspr(int32_t& status);

// The save hook of a temporary save: marker 1, Pabspr, marker 0. A program
// replaces it with set_ippa_hook; an empty hook restores ippa_default.
void Ippa();
void ippa_default();
void set_ippa_hook(std::function<void()> hook);

// Reads the description file `name` of the plan folder on the unit (status
// "UNKNOWN": a missing file is made empty). Lines after the end of the file
// or a read error are blank; NUL characters become blanks; a line that
// starts with the end-of-file character 0x1A is blank. status: the open's
// flag when it reported one (nothing read), the first read error other than
// the end of the file, else 0.
void Dat0(const int32_t& unit, const Text<14>& name, Description& lines, int32_t& status, const int32_t& spare);
// The same for the work copy "arb0" (path-table entry 4); NULs are kept.
void Dat0a(const int32_t& unit, Description& lines, int32_t& status, const int32_t& spare);
// Writes the 25 lines "(A66)" as the whole new content of the description
// file `name` of the plan folder, or of "arb0". status: the I/O status.
void Dat0s(const int32_t& unit, const Text<14>& name, const Description& lines, int32_t& status,
           const int32_t& spare);
void Dat0as(const int32_t& unit, const Description& lines, int32_t& status, const int32_t& spare);
// The description editor. Returns the navigation code that ended it (also
// kept in posfiles.editor_code).
int32_t Dat0e(Description& lines);

// Writes the description block of the current position into the current
// listing: control records, the heading "POS.: " (or "PLAN: ") with the name
// and the title (title_flag 1: the first title_length characters of
// title_text, at most 40; else the long name of the position's program
// type), then the description lines up to the last one that is not blank.
// status: the first I/O status of a write that failed, else 0.
void Potxa(int32_t& status, const int32_t& spare, const int32_t& title_flag, const int32_t& title_length,
           std::string_view title_text);

// What the store needs of the screen and of the start-up; each has a default
// that needs no screen.
struct PosStoreHooks {
    // Text lines 1 to 24 of mask `number` of a mask file; false when there
    // is no such mask. Default: no mask (false).
    std::function<bool(std::string_view file, int32_t number, std::array<Text<80>, 24>& lines)> mask_lines;
    // Shows the message block of a mask requested with a negative number.
    // fallback: a text that says the same when the mask is not there.
    // Default: a message box "Fehler" with the fallback text.
    std::function<void(std::string_view file, int32_t number, std::string_view fallback)> mask_message;
    // The screen clean-up before the program ends. Default: the hand-over's.
    std::function<void()> endmsk;
    // Edits the description lines; returns the navigation code that ended
    // it. Default: the lines stay as they are, code 1 (go on).
    std::function<int32_t(Description& lines)> description_editor;
    // The 30-character long name of a program number from the program-name
    // file. Default: read from "pronamew" (path-table entry 4, record
    // number = characters 3 to 5 of the number minus 64); blank when the
    // file or the record is missing.
    std::function<Text<30>(const Text<5>& program_number)> long_name;
};
PosStoreHooks& posstore_hooks();
void reset_posstore_hooks();

// The name of the work file of data file n: "arb" and n ("arb0" to "arb999");
// blank for n outside 0 to 999.
Text<14> work_file_name(int32_t n);
