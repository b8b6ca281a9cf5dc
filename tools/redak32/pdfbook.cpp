/*
 * Writes A4 pages as a PDF through cairo and passes the bytes to a sink: drawings played from
 * metafile records, DOS text on a fixed grid, and single notes. Drawing records change a state or
 * add to paths in page millimetres, which wait until a text, a point, a changed setting or the
 * drawing's end strokes them. Text lines are set at once, but their page stays open until it is
 * full, another kind of page begins or the book is finished. Once cairo or the sink has failed,
 * the page methods do nothing, and finish() reports the reason.
 */
#include "tools/redak32/pdfbook.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "platform/qwin/surface.h"
#include "platform/win/codepage.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kSheetWidthMm = 210.0;
constexpr double kSheetHeightMm = 297.0;
constexpr double kPlotWidthMm = 172.0;
constexpr double kCellFactor = 2.8575;
// One bit of the mask is 0.25 mm on paper, so a 16-bit pattern repeats after 4 mm whatever the
// scale of the drawing.
constexpr double kDashBitMm = 0.25;
constexpr double kMinCellMm = 0.001;
constexpr double kMaxCellMm = 2000.0;
// Lines are cut to the paper and this much around it before cairo sees
// them, so that no coordinate leaves cairo's fixed-point range.
constexpr double kClipMarginMm = 20.0;
constexpr double kRadiansPerDegree = 0.017453292;
constexpr double kSameMm = 1e-4;
constexpr const char* kFace = "DejaVu Sans Mono";

// The text pages: 80 columns of 2.1 mm from 21 mm, lines 1/6 inch apart.
constexpr double kTextLeftMm = 21.0;
constexpr double kTextTopMm = 18.0;
constexpr double kTextCellMm = 2.1;
constexpr double kTextCapMm = 2.4;
constexpr double kTextPitchMm = 25.4 / 6.0;
constexpr double kNoteCapMm = 3.0;

constexpr std::array<double, 6> kPenMm{0.18, 0.25, 0.35, 0.5, 0.7, 1.0};

// Pens count from 1, so pen 4 reads index 3 and gives 0.5 mm. A number outside 1 to 6 gets the
// thinnest width instead of reading past the table.
double pen_width_mm(int32_t pen) {
    return pen >= 1 && pen <= 6 ? kPenMm[static_cast<std::size_t>(pen - 1)] : kPenMm[0];
}

// The dash mask of a line type as on and off runs of bits, from the high bit.
std::vector<double> dashes_mm(int32_t type) {
    uint16_t mask = 0xFFFF;
    switch (type) {
    case 2: mask = 0xCCCC; break;
    case 3: mask = 0xFFF0; break;
    case 4: mask = 0xFF00; break;
    case 5: mask = 0xC7F8; break;
    // With an empty list cairo draws a solid line; type 1 and unknown types end here.
    default: return {};
    }
    // Example: 0xC7F8 is 2 bits set, 3 clear, 8 set, 3 clear, which gives 0.5, 0.75, 2.0 and 0.75
    // mm. Cairo takes the first entry as drawn, which is why the count starts with on = true.
    std::vector<double> runs;
    bool on = true;
    int run = 0;
    for (int bit = 15; bit >= 0; --bit) {
        const bool set = ((mask >> bit) & 1) != 0;
        if (set != on) {
            runs.push_back(run * kDashBitMm);
            on = set;
            run = 0;
        }
        ++run;
    }
    runs.push_back(run * kDashBitMm);
    // Cairo repeats a list of odd length with on and off swapped; a gap of 0 keeps the pattern the
    // same in every round. The four masks above end in clear bits and give even lists.
    if (runs.size() % 2 != 0) runs.push_back(0.0);
    return runs;
}

using P = PaperPoint;   // page millimetres, y from the bottom edge

