// The component edit screen of the layer editor (unit Kln1wr): a layer range
// of the component made of two zones side by side, A and B. The range is
// given by two layer numbers and its thickness is summed from the layers
// (Kpdick); each zone that is on has a text of two halves, two lengths in
// metres and either a thermal conductivity or a thermal resistance, the
// other of the two following from the range thickness. Kln1kd uses these
// values for the component's k-value.
//
// The screen reads mask 60 of the input mask file (the first mask-file name
// of KALO): text lines 1 and 2 the zone buttons, 4 to 6 and 14 the range
// texts, 7 to 13 and 16 the zone labels and units, 15 the air-layer button.
// Every cell shows help entry -103. Messages: -3 a length not above 0.0001,
// -7 a negative conductivity or resistance, -73 a range layer outside 1 to
// n, -96 a missing conductivity, -97 a missing resistance, -123 a range of
// thickness 0, -148 a layer given by its resistance alone inside the range,
// any other status of Kpdick, and the discard question -36 on Escape after
// a change (JA writes back what the component held on entry).
//
// It changes only the component's range word, its two range layers, its
// supplementary values 1 to 9 and its two component texts.
//
// Layout (cells of the 80 by 25 grid, inside the caller's window at row 4,
// column 3, 20 rows by 74 columns): the triple frame rows 5 to 22, columns
// 4 to 74; the range texts at column 26, rows 8 to 11, the range layers at
// column 51, rows 9 and 10, the range thickness in millimetres at column 48,
// row 11; the zone buttons on row 13 at columns 15 (A) and 51 (B); zone A's
// cells at column 23, zone B's at column 58, rows 15 and 16 the text halves,
// 17 and 18 the lengths, 19 the conductivity and 20 the resistance; the
// air-layer button at column 5, row 22.
#pragma once

#include <cstdint>

// Runs the screen for component c with n layers until the user finishes it
// or leaves it. A component number outside 1..50 or a layer count outside
// 1..12 changes nothing: n = 0 shows message -94 (no layers yet), any other
// bad value -113. Range layers outside 1..n, as a loaded work file may hold
// them, are set to 1 before the screen uses them.
void Kln1wr(int32_t& c, int32_t& n);

// The labels of zone A (zone 0) or zone B (zone 1, 35 columns further
// right) from the current mask, which must be mask 60: text line 16 at
// (column + 6, row + 10), lines 7 to 10 at column + 6, rows row + 12 to
// row + 15, 12 characters each, and the units at column + 26: line 11 on
// rows row + 12 and row + 13, line 12 (4 characters) on row + 14, line 13
// (5 characters) on row + 15; colours 1 on 2. Another zone draws nothing.
void Kwrkop(const int32_t& column, const int32_t& row, const int32_t& zone);
