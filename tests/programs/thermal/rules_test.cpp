// Surface resistances, layer order and permitted k-values of one component.
#include <cmath>
#include <string>
#include <vector>

#include "rules_fixture.h"

namespace {

// Checks the component rules against tables of inputs and hand-computed results. A test writes one
// component into the global kalo tables, calls a rule, and compares the by-reference outputs or
// the values the rule wrote back into kalo. component() has to come before layer(), because it
// sets the layer count to 0 and layer() appends; side temperatures and extra flags are changed
// after component() for the same reason. gtest runs SetUp once per test, so loops that need clean
// tables call it again for each row, and the remaining loops overwrite the fields their rule
// depends on.
constexpr int32_t kC = 5;  // the component under test

// ---- Kpralf ------------------------------------------------------------------

TEST_F(RulesTest, SurfaceResistancesByTypeAndSubKind) {
    // Mode 1 puts the default sub-kind of the type in place of the old one: 1 for type 1, 11 for
    // type 6, 21 for type 9, 31 for type 10, and 0 for the others, so the 7 entered for type 2 is
    // lost. The mode 0 rows keep the entered sub-kind, which then picks the resistance: type 1
    // gets R_se 0.08 with sub-kinds 2 and 4, but 0.04 with 3.
    const struct {
        int32_t type;
        int32_t mode;
        int32_t sub_before;
        int32_t normal;    // header word 13
        float rsi, rse;
        int32_t sub_after;
    } cases[] = {
        {1, 1, 0, 1, 0.13f, 0.04f, 1},  {1, 0, 2, 1, 0.13f, 0.08f, 2},  {1, 0, 4, 1, 0.13f, 0.08f, 4},
        {1, 0, 3, 1, 0.13f, 0.04f, 3},  {2, 1, 7, 1, 0.13f, 0.0f, 0},   {3, 1, 0, 1, 0.13f, 0.08f, 0},
        {4, 1, 0, 1, 0.13f, 0.13f, 0},  {6, 1, 0, 1, 0.13f, 0.04f, 11}, {6, 0, 12, 1, 0.13f, 0.08f, 12},
        {7, 1, 0, 1, 0.13f, 0.08f, 0},  {8, 1, 0, 1, 0.17f, 0.04f, 0},  {9, 1, 0, 1, 0.17f, 0.0f, 21},
        {9, 0, 22, 1, 0.17f, 0.17f, 22}, {10, 1, 0, 1, 0.13f, 0.13f, 31}, {10, 0, 35, 1, 0.17f, 0.17f, 35},
        {10, 0, 36, 1, 0.17f, 0.17f, 36},
        // Type 10 under low temperatures and the transparent type keep R_se.
        {10, 1, 0, 0, 0.13f, 0.555f, 0}, {5, 1, 0, 1, 0.13f, 0.555f, 0},
    };
    for (const auto& tc : cases) {
        // kalo is global, so without this reset the values and header words of the previous row
        // would still be there.
        SetUp();
        kalo.word(KALO::kWordNormalTemps) = tc.normal;
        component(kC, KALO::kKindWall, tc.type);
        kalo.sub_kind(kC) = static_cast<uint8_t>(tc.sub_before);
        // 0.999 and 0.555 are not results of the rule. A row that expects R_se 0.555 therefore
        // proves the value was left alone, while R_si must be overwritten even there.
        surface_resistances(kC, 0.999f, 0.555f);
        Kpralf(kC, tc.mode);
        EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kRsi), tc.rsi) << "type " << tc.type << " sub " << tc.sub_before;
        EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kRse), tc.rse) << "type " << tc.type << " sub " << tc.sub_before;
        EXPECT_EQ(kalo.sub_kind(kC), tc.sub_after) << "type " << tc.type;
    }
}

// With the bits of types 1 and 4 both set, type 1 alone would give R_se 0.04 and type 4 gives
// 0.13; the 0.13 that remains shows that the later type overwrites the earlier one.
TEST_F(RulesTest, SurfaceResistancesLaterStepWinsAndTransparentUnderLimitMethods) {
    component(kC, KALO::kKindWall, 1);
    kalo.type_bits(kC) |= KALO::type_bit(4);
    Kpralf(kC, 1);
    EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kRse), 0.13f);

    // Either header word is enough by itself to give the transparent type sub-kind 41, even in
    // mode 0. The reset inside the loop clears the first word, so the second is tested alone.
    for (int32_t w : {KALO::kWordSimplified, KALO::kWordAlteration}) {
        SetUp();
        kalo.word(w) = 1;
        component(kC, KALO::kKindWindow, KALO::kTypeTransparent);
        Kpralf(kC, 0);
        EXPECT_EQ(kalo.sub_kind(kC), 41);
    }
}

// ---- Kpfolg, Kpgren -----------------------------------------------------------

