// The material choice of the layer editor and the diffusion columns of its
// layer table, both read from the material catalogue (kaloch.h).
//
// Kln1w1 walks the catalogue's tree on mask 18 of the input mask file: a
// heading with the layer number, four labels and four choice fields, one a
// level (group, level-2 entry, level-3 entry, material), each with the list
// of its level. A level the path does not have shows dashes, a family of
// one material shows that material; neither is edited. Choosing another
// entry puts the first entries of the new lists below it, redraws them and
// goes on at the next level. The status-line button finishes: the material
// goes into the layer (text, density text, λ, both diffusion values, the
// path in the material code; character 12 stays). Escape leaves the layer
// as it was.
#pragma once

#include <cstdint>

// The end codes of the choice.
inline constexpr int32_t kln1w1_taken = 1;
inline constexpr int32_t kln1w1_cancelled = 3;

// The choice for layer L of component c. code: kln1w1_taken when a
// material was put into the layer, kln1w1_cancelled when nothing changed
// (Escape, a missing or broken catalogue: message -37, or a component or
// layer outside the tables). A code that is no path of the catalogue opens
// at the defaults of its line 1. On return no file of the catalogue is open
// and mask 14 of the input mask file is the current mask again.
void Kln1w1(int32_t& c, int32_t& L, int32_t& code);

// The two diffusion columns of layers 1 to rows of component c on screen
// rows first_row to first_row + rows - 1, at columns column_offset + 60
// and column_offset + 69 ("(F8.0)" without its point column, background
// colour 2 for a catalogue layer, 5 for another). A catalogue layer not
// numbered by class takes the diffusion values of its material line first,
// but only while its λ is that line's (within 0.0005); without the
// catalogue the stored values are shown.
void Kwpkat(int32_t c, int32_t rows, int32_t column_offset, int32_t first_row);
