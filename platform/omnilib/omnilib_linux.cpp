/*
 * Carries out the library's services on Linux: program starts, position locks, user messages, file
 * copies and dates, and the single-instance test. A position lock is a small file in the plan
 * folder with a user name and a line for each holding process; whoever changes it takes its flock,
 * reads it and replaces it by a rename, while a query only reads. start() maps a DOS command to a
 * file in the program folder. When it chains, it also passes on the locks announced by
 * keep_lock_across_chain(), which therefore has to be called before the chain. Outcomes travel as
 * omni_* values.
 */
#include "platform/omnilib/omnilib_linux.h"

#include "platform/qwin/shell.h"
#include "platform/res/res.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "platform/win/spawn.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>


namespace {

// Texts for the shell are UTF-8; the callers' texts are DOS code page.
std::string shell_text(std::string_view dos) { return dos_to_utf8(dos); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Touches A to Z only, whatever the locale, so code-page letters stay as they are and are refused
// later by plain_program_char().
std::string lower_ascii(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
}

// The accepted name becomes one path component below the program folder, so a separator, a blank
// or a code-page letter must not get through.
bool plain_program_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '+';
}

// The environment variable that names the locks a chained program is
// handed.
constexpr const char* kChainLocks = "SKD_CHAIN_LOCKS";

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

// Writes content into a new temporary file beside target and renames it over
// target. False on any failure; target is then unchanged.
bool replace_file(const std::filesystem::path& target, std::string_view content, mode_t mode = 0644) {
    // Each step returns 0 on success, so the chain stops at the first failure and the rename in
    // commit() is not reached.
    fsys::Replacement r;
    return r.begin_path(target, mode) == 0 && r.write(content) == 0 && r.commit() == 0;
}

// Position locks (the file layout and the rules are in the header).

bool same_user(std::string_view a, std::string_view b) {
    // Names may come from fixed-width fields, so trailing blanks do not count: "USER1   " equals
    // "USER1". Upper and lower case do differ.
    return text_trim_right(a) == text_trim_right(b);
}

// The user name as a valid lock-file line, or "" when it cannot be one.
std::string lock_user(std::string_view user) {
    const std::string_view u = omni_text(user);
    // The name is the first line of the lock file. A line feed in it would start a false holder
    // line, and parse_lock() refuses the other control characters.
    for (char c : u) {
        if (static_cast<unsigned char>(c) < 0x20) return {};
    }
    // Looks only for something other than blanks. Leading blanks stay in the returned name,
    // because same_user() compares them.
    std::size_t start = 0;
    while (start < u.size() && u[start] == ' ') ++start;
    if (start == u.size()) return {};
    return std::string(u);
}

// A holder line: "host pid start".
struct HolderId {
    std::string host;
    pid_t pid = 0;
    // Tells the process from a later one that was given the same id.
    unsigned long long start = 0;
};

// Accepts exactly three fields parted by single blanks. In "node 812 55310" the blanks stand at 4
// and 8, so the host is "node", the pid 812 and the start 55310.
std::optional<HolderId> parse_holder(std::string_view line) {
    HolderId h;
    const std::size_t a = line.find(' ');
    const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    if (a == 0 || b == std::string_view::npos) return std::nullopt;
    h.host = std::string(line.substr(0, a));
    const char* end = line.data() + line.size();
    const auto p = std::from_chars(line.data() + a + 1, line.data() + b, h.pid);
    const auto s = std::from_chars(line.data() + b + 1, end, h.start);
    // Each number must end exactly where its field ends, which rejects trailing characters, a
    // fourth field and overflow. The pid must be positive because kill() takes 0 and negative
    // values as process groups.
    if (p.ec != std::errc() || p.ptr != line.data() + b || h.pid <= 0 || s.ec != std::errc() || s.ptr != end)
        return std::nullopt;
    return h;
}

// The start time of a process in clock ticks after boot (field 22 of its
// /proc stat line); nullopt when /proc does not tell it.
std::optional<unsigned long long> process_start(pid_t pid) {
    const std::string file = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buf[1024];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf - 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (n <= 0) return std::nullopt;
    const std::string_view line(buf, static_cast<std::size_t>(n));
    // The fields after the command name, which may hold blanks and ")".
    std::size_t at = line.rfind(')');
    if (at == std::string_view::npos) return std::nullopt;
    // Each pass moves at to the blank in front of the field it counts. The first blank after ")"
    // precedes field 3, so after the pass for 22 the number begins at at + 1.
    for (int field = 3; field <= 22; ++field) {
        at = line.find(' ', at + 1);
        if (at == std::string_view::npos) return std::nullopt;
    }
    unsigned long long start = 0;
    const auto r = std::from_chars(line.data() + at + 1, line.data() + line.size(), start);
    return r.ec == std::errc() ? std::optional(start) : std::nullopt;
}

// The host as a holder line names it: the host name and, where /proc tells
// it, the process-id space (containers that share a host name have their
// own), so that a process id is only compared within its own space.
const std::string& this_host() {
    static const std::string host = [] {
        char buf[256] = {};
        std::string h = ::gethostname(buf, sizeof buf - 1) == 0 && buf[0] != '\0' ? buf : "localhost";
        // parse_holder() splits at blanks and parse_lock() refuses control characters, so either
        // one in the host name would make every lock file written here unreadable.
        for (char& c : h) {
            if (static_cast<unsigned char>(c) <= 0x20) c = '_';
        }
        char ns[64] = {};
        // readlink() does not terminate its result, so the length comes from n. With host "node"
        // and the link text shown below, the 16 characters lose "pid:[" and "]", and the name
        // becomes "node:4026531836".
        const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
        if (n > 0) {
            const std::string_view v(ns, static_cast<std::size_t>(n));  // "pid:[4026531836]"
            const std::size_t open = v.find('[');
            if (open != std::string_view::npos && v.back() == ']')
                h += ":" + std::string(v.substr(open + 1, v.size() - open - 2));
        }
        return h;
    }();
    return host;
}

// This process as a holder line. A child made by fork is another holder.
std::string own_holder() {
    // The line is cached because holds() compares it as a whole. Where the start time had to be
    // made up, computing it again would give a different line, and the process would no longer
    // recognise its own lock. The pid is compared on each call so that a forked child builds its
    // own line.
    static pid_t cached_pid = -1;
    static std::string cached;
    const pid_t pid = ::getpid();
    if (pid != cached_pid) {
        unsigned long long start = 0;
        // The real start time is preferred because other processes can check it against /proc. The
        // random number and the clock only serve to keep the line distinct when /proc gives
        // nothing.
        if (const auto s = process_start(pid)) {
            start = *s;
        } else if (::getrandom(&start, sizeof start, 0) != static_cast<ssize_t>(sizeof start)) {
            start = static_cast<unsigned long long>(std::time(nullptr));
        }
        cached = this_host() + " " + std::to_string(pid) + " " + std::to_string(start);
        cached_pid = pid;
    }
    return cached;
}

// False only when the holder is a process of this host that has ended: its
// id is gone or belongs to a process that started at another time.
bool holder_may_live(std::string_view line) {
    const auto h = parse_holder(line);
    // A process on another host or in another process-id space cannot be examined from here, so
    // its lock is respected. The same holds for a line that does not parse.
    if (!h || h->host != this_host()) return true;
    // Signal 0 only tests for existence. An error other than ESRCH, such as EPERM for another
    // user's process, means that the id is in use, and the start time then decides.
    if (::kill(h->pid, 0) != 0 && errno == ESRCH) return false;
    const auto start = process_start(h->pid);
    return !start || *start == h->start;
}

// The content of a lock file: the user name, then one line a holder.
struct LockContent {
    std::string user;
    // May be empty: a file with just a name line is valid. Such a lock is never left over, since
    // no process can be shown to have ended.
    std::vector<std::string> holders;

