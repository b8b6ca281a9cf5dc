#include "programs/kalon3/kln_fb.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/files/progend.h"
#include "framework/screen/lmscreen.h"
#include "incl/mpull.h"
#include "incl/skd_mqw.h"
#include "platform/qwin/png.h"
#include "programs/thermal_screen/screen_fixture.h"

namespace {

namespace fs = std::filesystem;
using thermal_screen_test::kWorkFolder;

TEST(Fbfrage, ButtonColumnsAreCentredAndKeptInTheWindow) {
    struct Case {
        int32_t n, w;
        std::vector<int32_t> cols;
    };
    const Case cases[] = {
        {2, 10, {30, 42}},
        {3, 12, {21, 35, 49}},
        {1, 9, {36}},
        // Rows too wide for the window: the buttons stay within columns
        // 21 to 60.
        {4, 10, {21, 30, 42, 51}},
        {2, 30, {21, 31}},
        {1, 50, {21}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> cols;
        for (int32_t i = 1; i <= c.n; ++i) cols.push_back(fbfrage_column(i, c.n, c.w));
        EXPECT_EQ(cols, c.cols) << c.n << " x " << c.w;
    }
    // No more buttons than the mask has hot-key parameters for.
    EXPECT_EQ(fbfrage_count(2), 2);
    EXPECT_EQ(fbfrage_count(11), 11);
    EXPECT_EQ(fbfrage_count(12), 11);
}

TEST(Fbfrage, WhatAnEventDoesToTheAnswer) {
    struct Case {
        int32_t code, answer, n, mask_state;
        bool ends;
        int32_t after;
    };
    const Case cases[] = {
        {0, 2, 2, 1, true, 2},    // Enter takes the answer chosen
        {3, 1, 2, 1, true, 0},    // Esc cancels
        {1, 2, 3, 1, false, 2},   {5, 2, 3, 1, false, 2},
        {2, 2, 3, 1, false, 1},   // back one button
        {2, 1, 3, 1, false, 3},   // ... from the first to the last
        {4, 2, 3, 1, false, 3},   // on one button
        {4, 3, 3, 1, false, 1},   // ... from the last to the first
        {9, 1, 2, 1, false, 2},   // any other code as 4
        {4, 2, 3, 2, false, 2},   // a click being placed moves nothing
    };
    for (const Case& c : cases) {
        const FbfrageStep s = fbfrage_step(c.code, c.answer, c.n, c.mask_state);
        EXPECT_EQ(s.ends, c.ends) << c.code << " " << c.answer;
        EXPECT_EQ(s.answer, c.after) << c.code << " " << c.answer;
    }
}

class ChoiceTest : public thermal_screen_test::ThermalScreenTest {
protected:
    struct Drawn {};

    void SetUp() override {
        ThermalScreenTest::SetUp();
        rdmsk_area.reset();
        fs::copy_file(kWorkFolder / "formblat.msk", drive_.root() / "formblat.msk",
                      fs::copy_options::overwrite_existing);
        throw_on_exit();
    }
    void TearDown() override {
        set_exit_hook({});
        ThermalScreenTest::TearDown();
    }

    // The installed mask file with one text replaced (both in the DOS code
    // page, the replacement's lines joined with CR LF).
    void change_masks(const std::string& from, const std::string& to) {
        std::string s = testfiles::slurp(drive_.root() / "formblat.msk");
        const std::size_t at = s.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
        testfiles::spit(drive_.root() / "formblat.msk", s);
    }

    // Runs the choice on the script: the sheets handed to the drawing, or
    // nothing when the screen was left.
    std::optional<SheetFlags> choose(std::string_view steps, std::map<int32_t, std::function<void()>> checks = {}) {
        std::optional<SheetFlags> drawn;
        run_screen(steps, std::move(checks), [&] {
            try {
                kln_fb_with([&](const SheetFlags& f) {
                    drawn = f;
                    throw Drawn{};
                });
            } catch (const Drawn&) {
            } catch (const ProgramExit& e) {
                ADD_FAILURE() << "the program ended with " << e.code;
            }
        });
        return drawn;
    }

    // Which of the five toggles show their sheet on (the emphasised face).
    static std::vector<int32_t> toggles_on() {
        std::vector<int32_t> on;
        for (int32_t i = 1; i <= 5; ++i) {
            if (colours(8 + 2 * i, 60) == "12/13") on.push_back(i);
        }
        return on;
    }
    static std::vector<std::string> screen_rows() {
        std::vector<std::string> rows;
        for (int32_t r = 1; r <= 24; ++r) {
            std::string row = cells(r, 1, 80);
            for (int32_t c = 1; c <= 80; ++c) row += colours(r, c) + ",";
            rows.push_back(row);
        }
        return rows;
    }
    static void save_picture(const std::string& name) {
        const fs::path folder = thermal_screen_test::kBuild / "pictures";
        fs::create_directories(folder);
        EXPECT_TRUE(write_png(*surface(), folder / (name + ".png"))) << name;
    }
};

TEST_F(ChoiceTest, TheScreenShowsTheSheetsAndTheirToggles) {
    EXPECT_EQ(choose("key alt+1\nclick 16 62\nkey Esc\n", {{2, [] {
                         EXPECT_EQ(toggles_on(), (std::vector<int32_t>{1, 4}));
                         EXPECT_EQ(shown(10, 60, 7), " Bl. 1");
                         EXPECT_EQ(shown(10, 5, 55), "Nachweis des Jahres-Heizwärmebedarfs (2 Seiten)");
                         EXPECT_EQ(shown(23, 70, 9), " Drucken");
                         // The hot key of a toggle and of the start button.
                         EXPECT_EQ(colours(10, 65), "19/13");
                         EXPECT_EQ(colours(12, 65), "19/8");
                         EXPECT_EQ(colours(23, 71), "19/8");
                         save_picture("kalon3-choice-sheets-1-and-4");
                     }}}),
              std::nullopt);
}

TEST_F(ChoiceTest, TogglesSwitchOnAndOff) {
    struct Case {
        const char* script;
        std::vector<int32_t> on;
    };
    const Case cases[] = {
        {"key alt+2\nkey alt+2\n", {}},
        {"click 18 60\nclick 18 66\nclick 12 63\n", {2}},
        {"key alt+5\nkey alt+3\nkey alt+1\n", {1, 3, 5}},
        // Not a toggle: the caption's column left of the buttons.
        {"click 10 40\nkey alt+9\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fresh_screen();
        fs::copy_file(kWorkFolder / "formblat.msk", drive_.root() / "formblat.msk",
                      fs::copy_options::overwrite_existing);
        const std::string steps = std::string(c.script) + "key Esc\n";
        const auto lines = static_cast<int32_t>(std::count(steps.begin(), steps.end(), '\n'));
        choose(steps, {{lines - 1, [&] { EXPECT_EQ(toggles_on(), c.on); }}});
    }
}

TEST_F(ChoiceTest, TheConfirmationStartsTheDrawingOrLeavesTheChoiceAsItWas) {
    std::vector<std::string> before;
    EXPECT_EQ(choose("key alt+1\nkey alt+D\nkey Esc\nkey Esc\n",
                     {{1, [&] { before = screen_rows(); }},
                      {2, [] {
                           EXPECT_EQ(shown(12, 23, 36), "Die gewählten Formblätter zeichnen");
                           EXPECT_EQ(shown(15, 30, 10), " Zeichnen");
                           EXPECT_EQ(colours(15, 30), "12/13");  // the first answer is chosen
                           EXPECT_EQ(shown(15, 42, 10), " Abbruch");
                           EXPECT_EQ(colours(15, 42), "7/8");
                           EXPECT_EQ(colours(23, 70), "12/13");  // start pressed
                           save_picture("kalon3-confirmation");
                       }},
                      // Cancelled: the choice as it was, the sheet still on,
                      // the start button plain again.
                      {3, [&] { EXPECT_EQ(screen_rows(), before); }}}),
              std::nullopt);

    struct Case {
        const char* script;
        std::optional<SheetFlags> drawn;
    };
    const Case cases[] = {
        {"key alt+1\nkey alt+D\nkey Enter\n", SheetFlags{1, 0, 0, 0, 0}},
        // A hot key or a click on an answer ends the question at once.
        {"key alt+3\nkey alt+4\nkey alt+D\nkey alt+Z\n", SheetFlags{0, 0, 1, 1, 0}},
        {"key alt+5\nkey alt+D\nclick 15 33\n", SheetFlags{0, 0, 0, 0, 1}},
        {"key alt+1\nkey alt+D\nkey alt+A\nkey Esc\n", std::nullopt},
        {"key alt+1\nkey alt+D\nclick 15 45\nkey Esc\n", std::nullopt},
        // The arrows move the choice round the buttons.
        {"key alt+1\nkey alt+D\nkey Right\nkey Enter\nkey Esc\n", std::nullopt},
        {"key alt+1\nkey alt+D\nkey Left\nkey Enter\nkey Esc\n", std::nullopt},
        {"key alt+1\nkey alt+D\nkey Right\nkey Right\nkey Enter\n", SheetFlags{1, 0, 0, 0, 0}},
        // A click beside the buttons chooses nothing; the question waits on.
        {"key alt+2\nkey alt+D\nclick 12 25\nkey Enter\n", SheetFlags{0, 1, 0, 0, 0}},
        // Cancelled, then started again.
        {"key alt+2\nkey alt+D\nkey Esc\nkey alt+D\nkey Enter\n", SheetFlags{0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fresh_screen();
        fs::copy_file(kWorkFolder / "formblat.msk", drive_.root() / "formblat.msk",
                      fs::copy_options::overwrite_existing);
        EXPECT_EQ(choose(c.script), c.drawn);
    }
}

TEST_F(ChoiceTest, StartWithoutASheetShowsTheMessageUntilAKey) {
    std::vector<std::string> before;
    const std::size_t beeps = shell_.beeps();
    EXPECT_EQ(choose("key alt+D\nkey Space\nkey Esc\n",
                     {{0, [&] { before = screen_rows(); }},
                      {1, [] {
                           EXPECT_EQ(shown(11, 19, 42), "   Es ist kein Formblatt eingeschaltet.");
                           save_picture("kalon3-no-sheet");
                       }},
                      {2, [&] { EXPECT_EQ(screen_rows(), before); }}}),
              std::nullopt);
    EXPECT_EQ(shell_.beeps(), beeps + 1);
}

// Mask values the program cannot take as they stand: a question without
// buttons starts nothing, more than eleven buttons are cut to eleven, and
// a toggle row outside the grid is neither drawn nor hit.
TEST_F(ChoiceTest, OddMaskValuesGiveADefinedAnswer) {
    // Parameter 3 is the block's line count too.
    change_masks(" 0 15 2 10 2 2\r\n Zeichnen \r\n Abbruch  \r\n", " 0 15 0 10 2 2\r\n");
    EXPECT_EQ(choose("key alt+1\nkey alt+D\nkey Enter\nkey Esc\n"), std::nullopt);

    fresh_screen();
    fs::copy_file(kWorkFolder / "formblat.msk", drive_.root() / "formblat.msk", fs::copy_options::overwrite_existing);
    std::string twelve;
    for (char c = 'A'; c <= 'L'; ++c) twelve += std::string(1, c) + "\r\n";
    change_masks(" 0 15 2 10 2 2\r\n Zeichnen \r\n Abbruch  \r\n", " 0 15 12 3 1 1 1 1 1 1 1 1 1 1 1\r\n" + twelve);
    EXPECT_EQ(choose("key alt+1\nkey alt+D\nkey Right\nkey Left\nkey Enter\n",
                     {{3, [] {
                          // Eleven buttons, kept inside the window: the
                          // first ones on its left edge, the last on its right.
                          EXPECT_EQ(cells(15, 21, 3), "B  ");
                          EXPECT_EQ(cells(15, 58, 3), "K  ");
                          EXPECT_EQ(cells(15, 61, 20), std::string(20, ' '));
                      }}}),
              (SheetFlags{1, 0, 0, 0, 0}));

    fresh_screen();
    fs::copy_file(kWorkFolder / "formblat.msk", drive_.root() / "formblat.msk", fs::copy_options::overwrite_existing);
    change_masks(" 0 0 6 10 12 14 16 18", " 0 0 6 10 0 30 -3 18");
    EXPECT_EQ(choose("key alt+2\nkey alt+3\nkey alt+4\nkey alt+5\nkey alt+D\nkey Enter\n"),
              (SheetFlags{0, 0, 0, 0, 1}));
}

// A mask missing from the file is reported and the screen goes on; without
// the question's mask nothing is drawn.
TEST_F(ChoiceTest, AMissingMaskIsReportedAndStartsNothing) {
    struct Case {
        int32_t mask;
        const char* script;
        std::optional<SheetFlags> drawn;
    };
    const Case cases[] = {
        {30, "key alt+1\nkey alt+D\nkey Enter\nkey Esc\n", std::nullopt},
        {40, "key alt+D\nkey Space\nkey Esc\n", std::nullopt},
        {10, "key alt+1\nkey alt+D\nkey Enter\n", SheetFlags{1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        fresh_screen();
        fs::copy_file(kWorkFolder / "formblat.msk", drive_.root() / "formblat.msk",
                      fs::copy_options::overwrite_existing);
        const std::string number = "\r\n   " + std::to_string(c.mask) + " Formblattwahl";
        change_masks(number, "\r\n   " + std::to_string(c.mask + 5) + " Formblattwahl");
        int32_t reported = 0;
        RdmskHooks reader;
        reader.wait_event = [&reported] { ++reported; };
        set_rdmsk_hooks(std::move(reader));
        EXPECT_EQ(choose(c.script), c.drawn);
        EXPECT_EQ(reported, 1);
    }
}

TEST_F(ChoiceTest, HelpWithoutAHelpBaseNameKeepsTheProgramRunning) {
    mpull.help_stem = Text<10>();
    EXPECT_EQ(choose("key F1\nkey Esc\n"), std::nullopt);
}

}  // namespace
