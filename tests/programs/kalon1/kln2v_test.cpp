// The volume sheet: the row arithmetic as tables (volumes, signs, sums and
// their layouts, insert and delete, the new row at the end of the table,
// the checks of the way out, the evaluation bits, the copy for Esc), and
// the sheet on the screen through the headless shell.
#include "programs/kalon1/kln2v.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/screen/lmknop.h"
#include "incl/tabelle.h"
#include "kalon1_screen_fixture.h"

namespace kalon1_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kRealV = 54;

// A row r of the data area.
void row(int32_t r, int32_t kind, float l, float b, float h, float n, float v, std::string_view text = "") {
    kalo.vol_kind(r) = static_cast<uint8_t>(kind);
    kalo.vol_value(r, 1) = l;
    kalo.vol_value(r, 2) = b;
    kalo.vol_value(r, 3) = h;
    kalo.vol_value(r, 4) = v;
    kalo.vol_value(r, 5) = n;
    kalo.vol_text(r) = Text<20>(text);
}
void given(int32_t r, int32_t kind, float v) { row(r, kind, 0.0F, 0.0F, 0.0F, 1.0F, v); }
// n rows of kind 1 whose volume is their number.
void rows(int32_t n) {
    kalo.word(KALO::kWordVolumes) = n;
    for (int32_t r = 1; r <= n; ++r) given(r, 1, static_cast<float>(r));
}

class VolumeRows : public ::testing::Test {
protected:
    void SetUp() override { kalo.reset(); }
    void TearDown() override { kalo.reset(); }
};

// ---- arithmetic ------------------------------------------------------------

TEST_F(VolumeRows, CuboidsGivenVolumesAndDeductionsSumToV) {
    struct Case {
        int32_t kind;
        float l, b, h, n, v;
    };
    // The small house: 10 x 8 x 2.5 less a stair well of 2 x 2 x 2.5.
    EXPECT_FLOAT_EQ(vol_cuboid(2, 10.0F, 8.0F, 2.5F, 1.0F), 200.0F);
    EXPECT_FLOAT_EQ(vol_cuboid(12, 2.0F, 2.0F, 2.5F, 1.0F), -10.0F);
    EXPECT_FLOAT_EQ(vol_cuboid(2, 2.0F, 3.0F, 1.0F, 2.0F), 12.0F);
    const std::vector<Case> cases{{2, 10, 8, 2.5F, 1, 200}, {12, 2, 2, 2.5F, 1, -10}, {1, 0, 0, 0, 1, 30},
                                  {11, 0, 0, 0, 1, -20}};
    kalo.word(KALO::kWordVolumes) = static_cast<int32_t>(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        row(static_cast<int32_t>(i + 1), c.kind, c.l, c.b, c.h, c.n, c.v);
    }
    EXPECT_FLOAT_EQ(vol_sum(), 200.0F);
    // The sign follows the kind when it changes: a cuboid of 200 made a
    // deduction is -200 at once, and back.
    EXPECT_FLOAT_EQ(vol_signed(12, 200.0F), -200.0F);
    EXPECT_FLOAT_EQ(vol_signed(2, -200.0F), 200.0F);
    EXPECT_FLOAT_EQ(vol_signed(11, -5.0F), -5.0F);
    // A row that is not a number adds nothing: V stays a number.
    given(5, 1, kNaN);
    given(6, 1, kInf);
    kalo.word(KALO::kWordVolumes) = 6;
    EXPECT_FLOAT_EQ(vol_sum(), 200.0F);
}

