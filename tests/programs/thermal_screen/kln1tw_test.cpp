// The Glaser diagram: the drawing files of real walls read back with a
// reader of the text metafile written here (not the product's parser), the
// print-list records that place a drawing in the listing, the axes' decades
// and the drawing on the screen.
#include "programs/thermal_screen/kln1tw.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "framework/files/layout.h"
#include "framework/plot/mplot.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "programs/thermal/tau.h"
#include "programs/thermal/walls.h"
#include "screen_fixture.h"

namespace thermal_screen_test {
namespace {

// ---- a reader of the text metafile ------------------------------------------

struct Record {
    int32_t op = 0;
    std::vector<double> v;  // a value line
    int32_t number = 0;     // pen, line type, mode, colour; the count of a text
    std::string text;       // a text
};
struct Segment {
    double x1, y1, x2, y2;
    int32_t pen, colour;
};
struct PlacedText {
    std::string text;
    double x, y;
    int32_t colour;
};
struct Drawing {
    std::vector<Record> records;
    std::vector<Segment> segments;  // every line drawn, absolute
    std::vector<PlacedText> texts;
    std::set<int32_t> colours;      // the values of the colour records
};

std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        if (end == std::string::npos) break;
        out.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The drawing of a metafile: its records and, by following the current
// point, every line and text with its pen and colour.
Drawing read_drawing(const std::string& bytes) {
    Drawing d;
    const std::vector<std::string> lines = lines_of(bytes);
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() < 2) return d;
    EXPECT_EQ(lines[0], "ANFANG METAFILE");
    EXPECT_EQ(lines[1], "0 0");
    std::size_t i = 2;
    const auto next = [&]() -> std::string {
        EXPECT_LT(i, lines.size()) << "the file ends inside a record";
        return i < lines.size() ? lines[i++] : std::string();
    };
    double x = 0, y = 0;
    int32_t pen = 1, colour = -1;
    while (i < lines.size()) {
        Record r;
        r.op = std::stoi(next());
        if (r.op == 8) {
            r.number = std::stoi(next());
            r.text = next().substr(0, static_cast<std::size_t>(r.number));
        } else if (r.op == 13 || r.op == 14 || r.op == 91 || r.op == 140) {
            r.number = std::stoi(next());
        } else if (r.op != 67) {
            std::istringstream values(next());
            std::string word;
            while (values >> word) {
                EXPECT_EQ(word.find_first_of("nNiI"), std::string::npos) << "a value that is not a number: " << word;
                r.v.push_back(std::stod(word));
            }
        }
        switch (r.op) {
            case 4: x = r.v.at(0), y = r.v.at(1); break;
            case 7: x += r.v.at(0), y += r.v.at(1); break;
            case 5:
            case 6: {
                const double nx = r.op == 6 ? r.v.at(0) : x + r.v.at(0);
                const double ny = r.op == 6 ? r.v.at(1) : y + r.v.at(1);
                d.segments.push_back({x, y, nx, ny, pen, colour});
                x = nx, y = ny;
                break;
            }
            case 8: d.texts.push_back({r.text, x, y, colour}); break;
            case 13: pen = r.number; break;
            case 140:
                colour = r.number;
                d.colours.insert(colour);
                break;
            default: break;
        }
        d.records.push_back(r);
    }
    return d;
}

// ---- the fixture -------------------------------------------------------------

constexpr double kTol = 0.01;  // plot units; value lines keep seven digits

class DiagramTest : public ThermalScreenTest {
protected:
    void SetUp() override {
        ThermalScreenTest::SetUp();
        drawings_ = 0;
        kalo.word(KALO::kWordNormalTemps) = 1;
        comdru.reset();
        compos.reset();
        compos.number = 7;
        fs::create_directories(drive_.root() / "PLAN");
        set_path_entry(2, "C:\\PLAN\\");
        listing_ = drive_.root() / "liste.txt";
        ASSERT_EQ(open_unit(comdru.default_list_unit, listing_, OpenStatus::Unknown, Form::Formatted,
                            Access::Sequential, 0),
                  0);
    }

    // Tpklim then Tau on the wall, then the diagram of the period into the
    // next drawing file, read back.
    Drawing draw(const std::vector<Mat>& layers, float rse, int32_t period,
                 const std::vector<int16_t>& climate = {}) {
        build_wall(1, layers, rse);
        if (!climate.empty()) {
            kalo.cond_flags(1) = KALO::kCondUserClimate;
            for (int32_t j = 1; j <= 8; ++j) kalo.climate(1, j) = climate[static_cast<std::size_t>(j - 1)];
            kalo.period_hours(1, 1) = climate[8];
            kalo.period_hours(1, 2) = climate[9];
        }
        EXPECT_EQ(Tpklim(1, 0), 0);
        Tau(1, 0);
        const int32_t file = 2;
        Kln1tw(period, file);
        ++drawings_;
        const fs::path p = drive_.root() / "PLAN" / ("dat0007." + std::to_string(100 + drawings_));
        EXPECT_TRUE(fs::exists(p)) << p;
        return read_drawing(testfiles::slurp(p));
    }

