#include "framework/input/lmpull.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "framework/input/qwpump.h"
#include "incl/chain_state.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/events.h"
#include "platform/qwin/screen.h"

namespace {

class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        chain_state.reset();
        mskcom.reset();
        lmpull_reset();
        lmimage_reset();
        posted_events().reset();
        set_omnilib(&omni_);
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        ASSERT_EQ(screen_read_colour_line("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 14 3 12"), 0);
        surface()->clear(palette_rgb(0));
    }
    void TearDown() override {
        posted_events().reset();
        set_omnilib(nullptr);
        lmpull_reset();
        lmimage_reset();
        screen_destroy();
        skd_mqw.reset();
    }
    static const Cell& cell(int32_t row, int32_t col) { return cell_shadow()->at(row, col); }
    static std::string text(int32_t row, int32_t col, int32_t len) { return cell_shadow()->text(row, col, len); }

    // A list at (row, col) of the given display texts, entry width w, kind
    // kind, at a field one column left of it.
    static void fill(const std::vector<std::string>& texts, int32_t row, int32_t col, int32_t w, int32_t kind) {
        const auto marks = mpull.mark_string;
        mpull.reset();
        mpull.mark_string = marks;
        for (std::size_t i = 0; i < texts.size(); ++i) mpull.display[i] = Text<50>(texts[i]);
        mpull.list_size = static_cast<int32_t>(texts.size());
        mpull.list_row = row;
        mpull.list_col = col;
        mpull.entry_width = w;
        mpull.requested_kind = kind;
        mpull.working_kind = lmpull_working_kind(kind);
        mskcom.row = row;
        mskcom.first_column = col - 10;
    }
    static void number_list() {
        fill({" 1.5", " 2.0", " 2.5", " 3.0", " 3.5"}, 5, 30, 4, 1);
        const float v[] = {1.5f, 2.0f, 2.5f, 3.0f, 3.5f};
        for (int i = 0; i < 5; ++i) mpull.value[static_cast<std::size_t>(i)] = v[i];
        mskcom.text_field = 0;
    }

    RecordingOmnilib omni_;
};

TEST(ListKind, WorkingKindOfTheRequestedKind) {
    const std::vector<std::array<int32_t, 2>> cases = {{0, 0}, {1, 1}, {-4, 4}, {6, 4}, {14, 4}, {16, 6}, {-13, 3}};
    for (const auto& c : cases) EXPECT_EQ(lmpull_working_kind(c[0]), c[1]) << c[0];
}

TEST_F(ListTest, OpenDrawsEntriesWithTheSelectedOneEmphasisedAndCloseRestoresTheScreen) {
    Fnw(30, 6, 10, "Maske.....");
    const CellShadow before = *cell_shadow();
    number_list();
    mpull.selected_value = 2.5f;
    Lmpula(1);
    EXPECT_EQ(mpull.list_state, 1);
    EXPECT_EQ(mpull.selected_entry, 3);
    EXPECT_EQ(mpull.current_entry, 3);
    EXPECT_FLOAT_EQ(mskcom.highlighted_value, 2.5f);
    for (int32_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(mpull.entry_row[static_cast<std::size_t>(i - 1)], 4 + i);
        EXPECT_EQ(mpull.entry_col[static_cast<std::size_t>(i - 1)], 30);
    }
    EXPECT_EQ(text(6, 30, 4), " 2.0");
    EXPECT_EQ(cell(6, 31).fg, 7);  // raised
    EXPECT_EQ(cell(6, 31).bg, 8);
    EXPECT_EQ(text(7, 30, 4), " 2.5");
    EXPECT_EQ(cell(7, 31).fg, 12);  // emphasised
    EXPECT_EQ(cell(7, 31).bg, 13);
    Lmpula(0);
    EXPECT_EQ(mpull.drawn, 0);
    for (int32_t row = 5; row <= 9; ++row) EXPECT_EQ(text(row, 30, 10), before.text(row, 30, 10)) << row;

    // A negative requested kind leaves the list on the mask.
    mpull.requested_kind = -1;
    Lmpula(1);
    Lmpula(0);
    EXPECT_EQ(text(7, 30, 4), " 2.5");
}

