// Choice-list area: the entries of the list of the next field (display
// texts, value texts, values, marks), the list's kind, place and size, its
// scroll state and the 1000-entry mark string of mark lists, and the help
// request of the field (help stem and entry numbers). The programs fill it
// before a field; field input opens, follows and ends the list through the
// routines of framework/lmpull.h.
//
// Entry i (1 to 25) of a table is index i - 1.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

struct MPULL {
    static constexpr int32_t kEntries = 25;      // visible entries at most
    static constexpr int32_t kTextLen = 50;
    static constexpr int32_t kMarkBytes = 125;   // 8 entries a byte
    static constexpr int32_t kMarkEntries = 1000;

    std::array<Text<kTextLen>, kEntries> display;     // text of entry i as shown
    std::array<Text<kTextLen>, kEntries> value_text;  // text a text field takes when entry i is chosen
    // Selection marks of a mark list by absolute entry number: entry b is
    // bit (b - 1) mod 8 of byte (b - 1) / 8, counted from the highest bit.
    std::array<uint8_t, kMarkBytes> mark_string{};
    Text<10> help_stem;                               // stem of the ".num" and ".hlp" files
    Text<3> position_marker;                          // state text of the position list
    Text<3> list_marker;                              // set by the position list
    std::array<float, kEntries> value{};              // value of entry i (text field: key column 100 x start + length)
    float selected_value = 0.0f;                      // number field: its value; text field: entry number; < 0 preset entry
    int32_t requested_kind = 0;                       // list kind as the program set it (signed)
    int32_t working_kind = 0;                         // kind in force while the field is edited
    int32_t yes_no = 0;                               // 1: the number field is a yes/no field
    int32_t entry_width = 0;                          // cells of every entry
    int32_t list_size = 0;                            // visible entries, 1 to 25
    int32_t list_col = 0;                             // cell of the first entry
    int32_t list_row = 0;
    std::array<int32_t, kEntries> entry_col{};        // cell of entry i (set when the list opens)
    std::array<int32_t, kEntries> entry_row{};
    std::array<int32_t, kEntries> entry_mark{};       // 1: entry i cannot be chosen
    std::array<int32_t, kEntries> selection{};        // mark list: 1 selected; number field: mark column 100 x start + length
    int32_t total = 0;                                // entries of a scrolling list (all pages)
    int32_t scrolls = 0;                              // 1 when the total exceeds the list size
    int32_t scroll_state = 0;                         // 0 none, 1 scrolled up, 2 scrolled down, 999 nothing to scroll
    int32_t first_visible = 1;                        // absolute entry in row 1 (< 0 preset: open there)
    int32_t thumb_drag = 0;                           // 1 while the thumb is dragged
    int32_t scroll_steps = 0;                         // entries moved by the last scroll
    int32_t list_state = 0;                           // 0 closed, 1 shown, 2 highlighted under the cursor, -1 chosen
    int32_t selected_entry = 0;                       // entry shown as selected, 0 none
    int32_t current_entry = 0;                        // entry highlighted, 0 none
    int32_t help_text = 0;                            // help entries of the field
    int32_t help_picture = 0;
    int32_t position_list = 0;                        // 1: the field opens the position choice list
    int32_t drawn = 0;                                // 1 while the list is drawn and its background saved
    int32_t whole_window = 0;                         // 1: the whole window is saved under the list
    // Pixel rows of the thumb as drawn last (top, bottom); 0, 0 before.
    int32_t thumb_top = 0;
    int32_t thumb_bottom = 0;

    // The position choice list (framework/project/lmlast.h). Its scratch
    // file of the listed positions: 0 not built in this run, 1 just built,
    // 2 counted; a program sets 0 to have it built anew.
    int32_t pos_built = 0;
    int32_t pos_records = 0;                          // records of the scratch file
    int32_t pos_chosen = 0;                           // position number of the chosen position
    // A position is listed when one of its four mark bytes has a bit in
    // common with the mask of the same place.
    std::array<uint8_t, 4> pos_mark_mask{255, 255, 255, 255};
    Text<80> pos_folder;                              // the plan folder the list was built from
    int32_t pos_folder_len = 0;
    Text<125> pos_line;                               // a line of data file 007

    void reset() { *this = MPULL{}; }
};

extern MPULL mpull;
