// The heating-demand balance against a hand-worked one-family house
// (balance_reference.py works the expected numbers) and its status bits,
// credit rule, reduction factors, permitted values and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "incl/kalo.h"
#include "programs/thermal/klnb.h"
#include "programs/thermal/rules.h"

namespace {

// Relative tolerance: a few units in the last place of a float.
void expect_close(float actual, double expected, const char* what) {
    // The relative part covers large results and the absolute part keeps the tolerance above zero
    // when the expected value is 0. For the Q_T of 15782.6455 the tolerance is about 0.0063; for
    // an expected 0 it is 1e-6. A NaN fails the comparison whatever the tolerance.
    const double tol = 4e-7 * std::fabs(expected) + 1e-6;
    EXPECT_NEAR(actual, expected, tol) << what;
}

// These are 1-based component numbers. They must stay in step with the k array in SetUp, which
// stores k[c - 1] for component c, so kWindowC = 2 gets 1.5 and kSlabC = 5 gets 0.45.
constexpr int32_t kWallC = 1, kWindowC = 2, kRoofC = 3, kCellarC = 4, kSlabC = 5;

// One row of input for a surface. The tables fill it by position, so the order of the members
// matters: four integers that the compiler cannot tell apart, then the area in m2.
struct Surface {
    int32_t component, type, cls, orient;
    float area;
};

// Surface types: 1 wall, 3 wall to unheated rooms (0.8), 5 window, 8 roof
// (1.0), 9 cellar ceiling (0.5), 10 ground slab. Orientation codes: 1 north,
// 2 east, 3 west, 4 south, 5 roof window, 6 north-east.
constexpr Surface kHouse[] = {
    {kWallC, 1, 1, 1, 62.0f},   {kWallC, 1, 1, 2, 38.5f},   {kWallC, 1, 2, 3, 38.5f},
    {kWallC, 1, 1, 4, 14.0f},   {kWindowC, 5, 1, 1, 5.5f},  {kWindowC, 5, 1, 2, 7.0f},
    {kWindowC, 5, 1, 3, 7.0f},  {kWindowC, 5, 1, 4, 30.0f}, {kWindowC, 5, 1, 5, 2.4f},
    {kWindowC, 5, 1, 6, 1.8f},  {kRoofC, 8, 1, 1, 120.0f},  {kCellarC, 9, 1, 1, 20.0f},
    {kSlabC, 10, 1, 1, 110.0f}, {kWallC, 3, 1, 1, 12.0f},
};

// The tests work on the global kalo, which Klnb reads its input from and writes its results to.
// Tests that loop over cases mostly call SetUp() again for each case, because otherwise surfaces,
// option words and results of the previous case would remain.
class BalanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        kalo.reset();
        // Normal internal temperatures are the starting point. Tests of the low-temperature path
        // set this word to 0 after SetUp.
        kalo.word(KALO::kWordNormalTemps) = 1;
        // The component count must match the k values below. The refusal test depends on it too:
        // component 6 is beyond this list, yet still inside the table of 50.
        kalo.word(KALO::kWordComponents) = 5;
        const float k[] = {0.35f, 1.5f, 0.22f, 0.40f, 0.45f};
        for (int32_t c = 1; c <= 5; ++c) kalo.comp_value(c, KALO::kK) = k[c - 1];
        kalo.layer_value(kWindowC, 1, KALO::kLvWindowG) = 0.58f;
    }

    // Numbers the surfaces from 1 in list order and stores their count. It sets neither status
    // bits nor volume nor envelope area, so a caller has to set the status word itself before Klnb
    // has anything to balance.
    static void surfaces(std::initializer_list<Surface> list) {
        int32_t s = 0;
        for (const Surface& x : list) add(++s, x);
        kalo.word(KALO::kWordSurfaces) = s;
    }
    // Loads the complete house with both input status bits set. The envelope area 468.7 is the sum
    // of the areas in kHouse (153 wall, 53.7 window, 262 for the rest), so a changed area there
    // needs this number changed as well. With V = 600 this gives A/V = 0.78117.
    static void house() {
        int32_t s = 0;
        // The position in kHouse becomes the surface number. Later checks address surfaces by that
        // number, for instance 8 for the south window and 13 for the ground slab, so inserting or
        // reordering rows shifts them.
        for (const Surface& x : kHouse) add(++s, x);
        kalo.word(KALO::kWordSurfaces) = s;
        kalo.real(52) = 468.7f;
        kalo.real(54) = 600.0f;
        kalo.word(KALO::kWordStatus) = KALO::kStatusVolume | KALO::kStatusEnvelope;
    }
    static void add(int32_t s, const Surface& x) {
        kalo.surf_word(s, KALO::kSurfComponent) = x.component;
        kalo.surf_word(s, KALO::kSurfType) = x.type;
        kalo.surf_word(s, KALO::kSurfClass) = x.cls;
        kalo.surf_word(s, KALO::kSurfOrient) = x.orient;
        // Value 1 is the area. Values 2 (H) and 3 (reduction factor) are left as the reset made
        // them, and Klnb fills them in.
        kalo.surf_value(s, 1) = x.area;
    }
    static int32_t status() { return kalo.word(KALO::kWordStatus); }
};

