/*
 * Runs the entry of one window component, from the first field to the final checks. A loop in
 * run() passes a step number around: each field or the end step returns the next one, and negative
 * numbers finish. Accepted values go straight into the shared kalo data, so a copy taken at the
 * start serves to put the numbers and flags back on Escape. Which fields take part depends on
 * header words, read once while the screen is set up. The window counts as defined only after the
 * end step has passed its checks over all the values together.
 */
#include "programs/kalon1/kln1f.h"

#include <algorithm>
#include <array>

#include "framework/files/layout.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

constexpr int32_t kMask = 16;

// Messages of the screen.
constexpr int32_t kMsgNotPositive = -3;
constexpr int32_t kMsgNegative = -7;
constexpr int32_t kMsgGNotBelowOne = -57;
constexpr int32_t kMsgEquivalentNegative = -58;
constexpr int32_t kMsgZRange = -107;
constexpr int32_t kMsgZWeak = -108;
// Field help.
constexpr int32_t kHelpK = -19;
constexpr int32_t kHelpText = -20;
constexpr int32_t kHelpFraction = -45;
constexpr int32_t kHelpArea = -149;

// Limits.
constexpr float kLimitNormal = 4.1F;
constexpr float kLimitLow = 5.2F;
constexpr float kLimitOption = 1.5F;
constexpr float kMinArea = 0.001F;
constexpr float kEquivalentFactor = 0.95F;

// Matches the Text<25> that run_field() hands to Fne and stores as the layer text.
constexpr int32_t kTextLen = 25;
// Lines of mask 16.
constexpr int32_t kLineArea = 1;
constexpr int32_t kLineHeading = 4;
constexpr int32_t kLineTextLabel = 5;
constexpr int32_t kLineK = 6;
constexpr int32_t kLineG = 7;
constexpr int32_t kLineUnit = 9;
constexpr int32_t kLineOption = 10;
constexpr int32_t kLineZ = 11;

// The numbers give the order in which after() and before() walk the fields, so area must stay the
// highest for kLastField to hold.
enum Field : int32_t { text = 1, k = 2, g = 3, z = 4, area = 5 };
constexpr int32_t kLastField = area;

int32_t word(int32_t k) { return kalo.word(k); }

class WindowScreen {
public:
    explicit WindowScreen(int32_t c) : c_(c), file_(kalo.mask_file(1)) {}

    void run() {
        // Has to come before set_up(), which zeroes the layer values of a window not yet defined;
        // Escape could not bring them back otherwise.
        take_copy();
        // Without its mask the screen has neither places nor captions: the
        // reader has told the user, and the window stays as it was.
        const int32_t read = rdmsk(file_, kMask);
        if (read != rdmsk_ok && read != rdmsk_picture_refused) {
            kalo.layer_count(c_) = 1;
            return;
        }
        set_up();
        int32_t field = Field::text;
        for (;;) {
            // Numbers 1 to 5 are fields and 6 is the end step.
            const int32_t next = field <= kLastField ? run_field(field) : end_step();
            if (next == kEscape) {
                escape();
                return;
            }
            if (next == kDone) {
                kalo.layer_count(c_) = 1;
                return;
            }
            field = next;
        }
    }

private:
    // Steps beyond the fields: the end step, Escape, finished.
    static constexpr int32_t kEndStep = kLastField + 1;
    // Negative, so that neither ending can be taken for a field or for the end step.
    static constexpr int32_t kEscape = -1;
    static constexpr int32_t kDone = -2;

    // A window keeps its values in layer 1 of its component; the reference lets callers write them
    // in place.
    float& lv(int32_t v) { return kalo.layer_value(c_, 1, v); }
    bool option() const { return kalo.has_kind(c_, KALO::kKindPartialK); }
    // Mode 0 offers both g and z, mode 1 only g, mode 2 neither. The text and k are offered in
    // every mode.
    bool offered(int32_t f) const {
        switch (f) {
            case Field::g: return mode_ <= 1;
            case Field::z: return mode_ == 0;
            case Field::area: return area_;
            default: return true;
        }
    }

    void take_copy() {
        for (int32_t v = 1; v <= KALO::kLayerValues; ++v) copy_values_[static_cast<std::size_t>(v - 1)] = lv(v);
        copy_z_ = kalo.comp_value(c_, KALO::kRField);
        copy_7_ = kalo.comp_value(c_, KALO::kRZone);
        copy_flags_ = kalo.kind_flags(c_);
    }

