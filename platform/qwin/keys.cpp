/*
 * Turns described keys and mouse positions into window messages, and such messages into what the
 * program should do with them. key_messages looks a key up in k_keys, works out its character and
 * emits a key-down message with the character message behind it, or the system pair when Alt is
 * held; key_lparam packs scan code and flags. ChildKeys::effect unpacks them and chooses between
 * posting an event, running a command and passing the message on. It remembers a keypad Enter or
 * divide between two messages, so they must arrive in the order key_messages gives.
 */
#include "platform/qwin/keys.h"

#include <array>

#include "platform/qwin/events.h"
#include "platform/win/codepage.h"

namespace {

// code holds scan code, virtual key and extended flag in that order. The characters may be
// negative as char, so they must go through unsigned char before they become numbers.
struct NamedKey {
    std::string_view name;
    KeyCode code;
    char plain;   // character typed without Shift (0: none)
    char shifted; // with Shift
};

// German layout. Characters are DOS code page 437 bytes.
constexpr NamedKey k_keys[] = {
    {"Esc", {1, 27, false}, 27, 27},
    {"1", {2, '1', false}, '1', '!'},
    {"2", {3, '2', false}, '2', '"'},
    {"3", {4, '3', false}, '3', '\x15'},
    {"4", {5, '4', false}, '4', '$'},
    {"5", {6, '5', false}, '5', '%'},
    {"6", {7, '6', false}, '6', '&'},
    {"7", {8, '7', false}, '7', '/'},
    {"8", {9, '8', false}, '8', '('},
    {"9", {10, '9', false}, '9', ')'},
    {"0", {11, '0', false}, '0', '='},
    {"\xC3\x9F", {12, 219, false}, '\xE1', '?'},  // ß
    {"Backspace", {14, 8, false}, 8, 8},
    {"Tab", {15, 9, false}, 9, 9},
    {"Q", {16, 'Q', false}, 'q', 'Q'},
    {"W", {17, 'W', false}, 'w', 'W'},
    {"E", {18, 'E', false}, 'e', 'E'},
    {"R", {19, 'R', false}, 'r', 'R'},
    {"T", {20, 'T', false}, 't', 'T'},
    {"Z", {21, 'Z', false}, 'z', 'Z'},
    {"U", {22, 'U', false}, 'u', 'U'},
    {"I", {23, 'I', false}, 'i', 'I'},
    {"O", {24, 'O', false}, 'o', 'O'},
    {"P", {25, 'P', false}, 'p', 'P'},
    {"\xC3\x9C", {26, 186, false}, '\x81', '\x9A'},  // Ü
    {"+", {27, 187, false}, '+', '*'},
    {"Enter", {28, 13, false}, 13, 13},
    {"A", {30, 'A', false}, 'a', 'A'},
    {"S", {31, 'S', false}, 's', 'S'},
    {"D", {32, 'D', false}, 'd', 'D'},
    {"F", {33, 'F', false}, 'f', 'F'},
    {"G", {34, 'G', false}, 'g', 'G'},
    {"H", {35, 'H', false}, 'h', 'H'},
    {"J", {36, 'J', false}, 'j', 'J'},
    {"K", {37, 'K', false}, 'k', 'K'},
    {"L", {38, 'L', false}, 'l', 'L'},
    {"\xC3\x96", {39, 192, false}, '\x94', '\x99'},  // Ö
    {"\xC3\x84", {40, 222, false}, '\x84', '\x8E'},  // Ä
    {"#", {43, 191, false}, '#', '\''},
    {"Y", {44, 'Y', false}, 'y', 'Y'},
    {"X", {45, 'X', false}, 'x', 'X'},
    {"C", {46, 'C', false}, 'c', 'C'},
    {"V", {47, 'V', false}, 'v', 'V'},
    {"B", {48, 'B', false}, 'b', 'B'},
    {"N", {49, 'N', false}, 'n', 'N'},
    {"M", {50, 'M', false}, 'm', 'M'},
    {",", {51, 188, false}, ',', ';'},
    {".", {52, 190, false}, '.', ':'},
    {"-", {53, 189, false}, '-', '_'},
    {"KPMultiply", {55, 106, false}, '*', '*'},
    {"Space", {57, 32, false}, ' ', ' '},
    {"F1", {59, 112, false}, 0, 0},
    {"F2", {60, 113, false}, 0, 0},
    {"F3", {61, 114, false}, 0, 0},
    {"F4", {62, 115, false}, 0, 0},
    {"F5", {63, 116, false}, 0, 0},
    {"F6", {64, 117, false}, 0, 0},
    {"F7", {65, 118, false}, 0, 0},
    {"F8", {66, 119, false}, 0, 0},
    {"F9", {67, 120, false}, 0, 0},
    {"F10", {68, 121, false}, 0, 0},
    {"KP7", {71, 103, false}, '7', '7'},
    {"KP8", {72, 104, false}, '8', '8'},
    {"KP9", {73, 105, false}, '9', '9'},
    {"KPMinus", {74, 109, false}, '-', '-'},
    {"KP4", {75, 100, false}, '4', '4'},
    {"KP5", {76, 101, false}, '5', '5'},
    {"KP6", {77, 102, false}, '6', '6'},
    {"KPPlus", {78, 107, false}, '+', '+'},
    {"KP1", {79, 97, false}, '1', '1'},
    {"KP2", {80, 98, false}, '2', '2'},
    {"KP3", {81, 99, false}, '3', '3'},
    {"KP0", {82, 96, false}, '0', '0'},
    {"KPDecimal", {83, 110, false}, ',', ','},
    {"<", {86, 226, false}, '<', '>'},
    {"F11", {87, 122, false}, 0, 0},
    {"F12", {88, 123, false}, 0, 0},
    {"KPEnter", {28, 13, true}, 13, 13},
    {"KPDivide", {53, 111, true}, '/', '/'},
    {"Home", {71, 36, true}, 0, 0},
    {"Up", {72, 38, true}, 0, 0},
    {"PgUp", {73, 33, true}, 0, 0},
    {"Left", {75, 37, true}, 0, 0},
    {"Right", {77, 39, true}, 0, 0},
    {"End", {79, 35, true}, 0, 0},
    {"Down", {80, 40, true}, 0, 0},
    {"PgDn", {81, 34, true}, 0, 0},
    {"Insert", {82, 45, true}, 0, 0},
    {"Delete", {83, 46, true}, 0, 0},
};

// Names match exactly, and the result points into k_keys. A small umlaut is not found here;
// key_messages converts it as text instead.
const NamedKey* find_key(std::string_view name) {
    for (const NamedKey& k : k_keys) {
        if (k.name == name) return &k;
    }
    // Letters in lower case and "Escape"/"Return" as shells spell them.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        const char up[2] = {static_cast<char>(name[0] - 'a' + 'A'), 0};
        return find_key(std::string_view(up, 1));
    }
    if (name == "Escape") return find_key("Esc");
    if (name == "Return") return find_key("Enter");
    return nullptr;
}

