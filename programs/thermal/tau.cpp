// Tau and Tau_math: the Glaser condensation calculation of one component.
//
// Layout of the work (see tau.h for the interface):
//  - every combination of the diffusion-resistance factors is one pass: pass
//    1 takes the first factor of every layer, pass p + 1 the integer part of
//    the second factor for the outer p layers;
//  - a pass finds the tangent from the outer surface (XA, PA) and from the
//    inner surface (XB, PB) to the saturation curve in the s_d diagram, sets
//    the case letter, the condensate, permissible and evaporation masses and
//    the verdict;
//  - the last failing pass is reported when the pass with the most condensate
//    passes; otherwise the pass with the most condensate;
//  - the vapour-pressure lines of both periods are drawn for the reported pass.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "incl/kalo.h"
#include "incl/klntau.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/tau.h"

namespace {

using MuTable = Table1<float, KLNTAU::kLayers>;
using SdTable = Table1<double, KLNTAU::kInterfaces>;
using TempTable = Table1<float, KLNTAU::kInterfaces>;

// Quotient with a guarded divisor: a divisor of 0 gives 0 instead of an
// infinity or NaN. The rules divide only by values they expect to be nonzero;
// a loaded file can still hold a build-up where one of them vanishes.
double quotient(double num, double den) { return den == 0.0 ? 0.0 : num / den; }

double round_milli(double v) { return std::round(1000.0 * v) / 1000.0; }

// One pass's results, kept for the choice after the last pass.
struct ResultSet {
    double XA = 0, XB = 0;
    float PA = 0, PB = 0;
    double XMA = 0, XMB = 0;
    float PZA = 0, PZB = 0;
    int8_t IZUST = 0;
    float WT1 = 0, WT2 = 0, WZUL1 = 0, WZUL2 = 0, WVER = 0;
    char FALL = 'N';
    SdTable SDX;

