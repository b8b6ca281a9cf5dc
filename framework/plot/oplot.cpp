/*
 * Turns drawing calls in world coordinates into clipped pixel lines on the screen: moves, lines,
 * arcs and stroke-font text. Oinioli must run first, because it stores the pixel window and its
 * aspect, loads the font and sets the scale to 0; Oscale then fits the world window and sets the
 * scale, without which lines and text stay undrawn. Each line starts at the current point in
 * olicom, goes through oplot_to_pixel and clip, and reaches Lmline through Mdrwvec. Arcs become
 * chords drawn with Oplot, while text strokes go straight to the pixel stage and leave the current
 * point alone.
 */
#include "framework/plot/oplot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/plot/plotnum.h"
#include "framework/plot/strokefont.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "incl/metcom.h"
#include "platform/qwin/shell.h"

namespace {

// Serves both as a length in pixels in clip and as the threshold for coefficients and discriminant
// in Ozquad, so changing it affects both.
constexpr double kTol = 0.01;
constexpr double kDegree = 0.017453292;
constexpr int32_t kBlank = 32;
constexpr int32_t kBackspace = 8;
constexpr int32_t kSolid = 0xFFFF;

// A pixel line in double precision.
struct Seg {
    double x1, y1, x2, y2;
};

// True only when both ends lie beyond the same edge. False does not prove the segment visible: it
// may still pass a corner, so clip needs further tests.
bool outside_same_side(const Seg& s) {
    const double l = olicom.pix_left, r = olicom.pix_right, t = olicom.pix_top, b = olicom.pix_bottom;
    return (s.x1 < l && s.x2 < l) || (s.x1 > r && s.x2 > r) || (s.y1 < t && s.y2 < t) || (s.y1 > b && s.y2 > b);
}

// The clip of Ochkvec: 1 visible (s cut to the window), -1 nothing.
int32_t clip(Seg& s) {
    // NaN compares false with everything and would slip through the edge tests below, so
    // non-finite ends are refused first.
    if (!plotnum::finite_all(s.x1, s.y1) || !plotnum::finite_all(s.x2, s.y2)) return -1;
    if (outside_same_side(s)) return -1;
    const double l = olicom.pix_left, r = olicom.pix_right, t = olicom.pix_top, b = olicom.pix_bottom;
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    // The slanted case divides by dx and by the slope k, so both differences must exceed the
    // tolerance; nearly level and nearly upright lines are handled further down.
    if (std::abs(dx) > kTol && std::abs(dy) > kTol) {
        const double k = dy / dx;
        const double m = s.y1 - k * s.x1;
        const double yl = k * l + m, yr = k * r + m;
        if ((yl < t && yr < t) || (yl > b && yr > b)) return -1;
        // Three pairs of points on one line: the segment's ends, the crossings with top and
        // bottom, and those with left and right. If the three stretches overlap, sorting puts
        // their three lower ends first, so the middle two points bound the common part. With a
        // window of 0 to 100 both ways, (-50,-25) to (150,75) gives x values -50, 0, 0, 100, 150,
        // 200 and the result (0,0) to (100,50).
        std::array<std::pair<double, double>, 6> p{{{s.x1, s.y1},
                                                    {s.x2, s.y2},
                                                    {(t - m) / k, t},
                                                    {(b - m) / k, b},
                                                    {l, yl},
                                                    {r, yr}}};
        // The exchange sort of Osorpoi, by x; points 3 and 4 are the segment.
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t j = i + 1; j < p.size(); ++j)
                if (p[j].first < p[i].first) std::swap(p[i], p[j]);
        // The ends come back in rising x, so the direction of the segment may be reversed. Callers
        // keep their pen position apart from s.
        s = Seg{p[2].first, p[2].second, p[3].first, p[3].second};
        // Without a common part, the middle two points still exist but lie outside the window,
        // which this second test catches.
        return outside_same_side(s) ? -1 : 1;
    }
    // For a level line the middle two of four sorted x values are the overlap: -20 to 50 in a
    // window of 0 to 100 sorts to -20, 0, 50, 100 and leaves 0 to 50. The upright case below does
    // the same with y.
    if (std::abs(dy) <= kTol) {
        std::array<double, 4> v{s.x1, s.x2, l, r};
        std::sort(v.begin(), v.end());
        s.x1 = v[1];
        s.x2 = v[2];
        return 1;
    }
    std::array<double, 4> v{s.y1, s.y2, t, b};
    std::sort(v.begin(), v.end());
    s.y1 = v[1];
    s.y2 = v[2];
    return 1;
}

