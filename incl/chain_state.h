// Chaining state: the two flags the chaining routine reads to build the
// editor call, and the hook through which it tells the screen layer that
// the masks are done (mask-state value 5 := 2).
//
// The command-line flag is set by KALON1 when it was started with a
// position name and cleared by the start-up; batch flag 5 is set by the
// start-up when the batch mode read from "stapcom" is 5 (cleared before).
// When both are set, the editor call carries neither the trailing "/s "
// nor the program short name.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstdint>
#include <functional>

struct CHAIN_STATE {
    int32_t command_line_flag = 0;
    int32_t batch_flag5 = 0;

    // Sets mask-state value 5 to the value given (the chaining passes 2).
    // Empty until the screen layer installs its own; empty does nothing.
    std::function<void(int32_t value)> set_mask_state5;

    void reset() { *this = CHAIN_STATE{}; }
};

extern CHAIN_STATE chain_state;
