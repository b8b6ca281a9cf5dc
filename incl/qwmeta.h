// Screen-configuration area: the 35 lines of the configuration text "BCONF"
// as read into memory, and the configuration values 1 to 100 taken from its
// words. A value is 4 bytes, an integer or the bits of a single-precision
// real as the line it comes from holds it. The window set-up keeps further
// fields of its own here; only the configuration text and values are
// declared so far.
//
// The single instance is defined in incl/areas.cpp; the reader of the
// configuration text (Lbconf) is in framework/files/print.cpp.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "platform/win/text.h"

struct QWMETA {
    static constexpr int32_t kValues = 100;
    static constexpr int32_t kBconfLines = 35;
    static constexpr int32_t kLineLen = 80;

    std::array<int32_t, kValues> value{};               // value i is value[i - 1]
    std::array<Text<kLineLen>, kBconfLines> bconf;      // line i is bconf[i - 1]

    // Value i as an integer or as a real (i from 1 to 100; others give 0).
    int32_t int_value(int32_t i) const { return i >= 1 && i <= kValues ? value[static_cast<std::size_t>(i - 1)] : 0; }
    float real_value(int32_t i) const { return std::bit_cast<float>(int_value(i)); }
    void set_int(int32_t i, int32_t v) {
        if (i >= 1 && i <= kValues) value[static_cast<std::size_t>(i - 1)] = v;
    }
    void set_real(int32_t i, float v) { set_int(i, std::bit_cast<int32_t>(v)); }

    void reset() { *this = QWMETA{}; }
};

extern QWMETA qwmeta;
