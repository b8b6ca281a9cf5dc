// The screen of the program window: its drawing surface and its cell
// shadow. The shells show this surface; the framework draws on it.
//
// A shell that reads the pixels or cells from another thread holds the
// screen's mutex while it copies them; the drawing side takes it around each
// drawing routine that changes several things at once.
#pragma once

#include "platform/qwin/cells.h"
#include "platform/qwin/surface.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct Screen {
    Surface surface;
    CellShadow cells;
    std::mutex mutex;

    Screen(int32_t xpixels, int32_t ypixels);
};

// Makes a new screen of xpixels x ypixels the current one (black, the text
// area the whole surface without margins, the default font) and returns it.
// nullptr, and the current screen kept, for a side below 1 or above
// k_max_surface_side. The screen is made once at start-up; a new one
// replaces the old, so references to the old surface end there.
Screen* screen_create(int32_t xpixels, int32_t ypixels);
// The current screen, its surface and its cell shadow; nullptr before
// screen_create and after screen_destroy.
Screen* screen();
// The current screen for a shell that shows it from another thread: the
// reference keeps it alive while the shell copies it (a new screen_create
// on the drawing thread does not free it under the copy).
std::shared_ptr<Screen> screen_shared();
Surface* surface();
CellShadow* cell_shadow();
void screen_destroy();

// The cell shadow of the current screen as text (CellShadow::dump_cells);
// empty without a screen.
std::string dump_cells();
