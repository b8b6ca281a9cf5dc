// omnilib: the maker's shared library that every program uses for chaining,
// position locks, the project manager, a few message boxes and dialogs, file
// copy and dates, the batch page values, the single-instance test and frame
// geometry.
//
// One interface (Omnilib), one instance current at a time (omnilib()), and the
// library's own names as free functions that forward to it. The Linux
// implementation is LinuxOmnilib (omnilib_linux.h), the test double
// RecordingOmnilib (omnilib_recording.h).
//
// Texts going in are the callers' DOS-code-page bytes; a text may be a whole
// fixed-length field or a trimmed, NUL-terminated buffer: everything from the
// first NUL on and trailing blanks are ignored (omni_text). Texts coming back
// through the free functions are padded with blanks to their field width.
// Status results are int32_t, 0 = success (the omni_* values below).
#pragma once

#include "platform/win/text.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// An opaque window handle as the programs pass it around (frame window,
// dialog). omnilib never dereferences it.
using WindowHandle = std::intptr_t;

inline constexpr int32_t omni_ok = 0;
inline constexpr int32_t omni_locked_by_other = 1;  // lock held by another user
inline constexpr int32_t omni_bad_argument = 2;     // path refused, number out of range, bad mode
inline constexpr int32_t omni_io_error = 3;         // a file could not be read or written
inline constexpr int32_t omni_not_available = 4;    // no such program in the program folder
inline constexpr int32_t omni_start_failed = 5;     // the program exists but could not be started
inline constexpr int32_t omni_not_held = 6;         // unlock: the lock names another user

// The record that TAB_N1 to TAB_N4 take: resolution class 0 to 4 (values
// outside are taken as 0) and the frame style (font kind).
struct FrameClass {
    int32_t resolution_class = 0;
    int32_t frame_style = 0;
};

// The text of a caller's field: up to its first NUL, without trailing blanks.
std::string_view omni_text(std::string_view s);

class Omnilib {
public:
    virtual ~Omnilib() = default;

    // Chaining. The caller ends after run_next_program and
    // run_next_windows_program whatever they return.
    virtual int32_t run_next_program(std::string_view command) = 0;
    virtual int32_t run_next_windows_program(std::string_view command) = 0;
    // Nonzero when the project manager shows the file itself.
    virtual int32_t run_mdi_window(std::string_view path) = 0;
    virtual int32_t run_ostrana_rechenkern(std::string_view command) = 0;

    // Project manager notifications.
    virtual int32_t set_foreground_rz_manager() = 0;
    virtual int32_t aktualisieren_rz_manager() = 0;

    // Position locks; plan_folder is the plan folder as a DOS path.
    // locked := 1 only when another user holds the lock.
    virtual int32_t is_position_locked(int32_t plan, int32_t& locked, std::string_view plan_folder) = 0;
    virtual int32_t lock_position(int32_t plan, std::string_view user, std::string_view plan_folder) = 0;
    virtual int32_t unlock_position(int32_t plan, std::string_view plan_folder) = 0;
    virtual void message_lock_position(WindowHandle frame) = 0;
    // A chain that runs away and comes back: the next program this process
    // chains to (run_next_program, run_next_windows_program) takes over the
    // lock of position plan (0: none of its own) and every lock that this
    // process was handed by the program that chained to it, as the holder in
    // this process's place. Only a lock this process holds, of its user, is
    // handed on. omni_bad_argument for a position or folder that cannot be
    // named.
    virtual int32_t keep_lock_across_chain(int32_t plan, std::string_view plan_folder) {
        (void)plan;
        (void)plan_folder;
        return omni_ok;
    }
    // Gives back the locks this process was handed and still holds.
    virtual void release_handed_locks() {}
    // The user name, trimmed (the wrapper pads it to 50).
    virtual std::string get_name() = 0;

    // Nonzero when the project of this plan file is write-protected.
    virtual int32_t is_projekt_schreibgeschuzt(std::string_view plan_file) = 0;

    // Messages; texts in the DOS code page.
    virtual void error_message_openan(std::string_view path, int32_t iostat) = 0;
    virtual void error_message(std::string_view text) = 0;
    virtual void mesbox(std::string_view text) = 0;
    // Temporary save question (dialog 112); nonzero = confirmed.
    virtual int32_t message_temporary_speichern(WindowHandle window) = 0;
    virtual int32_t temporary_speichern_dlg(WindowHandle owner, int32_t param) = 0;