TEST_F(RulesTest, LayerOrder) {
    // A wall with the order bit set is walked 1 to 4 when side 1 is warmer, and 4 to 1 when it is
    // colder or equally warm. A ceiling goes the opposite way, and clearing the order bit turns
    // either direction round. A window yields 1, 1, 1 whatever the temperatures, the bit or n,
    // even for n = 0.
    const struct {
        int32_t kind;
        int32_t t1, tn;
        bool order_bit;
        int32_t n;
        int32_t first, last, step;
    } cases[] = {
        {KALO::kKindWall, 20, -10, true, 4, 1, 4, 1},      {KALO::kKindWall, -10, 20, true, 4, 4, 1, -1},
        {KALO::kKindWall, 20, 20, true, 4, 4, 1, -1},      {KALO::kKindCeiling, -10, 20, true, 4, 1, 4, 1},
        {KALO::kKindCeiling, 20, -10, true, 4, 4, 1, -1},  {KALO::kKindWall, 20, -10, false, 4, 4, 1, -1},
        {KALO::kKindCeiling, 20, -10, false, 4, 1, 4, 1},  {KALO::kKindWindow, -10, 20, false, 0, 1, 1, 1},
        {KALO::kKindWindow, 20, -10, true, 7, 1, 1, 1},
    };
    for (const auto& tc : cases) {
        component(kC, tc.kind, 2, tc.order_bit);
        kalo.side_temp(kC, 1) = tc.t1;
        kalo.side_temp(kC, 2) = tc.tn;
        int32_t first = 0, last = 0, step = 0;
        Kpfolg(kC, first, last, step, tc.n);
        EXPECT_EQ(first, tc.first) << tc.kind << " " << tc.t1 << " " << tc.order_bit;
        EXPECT_EQ(last, tc.last) << tc.kind << " " << tc.t1 << " " << tc.order_bit;
        EXPECT_EQ(step, tc.step) << tc.kind << " " << tc.t1 << " " << tc.order_bit;
    }
    // No layers: the walk first, first + step, ... last is empty both ways.
    for (bool order_bit : {true, false}) {
        component(kC, KALO::kKindWall, 2, order_bit);
        int32_t first = 0, last = 0, step = 0;
        Kpfolg(kC, first, last, step, 0);
        // This is the trip count of a counted loop. Forward, 1 to 0 with step 1 gives (0 - 1 + 1)
        // / 1 = 0; backward, 0 to 1 with step -1 gives (1 - 0 - 1) / -1 = 0. The step has to stay
        // nonzero even without layers, or the division fails.
        EXPECT_EQ((last - first + step) / step, 0);
    }
}

TEST_F(RulesTest, LayerBeyondTheBoundaryLayer) {
    component(kC, KALO::kKindWall, 2);
    for (int32_t j = 1; j <= 4; ++j) layer(kC, 0.1f, 1.0f, 0.1f);
    int32_t n = 4;
    for (int32_t l = 1; l <= 4; ++l) EXPECT_FALSE(Kpgren(kC, l, n)) << l;  // boundary layer 0
    kalo.boundary_layer(kC) = 2;
    // Beyond means later in the walk than the boundary layer, and the boundary layer itself does
    // not count. Walking 1 to 4 with boundary 2 leaves layers 3 and 4.
    const std::vector<bool> forward = {false, false, true, true};
    for (int32_t l = 1; l <= 4; ++l) EXPECT_EQ(Kpgren(kC, l, n), forward[l - 1]) << l;
    kalo.side_temp(kC, 1) = -10;  // reversed order
    kalo.side_temp(kC, 2) = 20;
    // Walking 4 to 1 passes layers 4 and 3 before reaching boundary 2, so layer 1 is the one left
    // beyond it.
    const std::vector<bool> reverse = {true, false, false, false};
    for (int32_t l = 1; l <= 4; ++l) EXPECT_EQ(Kpgren(kC, l, n), reverse[l - 1]) << l;
}

// ---- Kpkmas -------------------------------------------------------------------

TEST_F(RulesTest, MaximumKByAreaMassAtAndBetweenTheTablePoints) {
    // k = 1 / (1/Lambda + 0.17), 1/Lambda interpolated in the table by hand.
    const struct {
        // Worked row: 35 kg lies halfway between 20 kg (1/Lambda 1.40) and 50 kg (1.10), giving
        // 1.25, and 1.25 + 0.17 = 1.42. From 300 kg the result is the rounded constant 1.39
        // instead of 1/0.72 = 1.3889, hence the row just below that mass.
        float mass;
        float k;
    } cases[] = {
        {0.0f, 1.0f / 1.92f},   {10.0f, 1.0f / 1.745f}, {20.0f, 1.0f / 1.57f},  {35.0f, 1.0f / 1.42f},
        {50.0f, 1.0f / 1.27f},  {100.0f, 1.0f / 0.97f}, {125.0f, 1.0f / 0.895f}, {150.0f, 1.0f / 0.82f},
        {200.0f, 1.0f / 0.77f}, {250.0f, 1.0f / 0.745f}, {299.999f, 1.0f / 0.7200005f}, {300.0f, 1.39f},
        {1000.0f, 1.39f},       {-5.0f, 1.0f / 1.92f},
    };
    component(kC, KALO::kKindWall, 2);
    for (const auto& tc : cases) {
        // Kpkmas takes the mass by reference and may change it, raising a negative mass to 0, so
        // it gets a copy and the row keeps the original for the check below.
        float mass = tc.mass;
        float k = 0.0f;
        Kpkmas(kC, mass, k, 0);
        // The tolerance is narrow enough to tell 1.3889 just under 300 kg from 1.39 at 300 kg.
        EXPECT_NEAR(k, tc.k, 2e-5f) << tc.mass;
        if (tc.mass < 0.0f) {
            EXPECT_EQ(mass, 0.0f);
        }
    }
}

