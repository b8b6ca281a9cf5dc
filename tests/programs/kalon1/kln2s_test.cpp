// The summer check: the facade test, the facade number check, insert and
// delete with their renumbering, the end checks, the area layout, the
// change test, and the screen on masks 35 and 36.
#include "programs/kalon1/kln2s.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/screen/lmknop.cpp"
#include "incl/tabelle.h"
#include "kalon1_screen_fixture.h"

namespace kalon1_test {
namespace {

// These numbers index the component list that components() writes into kalo, so they and that
// function have to change together. Rows with component 0 or 60 in the cases below deliberately
// point outside this list.
constexpr int32_t kWindow = 1;  // g 0.6, z 1.0
constexpr int32_t kWall = 2;
constexpr int32_t kShaded = 3;  // g 0.7, z 1.0
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A row: component, facade, kind, area (count 1, no dimensions).
struct Row {
    // table() narrows the three integers to int16_t, so they must fit that range. The area is
    // stored as written: a deduction (kind 11 or 12) has to carry its own minus sign, as nothing
    // on this path corrects it.
    int32_t comp, facade, kind;
    float area;
};

// Sets up a component list of two windows and one opaque wall. It writes to the global kalo, so a
// test that resets kalo or calls fresh_screen() has to run it again before it fills rows.
void components() {
    kalo.word(KALO::kWordComponents) = 3;
    const auto window = [](int32_t c, const char* name, float g) {
        kalo.comp_name(c) = Text<23>(name);
        kalo.kind_flags(c) = KALO::kKindWindow | KALO::kKindDefined;
        kalo.type_bits(c) = KALO::type_bit(KALO::kTypeTransparent);
        kalo.layer_value(c, 1, KALO::kLvWindowG) = g;
        // With this factor at 1.0 the product of the two window values equals g itself, which is
        // why the expected results can be worked out from 0.6 and 0.7 directly.
        kalo.comp_value(c, KALO::kRField) = 1.0F;
    };
    window(kWindow, "FENSTER SUED", 0.6F);
    window(kShaded, "FENSTER WEST", 0.7F);
    kalo.comp_name(kWall) = Text<23>("AUSSENWAND");
    kalo.kind_flags(kWall) = KALO::kKindWall | KALO::kKindDefined;
    kalo.type_bits(kWall) = KALO::type_bit(1);
}

// Stores the rows in slots 1 to n and sets the row count. Length, width and the slots behind the
// last row are left untouched, so values from an earlier call survive there unless kalo is reset
// first.
void table(const std::vector<Row>& rows) {
    kalo.word(KALO::kWordFacades) = static_cast<int32_t>(rows.size());
    int32_t f = 0;
    for (const Row& r : rows) {
        ++f;
        kalo.facade_int(f, 1) = static_cast<int16_t>(r.comp);
        kalo.facade_int(f, 2) = static_cast<int16_t>(r.facade);
        kalo.facade_int(f, 3) = static_cast<int16_t>(r.kind);
        kalo.facade_int(f, 4) = 1;
        kalo.facade_value(f, 3) = r.area;
    }
}

// Collects the facade numbers of the rows in use only. The prepared new row in slot count + 1 is
// left out, so an expected list has exactly as many entries as the table has rows.
std::vector<int32_t> numbers() {
    std::vector<int32_t> out;
    for (int32_t f = 1; f <= kalo.word(KALO::kWordFacades); ++f) out.push_back(kalo.facade_int(f, 2));
    return out;
}

// Runs the whole screen from scripted steps. The components are written after the base class has
// set up, so they are in place when a test adds its rows; a test that calls fresh_screen() in a
// loop repeats components() itself.
class Kln2sTest : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        components();
    }
    // The screen in the window its caller opens; the code it returned.
    int32_t run(std::string_view keys, std::map<int32_t, std::function<void()>> checks = {}) {
        // A check with key k sees the screen after k lines of steps: key 0 is the freshly opened
        // screen, key 5 the state after the fifth line. The tests expect code 3 after leaving with
        // Esc and 1 after leaving forward.
        int32_t code = 0;
        run_screen(keys, std::move(checks), [&code] {
            // The window starts at row 4, column 2 and is 19 rows by 77 columns. The mask test
            // repeats these four numbers in its limits, so both places must change together.
            Lmfens(4, 2, 19, 77);
            Kln2s(code);
        });
        for (const MissingText& m : shell_.missing()) ADD_FAILURE() << "missing: " << m.text();
        return code;
    }
};

// ---- the facade test -----------------------------------------------------------