    // The plot point of a world point in the drawing just made.
    static std::pair<double, double> at(double wx, double wy) {
        float px = 0, py = 0;
        Mwtran(static_cast<float>(wx), static_cast<float>(wy), px, py);
        return {px, py};
    }
    static bool near(double a, double b) { return std::fabs(a - b) < kTol; }
    // A line between the two world points (either way round), with the pen
    // and the colour record's value.
    static bool has_line(const Drawing& d, double x1, double y1, double x2, double y2, int32_t pen,
                         int32_t colour) {
        const auto [a, b] = at(x1, y1);
        const auto [c, e] = at(x2, y2);
        return std::any_of(d.segments.begin(), d.segments.end(), [&](const Segment& s) {
            const bool same = near(s.x1, a) && near(s.y1, b) && near(s.x2, c) && near(s.y2, e);
            const bool reversed = near(s.x1, c) && near(s.y1, e) && near(s.x2, a) && near(s.y2, b);
            return s.pen == pen && s.colour == colour && (same || reversed);
        });
    }
    // A line of the pen and colour that reaches across (x1, x2) in world x.
    static bool line_across(const Drawing& d, double x1, double x2, int32_t pen, int32_t colour) {
        const double a = at(x1, 0).first, b = at(x2, 0).first;
        return std::any_of(d.segments.begin(), d.segments.end(), [&](const Segment& s) {
            return s.pen == pen && s.colour == colour && std::min(s.x1, s.x2) < a + kTol &&
                   std::max(s.x1, s.x2) > b - kTol;
        });
    }
    static int32_t count_texts(const Drawing& d, const std::string& text) {
        return static_cast<int32_t>(
            std::count_if(d.texts.begin(), d.texts.end(), [&](const PlacedText& t) { return t.text == text; }));
    }
    static float p_max_condensation() {
        const int32_t n = klntau.NSCH;
        float m = std::max(klntau.PSTAU(1), klntau.PTAU(1));
        for (int32_t k = 2; k <= n + 1; ++k)
            m = std::max({m, klntau.PSTAU(2 * k - 2), klntau.PSTAU(2 * k - 1), klntau.PTAU(k)});
        return 1.2F * m;
    }

