// Drawings of KALON1's screens on the cell grid (framework/screen/lmscreen.h):
// a triple frame with a scroll bar, an empty sunken field, and a small pixel
// picture taken from the lines of the current mask.
#pragma once

#include <cstdint>

// Triple frame between the cell centres of (top, left) and (bottom, right)
// with the frame offsets a, b, c, d of the resolution class and font kind
// (omnilib TAB_N1): colour 11 at (a, b) and (c, d), colour 9 one pixel
// inside, colour 11 two pixels inside. Flag 0 also draws the scroll bar in
// column right - 1 from row top to row bottom with its thumb in row thumb.
void Lmtumr(const int32_t& top, const int32_t& bottom, const int32_t& left, const int32_t& right,
            const int32_t& flag, const int32_t& thumb);

// An empty sunken field of n cells at (row, col): the face in colour 8, dark
// edges (colour 9) left and top, light ones (10) right and bottom. Its cells
// read blank, 7 on 8, as those of a sunken field without text.
void lmtief2(const int32_t& row, const int32_t& col, const int32_t& n);

// A picture of n lines of m pixels drawn from the text lines of the current
// mask with its top-left corner in cell (row, col), centred in the cell row
// for a picture 14 pixels high. n, m and the colour numbers c1 and c0 are
// header values 3 to 6 of the current mask: a "1" in line j, character i
// sets pixel (i, j) in colour max(c1, 1), any other character in colour c0;
// colour 0 or below leaves the pixel alone. n is cut to the 24 lines of a
// mask and m to its 80 characters.
void Lzeich(const int32_t& row, const int32_t& col);
