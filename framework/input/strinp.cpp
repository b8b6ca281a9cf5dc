/*
 * Edits one screen field as a small state machine: draw the field and its list, show the cursor,
 * wait in Reakbd, then hand the key to Lmchkz, which either deals with it or passes it on as a
 * character for Chknum and Actcha. The verdict travels through mskcom.end_code: a negative value
 * keeps the field open, 1000 stands for a character, and other values normally lead to the end of
 * the field. Nearly all other state is shared through mskcom, mpull and skd_mqw. When a list
 * scroll is pending, Strinp can return with the field still open and resumes on its next call.
 */
#include "framework/input/strinp.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/input/fieldlist.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/input/qwpump.h"
#include "Forwin/winsetup.h"
#include "incl/loadmenu.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"
#include "platform/qwin/clipboard.h"

namespace {

// Colours of the open field (exchanged for a field of one cell).
int32_t g_open_fg = 5;
int32_t g_open_bg = 6;
// A key was read since the field opened.
int32_t g_key_read = 0;
// The position list asked for the list to be redrawn in place.
bool g_list_redraw = false;

// Limits a length to 0 .. 80 and to the buffer, so the routines below can index up to the result:
// length 100 on a 12-byte buffer gives 12, a negative length gives 0.
int32_t field_len(std::span<char> text, int32_t length) {
    return std::clamp<int32_t>(length, 0, std::min<int32_t>(kFieldMaxLen, static_cast<int32_t>(text.size())));
}

bool number_field() { return mskcom.text_field == 0; }

// Position alone is not enough: the list coordinates count only while a list kind is set.
bool list_at_open_field() {
    return mpull.working_kind > 0 && mpull.list_row == mskcom.row && mpull.list_col == mskcom.first_column;
}

// The cursor position inside the field (1 .. len, or len + 1 behind it).
int32_t cursor_in(int32_t len) { return std::clamp(mskcom.cursor_position, 1, std::max(1, len + 1)); }

void draw(int32_t fg, int32_t bg, int32_t col, int32_t row, int32_t len, std::string_view text) {
    if (len < 1) return;
    Lmprin(fg, bg, col, row, len, text, 1);
}

void redraw_field(std::span<char> text, int32_t len) {
    draw(g_open_fg, g_open_bg, mskcom.first_column, mskcom.row, len, std::string_view(text.data(), len));
}

// Draws the field with list kind 4 counting as 0 when the list is not at
// the field (its entries are drawn elsewhere and must not hide the text).
void redraw_field_open(std::span<char> text, int32_t len) {
    // The kind is changed just for the duration of the drawing and put back afterwards, because
    // the key handling still branches on kind 4.
    const int32_t kept = mpull.working_kind;
    if (kept == 4 && !(mpull.list_row == mskcom.row && mpull.list_col == mskcom.first_column))
        mpull.working_kind = 0;
    redraw_field(text, len);
    mpull.working_kind = kept;
}

// Shows the cursor as one cell with the two field colours exchanged. Position len + 1 has no cell
// of its own, so it appears on the last one: with len 5, positions 5 and 6 look the same.
void draw_cursor(std::span<char> text, int32_t len) {
    if (len < 1) return;
    const int32_t pos = std::min(cursor_in(len), len);
    const int32_t col = std::max(mskcom.first_column, mskcom.first_column + pos - 1);
    draw(g_open_bg, g_open_fg, col, mskcom.row, 1, std::string_view(text.data() + pos - 1, 1));
}

// The character under the cursor back in the open-field colours.
void undraw_cursor(std::span<char> text, int32_t len) {
    if (len < 1) return;
    const int32_t pos = std::min(cursor_in(len), len);
    draw(g_open_fg, g_open_bg, mskcom.first_column + pos - 1, mskcom.row, 1, std::string_view(text.data() + pos - 1, 1));
}

// Keeps the list in step with the edited text. The hit flag of the text search is not needed here
// and is dropped.
void list_follows_text(std::span<char> text, int32_t len) {
    if (number_field()) {
        field_list_search_number(text, len);
    } else {
        int32_t found = 0;
        field_list_search_text(text, len, 0, found);
    }
}

bool clipboard_holds_text() {
    std::string text;
    return clipboard().get_text(text) == ClipboardRead::text;
}

bool is_status_button(int32_t row, int32_t col) { return row == 25 && col == 76; }

// The cell of entry e (1-based) of the list.
void cursor_to_entry(int32_t e) {
    if (e < 1 || e > MPULL::kEntries) return;
    skd_mqw.cursor_row = mpull.entry_row[static_cast<std::size_t>(e - 1)];
    skd_mqw.cursor_col = mpull.entry_col[static_cast<std::size_t>(e - 1)];
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    const int32_t one = 1;
    Lmxypi(skd_mqw.cursor_col, one, x1, x2, skd_mqw.cursor_row, y1, y2);
    // The mouse position goes to the middle of the entry's first cell, so that pixel and cell
    // coordinates name the same place.
    skd_mqw.mouse_x = (x1 + x2) / 2;
    skd_mqw.mouse_y = (y1 + y2) / 2;
}

// Up (step -1) or Down (+1) on a list: the highlight moves (end code -1),
// the list scrolls, or the field ends with 2 (Up) or 4 (Down).
void list_step(int32_t step, std::span<char> text, int32_t len) {
    const int32_t end_code = step < 0 ? 2 : 4;
    const int32_t size = std::clamp(mpull.list_size, 0, MPULL::kEntries);
    const int32_t current = mpull.current_entry;
    const bool negative = mpull.requested_kind < 0;
    const bool scrolls = mpull.scrolls == 1;
    // Decides whether the list takes the key at all. On a plain list, Up with no current entry and
    // Down on the last entry leave the field; a negative requested kind or a scrolling list keeps
    // the key.
    const bool acts = step < 0 ? (current > 0 || negative || scrolls) : (current != size || negative || scrolls);
    if (!acts || size < 1) {
        mskcom.end_code = end_code;
        return;
    }
    const bool at_edge = step < 0 ? current == 1 : current == size;
    int32_t next = 0;
    if (at_edge && (scrolls || negative)) {
        // Without scrolling, a negative requested kind makes the list circular: Up on entry 1 goes
        // to the last entry, Down on the last goes to entry 1.
        if (!scrolls) {
            next = step < 0 ? size : 1;
        } else {
            // Compares the visible window with the whole list. With first_visible 3, size 10 and
            // total 12 the last visible entry is 3 + 10 - 1 = 12, so nothing more lies below.
            const bool more = step < 0 ? mpull.first_visible > 1
                                       : mpull.first_visible + size - 1 < mpull.total;
            // The highlight stays where it is and the entries move instead; Strinp then looks at
            // mpull.scroll_state to see whether it has to hand control back.
            if (more) {
                field_list_scroll(1, text, len);
                mskcom.end_code = -1;
                return;
            }
            // In a window of one entry each entry is an edge. At the very end of such a list the
            // field is left, unless the requested kind is negative: then it beeps and stays.
            // Larger windows stay without a beep.
            if (size == 1) {
                if (!negative) {
                    mskcom.end_code = end_code;
                    return;
                }
                Belmsk(1);
                if (mpull.working_kind == 4 && current >= 1 && current <= MPULL::kEntries) {
                    const std::size_t i = static_cast<std::size_t>(current - 1);
                    Lmeumr(mpull.entry_row[i], mpull.entry_col[i], mpull.entry_width, 13, 1);
                }
            }
            mskcom.end_code = -1;
            return;
        }
    } else {
        next = field_list_next(step, current);
    }
    // A result outside 1 .. size means there is no entry to go to in this direction, so the key
    // leaves the field like an ordinary Up or Down.
    if (next < 1 || next > size) {
        mskcom.end_code = end_code;
        return;
    }
    cursor_to_entry(next);
    mskcom.end_code = -1;
    field_list_follow();
}

}  // namespace

