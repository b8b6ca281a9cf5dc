/*
 * Drives the input layer from both ends without a real window: key, timer and mouse messages or
 * frame commands go in, and the polled event, the clipboard, the dialogs shown or the mouse state
 * are checked. A message or command becomes an entry in the shared posted_events() queue, which
 * qwpump waits on and the tests otherwise read with fetch. Beginning a poll discards what was
 * posted before, so a test must begin the poll first and send its input afterwards. The queue,
 * menu, clipboard, hooks and clocks are global, so the fixture sets them up again for each test.
 */
#include "framework/input/qwpump.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <chrono>
#include <thread>

#include "Forwin/menu.h"
#include "framework/project/pfad.h"
#include "incl/skd_mqw.h"
#include "platform/qwin/clipboard.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/keys.h"

namespace {

using namespace std::chrono_literals;

// Owns the headless shell that the global shell pointer refers to while a test runs. The helpers
// below feed input and read the queue without going through qwpump, so they need no second thread.
class QwpumpTest : public ::testing::Test {
protected:
    // Passing nullptr to set_clipboard leaves the commands working on memory_clipboard(), which
    // the copy and paste tests fill and read directly. The short poll timeout keeps a poll that
    // finds no event from slowing the run.
    void SetUp() override {
        skd_mqw.reset();
        posted_events().reset();
        window_procedures_reset();
        window_hooks.reset();
        menu_reset();
        memory_clipboard().clear();
        memory_clipboard().set_unavailable(false);
        set_clipboard(nullptr);
        set_shell(&shell_);
        set_poll_timeout(20ms);
    }
    // The shell pointer must go before shell_ is destroyed with the fixture. The delay clock must
    // go as well, because the tests install lambdas that hold references to their own local
    // variables.
    void TearDown() override {
        remove_headless_events();
        set_shell(nullptr);
        set_wdelay_clock({}, {});
        set_poll_timeout(100ms);
        project_dialog.reset();
    }

    // One key can stand for several window messages; they are delivered in order and
    // synchronously, so whatever the key posts is already in the queue when this returns.
    static void press(const KeyInput& key) {
        for (const WindowMessage& m : key_messages(key)) child_window_message(m.msg, m.wparam, m.lparam);
    }
    static KeyInput k(std::string name, uint32_t mods = 0) {
        KeyInput key;
        key.key = std::move(name);
        key.modifiers = mods;
        return key;
    }
    // The event posted since the poll began, if any.
    static bool posted(PolledEvent& ev) {
        std::string text;
        // The text that came with the event is dropped here; the paste tests call fetch themselves
        // because they check it.
        return posted_events().fetch(ev, text);
    }

