// Registers the Qt widgets of the dialogs (platform/qt/dialog_registry.h).
// The program entry calls it once when it starts the Qt shell.
#pragma once

void install_qt_dialogs();