TEST_F(RulesTest, MaximumKCorrectionsByType) {
    // Re-basing replaces the 0.17 added to 1/Lambda by 0.21: for type 3 at 200 kg, 0.60 + 0.21 =
    // 0.81. Caps apply after that: type 6 at 100 kg with R_se 0.08 would reach 1/1.01 = 0.99 and
    // is held at 0.76, while at 0 kg its 1/1.96 = 0.51 lies below the cap and stands.
    const struct {
        int32_t type;
        float rse;
        float mass;
        int32_t mode;
        float k;
    } cases[] = {
        // Type 3 and type 1 with R_se 0.08 re-base to 0.21; 1.3168 snaps to 1.32.
        {3, 0.08f, 0.0f, 0, 1.0f / 1.96f},     {3, 0.08f, 200.0f, 0, 1.0f / 0.81f}, {3, 0.08f, 300.0f, 0, 1.32f},
        {1, 0.08f, 300.0f, 0, 1.32f},          {1, 0.04f, 300.0f, 0, 1.39f},        {1, 0.04f, 100.0f, 0, 1.0f / 0.97f},
        {3, 0.08f, 300.0f, 1, 1.39f},  // mode 1 returns at once above 299.999
        // Type 6: R_se 0.04 caps at 0.79; R_se 0.08 re-bases and caps at 0.76.
        {6, 0.04f, 0.0f, 0, 1.0f / 1.92f},     {6, 0.04f, 100.0f, 0, 0.79f},
        {6, 0.08f, 0.0f, 0, 1.0f / 1.96f},     {6, 0.08f, 100.0f, 0, 0.76f},
        // Type 7 always re-bases and caps at 0.9.
        {7, 0.0f, 20.0f, 0, 1.0f / 1.61f},     {7, 0.0f, 100.0f, 0, 0.9f},
    };
    for (const auto& tc : cases) {
        component(kC, KALO::kKindWall, tc.type);
        kalo.comp_value(kC, KALO::kRse) = tc.rse;
        float mass = tc.mass;
        float k = 0.0f;
        Kpkmas(kC, mass, k, tc.mode);
        EXPECT_NEAR(k, tc.k, 2e-5f) << "type " << tc.type << " m " << tc.mass;
    }
    // A two-part component in mode 0 takes 1.39 whatever its mass.
    component(kC, KALO::kKindWall, 2);
    // component() does not clear this flag, so the two-part case comes after the table; set
    // earlier, it would carry over into the mode 0 rows.
    kalo.flag3(kC) = KALO::kF3TwoPart;
    // By the table 50 kg would give 1/1.27 = 0.787, so a result of 1.39 can only come from the
    // two-part rule.
    float mass = 50.0f, k = 0.0f;
    Kpkmas(kC, mass, k, 0);
    EXPECT_FLOAT_EQ(k, 1.39f);
}

// ---- Kpflma -------------------------------------------------------------------

TEST_F(RulesTest, FixedPermittedValues) {
    // Type 5 depends on the header words and the partial-k flag, types 8 and 9 on R_se, and type
    // 10 on the sub-kind. Type 10 without a sub-kind, or under low temperatures, has a permitted k
    // of 0 but is still reported as fixed.
    const struct {
        int32_t type;
        int32_t normal, word2, kind;
        float rse;
        int32_t sub;
        float k;
    } cases[] = {
        {4, 1, 0, 0, 0.13f, 0, 1.96f},
        {5, 1, 0, 0, 0.04f, 0, 4.1f},   {5, 0, 0, 0, 0.04f, 0, 5.2f},  {5, 0, 1, 0, 0.04f, 0, 1.5f},
        {5, 1, 0, KALO::kKindPartialK, 0.04f, 0, 1.5f},
        {8, 1, 0, 0, 0.08f, 0, 0.5f},   {8, 1, 0, 0, 0.04f, 0, 0.51f},
        {9, 1, 0, 0, 0.0f, 0, 0.93f},   {9, 1, 0, 0, 0.17f, 0, 0.81f},
        {10, 1, 0, 0, 0.13f, 31, 3.03f}, {10, 1, 0, 0, 0.13f, 32, 1.96f}, {10, 1, 0, 0, 0.13f, 33, 2.33f},
        {10, 1, 0, 0, 0.13f, 34, 1.64f}, {10, 1, 0, 0, 0.13f, 35, 1.96f}, {10, 1, 0, 0, 0.13f, 36, 1.45f},
        {10, 1, 0, 0, 0.13f, 0, 0.0f},   {10, 0, 0, 0, 0.13f, 31, 0.0f},
    };
    for (const auto& tc : cases) {
        SetUp();
        kalo.word(KALO::kWordNormalTemps) = tc.normal;
        kalo.word(KALO::kWordWindowOption) = tc.word2;
        component(kC, KALO::kKindWall | tc.kind, tc.type);
        kalo.comp_value(kC, KALO::kRse) = tc.rse;
        kalo.sub_kind(kC) = static_cast<uint8_t>(tc.sub);
        // 0.2 m at 1000 kg/m3 gives the area mass of 200 that the last check of the loop expects.
        layer(kC, 0.2f, 1.0f, 0.2f, material(1000, 3, 1));
        // The outputs start at -1 so that an expected 0, such as the mass of type 5 or the k of
        // type 10, has to be written by the rule.
        float mass = -1.0f, k = -1.0f;
        int32_t fixed = -1;
        const int32_t n = 1;
        Kpflma(kC, mass, fixed, k, n, 0);
        EXPECT_FLOAT_EQ(k, tc.k) << "type " << tc.type << " sub " << tc.sub;
        EXPECT_EQ(fixed, 1) << "type " << tc.type;
        // The transparent type returns before the mass; the others sum it.
        EXPECT_FLOAT_EQ(mass, tc.type == 5 ? 0.0f : 200.0f) << "type " << tc.type;
    }
}

