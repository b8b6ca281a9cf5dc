/*
 * Checks the window set-up with a fake window and a recording omnilib, while the ini and bconf
 * files are real ones on a scratch drive. The fixture clears shared state and installs the fakes;
 * a test then writes its keys, runs a set-up routine and compares files, globals, the surface and
 * the recorded calls. The surface is global and not part of the fixture's reset, so tests that are
 * done with one call screen_destroy themselves. Tables of cases share one fixture, so their loops
 * must undo what the previous row left behind.
 */
#include "Forwin/winsetup.h"

#include "framework/files/print.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "Forwin/menu.h"
#include "incl/mpull.h"
#include "platform/qwin/font.h"
#include "platform/qwin/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "incl/allgpf.h"
#include "incl/qwmeta.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/win/profile.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

// Stands in for the real window and records the calls in order. The records add up over a whole
// test, so a loop that checks one of them per row has to reset it first.
class FakeWindow : public WindowSetup {
public:
    int32_t height = 0;
    std::vector<std::pair<int32_t, int32_t>> menu;
    std::vector<WindowRequest> created;
    int32_t shown = 0;
    int32_t ends = 0;
    std::vector<std::pair<int32_t, int32_t>> timers;

    int32_t screen_height() override { return height; }
    WindowHandle create(const WindowRequest& r) override {
        created.push_back(r);
        return 99;
    }
    void show_frame() override { ++shown; }
    void start_timer(int32_t id, int32_t period) override { timers.emplace_back(id, period); }
    void menu_item(int32_t flag, int32_t id) override { menu.emplace_back(flag, id); }
    void end() override { ++ends; }
};

// The description of the font in use on the surface.
std::string font_in_use() { return surface() != nullptr ? surface()->font().description() : "-"; }

std::string bconf_file() {
    std::string s;
    for (int i = 1; i <= 35; ++i) s += (i == 3 ? "0 349 639 0" : i == 4 ? "   0.729" : "line " + std::to_string(i)) + "\r\n";
    return s;
}

class WinSetupTest : public ::testing::Test {
protected:
    // The globals outlive a test and are cleared before the fakes go in. throw_on_exit turns the
    // end of the program into a ProgramExit exception a test can catch. The SKELDAU folder has to
    // exist before put writes the ini file into it.
    void SetUp() override {
        skd_mqw.reset();
        qwmeta.reset();
        allgpf.reset();
        set_omnilib(&omni_);
        set_window_setup(&win_);
        set_program_arguments({});
        throw_on_exit();
        fs::create_directories(drive_.root() / "SKELDAU");
        spit(drive_.root() / "bconf", bconf_file());
    }
    // Runs while the members still exist: files are closed before the scratch drive goes, and the
    // globals let go of omni_ and win_ before these are destroyed.
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        set_omnilib(nullptr);
        set_window_setup(nullptr);
        set_program_arguments({});
    }
    fs::path ini() const { return drive_.root() / "SKELDAU" / "skeldau.ini"; }
    // A failed assertion here leaves this helper, not the calling test, which goes on with the key
    // missing.
    void put(std::string_view section, std::string_view key, std::string_view value) {
        ASSERT_TRUE(profile_write_string(ini(), section, key, value));
    }
    // A missing key reads as "-", so it cannot be mistaken for an empty value.
    std::string get(std::string_view key) { return profile_get_string(ini(), "Graphic", key, "-", 80); }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
    FakeWindow win_;
};

// The first lookup runs while no ini file exists yet and gives the name as it was passed. The
// default help root is likewise checked before its key is written.
TEST_F(WinSetupTest, ConfigurationLivesInTheProgramFolder) {
    EXPECT_EQ(config_file_path("SKELDAU.INI"), drive_.root() / "SKELDAU" / "SKELDAU.INI");
    put("Graphic", "Res", "1");
    EXPECT_EQ(config_file_path("skeldau.ini"), ini());  // case-insensitive lookup finds the file
    EXPECT_EQ(help_root(), kDefaultHelpRoot);
    put("pfade", "helpRoot", "C:\\HILFE");
    EXPECT_EQ(help_root(), "C:\\HILFE");
}

