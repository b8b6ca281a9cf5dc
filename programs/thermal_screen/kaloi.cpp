// Kaloi and Kaloi1: the input-data listing.
#include "programs/thermal_screen/kaloi.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "framework/project/inialr.h"
#include "framework/project/posstore.h"
#include "framework/screen/rdmsk.h"
#include "incl/commal.h"
#include "incl/kalo.h"
#include "programs/thermal_screen/kln1zz.h"
#include "programs/thermal_screen/listing_writer.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/workfile.h"

namespace {

using Line = Text<80>;

constexpr int32_t kWidth = ListingWriter::kWidth;

int32_t word(int32_t k) { return kalo.word(k); }
float real(int32_t k) { return kalo.real(k); }
// True only for a word of exactly 1. Some tests below use word(k) == 0 or != 0 instead, so a word
// holding 2 counts as neither set here nor as zero there.
bool is(int32_t k) { return kalo.word(k) == 1; }

// Mask line i + offset, or a blank line when the sum leaves 1 to 24 (or
// overflows).
int32_t line_at(int32_t base, int32_t offset) {
    // The sum is formed in 64 bits because the offset comes from a header word and could overflow
    // 32 bits.
    const int64_t l = static_cast<int64_t>(base) + offset;
    return l >= 1 && l <= 24 ? static_cast<int32_t>(l) : 0;
}

using Writer = ListingWriter;

bool wall(int32_t c) { return kalo.has_kind(c, KALO::kKindWall); }
bool ceiling(int32_t c) { return kalo.has_kind(c, KALO::kKindCeiling); }
bool window(int32_t c) { return kalo.has_kind(c, KALO::kKindWindow); }
bool two_part(int32_t c) { return (kalo.flag3(c) & KALO::kF3TwoPart) != 0; }
// Type 10 under low internal temperatures.
bool cold_type10(int32_t c) { return kalo.has_type(c, 10) && !kalo.normal_temps(); }
int32_t layers(int32_t c) { return checked_layer_count(c); }
float cv(int32_t c, int32_t k) { return kalo.comp_value(c, k); }
bool has_layers(int32_t c) { return !kalo.has_kind(c, KALO::kKindNoLayers); }

// 1 / k less the surface resistances; a permitted k of 0 gives a value
// that cannot be computed.
float required_r(float k, float surfaces) {
    // With k = 0.55 and surfaces = 0.17 the result is 1 / 0.55 - 0.17 = 1.648. NaN marks the value
    // as not computable instead of dividing by zero.
    if (k == 0.0f) return NAN;
    return 1.0f / k - surfaces;
}

// The sub-kinds that have a text of their own (2 to 4, 12, 21, 22, 31 to
// 36) get a sub-kind line; any other code, 37 to 39 among them, none: their
// mask lines hold the orientation pieces and the texts of sub-kinds 3 and 4.
bool listed_sub_kind(int32_t s) { return s == 2 || s == 3 || s == 4 || s == 12 || s == 21 || s == 22 || (s >= 31 && s <= 36); }

// Steps 1 and 2 of a component: control record and name line; returns the
// solar factor of the window's orientation (0 when none applies).
float name_lines(Writer& w, int32_t c) {
    const int32_t s = kalo.sub_kind(c);
    // The order of the cases matters: a window takes 9 whatever its sub-kind, and a cold type 10
    // takes 3 before its sub-kind is looked at.
    int32_t n = 6;
    if (window(c)) {
        n = 9;
    } else if (cold_type10(c)) {
        n = 3;
    } else if (s > 11 || s == 2 || s == 3) {
        n = 7;
    }
    w.record(9, n);

    w.clear();
    w.value(1, "(I2.2)", c);
    w.text(4, kalo.comp_name(c).view());
    w.mask(111);
    for (int32_t t = 1; t <= KALO::kTypes; ++t) {
        if (!kalo.has_type(c, t)) continue;
        w.mask_text(29, t == 10 && !cold_type10(c) ? 11 : t);
    }
    float solar = 0.0f;
    // Outside these two methods the factor stays 0, so window_body would subtract nothing from the
    // window's k.
    if (kalo.has_type(c, KALO::kTypeTransparent) && (is(KALO::kWordSimplified) || (is(KALO::kWordAlteration) && is(KALO::kWordWindowOption)))) {
        const Line pieces = msktxt(21);
        const float o = kalo.layer_value(c, 1, KALO::kLvWindowOrient);
        // Start values for an orientation that is near none of 0, 1 and 2, a NaN included, since
        // every comparison below then fails.
        int32_t piece = 3;
        solar = 1.65f;
        // The orientation is stored as a float, so it is matched within 0.1 instead of by
        // equality.
        if (std::fabs(o) < 0.1f) {
            piece = 0;
            solar = 0.95f;
        } else if (std::fabs(o - 1.0f) < 0.1f) {
            piece = 1;
            solar = 1.65f;
        } else if (std::fabs(o - 2.0f) < 0.1f) {
            piece = 2;
            solar = 2.4f;
        }
        w.text(36, pieces.slice(static_cast<std::size_t>(piece * 10 + 1), static_cast<std::size_t>(piece * 10 + 10)));
    }
    w.write();

    if (listed_sub_kind(s)) {
        w.clear();
        if (s == 2 || s == 12) w.mask_text(29, 12);
        if (s == 21) w.mask_text(29, 13);
        if (s == 22) w.mask_text(29, 14);
        if (s > 30) w.mask_text(4, s - 16);
        if (s == 3 || s == 4) {
            w.write_mask(22);
            w.take(s == 3 ? 23 : 24);
        }
        w.write();
    }
    return solar;
}

// Expects mask 11 to be current, as component sets it, and selects it again after each excursion
// to mask 114. In the normal course it ends on mask 40, so a caller must select its own mask
// afterwards.
void window_body(Writer& w, int32_t c, float solar) {
    const bool option = is(KALO::kWordWindowOption);
    // The width decides which columns of the window table are printed: 34 ends before g at column
    // 35, and 40 keeps g but ends before the field resistance at column 41. The tests run in
    // sequence, so the simplified method's 40 replaces an earlier 34.
    int32_t nw = kWidth;
    if (word(KALO::kWordNormalTemps) == 0 && word(KALO::kWordWindowOption) == 0) nw = 34;
    if (is(KALO::kWordAlteration) && word(KALO::kWordWindowOption) == 0) nw = 34;
    if (is(KALO::kWordSimplified) && word(KALO::kWordWindowOption) == 0) nw = 40;

    w.write_mask(4, nw);
    w.write_mask(5, nw);
    w.blank_line();
    const float wk = kalo.layer_value(c, 1, KALO::kLvWindowK);
    const float g = kalo.layer_value(c, 1, KALO::kLvWindowG);
    w.take(5);
    w.text(2, kalo.layer_text(c, 1).view());
    w.value(28, "(F5.3)", wk, true);
    w.value(35, "(F5.3)", g, true);
    w.value(41, "(F5.3)", cv(c, KALO::kRField), true);
    w.write(nw);

    int32_t error = 0, ins = 0, reached = 0;
    float k_perm = 0.0f, mass = 0.0f, r_sum = 0.0f, r_req = 0.0f;
    // Only k_perm is used from this call; the other results are needed by the signature alone.
    Kpkzul(c, error, layers(c), k_perm, ins, reached, mass, r_sum, r_req);
    const float k = cv(c, KALO::kK);
    const auto permitted = [&] {
        w.take(16);
        w.value(17, "(F7.3)", k_perm);
        w.write(nw);
        // The margin of 0.0001 keeps rounding noise from flagging a k that equals the permitted
        // one: 1.8 against 1.80005 passes, 1.8 against 1.802 gets the note.
        if (k_perm + 0.0001f < k) w.write_mask(17, nw);
    };

    // The simplified method replaces everything that follows, permitted k included, hence the
    // early return.
    if (is(KALO::kWordSimplified)) {
        w.mask(114);
        w.take(1);
        w.value(17, "(F7.2)", kalo.layer_value(c, 1, KALO::kLvR));
        w.write(nw);
        w.take(2);
        // The window's k less its solar gain: with k = 1.5, g = 0.6 and a factor of 1.65 this
        // prints 1.5 - 0.99 = 0.510.
        w.value(17, "(F7.3)", wk - g * solar);
        w.write(nw);
        w.mask(11);
        return;
    }
    if (kalo.has_kind(c, KALO::kKindPartialK)) w.write_mask(21, 45);
    w.blank_line();
    if (is(KALO::kWordAlteration) && option && kalo.layer_value(c, 1, KALO::kLvWindowOrient) > 0.5f) {
        w.mask(114);
        w.take(1);
        w.value(17, "(F7.2)", kalo.layer_value(c, 1, KALO::kLvR));
        w.write(nw);
        w.mask(11);
    }
    // The two branches treat alteration in opposite ways: under normal temperatures the permitted
    // k is printed for an alteration, under low ones only when the alteration word is 0. It must
    // be printed before mask 40 is selected, since its lines belong to mask 11.
    if (kalo.normal_temps()) {
        if (is(KALO::kWordAlteration)) permitted();
        w.mask(40);
        if (word(KALO::kWordAlteration) == 0) {
            w.write_mask(4, nw);
            w.write_mask(5, nw);
        }
        w.write_mask(1, nw);
        w.write_mask(2, nw);
    } else {
        if (word(KALO::kWordAlteration) == 0) permitted();
        w.mask(40);
        w.write_mask(3, nw);
    }
}

// Text 11.3 or 11.23: which face of the layer table is which.
int32_t side_line(int32_t c) {
    const bool last_colder = kalo.side_temp(c, 2) < kalo.side_temp(c, 1);
    bool first = wall(c) ? !last_colder : last_colder;
    if ((kalo.type_bits(c) & KALO::kTypeOrder) == 0) first = !first;
    return first ? 3 : 23;
}

void layer_table(Writer& w, int32_t c) {
    const int32_t n = layers(c);
    // The tables of this listing share one frame: record 13 before the column heads, 14 before the
    // rows and 15 after them. Keep the three together when changing a table.
    w.record(13, 0);
    w.write_mask(2);
    w.write_mask(side_line(c));
    w.blank_line();
    w.record(14, 0);
    bool vent = false;
    for (int32_t j = 1; j <= n; ++j) {
        const Text<27>& code = kalo.material_code(c, j);
        const float kind_value = kalo.layer_value(c, j, KALO::kLvKind);
        // The range is tested first because lround has no defined result for NaN or for values
        // beyond long. Such a kind becomes -1, which matches neither 0 nor 1, so the row shows no
        // thickness.
        const long kind = std::isfinite(kind_value) && std::fabs(kind_value) < 1.0e6f ? std::lround(kind_value + 0.1f) : -1;
        const bool air_group = code.slice(14, 15) == "10";
        w.clear();
        w.value(1, "(I2)", j);
        w.text(4, "-", 4);
        w.text(6, kalo.layer_text(c, j).view(), 30);
        w.text(32, code.slice(1, 11), 42);
        // Conductivity is left out for material group 10 and for layers of kind 1; their
        // resistance is still printed below.
        if (!air_group && kind != 1) w.value(44, "(F7.3)", kalo.layer_value(c, j, KALO::kLvLambda));
        // The stored thickness is scaled by 100 for printing, so 0.365 appears as 36.50.
        if (kind == 0) w.value(52, "(F6.2)", kalo.layer_value(c, j, KALO::kLvThickness) * 100.0f);
        w.value(59, "(F6.3)", kalo.layer_value(c, j, KALO::kLvR));
        w.write();
        // Gathered over all rows, so that the ventilation note appears once after the table
        // however many such layers there are.
        vent = vent || is_ventilated_air_layer(code);
    }
    w.record(15, 0);
    const int32_t b = kalo.boundary_layer(c);
    // Both notes come from mask 113, so it is selected only when at least one of them is due and
    // mask 11 is put back for the lines that follow in opaque_body.
    if (b != 0 || vent) {
        w.mask(113);
        if (b != 0) {
            w.record(9, 2);
            w.take(10);
            w.value(9, "(I2)", b);
            w.write();
            w.take(11);
            w.value(15, "(I2)", b);
            w.write();
            w.write_mask(12);
        }
        if (vent) {
            w.record(9, 2);
            w.write_mask(8);
            w.write_mask(9);
        }
        w.mask(11);
    }
    w.blank_line();
}

void two_part_values(Writer& w, int32_t c) {
    const int32_t n = layers(c);
    w.mask(113);
    float mass = 0.0f, k_perm = 0.0f;
    int32_t fixed = 0;
    // The last argument is 1 here and 0 in permitted_k, so the k_perm of this call is kept local
    // and is not the one compared with the component's k.
    Kpflma(c, mass, fixed, k_perm, n, 1);
    const bool rse_08 = std::fabs(cv(c, KALO::kRse) - 0.08f) < 0.0001f;
    // Chooses the surface resistances taken off in required_r. For k_perm = 0.60 the wide case
    // gives 1.667 - 0.21 = 1.457, the other 1.667 - 0.17 = 1.497.
    const bool wide = kalo.has_type(c, 3) || ((kalo.has_type(c, 1) || kalo.has_type(c, 6)) && rse_08) || kalo.has_type(c, 7);
    const float r_req = required_r(k_perm, wide ? 0.21f : 0.17f);
    // Required values appear only when Kpflma leaves fixed at 0 under normal temperatures;
    // otherwise just the two actual resistances are listed.
    const bool show_required = fixed == 0 && is(KALO::kWordNormalTemps);
    float limit = wall(c) ? 0.55f : 0.8f;
    // Must follow the wall test, because type 7 overrides the limit for walls and other components
    // alike.
    if (kalo.has_type(c, 7)) limit = 0.45f;

    const auto row = [&](int32_t l, float v, int32_t label) {
        w.take(l);
        w.value(17, "(F7.3)", v);
        w.mask_text(31, label);
        w.write();
    };
    // Actual and required resistance alternate, first for the field (label 3), then for the insert
    // (label 4). The field's requirement is derived from k_perm, the insert's is the fixed limit.
    row(2, cv(c, KALO::kRField), 3);
    if (show_required) row(5, r_req, 3);
    row(2, kalo.insert_value(c, KALO::kInsR), 4);
    if (show_required) row(5, limit, 4);
    w.mask(11);
}

// Step 7 of the opaque body: the permitted k and its notes.
void permitted_k(Writer& w, int32_t c) {
    const int32_t n = layers(c);
    const bool type10 = kalo.has_type(c, 10);
    float mass = 0.0f, k_perm = 0.0f;
    int32_t fixed = 0, error = 0;
    // Supplies the starting k_perm and the mass. The two method calls after it receive the same
    // k_perm, so they have to stay behind it.
    Kpflma(c, mass, fixed, k_perm, n, 0);
    if (is(KALO::kWordSimplified) && !type10) Kpvere(c, error, k_perm);
    if (is(KALO::kWordAlteration) && !type10) Kpaltb(c, error, k_perm);
    // Under low temperatures nothing is printed, not even the exceeded note, unless this is an
    // alteration with a permitted k above 0.01.
    if (!is(KALO::kWordNormalTemps) && !(is(KALO::kWordAlteration) && k_perm > 0.01f)) return;

    const bool mass_types = kalo.has_type(c, 1) || kalo.has_type(c, 2) || kalo.has_type(c, 3) || kalo.has_type(c, 6) ||
                            kalo.has_type(c, 7);
    const bool by_mass = mass_types && is(KALO::kWordNormalTemps) && !is(KALO::kWordSimplified) &&
                         !is(KALO::kWordAlteration);
    const float k = cv(c, KALO::kK);
    // noted records that an explanation was printed, which suppresses the exceeded line at the
    // end; passed records that the layer proof replaced the plain permitted k.
    bool noted = false;
    bool passed = false;
    if (by_mass) {
        int32_t ins = 0, reached = 0;
        // Separate variables keep k_perm and mass from Kpflma intact for the branch without a
        // layer proof and for the final comparison.
        float k2 = 0.0f, m2 = 0.0f, r_sum = 0.0f, r_req = 0.0f;
        Kpkzul(c, error, n, k2, ins, reached, m2, r_sum, r_req);
        // The layer proof counts only for a component that is not two-part, without an error and
        // with a reached layer inside the table. In any other case the plain line with k_perm is
        // printed below.
        if (!two_part(c) && error == 0 && reached >= 1 && reached <= n) {
            passed = true;
            noted = true;
            w.clear();
            w.write();
            w.record(9, 4);
            w.mask(50);
            w.write_mask(1);
            w.write_mask(2);
            w.take(3);
            w.value(28, "(I2)", ins);
            w.value(35, "(I2)", reached);
            w.value(53, "(F8.3)", m2);
            w.write();
            w.take(4);
            w.value(17, "(F7.3)", r_req);
            w.value(54, "(F7.3)", r_sum);
            w.write();
            w.mask(11);
        }
    }
    if (!passed) {
        w.take(16);
        w.value(17, "(F7.3)", k_perm);
        w.write();
        if (by_mass) {
            w.take(20);
            w.value(16, "(F8.3)", mass);
            if (two_part(c)) w.mask_text(31, 24);
            w.write();
        }
    }
    if (has_layers(c) && (is(KALO::kWordSimplified) || is(34))) {
        const int32_t s = kalo.sub_kind(c);
        const bool skip = is(KALO::kWordAlteration) && (s == 3 || s == 4);
        for (int32_t j = 1; j <= n && !skip; ++j) {
            // The limits sit just beside 0.21 and 0.365 so that float rounding does not exclude a
            // layer of exactly those values. The note is only of interest when k exceeds k_perm,
            // and the first matching layer ends the search so it is printed once.
            if (kalo.layer_value(c, j, KALO::kLvLambda) < 0.2101f &&
                kalo.layer_value(c, j, KALO::kLvThickness) > 0.36499f && k > k_perm) {
                w.mask(50);
                if (is(KALO::kWordSimplified)) {
                    w.write_mask(5);
                    w.write_mask(6);
                }
                if (is(KALO::kWordAlteration)) {
                    w.write_mask(7);
                    w.write_mask(8);
                }
                w.mask(11);
                noted = true;
                break;
            }
        }
    }
    if (k > k_perm && !noted) w.write_mask(17);
}

void zone_block(Writer& w, int32_t c) {
    const int32_t f3 = kalo.flag3(c);
    const bool in1 = (f3 & KALO::kF3Insert1) != 0;
    const bool in2 = (f3 & KALO::kF3Insert2) != 0;
    // Also selects mask 30, from which all lines and texts of this block are taken.
    write_layer_range_head(w, c);

    const Text<30>& t1 = kalo.comp_text(c, 1);
    const Text<30>& t2 = kalo.comp_text(c, 2);
    w.clear();
    // The first insert uses columns 1 to 37, the second starts at column 38. Each 30-character
    // text is split into two halves of 15, printed on two successive lines.
    if (in1) {
        w.mask_text(1, 12, 37);
        w.text(16, t1.slice(1, 15), 30);
    }
    if (in2) {
        w.mask_text(38, 12);
        w.text(52, t2.slice(1, 15), 66);
    }
    w.write();
    w.clear();
    if (in1) w.text(16, t1.slice(16, 30), 30);
    if (in2) w.text(52, t2.slice(16, 30), 66);
    w.write();

    for (int32_t l = 5; l <= 8; ++l) {
        if (l == 7) w.clear();
        w.take(l);
        w.value(15, "(F6.3)", kalo.insert_value(c, l - 4));
        w.mask_text(38, l);
        w.value(52, "(F6.3)", kalo.insert_value(c, l));
        if (l == 6) {
            const Line absent = msktxt(4);
            if (!in1) w.text(1, absent.slice(1, 32), 32);
            if (!in2) w.text(39, absent.slice(1, 28), 66);
        }
        w.write();
    }
    // Mask 22 stays selected on return; what follows must select its own mask before it takes
    // lines, as the sketch and the next component do.
    w.mask(22);
}

// Prints from the inner surface outwards in the calculation: layers, inner surface resistance,
// component resistance, outer surface resistance, k, and then the permitted k. Relies on mask 11
// from component, and each helper called before permitted_k restores it.
void opaque_body(Writer& w, int32_t c) {
    if (has_layers(c)) layer_table(w, c);
    if (kalo.has_kind(c, KALO::kKindPartialK)) {
        if (has_layers(c)) {
            const int32_t s = kalo.split_layer(c);
            w.take(18);
            w.value(43, "(I2)", s);
            // Avoids overflowing s + 1 for a huge stored layer number; from 99 on the value is
            // 100, which a two-digit field cannot hold.
            w.value(50, "(I2)", s < 99 ? s + 1 : 100);
            w.write();
        }
        w.take(19);
        w.value(17, "(F7.3)", cv(c, KALO::kValue5));
        w.blank(1, 11);
        w.write();
        // The same mask line is used again for the comparison value 0.35; it is taken afresh, so
        // columns 1 to 11 keep their label this time.
        w.take(19);
        w.value(17, "(F7.3)", 0.35f);
        w.write();
    }
    w.take(6);
    w.value(17, "(F6.2)", cv(c, KALO::kRsi));
    w.write();
    if (two_part(c)) two_part_values(w, c);
    w.take(15);
    w.value(17, "(F7.3)", cv(c, KALO::kR));
    if (two_part(c)) w.mask_text(31, 22);
    w.write();
    w.take(7);
    w.value(17, "(F6.2)", cv(c, KALO::kRse));
    w.write();
    w.take(8);
    w.value(17, "(F7.3)", cv(c, KALO::kK));
    w.write();
    permitted_k(w, c);
    if (two_part(c)) zone_block(w, c);
    if (kalo.has_kind(c, KALO::kKindSketch) && is(31)) {
        w.mask(22);
        // A ceiling gets a lower start and a smaller height: 35 and 110 in place of 20 and 120,
        // together with mode -2.
        float x = 20.0f, y = 20.0f, width = 200.0f, height = 120.0f;
        int32_t mode = -1;
        if (ceiling(c)) {
            y = 35.0f;
            height = 110.0f;
            mode = -2;
        }
        Kln1zz(x, y, width, height, c, mode);
        w.mask(11);
    }
}

void component(Writer& w, int32_t c) {
    const float solar = name_lines(w, c);
    w.mask(11);
    w.blank_line();
    // A type 10 component under low temperatures is listed with its k alone, without layers,
    // permitted value or sketch.
    if (cold_type10(c)) {
        w.take(8);
        w.value(17, "(F7.3)", cv(c, KALO::kK));
        w.write();
    } else {
        if (window(c)) {
            window_body(w, c, solar);
        } else {
            opaque_body(w, c);
        }
        if (is(KALO::kWordPrint22)) w.record(2, 0);
    }
    w.blank_line();
}

// Header counts are clamped so that a negative or oversized word cannot lead a loop outside its
// table: -3 gives 0, and a count above max gives max.
int32_t count(int32_t k, int32_t max) { return std::clamp(word(k), 0, max); }

void surfaces(Writer& w) {
    const int32_t ns = count(KALO::kWordSurfaces, KALO::kSurfaces);
    w.mask(12);
    bool large = false;
    // Looks at all areas before printing, because one area above 999.99 switches the format of the
    // whole column and keeps the decimal points aligned.
    for (int32_t i = 1; i <= ns; ++i) large = large || kalo.surf_value(i, 1) > 999.99f;
    for (int32_t i = 1; i <= ns; ++i) {
        w.clear();
        w.value(1, "(I3.2)", i, true);
        w.text(5, kalo.surf_text(i).slice(1, 14));
        const int32_t c = kalo.surf_word(i, KALO::kSurfComponent);
        // A surface pointing outside the component table gets an empty name instead of an index
        // out of range.
        w.text(20, KALO::valid_component(c) ? kalo.comp_name(c).view() : "");
        const int32_t t = kalo.surf_word(i, KALO::kSurfType);
        if (t >= 1 && t <= KALO::kTypes) w.mask_text(44, t);
        const int32_t cls = kalo.surf_word(i, KALO::kSurfClass);
        if (word(KALO::kWordNormalTemps) != 0 && cls >= 2 && cls <= 4) w.mask_text(51, 18 + cls);
        const int32_t o = kalo.surf_word(i, KALO::kSurfOrient);
        if ((t == 1 || t == 5) && (is(KALO::kWordNormalTemps) || is(KALO::kWordWindowOption)) && o >= 1 && o <= 9) {
            w.mask_text(57, o <= 6 ? 12 + o : (o == 7 ? 11 : (o == 8 ? 12 : 23)));
        }
        const float a = kalo.surf_value(i, 1);
        // Areas too large for the six-column field change to an exponent. That format is one
        // column wider and starts one column earlier, so both end at column 66. With large set,
        // 1500 prints as 1500.0 and 12000 as an exponent.
        if (a > (large ? 9999.0f : 999.0f)) {
            w.value(60, "(E7.2)", a, true);
        } else {
            w.value(61, large ? "(F6.1)" : "(F6.2)", a, true);
        }
        w.write();
    }
    w.record(15, 0);
    w.blank_line();
}

void area_rows(Writer& w) {
    const int32_t ns = count(KALO::kWordSurfaces, KALO::kSurfaces);
    w.mask(120);
    // No surfaces: there is no last surface, and so no area sheet to list.
    if (ns < 1) return;
    // First row plus row count of the last surface tells whether any sheet rows exist: first row 1
    // with no rows gives 1 and nothing is listed, while first row 6 with no rows means that
    // earlier surfaces have some. Both words are added in 64 bits to avoid overflow.
    const int64_t extent = static_cast<int64_t>(kalo.surf_word(ns, KALO::kSurfFirstRow)) + kalo.surf_word(ns, KALO::kSurfRows);
    if (extent <= 1) return;
    w.record(9, 8);
    w.heading(3);
    w.blank_line();
    int32_t listed = 0;
    for (int32_t i = 1; i <= ns; ++i) {
        const int32_t rows = kalo.surf_word(i, KALO::kSurfRows);
        if (rows <= 0) continue;
        ++listed;
        const float a = kalo.surf_value(i, 1);
        w.take(4);
        w.value(39, "(I3)", i);
        w.value(56, a > 99999.0f ? "(E8.3)" : "(F8.2)", a);
        // The first sheet is covered by the record written ahead of the heading; only the later
        // ones need their own.
        if (listed > 1) w.record(9, 7);
        w.record(13, 0);
        w.write();
        w.take(5);
        w.text(32, kalo.surf_text(i).view(), 45);
        w.write();
        w.blank_line();
        w.write_mask(1);
        w.write_mask(2);
        w.blank_line();
        w.record(14, 0);
        const int32_t first = kalo.surf_word(i, KALO::kSurfFirstRow);
        for (int32_t r = 1; r <= rows; ++r) {
            // The row is computed in 64 bits and checked against the table, so a wrong first row
            // or count ends this sheet early instead of reading outside it.
            const int64_t row = static_cast<int64_t>(first) + r - 1;
            if (row < 1 || row > KALO::kAreaRows) break;
            const auto a_row = static_cast<int32_t>(row);
            const int32_t k = kalo.area_kind(a_row);
            w.clear();
            w.value(1, "(I2)", r, true);
            w.text(4, kalo.area_text(a_row).view());
            // Codes 1 to 4 and 11 to 14 have their texts; others show none.
            const bool known = (k >= 1 && k <= 4) || (k >= 11 && k <= 14);
            if (known) w.mask_text(25, k < 11 ? k + 10 : k);
            if (k == 2 || k == 3 || k == 12 || k == 13) {
                w.value(32, "(F6.3)", kalo.area_value(a_row, 1), true);
                w.value(39, "(F6.3)", kalo.area_value(a_row, 2), true);
            }
            if (k == 4 || k == 14) w.value(46, "(F6.3)", kalo.area_value(a_row, 1), true);
            if (k != 1 && k != 11) w.value(53, "(F5.2)", kalo.area_value(a_row, 3), true);
            const float v = kalo.area_value(a_row, 4);
            // Eight columns with three decimals hold no more than 9999.999, so larger results
            // change to the exponent form.
            w.value(59, v > 9999.0f ? "(E8.3)" : "(F8.3)", v, true);
            w.write();
        }
        w.record(15, 0);
        w.blank_line();
    }
}

void volume_rows(Writer& w) {
    const int32_t nv = count(KALO::kWordVolumes, KALO::kVolumes);
    w.mask(13);
    w.record(9, 6);
    w.heading(1);
    w.blank_line();
    w.record(13, 0);
    w.write_mask(2);
    w.write_mask(3);
    w.blank_line();
    w.record(14, 0);
    for (int32_t i = 1; i <= nv; ++i) {
        const int32_t k = kalo.vol_kind(i);
        w.clear();
        w.value(1, "(I3.2)", i, true);
        w.text(5, kalo.vol_text(i).slice(1, 19));
        // Kinds 1 and 11 show only the resulting volume; 2 and 12 also list three dimensions and
        // the fifth value. Any other kind has no text but still prints its volume.
        if (k == 1 || k == 11) w.mask_text(25, 12);
        if (k == 2 || k == 12) {
            w.mask_text(25, 13);
            w.value(32, "(F6.3)", kalo.vol_value(i, 1), true);
            w.value(39, "(F6.3)", kalo.vol_value(i, 2), true);
            w.value(46, "(F6.3)", kalo.vol_value(i, 3), true);
            w.value(53, "(F5.2)", kalo.vol_value(i, 5), true);
        }
        const float v = kalo.vol_value(i, 4);
        w.value(59, v > 99999.0f ? "(E8.3)" : "(F8.2)", v, true);
        w.write();
    }
    w.record(15, 0);
    w.blank_line();
    w.blank_line();
    w.record(9, 3);
    w.blank_line();
    // Opens the options section, whose lines follow from the mask 13 chosen above.
    w.heading(23);
}

// Selects no mask itself: it depends on volume_rows having left mask 13 current, so the two calls
// in envelope must keep their order.
void options(Writer& w) {
    if (is(KALO::kWordNormalTemps)) {
        w.take(4);
        // These texts all go to column 19 of one line, and when several flags are set the last one
        // tested is written last.
        if (is(KALO::kWordEnvelopeOption)) w.mask_text(19, 5);
        if (is(KALO::kWordVentSystem)) {
            w.mask_text(19, 6);
            w.value(63, "(F4.0)", real(29));
            // F4.0 ends with a decimal point in column 66, which is removed here so that 75 prints
            // without it.
            w.blank(66, 66);
        }
        if (is(KALO::kWordVentReduce1)) w.mask_text(19, 10);
        if (is(KALO::kWordVentReduce2)) w.mask_text(19, 11);
        w.write();
    }
    w.take(7);
    w.mask_text(19, word(KALO::kWordNormalTemps) != 0 ? 9 : 8);
    w.write();
    if (is(KALO::kWordWindowOption)) w.write_mask(21);
    if (is(KALO::kWordOption4)) w.write_mask(22);
    if (is(KALO::kWordOption6) && is(KALO::kWordEnvelopeOption)) w.write_mask(20);
    if (is(KALO::kWordNormalTemps) && is(KALO::kWordWindowMethod)) {
        w.write_mask(14);
        w.write_mask(15);
    }
}

void envelope(Writer& w) {
    w.mask(112);
    w.record(9, 16);
    w.heading(1);
    w.blank_line();
    for (int32_t l = 4; l <= 12; ++l) w.write_mask(l);
    w.blank_line();
    // The surface table's frame starts here but is closed by surfaces, so nothing may be placed
    // between this head and that call.
    w.record(13, 0);
    w.write_mask(2);
    w.write_mask(3);
    w.blank_line();
    w.record(14, 0);
    surfaces(w);
    area_rows(w);
    volume_rows(w);
    options(w);
}

void method_notes(Writer& w) {
    const int32_t w13 = word(KALO::kWordNormalTemps);
    if (is(KALO::kWordSimplified)) {
        w.mask(123);
        w.record(9, 6);
        for (int32_t l = 1; l <= 4; ++l) w.write_mask(l);
        w.blank_line();
    }
    if (is(KALO::kWordAlteration)) {
        w.mask(123);
        w.record(9, 6);
        for (int32_t l : {6, line_at(7, w13), 9, 10, line_at(11, w13)}) w.write_mask(l);
        if (is(KALO::kWordWindowOption)) w.write_mask(13);
        w.blank_line();
    }
}

void closing_notes(Writer& w) {
    const float mean_k = real(76);
    if (is(KALO::kWordSimplified) && mean_k > 0.001f) {
        w.mask(114);
        w.blank_line();
        w.write_mask(5);
        w.take(4);
        w.value(22, "(F6.3)", mean_k);
        w.value(53, "(F6.3)", 0.7f);
        w.write();
        w.write_mask(mean_k > 0.7f ? 6 : 7);
    }
    const bool method = is(KALO::kWordSimplified) || is(KALO::kWordAlteration);
    if (is(KALO::kWordWindowOption) && method && std::max({real(17), real(18), real(32)}) >= 0.0001f) {
        w.mask(13);
        w.blank_line();
        w.record(9, 4);
        w.write_mask(16);
        // Each row names the real that decides, the real that is printed and the mask line. The
        // negated comparison below also skips a NaN.
        const int32_t pairs[3][3] = {{17, 11, 17}, {18, 12, 18}, {32, 30, 19}};
        for (const auto& p : pairs) {
            if (!(real(p[0]) >= 0.0001f)) continue;
            w.take(p[2]);
            w.value(13, "(F8.2)", real(p[1]));
            w.write();
        }
        w.blank_line();
    }
    if (is(KALO::kWordAreaVolumeEntered) && is(KALO::kWordSimplified)) {
        const float a = real(80);
        const float v = real(81);
        // Without a volume the demand per volume cannot be computed.
        const float q = v != 0.0f ? 17.32f * a / v + 13.82f : NAN;
        w.mask(132);
        w.blank_line();
        w.record(9, 5);
        w.write_mask(1);
        const float values[4] = {a, v, q, q / 0.32f};
        for (int32_t l = 2; l <= 5; ++l) {
            w.take(l);
            w.value(33, "(F8.2)", values[l - 2]);
            w.write();
        }
        w.blank_line();
    }
}

}  // namespace