TEST(K2sfas, PassesUnlessTheWindowShareTimesTheMeanGzExceedsAQuarter) {
    // The rule is f x gz <= 0.25, where f is the window area over the whole facade area and gz the
    // mean weighted by area. For areas 1 and 3 of window and 6.5 of wall: gz = (0.6 + 2.1) / 4 =
    // 0.675, f = 4 / 10.5, product 0.257, so the facade fails.
    struct Case {
        const char* name;
        std::vector<Row> rows;
        bool passes;
    };
    // Opaque means every component that is not a known window. Component 0 with area 6 still
    // enlarges the facade, giving 0.4 x 0.6 = 0.24; leaving it out would give f = 1 and a failure.
    // A window area that is NaN passes here, so it is facade_end_checks() that has to catch it,
    // with -129.
    const std::vector<Case> cases = {
        {"f 0.4 x gz 0.6 = 0.24", {{kWindow, 1, 1, 4.0F}, {kWall, 1, 1, 6.0F}}, true},
        {"f 0.4 x gz 0.7 = 0.28", {{kShaded, 1, 1, 4.0F}, {kWall, 1, 1, 6.0F}}, false},
        // f 0.381: 0.248 with the plain mean 0.65, 0.257 with the weighted 0.675.
        {"the mean is weighted by area", {{kWindow, 1, 1, 1.0F}, {kShaded, 1, 1, 3.0F}, {kWall, 1, 1, 6.5F}}, false},
        {"windows only: f 1 x 0.6", {{kWindow, 1, 1, 2.0F}}, false},
        {"no window area", {{kWall, 1, 1, 6.0F}}, true},
        {"a window and its deduction", {{kWindow, 1, 1, 2.0F}, {kWindow, 1, 11, -2.0F}, {kWall, 1, 1, 5.0F}}, true},
        // Dividing first would fail both: f = 1.5 and f = 2 / 0.
        {"window area below 0", {{kWindow, 1, 11, -3.0F}, {kWall, 1, 1, 1.0F}}, true},
        {"facade area 0", {{kWindow, 1, 1, 2.0F}, {kWall, 1, 11, -2.0F}}, true},
        {"other facades do not count", {{kWall, 1, 1, 100.0F}, {kWindow, 2, 1, 4.0F}, {kWall, 2, 1, 1.0F}}, false},
        {"a component outside the list counts as opaque", {{kWindow, 1, 1, 4.0F}, {0, 1, 1, 6.0F}}, true},
        {"a window area that is no number", {{kWindow, 1, 1, kNaN}, {kWall, 1, 1, 6.0F}}, true},
    };
    for (const Case& c : cases) {
        kalo.reset();
        components();
        table(c.rows);
        // The facade tested is the one of the case's last row, so a new case must end with a row
        // of the facade it is about. In "other facades do not count" that is facade 2: 4 / 5 x 0.6
        // = 0.48 fails, while counting the wall of facade 1 would hide it.
        const int32_t facade = c.rows.back().facade;
        EXPECT_EQ(K2sfas(facade), c.passes) << c.name;
    }
}

// ---- the facade number ----------------------------------------------------------

TEST(Kln2sArithmetic, FacadeNumbersRiseByAtMostOneAndFitTheRowsInUseBelow) {
    // The messages separate three rules: -167 when row 1 is not facade 1, -168 when the number is
    // neither the one above nor one more, -169 when the row below would no longer fit. Typing 2
    // into row 2 of 1, 1, 1 suits the row above but leaves 2 followed by 1, hence -169.
    struct Case {
        const char* name;
        std::vector<int32_t> facades;  // rows in use
        int32_t r;
        double value;
        int32_t message;
    };
    // The value arrives as a double and is rounded, so 1.4 counts as 1. A value such as 1e30 has
    // to be refused before it is converted, because converting it to a 32-bit integer is
    // undefined.
    const std::vector<Case> cases = {
        {"row 1 is facade 1", {1}, 1, 1.0, 0},
        {"row 1 of another facade", {1}, 1, 2.0, -167},
        {"rounded to 1", {1}, 1, 1.4, 0},
        {"an empty value", {1}, 1, -1.2e38, -167},
        {"the number above", {1, 1}, 2, 1.0, 0},
        {"one more than above", {1, 1}, 2, 2.0, 0},
        {"two more than above", {1, 1}, 2, 3.0, -168},
        {"below the number above", {1, 2, 2}, 3, 1.0, -168},
        {"the row below is facade 1", {1, 1, 1}, 2, 2.0, -169},
        {"the row below one more", {1, 1, 2}, 2, 1.0, 0},
        // The slot after the last row holds the new row, a copy of the row
        // being typed: it binds nothing.
        {"the last row", {1, 1}, 2, 2.0, 0},
        {"the new row", {1, 1}, 3, 2.0, 0},
        {"a number too large", {1, 1}, 2, 1e30, -168},
    };
    for (const Case& c : cases) {
        kalo.reset();
        components();
        std::vector<Row> rows;
        for (int32_t n : c.facades) rows.push_back({kWindow, n, 1, 1.0F});
        table(rows);
        // Fills the slot behind the last row as the screen would. For 1, 1 that slot also holds
        // facade 1, so typing 2 into row 2 would be refused with -169 if the new row were treated
        // as a row below.
        facade_prepare_row(static_cast<int32_t>(rows.size()) + 1);
        EXPECT_EQ(facade_number_message(c.r, c.value), c.message) << c.name;
    }
}

