// The area sheet: the areas of the eight kinds, the room in the shared
// table, the check and repair of the surface runs, insert, delete and
// completing on the working copy, the write-back that moves the later runs,
// the checks on leaving, the shown layouts, and the screen itself.
#include "programs/kalon1/kln2f.h"

#include <cmath>
#include <functional>
#include <map>
#include <limits>
#include <string>
#include <vector>

#include "framework/screen/lmknop.h"
#include "kalon1_screen_fixture.h"

namespace kalon1_test {
namespace {

// Sets up surfaces 1..n (n = counts.size() - 1, the last entry the new
// surface) whose runs hold counts[s - 1] rows each, behind each other from
// row 1; row a of the table gets the text "R<a>" and the area a.
void runs(const std::vector<int32_t>& counts) {
    // The last entry is the new surface, which the count leaves out: runs({2, 0}) gives one
    // surface with rows 1 and 2 and puts the empty run of surface 2 at first row 3.
    kalo.word(KALO::kWordSurfaces) = static_cast<int32_t>(counts.size()) - 1;
    int32_t first = 1;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        const auto n = static_cast<int32_t>(s + 1);
        kalo.surf_word(n, KALO::kSurfFirstRow) = first;
        kalo.surf_word(n, KALO::kSurfRows) = counts[s];
        first += counts[s];
    }
    // The whole table is filled, not just the rows inside the runs. A row that is moved later can
    // then be told by its text, and a value read from the wrong row shows up as that row's number.
    for (int32_t a = 1; a <= KALO::kAreaRows; ++a) {
        kalo.area_text(a) = Text<20>("R" + std::to_string(a));
        kalo.area_kind(a) = 1;
        kalo.area_value(a, 4) = static_cast<float>(a);
    }
}
// The texts of the run of surface s.
std::vector<std::string> run_texts(int32_t s) {
    // The texts follow the first row and count now stored for the surface, so comparing them
    // before and after a change shows whether a run still points at its own rows. A count of 0
    // gives an empty list.
    std::vector<std::string> out;
    const int32_t first = kalo.surf_word(s, KALO::kSurfFirstRow);
    for (int32_t a = first; a < first + kalo.surf_word(s, KALO::kSurfRows); ++a) {
        out.emplace_back(kalo.area_text(a).trimmed());
    }
    return out;
}

// Builds a row whose area agrees with its dimensions, as the sheet would compute it. Kinds 1 and
// 11 have a typed area, so they come out with area 0 here and a test that needs another value sets
// value[3] itself.
SheetRow row_of(int32_t kind, float d1, float d2, float n, const char* text = "") {
    SheetRow r;
    r.text = Text<20>(text);
    r.kind = static_cast<uint8_t>(kind);
    // The values stand in the order of the table's columns, but count from 0: value[3] is what
    // kalo.area_value(a, 4) holds.
    r.value = {d1, d2, n, sheet_row_area(kind, d1, d2, n)};
    return r;
}

// The tests of this suite call the sheet functions directly on kalo and a SheetCopy, without
// playing keys. Those that drive the screen use Kln2fScreenTest.
class Kln2fTest : public Kalon1ScreenTest {};

// ---- kinds and areas ---------------------------------------------------------

TEST_F(Kln2fTest, EveryKindGivesItsAreaWithItsSign) {
    struct Case {
        int32_t kind;
        float d1, d2, n, area;
    };
    // Kind 2 is d1 * d2 * n, so 2 * 3 * 2 = 12; kind 3 is half of that product, 2 * 3 * 1 / 2 = 3;
    // kind 4 is a circle of diameter d1, 3.14159 / 4 * 2 * 2 * 3 = 9.42477. Kinds 12 to 14 give
    // the same amounts with a minus sign.
    const std::vector<Case> cases{
        {2, 2, 3, 2, 12.0F},      {3, 2, 3, 1, 3.0F},        {4, 1, 0, 1, 0.7853975F},  // pi as 3.14159
        {4, 2, 0, 3, 9.42477F},   {12, 2, 3, 2, -12.0F},     {13, 2, 3, 1, -3.0F},
        {14, 1, 0, 1, -0.7853975F}, {1, 5, 5, 1, 0.0F},      {11, 5, 5, 1, 0.0F},  // typed areas
        {5, 2, 3, 1, 0.0F},       {0, 2, 3, 1, 0.0F},        {15, 2, 3, 1, 0.0F},  // unknown kinds
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.kind);
        EXPECT_FLOAT_EQ(sheet_row_area(t.kind, t.d1, t.d2, t.n), t.area);
    }
    // The fields each kind asks.
    for (int32_t k : {1, 11}) EXPECT_TRUE(sheet_kind_has_area(k) && !sheet_kind_has_count(k));
    for (int32_t k : {2, 3, 12, 13}) EXPECT_TRUE(sheet_kind_has_dimensions(k) && !sheet_kind_has_diameter(k));
    for (int32_t k : {4, 14}) EXPECT_TRUE(sheet_kind_has_diameter(k) && sheet_kind_has_count(k));
    // These kinds lie below, between and above the two known groups; 255 is the largest value the
    // one-byte kind can hold. The sheet must ask no number field for them.
    for (int32_t k : {0, 5, 10, 15, 255}) {
        EXPECT_FALSE(sheet_kind_has_area(k) || sheet_kind_has_count(k) || sheet_kind_has_dimensions(k) ||
                     sheet_kind_has_diameter(k));
    }
}

