/*
 * Runs the condensation dialog of one component: its climate is shown or edited, two diagrams and
 * a result page are offered, and the climate and options are written straight back into KALO. A
 * loop of steps drives it, where a step handler returns the step to follow and the leave step
 * holds the way out. Changed input only marks the results as stale, and the next diagram or result
 * page computes them again through Tpklim and Tau, which leave them in klntau. Mask texts come
 * from the mask read last, so the order of the mask reads matters to the drawing code.
 */
#include "programs/thermal_screen/kln1tp.h"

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
#include "incl/klntau.h"
#include "incl/mpull.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/tau.h"
#include "programs/thermal_screen/kln1tw.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/mask_button.h"

namespace {

// Messages of the screen.
constexpr int32_t kMsgHours = -3;
constexpr int32_t kMsgFieldHelp = -156;
constexpr int32_t kMsgTemperature = -157;
constexpr int32_t kMsgHumidity = -158;
constexpr int32_t kMsgWarmOutside = -161;
constexpr int32_t kMsgSurface = -163;

// Masks of the input mask file.
constexpr int32_t kMaskGround = 70;
constexpr int32_t kMaskTexts = 71;
constexpr int32_t kMaskResult = 72;
constexpr int32_t kMaskLabels = 73;

// The values start at 1 and follow the order of kViewButtons: view_buttons turns button index i
// into view i + 1, and view_button goes back by subtracting 1. A new view needs its button at the
// same place in the array.
enum class View : int32_t { climate = 1, condensation = 2, evaporation = 3, result = 4 };

// A button of mask 71: its line, cell, width and hot-key position.
using Button = MaskButton;
// Lines 2 to 5: the view buttons, in the order of the views.
constexpr std::array<Button, 4> kViewButtons{{
    {2, 3, 22, 17, 2},
    {3, 29, 22, 18, 2},
    {4, 47, 22, 18, 2},
    {5, 65, 22, 14, 2},
}};
constexpr Button kDefaultOption{6, 11, 6, 26, 2};
constexpr Button kOwnOption{7, 45, 6, 26, 3};
constexpr Button kSurfaceOption{8, 45, 13, 26, 13};

// The ten climate fields: what they hold, where, and their range.
enum class Kind { temperature, humidity, hours };
struct Field {
    Kind kind;
    int32_t index;   // climate value 1..8, or period 1..2 for hours
    int32_t col, row;
};
// The order is the order of input, and a field's number is its place here counted from 1. The
// first five belong to the condensation period (rows 11 to 13), the last five to the evaporation
// period (rows 18 to 20). Both the step to the options and the way back from the closing stop use
// the array's size as the last field number.
constexpr std::array<Field, 10> kFields{{
    {Kind::temperature, 1, 26, 11},
    {Kind::temperature, 2, 63, 11},
    {Kind::humidity, 3, 26, 12},
    {Kind::humidity, 4, 63, 12},
    {Kind::hours, 1, 26, 13},
    {Kind::temperature, 5, 26, 18},
    {Kind::temperature, 6, 63, 18},
    {Kind::humidity, 7, 26, 19},
    {Kind::humidity, 8, 63, 19},
    {Kind::hours, 2, 26, 20},
}};
constexpr int32_t kEditLen = 4;

// Steps of the screen's loop.
enum class Step { start, field, options, views, stop, leave };

// Writes the value by the format into the text from column col, width
// characters.
template <typename T>
void put_value(Text<80>& text, int32_t col, std::string_view format, const T& value, int32_t width) {
    text.set_slice(static_cast<std::size_t>(col), static_cast<std::size_t>(col + width - 1), fmt_line(format, value));
}

// Temperatures are kept as whole tenths of a degree, so -100 stands for -10.0.
float tenths(int16_t v) { return static_cast<float>(v) / 10.0f; }

class CondensationScreen {
public:
    // The component number must have been checked before, because it indexes the KALO tables from
    // here on without another test.
    explicit CondensationScreen(int32_t c) : c_(c), file_(kalo.mask_file(1)) {}