// ---- insert and delete ------------------------------------------------------------

TEST(Kln2sArithmetic, DeleteRenumbersTheFacadesBelowARemovedOnlyRow) {
    // Removing the only row of a facade leaves a gap, which is closed by lowering the numbers
    // below by one: 1, 2, 3, 3 without row 2 is 1, 3, 3 and becomes 1, 2, 2. If another row of the
    // facade remains, or nothing follows, the numbers stay.
    struct Case {
        const char* name;
        std::vector<int32_t> facades;
        int32_t r;
        std::vector<int32_t> after;
        bool renumbered;
    };
    const std::vector<Case> cases = {
        {"the only row of facade 2", {1, 2, 3, 3}, 2, {1, 2, 2}, true},
        {"the only row of facade 1", {1, 2, 2}, 1, {1, 1}, true},
        {"one of two rows", {1, 1, 2}, 1, {1, 2}, false},
        {"the last row", {1, 2}, 2, {1}, false},
        {"the only row", {1}, 1, {}, false},
    };
    for (const Case& c : cases) {
        kalo.reset();
        components();
        std::vector<Row> rows;
        for (int32_t n : c.facades) rows.push_back({kWall, n, 1, 1.0F});
        table(rows);
        facade_prepare_row(static_cast<int32_t>(rows.size()) + 1);
        // The result says whether facades were renumbered, not whether a row was removed: "one of
        // two rows" returns false although the table is one row shorter.
        EXPECT_EQ(facade_delete(c.r), c.renumbered) << c.name;
        EXPECT_EQ(numbers(), c.after) << c.name;
    }
}

TEST(Kln2sArithmetic, InsertAndDeletePrepareTheNewRowAfresh) {
    // Deleting the last row: the new row follows the row now last, not the
    // removed one.
    table({{kWindow, 1, 1, 4.0F}, {kWall, 2, 1, 6.0F}});
    kalo.facade_value(3, 3) = 7.0F;  // typed into the new row, not taken
    facade_delete(2);
    EXPECT_EQ(kalo.word(KALO::kWordFacades), 1);
    // The new row takes component and facade from row 1 but starts with area 0. Finding the wall,
    // facade 2 or an area of 6 here would mean that the removed row was still showing through.
    EXPECT_EQ(kalo.facade_int(2, 1), kWindow);
    EXPECT_EQ(kalo.facade_int(2, 2), 1);
    EXPECT_EQ(kalo.facade_value(2, 3), 0.0F);

    // Insert doubles the current row; the new row is prepared from the
    // row now last.
    table({{kWindow, 1, 1, 4.0F}, {kWall, 1, 1, 6.0F}});
    kalo.facade_value(3, 3) = 7.0F;
    // On success insert returns 0, otherwise a negative message number. The double carries the
    // facade number of its original, so the sequence stays valid without renumbering.
    EXPECT_EQ(facade_insert(1), 0);
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(kalo.facade_int(2, 1), kWindow);
    EXPECT_EQ(kalo.facade_value(2, 3), 4.0F);
    // Slot 3 held the discarded 7.0 and now holds the wall that moved down. The new row is
    // therefore slot 4, with the wall's component and area 0; a 7.0 there would mean that the old
    // new row had been moved along.
    EXPECT_EQ(kalo.facade_int(4, 1), kWall);
    EXPECT_EQ(kalo.facade_value(4, 3), 0.0F);

    EXPECT_EQ(facade_insert(4), -2) << "on the new row";
    table({});
    EXPECT_EQ(facade_insert(1), -2) << "into an empty table";
}

