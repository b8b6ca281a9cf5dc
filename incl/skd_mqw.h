// Window state: what the window set-up and the screen set-up keep for the
// run (resolution class, drawing-surface size, cell geometry, the three
// font descriptions, the user name) and the two batch flags the start-up
// sets, and the mask state words the screen routines and the input loop
// share (cursor, current field, clock mode, status-line state, hot key).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

struct SKD_MQW {
    static constexpr int32_t kFontSlots = 3;
    static constexpr int32_t kFontLen = 20;     // a description of at most 19 characters and its NUL
    static constexpr int32_t kColours = 19;
    static constexpr int32_t kTitleLen = 40;    // the child window's title without its NUL

    int32_t resolution_class = 0;               // "Res" of section "Graphic": 0 to 4 (-1 ends the program)
    int32_t font_kind = 0;                      // the font slot the last text routine selected
    int32_t xpixels = 0;                        // size of the drawing surface
    int32_t ypixels = 0;
    int32_t cell_width = 0;                     // x div 80
    int32_t cell_height = 0;                    // y div 25
    int32_t left_margin = 0;                    // (xpixels - x) div 2
    int32_t top_margin = 0;                     // (ypixels - y) div 2
    int32_t text_right = 0;                     // x - 1: last column of the text area
    int32_t text_bottom = 0;                    // y - 1: last row of the text area
    std::array<Text<kFontLen>, kFontSlots> font;  // slot i is font[i - 1]
    Text<50> user_name;                         // omnilib get_name

    // Batch flags: 1 is set for batch mode 5, 2 for batch mode 1.
    int32_t batch_flag1 = 0;
    int32_t batch_flag2 = 0;

    // The child window's title as the start-up built it (window character
    // set), title_len characters.
    Text<kTitleLen> title;
    int32_t title_len = 0;

    // Screen set-up values from the screen configuration text: colour
    // numbers 1 to 19 (palette index of colour i is colour[i - 1]), the
    // mouse switch, the mouse start position and the mode of the set-up.
    std::array<int32_t, kColours> colour{};
    int32_t mouse_switch = 0;
    int32_t mouse_x = 0;
    int32_t mouse_y = 0;
    int32_t screen_mode = 0;
    int32_t rows = 0;                           // rows of the screen (25 after the set-up)

    // Mask state words that the programs reach through Lmgpma (items in
    // brackets).
    int32_t mask_state = 1;                     // (1) 1 editing, 2 a click or hot key is being resolved
    int32_t cursor_row = 0;                     // (3) cell of the text or mouse cursor
    int32_t cursor_col = 0;                     // (4)
    int32_t clock_mode = 0;                     // (5) 0 time, 1 date, 2 to 5 labels, other blank
    int32_t field_row = 0;                      // (6) cell of the current field
    int32_t field_col = 0;                      // (7)
    int32_t status_line_state = -1;             // (8) -1 to be drawn, 0 drawn, -2 clock only

    // The click state of the input loop (0 no button, 1 left button down or
    // dragging, 2 right button released), written at every mouse pass. It is
    // a word of its own, apart from the status-line state (8): sharing one
    // word would turn the "no status line" mode (-2) into a drawn status
    // line after the first click.
    int32_t click_state = 0;
    // The clock field text shown last; clock_shown 0 when it was cleared
    // (the next Lmtime draws the field whatever it holds).
    Text<10> clock_text;
    int32_t clock_shown = 0;

    // The last Alt+key code of the input loop, which the buttons' hot-key
    // test reads: 0 after a character, 1 after another extended key, the
    // scan code of an Alt+letter or Alt+digit key, -1 once a button has
    // taken it.
    int32_t hot_key = 0;

    // Input state of the event reader: the scan code of the last key, the
    // mouse position reported last (pixels), the click-consumed flag of the
    // hold test, and the flag that the project dialog switched the project
    // (read by the position menu).
    int32_t scan_code = 0;
    int32_t last_mouse_x = 0;
    int32_t last_mouse_y = 0;
    int32_t click_consumed = 0;
    int32_t project_changed = 0;

    void reset() { *this = SKD_MQW{}; }
};

extern SKD_MQW skd_mqw;
