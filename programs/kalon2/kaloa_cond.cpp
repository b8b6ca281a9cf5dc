// The condensation section of the result listing.
#include "programs/kalon2/kaloa_cond.h"

#include <algorithm>
#include <cmath>

#include "incl/kalo.h"
#include "incl/klntau.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/tau.h"
#include "programs/thermal_screen/kln1tw.h"
#include "programs/thermal_screen/listing_writer.h"

namespace {

int32_t word(int32_t k) { return kalo.word(k); }

bool marked(int32_t c) { return (kalo.cond_flags(c) & KALO::kCondResults) != 0; }

// A count outside the layer table is treated as no layers, which makes listable refuse the
// component instead of reading past the table.
int32_t layers(int32_t c) {
    const int32_t n = kalo.layer_count(c);
    return n >= 0 && n <= KALO::kLayers ? n : 0;
}

// A layer of the calculation order without thickness or with a diffusion
// value below 1 leaves the component out.
bool listable(int32_t c) {
    // Walks the layers in the order Kpfolg gives, so layers outside that range do not matter. The
    // comparisons are negated so that a value that is not a number also refuses the component.
    const int32_t n = layers(c);
    if (n == 0) return false;
    int32_t first = 0, last = 0, step = 0;
    Kpfolg(c, first, last, step, n);
    // Any other step, zero above all, could keep the loop below from ending or make it jump over
    // last.
    if (step != 1 && step != -1) return false;
    for (int32_t l = first; l >= 1 && l <= n; l += step) {
        if (!(kalo.layer_value(c, l, KALO::kLvThickness) > 0.0f) || !(kalo.vapour(c, l, 1) >= 1.0f) ||
            !(kalo.vapour(c, l, 2) >= 1.0f))
            return false;
        if (l == last) break;
    }
    return true;
}

}  // namespace

// Leaves its result in the shared klntau, overwriting that of the component before, so a listing
// must follow before the next call. Case 'N' is preset and remains if no calculation sets another.
// The second mode runs first, and if it ends in 'O' the ordinary run is skipped, which keeps that
// result.
void condensation_calculation(int32_t c) {
    klntau.reset();
    klntau.FALL = 'N';
    if ((kalo.cond_flags(c) & KALO::kCondSecondMode) != 0) {
        Tpklim(c, 1);
        Tau(c, 1);
    }
    if (klntau.FALL != 'O') {
        Tpklim(c, 0);
        Tau(c, 0);
    }
}

