// The search list: the positions of the plan whose names match a pattern
// with "*" and "?" go into the scratch list file kSearchListFile (Posopn),
// which the list window of mask 7 of "..\HORZ.MSK" shows for a choice
// (Possch); Posss runs both.
//
// The list file: direct access, unformatted, records of 36 bytes, in the
// work folder (path-table entry 4), on unit kSearchListUnit. Record k is
// the k-th matching position:
//   1-16 name   17-21 number "(I5)"   22-26 program type
//   27-28 mark "(I2)", written 0      29-36 8 characters, written blank
// The position choice list of a position field (framework/project/lmlast.h)
// keeps its own scratch file of 25-byte records in the same folder; it is
// named kPositionListFile ("pos_wahl"), never "pos_dum", so that neither
// list reads the other's records.
//
// The file is opened "UNKNOWN": records beyond the count of the last build
// may be left from an earlier, longer list, even of another project, as all
// projects share the work folder. Only records 1 to the count belong to the
// list; a choice beyond the count is no choice.
//
// What the list takes of KALON1's menu is passed in: the menu state (3
// change or copy, 4 the batch choice, 5 to 7 output) and the work-file
// switch (1: data file 001 is not handled). In the batch choice (state 4)
// the batch screen opens the list file itself for its whole screen
// (open_search_list) and the list neither opens nor closes it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/text.h"

inline constexpr std::string_view kSearchListFile = "pos_dum";
inline constexpr int32_t kSearchListUnit = 96;
inline constexpr int32_t kSearchListRecordLen = 36;
// Lines of the list window; a longer list scrolls.
inline constexpr int32_t kSearchListLines = 15;
// The mask file and the mask of the list window (the frame over rows 6 to
// 24, columns 57 to 78).
inline constexpr std::string_view kSearchListMaskFile = "..\\HORZ.MSK";
inline constexpr int32_t kSearchListMask = 7;

// Menu states the list looks at.
inline constexpr int32_t search_menu_change = 3;
inline constexpr int32_t search_menu_batch = 4;

// Opens the list file on its unit (Openan: "UNKNOWN", unformatted, direct,
// 36 bytes, path-table entry 4). A file that cannot be opened ends the
// program through Openan's failure path.
void open_search_list();

// Writes record k of the list file: name, number "(I5)", type, mark "(I2)",
// text. A record that cannot be written ends the program as a file that
// cannot be used (openan_fail_transfer).
void Poswr1(const int32_t& k, const Text<5>& type, const Text<16>& name, const int32_t& mark,
            const int32_t& number, const Text<8>& text);
// Reads record k of the list file. A record that cannot be read, or whose
// number or mark does not read, gives a blank name, type and text and 0 for
// number and mark.
void Posrd1(const int32_t& k, Text<5>& type, Text<16>& name, int32_t& mark, int32_t& number, Text<8>& text);

// Builds the list: every position of the plan table whose name is not free
// and matches the pattern (wildcard over 16 characters) and that the menu
// state accepts:
//   3        its type equals the given type, and the work-file switch is 1
//            or its file flag 1 is "1"
//   4 to 7   its type equals the given type, its file flag 1 is "1" and its
//            integer 15 is 0
//   other    none
// count := the positions listed. With built 1 and the pattern of the last
// build, while the list file is still open, the list stands (count := its
// count). Outside states 3 and 4 the plan table is taken with user slot 1
// for the build and given back after, unless slot 1 was held already. The
// position state is left alone. built := 1.
void Posopn(const Text<5>& type, const Text<16>& pattern, int32_t& built, int32_t& count, const int32_t& menu_state,
            const int32_t& work_file_switch);

// Shows the list of count positions in the window of mask 7 (single
// choice): up to 15 lines from row 8, column 59 (column 58 and a scroll bar
// when more than 15), a blank and the name, then the choice field (4 cells,
// "f3.0"). exit_code: the field's end code (the end stop's after Down);
// choosing nothing, a number of 0 or below, a number above the count or a
// line whose record cannot be read gives exit code 1, number 0 and a blank
// name; a choice gives the name and number of record e. With a count below
// 1 nothing is shown and exit_code is 0; a count above the 200 positions of
// a plan is taken as 200. Afterwards the list file is closed
// (not in state 4) and the window area cleared (rows 6 to 24, columns 57
// to 78, colour 2).
void Possch(const int32_t& count, Text<16>& name, int32_t& number, const int32_t& single, const int32_t& menu_state,
            int32_t& exit_code);

// Builds the list (Posopn with a copy of built) and shows it (Possch). On
// return nav_code holds the list's exit code, and after a choice name and
// number are the chosen position's. KALON1 passes 1 for single; the list
// knows only the single choice.
void Posss(int32_t& count, Text<16>& name, int32_t& number, const int32_t& built, const int32_t& single,
           const int32_t& menu_state, const int32_t& work_file_switch, const Text<5>& type, int32_t& nav_code);

// Forgets the pattern of the last build (tests).
void posss_reset();
