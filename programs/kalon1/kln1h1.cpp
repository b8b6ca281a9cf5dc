/*
 * Checks a finished component list and runs the window-area and summer tests that depend on it,
 * with KALO as the shared state: its header reals and words carry sums, ratios and pass marks from
 * one step to the next. The list check stops at its first failure, while the limit check reports
 * each component that fails and goes on. The facade screen is one step machine serving two masks,
 * in which the rows write opaque areas and ratios that the summer test then multiplies with mean
 * values. Messages go through a replaceable set of callbacks, so the checks also run without a
 * screen.
 */
#include "programs/kalon1/kln1h1.h"

#include <algorithm>
#include <cmath>

#include "framework/files/layout.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/input/lmhelp.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "programs/thermal_screen/egawinf.h"
#include "programs/kalon1/kln1f.h"
#include "programs/thermal/klnb.h"
#include "programs/thermal/kln1rows.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/workfile.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/mask_button.h"

namespace {

// Messages.
constexpr int32_t kMsgEmptyList = -5;
constexpr int32_t kMsgUndefined = -8;
constexpr int32_t kMsgKNotPositive = -43;
constexpr int32_t kMsgBlankName = -54;
constexpr int32_t kMsgSameName = -55;
constexpr int32_t kMsgAboveLimit = -89;
constexpr int32_t kMsgPartialKOpaque = -91;
constexpr int32_t kMsgNegativeG = -131;
constexpr int32_t kMsgOnlyBit11 = -138;
constexpr int32_t kMsgVentilatedRse = -139;
constexpr int32_t kMsgNoWindowArea = -150;
constexpr int32_t kMsgMeanWindowK = -151;
constexpr int32_t kMsgNotPositive = -3;
constexpr int32_t kMsgNegative = -7;
constexpr int32_t kMsgSummer = -47;

// Limits.
constexpr float kMinWindowArea = 0.001F;
constexpr float kVentilatedRse = 0.08F;
constexpr float kMaxPartialK = 0.35F;
constexpr float kMaxMeanWindowK = 0.7F;
constexpr float kMinThickness = 0.0001F;
// A facade row counts as having windows only above this area; it also decides whether Fenflg opens
// its screen.
constexpr float kMinFacadeWindow = 0.0001F;
constexpr float kMinAV = 0.001F;
constexpr float kMinVolumeShown = 0.01F;
constexpr float kMaxSummer = 0.25F;
// Divides the demand per volume to give the second figure on mask 57: 16 per volume is shown as
// 50.
constexpr float kAreaPerVolume = 0.32F;
constexpr float kOrientTolerance = 0.01F;

constexpr int32_t kSlot = 1;
constexpr int32_t kListMask = 11;
constexpr int32_t kBit11 = 0x800;   // flag word 2: the type of bit 11
constexpr int32_t kTransparent = 0x40;

// Header reals per orientation code 0..3.
constexpr std::array<int32_t, 4> kWindowArea{16, 17, 18, 32};
// Same index as the window areas: code 2 adds its area to real 18 and its k times area to real 21.
// Code 3 breaks the consecutive numbering in both tables, so the index cannot be computed from the
// code.
constexpr std::array<int32_t, 4> kWindowKA{19, 20, 21, 33};
// Per code 1..3 (index code - 1).
constexpr std::array<int32_t, 3> kOpaqueArea{11, 12, 30};
// Indexed by code - 1 because north has no facade row, while the window areas are indexed by the
// code itself; mixing the two shifts a row to its neighbour.
constexpr std::array<int32_t, 3> kRatio{24, 25, 35};
constexpr std::array<int32_t, 3> kMeanGZ{26, 27, 36};
constexpr int32_t kRealMeanK = 76;
constexpr int32_t kRealA = 80;
constexpr int32_t kRealV = 81;

int32_t word(int32_t k) { return kalo.word(k); }
// A quotient of values from a file may not be a number: it is stored as 0.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }
// Returns a reference into the header, so an assignment through it changes the calculation data
// directly.
float& real(int32_t k) { return kalo.real(k); }

bool is_window(int32_t c) { return kalo.has_kind(c, KALO::kKindWindow); }
float orientation(int32_t c) { return kalo.layer_value(c, 1, KALO::kLvWindowOrient); }
// The orientation code 0..3 the window's value stands for, -1 for none.
int32_t orientation_code(int32_t c) {
    // A value of 2.005 gives code 2, while 1.5 gives -1. The sums and means skip windows with -1.
    const float o = orientation(c);
    for (int32_t code = 0; code <= 3; ++code) {
        if (std::fabs(o - static_cast<float>(code)) < kOrientTolerance) return code;
    }
    return -1;
}

ShownValue number_at(int32_t col, int32_t row, int32_t width, const char* layout, int32_t n) {
    return {col, row, width, Text<80>(fmt_line(layout, n))};
}
ShownValue real_at(int32_t col, int32_t row, int32_t width, const char* layout, float v) {
    return {col, row, width, Text<80>(fmt_line(layout, v))};
}

// ---- the screen defaults --------------------------------------------------

void show_values(int32_t message, const ShownValues& values) {
    // The message number must be in place before the window is built and is reset at the end. The
    // values are printed after Lmhelp so that they land in the finished message window.
    mpull.help_text = message;
    Belmsk(1);
    Lmpaco(0);
    Lmhelp(1);
    for (int32_t i = 0; i < values.count; ++i) {
        const ShownValue& v = values.value[static_cast<std::size_t>(i)];
        Lmprin(17, 18, v.col, v.row, v.width, v.text.slice(1, static_cast<std::size_t>(v.width)), 1);
    }
    Lmtama();
    mpull.help_text = 0;
    mpull.help_picture = 0;
    Lmpaco(1);
}

void window_detail(int32_t c) {
    savwin(kSlot);
    // Both words are 0 or 1 switches, so the frame has 12 rows as soon as one of the methods is
    // on, leaving a row for the area field.
    const int32_t rows = 11 + std::max(word(KALO::kWordSimplified), word(KALO::kWordAlteration));
    Lmfens(7, 11, rows, 57);
    Kln1f(c);
    // The detail screen may have changed the window's values, so the equivalent k is derived anew
    // before the list comes back.
    Kpkeq(c);
    reswin(kSlot);
    // Kln1f reads mask 16, and msktxt and mskpar answer from the mask read last; without this the
    // list would go on with the captions of the detail screen.
    rdmsk(kalo.mask_file(1), kListMask);
}

Kln1h1Display screen_display() {
    Kln1h1Display d;
    d.message = [](int32_t m) { Kpmeld(m); };
    d.prompt = [](int32_t m, const ShownValue& v) { Kpzeil(m, v.col, v.row, v.width, v.text.view()); };
    d.values = show_values;
    d.window_detail = window_detail;
    return d;
}

// Fetched again at each use, so a replaced callback takes effect at once.
Kln1h1Display& display() { return kln1h1_display(); }

// ---- Kln1h1 -----------------------------------------------------------------

// Characters 1 to 11 of an old material code that carries a density in
// parentheses.
void repair_old_codes(int32_t n) {
    for (int32_t c = 1; c <= n; ++c) {
        // Windows and components without layers have no build-up whose material codes could need
        // the repair.
        if (kalo.has_kind(c, KALO::kKindWindow | KALO::kKindNoLayers)) continue;
        // The stored count is clamped before it serves as a loop bound, so a bad value cannot
        // index past the layer table.
        const int32_t layers = std::clamp(kalo.layer_count(c), 0, KALO::kLayers);
        for (int32_t l = 1; l <= layers; ++l) {
            Text<27>& code = kalo.material_code(c, l);
            // The parenthesis is searched in characters 1 to 10, but 11 are overwritten; the rest
            // of the code stays.
            if (code.slice(1, 10).find('(') != std::string_view::npos) code.set_slice(1, 11, "      0    ");
        }
    }
}

bool window_area_required(int32_t c) {
    // Here north windows need an area too, since the mean k is taken over all four orientations.
    if (word(KALO::kWordSimplified) == 1) return true;
    // Above 0.5 means codes 1 to 3; north has no facade row and so needs no area here. The value
    // is meaningful only for a window, which the caller tests as well.
    return word(KALO::kWordAlteration) == 1 && word(KALO::kWordWindowOption) == 1 && orientation(c) > 0.5F;
}

bool fail_message(int32_t m) {
    // Returns false so that a check can report and stop in one statement.
    display().message(m);
    return false;
}
bool fail_prompt(int32_t m, const ShownValue& v) {
    display().prompt(m, v);
    return false;
}

// The sketch bit: a layered component whose every layer has a thickness.
void set_sketch_bit(int32_t c) {
    int32_t& flags = kalo.kind_flags(c);
    // Cleared first, so each early return below leaves the component without a sketch.
    flags &= ~KALO::kKindSketch;
    if (is_window(c) || Khbit11(c)) return;
    const int32_t layers = kalo.layer_count(c);
    if (layers < 1 || layers > KALO::kLayers) return;
    for (int32_t l = 1; l <= layers; ++l) {
        // The negated comparison also rejects a thickness that is not a number.
        if (!(kalo.layer_value(c, l, KALO::kLvThickness) >= kMinThickness)) return;
    }
    flags |= KALO::kKindSketch;
}

// Steps 1 to 13 for component c; false when a check failed (and was shown).
bool check_component(int32_t c, int32_t n, bool& any_plain) {
    int32_t& flags = kalo.kind_flags(c);
    // Equal temperatures on both sides leave no temperature course to draw. The bit is only
    // cleared here, not set again when the temperatures differ.
    if (kalo.climate(c, KALO::kClimOutTemp) == kalo.climate(c, KALO::kClimInTemp)) flags &= ~KALO::kKindSketchTemp;
    if ((kalo.type_bits(c) & kBit11) == 0) any_plain = true;
    if (kalo.has_kind(c, KALO::kKindNoLayers)) {
        // A resistance of exactly 0 passes, but k must be above 0. Passing both marks the
        // component as defined, so this block has to stand before the general test for that bit.
        if (kalo.comp_value(c, KALO::kR) < 0.0F) return fail_message(kMsgUndefined);
        if (kalo.comp_value(c, KALO::kK) <= 0.0F) return fail_message(kMsgKNotPositive);
        flags |= KALO::kKindDefined;
    }
    if (!kalo.has_kind(c, KALO::kKindDefined)) return fail_message(kMsgUndefined);
    if (kalo.comp_name(c).blank()) return fail_prompt(kMsgBlankName, number_at(42, 22, 3, "(I3)", c));
    if (window_area_required(c) && is_window(c) &&
        kalo.layer_value(c, 1, KALO::kLvWindowArea) < kMinWindowArea) {
        display().prompt(kMsgNoWindowArea, number_at(40, 22, 3, "(I3)", c));
        // The user can enter the area at once, but the check still fails, so the list is shown
        // again and all checks run anew with the new value.
        display().window_detail(c);
        return false;
    }
    if ((kalo.type_bits(c) & kTransparent) != 0) Kpkeq(c);
    int32_t vented = 0;
    Kp408(c, std::clamp(kalo.layer_count(c), 0, KALO::kLayers), vented);
    // A construction that Kp408 reports as ventilated must carry an outer surface resistance of
    // 0.08, with 0.001 allowed for rounding.
    if (vented == 1 && std::fabs(kalo.comp_value(c, KALO::kRse) - kVentilatedRse) > 0.001F) {
        return fail_prompt(kMsgVentilatedRse, number_at(49, 22, 3, "(I3)", c));
    }
    // The order bits are masked out, so two components of the same kind cannot share a name merely
    // because their order differs.
    const int32_t kind = kalo.type_bits(c) & ~KALO::kTypeOrder;
    // Only later components are compared, as earlier pairs were tested when the other one was c.
    // Blank names cannot match, because c's own name has already passed the blank test.
    for (int32_t j = c + 1; j <= n; ++j) {
        if (kalo.comp_name(j) == kalo.comp_name(c) && (kalo.type_bits(j) & ~KALO::kTypeOrder) == kind) {
            return fail_prompt(kMsgSameName, {36, 21, 23, Text<80>(kalo.comp_name(c).view())});
        }
    }
    const bool g_tested = word(KALO::kWordNormalTemps) == 1 ||
                          (word(KALO::kWordNormalTemps) == 0 && word(KALO::kWordWindowOption) == 1);
    if (is_window(c) && g_tested && kalo.layer_value(c, 1, KALO::kLvWindowG) < 0.0F) {
        return fail_prompt(kMsgNegativeG, number_at(37, 22, 2, "(I2)", c));
    }
    if (kalo.comp_value(c, KALO::kValue5) > kMaxPartialK && (kalo.type_bits(c) & kTransparent) == 0) {
        return fail_prompt(kMsgPartialKOpaque, number_at(33, 20, 2, "(I2)", c));
    }
    // Reached only when all checks passed; a component that fails keeps its former sketch bit.
    set_sketch_bit(c);
    return true;
}

// ---- Fenmit -------------------------------------------------------------------

// Component c's permitted k by the method that applies; false when c is an
// option-23 window, whose test is the mean window k.
bool component_limit(int32_t c, int32_t& error, float& limit) {
    // The order of the branches matters: with both method words at 1 the simplified method wins.
    // Components with bit 11 set go to Kpkzul whatever the method.
    const bool plain = (kalo.type_bits(c) & kBit11) == 0;
    if (word(KALO::kWordSimplified) == 1 && plain) {
        if (is_window(c)) return false;
        Kpvere(c, error, limit);
    } else if (word(KALO::kWordAlteration) == 1 && plain) {
        Kpaltb(c, error, limit);
    } else {
        // Kpkzul hands back more than is needed here; only error and limit reach the caller.
        int32_t ins_layer = 0, layer = 0;
        float mass = 0.0F, r_sum = 0.0F, r_req = 0.0F;
        Kpkzul(c, error, std::clamp(kalo.layer_count(c), 0, KALO::kLayers), limit, ins_layer, layer, mass, r_sum,
               r_req);
    }
    return true;
}

// ---- Fenqot and Fenflg ---------------------------------------------------------

// The facade screen of mask 57 (with the value rows A and V and the button)
// or of mask 58 (the three orientation rows alone).
class FacadeScreen {
public:
    explicit FacadeScreen(bool simplified) : simplified_(simplified) {}