TEST(Kln2sArithmetic, CountsAtTheEndOfTheTable) {
    // With 98 rows the new row occupies slot 99, and from 99 rows on the screen offers none.
    // Insert stops at 98 with -4, although the table itself has 100 slots.
    std::vector<Row> rows(98, Row{kWindow, 1, 1, 1.0F});
    table(rows);
    EXPECT_EQ(facade_insert(1), -4) << "98 rows";
    // A work file may bring 100 rows: delete keeps inside the table.
    rows.resize(100, Row{kWindow, 1, 1, 1.0F});
    table(rows);
    // Row 100 has no row behind it to move up, so a delete that copied from the next slot without
    // a limit would reach slot 101. False means here that no facade needed a new number.
    EXPECT_FALSE(facade_delete(100));
    EXPECT_EQ(kalo.word(KALO::kWordFacades), 99);
    facade_prepare_row(101);  // no slot: nothing happens
    table(rows);
    EXPECT_TRUE(facade_delete(1) == false && kalo.word(KALO::kWordFacades) == 99);
}

// ---- the end checks ------------------------------------------------------------------

TEST(Kln2sArithmetic, EndChecksStopAtTheFirstFaultAndListTheFailingFacades) {
    // A message other than 0 ends the checks, names the facade concerned and leaves the failing
    // list empty. Only when the message is 0 does the list tell which facades exceed the limit,
    // and it may then hold several.
    struct Case {
        const char* name;
        std::vector<Row> rows;
        int32_t message, facade;
        std::vector<int32_t> failing;
    };
    // -172 means that a facade has no window row, -175 that its window rows or its opaque rows
    // cancel out. A facade with windows and no opaque rows at all gets neither: it goes on to the
    // facade test and is listed, as 1 x 0.6 is above 0.25. Rows are grouped by facade number, not
    // by position; otherwise the lone window in the first row of "facades out of order" would
    // fail.
    const std::vector<Case> cases = {
        {"an empty table", {}, 0, 0, {}},
        {"a row without area", {{kWindow, 1, 1, 4.0F}, {kWall, 1, 1, 0.00005F}}, -129, 1, {}},
        {"an area that is no number", {{kWindow, 1, 1, kNaN}}, -129, 1, {}},
        {"an infinite area", {{kWindow, 1, 1, kInf}}, -129, 1, {}},
        {"a table of one opaque row", {{kWall, 1, 1, 4.0F}}, -172, 1, {}},
        {"facade 2 without a window", {{kWindow, 1, 1, 4.0F}, {kWall, 1, 1, 6.0F}, {kWall, 2, 1, 6.0F}}, -172, 2, {}},
        {"a component outside the list", {{0, 1, 1, 4.0F}}, -172, 1, {}},
        {"a window and its deduction", {{kWindow, 1, 1, 2.0F}, {kWindow, 1, 11, -2.0F}, {kWall, 1, 1, 5.0F}}, -175, 1,
         {}},
        {"the opaque rows sum to 0", {{kWindow, 1, 1, 2.0F}, {kWall, 1, 1, 3.0F}, {kWall, 1, 11, -3.0F}}, -175, 1, {}},
        {"facade 2 fails", {{kWindow, 1, 1, 4.0F}, {kWall, 1, 1, 6.0F}, {kShaded, 2, 1, 4.0F}, {kWall, 2, 1, 6.0F}},
         0, 0, {2}},
        {"both fail", {{kWindow, 1, 1, 4.0F}, {kShaded, 2, 1, 4.0F}}, 0, 0, {1, 2}},
        {"facades out of order",
         {{kWindow, 2, 1, 1.0F}, {kWindow, 1, 1, 1.0F}, {kWall, 1, 1, 9.0F}, {kWall, 2, 1, 9.0F}}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        kalo.reset();
        components();
        table(c.rows);
        const FacadeEnd e = facade_end_checks();
        EXPECT_EQ(e.message, c.message) << c.name;
        EXPECT_EQ(e.facade, c.facade) << c.name;
        EXPECT_EQ(e.failing, c.failing) << c.name;
    }
}

// ---- layouts, signs and the change test -------------------------------------------------

TEST(Kln2sArithmetic, AreaCellSwitchesToAnExponentThatFitsOutsideTheRange) {
    // The cell is 7 wide. 9999.00 just fits, 10000.00 would need 8 places and becomes .10E+05. A
    // minus sign costs one digit, so -1000 shows as -.1E+04, and -990000 rounds at one digit from
    // .99E+06 up to -.1E+07.
    EXPECT_EQ(facade_area_text(3.6F), "   3.60");
    EXPECT_EQ(facade_area_text(9999.0F), "9999.00");
    EXPECT_EQ(facade_area_text(-999.0F), "-999.00");
    EXPECT_EQ(facade_area_text(10000.0F), ".10E+05");
    EXPECT_EQ(facade_area_text(-1000.0F), "-.1E+04");
    EXPECT_EQ(facade_area_text(-990000.0F), "-.1E+07");
    EXPECT_EQ(facade_area_text(kNaN), "-------");
    EXPECT_EQ(facade_area_text(kInf), "-------");

    // The area is count x length x width: 2 x 1.2 x 1.5 = 3.6, and with a count of 3 it is 5.4.
    // Kinds 11 and 12 make the result negative whatever sign came in, so applying the sign again
    // to a stored deduction does not flip it.
    EXPECT_FLOAT_EQ(facade_dimension_area(2, 2.0F, 1.2F, 1.5F), 3.6F);
    EXPECT_FLOAT_EQ(facade_dimension_area(2, 3.0F, 1.2F, 1.5F), 5.4F);
    EXPECT_FLOAT_EQ(facade_dimension_area(12, 3.0F, 1.2F, 1.5F), -5.4F);
    EXPECT_EQ(facade_signed_area(11, 5.0F), -5.0F);
    EXPECT_EQ(facade_signed_area(1, -5.0F), 5.0F);
    EXPECT_EQ(facade_signed_area(12, -5.0F), -5.0F);
}

TEST(Kln2sArithmetic, TheTableCountsAsChangedBeyondAThousandth) {
    components();
    // The wall's area is NaN on purpose. NaN does not compare equal to itself, so a plain
    // comparison would report a change in an untouched table and Esc would ask its question for
    // nothing.
    table({{kWindow, 1, 1, 4.0F}, {kWall, 1, 1, kNaN}});
    const FacadeCopy copy = facade_copy();
    EXPECT_FALSE(facade_changed(copy));
    kalo.facade_value(1, 3) = 4.0005F;
    EXPECT_FALSE(facade_changed(copy));
    kalo.facade_value(1, 3) = 4.002F;
    EXPECT_TRUE(facade_changed(copy));
    facade_restore(copy);
    EXPECT_FALSE(facade_changed(copy));
    // Integer fields have no tolerance: any other kind, component, facade or count is a change.
    kalo.facade_int(2, 3) = 11;
    EXPECT_TRUE(facade_changed(copy));
    facade_restore(copy);
    kalo.facade_value(2, 3) = 1.0F;
    EXPECT_TRUE(facade_changed(copy)) << "a number where there was none";
    facade_restore(copy);
    // Infinity minus infinity is NaN, so a test on the difference alone cannot recognise two equal
    // infinities. A second copy is taken because the first one holds the finite value.
    kalo.facade_value(2, 1) = kInf;
    const FacadeCopy infinite = facade_copy();
    EXPECT_FALSE(facade_changed(infinite)) << "the same infinity";
    facade_restore(copy);
    // The row count is compared too, so dropping the last row is noticed although the rows still
    // in use are equal.
    kalo.word(KALO::kWordFacades) = 1;
    EXPECT_TRUE(facade_changed(copy));
}

// ---- the screen -------------------------------------------------------------------------

// Mask 35: x = 3, the header lines end on row 7, list row k on row 8 + k,
// the buttons on row 20.
constexpr int32_t kX = 3;
constexpr int32_t kFirstRow = 9;
constexpr int32_t kButtonRow = 20;

// The cells the screen derives from masks 35 and 36 lie in the window at
// (4, 2, 19 x 77) without overlaps; the kind texts are distinct in 12 and
// are the entries of pull-down 1.
TEST_F(Kln2sTest, MasksGiveCellsInsideTheWindowAndDistinctKinds) {
    // rdmsk() loads a mask into shared storage that mskpar() and msktxt() read. The values of mask
    // 35 are therefore copied into locals before mask 36 replaces them further down.
    ASSERT_EQ(rdmsk(Text<12>("KLNMAS.MSK"), 35), rdmsk_ok);
    const int32_t x = mskpar(2), w = mskpar(4) - 3;
    // The expected places fix the mask's numbers: a first row of 9 means that parameters 1 and 3
    // add up to 7, and buttons on row 20 then mean parameter 5 = 110. That leaves 10 visible rows,
    // 9 to 18, above the buttons.
    const int32_t visible = mskpar(5) - 100;
    const int32_t first = mskpar(1) + mskpar(3) + 2;
    const int32_t buttons = mskpar(1) + mskpar(3) + mskpar(5) - 97;
    EXPECT_EQ(x, kX);
    EXPECT_EQ(first, kFirstRow);
    EXPECT_EQ(buttons, kButtonRow);
    EXPECT_GE(visible, 1);
    EXPECT_LT(first + visible - 1, buttons) << "the rows end above the buttons";
    EXPECT_LE(buttons, 4 + 19 - 2) << "the window's rows 21 and 22 stay for the prompts";
    // Row cells and button-row cells: [first column, width].
    const std::vector<std::pair<int32_t, int32_t>> row = {{x + 1, 3},  {x + 6, 2},  {x + 9, 24}, {x + 34, 1},
                                                          {x + 36, 12}, {x + 49, 6}, {x + 56, 6}, {x + 63, 2},
                                                          {x + 66, 7}};
    const std::vector<std::pair<int32_t, int32_t>> bottom = {{x + 1, 6}, {x + 7, 7}, {x + w - 58, 58}};
    for (const auto* cells : {&row, &bottom}) {
        // Holds the last column used so far, so each cell must start to the right of the one
        // before it. The lists above therefore have to stay sorted by column. The area cell, for
        // example, covers columns 69 to 75, within the limit of 76.
        int32_t end = 0;
        for (const auto& [col, len] : *cells) {
            EXPECT_GT(col, end) << col;
            EXPECT_GE(col, 3);
            end = col + len - 1;
        }
        EXPECT_LE(end, 2 + 77 - 3) << "inside the frame and left of the scroll bar";
    }
    ASSERT_EQ(rdmsk(Text<12>("KLNMAS.MSK"), 36), rdmsk_ok);
    std::vector<std::string> kinds;
    for (int32_t l = 3; l <= 6; ++l) {
        const std::string k(msktxt(l).slice(1, 12));
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), k), 0) << k;
        kinds.push_back(k);
        EXPECT_EQ(std::string(rdpull_area.texts[0][static_cast<std::size_t>(l - 3)].slice(1, 12)), k);
    }
    EXPECT_EQ(rdpull_area.value3[0], 4);
    EXPECT_NE(msktxt(7).slice(1, 1), msktxt(8).slice(1, 1));
}

