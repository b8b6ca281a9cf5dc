/*
 * Edits, on mask 60, a layer range of one component made of two zones side by side. Kln1wr checks
 * its arguments, installs the screen hook and runs an EditScreen. Its run() draws the fixed parts
 * and then loops, each handler returning the step that follows. The table kCells gives the order
 * of input and at_ walks through it. Confirmed entries go straight into kalo, so the copy taken at
 * the start is what Escape compares with and puts back. Labels come from the current mask, which
 * must stay mask 60 meanwhile.
 */
#include "programs/kalon1/kln1wr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "framework/files/layout.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/mask_button.h"

namespace {

// Messages of the screen.
constexpr int32_t kMsgLength = -3;
constexpr int32_t kMsgNegative = -7;
constexpr int32_t kMsgDiscard = -36;
constexpr int32_t kMsgLayerNumber = -73;
constexpr int32_t kMsgNoLayers = -94;
constexpr int32_t kMsgNoConductivity = -96;
constexpr int32_t kMsgNoResistance = -97;
constexpr int32_t kMsgFieldHelp = -103;
constexpr int32_t kMsgNoThickness = -123;

constexpr int32_t kMask = 60;
constexpr int32_t kColumnBase = 4;
constexpr int32_t kRowBase = 5;

// Below this a value counts as 0.
constexpr float kTiny = 0.0001F;

// A button of mask 60: its line, cell, width and hot-key position.
using Button = MaskButton;
constexpr Button kAirButton{15, 5, 22, 30, 23};

// What belongs to one zone.
struct Zone {
    int32_t on_bit;       // range-word bit: the zone is on
    int32_t r_bit;        // range-word bit: its resistance is entered
    int32_t first_value;  // supplementary values first .. first + 3
    int32_t text;         // component text 1 or 2
    int32_t col;          // column of its cells
    int32_t fill_col;     // first column of its area
    Button button;
};
// Within a zone's four values, offsets 0 and 1 are the lengths, 2 the conductivity and 3 the
// resistance, so zone A holds values 1 to 4 and zone B 5 to 8. The cell columns differ by 58 - 23
// = 35, the same as kZoneOffset for the labels.
constexpr std::array<Zone, 2> kZones{{
    {KALO::kF3Insert1, KALO::kF3Insert1R, 1, 1, 23, 10, {1, 15, 13, 12, 2}},
    {KALO::kF3Insert2, KALO::kF3Insert2R, 5, 2, 58, 44, {2, 51, 13, 11, 2}},
}};
constexpr int32_t kZoneOffset = 35;  // Kwrkop: zone B's labels right of zone A's
constexpr int32_t kZoneTop = 15;     // first row of a zone's cells

// The cells in input order: the two range layers, then per zone its two
// text halves, its two lengths and the entered one of conductivity and
// resistance.
enum class Kind { range_layer, text_half, length, entered };
// zone has two meanings. For a range-layer cell it is 1 or 2 and must not index kZones, where 2
// lies past the end; code that takes any cell has to look at kind first.
struct Cell {
    Kind kind;
    int32_t zone;  // 0 or 1; the range layer 1 or 2 for a range-layer cell
    int32_t part;  // text half or length 1 or 2
};
// first_cell() and the offsets used in finish(), toggle_zone() and take_entered() depend on this
// order: in a zone's five cells, 0 and 1 are the text halves, 2 and 3 the lengths, 4 the entered
// value.
constexpr std::array<Cell, 12> kCells{{
    {Kind::range_layer, 1, 0},
    {Kind::range_layer, 2, 0},
    {Kind::text_half, 0, 1},
    {Kind::text_half, 0, 2},
    {Kind::length, 0, 1},
    {Kind::length, 0, 2},
    {Kind::entered, 0, 0},
    {Kind::text_half, 1, 1},
    {Kind::text_half, 1, 2},
    {Kind::length, 1, 1},
    {Kind::length, 1, 2},
    {Kind::entered, 1, 0},
}};
constexpr int32_t kCellCount = static_cast<int32_t>(kCells.size());
// The first of a zone's five cells.
constexpr int32_t first_cell(std::size_t z) { return z == 0 ? 2 : 7; }
constexpr int32_t kRangeRow = 9;       // range layer 1; layer 2 one row lower
constexpr int32_t kRangeCol = 51;
constexpr int32_t kHalfLen = 15;

// What the screen may change, as it was on entry.
struct Copy {
    std::array<float, KALO::kInsertValues> values{};
    int32_t range_word = 0;
    std::array<int32_t, 2> layers{};
    std::array<Text<30>, 2> texts;
};

// Serves for the state on entry and, in changed(), for the present one. Whatever the screen can
// alter has to appear here, in put_copy() and in changed(), or Escape would miss the change or
// fail to undo it.
Copy take_copy(int32_t c) {
    Copy k;
    for (int32_t i = 1; i <= KALO::kInsertValues; ++i) k.values[static_cast<std::size_t>(i - 1)] = kalo.insert_value(c, i);
    k.range_word = kalo.flag3(c);
    k.layers = {kalo.zone_layer(c, 1), kalo.zone_layer(c, 2)};
    k.texts = {kalo.comp_text(c, 1), kalo.comp_text(c, 2)};
    return k;
}

void put_copy(int32_t c, const Copy& k) {
    for (int32_t i = 1; i <= KALO::kInsertValues; ++i) kalo.insert_value(c, i) = k.values[static_cast<std::size_t>(i - 1)];
    kalo.flag3(c) = k.range_word;
    kalo.zone_layer(c, 1) = k.layers[0];
    kalo.zone_layer(c, 2) = k.layers[1];
    kalo.comp_text(c, 1) = k.texts[0];
    kalo.comp_text(c, 2) = k.texts[1];
}

// A value that is not a number counts as changed.
bool same_value(float a, float b) { return std::fabs(a - b) <= kTiny; }

bool changed(int32_t c, const Copy& k) {
    const Copy now = take_copy(c);
    for (std::size_t i = 0; i < now.values.size(); ++i) {
        if (!same_value(now.values[i], k.values[i])) return true;
    }
    return now.range_word != k.range_word || now.layers != k.layers || now.texts[0].view() != k.texts[0].view() ||
           now.texts[1].view() != k.texts[1].view();
}

// Kpdick shows the range thickness through the rules' screen hook; the
// screen writes it as Fnw does, in colours 1 on 2, for as long as it runs.
class ScreenHook {
public:
    // The previous hook is moved out before the new one goes in, and the destructor puts it back.
    // Copying is forbidden because a second object would write the saved hook back a second time.
    ScreenHook() : saved_(std::move(rule_screen_hook())) {
        rule_screen_hook() = [](int32_t column, int32_t row, std::string_view text) {
            Fnw(column, row, static_cast<int32_t>(text.size()), text);
        };
    }
    ~ScreenHook() { rule_screen_hook() = std::move(saved_); }
    ScreenHook(const ScreenHook&) = delete;
    ScreenHook& operator=(const ScreenHook&) = delete;

private:
    RuleScreenHook saved_;
};

enum class Step { cell, buttons, arrow, escape, finish, leave };

class EditScreen {
public:
    EditScreen(int32_t c, int32_t n) : c_(c), n_(n), file_(kalo.mask_file(1)) {}

