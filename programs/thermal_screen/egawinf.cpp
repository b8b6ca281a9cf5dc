/*
 * Routes a window image save or restore to one slot; savwin and reswin merely fix the mode.
 */
#include "programs/thermal_screen/egawinf.h"

#include "framework/screen/lmimage.h"

void egawinf(const int32_t& mode, const int32_t& slot) {
    if (mode == 1) {
        window_image_save(slot);
    } else {
        window_image_restore(slot);
    }
}

void savwin(const int32_t& slot) { egawinf(1, slot); }

void reswin(const int32_t& slot) { egawinf(2, slot); }
