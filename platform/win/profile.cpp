// Private profile files; the rules are in profile.h.
#include "platform/win/profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/win/fsys.h"

namespace {

constexpr std::string_view k_bom = "\xEF\xBB\xBF";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Case-insensitive over ASCII and the Latin-1 letters of the window character set.
unsigned char fold(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

bool name_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// One line of the file: its bytes without the line end, and the line end.
struct Line {
    std::string_view text;
    std::string_view end;
};

enum class Kind { other, section, entry };

struct Parsed {
    Kind kind = Kind::other;
    std::string_view name;   // section name or key
    std::string_view value;  // entry value, trimmed, quotes still on
};

Parsed parse_line(std::string_view text) {
    Parsed p;
    const std::string_view t = trim(text);
    if (t.empty() || t.front() == ';') return p;
    if (t.front() == '[') {
        std::string_view inner = t.substr(1);
        const std::size_t close = inner.find(']');
        if (close != std::string_view::npos) inner = inner.substr(0, close);
        p.kind = Kind::section;
        p.name = trim(inner);
        return p;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::entry;
    p.name = trim(t.substr(0, eq));
    p.value = trim(t.substr(eq + 1));
    return p;
}

// Lines end at LF, a CR before it belonging to the line end. The last line
// of a file may end in a CR alone: that CR is its line end too, so that a
// value never holds it.
std::vector<Line> split_lines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t lf = content.find('\n', pos);
        if (lf == std::string_view::npos) {
            std::string_view text = content.substr(pos);
            std::string_view end;
            if (text.back() == '\r') {
                text.remove_suffix(1);
                end = content.substr(content.size() - 1);
            }
            lines.push_back({text, end});
            break;
        }
        std::size_t end = lf;
        if (end > pos && content[end - 1] == '\r') --end;
        lines.push_back({content.substr(pos, end - pos), content.substr(end, lf + 1 - end)});
        pos = lf + 1;
    }
    return lines;
}

// The whole file; nothing when it is missing or cannot be read.
std::optional<std::string> read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return std::move(ss).str();
}

std::string_view strip_bom(std::string_view content) {
    if (content.substr(0, k_bom.size()) == k_bom) content.remove_prefix(k_bom.size());
    return content;
}

std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The stored value of section/key, quotes removed; nothing when missing.
std::optional<std::string> lookup(const fs::path& file, std::string_view section, std::string_view key) {
    const auto content = read_all(file);
    if (!content) return std::nullopt;
    section = trim(section);
    key = trim(key);
    bool in_section = false;
    bool seen_section = false;
    for (const Line& l : split_lines(strip_bom(*content))) {
        const Parsed p = parse_line(l.text);
        if (p.kind == Kind::section) {
            if (in_section) break;  // only the first section of the name counts
            if (!seen_section && name_equal(p.name, section)) {
                in_section = true;
                seen_section = true;
            }
        } else if (p.kind == Kind::entry && in_section && name_equal(p.name, key)) {
            return std::string(unquote(p.value));
        }
    }
    return std::nullopt;
}

std::string cut(std::string_view s, std::size_t buffer_size) {
    if (buffer_size == 0) return {};
    return std::string(s.substr(0, std::min(s.size(), buffer_size - 1)));
}

bool has_line_break_or_nul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool replace_file(const fs::path& link_or_file, const std::string& content) {
    // A profile that is a link to a shared file stays a link: the file it
    // points to is replaced.
    fs::path file = link_or_file;
    std::error_code lec;
    if (fs::is_symlink(fs::symlink_status(file, lec))) {
        file = fs::weakly_canonical(file, lec);
        if (lec) return false;
    }
    fsys::Replacement fresh;
    if (fresh.begin_path(file) != 0 || fresh.write(content) != 0) return false;
    fresh.keep_target_mode();  // a file system without modes still takes the profile
    return fresh.commit(fsys::Sync::none) == 0;
}

}  // namespace

std::string profile_get_string(const fs::path& file, std::string_view section, std::string_view key,
                               std::string_view deflt, std::size_t buffer_size) {
    if (const auto v = lookup(file, section, key)) return cut(*v, buffer_size);
    while (!deflt.empty() && is_blank(deflt.back())) deflt.remove_suffix(1);
    return cut(deflt, buffer_size);
}