    void run() {
        // The copy comes before initial_values() and reset_range_layers(), so discarding on Escape
        // also undoes what these two wrote. The mask is read before the texts because msktxt takes
        // them from the current mask.
        copy_ = take_copy(c_);
        rdmsk(file_, kMask);
        for (int32_t i = 0; i < 3; ++i) text_line(4 + i, 26, 8 + i, 24);
        text_line(14, 26, 11, 40);
        // finish() sets this bit for a range with a zone on and clears it when both are off, so a
        // component left without a zone starts again from the initial values.
        if ((kalo.flag3(c_) & KALO::kF3TwoPart) == 0) initial_values();
        reset_range_layers();
        range_thickness();
        Lmtum2(5, 22, 4, 74, 32, Text<1>().view());
        for (std::size_t z = 0; z < kZones.size(); ++z) {
            button(kZones[z].button, zone_on(z));
            if (zone_on(z)) Kwrkop(kColumnBase, kRowBase, static_cast<int32_t>(z));
        }
        button(kAirButton, air_counts());

        Step step = Step::cell;
        at_ = 0;
        for (;;) {
            switch (step) {
                case Step::cell: step = cell(); break;
                case Step::buttons: step = buttons(); break;
                case Step::arrow: step = arrow(); break;
                case Step::escape: step = escape(); break;
                case Step::finish: step = finish(); break;
                case Step::leave: return;
            }
        }
    }

private:
    int32_t& word() { return kalo.flag3(c_); }
    bool zone_on(std::size_t z) const { return (kalo.flag3(c_) & kZones[z].on_bit) != 0; }
    bool r_entered(std::size_t z) const { return (kalo.flag3(c_) & kZones[z].r_bit) != 0; }
    bool air_counts() const { return (kalo.flag3(c_) & KALO::kF3AirCounts) != 0; }
    float& value(int32_t i) { return kalo.insert_value(c_, i); }

