/*
 * Keeps clipboard text in memory and hands out whichever clipboard is installed, falling back to
 * the in-memory one when the pointer is null.
 */
#include "platform/qwin/clipboard.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex g_mutex;
std::atomic<Clipboard*> g_current{nullptr};
}  // namespace

bool MemoryClipboard::set_text(std::string_view utf8) {
    std::lock_guard lock(g_mutex);
    if (unavailable_) return false;
    text_ = std::string(utf8);
    // Kept apart from text_ so that an empty string still counts as text.
    has_text_ = true;
    return true;
}

ClipboardRead MemoryClipboard::get_text(std::string& utf8) {
    std::lock_guard lock(g_mutex);
    if (unavailable_) return ClipboardRead::cannot_open;
    if (!has_text_) return ClipboardRead::no_text;
    utf8 = text_;
    return ClipboardRead::text;
}

void MemoryClipboard::set_unavailable(bool unavailable) {
    std::lock_guard lock(g_mutex);
    unavailable_ = unavailable;
}

void MemoryClipboard::clear() {
    std::lock_guard lock(g_mutex);
    text_.clear();
    has_text_ = false;
}

MemoryClipboard& memory_clipboard() {
    static MemoryClipboard c;
    return c;
}

Clipboard& clipboard() {
    Clipboard* c = g_current.load();
    return c != nullptr ? *c : memory_clipboard();
}

// Only the pointer is stored: the installed object must outlive its installation and any reference
// clipboard() returned.
void set_clipboard(Clipboard* c) { g_current.store(c); }
