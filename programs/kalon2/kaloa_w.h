// The form value record of KALON2 (units Kaloa_w, Kaloaw1): the building
// envelope condensed into 100 reals for the form-sheet data file (wform.h)
// and the certificate pages. Per surface class (slot 1 to 16): area (values
// 1-16), k (17-32), A k (33-48), reduction factor f (49-64) and H (65-80);
// then the totals (81, 82), the balance values and the solar gains (83-100).
//
// Slots by surface type and orientation code:
//    1-4  walls (type 1) of orientation 1, 3, 2, 4
//    5-8  windows (type 5) of orientation 1; 3, 5, 7, 9; 2, 6; 4, 8
//      9  types 6 and 7      10 type 3     11 type 9 (low temperatures: 2)
//     12  type 10 (normal temperatures: also type 2)     13 type 4
//     15  type 8; slots 14 and 16 take no surfaces
// A surface of another type or orientation, or whose component is not in
// the component list, is not counted in any slot.
//
// The window slots' A k (values 37-40) is the sum of the H of their own
// surfaces, so that a slot's mean k always belongs to the windows it holds.
// A quotient whose divisor is 0 (A / V without a volume) is written 0.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

struct FormValues {
    static constexpr int32_t kCount = 100;
    std::array<float, kCount> v{};
    // Value n, 1 to 100.
    float& operator()(int32_t n) { return v.at(static_cast<std::size_t>(n - 1)); }
    float operator()(int32_t n) const { return v.at(static_cast<std::size_t>(n - 1)); }
};

// Fills the record from KALO.
void Kaloa_w(FormValues& record);

// Adds surface i to slot s; sf the window's solar factor (0 for others).
void Kaloaw1(FormValues& record, const int32_t& i, const int32_t& s, const float& sf);

// The slot of surface i (0 when it belongs to none) and its solar factor.
int32_t form_slot(int32_t i, float& sf);
