/*
 * Draws text, boxes and lines on the character-cell screen and reads them back in two ways: as
 * pixels from surface() and as characters with colour codes from cell_shadow(). Tests start from a
 * 640 by 350 surface with 25 rows and 80 columns, so a cell is 8 by 14 pixels and many expected
 * coordinates follow from that. Geometry and colours live in the global skd_mqw, which a test may
 * change after set-up; the cell shadow takes over a changed text area through
 * screen_sync_geometry.
 */
#include "framework/screen/lmscreen.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/screen/lmimage.h"
#include "framework/project/pfad.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "incl/chain_state.h"
#include "incl/qwmeta.h"
#include "platform/qwin/screen.h"
#include "support/files.h"

namespace {

const std::filesystem::path kDefaultBconf = std::filesystem::path(SKD_FIXTURES) / ".." / ".." / "data" / "BCONF";

// The drawing calls share global state, so it is reset on both sides of a test. The reset must
// come before screen_setup_default, which fills skd_mqw with cell size, font and colours. TearDown
// first drops the choice-list view, which may refer to locals of the finished test.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        chain_state.reset();
        set_choice_list_view({});
        lmimage_reset();
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
    }
    void TearDown() override {
        set_choice_list_view({});
        chain_state.reset();
        lmimage_reset();
        screen_destroy();
        skd_mqw.reset();
    }
    static Rgb pixel(int32_t x, int32_t y) { return surface()->get_pixel(x, y).value_or(Rgb{1, 2, 3}); }
    static Rgb colour_rgb(int32_t c) { return palette_rgb(colour_palette(c)); }
    static const Cell& cell(int32_t row, int32_t col) { return cell_shadow()->at(row, col); }
    static std::string cells_text(int32_t row, int32_t col, int32_t len) { return cell_shadow()->text(row, col, len); }
    // Colour numbers 1 to 15 on palette indices 1 to 15, so that a pixel
    // tells which colour number drew it (16 to 19 repeat others).
    static void distinct_colours() {
        // Numbers 16 to 19 become 0, 14, 3 and 12. A failed ASSERT in a helper leaves only the
        // helper; the calling test would go on with the earlier colours.
        ASSERT_EQ(screen_read_colour_line("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 14 3 12"), 0);
    }
};

// ---- geometry -------------------------------------------------------------

struct CellCase {
    int32_t xpixels, ypixels, x, y, left, top;
    int32_t row, col, n;
    int32_t x1, x2, y1, y2;
};

// A run of n cells ends one pixel before column col + n starts. In the last case a column is 600 /
// 80 = 7.5 pixels wide and each edge is cut to a whole pixel: column 2 starts at 20 + 600 div 80 =
// 27, and two cells end at 20 + 1800 div 80 - 1 = 41.
TEST_F(ScreenTest, CellsBecomePixelRectangles) {
    const CellCase cases[] = {
        {640, 350, 640, 350, 0, 0, 1, 1, 1, 0, 7, 0, 13},
        {640, 350, 640, 350, 0, 0, 24, 80, 1, 632, 639, 322, 335},
        {640, 350, 640, 350, 0, 0, 25, 1, 80, 0, 639, 336, 349},
        {800, 600, 800, 600, 0, 0, 2, 3, 4, 20, 59, 24, 47},
        // a text area of 600 x 325 centred on 640 x 350: margins 20 and 12
        {640, 350, 600, 325, 20, 12, 1, 1, 1, 20, 26, 12, 24},
        {640, 350, 600, 325, 20, 12, 3, 2, 2, 27, 41, 38, 50},
    };
    for (const CellCase& c : cases) {
        skd_mqw.xpixels = c.xpixels;
        skd_mqw.ypixels = c.ypixels;
        skd_mqw.text_right = c.x - 1;
        skd_mqw.text_bottom = c.y - 1;
        skd_mqw.left_margin = c.left;
        skd_mqw.top_margin = c.top;
        int32_t x1 = -1, x2 = -1, y1 = -1, y2 = -1;
        Lmxypi(c.col, c.n, x1, x2, c.row, y1, y2);
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col << " n " << c.n << " x " << c.x);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(x2, c.x2);
        EXPECT_EQ(y1, c.y1);
        EXPECT_EQ(y2, c.y2);
        // The cell shadow uses the same grid.
        screen_sync_geometry();
        const CellRect r = cell_shadow()->cell_rect(c.row, c.col, c.n);
        EXPECT_EQ(r.x1, c.x1);
        EXPECT_EQ(r.y1, c.y1);
    }
}

