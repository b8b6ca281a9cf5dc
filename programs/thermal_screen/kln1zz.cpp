// Kln1zz, Kzzhlp, Kzzleg: the cross-section sketch of a component.
#include "programs/thermal_screen/kln1zz.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "framework/files/layout.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "framework/plot/mplot.h"
#include "framework/project/plan.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/metcom.h"
#include "programs/thermal/rules.h"

namespace {

constexpr float kPi = 3.1415927F;
constexpr int32_t kSolid = 1;
constexpr int32_t kDashed = 4;
constexpr int32_t kThin = 1;
constexpr int32_t kWide = 4;
// The screen drawing names the list unit; the plot interface takes no unit
// of the caller's for the screen.
constexpr int32_t kScreenUnit = unit_list;
// A hatch pass draws at most this many lines, whatever the rectangle.
constexpr int32_t kMaxHatchLines = 4096;

// The face labels, DOS code page.
constexpr std::string_view kInside = "innen";
constexpr std::string_view kOutside = "au\xE1"
                                      "en";

void line(float x1, float y1, float x2, float y2) {
    const float xs[2] = {x1, x2};
    const float ys[2] = {y1, y2};
    Mline(xs, ys, 2);
}

void text_at(float x, float y, std::string_view s, int32_t n) {
    Mmove(x, y);
    Mcplot(s, n, 0.0F, "", 0);
}
void text_at(float x, float y, std::string_view s) { text_at(x, y, s, static_cast<int32_t>(s.size())); }

// A design temperature as its air line is labelled: cut towards zero, "(I4)".
std::string degrees(float t) { return fmt_line("(I4)", static_cast<int32_t>(std::trunc(t))); }
// A boundary temperature "(F5.1)" (finite: the curve is drawn only then).
std::string boundary_value(float t) { return fmt_line("(F5.1)", t); }

// Mask line l with character `blank` made blank.
Text<80> head_line(int32_t l, std::size_t blank) {
    Text<80> t = msktxt(l);
    t(blank) = ' ';
    return t;
}
// The degree sign: a small circle.
void degree_sign(float x, float y) { Mcirc(22.5F, x, y, 0.9F, 0.9F, 0.0F, 2.0F * kPi, 0.0F); }

void hatch_pass(const std::array<float, 2>& X, const std::array<float, 2>& Y, int32_t code) {
    const double a = (code & 0x4) != 0 ? 2.5 : 5.0;
    const double x0 = X[0], x1 = X[1], y0 = Y[0], y1 = Y[1];
    const double w = x1 - x0, h = y1 - y0;
    const bool falling = (code & 0x2) != 0;
    for (int32_t n = 1; n <= kMaxHatchLines; ++n) {
        const double t = n * a;
        // The start point has passed the far corner: the pass is done.
        if (!(t < w + h)) break;
        double sx = 0, sy = 0, ex = 0, ey = 0;
        if (!falling) {
            if ((code & 0x8) != 0) Mltype(n % 2 == 0 ? kDashed : kSolid);
            sx = t <= h ? x0 : x0 + (t - h);
            sy = t <= h ? y1 - t : y0;
            ex = t <= w ? x0 + t : x1;
            ey = t <= w ? y1 : y1 - (t - w);
        } else {
            sx = t <= h ? x0 : x0 + (t - h);
            sy = t <= h ? y0 + t : y1;
            ex = t <= w ? x0 + t : x1;
            ey = t <= w ? y0 : y0 + (t - w);
        }
        line(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(ex), static_cast<float>(ey));
    }
}

// What the temperature curve needs, computed once for both layouts. The
// curve is laid along the layers ("along": x for walls, running left; y for
// ceilings, running down) and across them by the temperature ("temp").
struct Curve {
    int32_t points = 0;
    std::array<float, KALO::kLayers + 1> along{};
    std::array<float, KALO::kLayers + 1> temp{};
    int32_t dir = 1;             // 1: the first face is the colder one
    float s_t = 0.0F;            // plot units per degree
    float low = 0.0F;            // the lower design temperature
    float base = 0.0F;           // where the lower design temperature stands
    float air_first = 0.0F, air_last = 0.0F;
    float r_first = 0.0F, r_last = 0.0F;  // face resistance times s_R
    float arc_first = 0.0F, arc_last = 0.0F;
    float t_first = 0.0F, t_last = 0.0F;
    bool zero = false;
    float zero_at = 0.0F;        // the temperature position of 0 degrees
    float cross = 0.0F;          // where the curve crosses it, along
};

struct Sketch {
    int32_t c = 1;
    int32_t n = 0;               // layers
    bool file = false;
    bool wall = true;
    int32_t flags = 0;
    float t_out = 0.0F, t_in = 0.0F;
    float rsi = 0.0F, r = 0.0F, rse = 0.0F;
    int32_t vent = 0;            // the ventilated air layer, 0 none
    int32_t step = 1;            // of the layer order
    double total = 0.0;          // the thickness of all layers
    float s = 0.0F;              // plot units per metre
    bool bands = false;
    std::array<float, KALO::kLayers> widths{};

