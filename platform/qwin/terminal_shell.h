// The shell of the command-line tools: message boxes go to the standard
// error stream as "title: text"; every question takes its first answer and
// every dialog is confirmed with its fields unchanged.
#pragma once

#include "platform/qwin/shell.h"

class TerminalShell : public Shell {
public:
    using Shell::message_box;
    int32_t message_box(std::string_view title, std::string_view text, BoxKind kind, BoxIcon icon) override;
    int32_t dialog(int32_t id, std::vector<std::string>& fields) override;
    void beep() override;
};
