#include "Forwin/menu.h"

#include <atomic>

namespace {

constexpr int32_t k_saved_items[7] = {118, 119, 109, 110, 120, 111, 121};

// Read by the shell thread, written by the program thread.
std::array<std::atomic<int32_t>, kMenuLast - kMenuFirst + 1> g_grey{};

bool in_menu(int32_t id) { return id >= kMenuFirst && id <= kMenuLast; }

}  // namespace

void menu_set_item(int32_t flag, int32_t id) {
    if (!in_menu(id) || (flag != 0 && flag != 1)) return;
    g_grey[static_cast<std::size_t>(id - kMenuFirst)].store(flag == 0 ? 1 : 0);
}

bool menu_item_grey(int32_t id) {
    return in_menu(id) && g_grey[static_cast<std::size_t>(id - kMenuFirst)].load() != 0;
}

void menu_reset() {
    for (auto& g : g_grey) g.store(0);
}

void qwmnusav(MenuStates& states) {
    for (std::size_t i = 0; i < states.size(); ++i) states[i] = menu_item_grey(k_saved_items[i]) ? 1 : 0;
}

void qwmnures(const MenuStates& states) {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i] != 0) menu_set_item(0, k_saved_items[i]);
    }
}

void menu_reload() {
    // Every item keeps its state, not only the seven that qwmnusav saves:
    // an item greyed by its owner stays grey after the window is restored.
    std::array<bool, kMenuLast - kMenuFirst + 1> grey{};
    for (int32_t id = kMenuFirst; id <= kMenuLast; ++id) grey[static_cast<std::size_t>(id - kMenuFirst)] = menu_item_grey(id);
    menu_reset();
    for (int32_t id = kMenuFirst; id <= kMenuLast; ++id) {
        if (grey[static_cast<std::size_t>(id - kMenuFirst)]) menu_set_item(0, id);
    }
}
