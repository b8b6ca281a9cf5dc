// A button of a thermal screen whose text is a line of the current mask:
// drawn with Lmknop, tested with Lmtein (framework/screen/lmknop.h).
#pragma once

#include <cstdint>

struct MaskButton {
    int32_t line;  // text line of the current mask; its first len characters
    int32_t col, row, len;
    int32_t hot;   // hot-key position in the text, 0 none
};

// Draws the button, emphasised or plain.
void draw_mask_button(const MaskButton& b, bool emphasised);
// The hot-key and click test of the button in the edit pass: true when the
// last Alt key was its hot key or the click being resolved lies on it.
bool mask_button_hit(const MaskButton& b);
