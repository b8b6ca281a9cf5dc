// State of the bracing listing: the mask file, the line being built, the
// member-designation line, the member selection, the error section's flag
// and number, and the records of the cross-section and of the bracing
// system that the drawings take.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

struct STAYBA {
    Text<12> mask_file = Text<12>("STAYBARA.MSK");
    int32_t mask_line = 0;
    Text<80> line;
    float value = 0.0F;
    Text<300> member_line;          // line Dim + 1 of block 315
    float dim = 0.0F;
    int32_t error_flag = 0;
    int32_t error_number = 0;
    int32_t failure_block = 0;       // our own block of a failed run before the listing
    std::array<float, 6> section{};  // h, b1, t1, b2, t2, s
    std::array<float, 71> system{};  // element e is [e - 1] (see programs/staybar1/drawings.h)

    void reset() { *this = STAYBA{}; }
};

extern STAYBA stayba;
