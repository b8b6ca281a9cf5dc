/*
 * Carries support reactions from one calculation position to another through two kinds of text
 * file. Reaction data lives in a LoadData that the caller owns: it is allocated, filled by the
 * setters and written by LoadSerializeData, and the receiving side reads it back and asks the
 * getters. The bind table, which says where loads are taken from, is a single process-wide state
 * that InitBindData has to open before its records and paths can be reached. CheckTree does not
 * use that state; it reads the bind files from disk and follows them from position to position.
 * Results are int16_t: negative for a failure, otherwise 0 or, where a text is delivered, its
 * length.
 */
#include "platform/trandat/trandat.h"

#include "platform/win/dospath.h"
#include "platform/win/fsys.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Failures are negative so that a function delivering a text can return its length through the
// same value. CheckTree adds its own findings from -10 to -13, which do not collide with these.
constexpr int16_t st_ok = 0;
constexpr int16_t st_memory = -1;
constexpr int16_t st_index = -2;
constexpr int16_t st_version = -3;
constexpr int16_t st_open = -4;

// The setters cut to these limits and the parsers refuse longer texts, so a name or path that a
// setter stored can be read back from the file.
constexpr std::size_t max_name = 64;
constexpr std::size_t max_path = 259;
constexpr std::uintmax_t max_file_size = 64u * 1024u * 1024u;

// Atomic, so events set from several threads are all counted; the bind table has no such
// protection.
std::atomic<int32_t> rz_man_events{0};

// A caller's text up to its first NUL, cut to cap bytes.
std::string c_text(std::string_view s, std::size_t cap) {
    // The NUL is looked for before the cut, so bytes left behind the end of a fixed buffer do not
    // get into the text. The cap counts bytes, not characters.
    const auto nul = s.find('\0');
    if (nul != std::string_view::npos) s = s.substr(0, nul);
    return std::string(s.substr(0, cap));
}

// Returns a view into the caller's text, so it must not outlive that text. The cut at the NUL
// comes first; otherwise blanks in front of the NUL would not be at the end and would stay.
std::string_view trim_path(std::string_view s) {
    const auto nul = s.find('\0');
    if (nul != std::string_view::npos) s = s.substr(0, nul);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// Returns the bytes copied, not the length of the whole text: ten characters into a buffer of
// eight copy seven, add the NUL and return 7. A buffer without room for the NUL is an error.
int16_t put_text(std::string_view text, std::span<char> buf) {
    if (buf.empty()) return st_index;
    const std::size_t n = std::min(text.size(), buf.size() - 1);
    std::copy_n(text.data(), n, buf.data());
    buf[n] = '\0';
    // The length is capped because a larger one would not fit int16_t and could look like an
    // error; the copied text itself is not shortened by this.
    return static_cast<int16_t>(std::min<std::size_t>(n, 32767));
}

// --- field encoding -------------------------------------------------------

std::string escape(std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    // The "=" in front keeps an empty text visible as a token of its own; without it tokens()
    // would find one field too few and the line would be refused.
    std::string r = "=";
    // The byte must be unsigned here: a negative char would give a negative index into hex.
    for (unsigned char c : s) {
        // Blanks and line ends are encoded because they separate fields and lines, and "%" because
        // it starts a code. "A 5%" becomes "=A%205%25".
        if (c < 0x21 || c > 0x7E || c == '%') {
            r += '%';
            r += hex[c >> 4];
            r += hex[c & 0xF];
        } else {
            r += static_cast<char>(c);
        }
    }
    return r;
}

// Takes lower case too, although escape writes upper case. -1 marks a character that is no hex
// digit.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses escape, with cap counting the decoded bytes. A missing "=", a broken code or too long a
// text yields nothing, which is different from an empty text, written as "=".
std::optional<std::string> unescape(std::string_view s, std::size_t cap) {
    if (s.empty() || s.front() != '=') return std::nullopt;
    std::string r;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '%') {
            // Both digits must still lie inside the text: "=%2" has size 3 and fails at i = 1
            // because 1 + 2 is not below 3, while "=%20" passes.
            if (i + 2 >= s.size()) return std::nullopt;
            const int h = hex_value(s[i + 1]);
            const int l = hex_value(s[i + 2]);
            if (h < 0 || l < 0) return std::nullopt;
            r += static_cast<char>(h * 16 + l);
            // Moves to the second digit; the loop's own step then leaves the code.
            i += 2;
        } else {
            r += s[i];
        }
        if (r.size() > cap) return std::nullopt;
    }
    return r;
}

// Runs of blanks count as one separator, so no token is empty. The tokens are views into the
// file's text, which must stay alive while they are used.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> t;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        t.push_back(line.substr(start, i - start));
    }
    return t;
}

