#include "Forwin/winsetup.h"

#include "framework/files/print.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "incl/mpull.h"
#include "platform/qwin/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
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

class FakeWindow : public WindowSetup {
public:
    int32_t height = 0;
    std::vector<std::string> fonts;
    std::vector<std::string> rejected;
    std::vector<std::pair<int32_t, int32_t>> menu;
    int32_t shown = 0;
    int32_t ends = 0;

    int32_t screen_height() override { return height; }
    WindowHandle create(const WindowRequest&) override { return 99; }
    void show_frame() override { ++shown; }
    bool select_font(std::string_view d) override {
        fonts.emplace_back(d);
        for (const auto& r : rejected)
            if (r == d) return false;
        return true;
    }
    void menu_item(int32_t flag, int32_t id) override { menu.emplace_back(flag, id); }
    void end() override { ++ends; }
};

std::string bconf_file() {
    std::string s;
    for (int i = 1; i <= 35; ++i) s += (i == 3 ? "0 349 639 0" : i == 4 ? "   0.729" : "line " + std::to_string(i)) + "\r\n";
    return s;
}

class WinSetupTest : public ::testing::Test {
protected:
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
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        set_omnilib(nullptr);
        set_window_setup(nullptr);
        set_program_arguments({});
    }
    fs::path ini() const { return drive_.root() / "SKELDAU" / "skeldau.ini"; }
    void put(std::string_view section, std::string_view key, std::string_view value) {
        ASSERT_TRUE(profile_write_string(ini(), section, key, value));
    }
    std::string get(std::string_view key) { return profile_get_string(ini(), "Graphic", key, "-", 80); }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
    FakeWindow win_;
};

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
        fs::remove(ini());
        spit(drive_.root() / "bconf", bconf_file());
        if (c.res != nullptr) put("Graphic", "Res", c.res);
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
    win_.height = 768;
    put("Graphic", "Res", "3");
    iniqwres();
    EXPECT_EQ(get("Res"), "2");
    EXPECT_EQ(skd_mqw.resolution_class, 2);
}

TEST_F(WinSetupTest, FontOfTheClassIsCutTo19AndRetriedInClass2) {
    put("Graphic", "Res", "2");
    put("SVGAFont", "Font_32", "t'Terminal'h12w8bXYZ");
    win_.rejected = {"t'Terminal'h12w8bXY"};
    iniqwwin("Titel", "Q.407");
    ASSERT_EQ(win_.fonts.size(), 2u);
    EXPECT_EQ(win_.fonts[0], "t'Terminal'h12w8bXY");
    EXPECT_EQ(win_.fonts[1], "t'Terminal'h18w8bXY");
    for (const auto& f : skd_mqw.font) EXPECT_EQ(f, "t'Terminal'h18w8bXY");

    // Other classes take their own section and do not retry.
    struct Case {
        const char* res;
        const char* section;
    };
    const Case cases[] = {{"0", "EGAFont"}, {"1", "VGAFont"}, {"3", "XRESFont"}, {"4", "ZRESFont"}, {"7", "EGAFont"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        fs::remove(ini());
        put("Graphic", "Res", c.res);
        put(c.section, "Font_32", "t'Courier'h8");
        win_.fonts.clear();
        win_.rejected = {"t'Courier'h8"};
        iniqwwin("Titel", "Q.407");
        EXPECT_EQ(win_.fonts, std::vector<std::string>{"t'Courier'h8"});
    }
}

TEST_F(WinSetupTest, BatchModeHandsTheArgumentToTheInputListDialog) {
    struct Case {
        int32_t flag;
        std::vector<std::string> args;
        const char* number;
        bool dialog;
    };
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
        ASSERT_EQ(omni_.count("Create_Listen_der_Eingabe_Dialog"), c.dialog ? 1u : 0u);
        EXPECT_EQ(win_.shown, c.dialog ? 0 : 1);
        if (c.dialog) {
            const auto call = omni_.calls("Create_Listen_der_Eingabe_Dialog")[0];
            EXPECT_EQ(call.args[0], "407");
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
    EXPECT_EQ(find_unit(1), nullptr);

    menuit(1, 109);
    menuit(0, 110);
    menuit(2, 109);
    menuit(-1, 109);
    menu118(0);
    EXPECT_EQ(win_.menu, (std::vector<std::pair<int32_t, int32_t>>{{1, 109}, {0, 110}, {0, 118}}));

    skd_mqw.font = {Text<20>("eins"), Text<20>("zwei"), Text<20>("drei")};
    for (const int32_t n : {1, 2, 3, 0, 7}) menufont(n);
    EXPECT_EQ(win_.fonts, (std::vector<std::string>{"eins", "zwei", "drei", "eins", "eins"}));
}

TEST_F(WinSetupTest, ScreenSetupStartsTheMaskStateAndDrawsTheStatusLine) {
    ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
    spit(drive_.root() / "BCONF", bconf_file());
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
    ASSERT_EQ(pacopy_slot(), ImageSlot::held);
    ASSERT_EQ(pdcopy_slot(), ImageSlot::held);
    Endmsk();
    EXPECT_EQ(win_.ends, 1);
    EXPECT_EQ(pacopy_slot(), ImageSlot::empty);
    EXPECT_EQ(pdcopy_slot(), ImageSlot::empty);
    screen_destroy();
}

TEST_F(WinSetupTest, AnotherInstanceEndsBeforeTheWindow) {
    omni_.set_result("Is_Another_APP_Runing", 1);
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
    allgpf.len[7] = 11;
    for (auto& l : qwmeta.bconf) l = Text<80>();
    qwmeta.bconf[0] = Text<80>("1 2 3   ");
    spit(drive_.root() / "SKELDAU" / "bconf", bconf_file());
    int32_t status = -1;
    Sbconf(status, 1, 10);
    EXPECT_EQ(status, 0);
    std::string expect = "1 2 3\r\n";
    for (int i = 2; i <= 35; ++i) expect += " \r\n";
    EXPECT_EQ(slurp(drive_.root() / "SKELDAU" / "bconf"), expect);
}

}  // namespace
