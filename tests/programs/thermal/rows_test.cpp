// Row routines of the component list: defaults, flags, type tests, k, row
// moves, column displays and option switches, with the screen recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "incl/kalo.h"
#include "programs/thermal/kln1rows.h"
#include "programs/thermal/rules.h"

namespace {

// Table positions are expected relative to this column, so kL + 38 is screen column 39. The button
// positions in the expectations are absolute.
constexpr int32_t kL = 1;  // left column of the table

struct Printed {
    int32_t fg, bg, column, row;
    std::string text;
    // The defaulted comparison covers every member, which lets a test compare a whole vector of
    // recorded calls, including their number and order.
    bool operator==(const Printed&) const = default;
};
struct Button {
    int32_t column, row, length;
    std::string text;
    int32_t hot_key, emphasis;
    bool operator==(const Button&) const = default;
};

// GoogleTest finds this operator through the namespace of its argument and uses it to print a
// record when a comparison fails; it has to stay in the same namespace as Printed.
std::ostream& operator<<(std::ostream& os, const Printed& p) {
    return os << p.fg << "/" << p.bg << " @" << p.column << "," << p.row << " '" << p.text << "'";
}
std::ostream& operator<<(std::ostream& os, const Button& b) {
    return os << "@" << b.column << "," << b.row << " len " << b.length << " '" << b.text << "' hot " << b.hot_key
              << " emph " << b.emphasis;
}

class RowsTest : public ::testing::Test {
protected:
    // Replaces the screen by hooks that record into the members below, so that a test calls a row
    // routine and then compares kalo, the printed texts, the buttons and the state items. Tests
    // with several cases call it again for each case, which is why it also empties the records.
    void SetUp() override {
        kalo.reset();
        // Normal internal temperatures are the base of these tests; a test of the low-temperature
        // case sets the word to 0 itself.
        kalo.word(KALO::kWordNormalTemps) = 1;
        printed.clear();
        buttons.clear();
        state.clear();
        lines.clear();
        // Mask texts: line 19 the sub-kind slots (13 to 16 the windows), 23
        // the slots of option 24, 4 the partial-k heading, buttons by number.
        lines[19] = "AW1 AW2 DA1 DA2 KE1 KE2 B1  B2  B3  B4  B5  B6  NO  OW  SU  WE  ";
        lines[23] = "X1  X2  X3  X4  ";
        lines[4] = "kT  Teil-k ";
        for (int32_t n : {12, 13, 15, 18, 21, 22}) lines[n] = "button " + std::to_string(n);
        // The reference leads to the one screen object that the routines use, so assigning its
        // members here redirects their output.
        RowScreen& s = row_screen();
        // A mask line that is not in the map reads as blank text. The lookup goes through count
        // first, since operator[] alone would add an empty entry.
        s.mask_text = [this](int32_t i) { return Text<80>(lines.count(i) ? lines[i] : std::string()); };
        s.print = [this](int32_t fg, int32_t bg, int32_t col, int32_t row, std::string_view t) {
            printed.push_back({fg, bg, col, row, std::string(t)});
        };
        s.button = [this](int32_t col, int32_t row, int32_t len, std::string_view t, int32_t hot, int32_t emph) {
            // Trailing blanks are cut before recording, so the expectations can hold just the
            // wording; the length argument is kept separately.
            buttons.push_back({col, row, len, std::string(text_trim_right(t)), hot, emph});
        };
        s.get_state = [this](int32_t item) { return state.count(item) ? state[item] : 0; };
        s.put_state = [this](int32_t item, int32_t value) { state[item] = value; };
    }
    // The hooks hold a pointer to this fixture, which is destroyed after the test. Leaving them
    // installed would let a later call write into a dead object.
    void TearDown() override { reset_row_screen(); }

    static void window(int32_t c, float orientation, int32_t sub) {
        kalo.kind_flags(c) = KALO::kKindWindow | KALO::kKindDefined;
        kalo.type_bits(c) = 0x40 | 0x2;
        // A window keeps its orientation as a code in a value of layer 1, separate from the
        // sub-kind. The option switches tested below carry the one over into the other.
        kalo.layer_value(c, 1, KALO::kLvWindowOrient) = orientation;
        kalo.sub_kind(c) = static_cast<uint8_t>(sub);
    }
    static void wall(int32_t c, int32_t sub = 1) {
        kalo.kind_flags(c) = KALO::kKindWall | KALO::kKindDefined;
        kalo.type_bits(c) = 0x4 | 0x2;
        kalo.sub_kind(c) = static_cast<uint8_t>(sub);
    }
    static float orientation(int32_t c) { return kalo.layer_value(c, 1, KALO::kLvWindowOrient); }

