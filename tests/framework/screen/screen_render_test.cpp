// Renders the test mask with its frames, its message panel, the buttons the
// mask places and the status line into screen_render.png in the build
// folder, for a person to look at, and checks a few cells of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/screen/lmimage.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/files/progend.h"
#include "framework/screen/rdmsk.h"
#include "framework/files/units.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "platform/qwin/png.h"
#include "platform/qwin/screen.h"
#include "support/files.h"

namespace fs = std::filesystem;

TEST(ScreenRender, TestMaskWithStatusLine) {
    testfiles::ScratchDrive drive;
    fs::copy_file(fs::path(SKD_FIXTURES) / "masks" / "TEST.MSK", drive.root() / "TEST.MSK");
    skd_mqw.reset();
    skd_pos.reset();
    rdmsk_area.reset();
    lmimage_reset();
    throw_on_exit();
    set_lmtime_clock([] { return ClockReading{14, 30, 15, 2, 5, 2024}; });
    ASSERT_EQ(screen_setup_default(800, 600, 2), 0);

    Eas();
    ASSERT_EQ(rdmsk("TEST.MSK", 1), rdmsk_ok);
    // The current mask places the buttons: row value 1, first column value 2,
    // width value 4, column step value 5, one caption a line.
    for (int32_t i = 1; i <= mskpar(3); ++i) {
        const int32_t col = mskpar(2) + (i - 1) * mskpar(5);
        Lmknop(col, mskpar(1), mskpar(4), msktxt(i).view(), 2, i == 1 ? 1 : 0);
    }
    Lmtief(25, 27, 43, " TESTPOSITION 1");
    Lmtime();

    const fs::path png = fs::path(SKD_BUILD_DIR) / "screen_render.png";
    ASSERT_TRUE(write_png(*surface(), png));
    EXPECT_GT(fs::file_size(png), 0u);

    const CellShadow& cells = *cell_shadow();
    EXPECT_EQ(cells.text(3, 5, 19), "W\x8ERMESCHUTZNACHWEIS");
    EXPECT_EQ(cells.text(9, 13, 5), "Bitte");
    EXPECT_EQ(cells.at(9, 13).bg, 18);
    EXPECT_EQ(cells.text(20, 11, 6), "Weiter");
    EXPECT_EQ(cells.at(20, 12).fg, 12);  // the emphasised button
    EXPECT_EQ(cells.at(20, 26).ch, 'Z');
    EXPECT_EQ(cells.at(20, 26).fg, 19);  // its hot-key letter
    EXPECT_EQ(cells.text(25, 14, 12), " Position : ");
    EXPECT_EQ(cells.text(25, 2, 10), " 14:30:15 ");
    EXPECT_EQ(cells.text(25, 71, 5), " [\xAE] ");

    close_all_units();
    set_lmtime_clock({});
    set_exit_hook({});
}
