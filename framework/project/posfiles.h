// The position's data files and work files, and what the programs keep of
// them.
//
// Data files lie in the plan folder (path-table entry 2), named by Posnsr:
// "dat", the position number in 4 digits, ".", the file number in 3 digits.
// File 000 is the description, 001 to 020 program work files, 101 to 999
// numbered outputs. Work file of data file n: "arb" and n without leading
// zeros ("arb1", "arb16") in the current folder; the description's work copy
// "arb0" lies in the folder of path-table entry 4.
//
// A work file lying in the work folder may be left from another run or
// another position. The store writes a work file back only when this run
// fetched it (Datu mode 1) or made it: the description's work copy through
// Dat0as, any other work file by a program that marks it with
// mark_work_file_made after writing it.
//
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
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
// Datu mode 1: the data file does not exist (a new position); nothing is
// copied.
inline constexpr int32_t datu_missing = 101;
// The highest work file number: numbers above are numbered outputs.
inline constexpr int32_t kHighestWorkFile = 100;
// Longest full path that Datu hands to the copy (the NUL not counted).
inline constexpr int32_t datu_max_path = 64;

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
    // What this run did with work file n (0 to kHighestWorkFile): 1 fetched
    // or made, 0 not (a failed fetch or write clears it).
    std::array<uint8_t, kHighestWorkFile + 1> work_ours{};
    // The position lock this run took and still holds: its number (0: none)
    // and the plan folder it names.
    int32_t lock_number = 0;
    Text<80> lock_folder;

    void reset() { *this = POSFILES{}; }
};

extern POSFILES posfiles;

// Copies data file `file` of position `number` to its work file (mode 1) or
// the work file back (mode 2). status: omnilib copyf's status (0 success);
// datu_read_only for a read-only data file with locking off (nothing is
// copied); iostat::bad_argument for a number outside the names, a mode other
// than 1 and 2 or a path longer than datu_max_path. A read-only data file
// fetched with locking on shows the message of mask -401 of "..\horz.msk",
// runs the screen clean-up and ends the program (exit code 0). Mode 1
// with a missing data file answers datu_missing without a copy. A fetch
// that succeeds marks the work file as this run's, any other clears the
// mark.
void Datu(const int32_t& number, const int32_t& file, const int32_t& mode, int32_t& status);

// What the store needs of the screen and of the start-up; each has a default
// that needs no screen. A program start (install_program_hooks) puts in the
// description editor and the messages from the mask file (dat0e.h).
struct PosStoreHooks {
    // Text lines 1 to 24 of mask `number` of a mask file; false when there
    // is no such mask. Default: no mask (false).
    std::function<bool(std::string_view file, int32_t number, std::array<Text<80>, 24>& lines)> mask_lines;
    // Shows the message block of a mask requested with a negative number.
    // fallback: a text that says the same when the mask is not there.
    // Default: a message box "Fehler" with the fallback text.
    std::function<void(std::string_view file, int32_t number, std::string_view fallback)> mask_message;
    // The screen clean-up before the program ends. Default: Endmsk.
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

// Work file n (0 to kHighestWorkFile) was made by the program in this run,
// or (made false) is no longer this run's.
void mark_work_file_made(int32_t n, bool made = true);
// True when this run fetched or made work file n.
bool work_file_ours(int32_t n);

// The name of the work file of data file n: "arb" and n ("arb0" to "arb999");
// blank for n outside 0 to 999.
Text<14> work_file_name(int32_t n);

// The DOS path of data file `file` of position `number` in the plan folder
// (path-table entry 2 and the Posnsr name); empty when Posnsr refuses the
// numbers.
std::string position_data_file(int32_t number, int32_t file);