namespace {

// Base 0 reads climate entries 2 to 4 and the first period's hours, base 4 entries 6 to 8 and the
// second's. Temperatures are stored in tenths, so 200 prints as 20.0. The outside value is passed
// in because the caller may replace the stored one.
void climate_lines(ListingWriter& w, int32_t c, int32_t base, float outside) {
    w.take(8);
    w.value(21, "(F5.1)", outside);
    w.value(58, "(F5.1)", static_cast<float>(kalo.climate(c, base + 2)) / 10.0f);
    w.write();
    w.take(9);
    w.value(21, "(I3)", static_cast<int32_t>(kalo.climate(c, base + 3)));
    w.value(58, "(I3)", static_cast<int32_t>(kalo.climate(c, base + 4)));
    w.write();
    w.take(10);
    w.value(21, "(I4)", static_cast<int32_t>(kalo.period_hours(c, base == 0 ? 1 : 2)));
    w.write();
}

void amount(ListingWriter& w, int32_t line, float v) {
    w.take(line);
    w.value(50, "(F6.3)", v);
    w.write();
}

void layer_table(ListingWriter& w, int32_t c) {
    const int32_t n = layers(c);
    for (int32_t l = 1; l <= n; ++l) {
        w.clear();
        w.value(1, "(I4)", l, true);
        w.text(8, kalo.layer_text(c, l).view());
        w.value(34, "(F5.1)", kalo.layer_value(c, l, KALO::kLvThickness) * 100.0f, true);
        w.value(40, "(F8.0)", kalo.vapour(c, l, 1));
        w.value(47, "(F10.0)", kalo.vapour(c, l, 2));
        // The s_d column is the difference of two neighbouring SDX entries, so SDX holds one entry
        // more than there are layers. A layer outside the calculated range shows the dash text
        // instead.
        const int32_t k = calculation_layer_of(l);
        if (k > 0) {
            w.value(56, "(F10.3)", std::fabs(klntau.SDX(k + 1) - klntau.SDX(k)), true);
        } else {
            w.text(56, "   ------ ");
        }
        w.write();
    }
}

// The surface check: the largest k without condensation on the inner surface.
void surface_check(ListingWriter& w, int32_t c) {
    // The second mode uses fixed values, −15 outside and 0.17 as resistance, in place of the
    // component's own. With 20 inside the test below gives 35 · 0.17 = 5.95, so a limit is
    // printed.
    const int32_t mode = (kalo.cond_flags(c) & KALO::kCondSecondMode) != 0 ? 1 : 0;
    const float t_i = static_cast<float>(kalo.climate(c, 2)) / 10.0f;
    const float t_e = mode == 1 ? -15.0f : static_cast<float>(kalo.climate(c, 1)) / 10.0f;
    const float r = mode == 1 ? 0.17f : kalo.comp_value(c, KALO::kRsi);
    w.record(9, 3);
    w.write_mask(22);
    w.write_mask(23);
    w.take(20);
    // Without a temperature difference or a surface resistance there is no limit.
    if ((t_i - t_e) * r > 0.0f) {
        w.value(17, "(F6.3)", surface_check_k_limit(c, mode));
    } else {
        w.dashes(17, "(F6.3)");
    }
    w.write();
}

void s_d_lines(ListingWriter& w) {
    w.record(9, 2);
    w.write_mask(22);
    w.take(23);
    w.value(20, "(F9.2)", klntau.XB);
    w.value(55, "(F9.2)", klntau.XA);
    w.write();
    w.blank_line();
}

// Lines 8 to 10 and 16 to 19 of mask 131 after the amounts.
void closing_part(ListingWriter& w, bool exceeded, float condensate) {
    if (klntau.KEINNR && !exceeded) {
        w.mask(130);
        w.record(9, 3);
        for (int32_t l = 11; l <= 14; ++l) w.write_mask(l);
        w.blank_line();
        w.mask(131);
    }
    w.record(9, 3);
    w.write_mask(8);
    w.write_mask(9);
    w.take(10);
    if (klntau.SDZUS > 99999.0f) {
        w.value(20, "(E9.3E2)", klntau.SDZUS);
    } else {
        w.value(20, "(F8.2)", klntau.SDZUS);
    }
    w.write();
    w.blank_line();
    if (!exceeded && condensate > 0.5f) {
        w.record(9, 4);
        for (int32_t l = 16; l <= 19; ++l) w.write_mask(l);
        w.blank_line();
    }
}

void one_plane(ListingWriter& w) {
    const KLNTAU& k = klntau;
    s_d_lines(w);
    amount(w, 6, k.WZUL1);
    amount(w, 7, k.WT1);
    amount(w, 5, k.WVER);
    w.blank_line();
    const bool exceeded = k.WT1 >= k.WZUL1;
    w.write_mask(exceeded ? 12 : 11);
    w.blank_line();
    if (!exceeded) {
        w.write_mask(k.WT1 > k.WVER ? 15 : 14);
        w.blank_line();
    }
    closing_part(w, exceeded, k.WT1);
}

void zone(ListingWriter& w) {
    const KLNTAU& k = klntau;
    s_d_lines(w);
    // The limits printed here are those tested in the second switch below, so both must be changed
    // together. States 1 and 2 limit one plane and the total to 1.0, state 3 limits both planes,
    // and other states hold the total against WZUL1.
    switch (k.IZUST) {
        case 1:
            w.record(9, 2);
            amount(w, 6, 1.0f);
            w.take(1);
            w.value(50, "(F6.3)", k.WZUL1);
            w.blank(3, 13);
            w.write();
            break;
        case 2:
            w.record(9, 2);
            amount(w, 6, 1.0f);
            amount(w, 2, k.WZUL2);
            break;
        case 3:
            w.record(9, 2);
            amount(w, 1, k.WZUL1);
            amount(w, 2, k.WZUL2);
            break;
        default: amount(w, 6, k.WZUL1); break;
    }
    w.record(9, 3);
    amount(w, 3, k.WT1);
    amount(w, 4, k.WT2);
    amount(w, 5, k.WVER);
    w.blank_line();
    const float sum = k.WT1 + k.WT2;
    bool exceeded = false;
    switch (k.IZUST) {
        // With WT1 = 0.4, WT2 = 0.7 and WZUL1 = 0.5 the plane alone stays below its limit, but the
        // sum of 1.1 reaches 1.0, so the state counts as exceeded.
        case 1: exceeded = k.WT1 >= k.WZUL1 || sum >= 1.0f; break;
        case 2: exceeded = k.WT2 >= k.WZUL2 || sum >= 1.0f; break;
        case 3: exceeded = k.WT1 >= k.WZUL1 || k.WT2 >= k.WZUL2 || sum >= 1.0f; break;
        default: exceeded = sum >= k.WZUL1; break;
    }
    const bool planes = k.IZUST >= 1 && k.IZUST <= 3;
    w.write_mask(exceeded ? (planes ? 13 : 12) : 11);
    w.blank_line();
    if (!exceeded) {
        w.write_mask(sum > k.WVER ? 15 : 14);
        w.blank_line();
    }
    // The larger of the two amounts is passed, because the notes past 0.5 concern a single plane
    // and not the sum.
    closing_part(w, exceeded, std::max(k.WT1, k.WT2));
}

void diagrams(ListingWriter& w) {
    const bool pages = word(KALO::kWordPrint22) == 1;
    if (word(33) == 0 && pages) w.record(2, 0);
    if (klntau.FALL == 'O' || word(33) != 1) return;
    if (pages) {
        w.record(2, 0);
    } else {
        w.record(9, 25);
    }
    w.write_mask(20);
    Kln1tw(1, 2);
    w.blank_line();
    if (!pages) w.record(9, 25);
    w.write_mask(21);
    Kln1tw(2, 2);
    if (pages) w.record(2, 0);
}

void component(ListingWriter& w, int32_t c, int32_t& m) {
    const bool second = (kalo.cond_flags(c) & KALO::kCondSecondMode) != 0;
    w.record(13, 0);
    // The counter m tells the first printed component from later ones, which get a leading record.
    // It counts printed components, whereas the number shown is the component's place in the list.
    if (m > 0) w.record(9, 6);
    ++m;
    w.take(2);
    w.value(39, "(I2)", c, true);
    w.write();
    w.blank_line();
    w.write_mask(3);
    w.write_mask(klntau.IRICH == -1 ? 16 : 4);
    w.blank_line();
    w.record(14, 0);
    layer_table(w, c);

    const bool surface = klntau.FALL == 'O';
    w.record(15, 0);
    w.blank_line();
    w.record(9, 6);
    for (int32_t l : {5, 6, 18}) w.write_mask(l);
    // In the surface case of the second mode the listing shows the fixed −15 that surface_check
    // works with, so that the printed climate matches the printed limit.
    const float outside = surface && second ? -15.0f : static_cast<float>(kalo.climate(c, 1)) / 10.0f;
    climate_lines(w, c, 0, outside);
    if (surface && second) w.write_mask(21);
    w.blank_line();
    w.record(9, 5);
    w.write_mask(7);
    w.write_mask(18);
    climate_lines(w, c, 4, static_cast<float>(kalo.climate(c, 5)) / 10.0f);
    if ((kalo.type_bits(c) & 0x80) != 0 && (kalo.cond_flags(c) & KALO::kCondUserClimate) == 0) w.write_mask(17);
    w.blank_line();

    condensation_verdict(w, c);
    diagrams(w);
    w.blank_line();
    // The verdict leaves mask 131 selected, while the next component begins with lines of mask
    // 130.
    w.mask(130);
}

}  // namespace