    void run() {
        calculate();
        draw_screen();
        view_ = View::climate;
        valid_ = true;
        flag_ = 1;
        Step step = Step::start;
        int32_t field = 1;
        // The field number is passed by reference, so a step can move it as well as choose the
        // next step. Handlers never call one another's steps directly; the single way out is the
        // return in the leave step.
        for (;;) {
            switch (step) {
                case Step::start:
                    field = 1;
                    // Outside the climate view the fields are skipped, otherwise they would be
                    // written over the diagram or result page.
                    step = view_ == View::climate ? Step::field : Step::views;
                    break;
                case Step::field: step = climate_field(field); break;
                case Step::options: step = options(); break;
                case Step::views: step = view_buttons(); break;
                case Step::stop: step = closing_stop(field); break;
                case Step::leave:
                    // An own climate that is warmer outside keeps the user in the dialog: the
                    // message appears and the closing stop follows, so such a climate is not left
                    // behind by this exit.
                    if (!warm_outside()) return;
                    Kpmeld(kMsgWarmOutside);
                    step = Step::stop;
                    break;
            }
        }
    }

private:
    bool own_climate() const { return (kalo.cond_flags(c_) & KALO::kCondUserClimate) != 0; }
    bool surface_check() const { return (kalo.cond_flags(c_) & KALO::kCondSecondMode) != 0; }
    // Own climate with the outside of the condensation period above the inside.
    bool warm_outside() const { return own_climate() && kalo.climate(c_, 1) > kalo.climate(c_, 2); }

    // Tpklim then Tau: the surface check at -15 C first when it is on, the
    // full calculation unless the surface check found condensation.
    void calculate() {
        // Reset first, so that the test for 'O' below sees an outcome of this call and not one
        // left from an earlier calculation.
        klntau.FALL = 'N';
        status_ = 0;
        if (surface_check()) {
            status_ = Tpklim(c_, 1);
            Tau(c_, 1);
        }
        // An 'O' from the surface check must stay in klntau, because the views and the result page
        // branch on it. When the full calculation does run, its status replaces that of the
        // surface check.
        if (klntau.FALL != 'O') {
            status_ = Tpklim(c_, 0);
            Tau(c_, 0);
        }
        valid_ = true;
    }

    // Texts fetched with msktxt afterwards belong to this mask. Code that reads another mask for a
    // while has to read mask 71 again, since the buttons are lines of that mask.
    void read_mask(int32_t n) { rdmsk(file_, n); }
    // The ground covers rows 1 to 24 up to the text area's edges: the
    // separator lines along them are drawn again.
    void draw_ground() {
        read_mask(kMaskGround);
        Easlin();
    }

    static void button(const Button& b, bool emphasised) { draw_mask_button(b, emphasised); }
    static bool hit(const Button& b) { return mask_button_hit(b); }
    const Button& view_button(View v) const { return kViewButtons[static_cast<std::size_t>(v) - 1]; }

    // The first two buttons show the two states of one flag, so exactly one of them is emphasised;
    // the surface check is independent of them.
    void draw_options() {
        button(kDefaultOption, !own_climate());
        button(kOwnOption, own_climate());
        button(kSurfaceOption, surface_check());
    }

    void draw_screen() {
        draw_ground();
        Lmtum2(3, 22, 2, 78, 74, Text<2>().view());
        Lmtief(22, 21, 7, Text<7>().view());
        read_mask(kMaskLabels);
        // Read last, because the title and the buttons drawn next take their text from this mask.
        read_mask(kMaskTexts);
        Text<40> title(msktxt(1).slice(1, 40));
        title.set_slice(39, 40, fmt_line("(I2)", c_));
        Lmtueb(4, 19, 40, title.view());
        for (const Button& b : kViewButtons) button(b, b.line == view_button(View::climate).line);
        draw_options();
    }

    void clear_drawing_area() {
        Lmumra(4, 3, 21, 77, dostoqw(-3), dostoqy(0), dostoqw(8), dostoqy(6), 2, -4);
    }

