/*
 * Steps a program through a scrolling list in a framed window, one line per field call. tabini
 * derives the window geometry from the mask values; tabelle then dispatches on the mode or end key
 * to helpers that move line, above and the scroll bar, with tabelle_area keeping the state between
 * calls. A line sits on window row line - above, so the helpers change the two together and the
 * row follows. Steps that expose lines leave last_step, pending_line or pending_offset behind for
 * the mode 3 query and the next_line after it, so these calls have to alternate.
 */
#include "framework/input/tabelle.h"

#include <algorithm>
#include <cmath>

#include "framework/screen/lmknop.h"
#include "framework/input/endc.h"
#include "framework/input/lmpull.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/input/qwpump.h"
#include "framework/screen/rdmsk.h"
#include "incl/rdmsk.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib.h"

namespace {

TabelleHooks& hooks() {
    static TabelleHooks h;
    return h;
}

TABELLE& t() { return tabelle_area; }

// A state of 2 makes the callers test the cursor against the scroll bar. tabmau sets it back to 1
// once it has taken the click, so later tests in the same step no longer see it.
int32_t mask_state() {
    int32_t v = 0;
    Lmgpma(2, mask_item_state, v);
    return v;
}
void set_mask_state(int32_t v) { Lmgpma(1, mask_item_state, v); }

// The end-of-fields routine's own flag between arming and running.
int32_t end_flag = 0;

// An installed hook takes over completely and end_flag is not touched. In the default, the code
// Endc gives while arming is dropped; only run_end reports one.
void arm_end() {
    if (hooks().arm) {
        hooks().arm();
        return;
    }
    int32_t code = 0;
    end_flag = 1;
    Endc(end_flag, code);
}
int32_t run_end() {
    if (hooks().run) return hooks().run();
    int32_t code = 0;
    Endc(end_flag, code);
    return code;
}

// Moves the image of R - 1 list rows by dir rows (-1 up, 1 down).
void tabscl(int32_t dir) {
    const TABELLE& a = t();
    if (a.rows < 2 || a.list_width < 1) return;
    // Up moves window rows 2 to R onto 1 to R - 1, down moves rows 1 to R - 1 onto 2 to R. Window
    // row 1 is screen row first + 1.
    const int32_t from = dir < 0 ? a.first + 2 : a.first + 1;
    Lmscro(2, from, a.list_col, a.rows - 1, a.list_width, dir < 0 ? -1 : 1, 0);
}

void clear_row(int32_t window_row) {
    const TABELLE& a = t();
    if (a.list_width < 1) return;
    Lmfill(a.first + window_row, a.list_col, 1, a.list_width, 2);
}

// The thumb follows TOP.
void tabbal() {
    TABELLE& a = t();
    if (a.no_bar != 0) return;
    int32_t thumb = a.top + 1;
    if (a.lines > a.rows) {
        // Maps above from 0 to lines - rows onto the cells between the arrows; the extra 0.5 makes
        // the truncation round. With top 5, bottom 17, 30 lines, 10 rows and above 10 this is 10 *
        // 10 / 20 + 6.5 = 11.5, so row 11.
        const double v = static_cast<double>(a.bottom - a.top - 2) * a.above / (a.lines - a.rows) + a.top + 1.5;
        // Clamped before the cast, because converting a double outside the int32_t range is
        // undefined.
        thumb = static_cast<int32_t>(std::trunc(std::clamp(v, -1.0e9, 1.0e9)));
    }
    // The inner max keeps the upper bound from dropping below the lower one on a very short bar,
    // which std::clamp does not allow.
    thumb = std::clamp(thumb, a.top + 1, std::max(a.top + 1, a.bottom - 1));
    a.thumb_row = thumb;
    // The bar is left alone while the thumb stays on its cell, unless a drawing pass has set
    // thumb_force.
    if (thumb != a.thumb_drawn || a.thumb_force != 0) {
        // The thumb button moves: its old cell becomes bar again.
        if (a.thumb_drawn > a.top && a.thumb_drawn < a.bottom && a.thumb_drawn != thumb)
            Lmfill(a.thumb_drawn, a.bar_col, 1, 2, 9);
        thumb_button(thumb, a.bar_col);
        Lmbalf(a.top, a.bar_col, a.bottom);
        a.thumb_drawn = thumb;
        a.thumb_force = 0;
    }
}

// A click against the scroll bar: 0 beside it, 2 up arrow, 4 down arrow,
// 5 page up, 1 page down, -1 the thumb was dragged (TOP follows it).
int32_t tabmau() {
    TABELLE& a = t();
    if (a.no_bar != 0) return 0;
    int32_t col = 0, row = 0;
    Lmgpma(2, mask_item_cursor_col, col);
    Lmgpma(2, mask_item_cursor_row, row);
    // The bar is two columns wide.
    if (col != a.bar_col && col != a.bar_col + 1) return 0;
    if (row < a.top || row > a.bottom) return 0;
    set_mask_state(1);
    if (row == a.top) return 2;
    if (row == a.bottom) return 4;
    if (row < a.thumb_row) return 5;
    if (row > a.thumb_row) return 1;
    int32_t thumb = a.thumb_row;
    Lmbalk(1, thumb, a.bar_col, a.top, a.bottom);
    a.thumb_row = thumb;
    a.thumb_drawn = thumb;
    const int32_t span = a.bottom - a.top - 2;
    if (span > 0 && a.lines > a.rows) {
        // Inverse of the formula in tabbal: with top 5, span 10, 30 lines and 10 rows, a thumb
        // left on row 11 gives 5 * 20 / 10 = 10 lines above.
        const double v = static_cast<double>(thumb - 1 - a.top) * (a.lines - a.rows) / span;
        a.above = std::max<int32_t>(0, static_cast<int32_t>(std::lround(v)));
        a.above = std::min(a.above, a.lines - a.rows);
    } else {
        a.above = 0;
    }
    return -1;
}

// Drops half-finished steps, so that a table being started does not carry out a scroll or a
// pending line of the previous one.
void clear_motion() {
    TABELLE& a = t();
    a.pending_line = 0;
    a.pending_offset = 0;
    a.last_step = 0;
    a.auto_repeat = 0;
    a.saved_key = 0;
    a.saved_row = 0;
}

void to_first_line(int32_t& line, int32_t& state, int32_t& key) {
    TABELLE& a = t();
    line = 1;
    key = 4;
    // A drawing pass is needed only if the window moves; with above already 0 the visible lines
    // stay as they are.
    if (a.above > 0) state = 1;
    a.above = 0;
}

// The end of the list going forward (mode 1). r is the window row.
void end_handling(int32_t& line, int32_t r, int32_t& state, int32_t& key) {
    TABELLE& a = t();
    // Each round runs the end routine once. A key or click that asks for something past the end
    // runs it again, at most 64 times.
    for (int32_t guard = 0; guard < 64; ++guard) {
        if (state == 1) {
            // A drawing pass has reached its end: editing resumes where it was.
            arm_end();
            state = 2;
            line = a.above + 1;
            key = 4;
            return;
        }
        if (a.pending_line == 1) a.pending_line = 0;
        state = 2;
        key = run_end();
        const int32_t ms = mask_state();
        if (ms < 2) {
            // An end routine that reports no key counts as leaving forward.
            if (key == 0) key = 1;
            if (key == 5) {
                to_first_line(line, state, key);
                return;
            }
            if (key == 4) continue;
            return;
        }
        if (ms == 2) {
            key = 4;
            const int32_t k = tabmau();
            if (k == -1) {
                line = a.above + 1;
                state = 1;
                a.pending_offset = r - 1;
                return;
            }
            if (k == 2) {
                // Only requested here; auto_repeat, which tabelle calls afterwards, makes the
                // step.
                a.auto_repeat = 1;
                return;
            }
            if (k == 1 || k == 4) continue;
            line = a.above + 1;
            return;
        }
        line = a.above + 1;
        key = 4;
        return;
    }
    // The end-of-fields routine kept asking for the next field: leave forward.
    key = 1;
}

void next_line(int32_t& line, int32_t& r, int32_t& state, int32_t& key) {
    TABELLE& a = t();
    // The line exposed by a one-row scroll has just been drawn. Stay on it and switch to editing
    // instead of advancing. After a step back the key must be 2 again, since mode 3 replaced it
    // with 4 for the drawing.
    if (a.last_step == 1 || a.last_step == -1) {
        if (a.last_step == -1) key = 2;
        a.last_step = 0;
        state = 2;
        return;
    }
    // A held-arrow step drew a line on the edge of the window; editing returns to the window row
    // it came from, which now shows a neighbouring line.
    if (a.last_step == 2) {
        r = a.saved_row;
        line = a.above + r;
        a.last_step = 0;
        state = 2;
        return;
    }
    if (mask_state() == 2) {
        const int32_t k = tabmau();
        switch (k) {
            case -1:
                line = a.above + 1;
                state = 1;
                a.pending_offset = r - 1;
                key = 4;
                return;
            case 1:
                // The last line is already visible, so paging down counts as running off the list.
                if (a.lines - a.above <= a.rows) {
                    end_handling(line, r, state, key);
                    return;
                }
                for (int32_t n = 0; n < 2 * a.rows - r - 1 && line < a.lines; ++n) {
                    ++line;
                    ++a.above;
                }
                line -= a.rows - 1;
                a.above -= a.rows - 1;
                a.above += r - 1;
                line = std::max(line, 1);
                a.above = std::max(a.above, 0);
                state = 1;
                a.pending_offset = r - 1;
                key = 4;
                return;
            case 2: a.auto_repeat = 1; return;
            case 4: a.auto_repeat = 2; return;
            case 5:
                if (line != 1) {
                    if (a.above == 0) {
                        line = 1;
                        key = 4;
                        return;
                    }
                    for (int32_t n = 0; n < a.rows + r - 2 && line > 1; ++n) {
                        --line;
                        --a.above;
                    }
                    a.above = std::max(0, a.above + r - 1);
                    state = 1;
                    a.pending_offset = r - 1;
                    key = 4;
                }
                return;
            default: break;
        }
    }
    // A drawing pass ends at the bottom row even if more lines follow; going on would scroll the
    // window.
    if (state == 1 && r >= a.rows) {
        end_handling(line, r, state, key);
        return;
    }
    if (line < a.lines) {
        if (r >= a.rows) {
            if (mask_state() > 1) {
                end_handling(line, r, state, key);
                return;
            }
            // above and line both rise by one, so the row stays at R, and last_step has the
            // exposed line drawn before it is edited.
            tabscl(-1);
            ++a.above;
            a.last_step = 1;
        }
        ++line;
        return;
    }
    a.auto_repeat = 0;
    end_handling(line, r, state, key);
}

void previous_line(int32_t& line, int32_t r, int32_t& key) {
    TABELLE& a = t();
    if (line <= 1) {
        key = 4;
        return;
    }
    --line;
    if (r <= 1 && a.above > 0) {
        tabscl(1);
        --a.above;
        a.last_step = -1;
    }
}

void appended(int32_t count, int32_t& r) {
    TABELLE& a = t();
    a.lines = count;
    ++r;
    if (r > a.rows) {
        tabscl(-1);
        clear_row(a.rows);
        --r;
        ++a.above;
    }
    a.pending_line = a.above + r;
}

// line arrives holding the new count, so the branches rebuild it from above and r. A larger count
// is treated as a line inserted at the current row, a smaller one as that row's line deleted.
void count_changed(int32_t& line, int32_t r, int32_t& state) {
    TABELLE& a = t();
    set_mask_state(1);
    const int32_t count = line;
    if (count == a.lines) {
        line = a.above + r;
        return;
    }
    if (count > a.lines) {
        a.lines = count;
        line = a.above + r;
        if (r < a.rows && a.list_width > 0)
            Lmscro(2, a.first + r, a.list_col, a.rows - r, a.list_width, 1, 0);
        a.last_step = 1;
        return;
    }
    a.lines = std::max(count, 0);
    line = a.above + 1;
    // The deleted line was the last one and stood alone at the top, so the window moves back by
    // one to avoid being empty.
    if (line > a.lines && r == 1 && a.above > 0) --a.above;
    if (r < a.rows && a.list_width > 0) Lmscro(2, a.first + r + 1, a.list_col, a.rows - r, a.list_width, -1, 0);
    if (a.above + a.rows > a.lines) {
        clear_row(a.rows);
        line = a.above + r;
        if (r == 1 && line == a.lines) state = 1;
    } else {
        a.pending_line = a.above + a.rows;
        state = 1;
        a.pending_offset = r - 1;
    }
}

// One step of a held arrow button of the scroll bar.
void auto_repeat(int32_t& line, int32_t& r, int32_t& key) {
    TABELLE& a = t();
    // While last_step is 2 the line exposed by the previous step is still to be drawn, so no
    // further step is made.
    if (a.auto_repeat == 0 || a.last_step == 2) return;
    r = line - a.above;
    int32_t button = 0;
    Lmtast(button);
    if (button == 0) {
        a.auto_repeat = 0;
        return;
    }
    if (a.auto_repeat == 1) {
        if (a.above == 0) {
            previous_line(line, r, key);
            return;
        }
        line = a.above;
        a.saved_row = r;
        --a.above;
        tabscl(1);
        a.last_step = 2;
        r = line - a.above;
        return;
    }
    // line - r equals above, so this asks whether a line follows below the window.
    if (line + a.rows - r + 1 <= a.lines) {
        a.saved_row = r;
        ++a.above;
        line = a.above + a.rows;
        tabscl(-1);
        a.last_step = 2;
        r = line - a.above;
        return;
    }
    a.auto_repeat = 0;
}

}  // namespace

