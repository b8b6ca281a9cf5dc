// The fixture of the thermal screen tests: the field-input fixture (a
// 640 x 350 screen with the default colours, the headless shell with its
// event script) and a scratch drive C: that holds what a thermal program
// reads in its work folder: the input mask file KLNMAS.MSK, the stroke
// font ZGRA.DAT and the screen configuration BCONF as the build makes them
// for an installation, and the help files of the stem "kalosn". Every area the screens read starts
// fresh.
//
// The fixture records what the user would have been shown: every help
// dialog (the text entry asked for, its mode and lines), and every mask or
// help entry that was asked for and not found, which a run must end
// without.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "framework/input/field_fixture.h"
#include "framework/input/lmhelp.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/rdmsk.h"
#include "incl/allgpf.h"
#include "incl/kalo.h"
#include "incl/klntau.h"
#include "incl/metcom.h"
#include "incl/qwmeta.h"
#include "platform/win/codepage.h"
#include "support/bconf.h"
#include "support/files.h"

namespace thermal_screen_test {

namespace fs = std::filesystem;

// The files the build makes.
inline const fs::path kBuild = fs::path(SKD_BUILD_DIR);
inline const fs::path kWorkFolder = kBuild / "seed" / "install" / "SKELDAU" / "P1W";
inline const fs::path kMaskFile = kWorkFolder / "KLNMAS.MSK";
inline const fs::path kStrokeFont = kWorkFolder / "ZGRA.DAT";
inline const fs::path kBconf = kBuild / "seed" / "BCONF";
inline const fs::path kHelpStem = kBuild / "help" / "kalosn";

// One help dialog the user saw.
struct ShownHelp {
    int32_t entry = 0;   // the text entry of the help words when it was shown
    int32_t mode = 0;    // 0 the dialog, 1 its other form (F1)
    std::vector<std::string> lines;
};

class ThermalScreenTest : public FieldTest {
protected:
    void SetUp() override { fresh_screen(); }
    void TearDown() override {
        close_all_units();
        set_rdmsk_hooks({});
        lmhelp_reset();
        lmimage_reset();
        FieldTest::TearDown();
    }

    // Everything back to its start (also between the cases of a table).
    void fresh_screen() {
        fresh();
        close_all_units();
        mpull.reset();
        lmhelp_reset();
        lmimage_reset();
        allgpf.reset();
        qwmeta.reset();
        kalo.reset();
        klntau.reset();
        metcom.reset();

        // The work folder of the installation is the current folder.
        fs::copy_file(kMaskFile, drive_.root() / "KLNMAS.MSK", fs::copy_options::overwrite_existing);
        fs::copy_file(kStrokeFont, drive_.root() / "ZGRA.DAT", fs::copy_options::overwrite_existing);
        ASSERT_TRUE(testfiles::copy_bconf_640x350(kBconf, drive_.root() / "BCONF"));
        for (const char* ext : {".num", ".hlp"}) {
            fs::copy_file(fs::path(kHelpStem.string() + ext), drive_.root() / (std::string("kalosn") + ext),
                          fs::copy_options::overwrite_existing);
        }
        Pfads(8, 3, Text<80>("C:\\"));
        mpull.help_stem = Text<10>("kalosn");
        kalo.mask_file(1) = Text<12>("KLNMAS.MSK");

        shown_.clear();
        missing_masks_ = 0;
        HelpDialog dialog;
        dialog.set_help_line = [this](std::string_view text, int32_t line) {
            if (line == 0) pending_.clear();
            pending_.emplace_back(text);
        };
        dialog.show_help_dialog = [this](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                         std::string_view, int32_t mode) {
            shown_.push_back(ShownHelp{mpull.help_text, mode, pending_});
            pending_.clear();
        };
        set_help_dialog(std::move(dialog));
        RdmskHooks reader;
        reader.wait_event = [this] { ++missing_masks_; };
        set_rdmsk_hooks(std::move(reader));
    }

    // The text entries of the help dialogs shown, in order.
    std::vector<int32_t> shown_entries() const {
        std::vector<int32_t> out;
        for (const ShownHelp& h : shown_) out.push_back(h.entry);
        return out;
    }

    // No mask and no help entry was asked for and not found, and no
    // message box told of a file that was missing.
    void expect_nothing_missing() const {
        for (const ShellEvent& e : shell_.events()) {
            EXPECT_NE(e.type, ShellEvent::Type::box) << e.title << ": " << e.text;
        }
        EXPECT_EQ(missing_masks_, 0) << "a mask was not found: " << rdmsk_area.lines[23].view();
        for (const ShownHelp& h : shown_) {
            for (const std::string& l : h.lines) {
                EXPECT_EQ(l.find("NICHT BESCHRIEBEN"), std::string::npos) << "help entry " << h.entry << ": " << l;
                EXPECT_EQ(l.find("NICHT VORHANDEN"), std::string::npos) << "help entry " << h.entry << ": " << l;
            }
        }
    }

    // Runs the screen on the script; each check runs at the poll before the
    // script line of its number is taken (0 before the first line). A
    // screen that does not end on its script would get Esc for ever: it is
    // stopped 200 polls after the script, as a failure.
    void run_screen(std::string_view steps, std::map<int32_t, std::function<void()>> checks,
                    const std::function<void()>& screen) {
        script(steps);
        // The poll takes one step at a time: a line of text is a step for
        // each character, a click two (button down and up).
        std::map<int32_t, std::function<void()>> by_step;
        int32_t step = 0, line = 0;
        std::size_t at = 0;
        while (at <= steps.size()) {
            const std::size_t end = std::min(steps.find('\n', at), steps.size());
            const std::string_view l = steps.substr(at, end - at);
            at = end + 1;
            if (l.empty()) continue;
            if (const auto it = checks.find(line); it != checks.end()) by_step[step] = it->second;
            ++line;
            if (l.substr(0, 6) == "click ") {
                step += 2;
            } else if (l.substr(0, 5) == "text ") {
                // A quoted text types what is inside the quotes.
                std::string_view t = l.substr(5);
                if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
                step += static_cast<int32_t>(utf8_to_dos(t).size());
            } else {
                ++step;
            }
        }
        EXPECT_EQ(by_step.size(), checks.size()) << "a check after the script";
        HeadlessEvents* events = &install_headless_events(shell_);
        auto taken = std::make_shared<int32_t>(0);
        auto pending = std::make_shared<std::map<int32_t, std::function<void()>>>(std::move(by_step));
        const int32_t limit = step + 200;
        posted_events().set_source([events, taken, pending, limit] {
            if (*taken > limit) throw std::runtime_error("the screen did not end on its script");
            const auto it = pending->find(*taken);
            if (it != pending->end()) {
                it->second();
                pending->erase(it);
            }
            ++*taken;
            return events->step();
        });
        try {
            screen();
        } catch (const std::runtime_error& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_TRUE(pending->empty()) << "the screen ended before a check";
        EXPECT_EQ(shell_.pending_lines(), 0u) << "the screen ended before its script";
        expect_nothing_missing();
    }

    static std::string colours(int32_t row, int32_t col) { return ::colours(cell(row, col)); }
    // The text of the cells with its trailing blanks dropped, in UTF-8.
    static std::string shown(int32_t row, int32_t col, int32_t len) {
        const std::string dos = cells(row, col, len);
        return dos_to_utf8(text_trim_right(dos));
    }

    testfiles::ScratchDrive drive_;
    std::vector<ShownHelp> shown_;
    std::vector<std::string> pending_;
    int32_t missing_masks_ = 0;
};

}  // namespace thermal_screen_test
