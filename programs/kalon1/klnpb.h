// The balance display of the building envelope screen (unit Klnpb): runs
// the heating-demand balance (Klnb) and writes its results into the balance
// area of the envelope screen, which the screen has laid out before: the
// losses and gains, the heating demand, the computed against the permitted
// values with "<" or ">" between them, and a framed verdict line.
//
// It reads mask 21 of the input mask file (the first mask-file name of
// KALO) for the two verdict texts, text lines 20 (the requirement is met)
// and 21 (it is not); the mask draws nothing. Afterwards mask 21 is the
// current mask.
//
// Places (row, column, width) under normal internal temperatures (header
// word 13 = 1, as the balance reads it): Q_T (16, 43, 9), Q_L (16, 64, 9),
// Q_I (17, 43, 9), Q_S (17, 64, 9), Q_H (18, 64, 9); the comparison rows 20
// (per volume while both evaluations are on) and 21 (per volume alone, or
// per usable area), the computed value at column 45, the sign at 52 and the
// permitted value at 53 (6 columns each). Under low internal temperatures
// only Q_T (18, 54, 9) and the comparison of Q'_T in row 21. The verdict:
// 23 characters at (23, 48) inside a raised frame from (22, 47) to (24, 71).
// Values and dashes in colours 1 on 2, the sign and the verdict in 16 on 2.
//
// Layouts (balance_value9, balance_value6): see below. A value that is not
// valid or not finite shows dashes of the field's width, never "NaN". When
// the comparison cannot be made (volume or surfaces missing, or no
// evaluation chosen, or a value that is not finite) the comparison rows
// (20 and 21; under low internal temperatures 21) show " -----" at the two
// value columns and a blank sign, and the verdict row is cleared (row 23
// from column 48 to the right edge, colour 2) together with the frame of an
// earlier verdict: the display never reads as a pass without an evaluation
// that passed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/text.h"

// Redraw bits of Klnpb.
inline constexpr int32_t kKlnpbVentilation = 0x2;    // Q_L
inline constexpr int32_t kKlnpbTransmission = 0x4;  // Q_T and Q_S
inline constexpr int32_t kKlnpbInternal = 0x8;      // Q_I
inline constexpr int32_t kKlnpbDemand = 0x10;       // Q_H
inline constexpr int32_t kKlnpbComparison = 0x40;   // comparison and verdict
inline constexpr int32_t kKlnpbAll = 0x5E;

// Runs Klnb, then redraws the parts that bits chooses (bits 0x1 and 0x20
// mean nothing).
void Klnpb(int32_t& bits);

// A loss or gain in 9 columns: "(F9.2)" from -99999.99 up to 999999, above
// that "(E9.4)"; below -99999.99 "(E9.3)", the exponent form that fits with
// its sign. " --------" when it is not valid or not finite.
std::string balance_value9(float v, bool valid);
// A demand per volume or per area in 6 columns: "(F6.2)" from -99.99 up to
// 999, above that "(E6.1)"; below -99.99 the fixed form with the most
// decimals that fits ("(F6.1)", "(F6.0)") and below -9999 a one-digit
// exponent form ("-1E+04"), as no "(E6.d)" holds a sign. " -----" when it
// is not valid or not finite.
std::string balance_value6(float v, bool valid);
// A permitted value: always "(F6.2)"; " -----" when not valid or not finite.
std::string permitted_value6(float v, bool valid);

// What Klnpb writes for bits from the balance results in KALO (after Klnb)
// and the two verdict texts, without drawing: every text with its place and
// colour pair, whether the verdict row is cleared, and the verdict (0 none,
// 20 or 21, the text line of mask 21 shown).
struct BalanceCell {
    int32_t row, col, fg;
    std::string text;
};
struct BalancePlan {
    std::vector<BalanceCell> cells;
    bool clear_verdict = false;
    int32_t verdict = 0;
};
BalancePlan klnpb_plan(int32_t bits, const Text<80>& pass, const Text<80>& fail);
