// The Glaser condensation calculation (Psat, Tpklim, Tau) on real walls,
// checked against the independent calculation of glaser_reference.py, and
// its answers to build-ups that a loaded file can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "incl/kalo.h"
#include "incl/klntau.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/tau.h"
#include "programs/thermal/walls.h"

namespace {

const int16_t kDefaultClimate[8] = {-100, 200, 80, 50, 120, 120, 70, 70};

// What the reference calculation gives for a wall.
struct Expect {
    char fall;
    double xa, xb, pa, pb, wt1, wt2, wzul1, wzul2, wver, sdzus;
    int izust;
    std::vector<double> sdx, ttau, ptau, pver;
};

struct WallCase {
    const char* id;
    const char* name;
    std::vector<Mat> layers;   // inside to outside
    float rse;
    Expect expect;
    // The user's own climate: the eight climate values, then the hours of the
    // two periods; empty for the default climate.
    std::vector<int16_t> climate = {};
};
// gtest prints a parameter in failure messages by its id, not as bytes.
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.id; }

// Relative 1e-4, or 1e-6 absolute near zero.
void expect_close(double actual, double expected, const std::string& what) {
    const double tol = std::max(1e-4 * std::fabs(expected), 1e-6);
    EXPECT_NEAR(actual, expected, tol) << what;
}

class GlaserTest : public ::testing::Test {
protected:
    void SetUp() override {
        kalo.reset();
        klntau.reset();
        kalo.word(KALO::kWordNormalTemps) = 1;
    }

    static void wall(int32_t c, const std::vector<Mat>& layers, float rse) { build_wall(c, layers, rse); }

    // Tpklim then Tau, as the condensation screen and the listing run them.
    static int32_t calculate(int32_t c, int32_t mode = 0) {
        const int32_t status = Tpklim(c, mode);
        Tau(c, mode);
        return status;
    }

    // The user's own climate for component 1, period hours left as they are.
    static void own_climate(const int16_t (&values)[8]) {
        kalo.cond_flags(1) = KALO::kCondUserClimate;
        for (int32_t j = 1; j <= 8; ++j) kalo.climate(1, j) = values[j - 1];
    }
    static void set_layer(int32_t j, float d, float r) {
        kalo.layer_value(1, j, KALO::kLvThickness) = d;
        kalo.layer_value(1, j, KALO::kLvR) = r;
    }
    static void set_factors(float mu1, float mu2) {
        for (int32_t j = 1; j <= kalo.layer_count(1); ++j) {
            kalo.vapour(1, j, 1) = mu1;
            kalo.vapour(1, j, 2) = mu2;
        }
    }

    // No NaN and no infinity anywhere in the work area.
    static void expect_all_finite(const std::string& what) {
        const auto tab = [&](const auto& t, const char* name) {
            for (const auto v : t) EXPECT_TRUE(std::isfinite(v)) << what << ": " << name;
        };
        tab(klntau.HILF, "HILF");
        tab(klntau.TTAU, "TTAU");
        tab(klntau.TVER, "TVER");
        tab(klntau.SDX, "SDX");
        tab(klntau.PSTAU, "PSTAU");
        tab(klntau.PSVER, "PSVER");
        tab(klntau.PTAU, "PTAU");
        tab(klntau.PVER, "PVER");
        for (const double v : {klntau.XA, klntau.XB, klntau.XMA, klntau.XMB}) EXPECT_TRUE(std::isfinite(v)) << what;
        for (const float v : {klntau.PA, klntau.PB, klntau.PZA, klntau.PZB, klntau.WT1, klntau.WT2, klntau.WZUL1,
                              klntau.WZUL2, klntau.WVER, klntau.SDZUS})
            EXPECT_TRUE(std::isfinite(v)) << what;
    }
};

// ---- Saturation pressure ---------------------------------------------------------

