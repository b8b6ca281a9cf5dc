#include "framework/plot/oplot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/plot/strokefont.h"
#include "platform/qwin/png.h"
#include "plot_fixture.h"

namespace {

using plottest::PlotTest;

// The screen back end over a window of w x h pixels at (0, 0) with one
// plot unit a pixel, y upwards (mirrored at h - 1), pen 1, solid lines.
class ScreenPlotTest : public PlotTest {
protected:
    void window(int32_t w = 200, int32_t h = 100) {
        metcom.screen = 1;
        metcom.screen_scale = 1.0F;
        metcom.screen_value3 = h - 1;
        metcom.screen_value5 = 0;
        metcom.pen = 1;
        metcom.line_type = 1;
        metcom.colour = 15;
        Oinioli(0, w - 1, 0, h - 1, 0, 0);
        Oscale(0.0F, static_cast<float>(w - 1), 0.0F, static_cast<float>(h - 1));
    }
    static void clear() { surface()->clear(Rgb{}); }
    static void line(float x1, float y1, float x2, float y2) {
        Omove(x1, y1);
        Oplot(x2, y2);
    }
    // The lit pixels as (x, y) in plot units (y upwards, h - 1 the top).
    static std::set<std::pair<int32_t, int32_t>> drawn(int32_t h = 100) {
        std::set<std::pair<int32_t, int32_t>> out;
        const Surface& s = *surface();
        for (int32_t y = 0; y < s.height(); ++y)
            for (int32_t x = 0; x < s.width(); ++x)
                if (s.get_pixel(x, y) != Rgb{}) out.emplace(x, h - 1 - y);
        return out;
    }
};

TEST_F(ScreenPlotTest, ClippingCutsLinesToTheWindow) {
    window();
    struct Case {
        std::array<float, 4> in;
        int32_t result;
        std::array<float, 4> out;
    };
    const std::vector<Case> cases{
        {{-50, 40, 300, 40}, 1, {0, 40, 199, 40}},      // horizontal across: the edges exactly
        {{300, 40, -50, 40}, 1, {0, 40, 199, 40}},      // the range comes sorted
        {{20, -10, 20, 150}, 1, {20, 0, 20, 99}},       // vertical across
        {{-30, 10, -5, 90}, -1, {}},                    // wholly left
        {{10, 120, 190, 130}, -1, {}},                  // wholly below (pixel y beyond the bottom)
        {{10, 10, 50, 50}, 1, {10, 10, 50, 50}},        // inside
        {{-10, -10, 50, 50}, 1, {0, 0, 50, 50}},        // oblique through a corner
        {{180, -50, 260, 30}, -1, {}},                  // misses the corner
        {{std::nanf(""), 0, 10, 10}, -1, {}},           // not a number: nothing
    };
    for (const Case& c : cases) {
        std::array<float, 4> v = c.in;
        int32_t r = 0;
        Ochkvec(v[0], v[1], v[2], v[3], r);
        EXPECT_EQ(r, c.result) << c.in[0] << " " << c.in[1] << " " << c.in[2] << " " << c.in[3];
        if (r == 1 && c.result == 1) {
            for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(v[i], c.out[i], 1e-3) << i;
        }
    }
}

TEST_F(ScreenPlotTest, LinesOutsideDrawNothingButMoveTheCurrentPoint) {
    window();
    clear();
    line(-40.0F, 10.0F, -20.0F, 80.0F);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(chvcom.clip, -1);
    EXPECT_EQ(olicom.x, -20.0F);
    EXPECT_EQ(olicom.y, 80.0F);
    // A horizontal line across the whole window is cut to its edges.
    line(-100.0F, 30.0F, 500.0F, 30.0F);
    std::set<std::pair<int32_t, int32_t>> want;
    for (int32_t x = 0; x < 200; ++x) want.emplace(x, 30);
    EXPECT_EQ(drawn(), want);
}

TEST_F(ScreenPlotTest, PensDrawParallelLinesAndLineTypesTheirDashMasks) {
    window();
    for (const auto& [pen, rows] : std::vector<std::pair<int32_t, std::set<int32_t>>>{
             {1, {50}}, {2, {50}}, {3, {50, 49}}, {4, {50, 49}}, {5, {49, 50, 51}}, {6, {49, 50, 51}}}) {
        clear();
        metcom.pen = pen;
        line(10.0F, 50.0F, 100.0F, 50.0F);
        std::set<int32_t> got;
        for (const auto& p : drawn()) got.insert(p.second);
        // Pixel y runs downwards: the negative side of the plot's y is up.
        std::set<int32_t> want;
        for (int32_t r : rows) want.insert(r == 49 ? 51 : r == 51 ? 49 : r);
        EXPECT_EQ(got, want) << "pen " << pen;
    }
    metcom.pen = 4;
    clear();
    line(50.0F, 10.0F, 50.0F, 80.0F);  // steep: the copy lies beside it in x
    std::set<int32_t> xs;
    for (const auto& p : drawn()) xs.insert(p.first);
    EXPECT_EQ(xs, (std::set<int32_t>{49, 50}));

    metcom.pen = 1;
    for (const auto& [type, mask] : std::vector<std::pair<int32_t, uint16_t>>{
             {1, 0xFFFF}, {2, 0xCCCC}, {3, 0xFFF0}, {4, 0xFF00}, {5, 0xC7F8}, {9, 0xFFFF}}) {
        clear();
        metcom.line_type = type;
        line(10.0F, 20.0F, 41.0F, 20.0F);
        for (int32_t i = 0; i < 32; ++i) {
            const bool on = (mask >> (15 - i % 16)) & 1;
            EXPECT_EQ(lit(10 + i, 99 - 20), on) << "type " << type << " pixel " << i;
        }
    }
    EXPECT_EQ(surface()->line_style(), 0xFFFF);  // solid again afterwards
}

TEST_F(ScreenPlotTest, TheWindowFitsTheAspectAboutItsCentreAndNarrowWindowsAreIgnored) {
    Oinioli(0, 399, 0, 99, 0, 0);
    Oscale(0.0F, 100.0F, 0.0F, 100.0F);
    // The pixel window is four times as wide as high: x is widened.
    const double half = 100.0 / (99.0 / 399.0) / 2.0;
    EXPECT_NEAR(olicom.win_x1, 50.0 - half, 1e-3);
    EXPECT_NEAR(olicom.win_x2, 50.0 + half, 1e-3);
    EXPECT_NEAR(olicom.win_y1, 0.0F, 1e-6F);
    EXPECT_NEAR(olicom.scale, 399.0 / (2.0 * half), 1e-5);
    const float scale = olicom.scale;
    Oscale(0.0F, 1e-7F, 0.0F, 100.0F);
    EXPECT_EQ(olicom.scale, scale);
    // A window of no pixels draws nothing.
    Oinioli(5, 5, 0, 0, 0, 0);
    Oscale(0.0F, 240.0F, 0.0F, 180.0F);
    EXPECT_EQ(olicom.scale, 0.0F);
    clear();
    line(0.0F, 0.0F, 240.0F, 180.0F);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ScreenPlotTest, ArcsAreSkippedWhenTheirEllipseCannotReachTheWindow) {
    window();
    clear();
    int32_t flag = -1;
    Omove(300.0F, 300.0F);
    Okreis(10.0F, 300.0F, 300.0F, 20.0F, 20.0F, 0.0F, 6.2831855F, 0.0F, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(drawn().empty());
    // Outside, but its ellipse crosses the right edge line.
    Omove(230.0F, 50.0F);
    Okreis(10.0F, 210.0F, 50.0F, 20.0F, 20.0F, 0.0F, 6.2831855F, 0.0F, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_FALSE(drawn().empty());
    // Chords are bounded whatever the sweep; a step of 0 draws 10-degree chords.
    Omove(100.0F, 50.0F);
    Ocircl(1e-9F, 80.0F, 50.0F, 20.0F, 20.0F, 0.0F, 1e30F, 0.0F);
    Omove(100.0F, 50.0F);
    Ocircl(0.0F, 80.0F, 50.0F, 20.0F, 20.0F, 0.0F, 6.2831855F, 0.0F);
    EXPECT_NEAR(olicom.x, 100.0F, 1e-3F);
}

TEST(OzquadTest, RootsAndTheirTolerances) {
    struct Case {
        double a, b, c;
        int32_t flag;
        double r1, r2;
    };
    const std::vector<Case> cases{
        {1, -3, 2, 0, 2, 1},        // two roots
        {1, 2, 1, 0, -1, -1},       // double root
        {1, 0, 1, 1, 0, 0},         // none
        {1, 0, 0.001, 0, 0, 0},     // a discriminant within the tolerance: the double root
        {0.001, 2, -4, 0, 2, 2},    // a of almost 0: linear
        {0.001, 0.001, 1, 1, 0, 0}, // nothing
    };
    for (const Case& c : cases) {
        double r1 = 0, r2 = 0;
        int32_t flag = -1;
        Ozquad(c.a, c.b, c.c, r1, r2, flag);
        EXPECT_EQ(flag, c.flag) << c.a << " " << c.b << " " << c.c;
        if (flag == 0) {
            EXPECT_NEAR(r1, c.r1, 1e-9);
            EXPECT_NEAR(r2, c.r2, 1e-9);
        }
    }
}

TEST(OzschnTest, LinesMeetTurnedEllipses) {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t flag = -1;
    // The horizontal line y = 0 through an ellipse 4 by 1 turned by 90 degrees.
    Ozschn2(-10, 0, 10, 0, 0, 0, 4, 1, 1.5707964F, x1, y1, x2, y2, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(std::abs(x1), 1.0F, 1e-4F);
    EXPECT_NEAR(std::abs(x2), 1.0F, 1e-4F);
    // A vertical line beside it.
    Ozschn2(3, -10, 3, 10, 0, 0, 4, 1, 1.5707964F, x1, y1, x2, y2, flag);
    EXPECT_EQ(flag, 1);
    // A line of no length.
    Ozschn2(0, 0, 0.001F, 0, 0, 0, 4, 1, 0, x1, y1, x2, y2, flag);
    EXPECT_EQ(flag, 1);
    std::vector<float> xs{5, 1, 4, 2, 3, 0}, ys{50, 10, 40, 20, 30, 0};
    Osorpoi(6, xs, ys, x1, y1, x2, y2);
    EXPECT_EQ(std::make_pair(x1, y1), std::make_pair(2.0F, 20.0F));
    EXPECT_EQ(std::make_pair(x2, y2), std::make_pair(3.0F, 30.0F));
}

class StrokeTextTest : public ScreenPlotTest {
protected:
    void SetUp() override {
        ScreenPlotTest::SetUp();
        install_font();
    }
    std::set<std::pair<int32_t, int32_t>> text(std::string_view t, float size = 30.0F, float x = 20.0F,
                                               float y = 20.0F, float angle = 0.0F) {
        clear();
        Ocsize(size, size, angle);
        Omove(x, y);
        Ocplot(static_cast<int32_t>(t.size()), t);
        return drawn();
    }
};

TEST_F(StrokeTextTest, BackspaceDrawsTheNextCharacterOverTheLast) {
    window();
    ASSERT_EQ(ogracom.font_loaded, 1);
    const auto a = text("A"), b = text("B"), ab = text("A\bB");
    std::set<std::pair<int32_t, int32_t>> both = a;
    both.insert(b.begin(), b.end());
    EXPECT_EQ(ab, both);
    EXPECT_NE(a, b);
    // The current point does not move; code 0 draws as a blank.
    EXPECT_EQ(olicom.x, 20.0F);
    EXPECT_TRUE(text(std::string(1, '\0')).empty());
    EXPECT_TRUE(text("  ").empty());
    // Fixed pitch: the second character starts one width further.
    const auto aa = text("AA");
    for (const auto& p : a) EXPECT_TRUE(aa.count(p)) << p.first << " " << p.second;
    for (const auto& p : a) EXPECT_TRUE(aa.count({p.first + 30, p.second})) << p.first << " " << p.second;
}

TEST_F(StrokeTextTest, TextsAreClippedToTheWindowStrokeByStroke) {
    window();
    const auto inside = text("WAND", 30.0F, 20.0F, 20.0F);
    ASSERT_FALSE(inside.empty());
    // The same text pushed partly out of the window on the right keeps its
    // strokes inside: nothing beyond the last column, and the characters
    // that lie inside drawn where they were (each stroke within a pixel of
    // its unclipped place, as a clipped line may run the other way).
    const auto cut = text("WAND", 30.0F, 100.0F, 20.0F);
    int32_t right = 0;
    for (const auto& p : cut) right = std::max(right, p.first);
    EXPECT_EQ(right, 199);
    for (const auto& p : inside) {
        if (p.first + 80 >= 190) continue;
        bool near = false;
        for (int32_t dx = -1; dx <= 1 && !near; ++dx)
            for (int32_t dy = -1; dy <= 1 && !near; ++dy) near = cut.count({p.first + 80 + dx, p.second + dy}) != 0;
        EXPECT_TRUE(near) << p.first << " " << p.second;
    }
    EXPECT_TRUE(text("WAND", 30.0F, 400.0F, 20.0F).empty());
    // Turned by 90 degrees, the text runs upwards.
    const auto up = text("II", 20.0F, 100.0F, 10.0F, 1.5707964F);
    int32_t top = 0;
    for (const auto& p : up) top = std::max(top, p.second);
    EXPECT_GE(top, 38);
    // Undefined sizes draw nothing.
    EXPECT_TRUE(text("A", std::nanf("")).empty());
}

TEST_F(ScreenPlotTest, AMissingFontIsReportedOnceAndTextsAreLeftOut) {
    window();
    window();
    EXPECT_EQ(ogracom.font_loaded, 0);
    int32_t boxes = 0;
    for (const ShellEvent& e : shell_.events()) boxes += e.type == ShellEvent::Type::box ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    clear();
    Ocsize(30.0F, 30.0F, 0.0F);
    Omove(10.0F, 10.0F);
    Ocplot(1, "A");
    EXPECT_TRUE(drawn().empty());
    line(10.0F, 10.0F, 50.0F, 10.0F);
    EXPECT_FALSE(drawn().empty());
}

TEST_F(PlotTest, AScreenArcUnderARotationHasNoStrayChord) {
    Metini(10, " ", 0, 0.0F, 0.0F, 0.0F, 0.0F);
    surface()->clear(Rgb{});
    metcom.rotation = 1.5707964F;
    // The centre (90, -120) turns to (120, 90) in plot units.
    Mcirc(10.0F, 90.0F, -120.0F, 30.0F, 30.0F, 0.0F, 6.2831855F, 0.0F);
    metcom.rotation = 0.0F;
    Metend();
    double cx = 0, cy = 0;
    oplot_to_pixel(120.0F, 90.0F, cx, cy);
    const double px_cx = cx / 0.729, px_cy = 349.0 - cy;
    const double r = 30.0 * olicom.scale;  // in y pixels; x pixels are wider by 1 / 0.729
    int32_t n = 0;
    for (int32_t y = 0; y < 350; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            if (!lit(x, y)) continue;
            ++n;
            const double dx = (x - px_cx) * 0.729, dy = y - px_cy;
            EXPECT_GT(std::hypot(dx, dy), 0.85 * r) << x << " " << y;
        }
    EXPECT_GT(n, 50);
}

// All 255 codes of the generated font, for a look at them.
TEST_F(StrokeTextTest, TheFontTableIsWrittenAsAPicture) {
    screen_destroy();
    ASSERT_EQ(screen_setup_default(1024, 1100, 0), 0);
    window(1024, 1100);
    clear();
    for (int32_t c = 1; c <= 255; ++c) {
        const float x = 40.0F + static_cast<float>(c % 16) * 60.0F;
        const float y = 1100.0F - 80.0F - static_cast<float>(c / 16) * 64.0F;
        Ocsize(30.0F, 30.0F, 0.0F);
        Omove(x, y);
        metcom.colour = 5;  // white
        const std::string t(1, static_cast<char>(c));
        if (c != 8) Ocplot(1, t);
        // Each glyph's cell, faint: its baseline.
        metcom.colour = 8;
        Omove(x, y);
        Oplot(x + 30.0F, y);
        metcom.colour = 15;
    }
    const fs::path out = fs::path(SKD_BUILD_DIR) / "pictures" / "strokefont.png";
    fs::create_directories(out.parent_path());
    EXPECT_TRUE(write_png(*surface(), out));
}

}  // namespace
