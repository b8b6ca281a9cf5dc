// Saturation vapour pressure of the Glaser calculation.
#include <cmath>
#include <limits>

#include "programs/thermal/tau.h"

// Above 0 C over water: 288.68 * (1.098 + theta/100)^8.02; at and below 0 C
// over ice: 4.689 * (1.486 + theta/100)^12.30; single precision throughout.
// Below -148.6 C the ice formula has no real value: the pressure is 0 there
// (and for a NaN). A result beyond single precision is the largest float.
float Psat(const float& theta) {
    float p = 0.0f;
    if (theta > 0.0f) {
        const float base = 1.098f + theta / 100.0f;
        p = 288.68f * std::pow(base, 8.02f);
    } else {
        const float base = 1.486f + theta / 100.0f;
        if (!(base > 0.0f)) return 0.0f;
        p = 4.689f * std::pow(base, 12.30f);
    }
    if (!std::isfinite(p)) return std::numeric_limits<float>::max();
    return p;
}
