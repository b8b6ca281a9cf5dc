// The annual heating-demand balance of the 1995 heat-insulation ordinance.
//
// Klnb reads the envelope surfaces, the components' k and g, the volume, the
// envelope area and the balance options from the data model KALO
// (incl/kalo.h) and writes the reduction factor and H of every surface, the
// losses and gains Q_T, Q_S, Q_L, Q_I, the heating demand Q_H, the demand per
// volume and per usable area with their permitted values (or, for low
// internal temperatures, Q_T per volume and its permitted value) and the sums
// per orientation into the header reals, and the validity bits 0x8 (Q_L),
// 0x10 (Q_T, Q_S), 0x20 (Q_I) and 0x40 (Q_H) into header word 15. All
// arithmetic is single precision. No screen output, no messages.
//
// A window surface whose component is of window kind takes the nominal
// window k (layer 1) under the simplified component method (header word 23),
// where the component's k holds the equivalent k: the balance gives the solar
// credit once, by its own window method (header word 20), and under low
// internal temperatures counts the window with its plain k.
//
// Header reals written: 1-4, 10-25, 28, 30-36 (29 is an input and kept), 40,
// 51, 53, 55-62, 64, 65, 66 (S_F of the last window), 67 (k_eq of the last
// surface), 68-71. Header reals 56-65 keep their values under low internal
// temperatures; without a volume 56, 57 and 61-69 keep theirs (their bits
// are clear then).
//
// Data that the screens keep in range but a loaded work file may not hold:
//   - a surface count (word 10) outside 0..200, or a surface whose component
//     number lies outside 1..word 1 (word 1 taken within 0..50): the
//     envelope is refused: bit 0x4 of word 15 is cleared, Q_T and Q_H are 0,
//     no surface value is written and no area sum is made;
//   - a volume below 0.0001 or not finite with bit 0x2 set: the volume is
//     refused: bit 0x2 is cleared and the run goes on as without a volume;
//   - an envelope area (header real 52) that is not finite with bit 0x4
//     set: the envelope is refused as above;
//   - a type-10 surface with an area of 0 or less: reduction factor 0.5 (the
//     upper limit of that rule), no division;
//   - a window orientation code outside 1..9: no solar gain and no
//     equivalent k (S_F 0, I 0, no credit);
//   - every share is formed only over a positive sum.
#pragma once

void Klnb();

// The permitted Q'_H (kWh per m³ of heated volume) under normal internal
// temperatures for the ratio A/V: 13.82 + 17.32 A/V, held at its values for
// 0.2 below and 1.05 above.
float permitted_per_volume(float av);