TEST_F(GlaserTest, PsatFollowsTheWaterAndIceFormulas) {
    // Worked with the two formulas in double precision; 0 C takes the ice formula.
    struct Case {
        float theta;
        double pa;
    };
    const Case cases[] = {
        {-20.0f, 103.45325}, {-10.0f, 259.87707}, {-0.5f, 587.36417}, {0.0f, 612.22575},
        {0.5f, 633.68336},   {12.0f, 1403.8088},  {20.0f, 2338.1896}, {30.0f, 4240.1792},
    };
    for (const Case& k : cases) expect_close(Psat(k.theta), k.pa, "theta " + std::to_string(k.theta));
    // The water formula just above 0 gives 611.0 Pa, below the ice value at 0.
    expect_close(Psat(0.0001f), 611.01326, "theta 0.0001");
}

TEST_F(GlaserTest, PsatIsDefinedOutsideTheRangeOfItsFormulas) {
    EXPECT_EQ(Psat(-150.0f), 0.0f);
    EXPECT_EQ(Psat(-3276.8f), 0.0f);
    EXPECT_EQ(Psat(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_TRUE(std::isfinite(Psat(3276.7f)));
    EXPECT_EQ(Psat(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::max());
}

// ---- Walls against the reference calculation ---------------------------------------

class GlaserWallTest : public GlaserTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(GlaserWallTest, MatchesTheReferenceCalculation) {
    const WallCase& w = GetParam();
    const Expect& e = w.expect;
    wall(1, w.layers, w.rse);
    if (!w.climate.empty()) {
        ASSERT_EQ(w.climate.size(), 10u);
        kalo.cond_flags(1) = KALO::kCondUserClimate;
        for (int32_t j = 1; j <= 8; ++j) kalo.climate(1, j) = w.climate[static_cast<std::size_t>(j - 1)];
        kalo.period_hours(1, 1) = w.climate[8];
        kalo.period_hours(1, 2) = w.climate[9];
    }
    ASSERT_EQ(calculate(1), 0);

    EXPECT_EQ(klntau.FALL, e.fall);
    expect_close(klntau.XA, e.xa, "XA");
    expect_close(klntau.XB, e.xb, "XB");
    expect_close(klntau.PA, e.pa, "PA");
    expect_close(klntau.PB, e.pb, "PB");
    expect_close(klntau.WT1, e.wt1, "WT1");
    expect_close(klntau.WT2, e.wt2, "WT2");
    expect_close(klntau.WZUL1, e.wzul1, "WZUL1");
    expect_close(klntau.WZUL2, e.wzul2, "WZUL2");
    expect_close(klntau.WVER, e.wver, "WVER");
    expect_close(klntau.SDZUS, e.sdzus, "SDZUS");
    EXPECT_EQ(klntau.IZUST, e.izust);
    EXPECT_FALSE(klntau.KEINNR);

    const int32_t n = static_cast<int32_t>(e.sdx.size()) - 1;
    ASSERT_EQ(klntau.NSCH, n);
    for (int32_t k = 1; k <= n + 1; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        const std::string at = " at interface " + std::to_string(k);
        expect_close(klntau.SDX(k), e.sdx[i], "SDX" + at);
        expect_close(klntau.TTAU(k), e.ttau[i], "TTAU" + at);
        expect_close(klntau.PTAU(k), e.ptau[i], "PTAU" + at);
        expect_close(klntau.PVER(k), e.pver[i], "PVER" + at);
        // The vapour pressure never lies above saturation.
        EXPECT_LE(klntau.PTAU(k), klntau.PSTAU(2 * k - 1) * 1.0001f) << at;
    }
    expect_all_finite(w.name);
}

// The numbers are printed by `python3 glaser_reference.py`.
const WallCase kWalls[] = {
    {"CoatedWall", "coated wall: one plane behind the render, evaporation too small",
     kCoatedWall,
     0.04f,
     {'B', 10.525, 1.125, 275.233063, 275.233063, 0.756620637, 0, 1, 0, 0.596682079, 138.823695, 0,
      {0, 10, 10.525, 10.625, 11.5, 11.65},
      {-9.58487208, -9.46277563, -9.35158065, 16.5939144, 18.4284443, 18.6508343},
      {207.901658, 271.87449, 275.233063, 354.687441, 1049.91325, 1169.09482},
      {982.666133, 1382.80165, 1403.80876, 1366.37386, 1038.81848, 982.666133}}},
    {"TimberFrame", "timber-frame wall: a zone in the EPS, limited by the OSB board",
     kTimberFrame,
     0.04f,
     {'D', 3, 2.98, 285.731868, 363.542891, 0.234600993, 0, 0.2925, 0, 0.38504857, 30.797281, 0,
      {0, 3, 6.2, 6.3},
      {-9.72381466, -8.92712619, 18.6914076, 19.1023977},
      {207.901658, 285.731868, 1142.06287, 1169.09482},
      {982.666133, 1382.48508, 996.078319, 982.666133}}},
    {"VentilatedCladding", "ventilated cladding: no condensation, outer layers do not count",
     kVentilatedCladding,
     0.08f,
     {'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      {0, 0.12, 1.87, 2.02},
      {-9.2958152, 17.1111149, 18.6670788, 18.8556997},
      {207.901658, 265.002241, 1097.71909, 1169.09482},
      {982.666133, 982.666133, 982.666133, 982.666133}}},
    {"TwoBoards", "two boards: two planes, both limited by wood",
     kTwoBoards,
     0.04f,
     {'E', 0.96, 0.165, 296.346198, 1072.6804, 0.24313964, 0.229372445, 0.2925, 0.6, 4.30714052, 6.97484959, 3,
      {0, 0.96, 1.055, 3.305, 3.37, 3.47},
      {-9.73507149, -8.51232451, 7.21780585, 7.98202271, 18.7447435, 19.1389823},
      {207.901658, 296.346198, 327.796837, 1072.6804, 1110.66183, 1169.09482},
      {982.666133, 1403.80876, 1403.80876, 1403.80876, 1237.90409, 982.666133}}},
    {"SheathedWall", "sheathed wall: the failing combination wins over the one with more condensate",
     kSheathedWall,
     0.04f,
     {'D', 3, 1.28, 281.048153, 881.193217, 0.192519321, 0, 1, 0, 0.17237341, 33.1959458, 0,
      {0, 3, 13, 13.08, 14.28},
      {-9.77209642, -9.11468225, 5.12929145, 16.5244704, 19.2593134},
      {207.901658, 281.048153, 881.193217, 899.187066, 1169.09482},
      {982.666133, 1140.59462, 1068.50412, 1063.13925, 982.666133}}},
    // The two planes cannot dry side by side in 200 h: the outer plane is
    // taken as dry first, and the inner plane dries to both sides, outwards
    // through everything outside it (3.305 m) to the drier outside air.
    {"TwoBoardsShortDrying", "two boards, short and drier evaporation period: the inner plane dries to both sides",
     kTwoBoards,
     0.04f,
     {'E', 0.96, 0.165, 296.346198, 1072.6804, 0.24313964, 0.229372445, 0.2925, 0.6, 0.368634144, 6.97484959, 3,
      {0, 0.96, 1.055, 3.305, 3.37, 3.47},
      {-9.73507149, -8.51232451, 7.21780585, 7.98202271, 18.7447435, 19.1389823},
      {207.901658, 296.346198, 327.796837, 1072.6804, 1110.66183, 1169.09482},
      {701.904381, 1403.80876, 1403.80876, 1403.80876, 1237.90409, 982.666133}},
     {-100, 200, 80, 50, 120, 120, 50, 70, 1440, 200}},
};

INSTANTIATE_TEST_SUITE_P(Walls, GlaserWallTest, ::testing::ValuesIn(kWalls),
                         [](const ::testing::TestParamInfo<WallCase>& info) { return std::string(info.param.id); });

// ---- Surface condensation ----------------------------------------------------------

TEST_F(GlaserTest, SurfaceCondensationStopsTheCalculation) {
    // The reference calculation: the inner surface of the bare parapet lies at
    // 3.8 C, its saturation pressure 805 Pa below the 1169 Pa of the room air.
    wall(1, {kConcrete}, 0.04f);
    klntau.WT1 = 0.5f;  // left over from an earlier component
    ASSERT_EQ(calculate(1), 0);
    EXPECT_EQ(klntau.FALL, 'O');
    expect_close(klntau.TTAU(2), 3.84615385, "inner surface temperature");
    EXPECT_EQ(klntau.WT1, 0.0f);
    EXPECT_EQ(klntau.WVER, 0.0f);

    // The surface check alone gives the same verdict.
    klntau.reset();
    ASSERT_EQ(calculate(1, 1), 0);
    EXPECT_EQ(klntau.FALL, 'O');
}

TEST_F(GlaserTest, SurfaceCheckRunsAtMinus15WithTheRaisedInnerResistance) {
    wall(1, {kPlaster, kCalciumSilicate, kMineralWool10, kCementRender, kBitumenCoat}, 0.04f);
    kalo.cond_flags(1) = KALO::kCondUserClimate;
    const int16_t own[8] = {-50, 210, 85, 45, 110, 130, 65, 75};
    for (int32_t j = 1; j <= 8; ++j) kalo.climate(1, j) = own[j - 1];
    kalo.period_hours(1, 1) = 1000;
    kalo.period_hours(1, 2) = 2000;

    ASSERT_EQ(calculate(1, 1), 0);
    EXPECT_EQ(klntau.FALL, 'N');  // no condensation on the inner surface
    // -15 C outside, 21 C inside, R_si raised to 0.17, R_se the wall's 0.04.
    const double r = 0.015 / 0.70 + 0.175 / 0.99 + 0.10 / 0.040 + 0.015 / 1.40 + 0.002 / 0.17;
    const double r_t = 0.17 + r + 0.04;
    expect_close(klntau.TTAU(1), -15.0 + 36.0 * 0.04 / r_t, "outer surface");
    expect_close(klntau.TTAU(6), 21.0 - 36.0 * 0.17 / r_t, "inner surface");
    // The s_d table of the surface check takes the first factors: 4 + 0.225 + 0.1 + 0.875 + 0.15.
    expect_close(klntau.SDX(6), 5.35, "SDX(6)");
    // The stored climate is untouched.
    for (int32_t j = 1; j <= 8; ++j) EXPECT_EQ(kalo.climate(1, j), own[j - 1]) << j;
    EXPECT_EQ(kalo.period_hours(1, 1), 1000);
    EXPECT_EQ(kalo.comp_value(1, KALO::kRsi), 0.13f);
}

TEST_F(GlaserTest, SurfaceCheckIsStricterThanTheNormalCalculation) {
    // Inner surface of a wall of R layers, 20 C / 50 % inside (dew point 9.3 C):
    //   normal, -10 C, R_si 0.13, R_se 0.04:   20 - 30 * 0.13 / (R + 0.17)
    //   check,  -15 C, R_si 0.17, R_se 0.04:   20 - 35 * 0.17 / (R + 0.21)
    // Raising the outer resistance instead (R_si 0.13, R_se 0.17) would give
    // 20 - 35 * 0.13 / (R + 0.30), warmer than the normal calculation.
    const Mat light_concrete{"lightweight concrete", 0.175f, 0.70f, 5, 10, 1200, 2, 22};
    struct Case {
        const char* what;
        std::vector<Mat> layers;
        char normal, check;   // FALL of the full calculation and of the surface check
    };
    const Case cases[] = {
        // R 0.071: both find the room air condensing on the inner surface.
        {"concrete", {kConcrete}, 'O', 'O'},
        // R 0.25: 10.7 C normally, 7.1 C in the check (11.7 C with R_se 0.17).
        {"lightweight concrete", {light_concrete}, 'A', 'O'},
        // R 2.71: the insulated wall stays dry in both.
        {"insulated masonry", {kPlaster, kCalciumSilicate, kMineralWool10, kCementRender, kBitumenCoat}, 'B', 'N'},
    };
    for (const Case& k : cases) {
        kalo.reset();
        klntau.reset();
        wall(1, k.layers, 0.04f);
        ASSERT_EQ(calculate(1, 0), 0) << k.what;
        EXPECT_EQ(klntau.FALL, k.normal) << k.what;
        const int32_t n = klntau.NSCH;
        const float normal_surface = klntau.TTAU(n + 1);
        ASSERT_EQ(calculate(1, 1), 0) << k.what;
        EXPECT_EQ(klntau.FALL, k.check) << k.what;
        EXPECT_LT(klntau.TTAU(n + 1), normal_surface) << k.what;
        const double r = static_cast<double>(kalo.comp_value(1, KALO::kR));
        expect_close(klntau.TTAU(n + 1), 20.0 - 35.0 * 0.17 / (r + 0.21), std::string(k.what) + ": inner surface");
    }
}

TEST_F(GlaserTest, SurfaceKLimitMarksTheDewPointOfTheInnerSurface) {
    // (20 - 9.2549) / ((20 + 10) 0.13) and / ((20 + 15) 0.17) with the dew
    // point of 20 C / 50 % from the water formula.
    const double theta_s = std::pow(0.5, 0.1247) * 129.8 - 109.8;
    const double limit_normal = (20.0 - theta_s) / (30.0 * 0.13);
    const double limit_check = (20.0 - theta_s) / (35.0 * 0.17);
    for (const int32_t mode : {0, 1}) {
        const double limit = mode == 0 ? limit_normal : limit_check;
        const double r_surfaces = mode == 0 ? 0.17 : 0.21;
        // One layer whose k = 1 / (R_si + R + R_se) lies 1 % on either side of the limit.
        for (const double factor : {0.99, 1.01}) {
            kalo.reset();
            klntau.reset();
            Mat layer = kConcrete;
            layer.d = static_cast<float>((1.0 / (limit * factor) - r_surfaces) * 2.1);
            wall(1, {layer}, 0.04f);
            ASSERT_EQ(Tpklim(1, mode), 0);
            expect_close(surface_check_k_limit(1, mode), limit, "limit");
            Tau(1, 1);
            EXPECT_EQ(klntau.FALL, factor > 1.0 ? 'O' : 'N') << "mode " << mode << ", factor " << factor;
        }
    }
    // No limit without a temperature difference or for a component outside the table.
    kalo.cond_flags(1) = KALO::kCondUserClimate;
    kalo.climate(1, 1) = kalo.climate(1, 2);
    EXPECT_EQ(surface_check_k_limit(1, 0), 0.0f);
    EXPECT_EQ(surface_check_k_limit(0, 1), 0.0f);
}

// ---- Tpklim ------------------------------------------------------------------------

TEST_F(GlaserTest, TpklimWritesTheDefaultClimateUnlessTheUserSetHisOwn) {
    wall(1, {kPlaster, kCalciumSilicate}, 0.04f);
    wall(2, {kPlaster, kCalciumSilicate}, 0.04f);
    kalo.cond_flags(2) = KALO::kCondUserClimate;
    for (int32_t c = 1; c <= 2; ++c) {
        for (int32_t j = 1; j <= 8; ++j) kalo.climate(c, j) = static_cast<int16_t>(7 * j);
        kalo.period_hours(c, 1) = 11;
        kalo.period_hours(c, 2) = 22;
        ASSERT_EQ(Tpklim(c, 0), 0);
    }
    for (int32_t j = 1; j <= 8; ++j) {
        EXPECT_EQ(kalo.climate(1, j), kDefaultClimate[j - 1]) << j;
        EXPECT_EQ(kalo.climate(2, j), 7 * j) << j;
    }
    EXPECT_EQ(kalo.period_hours(1, 1), 1440);
    EXPECT_EQ(kalo.period_hours(1, 2), 2160);
    EXPECT_EQ(kalo.period_hours(2, 1), 11);
}

TEST_F(GlaserTest, RoofDriesFromASurfaceAtTwentyDegrees) {
    wall(1, {kGypsumBoard, kMineralWool12, kOsb}, 0.04f);
    kalo.type_bits(1) = KALO::type_bit(KALO::kTypeRoof) | KALO::kTypeOrder;
    ASSERT_EQ(Tpklim(1, 0), 0);
    EXPECT_EQ(kalo.climate(1, 5), 120);  // the stored value stays 12.0 C
    EXPECT_EQ(klntau.TVER(1), 20.0f);
    // 20 C at the roof surface to 12 C inside, over R_si and the layers only.
    const double r_layers = 0.0125 / 0.21 + 0.12 / 0.040 + 0.015 / 0.13;
    expect_close(klntau.TVER(4), 20.0 - 8.0 * r_layers / (0.13 + r_layers), "TVER(4)");
    // The condensation period keeps the outer surface resistance.
    expect_close(klntau.TTAU(1), -10.0 + 30.0 * 0.04 / (0.13 + r_layers + 0.04), "TTAU(1)");
}

TEST_F(GlaserTest, TpklimCopiesTheLayersFromTheOuterSurface) {
    struct Case {
        const char* what;
        int32_t t1, t2;
        bool order;
        int32_t air;                        // component layer of a ventilated air layer, 0 none
        int32_t irich, ianf, iend, nsch;
        int32_t outer;                      // component layer that becomes calculation layer 1
    };
    const Case cases[] = {
        {"layer 1 warm", 20, -10, true, 0, -1, 1, 5, 5, 5},
        {"layer 1 warm, order bit clear", 20, -10, false, 0, 1, 1, 5, 5, 1},
        {"layer 1 cold", -10, 20, true, 0, 1, 1, 5, 5, 1},
        {"air layer 4 of 5, layer 1 warm", 20, -10, true, 4, -1, 1, 3, 3, 3},
        {"air layer 2 of 5, layer 1 cold", -10, 20, true, 2, 1, 3, 5, 3, 3},
    };
    for (const Case& k : cases) {
        kalo.reset();
        klntau.reset();
        wall(1, {kPlaster, kCalciumSilicate, kMineralWool10, kCementRender, kBitumenCoat}, 0.04f);
        kalo.side_temp(1, 1) = k.t1;
        kalo.side_temp(1, 2) = k.t2;
        if (!k.order) kalo.type_bits(1) &= ~KALO::kTypeOrder;
        for (int32_t j = 1; j <= 5; ++j) kalo.layer_value(1, j, KALO::kLvThickness) = 0.01f * static_cast<float>(j);
        if (k.air > 0) kalo.material_code(1, k.air).assign(material_code(1, 10, 408));
        ASSERT_EQ(Tpklim(1, 0), 0) << k.what;
        EXPECT_EQ(klntau.IRICH, k.irich) << k.what;
        EXPECT_EQ(klntau.IANF, k.ianf) << k.what;
        EXPECT_EQ(klntau.IEND, k.iend) << k.what;
        EXPECT_EQ(klntau.NSCH, k.nsch) << k.what;
        EXPECT_EQ(klntau.NSGES, 5) << k.what;
        // Each calculation layer is the component layer IRICH names.
        for (int32_t i = 1; i <= k.nsch; ++i) {
            const int32_t j = k.irich == 1 ? k.ianf + i - 1 : k.iend + 1 - i;
            EXPECT_EQ(klntau.DSCH(i), 0.01f * static_cast<float>(j)) << k.what << ", layer " << i;
        }
        EXPECT_EQ(klntau.DSCH(1), 0.01f * static_cast<float>(k.outer)) << k.what;
    }
}

// ---- Material numbers at the plane ---------------------------------------------------

TEST_F(GlaserTest, PlaneAtALayerWithoutNumberIsNoted) {
    wall(1, {kPlaster, kCalciumSilicate, kMineralWool10, kCementRender, kBitumenCoat}, 0.04f);
    kalo.material_code(1, 4).assign(KALO::kEmptyMaterial);  // the render, outside the plane
    ASSERT_EQ(calculate(1), 0);
    EXPECT_EQ(klntau.FALL, 'B');
    EXPECT_TRUE(klntau.KEINNR);

    // A layer without number away from the plane does not count.
    kalo.material_code(1, 4).assign(material_code(2000, 1, 14));
    kalo.material_code(1, 1).assign(KALO::kEmptyMaterial);
    ASSERT_EQ(calculate(1), 0);
    EXPECT_FALSE(klntau.KEINNR);
}

// ---- Build-ups a loaded file can hold --------------------------------------------------

TEST_F(GlaserTest, UnsoundBuildUpsGiveADefinedAnswer) {
    struct Case {
        const char* what;
        void (*change)();
        int32_t status;   // of Tpklim
        char fall;        // '*': any letter of a finished calculation
    };
    const Case cases[] = {
        {"layer thickness 0", [] { set_layer(1, 0.0f, 0.0f); }, 0, '*'},
        {"conductivity 0, resistance 0",
         [] {
             kalo.layer_value(1, 3, KALO::kLvLambda) = 0.0f;
             kalo.layer_value(1, 3, KALO::kLvR) = 0.0f;
         },
         0, '*'},
        {"conductivity 0, resistance infinite",
         [] { kalo.layer_value(1, 3, KALO::kLvR) = std::numeric_limits<float>::infinity(); }, kMsgBadNumber, 'N'},
        {"no layer inside the calculation range",
         [] { kalo.material_code(1, 1).assign(material_code(1, 10, 408)); }, kMsgBadNumber, 'N'},
        {"all s_d zero", [] { set_factors(0.0f, 0.0f); }, 0, 'N'},
        {"second factors below 1", [] { set_factors(10.0f, 0.5f); }, 0, 'N'},
        {"layer count 13", [] { kalo.layer_count(1) = 13; }, kMsgBadNumber, 'N'},
        {"layer count 0", [] { kalo.layer_count(1) = 0; }, kMsgBadNumber, 'N'},
        {"negative thickness", [] { set_layer(2, -0.175f, 0.2f); }, 0, 'N'},
        {"diffusion factor NaN", [] { kalo.vapour(1, 2, 1) = std::numeric_limits<float>::quiet_NaN(); },
         kMsgBadNumber, 'N'},
        {"no thermal resistance at all",
         [] {
             for (int32_t j = 1; j <= 5; ++j) kalo.layer_value(1, j, KALO::kLvR) = 0.0f;
             for (const int32_t v : {KALO::kRsi, KALO::kR, KALO::kRse}) kalo.comp_value(1, v) = 0.0f;
         },
         kMsgBadNumber, 'N'},
        {"outside temperature -3276.8 C",
         [] {
             own_climate(kDefaultClimate);
             kalo.climate(1, 1) = -32768;
         },
         0, '*'},
    };
    for (const Case& k : cases) {
        kalo.reset();
        klntau.reset();
        wall(1, {kPlaster, kCalciumSilicate, kMineralWool10, kCementRender, kBitumenCoat}, 0.04f);
        k.change();
        EXPECT_EQ(calculate(1), k.status) << k.what;
        if (k.fall == '*') {
            EXPECT_NE(klntau.FALL, 'N') << k.what;
        } else {
            EXPECT_EQ(klntau.FALL, k.fall) << k.what;
        }
        if (klntau.FALL == 'N') {
            EXPECT_EQ(klntau.WT1 + klntau.WT2 + klntau.WVER, 0.0f) << k.what;
        }
        expect_all_finite(k.what);
    }
    // Hours of zero: nothing condenses and nothing dries in the periods.
    kalo.reset();
    wall(1, {kPlaster, kCalciumSilicate, kMineralWool10, kCementRender, kBitumenCoat}, 0.04f);
    own_climate(kDefaultClimate);
    ASSERT_EQ(calculate(1), 0);
    EXPECT_EQ(klntau.FALL, 'B');
    EXPECT_EQ(klntau.WT1, 0.0f);
    EXPECT_EQ(klntau.WVER, 0.0f);
    expect_all_finite("hours of zero");
}

TEST_F(GlaserTest, ComponentNumberOutsideTheTableIsRefused) {
    for (const int32_t c : {0, -1, 51}) {
        EXPECT_EQ(Tpklim(c, 0), kMsgBadNumber) << c;
        EXPECT_EQ(klntau.NSCH, 0) << c;
        Tau(c, 0);
        EXPECT_EQ(klntau.FALL, 'N') << c;
    }
}

}  // namespace