// The area is carried over, not computed again: 2 * 3 * 2 = 12 becomes -12 under kind 12 although
// the reset dimensions would give 0. Going on to kind 1 turns the sign back to +12.
TEST_F(Kln2fTest, AnotherKindKeepsTheAreaWithTheNewSignAndResetsTheDimensions) {
    SheetRow r = row_of(2, 2, 3, 2);
    sheet_change_kind(r, 12);
    EXPECT_EQ(r.kind, 12);
    EXPECT_EQ(r.value, (std::array<float, 4>{0, 0, 1, -12}));
    sheet_change_kind(r, 1);
    EXPECT_EQ(r.value, (std::array<float, 4>{0, 0, 1, 12}));
}

// ---- room in the shared table --------------------------------------------------

TEST_F(Kln2fTest, TheRoomCountsEveryRunOnceTheNewSurfacesIncluded) {
    // Surface i is to hold m rows. Its present rows are taken out of the total before m is added,
    // and the result may be at most 299.
    struct Case {
        std::vector<int32_t> counts;  // the last: the new surface
        int32_t i, m;
        bool fits;
    };
    // The 23 entries of 13 rows use exactly 299. Surface 1 going from 13 to 13 stays at 299 and
    // fits, while 14 would make 300.
    std::vector<int32_t> full(23, 13);  // 22 surfaces of 13 rows = 286 rows, the new one 13 more
    // With the new surface emptied, 286 rows are in use. Surface 23 may then take 13, giving 299,
    // but not 14.
    std::vector<int32_t> near = full;
    near.back() = 0;
    const std::vector<Case> cases{
        // The new surface's own rows count: 286 + 13 = 299 in use.
        {full, 1, 13, true},
        {full, 1, 14, false},
        {full, 23, 13, true},
        {full, 23, 14, false},
        // Surface 1's own rows count once: 286 in use, surface 1 may have 13
        // (the first row of the new surface, 287, plus 13 passes 299).
        {near, 1, 13, true},
        {near, 23, 13, true},
        {near, 23, 14, false},
        {{10, 0}, 1, 13, true},
        {{0}, 1, 0, true},
    };
    // The table is reset for each case because runs() sets only the surfaces it is given; entries
    // of a longer case before it would otherwise stay behind.
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.counts.size() << " surfaces, i " << t.i << ", m " << t.m);
        kalo.reset();
        runs(t.counts);
        EXPECT_EQ(sheet_fits(kalo, t.i, t.m), t.fits);
    }
    // At 199 surfaces the new one is surface 200; nothing behind it counts.
    kalo.reset();
    runs(std::vector<int32_t>(200, 1));
    // The 200 entries make 199 surfaces and a new one. Emptying the new one leaves 199 rows, so it
    // has room for 299 - 199 = 100.
    kalo.surf_word(200, KALO::kSurfRows) = 0;
    EXPECT_EQ(sheet_rows_in_use(kalo), 199);
    EXPECT_TRUE(sheet_fits(kalo, 200, 100));
    EXPECT_FALSE(sheet_fits(kalo, 200, 101));
    kalo.word(KALO::kWordSurfaces) = 200;  // 200 surfaces: no new one behind them
    EXPECT_EQ(sheet_rows_in_use(kalo), 199);
}

// ---- runs from a file ------------------------------------------------------------

