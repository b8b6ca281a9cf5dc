/*
 * Reads, checks and shows one number of a mask. Numein turns the format into a NumberFormat,
 * builds the display text and then either only draws the field (flag 1) or loops over input until
 * a value is accepted, kept or reset. Typed text goes through accept_number, which rounds it by
 * writing it in the field's format and reading it back, so the result agrees with what the field
 * shows. The routines share state through mpull, mskcom and loadmenu, and a nonzero
 * loadmenu.reference turns the number into a button. Lmpull clears the list state, so it runs only
 * after the list choice has been used.
 */
#include "framework/input/numein.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/input/fieldlist.h"
#include "framework/files/layout.h"
#include "framework/screen/lmknop.h"
#include "framework/input/lmpull.h"
#include "framework/screen/lmscreen.h"
#include "framework/input/qwpump.h"
#include "framework/input/strinp.h"
#include "Forwin/winsetup.h"
#include "incl/loadcomm.h"
#include "incl/loadmenu.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"

namespace {

// Widths stop at 19, so a padded display text always holds the whole field and cutting it to the
// width stays in range.
constexpr int32_t kDisplayLen = 20;
constexpr int32_t kReferenceLen = 21;

// Filled by number_format. The text carries the parentheses the layout routines take, and the
// width lies in 1..19.
struct NumberFormat {
    std::string text;     // "(I5)", "(F8.2)"
    int32_t width = 0;    // NFW
    bool integer = false;
    bool exponent = false;
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// Works out the width from the position of the dot or, for integers, from the length: "I5" and
// "F8.2" have one width digit, "I10" and "F10.3" have two. The width is taken from the digits
// first, then the layout parser checks the format as a whole.
NumberFormat number_format(std::string_view format, int32_t format_len) {
    const std::size_t n = static_cast<std::size_t>(std::clamp<int32_t>(format_len, 0, static_cast<int32_t>(format.size())));
    const std::string f(format.substr(0, n));
    NumberFormat out;
    const char letter = f.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(f[0])));
    std::size_t dot = std::string::npos;
    if (letter == 'I') {
        out.integer = true;
        if (f.size() > 3) field_argument_stop("*F*NUMEIN: NCH>3");
    } else {
        if (letter != 'F' && letter != 'E') field_argument_stop("NUMEIN: F/I-FMT");
        out.exponent = letter == 'E';
        dot = f.find('.');
    }
    const bool one_digit = (out.integer && f.size() == 2) || dot == 2;
    const std::size_t digits = one_digit ? 1 : 2;
    if (f.size() < 1 + digits || !digit(f[1]) || (digits == 2 && !digit(f[2]))) field_argument_stop("NUMEIN: F/I-FMT");
    out.width = digits == 1 ? f[1] - '0' : (f[1] - '0') * 10 + (f[2] - '0');
    if (out.width > 19) field_argument_stop("*F*NUMEIN: NFW>19");
    if (out.width < 1) field_argument_stop("NUMEIN: F/I-FMT");
    out.text = "(" + f + ")";
    if (!Layout::try_parse(out.text)) field_argument_stop("NUMEIN: F/I-FMT");
    return out;
}

// Fills with blanks up to len and also cuts anything longer, so the result is exactly len
// characters.
std::string pad(std::string s, int32_t len) {
    s.resize(static_cast<std::size_t>(len), ' ');
    return s;
}

// Half away from zero; false when the value is no number or too large for
// the field's integer.
bool round_integer(double v, int32_t& out) {
    if (!std::isfinite(v)) return false;
    const double r = std::round(v);
    // The limit is the same on both sides, so -2147483648 is refused too. The test has to come
    // before the cast, which is undefined for values outside the int32_t range.
    if (std::fabs(r) > 2147483647.0) return false;
    out = static_cast<int32_t>(r);
    return true;
}

