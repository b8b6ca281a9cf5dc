#include "framework/input/tabelle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/screen/lmimage.h"
#include "framework/input/lmpull.h"
#include "framework/screen/lmscreen.h"
#include "framework/files/progend.h"
#include "framework/screen/rdmsk.h"
#include "incl/chain_state.h"
#include "incl/rdmsk.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib_recording.h"
#include "framework/input/qwpump.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/screen.h"
#include "support/files.h"

namespace {

// The table mask: title row 2, frame from column 5, 40 wide, one header
// line (the title), 10 rows, title at offset 2, 10 long, with a scroll bar.
// FIRST 4 (list rows 5 to 14), T 2, B 15, bar column 43, list column 7.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        chain_state.reset();
        rdmsk_area.reset();
        tabelle_reset();
        lmpull_reset();
        lmimage_reset();
        set_omnilib(&omni_);
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        ASSERT_EQ(screen_read_colour_line("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 14 3 12"), 0);
        mask(2, 5, 1, 40, 10, 2, 10, 0);
        rdmsk_area.lines[0] = Text<80>("Bauteile");
        set_tabelle_hooks({{}, [this] { return end_key_; }});
    }
    void TearDown() override {
        set_omnilib(nullptr);
        tabelle_reset();
        lmimage_reset();
        screen_destroy();
        skd_mqw.reset();
    }
    static void mask(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6, int32_t v7, int32_t v8) {
        const int32_t v[] = {v1, v2, v3, v4, v5, v6, v7, v8};
        for (int i = 0; i < 8; ++i) rdmsk_area.values[static_cast<std::size_t>(i)] = v[i];
    }
    static const Cell& cell(int32_t row, int32_t col) { return cell_shadow()->at(row, col); }
    static std::string text(int32_t row) { return cell_shadow()->text(row, 7, 8); }
    static std::string label(int32_t n) {
        char b[16];
        std::snprintf(b, sizeof b, "Zeile %2d", n);
        return b;
    }

    // The program's loop.
    void start(int32_t n) {
        line_ = n;
        row_ = 0;
        tabelle(0, line_, row_, state_, key_);
    }
    void query() { tabelle(3, line_, row_, state_, key_); }
    // The field routine: a drawing pass draws the line and returns 4;
    // editing returns the key given.
    void field(int32_t edit_key = 4) {
        if (state_ == 1) {
            Fnw(7, row_, 8, label(line_));
            key_ = 4;
        } else {
            key_ = edit_key;
        }
    }
    void step() { tabelle(key_, line_, row_, state_, key_); }
    // Runs the drawing pass until the query hands a line to editing.
    void draw_pass() {
        for (int guard = 0; guard < 50; ++guard) {
            query();
            if (state_ == 2) return;
            field();
            step();
        }
        FAIL() << "the drawing pass did not end";
    }
    // Edits lines with key 4 until line is reached.
    void edit_down_to(int32_t line) {
        for (int guard = 0; guard < 100 && line_ < line; ++guard) {
            query();
            field(4);
            step();
            if (state_ == 1) draw_pass();
        }
    }

    RecordingOmnilib omni_;
    int32_t line_ = 0, row_ = 0, state_ = 0, key_ = 0;
    int32_t end_key_ = 1;
};

TEST_F(TableTest, GeometryFromTheMaskAndTheFrame) {
    mask(2, 5, 2, 40, 1110, 2, 8, 0);
    rdmsk_area.lines[1] = Text<80>("Nr  Bezeichnung");
    tabini(0);
    const TABELLE& a = tabelle_area;
    EXPECT_EQ(rdmsk_area.values[4], 10);  // the flags are taken off
    EXPECT_EQ(a.rows, 10);
    EXPECT_EQ(a.header_flag, 1);
    EXPECT_EQ(a.footer_flag, 1);
    EXPECT_EQ(a.first, 5);
    EXPECT_EQ(a.top, 1);
    EXPECT_EQ(a.bottom, 17);
    EXPECT_EQ(a.bar_col, 43);
    EXPECT_EQ(a.list_col, 7);
    EXPECT_EQ(a.list_width, 35);
    EXPECT_EQ(cell(1, 43).ch, 0x18);
    EXPECT_EQ(cell(17, 43).ch, 0x19);
    EXPECT_EQ(cell(2, 43).ch, 0xFE);  // the thumb at T + 1
    EXPECT_EQ(cell_shadow()->text(3, 8, 8), "Bauteile");  // the title label on its panel
    EXPECT_EQ(cell_shadow()->text(4, 6, 15), "Nr  Bezeichnung");  // header line 2
    // The start calls tabini again on the same mask: the flags hold.
    start(5);
    EXPECT_EQ(a.top, 1);
    EXPECT_EQ(a.bottom, 17);
    // Without header lines the frame starts a row lower; value 8 has no bar.
    rdmsk_area.reset();
    screen_setup_default(640, 350, 0);
    mask(3, 5, 0, 30, 5, 0, 0, 1);
    tabini(0);
    EXPECT_EQ(a.top, 4);
    EXPECT_EQ(a.bottom, 10);
    EXPECT_EQ(a.header_flag, 0);
    EXPECT_NE(cell(4, 33).ch, 0x18);
}

