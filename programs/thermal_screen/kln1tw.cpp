/*
 * Draws the pressure diagram of one period from the values already in klntau, on the screen or
 * into a numbered file. Kln1tw opens the output, finds the largest pressure and sets the world
 * window; the other steps depend on that window, because they place points through Mwtran or the
 * scales in metcom. Axes come first, then the pressure and saturation lines, the table, the
 * temperature scale and last the condensation planes. Colour, pen and character size are plotter
 * state that carries from one step to the next, so reordering steps can change their look. Nothing
 * here writes to klntau.
 */
#include "programs/thermal_screen/kln1tw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "framework/files/layout.h"
#include "framework/files/print.h"
#include "framework/plot/mplot.h"
#include "framework/project/plan.h"
#include "incl/klntau.h"
#include "incl/metcom.h"
#include "programs/thermal/tau.h"

namespace {

constexpr int32_t kCondensation = 1;
constexpr int32_t kFile = 2;
constexpr int32_t kSolid = 1;
constexpr int32_t kThinPen = 1;
constexpr int32_t kWidePen = 4;
constexpr int32_t kScreenUnit = 10;

// The pen of the vapour-pressure line, the evaporation lines and the
// temperature profile: 1 on the screen, 4 in a file.
int32_t profile_pen() { return 4 - 3 * metcom.screen; }

// Position of layer boundary k along s_d. Calculation layer k lies between sd(k) and sd(k + 1), so
// n layers need n + 1 positions and sd(n + 1) is the total.
float sd(int32_t k) { return static_cast<float>(klntau.SDX(k)); }

// The plot point of a world point.
struct PlotPoint {
    float x = 0.0F, y = 0.0F;
};
PlotPoint plot_point(float wx, float wy) {
    PlotPoint p;
    Mwtran(wx, wy, p.x, p.y);
    return p;
}
// Moves to the plot point of (wx, wy) shifted by (dx, dy) plot units.
void move_near(float wx, float wy, float dx, float dy) {
    const PlotPoint p = plot_point(wx, wy);
    Mmove(p.x + dx, p.y + dy);
}
void text(std::string_view s) {
    const float none = 0.0F;
    // Mcplot serves both texts and numbers: here the format is empty and the text counts, in
    // value() the text is empty and the format counts.
    Mcplot(s, static_cast<int32_t>(s.size()), none, "", 0);
}
// A value written by a format of the plot interface into n characters.
void value(float v, int32_t n, std::string_view format) {
    Mcplot("", n, v, format, static_cast<int32_t>(format.size()));
}
void line(int32_t pen, float x1, float y1, float x2, float y2) { Mwline(pen, kSolid, x1, y1, x2, y2); }

// A tick label: the value written "(F4.1)" or "(F5.1)" into five
// characters, the units digit made "0" when the format left it blank, and
// its first `shown` characters.
std::string tick_label(float v, std::string_view format, std::size_t units, std::size_t shown) {
    std::string s = fmt_line(format, v);
    // Padding to five characters keeps the units position and the substring inside the string when
    // the format gives only four.
    s.resize(5, ' ');
    if (s[units - 1] == ' ') s[units - 1] = '0';
    // The cut drops the decimal. A tick divided by 10^(n-1) is i times (b + 1), a whole number, so
    // only the rounded ".0" is lost.
    return s.substr(0, shown);
}

// The foot marker of a condensation plane: a small triangle on the axis.
void foot_marker(float x) {
    move_near(x, 0.0F, 0.0F, 0.0F);
    // The three relative strokes add up to (0, 0), so the triangle closes at the plane's foot,
    // with its flat side 4 plot units above.
    Miplot(2.0F, 4.0F);
    Miplot(-4.0F, 0.0F);
    Miplot(2.0F, -4.0F);
}

// A component layer's number of calculation layer k.
int32_t layer_number(int32_t k) { return klntau.IRICH == 1 ? klntau.IANF + k - 1 : klntau.IEND - k + 1; }

}  // namespace

float Twpot(const int32_t& n) {
    float p = 1.0F;
    const int32_t m = n < 0 ? -n : n;
    // The loop ends once p overflows to infinity; for a negative n the quotient then becomes 0, as
    // for n = -46.
    for (int32_t i = 0; i < m && std::isfinite(p); ++i) p *= 10.0F;
    return n < 0 ? 1.0F / p : p;
}

