/*
 * Draws a metafile into a frame of the program screen, with one static state, the loaded font and
 * its decoded points shared by all steps. ShowPicture sets the drawing defaults, then runs
 * configuration, font and drawing in this order and stops at the first failure. The drawing step
 * divides by the grid that the configuration step has checked, and texts need the font. Records
 * act in file order, each on the scales, offsets and current point the earlier ones left. Lines,
 * arcs and texts all end as pixel lines in PicLine, which mirrors, thickens and clips them.
 */
#include "framework/plot/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/recfile.h"
#include "framework/plot/metread.h"
#include "framework/plot/plotnum.h"
#include "framework/plot/strokefont.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "platform/qwin/shell.h"
#include "platform/win/codepage.h"

namespace {

constexpr float kPi = 3.141593F;
constexpr int32_t kSolid = 0xFFFF;
// Upper bound for the parallel lines of one stroke, so that a very small pixel width in the
// configuration cannot make each line cost thousands of draws.
constexpr int32_t kMaxPenLines = 32;

PictureState& st() {
    static PictureState s;
    return s;
}
StrokeFont& font() {
    static StrokeFont f;
    return f;
}
// The font's words decoded once when it is read.
std::array<StrokePoint, OGRACOM::kWords>& points() {
    static std::array<StrokePoint, OGRACOM::kWords> p;
    return p;
}
// The glyph is found in the packed words and its offset is reused in the decoded array. This holds
// only while both arrays match index for index, so the font and points() must be replaced
// together, as ReadStrokeFont does.
std::span<const StrokePoint> glyph_points(int32_t code) {
    const std::span<const int16_t> g = stroke_glyph(font(), code);
    if (g.empty()) return {};
    return std::span<const StrokePoint>(points()).subspan(static_cast<std::size_t>(g.data() - font().words.data()),
                                                          g.size());
}
std::string& picture_name() {
    static std::string n;
    return n;
}

// a / b, or 0 when that is not a finite number.
double quotient(double a, double b) {
    // Division by zero gives infinity or NaN here, and both become 0, so an empty page or window
    // range yields scale 0 instead of spreading through the state.
    const double q = a / b;
    return std::isfinite(q) ? q : 0.0;
}

// Integers of a configuration line as "%i" reads them in turn; false when
// fewer than n are there.
bool ints_of(std::string_view line, std::span<int32_t> out) {
    std::size_t at = 0;
    for (int32_t& v : out) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t from = at;
        // from_chars accepts a minus sign but no plus sign, so the plus is stepped over by hand.
        if (from < line.size() && line[from] == '+') ++from;
        const auto r = std::from_chars(line.data() + from, line.data() + line.size(), v);
        if (r.ec != std::errc() || r.ptr == line.data() + from) return false;
        at = static_cast<std::size_t>(r.ptr - line.data());
    }
    return true;
}
bool reals_of(std::string_view line, std::span<float> out) {
    std::size_t at = 0;
    for (float& v : out) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t from = at;
        if (from < line.size() && line[from] == '+') ++from;
        double d = 0;
        const auto r = std::from_chars(line.data() + from, line.data() + line.size(), d, std::chars_format::general);
        // from_chars also reads "inf" and "nan" as numbers; they are refused here so that no scale
        // is built on them.
        if (r.ec != std::errc() || r.ptr == line.data() + from || !std::isfinite(d)) return false;
        v = plotnum::finite(d);
        at = static_cast<std::size_t>(r.ptr - line.data());
    }
    return true;
}

// A point of the file in pixels (before the mirror).
void absolute(float x, float y, float& px, float& py) {
    // Needs the scales and offsets of the page and mapping records. The result depends on the
    // current shift but not on the current point, so callers may pass s.x and s.y as the outputs.
    const PictureState& s = st();
    px = plotnum::finite(double{x} * s.sx + s.shift_x + s.offset_x);
    py = plotnum::finite(double{y} * s.sy + s.offset_y + s.shift_y);
}

// Moves the current point by a scaled distance. Offsets and shift are left out because the point
// is already in pixels and contains them.
void relative(float dx, float dy) {
    PictureState& s = st();
    s.x = plotnum::finite(s.x + double{dx} * s.sx);
    s.y = plotnum::finite(s.y + double{dy} * s.sy);
}

// The coordinates come by value since PicClip overwrites them; the caller's line stays whole for
// its next parallel copy.
void draw_clipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (PicClip(x1, y1, x2, y2) != 1) return;
    cg_move_to(x1, y1);
    cg_line_to(x2, y2);
}

