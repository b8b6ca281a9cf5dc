// Thickness of the zone of a two-part component and the derived insert values.
#include <cmath>
#include <string>

#include "framework/files/layout.h"
#include "incl/kalo.h"
#include "programs/thermal/rules.h"

// Adds up the thickness of the layers between the two zone boundaries of a two-part component,
// then derives for each insert whichever of lambda and R was not entered. Kpfolg gives the
// direction of the walk and checked_layer_count the range the boundaries must lie in. The sum and
// the derived values go straight into the data model. With a column above 0 they are also shown
// through the hook, one static object shared by all callers that can be replaced through the
// returned reference.
RuleScreenHook& rule_screen_hook() {
    static RuleScreenHook hook = [](int32_t, int32_t, std::string_view) {};
    return hook;
}

namespace {

void show(int32_t column, int32_t row, std::string_view text) {
    RuleScreenHook& hook = rule_screen_hook();
    if (hook) hook(column, row, text);
}

// One insert: derive the value not entered from the zone thickness.
void derive_insert(int32_t c, bool r_entered, int32_t lambda_index, int32_t r_index, float thickness, bool screen,
                   int32_t column, int32_t row) {
    float& lambda = kalo.insert_value(c, lambda_index);
    float& r = kalo.insert_value(c, r_index);
    // Since R = d / lambda, one division serves both cases: 0.1 m with an entered lambda of 0.04
    // gives R 2.5, and with an entered R of 2.5 gives lambda 0.04.
    const float divisor = r_entered ? r : lambda;
    const int32_t at_row = r_entered ? row + 14 : row + 15;
    if (std::fabs(divisor) > 0.0001f) {
        float& derived = r_entered ? lambda : r;
        derived = thickness / divisor;
        if (screen) show(column, at_row, fmt_line("(F6.3)", derived));
    } else if (screen) {
        show(column, at_row, "------");
    }
}

}  // namespace

void Kpdick(const int32_t& column, const int32_t& row, const int32_t& c, int32_t& error) {
    error = 0;
    if (!KALO::valid_component(c)) {
        error = kMsgBadData;
        return;
    }
    float& thickness = kalo.insert_value(c, KALO::kZoneThickness);
    thickness = 0.0f;
    const int32_t n = checked_layer_count(c);
    const int32_t z1 = kalo.zone_layer(c, 1);
    const int32_t z2 = kalo.zone_layer(c, 2);
    int32_t lo = z1 < z2 ? z1 : z2;
    int32_t hi = z1 < z2 ? z2 : z1;
    if (lo < 1 || hi > n) {
        error = kMsgBadData;
        return;
    }
    int32_t first = 0, last = 0, step = 0;
    Kpfolg(c, first, last, step, n);
    // The zone must be walked in counting order because an air layer can end it early; boundaries
    // 2 and 4 with step -1 run 4, 3, 2.
    if (step < 0) {
        const int32_t t = lo;
        lo = hi;
        hi = t;
    }
    const int32_t f3 = kalo.flag3(c);
    const bool air_counts = (f3 & KALO::kF3AirCounts) != 0;
    for (int32_t j = lo; step > 0 ? j <= hi : j >= hi; j += step) {
        if (std::fabs(kalo.layer_value(c, j, KALO::kLvKind) - 1.0f) < 0.1f) {
            error = kMsgRAloneInZone;
            return;
        }
        const Text<27>& code = kalo.material_code(c, j);
        // A ventilated air layer ends the zone, while a layer of group 10 is only left out and the
        // walk goes on behind it.
        if (is_ventilated_air_layer(code) && !air_counts) break;
        if (code(12) != '1' && material_int(code, 14, 15) == 10 && !air_counts) continue;
        thickness += kalo.layer_value(c, j, KALO::kLvThickness);
    }

    const bool screen = column > 0;
    // Shown in millimetres; the cut to five characters drops the decimal point, so 0.12 m appears
    // as "  120".
    if (screen) show(column + 44, row + 6, fmt_line("(F6.0)", thickness * 1000.0f).substr(0, 5));
    if ((f3 & KALO::kF3Insert1) != 0) {
        derive_insert(c, (f3 & KALO::kF3Insert1R) != 0, KALO::kIns1Lambda, KALO::kIns1R, thickness, screen,
                      column + 19, row);
    }
    if ((f3 & KALO::kF3Insert2) != 0) {
        derive_insert(c, (f3 & KALO::kF3Insert2R) != 0, KALO::kIns2Lambda, KALO::kIns2R, thickness, screen,
                      column + 54, row);
    }
}
