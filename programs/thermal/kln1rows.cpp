// Row routines of the component list (see kln1rows.h).
#include "programs/thermal/kln1rows.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/files/layout.h"
#include "incl/kalo.h"
#include "programs/thermal/rules.h"

namespace {

// Bits of flag word 1 and flag word 2 in the component screens' numbering.
constexpr int32_t kDefined = 0x2;
// The same number can mean different things in the two flag words: 0x800 is "without layers" in
// word 1 and type bit 11 in word 2. Each mask has to be used with its own word.
constexpr int32_t kWindowKind = 0x10;
constexpr int32_t kWithoutLayers = 0x800;
constexpr int32_t kPartialK = 0x1000;
constexpr int32_t kTypeBit11 = 0x800;
constexpr int32_t kTransparent = 0x40;   // type bit 6

// Short names for header words, read and written through W(). The switches of words 2, 23 and 24
// decide together whether window rows carry a sub-kind.
constexpr int32_t kWordN = KALO::kWordComponents;
constexpr int32_t kWord2 = KALO::kWordWindowOption;
constexpr int32_t kWord13 = KALO::kWordNormalTemps;
constexpr int32_t kWord23 = KALO::kWordSimplified;
constexpr int32_t kWord24 = KALO::kWordAlteration;

// Mask-state items.
constexpr int32_t kStateMask = 1;
constexpr int32_t kStateCursorRow = 3;
constexpr int32_t kStateCursorColumn = 4;
constexpr int32_t kStateFieldRow = 6;
constexpr int32_t kStateFieldColumn = 7;

// get_state answers 0, so without a screen leave_sub_kind_column finds no match for a left edge of
// 0 or more and moves nothing.
RowScreen default_screen() {
    RowScreen s;
    s.mask_text = [](int32_t) { return Text<80>(); };
    s.print = [](int32_t, int32_t, int32_t, int32_t, std::string_view) {};
    s.button = [](int32_t, int32_t, int32_t, std::string_view, int32_t, int32_t) {};
    s.get_state = [](int32_t) { return 0; };
    s.put_state = [](int32_t, int32_t) {};
    return s;
}

// Tests the hook before calling it, as the wrappers below do, because calling an empty
// std::function throws. A screen layer may thus leave single hooks unset.
Text<80> mask_text(int32_t line) {
    const RowScreen& s = row_screen();
    return s.mask_text ? s.mask_text(line) : Text<80>();
}
void print(int32_t fg, int32_t bg, int32_t column, int32_t row, std::string_view text) {
    const RowScreen& s = row_screen();
    if (s.print) s.print(fg, bg, column, row, text);
}
// Overwrites the cells with spaces in the normal colours; callers pass the width of the text they
// want to remove.
void blank(int32_t column, int32_t row, int32_t cells) { print(1, 2, column, row, std::string(cells, ' ')); }
// Button n: text line n of the list mask.
void button(int32_t n, int32_t column, int32_t row, int32_t length, int32_t hot_key, int32_t emphasis) {
    const RowScreen& s = row_screen();
    if (!s.button) return;
    const Text<80> text = mask_text(n);
    s.button(column, row, length, text.slice(1, static_cast<std::size_t>(length)), hot_key, emphasis);
}
int32_t get_state(int32_t item) {
    const RowScreen& s = row_screen();
    return s.get_state ? s.get_state(item) : 0;
}
void put_state(int32_t item, int32_t value) {
    const RowScreen& s = row_screen();
    if (s.put_state) s.put_state(item, value);
}

// Returns a reference, so assigning to W(k) changes the header word itself.
int32_t& W(int32_t k) { return kalo.word(k); }

// A switch word: 1 becomes 0, anything else 1.
int32_t toggle(int32_t k) {
    W(k) = W(k) == 1 ? 0 : 1;
    return W(k);
}

// The count n within the table, and the last row the loops visit (n + 1
// while it exists).
int32_t count() { return std::clamp(W(kWordN), 0, KALO::kComponents); }
// Includes the row under entry, which is not yet counted: 12 components give 13, while a full
// table of 50 stays at 50.
int32_t last_row() { return std::min(count() + 1, KALO::kComponents); }

bool transparent(int32_t c) { return (kalo.type_bits(c) & kTransparent) != 0; }

// Sub-kind 41..44 from the window's orientation code 0..3.
uint8_t orientation_sub_kind(int32_t c) {
    float code = kalo.layer_value(c, 1, KALO::kLvWindowOrient);
    // The negated test sends a value that is not a number to 0 along with the negative ones.
    // Limiting before the cast matters because converting such values to an integer is undefined.
    // A code of 2.7 is cut to sub-kind 43.
    if (!(code >= 0.0f)) code = 0.0f;
    if (code > 3.0f) code = 3.0f;
    return static_cast<uint8_t>(static_cast<int32_t>(code + 41.0f));
}

// The abbreviation of a window sub-kind 41..44: slot sub-kind - 28 of mask text 19.
void show_window_sub_kind(int32_t s, int32_t c, int32_t left) {
    const int32_t sub = kalo.sub_kind(c);
    if (sub < 41 || sub > 44) return;
    const Text<80> text = mask_text(19);
    // Slots are four characters wide with three shown: sub-kind 41 reads characters 49 to 51 and
    // sub-kind 44 reads 61 to 63.
    const auto from = static_cast<std::size_t>(4 * sub - 115);
    print(6, 5, left + 35, s, text.slice(from, from + 2));
}

// Every transparent row gets its sub-kind from its orientation code.
void window_sub_kinds_on() {
    for (int32_t i = 1; i <= last_row(); ++i) {
        if (transparent(i)) kalo.sub_kind(i) = orientation_sub_kind(i);
    }
}

// Every transparent row gives its sub-kind back as orientation code (when
// the sub-kind carries one, 41..44) and loses the sub-kind. A row without
// such a sub-kind keeps the orientation code it has.
void window_sub_kinds_off(bool keep_orientation) {
    for (int32_t i = 1; i <= last_row(); ++i) {
        if (!transparent(i)) continue;
        const int32_t sub = kalo.sub_kind(i);
        // The sub-kind has to be read back before it is cleared, or the orientation chosen in the
        // list would be lost: 43 becomes code 2. With keep_orientation set, the stored code is
        // left alone.
        if (!keep_orientation && sub >= 41 && sub <= 44) {
            kalo.layer_value(i, 1, KALO::kLvWindowOrient) = static_cast<float>(sub - 41);
        }
        kalo.sub_kind(i) = 0;
    }
}

// A field in the sub-kind column moves to the name column.
void leave_sub_kind_column(int32_t left) {
    // Needed before the column is emptied, so that the current field does not stay on cells that
    // no longer take input.
    if (get_state(kStateFieldColumn) == left + 35) put_state(kStateFieldColumn, left + 5);
}

}  // namespace

