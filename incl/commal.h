// Program-wide values of the running program. Only the fields the batch
// progress window reads are declared so far; the start-up adds the rest of
// its program-wide values (title, version, program table, unit numbers,
// path indexes) here.
//
// The single instance is defined in framework/batch.cpp.
#pragma once

#include <cstdint>

#include "platform/win/text.h"

struct COMMAL {
    Text<5> program_number;  // for example "Q.407"; kept by the start-up

    void reset() { *this = COMMAL{}; }
};

extern COMMAL commal;