int32_t profile_get_string(const fs::path& file, std::string_view section, std::string_view key,
                           std::string_view deflt, char* buffer, std::size_t buffer_size) {
    if (buffer == nullptr || buffer_size == 0) return 0;
    const std::string v = profile_get_string(file, section, key, deflt, buffer_size);
    std::memcpy(buffer, v.data(), v.size());
    buffer[v.size()] = '\0';
    return static_cast<int32_t>(v.size());
}

int32_t profile_get_int(const fs::path& file, std::string_view section, std::string_view key, int32_t deflt) {
    const auto v = lookup(file, section, key);
    if (!v || v->empty()) return deflt;
    std::string_view s = *v;
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > int64_t{INT32_MAX} + 1) n = int64_t{INT32_MAX} + 1;
    }
    if (negative) n = -n;
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

namespace {

// False when a name or the value cannot be stored as one line (see the
// header); section and key are trimmed.
bool names_fit(std::string_view& section, std::string_view& key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    if (section.empty() || key.empty()) return false;
    if (has_line_break_or_nul(section) || has_line_break_or_nul(key) || has_line_break_or_nul(value)) return false;
    if (section.find(']') != std::string_view::npos) return false;
    if (key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[') return false;
    return true;
}

// The file's content with key in section set to value.
std::string with_value(const std::string& content, std::string_view section, std::string_view key,
                       std::string_view value) {
    const std::string_view eol = content.find("\r\n") != std::string::npos ? "\r\n"
                                 : content.find('\n') != std::string::npos ? "\n"
                                                                           : "\r\n";
    const std::string_view body = strip_bom(content);
    const std::string_view bom = std::string_view(content).substr(0, content.size() - body.size());
    std::vector<Line> lines = split_lines(body);

    // Where the section is, where its key is, and its last non-blank line.
    std::optional<std::size_t> sec, entry, last;
    std::string_view stored_key;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = parse_line(lines[i].text);
        if (p.kind == Kind::section) {
            if (sec) break;
            if (name_equal(p.name, section)) sec = last = i;
            continue;
        }
        if (!sec) continue;
        if (!trim(lines[i].text).empty()) last = i;
        if (p.kind == Kind::entry && name_equal(p.name, key)) {
            entry = i;
            stored_key = p.name;
            break;
        }
    }

    std::string out(bom);
    out.reserve(content.size() + section.size() + key.size() + value.size() + 8);
    const auto put_line = [&](std::string_view text, std::string_view end) {
        out += text;
        out += end;
    };
    const std::string new_entry = std::string(entry ? stored_key : key) + "=" + std::string(value);

    // A line that something is written after needs a whole line end: the
    // last line of the file may have none (it gets the file's), or a CR
    // alone, which an LF completes (a CR before it stays in the line).
    const auto end_before_more = [&](const Line& l) -> std::string_view {
        if (l.end.empty()) return eol;
        return l.end == "\r" ? "\r\n" : l.end;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (entry && i == *entry) {
            put_line(new_entry, l.end);
            continue;
        }
        if (!entry && sec && i == *last) {
            put_line(l.text, end_before_more(l));
            put_line(new_entry, eol);
            continue;
        }
        put_line(l.text, !sec && i + 1 == lines.size() ? end_before_more(l) : l.end);
    }
    if (!sec) {
        if (!lines.empty() && !trim(lines.back().text).empty()) out += eol;
        put_line("[" + std::string(section) + "]", eol);
        put_line(new_entry, eol);
    }
    return out;
}

}  // namespace

bool profile_write_string(const fs::path& file, std::string_view section, std::string_view key,
                          std::string_view value) {
    if (!names_fit(section, key, value)) return false;
    std::string content;
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    if (ec) return false;
    if (exists) {
        auto c = read_all(file);
        if (!c) return false;
        content = std::move(*c);
    }
    return replace_file(file, with_value(content, section, key, value));
}

bool profile_write_string_dos(std::string_view dos_file, std::string_view section, std::string_view key,
                              std::string_view value) {
    if (!names_fit(section, key, value)) return false;
    std::string content;
    fsys::Fd fd;
    const int err = fsys::open(dos_file, O_RDONLY, 0, fd);
    if (err == 0) {
        std::array<char, 4096> buf{};
        for (;;) {
            const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            content.append(buf.data(), static_cast<std::size_t>(n));
        }
        fd.reset();
    } else if (err != ENOENT) {
        return false;
    }
    fsys::Replacement fresh;
    if (fresh.begin(dos_file) != 0 || fresh.write(with_value(content, section, key, value)) != 0) return false;
    fresh.keep_target_mode();
    return fresh.commit(fsys::Sync::none) == 0;
}
