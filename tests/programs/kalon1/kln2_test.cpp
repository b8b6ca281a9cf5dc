// The building envelope: the row arithmetic as tables (types from the
// components, the new row, completing rows up to the end of the table,
// insert and delete with the moves of the area-sheet runs, the fields'
// codes and names, A, V and A/V), the balance options and the exit notes.
#include "programs/kalon1/kln2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/layout.h"
#include "framework/screen/lmknop.h"
#include "kalon1_screen_fixture.h"

namespace kalon1_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Component c with the type bit of type t (0: none) and the window flag.
void component(int32_t c, int32_t t, bool window = false) {
    kalo.word(KALO::kWordComponents) = std::max(kalo.word(KALO::kWordComponents), c);
    kalo.type_bits(c) = KALO::type_bit(t);
    kalo.kind_flags(c) = window ? KALO::kKindWindow : 0;
    kalo.comp_name(c) = Text<23>("BAUTEIL " + std::to_string(c));
}
// Surface s of component c with area a and m sheet rows from row first.
void put_surface(int32_t s, int32_t c, float a, int32_t first = 1, int32_t m = 0) {
    kalo.surf_word(s, KALO::kSurfComponent) = c;
    kalo.surf_word(s, KALO::kSurfType) = K2typ(c);
    kalo.surf_word(s, KALO::kSurfClass) = 1;
    kalo.surf_word(s, KALO::kSurfOrient) = 1;
    kalo.surf_word(s, KALO::kSurfFirstRow) = first;
    kalo.surf_word(s, KALO::kSurfRows) = m;
    kalo.surf_value(s, 1) = a;
    kalo.surf_text(s) = Text<15>("FLAECHE " + std::to_string(s));
}
// n surfaces of component 1, surface s with area s and rows[s-1] sheet
// rows; the sheet rows carry their surface number and position as area.
void surfaces(int32_t n, const std::vector<int32_t>& rows = {}) {
    kalo.word(KALO::kWordSurfaces) = n;
    int32_t first = 1;
    for (int32_t s = 1; s <= n; ++s) {
        const int32_t m = s <= static_cast<int32_t>(rows.size()) ? rows[static_cast<std::size_t>(s - 1)] : 0;
        put_surface(s, 1, static_cast<float>(s), first, m);
        for (int32_t r = 0; r < m; ++r) kalo.area_value(first + r, 4) = static_cast<float>(s * 100 + r);
        first += m;
    }
    if (n > 0) kalo.word(KALO::kWordStatus) |= KALO::kStatusEnvelope;
    env_prepare_new_row();
}

class EnvelopeRows : public ::testing::Test {
protected:
    void SetUp() override {
        kalo.reset();
        kalo.word(KALO::kWordNormalTemps) = 1;
        component(1, 1);
    }
    void TearDown() override { kalo.reset(); }
};

TEST_F(EnvelopeRows, TypesFollowTheHighestBitAndTypeTenIsLockedUnderNormalTemperatures) {
    kalo.word(KALO::kWordComponents) = 3;
    kalo.type_bits(2) = KALO::type_bit(1) | KALO::type_bit(5);
    kalo.type_bits(3) = KALO::type_bit(10);
    EXPECT_EQ(K2typ(1), 1);
    EXPECT_EQ(K2typ(2), 5);
    EXPECT_EQ(K2typ(3), 10);
    EXPECT_EQ(K2typ(0), 0);
    EXPECT_EQ(K2typ(51), 0);
    EXPECT_EQ(env_open_type(3), 11);
    EXPECT_TRUE(env_component_locked(3));
    EXPECT_FALSE(env_component_usable(3));
    kalo.word(KALO::kWordNormalTemps) = 0;
    EXPECT_EQ(env_open_type(3), 10);
    EXPECT_TRUE(env_component_usable(3));

    // A component chosen in a row keeps type 10; reopening makes it 11.
    kalo.word(KALO::kWordNormalTemps) = 1;
    surfaces(1);
    env_set_component(1, 3);
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfType), 10);
    env_set_types();
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfType), 11);
}

TEST_F(EnvelopeRows, AnUnusableComponentListIsToldAndNeverCopiedIntoTheNewRow) {
    kalo.word(KALO::kWordComponents) = 0;
    EXPECT_EQ(env_list_check(), -5);
    kalo.word(KALO::kWordComponents) = 2;
    kalo.type_bits(1) = 0;
    kalo.type_bits(2) = KALO::type_bit(10);
    EXPECT_EQ(env_list_check(), -138);
    component(3, 6);
    EXPECT_EQ(env_list_check(), 0);
    EXPECT_EQ(env_first_usable(), 3);

    // Row n built of the locked component: the new row takes the first usable.
    kalo.word(KALO::kWordSurfaces) = 1;
    put_surface(1, 2, 5.0F);
    env_prepare_new_row();
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfComponent), 3);
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfType), 6);
    // An empty list starts with row 1 and the first usable component.
    kalo.word(KALO::kWordSurfaces) = 0;
    env_prepare_new_row();
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfComponent), 3);
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfFirstRow), 1);
}

