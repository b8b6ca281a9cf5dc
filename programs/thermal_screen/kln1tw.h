// The Glaser diagram of the component calculated last (unit Kln1tw): the
// diffusion-equivalent thickness s_d across, the vapour pressure up, with
// the layer boundaries and their numbers, the saturation curve, the
// vapour-pressure line, the condensation planes, a temperature profile on
// its own scale and a table of the values at the layer boundaries. One call
// draws one period on the screen or into the position's next numbered
// output file, through the plot interface (framework/plot/mplot.h).
//
// Everything drawn comes from KLNTAU as the last Tpklim and Tau left it
// (calculation layer 1 at the outer surface); a work area without
// calculation layers (NSCH outside 1..12, as after a refused Tpklim) draws
// nothing, makes no file and writes no print-list record.
//
// The world window runs from -0.6 s_dT to 1.12 s_dT across (the table on
// the left, the temperature scale at 1.05 s_dT on the right) and from
// -0.1 p_max to 1.2 p_max up, p_max being 1.2 times the largest pressure of
// the period.
//
// Colours (Twfarb 1 to 4): on the screen the colour numbers 1, 6, 18, 16;
// in a file the colour records 140 with 0, 1, 3, 4. The diagram uses 1, 2
// and 4 (3 is never chosen). The pen of the vapour-pressure line, the
// evaporation lines and the temperature profile is 1 on the screen and 4 in
// a file.
#pragma once

#include <cstdint>

#include "incl/table.h"
#include "incl/klntau.h"

// period 1 the condensation period, 2 the evaporation period; output 1 the
// screen, 2 a drawing file of the position (Pofnz), after which the five
// print-list records place the drawing in the listing:
//   (27, 15) "80 6 8 22 0", (27, 5) "2 24 78 1 25 80", (27, 99) " ",
//   (24, 24) " ", (25, 0) the first 11 characters of the file name.
// A file number that Pofnz cannot give draws nothing.
void Kln1tw(const int32_t& period, const int32_t& output);

// The steps of the diagram (world coordinates; the work area KLNTAU).
using BoundaryValues = Table1<float, KLNTAU::kInterfaces>;
// The value table: temperatures and partial pressures at the boundaries.
void Twtemp(const BoundaryValues& t, const BoundaryValues& p, const float& sd_total, const float& p_max,
            const int32_t& period);
// The temperature scale at 1.05 s_dT and the temperature profile.
void Twbere(const BoundaryValues& t, const float& sd_total, const float& p_max);
// The two axes from (x0, y0), to x1 across and y1 up, with their ticks.
void Twachs(const float& x0, const float& y0, const float& x1, const float& y1);
// The decade of an axis range: the n with 10^n < range <= 10^(n+1) and the
// axis length R, the smallest (b + 1) 10^n (b = 1..9) that holds the range.
// A range of 0 or less (or one that is not a number) gives n = 1 and R = 0:
// an axis without ticks.
void Twskal(const float& range, int32_t& n, float& axis);
// 10 to the power n.
float Twpot(const int32_t& n);
// The saturation pressure of table row k (counted from the first
// calculated boundary) of the period.
float Twwert(const int32_t& k, const int32_t& period);
// Selects colour 1 to 4.
void Twfarb(const int32_t& index);
// The saturation curve over one layer: n chords from (x_a, p_s(T_a)) to
// (x_b, p_s(T_b)), the temperature linear along s_d.
void Twkurv(const int32_t& pen, const int32_t& line_type, const int32_t& steps, const float& xa, const float& ta,
            const float& xb, const float& tb);