void Twskal(const float& range, int32_t& n, float& axis) {
    n = 1;
    axis = 0.0F;
    if (!(range > 0.0F) || !std::isfinite(range)) return;
    // From the smallest decade a single-precision range can lie in, so
    // that a thin component (s_d of a few millimetres) gets its decade.
    constexpr int32_t kLowest = -46, kHighest = 38;
    // A range above 10^38 matches no step of the loop and keeps this n.
    n = kHighest;
    for (int32_t k = kLowest; k < kHighest; ++k) {
        if (Twpot(k) < range && range <= Twpot(k + 1)) {
            n = k;
            break;
        }
    }
    // Example: range 2500 gives n = 3 and step 1000; 2000 is too short, 3000 holds it, so axis is
    // 3000. A range of exactly 10 gives n = 0 and is reached at b = 9 with axis 10.
    const float step = Twpot(n);
    axis = Twpot(n + 1);
    for (int32_t b = 1; b <= 9; ++b) {
        const float r = static_cast<float>(b + 1) * step;
        if (r >= range) {
            axis = r;
            break;
        }
    }
}

float Twwert(const int32_t& k, const int32_t& period) {
    const int32_t n = klntau.NSCH;
    if (period == kCondensation) {
        // PSTAU holds one value for boundary 1 and two for each later one, at 2j-2 and 2j-1; this
        // takes the entry 2j-1 of boundary j. With IRICH 1 the rows run backwards, j = n + 2 - k:
        // for n = 3, row 1 is boundary 4 and reads entry 7.
        const int32_t i = klntau.IRICH == 1 ? 2 * n + 3 - 2 * k : 2 * k - 1;
        return klntau.PSTAU.in_range(i) ? klntau.PSTAU(i) : 0.0F;
    }
    const int32_t i = klntau.IRICH == 1 ? n + 2 - k : k;
    return klntau.PSVER.in_range(i) ? klntau.PSVER(i) : 0.0F;
}

void Twfarb(const int32_t& index) {
    static constexpr std::array<int32_t, 4> kScreenColours{1, 6, 18, 16};
    static constexpr std::array<int32_t, 4> kFileColours{0, 1, 3, 4};
    // An index outside 1 to 4 leaves the current colour in force.
    if (index < 1 || index > 4) return;
    const auto i = static_cast<std::size_t>(index - 1);
    if (metcom.screen == 1) {
        Msetco(kScreenColours[i]);
    } else {
        Msetfa(kFileColours[i]);
    }
}

void Twkurv(const int32_t& pen, const int32_t& line_type, const int32_t& steps, const float& xa, const float& ta,
            const float& xb, const float& tb) {
    Mpen(pen);
    Mltype(line_type);
    PlotPoint p = plot_point(xa, Psat(ta));
    Mmove(p.x, p.y);
    // The temperature is interpolated and Psat taken anew at each step, because saturation
    // pressure is not linear in temperature; a single chord would miss the bend.
    for (int32_t i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        const float t = ta + (tb - ta) * f;
        p = plot_point(xa + (xb - xa) * f, Psat(t));
        Mplot(p.x, p.y);
    }
}

void Twachs(const float& x0, const float& y0, const float& x1, const float& y1) {
    Mcsize(0.8F, 1.2F, 0.0F);
    int32_t n = 0;
    float r = 0.0F;

    // Across: s_d in metres.
    const float width = x1 - x0;
    Twskal(width, n, r);
    line(kThinPen, x0, y0, width, y0);
    move_near(x1, y0, 2.0F, 2.0F);
    text("(m)");
    // Labels are written in units of 10^(n-1), so that power stands beside the axis; for n = 1 it
    // is 1 and is left out.
    if (n != 1) {
        move_near(x1, y0, 2.0F, -5.0F);
        text("*10");
        move_near(x1, y0, 6.064F, -2.0F);
        value(static_cast<float>(n - 1), 2, "(I2)");
    }
    for (int32_t i = 0; i <= 10 && r > 0.0F; ++i) {
        const float at = static_cast<float>(i) * r / 10.0F;
        // The axis length is rounded up and can exceed the drawn width, so ticks past the end are
        // dropped.
        if (at > width) break;
        const PlotPoint p = plot_point(x0 + at, y0);
        Mmove(p.x, p.y - 1.0F);
        Miplot(0.0F, 2.0F);
        Mmove(p.x - 2.032F, p.y - 5.0F);
        text(tick_label(at / Twpot(n - 1), "(F4.1)", 2, 2));
    }

    // Up: the pressure in pascals.
    const float height = y1 - y0;
    Twskal(height, n, r);
    line(kThinPen, x0, y0, x0, height);
    if (n == 1) {
        move_near(x0, y1, -4.064F, 2.0F);
        text("(Pa)");
    } else {
        move_near(x0, y1, -4.064F, 10.0F);
        text("(Pa)");
        move_near(x0, y1, -4.064F, 2.0F);
        text("*10");
        move_near(x0, y1, 1.016F, 5.0F);
        value(static_cast<float>(n - 1), 2, "(I2)");
    }
    // Example: height 2500 gives r = 3000 and ticks every 300. The last one drawn is 2400,
    // labelled 24 with the power 2 at the axis; 2700 lies beyond the height.
    for (int32_t i = 0; i <= 10 && r > 0.0F; ++i) {
        const float at = static_cast<float>(i) * r / 10.0F;
        if (at > height) break;
        const PlotPoint p = plot_point(x0, y0 + at);
        Mmove(p.x - 1.0F, p.y);
        Miplot(2.0F, 0.0F);
        Mmove(p.x - 8.128F, p.y);
        text(tick_label(at / Twpot(n - 1), "(F5.1)", 3, 3));
    }
    Mcsize(1.0F, 1.5F, 0.0F);
}