// These scan codes are shared: 71 is KP7 without the extended flag and Home with it. 74, 76 and 78
// (minus, 5 and plus on the keypad) are left out, so they count as characters.
bool is_cursor_scan(int32_t scan) {
    switch (scan) {
        case 71: case 72: case 73: case 75: case 77: case 79: case 80: case 81: case 82: case 83:
            return true;
        default:
            return false;
    }
}

KeyEffect posted(int32_t scan, int32_t character, int32_t kind, int32_t ready) {
    KeyEffect e;
    e.type = KeyEffect::Type::post;
    e.scan = scan;
    e.character = character;
    e.kind = kind;
    e.ready = ready;
    return e;
}

KeyEffect command(int32_t id, bool gated) {
    KeyEffect e;
    e.type = KeyEffect::Type::command;
    e.command = id;
    e.gated = gated;
    return e;
}

KeyEffect pass() {
    KeyEffect e;
    e.type = KeyEffect::Type::pass;
    return e;
}

}  // namespace

// Extended Enter, scan 28, gives 0x011C0001: count 1, 28 (0x1C) from bit 16 and bit 24. effect
// compares these flag bits as 0x01 for extended and 0x20 for Alt; a repeat adds bit 30.
int64_t key_lparam(int32_t scan, bool extended, bool alt, bool repeat) {
    int64_t l = 1;  // repeat count
    l |= static_cast<int64_t>(scan & 0xFF) << 16;
    if (extended) l |= int64_t{1} << 24;
    if (alt) l |= int64_t{1} << 29;
    if (repeat) l |= int64_t{1} << 30;
    return l;
}