    void run() {
        if (simplified_) Lmfens(3, 4, 19, 72);
        else Lmfens(4, 4, 9, 72);
        const int32_t read = rdmsk(kalo.mask_file(1), simplified_ ? 57 : 58);
        // A refused picture still leaves usable mask texts and parameters, so only other read
        // results end the screen.
        if (read != rdmsk_ok && read != rdmsk_picture_refused) return;
        x_ = mskpar(1);
        y_ = mskpar(2);
        draw_texts();
        int32_t step = kFirst;
        for (;;) {
            // Fields are numbered from 1 and the end step follows the last one: 6 on mask 57, 4 on
            // mask 58. The negative codes therefore cannot collide with a step.
            const int32_t next = step <= last_field() ? field(step) : end_step();
            // Leaving skips the summer test, but areas already entered stay in the header.
            if (next == kLeave) return;
            if (next == kDone) break;
            step = next;
        }
        if (word(KALO::kWordWindowOption) != 0) summer_test();
    }

    static void summer_test() {
        // Must run first, since summer_fails() reads the means from the header, together with the
        // ratios the rows have stored.
        summer_means();
        if (summer_fails()) display().message(kMsgSummer);
    }

private:
    static constexpr int32_t kFirst = 1;
    static constexpr int32_t kFieldA = 4;
    static constexpr int32_t kFieldV = 5;
    static constexpr int32_t kLeave = -1;
    static constexpr int32_t kDone = -2;
    static constexpr int32_t kLinePlaceholder = 4;
    static constexpr int32_t kLineButton = 10;