TEST_F(Kln2fTest, BrokenRunsAreDroppedAndTheSoundOnesRenumbered) {
    // The runs are given as first row and row count, before and after the repair. texts_of_2 tells
    // which table rows surface 2 ends up with, as correct numbers alone would not show that the
    // contents moved along.
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> runs;  // first row, rows; the last the new surface
        bool broken;
        std::vector<std::pair<int32_t, int32_t>> mended;
        std::vector<std::string> texts_of_2;
    };
    // With a gap, surface 2 moves from row 5 to row 3 and takes its text R5 with it. With an
    // overlap, surface 2 claims row 2, which surface 1 already holds, and is cut to 0 rows;
    // surface 3 at row 3 is then sound and stays. Rows 299 to 301 pass the end of the table, so
    // that run is dropped too.
    const std::vector<Case> cases{
        {"sound", {{1, 2}, {3, 1}, {4, 0}}, false, {{1, 2}, {3, 1}, {4, 0}}, {"R3"}},
        {"old file: first rows 1 without rows", {{1, 2}, {1, 0}, {1, 0}}, false, {{1, 2}, {3, 0}, {3, 0}}, {}},
        {"first run not from row 1", {{2, 2}, {4, 1}, {5, 0}}, true, {{1, 2}, {3, 1}, {4, 0}}, {"R4"}},
        {"a gap", {{1, 2}, {5, 1}, {6, 0}}, true, {{1, 2}, {3, 1}, {4, 0}}, {"R5"}},
        {"an overlap", {{1, 2}, {2, 1}, {3, 1}}, true, {{1, 2}, {3, 0}, {3, 1}}, {}},
        {"a count of 14", {{1, 14}, {15, 1}, {16, 0}}, true, {{1, 0}, {1, 1}, {2, 0}}, {"R15"}},
        {"a negative count", {{1, -1}, {1, 1}, {2, 0}}, true, {{1, 0}, {1, 1}, {2, 0}}, {"R1"}},
        {"past row 300", {{1, 2}, {299, 3}, {302, 0}}, true, {{1, 2}, {3, 0}, {3, 0}}, {}},
        {"a first row of 0", {{0, 2}, {2, 1}, {3, 0}}, true, {{1, 0}, {1, 1}, {2, 0}}, {"R2"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        kalo.reset();
        // This call is for the texts and areas of the table rows; the surface count and the runs
        // are then overwritten with those of the case.
        runs({0});
        kalo.word(KALO::kWordSurfaces) = static_cast<int32_t>(t.runs.size()) - 1;
        for (std::size_t s = 0; s < t.runs.size(); ++s) {
            const auto n = static_cast<int32_t>(s + 1);
            kalo.surf_word(n, KALO::kSurfFirstRow) = t.runs[s].first;
            kalo.surf_word(n, KALO::kSurfRows) = t.runs[s].second;
            // A different area per surface shows that the repair leaves the surface values alone,
            // even where it drops all rows of the run.
            kalo.surf_value(n, 1) = 7.5F * static_cast<float>(n);
        }
        // The check has to come before the repair, which changes the runs it looks at.
        EXPECT_EQ(surface_runs_ok(kalo), !t.broken);
        // The result tells whether the runs were broken, not whether anything was written: in the
        // old file case the empty runs move from first row 1 to 3 and the repair still returns
        // false.
        EXPECT_EQ(repair_surface_runs(kalo), t.broken);
        for (std::size_t s = 0; s < t.runs.size(); ++s) {
            const auto n = static_cast<int32_t>(s + 1);
            EXPECT_EQ(kalo.surf_word(n, KALO::kSurfFirstRow), t.mended[s].first) << n;
            EXPECT_EQ(kalo.surf_word(n, KALO::kSurfRows), t.mended[s].second) << n;
            EXPECT_EQ(kalo.surf_value(n, 1), 7.5F * static_cast<float>(n)) << "the areas stay";
        }
        EXPECT_EQ(run_texts(2), t.texts_of_2);
        EXPECT_TRUE(surface_runs_ok(kalo)) << "mended runs are sound";
    }
    // A surface count outside 0..200 is broken; the runs walked stop at 200.
    kalo.reset();
    kalo.word(KALO::kWordSurfaces) = 250;
    EXPECT_FALSE(surface_runs_ok(kalo));
}

// ---- the working copy ------------------------------------------------------------

TEST_F(Kln2fTest, TheCopyPreparesItsNewRowAndADirectAreaBecomesTheFirstRow) {
    // Surface 2 is the new one and has an area of its own but no rows. The copy offers that area
    // as an open row of kind 1, with m still 0.
    runs({2, 0});
    kalo.surf_value(2, 1) = 12.5F;
    SheetCopy s = sheet_copy(kalo, 2);
    EXPECT_EQ(s.m, 0);
    EXPECT_TRUE(s.open_row);
    EXPECT_EQ(s.row(1).kind, 1);
    EXPECT_EQ(s.row(1).value, (std::array<float, 4>{0, 0, 1, 12.5F}));
    // Leaving forward at once stores that row.
    EXPECT_EQ(sheet_leave_check(s), 0);
    // The leave check does more than test: it takes the open row into the count, here from 0 to 1.
    // It therefore has to run before the write-back, which would otherwise store no row.
    EXPECT_EQ(s.m, 1);
    sheet_write_back(kalo, 2, s);
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfRows), 1);
    // Surface 1 holds rows 1 and 2, so the new row lands in row 3 and replaces the area 3 that
    // runs() put there.
    EXPECT_EQ(kalo.area_value(3, 4), 12.5F);
    EXPECT_EQ(kalo.area_kind(3), 1);

    // A surface with rows copies them; its new row carries no area.
    kalo.reset();
    runs({2, 0});
    s = sheet_copy(kalo, 1);
    EXPECT_EQ(s.m, 2);
    EXPECT_EQ(s.row(2).text.trimmed(), "R2");
    // Row 3 of the table holds the area 3 from runs(). A 0 here shows that the open row is
    // prepared afresh and not read from the row behind the run.
    EXPECT_EQ(s.row(3).value[3], 0.0F);
    EXPECT_FALSE(sheet_changed(kalo, 1, s));
    // A dimension alone counts as a change, even though the area of this kind 1 row stays as it
    // was.
    s.row(2).value[0] = 1.0F;
    EXPECT_TRUE(sheet_changed(kalo, 1, s));
}