    void text_line(int32_t line, int32_t col, int32_t row, int32_t width) {
        Lmprin(1, 2, col, row, width, msktxt(line).slice(1, static_cast<std::size_t>(width)), 0);
    }
    static void button(const Button& b, bool emphasised) { draw_mask_button(b, emphasised); }
    static bool hit(const Button& b) { return mask_button_hit(b); }

    // A component without a complete range: zone A on, air layers counted,
    // the range 1 to 1, every value 0 and both texts blank.
    void initial_values() {
        // The mask after the OR clears zone B and both resistance bits and leaves the other bits
        // alone. Each zone therefore begins with its conductivity as the entered value.
        word() = (word() | KALO::kF3Insert1 | KALO::kF3AirCounts) &
                 ~(KALO::kF3Insert2 | KALO::kF3Insert1R | KALO::kF3Insert2R);
        kalo.zone_layer(c_, 1) = 1;
        kalo.zone_layer(c_, 2) = 1;
        for (int32_t i = 1; i <= KALO::kInsertValues; ++i) value(i) = 0.0F;
        kalo.comp_text(c_, 1) = Text<30>();
        kalo.comp_text(c_, 2) = Text<30>();
    }
    void reset_range_layers() {
        // One layer out of range resets both. A first layer above the second is left alone,
        // because finish() sorts the two.
        const int32_t a = kalo.zone_layer(c_, 1), b = kalo.zone_layer(c_, 2);
        if (a < 1 || a > n_ || b < 1 || b > n_) {
            kalo.zone_layer(c_, 1) = 1;
            kalo.zone_layer(c_, 2) = 1;
        }
    }

    // ---- range thickness and derived values ------------------------------

    // Kpdick with its output on the screen; a status shows dashes as the
    // thickness. The derived value of each zone that is on is shown again.
    int32_t range_thickness() {
        // The status is handed back, not reported: take() turns it into a message, while run() and
        // the buttons leave it at the dashes, at column 4 + 44 = 48 and row 5 + 6 = 11.
        int32_t status = 0;
        Kpdick(kColumnBase, kRowBase, c_, status);
        if (status != 0) Lmprin(1, 2, kColumnBase + 44, kRowBase + 6, 5, "-----", 0);
        for (std::size_t z = 0; z < kZones.size(); ++z) {
            if (zone_on(z)) show_derived(z);
        }
        return status;
    }
    // Conductivity on row 19, resistance on row 20: the one not entered.
    void show_derived(std::size_t z) {
        const Zone& zone = kZones[z];
        const bool r = r_entered(z);
        // The counterpart of value_index(): with the conductivity of zone A entered, this takes
        // value 1 + 3 = 4 on row 5 + 15 = 20; with the resistance entered, value 3 on row 19. Zero
        // or not a number shows as dashes.
        const float v = value(zone.first_value + (r ? 2 : 3));
        const int32_t row = kRowBase + (r ? 14 : 15);
        const std::string text = std::fabs(v) <= kTiny || std::isnan(v) ? std::string("------") : fmt_line("(F6.3)", v);
        Lmprin(1, 2, zone.col, row, 6, text, 0);
    }

    // ---- cells -------------------------------------------------------------

    bool active(int32_t i) const {
        const Cell& k = kCells[static_cast<std::size_t>(i)];
        return k.kind == Kind::range_layer || zone_on(static_cast<std::size_t>(k.zone));
    }
    // Supplementary value of a number cell of a zone.
    int32_t value_index(const Cell& k) const {
        const Zone& zone = kZones[static_cast<std::size_t>(k.zone)];
        // The second length of zone B is 5 + 2 - 1 = value 6, its entered resistance 5 + 3 = value
        // 8.
        if (k.kind == Kind::length) return zone.first_value + k.part - 1;
        return zone.first_value + (r_entered(static_cast<std::size_t>(k.zone)) ? 3 : 2);
    }
    int32_t cell_row(const Cell& k) const {
        switch (k.kind) {
            case Kind::range_layer: return kRangeRow + k.zone - 1;
            case Kind::text_half: return kZoneTop + k.part - 1;
            case Kind::length: return kZoneTop + 1 + k.part;
            case Kind::entered: return r_entered(static_cast<std::size_t>(k.zone)) ? kZoneTop + 5 : kZoneTop + 4;
        }
        return 0;
    }
    int32_t cell_col(const Cell& k) const {
        return k.kind == Kind::range_layer ? kRangeCol : kZones[static_cast<std::size_t>(k.zone)].col;
    }

