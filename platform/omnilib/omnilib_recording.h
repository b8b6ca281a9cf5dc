// A test double of omnilib: records every call with its arguments and answers
// from scripted results instead of touching files, processes or the shell.
//
// Each call is recorded under the library's own name ("Run_Next_Program",
// "LockPosition", ...; the method for tab_n records "TAB_N1" to "TAB_N4"),
// texts as omni_text gives them, numbers and handles in decimal.
//
// Results: push_result(name, v) queues v for the next call of name;
// set_result(name, v) answers every later call when the queue is empty;
// otherwise 0. What the value means per call:
//   IsPositionLocked          the locked flag (the status is then 0)
//   copyf, RW_Page_dbs, ...   the status returned
//   dialogs                   the dialog's answer
// Texts come from the members below. RW_Page_dbs keeps the written values in
// memory and reads them back.
#pragma once

#include "platform/omnilib/omnilib.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

struct OmniCall {
    std::string name;
    std::vector<std::string> args;
};

class RecordingOmnilib : public Omnilib {
public:
    std::string user_name = "tester";
    std::string date_text = "01/02/2024 10:20:30";
    char separator = '.';
    std::string list_name;          // create_listen_der_eingabe_dialog's answer when not empty
    int32_t page_switch = 0;        // RW_Page_dbs store
    int32_t page_number = 0;

    void push_result(const std::string& name, int32_t value);
    void set_result(const std::string& name, int32_t value);

    const std::vector<OmniCall>& calls() const { return calls_; }
    std::vector<OmniCall> calls(const std::string& name) const;
    std::size_t count(const std::string& name) const;
    void clear();

    int32_t run_next_program(std::string_view command) override;
    int32_t run_next_windows_program(std::string_view command) override;
    int32_t run_mdi_window(std::string_view path) override;
    int32_t run_ostrana_rechenkern(std::string_view command) override;
    int32_t set_foreground_rz_manager() override;
    int32_t aktualisieren_rz_manager() override;
    int32_t is_position_locked(int32_t plan, int32_t& locked, std::string_view plan_folder) override;
    int32_t lock_position(int32_t plan, std::string_view user, std::string_view plan_folder) override;
    int32_t unlock_position(int32_t plan, std::string_view plan_folder) override;
    int32_t keep_lock_across_chain(int32_t plan, std::string_view plan_folder) override;
    void release_handed_locks() override;
    void message_lock_position(WindowHandle frame) override;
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
    int32_t record(const std::string& name, std::vector<std::string> args);

    std::vector<OmniCall> calls_;
    std::map<std::string, std::deque<int32_t>> queued_;
    std::map<std::string, int32_t> fixed_;
};
