// KALON2: the calculation run of the thermal-insulation verification on the
// position that the hand-over file names. It takes the position over,
// fetches its work file, lists the input data and the results into the
// position's listing (data file 003), writes the form-sheet data file
// ".300", marks the position calculated (mark 3 of its plan record), hands
// the position back and chains to the batch program ("STAPEL", output mode
// 2) or the editor on the listing ("OUTQ").
//
// Files (path-table entry 2 is the plan folder, entry 4 the work folder):
//   "arbi"  (entry 4)  read at the start, written back at the end;
//   "arb1"  (entry 4)  removed, then fetched from data file 001;
//   listing (entry 2)  the first hand-over name, e.g. "dat0012.003";
//   ".300"             the third hand-over name with ".300", in the folder
//                      of the first hand-over path;
//   "PLANN" (entry 2)  the position's record, mark 3 := "1".
// The listing and the ".300" file are written beside the old files (as the
// file layer's temp files, ".dat0012.003.PID.0.tmp") and renamed over them
// once both are complete; a run that fails leaves both old files and
// removes its own.
//
// Every run that cannot list the position ends the same way: a message, no
// listing, the ".300" file and the plan record untouched, the position's
// lock released and a non-zero exit status; in a batch run (output mode 2)
// the batch program "STAPEL" is started before that end, so that the batch
// goes on. A work file older than version 11 gets message -135 and the
// chain "KALON0".
#pragma once

#include <cstdint>
#include <string>

#include "framework/project/inialr.h"
#include "incl/compos.h"

// Answers of Kaloar.
inline constexpr int32_t kKaloarGoOn = 0;
// The file is older than version 11: message -135 was shown.
inline constexpr int32_t kKaloarTooOld = 1;
// Record 1 could not be read whole (missing, empty or short file) or its
// version is beyond what the loader reads: nothing shown.
inline constexpr int32_t kKaloarUnreadable = 2;

// Bytes of record 1 of the work file: 100 words, 100 reals, 3 x 12 characters.
inline constexpr std::size_t kWorkfileHeadBytes = 100 * 4 + 100 * 4 + 3 * 12;

// Message of a work file that cannot be listed (help stem "KALOSN").
inline constexpr int32_t kMsgKalon2Unreadable = -177;
// Message of a work file older than version 11.
inline constexpr int32_t kMsgKalon2TooOld = -135;

// The header KALON2 gives the start-up.
ProgramHeader kalon2_header();

// The name of the form-sheet data file: the first hand-over path up to its
// length, then the data-file stem of the third hand-over name ("dat", four
// digits, ".") with "300". Empty when the third name is not such a stem or
// the name would exceed 70 characters.
std::string form_sheet_file_name(const COMPOS& p);

// Writes the first line of the form-sheet data file on unit, in the Windows
// code page; the unit's status (iostat::unit_not_open without a file).
int32_t write_form_sheet_head(int32_t unit);

// Sets the help stem "KALOSN", reads record 1 of the work file open on the
// unit and tests its version (header word 90): flag kKaloarGoOn for 11 and
// 12, kKaloarTooOld for 10 or less (one beep and message -135 shown),
// kKaloarUnreadable otherwise.
void Kaloar(int32_t& flag, const int32_t& unit);

// Loads the work file "ARB1" into KALO as the input listing does and runs
// the heat-demand balance on the loaded data, so that the listed rows and
// the stored sums agree whatever balance the file held. status 0, or
// kKaloiRefused (KALO as it was, no balance).
void kalon2_load(int32_t& status);

// The main program; ends through Chai30 or as a failure.
[[noreturn]] void Kalo2();
