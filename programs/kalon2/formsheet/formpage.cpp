/*
 * Draws rules, frames and mask texts for the form pages. read_mask comes first, since it loads the
 * mask and records whether that worked; text, joined and placed_texts then take their lines from
 * that current mask. Blank lines and field sizes are left to Br_text.
 */
#include "programs/kalon2/formsheet/formpage.h"

#include <algorithm>

#include "framework/plot/mplot.h"
#include "framework/screen/rdmsk.h"
#include "programs/kalon2/formsheet/primitives.h"

namespace formsheet {

void hrule(int32_t pen, int32_t line_type, float x1, float x2, float y) { Mwline(pen, line_type, x1, y, x2, y); }

void vrule(int32_t pen, int32_t line_type, float x, float y1, float y2) { Mwline(pen, line_type, x, y1, x, y2); }

void frame(int32_t pen, float x, float y, float width, float height) { Mwbox(pen, 1, x, y, width, height, 0.0F); }

namespace {
// Whether the mask read last is the current mask. A mask that is missing
// leaves the one before it current; its lines are not drawn in its place.
bool& mask_read() {
    // Starts false, so texts requested before the first read_mask draw nothing.
    static bool read = false;
    return read;
}
}  // namespace

void read_mask(const Text<12>& mask_name, int32_t mask) {
    const int32_t status = rdmsk(mask_name, mask);
    // A refused picture still counts as read, so the text lines of that mask are drawn.
    mask_read() = status == rdmsk_ok || status == rdmsk_picture_refused;
}

bool mask_found() { return mask_read(); }

void text(int32_t line, int32_t pen, float x, float y, float width, float height, int32_t n) {
    if (!mask_read()) return;
    const Text<80> t = msktxt(line);
    Br_text(pen, x, y, width, height, n, t.view());
}

Text<160> joined_line(int32_t first, std::initializer_list<JoinPart> parts) {
    Text<160> out;
    out.set_slice(1, 80, msktxt(first).view());
    for (const JoinPart& p : parts) {
        if (p.column < 1 || p.column > 160) continue;
        const auto from = static_cast<std::size_t>(p.column);
        // A part covers up to 80 columns: from column 100 it fills 100 to 160, and its last 19
        // characters are lost.
        const auto to = std::min<std::size_t>(from + 79, 160);
        out.set_slice(from, to, msktxt(p.line).view());
    }
    return out;
}

void joined(int32_t first, std::initializer_list<JoinPart> parts, int32_t pen, float x, float y, float width,
            float height, int32_t n) {
    if (!mask_read()) return;
    const Text<160> t = joined_line(first, parts);
    Br_text(pen, x, y, width, height, n, t.view());
}

void placed_texts(int32_t mask) {
    // The mask number only selects the places; the caller must have read that same mask, or the
    // lines come from another one.
    for (const TextPlace& p : text_places()) {
        if (p.mask == mask) text(p.line, p.pen, p.x, p.y, p.width, p.height, p.n);
    }
}

}  // namespace formsheet