    int32_t last_field() const { return simplified_ ? kFieldV : 3; }
    int32_t end_step_number() const { return last_field() + 1; }
    bool values_on() const { return word(KALO::kWordAreaVolumeEntered) == 1; }
    // Drawing and hit test both use this one rectangle, so they cannot drift apart.
    MaskButton button() const { return {kLineButton, x_ + 2, y_ + 8, 28, 2}; }

    int32_t row_of(int32_t f) const {
        // The orientation rows lie two apart (y_, y_ + 2, y_ + 4), while A and V follow each other
        // at y_ + 10 and y_ + 11.
        if (f <= 3) return y_ + 2 * (f - 1);
        return y_ + 10 + (f - kFieldA);
    }
    float window_area(int32_t code) { return real(kWindowArea[static_cast<std::size_t>(code)]); }
    bool active(int32_t f) {
        if (f <= 3) {
            // Mask 58 is shown only when the window option is on, so the word need be asked only
            // for mask 57.
            const bool summer = !simplified_ || word(KALO::kWordWindowOption) == 1;
            return window_area(f) > kMinFacadeWindow && summer;
        }
        return values_on();
    }

    void placeholder(int32_t col, int32_t row, int32_t len) {
        Lmprin(6, 2, col, row, len, msktxt(kLinePlaceholder).slice(1, static_cast<std::size_t>(len)), 1);
    }
    void show_ratio(int32_t f) {
        Lmprin(6, 2, x_ + 62, row_of(f), 4, fmt_line("(F4.2)", real(kRatio[static_cast<std::size_t>(f - 1)])), 1);
    }
    void update_ratio(int32_t f) {
        const std::size_t i = static_cast<std::size_t>(f - 1);
        // Stored as well as shown, because the summer test reads the ratio from the header.
        real(kRatio[i]) = window_ratio(window_area(f), real(kOpaqueArea[i]));
        show_ratio(f);
    }
    // An orientation row: its ratio, or the placeholder; a row without
    // windows has a ratio of 0.
    void draw_row(int32_t f) {
        const int32_t row = row_of(f);
        if (active(f)) {
            update_ratio(f);
            Lmprin(6, 5, x_ + 19, row, 8, fmt_line("(F8.2)", real(kOpaqueArea[static_cast<std::size_t>(f - 1)])), 1);
            return;
        }
        // A row switched off only by the window option keeps its stored ratio; without window area
        // the old ratio would be out of date.
        if (!(window_area(f) > kMinFacadeWindow)) real(kRatio[static_cast<std::size_t>(f - 1)]) = 0.0F;
        placeholder(x_ + 19, row, 8);
        placeholder(x_ + 62, row, 4);
    }
    void draw_value_rows() {
        for (int32_t f = kFieldA; f <= kFieldV; ++f) {
            const float v = real(f == kFieldA ? kRealA : kRealV);
            if (values_on()) Lmprin(6, 5, x_ + 40, row_of(f), 8, fmt_line("(F8.2)", v), 1);
            else placeholder(x_ + 40, row_of(f), 8);
        }
        draw_demand();
    }
    void draw_demand() {
        const float a = real(kRealA), v = real(kRealV);
        // Keeps V away from 0 before permitted_demand() divides by it.
        if (values_on() && std::fabs(v) > kMinVolumeShown) {
            const float q = permitted_demand(a, v);
            Lmprin(6, 2, x_ + 39, y_ + 13, 8, fmt_line("(F8.2)", q), 1);
            Lmprin(6, 2, x_ + 39, y_ + 14, 8, fmt_line("(F8.2)", q / kAreaPerVolume), 1);
        } else {
            // A figure takes eight cells from x_ + 39 but the placeholder only seven from x_ + 40,
            // so the full width is printed first.
            Lmprin(6, 2, x_ + 39, y_ + 13, 8, "", 1);
            Lmprin(6, 2, x_ + 39, y_ + 14, 8, "", 1);
            placeholder(x_ + 40, y_ + 13, 7);
            placeholder(x_ + 40, y_ + 14, 7);
        }
    }
    void text(int32_t line, int32_t col, int32_t row, int32_t len) {
        Fnw(col, row, len, msktxt(line).slice(1, static_cast<std::size_t>(len)));
    }
    void draw_texts() {
        // The captions are 66 cells wide and run under the value columns at x_ + 19 and x_ + 62,
        // so they must be drawn before the rows.
        for (int32_t f = 1; f <= 3; ++f) text(f, x_, row_of(f), 66);
        if (simplified_) {
            text(6, x_ + 2, y_ + 10, 50);
            text(7, x_ + 2, y_ + 11, 50);
            text(8, x_ + 9, y_ + 13, 50);
            text(9, x_ + 9, y_ + 14, 50);
            draw_mask_button(button(), values_on());
        }
        for (int32_t f = 1; f <= 3; ++f) draw_row(f);
        if (simplified_) draw_value_rows();
    }