    std::map<int32_t, std::string> lines;
    std::vector<Printed> printed;
    std::vector<Button> buttons;
    std::map<int32_t, int32_t> state;
};

// ---- Tests of a row ----------------------------------------------------------

TEST_F(RowsTest, KFromTheResistances) {
    // k is 1 over the sum of the three resistances. A sum close to 0 gives 100 instead: 0.00006
    // does, while 0.0001 is still divided and gives 10000. A negative sum is divided too, 0.13 -
    // 0.63 = -0.5 giving -2. NaN falls back to 100 and an infinite R gives 0.
    const struct {
        float rsi, r, rse;
        float k;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 100.0f},        {0.13f, 2.5f, 0.04f, 1.0f / 2.67f}, {0.00003f, 0.00003f, 0.0f, 100.0f},
        {0.0f, 0.0001f, 0.0f, 10000.0f},   {0.13f, -0.63f, 0.0f, -2.0f},       {0.0f, NAN, 0.0f, 100.0f},
        {0.0f, INFINITY, 0.0f, 0.0f},
    };
    for (const auto& tc : cases) {
        kalo.comp_value(7, KALO::kRsi) = tc.rsi;
        kalo.comp_value(7, KALO::kR) = tc.r;
        kalo.comp_value(7, KALO::kRse) = tc.rse;
        const float k = Khkwer(7);
        EXPECT_FLOAT_EQ(k, tc.k) << tc.rsi << " " << tc.r << " " << tc.rse;
        // The result is both returned and stored in the row, and the two must agree.
        EXPECT_EQ(kalo.comp_value(7, KALO::kK), k);
    }
    // A row outside 1 to 50 gives 0 rather than an access beyond the table.
    EXPECT_EQ(Khkwer(0), 0.0f);
    EXPECT_EQ(Khkwer(51), 0.0f);
}

TEST_F(RowsTest, ExchangeableTypes) {
    // By these cases the types exchange within the groups 2 to 5, 7 and 8, and 9 and 10, in either
    // direction. Equality is not enough: 2 with 2 is accepted, but 6 with 6, 11 with 11, 0 with 0
    // and 12 with 12 are not.
    const struct {
        int32_t t1, t2;
        bool ok;
    } cases[] = {
        {2, 5, true},  {3, 4, true},  {5, 2, true},  {7, 8, true},   {9, 10, true},  {10, 9, true}, {2, 2, true},
        {5, 7, false}, {6, 6, false}, {11, 11, false}, {8, 9, false}, {6, 2, false}, {1, 2, false}, {10, 11, false},
        {0, 0, false}, {12, 12, false},
    };
    for (const auto& tc : cases) EXPECT_EQ(Khtypv(tc.t1, tc.t2), tc.ok) << tc.t1 << ", " << tc.t2;
}

TEST_F(RowsTest, TypeBit11ByTemperatureCaseAndListTest) {
    // Bit 11 is 0x800, so 0x802 has it and 0x6 does not. Khbit11 answers for word 13 = 0 and
    // Kpbit11 for word 13 = 1, each with its own message. With word 13 = 2 neither applies,
    // although the bit is set.
    const struct {
        int32_t word13;
        int32_t bits_row2;  // flag word 2 of row 2 (rows 1 and 3 walls)
        bool kh, kp;
        int32_t message;
    } cases[] = {
        {0, 0x802, true, false, -117},
        {1, 0x802, false, true, -137},
        {2, 0x802, false, false, 0},  // neither temperature case in the strict sense
        {0, 0x6, false, false, 0},
        {1, 0x6, false, false, 0},
    };
    for (const auto& tc : cases) {
        SetUp();
        kalo.word(KALO::kWordNormalTemps) = tc.word13;
        // The list ends at row 1 and the bit sits in row 2 alone, so a message appears only if the
        // list test includes the row being entered.
        kalo.word(KALO::kWordComponents) = 1;  // rows 1 and the new row 2 are tested
        wall(1);
        wall(3);
        kalo.type_bits(2) = tc.bits_row2;
        EXPECT_EQ(Khbit11(2), tc.kh);
        EXPECT_EQ(Kpbit11(2), tc.kp);
        // The 99 is no valid result; a routine that returns without writing its output would be
        // noticed in the cases that expect 0.
        int32_t message = 99;
        Khttst(message);
        EXPECT_EQ(message, tc.message) << "word 13 = " << tc.word13;
    }
    // Row n + 2 lies outside the list.
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.word(KALO::kWordComponents) = 0;
    int32_t message = 99;
    Khttst(message);
    EXPECT_EQ(message, 0);
    EXPECT_FALSE(Khbit11(0));
    EXPECT_FALSE(Khbit11(51));
}

TEST_F(RowsTest, AreaMassColumnTest) {
    // The words do not act alike. Word 13 switches the column off only at 0, since 2 still gives
    // 1. Words 23 and 24 switch it off only at 1, since 2 and 2 leave the flag at 1. Of the type
    // bits, 0x20, 0x200, 0x400 and 0x800 switch it off and 0x80 does not.
    const struct {
        int32_t kind, bits, w13, w23, w24;
        int32_t flag;
    } cases[] = {
        {0x4, 0x6, 1, 0, 0, 1},     {0x10, 0x42, 1, 0, 0, 0},  {0x4, 0x22, 1, 0, 0, 0},  {0x8, 0x202, 1, 0, 0, 0},
        {0x8, 0x402, 1, 0, 0, 0},   {0x8, 0x82, 1, 0, 0, 1},   {0x4, 0x802, 1, 0, 0, 0}, {0x8, 0x802, 0, 0, 0, 0},
        {0x4, 0x6, 0, 0, 0, 0},     {0x4, 0x6, 2, 0, 0, 1},    {0x4, 0x6, 1, 1, 0, 0},   {0x4, 0x6, 1, 0, 1, 0},
        {0x4, 0x6, 1, 2, 2, 1},
    };
    for (const auto& tc : cases) {
        // Each case sets every input of the test, so the loop needs no fresh SetUp between cases.
        kalo.kind_flags(4) = tc.kind;
        kalo.type_bits(4) = tc.bits;
        kalo.word(KALO::kWordNormalTemps) = tc.w13;
        kalo.word(KALO::kWordSimplified) = tc.w23;
        kalo.word(KALO::kWordAlteration) = tc.w24;
        int32_t flag = 7;
        Khmtst(4, flag);
        EXPECT_EQ(flag, tc.flag) << std::hex << tc.kind << " " << tc.bits << std::dec << " " << tc.w13 << tc.w23
                                 << tc.w24;
    }
    int32_t flag = 7;
    Khmtst(0, flag);
    EXPECT_EQ(flag, 0);
}

