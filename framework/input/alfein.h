// The text field: one text of nch characters edited in place at (row,
// column) through the edit loop (framework/strinp.h).
//
// flag 1 only draws the start text (colour 4 on 5) and answers end code 4;
// any other flag edits. End codes: 0 accepted (Enter, paste, a chosen
// entry; Tab takes the reset text), 1 PgDn or " [»] ", 2 Up or Left on the
// first character, 3 Esc, 4 Down, Right on the last character, a click
// elsewhere or a hot key, 5 PgUp, " [«] ". With any end code the result
// holds the edited text; after the edit the field shows the result (code 0)
// or the start text (other codes) in colour 6 on 5.
//
// A field with a choice list (mpull, framework/lmpull.h): the entry that
// matches the start text is highlighted; a chosen entry gives its value
// text; a requested list kind above 10 accepts only the value text of an
// entry (else one beep and the field is edited again).
//
// Argument errors end the program: nch below 1 "*F*ALFEIN: NCH<0", a
// negative column "*F*ALFEIN: NSPALT<0", a negative row "*F*ALFEIN:
// NZEIL<0". A field longer than the result buffer, or than one screen row
// (80), is edited over the part that fits.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win/text.h"

void Alfein(const int32_t& nspalt, const int32_t& nzeil, const int32_t& nch, std::string_view text,
            std::string_view reset, int32_t& end_code, const int32_t& flag, std::span<char> result);
template <std::size_t N>
void Alfein(const int32_t& nspalt, const int32_t& nzeil, const int32_t& nch, std::string_view text,
            std::string_view reset, int32_t& end_code, const int32_t& flag, Text<N>& result) {
    Alfein(nspalt, nzeil, nch, text, reset, end_code, flag, std::span<char>(result.data(), N));
}
