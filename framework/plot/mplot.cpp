/*
 * Carries out drawing calls either as records of a text metafile or directly on the screen;
 * metcom.screen, set by Metini, decides which. Metini must run first, because the other routines
 * read the window, unit, rotation and character scale it leaves in metcom, and Metend closes the
 * metafile. World points go through Mwtran to page coordinates, and the move and line routines
 * turn them by metcom.rotation before they are written or drawn. Boxes and dimension lines are
 * built from these routines and change the rotation for their own duration.
 */
#include "framework/plot/mplot.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/print.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/plot/oplot.h"
#include "framework/plot/plotnum.h"
#include "incl/qwmeta.h"
#include "platform/win/text.h"

namespace {

constexpr float kPi = 3.1415927F;
constexpr float kTwoPi = 6.2831855F;
// Bounds both the value array of Mcreal and the numbers mcreal_line puts on one line.
constexpr int32_t kMaxValues = 10;
// Matches kMetaMaxText, the longest text the metafile reader keeps.
constexpr std::size_t kMaxTextLine = 255;

// The file name of the drawing in progress, for the failure report.
std::string& drawing_name() {
    static std::string name;
    return name;
}

// One line of the metafile; nothing for a screen drawing. A line that
// cannot be written ends the program as a file that cannot be used.
void put_line(std::string_view line) {
    if (metcom.screen != 0) return;
    RecordFile* f = find_unit(metcom.unit);
    const int32_t io = f != nullptr ? f->write_line(line) : iostat::unit_not_open;
    if (io != iostat::ok) openan_fail_transfer(metcom.unit, 0, drawing_name(), io);
}

// An integer right-aligned in width columns, wider when it needs more.
std::string int_line(int32_t v, std::size_t width) {
    std::string s = std::to_string(v);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// With the default width opcode 4 becomes " 4" and 13 stays "13"; the reader strips the blanks
// around an integer.
void put_int(int32_t v, std::size_t width = 2) { put_line(int_line(v, width)); }

void put_values(std::initializer_list<float> v) {
    put_line(mcreal_line(std::span<const float>(v.begin(), v.size())));
}

// (x, y) turned by the angle.
void turned(float x, float y, float a, float& xo, float& yo) {
    // Counter-clockwise with the angle in radians: (1, 0) turned by a quarter circle gives (0, 1).
    // Mtrwin with the same angle is the inverse.
    const double c = std::cos(double{a}), s = std::sin(double{a});
    xo = plotnum::finite(x * c - y * s);
    yo = plotnum::finite(x * s + y * c);
}

// The text of a drawn dimension: count characters and the raised digit.
void draw_text_at(float x, float y, std::string_view text) {
    Mmove(x, y);
    const int32_t n = static_cast<int32_t>(text.size());
    Mcplot(text, n, 0.0F, "", 0);
}

bool has_letter_i(std::string_view format) {
    return std::any_of(format.begin(), format.end(), [](char c) { return c == 'I' || c == 'i'; });
}

}  // namespace

// ---- start and end ------------------------------------------------------

void Metini(const int32_t& unit, std::string_view name, const int32_t& name_length, const float& left,
            const float& right, const float& bottom, const float& top) {
    // The name's length alone chooses the mode: above 0 a metafile is written, otherwise the
    // drawing goes to the screen.
    const bool file = name_length > 0;
    metcom.rotation = 0.0F;
    int32_t status = 0;
    // A screen drawing reads the configuration on a unit of its own, so
    // that a listing on the caller's unit stays open.
    Lbconf(status, file ? unit : plot_bconf_unit, 0);
    int32_t rows = 0, cols = 0;
    Bcget(10, rows);
    Bcget(11, cols);
    // A page grid without rows or columns leaves the margins out.
    const float mx = cols > 0 ? kPlotWidth / static_cast<float>(cols) : 0.0F;
    // The margins come in cells of the page grid: a left margin of 10 in a grid of 80 columns
    // becomes an eighth of kPlotWidth.
    const float my = rows > 0 ? kPlotHeight / static_cast<float>(rows) : 0.0F;
    metcom.margin_left = plotnum::finite(double{left} * mx);
    metcom.margin_right = plotnum::finite(double{right} * mx);
    metcom.margin_bottom = plotnum::finite(double{bottom} * my);
    metcom.margin_top = plotnum::finite(double{top} * my);
    metcom.xmin = metcom.margin_left;
    metcom.xmax = plotnum::finite(double{kPlotWidth} - metcom.margin_right);
    metcom.ymin = metcom.margin_bottom;
    metcom.ymax = plotnum::finite(double{kPlotHeight} - metcom.margin_top);
    metcom.unit = unit;

    if (file) {
        metcom.screen = 0;
        // The drawing's frame in the page grid, where the picture viewer
        // places it.
        Bcset(6, plotnum::nint(left, 1e6) + 1);
        // Cells count from 1 and rows run downwards. With 25 rows and 80 columns, margins of 10
        // left, 5 right, 3 at the bottom and 2 at the top give columns 11 to 75 and rows 3 to 22.
        Bcset(7, rows - plotnum::nint(bottom, 1e6));
        Bcset(8, cols - plotnum::nint(right, 1e6));
        Bcset(9, plotnum::nint(top, 1e6) + 1);
        // Sbconf is given the drawing's own unit, so it comes before Openan takes that unit for
        // the metafile.
        Sbconf(status, unit, 0);
        const auto len = static_cast<std::size_t>(std::clamp<int32_t>(name_length, 0, 80));
        std::string_view n = name.substr(0, std::min(len, name.size()));
        drawing_name() = std::string(text_trim_right(n));
        int32_t flag = 0;
        Openan(unit, flag, static_cast<int32_t>(n.size()), n, open_unknown, form_formatted, access_sequential, 0, 0,
               0);
        put_line("ANFANG METAFILE");
        put_values({0.0F, 0.0F});
        // Record 1 holds the size of the window inside the margins, divided by 2.54; a window 25.4
        // wide is written as 10.
        put_int(1);
        put_values({plotnum::finite((double{metcom.xmax} - metcom.xmin) / 2.54),
                    plotnum::finite((double{metcom.ymax} - metcom.ymin) / 2.54)});
    } else {
        metcom.screen = 1;
        drawing_name().clear();
        Bcget(2, metcom.screen_left);
        Bcget(3, metcom.screen_value3);
        Bcget(4, metcom.screen_right);
        Bcget(5, metcom.screen_value5);
        float v66 = 0.0F;
        Bcget(66, v66);
        // The negated comparison also catches a NaN, which would pass a plain test for <= 0.
        if (!(v66 > 0.0F) || !std::isfinite(v66)) v66 = 1.0F;  // a surface without an aspect factor
        // The horizontal limits are stretched by the factor and the scale is its reciprocal: a
        // factor of 2 turns a left limit of 100 into 200 and gives the scale 0.5.
        metcom.screen_scale = 1.0F / v66;
        const int32_t l = plotnum::nint(static_cast<double>(metcom.screen_left) * v66);
        const int32_t r = plotnum::nint(static_cast<double>(metcom.screen_right) * v66);
        // The two vertical limits may be stored in either order, so they are sorted here.
        Oinioli(l, r, std::min(metcom.screen_value3, metcom.screen_value5),
                std::max(metcom.screen_value3, metcom.screen_value5), 0, 0);
        Oscale(0.0F, kPlotWidth, 0.0F, kPlotHeight);
        metcom.colour = 15;
    }
    // The identity world window: Mwtran without Mwscal returns its point.
    metcom.world_x1 = metcom.view_x1 = metcom.xmin;
    metcom.world_x2 = metcom.view_x2 = metcom.xmax;
    metcom.world_y1 = metcom.view_y1 = metcom.ymin;
    metcom.world_y2 = metcom.view_y2 = metcom.ymax;
    metcom.scale_x = metcom.scale_y = 1.0F;
    Mscale(metcom.xmin, metcom.xmax, metcom.ymin, metcom.ymax);
    // Mcmasz must come after the window is set, because it derives the character scale from it,
    // and before Mcsize, which multiplies by that scale.
    Mcmasz(1);
    Mcsize(1.0F, 1.0F, 0.0F);
    Mpen(1);
    Mltype(1);
}

void Metend() {
    if (metcom.screen != 0) return;  // a screen drawing opened no file
    int32_t flag = 0;
    RecordFile* f = find_unit(metcom.unit);
    // The status of the close is kept until Closan has run, so that Closan is reached even when
    // the close failed. A unit that is not open counts as closed.
    const int32_t io = f != nullptr ? f->close() : iostat::ok;
    Closan(metcom.unit, flag);
    if (io != iostat::ok) openan_fail_transfer(metcom.unit, 0, drawing_name(), io);
}

// ---- coordinates --------------------------------------------------------

void Mwscal(const float& wx1, const float& wx2, const float& wy1, const float& wy2, const float& vx1,
            const float& vx2, const float& vy1, const float& vy2, const int32_t& independent) {
    metcom.world_x1 = wx1;
    metcom.world_x2 = wx2;
    metcom.world_y1 = wy1;
    metcom.world_y2 = wy2;
    // The view is first cut down to the page window and the scale is then taken from what remains,
    // so a view reaching over the margins shrinks the drawing instead of clipping it.
    metcom.view_x1 = metcom.xmin > vx1 ? metcom.xmin : vx1;
    metcom.view_x2 = vx2 > metcom.xmax ? metcom.xmax : vx2;
    metcom.view_y1 = metcom.ymin > vy1 ? metcom.ymin : vy1;
    metcom.view_y2 = vy2 > metcom.ymax ? metcom.ymax : vy2;
    // A world window of no width or height gets the scale 0 on that axis.
    auto scale = [](double v1, double v2, double w1, double w2) {
        const double s = (v2 - v1) / (w2 - w1);
        return std::isfinite(s) ? plotnum::finite(s) : 0.0F;
    };
    metcom.scale_x = scale(metcom.view_x1, metcom.view_x2, wx1, wx2);
    metcom.scale_y = scale(metcom.view_y1, metcom.view_y2, wy1, wy2);
    // One common factor keeps the proportions: scales of 0.5 and 0.2 both become 0.2, and Mwtran
    // centres the drawing on the axis with room to spare.
    if (independent == 0) metcom.scale_x = metcom.scale_y = std::min(metcom.scale_x, metcom.scale_y);
}

void Mwtran(const float& wx, const float& wy, float& px, float& py) {
    // The centre of the world window maps to the centre of the view. With world 0 to 100, view 10
    // to 60 and scale 0.5, 100 gives (100 - 50) x 0.5 + 35 = 60.
    const double x = (double{wx} - (double{metcom.world_x1} + metcom.world_x2) / 2.0) * metcom.scale_x +
                     (double{metcom.view_x1} + metcom.view_x2) / 2.0;
    const double y = (double{wy} - (double{metcom.world_y1} + metcom.world_y2) / 2.0) * metcom.scale_y +
                     (double{metcom.view_y1} + metcom.view_y2) / 2.0;
    // Turned back by the current rotation, because Mmove and Mplot turn the point forward again;
    // the two cancel and the point lands where the window mapping puts it.
    Mtrwin(plotnum::finite(x), plotnum::finite(y), px, py, metcom.rotation);
}

void Mtrwin(const float& x, const float& y, float& xo, float& yo, const float& angle) {
    const double c = std::cos(double{angle}), s = std::sin(double{angle});
    // Both results are worked out before either is stored, so the outputs may be the same
    // variables as the inputs.
    const double tx = x * c + y * s;
    const double ty = y * c - x * s;
    xo = plotnum::finite(tx);
    yo = plotnum::finite(ty);
}

// ---- lines --------------------------------------------------------------

void Mmove(const float& x, const float& y) {
    float u = 0, v = 0;
    turned(x, y, metcom.rotation, u, v);
    if (metcom.screen != 0) return Omove(u, v);
    // Opcodes 4 and 6 carry absolute points for a move and a line, 7 and 5 the relative
    // counterparts; the numbers do not follow the order of the routines.
    put_int(4);
    put_values({u, v});
}

void Mplot(const float& x, const float& y) {
    float u = 0, v = 0;
    turned(x, y, metcom.rotation, u, v);
    if (metcom.screen != 0) return Oplot(u, v);
    put_int(6);
    put_values({u, v});
}

void Mimove(const float& dx, const float& dy) {
    float u = 0, v = 0;
    // An offset is turned just like a point, since the rotation is about the origin and adds no
    // shift.
    turned(dx, dy, metcom.rotation, u, v);
    if (metcom.screen != 0) return Oimove(u, v);
    put_int(7);
    put_values({u, v});
}

void Miplot(const float& dx, const float& dy) {
    float u = 0, v = 0;
    turned(dx, dy, metcom.rotation, u, v);
    if (metcom.screen != 0) return Oiplot(u, v);
    put_int(5);
    put_values({u, v});
}

void Mline(std::span<const float> x, std::span<const float> y, const int32_t& n) {
    // The shortest of n and the two arrays counts, and a negative n counts as 0. A single point
    // gives a move without a line.
    const auto m = std::min<std::size_t>({static_cast<std::size_t>(std::max(n, 0)), x.size(), y.size()});
    if (m == 0) return;
    Mmove(x[0], y[0]);
    for (std::size_t i = 1; i < m; ++i) Mplot(x[i], y[i]);
}

void Mwline(const int32_t& pen, const int32_t& line_type, const float& x1, const float& y1, const float& x2,
            const float& y2) {
    Mpen(pen);
    Mltype(line_type);
    float u = 0, v = 0;
    Mwtran(x1, y1, u, v);
    Mmove(u, v);
    Mwtran(x2, y2, u, v);
    Mplot(u, v);
}

void Mbox(const float& x, const float& y, const float& width, const float& height, const float& angle) {
    // The corner is placed under the old rotation before the angle is added, so the box turns
    // about its corner and not about the origin. The four relative sides end at the corner again.
    Mmove(x, y);
    const float saved = metcom.rotation;
    metcom.rotation = plotnum::finite(double{saved} + angle);
    Miplot(width, 0.0F);
    Miplot(0.0F, height);
    Miplot(-width, 0.0F);
    Miplot(0.0F, -height);
    metcom.rotation = saved;
}

void Mwbox(const int32_t& pen, const int32_t& line_type, const float& x, const float& y, const float& width,
           const float& height, const float& angle) {
    Mpen(pen);
    Mltype(line_type);
    float u = 0, v = 0;
    Mwtran(x, y, u, v);
    // Width and height are lengths, so they take the scale but not the shift of the window
    // mapping.
    Mbox(u, v, plotnum::finite(double{width} * metcom.scale_x), plotnum::finite(double{height} * metcom.scale_y),
         angle);
}

void Mcirc(const float& step, const float& cx, const float& cy, const float& rx, const float& ry,
           const float& start, const float& sweep, const float& rotation) {
    float u = 0, v = 0;
    turned(cx, cy, metcom.rotation, u, v);
    const float sum = plotnum::finite(double{rotation} + metcom.rotation);
    if (metcom.screen == 0) {
        put_int(15);
        // The turn of the ellipse is written in degrees, while start and sweep stay in radians as
        // given: a sum of 1.5707964 is written as 90.
        put_values({step, u, v, rx, ry, start, sweep, plotnum::finite(double{sum} * 180.0F / kPi)});
        return;
    }
    // The start point and the chords are both turned by the sum of the
    // arc's rotation and the current one.
    const double c = std::cos(double{sum}), s = std::sin(double{sum});
    // The start point in the ellipse's own axes; with start 0 and no rotation the pen goes to (u +
    // rx, v) before Okreis draws.
    const double ex = double{rx} * std::cos(double{start}), ey = double{ry} * std::sin(double{start});
    Omove(plotnum::finite(u + ex * c - ey * s), plotnum::finite(v + ex * s + ey * c));
    int32_t flag = 0;
    Okreis(step, u, v, rx, ry, start, sweep, sum, flag);
}

// ---- pens, colours, records ---------------------------------------------

void Mpen(const int32_t& n) {
    // An unchanged pen writes no record, so the value in metcom must be changed through this
    // routine if the metafile is to follow.
    if (n == metcom.pen) return;
    metcom.pen = n;
    put_int(13);
    put_int(n);
}

void Mltype(const int32_t& n) {
    if (n == metcom.line_type) return;
    metcom.line_type = n;
    put_int(14);
    put_int(n);
}

// Sets the colour in metcom without writing a record.
void Msetco(const int32_t& n) { metcom.colour = n; }

void Msetfa(const int32_t& n) {
    // Record 140 has one integer line, while the 67 of Msetfe stands alone; metafile_lines_after
    // relies on exactly this.
    put_int(140, 4);
    put_int(n, 4);
}

void Msetfe() { put_int(67, 4); }

void Mcsize(const float& width, const float& height, const float& angle) {
    // metcom keeps the size as the caller gave it, and the scaled size goes out. The angle takes
    // in the rotation of this moment, so a later change of rotation does not turn texts until the
    // size is set again.
    metcom.char_width = width;
    metcom.char_height = height;
    const float w = plotnum::finite(double{width} * metcom.char_scale);
    const float h = plotnum::finite(double{height} * metcom.char_scale);
    const float a = plotnum::finite(double{metcom.rotation} + angle);
    if (metcom.screen != 0) return Ocsize(w, h, a);
    put_int(9);
    put_values({w, h, a});
}

void Mcmasz(const int32_t& mode) {
    // The longer side of the window sets the scale: a side of 50.8 gives 2. The new scale takes
    // effect at the next Mcsize.
    metcom.char_scale =
        mode != 0 ? plotnum::finite(std::max(double{metcom.xmax} - metcom.xmin, double{metcom.ymax} - metcom.ymin) /
                                    25.4)
                  : 1.0F;
    if (metcom.screen != 0) {
        metcom.char_scale = kScreenCharScale;
        return;
    }
    put_int(91);
    put_int(mode);
}

void Mscale(const float& xmin, const float& xmax, const float& ymin, const float& ymax) {
    // Sends the window to the metafile only; the limits in metcom stay as they are.
    if (metcom.screen != 0) return;
    put_int(2);
    put_values({xmin, xmax, ymin, ymax});
}

// ---- texts --------------------------------------------------------------

void Mcplot(std::string_view text, const int32_t& n, const float& value, std::string_view format,
            const int32_t& format_length) {
    if (n <= 0) return;
    // The line type stays at 1 after the text, so a caller in the middle of a dashed line has to
    // set its type again.
    Mltype(1);
    const auto flen = static_cast<std::size_t>(std::max(format_length, 0));
    if (flen == 0) {
        const auto count = std::min({static_cast<std::size_t>(n), text.size(), kMaxTextLine});
        std::string t(text.substr(0, count));
        if (metcom.screen != 0) return Ocplot(static_cast<int32_t>(t.size()), t);
        // The length 2 is given because the literal contains a NUL, which would otherwise end it.
        // A text of blanks and NULs alone leaves no record.
        if (t.find_first_not_of(std::string_view(" \0", 2)) == std::string::npos) return;
        // A line end inside the text would break the record.
        std::replace_if(t.begin(), t.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        put_int(8);
        put_int(static_cast<int32_t>(t.size()));
        put_line(t);
        return;
    }
    const std::string_view fmt = format.substr(0, std::min(flen, format.size()));
    const float x = plotnum::finite(value);
    std::string line;
    try {
        line = has_letter_i(fmt) ? fmt_line(fmt, plotnum::nint(x, 2147483647.0)) : fmt_line(fmt, x);
    } catch (const LayoutError&) {
        // A format that cannot be carried out yields asterisks, as many as the caller asked for
        // characters: 8 for n = 8.
        line.assign(std::min<std::size_t>(static_cast<std::size_t>(n), kMaxTextLine), '*');
    }
    line = line.substr(0, kMaxTextLine);
    if (metcom.screen != 0) {
        std::string t20 = line.substr(0, 20);
        // Padding to 20 characters keeps the count passed to Ocplot inside the string, however
        // short the formatted value is.
        t20.resize(20, ' ');
        return Ocplot(std::min(n, 20), t20);
    }
    put_int(8);
    // n may be larger than the line is long; the reader then lowers the count to the characters it
    // finds.
    put_int(n);
    put_line(line);
}

// ---- dimension lines ----------------------------------------------------

DimensionText mmasli_text(float value, int32_t kind) {
    const float v = plotnum::finite(value);
    std::string t;
    // c is the column of the decimal point, counted from 1: 17 in a 20-column field with three
    // decimals, 19 with one. Kind 3 sets it to 0, which no start column can match, so its leading
    // zero stays.
    int32_t c = 17;
    try {
        switch (kind) {
        case 3: t = fmt_line("(F20.3)", v), c = 0; break;
        case 2: t = fmt_line("(F20.1)", v), c = 19; break;
        case 1: t = fmt_line("(F20.3)", v); break;
        default: t = fmt_line("(F19.2,A1)", v, std::string_view("0")); break;
        }
    } catch (const LayoutError&) {
        t.assign(20, '*');
    }
    t.resize(21, ' ');
    auto at = [&t](int32_t pos) { return t[static_cast<std::size_t>(pos - 1)]; };
    int32_t first = 1;
    while (first <= 20 && at(first) == ' ') ++first;
    int32_t last = 20;
    // Drops a closing zero, and for kind 2 the point with it: 12.0 becomes "12" and 12.5 stays
    // "12.5".
    if (at(20) == '0') last = kind == 2 ? 18 : 19;
    if (kind == 3) {
        last = 19;
        // Kind 3 shows at most two decimals and drops their zeros: 12.345 gives "12.34", 12.500
        // gives "12.5" and 12.000 gives "12".
        if (at(19) == '0') {
            last = 18;
            if (at(18) == '0') last = 16;
        }
    }
    if (kind < 2) {
        float read = 0.0F;
        std::string copy = t;
        Rdp13(read, 1, 21, std::span<char>(copy.data(), copy.size()));
        if (read < 0.1F) first += 2;
    }
    // A value below 1 loses its zero and point, whether the field reads "0.365" or ".365"; kind 1
    // then leaves "36" with the 5 raised.
    if (first == c || (first == c - 1 && first >= 1 && at(first) == '0')) first = c + 1;
    const int32_t last_before = last;
    if (kind != 2 && last == 20) last = 19;
    DimensionText out;
    // The start can lie behind the end, as for 0.0 with kind 2 (columns 20 and 18); the text then
    // stays empty and Mmasli draws no label.
    if (first <= last) out.text = t.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    // The third decimal of kind 1 is split off to be drawn higher: 2.365 gives the text "2.36" and
    // the raised digit 5, while 2.360 has no raised digit.
    if (kind == 1 && last_before == 20) out.raised = at(20);
    return out;
}

void Mmasli(std::span<const float> lengths, const int32_t& n, const float& x, const float& y, const float& angle,
            const float& factor, const int32_t& show_values, const int32_t& kind, const float& offset) {
    Mpen(1);
    Mltype(1);
    // Called before the rotation changes, because Mcsize adds the current rotation itself;
    // afterwards the angle would count twice.
    Mcsize(1.0F, 1.0F, angle);
    const float saved = metcom.rotation;
    metcom.rotation = plotnum::finite(double{saved} + angle);
    const auto m = std::min(static_cast<std::size_t>(std::max(n, 0)), lengths.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < m; ++i) sum += lengths[i];
    const float total = plotnum::finite(sum);
    // Zero, negative and NaN totals all end here, with the rotation put back.
    if (!(total > 0.0F)) {
        metcom.rotation = saved;
        return;
    }
    float X = 0, Y = 0;
    // Turning the start point back by the angle alone keeps it where the caller's rotation puts
    // it. With a quarter circle, (0, 10) becomes (10, 0), which the new rotation brings back to
    // (0, 10).
    Mtrwin(x, y, X, Y, angle);
    const float d = plotnum::finite(offset);
    auto tick = [](float at, float yd) {
        Mmove(at, yd - 1.5F);
        Miplot(0.0F, 3.0F);
        Mcirc(60.0F, at, yd, 0.4F, 0.4F, 0.0F, kTwoPi, 0.0F);
    };
    auto label = [&](float start, float length, float yd) {
        if (show_values == 0) return;
        const DimensionText dt = mmasli_text(plotnum::finite(double{factor} * length), kind);
        if (dt.text.empty()) return;
        // Each character is taken as 2.54 wide to centre the label: four characters over a length
        // of 20 start at 10 - 5.08 = 4.92 from the segment's start.
        const float w = static_cast<float>(dt.text.size()) * 2.54F;
        const float sx = start + length / 2.0F - w / 2.0F;
        draw_text_at(sx, yd + 2.0F, dt.text);
        if (kind == 1 && dt.raised != ' ') draw_text_at(sx + w, yd + 3.27F, std::string(1, dt.raised));
    };
    for (int32_t pass = 1; pass <= 2; ++pass) {
        // Pass 1 draws the line of the total at the given offset, pass 2 the single lengths. With
        // no offset the two would coincide, and with one length they would say the same.
        if (pass == 1 && (d == 0.0F || m == 1)) continue;
        const float yd = pass == 1 ? plotnum::finite(double{Y} + d) : Y;
        if (pass == 1) {
            Mmove(X, yd);
            // Joins the total's line to the line of single lengths: down at the start, across
            // without drawing, and up at the far end.
            Miplot(0.0F, -d);
            Mimove(total, 0.0F);
            Miplot(0.0F, d);
        }
        Mmove(X - 1.5F, yd);
        // The line reaches 1.5 beyond both ends, hence the extra 3.
        Miplot(total + 3.0F, 0.0F);
        Mmove(X, yd - 1.5F);
        Miplot(0.0F, 3.0F);
        Mcirc(60.0F, X, yd, 0.4F, 0.4F, 0.0F, kTwoPi, 0.0F);
        float start = X;
        const std::size_t segments = pass == 1 ? 1 : m;
        for (std::size_t i = 0; i < segments; ++i) {
            const float length = pass == 1 ? total : lengths[i];
            label(start, length, yd);
            const float end = plotnum::finite(double{start} + length);
            tick(end, yd);
            // The end of one segment starts the next, so each loop step draws just its right-hand
            // tick; the first left one is drawn above.
            start = end;
        }
    }
    // The rotation alone is restored; pen 1, line type 1 and the character size remain set for the
    // caller.
    metcom.rotation = saved;
}

// ---- value lines --------------------------------------------------------

namespace {

// The G15.7 field of a finite value without its blanks, its zeros after the
// last digit of the fixed form dropped (the exponent form stays as it is);
// "0" for zero. A float's field never overflows: the fixed form takes at
// most 9 of its 11 columns, the exponent form (E+xx) 13 of 15.
void append_short_g15_7(std::string& out, float value) {
    constexpr int32_t kDigits = 7;
    const LayoutDecimal r = round_decimal(std::fabs(double{value}), false, kDigits);
    // Tested before the sign, so a negative zero is written as "0".
    if (r.zero()) {
        out += '0';
        return;
    }
    if (std::signbit(value)) out += '-';
    const std::string& d = r.digits;
    // r.exp counts the digits in front of the point, so the fixed form covers 0 to 7: 12.5 has
    // exponent 2 and gives "12.5", 0.5 has 0 and gives ".5", 100 gives "100.".
    if (r.exp >= 0 && r.exp <= kDigits) {
        const auto whole = static_cast<std::size_t>(r.exp);
        std::size_t end = d.size();
        while (end > whole && d[end - 1] == '0') --end;
        out.append(d, 0, whole);
        out += '.';
        out.append(d, whole, end - whole);
        return;
    }
    // Outside that range all seven digits stay: 0.05 gives ".5000000E-01" and 10000000 gives
    // ".1000000E+08".
    out += '.';
    out += d;
    out += 'E';
    out += r.exp < 0 ? '-' : '+';
    const int32_t x = r.exp < 0 ? -r.exp : r.exp;
    if (x < 10) out += '0';
    out += std::to_string(x);
}

}  // namespace

std::string mcreal_line(std::span<const float> values) {
    const std::size_t n = std::min<std::size_t>(values.size(), kMaxValues);
    std::string out;
    // A field takes at most 13 characters, and one blank separates it from the next.
    out.reserve(n * 14);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out += ' ';
        append_short_g15_7(out, plotnum::finite(values[i]));
    }
    return out;
}

void Mcreal(const int32_t& n, const float& v1, const float& v2, const float& v3, const float& v4, const float& v5,
            const float& v6, const float& v7, const float& v8, const float& v9, const float& v10) {
    const std::array<float, kMaxValues> v{v1, v2, v3, v4, v5, v6, v7, v8, v9, v10};
    // A count outside 1 to 10 is pulled to the nearer limit, so n = 0 still writes v1.
    const auto k = static_cast<std::size_t>(std::clamp(n, 1, kMaxValues));
    put_line(mcreal_line(std::span<const float>(v.data(), k)));
}
