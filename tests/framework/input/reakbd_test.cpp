#include "framework/input/qwpump.h"

#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <string>

#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "Forwin/menu.h"
#include "incl/loadmenu.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/clipboard.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/screen.h"

#include <thread>

namespace {

using namespace std::chrono_literals;

class ReakbdTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        mskcom.reset();
        loadmenu.reset();
        posted_events().reset();
        window_procedures_reset();
        menu_reset();
        memory_clipboard().clear();
        memory_clipboard().set_unavailable(false);
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        skd_mqw.mouse_switch = 1;
        set_lmtime_clock([] { return ClockReading{9, 5, 3, 7, 3, 2024}; });
        set_shell(&shell_);
        set_omnilib(&omni_);
        set_poll_timeout(20ms);
        // An open text field at row 10, columns 5 to 14.
        mskcom.row = 10;
        mskcom.first_column = 5;
        mskcom.last_column = 14;
        mskcom.text_field = 1;
        field_ = Text<80>("alt");
    }
    void TearDown() override {
        remove_headless_events();
        set_shell(nullptr);
        set_omnilib(nullptr);
        set_lmtime_clock({});
        input_hooks() = InputHooks{};
        set_rebind_hook({});
        set_poll_timeout(100ms);
    }

    // Runs Reakbd on a script; returns the key.
    int32_t read(std::string_view script, int32_t length = 10) {
        shell_.load_script(script);
        install_headless_events(shell_);
        int32_t key = -1;
        Reakbd(key, field_, length);
        return key;
    }

    HeadlessShell shell_;
    RecordingOmnilib omni_;
    Text<80> field_;
};

TEST_F(ReakbdTest, KeysGiveCharacterAndScanCode) {
    struct C {
        const char* script;
        int32_t key, scan;
    };
    const C cases[] = {
        {"text a", 'a', 30},      {"key Enter", 13, 28}, {"key Esc", 27, 1},  {"key F1", 0, 59},
        {"key alt+Z", 0, 44},     {"key Left", 0, 75},   {"key Tab", 0, 9},   {"key F2\nkey Up", 0, 72},
        {"tick\ntext 7", '7', 8}, {"menu 111", 0, 59},   {"menu 108", 0, 27},
    };
    for (const C& c : cases) {
        SetUp();
        EXPECT_EQ(read(c.script), c.key) << c.script;
        EXPECT_EQ(skd_mqw.scan_code, c.scan) << c.script;
        EXPECT_EQ(skd_mqw.mask_state, 1) << c.script;
        remove_headless_events();
    }
}

TEST_F(ReakbdTest, KeyTypedBeforeTheFieldWaitsIsLost) {
    posted_events().post(45, 'x', event_kind_character, ready_char);
    EXPECT_EQ(read("text y"), 'y');
}

TEST_F(ReakbdTest, StatusLineClicks) {
    // Columns 1 to 10 switch the clock field and keep the field open.
    EXPECT_EQ(read("click 25 5\nkey Enter"), 13);
    EXPECT_EQ(skd_mqw.clock_mode, clock_date);
    EXPECT_EQ(cell_shadow()->text(25, 2, 10), "07.03.2024");
    remove_headless_events();
    EXPECT_EQ(read("click 25 3\nkey Enter"), 13);
    EXPECT_EQ(skd_mqw.clock_mode, clock_time);

    // Columns 11 to 70 do nothing.
    for (const char* script : {"click 25 15\nkey Enter", "click 25 40\nkey Enter", "click 25 70\nkey Enter"}) {
        remove_headless_events();
        EXPECT_EQ(read(script), 13) << script;
        EXPECT_EQ(skd_mqw.mask_state, 1) << script;
        EXPECT_EQ(skd_mqw.clock_mode, clock_time) << script;
    }

    // " [«] ": PgUp.
    remove_headless_events();
    EXPECT_EQ(read("click 25 72"), 0);
    EXPECT_EQ(skd_mqw.scan_code, 73);
    EXPECT_EQ(skd_mqw.mask_state, 1);

    // " [»] ": end code 1, search state.
    remove_headless_events();
    EXPECT_EQ(read("key F2\nclick 25 78"), 0);
    EXPECT_EQ(mskcom.end_code, 1);
    EXPECT_EQ(skd_mqw.mask_state, 2);
}

TEST_F(ReakbdTest, ClicksInTheMask) {
    // Right click: Enter on the open field.
    EXPECT_EQ(read("rclick 12 30"), 13);
    EXPECT_EQ(skd_mqw.mask_state, 1);
    EXPECT_EQ(skd_mqw.click_state, 2);

    // Left click elsewhere: the field ends with 4 and the click is resolved.
    remove_headless_events();
    EXPECT_EQ(read("click 3 40"), 0);
    EXPECT_EQ(skd_mqw.mask_state, 2);
    EXPECT_EQ(mskcom.end_code, 4);
    EXPECT_EQ(skd_mqw.cursor_row, 3);
    EXPECT_EQ(skd_mqw.cursor_col, 40);
    EXPECT_EQ(skd_mqw.field_row, 10);
    EXPECT_EQ(skd_mqw.field_col, 5);

    // The same while the open field is the status-line button: 5.
    remove_headless_events();
    mskcom.row = 25;
    mskcom.first_column = 76;
    EXPECT_EQ(read("click 3 40"), 0);
    EXPECT_EQ(mskcom.end_code, 5);

    // Moving the mouse alone ends nothing; the button-up after a click is
    // no click.
    remove_headless_events();
    mskcom.row = 10;
    mskcom.first_column = 5;
    EXPECT_EQ(read("move 5 5\nmove 6 6\ntext q"), 'q');
    EXPECT_EQ(skd_mqw.cursor_row, 6);
    EXPECT_EQ(skd_mqw.click_consumed, 0);
}

