// The state a program keeps of its position in memory, as a fresh process
// has it, for the tests of the take-over, the store and the hand-back.
#pragma once

#include "framework/files/units.h"
#include "framework/project/handover.h"
#include "framework/project/posstore.h"
#include "incl/allgpf.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"

namespace testfiles {

// Every unit closed, the path table, plan state, position, print slots and
// file state cleared, the hooks of the hand-over and the store their defaults.
inline void reset_position_state() {
    close_all_units();
    allgpf.reset();
    skd_pos.reset();
    compos.reset();
    comdru.reset();
    posfiles.reset();
    reset_handover_hooks();
    reset_posstore_hooks();
    set_ippa_hook({});
}

}  // namespace testfiles