TEST_F(Kln2sTest, AnEmptyTableGetsRowOnePreparedAndEscLeavesWithoutAQuestion) {
    const int32_t code = run("key Esc", {{0, [] {
                                              EXPECT_EQ(shown(kFirstRow, kX + 1, 3), " =>");
                                              EXPECT_EQ(shown(kFirstRow, kX + 6, 2), " 1");
                                              EXPECT_EQ(shown(kFirstRow, kX + 9, 24), " FENSTER SUED");
                                              EXPECT_EQ(shown(kFirstRow, kX + 34, 1), "F");
                                              EXPECT_EQ(shown(kFirstRow, kX + 36, 12), "Fläche");
                                              EXPECT_EQ(shown(kButtonRow, kX + 1, 6), "Lösch.");
                                              EXPECT_EQ(shown(kButtonRow, kX + 7, 7), " Einfg.");
                                              save_picture("kln2s-empty");
                                          }}});
    EXPECT_EQ(code, 3);
    // The prepared row is only an offer and does not count as a row until its area is entered.
    // That is why Esc finds no change and leaves without asking.
    EXPECT_EQ(kalo.word(KALO::kWordFacades), 0);
    EXPECT_EQ(kalo.word(KALO::kWordSummerDone), 0);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(Kln2sTest, ATypedRowIsAppendedAndEscAsksBeforeItIsDiscarded) {
    // Row 1: facade 1, the window, an area of 4; then Esc: "NEIN" goes on in
    // the table, "JA" restores the empty table.
    const std::string e = "key Enter\n";
    // Three Enters accept the preset facade, component and kind, then the area is typed, which
    // completes the row at step 5. The first Esc brings up the question, the second answers it
    // with NEIN, the third asks again and Enter takes JA.
    const int32_t code = run(e + e + e + "text 4\n" + e + "key Esc\nkey Esc\nkey Esc\nkey Enter\n",
                             {{5, [] {
                                   EXPECT_EQ(kalo.word(KALO::kWordFacades), 1);
                                   EXPECT_EQ(kalo.facade_value(1, 3), 4.0F);
                                   EXPECT_EQ(shown(kFirstRow, kX + 1, 3), "  1");
                                   EXPECT_EQ(shown(kFirstRow + 1, kX + 1, 3), " =>");
                                   save_picture("kln2s-row");
                               }},
                              {6, [] {
                                   EXPECT_EQ(cells(18, 27, 8), "   JA   ");
                                   save_picture("kln2s-question");
                               }},
                              {7, [] { EXPECT_EQ(kalo.word(KALO::kWordFacades), 1) << "NEIN keeps the row"; }},
                              {8, [] { EXPECT_EQ(cells(18, 27, 8), "   JA   "); }}});
    EXPECT_EQ(code, 3);
    EXPECT_EQ(kalo.word(KALO::kWordFacades), 0);
}

TEST_F(Kln2sTest, DimensionsGiveTheAreaAndADeductionStoresItNegative) {
    struct Case {
        const char* name;
        int32_t kind;
        std::string keys;
        float area;
        const char* cell;
    };
    const std::string e = "key Enter\n";
    const std::vector<Case> cases = {
        // Facade, component, kind, length and width kept; the count 3.
        {"a count of 3", 2, e + e + e + e + e + "text 3\n" + e, 5.4F, "   5.40"},
        {"a positive area typed for a deduction", 11, e + e + e + "text 5\n" + e, -5.0F, "  -5.00"},
    };
    for (const Case& c : cases) {
        fresh_screen();
        components();
        table({{kWindow, 1, c.kind, 3.6F}, {kWall, 1, 1, 10.0F}});
        // A kind 2 row has six fields, and its dimensions must agree with the stored area: 2 x 1.2
        // x 1.5 = 3.6. The deduction has only an area as its fourth field, so it starts with a
        // negative one instead.
        if (c.kind == 2) {
            kalo.facade_int(1, 4) = 2;
            kalo.facade_value(1, 1) = 1.2F;
            kalo.facade_value(1, 2) = 1.5F;
        } else {
            kalo.facade_value(1, 3) = -3.6F;
        }
        // One step per newline, so this is the index of the check that runs right after the last
        // entry has been taken and before Esc opens the question.
        const auto taken = static_cast<int32_t>(std::count(c.keys.begin(), c.keys.end(), '\n'));
        // Esc asks; JA puts the table back.
        EXPECT_EQ(run(c.keys + "key Esc\nkey Enter\n", {{taken, [&c] {
                                                             EXPECT_FLOAT_EQ(kalo.facade_value(1, 3), c.area) << c.name;
                                                             EXPECT_EQ(shown(kFirstRow, kX + 66, 7), c.cell) << c.name;
                                                         }}}),
                  3)
            << c.name;
        EXPECT_FLOAT_EQ(kalo.facade_value(1, 3), c.kind == 2 ? 3.6F : -3.6F) << c.name;
    }
}

TEST_F(Kln2sTest, DeleteAndInsertByTheirHotKeys) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<int32_t> facades;
        const char* second_name;
    };
    // After delete, the wall of facade 2 is the only row left and becomes facade 1. List row 2 is
    // then the new row, whose component cell is expected blank. After insert, row 2 repeats the
    // window of row 1 and the wall moves down to row 3.
    const std::vector<Case> cases = {
        // Row 1 is the only row of facade 1: facade 2 becomes 1.
        {"delete", "key alt+S\n", {1}, ""},
        {"insert", "key alt+E\n", {1, 1, 2}, " FENSTER SUED"},
    };
    for (const Case& c : cases) {
        fresh_screen();
        components();
        table({{kWindow, 1, 1, 4.0F}, {kWall, 2, 1, 6.0F}});
        // Checked while Esc asks: the rows are drawn again by then.
        EXPECT_EQ(run(c.keys + "key Esc\nkey Enter\n", {{2, [&c] {
                                                             EXPECT_EQ(numbers(), c.facades) << c.name;
                                                             EXPECT_EQ(shown(kFirstRow + 2, kX + 1, 3),
                                                                       c.facades.size() == 3 ? "  3" : "")
                                                                 << c.name;
                                                             EXPECT_EQ(shown(kFirstRow + 1, kX + 9, 24),
                                                                       c.second_name)
                                                                 << c.name;
                                                             save_picture(std::string("kln2s-") + c.name);
                                                         }}}),
                  3)
            << c.name;
        EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2})) << c.name << ": JA puts the table back";
    }
}

