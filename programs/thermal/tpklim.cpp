// Tpklim: default climate and the preparation of the Glaser work area.
#include <cmath>
#include <cstdint>

#include "incl/kalo.h"
#include "incl/klntau.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/tau.h"

namespace {

// The default climate: hours of the two periods, then the eight climate
// values (tenths of a degree and per cent).
constexpr int16_t kDefaultHours[KALO::kPeriods] = {1440, 2160};
constexpr int16_t kDefaultClimate[KALO::kClimateValues] = {-100, 200, 80, 50, 120, 120, 70, 70};
constexpr int16_t kRoofEvapOutside = 200;   // roof surface of the evaporation period
constexpr int16_t kSurfaceCheckOutside = -150;
// The surface check at -15 C raises the inner surface resistance to 0.17
// (corners, furniture against the wall: the air at the inner surface moves
// less). The outer surface resistance stays the component's own: raising the
// outer one instead would warm the inner surface and make the stricter check
// milder than the normal one.
constexpr float kSurfaceCheckRsi = 0.17f;

void clear_layer_part() {
    klntau.MUE1.fill(0.0f);
    klntau.MUE2.fill(0.0f);
    klntau.DSCH.fill(0.0f);
    klntau.RSCH.fill(0.0f);
    klntau.TTAU.fill(0.0f);
    klntau.TVER.fill(0.0f);
    klntau.NSCH = 0;
    klntau.NSGES = 0;
    klntau.IANF = 0;
    klntau.IEND = 0;
    klntau.IRICH = 0;
}

void copy_layer(int32_t k, int32_t c, int32_t j) {
    klntau.MUE1(k) = kalo.vapour(c, j, 1);
    klntau.MUE2(k) = kalo.vapour(c, j, 2);
    klntau.DSCH(k) = kalo.layer_value(c, j, KALO::kLvThickness);
    klntau.RSCH(k) = kalo.layer_value(c, j, KALO::kLvR);
}

// Layer table, counts and interface temperatures; false when the component
// cannot be calculated. The climate values are those in place (after the
// defaults and the surface-check temperature); r_si and r_x are the inner and
// outer surface resistances of this calculation.
bool prepare(int32_t c, float r_si, float r_x) {
    const int32_t n = kalo.layer_count(c);
    if (n < 1 || n > KALO::kLayers || n > KLNTAU::kLayers) return false;

    int32_t first = 0, last = 0, step = 0;
    Kpfolg(c, first, last, step, n);
    if ((step != 1 && step != -1) || first < 1 || first > n || last < 1 || last > n) return false;
    if ((last - first + step) / step != n) return false;

    // Calculation layer 1 is the last layer of the counting order: the outer
    // surface. Remember the innermost ventilated air layer met.
    int32_t v = 0;
    for (int32_t k = 1, j = last; k <= n; ++k, j -= step) {
        copy_layer(k, c, j);
        if (is_ventilated_air_layer(kalo.material_code(c, j))) v = k;
    }

    const bool roof = Taudac(c) == 1;
    float r_t = r_si + kalo.comp_value(c, KALO::kR) + r_x;
    klntau.NSGES = n;
    klntau.IEND = n;
    klntau.IANF = 1;
    klntau.IRICH = -step;
    klntau.NSCH = n;

    // A ventilated air layer and everything outside it do not count; a
    // two-part component counts its layers instead of its field resistance.
    if (v > 0 || (kalo.flag3(c) & KALO::kF3TwoPart) != 0) {
        const int32_t counted = n - v;
        if (counted < 1) return false;
        klntau.NSCH = counted;
        if (klntau.IRICH == 1) {
            klntau.IANF = v + 1;
        } else {
            klntau.IEND = n - v;
        }
        r_t = r_si + r_x;
        for (int32_t k = 1; k <= counted; ++k) {
            copy_layer(k, c, klntau.IRICH == 1 ? k + v : counted - k + 1);
            r_t += klntau.RSCH(k);
        }
        for (int32_t k = counted + 1; k <= n; ++k) {
            klntau.MUE1(k) = klntau.MUE2(k) = klntau.DSCH(k) = klntau.RSCH(k) = 0.0f;
        }
    }
    const float r_tv = roof ? r_t - r_x : r_t;
    if (!std::isfinite(r_t) || !std::isfinite(r_tv) || !(r_t > 0.0f) || !(r_tv > 0.0f)) return false;

    const int32_t c1 = kalo.climate(c, 1), c2 = kalo.climate(c, 2);
    const int32_t c5 = kalo.climate(c, 5), c6 = kalo.climate(c, 6);
    const int32_t ns = klntau.NSCH;

    klntau.TTAU(1) = static_cast<float>(c1) / 10.0f - static_cast<float>(c1 - c2) * r_x / (r_t * 10.0f);
    for (int32_t k = 1; k <= ns; ++k) {
        klntau.TTAU(k + 1) = c1 == c2 ? static_cast<float>(c1) / 10.0f
                                      : klntau.TTAU(k) - static_cast<float>(c1 - c2) * klntau.RSCH(k) / (r_t * 10.0f);
    }
    // The roof surface is held at the outside temperature of the evaporation period.
    klntau.TVER(1) = roof ? static_cast<float>(c5) / 10.0f
                          : static_cast<float>(c5) / 10.0f - static_cast<float>(c5 - c6) * r_x / (r_tv * 10.0f);
    for (int32_t k = 1; k <= ns; ++k) {
        klntau.TVER(k + 1) = c5 == c6 ? static_cast<float>(c5) / 10.0f
                                      : klntau.TVER(k) - static_cast<float>(c5 - c6) * klntau.RSCH(k) / (r_tv * 10.0f);
    }

    for (int32_t k = 1; k <= ns; ++k) {
        if (!std::isfinite(klntau.MUE1(k)) || !std::isfinite(klntau.MUE2(k)) || !std::isfinite(klntau.DSCH(k)) ||
            !std::isfinite(klntau.RSCH(k)))
            return false;
    }
    for (int32_t k = 1; k <= ns + 1; ++k) {
        if (!std::isfinite(klntau.TTAU(k)) || !std::isfinite(klntau.TVER(k))) return false;
    }
    return true;
}

}  // namespace