void Lmmocu(const int32_t& direction, const int32_t& length) {
    // At least one cell is assumed, so the upper limit len + 1 cannot fall below 2.
    const int32_t len = std::clamp(length, 1, kFieldMaxLen);
    const int32_t pos = std::clamp(mskcom.cursor_position, 1, len + 1);
    if (direction == 1) {
        mskcom.cursor_position = std::min(pos + 1, len + 1);
    } else {
        // Behind the last character the cursor is already shown on the last cell, so Left must go
        // back two positions to move visibly: with len 5, position 6 becomes 4, while position 4
        // becomes 3.
        mskcom.cursor_position = std::max(1, pos > len ? pos - 2 : pos - 1);
    }
}

void Lmeumr(const int32_t& row, const int32_t& col, const int32_t& length, const int32_t& colour,
            const int32_t& mode) {
    // Mode 1 draws unconditionally and serves the frames of list entries. Other modes frame the
    // field itself and draw nothing on row 25, for list kinds 3 and 4, or where the list lies on
    // the field.
    if (mode != 1) {
        if (row == 25) return;
        if (mpull.working_kind == 3 || mpull.working_kind == 4) return;
        if (list_at_open_field()) return;
    }
    if (length < 1) return;
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    const int32_t n = std::min(length, kFieldMaxLen);
    Lmxypi(col, n, x1, x2, row, y1, y2);
    // Modes 0 and 2 both widen by one pixel, so the closing frame lands exactly on the one drawn
    // at opening and replaces it. The clamp keeps the subtraction from overflowing for extreme
    // modes.
    const int32_t widen = std::abs(std::clamp(mode, -1000, 1000) - 1);
    const int32_t outline = 4;
    Lmline(x1 - widen, y1, x2 + widen, y2, colour, outline);
}