// ---- New row and kind-dependent data -------------------------------------------

TEST_F(RowsTest, NewRowOnAnEmptyList) {
    // Row 1 is filled with leftovers first. A new row may reuse a place that held data before, and
    // none of the old values may show through.
    kalo.comp_name(1) = "old";
    kalo.layer_count(1) = 5;
    kalo.comp_value(1, KALO::kR) = 3.0f;
    kalo.comp_value(1, 8) = 250.0f;
    kalo.pattern(1, 12) = 4;
    Khdef();
    // 25604 is 0x6404: kind 0x4 with the flags 0x400, 0x2000 and 0x4000.
    EXPECT_EQ(kalo.kind_flags(1), 25604);
    EXPECT_EQ(kalo.type_bits(1), 6);
    EXPECT_EQ(kalo.sub_kind(1), 1);
    EXPECT_FLOAT_EQ(kalo.comp_value(1, KALO::kRsi), 0.13f);
    EXPECT_FLOAT_EQ(kalo.comp_value(1, KALO::kRse), 0.04f);
    for (int32_t v : {2, 4, 5, 6, 7, 8}) EXPECT_EQ(kalo.comp_value(1, v), 0.0f) << v;
    // The climate values hold ten times the side temperatures checked below: -100 goes with -10
    // and 200 with 20.
    EXPECT_EQ(kalo.climate(1, 1), -100);
    EXPECT_EQ(kalo.climate(1, 2), 200);
    EXPECT_EQ(kalo.layer_count(1), 0);
    EXPECT_TRUE(kalo.comp_name(1).blank());
    EXPECT_EQ(kalo.side_temp(1, 1), -10);
    EXPECT_EQ(kalo.side_temp(1, 2), 20);
    EXPECT_EQ(kalo.split_layer(1), 1);
    EXPECT_EQ(kalo.pattern(1, 12), 0);
}

TEST_F(RowsTest, NewRowTakesTheKindOfTheLastRow) {
    kalo.word(KALO::kWordComponents) = 2;
    window(2, 1.0f, 42);
    // These two flags belong to row 2 alone; the new row takes over the kind of its predecessor
    // but not its partial-k state.
    kalo.kind_flags(2) |= KALO::kKindNoLayers | KALO::kKindPartialK;
    kalo.comp_value(2, KALO::kRsi) = 0.11f;
    kalo.comp_value(2, KALO::kRse) = 0.05f;
    // k is set in row 2 to show that it is not inherited, although R_si and R_se are: the new row
    // must come out with 0.
    kalo.comp_value(2, KALO::kK) = 1.4f;
    kalo.cond_flags(3) = 0x7;
    kalo.boundary_layer(3) = 3;
    Khdef();
    EXPECT_EQ(kalo.kind_flags(3), (KALO::kKindWindow | 0x400 | 0x2000 | 0x4000));  // 0x2, 0x800, 0x1000 cleared
    EXPECT_EQ(kalo.type_bits(3), 0x42);
    EXPECT_EQ(kalo.sub_kind(3), 42);
    EXPECT_FLOAT_EQ(kalo.comp_value(3, KALO::kRsi), 0.11f);
    EXPECT_FLOAT_EQ(kalo.comp_value(3, KALO::kRse), 0.05f);
    EXPECT_EQ(kalo.comp_value(3, KALO::kK), 0.0f);
    EXPECT_EQ(kalo.comp_value(3, 6), 1.0f);  // shading factor of a window
    EXPECT_EQ(kalo.cond_flags(3), 0);
    EXPECT_EQ(kalo.boundary_layer(3), 0);

    // Type bit 11 under low temperatures: k 2, defined; roof-like: 20 / -10.
    SetUp();
    // Now bit 11 and low temperatures meet. This is the exception to k = 0 in a new row: it starts
    // with k 2 and already counts as defined.
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.word(KALO::kWordComponents) = 1;
    kalo.kind_flags(1) = KALO::kKindCeiling;
    kalo.type_bits(1) = 0x802;
    Khdef();
    EXPECT_EQ(kalo.comp_value(2, KALO::kK), 2.0f);
    EXPECT_TRUE(kalo.kind_flags(2) & KALO::kKindDefined);

    // No room for a new row: nothing is written.
    for (int32_t n : {50, 51, -1}) {
        SetUp();
        kalo.word(KALO::kWordComponents) = n;
        const KALO before = kalo;
        ASSERT_NO_THROW(Khdef());
        EXPECT_TRUE(kalo == before) << n;
    }
}

