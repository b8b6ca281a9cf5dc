// Kln1z: the cross-section sketch screen.
#include "programs/kalon1/kln1z.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "framework/files/layout.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "incl/skd_mqw.h"
#include "programs/thermal_screen/egawinf.h"
#include "programs/thermal_screen/kln1zz.h"
#include "programs/kalon1/lmtumr.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

constexpr int32_t kMaskScreen = 50;
constexpr int32_t kMaskTemperatures = 51;
constexpr int32_t kMaskPatterns = 52;
constexpr int32_t kMaskLegend = 53;

constexpr int32_t kHelpScreen = -68;
constexpr int32_t kHelpPattern = -69;
constexpr int32_t kHelpTemperature = -70;
constexpr int32_t kMsgPattern = -65;
constexpr int32_t kMsgTemperature = -157;

// The image slot that keeps the screen under the pattern editor.
constexpr int32_t kPatternSlot = 2;
// The highest sub-kind that has a temperature curve.
constexpr int32_t kCurveSubKinds = 30;
constexpr int32_t kHighestPattern = 6;
constexpr float kLowestTemperature = -20.0F;
constexpr float kHighestTemperature = 30.0F;

// A button on row 22: its line of mask 50, column, width, hot-key position
// and the kind bit it shows (0: none).
struct Button {
    int32_t line, col, len, hot, bit;
};
constexpr int32_t kButtonRow = 22;
constexpr int32_t kNoHotKey = 1;  // the label's first character, a blank
// The buttons adjoin: 5 + 19 = 24, 24 + 11 = 35, 35 + 14 = 49, 49 + 12 = 61. A changed width moves
// the columns of those to its right.
constexpr Button kCurveButton{2, 5, 19, 5, KALO::kKindSketchTemp};
constexpr Button kPatternButton{3, 24, 11, 2, 0};
constexpr Button kTemperatureButton{4, 35, 14, 8, 0};
constexpr Button kDimensionButton{5, 49, 12, 2, KALO::kKindSketchDim};
constexpr Button kTextButton{7, 61, 15, 2, KALO::kKindSketchText};

// The legend's cells in the pattern editor (Kzzleg's drawing): two rows
// for each pattern from row 8 on.
constexpr int32_t kLegendTop = 8, kLegendBottom = 21, kLegendLeft = 57, kLegendRight = 71;

// The result points into the line and holds no text of its own, so it is used within the call it
// is made for.
std::string_view label(const Text<80>& line, const Button& b) { return line.slice(1, static_cast<std::size_t>(b.len)); }

// A number or text in colour numbers fg on bg at (row, col).
void print(int32_t fg, int32_t bg, int32_t col, int32_t row, int32_t len, std::string_view text) {
    Lmprin(fg, bg, col, row, len, text, 1);
}

int32_t mask_state() {
    int32_t v = 0;
    Lmgpma(0, mask_item_state, v);
    return v;
}

// Shows the cross-section sketch of one component and lets the user switch its parts on and off.
// run() draws the frame and buttons, then alternates between the closing stop and the button
// tests. The switches are bits in the component's kind flags, so they outlast the screen. The two
// editors write straight into kalo and keep their own copy of the old values for a cancel. Button
// labels come from mask 50, which each editor must read again before it returns.
class SketchScreen {
public:
    explicit SketchScreen(int32_t c) : c_(c), file_(kalo.mask_file(1)) {}

