// Stroke font and character size of the screen plot back end
// (framework/plot/oplot.h, the font file "ZGRA.DAT" in
// framework/plot/strokefont.h).
//
// Beside the font's three tables: whether the last load gave a usable font
// (texts are drawn only then) and whether a failed load was reported in
// this run (it is reported once; reset() forgets that too).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

struct OGRACOM {
    static constexpr int32_t kCodes = 255;    // character codes 1 to 255
    static constexpr int32_t kWords = 1250;   // stroke words 1 to 1250

    std::array<int16_t, kCodes> start{};      // code c: start[c - 1], index of its first word
    std::array<int16_t, kCodes> end{};        // code c: end[c - 1], index of its last word
    std::array<int16_t, kWords> words{};      // word i is words[i - 1]
    float char_width = 0.0F;                  // Ocsize
    float char_height = 0.0F;
    float text_angle = 0.0F;                  // radians
    int32_t font_loaded = 0;                  // 1: the tables hold a checked font
    int32_t font_reported = 0;                // 1: a failed load has been reported

    void reset() { *this = OGRACOM{}; }
};

extern OGRACOM ogracom;
