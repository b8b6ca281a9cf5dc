// The plausibility check of a layered component: its statuses, the ranges
// of layers that do not count, and R and k of plain and two-part build-ups.
#include <cmath>
#include <string>

#include "rules_fixture.h"

namespace {

// The tests share component row 7, inside the valid rows 1 to 50; rows 0 and 51 serve further down
// as the first invalid ones on either side.
constexpr int32_t kC = 7;

struct Check {
    // The start values differ from what a passing check returns, 0 for the error and 0 or a layer
    // number for the ranges, so an output that Kln1kd leaves unwritten shows up as a failure.
    int32_t bs = -1, be = -1, vs = -1, ve = -1, error = 1;
};

Check run_check(int32_t c) {
    Check r;
    // The count is read from the row at call time, so a case that sets layer_count to 1 has the
    // check run with one layer. R and k do not come back in Check; the tests read them from kalo.
    const int32_t n = kalo.layer_count(c);
    Kln1kd(c, n, r.bs, r.be, r.vs, r.ve, r.error);
    return r;
}

class PlausibilityTest : public RulesTest {
protected:
    // A wall of three layers, counted from layer 1 (20 degrees) outwards.
    void wall(float r1 = 0.1f, float r2 = 2.0f, float r3 = 0.05f) {
        component(kC, KALO::kKindWall, 1);
        Kpralf(kC, 1);  // R_si 0.13, R_se 0.04
        // In each layer the default R equals thickness over conductivity: 0.015 / 0.15 = 0.1, 0.1
        // / 0.05 = 2.0 and 0.01 / 0.2 = 0.05, together 2.15.
        layer(kC, 0.015f, 0.15f, r1);
        layer(kC, 0.1f, 0.05f, r2);
        layer(kC, 0.01f, 0.2f, r3);
    }
};

TEST_F(PlausibilityTest, PlainWallSumsItsLayers) {
    wall();
    const Check r = run_check(kC);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.bs, 0);
    EXPECT_EQ(r.be, 0);
    EXPECT_EQ(r.vs, 0);
    EXPECT_EQ(r.ve, 0);
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kR), 2.15f, 1e-6f);
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kRField), 2.15f, 1e-6f);
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kRZone), 2.15f, 1e-6f);
    // The surface resistances enter only here: R stays 2.15, while k is 1 / 2.32, about 0.431.
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kK), 1.0f / (0.13f + 2.15f + 0.04f), 1e-6f);
}