    void take() {
        XA = klntau.XA;
        XB = klntau.XB;
        PA = klntau.PA;
        PB = klntau.PB;
        XMA = klntau.XMA;
        XMB = klntau.XMB;
        PZA = klntau.PZA;
        PZB = klntau.PZB;
        IZUST = klntau.IZUST;
        WT1 = klntau.WT1;
        WT2 = klntau.WT2;
        WZUL1 = klntau.WZUL1;
        WZUL2 = klntau.WZUL2;
        WVER = klntau.WVER;
        FALL = klntau.FALL;
        SDX = klntau.SDX;
    }
    void put() const {
        klntau.XA = XA;
        klntau.XB = XB;
        klntau.PA = PA;
        klntau.PB = PB;
        klntau.XMA = XMA;
        klntau.XMB = XMB;
        klntau.PZA = PZA;
        klntau.PZB = PZB;
        klntau.IZUST = IZUST;
        klntau.WT1 = WT1;
        klntau.WT2 = WT2;
        klntau.WZUL1 = WZUL1;
        klntau.WZUL2 = WZUL2;
        klntau.WVER = WVER;
        klntau.FALL = FALL;
        klntau.SDX = SDX;
    }
};

// State of one side of the tangent search.
struct Scan {
    double x0 = 0;
    float p0 = 0;
    double x1 = 0;
    float p1 = 0;
    float sigma0 = 0;       // slope of the straight line between the surfaces
    float sigma = 0;        // current slope
    float s_min = 0;        // slope bound
    int32_t side = 0;       // 0 from the outer surface, 1 from the inner
    double touch_x = 0;
    float touch_p = 0;
};

// Which climate the pass runs under (steps 3 and 22 use them).
struct Climate {
    float p_i = 0, p_e = 0, p_iv = 0, p_ev = 0;
};

constexpr float kSlopeBound = 1000000.0f;

void build_sdx(const MuTable& mu, int32_t n) {
    klntau.SDX(1) = 0.0;
    for (int32_t k = 1; k <= n; ++k) klntau.SDX(k + 1) = klntau.SDX(k) + klntau.DSCH(k) * mu(k);
}

void build_pstau(int32_t n) {
    for (int32_t k = 1; k <= n + 1; ++k) klntau.PSTAU(2 * k - 1) = Psat(klntau.TTAU(k));
    for (int32_t k = 1; k <= n; ++k) klntau.PSTAU(2 * k) = Psat((klntau.TTAU(k) + klntau.TTAU(k + 1)) / 2.0f);
}

// Touching-point update of the layer scan.
void touching_point_update(Scan& s, double xa, float ta, double xb, float tb, const Climate& cl, bool& qualified) {
    double x = 0, p = 0;
    Tsberu(s.x0, s.p0, xa, ta, xb, tb, x, p);
    qualified = xa < x && x < xb && std::fabs(x - s.x0) >= 0.0001f;
    if (!qualified) return;
    const float slope = static_cast<float>(quotient(p - s.p0, x - s.x0));
    if (slope <= s.s_min) {
        if (s.side == 1 && cl.p_e > cl.p_i) s.sigma = std::fabs(s.sigma);
        if (slope <= s.sigma) {
            s.sigma = slope;
            s.s_min = slope;
            s.touch_x = x;
            s.touch_p = static_cast<float>(p);
        }
    }
}

// Interface update of the layer scan.
void interface_update(Scan& s, double xa, float ps_near, double xb, float ps_far) {
    const float s_far = static_cast<float>(quotient(ps_far - s.p0, xb - s.x0));
    const float s_near =
        std::fabs(xa - s.x0) < 0.001f ? s_far : static_cast<float>(quotient(ps_near - s.p0, xa - s.x0));
    if (s_far <= s.s_min) {
        if (s_near < s_far) {
            s.sigma = s_near;
            s.touch_x = xa;
            s.touch_p = ps_near;
        } else {
            s.sigma = s_far;
            s.s_min = s_far;
            s.touch_x = xb;
            s.touch_p = ps_far;
        }
    }
}

// The layer scan of one side over SDX, TL and PSTAU in that side's order.
void layer_scan(Scan& s, int32_t n, const TempTable& tl, const Climate& cl) {
    for (int32_t j = 1; j <= n; ++j) {
        double t1 = 0, t2 = 0;
        const double xa = klntau.SDX(j), xb = klntau.SDX(j + 1);
        const float ta = tl(j), tb = tl(j + 1);
        if (std::fabs(xb - xa) < 0.001f) continue;
        const float ps_near = klntau.PSTAU(2 * j - 1);
        const float ps_far = klntau.PSTAU(2 * j + 1);

        int32_t found1 = 0, found2 = 0;
        Tsekan(s.x0, s.p0, s.x1, s.p1, xa, ta, xb, tb, found1, found2, t1, t2);
        if (found1 != 0) {
            const auto inside = [&](double t) { return xa - 0.001f < t && t < xb + 0.001f; };
            const bool take = inside(t1) || (std::fabs(t2 - t1) >= 0.001f && inside(t2));
            if (take) {
                bool qualified = false;
                touching_point_update(s, xa, ta, xb, tb, cl, qualified);
                if (!qualified) interface_update(s, xa, ps_near, xb, ps_far);
            }
        }
        // Whole-layer check: the straight line above the curve at both interfaces.
        if (s.p0 + s.sigma0 * xa > ps_near && s.p0 + s.sigma0 * xb > ps_far) {
            interface_update(s, xa, ps_near, xb, ps_far);
            bool qualified = false;
            touching_point_update(s, xa, ta, xb, tb, cl, qualified);
        }
    }
}

// Saturation pressure of the evaporation period at x, interpolated between
// the interfaces; `near` takes an interface within 0.001 m of x.
void evaporation_pressure_at(double x, int32_t n, bool near, float& p) {
    for (int32_t k = 1; k <= n + 1; ++k) {
        if (near && std::fabs(klntau.SDX(k) - x) < 0.001f) p = klntau.PSVER(k);
        if (k <= n && klntau.SDX(k) < x && x < klntau.SDX(k + 1)) {
            p = static_cast<float>(klntau.PSVER(k) + (klntau.PSVER(k + 1) - klntau.PSVER(k)) /
                                                         (klntau.SDX(k + 1) - klntau.SDX(k)) * (x - klntau.SDX(k)));
        }
    }
}

bool pass_fails() {
    const float wt1 = klntau.WT1, wt2 = klntau.WT2, sum = wt1 + wt2;
    switch (klntau.FALL) {
        case 'B':
        case 'D':
            return wt1 >= klntau.WZUL1 || wt1 > klntau.WVER;
        case 'E': {
            bool fail = false;
            switch (klntau.IZUST) {
                case 0: fail = sum >= klntau.WZUL1; break;
                case 1: fail = wt1 >= klntau.WZUL1 || sum >= 1.0f; break;
                case 2: fail = wt2 >= klntau.WZUL2 || sum >= 1.0f; break;
                default: fail = wt1 >= klntau.WZUL1 || wt2 >= klntau.WZUL2 || sum >= 1.0f; break;
            }
            return fail || sum > klntau.WVER;
        }
        default:
            return false;
    }
}

// Final vapour-pressure lines of both periods at the interfaces.
void pressure_lines(int32_t n, const Climate& cl) {
    const double sdt = klntau.SDX(n + 1);
    const char fall = klntau.FALL;
    const double xa = klntau.XA, xb = klntau.XB, xma = klntau.XMA, xmb = klntau.XMB;
    const float pa = klntau.PA, pb = klntau.PB, pza = klntau.PZA, pzb = klntau.PZB;
    const double inner = sdt - xb;     // inner touching point, from the outer surface
    const double inner_m = sdt - xmb;  // inner evaporation plane
    for (int32_t k = 1; k <= n + 1; ++k) {
        const double x = klntau.SDX(k);
        const float ps = klntau.PSTAU(2 * k - 1);

        // Condensation period.
        double pt = 0;
        switch (fall) {
            case 'B':
                pt = x <= xa ? cl.p_e + (pa - cl.p_e) * quotient(x, xa) : pb + (cl.p_i - pb) * quotient(x - xa, xb);
                break;
            case 'D':
            case 'E':
                if (x <= xa) {
                    pt = cl.p_e + (pa - cl.p_e) * quotient(x, xa);
                } else if (x <= inner) {
                    pt = ps;
                    if (fall == 'E') pt = std::min(pa + (x - xa) * quotient(pb - pa, sdt - xa - xb), pt);
                } else {
                    pt = pb + (cl.p_i - pb) * quotient(x - inner, xb);
                }
                break;
            default:
                pt = cl.p_e + (cl.p_i - cl.p_e) * quotient(x, sdt);
                break;
        }
        klntau.PTAU(k) = static_cast<float>(pt);

        // Evaporation period.
        double pv = 0;
        switch (fall) {
            case 'B':
                pv = x <= xma ? cl.p_ev + (pza - cl.p_ev) * quotient(x, xma)
                              : pzb + (cl.p_iv - pzb) * quotient(x - xma, xmb);
                break;
            case 'D':
                pv = x >= inner_m ? pzb + (cl.p_iv - pzb) * quotient(x - inner_m, xmb)
                                  : cl.p_ev + (pza - cl.p_ev) * quotient(x, xma);
                break;
            case 'E':
                if (x <= xma) {
                    pv = cl.p_ev + (pza - cl.p_ev) * quotient(x, xma);
                } else if (x <= inner_m) {
                    pv = pza + (x - xma) * quotient(pzb - pza, sdt - xma - xmb);
                } else {
                    pv = pzb + (cl.p_iv - pzb) * quotient(x - inner_m, xmb);
                }
                break;
            default:
                pv = cl.p_ev + (cl.p_iv - cl.p_ev) * quotient(x, sdt);
                break;
        }
        klntau.PVER(k) = static_cast<float>(pv);
    }
}

// Clears the results of a refused or surface-only calculation.
void clear_results() {
    klntau.XA = klntau.XB = klntau.XMA = klntau.XMB = 0.0;
    klntau.PA = klntau.PB = klntau.PZA = klntau.PZB = 0.0f;
    klntau.WT1 = klntau.WT2 = klntau.WZUL1 = klntau.WZUL2 = klntau.WVER = 0.0f;
    klntau.IZUST = 0;
    klntau.PTAU.fill(0.0f);
    klntau.PVER.fill(0.0f);
    klntau.PSVER.fill(0.0f);
}

// The layer table can be calculated.
bool layers_valid(int32_t n) {
    if (n < 1 || n > KLNTAU::kLayers) return false;
    for (int32_t k = 1; k <= n; ++k) {
        const float d = klntau.DSCH(k), m1 = klntau.MUE1(k), m2 = klntau.MUE2(k);
        if (!std::isfinite(d) || !std::isfinite(m1) || !std::isfinite(m2)) return false;
        if (d < 0.0f || m1 < 0.0f || m2 < 0.0f) return false;
    }
    for (int32_t k = 1; k <= n + 1; ++k) {
        const float t = klntau.TTAU(k), tv = klntau.TVER(k);
        if (!(std::fabs(t) <= 10000.0f) || !(std::fabs(tv) <= 10000.0f)) return false;
    }
    return true;
}

bool sd_total_valid(int32_t n) {
    const double sdt = klntau.SDX(n + 1);
    return sdt > 0.0 && sdt <= 1.0e9;
}

}  // namespace