TEST_F(VolumeRows, LayoutsSwitchToExponentFormsThatFit) {
    struct Case {
        float v;
        const char* row;
        const char* sum;
    };
    const std::vector<Case> cases{
        {190.0F, "  190.00", "   190.00"},
        {99999.0F, "99999.00", " 99999.00"},
        {123456.0F, ".123E+06", ".1235E+06"},
        {-9999.0F, "-9999.00", " -9999.00"},
        {-12345.0F, "-.12E+05", "-12345.00"},
        {-99999.99F, "-.10E+06", "-99999.99"},
        // The sum below -99999.99 has no room for "(F9.2)" nor "(E9.4)".
        {-123456.0F, "-.12E+06", "-.123E+06"},
        {kNaN, "--------", "---------"},
        {-kInf, "--------", "---------"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vol_row_text(c.v), c.row) << c.v;
        EXPECT_EQ(vol_sum_text(c.v), c.sum) << c.v;
    }
}

TEST_F(VolumeRows, TypedVolumesAreCheckedByKindAndRange) {
    struct Case {
        int32_t kind;
        float v;
        int32_t status;
    };
    for (const Case& c : std::vector<Case>{{1, 300, 0}, {1, 99999, 0}, {1, 99999.5F, -165}, {1, 0, -3}, {1, -5, -3},
                                           {11, 50, 0}, {11, -50, 0}, {11, -9999, 0}, {11, -9999.5F, -165},
                                           {11, 0.0001F, -126}, {11, -0.00005F, -126}, {1, kNaN, -165}, {11, kInf, -165}}) {
        EXPECT_EQ(vol_given_check(c.kind, c.v), c.status) << c.kind << " " << c.v;
    }
}

TEST_F(VolumeRows, InsertAndDeleteMoveRowsAndPrepareTheNewRowAfresh) {
    struct Case {
        const char* what;
        int32_t n, r;
        bool insert;
        int32_t status, n_after;
        std::vector<float> volumes;  // rows 1..n afterwards
    };
    const std::vector<Case> cases{
        {"insert doubles row 2", 3, 2, true, 0, 4, {1, 2, 2, 3}},
        {"insert on the new row", 3, 4, true, -2, 3, {1, 2, 3}},
        {"insert in an empty sheet", 0, 1, true, -2, 0, {}},
        {"insert from 98 rows on", 98, 5, true, -4, 98, {}},
        {"insert at 97 rows", 97, 97, true, 0, 98, {}},
        {"delete row 1", 3, 1, false, 0, 2, {2, 3}},
        {"delete the last row", 3, 3, false, 0, 2, {1, 2}},
        {"delete on the new row", 3, 4, false, -1, 3, {1, 2, 3}},
        {"delete from a full table", 100, 50, false, 0, 99, {}},
        {"delete from 99 rows: the new row comes back", 99, 99, false, 0, 98, {}},
    };
    for (const Case& c : cases) {
        kalo.reset();
        rows(c.n);
        // A stale row n + 1 (what a file or an earlier delete left there).
        if (c.n < KALO::kVolumes) row(c.n + 1, 11, 5, 5, 5, 3, -77, "alt");
        EXPECT_EQ(c.insert ? vol_insert(c.r) : vol_delete(c.r), c.status) << c.what;
        EXPECT_EQ(kalo.word(KALO::kWordVolumes), c.n_after) << c.what;
        for (std::size_t i = 0; i < c.volumes.size(); ++i) {
            EXPECT_FLOAT_EQ(kalo.vol_value(static_cast<int32_t>(i + 1), 4), c.volumes[i]) << c.what << " row " << i + 1;
        }
        if (c.status != 0 || !vol_has_new_row()) continue;
        // The new row behind the rows: blank, the kind of the row above,
        // nothing of the stale row or of the row moved away.
        const int32_t r = c.n_after + 1;
        EXPECT_EQ(kalo.vol_kind(r), c.n_after > 0 ? kalo.vol_kind(c.n_after) : 2) << c.what;
        EXPECT_TRUE(kalo.vol_text(r).blank()) << c.what;
        for (int32_t v = 1; v <= 4; ++v) EXPECT_EQ(kalo.vol_value(r, v), 0.0F) << c.what << " value " << v;
        EXPECT_EQ(kalo.vol_value(r, 5), 1.0F) << c.what;
    }
}

