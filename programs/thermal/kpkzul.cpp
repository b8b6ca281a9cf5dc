// Permitted k-values: minimum insulation by area mass, the fixed values of
// some envelope types and of transparent components, the limits of the
// simplified component method and of alterations of existing buildings, and
// the equivalent k of a window.
#include <cmath>

#include "incl/kalo.h"
#include "programs/thermal/rules.h"

namespace {

// Finds the highest k a component may have and compares the stored k with it. Kpkzul handles
// transparent components itself and sends opaque ones through Kpflma, which picks a fixed value by
// type or adds up the area mass and lets Kpkmas turn it into a k. Kpvere and Kpaltb apply separate
// limits and do not use the mass. Kpkeq writes the stored k of a window, so it has to run before a
// check that is meant to see the equivalent value.
bool rse_is(int32_t c, float value, float tol) { return std::fabs(kalo.comp_value(c, KALO::kRse) - value) < tol; }

// Replaces a surface share of 0.17 in the total resistance by 0.21; k 1.39 becomes 1 / (0.7194 +
// 0.04), about 1.317. k must not be 0.
float rebase(float k) { return 1.0f / (1.0f / k - 0.17f + 0.21f); }

// A layer of at least 0.365 m with lambda of at most 0.21 exempts a wall.
bool has_thick_layer(int32_t c) {
    const int32_t n = checked_layer_count(c);
    for (int32_t j = 1; j <= n; ++j) {
        if (kalo.layer_value(c, j, KALO::kLvThickness) >= 0.365f && kalo.layer_value(c, j, KALO::kLvLambda) <= 0.21f) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Kpkmas(const int32_t& c, float& mass, float& k, const int32_t& mode) {
    if (!(mass >= 0.0f)) mass = 0.0f;  // negative (or not a number)
    k = 0.0f;
    if (!KALO::valid_component(c)) return;
    const bool heavy = mass > 299.999f;
    // Returning here skips the type adjustments below, so in mode 1 a heavy component gets 1.39
    // for every type.
    if (mode == 1 && heavy) {
        k = 1.39f;
        return;
    }
    // Mode 1 (the layer-by-layer and two-part checks) interpolates for a
    // two-part component; the other modes give it 1.39.
    if (mode != 1 && (heavy || (kalo.flag3(c) & KALO::kF3TwoPart) != 0)) {
        k = 1.39f;
    } else {
        // Takes the first table mass not below the given one and interpolates back towards the
        // entry before it. Mass 75 stops at 100: R = (0.80 - 1.10) * (75 - 100) / 50 + 0.80 =
        // 0.95, so k = 1 / 1.12, about 0.89. Heavier masses were dealt with above, so an entry is
        // always found, and starting at 1 keeps i - 1 inside the table.
        for (int32_t i = 1; i < 7; ++i) {
            if (kMinInsMass[i] >= mass) {
                const float r = (kMinInsR[i] - kMinInsR[i - 1]) * (mass - kMinInsMass[i]) /
                                    (kMinInsMass[i] - kMinInsMass[i - 1]) +
                                kMinInsR[i];
                k = 1.0f / (r + 0.17f);
                break;
            }
        }
    }
    if (kalo.has_type(c, 6)) {
        if (!rse_is(c, 0.08f, 0.0001f)) {
            if (k > 0.79f) k = 0.79f;
        } else {
            k = rebase(k);
            if (k > 0.76f) k = 0.76f;
        }
    }
    if (kalo.has_type(c, 7)) {
        k = rebase(k);
        if (k > 0.9f) k = 0.9f;
    }
    if (kalo.has_type(c, 3) || (kalo.has_type(c, 1) && rse_is(c, 0.08f, 0.0001f))) {
        k = rebase(k);
        // The rebased 1.39 comes out near 1.317; this lifts it to the rounded 1.32.
        if (k > 1.316f && k < 1.321f) k = 1.32f;
        if (mass > 299.999f) k = 1.32f;
    }
}

void Kpflma(const int32_t& c, float& mass, int32_t& fixed, float& k, const int32_t& n, const int32_t& mode) {
    if (!KALO::valid_component(c)) {
        mass = 0.0f;
        fixed = 0;
        k = 0.0f;
        return;
    }
    // Read before the outputs are cleared: callers pass value 8 itself.
    const float entered = kalo.comp_value(c, KALO::kMass);
    mass = 0.0f;
    fixed = 0;
    k = 0.0f;

    const bool normal = kalo.word(KALO::kWordNormalTemps) == 1;
    if (kalo.has_type(c, 4)) k = 1.96f;
    if (kalo.has_type(c, 5)) {
        k = normal ? 4.1f : (kalo.word(KALO::kWordWindowOption) == 1 ? 1.5f : 5.2f);
        // Comes last so that a partial k replaces either of the values chosen above.
        if (kalo.has_kind(c, KALO::kKindPartialK)) k = 1.5f;
    }
    if (kalo.has_type(c, 8)) {
        const float d = std::fabs(kalo.comp_value(c, KALO::kRse) - 0.08f);
        if (d < 0.0001f) k = 0.5f;
        if (d > 0.0001f) k = 0.51f;
    }
    if (kalo.has_type(c, 9)) {
        const float d = std::fabs(kalo.comp_value(c, KALO::kRse));
        if (d < 0.0001f) k = 0.93f;
        if (d > 0.0001f) k = 0.81f;
    }
    // Any other sub-kind leaves k as the earlier types set it.
    if (kalo.has_type(c, 10) && normal) {
        switch (kalo.sub_kind(c)) {
            case 31: k = 3.03f; break;
            case 32: k = 1.96f; break;
            case 33: k = 2.33f; break;
            case 34: k = 1.64f; break;
            case 35: k = 1.96f; break;
            case 36: k = 1.45f; break;
            default: break;
        }
    }
    for (int32_t t : {4, 5, 8, 9, 10}) {
        if (kalo.has_type(c, t)) fixed = 1;
    }
    // Type 5 leaves before any layer is added, so its mass stays 0.
    if (kalo.has_type(c, 5)) return;

    bool insulation_met = false;
    float before_insulation = 0.0f;
    if (kalo.has_kind(c, KALO::kKindNoLayers)) {
        mass = entered;
        if (fixed == 1) return;
        // Without layers there is nothing to add up; the entered mass goes to Kpkmas, and the 2
        // keeps Kpkzul from trying its layer-by-layer check.
        fixed = 2;
    } else {
        int32_t first = 0, last = 0, step = 0;
        Kpfolg(c, first, last, step, n);
        if (n >= 0 && n <= KALO::kLayers) {
            for (int32_t j = first; step > 0 ? j <= last : j >= last; j += step) {
                if (!insulation_met && is_insulation_layer(c, j)) {
                    insulation_met = true;
                    // Noted before the layer's own mass is added, so it holds only the layers
                    // ahead of the first insulation layer in counting order.
                    before_insulation = mass;
                }
                mass += layer_mass(c, j);
            }
        }
    }
    if (fixed == 1) return;
    // A light build-up counts only what lies before its insulation. Layers of 30, 5 (insulation)
    // and 200 kg/m² total 235, so the mass becomes 30; a total of 300 or more is kept whole.
    if (mass < 300.0f && insulation_met) mass = before_insulation;
    Kpkmas(c, mass, k, mode);
}

void Kpkzul(const int32_t& c, int32_t& error, const int32_t& n, float& k, int32_t& ins_layer, int32_t& layer,
            float& mass, float& r_sum, float& r_req) {
    error = 0;
    k = 0.0f;
    ins_layer = 0;
    layer = 0;
    mass = 0.0f;
    r_sum = 0.0f;
    r_req = 0.0f;
    if (!KALO::valid_component(c) || n < 0 || n > KALO::kLayers) {
        error = kMsgBadData;
        return;
    }
    const float kc = kalo.comp_value(c, KALO::kK);
    const bool partial = kalo.has_kind(c, KALO::kKindPartialK);
    const bool transparent = kalo.has_type(c, KALO::kTypeTransparent);

    if (kalo.word(KALO::kWordNormalTemps) == 0) {
        // Opaque components have no limit in this case: k stays 0 and no error is set.
        if (!transparent) return;
        k = partial ? 1.5f : 5.2f;
        if (kc > 5.2f) error = kMsgTransparentLow;
        // Tested second so that the partial message replaces the general one when both limits are
        // exceeded.
        if (partial && kc > 1.5f) error = kMsgPartialK;
        return;
    }
    if (transparent) {
        k = 4.1f;
        if (kalo.word(KALO::kWordAlteration) == 1) k = 1.8f;
        if (partial) k = 1.5f;
        if (kc > 4.1f) error = kMsgTransparentNormal;
        if (partial && kc > 1.5f) error = kMsgPartialK;
        return;
    }
    int32_t fixed = 0;
    Kpflma(c, mass, fixed, k, n, 0);
    if (kc > k) error = kMsgMinInsulation;

    // Second chance: layer by layer, every insulation layer starting afresh.
    if (error == kMsgMinInsulation && fixed == 0 && mass < 300.0f) {
        mass = 0.0f;
        r_sum = 0.0f;
        ins_layer = 1;
        for (int32_t j = 1; j <= n; ++j) {
            mass += layer_mass(c, j);
            float k_max = 0.0f;
            Kpkmas(c, mass, k_max, 1);
            // Turns the permitted k back into the resistance needed for the mass gathered so far;
            // where no type adjustment applies, 50 kg/m² gives k 1 / 1.27 and so 1.10.
            r_req = 1.0f / k_max - 0.17f;
            r_sum += kalo.layer_value(c, j, KALO::kLvR);
            // The reset comes after r_req is computed and before the comparison: with a sum of 0
            // the insulation layer cannot pass by itself, and the next layer starts a new section.
            if (is_insulation_layer(c, j)) {
                mass = 0.0f;
                r_sum = 0.0f;
                ins_layer = j;
            }
            // One section that reaches its required resistance clears the error; ins_layer and
            // layer then tell where it began and where it passed.
            if (r_sum > r_req) {
                error = 0;
                layer = j;
                return;
            }
        }
        // No section passed: the error stands, and a layer number of n + 1 marks that the walk
        // reached the end.
        ins_layer = 0;
        layer = n + 1;
    }
}

void Kpvere(const int32_t& c, int32_t& error, float& limit) {
    error = 0;
    limit = 0.0f;
    if (!KALO::valid_component(c)) {
        error = kMsgBadData;
        return;
    }
    const float kc = kalo.comp_value(c, KALO::kK);
    if (kalo.has_type(c, 1)) {
        limit = 0.5f;
        // The limit is still handed back for an exempt wall; only the comparison is skipped.
        if (has_thick_layer(c)) return;
        if (kc > 0.5f) error = kMsgSimplified;
    } else if (kalo.has_type(c, 5)) {
        limit = 0.7f;
        if (kc > 0.7f) error = kMsgSimplified;
    } else if (kalo.has_type(c, 6) || kalo.has_type(c, 7) || kalo.has_type(c, 8)) {
        limit = 0.22f;
        if (kc > 0.22f) error = kMsgSimplified;
    } else {
        limit = 0.35f;
        // A component with none of the types named here or above still receives 0.35 as its limit
        // but is not compared with it.
        const bool tested = kalo.has_type(c, 2) || kalo.has_type(c, 3) || kalo.has_type(c, 4) || kalo.has_type(c, 9);
        if (tested && kc > 0.35f) error = kMsgSimplified;
    }
}

void Kpaltb(const int32_t& c, int32_t& error, float& limit) {
    error = 0;
    limit = 0.0f;
    if (!KALO::valid_component(c)) {
        error = kMsgBadData;
        return;
    }
    const float kc = kalo.comp_value(c, KALO::kK);
    const bool roof_like = kalo.has_type(c, 6) || kalo.has_type(c, 7) || kalo.has_type(c, 8);
    if (kalo.word(KALO::kWordNormalTemps) == 1) {
        if (kalo.has_type(c, 1)) {
            const int32_t sub = kalo.sub_kind(c);
            limit = (sub == 3 || sub == 4) ? 0.4f : 0.5f;
            // The thick-layer exemption holds only for sub-kinds below 3; 3 and 4 are always held
            // to 0.4.
            if (sub < 3 && has_thick_layer(c)) return;
            if (kc > limit) error = kMsgAlteration;
        } else if (kalo.has_type(c, 5)) {
            limit = 1.8f;
            if (kc > 1.8f) error = kMsgAlteration;
        } else if (roof_like) {
            limit = 0.3f;
            if (kc > 0.3f) error = kMsgAlteration;
        } else {
            limit = 0.5f;
            const bool tested =
                kalo.has_type(c, 2) || kalo.has_type(c, 3) || kalo.has_type(c, 4) || kalo.has_type(c, 9);
            if (tested && kc > 0.5f) error = kMsgAlteration;
        }
    } else {
        // Types other than 1, 6, 7 and 8 keep limit 0 here, which means no requirement rather than
        // a limit of zero.
        if (kalo.has_type(c, 1)) {
            limit = 0.75f;
            if (kc > 0.75f) error = kMsgAlteration;
        } else if (roof_like) {
            limit = 0.4f;
            if (kc > 0.4f) error = kMsgAlteration;
        }
    }
}

void Kpkeq(const int32_t& c) {
    if (!KALO::valid_component(c)) return;
    const float kw = kalo.layer_value(c, 1, KALO::kLvWindowK);
    if (kalo.word(KALO::kWordSimplified) == 1) {
        const float g = kalo.layer_value(c, 1, KALO::kLvWindowG);
        const float o = kalo.layer_value(c, 1, KALO::kLvWindowOrient);
        // The factor 1.65 also serves an orientation value that matches none of 0, 1 and 2.
        float sf = 1.65f;
        if (std::fabs(o) < 0.1f) sf = 0.95f;
        else if (std::fabs(o - 1.0f) < 0.1f) sf = 1.65f;
        else if (std::fabs(o - 2.0f) < 0.1f) sf = 2.4f;
        // The gain is taken off the window's k: 1.8 with g 0.6 and orientation 2 gives 1.8 - 0.6 *
        // 2.4 = 0.36. A large g can make the result negative.
        kalo.comp_value(c, KALO::kK) = kw - g * sf;
    } else {
        kalo.comp_value(c, KALO::kK) = kw;
    }
}
