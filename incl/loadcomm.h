// The load-reference data block that the frame's load-transfer command
// and dialog 122 share: the reference of the load chosen last, its place
// in the exporting position, factor and value, the exporting position's
// path and a text, and the result of the last load-transfer dialog. Also
// the reference dialog 122 showed last and whether it removed that
// binding, so that the number is used again only for the field it was
// taken from.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "incl/loadtype.h"
#include "platform/win/text.h"

struct LOADCOMM {
    int32_t reference = 0;              // signed: > 0 taken over, < 0 fixed value
    int16_t kind = 0;                   // unit kind; nothing sets it (0)
    int32_t support = 0;                // place in the exporting data
    int32_t load_case = 0;
    int32_t reaction = 0;
    double factor = 0.0;
    double value = 0.0;
    std::array<int32_t, 3> spare{};
    Text<kLoadPathLen> source_path;
    Text<kLoadPathLen> text;
    int32_t dialog_result = 0;          // of the last load-transfer dialog

    int32_t dialog122_reference = 0;    // the reference dialog 122 showed last
    int32_t dialog122_removed = 0;      // 1: it removed that binding in the open field

    void reset() { *this = LOADCOMM{}; }
};

extern LOADCOMM loadcomm;