RowScreen& row_screen() {
    // Built on first use and shared by all routines here; hooks assigned through the returned
    // reference take effect at the next output.
    static RowScreen screen = default_screen();
    return screen;
}

void reset_row_screen() { row_screen() = default_screen(); }

void copy_component_row(int32_t from, int32_t to) {
    // Copying a row to itself is skipped, as are rows outside the table.
    if (!KALO::valid_component(from) || !KALO::valid_component(to) || from == to) return;
    KALO& k = kalo;
    k.comp_name(to) = k.comp_name(from);
    k.kind_flags(to) = k.kind_flags(from);
    k.layer_count(to) = k.layer_count(from);
    for (int32_t j = 1; j <= 2; ++j) k.side_temp(to, j) = k.side_temp(from, j);
    k.split_layer(to) = k.split_layer(from);
    k.type_bits(to) = k.type_bits(from);
    k.sub_kind(to) = k.sub_kind(from);
    for (int32_t j = 1; j <= KALO::kClimateValues; ++j) k.climate(to, j) = k.climate(from, j);
    for (int32_t j = 1; j <= KALO::kCompValues; ++j) k.comp_value(to, j) = k.comp_value(from, j);
    k.flag3(to) = k.flag3(from);
    for (int32_t j = 1; j <= 2; ++j) k.zone_layer(to, j) = k.zone_layer(from, j);
    for (int32_t j = 1; j <= KALO::kPeriods; ++j) k.period_hours(to, j) = k.period_hours(from, j);
    for (int32_t j = 1; j <= 2; ++j) k.comp_text(to, j) = k.comp_text(from, j);
    for (int32_t j = 1; j <= KALO::kInsertValues; ++j) k.insert_value(to, j) = k.insert_value(from, j);
    k.cond_flags(to) = k.cond_flags(from);
    k.boundary_layer(to) = k.boundary_layer(from);
    for (int32_t j = 1; j <= KALO::kLayerBounds; ++j) k.layer_temp(to, j) = k.layer_temp(from, j);
    // Only the loop limit is clamped; the count itself was copied unchanged above. Layers of the
    // target beyond this limit keep their old contents, so readers must respect the layer count.
    const int32_t layers = std::clamp(k.layer_count(from), 0, KALO::kLayers);
    for (int32_t l = 1; l <= layers; ++l) {
        k.layer_text(to, l) = k.layer_text(from, l);
        k.material_code(to, l) = k.material_code(from, l);
        k.pattern(to, l) = k.pattern(from, l);
        for (int32_t v = 1; v <= KALO::kLayerValues; ++v) k.layer_value(to, l, v) = k.layer_value(from, l, v);
        for (int32_t v = 1; v <= KALO::kVapourValues; ++v) k.vapour(to, l, v) = k.vapour(from, l, v);
    }
}