    // Writes the layout that parse_lock() reads, including the LF after the last line, without
    // which the file would count as unreadable.
    std::string text() const {
        std::string t = user + "\n";
        for (const auto& h : holders) t += h + "\n";
        return t;
    }
    bool holds(std::string_view holder) const {
        return std::find(holders.begin(), holders.end(), holder) != holders.end();
    }
    // True when the lock has holders and all of them have ended: it is left
    // over, and nobody holds it.
    bool left_over() const { return !holders.empty() && std::none_of(holders.begin(), holders.end(), holder_may_live); }
    // Drops the holders that have ended; true when one was dropped.
    bool drop_ended() {
        const std::size_t before = holders.size();
        std::erase_if(holders, [](const std::string& h) { return !holder_may_live(h); });
        return holders.size() != before;
    }
};

// unreadable means that the bytes break the layout, failed that the file could not be opened or
// read. The lock calls take an unreadable file as somebody else's lock and never overwrite or
// remove it.
enum class LockRead { absent, named, unreadable, failed };

// Reading stops soon after this many bytes, and the file then counts as unreadable.
constexpr std::size_t kLockFileMax = 65536;

// Parses a lock file: a name line, then holder lines, each ended by LF.
LockRead parse_lock(std::string_view text, LockContent& c) {
    c = LockContent{};
    // Where make_lock() has to fill the file in place, a reader can meet it empty or half written.
    // A missing final LF shows such a state, and it also ensures that the loop below finds an LF
    // for each line.
    if (text.empty() || text.back() != '\n') return LockRead::unreadable;
    for (const char ch : text) {
        if (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') return LockRead::unreadable;
    }
    std::size_t from = 0;
    // "USER1", LF, "node 812 55310", LF gives the user and one holder. An empty line further down
    // is refused, since it is no holder line.
    while (from < text.size()) {
        const std::size_t lf = text.find('\n', from);
        const std::string_view line = text.substr(from, lf - from);
        if (from == 0) {
            c.user = std::string(line);
        } else {
            if (!parse_holder(line)) return LockRead::unreadable;
            c.holders.emplace_back(line);
        }
        from = lf + 1;
    }
    return text_len_trim(c.user) == 0 ? LockRead::unreadable : LockRead::named;
}

// Reads from the descriptor's current position, so it gives the whole content only once for each
// freshly opened descriptor.
LockRead read_lock_fd(int fd, LockContent& c) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LockRead::failed;
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kLockFileMax) return LockRead::unreadable;
    }
    return parse_lock(text, c);
}

// A lock file: the plan folder, held open (found below its drive), and the
// file's name in it. Every step on the file is taken in that folder.
struct LockPlace {
    fsys::Folder folder;
    std::string name;
};

// Reads a lock file without taking its flock: it is only ever replaced by
// a rename, so this is the old or the new content.
LockRead read_lock(const LockPlace& p, LockContent& c) {
    fsys::Fd fd;
    if (const int e = p.folder.open_file(p.name, O_RDONLY, 0, fd); e != 0)
        return e == ENOENT ? LockRead::absent : LockRead::failed;
    return read_lock_fd(fd.get(), c);
}