TEST_F(PlausibilityTest, BadBuildUpsGiveTheirMessage) {
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing: kalo and kC are
        // reachable without a capture.
        void (*make)();
        int32_t error;
    } cases[] = {
        {"thin layer", [] { kalo.layer_value(kC, 2, KALO::kLvThickness) = 0.00009f; }, kMsgThinLayer},
        {"thin layer beyond the boundary",
         [] {
             // The thickness test covers layers past the boundary layer as well. The next case
             // shows the contrast: R 0 in the same layer 3 is accepted, since its R does not enter
             // the sum.
             kalo.boundary_layer(kC) = 2;
             kalo.layer_value(kC, 3, KALO::kLvThickness) = 0.0f;
         },
         kMsgThinLayer},
        {"R 0 beyond the boundary",
         [] {
             kalo.boundary_layer(kC) = 2;
             kalo.layer_value(kC, 3, KALO::kLvR) = 0.0f;
         },
         0},
        {"R 0", [] { kalo.layer_value(kC, 2, KALO::kLvR) = 0.0f; }, kMsgRTooSmall},
        {"R alone below 0.00001",
         [] {
             // Kind 1 marks a layer given by its R alone, which has a limit and a message of its
             // own; 0.000009 lies just under the 0.00001.
             kalo.layer_value(kC, 2, KALO::kLvKind) = 1.0f;
             kalo.layer_value(kC, 2, KALO::kLvR) = 0.000009f;
         },
         kMsgRAloneTooSmall},
        {"kind 0.5 is given by R alone",
         [] {
             // Thickness and R are both 0, and the message about R has to come: for a layer given
             // by R alone the thickness is not held against it. With kind 0.3 below, the same
             // thickness 0 is rejected, so the kind changes over between 0.3 and 0.5.
             kalo.layer_value(kC, 2, KALO::kLvKind) = 0.5f;
             kalo.layer_value(kC, 2, KALO::kLvThickness) = 0.0f;
             kalo.layer_value(kC, 2, KALO::kLvR) = 0.0f;
         },
         kMsgRAloneTooSmall},
        {"kind 0.3 is an ordinary layer",
         [] {
             kalo.layer_value(kC, 2, KALO::kLvKind) = 0.3f;
             kalo.layer_value(kC, 2, KALO::kLvThickness) = 0.0f;
         },
         kMsgThinLayer},
        {"thickness not a number", [] { kalo.layer_value(kC, 1, KALO::kLvThickness) = std::nanf(""); }, kMsgThinLayer},
        {"partial-k component with one layer",
         [] {
             kalo.kind_flags(kC) |= KALO::kKindPartialK;
             kalo.layer_count(kC) = 1;
         },
         kMsgPartialKOneLayer},
        {"ventilated air layer with R_se 0.04",
         [] { kalo.material_code(kC, 2).assign(material(0, 10, 408)); }, kMsgAirLayerRse},
        {"ventilated air layer with R_se 0.0809",
         [] {
             kalo.material_code(kC, 2).assign(material(0, 10, 408));
             kalo.comp_value(kC, KALO::kRse) = 0.0809f;
         },
         0},
        {"408 numbered by class is no air layer",
         [] { kalo.material_code(kC, 2).assign(material(0, 10, 408, '1', '1')); }, 0},
        {"boundary layer beyond the layers", [] { kalo.boundary_layer(kC) = 4; }, kMsgBadData},
        {"zone boundary beyond the boundary layer",
         [] {
             // The zone covers layers 2 to 3, but counting stops at layer 2, so part of the zone
             // would lie among layers that do not count.
             kalo.boundary_layer(kC) = 2;
             kalo.flag3(kC) = KALO::kF3TwoPart | KALO::kF3Insert1;
             kalo.zone_layer(kC, 1) = 2;
             kalo.zone_layer(kC, 2) = 3;
         },
         kMsgZoneBeyondBoundary},
        {"zone behind the ventilated air layer",
         [] {
             // The zone ends are given in descending order, 3 then 2, and R_se is still 0.04.
             // Neither may lead to another message here: the position of the zone behind air layer
             // 1 decides.
             kalo.material_code(kC, 1).assign(material(0, 10, 408));
             kalo.flag3(kC) = KALO::kF3TwoPart | KALO::kF3Insert1;
             kalo.zone_layer(kC, 1) = 3;
             kalo.zone_layer(kC, 2) = 2;
         },
         kMsgZoneBehindAir},
        {"zone outside the layers",
         [] {
             kalo.flag3(kC) = KALO::kF3TwoPart | KALO::kF3Insert1;
             kalo.zone_layer(kC, 1) = 0;
             kalo.zone_layer(kC, 2) = 2;
         },
         kMsgBadData},
        {"two-part without inserts",
         [] {
             kalo.flag3(kC) = KALO::kF3TwoPart;
             kalo.zone_layer(kC, 1) = 2;
             kalo.zone_layer(kC, 2) = 2;
         },
         kMsgBadData},
        {"two-part with all widths 0",
         [] {
             // No width is set, so the insert and field widths are 0 and the mean weighted by
             // width would have 0 as its divisor.
             kalo.flag3(kC) = KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3Insert1R;
             kalo.insert_value(kC, KALO::kIns1R) = 0.5f;
             kalo.zone_layer(kC, 1) = 2;
             kalo.zone_layer(kC, 2) = 2;
         },
         kMsgBadData},
    };
    for (const auto& tc : cases) {
        // GoogleTest runs SetUp once per test, not once per loop pass. Without this call the
        // changes of one case would still be in kalo for the next.
        SetUp();
        wall();
        // The 9.0 is a marker that the wall cannot produce. A rejected build-up must leave it in
        // place, which shows that k is written only after the checks have passed.
        kalo.comp_value(kC, KALO::kK) = 9.0f;
        tc.make();
        const Check r = run_check(kC);
        EXPECT_EQ(r.error, tc.error) << tc.what;
        if (tc.error != 0) {
            EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kK), 9.0f) << tc.what << ": k is not updated";
        } else {
            EXPECT_TRUE(std::isfinite(kalo.comp_value(kC, KALO::kK))) << tc.what;
        }
    }
    int32_t bs = 0, be = 0, vs = 0, ve = 0, error = 0;
    // Each pair breaks one limit: row 0 and row 51 lie outside the list, 13 is one layer more than
    // the 12 a row holds, and -1 is no count at all.
    for (const auto& [c, n] : {std::pair{0, 3}, std::pair{51, 3}, std::pair{kC, 13}, std::pair{kC, -1}}) {
        Kln1kd(c, n, bs, be, vs, ve, error);
        EXPECT_EQ(error, kMsgBadData) << c << " " << n;
    }
}