TEST_F(RulesTest, AreaMassUpToTheFirstInsulationLayer) {
    // plaster 27 kg, insulation, concrete 240 kg: 267 < 300, so the mass on
    // the side where counting starts counts.
    component(kC, KALO::kKindWall, 2);
    // 0.015 m at 1800 kg/m3 is 27 kg, the insulation adds 0.1 * 30 = 3 kg, and the concrete 0.1 *
    // 2400 = 240 kg.
    layer(kC, 0.015f, 0.87f, 0.017f, material(1800, 3, 1));
    layer(kC, 0.1f, 0.04f, 2.5f, material(30, 5, 1));
    layer(kC, 0.1f, 2.0f, 0.05f, material(2400, 3, 2));
    const int32_t n = 3;
    float mass = 0.0f, k = 0.0f;
    int32_t fixed = -1;
    Kpflma(kC, mass, fixed, k, n, 0);
    EXPECT_EQ(fixed, 0);
    EXPECT_NEAR(mass, 27.0f, 1e-3f);
    // 27 kg lies 7/30 of the way from 20 kg (1.40) to 50 kg (1.10): 1.40 - 0.07 = 1.33, and with
    // 0.17 the sum is 1.5.
    EXPECT_NEAR(k, 1.0f / 1.5f, 2e-5f);  // 1/Lambda 1.33 at 27 kg

    // The side temperatures stay as they are; clearing the order bit alone reverses the walk, so
    // counting meets the concrete first and stops at the insulation.
    kalo.type_bits(kC) &= ~KALO::kTypeOrder;  // counted from the concrete side
    Kpflma(kC, mass, fixed, k, n, 0);
    EXPECT_NEAR(mass, 240.0f, 1e-3f);
    // 240 kg lies between 200 kg (0.60) and 300 kg (0.55), giving 0.58, and 0.58 + 0.17 = 0.75.
    EXPECT_NEAR(k, 1.0f / 0.75f, 2e-5f);

    kalo.layer_value(kC, 3, KALO::kLvThickness) = 0.2f;  // 480 kg: the whole mass
    Kpflma(kC, mass, fixed, k, n, 0);
    // Once the whole component reaches 300 kg, the layers on both sides and the insulation itself
    // are summed, and k takes the constant for heavy components.
    EXPECT_NEAR(mass, 27.0f + 3.0f + 480.0f, 1e-2f);
    EXPECT_FLOAT_EQ(k, 1.39f);
}

TEST_F(RulesTest, AreaMassDoublingAndEnteredMass) {
    component(kC, KALO::kKindWall, 2);
    layer(kC, 0.1f, 1.0f, 0.1f, material(500, 7, 1));           // group 7: twice
    layer(kC, 0.1f, 1.0f, 0.1f, material(300, 0, 1, '1', '2'));  // class 2: twice
    layer(kC, 0.1f, 1.0f, 0.1f, material(100, 0, 1, '1', '3'));  // class 3: once
    layer(kC, 0.1f, 1.0f, 0.1f, material(100, 7, 1, '1', '3'));  // group 7 by class: once
    const int32_t n = 4;
    float mass = 0.0f, k = 0.0f;
    int32_t fixed = 0;
    Kpflma(kC, mass, fixed, k, n, 0);
    // The layers weigh 50, 30, 10 and 10 kg before doubling. In the last one character 12 selects
    // numbering by class, so class 3 decides and its group number 7 does not double it.
    EXPECT_NEAR(mass, 100.0f + 60.0f + 10.0f + 10.0f, 1e-3f);

    // Without layers the entered mass counts, even when value 8 itself is passed.
    kalo.kind_flags(kC) |= KALO::kKindNoLayers;
    kalo.comp_value(kC, KALO::kMass) = 100.0f;
    // Output and input are the same table entry here. If the rule cleared its mass output before
    // reading the entered value, the 100 would be lost and k would come out as for 0 kg.
    Kpflma(kC, kalo.comp_value(kC, KALO::kMass), fixed, k, n, 0);
    EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kMass), 100.0f);
    // The flag tells where the result came from: 0 for a mass summed from the layers, 1 for a
    // fixed k, 2 for an entered mass.
    EXPECT_EQ(fixed, 2);
    EXPECT_NEAR(k, 1.0f / 0.97f, 2e-5f);
}

// ---- Kpkzul -------------------------------------------------------------------

struct KzulOut {
    // Gathers the by-reference outputs of Kpkzul. The fields start at 0, so a 0 in the result can
    // also mean that the rule left the field alone.
    int32_t error = 0, ins = 0, layer = 0;
    float k = 0, mass = 0, r_sum = 0, r_req = 0;
};

// Reads the layer count from kalo at the time of the call, so the layers must have been appended
// before.
KzulOut run_kpkzul(int32_t c) {
    KzulOut o;
    const int32_t n = kalo.layer_count(c);
    Kpkzul(c, o.error, n, o.k, o.ins, o.layer, o.mass, o.r_sum, o.r_req);
    return o;
}

