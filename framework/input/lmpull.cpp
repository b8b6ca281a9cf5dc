/*
 * Shows a choice list beside a mask field and handles highlighting, choosing, searching and
 * scrolling in it. The state is shared through mpull, with the cursor and mouse in skd_mqw and the
 * field in mskcom. Lmpula opens, redraws or closes the drawing and installs the hooks through
 * which the event reader reaches EventList; Lmpull then clears the tables. A scroll takes two
 * calls of Lmpscr: the first shifts the rows and sets scroll_state, the second draws the uncovered
 * entries, so the display tables must hold the new texts by then. Multiple selections (working
 * kind 4) survive scrolling as bits in mark_string.
 */
#include "framework/input/lmpull.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "framework/files/layout.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/input/qwpump.h"
#include "platform/qwin/screen.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"

namespace {

constexpr int32_t kCount = MPULL::kEntries;

// Visible entries, cut to the tables.
int32_t size() { return std::clamp(mpull.list_size, 0, kCount); }
// Entries count from 1, and 0 stands for "no entry". Numbers from outside need this test before
// at(), because at(0) would wrap to a huge index.
bool entry_ok(int32_t i) { return i >= 1 && i <= size(); }
std::size_t at(int32_t i) { return static_cast<std::size_t>(i - 1); }
int32_t width() { return std::clamp(mpull.entry_width, 0, MPULL::kTextLen); }
bool text_field() { return mskcom.text_field != 0; }
bool has_mouse() { return skd_mqw.mouse_switch == 1; }
// Without a text_bottom the last pixel line is taken as 349, which gives cell_h 350 / 25 = 14
// pixels for one of the 25 rows.
int32_t ymax() { return skd_mqw.text_bottom > 0 ? skd_mqw.text_bottom : 349; }
int32_t cell_h() { return (ymax() + 1) / 25 > 0 ? (ymax() + 1) / 25 : 14; }
// First column right of the entries, where the two-column scroll bar begins. With list_col 10 and
// width 5 the entries cover columns 10 to 14 and the bar starts in 15.
int32_t bar_col() { return mpull.list_col + width(); }
int32_t last_row() { return mpull.list_row + size() - 1; }

// Pixel edges of a block of cells; both ends belong to the block, so its height is y2 - y1 + 1.
struct Box {
    int32_t x1, x2, y1, y2;
};
Box cells_box(int32_t row, int32_t col, int32_t n) {
    Box b{};
    Lmxypi(col, std::max(n, 1), b.x1, b.x2, row, b.y1, b.y2);
    return b;
}

// The text an entry shows: its display text cut to the entry width.
std::string_view shown(int32_t i) {
    return mpull.display[at(i)].view().substr(0, static_cast<std::size_t>(width()));
}

// Lmknos must come after the button, since it paints the marked part of the text over the cells
// that the button call has just filled. An entry outside the list or a list of width 0 draws
// nothing.
void draw_entry(int32_t i, bool emphasised) {
    if (!entry_ok(i) || width() < 1) return;
    const int32_t row = mpull.entry_row[at(i)];
    const int32_t col = mpull.entry_col[at(i)];
    if (emphasised)
        Lmknoe(row, col, shown(i), width());
    else
        Lmknoa(row, col, shown(i), width());
    Lmknos(i, emphasised ? 0 : 1);
}

// Frame around an entry's cells in a colour number.
void entry_frame(int32_t i, int32_t colour) {
    if (!entry_ok(i) || width() < 1) return;
    const Box b = cells_box(mpull.entry_row[at(i)], mpull.entry_col[at(i)], width());
    Lmline(b.x1, b.y1, b.x2, b.y2, colour, 0);
}

// Puts the mouse on the middle of the cell. The margins are taken off because mouse_x and mouse_y
// are kept relative to them, and a result below 0 becomes 0.
void mouse_to(int32_t row, int32_t col) {
    const Box b = cells_box(row, col, 1);
    skd_mqw.mouse_x = std::max(0, (b.x1 + b.x2) / 2 - skd_mqw.left_margin);
    skd_mqw.mouse_y = std::max(0, (b.y1 + b.y2) / 2 - skd_mqw.top_margin);
}

void cursor_to_entry(int32_t i) {
    if (!entry_ok(i)) return;
    skd_mqw.cursor_row = mpull.entry_row[at(i)];
    skd_mqw.cursor_col = mpull.entry_col[at(i)];
    mouse_to(skd_mqw.cursor_row, skd_mqw.cursor_col);
}

// Capitals of a to z; other bytes as they are.
std::string capitals(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Columns from..from + n - 1 (1-based) of a text, blank-padded.
std::string columns(std::string_view s, int32_t from, int32_t n) {
    // Starting from blanks means that positions before column 1 or behind the end of the text stay
    // blank, so callers can compare results of equal length without testing the range.
    std::string out(static_cast<std::size_t>(std::max(n, 0)), ' ');
    for (int32_t k = 0; k < n; ++k) {
        const int32_t p = from + k;
        if (p >= 1 && p <= static_cast<int32_t>(s.size())) out[static_cast<std::size_t>(k)] = s[static_cast<std::size_t>(p - 1)];
    }
    return out;
}

// A match of a search: the cursor cell and the mouse move to the entry,
// which becomes the selected entry unless it is marked 1.
void take_match(int32_t i) {
    cursor_to_entry(i);
    // An entry marked 1 still receives the cursor, but selected_entry keeps its earlier value.
    if (mpull.entry_mark[at(i)] != 1) mpull.selected_entry = i;
}

// No match: the selection is dropped and the cursor goes to the field.
void no_match() {
    // The old selection is drawn plain before its number is dropped; afterwards nothing would tell
    // which entry still shows the emphasis.
    if (entry_ok(mpull.selected_entry)) draw_entry(mpull.selected_entry, false);
    mpull.selected_entry = 0;
    skd_mqw.cursor_row = mskcom.row;
    skd_mqw.cursor_col = mskcom.first_column;
}

// The value is cut to plus or minus 2.0e9 before rounding, so that the result fits into 32 bits.
int32_t nint(float v) { return static_cast<int32_t>(std::lround(std::clamp(v, -2.0e9f, 2.0e9f))); }

// The list as the event reader sees it.
class EventList final : public ReakbdList {
public:
    // Returns 0 when the cursor is not on the bar, 2 when Lmpscr has begun a scroll that a second
    // call must complete, and 1 when the bar was hit without a pending scroll.
    int32_t bar_click() override {
        const int32_t bar = bar_col();
        if (mpull.scrolls == 0 || skd_mqw.cursor_col < bar || skd_mqw.cursor_col > bar + 2 ||
            skd_mqw.cursor_row < mpull.list_row || skd_mqw.cursor_row >= mpull.list_row + size())
            return 0;
        Lmpscr(0, "", 0);
        // The thumb is not dragged by a click: the list stays.
        if (mpull.thumb_drag != 0) {
            // Lmpscr has set the drag switch and painted the thumb's arrows in colour 7. Painting
            // them again in 2, the colour number Lmscrb fills the thumb with, makes them vanish.
            mpull.thumb_drag = 0;
            Lmscpf(2);
        }
        return mpull.scroll_state > 0 ? 2 : 1;
    }
    bool open() const override { return mpull.working_kind > 0; }
    // Lmpulc looks up the cell in skd_mqw.cursor_row and cursor_col, so the asked cell is put
    // there for the call and the real cursor is restored afterwards.
    int32_t entry_at(int32_t row, int32_t column) const override {
        const int32_t r = skd_mqw.cursor_row, c = skd_mqw.cursor_col;
        skd_mqw.cursor_row = row;
        skd_mqw.cursor_col = column;
        int32_t hit = 0, entry = 0;
        Lmpulc(hit, entry);
        skd_mqw.cursor_row = r;
        skd_mqw.cursor_col = c;
        return entry;
    }
    void follow(int32_t /*entry*/) override {
        if (mpull.thumb_drag == 0) Lmpulb();
    }
    // In kind 4 this toggles the entry and may start a scroll; in other kinds it stores the chosen
    // value and closes the choice. Returns -1 when nothing is to be passed on, 0 when a scroll was
    // started, else 13.
    int32_t choose(int32_t entry, bool click, bool repeated) override {
        if (!entry_ok(entry)) return -1;
        const std::size_t e = at(entry);
        if (mpull.working_kind == 4) {
            // A marked entry cannot be toggled, but the steps below still run for it, so the list
            // can scroll past it.
            if (mpull.entry_mark[e] == 0) {
                mpull.selection[e] = mpull.selection[e] == 1 ? 0 : 1;
                draw_entry(entry, mpull.selection[e] == 1);
                entry_frame(entry, 13);
                mskcom.cursor_position = 1;
            }
            // On the first or last visible entry the list scrolls by one as long as records remain
            // on that side. With 10 visible of 25, entry 10 scrolls while first_visible is below
            // 16; at 16 the sum 16 + 10 - 1 reaches 25 and it no longer does.
            const int32_t n = size();
            if (mpull.scrolls != 0 && ((entry == 1 && mpull.first_visible > 1) ||
                                       (entry == n && mpull.first_visible + n - 1 < mpull.total))) {
                // Lmpscr takes the direction from the cursor row: the first list row scrolls up,
                // the last one down.
                skd_mqw.cursor_row = mpull.entry_row[e];
                Lmpscr(1, "", 0);
                return 0;
            }
            if (!click) {
                // The cursor moves forward only. A result of 0 (end of the list) or a smaller
                // number (wrapped to the top) leaves it where it is.
                int32_t next = 0;
                Lmchkt(1, entry, next);
                if (next > entry) cursor_to_entry(next);
            }
            const int32_t req = mpull.requested_kind < 0 ? -mpull.requested_kind : mpull.requested_kind;
            return req == 4 ? -1 : 13;
        }
        if (repeated || mpull.entry_mark[e] == 1) return -1;
        // A state of -1 makes Lmpulb return at once, so the highlight no longer follows the cursor
        // after the choice.
        mpull.list_state = -1;
        // A text field gets the entry number, a number field the value of the entry. Lmpula
        // interprets selected_value the same way when the list is opened again.
        mpull.selected_value = text_field() ? static_cast<float>(entry) : mpull.value[e];
        return 13;
    }
};

// The event reader keeps a pointer to this object, so it has static storage and lives until
// lmpull_reset withdraws the pointer.
EventList event_list;
bool hooks_installed = false;

}  // namespace

void thumb_button(int32_t row, int32_t col) {
    Lmknoa(row, col, "\xFE\xFE", 2);
    if (CellShadow* c = cell_shadow()) c->put_text(row, col, "\xFE", 7, 8);
}

// Maps a requested kind to the working kind: the sign is dropped, 6 becomes 4, and 10 is taken off
// anything above 10. So -4, 6 and 14 all give 4. INT32_MIN is handled apart because its negation
// does not fit.
int32_t lmpull_working_kind(int32_t requested) {
    int32_t k = requested == INT32_MIN ? INT32_MAX : (requested < 0 ? -requested : requested);
    if (k == 6) k = 4;
    if (k > 10) k -= 10;
    return k;
}

void lmpull_install_hooks() {
    // The function reads mpull at the moment it is called, so the view shows the present list and
    // not the one at installation.
    set_choice_list_view([] {
        return ChoiceListView{mpull.working_kind, mpull.yes_no, mpull.list_row, mpull.list_col};
    });
    set_reakbd_list(&event_list);
    hooks_installed = true;
}

// Clears the list state and withdraws the hooks; the next Lmpula installs them again.
void lmpull_reset() {
    mpull.reset();
    if (hooks_installed) {
        set_choice_list_view({});
        set_reakbd_list(nullptr);
        hooks_installed = false;
    }
}

// ---- opening and closing ----------------------------------------------------

void Lmpula(const int32_t& mode) {
    // Mode 0 takes the drawing away, mode 1 opens the list, and other modes draw an open list
    // again. Kind, size, position and texts must be in mpull beforehand.
    if (!hooks_installed) lmpull_install_hooks();
    const int32_t kind = mpull.working_kind;
    const int32_t n = size();
    // Closing ends the drawing but keeps the tables, so the program can still read the choice;
    // Lmpull clears them.
    if (mode == 0) {
        if (mpull.drawn != 0) {
            if (mpull.requested_kind > 0)
                lmpacopd(1);
            else if (mpull.requested_kind == -4)
                entry_frame(mpull.current_entry, 11);
        }
        mpull.drawn = 0;
        return;
    }
    if (kind == 0) return;
    // A negative first_visible asks for a start position: -40 gives preset 40. The list is first
    // set up from record 1, and the thumb is moved to the preset at the end of the routine.
    int32_t preset = 0;
    if (mode == 1) {
        if (mpull.first_visible < 0) preset = mpull.first_visible == INT32_MIN ? INT32_MAX : -mpull.first_visible;
        mpull.first_visible = 1;
    }
    // Cell positions are set before the return for kind 5, so such a list has valid entry_row and
    // entry_col although nothing is drawn for it.
    for (int32_t i = 1; i <= n; ++i) {
        mpull.entry_col[at(i)] = mpull.list_col;
        mpull.entry_row[at(i)] = mpull.list_row + i - 1;
    }
    if (kind == 5) return;

    pd_list_area = PdListArea{mpull.whole_window, mpull.list_row, mpull.list_col, width(), n};
    lmpacopd(0);
    mpull.drawn = 1;
    mpull.current_entry = 0;
    // The bar is needed when fewer entries are visible than exist. The switch is not cleared here;
    // that happens in Lmpull, so a leftover 1 would keep the bar.
    if (n < mpull.total) {
        mpull.scrolls = 1;
    } else if (mpull.requested_kind == -4 && mode == 1) {
        Lmpged(1, 2, std::span<int32_t>(mpull.selection.data(), static_cast<std::size_t>(n)), n);
    }

    if (kind == 4) {
        for (int32_t i = 1; i <= n; ++i) draw_entry(i, mpull.selection[at(i)] == 1);
        // Without a mouse the frame and cursor start on the first entry not marked 1; when all are
        // marked, on entry 1.
        if (!has_mouse() && n > 0) {
            int32_t first = 1;
            while (first <= n && mpull.entry_mark[at(first)] == 1) ++first;
            if (first > n) first = 1;
            mpull.current_entry = first;
            cursor_to_entry(first);
            entry_frame(first, 13);
        }
    } else {
        mskcom.highlighted_value = mpull.selected_value;
        mpull.selected_entry = 0;
        const float sv = mpull.selected_value;
        // The loop does not stop at a hit, so of several entries with an equal value the last one
        // wins. For a text field the rounded amount of selected_value is the entry number itself:
        // -3 and 3 both name entry 3.
        int32_t match = 0;
        for (int32_t i = 1; i <= n; ++i) {
            const bool m = text_field() ? i == nint(sv < 0 ? -sv : sv) : std::fabs(mpull.value[at(i)] - sv) <= 0.0001f;
            if (m) match = i;
        }
        // A negative preset of a number field names the entry when no value
        // equals it.
        if (match == 0 && !text_field() && sv < 0 && entry_ok(nint(-sv))) match = nint(-sv);
        for (int32_t i = 1; i <= n; ++i)
            if (i != match) draw_entry(i, false);
        if (match > 0) {
            // A match becomes the current entry in either case, but it is emphasised and selected
            // only when it may be chosen: not marked 1 (for a number field) and not in a position
            // list.
            mpull.current_entry = match;
            if (!has_mouse()) mouse_to(mpull.entry_row[at(match)], mpull.entry_col[at(match)]);
            const bool plain = (!text_field() && mpull.entry_mark[at(match)] == 1) || mpull.position_list != 0;
            if (!plain) {
                mpull.selected_entry = match;
                draw_entry(match, true);
                mskcom.highlighted_value = mpull.value[at(match)];
            } else {
                draw_entry(match, false);
            }
        }
        // If the cursor lies inside the list just drawn, it is moved to the cell before the field,
        // so that the highlight does not jump to whatever entry happens to be beneath it.
        if (has_mouse() && mpull.position_list == 0) {
            int32_t hit = 0, e = 0;
            Lmpulc(hit, e);
            if (hit != 0) {
                skd_mqw.cursor_row = mskcom.row;
                skd_mqw.cursor_col = mskcom.first_column - 1;
            }
        }
    }

    if (n > 0 && width() > 0) {
        // The frame lines lie 1 to 4 pixels outside the cells and take in the two bar columns when
        // the list scrolls.
        const Box first = cells_box(mpull.list_row, mpull.list_col, width() + (mpull.scrolls != 0 ? 2 : 0));
        const Box last = cells_box(last_row(), mpull.list_col, 1);
        const int32_t x1 = first.x1, x2 = first.x2, y1 = first.y1, y2 = last.y2;
        Lmline(x1 - 2, y1 - 2, x2 + 2, y2 + 2, 2, 0);
        Lmline(x1 - 1, y1 - 1, x1 - 1, y2, 2, 1);
        Lmline(x1 - 1, y1 - 1, x2, y1 - 1, 2, 1);
        Lmline(x1 - 3, y1 - 3, x2 + 3, y2 + 3, 1, 0);
        Lmline(x1 - 4, y1 - 4, x2 + 4, y2 + 4, 1, 0);
    }
    if (mpull.scrolls != 0) {
        // Mode -1 draws bar and arrow buttons without a thumb; Lmscrb then paints the thumb in
        // pixels on top, so it has to come second. On a redraw its mode 1 keeps the thumb where it
        // was.
        int32_t thumb = 0;
        Lmbalk(-1, thumb, bar_col(), mpull.list_row, last_row());
        Lmscrb(mode == 1 ? 0 : 1);
    }
    // State 2 is set for this one call to make Lmscrb shift the thumb drawn above, instead of
    // painting a second one beside it. The earlier state comes back so that no scroll appears to
    // be pending.
    if (preset > 0 && mpull.scrolls != 0) {
        mpull.first_visible = preset;
        const int32_t saved = mpull.scroll_state;
        mpull.scroll_state = 2;
        Lmscrb(0);
        mpull.scroll_state = saved;
    }
    // State 1 means open without a highlight that follows the cursor; Lmpulb changes between 1 and
    // 2 from here on.
    mpull.list_state = 1;
    if (mpull.requested_kind == -4 && mode == 1) lmpacopd(0);
}

void Lmpull() {
    // Clearing comes before working_kind is set to 0, since Lmpge1 does nothing outside kind 4,
    // and before first_visible is reset, since that gives the place of the visible entries in the
    // mark string.
    if (mpull.working_kind > 0) {
        const int32_t n = size();
        mskcom.highlighted_value = 0.0f;
        mpull.scrolls = 0;
        mpull.total = 0;
        mpull.list_state = 0;
        for (int32_t i = 1; i <= n; ++i) {
            mpull.entry_mark[at(i)] = 0;
            mpull.value[at(i)] = 0.0f;
            mpull.value_text[at(i)] = Text<MPULL::kTextLen>();
            if (!text_field()) mpull.selection[at(i)] = 0;
        }
        Lmpge1(1, mpull.first_visible, std::span<int32_t>(mpull.selection.data(), static_cast<std::size_t>(n)), n);
        mpull.first_visible = 1;
    }
    mpull.yes_no = 0;
    mpull.working_kind = 0;
    mpull.help_text = 0;
    mpull.help_picture = 0;
    mpull.position_list = 0;
    mpull.position_marker = Text<3>();
}

// ---- highlight and search ------------------------------------------------

void Lmpulc(int32_t& hit, int32_t& entry) {
    hit = 0;
    entry = 0;
    for (int32_t i = 1; i <= size(); ++i) {
        const int32_t c = mpull.entry_col[at(i)];
        if (mpull.entry_row[at(i)] == skd_mqw.cursor_row && c <= skd_mqw.cursor_col &&
            skd_mqw.cursor_col < c + width()) {
            hit = 1;
            entry = i;
            return;
        }
    }
}

// Moves the highlight to the entry under the cursor. State 2 means an entry is highlighted:
// leaving it restores its look and goes back to 1, and an entry under the cursor then leads to 2
// again. Going straight from one entry to the next does both steps in one call.
void Lmpulb() {
    if (mpull.list_state <= 0 || mpull.working_kind <= 0) return;
    const int32_t kind = mpull.working_kind;
    int32_t hit = 0, e = 0;
    Lmpulc(hit, e);
    if (mpull.list_state == 2 && e != mpull.current_entry) {
        mpull.list_state = 1;
        const int32_t cur = mpull.current_entry;
        if (entry_ok(cur)) {
            if (kind == 4 || mpull.entry_mark[at(cur)] != 0)
                entry_frame(cur, 11);
            else
                draw_entry(cur, false);
        }
        // Once the cursor has left the list, the selected entry shows the emphasis again. It also
        // becomes current, so the step below can remove that emphasis when the cursor returns.
        if (hit == 0 && kind != 4 && entry_ok(mpull.selected_entry)) draw_entry(mpull.selected_entry, true);
        mpull.current_entry = mpull.selected_entry;
    }
    if (hit != 0 && mpull.list_state == 1) {
        const int32_t cur = mpull.current_entry;
        if (kind != 4 && entry_ok(cur) && (cur == mpull.selected_entry || skd_mqw.scan_code != 0)) {
            draw_entry(cur, false);
            skd_mqw.scan_code = 0;
        }
        // A marked entry is not highlighted, but it still becomes the current one and state 2 is
        // set, so leaving it is noticed.
        if (mpull.entry_mark[at(e)] == 0) {
            if (kind == 4)
                entry_frame(e, 13);
            else
                draw_entry(e, true);
        }
        mpull.list_state = 2;
    }
    if (hit != 0) mpull.current_entry = e;
}

// Finds the next entry not marked 1 in the direction of step. Past the end a scrolling list gives
// its edge entry, a requested kind of 0 or above gives 0, and a negative one wraps round. With 5
// entries, from 5, step 1 and entry 1 marked, wrapping gives 2.
void Lmchkt(const int32_t& step, const int32_t& from, int32_t& result) {
    const int32_t n = size();
    const int32_t s = step < 0 ? -1 : 1;
    int32_t r = from;
    result = from;
    // The limit ends the search when every entry is marked and from lies outside the list, where
    // the test for a full circle could not succeed.
    for (int32_t guard = 0; guard <= n + 1; ++guard) {
        r += s;
        if (r < 1 || r > n) {
            if (mpull.scrolls != 0) {
                result = s > 0 ? n : 1;
                return;
            }
            if (mpull.requested_kind >= 0 || n < 1) {
                result = 0;
                return;
            }
            r = s > 0 ? 1 : n;
        }
        // Back at the start after a full circle: no other entry is free, so the cursor stays.
        if (r == from) {
            result = from;
            return;
        }
        if (mpull.entry_mark[at(r)] != 1) {
            result = r;
            return;
        }
    }
    result = from;
}

// Searches a number list for the value typed in the field and moves to the first entry within
// 0.001 of it. Without a match the selection is dropped.
void Lmpuln(std::string_view text, const int32_t& length) {
    if (mpull.working_kind < 1 || mpull.working_kind > 4) return;
    // The length is held to 99 because the format below writes it with two digits.
    const int32_t len = std::clamp(length, 0, std::min<int32_t>(static_cast<int32_t>(text.size()), 99));
    if (len < 1) return;
    const std::string_view field = text.substr(0, static_cast<std::size_t>(len));
    const std::size_t dot = field.find('.');
    if (dot != std::string_view::npos) {
        char format[40];
        // The decimals are the characters behind the point: "12.50" has length 5 and its point at
        // index 2, so 5 - 2 - 1 = 2 and the format is (F05.02).
        std::snprintf(format, sizeof format, "(F%02d.%02d)", len, len - static_cast<int32_t>(dot) - 1);
        // Set before reading, so that text which cannot be read leaves a value far from ordinary
        // entries and not the previous highlight. The whole-number branch returns instead and
        // changes nothing.
        mskcom.highlighted_value = -1.0e20f;
        float v = 0.0f;
        if (fmt_read(format, field, v) == kLayoutOk) mskcom.highlighted_value = v;
    } else {
        char format[40];
        std::snprintf(format, sizeof format, "(I%d)", len);
        int32_t v = 0;
        if (fmt_read(format, field, v) != kLayoutOk) return;
        mskcom.highlighted_value = static_cast<float>(v);
    }
    for (int32_t i = 1; i <= size(); ++i) {
        if (std::fabs(mpull.value[at(i)] - mskcom.highlighted_value) <= 0.001f) {
            take_match(i);
            return;
        }
    }
    no_match();
}

// Compares typed text with the entries, ignoring the case of a to z. With entry above 0 that one
// entry is tested and the answer goes to found; otherwise the first match takes the cursor and
// found is left alone.
void Lmpuls(std::string_view text, const int32_t& length, const int32_t& entry, int32_t& found) {
    if (mpull.working_kind < 1 || mpull.working_kind > 4) return;
    const int32_t len = std::clamp(length, 0, MPULL::kTextLen);
    const std::string typed = capitals(columns(text, 1, len));
    // Length of the typed text without trailing blanks, at least 1. It serves the comparison at a
    // marked column, where more text may follow; the two comparisons from column 1 use the full
    // length, blanks included.
    const int32_t last = std::max<int32_t>(1, static_cast<int32_t>(text_len_trim(typed)));
    const auto matches = [&](int32_t i) {
        const std::string disp = capitals(columns(shown(i), 1, MPULL::kTextLen));
        const std::string val = capitals(columns(mpull.value_text[at(i)].view().substr(0, static_cast<std::size_t>(width())), 1,
                                                 MPULL::kTextLen));
        // The value holds start column times 100 plus length, as in Lmknos: 503 means that the
        // comparison begins in column 5 of the display text.
        const int32_t k = nint(mpull.value[at(i)]) / 100;
        if (k > 0 && columns(disp, k, last) == typed.substr(0, static_cast<std::size_t>(last))) return true;
        if (disp.substr(0, static_cast<std::size_t>(len)) == typed) return true;
        return val.substr(0, static_cast<std::size_t>(len)) == typed;
    };
    if (entry > 0) {
        found = entry_ok(entry) && matches(entry) ? 1 : 0;
        return;
    }
    for (int32_t i = 1; i <= size(); ++i) {
        if (matches(i)) {
            take_match(i);
            return;
        }
    }
    no_match();
}

// ---- drawing -------------------------------------------------------------

void Lmknos(const int32_t& entry, const int32_t& raised) {
    if (!entry_ok(entry)) return;
    const int32_t s = text_field() ? nint(mpull.value[at(entry)]) : mpull.selection[at(entry)];
    if (s <= 0) return;
    const int32_t start = s / 100;
    int32_t len = s % 100;
    if (start <= 0 || start > width()) return;
    // The part is cut at the entry width: in a width of 20, start 18 and length 9 leave 3
    // characters.
    len = std::min(len, width() - start + 1);
    if (len < 1) return;
    const int32_t row = mpull.entry_row[at(entry)];
    const int32_t col = mpull.entry_col[at(entry)] + start - 1;
    const std::string part = columns(shown(entry), start, len);
    const Box b = cells_box(row, col, len);
    const int32_t fg = colour_palette(19);
    // The graphics calls take 16-bit coordinates; a value out of range is held at the limit and
    // does not wrap round.
    const auto to16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    if (raised != 0) {
        eboxf(to16(b.x1), to16(b.y1 + 2), to16(b.x2), to16(b.y2 - 3), to16(colour_palette(8)));
        screen_text_cells(b.x1, b.y1 + 3, part, len, fg, row, col, 19, 8);
        Lmline(b.x1, b.y1 + 1, b.x2, b.y1 + 1, 10, 1);
        Lmline(b.x1, b.y2 - 2, b.x2, b.y2 - 2, 9, 1);
    } else {
        // The pressed look fills with another colour and shifts the text 3 pixels right and 1 down
        // against the raised one.
        eboxf(to16(b.x1), to16(b.y1 + 2), to16(b.x2), to16(b.y2 - 2), to16(colour_palette(13)));
        screen_text_cells(b.x1 + 3, b.y1 + 4, part, len, fg, row, col, 19, 13);
        Lmline(b.x1, b.y1 + 1, b.x2, b.y1 + 1, 9, 1);
    }
}

void Lmbalf(const int32_t& first_row, const int32_t& col, const int32_t& last_row) {
    static constexpr std::array<std::array<int32_t, 4>, 5> kOffsets{
        {{-4, -8, 3, 10}, {-4, -8, 3, 10}, {-5, -11, 4, 12}, {-6, -14, 5, 15}, {-8, -19, 7, 18}}};
    // Resolution classes outside 0 to 4 use the nearest row of offsets, which keeps the index
    // inside the table.
    const int32_t cls = std::clamp(skd_mqw.resolution_class, 0, 4);
    const auto& o = kOffsets[static_cast<std::size_t>(cls)];
    Lmumra(first_row, col, last_row, col + 1, o[0], o[1], o[2], o[3], 11, 4);
}

// Draws the bar (mode 0 or below) or follows the mouse with the thumb (above 0). Mode -1 leaves
// out the thumb and -2 the arrow buttons. A bar whose last row lies above its first is ignored.
void Lmbalk(const int32_t& mode, int32_t& thumb_row, const int32_t& col, const int32_t& first_row,
            const int32_t& last_row) {
    if (last_row < first_row) return;
    if (mode <= 0) {
        Lmfill(first_row, col, last_row - first_row + 1, 2, 9);
        if (mode != -2) {
            Lmknoa(first_row, col, "\x18 ", 2);
            Lmknoa(last_row, col, "\x19 ", 2);
        }
        if (mode != -1 && thumb_row >= first_row && thumb_row <= last_row) thumb_button(thumb_row, col);
        Lmbalf(first_row, col, last_row);
        return;
    }
    // Dragging: the thumb follows the mouse while the button is down.
    const int32_t lo = first_row + 1, hi = std::max(first_row + 1, last_row - 1);
    // Runs until Lmdrag reports button 0; the caller gets the final row in thumb_row.
    for (;;) {
        std::array<char, kExchangeLen + 1> exchange{};
        int32_t scan = 0, character = 0, kind = 0;
        qwpump(scan, character, kind, exchange);
        int16_t dx = 0, dy = 0, button = 0;
        Lmdrag(dx, dy, button);
        if (button == 0) break;
        const int32_t row = std::clamp(25 * skd_mqw.mouse_y / (ymax() + 1) + 1, lo, hi);
        if (row != thumb_row) {
            if (thumb_row >= lo && thumb_row <= hi) Lmfill(thumb_row, col, 1, 2, 9);
            thumb_button(row, col);
            Lmbalf(first_row, col, last_row);
            thumb_row = row;
        }
    }
    // If the mouse never changed the row, thumb_row may still lie outside the track, so it is cut
    // here before the cursor goes there.
    thumb_row = std::clamp(thumb_row, lo, hi);
    skd_mqw.cursor_row = thumb_row;
    skd_mqw.cursor_col = col;
    mouse_to(thumb_row, col);
}

// Paints or moves the thumb so that its place and height show the visible part of the list. The
// track lies between the two arrow rows, which is why a list of fewer than 3 entries has none.
void Lmscrb(const int32_t& mode) {
    const int32_t n = size();
    const int32_t total = mpull.total;
    if (n < 3 || total < 1 || width() < 0) return;
    const Box top = cells_box(mpull.list_row + 1, bar_col(), 2);
    const Box bottom = cells_box(mpull.list_row + n - 2, bar_col(), 2);
    const int32_t track_top = top.y1, track_bottom = bottom.y2;
    const int32_t h = track_bottom - track_top + 1;
    const int32_t x1 = top.x1 + 2, x2 = top.x2 - 1;
    const int32_t first = std::clamp(mpull.first_visible, 1, std::max(1, total));

    // With a track of 112 pixels, 10 of 40 records visible and first 11, the offset is 10 / 40 *
    // 112 = 28 and the height 112 * 10 / 40 = 28.
    int32_t offset = static_cast<int32_t>(static_cast<float>(first - 1) / static_cast<float>(total) * static_cast<float>(h));
    int32_t height = static_cast<int32_t>(static_cast<int64_t>(h) * n / total);
    const int32_t cell = cell_h();
    // A thumb is at least one cell high, and the pixels it gains are taken off the offset bit by
    // bit. With track 112, cell 14 and 10 of 400 visible, the height is 2 and q = 391 / 12 = 32;
    // at first 391 the offset 109 drops by 12 to 97, within the limit of 98.
    if (height < cell) {
        const int32_t q = (total - n + 1) / (cell - height);
        if (q > 0) {
            offset -= first / q;
        } else {
            // Small lists: spread the offsets over the track that is left.
            offset = static_cast<int32_t>(static_cast<int64_t>(first - 1) * (h - cell) / std::max(1, total - n));
        }
        height = cell;
    }
    height = std::clamp(height, 1, std::max(1, h));
    offset = std::clamp(offset, 0, std::max(0, h - height));
    int32_t new_top = track_top + offset;
    const int32_t old_top = mpull.thumb_top, old_bottom = mpull.thumb_bottom;
    const bool drawn_before = old_bottom > old_top;
    // A redraw keeps the thumb at its old place, whatever first_visible says.
    if (mode == 1 && drawn_before) new_top = old_top;
    const int32_t new_bottom = new_top + height - 1;
    const auto to16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };

