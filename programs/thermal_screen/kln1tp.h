// The condensation screen of one layered component (unit Kln1tp): the
// climate of the condensation and the evaporation period (the default
// climate or the user's own), the surface check at -15 C, the Glaser
// diagram of either period and the result page with the masses and the
// verdict.
//
// The screen reads masks 70 (the ground), 73 (labels of the periods and of
// the ten climate fields), 71 (title, view buttons and options; it draws
// nothing) and 72 (the lines of the result page; drawn nothing either) of
// the input mask file, the first mask-file name of KALO. Its messages are
// entries of the "kalosn" help texts that the program has made the help
// stem: -156 (help of the fields and the closing stop), -157, -158, -3
// (a value outside its range), -161 (own climate warmer outside than
// inside), -163 (condensation on the inner surface) and -113 (a component
// the calculation cannot use).
//
// Every calculation is Tpklim then Tau (programs/thermal/tau.h); the
// results stay in KLNTAU. The screen changes only the component's climate
// values, its period hours and the condensation-flag bits 0x4 (own climate)
// and 0x8 (surface check at -15 C).
//
// Layout (cells of the 80 by 25 grid): the triple frame rows 3 to 22,
// columns 2 to 78; the title on row 4; the options on row 6 (columns 11 and
// 45) and row 13 (column 45); the climate fields of the condensation period
// on rows 11 to 13, of the evaporation period on rows 18 to 20, columns 26
// and 63; the view buttons on row 22 at columns 3, 29, 47 and 65; the
// drawing area rows 4 to 21, columns 3 to 77.
#pragma once

#include <cstdint>

// Runs the screen for component c until the user leaves it. A component
// number outside 1..50 shows message -113 and returns.
void Kln1tp(const int32_t& c);