TEST_F(RowsTest, KindDependentData) {
    // The side temperatures swap from -10 / 20 to 20 / -10 for the bits 0x80 and 0x100. For 0x800
    // it depends on more: under word 13 = 1 sub-kinds 33 and 34 swap and 35 does not, and under
    // word 13 = 0 sub-kind 33 does not swap either.
    const struct {
        int32_t bits, w13, sub;
        int32_t side1, side2;
    } cases[] = {
        {0x6, 1, 1, -10, 20},    {0x80, 1, 11, 20, -10}, {0x100, 1, 0, 20, -10}, {0x200, 1, 0, -10, 20},
        {0x800, 1, 33, 20, -10}, {0x800, 1, 34, 20, -10}, {0x800, 1, 35, -10, 20}, {0x800, 0, 33, -10, 20},
        {0x40, 1, 41, -10, 20},
    };
    for (const auto& tc : cases) {
        SetUp();
        kalo.word(KALO::kWordNormalTemps) = tc.w13;
        kalo.kind_flags(9) = KALO::kKindPartialK | KALO::kKindDefined;
        kalo.type_bits(9) = tc.bits;
        kalo.sub_kind(9) = static_cast<uint8_t>(tc.sub);
        // The split layer and the patterns get values other than their defaults, so the resets to
        // 1 and 0 below are really seen.
        kalo.split_layer(9) = 4;
        for (int32_t l = 1; l <= 12; ++l) kalo.pattern(9, l) = 3;
        Khflag(9);
        // The defined flag survives, the partial-k flag is dropped, and 0x400, 0x2000 and 0x4000
        // are added.
        EXPECT_EQ(kalo.kind_flags(9), KALO::kKindDefined | 0x400 | 0x2000 | 0x4000);
        EXPECT_EQ(kalo.type_bits(9), tc.bits | 0x2);
        EXPECT_EQ(kalo.side_temp(9, 1), tc.side1) << std::hex << tc.bits << std::dec << " sub " << tc.sub;
        EXPECT_EQ(kalo.side_temp(9, 2), tc.side2);
        EXPECT_EQ(kalo.split_layer(9), 1);
        for (int32_t l = 1; l <= 12; ++l) EXPECT_EQ(kalo.pattern(9, l), 0);
    }
}

// ---- Moving rows ---------------------------------------------------------------

// Row c gets values that tell it apart in every per-row field.
void mark_row(int32_t c, int32_t layers) {
    KALO& k = kalo;
    k.comp_name(c).assign("row " + std::to_string(c));
    // The row number goes into the upper 16 bits, so the rows differ while the low flag bits,
    // which the routines test, stay those of a wall.
    k.kind_flags(c) = 0x4 + c * 0x10000;
    k.layer_count(c) = layers;
    k.side_temp(c, 1) = c;
    k.side_temp(c, 2) = -c;
    k.split_layer(c) = c + 1;
    k.type_bits(c) = 0x6 + c * 0x10000;
    k.sub_kind(c) = static_cast<uint8_t>(c);
    for (int32_t j = 1; j <= 8; ++j) k.climate(c, j) = static_cast<int16_t>(100 * c + j);
    for (int32_t j = 1; j <= 8; ++j) k.comp_value(c, j) = static_cast<float>(c) + 0.1f * static_cast<float>(j);
    k.flag3(c) = c * 3;
    k.zone_layer(c, 1) = c;
    k.zone_layer(c, 2) = c + 2;
    k.period_hours(c, 1) = static_cast<int16_t>(1000 + c);
    k.period_hours(c, 2) = static_cast<int16_t>(2000 + c);
    k.comp_text(c, 1).assign("A" + std::to_string(c));
    k.comp_text(c, 2).assign("B" + std::to_string(c));
    for (int32_t j = 1; j <= 10; ++j) k.insert_value(c, j) = static_cast<float>(c * 10 + j);
    k.cond_flags(c) = static_cast<uint8_t>(c);
    k.boundary_layer(c) = static_cast<uint8_t>(c % 12);
    // All 12 layers are marked whatever the layer count says. A test can then tell a layer that
    // was copied from one that kept its old content.
    for (int32_t l = 1; l <= 12; ++l) {
        k.layer_text(c, l).assign("layer " + std::to_string(c) + "/" + std::to_string(l));
        k.material_code(c, l).assign("code " + std::to_string(c * 100 + l));
        k.pattern(c, l) = static_cast<uint8_t>(l % 7);
        // Row, layer and value can be read off the number: 4124 is row 4, layer 12, value 4. This
        // holds for two-digit layers too, as 12 * 10 adds 120.
        for (int32_t v = 1; v <= 4; ++v) k.layer_value(c, l, v) = static_cast<float>(c * 1000 + l * 10 + v);
        for (int32_t v = 1; v <= 2; ++v) k.vapour(c, l, v) = static_cast<float>(c * 100 + l + v);
    }
}