TEST_F(Kln2fTest, InsertDeleteAndCompletingKeepTheRowsAndPrepareTheNewRowAfresh) {
    runs({0});
    SheetCopy s = sheet_copy(kalo, 1);
    // Input goes into the open row, m + 1. sheet_complete then counts it as a row and prepares the
    // next one.
    s.row(1) = row_of(2, 10, 2.5F, 1, "Wand");
    EXPECT_EQ(sheet_complete(kalo, 1, s), 0);
    EXPECT_EQ(s.m, 1);
    EXPECT_EQ(s.row(2), row_of(2, 0, 0, 1)) << "the kind of the row above";
    s.row(2) = row_of(12, 1.5F, 1.25F, 1, "Fenster");
    EXPECT_EQ(sheet_complete(kalo, 1, s), 0);
    // 10 * 2.5 = 25 for the wall and 1.5 * 1.25 = 1.875 for the window, which is deducted.
    EXPECT_FLOAT_EQ(sheet_sum(s, s.m), 25.0F - 1.875F);

    // Insert on row 1: the row twice, the new row blank behind them.
    EXPECT_EQ(sheet_insert(kalo, 1, s, 1), 0);
    EXPECT_EQ(s.m, 3);
    EXPECT_EQ(s.row(1), s.row(2));
    EXPECT_EQ(s.row(3).text.trimmed(), "Fenster");
    EXPECT_EQ(s.row(4), row_of(12, 0, 0, 1)) << "not a copy of the last row";
    // Row 4 is the open row and not yet part of the sheet, so it can be neither doubled nor
    // deleted; the two calls refuse it with different codes.
    EXPECT_EQ(sheet_insert(kalo, 1, s, 4), -2);
    EXPECT_EQ(sheet_delete(s, 4), -1);

    // Delete row 1, then all: an empty sheet offers a rectangle.
    EXPECT_EQ(sheet_delete(s, 1), 0);
    // One of the two equal wall rows is gone and the window has moved up to row 2. The open row
    // moves up with it and still takes its kind from the last row.
    EXPECT_EQ(s.m, 2);
    EXPECT_EQ(s.row(3), row_of(12, 0, 0, 1));
    EXPECT_EQ(sheet_delete(s, 2), 0);
    EXPECT_EQ(sheet_delete(s, 1), 0);
    EXPECT_EQ(s.m, 0);
    // With no row above to take a kind from, the open row falls back to kind 2, not to the kind 12
    // of the rows deleted before.
    EXPECT_EQ(s.row(1), row_of(2, 0, 0, 1));
    EXPECT_TRUE(s.open_row);

    // 13 rows: no new row, insert refused.
    for (int32_t r = 1; r <= 13; ++r) {
        // The sheet is empty at the start, so r is the open row each time. Completing the 13th row
        // still returns 0, but opens no 14th.
        s.row(r) = row_of(2, 1, 1, 1);
        EXPECT_EQ(sheet_complete(kalo, 1, s), 0);
    }
    EXPECT_EQ(s.m, 13);
    EXPECT_FALSE(s.open_row);
    EXPECT_EQ(sheet_insert(kalo, 1, s, 1), -4);
    EXPECT_EQ(sheet_complete(kalo, 1, s), 0);
    EXPECT_EQ(s.m, 13) << "never past 13";
    // Deleting from a full sheet makes room again, so the open row has to come back.
    EXPECT_EQ(sheet_delete(s, 13), 0);
    EXPECT_TRUE(s.open_row);
}

