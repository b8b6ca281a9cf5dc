// KALON3's eight form pages as the editor stand-in prints them: every page
// drawn with the real page routines, printed in-process onto the stand-in's
// PDF pages and read back with pdftotext and pdftoppm. Each record of the
// drawing file is looked for on the paper where the stand-in's page mapping
// puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "framework/plot/metread.h"
#include "platform/win/codepage.h"
#include "programs/kalon2/formsheet/form_fixture.h"
#include "programs/kalon3/kln3a.h"
#include "tests/tools/redak32/pdf_support.h"
#include "tools/redak32/pdfbook.h"

namespace kalon3_test {
namespace {

using formsheet_test::Page;

constexpr double kDpi = 300.0;
constexpr double kPx = 25.4 / kDpi;   // one pixel in millimetres
constexpr double kPtPerMm = 72.0 / 25.4;
constexpr double kSheetHeightMm = 297.0;
constexpr std::array<double, 6> kPenMm{0.18, 0.25, 0.35, 0.5, 0.7, 1.0};

// Where a printed text may lie: its words end within a tenth of a cell of
// their cells' edges; its box, the face's ascent to its descent, holds the
// cells (capital line to baseline) and reaches at most half a cell above
// and below them.
constexpr double kAlongCells = 0.1;
constexpr double kBeyondCells = 0.5;

double pen_mm(int32_t pen) { return pen >= 1 && pen <= 6 ? kPenMm[static_cast<std::size_t>(pen - 1)] : kPenMm[0]; }

// A stroke on the paper (millimetres from the left and bottom edge).
struct Stroke {
    PaperPoint a, b;
    double pen;
    bool solid;
};
// A row of cells on the paper: the word it shows, its left and right edge,
// its baseline and capital line.
struct Cells {
    std::string utf8;
    double x0, x1, base, cap, cw, ch;
};
struct Printed {
    std::vector<Stroke> strokes;   // rules and the chords of arcs
    std::vector<Cells> words;
    std::vector<Cells> texts;      // the whole row of each text record
};

// The page's records on the paper. The fixture's reader gives page
// millimetres of the form window; they go back to plot units and through
// the stand-in's mapping.
Printed on_paper(const Page& p) {
    PlotArea area;
    int32_t size_mode = 0;
    for (const formsheet_test::Rec& r : p.records) {
        if (r.op == 2) area = {r.v.at(0), r.v.at(1), r.v.at(2), r.v.at(3)};
        if (r.op == 91) size_mode = r.number;
        // The form pages write no turned texts, points or closing draws.
        if (r.op == 9) {
            EXPECT_EQ(r.v.at(2), 0.0);
        }
        EXPECT_TRUE(r.op != 10 && r.op != 11 && r.op != 12) << r.op;
    }
    const double c = size_mode == 1 ? std::max(area.xmax - area.xmin, area.ymax - area.ymin) / 25.4 : 1.0;
    const auto paper = [&](double x, double y) { return paper_point(area, x * p.scale, (y - 128.0) * p.scale - 18.0); };
    Printed out;
    for (const formsheet_test::Seg& s : p.segs)
        out.strokes.push_back({paper(s.x1, s.y1), paper(s.x2, s.y2), pen_mm(s.pen), s.type == 1});
    // Arcs as chords, as many as the screen draws: the sweep over the step
    // (in degrees), rounded, at least one. Their pen is the one in force.
    int32_t pen = 1;
    for (const formsheet_test::Rec& r : p.records) {
        if (r.op == 13) pen = r.number;
        if (r.op != 15) continue;
        const auto& v = r.v;
        const int32_t n = std::max<int32_t>(1, static_cast<int32_t>(std::lround(v[6] / v[0] / 0.017453292)));
        const double rot = v[7] * 3.1415927 / 180.0;
        auto at = [&](double t) {
            const double ex = v[3] * std::cos(t), ey = v[4] * std::sin(t);
            return paper_point(area, v[1] + ex * std::cos(rot) - ey * std::sin(rot),
                               v[2] + ex * std::sin(rot) + ey * std::cos(rot));
        };
        for (int32_t i = 0; i < n; ++i)
            out.strokes.push_back({at(v[5] + v[6] * i / n), at(v[5] + v[6] * (i + 1) / n), pen_mm(pen), true});
    }
    for (const formsheet_test::Txt& t : p.texts) {
        EXPECT_EQ(t.text.find('\b'), std::string::npos) << t.text;
        const PaperPoint at = paper(t.x, t.y);
        const double cw = 2.8575 * t.cw / c, ch = 2.8575 * t.ch / c;
        const std::size_t first = t.text.find_first_not_of(' '), last = t.text.find_last_not_of(' ');
        if (first == std::string::npos) continue;
        out.texts.push_back({dos_to_utf8_glyphs(t.text), at.x + static_cast<double>(first) * cw,
                             at.x + static_cast<double>(last + 1) * cw, at.y, at.y + ch, cw, ch});
        for (std::size_t k = first; k <= last;) {
            const std::size_t end = std::min(t.text.find(' ', k), last + 1);
            out.words.push_back({dos_to_utf8_glyphs(t.text.substr(k, end - k)), at.x + static_cast<double>(k) * cw,
                                 at.x + static_cast<double>(end) * cw, at.y, at.y + ch, cw, ch});
            k = t.text.find_first_not_of(' ', end);
        }
    }
    return out;
}

std::size_t utf8_chars(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

// Whether the word's box (points from the top) holds the cells' height
// and reaches no further than allowed beyond them.
bool on_line(const pdftest::Word& w, const Cells& e) {
    const double tol = kAlongCells * e.ch * kPtPerMm;
    const double cap = (kSheetHeightMm - e.cap) * kPtPerMm, base = (kSheetHeightMm - e.base) * kPtPerMm;
    const double beyond = kBeyondCells * e.ch * kPtPerMm;
    return w.y0 <= cap + tol && w.y0 >= cap - beyond && w.y1 >= base - tol && w.y1 <= base + beyond;
}

// The word of the page that shows the cells: the same word where the cells
// begin, or one that holds it (two texts that touch are one word to
// pdftotext) with the cells at their place in it.
bool printed_at(const std::vector<pdftest::Word>& words, const Cells& e) {
    const double tol = kAlongCells * e.cw * kPtPerMm;
    for (const pdftest::Word& w : words) {
        if (!on_line(w, e)) continue;
        for (std::size_t at = w.text.find(e.utf8); at != std::string::npos; at = w.text.find(e.utf8, at + 1)) {
            const double x0 = w.x0 + static_cast<double>(utf8_chars(w.text.substr(0, at))) * e.cw * kPtPerMm;
            const double x1 = x0 + static_cast<double>(utf8_chars(e.utf8)) * e.cw * kPtPerMm;
            const bool ends_here = at + e.utf8.size() < w.text.size() || std::abs(w.x1 - x1) <= tol;
            if (std::abs(x0 - e.x0 * kPtPerMm) <= tol && std::abs(x1 - e.x1 * kPtPerMm) <= tol && ends_here) return true;
        }
    }
    return false;
}

// Whether the word lies on the cells of the texts: from its left to its
// right edge, rows of cells on its line follow each other.
bool within_texts(const pdftest::Word& w, const std::vector<Cells>& texts) {
    double reached = w.x0;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Cells& t : texts) {
            const double tol = kAlongCells * t.cw * kPtPerMm;
            if (on_line(w, t) && t.x0 * kPtPerMm - tol <= reached && t.x1 * kPtPerMm + tol > reached) {
                reached = t.x1 * kPtPerMm + tol;
                grew = true;
            }
        }
    }
    return reached >= w.x1;
}

double distance(PaperPoint p, const Stroke& s) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len2 = dx * dx + dy * dy;
    const double t = len2 == 0 ? 0 : std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - s.a.x - t * dx, p.y - s.a.y - t * dy);
}

