// Event polling on the program thread and the window procedures of the
// shell thread.
//
// Program thread: qwpump polls the posted-event record (platform/qwin/
// events.h); Reakbd reads one key, click or command for the open field;
// Lmtama and Lmtast are the simple waits; Lmdrag, reamau and qwmouse follow
// the mouse; wdelay waits whole seconds; Belmsk beeps.
//
// Shell thread: a shell hands every key message of the graphics child to
// child_window_message and every menu command of the frame to
// frame_window_command. Commands that need no program (copy, paste through
// the clipboard layer, help, the calculator, the about box, the project
// dialog, the load-transfer dialog) run there; everything else is posted.
//
// The mouse state lives in skd_mqw: mouse_switch (a mouse is used), the
// mouse position mouse_x/mouse_y in pixels of the text area, clamped to
// 0..text_right and 0..text_bottom (640 x 350 when no set-up ran), the last
// reported position, the click state, the cursor cell and the
// click-consumed flag.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "incl/loadcomm.h"
#include "platform/qwin/events.h"
#include "platform/qwin/headless_events.h"
#include "platform/win/text.h"

// --- program thread -------------------------------------------------------

// One poll: clears the record (events posted before are dropped), hands the
// exchange text (80 characters, copied up to its first NUL) to the shell
// thread and waits for an event. Returns 1 with an event: scan, character
// and kind out, and for an event with text (paste) the exchange text back;
// kind is the special word (20111) after a timer tick. Returns 0 when the
// wait ended without an event (the caller polls again). exchange must hold
// at least 81 characters; the text handed back ends with a NUL.
int32_t qwpump(int32_t& scan, int32_t& character, int32_t& kind, std::span<char> exchange);

// How long one qwpump waits before it returns 0.
void set_poll_timeout(std::chrono::milliseconds timeout);

// Reads one event for the open field (row and first column from mskcom,
// incl/mskcom.h; text or number field from mskcom.text_field; the number
// field's format from loadmenu.number_format). key out: the character code,
// 0 for a key without one (field input then reads skd_mqw.scan_code); for a
// click the end code (mskcom.end_code) and the mask state are set as well.
// text: the field text, length characters (at most its size); a paste puts
// the converted clipboard text into it.
//   timer tick         next pass (the clock is refreshed at every pass)
//   project switched   Esc (scan 27), project_changed := 1
//   rebind             the save hook Ippa and the rebind hook run, next pass
//   paste              text field: the text up to its NUL or the length,
//                      control characters as blanks; number field: read as
//                      a real (the system's decimal separator read as "."),
//                      written with the field's format; a text that does
//                      not read keeps the field; Enter follows
//   load reference     Enter; loadmenu.reference := 1 (-88) or -1 (-89)
//   row-25 click       columns 1-10 toggle clock and date (field stays
//                      open); 71-75 PgUp (scan 73, key 0); 76-80 end code
//                      1, mask state 2, key 0
//   mask click         right click: Enter (13); left click: mask state 2,
//                      end code 4 (5 when the open field is the status-line
//                      button at row 25 column 76), key 0
void Reakbd(int32_t& key, std::span<char> text, const int32_t& length);
template <std::size_t N>
void Reakbd(int32_t& key, Text<N>& text, const int32_t& length) {
    Reakbd(key, std::span<char>(text.data(), N), length);
}

// The choice list open at the field, as the event reader sees it. The
// choice-list routines install theirs with set_reakbd_list; without one no
// list is open.
class ReakbdList {
public:
    virtual ~ReakbdList() = default;
    // True while a list is open at the field (working list kind above 0).
    virtual bool open() const = 0;
    // Entry under a cell, 0 when none.
    virtual int32_t entry_at(int32_t row, int32_t column) const = 0;
    // The highlight follows the mouse to an entry.
    virtual void follow(int32_t entry) = 0;
    // An entry is chosen by a click (click true) or Enter. Returns the key
    // for Reakbd to return (13 ends the field) or -1 to read on.
    virtual int32_t choose(int32_t entry, bool click, bool repeated) = 0;
    // A click at the cursor cell beside the entries: 0 when it was not on
    // the scroll bar of a list that scrolls, 1 on the bar without a scroll
    // (the thumb, or nothing left to scroll), 2 when the list scrolls (an
    // arrow or beside the thumb): field input then returns to the program,
    // which supplies the entries of the new first visible entry.
    virtual int32_t bar_click() { return 0; }
};
void set_reakbd_list(ReakbdList* list);

// Runs when the rebind command came (after Ippa); empty does nothing.
void set_rebind_hook(std::function<void()> hook);

// Waits until a key is posted (mouse, timer and rebind kinds count as
// nothing) or, with a mouse, a button is down; the mouse position follows
// meanwhile. The key itself is not returned.
void Lmtama();
// The mouse button, with a hold test: a button down is read again after
// waits of 2 seconds, up to five times; 0 as soon as it is up; a button
// still down sets the click-consumed flag, so that later calls return at
// once while it stays down.
void Lmtast(int32_t& button);
// Waits n whole seconds of a monotonic clock (n 2 returns after 1 to 2
// seconds: the second in which it starts counts).
void wdelay(const int16_t& n);
// The clock of wdelay in milliseconds (monotonic) and the pause between
// its readings; tests install their own. Empty functions restore the
// defaults.
void set_wdelay_clock(std::function<int64_t()> now_ms, std::function<void()> pause);
// One mouse step: reamau, then the mouse position moves by dx, dy and is
// clamped to the text area.
void Lmdrag(int16_t& dx, int16_t& dy, int16_t& button);
// Movement since the last reported position and the button (from qwmouse);
// all 0 when qwmouse gives state 0.
void reamau(int16_t& dx, int16_t& dy, int16_t& button);
// Position and state from the last mouse message, or from the pointer
// state: 1 left button down, 2 right button (released, or pressed since the
// last query), 0 none, -1 a movement without the left button.
void qwmouse(int32_t& x, int32_t& y, int32_t& state);
// n beeps of the shell.
void Belmsk(const int32_t& n);

