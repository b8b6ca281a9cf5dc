// omnilib on Linux.
//
// Program starts: the first word of a command line names the program, e.g.
// "KALON2.EXE", "C:\SKELDAU\KALON2.EXE" or "Redak32.exe /s K1 /prj C:\Haus".
// Its DOS folder is dropped, the last extension removed and the rest lower
// cased: the executable "kalon2" in the program folder. The rest of the line is
// split on blanks into the argument vector; a double-quoted part is one
// argument (the quotes removed). The program is started with that vector
// directly (never through a shell), in a session of its own, so that it
// outlives the caller. A name that is not a plain file name (it holds "/", a
// ".." folder or a control character) or that has no executable in the
// program folder is reported through the shell as not available ("Das
// Programm ... ist nicht verfügbar.") and gives omni_not_available.
// run_ostrana_rechenkern starts the kernel the same way but waits for it to
// end, so that the caller can test the project again afterwards; its result
// is omni_ok when the kernel ended with exit code 0.
//
// Position locks: the file "lockNNNN.lck" (NNNN the position number, 4
// digits) in the plan folder. Line 1 holds the user name of the lock, the
// name the readers of the holder take; each further line names one holder,
// a process that took the lock: "host pid start" (the host name with the
// number of its process-id space after a colon, the process id, and the
// process's start time in clock ticks after boot, or a random number where
// /proc does not give it, so that a later process with the same id is
// another holder). Every line ends in a line feed.
//
// A lock belongs to one user and may have several holders of that user:
// - A take where there is no lock file writes the file with this holder
//   into a temporary file and links it into place, so the lock file never
//   exists without its content and two takes can never both make it.
// - A take of the user's own lock: by a process that holds it already, it
//   changes nothing (taking again is not a second hold; one release frees
//   it); by another process of the user, that process joins as a further
//   holder.
// - A take of another user's lock is refused, unless every holder of it is
//   a process of this host that has ended: that lock is left over, nobody
//   holds it (is_position_locked says 0), and the take replaces it.
// - A release removes this process's holder line, and the file with the
//   last holder: the lock stays while any holder keeps it, so one process's
//   release never frees a lock that another process of the user still
//   holds. A release by a process that is no holder, or whose user is not
//   the lock's, changes nothing (omni_not_held), nor does the release of a
//   lock that is gone (omni_ok).
// - A chain that runs away and comes back keeps its lock: after
//   keep_lock_across_chain the next program this process chains to is made
//   the holder of the kept lock in this process's place, once it has
//   started, so the lock never rests on an ended process meanwhile. That
//   program finds the locks it was handed in its environment
//   (SKD_CHAIN_LOCKS: for each lock its 4-digit number, its plan folder and
//   "|"), hands them on in turn when it keeps a lock across its own chain,
//   and gives them back with release_handed_locks; a chain that keeps
//   nothing tells the started program of no lock. A lock the started
//   program cannot be made holder of (it ended already, /proc does not tell
//   its start) stays with this process.
// Joining and releasing change the file under an exclusive flock on it and
// replace it by a rename (or remove it); the user name in it changes only
// when a left-over lock is taken, and a reader without the flock sees the
// old or the new file. Each change drops the holders that are ended processes of this host.
// Every step is taken in the plan folder as found below its drive and held
// open, on the lock file's exact name, never through a link. The files are
// not written out to the disk: a lock lost in a crash of the system named
// processes that are gone by then.
// A lock file whose content is not a name line followed by holder lines
// counts as held by another user; a file with the name alone has a holder
// nobody knows and stays held until a process of that user joins and
// releases it.
//
// Status of the lock routines: omni_bad_argument for a position outside 0 to
// 9999 or a plan folder that is empty, refused by the path mapping or not a
// folder; omni_io_error when the lock file cannot be read, written or
// removed (a read-only folder, a full disk; is_position_locked then gives
// locked = 1); omni_locked_by_other only when another user holds the lock
// (or the file's content counts as such, as above).
//
// modify_date: "dd/mm/yyyy hh:mm:ss" in local time, e.g. "21/12/2026 10:42:50"
// (the plan-record readers test for "/" in columns 3 and 6).
//
// RW_Page_dbs: the file "page_dbs" in the config folder, one line "a b".
//
// Single instance: flock on "<program>.lock" in the runtime folder, held
// for the life of this object (or until a chained program is started).
//
// Frame offsets TAB_N1 to TAB_N4 (pixels; a and b for the upper left corner,
// c and d for the lower right, as the frame routines add them):
//   resolution class 0, 1: TAB_N1 (3, 3, -3, -3)  TAB_N2 (3, -3)
//                          TAB_N3 (3, 2, -3, 2)   TAB_N4 (3, -2, -3, -2)
//   class 2 adds 1 to every magnitude, classes 3 and 4 add 2.
#pragma once