void Lmzelb(const int32_t& mode, std::span<char> text, const int32_t& length) {
    const int32_t len = field_len(text, length);
    if (len < 1) return;
    int32_t pos = cursor_in(len);
    char* t = text.data();
    switch (mode) {
        case 1:
            // Inserting needs a blank in the last cell; otherwise a character would be pushed out
            // of the field, so the text is left alone and a beep is given.
            if (t[len - 1] != ' ') {
                Belmsk(1);
                return;
            }
            if (pos <= len) {
                // Runs from the back so that each cell is read before it is overwritten. With len
                // 5 and the cursor on 2, "ABC  " becomes "A BC ".
                for (int32_t i = len - 1; i >= pos; --i) t[i] = t[i - 1];
                t[pos - 1] = ' ';
            }
            break;
        case 2:
            if (pos <= len) {
                // Closes the gap from the front and blanks the last cell: with len 5 and the
                // cursor on 2, "ABC  " becomes "AC   ".
                for (int32_t i = pos - 1; i < len - 1; ++i) t[i] = t[i + 1];
                t[len - 1] = ' ';
            }
            break;
        case 3:
            if (pos <= 1) {
                Belmsk(1);
                return;
            }
            pos = std::min(pos, len);
            for (int32_t i = pos - 2; i < len - 1; ++i) t[i] = t[i + 1];
            t[len - 1] = ' ';
            mskcom.cursor_position = pos - 1;
            break;
        default: return;
    }
    // Reached after modes 1 to 3 unless they beeped; the list is searched again because the text
    // may no longer match its current entry.
    redraw_field(text, len);
    list_follows_text(text, len);
}

void Actbla(std::span<char> text, const int32_t& length, const int32_t& position) {
    const int32_t len = field_len(text, length);
    if (len < 1) return;
    // The characters in front of the position (all of them when it stands
    // behind the last one: nothing is lost).
    const int32_t n = std::clamp(position - 1, 0, len);
    // A copy is needed because source and target share the buffer and may overlap. With length 6
    // and position 5, "12.5  " becomes "  12.5" and the cursor goes to 7. Characters from the
    // position onward are dropped, so position 1 empties the field.
    std::string moved(text.data(), static_cast<std::size_t>(n));
    std::fill_n(text.begin(), len, ' ');
    std::copy(moved.begin(), moved.end(), text.begin() + (len - n));
    redraw_field(text, len);
    mskcom.cursor_position = len + 1;
}

void Chknum(int32_t& rejected) {
    rejected = 0;
    // The translated key is stored before it is tested, so the caller enters the translated
    // character: J gives '1' in a yes/no field, a comma gives '.'.
    int32_t c = mskcom.key;
    if (mpull.yes_no == 1) {
        if (c == 'J' || c == 'j') c = '1';
        if (c == 'N' || c == 'n') c = '0';
    }
    if (c == ',') c = '.';
    mskcom.key = c;
    std::string_view accepted = mpull.yes_no == 1 ? std::string_view("01") : std::string_view("0123456789+-eE");
    // The range test comes before the cast to char; without it a larger key value could be cut
    // down to an accepted character.
    bool ok = c > 0 && c < 256 && accepted.find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok && mpull.yes_no != 1 && mskcom.integer_field != 1 && c == '.') ok = true;
    if (!ok) {
        rejected = 1;
        Belmsk(1);
    }
}