    if ((mpull.scroll_state == 1 || mpull.scroll_state == 2) && drawn_before) {
        // Rounding must not push the thumb against the scroll direction: state 1 moves it up,
        // state 2 down, and any other result leaves it as it is.
        if ((mpull.scroll_state == 1 && new_top > old_top) || (mpull.scroll_state == 2 && new_top < old_top)) return;
        if (new_top == old_top) return;
        // The thumb with its separator lines moves; the strip it leaves is bar.
        const int32_t w = x2 - x1 + 1;
        // Height of the thumb plus the separator line above and below it.
        const int32_t hh = old_bottom - old_top + 3;
        getmove(to16(x1 + 1), to16(old_top), to16(x1 + 1), to16(new_top), to16(w), to16(hh), 0);
        if (new_top > old_top)
            eboxf(to16(x1), to16(old_top - 1), to16(x2), to16(std::min(new_top - 2, old_bottom + 1)), to16(colour_palette(9)));
        else
            eboxf(to16(x1), to16(std::max(new_bottom + 2, old_top - 1)), to16(x2), to16(old_bottom + 1), to16(colour_palette(9)));
    } else {
        // Draws a complete thumb without removing an earlier one, so the bar has to be freshly
        // painted before.
        eboxf(to16(x1), to16(new_top), to16(x2), to16(new_bottom), to16(colour_palette(2)));
        Lmline(x1, new_top - 1, x2, new_top - 1, 11, 1);
        Lmline(x1, new_bottom + 1, x2, new_bottom + 1, 11, 1);
        Lmline(x1, new_bottom, x2, new_bottom, 9, 1);
        Lmline(x2, new_top, x2, new_bottom, 9, 1);
        Lmline(x1, new_top, x2, new_top, 10, 1);
        Lmline(x1, new_top, x1, new_bottom, 10, 1);
    }
    // Lmpscr compares clicks with these two lines, and the next move starts from them.
    mpull.thumb_top = new_top;
    mpull.thumb_bottom = new_bottom;
}