TEST_F(EnvelopeRows, TheNewRowFollowsRowNAndCompletingStopsAt199) {
    component(2, 5, true);
    surfaces(2, {3, 2});
    kalo.surf_word(2, KALO::kSurfComponent) = 2;
    kalo.surf_word(2, KALO::kSurfType) = 5;
    kalo.surf_word(2, KALO::kSurfClass) = 3;
    kalo.surf_word(2, KALO::kSurfOrient) = 7;
    env_prepare_new_row();
    EXPECT_EQ(kalo.surf_word(3, KALO::kSurfComponent), 2);
    EXPECT_EQ(kalo.surf_word(3, KALO::kSurfType), 5);
    EXPECT_EQ(kalo.surf_word(3, KALO::kSurfClass), 1);
    EXPECT_EQ(kalo.surf_word(3, KALO::kSurfOrient), 1);
    EXPECT_EQ(kalo.surf_word(3, KALO::kSurfFirstRow), 6);
    EXPECT_EQ(kalo.surf_word(3, KALO::kSurfRows), 0);
    EXPECT_EQ(kalo.surf_text(3), Text<15>());

    struct Case {
        int32_t n, shown;
        bool new_row;
    };
    for (const Case& c : {Case{0, 1, true}, Case{198, 199, true}, Case{199, 199, false}, Case{200, 200, false}}) {
        kalo.word(KALO::kWordSurfaces) = c.n;
        EXPECT_EQ(env_rows_shown(), c.shown) << c.n;
        EXPECT_EQ(env_has_new_row(), c.new_row) << c.n;
    }
    // Completing the 199th surface prepares nothing behind it; 200 surfaces
    // from a file stay 200 and nothing touches a row 201.
    surfaces(198);
    env_complete_new_row();
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 199);
    kalo.surf_value(200, 1) = 7.0F;
    env_complete_new_row();
    env_prepare_new_row();
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 199);
    EXPECT_EQ(kalo.surf_value(200, 1), 7.0F);
    kalo.word(KALO::kWordSurfaces) = 200;
    env_complete_new_row();
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 200);
    EXPECT_EQ(env_insert(5), -4);
    EXPECT_EQ(env_delete(200), 0);
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 199);
}

TEST_F(EnvelopeRows, InsertDoublesARowWithItsSheetRunAndDeleteRemovesIt) {
    surfaces(3, {2, 3, 1});
    ASSERT_EQ(env_insert(2), 0);
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 4);
    const std::vector<int32_t> first{1, 3, 6, 9}, rows{2, 3, 3, 1};
    const std::vector<float> area{1, 2, 2, 3};
    for (int32_t s = 1; s <= 4; ++s) {
        EXPECT_EQ(kalo.surf_word(s, KALO::kSurfFirstRow), first[static_cast<std::size_t>(s - 1)]) << s;
        EXPECT_EQ(kalo.surf_word(s, KALO::kSurfRows), rows[static_cast<std::size_t>(s - 1)]) << s;
        EXPECT_EQ(kalo.surf_value(s, 1), area[static_cast<std::size_t>(s - 1)]) << s;
    }
    const std::vector<float> sheet{100, 101, 200, 201, 202, 200, 201, 202, 300};
    for (int32_t a = 1; a <= 9; ++a) EXPECT_EQ(kalo.area_value(a, 4), sheet[static_cast<std::size_t>(a - 1)]) << a;
    // The new row is prepared afresh behind the last run.
    EXPECT_EQ(kalo.surf_word(5, KALO::kSurfFirstRow), 10);
    EXPECT_EQ(kalo.surf_word(5, KALO::kSurfRows), 0);

    ASSERT_EQ(env_delete(1), 0);
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 3);
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfFirstRow), 1);
    EXPECT_EQ(kalo.surf_word(3, KALO::kSurfFirstRow), 7);
    EXPECT_EQ(kalo.area_value(1, 4), 200.0F);
    EXPECT_EQ(kalo.area_value(7, 4), 300.0F);
    EXPECT_EQ(kalo.surf_word(4, KALO::kSurfFirstRow), 8);
    EXPECT_EQ(env_next_sheet_row(), 8);

    // Deleting the last surface clears the envelope bit; word 14 is then 1.
    surfaces(1);
    ASSERT_EQ(env_delete(1), 0);
    EXPECT_EQ(kalo.word(KALO::kWordStatus) & KALO::kStatusEnvelope, 0);
    EXPECT_EQ(env_next_sheet_row(), 1);
}

TEST_F(EnvelopeRows, InsertAndDeleteRefuseTheNewRowAFullListAndAFullSheetTable) {
    EXPECT_EQ(env_insert(1), -2);  // empty list
    EXPECT_EQ(env_delete(1), -1);
    surfaces(2, {13, 13});
    EXPECT_EQ(env_insert(3), -2);  // the new row
    EXPECT_EQ(env_delete(3), -1);
    surfaces(197);
    EXPECT_EQ(env_insert(1), 0);
    EXPECT_EQ(env_insert(1), -4);  // n = 198
    // The sheet table: rows in use (the new row's own rows too) plus the
    // doubled run stay at 299.
    struct Case {
        int32_t used_by_others, m, new_row_rows, message;
    };
    for (const Case& c : {Case{273, 13, 0, 0}, Case{274, 13, 0, -128}, Case{270, 13, 4, -128}}) {
        kalo.reset();
        kalo.word(KALO::kWordNormalTemps) = 1;
        component(1, 1);
        std::vector<int32_t> rows;
        int32_t left = c.used_by_others;
        while (left > 0) {
            rows.push_back(std::min(13, left));
            left -= rows.back();
        }
        rows.push_back(c.m);
        surfaces(static_cast<int32_t>(rows.size()), rows);
        kalo.surf_word(kalo.word(KALO::kWordSurfaces) + 1, KALO::kSurfRows) = c.new_row_rows;
        EXPECT_EQ(env_insert(kalo.word(KALO::kWordSurfaces)), c.message) << c.used_by_others;
    }
}

