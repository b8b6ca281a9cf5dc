// The hand-over file "arbi" and position locking. A program that hands its
// position on writes "arbi" with Plsir (and releases its lock); the next one
// reads it with Pllir when it takes the position over (and locks it).
// Ldatena and Sdatena fetch and store the position's first work file around
// an input pass.
//
// "arbi": formatted text of 20 lines in the folder of path-table entry 4:
//    1 (20A1)     file flags              11 (A)  program type (5)
//    2 (15I5)     the 15 integers         12 (I5) type index
//    3 (15F10.3)  15 reals                13 (A)  version (5)
//    4 (I5)       position number         14 (A)  program title (50)
//    5 (I5)       an integer handed on    15-17 (A) three texts (14)
//    6 (A)        title 1 (50)            18 (80A) project path, its length
//    7 (A)        title 2 (50)            19 (80A) position path, its length
//    8 (A)        text (34)               20 (A)  text (14)
//    9 (A)        position name (16)
//   10 (A)        text (14): the name of data file 001
// Texts are written at their full width.
//
// Locking (plan-table flag 3): Pllir takes the lock in one step with
// omnilib's LockPosition and checks its answer. A position that another user
// holds is not taken over: the lock message, the clean-up and the start of
// "STAPEL" (the batch goes on), then the end as a failure. A project folder
// that cannot be used, a number outside the plan (no lock is made for it)
// and a lock that cannot be taken (a write-protected folder, a full disk)
// are reported as what they are and end the program as a failure. A lock this run took is given back by the
// hand-back, or at the end of a run that ends without one, so that a failed
// run leaves no lock behind.
//
// "arbi" is written beside the old file and renamed over it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "incl/compos.h"
#include "platform/win/text.h"

inline constexpr std::string_view kHandoverName = "arbi";

// Writes "arbi" (old, path index 4) on the unit and closes it; then, with
// locking on, releases the lock of the position. The project path (line 18)
// is path-table entry path_index (1 to 10) with its length, else the given
// path with the given length. Returns 0 or the I/O status of the write that
// failed; the old "arbi" is then unchanged (unless no file could be made
// beside it, when it is written in place). The lock is released either way;
// a release that cannot change the lock file (omni_io_error) is tried again
// at the end of the run (release_taken_lock).
int32_t Plsir(const int32_t& unit, const Text<16>& name, const int32_t& number, const int32_t& handed_on,
              const Text<20>& file_flags, const std::array<int16_t, 15>& ints, const std::array<float, 15>& reals,
              const Text<50>& title1, const Text<50>& title2, const Text<34>& text34, const Text<14>& text14,
              const Text<5>& type, const Text<5>& version, const Text<50>& program_title,
              const std::array<Text<14>, 3>& names14, const int32_t& type_index, const int32_t& path_index,
              const int32_t& project_path_len, const Text<80>& project_path, const int32_t& position_path_len,
              const Text<80>& position_path, const Text<14>& line20);

// Reads "arbi" on the unit (integer 13 becomes 4, the reals are not filled,
// titles and names are cut before their first control character; title 1
// then ends with "." in column 50), closes it and, with locking on, makes
// the project path entry 2 and locks the position. A missing line 20 leaves
// its text and length as they were. A file that ends before line 19, or a
// number that cannot be read, is reported and ends the program as a failure,
// as does a lock that cannot be taken (see above).
void Pllir(const int32_t& unit, Text<16>& name, int32_t& number, int32_t& handed_on, Text<20>& file_flags,
           std::array<int16_t, 15>& ints, std::array<float, 15>& reals, Text<50>& title1, Text<50>& title2,
           Text<34>& text34, Text<14>& text14, Text<5>& type, Text<5>& version, Text<50>& program_title,
           std::array<Text<14>, 3>& names14, int32_t& type_index, int32_t& project_path_len, Text<80>& project_path,
           int32_t& position_path_len, Text<80>& position_path, int32_t& line20_len, Text<14>& line20);

// The same on a position state (every field of the hand-over).
int32_t handover_write(const int32_t& unit, const COMPOS& p, const int32_t& path_index);
void handover_read(const int32_t& unit, COMPOS& p);
// The same into a copy of the hand-over's fields, for a program that has
// taken its position over already: no lock, no path-table entry and no
// print setting changes; a file that cannot be read ends the program as
// above.
void handover_read_copy(const int32_t& unit, COMPOS& p);

// Fetches data file 001 of the current position into the work file "arb1"
// (with locking on the position name is shown first). status: 0, or
// datu_missing when the position has no data file 001 yet (a new position:
// nothing is copied, the caller may make a fresh work file). A fetch that
// fails otherwise is reported and ends the program as a failure: the
// take-over does not go on with a work file that is not the position's.
void Ldatena(int32_t& status);
// Stores "arb1" back as data file 001. status: the copy's status (0 success).
void Sdatena(int32_t& status);

// Gives back the position lock that this run took in Pllir and has not
// handed back; nothing when it holds none. The lock is noted only as taken
// by this run, so another holder's lock is never touched.
// The locks that the program which chained to this run handed it (see
// keep_taken_lock_across_chain) are given back with it.
void release_taken_lock();

// For a chain that runs away to another position and is to come back: the
// program that the next chain starts takes over the lock this run took and
// those this run was handed, so that no other user takes the position
// meanwhile. The chain back hands them on again; the run that takes the
// position over again holds its lock as its own. A failure end before the
// chain still gives them back.
void keep_taken_lock_across_chain();

// What the hand-over needs of other units; each has a default.
struct HandoverHooks {
    // The screen clean-up before the program ends (default: Endmsk).
    std::function<void()> endmsk;
    // Starts the next program after a refused take-over (default: Chaist;
    // the run then ends as a failure).
    std::function<void(std::string_view command)> chain;
    // Shows a text in the sunken name field of the status line, row 25
    // columns 27 to 69 (default: Lmtief there).
    std::function<void(std::string_view text)> show_position_name;
    // Copies data file `file` of position `number` to its work file (mode
    // 1) or back (mode 2); returns the copy status. Default: Datu
    // between the plan folder's "datNNNN.FFF" and "arbF" in the current folder.
    std::function<int32_t(int32_t number, int32_t file, int32_t mode)> copy_data_file;
    // The frame window handle for the lock message.
    std::intptr_t frame = 0;
};
// The hooks in use; a test or program sets members, reset_handover_hooks()
// restores the defaults.
HandoverHooks& handover_hooks();
void reset_handover_hooks();
