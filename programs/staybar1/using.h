// Number pictures of the bracing listing: a run of "#" with at most one "."
// in a mask line, filled with a value.
#pragma once

#include <cstdint>

#include "platform/win/text.h"

// The routine "using" of the listing (the name is a word of the language).
// Fills the first picture within columns 1 to n of the line: "###.##" as
// "(F6.2)" with a digit always in front of the point (0.50, -0.50), "##" as
// "(I2)" of the value truncated toward zero. A value that does not fit, or is
// not a number, fills the picture with "*". No picture: nothing happens.
void using_(const int32_t& n, Text<80>& line, const float& value);