void Twbere(const BoundaryValues& t, const float& sd_total, const float& p_max) {
    const int32_t n = klntau.NSCH;
    const float t_first = t(1), t_last = t(n + 1);
    // The fixed limits 20 and -10 keep the span at 30 degrees or more, so y() never divides by
    // zero even when all boundaries have the same temperature. With exactly these limits, 5
    // degrees lands at 0.85 p_max.
    const float t_max = std::max({t_first, t_last, 20.0F});
    const float t_min = std::min({t_first, t_last, -10.0F});
    const float span = t_max - t_min;
    // t_min at 0.7 p_max, t_max at p_max.
    const auto y = [&](float temp) { return ((temp - t_min) * 3.0F + 7.0F * span) * (p_max / 10.0F) / span; };
    const float x = 1.05F * sd_total;

    line(kThinPen, x, 0.7F * p_max, x, p_max);
    Mcsize(0.8F, 1.2F, 0.0F);
    for (int32_t tick = -20; tick <= 30; tick += 5) {
        const auto tt = static_cast<float>(tick);
        // The tolerance keeps a tick that rounding puts just outside an end of the scale.
        if (tt < t_min - 0.001F || tt > t_max + 0.001F) continue;
        move_near(x, y(tt), -1.0F, 0.0F);
        Miplot(2.0F, 0.0F);
        Mimove(1.0F, -1.5F);
        value(tt, 3, "(I3)");
    }
    const PlotPoint top = plot_point(x, p_max);
    Mmove(top.x - 4.064F, top.y + 3.0F);
    text("( C)");
    Mcirc(22.5F, top.x - 1.016F, top.y + 5.0F, 0.7F, 0.7F, 0.0F, 6.28F, 0.0F);

    Twfarb(4);
    // Only the first segment is placed in world coordinates. The later ones are relative strokes
    // in plot units that continue from the pen's position, so no move or text may come between
    // them.
    line(profile_pen(), sd(1), y(t(1)), sd(2), y(t(2)));
    for (int32_t k = 2; k <= n; ++k) {
        Miplot((sd(k + 1) - sd(k)) * metcom.scale_x, (y(t(k + 1)) - y(t(k))) * metcom.scale_y);
    }
}

