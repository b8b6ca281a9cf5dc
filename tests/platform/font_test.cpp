/*
 * Tests the way from a font description to pixels. A description such as t'Terminal'h16w8b is
 * parsed into face, cell size and style; Font::open() turns it into a font whose glyph masks fill
 * exactly that cell, and equal descriptions share one font. Bytes of program text reach a glyph
 * through codepoint_for(), whose reading depends on the face. The results also depend on the faces
 * installed on the machine, so the tests check sizes and pixel counts rather than exact shapes.
 */
#include "platform/qwin/font.h"
#include "platform/qwin/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A mask has one byte per pixel, row by row, with 1 for a set pixel.
int32_t set_pixels(const GlyphMask& m) {
    return static_cast<int32_t>(std::count(m.begin(), m.end(), uint8_t{1}));
}

TEST(FontDescription, ParsesTheWindowLibraryNotation) {
    struct Case {
        const char* text;
        const char* face;
        int32_t h, w;
        bool fixed, bold, italic, underline, dos;
    };
    // A missing size follows from the other one: h12 gives width 6 and w10 gives height 20, and
    // with neither the cell is 16 high and 8 wide. In the style letters p turns fixed off, e is
    // bold, i italic and u underline, while b changes none of the checked fields. Option letters
    // work in either case, but the spelling of the face counts: 'terminal' does not show the DOS
    // code page.
    const Case cases[] = {
        {"t'Terminal'h8w8b", "Terminal", 8, 8, true, false, false, false, true},
        {"t'Terminal'h16w8b    ", "Terminal", 16, 8, true, false, false, false, true},
        {"t'Courier New'h14w8pe", "Courier New", 14, 8, false, true, false, false, false},
        {"T'Terminal'H20W10IU", "Terminal", 20, 10, true, false, true, true, true},
        {"t'terminal'h20w10", "terminal", 20, 10, true, false, false, false, false},
        {"n3 h12 rvf", "", 12, 6, true, false, false, false, false},
        {"w10", "", 20, 10, true, false, false, false, false},
        {"t'Terminal'", "Terminal", 16, 8, true, false, false, false, true},
        {"h255w255", "", 255, 255, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto s = parse_font_description(c.text, &error);
        ASSERT_TRUE(s) << c.text << ": " << error;
        EXPECT_EQ(s->face, c.face) << c.text;
        EXPECT_EQ(s->height, c.h) << c.text;
        EXPECT_EQ(s->width, c.w) << c.text;
        EXPECT_EQ(s->fixed, c.fixed) << c.text;
        EXPECT_EQ(s->bold, c.bold) << c.text;
        EXPECT_EQ(s->italic, c.italic) << c.text;
        EXPECT_EQ(s->underline, c.underline) << c.text;
        EXPECT_EQ(s->shows_dos_code_page, c.dos) << c.text;
    }
    // Sizes run from 1 to 255, so h0 and h256 both fail. Blanks alone, an unclosed or missing
    // quote, a letter without digits and an unknown letter are refused too, and Font::open()
    // answers null for the same strings.
    for (const char* bad : {"", "     ", "t'Terminal", "tTerminal", "h0w8", "h256", "h1234",
                            "w", "t'Terminal'h8w8x", "h8w-8", "t'Terminal'h8w8b!"}) {
        std::string error;
        EXPECT_FALSE(parse_font_description(bad, &error)) << bad;
        EXPECT_NE(error.find("font description"), std::string::npos) << bad;
        EXPECT_EQ(Font::open(bad), nullptr) << bad;
    }
}

TEST(Font, CellIsExactlyTheDescribedSize) {
    // 'NoSuchFace' has to open as well: an unknown face is replaced by another one and is no
    // error.
    for (const char* d : {"t'Terminal'h8w8b", "t'Terminal'h14w8", "t'Terminal'h16w8b",
                          "t'Terminal'h20w10", "t'Terminal'h31w7e", "t'DejaVu Sans'h18w9p",
                          "t'NoSuchFace'h12w6i", "h1w1"}) {
        const auto f = Font::open(d);
        ASSERT_NE(f, nullptr) << d;
        const auto s = *parse_font_description(d);
        EXPECT_EQ(f->cell_width(), s.width) << d;
        EXPECT_EQ(f->cell_height(), s.height) << d;
        EXPECT_FALSE(f->family().empty()) << d;
        for (const char32_t c : {U'M', U'g', U'W', U'\u2554', U'\u2588', U'\u00E4', U' '}) {
            const GlyphMask& m = f->glyph(c);
            ASSERT_EQ(m.size(), static_cast<std::size_t>(s.width * s.height)) << d;
            // Below 8 rows a glyph may shrink to nothing, as in the 1 x 1 cell, so there just the
            // mask size is checked.
            if (c != U' ' && s.height >= 8) {
                EXPECT_GT(set_pixels(m), 0) << d << " U+" << std::hex << static_cast<uint32_t>(c);
            }
        }
        // Same description, same font and the same glyphs.
        EXPECT_EQ(Font::open(d), f);
        // Comparing addresses shows that the glyph is kept and not drawn again for the second
        // caller.
        EXPECT_EQ(&f->glyph(U'M'), &Font::open(d)->glyph(U'M'));
    }
    // Blanks between the options make no difference to which font is shared.
    EXPECT_EQ(Font::open("t'Terminal' h16 w8"), Font::open("t'Terminal'h16w8"));
    EXPECT_NE(Font::open("t'Terminal'h16w8"), Font::open("t'terminal'h16w8"));  // third character
    EXPECT_NE(Font::open("t'Terminal'h16w8"), Font::open("t'Terminal'h16w9"));
}

TEST(Font, TerminalFaceIsAMonospaceFaceOfThisMachine) {
    const auto f = Font::open("t'Terminal'h16w8b");
    ASSERT_NE(f, nullptr);
    // family() names the face that was really loaded, not the one asked for.
    EXPECT_NE(f->family(), "Terminal");
    EXPECT_TRUE(f->face_has(U'A'));
}

TEST(Font, BoxDrawingAlwaysDraws) {
    // The full block fills (nearly) its cell: the glyph is scaled to the cell.
    const auto t = Font::open("t'Terminal'h16w8");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->codepoint_for(0xC9), U'\u2554');
    EXPECT_GT(set_pixels(t->glyph(t->codepoint_for(0xC9))), 0);
    // The cell has 16 * 8 = 128 pixels, and three quarters of them, 96, must be set.
    EXPECT_GE(set_pixels(t->glyph(U'\u2588')), 16 * 8 * 3 / 4);

    // A face without box drawing takes it from the fallback face.
    const auto math = Font::open("t'DejaVu Math TeX Gyre'h16w8p");
    ASSERT_NE(math, nullptr);
    // If another face stands in for the one asked for, it may have the box characters itself; then
    // there is no fallback to observe and the rest is skipped.
    if (math->face_has(U'\u2554')) GTEST_SKIP() << math->family() << " has box drawing itself";
    EXPECT_TRUE(math->uses_fallback(U'\u2554'));
    EXPECT_EQ(math->fallback_family(), "DejaVu Sans Mono");
    EXPECT_GT(set_pixels(math->glyph(U'\u2554')), 0);
    EXPECT_FALSE(math->uses_fallback(U'A'));
}

