/*
 * Draws the frame and status line of the cell screen, keeps the clock field current, and gives
 * callers numbered access to the mask state. The routines share their state through skd_mqw: a
 * status-line state stored through Lmgpma takes effect at the next Eas, while a stored clock mode
 * redraws the clock at once. Eas paints the background first, then a pending status line, and the
 * frame lines last. Two further helpers write and read blank-separated integers in a text buffer,
 * moving a 1-based position along.
 */
#include "framework/screen/lmstat.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <string>

#include "framework/files/layout.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "incl/chain_state.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "platform/qwin/screen.h"

namespace {

// The status-line texts, DOS code page (0xAE and 0xAF are the angle quotes).
constexpr std::string_view k_back_button = " [\xAE] ";
constexpr std::string_view k_next_button = " [\xAF] ";
constexpr std::string_view k_back_letter = "\xAE";
constexpr std::string_view k_next_letter = "\xAF";
constexpr std::string_view k_clock_labels[4] = {"LADE PRG", "BERECHNG", "LESE DAT", "AUSDRUCK"};
constexpr std::string_view k_plan_label = " Plan Nr. : ";
constexpr std::string_view k_position_label = " Position : ";

ClockReading system_clock() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts months from 0 and years from 1900, hence the two offsets.
    return ClockReading{tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

// An empty source means the system clock. The function-local static is built on first use, so a
// clock can be installed even during static initialisation.
ClockSource& clock_source() {
    static ClockSource source;
    return source;
}

int32_t text_width() { return skd_mqw.text_right + 1; }
int32_t text_height() { return skd_mqw.text_bottom + 1; }

}  // namespace

void set_lmtime_clock(ClockSource clock) { clock_source() = std::move(clock); }

// Each non-empty result fills all ten characters, so a new text fully replaces the old one. An
// unknown mode or a layout error gives an empty field.
Text<10> clock_field_text(int32_t mode, const ClockReading& now) {
    try {
        if (mode == clock_time) {
            return Text<10>(fmt_line("(1X,I2.2,':',I2.2,':',I2.2,1X)", now.hour, now.minute, now.second));
        }
        if (mode == clock_date) {
            return Text<10>(fmt_line("(I2.2,'.',I2.2,'.',I4.4)", now.day, now.month, now.year));
        }
    } catch (const LayoutError&) {
        return Text<10>();
    }
    // Modes 2 to 5 map to label indices 0 to 3; mode 5, for example, gives " AUSDRUCK ".
    if (mode >= 2 && mode <= 5) {
        return Text<10>(" " + std::string(k_clock_labels[mode - 2]) + " ");
    }
    return Text<10>();
}

// Makes the next Lmtime draw even when the text is unchanged; needed after anything has painted
// over the clock.
void lmtime_forget() { skd_mqw.clock_shown = 0; }

void Lmtime() {
    const ClockReading now = clock_source() ? clock_source()() : system_clock();
    const int32_t mode = skd_mqw.clock_mode;
    const Text<10> text = clock_field_text(mode, now);
    // Frequent calls are cheap: within the same second the text matches the stored one and nothing
    // is redrawn.
    if (skd_mqw.clock_shown == 0 || !(text == skd_mqw.clock_text)) {
        skd_mqw.clock_text = text;
        skd_mqw.clock_shown = 1;
        Lmknoa(kScreenRows, -2, text.view(), 10);
    }
    // A label is shown once; the next update shows the time again. This also
    // holds when the same label was already on screen, so that a label set
    // twice does not stay for good.
    if (mode >= 2 && mode <= 5) skd_mqw.clock_mode = clock_time;
}

// An op of 1 stores value, any other op reads into it. An unknown item leaves value untouched.
void Lmgpma(const int32_t& op, const int32_t& item, int32_t& value) {
    const bool put = op == 1;
    int32_t* word = nullptr;
    switch (item) {
        case mask_item_state: word = &skd_mqw.mask_state; break;
        case 2:
            // Item 2 has no storage: it reads as 0 and a store is ignored.
            if (!put) value = 0;
            return;
        case mask_item_cursor_row: word = &skd_mqw.cursor_row; break;
        case mask_item_cursor_col: word = &skd_mqw.cursor_col; break;
        case mask_item_clock_mode: word = &skd_mqw.clock_mode; break;
        case mask_item_field_row: word = &skd_mqw.field_row; break;
        case mask_item_field_col: word = &skd_mqw.field_col; break;
        case mask_item_status_line: word = &skd_mqw.status_line_state; break;
        case mask_item_mouse_x: word = &skd_mqw.mouse_x; break;
        case mask_item_mouse_y: word = &skd_mqw.mouse_y; break;
        default:
            if (item > mask_item_colour && item <= mask_item_colour + SKD_MQW::kColours) {
                // Colours are read-only here. Item mask_item_colour + 9 reads colour[8], the entry
                // of colour number 9.
                if (!put) value = skd_mqw.colour[static_cast<std::size_t>(item - mask_item_colour - 1)];
            }
            return;
    }
    if (!put) {
        value = *word;
        return;
    }
    *word = value;
    // Storing a label mode shows the label immediately, and Lmtime then resets the mode, so
    // reading the item back gives clock_time.
    if (item == mask_item_clock_mode) Lmtime();
}

void Easlin() {
    const int32_t l = skd_mqw.left_margin;
    const int32_t t = skd_mqw.top_margin;
    const int32_t right = l + text_width() - 1;
    if (cgwinv() != 2) {
        Lmline(l, t, right, t, 9, 1);
        Lmline(l, t + 1, right, t + 1, 10, 1);
    }
    // With a text height of 350 this is t + 349 - 14 = t + 335, the last pixel row Eas fills, so
    // the line must be drawn after that fill.
    const int32_t edge = t + (text_height() - 1) - text_height() / 25;
    Lmline(l, edge, right, edge, 10, 1);
}

// The background is repainted on each call unless the state is none, but the status line only when
// pending.
void Eas() {
    if (skd_mqw.status_line_state != status_line_none) {
        const int32_t l = skd_mqw.left_margin;
        const int32_t t = skd_mqw.top_margin;
        const float h = 0.96f * static_cast<float>(text_height());
        const int32_t rows24 = static_cast<int32_t>(std::lround(h));
        if (Screen* s = screen()) {
            // The lock is held for the fill alone. std::mutex is not recursive, so it must be
            // released before calling routines that may take it themselves.
            std::lock_guard<std::mutex> lock(s->mutex);
            const int32_t x2 = l + text_width() - 1;
            const int32_t y2 = t + rows24 - 1;
            s->surface.set_color(palette_rgb(colour_palette(2)));
            s->surface.set_fill_mask(std::nullopt);
            s->surface.rectangle(Draw::fill, l, t, x2, y2);
            s->cells.fill_pixels(l, t, x2, y2, 2);
        }
    }
    if (skd_mqw.status_line_state == status_line_pending) {
        // Marked drawn so that later calls leave the status line alone until the state is set to
        // pending again.
        skd_mqw.status_line_state = status_line_drawn;
        const int32_t row = kScreenRows;
        Lmknoa(row, 1, std::string(12, ' '), 12);
        Lmtief(row, 14, 12, skd_pos.on(plan_q_program) ? k_plan_label : k_position_label);
        Lmtief(row, 27, 43, std::string(43, ' '));
        Lmknoa(row, 71, k_back_button, 5);
        // The button text starts at column 71, so its third character, the angle quote, falls on
        // column 73, where this letter goes. The next button pairs 76 with 78 likewise.
        Lmkns1(row, 73, k_back_letter, 1, 0, 0);
        Lmknoa(row, 76, k_next_button, 5);
        Lmkns1(row, 78, k_next_letter, 1, 0, 0);
        // The face just drawn covers the clock text, whatever was shown.
        lmtime_forget();
        Lmtime();
    }
    Easlin();
    if (skd_mqw.status_line_state == status_line_none) Lmtime();
}

// Writes value without leading blanks at position k and leaves k one past a gap. With k = 5 and
// value 42, positions 5 and 6 are written and k becomes 8; position 7 keeps its old content.
void Lmwbco(std::span<char> text, int32_t& k, const int32_t& value) {
    std::string digits;
    try {
        digits = fmt_line("(I4)", value);
    } catch (const LayoutError&) {
        digits = "****";
    }
    for (const char c : digits) {
        if (c == ' ') continue;
        // Characters outside the buffer are dropped, yet k still advances, so it can end beyond
        // the buffer.
        if (k >= 1 && static_cast<std::size_t>(k) <= text.size()) text[static_cast<std::size_t>(k - 1)] = c;
        ++k;
    }
    ++k;
}

// Reads the next word from position k. For "12 7" with k = 1 it gives 12 and k = 3, then 7 and k =
// 5, then -1 with value 0.
int32_t Lmrbco(const int32_t& len, std::string_view text, int32_t& k, int32_t& value) {
    const int32_t n = std::min<int32_t>(std::max(len, 0), static_cast<int32_t>(text.size()));
    if (k < 1) k = 1;
    while (k <= n && text[static_cast<std::size_t>(k - 1)] == ' ') ++k;
    if (k > n) {
        value = 0;
        return -1;
    }
    const int32_t start = k;
    while (k <= n && text[static_cast<std::size_t>(k - 1)] != ' ') ++k;
    const std::string_view word = text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(k - start));
    int32_t v = 0;
    // The field width is the word's own length, so the whole word is converted. k is already past
    // it, so a failed read does not stall a caller's loop.
    const int32_t status = fmt_read("(I" + std::to_string(word.size()) + ")", word, v);
    value = status == 0 ? v : 0;
    return status;
}

void screen_install_hooks() {
    chain_state.set_mask_state5 = [](int32_t value) {
        // Lmgpma takes its value by non-const reference, hence the local copy.
        int32_t v = value;
        Lmgpma(1, mask_item_clock_mode, v);
    };
}
