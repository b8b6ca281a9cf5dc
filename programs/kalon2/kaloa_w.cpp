// Kaloa_w, Kaloaw1: the form value record.
#include "programs/kalon2/kaloa_w.h"

#include <algorithm>
#include <cmath>

#include "incl/kalo.h"

namespace {

int32_t word(int32_t k) { return kalo.word(k); }
float real(int32_t k) { return kalo.real(k); }

// The component of surface i when it is one of the list, else 0.
int32_t surface_component(int32_t i) {
    // The stored count is clamped to the table size, so a wrong count cannot let a component
    // number outside the table through.
    const int32_t c = kalo.surf_word(i, KALO::kSurfComponent);
    return c >= 1 && c <= std::clamp(word(KALO::kWordComponents), 0, KALO::kComponents) ? c : 0;
}

float window_g(int32_t c) { return c > 0 ? kalo.layer_value(c, 1, KALO::kLvWindowG) : 0.0f; }

// Solar gain per m² and g of a window by orientation code, and the gain value
// (85 to 88) it adds to; 0 when the code has none.
int32_t gain_of(int32_t o, float& per_area) {
    // The gain value must be the window slot of form_slot plus 80 for the same code, because
    // Kaloa_w pairs slots 5 to 8 with values 85 to 88 by position. Codes sharing a value may still
    // differ in their rate, as 2 and 6 do.
    switch (o) {
        case 1: per_area = 73.6f; return 85;
        case 2: per_area = 126.5f; return 87;
        case 6: per_area = 73.6f; return 87;
        case 3:
        case 5: per_area = 126.5f; return 86;
        case 7:
        case 9: per_area = 73.6f; return 86;
        case 4: per_area = 184.0f; return 88;
        case 8: per_area = 73.6f; return 88;
        default: per_area = 0.0f; return 0;
    }
}

float quotient(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Values 93 to 100: A, V, A / V, the demand, then V and A / V again, the
// demand value of header real `value` and its permitted value.
void envelope_values(FormValues& r, float demand, int32_t value, int32_t permitted) {
    // Takes the area total from value 81, so the totals must be summed before this is called.
    r(93) = r(81);
    r(94) = real(54);
    r(95) = quotient(r(93), r(94));
    r(96) = demand;
    r(97) = r(94);
    r(98) = r(95);
    r(99) = real(value);
    r(100) = real(permitted);
}

}  // namespace

// The factor is cleared first, so every path leaves it defined. Walls are accepted only with codes
// 1 to 4, windows with 1 to 9.
int32_t form_slot(int32_t i, float& sf) {
    const int32_t type = kalo.surf_word(i, KALO::kSurfType);
    const int32_t o = kalo.surf_word(i, KALO::kSurfOrient);
    sf = 0.0f;
    switch (type) {
        case 1:
            switch (o) {
                case 1: return 1;
                case 3: return 2;
                case 2: return 3;
                case 4: return 4;
                default: return 0;
            }
        case 5:
            switch (o) {
                case 1: sf = 0.95f; return 5;
                case 3: case 5: case 7: case 9: sf = 1.65f; return 6;
                case 2: case 6: sf = 1.65f; return 7;
                case 4: case 8: sf = 2.4f; return 8;
                default: return 0;
            }
        case 6:
        case 7: return 9;
        case 3: return 10;
        case 9: return 11;
        case 2: return kalo.normal_temps() ? 12 : 11;
        case 10: return 12;
        case 4: return 13;
        case 8: return 15;
        default: return 0;
    }
}

void Kaloaw1(FormValues& r, const int32_t& i, const int32_t& s, const float& sf) {
    const int32_t c = surface_component(i);
    const float a = kalo.surf_value(i, 1);
    r(s) += a;
    const float k = c > 0 ? kalo.comp_value(c, KALO::kK) : 0.0f;
    if (word(KALO::kWordWindowMethod) == 1 && s >= 5 && s <= 8) {
        // The solar gain is deducted from the window's own k: 2.6 with g 0.6 and factor 1.65 gives
        // 2.6 - 0.99 = 1.61. A large g can make the result negative.
        const float v = (c > 0 ? kalo.layer_value(c, 1, KALO::kLvWindowK) : 0.0f) - window_g(c) * sf;
        r(s + 32) += v * a;
        r(s + 16) = v;
    } else {
        r(s + 32) += k * a;
        // Overwritten, not summed: the slot holds the k of its last surface until Kaloa_w compares
        // it with the mean.
        r(s + 16) = k;
    }
    r(s + 64) += kalo.surf_value(i, 2);
}

void Kaloa_w(FormValues& r) {
    // The slots are filled by adding, so the record must start from 0 on every call.
    r.v.fill(0.0f);
    for (int32_t n = 49; n <= 56; ++n) r(n) = 1.0f;
    r(57) = r(58) = 0.8f;
    for (int32_t n = 59; n <= 62; ++n) r(n) = 0.5f;
    r(63) = 1.0f;
    int32_t grounds = 0;

    const int32_t surfaces = std::clamp(word(KALO::kWordSurfaces), 0, KALO::kSurfaces);
    for (int32_t i = 1; i <= surfaces; ++i) {
        float sf = 0.0f;
        const int32_t s = form_slot(i, sf);
        if (s == 0 || surface_component(i) == 0) continue;
        Kaloaw1(r, i, s, sf);
        if (s >= 5 && s <= 8) {
            float per_area = 0.0f;
            const int32_t gain = gain_of(kalo.surf_word(i, KALO::kSurfOrient), per_area);
            // For example 10 m² with g 0.6 and code 1 adds 0.6 * 10 * 73.6 = 441.6 to value 85.
            if (gain > 0) r(gain) += window_g(surface_component(i)) * kalo.surf_value(i, 1) * per_area;
        }
        if (kalo.surf_word(i, KALO::kSurfType) == 10) ++grounds;
    }
    // The simplified method ends here: the totals and balance values stay 0, and k remains that of
    // each slot's last surface.
    if (word(KALO::kWordSimplified) == 1) return;

    // The window share: more than two thirds of a facade's area in windows.
    for (int32_t g = 0; g < 4; ++g) {
        const float w = r(5 + g);
        const float sum = r(1 + g) + w;
        // Scales the gain down to what two thirds of the facade would give. Walls of 20 and
        // windows of 80 m² exceed 66.7, so the gain is multiplied by 200 / 240 = 0.833. A facade
        // with neither fails the test, which avoids a division by 0.
        if (w > 2.0f / 3.0f * sum) r(85 + g) = sum * r(85 + g) * 2.0f / (3.0f * w);
    }
    // Must precede the next loop, which divides these values by the area to get the mean k.
    for (int32_t s = 5; s <= 8; ++s) r(s + 32) = r(s + 64);

    for (int32_t s = 1; s <= 16; ++s) {
        if (std::fabs(r(s)) > 0.00001f) {
            const float k_old = r(s + 16);
            r(s + 16) = r(s + 32) / r(s);
            // A mean differing from the last surface's k by more than a five-hundredth is stored
            // negative as a mark. Areas of 10 m² each with k 0.4 and 0.5 give 0.45, stored as
            // -0.45.
            if (std::fabs(k_old - r(s + 16)) > std::fabs(k_old / 500.0f)) r(s + 16) = -r(s + 16);
        }
        r(81) += r(s);
        r(82) += r(s + 64);
    }

    if (kalo.normal_temps()) {
        r(83) = 0.9f * real(55);
        r(84) = 0.9f * real(58);
        r(89) = real(70);
        // Word 6 chooses value 91 for the gains; any other word than 1 counts as 0.
        r(word(KALO::kWordOption6) == 1 ? 91 : 90) = real(59);
        r(92) = real(60);
        envelope_values(r, r(92), 64, 65);
        return;
    }
    r(59) = 0.5f;
    r(90) = 2.33f;
    const float ground = r(12);
    if (ground < 100.0f) {
        r(60) = 0.5f;
    } else if (ground > 8000.0f) {
        r(60) = 0.12f;
    } else {
        // The formula nearly meets the fixed values at its ends: 0.502 at 100 m² and 0.1165 at
        // 8000 m²; 1000 m² gives 0.233.
        r(60) = 2.33f / std::cbrt(ground);
    }
    // The sign tells ground_factor not to draw the formula, since the area is then a sum over
    // several surfaces.
    if (grounds > 1) r(60) = -r(60);
    r(83) = real(55);
    envelope_values(r, r(83), 68, 69);
}
