/*
 * Draws a button and tests it from the same mask line, cell and hot key; the text is fetched anew
 * on each call, so the mask must still be current.
 */
#include "programs/thermal_screen/mask_button.h"

#include "framework/screen/lmknop.h"
#include "framework/screen/rdmsk.h"

void draw_mask_button(const MaskButton& b, bool emphasised) {
    const Text<80> text = msktxt(b.line);
    Lmknop(b.col, b.row, b.len, text.slice(1, static_cast<std::size_t>(b.len)), b.hot, emphasised ? 1 : 0);
}

bool mask_button_hit(const MaskButton& b) {
    const Text<80> text = msktxt(b.line);
    int32_t code = 0, hit = 0;
    const int32_t test = 2, value = 1;
    Lmtein(b.col, b.row, b.len, text.slice(1, static_cast<std::size_t>(b.len)), b.hot, code, test, value, hit);
    return hit == 1;
}
