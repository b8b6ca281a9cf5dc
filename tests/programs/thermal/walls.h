// Real walls of the condensation tests: the materials as the catalogue
// gives them and the build-ups, layer 1 on the heated side, with a builder
// that makes one of them component c of KALO. The Glaser calculation's
// tests and the diagram's tests share them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "incl/kalo.h"

// One layer of a test wall, listed from the inside to the outside.
struct Mat {
    const char* name;
    float d, lambda, mu1, mu2;
    int rho, group, number;
};

inline std::string material_code(int density, int group, int number) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "   %5d     %2d%4d   0   0", density, group, number);
    return std::string(buf, 27);
}

// The materials of the walls (conductivity, thickness and diffusion-resistance
// factors as the catalogue gives them).
inline const Mat kPlaster{"lime-gypsum plaster", 0.015f, 0.70f, 10, 10, 1400, 1, 12};
inline const Mat kCalciumSilicate{"calcium silicate masonry", 0.175f, 0.99f, 5, 10, 1800, 2, 31};
inline const Mat kMineralWool10{"mineral wool", 0.10f, 0.040f, 1, 1, 30, 5, 52};
inline const Mat kCementRender{"cement render", 0.015f, 1.40f, 15, 35, 2000, 1, 14};
inline const Mat kBitumenCoat{"bituminous coat", 0.002f, 0.17f, 2000, 5000, 1100, 8, 81};
inline const Mat kGypsumBoard{"gypsum board", 0.0125f, 0.21f, 8, 8, 900, 2, 25};
inline const Mat kEps16{"polystyrene EPS", 0.16f, 0.040f, 20, 20, 20, 6, 61};
inline const Mat kOsb{"OSB board", 0.015f, 0.13f, 200, 200, 650, 4, 45};
inline const Mat kMineralWool12{"mineral wool", 0.12f, 0.040f, 1, 1, 30, 5, 52};
inline const Mat kAirGap{"ventilated air layer", 0.04f, 0.25f, 1, 1, 1, 10, 408};
inline const Mat kFibreCement{"fibre-cement cladding", 0.008f, 0.58f, 50, 50, 1800, 3, 35};
inline const Mat kMineralWool65{"mineral wool", 0.065f, 0.040f, 1, 1, 30, 5, 52};
inline const Mat kOsb150{"OSB board", 0.015f, 0.13f, 150, 150, 650, 4, 45};
inline const Mat kMineralWool95{"mineral wool", 0.095f, 0.040f, 1, 1, 30, 5, 52};
inline const Mat kSoftwood{"softwood boarding", 0.024f, 0.13f, 40, 40, 500, 4, 44};
inline const Mat kBrick{"perforated brick", 0.24f, 0.50f, 5, 10, 1200, 2, 33};
inline const Mat kMineralWool8{"mineral wool", 0.08f, 0.040f, 1, 1, 30, 5, 52};
inline const Mat kEps10{"polystyrene EPS", 0.10f, 0.040f, 20, 100, 20, 6, 61};
inline const Mat kOsbSheathing{"OSB board", 0.015f, 0.13f, 50, 200, 650, 4, 45};
inline const Mat kConcrete{"reinforced concrete", 0.15f, 2.1f, 70, 150, 2400, 2, 21};

// The build-ups, from the inside to the outside.
inline const std::vector<Mat> kCoatedWall = {kPlaster, kCalciumSilicate, kMineralWool10, kCementRender, kBitumenCoat};
inline const std::vector<Mat> kTimberFrame = {kGypsumBoard, kEps16, kOsb};
inline const std::vector<Mat> kVentilatedCladding = {kPlaster, kCalciumSilicate, kMineralWool12, kAirGap, kFibreCement};
inline const std::vector<Mat> kTwoBoards = {kGypsumBoard, kMineralWool65, kOsb150, kMineralWool95, kSoftwood};
inline const std::vector<Mat> kSheathedWall = {kBrick, kMineralWool8, kEps10, kOsbSheathing};

// An external wall (type 1), layer 1 on the heated side.
inline void build_wall(int32_t c, const std::vector<Mat>& layers, float rse) {
    kalo.kind_flags(c) = KALO::kKindWall;
    kalo.type_bits(c) = KALO::type_bit(1) | KALO::kTypeOrder;
    kalo.side_temp(c, 1) = 20;
    kalo.side_temp(c, 2) = -10;
    kalo.layer_count(c) = static_cast<int32_t>(layers.size());
    float r = 0.0f;
    for (int32_t j = 1; j <= kalo.layer_count(c); ++j) {
        const Mat& m = layers[static_cast<std::size_t>(j - 1)];
        kalo.layer_value(c, j, KALO::kLvLambda) = m.lambda;
        kalo.layer_value(c, j, KALO::kLvThickness) = m.d;
        kalo.layer_value(c, j, KALO::kLvR) = m.d / m.lambda;
        kalo.vapour(c, j, 1) = m.mu1;
        kalo.vapour(c, j, 2) = m.mu2;
        kalo.material_code(c, j).assign(material_code(m.rho, m.group, m.number));
        kalo.layer_text(c, j) = m.name;
        r += m.d / m.lambda;
    }
    kalo.comp_value(c, KALO::kRsi) = 0.13f;
    kalo.comp_value(c, KALO::kR) = r;
    kalo.comp_value(c, KALO::kRse) = rse;
}