    // The step after f in the direction of travel; inactive steps are
    // passed over, backing over the first row goes forward again.
    int32_t move(int32_t f, int32_t dir) {
        // Kept for field(), which continues in the same direction when it meets an inactive step.
        dir_ = dir;
        int32_t n = f + dir;
        for (;;) {
            // From row 2 backwards with row 1 inactive, n falls to 0, the direction turns, row 1
            // is passed again and row 2 is returned. Going forward ends at the end step at the
            // latest, so the loop terminates even with no active field.
            if (n < kFirst) {
                dir_ = 1;
                n = kFirst;
            }
            if (n > last_field()) return end_step_number();
            if (active(n)) return n;
            n += dir_;
        }
    }
    int32_t from_start() {
        dir_ = 1;
        // move() begins with the neighbour of its argument, so the first field needs its own test.
        return active(kFirst) ? kFirst : move(kFirst, 1);
    }

    int32_t field(int32_t f) {
        if (!active(f)) return move(f, dir_);
        const bool facade = f <= 3;
        // A reference to the header real: assigning to it below is what saves the input.
        float& stored = facade ? real(kOpaqueArea[static_cast<std::size_t>(f - 1)]) : real(f == kFieldA ? kRealA : kRealV);
        const int32_t col = facade ? x_ + 19 : x_ + 40;
        const float value = stored;
        float typed = value;
        Text<80> unused;
        int32_t end = 0;
        Fne(col, row_of(f), 4, "F8.2", value, "N", value, "", end, flag_, typed, unused);
        // The display pass only shows the values.
        if (flag_ == 1) return move(f, 1);
        // Codes 1 to 5 only navigate and leave the header real untouched; input is checked and
        // stored on the default path alone.
        switch (end) {
            case 1: return end_step_number();
            case 2: return f == kFirst ? kFirst : move(f, -1);
            case 3: return kLeave;
            case 4: return move(f, 1);
            case 5: return from_start();
            default: break;
        }
        if (facade) {
            // An opaque area of 0 is allowed and gives a ratio of 1 for a facade made up of
            // windows.
            if (typed < 0.0F || !std::isfinite(typed)) {
                display().message(kMsgNegative);
                return f;
            }
            // Must precede the ratio, which is computed from the header and not from the typed
            // value.
            stored = typed;
            update_ratio(f);
        } else {
            if (!(typed >= kMinAV) || !std::isfinite(typed)) {
                display().message(kMsgNotPositive);
                return f;
            }
            stored = typed;
            if (f == kFieldA) {
                int32_t one = 1;
                Lmgpma(1, mask_item_state, one);
            }
            draw_demand();
        }
        return move(f, 1);
    }