TEST_F(VolumeRows, TheEndOfTheTableHasNoNewRowAndEveryRowShown) {
    struct Case {
        int32_t n;
        bool new_row;
        int32_t shown;
    };
    for (const Case& c : std::vector<Case>{{0, true, 1}, {98, true, 99}, {99, false, 99}, {100, false, 100},
                                           {250, false, 100}, {-3, true, 1}}) {
        kalo.reset();
        kalo.word(KALO::kWordVolumes) = c.n;
        EXPECT_EQ(vol_has_new_row(), c.new_row) << c.n;
        EXPECT_EQ(vol_rows_shown(), c.shown) << c.n;
        // Nothing touches a row behind the table (it would throw).
        EXPECT_NO_THROW(vol_prepare_new_row()) << c.n;
        EXPECT_NO_THROW(vol_complete_new_row()) << c.n;
    }
    // Completing row 99 ends the table there.
    kalo.reset();
    rows(98);
    vol_complete_new_row();
    EXPECT_EQ(kalo.word(KALO::kWordVolumes), 99);
    EXPECT_FALSE(vol_has_new_row());
    vol_complete_new_row();
    EXPECT_EQ(kalo.word(KALO::kWordVolumes), 99);
}

TEST_F(VolumeRows, TheWayOutForwardNeedsEveryRowAndVAboveZero) {
    struct Case {
        const char* what;
        std::vector<float> volumes;
        int32_t status;
    };
    const std::vector<Case> cases{
        {"no rows", {}, 0},
        {"a house", {200, -10}, 0},
        {"a row of volume 0", {200, 0}, -34},
        {"a row below 0.0001", {200, 0.00005F}, -34},
        {"a row that is not a number", {200, kNaN}, -34},
        {"deductions cancel the volumes", {200, -200}, -125},
        {"a negative V", {10, -20}, -125},
    };
    for (const Case& c : cases) {
        kalo.reset();
        kalo.word(KALO::kWordVolumes) = static_cast<int32_t>(c.volumes.size());
        for (std::size_t i = 0; i < c.volumes.size(); ++i) given(static_cast<int32_t>(i + 1), 1, c.volumes[i]);
        EXPECT_EQ(vol_exit_check(), c.status) << c.what;
    }
    // Bit 0x2 of word 15 follows the rows; the other bits stay.
    kalo.word(KALO::kWordStatus) = 0x40;
    rows(2);
    vol_set_status();
    EXPECT_EQ(kalo.word(KALO::kWordStatus), 0x42);
    rows(0);
    vol_set_status();
    EXPECT_EQ(kalo.word(KALO::kWordStatus), 0x40);
}

TEST_F(VolumeRows, EvaluationBitsAreOneOfTwo) {
    struct Case {
        int32_t normal, before, opened;
    };
    // Opening: both become per area; neither becomes per area under normal
    // temperatures (the verdict needs a basis); other bits stay.
    for (const Case& c : std::vector<Case>{{1, 6, 2}, {1, 4, 4}, {1, 2, 2}, {1, 0, 2}, {1, 0x9, 0xB}, {0, 0, 0},
                                           {0, 6, 2}}) {
        kalo.reset();
        kalo.word(KALO::kWordNormalTemps) = c.normal;
        kalo.word(KALO::kWordEvaluation) = c.before;
        vol_open_evaluation();
        EXPECT_EQ(kalo.word(KALO::kWordEvaluation), c.opened) << c.normal << " " << c.before;
    }
    // A press sets its own bit and clears the other, whatever was set (a
    // toggle of both bits would give 6 from neither).
    struct Press {
        int32_t before, bit, after;
    };
    for (const Press& p : std::vector<Press>{{0, 4, 4}, {0, 2, 2}, {2, 4, 4}, {4, 4, 4}, {4, 2, 2}, {6, 4, 4}, {0x12, 4, 0x14}}) {
        kalo.word(KALO::kWordEvaluation) = p.before;
        vol_press_evaluation(p.bit);
        EXPECT_EQ(kalo.word(KALO::kWordEvaluation), p.after) << p.before << " " << p.bit;
    }
}

