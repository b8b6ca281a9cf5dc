// The annual heating-demand balance (see klnb.h).
#include "programs/thermal/klnb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "incl/kalo.h"

namespace {

constexpr int32_t kWall = 1;    // envelope surface types
constexpr int32_t kWindow = 5;

// Header reals of the balance.
constexpr int32_t kRealAirChange = 51;
constexpr int32_t kRealArea = 52;
constexpr int32_t kRealSumH = 53;
constexpr int32_t kRealVolume = 54;
constexpr int32_t kRealQT = 55;
constexpr int32_t kRealUsableArea = 56;
constexpr int32_t kRealVentVolume = 57;
constexpr int32_t kRealQL = 58;
constexpr int32_t kRealQI = 59;
constexpr int32_t kRealQH = 60;
constexpr int32_t kRealQHVolume = 61;
constexpr int32_t kRealQHVolumeMax = 62;
constexpr int32_t kRealQHArea = 64;
constexpr int32_t kRealQHAreaMax = 65;
constexpr int32_t kRealSF = 66;
constexpr int32_t kRealKeq = 67;
constexpr int32_t kRealQTVolume = 68;
constexpr int32_t kRealQTVolumeMax = 69;
constexpr int32_t kRealQS = 70;
constexpr int32_t kRealMeanK = 71;
constexpr int32_t kRealVentFigure = 29;

float& R(int32_t k) { return kalo.real(k); }

// Cells of the per-orientation sums; 0 = the orientation has no cell.
int32_t wall_area_cell(int32_t o) {
    switch (o) {
        case 1: return 10;
        case 2: return 11;
        case 3: return 30;
        case 4: return 12;
        default: return 0;
    }
}
int32_t window_area_cell(int32_t o) {
    switch (o) {
        case 1: return 16;
        case 2: case 6: case 9: return 17;
        case 3: case 7: return 32;
        case 4: case 8: return 18;
        case 5: return 40;
        default: return 0;
    }
}
int32_t wall_loss_cell(int32_t o) {
    switch (o) {
        case 1: return 13;
        case 2: case 6: case 9: return 14;
        case 3: case 7: return 31;
        case 4: case 8: return 15;
        default: return 0;
    }
}
int32_t window_loss_cell(int32_t o) {
    switch (o) {
        case 1: return 19;
        case 2: case 6: case 9: return 20;
        case 3: case 7: return 33;
        case 4: case 8: return 21;
        default: return 0;
    }
}
// Window areas counted for the window shares: orientations 2, 3, 4 exactly.
int32_t window_share_cell(int32_t o) {
    switch (o) {
        case 2: return 22;
        case 3: return 34;
        case 4: return 23;
        default: return 0;
    }
}

void add(int32_t cell, float v) {
    if (cell != 0) R(cell) += v;
}

// Window credit fraction of a facade with wall area w and window area f.
float credit(float w, float f) {
    if (w > 0.0001f) {
        const float sum = w + f;
        // sum > 0 holds for the areas the screens allow; a loaded file with
        // negative window areas gets no credit instead of a division by 0.
        if (sum > 0.0f && f / sum > 0.66667f) return 2.0f * sum / (3.0f * f);
        return 1.0f;
    }
    return 0.666667f;
}

float reduction_type10(float a) {
    if (!(a > 0.0f)) return 0.5f;  // the limit of the rule as the area goes to 0
    float f = 2.33f / std::pow(a, 1.0f / 3.0f);
    if (f > 0.5f) f = 0.5f;
    if (f < 0.12f) f = 0.12f;
    return f;
}

// True when every surface 1..n names a component of the list.
bool components_valid(int32_t n) {
    const int32_t limit = std::clamp(kalo.word(KALO::kWordComponents), 0, KALO::kComponents);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t c = kalo.surf_word(i, KALO::kSurfComponent);
        if (c < 1 || c > limit) return false;
    }
    return true;
}

