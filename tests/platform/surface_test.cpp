/*
 * Draws on small in-memory surfaces and compares the resulting pixels with pictures written as
 * rows of text. A surface carries its drawing state (colour, line style, fill mask, font and
 * current position), and each drawing call uses what was set before it, so the tests set the state
 * first, draw, then read back through get_pixel or picture. Many cases use coordinates up to
 * INT_MIN and INT_MAX, because clipping must neither overflow nor walk the invisible part. The PNG
 * tests write a surface to a temporary folder and read it back.
 */
#include "platform/qwin/font.h"
#include "platform/qwin/png.h"
#include "platform/qwin/surface.h"

#include <gtest/gtest.h>

#include <cmath>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr Rgb k_black{0, 0, 0};
constexpr Rgb k_red{255, 0, 0};
constexpr Rgb k_blue{0, 0, 255};

// The surface as rows of text: '.' black, '#' red, 'b' blue, '?' other.
std::vector<std::string> picture(const Surface& s) {
    // Row 0 is the top line and y grows downwards, so an expected picture in a test reads the way
    // the surface looks. The loops stay inside the surface, which is what allows get_pixel's
    // optional result to be dereferenced unchecked.
    std::vector<std::string> rows;
    for (int32_t y = 0; y < s.height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < s.width(); ++x) {
            const Rgb c = *s.get_pixel(x, y);
            row += c == k_black ? '.' : c == k_red ? '#' : c == k_blue ? 'b' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Relies on a new surface being black: only the pen colour is set here, so each '#' in a picture
// was drawn by the test itself.
Surface red_pen(int32_t w, int32_t h) {
    Surface s(w, h);
    s.set_color(k_red);
    return s;
}

TEST(Surface, FilledRectangleIncludesBothCornersInAnyOrder) {
    const std::vector<std::string> want = {
        "......",
        "..###.",
        "..###.",
        "..###.",
        "......",
    };
    // The four entries name the same two opposite corners in each possible order. Columns 2 to 4
    // and rows 1 to 3 are both inclusive, which gives a block of 3 x 3.
    for (const auto& c : std::vector<std::array<int32_t, 4>>{
             {2, 1, 4, 3}, {4, 3, 2, 1}, {4, 1, 2, 3}, {2, 3, 4, 1}}) {
        Surface s = red_pen(6, 5);
        s.rectangle(Draw::fill, c[0], c[1], c[2], c[3]);
        EXPECT_EQ(picture(s), want) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
    }
    Surface s = red_pen(6, 5);
    s.rectangle(Draw::border, 1, 0, 4, 3);
    EXPECT_EQ(picture(s), (std::vector<std::string>{
                              ".####.",
                              ".#..#.",
                              ".#..#.",
                              ".####.",
                              "......",
                          }));
}

// One rectangle, given by two corners, and the picture it must leave on the surface of 6 x 4 that
// the test below creates for each case.
struct ClipCase {
    const char* name;
    Draw kind;
    int32_t x1, y1, x2, y2;
    std::vector<std::string> want;
};

// Clipping must not move an outline's sides to the edge of the surface. In "outline cut right" the
// right side lies at x = 9, outside the six columns, so row 2 shows only the left side. In
// "outline huge" just the top side at y = 2 crosses the surface. The width from INT_MIN to INT_MAX
// does not fit in an int32_t, so it must not be computed in one.
TEST(Surface, ShapesAreClippedAtEveryEdge) {
    const std::vector<ClipCase> cases = {
        {"left", Draw::fill, -3, 1, 1, 2, {"......", "##....", "##....", "......"}},
        {"top", Draw::fill, 2, -5, 3, 0, {"..##..", "......", "......", "......"}},
        {"right and bottom", Draw::fill, 4, 2, 100, 100, {"......", "......", "....##", "....##"}},
        {"all of it", Draw::fill, INT_MIN, INT_MIN, INT_MAX, INT_MAX,
         {"######", "######", "######", "######"}},
        {"wholly outside", Draw::fill, 6, 0, 9, 3, {"......", "......", "......", "......"}},
        {"wholly above", Draw::fill, 0, INT_MIN, 5, -1, {"......", "......", "......", "......"}},
        {"outline around", Draw::border, -1, -1, 6, 4, {"......", "......", "......", "......"}},
        {"outline cut right", Draw::border, 0, 1, 9, 3, {"......", "######", "#.....", "######"}},
        {"outline huge", Draw::border, INT_MIN, 2, INT_MAX, INT_MAX, {"......", "......", "######", "......"}},
    };
    for (const auto& c : cases) {
        Surface s = red_pen(6, 4);
        s.rectangle(c.kind, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(picture(s), c.want) << c.name;
    }
}

TEST(Surface, LinesSetBothEndsAndClipWithoutWalkingTheInvisiblePart) {
    Surface s = red_pen(6, 4);
    s.move_to(0, 0);
    // The exact line passes y = 0.5 at x = 1 and y = 1.5 at x = 3; both halves go to the next row,
    // giving one pixel in row 0 and two each in rows 1 and 2.
    s.line_to(4, 2);
    EXPECT_EQ(s.position(), (Point{4, 2}));
    EXPECT_EQ(picture(s), (std::vector<std::string>{"#.....", ".##...", "...##.", "......"}));

    // move_to returns the position it leaves, here the end of the line just drawn, which shows
    // that line_to moved the position along.
    EXPECT_EQ(s.move_to(5, 3), (Point{4, 2}));
    s.line_to(5, 3);  // a line of one point
    EXPECT_EQ(*s.get_pixel(5, 3), k_red);

    // The three lines below are about four billion pixels long each. The time limit fails an
    // implementation that steps along them pixel by pixel, even if its picture is right.
    const auto start = std::chrono::steady_clock::now();
    Surface t = red_pen(6, 4);
    t.move_to(INT_MIN, 1);
    t.line_to(INT_MAX, 1);
    // This diagonal runs through (0,0), (1,1), (2,2) and (3,3), so clipping has to enter it at the
    // exact point; an error of one pixel would shift it in the picture.
    t.move_to(INT_MIN, INT_MIN);
    t.line_to(INT_MAX, INT_MAX);
    t.move_to(3, INT_MAX);
    t.line_to(3, INT_MIN);
    EXPECT_EQ(picture(t), (std::vector<std::string>{"#..#..", "######", "..##..", "...#.."}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(Surface, LineStyleRepeatsFromTheFirstPointOfEachLine) {
    struct Case {
        uint16_t style;
        int32_t x1, x2;
        const char* want;
    };
    // The style is read from its highest bit, one bit per pixel, and starts again after 16: 0x8000
    // lights pixels 0 and 16. Drawn from 19 down to 0, 0xFF00 lights 19 to 12, skips 11 to 4 and
    // lights 3 to 0. From x = -4, the first four set bits of 0xF0F0 fall outside, so the visible
    // part begins with a gap; clipped pixels still use up the pattern.
    const Case cases[] = {
        {0xFFFF, 0, 19, "####################"},
        {0xF0F0, 0, 19, "####....####....####"},
        {0x8000, 0, 19, "#...............#..."},
        {0x0000, 0, 19, "...................."},
        {0xFF00, 19, 0, "####........########"},  // drawn from the right
        {0xF0F0, -4, 19, "....####....####...."}, // the pattern counts from x = -4
    };
    for (const auto& c : cases) {
        Surface s = red_pen(20, 1);
        // The setter returns the style it replaces, and 0xFFFF, a solid line, is what a new
        // surface starts with.
        EXPECT_EQ(s.set_line_style(c.style), 0xFFFF);
        EXPECT_EQ(s.line_style(), c.style);
        s.move_to(c.x1, 0);
        s.line_to(c.x2, 0);
        EXPECT_EQ(picture(s)[0], c.want) << std::hex << c.style << " from " << c.x1;
    }
    // Each side of an outline starts the pattern afresh at its first corner.
    Surface s = red_pen(5, 3);
    s.set_line_style(0xA000);  // #.#. then blank
    // The style lights only offsets 0 and 2 of a side. The vertical sides are three pixels long,
    // so their two ends are lit and row 1 stays blank; together with the horizontal sides this
    // gives three lit pixels in rows 0 and 2.
    s.rectangle(Draw::border, 0, 0, 4, 2);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"#.#.#", ".....", "#.#.#"}));
}

TEST(Surface, FillMaskIsAnchoredAtTheOriginAndLeavesZeroBits) {
    Surface s(8, 2);
    s.clear(k_blue);
    s.set_color(k_red);
    // Each byte is one row of an 8 x 8 pattern with the highest bit at the left. In row 0, 0xAA
    // lights the even columns, so the rectangle starting at x = 1 has its first red pixel at x =
    // 2; a pattern anchored at the rectangle would light x = 1. The result tells whether a mask
    // was set before: not here, but at the removal below.
    EXPECT_FALSE(s.set_fill_mask(FillMask{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
    s.rectangle(Draw::fill, 1, 0, 7, 1);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"bb#b#b#b", "b#b#b#b#"}));
    EXPECT_TRUE(s.set_fill_mask(std::nullopt));
    s.rectangle(Draw::fill, 0, 0, 7, 1);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"########", "########"}));
}