    fs::path listing_;
    int32_t drawings_ = 0;
};

struct WallDiagram {
    const char* id;
    std::vector<Mat> layers;
    float rse;
    char fall;
};

// The walls of the Glaser calculation's tests, one of each case.
const WallDiagram kWallDiagrams[] = {
    {"CoatedWall", kCoatedWall, 0.04F, 'B'},
    {"TimberFrame", kTimberFrame, 0.04F, 'D'},
    {"VentilatedCladding", kVentilatedCladding, 0.08F, 'A'},
    {"TwoBoards", kTwoBoards, 0.04F, 'E'},
    {"SheathedWall", kSheathedWall, 0.04F, 'D'},
};

TEST_F(DiagramTest, TheCondensationDiagramOfRealWalls) {
    for (const WallDiagram& w : kWallDiagrams) {
        SetUp();
        const Drawing d = draw(w.layers, w.rse, 1);
        const KLNTAU& k = klntau;
        ASSERT_EQ(k.FALL, w.fall) << w.id;
        const int32_t n = k.NSCH;
        const double sd_total = k.SDX(n + 1);
        const double p_max = p_max_condensation();
        const bool zone = w.fall == 'D' || w.fall == 'E';
        const double xb = sd_total - k.XB;

        // Colour records: 0 for colour 1 (lines, boundaries), 1 for colour 2
        // (saturation curve, planes), 4 for colour 4 (profile).
        for (int32_t i = 1; i <= n; ++i) {
            // The layer boundary at its s_d, over the whole height, pen 1.
            EXPECT_TRUE(has_line(d, k.SDX(i + 1), 0, k.SDX(i + 1), p_max, 1, 0)) << w.id << ": boundary " << i + 1;
            // The vapour-pressure line, pen 4 in a file, straight outside the zone.
            const double left = k.SDX(i), right = k.SDX(i + 1);
            const bool in_zone = zone && !(right < k.XA || xb < left);
            if (!in_zone) {
                EXPECT_TRUE(has_line(d, left, k.PTAU(i), right, k.PTAU(i + 1), 4, 0)) << w.id << ": layer " << i;
            }
            if (in_zone && left <= k.XA && k.XA <= right) {
                EXPECT_TRUE(has_line(d, left, k.PTAU(i), k.XA, k.PA, 4, 0)) << w.id << ": up to plane A";
            }
            if (in_zone && left <= xb && xb <= right) {
                EXPECT_TRUE(has_line(d, xb, k.PB, right, k.PTAU(i + 1), 4, 0)) << w.id << ": from plane B";
            }
        }
        // In the zone between the planes the vapour-pressure line is broken.
        if (zone) {
            EXPECT_FALSE(line_across(d, k.XA + 0.01, xb - 0.01, 4, 0)) << w.id;
        }
        // The planes with their foot markers, only in the cases with a zone.
        EXPECT_EQ(has_line(d, k.XA, 0, k.XA, k.PA, 4, 1), zone) << w.id << ": plane A";
        EXPECT_EQ(has_line(d, xb, 0, xb, k.PB, 4, 1), zone) << w.id << ": plane B";
        // The top line.
        EXPECT_TRUE(has_line(d, 0, p_max, sd_total, p_max, 1, -1)) << w.id;

        // The table: one row of values for each calculated boundary, dashes
        // in the three columns of the boundaries outside.
        for (int32_t i = 1; i <= n + 1; ++i) {
            EXPECT_GE(count_texts(d, fmt_line("(F6.1)", k.TTAU(i))), 1) << w.id << ": temperature " << i;
            EXPECT_GE(count_texts(d, fmt_line("(I6)", static_cast<int32_t>(std::lround(k.PTAU(i))))), 1)
                << w.id << ": pressure " << i;
            EXPECT_GE(count_texts(d, fmt_line("(I6)", static_cast<int32_t>(std::lround(k.PSTAU(2 * i - 1))))), 1)
                << w.id << ": saturation pressure " << i;
        }
        EXPECT_EQ(count_texts(d, "  ----"), 3 * (k.NSGES - n)) << w.id;
        for (const char* t : {"Nr.", " T", " ps", " p", "AUSSEN", "INNEN", "(m)", "(Pa)", "( C)"})
            EXPECT_GE(count_texts(d, t), 1) << w.id << ": " << t;
        EXPECT_EQ(count_texts(d, "(\xF8" "C)"), 1) << w.id;
        // Colours 1, 2 and 4 of the diagram: records 140 with 0, 1 and 4.
        EXPECT_EQ(d.colours, (std::set<int32_t>{0, 1, 4})) << w.id;
        ASSERT_FALSE(d.records.empty());
        EXPECT_NE(d.records.back().op, 67) << w.id << ": a diagram ends without the end-of-drawing record";
    }
}

TEST_F(DiagramTest, TheEvaporationDiagramDrawsItsThreeLinesAndTheStraightSaturationLines) {
    const Drawing d = draw(kTwoBoards, 0.04F, 2);
    const KLNTAU& k = klntau;
    const int32_t n = k.NSCH;
    const double sd_total = k.SDX(n + 1);
    EXPECT_TRUE(has_line(d, 0, k.PVER(1), k.XMA, k.PZA, 4, 0));
    EXPECT_TRUE(has_line(d, k.XMA, k.PZA, sd_total - k.XMB, k.PZB, 4, 0));
    EXPECT_TRUE(has_line(d, sd_total - k.XMB, k.PZB, sd_total, k.PVER(n + 1), 4, 0));
    for (int32_t i = 1; i <= n; ++i) {
        EXPECT_TRUE(has_line(d, k.SDX(i), k.PSVER(i), k.SDX(i + 1), k.PSVER(i + 1), 1, 1)) << i;
        EXPECT_FALSE(has_line(d, k.SDX(i), k.PTAU(i), k.SDX(i + 1), k.PTAU(i + 1), 4, 0)) << i;
        EXPECT_GE(count_texts(d, fmt_line("(F6.1)", k.TVER(i))), 1) << i;
    }
    // No planes in the evaporation period.
    EXPECT_FALSE(has_line(d, k.XA, 0, k.XA, k.PA, 4, 1));
}

TEST_F(DiagramTest, ADrawingFileIsPlacedInTheListingByFiveRecords) {
    draw(kCoatedWall, 0.04F, 1);
    draw(kCoatedWall, 0.04F, 2);
    close_unit(comdru.default_list_unit);
    const std::string records = "\\  27  15  1180 6 8 22 0\r\n"
                                "\\  27   5  152 24 78 1 25 80\r\n"
                                "\\  27  99   1 \r\n"
                                "\\  24  24   1 \r\n";
    EXPECT_EQ(testfiles::slurp(listing_),
              records + "\\  25   0  11dat0007.101\r\n" + records + "\\  25   0  11dat0007.102\r\n");
}

TEST_F(DiagramTest, OneCalculationLayerDrawsTheProfileAsOneLine) {
    const Mat light_concrete{"lightweight concrete", 0.175F, 0.70F, 5, 10, 1200, 2, 22};
    const Drawing d = draw({light_concrete}, 0.04F, 1);
    ASSERT_EQ(klntau.NSCH, 1);
    ASSERT_EQ(klntau.FALL, 'A');
    // The profile is the last thing drawn: a colour record 4, the line, and
    // no relative draw after it.
    auto last_colour = std::find_if(d.records.rbegin(), d.records.rend(),
                                    [](const Record& r) { return r.op == 140; });
    ASSERT_NE(last_colour, d.records.rend());
    EXPECT_EQ(last_colour->number, 4);
    const auto after = std::count_if(d.records.rbegin(), last_colour, [](const Record& r) { return r.op == 5; });
    EXPECT_EQ(after, 0);
    EXPECT_EQ(std::count_if(d.records.rbegin(), last_colour, [](const Record& r) { return r.op == 6; }), 1);
}

TEST_F(DiagramTest, AWorkAreaWithoutLayersDrawsNothing) {
    build_wall(1, kCoatedWall, 0.04F);
    kalo.vapour(1, 2, 1) = std::numeric_limits<float>::quiet_NaN();
    ASSERT_NE(Tpklim(1, 0), 0);
    Tau(1, 0);
    const int32_t period = 1, file = 2;
    Kln1tw(period, file);
    EXPECT_FALSE(fs::exists(drive_.root() / "PLAN" / "dat0007.101"));
    close_unit(comdru.default_list_unit);
    EXPECT_EQ(testfiles::slurp(listing_), "");
}

TEST_F(DiagramTest, TheScreenDiagramDrawsInTheWindowAndWritesNoFile) {
    build_wall(1, kTimberFrame, 0.04F);
    ASSERT_EQ(Tpklim(1, 0), 0);
    Tau(1, 0);
    const Surface* s = surface();
    ASSERT_NE(s, nullptr);
    const std::vector<uint8_t> before = s->pixels();
    const int32_t period = 1, screen = 1;
    Kln1tw(period, screen);
    EXPECT_NE(s->pixels(), before);
    EXPECT_EQ(metcom.screen, 1);
    EXPECT_FALSE(fs::exists(drive_.root() / "PLAN" / "dat0007.101"));
    close_unit(comdru.default_list_unit);
    EXPECT_EQ(testfiles::slurp(listing_), "");
}

// ---- the axes ------------------------------------------------------------------

TEST(DiagramScale, TwskalFindsTheDecadeAndTheAxisLength) {
    struct Case {
        float range;
        int32_t n;
        float axis;
    };
    const Case cases[] = {
        {10.0F, 0, 10.0F},      // exactly a power of ten
        {11.0F, 1, 20.0F},
        {3.47F, 0, 4.0F},
        {3367.0F, 3, 4000.0F},
        {95.0F, 1, 100.0F},
        // Thin components: decades below 0.1 m.
        {0.045F, -2, 0.05F},
        {0.0031F, -3, 0.004F},
        {2.5e-6F, -6, 3e-6F},
        // No range: no decade and no ticks.
        {0.0F, 1, 0.0F},
        {-4.0F, 1, 0.0F},
        {std::numeric_limits<float>::quiet_NaN(), 1, 0.0F},
    };
    for (const Case& c : cases) {
        int32_t n = 99;
        float axis = -1.0F;
        Twskal(c.range, n, axis);
        EXPECT_EQ(n, c.n) << c.range;
        EXPECT_FLOAT_EQ(axis, c.axis) << c.range;
    }
    EXPECT_FLOAT_EQ(Twpot(0), 1.0F);
    EXPECT_FLOAT_EQ(Twpot(3), 1000.0F);
    EXPECT_FLOAT_EQ(Twpot(-2), 0.01F);
}

TEST_F(DiagramTest, AnAxisOfNoLengthHasNoTicks) {
    Metini(11, "ACHSE.WMF", 9, 0.0F, 0.0F, 0.0F, 0.0F);
    Mwscal(-1.0F, 1.0F, -10.0F, 120.0F, metcom.xmin, metcom.xmax, metcom.ymin, metcom.ymax, 1);
    Twachs(0.0F, 0.0F, 0.0F, 100.0F);
    Metend();
    const Drawing d = read_drawing(testfiles::slurp(drive_.root() / "ACHSE.WMF"));
    // Across: the unit and no tick label; up: 11 ticks, 0 to 100.
    EXPECT_EQ(count_texts(d, "(m)"), 1);
    EXPECT_EQ(count_texts(d, " 0"), 0);
    EXPECT_EQ(count_texts(d, "  0"), 1);
    EXPECT_EQ(count_texts(d, "100"), 1);
    int32_t ticks = 0;
    for (const Segment& s : d.segments) {
        if (near(s.x2 - s.x1, 0) && near(s.y2 - s.y1, 2.0)) ++ticks;  // a tick across
    }
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace thermal_screen_test
