#include "framework/screen/lmknop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "incl/chain_state.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/screen.h"

namespace {

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        chain_state.reset();
        set_choice_list_view({});
        lmimage_reset();
        set_omnilib(&omni_);
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        // Colour numbers on distinct palette indices: k -> k for 1 to 15,
        // 17 -> 14, 18 -> 3, 19 -> 12 (clashing only with 14, 3, 12).
        ASSERT_EQ(screen_read_colour_line("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 14 3 12"), 0);
        surface()->clear(palette_rgb(0));
    }
    void TearDown() override {
        set_omnilib(nullptr);
        chain_state.reset();
        lmimage_reset();
        screen_destroy();
        skd_mqw.reset();
    }
    static Rgb pixel(int32_t x, int32_t y) { return surface()->get_pixel(x, y).value_or(Rgb{1, 2, 3}); }
    static Rgb colour_rgb(int32_t c) { return palette_rgb(colour_palette(c)); }
    static const Cell& cell(int32_t row, int32_t col) { return cell_shadow()->at(row, col); }
    static std::string cells_text(int32_t row, int32_t col, int32_t len) { return cell_shadow()->text(row, col, len); }
    static void expect_cells(int32_t row, int32_t col, const std::string& text, int32_t fg, int32_t bg) {
        EXPECT_EQ(cells_text(row, col, static_cast<int32_t>(text.size())), text) << row << "," << col;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const Cell& c = cell(row, col + static_cast<int32_t>(i));
            EXPECT_EQ(c.fg, fg) << row << "," << col + static_cast<int32_t>(i);
            EXPECT_EQ(c.bg, bg) << row << "," << col + static_cast<int32_t>(i);
        }
    }
    // Pixels of a cell: left, right, top, bottom.
    static std::array<int32_t, 4> box(int32_t row, int32_t col, int32_t n = 1) {
        int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        Lmxypi(col, n, x1, x2, row, y1, y2);
        return {x1, x2, y1, y2};
    }

    RecordingOmnilib omni_;
};

// ---- buttons -------------------------------------------------------------

TEST_F(ButtonTest, ButtonFacesAndTheHotKeyLetter) {
    Lmknop(5, 3, 6, " Ende ", 0, 0);
    expect_cells(3, 5, " Ende ", 7, 8);

    Lmknop(5, 4, 6, " Ende ", 3, 0);
    expect_cells(4, 5, " E", 7, 8);
    expect_cells(4, 7, "n", 19, 8);
    expect_cells(4, 8, "de ", 7, 8);

    Lmknop(5, 5, 6, " Ende ", 2, 1);
    expect_cells(5, 5, " ", 12, 13);
    expect_cells(5, 6, "E", 19, 13);
    expect_cells(5, 7, "nde ", 12, 13);

    // Face colours and the outer frame line.
    const auto b = box(3, 5, 6);
    EXPECT_EQ(pixel(b[0] + 4, b[2] + 2), colour_rgb(8));
    EXPECT_EQ(pixel(b[0], b[2] + 5), colour_rgb(11));
    EXPECT_EQ(pixel(b[1], b[2] + 5), colour_rgb(11));
    EXPECT_EQ(pixel(b[0] + 1, b[2] + 5), colour_rgb(10));  // light edge left
    EXPECT_EQ(pixel(b[1] - 1, b[2] + 5), colour_rgb(9));   // dark edge right
    const auto e = box(5, 5, 6);
    EXPECT_EQ(pixel(e[0] + 4, e[2] + 2), colour_rgb(13));
    EXPECT_EQ(pixel(e[0] + 1, e[2] + 5), colour_rgb(9));

    // A hot-key position outside the text draws no letter.
    Lmknop(5, 6, 2, "ab", 7, 0);
    expect_cells(6, 5, "ab", 7, 8);
}

TEST_F(ButtonTest, TwoCharacterFaces) {
    // Arrow up / down: the arrow is drawn in the text colour; the cell keeps
    // the arrow character.
    Lmknoa(3, 10, "\x18 ", 2);
    Lmknoa(5, 10, "\x19 ", 2);
    const auto up = box(3, 10);
    EXPECT_EQ(pixel(up[0] + 5, up[2] + 8), colour_rgb(7));   // widest line, lowest
    EXPECT_EQ(pixel(up[0] + 5, up[2] + 5), colour_rgb(7));   // apex line
    EXPECT_EQ(pixel(up[0] + 2, up[2] + 5), colour_rgb(8));   // beside the apex
    const auto down = box(5, 10);
    EXPECT_EQ(pixel(down[0] + 5, down[2] + 8), colour_rgb(7));
    EXPECT_EQ(pixel(down[0] + 5, down[2] + 10), colour_rgb(7));  // pointing down
    EXPECT_EQ(pixel(down[0] + 5, down[2] + 5), colour_rgb(8));
    EXPECT_EQ(cell(3, 10).ch, 0x18);
    EXPECT_EQ(cell(5, 10).ch, 0x19);

    // The scroll thumb: an empty face.
    Lmknoa(7, 10, "\xFE ", 2);
    expect_cells(7, 10, "  ", 7, 8);
    // A letter and a blank: the letter alone.
    Lmknoa(9, 10, "X ", 2);
    expect_cells(9, 10, "X ", 7, 8);
    Lmknoe(11, 10, "Y ", 2);
    expect_cells(11, 10, "Y ", 12, 13);
}