// The whole token has to be a number that fits T; "12x" is refused. In that case v may already
// hold the 12, so a caller must not use v after false.
template <typename T>
bool to_num(std::string_view s, T& v) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && p == end && !s.empty();
}

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// double, independent of the locale, so values survive saving and loading unchanged.
std::string num(double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// Splits a file into lines (LF, an optional CR before it is dropped).
std::vector<std::string_view> lines_of(std::string_view text) {
    // A line end at the very end adds no empty line: "a\nb\n" gives two lines. Empty lines in
    // between are kept, and the parsers decide about them.
    std::vector<std::string_view> r;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        r.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return r;
}

// --- files ----------------------------------------------------------------

// The DOS path of a caller's text, or nothing when it cannot be used.
std::optional<std::string> dos_file(std::string_view dos) {
    // dos_map serves only as a test here; what is returned is the trimmed DOS path, not the mapped
    // one.
    const std::string_view t = trim_path(dos);
    if (t.empty() || !dos_map(t).ok) return std::nullopt;
    return std::string(t);
}

// Reads a whole file: st_ok, st_open (missing or unreadable), st_memory (too big).
int16_t read_file(std::string_view dos, std::string& out) {
    out.clear();
    fsys::Fd fd;
    if (fsys::open(dos, O_RDONLY, 0, fd) != 0) return st_open;
    struct stat st {};
    // Asks the opened descriptor rather than the path, so the answer belongs to the file that is
    // read. Directories and devices are refused.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return st_open;
    if (static_cast<std::uintmax_t>(st.st_size) > max_file_size) return st_memory;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the call before it read anything; the read is simply repeated.
            if (errno == EINTR) continue;
            return st_open;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // Checked again while reading, because the file can grow after its size was asked.
        if (out.size() > max_file_size) return st_memory;
    }
    return st_ok;
}

// Writes the file beside the old one and renames it over it.
int16_t write_file(std::string_view dos, std::string_view content) {
    fsys::Replacement r;
    if (r.begin(dos, 0644) != 0) return st_open;
    // A replacement that cannot be started reports st_open; one that fails while writing or taking
    // the old file's place reports st_memory.
    if (r.write(content) != 0 || r.commit() != 0) return st_memory;
    return st_ok;
}

// --- reaction data ----------------------------------------------------------

bool valid_support(const LoadData& h, int32_t s) {
    return h.allocated && s >= 0 && static_cast<std::size_t>(s) < h.support_names.size();
}
bool valid_load(const LoadData& h, int32_t l) {
    return h.allocated && l >= 0 && static_cast<std::size_t>(l) < h.load_names.size();
}
// The one place where the three indexes of a reaction are checked together. A pair without
// allocated reactions has an empty vector, so even reaction 0 yields null there. The pointer is
// good until the pair is allocated again or the data is reset.
LoadReaction* find_reaction(LoadData& h, int32_t s, int32_t l, int32_t r) {
    if (!valid_support(h, s) || !valid_load(h, l) || r < 0) return nullptr;
    auto& v = h.reactions[static_cast<std::size_t>(s)][static_cast<std::size_t>(l)];
    if (static_cast<std::size_t>(r) >= v.size()) return nullptr;
    return &v[static_cast<std::size_t>(r)];
}
// Borrows the search of the other overload, which changes nothing; the result is const again, so
// the caller gets no write access.
const LoadReaction* find_reaction(const LoadData& h, int32_t s, int32_t l, int32_t r) {
    return find_reaction(const_cast<LoadData&>(h), s, l, r);
}

// Expects counts already checked by the caller. Drops the previous content and gives both reaction
// tables the dimensions of the two name lists, which is why valid_support and valid_load are
// enough to index them.
void alloc(LoadData& h, int32_t flag, int32_t supports, int32_t load_cases) {
    h = LoadData{};
    h.allocated = true;
    h.flag = flag;
    const auto s = static_cast<std::size_t>(supports);
    const auto l = static_cast<std::size_t>(load_cases);
    h.support_names.assign(s, std::string());
    h.load_names.assign(l, std::string());
    h.reactions_allocated.assign(s, std::vector<bool>(l, false));
    h.reactions.assign(s, std::vector<std::vector<LoadReaction>>(l));
}

// The order matters to parse_load: the data line sizes the tables, and a pair's "reactions" line
// creates the records its "reaction" lines fill. "reaction 0 1 2 1 1 12.5 =A" is support 0, load
// case 1, reaction 2, kind 1, value present, 12.5, name "A".
std::string format_load(const LoadData& h) {
    std::string out = "SKDLOAD 1\n";
    out += "data " + std::to_string(h.flag) + " " + std::to_string(h.support_names.size()) + " " +
           std::to_string(h.load_names.size()) + "\n";
    for (std::size_t s = 0; s < h.support_names.size(); ++s) {
        out += "support " + std::to_string(s) + " " + escape(h.support_names[s]) + "\n";
    }
    for (std::size_t l = 0; l < h.load_names.size(); ++l) {
        out += "load " + std::to_string(l) + " " + escape(h.load_names[l]) + "\n";
    }
    for (std::size_t s = 0; s < h.reactions.size(); ++s) {
        for (std::size_t l = 0; l < h.reactions[s].size(); ++l) {
            // A pair that was allocated with no reactions still gets its line with count 0, so
            // after reading it can be told from a pair that was not allocated.
            if (!h.reactions_allocated[s][l]) continue;
            const auto& v = h.reactions[s][l];
            out += "reactions " + std::to_string(s) + " " + std::to_string(l) + " " + std::to_string(v.size()) + "\n";
            for (std::size_t r = 0; r < v.size(); ++r) {
                out += "reaction " + std::to_string(s) + " " + std::to_string(l) + " " + std::to_string(r) + " " +
                       std::to_string(v[r].kind) + " " + (v[r].has_value ? "1" : "0") + " " + num(v[r].value) + " " +
                       escape(v[r].name) + "\n";
            }
        }
    }
    // Closing mark by which parse_load recognises a file that was cut off.
    out += "end\n";
    return out;
}