bool finite(P p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Liang-Barsky: cuts the segment to the box; false when nothing is left.
bool clip_segment(P& a, P& b, double x0, double y0, double x1, double y1) {
    if (!finite(a) || !finite(b)) return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it lies wholly inside or wholly outside it, and
        // a division by 0 must be avoided.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        // The place on the segment, 0 at a and 1 at b, where it meets the edge. From x = -50 to x
        // = 50 with the edge at -20, p is -100 and q is -30, so t = 0.3 and the new start is x =
        // -20.
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const P na{a.x + t0 * dx, a.y + t0 * dy};
    const P nb{a.x + t1 * dx, a.y + t1 * dy};
    a = na;
    b = nb;
    return true;
}

std::string utf8_of(char32_t u) {
    std::string s;
    utf8_append(s, u);
    return s;
}

// A DOS byte as the character the page shows.
char32_t shown_char(unsigned char b) {
    if (b == 0) return U' ';
    // Control codes are shown as their DOS pictures. A backspace does not get here from set_text,
    // which handles it as a movement first.
    if (b < 0x20 || b == 0x7F) return dos_glyph(b);
    return dos_char(b);
}

// The fontconfig configuration the books look their face up in: one for the
// process, loaded with the first book and given back at the end of the
// process (or by pdf_release_libraries), so that a process that also keeps
// a configuration of its own (the window's fonts) loses nothing to
// fontconfig's default one.
class BookFonts {
public:
    BookFonts() = default;
    BookFonts(const BookFonts&) = delete;
    BookFonts& operator=(const BookFonts&) = delete;
    ~BookFonts() { release(); }
    FcConfig* get() {
        // After release() the pointer is null again, so the next book loads a new configuration.
        // Loading can fail, and open_face() checks for null.
        if (config_ == nullptr) config_ = FcInitLoadConfigAndFonts();
        return config_;
    }
    void release() {
        if (config_ != nullptr) FcConfigDestroy(config_);
        config_ = nullptr;
    }

private:
    FcConfig* config_ = nullptr;
};

BookFonts& book_fonts() {
    static BookFonts fonts;
    return fonts;
}

}  // namespace

// Cairo keeps the address of this object for write(), so it must not move or go away while the
// surface lives; PdfBook therefore holds it by pointer.
struct PdfBook::State {
    Sink sink;
    bool sink_failed = false;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    cairo_font_face_t* face = nullptr;
    std::string family;
    // These two values stay in use when the face cannot be found or measured.
    double advance_em = 0.6;   // the face's advance and capital height per em
    double cap_em = 0.73;
    int32_t pages = 0;
    bool finished = false;
    std::string why;

    // The text page being filled.
    std::vector<std::string> lines;