TEST(Surface, PixelsOutsideAreNeitherReadNorWritten) {
    Surface s = red_pen(3, 2);
    // set_pixel returns the colour it overwrites. Outside the surface both calls return an empty
    // optional, so callers must test the result before using it.
    EXPECT_EQ(s.set_pixel(2, 1), k_black);
    EXPECT_EQ(s.get_pixel(2, 1), k_red);
    for (const auto& p : std::vector<Point>{{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {INT_MIN, INT_MAX}}) {
        EXPECT_FALSE(s.get_pixel(p.x, p.y));
        EXPECT_FALSE(s.set_pixel(p.x, p.y));
    }
    EXPECT_EQ(picture(s), (std::vector<std::string>{"...", "..#"}));
    // A surface without pixels accepts drawing calls and ignores them, so callers need no check
    // for a size of zero.
    Surface empty(0, 0);
    empty.rectangle(Draw::fill, 0, 0, 10, 10);
    empty.put_image(0, 0, s.get_image(0, 0, 2, 1), PutMode::copy);
    EXPECT_TRUE(empty.pixels().empty());
}

TEST(Surface, ImageSizeCountsTheRectangleWithBothCorners) {
    // Columns 0 to 9 and rows 0 to 4 make 10 x 5 pixels of three bytes each, 150 bytes after the
    // header.
    EXPECT_EQ(Surface::image_size(0, 0, 9, 4), k_image_header_bytes + 10 * 5 * 3);
    EXPECT_EQ(Surface::image_size(9, 4, 0, 0), Surface::image_size(0, 0, 9, 4));
    EXPECT_EQ(Surface::image_size(-5, -5, -5, -5), k_image_header_bytes + 3);
    // The true size, 2^32 x 2^32 x 3 bytes, does not fit in 64 bits, so only a positive result is
    // asked for and not an exact one.
    EXPECT_GT(Surface::image_size(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0);  // no overflow
}

TEST(Surface, ImagesAreGotAndPutWithClipping) {
    Surface s = red_pen(6, 4);
    s.rectangle(Draw::fill, 0, 0, 1, 1);
    // The image is black in its first row and column and red in the other 2 x 2 pixels. Put at (3,
    // 1) it covers columns 3 to 5 and rows 1 to 3, so the red part lands at columns 4 and 5 of
    // rows 2 and 3.
    const Image img = s.get_image(-1, -1, 1, 1);  // one row and column outside: black
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 3);
    s.put_image(3, 1, img, PutMode::copy);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"##....", "##....", "....##", "....##"}));
    // Only the image's last row reaches the surface, at y = 0: its black first pixel falls on x =
    // 4, its red second one on x = 5 and the third is cut off.
    s.put_image(4, -2, img, PutMode::copy);  // cut at the top and right
    EXPECT_EQ(picture(s), (std::vector<std::string>{"##...#", "##....", "....##", "....##"}));
    s.put_image(INT_MAX, INT_MIN, img, PutMode::copy);
    // An image of 2 x 2 needs 12 bytes and this one has 3. It must be ignored as a whole, since
    // drawing it would read past the end of its data.
    s.put_image(0, 0, Image{2, 2, {1, 2, 3}}, PutMode::copy);  // pixel data too short
    EXPECT_EQ(picture(s), (std::vector<std::string>{"##...#", "##....", "....##", "....##"}));
    EXPECT_FALSE(s.get_image(INT_MIN, INT_MIN, INT_MAX, INT_MAX).valid());
}

