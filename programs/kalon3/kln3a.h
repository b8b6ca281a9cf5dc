// The form-sheet run of KALON3: every chosen sheet's pages as numbered
// drawing files "zeichnu.NNN" in the work folder (path-table entry 4), the
// print list "DRUCK.LST" in the current folder that names them, the batch
// control file "STAPCOM" updated for the output program, and the chain to
// it ("OUTQQW.EXE").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/text.h"
#include "programs/kalon3/kln_fb.h"

// One page of the run: its sheet, width and height of its millimetre window.
struct FormPage {
    int32_t sheet;
    float width, height;
    void (*draw)(const Text<12>& mask_name);
};
// The pages of the chosen sheets (flag exactly 1) in drawing order.
std::vector<FormPage> form_pages(const SheetFlags& flags);

// Draws the pages, writes the print list and changes "STAPCOM" (print
// parameters 3 := 0 and 20 := 4, batch integers 1 and 4 := 0; the rest as
// read), then chains to the output program without the screen clean-up.
// A "STAPCOM" that is missing, short or cannot be written ends the run with
// a message and a failure status; the drawings and the print list stay,
// "STAPCOM" keeps what it held, and nothing is chained.
[[noreturn]] void Kln3a(const SheetFlags& flags);

// KALON3's numbering of drawing files, in place of the framework's Pofnz
// (installed through set_pofnz_hook). Number 0 takes the next of the run:
// the running counter of the position state (0 at the start, so the first
// file is zeichnu.102); a given number n names 100 + n and raises the
// counter to 100 + n when it is below n. A number outside 101-999 is
// refused: status iostat::bad_argument, blank name and path, nothing
// opened. Otherwise the file "zeichnu." + the three digits is opened on
// the metafile unit (11) in the folder of path-table entry 4 ("UNKNOWN",
// formatted, sequential) and path holds that entry followed by the name.
// The open flag is not read: the file is always opened.
void kalon3_pofnz(const int32_t& requested, Text<14>& name, const int32_t& open_flag, int32_t& unit,
                  int32_t& status, Text<80>& path, int32_t& path_length);

// The name of drawing number n (101 to 999), else empty.
std::string drawing_name(int32_t number);