void draw_seg(const Seg& s) {
    Mdrwvec(plotnum::nint(s.x1), plotnum::nint(s.y1), plotnum::nint(s.x2), plotnum::nint(s.y2));
}

// The point of the ellipse at parameter t, turned by the rotation.
void ellipse_point(double cx, double cy, double rx, double ry, double rot, double t, double& x, double& y) {
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    const double c = std::cos(rot), s = std::sin(rot);
    x = cx + ex * c - ey * s;
    y = cy + ex * s + ey * c;
}

// The new x is held in tx until y is computed, since y still needs the old x.
void turn(double& x, double& y, double c, double s) {
    const double tx = x * c - y * s;
    y = x * s + y * c;
    x = tx;
}

// Copies the font into ogracom, where glyph reads it. On failure font_loaded stays 0 and Ocplot
// returns early; font_reported keeps the message box from coming up again at each later Oinioli.
void load_font() {
    StrokeFont f;
    const int32_t st = stroke_font_load(f);
    if (st == font_ok) {
        ogracom.start = f.start;
        ogracom.end = f.end;
        ogracom.words = f.words;
        ogracom.font_loaded = 1;
        return;
    }
    ogracom.font_loaded = 0;
    if (ogracom.font_reported == 0) {
        ogracom.font_reported = 1;
        shell().message_box("Fehler", stroke_font_message(st) + " Texte werden nicht gezeichnet.", BoxKind::ok);
    }
}

// The words of code c in the loaded font (checked when it was loaded).
std::span<const int16_t> glyph(int32_t c) {
    // Codes and word positions count from 1 and the end is inclusive: start 5 and end 8 give the
    // four words at indices 4 to 7. A code out of range or without words gives an empty span. The
    // span points into ogracom.words, so a font reload changes what it shows.
    if (c < 1 || c > OGRACOM::kCodes) return {};
    const int32_t s = ogracom.start[static_cast<std::size_t>(c - 1)];
    const int32_t e = ogracom.end[static_cast<std::size_t>(c - 1)];
    if (s < 1 || e < s || e > OGRACOM::kWords) return {};
    return std::span<const int16_t>(ogracom.words).subspan(static_cast<std::size_t>(s - 1),
                                                            static_cast<std::size_t>(e - s + 1));
}

}  // namespace

// One scale serves both axes, which keeps circles round; it fits the pixel window because Oscale
// has given the world window the same aspect. The smallest y lands on pix_top, and any flip is
// left to Mdrwvec.
void oplot_to_pixel(float x, float y, double& px, double& py) {
    px = double{olicom.pix_left} + (double{x} - olicom.win_x1) * olicom.scale;
    py = double{olicom.pix_top} + (double{y} - olicom.win_y1) * olicom.scale;
}

// Line type 1 and unknown types draw solid.
int32_t oplot_line_style(int32_t line_type) {
    switch (line_type) {
    case 2: return 0xCCCC;
    case 3: return 0xFFF0;
    case 4: return 0xFF00;
    case 5: return 0xC7F8;
    default: return kSolid;
    }
}