    int32_t run() {
        read_mask(kMaskScreen);
        Lmtumr(4, 22, 4, 75, 1, 0);
        Text<37> title(msktxt(1).slice(1, 37));
        title.set_slice(36, 37, fmt_line("(I2)", c_));
        Lmtueb(5, 19, 37, title.view());
        // Comes before the first draw_sketch() because it may clear the temperature bit of a
        // component that has no curve.
        draw_curve_button();
        button(kPatternButton, kPatternButton.hot, false);
        button(kTemperatureButton, diffusion_in_use() ? kNoHotKey : kTemperatureButton.hot, false);
        button(kDimensionButton, kDimensionButton.hot, has(kDimensionButton.bit));
        button(kTextButton, kTextButton.hot, has(kTextButton.bit));

        flag_ = 1;
        bool draw = true;
        for (;;) {
            if (draw) draw_sketch();
            const int32_t code = end_step();
            // Codes 2 and 5 lead to the button tests; any other code ends the screen and goes to
            // the caller. If no button was hit, the sketch is still valid and is not drawn again.
            if (code != 2 && code != 5) {
                mpull.help_text = 0;
                return code;
            }
            draw = buttons();
        }
    }

private:
    bool has(int32_t bit) const { return (kalo.kind_flags(c_) & bit) != 0; }
    void toggle(int32_t bit) { kalo.kind_flags(c_) ^= bit; }
    bool wall() const { return has(KALO::kKindWall); }
    bool diffusion_in_use() const { return (kalo.cond_flags(c_) & KALO::kCondResults) != 0; }
    bool curve_available() const {
        // The temperatures are stored as whole numbers and compared exactly: 200 outside and 200
        // inside means no curve, 200 and 201 allows one.
        return kalo.sub_kind(c_) <= kCurveSubKinds &&
               kalo.climate(c_, KALO::kClimOutTemp) != kalo.climate(c_, KALO::kClimInTemp);
    }
    void read_mask(int32_t n) { rdmsk(file_, n); }

    static void button(const Button& b, int32_t hot, bool emphasised) {
        Lmknop(b.col, kButtonRow, b.len, label(msktxt(b.line), b), hot, emphasised ? 1 : 0);
    }
    static bool hit(const Button& b, int32_t hot) {
        int32_t code = 0, h = 0;
        const int32_t test = 2, value = 1;
        Lmtein(b.col, kButtonRow, b.len, label(msktxt(b.line), b), hot, code, test, value, h);
        return h == 1;
    }
    // Without a curve to draw the bit is cleared and the button cannot be used.
    void draw_curve_button() {
        if (!curve_available()) {
            // The bit is cleared in the component itself. If the temperatures differ again later,
            // the button becomes usable, but the curve stays off until it is pressed.
            kalo.kind_flags(c_) &= ~KALO::kKindSketchTemp;
            button(kCurveButton, kNoHotKey, false);
            return;
        }
        button(kCurveButton, kCurveButton.hot, has(KALO::kKindSketchTemp));
    }
    void toggle_button(const Button& b) {
        toggle(b.bit);
        button(b, b.hot, has(b.bit));
    }

    // The first button hit acts; false when none was.
    bool buttons() {
        if (curve_available() && hit(kCurveButton, kCurveButton.hot)) {
            toggle_button(kCurveButton);
            return true;
        }
        if (hit(kPatternButton, kPatternButton.hot)) {
            pattern_editor();
            return true;
        }
        // Editing the temperatures is shut while diffusion results exist, in step with run(),
        // which then draws the button without its hot key. The editor saves no image of the screen
        // under its window; the true returned here makes run() draw the sketch again.
        if (!diffusion_in_use() && hit(kTemperatureButton, kTemperatureButton.hot)) {
            temperature_editor();
            return true;
        }
        for (const Button* b : {&kDimensionButton, &kTextButton}) {
            if (hit(*b, b->hot)) {
                toggle_button(*b);
                return true;
            }
        }
        return false;
    }

    int32_t end_step() {
        int32_t code = 0;
        do {
            // Set on each round, because the editors leave their own help number behind.
            mpull.help_text = kHelpScreen;
            Endc(flag_, code);
        } while (code == 4);
        return code;
    }

    void draw_sketch() {
        Lmumra(5, 5, 21, 75, 0, dostoqy(2), 0, dostoqy(6), 2, 0);
        const bool w = wall();
        const int32_t mode = w ? 1 : 2;
        float y = w ? 40.0F : 57.0F, h = w ? 90.0F : 70.0F;
        float x = 0.0F, width = 0.0F;
        // The layer texts need the left side, so the drawing moves right and gets narrower: for a
        // wall from x 60 and width 135 to x 158 and width 50.
        if (has(KALO::kKindSketchText)) {
            x = w ? 158.0F : 130.0F;
            width = w ? 50.0F : 85.0F;
            print(1, 2, 11, 7, 20, msktxt(8).slice(1, 20));
            const int32_t n = checked_layer_count(c_);
            for (int32_t l = 1; l <= n; ++l) {
                const std::string row = fmt_line("(I2)", l) + " - " + kalo.layer_text(c_, l).str();
                // Layer 1 is on row 9; a twelfth layer would be on row 20, still above the frame's
                // lower edge on row 21.
                Lmtief(8 + l, 6, 31, row);
            }
        } else {
            x = w ? 60.0F : 40.0F;
            width = w ? 135.0F : 150.0F;
        }
        Kln1zz(x, y, width, h, c_, mode);
    }