    // The drawing being drawn.
    struct Drawing {
        PlotArea area;
        int32_t size_mode = 0;
        // Until record 9 has come, width and height are ignored and text() uses its standard cell.
        bool sized = false;
        double width = 1.0, height = 1.0, angle = 0.0;   // of record 9
        int32_t pen = 1, type = 1;
        Rgb colour{};
        P at;                        // current point, plot units
        std::vector<std::vector<P>> paths;   // page millimetres, waiting to be stroked
    } d;

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* s = static_cast<State*>(closure);
        // A failure is final: the sink is not called again, since bytes after a gap would not make
        // a readable PDF.
        if (s->sink_failed) return CAIRO_STATUS_WRITE_ERROR;
        if (!s->sink(std::string_view(reinterpret_cast<const char*>(data), length))) {
            s->sink_failed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    void open_face() {
        FcConfig* const config = book_fonts().get();
        if (config == nullptr) return;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFace));
        if (pattern == nullptr) return;
        // Fontconfig needs both substitutions on the pattern before FcFontMatch, or the match may
        // be wrong.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (match == nullptr) return;
        FcChar8* name = nullptr;
        // The name belongs to the pattern, so it is copied before the match is destroyed. It can
        // differ from kFace when another family was matched.
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr)
            family = reinterpret_cast<const char*>(name);
        face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
        // The face's own measures, unhinted.
        cairo_matrix_t unit;
        // With a font size of 1 the extents come out as fractions of an em. Metric hinting has to
        // be off, as it would round such small values to whole units.
        cairo_matrix_init_identity(&unit);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_scaled_font_t* sf = cairo_scaled_font_create(face, &unit, &unit, options);
        cairo_font_options_destroy(options);
        cairo_text_extents_t cap, adv;
        cairo_scaled_font_text_extents(sf, "H", &cap);
        cairo_scaled_font_text_extents(sf, "0", &adv);
        if (cairo_scaled_font_status(sf) == CAIRO_STATUS_SUCCESS && cap.height > 0.0 && adv.x_advance > 0.0) {
            cap_em = cap.height;
            advance_em = adv.x_advance;
        }
        cairo_scaled_font_destroy(sf);
    }

    bool ok() const { return cr != nullptr && cairo_status(cr) == CAIRO_STATUS_SUCCESS && !sink_failed; }

    static double pt_x(double mm) { return mm * kPointsPerMm; }
    // Page millimetres count up from the bottom edge, cairo's points down from the top: 297 mm
    // becomes 0.
    static double pt_y(double mm) { return (kSheetHeightMm - mm) * kPointsPerMm; }

    void end_page() {
        cairo_show_page(cr);
        ++pages;
    }

    // Text at the baseline point (page millimetres) in cells of cw by ch
    // mm, turned by angle; the characters are DOS bytes.
    void set_text(P at, std::string_view dos, double cw, double ch, double angle, Rgb colour) {
        if (dos.empty()) return;
        if (!finite(at) || !std::isfinite(cw) || !std::isfinite(ch) || !std::isfinite(angle)) return;
        // A cell of size 0 would give a font matrix that cannot be inverted. Cairo would then put
        // the whole context into an error state, and ok() would refuse all later pages.
        if (std::abs(cw) < kMinCellMm || std::abs(ch) < kMinCellMm || std::abs(cw) > kMaxCellMm ||
            std::abs(ch) > kMaxCellMm)
            return;
        // Wholly beyond the paper: nothing to set. The box covers every
        // cell a backspace could reach as well.
        const double c = std::cos(angle), s = std::sin(angle);
        const double len = static_cast<double>(dos.size()) * cw;
        double x0 = at.x, x1 = at.x, y0 = at.y, y1 = at.y;
        for (const auto& [u, v] : {std::pair{len, 0.0}, {0.0, ch}, {len, ch}, {-len, 0.0}, {-len, ch}}) {
            const double x = at.x + u * c - v * s, y = at.y + u * s + v * c;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        if (x1 < 0.0 || y1 < 0.0 || x0 > kSheetWidthMm || y0 > kSheetHeightMm) return;

        cairo_save(cr);
        cairo_translate(cr, pt_x(at.x), pt_y(at.y));
        // Cairo's y axis points down, so the sign is turned to make a positive angle run
        // anticlockwise on the page. The angle is in radians.
        cairo_rotate(cr, -angle);
        cairo_set_font_face(cr, face);
        cairo_matrix_t m;
        // Scales the face so that one advance fills cw and a capital is ch high. For cw = 2.1 and
        // an advance of 0.6 em the horizontal size is 2.1 * 2.8346 / 0.6 = 9.92 points.
        cairo_matrix_init_scale(&m, cw * kPointsPerMm / advance_em, ch * kPointsPerMm / cap_em);
        cairo_set_font_matrix(cr, &m);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
        // Fetched after face, matrix and options are set, as it depends on them. It belongs to the
        // context and must not be destroyed here.
        cairo_scaled_font_t* sf = cairo_get_scaled_font(cr);

        std::string utf8;
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        // The cell of the last character and the step to the next one, as
        // the screen's text routine counts them: a backspace goes back by
        // the step, which is 0 before the first character.
        double cell = 0.0, step = 0.0;
        for (const char ch8 : dos) {
            const auto b = static_cast<unsigned char>(ch8);
            if (b == 8) {
                // The step itself stays 1, so the next character adds it again and lands on the
                // one before the backspace: in "ab", backspace, "c" the cells are 0, 1 and 1.
                cell -= step;
                continue;
            }
            cell += step;
            step = 1.0;
            const std::string one = utf8_of(shown_char(b));
            cairo_glyph_t* g = nullptr;
            int ng = 0;
            if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, one.data(), static_cast<int>(one.size()), &g, &ng, nullptr,
                                                 nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
                continue;
            for (int i = 0; i < ng; ++i) {
                // The place comes from the cell number and not from the glyph's own advance, so
                // columns stay aligned even in a substitute face.
                g[i].x = cell * cw * kPointsPerMm;
                g[i].y = 0.0;
                glyphs.push_back(g[i]);
            }
            cairo_glyph_free(g);
            // Glyphs, clusters and UTF-8 text must grow together: cairo rejects the call unless
            // the clusters cover both exactly. They let a reader copy the text out of the PDF.
            clusters.push_back({static_cast<int>(one.size()), ng});
            utf8 += one;
        }
        if (!glyphs.empty())
            cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                                   static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                                   cairo_text_cluster_flags_t{});
        cairo_restore(cr);
    }

    void set_note(std::string_view utf8_note) {
        if (utf8_note.empty()) return;
        const std::string dos = utf8_to_dos(utf8_note);
        // A long note is squeezed to the 190 mm between the margins: 90 characters still fit at
        // 2.1 mm, 100 characters get 1.9 mm each.
        const double cw = std::min(kTextCellMm, (kSheetWidthMm - 20.0) / static_cast<double>(dos.size()));
        set_text({10.0, kSheetHeightMm - 10.0}, dos, cw, kNoteCapMm, 0.0, Rgb{});
    }

    // ---- drawings

    P page_of(P plot) const { return paper_point(d.area, plot.x, plot.y); }

    // Strokes the waiting paths with the present pen, type and colour, so it has to run before one
    // of these changes. The current point stays, and a later draw() goes on from it.
    void stroke() {
        if (d.paths.empty()) return;
        const double m = kClipMarginMm;
        bool any = false;
        for (const std::vector<P>& path : d.paths) {
            // A move without a draw leaves a single point, which makes no line.
            if (path.size() < 2) continue;
            // A path back at its start (a box) is closed, so that its first
            // corner is joined like the others.
            const bool closed = path.size() > 3 && std::abs(path.front().x - path.back().x) < kSameMm &&
                                std::abs(path.front().y - path.back().y) < kSameMm;
            bool open = false;   // a sub-path runs
            bool whole = true;   // no segment was cut
            for (std::size_t i = 1; i < path.size(); ++i) {
                P a = path[i - 1], b = path[i];
                const P oa = a, ob = b;
                if (!clip_segment(a, b, -m, -m, kSheetWidthMm + m, kSheetHeightMm + m)) {
                    open = false;
                    whole = false;
                    continue;
                }
                const bool cut_a = a.x != oa.x || a.y != oa.y;
                // A new sub-path begins at the first segment, after a gap and where the start was
                // cut. Otherwise the line runs on, so that corners are joined and dashes continue.
                if (!open || cut_a) cairo_move_to(cr, pt_x(a.x), pt_y(a.y));
                cairo_line_to(cr, pt_x(b.x), pt_y(b.y));
                open = !(b.x != ob.x || b.y != ob.y);
                if (!open) whole = false;
                any = true;
            }
            // A path with a cut or dropped segment is not closed, as that would add a line between
            // points that were never connected.
            if (closed && whole) cairo_close_path(cr);
        }
        d.paths.clear();
        if (!any) {
            cairo_new_path(cr);
            return;
        }
        cairo_set_line_width(cr, pen_width_mm(d.pen) * kPointsPerMm);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        // A mitred join would stick out far beyond the corner where lines meet at a sharp angle.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        std::vector<double> dash = dashes_mm(d.type);
        for (double& x : dash) x *= kPointsPerMm;
        cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), 0.0);
        cairo_set_source_rgb(cr, d.colour.r / 255.0, d.colour.g / 255.0, d.colour.b / 255.0);
        cairo_stroke(cr);
    }

    void move(P to) {
        d.at = to;
        d.paths.push_back({page_of(to)});
    }
    void draw(P to) {
        // After a stroke no path is waiting, so the line starts again at the current point,
        // converted with the plot area now in force.
        if (d.paths.empty()) d.paths.push_back({page_of(d.at)});
        d.at = to;
        d.paths.back().push_back(page_of(to));
    }
    void point(P at) {
        // Earlier lines are painted first, which keeps the order of the records where things
        // overlap.
        stroke();
        d.at = at;
        const P p = page_of(at);
        if (!finite(p) || p.x < -1.0 || p.y < -1.0 || p.x > kSheetWidthMm + 1.0 || p.y > kSheetHeightMm + 1.0) return;
        const double w = pen_width_mm(d.pen);
        // The point is a filled square as wide as the pen, centred on p. Cairo wants the top left
        // corner, hence half a width is added to y.
        cairo_rectangle(cr, pt_x(p.x - w / 2), pt_y(p.y + w / 2), w * kPointsPerMm, w * kPointsPerMm);
        cairo_set_source_rgb(cr, d.colour.r / 255.0, d.colour.g / 255.0, d.colour.b / 255.0);
        cairo_fill(cr);
    }

    void arc(const std::array<float, 8>& v) {
        const double step = v[0], cx = v[1], cy = v[2], rx = v[3], ry = v[4], start = v[5], sweep = v[6];
        const double rot = v[7] * (3.1415927 / 180.0);
        // The sweep is in radians and the step in degrees: a sweep of 6.2832 with a step of 10
        // gives 36 chords.
        double q = sweep / step / kRadiansPerDegree;
        if (std::isnan(q)) q = 0.0;
        // Limited before the cast, since a step of 0 makes the quotient infinite and a double
        // beyond the range of int32_t must not be converted.
        q = std::clamp(std::round(q), -static_cast<double>(kMaxChords), static_cast<double>(kMaxChords));
        auto count = static_cast<int32_t>(q);
        if (count == 0) count = 1;
        const double cr_ = std::cos(rot), sr = std::sin(rot);
        auto at = [&](double t) {
            const double ex = rx * std::cos(t), ey = ry * std::sin(t);
            return P{cx + ex * cr_ - ey * sr, cy + ex * sr + ey * cr_};
        };
        // Sweep and step of opposite sign draw nothing, and the current point stays where it was.
        if (count < 0) return;
        move(at(start));
        // The sweep is divided anew by the rounded count, so the last chord ends at the full
        // sweep. One radian in steps of 25 degrees is 2.29, thus 2 chords of 0.5 each.
        const double dt = sweep / count;
        for (int32_t i = 1; i <= count; ++i) draw(at(start + i * dt));
    }

    double char_scale() const {
        return d.size_mode == 1 ? std::max(d.area.xmax - d.area.xmin, d.area.ymax - d.area.ymin) / 25.4 : 1.0;
    }

    void text(const MetaRecord& r) {
        stroke();
        const double c = char_scale();
        // Without record 9, w / c is 1 and the cell is 2.8575 mm. In size mode 1 with a longer
        // side of 254 units c is 10, so a width of 20 gives 5.715 mm.
        const double w = d.sized ? d.width : c, h = d.sized ? d.height : c;
        set_text(page_of(d.at), r.text, kCellFactor * w / c, kCellFactor * h / c, d.angle, d.colour);
    }

    // False when the record ends the drawing.
    bool record(const MetaRecord& r) {
        // An unreadable record is passed over and the drawing goes on, even if its opcode is one
        // that would end it.
        if (r.status != MetaStatus::ok) return true;
        const auto& v = r.v;
        switch (r.opcode) {
        case 2:
            // Waiting points are already in page millimetres of the old area; stroking them keeps
            // the next line from being joined to them.
            stroke();
            d.area = {v[0], v[1], v[2], v[3]};
            break;
        case 4: move({v[0], v[1]}); break;
        case 5: draw({d.at.x + v[0], d.at.y + v[1]}); break;
        case 6: draw({v[0], v[1]}); break;
        case 7: move({d.at.x + v[0], d.at.y + v[1]}); break;
        case 8: text(r); break;
        case 9:
            d.sized = true;
            d.width = v[0], d.height = v[1], d.angle = v[2];
            break;
        case 10:
            // This record still draws its last line before it ends the drawing, unlike record 67.
            draw({d.at.x + v[0], d.at.y + v[1]});
            return false;
        case 11: point({v[0], v[1]}); break;
        case 12: point({d.at.x + v[0], d.at.y + v[1]}); break;
        case 13:
            // Choosing the same pen again does not break the path, so its corners stay joined.
            if (r.number != d.pen) stroke();
            d.pen = r.number;
            break;
        case 14:
            if (r.number != d.type) stroke();
            d.type = r.number;
            break;
        case 15: arc(v); break;
        case 91: d.size_mode = r.number; break;
        case 140:
            // A number outside the palette leaves the colour as it was.
            if (r.number >= 0 && r.number <= 15) {
                stroke();
                d.colour = palette_rgb(r.number);
            }
            break;
        case 67: return false;
        default: break;
        }
        return true;
    }
};

