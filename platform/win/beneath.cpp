// Names below a root folder; the rules are in beneath.h.
#include "platform/win/beneath.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win/codepage.h"

namespace fsys {

// Closes the descriptor held before taking over the new one, so the new one must not be the one
// already held.
void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

// A root folder held open. Its real path is made only when an absolute link
// asks for it.
struct RootFolder {
    // Shared between walks as const. Device and inode record which folder the descriptor stands
    // for, so that open_root can tell when the path has come to name another one.
    fs::path path;
    Fd fd;
    dev_t dev = 0;
    ino_t ino = 0;
    // Mutable because the real path is filled in on a const object; the once_flag lets several
    // threads ask for it at the same time.
    mutable std::once_flag real_once;
    mutable std::string real;
};

namespace {

// Links followed in one walk before it gives up with ELOOP, which ends link cycles.
constexpr int kMaxHops = 40;
// O_NOFOLLOW makes the open of a link fail, so that enter can read the link itself and check where
// it leads.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t kMaxRoots = 32;
constexpr std::size_t kMaxListings = 64;
// Minimum age of a folder's last change before its listing is kept; see entry_matching.
constexpr time_t kSettleSeconds = 2;

// ------------------------------------------------------------- openat2

std::atomic<bool> openat2_wanted{true};

// Tries the call once on the current folder with the same resolve flags as the real use. Any
// failure, such as a kernel without the call, counts as not available, and the walk name by name
// does the work instead.
bool probe_openat2() {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
    if (fd < 0) return false;
    ::close(static_cast<int>(fd));
    return true;
}

// A descriptor, or -1 with errno. A rename elsewhere during the walk
// (EAGAIN) is tried again a few times.
int openat2_beneath(int dir, const std::string& rel, int flags, unsigned mode) {
    open_how how{};
    // Going through unsigned keeps a set top bit from being extended into the upper half of the
    // 64-bit field.
    how.flags = static_cast<uint64_t>(static_cast<unsigned>(flags | O_CLOEXEC));
    // openat2 refuses a mode other than 0 when nothing is to be created, where openat would ignore
    // it.
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    // With RESOLVE_BENEATH the kernel itself refuses a path that leaves dir, through ".." or a
    // link, with EXDEV. Absolute links are refused as well, even those that point back inside, and
    // these are left to the walk.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int i = 0; i < 4; ++i) {
        const long fd = ::syscall(SYS_openat2, dir, rel.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != EAGAIN && errno != EINTR) return -1;
    }
    return -1;
}

// The answers of a whole-path open after which the walk name by name may
// still succeed: a name in another case, an absolute link inside, a race,
// flags that openat2 takes more strictly than openat.
bool walk_may_help(int e) {
    // Other errors, such as EACCES, are final and go to the caller as they are.
    return e == ENOENT || e == EXDEV || e == ELOOP || e == ENOTDIR || e == EAGAIN || e == EINVAL;
}

// count may be smaller than the number of names, to leave out the last one: {"a", "b", "c"} with 2
// gives "a/b". It must not be larger.
std::string join(const std::vector<std::string>& names, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) s += '/';
        s += names[i];
    }
    return s;
}

// ----------------------------------------------------------- root folders

std::mutex& root_mutex() {
    static std::mutex m;
    return m;
}

// To be used only with root_mutex held.
std::vector<std::shared_ptr<RootFolder>>& roots() {
    static std::vector<std::shared_ptr<RootFolder>> r;
    return r;
}