constexpr int32_t kAllResults = KALO::kStatusQL | KALO::kStatusQT | KALO::kStatusQI | KALO::kStatusQH;

// ---- The house -------------------------------------------------------------

TEST_F(BalanceTest, HouseMatchesHandWorkedNumbers) {
    struct Case {
        const char* name;
        int32_t normal, method, option17, option6, evaluation;
        double sum_h, q_t, q_s, q_l, q_i, q_h, qh_v, qh_a, window_h[4];
    };
    // Case A: solar gains, Q_I = 25 A_N x 1.25; case B: equivalent window k,
    // ventilation system at 80 %, Q_I = 8 V.
    const Case cases[] = {
        {"A", 1, 0, 0, 1, 0x2, 187.888641, 15782.6455, 4645.34326, 10967.04, 6000.0, 13429.373, 22.382288,
         69.9446487, {8.25, 13.1999998, 10.5, 45.0}},
        {"B", 1, 1, 1, 0, 0x6, 127.339554, 10696.5225, 0.0, 7128.57568, 4800.0, 11242.5879, 18.7376461,
         58.5551453, {5.21950006, 5.5092001, 3.80100036, 4.16800117}},
    };
    for (const Case& tc : cases) {
        // Every case starts from a reset model, so case B cannot pass on results left by case A.
        // The house has to be loaded afterwards, since SetUp clears it.
        SetUp();
        house();
        kalo.word(KALO::kWordWindowMethod) = tc.method;
        kalo.word(KALO::kWordVentSystem) = tc.option17;
        // This is word 12, which raises the internal gains together with word 6. Case A sets both
        // and gets 4800 x 1.25 = 6000; case B sets neither and stays at 4800.
        kalo.word(KALO::kWordEnvelopeOption) = tc.option17 == 1 ? 0 : 1;
        kalo.word(KALO::kWordOption6) = tc.option6;
        kalo.word(KALO::kWordEvaluation) = tc.evaluation;
        // The percentage is stored in both cases but matters in case B alone, where the
        // ventilation system is switched on. There it lowers Q_L to 0.65 of the plain value:
        // 10967.04 x 0.65 = 7128.576.
        kalo.real(29) = 80.0f;
        Klnb();
        SCOPED_TRACE(tc.name);
        // The whole word is compared, so a lost input bit fails as well as a missing result bit.
        EXPECT_EQ(status(), KALO::kStatusVolume | KALO::kStatusEnvelope | kAllResults);
        expect_close(kalo.real(53), tc.sum_h, "sum H");
        // Under normal temperatures Q_T is 84 times the sum of H: 84 x 187.888641 = 15782.646 in
        // case A.
        expect_close(kalo.real(55), tc.q_t, "Q_T");
        expect_close(kalo.real(70), tc.q_s, "Q_S");
        // Both follow from the volume of 600: A_N = 0.32 x 600 = 192 and V_L = 0.8 x 600 = 480.
        // Q_L without any reduction is then 0.34 x 0.8 x 84 x 480 = 10967.04.
        expect_close(kalo.real(56), 192.0, "A_N");
        expect_close(kalo.real(57), 480.0, "V_L");
        expect_close(kalo.real(58), tc.q_l, "Q_L");
        expect_close(kalo.real(59), tc.q_i, "Q_I");
        // The losses count at nine tenths and the gains in full: Q_H = 0.9 (Q_T + Q_L) - Q_I -
        // Q_S. Case A gives 0.9 x 26749.686 - 6000 - 4645.343 = 13429.373. Dividing by V = 600
        // gives Q'_H, and dividing by A_N = 192 gives Q''_H.
        expect_close(kalo.real(60), tc.q_h, "Q_H");
        expect_close(kalo.real(61), tc.qh_v, "Q'_H");
        // The limit follows from A/V: 13.82 + 17.32 x 0.78117 = 27.3498. The limit per A_N further
        // down is this value divided by 0.32.
        expect_close(kalo.real(62), 27.3498058, "permitted Q'_H");
        expect_close(kalo.real(64), tc.qh_a, "Q''_H");
        expect_close(kalo.real(65), 85.4681473, "permitted Q''_H");
        EXPECT_FLOAT_EQ(kalo.real(51), 0.8f);
        EXPECT_FLOAT_EQ(kalo.real(29), 80.0f);  // an input, kept

        // Per orientation: wall areas 10, 11, 30, 12 and H 13, 14, 31, 15;
        // window areas 16, 17, 32, 18, 40 and H 19, 20, 33, 21.
        const int32_t wall_area[] = {10, 11, 30, 12}, wall_h[] = {13, 14, 31, 15};
        // The cells are listed in the order north, east, west, south, matching the value arrays
        // below. West sits apart from the other three at 30 to 33, so the cell numbers cannot be
        // computed from the orientation code.
        const int32_t window_area[] = {16, 17, 32, 18}, window_h[] = {19, 20, 33, 21};
        const double walls[] = {62.0, 38.5, 38.5, 14.0}, walls_h[] = {21.6999989, 13.4749994, 9.43249989, 4.9000001};
        // East is 8.8 because the north-east window of 1.8 m2 is added to the 7 m2 east window.
        // The west wall H of 9.4325 carries the class 2 factor: 38.5 x 0.35 x 0.7.
        const double windows[] = {5.5, 8.80000019, 7.0, 30.0};
        for (int32_t o = 0; o < 4; ++o) {
            expect_close(kalo.real(wall_area[o]), walls[o], "wall area");
            expect_close(kalo.real(wall_h[o]), walls_h[o], "wall H");
            expect_close(kalo.real(window_area[o]), windows[o], "window area");
            expect_close(kalo.real(window_h[o]), tc.window_h[o], "window H");
        }
        expect_close(kalo.real(40), 2.4000001, "roof-window area");
        // The area used for the window share is kept apart from the window area of the facade. The
        // north-east window is not in it, so east has 7.0 here against 8.8 above, and its share is
        // 7 / (7 + 38.5) = 0.1538.
        expect_close(kalo.real(22), 7.0, "share area east");
        expect_close(kalo.real(34), 7.0, "share area west");
        expect_close(kalo.real(23), 30.0, "share area south");
        expect_close(kalo.real(1), 153.0, "wall area");
        expect_close(kalo.real(2), 53.7000008, "window area");
        expect_close(kalo.real(3), 49.5074997, "wall H");
        expect_close(kalo.real(24), 0.15384616, "share east");
        expect_close(kalo.real(35), 0.15384616, "share west");
        expect_close(kalo.real(25), 0.681818187, "share south");
        // Windows against walls and windows together: 53.7 / (153 + 53.7) = 0.2598. The window
        // area here includes the 2.4 m2 roof window.
        expect_close(kalo.real(28), 0.259796828, "share of the walls");
        expect_close(kalo.real(71), tc.method == 1 ? 0.329971939 : 0.611792445, "mean k");

        // Reduction factors and H of single surfaces.
        expect_close(kalo.surf_value(3, 3), 0.7, "f wall class 2");
        expect_close(kalo.surf_value(12, 3), 0.5, "f cellar ceiling");
        // The slab factor depends on its area: 2.33 divided by the cube root of 110 is 0.4863. Its
        // H is then 110 x 0.4863 x 0.45 = 24.071.
        expect_close(kalo.surf_value(13, 3), 0.486285895, "f ground slab");
        expect_close(kalo.surf_value(13, 2), 24.0711498, "H ground slab");
        expect_close(kalo.surf_value(14, 2), 3.36000013, "H wall to stairs");
        expect_close(kalo.surf_value(8, 2), tc.window_h[3], "H south window");
    }
}