TEST_F(ReakbdTest, PasteIntoATextField) {
    struct C {
        const char* clip;
        std::string field;
    };
    const C cases[] = {
        {"W\xC3\xA4rme\tA", "W\x84rme A   "},               // UTF-8, tab as blank
        {"\xE4\xF6\xFC", "\x84\x94\x81       "},              // not UTF-8: window character set
        {"einsehrlangertext", "einsehrlan"},                // cut to the field
        {"ab", "ab        "},
    };
    for (const C& c : cases) {
        SetUp();
        memory_clipboard().set_text(c.clip);
        EXPECT_EQ(read("menu 110"), 0) << c.clip;
        EXPECT_EQ(skd_mqw.scan_code, 13) << c.clip;  // acts as Enter
        EXPECT_EQ(std::string(field_.view().substr(0, 10)), c.field) << c.clip;
        EXPECT_EQ(field_(11), ' ');
        remove_headless_events();
    }
}

TEST_F(ReakbdTest, PasteIntoANumberField) {
    struct C {
        char separator;
        const char* format;
        const char* clip;
        std::string field;
    };
    const C cases[] = {
        {',', "(F6.2)", "1,5", "  1.50"},
        {'.', "(F6.2)", " 2.25 ", "  2.25"},
        {'.', "(F6.2)", "1,5", "  1.00"},       // the comma ends the number
        {',', "(I5)", "12,6", "   13 "},
        {'.', "(I5)", "-3.5", "   -4 "},
        {'.', "(F6.2)", "abc", "alt   "},       // not a number: the field stays
        {'.', "(F6.2)", "", "alt   "},
        {'.', "(F6.2)", "1.5 x", "alt   "},
        {'.', "(F6.2)", "99999", "******"},
    };
    for (const C& c : cases) {
        SetUp();
        mskcom.text_field = 0;
        omni_.separator = c.separator;
        loadmenu.number_format = Text<8>(c.format);
        memory_clipboard().set_text(c.clip);
        EXPECT_EQ(read("menu 110", 6), 0) << c.clip;
        EXPECT_EQ(skd_mqw.scan_code, 13) << c.clip;
        EXPECT_EQ(std::string(field_.view().substr(0, 6)), c.field) << c.format << " " << c.clip;
        remove_headless_events();
    }
}

TEST_F(ReakbdTest, CommandsFromTheShell) {
    // Project switched: Esc, and the position menu learns of it.
    posted_events().reset();
    shell_.load_script("");
    install_headless_events(shell_);
    // Posted again until the field has read it: a poll that begins after a
    // post clears it, and a busy machine may start the poll late.
    std::atomic<bool> read_it{false};
    std::thread post([&read_it] {
        while (!read_it.load()) {
            std::this_thread::sleep_for(20ms);
            if (!read_it.load()) posted_events().post(27, 0, event_kind_project_switched, 119);
        }
    });
    posted_events().set_source(nullptr);
    set_poll_timeout(5ms);
    int32_t key = -1;
    Reakbd(key, field_, 10);
    read_it.store(true);
    post.join();
    EXPECT_EQ(key, 0);
    EXPECT_EQ(skd_mqw.scan_code, 27);
    EXPECT_EQ(skd_mqw.project_changed, 1);

    // Rebind: the save hook and the rebind run, the field goes on waiting.
    int32_t saves = 0, rebinds = 0;
    input_hooks().save = [&] { ++saves; };
    set_rebind_hook([&] { ++rebinds; });
    remove_headless_events();
    EXPECT_EQ(read("key F11\ntext z"), 'z');
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(rebinds, 1);
}

TEST_F(ReakbdTest, LoadReferenceChosenActsAsEnter) {
    for (const int32_t kind : {event_kind_load_positive, event_kind_load_negative}) {
        SetUp();
        posted_events().set_source([kind] {
            posted_events().post(13, 0, kind, 120);
            return true;
        });
        int32_t key = -1;
        Reakbd(key, field_, 10);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(skd_mqw.scan_code, 13);
        EXPECT_EQ(loadmenu.reference, kind == event_kind_load_positive ? 1 : -1);
        posted_events().set_source(nullptr);
    }
}

TEST_F(ReakbdTest, CopyReadsTheOpenFieldText) {
    field_ = Text<80>("Wand");
    EXPECT_EQ(read("key ctrl+C\ntext q", 6), 'q');
    std::string got;
    ASSERT_EQ(memory_clipboard().get_text(got), ClipboardRead::text);
    EXPECT_EQ(got, "Wand  ");  // the field's length
}

}  // namespace