// The picture of a page and its pixels in paper millimetres.
struct Picture {
    pdftest::Gray g;
    bool dark_at(double x, double y) const {
        const auto c = static_cast<int>(std::floor(x / kPx));
        const auto r = static_cast<int>(std::floor((kSheetHeightMm - y) / kPx));
        if (c < 0 || r < 0 || c >= g.width || r >= g.height) return false;
        return g.px[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(c)] < 128;
    }
};

// The centre of the first dark run met along the row at y from x towards
// the step's side.
double first_run_centre(const Picture& pic, double x, double y, double step) {
    while (!pic.dark_at(x, y) && x > 0 && x < 210) x += step;
    const double from = x;
    while (pic.dark_at(x, y)) x += step;
    return (from + x - step) / 2;
}

// Every solid stroke is inked along its length, from a tenth of a
// millimetre inside each end (butt ends), every quarter millimetre: the
// points without ink, the first of them reported.
int32_t ink_gaps(const Picture& pic, const Printed& printed) {
    int32_t gaps = 0;
    for (const Stroke& s : printed.strokes) {
        const double len = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
        if (!s.solid || len < 0.3) continue;
        for (double d = 0.1; d <= len - 0.1; d += 0.25) {
            const PaperPoint q{s.a.x + (s.b.x - s.a.x) * d / len, s.a.y + (s.b.y - s.a.y) * d / len};
            if (!pic.dark_at(q.x, q.y) && gaps++ < 5)
                ADD_FAILURE() << "no ink at " << q.x << " " << q.y << " on " << s.a.x << " " << s.a.y << " - " << s.b.x
                              << " " << s.b.y;
        }
    }
    return gaps;
}

