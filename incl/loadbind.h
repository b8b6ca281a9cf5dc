// The bind table of the load transfer: for each load entry (support i,
// load case j, reaction k) of this position the binding record, the path
// of the exporting position as stored, the name that is shown for it and a
// 16-bit value. The table holds S x L x R entries from Loadbind mode 1 (or
// Lwbind) to a mode 0 or 2 call (framework/loadtransfer/loadbind.h).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "incl/loadtype.h"
#include "platform/win/text.h"

struct LOADBIND {
    // The most entries a table may hold; a larger S x L x R is an
    // allocation failure.
    static constexpr int64_t kMaxEntries = 100000;

    int32_t supports = 0;       // S
    int32_t load_cases = 0;     // L
    int32_t reactions = 0;      // R
    bool allocated = false;     // a table is in memory

    // Entry (i, j, k), each from 1, is index ((i - 1) x L + j - 1) x R + k - 1.
    // The binding record as Trandat hands it over (platform/trandat/trandat.h).
    std::vector<BindRecord> record;
    // The path of the exporting position as the binding file holds it;
    // files are read and written by it.
    std::vector<Text<kLoadPathLen>> source_path;
    // The name shown for the exporting position: its position name after
    // Lwbind, else the path.
    std::vector<Text<kLoadPathLen>> source_name;
    std::vector<int16_t> value;

    // The number of entries (0 without a table).
    int32_t entries() const { return allocated ? static_cast<int32_t>(record.size()) : 0; }
    // True when i, j and k lie in S x L x R.
    bool holds(int32_t i, int32_t j, int32_t k) const {
        return allocated && i >= 1 && i <= supports && j >= 1 && j <= load_cases && k >= 1 && k <= reactions;
    }
    // The index of an entry that holds() accepts.
    std::size_t index(int32_t i, int32_t j, int32_t k) const {
        return (static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(load_cases) + static_cast<std::size_t>(j - 1)) *
                   static_cast<std::size_t>(reactions) +
               static_cast<std::size_t>(k - 1);
    }

    void reset() { *this = LOADBIND{}; }
};

extern LOADBIND loadbind_area;