TEST_F(ListTest, EndingTheListClearsThePerFieldValues) {
    number_list();
    mpull.help_text = 5;
    mpull.help_picture = 2;
    mpull.yes_no = 1;
    mpull.value_text[0] = Text<50>("eins");
    mpull.entry_mark[1] = 1;
    Lmpula(1);
    Lmpula(0);
    Lmpull();
    EXPECT_EQ(mpull.working_kind, 0);
    EXPECT_EQ(mpull.list_state, 0);
    EXPECT_EQ(mpull.help_text, 0);
    EXPECT_EQ(mpull.help_picture, 0);
    EXPECT_EQ(mpull.yes_no, 0);
    EXPECT_EQ(mpull.value[2], 0.0f);
    EXPECT_EQ(mpull.entry_mark[1], 0);
    EXPECT_EQ(mpull.value_text[0], Text<50>());
    EXPECT_EQ(mpull.display[0], Text<50>(" 1.5"));  // display texts stay
}

TEST_F(ListTest, SearchByNumber) {
    struct Case {
        const char* typed;
        int32_t selected;  // -1: unchanged
    };
    const std::vector<Case> cases = {
        {" 2.5", 3}, {"2.51", 0}, {"   3", 4}, {" 3.0", 4}, {"1.50", 1}, {"  x ", -1}, {"9   ", 0},
    };
    for (const Case& c : cases) {
        number_list();
        Lmpula(1);
        mpull.selected_entry = 2;
        Lmpuln(c.typed, 4);
        EXPECT_EQ(mpull.selected_entry, c.selected == -1 ? 2 : c.selected) << c.typed;
        if (c.selected > 0) {
            EXPECT_EQ(skd_mqw.cursor_row, 4 + c.selected) << c.typed;
            EXPECT_EQ(skd_mqw.cursor_col, 30) << c.typed;
        } else if (c.selected == 0) {
            EXPECT_EQ(skd_mqw.cursor_row, 5) << c.typed;  // the field's first cell
            EXPECT_EQ(skd_mqw.cursor_col, 20) << c.typed;
        }
        Lmpula(0);
        Lmpull();
    }
    // An entry marked 1 is found but not selected.
    number_list();
    Lmpula(1);
    mpull.entry_mark[2] = 1;
    mpull.selected_entry = 0;
    Lmpuln(" 2.5", 4);
    EXPECT_EQ(mpull.selected_entry, 0);
    EXPECT_EQ(skd_mqw.cursor_row, 7);
}

