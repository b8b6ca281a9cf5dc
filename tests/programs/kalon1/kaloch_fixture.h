// A small material catalogue for the tests of its reader and of the
// material choice, built line by line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/files/layout.h"

namespace kaloch_test {

// A small catalogue:
//   groups 2 (entries below), 3 (materials at once), 4 (one material);
//   group 2: level-2 entries 5 (level-3 entries 7, 8; 8 shares "Mauerwerk "
//   with 7) and 6 (one material, no level 3).

inline std::string entry_line(int32_t count, int32_t first, std::string_view text) {
    return fmt_line("(I2,I4)", count, first) + std::string(text);
}

inline std::string material_line(std::string_view density, float lambda, std::string_view layer, int32_t mu1, int32_t mu2) {
    std::string text(95, ' ');
    text.replace(12, density.size(), density);
    text.replace(41, 7, fmt_line("(F7.3)", lambda));
    text.replace(50, layer.size(), layer);
    text.replace(75, 8, fmt_line("(F8.0)", static_cast<float>(mu1)));
    text.replace(83, 8, fmt_line("(F8.0)", static_cast<float>(mu2)));
    return "      " + text;
}

inline std::vector<std::string> fixture_lines() {
    return {
        " 3   2   2   5   7   9",
        entry_line(2, 5, "Gruppe A"),
        entry_line(2, 11, "Gruppe B"),
        entry_line(1, 13, "Gruppe C"),
        entry_line(2, 7, "Familie A1"),
        entry_line(1, 14, "Familie A2"),
        entry_line(1, 9, "Mauerwerk aus Ziegeln"),
        entry_line(1, 10, std::string(10, ' ') + "aus Steinen" + std::string(29, ' ') + "10 1"),
        material_line("(1800)", 0.81f, "Ziegel 1800", 5, 10),
        material_line("(2000)", 1.1f, "Stein 2000", 5, 10),
        material_line("(600)", 0.13f, "Holz 600", 40, 40),
        material_line("", 0.04f, "Daemmung 040", 1, 1),
        material_line("(7800)", 60.0f, "Stahl", 1000000, 1000000),
        material_line("(100)", 0.05f, "Kork", 5, 10),
    };
}

inline std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

}  // namespace kaloch_test
