#include "platform/qwin/shell.h"

#include "platform/qwin/headless_shell.h"

#include <atomic>

bool box_answer_fits(BoxKind kind, int32_t answer) {
    switch (kind) {
    case BoxKind::ok: return answer == box_ok;
    case BoxKind::ok_cancel: return answer == box_ok || answer == box_cancel;
    case BoxKind::yes_no: return answer == box_yes || answer == box_no;
    case BoxKind::yes_no_cancel: return answer == box_yes || answer == box_no || answer == box_cancel;
    }
    return false;
}

int32_t box_default_answer(BoxKind kind) {
    return kind == BoxKind::yes_no || kind == BoxKind::yes_no_cancel ? box_yes : box_ok;
}

std::string_view box_kind_name(BoxKind kind) {
    switch (kind) {
    case BoxKind::ok: return "ok";
    case BoxKind::ok_cancel: return "ok-cancel";
    case BoxKind::yes_no: return "yes-no";
    case BoxKind::yes_no_cancel: return "yes-no-cancel";
    }
    return "?";
}

namespace {

HeadlessShell& builtin_shell() {
    static HeadlessShell s;
    return s;
}

std::atomic<Shell*> current_shell{nullptr};

}  // namespace

Shell& shell() {
    Shell* s = current_shell.load();
    return s != nullptr ? *s : builtin_shell();
}

void set_shell(Shell* s) { current_shell.store(s); }

int32_t Shell::help_box(const HelpBoxRequest& /*request*/) { return help_box_button; }
