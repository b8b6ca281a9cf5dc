// The full-size KALO model of the benchmarks: every table full (50
// components of 12 layers, every fifth one a window, 200 envelope surfaces
// of all types and orientations, 100 volume rows, 300 area rows, 100
// facades, all texts filled), and its 12-layer timber-frame wall.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "incl/kalo.h"
#include "programs/thermal/workfile.h"

namespace bench_model {

// Fills the global kalo record with a model that uses every table to its limit, by plain
// arithmetic on the row numbers, so each call gives the same data. full_model clears the record,
// sets the row counts and then fills table after table; layered_component writes the same wall
// into each component, and every fifth one is then turned into a window. Surfaces refer to
// components by number, so their rule for picking one depends on that spacing of five. A benchmark
// that needs other counts changes them after full_model, since a new call overwrites them.
inline std::string material_code(int density, int group, int number) {
    char buf[40];
    // The fields add up to 27 characters (3+5+5+2+4+4+4), the length taken below. Density 900,
    // group 2, number 25 gives "     900      2  25   0   0"; a number too wide for its field
    // would shift the rest and lose the end.
    std::snprintf(buf, sizeof buf, "   %5d     %2d%4d   0   0", density, group, number);
    return std::string(buf, 27);
}

// One layer of the 12-layer wall, listed from the heated side outwards.
struct Layer {
    const char* name;
    // Thickness in metres over conductivity in W/(mK) gives the layer's resistance; mu1 is never
    // above mu2 in the table.
    float d, lambda, mu1, mu2;
    // These three go only into the material code.
    int rho, group, number;
};

// A timber-frame wall with an installation layer and a double sheathing:
// vapour-tight enough on the outside to condense.
inline constexpr Layer kWall12[KALO::kLayers] = {
    {"gypsum board", 0.0125f, 0.21f, 8, 8, 900, 2, 25},
    {"gypsum board", 0.0125f, 0.21f, 8, 8, 900, 2, 25},
    {"mineral wool", 0.04f, 0.040f, 1, 1, 30, 5, 52},
    {"OSB board", 0.015f, 0.13f, 150, 200, 650, 4, 45},
    {"mineral wool", 0.06f, 0.040f, 1, 1, 30, 5, 52},
    {"mineral wool", 0.06f, 0.040f, 1, 1, 30, 5, 52},
    {"softwood stud zone", 0.02f, 0.13f, 40, 40, 500, 4, 44},
    {"wood-fibre board", 0.02f, 0.05f, 5, 10, 250, 4, 45},
    {"polystyrene EPS", 0.04f, 0.040f, 20, 100, 20, 6, 61},
    {"polystyrene EPS", 0.04f, 0.040f, 20, 100, 20, 6, 61},
    {"cement render", 0.01f, 1.40f, 15, 35, 2000, 1, 14},
    {"silicone coat", 0.002f, 0.70f, 500, 1000, 1400, 8, 82},
};

// Writes component c (counted from 1) as the 12-layer wall, with the resistance and K value worked
// out from the layers so that they agree with them.
inline void layered_component(int32_t c) {
    kalo.kind_flags(c) = KALO::kKindWall;
    kalo.type_bits(c) = KALO::type_bit(1) | KALO::kTypeOrder;
    kalo.side_temp(c, 1) = 20;
    kalo.side_temp(c, 2) = -10;
    kalo.layer_count(c) = KALO::kLayers;
    float r = 0.0f;
    for (int32_t j = 1; j <= KALO::kLayers; ++j) {
        // The accessors of kalo count layers from 1, the array from 0.
        const Layer& l = kWall12[j - 1];
        kalo.layer_value(c, j, KALO::kLvLambda) = l.lambda;
        kalo.layer_value(c, j, KALO::kLvThickness) = l.d;
        kalo.layer_value(c, j, KALO::kLvR) = l.d / l.lambda;
        kalo.vapour(c, j, 1) = l.mu1;
        kalo.vapour(c, j, 2) = l.mu2;
        kalo.material_code(c, j).assign(material_code(l.rho, l.group, l.number));
        kalo.layer_text(c, j) = l.name;
        kalo.pattern(c, j) = static_cast<uint8_t>(j);
        r += l.d / l.lambda;
    }
    kalo.comp_value(c, KALO::kRsi) = 0.13f;
    kalo.comp_value(c, KALO::kR) = r;
    kalo.comp_value(c, KALO::kRse) = 0.04f;
    // 0.17 is the sum of the two surface resistances set above and must follow them. The layers
    // add up to about 6.798, so K is 1 / 6.968, about 0.1435.
    kalo.comp_value(c, KALO::kK) = 1.0f / (0.17f + r);
}

// Every table full: 50 components of 12 layers (every fifth one a window),
// 200 envelope surfaces of all types and orientations, 100 volume rows, 300
// area rows, 100 facades, all texts filled.
inline void full_model() {
    // Clears what an earlier benchmark left behind; the values set below win over those of Klndat.
    kalo.reset();
    Klndat();
    kalo.word(KALO::kWordComponents) = KALO::kComponents;
    kalo.word(KALO::kWordSurfaces) = KALO::kSurfaces;
    kalo.word(KALO::kWordVolumes) = KALO::kVolumes;
    kalo.word(KALO::kWordAreaRows) = KALO::kAreaRows;
    kalo.word(KALO::kWordFacades) = KALO::kFacades;
    kalo.word(KALO::kWordNormalTemps) = 1;
    kalo.word(KALO::kWordStatus) = KALO::kStatusVolume | KALO::kStatusEnvelope;
    kalo.word(KALO::kWordEvaluation) = 0x4;
    kalo.real(52) = 4200.0f;
    kalo.real(54) = 9000.0f;
    for (int32_t c = 1; c <= KALO::kComponents; ++c) {
        layered_component(c);
        kalo.comp_name(c).assign("component " + std::to_string(c));
        kalo.comp_text(c, 1).assign("first text of " + std::to_string(c));
        kalo.comp_text(c, 2).assign("second text of " + std::to_string(c));
        // Runs after layered_component, so the window's kind and K value replace those of the
        // wall, while the layer count and the summed resistance stay.
        if (c % 5 == 0) {
            kalo.kind_flags(c) = KALO::kKindWindow;
            kalo.layer_value(c, 1, KALO::kLvWindowK) = 1.3f;
            kalo.layer_value(c, 1, KALO::kLvWindowG) = 0.6f;
            // Components 5, 10, 15 and 20 get 1, 2, 3 and 0, then the cycle repeats.
            kalo.layer_value(c, 1, KALO::kLvWindowOrient) = static_cast<float>(c % 4);
            kalo.comp_value(c, KALO::kK) = 1.3f;
        }
    }
    for (int32_t s = 1; s <= KALO::kSurfaces; ++s) {
        const int32_t type = s % 10 + 1;
        // Type 5 occurs where s % 10 is 4, so its component works out as 25, a window. The other
        // types walk through 1 to 50 in turn: surface 51 is back at component 1.
        const int32_t c = type == 5 ? 5 * (s % 10 + 1) : (s - 1) % KALO::kComponents + 1;
        // Keeps windows off the other types by stepping back to the wall before: surface 10 has
        // type 1 and gets component 9 instead of 10.
        kalo.surf_word(s, KALO::kSurfComponent) = c % 5 == 0 && type != 5 ? c - 1 : c;
        kalo.surf_word(s, KALO::kSurfType) = type;
        kalo.surf_word(s, KALO::kSurfClass) = s % 4 + 1;
        // The cycles of 10 types and 9 orientations share no factor, so all 90 pairs occur within
        // the first 90 surfaces.
        kalo.surf_word(s, KALO::kSurfOrient) = s % 9 + 1;
        // Gives 5 to 41, so no surface has a zero value here.
        kalo.surf_value(s, 1) = 5.0f + static_cast<float>(s % 37);
        kalo.surf_text(s).assign("surface " + std::to_string(s));
    }
    for (int32_t v = 1; v <= KALO::kVolumes; ++v) {
        for (int32_t k = 1; k <= KALO::kVolValues; ++k) kalo.vol_value(v, k) = static_cast<float>(v + k);
        kalo.vol_kind(v) = static_cast<uint8_t>(v % 3);
        kalo.vol_text(v).assign("volume " + std::to_string(v));
    }
    for (int32_t a = 1; a <= KALO::kAreaRows; ++a) {
        for (int32_t k = 1; k <= KALO::kAreaValues; ++k) kalo.area_value(a, k) = static_cast<float>(a * k);
        kalo.area_kind(a) = static_cast<uint8_t>(a % 4);
        kalo.area_text(a).assign("area row " + std::to_string(a));
    }
    for (int32_t f = 1; f <= KALO::kFacades; ++f) {
        // Stays within the component numbers 1 to 50: facade 1 gets 2, facade 50 gets 1.
        kalo.facade_int(f, 1) = static_cast<int16_t>(f % KALO::kComponents + 1);
        for (int32_t k = 2; k <= KALO::kFacadeInts; ++k) kalo.facade_int(f, k) = static_cast<int16_t>(f + k);
        for (int32_t k = 1; k <= KALO::kFacadeValues; ++k) kalo.facade_value(f, k) = static_cast<float>(f) * 0.5f;
    }
}

}  // namespace bench_model
