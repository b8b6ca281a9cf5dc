// The cross-section sketch screen of one layered component (Kln1z): the
// sketch of Kln1zz on the screen, with buttons that switch its parts on and
// off (temperature curve 0x4000, dimension line 0x2000, text column 0x400
// of the component's kind flags), an editor of the hatch pattern of each
// layer and an editor of the two design temperatures (climate values 1 and
// 2). After every change the sketch is drawn again. What the user changes
// stays in the thermal data area; the screen keeps nothing.
//
// Masks of the first mask file (kalo.mask_file(1)):
//   50  the screen: line 1 the title (the component number in characters
//       36 and 37), lines 2 to 5 and 7 the buttons, line 8 the head of the
//       text column, lines 9 to 11 the heads of the temperature axis that
//       Kln1zz reads
//   51  the temperature editor: line 1 its title, lines 2 and 3 the labels
//   52  the pattern editor: line 1 its title, lines 2 and 3 the table heads,
//       header value 2 the table's column x
//   53  the pattern legend: line 1 its title (Kzzleg)
// Help entries: -68 the screen, -69 the pattern fields, -70 the
// temperature fields. Messages: -65 a pattern outside 0 to 6, -157 a
// temperature outside -20 to 30 degrees, -113 a component number outside
// 1 to 50.
#pragma once

#include <cstdint>

// Runs the screen for component c inside the window its caller drew
// (rows 3 to 23, columns 2 to 78) and returns the code it ended with: 1
// (PgDn), 3 (Esc) or 0 (Enter). The temperature curve can be switched on
// only for a sub-kind up to 30 with two different design temperatures;
// otherwise it is switched off. The temperature editor is closed while the
// component's diffusion columns are in use (option byte bit 0x1). A wall
// (kind bit 0x4) is drawn side by side, any other component stacked, as
// Kpfolg orders its layers. A component number outside 1 to 50 shows -113
// and returns 3 with nothing drawn.
int32_t Kln1z(const int32_t& c);