// The display text: the value as the field's format writes it.
std::string display_text(const NumberFormat& fmt, float value) {
    // The writer can throw LayoutError; that case ends in the same row of asterisks as an integer
    // that cannot be rounded.
    try {
        if (fmt.integer) {
            int32_t n = 0;
            if (!round_integer(value, n)) return pad(std::string(static_cast<std::size_t>(fmt.width), '*'), kDisplayLen);
            return pad(fmt_line(fmt.text, n), kDisplayLen);
        }
        if (fmt.exponent && value < 100000.0f) return pad(fmt_line("(F10.3)", value), kDisplayLen);
        return pad(fmt_line(fmt.text, value), kDisplayLen);
    } catch (const LayoutError&) {
        return pad(std::string(static_cast<std::size_t>(fmt.width), '*'), kDisplayLen);
    }
}

// Leaves out untouched on failure, so a caller keeps its old value.
bool read_real(std::string_view format, std::string_view text, float& out) {
    float v = 0.0f;
    if (fmt_read(format, text, v) != kLayoutOk || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// What was typed, read and checked. False: refused.
bool accept_number(const NumberFormat& fmt, std::string_view edit, float lower, float upper, float& result) {
    // At most 19 typed characters plus the comma make 20, which fits the 20 columns of the read
    // format.
    std::string line(edit);
    line += ',';
    // Read in double precision, so that the integer limit is tested on the
    // number typed, not on its nearest float.
    double typed = 0.0;
    if (fmt_read(fmt.exponent ? "(E20.0)" : "(F20.0)", line, typed) != kLayoutOk || !std::isfinite(typed)) return false;
    // Keeps the cast to float below in range; the largest float is about 3.4028e38.
    if (!(std::fabs(typed) <= 3.4e38)) return false;
    float x = static_cast<float>(typed);
    // In list state -1 the list's selected value replaces the typed number. It skips the entry
    // search below but still has to pass the format and the limits.
    if (mpull.list_state == -1) {
        x = mpull.selected_value;
        typed = x;
    } else if (std::abs(mpull.requested_kind) > 10) {
        // The clamp keeps the search inside the entry table whatever list_size says; an empty list
        // refuses every number. A match does not replace x by the entry: 2.0005 matches an entry 2
        // and goes on as 2.0005 to the rounding.
        const int32_t n = std::clamp(mpull.list_size, 0, MPULL::kEntries);
        bool found = false;
        for (int32_t i = 0; i < n && !found; ++i) found = std::fabs(x - mpull.value[static_cast<std::size_t>(i)]) <= 0.001f;
        if (!found) return false;
    }
    try {
        if (fmt.integer) {
            // Beyond 1E9 either way: refused, never wrapped.
            if (!(std::fabs(typed) <= 1.0e9)) return false;
            int32_t n = 0;
            if (!round_integer(typed, n)) return false;
            // Asterisks mean the number is wider than the field, for example 12345 in "I4".
            if (fmt_line(fmt.text, n).find('*') != std::string::npos) return false;
            x = static_cast<float>(n);
        } else {
            float y = 0.0f;
            if (!read_real("(E20.8)", fmt_line("(E20.8)", x), y)) return false;
            const std::string shown = fmt_line(fmt.text, y);
            if (shown.find('*') != std::string::npos) return false;
            // Reading the shown text back drops the decimals the field does not show: 3.14159 in
            // "F8.2" is shown as 3.14 and becomes 3.14.
            if (!read_real("(E20.8)", shown, x)) return false;
        }
    } catch (const LayoutError&) {
        return false;
    }
    // Tests the rounded value: with upper 5 and format "F8.1", a typed 5.04 has become 5.0 and is
    // accepted. The negated form also refuses when a limit is not a number.
    if (!(lower <= x && x <= upper)) return false;
    result = x;
    return true;
}

void draw_number(int32_t fg, int32_t bg, int32_t col, int32_t row, const NumberFormat& fmt, std::string_view display) {
    Lmprin(fg, bg, col, row, fmt.width, display, 1);
}

void draw_button(int32_t col, int32_t row, const NumberFormat& fmt, std::string_view reference, int32_t emph) {
    const int32_t none = 0;
    Lmknop(col, row, fmt.width, reference, none, emph);
}

std::string reference_text() {
    Text<kReferenceLen> t;
    Numref(t);
    return t.str();
}

// A reference set or changed gets the smallest free number of its sign; a
// number removed before is used again for a reference of the same sign.
// When every number of its sign is taken the field stays unbound and the
// user is told.
void renumber(int32_t removed) {
    int32_t& ref = loadmenu.reference;
    if (ref == 0) return;
    // With -7 removed, a new negative reference becomes -7, while a new positive one gets a free
    // number. A removed value of 0 matches neither sign, so the free number is searched.
    if ((ref < 0 && removed < 0) || (ref > 0 && removed > 0)) {
        ref = removed;
        return;
    }
    ref = field_free_reference(ref);
    if (ref == 0) field_no_free_reference();
}

}  // namespace

void Numref(std::span<char> text) {
    const int32_t ref = loadmenu.reference;
    const std::string head = ref < 0 ? std::string(" \x9A") : std::string(" V");
    for (std::size_t i = 0; i < head.size() && i < text.size(); ++i) text[i] = head[i];
    // Widened to 64 bits first, because the absolute value of the smallest int32_t does not fit
    // into 32 bits.
    const int64_t a = std::llabs(static_cast<int64_t>(ref));
    if (a > 99999) return;
    const std::string digits = std::to_string(a);
    // The digits start at index 2, so -42 gives a blank, byte 0x9A, "42". Characters behind the
    // last digit are not written, so a reused buffer keeps the tail of a longer number.
    for (std::size_t i = 0; i < digits.size() && 2 + i < text.size(); ++i) text[2 + i] = digits[i];
}

// The exits differ. The display pass sets end code 4 and leaves result alone. A pending scroll, a
// bound field passed over and a dialog that leaves the reference unchanged return the old value
// without calling Lmpull. The other ways leave the loop, redraw if needed, store result and call
// Lmpull.
void Numein(const int32_t& nspalt, const int32_t& nzeil, const int32_t& format_len, std::string_view format,
            const float& value, const float& reset, int32_t& end_code, const int32_t& flag, float& result,
            const float& lower, const float& upper) {
    // The caller may pass one variable for value, reset value and result.
    const float value_in = value;
    const float reset_in = reset;
    const float lower_in = lower;
    const float upper_in = upper;
    const int32_t col = nspalt;
    const int32_t row = nzeil;

    // The text routines and the event reader see the list area from here on
    // (a yes/no field shows "J" or "N" already in the display pass).
    lmpull_install_hooks();
    // The reference number dialog 122 removed in this field; the
    // load-transfer command hands it out again from the data block.
    int32_t removed = 0;
    loadcomm.removed_reference.store(0);
    mskcom.text_field = 0;
    mpull.selected_value = value_in;
    mpull.working_kind = lmpull_working_kind(mpull.requested_kind);
    const NumberFormat fmt = number_format(format, format_len);
    mskcom.integer_field = fmt.integer ? 1 : 0;
    loadmenu.number_format = Text<8>(fmt.text);
    std::string display = display_text(fmt, value_in);

    if (flag == 1) {
        end_code = 4;
        // When this field's own list stands at the same cell, the field is not drawn again.
        const bool open_here = mpull.working_kind != 0 && mpull.list_col == col && mpull.list_row == row;
        if (!open_here) {
            const int32_t kept = mpull.working_kind;
            // Working kind 0 means no list, so the drawing calls below run as for a field without
            // one; the kind is put back afterwards.
            mpull.working_kind = 0;
            if (loadmenu.reference != 0) {
                draw_button(col, row, fmt, reference_text(), 0);
            } else {
                draw_number(4, 5, col, row, fmt, display);
            }
            mpull.working_kind = kept;
        }
        mpull.working_kind = std::abs(mpull.requested_kind);
        Lmpull();
        return;
    }

    // Comes after the display pass has returned, and overrides the working kind derived from the
    // requested one.
    if (mpull.yes_no == 1) {
        mpull.working_kind = 1;
        mpull.list_size = 2;
        mpull.entry_width = 6;
        mpull.display[0] = Text<MPULL::kTextLen>("  JA  ");
        mpull.display[1] = Text<MPULL::kTextLen>(" NEIN ");
        mpull.entry_mark[0] = 0;
        mpull.entry_mark[1] = 0;
        mpull.value[0] = 1.0f;
        mpull.value[1] = 0.0f;
        mpull.list_col = col + 3;
        mpull.list_row = row;
    }

    const std::string backup_display = display;
    const float backup_value = value_in;
    float current = value_in;
    float res = value_in;
    Text<kDisplayLen> edit;

    for (;;) {
        bool edited = false;
        if (loadmenu.reference != 0) {
            const std::string ref_text = reference_text();
            if (skd_mqw.mask_state == 1) {
                // The edit pass goes over a bound field in its direction.
                draw_button(col, row, fmt, ref_text, 0);
                result = value_in;
                return;
            }
            int32_t code = 0, hit = 0;
            const int32_t test = 2, one = 1, none = 0;
            Lmtein(col, row, fmt.width, ref_text, none, code, test, one, hit);
            if (hit != 0) {
                draw_button(col, row, fmt, ref_text, 1);
                const int32_t before = loadmenu.reference;
                int32_t ref = before;
                qwdlg122(ref);
                draw_button(col, row, fmt, ref_text, 0);
                skd_mqw.mask_state = 1;
                loadmenu.reference = ref;
                if (ref == 0) {
                    menuit(1, 120);
                    menuit(1, 121);
                    removed = before;
                    loadcomm.removed_reference.store(before);
                    // The reference is now 0, so the next round takes the other branch and edits
                    // the field as a plain number.
                    continue;
                }
                end_code = 0;
                res = current;
                if (ref == before) {
                    result = res;
                    return;
                }
                renumber(removed);
                display = display_text(fmt, res);
                break;
            }
        } else {
            edit = Text<kDisplayLen>(display);
            Strinp(col + fmt.width - 1, col, edit, display, fmt.width, row);
            edited = true;
            // The field was unbound when input began, so a reference found here was set during
            // Strinp. It is numbered first, and the button is drawn only if a free number was
            // found.
            if (loadmenu.reference != 0) {
                renumber(removed);
                if (loadmenu.reference != 0) draw_button(col, row, fmt, reference_text(), 0);
            }
        }

        // The list must survive this return, because the program fills the newly visible entries
        // and calls the field again to complete the scroll.
        if (mpull.scroll_state > 0) {
            result = current;
            return;
        }
        end_code = mskcom.end_code;
        if (end_code > 0) {
            // Code 999 asks for the reset value and is reported to the caller as 0. The reset
            // value does not pass through accept_number.
            if (end_code == 999) {
                end_code = 0;
                res = reset_in;
            } else {
                res = current;
            }
            display = display_text(fmt, res);
            break;
        }
        end_code = 0;
        // Without an edit, as for a bound field that was not clicked, the shown text itself is
        // checked. The view into display is used up before display gets its new text.
        const std::string_view typed = edited ? edit.view().substr(0, static_cast<std::size_t>(fmt.width))
                                              : std::string_view(display).substr(0, static_cast<std::size_t>(fmt.width));
        if (accept_number(fmt, typed, lower_in, upper_in, res)) {
            display = display_text(fmt, res);
            break;
        }
        Belmsk(1);
        // Input starts over, so the working kind is derived anew and the old text and value come
        // back before the next round.
        mpull.working_kind = lmpull_working_kind(mpull.requested_kind);
        display = backup_display;
        current = backup_value;
    }

    // Mask state 2 skips the final drawing unless the end code is 1 or the list is a position
    // list.
    const bool redraw = !(skd_mqw.mask_state == 2 && end_code != 1) || mpull.position_list == 1;
    if (redraw) {
        if (loadmenu.reference != 0) {
            draw_button(col, row, fmt, reference_text(), 0);
        } else {
            draw_number(6, 5, col, row, fmt, display);
        }
    }
    result = res;
    Lmpull();
}
