// KALON1's main program and what belongs to it: the program header it hands
// to the start-up, the command-line rule, the two program entries of the
// position menu, the save hook ippa and the temporary-save dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/project/inialr.h"
#include "platform/win/text.h"

// The header of KALON1: program table "KALON1.EXE", "KALON2.EXE" and four
// blank entries, the title "WÄRMESCHUTZNACHWEIS WSVO '95" (DOS code page),
// action word "RECHNEN", program number and types "Q.407", version "4.50a"
// of "21.12.1992", print settings 16, 10, 0, 0, 16, start mode 0 and the
// long-name flag 2.
ProgramHeader kalon1_header();

// The command line: exactly one argument (args holds the program and its
// arguments) is a start on a position — called mode 1 and the position's
// name, the first 16 characters of the argument (an argument of up to 30
// characters is taken; characters beyond 16 are dropped). Any other count
// is called mode 0 and every argument is ignored.
struct Kalon1Call {
    int32_t called = 0;
    Text<30> argument;
    int32_t length = 0;
    Text<16> position;
};
Kalon1Call kalon1_call(const std::vector<std::string>& args);

// Registers the position menu's program entries 9 (" Datenbank") and 10
// (" Wärmebedarfsausweis"), each 28 characters with its number in columns
// 27 and 28.
void register_kalon1_entries();

// KALON1's save hook: the temporary-save marker, the work file "arb1"
// written with Klns, the position stored with Pabspr, the marker back to 0.
// "arb1" is opened "UNKNOWN", so that the temporary save of a new position,
// whose work file does not exist yet, stores the input instead of ending
// the program.
void ippa();

// Dialog 112 (the temporary save) over the frame window; 1 when the user
// confirms it, else 0.
int32_t open_temporary_save_dialog();

// The unit of the work file "arb1" (opened and closed within one step).
int32_t kalon1_work_unit();

// KALON1's main program: the start-up with the header, the catalogue check,
// the program entries, then the loop on the menu state — the position menu
// (or, started on a position, Modifi; one stored change ends such a run
// with a blank chain; a work file that the loader refuses, for the input
// or the listing, ends it with the failure status, where the menu shows
// itself again), the input sequence
// and the store, the input-data listing chained to the editor ("OUTQ.EXE"),
// the component database ("KMP.EXE"), the heat-demand certificate program
// ("KALO.EXE", started at once; a start that fails ends with the failure
// status). It never returns: every way out ends the process.
[[noreturn]] void Kalo1();

// The input-data listing of the current position into its data file 003
// (menu state 5), with the progress box; false when the work file could
// not be loaded (the message was shown and nothing is chained).
bool kalon1_listing();
