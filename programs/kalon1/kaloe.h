// The input sequence of one calculation item: step 1 the component list,
// step 2 the building envelope with the heat balance, step 3 the print
// options; the resume screen Ms0 lets an existing calculation start at any
// step and offers the save once more at the end.
//
// Kaloe reads the menu state of KALON1's shell (incl/kalon1.h): 1 a new
// calculation (the defaults of Klndat), 3 an existing one (the work file
// "arb1" loaded, the resume screen first and last); any other state starts
// on the data held in memory. A missing or empty "arb1" is a new
// calculation; one that Klnl refuses is shown as message -177 and the
// sequence is left at once (navigation 3, input step 0, so that nothing is
// saved and no temporary save is offered). Every step and the resume screen leave their
// navigation code in kalon1.navigation (1 and 4 go on, 2 and 5 go back, 3
// leaves); input_step follows the steps entered. Only going on from the
// last step (or choosing 4 on the resume screen) writes "arb1"; every other
// way out leaves the file as it is.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/text.h"

// The three steps, each called with the navigation code. By default step 1
// is the component list Kln1 and step 3 Kln3q; step 2 belongs to the
// envelope, whose screen is not part of this program yet: until it is, it
// shows a screen saying so and returns the code of its closing stop (PgDn
// or " [»] " 1, PgUp or " [«] " 5, Esc 3), changing no data.
struct KaloeSteps {
    std::function<void(int32_t&)> step1;
    std::function<void(int32_t&)> step2;
    std::function<void(int32_t&)> step3;
};
KaloeSteps& kaloe_steps();
// The default steps.
KaloeSteps kaloe_default_steps();

// status: the I/O status word handed to the work-file routines.
void Kaloe(int32_t& status);

// The resume screen: mask `mask` of `mask_file` with its choice list 1 of
// the steps (1 to 4, 4 = save and end); a position stored by a temporary
// save offers the steps up to the larger of its stored step and `step`
// only, and under the simplified component method or for an alteration of
// an existing building (header words 23, 24) step 2 is not offered. code:
// 3 or 4 leave with step unchanged, otherwise step is the chosen one.
void Ms0(int32_t& code, int32_t& step, const Text<12>& mask_file, const int32_t& mask);

// The message of a work file that cannot be loaded (help stem "kalosn").
inline constexpr int32_t kMsgWorkFileRefused = -177;

// The masks of KLNMAS.MSK the sequence uses.
inline constexpr int32_t kMaskResume = 500;