TEST(Surface, PutModesCombineEveryChannel) {
    const Rgb dst{0x0F, 0xF0, 0x55};
    const Rgb src{0x3C, 0x3C, 0xFF};
    // In the red channel, 0x0F on the surface and 0x3C in the image give 0x0C for and, 0x3F for or
    // and 0x33 for xor; inverted_copy ignores the surface and gives 0xC3, the complement of 0x3C.
    const struct {
        PutMode mode;
        Rgb want;
    } cases[] = {
        {PutMode::copy, {0x3C, 0x3C, 0xFF}},
        {PutMode::and_op, {0x0C, 0x30, 0x55}},
        {PutMode::or_op, {0x3F, 0xFC, 0xFF}},
        {PutMode::xor_op, {0x33, 0xCC, 0xAA}},
        {PutMode::inverted_copy, {0xC3, 0xC3, 0x00}},
    };
    Surface from(1, 1);
    from.set_color(src);
    from.set_pixel(0, 0);
    const Image img = from.get_image(0, 0, 0, 0);
    for (const auto& c : cases) {
        Surface s(2, 1);
        s.set_color(dst);
        s.rectangle(Draw::fill, 0, 0, 1, 0);
        s.put_image(1, 0, img, c.mode);
        EXPECT_EQ(*s.get_pixel(1, 0), c.want) << static_cast<int>(c.mode);
        EXPECT_EQ(*s.get_pixel(0, 0), dst);
    }
}