// exists is not an error: another process was quicker, and the caller has to look at that
// process's file.
enum class Made { made, exists, failed };

// Makes the lock file with its content unless one is there. A lock lost
// in a crash of the system names processes that are gone by then, so the
// file is not written out to the disk first.
Made make_lock(const LockPlace& p, std::string_view content) {
    fsys::Replacement r;
    if (r.begin_in(p.folder, p.name, 0644) != 0 || r.write(content) != 0) return Made::failed;
    // Making the link fails when the name is taken, so of two processes that try at once just one
    // succeeds. Readers never see a partial file this way, because the content is complete before
    // the name appears.
    const int linked = r.commit_as_link(fsys::Sync::none);
    if (linked == 0) return Made::made;
    if (linked == EEXIST) return Made::exists;
    // These codes say that the file system or its rules do not allow the link. Anything else is a
    // real failure.
    if (linked != EPERM && linked != ENOTSUP && linked != EOPNOTSUPP) return Made::failed;
    // No hard links here: create the lock file exclusively and fill it under
    // its flock. A reader that finds it still empty takes it as held by
    // another user.
    fsys::Fd fd;
    if (const int e = p.folder.open_file(p.name, O_WRONLY | O_CREAT | O_EXCL, 0644, fd); e != 0)
        return e == EEXIST ? Made::exists : Made::failed;
    ::flock(fd.get(), LOCK_EX);
    bool ok = fsys::write_all(fd.get(), content.data(), content.size(), p.name) == 0;
    // close() stands first so that it runs even after a failed write, and its own result counts
    // because some file systems report a write error only then. release() gives up ownership,
    // which keeps the descriptor from being closed twice. Closing also ends the flock.
    ok = ::close(fd.release()) == 0 && ok;
    // A failed fill removes the file again; a take waiting for its flock
    // then finds it gone.
    if (!ok) ::unlinkat(p.folder.fd(), p.name.c_str(), 0);
    return ok ? Made::made : Made::failed;
}

// Replaces the lock file with content (a join or a release of one holder).
bool replace_lock(const LockPlace& p, std::string_view content) {
    // The caller must hold the flock from hold_lock_file(), or two processes could each write a
    // list that lacks the other's line. The rename puts a new file under the name, which waiting
    // processes notice by its inode.
    fsys::Replacement r;
    return r.begin_in(p.folder, p.name, 0644) == 0 && r.write(content) == 0 && r.commit(fsys::Sync::none) == 0;
}

// The lock file opened and held under an exclusive flock, the file the name
// names when the flock was got (a file replaced or removed meanwhile is
// opened anew). No descriptor and gone when there is no lock file.
struct HeldLockFile {
    fsys::Fd fd;
    bool gone = false;
};

// True means that the caller either holds the file (fd) or knows that there is none (gone). False
// is an error. The flock lasts as long as held.fd stays open, so held has to live until the change
// is done.
bool hold_lock_file(const LockPlace& p, HeldLockFile& held) {
    for (;;) {
        fsys::Fd fd;
        if (const int e = p.folder.open_file(p.name, O_RDONLY, 0, fd); e != 0) {
            held.gone = e == ENOENT;
            return held.gone;
        }
        int rc = 0;
        while ((rc = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat open_st {}, now_st {};
        if (rc != 0 || ::fstat(fd.get(), &open_st) != 0) return false;
        // While this process waited, the previous owner of the flock may have renamed a new file
        // over the name or removed it. The flock then belongs to a file that no longer counts, and
        // acting on it would overwrite a newer lock. Device and inode show this; fd closes at the
        // end of the round and the name is opened again.
        if (p.folder.stat(p.name, now_st) == 0 && now_st.st_dev == open_st.st_dev &&
            now_st.st_ino == open_st.st_ino) {
            held.fd = std::move(fd);
            return true;
        }
    }
}

// The lock file of a position; nullopt for a position outside 0 to 9999 or
// a plan folder that is empty, refused or not a folder.
std::optional<LockPlace> lock_place(int32_t plan, std::string_view plan_folder) {
    // Both parts are checked before the folder is opened, so an empty folder text is never taken
    // for some default folder.
    const auto name = lock_file_name(plan);
    const std::string_view folder = omni_text(plan_folder);
    if (!name || folder.empty()) return std::nullopt;
    LockPlace p;
    if (p.folder.open(folder) != 0) return std::nullopt;
    p.name = *name;
    return p;
}

}  // namespace

// Splits the line into words and reduces the first one to a bare lower-case program name; the rest
// become arguments. "C:\SKD\Prog.EXE 12" gives program "prog" and argument "12". The folder in the
// command is checked but not used for the start. On refusal *why receives the reason, if why is
// not null.
std::optional<ProgramCommand> parse_program_command(std::string_view command, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<ProgramCommand> {
        if (why != nullptr) *why = reason;
        return std::nullopt;
    };
    const std::string_view line = omni_text(command);
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string w;
        bool quoted = false;
        while (i < line.size() && (quoted || !is_blank(line[i]))) {
            // A quote switches the mode and is itself dropped, so a"b c"d is the one word ab cd,
            // and "" yields an empty argument.
            if (line[i] == '"') {
                quoted = !quoted;
            } else {
                w += line[i];
            }
            ++i;
        }
        if (quoted) return fail("unterminated quote");
        words.push_back(std::move(w));
    }
    if (words.empty()) return fail("empty command");

    ProgramCommand pc;
    pc.word = words.front();
    const std::string& w = pc.word;
    if (w.find('/') != std::string::npos) return fail("program name holds '/'");
    for (char c : w) {
        if (static_cast<unsigned char>(c) < 0x20) return fail("program name holds a control character");
    }
    // DOS folders: each component between backslashes; ".." is refused.
    std::size_t from = 0;
    // When the loop ends, from is the start of the last component, which is the part that names
    // the program.
    for (;;) {
        const std::size_t bs = w.find('\\', from);
        const std::string_view comp = std::string_view(w).substr(from, bs == std::string::npos ? w.npos : bs - from);
        if (comp == "..") return fail("program name leaves its folder");
        if (bs == std::string::npos) break;
        from = bs + 1;
    }
    std::string_view base = std::string_view(w).substr(from);
    // Covers a drive without a backslash: "C:prog.exe" is a single component and must lose its
    // "C:".
    const std::size_t colon = base.rfind(':');
    if (colon != std::string_view::npos) base.remove_prefix(colon + 1);
    if (base.empty() || base == "." || base == "..") return fail("no program name");
    // Only the last extension goes, so "calc.v2.exe" becomes "calc.v2". For ".exe" nothing is
    // left, and the test that follows refuses it.
    const std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos) base = base.substr(0, dot);
    std::string name = lower_ascii(base);
    if (name.empty() || name.front() == '.') return fail("no program name");
    for (char c : name) {
        if (!plain_program_char(c)) return fail("program name is not a plain file name");
    }
    pc.program = std::move(name);
    pc.args.assign(words.begin() + 1, words.end());
    return pc;
}