    // Files. copyf: status 0 on success. modify_date: "" when the file is missing.
    virtual int32_t copyf(std::string_view source, std::string_view target) = 0;
    virtual std::string modify_date(std::string_view path) = 0;

    // The two batch-choice values: mode 1 reads them, 0 writes them.
    virtual int32_t rw_page_dbs(int32_t mode, int32_t& page_switch, int32_t& page_number) = 0;

    // Window.
    virtual int32_t is_another_app_running() = 0;
    // Input-list dialog of batch mode; name in and out (at most 16 characters).
    virtual int32_t create_listen_der_eingabe_dialog(std::string_view program_code, WindowHandle frame,
                                                     std::string& name) = 0;
    virtual void center_window(WindowHandle window) = 0;
    virtual int32_t about_dialog(WindowHandle owner, int32_t param) = 0;
    // The decimal separator of the user's locale.
    virtual char decimal_separator() = 0;
    // Frame offsets: which 1 to 4 (TAB_N1 ... TAB_N4); TAB_N2 fills two.
    virtual void tab_n(int32_t which, const FrameClass& frame, std::array<int32_t, 4>& offsets) = 0;
};

// The version and date that the about box shows: the record of "versv"
// that its parameter names. The file lies in the program folder of the path
// table, which only the framework knows: it installs the reader. Without
// one, or when the record cannot be read, the box shows no version.
struct VersionRecord {
    std::string version;  // DOS code page, trimmed
    std::string date;
};
using VersionReader = std::function<bool(int32_t record, VersionRecord& out)>;
void set_version_reader(VersionReader reader);
bool read_version_record(int32_t record, VersionRecord& out);

// The current instance; by default a process-wide LinuxOmnilib.
Omnilib& omnilib();
// Not owning; nullptr restores the default.
void set_omnilib(Omnilib* o);

// The library's names.
int32_t Run_Next_Program(std::string_view command);
int32_t Run_Next_Windows_Program(std::string_view command);
int32_t Run_MDI_Window(std::string_view path);
int32_t Run_Ostrana_Rechenkern(std::string_view command);
int32_t SetForeground_SkeldauRZManager();
int32_t Aktualisieren_SkeldauRZManager();
int32_t IsPositionLocked(int32_t plan, int32_t& locked, std::string_view plan_folder);
int32_t LockPosition(int32_t plan, std::string_view user, std::string_view plan_folder);
int32_t UnLockPosition(int32_t plan, std::string_view plan_folder);
// Our own: the chain's lock hand-on (Omnilib::keep_lock_across_chain,
// release_handed_locks).
int32_t keep_lock_across_chain(int32_t plan, std::string_view plan_folder);
void release_handed_locks();
void Message_LockPosition(WindowHandle frame);
void get_name(Text<50>& name);
int32_t Is_Projekt_Schreibgeschuzt(std::string_view plan_file);
void Error_Message_Openan(std::string_view path, int32_t iostat);
void Error_Message(std::string_view text);
void mesbox(std::string_view text);
int32_t Message_Temporary_Speichern(WindowHandle window);
int32_t TemporarySpeichernDlg(WindowHandle owner, int32_t param);
void copyf(std::string_view source, std::string_view target, int32_t& status);
void modify_date(std::string_view path, Text<25>& date);
int32_t RW_Page_dbs(int32_t mode, int32_t& page_switch, int32_t& page_number);
int32_t Is_Another_APP_Runing();
// name: in, the list name up to its NUL; out, the chosen name blank-padded.
int32_t Create_Listen_der_Eingabe_Dialog(std::string_view program_code, WindowHandle frame, Text<17>& name);
void Center_Window(WindowHandle window);
int32_t AboutSkeldauQuickWinDlg(WindowHandle owner, int32_t param);
void punkt_line(char& separator);
void TAB_N1(std::array<int32_t, 4>& offsets, const FrameClass& frame);
void TAB_N2(std::array<int32_t, 2>& offsets, const FrameClass& frame);
void TAB_N3(std::array<int32_t, 4>& offsets, const FrameClass& frame);
void TAB_N4(std::array<int32_t, 4>& offsets, const FrameClass& frame);
