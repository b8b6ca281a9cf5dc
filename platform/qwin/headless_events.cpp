/*
 * Replays script lines as window input for a program that runs without a window. queue_line turns
 * one line into queued steps, and step, called when the program is about to wait for an event,
 * reads lines until a step is queued and then delivers exactly one. Messages, commands and ticks
 * go through the sink's callbacks, each of which may be unset; clipboard text is set directly.
 * When the script runs out, step sends the close command.
 */
#include "platform/qwin/headless_events.h"

#include <charconv>

#include "platform/qwin/clipboard.h"
#include "platform/qwin/events.h"
#include "platform/win/codepage.h"

namespace {

bool to_int(const std::string& s, int32_t& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, v);
    // The whole word must be a number that fits: "12x", "+5" and an empty word are refused, "-5"
    // is accepted.
    return r.ec == std::errc{} && r.ptr == e;
}

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

bool modifier(const std::string& word, KeyInput& key) {
    const std::string w = lower(word);
    if (w == "shift") key.modifiers |= key_shift;
    else if (w == "ctrl") key.modifiers |= key_ctrl;
    else if (w == "alt") key.modifiers |= key_alt;
    else if (w == "altgr") key.modifiers |= key_altgr;
    else if (w == "repeat") key.repeat = true;
    else return false;
    return true;
}

}  // namespace

bool parse_key_words(const std::vector<std::string>& words, KeyInput& key) {
    if (words.empty()) return false;
    // Reset first, so nothing of the caller's old key survives; after a refusal key may be partly
    // filled.
    key = KeyInput{};
    // "alt+Z": modifiers joined to the name by '+' (a lone "+" is the key).
    std::string name = words[0];
    for (;;) {
        // A plus at the start or end of the rest belongs to the key name. "ctrl++" takes off ctrl
        // and leaves "+", which ends the loop.
        const std::size_t plus = name.find('+');
        if (plus == std::string::npos || plus == 0 || plus + 1 >= name.size()) break;
        if (!modifier(name.substr(0, plus), key)) return false;
        name = name.substr(plus + 1);
    }
    key.key = name;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (!modifier(words[i], key)) return false;
    }
    // A key that produces no window messages is refused here, so the script line counts as
    // skipped.
    return !key_messages(key).empty();
}

HeadlessEvents::HeadlessEvents(HeadlessShell& shell, HeadlessSink sink) : shell_(shell), sink_(std::move(sink)) {}

bool HeadlessEvents::queue_line(std::string_view line) {
    std::vector<std::string> words;
    if (!shell_script_words(line, words) || words.empty()) return false;
    const std::string verb = lower(words[0]);
    std::vector<std::string> rest(words.begin() + 1, words.end());
    if (verb == "key") {
        KeyInput key;
        if (!parse_key_words(rest, key)) return false;
        steps_.push_back({Step::Type::messages, key_messages(key), 0, {}});
        return true;
    }
    if (verb == "text" && rest.size() == 1) {
        std::size_t pos = 0;
        const std::string& t = rest[0];
        while (pos < t.size()) {
            const std::size_t start = pos;
            // utf8_decode is called for its effect on pos; the bytes it passed over form one
            // character, which becomes one key press and one step.
            utf8_decode(t, pos);
            KeyInput key;
            key.key = t.substr(start, pos - start);
            key.text = key.key;
            if (key.key == " ") key.key = "Space";
            auto msgs = key_messages(key);
            // Characters without messages are left out silently, and the line still counts as
            // understood.
            if (!msgs.empty()) steps_.push_back({Step::Type::messages, std::move(msgs), 0, {}});
        }
        return true;
    }
    if ((verb == "click" || verb == "rclick" || verb == "move") && rest.size() == 2) {
        int32_t row = 0, col = 0;
        if (!to_int(rest[0], row) || !to_int(rest[1], col)) return false;
        int32_t x = 0, y = 0;
        // Converted when the line is queued, not when the step is delivered. Without the callback
        // the position stays 0, 0.
        if (sink_.cell_pixel) sink_.cell_pixel(row, col, x, y);
        if (verb == "move") {
            steps_.push_back({Step::Type::messages, {mouse_message(msg_mouse_move, 0, x, y)}, 0, {}});
        } else if (verb == "click") {
            // Press and release are separate steps, so they arrive in separate calls of step; the
            // event record has room for one event only.
            steps_.push_back({Step::Type::messages, {mouse_message(msg_left_down, mk_left_button, x, y)}, 0, {}});
            steps_.push_back({Step::Type::messages, {mouse_message(msg_left_up, 0, x, y)}, 0, {}});
        } else {
            steps_.push_back({Step::Type::messages, {mouse_message(msg_right_down, mk_right_button, x, y)}, 0, {}});
            steps_.push_back({Step::Type::messages, {mouse_message(msg_right_up, 0, x, y)}, 0, {}});
        }
        return true;
    }
    if (verb == "tick" && rest.empty()) {
        steps_.push_back({Step::Type::tick, {}, 0, {}});
        return true;
    }
    if (verb == "menu" && rest.size() == 1) {
        int32_t id = 0;
        if (!to_int(rest[0], id)) return false;
        steps_.push_back({Step::Type::command, {}, id, {}});
        return true;
    }
    if (verb == "clipboard" && rest.size() == 1) {
        steps_.push_back({Step::Type::clipboard, {}, 0, rest[0]});
        return true;
    }
    return false;
}

bool HeadlessEvents::step() {
    // The program is about to wait for an event: the screen as it stands.
    shell_.snapshot_if_due();
    // Loops because a line may queue nothing, being either refused or an empty text.
    while (steps_.empty()) {
        auto line = shell_.take_line();
        if (!line) {
            ++dry_;
            // Repeated on every call once the script is used up; the false return tells the caller
            // that no step was delivered.
            if (sink_.command) sink_.command(ready_close);
            return false;
        }
        if (!queue_line(*line)) ++skipped_;
    }
    // Taken out of the queue before delivery, so s stays valid whatever a callback does to steps_.
    Step s = std::move(steps_.front());
    steps_.pop_front();
    switch (s.type) {
        case Step::Type::messages:
            // All messages of one key press are delivered in the same call.
            for (const WindowMessage& m : s.messages) {
                if (sink_.child) sink_.child(m);
            }
            break;
        case Step::Type::command:
            if (sink_.command) sink_.command(s.id);
            break;
        case Step::Type::tick:
            if (sink_.tick) sink_.tick();
            break;
        case Step::Type::clipboard:
            clipboard().set_text(s.text);
            break;
    }
    return true;
}
