// The load-transfer export of a bracing position: its support reactions V1
// (load case 1, first order) and V2, Vw2 (load case 2, second order) of
// "ARB3." become the position's data file 017, from which bound positions
// take their loads.
#pragma once

#include <cstdint>

// flag 1: the position's data file 017 with the values of "ARB3."; flag 0:
// the structure alone into "Arb17" of the current folder. Every failing
// library call is shown (Lwerr "Error "1"" to "Error "7"") and ends the
// export; the data object is freed on every path. 0, or the number of the
// step that failed.
int32_t Sbtrans(const int32_t& flag);
// The export as the listing makes it: values 0 writes the position's file
// without values (after a failed calculation, so that bound positions read
// the missing-value marker, never a 0). A value that "ARB3." lacks or that
// cannot be read is left without value too.
int32_t sbtrans_export(int32_t flag, bool values);