#include "platform/omnilib/omnilib.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct ProgramCommand {
    std::string program;             // executable file name: "kalon2"
    std::string word;                // the first word as written: "KALON2.EXE"
    std::vector<std::string> args;   // the arguments after it
};

// Splits a command line. nullopt with why filled when the line is empty, a
// quote is not closed or the program name is not a plain file name.
std::optional<ProgramCommand> parse_program_command(std::string_view command, std::string* why = nullptr);

// "lock0007.lck" for position 7; nullopt outside 0 to 9999.
std::optional<std::string> lock_file_name(int32_t plan);

// The fixed frame offsets described above.
std::array<int32_t, 4> frame_offsets(int32_t which, const FrameClass& frame);

class LinuxOmnilib : public Omnilib {
public:
    LinuxOmnilib();
    ~LinuxOmnilib() override;
    LinuxOmnilib(const LinuxOmnilib&) = delete;
    LinuxOmnilib& operator=(const LinuxOmnilib&) = delete;

    // Settings. Defaults: program folder $SKD_PROGRAM_DIR, else the folder of
    // /proc/self/exe; user name from the password entry of the effective
    // user, else $USER or $LOGNAME; config folder $XDG_CONFIG_HOME/skeldau,
    // else ~/.config/skeldau; runtime folder $XDG_RUNTIME_DIR/skeldau, else
    // /tmp/skeldau-<uid>; program name the file name of /proc/self/exe.
    void set_program_folder(const std::filesystem::path& folder);
    std::filesystem::path program_folder() const;
    void set_user_name(std::string name);
    void set_config_folder(const std::filesystem::path& folder);
    std::filesystem::path config_folder() const;
    void set_runtime_folder(const std::filesystem::path& folder);
    void set_program_name(std::string name);

    // The process started last by run_next_program or
    // run_next_windows_program (-1 when none), for callers that wait on it.
    pid_t last_started() const { return last_started_; }
    // Gives up the single-instance lock (done before a chained start).
    void release_instance_lock();

    int32_t run_next_program(std::string_view command) override;
    int32_t run_next_windows_program(std::string_view command) override;
    int32_t run_mdi_window(std::string_view path) override;
    int32_t run_ostrana_rechenkern(std::string_view command) override;
    int32_t set_foreground_rz_manager() override;
    int32_t aktualisieren_rz_manager() override;
    int32_t is_position_locked(int32_t plan, int32_t& locked, std::string_view plan_folder) override;
    int32_t lock_position(int32_t plan, std::string_view user, std::string_view plan_folder) override;
    int32_t unlock_position(int32_t plan, std::string_view plan_folder) override;
    void message_lock_position(WindowHandle frame) override;
    int32_t keep_lock_across_chain(int32_t plan, std::string_view plan_folder) override;
    void release_handed_locks() override;
    std::string get_name() override;
    int32_t is_projekt_schreibgeschuzt(std::string_view plan_file) override;
    void error_message_openan(std::string_view path, int32_t iostat) override;
    void error_message(std::string_view text) override;
    void mesbox(std::string_view text) override;
    int32_t message_temporary_speichern(WindowHandle window) override;
    int32_t temporary_speichern_dlg(WindowHandle owner, int32_t param) override;
    int32_t copyf(std::string_view source, std::string_view target) override;
    std::string modify_date(std::string_view path) override;
    int32_t rw_page_dbs(int32_t mode, int32_t& page_switch, int32_t& page_number) override;
    int32_t is_another_app_running() override;
    int32_t create_listen_der_eingabe_dialog(std::string_view program_code, WindowHandle frame,
                                             std::string& name) override;
    void center_window(WindowHandle window) override;
    int32_t about_dialog(WindowHandle owner, int32_t param) override;
    char decimal_separator() override;
    void tab_n(int32_t which, const FrameClass& frame, std::array<int32_t, 4>& offsets) override;

private:
    // Resolves and starts a command; wait: wait for the end (kernel).
    int32_t start(std::string_view command, bool wait);

    struct ChainLock {
        int32_t plan = 0;
        std::string folder;  // DOS path
        bool operator==(const ChainLock&) const = default;
    };
    // The locks the caller handed this process (read once).
    const std::vector<ChainLock>& handed_in();
    // The locks that the next chained start hands on.
    std::vector<ChainLock> handed_on() const;
    // Makes the started process the holder of the locks in this process's
    // place.
    void hand_on(pid_t child, const std::vector<ChainLock>& locks);

    std::filesystem::path program_folder_;
    std::string user_name_;
    std::filesystem::path config_folder_;
    std::filesystem::path runtime_folder_;
    std::string program_name_;
    int instance_fd_ = -1;
    pid_t last_started_ = -1;
    std::optional<std::vector<ChainLock>> handed_in_;
    std::vector<ChainLock> kept_;
    bool keep_ = false;  // the next chained start hands locks on
};
