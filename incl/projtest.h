// The tables of the project test of a bracing position (programs/staybar1/
// projtest.h): the binding records and source paths of the position whose
// bound values are being refreshed, and what the run did that a failure end
// must undo.
//
// reset() gives the state at program start: no tables, nothing written.
// The single instance is defined in incl/projtest.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/trandat/trandat.h"

struct PROJTEST {
    static constexpr std::size_t kPathLength = 260;

    std::vector<BindRecord> records;  // the refreshed position's bindings, index 0 to count - 1
    std::vector<std::string> paths;   // their source paths (at most 259 characters)
    bool wrote_arb_lw = false;        // "Arb_LW" was written by this run
    bool source_failed = false;       // a source this chain ran came back without reactions

    void reset() { *this = PROJTEST{}; }
};

extern PROJTEST projtest_area;
