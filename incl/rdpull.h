// Pull-down tables of the mask read last: slot k holds the k-th pull-down
// block of that mask in file order, its entry texts and the header values
// the pull-down activation uses. A slot keeps its contents until a later
// mask with at least as many pull-down blocks overwrites it. Written only by
// the mask reader (framework/rdmsk.h).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

struct RDPULL {
    static constexpr int32_t kSlots = 10;
    static constexpr int32_t kEntries = 24;
    static constexpr int32_t kLineLen = 80;

    // Entry i of slot k is texts[k - 1][i - 1].
    std::array<std::array<Text<kLineLen>, kEntries>, kSlots> texts;
    // Header values 5, 2, 1, 3 (the entry count, at most 24), 4, 6 and 7 of
    // slot k, at index k - 1.
    std::array<int32_t, kSlots> value5{};
    std::array<int32_t, kSlots> value2{};
    std::array<int32_t, kSlots> value1{};
    std::array<int32_t, kSlots> value3{};
    std::array<int32_t, kSlots> value4{};
    std::array<int32_t, kSlots> value6{};
    std::array<int32_t, kSlots> value7{};

    void reset() { *this = RDPULL{}; }
};

extern RDPULL rdpull_area;