// No ink but where the records put it: every dark pixel lies within half
// its pen and 2 pixels of a stroke, or within 2 pixels of a text's cells
// widened by a third of a cell up and down (the face's accents and
// descenders). The elements are sorted into squares of 5 mm to find the
// near ones. The dark pixels that are near none, the first reported.
int32_t stray_ink(const Picture& pic, const Printed& printed) {
    constexpr double kSquare = 5.0, kNear = 2 * kPx;
    constexpr int kCols = 43, kRows = 60;
    std::vector<std::vector<const Stroke*>> near_strokes(kCols * kRows);
    std::vector<std::vector<const Cells*>> near_texts(kCols * kRows);
    auto squares = [&](double x0, double y0, double x1, double y1, auto&& put) {
        const int r1 = std::min(kRows - 1, static_cast<int>(y1 / kSquare));
        const int c1 = std::min(kCols - 1, static_cast<int>(x1 / kSquare));
        for (int r = std::max(0, static_cast<int>(y0 / kSquare)); r <= r1; ++r)
            for (int c = std::max(0, static_cast<int>(x0 / kSquare)); c <= c1; ++c) put(static_cast<std::size_t>(r * kCols + c));
    };
    auto in_cells = [&](PaperPoint q, const Cells& t) {
        return q.x >= t.x0 - kNear && q.x <= t.x1 + kNear && q.y >= t.base - t.ch / 3 - kNear &&
               q.y <= t.cap + t.ch / 3 + kNear;
    };
    for (const Stroke& s : printed.strokes) {
        const double m = s.pen / 2 + kNear;
        squares(std::min(s.a.x, s.b.x) - m, std::min(s.a.y, s.b.y) - m, std::max(s.a.x, s.b.x) + m,
                std::max(s.a.y, s.b.y) + m, [&](std::size_t k) { near_strokes[k].push_back(&s); });
    }
    for (const Cells& t : printed.texts)
        squares(t.x0 - kNear, t.base - t.ch / 3 - kNear, t.x1 + kNear, t.cap + t.ch / 3 + kNear,
                [&](std::size_t k) { near_texts[k].push_back(&t); });
    int32_t stray = 0;
    for (int r = 0; r < pic.g.height; ++r)
        for (int c = 0; c < pic.g.width; ++c) {
            const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(pic.g.width) + static_cast<std::size_t>(c);
            if (pic.g.px[at] >= 128) continue;
            const PaperPoint q{(c + 0.5) * kPx, kSheetHeightMm - (r + 0.5) * kPx};
            const int sr = static_cast<int>(q.y / kSquare), sc = static_cast<int>(q.x / kSquare);
            bool near = false;
            if (sr >= 0 && sr < kRows && sc >= 0 && sc < kCols) {
                const auto k = static_cast<std::size_t>(sr * kCols + sc);
                for (const Stroke* s : near_strokes[k]) near = near || distance(q, *s) <= s->pen / 2 + kNear;
                for (const Cells* t : near_texts[k]) near = near || in_cells(q, *t);
            }
            if (!near && stray++ < 5) ADD_FAILURE() << "stray ink at " << q.x << " " << q.y;
        }
    return stray;
}