// Putting the same image twice in xor mode cancels out, as d ^ s ^ s = d, so a shape can be drawn
// and removed without saving what lay beneath. This holds at the edges only if both puts are
// clipped alike, hence the positions that hang over the surface.
TEST(Surface, XorPutTwiceRestoresThePixels) {
    Surface s(9, 7);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            s.set_color(Rgb{static_cast<uint8_t>(x * 29), static_cast<uint8_t>(y * 37),
                            static_cast<uint8_t>(x * y * 11)});
            s.set_pixel(x, y);
        }
    const Surface before = s;
    const Image img = s.get_image(1, 1, 6, 5);
    for (const Point at : {Point{2, 1}, Point{-3, 4}, Point{7, -2}}) {
        s.put_image(at.x, at.y, img, PutMode::xor_op);
        // Without this check, a put that draws nothing would also pass the comparison with the
        // original pixels.
        EXPECT_NE(s.pixels(), before.pixels());
        s.put_image(at.x, at.y, img, PutMode::xor_op);
        EXPECT_EQ(s.pixels(), before.pixels()) << at.x << "," << at.y;
    }
}

TEST(Surface, EllipsesAndArcsStayInTheirBox) {
    Surface s = red_pen(13, 9);
    // The box has its centre at (6, 4), the middle of the 13 x 9 surface, so mirroring whole
    // picture rows tests the symmetry of the ellipse.
    s.ellipse(Draw::border, 1, 1, 11, 7);
    const auto p = picture(s);
    // Touches the middle of each side of its box, leaves centre and corners.
    EXPECT_EQ(p[1][6], '#');
    EXPECT_EQ(p[7][6], '#');
    EXPECT_EQ(p[4][1], '#');
    EXPECT_EQ(p[4][11], '#');
    EXPECT_EQ(p[4][6], '.');
    EXPECT_EQ(p[1][1], '.');
    EXPECT_EQ(p[7][11], '.');
    for (int32_t y = 0; y < 9; ++y) {
        EXPECT_EQ(p[y].front(), '.');
        EXPECT_EQ(p[y].back(), '.');
        EXPECT_EQ(p[y], std::string(p[y].rbegin(), p[y].rend())) << "row " << y;  // symmetric
        EXPECT_EQ(p[y], p[8 - y]);
    }
    EXPECT_EQ(p[0], ".............");

    Surface f = red_pen(13, 9);
    f.ellipse(Draw::fill, 1, 1, 11, 7);
    EXPECT_EQ(*f.get_pixel(6, 4), k_red);
    EXPECT_EQ(*f.get_pixel(1, 1), k_black);

    // The quarter from the ray to the right (east) counter-clockwise to the
    // ray upwards (north).
    Surface a = red_pen(13, 9);
    // After the box come two points that give the rays from its centre (6, 4): (12, 4) points
    // right and (6, 0) up. The arc runs counter-clockwise as seen on the screen, so its pixels
    // have x >= 6 and y <= 4.
    a.arc(1, 1, 11, 7, 12, 4, 6, 0);
    const auto q = picture(a);
    EXPECT_EQ(q[4][11], '#');
    EXPECT_EQ(q[1][6], '#');
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 13; ++x)
            if (q[y][x] == '#') {
                EXPECT_TRUE(x >= 6 && y <= 4) << x << "," << y;
            }

    Surface big = red_pen(5, 5);
    // The outline only has to finish without overflow, its pixels are not examined. The filled
    // ellipse has its centre at (0, 2) and is wide enough to cover (2, 2).
    big.ellipse(Draw::border, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    big.ellipse(Draw::fill, -1000000, -3, 1000000, 7);
    EXPECT_EQ(*big.get_pixel(2, 2), k_red);
}

