/*
 * Runs ShowPicture on small metafiles and checks what it leaves behind: the picture_state(), the
 * pixels on the surface and the message boxes in the headless shell. The metafile, bconf and the
 * font lie on the scratch drive and have to be in place before the call. A pixel counts as drawn
 * when it differs from the grey panel, so the surface is cleared between pictures whose ink is
 * compared. PicClip, ScaleStep and RoundHalf are also called directly with worked numbers.
 */
#include "framework/plot/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/screen/rdmsk.h"
#include "platform/qwin/png.h"
#include "plot_fixture.h"

namespace {

using plottest::PlotTest;

class PictureTest : public PlotTest {
protected:
    void SetUp() override {
        // The base creates the screen and the scratch drive, so it has to run before the font is
        // copied and the surface cleared.
        PlotTest::SetUp();
        install_font();
        surface()->clear(kPanel);
    }
    // The pictures lie on a light grey panel; colour 0 draws black.
    static inline const Rgb kPanel = palette_rgb(7);
    static bool ink(int32_t x, int32_t y) { return surface()->get_pixel(x, y) != kPanel; }
    static int32_t inked() { return lit_pixels(kPanel); }
    void copy(const std::string& name) {
        fs::copy_file(fs::path(SKD_FIXTURES) / "plot" / name, root() / name, fs::copy_options::overwrite_existing);
    }
    // The header already carries a page size. A caller that repeats the records 1 and 2 among its
    // own replaces those values, as klein.met does.
    void metafile(const std::string& name, const std::vector<std::string>& records) {
        std::string s = "ANFANG METAFILE\r\n0 0\r\n 1\r\n94.48819 70.86614\r\n 2\r\n0 240. 0 180.\r\n";
        for (const auto& r : records) s += r + "\r\n";
        testfiles::spit(root() / name, s);
    }
    // n counts from 1 and must not exceed the number of lines, since the index is not checked.
    void bconf_line(int32_t n, const std::string& text) {
        std::vector<std::string> l = lines_of(root() / "bconf");
        l[static_cast<std::size_t>(n - 1)] = text;
        std::string s;
        for (const auto& x : l) s += x + "\r\n";
        testfiles::spit(root() / "bconf", s);
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const ShellEvent& e : shell_.events())
            if (e.type == ShellEvent::Type::box) m.push_back(e.title + ": " + e.text);
        return m;
    }
    // Rows and columns of the lit pixels.
    static std::pair<std::set<int32_t>, std::set<int32_t>> lit_rows_cols() {
        std::set<int32_t> rows, cols;
        for (int32_t y = 0; y < 350; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (ink(x, y)) rows.insert(y), cols.insert(x);
        return {rows, cols};
    }
};

TEST_F(PictureTest, APictureIsDrawnIntoItsFrameOnly) {
    copy("BILD.MET");
    // The numbers are left, bottom, right and top in character cells, then the rows and columns of
    // the grid. A cell is 640 / 80 = 8 by 350 / 25 = 14 pixels, so left is 10 * 8 = 80, right 70 *
    // 8 - 1 = 559, top 3 * 14 = 42 and bottom 20 * 14 - 1 = 279.
    bconf_line(5, "11 20 70 4 25 80");  // columns 11 to 70, rows 4 to 20
    EXPECT_EQ(ShowPicture(" BILD.MET"), 0);
    const PictureState& s = picture_state();
    EXPECT_EQ(s.left, 80);
    EXPECT_EQ(s.right, 559);
    EXPECT_EQ(s.top, 42);
    EXPECT_EQ(s.bottom, 279);
    EXPECT_TRUE(s.flip);
    const auto [rows, cols] = lit_rows_cols();
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(*cols.begin(), s.left);
    EXPECT_LE(*cols.rbegin(), s.right);
    EXPECT_GE(*rows.begin(), s.top);
    EXPECT_LE(*rows.rbegin(), s.bottom);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(surface()->line_style(), 0xFFFF);
}

TEST_F(PictureTest, EveryFailureIsShownAndTheProgramGoesOn) {
    struct Case {
        std::string what;
        std::function<void()> prepare;
        std::string name;
        std::string message;
    };
    const std::vector<Case> cases{
        {"no bconf", [this] { fs::remove(root() / "bconf"); }, "BILD.MET",
         "Initialisierungsfile BCONF kann nicht geoeffnet werden!"},
        {"grid of no columns", [this] { bconf_line(5, "1 24 79 1 25 0"); }, "BILD.MET",
         "Initialisierungsfile BCONF ist fehlerhaft!"},
        {"unreadable screen line", [this] { bconf_line(3, "0 x 639 0"); }, "BILD.MET",
         "Initialisierungsfile BCONF ist fehlerhaft!"},
        {"no font", [this] { fs::remove(root() / "ZGRA.DAT"); }, "BILD.MET",
         "Characterfile kann nicht geoeffnet werden!"},
        {"short font", [this] { fs::resize_file(root() / "ZGRA.DAT", 400); }, "BILD.MET",
         "Lesefehler in ZGRA.DAT"},
        {"no metafile", [] {}, "FEHLT.MET", "Fehler beim Oeffnen von Metafile!"},
        {"a name leading outside", [] {}, "..\\BILD.MET", "Fehler beim Oeffnen von Metafile!"},
        {"no name", [] {}, "", "Fehler beim Oeffnen von Metafile!"},
    };
    for (const Case& c : cases) {
        // The cases delete, cut or alter these files, so each pass restores them before making its
        // own change.
        fs::copy_file(plottest::source_dir() / "data" / "BCONF", root() / "bconf", fs::copy_options::overwrite_existing);
        install_font();
        copy("BILD.MET");
        shell_.clear_events();
        surface()->clear(kPanel);
        c.prepare();
        int32_t result = 0;
        EXPECT_NO_THROW(result = ShowPicture(c.name)) << c.what;
        EXPECT_EQ(result, -1) << c.what;
        // Blanks in front centre the text in 80 columns: "Lesefehler in ZGRA.DAT" has 22
        // characters and gets (80 - 22) / 2 = 29 of them.
        const std::string centred = "RUZAD: " + std::string((80 - c.message.size()) / 2, ' ') + c.message;
        EXPECT_EQ(messages(), std::vector<std::string>{centred}) << c.what;
        EXPECT_EQ(inked(), 0) << c.what;
    }
}

// ScaleStep turns a scale into a reduction: the reciprocal goes up to the next multiple of 0.05,
// and an exact multiple goes one step further. So 3.32 becomes 3.35, 1 becomes 1.05 and 1 / 2 =
// 0.5 becomes 0.55. Zero, negative and NaN scales give 1.
TEST(PictureScaleTest, ReductionStepsAndRounding) {
    struct Case {
        float r;
        float step;
    };
    for (const Case& c : std::vector<Case>{{1.0F / 3.32F, 3.35F}, {1.0F / 3.38F, 3.4F}, {1.0F, 1.05F},
                                           {2.0F, 0.55F}, {0.0F, 1.0F}, {-1.0F, 1.0F}, {std::nanf(""), 1.0F}})
        EXPECT_NEAR(ScaleStep(c.r), c.step, 1e-5F) << c.r;
    EXPECT_EQ(RoundHalf(2.5F), 3);
    EXPECT_EQ(RoundHalf(2.49F), 2);
    // Half is added and the fraction dropped towards zero: -0.7 + 0.5 = -0.2 gives 0, not -1. A
    // value too large for int32_t stops at its maximum.
    EXPECT_EQ(RoundHalf(-0.7F), 0);
    EXPECT_EQ(RoundHalf(1e20F), 2147483647);
    EXPECT_EQ(RoundHalf(std::nanf("")), 0);
}

TEST_F(PictureTest, AMinimumReductionHoldsFromItsRecordOn) {
    // A page of 24 by 18 centimetres in a frame of about 27.6 by 20.1.
    metafile("klein.met", {" 1", "9.448819 7.086614", " 2", "0 240. 0 180."});
    // 24 / 27.6 = 0.87 and 18 / 20.1 = 0.896 both step up to 0.9.
    EXPECT_EQ(ShowPicture("klein.met"), 0);
    EXPECT_NEAR(picture_state().reduction, 0.9F, 1e-5F);
    metafile("min.met", {"100", "2.", " 1", "9.448819 7.086614", " 2", "0 240. 0 180."});
    EXPECT_EQ(ShowPicture("min.met"), 0);
    EXPECT_NEAR(picture_state().reduction, 2.0F, 1e-5F);
    // klein.met has no record 100, so the 2 comes from the state the previous call left.
    EXPECT_EQ(ShowPicture("klein.met"), 0);  // it stays
    EXPECT_NEAR(picture_state().reduction, 2.0F, 1e-5F);
}

TEST_F(PictureTest, PenSixOnAScreenOf32CentimetresDrawsThreeLines) {
    bconf_line(2, "32.0 24.0");
    bconf_line(5, "1 24 80 1 25 80");  // the frame's right edge at pixel 639
    metafile("pen.met", {"13", " 6", " 4", "20. 90.", " 6", "200. 90."});
    EXPECT_EQ(ShowPicture("pen.met"), 0);
    EXPECT_EQ(picture_state().pen_lines, 3);
    const auto [rows, cols] = lit_rows_cols();
    EXPECT_EQ(rows.size(), 3U);
    // Three rows spanning a distance of 2 are adjacent: the pen is a band without gaps.
    EXPECT_EQ(*rows.rbegin() - *rows.begin(), 2);
}

TEST_F(PictureTest, AfterAnArcTheCurrentPointIsItsEndInPixels) {
    copy("arcline.met");
    EXPECT_EQ(ShowPicture("arcline.met"), 0);
    const PictureState& s = picture_state();
    // The arc ends at (120, 120) of the page; the relative line of -40 goes
    // on from there.
    const float ex = 120.0F * s.sx + s.offset_x, ey = 120.0F * s.sy + s.offset_y;
    EXPECT_NEAR(s.x, ex - 40.0F * s.sx, 1e-3F);
    EXPECT_NEAR(s.y, ey, 1e-3F);
    // The middle of the 40 unit line lies 20 units back. The state counts y upwards from the
    // bottom, hence 349 - y for the surface row.
    EXPECT_TRUE(ink(RoundHalf(ex - 20.0F * s.sx), 349 - RoundHalf(ey)));
}

TEST_F(PictureTest, AnEndRecordEndsTheDrawingAndTextsAreDrawnWithTheStrokeFont) {
    copy("end67.met");
    EXPECT_EQ(ShowPicture("end67.met"), 0);
    EXPECT_GT(inked(), 0);
    surface()->clear(kPanel);
    metafile("text.met", {"91", " 1", " 9", "30. 30. 0", " 4", "20. 20.", " 8", " 4", "WAND"});
    EXPECT_EQ(ShowPicture("text.met"), 0);
    const int32_t big = inked();
    EXPECT_GT(big, 0);
    // In the text-size mode 0 the text does not shrink with the reduction.
    surface()->clear(kPanel);
    metafile("text0.met", {"91", " 0", " 9", "30. 30. 0", " 4", "20. 20.", " 8", " 4", "WAND"});
    EXPECT_EQ(ShowPicture("text0.met"), 0);
    // The page is reduced to fit the frame, so text that keeps its size covers more pixels than
    // text shrunk with it.
    EXPECT_GT(inked(), big);
    // Junk draws what can be read.
    copy("junk.met");
    EXPECT_EQ(ShowPicture("junk.met"), 0);
}

TEST_F(PictureTest, TheMaskWithAPictureBlockShowsItsPicture) {
    copy("BILD.MET");
    copy("BILD.MSK");
    int32_t status = 0;
    Lbconf(status, 25, 0);  // the start-up has the configuration in memory
    RdmskHooks hooks;
    // The hook drops the result of ShowPicture, so a failure has to be looked for in the message
    // boxes.
    hooks.show_picture = [](std::string_view name) { ShowPicture(name); };
    set_rdmsk_hooks(hooks);
    EXPECT_EQ(rdmsk("BILD.MSK", 1), rdmsk_ok);
    set_rdmsk_hooks({});
    EXPECT_TRUE(messages().empty());
    // The frame the block set: columns 11 to 70, rows 4 to 20.
    EXPECT_EQ(picture_state().frame[0], 11);
    EXPECT_EQ(picture_state().frame[2], 70);
    EXPECT_EQ(picture_state().frame[3], 4);
    EXPECT_EQ(picture_state().frame[1], 20);
    EXPECT_GT(inked(), 500);
    const fs::path out = fs::path(SKD_BUILD_DIR) / "pictures" / "mask_picture.png";
    fs::create_directories(out.parent_path());
    EXPECT_TRUE(write_png(*surface(), out));
}

}  // namespace