// The root folder held open; the one kept is used while the path still
// names it (the same device and inode).
int open_root(const fs::path& root, std::shared_ptr<const RootFolder>& out) {
    // The path is looked up on every call, so a root that was replaced or mounted over is noticed
    // and opened afresh. Returns 0 or an errno value.
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    {
        std::lock_guard lock(root_mutex());
        for (const auto& r : roots()) {
            if (r->path == root && r->dev == st.st_dev && r->ino == st.st_ino) {
                out = r;
                return 0;
            }
        }
    }
    // The lock is not held while the folder is opened. Two threads may therefore open the same
    // root at once; the later one replaces the earlier entry below, and the shared pointer keeps
    // the replaced folder open for walks that still use it.
    auto r = std::make_shared<RootFolder>();
    r->path = root;
    r->fd.reset(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!r->fd) return errno;
    struct stat fst {};
    // Device and inode are taken from the open descriptor, since the path may have come to name
    // another folder after the stat above.
    if (::fstat(r->fd.get(), &fst) != 0) return errno;
    r->dev = fst.st_dev;
    r->ino = fst.st_ino;
    std::lock_guard lock(root_mutex());
    auto& v = roots();
    std::erase_if(v, [&root](const auto& x) { return x->path == root; });
    // Makes room by dropping the entry that was added first.
    if (v.size() >= kMaxRoots) v.erase(v.begin());
    v.push_back(r);
    out = std::move(r);
    return 0;
}

const std::string& real_root(const RootFolder& r) {
    // A failed realpath leaves the text empty for good, and below_root then skips it.
    std::call_once(r.real_once, [&r] {
        std::array<char, PATH_MAX> buf{};
        if (::realpath(r.path.c_str(), buf.data()) != nullptr) r.real = buf.data();
    });
    return r.real;
}

// The part of an absolute link target below the root (as given or as its
// real path), or nothing when the target lies outside.
std::optional<std::string_view> below_root(const RootFolder& r, std::string_view target) {
    // The result is a view into target and lives no longer than it. It may still contain "..",
    // which the walk checks when it gets there.
    const std::string given = r.path.string();
    for (const std::string* base : {&given, &real_root(r)}) {
        std::string_view b = *base;
        while (b.size() > 1 && b.back() == '/') b.remove_suffix(1);
        if (b.empty()) continue;
        if (b == "/") return target;
        // The character after the root must be a slash or the end: below "/srv/c" the target
        // "/srv/c/x" gives "/x", while "/srv/cd" does not match. A target equal to the root gives
        // an empty rest.
        if (target.substr(0, b.size()) == b && (target.size() == b.size() || target[b.size()] == '/'))
            return target.substr(b.size());
    }
    return std::nullopt;
}

// --------------------------------------------------------------- listings

char32_t fold_case(char32_t u) {
    // Folds upper and lower case within Latin-1. 0xE4 becomes 0xC4; 0xF7 is the division sign and
    // has no capital, and the capital of 0xFF lies outside the block at 0x178. Letters beyond that
    // compare exactly.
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
        // utf8_decode moves pos on, so the start is kept for the case that the byte does not
        // decode. A stray 0xFF then becomes 0x1100FF, above the last Unicode character 0x10FFFF.
        const std::size_t at = pos;
        const auto u = utf8_decode(utf8, pos);
        out += u ? fold_case(*u) : static_cast<char32_t>(0x110000 + static_cast<unsigned char>(utf8[at]));
    }
    return out;
}

// One folder's names with the times it had when read. Differing times mean that the listing is out
// of date.
struct Listing {
    timespec mtime{};
    timespec ctime{};
    std::map<std::u32string, std::vector<std::string>> names;  // folded -> stored names, sorted
};

std::mutex& listing_mutex() {
    static std::mutex m;
    return m;
}