// Strict on purpose of the format: an unknown line, a wrong number of fields or an index out of
// range ends with st_version. By then h can be partly filled, so the caller parses into a separate
// object.
int16_t parse_load(std::string_view text, LoadData& h) {
    const auto lines = lines_of(text);
    std::size_t i = 0;
    // Past the last line this gives an empty list, which fails the callers' size checks, so they
    // need no end test of their own.
    auto next = [&]() -> std::vector<std::string_view> {
        return i < lines.size() ? tokens(lines[i++]) : std::vector<std::string_view>{};
    };
    auto head = next();
    if (head.size() != 2 || head[0] != "SKDLOAD" || head[1] != "1") return st_version;
    auto d = next();
    int32_t flag = 0;
    int32_t ns = 0;
    int32_t nl = 0;
    // The counts are limited before alloc, since the tables are sized from them.
    if (d.size() != 4 || d[0] != "data" || !to_num(d[1], flag) || !to_num(d[2], ns) || !to_num(d[3], nl) ||
        ns < 1 || ns > trandat_max_supports || nl < 1 || nl > trandat_max_load_cases) {
        return st_version;
    }
    alloc(h, flag, ns, nl);
    for (;;) {
        if (i >= lines.size()) return st_version;  // no end line: truncated
        auto t = next();
        if (t.empty()) return st_version;
        if (t[0] == "end" && t.size() == 1) break;
        int32_t s = 0;
        int32_t l = 0;
        // Support and load lines may come in any order or be absent; a missing one leaves the name
        // empty and a repeated one replaces the earlier name.
        if (t[0] == "support" && t.size() == 3) {
            auto name = unescape(t[2], max_name);
            if (!to_num(t[1], s) || !valid_support(h, s) || !name) return st_version;
            h.support_names[static_cast<std::size_t>(s)] = *name;
        } else if (t[0] == "load" && t.size() == 3) {
            auto name = unescape(t[2], max_name);
            if (!to_num(t[1], l) || !valid_load(h, l) || !name) return st_version;
            h.load_names[static_cast<std::size_t>(l)] = *name;
        } else if (t[0] == "reactions" && t.size() == 4) {
            int32_t n = 0;
            if (!to_num(t[1], s) || !to_num(t[2], l) || !to_num(t[3], n) || !valid_support(h, s) ||
                !valid_load(h, l) || n < 0 || n > trandat_max_reactions) {
                return st_version;
            }
            const auto su = static_cast<std::size_t>(s);
            const auto lu = static_cast<std::size_t>(l);
            // A second line for the same pair would wipe the reactions read so far, so it is
            // refused.
            if (h.reactions_allocated[su][lu]) return st_version;
            h.reactions_allocated[su][lu] = true;
            h.reactions[su][lu].assign(static_cast<std::size_t>(n), LoadReaction{});
        } else if (t[0] == "reaction" && t.size() == 8) {
            int32_t r = 0;
            int32_t kind = 0;
            int32_t set = 0;
            double value = 0.0;
            auto name = unescape(t[7], max_name);
            if (!to_num(t[1], s) || !to_num(t[2], l) || !to_num(t[3], r) || !to_num(t[4], kind) ||
                !to_num(t[5], set) || (set != 0 && set != 1) || !to_num(t[6], value) || !name) {
                return st_version;
            }
            // Null as well when the pair's "reactions" line has not come yet or r is not below its
            // count.
            LoadReaction* rec = find_reaction(h, s, l, r);
            if (rec == nullptr) return st_version;
            rec->kind = kind;
            rec->has_value = set == 1;
            rec->value = value;
            rec->name = *name;
        } else {
            return st_version;
        }
    }
    // After the end line only empty lines are accepted; even a line of blanks is refused.
    for (; i < lines.size(); ++i) {
        if (!lines[i].empty()) return st_version;
    }
    return st_ok;
}

// --- bind data --------------------------------------------------------------

struct BindTable {
    // The two lists run in parallel: paths[i] belongs to records[i], so they must be filled and
    // resized together.
    std::vector<BindRecord> records;
    std::vector<std::string> paths;
};

// mode keeps what InitBindData was called with: 0 for a new table to be written to file, 1 for a
// table read from it. While active is false, the access functions refuse their work.
struct BindState {
    bool active = false;
    int32_t mode = 0;
    std::string file;  // DOS path
    BindTable table;
};

// There is one table per process; opening another replaces it. Nothing here locks, so callers on
// several threads must take turns.
BindState& bind_state() {
    static BindState s;
    return s;
}

// Sixteen bytes become 32 digits without blanks, so the bytes pass through the file unchanged as
// one token and need no escape.
std::string spare_hex(const std::array<unsigned char, 16>& b) {
    static const char hex[] = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : b) {
        r += hex[c >> 4];
        r += hex[c & 0xF];
    }
    return r;
}

// A bad digit can leave the first bytes already overwritten, so the array must be dropped after
// false, as parse_bind does with its whole record.
bool parse_spare(std::string_view s, std::array<unsigned char, 16>& b) {
    if (s.size() != 32) return false;
    for (std::size_t i = 0; i < 16; ++i) {
        const int h = hex_value(s[2 * i]);
        const int l = hex_value(s[2 * i + 1]);
        if (h < 0 || l < 0) return false;
        b[i] = static_cast<unsigned char>(h * 16 + l);
    }
    return true;
}