TEST(Font, TerminalShowsTheDosCodePageOtherFontsConvertFirst) {
    const auto dos = Font::open("t'Terminal'h16w8b");
    const auto win = Font::open("t'DejaVu Sans Mono'h16w8b");
    ASSERT_NE(dos, nullptr);
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(dos->shows_dos_code_page());
    ASSERT_FALSE(win->shows_dos_code_page());
    const struct {
        unsigned char byte;
        // terminal is the reading as a DOS glyph. converted is the reading after the byte went
        // through the Windows character set, which has no box drawing, so 0xC9 ends up as a plus
        // sign.
        char32_t terminal, converted;
    } cases[] = {
        {0x84, U'\u00E4', U'\u00E4'},  // ä: the same letter, although 1252 writes it 0xE4
        {0xE1, U'\u00DF', U'\u00DF'},  // ß
        {0xF8, U'\u00B0', U'\u00B0'},  // °
        {0x41, U'A', U'A'},
        {0xC9, U'\u2554', U'+'},       // box drawing: its own glyph only in the Terminal font
        {0xCD, U'\u2550', U'='},
        {0x01, U'\u263A', 0},          // graphic glyph / control character
        {0x00, U' ', 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos->codepoint_for(c.byte), c.terminal) << std::hex << int(c.byte);
        EXPECT_EQ(win->codepoint_for(c.byte), c.converted) << std::hex << int(c.byte);
    }
    // 0xE4 is a different letter in each reading: Σ in the DOS code page.
    EXPECT_EQ(dos->codepoint_for(0xE4), U'\u03A3');
    // 0xE4 would be ä if the byte were taken as Windows 1252 directly; it has to be read as a DOS
    // byte first.
    EXPECT_NE(win->codepoint_for(0xE4), U'\u00E4');
}

TEST(Font, RefusedDescriptionKeepsTheFontInUse) {
    Surface s(16, 16);
    EXPECT_EQ(s.font().cell_height(), 16);  // the default font
    ASSERT_EQ(s.select_font("t'Terminal'h14w8"), 0);
    // select_font() returns 0 on success and -1 on refusal. A refusal leaves both the cell height
    // and the stored description at the last accepted font.
    EXPECT_EQ(s.select_font("t'Terminal'h0w8"), -1);
    EXPECT_EQ(s.font().cell_height(), 14);
    EXPECT_EQ(s.font().description(), "t'Terminal'h14w8");
}

TEST(Font, UnderlineIsOneRowOfTheCell) {
    const auto f = Font::open("t'Terminal'h16w8u");
    ASSERT_NE(f, nullptr);
    const GlyphMask& blank = f->glyph(U' ');
    // A blank has no pixels of its own, so the 8 that are set are the underline, one for each
    // column of the cell.
    EXPECT_EQ(set_pixels(blank), 8);
    // The index of the first set pixel divided by the cell width gives its row; index 112, for
    // example, would be row 14. With 8 pixels in total and 8 found in this row, no other row can
    // have one.
    const auto row = (std::find(blank.begin(), blank.end(), 1) - blank.begin()) / 8;
    EXPECT_GT(row, 8);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(blank[row * 8 + x], 1);
}

}  // namespace
