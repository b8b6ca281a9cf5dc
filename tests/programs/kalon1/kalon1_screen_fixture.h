// The fixture of the tests of KALON1's screen routines: the thermal screen
// fixture (a 640 x 350 screen, the headless shell, a scratch drive C: with
// the installed input masks and help files) with a mask file of the test's
// own and pixel helpers.
#pragma once

#include <string>
#include <vector>

#include "framework/screen/lmscreen.h"
#include "incl/rdpull.h"
#include "platform/qwin/png.h"
#include "platform/qwin/screen.h"
#include "programs/thermal_screen/screen_fixture.h"

namespace kalon1_test {

namespace fs = std::filesystem;

class Kalon1ScreenTest : public thermal_screen_test::ThermalScreenTest {
protected:
    void SetUp() override {
        ThermalScreenTest::SetUp();
        rdmsk_area.reset();
        rdpull_area.reset();
    }

    // Writes TEST.MSK into the work folder: the lines (UTF-8) after a
    // heading line, in the DOS code page, joined with CR LF.
    void write_masks(const std::vector<std::string>& lines) {
        std::string s = "Masken des Tests\r\n";
        for (const std::string& l : lines) s += utf8_to_dos(l) + "\r\n";
        testfiles::spit(drive_.root() / "TEST.MSK", s);
    }
    static int32_t read_test_mask(int32_t n) { return rdmsk(Text<12>("TEST.MSK"), n); }

    // The palette index a pixel shows (-1 for none of the 16).
    static int32_t palette_at(int32_t x, int32_t y) {
        const std::optional<Rgb> c = surface()->get_pixel(x, y);
        if (!c) return -1;
        for (int32_t p = 0; p < 16; ++p) {
            if (palette_rgb(p) == *c) return p;
        }
        return -1;
    }
    static std::vector<uint8_t> pixels() { return surface()->pixels(); }

    // The screen as a picture to be looked at: build/pictures/<name>.png.
    static void save_picture(const std::string& name) {
        const fs::path folder = thermal_screen_test::kBuild / "pictures";
        fs::create_directories(folder);
        EXPECT_TRUE(write_png(*surface(), folder / (name + ".png"))) << name;
    }
};

}  // namespace kalon1_test
