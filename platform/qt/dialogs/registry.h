// How the window shell finds the widgets of the dialogs: a table from
// dialog id to the routine that shows it, and one routine for the help
// dialog box. The shell calls them on the Qt thread, from Shell::dialog
// (logic null: every button ends the dialog with its id), Shell::run_dialog
// (the dialog stays open while the logic says so) and Shell::help_box. A
// dialog that a logic opens meanwhile goes through the shell again, so the
// shell must run calls that come on the Qt thread itself at once; the
// widget then shows on top of the one open.
//
// register_skeldau_dialogs puts in the widgets of this folder; the shell
// calls it once before its loop runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/qwin/shell.h"

class QWidget;

// Shows the dialog modally over parent (which may be null) and returns its
// end code; fields in and out as platform/qwin/shell.h describes them.
using DialogWidget =
    std::function<int32_t(QWidget* parent, int32_t id, std::vector<std::string>& fields, DialogLogic* logic)>;
// Shows the help dialog box; returns help_box_button or 2.
using HelpBoxWidget = std::function<int32_t(QWidget* parent, const HelpBoxRequest& request)>;

// Registers (or replaces) the widget of dialog id; an empty one removes it.
void register_dialog_widget(int32_t id, DialogWidget widget);
// The widget of dialog id; nullptr when none is registered.
const DialogWidget* find_dialog_widget(int32_t id);
void register_help_box_widget(HelpBoxWidget widget);
const HelpBoxWidget* find_help_box_widget();

// Registers the dialogs 103, 112, 113, 114, 122, 900 and 901 and the help
// dialog box (109 and 116).
void register_skeldau_dialogs();
