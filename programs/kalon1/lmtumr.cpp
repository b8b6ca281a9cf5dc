/*
 * Draws a few fixed shapes by turning cell positions into pixels. Lmtumr leaves the arithmetic to
 * the shared frame and scroll bar calls, while lmtief2 and Lzeich fill pixel boxes themselves.
 * Nothing is kept between calls, but Lzeich draws from the mask loaded last, so the picture's mask
 * must be read just before it.
 */
#include "programs/kalon1/lmtumr.h"

#include <algorithm>
#include <cstddef>

#include "framework/input/lmpull.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/rdmsk.h"
#include "incl/skd_mqw.h"

namespace {

// Pixel positions are worked out in wider integers and cut to 16 bits here, so that a value out of
// range ends at the limit instead of wrapping to the other side.
int16_t to16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

void Lmtumr(const int32_t& top, const int32_t& bottom, const int32_t& left, const int32_t& right,
            const int32_t& flag, const int32_t& thumb) {
    const auto o = lmtum2_offsets(1);
    const int32_t outline = 4;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t colour = i == 1 ? 9 : 11;
        Lmumra(top, left, bottom, right, o[0] + i, o[1] + i, o[2] - i, o[3] - i, colour, outline);
    }
    if (flag == 0) {
        int32_t thumb_row = thumb;
        Lmbalk(0, thumb_row, right - 1, top, bottom);
    }
}

void lmtief2(const int32_t& row, const int32_t& col, const int32_t& n) {
    if (n < 1) return;
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Lmxypi(col, n, x1, x2, row, y1, y2);
    eboxf(to16(x1), to16(int64_t{y1} + 1), to16(x2), to16(int64_t{y2} - 1), to16(colour_palette(8)));
    // The face leaves the cells' top and bottom pixel rows: the cells are
    // cleared as those of an empty sunken field.
    screen_text_cells(x1, y1 + 3, "", n, colour_palette(7), row, col, 7, 8);
    Lmline(x1 - 1, y2 - 2, x1 - 1, y1 + 2, 9, 1);
    Lmline(x1, y1 + 2, x2 - 1, y1 + 2, 9, 1);
    Lmline(x1, y2 - 2, x2 - 2, y2 - 2, 10, 1);
    Lmline(x2 - 1, y2 - 2, x2 - 1, y1 + 2, 10, 1);
}

void Lzeich(const int32_t& row, const int32_t& col) {
    const SKD_MQW& q = skd_mqw;
    const int64_t cw = q.cell_width;
    const int64_t ch = q.cell_height;
    const int64_t x0 = q.left_margin + (int64_t{col} - 1) * cw - 1;
    const int64_t y0 = q.top_margin + (int64_t{row} - 1) * ch + (ch - 14) / 2 - 1;
    const int32_t n = std::clamp(mskpar(3), 0, RDMSK::kLines);
    const int32_t m = std::clamp(mskpar(4), 0, RDMSK::kLineLen);
    const int32_t c1 = std::max(mskpar(5), 1);
    const int32_t c0 = mskpar(6);
    for (int32_t j = 1; j <= n; ++j) {
        const Text<80> line = msktxt(j);
        for (int32_t i = 1; i <= m; ++i) {
            const int32_t colour = line.view()[static_cast<std::size_t>(i - 1)] == '1' ? c1 : c0;
            if (colour <= 0) continue;
            const int16_t x = to16(x0 + i);
            const int16_t y = to16(y0 + j);
            eboxf(x, y, x, y, to16(colour_palette(colour)));
        }
    }
}