bool Khbit11(const int32_t& c) {
    if (!KALO::valid_component(c)) return false;
    // Word 13 is read on each call, so the answer for a row changes with that switch although the
    // row's own data does not.
    return W(kWord13) == 0 && (kalo.type_bits(c) & kTypeBit11) != 0;
}

bool Khtypv(const int32_t& t1, const int32_t& t2) {
    // Both types must fall into the same range: 2 and 5 match, 5 and 7 do not. A type outside all
    // three ranges, such as 6, does not even match itself.
    auto within = [&](int32_t lo, int32_t hi) { return t1 >= lo && t1 <= hi && t2 >= lo && t2 <= hi; };
    return within(2, 5) || within(7, 8) || within(9, 10);
}

float Khkwer(const int32_t& c) {
    if (!KALO::valid_component(c)) return 0.0f;
    float sum = kalo.comp_value(c, KALO::kRsi) + kalo.comp_value(c, KALO::kR) + kalo.comp_value(c, KALO::kRse);
    // Keeps the division finite: a sum of 0 is replaced by 0.01 and gives k = 100.
    if (!(std::fabs(sum) >= 0.0001f)) sum = 0.01f;  // also a sum that is not a number
    const float k = 1.0f / sum;
    kalo.comp_value(c, KALO::kK) = k;
    return k;
}

void Khflag(const int32_t& c) {
    if (!KALO::valid_component(c)) return;
    int32_t& f1 = kalo.kind_flags(c);
    f1 &= ~kPartialK;
    f1 |= KALO::kKindSketchDim | KALO::kKindSketchTemp | KALO::kKindSketchText;
    const int32_t sub = kalo.sub_kind(c);
    // The side temperatures swap for type bits 7 and 8, and for a Kpbit11 row with sub-kind 33 or
    // 34. The type bits and sub-kind must therefore be set before this routine is called.
    if ((kalo.type_bits(c) & (0x80 | 0x100)) != 0 || (Kpbit11(c) && (sub == 33 || sub == 34))) {
        kalo.side_temp(c, 1) = 20;
        kalo.side_temp(c, 2) = -10;
    } else {
        kalo.side_temp(c, 1) = -10;
        kalo.side_temp(c, 2) = 20;
    }
    kalo.split_layer(c) = 1;
    kalo.type_bits(c) |= KALO::kTypeOrder;
    // All layers are cleared, not just those in the layer count, so a layer added later starts
    // without a pattern.
    for (int32_t l = 1; l <= KALO::kLayers; ++l) kalo.pattern(c, l) = 0;
}