TEST_F(RulesTest, PermittedKOfTransparentComponents) {
    // A k equal to the limit passes: 5.2 against 5.2 gives no error, 5.3 does. The partial-k limit
    // of 1.5 takes precedence, so a k of 5.3 with that flag reports the partial-k message although
    // it also exceeds 5.2.
    const struct {
        int32_t normal, alteration, kind;
        float k_comp;
        int32_t error;
        float k_perm;
    } cases[] = {
        {0, 0, 0, 5.3f, kMsgTransparentLow, 5.2f},    {0, 0, 0, 5.2f, 0, 5.2f},
        {0, 0, KALO::kKindPartialK, 1.6f, kMsgPartialK, 1.5f},
        {0, 0, KALO::kKindPartialK, 5.3f, kMsgPartialK, 1.5f},
        {1, 0, 0, 4.2f, kMsgTransparentNormal, 4.1f}, {1, 0, 0, 4.1f, 0, 4.1f},
        {1, 1, 0, 2.0f, 0, 1.8f},  // the 1.8 of alterations is tested by Kpaltb
        {1, 0, KALO::kKindPartialK, 1.6f, kMsgPartialK, 1.5f},
    };
    for (const auto& tc : cases) {
        SetUp();
        kalo.word(KALO::kWordNormalTemps) = tc.normal;
        kalo.word(KALO::kWordAlteration) = tc.alteration;
        component(kC, KALO::kKindWindow | tc.kind, KALO::kTypeTransparent);
        kalo.comp_value(kC, KALO::kK) = tc.k_comp;
        const KzulOut o = run_kpkzul(kC);
        EXPECT_EQ(o.error, tc.error) << tc.normal << " " << tc.k_comp;
        EXPECT_FLOAT_EQ(o.k, tc.k_perm) << tc.normal << " " << tc.k_comp;
    }
    // Opaque components are not tested under low internal temperatures.
    SetUp();
    kalo.word(KALO::kWordNormalTemps) = 0;
    component(kC, KALO::kKindWall, 2);
    // A k of 9.0 is far above the limits used in this test, so an error of 0 with a permitted k of
    // 0 shows that the comparison was skipped.
    kalo.comp_value(kC, KALO::kK) = 9.0f;
    const KzulOut o = run_kpkzul(kC);
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.k, 0.0f);
}

TEST_F(RulesTest, MinimumInsulationWithSecondChanceLayerByLayer) {
    // concrete 200 kg R 0.05 | insulation R 1.0 | 60 kg layer R 1.2 (lambda 0.125).
    // As a whole: m' 200 (up to the insulation), permitted k 1/0.77; k 1.5 fails.
    // Layer by layer the last layer alone meets 1/Lambda(60 kg) = 1.04.
    component(kC, KALO::kKindWall, 2);
    // Masses follow from thickness times density: 0.1 * 2000 = 200 kg here and 0.15 * 400 = 60 kg
    // for the last layer. The insulation has density 0 and adds nothing.
    layer(kC, 0.1f, 2.0f, 0.05f, material(2000, 3, 1));
    layer(kC, 0.04f, 0.04f, 1.0f, material(0, 5, 1));
    layer(kC, 0.15f, 0.125f, 1.2f, material(400, 3, 2));
    // The whole-component limit is 1/0.77 = 1.299, so 1.5 misses it and the layer-by-layer check
    // has to decide.
    kalo.comp_value(kC, KALO::kK) = 1.5f;
    KzulOut o = run_kpkzul(kC);
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.layer, 3);
    EXPECT_EQ(o.ins, 2);
    EXPECT_NEAR(o.mass, 60.0f, 1e-3f);
    EXPECT_NEAR(o.r_sum, 1.2f, 1e-5f);
    // 60 kg lies a fifth of the way from 50 kg (1.10) to 100 kg (0.80), so 1.10 - 0.06 = 1.04 is
    // required, and the layer's 1.2 meets it.
    EXPECT_NEAR(o.r_req, 1.04f, 1e-4f);

    // 0.9 is below the required 1.04, so the second chance fails too and the error with the
    // whole-component k is reported.
    kalo.layer_value(kC, 3, KALO::kLvR) = 0.9f;  // not enough
    o = run_kpkzul(kC);
    EXPECT_EQ(o.error, kMsgMinInsulation);
    EXPECT_NEAR(o.k, 1.0f / 0.77f, 2e-5f);
    // Layer 4 is one past the last of the three layers: the walk ended without finding one that
    // passes, and the insulation layer is back to 0.
    EXPECT_EQ(o.layer, 4);
    EXPECT_EQ(o.ins, 0);

    // 1.29 is below 1.299, so the component passes as a whole even though its last layer still has
    // the insufficient 0.9.
    kalo.comp_value(kC, KALO::kK) = 1.29f;  // meets the whole-component value
    o = run_kpkzul(kC);
    EXPECT_EQ(o.error, 0);
}

// ---- Kpvere, Kpaltb ---------------------------------------------------------------