// The design grid is 640 by 350. With 800 pixels, 2 across becomes 2 * 800 / 640 = 2.5 and then 3,
// while -2 becomes -3; 2 down becomes 2 * 800 / 350 = 4.57 and then 5.
TEST_F(ScreenTest, DesignGridScalesToTheSurfaceRoundingHalvesAway) {
    struct Case {
        int32_t pixels;
        int32_t v;
        int32_t w;  // dostoqw with xpixels = pixels
        int32_t h;  // dostoqy with ypixels = pixels
    };
    const Case cases[] = {
        {800, 320, 400, 731}, {600, 175, 164, 300}, {800, 2, 3, 5},
        {800, -2, -3, -5},    {640, 0, 0, 0},       {350, 350, 191, 350},
    };
    for (const Case& c : cases) {
        skd_mqw.xpixels = c.pixels;
        skd_mqw.ypixels = c.pixels;
        SCOPED_TRACE(testing::Message() << c.pixels << " " << c.v);
        EXPECT_EQ(dostoqw(c.v), c.w);
        EXPECT_EQ(dostoqy(c.v), c.h);
    }
}

// ---- set-up and the default configuration --------------------------------

TEST_F(ScreenTest, DefaultSetupTakesTheColourLineOfTheDefaultConfiguration) {
    EXPECT_EQ(skd_mqw.rows, 25);
    EXPECT_EQ(skd_mqw.cell_width, 8);
    EXPECT_EQ(skd_mqw.cell_height, 14);
    EXPECT_EQ(skd_mqw.font_kind, 2);
    EXPECT_EQ(skd_mqw.mask_state, 1);
    EXPECT_EQ(skd_mqw.status_line_state, -1);
    EXPECT_EQ(skd_mqw.font[0], skd_mqw.font[2]);
    // The built-in colour line is line 19 of data/BCONF, word for word.
    const std::string text = testfiles::slurp(kDefaultBconf);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        // Stops the test before pos = end + 2 could wrap: npos + 2 is 1, so the loop would start
        // again near the beginning and never end.
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    ASSERT_EQ(lines.size(), 35U);
    EXPECT_EQ(lines[18], kDefaultColourLine);
    const std::array<int32_t, 19> expected{0, 7, 1, 0, 15, 1, 0, 7, 8, 15, 0, 15, 1, 14, 2, 4, 0, 7, 4};
    for (int32_t k = 1; k <= 19; ++k) EXPECT_EQ(colour_palette(k), expected[static_cast<std::size_t>(k - 1)]) << k;
    // Colour numbers run from 1 to 19; just outside that range the lookup gives 0.
    EXPECT_EQ(colour_palette(0), 0);
    EXPECT_EQ(colour_palette(20), 0);
}

