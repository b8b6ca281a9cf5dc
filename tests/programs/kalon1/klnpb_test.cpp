// The balance display: the layouts at their switch points, the small house
// of the envelope screen against the hand-worked cells of
// tests/programs/thermal/balance_reference.py (small_house_cells), the
// redraw bits, the display without data or without an evaluation, values
// too large for their fields, the texts of masks 21 and 23 to 26, and
// pictures of both layouts.
#include "programs/kalon1/klnpb.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "framework/screen/rdmsk.h"
#include "kalon1_screen_fixture.h"
#include "programs/thermal/klnb.h"
#include "programs/thermal_screen/klnpom.h"

namespace kalon1_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The verdict texts of mask 21 (lines 20 and 21) as shown.
constexpr const char* kPass = "   Nachweis erfüllt";
// This text fills the 23 columns that verdict() reads from column 48. kPass is 19 long, so it can
// match only because the trailing blanks of the read text do not count.
constexpr const char* kFail = " Nachweis nicht erfüllt";
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each row gives one value and its text in three layouts: nine columns, six columns, and the six
// columns of a permitted value, which has no exponent form and turns to asterisks when the number
// does not fit.
TEST(BalanceLayouts, SwitchPoints) {
    struct Case {
        float v;
        bool valid;
        const char* nine;
        const char* six;
        const char* permitted;
    };
    // The switch is by value as well as by width: 999.01 would fit six columns but becomes
    // ".1E+04", and 999999.1 leaves the fixed form of nine. Rounding counts too: -99.996 rounds to
    // -100.00, seven characters, so the six-column form drops to "-100.0" and the permitted form
    // overflows. -9999.6 would round to "-10000.", hence "-1E+04". A value that rounds to zero
    // loses its sign. The last four rows show dashes for an invalid flag, even with the printable
    // 12.5, and for values that are not finite.
    const Case cases[] = {
        {0.5F, true, "      .50", "   .50", "   .50"},
        {999.0F, true, "   999.00", "999.00", "999.00"},
        {999.01F, true, "   999.01", ".1E+04", "999.01"},
        {999999.0F, true, "999999.00", ".1E+07", "******"},
        {999999.1F, true, ".1000E+07", ".1E+07", "******"},
        {-0.001F, true, "      .00", "   .00", "   .00"},
        {-99.99F, true, "   -99.99", "-99.99", "-99.99"},
        {-99.996F, true, "  -100.00", "-100.0", "******"},
        {-999.9F, true, "  -999.90", "-999.9", "******"},
        {-1000.0F, true, " -1000.00", "-1000.", "******"},
        {-9999.4F, true, " -9999.40", "-9999.", "******"},
        {-9999.6F, true, " -9999.60", "-1E+04", "******"},
        {-96000.0F, true, "-96000.00", "-1E+05", "******"},
        {-99999.99F, true, "-99999.99", "-1E+05", "******"},
        {-100000.0F, true, "-.100E+06", "-1E+05", "******"},
        {-1.0E30F, true, "-.100E+31", "-1E+30", "******"},
        {12.5F, false, " --------", " -----", " -----"},
        {kNaN, true, " --------", " -----", " -----"},
        {kInf, true, " --------", " -----", " -----"},
        {-kInf, true, " --------", " -----", " -----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(balance_value9(c.v, c.valid), c.nine);
        EXPECT_EQ(balance_value6(c.v, c.valid), c.six);
        EXPECT_EQ(permitted_value6(c.v, c.valid), c.permitted);
    }
}

// The tests put inputs into kalo, call draw() and read the character cells back. No separate
// calculation call is needed before draw(); the one test that builds a plan directly has to run
// Klnb() itself.
class BalanceDisplayTest : public Kalon1ScreenTest {
protected:
    // The small house of balance_reference.py: components wall, window,
    // roof and ground slab; A 250, V 195; ventilation system at 80 %.
    static void small_house(int32_t method, int32_t evaluation, bool ventilation = true) {
        kalo.word(KALO::kWordNormalTemps) = 1;
        kalo.word(KALO::kWordComponents) = 4;
        const float k[] = {0.4F, 1.6F, 0.25F, 0.5F};
        for (int32_t c = 1; c <= 4; ++c) kalo.comp_value(c, KALO::kK) = k[c - 1];
        kalo.layer_value(2, 1, KALO::kLvWindowG) = 0.6F;
        struct Surface {
            int32_t component, type, orient;
            float area;
        };
        // Component, type, orientation and area. The areas add up to 250, the value stored in
        // real(52) below, so a changed area needs a changed total and new expected cells.
        const Surface surfaces[] = {{1, 1, 4, 22.0F}, {1, 1, 1, 25.0F}, {1, 1, 2, 20.0F}, {1, 1, 3, 18.5F},
                                    {2, 5, 4, 3.0F},  {2, 5, 3, 1.5F},  {3, 8, 1, 80.0F}, {4, 10, 1, 80.0F}};
        int32_t s = 0;
        for (const Surface& x : surfaces) {
            ++s;
            kalo.surf_word(s, KALO::kSurfComponent) = x.component;
            kalo.surf_word(s, KALO::kSurfType) = x.type;
            kalo.surf_word(s, KALO::kSurfClass) = 1;
            kalo.surf_word(s, KALO::kSurfOrient) = x.orient;
            kalo.surf_value(s, 1) = x.area;
        }
        kalo.word(KALO::kWordSurfaces) = s;
        kalo.real(52) = 250.0F;
        kalo.real(54) = 195.0F;
        // Both status bits must be set for a complete balance. Tests that want dashes overwrite
        // this word after calling small_house(), because a later call would set both bits again.
        kalo.word(KALO::kWordStatus) = KALO::kStatusVolume | KALO::kStatusEnvelope;
        kalo.word(KALO::kWordVentSystem) = ventilation ? 1 : 0;
        kalo.word(KALO::kWordEnvelopeOption) = ventilation ? 0 : 1;
        kalo.real(29) = 80.0F;
        kalo.word(KALO::kWordWindowMethod) = method;
        // Bit 0x2 selects the comparison per area and 0x4 the one per volume; 0x6 asks for both,
        // which then take rows 21 and 20.
        kalo.word(KALO::kWordEvaluation) = evaluation;
    }

    static void draw(int32_t bits) { Klnpb(bits); }
    // The cells under test stand on background 2, the colour labels() fills the screen with, so
    // the foreground is what varies.
    static std::string colours_of(int32_t fg) { return std::to_string(fg) + "/2"; }

    // The comparison labels and their frame as the envelope screen lays
    // them out.
    static void labels(int32_t mask) {
        Lmfill(0, 0, 26, 81, 2);  // the background of the envelope screen
        // A failing ASSERT leaves labels() but not the test that called it, so the drawing after
        // it still runs.
        ASSERT_EQ(rdmsk(kalo.mask_file(1), mask), rdmsk_ok);
        // The frame starts one row above the first label: mask 24 has labels in rows 20 and 21,
        // the other comparison masks in row 21 alone.
        Kprahm(mask == 24 ? 19 : 20, 38, 22, 79);
    }

    static std::string verdict() { return shown(23, 48, 23); }
};

using Cells = std::map<std::pair<int32_t, int32_t>, std::string>;

// ---- the small house -------------------------------------------------------

TEST_F(BalanceDisplayTest, SmallHouseMatchesTheHandWorkedCells) {
    // The cells are keyed by row and column and hold the exact text, blanks included. The verdict
    // is the line of mask 21 that must appear, 20 for a pass and 21 for a fail.
    struct Case {
        const char* name;
        int32_t method, evaluation;
        bool ventilation;
        Cells cells;
        int32_t verdict;
    };
    // balance_reference.py, "Small house".
    const Cells solar = {{{16, 43}, "  6837.60"}, {{16, 64}, "  2316.79"}, {{17, 43}, "  1560.00"},
                         {{17, 64}, "   445.05"}, {{18, 64}, "  6233.90"}};
    // With the equivalent k value the solar gain is already inside the smaller Q_T (6349.98
    // against 6837.60), so Q_S shows dashes instead of being counted twice.
    const Cells keq = {{{16, 43}, "  6349.98"}, {{16, 64}, "  2316.79"}, {{17, 43}, "  1560.00"},
                       {{17, 64}, " --------"}, {{18, 64}, "  6240.09"}};
    // The base is taken by value, so solar and keq stay unchanged for the next case. insert()
    // keeps an entry that already exists; the additions lie in rows 20 and 21 and the bases in
    // rows 16 to 18, so none is dropped.
    auto with = [](Cells base, const Cells& more) {
        base.insert(more.begin(), more.end());
        return base;
    };
    // The rows can be checked by hand. Solar: 0.9 x (6837.60 + 2316.79) - 1560.00 - 445.05 =
    // 6233.90; divided by the volume 195 this is 31.97, and divided by 62.4 (0.32 x 195) it is
    // 99.90. Without the ventilation system Q_L rises to 3564.29, Q_H to 7356.65, and both
    // quotients exceed their limits.
    const Case cases[] = {
        {"solar, per area", 0, 0x2, true,
         with(solar, {{{21, 45}, " 99.90"}, {{21, 52}, "<"}, {{21, 53}, "100.02"}}), 20},
        {"solar, both", 0, 0x6, true,
         with(solar, {{{20, 45}, " 31.97"}, {{20, 52}, "<"}, {{20, 53}, " 32.01"},
                      {{21, 45}, " 99.90"}, {{21, 52}, "<"}, {{21, 53}, "100.02"}}), 20},
        {"equivalent k, per area", 1, 0x2, true,
         with(keq, {{{21, 45}, "100.00"}, {{21, 52}, "<"}, {{21, 53}, "100.02"}}), 20},
        {"equivalent k, both", 1, 0x6, true,
         with(keq, {{{20, 45}, " 32.00"}, {{20, 52}, "<"}, {{20, 53}, " 32.01"},
                    {{21, 45}, "100.00"}, {{21, 52}, "<"}, {{21, 53}, "100.02"}}), 20},
        {"no ventilation system, both", 0, 0x6, false,
         {{{16, 43}, "  6837.60"}, {{16, 64}, "  3564.29"}, {{17, 43}, "  1560.00"}, {{17, 64}, "   445.05"},
          {{18, 64}, "  7356.65"}, {{20, 45}, " 37.73"}, {{20, 52}, ">"}, {{20, 53}, " 32.01"},
          {{21, 45}, "117.90"}, {{21, 52}, ">"}, {{21, 53}, "100.02"}}, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_screen();
        small_house(c.method, c.evaluation, c.ventilation);
        draw(kKlnpbAll);
        for (const auto& [at, text] : c.cells) {
            const auto [row, col] = at;
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << col);
            EXPECT_EQ(cells(row, col, static_cast<int32_t>(text.size())), text);
            // A text of one character is a comparison sign and has the verdict's colour 16; the
            // numbers and dashes have colour 1.
            EXPECT_EQ(colours(row, col), text.size() == 1 ? colours_of(16) : colours_of(1));
        }
        // Per volume alone sits in row 21; per area alone leaves row 20 as it was.
        if (c.evaluation == 0x2) {
            EXPECT_EQ(cells(20, 45, 14), std::string(14, ' '));
        }
        EXPECT_EQ(verdict(), c.verdict == 20 ? kPass : kFail);
        // Column 51 holds a letter in both verdicts: the N of the pass text, which has three
        // leading blanks, and the c of "Nachweis" in the fail text.
        EXPECT_EQ(colours(23, 51), colours_of(16));
        expect_nothing_missing();
    }
}

TEST_F(BalanceDisplayTest, LowInternalTemperaturesWriteQTAndItsComparisonOnly) {
    small_house(0, 0x6);
    // This must follow small_house(), which sets the word to 1.
    kalo.word(KALO::kWordNormalTemps) = 0;
    draw(kKlnpbAll);
    // balance_reference.py, small_house_low_cells.
    EXPECT_EQ(cells(18, 54, 9), "  2442.00");
    // 2442.00 / 195 = 12.52. One comparison appears, in row 21, although the evaluation word asks
    // for both.
    EXPECT_EQ(cells(21, 45, 14), " 12.52 < 19.00");
    EXPECT_EQ(verdict(), kPass);
    // Q_T now stands in columns 54 to 62 of row 18, so the cell at column 64, where Q_H would be,
    // must stay blank.
    for (const auto& [row, col] : {std::pair{16, 43}, {16, 64}, {17, 43}, {17, 64}, {18, 64}, {20, 45}}) {
        EXPECT_EQ(cells(row, col, 9), std::string(9, ' ')) << row << ", " << col;
    }
    expect_nothing_missing();
}

// ---- what is redrawn -----------------------------------------------------------

TEST_F(BalanceDisplayTest, EachBitRedrawsItsValuesOnly) {
    struct Case {
        int32_t bits;
        std::set<std::pair<int32_t, int32_t>> written;
    };
    const std::pair<int32_t, int32_t> q_t{16, 43}, q_l{16, 64}, q_i{17, 43}, q_s{17, 64}, q_h{18, 64}, cmp{21, 45};
    // Comparing the rows gives the meaning of the bits: 0x02 brings Q_L, 0x04 brings Q_T and Q_S
    // together, 0x08 brings Q_I, and 0x50 brings Q_H with the comparison. 0x21 holds none of these
    // and writes no value.
    const Case cases[] = {
        {0x5E, {q_t, q_l, q_i, q_s, q_h, cmp}}, {0x54, {q_t, q_s, q_h, cmp}}, {0x5C, {q_t, q_s, q_i, q_h, cmp}},
        {0x5A, {q_l, q_i, q_h, cmp}},           {0x21, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // Without a fresh screen the values of the previous case would still stand there and count
        // as written.
        fresh_screen();
        small_house(0, 0x2);
        draw(c.bits);
        for (const auto& at : {q_t, q_l, q_i, q_s, q_h, cmp}) {
            // Six columns are enough to tell: the nine-column figures of this house have at most
            // three leading blanks, so a digit falls within the first six.
            const bool blank = text_trim_right(cells(at.first, at.second, 6)).empty();
            EXPECT_EQ(blank, !c.written.contains(at)) << at.first << ", " << at.second;
        }
        EXPECT_EQ(verdict().empty(), !c.written.contains(cmp));
        expect_nothing_missing();
    }
}

// ---- without data or without an evaluation ----------------------------------

TEST_F(BalanceDisplayTest, ComparisonWithoutDataOrEvaluationShowsDashesAndNoVerdict) {
    struct Case {
        const char* name;
        int32_t status, evaluation, normal;
    };
    const Case cases[] = {
        {"no volume", KALO::kStatusEnvelope, 0x2, 1},
        {"no surfaces", KALO::kStatusVolume, 0x6, 1},
        // Neither evaluation chosen: no comparison, so no verdict either.
        {"no evaluation", KALO::kStatusVolume | KALO::kStatusEnvelope, 0, 1},
        {"no volume, low temperatures", KALO::kStatusEnvelope, 0x2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_screen();
        small_house(0, c.evaluation);
        kalo.word(KALO::kWordNormalTemps) = c.normal;
        kalo.word(KALO::kWordStatus) = c.status;
        // An earlier verdict and its signs.
        Lmprin(16, 2, 48, 23, 23, "Nachweis erfüllt von vorhin", 0);
        Lmprin(16, 2, 52, 20, 1, "<", 0);
        Lmprin(16, 2, 52, 21, 1, "<", 0);
        draw(kKlnpbAll);
        EXPECT_EQ(cells(21, 45, 14), " -----   -----");
        if (c.normal == 1) {
            EXPECT_EQ(cells(20, 45, 14), " -----   -----");
        }
        EXPECT_EQ(cells(21, 52, 1), " ");
        // At low temperatures row 20 is not part of the display, so the planted sign there has to
        // survive the drawing.
        EXPECT_EQ(cells(20, 52, 1), c.normal == 1 ? " " : "<");
        EXPECT_EQ(cells(23, 48, 33), std::string(33, ' '));
        EXPECT_EQ(colours(23, 60), "2/2") << "the background of the balance area";
        expect_nothing_missing();
    }
    // Without a volume the ventilation, the gains and the demand are dashed.
    for (const auto& [row, col] : {std::pair{16, 64}, {17, 43}, {18, 64}}) {
        fresh_screen();
        small_house(0, 0x2);
        kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
        draw(kKlnpbAll);
        EXPECT_EQ(cells(row, col, 9), " --------") << row << ", " << col;
    }
}

TEST_F(BalanceDisplayTest, ClearedVerdictTakesItsFrameAlong) {
    // The volume taken away after a verdict was shown leaves the screen as
    // if there had never been one: no frame around an empty verdict row.
    auto without_volume = [this](bool verdict_before) {
        fresh_screen();
        small_house(0, 0x2);
        labels(26);
        if (verdict_before) draw(kKlnpbAll);
        kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
        draw(kKlnpbAll);
        return pixels();
    };
    const std::vector<uint8_t> never = without_volume(false);
    EXPECT_TRUE(without_volume(true) == never);
    expect_nothing_missing();
}

TEST_F(BalanceDisplayTest, EqualValuesPassAndOneExceededValueFails) {
    // A permitted value met exactly: "<" and a pass. Q''_H within its limit
    // while Q'_H exceeds its own: a fail all the same.
    small_house(0, 0x2);
    // klnpb_plan() works on the stored results and does not recalculate them, so Klnb() must fill
    // them first and the changes below must come after it.
    Klnb();
    const Text<80> pass("bestanden"), fail("nicht bestanden");
    kalo.real(64) = kalo.real(65);
    BalancePlan plan = klnpb_plan(0x40, pass, fail);
    EXPECT_EQ(plan.verdict, 20);
    kalo.word(KALO::kWordEvaluation) = 0x6;
    // real(61) and real(62) are the value per volume and its limit, real(64) and real(65) the pair
    // per area. The latter are still equal here, so the failure comes from the volume pair alone.
    kalo.real(61) = kalo.real(62) + 0.01F;
    plan = klnpb_plan(0x40, pass, fail);
    EXPECT_EQ(plan.verdict, 21);
    // The verdict is the last cell of the plan and is padded to 23 columns, 15 characters plus 8
    // blanks, so that it covers a longer text written earlier.
    EXPECT_EQ(plan.cells.back().text, std::string("nicht bestanden") + std::string(8, ' '));
}

TEST_F(BalanceDisplayTest, LargeNegativeDemandIsWrittenInAFittingForm) {
    // A glass house of 100000 m2 that hardly loses heat: gains far above
    // the losses, Q_H about -1e7, Q'_H and Q''_H far below -99.99.
    kalo.word(KALO::kWordNormalTemps) = 1;
    kalo.word(KALO::kWordComponents) = 1;
    kalo.comp_value(1, KALO::kK) = 0.01F;
    kalo.layer_value(1, 1, KALO::kLvWindowG) = 0.9F;
    kalo.word(KALO::kWordSurfaces) = 1;
    kalo.surf_word(1, KALO::kSurfComponent) = 1;
    kalo.surf_word(1, KALO::kSurfType) = 5;
    kalo.surf_word(1, KALO::kSurfClass) = 1;
    kalo.surf_word(1, KALO::kSurfOrient) = 4;
    kalo.surf_value(1, 1) = 100000.0F;
    kalo.real(52) = 100000.0F;
    kalo.real(54) = 1000.0F;
    kalo.word(KALO::kWordStatus) = KALO::kStatusVolume | KALO::kStatusEnvelope;
    kalo.word(KALO::kWordEvaluation) = 0x6;
    draw(kKlnpbAll);
    // This is the last value the fixed nine-column form can hold, so the checks below are sure to
    // meet the exponent form.
    ASSERT_LT(kalo.real(60), -99999.99F);
    const std::string q_h = cells(18, 64, 9), per_volume = cells(20, 45, 6), per_area = cells(21, 45, 6);
    EXPECT_EQ(q_h.substr(0, 2), "-.");
    // Sign, point and three digits take positions 0 to 4, as in "-.100E+06", so the exponent
    // starts at position 5.
    EXPECT_EQ(q_h.substr(5, 3), "E+0") << q_h;
    EXPECT_EQ(per_volume.find('*'), std::string::npos) << per_volume;
    EXPECT_EQ(per_area.find('*'), std::string::npos) << per_area;
    EXPECT_EQ(per_area[0], '-');
    // A negative demand lies below both permitted values and therefore passes.
    EXPECT_EQ(verdict(), kPass);
    expect_nothing_missing();
}

// ---- the masks ---------------------------------------------------------------

TEST_F(BalanceDisplayTest, Mask21HoldsTheTextsOfTheEnvelopeScreen) {
    ASSERT_EQ(rdmsk(kalo.mask_file(1), 21), rdmsk_ok);
    // Lines 1-6, 13 and 17-24 are used; the mask draws nothing.
    for (const int32_t i : {1, 2, 3, 4, 5, 6, 13, 17, 18, 19, 20, 21, 22, 23, 24}) {
        EXPECT_FALSE(text_trim_right(std::string(msktxt(i).view())).empty()) << "line " << i;
    }
    EXPECT_EQ(text_trim_right(cells(1, 1, 80)), "");
    auto distinct = [](int32_t line, int32_t count, int32_t width, int32_t significant) {
        std::set<std::string> seen;
        for (int32_t n = 0; n < count; ++n) {
            const std::string name(msktxt(line).slice(static_cast<std::size_t>(n * width + 1),
                                                      static_cast<std::size_t>(n * width + significant)));
            EXPECT_FALSE(text_trim_right(name).empty()) << "line " << line << ", name " << n + 1;
            seen.insert(name);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(count)) << "line " << line;
    };
    distinct(5, 11, 7, 6);
    distinct(13, 4, 10, 7);
    distinct(18, 9, 3, 3);
    EXPECT_EQ(msktxt(22).slice(31, 35), "     ");
    for (const int32_t i : {1, 2, 3, 4, 17, 19, 22, 23, 24}) {
        EXPECT_EQ(text_trim_right(std::string(msktxt(i).slice(36, 80))), "") << "line " << i;
    }
    // Pull-down 1 the classes, pull-down 2 the orientations, named as in
    // lines 13 and 18.
    ASSERT_EQ(rdpull_area.value3[0], 4);
    ASSERT_EQ(rdpull_area.value3[1], 9);
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(rdpull_area.texts[0][n].slice(31, 37), msktxt(13).slice(n * 10 + 1, n * 10 + 7));
    }
    for (int32_t n = 0; n < 9; ++n) {
        EXPECT_EQ(rdpull_area.texts[1][n].slice(31, 33), msktxt(18).slice(n * 3 + 1, n * 3 + 3));
    }
    expect_nothing_missing();
}

TEST_F(BalanceDisplayTest, ComparisonLabelsLeaveTheValueCellsFree) {
    struct Case {
        int32_t mask;
        std::vector<int32_t> rows;
    };
    const Case cases[] = {{23, {21}}, {24, {20, 21}}, {25, {21}}, {26, {21}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        fresh_screen();
        ASSERT_EQ(rdmsk(kalo.mask_file(1), c.mask), rdmsk_ok);
        for (int32_t row = 1; row <= 24; ++row) {
            const bool used = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
            EXPECT_EQ(text_trim_right(cells(row, 1, 80)).empty(), !used) << "row " << row;
            if (!used) continue;
            // Columns 38 and 79 belong to the frame that labels() draws around the mask; a text
            // there would collide with it.
            EXPECT_EQ(cells(row, 1, 38), std::string(38, ' ')) << "left of the frame, row " << row;
            EXPECT_EQ(cells(row, 79, 2), "  ") << "on or right of the frame, row " << row;
            EXPECT_EQ(cells(row, 45, 6), "      ") << "row " << row;
            // Column 52 takes the comparison sign and columns 53 to 58 the permitted value; the
            // calculated value goes into columns 45 to 50, checked above.
            EXPECT_EQ(cells(row, 52, 7), "       ") << "row " << row;
            EXPECT_FALSE(text_trim_right(cells(row, 39, 6)).empty()) << "row " << row;
        }
        expect_nothing_missing();
    }
}

// ---- pictures ------------------------------------------------------------------

TEST_F(BalanceDisplayTest, PicturesOfBothLayouts) {
    small_house(0, 0x6);
    labels(24);
    draw(kKlnpbAll);
    save_picture("klnpb_normal_both");

    fresh_screen();
    small_house(0, 0x6, false);
    labels(24);
    draw(kKlnpbAll);
    save_picture("klnpb_normal_fail");

    fresh_screen();
    small_house(0, 0x2);
    kalo.word(KALO::kWordNormalTemps) = 0;
    labels(23);
    draw(kKlnpbAll);
    save_picture("klnpb_low");

    // The volume taken away after a verdict: the verdict and its frame go.
    fresh_screen();
    small_house(0, 0x2);
    labels(24);
    draw(kKlnpbAll);
    kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
    // There is deliberately no fresh screen between the two drawings, since the picture has to
    // show what the second one removes.
    draw(kKlnpbAll);
    save_picture("klnpb_no_volume");
    expect_nothing_missing();
}

}  // namespace
}  // namespace kalon1_test
