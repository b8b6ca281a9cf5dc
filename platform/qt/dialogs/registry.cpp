/*
 * Keeps the dialog routines in a map by id and the help box routine in a single slot; both are
 * function-local statics built on first use, and the find functions return pointers into them,
 * which a later registration changes or removes.
 */
#include "platform/qt/dialogs/registry.h"

#include <map>

namespace {

std::map<int32_t, DialogWidget>& dialogs() {
    static std::map<int32_t, DialogWidget> table;
    return table;
}

HelpBoxWidget& help_box() {
    static HelpBoxWidget widget;
    return widget;
}

}  // namespace

void register_dialog_widget(int32_t id, DialogWidget widget) {
    if (widget)
        dialogs()[id] = std::move(widget);
    else
        dialogs().erase(id);
}

const DialogWidget* find_dialog_widget(int32_t id) {
    const auto it = dialogs().find(id);
    return it == dialogs().end() ? nullptr : &it->second;
}

void register_help_box_widget(HelpBoxWidget widget) { help_box() = std::move(widget); }

const HelpBoxWidget* find_help_box_widget() { return help_box() ? &help_box() : nullptr; }
