// KMP's question boxes and screen routines (unit Kmpbox): the button boxes
// of the erase and the copy, the print-all question, the saving of the
// screen under a box, and the routines that build a box's message line from
// a text of "kmp.msk" and a name or count.
//
// A button box: the window, the message centred on 80 columns (column
// 40 - length / 2), a button mask of "kmp.msk" (parameter 2 the row,
// parameter 3 the number of buttons n (at most 11), parameter 4 the width
// w, parameters 5 to 4 + n the hot-key positions, lines 1 to n the
// captions); button i at column (84 - (w + 2) n) / 2 + (i - 1)(w + 2).
// Keys come through a hidden one-digit number field off the grid: Enter
// takes the emphasised button, Left or Up the one before (from the first
// the last), Right or Down the next (from the last the first), Esc gives
// the box's escape answer, a hot key or a click on a button takes it. The
// window, the buttons and the texts are kept on the 80 x 24 grid whatever
// the mask says.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/text.h"

// The mask file of KMP and its frame mask.
inline const Text<12> kKmpMaskFile{"kmp.msk"};
inline constexpr int32_t kKmpFrameMask = 10;

// Overall erase confirmation: count 1 shows mask 130's line 1 with the
// name, more mask 160's lines around the count; buttons of mask 140
// (1 go on, 2 cancel); Esc 3. Saves slot 2, which the caller restores.
void Kmpbox(const Text<23>& name, int32_t& answer, const int32_t& count);
// The question for one entry of several: mask 130 with the name, buttons
// of mask 150 (1 this one, 2 all further, 3 stop); Esc 4. Slot 3.
void Kmpbox2(const Text<23>& name, int32_t& answer);
// The name exists on the target: mask 110 around the name, buttons of
// mask 120 (1 replace, 2 replace all, 3 keep, 4 stop); Esc 5. Slot 2.
void Kmpfrag(const Text<23>& name, int32_t& answer);
// Whether all entries are to be printed: mask 60, its pull-down 1 of
// 6-character answers; 1 for the default answer, 0 for another or Esc.
void Kmpalle(int32_t& answer);

// Mode 1 saves the whole window in the slot, mode 2 restores it and
// deletes the slot's file (Delwin). The row values are not used.
void Sarewin(const int32_t& mode, const int32_t& slot, const int32_t& row1, const int32_t& row2);
// Deletes "window" + the slot digit + ".tmp" in the current folder (slots
// 0 to 9; other numbers delete nothing).
void Delwin(const int32_t& slot);
// Mask q's line 1 up to parameter 1, the text without trailing blanks,
// line 2 up to parameter 2; length their sum, cut to 80.
void Txt_funk(const Text<23>& text, const int32_t& q, Text<80>& line, int32_t& length);
// Mask q's line 1 with the name put in after parameter 1 characters;
// length parameter 1 + the name's length, cut to 80.
void Kmptxt2(const Text<23>& name, const int32_t& q, Text<80>& line, int32_t& length);
// The name's length without trailing blanks.
int32_t Kmplen(const Text<23>& name);
// n in the narrowest of I1 (up to 9), I2, I3, I4 (below 10000), else I5;
// a value the width cannot hold is asterisks.
void Fkresl(const int32_t& n, Text<23>& text);
void Revwri(const Text<5>& revision);

// The first column of button i (1..n) of n buttons w wide, kept on the
// grid.
int32_t kmp_button_col(int32_t i, int32_t n, int32_t w);
