/*
 * Edits one text field and settles its result and end code. The start and reset texts are copied
 * first, then a call either only draws the field or loops over Strinp until the input is
 * acceptable. Choice-list data travels through the global mpull: preset_selection sets the entry
 * to highlight, Strinp works on the field, and a chosen entry's value text then replaces the typed
 * one. The mask state in skd_mqw decides whether the final text is drawn again. Lmpull closes the
 * call, except when a scroll is pending.
 */
#include "framework/input/alfein.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/input/fieldlist.h"
#include "framework/input/lmpull.h"
#include "framework/screen/lmscreen.h"
#include "framework/input/qwpump.h"
#include "framework/input/strinp.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"

namespace {

std::string padded(std::string_view s, int32_t len) {
    std::string out(s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(len))));
    out.resize(static_cast<std::size_t>(len), ' ');
    return out;
}

// Character i (0-based) of a list text, blank beyond its end.
char list_char(const Text<MPULL::kTextLen>& t, int32_t i) {
    return i >= 0 && i < MPULL::kTextLen ? t.data()[i] : ' ';
}

// The list text equals the field text over the field's length.
bool equal_over(const Text<MPULL::kTextLen>& t, std::string_view field) {
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (list_char(t, static_cast<int32_t>(i)) != field[i]) return false;
    }
    return true;
}

// Limits the shared list size to the size of the arrays, so the loops over entries cannot index
// past them, whatever mpull holds.
int32_t entries() { return std::clamp(mpull.list_size, 0, MPULL::kEntries); }

// The entry to show as selected when the list opens.
void preset_selection(std::string_view start) {
    if (mpull.working_kind == 0) {
        mpull.selected_value = std::fabs(mpull.selected_value);
        return;
    }
    // A negative selection is an explicit preset: -3 becomes 3 and the search by text is skipped.
    if (mpull.selected_value < 0.0f) {
        mpull.selected_value = -mpull.selected_value;
        return;
    }
    const int32_t n = entries();
    for (int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The first match wins, and blanks count. A list text longer than the field matches when
        // its beginning does, as the rest is not compared.
        if (equal_over(mpull.value_text[k], start) || equal_over(mpull.display[k], start)) {
            mpull.selected_value = static_cast<float>(i + 1);
            return;
        }
    }
    const int32_t used = Lmstrl(static_cast<int32_t>(start.size()), start);
    for (int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The hundreds of an entry's value give a 1-based column in its display text: 1203 gives
        // column 12, so the comparison starts at index 11. Values between -100 and 100 give column
        // 0 and are passed over. The clamp keeps the conversion to int32_t in range.
        const float v = std::clamp(mpull.value[k], -1.0e9f, 1.0e9f);
        const int32_t col = static_cast<int32_t>(std::trunc(v / 100.0f));
        if (col == 0) continue;
        bool same = true;
        for (int32_t j = 0; j < used && same; ++j) same = list_char(mpull.display[k], col - 1 + j) == start[static_cast<std::size_t>(j)];
        if (same) {
            mpull.selected_value = static_cast<float>(i + 1);
            return;
        }
    }
    mpull.selected_value = 0.0f;
}

bool is_entry_value(std::string_view field) {
    const int32_t n = entries();
    for (int32_t i = 0; i < n; ++i) {
        if (equal_over(mpull.value_text[static_cast<std::size_t>(i)], field)) return true;
    }
    return false;
}

void draw_text(int32_t fg, int32_t bg, int32_t col, int32_t row, int32_t len, std::string_view text) {
    Lmprin(fg, bg, col, row, len, text, 1);
}

}  // namespace

