// The input-data listing of a position: every component with its envelope
// types, layers, resistances, k-value and permitted k, the building envelope
// with its area-sheet and volume rows, and the options of the heat balance,
// written into the current print list (framework/files/print.h). KALON1's
// print state calls Kaloi; KALON2 links the same units.
//
// Every text comes from the print mask file, the second mask-file name of
// KALO (normally "KLNAUS.MSK"): a line is built by copying a mask line into
// an 80-character buffer and writing values into it at fixed columns; a
// value takes the columns of its format, or blanks the rest of the line
// where the layout says so. Lines are written 66 characters long unless the
// layout says otherwise, a blank line as one blank.
//
// A value that cannot be computed (a quotient over 0, a value that is not a
// finite number) is shown as dashes of its field width, never as "NaN" or
// "Infinity"; a value too wide for its format shows the format's asterisks.
//
// With the sketch print option (header word 31) every opaque component with
// the sketch flag (0x8000) gets its cross-section sketch (Kln1zz, with mask
// 22 of the print mask file loaded): a numbered drawing file of the
// position and the five print-list records that place it after the
// component's values.
#pragma once

#include <cstdint>

// Status of Kaloi when the work file holds data that the loader refuses:
// nothing is listed.
inline constexpr int32_t kKaloiRefused = 6480;

// Loads the work file "ARB1" (path-table entry 4) into KALO and writes the
// whole listing: the title records, the position description, then Kaloi1.
// A missing or empty work file lists a new calculation (Klndat), never the
// data of the position loaded before; a file the loader refuses lists
// nothing, leaves KALO as it was and gives status kKaloiRefused. status:
// otherwise the first failed write, or 0. The list flag is handed on and
// not used.
void Kaloi(const int32_t& list_flag, int32_t& status);
// Kaloi in its two halves, for a caller that works on the loaded data
// before it is listed: the load (status 0 or kKaloiRefused, KALO as Kaloi
// leaves it), and the listing of KALO as it stands (status: the first failed
// write, or 0).
void kaloi_load(int32_t& status);
void kaloi_write(const int32_t& list_flag, int32_t& status);

// Writes the body of the listing from KALO as it stands. status: the first
// failed write, or 0.
void Kaloi1(const int32_t& list_flag, int32_t& status);

class ListingWriter;
// The head of a layer range's block (mask 30 of the print masks, lines 1 to
// 3): the range's layers, its thickness and whether air layers count. The
// input listing and KMP's print of the database both write it.
void write_layer_range_head(ListingWriter& w, int32_t c);