void Khdef() {
    const int32_t n = W(kWordN);
    // The row is prepared but not counted: word n stays as it is. With n = 50 there is no row 51
    // to prepare.
    if (n < 0 || n >= KALO::kComponents) return;  // no room for a new row
    const int32_t r = n + 1;
    KALO& k = kalo;
    // A new row inherits kind, type, sub-kind and surface resistances from the last counted row,
    // so similar components can be entered one after another. An empty list starts from fixed
    // defaults.
    if (n > 0) {
        k.kind_flags(r) = k.kind_flags(n);
        k.type_bits(r) = k.type_bits(n);
        k.sub_kind(r) = k.sub_kind(n);
        k.comp_value(r, KALO::kRsi) = k.comp_value(n, KALO::kRsi);
        k.comp_value(r, KALO::kRse) = k.comp_value(n, KALO::kRse);
    } else {
        k.kind_flags(r) = 25604;  // wall, sketch text, dimension line and temperature curve
        k.type_bits(r) = 6;       // layer order and type bit 2
        k.sub_kind(r) = 1;
        k.comp_value(r, KALO::kRsi) = 0.13f;
        k.comp_value(r, KALO::kRse) = 0.04f;
    }
    k.comp_value(r, KALO::kR) = 0.0f;
    // Value 4 is k, so the inherited row starts without a result. The special values for windows
    // and Khbit11 rows further down must come after this loop.
    for (int32_t v = 4; v <= 8; ++v) k.comp_value(r, v) = 0.0f;
    // These two bits came along with the copied kind and describe the old row's state, not the new
    // one's.
    k.kind_flags(r) &= ~(kDefined | kWithoutLayers);
    k.layer_count(r) = 0;
    k.cond_flags(r) = 0;
    k.boundary_layer(r) = 0;
    k.climate(r, 1) = -100;
    k.climate(r, 2) = 200;
    if ((k.kind_flags(r) & kWindowKind) != 0) k.comp_value(r, 6) = 1.0f;
    k.type_bits(r) |= KALO::kTypeOrder;
    k.comp_name(r) = Text<23>();
    // Such a row has no layers to calculate from, so it gets a fixed k of 2.0 and counts as
    // defined at once. This has to follow the clearing of the defined bit above.
    if (Khbit11(r)) {
        k.comp_value(r, KALO::kK) = 2.0f;
        k.kind_flags(r) |= kDefined;
    }
    // Comes last because it derives the side temperatures from the type bits and sub-kind set
    // above; it also drops an inherited partial-k bit.
    Khflag(r);
}

void Khmtst(const int32_t& c, int32_t& flag) {
    flag = 0;
    if (!KALO::valid_component(c)) return;
    if ((kalo.kind_flags(c) & kWindowKind) != 0) return;
    // Type bits 5, 9 and 10 have no area-mass column.
    if ((kalo.type_bits(c) & (0x20 | 0x200 | 0x400)) != 0) return;
    if (Kpbit11(c)) return;
    // The column also needs word 13 to be other than 0 and neither method switch, word 23 or word
    // 24, to be 1.
    if (W(kWord13) == 0 || W(kWord23) == 1 || W(kWord24) == 1) return;
    flag = 1;
}

