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
//   - a write-protected project (omnilib), and a work file lying there that
//     this run neither fetched nor made (posfiles.h), stop the store before
//     anything is copied;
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
//     tells the project manager. A record that cannot be written is
//     reported (the files are stored, the plan keeps the old record).
// The use string is the position's file flags (compos.file_flags).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "framework/project/posfiles.h"
#include "platform/win/text.h"

// Results of Pabspr (status out).
inline constexpr int32_t store_ok = 0;
inline constexpr int32_t store_view_only = 1;    // view-only position: nothing stored
inline constexpr int32_t store_locked = 2;       // another user holds the position: nothing stored
inline constexpr int32_t store_no_plan = 3;      // no plan table, or the position is not in it
inline constexpr int32_t store_copy_failed = 4;  // a copy failed: nothing deleted, record not written
inline constexpr int32_t store_conflict = 5;     // files stored, but the record was taken by another user
inline constexpr int32_t store_foreign_work_file = 6;  // a work file not of this run: nothing stored
inline constexpr int32_t store_write_protected = 7;    // the project is write-protected: nothing stored
inline constexpr int32_t store_record_failed = 8;      // files stored, but the record could not be written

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
// Dat0as marks "arb0" as made in this run when it was written, and clears
// the mark when it was not.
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

