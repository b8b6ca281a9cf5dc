// KALON1's position menu and two small screens of the main program.
//
// Mask is the first screen of KALON1: the project and what to do with a
// position. It prepares the position it hands to the main program (the
// hand-over file written, the work files fetched, the description in
// "arb0") and returns the menu state in kalon1.menu_state: 1 new
// calculation, 3 change or copy, 5 listing of the input, 9 and 10 the
// program entries, any other value of 11 and up is shown the menu again.
// Leaving the menu, the output of a position and the batch run end the
// program by chaining.
//
// Every screen of the menu is a mask of "..\HORZ.MSK":
//   19 the menu (p1 row, p2 base column of the project line; pull-down 1
//      the menu entries), 13 / 32 / 70 the headings of the new-position,
//      change-or-copy and output screens, 5 the position-name field (row
//      p1, column p2 + p4), 33 the copy panel, 7 the search list, -100 /
//      -101 / -104 the messages "not found", "name in use" and "copy name in
//      use".
//
// On entry the menu releases a position the user left in its input (Esc):
// the temporary-save question when the input reached a step, the load
// transfer's table, the position lock, and the claim of the position
// record (columns 96 to 145) when it still names this user.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "framework/project/batch.h"
#include "platform/win/text.h"

inline constexpr std::string_view kMenuMaskFile = "..\\HORZ.MSK";
inline constexpr int32_t kMenuMask = 19;
inline constexpr int32_t kNewHeadingMask = 13;
inline constexpr int32_t kChangeHeadingMask = 32;
inline constexpr int32_t kOutputHeadingMask = 70;
inline constexpr int32_t kNameFieldMask = 5;
inline constexpr int32_t kCopyPanelMask = 33;
inline constexpr int32_t kNotFoundMessage = -100;
inline constexpr int32_t kNameInUseMessage = -101;
inline constexpr int32_t kCopyInUseMessage = -104;

// What the menu needs of the rest of KALON1 and of the end of the program;
// each has a default. Tests replace them.
struct MaskHooks {
    // Ends the program with the chain command (default: Endmsk, then
    // Chai30).
    std::function<void(std::string_view command)> chain;
    // The temporary-save question; 1 confirmed (default:
    // open_temporary_save_dialog).
    std::function<int32_t()> temporary_save_question;
    // The temporary save (default: ippa).
    std::function<void()> save;
    // The batch run over one position (choice 3): true when the run was
    // handed on by a chain, false when the user left it and the menu is
    // shown again (default: Stapeiqw).
    std::function<bool()> batch_run;
    // The search list for a name with "*" or "?": the chosen name and
    // number, and the list's end code in nav (default: Posss, single
    // choice).
    std::function<void(int32_t& count, Text<16>& name, int32_t& number, int32_t& built, int32_t menu_state,
                       const Text<5>& type, int32_t& nav)>
        search_list;
};
MaskHooks& mask_hooks();
void reset_mask_hooks();

// The position menu (see above).
void Mask();

// The current position handed on to a program that runs on it, as for the
// output of a position: the names of its data files 001 to 003 and the name
// stem, the hand-over file (1 in line 5, KALON1's own program file name as
// position path), "arb1" fetched anew from data file 001 (a work file left
// from another position removed first) and the work files of the list.
void hand_over_current_position();

// The batch control file for the current position with everything else as
// held: the batch print mode, print parameters 1 to 20 and the batch values
// of the print unit, the integers, reals and step counters of the start-up,
// the position's number, name, titles and data file 001, KALON1's own
// program file name, the footer lines 1 and 2 and batch flag 0. The caller
// sets the batch mode and what its step changes.
BatchControl held_batch_control();
// Writes it into "STAPCOM" of the program folder (Openan "OLD": a missing
// file ends the program) and keeps it as the state of the run. Returns the
// status of Sstapcom.
int32_t write_stapcom(BatchControl& batch);

// The copy panel: a raised panel of 2 rows by 34 columns at (row, col)
// with the title centred over its first 34 characters on a dashed line,
// and on its second row the first 11 characters of the label and the
// position name. The two 50-character texts and the second 80-character
// line are not used.
void Mask0(const int32_t& col, const int32_t& row, const Text<16>& name, const Text<50>& title,
           const Text<50>& unused1, const Text<50>& unused2, const Text<80>& label, const Text<80>& unused3);

// The progress box of the input-data listing: counter 3 clears row 11
// from column 31 over 28 cells; a counter other than 1, 2 and 3 opens the
// box (the date in the status line's clock field, a window of 8 rows by 42
// columns at row 5, column 19, the mask, the position name in a sunken
// field at row 8, column 32) and becomes 1; then a blank and the text go
// into a sunken field of 27 cells at row counter + 9, column 32.
void Listwin(const Text<12>& mask_file, const int32_t& mask, const Text<25>& text, int32_t& counter);

// The start on a position that the project manager named (the argument,
// 16 characters in the DOS code page): opens it for a change (menu state 3;
// 5 in a batch run, for the listing), or, when the manager asked for a new
// position, runs the new-position screens for that name ("XXXXXXXXXXXXXXXX"
// proposes none) and writes kNewPositionMarker over the argument. A second
// call after a new position, or after the user left the input with Esc,
// ends the run (the position released as the menu releases it). A name the
// plan does not hold ends the program with " POSITION NICHT VORHANDEN" and
// the failure status, without a chain.
void Modifi(Text<16>& argument);
// Ends a run started on a position as the status says, without the input
// finished: the position is released as a position left in its input at
// once (no temporary save is offered), the screen is cleaned up, and there
// is no chain.
[[noreturn]] void end_position_run(int32_t status);
// Written over the argument once the new position is made: a text no
// position name can be (names with "*" are refused).
inline constexpr std::string_view kNewPositionMarker = "*ANGELEGT*";
