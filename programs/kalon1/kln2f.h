// The area sheet of one envelope surface (unit Kln2f): the surface's area
// worked out from up to 13 rows, each an area given directly, a rectangle,
// a triangle or a circle, or the deduction of one of them (an opening).
//
// The rows of all surfaces live in KALO's shared table of 300 area-sheet
// rows; surface s owns the run of surface word 6 rows from row surface
// word 5 on. The runs follow each other from row 1 in surface order, the
// prepared new surface (word 10 + 1) included. The sheet works on a copy
// (SheetCopy) and writes it back only when it is left forward; the
// envelope screen then takes the sum of the rows as the surface's area.
//
// Kind codes (area-sheet kind): 1 area given, 2 rectangle d1 x d2 x n,
// 3 triangle d1 x d2 x n / 2, 4 circle d x d x n x 3.14159 / 4 (the
// diameter kept as dimension 1), 11 to 14 the deductions of 1 to 4, whose
// area is negative. Values: 1 dimension 1 (diameter), 2 dimension 2,
// 3 count n, 4 the row's area.
//
// Screen: mask 40 (frame line) and mask 41 (texts: line 1 insert button,
// 2 delete button, 3 heading with the surface number in characters 38-40,
// 4 the sum label with the sum in characters 16-24, 10-13 and 15-18 the
// kind names; pull-down 1 the eight kinds) of the input mask file, in the
// window the caller opened at row 2, column 2, 22 x 77. Row r of the sheet
// lies on screen row 7 + r; row 22 holds the delete and insert buttons and
// the sum.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "incl/kalo.h"
#include "platform/win/text.h"

struct SheetRow {
    Text<20> text;
    uint8_t kind = 1;
    std::array<float, KALO::kAreaValues> value{};  // d1, d2, count, area

    friend bool operator==(const SheetRow&, const SheetRow&) = default;
};

// The working copy: rows 1..m, and row m + 1 the prepared new row while
// m < 13.
struct SheetCopy {
    static constexpr int32_t kRows = 13;
    std::array<SheetRow, kRows + 1> rows{};
    int32_t m = 0;
    bool open_row = true;  // whether row m + 1 is offered (the sheet and the table have room)

    SheetRow& row(int32_t r) { return rows.at(static_cast<std::size_t>(r - 1)); }
    const SheetRow& row(int32_t r) const { return rows.at(static_cast<std::size_t>(r - 1)); }
};

// ---- kinds and areas -------------------------------------------------------

bool sheet_kind_known(int32_t kind);
// The fields a kind asks: the two dimensions, the diameter, the count and
// the area (only kinds 1 and 11 take a typed area).
bool sheet_kind_has_dimensions(int32_t kind);
bool sheet_kind_has_diameter(int32_t kind);
bool sheet_kind_has_count(int32_t kind);
bool sheet_kind_has_area(int32_t kind);
// The area of a computed row, negative for a deduction; 0 for the kinds
// that take a typed area and for unknown kinds.
float sheet_row_area(int32_t kind, float d1, float d2, float count);
// A row that gets another kind: its area takes the sign of the new kind,
// both dimensions become 0 and the count 1.
void sheet_change_kind(SheetRow& row, int32_t kind);

// ---- runs in the shared table ------------------------------------------------

// The table rows in use: the rows of the surfaces 1 to word 10 + 1 (the
// prepared new surface included, at most 200).
int32_t sheet_rows_in_use(const KALO& k);
// Whether the sheet of surface i may hold m rows: the rows in use without
// those of i, plus m, stay at 299 or below.
bool sheet_fits(const KALO& k, int32_t i, int32_t m);
// Whether the runs are sound: the first from row 1, each where the last
// ended, word 6 in 0..13, all inside the 300 rows.
bool surface_runs_ok(const KALO& k);
// Mends broken runs: a run that does not start where the last ended, has
// a count outside 0..13 or passes row 300 is dropped (word 6 := 0), the
// sound runs are moved up behind each other and word 5 renumbered. The
// surface areas stay. True when something was broken.
bool repair_surface_runs(KALO& k);

// ---- the working copy --------------------------------------------------------

// The copy of surface i's rows (its run must be sound), with the new row
// prepared: kind 1 and, for a surface without rows, the surface's area.
SheetCopy sheet_copy(const KALO& k, int32_t i);
// Prepares row m + 1 (while m < 13): blank text, the given kind,
// dimensions 0, count 1, area 0.
void sheet_prepare(SheetCopy& s, int32_t kind);
// The kind a new row behind the rows gets: that of row m, 2 on an empty
// sheet.
int32_t sheet_next_kind(const SheetCopy& s);
// Completes the new row (r = m + 1): m grows and, when the sheet and the
// shared table have room for another row, the next is prepared. 0, or
// -128 when the table has no room for a further row.
int32_t sheet_complete(const KALO& k, int32_t i, SheetCopy& s);
// Insert at row r: 0, or the message: -2 on the new row, -4 with 13 rows,
// -128 when the table has no room. Row r is then present twice and a new
// row is prepared afresh behind the rows.
int32_t sheet_insert(const KALO& k, int32_t i, SheetCopy& s, int32_t r);
// Delete row r: 0, or -1 on the new row. The rows behind move up and the
// new row is prepared afresh.
int32_t sheet_delete(SheetCopy& s, int32_t r);
// The sum of the areas of rows 1..m.
float sheet_sum(const SheetCopy& s, int32_t m);
// Leaving forward: the prepared row counts as row 1 of an empty sheet when
// its area is above 0 (an area given directly); then 0, or -129 for a row
// of area 0 (or an unknown kind), -130 for a sum below 0.0001.
int32_t sheet_leave_check(SheetCopy& s);
// Whether the copy differs from the stored rows of surface i.
bool sheet_changed(const KALO& k, int32_t i, const SheetCopy& s);
// Writes the copy into surface i's run: for an existing surface the runs
// behind are moved so that the run holds exactly m rows (word 5 of every
// later surface moved alike); word 6 of i := m.
void sheet_write_back(KALO& k, int32_t i, const SheetCopy& s);

// ---- texts shown -------------------------------------------------------------

// A row's area in 8 characters: "(e8.3)" above 99999, "(e8.2)" below -9999,
// else "(F8.2)".
std::string sheet_area_text(float a);
// The sum in 9 characters: "(F9.2)" from -99999.99 to 999999, else an
// exponent form ("(E9.4)" above, "(E9.3)" below, which holds the sign).
std::string sheet_sum_text(float sum);

// ---- the screen -------------------------------------------------------------

// Runs the sheet for surface i (1 to word 10 + 1, at most 200). A surface
// number outside that range shows message -113 and changes nothing;
// broken runs are mended first (repair_surface_runs) and shown once with
// message -113.
void Kln2f(int32_t& i);
// The sum of rows 1..m of the open sheet's copy as a sunken field at (row,
// col): mask line 4 with the sum in characters 16 to 24, 28 characters.
void K2fsum(const int32_t& col, const int32_t& row, const int32_t& m);
