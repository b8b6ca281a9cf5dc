// The whole window kept around a sub-dialog: the thermal screens (KALON1's,
// KMP's boxes) save it in an image slot (KALON1 slot 1; slot 0 is the window
// image of pacopy) before they open a panel over the mask and put it back
// when the panel closes.
#pragma once

#include <cstdint>

// Mode 1 saves the whole window in the slot (a save that cannot get its
// image leaves the slot empty); any other mode puts the slot's image back as
// a plain copy, pixels and cells, and frees the slot. A slot that holds
// nothing, or a number outside the slots, changes nothing.
void egawinf(const int32_t& mode, const int32_t& slot);
// egawinf(1, slot).
void savwin(const int32_t& slot);
// egawinf(2, slot).
void reswin(const int32_t& slot);
