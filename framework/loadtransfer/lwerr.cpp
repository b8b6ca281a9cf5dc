/*
 * Turns a status into a message box: Lwerr and Lberr differ only in the caption they hand to show,
 * which drops status 0 and puts the text of lw_status_text under the heading.
 */
#include "framework/loadtransfer/lwerr.h"

#include <algorithm>

#include "platform/qwin/shell.h"

namespace {

void show(std::string_view caption, std::string_view head, int32_t length, int32_t status) {
    if (status == 0) return;
    // length comes from the caller, so it is held between 0 and the size of head; a negative one
    // gives an empty heading, a too large one the whole of head.
    const std::size_t n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(head.size())));
    const std::string text = std::string(head.substr(0, n)) + "\n" + lw_status_text(status);
    shell().message_box(caption, text, BoxKind::ok);
}

}  // namespace

std::string lw_status_text(int32_t status) {
    switch (status) {
        case 0: return {};
        case -1: return "No enough available memory or disk space!";
        case -2: return "Index is out of range!";
        case -3: return "Old version of file!";
        case -4: return "File cannot be open!";
        default: return "Unbekannter Fehler der Lastweiterleitung (Status " + std::to_string(status) + ")!";
    }
}

void Lwerr(std::string_view name, const int32_t& length, const int32_t& status) {
    show(kLwerrCaption, name, length, status);
}

void Lberr(std::string_view prefix, const int32_t& length, const int32_t& status) {
    show(kLberrCaption, prefix, length, status);
}

std::string lberr_prefix(std::string_view code) { return "Error \"" + std::string(code) + "\""; }

// Passes the full size of the prefix so that nothing is cut: code 1-1 gives 11 characters, quotes
// included.
void lberr_code(std::string_view code, int32_t status) {
    const std::string prefix = lberr_prefix(code);
    Lberr(prefix, static_cast<int32_t>(prefix.size()), status);
}
