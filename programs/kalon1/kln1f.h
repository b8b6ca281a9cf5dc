// The window detail screen (unit Kln1f): the data of a window component
// (kind bit 0x10), which keeps no layer build-up but its values in layer 1
// and in two component values of KALO:
//   layer text (c, 1)                    the window's text, 25 characters
//   layer value (c, 1, 1), comp value 4  the window's k (above 0)
//   layer value (c, 1, 2)                g, the total energy transmittance (0 <= g < 1)
//   comp value 6                         z, the shading factor (0 <= z <= 1)
//   layer value (c, 1, 4)                the window's area (at least 0.001 m²)
//   layer value (c, 1, 3)                the orientation code 0..3, set from the sub-kind
//   0x1000 of flag word 1                the window option (k at most 1.5), a button
//
// Which fractions the screen offers follows the calculation options (header
// words 2, 13, 23 and 24): fraction_mode() below. A fraction that is not
// offered shows "-----" and is neither edited nor checked when the screen is
// left; the area field exists only where the method needs the area
// (window_area_needed()).
//
// Layout: mask 16 of the input mask file (the first mask-file name of KALO)
// holds the captions and, as its parameters 1 and 2, the column X and the
// row Y the screen is placed from; the caller has opened and saved the
// window (row 7, column 11, 11 + max(word 23, word 24) rows, 57 columns)
// and restores it afterwards. Heading at row Y + 2; text field at column
// X + 27, row Y + 4; k, g, z and area at column X + 17, rows Y + 6, Y + 8,
// Y + 9 and Y + 10; the option button at column X + 36, row Y + 8.
//
// Messages (help stem "kalosn"): -3 (k not above 0, area below 0.001), -7,
// -57 (g), -107 (z), -58 (k - 0.95 g negative), -92 (k above 1.5 with the
// window option) stop the user; -81 (k above 4.1, normal internal
// temperatures), -104 (k above 5.2, low internal temperatures or the
// alteration of an existing building) and -108 (z between 0.5 and 1 with
// the summer check) warn and keep the value.
#pragma once

#include <cstdint>

// Runs the screen for component c until the user leaves it: finished, the
// window is defined (0x2); after Escape layer 1's values, comp values 4, 6
// and 7 and flag word 1 are as they were on entry (the text keeps what was
// typed). Either way layer count (c) is 1 afterwards. A component number
// outside 1..50 shows message -113 and changes nothing; when mask 16 cannot
// be read (the reader shows why) only the layer count is set.
void Kln1f(const int32_t& c);

// The fraction mode F of the current options: 0 both g and z are offered,
// 1 only g, 2 neither.
int32_t fraction_mode();
// Whether window c needs an area: under the simplified component method,
// or under the alteration of an existing building with the summer check
// for a window that faces away from north (sub-kind above 41).
bool window_area_needed(int32_t c);
