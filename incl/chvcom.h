// Clipping state of the screen plot back end: the result of the last clip
// of Oplot (-1 nothing visible, 1 visible).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstdint>

struct CHVCOM {
    int32_t clip = 0;

    void reset() { *this = CHVCOM{}; }
};

extern CHVCOM chvcom;