void write_layer_range_head(ListingWriter& w, int32_t c) {
    w.mask(30);
    w.blank_line();
    w.record(9, 3);
    w.write_mask(1);
    w.take(2);
    w.value(36, "(I2)", kalo.zone_layer(c, 1));
    w.value(57, "(I2)", kalo.zone_layer(c, 2));
    w.write();
    w.take(9);
    w.value(15, "(F6.3)", kalo.insert_value(c, KALO::kZoneThickness));
    w.mask_text(25, (kalo.flag3(c) & KALO::kF3AirCounts) != 0 ? 10 : 11);
    w.write();
    w.record(9, 7);
    w.write_mask(3);
}

// Writes the body of the listing from the KALO now in memory. The envelope part belongs to the
// normal method only; the simplified and alteration methods print notes before and after the
// components instead.
void Kaloi1(const int32_t& /*list_flag*/, int32_t& status) {
    Writer w(status);
    method_notes(w);
    w.mask(11);
    w.heading(1);
    w.blank_line();
    const int32_t n = count(KALO::kWordComponents, KALO::kComponents);
    for (int32_t c = 1; c <= n; ++c) component(w, c);
    if (!is(KALO::kWordSimplified) && !is(KALO::kWordAlteration)) {
        envelope(w);
    } else if (is(KALO::kWordAlteration)) {
        w.mask(13);
    }
    closing_notes(w);
}

