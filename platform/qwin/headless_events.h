// The headless shell's events: the lines of its script that are neither
// answers nor comments (HeadlessShell::take_line), one step at a time, as
// the program thread's poll asks for them.
//
//   key NAME [MOD...]     a key by name (platform/qwin/keys.h); modifiers
//                         shift, ctrl, alt, altgr, repeat; "key alt+Z" works too
//   text "Wärme 1,5"      the characters of a text, one key each (UTF-8)
//   click ROW COL         left button down and up at the middle of a cell
//   rclick ROW COL        right button down and up
//   move ROW COL          the mouse moves to a cell
//   tick                  a timer tick
//   menu ID               a menu command of the frame (108..127, 61536 close)
//   clipboard "TEXT"      the clipboard's text becomes TEXT
// Unknown lines are skipped and counted.
//
// The steps go to a sink (child window messages, frame commands, the timer)
// that the framework installs. When the script is dry, the window is closed
// (the close command), so that a program waiting for input leaves instead
// of waiting for ever.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/qwin/headless_shell.h"
#include "platform/qwin/keys.h"

struct HeadlessSink {
    std::function<void(const WindowMessage&)> child;      // a child window message
    std::function<void(int32_t id)> command;              // a frame command
    std::function<void()> tick;                           // a timer tick
    std::function<void(int32_t row, int32_t col, int32_t& x, int32_t& y)> cell_pixel;
};

class HeadlessEvents {
public:
    HeadlessEvents(HeadlessShell& shell, HeadlessSink sink);

    // One step: the next message group of the script. Returns false when
    // the script is dry (after sending the close command).
    bool step();

    // Parses a line into steps; false when it is not an event line.
    bool queue_line(std::string_view line);

    int32_t skipped_lines() const { return skipped_; }
    int32_t dry_steps() const { return dry_; }

private:
    struct Step {
        enum class Type { messages, command, tick, clipboard };
        Type type = Type::messages;
        std::vector<WindowMessage> messages;
        int32_t id = 0;
        std::string text;
    };

    HeadlessShell& shell_;
    HeadlessSink sink_;
    std::deque<Step> steps_;
    int32_t skipped_ = 0;
    int32_t dry_ = 0;
};

// Parses a key description ("Enter", "alt+Z", "ctrl+L repeat") from words.
bool parse_key_words(const std::vector<std::string>& words, KeyInput& key);