    // Edits (or, in the display pass, draws) cell i; the end code comes back.
    // A confirmed number is in number_, a confirmed text half in half_.
    int32_t edit(int32_t i, int32_t flag) {
        const Cell& k = kCells[static_cast<std::size_t>(i)];
        const int32_t col = cell_col(k), row = cell_row(k);
        mpull.help_text = kMsgFieldHelp;
        int32_t end = 0;
        if (k.kind == Kind::text_half) {
            const auto from = static_cast<std::size_t>((k.part - 1) * kHalfLen + 1);
            const std::string_view shown = kalo.comp_text(c_, kZones[static_cast<std::size_t>(k.zone)].text)
                                               .slice(from, from + kHalfLen - 1);
            half_ = Text<kHalfLen>(shown);
            float unused = 0.0F;
            Fne(col, row, kHalfLen, shown, 0.0F, "S", 0.0F, shown, end, flag, unused, half_);
            return end;
        }
        const bool layer = k.kind == Kind::range_layer;
        const float v = layer ? static_cast<float>(kalo.zone_layer(c_, k.zone)) : value(value_index(k));
        number_ = v;
        Text<1> unused;
        Fne(col, row, 4, layer ? "F2.0" : "F6.3", v, "N", v, "", end, flag, number_, unused);
        return end;
    }
    // Passes its own flag of 1 instead of flag_, so drawing does not disturb the pass the screen
    // is in. edit() still overwrites number_ or half_; a caller that needs the confirmed value
    // must copy it first, as take_entered() does.
    void draw_cell(int32_t i) {
        const int32_t display = 1;
        edit(i, display);
    }

    Step next_cell() {
        for (++at_; at_ < kCellCount; ++at_) {
            if (active(at_)) return Step::cell;
        }
        return Step::buttons;
    }
    Step previous_cell() {
        for (int32_t i = at_ - 1; i >= 0; --i) {
            if (active(i)) {
                at_ = i;
                return Step::cell;
            }
        }
        return Step::cell;  // range layer 1 stays
    }

    Step cell() {
        if (at_ >= kCellCount) return Step::buttons;
        if (!active(at_)) return next_cell();
        const int32_t end = edit(at_, flag_);
        // Code 0 is a confirmed value and the one case that stores anything, through take(); a
        // refused value keeps the cell. The other codes drop what was typed: 1 goes to the closing
        // stop, 2 back, 3 to Escape, 5 to range layer 1, the rest one cell on.
        switch (end) {
            case 0: return take(at_) ? next_cell() : Step::cell;
            case 1: return Step::arrow;
            case 2: return previous_cell();
            case 3: return Step::escape;
            case 5: at_ = 0; return Step::cell;
            default: return next_cell();
        }
    }

    // The cell rules for a confirmed value; false keeps the cell.
    bool take(int32_t i) {
        const Cell& k = kCells[static_cast<std::size_t>(i)];
        const auto z = static_cast<std::size_t>(k.zone);
        switch (k.kind) {
            case Kind::range_layer: {
                // Rounded to a whole number first. The negated comparison also refuses a value
                // that is not a number; with n = 5, both 0 and 6 are refused.
                const float r = std::nearbyint(number_);
                if (!(r >= 1.0F && r <= static_cast<float>(n_))) {
                    Kpmeld(kMsgLayerNumber);
                    return false;
                }
                // Kpdick is given the component and not the layer, so the new number has to be in
                // kalo first. A status is reported, but the layer is kept and input moves on.
                kalo.zone_layer(c_, k.zone) = static_cast<int32_t>(r);
                const int32_t status = range_thickness();
                if (status != 0) Kpmeld(status);
                return true;
            }
            case Kind::text_half: {
                const auto from = static_cast<std::size_t>((k.part - 1) * kHalfLen + 1);
                kalo.comp_text(c_, kZones[z].text).set_slice(from, from + kHalfLen - 1, half_.view());
                return true;
            }
            case Kind::length:
                if (!(number_ >= kTiny)) {
                    Kpmeld(kMsgLength);
                    return false;
                }
                value(value_index(k)) = number_;
                return true;
            case Kind::entered: return take_entered(z);
        }
        return true;
    }

