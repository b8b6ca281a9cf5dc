// The certificate fillers (units Kaloa_n, Kln_n3, Kln_n4, Kln_n4z, Kln_n5,
// Kln_n7, Kln_n7a, Kln_n8): the values of the form sheets drawn onto
// pre-printed forms, into the current drawing page (the page start,
// formsheet/pages.h, sets it up; x to the right, y upwards, millimetres).
// Only the values are drawn, through the number and text writers of
// formsheet/primitives.h: an amount below 0.005 draws nothing, so two
// values placed at the same point show only the one that is not 0. No
// program calls them; they are a second output path beside the form-sheet
// data file (wform.h), drawing the same values.
//
// Kaloa_n, the slot table (sheets 4 and 5): slot s in the row at
// y = 208.625 - 5.25 s; area at x 75, k (three decimals, as its amount; a
// negative k gets a "*" at x 92.5, in front of the number) at 94, A k at 113
// and H at 144. With any "*", line 1 of mask 900 at (1, 110.625). The totals
// (values 81, 82) at (75, 119.25) and (144, 119.25), the total H again as
// H_T at (144, 110.5). Then the balance values that the form has a field for:
//   normal internal temperatures: 0.9 Q_T (83) at (144, 63.375), 0.9 Q_L (84)
//     at (144, 58.125), Q_I (90 or 91) at (113, 52.875), Q_S (89) at
//     (144, 52.875), Q_H (92) at (50, 47.625), Q''_H (99) and its permitted
//     value (100) at (36, 42.375) and (88, 42.375); the verdict cross in the
//     box (142, 35.5)-(170, 46) when Q''_H exceeds its permitted value
//     (without the simplified component method);
//   low internal temperatures: Q'_T (99) and its permitted value (100) at
//     (119, 100.125) and (119, 94.875); the ground factor with its formula
//     values (90, 12, 60) at y 75 and, for a ground area below 100 or above
//     8000 m², the fixed value's text of mask 209; the verdict cross in the
//     box (142, 93.25)-(170, 103.75) when Q'_T exceeds its permitted value.
// The position name and both titles come from a fresh reading of the
// hand-over file into a copy of its own: the position state and its lock
// are left alone.
#pragma once

#include <cstdint>

#include "programs/kalon2/kaloa_w.h"

void Kaloa_n(const FormValues& record);
// The values of sheet 1, page 1 (block 3 of the data file).
void Kln_n3(const FormValues& record);
// Page p (from 0) of the surface table of sheet 1, page 2 (block 4): rows
// r = 1 to 24 at y = 220.3125 - 4.625 r, numbered on from `running`; the
// numbers of the rows with a note as "n," texts from (1, 104) to the right;
// the ticks of the ventilation and gain options. Ends the page (metafile
// end record, closed). p is advanced by one; returns 1 when a further page
// follows, 0 after the last.
int32_t Kln_n4(int32_t& page, int32_t& running);
// Row r of that table with surface i.
void Kln_n4z(const int32_t& row, const int32_t& surface);
// Page p of the component table of sheet 2, page 1 (block 5): rows 1-12 at
// y = 172.7 - 4.5 r, rows 13-24 at y = 96.2 - 4.5 (r - 12). Ends the page;
// returns 1 when a further page follows.
int32_t Kln_n5(const int32_t& page);
// The values of the simplified method's A/V sheet (block 9).
void Kln_n7();
// The values of sheet 3, page 1 (block 6).
void Kln_n7a(const FormValues& record);
// Page p of the surface table of sheet 3, page 2 (block 7): rows r = 1 to
// 20 at y = 213.2 - 4.5 r. Ends the page; returns 1 when a further page
// follows.
int32_t Kln_n8(const int32_t& page);
