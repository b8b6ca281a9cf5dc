// Kaloa: the result listing of KALON2 and the form-sheet data.
#include "programs/kalon2/kaloa.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/kalo.h"
#include "programs/kalon2/kaloa_cond.h"
#include "programs/kalon2/kaloa_w.h"
#include "programs/kalon2/wform.h"
#include "programs/thermal_screen/listing_writer.h"

namespace {

using Writer = ListingWriter;

// In the real and word blocks of KALO this file uses bare numbers as well as names, so a changed
// index shows up only in the printed values. The helpers below are the common way in for its
// flags, list limits and divisions.
int32_t word(int32_t k) { return kalo.word(k); }
float real(int32_t k) { return kalo.real(k); }
// Exactly 1 counts as set. Some words are tested with "!= 0" further down instead, so a word
// holding 2 is set there and not set here.
bool is(int32_t k) { return kalo.word(k) == 1; }
// The count comes from loaded data, so it is clamped to the size of the component table. A
// negative count gives empty loops and an oversized one stops at the last entry.
int32_t components() { return std::clamp(word(KALO::kWordComponents), 0, KALO::kComponents); }
bool in_list(int32_t c) { return c >= 1 && c <= components(); }
bool transparent(int32_t c) { return in_list(c) && kalo.has_type(c, KALO::kTypeTransparent); }
// A zero divisor gives NAN instead of infinity, which the number fields show as dashes. The guard
// tests for exact zero, so a very small divisor still divides.
float quotient(float a, float b) { return b != 0.0f ? a / b : NAN; }

// ---- summer check (mask 135) ------------------------------------------------

// The line of a facade row kind (1, 2, 11, 12 give lines 7 to 10), 0 for
// any other kind.
int32_t kind_line(int32_t kind) {
    switch (kind) {
        case 1: return 7;
        case 2: return 8;
        case 11: return 9;
        case 12: return 10;
        default: return 0;
    }
}

// One facade: its rows, A_w, A_o, f, S and the verdict. A row whose
// component is not in the list or whose kind is unknown shows blank there,
// and the facade then has no S, f and S f (dashes) and no verdict; so has a
// facade without window area or without any area.
void facade(Writer& w, int32_t number, int32_t rows) {
    // The lines come from whatever mask the writer has selected, here mask 135 set by
    // summer_check. Within the facade, n numbers its own rows from 1 and is independent of the
    // row's place in the facade table.
    w.record(13, 0);
    w.record(9, 6);
    w.take(2);
    w.value(25, "(I2)", number, true);
    w.write();
    w.blank_line();
    w.write_mask(3);
    w.write_mask(4);
    w.blank_line();
    w.record(14, 0);
    int32_t n = 0;
    float a_w = 0.0f, a_o = 0.0f, s = 0.0f;
    bool sound = true;
    for (int32_t f = 1; f <= rows; ++f) {
        // The whole table is searched, so rows of this facade are found wherever they stand, not
        // just behind the row that started it.
        if (kalo.facade_int(f, 2) != number) continue;
        ++n;
        const int32_t c = kalo.facade_int(f, 1);
        const int32_t kind = kalo.facade_int(f, 3);
        const float area = kalo.facade_value(f, 3);
        w.clear();
        w.value(1, "(I2)", n, true);
        if (in_list(c)) {
            w.text(4, kalo.comp_name(c).view());
            w.text(28, w.mask_line(transparent(c) ? 5 : 6).slice(1, 1), 28);
        } else {
            sound = false;
        }
        const int32_t kl = kind_line(kind);
        if (kl > 0) {
            w.text(30, w.mask_line(kl).slice(1, 12), 41);
        } else {
            sound = false;
        }
        if (kind == 2 || kind == 12) {
            w.value(43, "(F6.3)", kalo.facade_value(f, 1));
            w.value(50, "(F6.3)", kalo.facade_value(f, 2));
            w.value(57, "(I2)", static_cast<int32_t>(kalo.facade_int(f, 4)));
        }
        w.value(60, "(F7.2)", area);
        w.write();
        // Window rows build S as a sum of g times area times shading factor, which is divided by
        // A_w after the loop. Other listed components add to A_o, and a row outside the list adds
        // to neither area.
        if (transparent(c)) {
            a_w += area;
            s += kalo.layer_value(c, 1, KALO::kLvWindowG) * area * kalo.comp_value(c, KALO::kRField);
        } else if (in_list(c)) {
            a_o += area;
        }
    }
    w.record(15, 0);
    w.blank_line();
    w.record(9, 3);
    const bool evaluated = sound && a_w != 0.0f && a_w + a_o != 0.0f;
    s = evaluated ? s / a_w : NAN;
    const float f = evaluated ? a_w / (a_w + a_o) : NAN;
    w.take(11);
    w.value(22, "(F8.2)", a_w);
    w.value(56, "(F8.2)", a_o);
    w.write();
    w.take(12);
    w.value(15, "(F6.3)", f);
    w.value(36, "(F6.3)", s);
    w.value(58, "(F6.3)", s * f);
    w.write();
    if (evaluated && std::isfinite(s * f)) w.write_mask(s * f > 0.25f ? 14 : 13);
    w.blank_line();
}

// A facade is started whenever the number differs from that of the row before, so the rows of one
// facade have to stand together; a number that returns later would be listed a second time. Number
// 0 in the leading rows starts nothing, because the comparison begins at 0.
void summer_check(Writer& w) {
    w.mask(135);
    w.record(9, 8);
    w.heading(1);
    w.blank_line();
    const int32_t rows = std::clamp(word(KALO::kWordFacades), 0, KALO::kFacades);
    int32_t previous = 0;
    for (int32_t f = 1; f <= rows; ++f) {
        const int32_t number = kalo.facade_int(f, 2);
        if (number == previous) continue;
        previous = number;
        facade(w, number, rows);
    }
}

// ---- window lines (mask 20) -------------------------------------------------

void window_line(Writer& w, int32_t& n, int32_t c, float share) {
    w.take(19);
    w.value(1, "(I2)", n);
    w.text(6, kalo.comp_name(c).view(), 28);
    w.value(38, "(F5.3)", kalo.layer_value(c, 1, KALO::kLvWindowG) * kalo.comp_value(c, KALO::kRField));
    w.value(57, "(F5.3)", share);
    if (n > 9) {
        w.value(53, "(I2)", n);
    } else {
        w.value(53, "(I1)", n);
    }
    w.write();
    ++n;
}

// Lines 20 to 22 once, for the first window whose shading factor lies
// between 0.5 and 1.
void window_hint(Writer& w) {
    for (int32_t c = 1; c <= components(); ++c) {
        if (!kalo.has_kind(c, KALO::kKindWindow)) continue;
        const float z = kalo.comp_value(c, KALO::kRField);
        // Both limits are exclusive: factors of exactly 0.5 or 1.0 do not bring up the hint. The
        // return keeps the three lines from repeating for further windows.
        if (z > 0.5f && z < 1.0f) {
            for (int32_t l = 20; l <= 22; ++l) w.write_mask(l);
            return;
        }
    }
}

// Fills the line but leaves the writing to the caller, because window_notes may still blank part
// of it.
void group_line(Writer& w, int32_t line, float share, float gz) {
    w.take(line);
    w.value(20, "(F5.3)", share);
    w.value(34, "(F5.3)", gz);
    w.value(53, "(F5.3)", share * gz);
}

// ---- component method (mask 114) ---------------------------------------------

void component_method(Writer& w) {
    // Prints the verdict of the component method and, with the window option set, the summer
    // figures of three window groups taken from stored sums. Mask 114 serves the verdict and mask
    // 20 the rest, so the switch must stay between them.
    w.mask(114);
    // A pass word other than 1 counts as "not met".
    w.write_mask(is(KALO::kWordSimplified) ? (is(KALO::kWordPass23) ? 9 : 8) : (is(KALO::kWordPass24) ? 11 : 10));
    if (!is(KALO::kWordWindowOption)) return;
    w.mask(20);
    w.blank_line();
    w.record(9, 8);
    // Without window area in one of the three groups there is nothing to evaluate, and the section
    // ends after its blank line.
    if (std::max({real(17), real(18), real(32)}) < 0.0001f) return;
    w.write_mask(1);
    const bool exceeded = real(26) * real(24) > 0.25f || real(25) * real(27) > 0.25f || real(35) * real(36) > 0.25f;
    w.write_mask(exceeded ? 5 : 10);
    window_hint(w);
    w.blank_line();
    struct Group {
        int32_t area, line, share, gz, wall;
    };
    const Group groups[3] = {{17, 6, 24, 26, 11}, {18, 7, 25, 27, 12}, {32, 13, 35, 36, 30}};
    for (int32_t g = 0; g < 3; ++g) {
        const Group& p = groups[g];
        if (!(real(p.area) > 0.0001f)) continue;
        group_line(w, p.line, real(p.share), real(p.gz));
        w.write();
        int32_t n = 1;
        const float divisor = real(p.wall) + real(p.area);
        for (int32_t c = 1; c <= components(); ++c) {
            if (!kalo.has_type(c, KALO::kTypeTransparent)) continue;
            // The orientation is stored as a real, so it is matched to the group number 1 to 3
            // within half a unit. The negated form also skips a value that is not a number.
            if (!(std::fabs(kalo.layer_value(c, 1, KALO::kLvWindowOrient) - static_cast<float>(g + 1)) <= 0.5f)) continue;
            window_line(w, n, c, quotient(kalo.layer_value(c, 1, KALO::kLvWindowArea), divisor));
        }
    }
}

// ---- balance (masks 14 and 15) ---------------------------------------------

// The solar factor of a window surface by orientation code; a code of 0 or
// below gets no credit.
float solar_factor(int32_t o) {
    // The order of the tests matters: codes 6 and above are taken with code 1 first, code 4 next,
    // and what remains (2, 3 and 5) gets 1.65.
    if (o <= 0) return 0.0f;
    if (o == 1 || o >= 6) return 0.95f;
    if (o == 4) return 2.4f;
    return 1.65f;
}

// The window factor u of a window surface of orientation o.
float window_factor(int32_t o) {
    // A factor of 1 leaves the window row whole. Smaller factors arise only at normal temperatures
    // with a window method set, and any non-zero method word is enough here.
    if (!(kalo.normal_temps() && word(KALO::kWordWindowMethod) != 0)) return 1.0f;
    int32_t wall = 0, win = 0;
    // Codes 2 and 6, 3 and 7, and 4 and 8 share one pair of wall and window sums, so the limit is
    // judged on both codes of a pair together.
    switch (o) {
        case 1: wall = 10; win = 16; break;
        case 2: case 6: wall = 11; win = 17; break;
        case 3: case 7: wall = 30; win = 32; break;
        case 4: case 8: wall = 12; win = 18; break;
        default: return 1.0f;
    }
    const float a_wall = real(wall), a_win = real(win);
    // Without wall the formula below would give 2w / 3w, that is two thirds, so this case returns
    // the same value directly.
    if (!(a_wall > 0.0001f)) return 0.666667f;
    // The factor cuts the credited window area to two thirds of wall plus window. With 10 of wall
    // and 80 of window the share is 0.889, u = 180 / 240 = 0.75, and 80 · 0.75 = 60 is two thirds
    // of 90.
    if (a_win / (a_wall + a_win) > 0.66667f) return 2.0f * (a_wall + a_win) / (3.0f * a_win);
    return 1.0f;
}

// F7.2 has room for four digits before the point, so larger areas change to exponent form. That
// field is one column wider and starts one column earlier, which keeps both forms ending in the
// same column; h_value does the same.
void area_value(Writer& w, float a) {
    if (a > 9999.0f) {
        w.value(22, "(E8.3)", a, true);
    } else {
        w.value(23, "(F7.2)", a, true);
    }
}
void h_value(Writer& w, float h) {
    if (h > 9999.0f) {
        w.value(54, "(E8.3)", h, true);
    } else {
        w.value(55, "(F7.2)", h, true);
    }
}
// Only fills the line. The caller writes it, since a record may have to go out before the last
// row.
void surface_row(Writer& w, float a, float k, float f, float h) {
    area_value(w, a);
    w.value(34, "(F6.3)", k, true);
    w.value(44, "(F4.2)", f, true);
    h_value(w, h);
}

// Lists the surfaces with area, k, factor and heat loss. A window surface whose share passes the
// limit takes two rows, the credited part with the equivalent k and the rest with the plain k, and
// the two areas add up to the stored one.
void surfaces(Writer& w) {
    const int32_t n = std::clamp(word(KALO::kWordSurfaces), 0, KALO::kSurfaces);
    for (int32_t i = 1; i <= n; ++i) {
        const bool last = i == n;
        w.clear();
        w.value(1, "(I3.2)", i, true);
        w.text(6, kalo.surf_text(i).slice(1, 14), 19);
        const float a = kalo.surf_value(i, 1);
        area_value(w, a);
        const int32_t c = kalo.surf_word(i, KALO::kSurfComponent);
        // A surface whose component is not in the list has no k.
        const float k = in_list(c) ? kalo.comp_value(c, KALO::kK) : NAN;
        const float f = kalo.surf_value(i, 3);
        float u = 1.0f, k_eq = k;
        const bool window = kalo.surf_word(i, KALO::kSurfType) == 5;
        if (window) {
            const int32_t o = kalo.surf_word(i, KALO::kSurfOrient);
            u = window_factor(o);
            // The solar credit needs method word 1, while window_factor accepts any non-zero word.
            // With another method the row may still be split, but both parts then carry the plain
            // k.
            if (kalo.normal_temps() && is(KALO::kWordWindowMethod)) {
                const float g = in_list(c) ? kalo.layer_value(c, 1, KALO::kLvWindowG) : NAN;
                // The credit lowers k by g times the solar factor: k = 2.0, g = 0.6 and
                // orientation 4 give 2.0 − 0.6 · 2.4 = 0.56. A strong credit can make the result
                // negative, and the row's loss with it.
                k_eq = k - g * solar_factor(o);
            }
        }
        // A factor a hair below 1 is treated as 1, so no second row with an area near zero
        // appears.
        if (window && u <= 0.999f) {
            surface_row(w, a * u, k_eq, f, a * f * k_eq * u);
            w.write();
            // For a split last surface this record belongs before its second row, the final line
            // of the table, and not before the first.
            if (last) w.record(9, 3);
            surface_row(w, a * (1.0f - u), k, f, a * f * k * (1.0f - u));
            w.write();
        } else {
            w.value(34, "(F6.3)", k_eq, true);
            w.value(44, "(F4.2)", f, true);
            h_value(w, a * f * k_eq);
            if (last) w.record(9, 3);
            w.write();
        }
    }
}

// Both formats are eight wide, so the value keeps its place. F8.2 holds up to five digits before
// the point, hence the change to exponent form above 99999.
void sum_value(Writer& w, int32_t col_e, int32_t col_f, float v) {
    if (v > 99999.0f) {
        w.value(col_e, "(E8.3)", v, true);
    } else {
        w.value(col_f, "(F8.2)", v, true);
    }
}

void balance_value(Writer& w, int32_t line, float v) {
    w.take(line);
    w.value(45, v > 999999.0f ? "(E9.4)" : "(F9.2)", v);
    w.write();
}

// The demand and its permitted value with the marker between them.
void demand_line(Writer& w, int32_t line, float q, float permitted) {
    w.take(line);
    w.value(17, q > 9999.0f ? "(E7.2)" : "(F7.2)", q);
    w.value(47, "(F7.2)", permitted);
    w.text(35, q < permitted ? "<" : q == permitted ? "=" : q > permitted ? ">" : " ", 35);
}

// Lists the surfaces, the sums and the demand, then the verdict. Line numbers refer to the mask
// selected last: table and sums use mask 14, the comparison mask 15, so lines must not move across
// the switch. Temperatures other than normal have a single comparison of their own at the end.
void balance(Writer& w) {
    w.mask(14);
    w.record(9, 7);
    w.heading(1);
    w.blank_line();
    w.record(13, 0);
    for (int32_t l = 2; l <= 4; ++l) w.write_mask(l);
    w.blank_line();
    w.record(14, 0);
    surfaces(w);
    w.write_mask(5);
    w.take(6);
    sum_value(w, 22, 22, real(52));
    sum_value(w, 54, 54, real(53));
    w.write();

    w.record(15, 0);
    w.blank_line();
    w.record(9, 2);
    const int32_t eval = word(KALO::kWordEvaluation);
    // The two bits are independent: word 6 compares both by volume and by area, 2 by area only and
    // 4 by volume only.
    const bool per_area = (eval & 0x2) != 0, per_volume = (eval & 0x4) != 0;
    balance_value(w, 7, real(54));
    balance_value(w, 8, quotient(real(52), real(54)));
    if (kalo.normal_temps() && per_area) {
        balance_value(w, 10, real(56));
        balance_value(w, 11, real(57));
    }
    w.blank_line();
    balance_value(w, 9, real(55));

    if (kalo.normal_temps()) {
        balance_value(w, 12, real(58));
        balance_value(w, 13, real(59));
        balance_value(w, 14, real(70));
        balance_value(w, 15, real(60));
        if (per_volume) balance_value(w, 16, real(61));
        if (per_area) balance_value(w, 17, real(64));
        w.mask(15);
        w.blank_line();
        // Without an evaluation bit there is nothing to compare: no heading
        // and no verdict.
        if (!per_area && !per_volume) return;
        w.write_mask(per_area && per_volume ? 9 : per_area ? 8 : 7);
        w.blank_line();
        // Each requested comparison must hold, and a value equal to the permitted one passes. A
        // demand that is not a number fails, because "<=" is then false.
        bool pass = true;
        if (per_volume) {
            demand_line(w, 1, real(61), real(62));
            w.record(9, per_area ? 4 : 3);
            w.write();
            pass = pass && real(61) <= real(62);
        }
        if (per_area) {
            demand_line(w, 2, real(64), real(65));
            // When both comparisons are printed, the start of the second line is blanked so that
            // it reads as a continuation of the first.
            if (per_volume) {
                w.blank(1, 9);
            } else {
                w.record(9, 3);
            }
            w.write();
            pass = pass && real(64) <= real(65);
        }
        w.blank_line();
        w.write_mask(pass ? 3 : 4);
        return;
    }
    w.mask(15);
    balance_value(w, 5, real(68));
    w.blank_line();
    demand_line(w, 6, real(68), real(69));
    w.record(9, 3);
    w.write();
    w.blank_line();
    w.write_mask(real(68) <= real(69) ? 3 : 4);
}

// ---- window notes and mean k (mask 20) ---------------------------------------

void window_notes(Writer& w) {
    // Mask 20 is selected before any test, even if no note follows, because mean_k_note prints
    // from the same mask without selecting it.
    w.mask(20);
    if (kalo.normal_temps()) {
        const int32_t pairs[4][2] = {{10, 16}, {11, 17}, {30, 32}, {12, 18}};
        bool share = false;
        for (const auto& p : pairs) {
            const float sum = real(p[0]) + real(p[1]);
            // The limit is the one window_factor uses, so the two should be changed together. Wall
            // 10 and window 25 give 25 / 35 = 0.714 and bring up the note.
            share = share || (sum > 0.0001f && real(p[1]) / sum > 0.66667f);
        }
        if (share) {
            w.blank_line();
            w.record(9, 3);
            w.write_mask(11);
            w.write_mask(12);
            if (real(40) > 0.0001f) w.write_mask(14);
        }
    }
    const bool option = is(KALO::kWordWindowOption);
    // The summer figures are skipped when the summer check was done. Otherwise, unless the option
    // word asks for them, one group must have a window share of at least 0.5, and one of the three
    // stored products must differ from zero.
    const bool runs = (kalo.normal_temps() || option) && word(KALO::kWordSummerDone) == 0 &&
                      (option || real(24) >= 0.5f || real(25) >= 0.5f || real(35) >= 0.5f) &&
                      (std::fabs(real(22)) > 0.0001f || std::fabs(real(23)) > 0.0001f || std::fabs(real(34)) > 0.0001f);
    if (!runs) return;
    w.blank_line();
    w.record(9, real(22) >= 0.0001f && real(23) >= 0.0001f && std::fabs(real(34)) <= 0.0001f ? 8 : 7);
    w.write_mask(option ? 1 : 2);
    struct Group {
        int32_t share, gz, line, orient, wall, area;
    };
    const Group groups[3] = {{24, 26, 6, 2, 11, 17}, {35, 36, 13, 3, 30, 32}, {25, 27, 7, 4, 18, 12}};
    bool exceeded = false;
    for (const Group& p : groups) {
        const float product = real(p.share) * real(p.gz);
        // Without the option a group of small share does not count: share 0.45 with 0.7 gives
        // 0.315, above 0.25, yet leaves the verdict alone. Share 0.6 with 0.5 gives 0.30 and
        // counts.
        exceeded = exceeded || (product > 0.25f && (option || real(p.share) > 0.5f));
    }
    w.write_mask(exceeded ? 5 : 10);
    window_hint(w);
    w.blank_line();
    for (const Group& p : groups) {
        const float share = real(p.share);
        if (!(share > 0.0001f)) continue;
        group_line(w, p.line, share, real(p.gz));
        // A small share is shown alone; the factor and the product, which stand from column 34 on,
        // are blanked because they are not judged.
        if (share < 0.5f && !option) w.blank(26, 80);
        w.write();
        if (!(share >= 0.5f || option)) continue;
        int32_t n = 1;
        // One component may be used by several surfaces of the group. It is listed once, with the
        // share of the first such surface. The array has one spare entry because components count
        // from 1, and in_list is tested first to keep the index in range.
        std::array<bool, KALO::kComponents + 1> listed{};
        const float divisor = real(p.wall) + real(p.area);
        const int32_t surfaces = std::clamp(word(KALO::kWordSurfaces), 0, KALO::kSurfaces);
        for (int32_t i = 1; i <= surfaces; ++i) {
            const int32_t c = kalo.surf_word(i, KALO::kSurfComponent);
            if (kalo.surf_word(i, KALO::kSurfType) != 5 || kalo.surf_word(i, KALO::kSurfOrient) != p.orient) continue;
            if (!in_list(c) || listed[static_cast<std::size_t>(c)]) continue;
            listed[static_cast<std::size_t>(c)] = true;
            window_line(w, n, c, quotient(kalo.surf_value(i, 1), divisor));
        }
    }
    w.write_mask(9);
}

void mean_k_note(Writer& w) {
    // Relies on mask 20 still being selected by window_notes, which Kaloa calls directly before
    // it.
    if (!is(KALO::kWordOption4) || !kalo.normal_temps()) return;
    w.blank_line();
    w.record(9, 4);
    w.write_mask(3);
    w.write_mask(4);
    w.write_mask(real(71) > 1.0f ? 5 : 10);
    w.take(8);
    w.value(10, "(F5.3)", real(71));
    w.write();
}

// ---- form data and closing records ---------------------------------------------

void form_data(Writer& w, int32_t unit) {
    FormValues record;
    Kaloa_w(record);
    if (kalo.normal_temps()) {
        if (!is(KALO::kWordSimplified)) {
            w.keep(Wform34(record, unit));
        } else if (is(KALO::kWordAreaVolumeEntered)) {
            w.keep(Wform8(unit));
            w.keep(Wform9(unit));
        } else {
            w.keep(Wform5(unit));
        }
    } else {
        w.keep(Wform67(record, unit));
    }
    if (!is(KALO::kWordSimplified)) w.keep(Wformq1(record, unit));
}

void closing_records(Writer& w) {
    w.record(26, 1);
    w.record(2, 0);
    if (is(30) || (is(32) && !is(KALO::kWordSimplified))) w.record(16, 1);
}

}  // namespace