void Actcha(std::span<char> text, const int32_t& length) {
    const int32_t len = field_len(text, length);
    if (len < 1) return;
    // Keys arrive as DOS code page bytes already.
    const char ch = static_cast<char>(mskcom.key & 0xFF);
    // With a list open, or in a field of one cell, reaching the end is normal and stays silent.
    const bool may_beep = len > 1 && mpull.working_kind == 0;
    char* t = text.data();
    int32_t pos = cursor_in(len);
    // A text field overtypes and repaints just the one cell. The cursor never goes past the last
    // cell here, so further characters replace the last one.
    if (!number_field()) {
        pos = std::min(pos, len);
        draw(g_open_fg, g_open_bg, mskcom.first_column + pos - 1, mskcom.row, 1, std::string_view(&ch, 1));
        t[pos - 1] = ch;
        if (pos + 1 > len) {
            mskcom.cursor_position = len;
            if (may_beep) Belmsk(1);
        } else {
            mskcom.cursor_position = pos + 1;
        }
        return;
    }
    // Behind the last cell, digits enter as on a calculator: with len 5, "   12" and the key 3
    // give "  123". If the last cell is still blank nothing has to shift, and if the first cell is
    // occupied nothing can, so just the last character is replaced.
    if (pos > len) {
        if (t[0] != ' ') {
            if (may_beep) Belmsk(1);
        } else if (t[len - 1] != ' ') {
            for (int32_t i = 0; i < len - 1; ++i) t[i] = t[i + 1];
        }
        t[len - 1] = ch;
        mskcom.cursor_position = len + 1;
    } else {
        // With the cursor inside a number the character is typed over and nothing shifts. After
        // the last cell the cursor stands at len + 1, and the next key uses the calculator entry
        // above.
        t[pos - 1] = ch;
        mskcom.cursor_position = pos + 1;
    }
    redraw_field(text, len);
}

void Lmchkz(std::span<char> text, const int32_t& length) {
    loadmenu.tab_left = 0;
    const int32_t len = field_len(text, length);
    int32_t key = mskcom.key;
    bool extended = false;
    if (key == 0) {
        key = skd_mqw.scan_code;
        extended = true;
    }
    // These scan codes are the hot keys. The return comes before end_code is touched; Strinp
    // recognises the case by a hot_key above 1.
    if (extended && ((key >= 16 && key <= 25) || (key >= 30 && key <= 38) || (key >= 44 && key <= 50) ||
                     (key >= 120 && key <= 130))) {
        skd_mqw.hot_key = key;
        return;
    }
    // The value 1 marks an extended key that is no hot key, and 0 an ordinary character.
    skd_mqw.hot_key = extended ? 1 : 0;
    mskcom.end_code = -1;
    const int32_t kind = mpull.working_kind;
    // Kinds 1 to 4 and those above 5 use Up and Down to move in the list; without a list, or with
    // kind 5, these keys leave the field.
    const bool list_moves = kind > 0 && kind != 5;

    switch (key) {
        case 13: mskcom.end_code = 0; return;
        case 8: Lmzelb(3, text, len); return;
        case 27:
            // Esc on a kind 4 list ends like Enter, but with no current entry. The frame is drawn
            // first, since the entry's number is lost once current_entry is cleared.
            if (kind == 4 && skd_mqw.click_state == 0) {
                mskcom.end_code = 0;
                const int32_t e = mpull.current_entry;
                if (e >= 1 && e <= MPULL::kEntries) {
                    const std::size_t i = static_cast<std::size_t>(e - 1);
                    Lmeumr(mpull.entry_row[i], mpull.entry_col[i], mpull.entry_width, 11, 1);
                }
                mpull.current_entry = 0;
            } else {
                mskcom.end_code = 3;
            }
            return;
        case 9:
            mskcom.end_code = 999;
            loadmenu.tab_left = 1;
            return;
        default: break;
    }
    if (extended) {
        const int32_t pos = cursor_in(len);
        switch (key) {
            case 77:
                // Right on the last cell leaves the field, so this key never puts the cursor on
                // len + 1. A kind 4 list has no use for movement inside the text, and Left and
                // Right leave it at once.
                if (pos >= len || kind == 4) {
                    mskcom.end_code = 4;
                } else {
                    Lmmocu(1, len);
                }
                return;
            case 75:
                if (pos <= 1 || kind == 4) {
                    mskcom.end_code = 2;
                } else {
                    Lmmocu(2, len);
                }
                return;
            case 82: Lmzelb(1, text, len); return;
            case 83: Lmzelb(2, text, len); return;
            case 81: mskcom.end_code = 1; return;
            case 73: mskcom.end_code = 5; return;
            case 71: mskcom.cursor_position = 1; return;
            // End goes to the last cell, not behind it, so the next digit in a number field
            // replaces the last character instead of shifting the number.
            case 79: mskcom.cursor_position = std::max(1, len); return;
            case 72:
                if (list_moves) {
                    list_step(-1, text, len);
                } else {
                    mskcom.end_code = 2;
                }
                return;
            case 80:
                if (list_moves) {
                    list_step(1, text, len);
                } else {
                    mskcom.end_code = 4;
                }
                return;
            case 59:
                // F1 yields -2 even if there is no help to show; Strinp answers by redrawing the
                // field.
                if (mpull.help_text != 0 || mpull.help_picture != 0) field_help(-1);
                mskcom.end_code = -2;
                return;
            default:
                Belmsk(1);
                return;
        }
    }
    // Plus acts as Tab in a number field, so it never reaches Chknum through the edit loop.
    if (key == '+' && number_field()) {
        mskcom.end_code = 999;
        loadmenu.tab_left = 1;
        return;
    }
    // With list kind 2 nothing can be typed: the key beeps and end_code stays at -1. Other kinds
    // pass the character on to Strinp with 1000.
    if (kind != 2) {
        mskcom.end_code = 1000;
        return;
    }
    Belmsk(1);
}

