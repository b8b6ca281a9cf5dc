// The load-reference data block that the frame's load-transfer command
// (menu 120) and dialog 122 share: the binding the load-transfer dialog
// chose last (platform/trandlg/trandlg.h gives the meaning of each value).
// The command fills it before it posts the load-reference event, so the
// program reads it once the field has its reference; before a bound field
// opens dialog 122 the program puts the field's binding here, and after it
// the block holds the binding the dialog showed (changed by button 1020
// when result is nonzero). The bind table's entry routines copy an entry
// into the block and back (framework/loadtransfer/loadbind.h).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "incl/loadtype.h"
#include "platform/win/text.h"

struct LOADCOMM {
    int32_t reference = 0;              // signed: > 0 taken over, < 0 fixed value
    int16_t kind = 0;                   // unit kind; nothing sets it (0)
    int32_t support = 0;                // in the exporting position's data, from 0
    int32_t load_case = 0;
    int32_t reaction = 0;
    double factor = 1.0;
    double value = 0.0;                 // the reaction's value or the fixed value
    std::array<int32_t, 3> spare{};
    Text<kLoadPathLen> source_path;     // the exporting position: plan folder and "datNNNN"
    Text<kLoadPathLen> text;            // what the dialog chose, in words (DOS code page)
    int32_t result = 0;                 // of the last load-transfer dialog: 0 cancelled
    // The reference dialog 122 removed from the open number field (0:
    // none): field input sets it on the program thread, the command reads
    // it on the shell thread at any time. So the number is used again only
    // for the field it was taken from.
    std::atomic<int32_t> removed_reference{0};

    LOADCOMM() = default;
    LOADCOMM(const LOADCOMM&) = delete;
    LOADCOMM& operator=(const LOADCOMM&) = delete;
    void reset() {
        reference = 0;
        kind = 0;
        support = load_case = reaction = 0;
        factor = 1.0;
        value = 0.0;
        spare = {};
        source_path = Text<kLoadPathLen>();
        text = Text<kLoadPathLen>();
        result = 0;
        removed_reference.store(0);
    }
};

extern LOADCOMM loadcomm;