TEST_F(VolumeRows, TheCopySeesEveryChangeAndRestoresRowsAndV) {
    rows(3);
    given(2, 1, kNaN);
    kalo.real(kRealV) = 123.0F;
    const VolumeCopy copy = vol_take_copy();
    EXPECT_FALSE(vol_changed(copy));  // a value that is not a number equals itself
    kalo.vol_value(4, 1) = 9.0F;      // behind the rows: no change
    EXPECT_FALSE(vol_changed(copy));
    kalo.vol_text(3) = Text<20>("Keller");
    EXPECT_TRUE(vol_changed(copy));
    vol_restore(copy);
    EXPECT_FALSE(vol_changed(copy));
    kalo.vol_kind(1) = 11;
    EXPECT_TRUE(vol_changed(copy));
    vol_restore(copy);
    kalo.vol_value(3, 5) = 2.0F;
    EXPECT_TRUE(vol_changed(copy));
    vol_restore(copy);
    EXPECT_EQ(vol_insert(1), 0);
    kalo.real(kRealV) = 1.0F;
    EXPECT_TRUE(vol_changed(copy));
    vol_restore(copy);
    EXPECT_EQ(kalo.word(KALO::kWordVolumes), 3);
    EXPECT_EQ(kalo.real(kRealV), 123.0F);
    EXPECT_EQ(kalo.vol_value(4, 1), 0.0F);
    EXPECT_FALSE(vol_changed(copy));
}

// ---- the sheet ---------------------------------------------------------------

// Places (mask 30: L = 3, first list row 9, footer row B = 21, W = 72).
constexpr int32_t kFirstRow = 9, kB = 21;
constexpr int32_t kNumberCol = 4, kTextCol = 8, kKindCol = 28, kLengthCol = 41, kCountCol = 62, kVolumeCol = 68;
constexpr int32_t kSumCol = 18;

class Kln2vTest : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        kalo.word(KALO::kWordNormalTemps) = 1;
    }
    // Runs the sheet in its window on the steps.
    int32_t run(std::string_view steps, std::map<int32_t, std::function<void()>> checks = {}) {
        int32_t code = -1;
        run_screen(steps, std::move(checks), [&code] {
            Lmfens(4, 2, 19, 77);
            Kln2v(code);
        });
        EXPECT_TRUE(shell_.missing().empty());
        return code;
    }
    static std::string line(int32_t r) { return shown(kFirstRow + r - 1, 3, 74); }
};

// Types the rows of the small house: 10 x 8 x 2.5 less a stair well of
// 2 x 2 x 2.5, each row's fields text, kind, length, width, height, count.
constexpr const char* kHouse =
    "text Haus\nkey Enter\nkey Enter\ntext 10\nkey Enter\ntext 8\nkey Enter\ntext 2.5\nkey Enter\nkey Enter\n"
    "text Treppe\nkey Enter\ntext Abzug-Quader\nkey Enter\ntext 2\nkey Enter\ntext 2\nkey Enter\ntext 2.5\n"
    "key Enter\nkey Enter\n";
constexpr const char* kForward = "key PgDn\nkey PgDn\n";

