// DOS paths on Linux; the rules are in dospath.h.
//
// Component bytes are the DOS code page (437); names on disk are UTF-8, so a
// component is converted before it is compared or created. Names compare
// without regard to case (ASCII and the Latin-1 letters, so "ä" finds "Ä").
// When several entries of a folder match, the one spelt exactly as asked wins,
// else the first in byte order of the stored names, so the choice does not
// depend on the order in which the folder lists them.
#include "platform/win/dospath.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/win/codepage.h"

namespace {

struct DriveState {
    std::array<std::optional<fs::path>, 26> drives;
    char current_drive = 'C';
    std::vector<std::string> current_folder;  // components below the root, DOS bytes
};

std::mutex& state_mutex() {
    static std::mutex m;
    return m;
}

DriveState& state() {
    static DriveState s;
    return s;
}

std::optional<int> drive_index(char drive) {
    const unsigned char u = static_cast<unsigned char>(drive);
    if (u >= 'a' && u <= 'z') return u - 'a';
    if (u >= 'A' && u <= 'Z') return u - 'A';
    return std::nullopt;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A byte that no DOS name may hold. Wildcards are let through: the open layer
// matches patterns itself and a pattern simply finds no entry here.
bool is_bad_name_byte(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '|' || c == '"' || c == ':';
}

// Splits "a\b/c" into components; empty components (doubled separators) drop out.
std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || is_separator(s[i])) {
            if (i > start) out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// Applies components to a stack of folder names: "." stays, ".." goes up,
// a name loses its trailing dots and blanks. Returns an error text or "".
std::string apply_components(std::vector<std::string>& stack, const std::vector<std::string_view>& comps) {
    for (std::string_view c : comps) {
        if (c == ".") continue;
        if (c == "..") {
            if (stack.empty()) return "path leaves its drive's folder";
            stack.pop_back();
            continue;
        }
        for (char ch : c)
            if (is_bad_name_byte(static_cast<unsigned char>(ch)))
                return "invalid character in path component \"" + std::string(c) + "\"";
        std::size_t n = c.size();
        while (n > 0 && (c[n - 1] == '.' || c[n - 1] == ' ')) --n;
        if (n == 0) return "invalid path component \"" + std::string(c) + "\"";
        stack.emplace_back(c.substr(0, n));
    }
    return {};
}

char32_t fold_case(char32_t u) {
    if (u >= 'a' && u <= 'z') return u - 0x20;
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 0x20;
    if (u == 0xFF) return 0x178;
    return u;
}

// A name as folded characters; undecodable bytes stand for themselves in a
// range no character uses, so such names only match byte for byte.
std::u32string fold_name(std::string_view utf8) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t at = pos;
        const auto u = utf8_decode(utf8, pos);
        out += u ? fold_case(*u) : static_cast<char32_t>(0x110000 + static_cast<unsigned char>(utf8[at]));
    }
    return out;
}

bool upper_equal_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "NUL" or "NUL.ext", any case.
bool is_null_device(std::string_view name) {
    const std::size_t dot = name.find('.');
    return upper_equal_ascii(name.substr(0, dot), "NUL");
}

// The entry of folder dir whose name matches want (UTF-8), if any.
std::optional<std::string> find_entry(const fs::path& dir, const std::string& want) {
    const std::u32string key = fold_name(want);
    std::optional<std::string> best;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name == want) return name;
        if (fold_name(name) != key) continue;
        if (!best || name < *best) best = std::move(name);
    }
    return best;
}

// True when p lies in root or below it, element by element.
bool is_within(const fs::path& root, const fs::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty()) continue;  // trailing separator of the root
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}

// Follows a chain of links starting at p (a link itself or not) and tells
// whether every step stays in root.
bool links_stay_within(const fs::path& root, fs::path p) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return true;
        fs::path target = fs::read_symlink(p, ec);
        if (ec) return false;
        p = target.is_absolute() ? target : p.parent_path() / target;
        const fs::path real = fs::weakly_canonical(p, ec);
        if (ec || !is_within(root, real)) return false;
    }
    return false;  // a loop
}

fs::path normal_folder(const fs::path& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec);
    if (ec) p = folder;
    p = p.lexically_normal();
    if (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
    return p;
}

std::string join_folder(const std::vector<std::string>& comps) {
    if (comps.empty()) return "\\";
    std::string s;
    for (const auto& c : comps) s += "\\" + c;
    return s;
}

DosPathResult refuse(std::string why, std::string_view dos_path) {
    DosPathResult r;
    r.ok = false;
    r.error = std::move(why) + ": \"" + dos_to_utf8(dos_path) + "\"";
    return r;
}

}  // namespace

void dos_set_drive(char drive, const fs::path& folder) {
    const auto i = drive_index(drive);
    if (!i) return;
    std::lock_guard lock(state_mutex());
    state().drives[static_cast<std::size_t>(*i)] = normal_folder(folder);
}

void dos_clear_drives() {
    std::lock_guard lock(state_mutex());
    for (auto& d : state().drives) d.reset();
}