    int32_t end_step() {
        if (simplified_ && flag_ == 2 && mask_button_hit(button())) {
            // Only the switch changes; A and V keep their numbers and reappear when it is turned
            // on again.
            kalo.word(KALO::kWordAreaVolumeEntered) = values_on() ? 0 : 1;
            // The hit ends the search: the fields are edited again.
            int32_t one = 1;
            Lmgpma(1, mask_item_state, one);
            draw_mask_button(button(), values_on());
            draw_value_rows();
            return from_start();
        }
        mpull.help_text = 0;
        Lmclbf();
        int32_t end = 0;
        Endc(flag_, end);
        switch (end) {
            // Starts from the end step's own number, so the last active field is found: on mask 57
            // with the values off, A and V are passed over and row 3 is tried next.
            case 2: return simplified_ ? move(kFieldV + 1, -1) : move(4, -1);
            case 3: return kLeave;
            case 4: return end_step_number();
            case 5: return from_start();
            default: break;
        }
        // Tested again because code 1 jumps from a field to the end step without passing that
        // field's range check.
        if (simplified_ && values_on()) {
            if (!(real(kRealA) >= kMinAV)) {
                display().message(kMsgNotPositive);
                return kFieldA;
            }
            if (!(real(kRealV) >= kMinAV)) {
                display().message(kMsgNotPositive);
                return kFieldV;
            }
        }
        return kDone;
    }

