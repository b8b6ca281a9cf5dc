/*
 * Finds the first "#" picture in a line, measures its width and decimals, formats the value to
 * exactly that width and copies it over the picture, leaving the other columns alone.
 */
#include "programs/staybar1/using.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/files/layout.h"

void using_(const int32_t& n, Text<80>& line, const float& value) {
    const int32_t end = std::clamp<int32_t>(n, 0, 80);
    int32_t start = 0;
    for (int32_t c = 1; c <= end; ++c) {
        if (line(static_cast<std::size_t>(c)) == '#') {
            start = c;
            break;
        }
    }
    if (start == 0) return;
    int32_t width = 0, decimals = 0;
    bool point = false;
    for (int32_t c = start; c <= end; ++c) {
        const char ch = line(static_cast<std::size_t>(c));
        // A second point ends the picture: in "##.#.#" only the first four columns are filled.
        if (ch == '.' && !point) {
            point = true;
        } else if (ch == '#') {
            if (point) ++decimals;
        } else {
            break;
        }
        ++width;
    }
    std::string text;
    if (!std::isfinite(value)) {
        text.assign(static_cast<std::size_t>(width), '*');
    } else if (point) {
        text = fmt_line("(F" + std::to_string(width) + "." + std::to_string(decimals) + ")", value);
        // A digit in front of the point.
        const int32_t k = width - decimals - 1;
        // k is the column in front of the point. For "###.##" it is 6 - 2 - 1 = 3, so "  -.50"
        // becomes " -0.50": the sign moves to column 2 and the zero takes column 3.
        if (k >= 1 && text.find('*') == std::string::npos) {
            auto at = [&](int32_t pos) -> char& { return text[static_cast<std::size_t>(pos - 1)]; };
            if (at(k) == '-' && k > 1) {
                at(k - 1) = '-';
                at(k) = '0';
            }
            if (at(k) == ' ') at(k) = '0';
        }
    } else {
        // Checked before the conversion: a value past the integers of the
        // width is too wide anyway.
        const double t = std::trunc(static_cast<double>(value));
        if (std::fabs(t) >= 1e9) {
            text.assign(static_cast<std::size_t>(width), '*');
        } else {
            text = fmt_line("(I" + std::to_string(width) + ")", static_cast<int32_t>(t));
        }
    }
    // The copy below relies on the text having exactly the picture's width.
    text.resize(static_cast<std::size_t>(width), '*');
    std::copy(text.begin(), text.end(), line.data() + start - 1);
}
