// KALON1's shell state, which its main program shares with the position
// menu, the command-line start and the input sequence: the menu state
// (1 new calculation, 3 change, 5 listing, 9 component database, 10
// heat-demand certificate; any other value is handled inside the menu),
// the navigation code of the last screen (1 and 4 go on, 2 and 5 go back,
// 3 leaves) and the input step (1 to 3 as the input sequence enters a
// step; the menu offers the temporary save only when it is at least 1).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstdint>

struct KALON1 {
    int32_t menu_state = 0;
    int32_t navigation = 0;
    int32_t input_step = 0;

    void reset() { *this = KALON1{}; }
};

extern KALON1 kalon1;
