/*
 * Checks what key presses turn into: key_messages makes window messages of a press, ChildKeys
 * gives each message an effect, and the result is compared with tables of scan code, character and
 * kind, or of a command. Characters are DOS code page 437 values, not Unicode. The last tests look
 * at single messages, at the packing of lparam and at the scan codes of hot keys.
 */
#include "platform/qwin/keys.h"

#include <gtest/gtest.h>

#include "platform/qwin/events.h"

namespace {

// What a key press does in the child window: the last post, or the command.
struct Outcome {
    // The starting values mean that nothing happened; the posts in the tables below have kind 1, 2
    // or 3, and the commands are not 0.
    int32_t scan = -1;
    int32_t character = -1;
    int32_t kind = -1;
    int32_t command = 0;
    bool gated = false;
};

// Later effects overwrite earlier ones, so when a key-down and its character both post, the
// character's post is what remains. ChildKeys is new for each press, so nothing carries over from
// the key before.
Outcome press(const KeyInput& key) {
    ChildKeys keys;
    Outcome out;
    for (const WindowMessage& m : key_messages(key)) {
        const KeyEffect e = keys.effect(m);
        if (e.type == KeyEffect::Type::post) {
            out.scan = e.scan;
            out.character = e.character;
            out.kind = e.kind;
        } else if (e.type == KeyEffect::Type::command) {
            out.command = e.command;
            out.gated = e.gated;
        }
    }
    return out;
}

KeyInput k(std::string name, uint32_t mods = 0, std::string text = "", bool repeat = false, int32_t scan = 0) {
    KeyInput key;
    key.key = std::move(name);
    key.modifiers = mods;
    key.text = std::move(text);
    key.repeat = repeat;
    key.scan = scan;
    return key;
}

struct KeyCase {
    KeyInput key;
    int32_t scan, character, kind;
};

TEST(KeysTest, KeyTablePostsScanCharacterAndKind) {
    // Left posts its virtual key code 37 with kind 3, while letters post their character with kind
    // 1. Alt combinations have kind 2, and Alt with a digit counts on from 120 for 1 to 129 for 0.
    const KeyCase cases[] = {
        {k("a"), 30, 'a', 1},
        {k("A", key_shift), 30, 'A', 1},
        {k("Enter"), 28, 13, 1},
        {k("KPEnter"), 28, 13, 1},
        {k("KPDivide"), 8, 47, 1},
        {k("Esc"), 1, 27, 1},
        {k("Backspace"), 14, 8, 1},
        {k("Tab"), 9, 0, 3},
        {k("Space"), 57, ' ', 1},
        {k("Left"), 75, 37, 3},
        {k("Left", 0, "", true), 75, 37, 3},      // held arrows repeat
        {k("PgDn"), 81, 34, 3},
        {k("Delete"), 83, 46, 3},
        {k("F1"), 59, 112, 3},
        {k("KP7"), 71, '7', 1},                   // the character replaces the key-down post
        {k("1", key_alt), 120, '1', 2},
        {k("KP1", key_alt), 120, 97, 2},
        {k("0", key_alt), 129, '0', 2},
        {k("KP0", key_alt), 129, 96, 2},
        {k("9", key_alt), 128, '9', 2},
        {k("Z", key_alt), 44, 'z', 2},            // German Z key (scan 21) reads as Z
        {k("Y", key_alt), 21, 'y', 2},
        {k("Z", key_alt, "", false, 44), 21, 'z', 2},  // a US keyboard's key at 44
        {k("M", key_alt), 50, 'm', 2},
        {k("Q", key_altgr, "@"), 16, '@', 1},     // AltGr types a plain character
        {k("\xC3\x9C"), 26, 0x81, 1},             // Ü: DOS 437
        {k("\xC3\x84", key_shift), 40, 0x8E, 1},
        {k("E", 0, "\xC3\xA9"), 18, 0x82, 1},     // é typed on the E key
    };
    for (const KeyCase& c : cases) {
        const Outcome o = press(c.key);
        EXPECT_EQ(o.scan, c.scan) << c.key.key;
        EXPECT_EQ(o.character, c.character) << c.key.key;
        EXPECT_EQ(o.kind, c.kind) << c.key.key;
    }
}

TEST(KeysTest, KeysWithoutEffect) {
    const KeyInput none[] = {
        k("A", 0, "", true),   // a held letter types one character only
        k("F2"),
        k("F10"),
        k("X", key_ctrl),
        k("F4", key_alt),
        k("KPEnter", 0, "", true),
        k("E", key_altgr, "\xE2\x82\xAC"),   // the euro sign has no DOS code
        k("\xE2\x82\xAC"),
        k("\xE4\xB8\xAD"),                   // nor has CJK
    };
    for (const KeyInput& k : none) {
        const Outcome o = press(k);
        EXPECT_EQ(o.kind, -1) << k.key;
        EXPECT_EQ(o.command, 0) << k.key;
    }
    // A name that is not known makes no messages at all; the keys above may make some that have no
    // effect.
    EXPECT_TRUE(key_messages(k("NoSuchKey")).empty());
}

TEST(KeysTest, CommandKeysAndTheirGates) {
    struct C {
        KeyInput key;
        int32_t command;
        bool gated;
    };
    const C cases[] = {
        {k("C", key_ctrl), 109, false}, {k("V", key_ctrl), 110, false}, {k("L", key_ctrl), 120, true},
        {k("I", key_ctrl), 124, true},  {k("F11"), 118, true},          {k("F12"), 119, false},
    };
    for (const C& c : cases) {
        const Outcome o = press(c.key);
        EXPECT_EQ(o.command, c.command) << c.key.key;
        EXPECT_EQ(o.gated, c.gated) << c.key.key;
        EXPECT_EQ(o.kind, -1) << c.key.key;
    }
}

TEST(KeysTest, AltKeysOutsideTheTableGoOnAndMessagesCarryTheirFlags) {
    ChildKeys keys;
    // F4 with Alt held, virtual key 115 and scan code 62: the message is handed on instead of
    // being swallowed.
    const WindowMessage sys = {msg_sys_key_down, 115, key_lparam(62, false, true, false)};
    EXPECT_EQ(keys.effect(sys).type, KeyEffect::Type::pass);
    // A system character that is extended or repeated posts nothing.
    EXPECT_EQ(keys.effect({msg_sys_char, 'a', key_lparam(30, false, true, true)}).type, KeyEffect::Type::none);
    EXPECT_EQ(keys.effect({msg_sys_char, 18, key_lparam(19, false, true, false)}).type, KeyEffect::Type::none);

    const int64_t l = key_lparam(75, true, false, true);
    EXPECT_EQ(lparam_scan(l), 75);
    // The flags are the lparam from bit 24 up: extended is bit 24 and gives 0x01, repeated is bit
    // 30 and gives 0x40. Alt, bit 29, is off.
    EXPECT_EQ(lparam_flags(l), 0x41);
    const WindowMessage click = mouse_message(msg_left_down, mk_left_button, 300, 200);
    // The mouse position is packed with x in the low 16 bits and y in the 16 above them.
    EXPECT_EQ(click.lparam & 0xFFFF, 300);
    EXPECT_EQ((click.lparam >> 16) & 0xFFFF, 200);
}

TEST(KeysTest, HotKeyScanCodes) {
    // Pairs of scan code and result. Codes 2 to 12 rise by 118, so 2 becomes 120 and 11 becomes
    // 129; 21 and 44 trade places for the German Y and Z; 13 and 30 stay.
    const int32_t cases[][2] = {{2, 120}, {10, 128}, {11, 129}, {12, 130}, {13, 13}, {21, 44}, {44, 21}, {30, 30}};
    for (const auto& c : cases) EXPECT_EQ(hot_key_scan(c[0]), c[1]) << c[0];
}

}  // namespace
