// Status line and mask state.
//
// Row 25 is the status line: a clock field (time, date or a one-shot activity
// label) at columns 1 to 12, the label " Position : " (or " Plan Nr. : " in
// the plan programs) at column 14, the name field at column 27 (43 cells) and
// the page buttons " [«] " at column 71 and " [»] " at column 76.
//
// The mask state words live in skd_mqw (incl/skd_mqw.h). The status-line
// state (item 8) and the click state of the input loop are separate words:
// the input loop writes the click state at every mouse pass, and when both
// shared one word a program without status line (state -2) got its status
// line drawn after the first click.
//
// Also here: the two routines that write and read blank-separated integers
// in the lines of the screen configuration text.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/win/text.h"

// Items of Lmgpma.
inline constexpr int32_t mask_item_state = 1;
inline constexpr int32_t mask_item_cursor_row = 3;
inline constexpr int32_t mask_item_cursor_col = 4;
inline constexpr int32_t mask_item_clock_mode = 5;
inline constexpr int32_t mask_item_field_row = 6;
inline constexpr int32_t mask_item_field_col = 7;
inline constexpr int32_t mask_item_status_line = 8;
inline constexpr int32_t mask_item_mouse_x = 9;
inline constexpr int32_t mask_item_mouse_y = 10;
inline constexpr int32_t mask_item_colour = 100;  // 100 + k: palette index of colour number k (get only)

// Clock modes (item 5).
inline constexpr int32_t clock_time = 0;
inline constexpr int32_t clock_date = 1;  // 2 to 5: the labels below, other values a blank field

// Status-line states (item 8).
inline constexpr int32_t status_line_pending = -1;
inline constexpr int32_t status_line_drawn = 0;
inline constexpr int32_t status_line_none = -2;

// op 1 puts value into the item, any other op gets the item into value:
//   1 mask state, 3/4 cursor row/column, 5 clock mode (a put redraws the
//   clock field at once), 6/7 field row/column, 8 status-line state, 9/10
//   mouse x/y; item 2 gets 0 and ignores a put; 101 to 119 get the palette
//   index of colour number 1 to 19 (a put changes nothing). Any other item
//   leaves value unchanged.
void Lmgpma(const int32_t& op, const int32_t& item, int32_t& value);

// Installs the screen's routine into the chaining state: mask-state value 5
// (the clock mode) := value, shown at once. The program's hook set-up
// (install_program_hooks) calls it.
void screen_install_hooks();

// Clears the mask area in colour number 2 (unless the status-line state is
// -2); with the state -1 sets it to 0 and draws the status line; then the
// separator lines; with the state -2 the clock field.
void Eas();
// The separator lines of the text area: colour 9 and 10 along the top two
// pixel rows, colour 10 along the edge between row 24 and the status line.
void Easlin();
// Draws the clock field at row 25, columns 2 to 11, when its text differs
// from the text shown last or that was cleared. A label (modes 2 to 5) is
// shown once: the mode falls back to 0 after it.
void Lmtime();
// Forgets the clock text shown last, so that the next Lmtime draws the field.
void lmtime_forget();

// The clock of Lmtime. The default reads the local time of the system; tests
// install a fixed one. An empty function restores the default.
struct ClockReading {
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t day = 1;
    int32_t month = 1;
    int32_t year = 2000;
};
using ClockSource = std::function<ClockReading()>;
void set_lmtime_clock(ClockSource clock);
// The 10-character clock field text for a mode at a time.
Text<10> clock_field_text(int32_t mode, const ClockReading& now);

// Writes value with "(I4)" (four asterisks above 9999 or below -999) and puts
// its non-blank characters into the text from position k on, k advancing by
// one per character; then k advances by one more. Positions outside the
// text are skipped, k advances all the same.
void Lmwbco(std::span<char> text, int32_t& k, const int32_t& value);
// Reads the next blank-separated integer among the first len characters
// (cut to the text) from position k on: blanks are skipped, the word runs to
// the next blank or to position len, k is left just behind it. Returns 0,
// -1 when no word is left (value 0, k behind len), or the status of a word
// that is not an integer (value 0).
int32_t Lmrbco(const int32_t& len, std::string_view text, int32_t& k, int32_t& value);

template <std::size_t N>
void Lmwbco(Text<N>& text, int32_t& k, const int32_t& value) {
    Lmwbco(std::span<char>(text.data(), N), k, value);
}
