/*
 * Routes the library's free functions to the Omnilib that is current at the moment of the call.
 * The wrappers add little of their own: they turn the callers' fixed-width fields and out
 * parameters into the interface's strings and return values, and back. Two pieces of shared state
 * stand behind them, the atomic instance pointer and the version reader. Both work unset: a null
 * pointer selects the built-in Linux instance, and without a reader read_version_record() answers
 * false.
 */
#include "platform/omnilib/omnilib.h"

#include "platform/omnilib/omnilib_linux.h"

#include <atomic>

// The cut at the NUL comes before the trim, so blanks in front of the NUL go as well: "AB  ", NUL,
// "xy" gives "AB". The result is a view, so the caller's buffer must outlive it.
std::string_view omni_text(std::string_view s) {
    const auto nul = s.find('\0');
    if (nul != std::string_view::npos) s = s.substr(0, nul);
    return text_trim_right(s);
}

namespace {

// Built on first use, so a program that installs its own instance before the first call never
// constructs this one.
LinuxOmnilib& builtin_omnilib() {
    static LinuxOmnilib o;
    return o;
}

// Null stands for the built-in instance. The atomic covers the pointer alone; the object it names
// must live until another is set.
std::atomic<Omnilib*> current_omnilib{nullptr};

}  // namespace

Omnilib& omnilib() {
    Omnilib* o = current_omnilib.load();
    return o != nullptr ? *o : builtin_omnilib();
}

void set_omnilib(Omnilib* o) { current_omnilib.store(o); }

int32_t Run_Next_Program(std::string_view command) { return omnilib().run_next_program(command); }

int32_t Run_Next_Windows_Program(std::string_view command) { return omnilib().run_next_windows_program(command); }

int32_t Run_MDI_Window(std::string_view path) { return omnilib().run_mdi_window(path); }

int32_t Run_Ostrana_Rechenkern(std::string_view command) { return omnilib().run_ostrana_rechenkern(command); }

int32_t SetForeground_SkeldauRZManager() { return omnilib().set_foreground_rz_manager(); }

int32_t Aktualisieren_SkeldauRZManager() { return omnilib().aktualisieren_rz_manager(); }

int32_t IsPositionLocked(int32_t plan, int32_t& locked, std::string_view plan_folder) {
    return omnilib().is_position_locked(plan, locked, plan_folder);
}

int32_t LockPosition(int32_t plan, std::string_view user, std::string_view plan_folder) {
    return omnilib().lock_position(plan, user, plan_folder);
}

int32_t UnLockPosition(int32_t plan, std::string_view plan_folder) {
    return omnilib().unlock_position(plan, plan_folder);
}

int32_t keep_lock_across_chain(int32_t plan, std::string_view plan_folder) {
    return omnilib().keep_lock_across_chain(plan, plan_folder);
}

void release_handed_locks() { omnilib().release_handed_locks(); }

void Message_LockPosition(WindowHandle frame) { omnilib().message_lock_position(frame); }

void get_name(Text<50>& name) { name.assign(omnilib().get_name()); }

int32_t Is_Projekt_Schreibgeschuzt(std::string_view plan_file) {
    return omnilib().is_projekt_schreibgeschuzt(plan_file);
}

void Error_Message_Openan(std::string_view path, int32_t iostat) { omnilib().error_message_openan(path, iostat); }

void Error_Message(std::string_view text) { omnilib().error_message(text); }

void mesbox(std::string_view text) { omnilib().mesbox(text); }

int32_t Message_Temporary_Speichern(WindowHandle window) { return omnilib().message_temporary_speichern(window); }

int32_t TemporarySpeichernDlg(WindowHandle owner, int32_t param) {
    return omnilib().temporary_speichern_dlg(owner, param);
}

void copyf(std::string_view source, std::string_view target, int32_t& status) {
    status = omnilib().copyf(source, target);
}

void modify_date(std::string_view path, Text<25>& date) { date.assign(omnilib().modify_date(path)); }

int32_t RW_Page_dbs(int32_t mode, int32_t& page_switch, int32_t& page_number) {
    return omnilib().rw_page_dbs(mode, page_switch, page_number);
}

int32_t Is_Another_APP_Runing() { return omnilib().is_another_app_running(); }

// The interface edits a std::string, so the field is reduced to its text first and written back
// afterwards. The write-back happens whatever the answer is, and at most 16 characters go into the
// 17 wide field.
int32_t Create_Listen_der_Eingabe_Dialog(std::string_view program_code, WindowHandle frame, Text<17>& name) {
    std::string n(omni_text(name.view()));
    const int32_t answer = omnilib().create_listen_der_eingabe_dialog(program_code, frame, n);
    name.assign(std::string_view(n).substr(0, 16));
    return answer;
}

void Center_Window(WindowHandle window) { omnilib().center_window(window); }

int32_t AboutSkeldauQuickWinDlg(WindowHandle owner, int32_t param) { return omnilib().about_dialog(owner, param); }

void punkt_line(char& separator) { separator = omnilib().decimal_separator(); }

void TAB_N1(std::array<int32_t, 4>& offsets, const FrameClass& frame) { omnilib().tab_n(1, frame, offsets); }

// tab_n() takes an array of four, so a scratch array receives the result and its first two values
// are passed on.
void TAB_N2(std::array<int32_t, 2>& offsets, const FrameClass& frame) {
    std::array<int32_t, 4> o{};
    omnilib().tab_n(2, frame, o);
    offsets = {o[0], o[1]};
}

void TAB_N3(std::array<int32_t, 4>& offsets, const FrameClass& frame) { omnilib().tab_n(3, frame, offsets); }

void TAB_N4(std::array<int32_t, 4>& offsets, const FrameClass& frame) { omnilib().tab_n(4, frame, offsets); }

namespace {
// A function-local static exists as soon as it is first asked for, so a reader may be installed
// even during static initialization.
VersionReader& version_reader() {
    static VersionReader reader;
    return reader;
}
}  // namespace

void set_version_reader(VersionReader reader) { version_reader() = std::move(reader); }

// Clearing the record first means that without a reader the caller gets empty texts instead of
// those of an earlier call.
bool read_version_record(int32_t record, VersionRecord& out) {
    out = VersionRecord{};
    return version_reader() && version_reader()(record, out);
}