TEST_F(ScreenTest, TheDefaultConfigurationReadsAsAConfigurationText) {
    testfiles::ScratchDrive drive;
    std::filesystem::create_directories(drive.root() / "PROG");
    std::filesystem::copy_file(kDefaultBconf, drive.root() / "PROG" / "BCONF");
    allgpf.reset();
    qwmeta.reset();
    Pfads(8, 8, Text<80>("C:\\PROG\\"));
    // Turns an end of the program into an exception, so a failing Lbconf cannot take the whole
    // test run down; the hook is cleared again after the call.
    throw_on_exit();
    int32_t status = -9;
    Lbconf(status, 1, 0);
    close_all_units();
    set_exit_hook({});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(qwmeta.int_value(3), 749);  // the surface of class 3
    EXPECT_EQ(qwmeta.int_value(4), 959);
    EXPECT_FLOAT_EQ(qwmeta.real_value(66), 1.042F);
    EXPECT_EQ(qwmeta.int_value(10), 25);  // rows and columns of the cell grid
    EXPECT_EQ(qwmeta.int_value(11), 80);
    EXPECT_EQ(qwmeta.int_value(43), 7);   // colour number 2
    EXPECT_EQ(qwmeta.int_value(76), 4);   // colour number 19
    EXPECT_EQ(qwmeta.int_value(58), 1);   // mouse switch
    EXPECT_EQ(qwmeta.int_value(70), 1);   // single print values
    EXPECT_EQ(qwmeta.int_value(71), 1);
    EXPECT_EQ(qwmeta.bconf[31], "480 375");  // mouse start: the middle of 960 x 750
    allgpf.reset();
    qwmeta.reset();
}

// Nineteen numbers from 0 to 15 are needed; too few, 16, -1 or a word give -1. The bad value
// stands last, so colour 19 keeping its old index shows that it was not stored. Text after the
// nineteenth number does not matter.
TEST_F(ScreenTest, ColourLineRejectsShortLinesAndIndicesOutsideThePalette) {
    const auto before = skd_mqw.colour;
    EXPECT_EQ(screen_read_colour_line("1 2 3"), -1);
    EXPECT_EQ(screen_read_colour_line("0 7 1 0 15 1 0 7 8 15 0 15 1 14 2 4 0 7 16"), -1);
    EXPECT_EQ(screen_read_colour_line("0 7 1 0 15 1 0 7 8 15 0 15 1 14 2 4 0 7 -1"), -1);
    EXPECT_EQ(screen_read_colour_line("0 7 1 0 15 1 0 7 8 15 0 15 1 14 2 4 0 7 x"), -1);
    EXPECT_EQ(colour_palette(19), before[18]);
    EXPECT_EQ(screen_read_colour_line("  9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9   more"), 0);
    EXPECT_EQ(colour_palette(19), 9);
}

// The expected height is the cell height less 4, at most 20: 14 gives 10, 19 gives 15, and 30
// gives 20 instead of 26. The width is the cell width unchanged.
TEST_F(ScreenTest, DefaultFontFitsTheCell) {
    EXPECT_EQ(screen_default_font(0, 8, 14), "t'Terminal'h10w8");
    EXPECT_EQ(screen_default_font(1, 8, 19), "t'Terminal'h15w8");
    EXPECT_EQ(screen_default_font(2, 10, 24), "t'Terminal'h20w10");
    EXPECT_EQ(screen_default_font(3, 12, 30), "t'Terminal'h20w12");
}

TEST_F(ScreenTest, WithoutAScreenNothingIsDrawnAndNothingBreaks) {
    screen_destroy();
    Fnw(1, 1, 3, "abc");
    Lmfill(1, 1, 2, 2, 2);
    Lmline(0, 0, 10, 10, 1, 4);
    eboxf(0, 0, 5, 5, 3);
    outte68x(0, 0, "x", 1);
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Lmxypi(2, 1, x1, x2, 2, y1, y2);
    // Cell geometry comes from skd_mqw and not from the surface, so column 2 still starts at pixel
    // 8.
    EXPECT_EQ(x1, 8);
    EXPECT_EQ(cell_shadow(), nullptr);
}

// ---- text ----------------------------------------------------------------

TEST_F(ScreenTest, TextOnTheStatusLineRowIsNotDrawn) {
    surface()->clear(palette_rgb(12));
    Fnw(3, 25, 4, "ABCD");
    Lmprin(4, 7, 3, 25, 4, "ABCD", 1);
    Lmprin(4, 7, 3, 25, 4, "ABCD", 0);
    Lmseti(25, 3, "ABCD", 4, 1, 2);
    Lmseti(-25, 3, "ABCD", 4, 1, 2);
    EXPECT_EQ(cell(25, 3), Cell{});
    EXPECT_EQ(pixel(20, 340), palette_rgb(12));
}