void page(const MetaRecord& r) {
    PictureState& s = st();
    // 2.54 turns inches into centimetres, the unit of the frame size that the page is compared
    // with.
    s.page_width = plotnum::finite(double{r.v[0]} * 2.54);
    s.page_height = plotnum::finite(double{r.v[1]} * 2.54);
    const double fit = std::min(quotient(s.frame_width, s.page_width), quotient(s.frame_height, s.page_height));
    s.reduction = ScaleStep(plotnum::finite(fit));
    // The minimum from record 100 counts only for page records read after it. DrawMetafile does
    // not clear it, so it also holds for later pictures until picture_reset.
    if (s.has_min_reduction && !(s.reduction > s.min_reduction)) s.reduction = s.min_reduction;
    s.sx = s.sy = plotnum::finite(quotient(1.0, s.reduction));
}

// Multiplies the scale that the page record left (1 / reduction), so that record has to come
// first, and a second mapping without a new page would scale on top of the first. Example: a 20 cm
// page over 100 units is 0.2 cm a unit; at 0.05 cm a pixel that is 4 pixels, and with a reduction
// of 2 the scale becomes 2.
void mapping(const MetaRecord& r) {
    PictureState& s = st();
    const double x1 = r.v[0], x2 = r.v[1], y1 = r.v[2], y2 = r.v[3];
    // Centimetres a pixel of the screen window.
    const double cmx = quotient(s.screen_width, static_cast<double>(s.window[2]) + 1.0);
    const double cmy = quotient(s.screen_height, static_cast<double>(s.window[1]) + 1.0);
    s.sx = plotnum::finite(quotient(quotient(s.page_width, x2 - x1), cmx) * s.sx);
    s.sy = plotnum::finite(quotient(quotient(s.page_height, y2 - y1), cmy) * s.sy);
    // Half of the room left in the frame goes before the picture, in whole pixels. A picture
    // larger than the frame gets no margin and starts at the frame's edge.
    const double kx = std::max(0.0, std::trunc((s.right - s.left - (x2 - x1) * s.sx) * 0.5));
    const double ky = std::max(0.0, std::trunc((s.bottom - s.top - (y2 - y1) * s.sy) * 0.5));
    s.offset_x = plotnum::finite(s.left - x1 * s.sx + kx - s.window[0]);
    // Laid out for the mirrored case: y1 lands on window[1] - bottom + ky, and the mirror in
    // PicLine turns this into bottom - ky, so the lower edge of the plot sits ky pixels above the
    // frame's bottom.
    s.offset_y = plotnum::finite(s.window[1] - s.bottom - y1 * s.sy + ky);
    s.flip = s.window[3] < s.window[1];
}

// Picks the pen's width in millimetres, 0.18 for a number outside 1 to 6, and turns it into a
// count of lines. With 0.25 mm a pixel, pen 5 (0.7 mm) gives trunc(2.8 + 1) = 3 lines; the count
// is at least 1.
void pen(int32_t n) {
    static constexpr std::array<float, 6> widths{0.18F, 0.25F, 0.35F, 0.5F, 0.7F, 1.0F};
    PictureState& s = st();
    const double width = n >= 1 && n <= 6 ? widths[static_cast<std::size_t>(n - 1)] : 0.18;
    const double pixel = s.screen_width * 10.0 / (static_cast<double>(s.right) + 1.0);  // millimetres a pixel
    const double lines = std::trunc(quotient(width, pixel) + 1.0);
    s.pen_lines = std::clamp(plotnum::trunc(lines), 1, kMaxPenLines);
}

int32_t line_style(int32_t n) {
    switch (n) {
    case 2: return 0xCCCC;
    case 3: return 0xFFF0;
    case 4: return 0xFF00;
    case 5: return 0xC7F8;
    default: return kSolid;
    }
}

void turn(double& x, double& y, double c, double s) {
    // The old x is still needed for the new y, so the new x waits in tx until y is done.
    const double tx = x * c - y * s;
    y = x * s + y * c;
    x = tx;
}

}  // namespace

const PictureState& picture_state() { return st(); }

void picture_reset() {
    st() = PictureState{};
    font() = StrokeFont{};
    picture_name().clear();
}

