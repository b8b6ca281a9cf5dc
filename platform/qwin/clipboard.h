// The clipboard as the frame commands use it: text only, UTF-8 (the shell
// converts to and from what its window system holds). The default is an
// in-memory clipboard (headless runs and tests); the interactive shell
// installs its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class ClipboardRead { text, no_text, cannot_open };

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False when the clipboard cannot be opened.
    virtual bool set_text(std::string_view utf8) = 0;
    virtual ClipboardRead get_text(std::string& utf8) = 0;
};

class MemoryClipboard : public Clipboard {
public:
    bool set_text(std::string_view utf8) override;
    ClipboardRead get_text(std::string& utf8) override;

    // Test controls: the clipboard refuses to open; it is emptied.
    void set_unavailable(bool unavailable);
    void clear();

private:
    std::string text_;
    bool has_text_ = false;
    bool unavailable_ = false;
};

// The current clipboard; nullptr restores the built-in in-memory one.
Clipboard& clipboard();
void set_clipboard(Clipboard* c);
// The built-in in-memory clipboard.
MemoryClipboard& memory_clipboard();