// Draws the sign on the thumb in the given colour: two arrows when the thumb is higher than a
// cell, else a block of 3 by 3 pixels. Without a drawn thumb nothing happens.
void Lmscpf(const int32_t& colour) {
    if (mpull.thumb_bottom <= mpull.thumb_top) return;
    const Box bar = cells_box(mpull.list_row, bar_col(), 2);
    const int32_t xm = (bar.x1 + bar.x2) / 2;
    const int32_t ym = (mpull.thumb_top + mpull.thumb_bottom) / 2;
    if (mpull.thumb_bottom - mpull.thumb_top + 1 > cell_h()) {
        // An up arrow above and a down arrow below the middle, 7 pixels high.
        for (int32_t k = 0; k < 3; ++k) {
            Lmline(xm - k, ym - 4 + k, xm + k, ym - 4 + k, colour, 1);
            Lmline(xm - k, ym + 4 - k, xm + k, ym + 4 - k, colour, 1);
        }
        Lmline(xm, ym - 4, xm, ym - 2, colour, 1);
        Lmline(xm, ym + 2, xm, ym + 4, colour, 1);
    } else {
        Lmline(xm - 1, ym - 1, xm + 1, ym + 1, colour, 0);
        Lmline(xm - 1, ym, xm + 1, ym, colour, 1);
    }
}