TEST_F(RulesTest, LimitsOfTheSimplifiedMethodAndOfAlterations) {
    enum Rule { vere, altb };
    // A 0.365 m layer with lambda 0.21 excuses an outer wall of sub-kind 1 from the 0.5 limit, but
    // lambda 0.22 does not, nor does the layer help sub-kind 3 in Kpaltb. The limit is filled in
    // even where nothing is tested, as for type 10. Under low temperatures Kpaltb uses limits of
    // its own, and type 5 then has none.
    const struct {
        Rule rule;
        int32_t normal, type, sub;
        float thick_d, thick_lambda;  // one layer; d 0 for none
        float k;
        int32_t error;
        float limit;
    } cases[] = {
        {vere, 1, 1, 1, 0.0f, 0.0f, 0.6f, kMsgSimplified, 0.5f},
        {vere, 1, 1, 1, 0.365f, 0.21f, 0.9f, 0, 0.5f},
        {vere, 1, 1, 1, 0.365f, 0.22f, 0.9f, kMsgSimplified, 0.5f},
        {vere, 1, 1, 1, 0.0f, 0.0f, 0.5f, 0, 0.5f},
        {vere, 1, 5, 0, 0.0f, 0.0f, 0.71f, kMsgSimplified, 0.7f},
        {vere, 1, 7, 0, 0.0f, 0.0f, 0.23f, kMsgSimplified, 0.22f},
        {vere, 1, 2, 0, 0.0f, 0.0f, 0.36f, kMsgSimplified, 0.35f},
        {vere, 1, 9, 0, 0.0f, 0.0f, 0.36f, kMsgSimplified, 0.35f},
        {vere, 1, 10, 0, 0.0f, 0.0f, 2.0f, 0, 0.35f},
        {vere, 1, 0, 0, 0.0f, 0.0f, 2.0f, 0, 0.35f},
        {altb, 1, 1, 3, 0.365f, 0.21f, 0.45f, kMsgAlteration, 0.4f},
        {altb, 1, 1, 4, 0.0f, 0.0f, 0.4f, 0, 0.4f},
        {altb, 1, 1, 1, 0.365f, 0.21f, 0.9f, 0, 0.5f},
        {altb, 1, 1, 1, 0.0f, 0.0f, 0.51f, kMsgAlteration, 0.5f},
        {altb, 1, 5, 0, 0.0f, 0.0f, 1.9f, kMsgAlteration, 1.8f},
        {altb, 1, 8, 0, 0.0f, 0.0f, 0.31f, kMsgAlteration, 0.3f},
        {altb, 1, 3, 0, 0.0f, 0.0f, 0.51f, kMsgAlteration, 0.5f},
        {altb, 1, 10, 0, 0.0f, 0.0f, 0.9f, 0, 0.5f},
        {altb, 0, 1, 0, 0.0f, 0.0f, 0.76f, kMsgAlteration, 0.75f},
        {altb, 0, 6, 0, 0.0f, 0.0f, 0.41f, kMsgAlteration, 0.4f},
        {altb, 0, 5, 0, 0.0f, 0.0f, 9.0f, 0, 0.0f},
    };
    for (const auto& tc : cases) {
        SetUp();
        kalo.word(KALO::kWordNormalTemps) = tc.normal;
        component(kC, KALO::kKindWall, tc.type);
        kalo.sub_kind(kC) = static_cast<uint8_t>(tc.sub);
        // The thin layer always comes first, so the thick one, where present, is layer 2 and the
        // rule has to look past layer 1 to find it.
        layer(kC, 0.1f, 1.0f, 0.1f);
        if (tc.thick_d > 0.0f) layer(kC, tc.thick_d, tc.thick_lambda, tc.thick_d / tc.thick_lambda);
        kalo.comp_value(kC, KALO::kK) = tc.k;
        // Starting values of 1 and -1 force the rule to write both outputs even when it finds no
        // error.
        int32_t error = 1;
        float limit = -1.0f;
        if (tc.rule == vere) Kpvere(kC, error, limit);
        else Kpaltb(kC, error, limit);
        EXPECT_EQ(error, tc.error) << (tc.rule == vere ? "Kpvere" : "Kpaltb") << " type " << tc.type << " k " << tc.k;
        EXPECT_FLOAT_EQ(limit, tc.limit) << (tc.rule == vere ? "Kpvere" : "Kpaltb") << " type " << tc.type;
    }
}

// ---- Kpkeq ----------------------------------------------------------------------

TEST_F(RulesTest, EquivalentWindowK) {
    // In the simplified method k is reduced by g times a gain that depends on orientation: 0.95
    // for 0, 1.65 for 1 and 3, 2.4 for 2. With g 0.6, orientation 2 gives 1.3 - 1.44 = -0.14, so a
    // negative result is kept and not raised to 0. An orientation of 0.05 still counts as 0.
    const struct {
        int32_t simplified;
        float orient;
        float k;
    } cases[] = {
        {1, 0.0f, 1.3f - 0.6f * 0.95f}, {1, 0.05f, 1.3f - 0.6f * 0.95f}, {1, 1.0f, 1.3f - 0.6f * 1.65f},
        {1, 2.0f, 1.3f - 0.6f * 2.4f},  {1, 3.0f, 1.3f - 0.6f * 1.65f},  {0, 2.0f, 1.3f},
    };
    for (const auto& tc : cases) {
        kalo.word(KALO::kWordSimplified) = tc.simplified;
        component(kC, KALO::kKindWindow, KALO::kTypeTransparent);
        // A window keeps its k, g and orientation in the slot of layer 1 although its layer count
        // is 0.
        kalo.layer_value(kC, 1, KALO::kLvWindowK) = 1.3f;
        kalo.layer_value(kC, 1, KALO::kLvWindowG) = 0.6f;
        kalo.layer_value(kC, 1, KALO::kLvWindowOrient) = tc.orient;
        Kpkeq(kC);
        EXPECT_NEAR(kalo.comp_value(kC, KALO::kK), tc.k, 1e-6f) << tc.orient;
    }
}

// ---- Kprho ----------------------------------------------------------------------

TEST_F(RulesTest, DensityFromTheMaterialText) {
    // Status 2 is a single number in brackets, 3 a bracketed range, which has no single density,
    // and 0 a text without a number. Status 1 does not guarantee a density, as "Ziegel 1200"
    // returns it with 0. Of five bracketed digits the last four are used, so 12345 becomes 2345.
    const struct {
        const char* text;
        float density;
        int32_t status;
    } cases[] = {
        {"KS (1200)  ", 1200.0f, 2}, {"(1000-1400)", 0.0f, 3}, {"KS 1800    ", 1800.0f, 1},
        {"Ziegel 1200", 0.0f, 1},    {"(12345)    ", 2345.0f, 2}, {"Mauerwerk  ", 0.0f, 0},
        {"Holz (600)", 600.0f, 2},  // shorter than 11: padded
    };
    for (const auto& tc : cases) {
        float density = -1.0f;
        int32_t status = -1;
        Kprho(tc.text, density, status);
        EXPECT_FLOAT_EQ(density, tc.density) << tc.text;
        EXPECT_EQ(status, tc.status) << tc.text;
    }
}

