// Program chaining: a program ends by naming what runs next in a
// 30-character command.
//
// Kinds of command (Chaist):
//   blank first character, "ENDE" (columns 1-4), "START" (columns 1-5):
//       the project manager is brought to the front and the process ends
//       with status 0;
//   "OUTQ" (columns 1-4): the editor and print program Redak32 opens the
//       position's listing, or with "QW" in columns 5-6 the print list
//       "druck.lst"; in show-only mode (output mode nonzero) the project
//       manager is first offered the file as an MDI window;
//   "KVDZ" (columns 1-4): the project manager is started with the program
//       short name ("RZMAN.EXE /s " + short name);
//   anything else: the command itself is started as the next program.
//
// Every program is started through omnilib with a command line that omnilib
// splits at blanks; a folder or file argument that holds blanks is put in
// double quotes so that it stays one argument. An argument that itself holds
// a double quote cannot be passed and is refused with a message.
//
// The program short name comes from the program's record of "pronamew"
// (unit 1, path-table entry 4, record = columns 3-5 of the program number
// minus 64); the position name from the position state, converted to the
// window character set; the output mode from the print unit; the two flags
// from the chaining state (incl/chain_state.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/files/chaiet.h"
#include "incl/chain_state.h"
#include "platform/win/text.h"

// Ends the program with the chain: sets mask-state value 5 to 2, runs
// Chaist and ends the process, with status 0 when the next program was
// started (or the manager showed the file) and kExitFailure when omnilib
// could not start it, so that a failed chain never looks like success.
[[noreturn]] void Chai30(std::string_view command);

// Starts what the command names (see above). The manager commands end the
// process here (status 0). Otherwise returns 0 when a program was started
// or the manager showed the file, else the omnilib status of the failed
// start (omni_bad_argument when an argument could not be passed).
// A missing or unreadable "pronamew" or "cpr00000.000" is reported and ends
// the program as a failure.
int32_t Chaist(std::string_view command);

// The project folder for the editor call: drive letter of path-table entry
// 2, ":\", the project's folder name, "\"; length its length. The name is
// looked up in "cpr00000.000" of the product folder (the first 11
// characters of entry 2): the last "$NAME:" line (name from column 20)
// before the first "$PFAD:" line whose columns 20-22 equal columns 12-14 of
// entry 2. Returns 0 when found.
//
// When no such line pair exists, the name is blank, or the folder would not
// fit in 40 characters, the folder is the project folder that holds the plan
// folder (entry 2 without its last folder, e.g. "C:\SKELDAU\W1\"), or the
// product folder when that does not fit either; the result is then 1.
// A missing file ends the program through Openan.
int32_t Chaipf(Text<40>& folder, int32_t& length);