TEST_F(ListTest, SearchByTextComparesTheFieldLengthOrTheKeyColumn) {
    struct Case {
        const char* typed;
        int32_t length;
        float key;     // value of entry 3: 305 puts a key column at column 3
        int32_t found; // the entry selected, 0 none
    };
    const std::vector<Case> cases = {
        {"beta", 4, 0, 2},  {"bet ", 4, 0, 0},  {"bet ", 4, 305, 3}, {"beto", 4, 305, 3}, {"eton", 4, 305, 0},
        {"alpha", 5, 0, 1}, {"Alph", 4, 0, 1},  {"1 be", 4, 0, 3},   {"gamm", 4, 0, 0},
    };
    for (const Case& c : cases) {
        fill({"ALPHA", "BETA", "1 BETON"}, 3, 40, 8, 1);
        mskcom.text_field = 1;
        mpull.value[2] = c.key;
        mpull.value_text[0] = Text<50>("alpha");
        Lmpula(1);
        int32_t unused = 0;
        Lmpuls(c.typed, c.length, 0, unused);
        EXPECT_EQ(mpull.selected_entry, c.found) << c.typed << " " << c.key;
        Lmpula(0);
        Lmpull();
    }
    // The key column is drawn in the mark colours: columns 3 to 7.
    fill({"ALPHA", "BETA", "1 BETON"}, 3, 40, 8, 1);
    mskcom.text_field = 1;
    mpull.value[2] = 305.0f;
    Lmpula(1);
    EXPECT_EQ(text(5, 42, 5), "BETON");
    for (int32_t col = 42; col <= 46; ++col) {
        EXPECT_EQ(cell(5, col).fg, 19) << col;
        EXPECT_EQ(cell(5, col).bg, 8) << col;
    }
    EXPECT_EQ(cell(5, 41).fg, 7);
    EXPECT_EQ(cell(5, 47).fg, 7);
    // One entry tested alone: found, nothing else moves.
    int32_t found = -1;
    mpull.selected_entry = 1;
    Lmpuls("bet ", 4, 3, found);
    EXPECT_EQ(found, 1);
    Lmpuls("bet ", 4, 2, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(mpull.selected_entry, 1);
}

TEST_F(ListTest, NextEntrySkipsMarkedEntriesAndWrapsOnlyForNegativeKinds) {
    struct Case {
        int32_t requested, scrolls, step, from;
        int32_t result;
    };
    const std::vector<Case> cases = {
        {1, 0, 1, 3, 6},   // over 4 and 5 marked 1
        {1, 0, 1, 6, 0},   // the end of a list that does not scroll
        {1, 0, -1, 1, 0},
        {-1, 0, 1, 6, 1},  // wraps round
        {-1, 0, -1, 1, 6},
        {-1, 0, -1, 6, 3},
        {1, 1, 1, 6, 6},   // a scrolling list stops at its last entry
        {1, 1, -1, 1, 1},
    };
    for (const Case& c : cases) {
        fill({"a", "b", "c", "d", "e", "f"}, 2, 2, 4, c.requested);
        mpull.entry_mark[3] = 1;
        mpull.entry_mark[4] = 1;
        mpull.scrolls = c.scrolls;
        int32_t r = -1;
        Lmchkt(c.step, c.from, r);
        EXPECT_EQ(r, c.result) << c.requested << " " << c.step << " " << c.from;
    }
    // All others marked: back at the start.
    fill({"a", "b", "c"}, 2, 2, 4, -1);
    mpull.entry_mark = {};
    mpull.entry_mark[0] = mpull.entry_mark[2] = 1;
    int32_t r = 0;
    Lmchkt(1, 2, r);
    EXPECT_EQ(r, 2);
}

TEST_F(ListTest, HighlightFollowsTheCursorCell) {
    fill({"eins", "zwei", "drei"}, 10, 20, 6, 1);
    mskcom.text_field = 1;
    mpull.selected_value = 1.0f;
    Lmpula(1);
    ASSERT_EQ(mpull.selected_entry, 1);
    skd_mqw.cursor_row = 12;
    skd_mqw.cursor_col = 25;
    Lmpulb();
    EXPECT_EQ(mpull.list_state, 2);
    EXPECT_EQ(mpull.current_entry, 3);
    EXPECT_EQ(cell(12, 21).bg, 13);  // emphasised under the cursor
    EXPECT_EQ(cell(10, 21).bg, 8);   // the selected entry drawn raised again
    // Off the list: the selected entry is emphasised again.
    skd_mqw.cursor_col = 40;
    Lmpulb();
    EXPECT_EQ(mpull.list_state, 1);
    EXPECT_EQ(mpull.current_entry, 1);
    EXPECT_EQ(cell(12, 21).bg, 8);
    EXPECT_EQ(cell(10, 21).bg, 13);
    // A marked entry is not highlighted.
    mpull.entry_mark[1] = 1;
    skd_mqw.cursor_row = 11;
    skd_mqw.cursor_col = 20;
    Lmpulb();
    EXPECT_EQ(cell(11, 21).bg, 8);
}

TEST_F(ListTest, MarkStringBitsByAbsoluteEntry) {
    mpull.working_kind = 4;
    std::array<int32_t, 2> one{1, 1};
    Lmpge1(1, 8, one, 2);  // entries 8 and 9
    EXPECT_EQ(mpull.mark_string[0], 0x01);
    EXPECT_EQ(mpull.mark_string[1], 0x80);
    std::array<int32_t, 3> back{};
    Lmpge1(2, 7, back, 3);
    EXPECT_EQ(back, (std::array<int32_t, 3>{0, 1, 1}));
    // Positions beyond the 1000 entries and before the first are left alone.
    std::array<int32_t, 4> edge{1, 1, 1, 1};
    Lmpge1(1, 999, edge, 4);
    EXPECT_EQ(mpull.mark_string[124], 0x03);
    Lmpge1(1, -1, edge, 4);
    EXPECT_EQ(mpull.mark_string[0], 0xC1);
    // Other working kinds do nothing.
    mpull.working_kind = 1;
    std::array<int32_t, 1> z{0};
    Lmpge1(1, 1, z, 1);
    EXPECT_EQ(mpull.mark_string[0], 0xC1);
}

TEST_F(ListTest, ProgramsPutAndGetMarksWithKind2Only) {
    mpull.working_kind = 1;
    mpull.mark_string.fill(0xFF);
    std::array<int32_t, 10> marks{1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    Lmpged(1, 2, marks, 10);
    EXPECT_EQ(mpull.mark_string[0], 0xA0);
    EXPECT_EQ(mpull.mark_string[1], 0x40);
    EXPECT_EQ(mpull.mark_string[2], 0xFF);  // beyond the bytes of the 10 entries
    EXPECT_EQ(mpull.working_kind, 1);
    std::array<int32_t, 10> got{};
    Lmpged(2, 2, got, 10);
    EXPECT_EQ(got, marks);
    std::array<int32_t, 10> untouched{};
    Lmpged(2, 1, untouched, 10);  // kind not 2
    mpull.scroll_state = 2;
    Lmpged(2, 2, untouched, 10);  // a scroll pending
    EXPECT_EQ(untouched, (std::array<int32_t, 10>{}));
}

TEST_F(ListTest, MarkListDrawsSelectionsAndFramesTheFirstFreeEntry) {
    fill({"A", "B", "C"}, 4, 10, 5, 4);
    skd_mqw.mouse_switch = 0;  // without a mouse the first free entry is current
    mskcom.text_field = 1;
    mpull.selection[1] = 1;
    mpull.entry_mark[0] = 1;
    Lmpula(1);
    EXPECT_EQ(cell(4, 11).bg, 8);
    EXPECT_EQ(cell(5, 11).bg, 13);
    EXPECT_EQ(mpull.current_entry, 2);
    EXPECT_EQ(skd_mqw.cursor_row, 5);
    // Ending the field stores the selections at their absolute entries.
    mpull.first_visible = 1;
    Lmpull();
    EXPECT_EQ(mpull.mark_string[0], 0x40);
}

// Scrolling: 25 visible entries of 60.
class ScrollTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        std::vector<std::string> texts;
        for (int32_t i = 1; i <= 25; ++i) texts.push_back("Eintrag " + std::to_string(i));
        fill(texts, 1, 30, 12, 1);
        mskcom.text_field = 1;
        mpull.total = 60;
        Lmpula(1);
    }
    // The program's half: the entries of the new page.
    static void supply() {
        for (int32_t i = 1; i <= 25; ++i)
            mpull.display[static_cast<std::size_t>(i - 1)] = Text<50>("Eintrag " + std::to_string(mpull.first_visible + i - 1));
    }
    static void click_bar(int32_t row) {
        skd_mqw.cursor_row = row;
        skd_mqw.cursor_col = 42;
    }
};

