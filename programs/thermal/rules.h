// Component rules of the thermal programs (units Klnpom and Kln1kd).
//
// Every rule works on component c of the data model KALO (incl/kalo.h),
// c = 1..50, and takes its arguments by reference; an argument that the rule
// only reads is a const reference, one it writes (or changes) a plain one.
// Reals are single precision; "above a limit" means strictly greater, a
// value equal to a limit passes.
//
// A rule reports a failure only through its error argument: 0, or a negative
// message number of the "kalosn" help texts. It never shows a message itself.
//
// Guards beyond the rules' own tests: a component number outside 1..50 and a
// layer count outside 0..12 are refused (error kMsgBadData where the rule
// has an error argument, otherwise nothing is computed and the outputs are
// left neutral); layer, boundary and zone numbers are checked before they
// index a table; no rule divides by a value that can be 0 (see each routine).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/win/text.h"

// Message numbers of the rules.
constexpr int32_t kMsgThinLayer = -6;
constexpr int32_t kMsgRAloneTooSmall = -14;
constexpr int32_t kMsgRTooSmall = -59;
constexpr int32_t kMsgPartialKOneLayer = -72;
constexpr int32_t kMsgTransparentNormal = -81;
constexpr int32_t kMsgMinInsulation = -82;
constexpr int32_t kMsgPartialK = -92;
constexpr int32_t kMsgTwoPartRatio = -98;
constexpr int32_t kMsgTransparentLow = -104;
constexpr int32_t kMsgTwoPartMinimum = -106;
constexpr int32_t kMsgZoneBeyondBoundary = -112;
constexpr int32_t kMsgZoneBehindAir = -124;
constexpr int32_t kMsgAirLayerRse = -136;
constexpr int32_t kMsgRAloneInZone = -148;
// Refusal: a component number, layer count, boundary layer or zone boundary
// outside its range, or a build-up whose R or k cannot be computed (no weights,
// a resistance sum of 0). The help texts carry an entry for it.
constexpr int32_t kMsgBadData = -113;
constexpr int32_t kMsgBadNumber = kMsgBadData;  // the same refusal, for counts and numbers
constexpr int32_t kMsgSimplified = -162;
constexpr int32_t kMsgAlteration = -166;

// Minimum-insulation table: area mass m' (kg/m²) to minimum resistance 1/Λ.
inline constexpr float kMinInsMass[7] = {0.0f, 20.0f, 50.0f, 100.0f, 150.0f, 200.0f, 300.0f};
inline constexpr float kMinInsR[7] = {1.75f, 1.40f, 1.10f, 0.80f, 0.65f, 0.60f, 0.55f};

// Screen output of the rules (Kpdick with a column offset above 0): text at
// a cell, colours 1 on 2, mode 0. The default does nothing; the screen layer
// installs its own writer.
using RuleScreenHook = std::function<void(int32_t column, int32_t row, std::string_view text)>;
RuleScreenHook& rule_screen_hook();

// ---- Layer order and surface resistances -----------------------------------

// Counting order of the layers: first, last, step (+1 or -1). n = 0 gives
// (1, 0, +1) or (0, 1, -1), i.e. no layers.
void Kpfolg(const int32_t& c, int32_t& first, int32_t& last, int32_t& step, const int32_t& n);
// R_si, R_se and (mode 1) the default sub-kind.
void Kpralf(const int32_t& c, const int32_t& mode);
// True for type 10 under normal internal temperatures.
bool Kpbit11(const int32_t& c);

// ---- Permitted k-values ------------------------------------------------------

// Maximum k by area mass; a negative mass (or one that is not a number) is set to 0.
void Kpkmas(const int32_t& c, float& mass, float& k, const int32_t& mode);
// Permitted k of an opaque component or the fixed value of its type.
// fixed: 0 by area mass, 1 fixed value, 2 entered mass of a component without layers.
void Kpflma(const int32_t& c, float& mass, int32_t& fixed, float& k, const int32_t& n, const int32_t& mode);
// Permitted k and the minimum-insulation error (-81, -82, -92, -104).
void Kpkzul(const int32_t& c, int32_t& error, const int32_t& n, float& k, int32_t& ins_layer, int32_t& layer,
            float& mass, float& r_sum, float& r_req);
// Limit of the simplified component method (-162).
void Kpvere(const int32_t& c, int32_t& error, float& limit);
// Limit for alterations of existing buildings (-166).
void Kpaltb(const int32_t& c, int32_t& error, float& limit);
// Writes the component's k from the window data of layer 1.
void Kpkeq(const int32_t& c);

// ---- Layers ----------------------------------------------------------------

// flag := 1 when one of the layers 1..n is a ventilated air layer.
void Kp408(const int32_t& c, const int32_t& n, int32_t& flag);
// True when the layer lies beyond the boundary layer in counting order.
bool Kpgren(const int32_t& c, const int32_t& layer, const int32_t& n);
// Temperatures at the layer boundaries (layer_temp(c, 1..n+1)). A resistance
// sum of 0 (a component not yet computed) gives no heat flow: every boundary
// takes the starting temperature.
void Kpluft(const int32_t& c);
// Thickness of the zone of a two-part component and the derived insert values
// (-148). A column offset above 0 also shows the values through the hook.
// A zone boundary outside 1..layer count gives kMsgBadData and thickness 0;
// a divisor of 0.0001 or less leaves the derived value as it was.
void Kpdick(const int32_t& column, const int32_t& row, const int32_t& c, int32_t& error);
// Density from the first 11 characters of a material code.
// status 0 no digit, 1 plain number in characters 4..8, 2 number in
// parentheses, 3 range in parentheses (density 0).
void Kprho(std::string_view text, float& density, int32_t& status);

// ---- Plausibility check ------------------------------------------------------

// Checks the build-up of component c and computes its R and k. Besides the
// build-up messages: kMsgBadData for a boundary layer above n, a zone
// boundary of a two-part component outside 1..n, a two-part component without
// inserts or widths (no weights), or resistance sums of 0 that cannot be
// inverted; a field or insert R of 0 gives -98. After an error k is unchanged.
void Kln1kd(const int32_t& c, const int32_t& n, int32_t& bound_start, int32_t& bound_end, int32_t& vent_start,
            int32_t& vent_end, int32_t& error);

// ---- Helpers shared by the rules ---------------------------------------------

// A ventilated air layer: character 12 not "1" and characters 16..19 " 408".
bool is_ventilated_air_layer(const Text<27>& code);
// Insulation layer: lambda <= 0.1, R above 0.24999 and |kind value| below 0.001.
bool is_insulation_layer(int32_t c, int32_t j);
// Density in characters 4..8 of a material code, read "(F5.0)"; 0 when unreadable.
float material_density(const Text<27>& code);
// Integer in columns from..to of a material code, read "(I...)"; 0 when unreadable.
int32_t material_int(const Text<27>& code, int32_t from, int32_t to);
// d · ρ of layer j with the doubling rules of the area mass (group 7 or class 1, 2).
float layer_mass(int32_t c, int32_t j);
// Layer count of c when it lies in 0..12, else 0 (for the rules that take no count).
int32_t checked_layer_count(int32_t c);