TEST_F(ButtonTest, SmallFaceWithoutEdges) {
    Lmknoa(25, -2, " 12:00:00 ", 10);
    expect_cells(25, 2, " 12:00:00 ", 7, 8);
    const auto b = box(25, 2, 10);
    EXPECT_EQ(pixel(b[0], b[2] + 2), colour_rgb(8));
    EXPECT_EQ(pixel(b[1] + 2, b[3] - 3), colour_rgb(8));
    EXPECT_EQ(pixel(b[0], b[2] + 1), palette_rgb(0));   // no frame line
    EXPECT_EQ(pixel(b[0], b[3]), palette_rgb(0));
}

struct HotKeyCase {
    int32_t code;
    const char* text;
    int32_t hot;
    int32_t hit;
};

TEST_F(ButtonTest, HotKeyTestByAltKeyCode) {
    const HotKeyCase cases[] = {
        {48, "Abbruch", 2, 1},      // Alt+B, small b
        {48, "Bild", 1, 1},         // Alt+B, capital B
        {121, "F2 Hilfe", 2, 1},    // Alt+2
        {120, "1 Start", 1, 1},     // Alt+1
        {129, "0 Ende", 1, 1},      // Alt+0
        {130, "Ma\xE1" "e", 3, 1},  // the key right of 0: sharp s
        {16, "quer", 1, 1},         // Alt+Q
        {30, "Ablauf", 1, 1},       // Alt+A
        {44, "Zurueck", 1, 1},      // Alt+Z
        {50, "Menue", 1, 1},        // Alt+M
        {48, "Abbruch", 1, 0},      // another letter
        {48, "Abbruch", 0, 0},      // no hot key
        {48, "Ab", 5, 0},           // hot key behind the text
        {12, "a.b", 2, 0},          // a code without a letter never hits
        {1, "Abbruch", 1, 0},       // an extended key without Alt
        {0, "Abbruch", 1, 0},
    };
    for (const HotKeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " text " << c.text << " hot " << c.hot);
        skd_mqw.hot_key = c.code;
        skd_mqw.mask_state = 1;
        skd_mqw.field_row = 7;
        skd_mqw.field_col = 33;
        skd_mqw.cursor_row = 1;
        skd_mqw.cursor_col = 1;
        int32_t code = -9, hit = -9;
        const std::string text = c.text;
        Lmtein(10, 12, static_cast<int32_t>(text.size()), text, c.hot, code, 2, 5, hit);
        EXPECT_EQ(code, 4);
        EXPECT_EQ(hit, c.hit);
        if (c.hit == 1) {
            EXPECT_EQ(skd_mqw.hot_key, -1);
            EXPECT_EQ(skd_mqw.cursor_row, 7);
            EXPECT_EQ(skd_mqw.cursor_col, 33);
        } else {
            EXPECT_EQ(skd_mqw.hot_key, c.code);
            EXPECT_EQ(skd_mqw.cursor_row, 1);
        }
    }
}

