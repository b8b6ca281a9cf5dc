// The sheet choice of KALON3 on "formblat.msk":
//   mask 10  the frame screen, drawn once;
//   mask 20  the sheet list, drawn at every pass: lines 1-5 the captions of
//            the five toggles (7 characters, hot key 6), line 6 the start
//            button's (9 characters, hot key 2); parameters 4-8 the rows of
//            the toggles;
//   mask 30  the confirmation in a window (row 10, column 21, 8 by 40):
//            lines 1-n the answer captions; parameter 2 the buttons' row,
//            3 n, 4 the width w, 5 to 4 + n the hot-key positions;
//   mask 40  the message when start is pressed with no sheet on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/win/text.h"

using SheetFlags = std::array<int32_t, 5>;

inline constexpr char kFormMaskFile[] = "formblat.msk";

// Runs the choice screen; returns when the user leaves it without drawing.
// A confirmed choice runs the drawing (Kln3a), which does not return.
void Kln_fb();
// The same with the drawing run given (tests).
void kln_fb_with(const std::function<void(const SheetFlags&)>& draw);

// One sheet toggle at column 60 of the row, 7 wide, hot key 6. In the test
// pass (cycle 2) a hit turns the flag to |flag - 1|; the draw pass and a hit
// draw it, emphasised when the flag is 1. A row outside 1-24 is neither
// drawn nor hit.
void Fbknopf(const int32_t& row, const Text<80>& caption, int32_t& code, const int32_t& cycle, int32_t& flag);

// The answer buttons of mask 30 (the current mask): 0 cancelled, else the
// button chosen; button 1 starts the drawing. Without buttons (n < 1) the
// answer is 0.
void Fbfrage(int32_t& answer);

// Button i (1 to n) of n buttons of width w: its column, centred on 84
// columns with gaps of 2, kept inside the window's columns 21 to 60.
int32_t fbfrage_column(int32_t i, int32_t n, int32_t w);
// The number of buttons mask parameter 3 gives: at most 11, so that the
// hot-key positions (parameters 5 to 4 + n) stay within the 15 parameters.
int32_t fbfrage_count(int32_t n);

// What one event of the question does to the answer.
struct FbfrageStep {
    bool ends;       // the question ends
    int32_t answer;  // the answer afterwards
};
// The event's ending code with the answer before it, n buttons and the mask
// state (above 1 while a click is being placed).
FbfrageStep fbfrage_step(int32_t code, int32_t answer, int32_t n, int32_t mask_state);
