// The pull-down tables of a mask as the choice list of the next field, and
// entries marked as not choosable.
#include "programs/thermal_screen/rdpull.h"

#include "framework/input/lmpull.h"
#include "kalon1_screen_fixture.h"

namespace kalon1_test {
namespace {

class RdpullTest : public Kalon1ScreenTest {
protected:
    // Mask 20: three pull-down blocks. Block 1: number column 2008 (columns
    // 20 to 27), entries 30 wide; block 2: six lines of which value 7 shows
    // four, no number column; block 3: numbers in column 28 (2801).
    // Mask 21: two pull-down blocks of its own.
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        write_masks({
            "#",
            "   20 drei Pull-Down-Tabellen",
            "    5",
            " 6 12 3 30 2 2008 0 ",
            "Erster Eintrag        12      ",
            "Zweiter Eintrag     xyz       Werttext",
            "Dritter Eintrag       -7  ",
            "-",
            "    5",
            " 8 40 6 20 1 0 4 ",
            "eins", "zwei", "drei", "vier", "fünf", "sechs",
            "-",
            "    5",
            " 10 50 2 28 3 2801 0 ",
            "Neue Position              1",
            "Ändern                     2",
            "#",
            "   21 zwei Pull-Down-Tabellen",
            "    5",
            " 3 3 1 10 2 0 0 ",
            "a",
            "-",
            "    5",
            " 4 4 1 10 2 0 0 ",
            "b",
            "#",
        });
        ASSERT_EQ(read_test_mask(20), rdmsk_ok);
    }
    static std::string display(int32_t i) { return mpull.display[static_cast<std::size_t>(i - 1)].trimmed(); }
    static std::string value_text(int32_t i) { return mpull.value_text[static_cast<std::size_t>(i - 1)].trimmed(); }
    static float value(int32_t i) { return mpull.value[static_cast<std::size_t>(i - 1)]; }
    static int32_t selection(int32_t i) { return mpull.selection[static_cast<std::size_t>(i - 1)]; }
    static int32_t mark(int32_t i) { return mpull.entry_mark[static_cast<std::size_t>(i - 1)]; }
};

TEST_F(RdpullTest, NumberColumnGivesTheValuesAndATextTheFallback) {
    mpull.selection[1] = 77;  // what the second entry held
    rdpull(1);
    EXPECT_EQ(mpull.list_row, 6);
    EXPECT_EQ(mpull.list_col, 12);
    EXPECT_EQ(mpull.list_size, 3);
    EXPECT_EQ(mpull.entry_width, 30);
    EXPECT_EQ(mpull.requested_kind, 2);
    EXPECT_EQ(display(1), "Erster Eintrag        12");
    EXPECT_EQ(value(1), 12.0F);
    EXPECT_EQ(selection(1), 2008);
    EXPECT_EQ(value_text(1), "");
    // Columns 20 to 27 are not a number: value 6 becomes the value, the value
    // text comes from column 31 on, the selection word is kept.
    EXPECT_EQ(value(2), 2008.0F);
    EXPECT_EQ(selection(2), 77);
    EXPECT_EQ(value_text(2), "Werttext");
    EXPECT_EQ(value(3), -7.0F);
    EXPECT_EQ(selection(3), 2008);

    // Without a text behind the entry width the number column is the value text.
    rdpull_area.texts[0][1] = Text<80>("Zweiter Eintrag     xyz");
    rdpull(1);
    EXPECT_EQ(value_text(2), " xyz");
}

TEST_F(RdpullTest, WithoutNumberColumnAndWithValueSeven) {
    rdpull(2);
    EXPECT_EQ(mpull.list_size, 4) << "value 7 shows 4 of the 6 entries";
    EXPECT_EQ(dos_to_utf8(display(5)), "fünf");
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(value(i), 0.0F) << i;
        EXPECT_EQ(selection(i), 0) << i;
    }
    rdpull(3);
    EXPECT_EQ(mpull.list_size, 2);
    EXPECT_EQ(value(1), 1.0F);
    EXPECT_EQ(value(2), 2.0F);
    EXPECT_EQ(selection(2), 2801);
}

// A mask with fewer pull-down blocks leaves the slots behind them as they
// were: pull-down 3 is still the third block of mask 20.
TEST_F(RdpullTest, SlotsBehindTheMaskKeepTheEarlierMask) {
    ASSERT_EQ(read_test_mask(21), rdmsk_ok);
    rdpull(1);
    EXPECT_EQ(display(1), "a");
    rdpull(3);
    EXPECT_EQ(display(1), "Neue Position              1");
    EXPECT_EQ(mpull.list_row, 10);
}