    HeadlessShell shell_;
    std::array<char, 81> exchange_{};
};

// The 'a' is posted before qwpump begins its poll and must be lost, while the 'b' arrives from a
// second thread during the wait. The five-second timeout is only an upper limit: the poll ends as
// soon as the key comes. The closing call, with 10 ms and no input, returns 0.
TEST_F(QwpumpTest, PollDropsEarlierKeysAndTakesTheFirstOneAfter) {
    posted_events().post(30, 'a', event_kind_character, ready_char);
    std::thread typist([] {
        std::this_thread::sleep_for(10ms);
        child_window_message(msg_char, 'b', key_lparam(48, false, false, false));
    });
    set_poll_timeout(5s);
    int32_t scan = 0, ch = 0, kind = 0;
    ASSERT_EQ(qwpump(scan, ch, kind, exchange_), 1);
    typist.join();
    EXPECT_EQ(scan, 48);
    EXPECT_EQ(ch, 'b');
    EXPECT_EQ(kind, event_kind_character);

    set_poll_timeout(10ms);
    EXPECT_EQ(qwpump(scan, ch, kind, exchange_), 0);
}

TEST_F(QwpumpTest, TimerMessageGivesTheSpecialKind) {
    std::thread timer([] {
        std::this_thread::sleep_for(10ms);
        child_window_message(msg_timer, 20111, 0);
    });
    set_poll_timeout(5s);
    int32_t scan = 0, ch = 0, kind = 0;
    ASSERT_EQ(qwpump(scan, ch, kind, exchange_), 1);
    timer.join();
    EXPECT_EQ(kind, event_special_timer);
}

// Flag 0 greys an item and 1 enables it. F11 belongs to item 118 and Ctrl+L to item 120, and a key
// whose item is grey neither posts an event nor opens a dialog.
TEST_F(QwpumpTest, GreyMenuItemsGateTheirKeys) {
    PolledEvent ev;
    menu_set_item(0, 118);
    menu_set_item(0, 120);
    posted_events().begin_poll("");
    press(k("F11"));
    press(k("L", key_ctrl));
    EXPECT_FALSE(posted(ev));
    EXPECT_TRUE(shell_.events().empty());

    menu_set_item(1, 118);
    press(k("F11"));
    ASSERT_TRUE(posted(ev));
    EXPECT_EQ(ev.kind, event_kind_rebind);
    EXPECT_EQ(ev.ready, 118);

    // Ctrl+L runs the load-transfer command: its dialog, cancelled here,
    // posts nothing.
    menu_set_item(1, 120);
    shell_.push_dialog(dialog_load_transfer, 2);
    posted_events().begin_poll("");
    press(k("L", key_ctrl));
    EXPECT_FALSE(posted(ev));
    ASSERT_EQ(shell_.events().size(), 1u);
    EXPECT_EQ(shell_.events()[0].dialog_id, dialog_load_transfer);
}

// Copy takes the text handed to begin_poll, not the screen. Of the 80 characters given, 79 arrive:
// the ä, converted from the DOS code page to two UTF-8 bytes, and 78 of the 79 x.
TEST_F(QwpumpTest, CopyPutsTheFieldTextOnTheClipboard) {
    std::string field(80, 'x');
    field[0] = '\x84';  // ä in the DOS code page
    posted_events().begin_poll(field);
    press(k("C", key_ctrl));
    std::string got;
    ASSERT_EQ(memory_clipboard().get_text(got), ClipboardRead::text);
    EXPECT_EQ(got, "\xC3\xA4" + std::string(78, 'x'));  // 79 characters

    memory_clipboard().set_unavailable(true);
    frame_window_command(109);
    ASSERT_EQ(shell_.events().size(), 1u);
    EXPECT_EQ(shell_.events()[0].title, "CHYBA !!!");
    EXPECT_EQ(shell_.events()[0].text, "Otvorenie Clipboardu");
}

TEST_F(QwpumpTest, PasteCommandPostsTheClipboardText) {
    PolledEvent ev;
    std::string text;
    posted_events().begin_poll("field");
    frame_window_command(110);  // an empty clipboard posts nothing
    EXPECT_FALSE(posted(ev));

    memory_clipboard().set_unavailable(true);
    frame_window_command(110);  // cannot open: the field text stays, Enter all the same
    ASSERT_TRUE(posted_events().fetch(ev, text));
    EXPECT_EQ(ev.kind, event_kind_paste);
    EXPECT_EQ(text, "field");

    memory_clipboard().set_unavailable(false);
    memory_clipboard().set_text("W\xC3\xA4rme");
    posted_events().begin_poll("field");
    frame_window_command(110);
    ASSERT_TRUE(posted_events().fetch(ev, text));
    EXPECT_EQ(ev.scan, 13);
    EXPECT_EQ(ev.ready, 110);
    EXPECT_EQ(text, "W\xE4rme");  // window character set

    // One rule for any clipboard text: up to the first NUL or line break,
    // at most 80 characters; bytes that are no UTF-8 stand as they are.
    struct C {
        std::string clip, posted;
    };
    // The length 8 keeps the NUL inside the string; without it the constructor would stop after
    // "vor". The limit of 80 counts characters after conversion: 79 x and two ä are 83 bytes of
    // UTF-8, and 79 x plus one ä are posted. A lone line break still posts an event with empty
    // text, unlike the empty clipboard above, which posts nothing.
    const C cases[] = {
        {"1,5\r\n", "1,5"},
        {"erste Zeile\nzweite", "erste Zeile"},
        {std::string("vor\0nach", 8), "vor"},
        {std::string(100, 'x'), std::string(80, 'x')},
        {std::string(79, 'x') + "\xC3\xA4\xC3\xA4", std::string(79, 'x') + "\xE4"},
        {"W\xE4rme", "W\xE4rme"},
        {"\n", ""},
    };
    for (const C& c : cases) {
        memory_clipboard().set_text(c.clip);
        posted_events().begin_poll("field");
        frame_window_command(110);
        ASSERT_TRUE(posted_events().fetch(ev, text));
        EXPECT_EQ(text, c.posted) << c.clip;
    }
}

TEST_F(QwpumpTest, FrameCommandsThatPost) {
    struct C {
        int32_t id, scan, character, kind, ready;
    };
    // Command 108 and the command numbered ready_close give the same event, so a reader of the
    // queue cannot tell them apart.
    const C cases[] = {
        {108, 27, 0, event_kind_character, ready_close},
        {ready_close, 27, 0, event_kind_character, ready_close},
        {111, 59, 112, event_kind_extended, 111},
        {118, 0, 0, event_kind_rebind, 118},
    };
    for (const C& c : cases) {
        posted_events().begin_poll("");
        EXPECT_EQ(frame_window_command(c.id), 0);
        PolledEvent ev;
        ASSERT_TRUE(posted(ev)) << c.id;
        EXPECT_EQ(ev.scan, c.scan) << c.id;
        EXPECT_EQ(ev.character, c.character) << c.id;
        EXPECT_EQ(ev.kind, c.kind) << c.id;
        EXPECT_EQ(ev.ready, c.ready) << c.id;
    }
    // These two return 1, where the commands in the table return 0.
    EXPECT_EQ(frame_window_command(107), 1);
    EXPECT_EQ(frame_window_command(125), 1);
}

TEST_F(QwpumpTest, AboutBoxAndTheProjectCommandThroughItsHook) {
    qwattach(102, Text<5>("00090"), "");
    frame_window_command(127);
    ASSERT_EQ(shell_.events().size(), 1u);
    EXPECT_EQ(shell_.events()[0].dialog_id, dialog_about);
    ASSERT_EQ(shell_.events()[0].fields_in.size(), 4u);
    EXPECT_EQ(shell_.events()[0].fields_in[0], "26");
    EXPECT_EQ(shell_.events()[0].fields_in[3], "SKELDAU Bauphysik und Statik");

    // qwattach locks the project switch; the command itself is the project
    // layer's, reached through the input hooks (nothing without them).
    EXPECT_EQ(project_dialog.switch_lock, 1);
    // The pairs run in order on one lock, so each result is seen against the state left by the
    // pair before: 2 and -1 come while the lock is 0 and 7 while it is 1, and none of them changes
    // it. Reordering the list would change what is checked.
    for (const auto& [value, lock] : {std::pair{0, 0}, {2, 0}, {-1, 0}, {1, 1}, {7, 1}, {0, 0}, {1, 1}}) {
        set_project_switch_lock(value);
        EXPECT_EQ(project_dialog.switch_lock, lock) << value;
    }
    EXPECT_EQ(frame_window_command(119), 0);
    int32_t runs = 0;
    input_hooks().project_command = [&] { ++runs; };
    EXPECT_EQ(frame_window_command(119), 0);
    EXPECT_EQ(runs, 1);
    // The hook holds a reference to the local runs and TearDown does not clear the input hooks, so
    // it has to be removed here.
    input_hooks() = InputHooks{};
}

// Help files and the calculator that this desktop lacks: a box names what
// is not available.
TEST_F(QwpumpTest, HelpAndCalculatorNotAvailable) {
    const char* old = std::getenv("PATH");
    // The value is copied before setenv, since changing the environment may invalidate the pointer
    // from getenv. With PATH naming a folder that does not exist no calculator program can be
    // found, whatever is installed on the machine.
    const std::string saved = old != nullptr ? old : "";
    setenv("PATH", "/nonexistent-skd-folder", 1);
    frame_window_command(113);
    setenv("PATH", saved.c_str(), 1);
    frame_window_command(126);
    const auto ev = shell_.events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].title, "Rechner");
    EXPECT_NE(ev[0].text.find("nicht verfügbar"), std::string::npos) << ev[0].text;
    EXPECT_EQ(ev[1].title, "Hilfe");
    EXPECT_NE(ev[1].text.find("\"DeFaUlT\\onld0011.hlp\""), std::string::npos) << ev[1].text;
    EXPECT_NE(ev[1].text.find("nicht verfügbar"), std::string::npos) << ev[1].text;
}