TEST_F(BalanceTest, HouseUnderLowInternalTemperatures) {
    house();
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.word(KALO::kWordWindowMethod) = 0;
    // The -7 is a marker that no calculation here would produce. Finding it unchanged at the end
    // shows that these cells were neither computed nor cleared.
    for (int32_t k = 56; k <= 65; ++k) kalo.real(k) = -7.0f;  // not touched in this case
    // Result bits of an earlier run are set on purpose. Klnb has to drop those for Q_L, Q_I and
    // Q_H, which this case does not compute, and leave Q_T set.
    kalo.word(KALO::kWordStatus) |= kAllResults;
    Klnb();
    EXPECT_EQ(status(), KALO::kStatusVolume | KALO::kStatusEnvelope | KALO::kStatusQT);
    expect_close(kalo.real(53), 187.888641, "sum H");
    // Low internal temperatures use a factor of 30 instead of 84: 30 x 187.888641 = 5636.659.
    // Divided by the volume this is Q'_T = 9.3944, and the permitted value is 3 + 16 x 0.78117 =
    // 15.4987.
    expect_close(kalo.real(55), 5636.65918, "Q_T");
    expect_close(kalo.real(68), 9.39443207, "Q'_T");
    expect_close(kalo.real(69), 15.4986668, "permitted Q'_T");
    EXPECT_EQ(kalo.real(70), 0.0f);                        // no solar gains
    expect_close(kalo.surf_value(8, 2), 45.0, "H south window, plain k");
    expect_close(kalo.real(71), 0.611792445, "mean k");
    for (int32_t k = 56; k <= 65; ++k) EXPECT_EQ(kalo.real(k), -7.0f) << k;
}

