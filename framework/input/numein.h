// The number field: a real or integer value edited in place at (row,
// column) through the edit loop (framework/strinp.h), and the reference
// text of a field bound to the load transfer.
//
// Format (the first format_len characters of format): "Iw" (w at most two
// digits, the format at most 3 characters) makes an integer field, "Fw.d"
// a real field, "Ew.d" a real field shown in exponent form (values below
// 100000 are shown as "(F10.3)" writes them). The field is w cells wide
// (w at most 19). The value is shown as the format writes it; a value the
// format cannot hold shows as w "*".
//
// Argument errors end the program: an "I" format longer than 3 characters
// "*F*NUMEIN: NCH>3", a letter other than I, F and E (or a width that is
// no number, or a format that does not parse) "NUMEIN: F/I-FMT", a width
// above 19 "*F*NUMEIN: NFW>19".
//
// Editing: the cursor starts on the last cell; typed characters enter
// calculator-style from the right. End codes as for text fields: 0 takes
// the number typed (Tab or "+": the reset value), any other code keeps the
// value from before the edit. What is typed is read with blanks ignored, a
// "." fixing the decimals and an exponent with "E" or "e" accepted; all
// blank reads as 0. It is refused, with one beep, the old value shown again
// and the field edited anew, when it does not read, when an integer lies
// beyond 1E9 in absolute value, when the format cannot write it, when it
// lies outside lower .. upper, or (requested list kind above 10) when it is
// not within 0.001 of an entry value. A real result carries exactly the
// decimals the format shows.
//
// A yes/no field (mpull.yes_no 1, set by the program) gets the list
// "  JA  " (1) / " NEIN " (0) three columns right of the field, shows "J" or
// "N", takes j/J/1 as 1 and n/N/0 as 0, and toggles on a click while
// another field was open.
//
// A field bound to the load transfer (loadmenu.reference not 0) shows its
// reference text as a button and is passed over in the edit pass; a click
// on it opens the load-reference dialog (qwdlg122).
//
// value, reset and result may be the same variable.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win/text.h"

void Numein(const int32_t& nspalt, const int32_t& nzeil, const int32_t& format_len, std::string_view format,
            const float& value, const float& reset, int32_t& end_code, const int32_t& flag, float& result,
            const float& lower, const float& upper);

// The reference text of loadmenu.reference: " V" and the number for a
// positive reference, a blank and "Ü" (code page 437 byte 0x9A) and the
// number for a negative one, the number in the narrowest of I1..I5 right
// behind them; a number above 99999 leaves the text after the first two
// characters as it was. The text is cut to its size.
void Numref(std::span<char> text);
template <std::size_t N>
void Numref(Text<N>& text) {
    Numref(std::span<char>(text.data(), N));
}