TEST_F(ButtonTest, AUsedHotKeyHitsNoSecondButtonAndStopsTheMouseTest) {
    skd_mqw.hot_key = 48;
    skd_mqw.mask_state = 2;
    int32_t code = 0, first = 0, second = 0;
    Lmtein(10, 12, 5, "Bild ", 1, code, 2, 3, first);
    // The cursor is now at the field; put it on the second button.
    skd_mqw.cursor_row = 14;
    skd_mqw.cursor_col = 11;
    Lmtein(10, 14, 5, "Bach ", 1, code, 2, 3, second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(ButtonTest, MouseTestInTheSearchState) {
    struct Case {
        int32_t mask_state, hot_key, row, col;
        int32_t hit;
    };
    // Button at row 12, columns 10 to 14, value 3.
    const Case cases[] = {
        {2, 0, 12, 10, 3}, {2, 0, 12, 14, 3}, {2, 1, 12, 12, 3}, {2, 0, 12, 15, 0}, {2, 0, 12, 9, 0},
        {2, 0, 11, 12, 0}, {1, 0, 12, 12, 0}, {2, -1, 12, 12, 0}, {3, 0, 12, 12, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.mask_state << " key " << c.hot_key << " at " << c.row
                                        << "," << c.col);
        skd_mqw.mask_state = c.mask_state;
        skd_mqw.hot_key = c.hot_key;
        skd_mqw.cursor_row = c.row;
        skd_mqw.cursor_col = c.col;
        int32_t code = 0, hit = -9;
        Lmtein(10, 12, 5, "Start", 1, code, 2, 3, hit);
        EXPECT_EQ(code, 4);
        EXPECT_EQ(hit, c.hit);
    }
}

TEST_F(ButtonTest, LmteinModeOneDrawsThePlainButtonForValueOne) {
    int32_t code = 0, hit = 9;
    Lmtein(10, 12, 5, "Start", 1, code, 1, 0, hit);
    EXPECT_EQ(cell(12, 10), Cell{});
    Lmtein(10, 12, 5, "Start", 1, code, 1, 1, hit);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(hit, 0);
    expect_cells(12, 10, "S", 19, 8);
    expect_cells(12, 11, "tart", 7, 8);
}

TEST_F(ButtonTest, HotKeyLetters) {
    EXPECT_EQ(hot_key_letter(16), 'Q');
    EXPECT_EQ(hot_key_letter(30), 'A');
    EXPECT_EQ(hot_key_letter(44), 'Z');
    EXPECT_EQ(hot_key_letter(120), '1');
    EXPECT_EQ(hot_key_letter(129), '0');
    EXPECT_EQ(static_cast<unsigned char>(hot_key_letter(130)), 0xE1);
    EXPECT_EQ(hot_key_letter(51), '.');
    EXPECT_EQ(hot_key_letter(0), '.');
    EXPECT_EQ(hot_key_letter(-1), '.');
}

// ---- windows, panels, fields ---------------------------------------------

TEST_F(ButtonTest, WindowWithShadow) {
    Lmfens(5, 10, 4, 20);
    // Body in colour 2, the shadow column and row in colour 9.
    EXPECT_EQ(cell(5, 10).bg, 2);
    EXPECT_EQ(cell(8, 29).bg, 2);
    EXPECT_EQ(cell(6, 30).bg, 9);
    EXPECT_EQ(cell(8, 30).bg, 9);
    EXPECT_EQ(cell(5, 30), Cell{});  // the shadow starts half a row down
    EXPECT_EQ(cell(4, 10), Cell{});
    const auto top = box(5, 10, 20);
    const auto bottom = box(8, 10, 20);
    EXPECT_EQ(pixel(top[0], top[2]), colour_rgb(10));          // light outline
    EXPECT_EQ(pixel(top[1], top[2] + 5), colour_rgb(9));       // dark right edge
    EXPECT_EQ(pixel(top[0] + 4, top[2] + 6), colour_rgb(9));   // inner outline
    EXPECT_EQ(pixel(top[1] - 4, top[2] + 6), colour_rgb(10));  // inner right edge
    EXPECT_EQ(pixel(top[0] + 10, bottom[3] + 9), colour_rgb(9));
    EXPECT_EQ(pixel(top[0] + 10, bottom[3] + 10), palette_rgb(0));
}

TEST_F(ButtonTest, RaisedPanelFillsOrRedrawsItsEdges) {
    Lmphel(3, 5, 2, 6, 1);
    EXPECT_EQ(cell(3, 5), Cell{});
    const auto b = box(3, 5, 6);
    EXPECT_EQ(pixel(b[0], b[2] + 3), colour_rgb(10));
    EXPECT_EQ(pixel(b[1], b[2] + 3), colour_rgb(9));
    EXPECT_EQ(pixel(b[0] - 1, b[2] + 3), colour_rgb(2));
    EXPECT_EQ(pixel(b[0] + 5, b[2] + 5), palette_rgb(0));
    Lmphel(3, 5, 2, 6, 0);
    EXPECT_EQ(cell(4, 10).bg, 18);
    EXPECT_EQ(pixel(b[0] + 5, b[2] + 5), colour_rgb(18));
}

TEST_F(ButtonTest, SunkenField) {
    Lmtief(6, 14, 12, " Position : ");
    expect_cells(6, 14, " Position : ", 7, 8);
    const auto b = box(6, 14, 12);
    EXPECT_EQ(pixel(b[0] - 1, b[2] + 5), colour_rgb(9));  // dark top and left
    EXPECT_EQ(pixel(b[0] + 5, b[2] + 1), colour_rgb(9));
    EXPECT_EQ(pixel(b[0] + 5, b[3] - 1), colour_rgb(10));  // light bottom and right
    EXPECT_EQ(pixel(b[1] - 1, b[2] + 5), colour_rgb(10));
    Lmtief(7, 14, 2, "J ");
    expect_cells(7, 14, "J ", 7, 8);
}

TEST_F(ButtonTest, HeadingLabelSitsHalfARowHigher) {
    const int32_t ch = 14;
    Lmtueb(5, 10, 4, "Wand");
    expect_cells(5, 11, "Wand", 17, 18);
    const auto b = box(5, 10, 6);
    // The panel face was lifted by half a row: it now starts in row 4 and
    // the lower half of row 5 is cleared in colour 2.
    EXPECT_EQ(pixel(b[0] + 3, b[2] - ch / 2 + 3), colour_rgb(18));
    EXPECT_EQ(pixel(b[0] + 3, b[2] - ch + 2), palette_rgb(0));
    EXPECT_EQ(pixel(b[0] + 3, b[3] - 1), colour_rgb(2));

    // Row 0 or below: plain in colours 1 on 2, no panel.
    Lmtueb(-8, 10, 4, "Dach");
    expect_cells(8, 11, "Dach", 1, 2);
    EXPECT_EQ(cell(8, 10), Cell{});
}

TEST_F(ButtonTest, TripleFrameAsksTheLibraryForItsOffsets) {
    Lmtum2(3, 20, 2, 78, 0, "");
    std::vector<std::string> names;
    for (const OmniCall& c : omni_.calls()) names.push_back(c.name);
    EXPECT_EQ(names, std::vector<std::string>{"TAB_N1"});
    EXPECT_EQ(cell(20, 10), Cell{});  // no title field

    // The outermost outline, colour 11, from the cell centres with the
    // library's offsets.
    const auto o = lmtum2_offsets(1);
    const int32_t x = box(3, 2)[0] + 4 + o[0];
    const int32_t y = box(3, 2)[2] + 6 + o[1];
    EXPECT_EQ(pixel(x, y), colour_rgb(11));
    EXPECT_EQ(pixel(x + 1, y + 1), colour_rgb(9));
    EXPECT_EQ(pixel(x + 2, y + 2), colour_rgb(11));

    surface()->clear(palette_rgb(0));
    Lmtum2(-3, 20, 2, 78, 5, "Titel");
    names.clear();
    for (const OmniCall& c : omni_.calls()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"TAB_N1", "TAB_N1", "TAB_N3", "TAB_N1", "TAB_N4"}));
    // The header line on row 3, the title as a sunken field on row 20 from
    // column 7, 71 characters long.
    const auto h = lmtum2_offsets(3);
    EXPECT_EQ(pixel(box(3, 2)[0] + 4 + h[0] + 20, box(3, 2)[2] + 6 + h[1]), colour_rgb(11));
    expect_cells(20, 7, "Titel", 7, 8);
    EXPECT_EQ(cell(20, 77).bg, 8);
    EXPECT_EQ(cell(20, 78), Cell{});
}

