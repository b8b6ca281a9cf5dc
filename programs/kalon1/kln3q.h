// The third input step of KALON1: the print options and the preparer block.
//
// The options are header words 30 to 34 of the thermal data area (incl/
// kalo.h), which the input listing and KALON2 read:
//   30  the preparer block is printed (1, but 0 for an alteration of an
//       existing building, word 24); only then can it be edited, and it is
//       written to "KLNAUFS.BIN"
//   31  the layer sketches (its button)
//   32  set by the step: 1, but 0 for the simplified component method (word
//       23) and for an alteration; no button
//   33  the condensation diagrams (its button): on only while word 34 is on
//       and a component has condensation results; otherwise 0, from the
//       step's entry on
//   34  the results (its button); turned on when words 30, 32 and 34 would
//       all be 0
// The preparer block (four lines of 30 characters) lives in the data area;
// "KLNAUFS.BIN" in the folder of path-table entry 1 keeps the block used
// last for the next new calculation: one unformatted sequential record of
// the four lines, 120 bytes (0x4B, 0x78, the lines, 0x78, 0x82).
#pragma once

#include <cstdint>

// The step on masks 79 (the table frame), 77 (the screen) and 80 (the button
// labels in lines 2, 6, 7 and 8) of "KLNMAS.MSK", help entry -176. A new
// calculation (menu state 1 of the shell state, incl/kalon1.h) first takes the preparer block from "KLNAUFS.BIN" when the
// file exists (a file that cannot be read as one record of the four lines is
// reported and passed over). code: 3 leave (nothing written), 5 back to the
// step before, 0 or 1 go on; the last three write the preparer block to
// "KLNAUFS.BIN" while word 30 is 1.
void Kln3q(int32_t& code);

// The editor of the text lines and the preparer block on mask 81: text
// lines 1 and 2 as one field of 60 characters at column 10, row 9, text
// lines 3 to 6 at column 40, rows 11 to 14, the preparer lines at column 40,
// rows 18 to 21. Changes the data area only.
void Kln3w();
