// The batch choice of the position menu (choice 3): the user picks a
// position of the project and how the batch program runs it, and KALON1
// prepares the batch files and chains to the program that carries out the
// run (entry 1 of the program table, "KALON2.EXE").
//
// The screen is mask 44 of "..\HORZ.MSK": its drawn blocks are the heading
// and the labels; its current block holds in lines 1 to 3 the run-mode
// buttons (run modes 0, 1 and 2, hot key at p4 - 1), in line 4 the start
// button (position p4 - 2 becomes "»", the hot key), in lines 5 and 6 the
// labels of the page switch and the first page number (run mode 1 only),
// and in lines 7 (26 characters) and 8 (32) the two messages; p4 is the
// button width, taken as 3 to 25.
//
//   row 6   the name field at column 15 (16 characters), the list button
//           " * " at column 34
//   row 8   the start button at column 15
//   rows 11 to 13  the run-mode buttons at column 15, the current one
//           emphasised
//   row 16  the page switch (yes/no field at column 36), row 18 the first
//           page number (4 digits at column 33)
//
// The search list file "pos_dum" stays open and plan-table user slot 1
// registered for the whole screen.
//
// A position that is not found, not of KALON1's program type or marked as
// temporarily saved gives message 1 (a box titled "Fehler"); one without
// data file 001 message 2; the name field is edited again. The screen reads
// a chosen position's record for these tests only; the position state
// changes only when the run starts.
//
// The run writes the batch list "STAP" (60 records of 36 bytes in the work
// folder, record 1 the position, the others free), the print parameters of
// the run mode, the page values (omnilib RW_Page_dbs, run mode 1), the
// chosen position as the current one with the hand-over file and its work
// files, "STAPCOM" (batch mode 4) and "LPOSN", and chains through the
// menu's chain hook.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int32_t kBatchMask = 44;
// The batch list in the work folder.
inline constexpr std::string_view kBatchListFile = "STAP";

// Runs the batch choice. True when the run was handed on by the chain
// (which ends the program; only a test's hook returns), false when the user
// left the screen (codes 3 and 5). status receives the status of the last
// file routine of the run (Sstapcom, then Lposnw).
bool Stapeiqw(int32_t& status);
