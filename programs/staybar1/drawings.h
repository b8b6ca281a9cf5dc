// The drawings of a bracing position: the cross-section of a member of two
// flanges and a web, and the bracing system between its chords, each into
// the numbered drawing file the path names (the routine opens it on the
// unit and closes it).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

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

// The dimension chain over n world points (pairs x, y): direction 0 along
// x, 1 along y; the distinct coordinates (0.01 apart, at most 31) sorted,
// their plot distances drawn by Mmasli from the chain's corner moved by the
// offset (plot units; its sign gives the side), the labels in world units.
void Mwmasl(std::span<const float> points, const int32_t& n, const int32_t& direction, const float& offset,
            const float& label_offset, const int32_t& number_form);
// The rotation of the plot (radians), and the character size written again
// with the width and height it had, so that the next texts run at it.
void Msetwi(const float& angle);

// ---- helpers of our own -------------------------------------------------

// The web thickness as the section labels it: "10", "7.5", "0.5".
std::string staybar_thickness_text(float s);
// Whether the diagonal of field i (from 1) of a drawing with forces runs
// from bottom left to top right: the post forces falling, or equal and the
// field in the right half.
bool staybar_diagonal_rises(const BracingRecord& system, int32_t field);