// Four digits with leading zeros: position 7 gives "lock0007.lck". The range keeps the name at
// twelve characters, which fit the buffer with their NUL.
std::optional<std::string> lock_file_name(int32_t plan) {
    if (plan < 0 || plan > 9999) return std::nullopt;
    char buf[16];
    std::snprintf(buf, sizeof buf, "lock%04d.lck", static_cast<int>(plan));
    return std::string(buf);
}

// Looks up the base offsets for which and moves each one away from zero by 0, 1 or 2, depending on
// the class. For which 3 and class 3, {3, 2, -3, 2} becomes {5, 4, -5, 4}. Zeros stay zero, so the
// two unused places of which 2 are not affected. An unknown which gives four zeros, and the frame
// style plays no part.
std::array<int32_t, 4> frame_offsets(int32_t which, const FrameClass& frame) {
    int32_t cls = frame.resolution_class;
    if (cls < 0 || cls > 4) cls = 0;
    const int32_t add = cls <= 1 ? 0 : (cls == 2 ? 1 : 2);
    const auto grow = [add](int32_t v) { return v > 0 ? v + add : (v < 0 ? v - add : v); };
    std::array<int32_t, 4> o{};
    switch (which) {
    case 1: o = {3, 3, -3, -3}; break;
    case 2: o = {3, -3, 0, 0}; break;
    case 3: o = {3, 2, -3, 2}; break;
    case 4: o = {3, -2, -3, -2}; break;
    default: return o;
    }
    for (auto& v : o) v = grow(v);
    return o;
}

LinuxOmnilib::LinuxOmnilib() = default;

LinuxOmnilib::~LinuxOmnilib() { release_instance_lock(); }

void LinuxOmnilib::set_program_folder(const std::filesystem::path& folder) { program_folder_ = folder; }

// A folder set by the program wins over the environment, and that wins over the folder of the
// running executable. The current folder is used only when the executable's link cannot be read.
std::filesystem::path LinuxOmnilib::program_folder() const {
    if (!program_folder_.empty()) return program_folder_;
    const std::string env = env_or_empty("SKD_PROGRAM_DIR");
    if (!env.empty()) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(".") : exe.parent_path();
}

void LinuxOmnilib::set_user_name(std::string name) { user_name_ = std::move(name); }

void LinuxOmnilib::set_config_folder(const std::filesystem::path& folder) { config_folder_ = folder; }

std::filesystem::path LinuxOmnilib::config_folder() const {
    if (!config_folder_.empty()) return config_folder_;
    const std::string xdg = env_or_empty("XDG_CONFIG_HOME");
    // A relative value is passed over, as it would name another folder whenever the current folder
    // changes.
    if (!xdg.empty() && xdg.front() == '/') return std::filesystem::path(xdg) / "skeldau";
    std::string home = env_or_empty("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
    }
    if (home.empty()) home = "/tmp";
    return std::filesystem::path(home) / ".config" / "skeldau";
}

void LinuxOmnilib::set_runtime_folder(const std::filesystem::path& folder) { runtime_folder_ = folder; }

void LinuxOmnilib::set_program_name(std::string name) { program_name_ = std::move(name); }

// Closing the descriptor gives up the flock on the instance file. The -1 makes a second call do
// nothing and lets is_another_app_running() take the lock again.
void LinuxOmnilib::release_instance_lock() {
    if (instance_fd_ >= 0) {
        ::close(instance_fd_);
        instance_fd_ = -1;
    }
}

