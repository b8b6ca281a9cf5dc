#include "platform/qwin/screen.h"

#include <memory>

namespace {

std::unique_ptr<Screen>& current() {
    static std::unique_ptr<Screen> s;
    return s;
}

}  // namespace

Screen::Screen(int32_t xpixels, int32_t ypixels) : surface(xpixels, ypixels) {
    cells.set_text_area(surface.width(), surface.height(), 0, 0);
}

Screen* screen_create(int32_t xpixels, int32_t ypixels) {
    if (xpixels < 1 || ypixels < 1 || xpixels > k_max_surface_side || ypixels > k_max_surface_side)
        return nullptr;
    current() = std::make_unique<Screen>(xpixels, ypixels);
    return current().get();
}

Screen* screen() { return current().get(); }

Surface* surface() { return current() ? &current()->surface : nullptr; }

CellShadow* cell_shadow() { return current() ? &current()->cells : nullptr; }

void screen_destroy() { current().reset(); }

std::string dump_cells() {
    Screen* s = screen();
    if (!s) return {};
    std::lock_guard<std::mutex> g(s->mutex);
    return s->cells.dump_cells();
}
