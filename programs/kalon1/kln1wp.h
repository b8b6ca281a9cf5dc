// The small routines of the layer editor (unit Kln1w): the prompt for the
// split layer of a component with a partial k, the prompt for its boundary
// layer, the result line with k and the permitted k, and the blanking of
// the two diffusion columns.
//
// The prompts read masks 19 and 55 of the input mask file (the first
// mask-file name of KALO), open their window themselves and leave it on the
// screen; the caller puts the screen back. The result line takes text lines
// 9 and 10 of the current mask, which in the editor is mask 14.
#pragma once

#include <cstdint>

// Asks the split layer of component c with n layers (the last layer of the
// first side, 1 to n - 1; message -73 otherwise). A stored value of n or
// more, or below 0, starts as 1. code: the last end code; 3 = cancelled, the
// split layer is then put back as it was.
void Kln1w2(const int32_t& c, const int32_t& n, int32_t& code);

// Asks the boundary layer of component c (1 to n; -73 otherwise); a stored
// 0 starts as 1. code 3 = cancelled; the byte then holds the last value
// confirmed, and the caller decides what stays.
void Kwgrz2(const int32_t& c, const int32_t& n, int32_t& code);

// The result line one row above row: k of the first n layers (Kln1kd; "-----"
// without layers or when the build-up is refused) as a sunken field at
// column offset + 2, the permitted k at column offset + 50.
void Kln1wp(const int32_t& c, const int32_t& n, const int32_t& row, const int32_t& column_offset);

// Blanks the two diffusion cells (column offset + 60 and + 69) of rows
// first row to first row + rows - 1.
void Kwpblk(const int32_t& rows, const int32_t& column_offset, const int32_t& first_row);

// The permitted k of component c with n layers and the status of its rule:
// the simplified method (header word 23) or the alteration rules (word 24)
// unless the component has type bit 11, else the minimum insulation.
struct PermittedK {
    float k = 0.0f;
    int32_t status = 0;
    bool by_minimum_insulation = false;
};
PermittedK kln1w_permitted_k(int32_t c, int32_t n);
