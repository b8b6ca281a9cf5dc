// The volume sheet of the building envelope (Kln2v): the heated volume V as
// the sum of up to 99 rows, each a volume given directly or a cuboid, each
// also as a deduction. The sheet works on the volume rows of the thermal
// data area (count header word 11, volume_text/kind/value), keeps a copy of
// them from its start for the way out without the changes, and under normal
// internal temperatures sets the evaluation of the heating demand (header
// word 16: 0x2 per usable area, 0x4 per volume).
//
// Kinds: 1 volume given, 2 cuboid (length x width x height x count), 11 and
// 12 the same as deductions (the row's volume, value 4, is negative).
// Row n + 1 is the new row being prepared.
//
// Masks of the first mask file (kalo.mask_file(1)):
//   30  the table window: p1 title row, p2 left column L, p3 header lines,
//       p4 width (W = p4 - 3), p5 = 100 + visible rows (the footer row B =
//       p1 + p3 + p5 - 97 holds the buttons and the sum)
//   31  texts: 1 insert button, 2 delete button, 3 the label of the
//       evaluation buttons, 4 per volume, 5 per usable area, 6 the label of
//       the sum (V in characters 16 to 24), 10, 11, 15, 16 the names of
//       kinds 1, 2, 11, 12; pull-down 1 the kinds
// Help entries: -23 the fields. Messages: -1, -2, -4 delete and insert, -3
// a value not above 0, -34 a row of volume 0 on the way out, -36 the
// question on leaving with Esc after changes, -125 V below 0.0001, -126 a
// deducted volume of 0, -165 a given volume outside -9999 to 99999.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "incl/kalo.h"

// Rows the sheet prepares at most; a file may hold one more (the table
// size), which is shown and kept, with no new row after it.
inline constexpr int32_t kVolSheetRows = 99;

// ---- the row arithmetic -----------------------------------------------------

// The rows in use: header word 11 cut to the table.
int32_t vol_count();
// Whether a new row (n + 1) is being prepared: only below 99 rows.
bool vol_has_new_row();
// Rows the table shows: every row, and the new row when there is one.
int32_t vol_rows_shown();

bool vol_kind_known(int32_t kind);
bool vol_is_cuboid(int32_t kind);
// The volume of a cuboid row, negative for a deduction (kind 12).
float vol_cuboid(int32_t kind, float length, float width, float height, float count);
// A volume with the sign of the kind: negative above 10, else positive.
float vol_signed(int32_t kind, float v);

// V: the sum of the row volumes 1..n; a volume that is not a finite number
// adds nothing.
float vol_sum();

// The row volume as the sheet shows it, 8 characters: "(e8.3)" above
// 99999, "(e8.2)" below -9999, else "(F8.2)"; dashes for a value that is not
// a finite number.
std::string vol_row_text(float v);
// V in the sum label, 9 characters: "(E9.4)" above 99999, "(E9.3)" below
// -99999.99 (the four-digit form has no room for the sign), else "(F9.2)".
std::string vol_sum_text(float v);

// Prepares row n + 1 afresh when there is a new row: blank text, the kind
// of row n (kind 2 for an empty sheet or a row n of unknown kind), values 0
// and count 1.
void vol_prepare_new_row();
// The new row was completed: n grows by one; the next new row is prepared
// unless the sheet is full. Nothing happens without a new row.
void vol_complete_new_row();
// Insert before row r (row r is then there twice): 0, or -4 when the sheet
// has no room, -2 on the new row or in an empty sheet. Delete row r: 0, or
// -1 on the new row. Either way the new row is prepared afresh.
int32_t vol_insert(int32_t r);
int32_t vol_delete(int32_t r);

// The check of a typed volume of a kind 1 or 11 row: 0, or -165 outside
// -9999 to 99999 (also a value that is not a number), -3 for kind 1 not
// above 0, -126 for kind 11 not above 0.0001 in size. A deduction is stored
// negative (vol_signed).
int32_t vol_given_check(int32_t kind, float v);

// The checks of the way out forward: 0, -34 a row whose volume is below
// 0.0001 in size (or not a finite number), -125 V below 0.0001. No rows: 0.
int32_t vol_exit_check();
// Bit 0x2 of header word 15 from the row count.
void vol_set_status();

// Header word 16 when the sheet opens: both evaluations (6) become per
// usable area (2); under normal internal temperatures neither becomes per
// usable area too, so that the verdict always has a basis.
void vol_open_evaluation();
// A press of an evaluation button (0x2 per usable area, 0x4 per volume):
// its own bit set, the other cleared; the other bits of the word stay.
void vol_press_evaluation(int32_t bit);

// The copy of the rows taken when the sheet opens.
struct VolumeCopy {
    int32_t n = 0;
    float v = 0.0F;  // header real 54
    Table2<float, KALO::kVolumes, KALO::kVolValues> value;
    Table1<uint8_t, KALO::kVolumes> kind;
    Table1<Text<20>, KALO::kVolumes> text;
};
VolumeCopy vol_take_copy();
// Another row count, or a row 1..n whose text, kind or a value differs (bit
// for bit, so that a value that is not a number compares equal to itself).
bool vol_changed(const VolumeCopy& copy);
void vol_restore(const VolumeCopy& copy);

// ---- the sheet --------------------------------------------------------------

// Runs the sheet in the window its caller drew (rows 4 to 22, columns 2 to
// 78); code is the caller's navigation cell, set to the code the sheet
// ended with and returned: 1 forward (the rows pass the checks), 5 back, 3
// Esc. Bit 0x2 of header word 15 is set from the row count on every way
// out.
int32_t Kln2v(int32_t& code);

// True when the sheet was left forward with rows: only then may its caller
// go on to the next step.
bool vol_sheet_passed(int32_t code);

// Sets V (header real 54) from the rows and shows text line 6 of the
// current mask with V in characters 16 to 24 as a sunken field of 28
// characters at (row, col).
void K2vsum(const int32_t& col, const int32_t& row);