namespace {

// A line is cut to the frame, and one that passes beside a corner of the
// frame draws nothing (it once gave a piece outside the frame).
TEST_F(PictureTest, LinesAreCutToTheFrame) {
    copy("BILD.MET");
    bconf_line(5, "11 20 70 4 25 80");  // the frame 80..559 by 42..279
    // PicClip cuts against the frame this call leaves in the picture state, so it has to succeed
    // first.
    ASSERT_EQ(ShowPicture(" BILD.MET"), 0);
    struct Case {
        std::array<int32_t, 4> line;
        int32_t drawn;
        std::array<int32_t, 4> cut;
    };
    // The third line has the slope 0.5: at x = 80 it is at 22 + 30 = 52, and it reaches y = 279 at
    // x = 20 + 257 * 2 = 534. The fourth reaches y = 279 at about x = 573, already right of 559,
    // and so misses the corner.
    const Case cases[] = {
        {{100, 100, 200, 200}, 1, {100, 100, 200, 200}},
        {{0, 100, 639, 100}, 1, {80, 100, 559, 100}},
        {{20, 22, 620, 322}, 1, {80, 52, 534, 279}},
        {{553, 319, 627, 169}, 0, {}},  // beside the lower right corner
        {{0, 0, 70, 349}, 0, {}},
    };
    for (const Case& c : cases) {
        auto [x1, y1, x2, y2] = c.line;
        EXPECT_EQ(PicClip(x1, y1, x2, y2), c.drawn) << c.line[0] << " " << c.line[1];
        if (c.drawn == 1) {
            EXPECT_EQ((std::array<int32_t, 4>{x1, y1, x2, y2}), c.cut) << c.line[0] << " " << c.line[1];
        }
    }
}

}  // namespace