TEST_F(QwpumpTest, MenuStatesSurviveAReload) {
    menu_set_item(0, 118);
    menu_set_item(0, 111);
    menu_set_item(0, 126);  // not among the seven qwmnusav saves
    menu_set_item(2, 119);  // other flags change nothing
    MenuStates s{};
    qwmnusav(s);
    // A saved state of 1 means grey, the reverse of the flag given to menu_set_item. The two ones
    // are items 118 and 111; 126 is grey too but has no place in the array.
    EXPECT_EQ(s, (MenuStates{1, 0, 0, 0, 0, 1, 0}));
    menu_reload();
    EXPECT_TRUE(menu_item_grey(118));
    EXPECT_TRUE(menu_item_grey(111));
    EXPECT_TRUE(menu_item_grey(126));  // a restored window keeps every item's state
    EXPECT_FALSE(menu_item_grey(119));
    EXPECT_FALSE(menu_item_grey(200));
}

TEST_F(QwpumpTest, WdelayCountsWholeSeconds) {
    // The bounds fit a count of second changes rather than of elapsed time. From 999 the second
    // change is 1001 ms away, from 0 it is 2000 ms away, and the 7 ms step may overshoot, which
    // gives 2007 at most. The start 3599999 lies one millisecond before a full hour, so the count
    // has to carry across it.
    for (const int64_t start : {0LL, 999LL, 1000LL, 3599999LL, 3600500LL}) {
        int64_t now = start;
        // Time stands still except in the pause function, so the wait can end only if wdelay calls
        // it.
        set_wdelay_clock([&] { return now; }, [&] { now += 7; });
        wdelay(2);
        const int64_t waited = now - start;
        EXPECT_GE(waited, 1000) << start;
        EXPECT_LE(waited, 2007) << start;
    }
    int64_t now = 5;
    set_wdelay_clock([&] { return now; }, [&] { now += 7; });
    wdelay(0);
    // A single pause would have moved the clock to 12.
    EXPECT_EQ(now, 5);
}