TEST_F(Kln2fTest, AFullTableOffersNoFurtherRow) {
    // Surface 1 with 2 rows, 22 surfaces of 13 and the new one with 8:
    // 296 rows in use, so surface 1 may hold 299 - 294 = 5.
    std::vector<int32_t> counts(24, 13);
    // 2 + 22 * 13 + 8 = 296. The sheet of surface 1 is held back here by the shared table, long
    // before its own limit of 13 rows.
    counts.front() = 2;
    counts.back() = 8;
    runs(counts);
    ASSERT_EQ(sheet_rows_in_use(kalo), 296);
    SheetCopy s = sheet_copy(kalo, 1);
    EXPECT_EQ(sheet_complete(kalo, 1, s), 0);  // row 3, a 4th offered
    EXPECT_EQ(sheet_complete(kalo, 1, s), 0);  // row 4, a 5th offered
    // The 5th row brings the total to 299. It is still taken, as m shows; -128 says that no
    // further row can be offered, not that this one was lost.
    EXPECT_EQ(sheet_complete(kalo, 1, s), -128);
    EXPECT_EQ(s.m, 5);
    EXPECT_FALSE(s.open_row);
    EXPECT_EQ(sheet_complete(kalo, 1, s), 0) << "no row to complete";
    EXPECT_EQ(s.m, 5);
    // A 6th row would make 300. This is -128 for the shared table, unlike the -4 for a sheet that
    // has 13 rows itself.
    EXPECT_EQ(sheet_insert(kalo, 1, s, 1), -128);
    EXPECT_EQ(sheet_delete(s, 5), 0);
    EXPECT_EQ(sheet_insert(kalo, 1, s, 1), 0);
    EXPECT_EQ(s.m, 5);
    EXPECT_FALSE(s.open_row) << "no new row behind a full table";
    // The write-back moves the 23 runs behind surface 1 by 3 rows, and the total goes from 296 to
    // 299 with the last run still inside the table.
    sheet_write_back(kalo, 1, s);
    EXPECT_EQ(sheet_rows_in_use(kalo), 299);
    EXPECT_TRUE(surface_runs_ok(kalo));
}

// ---- write-back ----------------------------------------------------------------------