// parse_bind reads these fields by position, so the order here and its b[1] to b[12] must change
// together. The path comes last and is escaped, since a blank in a folder name would otherwise
// split it.
std::string format_bind(const BindTable& t) {
    std::string out = "SKDBIND 1\ncount " + std::to_string(t.records.size()) + "\n";
    for (std::size_t i = 0; i < t.records.size(); ++i) {
        const BindRecord& r = t.records[i];
        out += "bind " + std::to_string(r.support) + " " + std::to_string(r.load_case) + " " +
               std::to_string(r.reaction) + " " + std::to_string(r.reference) + " " + std::to_string(r.src_support) +
               " " + std::to_string(r.src_load_case) + " " + std::to_string(r.src_reaction) + " " +
               std::to_string(r.spare) + " " + num(r.factor) + " " + num(r.fixed_value) + " " +
               spare_hex(r.spare_bytes) + " " + escape(t.paths[i]) + "\n";
    }
    out += "end\n";
    return out;
}

int16_t parse_bind(std::string_view text, BindTable& t) {
    t = BindTable{};
    // An empty file is a valid table without bindings, not a damaged one.
    if (text.empty()) return st_ok;
    const auto lines = lines_of(text);
    std::size_t i = 0;
    auto next = [&]() -> std::vector<std::string_view> {
        return i < lines.size() ? tokens(lines[i++]) : std::vector<std::string_view>{};
    };
    auto head = next();
    if (head.size() != 2 || head[0] != "SKDBIND" || head[1] != "1") return st_version;
    auto c = next();
    int32_t n = 0;
    if (c.size() != 2 || c[0] != "count" || !to_num(c[1], n) || n < 0 || n > trandat_max_bindings) return st_version;
    // Each record takes a line of its own, so a count above the number of lines cannot be met;
    // testing this first avoids reserving memory for it.
    if (static_cast<std::size_t>(n) > lines.size()) return st_version;  // truncated
    t.records.reserve(static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        auto b = next();
        // The word "bind" and twelve fields.
        if (b.size() != 13 || b[0] != "bind") return st_version;
        BindRecord r;
        auto path = unescape(b[12], max_path);
        if (!to_num(b[1], r.support) || !to_num(b[2], r.load_case) || !to_num(b[3], r.reaction) ||
            !to_num(b[4], r.reference) || !to_num(b[5], r.src_support) || !to_num(b[6], r.src_load_case) ||
            !to_num(b[7], r.src_reaction) || !to_num(b[8], r.spare) || !to_num(b[9], r.factor) ||
            !to_num(b[10], r.fixed_value) || !parse_spare(b[11], r.spare_bytes) || !path) {
            return st_version;
        }
        t.records.push_back(r);
        t.paths.push_back(*path);
    }
    auto e = next();
    if (e.size() != 1 || e[0] != "end") return st_version;
    for (; i < lines.size(); ++i) {
        if (!lines[i].empty()) return st_version;
    }
    return st_ok;
}

// Reads a bind file: st_open when missing, st_version when unreadable.
int16_t load_bind_file(std::string_view p, BindTable& t) {
    std::string text;
    const int16_t rs = read_file(p, text);
    if (rs != st_ok) return rs;
    const int16_t ps = parse_bind(text, t);
    // Drops the records read before the error, so the caller sees a full table or an empty one.
    if (ps != st_ok) t = BindTable{};
    return ps;
}

// --- position paths ---------------------------------------------------------

struct PositionPath {
    std::string folder;  // as written, with its last separator
    std::string stem;    // "datNNNN" as written
    int32_t number = 0;
    // The extension as a number, 16 for ".016"; -1 when the path has none.
    int32_t file = -1;
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// Splits "C:\P\dat0012.016" into folder "C:\P\", stem "dat0012", number 12 and file 16. Nothing is
// looked up on disk; a result says only that the path has the right form.
std::optional<PositionPath> parse_position_path(std::string_view path) {
    const std::string_view t = trim_path(path);
    // The colon counts as a separator, so "C:dat0001" has the folder "C:".
    const auto sep = t.find_last_of("\\/:");
    PositionPath pp;
    pp.folder = std::string(sep == std::string_view::npos ? std::string_view() : t.substr(0, sep + 1));
    const std::string_view base = sep == std::string_view::npos ? t : t.substr(sep + 1);
    // Seven characters are "dat" and four digits; the test must come before base[0] to base[6] are
    // read.
    if (base.size() < 7) return std::nullopt;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(base[0]) != 'd' || lower(base[1]) != 'a' || lower(base[2]) != 't') return std::nullopt;
    for (std::size_t k = 3; k < 7; ++k) {
        if (!digit(base[k])) return std::nullopt;
    }
    pp.stem = std::string(base.substr(0, 7));
    pp.number = (base[3] - '0') * 1000 + (base[4] - '0') * 100 + (base[5] - '0') * 10 + (base[6] - '0');
    const std::string_view ext = base.substr(7);
    if (!ext.empty()) {
        // A dot and one to three digits. This also refuses a fifth digit in the name, as in
        // "dat00123", because the rest then does not begin with a dot.
        if (ext.size() < 2 || ext.size() > 4 || ext[0] != '.') return std::nullopt;
        int32_t f = 0;
        for (std::size_t k = 1; k < ext.size(); ++k) {
            if (!digit(ext[k])) return std::nullopt;
            f = f * 10 + (ext[k] - '0');
        }
        pp.file = f;
    }
    return pp;
}