void Khrzei(const int32_t& s, const int32_t& c, const int32_t& left) {
    if (!KALO::valid_component(c)) return;
    // These rows show no surface resistances. The four blanks match the width of the F4.2 output,
    // so old figures are fully removed.
    if ((kalo.kind_flags(c) & kWindowKind) != 0 || Khbit11(c)) {
        blank(left + 38, s, 4);
        blank(left + 50, s, 4);
        return;
    }
    print(1, 2, left + 38, s, fmt_line("(F4.2)", kalo.comp_value(c, KALO::kRsi)));
    print(1, 2, left + 50, s, fmt_line("(F4.2)", kalo.comp_value(c, KALO::kRse)));
}

void Khkleg(const int32_t& c, const int32_t& top, const int32_t& left) {
    auto partial = [](int32_t i) {
        // Both bits must be set together; a partial-k row that has layers does not call for the
        // heading.
        return (kalo.kind_flags(i) & (kWithoutLayers | kPartialK)) == (kWithoutLayers | kPartialK);
    };
    const int32_t n = count();
    bool shown = false;
    for (int32_t i = 1; i <= n && !shown; ++i) shown = partial(i);
    // The uncounted row n + 1 matters only while it is the current row; otherwise leftover flags
    // in it could bring up the heading.
    if (!shown && c == n + 1 && KALO::valid_component(c)) shown = partial(c);
    if (shown) {
        const Text<80> text = mask_text(4);
        print(1, 2, left + 72, top - 4, text.slice(1, 2));
        print(1, 2, left + 70, top - 2, text.slice(5, 11));
    } else {
        blank(left + 72, top - 4, 2);
        blank(left + 70, top - 2, 7);
    }
}

void Khopt23(const int32_t& s, const int32_t& c, int32_t& option_state, const int32_t& left) {
    const int32_t w23 = toggle(kWord23);
    // Switching the method on marks the area and volume as entered; switching it off does not take
    // that back.
    if (w23 == 1) W(KALO::kWordAreaVolumeEntered) = 1;
    button(21, 40, 22, 20, 2, w23);
    button(22, 60, 22, 20, 2 - w23, W(kWord24));
    const bool row = KALO::valid_component(c);
    if (w23 == 1) {
        button(15, 21, 22, 19, 1, 1 - W(kWord13));
        // The current row is converted first so its abbreviation can be shown; window_sub_kinds_on
        // then covers the whole list and gives this row the same value again.
        if (row && transparent(c)) {
            kalo.sub_kind(c) = orientation_sub_kind(c);
            show_window_sub_kind(s, c, left);
        }
        option_state = 1;
        window_sub_kinds_on();
    } else {
        leave_sub_kind_column(left);
        if (row && transparent(c)) {
            blank(left + 35, s, 3);
            // The state changes here only when the current row is transparent; on other rows the
            // caller's value stays. Khopt24 sets its state in every case.
            option_state = 0;
        }
        window_sub_kinds_off(false);
        button(15, 21, 22, 19, 3, 1 - W(kWord13));
    }
}

void Khopt24(const int32_t& s, const int32_t& c, int32_t& option_state, const int32_t& left) {
    const int32_t w24 = toggle(kWord24);
    button(22, 60, 22, 20, 2, w24);
    button(21, 40, 22, 20, (w24 == 1 || W(kWord13) == 0) ? 1 : 2, W(kWord23));
    const bool row = KALO::valid_component(c);
    if (w24 == 1) {
        // Under this method the window sub-kinds depend on word 2 as well. Without it the option
        // state still becomes 1, but no window row changes.
        if (W(kWord2) == 1 && row && transparent(c)) {
            kalo.sub_kind(c) = orientation_sub_kind(c);
            show_window_sub_kind(s, c, left);
        }
        option_state = 1;
        if (W(kWord2) == 1) window_sub_kinds_on();
    } else {
        leave_sub_kind_column(left);
        if (row && transparent(c)) blank(left + 35, s, 3);
        option_state = 2;
        window_sub_kinds_off(false);
        // Transparent rows already have sub-kind 0 at this point, so this concerns other rows
        // only. Sub-kinds 3 and 4 fall back to 1, and the display follows; rows other than the
        // current one are not changed.
        if (row && (kalo.sub_kind(c) == 3 || kalo.sub_kind(c) == 4)) {
            kalo.sub_kind(c) = 1;
            print(6, 5, left + 35, s, mask_text(23).slice(1, 3));
        }
    }
}