    // Conductivity or resistance: a value of 0 switches the zone to the
    // other entry; the derived one follows from the range thickness.
    bool take_entered(std::size_t z) {
        const Zone& zone = kZones[z];
        // Both are fixed before anything changes: the toggle below alters what r_entered()
        // returns, and draw_cell() overwrites number_.
        const bool r = r_entered(z);
        const float v = number_;
        // Values a little below 0 count as 0: -0.00005 passes and switches the entry, -0.001 is
        // refused.
        if (std::isnan(v) || (r ? v < -kTiny : v <= -kTiny)) {
            Kpmeld(kMsgNegative);
            return false;
        }
        float& lambda = value(zone.first_value + 2);
        float& resistance = value(zone.first_value + 3);
        const float thickness = value(KALO::kZoneThickness);
        const bool zero = std::fabs(v) <= kTiny;
        // With a thickness of 0.2, an entered conductivity of 0.04 gives the resistance 0.2 / 0.04
        // = 5, and an entered resistance of 5 gives back 0.2 / 5 = 0.04. A value that counts as 0
        // is kept out of the division, and the derived value becomes 0.
        if (!r) {
            lambda = v;
            resistance = zero ? 0.0F : thickness / v;
        } else if (!zero) {
            resistance = v;
            lambda = thickness / v;
        } else {
            lambda = 0.0F;
            resistance = 0.0F;
        }
        if (zero) {
            // From here cell_row() and value_index() answer for the other entry, so draw_cell()
            // draws the field on its new row and show_derived() puts dashes on the old one. Input
            // still moves on; the new entry is reached by going back or through finish().
            word() ^= zone.r_bit;
            // The cell entered from now on shows its value as a field.
            draw_cell(first_cell(z) + 4);
        }
        show_derived(z);
        return true;
    }

    // ---- buttons -----------------------------------------------------------

    Step buttons() {
        if (flag_ == 1) return Step::arrow;  // the display pass: the arrow arms the edit pass
        // A hit does not end the tests, and the closing stop follows in any case, so a zone just
        // switched on is not entered at once.
        for (std::size_t z = 0; z < kZones.size(); ++z) {
            if (hit(kZones[z].button)) toggle_zone(z);
        }
        if (hit(kAirButton)) {
            word() ^= KALO::kF3AirCounts;
            button(kAirButton, air_counts());
            range_thickness();
        }
        return Step::arrow;
    }

    void toggle_zone(std::size_t z) {
        const Zone& zone = kZones[z];
        word() ^= zone.on_bit;
        Lmfill(kZoneTop, zone.fill_col, 6, 30, 2);
        const bool on = zone_on(z);
        button(zone.button, on);
        if (on) {
            Kwrkop(kColumnBase, kRowBase, static_cast<int32_t>(z));
            const int32_t first = first_cell(z);
            for (int32_t i = first; i < first + 5; ++i) draw_cell(i);
            range_thickness();
            return;
        }
        // Switching off empties the text and the four values at once, and switching on again does
        // not bring them back; discarding on Escape does. The resistance bit stays, so the zone
        // returns with the same kind of entry.
        kalo.comp_text(c_, zone.text) = Text<30>();
        for (int32_t i = zone.first_value; i < zone.first_value + 4; ++i) value(i) = 0.0F;
        // A click search that started in the zone's cells would find none
        // of them again: it goes on at range layer 1.
        int32_t row = 0, col = 0;
        const int32_t get = 2, put = 1;
        Lmgpma(get, mask_item_field_row, row);
        Lmgpma(get, mask_item_field_col, col);
        const bool left = col < 40;
        // A field at row 17, column 23 lies in zone A: when A goes off, the position becomes row
        // 9, column 51; when B goes off, it stays.
        if (row >= 12 && row <= 24 && (z == 0 ? left : !left)) {
            row = kRangeRow;
            col = kRangeCol;
            Lmgpma(put, mask_item_field_row, row);
            Lmgpma(put, mask_item_field_col, col);
        }
    }

    // ---- closing stop, finishing, escape ----------------------------------

    Step arrow() {
        mpull.help_text = kMsgFieldHelp;
        int32_t end = 0;
        Endc(flag_, end);
        switch (end) {
            case 2:
                // Searches back for the last open cell: with zone B off, cells 11 to 7 are skipped
                // and at_ stops at 6. Range layer 2, cell 1, is open in any case.
                for (at_ = kCellCount - 1; at_ > 0 && !active(at_); --at_) {
                }
                return Step::cell;
            case 3: return Step::escape;
            case 4: return Step::arrow;
            case 5: at_ = 0; return Step::cell;
            default: return Step::finish;
        }
    }