TEST_F(EnvelopeRows, ClassesAndOrientationsFollowTheType) {
    for (int32_t t = 0; t <= 11; ++t) EXPECT_EQ(env_has_class(t), t == 1 || t == 5) << t;
    struct Case {
        int32_t type, o;
        bool allowed;
    };
    for (const Case& c : {Case{1, 4, true}, Case{1, 5, false}, Case{1, 9, false}, Case{5, 5, true},
                          Case{5, 9, true}, Case{5, 10, false}, Case{1, 0, false}}) {
        EXPECT_EQ(env_orientation_allowed(c.type, c.o), c.allowed) << c.type << " " << c.o;
    }
    // A wall with a kept code above 4 (from a file or an earlier window
    // component) gets orientation 1; a window keeps it.
    component(2, 5, true);
    component(3, 6);
    surfaces(2);
    kalo.surf_word(1, KALO::kSurfOrient) = 7;
    env_fix_orientation(1);
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfOrient), 1);
    env_set_component(2, 2);
    kalo.surf_word(2, KALO::kSurfOrient) = 8;
    kalo.surf_word(2, KALO::kSurfClass) = 3;
    env_fix_orientation(2);
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfOrient), 8);
    env_set_component(2, 1);
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfOrient), 1);
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfClass), 1);

    EXPECT_TRUE(env_asks_orientation(1));
    EXPECT_TRUE(env_asks_orientation(2));
    EXPECT_FALSE(env_asks_orientation(3));
    kalo.word(KALO::kWordNormalTemps) = 0;
    EXPECT_FALSE(env_asks_orientation(2));
    kalo.word(KALO::kWordWindowOption) = 1;
    EXPECT_TRUE(env_asks_orientation(2));
}

TEST_F(EnvelopeRows, CodesOutsideTheirSetsShowBlanksAndNamesMatchBack) {
    const Text<80> types("WAND   DACH   DECKE  BODEN  FENSTER");
    const Text<80> classes("Fc 1.0    Fc 0.7    Fc 0.6    Fc 0.5");
    const Text<80> orients("N  O  W  S  OWFN1N2N3");
    EXPECT_EQ(env_type_name(types, 1), "WAND   ");
    EXPECT_EQ(env_type_name(types, 5), "FENSTER");
    EXPECT_EQ(env_type_name(types, 0), "       ");
    EXPECT_EQ(env_type_name(types, 12), "       ");
    EXPECT_EQ(env_class_name(classes, 2), "Fc 0.7 ");
    EXPECT_EQ(env_class_name(classes, 5), "       ");
    EXPECT_EQ(env_orientation_name(orients, 4), "S  ");
    EXPECT_EQ(env_orientation_name(orients, 10), "   ");
    EXPECT_EQ(env_class_of(classes, "Fc 0.6"), 3);
    EXPECT_EQ(env_class_of(classes, "XX"), 0);
    EXPECT_EQ(env_orientation_of(orients, "W"), 3);
    EXPECT_EQ(env_orientation_of(orients, ""), 0);
}

TEST_F(EnvelopeRows, AreasAreCheckedAndShown) {
    struct Case {
        float a;
        int32_t message;
    };
    for (const Case& c : {Case{0.0F, -3}, Case{-1.0F, -3}, Case{0.01F, 0}, Case{99999.0F, 0},
                          Case{99999.5F, -165}, Case{-9999.5F, -165}, Case{kNaN, -165}}) {
        EXPECT_EQ(env_area_check(c.a), c.message) << c.a;
    }
    EXPECT_EQ(env_area_text(25.0F), "   25.00");
    EXPECT_EQ(env_area_text(123456.0F), fmt_line("(e8.3)", 123456.0F));
    EXPECT_EQ(env_value_text(1.5F, true), "    1.50");
    EXPECT_EQ(env_value_text(1.5F, false), "--------");
    EXPECT_EQ(env_value_text(kNaN, true), "--------");
}

TEST_F(EnvelopeRows, AreaOverVolumeNeedsBothBitsAndAVolume) {
    surfaces(3);
    EXPECT_FLOAT_EQ(env_area_sum(), 6.0F);
    kalo.surf_value(2, 1) = kNaN;
    EXPECT_FLOAT_EQ(env_area_sum(), 4.0F);
    kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope | KALO::kStatusVolume;
    kalo.real(54) = 0.0F;  // V = 0 from a file with the volume bit
    EXPECT_FALSE(env_av_shown());
    kalo.real(54) = 0.0001F;
    EXPECT_TRUE(env_av_shown());
    kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
    EXPECT_FALSE(env_av_shown());
}

