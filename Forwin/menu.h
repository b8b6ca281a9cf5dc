// The frame's menu: items 108 to 127 with their grey state. Every item is
// enabled when the menu is loaded; the edit loop enables copy, paste and
// help (109, 110, 111) while a field waits, the other items are enabled and
// greyed by the routines that own their commands. The window procedures
// read the state (F11 only with 118 enabled, Ctrl+L with 120, Ctrl+I with
// 124); menuit keeps it up to date through menu_set_item.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int32_t kMenuFirst = 108;
inline constexpr int32_t kMenuLast = 127;

// flag 1 enables, 0 greys item id; other flags and ids outside 108..127
// change nothing.
void menu_set_item(int32_t flag, int32_t id);
// True when item id is grey; ids outside 108..127 are never grey.
bool menu_item_grey(int32_t id);
// Every item enabled.
void menu_reset();

// The grey states of items 118, 119, 109, 110, 120, 111 and 121 (in that
// order, 1 grey), kept over a reload of the menu.
using MenuStates = std::array<int32_t, 7>;
void qwmnusav(MenuStates& states);
// A reloaded menu has every item enabled: those that were grey are greyed
// again.
void qwmnures(const MenuStates& states);
// The reload of the menu on restoring the window: every item keeps its
// grey state.
void menu_reload();