    bool has(int32_t bit) const { return (flags & bit) != 0; }
    float d(int32_t l) const { return kalo.layer_value(c, l, KALO::kLvThickness); }
    // Boundary line l dashed: inside the layer range.
    bool in_range(int32_t l) const {
        if ((kalo.flag3(c) & KALO::kF3TwoPart) == 0) return false;
        const int32_t a = kalo.zone_layer(c, 1), b = kalo.zone_layer(c, 2);
        return l > std::min(a, b) && l <= std::max(a, b);
    }
    void boundary_pen(int32_t l) const {
        Mpen(kWide);
        Mltype(in_range(l) ? kDashed : kSolid);
    }
    void band_pen() const {
        Mpen(kThin);
        Mltype(kSolid);
    }
    void hatch(float x1, float x2, float y1, float y2, int32_t l) const {
        int32_t p = kalo.pattern(c, l);
        Kzzhlp({x1, x2}, {y1, y2}, p);
    }
    void scale(float length) {
        s = static_cast<float>(length / total);
        bands = n > 0 && std::isfinite(total) && total > 0.0 && std::isfinite(s) && s > 0.0F;
    }
};

// The face labels: first the one of layer 1's side in a wall (left) and of
// layer L's side in a ceiling (below).
std::string_view first_label(const Sketch& k) {
    const int32_t t1 = kalo.side_temp(k.c, 1), t2 = kalo.side_temp(k.c, 2);
    const bool order = (kalo.type_bits(k.c) & KALO::kTypeOrder) != 0;
    return (order && t1 < t2) || (!order && t2 < t1) ? kOutside : kInside;
}
std::string_view second_label(const Sketch& k) { return first_label(k) == kOutside ? kInside : kOutside; }

// The boundary temperatures the curve runs through, in the order it takes
// the layers; false when one of them is not a number.
bool temperatures_known(const Sketch& k) {
    for (int32_t j = 1; j <= k.n + 1; ++j)
        if (!std::isfinite(kalo.layer_temp(k.c, j))) return false;
    return true;
}

// The curve from the first face (a wall's right face, a ceiling's top face)
// across the layers; false when it cannot be drawn.
bool make_curve(const Sketch& k, float start, float span, float origin, Curve& cv) {
    const double r_sum = double{k.rsi} + k.r + k.rse;
    const double dt = std::fabs(double{k.t_out} - k.t_in);
    if (!k.bands || !(r_sum > 0.0) || !std::isfinite(r_sum) || !(dt > 0.0) || !temperatures_known(k)) return false;
    const float s_r = static_cast<float>(span / r_sum);
    cv.s_t = static_cast<float>(span / dt);
    cv.low = std::min(k.t_out, k.t_in);
    cv.base = origin;
    // A wall's right face is the inside one when the layer order runs
    // backwards; a ceiling's top face when it runs forwards.
    const bool first_inside = k.wall ? k.step < 0 : k.step >= 0;
    cv.t_first = first_inside ? k.t_in : k.t_out;
    cv.t_last = first_inside ? k.t_out : k.t_in;
    cv.dir = cv.t_first < cv.t_last ? 1 : -1;
    cv.r_first = (first_inside ? k.rsi : k.rse) * s_r;
    cv.r_last = (first_inside ? k.rse : k.rsi) * s_r;
    cv.arc_first = first_inside ? 8.0F : 5.0F;
    cv.arc_last = first_inside ? 5.0F : 8.0F;
    cv.air_first = cv.dir == 1 ? origin : origin + span;

    const auto dirf = static_cast<float>(cv.dir);
    float a = start;
    float t = cv.air_first + dirf * cv.r_first;
    cv.points = k.n + 1;
    cv.along[0] = a;
    cv.temp[0] = t;
    for (int32_t q = 1; q <= k.n; ++q) {
        // A wall takes its layers from the right (L first), a ceiling from the top.
        const int32_t i = k.wall ? k.n + 1 - q : q;
        const float rise = i == k.vent ? 0.08F * s_r
                                       : std::fabs(kalo.layer_temp(k.c, i + 1) - kalo.layer_temp(k.c, i)) * cv.s_t;
        a -= k.d(i) * k.s;
        t += dirf * rise;
        cv.along[static_cast<std::size_t>(q)] = a;
        cv.temp[static_cast<std::size_t>(q)] = t;
    }
    cv.air_last = t + dirf * cv.r_last;

    cv.zero = (k.t_out < 0.0F && 0.0F < k.t_in) || (k.t_out > 0.0F && 0.0F > k.t_in);
    if (cv.zero) {
        cv.zero_at = static_cast<float>(std::fabs(double{cv.low}) * span / dt + origin);
        // The crossing, looked for from the first air line to the last, so
        // that a zero inside a surface resistance meets its face.
        cv.cross = a;
        std::array<float, KALO::kLayers + 3> pa{}, pt{};
        pa[0] = cv.along[0];
        pt[0] = cv.air_first;
        for (int32_t q = 0; q < cv.points; ++q) {
            pa[static_cast<std::size_t>(q + 1)] = cv.along[static_cast<std::size_t>(q)];
            pt[static_cast<std::size_t>(q + 1)] = cv.temp[static_cast<std::size_t>(q)];
        }
        const auto m = static_cast<std::size_t>(cv.points + 2);
        pa[m - 1] = a;
        pt[m - 1] = cv.air_last;
        for (std::size_t q = 0; q + 1 < m; ++q) {
            const float t1 = pt[q] - cv.zero_at, t2 = pt[q + 1] - cv.zero_at;
            if (t1 * t2 > 0.0F) continue;
            cv.cross = t1 == t2 ? pa[q] : pa[q] + (pa[q + 1] - pa[q]) * (t1 / (t1 - t2));
            break;
        }
    }
    return true;
}

// The tick values: every 10 degrees above the lower design temperature up
// to the higher one, without 0 (the zero line stands there). Placed from
// the lower design temperature, as the curve is.
template <typename F>
void ticks(const Curve& cv, float high, F&& draw) {
    const auto m = static_cast<int32_t>(std::trunc(cv.low));
    int32_t k = 10 * (m / 10);
    if (k >= 0) k += 10;
    if (k == m) k += 10;
    // The design temperatures are tenths of a degree in 16 bits: a few
    // hundred ticks at most.
    for (; static_cast<float>(k) < high; k += 10) {
        if (k != 0) draw(k, (static_cast<float>(k) - cv.low) * cv.s_t + cv.base);
    }
}

void wall_curve(const Sketch& k, float x, float y, float w, float h) {
    Curve cv;
    if (!make_curve(k, x + w, h - 20.0F, y + 10.0F, cv)) return;
    Mpen(kWide);
    Mltype(kSolid);
    Mline(cv.along, cv.temp, cv.points);
    const float end = cv.temp[static_cast<std::size_t>(cv.points - 1)];
    const bool rising = cv.dir == 1;
    // The right face: its surface resistance as a quarter ellipse, then
    // the air line, solid beside the face and dashed across the sketch.
    Mcirc(2.0F, x + w + cv.arc_first, cv.temp[0], cv.arc_first, cv.r_first, rising ? kPi : kPi / 2.0F, kPi / 2.0F,
          0.0F);
    line(x + w + cv.arc_first, cv.air_first, x + w + 12.0F, cv.air_first);
    // The left face.
    Mcirc(2.0F, x - cv.arc_last, end, cv.arc_last, cv.r_last, rising ? 0.0F : 1.5F * kPi, kPi / 2.0F, 0.0F);
    line(x - cv.arc_last, cv.air_last, x - 12.0F, cv.air_last);
    Mpen(kThin);
    Mltype(kDashed);
    line(x + w + 12.0F, cv.air_first, x - 18.0F, cv.air_first);
    line(x - 18.0F, cv.air_last, x - 12.0F, cv.air_last);
    if (cv.zero) line(cv.cross, cv.zero_at, x - 18.0F, cv.zero_at);
    Mltype(kSolid);
    text_at(x - 29.5F, cv.air_first - 1.5F, degrees(cv.t_first));
    text_at(x - 29.5F, cv.air_last - 1.5F, degrees(cv.t_last));
    if (cv.zero) text_at(x - 29.5F, cv.zero_at - 1.5F, "   0");

    text_at(x - 40.0F, y + h - 2.0F, head_line(9, 7).view(), 9);
    degree_sign(x - 24.76F, y + h - 0.2F);
    ticks(cv, std::max(k.t_out, k.t_in), [&](int32_t t, float at) {
        Mltype(kDashed);
        line(x - 18.0F, at, x - 5.0F, at);
        Mltype(kSolid);
        text_at(x - 29.5F, at - 1.5F, fmt_line("(I4)", t));
    });
    if (k.has(KALO::kKindSketchText)) {
        const float at = k.file ? x - 43.0F : x - 50.0F;
        for (int32_t l = 0; l <= k.n; ++l)
            text_at(at, y + h - 10.0F - 7.0F * static_cast<float>(l), boundary_value(kalo.layer_temp(k.c, l + 1)));
    }
}

void ceiling_curve(const Sketch& k, float x, float y, float w, float h) {
    Curve cv;
    if (!make_curve(k, y + h, w - 20.0F, x + 10.0F, cv)) return;
    Mpen(kWide);
    Mltype(kSolid);
    Mline(cv.temp, cv.along, cv.points);
    const float end = cv.temp[static_cast<std::size_t>(cv.points - 1)];
    const bool rising = cv.dir == 1;
    Mcirc(2.0F, cv.temp[0], y + h + cv.arc_first, cv.r_first, cv.arc_first, rising ? kPi : 1.5F * kPi, kPi / 2.0F,
          0.0F);
    line(cv.air_first, y + h + cv.arc_first, cv.air_first, y + h + 12.0F);
    Mcirc(2.0F, end, y - cv.arc_last, cv.r_last, cv.arc_last, rising ? 0.0F : kPi / 2.0F, kPi / 2.0F, 0.0F);
    line(cv.air_last, y - cv.arc_last, cv.air_last, y - 10.0F);
    Mpen(kThin);
    Mltype(kDashed);
    line(cv.air_first, y + h + 12.0F, cv.air_first, y - 17.0F);
    line(cv.air_last, y - 17.0F, cv.air_last, y - 10.0F);
    if (cv.zero) line(cv.zero_at, cv.cross, cv.zero_at, y - 17.0F);
    Mltype(kSolid);
    text_at(cv.air_first - 7.5F, y - 22.0F, degrees(cv.t_first));
    text_at(cv.air_last - 7.5F, y - 22.0F, degrees(cv.t_last));
    if (cv.zero) text_at(cv.zero_at - 9.0F, y - 22.0F, "   0");

    text_at(x + w - 5.0F, y - 16.0F, msktxt(10).view(), 9);
    text_at(x + w - 5.0F, y - 22.0F, head_line(11, 2).view(), 9);
    degree_sign(x + w - 2.46F, y - 20.2F);
    ticks(cv, std::max(k.t_out, k.t_in), [&](int32_t t, float at) {
        Mltype(kDashed);
        line(at, y - 17.0F, at, y - 5.0F);
        Mltype(kSolid);
        text_at(at - 7.5F, y - 22.0F, fmt_line("(I4)", t));
    });
    if (k.has(KALO::kKindSketchText)) {
        const float u = k.has(KALO::kKindSketchDim) ? 0.0F : 16.0F;
        text_at(x - 39.0F + u, y + h + 2.0F, head_line(9, 7).view(), 9);
        degree_sign(x - 39.0F + u + 15.24F, y + h + 3.8F);
        for (int32_t l = 0; l <= k.n; ++l)
            text_at(x - 36.0F + u, y + h - 7.0F - 7.0F * static_cast<float>(l),
                    boundary_value(kalo.layer_temp(k.c, l + 1)));
    }
}

// The dimension line of the layer widths, each labelled with its
// thickness. It leaves its own character size and angle behind; the texts
// of the curve are written upright in the sketch's size again.
void dimension_line(const Sketch& k, float x, float y, float angle, float offset) {
    Mmasli(k.widths, k.n, x, y, angle, 1.0F / k.s, 1, 1, offset);
    Mcsize(1.0F, 1.2F, 0.0F);
}

void wall_layout(Sketch& k, float& x, float& y, float& w, float& h) {
    if (k.has(KALO::kKindSketchDim)) {
        y += 16.0F;
        h -= 16.0F;
    }
    if (!k.has(KALO::kKindSketchTemp)) {
        x -= 25.0F;
        w += 25.0F;
    }
    k.scale(w);
    Mcsize(1.0F, 1.2F, 0.0F);
    text_at(x - 14.0F, y + h - 3.0F, first_label(k));
    text_at(x + w + 2.0F, y + h - 3.0F, second_label(k));
    if (k.bands) {
        float p = 0.0F;
        for (int32_t l = 1; l <= k.n + 1; ++l) {
            k.boundary_pen(l);
            line(x + p, y, x + p, y + h);
            k.band_pen();
            if (l > k.n) break;
            const float b = k.d(l) * k.s;
            k.widths[static_cast<std::size_t>(l - 1)] = b;
            const float m = x + p + b / 2.0F;
            text_at(l < 10 ? m - 4.0F : m - 3.0F, y + h + 2.0F, fmt_line("(I2)", l));
            k.hatch(x + p, x + p + b, y, y + h, l);
            p += b;
        }
    }
    Mpen(kThin);
    Mltype(kDashed);
    line(x, y + h, x + w, y + h);
    line(x, y, x + w, y);
    Mltype(kSolid);
    if (k.bands && k.has(KALO::kKindSketchDim)) dimension_line(k, x, y - 9.0F, 0.0F, -8.0F);
    if (k.has(KALO::kKindSketchTemp)) wall_curve(k, x, y, w, h);
}

void ceiling_layout(Sketch& k, float& x, float& y, float& w, float& h) {
    if (k.has(KALO::kKindSketchDim)) {
        x += 16.0F;
        w -= 16.0F;
    }
    // In a drawing file the band is set in from the box with or without
    // the curve; on the screen it takes the axis's room when there is no curve.
    if (k.file) {
        y += 5.0F;
        h -= 6.0F;
    } else if (!k.has(KALO::kKindSketchTemp)) {
        y -= 15.0F;
        h += 20.0F;
    }
    k.scale(h);
    Mcsize(1.0F, 1.2F, 0.0F);
    text_at(x + w - 5.0F, y - 6.0F, first_label(k));
    text_at(x + w - 5.0F, y + h + 2.0F, second_label(k));
    if (k.bands) {
        float p = 0.0F;
        std::size_t stored = 0;
        for (int32_t l = k.n + 1; l >= 1; --l) {
            k.boundary_pen(l);
            line(x, y + p, x + w, y + p);
            k.band_pen();
            if (l == 1) break;
            const int32_t layer = l - 1;
            const float b = k.d(layer) * k.s;
            k.widths[stored++] = b;
            text_at(x + w + 2.0F, y + p + b / 2.0F - 1.5F, fmt_line("(I2)", layer));
            k.hatch(x, x + w, y + p, y + p + b, layer);
            p += b;
        }
    }
    Mpen(kThin);
    Mltype(kDashed);
    line(x, y, x, y + h);
    line(x + w, y, x + w, y + h);
    Mltype(kSolid);
    if (k.bands && k.has(KALO::kKindSketchDim)) dimension_line(k, x - 6.0F, y, kPi / 2.0F, 8.0F);
    if (k.has(KALO::kKindSketchTemp)) ceiling_curve(k, x, y, w, h);
}

}  // namespace

