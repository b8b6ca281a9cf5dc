// The position choice list of a position field (mpull.position_list 1):
// typing "L" (and Enter, or the "L" itself) lists the positions of the
// current project, ten at a time; once a position is chosen from it, a
// second list offers the values of that position's data file 007. The edit
// loop (framework/input/strinp.h) calls Lmlast through the field hook
// (FieldHooks::position_list) after Enter and when the list was scrolled.
//
// The list marker (mpull.list_marker) steers it:
//   blank   the first three non-blank characters of the field text become
//           the marker, which is then acted on
//   "L"/"l" (blank-padded) the position list is shown
//   "L"     left by an earlier call: that list closes, the marker becomes
//           "LL"
//   "LL"    with a current entry (or after a scroll) the value list of the
//           position of the current entry (chosen once, mpull.pos_chosen)
//   other   the marker is blanked, answer 0
// answer: 0 nothing to show, 1 a list is ready to be drawn (the field text
// is blanked), 2 no list: a beep sounds, the marker is "L", total and first
// visible entry are as before, current and selected entry 0.
//
// The position list comes from the files of the plan folder that line 1 of
// "NAMPR.TXT" (current folder) names (up to its last backslash): "STEUERN"
// line 1 columns 1-4 the number of "POSITN" records (0 to 10); "POSITN"
// records of 600 bytes, 20 entries of 30 (characters 1-16 a position name,
// or 16 "x" for a free entry; entry s of record q is position
// (q - 1) x 20 + s); "PLANN" records of 400, column 7 "1" for a listed
// position, columns 367-370 its four mark bytes. The listed positions go
// once a run (until a program sets mpull.pos_built to 0) into the scratch
// file kPositionListFile in the current folder: direct access, records of
// 25 bytes (name 16, number "(I5)", the four mark bytes). (The position
// search list keeps its file "pos_dum" of 36-byte records in the work
// folder, which is the current folder too, so this one has its own name.) A position is
// shown when one of its mark bytes has a bit in common with the mark mask
// of its place (mpull.pos_mark_mask); the count of those is the list's
// total whenever a list opens. An entry is a blank and the name (width
// 18), its value the position number.
//
// The value list: the lines of "DATnnnn.007" (nnnn the position number,
// 1 to 200) in that plan folder, read into 125 characters; a line matches
// when the position-list marker (mpull.position_marker) is blank, is "M"
// or "H" and column 16 holds that letter, or equals columns 16-18; a line
// whose columns 20-27 do not read "(F8.3)" is left out. An entry is a
// blank, columns 1-15, "=" in column 18 and columns 20-27 (width 28), its
// value that number, its selection word 2008.
//
// The list is placed two rows below the field at its column, or, when it
// would pass row 25, on row 25 - n - 1 two columns right of the field;
// with more entries than shown, 3 columns are kept for the scroll bar, and
// a list that would pass column 80 moves to the left of the field.
//
// A file that cannot be opened, made, read or written (also a path that
// leaves its drive, a "STEUERN" count outside 0 to 10 or a position
// outside 1 to 200) gives answer 2; the program goes on.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::string_view kPositionListFile = "pos_wahl";

void Lmlast(std::span<char> text, const int32_t& length, int32_t& answer);