TEST_F(Kln2vTest, TheMasksPlaceEverythingInsideTheWindowWithoutOverlaps) {
    const Text<12> file("KLNMAS.MSK");
    ASSERT_EQ(rdmsk(file, 30), rdmsk_ok);
    const int32_t p1 = mskpar(1), l = mskpar(2), p3 = mskpar(3), p5 = mskpar(5), w = mskpar(4) - 3;
    const int32_t first = p1 + p3 + 2, b = p1 + p3 + p5 - 97, visible = p5 - 100;
    EXPECT_EQ(first, kFirstRow);
    EXPECT_EQ(b, kB);
    // The list rows and row B inside the window (4, 2, 19 x 77), below its
    // title strip and above its bottom line; the table's rows end above B.
    EXPECT_GT(p1, 4);
    EXPECT_EQ(first + visible - 1, b - 2);
    EXPECT_LT(b, 4 + 19 - 1);
    EXPECT_GE(l, 3);
    EXPECT_LE(l + mskpar(4) - 1, 2 + 77 - 1);
    // Row B from left to right: delete, insert, the sum, the label and the
    // two evaluation buttons (or the empty field of 29), each ending before
    // the next starts.
    const std::vector<std::pair<int32_t, int32_t>> parts{{l + 1, 6},       {l + 7, 7},       {l + 15, 28},
                                                         {l + w - 29, 11}, {l + w - 18, 9}, {l + w - 9, 10}};
    for (std::size_t i = 1; i < parts.size(); ++i) {
        EXPECT_GE(parts[i].first, parts[i - 1].first + parts[i - 1].second) << i;
    }
    EXPECT_LE(parts.back().first + parts.back().second - 1, l + mskpar(4) - 3);  // before the scroll bar
    // The row's last field (the volume, 8 wide) ends before the scroll bar.
    EXPECT_LE(l + 65 + 8 - 1, l + mskpar(4) - 3);

    ASSERT_EQ(rdmsk(file, 31), rdmsk_ok);
    EXPECT_EQ(msktxt(6).slice(16, 24), "         ");
    std::vector<std::string> names;
    for (int32_t i : {10, 11, 15, 16}) names.emplace_back(msktxt(i).slice(1, 12));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_NE(names[i], std::string(12, ' '));
        for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
    }
    // Pull-down 1 lists the same four names.
    EXPECT_EQ(rdpull_area.value3[0], 4);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rdpull_area.texts[0][i].slice(1, 12), names[i]);
    for (int32_t i : {1, 2, 3, 4, 5}) EXPECT_FALSE(msktxt(i).blank()) << i;
}

TEST_F(Kln2vTest, TheSmallHouseGivesV190AndLeavesForwardWithTheVolumeBit) {
    const std::string steps = std::string(kHouse) + kForward;
    const int32_t code = run(steps, {{0, [] {
                                          EXPECT_EQ(line(1), "  =>                     Quader         .000   .000   .000  1.00      .00");
                                          EXPECT_EQ(shown(kB, kSumCol, 28), " Volumen   V =       .00 m3");
                                          // Opening made word 16 per usable area: its button is emphasised.
                                          EXPECT_EQ(colours(kB, 70), "12/13");
                                          EXPECT_EQ(colours(kB, 60), "7/8");
                                          save_picture("kln2v_empty");
                                      }},
                                      {21, [] {
                                          EXPECT_EQ(line(1), "   1 Haus                Quader       10.000  8.000  2.500  1.00   200.00");
                                          EXPECT_EQ(line(2), "   2 Treppe              Abzug-Quader  2.000  2.000  2.500  1.00   -10.00");
                                          EXPECT_EQ(line(3).substr(0, 6), "  =>  ");
                                          EXPECT_EQ(colours(kFirstRow, kVolumeCol + 4), "1/2");  // computed
                                          EXPECT_EQ(shown(kB, kSumCol, 28), " Volumen   V =    190.00 m3");
                                          save_picture("kln2v_house");
                                      }}});
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(vol_sheet_passed(code));
    EXPECT_EQ(kalo.word(KALO::kWordVolumes), 2);
    EXPECT_FLOAT_EQ(kalo.real(kRealV), 190.0F);
    EXPECT_FLOAT_EQ(kalo.vol_value(2, 4), -10.0F);
    EXPECT_EQ(kalo.vol_kind(2), 12);
    EXPECT_EQ(kalo.word(KALO::kWordStatus) & KALO::kStatusVolume, KALO::kStatusVolume);
    EXPECT_EQ(kalo.word(KALO::kWordEvaluation), 2);
    EXPECT_TRUE(shell_.missing().empty());
}