TEST_F(ScrollTest, ClickBelowTheThumbPagesByHalfTheListUntilTheLastPage) {
    ASSERT_EQ(mpull.scrolls, 1);
    EXPECT_EQ(cell(1, 42).ch, 0x18);  // arrows of the bar
    EXPECT_EQ(cell(25, 42).ch, 0x19);
    const int32_t thumb0 = mpull.thumb_top;
    click_bar(20);
    Lmpscr(0, "", 0);
    EXPECT_EQ(mpull.scroll_state, 2);
    EXPECT_EQ(mpull.first_visible, 13);
    EXPECT_EQ(mpull.scroll_steps, 12);
    EXPECT_GT(mpull.thumb_top, thumb0);
    EXPECT_EQ(text(1, 30, 10), "Eintrag 13");  // the rows that stay moved up
    supply();
    Lmpscr(0, "", 0);
    EXPECT_EQ(mpull.scroll_state, 0);
    EXPECT_EQ(text(25, 30, 10), "Eintrag 37");
    click_bar(20);
    Lmpscr(0, "", 0);
    EXPECT_EQ(mpull.first_visible, 25);
    supply();
    Lmpscr(0, "", 0);
    click_bar(24);
    Lmpscr(0, "", 0);  // only 11 left
    EXPECT_EQ(mpull.first_visible, 36);
    supply();
    Lmpscr(0, "", 0);
    EXPECT_EQ(text(25, 30, 10), "Eintrag 60");
    click_bar(24);
    Lmpscr(0, "", 0);
    EXPECT_EQ(mpull.scroll_state, 999);
    EXPECT_EQ(mpull.first_visible, 36);
    Lmpscr(0, "", 0);
    EXPECT_EQ(mpull.scroll_state, 0);
    EXPECT_EQ(text(25, 30, 10), "Eintrag 60");
    // The thumb ends inside its track.
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Lmxypi(42, 2, x1, x2, 24, y1, y2);
    EXPECT_LE(mpull.thumb_bottom, y2);
}

