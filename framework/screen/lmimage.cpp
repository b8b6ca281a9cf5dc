#include "framework/screen/lmimage.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

#include "platform/qwin/screen.h"

PdListArea pd_list_area;

namespace {

// One slot: the pixels of a rectangle and the cells of the screen when it
// was got.
struct Slot {
    ImageSlot state = ImageSlot::empty;
    PixelRect rect;
    Image image;
    CellShadow cells;

    void clear() {
        state = ImageSlot::empty;
        image = Image{};
    }
};

Slot whole_slot;
Slot list_slot;
Slot move_slot;
// The numbered whole-window images 1 to 9 (number 0 is whole_slot).
std::array<Slot, kWindowImageSlots - 1> window_slots;

Slot* window_slot(int32_t k) {
    if (k == 0) return &whole_slot;
    if (k < 1 || k >= kWindowImageSlots) return nullptr;
    return &window_slots[static_cast<std::size_t>(k - 1)];
}


PixelRect normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return PixelRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Gets the rectangle into the slot; false (slot left as failed or empty by
// the caller) when there is no screen or the image cannot be made.
bool get_into(Slot& slot, const PixelRect& r) {
    Screen* s = screen();
    if (s == nullptr) return false;
    std::lock_guard<std::mutex> lock(s->mutex);
    Image img = s->surface.get_image(r.x1, r.y1, r.x2, r.y2);
    if (!img.valid()) return false;
    slot.image = std::move(img);
    slot.rect = r;
    slot.cells = s->cells;
    slot.state = ImageSlot::held;
    return true;
}

bool inside(const CellRect& c, const PixelRect& r) {
    return c.x1 >= r.x1 && c.y1 >= r.y1 && c.x2 <= r.x2 && c.y2 <= r.y2;
}

// Puts the cells of the slot back for an image put with its top-left corner
// at (x, y): every cell the put covers completely takes the cell that lay
// under the same pixel of the image when it was got, when that cell lay
// completely inside the image.
void put_cells(CellShadow& cells, const Slot& slot, int32_t x, int32_t y) {
    const PixelRect target{x, y, x + slot.image.width - 1, y + slot.image.height - 1};
    const int32_t dx = slot.rect.x1 - x;
    const int32_t dy = slot.rect.y1 - y;
    for (int32_t row = 1; row <= CellShadow::k_rows; ++row) {
        for (int32_t col = 1; col <= CellShadow::k_cols; ++col) {
            const CellRect c = cells.cell_rect(row, col);
            if (!inside(c, target)) continue;
            const std::optional<CellPos> from = slot.cells.cell_at(c.x1 + dx, c.y1 + dy);
            if (!from) continue;
            if (!inside(slot.cells.cell_rect(from->row, from->col), slot.rect)) continue;
            const Cell& src = slot.cells.at(from->row, from->col);
            const char ch = static_cast<char>(src.ch);
            cells.put_text(row, col, std::string_view(&ch, 1), src.fg, src.bg);
        }
    }
}

void put_from(const Slot& slot, int32_t x, int32_t y, PutMode mode, bool whole) {
    Screen* s = screen();
    if (s == nullptr || slot.state != ImageSlot::held) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->surface.put_image(x, y, slot.image, mode);
    if (mode != PutMode::copy) return;
    if (whole) {
        s->cells = slot.cells;
    } else {
        put_cells(s->cells, slot, x, y);
    }
}

PutMode put_mode(int32_t mode) {
    switch (mode) {
        case 1: return PutMode::and_op;
        case 2: return PutMode::or_op;
        case 3: return PutMode::xor_op;
        default: return PutMode::copy;
    }
}

void save_whole(Slot& slot) {
    slot.clear();
    Screen* s = screen();
    if (s == nullptr) return;
    const int32_t w = s->surface.width();
    const int32_t h = s->surface.height();
    if (w < 1 || h < 1) return;
    get_into(slot, PixelRect{0, 0, w - 1, h - 1});
}

}  // namespace

void pacopy(const int32_t& mode) {
    if (mode == 0) {
        save_whole(whole_slot);
        return;
    }
    put_from(whole_slot, 0, 0, PutMode::copy, true);
}

void window_image_save(int32_t k) {
    if (Slot* slot = window_slot(k)) save_whole(*slot);
}

void window_image_restore(int32_t k) {
    Slot* slot = window_slot(k);
    if (slot == nullptr) return;
    put_from(*slot, 0, 0, PutMode::copy, true);
    slot->clear();
}

ImageSlot window_image_slot(int32_t k) {
    const Slot* slot = window_slot(k);
    return slot == nullptr ? ImageSlot::empty : slot->state;
}

void pacfree() { whole_slot.clear(); }

void pdcopy(const int32_t& mode, const int16_t& x1, const int16_t& y1, const int16_t& x2, const int16_t& y2) {
    if (mode == 0) {
        list_slot.clear();
        get_into(list_slot, normalised(x1, y1, x2, y2));
        return;
    }
    put_from(list_slot, x1, y1, PutMode::copy, false);
}

void pdfree() { list_slot.clear(); }

PixelRect pd_list_rect(const PdListArea& area) {
    int32_t cw = 8, ch = 14, left = 0, top = 0, xpixels = 640, ypixels = 350;
    if (Screen* s = screen()) {
        cw = s->cells.cell_width();
        ch = s->cells.cell_height();
        left = s->cells.left_margin();
        top = s->cells.top_margin();
        xpixels = s->surface.width();
        ypixels = s->surface.height();
    }
    // The list's row, column, width and size come from the program; keep the
    // products inside the grid's range so that nothing overflows.
    const int64_t row = std::clamp(area.row, -100, 100);
    const int64_t col = std::clamp(area.col, -100, 200);
    const int64_t width = std::clamp(area.width, 0, 200);
    const int64_t count = std::clamp(area.count, 0, 1000);
    const int64_t px = (col - 2) * cw;
    const int64_t py = (row - 2) * ch;
    const int64_t x1 = px > 0 ? left + px : left;
    const int64_t y1 = py > 0 ? top + py : top;
    const int64_t x2 = std::min<int64_t>(x1 + (width + 4) * cw, xpixels);
    const int64_t y2 = std::min<int64_t>(y1 + (count + 4) * ch, ypixels);
    return PixelRect{static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                     static_cast<int32_t>(y2)};
}

void getput(const int16_t& x1, const int16_t& y1, const int16_t& x2, const int16_t& y2) {
    if (move_slot.state != ImageSlot::empty) {
        // The buffer is still taken: this get fails, and so does the put
        // that follows it.
        move_slot.clear();
        move_slot.state = ImageSlot::failed;
        return;
    }
    if (!get_into(move_slot, normalised(x1, y1, x2, y2))) {
        move_slot.clear();
        move_slot.state = ImageSlot::failed;
    }
}

void getputp(const int16_t& x, const int16_t& y, const int16_t& mode) {
    put_from(move_slot, x, y, put_mode(mode), false);
    move_slot.clear();
}

void getmove(const int16_t& x, const int16_t& y, const int16_t& tx, const int16_t& ty, const int16_t& w,
             const int16_t& h, const int16_t& mode) {
    const auto c16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
    getput(c16(x - 1), c16(y - 1), c16(x + w - 1), c16(y + h - 1));
    getputp(c16(tx - 1), c16(ty - 1), mode);
}

int32_t pacopy_line_style(const int32_t& style) {
    Screen* s = screen();
    if (s == nullptr) return 0xFFFF;
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->surface.set_line_style(static_cast<uint16_t>(style & 0xFFFF));
}

ImageSlot pacopy_slot() { return whole_slot.state; }
ImageSlot pdcopy_slot() { return list_slot.state; }
ImageSlot getput_slot() { return move_slot.state; }

void lmimage_reset() {
    whole_slot.clear();
    list_slot.clear();
    move_slot.clear();
    for (Slot& slot : window_slots) slot.clear();
    pd_list_area = PdListArea{};
}
