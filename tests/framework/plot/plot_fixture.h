// What the plot tests share: a scratch installation as drive C: with the
// default screen configuration "bconf" in its root (the current folder and
// path-table entry 8), a 640 x 350 screen, the headless shell and omnilib's
// recording double, every plot area reset, the program end throwing, and
// the generated stroke font when a test asks for it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/plot/helpdlg.h"
#include "framework/plot/mplot.h"
#include "framework/plot/oplot.h"
#include "framework/plot/picture.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "incl/allgpf.h"
#include "incl/chvcom.h"
#include "incl/comdru.h"
#include "incl/metcom.h"
#include "incl/ogracom.h"
#include "incl/olicom.h"
#include "incl/qwmeta.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/screen.h"
#include "platform/qwin/shell.h"
#include "support/bconf.h"
#include "support/files.h"

namespace plottest {

namespace fs = std::filesystem;

// The checkout.
inline fs::path source_dir() { return fs::path(SKD_FIXTURES).parent_path().parent_path(); }
// The stroke font the build generates.
inline fs::path generated_font() { return fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W" / "ZGRA.DAT"; }

class PlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        metcom.reset();
        olicom.reset();
        ogracom.reset();
        chvcom.reset();
        qwmeta.reset();
        comdru.reset();
        allgpf.reset();
        skd_mqw.reset();
        lmimage_reset();
        picture_reset();
        help_dialog_reset();
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        set_path_entry(8, "C:\\");
        ASSERT_TRUE(testfiles::copy_bconf_640x350(source_dir() / "data" / "BCONF", drive_.root() / "bconf"));
        set_omnilib(&omni_);
        set_shell(&shell_);
        throw_on_exit();
    }
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        set_omnilib(nullptr);
        set_shell(nullptr);
        screen_destroy();
    }

    void install_font() { fs::copy_file(generated_font(), drive_.root() / "ZGRA.DAT", fs::copy_options::overwrite_existing); }
    fs::path root() const { return drive_.root(); }

    // The lines of a file without their CR LF.
    static std::vector<std::string> lines_of(const fs::path& p) {
        std::vector<std::string> out;
        const std::string s = testfiles::slurp(p);
        std::size_t at = 0;
        while (at < s.size()) {
            std::size_t e = s.find("\r\n", at);
            if (e == std::string::npos) e = s.size();
            out.push_back(s.substr(at, e - at));
            at = e + 2;
        }
        return out;
    }

    // The surface's pixels that are not the background.
    static int32_t lit_pixels(Rgb background = Rgb{}) {
        int32_t n = 0;
        const Surface& s = *surface();
        for (int32_t y = 0; y < s.height(); ++y)
            for (int32_t x = 0; x < s.width(); ++x)
                if (s.get_pixel(x, y) != background) ++n;
        return n;
    }
    static bool lit(int32_t x, int32_t y) { return surface()->get_pixel(x, y) != Rgb{}; }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
    HeadlessShell shell_;
};

}  // namespace plottest
