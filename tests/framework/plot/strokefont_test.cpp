/*
 * Follows the stroke font from its bytes to its use on the screen. Fonts built in memory show what
 * stroke_font_parse refuses, a table ties decoding to encoding, the generated font is held to its
 * cell geometry, and Oinioli meets a broken and then a good ZGRA.DAT. A font is three records:
 * start indexes and end indexes for the codes 1 to 255, counted from 1, and the words they point
 * into.
 */
#include "framework/plot/strokefont.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/files/recfile.h"
#include "plot_fixture.h"

namespace {

using plottest::PlotTest;

// The bytes of a font file of three records of 16-bit values.
std::vector<uint8_t> font_file(const std::vector<std::vector<int16_t>>& records) {
    std::unique_ptr<RecordFile> f;
    RecordFile::open_memory({}, Form::Unformatted, Access::Sequential, 0, f);
    for (const auto& rec : records) {
        RecordBuilder b;
        for (int16_t v : rec) b.put_i16(v);
        f->write_record(b.view());
    }
    f->rewind();
    return *f->memory_bytes();
}

// A font whose every code draws word 1 to word 3 of three words.
std::vector<std::vector<int16_t>> small_font() {
    // The words move to (0, 0), draw to (0, 60) and move on to (60, 0), where the next character
    // starts.
    return {std::vector<int16_t>(255, 1), std::vector<int16_t>(255, 3), {3929, 13989, 9929}};
}

TEST(StrokeFontLoaderTest, EveryBrokenFileIsRefusedAndAGoodOneTaken) {
    struct Case {
        std::string what;
        std::function<std::vector<uint8_t>()> bytes;
        int32_t status;
    };
    // The change is captured by value because the returned function runs later, in the loop, and
    // builds a fresh font there.
    auto with = [](std::function<void(std::vector<std::vector<int16_t>>&)> change) {
        return [change] {
            auto r = small_font();
            change(r);
            return font_file(r);
        };
    };
    // Missing data, damaged record framing, bad indexes and bad words have statuses of their own.
    // Surplus is no fault: a third record of 1300 words or a 256th index is cut and the font
    // accepted.
    const std::vector<Case> cases{
        {"good", with([](auto&) {}), font_ok},
        {"empty", [] { return std::vector<uint8_t>{}; }, font_short},
        {"one record", with([](auto& r) { r.resize(1); }), font_short},
        {"two records", with([](auto& r) { r.resize(2); }), font_short},
        {"254 start indexes", with([](auto& r) { r[0].pop_back(); }), font_short},
        {"254 end indexes", with([](auto& r) { r[1].pop_back(); }), font_short},
        {"wrong header", [] { auto b = font_file(small_font()); b[0] = 0x4C; return b; }, font_broken},
        {"length bytes disagree", [] { auto b = font_file(small_font()); b[1] = 0x7F; return b; }, font_broken},
        {"cut inside a record", [] { auto b = font_file(small_font()); b.resize(300); return b; }, font_broken},
        {"index 0", with([](auto& r) { r[0][7] = 0; }), font_bad_index},
        {"index 1251", with([](auto& r) { r[1][7] = 1251; }), font_bad_index},
        {"reversed", with([](auto& r) { r[0][7] = 3, r[1][7] = 2; }), font_bad_index},
        {"beyond the words", with([](auto& r) { r[1][7] = 4; }), font_bad_index},
        {"negative word", with([](auto& r) { r[2][1] = -1; }), font_bad_word},
        {"word 20000", with([](auto& r) { r[2][1] = 20000; }), font_bad_word},
        {"1300 words: cut", with([](auto& r) { r[2].resize(1300, 9929); }), font_ok},
        {"a longer index record: cut", with([](auto& r) { r[0].push_back(5); }), font_ok},
    };
    for (const Case& c : cases) {
        StrokeFont f;
        // The marker shows whether a refused file has touched the font: a failed parse must leave
        // it as it was.
        f.word_count = -7;
        EXPECT_EQ(stroke_font_parse(c.bytes(), f), c.status) << c.what;
        if (c.status != font_ok) {
            EXPECT_EQ(f.word_count, -7) << c.what << ": filled all the same";
        }
    }
    StrokeFont f;
    ASSERT_EQ(stroke_font_parse(font_file(small_font()), f), font_ok);
    EXPECT_EQ(f.word_count, 3);
    const std::span<const int16_t> g = stroke_glyph(f, 65);
    ASSERT_EQ(g.size(), 3U);
    EXPECT_FALSE(stroke_decode(g[0]).draw);
    EXPECT_TRUE(stroke_decode(g[1]).draw);
    EXPECT_EQ(stroke_decode(g[2]).x, 60);
    // Codes outside 1 to 255 give an empty range instead of reading past the index records.
    EXPECT_TRUE(stroke_glyph(f, 0).empty());
    EXPECT_TRUE(stroke_glyph(f, 256).empty());
    EXPECT_EQ(stroke_font_bytes(f), font_file(small_font()));
}

TEST(StrokeFontLoaderTest, WordsDecodeAndEncode) {
    struct Case {
        int16_t word;
        bool draw;
        int32_t x, y;
    };
    // A word is 10000 for drawing, plus (x + 39) * 100, plus y + 29. So 13989 draws, with x = 39 -
    // 39 = 0 and y = 89 - 29 = 60, while 0 and 19999 are the two ends of the range.
    for (const Case& c : std::vector<Case>{{0, false, -39, -29}, {19999, true, 60, 70}, {13989, true, 0, 60},
                                           {9929, false, 60, 0}, {3929, false, 0, 0}}) {
        const StrokePoint p = stroke_decode(c.word);
        EXPECT_EQ(p.draw, c.draw) << c.word;
        EXPECT_EQ(p.x, c.x) << c.word;
        EXPECT_EQ(p.y, c.y) << c.word;
        EXPECT_EQ(stroke_encode(p), c.word);
    }
}

// The font the build generates: every glyph starts with a move, stays in
// its cell and advances by one cell; the required codes have glyphs of
// their own, codes without one share the blank.
TEST_F(PlotTest, TheGeneratedFontKeepsItsGeometry) {
    install_font();
    StrokeFont f;
    ASSERT_EQ(stroke_font_load(f), font_ok);
    const std::span<const int16_t> blank = stroke_glyph(f, ' ');
    ASSERT_EQ(blank.size(), 1U);
    for (int32_t c = 1; c <= 255; ++c) {
        const std::span<const int16_t> g = stroke_glyph(f, c);
        ASSERT_FALSE(g.empty()) << c;
        EXPECT_FALSE(stroke_decode(g.front()).draw) << c;
        // The last point is where the next character starts, 60 units on; a glyph ending elsewhere
        // would upset the spacing of a text.
        EXPECT_EQ(stroke_decode(g.back()).x, 60) << c;
        for (int16_t w : g) {
            const StrokePoint p = stroke_decode(w);
            EXPECT_GE(p.x, 0) << c;
            EXPECT_LE(p.x, 60) << c;
            EXPECT_GE(p.y, -29) << c;
            EXPECT_LE(p.y, 70) << c;
        }
    }
    for (int32_t c : {0x21, 0x41, 0x7E, 0x8E, 0x99, 0x9A, 0x84, 0x94, 0x81, 0xE1, 0xF8, 0xFD, 0xE6})
        EXPECT_GT(stroke_glyph(f, c).size(), 1U) << c;
    // The addresses are compared: these codes point to the very words of the blank, not to a copy.
    for (int32_t c : {1, 8, 31, 0x7F}) EXPECT_EQ(stroke_glyph(f, c).data(), blank.data()) << c;
    // Ä is two dot strokes in front of the words of A.
    const std::span<const int16_t> a = stroke_glyph(f, 'A'), ae = stroke_glyph(f, 0x8E);
    // The glyph begins four words earlier in the same array and runs on through the words of A, so
    // a change to A changes both.
    EXPECT_EQ(ae.size(), a.size() + 4);
    EXPECT_EQ(ae.data() + 4, a.data());
    // Capitals about 60 high, standing on the baseline.
    int32_t top = 0, bottom = 100;
    for (int16_t w : stroke_glyph(f, 'H')) {
        top = std::max(top, stroke_decode(w).y);
        bottom = std::min(bottom, stroke_decode(w).y);
    }
    EXPECT_EQ(bottom, 0);
    EXPECT_GE(top, 55);
}

TEST_F(PlotTest, TheScreenBackEndRefusesABrokenFontOnceAndDrawsNoTexts) {
    auto r = small_font();
    r[0][64] = 0;  // a code with the index 0
    const std::vector<uint8_t> b = font_file(r);
    testfiles::spit(root() / "ZGRA.DAT", std::string(b.begin(), b.end()));
    Oinioli(0, 100, 0, 100, 0, 0);
    Oinioli(0, 100, 0, 100, 0, 0);
    EXPECT_EQ(ogracom.font_loaded, 0);
    const std::vector<ShellEvent> ev = shell_.events();
    // Both calls fail to load the font, but one box is shown, not two.
    ASSERT_EQ(ev.size(), 1U);
    EXPECT_NE(ev[0].text.find("ZGRA.DAT"), std::string::npos);
    install_font();
    // The refusal is not final: the next call reads the file again and takes the good font.
    Oinioli(0, 100, 0, 100, 0, 0);
    EXPECT_EQ(ogracom.font_loaded, 1);
}

}  // namespace
