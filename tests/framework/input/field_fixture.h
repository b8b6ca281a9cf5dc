// A screen of 640 x 350 with the default colours, the headless shell and
// its event script, and every area field input reads reset: the fixture of
// the field-input tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "framework/input/fieldlist.h"
#include "framework/input/lmpull.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "Forwin/menu.h"
#include "framework/files/progend.h"
#include "framework/input/qwpump.h"
#include "incl/loadmenu.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/clipboard.h"
#include "platform/qwin/events.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/screen.h"

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void TearDown() override {
        remove_headless_events();
        posted_events().set_source(nullptr);
        set_shell(nullptr);
        set_omnilib(nullptr);
        set_lmtime_clock({});
        set_field_hooks({});
        set_exit_hook({});
        set_poll_timeout(std::chrono::milliseconds(100));
    }

    // Everything back to its start (also between the cases of a table).
    void fresh() {
        remove_headless_events();
        skd_mqw.reset();
        mskcom.reset();
        loadmenu.reset();
        loadcomm.reset();
        lmpull_reset();
        posted_events().reset();
        window_procedures_reset();
        menu_reset();
        memory_clipboard().clear();
        memory_clipboard().set_unavailable(false);
        shell_.reset();
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        skd_mqw.mouse_switch = 1;
        set_lmtime_clock([] { return ClockReading{9, 5, 3, 7, 3, 2024}; });
        set_shell(&shell_);
        set_omnilib(&omni_);
        set_field_hooks({});
        throw_on_exit();
        set_poll_timeout(std::chrono::milliseconds(20));
    }

    // The script the next field reads (a dry script closes the window,
    // which is Esc).
    void script(std::string_view s) {
        remove_headless_events();
        shell_.load_script(s);
        install_headless_events(shell_);
    }

    // Runs check once, at the poll after `after` script steps were taken,
    // then goes on with the script: what the open field shows mid-edit.
    void peek_after(int32_t after, std::function<void()> check) {
        HeadlessEvents* events = &install_headless_events(shell_);
        auto steps = std::make_shared<int32_t>(0);
        posted_events().set_source([events, steps, after, check] {
            if (*steps == after) check();
            ++*steps;
            return events->step();
        });
    }

    static std::string cells(int32_t row, int32_t col, int32_t len) { return cell_shadow()->text(row, col, len); }
    static const Cell& cell(int32_t row, int32_t col) { return cell_shadow()->at(row, col); }

    HeadlessShell shell_;
    RecordingOmnilib omni_;
};

// The colours of a cell as "fg/bg".
inline std::string colours(const Cell& c) { return std::to_string(c.fg) + "/" + std::to_string(c.bg); }