std::optional<KeyCode> key_code(std::string_view name) {
    const NamedKey* k = find_key(name);
    if (k == nullptr) return std::nullopt;
    return k->code;
}

int32_t hot_key_scan(int32_t scan) {
    // The digit row moves up: key 1 with scan 2 becomes 120 and key 0 with scan 11 becomes 129,
    // the values effect also gives for Alt with keypad digits.
    if (scan < 13) scan += 118;
    // Z and Y change places, as the German layout has them swapped against the US one: Z sits at
    // 21 and is reported as 44.
    if (scan == 21) return 44;
    if (scan == 44) return 21;
    return scan;
}

std::vector<WindowMessage> key_messages(const KeyInput& key) {
    std::vector<WindowMessage> out;
    const NamedKey* k = find_key(key.key);
    const bool shift = (key.modifiers & key_shift) != 0;
    const bool ctrl = (key.modifiers & key_ctrl) != 0;
    const bool altgr = (key.modifiers & key_altgr) != 0;
    const bool alt = (key.modifiers & key_alt) != 0 && !altgr;

    // The character the key types, as a DOS byte (0: none). A character
    // the DOS code page lacks (the euro sign, CJK) types nothing.
    int32_t ch = 0;
    if (!key.text.empty()) {
        // An explicit text wins over the table, and only its first byte counts. The replacement
        // '\0' makes an unmappable character come out as 0, the value for none.
        const std::string dos = utf8_to_dos(key.text, CodePage::cp437, '\0');
        if (!dos.empty()) ch = static_cast<unsigned char>(dos[0]);
    } else if (k != nullptr) {
        ch = static_cast<unsigned char>(shift ? k->shifted : k->plain);
    } else if (!key.key.empty()) {
        const std::string dos = utf8_to_dos(key.key, CodePage::cp437, '\0');
        // A name of several letters that is not in the table, such as a misspelt one, must not
        // type its first letter.
        if (dos.size() == 1) ch = static_cast<unsigned char>(dos[0]);
    }
    if (k == nullptr && ch == 0) return out;

    KeyCode code = k != nullptr ? k->code : KeyCode{};
    if (key.scan > 0) code.scan = key.scan;
    // Ctrl with a letter gives its control code: L is 76, less 65 plus 1 makes 12, which effect
    // turns into command 120.
    if (ctrl && !altgr && code.vk >= 'A' && code.vk <= 'Z') ch = code.vk - 'A' + 1;

    if (alt) {
        out.push_back({msg_sys_key_down, static_cast<uint32_t>(code.vk),
                       key_lparam(code.scan, code.extended, true, key.repeat)});
        // Alt with a keypad digit makes no character; Alt with a character key
        // makes the system character.
        const bool keypad_digit = code.vk >= 96 && code.vk <= 105;
        if (ch != 0 && !keypad_digit && !ctrl) {
            int32_t c = ch;
            // A capital from key.text without Shift is made small, so Alt+Z carries 'z' however it
            // was spelt.
            if (c >= 'A' && c <= 'Z' && !shift) c = c - 'A' + 'a';
            out.push_back({msg_sys_char, static_cast<uint32_t>(c),
                           key_lparam(code.scan, code.extended, true, key.repeat)});
        }
        return out;
    }
    if (k != nullptr) {
        out.push_back({msg_key_down, static_cast<uint32_t>(code.vk),
                       key_lparam(code.scan, code.extended, false, key.repeat)});
    }
    if (ch != 0) {
        // AltGr is Ctrl+Alt on a PC: its character carries the Alt bit.
        out.push_back({msg_char, static_cast<uint32_t>(ch),
                       key_lparam(code.scan, code.extended, altgr, key.repeat)});
    }
    return out;
}

