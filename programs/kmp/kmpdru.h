// Printing the marked entries, or all of them (unit Kmpdru).
#pragma once

#include <cstdint>

#include "platform/win/text.h"

// kind 1..3, selector 1 (button 8) or 0 (button 10), option 1 with the
// sketches. Does not return when it wrote a listing.
void Kmpdru(int32_t kind, int32_t selector, int32_t option, const Text<5>& version);