TEST_F(ScrollTest, ArrowsAndArrowKeysScrollByOneEntry) {
    click_bar(25);  // the down arrow
    Lmpscr(0, "", 0);
    EXPECT_EQ(mpull.scroll_state, 2);
    EXPECT_EQ(mpull.first_visible, 2);
    EXPECT_EQ(mpull.scroll_steps, 1);
    supply();
    Lmpscr(0, "", 0);
    EXPECT_EQ(text(24, 30, 10), "Eintrag 25");
    EXPECT_EQ(text(25, 30, 10), "Eintrag 26");
    // Down on the last visible entry: the key scrolls from the entry row.
    skd_mqw.cursor_row = 25;
    skd_mqw.cursor_col = 31;
    Lmpscr(1, "", 0);
    EXPECT_EQ(mpull.first_visible, 3);
    EXPECT_EQ(skd_mqw.cursor_col, 31);  // the cursor column comes back
    supply();
    Lmpscr(0, "", 0);
    // Up on the first row scrolls back by one; at the first page it cannot.
    skd_mqw.cursor_row = 1;
    Lmpscr(1, "", 0);
    EXPECT_EQ(mpull.scroll_state, 1);
    EXPECT_EQ(mpull.first_visible, 2);
    supply();
    Lmpscr(0, "", 0);
    EXPECT_EQ(text(1, 30, 10), "Eintrag 2 ");
    EXPECT_EQ(text(2, 30, 10), "Eintrag 3 ");
    // A cursor beside the bar does not scroll.
    skd_mqw.cursor_col = 50;
    Lmpscr(0, "", 0);
    EXPECT_EQ(mpull.scroll_state, 0);
}