TEST_F(BalanceTest, VentilationOptions) {
    // Against the plain 10967.04, the system gives a factor of 0.8 at 60 and 65.1 percent and 0.65
    // at 80 percent. Word 18 gives 0.95 and word 19 gives 0.8. The first row shows that the
    // percentage has no effect while word 17 is 0.
    const struct {
        int32_t w17, w18, w19;
        float percent;
        double q_l;
    } cases[] = {
        {0, 0, 0, 80.0f, 10967.04},   {1, 0, 0, 60.0f, 8773.63184}, {1, 0, 0, 65.1f, 8773.63184},
        {1, 0, 0, 80.0f, 7128.57568}, {0, 1, 0, 80.0f, 10418.6875}, {0, 0, 1, 80.0f, 8773.63184},
    };
    for (const auto& tc : cases) {
        SetUp();
        house();
        kalo.word(KALO::kWordVentSystem) = tc.w17;
        kalo.word(KALO::kWordVentReduce1) = tc.w18;
        kalo.word(KALO::kWordVentReduce2) = tc.w19;
        kalo.real(29) = tc.percent;
        Klnb();
        expect_close(kalo.real(58), tc.q_l, "Q_L");
    }
}

TEST_F(BalanceTest, InternalGains) {
    // 8 V and 25 A_N (A_N = 0.32 V) are both 4800 for the house; words 6
    // and 12 together raise the gains by a quarter.
    const struct {
        // The last row has word 6 at 2 and stays at 4800, so the raise needs exactly 1 there, not
        // just a nonzero word. Because 8 V and 25 A_N coincide for this house, the numbers cannot
        // show which of the two a row used.
        int32_t evaluation, w6, w12;
        double q_i;
    } cases[] = {
        {0x2, 0, 1, 4800.0}, {0x2, 1, 1, 6000.0}, {0x2, 1, 0, 4800.0}, {0x4, 0, 1, 4800.0},
        {0x6, 1, 1, 6000.0}, {0x4, 2, 1, 4800.0},
    };
    for (const auto& tc : cases) {
        SetUp();
        house();
        kalo.word(KALO::kWordEvaluation) = tc.evaluation;
        kalo.word(KALO::kWordOption6) = tc.w6;
        kalo.word(KALO::kWordEnvelopeOption) = tc.w12;
        Klnb();
        expect_close(kalo.real(59), tc.q_i, "Q_I");
    }
}

// ---- Permitted values --------------------------------------------------------

TEST_F(BalanceTest, PermittedValuesByAV) {
    // Between its limits the normal value is 13.82 + 17.32 A/V and the low one 3 + 16 A/V; at 0.5
    // these are 22.48 and 11. Both are held constant below 0.2. The upper limits differ, 1.05 for
    // normal and 1.0 for low, which the row 1.02 shows: the normal value still rises while the low
    // one already stands at 19.
    const struct {
        float av;
        double normal, low;
    } cases[] = {
        {0.1f, 17.2840004, 6.19999981},  {0.19999f, 17.2840004, 6.19999981}, {0.2f, 17.2840004, 6.19999981},
        {0.5f, 22.4799995, 11.0},        {0.8f, 27.6759987, 15.8000002},      {1.0f, 31.1399994, 19.0},
        {1.02f, 31.4863987, 19.0},       {1.05f, 32.0059967, 19.0},           {1.06f, 32.0059967, 19.0},
        {1.5f, 32.0059967, 19.0},
    };
    for (const auto& tc : cases) {
        for (int32_t normal : {1, 0}) {
            SetUp();
            kalo.word(KALO::kWordNormalTemps) = normal;
            // The volume bit alone is enough for the permitted values; no surface is loaded.
            kalo.word(KALO::kWordStatus) = KALO::kStatusVolume;
            kalo.real(52) = tc.av;
            // With a volume of 1 the stored envelope area is itself the A/V ratio.
            kalo.real(54) = 1.0f;
            Klnb();
            if (normal == 1) {
                expect_close(kalo.real(62), tc.normal, "permitted Q'_H");
                expect_close(kalo.real(65), tc.normal / 0.32, "permitted Q''_H");
            } else {
                expect_close(kalo.real(69), tc.low, "permitted Q'_T");
            }
        }
    }
    // The upper limit is the single-precision value of the formula at 1.05.
    EXPECT_EQ(13.82f + 17.32f * 1.05f, 32.0059967f);
}

// ---- Status bits -------------------------------------------------------------

