// The file layer under every DOS path: opening, making, replacing, linking,
// renaming and deleting files, and listing folders, each in one walk that
// also checks the path (platform/win/beneath.h). A path is resolved from a
// descriptor of its drive's folder and every change is made relative to a
// descriptor of the folder that holds the file, so a folder swapped for a
// link to somewhere else between the check and the change cannot lead
// outside the drive. Names match as dos_map matches them (dospath.h).
//
// Every routine answers errno-style: 0, or the error number. A path the DOS
// rules refuse gives EINVAL, ENODEV or EXDEV, one that leads outside through
// a link EXDEV, a loop of links ELOOP (refused() tells these apart). As in
// dos_map, that holds also for a link as the last name, which a routine
// that acts on the name itself (unlink, rename, link, Replacement) would
// not follow.
//
// Temp files. A file that is replaced is written as a temp file beside it,
// ".<name>.<process>.<count>.tmp", and renamed over it (Replacement). Its
// writer holds an exclusive flock on the temp file while it is written, so
// sweep_temp_files() at a later start removes the temp files that a killed
// writer left, and never one that a live writer holds.
//
// The test seam. Before each file-changing call (an open for writing or
// making, a write or truncation, an fsync, a rename, a link, an unlink, a
// mkdir, a change of mode) the layer asks the fault hook, when one is set;
// an answer other than 0 fails that call with that error number, and the
// call is not made. Without a hook (the default) nothing is asked. FaultPlan
// is the usual hook: it counts the calls and fails call number N, or every
// call of a kind. To try every call of an operation: run it once under a
// counting plan, then once for each N from 1 to the count with a plan that
// fails call N. The removal of a temp file after a failed step is not
// counted and cannot fail that way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/win/beneath.h"