TEST_F(TableTest, DrawingPassThenLineByLineAndOneLineScrollAtTheLastRow) {
    start(25);
    EXPECT_EQ(state_, 1);
    EXPECT_EQ(line_, 1);
    draw_pass();
    EXPECT_EQ(line_, 1);
    EXPECT_EQ(row_, 5);
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(text(4 + k), label(k));
    EXPECT_EQ(cell(3, 43).ch, 0xFE);  // thumb at T + 1 for TOP 0

    edit_down_to(10);
    ASSERT_EQ(line_, 10);
    query();
    EXPECT_EQ(row_, 14);
    field(4);
    step();  // line 10 on the last row: the window moves up by one
    EXPECT_EQ(line_, 11);
    EXPECT_EQ(row_, 14);
    EXPECT_EQ(text(5), label(2));
    EXPECT_EQ(text(13), label(10));
    query();
    EXPECT_EQ(state_, 1);
    EXPECT_EQ(line_, 11);
    field();
    step();
    EXPECT_EQ(line_, 11);
    EXPECT_EQ(state_, 2);
    query();
    EXPECT_EQ(line_, 11);
    EXPECT_EQ(state_, 2);
    EXPECT_EQ(row_, 14);
    EXPECT_EQ(text(14), label(11));

    // To the end: the thumb stands at B - 1.
    edit_down_to(25);
    draw_pass();  // line 25 came in at the last row: drawn, then edited
    EXPECT_EQ(line_, 25);
    EXPECT_EQ(tabelle_area.above, 15);
    EXPECT_EQ(tabelle_area.thumb_row, 14);
    EXPECT_EQ(cell(14, 43).ch, 0xFE);
    EXPECT_NE(cell(3, 43).ch, 0xFE);
    EXPECT_EQ(text(14), label(25));
    // Key 4 on the last line: the end of the fields decides.
    end_key_ = 1;
    field(4);
    step();
    EXPECT_EQ(key_, 1);
    EXPECT_EQ(state_, 2);
}

TEST_F(TableTest, PreviousAndFirstLine) {
    start(25);
    draw_pass();
    line_ = 1;
    tabelle(2, line_, row_, state_, key_);
    EXPECT_EQ(line_, 1);
    EXPECT_EQ(key_, 4);
    EXPECT_EQ(row_, 5);
    // Start again at line 17 on window row 5, then first line.
    line_ = 25;
    state_ = 17;
    row_ = 4 + 5;
    tabelle(-1, line_, row_, state_, key_);
    EXPECT_EQ(line_, 17);
    EXPECT_EQ(tabelle_area.above, 12);
    EXPECT_EQ(state_, 2);
    tabelle(5, line_, row_, state_, key_);
    EXPECT_EQ(line_, 1);
    EXPECT_EQ(state_, 1);
    EXPECT_EQ(tabelle_area.above, 0);
    EXPECT_EQ(row_, 5);
    // Previous line from the first window row scrolls the window down.
    line_ = 25;
    state_ = 12;
    row_ = 5;
    tabelle(-1, line_, row_, state_, key_);
    query();
    ASSERT_EQ(line_, 12);
    ASSERT_EQ(row_, 5);
    Fnw(7, 5, 8, label(12));
    tabelle(2, line_, row_, state_, key_);
    EXPECT_EQ(line_, 11);
    EXPECT_EQ(row_, 5);
    EXPECT_EQ(text(6), label(12));
    query();
    EXPECT_EQ(state_, 1);
    field();
    step();
    EXPECT_EQ(key_, 2);  // the line is edited as entered from below
    EXPECT_EQ(state_, 2);
}

TEST_F(TableTest, ClickBelowTheThumbPagesDownAndEditingResumesOnTheRow) {
    start(25);
    draw_pass();
    edit_down_to(3);
    query();
    ASSERT_EQ(row_, 7);
    skd_mqw.mask_state = 2;
    skd_mqw.cursor_row = 12;
    skd_mqw.cursor_col = 44;
    field(4);
    step();
    EXPECT_EQ(state_, 1);
    EXPECT_EQ(line_, 10);
    EXPECT_EQ(tabelle_area.above, 9);
    EXPECT_EQ(skd_mqw.mask_state, 1);
    draw_pass();
    EXPECT_EQ(line_, 12);
    EXPECT_EQ(row_, 7);
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(text(4 + k), label(9 + k));

    // A click above the thumb pages back to the start.
    skd_mqw.mask_state = 2;
    skd_mqw.cursor_row = 3;
    skd_mqw.cursor_col = 43;
    field(4);
    step();
    EXPECT_EQ(state_, 1);
    EXPECT_EQ(tabelle_area.above, 0);
    draw_pass();
    EXPECT_EQ(line_, 3);
    EXPECT_EQ(text(5), label(1));
}