void Oinioli(const int32_t& left, const int32_t& right, const int32_t& top, const int32_t& bottom,
             const int32_t& /*spare1*/, const int32_t& /*spare2*/) {
    olicom.x = olicom.y = 0.0F;
    // Clears the old window and scale, so Oplot and Ocplot draw nothing until Oscale succeeds.
    olicom.win_x1 = olicom.win_x2 = olicom.win_y1 = olicom.win_y2 = 0.0F;
    olicom.scale = 0.0F;
    olicom.pix_left = static_cast<float>(left);
    olicom.pix_right = static_cast<float>(right);
    olicom.pix_top = static_cast<float>(top);
    olicom.pix_bottom = static_cast<float>(bottom);
    // A window of no width has no aspect; Oscale then keeps the scale 0 and
    // nothing is drawn.
    olicom.aspect = right != left ? static_cast<float>((static_cast<double>(bottom) - top) / (static_cast<double>(right) - left)) : 0.0F;
    load_font();
}

// Widens the world window about its centre, in one direction only, until it has the aspect of the
// pixel window, so the requested area stays wholly visible. For 600 by 300 pixels the aspect is
// 0.5; a window of 0 to 10 both ways becomes -5 to 15 in x, and the scale is 600 / 20 = 30 pixels
// per unit. Non-finite or nearly empty windows are ignored and the previous window stays in force.
void Oscale(const float& x1, const float& x2, const float& y1, const float& y2) {
    if (!plotnum::finite_all(x1, x2) || !plotnum::finite_all(y1, y2)) return;
    if (std::abs(y2 - y1) < 1e-6F || std::abs(x2 - x1) < 1e-6F) return;
    const double r = olicom.aspect;
    double a = x1, b = x2, c = y1, d = y2;
    if (r > 0.0 && std::isfinite(r)) {
        const double mx = (a + b) / 2.0, my = (c + d) / 2.0;
        if (d - c > (b - a) * r) {
            const double half = (d - c) / r / 2.0;
            a = mx - half;
            b = mx + half;
        } else {
            const double half = (b - a) * r / 2.0;
            c = my - half;
            d = my + half;
        }
    }
    olicom.win_x1 = plotnum::finite(a);
    olicom.win_x2 = plotnum::finite(b);
    olicom.win_y1 = plotnum::finite(c);
    olicom.win_y2 = plotnum::finite(d);
    // The width alone fixes the scale, as the height now matches it through the aspect. A scale of
    // 0 is the sign to draw nothing.
    const double scale = r > 0.0 ? (double{olicom.pix_right} - olicom.pix_left) / (b - a) : 0.0;
    olicom.scale = std::isfinite(scale) ? plotnum::finite(scale) : 0.0F;
}

void Omove(const float& x, const float& y) {
    olicom.x = x;
    olicom.y = y;
}

void Oimove(const float& dx, const float& dy) {
    const float x = olicom.x + dx, y = olicom.y + dy;
    Omove(x, y);
}

void Oplot(const float& x, const float& y) {
    Seg s{};
    oplot_to_pixel(olicom.x, olicom.y, s.x1, s.y1);
    oplot_to_pixel(x, y, s.x2, s.y2);
    // The clip result is also left in chvcom; a scale of 0 counts as invisible without calling
    // clip.
    chvcom.clip = olicom.scale != 0.0F ? clip(s) : -1;
    if (chvcom.clip == 1) draw_seg(s);
    // The current point moves to the unclipped target even when nothing was visible, so the next
    // line starts at the right place. It must change only after the old point has been mapped
    // above.
    olicom.x = x;
    olicom.y = y;
}

void Oiplot(const float& dx, const float& dy) {
    const float x = olicom.x + dx, y = olicom.y + dy;
    Oplot(x, y);
}

// Skips arcs that cannot reach the window and sets flag to 1 when the arc is handed to Ocircl,
// else 0. The test uses the whole ellipse and edge lines without ends, so it may let an invisible
// arc through; Oplot then clips its chords.
void Okreis(const float& step, const float& cx, const float& cy, const float& rx, const float& ry,
            const float& start, const float& sweep, const float& rotation, int32_t& flag) {
    flag = 0;
    const float x1 = olicom.win_x1, x2 = olicom.win_x2, y1 = olicom.win_y1, y2 = olicom.win_y2;
    bool reach = cx > x1 && cx < x2 && cy > y1 && cy < y2;
    // Otherwise the ellipse must meet one of the edge lines: right, top,
    // left, bottom.
    const std::array<std::array<float, 4>, 4> edges{{{x2, y1, x2, y2}, {x1, y2, x2, y2}, {x1, y1, x1, y2},
                                                     {x1, y1, x2, y1}}};
    for (std::size_t i = 0; i < edges.size() && !reach; ++i) {
        float px1 = 0, py1 = 0, px2 = 0, py2 = 0;
        int32_t none = 1;
        const auto& e = edges[i];
        Ozschn2(e[0], e[1], e[2], e[3], cx, cy, rx, ry, rotation, px1, py1, px2, py2, none);
        reach = none == 0;
    }
    if (!reach) return;
    flag = 1;
    Ocircl(step, cx, cy, rx, ry, start, sweep, rotation);
}