// Equality of two rows over every per-row field and the first `layers` layers.
::testing::AssertionResult same_row(int32_t a, int32_t b, int32_t layers, bool names = true) {
    KALO& k = kalo;
    auto fail = [&](const char* what) {
        return ::testing::AssertionFailure() << "rows " << a << " and " << b << " differ in " << what;
    };
    // Names can be left out of the comparison because a row opened by Khein repeats its neighbour
    // in everything but the name.
    if (names && !(k.comp_name(a) == k.comp_name(b))) return fail("name");
    if (k.kind_flags(a) != k.kind_flags(b) || k.type_bits(a) != k.type_bits(b)) return fail("flag words");
    if (k.layer_count(a) != k.layer_count(b) || k.split_layer(a) != k.split_layer(b)) return fail("counts");
    if (k.sub_kind(a) != k.sub_kind(b) || k.cond_flags(a) != k.cond_flags(b)) return fail("bytes");
    if (k.boundary_layer(a) != k.boundary_layer(b) || k.flag3(a) != k.flag3(b)) return fail("range");
    for (int32_t j = 1; j <= 2; ++j) {
        if (k.side_temp(a, j) != k.side_temp(b, j) || k.zone_layer(a, j) != k.zone_layer(b, j) ||
            k.period_hours(a, j) != k.period_hours(b, j) || !(k.comp_text(a, j) == k.comp_text(b, j))) {
            return fail("pairs");
        }
    }
    for (int32_t j = 1; j <= 8; ++j) {
        // Exact comparison is right for the floats here, since a moved row is a copy and not a new
        // calculation.
        if (k.climate(a, j) != k.climate(b, j) || k.comp_value(a, j) != k.comp_value(b, j)) return fail("values");
    }
    for (int32_t j = 1; j <= 10; ++j) {
        if (k.insert_value(a, j) != k.insert_value(b, j)) return fail("supplementary values");
    }
    // The caller says how many layers to compare, as a move copies just the counted layers and the
    // rest of the two rows may differ.
    for (int32_t l = 1; l <= layers; ++l) {
        if (!(k.layer_text(a, l) == k.layer_text(b, l)) || !(k.material_code(a, l) == k.material_code(b, l)) ||
            k.pattern(a, l) != k.pattern(b, l)) {
            return fail("layer texts");
        }
        for (int32_t v = 1; v <= 4; ++v) {
            if (k.layer_value(a, l, v) != k.layer_value(b, l, v)) return fail("layer values");
        }
        for (int32_t v = 1; v <= 2; ++v) {
            if (k.vapour(a, l, v) != k.vapour(b, l, v)) return fail("diffusion values");
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(RowsTest, OpenAndDeleteRows) {
    kalo.word(KALO::kWordComponents) = 3;
    // Three rows are listed and row 4 is the one being entered. Its 12 layers, against 3 in row 3,
    // make visible where the copying of layers ends.
    for (int32_t c = 1; c <= 5; ++c) mark_row(c, c == 4 ? 12 : c);  // row 4 is the new row
    const KALO original = kalo;

    Khein(2);
    EXPECT_TRUE(same_row(3, 2, 2, false));  // rows 2 and 3 alike over row 2's layers, row 2 without a name
    EXPECT_TRUE(kalo.comp_name(2).blank());
    EXPECT_EQ(kalo.comp_name(3).trimmed(), "row 2");
    EXPECT_EQ(kalo.comp_name(4).trimmed(), "row 3");
    EXPECT_EQ(kalo.comp_name(5).trimmed(), "row 4");          // the new row moved down
    // 4124 was written as row 4, layer 12, value 4. Finding it in row 5 shows that the new row
    // moved with all its layers.
    EXPECT_EQ(kalo.layer_value(5, 12, 4), 4124.0f);
    // Row 4 takes row 3's three layers; its layers 4..12 are not copied.
    EXPECT_EQ(kalo.layer_count(4), 3);
    EXPECT_EQ(kalo.layer_value(4, 3, 1), 3031.0f);
    // 4041 is what mark_row put into row 4, layer 4, value 1. It stays behind the three copied
    // layers, so only the layer count tells which layers of a row are valid.
    EXPECT_EQ(kalo.layer_value(4, 4, 1), 4041.0f);

    // Deleting the row just opened must undo the opening: rows 1 to 4 get back their old content,
    // each compared over its own counted layers.
    Khloes(2);
    for (int32_t c : {1, 2, 3, 4}) {
        KALO& k = kalo;
        const KALO& o = original;
        EXPECT_EQ(k.comp_name(c), c == 2 ? o.comp_name(2) : o.comp_name(c)) << c;
        EXPECT_EQ(k.kind_flags(c), o.kind_flags(c)) << c;
        EXPECT_EQ(k.climate(c, 8), o.climate(c, 8)) << c;
        EXPECT_EQ(k.insert_value(c, 10), o.insert_value(c, 10)) << c;
        for (int32_t l = 1; l <= o.layer_count(c); ++l) EXPECT_EQ(k.layer_value(c, l, 4), o.layer_value(c, l, 4));
    }
    EXPECT_EQ(kalo.comp_name(2).trimmed(), "row 2");
}

TEST_F(RowsTest, RowMovesStayInsideTheTable) {
    // 48 and 49 are the last counts with room near the end of the 50 rows, 50 leaves no place for
    // a new row, and 77 and -4 cannot be real counts.
    for (int32_t n : {48, 49, 50, 77, -4}) {
        SetUp();
        kalo.word(KALO::kWordComponents) = n;
        for (int32_t c = 1; c <= 50; ++c) mark_row(c, 12);
        // A copy loop that trusted this count would run far past the 12 layers of the row.
        kalo.layer_count(50) = 99;  // a count from a damaged file
        ASSERT_NO_THROW(Khein(1)) << n;
        ASSERT_NO_THROW(Khloes(1)) << n;
        ASSERT_NO_THROW(Khloes(50)) << n;
        ASSERT_NO_THROW(Khein(50)) << n;
        ASSERT_NO_THROW(Khein(0)) << n;
        ASSERT_NO_THROW(Khloes(51)) << n;
    }
    // A full list (49 rows): deleting row 1 moves rows 2..50 up.
    SetUp();
    kalo.word(KALO::kWordComponents) = 49;
    // Besides the 49 listed rows, row 50 holds the row being entered, so the table is filled to
    // its end.
    for (int32_t c = 1; c <= 50; ++c) mark_row(c, 2);
    Khloes(1);
    EXPECT_EQ(kalo.comp_name(1).trimmed(), "row 2");
    EXPECT_EQ(kalo.comp_name(49).trimmed(), "row 50");
    // Row 50 has no row after it to copy from. It keeps its content, which therefore stands in
    // rows 49 and 50.
    EXPECT_EQ(kalo.comp_name(50).trimmed(), "row 50");
}

// ---- Column displays ------------------------------------------------------------

TEST_F(RowsTest, SurfaceResistanceColumns) {
    wall(3);
    kalo.comp_value(3, KALO::kRsi) = 0.13f;
    kalo.comp_value(3, KALO::kRse) = 0.04f;
    Khrzei(9, 3, kL);
    // The numbers take four places without the leading zero, R_si at column 38 and R_se at 50 from
    // the left edge.
    EXPECT_EQ(printed, (std::vector<Printed>{{1, 2, kL + 38, 9, " .13"}, {1, 2, kL + 50, 9, " .04"}}));

    printed.clear();
    // The window keeps the R_si and R_se set above, so the blanks come from the type of the row
    // and not from missing values. They have the width of the numbers and so wipe out an older
    // display.
    window(3, 0.0f, 0);
    Khrzei(9, 3, kL);
    EXPECT_EQ(printed, (std::vector<Printed>{{1, 2, kL + 38, 9, "    "}, {1, 2, kL + 50, 9, "    "}}));

    printed.clear();
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.kind_flags(3) = KALO::kKindCeiling;
    // Bit 11 under low temperatures has the same effect as a window: both columns are blanked.
    kalo.type_bits(3) = 0x802;
    Khrzei(9, 3, kL);
    EXPECT_EQ(printed, (std::vector<Printed>{{1, 2, kL + 38, 9, "    "}, {1, 2, kL + 50, 9, "    "}}));
}

TEST_F(RowsTest, PartialKHeading) {
    const int32_t partial = KALO::kKindNoLayers | KALO::kKindPartialK;
    // The heading appears if a row has both flags and lies in the list or is the current row. With
    // n = 3, row 4 counts when c is 4 but not when c is 2, and either flag alone is not enough.
    // The case n = 50 checks that the search reaches the last row and stays in the table.
    const struct {
        int32_t n, c;        // count, current row
        int32_t row, flags;  // the row that gets the flags
        bool shown;
    } cases[] = {
        {3, 1, 2, partial, true},  {3, 4, 4, partial, true},  {3, 2, 4, partial, false},
        {3, 1, 2, KALO::kKindPartialK, false}, {3, 1, 2, KALO::kKindNoLayers, false}, {0, 1, 1, partial, true},
        {50, 1, 50, partial, true},
    };
    for (const auto& tc : cases) {
        SetUp();
        kalo.word(KALO::kWordComponents) = tc.n;
        kalo.kind_flags(tc.row) = tc.flags;
        Khkleg(tc.c, 10, kL);
        const std::vector<Printed> expected =
            tc.shown ? std::vector<Printed>{{1, 2, kL + 72, 6, "kT"}, {1, 2, kL + 70, 8, "Teil-k "}}
                     : std::vector<Printed>{{1, 2, kL + 72, 6, "  "}, {1, 2, kL + 70, 8, "       "}};
        EXPECT_EQ(printed, expected) << "n " << tc.n << " c " << tc.c << " row " << tc.row;
    }
}

// ---- Option switches ------------------------------------------------------------

TEST_F(RowsTest, SimplifiedMethodSwitchesWindowSubKinds) {
    kalo.word(KALO::kWordComponents) = 4;
    window(1, 0.0f, 0);
    wall(2, 2);
    window(3, 2.0f, 0);
    window(5, 3.0f, 0);   // the new row (n + 1)
    window(6, 1.0f, 0);   // beyond the list
    int32_t option = -1;

    // Switching on turns each window's orientation code into a sub-kind, 41 + code: 0 gives 41, 2
    // gives 43 and 3 gives 44. The wall keeps its 2, and row 6 lies past the new row and keeps 0.
    Khopt23(12, 3, option, kL);
    EXPECT_EQ(kalo.word(KALO::kWordSimplified), 1);
    EXPECT_EQ(kalo.word(KALO::kWordAreaVolumeEntered), 1);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(kalo.sub_kind(1), 41);
    EXPECT_EQ(kalo.sub_kind(2), 2);
    EXPECT_EQ(kalo.sub_kind(3), 43);
    EXPECT_EQ(kalo.sub_kind(5), 44);
    EXPECT_EQ(kalo.sub_kind(6), 0);
    EXPECT_EQ(printed, (std::vector<Printed>{{6, 5, kL + 35, 12, "SU "}}));
    EXPECT_EQ(buttons, (std::vector<Button>{{40, 22, 20, "button 21", 2, 1},
                                            {60, 22, 20, "button 22", 1, 0},
                                            {21, 22, 19, "button 15", 1, 0}}));

    // Off again: the sub-kinds go back into the orientation codes.
    printed.clear();
    buttons.clear();
    kalo.sub_kind(3) = 42;  // chosen meanwhile in the sub-kind field
    // The cursor stands in the sub-kind column, which this switch empties for a window; the
    // routine has to move it away, to kL + 5.
    state[7] = kL + 35;
    Khopt23(12, 3, option, kL);
    EXPECT_EQ(kalo.word(KALO::kWordSimplified), 0);
    EXPECT_EQ(option, 0);
    EXPECT_EQ(state[7], kL + 5);
    // The sub-kind chosen meanwhile wins over the old code: 42 - 41 = 1 replaces the 2 that the
    // window started with.
    EXPECT_EQ(orientation(3), 1.0f);
    EXPECT_EQ(orientation(1), 0.0f);
    EXPECT_EQ(orientation(5), 3.0f);
    for (int32_t c : {1, 3, 5}) EXPECT_EQ(kalo.sub_kind(c), 0) << c;
    EXPECT_EQ(kalo.sub_kind(2), 2);
    EXPECT_EQ(printed, (std::vector<Printed>{{1, 2, kL + 35, 12, "   "}}));
    EXPECT_EQ(buttons.back(), (Button{21, 22, 19, "button 15", 3, 0}));

    // On again restores them: 41 + orientation code.
    Khopt23(12, 3, option, kL);
    EXPECT_EQ(kalo.sub_kind(3), 42);
    EXPECT_EQ(kalo.sub_kind(5), 44);
}

TEST_F(RowsTest, OrientationCodesFromAFileAreKeptInRange) {
    // Fractions are cut off, 2.7 giving 41 + 2 = 43, and the code is held between 0 and 3, so 7.5
    // gives 44 and -1 gives 41. NaN and 1e30 need the limits before the conversion, because
    // converting a float that does not fit into an integer is undefined in C++.
    const struct {
        float code;
        int32_t sub;
    } cases[] = {{0.0f, 41}, {2.0f, 43}, {2.7f, 43}, {3.0f, 44}, {7.5f, 44}, {-1.0f, 41}, {NAN, 41}, {1e30f, 44}};
    for (const auto& tc : cases) {
        SetUp();
        kalo.word(KALO::kWordComponents) = 1;
        window(1, tc.code, 0);
        int32_t option = 0;
        Khopt23(5, 1, option, kL);
        EXPECT_EQ(kalo.sub_kind(1), tc.sub) << tc.code;
    }
}

TEST_F(RowsTest, AlterationSwitch) {
    kalo.word(KALO::kWordComponents) = 3;
    // Under alteration the windows get orientation sub-kinds only if this word is set as well; the
    // last part of the test shows the case without it.
    kalo.word(KALO::kWordWindowOption) = 1;
    window(1, 2.0f, 0);
    wall(2, 4);
    window(3, 1.0f, 0);
    int32_t option = -1;

    Khopt24(7, 1, option, kL);
    EXPECT_EQ(kalo.word(KALO::kWordAlteration), 1);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(kalo.sub_kind(1), 43);
    EXPECT_EQ(kalo.sub_kind(3), 42);
    EXPECT_EQ(printed, (std::vector<Printed>{{6, 5, kL + 35, 7, "SU "}}));
    EXPECT_EQ(buttons, (std::vector<Button>{{60, 22, 20, "button 22", 2, 1}, {40, 22, 20, "button 21", 1, 0}}));

    // Off with the wall as current row: its sub-kind 4 (only under option 24) becomes 1.
    printed.clear();
    buttons.clear();
    Khopt24(7, 2, option, kL);
    EXPECT_EQ(option, 2);
    EXPECT_EQ(kalo.sub_kind(2), 1);
    EXPECT_EQ(orientation(1), 2.0f);
    EXPECT_EQ(orientation(3), 1.0f);
    EXPECT_EQ(kalo.sub_kind(1), 0);
    EXPECT_EQ(printed, (std::vector<Printed>{{6, 5, kL + 35, 7, "X1 "}}));
    EXPECT_EQ(buttons, (std::vector<Button>{{60, 22, 20, "button 22", 2, 0}, {40, 22, 20, "button 21", 2, 0}}));

    // Without word 2 the sub-kinds stay 0, and switching off keeps the
    // orientation codes of windows that had no orientation sub-kind.
    SetUp();
    kalo.word(KALO::kWordComponents) = 1;
    window(1, 3.0f, 0);
    Khopt24(7, 1, option, kL);
    EXPECT_EQ(kalo.sub_kind(1), 0);
    // The second call switches off again. The sub-kind is 0, not 41 to 44, so it holds no
    // orientation to write back; the code 3 must survive.
    Khopt24(7, 1, option, kL);
    EXPECT_EQ(orientation(1), 3.0f);
}

TEST_F(RowsTest, WindowOptionSwitchActsOnlyUnderAlteration) {
    kalo.word(KALO::kWordComponents) = 2;
    window(1, 1.0f, 0);
    window(2, 3.0f, 0);
    // The 9 is a marker: while word 24 is 0 the routine must leave the option argument alone.
    int32_t option = 9;

    Khopt2(4, 1, option, kL);  // word 24 is 0: only the word and its button
    EXPECT_EQ(kalo.word(KALO::kWordWindowOption), 1);
    EXPECT_EQ(option, 9);
    EXPECT_EQ(kalo.sub_kind(1), 0);
    EXPECT_EQ(buttons, (std::vector<Button>{{54, 23, 26, "button 12", 3, 1}}));
    EXPECT_EQ(state[3], 2);

    // Khopt2 toggles the word, so it is put back to 0 to make the next call a switching on, this
    // time with alteration active.
    kalo.word(KALO::kWordWindowOption) = 0;
    kalo.word(KALO::kWordAlteration) = 1;
    Khopt2(4, 1, option, kL);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(kalo.sub_kind(1), 42);
    EXPECT_EQ(kalo.sub_kind(2), 44);
    EXPECT_EQ(printed.back(), (Printed{6, 5, kL + 35, 4, "OW "}));

    // A written-back 41 would make the orientation 0. The expected 3.0 shows that this switch only
    // clears the sub-kinds, unlike Khopt23, which turns a changed sub-kind into a new code.
    kalo.sub_kind(2) = 41;  // the orientation code stays anyway
    Khopt2(4, 1, option, kL);
    EXPECT_EQ(option, 0);
    EXPECT_EQ(kalo.sub_kind(1), 0);
    EXPECT_EQ(kalo.sub_kind(2), 0);
    EXPECT_EQ(orientation(2), 3.0f);
    EXPECT_EQ(printed.back(), (Printed{1, 2, kL + 35, 4, "   "}));
}

TEST_F(RowsTest, OptionButtonsOfRow23) {
    const struct {
        int32_t w13, w23, w24;
        bool options;
    } cases[] = {{1, 0, 0, true}, {0, 0, 0, false}, {1, 1, 0, false}, {1, 0, 1, false}};
    for (const auto& tc : cases) {
        SetUp();
        kalo.word(KALO::kWordNormalTemps) = tc.w13;
        kalo.word(KALO::kWordSimplified) = tc.w23;
        kalo.word(KALO::kWordAlteration) = tc.w24;
        // All three options start switched on, so the cases without options can show which of them
        // Khknop takes back.
        kalo.word(KALO::kWordOption4) = 1;
        kalo.word(KALO::kWordOption6) = 1;
        kalo.word(KALO::kWordWindowOption) = 1;
        Khknop();
        // Options 4 and 6 are available only with word 13 at 1 and words 23 and 24 at 0. Otherwise
        // their buttons lose hot key and emphasis, and the words themselves go to 0. The window
        // option button looks the same in all four cases.
        const std::vector<Button> expected =
            tc.options ? std::vector<Button>{{2, 23, 26, "button 13", 8, 1},
                                             {28, 23, 26, "button 18", 11, 1},
                                             {54, 23, 26, "button 12", 3, 1}}
                       : std::vector<Button>{{2, 23, 26, "button 13", 1, 0},
                                             {28, 23, 26, "button 18", 1, 0},
                                             {54, 23, 26, "button 12", 3, 1}};
        EXPECT_EQ(buttons, expected);
        EXPECT_EQ(kalo.word(KALO::kWordOption4), tc.options ? 1 : 0);
        EXPECT_EQ(kalo.word(KALO::kWordOption6), tc.options ? 1 : 0);
    }
}

TEST_F(RowsTest, CursorAndDefaultHooks) {
    Khcurs(14, 30);
    // The position is written twice, row 14 to items 3 and 6 and column 30 to items 4 and 7.
    // Comparing the whole map also shows that no other item is touched apart from item 1.
    EXPECT_EQ(state, (std::map<int32_t, int32_t>{{1, 2}, {3, 14}, {4, 30}, {6, 14}, {7, 30}}));

    // Without a screen the routines still run and change only the data.
    reset_row_screen();
    kalo.word(KALO::kWordComponents) = 1;
    window(1, 1.0f, 0);
    int32_t option = 0;
    Khopt23(5, 1, option, kL);
    Khrzei(5, 1, kL);
    Khkleg(1, 10, kL);
    Khknop();
    Khcurs(1, 1);
    EXPECT_EQ(kalo.sub_kind(1), 42);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(buttons.empty());
}

}  // namespace
