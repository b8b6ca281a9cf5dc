// KLNTAU: the work area of the Glaser condensation calculation.
//
// It holds the component calculated last: Tpklim fills the layer table, the
// interface temperatures and the layer-count words; Tau fills the rest. The
// condensation screen, the Glaser diagram and KALON2's result listing read it.
//
// Calculation layers are numbered 1 to NSCH from the outer surface to the
// inner (heated-side) surface; interface k (1 to NSCH + 1) lies on the outer
// side of layer k. As in KALO (incl/kalo.h) every table is indexed from 1:
// klntau.SDX(1) is the first entry, klntau.PSTAU(2 * k - 1) the saturation
// pressure at interface k. An index outside a table throws std::out_of_range.
//
// Names used by the listing and the component screens for these members:
//
//   listing wording                       member
//   ------------------------------------  ---------------
//   s_d table (entries 1..13)             SDX
//   first / last calculation layer        IANF / IEND
//   boundary case (-1: reversed order)    IRICH
//   s_d outer / s_d inner                 XA / XB
//   condensate amount 1 / 2               WT1 / WT2
//   permitted amount 1 / 2                WZUL1 / WZUL2
//   evaporation amount                    WVER
//   condensation case                     FALL
//   result value r                        SDZUS
//   zone case                             IZUST
//   extra note                            KEINNR
#pragma once

#include <cstdint>

#include "incl/table.h"

struct KLNTAU {
    static constexpr int32_t kLayers = 12;          // calculation layers
    static constexpr int32_t kInterfaces = 13;      // kLayers + 1
    static constexpr int32_t kPoints = 25;          // 2 * kLayers + 1

    Table1<float, kPoints> HILF;                    // scratch for reversing tables
    Table1<float, kInterfaces> TTAU;                // interface temperatures, condensation period
    Table1<float, kLayers> MUE1;                    // first diffusion-resistance factor
    Table1<float, kLayers> MUE2;                    // second diffusion-resistance factor
    Table1<float, kLayers> DSCH;                    // layer thickness d (m)
    Table1<float, kLayers> RSCH;                    // layer resistance R (m²K/W)
    Table1<float, kInterfaces> TVER;                // interface temperatures, evaporation period
    Table1<double, kInterfaces> SDX;                // cumulative s_d from the outer surface
    Table1<float, kPoints> PSTAU;                   // 2k-1 at interface k, 2k middle of layer k
    Table1<float, kInterfaces> PSVER;               // saturation pressure, evaporation period
    Table1<float, kInterfaces> PTAU;                // vapour pressure, condensation period
    Table1<float, kInterfaces> PVER;                // vapour pressure, evaporation period
    int32_t NSCH = 0;                               // N, calculation layers (1..12)
    int32_t NSGES = 0;                              // layer count of the component
    int32_t IANF = 0;                               // component layer of calc layer 1 when IRICH = +1
    int32_t IEND = 0;                               // component layer of calc layer 1 when IRICH = -1
    int32_t IRICH = 0;                              // +1: layer IANF + k - 1; -1: layer IEND + 1 - k
    double XA = 0;                                  // s_d outer surface to touching point A
    double XB = 0;                                  // s_d inner surface to touching point B
    float PA = 0;
    float PB = 0;
    float PZA = 0;                                  // saturation pressure, evaporation, plane A
    double XMA = 0;                                 // evaporation plane A (from outside)
    double XMB = 0;                                 // evaporation plane B (from inside)
    float WT1 = 0;                                  // condensate, first plane (kg/m²)
    float WT2 = 0;                                  // condensate, second plane
    float WZUL1 = 0;                                // permissible condensate at XB
    float WZUL2 = 0;                                // permissible condensate at XA (case "E")
    float WVER = 0;                                 // mass that can evaporate
    char FALL = 'N';                                // "N" "O" "A" "B" "D" "E"
    float SDZUS = 0;                                // additional inner s_d that avoids condensation
    int8_t IZUST = 0;                               // 0..3, planes of case "E" with a mass limit
    float PZB = 0;                                  // saturation pressure, evaporation, plane B
    bool KEINNR = false;                            // a layer at a plane has material number 0

    static_assert(sizeof(bool) == 1, "KEINNR is a 1-byte logical");

    // Restores the start state: all numbers 0, FALL "N" (not calculated).
    void reset() { *this = KLNTAU{}; }

    friend bool operator==(const KLNTAU&, const KLNTAU&) = default;
};

extern KLNTAU klntau;