TEST_F(BalanceTest, StatusBitsFollowTheInput) {
    const struct {
        int32_t in, normal, out;
        bool q_l, q_t, q_h;
    } cases[] = {
        {0, 1, 0, false, false, false},
        {KALO::kStatusVolume, 1, KALO::kStatusVolume | KALO::kStatusQL | KALO::kStatusQI, true, false, false},
        {KALO::kStatusEnvelope, 1, KALO::kStatusEnvelope | KALO::kStatusQT, false, true, false},
        {KALO::kStatusVolume | KALO::kStatusEnvelope, 1, KALO::kStatusVolume | KALO::kStatusEnvelope | kAllResults,
         true, true, true},
        {KALO::kStatusVolume | KALO::kStatusEnvelope, 0,
         KALO::kStatusVolume | KALO::kStatusEnvelope | KALO::kStatusQT, false, true, false},
        {0, 0, 0, false, false, false},
    };
    for (const auto& tc : cases) {
        SetUp();
        house();
        kalo.word(KALO::kWordNormalTemps) = tc.normal;
        // This has to come after house(), which sets the status word to both input bits. The added
        // result bits must not survive unless the run earns them again.
        kalo.word(KALO::kWordStatus) = tc.in | kAllResults;  // stale bits of an earlier run
        // Fills the header with 9 so that a cell Klnb neither writes nor clears shows up below.
        // Cells 29, 52 and 54 hold the percentage, the envelope area and the volume and must keep
        // their input.
        for (int32_t k = 1; k <= 100; ++k) kalo.real(k) = k == 52 || k == 54 || k == 29 ? kalo.real(k) : 9.0f;
        Klnb();
        SCOPED_TRACE(tc.in);
        EXPECT_EQ(status(), tc.out);
        EXPECT_FLOAT_EQ(kalo.real(51), 0.8f);
        if (!tc.q_t) {
            EXPECT_EQ(kalo.real(55), 0.0f);
        }
        // The condition on normal temperatures is needed because the low-temperature run of the
        // full house leaves the Q_H cell alone, so the 9 would still be there.
        if (!tc.q_h && tc.normal == 1) {
            EXPECT_EQ(kalo.real(60), 0.0f);
        }
        if (tc.normal == 1) {
            EXPECT_EQ(kalo.real(58) != 0.0f, tc.q_l);
        }
        if ((tc.in & KALO::kStatusVolume) == 0) {
            // Without a volume the totals and shares keep the zeros of the reset.
            for (int32_t k : {1, 2, 3, 4, 24, 25, 28, 35, 58, 59, 60, 71}) EXPECT_EQ(kalo.real(k), 0.0f) << k;
        }
        if ((tc.in & KALO::kStatusEnvelope) == 0) {
            EXPECT_EQ(kalo.real(53), 0.0f);
            EXPECT_EQ(kalo.surf_value(1, 2), 0.0f);  // no surface value touched
        }
        // The area sums are made whatever the status bits.
        EXPECT_FLOAT_EQ(kalo.real(10), 62.0f);
        EXPECT_FLOAT_EQ(kalo.real(18), 30.0f);
    }
}

TEST_F(BalanceTest, VolumeWithoutSurfacesKeepsQuotientsOfZeroTransmission) {
    house();
    kalo.word(KALO::kWordStatus) = KALO::kStatusVolume;
    Klnb();
    // Q_H was 0.9 Q_L - Q_I while computing the quotients, then cleared.
    EXPECT_EQ(kalo.real(60), 0.0f);
    // With Q_T at 0 the intermediate Q_H is 0.9 x 10967.04 - 4800 = 5070.336, which gives 8.45056
    // per m3. Clearing Q_H before forming the quotients would turn this into 0.
    expect_close(kalo.real(61), (0.9 * 10967.04 - 4800.0) / 600.0, "Q'_H");
}

TEST_F(BalanceTest, ZeroLossGivesSmallestSum) {
    surfaces({{kWallC, 1, 1, 1, 10.0f}, {kWindowC, 5, 1, 4, 5.0f}});
    kalo.comp_value(kWallC, KALO::kK) = 0.0f;
    kalo.comp_value(kWindowC, KALO::kK) = 0.0f;
    // The g value is zeroed together with k so that no solar credit remains either.
    kalo.layer_value(kWindowC, 1, KALO::kLvWindowG) = 0.0f;
    kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
    Klnb();
    EXPECT_EQ(kalo.real(55), 0.0f);
    // The stored sum of H is raised to 0.0001 although Q_T itself stays exactly 0. The Q_T bit is
    // still set, since a zero loss is a valid result.
    EXPECT_FLOAT_EQ(kalo.real(53), 0.0001f);
    EXPECT_TRUE(status() & KALO::kStatusQT);
}

// ---- Windows: credit rule, S_F and radiation supply ------------------------