void Tau(const int32_t& c, const int32_t& mode) {
    // 1. Entry.
    klntau.SDZUS = 0.0f;
    klntau.FALL = 'N';
    klntau.KEINNR = false;
    if (!KALO::valid_component(c) || !layers_valid(klntau.NSCH)) {
        clear_results();
        return;
    }
    const int32_t n = klntau.NSCH;

    MuTable mu, m2;
    for (int32_t k = 1; k <= n; ++k) {
        mu(k) = klntau.MUE1(k);
        m2(k) = std::trunc(klntau.MUE2(k));
    }
    int32_t f_a = 0, f_b = 0;
    float largest = 0.0f;
    bool failing_found = false, largest_failed = false;
    ResultSet failing_set, largest_set;

    // 3. Climate (the same for every pass).
    const float theta_i = static_cast<float>(kalo.climate(c, 2)) / 10.0f;
    const float theta_e = static_cast<float>(kalo.climate(c, 1)) / 10.0f;
    const float theta_iv = static_cast<float>(kalo.climate(c, 6)) / 10.0f;
    const float theta_ev = static_cast<float>(kalo.climate(c, 5)) / 10.0f;
    Climate cl;
    cl.p_i = Psat(theta_i) * static_cast<float>(kalo.climate(c, 4)) * 0.01f;
    cl.p_iv = Psat(theta_iv) * static_cast<float>(kalo.climate(c, 8)) * 0.01f;
    cl.p_e = Psat(theta_e) * static_cast<float>(kalo.climate(c, 3)) * 0.01f;
    cl.p_ev = Psat(theta_ev) * static_cast<float>(kalo.climate(c, 7)) * 0.01f;

    for (int32_t pass = 1; pass <= n + 1; ++pass) {
        // 2. Pass p + 1 takes the second factor for the outer p layers.
        if (pass >= 2) mu(pass - 1) = m2(pass - 1);

        // 4. Reset.
        klntau.XA = klntau.XB = 0.0;
        klntau.PA = klntau.PB = klntau.PZA = 0.0f;
        klntau.XMA = klntau.XMB = 0.0;
        klntau.HILF.fill(0.0f);

        // 5.-8. s_d table, temperatures, saturation pressures.
        build_sdx(mu, n);
        TempTable tl;
        for (int32_t k = 1; k <= n + 1; ++k) tl(k) = klntau.TTAU(k);
        build_pstau(n);
        klntau.WZUL1 = klntau.WZUL2 = 0.0f;

        // 9. Surface condensation ends the calculation.
        if (klntau.PSTAU(2 * n + 1) < cl.p_i) {
            clear_results();
            klntau.FALL = 'O';
            return;
        }
        // 10. Surface check only.
        if (mode == 1) {
            clear_results();
            return;
        }

        if (!sd_total_valid(n)) {
            klntau.FALL = 'N';
            klntau.SDZUS = 0.0f;
            clear_results();
            return;
        }
        const double sdt = klntau.SDX(n + 1);

        // 11. Tangent from the outer surface.
        Scan s;
        s.s_min = kSlopeBound;
        s.side = 0;
        s.x0 = 0.0;
        s.p0 = cl.p_e;
        s.x1 = sdt;
        s.p1 = cl.p_i;
        s.sigma0 = static_cast<float>((s.p1 - s.p0) / (s.x1 - s.x0));
        s.sigma = s.sigma0;
        layer_scan(s, n, tl, cl);
        klntau.XA = s.touch_x;
        klntau.PA = s.touch_p;

        // 12. Tangent from the inner surface, over the reversed tables.
        s.s_min = kSlopeBound;
        s.side = 1;
        s.x0 = 0.0;
        s.p0 = cl.p_i;
        s.x1 = sdt;
        s.p1 = cl.p_e;
        s.sigma0 = static_cast<float>((s.p1 - s.p0) / s.x1);
        s.touch_x = 0.0;
        s.touch_p = 0.0f;
        {
            float acc = 0.0f;
            klntau.SDX(1) = 0.0;
            for (int32_t k = 2; k <= n + 1; ++k) {
                acc += klntau.DSCH(n + 2 - k) * mu(n + 2 - k);
                klntau.SDX(k) = acc;
            }
            TempTable rev;
            for (int32_t k = 1; k <= n + 1; ++k) rev(k) = tl(n + 2 - k);
            tl = rev;
            for (int32_t k = 1; k <= 2 * n + 1; ++k) klntau.HILF(k) = klntau.PSTAU(2 * n + 2 - k);
            for (int32_t k = 1; k <= 2 * n + 1; ++k) klntau.PSTAU(k) = klntau.HILF(k);
        }
        layer_scan(s, n, tl, cl);
        klntau.XB = s.touch_x;
        klntau.PB = s.touch_p;

        // 13. Case and condensate.
        Taufal();
        Tauwm(c, cl.p_i, cl.p_e, klntau.SDX(n + 1));

        // 14. Restore the tables counted from the outer surface.
        build_sdx(mu, n);
        build_pstau(n);

        // 15.-16. Permissible masses.
        if (klntau.XA > 0.0001f || klntau.XB > 0.0001f) {
            int32_t na = 0, nb = 0, f = 0;
            Tauzon(c, klntau.XB, klntau.WZUL1, na, nb, mu, f);
            if (klntau.FALL == 'E') {
                f_b = f;
                const double y = klntau.SDX(n + 1) - klntau.XA;
                Tauzon(c, y, klntau.WZUL2, na, nb, mu, f_a);
            } else {
                klntau.WZUL2 = 0.0f;
            }
        }
        klntau.IZUST = 0;
        if (f_b == 1 && f_a == 0) klntau.IZUST = 1;
        if (f_b == 0 && f_a == 1) klntau.IZUST = 2;
        if (f_b == 1 && f_a == 1) klntau.IZUST = 3;

        // 17. Evaporation planes.
        if (klntau.FALL == 'D') {
            klntau.XMA = (klntau.SDX(n + 1) + klntau.XA - klntau.XB) / 2.0f;
            klntau.XMB = klntau.SDX(n + 1) - klntau.XMA;
        } else {
            klntau.XMA = klntau.XA;
            klntau.XMB = klntau.XB;
        }
        for (int32_t k = 1; k <= n + 1; ++k) klntau.PSVER(k) = Psat(klntau.TVER(k));

        // 18. Saturation pressures at the evaporation planes.
        switch (klntau.FALL) {
            case 'D': {
                // The middle of the zone on an interface takes that interface's pressure.
                float p = klntau.PZA;
                evaporation_pressure_at(klntau.XMA, n, false, p);
                for (int32_t k = 1; k <= n + 1; ++k) {
                    if (klntau.SDX(k) == klntau.XMA) p = klntau.PSVER(k);
                }
                klntau.PZA = klntau.PZB = p;
                break;
            }
            case 'B':
            case 'E': {
                float pza = klntau.PZA, pzb = klntau.PZB;
                evaporation_pressure_at(klntau.XMA, n, true, pza);
                evaporation_pressure_at(klntau.SDX(n + 1) - klntau.XMB, n, true, pzb);
                klntau.PZA = pza;
                klntau.PZB = pzb;
                break;
            }
            default:
                klntau.PZA = cl.p_ev;
                klntau.PZB = cl.p_iv;
                klntau.XMA = klntau.XA;
                klntau.XMB = klntau.XB;
                break;
        }

        // 19. Evaporation and verdict.
        Verdm(c, klntau.PZA, klntau.PZB, cl.p_ev, cl.p_iv);
        const bool fail = pass_fails();

        // 20. Bookkeeping.
        if (fail) {
            failing_set.take();
            failing_found = true;
        }
        const float sum = klntau.WT1 + klntau.WT2;
        if (std::fabs(sum - std::max(sum, largest)) < 0.00001f) {
            largest = sum;
            largest_set.take();
            largest_failed = fail;
        }
        if (sum > 0.0f) {
            const double extra =
                quotient((cl.p_i - cl.p_e) * klntau.XA, klntau.PA - 0.1f - cl.p_e) - klntau.SDX(n + 1);
            klntau.SDZUS = std::max(klntau.SDZUS, static_cast<float>(extra));
        }
    }

    // 21. The reported pass.
    if (failing_found && !largest_failed) {
        failing_set.put();
    } else {
        largest_set.put();
    }

    // 22. Vapour-pressure lines.
    pressure_lines(n, cl);
}