TEST_F(Kln2vTest, AKindChangeSignsTheVolumeAtOnce) {
    kalo.word(KALO::kWordVolumes) = 1;
    row(1, 2, 10, 8, 2.5F, 1, 200, "Haus");
    run("key Enter\ntext Abzug-Quader\nkey Enter\nkey Esc\nkey Enter\n",
        {{1, [] { save_picture("kln2v_kind_field"); }},
         {3, [] {
              EXPECT_EQ(line(1), "   1 Haus                Abzug-Quader 10.000  8.000  2.500  1.00  -200.00");
              EXPECT_EQ(shown(kB, kSumCol, 28), " Volumen   V =   -200.00 m3");
          }}});
    // Esc after the change, "JA": the row as it was.
    EXPECT_EQ(kalo.vol_kind(1), 2);
    EXPECT_FLOAT_EQ(kalo.vol_value(1, 4), 200.0F);
}

TEST_F(Kln2vTest, AGivenVolumeAndADeduction) {
    run("key Enter\ntext Volumen\nkey Enter\ntext 300\nkey Enter\n"
        "key Enter\ntext Abzug-Vol.\nkey Enter\ntext 50\nkey Enter\n" +
            std::string(kForward),
        {{10, [] {
              EXPECT_EQ(line(1), "   1                     Volumen                                   300.00");
              EXPECT_EQ(line(2), "   2                     Abzug-Vol.                                -50.00");
              EXPECT_EQ(colours(kFirstRow, kVolumeCol + 4), "6/5");  // entered
              EXPECT_EQ(cells(kFirstRow, kLengthCol, 6), "      ");
          }}});
    EXPECT_EQ(kalo.word(KALO::kWordVolumes), 2);
    EXPECT_FLOAT_EQ(kalo.real(kRealV), 250.0F);
    EXPECT_FLOAT_EQ(kalo.vol_value(1, 5), 1.0F);
}

TEST_F(Kln2vTest, DeductionsThatCancelCannotBeLeftForward) {
    kalo.word(KALO::kWordVolumes) = 2;
    row(1, 2, 10, 8, 2.5F, 1, 200);
    row(2, 12, 10, 8, 2.5F, 1, -200);
    // Forward: -125, still in the sheet; Esc without changes leaves at once.
    const int32_t code = run("key PgDn\nkey PgDn\nkey Enter\nkey Esc\n");
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-125});
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(vol_sheet_passed(code));
    EXPECT_EQ(kalo.word(KALO::kWordStatus) & KALO::kStatusVolume, KALO::kStatusVolume);
}

TEST_F(Kln2vTest, EscAfterChangesAsksAndYesRestoresTheRowsAndV) {
    kalo.word(KALO::kWordVolumes) = 1;
    row(1, 2, 10, 8, 2.5F, 1, 200, "Haus");
    kalo.real(kRealV) = 200.0F;
    // Width 8 to 4, Esc, "NEIN" (back to the sheet), Esc, "JA".
    const int32_t code = run("key Enter\nkey Enter\nkey Enter\ntext 4\nkey Enter\nkey Esc\nkey alt+N\nkey Esc\nkey Enter\n",
                             {{6, [] {
                                  EXPECT_EQ(shown(16, 20, 30), "Die Eingaben wurden geändert.");
                                  save_picture("kln2v_leave_question");
                              }},
                              {7, [] { EXPECT_EQ(shown(kB, kSumCol, 28), " Volumen   V =    100.00 m3"); }}});
    EXPECT_EQ(code, 3);
    EXPECT_FLOAT_EQ(kalo.vol_value(1, 2), 8.0F);
    EXPECT_FLOAT_EQ(kalo.vol_value(1, 4), 200.0F);
    EXPECT_FLOAT_EQ(kalo.real(kRealV), 200.0F);
}

