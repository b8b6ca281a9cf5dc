// Arbitrary bytes as a layout and input lines: the layout text is everything
// before the first newline, the lines follow (one per newline). The layout is
// parsed, then read with a rotation of target kinds, then written with items
// of the same kinds. Nothing may crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = in.find('\n');
    const std::string_view fmt = in.substr(0, nl);
    std::vector<std::string> lines;
    if (nl != std::string_view::npos) {
        std::string_view rest = in.substr(nl + 1);
        for (;;) {
            const std::size_t e = rest.find('\n');
            lines.emplace_back(rest.substr(0, e));
            if (e == std::string_view::npos) break;
            rest = rest.substr(e + 1);
        }
    }
    const auto layout = Layout::try_parse(fmt);
    if (!layout) return 0;

    std::size_t next = 0;
    LayoutReader r(*layout, [&](std::string& out) {
        if (next >= lines.size()) return false;
        out = lines[next++];
        return true;
    });
    int32_t i32 = 0;
    int16_t i16 = 0;
    float f = 0;
    double d = 0;
    Text<8> t8;
    std::string s;
    for (int k = 0; k < 64 && r.status() == kLayoutOk; ++k) {
        switch (k % 6) {
        case 0: r >> i32; break;
        case 1: r >> f; break;
        case 2: r >> t8; break;
        case 3: r >> d; break;
        case 4: r >> i16; break;
        default: r >> s; break;
        }
    }
    r.finish();

    try {
        LayoutWriter w(*layout);
        const std::string_view text = s.size() > 40 ? std::string_view(s).substr(0, 40) : std::string_view(s);
        for (int k = 0; k < 64; ++k) {
            switch (k % 5) {
            case 0: w << i32; break;
            case 1: w << f; break;
            case 2: w << t8; break;
            case 3: w << d; break;
            default: w << std::string_view(text); break;
            }
        }
        w.finish();
    } catch (const LayoutError&) {
    }
    return 0;
}