class PrintedPages : public formsheet_test::FormTest {
protected:
    std::string tool(const std::vector<std::string>& args) {
        const pdftest::Ran r = pdftest::run(args.front(), {args.begin() + 1, args.end()}, drive_.root(), drive_.root());
        EXPECT_EQ(r.status, 0) << args.front() << ": " << r.err;
        return r.out;
    }
};

TEST_F(PrintedPages, EveryRecordOfTheEightPagesIsOnThePaperWhereTheMappingPutsIt) {
    std::vector<Page> pages;
    std::string pdf;
    {
        PdfBook book([&](std::string_view piece) {
            pdf.append(piece);
            return true;
        });
        for (const FormPage& f : form_pages({1, 1, 1, 1, 1})) {
            const int32_t number = next_;
            pages.push_back(draw(f.width, [&] { f.draw(masks_); }));
            Metafile file;
            metafile_parse(testfiles::slurp(drive_.root() / ("zeichnu." + std::to_string(number))), file);
            ASSERT_EQ(drawing_fault(file), "") << number;
            book.drawing_page(file);
        }
        ASSERT_TRUE(book.finish()) << book.why();
    }
    ASSERT_EQ(pages.size(), 8u);
    const fs::path out = drive_.root() / "seiten.pdf";
    testfiles::spit(out, pdf);

    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const std::string n = std::to_string(i + 1);
        const Printed printed = on_paper(pages[i]);
        ASSERT_FALSE(printed.words.empty());

        const std::vector<pdftest::Word> words =
            pdftest::words_of(tool({"pdftotext", "-bbox", "-f", n, "-l", n, out.string(), "-"}));
        for (const Cells& e : printed.words)
            EXPECT_TRUE(printed_at(words, e)) << "\"" << e.utf8 << "\" at " << e.x0 << " " << e.base;
        // And no text but theirs.
        for (const pdftest::Word& w : words)
            EXPECT_TRUE(within_texts(w, printed.texts)) << "\"" << w.text << "\" at " << w.x0 << " " << w.y1 << " pt";

        Picture pic;
        pic.g.dpi = kDpi;
        ASSERT_TRUE(pdftest::read_pnm(tool({"pdftoppm", "-r", "300", "-gray", "-f", n, "-l", n, out.string()}), pic.g));
        EXPECT_EQ(ink_gaps(pic, printed), 0);
        EXPECT_EQ(stray_ink(pic, printed), 0);

        // Sheet 1's second page: the frame's uprights 172.0 mm apart on the
        // paper, measured in the head block at the foot of the page.
        if (i == 1) {
            const double y = 20.5 + 12.0;
            const double left = first_run_centre(pic, 10.0, y, kPx / 2), right = first_run_centre(pic, 200.0, y, -kPx / 2);
            EXPECT_NEAR(right - left, 172.0, 0.2);
        }
    }
}

}  // namespace
}  // namespace kalon3_test