// The program folder that Get_Program_Name puts in front of a program
// file name.
std::string& program_folder() {
    // Get_Program_Name appends the file name directly, so the text has to end with a separator.
    static std::string f = "C:\\SKELDAU\\P1\\";
    return f;
}

constexpr std::size_t kNameRecord = 58;  // "pronamew": file name 12, short name 12, long name 30, 4 spare

// The same position (plan folder and "datNNNN"), whatever the case.
bool same_position(const PositionPath& a, const PositionPath& b) {
    // Compares the text of folder and stem with only the letters a to z folded. The extension is
    // left out, so ".016" and ".017" of one position match.
    const auto eq = [](std::string_view x, std::string_view y) {
        if (x.size() != y.size()) return false;
        for (std::size_t k = 0; k < x.size(); ++k) {
            const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
            if (up(x[k]) != up(y[k])) return false;
        }
        return true;
    };
    return eq(a.folder, b.folder) && eq(a.stem, b.stem);
}

// Whether the position still has its record in the plan of its folder.
bool in_plan(std::string_view position_path) {
    char name[65];
    char code[8];
    int32_t number = 0, file = 0;
    // A positive result is the length of the name found. An unreadable plan, a missing record and
    // a blank name all count as not in the plan.
    return Get_Position_Name(position_path, name, code, number, file) > 0;
}

// The sources a bind file takes loads from (positive references); nothing
// when it is missing or unreadable.
std::vector<PositionPath> sources_of(const std::string& bind_file) {
    std::vector<PositionPath> out;
    const auto p = dos_file(bind_file);
    BindTable t;
    if (!p || load_bind_file(*p, t) != st_ok) return out;
    for (std::size_t i = 0; i < t.records.size(); ++i) {
        if (t.records[i].reference <= 0) continue;
        // A path that does not name a position is passed over here; CheckTree reports such a path
        // when it stands in the bind file being tested.
        if (auto src = parse_position_path(t.paths[i])) out.push_back(std::move(*src));
    }
    return out;
}

// Whether following the bind files on from the source leads back to own.
// Each position is looked at once, so a cycle elsewhere ends too.
bool leads_back(const PositionPath& source, const PositionPath& own) {
    // Upper limit for the search; when it is reached, the answer is that no way back was found.
    constexpr std::size_t kMaxVisited = 10000;
    // Works through a stack instead of recursing, so a long chain costs no call depth. If dat0001
    // takes loads from dat0002, that from dat0003 and that again from dat0001, the third position
    // taken off the stack is own and the answer is true.
    std::vector<PositionPath> todo{source};
    std::vector<PositionPath> seen;
    while (!todo.empty() && seen.size() < kMaxVisited) {
        PositionPath at = std::move(todo.back());
        todo.pop_back();
        if (same_position(at, own)) return true;
        if (std::any_of(seen.begin(), seen.end(), [&at](const PositionPath& s) { return same_position(s, at); })) continue;
        // The sources must be collected before the next line moves the position away.
        for (PositionPath& next : sources_of(at.folder + at.stem + ".016")) todo.push_back(std::move(next));
        seen.push_back(std::move(at));
    }
    return false;
}