    // ---- climate input -------------------------------------------------

    static int16_t& stored(const Field& f, int32_t c) {
        return f.kind == Kind::hours ? kalo.period_hours(c, f.index) : kalo.climate(c, f.index);
    }
    float shown_value(const Field& f) const {
        const int16_t v = stored(f, c_);
        return f.kind == Kind::temperature ? tenths(v) : static_cast<float>(v);
    }
    // Tests the value as typed, before it is scaled for storage, with both limits included: -20.0
    // and 30.0 degrees are accepted, 30.1 is not. Hours have a lower limit only.
    static bool in_range(const Field& f, float v) {
        switch (f.kind) {
            case Kind::temperature: return v >= -20.0f && v <= 30.0f;
            case Kind::humidity: return v >= 1.0f && v <= 100.0f;
            case Kind::hours: return v >= 0.0f;
        }
        return false;
    }
    static int32_t range_message(const Field& f) {
        switch (f.kind) {
            case Kind::temperature: return kMsgTemperature;
            case Kind::humidity: return kMsgHumidity;
            case Kind::hours: return kMsgHours;
        }
        return 0;
    }

    // The value written into its place in its display format.
    void show_field(const Field& f) {
        const int16_t v = stored(f, c_);
        switch (f.kind) {
            case Kind::temperature: Fnw(f.col, f.row, 5, fmt_line("(F5.1)", tenths(v))); break;
            case Kind::humidity: Fnw(f.col, f.row, 3, fmt_line("(I3)", static_cast<int32_t>(v))); break;
            case Kind::hours: Fnw(f.col, f.row, 4, fmt_line("(I4)", static_cast<int32_t>(v))); break;
        }
    }

    // The field number stays at the last field when the options follow; it is not moved past the
    // end of kFields.
    Step next_field(int32_t& field) {
        if (field == static_cast<int32_t>(kFields.size())) return Step::options;
        ++field;
        return Step::field;
    }

    // With the default climate a field is merely displayed and the next one follows at once, so
    // the ten run through to the options without input. With an own climate the field goes through
    // Fne, and its end code decides where control goes; a value is stored for end code 0 alone.
    Step climate_field(int32_t& field) {
        const Field& f = kFields[static_cast<std::size_t>(field - 1)];
        if (!own_climate()) {
            show_field(f);
            return next_field(field);
        }
        // A message shown before clears the help words: the field's help
        // is put back before every edit.
        mpull.help_text = kMsgFieldHelp;
        const std::string_view edit = f.kind == Kind::temperature ? "F5.1" : (f.kind == Kind::humidity ? "F3.0" : "F4.0");
        const float value = shown_value(f);
        float result = value;
        int32_t end = 0;
        Text<80> unused;
        Fne(f.col, f.row, kEditLen, edit, value, "N", value, "", end, flag_, result, unused);
        switch (end) {
            case 1: return Step::stop;
            case 2:
                // There is no field before the first, so going back from it begins the pass again.
                if (field == 1) return Step::start;
                --field;
                return Step::field;
            case 3: return Step::leave;
            case 5: return Step::start;
            case 0: {
                // A refused value is not stored. The same field comes up again with the old value;
                // for field 1 this goes through the start step, which leads back to field 1.
                if (!in_range(f, result)) {
                    Kpmeld(range_message(f));
                    return field == 1 ? Step::start : Step::field;
                }
                const float scaled = f.kind == Kind::temperature ? result * 10.0f : result;
                // Rounding is needed because the float product may lie just beside the whole
                // number, and a plain conversion would cut it to the wrong tenth: -4.7 is stored
                // as -47.
                const auto fresh = static_cast<int16_t>(std::lround(scaled));
                int16_t& slot = stored(f, c_);
                // Compared in stored units and before the assignment, so confirming an unchanged
                // value keeps the present results and avoids a new calculation.
                if (fresh != slot) valid_ = false;
                slot = fresh;
                return next_field(field);
            }
            default: return next_field(field);
        }
    }

