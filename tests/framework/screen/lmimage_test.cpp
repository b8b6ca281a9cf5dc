/*
 * Checks that saved screen images bring back both the pixels on the drawing surface and the
 * character cells in the shadow beside it. Each test draws, takes a copy of the pixels, saves into
 * a slot, draws over it and restores, then compares the surface, the cell text and the slot state.
 * The slots, the surface and the mask state are shared globals, so the fixture resets them around
 * each test. Save and restore are mostly one function, where a first argument of 0 saves and 1
 * restores.
 */
#include "framework/screen/lmimage.h"
#include "framework/screen/lmpaco.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "incl/skd_mqw.h"
#include "platform/qwin/screen.h"

namespace {

class LmimageTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        lmimage_reset();
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        // A fixed clock makes the redrawn time field predictable: it reads 12:00:00 on every run.
        set_lmtime_clock([] { return ClockReading{12, 0, 0, 1, 1, 2024}; });
    }
    void TearDown() override {
        lmimage_reset();
        // An empty clock takes the fixed time out again, so it does not reach tests that run later
        // in this process.
        set_lmtime_clock({});
    }

    static void box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t palette) {
        eboxf(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
              static_cast<int16_t>(y2), static_cast<int16_t>(palette));
    }
    // Returned by value, so a snapshot keeps its bytes while later calls draw on the surface.
    static std::vector<uint8_t> pixels() { return surface()->pixels(); }
    // A point off the surface yields 1,2,3, a colour no test here expects, so a wrong coordinate
    // fails the comparison.
    static Rgb pixel(int32_t x, int32_t y) { return surface()->get_pixel(x, y).value_or(Rgb{1, 2, 3}); }
};

TEST_F(LmimageTest, RestoreWithoutSaveChangesNothing) {
    box(10, 10, 50, 50, 12);
    const auto before = pixels();
    pacopy(1);
    pdcopy(1, 0, 0, 0, 0);
    getputp(0, 0, 0);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(pacopy_slot(), ImageSlot::empty);
}

TEST_F(LmimageTest, SecondSaveReplacesTheFirst) {
    // Fnw takes column before row, while the shadow's text() takes row before column: this text is
    // read back as text(3, 1, 5).
    Fnw(1, 3, 5, "ERSTE");
    pacopy(0);
    box(0, 0, 639, 349, 4);
    Fnw(1, 3, 5, "ZWEIT");
    const auto second = pixels();
    const std::string second_cells = cell_shadow()->dump_cells();
    pacopy(0);
    box(0, 0, 639, 349, 1);
    Fnw(1, 3, 5, "DRITT");
    pacopy(1);
    EXPECT_EQ(pixels(), second);
    EXPECT_EQ(cell_shadow()->dump_cells(), second_cells);
    EXPECT_EQ(cell_shadow()->text(3, 1, 5), "ZWEIT");
    pacfree();
    EXPECT_EQ(pacopy_slot(), ImageSlot::empty);
}

// A numbered window image is its own slot beside pacopy's (number 0): a
// restore puts pixels and cells back and frees the slot, so a second
// restore changes nothing.
TEST_F(LmimageTest, NumberedWindowImages) {
    Fnw(1, 3, 5, "ERSTE");
    const auto first = pixels();
    window_image_save(1);
    EXPECT_EQ(window_image_slot(1), ImageSlot::held);
    EXPECT_EQ(pacopy_slot(), ImageSlot::empty);
    box(0, 0, 639, 349, 4);
    Fnw(1, 3, 5, "ZWEIT");
    pacopy(0);
    const auto second = pixels();
    window_image_restore(1);
    EXPECT_EQ(pixels(), first);
    EXPECT_EQ(cell_shadow()->text(3, 1, 5), "ERSTE");
    EXPECT_EQ(window_image_slot(1), ImageSlot::empty);
    EXPECT_EQ(pacopy_slot(), ImageSlot::held);

    box(0, 0, 639, 349, 2);
    const auto third = pixels();
    // 1 was freed by the restore above, 2 was never saved, and -1 and kWindowImageSlots lie
    // outside the range. 0 is left out because pacopy's image is still held there.
    for (const int32_t k : {1, 2, -1, kWindowImageSlots}) {
        window_image_restore(k);
        EXPECT_EQ(pixels(), third) << k;
        EXPECT_EQ(window_image_slot(k), ImageSlot::empty) << k;
    }
    window_image_save(kWindowImageSlots);
    EXPECT_EQ(window_image_slot(kWindowImageSlots), ImageSlot::empty);
    // Number 0 is pacopy's slot.
    window_image_restore(0);
    EXPECT_EQ(pixels(), second);
    EXPECT_EQ(pacopy_slot(), ImageSlot::empty);
}