// ---- Kpluft -----------------------------------------------------------------------

TEST_F(RulesTest, TemperaturesAtTheLayerBoundaries) {
    component(kC, KALO::kKindWall, 1);
    surface_resistances(kC, 0.13f, 0.04f);
    layer(kC, 0.1f, 0.2f, 0.5f);
    layer(kC, 0.1f, 0.1f, 1.0f);
    kalo.comp_value(kC, KALO::kR) = 1.5f;
    // Climate values are in tenths of a degree, so these are -10 and 20 degrees. The cold side has
    // index 1 here, while layer temperatures are numbered from the warm side.
    kalo.climate(kC, 1) = -100;
    kalo.climate(kC, 2) = 200;
    Kpluft(kC);
    // The heat flow is the temperature difference over the total resistance: 30 / (0.13 + 1.5 +
    // 0.04) = 17.96. Two layers have three boundaries, at about 17.66, 8.68 and -9.28 degrees.
    const float q = 30.0f / 1.67f;
    EXPECT_NEAR(kalo.layer_temp(kC, 1), 20.0f - q * 0.13f, 1e-4f);
    EXPECT_NEAR(kalo.layer_temp(kC, 2), 20.0f - q * 0.63f, 1e-4f);
    EXPECT_NEAR(kalo.layer_temp(kC, 3), -10.0f + q * 0.04f, 1e-4f);

    // Behind a ventilated air layer nothing counts; the air layer counts 0.08
    // and the outer resistance 0.
    SetUp();
    component(kC, KALO::kKindWall, 1);
    surface_resistances(kC, 0.13f, 0.08f);
    layer(kC, 0.1f, 0.2f, 0.5f);
    layer(kC, 0.04f, 1.0f, 0.0f, material(0, 10, 408));
    layer(kC, 0.02f, 0.2f, 0.3f);
    // This covers the first layer alone; the 0.3 behind the air layer is not part of it.
    kalo.comp_value(kC, KALO::kR) = 0.5f;
    kalo.climate(kC, 1) = -100;
    kalo.climate(kC, 2) = 200;
    Kpluft(kC);
    // 0.71 is 0.13 + 0.5 + 0.08, with the 0.08 standing for the air layer. The flow is about
    // 42.25, and the first two boundaries come to about 14.51 and -6.62 degrees. The air layer
    // uses up the remaining drop, so both sides of the layer behind it are at -10.
    const float q2 = 30.0f / 0.71f;
    EXPECT_NEAR(kalo.layer_temp(kC, 1), 20.0f - q2 * 0.13f, 1e-4f);
    EXPECT_NEAR(kalo.layer_temp(kC, 2), 20.0f - q2 * 0.63f, 1e-4f);
    EXPECT_NEAR(kalo.layer_temp(kC, 3), -10.0f, 1e-4f);
    EXPECT_NEAR(kalo.layer_temp(kC, 4), -10.0f, 1e-4f);

    // Without resistances there is no heat flow, and no division by zero.
    SetUp();
    component(kC, KALO::kKindWall, 1);
    // The reset left both surface resistances and the component's R at 0, so the total resistance
    // is 0 and both boundaries stay at the warm side's 20 degrees.
    layer(kC, 0.1f, 0.2f, 0.0f);
    kalo.climate(kC, 1) = -100;
    kalo.climate(kC, 2) = 200;
    Kpluft(kC);
    EXPECT_FLOAT_EQ(kalo.layer_temp(kC, 1), 20.0f);
    EXPECT_FLOAT_EQ(kalo.layer_temp(kC, 2), 20.0f);
}

// ---- Kpdick -----------------------------------------------------------------------

struct Shown {
    // Keeps its own copy of the text, because the string_view given to the hook need not stay
    // valid after the call.
    int32_t column, row;
    std::string text;
};

TEST_F(RulesTest, ZoneThicknessAndDerivedInsertValues) {
    component(kC, KALO::kKindWall, 2);
    layer(kC, 0.015f, 0.87f, 0.017f);
    layer(kC, 0.1f, 0.04f, 2.5f);
    layer(kC, 0.05f, 0.5f, 0.1f);
    layer(kC, 0.015f, 0.87f, 0.017f);
    kalo.flag3(kC) = KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3Insert1R | KALO::kF3Insert2;
    // The zone is given from the higher layer to the lower and still covers both: 0.1 + 0.05 =
    // 0.15 m.
    kalo.zone_layer(kC, 1) = 3;
    kalo.zone_layer(kC, 2) = 2;
    kalo.insert_value(kC, KALO::kIns1R) = 2.0f;
    kalo.insert_value(kC, KALO::kIns2Lambda) = 0.5f;
    std::vector<Shown> shown;
    // The hook refers to a local vector, so it must not be called after this test; TearDown
    // installs an empty one.
    rule_screen_hook() = [&shown](int32_t col, int32_t row, std::string_view t) {
        shown.push_back({col, row, std::string(t)});
    };
    int32_t error = 1;
    Kpdick(10, 2, kC, error);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(kalo.insert_value(kC, KALO::kZoneThickness), 0.15f, 1e-6f);
    // Insert 1 is entered by its resistance, so lambda = 0.15 / 2.0 = 0.075. Insert 2 is entered
    // by lambda, so R = 0.15 / 0.5 = 0.3.
    EXPECT_NEAR(kalo.insert_value(kC, KALO::kIns1Lambda), 0.075f, 1e-6f);
    EXPECT_NEAR(kalo.insert_value(kC, KALO::kIns2R), 0.3f, 1e-6f);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].column, 54);
    EXPECT_EQ(shown[0].row, 8);
    // The thickness is shown in whole millimetres, while the derived values appear with three
    // decimals and no leading zero.
    EXPECT_EQ(shown[0].text, "  150");
    EXPECT_EQ(shown[1].column, 29);
    EXPECT_EQ(shown[1].row, 16);
    EXPECT_EQ(shown[1].text, "  .075");
    EXPECT_EQ(shown[2].column, 64);
    EXPECT_EQ(shown[2].row, 17);
    EXPECT_EQ(shown[2].text, "  .300");

    // A divisor of 0.0001 or less keeps the value and shows dashes; a
    // negative column offset shows nothing.
    kalo.insert_value(kC, KALO::kIns1R) = 0.0001f;
    // Dividing by 0.0001 would give 1500; the 7.0 is there to show that the old value survives.
    kalo.insert_value(kC, KALO::kIns1Lambda) = 7.0f;
    shown.clear();
    Kpdick(10, 2, kC, error);
    EXPECT_FLOAT_EQ(kalo.insert_value(kC, KALO::kIns1Lambda), 7.0f);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "------");
    EXPECT_EQ(shown[1].row, 16);
    shown.clear();
    Kpdick(-1, -1, kC, error);
    EXPECT_TRUE(shown.empty());
}