void kaloi_load(int32_t& status) {
    status = 0;
    const int32_t unit = unit_step_files;
    int32_t flag = 0;
    Openan(unit, flag, 4, kWorkfileName, open_unknown, form_unformatted, access_sequential, 0, kWorkfilePathIndex, 0);
    int32_t load = 0;
    // The unit is closed whatever the result, and every failure is reduced to kKaloiRefused. A
    // missing or empty file is no failure: it gives a new calculation.
    load_work_file_or_new(unit, load);
    Closan(unit, flag);
    if (load != 0) status = kKaloiRefused;
}

void Kaloi(const int32_t& list_flag, int32_t& status) {
    kaloi_load(status);
    // Nothing is printed after a refused load, since KALO would still hold the data from before.
    if (status != 0) return;
    kaloi_write(list_flag, status);
}

void kaloi_write(const int32_t& list_flag, int32_t& status) {
    status = 0;
    Writer w(status);
    // Has to come first: the title below and all mask lines of Kaloi1 are read from this file.
    rdmsk(kalo.mask_file(2), 10);
    const Line title = msktxt(1);
    // head does not own its characters, so title must stay alive for as long as it is used.
    const std::string_view head = title.slice(1, 28);
    w.record(20, 0, 28, head);
    w.record(21, 0, 5, commal.program_number.view());
    // Potxa and Kaloi1 report into io, and keep passes each result on to the writer bound to the
    // caller's status.
    int32_t io = 0;
    Potxa(io, 0, 1, 28, head);
    w.keep(io);
    w.record(26, 0);
    Kaloi1(list_flag, io);
    w.keep(io);
}