// One scale serves both directions: a width of 344 units gives 0.5 mm per unit. The width must not
// be 0.
double paper_scale(const PlotArea& area) { return kPlotWidthMm / (area.xmax - area.xmin); }

PaperPoint paper_point(const PlotArea& area, double x, double y) {
    // The centre of the area goes to the centre of the sheet: with x from 0 to 344, x = 0 lies at
    // 105 - 172 * 0.5 = 19 mm. The height is not fitted, so a very tall area runs off the paper.
    const double k = paper_scale(area);
    return {kSheetWidthMm / 2 + (x - (area.xmin + area.xmax) / 2) * k,
            kSheetHeightMm / 2 + (y - (area.ymin + area.ymax) / 2) * k};
}

std::string drawing_fault(const Metafile& file) {
    // The first fault found is returned as text for the user; an empty text means none was found.
    if (file.end == MetaEnd::no_header) return "Der Kopf der Zeichnung fehlt.";
    for (const MetaRecord& r : file.records) {
        if (r.status != MetaStatus::ok)
            return "Der Satz " + std::to_string(r.opcode) + " in Zeile " + std::to_string(r.line) + " ist nicht lesbar.";
        // Written as a negated comparison so that a NaN width counts as a fault too.
        if (r.opcode == 2 && !(r.v[1] - r.v[0] > 1e-6))
            return "Die Zeichenfläche in Zeile " + std::to_string(r.line) + " hat keine Breite.";
        if (r.opcode == 67 || r.opcode == 10) break;
    }
    if (file.bad_opcode_lines > 0)
        return std::to_string(file.bad_opcode_lines) + " Zeile(n) der Zeichnung sind keine Satzart.";
    if (file.end == MetaEnd::truncated)
        return "Die Zeichnung endet im Satz " + std::to_string(file.truncated_opcode) + ".";
    return {};
}