// ---- scrolling -----------------------------------------------------------

namespace {

std::span<int32_t> visible_selections() {
    return std::span<int32_t>(mpull.selection.data(), static_cast<std::size_t>(size()));
}

// Second half of a scroll: draws the entries that came into view, then clears scroll_state. State
// 999 means the list was already at its end, so nothing is redrawn.
void complete_scroll(std::string_view text, int32_t length) {
    const int32_t n = size();
    if (mpull.scroll_state != 999) {
        // first_visible already has its new value, so this loads the selections of the records now
        // shown; drawing before it would show those of the old ones.
        if (mpull.working_kind == 4) Lmpge1(2, mpull.first_visible, visible_selections(), n);
        const int32_t steps = std::clamp(mpull.scroll_steps, 0, n);
        // Scrolling up uncovers entries at the top, scrolling down at the bottom: 3 steps in a
        // list of 10 draw 1 to 3 or 8 to 10.
        const int32_t from = mpull.scroll_state == 1 ? 1 : n - steps + 1;
        const int32_t to = mpull.scroll_state == 1 ? steps : n;
        int32_t hit = 0, under = 0;
        Lmpulc(hit, under);
        for (int32_t i = from; i <= to; ++i) {
            const std::size_t e = at(i);
            if (mpull.working_kind == 4) {
                draw_entry(i, mpull.selection[e] == 1 && mpull.entry_mark[e] == 0);
                if (i == mpull.current_entry && skd_mqw.cursor_col < bar_col()) entry_frame(i, 13);
                continue;
            }
            // The entry under the cursor is emphasised without becoming the selection.
            if (hit != 0 && under == i && mpull.thumb_drag == 0 && mpull.entry_mark[e] == 0) {
                draw_entry(i, true);
                continue;
            }
            bool match = false;
            if (text_field()) {
                // Lmpuls leaves found untouched outside kinds 1 to 4, so it needs a start value.
                int32_t found = 0;
                Lmpuls(text, length, i, found);
                match = found == 1;
            } else {
                match = mpull.position_list == 0 && std::fabs(mpull.value[e] - mskcom.highlighted_value) <= 0.001f;
            }
            if (match) {
                mpull.current_entry = i;
                mpull.selected_entry = i;
            }
            draw_entry(i, match);
        }
        if (mpull.thumb_drag == 0) {
            int32_t button = 0;
            Lmtast(button);
        }
    }
    // Taken before scroll_state is cleared, since it depends on it. After a scroll of several rows
    // Lmtast is polled until it gives button 0, at most 1000 times.
    const bool paging = mpull.scroll_steps > 1 && mpull.scroll_state != 999;
    mpull.scroll_state = 0;
    if (paging && mpull.thumb_drag == 0) {
        int32_t button = 1;
        for (int32_t guard = 0; guard < 1000 && button != 0; ++guard) Lmtast(button);
    }
}

}  // namespace

