// Keyword-file state: the input file "ARB1." on unit 1 and the result file
// "ARB3." on unit 3 of the bracing program. Each keeps the number of the next
// line to be read (1 after opening, one up for every line read or written,
// back to 1 when a lookup rewinds); "ARB3." also keeps the last line its
// indexed lookup read.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstdint>

#include "platform/win/text.h"

struct ARBCOM {
    static constexpr int32_t kUnit1 = 1;
    static constexpr int32_t kUnit3 = 3;
    static constexpr int32_t kLineLen = 300;

    int32_t line1 = 1;          // next line of "ARB1."
    int32_t line3 = 1;          // next line of "ARB3."
    Text<kLineLen> last3;       // last line of the indexed lookup of "ARB3."

    void reset() { *this = ARBCOM{}; }
};

extern ARBCOM arbcom;
