// Plausibility check of a layered component and its R and k.
#include <cmath>
#include <utility>

#include "incl/kalo.h"
#include "programs/thermal/rules.h"

namespace {

// A lower bound of 0 stands for "no range", so every layer is outside it. Layer numbers start at
// 1, so 0 cannot clash with a real start.
bool within(int32_t j, int32_t lo, int32_t hi) { return lo != 0 && j >= lo && j <= hi; }

// Nearest integer, halves away from zero; a value that is not a number is 0.
int32_t nearest(float v) {
    // Magnitudes above a million also give 0, which keeps the rounded value inside int32_t before
    // the cast.
    if (!std::isfinite(v) || std::fabs(v) > 1.0e6f) return 0;
    return static_cast<int32_t>(std::lround(v));
}

}  // namespace

// Works through numbered steps and leaves at the first one that fails, with the message number in
// error. The resistances are written straight into the component tables on the way, so a late
// refusal can leave new R values there, while k is stored only after the last test. Both ranges
// hold layers that follow a given layer in the order set by Kpfolg; 0 and 0 mean an empty range.
void Kln1kd(const int32_t& c, const int32_t& n, int32_t& bound_start, int32_t& bound_end, int32_t& vent_start,
            int32_t& vent_end, int32_t& error) {
    // 1.
    error = 0;
    // Cleared before the first test, so an early return hands back empty ranges and not the
    // caller's old numbers.
    bound_start = bound_end = vent_start = vent_end = 0;
    if (!KALO::valid_component(c) || n < 0 || n > KALO::kLayers) {
        error = kMsgBadData;
        return;
    }
    const int32_t b = kalo.boundary_layer(c);
    if (b > n) {
        error = kMsgBadData;
        return;
    }

    // 2. The first ventilated air layer of group 10 that is not the last in order.
    int32_t first = 0, last = 0, step = 0;
    Kpfolg(c, first, last, step, n);
    // The order may run downwards: with first 4, last 1 and step -1 the loop visits 4, 3, 2, 1.
    // The end test therefore depends on the sign of step.
    for (int32_t j = first; step > 0 ? j <= last : j >= last; j += step) {
        const Text<27>& code = kalo.material_code(c, j);
        if (code(12) != '1' && material_int(code, 14, 15) == 10 && material_int(code, 16, 19) == 408 && j != last) {
            // The range begins behind the air layer, so the air layer itself is not part of it.
            vent_start = j + step;
            break;
        }
    }
    // 3. A range that has a start ends at the last layer in order. A boundary
    //    layer that is itself the last layer in order leaves no range.
    if (b != 0) {
        // The range starts one step after the boundary layer. With n = 4, b = 3 and an upward
        // order it is 4 to 4; in a downward order the start is 2 and the end 1, which the swap
        // below turns into 1 to 2.
        const int32_t start = b + step;
        if (start >= 1 && start <= n) bound_start = start;
    }
    if (bound_start != 0) {
        bound_end = last;
        // within() needs the smaller number first. After the swap, bound_start is the lower layer
        // number and not necessarily the first layer in order.
        if (bound_start > bound_end) std::swap(bound_start, bound_end);
    }
    if (vent_start != 0) {
        vent_end = last;
        if (vent_start > vent_end) std::swap(vent_start, vent_end);
    }

    // 4. Zone of a two-part component.
    const int32_t f3 = kalo.flag3(c);
    const bool two_part = (f3 & KALO::kF3TwoPart) != 0;
    const int32_t z1 = kalo.zone_layer(c, 1);
    const int32_t z2 = kalo.zone_layer(c, 2);
    if (two_part) {
        if (z1 < 1 || z1 > n || z2 < 1 || z2 > n) {
            error = kMsgBadData;
            return;
        }
        // One zone limit beyond the boundary layer is enough to refuse the component, whereas the
        // air-layer test below refuses only when both limits lie behind the air layer.
        if (within(z1, bound_start, bound_end) || within(z2, bound_start, bound_end)) {
            error = kMsgZoneBeyondBoundary;
            return;
        }
        if (within(z1, vent_start, vent_end) && within(z2, vent_start, vent_end)) {
            error = kMsgZoneBehindAir;
            return;
        }
    }

    // 5. Thickness and resistance of every layer.
    for (int32_t j = 1; j <= n; ++j) {
        const float r = kalo.layer_value(c, j, KALO::kLvR);
        const bool beyond = within(j, bound_start, bound_end);
        // With the added 0.1, stored kinds from 0.4 to just under 1.4 count as 1. Such a layer is
        // described by its R alone, so its thickness is not tested.
        if (nearest(kalo.layer_value(c, j, KALO::kLvKind) + 0.1f) == 1) {
            // Written as a negated comparison so that a value that is not a number fails too.
            // Layers beyond the boundary layer may have any R, since the one-part sum leaves them
            // out.
            if (!(r >= 0.00001f) && !beyond) {
                error = kMsgRAloneTooSmall;
                return;
            }
        } else {
            // Unlike R, the thickness is tested for layers beyond the boundary layer as well.
            if (!(kalo.layer_value(c, j, KALO::kLvThickness) >= 0.0001f)) {
                error = kMsgThinLayer;
                return;
            }
            if (!(r >= 0.0000001f) && !beyond) {
                error = kMsgRTooSmall;
                return;
            }
        }
    }

    // 6., 7.
    if (kalo.has_kind(c, KALO::kKindPartialK) && n == 1) {
        error = kMsgPartialKOneLayer;
        return;
    }
    int32_t vent = 0;
    Kp408(c, n, vent);
    const float rsi = kalo.comp_value(c, KALO::kRsi);
    const float rse = kalo.comp_value(c, KALO::kRse);
    // When Kp408 reports 1, the outer surface resistance has to be 0.08, with 0.001 allowed for
    // rounding.
    if (vent == 1 && std::fabs(rse - 0.08f) > 0.001f) {
        error = kMsgAirLayerRse;
        return;
    }

    // These are references into the component table, so each assignment below changes the stored
    // data at once.
    float& r_total = kalo.comp_value(c, KALO::kR);
    float& r_field = kalo.comp_value(c, KALO::kRField);
    float& r_zone = kalo.comp_value(c, KALO::kRZone);
    if (!two_part) {
        // 8.
        kalo.insert_value(c, KALO::kZoneThickness) = 0.0f;
        kalo.insert_value(c, KALO::kInsR) = 0.0f;
        float sum = 0.0f;
        for (int32_t j = 1; j <= n; ++j) {
            // Layers beyond the boundary layer or behind the air layer add nothing. With R of 0.1,
            // 2.0, 0.2 and 0.1 and a vent range of 4 to 4, the sum is 2.3.
            if (!within(j, bound_start, bound_end) && !within(j, vent_start, vent_end)) {
                sum += kalo.layer_value(c, j, KALO::kLvR);
            }
        }
        r_total = sum;
        r_field = sum;
        r_zone = sum;
    } else {
        // 9a.
        int32_t e = 0;
        Kpdick(-1, -1, c, e);
        // 9b., c.
        float s_out = 0.0f, k1 = 0.0f, k2 = 0.0f, k_ins = 0.0f, w1 = 0.0f, w2 = 0.0f, w3 = 0.0f;
        // The two zone layers may be stored in either order; lo and hi make the zone test
        // independent of that.
        const int32_t lo = z1 < z2 ? z1 : z2;
        const int32_t hi = z1 < z2 ? z2 : z1;
        const bool air_counts = (f3 & KALO::kF3AirCounts) != 0;
        r_field = 0.0f;
        // Collects two sums in layer order: r_field for the path through the field, and s_out for
        // the layers outside the zone, which lie in series with the inserts. Without a vent range
        // every layer counts towards r_field.
        for (int32_t g = first; step > 0 ? g <= last : g >= last; g += step) {
            const float r = kalo.layer_value(c, g, KALO::kLvR);
            const bool in_zone = g >= lo && g <= hi;
            const bool air = is_ventilated_air_layer(kalo.material_code(c, g));
            if (vent_start == 0) {
                r_field += r;
                if (!in_zone) s_out += r;
                continue;
            }
            if (!within(g, vent_start, vent_end)) {
                r_field += r;
            } else if (!air_counts) {
                continue;
            }
            if (!in_zone) {
                s_out += r;
            } else if (!air_counts && air) {
                s_out += r;
            }
            // A ventilated air layer outside the zone ends the walk once its own R has been
            // handled; later layers reach neither sum.
            if (!in_zone && air) break;
        }
        // 9d. to i. A sum of resistances of 0 or below, or no weights, cannot be mixed.
        const float d_field = rse + r_field + rsi;
        if (!(d_field > 0.0f)) {
            error = kMsgBadData;
            return;
        }
        const float k_field = 1.0f / d_field;
        const bool ins1 = (f3 & KALO::kF3Insert1) != 0;
        const bool ins2 = (f3 & KALO::kF3Insert2) != 0;
        if (ins1) {
            const float d1 = kalo.insert_value(c, KALO::kIns1R) + rse + rsi + s_out;
            if (!(d1 > 0.0f)) {
                error = kMsgBadData;
                return;
            }
            // The insert path is the insert's R in series with both surface resistances and the
            // layers outside the zone. With one insert only, its width and the field next to it
            // are the weights, and the other insert's width stays 0.
            k1 = 1.0f / d1;
            k_ins = k1;
            w1 = kalo.insert_value(c, KALO::kIns1Field);
            w2 = kalo.insert_value(c, KALO::kIns1Width);
        }
        if (ins2) {
            const float d2 = rse + rsi + kalo.insert_value(c, KALO::kIns2R) + s_out;
            if (!(d2 > 0.0f)) {
                error = kMsgBadData;
                return;
            }
            k2 = 1.0f / d2;
            k_ins = k2;
            w1 = kalo.insert_value(c, KALO::kIns2Field);
            w3 = kalo.insert_value(c, KALO::kIns2Width);
        }
        if (ins1 && ins2) {
            // Two crossing inserts share a grid cell, so the weights become areas. With fields 0.6
            // and 0.5 and both widths 0.1, w1 is 0.30, w2 is 0.06 and w3 is 0.06. Their sum 0.42
            // equals 0.7 times 0.6, so the crossing is counted once, with insert 1.
            w1 = kalo.insert_value(c, KALO::kIns2Field) * kalo.insert_value(c, KALO::kIns1Field);
            w2 = (kalo.insert_value(c, KALO::kIns2Width) + kalo.insert_value(c, KALO::kIns2Field)) *
                 kalo.insert_value(c, KALO::kIns1Width);
            w3 = kalo.insert_value(c, KALO::kIns2Width) * kalo.insert_value(c, KALO::kIns1Field);
            if (!(w3 + w2 > 0.0f)) {
                error = kMsgBadData;
                return;
            }
            k_ins = (w3 * k2 + w2 * k1) / (w3 + w2);
        }
        // Also catches a two-part component with neither insert flag set, because k_ins and the
        // insert weights are then still 0.
        if (!(k_ins > 0.0f) || !(w3 + w2 > 0.0f) || !(w3 + w2 + w1 > 0.0f)) {
            error = kMsgBadData;
            return;
        }
        float& r_ins = kalo.insert_value(c, KALO::kInsR);
        r_ins = 1.0f / k_ins - rsi - rse;
        // Mean k weighted by area. With insert weight 0.1 at k 1.0 and field weight 0.6 at k 0.3
        // it is 0.28 / 0.7 = 0.4; less surface resistances of 0.17 in total, R becomes 2.5 - 0.17
        // = 2.33.
        const float k_mix = ((w3 + w2) * k_ins + w1 * k_field) / (w3 + w2 + w1);
        if (!(k_mix > 0.0f)) {
            error = kMsgBadData;
            return;
        }
        r_total = 1.0f / k_mix - rsi - rse;
        r_zone = r_total - s_out;
        // 9j. Resistances of 0 or below cannot stand in a ratio: they differ
        //     by more than any factor.
        if (!(r_field > 0.0f) || !(r_ins > 0.0f) || r_field / r_ins > 5.0f || r_ins / r_field > 5.0f) {
            error = kMsgTwoPartRatio;
            return;
        }
        // 9k.
        float mass = 0.0f;
        int32_t fixed = 0;
        float k_perm = 0.0f;
        Kpflma(c, mass, fixed, k_perm, n, 1);
        // The minimum test needs a positive permitted k, which is also the divisor below.
        if (fixed == 0 && k_perm > 0.0f) {
            const bool rse08 = std::fabs(rse - 0.08f) < 0.0001f;
            const bool rebased = kalo.has_type(c, 3) || (kalo.has_type(c, 1) && rse08) || kalo.has_type(c, 7) ||
                                 (kalo.has_type(c, 6) && rse08);
            // Turns the permitted k into a required R by taking off the surface resistances: a k
            // of 0.5 asks for 1.83, or 1.79 when 0.21 applies.
            const float r_req = 1.0f / k_perm - (rebased ? 0.21f : 0.17f);
            if (kalo.word(KALO::kWordNormalTemps) == 1) {
                if (kalo.has_kind(c, KALO::kKindWall)) {
                    if (r_ins < 0.55f || r_field < r_req) {
                        error = kMsgTwoPartMinimum;
                        return;
                    }
                } else if (kalo.has_kind(c, KALO::kKindCeiling)) {
                    const float min_ins = kalo.has_type(c, 7) ? 0.45f : 0.8f;
                    if (r_ins < min_ins || r_field < r_req) {
                        error = kMsgTwoPartMinimum;
                        return;
                    }
                }
            }
        }
    }

    // 10.
    const float d_k = rsi + r_total + rse;
    // Last guard before the division; it also stops a sum that is infinite or not a number from
    // reaching the stored k.
    if (!(d_k > 0.0f) || !std::isfinite(d_k)) {
        error = kMsgBadData;
        return;
    }
    kalo.comp_value(c, KALO::kK) = 1.0f / d_k;
}