// Transmission: reduction factors, H of every surface, Q_S, Q_T.
void transmission(int32_t n) {
    const bool normal = kalo.word(KALO::kWordNormalTemps) == 1;
    const int32_t method = kalo.word(KALO::kWordWindowMethod);
    float sum_h = 0.0f;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t c = kalo.surf_word(i, KALO::kSurfComponent);
        const int32_t type = kalo.surf_word(i, KALO::kSurfType);
        const int32_t cls = kalo.surf_word(i, KALO::kSurfClass);
        const int32_t o = kalo.surf_word(i, KALO::kSurfOrient);
        const float a = kalo.surf_value(i, 1);
        float& f = kalo.surf_value(i, 3);
        // Under the simplified component method a window component's k
        // (component value 4) is its equivalent k, nominal k - g S_F, which
        // already holds the solar credit. The balance gives that credit
        // itself, by the equivalent k or by the solar gains of the surface's
        // own orientation, so it starts from the nominal k; taking the stored
        // k would count the credit twice.
        const bool window_k_is_equivalent = type == kWindow && kalo.word(KALO::kWordSimplified) == 1 &&
                                            (kalo.kind_flags(c) & KALO::kKindWindow) != 0;
        const float k = window_k_is_equivalent ? kalo.layer_value(c, 1, KALO::kLvWindowK)
                                               : kalo.comp_value(c, KALO::kK);

        switch (type) {
            case kWall:
            case kWindow:
                switch (cls) {
                    case 1: f = 1.0f; break;
                    case 2: f = 0.7f; break;
                    case 3: f = 0.6f; break;
                    case 4: f = 0.5f; break;
                    default: break;  // f stays
                }
                break;
            case 2: case 4: case 9: f = 0.5f; break;
            case 3: case 6: case 7: f = 0.8f; break;
            case 8: f = 1.0f; break;
            case 10: f = reduction_type10(a); break;
            default: break;  // 0, 11: f stays
        }

        float u = 1.0f;
        float keq = k;
        float h = 0.0f;
        if (type == kWindow) {
            float sf = 0.0f;
            float supply = 0.0f;
            switch (o) {
                case 1:
                    u = credit(R(10), R(16));
                    sf = 0.95f;
                    supply = 160.0f;
                    break;
                case 2: case 5: case 6: case 9:
                    if (o == 2 || o == 6) u = credit(R(11), R(17));
                    sf = 1.65f;
                    supply = 275.0f;
                    if (o == 6 || o == 9) {
                        sf = 0.95f;
                        supply = 160.0f;
                    }
                    break;
                case 3: case 7:
                    u = credit(R(30), R(32));
                    sf = 1.65f;
                    supply = 275.0f;
                    if (o == 7) {
                        sf = 0.95f;
                        supply = 160.0f;
                    }
                    break;
                case 4: case 8:
                    u = credit(R(12), R(18));
                    sf = 2.4f;
                    supply = 400.0f;
                    if (o == 8) {
                        sf = 0.95f;
                        supply = 160.0f;
                    }
                    break;
                default: break;  // no orientation: no gain, no equivalent k
            }
            R(kRealSF) = sf;

            const float g = kalo.layer_value(c, 1, KALO::kLvWindowG);
            if (normal) {
                if (method == 1) keq = k - g * sf;
                if (method == 0) {
                    R(kRealQS) += g * a * u * supply * 0.46f;
                    u = 1.0f;
                }
            } else {
                u = 1.0f;
            }
            h = a * f * keq * u + k * a * f * (1.0f - u);
            add(window_loss_cell(o), h);
            add(window_share_cell(o), a);
        } else {
            h = a * f * keq;
            if (type == kWall) add(wall_loss_cell(o), h);
        }
        R(kRealKeq) = keq;
        kalo.surf_value(i, 2) = h;
        sum_h += h;
    }
    R(kRealSumH) = sum_h;
    R(kRealQT) = sum_h * (normal ? 84.0f : 30.0f);
    kalo.word(KALO::kWordStatus) |= KALO::kStatusQT;
    if (sum_h == 0.0f) R(kRealSumH) = 0.0001f;
}

// Permitted Q'_T under low internal temperatures.
float permitted_transmission(float av) {
    if (av < 0.2f) return 6.2f;
    if (av > 1.0f) return 19.0f;
    return 16.0f * av + 3.0f;
}

}  // namespace