// Starts a scroll, or completes the one that is pending. With steps above 0 it acts as if the bar
// had been clicked in the cursor row; otherwise the cursor must really be on the bar. The row
// decides: arrow rows scroll by steps, the track by half a list, the thumb starts a drag.
void Lmpscr(const int32_t& steps, std::string_view text, const int32_t& length) {
    if (mpull.scroll_state > 0) {
        complete_scroll(text, length);
        return;
    }
    if (mpull.scrolls == 0 || mpull.working_kind <= 0) return;
    const int32_t n = size();
    const int32_t bar = bar_col();
    const int32_t saved_col = skd_mqw.cursor_col;
    if (steps > 0) {
        if (mpull.working_kind == 4 && entry_ok(mpull.current_entry)) entry_frame(mpull.current_entry, 11);
        skd_mqw.cursor_col = bar;
    } else if (skd_mqw.cursor_col < bar || skd_mqw.cursor_col > bar + 2) {
        return;
    }
    // Last pixel line of the cursor row, to compare with the thumb: row 10 of a 350-line screen
    // gives 349 * 10 / 25 = 139.
    const int32_t y = ymax() * skd_mqw.cursor_row / 25;
    const int32_t row = skd_mqw.cursor_row;
    const int32_t first = mpull.first_visible;
    // Records below the visible ones: 40 in total, first 21 and 10 visible leave 10.
    const int32_t left_below = mpull.total + 1 - first - n;
    int32_t count = 0;
    if (y >= mpull.thumb_top && y <= mpull.thumb_bottom && mpull.thumb_bottom > mpull.thumb_top) {
        mpull.thumb_drag = 1;
        Lmscpf(7);
    } else if (y > mpull.thumb_bottom && row <= last_row()) {
        if (row == last_row())
            count = steps > 1 ? std::min(steps, left_below) : 1;
        else
            count = std::min(left_below, n / 2);
        count = std::max(count, 1);
        if (first > mpull.total - n) {
            mpull.scroll_state = 999;
        } else {
            // The visible selections go into the mark string under the old first record. After
            // first_visible changes they would be stored for the wrong records.
            if (mpull.working_kind == 4) Lmpge1(1, first, visible_selections(), n);
            mpull.scroll_state = 2;
            mpull.first_visible = first + count;
            // Rows that stay visible are shifted on the screen. When count reaches the list size
            // none stays, and complete_scroll draws them all.
            if (count < n) Lmscro(2, mpull.list_row + count, mpull.list_col, n - count, width(), -count, 0);
            // Entry numbers follow their text: after scrolling down by 3, entry 5 is entry 2, and
            // one that left at the top becomes 0.
            mpull.current_entry = std::max(0, mpull.current_entry - count);
            mpull.selected_entry = std::max(0, mpull.selected_entry - count);
            Lmscrb(0);
        }
    } else if (y < mpull.thumb_top && row >= mpull.list_row) {
        if (row == mpull.list_row)
            count = steps > 1 ? std::min(steps, first - 1) : 1;
        else
            count = std::min(n / 2, first - 1);
        count = std::max(count, 1);
        if (first < 2) {
            mpull.scroll_state = 999;
        } else {
            if (mpull.working_kind == 4) Lmpge1(1, first, visible_selections(), n);
            mpull.scroll_state = 1;
            mpull.first_visible = first - count;
            if (count < n) Lmscro(2, mpull.list_row, mpull.list_col, n - count, width(), count, 0);
            // A number of 0 must stay 0 here, or "no entry" would turn into a real one. Entries
            // pushed beyond the last row are dropped.
            if (mpull.current_entry > 0) mpull.current_entry += count;
            if (mpull.selected_entry > 0) mpull.selected_entry += count;
            if (mpull.current_entry > n) mpull.current_entry = mpull.selected_entry = 0;
            if (mpull.selected_entry > n) mpull.selected_entry = 0;
            Lmscrb(0);
        }
    }
    // complete_scroll needs the count in the second call; a click on the thumb leaves the old one.
    if (count > 0) mpull.scroll_steps = count;
    skd_mqw.cursor_col = saved_col;
}