TEST_F(Kln2fTest, WritingBackMovesTheLaterRunsByTheChangeOfRows) {
    // Surface i is brought to m rows and written back; after holds the runs expected for all four
    // surfaces.
    struct Case {
        const char* what;
        int32_t i, m;
        std::vector<std::pair<int32_t, int32_t>> after;  // first row, rows of surfaces 1..4
    };
    // The runs start at first rows 1, 3, 6 and 7. When surface 1 grows from 2 to 4 rows, the later
    // ones move by 2 to 5, 8 and 9. When surface 2 is emptied, it keeps first row 3 and surface 3
    // moves up to the same row.
    const std::vector<Case> cases{
        {"grows", 1, 4, {{1, 4}, {5, 3}, {8, 1}, {9, 0}}},
        {"shrinks", 1, 1, {{1, 1}, {2, 3}, {5, 1}, {6, 0}}},
        {"empties", 2, 0, {{1, 2}, {3, 0}, {3, 1}, {4, 0}}},
        {"the same", 2, 3, {{1, 2}, {3, 3}, {6, 1}, {7, 0}}},
        {"the new surface", 4, 2, {{1, 2}, {3, 3}, {6, 1}, {7, 2}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        kalo.reset();
        runs({2, 3, 1, 0});
        // The text is noted before the edit. Surface 3 holds R6 and must still do so after the
        // write-back, wherever its run then starts.
        const std::vector<std::string> third = run_texts(3);
        SheetCopy s = sheet_copy(kalo, t.i);
        // Rows are added through the open row, as the screen does it. The loop ends because the
        // table has ample room and m stays far below 13, so each completing adds one row.
        while (s.m < t.m) {
            s.row(s.m + 1) = row_of(2, 1, 1, 1, "neu");
            sheet_complete(kalo, t.i, s);
        }
        while (s.m > t.m) sheet_delete(s, s.m);
        sheet_write_back(kalo, t.i, s);
        for (int32_t n = 1; n <= 4; ++n) {
            EXPECT_EQ(kalo.surf_word(n, KALO::kSurfFirstRow), t.after[static_cast<std::size_t>(n - 1)].first) << n;
            EXPECT_EQ(kalo.surf_word(n, KALO::kSurfRows), t.after[static_cast<std::size_t>(n - 1)].second) << n;
        }
        EXPECT_EQ(run_texts(3), third) << "a later run keeps its rows";
        EXPECT_TRUE(surface_runs_ok(kalo));
    }
}

// ---- leaving forward -------------------------------------------------------------------

TEST_F(Kln2fTest, LeavingForwardRefusesZeroRowsAndSums) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<SheetRow> rows;
        int32_t rc;
    };
    // row_of gives kind 1 the area 0, which would be refused with the same code; the NaN is set
    // afterwards so that the case tests the NaN itself.
    SheetRow nan_area = row_of(1, 0, 0, 1);
    nan_area.value[3] = nan;
    // The kind is changed after the area 1 was computed, so the row is refused for its kind alone.
    // Built as kind 7 it would have had the area 0.
    SheetRow unknown = row_of(2, 1, 1, 1);
    unknown.kind = 7;
    // Each row needs a known kind and an area other than 0, or the result is -129. The sum must
    // then be above 0, or it is -130: 25 - 5 * 5 = 0 is refused just like the deduction alone with
    // -1.
    const std::vector<Case> cases{
        {"10 x 2.5 less a window", {row_of(2, 10, 2.5F, 1), row_of(12, 1.5F, 1.25F, 1)}, 0},
        {"a window as large as the wall", {row_of(2, 10, 2.5F, 1), row_of(12, 5, 5, 1)}, -130},
        {"a row of area 0", {row_of(2, 10, 2.5F, 1), row_of(2, 0, 0, 1)}, -129},
        {"a NaN area", {row_of(2, 10, 2.5F, 1), nan_area}, -129},
        {"an unknown kind", {unknown}, -129},
        {"a deduction alone", {row_of(12, 1, 1, 1)}, -130},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        SheetCopy s;
        // The rows are counted directly without sheet_complete, so that rows the screen would
        // refuse can reach the check.
        for (const SheetRow& r : t.rows) s.row(++s.m) = r;
        EXPECT_EQ(sheet_leave_check(s), t.rc);
    }
    // An empty sheet with no area leaves with no rows.
    SheetCopy empty;
    // The open row has the area 0 here and is left out. The same row with an area of 12.5 was
    // stored in the test of the copy.
    sheet_prepare(empty, 1);
    EXPECT_EQ(sheet_leave_check(empty), 0);
    EXPECT_EQ(empty.m, 0);
}

// ---- layouts ---------------------------------------------------------------------------

TEST_F(Kln2fTest, AreasAndSumsSwitchToExponentFormsThatFit) {
    // The area field has 8 characters. 99999.00 just fills it, while 100000.00 would need 9 and
    // changes to the exponent form. A minus sign takes one place, so the change comes at -10000
    // already.
    const std::vector<std::pair<float, std::string>> areas{
        {99999.0F, "99999.00"}, {100000.0F, ".100E+06"}, {-9999.0F, "-9999.00"},
        {-10000.0F, "-.10E+05"}, {0.786F, "     .79"}, {-1.875F, "   -1.88"},
    };
    for (const auto& [a, text] : areas) EXPECT_EQ(sheet_area_text(a), text) << a;
    // The sum field has 9 characters, one more than an area. The exponent form gives up a digit
    // for the minus sign: .1235E+07, but -.123E+06.
    const std::vector<std::pair<float, std::string>> sums{
        {999999.0F, "999999.00"}, {1234567.0F, ".1235E+07"}, {-99999.0F, "-99999.00"},
        {-123456.0F, "-.123E+06"}, {-13000000.0F, "-.130E+08"}, {23.5F, "    23.50"},
    };
    for (const auto& [a, text] : sums) {
        EXPECT_EQ(sheet_sum_text(a), text) << a;
        // A star would stand for a number that did not fit its field.
        EXPECT_EQ(sheet_sum_text(a).find('*'), std::string::npos) << a;
    }
}

}  // namespace
}  // namespace kalon1_test

