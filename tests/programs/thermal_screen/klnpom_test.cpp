// The talking routines of the thermal programs: a message as a dialog, the
// yes/no box, the message with a line of text, and the raised frame.
#include "programs/thermal_screen/klnpom.h"

#include <string>

#include "framework/input/qwpump.h"
#include "screen_fixture.h"

namespace thermal_screen_test {
namespace {

class KlnpomTest : public ThermalScreenTest {};

// The first line of entry n of the help source, as the build writes it.
std::string first_help_line(int32_t n) {
    const std::string src = testfiles::slurp(fs::path(SKD_FIXTURES) / ".." / ".." / "data" / "help" / "kalosn.hlt");
    const std::string head = "\n@" + std::to_string(n) + " ";
    const std::size_t at = src.find(head);
    if (at == std::string::npos) return "";
    const std::size_t from = src.find('\n', at + 1) + 1;
    return src.substr(from, src.find('\n', from) - from);
}

TEST_F(KlnpomTest, KpmeldShowsTheMessageAfterABeepAndClearsTheHelpWords) {
    mpull.help_picture = 7;
    Kpmeld(-157);
    ASSERT_EQ(shown_entries(), std::vector<int32_t>{-157});
    EXPECT_EQ(shown_[0].mode, 0);
    ASSERT_FALSE(shown_[0].lines.empty());
    EXPECT_EQ(dos_to_utf8(text_trim_right(shown_[0].lines[0])), first_help_line(157));
    EXPECT_EQ(shell_.beeps(), 1u);
    EXPECT_EQ(mpull.help_text, 0);
    EXPECT_EQ(mpull.help_picture, 0);
    expect_nothing_missing();
}

// Every message the thermal units raise has its text in the help files.
TEST_F(KlnpomTest, EveryThermalMessageHasItsText) {
    const int32_t messages[] = {-3,   -6,   -14,  -59,  -72,  -81,  -82,  -92,  -98,  -104, -106, -112,
                                -113, -124, -136, -148, -156, -157, -158, -161, -162, -163, -166};
    for (const int32_t n : messages) {
        shown_.clear();
        Kpmeld(n);
        ASSERT_EQ(shown_.size(), 1u) << n;
        ASSERT_FALSE(shown_[0].lines.empty()) << n;
        EXPECT_EQ(dos_to_utf8(text_trim_right(shown_[0].lines[0])), first_help_line(-n)) << n;
    }
    expect_nothing_missing();
}

struct JaneCase {
    const char* what;
    const char* script;
    bool answer;
    bool no_emphasised;
};

TEST_F(KlnpomTest, KpjaneAnswersByKeyHotKeyAndClick) {
    // The box of 45 columns at column 17, row 15: the buttons on row 18 at
    // columns 27 (JA) and 43 (NEIN).
    const JaneCase cases[] = {
        {"accepting key", "key Enter", true, false},
        {"leave key", "key Esc", false, false},
        {"cursor keys and page down change nothing", "key Up\nkey Left\nkey Down\nkey Right\nkey PgDn\nkey Enter",
         true, false},
        {"hot key N", "key alt+N", false, true},
        {"hot key J", "key alt+J", true, false},
        {"click on NEIN", "click 18 45", false, true},
        {"click on JA", "click 18 30", true, false},
        {"click beside the buttons, then Esc", "click 18 38\nkey Esc", false, false},
    };
    for (const JaneCase& k : cases) {
        fresh_screen();
        mpull.help_picture = 4;
        script(k.script);
        EXPECT_EQ(Kpjane(15, 17, 5, 45, -163), k.answer) << k.what;
        EXPECT_EQ(cells(18, 27, 8), "   JA   ") << k.what;
        EXPECT_EQ(cells(18, 43, 8), "  NEIN  ") << k.what;
        // Emphasised faces are 12 on 13, plain ones 7 on 8.
        EXPECT_EQ(colours(18, 44), k.no_emphasised ? "12/13" : "7/8") << k.what;
        EXPECT_EQ(colours(18, 28), k.no_emphasised ? "7/8" : "12/13") << k.what;
        EXPECT_EQ(mpull.help_text, 0) << k.what;
        EXPECT_EQ(mpull.help_picture, 4) << k.what;
        EXPECT_EQ(skd_mqw.mask_state, 1) << k.what;
        expect_nothing_missing();
    }
}

TEST_F(KlnpomTest, KpjaneShowsItsMessageInTheBox) {
    script("key Enter");
    EXPECT_TRUE(Kpjane(7, 9, 7, 62, -163));
    // Entry 163 lies at column 10, row 8: its first line in the box.
    EXPECT_EQ(shown(8, 10, 60), first_help_line(163));
    EXPECT_EQ(colours(8, 11), "17/18");
    EXPECT_TRUE(shown_.empty());  // on the mask, not as a dialog
    expect_nothing_missing();
}

TEST_F(KlnpomTest, KpjaneKeepsItsButtonsOnTheGrid) {
    struct Edge {
        int32_t top, left, height, width;
        int32_t row, yes_col;
    };
    const Edge cases[] = {
        {15, 17, 5, 45, 18, 27},   // the ordinary box
        {2, 1, 3, 4, 5, 1},        // too narrow, at the left edge
        {23, 75, 2, 6, 24, 57},    // at the bottom right corner
        {10, 60, 4, 30, 13, 57},   // reaching beyond column 80
    };
    for (const Edge& e : cases) {
        fresh_screen();
        script("key alt+N");
        EXPECT_FALSE(Kpjane(e.top, e.left, e.height, e.width, -163));
        const std::string where = std::to_string(e.top) + "," + std::to_string(e.left);
        EXPECT_EQ(cells(e.row, e.yes_col, 8), "   JA   ") << where;
        EXPECT_EQ(cells(e.row, e.yes_col + 16, 8), "  NEIN  ") << where;
        EXPECT_EQ(colours(e.row, e.yes_col + 17), "12/13") << where;
    }
}

TEST_F(KlnpomTest, KpzeilShowsMessageAndTextUntilAKeyAndPutsTheScreenBack) {
    Fnw(1, 22, 80, std::string(80, '.'));
    const std::string before = cells(22, 1, 80);
    const std::string text = "Bauteil 12: " + std::string(48, 'x') + "ABCDEFGHIJ";  // 70 characters
    mpull.help_picture = 3;
    peek_after(0, [&] {
        // The first 50 characters in 17 on 18, the rest of the 60 cells blank.
        EXPECT_EQ(cells(22, 10, 60), text.substr(0, 50) + std::string(10, ' '));
        EXPECT_EQ(colours(22, 10), "17/18");
        EXPECT_EQ(colours(22, 69), "17/18");
        EXPECT_EQ(cells(22, 70, 11), std::string(11, '.'));
        // The message in its window, which ends above row 22.
        EXPECT_EQ(shown(20, 4, 72), first_help_line(6));
    });
    shell_.load_script("key Enter");
    Kpzeil(-6, 10, 22, 60, text);
    EXPECT_EQ(cells(22, 1, 80), before);
    EXPECT_EQ(cells(20, 4, 10), std::string(10, ' '));
    EXPECT_EQ(shell_.beeps(), 1u);
    EXPECT_EQ(mpull.help_text, 0);
    EXPECT_EQ(mpull.help_picture, 0);
    expect_nothing_missing();
}

TEST_F(KlnpomTest, KprahmDrawsTheFourLinesInTheirColours) {
    // Cell (row, col) has its centre at x = (col - 1) 8 + 4, y = (row - 1) 14 + 6
    // on the 640 x 350 screen; the lines lie 4 below and 3 above the centres.
    Kprahm(5, 10, 9, 30);
    const Surface* s = surface();
    ASSERT_NE(s, nullptr);
    const Rgb dark = palette_rgb(colour_palette(9));
    const Rgb light = palette_rgb(colour_palette(10));
    const int32_t x1 = 9 * 8 + 4, x2 = 29 * 8 + 4, top = 4 * 14 + 6 + 4, bottom = 8 * 14 + 6 - 3;
    EXPECT_EQ(s->get_pixel((x1 + x2) / 2, top), dark);       // line 1: top
    EXPECT_EQ(s->get_pixel(x1, (top + bottom) / 2), dark);   // line 2: left
    EXPECT_EQ(s->get_pixel((x1 + x2) / 2, bottom), light);   // line 3: bottom
    EXPECT_EQ(s->get_pixel(x2, (top + bottom) / 2), light);  // line 4: right
    EXPECT_NE(s->get_pixel((x1 + x2) / 2, top + 1), dark);
}

}  // namespace
}  // namespace thermal_screen_test
