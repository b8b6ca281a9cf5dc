// The method every form page shares: rules, frames and the texts of the
// output mask file, read mask by mask and drawn at their places. A mask line
// that is blank draws nothing, so a mask file with fewer texts gives a page
// with fewer texts and the same grid.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/win/text.h"

namespace formsheet {

// Rules of a pen and line type (1 full, 2 dashed) across or upright.
void hrule(int32_t pen, int32_t line_type, float x1, float x2, float y);
void vrule(int32_t pen, int32_t line_type, float x, float y1, float y2);
// A rectangle of line type 1.
void frame(int32_t pen, float x, float y, float width, float height);

// Reads mask b of the output mask file; it becomes the current mask. When
// the reader cannot find it (and reports it), the texts below draw nothing
// until the next mask is read.
void read_mask(const Text<12>& mask_name, int32_t mask);
// Whether the mask read last was found.
bool mask_found();
// Line l of the current mask in the field.
void text(int32_t line, int32_t pen, float x, float y, float width, float height, int32_t n);

// One further line of a joined text and the column it starts at.
struct JoinPart {
    int32_t line;
    int32_t column;
};
// The lines joined into one 160-character line: the first in columns 1 to
// 160, each part from its column on (overwriting what stood there, and cut
// at column 160); drawn with n characters.
Text<160> joined_line(int32_t first, std::initializer_list<JoinPart> parts);
void joined(int32_t first, std::initializer_list<JoinPart> parts, int32_t pen, float x, float y, float width,
            float height, int32_t n);

// A text of the current mask whose place the pages choose themselves.
struct TextPlace {
    int32_t mask;
    int32_t line;
    int32_t pen;
    float x, y, width, height;
    int32_t n;
};
// Every such place, by mask and line (formplaces.cpp).
std::span<const TextPlace> text_places();
// Draws the places of the mask from the current mask.
void placed_texts(int32_t mask);

}  // namespace formsheet