    // ---- pattern editor -------------------------------------------------

    // The legend entry the click that ended the field landed on; -1 for
    // none. A hot key ends the field in the same state but leaves the
    // cursor cell where the last click put it: it picks nothing.
    static int32_t legend_pick() {
        if (mask_state() <= 1 || skd_mqw.hot_key > 1) return -1;
        int32_t r = 0, col = 0;
        Lmgpma(0, mask_item_cursor_row, r);
        Lmgpma(0, mask_item_cursor_col, col);
        if (r < kLegendTop || r > kLegendBottom || col < kLegendLeft || col > kLegendRight) return -1;
        // Two rows share a pattern: rows 8 and 9 give 0, rows 10 and 11 give 1, and row 21 gives
        // (21 - 6) / 2 - 1 = 6, since the division drops the remainder. The result thus stays
        // within 0 to kHighestPattern.
        return (r - 6) / 2 - 1;
    }

    void pattern_frame(int32_t x) {
        const int32_t outline = 4, single = 1;
        struct Offsets {
            int32_t dx1, dy1, dx2, dy2, colour;
        };
        for (const Offsets& o : {Offsets{-7, 6, -2, -3, 1}, Offsets{-5, 8, -4, -5, 1}, Offsets{-6, 7, -3, -4, 9}})
            Lmumra(4, x + 1, 22, x + 42, dostoqw(o.dx1), dostoqy(o.dy1), dostoqw(o.dx2), dostoqy(o.dy2), o.colour,
                   outline);
        Lmumra(9, x + 1, 9, x + 42, dostoqw(-5), 0, dostoqw(-4), 0, 1, single);
    }

    void pattern_editor() {
        savwin(kPatternSlot);
        int32_t flag = 1;
        std::array<uint8_t, KALO::kLayers> kept{};
        // Keeps the patterns of all layer places, not just those in use, since the cancel at the
        // end writes them all back.
        for (int32_t l = 1; l <= KALO::kLayers; ++l) kept[static_cast<std::size_t>(l - 1)] = kalo.pattern(c_, l);
        Lmfens(4, 6, 19, 70);
        read_mask(kMaskLegend);
        Kzzleg();
        // The legend is drawn under mask 53, the texts and the column x come from mask 52; the
        // order matters because msktxt and mskpar read the current mask.
        read_mask(kMaskPatterns);
        const int32_t x = mskpar(2);
        Lmtueb(6, 14, 29, msktxt(1).slice(1, 29));
        print(1, 2, x + 1, 7, 43, msktxt(2).slice(1, 43));
        print(1, 2, x + 1, 8, 43, msktxt(3).slice(1, 43));
        pattern_frame(x);

        const int32_t n = checked_layer_count(c_);
        // Without layers stop is 1, so the editor opens at its end step, and going back from there
        // with max(1, 0) = 1 lands on it again.
        const int32_t stop = n + 1;  // the end step
        int32_t l = 1;
        int32_t code = 0;
        for (;;) {
            if (l == stop) {
                mpull.help_text = kHelpPattern;
                Endc(flag, code);
                if (code == 2) {
                    l = std::max(1, n);
                } else if (code == 5) {
                    l = 1;
                } else if (code != 4) {
                    break;
                }
                continue;
            }
            const int32_t row = 9 + l;
            print(1, 2, x + 2, row, 3, fmt_line("(I3)", l));
            Lmtief(row, x + 6, 27, " " + kalo.layer_text(c_, l).str());
            uint8_t& pattern = kalo.pattern(c_, l);
            const auto value = static_cast<float>(pattern);
            // Handed to Fne where the other number fields pass the stored value itself. Layer 1
            // has none above it and uses its own pattern.
            const auto above = static_cast<float>(kalo.pattern(c_, std::max(1, l - 1)));
            float result = value;
            Text<1> unused;
            mpull.help_text = kHelpPattern;
            Fne(x + 36, row, 4, "F1.0", value, "N", above, "", code, flag, result, unused);
            // A click on the legend goes before the end code of the field. The state is set back
            // to 1 so that the next field does not take the same click again, and the digit is
            // printed here because it was not typed into the field.
            if (const int32_t picked = legend_pick(); picked >= 0) {
                pattern = static_cast<uint8_t>(picked);
                int32_t one = 1;
                Lmgpma(1, mask_item_state, one);
                print(6, 5, x + 36, row, 1, fmt_line("(I1)", picked));
                ++l;
                continue;
            }
            if (code == 1) {
                l = stop;
            } else if (code == 2) {
                l = std::max(1, l - 1);
            } else if (code == 3) {
                break;
            } else if (code == 4) {
                ++l;
            } else if (code == 5) {
                l = 1;
            } else {
                const long v = std::lround(result);
                // Tested before the narrowing to one byte, where -1 would turn into 255. A refused
                // number asks the same layer again.
                if (v < 0 || v > kHighestPattern) {
                    Kpmeld(kMsgPattern);
                    continue;
                }
                pattern = static_cast<uint8_t>(v);
                ++l;
            }
        }
        reswin(kPatternSlot);
        // Putting the image back does not change the current mask. Mask 50 has to be read again,
        // or the next button tests would take their labels from mask 52.
        read_mask(kMaskScreen);
        if (code == 3) {
            for (int32_t k = 1; k <= KALO::kLayers; ++k) kalo.pattern(c_, k) = kept[static_cast<std::size_t>(k - 1)];
        }
    }

