/*
 * Routes each library call through record, which logs the name and arguments and then picks the
 * scripted number to answer with. The methods differ in what they do with that number: some return
 * it, some hand it out as a flag, and those that return a text or nothing drop it. A test scripts
 * results first, runs the code under test and then reads the log. The log, the queues and the
 * fixed answers are keyed by the same name strings, so a script entry with a different spelling is
 * never found.
 */
#include "platform/omnilib/omnilib_recording.h"

#include "platform/omnilib/omnilib_linux.h"

namespace {

std::string num(int64_t v) { return std::to_string(v); }
std::string txt(std::string_view s) { return std::string(omni_text(s)); }

}  // namespace

void RecordingOmnilib::push_result(const std::string& name, int32_t value) { queued_[name].push_back(value); }

void RecordingOmnilib::set_result(const std::string& name, int32_t value) { fixed_[name] = value; }

// Returns copies of the matching entries in call order, so later calls don't change the result.
// Names must match in full: after tab_n(1, ...) a search for "TAB_N1" finds the call, "TAB_N"
// finds nothing.
std::vector<OmniCall> RecordingOmnilib::calls(const std::string& name) const {
    std::vector<OmniCall> r;
    for (const auto& c : calls_) {
        if (c.name == name) r.push_back(c);
    }
    return r;
}

std::size_t RecordingOmnilib::count(const std::string& name) const { return calls(name).size(); }

// Drops the log and the script but leaves the public members alone: user_name, date_text and the
// page store keep the values a test gave them.
void RecordingOmnilib::clear() {
    calls_.clear();
    queued_.clear();
    fixed_.clear();
}

// With 5 and 7 pushed and 3 set for "copyf", four calls return 5, 7, 3 and 3. The call is logged
// before its answer is chosen, so calls answered with a failure are in the log too.
int32_t RecordingOmnilib::record(const std::string& name, std::vector<std::string> args) {
    calls_.push_back(OmniCall{name, std::move(args)});
    auto q = queued_.find(name);
    // A used-up queue stays in the map as an empty deque, so finding the name isn't enough;
    // front() on an empty deque is undefined.
    if (q != queued_.end() && !q->second.empty()) {
        const int32_t v = q->second.front();
        q->second.pop_front();
        return v;
    }
    auto f = fixed_.find(name);
    return f != fixed_.end() ? f->second : 0;
}

int32_t RecordingOmnilib::run_next_program(std::string_view command) {
    return record("Run_Next_Program", {txt(command)});
}

int32_t RecordingOmnilib::run_next_windows_program(std::string_view command) {
    return record("Run_Next_Windows_Program", {txt(command)});
}

int32_t RecordingOmnilib::run_mdi_window(std::string_view path) { return record("Run_MDI_Window", {txt(path)}); }

int32_t RecordingOmnilib::run_ostrana_rechenkern(std::string_view command) {
    return record("Run_Ostrana_Rechenkern", {txt(command)});
}

int32_t RecordingOmnilib::set_foreground_rz_manager() { return record("SetForeground_SkeldauRZManager", {}); }

int32_t RecordingOmnilib::aktualisieren_rz_manager() { return record("Aktualisieren_SkeldauRZManager", {}); }

int32_t RecordingOmnilib::is_position_locked(int32_t plan, int32_t& locked, std::string_view plan_folder) {
    // The scripted number becomes the flag, not the status, so a script can't make this call fail.
    locked = record("IsPositionLocked", {num(plan), txt(plan_folder)});
    return omni_ok;
}

int32_t RecordingOmnilib::lock_position(int32_t plan, std::string_view user, std::string_view plan_folder) {
    return record("LockPosition", {num(plan), txt(user), txt(plan_folder)});
}

int32_t RecordingOmnilib::unlock_position(int32_t plan, std::string_view plan_folder) {
    return record("UnLockPosition", {num(plan), txt(plan_folder)});
}