// With wait false this is a chain: the child is left running and its id is kept in last_started_.
// With wait true the call lasts until the child ends and reports how it ended.
int32_t LinuxOmnilib::start(std::string_view command, bool wait) {
    // Kept locks go with this start or with none. A chained program learns
    // of the locks it is handed, and of none else.
    std::vector<ChainLock> handed;
    if (!wait) {
        // Must come before the variable is changed below: it reads and caches the list this
        // process was given, and handed_on() looks only at that cache.
        handed_in();
        // The request is used up here, even if the start fails further down, so a later chain has
        // to ask again.
        if (std::exchange(keep_, false)) handed = handed_on();
        kept_.clear();
        // Each entry is the position in four digits, the folder and a bar: position 12 in C:\PLAN
        // gives "0012C:\PLAN|". handed_in() of the next program takes it apart again.
        std::string list;
        for (const ChainLock& l : handed) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(l.plan));
            list += digits + l.folder + "|";
        }
        // The variable may still hold the list this process was started with. Left in place, it
        // would tell the child of locks that are not being handed to it.
        if (handed.empty()) ::unsetenv(kChainLocks);
        else ::setenv(kChainLocks, list.c_str(), 1);
    }
    std::string why;
    const auto pc = parse_program_command(command, &why);
    const std::string shown = shell_text(pc ? std::string_view(pc->word) : omni_text(command));
    const auto not_available = [&shown]() {
        shell().message_box("Programmstart", "Das Programm \"" + shown + "\" ist nicht verfügbar.", BoxKind::ok);
        return omni_not_available;
    };
    if (!pc) return not_available();
    // The program is looked for in the program folder alone, whatever folder the command named.
    const std::filesystem::path exe = program_folder() / pc->program;
    // Tested before the start so that a missing or non-executable file is reported as not
    // available and not as a failed start.
    struct stat st {};
    if (::stat(exe.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(exe.c_str(), X_OK) != 0) {
        return not_available();
    }

    std::vector<std::string> argv_store;
    // The first entry is the program's own path, as argv[0]. The arguments follow in the caller's
    // bytes; only texts for message boxes are converted to UTF-8.
    argv_store.push_back(exe.string());
    argv_store.insert(argv_store.end(), pc->args.begin(), pc->args.end());
    // A chained program may be another instance of this one.
    if (!wait) release_instance_lock();
    pid_t pid = -1;
    const int rc = spawn_program(exe.string(), std::move(argv_store), !wait, pid);
    // Comes after the start because the new holder line needs the child's pid and start time.
    // Until then this process stays entered as holder, so the lock is not free in between.
    if (rc == 0 && !handed.empty()) hand_on(pid, handed);
    if (rc != 0) {
        shell().message_box("Programmstart",
                            "Das Programm \"" + shown + "\" konnte nicht gestartet werden (" + std::strerror(rc) + ").",
                            BoxKind::ok);
        return omni_start_failed;
    }
    if (!wait) {
        last_started_ = pid;
        return omni_ok;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return omni_start_failed;
    }
    // A nonzero exit status or an end by a signal is reported with the same value as a failed
    // start.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? omni_ok : omni_start_failed;
}

int32_t LinuxOmnilib::run_next_program(std::string_view command) { return start(command, false); }

int32_t LinuxOmnilib::run_next_windows_program(std::string_view command) { return start(command, false); }

// 0 tells the caller that no project manager shows the file.
int32_t LinuxOmnilib::run_mdi_window(std::string_view) { return 0; }

int32_t LinuxOmnilib::run_ostrana_rechenkern(std::string_view command) { return start(command, true); }

int32_t LinuxOmnilib::set_foreground_rz_manager() { return omni_ok; }

int32_t LinuxOmnilib::aktualisieren_rz_manager() { return omni_ok; }

// Takes no flock, so the answer holds only for the moment of reading; whoever wants the position
// must still call lock_position() and go by its result. A refused argument leaves locked at 0.
int32_t LinuxOmnilib::is_position_locked(int32_t plan, int32_t& locked, std::string_view plan_folder) {
    locked = 0;
    auto p = lock_place(plan, plan_folder);
    if (!p) return omni_bad_argument;
    LockContent c;
    switch (read_lock(*p, c)) {
    case LockRead::absent: return omni_ok;
    // A lock under the user's own name does not count, even when another process of that user
    // holds it. A lock whose holders have all ended does not count either.
    case LockRead::named: locked = same_user(c.user, get_name()) || c.left_over() ? 0 : 1; return omni_ok;
    case LockRead::unreadable: locked = 1; return omni_ok;
    // When the file cannot be read, the position is shown as locked, so a caller that looks only
    // at locked does not go ahead.
    case LockRead::failed: locked = 1; return omni_io_error;
    }
    return omni_ok;
}

