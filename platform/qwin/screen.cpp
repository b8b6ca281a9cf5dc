/*
 * Owns the current Screen through one shared pointer. Drawing code reads it directly as a raw
 * pointer, while another thread takes a counted reference under the handle lock, so a replaced
 * screen lives until its last holder lets go. That lock covers only the pointer; the contents have
 * the screen's own mutex.
 */
#include "platform/qwin/screen.h"

#include <memory>

namespace {

// Written by the drawing thread only; the shell's thread takes its own
// reference under the lock (screen_shared).
std::mutex g_handle_mutex;

std::shared_ptr<Screen>& current() {
    static std::shared_ptr<Screen> s;
    return s;
}

void replace(std::shared_ptr<Screen> s) {
    std::lock_guard<std::mutex> g(g_handle_mutex);
    current() = std::move(s);
}

}  // namespace

Screen::Screen(int32_t xpixels, int32_t ypixels) : surface(xpixels, ypixels) {
    cells.set_text_area(surface.width(), surface.height(), 0, 0);
}

Screen* screen_create(int32_t xpixels, int32_t ypixels) {
    // Tested here because Surface would silently clamp a bad side instead of refusing it.
    if (xpixels < 1 || ypixels < 1 || xpixels > k_max_surface_side || ypixels > k_max_surface_side)
        return nullptr;
    replace(std::make_shared<Screen>(xpixels, ypixels));
    return current().get();
}

Screen* screen() { return current().get(); }

std::shared_ptr<Screen> screen_shared() {
    std::lock_guard<std::mutex> g(g_handle_mutex);
    return current();
}

Surface* surface() { return current() ? &current()->surface : nullptr; }

CellShadow* cell_shadow() { return current() ? &current()->cells : nullptr; }

void screen_destroy() { replace(nullptr); }

std::string dump_cells() {
    Screen* s = screen();
    if (!s) return {};
    // std::mutex is not recursive, so the caller must not already hold the screen's mutex.
    std::lock_guard<std::mutex> g(s->mutex);
    return s->cells.dump_cells();
}