TEST_F(RdpullTest, NumbersOutsideTheSlots) {
    rdpull(1);
    const MPULL before = mpull;
    struct Case {
        int32_t k;
        bool message;
    };
    const Case cases[] = {{0, false}, {11, true}, {100, true}, {102, true}, {-1, true}};
    for (const Case& c : cases) {
        omni_.clear();
        rdpull(c.k);
        EXPECT_EQ(omni_.count("Error_Message"), c.message ? 1U : 0U) << c.k;
        EXPECT_EQ(mpull.list_size, before.list_size) << c.k;
        EXPECT_EQ(mpull.display, before.display) << c.k;
        EXPECT_EQ(mpull.value, before.value) << c.k;
        EXPECT_EQ(mpull.yes_no, 0) << c.k;
    }
    omni_.clear();
    rdpull(11);
    ASSERT_EQ(omni_.calls("Error_Message").size(), 1U);
    EXPECT_EQ(omni_.calls("Error_Message")[0].args[0], "           PullDownNummer > 10 ist unzul\x84\xE1ig");
    const std::string_view text = rdpull_range_message();
    ASSERT_EQ(text.size(), 57U);
    EXPECT_EQ(dos_to_utf8(text.substr(0, 56)), "           PullDownNummer > 10 ist unzuläßig            ");
    EXPECT_EQ(text[56], '\0');

    rdpull(101);
    EXPECT_EQ(mpull.yes_no, 1);
    EXPECT_EQ(mpull.list_size, before.list_size);
}

// The header values of a mask file are cut to what a list can hold, so that
// the list opens on the grid whatever the file says.
TEST_F(RdpullTest, ValuesFromTheMaskAreCut) {
    struct Case {
        const char* what;
        const char* header;
        const char* line;
        int32_t row, col, size;
        float value;
        int32_t selection;
        const char* value_text;
    };
    const std::string far_number = std::string(77, ' ') + "123";
    const Case cases[] = {
        {"row and column beyond the grid", " 2147483647 -5 1 20 2 0 0 ", "x", 24, 1, 1, 0.0F, 0, ""},
        {"negative row, column beyond", " -2147483647 2147483647 1 20 2 0 0 ", "x", 1, 80, 1, 0.0F, 0, ""},
        {"value 7 beyond the list", " 5 5 1 20 2 0 2147483647 ", "x", 5, 5, 25, 0.0F, 0, ""},
        {"negative value 7", " 5 5 1 20 2 0 -3 ", "x", 5, 5, 0, 0.0F, 0, ""},
        {"number column running past 80", " 5 5 1 20 2 7895 0 ", far_number.c_str(), 5, 5, 1,
         123.0F, 7803, ""},
        {"number column starting at 0", " 5 5 1 20 2 50 0 ", "12", 5, 5, 1, 0.0F, 0, ""},
        {"number column starting past 80", " 5 5 1 20 2 9905 0 ", "12", 5, 5, 1, 0.0F, 0, ""},
        {"value-text column past the line", " 5 5 1 500 2 105 0 ", "ab", 5, 5, 1, 105.0F, 0, "ab"},
        {"negative number column", " 5 5 1 20 2 -205 0 ", "12", 5, 5, 1, 0.0F, -205, ""},
    };
    for (const Case& c : cases) {
        fresh_screen();
        rdpull_area.reset();
        write_masks({"#", "   30", "    5", c.header, c.line, "#"});
        ASSERT_EQ(read_test_mask(30), rdmsk_ok) << c.what;
        rdpull(1);
        EXPECT_EQ(mpull.list_row, c.row) << c.what;
        EXPECT_EQ(mpull.list_col, c.col) << c.what;
        EXPECT_EQ(mpull.list_size, c.size) << c.what;
        EXPECT_EQ(value(1), c.value) << c.what;
        EXPECT_EQ(selection(1), c.selection) << c.what;
        EXPECT_EQ(value_text(1), c.value_text) << c.what;
        // The list opens and closes on the grid.
        Lmpula(1);
        Lmpula(0);
        Lmpull();
    }
}

TEST_F(RdpullTest, PulloeMarksEntriesByBit) {
    struct Case {
        const char* kind;
        int32_t mask;
    };
    for (const Case& c : {Case{"S", 5}, Case{"N", 5}, Case{"S", -1}}) {
        rdpull(3);
        mpull.list_size = 2;
        mpull.value[2] = 9.0F;  // entry 3 lies behind the list
        Pulloe(c.kind, c.mask);
        const bool values = std::string_view(c.kind) == "S";
        EXPECT_EQ(value(1), values ? 0.0F : 1.0F) << c.kind << c.mask;
        EXPECT_EQ(selection(1), values ? 2801 : 0) << c.kind << c.mask;
        EXPECT_EQ(mark(1), 1) << c.kind << c.mask;
        const bool second = (c.mask & 2) != 0;
        EXPECT_EQ(mark(2), second ? 1 : 0) << c.kind << c.mask;
        EXPECT_EQ(value(2), second && values ? 0.0F : 2.0F) << c.kind << c.mask;
        EXPECT_EQ(mark(3), 0) << c.kind << c.mask;
        EXPECT_EQ(value(3), 9.0F) << c.kind << c.mask;
        mpull.entry_mark = {};
    }
}

}  // namespace
}  // namespace kalon1_test
