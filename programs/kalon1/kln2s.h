// The summer check (unit Kln2s): the facade table of KALO and its test.
//
// Every row names a component of the component list, the facade it belongs
// to and how its area is given (facade_int(f, 1..4): component, facade
// number, row kind, count; facade_value(f, 1..3): length, width, area):
//   kind 1   the area given          kind 11  the area given, deducted
//   kind 2   count x length x width  kind 12  the same, deducted
// Areas of kinds 1 and 2 are positive, those of kinds 11 and 12 negative.
// Rows 1 to word 37 are in use; the slot after the last row holds the new
// row being typed, so that no slot is prepared when the table is full.
// Facades are numbered 1, 2, ... in table order: the first row is facade
// 1, and each row has the number of the row above or one more.
//
// A facade passes unless f x (g z) exceeds 0.25, with A_w its window area
// (rows of transparent components), A_o its other area, f = A_w / (A_w +
// A_o) and (g z) the mean of g times z over its windows, weighted by area.
//
// Screen: masks 35 (the table frame; header value 2 the left column x,
// value 4 - 3 the table width, value 5 = 100 + visible rows) and 36 (the
// texts of the row: lines 1 and 2 the insert and delete buttons, 3 to 6 the
// kind texts of kinds 1, 2, 11 and 12, 7 and 8 the markers of transparent
// and other components; pull-down 1 the kinds) of the input mask file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "incl/kalo.h"

// Runs the screen on the facade table. code out: 3 when the user left with
// Esc (after discarding the changes, or when nothing changed); otherwise
// the code the table was left with, after the end checks.
void Kln2s(int32_t& code);

// True when facade `facade` passes. A facade without window area, or one
// whose areas do not sum above 0, passes without a division.
bool K2sfas(int32_t facade);

// ---- the arithmetic of the screen (tables of cases drive these) -----------

// Facade kinds.
inline constexpr int32_t kFacadeGiven = 1;
inline constexpr int32_t kFacadeDimensions = 2;
inline constexpr int32_t kFacadeDeducted = 11;
inline constexpr int32_t kFacadeDimensionsDeducted = 12;
// The rows the table keeps: at 99 rows no new row is opened; a work file
// may bring 100.
inline constexpr int32_t kFacadeRowsTyped = 99;

// The rows in use, cut to the table.
int32_t facade_rows();
// Whether component c is a component of the list with the transparent
// type (a number outside the list is none).
bool facade_transparent(int32_t c);
// The message for facade number `value` typed in row r (0 when it fits):
// -167 row 1 not 1, -168 not the number of row r-1 or one more, -169 not
// the number of row r+1 or one less, where row r+1 is a row in use.
int32_t facade_number_message(int32_t r, double value);
// A kind of the four, else 0.
int32_t facade_kind_code(int32_t kind);
// The area of a row of kind 2 or 12 (negative for 12).
float facade_dimension_area(int32_t kind, float count, float length, float width);
// The area with the sign of its kind.
float facade_signed_area(int32_t kind, float area);
// The area cell: "(F7.2)" inside -999..9999, else an exponent form of 7
// characters that fits the sign ("(e7.2)", "(E7.1)" below 0); dashes for a
// value that is not a finite number.
std::string facade_area_text(float area);

// Prepares slot r as the new row: with a row above, its component, facade
// number, kind and count and the dimensions and area 0; as row 1 facade
// 1, kind 1, count 1 and the first transparent component.
void facade_prepare_row(int32_t r);

// Removes row r (1..rows) and prepares the new row afresh; true when the
// row was the only row of its facade and the facades below were renumbered.
bool facade_delete(int32_t r);
// Doubles row r (1..rows): 0, or -4 with 98 rows or more, -2 on the new
// row or in an empty table. The new row is prepared afresh.
int32_t facade_insert(int32_t r);

// The end checks of the table. message 0: every check passed, `failing`
// lists the facades that fail; otherwise -129 (a row without area), -172
// (a facade without a transparent row) or -175 (its transparent or other
// rows sum below 0.001), with the facade in `facade`.
struct FacadeEnd {
    int32_t message = 0;
    int32_t facade = 0;
    std::vector<int32_t> failing;
};
FacadeEnd facade_end_checks();

// The table as the screen found it, to tell a change and to restore it.
struct FacadeCopy {
    int32_t rows = 0;
    std::array<std::array<int16_t, KALO::kFacadeInts>, KALO::kFacades> ints{};
    std::array<std::array<float, KALO::kFacadeValues>, KALO::kFacades> values{};
};
FacadeCopy facade_copy();
void facade_restore(const FacadeCopy& copy);
// A different count, an integer cell or a real cell by more than 0.001.
bool facade_changed(const FacadeCopy& copy);