TEST_F(Kln2vTest, InsertAndDeleteButtons) {
    rows(3);
    // Row 2 (past the three fields of row 1): delete; the rows move up and
    // the new row stands behind them. Back to row 1: insert doubles it.
    // Esc, "JA": the three rows as they were.
    run("key Enter\nkey Enter\nkey Enter\nkey alt+W\nkey Up\nkey alt+E\nkey Esc\nkey Enter\n",
        {{4, [] {
              EXPECT_EQ(line(2).substr(0, 4), "   2");
              EXPECT_EQ(line(2).substr(65), "    3.00");
              EXPECT_EQ(line(3).substr(0, 4), "  =>");
              EXPECT_EQ(shown(kB, kSumCol, 28), " Volumen   V =      4.00 m3");
          }},
         {6, [] {
              EXPECT_EQ(line(1).substr(65), "    1.00");
              EXPECT_EQ(line(2).substr(65), "    1.00");
              EXPECT_EQ(line(3).substr(65), "    3.00");
              EXPECT_EQ(line(4).substr(0, 4), "  =>");
              EXPECT_EQ(shown(kB, kSumCol, 28), " Volumen   V =      5.00 m3");
              save_picture("kln2v_inserted");
          }}});
    EXPECT_EQ(kalo.word(KALO::kWordVolumes), 3);
    EXPECT_FLOAT_EQ(kalo.vol_value(2, 4), 2.0F);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{});
}

TEST_F(Kln2vTest, InsertAndDeleteRefusals) {
    struct Case {
        int32_t n;
        const char* key;
        int32_t message;
    };
    // Insert from 98 rows on; insert and delete on the new row of an empty
    // sheet.
    for (const Case& c : std::vector<Case>{{98, "alt+E", -4}, {0, "alt+E", -2}, {0, "alt+W", -1}}) {
        fresh_screen();
        kalo.word(KALO::kWordNormalTemps) = 1;
        rows(c.n);
        run(std::string("key ") + c.key + "\nkey Esc\n");
        EXPECT_EQ(shown_entries(), std::vector<int32_t>{c.message}) << c.n << " " << c.key;
        EXPECT_EQ(kalo.word(KALO::kWordVolumes), c.n);
    }
}

TEST_F(Kln2vTest, EvaluationButtonsSetTheirOwnBit) {
    kalo.word(KALO::kWordEvaluation) = 6;
    rows(1);
    run("key alt+V\nkey alt+V\nkey alt+A\nkey alt+V\n" + std::string(kForward),
        {{0, [] { EXPECT_EQ(colours(kB, 70), "12/13"); }},
         {1, [] {
              EXPECT_EQ(kalo.word(KALO::kWordEvaluation), 4);
              EXPECT_EQ(colours(kB, 60), "12/13");
              EXPECT_EQ(colours(kB, 70), "7/8");
          }},
         {2, [] { EXPECT_EQ(kalo.word(KALO::kWordEvaluation), 4); }},
         {3, [] { EXPECT_EQ(kalo.word(KALO::kWordEvaluation), 2); }}});
    EXPECT_EQ(kalo.word(KALO::kWordEvaluation), 4);
}

TEST_F(Kln2vTest, LowTemperaturesShowAnEmptyFieldInPlaceOfTheEvaluation) {
    kalo.word(KALO::kWordNormalTemps) = 0;
    rows(1);
    run("key alt+V\n" + std::string(kForward), {{0, [] {
                                                      EXPECT_EQ(shown(kB, 46, 30), "");
                                                      save_picture("kln2v_low");
                                                  }}});
    EXPECT_EQ(kalo.word(KALO::kWordEvaluation), 0);
}