int32_t sketch_hatch_code(int32_t pattern) {
    constexpr int32_t kCodes[7] = {-1, 0x00, 0x04, 0x02, 0x06, 0x0C, 0x14};
    return pattern >= 0 && pattern <= 6 ? kCodes[pattern] : -1;
}

void Kzzhlp(const std::array<float, 2>& X, const std::array<float, 2>& Y, int32_t& pattern) {
    const int32_t code = sketch_hatch_code(pattern);
    if (code < 0) return;
    const double w = double{X[1]} - X[0], h = double{Y[1]} - Y[0];
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h)) return;
    hatch_pass(X, Y, code);
    if ((code & 0x10) != 0) {
        pattern = 4;
        hatch_pass(X, Y, sketch_hatch_code(pattern));
    }
    Mltype(kSolid);
}

void Kzzleg() {
    Mcsize(1.9F, 1.9F, 0.0F);
    text_at(177.0F, 138.0F, msktxt(1).view(), 9);
    float y = 129.0F;
    for (int32_t p = 0; p <= 6; ++p) {
        text_at(163.0F, y - 6.0F, fmt_line("(I1)", p));
        line(172.0F, y, 216.0F, y);
        int32_t copy = p;
        Kzzhlp({172.0F, 216.0F}, {y - 8.0F, y}, copy);
        line(172.0F, y - 8.0F, 216.0F, y - 8.0F);
        y -= 15.0F;
    }
}