TEST_F(ListTest, ThumbStaysOneCellHighInsideItsTrackAndMovesMonotonically) {
    struct Case {
        int32_t size, total;
    };
    // 25 of 1000 gives a thumb below one cell; 3 of 5 the case where the
    // correction divisor is 0.
    for (const Case& c : std::vector<Case>{{25, 1000}, {3, 5}, {5, 7}, {10, 11}}) {
        std::vector<std::string> texts(static_cast<std::size_t>(c.size), "x");
        fill(texts, 1, 10, 4, 1);
        mpull.total = c.total;
        int32_t x1 = 0, x2 = 0, top = 0, y2 = 0, y1 = 0, bottom = 0;
        Lmxypi(14, 2, x1, x2, 2, top, y2);
        Lmxypi(14, 2, x1, x2, c.size - 1, y1, bottom);
        int32_t last = -1;
        for (int32_t first = 1; first <= c.total - c.size + 1; ++first) {
            mpull.first_visible = first;
            mpull.scroll_state = 0;
            Lmscrb(0);
            EXPECT_GE(mpull.thumb_top, top) << c.size << "/" << c.total << " at " << first;
            EXPECT_LE(mpull.thumb_bottom, bottom) << c.size << "/" << c.total << " at " << first;
            // The correction of a thumb enlarged to one cell may step back a
            // pixel now and then (1000 entries); the small lists never do.
            if (c.total < 100) {
                EXPECT_GE(mpull.thumb_top, last) << c.size << "/" << c.total << " at " << first;
            }
            if (c.total == 1000) {
                EXPECT_EQ(mpull.thumb_bottom - mpull.thumb_top + 1, 14) << first;
            }
            last = mpull.thumb_top;
        }
    }
}

// The event reader takes a choice from the list.
class ChoiceTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        set_poll_timeout(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        posted_events().set_source({});
        ListTest::TearDown();
    }
    // Enter the given times, then Esc, posted one at a time when the
    // reader polls.
    static void script_enter(int32_t times) {
        auto left = std::make_shared<int32_t>(times + 1);
        posted_events().set_source([left] {
            if (*left <= 0) return false;
            if (--*left == 0)
                posted_events().post(1, 27, event_kind_character, ready_char);
            else
                posted_events().post(28, 13, event_kind_character, ready_char);
            return true;
        });
    }
};

TEST_F(ChoiceTest, EnterOnAnEntryChoosesItAndMarkedEntriesAreIgnored) {
    fill({"eins", "zwei", "drei"}, 10, 20, 6, 1);
    mskcom.text_field = 1;
    mskcom.row = 10;
    Lmpula(1);
    skd_mqw.cursor_row = 11;
    skd_mqw.cursor_col = 21;
    script_enter(1);
    int32_t key = 0;
    Text<6> field;
    Reakbd(key, field, 6);
    EXPECT_EQ(key, 13);
    EXPECT_EQ(mpull.list_state, -1);
    EXPECT_FLOAT_EQ(mpull.selected_value, 2.0f);

    // A marked entry: Enter does not choose it.
    mpull.list_state = 1;
    mpull.selected_value = 0.0f;
    mpull.entry_mark[1] = 1;
    script_enter(1);
    Reakbd(key, field, 6);
    EXPECT_EQ(key, 27);  // Enter was passed over; Esc ends the read
    EXPECT_EQ(mpull.list_state, 1);
    EXPECT_FLOAT_EQ(mpull.selected_value, 0.0f);
}

TEST_F(ChoiceTest, EnterInAMarkListTogglesAndMovesOn) {
    fill({"A", "B", "C"}, 4, 10, 5, 6);  // kind 6: the field ends after each toggle
    skd_mqw.mouse_switch = 0;
    Lmpula(1);
    ASSERT_EQ(mpull.current_entry, 1);
    script_enter(1);
    int32_t key = 0;
    Text<5> field;
    Reakbd(key, field, 5);
    EXPECT_EQ(key, 13);
    EXPECT_EQ(mpull.selection[0], 1);
    EXPECT_EQ(cell(4, 11).bg, 13);
    EXPECT_EQ(skd_mqw.cursor_row, 5);  // on to the next entry
    script_enter(1);
    Reakbd(key, field, 5);
    EXPECT_EQ(mpull.selection[1], 1);
    skd_mqw.cursor_row = 4;
    script_enter(1);
    Reakbd(key, field, 5);
    EXPECT_EQ(mpull.selection[0], 0);
    EXPECT_EQ(cell(4, 11).bg, 8);
}

}  // namespace