TEST(Surface, TextDrawsOnlyInsideItsCells) {
    Surface s(40, 30);
    // This font has cells 8 pixels wide and 16 high; the bounds below follow from that. Two
    // characters from (3, 5) may touch only columns 3 to 18 and rows 5 to 20, with the second cell
    // starting at x = 11.
    ASSERT_EQ(s.select_font("t'Terminal'h16w8"), 0);
    s.set_color(k_red);
    s.draw_text(3, 5, "M\xC9");  // a letter and a box-drawing corner
    int32_t in_first = 0, in_second = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            if (*s.get_pixel(x, y) == k_black) continue;
            const bool inside = x >= 3 && x < 19 && y >= 5 && y < 21;
            EXPECT_TRUE(inside) << x << "," << y;
            (x < 11 ? in_first : in_second) += 1;
        }
    EXPECT_GT(in_first, 0);
    EXPECT_GT(in_second, 0);

    // With a background every pixel of the cells is glyph or background.
    Surface b(40, 30);
    b.select_font("t'Terminal'h16w8");
    b.set_color(k_red);
    // The cells span x = -4 to 11, so the visible part is columns 0 to 11 from row 20 down to the
    // edge of the surface.
    b.draw_text(-4, 20, "Ab", k_blue);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool inside = x < 12 && y >= 20;
            const Rgb c = *b.get_pixel(x, y);
            if (inside)
                EXPECT_TRUE(c == k_red || c == k_blue) << x << "," << y;
            else
                EXPECT_EQ(c, k_black) << x << "," << y;
        }
    // Far off the surface nothing is drawn and nothing breaks.
    b.draw_text(INT_MAX - 3, INT_MAX - 3, "xyz", k_blue);
    // The 200 characters are 1600 pixels wide, far too few to reach the surface from INT_MIN,
    // while a start near INT_MAX overflows if cell sizes are simply added to it.
    b.draw_text(INT_MIN, INT_MIN, std::string(200, 'W'), k_blue);
}