void Strinp(const int32_t& cursor_col, const int32_t& first_col, std::span<char> result, std::string_view start,
            const int32_t& length, const int32_t& row) {
    const int32_t len = field_len(result, length);
    // The start text as it stands now (it may be the result buffer itself).
    std::string start_text(start.substr(0, std::min<std::size_t>(start.size(), static_cast<std::size_t>(len))));
    // Padding with blanks makes the text exactly len long, so copying it also clears what an
    // earlier, longer content left in the buffer.
    start_text.resize(static_cast<std::size_t>(len), ' ');
    const std::span<char> text = result.first(static_cast<std::size_t>(len));

    // The states of the edit loop. end_closed is end for the paths that have already taken the
    // list down themselves.
    enum class Step { draw, cursor, keys, position_list, typed, end, end_closed };
    Step step = Step::draw;
    bool after_help = false;

    // A positive scroll_state means this call continues a field left open for scrolling. The setup
    // below is skipped, so the edited text, the cursor position and the first-key state survive.
    if (mpull.scroll_state == 1 || mpull.scroll_state == 2) {
        step = Step::cursor;
    } else if (mpull.scroll_state > 2) {
        step = Step::keys;
    } else {
        g_key_read = 0;
        g_list_redraw = false;
        mpull.list_marker = Text<3>();
        mskcom.first_column = first_col;
        mskcom.last_column = first_col + len - 1;
        mskcom.row = row;
        // Turns the screen column into a position in the field: first column 10 and cursor column
        // 12 give 3. Columns outside the field are pulled to the nearest valid position.
        mskcom.cursor_position = std::clamp(cursor_col - first_col + 1, 1, std::max(1, len + 1));
        mskcom.first_key_mode = 1;
        g_open_fg = len == 1 ? 6 : 5;
        g_open_bg = len == 1 ? 5 : 6;
        // A field without cells ends as if Down had been pressed, so the caller can move on.
        if (len < 1) {
            mskcom.end_code = 4;
            return;
        }
        bool passed_over = false;
        // In mask state 2 fields are run through without waiting for a key, until one contains the
        // position in field_row and field_col or the mouse cursor. The mouse counts only when no
        // hot key is pending.
        if (skd_mqw.mask_state == 2) {
            const bool current_here = skd_mqw.field_row == row && skd_mqw.field_col >= first_col &&
                                      skd_mqw.field_col <= mskcom.last_column;
            const bool cursor_here = skd_mqw.cursor_row == row && skd_mqw.cursor_col >= first_col &&
                                     skd_mqw.cursor_col <= mskcom.last_column &&
                                     (skd_mqw.hot_key == 0 || skd_mqw.hot_key == 1);
            if (!current_here && !cursor_here) {
                // Passed over: the result is the start text, never what the
                // buffer held before.
                std::copy(start_text.begin(), start_text.end(), text.begin());
                mskcom.end_code = is_status_button(row, first_col) ? 5 : 4;
                mpull.position_list = 0;
                passed_over = true;
                step = Step::end;
            } else {
                std::copy(start_text.begin(), start_text.end(), text.begin());
                // A yes/no field reached through the cursor position is switched over directly,
                // '1' to '0' and back, and ends with 0 without opening. Any other character stays
                // as it is.
                if (mpull.yes_no == 1 && !current_here) {
                    skd_mqw.mask_state = 1;
                    char& c = text[static_cast<std::size_t>(std::min(cursor_in(len), len) - 1)];
                    if (c == '1') {
                        c = '0';
                    } else if (c == '0') {
                        c = '1';
                    }
                    mskcom.end_code = 0;
                    step = Step::end;
                    passed_over = true;
                }
            }
        }
        // The start text must not be copied again after a yes/no switch, or it would undo the new
        // value.
        if (!passed_over) std::copy(start_text.begin(), start_text.end(), text.begin());
    }

    for (;;) {
        switch (step) {
            case Step::draw:
                // After help the list is not shown anew; just the field itself is drawn again.
                if (!after_help) field_list_show(g_list_redraw ? 2 : 1);
                g_list_redraw = false;
                after_help = false;
                redraw_field_open(text, len);
                Lmeumr(row, first_col, len, 1, 0);
                step = Step::cursor;
                break;

            case Step::cursor:
                mskcom.end_code = 0;
                // Kind 2 accepts no typed characters, so it gets no text cursor.
                if (mpull.working_kind != 2) draw_cursor(text, len);
                Easlin();
                step = Step::keys;
                break;

            case Step::keys: {
                // Resumed after a scroll of the list, with the program's new
                // entries: the scroll is completed (the new entries drawn)
                // before the next event is read.
                if (mpull.scroll_state > 0) field_list_scroll(0, text, len);
                // The menu entries 109 to 111 are set only around the wait in Reakbd and reset
                // right after it, whatever the event was.
                if (mpull.help_text != 0 || mpull.help_picture != 0) menuit(1, 111);
                if (!list_at_open_field() && row != 25) {
                    menuit(1, 109);
                    if (clipboard_holds_text()) menuit(1, 110);
                }
                int32_t key = 0;
                Reakbd(key, text, len);
                mskcom.key = key;
                menuit(0, 111);
                menuit(0, 109);
                menuit(0, 110);
                g_key_read = 1;
                // The list wants to scroll. Without a position list the program must supply the
                // entries, so control goes back without any of the closing steps, and the next
                // call resumes here.
                if (mpull.scroll_state > 0) {
                    if (mpull.position_list == 1) {
                        step = Step::position_list;
                        break;
                    }
                    return;
                }
                skd_mqw.hot_key = 0;
                // The event itself has moved the mask on, so the key is not interpreted. The list
                // is taken down before the field is drawn in its closed colours.
                if (skd_mqw.mask_state > 1) {
                    field_list_show(0);
                    if (mskcom.end_code == 4) {
                        draw(6, 5, first_col, row, len, start_text);
                        Lmeumr(row, first_col, len, 2, 0);
                    }
                    step = Step::end_closed;
                    break;
                }
                // Must come before Lmchkz: the cell is worked out from the current cursor
                // position, and once that has moved the old cell would keep the cursor colours.
                undraw_cursor(text, len);
                Lmeumr(row, first_col, len, 1, 0);
                // Needed here as well as in Chknum, because number fields with a position list
                // skip that filter.
                if (number_field() && mskcom.key == ',') mskcom.key = '.';
                Lmchkz(text, len);
                if (mpull.scroll_state > 0) {
                    if (mpull.position_list == 1) {
                        step = Step::position_list;
                        break;
                    }
                    return;
                }
                // Remembers this field as the place where the hot key was pressed and switches to
                // mask state 2, in which the following fields are passed over.
                if (skd_mqw.hot_key > 1) {
                    skd_mqw.field_row = row;
                    skd_mqw.field_col = first_col;
                    skd_mqw.mask_state = 2;
                    mskcom.end_code = row == 25 ? 5 : 4;
                    field_list_show(0);
                    if (mskcom.end_code == 4) {
                        draw(6, 5, first_col, row, len, start_text);
                        Lmeumr(row, first_col, len, 2, 0);
                    }
                    step = Step::end_closed;
                    break;
                }
                if (mskcom.end_code < 0) {
                    // A handled key ends the first-key state, so typing then edits the text at the
                    // cursor. Help does not, and the next character still replaces the whole
                    // content.
                    if (mskcom.end_code != -2) mskcom.first_key_mode = 2;
                    if (mskcom.end_code == -2) {
                        after_help = true;
                        step = Step::draw;
                    } else {
                        step = Step::cursor;
                    }
                    break;
                }
                step = mpull.position_list == 1 ? Step::position_list : Step::typed;
                break;
            }

            case Step::position_list: {
                int32_t answer = 0;
                // The position list handles its scrolling itself; the step back to keys then
                // completes it before the next event is read.
                if (mpull.scroll_state > 0) {
                    field_position_list(text, len, answer);
                    step = Step::keys;
                    break;
                }
                if (mskcom.end_code == 0) {
                    if (mpull.list_marker == "LL") mpull.list_marker = Text<3>();
                    field_position_list(text, len, answer);
                    // An answer above 0 keeps the field open and draws it again, with 2 also
                    // redrawing the list in place. With 0 the end code stays 0 and the next step
                    // ends the field.
                    if (answer == 2) g_list_redraw = true;
                    if (answer > 0) {
                        step = Step::draw;
                        break;
                    }
                }
                step = Step::typed;
                break;
            }

            case Step::typed: {
                if (mskcom.end_code < 1000) {
                    step = Step::end;
                    break;
                }
                const int32_t kind = mpull.working_kind;
                if (number_field()) {
                    if (mskcom.key == ' ') {
                        Actbla(text, len, mskcom.cursor_position);
                        step = Step::cursor;
                        break;
                    }
                    if (mpull.position_list != 1) {
                        int32_t rejected = 0;
                        Chknum(rejected);
                        if (rejected == 1) {
                            step = Step::cursor;
                            break;
                        }
                    }
                    // Chknum has to run first, since it may turn a letter into a digit. The digit
                    // must then match the rounded value of an entry whose mark is 0: with the
                    // values 1, 2 and 4, the key 3 is ignored. Keys other than digits skip the
                    // loop and count as not found.
                    if (kind == 3) {
                        const int32_t d = mskcom.key - '0';
                        bool found = false;
                        const int32_t size = std::clamp(mpull.list_size, 0, MPULL::kEntries);
                        for (int32_t i = 0; d >= 0 && d <= 9 && i < size && !found; ++i) {
                            const auto k = static_cast<std::size_t>(i);
                            found = std::lround(mpull.value[k]) == d && mpull.entry_mark[k] == 0;
                        }
                        if (!found) {
                            step = Step::cursor;
                            break;
                        }
                    }
                }
                // Comes after all the checks, so a rejected key leaves the old content intact.
                if (mskcom.first_key_mode == 1) {
                    if (number_field()) {
                        std::fill(text.begin(), text.end(), ' ');
                        // On the blanked field this mainly puts the cursor at len + 1, so that
                        // Actcha starts a calculator entry in the last cell.
                        Actbla(text, len, 1);
                    } else {
                        std::fill(text.begin() + 1, text.end(), ' ');
                        redraw_field(text, len);
                    }
                    mskcom.first_key_mode = 2;
                }
                Actcha(text, len);
                list_follows_text(text, len);
                field_list_follow();
                // The letter is entered into the text first and then treated like Enter, which
                // lets the position list evaluate the field at once.
                if (mpull.position_list == 1 && (mskcom.key == 'L' || mskcom.key == 'l')) {
                    mskcom.end_code = 0;
                    step = Step::position_list;
                    break;
                }
                // One accepted character is a complete choice for kind 3, so the field ends
                // without Enter.
                if (kind == 3) {
                    mskcom.end_code = 0;
                    step = Step::end;
                    break;
                }
                step = Step::cursor;
                break;
            }

            case Step::end:
            case Step::end_closed:
                // Skipped for end_closed, where the list is already down.
                if (step == Step::end) field_list_show(0);
                if (mpull.requested_kind < 0 && mpull.working_kind == 4 && mskcom.end_code != 0 && g_key_read == 1)
                    lmpacopd(1);
                Lmeumr(row, first_col, len, 2, 0);
                // The colours are shared by all fields, so the exchange made for a field of one
                // cell must not outlast it.
                g_open_fg = 5;
                g_open_bg = 6;
                if (skd_mqw.mask_state == 1) mskcom.first_key_mode = 0;
                return;
        }
    }
}