TEST_F(LmimageTest, ChoiceListAreaRectangle) {
    struct Case {
        PdListArea area;
        PixelRect expected;
    };
    // 640 x 350: cells of 8 x 14 without margins.
    const Case cases[] = {
        {{0, 5, 10, 20, 6}, {8 * 8, 3 * 14, 8 * 8 + 24 * 8, 3 * 14 + 10 * 14}},
        {{0, 1, 10, 20, 6}, {64, 0, 64 + 24 * 8, 10 * 14}},   // row 1: from the top margin
        {{0, 2, 1, 20, 6}, {0, 0, 24 * 8, 10 * 14}},          // row 2, column 1
        {{0, 5, 70, 20, 6}, {68 * 8, 42, 640, 42 + 140}},     // cut at xpixels
        {{0, 20, 10, 20, 30}, {64, 18 * 14, 64 + 192, 350}},  // cut at ypixels
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pd_list_rect(c.area), c.expected) << c.area.row << "," << c.area.col;
    }
}

TEST_F(LmimageTest, ChoiceListSaveAndRestore) {
    Fnw(10, 6, 8, "UNTERGRD");
    pd_list_area = PdListArea{0, 5, 10, 20, 6};
    lmpacopd(0);
    EXPECT_EQ(pdcopy_slot(), ImageSlot::held);
    const auto saved = pixels();
    // Fills exactly the saved rectangle, rows 4 to 13 and columns 9 to 32, so the restore has to
    // bring back all of it.
    Lmfill(4, 9, 10, 24, 13);
    EXPECT_NE(cell_shadow()->text(6, 10, 8), "UNTERGRD");
    lmpacopd(1);
    EXPECT_EQ(cell_shadow()->text(6, 10, 8), "UNTERGRD");
    EXPECT_EQ(pixels(), saved);

    // With the whole-window switch the whole window is saved instead.
    pd_list_area.whole_window = 1;
    // The whole-window image goes into pacopy's slot, not pdcopy's.
    lmpacopd(0);
    EXPECT_EQ(pacopy_slot(), ImageSlot::held);
}

TEST_F(LmimageTest, ExclusiveOrTwiceLeavesThePixels) {
    box(0, 0, 639, 349, 3);
    box(100, 100, 140, 120, 14);
    box(290, 190, 320, 230, 12);
    const auto before = pixels();
    // The put empties the buffer, so each pass fetches the image again. The target, from 300,200,
    // does not touch the source, so both passes combine the same image and the second cancels the
    // first.
    for (int i = 0; i < 2; ++i) {
        getput(100, 100, 140, 120);
        getputp(300, 200, 3);
    }
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(getput_slot(), ImageSlot::empty);
}

TEST_F(LmimageTest, PutModesCombineWithTheScreen) {
    box(0, 0, 15, 15, 12);   // red 255,0,0
    box(20, 0, 35, 15, 10);  // green 0,255,0
    getput(0, 0, 3, 3);
    // Mode 2 combines by or: 255,0,0 with 0,255,0 gives 255,255,0.
    getputp(20, 0, 2);
    EXPECT_EQ(pixel(21, 1), (Rgb{255, 255, 0}));
    getput(0, 0, 3, 3);
    // The target still holds 255,255,0 from the put before; mode 1 with 255,0,0 leaves 255,0,0.
    getputp(20, 0, 1);
    EXPECT_EQ(pixel(21, 1), (Rgb{255, 0, 0}));
}

TEST_F(LmimageTest, SecondGetBeforeThePutFails) {
    box(0, 0, 20, 20, 12);
    const auto before = pixels();
    getput(0, 0, 20, 20);
    getput(0, 0, 20, 20);
    EXPECT_EQ(getput_slot(), ImageSlot::failed);
    // A put on a failed slot draws nothing but still empties it, which is what lets the next pair
    // work.
    getputp(100, 100, 0);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(getput_slot(), ImageSlot::empty);
    // Paired again, the buffer works.
    getput(0, 0, 20, 20);
    getputp(100, 100, 0);
    EXPECT_EQ(pixel(110, 110), palette_rgb(12));
}

TEST_F(LmimageTest, MoveByWholeCellsMovesPixelsAndCells) {
    Fnw(11, 4, 6, "ZEILE4");
    const Rgb under = pixel(82, 45);
    // Cells (4, 11)-(4, 16) are pixels 80..127 x 42..55; move them two rows down.
    getmove(81, 43, 81, 43 + 28, 48, 14, 0);
    EXPECT_EQ(cell_shadow()->text(6, 11, 6), "ZEILE4");
    EXPECT_EQ(cell_shadow()->text(4, 11, 6), "ZEILE4");  // the source keeps its cells
    EXPECT_EQ(pixel(82, 45 + 28), under);
}

TEST_F(LmimageTest, SaveRedrawsTheClockField) {
    Lmtime();
    // Spoils the first cell of the time field, so the text below can match only if the save draws
    // the field again.
    cell_shadow()->put_text(25, 2, "X", 3, 3);
    Lmpaco(0);
    EXPECT_EQ(cell_shadow()->text(25, 2, 10), " 12:00:00 ");
}

TEST_F(LmimageTest, LineStyleReturnsThePreviousStyle) {
    EXPECT_EQ(pacopy_line_style(0xF0F0), 0xFFFF);
    // Only the low 16 bits are kept: 0x1FFFF is stored as 0xFFFF.
    EXPECT_EQ(pacopy_line_style(0x1FFFF), 0xF0F0);
    EXPECT_EQ(surface()->line_style(), 0xFFFF);
}

}  // namespace
