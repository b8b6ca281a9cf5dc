// Printing the marked entries, or all of them (unit Kmpdru).
//
// The print list "DRUCK.LST" is written in the current folder (the work
// folder): its control records, per entry its listing from the masks of
// "KLNAUS.MSK" (name and type, the layers with thickness, conductivity and
// R, the surface resistances, R, k, the permitted k, the optional sketch
// and the diffusion table), then "STAPCOM"'s value 3 := |selector - 1| and
// the chain "OUTQQW.EXE". An entry that is no longer in the pair, or that
// the database unit refuses, is left out and loses its mark.
//
// A window is listed with its k, g, orientation and area, its permitted k
// and the closing lines; it has no layers, so neither the layer build-up
// nor the diffusion table of the other kinds (which would read a window's
// values as a layer) are written for it.
#pragma once

#include <cstdint>

#include "platform/win/text.h"
#include "programs/thermal_screen/listing_writer.h"

// kind 1..3, selector 1 (button 8) or 0 (button 10), option 1 with the
// sketches. Does not return when it wrote a listing.
void Kmpdru(int32_t kind, int32_t selector, int32_t option, const Text<5>& version);
// Lists entry `name` of the current drive's pair of that kind on the
// current list unit; false when it is not listed (not found, refused).
// With a mask cache the print masks are read once for all the entries.
bool Kmpdru1(int32_t kind, int32_t option, const Text<23>& name, ListingWriter::MaskCache* masks = nullptr);