void Taufal() {
    const int32_t n = klntau.NSCH;
    if (n < 1 || n > KLNTAU::kLayers) {
        klntau.FALL = 'N';
        return;
    }
    const double xa = klntau.XA, xb = klntau.XB;
    if (xa < 0.001f) {
        klntau.FALL = 'A';
        return;
    }
    if (xb < 0.001f && std::fabs(xa - xb) > 0.0001f) {
        klntau.FALL = 'A';
        return;
    }
    const double d = klntau.SDX(n + 1) - xa;
    if (std::fabs(xb - d) < 0.001f) {
        klntau.FALL = 'B';
        return;
    }
    for (int32_t j = 1; j <= n; ++j) {
        const double lo = klntau.SDX(j), hi = klntau.SDX(j + 1);
        if (d - 0.001f < hi && d + 0.001f > lo && xb - 0.001f < hi && xb + 0.001f > lo) {
            klntau.FALL = 'D';
            return;
        }
    }
    klntau.FALL = 'E';
}

void Tauwm(const int32_t& c, const float& p_i, const float& p_e, const double& sd_total) {
    klntau.WT1 = klntau.WT2 = 0.0f;
    if (!KALO::valid_component(c)) return;
    const float t = static_cast<float>(kalo.period_hours(c, 1)) * 0.000001f;
    const double xa = 1.5f * klntau.XA, xb = 1.5f * klntau.XB;
    const float pa = klntau.PA, pb = klntau.PB;
    switch (klntau.FALL) {
        case 'B':
        case 'D':
            if (p_e >= p_i) {
                klntau.WT1 = static_cast<float>(t * (quotient(p_e - pa, xa) - quotient(pb - p_i, xb)));
            } else {
                klntau.WT1 = static_cast<float>(t * (quotient(p_i - pb, xb) - quotient(pa - p_e, xa)));
            }
            break;
        case 'E': {
            const double z = 1.5f * (sd_total - klntau.XA - klntau.XB);
            if (p_e >= p_i) {
                const double g = quotient(pa - pb, z);
                klntau.WT1 = static_cast<float>(t * (quotient(p_e - pa, xa) - g));
                klntau.WT2 = static_cast<float>(t * (g - quotient(pb - p_i, xb)));
            } else {
                const double g = quotient(pb - pa, z);
                klntau.WT1 = static_cast<float>(t * (quotient(p_i - pb, xb) - g));
                klntau.WT2 = static_cast<float>(t * (g - quotient(pa - p_e, xa)));
            }
            break;
        }
        default:
            break;
    }
}