    Step back_to(int32_t cell, int32_t message) {
        Kpmeld(message);
        at_ = cell;
        return Step::cell;
    }

    Step finish() {
        // Checks again what the cells checked, because a cell can be left unconfirmed and new
        // values start at 0. The first failure decides, zone A before zone B and lengths before
        // the entered value. A missing conductivity in zone B leads to cell 7 + 4 = 11.
        bool any = false;
        for (std::size_t z = 0; z < kZones.size(); ++z) {
            if (!zone_on(z)) continue;
            any = true;
            const Zone& zone = kZones[z];
            const int32_t first = first_cell(z);
            if (!(value(zone.first_value) >= kTiny)) return back_to(first + 2, kMsgLength);
            if (!(value(zone.first_value + 1) >= kTiny)) return back_to(first + 3, kMsgLength);
            if (!r_entered(z) && !(value(zone.first_value + 2) >= kTiny)) return back_to(first + 4, kMsgNoConductivity);
            if (r_entered(z) && !(value(zone.first_value + 3) >= kTiny)) return back_to(first + 4, kMsgNoResistance);
        }
        if (any && !(value(KALO::kZoneThickness) >= kTiny)) {
            Kpmeld(kMsgNoThickness);
            return Step::arrow;
        }
        if (!any) {
            word() &= ~KALO::kF3TwoPart;
            return Step::leave;
        }
        word() |= KALO::kF3TwoPart;
        const int32_t a = kalo.zone_layer(c_, 1), b = kalo.zone_layer(c_, 2);
        // The two layers may stand in either order: 5 and 2 give layers 2 to 5. The limits 1 and n
        // bound the index.
        for (int32_t j = std::max(1, std::min(a, b)); j <= std::min(n_, std::max(a, b)); ++j) {
            if (std::fabs(kalo.layer_value(c_, j, KALO::kLvKind) - 1.0F) < 0.1F) {
                Kpmeld(kMsgRAloneInZone);
                return Step::arrow;
            }
        }
        return Step::leave;
    }

    Step escape() {
        // Without a change there is no question. If the user declines to discard, the entries stay
        // and the closing stop comes up again.
        if (!changed(c_, copy_)) return Step::leave;
        Lmpaco(0);
        if (Kpjane(15, 17, 5, 45, kMsgDiscard)) {
            int32_t normal = 1;
            const int32_t put = 1;
            Lmgpma(put, mask_item_state, normal);
            put_copy(c_, copy_);
            return Step::leave;
        }
        Lmpaco(1);
        return Step::arrow;
    }

    int32_t c_;
    int32_t n_;
    Text<12> file_;
    Copy copy_;
    // 1 stands for the display pass. cell() and arrow() hand this same flag to Fne and Endc, and
    // buttons() tests it.
    int32_t flag_ = 1;
    int32_t at_ = 0;
    float number_ = 0.0F;
    Text<kHalfLen> half_;
};

}  // namespace

void Kwrkop(const int32_t& column, const int32_t& row, const int32_t& zone) {
    if (zone != 0 && zone != 1) return;
    const int32_t col = column + zone * kZoneOffset;
    auto label = [](int32_t line, int32_t at_col, int32_t at_row, int32_t width) {
        Lmprin(1, 2, at_col, at_row, width, msktxt(line).slice(1, static_cast<std::size_t>(width)), 0);
    };
    label(16, col + 6, row + 10, 12);
    for (int32_t i = 0; i < 4; ++i) label(7 + i, col + 6, row + 12 + i, 12);
    label(11, col + 26, row + 12, 1);
    label(11, col + 26, row + 13, 1);
    label(12, col + 26, row + 14, 4);
    label(13, col + 26, row + 15, 5);
}

void Kln1wr(int32_t& c, int32_t& n) {
    if (!KALO::valid_component(c) || n < 0 || n > KALO::kLayers) {
        Kpmeld(kMsgBadData);
        return;
    }
    if (n == 0) {
        Kpmeld(kMsgNoLayers);
        return;
    }
    // Has to live for the whole run, since Kpdick writes the thickness through it; the earlier
    // hook returns when the function ends.
    const ScreenHook hook;
    EditScreen(c, n).run();
}
