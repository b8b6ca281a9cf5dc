/*
 * Asks for the split layer and the boundary layer of a component, and writes the k and permitted k
 * of the editor's result line. Both prompts share one loop that moves between a number field and
 * the status-line button and stores an accepted number straight into kalo, so cancelling can come
 * after a store. The prompts leave their own mask current, while the result line takes its texts
 * from the current mask, so the editor's mask must be read again in between.
 */
#include "programs/kalon1/kln1wp.h"

#include <cmath>
#include <string>

#include "framework/files/layout.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

constexpr int32_t kMaskSplit = 19;
constexpr int32_t kMaskBoundary = 55;
constexpr int32_t kMsgBadLayer = -73;
constexpr int32_t kHelpSplit = -71;

void read_mask(int32_t n) { rdmsk(kalo.mask_file(1), n); }

// One prompt of a layer number: the field, the range check and the
// status-line arrow. show_after runs after every pass of the field.
template <typename Stored, typename After>
int32_t ask_layer(int32_t col, int32_t row, int32_t low, int32_t high, Stored& stored, int32_t help, After show_after) {
    int32_t flag = 1;
    int32_t end = 0;
    for (;;) {
        // The field.
        for (;;) {
            mpull.help_text = help;
            const float value = static_cast<float>(stored);
            float result = value;
            Text<1> unused;
            Fne(col, row, 4, "F2.0", value, "N", value, "", end, flag, result, unused);
            mpull.help_text = 0;
            if (end == 0) {
                const double v = std::nearbyint(static_cast<double>(result));
                // Written as a negated range test so that a NaN is refused too. With 5 layers the
                // split prompt takes 1 to 4; a 7 gives the message and the field reopens with the
                // stored number.
                if (!(v >= low && v <= high)) {
                    Kpmeld(kMsgBadLayer);
                    continue;
                }
                stored = static_cast<Stored>(v);
            }
            if (end == 3) return 3;
            if (end == 2 || end == 5) {
                // Going backwards reaches the button only while the flag is still 1; otherwise the
                // field is asked again.
                if (flag == 1) break;
                continue;
            }
            break;
        }
        show_after();
        // The status-line arrow.
        for (;;) {
            Lmclbf();
            Endc(flag, end);
            if (end == 1 || end == 3) return end;
            if (end == 2 || end == 5) break;
        }
    }
}

}  // namespace

void Kln1w2(const int32_t& c, const int32_t& n, int32_t& code) {
    code = 3;
    if (!KALO::valid_component(c)) return;
    Lmfens(12, 39, 7, 34);
    int32_t& split = kalo.split_layer(c);
    // A split needs a layer on each side, so n must be at least 2; with fewer, no number passes
    // the check.
    if (split >= n || split < 0) split = 1;
    // Taken after the correction above, so cancelling restores a valid split, not the out-of-range
    // one.
    const int32_t kept = split;
    read_mask(kMaskSplit);
    for (int32_t i = 1; i <= 3; ++i) Fnw(41, 14 + i, 25, msktxt(i).view());
    code = ask_layer(67, 16, 1, n - 1, split, kHelpSplit, [&] {
        Lmprin(1, 2, 67, 17, 2, fmt_line("(I2)", split + 1), 1);
    });
    if (code == 3) split = kept;
}

void Kwgrz2(const int32_t& c, const int32_t& n, int32_t& code) {
    code = 3;
    if (!KALO::valid_component(c)) return;
    Lmfens(12, 19, 11, 52);
    uint8_t& boundary = kalo.boundary_layer(c);
    // This 1 and any accepted number stay in the byte on code 3 as well; a caller that wants the
    // old value back must save it before the call.
    if (boundary == 0) boundary = 1;
    read_mask(kMaskBoundary);
    for (int32_t i = 1; i <= 2; ++i) Fnw(25, 14 + i, 35, msktxt(i).view());
    for (int32_t i = 3; i <= 6; ++i) Lmprin(6, 2, 21, 15 + i, 50, msktxt(i).view(), 0);
    code = ask_layer(63, 16, 1, n, boundary, 0, [] {});
}

PermittedK kln1w_permitted_k(int32_t c, int32_t n) {
    PermittedK p;
    // A component with this type bit skips both special rules, and the simplified one wins when
    // both words are 1.
    const bool bit11 = (kalo.type_bits(c) & KALO::type_bit(KALO::kTypes)) != 0;
    if (kalo.word(KALO::kWordSimplified) == 1 && !bit11) {
        Kpvere(c, p.status, p.k);
    } else if (kalo.word(KALO::kWordAlteration) == 1 && !bit11) {
        Kpaltb(c, p.status, p.k);
    } else {
        int32_t ins_layer = 0, layer = 0;
        float mass = 0.0f, r_sum = 0.0f, r_req = 0.0f;
        Kpkzul(c, p.status, n, p.k, ins_layer, layer, mass, r_sum, r_req);
        p.by_minimum_insulation = true;
    }
    return p;
}

void Kln1wp(const int32_t& c, const int32_t& n, const int32_t& row, const int32_t& column_offset) {
    if (!KALO::valid_component(c) || n < 0 || n > KALO::kLayers) return;
    int32_t status = 0;
    if (n > 0) {
        int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
        Kln1kd(c, n, a1, a2, b1, b2, status);
    }
    Text<80> k_line = msktxt(10);
    if (n == 0 || status != 0) {
        // Five dashes fill the same columns as an F5.3 number such as 0.457.
        k_line.set_slice(13, 17, "-----");
    } else {
        k_line.set_slice(13, 17, fmt_line("(F5.3)", kalo.comp_value(c, KALO::kK)));
    }
    Lmtief(row - 1, column_offset + 2, 27, k_line.view());

    const PermittedK p = kln1w_permitted_k(c, n);
    Text<80> limit_line = msktxt(9);
    limit_line.set_slice(12, 16, fmt_line("(F5.3)", p.k));
    if (!kalo.normal_temps()) {
        const int32_t alteration = kalo.word(KALO::kWordAlteration);
        // Without normal temperatures, alteration 1 still shows a limit from 0.001 up; a smaller
        // one would print as about zero.
        if (alteration == 0 || (alteration == 1 && p.k < 0.001f)) limit_line.set_slice(12, 16, "-----");
    }
    Lmtief(row - 1, column_offset + 50, 26, limit_line.view());
}

// Clears the same two column positions that Kwpkat fills; zero or negative rows draw nothing.
void Kwpblk(const int32_t& rows, const int32_t& column_offset, const int32_t& first_row) {
    for (int32_t i = 0; i < rows; ++i) {
        Lmprin(2, 2, column_offset + 60, first_row + i, 7, "      ", 3);
        Lmprin(2, 2, column_offset + 69, first_row + i, 7, "      ", 3);
    }
}