std::optional<fs::path> dos_drive_folder(char drive) {
    const auto i = drive_index(drive);
    if (!i) return std::nullopt;
    std::lock_guard lock(state_mutex());
    return state().drives[static_cast<std::size_t>(*i)];
}

// The folder is taken from the root of the drive when it starts with a
// backslash, else from the drive's current folder (when it is the current
// drive) or its root. A drive letter in front of the folder must name the
// same drive. A folder that is not valid (bad characters, leaving the root)
// leaves drive and folder unchanged.
void dos_set_current(char drive, std::string_view folder) {
    const auto i = drive_index(drive);
    if (!i) return;
    const char up = static_cast<char>('A' + *i);
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\0')) folder.remove_suffix(1);
    if (folder.size() >= 2 && folder[1] == ':') {
        if (drive_index(folder[0]) != i) return;
        folder.remove_prefix(2);
    }
    std::lock_guard lock(state_mutex());
    DriveState& s = state();
    std::vector<std::string> stack;
    if (!(folder.empty() || is_separator(folder.front())) && s.current_drive == up) stack = s.current_folder;
    if (!folder.empty() && is_separator(folder.front()) && folder.size() >= 2 && is_separator(folder[1])) return;
    if (!apply_components(stack, split(folder)).empty()) return;
    s.current_drive = up;
    s.current_folder = std::move(stack);
}

char dos_current_drive() {
    std::lock_guard lock(state_mutex());
    return state().current_drive;
}

std::string dos_current_folder() {
    std::lock_guard lock(state_mutex());
    return join_folder(state().current_folder);
}

DosPathResult dos_map(std::string_view dos_path) {
    std::string_view s = dos_path;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    if (s.empty()) return refuse("empty path", dos_path);

    // Drive, root and starting folder, read under the lock.
    char drive = 0;
    std::optional<fs::path> root;
    std::vector<std::string> stack;
    {
        std::lock_guard lock(state_mutex());
        const DriveState& st = state();
        bool own_drive = true;
        if (s.size() >= 2 && s[1] == ':') {
            const auto i = drive_index(s[0]);
            if (!i) return refuse("invalid drive", dos_path);
            drive = static_cast<char>('A' + *i);
            own_drive = drive == st.current_drive;
            s.remove_prefix(2);
        } else {
            drive = st.current_drive;
        }
        const auto i = drive_index(drive);
        if (!i || !st.drives[static_cast<std::size_t>(*i)]) return refuse(std::string("unknown drive ") + drive + ":", dos_path);
        root = st.drives[static_cast<std::size_t>(*i)];
        const bool absolute = !s.empty() && is_separator(s.front());
        if (absolute && s.size() >= 2 && is_separator(s[1])) return refuse("network paths are not supported", dos_path);
        if (!absolute && own_drive) stack = st.current_folder;
    }

    const std::string err = apply_components(stack, split(s));
    if (!err.empty()) return refuse(err, dos_path);

    if (!stack.empty() && is_null_device(stack.back())) {
        DosPathResult r;
        r.ok = true;
        r.path = "/dev/null";
        return r;
    }

    // Each component in its stored spelling while the folders exist; the
    // first missing one and all after it as written.
    fs::path p = *root;
    std::vector<std::string> names;
    bool exists = true;
    for (const std::string& comp : stack) {
        std::string name = dos_to_utf8(comp);
        if (exists) {
            std::error_code ec;
            std::optional<std::string> found;
            if (fs::is_directory(p, ec)) found = find_entry(p, name);
            if (found) name = std::move(*found);
            else exists = false;
        }
        p /= name;
        names.push_back(std::move(name));
    }

    // A symbolic link inside the drive may point anywhere: what it resolves
    // to must still lie in the drive's folder. Every link on the way is
    // followed by hand as well, since a link to a missing target (which a
    // create would follow) does not resolve as a whole path.
    std::error_code ec;
    const fs::path real_root = fs::weakly_canonical(*root, ec);
    if (ec) return refuse("drive folder cannot be resolved", dos_path);
    const fs::path real = fs::weakly_canonical(p, ec);
    if (ec) return refuse("path cannot be resolved", dos_path);
    if (!is_within(real_root, real)) return refuse("path leaves its drive's folder through a link", dos_path);
    fs::path prefix = *root;
    for (const std::string& name : names) {
        prefix /= name;
        if (!links_stay_within(real_root, prefix))
            return refuse("path leaves its drive's folder through a link", dos_path);
    }

    DosPathResult r;
    r.ok = true;
    r.path = std::move(p);
    return r;
}

fs::path dos_to_linux(std::string_view dos_path) {
    DosPathResult r = dos_map(dos_path);
    return r.ok ? r.path : fs::path();
}

void dos_init_from_environment() {
    fs::path root;
    const char* env = std::getenv("SKD_ROOT");
    if (env != nullptr && *env != '\0') {
        root = env;
    } else {
        std::error_code ec;
        root = fs::current_path(ec);
        if (ec) root = "/";
    }
    dos_set_drive('C', root);
    dos_set_current('C', "\\");
}