// Gives each PNG test an empty folder of its own, named after the test and the run's seed. The
// same name can come up again in a later run, so SetUp deletes what an aborted run left before it
// creates the folder.
class PngFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("skd_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(PngFile, WrittenSurfaceReadsBackWithSizeAndColours) {
    Surface s(7, 5);
    s.set_color(Rgb{12, 200, 99});
    s.rectangle(Draw::fill, 2, 1, 3, 3);
    const auto path = dir_ / "screen.png";
    {
        // The older file makes write_png replace an existing one. The block closes the stream, so
        // its text is on disk before the PNG is written.
        std::ofstream old(path);
        old << "an older file";
    }
    ASSERT_TRUE(write_png(s, path));
    const auto back = read_png(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 7);
    EXPECT_EQ(back->height(), 5);
    EXPECT_EQ(*back->get_pixel(3, 3), (Rgb{12, 200, 99}));
    EXPECT_EQ(*back->get_pixel(4, 3), k_black);
    EXPECT_EQ(back->pixels(), s.pixels());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // no part file left
}

TEST_F(PngFile, UnwritableAndUnreadableFilesFail) {
    EXPECT_FALSE(write_png(Surface(4, 4), dir_ / "missing" / "x.png"));
    // A surface without area is refused before a file appears under the target name, as the check
    // below shows.
    EXPECT_FALSE(write_png(Surface(0, 3), dir_ / "empty.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "empty.png"));
    EXPECT_FALSE(read_png(dir_ / "nothing.png"));
    const auto junk = dir_ / "junk.png";
    // The PNG signature is right and the rest is not, so read_png has to notice the damage after
    // the signature. The temporary stream closes at the end of the statement, before the file is
    // read.
    std::ofstream(junk) << "\x89PNG\r\n\x1a\n but not really";
    EXPECT_FALSE(read_png(junk));
}

// Text at an angle: a quarter turn puts every glyph pixel where the upright
// text's pixel turns to, without holes; no angle at all draws nothing.
TEST(Surface, TextTurnedByAQuarterTurnIsTheUprightTextTurned) {
    Surface upright(60, 60), turned(60, 60);
    for (Surface* s : {&upright, &turned}) s->select_font("t'Terminal'h16w8");
    upright.draw_text(10, 10, "AB");
    turned.draw_text_turned(20, 50, "AB", 1.5707963267948966);
    int32_t lit = 0;
    for (int32_t gy = 0; gy < 16; ++gy)
        for (int32_t gx = 0; gx < 16; ++gx) {
            const bool a = upright.get_pixel(10 + gx, 10 + gy) != Rgb{};
            // The text now runs upwards from (20, 50): the upright pixel (gx, gy) = (0, 0) lands
            // on (20, 49) and (15, 0) on (20, 34). It is 49 and not 50 because a turned pixel
            // covers the unit square above the origin. Dark pixels are compared too, so holes and
            // stray pixels both fail.
            EXPECT_EQ(turned.get_pixel(20 + gy, 49 - gx) != Rgb{}, a) << gx << " " << gy;
            lit += a ? 1 : 0;
        }
    // Two blank surfaces would agree everywhere, so the test also asks for enough lit pixels.
    EXPECT_GT(lit, 20);
    Surface flat(60, 60);
    flat.select_font("t'Terminal'h16w8");
    // At angle 0 the result must equal draw_text pixel for pixel, with the same origin at the top
    // left.
    flat.draw_text_turned(10, 10, "AB", 0.0);
    EXPECT_EQ(flat.pixels(), upright.pixels());
    Surface none(60, 60);
    none.draw_text_turned(10, 10, "AB", std::nan(""));
    none.draw_text_turned(-100000, 2000000, "AB", 0.3);
    EXPECT_EQ(none.pixels(), Surface(60, 60).pixels());
}

}  // namespace
