/*
 * Answers shell requests straight away, so a command-line run does not wait for anyone.
 */
#include "platform/qwin/terminal_shell.h"

#include <cstdio>

int32_t TerminalShell::message_box(std::string_view title, std::string_view text, BoxKind kind, BoxIcon /*icon*/) {
    // A string_view need not end in NUL, so its length goes in as the precision.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()),
                 text.data());
    return box_default_answer(kind);
}

int32_t TerminalShell::dialog(int32_t /*id*/, std::vector<std::string>& /*fields*/) { return 1; }

void TerminalShell::beep() {}