TEST_F(EnvelopeRows, TheFourOptionsActAsOneChoice) {
    EXPECT_TRUE(env_press_option(17));
    EXPECT_EQ(kalo.word(17), 1);
    EXPECT_TRUE(env_press_option(19));
    EXPECT_EQ(kalo.word(17), 0);
    EXPECT_EQ(kalo.word(19), 1);
    EXPECT_FALSE(env_press_option(19));  // no way to switch all off
    EXPECT_EQ(kalo.word(19), 1);
    EXPECT_EQ(kalo.word(12) + kalo.word(17) + kalo.word(18), 0);

    const Text<80> line("Lueftungsanlage mit WRG");
    const std::string at80 = env_option17_label(line, 80.0F);
    EXPECT_EQ(at80.size(), 35U);
    EXPECT_EQ(at80.substr(30), "= 80 ");
    EXPECT_EQ(env_option17_label(line, 65.0F).substr(30), "     ");
    EXPECT_EQ(env_percent_check(-1.0F), -133);
    EXPECT_EQ(env_percent_check(100.5F), -133);
    EXPECT_EQ(env_percent_check(100.0F), 0);
    EXPECT_EQ(env_percent_check(kNaN), -133);
}

TEST_F(EnvelopeRows, ExitNotesFollowTheSharesTheMeanKAndTheOptions) {
    // One window facade east (2): g 0.5, z 1.0 on 10 m2 of 10 m2.
    component(2, 5, true);
    kalo.layer_value(2, 1, KALO::kLvWindowG) = 0.5F;
    kalo.comp_value(2, KALO::kRField) = 1.0F;
    surfaces(1);
    env_set_component(1, 2);
    kalo.surf_word(1, KALO::kSurfOrient) = 2;
    kalo.surf_value(1, 1) = 10.0F;
    kalo.real(22) = 10.0F;
    env_mean_gz();
    EXPECT_FLOAT_EQ(kalo.real(26), 0.5F);
    EXPECT_FLOAT_EQ(kalo.real(27), 0.0F);  // no divisor
    EXPECT_FLOAT_EQ(kalo.real(36), 0.0F);

    struct Case {
        float share, gz_scale;
        int32_t word2, summer;
        std::vector<int32_t> notes;
    };
    const std::vector<Case> cases{
        {0.6F, 1.0F, 0, 0, {-110}},  // 0.6 x 0.5 = 0.3 with a share above 0.5
        {0.6F, 1.0F, 1, 0, {-47}},
        {0.45F, 1.2F, 0, 0, {}},     // 0.45 x 0.6 = 0.27: only the second case warns
        {0.45F, 1.2F, 1, 0, {-47}},
        {0.6F, 1.0F, 0, 1, {}},      // the summer check was chosen
    };
    for (const Case& c : cases) {
        kalo.real(24) = c.share;
        kalo.comp_value(2, KALO::kRField) = c.gz_scale;
        kalo.word(KALO::kWordWindowOption) = c.word2;
        kalo.word(KALO::kWordSummerDone) = c.summer;
        EXPECT_EQ(env_exit_notes(), c.notes) << c.share << " " << c.word2 << " " << c.summer;
    }
    kalo.word(KALO::kWordSummerDone) = 1;
    kalo.real(71) = 1.2F;
    kalo.word(KALO::kWordOption4) = 1;
    kalo.word(KALO::kWordOption6) = 1;
    EXPECT_EQ(env_exit_notes(), (std::vector<int32_t>{-48, -145}));
    kalo.word(KALO::kWordEnvelopeOption) = 1;
    EXPECT_EQ(env_exit_notes(), (std::vector<int32_t>{-48}));
    kalo.word(KALO::kWordEnvelopeOption) = 0;
    // Under low temperatures with word 2 = 0 nothing is checked.
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.word(KALO::kWordWindowOption) = 0;
    EXPECT_EQ(env_exit_notes(), std::vector<int32_t>{});
}

}  // namespace
}  // namespace kalon1_test


namespace kalon1_test {
namespace {

// Places (mask 20: L = 2, first list row 6, button row B = 13).
constexpr int32_t kFirst = 6, kB = 13;

class Kln2Test : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        kalo.word(KALO::kWordNormalTemps) = 1;
        component(1, 1);
        kalo.comp_name(1) = Text<23>("AUSSENWAND");
        component(2, 5, true);
        kalo.comp_name(2) = Text<23>("FENSTER HOLZ");
        kalo.layer_value(2, 1, KALO::kLvWindowG) = 0.6F;
        kalo.comp_value(2, KALO::kRField) = 1.0F;
        component(3, 6);
        kalo.comp_name(3) = Text<23>("DACH");
        kalo.word(KALO::kWordVolumes) = 1;
        kalo.vol_kind(1) = 1;
        kalo.vol_value(1, 4) = 200.0F;
        kalo.word(KALO::kWordStatus) = KALO::kStatusVolume;
        kalo.word(KALO::kWordEvaluation) = 2;
        surfaces(3);
        env_set_component(2, 2);
        kalo.surf_word(2, KALO::kSurfOrient) = 4;
        env_set_component(3, 3);
        kalo.surf_text(1) = Text<15>("WAND NORD");
        kalo.surf_value(1, 1) = 25.0F;
        kalo.surf_value(2, 1) = 4.0F;
        kalo.surf_value(3, 1) = 80.0F;
    }
    int32_t run(std::string_view steps, std::map<int32_t, std::function<void()>> checks = {}) {
        int32_t code = -1;
        run_screen(steps, std::move(checks), [&code] { Kln2(code); });
        EXPECT_TRUE(shell_.missing().empty()) << shell_.missing().size();
        return code;
    }
    static std::string line(int32_t r) { return shown(kFirst + r - 1, 3, 72); }
};

