// The file layer under every DOS path; the rules are in fsys.h.
#include "platform/win/fsys.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/win/dospath.h"

namespace fsys {
namespace {

// Seconds since the last write. The sweep leaves a file alone while its writer's process number is
// alive and the file is younger than this: at 59 seconds it stays, at 60 it may go.
constexpr time_t kTempFileAge = 60;
constexpr std::string_view kNullDevice = "/dev/null";

// The hook is read and set without a lock, so it must be changed only while no other thread is
// inside this layer.
FaultHook& hook() {
    static FaultHook h;
    return h;
}

// Asked before the system call it stands for. A result other than 0 is handed on as that call's
// errno, and the call is then not made.
int fault(Call c, std::string_view name) {
    const FaultHook& h = hook();
    if (!h) [[likely]]
        return 0;
    return h(CallInfo{c, name});
}

// An open that may change something: for writing, making or truncating.
bool changes(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0; }

std::string_view last_name(const DosParts& p) { return p.names.empty() ? std::string_view() : p.names.back(); }

// Wrap the system call itself in the argument; another call in between could overwrite errno.
int errno_of(int rc) { return rc == 0 ? 0 : errno; }

std::atomic<unsigned> temp_counter{0};

// Target "ARB1" in process 4711 with count 0 gives ".ARB1.4711.0.tmp". is_temp_name and
// temp_writer take this form apart again, so all three must change together.
std::string temp_name(std::string_view target) {
    return "." + std::string(target) + "." + std::to_string(::getpid()) + "." +
           std::to_string(temp_counter.fetch_add(1)) + ".tmp";
}

// The process number in a temp file's name.
pid_t temp_writer(std::string_view name) {
    // The name must have passed is_temp_name. ".ARB1.4711.0.tmp" loses ".tmp", then ".0", and what
    // follows the last dot is "4711".
    name.remove_suffix(4);  // ".tmp"
    name = name.substr(0, name.rfind('.'));
    name = name.substr(name.rfind('.') + 1);
    pid_t pid = 0;
    for (const char c : name) {
        // Stops before the next digit could overflow: 100000000 * 10 + 9 still fits 32 bits. The 0
        // counts as a process that is gone.
        if (pid > 100000000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does but
// belongs to another user. A pid of 0 would address the caller's own process group, hence the test
// in front.
bool process_alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Names given to the folder calls must be a single component, since a slash or ".." would lead out
// of the open folder.
bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The last name in its stored spelling, when it is there (there). A last
// name that is a link must lead to a place in the drive, as dos_map asks.
int settle(Spot& s, const DosParts& p, bool& there) {
    struct stat st {};
    const int e =
        s.at([&st](int dir, const std::string& n) { return errno_of(::fstatat(dir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW)); });
    there = e == 0;
    // A missing last name is no error here: the result is 0 with there false, and the caller
    // decides whether that is ENOENT or just what it needs.
    if (e != 0) return e == ENOENT ? 0 : e;
    if (!S_ISLNK(st.st_mode)) return 0;
    // Only the verdict of map_below counts, not the path it builds.
    fs::path ignored;
    return map_below(p.root, p.names, ignored);
}

// A DOS path that names a file of a folder: its folder found below the drive.
int file_spot(std::string_view dos_path, DosParts& p, Spot& s) {
    if (const int e = dos_split(dos_path, p); e != 0) return e;
    // The null device and the root of a drive have no folder entry to work on. mkdir relies on
    // these two codes and turns both into EEXIST.
    if (p.null_device) return EPERM;
    if (p.names.empty()) return EBUSY;
    return s.find(p.root, p.names);
}

// Both ends of a rename or link, settled; the source must be there.
int two_ends(std::string_view from, std::string_view to, Spot& a, Spot& b, bool& target_there) {
    DosParts pa, pb;
    if (const int e = file_spot(from, pa, a); e != 0) return e;
    if (const int e = file_spot(to, pb, b); e != 0) return e;
    bool source_there = false;
    if (const int e = settle(a, pa, source_there); e != 0) return e;
    if (!source_there) return ENOENT;
    return settle(b, pb, target_there);
}

// The last name of a DOS path, for the seam.
std::string seam_name(std::string_view dos_path) {
    // A path that cannot be split gives an empty name. The hook is still asked, and the path's own
    // error comes afterwards from file_spot.
    DosParts p;
    if (dos_split(dos_path, p) != 0) return {};
    return p.null_device ? std::string("NUL") : std::string(last_name(p));
}

}  // namespace

// These codes mean that the path itself was turned away by the drive rules, as opposed to a disk
// error such as ENOENT or EACCES.
bool refused(int err) { return err == EINVAL || err == ENODEV || err == EXDEV || err == ELOOP; }

int check(std::string_view dos_path) {
    DosParts p;
    return dos_split(dos_path, p);
}

int open(std::string_view dos_path, int flags, mode_t mode, Fd& out, fs::path* shown) {
    // Emptied first, so that a failed open does not leave the caller with an earlier descriptor.
    out.reset();
    DosParts p;
    if (const int e = dos_split(dos_path, p); e != 0) return e;
    // Plain reads do not reach the hook, so they neither fail by it nor shift its counts.
    if (changes(flags)) {
        if (const int e = fault(Call::open, p.null_device ? "NUL" : last_name(p)); e != 0) return e;
    }
    if (p.null_device) {
        out.reset(::open(kNullDevice.data(), flags | O_CLOEXEC, mode));
        if (!out) return errno;
        if (shown != nullptr) *shown = kNullDevice;
        return 0;
    }
    const int e = open_below(p.root, p.names, flags, mode, out, shown);
    // Done whatever e is, because a listing taken before the call may lack a name that O_CREAT has
    // just made.
    if ((flags & O_CREAT) != 0) forget_listings();
    return e;
}

// Takes a Linux path as it stands: no drive map and no search without regard to case.
int open_path(const fs::path& path, int flags, mode_t mode, Fd& out) {
    out.reset();
    if (changes(flags)) {
        if (const int e = fault(Call::open, path.filename().native()); e != 0) return e;
    }
    out.reset(::open(path.c_str(), flags | O_CLOEXEC, mode));
    return out ? 0 : errno;
}

int stat(std::string_view dos_path, struct stat& out) {
    DosParts p;
    if (const int e = dos_split(dos_path, p); e != 0) return e;
    if (p.null_device) return errno_of(::stat(kNullDevice.data(), &out));
    Fd fd;
    // O_PATH needs no read permission on the file and does not really open it, so a device or pipe
    // is not touched by the question.
    if (const int e = open_below(p.root, p.names, O_PATH, 0, fd); e != 0) return e;
    return errno_of(::fstat(fd.get(), &out));
}

bool exists(std::string_view dos_path) {
    struct stat st {};
    // False also stands for a refused path or a folder that may not be searched, not only for a
    // missing file.
    return fsys::stat(dos_path, st) == 0;
}

int unlink(std::string_view dos_path) {
    if (const int e = fault(Call::unlink, seam_name(dos_path)); e != 0) return e;
    DosParts p;
    Spot s;
    bool there = false;
    if (const int e = file_spot(dos_path, p, s); e != 0) return e;
    if (const int e = settle(s, p, there); e != 0) return e;
    if (!there) return ENOENT;
    // A link is removed itself, not what it leads to. Without AT_REMOVEDIR a folder is not
    // deleted.
    const int e = errno_of(::unlinkat(s.folder(), s.name().c_str(), 0));
    if (e == 0) forget_listings();
    return e;
}

int rename(std::string_view from, std::string_view to) {
    if (const int e = fault(Call::rename, seam_name(to)); e != 0) return e;
    Spot a, b;
    bool there = false;
    if (const int e = two_ends(from, to, a, b, there); e != 0) return e;
    // An existing target is replaced in one step. As its name was settled to the stored spelling,
    // renaming to "arb1" replaces a stored "ARB1" instead of putting a second file beside it.
    const int e = errno_of(::renameat(a.folder(), a.name().c_str(), b.folder(), b.name().c_str()));
    if (e == 0) forget_listings();
    return e;
}

int link(std::string_view from, std::string_view to) {
    if (const int e = fault(Call::link, seam_name(to)); e != 0) return e;
    Spot a, b;
    bool there = false;
    if (const int e = two_ends(from, to, a, b, there); e != 0) return e;
    // linkat compares exact bytes only; this test also finds a target stored in another case. A
    // target made after the test in the same spelling still gives EEXIST from linkat.
    if (there) return EEXIST;
    const int e = errno_of(::linkat(a.folder(), a.name().c_str(), b.folder(), b.name().c_str(), 0));
    if (e == 0) forget_listings();
    return e;
}

int mkdir(std::string_view dos_path, mode_t mode) {
    if (const int e = fault(Call::mkdir, seam_name(dos_path)); e != 0) return e;
    DosParts p;
    Spot s;
    bool there = false;
    if (const int e = file_spot(dos_path, p, s); e != 0) return e == EPERM || e == EBUSY ? EEXIST : e;
    if (const int e = settle(s, p, there); e != 0) return e;
    if (there) return EEXIST;
    const int e = errno_of(::mkdirat(s.folder(), s.name().c_str(), mode));
    if (e == 0) forget_listings();
    return e;
}

int mkdirs(std::string_view dos_path, mode_t mode) {
    DosParts p;
    if (const int e = dos_split(dos_path, p); e != 0) return e;
    if (p.null_device) return ENOTDIR;
    std::vector<std::string> names;
    // Looks at each leading part in turn: for "A\B\C" first A, then A/B, then A/B/C. Parts that
    // are already folders are passed over without asking the hook.
    for (const std::string& name : p.names) {
        names.push_back(name);
        Fd there;
        const int found = folder_below(p.root, names, there);
        if (found != ENOENT) {
            if (found != 0) return found;
            continue;
        }
        if (const int e = fault(Call::mkdir, name); e != 0) return e;
        Spot s;
        if (const int e = s.find(p.root, names); e != 0) return e;
        const int e = errno_of(::mkdirat(s.folder(), s.name().c_str(), mode));
        if (e == 0) forget_listings();
        // EEXIST: made meanwhile, or a file (the next step or the last look finds out).
        if (e != 0 && e != EEXIST) return e;
    }
    Fd last;
    // Confirms that the whole path now consists of folders. For the root of a drive the loop has
    // nothing to do and this look alone gives the answer.
    return folder_below(p.root, p.names, last);
}

// ------------------------------------------------------------- transfers

int write_all(int fd, const void* data, std::size_t n, std::string_view name) {
    if (n == 0) return 0;
    // Asked once per call, however many pieces the system needs, so the counts of a fault plan do
    // not depend on short writes.
    if (const int e = fault(Call::write, name); e != 0) return e;
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress without an error would repeat for ever, so it ends as EIO.
        if (k == 0) return EIO;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return 0;
}

// Like write_all, but leaves the file offset alone. After a short write both pos and p move on: 10
// bytes at 100 with 4 written continue with 6 bytes at 104. An error midway leaves the earlier
// pieces in the file.
int write_at(int fd, int64_t pos, const void* data, std::size_t n, std::string_view name) {
    if (n == 0) return 0;
    if (const int e = fault(Call::write, name); e != 0) return e;
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t k = ::pwrite(fd, p, n, static_cast<off_t>(pos));
        if (k < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (k == 0) return EIO;
        p += k;
        pos += k;
        n -= static_cast<std::size_t>(k);
    }
    return 0;
}

int truncate(int fd, int64_t length, std::string_view name) {
    // Counts as a write for the hook; there is no kind of its own for it.
    if (const int e = fault(Call::write, name); e != 0) return e;
    return errno_of(::ftruncate(fd, static_cast<off_t>(length)));
}

int sync(int fd, std::string_view name) {
    if (const int e = fault(Call::fsync, name); e != 0) return e;
    return errno_of(::fsync(fd));
}

int change_mode(int fd, mode_t mode, std::string_view name) {
    if (const int e = fault(Call::chmod, name); e != 0) return e;
    return errno_of(::fchmod(fd, mode));
}

// ---------------------------------------------------------------- Folder

int Folder::open(std::string_view dos_path) {
    // After a failed open the folder stays closed, and its other methods answer EBADF.
    fd_.reset();
    DosParts p;
    if (const int e = dos_split(dos_path, p); e != 0) return e;
    if (p.null_device) return ENOTDIR;
    return folder_below(p.root, p.names, fd_, &shown_);
}

int Folder::open_path(const fs::path& path) {
    // An O_PATH descriptor is enough as the base of the *at calls; O_DIRECTORY refuses anything
    // that is not a folder.
    fd_.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd_) return errno;
    shown_ = path;
    return 0;
}

int Folder::list(std::vector<Entry>& out) const {
    out.clear();
    if (!fd_) return EBADF;
    return read_folder(fd_.get(), out);
}

int Folder::stat(const std::string& name, struct stat& out) const {
    if (!fd_) return EBADF;
    if (!plain_name(name)) return EINVAL;
    return errno_of(::fstatat(fd_.get(), name.c_str(), &out, AT_SYMLINK_NOFOLLOW));
}

int Folder::open_file(const std::string& name, int flags, mode_t mode, Fd& out) const {
    out.reset();
    if (!fd_) return EBADF;
    if (!plain_name(name)) return EINVAL;
    if (changes(flags)) {
        if (const int e = fault(Call::open, name); e != 0) return e;
    }
    // The name is taken exactly as spelt, and O_NOFOLLOW makes an ordinary open of a link fail
    // with ELOOP, so the file is one of this folder itself.
    out.reset(::openat(fd_.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out) return errno;
    if ((flags & O_CREAT) != 0) forget_listings();
    return 0;
}

int Folder::unlink(const std::string& name) {
    if (!fd_) return EBADF;
    if (!plain_name(name)) return EINVAL;
    if (const int e = fault(Call::unlink, name); e != 0) return e;
    const int e = errno_of(::unlinkat(fd_.get(), name.c_str(), 0));
    if (e == 0) forget_listings();
    return e;
}

// ------------------------------------------------------------- temp files

bool is_temp_name(std::string_view name) {
    // The shortest possible name is ".x.1.1.tmp", which has 10 characters.
    if (name.size() < 10 || name.front() != '.' || !name.ends_with(".tmp")) return false;
    std::string_view s = name.substr(1, name.size() - 5);  // "<name>.<process>.<count>"
    // Cuts the count off the end first, then the process number; each must be digits only. What
    // remains is the target's name, which may hold dots of its own, as in "ARB1.DAT".
    for (int part = 0; part < 2; ++part) {
        const std::size_t dot = s.rfind('.');
        if (dot == std::string_view::npos || dot + 1 == s.size()) return false;
        for (const char c : s.substr(dot + 1))
            if (c < '0' || c > '9') return false;
        s = s.substr(0, dot);
    }
    return !s.empty();
}

namespace {

// A temp file goes when nobody holds its lock and its writer is gone (or
// it is so old that its process number may have been given again). The
// lock is held while the file is deleted, so no writer takes it meanwhile.
int sweep(Folder& f, int* removed) {
    if (removed != nullptr) *removed = 0;
    std::vector<Entry> entries;
    if (const int e = f.list(entries); e != 0) return e;
    int count = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    for (const Entry& en : entries) {
        // Some file systems do not report a type; the fstat below settles those.
        if (!is_temp_name(en.name) || (en.type != DT_REG && en.type != DT_UNKNOWN)) continue;
        // O_NONBLOCK keeps the open from waiting on a pipe that happens to bear such a name. The
        // descriptor closes at the end of each round, which also gives the lock back.
        const Fd fd(::openat(f.fd(), en.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A writer holds this lock from make until its descriptor closes, so a busy file is
        // skipped without waiting.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (process_alive(temp_writer(en.name)) && now.tv_sec - st.st_mtime < kTempFileAge) continue;
        // Between the open and the lock the name may have passed to another file. Only if device
        // and inode still agree is the locked file the one that would be deleted.
        struct stat again {};
        if (f.stat(en.name, again) != 0 || again.st_ino != st.st_ino || again.st_dev != st.st_dev) continue;
        // A file that cannot be deleted is just not counted; the sweep goes on and still returns
        // 0.
        if (f.unlink(en.name) == 0) ++count;
    }
    if (removed != nullptr) *removed = count;
    return 0;
}

}  // namespace

int sweep_temp_files(std::string_view dos_folder, int* removed) {
    if (removed != nullptr) *removed = 0;
    Folder f;
    if (const int e = f.open(dos_folder); e != 0) return e;
    return sweep(f, removed);
}

int sweep_temp_files_path(const fs::path& folder, int* removed) {
    if (removed != nullptr) *removed = 0;
    Folder f;
    if (const int e = f.open_path(folder); e != 0) return e;
    return sweep(f, removed);
}

// ----------------------------------------------------------- Replacement

int Replacement::begin(std::string_view dos_target, mode_t mode) {
    // Drops an unfinished replacement first, so one object can serve several targets in turn.
    abort();
    DosParts p;
    if (const int e = dos_split(dos_target, p); e != 0) return e;
    if (p.null_device) {
        if (const int e = fault(Call::open, "NUL"); e != 0) return e;
        fd_.reset(::open(kNullDevice.data(), O_WRONLY | O_CLOEXEC));
        if (!fd_) return errno;
        null_device_ = true;
        shown_ = kNullDevice;
        return 0;
    }
    if (p.names.empty()) return EISDIR;
    Spot s;
    bool there = false;
    if (const int e = s.find(p.root, p.names); e != 0) return e;
    // A link as the target is itself replaced, but only one that stays in the drive.
    if (const int e = settle(s, p, there); e != 0) return e;
    // After settle this is the stored spelling of an existing target, so the commit replaces that
    // entry.
    target_ = s.name();
    shown_ = s.shown();
    // The folder stays open until the end, so temp file and target remain in the same folder even
    // if its path is renamed meanwhile.
    if (const int e = s.take_folder(folder_); e != 0) return e;
    return make(mode);
}

int Replacement::begin_path(const fs::path& target, mode_t mode) {
    abort();
    target_ = target.filename().string();
    if (!plain_name(target_)) return EISDIR;
    // A bare file name has no parent and means the working directory.
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    folder_.reset(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) return errno;
    shown_ = target;
    return make(mode);
}

int Replacement::begin_in(const Folder& folder, const std::string& name, mode_t mode) {
    abort();
    if (folder.fd() < 0) return EBADF;
    if (!plain_name(name)) return EISDIR;
    // A duplicate of its own, so the Folder may be closed before the commit.
    folder_.reset(::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0));
    if (!folder_) return errno;
    target_ = name;
    shown_ = folder.shown() / name;
    return make(mode);
}

int Replacement::make(mode_t mode) {
    int e = fault(Call::open, target_);
    for (int attempt = 0; e == 0 && attempt < 3; ++attempt) {
        temp_ = temp_name(target_);
        // O_EXCL ensures that the file is new, never one that another writer is filling.
        const int fd = ::openat(folder_.get(), temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_.reset(fd);
            // Held while it is written; a file system without locks still
            // gets its file (the sweep then leaves it to its age).
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            forget_listings();
            return 0;
        }
        // EEXIST means a leftover with the same process number and count. The next round takes a
        // new count; after the third the error is returned.
        e = errno == EEXIST ? 0 : errno;
        if (e == 0 && attempt == 2) e = EEXIST;
    }
    // No file of ours exists at this point. A name left in temp_ would make a later abort delete
    // someone else's file.
    temp_.clear();
    folder_.reset();
    return e;
}

int Replacement::write(std::string_view bytes) {
    if (!fd_) return EBADF;
    return write_all(fd_.get(), bytes.data(), bytes.size(), target_);
}

int Replacement::keep_target_mode() {
    if (!fd_) return EBADF;
    if (null_device_) return 0;
    struct stat st {};
    // Without a target there is no mode to keep, and the temp file stays with the one given at the
    // start. A link is followed, so the mode is that of the file it leads to.
    if (::fstatat(folder_.get(), target_.c_str(), &st, 0) != 0) return 0;
    return set_mode(st.st_mode & 07777);
}

int Replacement::set_mode(mode_t mode) {
    if (!fd_) return EBADF;
    if (null_device_) return 0;
    return change_mode(fd_.get(), mode, target_);
}

int Replacement::commit(Sync to) {
    if (!fd_) return EBADF;
    if (null_device_) {
        abort();
        return 0;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    int e = to == Sync::to_disk ? sync(fd_.get(), target_) : 0;
    if (e == 0) e = fault(Call::rename, target_);
    if (e == 0) e = errno_of(::renameat(folder_.get(), temp_.c_str(), folder_.get(), target_.c_str()));
    if (e != 0) {
        // Removes the temp file; the old target is still in place.
        abort();
        return e;
    }
    // The temp name has become the target. Cleared first, so that abort only closes the
    // descriptors and does not try to delete it.
    temp_.clear();
    abort();
    forget_listings();
    return 0;
}

int Replacement::commit_as_link(Sync to) {
    if (!fd_) return EBADF;
    if (null_device_) {
        abort();
        return 0;
    }
    int e = to == Sync::to_disk ? sync(fd_.get(), target_) : 0;
    if (e == 0) e = fault(Call::link, target_);
    // Unlike a rename, a link fails with EEXIST when the target is there, so this commit only
    // creates and does not replace.
    if (e == 0) e = errno_of(::linkat(folder_.get(), temp_.c_str(), folder_.get(), target_.c_str(), 0));
    // Needed on success too: it removes the temp name and leaves the target as the file's name. On
    // failure it removes the file itself.
    abort();
    if (e == 0) forget_listings();
    return e;
}

void Replacement::abort() {
    // Must come before folder_ is closed, and happens while fd_ still holds the lock. With nothing
    // begun, the whole method has no effect.
    if (!temp_.empty() && folder_) ::unlinkat(folder_.get(), temp_.c_str(), 0);
    temp_.clear();
    fd_.reset();
    folder_.reset();
    null_device_ = false;
}

// ----------------------------------------------------------- the test seam

const char* call_name(Call c) {
    switch (c) {
        case Call::open: return "open";
        case Call::write: return "write";
        case Call::fsync: return "fsync";
        case Call::rename: return "rename";
        case Call::link: return "link";
        case Call::unlink: return "unlink";
        case Call::mkdir: return "mkdir";
        case Call::chmod: return "chmod";
    }
    return "?";
}

void set_fault_hook(FaultHook h) { hook() = std::move(h); }

// Shared between the plan and the hook's lambda, so a copy of the hook keeps it alive. The mutex
// guards the counters and the trail, as calls may come from several threads.
struct FaultPlan::State {
    FaultRule rule;
    mutable std::mutex m;
    uint64_t calls = 0;
    uint64_t failed = 0;
    std::vector<std::string> trail;
};

// With error 0 nothing fails; such a plan only counts and records the calls.
FaultPlan::FaultPlan() : FaultPlan(FaultRule{std::nullopt, 0, 0}) {}

FaultPlan::FaultPlan(FaultRule rule) : state_(std::make_shared<State>()) {
    state_->rule = rule;
    set_fault_hook([s = state_](const CallInfo& c) {
        std::lock_guard lock(s->m);
        if (s->rule.kind && *s->rule.kind != c.call) return 0;
        ++s->calls;
        s->trail.push_back(std::string(call_name(c.call)) + " " + std::string(c.name));
        // With kind write, nth 2 and error ENOSPC, the first write passes, the second fails and
        // the third passes again. With nth 0 every call of the kind fails.
        if (s->rule.error == 0 || (s->rule.nth != 0 && s->calls != s->rule.nth)) return 0;
        ++s->failed;
        return s->rule.error;
    });
}

// Takes out whatever hook is set, so only one plan may be in use at a time.
FaultPlan::~FaultPlan() { set_fault_hook(nullptr); }

uint64_t FaultPlan::calls() const {
    std::lock_guard lock(state_->m);
    return state_->calls;
}

uint64_t FaultPlan::failed() const {
    std::lock_guard lock(state_->m);
    return state_->failed;
}

// Returns a copy, which later calls do not change.
std::vector<std::string> FaultPlan::trail() const {
    std::lock_guard lock(state_->m);
    return state_->trail;
}

}  // namespace fsys