void tabini(const int32_t& mode) {
    TABELLE& a = t();
    std::array<int32_t, 8> v{};
    for (int32_t i = 1; i <= 8; ++i) v[static_cast<std::size_t>(i - 1)] = mskpar(i);
    int32_t r = v[4];
    int32_t h = 0, f = 0;
    // A value of 1112 gives a header line, a footer line and 12 rows.
    if (r >= 1000) {
        h = 1;
        r -= 1000;
    }
    if (r >= 100) {
        f = 1;
        r -= 100;
    }
    if (h != 0 || f != 0) {
        rdmsk_area.values[4] = r;
    }
    // The stripped but unclamped count is stored and compared, so the same mask is recognised
    // again even if it asks for more than 24 rows.
    v[4] = r;
    if (h == 0 && f == 0 && v == a.values) {
        // The same mask again: its flags were taken off the first time.
        h = a.header_flag;
        f = a.footer_flag;
    }
    r = std::clamp(r, 0, 24);
    a.values = v;
    a.header_flag = h;
    a.footer_flag = f;
    a.rows = r;
    // With title row 3, left column 10, 2 header lines, width 40, 10 rows and no flags, the list
    // takes rows 7 to 16 and columns 12 to 46, the frame rows 3 to 17, and the bar columns 48 and
    // 49.
    a.first = v[0] + v[2] + 1;
    a.top = v[0] - h + (v[2] == 0 ? 1 : 0);
    a.bottom = v[0] + v[2] + r + f + 2;
    a.bar_col = v[1] + v[3] - 2;
    a.list_col = v[1] + 2;
    a.list_width = std::max(0, v[3] - 5);
    a.no_bar = v[7] == 1 ? 1 : 0;
    if (mode < 0) return;

    const FrameClass frame{skd_mqw.resolution_class, skd_mqw.font_kind};
    const auto o = lmtum2_offsets(1);
    const int32_t right = a.bar_col + 1;
    Lmumra(a.top, v[1], a.bottom, right, o[0], o[1] - h, o[2], o[3] + f, 11, 4);
    Lmumra(a.top, v[1], a.bottom, right, o[0] + 1, o[1] - h + 1, o[2] - 1, o[3] + f - 1, 9, 4);
    Lmumra(a.top, v[1], a.bottom, right, o[0] + 2, o[1] - h + 2, o[2] - 2, o[3] + f - 2, 11, 4);
    if (a.no_bar == 0) {
        int32_t thumb = a.top + 1;
        Lmbalk(0, thumb, a.bar_col, a.top, a.bottom);
        a.thumb_row = thumb;
        a.thumb_drawn = thumb;
    }
    // Without a scroll bar the separators run two columns further right.
    const int32_t sep_right = v[1] + v[3] - 2 + 2 * v[7];
    if (v[2] > 0) {
        std::array<int32_t, 2> o2{};
        TAB_N2(o2, frame);
        const int32_t row = v[0] + v[2] + 1;
        Lmumra(row, v[1], row, sep_right, o2[0], 0, o2[1] - 1, 0, 11, 1);
    }
    if (h != 0) {
        const auto o3 = lmtum2_offsets(3);
        Lmumra(a.top, v[1], a.top, sep_right, o3[0], o3[1], o3[2] - v[7], o3[3], 9, 1);
    }
    if (f != 0) {
        const auto o4 = lmtum2_offsets(4);
        Lmumra(a.bottom - 1, v[1], a.bottom - 1, sep_right, o4[0], o4[1], o4[2] - v[7], o4[3], 10, 1);
    }
    const bool title = v[2] > 0 && v[6] > 0;
    if (title) {
        const Text<80> line1 = msktxt(1);
        Lmtueb(v[0] + 1, v[1] + v[5], std::min(v[6], 80), line1.view());
    }
    const int32_t len = std::clamp(v[3] - 3, 0, 80);
    // Text 1 has already served as the title if there is one, so the header lines then begin with
    // text 2.
    for (int32_t i = title ? 2 : 1; i <= std::min(v[2], 24); ++i) {
        const Text<80> text = msktxt(i);
        Fnw(v[1] + 1, v[0] + i, len, text.view());
    }
}