// Enters this process as a holder of the position. Several processes of one user can share a lock,
// each with its own line, while another user is turned away as long as a holder may live.
// unlock_position() compares the stored name with get_name(), so user should be that name.
int32_t LinuxOmnilib::lock_position(int32_t plan, std::string_view user, std::string_view plan_folder) {
    auto p = lock_place(plan, plan_folder);
    const std::string u = lock_user(user);
    if (!p || u.empty()) return omni_bad_argument;
    const std::string me = own_holder();
    // Each round ends when the file is made or found; a round starts again
    // only when another process made, replaced or removed the file meanwhile.
    for (int round = 0; round < 100; ++round) {
        HeldLockFile held;
        if (!hold_lock_file(*p, held)) return omni_io_error;
        if (held.gone) {
            switch (make_lock(*p, LockContent{u, {me}}.text())) {
            case Made::made: return omni_ok;
            case Made::failed: return omni_io_error;
            // Another process made the file after hold_lock_file() had found none. This continue
            // belongs to the for loop, so the next round opens that file.
            case Made::exists: continue;
            }
        }
        LockContent c;
        switch (read_lock_fd(held.fd.get(), c)) {
        case LockRead::absent:
        case LockRead::named: break;
        case LockRead::unreadable: return omni_locked_by_other;
        case LockRead::failed: return omni_io_error;
        }
        if (!same_user(c.user, u)) {
            // A lock left over by another user is taken over: the name changes to u and the old
            // holder lines go.
            if (!c.left_over()) return omni_locked_by_other;
            c = LockContent{u, {}};
        }
        const bool dropped = c.drop_ended();
        if (c.holds(me) && !dropped) return omni_ok;
        if (!c.holds(me)) c.holders.push_back(me);
        return replace_lock(*p, c.text()) ? omni_ok : omni_io_error;
    }
    // Reached only when in each of the 100 rounds no file was found at first and one was there
    // when it was to be made.
    return omni_locked_by_other;
}

// Takes this process's line out and removes the file once no living holder is left. A lock file
// that is already gone counts as success, so a second unlock does no harm.
int32_t LinuxOmnilib::unlock_position(int32_t plan, std::string_view plan_folder) {
    auto p = lock_place(plan, plan_folder);
    if (!p) return omni_bad_argument;
    HeldLockFile held;
    if (!hold_lock_file(*p, held)) return omni_io_error;
    if (held.gone) return omni_ok;
    LockContent c;
    switch (read_lock_fd(held.fd.get(), c)) {
    case LockRead::absent:
    case LockRead::named: break;
    case LockRead::unreadable: return omni_not_held;
    case LockRead::failed: return omni_io_error;
    }
    const std::string me = own_holder();
    // Both must match: the line of this very process and the user's name. A lock that another
    // process of the same user holds is left alone.
    if (!c.holds(me) || !same_user(c.user, get_name())) return omni_not_held;
    std::erase(c.holders, me);
    c.drop_ended();
    // Other processes of this user still hold the position, so the file stays, without this
    // process's line.
    if (!c.holders.empty()) return replace_lock(*p, c.text()) ? omni_ok : omni_io_error;
    if (const int e = p->folder.unlink(p->name); e != 0 && e != ENOENT) return omni_io_error;
    return omni_ok;
}

// Reads the environment list once and keeps the result, because start() later overwrites the
// variable for the next program.
const std::vector<LinuxOmnilib::ChainLock>& LinuxOmnilib::handed_in() {
    if (handed_in_) return *handed_in_;
    // Set before parsing, so that an empty list also counts as read.
    handed_in_.emplace();
    const std::string list = env_or_empty(kChainLocks);
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        const std::string_view entry = rest.substr(0, bar);
        rest.remove_prefix(bar == std::string_view::npos ? rest.size() : bar + 1);
        ChainLock l;
        const auto r = std::from_chars(entry.data(), entry.data() + std::min<std::size_t>(entry.size(), 4), l.plan);
        // An entry needs four characters that are all part of the number, a position of at least 1
        // and at least one character of folder. One that fails is skipped and the rest are still
        // read.
        if (entry.size() <= 4 || r.ec != std::errc() || r.ptr != entry.data() + 4 || l.plan < 1) continue;
        l.folder = std::string(entry.substr(4));
        if (std::find(handed_in_->begin(), handed_in_->end(), l) == handed_in_->end()) handed_in_->push_back(l);
    }
    return *handed_in_;
}

// Puts the locks kept by this process first and adds those it was handed, each once. A list that
// was never read counts as empty, which is why start() calls handed_in() beforehand.
std::vector<LinuxOmnilib::ChainLock> LinuxOmnilib::handed_on() const {
    std::vector<ChainLock> all = kept_;
    for (const ChainLock& l : handed_in_.value_or(std::vector<ChainLock>{})) {
        if (std::find(all.begin(), all.end(), l) == all.end()) all.push_back(l);
    }
    return all;
}

// Only notes the wish; files change in hand_on() once the next program runs. Plan 0 adds no lock
// of its own but still sets keep_, so the locks received earlier travel on. A refused argument
// returns before keep_ is set.
int32_t LinuxOmnilib::keep_lock_across_chain(int32_t plan, std::string_view plan_folder) {
    if (plan != 0) {
        const std::string folder(omni_text(plan_folder));
        // The bar separates the entries of the list, so a folder that contains one could not be
        // read back correctly.
        if (plan < 1 || !lock_file_name(plan) || folder.empty() || folder.find('|') != std::string::npos)
            return omni_bad_argument;
        const ChainLock l{plan, folder};
        if (std::find(kept_.begin(), kept_.end(), l) == kept_.end()) kept_.push_back(l);
    }
    keep_ = true;
    return omni_ok;
}