TEST_F(BalanceTest, WindowCreditAndSolarValues) {
    // k = 1.5, g = 0.58. With the equivalent k the window H is
    // A (k - g S_F) u + A k (1 - u); with solar gains Q_S = 0.46 g A u I.
    // A window of 30 m2 of orientation o and a wall of the given area on
    // the facade whose areas the credit rule of o takes (5 has none).
    const double u75 = 2.0 * 40.0 / 90.0;  // window share 0.75
    // The credited fraction u limits the window area to two thirds of the facade: u = (2/3)(window
    // + wall) / window, at most 1. For a 10 m2 wall this is (2/3) x 40 / 30 = 0.889, without a
    // wall 0.667, and for 20 m2 the 1.11 is cut to 1. Codes 6 to 8 take the facade areas of east,
    // west and south but keep the S_F and supply of north.
    const struct {
        const char* name;
        int32_t orient, wall_orient;
        float wall;
        double u, sf, supply;
    } cases[] = {
        {"south, share 0.75", 4, 4, 10.0f, u75, 2.4, 400.0},
        {"south, no wall", 4, 4, 0.0f, 0.666667, 2.4, 400.0},
        {"south, share 0.6", 4, 4, 20.0f, 1.0, 2.4, 400.0},
        {"south, wall on another facade", 4, 1, 10.0f, 0.666667, 2.4, 400.0},
        {"north", 1, 1, 10.0f, u75, 0.95, 160.0},
        {"east", 2, 2, 10.0f, u75, 1.65, 275.0},
        {"west", 3, 3, 10.0f, u75, 1.65, 275.0},
        {"roof window", 5, 4, 0.0f, 1.0, 1.65, 275.0},
        {"6 with east", 6, 2, 10.0f, u75, 0.95, 160.0},
        {"7 with west", 7, 3, 10.0f, u75, 0.95, 160.0},
        {"8 with south", 8, 4, 10.0f, u75, 0.95, 160.0},
        {"9: no credit", 9, 2, 10.0f, 1.0, 0.95, 160.0},
    };
    for (const auto& tc : cases) {
        for (int32_t method : {0, 1}) {
            SetUp();
            // The window is stored before the wall, yet its credit depends on the wall area. The
            // facade areas must therefore be complete before the first window is evaluated.
            surfaces({{kWindowC, 5, 1, tc.orient, 30.0f}, {kWallC, 1, 1, tc.wall_orient, tc.wall}});
            kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
            kalo.word(KALO::kWordWindowMethod) = method;
            Klnb();
            SCOPED_TRACE(tc.name);
            expect_close(kalo.real(66), tc.sf, "S_F");
            const double u = tc.u;
            if (method == 1) {
                const double keq = 1.5 - 0.58 * tc.sf;
                // For the first row the equivalent k is 1.5 - 0.58 x 2.4 = 0.108, so H = 30 x
                // 0.108 x 0.889 + 45 x 0.111 = 7.88. The part of the window beyond the credit
                // keeps its plain k.
                expect_close(kalo.surf_value(1, 2), 30.0 * keq * u + 30.0 * 1.5 * (1.0 - u), "window H");
                EXPECT_EQ(kalo.real(70), 0.0f);
            } else {
                // The first row gives 0.46 x 0.58 x 30 x 0.889 x 400 = 2845.9. The credit appears
                // here and H stays at the plain 45, so the two methods never count the sun twice.
                expect_close(kalo.real(70), 0.46 * 0.58 * 30.0 * u * tc.supply, "Q_S");
                expect_close(kalo.surf_value(1, 2), 45.0, "window H");
            }
        }
    }
}