TEST_F(Kln2sTest, TabTakesTheValueOfTheRowAbove) {
    table({{kWindow, 1, 1, 4.0F}});
    // Row 1 passed with Enter; on the new row Tab in the area takes row 1's.
    const std::string e = "key Enter\n";
    // Four Enters pass the facade, component, kind and area of row 1, three more reach the area of
    // the new row. Tab is step 8; it fills in 4.0 and thereby completes row 2, so Esc has a change
    // to ask about.
    const std::string keys = e + e + e + e + e + e + e + "key Tab\nkey Esc\nkey Enter\n";
    EXPECT_EQ(run(keys, {{8, [] {
                              EXPECT_EQ(kalo.word(KALO::kWordFacades), 2);
                              EXPECT_EQ(kalo.facade_value(2, 3), 4.0F);
                          }}}),
              3);
    EXPECT_EQ(kalo.word(KALO::kWordFacades), 1);
}

TEST_F(Kln2sTest, AWrongFacadeNumberIsRefusedAndAskedAgain) {
    const int32_t code = run("text 2\nkey Enter\nkey Esc\n");
    EXPECT_EQ(code, 3);
    // The refused 2 is not stored: the prepared row keeps its facade 1.
    EXPECT_EQ(kalo.facade_int(1, 2), 1);
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-167}));
}