// Replaces this process's line by the child's in each lock file. A lock that cannot be opened,
// read or matched is skipped without affecting the others.
void LinuxOmnilib::hand_on(pid_t child, const std::vector<ChainLock>& locks) {
    const auto start = process_start(child);
    // Without the start time no valid holder line can be written for the child, so the files keep
    // naming this process.
    if (!start) return;
    // Must be the same text that the child builds for itself in own_holder(), or the child could
    // not release the lock later.
    const std::string heir = this_host() + " " + std::to_string(child) + " " + std::to_string(*start);
    const std::string me = own_holder();
    for (const ChainLock& l : locks) {
        auto p = lock_place(l.plan, l.folder);
        HeldLockFile held;
        if (!p || !hold_lock_file(*p, held) || held.gone) continue;
        LockContent c;
        if (read_lock_fd(held.fd.get(), c) != LockRead::named) continue;
        if (!c.holds(me) || !same_user(c.user, get_name())) continue;
        // Old line out and new line in are written by one replacement, so no other process ever
        // sees the file without a holder.
        std::erase(c.holders, me);
        if (!c.holds(heir)) c.holders.push_back(heir);
        c.drop_ended();
        // A program that ended at once leaves nobody to hold the lock.
        if (c.holders.empty()) p->folder.unlink(p->name);
        else replace_lock(*p, c.text());
    }
}

// unlock_position() refuses locks that no longer name this process, so entries already given back
// or passed on are left alone. The list itself is not cleared; hand_on() makes the same check.
void LinuxOmnilib::release_handed_locks() {
    for (const ChainLock& l : handed_in()) unlock_position(l.plan, l.folder);
}

void LinuxOmnilib::message_lock_position(WindowHandle) {
    shell().message_box("Position gesperrt",
                        "Die Position wird gerade von einem anderen Benutzer bearbeitet.", BoxKind::ok);
}

// Never returns an empty text, which lock_user() would refuse. The password entry of the effective
// user comes before USER and LOGNAME, since these can differ between sessions and the name decides
// whose lock it is.
std::string LinuxOmnilib::get_name() {
    if (!user_name_.empty()) return user_name_;
    std::string name;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        // The entry's strings lie in buf, so the name is copied before buf goes.
        name = found->pw_name;
    }
    if (name.empty()) name = env_or_empty("USER");
    if (name.empty()) name = env_or_empty("LOGNAME");
    if (name.empty()) name = "unbekannt";
    return name;
}

// Whatever cannot be settled counts as protected: an empty path, one that does not map or a
// missing folder. A file that does not exist yet in a writable folder is not protected.
int32_t LinuxOmnilib::is_projekt_schreibgeschuzt(std::string_view plan_file) {
    const std::string_view t = omni_text(plan_file);
    if (t.empty()) return 1;
    const DosPathResult r = dos_map(t);
    if (!r.ok) return 1;
    std::error_code ec;
    const std::filesystem::path folder = r.path.parent_path();
    if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0) return 1;
    if (std::filesystem::exists(r.path, ec) && ::access(r.path.c_str(), W_OK) != 0) return 1;
    return 0;
}

void LinuxOmnilib::error_message_openan(std::string_view path, int32_t iostat) {
    shell().message_box("Fehler beim Öffnen",
                        "Die Datei " + shell_text(omni_text(path)) + " kann nicht geöffnet werden (Status " +
                            std::to_string(iostat) + ").",
                        BoxKind::ok, BoxIcon::error);
}

void LinuxOmnilib::error_message(std::string_view text) {
    shell().message_box("Fehler", shell_text(omni_text(text)), BoxKind::ok, BoxIcon::error);
}

void LinuxOmnilib::mesbox(std::string_view text) {
    shell().message_box("Hinweis", shell_text(omni_text(text)), BoxKind::ok, BoxIcon::information);
}

// The same question as the dialog call, with parameter 0.
int32_t LinuxOmnilib::message_temporary_speichern(WindowHandle window) { return temporary_speichern_dlg(window, 0); }

int32_t LinuxOmnilib::temporary_speichern_dlg(WindowHandle, int32_t param) {
    std::vector<std::string> fields{std::to_string(param)};
    const int32_t answer = shell().dialog(dialog_temporary_save, fields);
    return answer == box_ok || answer == box_yes ? 1 : 0;
}

// The copy is written beside the target and renamed over it, both in the
// folder that the target's path leads to when it is checked.
int32_t LinuxOmnilib::copyf(std::string_view source, std::string_view target) {
    const std::string_view s = omni_text(source);
    const std::string_view t = omni_text(target);
    if (s.empty() || t.empty()) return omni_bad_argument;
    fsys::Fd in;
    const int opened = fsys::open(s, O_RDONLY, 0, in);
    // The target is checked before the source's other errors are looked at, so a refused target is
    // reported as a bad argument even when the source is missing.
    if (fsys::refused(opened) || fsys::refused(fsys::check(t))) return omni_bad_argument;
    struct stat st {};
    // The test runs on the open descriptor, so the file examined is the one that is copied.
    if (opened != 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return omni_io_error;
    fsys::Replacement out;
    // Only the owner can read the copy while it is being filled; the final permissions are set
    // after the last byte.
    const int made = out.begin(t, 0600);
    if (made != 0) return fsys::refused(made) ? omni_bad_argument : omni_io_error;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return omni_io_error;
        }
        if (n == 0) break;
        if (out.write(std::string_view(buf, static_cast<std::size_t>(n))) != 0) return omni_io_error;
    }
    // Takes over the source's permission bits but always lets the owner read and write: 0444
    // becomes 0644, so a copy of a read-only file can be changed.
    if (out.set_mode((st.st_mode & 0777) | S_IRUSR | S_IWUSR) != 0) return omni_io_error;
    return out.commit() == 0 ? omni_ok : omni_io_error;
}