// ---- the screen ------------------------------------------------------------------

namespace kalon1_test {
namespace {

// These tests play a script of keys against the real screen. The number before a check is the
// count of script lines played by then: 0 is the screen as first drawn, and 3 comes after the
// third line.
class Kln2fScreenTest : public Kalon1ScreenTest {
protected:
    // Runs the sheet of surface i in the window the envelope screen opens.
    void sheet(int32_t i, std::string_view keys, std::map<int32_t, std::function<void()>> checks = {}) {
        run_screen(keys, std::move(checks), [i] {
            Lmfens(2, 2, 22, 77);
            // The captured i is const inside the lambda, so Kln2f gets a variable of its own.
            int32_t n = i;
            Kln2f(n);
        });
    }
};

TEST_F(Kln2fScreenTest, AWallOfTenByTwoAndAHalfLessAWindow) {
    runs({0});
    // runs() gave row 1 the area 1; this test begins with a table row without an area.
    kalo.area_value(1, 4) = 0.0F;
    // Each row is text, kind by name, length and width. The diameter is not asked for a rectangle,
    // and the Enter without a text before it takes the offered count of 1. Both rows make 18
    // script lines, which is where the second check looks.
    sheet(1,
          "text Wand\nkey Enter\ntext Rechteck\nkey Enter\ntext 10\nkey Enter\ntext 2.5\nkey Enter\nkey Enter\n"
          "text Fenster\nkey Enter\ntext Abz.Rechteck\nkey Enter\ntext 1.5\nkey Enter\ntext 1.25\nkey Enter\n"
          "key Enter\nkey PgDn\nkey PgDn",
          {{0,
            [] {
                EXPECT_EQ(shown(4, 19, 40), " Flächenblatt zur Hüllfläche Nr.       1");
                EXPECT_EQ(shown(6, 4, 74), "Nr Bezeichnung         Art             Länge Breite Durchm Anzahl Fläche");
                EXPECT_EQ(shown(8, 4, 2), "=>");
                EXPECT_EQ(shown(8, 27, 14), "Fläche");
                EXPECT_EQ(shown(8, 63, 14), "           .00");  // kind 1 asks no count
                EXPECT_EQ(shown(22, 3, 13), "  Weg  Einfg");
                EXPECT_EQ(shown(22, 49, 28), "Summe Fläche =       .00 m²");
            }},
           {18,
            [] {
                EXPECT_EQ(shown(8, 4, 73),
                          " 1 Wand                Rechteck       10.000  2.500         1.00    25.00");
                EXPECT_EQ(shown(9, 4, 73),
                          " 2 Fenster             Abz.Rechteck    1.500  1.250         1.00    -1.88");
                EXPECT_EQ(shown(10, 4, 2), "=>");
                EXPECT_EQ(shown(10, 27, 14), "Abz.Rechteck");
                EXPECT_EQ(colours(8, 70), "1/2");  // a computed area
                // The sum is made from the unrounded areas: 25 - 1.875 = 23.125 shows as 23.13,
                // while the areas as shown above would give 23.12.
                EXPECT_EQ(shown(22, 49, 28), "Summe Fläche =     23.13 m²");
                save_picture("kln2f_sheet");
            }}});
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfRows), 2);
    EXPECT_EQ(kalo.area_text(1).trimmed(), "Wand");
    EXPECT_EQ(kalo.area_kind(2), 12);
    EXPECT_FLOAT_EQ(kalo.area_value(1, 4) + kalo.area_value(2, 4), 23.125F);
    EXPECT_TRUE(shown_entries().empty());
}