// Keyed by device and inode, so a folder reached by different paths has one listing. To be used
// only with listing_mutex held.
std::map<std::pair<dev_t, ino_t>, Listing>& listings() {
    static std::map<std::pair<dev_t, ino_t>, Listing> l;
    return l;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The exact spelling wins; otherwise the first in byte order is taken, so the answer does not
// depend on the order in the folder. With "DAT" and "dat" stored, "Dat" gives "DAT". The binary
// search needs the names sorted, as entry_matching leaves them.
std::optional<std::string> pick(const Listing& l, const std::u32string& key, const std::string& want) {
    const auto it = l.names.find(key);
    if (it == l.names.end() || it->second.empty()) return std::nullopt;
    if (std::binary_search(it->second.begin(), it->second.end(), want)) return want;
    return it->second.front();
}

// ------------------------------------------------------------------ walks

enum class Mode {
    parent,  // stop before the last name
    folder,  // enter every name
    map,     // as far as the names exist, the rest as written
};

// Enters the folder n names in the current folder; found: its stored
// spelling. A link there is queued in front of todo.
int enter(Walk& w, const Name& n, std::deque<Name>& todo, std::string& found) {
    found = n.text;
    int fd = ::openat(w.top(), found.c_str(), kFolderFlags);
    // The folder is searched for another spelling only after the name as written was not found,
    // and only for names given by the caller. Pieces of a link target must match exactly.
    if (fd < 0 && errno == ENOENT && n.any_case) {
        const std::optional<std::string> alt = entry_matching(w.top(), found);
        if (alt && *alt != found) {
            found = *alt;
            fd = ::openat(w.top(), found.c_str(), kFolderFlags);
        } else {
            // entry_matching makes system calls of its own, so the errno of the failed open is set
            // again for the code below.
            errno = ENOENT;
        }
    }
    if (fd >= 0) {
        w.stack.push_back({Fd(fd), w.depth() + 1});
        return 0;
    }
    const int e = errno;
    // With these flags a link and a plain file can both fail with ENOTDIR. queue_link tells them
    // apart: its EINVAL means that the name is no link, and the answer goes back to ENOTDIR.
    if (e != ENOTDIR && e != ELOOP) return e;
    const int r = w.queue_link(todo, found);
    return r == EINVAL ? ENOTDIR : r;
}

// map: the last name in its stored spelling; a link there is followed so
// that its target is known to stay below the root.
int settle_last(Walk& w, const Name& n, std::deque<Name>& todo) {
    std::string name = n.text;
    struct stat st {};
    // Looks at the name itself and does not follow it, so a link is recognised even when its
    // target is missing.
    int r = ::fstatat(w.top(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    if (r != 0 && errno == ENOENT && n.any_case) {
        const std::optional<std::string> alt = entry_matching(w.top(), name);
        if (alt && *alt != name) {
            name = *alt;
            r = ::fstatat(w.top(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        }
    }
    // The path shown gets the link's own name; the pieces of its target are not marked any_case
    // and never appear in it.
    if (n.any_case) w.shown.push_back(r == 0 ? name : n.text);
    // A name that cannot be looked up is no error here: the mapped path may name something still
    // to be created.
    if (r != 0 || !S_ISLNK(st.st_mode)) return 0;
    return w.queue_link(todo, name);
}

int run(Walk& w, std::deque<Name>& todo, Mode mode, Name* last) {
    // The queue can grow while it is worked off, because links put their targets in front. last is
    // written in parent mode only, so the other modes may pass null.
    while (!todo.empty()) {
        Name n = std::move(todo.front());
        todo.pop_front();
        const bool final = todo.empty();
        if (n.text.empty() || n.text == "." || n.text == "..") {
            if (n.text == "..") {
                // Within the part that does not exist there is no folder to climb out of, so ".."
                // just takes back the last unresolved name. Otherwise up decides whether the step
                // stays below the root.
                if (!w.tail.empty()) {
                    w.tail.pop_back();
                } else if (const int r = w.up(); r != 0) {
                    return r;
                }
            }
            if (final && mode == Mode::parent) {
                *last = Name{".", false};
                return 0;
            }
            continue;
        }
        // Once one name is missing, those after it cannot be looked up and are taken as written.
        // The tail is filled in map mode alone.
        if (!w.tail.empty()) {
            w.tail.push_back(n.text);
            if (n.any_case) w.shown.push_back(n.text);
            continue;
        }
        if (final && mode == Mode::parent) {
            *last = std::move(n);
            return 0;
        }
        if (final && mode == Mode::map) {
            // If the last name is a link, its target is now queued and the loop goes on, so a
            // target outside the root still ends in an error.
            if (const int r = settle_last(w, n, todo); r != 0) return r;
            continue;
        }
        std::string found;
        const int r = enter(w, n, todo, found);
        if (r == 0) {
            if (n.any_case) w.shown.push_back(found);
            continue;
        }
        // A missing name or a plain file on the way starts the unresolved tail. EXDEV, ELOOP and
        // ENAMETOOLONG stay errors, as they mean a link that leads outside or cannot be resolved.
        if (mode == Mode::map && r != EXDEV && r != ELOOP && r != ENAMETOOLONG) {
            w.tail.push_back(found);
            if (n.any_case) w.shown.push_back(found);
            continue;
        }
        return r;
    }
    if (mode == Mode::parent) *last = Name{".", false};
    return 0;
}

// Marks the caller's names as any_case: they are matched without regard to case and make up the
// path shown.
std::deque<Name> dos_names(const std::vector<std::string>& names) {
    std::deque<Name> todo;
    for (const std::string& n : names) todo.push_back(Name{n, true});
    return todo;
}

}  // namespace

// ------------------------------------------------------------------- Walk

int Walk::top() const { return stack.empty() ? root->fd.get() : stack.back().folder.get(); }

int Walk::queue_link(std::deque<Name>& todo, const std::string& name) {
    std::array<char, PATH_MAX> buf{};
    const ssize_t k = ::readlinkat(top(), name.c_str(), buf.data(), buf.size());
    if (k < 0) return errno;
    // readlinkat cuts a long target without an error, so a completely filled buffer is treated as
    // cut.
    if (static_cast<std::size_t>(k) >= buf.size()) return ENAMETOOLONG;
    // The count belongs to the walk and is not reset between links, so chains and cycles both run
    // into the limit.
    if (++hops > kMaxHops) return ELOOP;
    std::string_view target(buf.data(), static_cast<std::size_t>(k));
    if (target.empty()) return ENOENT;
    if (target.front() == '/') {
        const auto rest = below_root(*root, target);
        if (!rest) return EXDEV;
        target = *rest;
        // An absolute target is resolved from the root again, so the folders entered so far no
        // longer count. A relative one goes on from the folder the link is in.
        stack.clear();
    }
    std::vector<Name> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= target.size(); ++i) {
        if (i == target.size() || target[i] == '/') {
            // Empty pieces from doubled or leading slashes are dropped: "/a//b" gives "a" and "b".
            if (i > start) pieces.push_back(Name{std::string(target.substr(start, i - start)), false});
            start = i + 1;
        }
    }
    // A target that is the root itself has no pieces; "." gives the walk a name to finish on.
    if (pieces.empty()) pieces.push_back(Name{".", false});
    // Placed in front, so that the names after the link are resolved inside its target.
    todo.insert(todo.begin(), pieces.begin(), pieces.end());
    return 0;
}

// A level reached in one step (a whole path at once) is left through its
// own "..": the count of levels keeps the walk from climbing above the root.
int Walk::up() {
    // An empty stack means that the walk stands at the root, and ".." from there would leave it.
    if (stack.empty()) return EXDEV;
    const std::size_t d = stack.back().depth;
    const std::size_t below = stack.size() > 1 ? stack[stack.size() - 2].depth : 0;
    // Popping is right only if the folder below on the stack is the direct parent. After "a/b/c"
    // was opened at once the stack holds one entry of depth 3: two calls open ".." and leave
    // depths 2 and 1, and the third pops it and is back at the root.
    if (d == below + 1) {
        stack.pop_back();
        return 0;
    }
    const int fd = ::openat(top(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The parent had to be opened first, since replacing the entry closes the folder it was opened
    // from.
    stack.back() = {Fd(fd), d - 1};
    return 0;
}

// ------------------------------------------------------------------- Spot

int Spot::find(const fs::path& root, const std::vector<std::string>& names) {
    walk_ = Walk{};
    root_path_ = root;
    if (const int r = open_root(root, walk_.root); r != 0) return r;
    // Without names the root itself is meant, addressed as "." in its own folder.
    if (names.empty()) {
        last_ = Name{".", false};
        shown_leaf_.clear();
        return 0;
    }
    last_ = Name{names.back(), true};
    shown_leaf_ = names.back();
    // Opens all folders before the last name in one call. With a single name that folder is the
    // root, which is already open.
    if (names.size() > 1 && has_openat2()) {
        const int fd = openat2_beneath(walk_.top(), join(names, names.size() - 1), O_PATH | O_DIRECTORY, 0);
        if (fd >= 0) {
            // One entry stands for several levels; its depth tells up how many times it may still
            // climb.
            walk_.stack.push_back({Fd(fd), names.size() - 1});
            // The open matched every name exactly, so the names as given are also the stored
            // spelling.
            walk_.shown.assign(names.begin(), names.end() - 1);
            return 0;
        }
        if (!walk_may_help(errno)) return errno;
    }
    std::deque<Name> todo = dos_names(names);
    return run(walk_, todo, Mode::parent, &last_);
}

int Spot::follow() {
    std::deque<Name> todo;
    // Goes on in the same walk, so its link count carries over. shown_leaf_ is left alone, and the
    // path shown keeps the name of the link. EINVAL means that the last name is no link.
    if (const int r = walk_.queue_link(todo, last_.text); r != 0) return r;
    return run(walk_, todo, Mode::parent, &last_);
}

int Spot::take_folder(Fd& out) {
    if (!walk_.stack.empty()) {
        // Moves the descriptor out and shortens the stack, so afterwards the Spot no longer stands
        // in that folder and is not to be used for its last name.
        out = std::move(walk_.stack.back().folder);
        walk_.stack.pop_back();
        return 0;
    }
    // The root's descriptor is shared with other walks, so the caller gets a duplicate to own.
    out.reset(::fcntl(walk_.top(), F_DUPFD_CLOEXEC, 0));
    return out ? 0 : errno;
}

fs::path Spot::shown() const {
    fs::path p = root_path_;
    // Holds the caller's names, not the targets of links that were followed on the way.
    for (const std::string& s : walk_.shown) p /= s;
    if (!shown_leaf_.empty()) p /= shown_leaf_;
    return p;
}

std::optional<std::string> Spot::stored_name() const { return entry_matching(folder(), last_.text); }

// ----------------------------------------------------------- the routines

namespace {

// The last name opened with the flags: as spelt, else in its stored
// spelling, else (O_CREAT) made as spelt. ELOOP: it is a link.
int open_leaf(Spot& s, int flags, unsigned mode, Fd& out) {
    int fd = -1;
    // An exclusive create has to fail for a name that exists in another case too, which the kernel
    // would not notice. A link counts as existing even when its target is missing.
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
        struct stat st {};
        const int e = s.at([&st](int dir, const std::string& name) {
            return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
        });
        if (e == 0) return EEXIST;
        if (e != ENOENT) return e;
    } else {
        // The first try leaves out O_CREAT, so that a file stored in another case is opened and no
        // second one is made beside it.
        const int plain = (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_CLOEXEC;
        const int e = s.at([&fd, plain](int dir, const std::string& name) {
            fd = ::openat(dir, name.c_str(), plain);
            return fd >= 0 ? 0 : errno;
        });
        if (e == 0) {
            out.reset(fd);
            // O_PATH with O_NOFOLLOW opens a link itself: it is to be followed.
            struct stat st {};
            if ((flags & O_PATH) != 0 && (flags & O_NOFOLLOW) == 0 && ::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
                out.reset();
                return ELOOP;
            }
            return 0;
        }
        // Only a name that was not found goes on to be created. ELOOP for a link is returned too,
        // and open_below follows it.
        if (e != ENOENT || (flags & O_CREAT) == 0) return e;
    }
    // The kernel has the last word if the name appears in the meantime: with O_EXCL this fails
    // with EEXIST, without it the new file is opened.
    fd = ::openat(s.folder(), s.name().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    out.reset(fd);
    return 0;
}

}  // namespace

int open_below(const fs::path& root, const std::vector<std::string>& names, int flags, unsigned mode, Fd& out,
               fs::path* shown) {
    // Opens the whole path in one call. Creating is kept out of this, because an exact lookup
    // would miss a name in another case and make a second file.
    if ((flags & O_CREAT) == 0 && !names.empty() && has_openat2()) {
        std::shared_ptr<const RootFolder> r;
        if (const int e = open_root(root, r); e != 0) return e;
        const std::string rel = join(names, names.size());
        const int fd = openat2_beneath(r->fd.get(), rel, flags, 0);
        if (fd >= 0) {
            out.reset(fd);
            if (shown != nullptr) *shown = root / rel;
            return 0;
        }
        if (!walk_may_help(errno)) return errno;
    }
    Spot s;
    if (const int e = s.find(root, names); e != 0) return e;
    // Each round follows one link at the last name. A cycle ends when follow reports ELOOP at the
    // hop limit.
    for (;;) {
        const int e = open_leaf(s, flags, mode, out);
        // With O_NOFOLLOW the caller asked not to follow a link, so ELOOP is handed back as the
        // answer.
        if (e != ELOOP || (flags & O_NOFOLLOW) != 0) {
            if (e == 0 && shown != nullptr) *shown = s.shown();
            return e;
        }
        const int f = s.follow();
        // The name was a link when opened and is none now, because it was changed in between; the
        // first answer stands.
        if (f == EINVAL) return ELOOP;
        if (f != 0) return f;
    }
}

int folder_below(const fs::path& root, const std::vector<std::string>& names, Fd& out, fs::path* shown) {
    Walk w;
    if (const int e = open_root(root, w.root); e != 0) return e;
    if (!names.empty() && has_openat2()) {
        const std::string rel = join(names, names.size());
        // Unlike Spot::find this takes in the last name as well, since it must be a folder too.
        const int fd = openat2_beneath(w.top(), rel, O_PATH | O_DIRECTORY, 0);
        if (fd >= 0) {
            out.reset(fd);
            if (shown != nullptr) *shown = root / rel;
            return 0;
        }
        if (!walk_may_help(errno)) return errno;
    }
    std::deque<Name> todo = dos_names(names);
    if (const int e = run(w, todo, Mode::folder, nullptr); e != 0) return e;
    if (shown != nullptr) {
        *shown = root;
        for (const std::string& s : w.shown) *shown /= s;
    }
    if (!w.stack.empty()) {
        out = std::move(w.stack.back().folder);
        return 0;
    }
    // The names led back to the root, whose descriptor is shared, so a duplicate is handed out.
    out.reset(::fcntl(w.top(), F_DUPFD_CLOEXEC, 0));
    return out ? 0 : errno;
}

int map_below(const fs::path& root, const std::vector<std::string>& names, fs::path& out) {
    Walk w;
    if (open_root(root, w.root) != 0) {
        // A drive folder that is not there: every name as written.
        out = root;
        for (const std::string& n : names) out /= n;
        return 0;
    }
    if (names.empty()) {
        out = root;
        return 0;
    }
    if (has_openat2()) {
        const std::string rel = join(names, names.size());
        // O_PATH needs no read permission on the file and serves only to learn that the path
        // exists as written and stays below the root. Every failure goes on to the walk, which
        // also copes with missing names.
        const int fd = openat2_beneath(w.top(), rel, O_PATH, 0);
        if (fd >= 0) {
            ::close(fd);
            out = root / rel;
            return 0;
        }
    }
    std::deque<Name> todo = dos_names(names);
    // out is not touched on an error. Otherwise it is built from the names shown: stored spelling
    // as far as they exist, the rest as given.
    if (const int e = run(w, todo, Mode::map, nullptr); e != 0) return e;
    out = root;
    for (const std::string& s : w.shown) out /= s;
    return 0;
}

std::optional<std::string> entry_matching(int folder, const std::string& name) {
    struct stat st {};
    // The times are taken before the folder is read. If it changes during the reading, the next
    // call sees newer times and reads it again.
    if (::fstat(folder, &st) != 0) return std::nullopt;
    const std::u32string key = fold_name(name);
    const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    {
        std::lock_guard lock(listing_mutex());
        const auto it = listings().find(id);
        if (it != listings().end()) {
            // Both times must match to the nanosecond; otherwise the listing is dropped and read
            // anew.
            if (same_time(it->second.mtime, st.st_mtim) && same_time(it->second.ctime, st.st_ctim))
                return pick(it->second, key, name);
            listings().erase(it);
        }
    }
    // Read without the lock, so a slow folder does not hold up lookups in others.
    std::vector<Entry> entries;
    if (read_folder(folder, entries) != 0) return std::nullopt;
    Listing l;
    l.mtime = st.st_mtim;
    l.ctime = st.st_ctim;
    for (Entry& e : entries) l.names[fold_name(e.name)].push_back(std::move(e.name));
    for (auto& [k, v] : l.names) std::sort(v.begin(), v.end());
    // Picked before the listing is moved into the cache.
    std::optional<std::string> found = pick(l, key, name);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // A folder changed a moment ago could change again within the same timestamp tick, and the
    // times would not show it. So with a last change at second 100 the listing is used once but
    // not kept at 101, and kept from 102 on.
    if (now.tv_sec - std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec) >= kSettleSeconds) {
        std::lock_guard lock(listing_mutex());
        // A full cache is emptied as a whole; the listings are read again when next needed.
        if (listings().size() >= kMaxListings) listings().clear();
        listings()[id] = std::move(l);
    }
    return found;
}

int read_folder(int folder, std::vector<Entry>& out) {
    out.clear();
    // Opens the folder anew because the descriptor passed may be an O_PATH one, which cannot be
    // read. The new one also starts at the first entry.
    Fd d(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!d) return errno;
    alignas(dirent64) std::array<char, 32768> buf;
    for (;;) {
        const ssize_t n = ::getdents64(d.get(), buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // On an error out may already hold part of the entries, so callers have to go by the
            // return value.
            return errno;
        }
        if (n == 0) break;
        for (ssize_t off = 0; off < n;) {
            // The records vary in length; d_reclen leads to the next one, and the buffer is
            // aligned so that they can be read in place.
            const auto* e = reinterpret_cast<const dirent64*>(buf.data() + off);
            off += e->d_reclen;
            const std::string_view name(e->d_name);
            if (name == "." || name == "..") continue;
            out.push_back(Entry{std::string(name), e->d_type});
        }
    }
    return 0;
}

void forget_listings() {
    std::lock_guard lock(listing_mutex());
    listings().clear();
}

bool has_openat2() {
    // Probed once, on first use; the switch in use_openat2 can turn the call off but cannot turn
    // it on where the probe failed.
    static const bool available = probe_openat2();
    return available && openat2_wanted.load(std::memory_order_relaxed);
}

// Relaxed order is enough, as no other data depends on the flag. A routine already under way may
// still finish by the earlier setting.
void use_openat2(bool on) { openat2_wanted.store(on, std::memory_order_relaxed); }

}  // namespace fsys