void Alfein(const int32_t& nspalt, const int32_t& nzeil, const int32_t& nch, std::string_view text,
            std::string_view reset, int32_t& end_code, const int32_t& flag, std::span<char> result) {
    if (nch <= 0) field_argument_stop("*F*ALFEIN: NCH<0");
    if (nspalt < 0) field_argument_stop("*F*ALFEIN: NSPALT<0");
    if (nzeil < 0) field_argument_stop("*F*ALFEIN: NZEIL<0");
    const int32_t col = nspalt;
    const int32_t row = nzeil;
    // With an empty result buffer len is 0, and the call takes the draw-only branch below without
    // drawing any text.
    const int32_t len = std::min<int32_t>({nch, kFieldMaxLen, static_cast<int32_t>(result.size())});
    // The start and reset texts as they stand now: the caller may pass the
    // result buffer for them too.
    const std::string start = padded(text, std::max(len, 0));
    const std::string reset_text = padded(reset, std::max(len, 0));

    // The text routines and the event reader see the list area from here on
    // (a yes/no field shows "J" or "N" already in the display pass).
    lmpull_install_hooks();
    mskcom.text_field = 1;
    mpull.working_kind = lmpull_working_kind(mpull.requested_kind);
    mpull.yes_no = 0;

    if (flag == 1 || len < 1) {
        end_code = 4;
        // When the open list stands at this very field the start text is not drawn. Otherwise the
        // kind is set to 0 for the draw and restored, so that a list open elsewhere does not
        // affect the text.
        const bool open_here = mpull.working_kind != 0 && mpull.list_col == col && mpull.list_row == row;
        if (!open_here && len > 0) {
            const int32_t kept = mpull.working_kind;
            mpull.working_kind = 0;
            draw_text(4, 5, col, row, len, start);
            mpull.working_kind = kept;
        }
        if (mpull.requested_kind < 0) {
            Lmpula(1);
            Lmpula(0);
        }
        Lmpull();
        return;
    }

    const std::span<char> field = result.first(static_cast<std::size_t>(len));
    for (;;) {
        // Runs again on each pass, because a rejected input may have changed the selection.
        preset_selection(start);
        Strinp(col, col, field, start, len, row);
        // A positive scroll state leaves before end_code is assigned and without ending the list
        // through Lmpull.
        if (mpull.scroll_state > 0) return;
        end_code = std::max(0, mskcom.end_code);
        if (end_code == 999) {
            end_code = 0;
            std::copy(reset_text.begin(), reset_text.end(), field.begin());
        }
        // The selection is 1-based, so 3.0 copies value_text[2], padded with blanks to the field
        // length. This exit bypasses the entry test below.
        if (mpull.list_state == -1) {
            const long e = std::lround(std::clamp(mpull.selected_value, -1.0e6f, 1.0e6f));
            if (e >= 1 && e <= MPULL::kEntries) {
                const Text<MPULL::kTextLen>& chosen = mpull.value_text[static_cast<std::size_t>(e - 1)];
                for (int32_t i = 0; i < len; ++i) field[static_cast<std::size_t>(i)] = list_char(chosen, i);
            }
            break;
        }
        // The sign of the requested kind does not matter here: 12 and -12 both restrict the input,
        // 10 does not. The reset text is tested too, since its end code is already 0. With another
        // end code the field may be left holding a text that is not in the list.
        if (std::abs(mpull.requested_kind) > 10 && end_code == 0 &&
            !is_entry_value(std::string_view(field.data(), field.size()))) {
            Belmsk(1);
            continue;
        }
        break;
    }

    if (skd_mqw.mask_state == 1) {
        const std::string_view shown = end_code == 0 ? std::string_view(field.data(), field.size()) : std::string_view(start);
        draw_text(6, 5, col, row, len, shown);
        const bool list_here = mpull.list_row == row && mpull.list_col == col;
        // For kind 4 with the list placed elsewhere, the current field is drawn a second time with
        // the kind switched off, before Lmeumr gets its position.
        if (mpull.working_kind == 4 && !list_here && skd_mqw.field_row == row && skd_mqw.field_col == col) {
            const int32_t kept = mpull.working_kind;
            mpull.working_kind = 0;
            draw_text(6, 5, col, row, len, shown);
            mpull.working_kind = kept;
            Lmeumr(row, col, len, 2, 0);
        }
    }
    Lmpull();
}
