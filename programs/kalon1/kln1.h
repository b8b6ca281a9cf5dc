// The component list: KALON1's first input step. One row a component of
// the position (walls, ceilings and roofs, windows) with its name, type,
// sub-kind, resistances, area mass, k and partial k; below the table the
// buttons that open the layer editor, the window detail, the sketch, the
// condensation check and the component database, insert and delete rows
// and switch rows to or from typed-in values; on rows 22 and 23 the
// switches of the calculation options.
//
// The list works on the component tables of KALO (incl/kalo.h; n = header
// word 1, at most 49; row n + 1 is the new row being prepared) and reads
// masks 10 (the table window: header values 1 to 5 give the left column
// L = p2, the first table row T = p1 + p3 + 2, the button row B = T + p5
// and the usable width W = p4 - 3), 6 and 5 (pictures at row 4, columns
// 48, 42 and 54) and 11 (button captions, the type and sub-kind texts and
// the pull-downs) of the first mask file of KALO, help stem "kalosn".
//
// Columns of a row on screen row s (relative to L): 1 the row number (" =>"
// on the new row), 5 the name (23), 29 the type (6), 35 the sub-kind (3),
// 38 R_si, 43 R, 50 R_se, 55 the area mass, 62 k, 68 the partial-k flag,
// 71 the partial k; the detail button at column 71.
//
// Decisions the list takes where the data could break it:
//  - n outside 0..49 counts as its nearest bound; every component number
//    taken from the surfaces or the facades is used only within 1..50.
//  - A typed type text that matches no slot beeps and keeps the type.
//  - A k above 1 / (R_si + R_se) for a row without layers would make R
//    negative: refused with -3.
//  - Delete and insert renumber the facade rows of the summer check like
//    the envelope surfaces; a facade row that uses the deleted component
//    forbids the delete (-39).
//  - Switching a method (header words 23, 24) asks -147 while envelope
//    surfaces or volume rows exist; "JA" drops the surfaces, the volume
//    rows and the status bits, and keeps the area-sheet rows and the
//    facade rows.
#pragma once

#include <cstdint>
#include <functional>

// The screens and routines the list calls; each defaults to the program's
// routine (or, where the program has none yet, to "the check passed,
// nothing more runs"). Tests install their own.
struct Kln1Screens {
    std::function<void(int32_t c)> layers;        // the layer editor, once a kind bit
    std::function<void(int32_t c)> window;        // the window detail
    std::function<int32_t(int32_t c)> sketch;     // the cross-section sketch
    std::function<void(int32_t c)> condensation;  // the condensation check
    // Opens the database pair of a kind for the choice (mode 2) or closes it
    // (status 2); status 3: nothing to choose.
    std::function<void(int32_t kind, int32_t mode, int32_t& status)> open_choice;
    std::function<void(int32_t c)> choose;        // the database choice for row c
    // Stores row c into the pair of a kind: 0, -18 (the name exists), -114
    // (the pair is in use or cannot be written), -113.
    std::function<int32_t(int32_t kind, int32_t c)> store;
    // The whole-list check when the user leaves forward: 0 passed, 1 a check
    // failed and was reported. Then the window means, the window quota
    // (header word 23) and the window flags (header words 2 and 24).
    std::function<int32_t()> check_list;
    std::function<void()> window_means;
    std::function<void()> window_quota;
    std::function<void()> window_flags;
};
Kln1Screens& kln1_screens();
// The defaults back.
void reset_kln1_screens();

// Runs the list until the user leaves it. code: 1 (or another code of the
// table's) go on, after the whole-list check passed; 3 leave the input at
// once; 5 back.
void Kln1(int32_t& code);