TEST_F(TableTest, ShortListNeverScrollsAndEndsThroughTheEndOfFields) {
    start(5);
    draw_pass();
    EXPECT_EQ(line_, 1);
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(text(4 + k), label(k));
    edit_down_to(5);
    query();
    EXPECT_EQ(line_, 5);
    EXPECT_EQ(tabelle_area.above, 0);
    EXPECT_EQ(tabelle_area.thumb_row, 3);
    // The end of the fields answers 5: back to the first line.
    end_key_ = 5;
    field(4);
    step();
    EXPECT_EQ(line_, 1);
    EXPECT_EQ(key_, 4);
    EXPECT_EQ(text(5), label(1));
    // An end routine that keeps asking for the next field cannot hold the
    // loop: the list is left forward.
    end_key_ = 4;
    edit_down_to(5);
    query();
    field(4);
    step();
    EXPECT_EQ(key_, 1);
}

// Without hooks of its own the end of the list is the status-line button
// " [»] " of the field sequence: Esc there leaves the mask.
TEST_F(TableTest, EndOfTheListIsTheStatusLineButton) {
    set_tabelle_hooks({});
    HeadlessShell shell;
    set_shell(&shell);
    shell.load_script("key Esc");
    install_headless_events(shell);
    start(3);
    draw_pass();
    edit_down_to(3);
    query();
    field(4);
    step();
    EXPECT_EQ(key_, 3);
    EXPECT_EQ(cell_shadow()->text(25, 76, 5), " [\xAF] ");
    remove_headless_events();
    set_shell(nullptr);
}

TEST_F(TableTest, AppendingOnTheLastRowScrollsAndClearsTheNewRow) {
    start(10);
    draw_pass();
    edit_down_to(10);
    query();
    ASSERT_EQ(row_, 14);
    line_ = 11;
    tabelle(11, line_, row_, state_, key_);
    EXPECT_EQ(tabelle_area.lines, 11);
    EXPECT_EQ(tabelle_area.above, 1);
    EXPECT_EQ(text(13), label(10));
    EXPECT_EQ(text(14), std::string(8, ' '));
    EXPECT_EQ(cell(14, 7).bg, 2);
    query();
    EXPECT_EQ(line_, 11);
    EXPECT_EQ(row_, 14);
}

TEST_F(TableTest, InsertedAndDeletedLinesMoveTheRowsBelow) {
    start(8);
    draw_pass();
    edit_down_to(3);
    query();
    ASSERT_EQ(row_, 7);
    line_ = 9;  // a line inserted at line 3
    tabelle(10, line_, row_, state_, key_);
    EXPECT_EQ(tabelle_area.lines, 9);
    EXPECT_EQ(text(8), label(3));
    EXPECT_EQ(text(12), label(7));
    query();
    EXPECT_EQ(state_, 1);  // line 3 is drawn anew
    EXPECT_EQ(line_, 3);
    line_ = 7;  // two fewer
    tabelle(12, line_, row_, state_, key_);
    EXPECT_EQ(tabelle_area.lines, 7);
    EXPECT_EQ(text(7), label(3));  // the rows below moved up
    EXPECT_EQ(text(14), std::string(8, ' '));
}

TEST(TableMask, TheMaskReaderBuildsTheWindowAndTheStartKeepsItsFlags) {
    testfiles::ScratchDrive drive;
    RecordingOmnilib omni;
    skd_mqw.reset();
    rdmsk_area.reset();
    tabelle_reset();
    set_omnilib(&omni);
    throw_on_exit();
    ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
    testfiles::spit(drive.root() / "TAB.MSK", "#\r\n    7\r\n    6\r\n    2    5    1   40 1010    2    8    0 \r\n"
                                              "Bauteile\r\n#\r\n");
    tabelle_install_hooks();
    ASSERT_EQ(rdmsk("TAB.MSK", 7), rdmsk_ok);
    EXPECT_EQ(mskpar(5), 10);
    EXPECT_EQ(tabelle_area.header_flag, 1);
    EXPECT_EQ(tabelle_area.top, 1);
    EXPECT_EQ(cell_shadow()->text(3, 8, 8), "Bauteile");
    int32_t line = 30, row = 0, state = 0, key = 0;
    tabelle(0, line, row, state, key);
    EXPECT_EQ(tabelle_area.top, 1);
    EXPECT_EQ(tabelle_area.bottom, 15);
    EXPECT_EQ(tabelle_area.lines, 30);
    set_rdmsk_hooks({});
    set_omnilib(nullptr);
    tabelle_reset();
    screen_destroy();
    skd_mqw.reset();
}

}  // namespace