void pdf_release_libraries() {
    // Cairo's caches go first because they can still hold fonts that come from fontconfig. No book
    // may be alive at this point.
    cairo_debug_reset_static_data();
    book_fonts().release();
    FcFini();
}

PdfBook::PdfBook(Sink sink) : s_(std::make_unique<State>()) {
    s_->sink = std::move(sink);
    // Cairo calls write() while pages are made and again when the surface is finished, so the sink
    // must stay usable until then.
    s_->surface = cairo_pdf_surface_create_for_stream(&State::write, s_.get(), kA4Width, kA4Height);
    s_->cr = cairo_create(s_->surface);
    s_->open_face();
}

PdfBook::~PdfBook() {
    if (s_->cr != nullptr) cairo_destroy(s_->cr);
    if (s_->surface != nullptr) {
        // Finishing still writes the end of the PDF to the sink, even when finish() was never
        // called; State is freed only after this body.
        if (!s_->finished) cairo_surface_finish(s_->surface);
        cairo_surface_destroy(s_->surface);
    }
    if (s_->face != nullptr) cairo_font_face_destroy(s_->face);
}

const std::string& PdfBook::font_family() const { return s_->family; }

void PdfBook::drawing_page(const Metafile& file, std::string_view note) {
    State& s = *s_;
    if (!s.ok()) return;
    if (!s.lines.empty()) s.end_page(), s.lines.clear();
    // Each drawing starts from the defaults; pen, colour, position and text size do not carry over
    // from the page before.
    s.d = State::Drawing{};
    cairo_save(s.cr);
    cairo_rectangle(s.cr, 0, 0, kA4Width, kA4Height);
    cairo_clip(s.cr);
    // Without a width paper_scale would divide by 0, so such a drawing is left out and its page
    // carries only the note.
    const bool usable = [&] {
        for (const MetaRecord& r : file.records)
            if (r.opcode == 2 && r.status == MetaStatus::ok && !(r.v[1] - r.v[0] > 1e-6)) return false;
        return true;
    }();
    if (usable)
        for (const MetaRecord& r : file.records)
            if (!s.record(r)) break;
    // Lines after the last change of a setting are still waiting and would otherwise be lost.
    s.stroke();
    cairo_restore(s.cr);
    s.set_note(note);
    s.end_page();
}

