/*
 * Chooses between the text and the number editor by the first character of the type, and turns the
 * edit format into the one Numein expects.
 */
#include "framework/input/fne.h"

#include <algorithm>
#include <string>

#include "framework/input/alfein.h"
#include "framework/input/numein.h"

// For "F12.0" with length 5 the result is "I12": the first character and the last two are dropped.
// A length beyond the text is cut to it.
std::string fne_number_format(std::string_view edit_format, int32_t length) {
    const std::size_t n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(edit_format.size())));
    const std::string_view f = edit_format.substr(0, n);
    std::string out;
    if (!f.empty() && f.back() == '0') {
        // Characters 2 to length - 2.
        out.push_back('I');
        if (n >= 3) out.append(f.substr(1, n - 3));
    } else {
        out.push_back('F');
        if (n >= 2) out.append(f.substr(1));
    }
    return out;
}

void Fne(const int32_t& col, const int32_t& row, const int32_t& length, std::string_view text_or_format,
         const float& value, std::string_view type, const float& reset_value, std::string_view reset_text,
         int32_t& end_code, const int32_t& flag, float& result_value, std::span<char> result_text) {
    if (type.empty() || type[0] != 'N') {
        Alfein(col, row, length, text_or_format, reset_text, end_code, flag, result_text);
        return;
    }
    const std::string format = fne_number_format(text_or_format, length);
    // Numein gets the length of the rebuilt format, which for an integer field is shorter than the
    // length passed in.
    const int32_t format_len = static_cast<int32_t>(format.size());
    const float lower = -1.2e38f;
    const float upper = 1.2e38f;
    Numein(col, row, format_len, format, value, reset_value, end_code, flag, result_value, lower, upper);
}