void Verdm(const int32_t& c, const float& p_za, const float& p_zb, const float& p_ev, const float& p_iv) {
    if (!KALO::valid_component(c)) {
        klntau.WVER = 0.0f;
        return;
    }
    const int32_t n = klntau.NSCH;
    const double sdt = n >= 1 && n <= KLNTAU::kLayers ? klntau.SDX(n + 1) : 0.0;
    const float t = static_cast<float>(kalo.period_hours(c, 2)) * 0.000001f;
    const double xa = klntau.XA, xb = klntau.XB;
    switch (klntau.FALL) {
        case 'B':
        case 'E':
            klntau.WVER = static_cast<float>(t * (quotient(p_za - p_ev, 1.5f * xa) + quotient(p_zb - p_iv, 1.5f * xb)));
            // Two planes whose condensate does not dry out side by side: once
            // the outer plane is dry, the inner plane B dries to both sides, at
            // its own saturation pressure, through everything outside it
            // (s_d,T - XB) to the outside air and through XB to the room air.
            if (klntau.FALL == 'E' && klntau.WT1 + klntau.WT2 > klntau.WVER) {
                klntau.WVER = static_cast<float>(
                    t * (quotient(p_zb - p_ev, 1.5f * (sdt - xb)) + quotient(p_zb - p_iv, 1.5f * xb)));
            }
            break;
        case 'D': {
            const double z = sdt - xa - xb;
            klntau.WVER = static_cast<float>(
                t * (quotient(p_zb - p_iv, 0.75f * z + 1.5f * xb) + quotient(p_zb - p_ev, 0.75f * z + 1.5f * xa)));
            break;
        }
        default:
            klntau.WVER = 0.0f;
            break;
    }
}