    // ---- options -------------------------------------------------------

    Step options() {
        if (flag_ == 1) return Step::stop;  // the display pass: the closing stop arms the edit pass
        const bool default_hit = hit(kDefaultOption);
        const bool own_hit = hit(kOwnOption);
        // A click on the option that is already active changes nothing. Past this test the flag is
        // known to be in the opposite state, so flipping it is the same as setting the chosen one.
        if ((own_hit && !own_climate()) || (default_hit && own_climate())) {
            kalo.cond_flags(c_) = static_cast<uint8_t>(kalo.cond_flags(c_) ^ KALO::kCondUserClimate);
            button(kDefaultOption, !own_climate());
            button(kOwnOption, own_climate());
            Tpklim(c_, 0);  // the default climate back when it is chosen
            // The climate shown may have changed, so the fields are run through again from the
            // first, beginning with a display pass.
            flag_ = 1;
            valid_ = false;
            return Step::start;
        }
        // A switch of its own: each hit turns the check on or off. The climate fields do not
        // depend on it, so control goes on to the view buttons instead of back to the fields.
        if (hit(kSurfaceOption)) {
            kalo.cond_flags(c_) = static_cast<uint8_t>(kalo.cond_flags(c_) ^ KALO::kCondSecondMode);
            button(kSurfaceOption, surface_check());
            valid_ = false;
        }
        return Step::views;
    }

    // ---- views ---------------------------------------------------------

    Step view_buttons() {
        for (std::size_t i = 0; i < kViewButtons.size(); ++i) {
            if (!hit(kViewButtons[i])) continue;
            const auto chosen = static_cast<View>(i + 1);
            // The chosen view is already on the screen, so nothing is drawn or calculated again.
            if (chosen == view_) return Step::stop;
            return show_view(chosen);
        }
        return Step::stop;
    }

    // The old button must be drawn plain before view_ is overwritten, as view_ is the only record
    // of which one was emphasised.
    void switch_buttons(View chosen) {
        button(view_button(view_), false);
        button(view_button(chosen), true);
        view_ = chosen;
    }

    // The climate view rebuilds its ground, labels and options and returns to the fields. The
    // other views are drawn once and wait at the closing stop. The check for a warmer outside
    // comes before the buttons are switched, so a refusal leaves both view_ and the emphasised
    // button as they were.
    Step show_view(View chosen) {
        if (chosen == View::climate) {
            switch_buttons(chosen);
            clear_drawing_area();
            flag_ = 1;
            draw_ground();
            read_mask(kMaskLabels);
            read_mask(kMaskTexts);
            draw_options();
            return Step::start;
        }
        // No diagram or result page for a climate that is warmer outside;
        // the climate input stays, so that it can be corrected.
        if (warm_outside()) {
            Kpmeld(kMsgWarmOutside);
            return Step::stop;
        }
        switch_buttons(chosen);
        // The search for the click ends at the status-line button.
        int32_t row = 25, col = 80;
        Lmgpma(1, mask_item_field_row, row);
        Lmgpma(1, mask_item_field_col, col);
        clear_drawing_area();
        // Input and options only clear valid_; the calculation is made up for here, when a page
        // needs it. Switching between the diagrams and the result page without a change reuses
        // klntau.
        if (!valid_) calculate();
        if (chosen == View::result) {
            result_page();
            return Step::stop;
        }
        // A diagram needs a usable component and a case other than 'O'; otherwise the drawing area
        // stays empty and a message gives the reason.
        if (status_ != 0) {
            Kpmeld(status_);
        } else if (klntau.FALL == 'O') {
            Kpmeld(kMsgSurface);
        } else {
            const int32_t period = chosen == View::condensation ? 1 : 2, screen = 1;
            Kln1tw(period, screen);
        }
        return Step::stop;
    }

    // ---- result page ---------------------------------------------------

