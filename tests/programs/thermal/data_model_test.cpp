// The thermal data model and the Glaser work area: 1-based tables with
// checked indices, the stored order of the tables, the type bits and reset.
#include <gtest/gtest.h>

#include <stdexcept>

#include "incl/kalo.h"
#include "incl/klntau.h"

namespace {

TEST(DataModel, TablesCountFromOneAndRefuseIndicesOutside) {
    kalo.reset();
    kalo.word(1) = 7;
    kalo.word(100) = 9;
    EXPECT_EQ(kalo.word.a.front(), 7);
    EXPECT_EQ(kalo.word.a.back(), 9);
    EXPECT_THROW(kalo.word(0), std::out_of_range);
    EXPECT_THROW(kalo.word(101), std::out_of_range);
    EXPECT_THROW(kalo.comp_value(51, 1), std::out_of_range);
    EXPECT_THROW(kalo.comp_value(1, 9), std::out_of_range);
    EXPECT_THROW(kalo.layer_value(1, 13, 1), std::out_of_range);
    EXPECT_THROW(kalo.layer_value(1, 1, 0), std::out_of_range);
    EXPECT_THROW(klntau.SDX(14), std::out_of_range);
    EXPECT_NO_THROW(klntau.PSTAU(25));
}

TEST(DataModel, FirstIndexVariesFastestAsInTheWorkFile) {
    kalo.reset();
    kalo.comp_value(2, 1) = 1.0f;   // component 2, value 1: second element
    kalo.comp_value(1, 2) = 2.0f;   // component 1, value 2: after all 50 of value 1
    kalo.layer_value(1, 2, 1) = 3.0f;  // layer 2: after the 50 components of layer 1
    kalo.layer_value(1, 1, 2) = 4.0f;  // value 2: after 50 x 12 of value 1
    EXPECT_EQ(kalo.comp_value.a[1], 1.0f);
    EXPECT_EQ(kalo.comp_value.a[50], 2.0f);
    EXPECT_EQ(kalo.layer_value.a[50], 3.0f);
    EXPECT_EQ(kalo.layer_value.a[600], 4.0f);
}

TEST(DataModel, TypeBitsAreTypePlusOne) {
    const struct {
        int32_t type;
        int32_t bit;
    } cases[] = {{1, 0x4}, {2, 0x8}, {5, 0x40}, {6, 0x80}, {9, 0x400}, {10, 0x800}, {0, 0}, {11, 0}};
    for (const auto& tc : cases) EXPECT_EQ(KALO::type_bit(tc.type), tc.bit) << tc.type;
    kalo.reset();
    kalo.type_bits(3) = 0x40 | KALO::kTypeOrder;
    EXPECT_TRUE(kalo.has_type(3, KALO::kTypeTransparent));
    EXPECT_FALSE(kalo.has_type(3, 6));
}

TEST(DataModel, ResetRestoresTheStartState) {
    kalo.word(13) = 1;
    kalo.comp_name(4) = "Wand";
    kalo.climate(50, 8) = 80;
    kalo.material_code(3, 12) = "x";
    kalo.reset();
    EXPECT_EQ(kalo, KALO{});
    EXPECT_EQ(kalo.word(13), 0);
    EXPECT_TRUE(kalo.comp_name(4).blank());
    EXPECT_TRUE(kalo.material_code(3, 12).blank());

    klntau.FALL = 'B';
    klntau.SDX(13) = 2.5;
    klntau.KEINNR = true;
    klntau.reset();
    EXPECT_EQ(klntau.FALL, 'N');
    EXPECT_EQ(klntau.SDX(13), 0.0);
    EXPECT_FALSE(klntau.KEINNR);
}

}  // namespace