TEST_F(Kln2sTest, AFailingFacadeIsPromptedAndTheCheckCountsAsNotDone) {
    // Facade 1 gives 0.4 x 0.6 = 0.24 and passes, facade 2 gives 0.4 x 0.7 = 0.28 and fails, so
    // the prompt must name facade 2 alone.
    table({{kWindow, 1, 1, 4.0F}, {kWall, 1, 1, 6.0F}, {kShaded, 2, 1, 4.0F}, {kWall, 2, 1, 6.0F}});
    const int32_t code = run("key PgDn\nkey PgDn\nkey Enter\n", {{2, [] {
                                 EXPECT_EQ(shown(22, 54, 2), " 2");
                                 EXPECT_EQ(shown(22, 5, 26), "Nicht nachgewiesen ist die");
                                 save_picture("kln2s-prompt");
                             }}});
    // A failing facade does not hold the user back: the screen is still left forward with code 1,
    // and only the done word records that the check was not met.
    EXPECT_EQ(code, 1);
    EXPECT_EQ(kalo.word(KALO::kWordSummerDone), 0);
}

TEST_F(Kln2sTest, PassingFacadesCountAsDone) {
    table({{kWindow, 1, 1, 4.0F}, {kWall, 1, 1, 6.0F}});
    EXPECT_EQ(run("key PgDn\nkey PgDn\n"), 1);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(kalo.word(KALO::kWordSummerDone), 1);
}

