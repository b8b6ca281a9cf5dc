// Number helpers of the plot units: conversions to integers that stay in
// range whatever the value, so that no drawing turns a huge or undefined
// value into an integer outside its type.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace plotnum {

// Pixel coordinates are cut to this range before they become integers;
// anything beyond lies far outside every surface.
inline constexpr double kPixelLimit = 1.0e9;

// The nearest integer, halves away from zero, cut to +-limit; 0 for a value
// that is not a number.
inline int32_t nint(double v, double limit = kPixelLimit) {
    if (std::isnan(v)) return 0;
    if (v > limit) v = limit;
    if (v < -limit) v = -limit;
    return static_cast<int32_t>(std::lround(v));
}

// Truncated toward zero, cut to +-limit; 0 for a value that is not a number.
inline int32_t trunc(double v, double limit = kPixelLimit) {
    if (std::isnan(v)) return 0;
    if (v > limit) v = limit;
    if (v < -limit) v = -limit;
    return static_cast<int32_t>(v);
}

// The value as a finite float: NaN becomes 0, values beyond the float
// range the largest float of their sign.
inline float finite(double v) {
    constexpr double m = std::numeric_limits<float>::max();
    if (std::isnan(v)) return 0.0F;
    if (v > m) return std::numeric_limits<float>::max();
    if (v < -m) return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

inline bool finite_all(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace plotnum
