// The triple frame, the empty sunken field and the pixel picture.
#include "programs/kalon1/lmtumr.h"

#include "kalon1_screen_fixture.h"

namespace kalon1_test {
namespace {

class LmtumrTest : public Kalon1ScreenTest {
protected:
    // The ground the drawings go on: colour 13 (palette index 1).
    void ground() { Lmfill(1, 1, 24, 80, 13); }
    static constexpr int32_t kGround = 1;
};

// On 640 x 350 a cell is 8 x 14 pixels; the frame runs 4 pixels right of and
// 6 below the cell corners, moved by the offsets (3, 3, -3, -3) of class 0.
TEST_F(LmtumrTest, TripleFrameWithAndWithoutScrollBar) {
    const int32_t top = 3, bottom = 12, left = 5, right = 40, thumb = 6;
    const int32_t x_left = (left - 1) * 8 + 4 + 3, y_top = (top - 1) * 14 + 6 + 3;
    const int32_t x_right = (right - 1) * 8 + 4 - 3, y_bottom = (bottom - 1) * 14 + 6 - 3;
    const int32_t outer = colour_palette(11), middle = colour_palette(9);
    for (const int32_t flag : {0, 1}) {
        fresh_screen();
        ground();
        Lmtumr(top, bottom, left, right, flag, thumb);
        const std::string what = "flag " + std::to_string(flag);
        // Outside, the three lines, inside: top, left and bottom edges.
        EXPECT_EQ(palette_at(100, y_top - 1), kGround) << what;
        EXPECT_EQ(palette_at(100, y_top), outer) << what;
        EXPECT_EQ(palette_at(100, y_top + 1), middle) << what;
        EXPECT_EQ(palette_at(100, y_top + 2), outer) << what;
        EXPECT_EQ(palette_at(100, y_top + 3), kGround) << what;
        EXPECT_EQ(palette_at(x_left, 100), outer) << what;
        EXPECT_EQ(palette_at(x_left + 1, 100), middle) << what;
        EXPECT_EQ(palette_at(x_left + 2, 100), outer) << what;
        EXPECT_EQ(palette_at(100, y_bottom), outer) << what;
        EXPECT_EQ(palette_at(100, y_bottom - 1), middle) << what;
        EXPECT_EQ(palette_at(100, y_bottom + 1), kGround) << what;
        if (flag == 0) {
            // The scroll bar in columns right - 1 and right, from top to
            // bottom, its thumb in row thumb.
            EXPECT_EQ(cell(top, right - 1).ch, 0x18) << what;
            EXPECT_EQ(cell(bottom, right - 1).ch, 0x19) << what;
            EXPECT_EQ(cell(thumb, right - 1).ch, 0xFE) << what;
            EXPECT_EQ(cell(top + 1, right - 1).bg, 9) << what;
        } else {
            EXPECT_EQ(cells(top, right - 1, 2), "  ") << what;
            EXPECT_EQ(cell(top + 1, right - 1).bg, 13) << what;
            EXPECT_EQ(palette_at(x_right, 100), outer) << what;
            EXPECT_EQ(palette_at(x_right - 1, 100), middle) << what;
            EXPECT_EQ(palette_at(x_right + 1, 100), kGround) << what;
        }
    }
}

TEST_F(LmtumrTest, EmptySunkenField) {
    ground();
    Fnw(20, 7, 11, "ALTER TEXTX");
    const int32_t x1 = 19 * 8, x2 = x1 + 79, y1 = 6 * 14, y2 = y1 + 13;
    const int32_t text_ground = palette_at(x1 + 20, y1);
    lmtief2(7, 20, 10);
    EXPECT_EQ(cells(7, 20, 10), std::string(10, ' '));
    EXPECT_EQ(colours(7, 20), "7/8");
    EXPECT_EQ(colours(7, 29), "7/8");
    EXPECT_EQ(cells(7, 30, 1), "X");
    EXPECT_EQ(colours(7, 30), "1/2") << "the cell behind the field keeps its text colours";
    const int32_t face = colour_palette(8), dark = colour_palette(9), light = colour_palette(10);
    struct Pixel {
        const char* what;
        int32_t x, y, palette;
    };
    const Pixel expected[] = {
        {"face", x1 + 20, y1 + 5, face},
        {"face below the top row", x1 + 20, y1 + 1, face},
        {"top row of the cells", x1 + 20, y1, text_ground},
        {"bottom row of the cells", x1 + 20, y2, text_ground},
        {"left edge", x1 - 1, y1 + 6, dark},
        {"top edge", x1 + 20, y1 + 2, dark},
        {"bottom edge", x1 + 20, y2 - 2, light},
        {"right edge", x2 - 1, y1 + 6, light},
    };
    for (const Pixel& p : expected) EXPECT_EQ(palette_at(p.x, p.y), p.palette) << p.what;
}

TEST_F(LmtumrTest, EmptySunkenFieldOfNoCellsDrawsNothing) {
    ground();
    const auto before = pixels();
    lmtief2(7, 20, 0);
    lmtief2(7, 20, -3);
    EXPECT_EQ(pixels(), before);
}

struct PictureCase {
    const char* what;
    const char* header;  // values 1 to 6 of the picture block
    int32_t one;         // the colour number of a "1", 0 for the ground
    int32_t other;       // the colour number of any other character
};

// The picture "1 0 1" over "0 1 0" over "1 1 1" at cell (5, 10): the origin
// is x0 = 9 * 8 - 1, y0 = 4 * 14 - 1, pixel (x0 + i, y0 + j) is character i
// of line j.
TEST_F(LmtumrTest, PixelPictureFromTheMaskLines) {
    const PictureCase cases[] = {
        {"colour 14 on nothing", " 0 0 3 3 14 0 ", 14, 0},
        {"colour 14 on colour 3", " 0 0 3 3 14 3 ", 14, 3},
        {"c1 0 counts as colour 1", " 0 0 3 3 0 -2 ", 1, 0},
    };
    for (const PictureCase& k : cases) {
        fresh_screen();
        rdmsk_area.reset();
        Lmfill(1, 1, 24, 80, 15);  // palette 2
        const int32_t ground_palette = colour_palette(15);
        write_masks({"#", "    9", "    0", k.header, "101", "010", "111", "#"});
        ASSERT_EQ(read_test_mask(9), rdmsk_ok) << k.what;
        Lzeich(5, 10);
        const int32_t x0 = 9 * 8 - 1, y0 = 4 * 14 - 1;
        const char* lines[] = {"101", "010", "111"};
        for (int32_t j = 1; j <= 3; ++j) {
            for (int32_t i = 1; i <= 3; ++i) {
                const bool one = lines[j - 1][i - 1] == '1';
                const int32_t want = one ? k.one : k.other;
                EXPECT_EQ(palette_at(x0 + i, y0 + j), want == 0 ? ground_palette : colour_palette(want))
                    << k.what << ": character " << i << " of line " << j;
            }
        }
        // Nothing left of, above, right of or below the picture.
        EXPECT_EQ(palette_at(x0, y0 + 1), ground_palette) << k.what;
        EXPECT_EQ(palette_at(x0 + 1, y0), ground_palette) << k.what;
        EXPECT_EQ(palette_at(x0 + 4, y0 + 1), ground_palette) << k.what;
        EXPECT_EQ(palette_at(x0 + 1, y0 + 4), ground_palette) << k.what;
    }
}

// The line count and width come from the mask file: a width beyond the 80
// characters of a line draws those 80, a picture off the grid draws nothing
// and nothing breaks.
TEST_F(LmtumrTest, PixelPictureSizesAreCutToTheMask) {
    Lmfill(1, 1, 24, 80, 15);
    const int32_t ground_palette = colour_palette(15);
    const std::string ones(80, '1');
    write_masks({"#", "    9", "    0", " 0 0 2 100000 14 3 ", ones, ones, "#", "   10", "    0",
                 " 0 0 1 -7 14 3 ", ones, "#"});
    ASSERT_EQ(read_test_mask(9), rdmsk_ok);
    Lzeich(2, 1);
    const int32_t x0 = -1, y0 = 13;
    EXPECT_EQ(palette_at(x0 + 80, y0 + 2), colour_palette(14));
    EXPECT_EQ(palette_at(x0 + 81, y0 + 2), ground_palette);
    EXPECT_EQ(palette_at(x0 + 1, y0 + 3), ground_palette) << "two lines";
    for (const int32_t far : {-2000000000, 2000000000}) Lzeich(far, far);
    ASSERT_EQ(read_test_mask(10), rdmsk_ok);
    const auto before = pixels();
    Lzeich(2, 1);
    EXPECT_EQ(pixels(), before) << "a negative width draws nothing";
}

}  // namespace
}  // namespace kalon1_test
