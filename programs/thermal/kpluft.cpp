// Temperatures at the layer boundaries of a component.
#include <array>
#include <cmath>

#include "incl/kalo.h"
#include "programs/thermal/rules.h"

// Computes the temperature at every layer boundary from a steady heat flow: the temperature
// difference divided by the total resistance gives q, and each layer shifts the temperature by q
// times its R. Kpfolg tells which surface layer 1 touches, and Kp408 whether a ventilated air
// layer cuts the build-up short.
void Kpluft(const int32_t& c) {
    if (!KALO::valid_component(c)) return;
    const int32_t n = checked_layer_count(c);
    // The climate table holds tenths of a degree, so -100 stands for -10.0.
    const float t_out = static_cast<float>(kalo.climate(c, KALO::kClimOutTemp)) / 10.0f;
    const float t_in = static_cast<float>(kalo.climate(c, KALO::kClimInTemp)) / 10.0f;
    const float rsi = kalo.comp_value(c, KALO::kRsi);
    const float rse = kalo.comp_value(c, KALO::kRse);

    std::array<float, KALO::kLayers> r_list{};
    for (int32_t j = 1; j <= KALO::kLayers; ++j) r_list[static_cast<std::size_t>(j - 1)] = kalo.layer_value(c, j, KALO::kLvR);

    int32_t first = 0, last = 0, step = 0;
    Kpfolg(c, first, last, step, n);
    int32_t vent = 0;
    Kp408(c, n, vent);
    float r_e = rse;
    if (vent == 1) {
        // Layers beyond the air layer in counting order keep R 0 and so show no temperature
        // change; the air layer itself counts as 0.08.
        r_list.fill(0.0f);
        for (int32_t j = first; step > 0 ? j <= last : j >= last; j += step) {
            if (is_ventilated_air_layer(kalo.material_code(c, j))) {
                r_list[static_cast<std::size_t>(j - 1)] = 0.08f;
                break;
            }
            r_list[static_cast<std::size_t>(j - 1)] = kalo.layer_value(c, j, KALO::kLvR);
        }
        r_e = 0.0f;
    }
    float r_mid = (kalo.flag3(c) & KALO::kF3TwoPart) != 0 ? kalo.comp_value(c, KALO::kRField) : kalo.comp_value(c, KALO::kR);
    // R_se moves into the middle part because r_e was set to 0; the total stays the same.
    if (vent == 1) r_mid += rse;

    // A component whose resistances are not yet known has no heat flow.
    const float r_total = rsi + r_mid + r_e;
    const float q = r_total > 1.0e-6f && std::isfinite(r_total) ? std::fabs(t_out - t_in) / r_total : 0.0f;
    const float t_max = t_in > t_out ? t_in : t_out;
    const float t_min = t_in > t_out ? t_out : t_in;

    float sign = 1.0f;
    float& t1 = kalo.layer_temp(c, 1);
    // Counting down puts layer 1 on the R_se side, otherwise on the R_si side. With 20 inside, -10
    // outside and a total of 3.0, q is 10 and an R_se of 0.04 starts boundary 1 at -9.6.
    if (step < 0) {
        if (t_in > t_out) {
            t1 = t_min + q * r_e;
        } else {
            sign = -1.0f;
            t1 = t_max - q * r_e;
        }
    } else {
        if (t_in < t_out) {
            t1 = t_min + q * rsi;
        } else {
            sign = -1.0f;
            t1 = t_max - q * rsi;
        }
    }
    for (int32_t j = 1; j <= n; ++j) {
        kalo.layer_temp(c, j + 1) = kalo.layer_temp(c, j) + sign * q * r_list[static_cast<std::size_t>(j - 1)];
    }
}