    // A line of mask 72 with its values, shown at column 4: the climate in
    // the text colours, the results in colour 6.
    void climate_line(int32_t row, const Text<80>& text) { Fnw(4, row, 70, text.slice(1, 70)); }
    void result_line(int32_t row, const Text<80>& text) { Lmprin(6, 2, 4, row, 73, text.slice(1, 73), 1); }
    // Two masses of a result line: text columns 26 and 62, "(F6.3)".
    void masses(int32_t row, int32_t line, const float* left, const float* right) {
        Text<80> t = msktxt(line);
        if (left != nullptr) put_value(t, 26, "(F6.3)", *left, 6);
        if (right != nullptr) put_value(t, 62, "(F6.3)", *right, 6);
        result_line(row, t);
    }
    void verdict(int32_t row, int32_t line, int32_t colour) {
        Lmprin(colour, 2, 7, row, 68, msktxt(line).slice(1, 68), 1);
    }
    void verdict_wide(int32_t row, int32_t line, int32_t colour) {
        Lmprin(colour, 2, 5, row, 73, msktxt(line).slice(1, 73), 1);
    }

    // Writes three rows from the given one on. The four climate values of a period lie together:
    // the two temperatures at first and first + 1, the two humidities at first + 2 and first + 3.
    // So first is 1 for condensation (values 1 to 4) and 5 for evaporation (values 5 to 8), while
    // hours is the period number. For the surface case -15.0 is shown in place of the stored
    // outside temperature.
    void period_climate(int32_t row, int32_t first, int32_t hours, bool surface_outside) {
        Text<80> t = msktxt(1);
        const float outside = surface_outside ? -15.0f : tenths(kalo.climate(c_, first));
        put_value(t, 26, "(F5.1)", outside, 5);
        put_value(t, 62, "(F5.1)", tenths(kalo.climate(c_, first + 1)), 5);
        climate_line(row, t);
        t = msktxt(2);
        put_value(t, 26, "(I3)", static_cast<int32_t>(kalo.climate(c_, first + 2)), 3);
        put_value(t, 62, "(I3)", static_cast<int32_t>(kalo.climate(c_, first + 3)), 3);
        climate_line(row + 1, t);
        t = msktxt(3);
        put_value(t, 26, "(I4)", static_cast<int32_t>(kalo.period_hours(c_, hours)), 4);
        climate_line(row + 2, t);
    }