TEST_F(PlausibilityTest, LayersBeyondTheBoundaryLayerDoNotCount) {
    // In list order the range that does not count runs from boundary + 1 to 3, in reverse from 1
    // to boundary - 1; an empty range is reported as 0, 0. Boundary 2 gives 3 to 3 with R 0.1 +
    // 2.0 in order, and 1 to 1 with R 2.0 + 0.05 reversed.
    const struct {
        int32_t boundary;
        bool reversed;
        int32_t bs, be;
        float r;
    } cases[] = {
        {2, false, 3, 3, 0.1f + 2.0f},
        {1, false, 2, 3, 0.1f},
        {3, false, 0, 0, 2.15f},  // the last layer in order leaves no range
        {2, true, 1, 1, 2.0f + 0.05f},
        {1, true, 0, 0, 2.15f},
        {3, true, 1, 2, 0.05f},
    };
    for (const auto& tc : cases) {
        SetUp();
        wall();
        // Clearing kTypeOrder turns the counting direction round; the layers themselves stay where
        // they are in the list.
        if (tc.reversed) kalo.type_bits(kC) &= ~KALO::kTypeOrder;
        kalo.boundary_layer(kC) = static_cast<uint8_t>(tc.boundary);
        const Check r = run_check(kC);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.bs, tc.bs) << tc.boundary << " " << tc.reversed;
        EXPECT_EQ(r.be, tc.be) << tc.boundary << " " << tc.reversed;
        EXPECT_NEAR(kalo.comp_value(kC, KALO::kR), tc.r, 1e-6f) << tc.boundary << " " << tc.reversed;
    }
}

TEST_F(PlausibilityTest, LayersBehindTheVentilatedAirLayerDoNotCount) {
    wall();
    // With the default R_se of 0.04 a ventilated air layer is rejected, so R_se has to be raised
    // before the check.
    kalo.comp_value(kC, KALO::kRse) = 0.08f;
    kalo.material_code(kC, 2).assign(material(0, 10, 408));
    Check r = run_check(kC);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.vs, 3);
    EXPECT_EQ(r.ve, 3);
    // The air layer itself still counts: 0.1 + 2.0 = 2.1, and only the 0.05 of layer 3 drops out.
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kR), 2.1f, 1e-6f);
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kK), 1.0f / (0.13f + 2.1f + 0.08f), 1e-6f);

    // As the last layer in counting order it starts no range.
    SetUp();
    wall();
    kalo.comp_value(kC, KALO::kRse) = 0.08f;
    kalo.material_code(kC, 3).assign(material(0, 10, 408));
    r = run_check(kC);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.vs, 0);
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kR), 2.15f, 1e-6f);

    // Counted from the other side, the layers before it in the list are behind it.
    kalo.type_bits(kC) &= ~KALO::kTypeOrder;
    // Layer 3 gets an ordinary material again, which leaves layer 2 as the only air layer.
    // Reversed, layer 1 is then behind it and R is 2.0 + 0.05 = 2.05.
    kalo.material_code(kC, 3).assign(material(0, 1, 1));
    kalo.material_code(kC, 2).assign(material(0, 10, 408));
    r = run_check(kC);
    EXPECT_EQ(r.vs, 1);
    EXPECT_EQ(r.ve, 1);
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kR), 2.05f, 1e-6f);
}

// Two-part wall: field 0.1 | zone 2.0 | 0.05, R_si 0.13, R_se 0.04; the
// component has no area mass, so the required field R is 1.75.
class TwoPartTest : public PlausibilityTest {
protected:
    // SetUp is virtual, so the explicit SetUp() calls in the loops of the derived tests also
    // rebuild this two-part wall, not just the empty fixture.
    void SetUp() override {
        PlausibilityTest::SetUp();
        wall();
        kalo.flag3(kC) = KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3Insert1R;
        kalo.zone_layer(kC, 1) = 2;
        kalo.zone_layer(kC, 2) = 2;
        // Insert 0.1 and field 0.5 make a strip of 0.6, so the insert takes one sixth of the area
        // and the field five sixths.
        kalo.insert_value(kC, KALO::kIns1Width) = 0.1f;
        kalo.insert_value(kC, KALO::kIns1Field) = 0.5f;
        kalo.insert_value(kC, KALO::kIns1R) = 0.5f;
    }
};

