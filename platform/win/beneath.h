// Names below a root folder, found without ever leaving it.
//
// A path is a root folder (trusted, e.g. a drive's folder) and names below
// it. Every step is taken relative to a descriptor of the folder reached so
// far, so a folder swapped for a symbolic link between two steps cannot lead
// outside: where the kernel has openat2(), a whole path is resolved in one
// call with RESOLVE_BENEATH; where that misses (a name spelt in another case,
// an absolute link) or the kernel lacks it, the path is walked one name at a
// time with O_NOFOLLOW. Symbolic links inside the root are followed by hand:
// a relative target from the folder that holds the link, an absolute one
// only when it names the root folder or a place below it; ".." never climbs
// above the root. A link leading outside gives EXDEV, a chain of more than 40
// links ELOOP.
//
// Names from a DOS path match without regard to case: a name is first tried
// as spelt (one call); only when that misses is its folder listed, and the
// entry that matches it is taken (the first in byte order of the stored
// names when several do). Names out of a link's target match exactly.
// Listings are kept for the process, keyed by the folder's identity and
// checked against its change time, and all are dropped by forget_listings()
// (the file layer calls it after every change it makes). A listing made
// while its folder's change time is less than two seconds old is not kept,
// since a change within the same tick of the file system's clock would not
// show.
//
// Every routine answers errno-style: 0, or the error number.
#pragma once

#include <cerrno>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace fsys {

namespace fs = std::filesystem;

// An owned file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    int release() {
        const int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd = -1);
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// One name of a path, and whether it may match an entry spelt in another
// case (a name from a DOS path) or only exactly (a name from a link).
struct Name {
    std::string text;
    bool any_case = true;
};

struct RootFolder;

// The walk from the root: the folders passed, held open.
struct Walk {
    struct Level {
        Fd folder;
        std::size_t depth = 0;  // names below the root
    };
    std::shared_ptr<const RootFolder> root;
    std::vector<Level> stack;         // folders below the root, the current one last
    std::vector<std::string> shown;   // the DOS names as found, for the Linux path
    std::vector<std::string> tail;    // map_below: the names from the first missing one on
    int hops = 0;                     // links followed

    int top() const;
    std::size_t depth() const { return stack.empty() ? 0 : stack.back().depth; }
    // Puts the target of the link name (in the current folder) in front of
    // todo; EINVAL when name is not a link.
    int queue_link(std::deque<Name>& todo, const std::string& name);
    // One folder up, never above the root (EXDEV).
    int up();
};

// A place below a root: the folder that holds the last name, held open, and
// that name.
class Spot {
public:
    // Walks to the folder of the last of names. The folders on the way must
    // exist (ENOENT, ENOTDIR otherwise). No names: the root itself (".").
    int find(const fs::path& root, const std::vector<std::string>& names);
    // When the last name is a symbolic link: goes on to the place it names,
    // which must lie below the root. EINVAL when it is not a link.
    int follow();

    int folder() const { return walk_.top(); }
    const std::string& name() const { return last_.text; }
    // The folder as a descriptor of its own; the spot is not used afterwards.
    int take_folder(Fd& out);
    // The Linux path through the names as found, for messages.
    fs::path shown() const;

    // Runs op(folder, name) (errno-style) with the name as asked; when that
    // answers ENOENT and the name may match in another case, once more with
    // the folder's entry that matches it, which then is the spot's name.
    template <typename Op>
    int at(Op op) {
        const int r = op(folder(), last_.text);
        if (r != ENOENT || !last_.any_case) return r;
        const std::optional<std::string> alt = stored_name();
        if (!alt || *alt == last_.text) return r;
        last_.text = *alt;
        shown_leaf_ = *alt;
        return op(folder(), last_.text);
    }

private:
    std::optional<std::string> stored_name() const;

    Walk walk_;
    Name last_;
    std::string shown_leaf_;
    fs::path root_path_;
};

// Opens the file the names lead to with open(2)'s flags and mode; O_CLOEXEC
// is always added. A final link is followed (unless flags hold O_NOFOLLOW)
// while it stays below the root. With O_CREAT, an existing entry in another
// case is opened rather than a second one made. shown: the Linux path as
// found.
int open_below(const fs::path& root, const std::vector<std::string>& names, int flags, unsigned mode, Fd& out,
               fs::path* shown = nullptr);

// An O_PATH descriptor of the folder the names lead to (the root for none).
int folder_below(const fs::path& root, const std::vector<std::string>& names, Fd& out, fs::path* shown = nullptr);

// The Linux path of the names: each name that exists in its stored spelling,
// the first missing one and all after it as written. Refuses (EXDEV, ELOOP) a
// path that leads outside through a link, also a final link to a missing
// target outside.
int map_below(const fs::path& root, const std::vector<std::string>& names, fs::path& out);

// The entry of the folder (a descriptor, O_PATH will do) that matches name
// without regard to case: name itself when it is there, else the first in
// byte order of the matching ones.
std::optional<std::string> entry_matching(int folder, const std::string& name);

// The entries of a folder (a descriptor, O_PATH will do), without "." and
// "..", in the order the folder gives them; type as in struct dirent.
struct Entry {
    std::string name;
    unsigned char type = 0;
};
int read_folder(int folder, std::vector<Entry>& out);

// Drops every folder listing kept.
void forget_listings();

// Whether whole paths are resolved with openat2(). use_openat2(false) makes
// every resolution walk name by name (tests of the walk).
bool has_openat2();
void use_openat2(bool on);

}  // namespace fsys