float ScaleStep(const float& r) {
    // The negated comparison also catches NaN. With 1.0 for such input the page is drawn
    // unreduced.
    if (!(r > 0.0F) || !std::isfinite(r)) return 1.0F;
    // Rounds the reduction up to the next step of 0.05, so the picture ends a little smaller than
    // the frame. For r = 0.3: 1 / 0.015 = 66.7, plus 1 truncated is 67, times 0.05 is 3.35, just
    // above 1 / 0.3 = 3.33.
    return plotnum::finite(0.05 * std::trunc(1.0 / (0.05 * double{r}) + 1.0));
}

int32_t RoundHalf(const float& x) { return plotnum::trunc(double{x} + 0.5, 2147483647.0); }

void PicMessage(std::string_view text) {
    std::string line(80, ' ');
    const std::size_t n = std::min<std::size_t>(text.size(), 80);
    // A text of 20 characters starts after 30 blanks. Text beyond 80 characters is cut, and the
    // blanks on the right are removed again before the box is shown.
    line.replace((80 - n) / 2, n, text.substr(0, n));
    shell().message_box("RUZAD", dos_to_utf8(text_trim_right(line)), BoxKind::ok);
}

void FreeResLib() {}

int32_t ShowPicture(std::string_view name) {
    // The name may come from a fixed-length field: it is cut at the first NUL, loses one leading
    // blank and then its trailing blanks.
    name = name.substr(0, name.find('\0'));
    if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    picture_name() = std::string(text_trim_right(name));
    PictureState& s = st();
    // Text mode, pen, colour and line style start afresh for each picture. Character size and
    // angle are not touched and keep the values of the previous picture until a record 9 sets
    // them.
    s.text_mode = 1;
    s.pen_lines = 1;
    s.colour = 0;
    pacopy_line_style(kSolid);
    int32_t result = ReadBconf();
    if (result == 0) result = ReadStrokeFont();
    if (result == 0) result = DrawMetafile();
    // Set back on success and failure alike, because DrawMetafile has several exits and a dash
    // pattern left by a record 14 would otherwise stay in force after the picture.
    pacopy_line_style(kSolid);
    return result;
}

int32_t ReadBconf() {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_dos("bconf", OpenStatus::Old, Form::Formatted, Access::Sequential, 0, f) != iostat::ok) {
        PicMessage("Initialisierungsfile BCONF kann nicht geoeffnet werden!");
        return -1;
    }
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < 14 && f->read_line(line) == iostat::ok) lines.push_back(line);
    f->close();
    // A short file is filled up with empty lines, so lines[13] can be indexed. An empty line gives
    // no numbers and is treated like an unreadable one.
    lines.resize(14);
    PictureState& s = st();
    std::array<int32_t, 1> v1{};
    std::array<float, 2> size{};
    std::array<float, 1> factor{};
    std::array<int32_t, 4> window{};
    std::array<int32_t, 6> frame{};
    std::array<int32_t, 6> l14{};
    ints_of(lines[0], v1);
    const bool ok = reals_of(lines[1], size) && ints_of(lines[2], window) && reals_of(lines[3], factor) &&
                    ints_of(lines[4], frame);
    ints_of(lines[13], l14);  // what is missing counts 0
    // A grid without rows or columns, a screen window or a screen size of
    // nothing has no frame to draw into.
    if (!ok || frame[4] <= 0 || frame[5] <= 0 || window[2] < 0 || window[1] < 0 || !(size[0] > 0.0F) ||
        !(size[1] > 0.0F)) {
        PicMessage("Initialisierungsfile BCONF ist fehlerhaft!");
        return -1;
    }
    // The state is written only after every check has passed, so a failed read leaves the previous
    // configuration whole.
    s.value1 = v1[0];
    s.screen_width = size[0];
    s.screen_height = size[1];
    s.window = window;
    s.factor = factor[0];
    s.frame = frame;
    s.line14 = l14;
    return 0;
}

int32_t ReadStrokeFont() {
    StrokeFont f;
    const int32_t status = stroke_font_load(f, "zgra.dat");
    if (status == font_missing) {
        PicMessage("Characterfile kann nicht geoeffnet werden!");
        return -1;
    }
    if (status != font_ok) {
        PicMessage("Lesefehler in ZGRA.DAT");
        return -1;
    }
    // Font and decoded points are replaced only after a good load. Points past word_count may be
    // left from an earlier font, but stroke_glyph gives no range that reaches them.
    font() = f;
    for (int32_t i = 0; i < f.word_count; ++i)
        points()[static_cast<std::size_t>(i)] = stroke_decode(f.words[static_cast<std::size_t>(i)]);
    return 0;
}