int32_t Taudac(const int32_t& c) {
    if (!KALO::valid_component(c)) return 0;
    return kalo.has_type(c, KALO::kTypeRoof) ? 1 : 0;
}

int32_t Tpklim(const int32_t& c, const int32_t& mode) {
    clear_layer_part();
    if (!KALO::valid_component(c)) return kMsgBadNumber;

    const bool own_climate = (kalo.cond_flags(c) & KALO::kCondUserClimate) != 0;
    const bool roof = Taudac(c) == 1;
    float r_si = kalo.comp_value(c, KALO::kRsi);
    const float r_x = kalo.comp_value(c, KALO::kRse);

    if (!own_climate) {
        for (int32_t j = 1; j <= KALO::kPeriods; ++j) kalo.period_hours(c, j) = kDefaultHours[j - 1];
        for (int32_t j = 1; j <= KALO::kClimateValues; ++j) kalo.climate(c, j) = kDefaultClimate[j - 1];
        if (roof) kalo.climate(c, 5) = kRoofEvapOutside;
    }
    const int16_t stored_outside = kalo.climate(c, 1);
    if (mode == 1) {
        kalo.climate(c, 1) = kSurfaceCheckOutside;
        r_si = kSurfaceCheckRsi;
    }

    const bool ok = std::isfinite(r_x) && std::isfinite(r_si) && std::isfinite(kalo.comp_value(c, KALO::kR)) &&
                    prepare(c, r_si, r_x);

    if (!own_climate && roof) kalo.climate(c, 5) = kDefaultClimate[4];
    if (mode == 1) kalo.climate(c, 1) = stored_outside;

    if (!ok) {
        clear_layer_part();
        return kMsgBadNumber;
    }
    return 0;
}

float surface_check_k_limit(const int32_t& c, const int32_t& mode) {
    if (!KALO::valid_component(c)) return 0.0f;
    const float theta_i = static_cast<float>(kalo.climate(c, 2)) / 10.0f;
    const float phi_i = static_cast<float>(kalo.climate(c, 4)) / 100.0f;
    float theta_e = static_cast<float>(kalo.climate(c, 1)) / 10.0f;
    float r = kalo.comp_value(c, KALO::kRsi);
    if (mode == 1) {
        theta_e = static_cast<float>(kSurfaceCheckOutside) / 10.0f;
        r = kSurfaceCheckRsi;
    }
    if (!(phi_i > 0.0f) || !std::isfinite(r)) return 0.0f;
    // Dew point of the inside air: the water formula of Psat solved for theta.
    const float theta_s = std::pow(phi_i, 0.1247f) * (theta_i + 109.8f) - 109.8f;
    const float den = (theta_i - theta_e) * r;
    if (!(den > 0.0f)) return 0.0f;
    return (theta_i - theta_s) / den;
}