TEST_F(Kln2vTest, LeavingForwardFromTheNewRowKeepsItWhenItGivesAVolume) {
    struct Case {
        const char* steps;
        int32_t n;
        float v;
    };
    const std::vector<Case> cases{
        // 10 x 8 x 2.5, then PgDn in the count field: the row is kept.
        {"text Haus\nkey Enter\nkey Enter\ntext 10\nkey Enter\ntext 8\nkey Enter\ntext 2.5\nkey Enter\n", 1, 200.0F},
        // Only a text: no volume, the new row stays a new row.
        {"text Haus\nkey Enter\n", 0, 0.0F},
    };
    for (const Case& c : cases) {
        fresh_screen();
        kalo.word(KALO::kWordNormalTemps) = 1;
        const int32_t code = run(std::string(c.steps) + kForward);
        EXPECT_EQ(code, 1) << c.steps;
        EXPECT_EQ(kalo.word(KALO::kWordVolumes), c.n) << c.steps;
        EXPECT_FLOAT_EQ(kalo.real(kRealV), c.v) << c.steps;
    }
}

TEST_F(Kln2vTest, AKindOutsideTheSetShowsBlankUntilChosenAgain) {
    kalo.word(KALO::kWordVolumes) = 1;
    row(1, 7, 1, 1, 1, 1, 50, "Alt");
    // Enter on the blank kind is refused; a typed name is taken.
    run("key Enter\nkey Enter\ntext Quader\nkey Enter\nkey Esc\nkey Enter\n",
        {{0, [] { EXPECT_EQ(shown(kFirstRow, kKindCol, 12), ""); }},
         {2, [] { EXPECT_EQ(kalo.vol_kind(1), 7); }},
         {4, [] {
              EXPECT_EQ(kalo.vol_kind(1), 2);
              EXPECT_EQ(shown(kFirstRow, kKindCol, 12), "Quader");
          }}});
    EXPECT_EQ(kalo.vol_kind(1), 7);  // Esc, "JA": as it was
}

// ---- bad input ---------------------------------------------------------------

TEST_F(Kln2vTest, AFullTableShowsEveryRowAndPreparesNone) {
    rows(100);
    // To the last row and out: 100 rows, none behind them.
    const int32_t code = run("key End\n" + std::string(kForward));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(tabelle_area.lines, 100);
    EXPECT_EQ(kalo.word(KALO::kWordVolumes), 100);
    EXPECT_FLOAT_EQ(kalo.real(kRealV), 5050.0F);
}

TEST_F(Kln2vTest, VolumesThatAreNotNumbersShowDashesAndStopTheWayOut) {
    kalo.word(KALO::kWordVolumes) = 3;
    given(1, 1, 100.0F);
    row(2, 2, kNaN, 2, 2, 1, kNaN);
    given(3, 12, -kInf);
    kalo.word(KALO::kWordEvaluation) = 0;
    const int32_t code = run(std::string(kForward) + "key Enter\nkey Esc\n",
                             {{0, [] {
                                  EXPECT_EQ(shown(kFirstRow + 1, kVolumeCol, 8), "--------");
                                  EXPECT_EQ(shown(kB, kSumCol, 28), " Volumen   V =    100.00 m3");
                              }}});
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-34});
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(std::isfinite(kalo.real(kRealV)));
    EXPECT_EQ(kalo.word(KALO::kWordEvaluation), 2);
}

TEST_F(Kln2vTest, AnEmptySheetLeftForwardDoesNotPass) {
    const int32_t code = run(kForward);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(vol_sheet_passed(code));
    EXPECT_EQ(kalo.word(KALO::kWordStatus) & KALO::kStatusVolume, 0);
    EXPECT_EQ(kalo.word(KALO::kWordVolumes), 0);
}

}  // namespace
}  // namespace kalon1_test
