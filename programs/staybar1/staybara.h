// The result listing of a bracing position, from "ARB1." (the input) and
// "ARB3." (the calculation module's result), with the texts and number
// pictures of the mask file "STAYBARA.MSK". Every line goes on the list unit
// as 80 characters ("(A)"), a blank line as one blank.
#pragma once

#include <cstdint>

// Writes the listing on the list unit. status comes back 0, or 1 after a
// missing input "ARB1.", a calculation error, a result that is missing or
// incomplete, a field count m that is not a whole number 1 to 20, or a
// failed export of the support reactions. In batch mode 5 the listing ends
// after the input and the drawing of the system.
void Staybara(const int32_t& unit, int32_t& status);
// Section title n: line n of block 2000 as the print control record (30, 0)
// with mask parameter n + 4 as its length.
void Staytxt(const int32_t& n);
