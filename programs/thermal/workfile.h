// The position work file "ARB1": the stored form of the thermal data model
// KALO (incl/kalo.h), and the values of a new calculation.
//
// The file is unformatted sequential (framework/recfile.h) with four records;
// Klns always writes file version 12, Klnl reads versions 0 to 12 and brings
// an older layout up to date (header word 90 keeps the version read, so the
// caller can tell what the data came from). The callers open and close the
// file: "ARB1", status "UNKNOWN", unformatted, sequential, on the work-file
// unit, with path-table entry 4.
//
// Record layout of version 12 (tables column after column, the rows 1 to
// the count, first index fastest; n = word 1, s = word 10, v = word 11,
// a = word 14, f = word 37):
//   1  words 1..100, reals 1..100, the three mask-file names (12 chars)
//   2  kind flags (n), layer counts (n), component values 1..8 (n each),
//      component names (23), layer values 1..4 x layers 1..12 (n each),
//      layer texts (25) and material codes (27) of layers 1..12 (n each),
//      surface words 1..6 (s each), surface values 1..3, surface texts (15)
//   3  volume values 1..5 (v each), volume texts (20), layer patterns of
//      layers 1..12 (n each, 1 byte), integer columns 1..4 (side
//      temperatures, split layer, type bits), insert values 1..10, third
//      flag word and zone layers 1..2, volume kinds (1 byte), component
//      texts 1 and 2 (30), area-sheet kinds (a, 1 byte), area-sheet values
//      1..4, area-sheet texts (20), sub-kinds, vapour values 1..2 x layers
//      1..12, condensation flags, the six text lines (30)
//   4  climate values 1..8 (n each, int16), period hours 1..2 (int16),
//      boundary layers (1 byte), the four preparer lines (30), facade
//      integers 1..4 (f each, int16), facade values 1..3
//
// Klnl loads all or nothing. The file is read into a scratch area, and the
// area is only replaced when every record the version holds has been read
// and passed the checks below; otherwise KALO is left as it was and the
// status says why:
//   - the record layer's I/O status (iostat) for a unit that is not open, an
//     empty or broken file, a missing record or a record that ends early;
//   - kWorkfileBadVersion for a version (word 90) above 12 or below 0;
//   - kWorkfileBadData for a count outside its table (word 1 0..50, word 10
//     0..200, word 11 0..100, word 14 0..300, word 37 0..100 where the
//     version stores the rows), a layer count outside 0..12, a surface whose
//     component lies outside 1..word 1, a zone layer or boundary layer
//     outside 0..12, or a facade component outside 0..word 1.
// Bytes after the last item a version holds in a record are not read, and
// records after the last one it holds are left alone.
// The fields that the file's version does not hold start from the values of
// an empty area (zeros, blank texts, the default climate -100, 200, 80, 50,
// 120, 120, 70, 70 and the period hours 1440 and 2160), never from the
// position loaded before; the conversion steps of the version then fill in
// what they give. The work line and the layer temperatures are not stored:
// the work line is kept, the layer temperatures start at 0.
//
// Every division of the conversions is taken only over a finite divisor
// that is not 0 with a finite result; otherwise the value it would set keeps
// the value it had.
#pragma once

#include <cstdint>

// The version Klns writes and the highest Klnl reads.
inline constexpr int32_t kWorkfileVersion = 12;
// How the callers open the work file.
inline constexpr const char* kWorkfileName = "ARB1";
inline constexpr int32_t kWorkfilePathIndex = 4;

// Statuses of Klnl and Klns besides the I/O statuses of the record layer.
inline constexpr int32_t kWorkfileBadVersion = 6470;
inline constexpr int32_t kWorkfileBadData = 6471;

// Values of a new calculation: the mask-file names, the header words and the
// six text lines; the area-sheet count of 1 comes with one empty row.
void Klndat();
// Writes KALO as version 12 on the open unit (word 90 := 12). status 0, or
// the I/O status of the failed write; kWorkfileBadData (nothing written)
// when a count that sizes a table is outside it.
void Klns(const int32_t& unit, int32_t& status);
// Reads the work file from the open unit and converts an older version.
// status 0 when loaded; otherwise KALO is unchanged (see above).
void Klnl(const int32_t& unit, int32_t& status);
// The work file open on the unit, or a new calculation when the file is
// missing or empty (never the data of the position handled before). The
// status is Klnl's; 0 for a new calculation.
void load_work_file_or_new(const int32_t& unit, int32_t& status);
