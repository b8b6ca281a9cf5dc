// The field entry of every input: a program places a field at (row,
// column) with a length, an edit format and a type and gets the edited
// text or number back with an end code (framework/alfein.h,
// framework/numein.h).
//
// Type "N" makes a number field: the edit format ("F8.2", "f6.3", "F5.0",
// length characters) becomes the field's format; an edit format that ends
// in "0" gives an integer field of format "I" + its characters 2 to
// length - 2 ("F5.0" is I5), any other the format "F" + its characters 2 to
// length ("f6.3" is F6.3). The field takes any value of single precision
// (bounds -1.2E38 .. 1.2E38). Any other type makes a text field of length
// characters showing text_or_format.
//
// Arguments that do not belong to the field's type are ignored; value,
// reset value and result value may be one variable, and so may the texts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win/text.h"

void Fne(const int32_t& col, const int32_t& row, const int32_t& length, std::string_view text_or_format,
         const float& value, std::string_view type, const float& reset_value, std::string_view reset_text,
         int32_t& end_code, const int32_t& flag, float& result_value, std::span<char> result_text);
template <std::size_t N>
void Fne(const int32_t& col, const int32_t& row, const int32_t& length, std::string_view text_or_format,
         const float& value, std::string_view type, const float& reset_value, std::string_view reset_text,
         int32_t& end_code, const int32_t& flag, float& result_value, Text<N>& result_text) {
    Fne(col, row, length, text_or_format, value, type, reset_value, reset_text, end_code, flag, result_value,
        std::span<char>(result_text.data(), N));
}

// The number format of an edit format (the first length characters).
std::string fne_number_format(std::string_view edit_format, int32_t length);