void Twtemp(const BoundaryValues& t, const BoundaryValues& p, const float& sd_total, const float& p_max,
            const int32_t& period) {
    const int32_t n = klntau.NSCH;
    // The table lists all layers of the component, not just the n calculated ones. std::clamp
    // needs n no larger than kLayers, which Kln1tw checks before calling.
    const int32_t m = std::clamp(klntau.NSGES, n, KLNTAU::kLayers);
    const float xl = -0.6F * sd_total;
    const float w = 0.52F * sd_total;
    float h = p_max;
    const std::array<float, 4> column{xl, xl + w / 4.0F, xl + w / 2.0F, xl + 3.0F * w / 4.0F};

    Mwbox(kWidePen, kSolid, xl, 0.0F, w, h, 0.0F);
    line(kWidePen, xl, 13.0F / 15.0F * h, xl + w, 13.0F / 15.0F * h);

    Mcsize(1.0F, 1.2F, 0.0F);
    Mpen(kThinPen);
    const std::array<std::string_view, 4> headers{"Nr.", " T", " ps", " p"};
    for (std::size_t i = 0; i < headers.size(); ++i) {
        move_near(column[i], 29.0F / 30.0F * h, 5.0F, -1.7F);
        text(headers[i]);
    }
    move_near(column[1], 27.0F / 30.0F * h, 4.0F, -1.5F);
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    text("(\xF8" "C)");
    for (std::size_t i = 2; i <= 3; ++i) {
        move_near(column[i], 27.0F / 30.0F * h, 4.0F, -1.5F);
        text("(Pa)");
    }
    const PlotPoint degree = plot_point(xl, 27.0F / 30.0F * h);
    Mcirc(22.5F, degree.x + 24.0F, degree.y + 1.0F, 0.7F, 0.7F, 0.0F, 6.28F, 0.0F);
    for (std::size_t i = 1; i <= 3; ++i) line(kThinPen, column[i], 0.0F, column[i], h);
    // From here h is the height of the table body; the top 2/15 belong to the headings.
    h = 13.0F / 15.0F * h;

    // m layers have m + 1 boundaries, one row each. In the number column the lines are shifted by
    // half a row, so a layer's number stands between the rows of its two boundaries.
    const auto rows = static_cast<float>(m + 1);
    for (int32_t i = 1; i <= m; ++i) {
        const float yi = static_cast<float>(i) * h / rows;
        line(kThinPen, column[1], yi, xl + w, yi);
        if (i != m) {
            const float ys = (static_cast<float>(i) + 0.5F) * h / rows;
            line(kThinPen, xl, ys, column[1], ys);
        }
    }

    Mcsize(0.9F, 1.0F, 0.0F);
    int32_t c = 0;
    for (int32_t i = 1; i <= m + 1; ++i) {
        const float yv = (static_cast<float>(i) - 0.5F) * h / rows - 1.5F;
        // Rows count from the bottom, where the last layer stands. Row i lies between layer m-i+2
        // below and m-i+1 above, and is outside when neither is in IANF to IEND. With m = 5 and
        // layers 2 to 4 calculated, rows 2 to 5 get values, rows 1 and 6 dashes.
        const bool outside = m - i + 2 < klntau.IANF || m - i + 1 > klntau.IEND;
        // The boundary of the table's row, in the tables of the period.
        const int32_t at = outside ? 0 : (klntau.IRICH == 1 ? n - (c + 1) + 2 : c + 1);
        if (outside || at < 1 || at > n + 1) {
            for (std::size_t col = 1; col <= 3; ++col) {
                move_near(column[col], yv, 1.0F, -1.5F);
                text("  ----");
            }
        } else {
            // c counts the rows that got values. It must be raised after at is derived and before
            // Twwert, which counts rows from 1; both then refer to the same boundary.
            ++c;
            Twfarb(4);
            move_near(column[1], yv, 1.0F, -1.5F);
            value(t(at), 6, "(F6.1)");
            Twfarb(2);
            move_near(column[2], yv, 1.0F, -1.5F);
            value(Twwert(c, period), 6, "(I6)");
            Twfarb(1);
            move_near(column[3], yv, 1.0F, -1.5F);
            value(p(at), 6, "(I6)");
        }
        // The top boundary row has no layer above it, hence no number.
        if (i != m + 1) {
            move_near(xl, static_cast<float>(i) * h / rows - 1.5F, 6.0F, -1.5F);
            value(static_cast<float>(m - i + 1), 2, "(I2)");
        }
    }
}

