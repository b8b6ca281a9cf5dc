// Dialog 122 of a bound number field and the load-transfer command of the
// frame (menu 120), the two users of the load-reference data block
// (incl/loadcomm.h).
#include <atomic>
#include <cstdlib>

#include "framework/files/pathtab.h"
#include "framework/input/fieldlist.h"
#include "framework/input/qwpump.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/shell.h"
#include "platform/res/res.h"
#include "platform/trandlg/trandlg.h"
#include "platform/win/codepage.h"

namespace {

std::atomic<int32_t> g_last_122{0};

std::string_view c_view(std::string_view s) { return text_trim_right(s.substr(0, s.find('\0'))); }

// The plan folder of the window: the project switch keeps it in the
// project dialog's state; before any switch it is path-table entry 2.
std::string window_plan_folder() {
    if (!project_dialog.plan_folder.empty()) return project_dialog.plan_folder;
    if (!window_hooks.plan_folder.empty()) return window_hooks.plan_folder;
    return std::string(path_entry(2));
}

std::string folder_of(std::string_view path) {
    const auto sep = path.find_last_of("\\:");
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

bool same_folder(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// The load-transfer dialog on the block's binding: it starts at the block's
// position when that lies in the window's plan folder, else at the folder.
int32_t run_load_transfer(int32_t& reference) {
    LOADCOMM& b = loadcomm;
    const std::string folder = window_plan_folder();
    const std::string source(c_view(b.source_path.view()));
    Text<260> path(!source.empty() && same_folder(folder_of(source), folder) ? source : folder);
    Text<260> text = b.text;
    b.result = DoModalLoadTransferDialog(reference, b.kind, b.support, b.load_case, b.reaction, b.factor, b.value,
                                         b.spare[0], b.spare[1], b.spare[2], path, text);
    if (b.result != 0) {
        b.source_path = path;
        b.text = text;
    }
    return b.result;
}

std::string load_text(int32_t reference) {
    const auto& hook = input_hooks().load_text;
    if (!hook) return {};
    LOADCOMM& b = loadcomm;
    Text<64> text;
    hook(reference, b.kind, b.support, b.load_case, b.reaction, b.factor, b.value, c_view(b.source_path.view()),
         text);
    return dos_to_utf8(c_view(text.view()));
}

class LoadReferenceDialog : public DialogLogic {
public:
    explicit LoadReferenceDialog(int32_t& reference) : reference_(reference) {}

    std::vector<std::string> open() {
        Center_Window(0);
        return {std::to_string(reference_), dialog122_caption(reference_), load_text(reference_)};
    }

    int32_t control(int32_t id, std::vector<std::string>& fields) override {
        switch (id) {
            case 1:
            case 2: return 1;
            case 1021: return 0;
            case 1020: {
                int32_t chosen = reference_;
                if (run_load_transfer(chosen) != 0 && (chosen < 0) != (reference_ < 0)) {
                    const int32_t number = field_free_reference(chosen);
                    if (number == 0) {
                        field_no_free_reference();
                    } else {
                        reference_ = number;
                        loadcomm.reference = reference_;
                    }
                }
                fields = {std::to_string(reference_), dialog122_caption(reference_), load_text(reference_)};
                return dialog_stays_open;
            }
            default: return dialog_stays_open;
        }
    }

private:
    int32_t& reference_;
};

}  // namespace

std::string dialog122_caption(int32_t reference) {
    const int32_t control = reference < 0 ? res_load_caption_negative : res_load_caption_positive;
    return res_fill(res_dialog_text(dialog_load_reference, control), std::llabs(static_cast<int64_t>(reference)));
}

void qwdlg122(int32_t& reference) {
    g_last_122.store(reference);
    LoadReferenceDialog logic(reference);
    std::vector<std::string> fields = logic.open();
    if (shell().run_dialog(dialog_load_reference, fields, logic) == 0) {
        reference = 0;
        loadcomm.reference = 0;
    }
}

int32_t last_dialog122_reference() { return g_last_122.load(); }

void load_transfer_command() {
    LOADCOMM& b = loadcomm;
    b.reference = 0;
    int32_t chosen = 0;
    if (run_load_transfer(chosen) == 0) return;
    // The number dialog 122 removed from the open field when it has the
    // sign chosen, else the smallest free one; none free: the user is told
    // and nothing is bound.
    const int32_t removed = b.removed_reference.load();
    const int32_t number = removed != 0 && (removed < 0) == (chosen < 0) ? removed : field_free_reference(chosen);
    if (number == 0) {
        field_no_free_reference();
        return;
    }
    b.reference = number;
    if (chosen < 0) {
        posted_events().post(13, 0, event_kind_load_negative, 120);
    } else {
        posted_events().post(13, 0, event_kind_load_positive, 121);
    }
}