TEST_F(Kln2Test, OpensWithTheRowsTheValuesAndTheNewRowAndLeavesWithEsc) {
    const int32_t code = run("key Esc\n", {{0, [] {
                                                EXPECT_EQ(line(1).substr(0, 3), "  1");
                                                EXPECT_NE(line(1).find("WAND NORD"), std::string::npos);
                                                EXPECT_NE(line(2).find("FENSTER HOLZ"), std::string::npos);
                                                EXPECT_EQ(line(4).substr(0, 3), " =>");
                                                EXPECT_EQ(shown(17, 6, 8), "  109.00");
                                                EXPECT_EQ(shown(16, 6, 8), "  200.00");
                                                EXPECT_EQ(shown(17, 24, 8), "     .55");
                                                save_picture("kln2_normal");
                                            }}});
    EXPECT_EQ(code, 3);
    EXPECT_EQ(kalo.word(KALO::kWordAreaRows), 1);
    EXPECT_EQ(kalo.surf_word(4, KALO::kSurfComponent), 3);  // the new row follows row 3
}

TEST_F(Kln2Test, RefusalsOfTheButtonsTheAreaAndTheWayOut) {
    struct Case {
        int32_t n, volumes;
        std::string steps;
        std::vector<int32_t> messages;
        int32_t code;
    };
    const std::vector<Case> cases{
        {0, 1, "key alt+E\nkey Esc\n", {-2}, 3},              // insert in an empty list
        {0, 1, "key alt+N\nkey Esc\n", {-1}, 3},              // delete on the new row
        {198, 1, "key alt+E\nkey Esc\n", {-4}, 3},            // no room for another row
        {0, 1, "key PgDn\nkey PgDn\nkey Esc\n", {-30}, 3},   // forward without surfaces
        // Forward without volume rows: the volume sheet opens; left with Esc
        // it does not lead on, the list comes back.
        {3, 0, "key PgDn\nkey PgDn\nkey Esc\nkey Esc\n", {-29}, 3},
        // The area of row 1: 0 is refused, then 99999.5, then 12 is taken.
        {3, 1, "key Enter\nkey Enter\nkey Enter\nkey Enter\ntext 0\nkey Enter\ntext 99999.5\nkey Enter\n"
               "text 12\nkey Enter\nkey Esc\n", {-3, -165}, 3},
    };
    for (const Case& c : cases) {
        fresh_screen();
        SetUp();
        surfaces(c.n);
        kalo.word(KALO::kWordVolumes) = c.volumes;
        if (c.volumes == 0) kalo.word(KALO::kWordStatus) &= ~KALO::kStatusVolume;
        EXPECT_EQ(run(c.steps), c.code) << c.steps;
        EXPECT_EQ(shown_entries(), c.messages) << c.steps;
        EXPECT_EQ(kalo.word(KALO::kWordSurfaces), c.n) << c.steps;
    }
    EXPECT_FLOAT_EQ(kalo.surf_value(1, 1), 12.0F);
    EXPECT_FLOAT_EQ(kalo.real(52), 17.0F);  // 12 + 2 + 3 (surfaces() gives areas 1, 2, 3)
}

TEST_F(Kln2Test, LeavingForwardGivesTheNotesOnceAndSetsWord14) {
    kalo.word(KALO::kWordOption6) = 1;  // without option 12: note -145
    kalo.surf_word(3, KALO::kSurfRows) = 2;  // the last surface's sheet rows 1 and 2
    const int32_t code = run("key PgDn\nkey PgDn\n");
    EXPECT_EQ(code, 1);
    // The south window (g z 0.6) is the whole facade: -110 once, then -145.
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-110, -145}));
    EXPECT_EQ(kalo.word(KALO::kWordAreaRows), 3);
}

