/*
 * Keeps the registered functions behind one mutex and hands out copies, so a dialog runs without
 * the lock and may itself look up or register others.
 */
#include "platform/qt/dialog_registry.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;

// Created on first use, so registering works even from another file's static initializer.
std::map<int32_t, QtDialog>& dialogs() {
    static std::map<int32_t, QtDialog> d;
    return d;
}

QtHelpBox& help_box() {
    static QtHelpBox b;
    return b;
}

}  // namespace

void register_qt_dialog(int32_t id, QtDialog dialog) {
    std::lock_guard lock(g_mutex);
    if (dialog) {
        dialogs()[id] = std::move(dialog);
    } else {
        dialogs().erase(id);
    }
}

QtDialog qt_dialog(int32_t id) {
    std::lock_guard lock(g_mutex);
    const auto it = dialogs().find(id);
    return it == dialogs().end() ? QtDialog{} : it->second;
}

void register_qt_help_box(QtHelpBox box) {
    std::lock_guard lock(g_mutex);
    help_box() = std::move(box);
}

QtHelpBox qt_help_box() {
    std::lock_guard lock(g_mutex);
    return help_box();
}