void tabelle(const int32_t& mode, int32_t& line, int32_t& row, int32_t& state, int32_t& key) {
    TABELLE& a = t();
    if ((mode == 0 || mode == -2) && row == 0) {
        tabini(mode);
        // line comes in as the line count and has to be saved before it is set to 1.
        a.lines = line;
        a.thumb_row = a.top + 1;
        state = 1;
        line = 1;
        a.above = 0;
        key = 4;
        clear_motion();
        return;
    }
    if (mode == -1) {
        tabini(-1);
        a.lines = line;
        line = std::max(state, 1);
        int32_t r = row - a.first;
        if (mask_state() > 1) {
            line = line - r + 1;
            r = 1;
        }
        r = std::clamp(r, 1, std::max(1, a.rows));
        line = std::max(line, 1);
        a.above = std::max(0, line - r);
        state = 2;
        key = 4;
        clear_motion();
        row = r + a.first;
        return;
    }
    const int32_t m = (mode == 0 || mode == -2) ? 4 : mode;
    int32_t r = row - a.first;
    switch (m) {
        case 3:
            if (a.pending_line != 0) {
                line = a.pending_line;
                a.pending_line = 0;
            }
            // The offset waits for state 2, because it counts from the first visible line, where
            // the end of a drawing pass puts line.
            if (a.pending_offset != 0 && state == 2) {
                line += a.pending_offset;
                a.pending_offset = 0;
            }
            if (line > a.lines && a.lines > 0) line = a.lines;
            if (a.last_step != 0) {
                state = 1;
                key = 4;
            }
            r = line - a.above;
            if (state == 2 || a.last_step == 2) tabbal();
            if (state == 1) a.thumb_force = 1;
            break;
        case 4: next_line(line, r, state, key); break;
        case 2: previous_line(line, r, key); break;
        case 5: {
            if (line != 1) to_first_line(line, state, key);
            break;
        }
        case 1: end_handling(line, r, state, key); break;
        case 11: appended(line, r); break;
        default: count_changed(line, r, state); break;
    }
    auto_repeat(line, r, key);
    // Mode 11 and the count changes keep the row they worked out, since line may still hold the
    // count there.
    if (m == 4 || m == 2 || m == 5 || m == 1) r = line - a.above;
    row = r + a.first;
}

void set_tabelle_hooks(TabelleHooks h) { hooks() = std::move(h); }

void tabelle_install_hooks() {
    RdmskHooks h;
    h.table_init = [](int32_t mode) { tabini(mode); };
    set_rdmsk_hooks(std::move(h));
}

void tabelle_reset() {
    tabelle_area.reset();
    hooks() = TabelleHooks{};
}