// Draws from the current point, so the caller must already have moved to the start of the arc.
// Step and sweep need the same sign: a negative chord count draws nothing.
void Ocircl(const float& step, const float& cx, const float& cy, const float& rx, const float& ry,
            const float& start, const float& sweep, const float& rotation) {
    const double st = (step == 0.0F || !std::isfinite(step)) ? 10.0 : double{step};
    // Sweep in radians over step in degrees gives the number of chords: a full turn of 6.2831853
    // with step 10 gives 36.
    const double q = double{sweep} / st / kDegree;
    if (!std::isfinite(q)) return;
    // The clamp keeps the value within what llround can return before kMaxChords limits it.
    int64_t count = std::llround(std::clamp(q, -1.0e12, 1.0e12));
    if (count == 0) count = 1;
    if (count < 0) return;
    count = std::min<int64_t>(count, kMaxChords);
    // The step is recomputed from the rounded count, so the last chord ends at start plus sweep
    // even when the requested step does not divide the sweep.
    const double dt = double{sweep} / static_cast<double>(count);
    for (int64_t i = 1; i <= count; ++i) {
        double x = 0, y = 0;
        ellipse_point(cx, cy, rx, ry, rotation, double{start} + static_cast<double>(i) * dt, x, y);
        Oplot(plotnum::finite(x), plotnum::finite(y));
    }
}

void Ocsize(const float& width, const float& height, const float& angle) {
    ogracom.char_width = width;
    ogracom.char_height = height;
    ogracom.text_angle = angle;
}

