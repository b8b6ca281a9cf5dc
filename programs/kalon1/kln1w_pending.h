// The two sub-screens the layer editor opens that live in units of their
// own: the material choice from the catalogue with the diffusion columns,
// and the component edit screen of a layer range.
#pragma once

#include <cstdint>

// The material choice for layer L of component c; code 3 = cancelled.
void Kln1w1(int32_t& c, int32_t& L, int32_t& code);
// The diffusion columns of layers 1 to rows of component c.
void Kwpkat(int32_t c, int32_t rows, int32_t column_offset, int32_t first_row);
// The component edit screen of component c with n layers.
void Kln1wr(int32_t& c, int32_t& n);
