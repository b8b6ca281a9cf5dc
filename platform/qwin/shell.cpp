/*
 * Chooses which Shell answers the program and supplies the behaviour shells share: answer checks,
 * list fields and default virtual methods. The current shell is an atomic pointer, and null stands
 * for a built-in headless one.
 */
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
    // Reached only when kind holds a number outside the enumeration; no answer fits then.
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

std::string dialog_lines(const std::vector<std::string>& entries) {
    std::string s;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) s += '\n';
        s += entries[i];
    }
    return s;
}

// Splits at each newline and keeps empty entries, so "a\n\nb" gives "a", "", "b". An empty field
// gives no entries, not one empty entry.
std::vector<std::string> dialog_entries(std::string_view field) {
    std::vector<std::string> entries;
    if (field.empty()) return entries;
    for (;;) {
        const std::size_t nl = field.find('\n');
        entries.emplace_back(field.substr(0, nl));
        if (nl == std::string_view::npos) break;
        field.remove_prefix(nl + 1);
    }
    return entries;
}

namespace {

HeadlessShell& builtin_shell() {
    // Built on first use, so shell() also works while other static objects are still being
    // constructed.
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

void Shell::note_missing(const MissingText& /*missing*/) {}

void Shell::note_mask(std::string_view /*file*/, int32_t /*number*/, bool /*drew*/) {}

std::string MissingText::text() const {
    std::string t = kind + " " + file;
    // A missing help file has no entry number, so none is printed for it.
    if (kind != "Hilfedatei") t += " " + std::to_string(number);
    if (line != 0) t += " " + std::to_string(line);
    return t;
}

int32_t Shell::run_dialog(int32_t id, std::vector<std::string>& fields, DialogLogic& logic) {
    const int32_t end = logic.control(dialog(id, fields), fields);
    if (end != dialog_stays_open) return end;
    // The single answer did not end the dialog, so cancel is sent to the logic. If even that keeps
    // it open, 0 is returned, and dialog_stays_open never reaches the caller as an end code.
    const int32_t closed = logic.control(box_cancel, fields);
    return closed == dialog_stays_open ? 0 : closed;
}