    void escape() {
        kalo.layer_count(c_) = 1;
        for (int32_t v = 1; v <= KALO::kLayerValues; ++v) lv(v) = copy_values_[static_cast<std::size_t>(v - 1)];
        kalo.comp_value(c_, KALO::kRField) = copy_z_;
        kalo.comp_value(c_, KALO::kRZone) = copy_7_;
        // k is held in the layer and in the component. This takes it from the layer value restored
        // above, so the loop has to run first.
        kalo.comp_value(c_, KALO::kK) = lv(KALO::kLvWindowK);
        kalo.kind_flags(c_) = copy_flags_;
    }

    void label(int32_t line, int32_t col, int32_t row, int32_t len) {
        Fnw(col, row, len, msktxt(line).slice(1, static_cast<std::size_t>(len)));
    }

    void set_up() {
        x_ = mskpar(1);
        y_ = mskpar(2);
        Text<80> heading = msktxt(kLineHeading);
        // Columns 35 and 36 of the caption take the component number, right-aligned: component 7
        // gives a blank and a 7.
        heading.set_slice(35, 36, fmt_line("(I2)", c_));
        Lmtueb(y_ + 2, x_ + 16, 36, heading.slice(1, 36));
        // mode_ and area_ must be set before the first call of offered(), which decides below
        // where dashes are drawn.
        mode_ = fraction_mode();
        area_ = window_area_needed(c_);
        label(kLineTextLabel, x_ + 14, y_ + 4, 13);
        label(kLineK, x_ + 12, y_ + 6, 5);
        label(kLineG, x_ + 12, y_ + 8, 5);
        label(kLineZ, x_ + 12, y_ + 9, 5);
        label(kLineUnit, x_ + 24, y_ + 6, 8);
        if (area_) label(kLineArea, x_ + 12, y_ + 10, 16);
        // The fractions that are not offered show dashes, in the colours of
        // values the user cannot change.
        if (!offered(Field::g)) Lmprin(1, 2, x_ + 17, y_ + 8, 5, "-----", 1);
        if (!offered(Field::z)) Lmprin(1, 2, x_ + 17, y_ + 9, 5, "-----", 1);
        flag_ = 1;
        // A window not yet defined starts from an empty text and zeros. With k at 0 the final
        // checks cannot pass until a positive k has been typed.
        if (!kalo.has_kind(c_, KALO::kKindDefined)) {
            kalo.layer_text(c_, 1) = Text<25>();
            for (int32_t v = 1; v <= KALO::kLayerValues; ++v) lv(v) = 0.0F;
        }
        draw_option();
    }

    // ---- the option button ---------------------------------------------

    // Only switchable while the alteration of an existing building is off:
    // otherwise its first character (a blank) is the hot key, which no key
    // matches.
    int32_t option_hot_key() const { return word(KALO::kWordAlteration) == 0 ? 2 : 1; }
    void draw_option() {
        Lmknop(x_ + 36, y_ + 8, 24, msktxt(kLineOption).slice(1, 24), option_hot_key(), option() ? 1 : 0);
    }
    void test_option() {
        int32_t code = 0, hit = 0;
        const int32_t value = 1;
        Lmtein(x_ + 36, y_ + 8, 24, msktxt(kLineOption).slice(1, 24), option_hot_key(), code, flag_, value, hit);
        // A hit counts only while the alteration word is 0, the same condition that gives the
        // button its usable hot key.
        if (hit != 1 || word(KALO::kWordAlteration) != 0) return;
        // Flips the flag, so a second press takes the option off again. A k stored earlier is not
        // tested here: with 2.0 already entered, final_checks() refuses it against 1.5 and returns
        // to k.
        kalo.kind_flags(c_) ^= KALO::kKindPartialK;
        draw_option();
    }

    // ---- fields ----------------------------------------------------------

    // The field after f (the end step after the last); fields that are not
    // offered are passed over.
    int32_t after(int32_t f) const {
        // In mode 1 with an area, g (3) is followed by area (5); in mode 2 without one, k (2)
        // leads straight to the end step (6).
        for (int32_t n = f + 1; n <= kLastField; ++n) {
            if (offered(n)) return n;
        }
        return kEndStep;
    }
    // From the end step this finds the last field offered; from the text, which has nothing before
    // it, it stays on the text.
    int32_t before(int32_t f) const {
        for (int32_t n = f - 1; n >= Field::text; --n) {
            if (offered(n)) return n;
        }
        return Field::text;
    }
    // Past the last field: in the edit pass the option button is tested.
    int32_t forward(int32_t f) {
        // Only this way forward tests the button. End code 1 jumps from a field to the end step
        // without passing here.
        const int32_t n = after(f);
        if (n == kEndStep && flag_ == 2) test_option();
        return n;
    }

