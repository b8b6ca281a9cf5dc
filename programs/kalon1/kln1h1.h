// The check of the component list and the window-area checks (unit Kln1h1).
// When the user leaves the component list forward the list runs, in this
// order: Kln1h1; on result 1 the list is shown again; else Fenmit, then
// Fenqot when header word 23 is 1, then Fenflg when header words 2 and 24
// are both 1. None of them changes the list's navigation code.
//
// Kln1h1 checks every component and stops at the first failure (the user
// goes back into the list); Fenmit sums the window areas per orientation,
// tests the mean window k against 0.7 and every component against its
// permitted k and writes the pass words 26 and 27; Fenqot (mask 57, the
// simplified component method) and Fenflg (mask 58, the alteration of an
// existing building) show the window-area ratios per orientation, take the
// opaque facade areas and run the summer test per orientation.
//
// Orientation codes of the windows (layer value (c, 1, 3)): 0 north, 1 east,
// 2 south, 3 west, compared with a tolerance of 0.01. Per code 1, 2, 3 the
// header reals are: window area 17, 18, 32; opaque area 11, 12, 30; ratio
// 24, 25, 35; mean g·z 26, 27, 36 (code 0: window area 16). Sums of k times
// area: 19, 20, 21, 33; the mean window k: 76; A and V of mask 57: 80, 81.
//
// Messages (help stem "kalosn"): -5, -8, -43, -138 and, with the values
// written into their windows, -54, -55, -91, -131, -139, -150 (Kln1h1);
// -151 and -89 (Fenmit); -3, -7, -47 (Fenqot, Fenflg).
//
// Data from a file of the oldest version (header word 90 = 0) carry
// densities in parentheses in their material codes that the current codes
// do not use: Kln1h1 clears characters 1 to 11 of such a code to
// "      0    " once, on the first run after the load, and then marks the
// data as current (word 90 := 12). A new calculation starts current.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/win/text.h"

// One value written into a message window: text at (column, row), width cells.
struct ShownValue {
    int32_t col = 0, row = 0, width = 0;
    Text<80> text;
};
struct ShownValues {
    int32_t count = 0;
    std::array<ShownValue, 3> value{};
};

// How the checks talk to the user. The defaults show on the screen (Kpmeld,
// Kpzeil, a message window with several values, the window detail screen in
// its frame); tests and benchmarks put doubles in.
struct Kln1h1Display {
    std::function<void(int32_t message)> message;
    std::function<void(int32_t message, const ShownValue& value)> prompt;
    std::function<void(int32_t message, const ShownValues& values)> values;
    // The window detail of component c after prompt -150: the screen
    // saved, the frame at row 7, column 11 (11 + max(word 23, word 24) rows,
    // 57 columns), Kln1f, the equivalent k anew (Kpkeq), the screen
    // restored and mask 11 of the first mask file read again.
    std::function<void(int32_t c)> window_detail;
};
Kln1h1Display& kln1h1_display();
// Puts the screen defaults back.
void reset_kln1h1_display();

// result 0 the list passed every check, 1 a check failed and was reported.
void Kln1h1(int32_t& result);
void Fenmit();
void Fenqot();
void Fenflg();

// ---- the arithmetic (no screen) ---------------------------------------------

// The component count of header word 1 within 0..50.
int32_t list_count();
// Header reals 16, 17, 18, 32 := the window areas per orientation code, and
// with k also reals 19, 20, 21, 33 := the sums of k (comp value 4) times area.
void window_sums(bool with_k);
// The area-weighted mean k of the windows from reals 16-21, 32, 33 (0 when
// the windows have no area).
float mean_window_k();
// The window-area ratio of a facade: window / (window + opaque), 0 when the
// sum is not above 0.
float window_ratio(float window, float opaque);
// Reals 26, 27, 36 := the mean g·z per orientation code 1, 2, 3, each over
// the window components whose area makes its divisor (reals 17, 18, 32).
void summer_means();
// True when one orientation's mean g·z times its ratio exceeds 0.25.
bool summer_fails();
// The permitted heating demand Q'_H for A and V (Klnb's rule); only for
// |V| above 0.01.
float permitted_demand(float a, float v);