void Kln1tw(const int32_t& period, const int32_t& output) {
    const KLNTAU& k = klntau;
    const int32_t n = k.NSCH;
    if (n < 1 || n > KLNTAU::kLayers) return;
    const bool condensation = period == kCondensation;

    Text<14> name;
    if (output == kFile) {
        int32_t unit = 0, status = 0, path_length = 0;
        Text<80> path;
        const int32_t next = 0, no_open = 0;
        Pofnz(next, name, no_open, unit, status, path, path_length);
        // Leaving before Metini means that without a file there is neither a drawing nor a
        // print-list record.
        if (status != 0) return;
        Metini(unit, path.view(), path_length, 2.0F, 2.0F, 2.0F, 0.0F);
    } else {
        Metini(kScreenUnit, "", 0, 3.0F, 2.0F, 4.0F, 3.0F);
    }

    const float sd_total = sd(n + 1);
    float p_max = 0.0F;
    if (condensation) {
        p_max = std::max(k.PSTAU(1), k.PTAU(1));
        // From boundary 2 on, both saturation values of a boundary enter the maximum.
        for (int32_t i = 2; i <= n + 1; ++i) p_max = std::max({p_max, k.PSTAU(2 * i - 2), k.PSTAU(2 * i - 1), k.PTAU(i)});
    } else {
        for (int32_t i = 1; i <= n + 1; ++i) p_max = std::max({p_max, k.PSVER(i), k.PVER(i)});
    }
    p_max *= 1.2F;

    const int32_t separate = 1;
    // The window must be set before the first drawing step, since Mwtran and the scales used below
    // depend on it.
    Mwscal(-0.6F * sd_total, 1.12F * sd_total, -0.1F * p_max, 1.2F * p_max, metcom.xmin, metcom.xmax, metcom.ymin,
           metcom.ymax, separate);
    Twachs(0.0F, 0.0F, sd_total, p_max);
    line(kThinPen, 0.0F, p_max, sd_total, p_max);
    Mcsize(1.0F, 1.0F, 0.0F);
    Twfarb(1);

    const int32_t pen = profile_pen();
    if (!condensation) {
        const auto xma = static_cast<float>(k.XMA);
        // XMB is measured back from the far end: with a total of 10 and XMB of 3, the plane stands
        // at 7. XB below is treated the same way.
        const float xmb = sd_total - static_cast<float>(k.XMB);
        line(pen, 0.0F, k.PVER(1), xma, k.PZA);
        line(pen, xma, k.PZA, xmb, k.PZB);
        line(pen, xmb, k.PZB, sd_total, k.PVER(n + 1));
    }

    const bool zone = k.FALL == 'D' || k.FALL == 'E';
    const auto xa = static_cast<float>(k.XA);
    const float xb = sd_total - static_cast<float>(k.XB);
    for (int32_t i = 1; i <= n; ++i) {
        const float left = sd(i), right = sd(i + 1);
        if (condensation) {
            // The vapour-pressure line, broken where the condensation range lies.
            if (right < xa || xb < left || !zone) {
                line(pen, left, k.PTAU(i), right, k.PTAU(i + 1));
            } else {
                // Example: a layer from 2 to 6 with planes at 3 and 5 gets the pieces 2 to 3 and 5
                // to 6. A layer wholly between the planes gets none.
                if (left <= xa && xa <= right) line(pen, left, k.PTAU(i), xa, k.PA);
                if (left <= xb && xb <= right) line(pen, xb, k.PB, right, k.PTAU(i + 1));
            }
        }
        // Only right-hand boundaries are drawn; the left edge of layer 1 is the pressure axis.
        line(kThinPen, right, 0.0F, right, p_max);
        move_near((left + right) / 2.0F, p_max, -3.81F, 2.0F);
        value(static_cast<float>(layer_number(i)), 2, "(I2)");
    }

    Twfarb(2);
    for (int32_t i = 1; i <= n; ++i) {
        if (condensation) {
            Twkurv(kThinPen, kSolid, 20, sd(i), k.TTAU(i), sd(i + 1), k.TTAU(i + 1));
        } else {
            // The evaporation period joins the boundary values by straight lines, where the
            // condensation period follows the curve in 20 chords.
            line(kThinPen, sd(i), k.PSVER(i), sd(i + 1), k.PSVER(i + 1));
        }
    }

    Twfarb(1);
    Mcsize(1.0F, 1.2F, 0.0F);
    const auto irich = static_cast<float>(k.IRICH);
    // With IRICH 1 AUSSEN stands at p_max, shifted up by 2, and INNEN at 0, shifted down by 6;
    // with -1 they change places. This matches the table, whose layer 1 is at the top.
    move_near(-0.6F * sd_total, (irich + 1.0F) * p_max / 2.0F, 0.0F, 4.0F * irich - 2.0F);
    text("AUSSEN");
    move_near(-0.6F * sd_total, (1.0F - irich) * p_max / 2.0F, 0.0F, -4.0F * irich - 2.0F);
    text("INNEN");

    const BoundaryValues& t = condensation ? k.TTAU : k.TVER;
    Twtemp(t, condensation ? k.PTAU : k.PVER, sd_total, p_max, period);
    Twbere(t, sd_total, p_max);

    if (condensation && zone) {
        Twfarb(2);
        // Each plane reaches from the axis up to the pressure at which the vapour-pressure line
        // was broken off or resumed.
        line(kWidePen, xa, 0.0F, xa, k.PA);
        foot_marker(xa);
        line(kWidePen, xb, 0.0F, xb, k.PB);
        foot_marker(xb);
    }

    if (output == kFile) {
        // The drawing is ended before the records naming its file are written. Screen output gets
        // neither this call nor the records.
        Metend();
        int32_t result = 0;
        Zeilzn(27, 15, result, 11, "80 6 8 22 0");
        Zeilzn(27, 5, result, 15, "2 24 78 1 25 80");
        Zeilzn(27, 99, result, 1, " ");
        Zeilzn(24, 24, result, 1, " ");
        Zeilzn(25, 0, result, 11, name.slice(1, 11));
    }
}