TEST_F(ScreenTest, FnwWritesInColourNumbersOneAndTwoOverTheFullCell) {
    distinct_colours();
    surface()->clear(palette_rgb(15));
    Fnw(3, 15, 4, "MASK");
    EXPECT_EQ(cells_text(15, 3, 4), "MASK");
    EXPECT_EQ(cell(15, 3).fg, 1);
    EXPECT_EQ(cell(15, 6).bg, 2);
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Lmxypi(3, 4, x1, x2, 15, y1, y2);
    // Full-cell background: the top and bottom pixel rows too.
    EXPECT_EQ(pixel(x2, y1), colour_rgb(2));
    EXPECT_EQ(pixel(x2, y2), colour_rgb(2));
    EXPECT_EQ(pixel(x2 + 1, y1), palette_rgb(15));
    EXPECT_EQ(skd_mqw.font_kind, 2);
}

// Row 4 spans pixel rows 42 to 55, and the background leaves out 42 and 55. The second character
// is a blank, so the probes at x2 = 87 meet background and no part of a letter.
TEST_F(ScreenTest, LmsetiOnAPositiveRowKeepsTheEdgePixelRows) {
    surface()->clear(palette_rgb(12));
    Lmseti(4, 10, "H ", 2, -14, 3);
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Lmxypi(10, 2, x1, x2, 4, y1, y2);
    EXPECT_EQ(pixel(x2, y1), palette_rgb(12));
    EXPECT_EQ(pixel(x2, y2), palette_rgb(12));
    EXPECT_EQ(pixel(x2, y1 + 1), palette_rgb(3));
    EXPECT_EQ(pixel(x2, y2 - 1), palette_rgb(3));
    // Palette indices go into the cells as given (a negative fg as its
    // absolute value).
    EXPECT_EQ(cells_text(4, 10, 2), "H ");
    EXPECT_EQ(cell(4, 10).fg, 14);
    EXPECT_EQ(cell(4, 11).bg, 3);
}

// A positive colour is a colour number looked up in the table, a negative one a palette index.
// Number 7 is moved to index 11 so that the two differ: 7 paints palette 11 and -7 palette 7,
// while the cell stores 7 for both. Modes 0 and 2 paint the full cell; 1, 3 and 4 leave its top
// pixel row.
TEST_F(ScreenTest, LmprinColoursByNumberOrByPaletteIndex) {
    distinct_colours();
    skd_mqw.colour[3] = 9;   // colour number 4
    skd_mqw.colour[6] = 11;  // colour number 7
    struct Case {
        int32_t fg, bg, mode;
        int32_t fg_code, bg_code;
        Rgb background;
        bool full_cell;
    };
    const Case cases[] = {
        {-4, -7, 1, 4, 7, palette_rgb(7), false},
        {4, 7, 1, 4, 7, palette_rgb(11), false},
        {4, -7, 3, 4, 7, palette_rgb(7), false},
        {4, 7, 0, 4, 7, palette_rgb(11), true},
        {-4, -7, 2, 4, 7, palette_rgb(7), true},
        {4, 7, 4, 4, 7, palette_rgb(11), false},
    };
    int32_t row = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fg << " " << c.bg << " mode " << c.mode);
        surface()->clear(palette_rgb(0));
        const int32_t keep1 = colour_palette(1);
        const int32_t keep2 = colour_palette(2);
        Lmprin(c.fg, c.bg, 5, row, 3, "ab ", c.mode);
        EXPECT_EQ(cells_text(row, 5, 3), "ab ");
        EXPECT_EQ(cell(row, 5).fg, c.fg_code);
        EXPECT_EQ(cell(row, 5).bg, c.bg_code);
        int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        Lmxypi(5, 3, x1, x2, row, y1, y2);
        EXPECT_EQ(pixel(x2, y1 + 1), c.background);
        EXPECT_EQ(pixel(x2, y1) == c.background, c.full_cell);
        // The current pair is the same after the call, whatever the mode.
        EXPECT_EQ(colour_palette(1), keep1);
        EXPECT_EQ(colour_palette(2), keep2);
        EXPECT_EQ(skd_mqw.font_kind, 2);
        ++row;
    }
    // An unknown mode draws nothing.
    Lmprin(4, 7, 5, 20, 3, "abc", 9);
    EXPECT_EQ(cell(20, 5), Cell{});
}