// Draws the strokes of each character from the current point, first scaled, then turned by the
// text angle, then shifted. Text longer than n is cut, and n beyond the text is limited to its
// size.
void Ocplot(const int32_t& n, std::string_view text) {
    const int32_t count = std::clamp<int32_t>(n, 0, static_cast<int32_t>(std::min<std::size_t>(text.size(), 100000)));
    if (count == 0 || ogracom.font_loaded != 1 || olicom.scale == 0.0F) return;
    double x0 = 0, y0 = 0;
    oplot_to_pixel(olicom.x, olicom.y, x0, y0);
    const double a = ogracom.text_angle;
    const double scale = olicom.scale;
    // Font units to pixels: 60 units make one character width or height.
    const double sx = ogracom.char_width * scale / 60.0, sy = ogracom.char_height * scale / 60.0;
    if (!plotnum::finite_all(x0, y0) || !plotnum::finite_all(sx, sy) || !std::isfinite(a)) return;
    const double ca = a != 0.0 ? std::cos(a) : 1.0, sa = a != 0.0 ? std::sin(a) : 0.0;
    // The text's box and its test against the window.
    const double wl = count * ogracom.char_width * scale, hl = ogracom.char_height * scale;
    const double wx = wl * ca, wy = wl * sa;
    // The height vector stands a quarter turn from the baseline; the four corners built from both
    // vectors give the upright box around turned text.
    const double hx = hl * std::cos(a + 1.570795), hy = hl * std::sin(a + 1.570795);
    const std::array<double, 4> bx{x0, x0 + wx, x0 + hx, x0 + wx + hx};
    const std::array<double, 4> by{y0, y0 + wy, y0 + hy, y0 + wy + hy};
    const auto [minx, maxx] = std::minmax_element(bx.begin(), bx.end());
    const auto [miny, maxy] = std::minmax_element(by.begin(), by.end());
    if (*maxx < olicom.pix_left || *minx > olicom.pix_right || *maxy < olicom.pix_top || *miny > olicom.pix_bottom)
        return;
    Seg diag{*minx, *miny, *maxx, *maxy};
    const Seg before = diag;
    if (clip(diag) != 1) return;
    // clip hands back ends inside the window unchanged, and this diagonal already runs in rising
    // order, so exact comparison works. An untouched diagonal means the box lies inside, and the
    // strokes can skip their own clipping.
    const bool clip_strokes = diag.x1 != before.x1 || diag.y1 != before.y1 || diag.x2 != before.x2 ||
                              diag.y2 != before.y2;

    // p is the start of the character in font units and v the x of the last stroke point read,
    // which serves as the advance.
    double p = 0.0, v = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t c = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if (c == kBackspace) {
            // Steps back by the last advance, which the next character adds again, so it prints
            // over the previous one: after an advance of 50, p goes from 0 to -50 and back to 0. A
            // code without strokes leaves v as it was.
            p -= v;
            continue;
        }
        if (c == 0) c = kBlank;
        p += v;
        bool have_prev = false;
        double px = 0, py = 0;
        for (int16_t w : glyph(c)) {
            const StrokePoint s = stroke_decode(w);
            v = s.x;
            double gx = (s.x + p) * sx, gy = s.y * sy;
            if (a != 0.0) turn(gx, gy, ca, sa);
            gx += x0;
            gy += y0;
            // The first point of a glyph only sets the pen, so characters are not joined to each
            // other.
            if (s.draw && have_prev) {
                Seg seg{px, py, gx, gy};
                if (!clip_strokes || clip(seg) == 1) draw_seg(seg);
            }
            px = gx;
            py = gy;
            have_prev = true;
        }
    }
}

void Mdrwvec(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2) {
    // Widened to 64 bits so that the flip by subtraction cannot overflow.
    int64_t ya = y1, yb = y2;
    if (metcom.screen_value5 < metcom.screen_value3) {
        ya = int64_t{metcom.screen_value3} - ya;
        yb = int64_t{metcom.screen_value3} - yb;
    }
    pacopy_line_style(oplot_line_style(metcom.line_type));
    const double scale = metcom.screen_scale;
    const int32_t xa = plotnum::nint(static_cast<double>(x1) * scale), xb = plotnum::nint(static_cast<double>(x2) * scale);
    const int32_t ia = plotnum::nint(static_cast<double>(ya)), ib = plotnum::nint(static_cast<double>(yb));
    const int32_t c = metcom.colour;
    // Extra lines for thick pens are shifted across the main direction: a line from (10,20) to
    // (110,30) is flat, so its copies move in y.
    const bool flat = std::abs(int64_t{x2} - x1) > std::abs(int64_t{y2} - y1);
    auto line = [&](int32_t off) {
        const int32_t ox = flat ? 0 : off, oy = flat ? off : 0;
        Lmline(xa + ox, ia + oy, xb + ox, ib + oy, c, 1);
    };
    line(0);
    // Pens below 3 draw one line, 3 and 4 two, and from 5 on three.
    if (metcom.pen >= 3) line(-1);
    if (metcom.pen >= 5) line(1);
    // Puts the solid style back, so that later lines do not inherit this pattern.
    pacopy_line_style(kSolid);
}

// On a result of -1 the four coordinates stay as given.
void Ochkvec(float& x1, float& y1, float& x2, float& y2, int32_t& result) {
    Seg s{x1, y1, x2, y2};
    result = clip(s);
    if (result != 1) return;
    x1 = plotnum::finite(s.x1);
    y1 = plotnum::finite(s.y1);
    x2 = plotnum::finite(s.x2);
    y2 = plotnum::finite(s.y2);
}