void Khopt2(const int32_t& s, const int32_t& c, int32_t& option_state, const int32_t& left) {
    const int32_t w2 = toggle(kWord2);
    button(12, 54, 23, 26, 3, w2);
    // Word 2 is switched and its button redrawn in any case, but it touches window rows only while
    // word 24 is on.
    if (W(kWord24) == 1) {
        const bool row = KALO::valid_component(c);
        if (w2 == 1) {
            if (row && transparent(c)) {
                kalo.sub_kind(c) = orientation_sub_kind(c);
                show_window_sub_kind(s, c, left);
            }
            window_sub_kinds_on();
            option_state = 1;
        } else {
            leave_sub_kind_column(left);
            if (row && transparent(c)) blank(left + 35, s, 3);
            window_sub_kinds_off(true);  // the orientation code stays
            option_state = 0;
        }
    }
    put_state(kStateCursorRow, 2);
}

void Khloes(const int32_t& c) {
    if (!KALO::valid_component(c)) return;
    // The limit of 49 keeps i + 1 inside the table. With n = 5 and c = 3 the copies are 4 to 3, 5
    // to 4, 6 to 5 and 7 to 6, so the row under entry moves up too. Going upwards, each row is
    // read before it is overwritten. The count in word n is left to the caller.
    const int32_t last = std::min(count() + 1, KALO::kComponents - 1);
    for (int32_t i = c; i <= last; ++i) copy_component_row(i + 1, i);
}

void Khein(const int32_t& c) {
    if (!KALO::valid_component(c)) return;
    const int32_t first = std::min(count() + 1, KALO::kComponents - 1);
    // Runs downwards for the same reason: with n = 5 and c = 3 it copies 6 to 7, 5 to 6, 4 to 5
    // and 3 to 4. Each name cleared on the way is refilled by the next copy, so in the end only
    // row c has a blank name; its other data stays as a starting point. In a full table the old
    // row 50 is overwritten.
    for (int32_t i = first; i >= c; --i) {
        copy_component_row(i, i + 1);
        kalo.comp_name(i) = Text<23>();
    }
}

void Khknop() {
    if (W(kWord13) == 1 && W(kWord23) != 1 && W(kWord24) != 1) {
        button(13, 2, 23, 26, 8, W(KALO::kWordOption4));
        button(18, 28, 23, 26, 11, W(KALO::kWordOption6));
    } else {
        // Where the two options do not apply, their words are cleared as well as their buttons, so
        // a choice made earlier cannot go on influencing the balance, which reads option 6.
        W(KALO::kWordOption4) = 0;
        W(KALO::kWordOption6) = 0;
        button(13, 2, 23, 26, 1, 0);
        button(18, 28, 23, 26, 1, 0);
    }
    button(12, 54, 23, 26, 3, W(kWord2));
}

void Khcurs(const int32_t& r, const int32_t& k) {
    // Field and cursor are set to the same cell, so input lands where the cursor is shown.
    put_state(kStateFieldRow, r);
    put_state(kStateCursorRow, r);
    put_state(kStateFieldColumn, k);
    put_state(kStateCursorColumn, k);
    put_state(kStateMask, 2);
}

void Khttst(int32_t& message) {
    message = 0;
    // Row n + 1 is tested too, so an unfinished entry can raise the message. Within one row,
    // Khbit11 is asked before Kpbit11.
    for (int32_t i = 1; i <= last_row(); ++i) {
        if (Khbit11(i)) {
            message = -117;
            return;
        }
        if (Kpbit11(i)) {
            message = -137;
            return;
        }
    }
}