TEST_F(RulesTest, ZoneThicknessWithAirLayersAndResistanceOnlyLayers) {
    component(kC, KALO::kKindWall, 2);
    layer(kC, 0.1f, 1.0f, 0.1f);
    layer(kC, 0.02f, 1.0f, 0.1f, material(0, 10, 407));  // still air, group 10
    layer(kC, 0.03f, 1.0f, 0.1f);
    layer(kC, 0.04f, 1.0f, 0.1f, material(0, 10, 408));  // ventilated
    layer(kC, 0.05f, 1.0f, 0.1f);
    kalo.flag3(kC) = KALO::kF3TwoPart;
    kalo.zone_layer(kC, 1) = 1;
    kalo.zone_layer(kC, 2) = 5;
    int32_t error = 1;
    Kpdick(-1, -1, kC, error);
    EXPECT_EQ(error, 0);
    // Only 0.1 + 0.03 counts: the still air is skipped, and the ventilated layer ends the sum, so
    // the 0.05 m behind it is left out as well.
    EXPECT_NEAR(kalo.insert_value(kC, KALO::kZoneThickness), 0.13f, 1e-6f);
    kalo.flag3(kC) |= KALO::kF3AirCounts;
    Kpdick(-1, -1, kC, error);
    // With this flag the air layers count too and the sum runs on to layer 5: 0.1 + 0.02 + 0.03 +
    // 0.04 + 0.05 = 0.24.
    EXPECT_NEAR(kalo.insert_value(kC, KALO::kZoneThickness), 0.24f, 1e-6f);

    // Layer 3 lies inside the zone and now carries a resistance alone, so the zone has no usable
    // thickness and an error is reported.
    kalo.layer_value(kC, 3, KALO::kLvKind) = 1.0f;
    Kpdick(-1, -1, kC, error);
    EXPECT_EQ(error, kMsgRAloneInZone);

    // A zone outside the layers is refused, not walked.
    kalo.zone_layer(kC, 2) = 9;
    Kpdick(-1, -1, kC, error);
    EXPECT_EQ(error, kMsgBadData);
    // The thickness is set to 0 along with the error, so the 0.24 from the earlier call does not
    // linger.
    EXPECT_EQ(kalo.insert_value(kC, KALO::kZoneThickness), 0.0f);
}

// ---- Guards -------------------------------------------------------------------------

TEST_F(RulesTest, NumbersOutsideTheTablesAreRefused) {
    for (int32_t c : {0, -3, 51}) {
        // The flag starts at 7 to show that Kp408 really writes 0 for a refused component.
        int32_t error = 0, ins = 0, lay = 0, flag = 7, first = 0, last = 0, step = 0;
        float k = 0, mass = 0, rs = 0, rr = 0, limit = 0;
        const int32_t n = 2;
        Kpkzul(c, error, n, k, ins, lay, mass, rs, rr);
        EXPECT_EQ(error, kMsgBadData);
        Kpvere(c, error, limit);
        EXPECT_EQ(error, kMsgBadData);
        Kpaltb(c, error, limit);
        EXPECT_EQ(error, kMsgBadData);
        Kpdick(-1, -1, c, error);
        EXPECT_EQ(error, kMsgBadData);
        Kp408(c, n, flag);
        EXPECT_EQ(flag, 0);
        Kpfolg(c, first, last, step, n);
        // For a refused component the walk is empty and its step nonzero, so a caller looping over
        // it does nothing.
        EXPECT_EQ((last - first + step) / step, 0);
        EXPECT_NO_THROW(Kpralf(c, 1));
        EXPECT_NO_THROW(Kpluft(c));
        EXPECT_NO_THROW(Kpkeq(c));
        EXPECT_FALSE(Kpbit11(c));
    }
    component(kC, KALO::kKindWall, 2);
    // The component number is valid here, but its layer count exceeds what the tables hold. Kpkzul
    // is also given the 40 as an argument, whereas Kpluft has just the stored count to go by.
    kalo.layer_count(kC) = 40;  // from a damaged file
    int32_t error = 0, ins = 0, lay = 0;
    float k = 0, mass = 0, rs = 0, rr = 0;
    const int32_t n = 40;
    Kpkzul(kC, error, n, k, ins, lay, mass, rs, rr);
    EXPECT_EQ(error, kMsgBadData);
    EXPECT_NO_THROW(Kpluft(kC));
}

}  // namespace
