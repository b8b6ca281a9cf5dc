// The interactive shell: message boxes with the system's icons and German
// buttons, the numbered dialogs through their registered widgets
// (dialogs/registry.h), a dialog with its logic control by control, the help dialog box, the beep, and the system
// clipboard (UTF-8). Calls from the program thread run on the Qt thread
// and wait there for the answer (gui_thread.h); no call holds the screen's
// mutex. A box or dialog opens modal over the frame window, or over the
// dialog that is open on top of it, so it is never hidden behind one.
// Once the Qt thread has closed its door, a late call gets the answer a
// headless run would get.
#pragma once

#include "platform/qwin/clipboard.h"
#include "platform/qwin/shell.h"

class QWidget;

class QtShell : public Shell {
public:
    using Shell::message_box;
    int32_t message_box(std::string_view title, std::string_view text, BoxKind kind, BoxIcon icon) override;
    int32_t dialog(int32_t id, std::vector<std::string>& fields) override;
    int32_t run_dialog(int32_t id, std::vector<std::string>& fields, DialogLogic& logic) override;
    void beep() override;
    int32_t help_box(const HelpBoxRequest& request) override;
};

class QtClipboard : public Clipboard {
public:
    bool set_text(std::string_view utf8) override;
    ClipboardRead get_text(std::string& utf8) override;
};

// The frame window boxes open over (nullptr: none yet); Qt thread.
void set_qt_main_window(QWidget* window);
// Where a box or dialog opens: the dialog on top, else the frame.
QWidget* qt_dialog_parent();