    bool simplified_;
    int32_t x_ = 0, y_ = 0;
    // Handed to both Fne and Endc. At 1 the fields are only displayed and passed through; the
    // button is looked at only at 2.
    int32_t flag_ = 1;
    int32_t dir_ = 1;
};

}  // namespace

Kln1h1Display& kln1h1_display() {
    // Created on first use with the screen defaults; callers replace members through the returned
    // reference.
    static Kln1h1Display d = screen_display();
    return d;
}

void reset_kln1h1_display() { kln1h1_display() = screen_display(); }

// Bounds the component loops here: a stored count of -1 gives 0 and 60 gives 50.
int32_t list_count() { return std::clamp(kalo.word(KALO::kWordComponents), 0, KALO::kComponents); }

void Kln1h1(int32_t& result) {
    result = 0;
    const int32_t n = list_count();
    if (n == 0) {
        display().message(kMsgEmptyList);
        result = 1;
        return;
    }
    if (kalo.word(KALO::kWordVersion) == 0) {
        // Runs before the checks and is marked done even if one of them then fails. An empty list
        // returns earlier and stays unmarked.
        repair_old_codes(n);
        kalo.word(KALO::kWordVersion) = kWorkfileVersion;
    }
    bool any_plain = false;
    for (int32_t c = 1; c <= n; ++c) {
        if (!check_component(c, n, any_plain)) {
            result = 1;
            return;
        }
    }
    // Can be judged only after the whole list, since a single component without bit 11 is enough
    // to pass.
    if (!any_plain && word(KALO::kWordNormalTemps) == 1) {
        display().message(kMsgOnlyBit11);
        result = 1;
    }
}