int32_t DrawMetafile() {
    PictureState& s = st();
    // Pixels of a grid cell in whole numbers; ReadBconf has made sure that rows and columns are
    // above 0. With window[2] = 799 and 80 columns a cell is 10 pixels wide, and columns 11 to 70
    // give left = 100 and right = 699. The products are formed in 64 bits and cut before they
    // become int32.
    const int64_t cw = (int64_t{s.window[2]} + 1) / s.frame[5];
    const int64_t ch = (int64_t{s.window[1]} + 1) / s.frame[4];
    auto clamp_pixel = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1000000000, 1000000000)); };
    s.left = clamp_pixel(cw * (int64_t{s.frame[0]} - 1));
    s.right = clamp_pixel(cw * s.frame[2] - 1);
    s.bottom = clamp_pixel(ch * s.frame[1] - 1);
    s.top = clamp_pixel(ch * (int64_t{s.frame[3]} - 1));
    s.frame_width = plotnum::finite(
        quotient(s.screen_width, static_cast<double>(s.window[2]) + 1.0) * (static_cast<double>(s.right) - s.left));
    s.frame_height = plotnum::finite(
        quotient(s.screen_height, static_cast<double>(s.window[1]) + 1.0) * (static_cast<double>(s.bottom) - s.top));
    // Scales, offsets, shift and current point start from neutral values. The page size stays from
    // the previous picture until a page record replaces it.
    s.reduction = 1.0F;
    s.sx = s.sy = 1.0F;
    s.offset_x = s.offset_y = s.shift_x = s.shift_y = 0.0F;
    s.x = s.y = 0.0F;
    s.flip = false;

    Metafile m;
    // The name is checked first, and the short circuit keeps a refused or empty name from reaching
    // metafile_read.
    if (!rdmsk_picture_name_ok(picture_name()) || picture_name().empty() ||
        metafile_read(picture_name(), m) != iostat::ok) {
        PicMessage("Fehler beim Oeffnen von Metafile!");
        return -1;
    }
    if (m.end == MetaEnd::no_header) return 0;  // nothing to draw
    cgraftof(s.colour);
    for (const MetaRecord& r : m.records) {
        if (r.status != MetaStatus::ok) continue;  // unreadable records are passed over
        switch (r.opcode) {
        case 1: page(r); break;
        case 2: mapping(r); break;
        case 3:
            // The shift is stored in pixels with the scale valid now, so a later mapping does not
            // rescale it. It replaces the former shift and acts from the next absolute point on;
            // the current point stays.
            s.shift_x = plotnum::finite(double{r.v[0]} * s.sx);
            s.shift_y = plotnum::finite(double{r.v[1]} * s.sy);
            break;
        case 4: absolute(r.v[0], r.v[1], s.x, s.y); break;
        case 5: {
            // relative overwrites the current point, so the line's start is saved first.
            const float x0 = s.x, y0 = s.y;
            relative(r.v[0], r.v[1]);
            PicLine(x0, y0, s.x, s.y);
            break;
        }
        case 6: {
            float x = 0, y = 0;
            absolute(r.v[0], r.v[1], x, y);
            PicLine(s.x, s.y, x, y);
            s.x = x;
            s.y = y;
            break;
        }
        case 7: relative(r.v[0], r.v[1]); break;
        case 8: PicText(r.text); break;
        case 9:
            s.char_width = plotnum::finite(double{r.v[0]} * 2.54);
            s.char_height = plotnum::finite(double{r.v[1]} * 2.54);
            s.char_angle = r.v[2];
            break;
        case 10: return 0;
        case 11:
            absolute(r.v[0], r.v[1], s.x, s.y);
            // A dot is a line from the point to itself, so the mirror, the clipping and the pen's
            // parallel lines apply to it as to any other line.
            PicLine(s.x, s.y, s.x, s.y);
            break;
        case 12:
            relative(r.v[0], r.v[1]);
            PicLine(s.x, s.y, s.x, s.y);
            break;
        case 13: pen(r.number); break;
        case 14: pacopy_line_style(line_style(r.number)); break;
        case 15: {
            std::array<float, 8> v{};
            std::copy(r.v.begin(), r.v.end(), v.begin());
            PicArc(v);
            break;
        }
        case 91: s.text_mode = r.number; break;
        case 100:
            s.min_reduction = r.v[0];
            s.has_min_reduction = true;
            break;
        case 140:
            // Colour 7 is replaced by 0, the colour each picture starts with.
            s.colour = r.number == 7 ? 0 : r.number;
            cgraftof(s.colour);
            break;
        default: break;
        }
    }
    return 0;
}

