// Load-transfer interface of the open field: the number format of the open
// number field, the left-with-Tab flag and the field's load-transfer
// reference (0: not bound).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstdint>

#include "platform/win/text.h"

struct LOADMENU {
    Text<8> number_format;   // "(F10.3)", "(I5)": the open number field's format
    int32_t tab_left = 0;    // 1 after Tab (or "+" in a number field)
    int32_t reference = 0;   // 0 not bound; positive or negative: bound

    void reset() { *this = LOADMENU{}; }
};

extern LOADMENU loadmenu;
