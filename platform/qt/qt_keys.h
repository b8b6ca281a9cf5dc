// A key as Qt reports it, described for the child window's key table
// (platform/qwin/keys.h): the key's name, the modifiers, the text it typed,
// the repeat flag and, for keys the name table does not know, the PC scan
// code where the platform gives it.
//
// Names come from Qt's key code: letters, digits, the German keys (Ä, Ö,
// Ü, ß, +, #, -, ",", ".", <), the function, cursor and keypad keys.
// Letters and signs keep the scan code of their key on the German layout,
// so that Alt with a letter hits the letter printed on the key whatever
// layout the desktop uses. A key Qt names by a symbol the table lacks
// (Shift+1 is "!", AltGr+Q "@") is named by the character it typed.
//
// The keypad without Num Lock (Qt's navigation keys with the keypad flag)
// is the cursor block; with Alt held it is the keypad digit, so that
// Alt+keypad digits work either way. AltGr (Qt's group switch, or Ctrl+Alt
// with a printable text as some platforms report it) types its character
// as a plain character.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/qwin/keys.h"

class QKeyEvent;
class QInputMethodEvent;

// The key of a key press; nothing for keys that are no key of the table
// and type nothing (Alt, Shift and Ctrl alone, media keys).
std::optional<KeyInput> qt_key_input(const QKeyEvent& event);
// The characters an input method committed (composed characters), one key
// each.
std::vector<KeyInput> qt_committed_keys(const QInputMethodEvent& event);
