// Current mask: the text lines and header values of the mask block read
// last that is copied into it (the first block marked "*" of the mask, or
// its last block when none is marked). Written only by the mask reader
// (framework/rdmsk.h), read through msktxt and mskpar and by the table
// window.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

struct RDMSK {
    static constexpr int32_t kLines = 24;
    static constexpr int32_t kValues = 15;
    static constexpr int32_t kLineLen = 80;

    std::array<Text<kLineLen>, kLines> lines;  // line i is lines[i - 1]
    std::array<int32_t, kValues> values{};     // header value i is values[i - 1]

    void reset() { *this = RDMSK{}; }
};

extern RDMSK rdmsk_area;