// --- shell thread ---------------------------------------------------------

// One window message of the graphics child: msg is the message id (256 key
// down, 258 character, 260 system key down, 262 system character, 0x113
// timer, 0x200.. mouse), wparam and lparam as the window system gives them.
// Returns 0 when the message was handled, 1 when it goes on to the shell's
// own handling.
inline constexpr int32_t msg_timer = 0x113;
int32_t child_window_message(int32_t msg, uint32_t wparam, int64_t lparam);

// One menu command of the frame (ids 108 to 127); 61536 is the close
// command of the system menu (posts Esc). Returns 0 when handled, 1 when the
// id is not the frame's.
int32_t frame_window_command(int32_t id);

// The window hook state that the window set-up hands over.
struct WindowHooks {
    int32_t attached = 0;
    Text<5> program_number;
    std::string plan_folder;
    void reset() { *this = WindowHooks{}; }
};
extern WindowHooks window_hooks;

// State of the project dialog, kept for the window procedures.
struct ProjectDialogState {
    char drive = ' ';           // the drive chosen (or shown)
    Text<39> name;              // the project name (DOS code page, NUL in column 39)
    int32_t number = 0;         // the project number
    int32_t switch_lock = 1;    // 1: the project may not be changed (button 3 disabled)
    std::string plan_folder;    // the window's current plan folder (DOS path)
    void reset() { *this = ProjectDialogState{}; }
};
extern ProjectDialogState project_dialog;

// The routines of the layers above that the input loop and the window
// procedures call. The program's hook set-up (install_program_hooks) puts
// the real ones in; an empty one does nothing.
struct InputHooks {
    // The save hook (Ippa, or the program's own): runs when the rebind
    // command comes, before the rebind hook.
    std::function<void()> save;
    // Menu command 119: the project dialog and the project switch.
    std::function<void()> project_command;
    // Lwwert: the text of one taken-over load for dialog 122 (at most 64
    // characters, DOS code page), from the reference, the unit kind, the
    // place in the exporting data, the factor, the value (the fixed value in,
    // the value found out) and the exporting position's path. Empty: the
    // text stays blank.
    std::function<void(int32_t reference, int32_t kind, int32_t support, int32_t load_case, int32_t reaction,
                       double factor, double& value, std::string_view source_path, Text<64>& text)>
        load_text;
};
InputHooks& input_hooks();

// Stores 0 or 1 into the project-switch lock word (project_dialog.
// switch_lock); any other value leaves it as it is. KALON1's position menu
// clears it while it waits for the user's choice: only then may dialog 113
// change the project.
void set_project_switch_lock(int32_t lock);

// Attaches the window procedures (menu 0: nothing happens). Sets the
// project-switch lock word (project_dialog.switch_lock) to 1.
void qwattach(int32_t menu, const Text<5>& program_number, std::string_view plan_folder);

// Forgets the note the key table keeps between messages (a new run).
void window_procedures_reset();

// How the help commands show a help file (its DOS path). Without a viewer
// the shell says that the help cannot be shown.
void set_help_viewer(std::function<void(const std::string& dos_path)> viewer);

// The headless shell's script feeds the record: the program thread's poll
// takes the next step when nothing is posted. Cells map to pixels by the
// text area of skd_mqw.
HeadlessEvents& install_headless_events(HeadlessShell& shell);
void remove_headless_events();

// Forgets a frame attached before (the set-up runs again).
void qwdestroy();

// The load-reference data block is loadcomm (incl/loadcomm.h).

// The load-transfer command (menu 120, Ctrl+L): the load-transfer dialog on
// the window's plan folder (the last position chosen is shown first when it
// lies there). Cancelled: nothing. Otherwise the block takes the binding and
// the field's number: the reference dialog 122 removed from the open field
// when it has the sign chosen (so field and block carry one number), else
// the smallest free number of that sign (Numfre, FieldHooks.free_references;
// negative for a fixed value); then Enter is posted with the load-reference
// kind (-89 and ready 120 for a fixed value, -88 and ready 121 for a
// reaction).
void load_transfer_command();

// The load-reference dialog 122 of a bound number field, opened from the
// program thread (shell fields in platform/qwin/shell.h). Its caption is
// text 1027 (positive reference) or 1028 (negative) of platform/res with the
// reference's absolute value in place of its placeholder; control 1025 shows
// the load the block describes (InputHooks.load_text). Button 1021 removes
// the binding: reference := 0 and the block's reference := 0. Button 1020
// runs the load-transfer dialog on the block's binding; when that changes
// the reference's sign, the reference becomes the smallest free number of
// the new sign (Numfre) and the block's reference follows. OK and the
// close button keep the binding.
void qwdlg122(int32_t& reference);
// The reference that dialog 122 showed last.
int32_t last_dialog122_reference();
// The caption of dialog 122 for a reference.
std::string dialog122_caption(int32_t reference);