namespace fsys {

// True for the answers that mean the path itself was refused.
bool refused(int err);

// 0 when the DOS path can be used at all (the DOS rules only; nothing on
// disk is looked at).
int check(std::string_view dos_path);

// Opens a DOS path with open(2)'s flags (O_RDONLY, O_WRONLY or O_RDWR, with
// O_CREAT, O_EXCL, O_TRUNC, O_APPEND, O_NONBLOCK, O_NOFOLLOW) and mode;
// O_CLOEXEC is always added. A final link is followed while it stays in the
// drive. shown: the Linux path as found, for messages.
int open(std::string_view dos_path, int flags, mode_t mode, Fd& out, fs::path* shown = nullptr);
// The same for a Linux path, plainly (no drive to stay in); through the seam.
int open_path(const fs::path& path, int flags, mode_t mode, Fd& out);

// The status of the file a DOS path names (a final link followed).
int stat(std::string_view dos_path, struct stat& out);
bool exists(std::string_view dos_path);
// Deletes a file (or a link itself).
int unlink(std::string_view dos_path);
// Renames a file; the target, when there, is replaced.
int rename(std::string_view from, std::string_view to);
// A second name for a file; EEXIST when the new name is there.
int link(std::string_view from, std::string_view to);
int mkdir(std::string_view dos_path, mode_t mode = 0777);
// Makes a folder and the missing ones above it; 0 also when it is there.
// ENOTDIR when the path (or a folder on the way) is another file.
int mkdirs(std::string_view dos_path, mode_t mode = 0777);

// Transfers on a descriptor, through the seam; name only tells the seam
// which file. write_all and write_at write everything or fail.
int write_all(int fd, const void* data, std::size_t n, std::string_view name = {});
int write_at(int fd, int64_t pos, const void* data, std::size_t n, std::string_view name = {});
int truncate(int fd, int64_t length, std::string_view name = {});
int sync(int fd, std::string_view name = {});
int change_mode(int fd, mode_t mode, std::string_view name = {});

// A folder held open: listed, its entries looked at and deleted by name.
class Folder {
public:
    int open(std::string_view dos_path);
    int open_path(const fs::path& path);
    int fd() const { return fd_.get(); }
    const fs::path& shown() const { return shown_; }
    int list(std::vector<Entry>& out) const;
    // The entry itself (a link is not followed).
    int stat(const std::string& name, struct stat& out) const;
    // Opens an entry by its name as stored, with open(2)'s flags as
    // fsys::open takes them; a link is never followed (ELOOP).
    int open_file(const std::string& name, int flags, mode_t mode, Fd& out) const;
    int unlink(const std::string& name);

private:
    Fd fd_;
    fs::path shown_;
};

// Removes in a folder the temp files of the layer's naming that no live
// writer holds: a non-blocking flock on the file succeeds and the process
// its name gives is gone from this host (or the file is more than a minute
// old). removed: how many went.
int sweep_temp_files(std::string_view dos_folder, int* removed = nullptr);
int sweep_temp_files_path(const fs::path& folder, int* removed = nullptr);
// Whether a file name is one of the layer's temp files.
bool is_temp_name(std::string_view name);

enum class Sync { to_disk, none };

// A file replaced through a temp file beside it. begin() makes the temp
// file (held by this object), write() fills it, commit() renames it over
// the target; until then, and after any failure, the target is unchanged.
// Dropping the object without commit() removes the temp file.
class Replacement {
public:
    Replacement() = default;
    ~Replacement() { abort(); }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The target as a DOS path (its folder must exist; a link as the target
    // must stay in the drive and is itself replaced) or as a Linux path.
    // mode: of the new file, less the umask.
    int begin(std::string_view dos_target, mode_t mode = 0666);
    int begin_path(const fs::path& target, mode_t mode = 0666);
    // The target as an entry of a folder held open, by its name as stored.
    int begin_in(const Folder& folder, const std::string& name, mode_t mode = 0666);

    int fd() const { return fd_.get(); }
    const fs::path& shown() const { return shown_; }
    int write(std::string_view bytes);
    // Gives the new file the mode bits of the target when there is one.
    int keep_target_mode();
    int set_mode(mode_t mode);
    // Renames over the target, after writing the new file out to the disk
    // (Sync::to_disk), so that also a crash of the system leaves the old
    // file or the new one; Sync::none leaves that to the system (a killed
    // program still leaves the old file or the new one) and saves the wait.
    int commit(Sync sync = Sync::to_disk);
    // Links the temp file as the target, which must not be there (EEXIST),
    // written out first as commit() does; the temp file goes in any case.
    int commit_as_link(Sync sync = Sync::to_disk);
    void abort();

private:
    int make(mode_t mode);

    Fd folder_;
    Fd fd_;
    std::string target_;
    std::string temp_;
    fs::path shown_;
    bool null_device_ = false;
};

// ----------------------------------------------------------- the test seam

enum class Call { open, write, fsync, rename, link, unlink, mkdir, chmod };
const char* call_name(Call c);

struct CallInfo {
    Call call;
    std::string_view name;  // the file's name, when the call knows it
};

// Answers 0 to let the call run, or the error number it fails with.
using FaultHook = std::function<int(const CallInfo&)>;
// Sets the hook (an empty one removes it). Set it while no other thread uses
// the layer.
void set_fault_hook(FaultHook hook);

struct FaultRule {
    std::optional<Call> kind;  // the calls counted: of this kind, or all
    uint64_t nth = 0;          // the counted call that fails (from 1); 0: every one
    int error = EIO;           // the error it fails with; 0: count only
};

// A hook that counts the file-changing calls and fails one of them (or all
// of a kind) as the rule says; set while the object lives.
class FaultPlan {
public:
    // Counts every file-changing call and fails none.
    FaultPlan();
    explicit FaultPlan(FaultRule rule);
    ~FaultPlan();
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    uint64_t calls() const;   // counted so far
    uint64_t failed() const;  // failed so far
    // Kind and name of every counted call, in order ("rename dat0001.001").
    std::vector<std::string> trail() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace fsys