TEST_F(BalanceTest, SimplifiedMethodGivesTheSolarCreditOnce) {
    // A south window k_N 1.3, g 0.6 (orientation code 2 of the window data)
    // of 10 m2 beside 40 m2 of wall (share 0.2, full credit). Under the
    // simplified component method its component k is the equivalent k
    // 1.3 - 0.6 * 2.4 = -0.14; the balance must still credit the sun once:
    // solar gains 0.46 g A I with the nominal k, or the equivalent k alone,
    // and under low internal temperatures neither.
    struct Case {
        const char* what;
        int32_t normal, method;
        double window_h, q_s;
    };
    const Case cases[] = {
        {"solar gains", 1, 0, 13.0, 0.46 * 0.6 * 10.0 * 400.0},
        {"equivalent k", 1, 1, 10.0 * (1.3 - 0.6 * 2.4), 0.0},
        {"low internal temperatures", 0, 0, 13.0, 0.0},
    };
    for (const Case& tc : cases) {
        for (const int32_t simplified : {0, 1}) {
            SetUp();
            kalo.word(KALO::kWordNormalTemps) = tc.normal;
            kalo.word(KALO::kWordWindowMethod) = tc.method;
            kalo.word(KALO::kWordSimplified) = simplified;
            // Marks the component as a window, which lets the balance go back to the nominal k of
            // the layer data. The last block of this test leaves the mark out and gets the
            // component k instead.
            kalo.kind_flags(kWindowC) = KALO::kKindWindow;
            kalo.layer_value(kWindowC, 1, KALO::kLvWindowK) = 1.3f;
            kalo.layer_value(kWindowC, 1, KALO::kLvWindowG) = 0.6f;
            // The window data and the surfaces code orientation differently: south is 2 here and 4
            // in the surface added below.
            kalo.layer_value(kWindowC, 1, KALO::kLvWindowOrient) = 2.0f;
            // Kpkeq has to run before Klnb because it writes the component k, replacing the 1.5
            // from SetUp. The simplified method stores the equivalent -0.14, the other the nominal
            // 1.3.
            Kpkeq(kWindowC);
            expect_close(kalo.comp_value(kWindowC, KALO::kK), simplified == 1 ? -0.14 : 1.3, "component k");
            surfaces({{kWindowC, 5, 1, 4, 10.0f}, {kWallC, 1, 1, 4, 40.0f}});
            kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
            Klnb();
            SCOPED_TRACE(std::string(tc.what) + (simplified == 1 ? ", simplified method" : ""));
            // Both values of the simplified word must give the same result. With the equivalent k,
            // H is 10 x -0.14 = -1.4, and the sum with the wall is -1.4 + 14 = 12.6. A second
            // credit would subtract another 14.4.
            expect_close(kalo.surf_value(1, 2), tc.window_h, "window H");
            expect_close(kalo.real(21), tc.window_h, "window H south");
            expect_close(kalo.real(70), tc.q_s, "Q_S");
            expect_close(kalo.real(53), tc.window_h + 40.0 * 0.35, "sum H");
        }
    }
    // A transparent component that is not of window kind keeps its own k.
    SetUp();
    kalo.word(KALO::kWordSimplified) = 1;
    // A nominal k far from the component k makes a wrong choice obvious: 10 x 9.0 would be 90
    // instead of the expected 15.
    kalo.layer_value(kWindowC, 1, KALO::kLvWindowK) = 9.0f;
    surfaces({{kWindowC, 5, 1, 4, 10.0f}});
    kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
    Klnb();
    expect_close(kalo.surf_value(1, 2), 15.0, "transparent component H");
}

// ---- Reduction factors -------------------------------------------------------

TEST_F(BalanceTest, ReductionFactors) {
    // The class decides the factor for types 1 and 5; type 2 with class 3 and type 8 with class 2
    // show that it is ignored there. The ground slab takes 2.33 divided by the cube root of its
    // area, held between 0.12 and 0.5: 1 m2 would give 2.33 and gets 0.5, 10000 m2 would give
    // 0.108 and gets 0.12.
    const struct {
        int32_t type, cls;
        float area;
        double f;
    } cases[] = {
        {1, 1, 10.0f, 1.0},   {1, 2, 10.0f, 0.7},     {1, 3, 10.0f, 0.6},   {5, 4, 10.0f, 0.5},
        {5, 5, 10.0f, 0.33},  {1, 0, 10.0f, 0.33},     // another class keeps the stored factor
        {2, 3, 10.0f, 0.5},   {4, 1, 10.0f, 0.5},     {9, 1, 10.0f, 0.5},   {3, 1, 10.0f, 0.8},
        {6, 1, 10.0f, 0.8},   {7, 1, 10.0f, 0.8},     {8, 2, 10.0f, 1.0},   {10, 1, 1.0f, 0.5},
        {10, 1, 110.0f, 0.486285895}, {10, 1, 10000.0f, 0.12}, {11, 1, 10.0f, 0.33}, {0, 1, 10.0f, 0.33},
        // Refusals of a loaded file: no division by an area of 0 or less.
        {10, 1, 0.0f, 0.5},   {10, 1, -5.0f, 0.5},
    };
    for (const auto& tc : cases) {
        SetUp();
        surfaces({{kWallC, tc.type, tc.cls, 1, tc.area}});
        // A factor that matches no table value, so the rows expecting 0.33 prove that an unknown
        // type or class leaves the stored factor alone and still uses it for H.
        kalo.surf_value(1, 3) = 0.33f;
        kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
        Klnb();
        SCOPED_TRACE(::testing::Message() << "type " << tc.type << " class " << tc.cls << " A " << tc.area);
        expect_close(kalo.surf_value(1, 3), tc.f, "f");
        // The wall component with k 0.35 is used for every type, including 5. A negative area
        // carries through to H: -5 x 0.5 x 0.35 = -0.875.
        expect_close(kalo.surf_value(1, 2), tc.area * tc.f * 0.35, "H");
    }
}

// ---- Data a loaded file may hold ---------------------------------------------

