// Order of the layers, the boundary layer and the ventilated air layer.
#include "incl/kalo.h"
#include "programs/thermal/rules.h"

// Settles in which direction the layers of a component are counted and answers two questions about
// single layers. Kpfolg compares the two side temperatures, with opposite senses for walls and
// other kinds, and swaps the result when the order bit is clear. Kpgren builds on that direction,
// whereas Kp408 scans 1..n regardless of it.
void Kpfolg(const int32_t& c, int32_t& first, int32_t& last, int32_t& step, const int32_t& n) {
    first = 1;
    last = 0;
    step = 1;
    if (!KALO::valid_component(c)) return;
    if (kalo.has_kind(c, KALO::kKindWindow)) {
        // A window counts as the single layer 1, whatever n says.
        first = last = step = 1;
        return;
    }
    if (n < 0 || n > KALO::kLayers) return;  // no layers
    const int32_t t1 = kalo.side_temp(c, 1);
    const int32_t tn = kalo.side_temp(c, 2);
    // Equal temperatures give false for either kind, so counting then starts from layer n unless
    // the order bit is clear.
    const bool forward = kalo.has_kind(c, KALO::kKindWall) ? t1 > tn : t1 < tn;
    if (forward) {
        first = 1;
        last = n;
        step = 1;
    } else {
        first = n;
        last = 1;
        step = -1;
    }
    if ((kalo.type_bits(c) & KALO::kTypeOrder) == 0) {
        step = -step;
        const int32_t t = first;
        first = last;
        last = t;
    }
}

bool Kpgren(const int32_t& c, const int32_t& layer, const int32_t& n) {
    if (!KALO::valid_component(c)) return false;
    const int32_t b = kalo.boundary_layer(c);
    if (b == 0) return false;
    int32_t first = 0, last = 0, step = 0;
    Kpfolg(c, first, last, step, n);
    // With boundary layer 2 of 4, counting up puts layers 3 and 4 beyond it, counting down only
    // layer 1.
    return step > 0 ? layer > b : layer < b;
}

void Kp408(const int32_t& c, const int32_t& n, int32_t& flag) {
    flag = 0;
    if (!KALO::valid_component(c)) return;
    if (kalo.has_kind(c, KALO::kKindWindow | KALO::kKindNoLayers)) return;
    if (n < 0 || n > KALO::kLayers) return;
    for (int32_t j = 1; j <= n; ++j) {
        if (is_ventilated_air_layer(kalo.material_code(c, j))) {
            flag = 1;
            return;
        }
    }
}

int32_t checked_layer_count(int32_t c) {
    if (!KALO::valid_component(c)) return 0;
    const int32_t n = kalo.layer_count(c);
    return n >= 0 && n <= KALO::kLayers ? n : 0;
}
