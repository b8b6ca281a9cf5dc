/*
 * Keeps string tables in a process-wide map of handles and copies files through the fsys layer. A
 * load goes from the trimmed name through a folder search and a bounded read to the parser, and
 * only a table that parsed as a whole gets a handle; lookups then copy out of that table until the
 * handle is freed. One mutex guards the map and the handle counter, while searching, reading and
 * parsing are done before it is taken.
 */
#include "platform/win/winlib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/win/dospath.h"
#include "platform/win/fsys.h"

namespace {

namespace fs = std::filesystem;

// Bounds string files and CopyFileA sources alike, as both go through read_fd: 1048576 bytes pass,
// one byte more gives EFBIG.
constexpr std::size_t kMaxFile = 1U << 20;

struct Libraries {
    std::mutex lock;
    std::map<LibraryHandle, std::map<uint32_t, std::string>> loaded;
    // Starts at 1 because 0 means failure to callers of LoadLibraryA. Numbers are not given out
    // again after a free, so an old handle finds nothing instead of another library.
    LibraryHandle next = 1;
};

Libraries& libraries() {
    static Libraries l;
    return l;
}

// Returns 0 or an errno value. After a failed read, out can hold a part of the file, so callers
// use it only on 0.
int read_fd(int fd, std::string& out) {
    out.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return EINVAL;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt the read before any data arrived; that is no error of the file,
        // so the read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > kMaxFile) return EFBIG;
    }
}

fs::path program_folder() {
    if (const char* env = std::getenv("SKD_PROGRAM_DIR"); env != nullptr && *env != '\0') return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Folds only A to Z. Other bytes must match exactly, so an umlaut in a file name has to be written
// in the same case.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (low(a[k]) != low(b[k])) return false;
    }
    return true;
}

// The file of that name (any case) in the folder.
std::optional<std::string> read_beside(const fs::path& folder, std::string_view name) {
    if (folder.empty()) return std::nullopt;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields an empty range, which ends as "not found".
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (!same_name(e.path().filename().string(), name)) continue;
        fsys::Fd fd;
        if (fsys::open_path(e.path(), O_RDONLY, 0, fd) != 0) return std::nullopt;
        std::string bytes;
        if (read_fd(fd.get(), bytes) != 0) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

// Refuses separators, a drive colon and the dot names, so that the name can only mean an entry
// directly in the searched folder.
bool plain_name(std::string_view name) {
    return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

std::optional<std::map<uint32_t, std::string>> parse_string_file(std::string_view bytes) {
    std::map<uint32_t, std::string> out;
    while (!bytes.empty()) {
        const std::size_t nl = bytes.find('\n');
        std::string_view line = bytes.substr(0, nl);
        // A last line without LF gives npos: substr has then taken the rest, and the view is
        // emptied to end the loop.
        bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::size_t k = 0;
        uint32_t id = 0;
        while (k < line.size() && line[k] >= '0' && line[k] <= '9') {
            id = id * 10 + static_cast<uint32_t>(line[k] - '0');
            // Tested after each digit, so id is at most 65535 before the next one and reaches at
            // most 655359, far from overflowing 32 bits.
            if (id > 65535) return std::nullopt;
            ++k;
        }
        // One blank ends the number and further blanks belong to the text: "12  Ja" gives id 12
        // with the text " Ja". "12 " is a valid empty text, "12" alone is refused.
        if (k == 0 || k >= line.size() || line[k] != ' ') return std::nullopt;
        std::string text;
        for (++k; k < line.size(); ++k) {
            if (line[k] != '\\') {
                text += line[k];
                continue;
            }
            if (++k == line.size()) return std::nullopt;
            if (line[k] == 'n') text += '\n';
            else if (line[k] == '\\') text += '\\';
            else return std::nullopt;
        }
        if (text.size() > kLibraryStringMax || text.find('\0') != std::string::npos) return std::nullopt;
        if (!out.emplace(id, std::move(text)).second) return std::nullopt;
    }
    return out;
}

// With the single value "A", "%1 von %2" becomes "A von %2": the character after "%" is dropped
// unread, so order alone decides which value goes where. Inserted values are not searched again,
// so a "%" in a value stays.
std::string replace_placeholders(std::string_view text, std::span<const std::string> values) {
    std::string out;
    std::size_t used = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '%' && k + 1 < text.size() && used < values.size()) {
            out += values[used++];
            ++k;
            continue;
        }
        out += text[k];
    }
    return out;
}

LibraryHandle LoadLibraryA(std::string_view name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
    if (!plain_name(name)) return 0;
    std::optional<std::string> bytes = read_beside(program_folder(), name);
    if (!bytes) {
        // The bare name is mapped only to learn the current folder; the search there is done by
        // read_beside, which ignores case.
        const DosPathResult cur = dos_map(std::string(name));
        if (cur.ok) bytes = read_beside(cur.path.parent_path(), name);
    }
    if (!bytes) return 0;
    auto strings = parse_string_file(*bytes);
    if (!strings) return 0;
    Libraries& l = libraries();
    const std::lock_guard g(l.lock);
    const LibraryHandle h = l.next++;
    l.loaded.emplace(h, std::move(*strings));
    return h;
}

int32_t LoadStringA(LibraryHandle library, uint32_t id, std::span<char> buffer) {
    // Emptied before any lookup, so that a failed call leaves an empty string and not the buffer's
    // earlier content.
    if (!buffer.empty()) buffer[0] = '\0';
    Libraries& l = libraries();
    const std::lock_guard g(l.lock);
    const auto lib = l.loaded.find(library);
    if (lib == l.loaded.end() || buffer.empty()) return 0;
    const auto s = lib->second.find(id);
    if (s == lib->second.end()) return 0;
    // One byte is kept for the NUL: "Hallo" into a buffer of 4 gives "Hal" and returns 3.
    const std::size_t n = std::min(s->second.size(), buffer.size() - 1);
    std::copy_n(s->second.data(), n, buffer.data());
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

int32_t FreeLibrary(LibraryHandle library) {
    Libraries& l = libraries();
    const std::lock_guard g(l.lock);
    return l.loaded.erase(library) > 0 ? 1 : 0;
}

int32_t CopyFileA(std::string_view source, std::string_view target, int32_t fail_if_exists) {
    const auto trim = [](std::string_view s) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
        return s;
    };
    source = trim(source);
    target = trim(target);
    if (fail_if_exists != 0 && fsys::exists(target)) return 0;
    fsys::Fd in;
    if (fsys::open(source, O_RDONLY, 0, in) != 0) return 0;
    std::string bytes;
    // The source is read completely before the replacement begins, so an unreadable or oversized
    // source leaves the target untouched.
    if (read_fd(in.get(), bytes) != 0) return 0;
    fsys::Replacement r;
    if (r.begin(target, 0666) != 0) return 0;
    if (r.write(bytes) != 0 || r.commit() != 0) return 0;
    return 1;
}