void Tauzon(const int32_t& c, const double& y, float& limit, int32_t& number_a, int32_t& number_b,
            const Table1<float, KLNTAU::kLayers>& mu, int32_t& flag) {
    limit = 1.0f;
    flag = 0;
    number_a = number_b = 0;
    const int32_t n = klntau.NSCH;
    if (!KALO::valid_component(c) || n < 1 || n > KLNTAU::kLayers) return;

    // 1. Interface at or beyond the plane, counted from the inner surface.
    SdTable w;
    w(1) = 0.0;
    for (int32_t k = 2; k <= n + 1; ++k) w(k) = w(k - 1) + klntau.DSCH(n + 2 - k) * mu(n + 2 - k);
    int32_t kk = n + 1;
    for (int32_t k = 1; k <= n + 1; ++k) {
        if (w(k) + 0.001f > y) {
            kk = k;
            break;
        }
    }
    // 2. The layer at the plane and its outer neighbour.
    const int32_t a = std::clamp(n - kk + 2, 1, n);
    const int32_t b = std::clamp(n - kk + 1, 1, n);

    // 3. Their component layers, densities and material numbers.
    const auto component_layer = [&](int32_t k) {
        return klntau.IRICH == 1 ? klntau.IANF + k - 1 : klntau.IEND + 1 - k;
    };
    const int32_t ja = component_layer(a), jb = component_layer(b);
    const int32_t count = kalo.layer_count(c);
    const bool ok_a = KALO::valid_layer(ja) && ja <= count;
    const bool ok_b = KALO::valid_layer(jb) && jb <= count;
    static const Text<27> empty(KALO::kEmptyMaterial);
    const Text<27>& code_a = ok_a ? kalo.material_code(c, ja) : empty;
    const Text<27>& code_b = ok_b ? kalo.material_code(c, jb) : empty;
    const float rho_a = material_density(code_a), rho_b = material_density(code_b);
    number_a = material_int(code_a, 16, 19);
    number_b = material_int(code_b, 16, 19);
    if (number_a == 0 || number_b == 0) klntau.KEINNR = true;

    // 4. Wood 5 %, wood-based materials 3 % of the layer's mass.
    const auto is_wood = [](const Text<27>& code, int32_t number) {
        return (code(12) != '1' && number == 44) || (code(12) == '1' && code(13) == '1');
    };
    const auto is_board = [](const Text<27>& code, int32_t number) {
        return (code(12) != '1' && number == 45) || (code(12) == '1' && code(13) == '2');
    };
    float l1 = 1.0f, l2 = 1.0f, l3 = 1.0f, l4 = 1.0f;
    if (is_wood(code_a, number_a)) {
        l1 = klntau.DSCH(a) * rho_a * 0.05f;
        flag = 1;
    }
    if (is_wood(code_b, number_b)) {
        l2 = klntau.DSCH(b) * rho_b * 0.05f;
        flag = 1;
    }
    if (is_board(code_a, number_a)) {
        l3 = klntau.DSCH(a) * rho_a * 0.03f;
        flag = 1;
    }
    if (is_board(code_b, number_b)) {
        l4 = klntau.DSCH(b) * rho_b * 0.03f;
        flag = 1;
    }
    // 5.
    limit = std::min({1.0f, l1, l2, l3, l4});
}