// Cuts an endless line through a and b with an ellipse: shift to its centre, turn by minus the
// rotation, solve, then turn and shift back. Flag 0 means the points are set; with 1 they are
// untouched.
void Ozschn2(const float& ax, const float& ay, const float& bx, const float& by, const float& cx, const float& cy,
             const float& rx, const float& ry, const float& rotation, float& px1, float& py1, float& px2,
             float& py2, int32_t& flag) {
    flag = 1;
    const double c0 = std::cos(-double{rotation}), s0 = std::sin(-double{rotation});
    double x1 = double{ax} - cx, y1 = double{ay} - cy, x2 = double{bx} - cx, y2 = double{by} - cy;
    turn(x1, y1, c0, s0);
    turn(x2, y2, c0, s0);
    const double c = rx, d = ry;
    const double dx = x2 - x1, dy = y2 - y1;
    double r1 = 0, r2 = 0, qx1 = 0, qy1 = 0, qx2 = 0, qy2 = 0;
    bool vertical = false;
    if (std::abs(dx) >= kTol) {
        const double k = dy / dx;
        // A very steep line is solved as an upright one at x1, which avoids huge coefficients.
        if (std::abs(k) > 1000.0) {
            vertical = true;
        } else {
            const double m = y1 - k * x1;
            // Puts y = k x + m into the ellipse equation multiplied by both squared radii. For
            // radii 5 and the line y = 3 this gives 25, 0 and -400, so x is 4 and -4.
            Ozquad(k * k * c * c + d * d, 2.0 * k * m * c * c, m * m * c * c - c * c * d * d, r1, r2, flag);
            qx1 = r1;
            qy1 = k * r1 + m;
            qx2 = r2;
            qy2 = k * r2 + m;
        }
    } else if (std::abs(dy) >= kTol) {
        vertical = true;
    } else {
        return;
    }
    if (vertical) {
        Ozquad(c * c, 0.0, x1 * x1 * d * d - c * c * d * d, r1, r2, flag);
        qx1 = qx2 = x1;
        qy1 = r1;
        qy2 = r2;
    }
    if (flag != 0) return;
    const double c1 = std::cos(double{rotation}), s1 = std::sin(double{rotation});
    turn(qx1, qy1, c1, s1);
    turn(qx2, qy2, c1, s1);
    px1 = plotnum::finite(qx1 + cx);
    py1 = plotnum::finite(qy1 + cy);
    px2 = plotnum::finite(qx2 + cx);
    py2 = plotnum::finite(qy2 + cy);
}

// Solves a x² + b x + c = 0, with r1 taking the positive root of the discriminant. A discriminant
// within the tolerance of 0 counts as a double root, and a tiny a falls back to the linear
// equation. With flag 1 the roots are not set.
void Ozquad(const double& a, const double& b, const double& c, double& r1, double& r2, int32_t& flag) {
    flag = 1;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return;
    if (std::abs(a) >= kTol) {
        const double disc = b * b - 4.0 * a * c;
        if (!std::isfinite(disc) || disc <= -kTol) return;
        if (disc > kTol) {
            const double q = std::sqrt(disc);
            r1 = (q - b) / (2.0 * a);
            r2 = (-b - q) / (2.0 * a);
        } else {
            r1 = r2 = -b / (2.0 * a);
        }
        flag = 0;
        return;
    }
    if (std::abs(b) > kTol) {
        r1 = r2 = -c / b;
        flag = 0;
    }
}

// Sorts the caller's points in place by x, keeping each y with its x, and returns the middle pair:
// the third and fourth of six. With fewer than two points the outputs stay unchanged.
void Osorpoi(const int32_t& n, std::span<float> x, std::span<float> y, float& x1, float& y1, float& x2, float& y2) {
    const int32_t m = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (m < 2) return;
    const auto um = static_cast<std::size_t>(m);
    for (std::size_t i = 0; i < um; ++i)
        for (std::size_t j = i + 1; j < um; ++j)
            if (x[j] < x[i]) {
                std::swap(x[i], x[j]);
                std::swap(y[i], y[j]);
            }
    const auto h = static_cast<std::size_t>(m / 2);
    x1 = x[h - 1];
    y1 = y[h - 1];
    x2 = x[h];
    y2 = y[h];
}