void window_sums(bool with_k) {
    for (int32_t code = 0; code <= 3; ++code) {
        // Zeroed first so that repeated calls do not add up. Without with_k the k sums keep their
        // former values.
        real(kWindowArea[static_cast<std::size_t>(code)]) = 0.0F;
        if (with_k) real(kWindowKA[static_cast<std::size_t>(code)]) = 0.0F;
    }
    const int32_t n = list_count();
    for (int32_t c = 1; c <= n; ++c) {
        if (!is_window(c)) continue;
        const int32_t code = orientation_code(c);
        if (code < 0) continue;
        const float a = kalo.layer_value(c, 1, KALO::kLvWindowArea);
        real(kWindowArea[static_cast<std::size_t>(code)]) += a;
        // South windows of 2 m² with k 1.0 and 3 m² with k 0.8 give area 5 and sum 4.4, hence a
        // mean k of 0.88, above the limit of 0.7.
        if (with_k) real(kWindowKA[static_cast<std::size_t>(code)]) += kalo.comp_value(c, KALO::kK) * a;
    }
}

float mean_window_k() {
    // Needs window_sums(true) beforehand. North counts here, unlike in the summer test.
    const float s = real(18) + real(32) + real(16) + real(17);
    if (!(s > 0.0F)) return 0.0F;
    return finite_or_zero((real(19) + real(20) + real(21) + real(33)) / s);
}