TEST_F(WinSetupTest, ResolutionAdaptionRewritesOnlyForALowerClass) {
    struct Case {
        int32_t height;
        const char* res;  // nullptr: key missing (0)
        bool rewrites;
        const char* xpixels;
        const char* ypixels;
        const char* line3;
        const char* line4;
    };
    // The height limits the class: 480 allows 0, 600 allows 1, 768 allows 2, 864 and 1024 allow 3.
    // So 768 with class 3 drops to 800 x 600, while 768 with class 1 or 2 stays. Height 1050 with
    // class 4, a missing Res and a height of 0 leave both files as they were.
    const Case cases[] = {
        {768, "3", true, "800", "600", "0 599 799 0", "   1.000"},
        {480, "4", true, "640", "350", "0 349 639 0", "   0.729"},
        {600, "2", true, "640", "475", "0 474 639 0", "   0.989"},
        {1024, "4", true, "960", "750", "0 749 959 0", "   1.042"},
        {864, "4", true, "960", "750", "0 749 959 0", "   1.042"},
        {768, "1", false, nullptr, nullptr, nullptr, nullptr},
        {768, "2", false, nullptr, nullptr, nullptr, nullptr},
        {1050, "4", false, nullptr, nullptr, nullptr, nullptr},
        {768, nullptr, false, nullptr, nullptr, nullptr, nullptr},
        {0, "4", false, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + (c.res ? c.res : "-"));
        // Both files start fresh for each row; otherwise the sizes written for the previous row
        // would still be there.
        fs::remove(ini());
        spit(drive_.root() / "bconf", bconf_file());
        if (c.res != nullptr) put("Graphic", "Res", c.res);
        // Read after Res is written, so the comparison below covers that key as well.
        const std::string before_ini = slurp(ini());
        win_.height = c.height;
        EXPECT_EQ(iniqwres(), c.rewrites ? 1 : 0);
        if (!c.rewrites) {
            EXPECT_EQ(slurp(ini()), before_ini);
            EXPECT_EQ(slurp(drive_.root() / "bconf"), bconf_file());
            continue;
        }
        EXPECT_EQ(get("xpixels"), c.xpixels);
        EXPECT_EQ(get("x"), c.xpixels);
        EXPECT_EQ(get("ypixels"), c.ypixels);
        EXPECT_EQ(get("y"), c.ypixels);
        EXPECT_EQ(std::to_string(skd_mqw.xpixels), c.xpixels);
        std::string expect = bconf_file();
        expect.replace(expect.find("0 349 639 0\r\n   0.729"), 21, std::string(c.line3) + "\r\n" + c.line4);
        EXPECT_EQ(slurp(drive_.root() / "bconf"), expect);
    }
    // The table checks sizes but not the class itself: here class 3 on a height of 768 must become
    // 2 both in the file and in the shared state.
    win_.height = 768;
    put("Graphic", "Res", "3");
    iniqwres();
    EXPECT_EQ(get("Res"), "2");
    EXPECT_EQ(skd_mqw.resolution_class, 2);
}