void PicLine(const float& x1, const float& y1, const float& x2, const float& y2) {
    const PictureState& s = st();
    int32_t ax = RoundHalf(x1), ay = RoundHalf(y1), bx = RoundHalf(x2), by = RoundHalf(y2);
    // The mirror comes before the clipping because the frame is given in mirrored screen pixels;
    // the callers and the current point stay in unmirrored ones.
    if (s.flip) {
        ay = plotnum::trunc(static_cast<double>(s.window[1]) - ay);
        by = plotnum::trunc(static_cast<double>(s.window[1]) - by);
    }
    draw_clipped(ax, ay, bx, by);
    const bool steep = std::abs(int64_t{by} - ay) > std::abs(int64_t{bx} - ax);
    const double limit = s.line14[1] != 0 ? static_cast<double>(s.line14[0]) / s.line14[1] : 0.0;
    for (int32_t i = 1; i < s.pen_lines; ++i) {
        if (!steep && s.pen_lines < i * limit) break;
        // The copies alternate around the line: offsets -1, 1, -2, 2 for i = 1 to 4. Each copy is
        // clipped by itself, so one can still show when the line itself lies just outside the
        // frame.
        const int32_t off = i % 2 == 1 ? -(i + 1) / 2 : i / 2;
        if (steep)
            draw_clipped(ax + off, ay, bx + off, by);
        else
            draw_clipped(ax, ay + off, bx, by + off);
    }
}

// Cuts the line to the frame in double precision and writes the coordinates back only for result
// 1; after 0 they are as they came.
int32_t PicClip(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    const PictureState& s = st();
    const double l = s.left, r = s.right, t = s.top, b = s.bottom;
    double ax = x1, ay = y1, bx = x2, by = y2;
    auto inside = [&](double x, double y) { return x >= l && x <= r && y >= t && y <= b; };
    auto beyond = [&]() {
        return (ax < l && bx < l) || (ax > r && bx > r) || (ay < t && by < t) || (ay > b && by > b);
    };
    if (inside(ax, ay) && inside(bx, by)) return 1;
    if (beyond()) return 0;
    // A vertical line that passed beyond() has its x within the frame and its ends not both past
    // the same edge, so clamping y alone gives the exact visible part. The same holds for a
    // horizontal line with x.
    if (ax == bx) {
        ay = std::clamp(ay, t, b);
        by = std::clamp(by, t, b);
    } else if (ay == by) {
        ax = std::clamp(ax, l, r);
        bx = std::clamp(bx, l, r);
    } else {
        // The part of the line inside the frame (Liang-Barsky): the
        // parameters where it enters and leaves each pair of edges.
        const double dx = bx - ax, dy = by - ay;
        double enter = 0.0, leave = 1.0;
        // p < 0 means the line runs inward across this edge, p > 0 outward; the line misses the
        // frame when it would leave before it enters. Example for a frame of 0 to 100 and the line
        // (-50, 0) to (50, 50): the left edge gives u = -50 / -100 = 0.5, so the visible part runs
        // from (0, 25) to (50, 50).
        const auto edge = [&](double p, double q) {
            if (p == 0.0) return q >= 0.0;
            const double u = q / p;
            if (p < 0.0) {
                if (u > leave) return false;
                enter = std::max(enter, u);
            } else {
                if (u < enter) return false;
                leave = std::min(leave, u);
            }
            return true;
        };
        if (!edge(-dx, ax - l) || !edge(dx, r - ax) || !edge(-dy, ay - t) || !edge(dy, b - ay)) return 0;
        // Both ends are computed from the original start, which the next two lines overwrite. The
        // clamps take off rounding that could put an end just past the edge.
        const double x0 = ax, y0 = ay;
        ax = std::clamp(x0 + enter * dx, l, r);
        ay = std::clamp(y0 + enter * dy, t, b);
        bx = std::clamp(x0 + leave * dx, l, r);
        by = std::clamp(y0 + leave * dy, t, b);
    }
    x1 = plotnum::nint(ax);
    y1 = plotnum::nint(ay);
    x2 = plotnum::nint(bx);
    y2 = plotnum::nint(by);
    return 1;
}