void sketch_print_records(std::string_view name) {
    int32_t result = 0;
    Zeilzn(27, 15, result, 11, "80 6 8 24 0");
    Zeilzn(27, 5, result, 15, "1 24 79 1 25 80");
    Zeilzn(27, 99, result, 1, " ");
    Zeilzn(24, 24, result, 1, " ");
    Zeilzn(25, 0, result, 11, name.substr(0, std::min<std::size_t>(11, name.size())));
}

void Kln1zz(float& x, float& y, float& w, float& h, const int32_t& component, const int32_t& mode) {
    Sketch k;
    k.c = component == -1 ? 1 : component;
    if (!KALO::valid_component(k.c)) return;
    if (mode != 1 && mode != -1 && mode != 2 && mode != -2) return;
    k.file = mode < 0;
    k.wall = mode == 1 || mode == -1;
    k.n = checked_layer_count(k.c);
    k.flags = kalo.kind_flags(k.c);

    Text<80> title = msktxt(1);
    if (component == -1) {
        title.set_slice(34, 80, kalo.comp_name(1).view());
    } else {
        title.set_slice(38, 39, fmt_line("(I2)", k.c));
    }
    if (k.has(KALO::kKindSketchTemp)) Kpluft(k.c);
    k.t_out = static_cast<float>(kalo.climate(k.c, KALO::kClimOutTemp)) / 10.0F;
    k.t_in = static_cast<float>(kalo.climate(k.c, KALO::kClimInTemp)) / 10.0F;
    k.rsi = kalo.comp_value(k.c, KALO::kRsi);
    k.r = kalo.comp_value(k.c, (kalo.flag3(k.c) & KALO::kF3TwoPart) != 0 ? KALO::kRField : KALO::kR);
    int32_t first = 0, last = 0, vent = 0;
    Kpfolg(k.c, first, last, k.step, k.n);
    Kp408(k.c, k.n, vent);
    if (vent == 1) {
        k.rse = 0.0F;
        k.r += kalo.comp_value(k.c, KALO::kRse);
        for (int32_t j = first; k.step > 0 ? j <= last : j >= last; j += k.step) {
            if (is_ventilated_air_layer(kalo.material_code(k.c, j))) {
                k.vent = j;
                break;
            }
        }
    } else {
        k.rse = kalo.comp_value(k.c, KALO::kRse);
    }

    Text<14> name;
    if (k.file) {
        int32_t unit = 0, status = 0, path_length = 0;
        Text<80> path;
        const int32_t next = 0, no_open = 0;
        Pofnz(next, name, no_open, unit, status, path, path_length);
        if (status != 0) return;
        if (component == -1) {
            Metini(unit, name.view(), 11, 0.0F, 0.0F, 0.0F, 0.0F);
        } else {
            Metini(unit, path.view(), path_length, 0.0F, 0.0F, 0.0F, 0.0F);
        }
    } else {
        Metini(kScreenUnit, "", 0, 0.0F, 0.0F, 0.0F, 0.0F);
    }
    Mpen(kThin);

    if (k.file) {
        Mwscal(0.0F, kPlotWidth, 0.0F, kPlotHeight, metcom.xmin, metcom.xmax, metcom.ymin, metcom.ymax, 0);
        Mcsize(1.5F, 1.5F, 0.0F);
        text_at(component == -1 ? x + 15.0F : x + 30.0F, y + h + 15.0F, title.view(), 56);
        if (!k.has(KALO::kKindSketchText)) {
            x = k.wall ? 58.0F : 40.0F;
            w = k.wall ? 140.0F : 160.0F;
        } else {
            Mcsize(1.0F, 1.2F, 0.0F);
            text_at(x + 13.0F, y + h, msktxt(2).view(), 20);
            for (int32_t l = 1; l <= k.n; ++l) {
                const std::string row = fmt_line("(I2)", l) + " - " + kalo.layer_text(k.c, l).str();
                text_at(x, y + h - 5.0F - 7.0F * static_cast<float>(l), row, 30);
            }
            x = k.wall ? 134.0F : 118.0F;
            w = k.wall ? 72.0F : 95.0F;
        }
    }
    for (int32_t l = 1; l <= k.n; ++l) k.total += k.d(l);

    if (k.wall) {
        wall_layout(k, x, y, w, h);
    } else {
        ceiling_layout(k, x, y, w, h);
    }
    Mltype(kSolid);
    if (k.file) {
        Metend();
        sketch_print_records(name.view());
    }
}