// Kind 0 hides nothing; kinds 1, 2 and 5 hide text while the list stands at field_row and
// field_col; 3, 4, 6 and 16 hide it even with the list elsewhere. The current field counts, not
// the place of the text, which goes to row 10, column 30.
TEST_F(ScreenTest, AChoiceListHidesTextAsItsKindSays) {
    struct Case {
        int32_t kind;
        bool list_at_field;
        bool drawn;
    };
    const Case cases[] = {
        {0, true, true},  {1, true, false}, {1, false, true}, {2, true, false}, {2, false, true},
        {3, false, false}, {4, false, false}, {5, true, false}, {5, false, true}, {6, false, false},
        {16, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at field " << c.list_at_field);
        // Removes the text of the case before, which would otherwise pass for a drawn one.
        cell_shadow()->clear(-1, -1);
        skd_mqw.field_row = 6;
        skd_mqw.field_col = 12;
        set_choice_list_view([&c] { return ChoiceListView{c.kind, 0, c.list_at_field ? 6 : 7, 12}; });
        Fnw(30, 10, 3, "abc");
        EXPECT_EQ(cells_text(10, 30, 3) == "abc", c.drawn);
    }
}

// The field's first character decides: 1 shows J, while 0 and x show N, and the rest stays blank.
TEST_F(ScreenTest, YesNoFieldShowsJOrN) {
    set_choice_list_view([] { return ChoiceListView{0, 1, 0, 0}; });
    Fnw(10, 3, 3, "1  ");
    Fnw(10, 4, 3, "0  ");
    Fnw(10, 5, 1, "x");
    EXPECT_EQ(cells_text(3, 10, 3), "J  ");
    EXPECT_EQ(cells_text(4, 10, 3), "N  ");
    EXPECT_EQ(cells_text(5, 10, 1), "N");
}

TEST_F(ScreenTest, TextsShorterThanTheirLengthOrCutByANulArePadded) {
    Fnw(1, 2, 6, "ab");
    EXPECT_EQ(cells_text(2, 1, 6), "ab    ");
    // The length is explicit because a view made from the bare literal would already end at the
    // NUL; here Fnw itself has to cut the text there and pad it to six.
    Fnw(1, 3, 6, std::string_view("ab\0cd!", 6));
    EXPECT_EQ(cells_text(3, 1, 6), "ab    ");
    // Past column 80 the text is dropped, and a length of 0 draws nothing.
    Fnw(78, 4, 10, "0123456789");
    EXPECT_EQ(cells_text(4, 78, 3), "012");
    Fnw(1, 5, 0, "abc");
    EXPECT_EQ(cell(5, 1), Cell{});
}

// outte68x takes the vertical pixel first: 5 * 14 + 3 = 73 falls in row 6, and 2 * 8 + 1 = 17 in
// column 3. The blanks written before give the cells background 2, which has to survive the new
// text.
TEST_F(ScreenTest, OuttextAtAPixelWritesInTheTextColourKeepingTheBackground) {
    Fnw(1, 6, 10, "          ");
    tcolor(5, 0);
    outte68x(static_cast<int16_t>(5 * 14 + 3), static_cast<int16_t>(2 * 8 + 1), "xy", 2);
    EXPECT_EQ(cells_text(6, 3, 2), "xy");
    EXPECT_EQ(cell(6, 3).fg, 5);
    EXPECT_EQ(cell(6, 3).bg, 2);
    EXPECT_EQ(cell(6, 2).ch, ' ');
}

// 0x84 is the DOS code of a-umlaut and 0xE4 the Windows one. The font name in slot 0 decides, and
// case matters: 'Terminal' keeps the DOS byte, 'terminal' is converted as Courier is.
TEST_F(ScreenTest, OemchrConvertsUnlessTheFontIsTheTerminalFont) {
    struct Case {
        const char* font;
        unsigned char shown;
    };
    const Case cases[] = {{"t'Terminal'h8w8b", 0x84}, {"t'Courier'h8w8", 0xE4}, {"t'terminal'h8w8", 0xE4}};
    for (const Case& c : cases) {
        skd_mqw.font[0] = Text<SKD_MQW::kFontLen>(c.font);
        std::array<char, 4> out{'.', '.', '.', '.'};
        oemchr("A\x84z", out, 3);
        EXPECT_EQ(out[0], 'A') << c.font;
        EXPECT_EQ(static_cast<unsigned char>(out[1]), c.shown) << c.font;
        EXPECT_EQ(out[3], '.') << c.font;  // nothing behind len
    }
    // The cells keep the DOS byte whichever font shows it.
    Fnw(1, 8, 1, "\x84");
    EXPECT_EQ(cell(8, 1).ch, 0x84);
}

// Lmstrl gives the position of the last non-blank among the first len characters, counted from 1
// and never less than 1, even for blank text or a length of -3. Lmspr2 pads with blanks up to its
// length but stops at the end of the buffer.
TEST_F(ScreenTest, LmstrlAndLmspr2) {
    struct Case {
        int32_t len;
        std::string_view text;
        int32_t last;
    };
    const Case cases[] = {{4, "    ", 1}, {4, "ab  ", 2}, {4, "abcd", 4}, {2, "abcd", 2},
                          {10, "ab", 2},   {0, "ab", 1},   {-3, "ab", 1}, {3, " b ", 2}};
    for (const Case& c : cases) EXPECT_EQ(Lmstrl(c.len, c.text), c.last) << c.text << " " << c.len;

    std::array<char, 6> buf{'#', '#', '#', '#', '#', '#'};
    Lmspr2(4, "ab", buf);
    EXPECT_EQ(std::string(buf.data(), 6), "ab  ##");
    Lmspr2(9, "abcdefghi", buf);
    EXPECT_EQ(std::string(buf.data(), 6), "abcdef");
}

// ---- boxes and lines -----------------------------------------------------

TEST_F(ScreenTest, LmfillStopsAtTheEdgeOfTheTextArea) {
    distinct_colours();
    surface()->clear(palette_rgb(0));
    // Columns 78 to 87 are asked for, but 81 to 87 do not exist. The fill therefore covers x 616
    // to 639 and, for rows 2 and 3, y 14 to 41.
    Lmfill(2, 78, 2, 10, 5);
    EXPECT_EQ(pixel(639, 14), colour_rgb(5));
    EXPECT_EQ(pixel(616, 41), colour_rgb(5));
    EXPECT_EQ(pixel(615, 41), palette_rgb(0));
    EXPECT_EQ(pixel(639, 42), palette_rgb(0));
    for (int32_t col = 78; col <= 80; ++col) {
        EXPECT_EQ(cell(2, col).bg, 5);
        EXPECT_EQ(cell(3, col).fg, 5);
    }
    EXPECT_EQ(cell(4, 80), Cell{});
    // No rows or columns: nothing.
    Lmfill(10, 10, 0, 3, 5);
    Lmfill(10, 10, 3, -1, 5);
    EXPECT_EQ(cell(10, 10), Cell{});
}

// Column 80 starts at 20 + 79 * 600 div 80 = 612 and ends at 20 + 599 = 619. The surface goes on
// to 639, so the fill has to stop at the text area's edge.
TEST_F(ScreenTest, LmfillWithMarginsReachesTheLastColumnOfTheTextArea) {
    distinct_colours();
    // 600 x 325 centred on 640 x 350.
    skd_mqw.text_right = 599;
    skd_mqw.text_bottom = 324;
    skd_mqw.left_margin = 20;
    skd_mqw.top_margin = 12;
    screen_sync_geometry();
    surface()->clear(palette_rgb(0));
    Lmfill(1, 80, 1, 3, 6);
    EXPECT_EQ(pixel(619, 12), colour_rgb(6));
    EXPECT_EQ(pixel(620, 12), palette_rgb(0));
    EXPECT_EQ(cell(1, 80).bg, 6);
}

// The arguments are two corner cells, a horizontal and a vertical pixel offset for each, the
// colour and the kind: 0 gives a filled box, 1 a line.
TEST_F(ScreenTest, LmumraJoinsCellCentresWithOffsets) {
    distinct_colours();
    surface()->clear(palette_rgb(0));
    // Centre of (2, 3): 16 + 640 div 160 = 20 across, 14 + 14 div 2 - 1 = 20 down.
    Lmumra(2, 3, 4, 10, -2, 1, 3, -1, 9, 0);
    // Filled box from (18, 21) to (72 + 4 + 3, 42 + 6 - 1) = (79, 47).
    EXPECT_EQ(pixel(18, 21), colour_rgb(9));
    EXPECT_EQ(pixel(79, 47), colour_rgb(9));
    EXPECT_EQ(pixel(17, 21), palette_rgb(0));
    EXPECT_EQ(pixel(80, 47), palette_rgb(0));
    EXPECT_EQ(pixel(79, 48), palette_rgb(0));
    EXPECT_EQ(cell(3, 4).bg, 9);  // cells it covers completely

    surface()->clear(palette_rgb(0));
    Lmumra(10, 1, 10, 11, 0, 0, 0, 0, 11, 1);  // a line along row 10
    const int32_t y = 9 * 14 + 6;
    EXPECT_EQ(pixel(4, y), colour_rgb(11));
    EXPECT_EQ(pixel(84, y), colour_rgb(11));
    EXPECT_EQ(pixel(85, y), palette_rgb(0));
    EXPECT_EQ(pixel(40, y + 1), palette_rgb(0));
}

// Kind 4 draws the outline of the rectangle and leaves its inside, kind 1 the straight line
// between the two points.
TEST_F(ScreenTest, LmlineDrawsALineOrTheOutline) {
    distinct_colours();
    surface()->clear(palette_rgb(0));
    Lmline(10, 10, 30, 20, 3, 4);
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{10, 10}, {30, 10}, {30, 20}, {10, 20}, {20, 10}, {10, 15}})
        EXPECT_EQ(pixel(x, y), colour_rgb(3)) << x << "," << y;
    EXPECT_EQ(pixel(20, 15), palette_rgb(0));

    surface()->clear(palette_rgb(0));
    Lmline(10, 10, 30, 10, 4, 1);
    EXPECT_EQ(pixel(30, 10), colour_rgb(4));
    EXPECT_EQ(pixel(10, 11), palette_rgb(0));
}

