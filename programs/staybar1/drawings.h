// The drawings of a bracing position: the cross-section of a member of two
// flanges and a web, and the bracing system between its chords, each into
// the numbered drawing file the caller has opened on unit.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

// h, b1, t1, b2, t2, s in the units of the keyword file.
using SectionRecord = std::array<float, 6>;
// Element e of the record is [e - 1]: 1 the field count m, 2 the mode (1
// geometry, 2 with forces), 10 the height, 10 + i the field lengths, 30 + i
// the diagonal forces, 50 + i the post forces (i up to m + 1 <= 21).
using BracingRecord = std::array<float, 71>;

void Profil(const int32_t& unit, const Text<80>& path, const int32_t& path_length, int32_t& status,
            const SectionRecord& section);
void Staybar(const int32_t& unit, const Text<80>& path, const int32_t& path_length, int32_t& status,
             const BracingRecord& system);
