// The pages of the official form sheets 1-5, drawn as blank forms into the
// drawing file that the page start opens. Every argument by reference; the
// output mask name is the 12-character name of the print-text mask file.
#pragma once

#include <cstdint>

#include "platform/win/text.h"

// The page start: the next drawing file, the metafile, the millimetre window
// and the five records of the print list. A drawing file that cannot be taken
// ends the run with a message and a non-zero status.
void Kln_ini(const float& page_width, const float& page_height);

// Head blocks of sheets 1-3.
void Kln_f_k(const float& y, const Text<12>& mask_name);
void Kln_fk2(const Text<12>& mask_name);

// Sheet 1 (pages 1 and 2), sheet 2 (a flag other than 1 draws the lower head
// block first), sheet 3.
void Kln_f3(const Text<12>& mask_name);
void Kln_f4(const Text<12>& mask_name);
void Kln_f5(const Text<12>& mask_name, const int32_t& flag);
void Kln_f6(const Text<12>& mask_name);
void Kln_f7(const Text<12>& mask_name);
void Kln_f8(const Text<12>& mask_name);

// Sheets 4 (variant 1) and 5 (variant 0): the component-table page, its rules
// and its foot.
void Kaloa_f(const int32_t& variant, const Text<12>& mask_name);
void Kln_lini(const int32_t& variant);
void Kln_fuss(const int32_t& variant, const Text<12>& mask_name);

