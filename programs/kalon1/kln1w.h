// The layer editor (unit Kln1w): the screen on which the user builds up one
// opaque layered component (a wall, a ceiling or a roof) of up to 12 layers,
// each with a text, a density, a conductivity, a thickness in centimetres
// and a resistance, and, while the diffusion columns are shown, two vapour
// diffusion resistance factors. k and the permitted k are shown again after
// every change.
//
// Screen: masks 13 (the table's headings), 300 to 302 (the pictures over
// them) and 14 (title, buttons, order label, result line) of the input mask
// file, the first mask-file name of KALO. Layer l lies on row 7 + l; the
// cells are the number (column 4), the text (8, 25 characters), the density
// (35), λ (40), the thickness (48), R (55) and the two diffusion factors (62,
// 71). The row below the last layer is the entry row (" =>"): a row left
// there with Enter becomes the next layer.
//
// Buttons (row 22 unless named): Lösch. (delete the layer at the cursor),
// Einf. (insert a copy of it), Gefach/Einlage (the component edit screen),
// Ohne Katalog (unlink the layer from the catalogue), Katalog (the material
// choice), Diffusion (show or hide the diffusion columns) and, on row 21,
// the boundary layer on or off.
//
// Leaving: the status-line arrow finishes after the checks (messages -12,
// the build-up messages of Kln1kd, -159, -160, -164, -148 hold the user;
// -155, -82, -111 and -74 inform); Escape after a change asks -36, and the
// answer JA puts back every layer, the option byte, the boundary layer, the
// defined bit and the edit-screen data as they were on entry.
//
// The editor keeps what the questions left open this way:
//   - a boundary layer moves with its layer on insert and delete, and never
//     names a layer past the last one;
//   - a cancelled boundary-layer prompt leaves the byte as it was before
//     the prompt;
//   - the defined bit (0x2 of flag word 1) is set only when finishing
//     completes, after the split-layer prompt;
//   - a catalogue air layer refused for its thickness is put back whole;
//   - the partial k is kln1w_partial_k below.
#pragma once

#include <cstdint>

// Runs the editor on component c (1 to 50). A component number outside
// 1..50, or a layer count outside 0..12, shows -113 and changes nothing.
void Kln1w(int32_t& c);

// The partial k of component c with n layers: 1 / (R_se + ΣR) over the
// layers of the side its split layer gives (layers split + 1 to n when the
// last-layer side is at least as warm, else 1 to split; for a wall the other
// side), leaving out the layers [a1, a2] beyond the boundary layer and
// [b1, b2] outside the first ventilated air layer (Kln1kd's ranges; 0 =
// none). A sum below 0.0001 gives 0.
float kln1w_partial_k(int32_t c, int32_t n, int32_t a1, int32_t a2, int32_t b1, int32_t b2);