void Klnb() {
    int32_t& status = kalo.word(KALO::kWordStatus);

    // 1. Reset.
    R(kRealAirChange) = 0.8f;
    R(kRealSumH) = 0.0f;
    R(kRealQS) = 0.0f;
    R(kRealMeanK) = 0.0f;
    R(40) = 0.0f;
    for (int32_t k = 1; k <= 36; ++k) {
        if (k != kRealVentFigure) R(k) = 0.0f;
    }

    // Refusals of data the screens never leave behind.
    int32_t n = kalo.word(KALO::kWordSurfaces);
    const bool count_valid = n >= 0 && n <= KALO::kSurfaces;
    if (!count_valid) n = 0;
    if ((status & KALO::kStatusEnvelope) != 0 &&
        (!count_valid || !components_valid(n) || !std::isfinite(R(kRealArea)))) {
        status &= ~KALO::kStatusEnvelope;
        n = 0;
    }
    if ((status & KALO::kStatusVolume) != 0) {
        const float v = R(kRealVolume);
        if (!(v >= 0.0001f) || !std::isfinite(v)) status &= ~KALO::kStatusVolume;
    }

    // 2. Area sums, whatever the status bits.
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t type = kalo.surf_word(i, KALO::kSurfType);
        const int32_t o = kalo.surf_word(i, KALO::kSurfOrient);
        const float a = kalo.surf_value(i, 1);
        if (type == kWall) add(wall_area_cell(o), a);
        if (type == kWindow) add(window_area_cell(o), a);
    }

    // 3. Transmission.
    const bool envelope = (status & KALO::kStatusEnvelope) != 0;
    if (envelope) {
        transmission(n);
    } else {
        R(kRealQT) = 0.0f;
        R(kRealQH) = 0.0f;
        status &= ~(KALO::kStatusQT | KALO::kStatusQH);
    }

    // 4. Without a volume.
    if ((status & KALO::kStatusVolume) == 0) {
        R(kRealQL) = 0.0f;
        R(kRealQI) = 0.0f;
        R(kRealQH) = 0.0f;
        status &= ~(KALO::kStatusQL | KALO::kStatusQI | KALO::kStatusQH);
        return;
    }

    // 5. Ventilation, internal gains, heating demand and permitted values.
    const float v = R(kRealVolume);
    // A/V; an envelope area that is not a number (a refused envelope) gives 0.
    const float av = std::isfinite(R(kRealArea)) ? R(kRealArea) / v : 0.0f;
    if (kalo.word(KALO::kWordNormalTemps) == 1) {
        const float an = 0.32f * v;
        const float vl = 0.8f * v;
        R(kRealUsableArea) = an;
        R(kRealVentVolume) = vl;
        float ql = vl * R(kRealAirChange) * 28.56f;
        if (kalo.word(KALO::kWordVentSystem) == 1) {
            ql = ql * 0.8f;
            if (R(kRealVentFigure) > 65.1f) ql = ql * 65.0f / R(kRealVentFigure);
        }
        if (kalo.word(KALO::kWordVentReduce1) == 1) ql = ql * 0.95f;
        if (kalo.word(KALO::kWordVentReduce2) == 1) ql = ql * 0.8f;
        R(kRealQL) = ql;

        float qi = 8.0f * v;
        if ((kalo.word(KALO::kWordEvaluation) & 0x4) == 0) qi = 25.0f * an;
        if (kalo.word(KALO::kWordOption6) == 1 && kalo.word(KALO::kWordEnvelopeOption) == 1) qi = qi * 1.25f;
        R(kRealQI) = qi;

        const float qh = 0.9f * (R(kRealQT) + ql) - (R(kRealQS) + qi);
        R(kRealQH) = qh;
        R(kRealQHVolume) = qh / v;
        const float permitted = permitted_per_volume(av);
        R(kRealQHVolumeMax) = permitted;
        R(kRealQHArea) = qh / an;
        R(kRealQHAreaMax) = permitted / 0.32f;

        status |= KALO::kStatusQL | KALO::kStatusQI;
        if (envelope) {
            status |= KALO::kStatusQH;
        } else {
            R(kRealQH) = 0.0f;
            status &= ~KALO::kStatusQH;
        }
    } else {
        R(kRealQTVolume) = R(kRealQT) / v;
        R(kRealQTVolumeMax) = permitted_transmission(av);
        status &= ~(KALO::kStatusQL | KALO::kStatusQI | KALO::kStatusQH);
    }

    // 6. Totals and shares.
    R(1) = R(10) + R(11) + R(12) + R(30);
    R(2) = R(18) + R(32) + R(40) + R(16) + R(17);
    R(3) = R(13) + R(14) + R(31) + R(15);
    R(4) = R(19) + R(20) + R(21) + R(33);
    if (R(1) + R(2) > 0.0f) R(kRealMeanK) = (R(3) + R(4)) / (R(1) + R(2));
    if (R(11) + R(22) > 0.0f) R(24) = R(22) / (R(11) + R(22));
    if (R(30) + R(34) > 0.0f) R(35) = R(34) / (R(30) + R(34));
    if (R(12) + R(23) > 0.0f) R(25) = R(23) / (R(12) + R(23));
    const float wall = R(10) + R(11) + R(12) + R(30);
    if (wall >= 0.0001f && wall + R(2) > 0.0f) R(28) = R(2) / (wall + R(2));
}

float permitted_per_volume(float av) {
    if (av < 0.2f) return 17.284f;
    if (av > 1.05f) return 32.0059967f;
    return 13.82f + 17.32f * av;
}