void condensation_verdict(ListingWriter& w, int32_t c) {
    if (klntau.FALL == 'A') {
        w.write_mask(19);
        w.blank_line();
    } else if (klntau.FALL == 'O') {
        surface_check(w, c);
    }
    w.mask(131);
    if (klntau.FALL == 'B' || klntau.FALL == 'D') {
        one_plane(w);
    } else if (klntau.FALL == 'E') {
        zone(w);
    }
}

int32_t calculation_layer_of(int32_t l) {
    const KLNTAU& k = klntau;
    if (l < k.IANF || l > k.IEND || k.NSCH < 1) return 0;
    // With IANF = 2 and IEND = 5, layer 4 is calculation layer 3 in direction 1 and layer 2 in the
    // reverse direction. The check against NSCH keeps the result within the calculated layers, and
    // 0 means none.
    const int32_t p = k.IRICH == 1 ? l - k.IANF + 1 : k.IEND - l + 1;
    return p >= 1 && p <= k.NSCH ? p : 0;
}

void condensation_listing(ListingWriter& w) {
    const int32_t n = std::clamp(word(KALO::kWordComponents), 0, KALO::kComponents);
    bool any = false;
    // The heading is printed as soon as one component is marked, even if each marked one is then
    // left out below; with none marked the section is omitted entirely.
    for (int32_t c = 1; c <= n; ++c) any = any || marked(c);
    if (!any) return;
    w.mask(130);
    w.record(9, 8);
    w.heading(1);
    w.blank_line();
    int32_t m = 0;
    for (int32_t c = 1; c <= n; ++c) {
        if (!marked(c) || !listable(c)) continue;
        condensation_calculation(c);
        // A component the calculation cannot take is left out like one that
        // cannot be listed.
        if (klntau.FALL == 'N') continue;
        component(w, c, m);
    }
}