void Fenmit() {
    // Both pass words start at 1 and are only ever lowered below, so one failure anywhere decides
    // the result.
    kalo.word(KALO::kWordPass23) = 1;
    kalo.word(KALO::kWordPass24) = 1;
    if (word(KALO::kWordSimplified) == 1) {
        window_sums(true);
        real(kRealMeanK) = mean_window_k();
        if (real(kRealMeanK) > kMaxMeanWindowK) {
            kalo.word(KALO::kWordPass23) = 0;
            ShownValues v;
            v.count = 2;
            v.value[0] = real_at(24, 22, 5, "(F5.3)", kMaxMeanWindowK);
            v.value[1] = real_at(50, 22, 5, "(F5.3)", real(kRealMeanK));
            display().values(kMsgMeanWindowK, v);
        }
    }
    const int32_t n = list_count();
    for (int32_t c = 1; c <= n; ++c) {
        int32_t error = 0;
        float limit = 0.0F;
        // The simplified method's windows are left out here, having been judged by their mean k
        // above.
        if (!component_limit(c, error, limit) || error == 0) continue;
        if (word(KALO::kWordSimplified) == 1) kalo.word(KALO::kWordPass23) = 0;
        if (word(KALO::kWordAlteration) == 1) kalo.word(KALO::kWordPass24) = 0;
        ShownValues v;
        v.count = 3;
        v.value[0] = number_at(35, 21, 2, "(I2)", c);
        v.value[1] = real_at(25, 22, 5, "(F5.3)", limit);
        v.value[2] = real_at(51, 22, 5, "(F5.3)", kalo.comp_value(c, KALO::kK));
        display().values(kMsgAboveLimit, v);
    }
}

float window_ratio(float window, float opaque) {
    // A window area of 20 beside 60 opaque gives 0.25.
    const float sum = window + opaque;
    return sum > 0.0F ? finite_or_zero(window / sum) : 0.0F;
}

void summer_means() {
    std::array<float, 3> sum{};
    const int32_t n = list_count();
    for (int32_t c = 1; c <= n; ++c) {
        if (!is_window(c)) continue;
        const int32_t code = orientation_code(c);
        if (code < 1) continue;
        // South windows of 2 m² (g 0.6, z 0.5) and 3 m² (g 0.5, z 1) sum to 0.6 + 1.5 = 2.1, and
        // over 5 m² the mean is 0.42.
        sum[static_cast<std::size_t>(code - 1)] += kalo.layer_value(c, 1, KALO::kLvWindowG) *
                                                   kalo.layer_value(c, 1, KALO::kLvWindowArea) *
                                                   kalo.comp_value(c, KALO::kRField);
    }
    for (int32_t code = 1; code <= 3; ++code) {
        const std::size_t i = static_cast<std::size_t>(code - 1);
        // The divisor comes from window_sums(), which must have run on the same list before.
        const float divisor = real(kWindowArea[static_cast<std::size_t>(code)]);
        real(kMeanGZ[i]) = divisor > 0.0F ? finite_or_zero(sum[i] / divisor) : 0.0F;
    }
}

bool summer_fails() {
    for (std::size_t i = 0; i < 3; ++i) {
        // A mean of 0.42 with a ratio of 0.5 gives 0.21 and passes; with 0.6 it gives 0.252 and
        // fails. An orientation without window area has mean 0 and cannot fail.
        if (real(kMeanGZ[i]) * real(kRatio[i]) > kMaxSummer) return true;
    }
    return false;
}

float permitted_demand(float a, float v) { return permitted_per_volume(a / v); }

void Fenqot() {
    // Otherwise the areas are those Fenmit has just summed for the simplified method.
    if (word(KALO::kWordAlteration) == 1) window_sums(false);
    FacadeScreen(true).run();
}

void Fenflg() {
    if (word(KALO::kWordAlteration) == 1) window_sums(false);
    // North is left out: with north windows alone there is no row to fill in, and neither the
    // screen nor the summer test runs.
    const float largest = std::max({real(17), real(18), real(32)});
    if (!(largest >= kMinFacadeWindow)) return;
    FacadeScreen(false).run();
}
