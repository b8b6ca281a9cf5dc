// Arbitrary bytes as a string file of a language library, and its texts
// with names put into their placeholders.
//   - A file that is taken holds texts of at most 500 bytes without a NUL.
//   - Replacing puts each name in once at most, as text: a result is never
//     longer than the text and the names together, a name's own "%" is
//     never taken for a placeholder, and a text without "%" stays as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/winlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto strings = parse_string_file(bytes);
    const std::vector<std::string> names{"%s%%", "WAND \x8e"};
    std::vector<std::string> texts;
    if (strings) {
        for (const auto& [id, text] : *strings) {
            if (text.size() > kLibraryStringMax || text.find('\0') != std::string::npos) std::abort();
            texts.push_back(text);
        }
    }
    texts.push_back(bytes.substr(0, 600));
    for (const std::string& t : texts) {
        const std::string r = replace_placeholders(t, names);
        if (r.size() > t.size() + names[0].size() + names[1].size()) std::abort();
        if (t.find('%') == std::string::npos && r != t) std::abort();
        // The names once more in place of their own replacement: the first
        // name's "%" stays text.
        if (replace_placeholders(r, {}) != r) std::abort();
    }
    return 0;
}