void Tsekan(const double& x0, const float& p0, const double& x1, const float& p1, const double& xa, const float& ta,
            const double& xb, const float& tb, int32_t& found1, int32_t& found2, double& t1, double& t2) {
    const float m = static_cast<float>(quotient(p1 - p0, x1 - x0));
    const float b = -1.0f;
    Tau_math(xa, ta, xb, tb, m, b, p0, t1, t2);
    found1 = found2 = (t1 >= 0.001f || t2 >= 0.001f) ? 1 : 0;
}

void Tau_math(const double& xa, const float& ta, const double& xb, const float& tb, const float& m, const float& b,
              const float& c, double& t1, double& t2) {
    if (b == 0.0f) return;   // no line of the form p = f(x)
    // The line as p = slope * x + intercept.
    const float slope = -m / b;
    const float intercept = -c / b;
    double x_prev = xa;
    float p_prev = Psat(ta);
    for (int32_t i = 1; i <= 20; ++i) {
        const double x_i = xa + i * (xb - xa) / 20.0f;
        const float t_i = ta + static_cast<float>(i) * (tb - ta) / 20.0f;
        const float p_i = Psat(t_i);
        const float s = static_cast<float>(quotient(p_i - p_prev, x_i - x_prev));
        const float c2 = static_cast<float>(p_prev - s * x_prev);
        if (std::fabs(slope - s) > 0.000001f) {
            const double x = (c2 - intercept) / (slope - s);
            if (x_prev < x && x < x_i) {
                if (t1 <= xa || t1 >= xb) {
                    t1 = x;
                } else {
                    t2 = x;
                }
            }
        }
        x_prev = x_i;
        p_prev = p_i;
    }
    t1 = round_milli(t1);
    t2 = round_milli(t2);
}

void Tsberu(const double& x0, const float& p0, const double& xa, const float& ta, const double& xb, const float& tb,
            double& x, double& p) {
    x = 0.0;
    p = 0.0;
    double x_prev = xa;
    float p_prev = Psat(ta);
    const auto point_x = [&](int32_t i) { return xa + i * (xb - xa) / 20.0f; };
    const auto point_p = [&](int32_t i) { return Psat(ta + static_cast<float>(i) * (tb - ta) / 20.0f); };
    for (int32_t i = 1; i <= 19; ++i) {
        if (x > 0.0001f) return;
        const double x_i = point_x(i), x_next = point_x(i + 1);
        const float p_i = point_p(i), p_next = point_p(i + 1);
        const float s0 = static_cast<float>(quotient(p_i - p0, x_i - x0));
        const float s_prev = static_cast<float>(quotient(p_i - p_prev, x_i - x_prev));
        const float s_next = static_cast<float>(quotient(p_next - p_i, x_next - x_i));
        if (s_prev < s0 && s0 < s_next) {
            x = x_i;
            p = p_i;
        }
        x_prev = x_i;
        p_prev = p_i;
    }
    x = round_milli(x);
    p = round_milli(p);
}
