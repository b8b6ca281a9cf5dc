// The form-sheet data file ".300" (units Wformq1, Wform34, Wform67, Wform5,
// Wform8, Wform9): text blocks "## 1 Formblaettertyp" to "## 9
// Formblaettertyp" that an outside form program reads. Each writer puts its
// block(s) on the unit (open for formatted sequential writing) and returns
// the first failed write's I/O status, or 0.
//
// A value that is not a finite number is written as 0.
//
// A line ends after its last value: a literal that follows the value ("'0'")
// is written, the blanks of a trailing X are not.
//
// Tables that run over one page (blocks 4, 5, 7, 8) are paged by row group:
// page p (from 0) takes members p r + 1 to p r + r of a group of r rows; a
// further page follows while any group holds more members.
#pragma once

#include <cstdint>

#include "programs/kalon2/kaloa_w.h"

// Blocks 1 (normal internal temperatures) and 2 (low). The position name
// comes from a fresh reading of the hand-over file into a copy of its own:
// the position state and its lock are left alone.
int32_t Wformq1(const FormValues& record, const int32_t& unit);
// Block 3 and the pages of block 4.
int32_t Wform34(const FormValues& record, const int32_t& unit);
// Block 6 and the pages of block 7.
int32_t Wform67(const FormValues& record, const int32_t& unit);
// The pages of block 5, of block 8.
int32_t Wform5(const int32_t& unit);
int32_t Wform8(const int32_t& unit);
// Block 9 (area A, volume V and A / V entered with the simplified method).
int32_t Wform9(const int32_t& unit);