TEST_F(TwoPartTest, OneInsertMixesInsertAndFieldByWidth) {
    const Check r = run_check(kC);
    ASSERT_EQ(r.error, 0);
    const float k_field = 1.0f / 2.32f;
    const float k1 = 1.0f / 0.82f;  // 0.5 + R_se + R_si + 0.15 outside the zone
    // In numbers: (0.1 * 1.2195 + 0.5 * 0.4310) / 0.6 is about 0.5625.
    const float k_mix = (0.1f * k1 + 0.5f * k_field) / 0.6f;
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kRField), 2.15f, 1e-5f);
    EXPECT_NEAR(kalo.insert_value(kC, KALO::kInsR), 0.65f, 1e-5f);
    EXPECT_NEAR(kalo.insert_value(kC, KALO::kZoneThickness), 0.1f, 1e-6f);
    // The insert is given by its R, so its conductivity is derived from the zone: thickness 0.1 /
    // R 0.5 = 0.2.
    EXPECT_NEAR(kalo.insert_value(kC, KALO::kIns1Lambda), 0.2f, 1e-6f);
    // R of a two-part component is worked back from the mixed k by taking off both surface
    // resistances, 0.13 + 0.04 = 0.17; it comes to about 1.608. The zone value below also loses
    // the 0.15 of layers 1 and 3.
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kR), 1.0f / k_mix - 0.17f, 1e-5f);
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kRZone), 1.0f / k_mix - 0.17f - 0.15f, 1e-5f);
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kK), k_mix, 1e-5f);
}

TEST_F(TwoPartTest, BothInsertsCountTheirCrossingAsInsertOne) {
    kalo.flag3(kC) |= KALO::kF3Insert2 | KALO::kF3Insert2R;
    kalo.insert_value(kC, KALO::kIns2Width) = 0.2f;
    kalo.insert_value(kC, KALO::kIns2Field) = 0.4f;
    kalo.insert_value(kC, KALO::kIns2R) = 1.0f;
    const Check r = run_check(kC);
    ASSERT_EQ(r.error, 0);
    const float k_field = 1.0f / 2.32f;
    const float k1 = 1.0f / 0.82f;
    const float k2 = 1.0f / 1.32f;
    const float w1 = 0.4f * 0.5f;           // field of both
    // The crossing, 0.2 * 0.1, is added to insert 1 and left out of insert 2. The three areas 0.2,
    // 0.06 and 0.1 thus make up the whole 0.6 * 0.6 = 0.36, with nothing counted twice.
    const float w2 = (0.2f + 0.4f) * 0.1f;  // insert 1, crossing included
    const float w3 = 0.2f * 0.5f;           // insert 2
    const float k_ins = (w3 * k2 + w2 * k1) / (w3 + w2);
    const float k_mix = ((w3 + w2) * k_ins + w1 * k_field) / (w3 + w2 + w1);
    EXPECT_NEAR(kalo.insert_value(kC, KALO::kInsR), 1.0f / k_ins - 0.17f, 1e-5f);
    EXPECT_NEAR(kalo.comp_value(kC, KALO::kK), k_mix, 1e-5f);
}

TEST_F(TwoPartTest, MinimumResistancesAndTheirRatio) {
    // The R compared is the insert plus the 0.15 outside the zone. An insert of 0.35 gives 0.5,
    // with a ratio of 2.15 / 0.5 = 4.3, so only the minimum fails. An insert of 0.2 gives 0.35 and
    // misses both limits, and there the ratio message has to win.
    const struct {
        float ins_r;
        int32_t normal;
        int32_t error;
    } cases[] = {
        {0.35f, 1, kMsgTwoPartMinimum},  // R through the inserts 0.5 < 0.55
        {0.35f, 0, 0},                   // only under normal internal temperatures
        {0.2f, 1, kMsgTwoPartRatio},     // 2.15 / 0.35 > 5
        {0.5f, 1, 0},
    };
    for (const auto& tc : cases) {
        SetUp();
        kalo.word(KALO::kWordNormalTemps) = tc.normal;
        kalo.insert_value(kC, KALO::kIns1R) = tc.ins_r;
        EXPECT_EQ(run_check(kC).error, tc.error) << tc.ins_r << " " << tc.normal;
    }
    // A field below the required R fails too: 1.5 < 1.75.
    SetUp();
    // The layers now sum to 0.1 + 1.35 + 0.05 = 1.5, while the path through the insert keeps its
    // valid 0.65, so the field alone causes the message.
    kalo.layer_value(kC, 2, KALO::kLvR) = 1.35f;
    EXPECT_EQ(run_check(kC).error, kMsgTwoPartMinimum);
}

}  // namespace