int32_t RecordingOmnilib::keep_lock_across_chain(int32_t plan, std::string_view plan_folder) {
    return record("keep_lock_across_chain", {num(plan), txt(plan_folder)});
}

void RecordingOmnilib::release_handed_locks() { record("release_handed_locks", {}); }

void RecordingOmnilib::message_lock_position(WindowHandle frame) { record("Message_LockPosition", {num(frame)}); }

std::string RecordingOmnilib::get_name() {
    // Recorded for the log only, but it still takes one value from a queue under this name.
    record("get_name", {});
    return user_name;
}

int32_t RecordingOmnilib::is_projekt_schreibgeschuzt(std::string_view plan_file) {
    return record("Is_Projekt_Schreibgeschuzt", {txt(plan_file)});
}

void RecordingOmnilib::error_message_openan(std::string_view path, int32_t iostat) {
    record("Error_Message_Openan", {txt(path), num(iostat)});
}

void RecordingOmnilib::error_message(std::string_view text) { record("Error_Message", {txt(text)}); }

void RecordingOmnilib::mesbox(std::string_view text) { record("mesbox", {txt(text)}); }

int32_t RecordingOmnilib::message_temporary_speichern(WindowHandle window) {
    return record("Message_Temporary_Speichern", {num(window)});
}

int32_t RecordingOmnilib::temporary_speichern_dlg(WindowHandle owner, int32_t param) {
    return record("TemporarySpeichernDlg", {num(owner), num(param)});
}

int32_t RecordingOmnilib::copyf(std::string_view source, std::string_view target) {
    return record("copyf", {txt(source), txt(target)});
}

std::string RecordingOmnilib::modify_date(std::string_view path) {
    record("modify_date", {txt(path)});
    return date_text;
}

int32_t RecordingOmnilib::rw_page_dbs(int32_t mode, int32_t& a, int32_t& b) {
    // The log holds a and b as the caller passed them, also for a read, because they are recorded
    // before being overwritten. A scripted failure returns next, leaving both the store and the
    // caller's variables untouched.
    const int32_t status = record("RW_Page_dbs", {num(mode), num(a), num(b)});
    if (status != omni_ok) return status;
    // Mode 1 reads the store into a and b, mode 0 writes them to it. Another mode, say 2, has been
    // logged by now and changes nothing.
    if (mode == 1) {
        a = page_switch;
        b = page_number;
    } else if (mode == 0) {
        page_switch = a;
        page_number = b;
    } else {
        return omni_bad_argument;
    }
    return omni_ok;
}

int32_t RecordingOmnilib::is_another_app_running() { return record("Is_Another_APP_Runing", {}); }

int32_t RecordingOmnilib::create_listen_der_eingabe_dialog(std::string_view program_code, WindowHandle frame,
                                                            std::string& name) {
    // The name is recorded as it came in, before list_name replaces it. The replacement doesn't
    // depend on the answer, so a scripted cancel changes the name as well when list_name is set.
    const int32_t answer = record("Create_Listen_der_Eingabe_Dialog", {txt(program_code), num(frame), txt(name)});
    if (!list_name.empty()) name = list_name;
    return answer;
}

void RecordingOmnilib::center_window(WindowHandle window) { record("Center_Window", {num(window)}); }

int32_t RecordingOmnilib::about_dialog(WindowHandle owner, int32_t param) {
    return record("AboutSkeldauQuickWinDlg", {num(owner), num(param)});
}

char RecordingOmnilib::decimal_separator() {
    record("punkt_line", {});
    return separator;
}

void RecordingOmnilib::tab_n(int32_t which, const FrameClass& frame, std::array<int32_t, 4>& offsets) {
    // The number is part of the recorded name, so each value of which has its own queue and count.
    // The offsets come from frame_offsets and can't be scripted.
    record("TAB_N" + num(which), {num(frame.resolution_class), num(frame.frame_style)});
    offsets = frame_offsets(which, frame);
}
