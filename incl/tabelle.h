// Table window: the geometry that tabini derives from the current mask and
// the scroll state of the one list that tabelle runs (framework/tabelle.h).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

struct TABELLE {
    // Geometry (rows and columns of the cell grid).
    int32_t rows = 0;            // R: visible rows
    int32_t first = 0;           // FIRST: the row above the first list row (list row k is FIRST + k)
    int32_t top = 0;             // T: frame top
    int32_t bottom = 0;          // B: frame bottom
    int32_t bar_col = 0;         // scroll-bar column
    int32_t list_col = 0;        // first column of the area moved when the list scrolls
    int32_t list_width = 0;      // its width
    int32_t header_flag = 0;     // H: a header line above the frame
    int32_t footer_flag = 0;     // F: a footer line in the frame's last row
    int32_t no_bar = 0;          // 1: no scroll bar (value 8)
    // The header values 1 to 8 that gave this geometry (value 5 without the
    // flags), so that a second tabini on the same mask keeps the flags.
    std::array<int32_t, 8> values{};

    // Scroll state.
    int32_t lines = 0;           // N
    int32_t above = 0;           // TOP: lines above the window
    int32_t thumb_row = 0;
    int32_t thumb_drawn = 0;     // thumb row drawn last
    int32_t thumb_force = 0;     // 1: the next update draws the thumb even where it stands
    int32_t last_step = 0;       // 0 none, 1 one line down, -1 one line up, 2 scrolled in by an arrow button
    int32_t auto_repeat = 0;     // 0 none, 1 up, 2 down while an arrow button is held
    int32_t pending_line = 0;    // line for the next query (0 none)
    int32_t pending_offset = 0;  // row offset added by the next editing query
    int32_t saved_key = 0;
    int32_t saved_row = 0;

    void reset() { *this = TABELLE{}; }
};

extern TABELLE tabelle_area;