TEST_F(Kln2Test, TheMasksKeepTheValuesAndButtonsApartAndInsideTheScreen) {
    const Text<12> file("KLNMAS.MSK");
    ASSERT_EQ(rdmsk(file, 20), rdmsk_ok);
    const int32_t p1 = mskpar(1), l = mskpar(2), p3 = mskpar(3), p5 = mskpar(5), w = mskpar(4) - 3;
    EXPECT_EQ(p1 + p3 + 2, kFirst);
    EXPECT_EQ(p1 + p3 + p5 + 2, kB);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(w, 76);
    // Row B under both layouts: delete, insert, the sunken frame, the summer
    // check and (normal temperatures) the window-method switch, each ending
    // before the next starts and inside column 80.
    for (const bool normal : {true, false}) {
        const std::vector<std::pair<int32_t, int32_t>> parts =
            normal ? std::vector<std::pair<int32_t, int32_t>>{{l + 1, 6}, {l + 7, 7}, {l + 15, 12}, {w - 47, 17}, {w - 30, 32}}
                   : std::vector<std::pair<int32_t, int32_t>>{{l + 1, 6}, {l + 7, 7}, {l + 15, 44}, {w - 15, 17}};
        for (std::size_t i = 1; i < parts.size(); ++i)
            EXPECT_GE(parts[i].first, parts[i - 1].first + parts[i - 1].second) << normal << " " << i;
        EXPECT_LE(parts.back().first + parts.back().second - 1, 80) << normal;
    }
    // The row's fields end before the scroll bar.
    EXPECT_LE(l + 73 + 3 - 1, l + mskpar(4) - 2);

    // Mask 22: the lines leave the values free (line k on row 15 + k from column 2).
    ASSERT_EQ(rdmsk(file, 22), rdmsk_ok);
    const auto free_at = [](int32_t k, int32_t from, int32_t to) {
        return std::string(msktxt(k).slice(from - 1, to - 1)) == std::string(static_cast<std::size_t>(to - from + 1), ' ');
    };
    for (const auto& [from, to] : std::vector<std::pair<int32_t, int32_t>>{{6, 13}, {18, 36}, {43, 51}, {64, 72}})
        EXPECT_TRUE(free_at(1, from, to)) << from;
    for (const auto& [from, to] : std::vector<std::pair<int32_t, int32_t>>{{6, 13}, {24, 31}, {43, 51}, {64, 72}})
        EXPECT_TRUE(free_at(2, from, to)) << from;
    EXPECT_TRUE(free_at(3, 64, 72));
    for (int32_t k : {1, 2, 3, 4, 5, 6}) EXPECT_FALSE(msktxt(k).blank()) << k;
    // Mask 27 the same under low temperatures.
    ASSERT_EQ(rdmsk(file, 27), rdmsk_ok);
    for (const auto& [from, to] : std::vector<std::pair<int32_t, int32_t>>{{6, 13}, {18, 36}, {54, 62}})
        EXPECT_TRUE(free_at(1, from, to)) << from;
    EXPECT_TRUE(free_at(2, 18, 25));
    EXPECT_TRUE(free_at(3, 18, 25));
    // Mask 28: the window of 4 x 29 inside the screen, the field inside its label.
    ASSERT_EQ(rdmsk(file, 28), rdmsk_ok);
    EXPECT_GE(mskpar(1), 2);
    EXPECT_LE(mskpar(1) + 3, 24);
    EXPECT_LE(mskpar(2) + 28, 80);
    EXPECT_EQ(msktxt(2).slice(9, 11), "   ");
    EXPECT_FALSE(msktxt(1).blank());
}

TEST_F(Kln2Test, OptionSeventeenAsksItsPercentageAndEscKeepsTheOldOne) {
    kalo.word(KALO::kWordVentReduce1) = 1;
    kalo.real(29) = 70.0F;
    // Option 17 (hot key W): the window asks 80; the label then ends in "= 80".
    int32_t code = run("key alt+W\ntext 80\nkey Enter\nkey Esc\n",
                       {{1, [] { save_picture("kln2_percent"); }},
                        {3, [] { EXPECT_EQ(shown(kB + 8, 32, 4), "= 80"); }}});
    EXPECT_EQ(code, 3);
    EXPECT_EQ(kalo.word(KALO::kWordVentSystem), 1);
    EXPECT_EQ(kalo.word(KALO::kWordVentReduce1), 0);
    EXPECT_FLOAT_EQ(kalo.real(29), 80.0F);
    // Pressing it again changes nothing and opens no window.
    code = run("key alt+W\nkey Esc\n");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(kalo.word(KALO::kWordVentSystem), 1);
    // A value above 100 is refused; Esc in the window keeps the percentage.
    kalo.word(KALO::kWordVentSystem) = 0;
    code = run("key alt+W\ntext 101\nkey Enter\ntext 90\nkey Esc\nkey Esc\n");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-133});
    EXPECT_FLOAT_EQ(kalo.real(29), 80.0F);
    EXPECT_EQ(kalo.word(KALO::kWordVentSystem), 1);
}

TEST_F(Kln2Test, TheWindowMethodSwitchToggles) {
    const int32_t code = run("key alt+F\nkey alt+F\nkey alt+F\nkey Esc\n");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(kalo.word(KALO::kWordWindowMethod), 1);
}

TEST_F(Kln2Test, AFullTableAndAnUnusableComponentList) {
    // 200 surfaces from a file: shown, no new row, and word 14 from row 200.
    surfaces(200);
    kalo.surf_word(200, KALO::kSurfRows) = 0;
    EXPECT_EQ(run("key Esc\n"), 3);
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 200);
    EXPECT_EQ(kalo.word(KALO::kWordAreaRows), 1);
    // No component may be chosen: the message, and back with 5.
    for (const auto& [components, message] : std::vector<std::pair<int32_t, int32_t>>{{0, -5}, {1, -138}}) {
        fresh_screen();
        SetUp();
        kalo.word(KALO::kWordComponents) = components;
        kalo.type_bits(1) = KALO::type_bit(10);  // locked under normal temperatures
        EXPECT_EQ(run(""), 5) << components;
        EXPECT_EQ(shown_entries(), std::vector<int32_t>{message});
    }
}

TEST_F(Kln2Test, TheNewRowOpensAfterTheLastRowAndIsCompleted) {
    // Rows 1 (wall: five fields), 2 (window: five) and 3 (roof: text,
    // component, area) taken with Enter; then the new row.
    std::string steps;
    for (int32_t k = 0; k < 13; ++k) steps += "key Enter\n";
    steps += "text NEU\nkey Enter\nkey Enter\ntext 5\nkey Enter\nkey Esc\n";
    EXPECT_EQ(run(steps, {{18, [] { save_picture("kln2_new_row"); }}}), 3);
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 4);
    EXPECT_EQ(kalo.surf_text(4), Text<15>("NEU"));
    EXPECT_FLOAT_EQ(kalo.surf_value(4, 1), 5.0F);
    EXPECT_EQ(kalo.surf_word(4, KALO::kSurfComponent), 3);
    EXPECT_EQ(kalo.surf_word(5, KALO::kSurfFirstRow), 1);
    EXPECT_FLOAT_EQ(kalo.real(52), 114.0F);
}