// The pattern would leave out one of two neighbouring pixels, so x 8 and 9 together show a solid
// fill. The box is exactly columns 2 and 3 of row 2, hence column 4 stays untouched.
TEST_F(ScreenTest, EboxfFillsInAPaletteIndex) {
    surface()->set_fill_mask(FillMask{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
    eboxf(8, 14, 23, 27, 13);
    EXPECT_EQ(pixel(8, 14), palette_rgb(13));
    EXPECT_EQ(pixel(9, 14), palette_rgb(13));  // solid, whatever mask was set
    EXPECT_EQ(pixel(23, 27), palette_rgb(13));
    EXPECT_EQ(cell(2, 2).bg, 13);
    EXPECT_EQ(cell(2, 3).bg, 13);
    EXPECT_EQ(cell(2, 4), Cell{});
}

// cgraftof takes a palette index: colour number 10 stands for index 15 in the default line, so
// comparing with palette 10 tells the two apart. The line includes both end points.
TEST_F(ScreenTest, CurrentColourMoveAndLine) {
    surface()->clear(palette_rgb(0));
    cgraftof(10);
    cg_move_to(5, 5);
    cg_line_to(9, 5);
    EXPECT_EQ(pixel(5, 5), palette_rgb(10));
    EXPECT_EQ(pixel(9, 5), palette_rgb(10));
    EXPECT_EQ(cgwinv(), 0);
    EXPECT_EQ(bitspix(), 24);
}

}  // namespace
