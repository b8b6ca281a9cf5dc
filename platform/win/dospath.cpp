// DOS paths on Linux; the rules are in dospath.h.
//
// Component bytes are the DOS code page (437); names on disk are UTF-8, so a
// component is converted before it is compared or created. Names compare
// without regard to case (ASCII and the Latin-1 letters, so "ä" finds "Ä").
// When several entries of a folder match, the one spelt exactly as asked wins,
// else the first in byte order of the stored names, so the choice does not
// depend on the order in which the folder lists them.
#include "platform/win/dospath.h"

#include "platform/win/profile.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/win/beneath.h"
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

int dos_split(std::string_view dos_path, DosParts& out, std::string* why) {
    out = DosParts{};
    const auto fail = [why, dos_path](int err, std::string text) {
        if (why != nullptr) *why = std::move(text) + ": \"" + dos_to_utf8(dos_path) + "\"";
        return err;
    };
    std::string_view s = dos_path;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    if (s.empty()) return fail(EINVAL, "empty path");

    // Drive, root and starting folder, read under the lock.
    std::vector<std::string> stack;
    {
        std::lock_guard lock(state_mutex());
        const DriveState& st = state();
        char drive = 0;
        bool own_drive = true;
        if (s.size() >= 2 && s[1] == ':') {
            const auto i = drive_index(s[0]);
            if (!i) return fail(EINVAL, "invalid drive");
            drive = static_cast<char>('A' + *i);
            own_drive = drive == st.current_drive;
            s.remove_prefix(2);
        } else {
            drive = st.current_drive;
        }
        const auto i = drive_index(drive);
        if (!i || !st.drives[static_cast<std::size_t>(*i)])
            return fail(ENODEV, std::string("unknown drive ") + drive + ":");
        out.root = *st.drives[static_cast<std::size_t>(*i)];
        const bool absolute = !s.empty() && is_separator(s.front());
        if (absolute && s.size() >= 2 && is_separator(s[1])) return fail(EINVAL, "network paths are not supported");
        if (!absolute && own_drive) stack = st.current_folder;
    }

    const std::string err = apply_components(stack, split(s));
    if (!err.empty()) return fail(err.starts_with("path leaves") ? EXDEV : EINVAL, err);

    if (!stack.empty() && is_null_device(stack.back())) {
        out.null_device = true;
        return 0;
    }
    out.names.reserve(stack.size());
    for (const std::string& comp : stack) out.names.push_back(dos_to_utf8(comp));
    return 0;
}

DosPathResult dos_map(std::string_view dos_path) {
    DosPathResult r;
    DosParts parts;
    if (dos_split(dos_path, parts, &r.error) != 0) return r;
    if (parts.null_device) {
        r.ok = true;
        r.path = "/dev/null";
        return r;
    }
    // Each name that exists in its stored spelling, the first missing one and
    // all after it as written; a link that leads outside the drive's folder
    // refuses the path, also one to a missing target (a create would follow it).
    const int e = fsys::map_below(parts.root, parts.names, r.path);
    if (e != 0) {
        r.path.clear();
        const char* why = e == ELOOP   ? "path holds a loop of links"
                          : e == EXDEV ? "path leaves its drive's folder through a link"
                                       : "path cannot be resolved";
        r.error = std::string(why) + ": \"" + dos_to_utf8(dos_path) + "\"";
        return r;
    }
    r.ok = true;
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
    dos_read_drive_map();
}

void dos_read_drive_map() {
    const DosPathResult ini = dos_map("C:\\SKELDAU\\skeldau.ini");
    if (!ini.ok) return;
    std::error_code ec;
    if (!fs::is_regular_file(ini.path, ec)) return;
    for (char d = 'A'; d <= 'Z'; ++d) {
        if (d == 'C') continue;
        const std::string value = profile_get_string(ini.path, "Laufwerke", std::string(1, d), "", 4096);
        if (value.empty() || value.front() != '/') continue;
        dos_set_drive(d, fs::path(value).lexically_normal());
    }
}
