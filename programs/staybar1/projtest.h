// The project test of a bracing position: before its calculation (mode 0)
// the positions it takes loads from are brought up to date, after it (mode
// 1) the chain goes back to the position that started it.
#pragma once

#include <cstdint>

#include "platform/win/text.h"

// In mode 1 the program name may be replaced by the one the chain file holds.
void Projtest(Text<30>& program_name, const int32_t& mode);
