// Keys and mouse buttons as the programs see them: PC scan codes and DOS
// character codes, whatever shell produced them.
//
// A shell describes a key press without window-system types (KeyInput: the
// key's name, the modifiers, the text it typed); key_messages turns it into
// the window messages a PC keyboard makes (key down, then the character),
// with the scan code in bits 16..23 of lParam, bit 24 extended key, bit 29
// Alt held, bit 30 the key was already down. child_key_effect is the child
// window's key table: what each message posts (scan, character, kind), the
// menu command it sends, or nothing.
//
// Key names: "A".."Z", "0".."9", "F1".."F12", "Esc", "Enter", "Tab",
// "Backspace", "Space", "Left", "Right", "Up", "Down", "Home", "End",
// "PgUp", "PgDn", "Insert", "Delete", "KP0".."KP9", "KPEnter", "KPDivide",
// "KPMultiply", "KPMinus", "KPPlus", "KPDecimal", and the German keys "ß",
// "Ü", "Ö", "Ä", "+", "#", "-", ",", ".", "<". A name of one other character
// is taken as that character typed (its key unknown: scan 0). Letters and
// signs have the scan codes of their keys on the German layout (Z 21, Y 44),
// unless the shell knows the key's own scan code and passes it.
//
// Character codes in the messages are DOS code page 437 bytes (the shell's
// text is converted); a key without text types what its name says (lower
// case letters unless Shift, Ctrl+letter as 1..26).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t key_shift = 1;
inline constexpr uint32_t key_ctrl = 2;
inline constexpr uint32_t key_alt = 4;
inline constexpr uint32_t key_altgr = 8;

struct KeyInput {
    std::string key;             // name (above)
    uint32_t modifiers = 0;      // key_shift | key_ctrl | key_alt | key_altgr
    std::string text;            // UTF-8 text the key typed; empty: from the name
    bool repeat = false;         // the key is held (auto-repeat)
    int32_t scan = 0;            // the key's own PC scan code when the shell knows it
};

// Window messages of the child window.
inline constexpr int32_t msg_key_down = 256;
inline constexpr int32_t msg_char = 258;
inline constexpr int32_t msg_sys_key_down = 260;
inline constexpr int32_t msg_sys_char = 262;

struct WindowMessage {
    int32_t msg = 0;
    uint32_t wparam = 0;         // virtual key or character code
    int64_t lparam = 0;          // scan code and flags; x | y << 16 for mouse messages
};

// lParam of a key message.
int64_t key_lparam(int32_t scan, bool extended, bool alt, bool repeat);
inline int32_t lparam_scan(int64_t lparam) { return static_cast<int32_t>((lparam >> 16) & 0xFF); }
inline int32_t lparam_flags(int64_t lparam) { return static_cast<int32_t>((lparam >> 24) & 0xFF); }

// The key of a name: scan code, virtual key, extended. nullopt for an
// unknown name.
struct KeyCode {
    int32_t scan = 0;
    int32_t vk = 0;
    bool extended = false;
};
std::optional<KeyCode> key_code(std::string_view name);

// The messages of one key press. An unknown name of more than one character
// gives none.
std::vector<WindowMessage> key_messages(const KeyInput& key);

// A mouse message: msg one of msg_mouse_move ... msg_right_up
// (platform/qwin/events.h), wparam the buttons held (mk_left_button ...).
WindowMessage mouse_message(int32_t msg, uint32_t buttons, int32_t x, int32_t y);

// What a key message does.
struct KeyEffect {
    enum class Type { none, post, command, pass };
    Type type = Type::none;
    int32_t scan = 0;            // post
    int32_t character = 0;
    int32_t kind = 0;
    int32_t ready = 0;
    int32_t command = 0;         // command: menu id sent to the frame
    bool gated = false;          // command: only when the menu item is not grey
};

// The child window's key table. It keeps one note between messages: a key
// down of keypad Enter or keypad "/" is only noted, for the character that
// follows.
class ChildKeys {
public:
    KeyEffect effect(const WindowMessage& m);
    void reset() { noted_ = 0; }

private:
    int32_t noted_ = 0;  // scan of the noted keypad key, 0 none
};

// The hot-key code of an Alt key: scan codes below 13 raised by 118 (the
// digit row gives 120..129 for 1..9, 0), 21 and 44 exchanged.
int32_t hot_key_scan(int32_t scan);
