/*
 * Covers what surrounds the mask area: the numbered state words behind Lmgpma, the clock field and
 * status line in row 25, and two helpers for blank-separated integers. Storing a clock mode
 * through Lmgpma redraws the field at once, and Lmtime redraws it later when its text has changed.
 * Eas draws the status line, guided by status_line_state in skd_mqw. The time comes from a
 * replaceable clock, so the expected texts are fixed.
 */
#include "framework/screen/lmstat.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "incl/chain_state.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "platform/qwin/screen.h"

namespace {

class LmstatTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        skd_pos.reset();
        lmimage_reset();
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        // The clock reads now_ through this, so TearDown has to remove it before the fixture is
        // destroyed.
        set_lmtime_clock([this] { return now_; });
    }
    void TearDown() override { set_lmtime_clock({}); }

    static std::string text(int32_t row, int32_t col, int32_t len) { return cell_shadow()->text(row, col, len); }
    static const Cell& at(int32_t row, int32_t col) { return cell_shadow()->at(row, col); }

    ClockReading now_{9, 5, 3, 7, 3, 2024};
};

TEST_F(LmstatTest, GetAndPutReachTheMaskStateWords) {
    // Operation 1 stores and 0 reads. Each item gets its own number, so the fields checked below
    // show which word it reached: field_row holds 46 and is therefore item 6.
    for (const int32_t item : {1, 3, 4, 6, 7, 8, 9, 10}) {
        int32_t v = 40 + item;
        Lmgpma(1, item, v);
        int32_t got = 0;
        Lmgpma(0, item, got);
        EXPECT_EQ(got, 40 + item) << item;
    }
    EXPECT_EQ(skd_mqw.field_row, 46);
    EXPECT_EQ(skd_mqw.status_line_state, 48);
    EXPECT_EQ(skd_mqw.mouse_y, 50);

    int32_t v = 5;
    Lmgpma(1, 2, v);
    Lmgpma(2, 2, v);
    EXPECT_EQ(v, 0);

    int32_t colour = 0;
    Lmgpma(0, 101, colour);
    EXPECT_EQ(colour, skd_mqw.colour[0]);
    Lmgpma(0, 119, colour);
    EXPECT_EQ(colour, skd_mqw.colour[18]);
    const auto table = skd_mqw.colour;
    int32_t nine = 9;
    // Items 101 to 119 read the colour table, but storing through them leaves it as it was.
    Lmgpma(1, 101, nine);
    EXPECT_EQ(skd_mqw.colour, table);

    for (const int32_t item : {0, 11, 100, 120, -1}) {
        int32_t unchanged = 777;
        Lmgpma(0, item, unchanged);
        EXPECT_EQ(unchanged, 777) << item;
    }
}

TEST_F(LmstatTest, ClockModeShowsLabelOnceThenTheTime) {
    int32_t mode = 3;
    Lmgpma(1, mask_item_clock_mode, mode);
    EXPECT_EQ(text(25, 2, 10), " BERECHNG ");
    EXPECT_EQ(at(25, 3).fg, 7);
    // A label lasts for one showing: the word has already gone back from 3 to clock_time, so the
    // next Lmtime writes the time over it.
    Lmgpma(0, mask_item_clock_mode, mode);
    EXPECT_EQ(mode, clock_time);
    Lmtime();
    EXPECT_EQ(text(25, 2, 10), " 09:05:03 ");

    mode = 1;
    Lmgpma(1, mask_item_clock_mode, mode);
    EXPECT_EQ(text(25, 2, 10), "07.03.2024");

    // The same label set twice in a row still gives way to the clock.
    mode = 2;
    Lmgpma(1, mask_item_clock_mode, mode);
    Lmgpma(1, mask_item_clock_mode, mode);
    EXPECT_EQ(text(25, 2, 10), " LADE PRG ");
    EXPECT_EQ(skd_mqw.clock_mode, clock_time);
}

TEST_F(LmstatTest, ClockFieldTexts) {
    const ClockReading t{23, 59, 7, 31, 12, 1999};
    EXPECT_EQ(clock_field_text(0, t), " 23:59:07 ");
    EXPECT_EQ(clock_field_text(1, t), "31.12.1999");
    EXPECT_EQ(clock_field_text(4, t), " LESE DAT ");
    EXPECT_EQ(clock_field_text(5, t), " AUSDRUCK ");
    EXPECT_EQ(clock_field_text(6, t), "");
    EXPECT_EQ(clock_field_text(-1, t), "");
}

TEST_F(LmstatTest, ClockFieldIsDrawnOnlyWhenItsTextChanges) {
    Lmtime();
    // Put straight into the shadow as a marker. It survives an Lmtime with unchanged time text,
    // and goes when the second changes or lmtime_forget drops the remembered text.
    cell_shadow()->put_text(25, 2, "X", 3, 3);
    Lmtime();
    EXPECT_EQ(text(25, 2, 1), "X");
    now_.second = 4;
    Lmtime();
    EXPECT_EQ(text(25, 2, 10), " 09:05:04 ");
    cell_shadow()->put_text(25, 2, "X", 3, 3);
    lmtime_forget();
    Lmtime();
    EXPECT_EQ(text(25, 2, 1), " ");
}

