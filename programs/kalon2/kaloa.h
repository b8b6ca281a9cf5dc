// The result listing of KALON2: the part of the position's listing after the
// input data, then the form-sheet value record and the form-sheet data file.
#pragma once

#include <cstdint>

// Writes the result listing on listing_unit and the form-sheet data file on
// form_unit (already open). status is 0 when every line and file was written,
// otherwise the failing write's status.
void Kaloa(const int32_t& listing_unit, int32_t& status, const int32_t& form_unit);