void PdfBook::note_page(std::string_view note) {
    State& s = *s_;
    if (!s.ok()) return;
    if (!s.lines.empty()) s.end_page(), s.lines.clear();
    s.set_note(note);
    s.end_page();
}

void PdfBook::text_line(std::string_view dos_line) {
    State& s = *s_;
    if (!s.ok()) return;
    // The number of lines so far gives the baseline: the first is at 297 - 18 = 279 mm, the second
    // 4.233 mm lower.
    const double y = kSheetHeightMm - kTextTopMm - static_cast<double>(s.lines.size()) * kTextPitchMm;
    s.set_text({kTextLeftMm, y}, dos_line, kTextCellMm, kTextCapMm, 0.0, Rgb{});
    // An empty line is kept as well: it sets no text but takes up its row.
    s.lines.emplace_back(dos_line);
    if (static_cast<int32_t>(s.lines.size()) == kTextLines) s.end_page(), s.lines.clear();
}

// A text page that is begun but not yet ended counts as a page.
int32_t PdfBook::pages() const { return s_->pages + (s_->lines.empty() ? 0 : 1); }

bool PdfBook::finish() {
    State& s = *s_;
    // A second call only repeats the first result.
    if (s.finished) return s.why.empty();
    if (s.ok() && !s.lines.empty()) s.end_page(), s.lines.clear();
    if (s.cr != nullptr && cairo_status(s.cr) != CAIRO_STATUS_SUCCESS)
        s.why = cairo_status_to_string(cairo_status(s.cr));
    // Writes the rest of the file, so the sink and the surface can still fail here and are looked
    // at afterwards.
    cairo_surface_finish(s.surface);
    s.finished = true;
    if (s.why.empty() && s.sink_failed) s.why = "Schreibfehler";
    if (s.why.empty() && cairo_surface_status(s.surface) != CAIRO_STATUS_SUCCESS)
        s.why = cairo_status_to_string(cairo_surface_status(s.surface));
    return s.why.empty();
}

std::string PdfBook::why() const { return s_->why; }
