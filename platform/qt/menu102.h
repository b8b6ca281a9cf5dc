// Menu 102 of the program window and the frame title's string 4000: the
// item ids the programs enable, grey and handle (Forwin/menu.h) in their
// menus, with German captions and the key each command also has. The key
// text is only shown: the keys themselves go through the child window's
// key table, which also gates F11, Ctrl+L and Ctrl+I by the items' grey
// state. Captions carry no mnemonics, so Alt with a letter always reaches
// the mask's hot keys.
// Captions, keys and string 4000 are the resource texts of platform/res.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct MenuItem102 {
    int32_t id = 0;            // 0: a separator
    std::string_view caption;  // UTF-8
    std::string_view keys;     // the key shown beside it ("Strg+C"), may be empty
};

struct MenuGroup102 {
    std::string_view caption;
    std::vector<MenuItem102> items;
};

const std::vector<MenuGroup102>& menu102();
// The title of every frame window; the child's title follows it.
std::string_view string4000();