// ---- image move ----------------------------------------------------------

TEST_F(ButtonTest, ScrollMovesPixelsAndCellsByWholeRows) {
    Fnw(5, 3, 4, "one ");
    Fnw(5, 4, 4, "two ");
    Lmfill(5, 5, 1, 4, 6);
    Lmscro(2, 4, 5, 2, 4, -1, 0);
    EXPECT_EQ(cells_text(3, 5, 4), "two ");
    EXPECT_EQ(cell(4, 5).bg, 6);
    // The rows left behind keep their cells.
    EXPECT_EQ(cell(5, 5).bg, 6);
    EXPECT_EQ(pixel(box(4, 5)[0] + 3, box(4, 5)[2] + 5), colour_rgb(6));

    // Sideways by two columns.
    Lmscro(2, 3, 5, 1, 4, 0, 2);
    EXPECT_EQ(cells_text(3, 7, 4), "two ");

    // Half a row: the cells stay.
    Lmscro(3, 4, 5, 1, 4, -1, 0);
    EXPECT_EQ(cell(4, 5).bg, 6);
    EXPECT_EQ(cells_text(3, 7, 4), "two ");
    // Other modes do nothing.
    Lmscro(1, 4, 5, 1, 4, -1, 0);
    EXPECT_EQ(cell(3, 5).ch, 't');
}

}  // namespace
