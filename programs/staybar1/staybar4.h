// STAYBAR1's main program: one calculation run of a bracing position.
//
//   take the position over, fetch its input into "ARB1.", write the loads
//   bound from other positions into it (arb1_vor), run the calculation module
//   and wait for its end (Modrun), list the results (Staybara), mark the
//   position calculated, hand it back, and chain to "STAPEL" (output mode 2)
//   or the output program ("OUTQ").
//
// A failure never passes for a result: a fetch or update of "ARB1." that
// fails, a module that is missing, fails or times out, or a result that is
// missing or incomplete lists our own failure block, leaves the position
// unmarked, and the program ends non-zero after its chain.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/text.h"

// Our own failure blocks of the listing (mask file "STAYBARA.MSK").
inline constexpr int32_t kModuleMissing = 1091;
inline constexpr int32_t kModuleFailed = 1092;
inline constexpr int32_t kLoadMissing = 1095;
inline constexpr int32_t kInputNotUpdated = 1096;

// The longest wait for the module; SKD_MODUL_SB_TIMEOUT (seconds) lowers it.
inline constexpr int32_t kModuleTimeoutSeconds = 120;

[[noreturn]] void Staybar4();
// Writes the bound loads into "ARB1." ("Myd" from slot (1, 1, 2), "Nd" from
// (1, 2, 1)). The new file is made in memory and put beside the old one,
// then renamed over it; every other line stays as it was. status: 0, or
// kLoadMissing / kInputNotUpdated, when the old file stays; kLoadMissing
// also when the project test found a source of this chain still without
// reactions.
void arb1_vor(int32_t& status);
// Starts the module "Modul_SB.Pif" (the executable modul_sb of the program
// folder) hidden, in the current folder, after removing "ARB3." and
// "ARB3.TMP", and waits for its end. 0, kModuleMissing, or kModuleFailed (it
// could not start, ended non-zero or was ended at the time bound).
int32_t Modrun();
// Hands the command to the chaining and ends the program: status 0 after the
// chain of a good run, kExitFailure after a failed run or a failed chain.
[[noreturn]] void Stayend(const Text<30>& command, int32_t run_status);
