// KALON3: the form-sheet program. One screen, the sheet choice on
// "formblat.msk"; the chosen blank form sheets of the 1995 ordinance are
// drawn as numbered drawing files, listed in the print list and handed to
// the output program. KALON3 reads no argument and no position data.
#pragma once

#include "framework/project/inialr.h"

// The program header handed to the start-up.
ProgramHeader kalon3_header();

// The values set after the start-up: the title, the program file name
// "KALON3.EXE" (length 10) for the hand-over's program line, the print-list
// name "druck.lst", the program number of the position state and 80 as the
// integer after the program type (hand-over line 12).
void kalon3_after_startup(const ProgramHeader& header);

// Writes the hand-over file "arbi" from the position state as the start-up
// left it, with path-table entry 1 as its folder line, and closes its unit.
void kalon3_handover();

// The main program: start-up, hand-over, sheet choice; leaving the choice
// without drawing chains to KALON1 after the clean-up. Never returns.
[[noreturn]] void Kalon3();
