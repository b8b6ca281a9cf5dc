// The result listing of KALON2: the part of the position's listing after the
// input data, then the form-sheet value record and the form-sheet data file.
//
// The sections follow the print and method words of KALO: with results
// listed (word 34) the summer check (word 36), the condensation check of the
// marked components (kaloa_cond.h), then the component method (words 23, 24)
// or the heat balance with its verdict, the window notes and the mean-k
// note; the form-sheet blocks (wform.h) for every method but the alteration
// of an existing building; the closing print-list records last. Every text
// is a line of the print mask file (the second mask-file name of KALO);
// values that cannot be computed print as dashes of their field, and a mask
// the file lacks prints blank lines.
#pragma once

#include <cstdint>

// Writes the result listing on listing_unit and the form-sheet data file on
// form_unit (already open). status is 0 when every line and file was written,
// otherwise the failing write's status.
void Kaloa(const int32_t& listing_unit, int32_t& status, const int32_t& form_unit);