TEST_F(Kln2sTest, AFacadeWithoutWindowSendsTheUserBackIntoTheTable) {
    // Facade 1 consists of windows only and would fail the facade test itself. The missing window
    // in facade 2 ends the checks before that, so its prompt appears and Enter leads back into the
    // table.
    table({{kWindow, 1, 1, 4.0F}, {kWall, 2, 1, 6.0F}});
    EXPECT_EQ(run("key PgDn\nkey PgDn\nkey Enter\nkey Esc\n",
                  {{2, [] {
                       EXPECT_EQ(shown(22, 31, 2), " 2");
                       EXPECT_EQ(shown(22, 5, 25), "Ohne Fenster ist Fassade");
                   }}}),
              3);
}

TEST_F(Kln2sTest, BadRowsFromAFileAreDrawnAndLeftAsTheyAre) {
    // Each row breaks something: component 0 with NaN, a jump to facade 3 with kind 7 and an
    // infinite area, facade -5 with an area too wide for two decimals, and component 60. Drawing
    // them must not correct the stored values, or Esc would ask about a change the user did not
    // make.
    table({{0, 1, 1, kNaN}, {kWindow, 3, 7, kInf}, {kWall, -5, 12, -2.0E6F}, {60, 2, 1, 5.0F}});
    const FacadeCopy copy = facade_copy();
    EXPECT_EQ(run("key Esc", {{0, [] {
                                  EXPECT_EQ(shown(kFirstRow, kX + 66, 7), "-------");
                                  EXPECT_EQ(shown(kFirstRow + 1, kX + 36, 12), "") << "a kind outside the four";
                                  EXPECT_EQ(shown(kFirstRow + 2, kX + 66, 7), "-.2E+07");
                                  save_picture("kln2s-bad");
                              }}}),
              3);
    EXPECT_FALSE(facade_changed(copy));
}

TEST_F(Kln2sTest, FullTablesShowEveryRowAndNoNewRow) {
    // Both counts lie beyond the last one that offers a new row. The line count must equal n; n +
    // 1 would mean that a new row was added to the list.
    for (const int32_t n : {99, 100}) {
        fresh_screen();
        components();
        table(std::vector<Row>(static_cast<std::size_t>(n), Row{kWindow, 1, 1, 1.0F}));
        const FacadeCopy copy = facade_copy();
        EXPECT_EQ(run("key Esc"), 3) << n;
        EXPECT_FALSE(facade_changed(copy)) << n;
        EXPECT_EQ(tabelle_area.lines, n) << n;
    }
}

}  // namespace
}  // namespace kalon1_test