TEST_F(Kln2Test, AnOrientationAndAComponentAreTakenByTheirNames) {
    // Row 1 (a wall) takes "O"; row 2 gets the roof component typed as its
    // entry, which resets its window orientation.
    const std::string roof = " " + std::string(Text<23>("DACH").view()) + " Dach  ";
    const int32_t code = run("key Enter\nkey Enter\nkey Enter\ntext O\nkey Enter\nkey Enter\n"
                             "key Enter\ntext \"" + roof + "\"\nkey Enter\nkey Esc\n",
                             {{3, [] { save_picture("kln2_orientation_list"); }}});
    EXPECT_EQ(code, 3);
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfOrient), 2);
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfComponent), 3);
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfType), 6);
    EXPECT_EQ(kalo.surf_word(2, KALO::kSurfOrient), 1);  // a roof keeps no window orientation
}

TEST_F(Kln2Test, TheLowTemperatureLayoutForcesTheSolarMethodOff) {
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.word(KALO::kWordWindowMethod) = 1;
    const int32_t code = run("key Esc\n", {{0, [] {
                                                EXPECT_EQ(shown(18, 6, 8), "  200.00");
                                                EXPECT_EQ(shown(21, 18, 8), "  109.00");
                                                save_picture("kln2_low");
                                            }}});
    EXPECT_EQ(code, 3);
    EXPECT_EQ(kalo.word(KALO::kWordWindowMethod), 0);
}

}  // namespace
}  // namespace kalon1_test

namespace kalon1_test {
namespace {

// The small house of the balance reference typed through the envelope and
// its sheets.
class SmallHouseSession : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        kalo.word(KALO::kWordNormalTemps) = 1;
        add(1, "AUSSENWAND", 1, 0.4F);
        add(2, "FENSTER", 5, 1.6F);
        kalo.kind_flags(2) = KALO::kKindWindow | KALO::kKindDefined;
        kalo.layer_value(2, 1, KALO::kLvWindowG) = 0.6F;
        kalo.comp_value(2, KALO::kRField) = 1.0F;
        add(3, "DACH", 6, 0.25F);
        add(4, "BODEN", 2, 0.5F);
        kalo.word(KALO::kWordSurfaces) = 0;
        kalo.word(KALO::kWordVolumes) = 0;
        env_prepare_new_row();
    }
    static void add(int32_t c, const char* name, int32_t type, float k) {
        kalo.word(KALO::kWordComponents) = std::max(kalo.word(KALO::kWordComponents), c);
        kalo.type_bits(c) = KALO::type_bit(type);
        kalo.kind_flags(c) = KALO::kKindDefined;
        kalo.comp_name(c) = Text<23>(name);
        kalo.comp_value(c, KALO::kK) = k;
    }
    // The component field's entry of component c: its name and type name.
public:
    static std::string entry(const char* name, const char* type) {
        return "text \" " + std::string(Text<23>(name).view()) + " " + type + "\"\n";
    }

protected:
    using Cells = std::map<std::pair<int32_t, int32_t>, std::string>;
    static void expect_cells(const Cells& cells, int32_t verdict) {
        for (const auto& [at, text] : cells) {
            const auto [row, col] = at;
            EXPECT_EQ(cell_shadow()->text(row, col, static_cast<int32_t>(text.size())), text)
                << "row " << row << ", column " << col;
        }
        EXPECT_EQ(shown(23, 48, 23).find(verdict == 20 ? "Nachweis erfüllt" : "Nachweis nicht erfüllt") !=
                      std::string::npos,
                  true)
            << shown(23, 48, 23);
    }
    int32_t run(std::string_view steps, std::map<int32_t, std::function<void()>> checks = {}) {
        int32_t code = -1;
        run_screen(steps, std::move(checks), [&code] { Kln2(code); });
        EXPECT_TRUE(shell_.missing().empty()) << shell_.missing().size();
        return code;
    }
};

int32_t script_lines(const std::string& s) { return static_cast<int32_t>(std::count(s.begin(), s.end(), '\n')); }

