// The form value record (Kaloa_w) and the form-sheet data file (Wform*):
// slots, means and marks, gains and their window-share correction, the
// ground factor, the quotients without divisor, and the paging of the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "framework/files/fmtio.h"
#include "held_position.h"
#include "kaloa_fixture.h"
#include "programs/kalon2/kaloa_w.h"
#include "programs/kalon2/wform.h"

namespace kaloa_test {
namespace {

// Checks the thermal form sheet from its inputs to its printed lines. Each test fills the shared
// kalo state with components and surfaces; where a block needs derived values, Kaloa_w then
// condenses that state into a FormValues record, which has to happen before the record goes to
// Wformq1, Wform34 or Wform67. Wform5, Wform8 and Wform9 take no record. The helper written() runs
// one block writer on the form unit and hands back its lines, which the tests address by index, so
// an added or dropped line shifts the expectations after it.
class FormTest : public KaloaTest {
protected:
    // The lines a block writer puts on the form unit.
    std::vector<std::string> written(const std::function<int32_t(int32_t)>& writer) {
        // Status New refuses a file that already exists, and the test of block 9 calls this helper
        // once per case, so the form of the call before has to go first.
        fs::remove(drive_.root() / "form");
        EXPECT_EQ(open_unit(kFormUnit, drive_.root() / "form", OpenStatus::New, Form::Formatted, Access::Sequential, 0),
                  0);
        EXPECT_EQ(writer(kFormUnit), 0);
        // Closed before the file is read back, so that what the unit still buffers reaches the
        // disk.
        close_unit(kFormUnit);
        return lines_of(testfiles::slurp(drive_.root() / "form"));
    }
};

// Each case lists only the record values it is about, as pairs of value number and expected value.
// The numbers are those of r(n), the record's own access by number.
TEST_F(FormTest, TheRecordFollowsTheSurfaceTable) {
    struct Case {
        const char* name;
        std::function<void(FormTest&)> make;
        std::vector<std::pair<int32_t, float>> values;
    };
    const Case cases[] = {
        {"two walls of different k: the mean, negative",
         [](FormTest& t) {
             // The areas add up to 20 and the products to 0.5 * 10 + 0.4 * 10 = 9, so the mean is
             // 9 / 20 = 0.45. The minus sign is the mark of a mean; the amount itself is still
             // 0.45.
             t.opaque(1, "WAND A", 0.5f);
             t.opaque(2, "WAND B", 0.4f);
             t.surface(1, 1, 1, 1, 10.0f, "A");
             t.surface(2, 2, 1, 1, 10.0f, "B");
         },
         {{1, 20.0f}, {33, 9.0f}, {17, -0.45f}, {81, 20.0f}}},
        {"a window of orientation 2 before the correction",
         [](FormTest& t) {
             // With this word at 1 the gain stays whole although the only surface is a window: 0.6
             // * 10 * 126.5 = 759.
             kalo.word(KALO::kWordSimplified) = 1;
             t.window(1, "FENSTER", 1.5f, 0.6f, 1.0f);
             t.surface(1, 1, 5, 2, 10.0f, "OST");
         },
         {{7, 10.0f}, {87, 759.0f}, {23, 1.5f}}},
        {"more than two thirds windows: the gain is cut",
         [](FormTest& t) {
             // The windows hold 40 of 50, more than two thirds. The factor 50 * 2 / 120 = 0.833
             // lets only 33.3 of the 40 count, which turns a gain of 3036 into 2530.
             t.opaque(1, "WAND", 0.5f);
             t.window(2, "FENSTER", 1.5f, 0.6f, 1.0f);
             t.surface(1, 1, 1, 2, 10.0f, "WAND");
             t.surface(2, 2, 5, 2, 40.0f, "OST");
         },
         {{87, 0.6f * 40.0f * 126.5f * 50.0f * 2.0f / 120.0f}}},
        {"a window of orientation 5 keeps its own H",
         [](FormTest& t) {
             t.window(1, "FENSTER", 1.5f, 0.6f, 1.0f);
             t.surface(1, 1, 5, 5, 10.0f, "OST");
             // The surface's own 15 has to come out in value 38; the 99 in real 33 is a decoy that
             // would show up if the general value were taken instead.
             kalo.surf_value(1, 2) = 15.0f;
             kalo.real(33) = 99.0f;
         },
         {{6, 10.0f}, {38, 15.0f}, {22, 1.5f}, {86, 506.0f}}},
        // The factor 2.33 / A^(1/3) is held at 0.5 below 100 m² and at 0.12
        // above 8000 m².
        {"low temperatures, ground area 64",
         [](FormTest& t) {
             // The cube root of 64 is 4 and 2.33 / 4 = 0.58, which is above the upper bound, so
             // 0.5 is expected.
             kalo.word(KALO::kWordNormalTemps) = 0;
             t.opaque(1, "BODEN", 0.5f, 10);
             t.surface(1, 1, 10, 1, 64.0f, "BODEN");
         },
         {{12, 64.0f}, {60, 0.5f}, {59, 0.5f}, {90, 2.33f}}},
        {"low temperatures, two ground surfaces",
         [](FormTest& t) {
             // The factor is taken from the sum of both areas: the cube root of 1000 is 10, giving
             // 0.233, within the bounds. It is negative because two surfaces share the slot, even
             // though both use the same component.
             kalo.word(KALO::kWordNormalTemps) = 0;
             t.opaque(1, "BODEN", 0.5f, 10);
             t.surface(1, 1, 10, 1, 500.0f, "BODEN 1");
             t.surface(2, 1, 10, 1, 500.0f, "BODEN 2");
         },
         {{12, 1000.0f}, {60, -0.233f}}},
        {"low temperatures, ground area above 8000",
         [](FormTest& t) {
             // The cube root of 9000 is about 20.8 and 2.33 / 20.8 = 0.112, so the lower bound
             // 0.12 takes over.
             kalo.word(KALO::kWordNormalTemps) = 0;
             t.opaque(1, "BODEN", 0.5f, 10);
             t.surface(1, 1, 10, 1, 9000.0f, "BODEN");
         },
         {{60, 0.12f}}},
        {"word 6 = 1: gains in value 91",
         [](FormTest&) {
             // Word 6 decides which of two values receives real 59: 91 when it is 1, 90 otherwise.
             // The value not chosen must be 0, so that the amount does not appear twice.
             kalo.word(KALO::kWordOption6) = 1;
             kalo.real(59) = 1234.0f;
         },
         {{90, 0.0f}, {91, 1234.0f}}},
        {"word 6 outside 0..1 counts as 0",
         [](FormTest&) {
             kalo.word(KALO::kWordOption6) = 11;
             kalo.real(59) = 1234.0f;
         },
         {{90, 1234.0f}, {91, 0.0f}}},
        {"A / V without a volume",
         [](FormTest& t) {
             t.opaque(1, "WAND", 0.5f);
             t.surface(1, 1, 1, 1, 10.0f, "WAND");
             // Without a volume the area still stands in value 93, while the quotients come out as
             // 0 rather than infinite.
             kalo.real(54) = 0.0f;
         },
         {{93, 10.0f}, {95, 0.0f}, {98, 0.0f}}},
        {"a surface whose component is not in the list",
         [](FormTest& t) {
             t.opaque(1, "WAND", 0.5f);
             // Component 7 is never defined. The surface must then add nothing, not even its area.
             t.surface(1, 7, 1, 1, 10.0f, "WAND");
         },
         {{1, 0.0f}, {81, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kalo.reset();
        Klndat();
        // Set before the case's own setup runs, so that the low temperature cases can switch it
        // off again.
        kalo.word(KALO::kWordNormalTemps) = 1;
        c.make(*this);
        FormValues r;
        Kaloa_w(r);
        // The tolerance is relative, with a small fixed part so that an expected 0 does not demand
        // an exact match.
        for (const auto& [n, v] : c.values) EXPECT_NEAR(r(n), v, std::fabs(v) * 1e-5f + 1e-6f) << "value " << n;
        for (float v : r.v) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(FormTest, BlockOneMarksMixedSlotsAndEndsWithTheVerdict) {
    opaque(1, "WAND A", 0.5f);
    opaque(2, "WAND B", 0.4f);
    surface(1, 1, 1, 1, 10.0f, "A");
    surface(2, 2, 1, 1, 10.0f, "B");
    kalo.surf_value(1, 2) = 5.0f;
    kalo.surf_value(2, 2) = 4.0f;
    kalo.real(54) = 100.0f;
    kalo.real(64) = 50.0f;
    kalo.real(65) = 50.0f;
    FormValues r;
    Kaloa_w(r);
    // The hand-over file names another counter than the position state.
    compos.ints[0] = 3;
    // The file gets counter 9 while the state goes back to 3. If the writer loaded the file
    // straight into compos, the last check would find 9.
    const COMPOS before = compos;
    compos.ints[0] = 9;
    write_handover();
    compos = before;
    const auto lines = written([&](int32_t u) { return Wformq1(r, u); });
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[0], "## 1 Formblaettertyp");
    EXPECT_EQ(lines[1], "WAND NORD       ");
    EXPECT_EQ(rstrip(lines[2]), "Haus Berg");
    EXPECT_EQ(lines[3], "    100.000");
    // Area, mean k with the star that marks a mixed slot, and their product: 20 * .450 = 9.000.
    // The star is explained by the "Mittelwert" line further down, which block 2 leaves empty when
    // no slot is mixed.
    EXPECT_EQ(lines[4], "     20.000 *        .450       9.000 +       1.000       9.000");
    EXPECT_EQ(lines[5], "       .000 +        .000        .000 +       1.000        .000");
    EXPECT_EQ(lines[21], "* Mittelwert");
    // The .200 is A / V, 20 / 100. The two values of 50 are equal, and the verdict line after it
    // is still 1.
    EXPECT_EQ(lines[27], "       .000     100.000      50.000        .200      50.000");
    EXPECT_EQ(lines[28], "1");
    // The names were read into a copy: the position state is left alone.
    EXPECT_EQ(compos.ints[0], 3);
}

// Block 1 takes the name from the hand-over file in the middle of a run
// that holds the position's lock: no second take-over, no lock asked for or
// changed, the position state (the counter the plan record gets) as the
// listing left it.
TEST_F(FormTest, BlockOneReadsTheHandOverWithoutTakingThePositionOverAgain) {
    const kalon2_test::HeldPosition held(drive_.root() / "SKELDAU" / "W1" / "D1", 5);
    // Makes sure a lock exists beforehand; otherwise the closing comparison could pass without a
    // lock ever having been at stake.
    ASSERT_EQ(held.lock_files(), 1u);
    FormValues r;
    Kaloa_w(r);
    const auto lines = written([&](int32_t u) { return Wformq1(r, u); });
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[1], "WAND NORD       ");
    held.expect_as_taken("Wformq1");
}

TEST_F(FormTest, BlockTwoPassesAtItsPermittedValue) {
    // This word alone makes the same writer Wformq1 produce block 2 instead of block 1.
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.real(68) = 30.0f;
    kalo.real(69) = 30.0f;
    FormValues r;
    Kaloa_w(r);
    const auto lines = written([&](int32_t u) { return Wformq1(r, u); });
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "## 2 Formblaettertyp");
    EXPECT_EQ(lines[21], "");
    // The line of A, V and A / V ends after its third value.
    EXPECT_EQ(lines[23], "       .000        .000        .000");
    EXPECT_EQ(lines[25], "1");
}

TEST_F(FormTest, TablesRunOverPagesByRowGroup) {
    opaque(1, "WAND", 0.5f);
    window(2, "FENSTER", 1.5f, 0.6f, 1.0f);
    for (int32_t i = 1; i <= 5; ++i) surface(i, 1, 1, 1, static_cast<float>(i), "WAND " + std::to_string(i));
    // Four walls and two windows fit on a page, so five walls and three windows need two.
    // Numbering follows the pages and not the surface list: page 1 takes 1 to 6, then wall 5
    // becomes 7 and the third window 8.
    for (int32_t i = 6; i <= 8; ++i) surface(i, 2, 5, 2, 2.0f, "FENSTER " + std::to_string(i), 1.0f, 2);
    FormValues r;
    Kaloa_w(r);
    const auto lines = written([&](int32_t u) { return Wform34(r, u); });
    std::vector<std::size_t> pages;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "## 4 Formblaettertyp") pages.push_back(i);
    ASSERT_EQ(pages.size(), 2u);
    // Row 0 is the page's header line, so row r is the r-th line below it.
    const auto row = [&](int32_t page, int32_t r) { return lines[pages[static_cast<std::size_t>(page)] + static_cast<std::size_t>(r)]; };
    EXPECT_EQ(row(0, 1).substr(0, 19), "  1 WAND 1         ");
    EXPECT_EQ(row(0, 4).substr(0, 4), "  4 ");
    // Wall 5 in row 1 of page 2; the third window in row 19; the running
    // numbers go on over the pages.
    EXPECT_EQ(row(1, 1).substr(0, 19), "  7 WAND 5         ");
    EXPECT_EQ(row(1, 19).substr(0, 19), "  8 FENSTER 8      ");
    EXPECT_EQ(row(1, 2), "  0                       .000        .000        .000        .000");
    // Windows of class 2 carry a note: numbers 5 and 6 on page 1, 8 on page 2.
    EXPECT_EQ(row(0, 25), "  2");
    EXPECT_EQ(row(0, 26), "  5");
    EXPECT_EQ(row(0, 27), "  6");
    EXPECT_EQ(row(1, 25), "  1");
    EXPECT_EQ(row(1, 26), "  8");
}

TEST_F(FormTest, BlockNineWithAndWithoutVolume) {
    struct Case {
        float a, v;
        const char* line2;
        const char* line3;
    };
    const Case cases[] = {
        {500.0f, 1000.0f, "    500.00    1000.00        .50", "     22.48      70.25"},
        {500.0f, 0.0f, "    500.00        .00        .00", "       .00        .00"},
    };
    for (const Case& c : cases) {
        kalo.real(80) = c.a;
        kalo.real(81) = c.v;
        const auto lines = written([](int32_t u) { return Wform9(u); });
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0], "## 9 Formblaettertyp");
        EXPECT_EQ(lines[1], c.line2);
        EXPECT_EQ(lines[2], c.line3);
    }
}

TEST_F(FormTest, ComponentPagesGroupByTypeAndWindowKind) {
    // One wall more than the four a page takes, which forces the second page. There the unused
    // wall rows and the window row are printed with zeros, so each page keeps its 35 lines.
    for (int32_t c = 1; c <= 5; ++c) opaque(c, "WAND " + std::to_string(c), 0.5f);
    window(6, "FENSTER NORD", 1.5f, 0.6f, 0.0f);
    kalo.sub_kind(6) = 41;
    kalo.real(76) = 0.7f;
    const auto lines = written([](int32_t u) { return Wform5(u); });
    // Two pages: header, 5 description lines, 24 rows, the mean k, 4 preparer lines.
    ASSERT_EQ(lines.size(), 2u * 35u);
    EXPECT_EQ(lines[6], "WAND 1                         .500");
    EXPECT_EQ(lines[18], "      2.000       1.500");
    EXPECT_EQ(lines[35 + 6], "WAND 5                         .500");
    EXPECT_EQ(lines[35 + 7], "                               .000");
    EXPECT_EQ(lines[35 + 18], "       .000        .000");
    EXPECT_EQ(lines[30], "       .700");
}


TEST_F(FormTest, LowTemperatureBlocksPageTheirWindowsInFours) {
    kalo.word(KALO::kWordNormalTemps) = 0;
    opaque(1, "WAND", 0.5f);
    window(2, "FENSTER", 1.5f, 0.6f, 1.0f);
    surface(1, 1, 1, 1, 10.0f, "WAND", 0.8f);
    // The orientations run from 3 to 7, one window each, so no two windows share one. Five windows
    // against four rows per page put the last one alone on page 2. Their f of 0.9 must not appear
    // in the output.
    for (int32_t i = 2; i <= 6; ++i) surface(i, 2, 5, i % 9 + 1, 2.0f, "FENSTER", 0.9f);
    kalo.real(54) = 100.0f;
    kalo.real(55) = 500.0f;
    kalo.real(68) = 5.0f;
    kalo.real(69) = 6.0f;
    FormValues r;
    Kaloa_w(r);
    const auto lines = written([&](int32_t u) { return Wform67(r, u); });
    // Block 6 (8 lines), then two pages of block 7: header, 20 rows, 4 preparer lines.
    ASSERT_EQ(lines.size(), 8u + 2u * 25u);
    EXPECT_EQ(lines[0], "## 6 Formblaettertyp");
    EXPECT_EQ(lines[6], "     20.000     100.000     500.000");
    // 20 / 100 = .200, then real 69 before real 68; the different values 6 and 5 reveal a swap.
    EXPECT_EQ(lines[7], "       .200       6.000       5.000");
    EXPECT_EQ(lines[8], "## 7 Formblaettertyp");
    // The wall with its f; the windows (rows 17 to 20) without.
    EXPECT_EQ(lines[9], "     10.000        .500        .800");
    for (int32_t row = 17; row <= 20; ++row) EXPECT_EQ(lines[8 + static_cast<std::size_t>(row)], "      2.000       1.500        .000");
    EXPECT_EQ(lines[33], "## 7 Formblaettertyp");
    EXPECT_EQ(lines[33 + 17], "      2.000       1.500        .000");
    EXPECT_EQ(lines[33 + 18], "       .000        .000        .000");
}

TEST_F(FormTest, BlockEightHasNoPreparerLines) {
    opaque(1, "WAND", 0.5f);
    kalo.real(76) = 0.6f;
    const auto lines = written([](int32_t u) { return Wform8(u); });
    // The same layout as a page of Wform5, 35 lines, less the four preparer lines; the mean k
    // therefore stays at index 30 and is the last line here.
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0], "## 8 Formblaettertyp");
    EXPECT_EQ(lines[30], "       .600");
}

}  // namespace
}  // namespace kaloa_test
