/*
 * Follows each image save with a fresh drawing of the clock, while a put back draws nothing beyond
 * the image.
 */
#include "framework/screen/lmpaco.h"

#include <algorithm>

#include "framework/screen/lmimage.h"
#include "framework/screen/lmstat.h"

namespace {

// Forgetting comes first, so that Lmtime draws even if the time is unchanged.
void redraw_clock() {
    lmtime_forget();
    Lmtime();
}

}  // namespace

void Lmpaco(const int32_t& mode) {
    if (mode == 0) {
        pacopy(0);
        redraw_clock();
    } else {
        pacopy(1);
    }
}

void lmpacopd(const int32_t& mode) {
    if (pd_list_area.whole_window != 0) {
        pacopy(mode);
    } else {
        const PixelRect r = pd_list_rect(pd_list_area);
        // pdcopy takes 16-bit corners; clamping avoids a wrap to the opposite sign.
        const auto clip16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
        pdcopy(mode, clip16(r.x1), clip16(r.y1), clip16(r.x2), clip16(r.y2));
    }
    if (mode == 0) redraw_clock();
}