TEST_F(LmstatTest, EasDrawsTheStatusLineOnce) {
    cell_shadow()->put_text(10, 40, "Q", 5, 5);
    Eas();
    EXPECT_EQ(skd_mqw.status_line_state, status_line_drawn);
    EXPECT_EQ(at(10, 40).ch, ' ');
    EXPECT_EQ(at(10, 40).bg, 2);
    EXPECT_EQ(at(24, 80).bg, 2);
    EXPECT_EQ(text(25, 14, 12), " Position : ");
    EXPECT_EQ(at(25, 15).fg, 7);
    EXPECT_EQ(at(25, 15).bg, 8);
    EXPECT_EQ(text(25, 71, 5), " [\xAE] ");
    EXPECT_EQ(text(25, 76, 5), " [\xAF] ");
    EXPECT_EQ(at(25, 73).fg, 19);
    EXPECT_EQ(at(25, 78).fg, 19);
    EXPECT_EQ(text(25, 2, 10), " 09:05:03 ");
    // The separator lines.
    EXPECT_EQ(surface()->get_pixel(100, 0), palette_rgb(colour_palette(9)));
    EXPECT_EQ(surface()->get_pixel(100, 1), palette_rgb(colour_palette(10)));
    // 349 - 14 = 335 is the last pixel row of row 24, just above the status line.
    EXPECT_EQ(surface()->get_pixel(100, 349 - 14), palette_rgb(colour_palette(10)));

    // Drawn already: a second Eas clears the mask area but leaves the fields.
    cell_shadow()->put_text(25, 28, "NAME", 7, 8);
    cell_shadow()->put_text(10, 40, "Q", 5, 5);
    Eas();
    EXPECT_EQ(text(25, 28, 4), "NAME");
    EXPECT_EQ(at(10, 40).ch, ' ');
}

TEST_F(LmstatTest, PlanProgramsLabelTheNameFieldAsPlan) {
    skd_pos.set(plan_q_program, 1);
    Eas();
    EXPECT_EQ(text(25, 14, 12), " Plan Nr. : ");
}

TEST_F(LmstatTest, WithoutStatusLineOnlyLinesAndClockAreDrawn) {
    // This state keeps Eas from clearing the mask area and from drawing the labels: the Q stays,
    // and column 14 keeps the foreground -1 of an unused cell.
    skd_mqw.status_line_state = status_line_none;
    cell_shadow()->put_text(10, 40, "Q", 5, 5);
    // A click in the input loop does not touch the status-line state.
    skd_mqw.click_state = 1;
    Eas();
    EXPECT_EQ(skd_mqw.status_line_state, status_line_none);
    EXPECT_EQ(text(10, 40, 1), "Q");
    EXPECT_EQ(text(25, 14, 12), std::string(12, ' '));
    EXPECT_EQ(at(25, 14).fg, -1);
    EXPECT_EQ(text(25, 2, 10), " 09:05:03 ");
    EXPECT_EQ(surface()->get_pixel(100, 0), palette_rgb(colour_palette(9)));
}

// Writes the number from column k and moves k past it and one blank: 12 at column 5 gives 5 + 2 +
// 1 = 8. More than four characters, as in 10000 or -1000, become four asterisks. k moves by the
// full width even where the text is cut, so -999 at 11 gives 16.
TEST_F(LmstatTest, WriteBlankSeparatedIntegers) {
    struct Case {
        int32_t value;
        int32_t k;
        const char* expected;  // columns 1 to 12
        int32_t k_after;
    };
    const Case cases[] = {
        {12, 5, "    12      ", 8},
        {-5, 5, "    -5      ", 8},
        {7, 1, "7           ", 3},
        {9999, 9, "        9999", 14},
        {10000, 1, "****        ", 6},
        {-1000, 1, "****        ", 6},
        {-999, 11, "          -9", 16},  // cut at the end of the text
    };
    for (const Case& c : cases) {
        Text<12> t;
        int32_t k = c.k;
        Lmwbco(t, k, c.value);
        EXPECT_EQ(t.view(), std::string_view(c.expected)) << c.value;
        EXPECT_EQ(k, c.k_after) << c.value;
    }
}

// k enters as the start of the search and leaves just behind the word: 17 stands in columns 3 and
// 4, so k becomes 5. With nothing left the result is -1. A bad word such as 12a also moves k, so a
// caller can go on with the next.
TEST_F(LmstatTest, ReadBlankSeparatedIntegers) {
    const std::string_view line = "  17 4";
    int32_t k = 1;
    int32_t v = 0;
    EXPECT_EQ(Lmrbco(6, line, k, v), 0);
    EXPECT_EQ(v, 17);
    EXPECT_EQ(k, 5);
    EXPECT_EQ(Lmrbco(6, line, k, v), 0);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(k, 7);
    EXPECT_EQ(Lmrbco(6, line, k, v), -1);

    // Only the first len characters count; a word that is no integer reads 0.
    k = 1;
    EXPECT_EQ(Lmrbco(3, "  1234", k, v), 0);
    EXPECT_EQ(v, 1);
    k = 1;
    EXPECT_NE(Lmrbco(20, " 12a 5", k, v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(k, 5);
    k = 1;
    EXPECT_EQ(Lmrbco(99, " -8", k, v), 0);
    EXPECT_EQ(v, -8);
}

// Chaining sets the clock mode through a function slot in chain_state, which screen_install_hooks
// fills; the resets keep it from reaching other tests.
TEST_F(LmstatTest, ChainingHookSetsTheClockModeAndShowsTheLabel) {
    chain_state.reset();
    screen_install_hooks();
    ASSERT_TRUE(static_cast<bool>(chain_state.set_mask_state5));
    chain_state.set_mask_state5(2);
    EXPECT_EQ(text(25, 2, 10), " LADE PRG ");
    chain_state.reset();
}

}  // namespace