    struct Place {
        int32_t col, row;
        const char* edit;   // number fields: the edit format
        int32_t help;
    };
    Place place(int32_t f) const {
        switch (f) {
            case Field::k: return {x_ + 17, y_ + 6, "F5.3", kHelpK};
            case Field::g: return {x_ + 17, y_ + 8, "F5.3", kHelpFraction};
            case Field::z: return {x_ + 17, y_ + 9, "F5.3", kHelpFraction};
            case Field::area:
                return {x_ + 17, y_ + 10, "F7.2", word(KALO::kWordSimplified) == 1 ? kHelpArea : 0};
            default: return {x_ + 27, y_ + 4, "", kHelpText};
        }
    }
    // z lies among the component's values, the others in the layer. The text field has no number
    // and must not be asked for, since the default answers with k.
    float& stored(int32_t f) {
        switch (f) {
            case Field::g: return lv(KALO::kLvWindowG);
            case Field::z: return kalo.comp_value(c_, KALO::kRField);
            case Field::area: return lv(KALO::kLvWindowArea);
            default: return lv(KALO::kLvWindowK);
        }
    }

    // Shows one field, stores what was typed only on end code 0, and turns the end code into the
    // next step.
    int32_t run_field(int32_t f) {
        const Place p = place(f);
        mpull.help_text = p.help;
        int32_t end = 0;
        if (f == Field::text) {
            const Text<25> shown = kalo.layer_text(c_, 1);
            Text<25> typed = shown;
            float unused = 0.0F;
            Fne(p.col, p.row, kTextLen, shown.view(), 0.0F, "S", 0.0F, shown.view(), end, flag_, unused, typed);
            if (end == 0) kalo.layer_text(c_, 1) = typed;
        } else {
            const float value = stored(f);
            float typed = value;
            Text<80> unused;
            Fne(p.col, p.row, 4, p.edit, value, "N", value, "", end, flag_, typed, unused);
            // A refused value is not stored; returning f opens the same field again with the value
            // it had before.
            if (end == 0 && !take(f, typed)) return f;
        }
        // Code 0 and code 4 both reach the default and move forward, but code 4 has stored
        // nothing.
        switch (end) {
            case 1: return kEndStep;
            case 2: return before(f);
            case 3: return kEscape;
            case 5: return Field::text;
            default: return forward(f);
        }
    }

    // The checks of a typed value; true when it is stored (warnings keep it).
    bool take(int32_t f, float v) {
        switch (f) {
            case Field::k: {
                // The limits are written as negated comparisons so that a NaN, for which each
                // comparison is false, is refused as well.
                if (!(v > 0.0F)) return refuse(kMsgNotPositive);
                if (option() && v > kLimitOption) return refuse(kMsgPartialK);
                const int32_t warning = k_warning(v);
                if (warning != 0) Kpmeld(warning);
                // Both places for k are written together. This case returns by itself because the
                // common store below would reach only the layer value.
                lv(KALO::kLvWindowK) = v;
                kalo.comp_value(c_, KALO::kK) = v;
                return true;
            }
            case Field::g:
                if (!(v >= 0.0F)) return refuse(kMsgNegative);
                // g must stay below 1, so 1.0 is refused here, while z may be exactly 1.0.
                if (!(v < 1.0F)) return refuse(kMsgGNotBelowOne);
                break;
            case Field::z:
                if (!(v >= 0.0F && v <= 1.0F)) return refuse(kMsgZRange);
                // Only a warning: the value is still stored below.
                if (z_warned(v)) Kpmeld(kMsgZWeak);
                break;
            case Field::area:
                if (!(v >= kMinArea)) return refuse(kMsgNotPositive);
                break;
            default: break;
        }
        stored(f) = v;
        return true;
    }
    static bool refuse(int32_t message) {
        Kpmeld(message);
        return false;
    }

    // The warning of a k above the limit of the options: 4.1 under normal
    // internal temperatures, 5.2 under low ones and for the alteration of an
    // existing building; none with the window option, whose own limit stops.
    int32_t k_warning(float v) const {
        if (option()) return 0;
        // With k = 4.5, normal temperatures without alteration give the warning at 4.1; in the
        // other cases 4.5 stays under 5.2 and passes silently.
        if (word(KALO::kWordNormalTemps) == 1 && word(KALO::kWordAlteration) == 0) {
            return v > kLimitNormal ? kMsgTransparentNormal : 0;
        }
        return v > kLimitLow ? kMsgTransparentLow : 0;
    }
    // With the summer check, a weak shading: under neither method, or for a
    // window that faces away from north.
    bool z_warned(float v) const {
        // Both bounds are open: 0.5 and 1.0 bring no warning, 0.7 can.
        if (word(KALO::kWordWindowOption) != 1 || !(v > 0.5F && v < 1.0F)) return false;
        const bool method = word(KALO::kWordSimplified) == 1 || word(KALO::kWordAlteration) == 1;
        return !method || kalo.sub_kind(c_) > 41;
    }