TEST_F(Kln2fScreenTest, EscapeAfterAChangeAsksAndNoReturnsToTheSheet) {
    runs({1, 0});
    kalo.area_kind(1) = 2;
    // The area 12 agrees with 2 * 3 * 2, so the typed text is the one difference from the table.
    kalo.area_value(1, 1) = 2.0F;
    kalo.area_value(1, 2) = 3.0F;
    kalo.area_value(1, 3) = 2.0F;
    kalo.area_value(1, 4) = 12.0F;
    const KALO before = kalo;
    // The first Esc brings up the question, the second answers it with no and returns to the
    // sheet. The third asks again, and Enter takes yes.
    sheet(1, "text Neu\nkey Enter\nkey Esc\nkey Esc\nkey Esc\nkey Enter",
          {{3,
            [] {
                EXPECT_EQ(shown(16, 20, 36), "Die Eingaben wurden geändert.");
                EXPECT_EQ(shown(17, 20, 36), "Verlassen und Änderungen verwerfen?");
                save_picture("kln2f_discard");
            }},
           {4, [] { EXPECT_EQ(shown(8, 7, 19), "Neu"); }}});
    EXPECT_TRUE(kalo == before) << "yes leaves without the change";
}

TEST_F(Kln2fScreenTest, TheMessagesOfTheFields) {
    runs({1, 0});
    kalo.area_value(1, 4) = 1.0E6F;  // a stored area out of range
    // The two first Enters pass the text and the kind and reach the area, where 0 is refused. Up
    // goes back to the kind, and under the deduction 0 is refused again with another code before 3
    // is taken.
    sheet(1,
          "key Enter\nkey Enter\ntext 0\nkey Enter\nkey Up\ntext Abz.Fläche\nkey Enter\ntext 0\nkey Enter\n"
          "text 3\nkey Enter\nkey Esc\nkey Enter",
          {{11, [] {
              // The amount is typed without a sign; the deducting kind makes the 3 a -3.
              EXPECT_EQ(shown(8, 4, 73), " 1 R1                  Abz.Fläche                                   -3.00");
              EXPECT_EQ(colours(8, 75), "6/5");  // a typed area
              EXPECT_EQ(shown(22, 49, 28), "Summe Fläche =     -3.00 m²");
          }}});
    // -170 for the stored area (the field starts with 0), -3 for an area 0
    // of kind 1, -126 for a deduction of 0.
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-170, -3, -126}));
    EXPECT_EQ(kalo.area_value(1, 4), 1.0E6F) << "Escape keeps the table";
}

TEST_F(Kln2fScreenTest, BadRowsFromAFileRunClean) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Broken runs: surface 1 claims 14 rows; surface 2 has 13 rows of NaN,
    // unknown kinds and areas out of range.
    runs({14, 13, 0});
    kalo.surf_word(2, KALO::kSurfFirstRow) = 15;
    for (int32_t a = 15; a <= 27; ++a) {
        // Rows 15, 18, 21, 24 and 27 get the unknown kind. Even rows have a NaN area and odd ones
        // 1.0E9, so both bad areas occur with the known and the unknown kind.
        kalo.area_kind(a) = static_cast<uint8_t>(a % 3 == 0 ? 99 : 1);
        kalo.area_value(a, 1) = nan;
        kalo.area_value(a, 4) = a % 2 == 0 ? nan : 1.0E9F;
    }
    sheet(2, "key Esc");
    // The repair covers all runs, not just that of the opened surface 2, and it stays in the table
    // although the sheet is left with Esc. With surface 1 dropped, the rows of surface 2 move from
    // 15 to row 1.
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfRows), 0) << "the broken run is dropped";
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfFirstRow), 1);
    EXPECT_EQ(shown_entries().front(), -113);

    // A new screen comes first so that the list of messages below holds just those of the two
    // calls with a surface number out of range.
    fresh_screen();
    int32_t bad = 0;
    Kln2f(bad);
    bad = 202;
    Kln2f(bad);
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-113, -113}));
}

TEST_F(Kln2fScreenTest, InsertAndDeleteThroughTheirHotKeys) {
    runs({2, 0});
    sheet(1, "key alt+E\nkey alt+W\nkey alt+W\nkey PgDn\nkey PgDn",
          {{1, [] { EXPECT_EQ(shown(10, 4, 6), " 3 R2"); }}, {3, [] { EXPECT_EQ(shown(9, 4, 2), "=>"); }}});
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfRows), 1);
    EXPECT_EQ(run_texts(1), (std::vector<std::string>{"R2"}));
}

}  // namespace
}  // namespace kalon1_test
