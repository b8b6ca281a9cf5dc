// The Qt widgets of the numbered dialogs and of the help dialog box, as the
// Qt shell (qt_shell.h) runs them. The dialogs register themselves here
// (platform/qt/dialogs/, install_qt_dialogs); a dialog without an entry
// shows a plain box saying it is not there and counts as cancelled.
//
// A dialog function runs on the Qt thread, modal over parent (the frame, or
// the dialog on top), with the fields of Shell::dialog in and out; it
// returns the dialog's end code. A help box function shows the request and
// returns help_box_button or 2.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/qwin/shell.h"

class QWidget;

using QtDialog = std::function<int32_t(QWidget* parent, std::vector<std::string>& fields)>;
using QtHelpBox = std::function<int32_t(QWidget* parent, const HelpBoxRequest& request)>;

// Registers (or replaces) the widget of dialog id; an empty function
// removes it.
void register_qt_dialog(int32_t id, QtDialog dialog);
// The registered dialog, or an empty function.
QtDialog qt_dialog(int32_t id);

void register_qt_help_box(QtHelpBox box);
QtHelpBox qt_help_box();
