// The condensation section of KALON2's result listing: for every component
// marked for the condensation check (bit 0x1 of its option byte) the layer
// table with the diffusion values, the climate of both periods and the
// verdict of the Glaser calculation (masks 130 and 131 of the print mask
// file), with the Glaser diagrams as numbered drawing files when header word
// 33 asks for them.
//
// The calculation runs afresh per component on a cleared KLNTAU (Tpklim and
// Tau, the surface check at -15 C first when bit 0x8 is set). A component
// that has a layer without thickness or with a diffusion value below 1, or
// that the calculation cannot take (case still "N"), is left out entirely.
//
// The s_d column shows the diffusion-equivalent thickness of the calculation
// layer that each stored layer was copied into; layers outside the
// calculation (behind a ventilated air layer) show dashes.
#pragma once

#include <cstdint>

class ListingWriter;

void condensation_listing(ListingWriter& w);

// The calculation of component c on a cleared KLNTAU: the surface check at
// -15 C first when bit 0x8 is set, then, unless it found surface
// condensation, the calculation in the stored climate.
void condensation_calculation(int32_t c);

// The verdict of component c from KLNTAU as the calculation left it, with
// mask 130 loaded: no condensation (line 19), the surface check of case "O"
// (lines 20, 22, 23), then, with mask 131 loaded, the amounts and verdicts
// of cases "B", "D" (one plane) and "E" (a zone or two planes). An amount
// equal to its limit exceeds it.
void condensation_verdict(ListingWriter& w, int32_t c);

// The calculation layer (1 to NSCH) that stored layer l of the component
// calculated last went into, or 0 when it is outside the calculation.
int32_t calculation_layer_of(int32_t l);