    // ---- temperature editor ---------------------------------------------

    void temperature_editor() {
        int32_t flag = 1;
        const int16_t kept_out = kalo.climate(c_, KALO::kClimOutTemp);
        const int16_t kept_in = kalo.climate(c_, KALO::kClimInTemp);
        Lmfens(12, 13, 7, 37);
        read_mask(kMaskTemperatures);
        Lmtueb(14, 20, 22, msktxt(1).slice(1, 22));
        print(1, 2, 20, 16, 24, msktxt(2).slice(1, 24));
        print(1, 2, 20, 17, 24, msktxt(3).slice(1, 24));

        constexpr int32_t outside = 1, inside = 2, stop = 3;
        int32_t at = outside;
        int32_t code = 0;
        for (;;) {
            if (at == stop) {
                mpull.help_text = kHelpTemperature;
                Endc(flag, code);
                if (code == 2) {
                    at = inside;
                } else if (code == 5) {
                    at = outside;
                } else if (code != 4) {
                    break;
                }
                continue;
            }
            // Stored in tenths of a degree: 205 is shown as 20.5. The reference lets one piece of
            // code serve both fields, and at also gives the row, 15 + 1 = 16 and 15 + 2 = 17.
            int16_t& stored = kalo.climate(c_, at == outside ? KALO::kClimOutTemp : KALO::kClimInTemp);
            const float value = static_cast<float>(stored) / 10.0F;
            float result = value;
            Text<1> unused;
            mpull.help_text = kHelpTemperature;
            Fne(36, 15 + at, 4, "F5.1", value, "N", value, "", code, flag, result, unused);
            if (code == 1) {
                at = stop;
            } else if (code == 2 || code == 5) {
                at = outside;
            } else if (code == 3) {
                break;
            } else if (code == 4) {
                ++at;
            } else {
                if (!(result >= kLowestTemperature && result <= kHighestTemperature)) {
                    Kpmeld(kMsgTemperature);
                    continue;
                }
                // Rounding matters because a product such as 20.3 * 10 may come out just below
                // 203, and a plain cast would cut it to 202. The range check before it limits the
                // result to -200 to 300, which fits 16 bits.
                stored = static_cast<int16_t>(std::lround(result * 10.0F));
                ++at;
            }
        }
        // draw_curve_button() must come last: it takes its label from mask 50 and decides by the
        // temperatures, which on a cancel have to be the old ones again.
        read_mask(kMaskScreen);
        if (code == 3) {
            kalo.climate(c_, KALO::kClimOutTemp) = kept_out;
            kalo.climate(c_, KALO::kClimInTemp) = kept_in;
        }
        draw_curve_button();
    }

    int32_t c_;
    Text<12> file_;
    int32_t flag_ = 1;
};

}  // namespace

int32_t Kln1z(const int32_t& c) {
    if (!KALO::valid_component(c)) {
        Kpmeld(kMsgBadData);
        // The same code that the editors above treat as a cancel.
        return 3;
    }
    return SketchScreen(c).run();
}