// Record n (from 1) of a file of records of the buffer's size; false when
// the file does not hold it whole.
template <std::size_t N>
bool read_record(int fd, int32_t n, char (&rec)[N]) {
    // Record 3 of 400-byte records starts at byte 800. n must be at least 1. The factors are
    // widened before they are multiplied, so the product is not formed in 32 bits.
    const off_t at = static_cast<off_t>(n - 1) * static_cast<off_t>(N);
    std::size_t got = 0;
    while (got < N) {
        // pread may deliver less than asked, so the rest is fetched from where it stopped until
        // the record is full or the file ends.
        const ssize_t r = ::pread(fd, rec + got, N - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got == N;
}

// The field without trailing blanks and NULs.
std::string_view trimmed(std::string_view s) {
    // Cleans the end only: leading blanks stay, and unlike trim_path it does not stop at the first
    // NUL.
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return s.substr(0, n);
}

// Strictly later; files with equal times are not newer than each other. The nanoseconds decide
// only within the same second.
bool newer(const struct stat& a, const struct stat& b) {
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

TrandatFaultHook& fault_hook() {
    static TrandatFaultHook hook;
    return hook;
}

// The status the fault hook answers for a call; 0 without a hook.
int16_t fault(std::string_view call) {
    // st_ok lets the call go on. Another status becomes the result of the export function that
    // asked, before it has changed its data.
    const TrandatFaultHook& hook = fault_hook();
    return hook ? hook(call) : st_ok;
}

}  // namespace

void trandat_set_fault_hook(TrandatFaultHook hook) { fault_hook() = std::move(hook); }

// --- export -----------------------------------------------------------------

int16_t LoadAllocData(int32_t flag, int32_t supports, int32_t load_cases, LoadData& h) {
    if (const int16_t f = fault("LoadAllocData"); f != st_ok) return f;
    // Cleared before the counts are checked, so after a refused call the old data is gone and the
    // setters answer st_index.
    h = LoadData{};
    if (supports < 1 || load_cases < 1) return st_index;
    if (supports > trandat_max_supports || load_cases > trandat_max_load_cases) return st_memory;
    alloc(h, flag, supports, load_cases);
    return st_ok;
}

int16_t LoadAllocReaction(int32_t support, int32_t load_case, int32_t count, LoadData& h) {
    if (const int16_t f = fault("LoadAllocReaction"); f != st_ok) return f;
    if (!valid_support(h, support) || !valid_load(h, load_case) || count < 0) return st_index;
    if (count > trandat_max_reactions) return st_memory;
    const auto s = static_cast<std::size_t>(support);
    const auto l = static_cast<std::size_t>(load_case);
    // Allocating a pair again discards its earlier reactions. A count of 0 is allowed and marks
    // the pair as allocated but empty.
    h.reactions_allocated[s][l] = true;
    h.reactions[s][l].assign(static_cast<std::size_t>(count), LoadReaction{});
    return st_ok;
}

int16_t LoadSetSupportName(int32_t support, std::string_view name, LoadData& h) {
    if (const int16_t f = fault("LoadSetSupportName"); f != st_ok) return f;
    if (!valid_support(h, support)) return st_index;
    // A longer name is cut without an error.
    h.support_names[static_cast<std::size_t>(support)] = c_text(name, max_name);
    return st_ok;
}

int16_t LoadSetReactionName(int32_t support, int32_t load_case, int32_t reaction, int32_t kind,
                            std::string_view name, LoadData& h) {
    if (const int16_t f = fault("LoadSetReactionName"); f != st_ok) return f;
    LoadReaction* r = find_reaction(h, support, load_case, reaction);
    if (r == nullptr) return st_index;
    // The value and its mark are left alone, so name and value can be set in either order.
    r->kind = kind;
    r->name = c_text(name, max_name);
    return st_ok;
}

int16_t LoadSetReactionValue(int32_t support, int32_t load_case, int32_t reaction, double value, LoadData& h) {
    if (const int16_t f = fault("LoadSetReactionValue"); f != st_ok) return f;
    LoadReaction* r = find_reaction(h, support, load_case, reaction);
    if (r == nullptr) return st_index;
    r->value = value;
    // Without this mark LoadGetReactionValue reports trandat_no_value, which keeps a value of 0.0
    // apart from one that was not set.
    r->has_value = true;
    return st_ok;
}

int16_t LoadSetLoadName(int32_t load_case, std::string_view name, LoadData& h) {
    if (const int16_t f = fault("LoadSetLoadName"); f != st_ok) return f;
    if (!valid_load(h, load_case)) return st_index;
    h.load_names[static_cast<std::size_t>(load_case)] = c_text(name, max_name);
    return st_ok;
}

int16_t LoadSerializeData(int32_t mode, std::string_view path, LoadData& h) {
    if (const int16_t f = fault("LoadSerializeData"); f != st_ok) return f;
    // Mode 0 writes h to the file, mode 1 replaces h by the file's content.
    if (mode != 0 && mode != 1) return st_index;
    const auto p = dos_file(path);
    if (mode == 0) {
        if (!h.allocated) return st_index;
        if (!p) return st_open;
        return write_file(*p, format_load(h));
    }
    // Emptied before reading, so after a failure h is unallocated and does not still show the old
    // data.
    h = LoadData{};
    if (!p) return st_open;
    std::string text;
    const int16_t rs = read_file(*p, text);
    if (rs != st_ok) return rs;
    // Parsed into a separate object and moved over only on success, so h does not end up with half
    // a file.
    LoadData fresh;
    const int16_t ps = parse_load(text, fresh);
    if (ps != st_ok) return ps;
    h = std::move(fresh);
    return st_ok;
}

// --- import -----------------------------------------------------------------

int16_t LoadGetSupportName(int32_t support, std::span<char> buf, const LoadData& h) {
    if (!valid_support(h, support)) return st_index;
    // The result is the number of bytes delivered; 0 is an empty name, not a failure.
    return put_text(h.support_names[static_cast<std::size_t>(support)], buf);
}

int16_t LoadGetLoadName(int32_t load_case, std::span<char> buf, const LoadData& h) {
    if (!valid_load(h, load_case)) return st_index;
    return put_text(h.load_names[static_cast<std::size_t>(load_case)], buf);
}

int16_t LoadGetReactionName(int32_t support, int32_t load_case, int32_t reaction, int32_t& kind,
                            std::span<char> buf, const LoadData& h) {
    const LoadReaction* r = find_reaction(h, support, load_case, reaction);
    if (r == nullptr) return st_index;
    // kind is set before the text is copied, so it is valid even when the buffer has no room and
    // st_index comes back.
    kind = r->kind;
    return put_text(r->name, buf);
}

int16_t LoadGetReactionValue(int32_t support, int32_t load_case, int32_t reaction, double& value,
                             const LoadData& h) {
    const LoadReaction* r = find_reaction(h, support, load_case, reaction);
    if (r == nullptr) return st_index;
    value = r->has_value ? r->value : trandat_no_value;
    return st_ok;
}

int16_t LoadFreeData(LoadData& h) {
    // The answer is ignored: a hook can see this call but not make it fail, so the data is freed
    // in either case.
    fault("LoadFreeData");
    h = LoadData{};
    return st_ok;
}

// --- project items ------------------------------------------------------------

int16_t Get_Position_File(std::string_view position_path, std::span<char> buf) {
    const auto pp = parse_position_path(position_path);
    if (!pp) return 0;
    const std::string full = pp->folder + pp->stem;
    // A shortened path would name another file, so a buffer that is too small is refused rather
    // than filled in part. Twelve characters need 13 bytes.
    if (buf.size() <= full.size()) return st_index;
    return put_text(full, buf);
}

int16_t Get_Position_Name(std::string_view position_path, std::span<char> name, std::span<char> program_code,
                          int32_t& position_number, int32_t& file_number) {
    put_text("", name);
    put_text("", program_code);
    const auto pp = parse_position_path(position_path);
    if (!pp) return 0;
    // Both numbers are set as soon as the path has the right form, even when the plan then cannot
    // be read; with a path of another form they stay untouched.
    position_number = pp->number;
    file_number = pp->file;
    // The position number is also the record number in the plan, and records count from 1, so
    // dat0000 has none.
    if (pp->number < 1) return 0;
    fsys::Fd plan;
    if (fsys::open(pp->folder + "PLANN", O_RDONLY, 0, plan) != 0) return st_open;
    char rec[400];
    const bool whole = read_record(plan.get(), pp->number, rec);
    plan.reset();
    if (!whole) return 0;
    // The views point into rec, so it must stay in place until both texts are copied.
    const std::string_view nm = trimmed(std::string_view(rec + 345, 16));
    // Delivered before the name is tested, so a record with a blank name still gives its program
    // code although the result is 0.
    put_text(trimmed(std::string_view(rec + 361, 5)), program_code);
    if (nm.empty()) return 0;
    return put_text(nm, name);
}

int16_t Get_Project_Name(std::string_view position_path, std::span<char> buf) {
    put_text("", buf);
    const auto pp = parse_position_path(position_path);
    if (!pp) return 0;
    std::string_view folder = pp->folder;
    // The last separator has to go first, or the search below would find it again and stay in the
    // same folder. From "C:\A\P1\dat0001.016" the way leads to "C:\A\$.NAM".
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
    const auto sep = folder.find_last_of("\\/");
    // There is no folder above this one, as with "C:\dat0001", so there is no project name.
    if (sep == std::string_view::npos) return 0;
    const auto file = dos_file(std::string(folder.substr(0, sep + 1)) + "$.NAM");
    if (!file) return st_open;
    std::string text;
    if (read_file(*file, text) != st_ok) return st_open;
    std::string_view line = text;
    // Only the first line counts, and of it at most 38 bytes.
    line = line.substr(0, line.find_first_of("\r\n"));
    line = line.substr(0, 38);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.remove_suffix(1);
    return put_text(line, buf);
}

// Empties the buffer and answers 0 whatever the path; Get_Gruppe_Name does the same.
int16_t Get_Volume_Name(std::string_view, std::span<char> buf) {
    put_text("", buf);
    return 0;
}

int16_t Get_Gruppe_Name(std::string_view, std::span<char> buf) {
    put_text("", buf);
    return 0;
}

int16_t Get_Program_Name(std::string_view program_code, std::span<char> name, std::span<char> path, int32_t& flag) {
    put_text("", name);
    put_text("", path);
    flag = 0;
    // "Q.nnn": record nnn - 64 of "pronamew" in the current (work) folder.
    const std::string_view code = trim_path(program_code);
    if (code.size() != 5 || !digit(code[2]) || !digit(code[3]) || !digit(code[4])) return 0;
    // "Q.070" gives 70 - 64 = record 6, which starts at byte 5 * 58 = 290. The first two
    // characters of the code are not examined.
    const int32_t record = (code[2] - '0') * 100 + (code[3] - '0') * 10 + (code[4] - '0') - 64;
    // Codes up to 064 have no record; read_record needs a number of at least 1.
    if (record < 1) return 0;
    fsys::Fd f;
    if (fsys::open("pronamew", O_RDONLY, 0, f) != 0) return 0;
    char rec[kNameRecord];
    if (!read_record(f.get(), record, rec)) return 0;
    const std::string_view file = trimmed(std::string_view(rec, 12));
    if (file.empty()) return 0;
    // Name and path are filled only now, once the record is known to hold a file name; on the
    // earlier returns both texts are empty and flag is 0.
    put_text(trimmed(std::string_view(rec + 24, 30)), name);
    put_text(program_folder() + std::string(file), path);
    flag = 1;
    return 1;
}

// Taken over as given. The folder must bring its own last separator, since none is added when the
// file name is appended.
void trandat_set_program_folder(std::string_view folder) { program_folder() = std::string(folder); }

// --- bind table ---------------------------------------------------------------

int16_t InitBindData(std::string_view path, int32_t mode, int32_t& count) {
    BindState& b = bind_state();
    // The previous table is dropped before the arguments are checked, so it is gone even when this
    // call fails.
    b = BindState{};
    const auto p = dos_file(path);
    if (mode == 1) {
        // In this mode count is a result, and it is 0 on failure; in mode 0 it is the number of
        // records the caller wants.
        count = 0;
        if (!p) return st_open;
        BindTable t;
        const int16_t s = load_bind_file(*p, t);
        if (s != st_ok) return s;
        b.active = true;
        b.mode = 1;
        b.file = *p;
        b.table = std::move(t);
        count = static_cast<int32_t>(b.table.records.size());
        return st_ok;
    }
    if (mode != 0 || count < 0) return st_index;
    if (count > trandat_max_bindings) return st_memory;
    if (!p) return st_open;
    b.active = true;
    b.mode = 0;
    b.file = *p;
    // Records and paths get the same length, so one index serves both. The file is not touched
    // until LoadBindSerializeData(0).
    b.table.records.assign(static_cast<std::size_t>(count), BindRecord{});
    b.table.paths.assign(static_cast<std::size_t>(count), std::string());
    return st_ok;
}

int16_t LoadBindSerializeData(int32_t mode) {
    BindState& b = bind_state();
    if (mode != 0 && mode != 1) return st_index;
    if (!b.active || b.mode != mode) return st_open;
    // InitBindData has already read the file, so there is nothing left to do in this mode.
    if (mode == 1) return st_ok;
    return write_file(b.file, format_bind(b.table));
}

int16_t GetIBindStructData(int32_t index, BindRecord& record) {
    const BindState& b = bind_state();
    if (!b.active || index < 0 || static_cast<std::size_t>(index) >= b.table.records.size()) return st_index;
    record = b.table.records[static_cast<std::size_t>(index)];
    return st_ok;
}

int16_t SetIBindStructData(int32_t index, const BindRecord& record) {
    BindState& b = bind_state();
    if (!b.active || index < 0 || static_cast<std::size_t>(index) >= b.table.records.size()) return st_index;
    // Changes the table in memory only. It reaches the file through LoadBindSerializeData(0), and
    // only when the table was opened with mode 0.
    b.table.records[static_cast<std::size_t>(index)] = record;
    return st_ok;
}

int16_t GetIPathName(int32_t index, std::span<char> path) {
    const BindState& b = bind_state();
    if (!b.active || index < 0 || static_cast<std::size_t>(index) >= b.table.paths.size()) return st_index;
    return put_text(b.table.paths[static_cast<std::size_t>(index)], path);
}

int16_t SetIPathName(int32_t index, std::string_view path) {
    BindState& b = bind_state();
    if (!b.active || index < 0 || static_cast<std::size_t>(index) >= b.table.paths.size()) return st_index;
    b.table.paths[static_cast<std::size_t>(index)] = c_text(path, max_path);
    return st_ok;
}

int16_t LoadBindFree() {
    // Discards the table without writing it; changes that are to be kept must be saved first.
    bind_state() = BindState{};
    return st_ok;
}

// --- project test -------------------------------------------------------------

int16_t CheckTree(std::string_view project_path, std::span<char> source_file, std::span<char> dependent_file) {
    put_text("", source_file);
    put_text("", dependent_file);
    // Copied because the text is still reported back after further calls.
    const std::string own(trim_path(project_path));
    if (!parse_position_path(own)) return st_open;
    const auto p = dos_file(own);
    if (!p) return st_open;
    struct stat own_st {};
    // A position without a bind file takes no loads, so there is nothing to test. Other errors are
    // not treated as absence.
    if (const int e = fsys::stat(*p, own_st); e != 0) return e == ENOENT ? st_ok : st_open;
    BindTable t;
    if (load_bind_file(*p, t) != st_ok) {
        put_text(own, dependent_file);
        return st_open;
    }
    // Cannot be empty here, since the same text was parsed successfully above.
    const PositionPath self = *parse_position_path(own);
    std::vector<std::pair<PositionPath, std::string>> sources;
    for (std::size_t i = 0; i < t.records.size(); ++i) {
        if (t.records[i].reference <= 0) continue;
        auto src = parse_position_path(t.paths[i]);
        if (!src) {
            put_text(t.paths[i], source_file);
            put_text(own, dependent_file);
            return st_open;
        }
        // The source's file ".017" is the one whose presence and time are tested, and it is the
        // name reported to the caller.
        std::string file = src->folder + src->stem + ".017";
        sources.emplace_back(std::move(*src), std::move(file));
    }
    // What ends the run comes first: a source gone from its plan, then a
    // source that, followed on, takes loads from this position.
    const auto found = [&](const std::string& src_file, int16_t status) {
        put_text(src_file, source_file);
        put_text(own, dependent_file);
        return status;
    };
    // Each finding has a pass of its own over the sources, so the order of severity beats the
    // order in the table: if the first source lacks its file and the second is gone from its plan,
    // the result is -10 for the second.
    for (const auto& [src, file] : sources) {
        if (!in_plan(file)) return found(file, -10);
    }
    for (const auto& [src, file] : sources) {
        if (leads_back(src, self)) return found(file, -12);
    }
    for (const auto& [src, file] : sources) {
        struct stat src_st {};
        const bool present = dos_file(file) && fsys::stat(file, src_st) == 0;
        if (!present) return found(file, -11);
        // The source changed after this position's bind file was written: a bind file of 10:00 and
        // a source of 10:05 give -13, equal times pass.
        if (newer(src_st, own_st)) return found(file, -13);
    }
    return st_ok;
}

int16_t Set_RZMan_Event() {
    // Only counts; trandat_rz_man_events hands the count out.
    rz_man_events.fetch_add(1);
    return st_ok;
}

int32_t trandat_rz_man_events() { return rz_man_events.load(); }