// The word for printing results decides how much is listed; without it, only notes and form data
// remain. An alteration that is not simplified gets no form data on either path, and without
// results it has just the opening and closing records.
void Kaloa(const int32_t& listing_unit, int32_t& status, const int32_t& form_unit) {
    // Each print mask is read once for the listing: the condensation part
    // takes the same masks for every component.
    Writer::MaskCache masks;
    // The cache is declared before the writer and so outlives it, which the pointer handed over
    // here needs.
    Writer w(status, &masks);
    w.record(23, 2);
    w.blank_line();
    const bool simplified = is(KALO::kWordSimplified);
    if (word(KALO::kWordPrintLast) != 0) {
        if (is(KALO::kWordSummerDone)) summer_check(w);
        condensation_listing(w);
        if (simplified || is(KALO::kWordAlteration)) {
            component_method(w);
            if (simplified) form_data(w, form_unit);
        } else {
            balance(w);
            window_notes(w);
            mean_k_note(w);
            form_data(w, form_unit);
        }
    } else if (simplified) {
        form_data(w, form_unit);
    } else if (!is(KALO::kWordAlteration)) {
        window_notes(w);
        mean_k_note(w);
        form_data(w, form_unit);
    }
    closing_records(w);
    // A write that the disk refuses shows when the units' buffers go out.
    for (const int32_t unit : {listing_unit, form_unit}) {
        if (RecordFile* f = find_unit(unit)) w.keep(f->flush());
    }
}