// The rows of the small house: the south wall from the area sheet (10 x 2.5
// less its 2 x 1.5 window), three more walls, two windows, the roof and the
// floor; then the volume sheet (10 x 8 x 2.5 less 1 x 2 x 2.5) from its
// button on volume_row.
std::string small_house_rows(const char* floor_type, int32_t volume_row, bool orientations = true) {
    auto row = [](const std::string& text, const std::string& component, const std::string& rest) {
        return "text \"" + text + "\"\nkey Enter\n" + component + "key Enter\n" + rest;
    };
    // A wall's or window's class f = 1,0, and its orientation where it is asked.
    auto side = [orientations](const char* o) {
        return "key Enter\n" + (orientations ? "text " + std::string(o) + "\nkey Enter\n" : std::string());
    };
    std::string s =
        row("WAND SUED", "", side("S") + "key alt+A\n"
            "text Wand\nkey Enter\ntext Rechteck\nkey Enter\ntext 10\nkey Enter\ntext 2.5\nkey Enter\nkey Enter\n"
            "text Fenster\nkey Enter\ntext Abz.Rechteck\nkey Enter\ntext 2\nkey Enter\ntext 1.5\nkey Enter\nkey Enter\n"
            "key PgDn\nkey PgDn\n");
    s += row("WAND NORD", "", side("N") + "text 25\nkey Enter\n");
    s += row("WAND OST", "", side("O") + "text 20\nkey Enter\n");
    s += row("WAND WEST", "", side("W") + "text 18.5\nkey Enter\n");
    s += row("FENSTER SUED", SmallHouseSession::entry("FENSTER", "Fenst."), side("S") + "text 3\nkey Enter\n");
    s += row("FENSTER WEST", "", side("W") + "text 1.5\nkey Enter\n");
    s += row("DACH", SmallHouseSession::entry("DACH", "Dach  "), "text 80\nkey Enter\n");
    s += row("BODEN", SmallHouseSession::entry("BODEN", floor_type), "text 80\nkey Enter\n");
    s += "click " + std::to_string(volume_row) + " 25\n"
         "text Haus\nkey Enter\nkey Enter\ntext 10\nkey Enter\ntext 8\nkey Enter\ntext 2.5\nkey Enter\nkey Enter\n"
         "text Treppe\nkey Enter\ntext Abzug-Quader\nkey Enter\ntext 1\nkey Enter\ntext 2\nkey Enter\ntext 2.5\n"
         "key Enter\nkey Enter\nkey PgDn\nkey PgDn\n";
    return s;
}

// Normal internal temperatures: the floor against the soil (type 2); option
// 17 at 80 %, then the window-method switch. The cells are those
// balance_reference.py works out for the session house.
TEST_F(SmallHouseSession, NormalTemperaturesAgainstTheReference) {
    const std::string rows = small_house_rows("Erdr. ", 16);
    const std::string option = rows + "key alt+W\ntext 80\nkey Enter\n";
    const std::string method = option + "key alt+F\n";
    const SmallHouseSession::Cells solar = {{{16, 43}, "  6501.60"}, {{16, 64}, "  2316.79"}, {{17, 43}, "  1560.00"},
                         {{17, 64}, "   445.05"}, {{18, 64}, "  5931.50"}, {{21, 45}, " 95.06"},
                         {{21, 52}, "<"},         {{21, 53}, "100.02"}};
    const SmallHouseSession::Cells keq = {{{16, 43}, "  6013.98"}, {{16, 64}, "  2316.79"}, {{17, 43}, "  1560.00"},
                       {{17, 64}, " --------"}, {{18, 64}, "  5937.69"}, {{21, 45}, " 95.16"},
                       {{21, 52}, "<"},         {{21, 53}, "100.02"}};
    const int32_t code = run(method + "key Esc\n",
                             {{script_lines(option), [&solar] {
                                   expect_cells(solar, 20);
                                   save_picture("kln2_small_house");
                               }},
                              {script_lines(method), [&keq] { expect_cells(keq, 20); }}});
    EXPECT_EQ(code, 3);
    ASSERT_EQ(kalo.word(KALO::kWordSurfaces), 8);
    EXPECT_EQ(kalo.surf_text(1), Text<15>("WAND SUED"));
    EXPECT_EQ(kalo.surf_word(1, KALO::kSurfRows), 2);
    EXPECT_FLOAT_EQ(kalo.surf_value(1, 1), 22.0F);
    const int32_t types[] = {1, 1, 1, 1, 5, 5, 6, 2}, orients[] = {4, 1, 2, 3, 4, 3, 1, 1};
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_EQ(kalo.surf_word(i, KALO::kSurfType), types[i - 1]) << i;
        EXPECT_EQ(kalo.surf_word(i, KALO::kSurfOrient), orients[i - 1]) << i;
    }
    EXPECT_FLOAT_EQ(kalo.real(52), 250.0F);
    EXPECT_FLOAT_EQ(kalo.real(54), 195.0F);
    EXPECT_FLOAT_EQ(kalo.real(29), 80.0F);
    EXPECT_EQ(kalo.word(KALO::kWordVentSystem), 1);
    EXPECT_EQ(kalo.word(KALO::kWordWindowMethod), 1);
    EXPECT_TRUE(shown_entries().empty());
}

// Low internal temperatures: the floor on the ground (type 10) takes
// 2.33 / 80^(1/3), held at 0.5; Q_T and Q'_T against the reference.
TEST_F(SmallHouseSession, LowTemperaturesWithAFloorOnTheGround) {
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.type_bits(4) = KALO::type_bit(10);
    const std::string rows = small_house_rows("Boden ", 18, false);
    const int32_t code = run(rows + "key Esc\n", {{script_lines(rows), [] {
                                                       expect_cells({{{18, 54}, "  2322.00"},
                                                                     {{21, 45}, " 11.91"},
                                                                     {{21, 52}, "<"},
                                                                     {{21, 53}, " 19.00"}},
                                                                    20);
                                                       save_picture("kln2_small_house_low");
                                                   }}});
    EXPECT_EQ(code, 3);
    ASSERT_EQ(kalo.word(KALO::kWordSurfaces), 8);
    EXPECT_EQ(kalo.surf_word(8, KALO::kSurfType), 10);
    EXPECT_FLOAT_EQ(kalo.surf_value(8, 3), 0.5F);
    EXPECT_TRUE(shown_entries().empty());
}

}  // namespace
}  // namespace kalon1_test
