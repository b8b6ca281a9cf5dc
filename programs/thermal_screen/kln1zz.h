// The cross-section sketch of a layered component (Kln1zz), drawn with the
// plot interface (framework/plot/mplot.h): the layers as bands scaled to
// their thickness, hatched with each layer's pattern (Kzzhlp), the layer
// numbers, the face labels "innen" and "außen", and as the component's
// kind flags ask: the dimension line of the thicknesses (0x2000), the
// temperature curve with its axis (0x4000) and the text column with the
// layer texts and the boundary temperatures (0x400). Walls are drawn with
// their layers side by side, layer 1 on the left; ceilings and roofs with
// their layers stacked, layer 1 on top.
//
// The texts come from the current mask: line 1 the title, line 2 the head
// of the text column, lines 9 to 11 the heads of the temperature axis. The
// listings load mask 22 of the print mask file, the sketch screen its own.
//
// What cannot be drawn is left out, never drawn from a quotient over 0:
// no layers or a total thickness of 0 draws no bands, no layer numbers and
// no dimension line; equal design temperatures, a resistance sum of 0, or
// a boundary temperature that is not a number draw no temperature curve,
// axis, ticks or temperature column. A pattern outside 0 to 6 hatches
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Draws the sketch of component c (-1: component 1, its name in the title)
// into the box with the lower left corner (x, y), width w and height h; the
// layout moves x, y, w and h as it goes, so callers set them before every
// call. Mode 1 a wall, 2 a ceiling or roof; a positive mode draws on the
// screen (the drawing is left open, on no unit of the caller's), a
// negative one into the position's next numbered drawing file (Pofnz),
// closes it and writes the five print-list records that place it in the
// listing:
//   (27, 15) "80 6 8 24 0", (27, 5) "1 24 79 1 25 80", (27, 99) " ",
//   (24, 24) " ", (25, 0) the 11 characters of the file name.
// A component number outside 1 to 50, a mode other than ±1 and ±2, or a
// drawing file that Pofnz cannot give draws nothing and writes nothing.
void Kln1zz(float& x, float& y, float& w, float& h, const int32_t& component, const int32_t& mode);

// Hatches the rectangle X[0]..X[1] by Y[0]..Y[1] with pattern 1 to 6 (0
// and any other number: nothing). Pattern 6 draws its second pass as
// pattern 4 and leaves pattern at 4. Ends with line type 1. A rectangle
// without width or height draws nothing.
void Kzzhlp(const std::array<float, 2>& X, const std::array<float, 2>& Y, int32_t& pattern);

// The legend of the seven patterns on the sketch screen, under the title
// of text line 1 of the current mask.
void Kzzleg();

// ---- helpers of our own -------------------------------------------------

// The hatch code of a pattern (0x4 spacing 2.5, 0x2 falling lines, 0x8
// every second line dashed, 0x10 a second pass as pattern 4); -1 for no
// hatching (pattern 0 or outside 0 to 6).
int32_t sketch_hatch_code(int32_t pattern);
// The five print-list records of a drawing file named name (its first 11
// characters).
void sketch_print_records(std::string_view name);
