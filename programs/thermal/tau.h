// Glaser condensation calculation of one layered component (units Tau,
// Tau_math and the preparation Tpklim).
//
// Every calculation is the pair Tpklim then Tau on one component c of the
// thermal data model KALO (incl/kalo.h); the results stay in the work area
// KLNTAU (incl/klntau.h) until the next calculation. Tpklim writes the
// default climate (unless the user set his own), copies the layers that count
// into KLNTAU in the calculation order (layer 1 at the outer surface) and
// computes the interface temperatures of both periods. Tau finds the
// vapour-pressure line for every combination of the two diffusion-resistance
// factors, classifies the case, computes condensate, permissible and
// evaporation masses and leaves the least favourable combination in KLNTAU.
//
// Precision: pressures, temperatures, slopes and masses are single precision;
// positions along the diffusion-equivalent thickness (s_d) are double. The
// constants of the rules are single-precision values.
//
// Guards beyond the rules themselves (a loaded file can hold anything):
//  - Tpklim refuses (status kMsgBadNumber, NSCH := 0) a component number
//    outside 1..50, a layer count outside 1..12, a layer order outside the
//    layer count, no layer inside the calculation range, a total thermal
//    resistance (condensation or evaporation period) that is not above 0, and
//    any value that is not finite.
//  - Tau refuses (case "N", nothing else computed) a component number outside
//    1..50, a layer count NSCH outside 1..12, a negative or non-finite
//    thickness or diffusion-resistance factor, a non-finite or absurd
//    interface temperature (beyond +-10000 C), and a combination whose total
//    s_d is not above 0 or beyond 1e9 m.
//  - Every other division that the rules contain is guarded: a divisor of 0
//    gives the quotient 0 (see tau.cpp).
//  - Psat gives 0 below the range of its ice formula (and for a NaN) and the
//    largest float above the range of single precision.
#pragma once

#include <cstdint>

#include "incl/klntau.h"

// Saturation vapour pressure (Pa) at theta (C); theta 0 uses the ice formula.
float Psat(const float& theta);

// Prepares KLNTAU for component c. mode 0: the stored climate (after the
// defaults when the component has no own climate); mode 1: the surface check
// at -15.0 C outside with the inner surface resistance raised to 0.17 and the
// component's own outer surface resistance (the stored climate is left as it
// was). Returns 0, or kMsgBadNumber when the component
// cannot be calculated (then NSCH is 0 and Tau answers "N").
int32_t Tpklim(const int32_t& c, const int32_t& mode);

// Largest k (W/m2K) of component c whose inner surface stays above the dew
// point of the inside air: (theta_i - theta_s) / ((theta_i - theta_e) R_si).
// mode 0: the stored climate and the component's R_si; mode 1: the surface
// check at -15.0 C with R_si 0.17. 0 when the climate gives no limit (inside
// not warmer than outside, no humidity).
float surface_check_k_limit(const int32_t& c, const int32_t& mode);

// The Glaser calculation of component c. mode 1: interface saturation
// pressures and the surface check only; any other mode: the full calculation.
void Tau(const int32_t& c, const int32_t& mode);

// ---- Steps of Tau, shared with the diagram ------------------------------------

// Case letter from XA, XB and SDX counted from the inner surface.
void Taufal();
// Condensate masses WT1, WT2 of the condensation period.
void Tauwm(const int32_t& c, const float& p_i, const float& p_e, const double& sd_total);
// Evaporation mass WVER of the evaporation period.
void Verdm(const int32_t& c, const float& p_za, const float& p_zb, const float& p_ev, const float& p_iv);
// Permissible condensate at the plane at y (s_d from the inner surface), with
// the material numbers of the two layers at the plane; flag 1 when a layer of
// wood or a wood-based material sets the limit.
void Tauzon(const int32_t& c, const double& y, float& limit, int32_t& number_a, int32_t& number_b,
            const Table1<float, KLNTAU::kLayers>& mu, int32_t& flag);
// Intersections of the line (x0, p0)-(x1, p1) with the saturation curve of
// the layer from (xa, Ta) to (xb, Tb).
void Tsekan(const double& x0, const float& p0, const double& x1, const float& p1, const double& xa, const float& ta,
            const double& xb, const float& tb, int32_t& found1, int32_t& found2, double& t1, double& t2);
// The intersection search of the line m*x + b*p + c = 0 with the 20 chords
// of the layer's saturation curve; t1, t2 are kept unless a crossing is found.
void Tau_math(const double& xa, const float& ta, const double& xb, const float& tb, const float& m, const float& b,
              const float& c, double& t1, double& t2);
// The point where a ray from (x0, p0) touches the saturation curve of the
// layer (0, 0 when none).
void Tsberu(const double& x0, const float& p0, const double& xa, const float& ta, const double& xb, const float& tb,
            double& x, double& p);
// 1 for a roof (envelope type 6), else 0.
int32_t Taudac(const int32_t& c);