void PicArc(const std::array<float, 8>& v) {
    PictureState& s = st();
    // A step of 0 or less, or NaN, becomes 10 degrees, so the division below has a positive
    // divisor.
    const double step = v[0] > 0.0F ? v[0] : 10.0;
    const double sweep = v[6];
    const double q = sweep * 180.0 / kPi / step;
    // The sweep is in radians and the step in degrees: a quarter circle at 10 degrees gives 9
    // chords. The clamp keeps the value within what llround can return; a value that is not finite
    // ends as one chord.
    int64_t chords = std::isfinite(q) ? std::llround(std::clamp(q, -1e12, 1e12)) : 0;
    if (chords == 0) chords = 1;
    chords = std::min<int64_t>(chords, 3600);
    const double rot = double{v[7]} * kPi / 180.0;
    const double c = std::cos(rot), sn = std::sin(rot);
    // The ellipse point is turned about the centre while still in plot units and only then mapped
    // to pixels, so unequal scales act on the turned ellipse.
    auto point = [&](double t, float& px, float& py) {
        double ex = double{v[3]} * std::cos(t), ey = double{v[4]} * std::sin(t);
        turn(ex, ey, c, sn);
        absolute(plotnum::finite(v[1] + ex), plotnum::finite(v[2] + ey), px, py);
    };
    float x0 = 0, y0 = 0;
    point(v[5], x0, y0);
    for (int64_t i = 1; i <= chords; ++i) {
        float x = 0, y = 0;
        // The angle is worked out anew from i rather than summed, so rounding does not build up
        // and the last chord meets the arc's end.
        point(double{v[5]} + static_cast<double>(i) * sweep / static_cast<double>(chords), x, y);
        PicLine(x0, y0, x, y);
        x0 = x;
        y0 = y;
    }
    // The current point is the arc's end, in pixels.
    point(double{v[5]} + sweep, s.x, s.y);
}

void PicText(std::string_view text) {
    PictureState& s = st();
    text = text.substr(0, text.find('\0'));
    const double p = static_cast<double>(s.window[2]) - s.window[0] + 1.0;
    const double mm = double{s.screen_width} * 10.0;
    // a and b are pixels for one font unit. A char_width of 30 with 800 pixels across 400 mm gives
    // 30 / 60 * 800 / 400 = 1.
    double a = quotient(double{s.char_width} / 60.0 * p, mm);
    double b = quotient(double{s.char_height} / 60.0 * p, mm);
    // In mode 1 texts shrink with the picture; in any other mode they keep their size whatever the
    // reduction.
    if (s.text_mode == 1) {
        a = quotient(a, s.reduction);
        b = quotient(b, s.reduction);
    }
    // Character heights follow the ratio of the two scales, so letters are stretched in y as the
    // drawing is.
    const double yf = s.sx != 0.0F ? quotient(s.sy, s.sx) : 1.0;
    const double ang = s.char_angle;
    const double ca = std::cos(ang), sa = std::sin(ang);
    const double x0 = s.x, y0 = s.y;
    double pos = 0.0, adv = 0.0;
    float lx = s.x, ly = s.y;
    for (unsigned char ch : text) {
        int32_t code = ch;
        if (code == 8) {
            // adv is the x of the last glyph's final point. After a glyph with adv 40 at pos 0,
            // code 8 sets pos to -40 and the next character adds 40 again, so it lands on top of
            // the former one.
            pos -= adv;
            continue;
        }
        if (code == 0) code = ' ';
        pos += adv;
        bool have = false;
        float px = 0, py = 0;
        // A code without a glyph draws nothing and leaves adv as it was, so it takes the room of
        // the character before it.
        for (const StrokePoint& sp : glyph_points(code)) {
            adv = sp.x;
            double gx = (sp.x + pos) * a, gy = sp.y * b * yf;
            // Turned about the text's starting point, since gx and gy are distances from x0, y0,
            // which stay fixed for the whole text.
            if (ang != 0.0) turn(gx, gy, ca, sa);
            const float x = plotnum::finite(x0 + gx), y = plotnum::finite(y0 + gy);
            // The first point of a glyph is only a move, even with its draw flag set; otherwise a
            // stroke would start at pixel (0, 0).
            if (sp.draw && have) PicLine(px, py, x, y);
            px = x;
            py = y;
            have = true;
            lx = x;
            ly = y;
        }
    }
    // The current point moves to the last glyph point reached, drawn or not, and stays where it
    // was when no glyph was found.
    s.x = lx;
    s.y = ly;
}