TEST_F(QwpumpTest, LmtastHoldTest) {
    int64_t now = 0;
    int32_t pauses = 0;
    // Each pause advances the clock by 100 ms, and the 25th lets go of the button, 2500 ms into
    // the hold. That is too early for the click to count, so Lmtast gives 0.
    set_wdelay_clock([&] { return now; }, [&] {
        now += 100;
        if (++pauses == 25) posted_events().set_pointer({0, 0, false, false, false});  // released
    });
    skd_mqw.mouse_switch = 1;
    posted_events().set_pointer({10, 10, true, false, false});
    int32_t button = -1;
    Lmtast(button);
    EXPECT_EQ(button, 0);
    EXPECT_EQ(skd_mqw.click_consumed, 0);

    // Held through all five waits: consumed; the next call returns at once.
    pauses = -1000;
    // The pointer was released above and must be pressed again. With pauses at -1000 the release
    // would need another 1025 pauses, so the button stays down for the whole hold.
    posted_events().set_pointer({10, 10, true, false, false});
    Lmtast(button);
    EXPECT_EQ(button, 1);
    EXPECT_EQ(skd_mqw.click_consumed, 1);
    const int64_t before = now;
    Lmtast(button);
    EXPECT_EQ(button, 1);
    EXPECT_EQ(now, before);
}

TEST_F(QwpumpTest, MouseMessagesMoveTheMouseClampedToTheTextArea) {
    skd_mqw.mouse_switch = 1;
    skd_mqw.text_right = 639;
    skd_mqw.text_bottom = 349;
    struct C {
        int32_t msg;
        uint32_t wparam;
        int32_t x, y;
        int16_t button;
        int32_t mx, my;
    };
    // The rows build on each other through skd_mqw: the left-up row expects 10, 20 because the row
    // before it put the mouse there. In the dragging row 700 is cut to text_right 639 and 400 to
    // text_bottom 349.
    const C cases[] = {
        {msg_left_down, mk_left_button, 100, 50, 1, 100, 50},
        {msg_mouse_move, mk_left_button, 700, 400, 1, 639, 349},  // dragging, clamped
        {msg_mouse_move, 0, 10, 20, 0, 10, 20},                  // moving without a button
        {msg_left_up, 0, 300, 300, 0, 10, 20},                   // state 0: no movement
        {msg_right_up, 0, 30, 40, 2, 30, 40},
    };
    for (const C& c : cases) {
        posted_events().post_mouse({c.msg, c.wparam, c.x, c.y});
        int16_t dx = 0, dy = 0, button = -1;
        Lmdrag(dx, dy, button);
        EXPECT_EQ(button, c.button) << c.msg;
        EXPECT_EQ(skd_mqw.mouse_x, c.mx) << c.msg;
        EXPECT_EQ(skd_mqw.mouse_y, c.my) << c.msg;
    }
}

TEST_F(QwpumpTest, HeadlessScriptFeedsThePollAndClosesWhenDry) {
    // The unreadable line is skipped and counted without ending a poll, so the second qwpump
    // already returns the tick. Once the script is used up, the source supplies a closing event
    // with scan code 27 instead of letting the poll time out, so a loop waiting for input can end.
    shell_.load_script("key Enter\nbogus line\ntick\nkey alt+KP1\n");
    HeadlessEvents& events = install_headless_events(shell_);
    int32_t scan = 0, ch = 0, kind = 0;
    ASSERT_EQ(qwpump(scan, ch, kind, exchange_), 1);
    EXPECT_EQ(scan, 28);
    EXPECT_EQ(ch, 13);
    ASSERT_EQ(qwpump(scan, ch, kind, exchange_), 1);
    EXPECT_EQ(kind, event_special_timer);
    EXPECT_EQ(events.skipped_lines(), 1);
    ASSERT_EQ(qwpump(scan, ch, kind, exchange_), 1);
    EXPECT_EQ(scan, 120);
    EXPECT_EQ(kind, event_kind_alt);
    ASSERT_EQ(qwpump(scan, ch, kind, exchange_), 1);  // dry: the window is closed
    EXPECT_EQ(scan, 27);
    EXPECT_EQ(kind, event_kind_character);
    EXPECT_EQ(events.dry_steps(), 1);
}

TEST_F(QwpumpTest, BelmskBeepsNTimes) {
    Belmsk(3);
    EXPECT_EQ(shell_.beeps(), 3u);
}

}  // namespace