TEST_F(WinSetupTest, FontOfTheClassIsCutTo19AndRetriedInClass2) {
    put("Graphic", "Res", "2");
    put("Graphic", "xpixels", "800");
    put("Graphic", "ypixels", "600");
    put("Graphic", "x", "800");
    put("Graphic", "y", "600");
    // "XX" in columns 13 and 14 is refused by the font layer; "18" is not.
    put("SVGAFont", "Font_32", "t'Terminal'hXXw10bABCDEF");
    iniqwwin("Titel", "Q.407");
    // The name with its t and quotes takes 11 columns, h is the 12th, the height takes 13 and 14,
    // w10b ends at 18 and A is the 19th; BCDEF is cut off. The replacement 18 goes into all the
    // font entries.
    for (const auto& f : skd_mqw.font) EXPECT_EQ(f, "t'Terminal'h18w10bA");
    // Cut to 19, the retried description still ends in letters the layer
    // refuses: the default font of the cells stays in use.
    EXPECT_EQ(font_in_use(), screen_default_font(2, 10, 24));

    // This description has 18 characters, so nothing is cut and the retry with height 18 gives a
    // font the layer accepts.
    put("SVGAFont", "Font_32", "t'Terminal'hXXw10b");
    iniqwwin("Titel", "Q.407");
    EXPECT_EQ(skd_mqw.font[0], "t'Terminal'h18w10b");
    EXPECT_EQ(font_in_use(), "t'Terminal'h18w10b");

    // Other classes take their own section and do not retry: a refused
    // description leaves the default font of the class's cells.
    struct Case {
        const char* res;
        const char* section;
        int32_t cell_width, cell_height;
    };
    // Just Res is written, so the surface comes from the class table and a cell is its 80th part
    // wide and 25th part high: class 1 gives 640 / 80 = 8 and 475 / 25 = 19, class 3 gives 960 /
    // 80 = 12 and 750 / 25 = 30. Class 7 is out of range and is treated like class 0.
    const Case cases[] = {
        {"0", "EGAFont", 8, 14}, {"1", "VGAFont", 8, 19}, {"3", "XRESFont", 12, 30}, {"7", "EGAFont", 8, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        fs::remove(ini());
        put("Graphic", "Res", c.res);
        put(c.section, "Font_32", "t'Courier'hXXw8");
        iniqwwin("Titel", "Q.407");
        EXPECT_EQ(skd_mqw.font[0], "t'Courier'hXXw8");
        EXPECT_EQ(font_in_use(), screen_default_font(std::atoi(c.res), c.cell_width, c.cell_height));
        // A valid description in the same section is taken over, which shows that the default
        // above came from the refusal and not from a section that was never read.
        put(c.section, "Font_32", "t'Courier'h9w7");
        iniqwwin("Titel", "Q.407");
        EXPECT_EQ(font_in_use(), "t'Courier'h9w7");
    }
    screen_destroy();
}

// The seed's font of every class fills the cells of the class's surface
// (960 x 750 for class 3; class 4 is configured as 1280 x 1000): the cell's
// width, and no higher than the text routines leave room for.
TEST_F(WinSetupTest, TheSeedFontsFitTheCellsOfTheirClass) {
    const fs::path seed = fs::path(SKD_BUILD_DIR) / "seed" / "skeldau.ini";
    ASSERT_TRUE(fs::exists(seed)) << "build the target skd_seed_files";
    // The default -9 keeps a missing key from passing as a class.
    EXPECT_EQ(profile_get_int(seed, "Graphic", "Res", -9), 3);
    struct Cells {
        int32_t cls, width, height;
    };
    for (const Cells c : {Cells{0, 8, 14}, Cells{1, 8, 19}, Cells{2, 10, 24}, Cells{3, 12, 30}, Cells{4, 16, 40}}) {
        const std::string desc = profile_get_string(seed, font_section(c.cls), "Font_32", "-", 20);
        SCOPED_TRACE(desc);
        const auto f = parse_font_description(desc);
        ASSERT_TRUE(f.has_value());
        const auto fit = parse_font_description(screen_default_font(c.cls, c.width, c.height));
        EXPECT_EQ(f->width, c.width);
        // The text height is smaller than the cell, so the expected value is taken from the
        // default font for the same cell instead of from the cell height.
        EXPECT_EQ(f->height, fit->height);
        EXPECT_LE(desc.size(), 19u);
    }
}

// The readers of section "Graphic" give a usable window whatever the file
// holds: values that cannot make one take the surface of the class.
TEST_F(WinSetupTest, GraphicValuesThatCannotMakeAWindowTakeTheClassTable) {
    struct Case {
        const char* what;
        const char* res;
        int32_t xpixels, ypixels, x, y;   // -1: key missing
        int32_t want_xp, want_yp, want_x, want_y;
    };
    // One unusable value is enough to drop the configured sizes: an x of 79 gives cells of 79 / 80
    // = 0 pixels, and the text area then covers the whole surface. Class 4 is accepted as
    // configured, but its fallback is 640 x 350, the same as for class 0 and for a class out of
    // range.
    const Case cases[] = {
        {"as configured", "1", 640, 475, 600, 450, 640, 475, 600, 450},
        {"class 4 as configured", "4", 1280, 1000, 1280, 1000, 1280, 1000, 1280, 1000},
        {"no keys", nullptr, -1, -1, -1, -1, 640, 350, 640, 350},
        {"surface 0", "2", 0, 600, 800, 600, 800, 600, 800, 600},
        {"negative height", "3", 960, -750, 960, 750, 960, 750, 960, 750},
        {"text wider than the surface", "1", 640, 475, 700, 475, 640, 475, 640, 475},
        {"text higher than the surface", "2", 800, 600, 800, 601, 800, 600, 800, 600},
        {"cells of 0 pixels", "2", 800, 600, 79, 600, 800, 600, 800, 600},
        {"too large", "3", 100000, 750, 960, 750, 960, 750, 960, 750},
        {"class 4, too large", "4", 5000, 5000, 5000, 5000, 640, 350, 640, 350},
        {"class outside 0 to 4", "9", 0, 0, 0, 0, 640, 350, 640, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(ini());
        if (c.res != nullptr) put("Graphic", "Res", c.res);
        const std::pair<const char*, int32_t> keys[] = {
            {"xpixels", c.xpixels}, {"ypixels", c.ypixels}, {"x", c.x}, {"y", c.y}};
        // -1 is taken as the mark for a missing key, so the negative case uses -750.
        for (const auto& [key, v] : keys)
            if (v != -1) put("Graphic", key, std::to_string(v));
        // The readers are checked before the set-up runs, so they have to work from the ini file
        // alone.
        EXPECT_EQ(pixels(), c.want_xp);
        EXPECT_EQ(get_ypixels(), c.want_yp);
        // Integer division: an x of 600 gives cells 600 / 80 = 7 pixels wide, and the remainder is
        // not used by the cells.
        EXPECT_EQ(get_cell_width(), c.want_x / 80);
        EXPECT_EQ(get_cell_height(), c.want_y / 25);
        int32_t l = 0, t = 0, r = 0, b = 0;
        get_text_area(l, t, r, b);
        // Left and top are margins on the surface, right and bottom are counted inside the text
        // area. For 640 x 475 with text 600 x 450 that is 20, 12, 599 and 449; the odd half pixel
        // of the top margin is dropped.
        EXPECT_EQ(l, (c.want_xp - c.want_x) / 2);
        EXPECT_EQ(t, (c.want_yp - c.want_y) / 2);
        EXPECT_EQ(r, c.want_x - 1);
        EXPECT_EQ(b, c.want_y - 1);
        // The window set-up makes a screen of that size in every case.
        iniqwwin("Titel", "Q.407");
        ASSERT_NE(surface(), nullptr);
        EXPECT_EQ(surface()->width(), c.want_xp);
        EXPECT_EQ(surface()->height(), c.want_yp);
        EXPECT_GE(skd_mqw.cell_width, 1);
        EXPECT_GE(skd_mqw.cell_height, 1);
    }
    screen_destroy();
}

// The set-up makes the screen also without a window: its size, its text
// area centred, light grey all over; the window gets the request, the
// greyed menu items and the clock timer.
TEST_F(WinSetupTest, SetupMakesTheScreenAndHandsTheWindowItsState) {
    put("Graphic", "Res", "1");
    put("Graphic", "xpixels", "640");
    put("Graphic", "ypixels", "475");
    put("Graphic", "x", "600");
    put("Graphic", "y", "450");
    menu_reset();
    // Set in falling order on purpose for the check below, where the window receives the items by
    // rising number.
    menu_set_item(0, 120);
    menu_set_item(0, 118);
    iniqwwin("Titel V4.50", "Q.407");
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(surface()->width(), 640);
    EXPECT_EQ(surface()->height(), 475);
    // Two opposite corners lie in the margins and the third point in the text area, so both parts
    // must have been painted.
    for (const Point p : {Point{0, 0}, Point{639, 474}, Point{320, 200}})
        EXPECT_EQ(surface()->get_pixel(p.x, p.y), palette_rgb(7));
    EXPECT_EQ(cell_shadow()->left_margin(), 20);
    EXPECT_EQ(cell_shadow()->top_margin(), 12);
    // Both ends are inclusive: cells of 600 / 80 = 7 by 450 / 25 = 18 pixels make the first one
    // run from 20 to 26 and from 12 to 29.
    EXPECT_EQ(cell_shadow()->cell_rect(1, 1), (CellRect{20, 12, 26, 29}));
    ASSERT_EQ(win_.created.size(), 1u);
    EXPECT_EQ(win_.created[0].title, "Titel V4.50");
    EXPECT_EQ(win_.created[0].xpixels, 640);
    EXPECT_EQ(win_.created[0].ypixels, 475);
    EXPECT_EQ(win_.created[0].resolution_class, 1);
    EXPECT_EQ(win_.menu, (std::vector<std::pair<int32_t, int32_t>>{{0, 118}, {0, 120}}));
    EXPECT_EQ(win_.timers, (std::vector<std::pair<int32_t, int32_t>>{{kClockTimer, kClockPeriodMs}}));
    menu_reset();
    screen_destroy();
}

TEST_F(WinSetupTest, BatchModeHandsTheArgumentToTheInputListDialog) {
    struct Case {
        int32_t flag;
        std::vector<std::string> args;
        const char* number;
        bool dialog;
    };
    // The dialog needs all three conditions: the batch flag, exactly one argument and program
    // number Q.407. Each later row breaks one of them, and the frame is then shown instead.
    const std::vector<Case> cases = {
        {1, {"LISTE-MIT-EINEM-LANGEN-NAMEN-UND-MEHR"}, "Q.407", true},
        {1, {"KURZ"}, "Q.407", true},
        {1, {"KURZ"}, "Q.090", false},
        {1, {"A", "B"}, "Q.407", false},
        {1, {}, "Q.407", false},
        {0, {"KURZ"}, "Q.407", false},
    };
    for (const Case& c : cases) {
        omni_.clear();
        win_.shown = 0;
        skd_mqw.batch_flag1 = c.flag;
        set_program_arguments(c.args);
        iniqwwin("Titel", c.number);
        // Has to be an assertion that stops the test, since the first recorded call is taken by
        // index below.
        ASSERT_EQ(omni_.count("Create_Listen_der_Eingabe_Dialog"), c.dialog ? 1u : 0u);
        EXPECT_EQ(win_.shown, c.dialog ? 0 : 1);
        if (c.dialog) {
            const auto call = omni_.calls("Create_Listen_der_Eingabe_Dialog")[0];
            EXPECT_EQ(call.args[0], "407");
            // The name is handed over with at most 16 characters: the long argument arrives as
            // "LISTE-MIT-EINEM-", the short one whole.
            const std::string name = c.args[0].substr(0, 16);
            EXPECT_NE(std::find(call.args.begin(), call.args.end(), name), call.args.end());
        }
    }
}

TEST_F(WinSetupTest, ScreenSetupKeepsGeometryAndMenuItemsFollowTheirFlag) {
    put("Graphic", "xpixels", "640");
    put("Graphic", "ypixels", "350");
    put("Graphic", "x", "600");
    put("Graphic", "y", "325");
    spit(drive_.root() / "BCONF", bconf_file());
    // No surface has been made by this test; the geometry comes from the ini keys: margins (640 -
    // 600) / 2 = 20 and (350 - 325) / 2 = 12, cells 600 / 80 = 7 and 325 / 25 = 13.
    Inimsk(3);
    EXPECT_EQ(skd_mqw.left_margin, 20);
    EXPECT_EQ(skd_mqw.top_margin, 12);
    EXPECT_EQ(skd_mqw.cell_width, 7);
    EXPECT_EQ(skd_mqw.cell_height, 13);
    EXPECT_EQ(skd_mqw.text_right, 599);
    EXPECT_EQ(skd_mqw.text_bottom, 324);
    EXPECT_EQ(skd_mqw.font_kind, 2);
    EXPECT_EQ(skd_mqw.mouse_switch, 1);  // "line" is not a number: 0, which becomes 1
    EXPECT_EQ(skd_mqw.rows, 25);
    EXPECT_EQ(skd_mqw.screen_mode, 3);
    // Unit 1 must not stay open after the set-up.
    EXPECT_EQ(find_unit(1), nullptr);

    // Flags 0 and 1 reach the window; 2 and -1 are dropped without a call, so four calls leave two
    // entries before the one from menu118.
    menuit(1, 109);
    menuit(0, 110);
    menuit(2, 109);
    menuit(-1, 109);
    menu118(0);
    EXPECT_EQ(win_.menu, (std::vector<std::pair<int32_t, int32_t>>{{1, 109}, {0, 110}, {0, 118}}));

    // A surface is needed from here on, because font_in_use gives "-" without one.
    ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
    skd_mqw.font = {Text<20>("t'Terminal'h9w7"), Text<20>("t'Terminal'h10w7"), Text<20>("t'Terminal'h11w7")};
    std::vector<std::string> used;
    // 0 and 7 name no font and select the first. Since font 3 is in use before them, a call that
    // did nothing would be noticed.
    for (const int32_t n : {1, 2, 3, 0, 7}) {
        menufont(n);
        used.push_back(font_in_use() + " " + std::to_string(skd_mqw.font_kind));
    }
    EXPECT_EQ(used, (std::vector<std::string>{"t'Terminal'h9w7 1", "t'Terminal'h10w7 2", "t'Terminal'h11w7 3",
                                              "t'Terminal'h9w7 1", "t'Terminal'h9w7 1"}));
    screen_destroy();
}

TEST_F(WinSetupTest, ScreenSetupStartsTheMaskStateAndDrawsTheStatusLine) {
    ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
    spit(drive_.root() / "BCONF", bconf_file());
    // These start values differ from the expected ones, so the checks show that Inimsk set them.
    // The status line state begins and ends at 0; there the evidence is the text found in row 25.
    skd_mqw.mask_state = 2;
    skd_mqw.clock_mode = 3;
    skd_mqw.status_line_state = 0;
    mpull.requested_kind = 4;
    mpull.help_stem = Text<10>("kalosn");
    Inimsk(0);
    EXPECT_EQ(skd_mqw.mask_state, 1);
    EXPECT_EQ(skd_mqw.clock_mode, 0);
    EXPECT_EQ(mpull.requested_kind, 0);
    EXPECT_EQ(mpull.help_stem, "");
    EXPECT_EQ(skd_mqw.status_line_state, 0);  // drawn
    EXPECT_EQ(cell_shadow()->text(25, 15, 10), "Position :");

    // A program without status line keeps it off.
    skd_mqw.status_line_state = -2;
    Inimsk(0);
    EXPECT_EQ(skd_mqw.status_line_state, -2);
    screen_destroy();
}

TEST_F(WinSetupTest, CleanUpEndsTheWindowAndFreesTheSavedImages) {
    ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
    pacopy(0);
    pdcopy(0, 0, 0, 10, 10);
    // Both slots must really hold an image first, or the checks for empty below would pass without
    // anything being freed.
    ASSERT_EQ(pacopy_slot(), ImageSlot::held);
    ASSERT_EQ(pdcopy_slot(), ImageSlot::held);
    Endmsk();
    EXPECT_EQ(win_.ends, 1);
    EXPECT_EQ(pacopy_slot(), ImageSlot::empty);
    EXPECT_EQ(pdcopy_slot(), ImageSlot::empty);
    // Again, and without a screen: nothing left to free, no harm.
    Endmsk();
    screen_destroy();
    Endmsk();
    // Each call ends the window again, even when there is neither an image nor a screen left.
    EXPECT_EQ(win_.ends, 3);
}

TEST_F(WinSetupTest, AnotherInstanceEndsBeforeTheWindow) {
    omni_.set_result("Is_Another_APP_Runing", 1);
    // The set-up must not return here: without the exception FAIL ends the test. The window is
    // ended once and its frame never shown.
    try {
        iniqwwin("Titel", "Q.407");
        FAIL() << "did not end";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, kExitFailure);
    }
    EXPECT_EQ(win_.ends, 1);
    EXPECT_EQ(win_.shown, 0);
}

TEST_F(WinSetupTest, SbconfWritesTheTextTrimmed) {
    allgpf.path[7] = Text<80>("C:\\SKELDAU\\");
    // The length counts the characters of the path, with each doubled backslash as one: 11.
    allgpf.len[7] = 11;
    for (auto& l : qwmeta.bconf) l = Text<80>();
    qwmeta.bconf[0] = Text<80>("1 2 3   ");
    // The file already holds other text, so a line left over from it would show in the comparison.
    spit(drive_.root() / "SKELDAU" / "bconf", bconf_file());
    int32_t status = -1;
    Sbconf(status, 1, 10);
    EXPECT_EQ(status, 0);
    // Trailing blanks are dropped, but an all-blank line is still written as a single blank, and
    // all 35 lines are present.
    std::string expect = "1 2 3\r\n";
    for (int i = 2; i <= 35; ++i) expect += " \r\n";
    EXPECT_EQ(slurp(drive_.root() / "SKELDAU" / "bconf"), expect);
}

}  // namespace