    // ---- the end step ----------------------------------------------------

    int32_t end_step() {
        // Clears the help entry left by the last field, so that it does not stay set during the
        // end field.
        mpull.help_text = 0;
        Lmclbf();
        int32_t end = 0;
        Endc(flag_, end);
        switch (end) {
            case 2: return before(kEndStep);
            case 3: return kEscape;
            case 4: return kEndStep;
            case 5: return Field::text;
            default: return final_checks();
        }
    }

    // The checks of the whole window; a failure goes back to the field that
    // can mend it. Only the fractions offered are checked: the others show
    // "-----" and cannot be changed here.
    int32_t final_checks() {
        // The whole window is tested again because a field can be left without storing anything,
        // and because the option may have changed since k was typed.
        const float kv = lv(KALO::kLvWindowK), gv = lv(KALO::kLvWindowG);
        const float zv = kalo.comp_value(c_, KALO::kRField);
        const bool normal = word(KALO::kWordNormalTemps) == 1;
        if (!(kv > 0.0F)) return back(kMsgNotPositive, Field::k);
        // Does not stop the ending; the refusals below return to a field instead.
        if (normal && kv > kLimitNormal) Kpmeld(kMsgTransparentNormal);
        if (normal || word(KALO::kWordWindowOption) == 1) {
            if (offered(Field::g) && !(gv >= 0.0F)) return back(kMsgNegative, Field::g);
            if (offered(Field::z) && !(zv >= 0.0F && zv <= 1.0F)) return back(kMsgZRange, Field::z);
        }
        // k less 0.95 times g must not be negative. With g = 0.6, a k of 0.5 gives 0.5 - 0.57 =
        // -0.07 and is refused, while 1.3 gives 0.73 and passes.
        if (normal && offered(Field::g) && !(kv - kEquivalentFactor * gv >= 0.0F)) {
            return back(kMsgEquivalentNegative, Field::k);
        }
        if (option() && kv > kLimitOption) return back(kMsgPartialK, Field::k);
        if (area_ && !(lv(KALO::kLvWindowArea) >= kMinArea)) return back(kMsgNotPositive, Field::area);
        // Set only after every check has passed; from then on set_up() keeps the stored values
        // instead of clearing them.
        kalo.kind_flags(c_) |= KALO::kKindDefined;
        if (word(KALO::kWordSimplified) == 1 || word(KALO::kWordAlteration) == 1) {
            // The orientation is the sub-kind less 41, never below 0: 44 gives 3, while 41 and
            // anything lower give 0.
            lv(KALO::kLvWindowOrient) = static_cast<float>(std::max(static_cast<int32_t>(kalo.sub_kind(c_)) - 41, 0));
        }
        return kDone;
    }
    static int32_t back(int32_t message, int32_t f) {
        Kpmeld(message);
        return f;
    }

    int32_t c_;
    Text<12> file_;
    int32_t x_ = 0, y_ = 0;
    int32_t mode_ = 0;
    bool area_ = false;
    int32_t flag_ = 1;
    std::array<float, KALO::kLayerValues> copy_values_{};
    float copy_z_ = 0.0F, copy_7_ = 0.0F;
    int32_t copy_flags_ = 0;
};

}  // namespace

// Later lines override earlier ones, so the simplified method wins: with low temperatures it turns
// the 2 into 1. Any window option other than 0 leaves the mode at 0, with both fractions offered.
int32_t fraction_mode() {
    const bool no_summer = word(KALO::kWordWindowOption) == 0;
    int32_t f = 0;
    if (word(KALO::kWordNormalTemps) == 0 && no_summer) f = 2;
    if (word(KALO::kWordAlteration) == 1 && no_summer) f = 2;
    if (word(KALO::kWordSimplified) == 1 && no_summer) f = 1;
    return f;
}

bool window_area_needed(int32_t c) {
    // Tested first because the sub-kind below is read from the component's own row.
    if (!KALO::valid_component(c)) return false;
    if (word(KALO::kWordSimplified) == 1) return true;
    return word(KALO::kWordAlteration) == 1 && word(KALO::kWordWindowOption) == 1 && kalo.sub_kind(c) > 41;
}

void Kln1f(const int32_t& c) {
    // The number is checked before the screen object exists, since all its work reads and writes
    // kalo by that number.
    if (!KALO::valid_component(c)) {
        Kpmeld(kMsgBadData);
        return;
    }
    WindowScreen(c).run();
}