WindowMessage mouse_message(int32_t msg, uint32_t buttons, int32_t x, int32_t y) {
    // The masks keep each coordinate in its 16 bits: x -1 and y 2 give 0x2FFFF, where an unmasked
    // -1 would overwrite y as well.
    const int64_t l = (static_cast<int64_t>(y & 0xFFFF) << 16) | static_cast<int64_t>(x & 0xFFFF);
    return {msg, buttons, l};
}

KeyEffect ChildKeys::effect(const WindowMessage& m) {
    const int32_t scan = lparam_scan(m.lparam);
    int32_t flags = lparam_flags(m.lparam);
    const int32_t w = static_cast<int32_t>(m.wparam);
    switch (m.msg) {
        case msg_key_down: {
            if (flags == 0x01) {
                // Keypad Enter and divide post nothing yet; noted_ tells the character message
                // that follows which key it came from.
                if ((scan == 28 && w == 13) || (scan == 53 && w == 111)) {
                    noted_ = scan;
                    return {};
                }
                return posted(scan, w, event_kind_extended, ready_key_down);
            }
            // Also reached by cursor keys when held: the repeat bit makes the flags differ from
            // 0x01, yet the key must still post.
            if (is_cursor_scan(scan)) return posted(scan, w, event_kind_extended, ready_key_down);
            if (w == 112) return posted(scan, 112, event_kind_extended, ready_key_down);
            if (w == 122) return command(118, true);
            if (w == 123) return command(119, false);
            return {};
        }
        case msg_char: {
            flags &= ~0x20;  // AltGr characters are plain characters
            if (flags == 0x01 && noted_ == 28) {
                noted_ = 0;
                return posted(28, 13, event_kind_character, ready_char);
            }
            if (flags == 0x01 && noted_ == 53) {
                noted_ = 0;
                // Reported as scan 8, the key 7, because Shift+7 types '/' (47) on this layout.
                return posted(8, 47, event_kind_character, ready_char);
            }
            if (flags != 0) return {};  // held keys do not repeat characters
            if (w == 9 && scan == 15) return posted(9, 0, event_kind_extended, ready_char);
            if (w == 3) return command(109, false);
            if (w == 22) return command(110, false);
            if (w == 12) return command(120, true);
            if (w == 9) return command(124, true);
            if (w < 32 && w != 27 && w != 13 && w != 8) return {};
            return posted(scan, w, event_kind_character, ready_char);
        }
        case msg_sys_key_down: {
            if (w >= 96 && w <= 105) {
                const int32_t digit = w - 96;
                // Posted here because key_messages sends no system character for keypad digits; 0
                // follows 9 (128) as 129.
                const int32_t hot = digit == 0 ? 129 : 119 + digit;
                return posted(hot, w, event_kind_alt, ready_sys_key_down);
            }
            return pass();
        }
        case msg_sys_char: {
            // The flags must be exactly Alt, so a held key (repeat bit) is dropped. Alt+Z arrives
            // with scan 21 and is posted as 44 with 'z'.
            if (flags == 0x20 && w != 18) return posted(hot_key_scan(scan), w, event_kind_alt, ready_sys_char);
            return {};
        }
        default:
            return pass();
    }
}
