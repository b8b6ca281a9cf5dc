// The area sheet (Kln2f) and the summer check (Kln2s) as the envelope calls
// them, until their units join this tree.
#pragma once

#include <cstdint>

#include "incl/kalo.h"

void Kln2f(int32_t& i);
bool repair_surface_runs(KALO& k);
void Kln2s(int32_t& code);
