// The project test of a bracing position: before its calculation (mode 0)
// the positions it takes loads from are brought up to date, after it (mode
// 1) the chain goes back to the position that started it.
//
// Mode 0 asks Trandat's CheckTree, at most once for each position of a plan
// (200 rounds), what is out of date:
//   -13  the dependent position's bound values are taken from the source's
//        load file; a dependent other than this position is then run
//   -11  the source is run first: a program with a calculation kernel of
//        its own ("C" codes) in place, then the test goes on; any other
//        program by a chain away to it (Projkern). A source this chain ran
//        already for its reactions (SKD_CHAIN_SOURCES, carried with the
//        chain's programs) came back without them: it is not run again;
//        PROJTEST::source_failed is set and the run goes on to fail for the
//        load it cannot take over, so that it still hands back
//   -12, -10, -4  reported (Projmsg mode 2) and the run ends
//   0 and anything else: the calculation goes on.
// "Arb_LW" in the current folder names the position whose run started the
// chain; the test removes it when it names this position and nothing is
// left to do, or a source came back without reactions. Mode 1 without a
// position to return to ends the chain: the sources it ran are forgotten.
//
// A chain away to another position keeps this position locked, and the
// chain back hands the caller's lock on to it (keep_taken_lock_across_chain).
// A failure end reports its "Error "n"" (Projmsg mode 1), removes the
// "Arb_LW" this run wrote, gives the position's lock back, cleans the
// screen up, signals the project manager ("Error "16"" does not) and ends
// with a non-zero status; the user's "No" ends the same way with status 0.
// Our own ends beside the table of errors: "Error "18"" (status -4) for a
// kernel that cannot be started, or whose source is still to be calculated
// after it ran, and for a test that does not settle within the rounds; a
// called position whose file 031 exists (it waits in this chain already) is
// reported as -12.
//
// Files of a called position, each written beside and renamed: 030 a copy
// of "ARBI", 031 two lines (the caller's data file 001, at most 80
// characters; the program to return to, at most 30). "Arb_LW": one line,
// the 17-character name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/text.h"

// In mode 1 the program name may be replaced by the one the chain file holds.
void Projtest(Text<30>& program_name, const int32_t& mode);

// Makes the target position's program run: a kernel program in place
// (returns), any other by the chain to it (does not return).
void Projkern(std::string_view target, std::string_view other, const Text<30>& program_name);
// Mode 1: the text and the status text in an error box; mode 2: the
// library's string for the status (1122 for -12, 1121 for -10, 1120 for -4)
// with the second name and then the first put into its placeholders, in a
// warning box. The names are in the DOS code page.
void Projmsg(const int32_t& mode, std::string_view text, const int32_t& text_length, const int32_t& status,
             std::string_view name1, std::string_view name2, const int32_t& length1, const int32_t& length2);
// 0 when both paths (up to 260 characters or a NUL) have their last
// backslash in the same column and agree, regardless of case, up to the
// 11 characters after it; otherwise 1.
int32_t Projcmp(std::string_view path1, std::string_view path2);
// The yes/no question whether the bound positions are to be calculated
// now: 1 for yes.
int32_t Projstr();

// What the project test needs of the program.
struct ProjtestHooks {
    // Reads position `number` of the plan file open on `unit` into the
    // position state (compos); 0 on success. Without it a called
    // position's record cannot be read ("Error "15"").
    std::function<int32_t(int32_t number, int32_t unit)> read_position;
};
ProjtestHooks& projtest_hooks();

// ---- helpers of our own -------------------------------------------------

// The lines of a chain file ("Arb_LW", 031): LF or CR LF, trailing blanks
// and NULs cut.
std::vector<std::string> projtest_lines(std::string_view bytes);
// The project number of a position path: the digits from column 13 up to
// the next backslash (at most 4), 1 to 80; 0 otherwise.
int32_t projtest_project_number(std::string_view path);
// The plan number of a position file: the 4 digits after "dat" (any case)
// in its last component, 1 to 200; 0 otherwise.
int32_t projtest_plan_number(std::string_view path);