TEST_F(BalanceTest, RefusesDataItCannotUse) {
    // Unusable surface data or an envelope area that is not a number costs the envelope bit, and
    // an unusable volume costs the volume bit. A window orientation without a facade and an
    // envelope area of 0 are accepted and cost neither.
    const struct {
        const char* name;
        int32_t surfaces, component, orient;
        float volume, area;
        int32_t status_out;  // of kStatusVolume | kStatusEnvelope
    } cases[] = {
        {"surface count above the table", 201, 1, 1, 600.0f, 400.0f, KALO::kStatusVolume},
        {"negative surface count", -3, 1, 1, 600.0f, 400.0f, KALO::kStatusVolume},
        {"component 0", 2, 0, 1, 600.0f, 400.0f, KALO::kStatusVolume},
        {"component beyond the list", 2, 6, 1, 600.0f, 400.0f, KALO::kStatusVolume},
        {"component beyond the table", 2, 51, 1, 600.0f, 400.0f, KALO::kStatusVolume},
        {"area not a number", 2, 1, 1, 600.0f, NAN, KALO::kStatusVolume},
        {"volume 0", 2, 1, 1, 0.0f, 400.0f, KALO::kStatusEnvelope},
        {"volume below the sheet's limit", 2, 1, 1, 0.00005f, 400.0f, KALO::kStatusEnvelope},
        {"negative volume", 2, 1, 1, -10.0f, 400.0f, KALO::kStatusEnvelope},
        {"volume not a number", 2, 1, 1, NAN, 400.0f, KALO::kStatusEnvelope},
        {"volume infinite", 2, 1, 1, INFINITY, 400.0f, KALO::kStatusEnvelope},
        {"window orientation 0", 2, 1, 0, 600.0f, 400.0f, KALO::kStatusVolume | KALO::kStatusEnvelope},
        {"window orientation 12", 2, 1, 12, 600.0f, 400.0f, KALO::kStatusVolume | KALO::kStatusEnvelope},
        {"area 0 (A/V 0)", 2, 1, 1, 600.0f, 0.0f, KALO::kStatusVolume | KALO::kStatusEnvelope},
    };
    for (int32_t normal : {1, 0}) {
        for (const auto& tc : cases) {
            SetUp();
            kalo.word(KALO::kWordNormalTemps) = normal;
            surfaces({{kWallC, 1, 1, 1, 20.0f}, {kWindowC, 5, 1, tc.orient, 5.0f}});
            // A 1 in the table selects the normal window component; other numbers go into the
            // surface unchanged. The surface count in the next line replaces the correct 2 that
            // surfaces() stored.
            kalo.surf_word(2, KALO::kSurfComponent) = tc.component == 1 ? kWindowC : tc.component;
            kalo.word(KALO::kWordSurfaces) = tc.surfaces;
            kalo.real(52) = tc.area;
            kalo.real(54) = tc.volume;
            kalo.word(KALO::kWordStatus) = KALO::kStatusVolume | KALO::kStatusEnvelope;
            SCOPED_TRACE(::testing::Message() << tc.name << ", word 13 = " << normal);
            // The component table throws std::out_of_range for an index outside it, so Klnb has to
            // check the stored numbers before using them as indices.
            ASSERT_NO_THROW(Klnb());
            const int32_t in = status() & (KALO::kStatusVolume | KALO::kStatusEnvelope);
            EXPECT_EQ(in, tc.status_out);
            // Without usable surfaces neither Q_T nor Q_H may be reported, because Q_H needs the
            // transmission loss. In the same way a refused volume takes away Q_L, Q_I and Q_H
            // below.
            if ((in & KALO::kStatusEnvelope) == 0) {
                EXPECT_EQ(status() & (KALO::kStatusQT | KALO::kStatusQH), 0);
                EXPECT_EQ(kalo.real(55), 0.0f);
            }
            if ((in & KALO::kStatusVolume) == 0) {
                EXPECT_EQ(status() & (KALO::kStatusQL | KALO::kStatusQI | KALO::kStatusQH), 0);
            }
            // A NaN or infinity in the input must not spread into any result. The two inputs
            // themselves are skipped since they may still hold it.
            for (int32_t k = 1; k <= 100; ++k) {
                if (k == 52 || k == 54) continue;  // the inputs as given
                EXPECT_TRUE(std::isfinite(kalo.real(k))) << "header real " << k;
            }
            for (int32_t s = 1; s <= 2; ++s) {
                EXPECT_TRUE(std::isfinite(kalo.surf_value(s, 2)));
                EXPECT_TRUE(std::isfinite(kalo.surf_value(s, 3)));
            }
        }
    }
}

TEST_F(BalanceTest, WindowWithoutOrientationGetsNoCredit) {
    surfaces({{kWindowC, 5, 1, 0, 10.0f}});
    kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
    // The model is not reset between the two methods, so the second run also shows that a repeated
    // calculation starts its sums afresh: Q_T is 15 x 84 = 1260 both times.
    for (int32_t method : {0, 1}) {
        kalo.word(KALO::kWordWindowMethod) = method;
        Klnb();
        EXPECT_EQ(kalo.real(70), 0.0f);
        expect_close(kalo.surf_value(1, 2), 15.0, "plain k");
        expect_close(kalo.real(55), 15.0 * 84.0, "Q_T, in no orientation cell");
        EXPECT_EQ(kalo.real(2), 0.0f);
    }
}

}  // namespace
