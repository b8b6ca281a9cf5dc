/*
 * Turns Qt key presses and input method commits into KeyInput records for the child window's key
 * table. A press first settles its modifiers, then looks for a name: in the keypad table when Qt
 * flags the key as keypad, next in the general table, and last in the typed character itself, with
 * a scan code where one can be had. The name tables return an empty string for a miss, and each
 * step relies on that to pass the key on.
 */
#include "platform/qt/qt_keys.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

std::string keypad_name(int key, bool alt) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return "KP" + std::to_string(key - Qt::Key_0);
    switch (key) {
        case Qt::Key_Enter: case Qt::Key_Return: return "KPEnter";
        case Qt::Key_Slash: return "KPDivide";
        case Qt::Key_Asterisk: return "KPMultiply";
        case Qt::Key_Minus: return "KPMinus";
        case Qt::Key_Plus: return "KPPlus";
        case Qt::Key_Comma: case Qt::Key_Period: return "KPDecimal";
        default: break;
    }
    // Without Num Lock: the cursor block, or with Alt the digit of the key.
    struct Nav {
        int key;
        const char* name;
        const char* digit;
    };
    // Clear has an empty name without Alt, so such a press falls through to key_name and then to
    // its typed text; Delete keeps its name even with Alt.
    static constexpr Nav nav[] = {
        {Qt::Key_Insert, "Insert", "KP0"}, {Qt::Key_End, "End", "KP1"},      {Qt::Key_Down, "Down", "KP2"},
        {Qt::Key_PageDown, "PgDn", "KP3"}, {Qt::Key_Left, "Left", "KP4"},    {Qt::Key_Clear, "", "KP5"},
        {Qt::Key_Right, "Right", "KP6"},   {Qt::Key_Home, "Home", "KP7"},    {Qt::Key_Up, "Up", "KP8"},
        {Qt::Key_PageUp, "PgUp", "KP9"},   {Qt::Key_Delete, "Delete", "Delete"},
    };
    for (const Nav& n : nav)
        if (n.key == key) return alt ? n.digit : n.name;
    return {};
}

std::string key_name(int key) {
    // Qt's letter codes run from A to Z without gaps and ignore Shift, so Key_C gives "C" for a
    // small c too.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('A' + key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>('0' + key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return "F" + std::to_string(key - Qt::Key_F1 + 1);
    switch (key) {
        case Qt::Key_Escape: return "Esc";
        case Qt::Key_Return: return "Enter";
        case Qt::Key_Enter: return "KPEnter";
        case Qt::Key_Tab: case Qt::Key_Backtab: return "Tab";
        case Qt::Key_Backspace: return "Backspace";
        case Qt::Key_Space: return "Space";
        case Qt::Key_Left: return "Left";
        case Qt::Key_Right: return "Right";
        case Qt::Key_Up: return "Up";
        case Qt::Key_Down: return "Down";
        case Qt::Key_Home: return "Home";
        case Qt::Key_End: return "End";
        case Qt::Key_PageUp: return "PgUp";
        case Qt::Key_PageDown: return "PgDn";
        case Qt::Key_Insert: return "Insert";
        case Qt::Key_Delete: return "Delete";
        case Qt::Key_Adiaeresis: return "\xC3\x84";
        case Qt::Key_Odiaeresis: return "\xC3\x96";
        case Qt::Key_Udiaeresis: return "\xC3\x9C";
        case Qt::Key_ssharp: return "\xC3\x9F";
        case Qt::Key_Plus: return "+";
        case Qt::Key_NumberSign: return "#";
        case Qt::Key_Minus: return "-";
        case Qt::Key_Comma: return ",";
        case Qt::Key_Period: return ".";
        case Qt::Key_Less: return "<";
        default: return {};
    }
}

// The PC scan code of the key where the platform reports evdev key codes
// (X11 and Wayland: the code + 8); 0 elsewhere.
int32_t native_scan(const QKeyEvent& e) {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) return 0;
    const quint32 code = e.nativeScanCode();
    // Codes 9 to 96 pass and give 1 to 88: a reported 24 becomes 16. Outside that range the result
    // is 0, the same as on a platform without these codes.
    return code > 8 && code < 8 + 89 ? static_cast<int32_t>(code - 8) : 0;
}

}  // namespace

std::optional<KeyInput> qt_key_input(const QKeyEvent& e) {
    const Qt::KeyboardModifiers m = e.modifiers();
    KeyInput k;
    k.text = e.text().toStdString();
    k.repeat = e.isAutoRepeat();
    const bool printable = !e.text().isEmpty() && e.text().at(0).isPrint();
    // Ctrl+Alt without printable text is not AltGr and keeps both modifiers, as a command key.
    const bool altgr = (m & Qt::GroupSwitchModifier) ||
                       ((m & Qt::ControlModifier) && (m & Qt::AltModifier) && printable);
    if (altgr) {
        // AltGr stands alone: Shift, Ctrl and Alt reported with it are left out of the record.
        k.modifiers = key_altgr;
    } else {
        if (m & Qt::ShiftModifier) k.modifiers |= key_shift;
        if (m & Qt::ControlModifier) k.modifiers |= key_ctrl;
        if (m & Qt::AltModifier) k.modifiers |= key_alt;
    }
    const int key = e.key();
    // Needs the modifiers settled above: keypad 4 without Num Lock arrives as Key_Left and becomes
    // "Left", or "KP4" when Alt is held.
    k.key = (m & Qt::KeypadModifier) ? keypad_name(key, (k.modifiers & key_alt) != 0) : std::string();
    if (k.key.empty()) k.key = key_name(key);
    // Shift+Tab is the Tab key.
    if (key == Qt::Key_Backtab) k.modifiers |= key_shift;
    if (k.key.empty()) {
        // A symbol the table lacks: the character typed, on the key the
        // platform names.
        if (!printable) return std::nullopt;
        k.key = k.text;
        k.scan = native_scan(e);
    }
    return k;
}

std::vector<KeyInput> qt_committed_keys(const QInputMethodEvent& e) {
    std::vector<KeyInput> keys;
    // Each printable UTF-16 unit of the commit makes its own record, in the order of the text,
    // with key and text alike.
    for (const QChar c : e.commitString()) {
        if (!c.isPrint()) continue;
        KeyInput k;
        k.text = QString(c).toStdString();
        k.key = k.text;
        keys.push_back(std::move(k));
    }
    return keys;
}
