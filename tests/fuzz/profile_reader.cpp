// Arbitrary bytes as a profile file and one write into it. The first line of
// the input is the write, section, key and value separated by tabs; the rest
// of the input is the file.
//   - Every key of the file reads as it did before the write, except the one
//     written.
//   - A write that is done reads back as the same write into a new file
//     does; a refused write leaves the file byte for byte, and no temporary
//     file is left beside it either way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/win/profile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBuffer = 4096;
constexpr std::size_t kMaxKeys = 64;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Names compare without regard to case over ASCII and the Latin-1 letters.
std::string folded(std::string_view s) {
    std::string out(trim(s));
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) ch = static_cast<char>(c - 0x20);
    }
    return out;
}

// The section and key names of the file, by lines, as a reader sees them.
std::vector<std::pair<std::string, std::string>> names_in(std::string_view file) {
    std::vector<std::pair<std::string, std::string>> names;
    std::string section;
    while (!file.empty() && names.size() < kMaxKeys) {
        const std::size_t lf = file.find('\n');
        std::string_view line = trim(file.substr(0, lf));
        file = lf == std::string_view::npos ? std::string_view() : file.substr(lf + 1);
        if (!line.empty() && line.front() == '[') {
            section = std::string(line.substr(1, line.find(']') - 1));
        } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
            names.emplace_back(section, std::string(line.substr(0, eq)));
        }
    }
    return names;
}

std::vector<std::string> values(const fs::path& ini, const std::vector<std::pair<std::string, std::string>>& names) {
    std::vector<std::string> v;
    for (const auto& [section, key] : names) {
        v.push_back(profile_get_string(ini, section, key, "\x01", kBuffer));
        (void)profile_get_int(ini, section, key, -7);
    }
    return v;
}

std::size_t entries(const fs::path& folder) {
    std::error_code ec;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder, ec), fs::directory_iterator()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view in = fuzzing::as_text(data, size);
    const std::size_t nl = in.find('\n');
    if (nl == std::string_view::npos) return 0;
    const std::string_view request = in.substr(0, nl);
    const std::string_view file = in.substr(nl + 1);
    const std::size_t t1 = request.find('\t');
    const std::size_t t2 = t1 == std::string_view::npos ? t1 : request.find('\t', t1 + 1);
    if (t2 == std::string_view::npos) return 0;
    const std::string section(request.substr(0, t1));
    const std::string key(request.substr(t1 + 1, t2 - t1 - 1));
    const std::string value(request.substr(t2 + 1));

    const fs::path folder = fuzzing::drive_root();
    const fs::path ini = folder / "test.ini";
    const fs::path fresh = folder / "fresh.ini";
    std::error_code ec;
    fs::remove(fresh, ec);
    fuzzing::put_file(ini, file);

    const auto names = names_in(file);
    const std::vector<std::string> before = values(ini, names);
    const bool written = profile_write_string(ini, section, key, value);
    if (!written) {
        if (fuzzing::file_bytes(ini) != file) std::abort();  // a refused write changed the file
    } else {
        if (!profile_write_string(fresh, section, key, value)) std::abort();
        if (profile_get_string(ini, section, key, "\x01", kBuffer) !=
            profile_get_string(fresh, section, key, "\x02", kBuffer))
            std::abort();  // the written value does not read back
        fs::remove(fresh, ec);
    }
    const std::vector<std::string> after = values(ini, names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool same_key = folded(names[i].first) == folded(section) && folded(names[i].second) == folded(key);
        if (written && same_key) continue;
        if (before[i] != after[i]) std::abort();  // the write changed another key
    }
    if (entries(folder) != 1) std::abort();  // a temporary file was left
    return 0;
}
