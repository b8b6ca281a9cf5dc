// Surface resistances R_si, R_se and the default sub-kind of a component.
#include "incl/kalo.h"
#include "programs/thermal/rules.h"

// Sets the two surface resistances of a component from its type bits and, in mode 1, a default
// sub-kind. Kpralf works directly on the stored values, and Kpbit11 limits the type 10 step to
// normal internal temperatures.
bool Kpbit11(const int32_t& c) {
    if (!KALO::valid_component(c)) return false;
    return kalo.word(KALO::kWordNormalTemps) == 1 && kalo.has_type(c, 10);
}

// The steps run in this order; a later one overrides an earlier one.
void Kpralf(const int32_t& c, const int32_t& mode) {
    if (!KALO::valid_component(c)) return;
    uint8_t& sub = kalo.sub_kind(c);
    float& rsi = kalo.comp_value(c, KALO::kRsi);
    float& rse = kalo.comp_value(c, KALO::kRse);
    const bool set_sub = mode == 1;

    if (set_sub) sub = 0;
    // Only R_si gets a default; R_se keeps its stored value when none of the steps below applies.
    rsi = 0.13f;
    if (kalo.has_type(c, 1)) {
        if (set_sub) sub = 1;
        rse = 0.04f;
        // The sub-kind must be settled first: mode 1 has just made it 1, so 0.08 arises only in
        // other modes, from a stored 2 or 4.
        if (sub == 2 || sub == 4) rse = 0.08f;
    }
    if (kalo.has_type(c, 2)) rse = 0.0f;
    if (kalo.has_type(c, 3)) rse = 0.08f;
    if (kalo.has_type(c, 4)) rse = 0.13f;
    if (kalo.has_type(c, 6)) {
        if (set_sub) sub = 11;
        rse = 0.04f;
        if (sub == 12) rse = 0.08f;
    }
    if (kalo.has_type(c, 7)) rse = 0.08f;
    if (kalo.has_type(c, 8)) {
        rsi = 0.17f;
        rse = 0.04f;
    }
    if (kalo.has_type(c, 9)) {
        if (set_sub) sub = 21;
        rsi = 0.17f;
        rse = 0.0f;
        if (sub == 22) rse = 0.17f;
    }
    if (Kpbit11(c)) {
        if (set_sub) sub = 31;
        rse = 0.13f;
        if (sub == 35 || sub == 36) {
            rsi = 0.17f;
            rse = 0.17f;
        }
    }
    if (kalo.has_type(c, KALO::kTypeTransparent) &&
        (kalo.word(KALO::kWordSimplified) == 1 || kalo.word(KALO::kWordAlteration) == 1)) {
        // Set in every mode, and last, so it replaces any sub-kind chosen above.
        sub = 41;
    }
}