// Gives the last change in local time as 19 characters, which fit the 25 wide field of the
// wrapper.
std::string LinuxOmnilib::modify_date(std::string_view path) {
    const std::string_view t = omni_text(path);
    if (t.empty()) return {};
    const DosPathResult r = dos_map(t);
    struct stat st {};
    if (!r.ok || ::stat(r.path.c_str(), &st) != 0) return {};
    std::tm tm{};
    const time_t when = st.st_mtime;
    if (::localtime_r(&when, &tm) == nullptr) return {};
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return std::string(buf, n);
}

// The values stand in one line, such as "3 12" and an LF. Reading sets both to 0 first: a missing
// file is then a success with zeros, and a damaged one returns an error with zeros.
int32_t LinuxOmnilib::rw_page_dbs(int32_t mode, int32_t& page_switch, int32_t& page_number) {
    const std::filesystem::path file = config_folder() / "page_dbs";
    if (mode == 1) {
        page_switch = 0;
        page_number = 0;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT ? omni_ok : omni_io_error;
        // Two 32-bit numbers with sign, the blank and the LF take at most 24 bytes, so one read
        // into this buffer holds any valid file.
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        if (n <= 0) return omni_io_error;
        std::string_view s(buf, static_cast<std::size_t>(n));
        int32_t a = 0;
        int32_t b = 0;
        auto r1 = std::from_chars(s.data(), s.data() + s.size(), a);
        // The layout is checked to the byte: one blank after the first number, and an LF after the
        // second that is also the last byte. The results are assigned only when both numbers are
        // good.
        if (r1.ec != std::errc() || r1.ptr == s.data() + s.size() || *r1.ptr != ' ') return omni_io_error;
        auto r2 = std::from_chars(r1.ptr + 1, s.data() + s.size(), b);
        if (r2.ec != std::errc() || r2.ptr == s.data() + s.size() || *r2.ptr != '\n' ||
            r2.ptr + 1 != s.data() + s.size()) {
            return omni_io_error;
        }
        page_switch = a;
        page_number = b;
        return omni_ok;
    }
    if (mode == 0) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return omni_io_error;
        const std::string line = std::to_string(page_switch) + " " + std::to_string(page_number) + "\n";
        return replace_file(file, line) ? omni_ok : omni_io_error;
    }
    return omni_bad_argument;
}

// Tries for an flock on a file named after the program and keeps it for the life of the process.
// The kernel drops it when the process ends, even in a crash, so the file may stay behind. A setup
// error answers 0, so the program is not kept from starting.
int32_t LinuxOmnilib::is_another_app_running() {
    if (instance_fd_ >= 0) return 0;
    std::filesystem::path folder = runtime_folder_;
    if (folder.empty()) {
        const std::string xdg = env_or_empty("XDG_RUNTIME_DIR");
        folder = !xdg.empty() && xdg.front() == '/'
                     ? std::filesystem::path(xdg) / "skeldau"
                     : std::filesystem::path("/tmp/skeldau-" + std::to_string(::geteuid()));
    }
    std::error_code ec;
    // Permissions are set only on a folder made by this call; an existing one keeps its own.
    if (std::filesystem::create_directories(folder, ec)) ::chmod(folder.c_str(), 0700);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return 0;
    std::string name = program_name_;
    if (name.empty()) {
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        name = ec ? std::string("skeldau") : exe.filename().string();
    }
    for (char& c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    if (name.empty() || name == "." || name == "..") name = "skeldau";
    const std::filesystem::path file = folder / (name + ".lock");
    // Close-on-exec matters here: an inherited descriptor would keep the flock alive in a started
    // program after this one has ended.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since close() may change errno.
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? 1 : 0;
    }
    // The descriptor must stay open, because closing it would give up the lock.
    // release_instance_lock() does so before a chain.
    instance_fd_ = fd;
    return 0;
}

int32_t LinuxOmnilib::create_listen_der_eingabe_dialog(std::string_view program_code, WindowHandle,
                                                        std::string& name) {
    std::vector<std::string> fields{shell_text(omni_text(program_code)), shell_text(omni_text(name))};
    const int32_t answer = shell().dialog(dialog_input_list, fields);
    // The name changes only on OK. It is converted before it is cut, so the limit of 16 counts
    // code-page characters and not UTF-8 bytes.
    if (answer == box_ok && fields.size() > 1) name = utf8_to_dos(fields[1]).substr(0, 16);
    return answer;
}

void LinuxOmnilib::center_window(WindowHandle) {}

int32_t LinuxOmnilib::about_dialog(WindowHandle, int32_t param) {
    VersionRecord v;
    // The result is not needed: on failure without a reader the record is empty and the box gets
    // empty texts.
    read_version_record(param, v);
    std::vector<std::string> fields{std::to_string(param), dos_to_utf8(v.version), dos_to_utf8(v.date),
                                    std::string(res_string(res_program_title))};
    return shell().dialog(dialog_about, fields);
}

char LinuxOmnilib::decimal_separator() {
    // Asks the user's numeric locale without setting it for the process, so number formatting
    // elsewhere stays as it is.
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return '.';
    const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
    // Copied before freelocale(), because the text belongs to the locale object.
    char c = radix != nullptr && radix[0] != '\0' ? radix[0] : '.';
    ::freelocale(loc);
    // A first byte from 0x80 up belongs to a separator that is not plain ASCII and would not fit
    // the callers' single character, so the point is used instead.
    if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) c = '.';
    return c;
}

void LinuxOmnilib::tab_n(int32_t which, const FrameClass& frame, std::array<int32_t, 4>& offsets) {
    offsets = frame_offsets(which, frame);
}