// ---- mark string ---------------------------------------------------------

void Lmpge1(const int32_t& operation, const int32_t& start, std::span<int32_t> marks, const int32_t& n) {
    if (mpull.working_kind != 4) return;
    const int32_t count = std::clamp(n, 0, static_cast<int32_t>(std::min<std::size_t>(marks.size(), MPULL::kMarkEntries)));
    for (int32_t i = 1; i <= count; ++i) {
        // Counted in 64 bits so that a large start cannot overflow. Records outside the mark
        // string are skipped, and on loading their marks keep their value.
        const int64_t b = static_cast<int64_t>(start) + i - 1;
        if (b < 1 || b > MPULL::kMarkEntries) continue;
        uint8_t& byte = mpull.mark_string[static_cast<std::size_t>((b - 1) / 8)];
        // Record 1 is the highest bit of the first byte. Record 13 lies in byte 12 / 8 = 1 with
        // the bit 0x80 >> 4 = 0x08.
        const auto bit = static_cast<uint8_t>(0x80u >> ((b - 1) % 8));
        int32_t& m = marks[static_cast<std::size_t>(i - 1)];
        if (operation == 1) {
            byte = static_cast<uint8_t>(m != 0 ? (byte | bit) : (byte & ~bit));
        } else if (operation == 2) {
            m = (byte & bit) != 0 ? 1 : 0;
        }
    }
}

// Transfers the marks of a whole list from record 1 on, whatever the working kind. It does nothing
// for a kind other than 2 or while a scroll is pending.
void Lmpged(const int32_t& operation, const int32_t& kind, std::span<int32_t> marks, const int32_t& n) {
    if (kind != 2 || mpull.scroll_state > 0) return;
    const int32_t count = std::clamp(n, 0, static_cast<int32_t>(std::min<std::size_t>(marks.size(), MPULL::kMarkEntries)));
    const int32_t saved = mpull.working_kind;
    // Lmpge1 works in kind 4 alone, so the kind is changed for the call and restored at the end.
    mpull.working_kind = 4;
    if (operation == 1) {
        // Whole bytes are cleared: 10 marks clear 2 bytes, which also removes records 11 to 16.
        // Bytes behind them keep their contents.
        if (count > 0) std::fill_n(mpull.mark_string.begin(), static_cast<std::size_t>((count - 1) / 8 + 1), uint8_t{0});
        Lmpge1(1, 1, marks, count);
    } else {
        Lmpge1(2, 1, marks, count);
    }
    mpull.working_kind = saved;
}