    // The climate of both periods is written in any case, then the mass rows chosen by FALL and
    // IZUST, then the verdict. The values come from klntau as they stand, so show_view has to
    // bring them up to date first.
    void result_page() {
        read_mask(kMaskResult);
        const KLNTAU& k = klntau;
        const char fall = k.FALL;
        const bool surface_case = fall == 'O' && surface_check();
        period_climate(7, 1, 1, surface_case);
        period_climate(14, 5, 2, false);
        if (status_ != 0) {
            // A component the calculation cannot use: no results, no verdict.
            Kpmeld(status_);
            // The early exit must restore mask 71 too, or the next button drawn would take its
            // text from mask 72.
            read_mask(kMaskTexts);
            return;
        }
        // Shown as 1.000 in the left column of rows whose zone has no limit of its own; the
        // verdict below tests the sum of both masses against the same 1.0.
        const float one = 1.0f;
        if (surface_case) {
            result_line(10, msktxt(12));
        } else if (fall == 'B' || fall == 'D') {
            masses(10, 7, &k.WZUL1, &k.WT1);
        } else if (fall == 'E') {
            // IZUST tells which limits apply in case 'E': 0 sets both masses against WZUL1
            // together, 1 gives a limit of its own to the first mass, 2 to the second, and other
            // values to both.
            switch (k.IZUST) {
                case 0:
                    masses(10, 8, &k.WZUL1, &k.WT1);
                    masses(11, 19, nullptr, &k.WT2);
                    break;
                case 1:
                    masses(10, 4, &k.WZUL1, &k.WT1);
                    masses(11, 20, &one, &k.WT2);
                    break;
                case 2:
                    masses(10, 8, &one, &k.WT1);
                    masses(11, 5, &k.WZUL2, &k.WT2);
                    break;
                default:
                    masses(10, 4, &k.WZUL1, &k.WT1);
                    masses(11, 5, &k.WZUL2, &k.WT2);
                    break;
            }
        }
        if (fall != 'O' && fall != 'A') masses(17, 6, nullptr, &k.WVER);

        const int32_t pass = 6, fail = 16;
        switch (fall) {
            case 'O': {
                verdict(18, 9, fail);
                verdict(19, 10, fail);
                Text<80> t = msktxt(11);
                // The k limit is asked for in the mode that matches the surface option, so the
                // figure in the text belongs to the check that is switched on.
                const int32_t mode = surface_check() ? 1 : 0;
                put_value(t, 17, "(F6.3)", surface_check_k_limit(c_, mode), 6);
                Lmprin(fail, 2, 7, 20, 68, t.slice(1, 68), 1);
                break;
            }
            case 'A': verdict(18, 13, pass); break;
            case 'B':
            case 'D':
                if (k.WZUL1 > k.WT1) {
                    verdict(19, 14, pass);
                    if (k.WVER < k.WT1) verdict_wide(20, 18, fail);
                } else {
                    verdict(19, 15, fail);
                }
                break;
            case 'E': {
                // The single limits are not enough in case 'E', the sum counts as well. With IZUST
                // = 1, WZUL1 = 0.5, WT1 = 0.4 and WT2 = 0.7 the first mass is within its limit,
                // but the sum of 1.1 is not below 1.0 and the verdict is a failure.
                const float sum = k.WT1 + k.WT2;
                bool passed = false;
                switch (k.IZUST) {
                    case 0: passed = sum < k.WZUL1; break;
                    case 1: passed = k.WZUL1 > k.WT1 && sum < 1.0f; break;
                    case 2: passed = k.WT2 < k.WZUL2 && sum < 1.0f; break;
                    default: passed = k.WZUL1 > k.WT1 && k.WT2 < k.WZUL2 && sum < 1.0f; break;
                }
                if (passed) {
                    verdict(19, 14, pass);
                    if (sum > k.WVER) verdict_wide(20, 18, fail);
                } else {
                    // With IZUST 0 there is one common limit, so the text is the one used for 'B'
                    // and 'D'; the other states have their own failure line.
                    verdict(19, k.IZUST == 0 ? 15 : 21, fail);
                }
                break;
            }
            default: break;
        }
        read_mask(kMaskTexts);
    }

    // ---- closing stop --------------------------------------------------

    Step closing_stop(int32_t& field) {
        mpull.help_text = kMsgFieldHelp;
        int32_t end = 0;
        Endc(flag_, end);
        // The other views have no field to go back to, so going back is treated like code 4 and
        // waits at the stop again.
        if (view_ != View::climate && end == 2) end = 4;
        switch (end) {
            case 2:
                // Going back from the stop enters the last climate field, not the first.
                field = static_cast<int32_t>(kFields.size());
                return Step::field;
            case 4: return Step::stop;
            // In the climate view this runs through the fields again; in the other views the start
            // step goes straight to the view buttons.
            case 5: return Step::start;
            default: return Step::leave;
        }
    }

    int32_t c_;
    Text<12> file_;
    View view_ = View::climate;
    // False means that the climate or an option has changed since klntau was filled.
    bool valid_ = false;
    // Shared by Fne and Endc. The value 1 marks the display pass, in which the options step goes
    // to the closing stop without looking for a click.
    int32_t flag_ = 1;
    // Status of the last Tpklim call made by calculate; any value but 0 suppresses diagrams,
    // masses and verdict.
    int32_t status_ = 0;
};

}  // namespace

void Kln1tp(const int32_t& c) {
    // Checked before the screen object exists, since its methods index KALO with this number. An
    // invalid one gives a message and leaves the screen and KALO untouched by this dialog.
    if (!KALO::valid_component(c)) {
        Kpmeld(kMsgBadData);
        return;
    }
    CondensationScreen(c).run();
}
