// The cross-section sketch: drawing files read back through the metafile
// reader and followed record by record into lines, arcs and placed texts;
// the print-list records; the screen drawing beside an open listing; the
// hatching of the seven patterns; a picture of the drawings.
#include "programs/thermal_screen/kln1zz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "framework/plot/metread.h"
#include "framework/plot/mplot.h"
#include "framework/plot/picture.h"
#include "framework/plot/plot_fixture.h"
#include "framework/screen/rdmsk.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "platform/qwin/png.h"
#include "platform/win/codepage.h"
#include "programs/thermal/rules.h"

namespace {

namespace fs = std::filesystem;

const fs::path kMasks = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W" / "KLNAUS.MSK";
constexpr float kTol = 0.01F;

struct Segment {
    float x1, y1, x2, y2;
    int32_t pen, type;
    bool vertical() const { return std::fabs(x1 - x2) < kTol && std::fabs(y1 - y2) >= kTol; }
    bool horizontal() const { return std::fabs(y1 - y2) < kTol && std::fabs(x1 - x2) >= kTol; }
    bool oblique() const { return std::fabs(x1 - x2) >= kTol && std::fabs(y1 - y2) >= kTol; }
};
struct Placed {
    std::string text;
    float x, y;
    float angle;  // of the last character size
};
struct Arc {
    std::array<float, 8> v;
    int32_t pen;
};
// A drawing as the records draw it.
struct Drawing {
    Metafile file;
    std::vector<Segment> segments;
    std::vector<Placed> texts;
    std::vector<Arc> arcs;

    int32_t count(const std::function<bool(const Segment&)>& f) const {
        return static_cast<int32_t>(std::count_if(segments.begin(), segments.end(), f));
    }
    const Placed* text(std::string_view t) const {
        for (const Placed& p : texts)
            if (p.text == t) return &p;
        return nullptr;
    }
    // The arcs of the temperature curve (step 2 degrees).
    int32_t curve_arcs() const {
        return static_cast<int32_t>(std::count_if(arcs.begin(), arcs.end(), [](const Arc& a) { return a.v[0] == 2.0F; }));
    }
    // The curve: the pen-4 segments that are neither boundaries nor air lines.
    int32_t curve_segments() const {
        return count([](const Segment& s) { return s.pen == 4 && s.oblique(); });
    }
    int32_t hatch_lines() const {
        return count([](const Segment& s) { return s.pen == 1 && s.oblique(); });
    }
    // The pen-4 boundary lines across the given axis position.
    std::vector<float> boundaries(bool wall) const {
        std::vector<float> at;
        for (const Segment& s : segments)
            if (s.pen == 4 && (wall ? s.vertical() : s.horizontal())) at.push_back(wall ? s.x1 : s.y1);
        return at;
    }
};

Drawing follow(const Metafile& m) {
    Drawing d;
    d.file = m;
    float x = 0, y = 0, angle = 0;
    int32_t pen = 1, type = 1;
    for (const MetaRecord& r : m.records) {
        EXPECT_EQ(r.status, MetaStatus::ok) << "record at line " << r.line;
        switch (r.opcode) {
            case 4: x = r.v[0], y = r.v[1]; break;
            case 6:
                d.segments.push_back({x, y, r.v[0], r.v[1], pen, type});
                x = r.v[0], y = r.v[1];
                break;
            case 5:
                d.segments.push_back({x, y, x + r.v[0], y + r.v[1], pen, type});
                x += r.v[0], y += r.v[1];
                break;
            case 7: x += r.v[0], y += r.v[1]; break;
            case 8: d.texts.push_back({r.text, x, y, angle}); break;
            case 9: angle = r.v[2]; break;
            case 13: pen = r.number; break;
            case 14: type = r.number; break;
            case 15: d.arcs.push_back({r.v, pen}); break;
            default: break;
        }
    }
    return d;
}

std::string code(std::string_view text, int32_t group, int32_t line) {
    std::string t(text);
    t.resize(11, ' ');
    return fmt_line("(A11,A2,I2,3I4)", t, std::string("  "), group, line, 0, 0);
}

struct Layer {
    const char* text;
    float d, lambda;
    uint8_t pattern;
    bool ventilated = false;
};

// Every option of the sketch.
constexpr int32_t kAllOptions =
    KALO::kKindSketchText | KALO::kKindSketchDim | KALO::kKindSketchTemp | KALO::kKindSketch;

// The outer wall of the picture: a layer of each pattern.
const std::vector<Layer> kWall = {
    {"Kalkgipsputz", 0.015F, 0.70F, 0}, {"Kalksandstein", 0.175F, 0.99F, 2}, {"Mineralfaser", 0.10F, 0.04F, 6},
    {"Holzfaserplatte", 0.03F, 0.06F, 5}, {"Vollziegel", 0.115F, 0.81F, 1},  {"Kalkzementputz", 0.02F, 1.0F, 3},
};

class SketchTest : public plottest::PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        kalo.reset();
        compos.reset();
        compos.number = 7;
        comdru.reset();
        fs::create_directories(root() / "PLAN");
        set_path_entry(2, "C:\\PLAN\\");
        fs::copy_file(kMasks, root() / "KLNAUS.MSK", fs::copy_options::overwrite_existing);
        ASSERT_EQ(rdmsk(Text<12>("KLNAUS.MSK"), 22), rdmsk_ok);
        listing_ = root() / "liste";
        ASSERT_EQ(open_unit(comdru.default_list_unit, listing_, OpenStatus::Unknown, Form::Formatted,
                            Access::Sequential, 0),
                  0);
    }

    // Component c as a wall (kind 0x4) of the layers, t_o -10, t_i 20.
    static void component(int32_t c, const std::vector<Layer>& layers, int32_t options, int32_t kind = KALO::kKindWall) {
        kalo.word(KALO::kWordComponents) = std::max(kalo.word(KALO::kWordComponents), c);
        kalo.comp_name(c) = Text<23>(utf8_to_dos("Außenwand Süd"));
        kalo.kind_flags(c) = KALO::kKindDefined | kind | options;
        kalo.type_bits(c) = KALO::kTypeOrder | KALO::type_bit(kind == KALO::kKindWall ? 1 : 7);
        kalo.side_temp(c, 1) = 20;
        kalo.side_temp(c, 2) = -10;
        kalo.climate(c, KALO::kClimOutTemp) = -100;
        kalo.climate(c, KALO::kClimInTemp) = 200;
        kalo.layer_count(c) = static_cast<int32_t>(layers.size());
        float r = 0.0F;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const auto j = static_cast<int32_t>(i + 1);
            const Layer& l = layers[i];
            kalo.layer_text(c, j) = Text<25>(l.text);
            kalo.material_code(c, j) = Text<27>(code(l.ventilated ? "" : "   1800", l.ventilated ? 10 : 7, l.ventilated ? 408 : 12));
            kalo.layer_value(c, j, KALO::kLvLambda) = l.lambda;
            kalo.layer_value(c, j, KALO::kLvThickness) = l.d;
            kalo.layer_value(c, j, KALO::kLvR) = l.d / l.lambda;
            kalo.pattern(c, j) = l.pattern;
            if (!l.ventilated) r += l.d / l.lambda;
        }
        kalo.comp_value(c, KALO::kRsi) = 0.13F;
        kalo.comp_value(c, KALO::kR) = r;
        kalo.comp_value(c, KALO::kRse) = 0.04F;
    }

    // The sketch of component c into the next drawing file, read back; the
    // box as the sketch left it.
    struct Drawn {
        Drawing d;
        float x, y, w, h;
        std::string name;
    };
    Drawn draw(int32_t c, int32_t mode) {
        Drawn out;
        const bool wall = mode == -1;
        out.x = 20.0F, out.y = wall ? 20.0F : 35.0F, out.w = 200.0F, out.h = wall ? 120.0F : 110.0F;
        const int32_t number = 101 + compos.ints[0];
        Kln1zz(out.x, out.y, out.w, out.h, c, mode);
        out.name = "dat0007." + std::to_string(number);
        Metafile m;
        EXPECT_EQ(metafile_read("C:\\PLAN\\" + out.name, m), 0) << out.name;
        EXPECT_EQ(m.end, MetaEnd::complete);
        out.d = follow(m);
        return out;
    }
    std::string listing() {
        close_unit(comdru.default_list_unit);
        return testfiles::slurp(listing_);
    }

    fs::path listing_;
};

bool near(float a, float b) { return std::fabs(a - b) < kTol; }

TEST_F(SketchTest, WallBandsSpanTheBoxAndCarryTheirThicknesses) {
    // Without curve and text column the wall takes x 33 to 198 (58 - 25,
    // 140 + 25); 0.10 m and 0.30 m give bands of 41.25 and 123.75.
    component(1, {{"Putz", 0.10F, 0.7F, 1}, {"Ziegel", 0.30F, 0.8F, 0}}, KALO::kKindSketchDim);
    const Drawn s = draw(1, -1);
    EXPECT_FLOAT_EQ(s.x, 33.0F);
    EXPECT_FLOAT_EQ(s.w, 165.0F);
    EXPECT_FLOAT_EQ(s.y, 36.0F);  // the dimension line's room
    EXPECT_FLOAT_EQ(s.h, 104.0F);
    const std::vector<float> b = s.d.boundaries(true);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_NEAR(b[0], 33.0F, kTol);
    EXPECT_NEAR(b[1], 74.25F, kTol);
    EXPECT_NEAR(b[2], 198.0F, kTol);
    // The dimension line shows each layer's thickness.
    EXPECT_NE(s.d.text(mmasli_text(0.1F, 1).text), nullptr);
    EXPECT_NE(s.d.text(mmasli_text(0.3F, 1).text), nullptr);
    // Layer 1 is hatched, layer 2 not: every hatch line lies in band 1.
    EXPECT_GT(s.d.hatch_lines(), 0);
    for (const Segment& g : s.d.segments)
        if (g.pen == 1 && g.oblique()) {
            EXPECT_LE(std::max(g.x1, g.x2), 74.25F + kTol);
        }
    // Layer numbers over the middle of their bands, the face labels beside.
    ASSERT_NE(s.d.text(" 1"), nullptr);
    EXPECT_NEAR(s.d.text(" 1")->x, 33.0F + 41.25F / 2.0F - 4.0F, kTol);
    ASSERT_NE(s.d.text("innen"), nullptr);
    EXPECT_NEAR(s.d.text("innen")->x, 33.0F - 14.0F, kTol);
    ASSERT_NE(s.d.text("au\xE1" "en"), nullptr);
    EXPECT_NEAR(s.d.text("au\xE1" "en")->x, 198.0F + 2.0F, kTol);
}

TEST_F(SketchTest, FaceLabelsNameTheFacesTheCurveTakes) {
    struct Case {
        bool order;
        int32_t t1, t2;
        bool left_inside;
    };
    const Case cases[] = {{true, 20, -10, true}, {true, -10, 20, false}, {false, 20, -10, false}, {false, -10, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.order) + " " + std::to_string(c.t1) + " " + std::to_string(c.t2));
        component(1, {{"Putz", 0.10F, 0.7F, 0}, {"Ziegel", 0.30F, 0.8F, 0}}, KALO::kKindSketchTemp);
        if (!c.order) kalo.type_bits(1) &= ~KALO::kTypeOrder;
        kalo.side_temp(1, 1) = c.t1;
        kalo.side_temp(1, 2) = c.t2;
        const Drawn s = draw(1, -1);
        const Placed* innen = s.d.text("innen");
        ASSERT_NE(innen, nullptr);
        EXPECT_EQ(innen->x < s.x, c.left_inside);
        // The inside resistance's arc, 8 wide, stands at the inside face.
        const auto inside = std::find_if(s.d.arcs.begin(), s.d.arcs.end(), [](const Arc& a) { return a.v[3] == 8.0F; });
        ASSERT_NE(inside, s.d.arcs.end());
        EXPECT_NEAR(inside->v[1], c.left_inside ? s.x - 8.0F : s.x + s.w + 8.0F, kTol);
    }
}

TEST_F(SketchTest, TheWallInBothLayouts) {
    component(1, kWall, kAllOptions);
    const Drawn wall = draw(1, -1);
    // The text column moves the wall to x 134, width 72.
    EXPECT_FLOAT_EQ(wall.x, 134.0F);
    EXPECT_FLOAT_EQ(wall.w, 72.0F);
    EXPECT_EQ(wall.d.boundaries(true).size(), kWall.size() + 1);
    for (int32_t l = 1; l <= 6; ++l) {
        const std::string row = fmt_line("(I2)", l) + " - " + kalo.layer_text(1, l).str().substr(0, 25);
        ASSERT_NE(wall.d.text(row), nullptr) << row;
        EXPECT_NEAR(wall.d.text(row)->y, 140.0F - 5.0F - 7.0F * static_cast<float>(l), kTol);
    }
    EXPECT_EQ(wall.d.curve_arcs(), 2);
    EXPECT_EQ(wall.d.curve_segments(), 6);

    // The same build-up stacked: layer 1 on top. In a drawing file the band
    // is set in by 5 below and 1 above, curve or not.
    kalo.kind_flags(1) = (kalo.kind_flags(1) & ~KALO::kKindWall) | KALO::kKindCeiling;
    const Drawn ceiling = draw(1, -2);
    EXPECT_FLOAT_EQ(ceiling.x, 118.0F + 16.0F);
    EXPECT_FLOAT_EQ(ceiling.w, 95.0F - 16.0F);
    EXPECT_FLOAT_EQ(ceiling.y, 40.0F);
    EXPECT_FLOAT_EQ(ceiling.h, 104.0F);
    std::vector<float> b = ceiling.d.boundaries(false);
    ASSERT_EQ(b.size(), kWall.size() + 1);
    // From the bottom (boundary 7) up: the last layer, 0.02 m, lowest.
    const float s = 104.0F / 0.455F;
    EXPECT_NEAR(b.front(), 40.0F, kTol);
    EXPECT_NEAR(b[1], 40.0F + 0.02F * s, 0.02F);
    EXPECT_NEAR(b.back(), 144.0F, kTol);
    const Placed* top = ceiling.d.text(" 1");
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(top->x, 134.0F + 79.0F + 2.0F, kTol);
    EXPECT_NEAR(top->y, 144.0F - 0.015F * s / 2.0F - 1.5F, 0.02F);
    EXPECT_EQ(ceiling.d.curve_arcs(), 2);
    EXPECT_GT(ceiling.d.hatch_lines(), 0);
    // The dimension line's texts run up the line; the axis and the
    // temperature column after it are written upright.
    ASSERT_NE(ceiling.d.text(mmasli_text(0.1F, 1).text), nullptr);
    EXPECT_NE(ceiling.d.text(mmasli_text(0.1F, 1).text)->angle, 0.0F);
    for (const char* upright : {"  10", " -10", "  20", "   0", " 18.9"}) {
        ASSERT_NE(ceiling.d.text(upright), nullptr) << upright;
        EXPECT_EQ(ceiling.d.text(upright)->angle, 0.0F) << upright;
    }
}

TEST_F(SketchTest, TheCurveZeroLineAndTicksFollowTheLowerTemperature) {
    struct Case {
        int16_t t_out;
        float zero_share;      // where 0 degrees lies in the curve's span
        float ten_share;       // where the 10 tick lies
        int32_t ticks;
    };
    // -10 to 20: the zero line a third up, a tick at 10 and none at 0 or 20.
    // -12.5 to 20: ticks at -10 and 10, the 10 22.5 degrees above the lower
    // design temperature, where the curve puts 10 degrees.
    for (const Case& t : {Case{-100, 10.0F / 30.0F, 20.0F / 30.0F, 1}, Case{-125, 12.5F / 32.5F, 22.5F / 32.5F, 2}}) {
        SCOPED_TRACE(t.t_out);
        component(1, {{"Putz", 0.10F, 0.7F, 0}, {"Ziegel", 0.30F, 0.8F, 0}}, KALO::kKindSketchTemp);
        kalo.climate(1, KALO::kClimOutTemp) = t.t_out;
        const Drawn s = draw(1, -1);
        const float span = s.h - 20.0F;
        const Placed* zero = s.d.text("   0");
        ASSERT_NE(zero, nullptr);
        EXPECT_NEAR(zero->y + 1.5F, s.y + 10.0F + span * t.zero_share, 0.02F);
        const Placed* ten = s.d.text("  10");
        ASSERT_NE(ten, nullptr);
        EXPECT_NEAR(ten->y + 1.5F, s.y + 10.0F + span * t.ten_share, 0.02F);
        // The tick lines (dashed, from x - 18 to x - 5).
        EXPECT_EQ(s.d.count([&](const Segment& g) {
            return g.horizontal() && g.type == 4 && near(std::min(g.x1, g.x2), s.x - 18.0F) &&
                   near(std::max(g.x1, g.x2), s.x - 5.0F);
        }), t.ticks);
        // The air lines carry the design temperatures, cut towards zero.
        EXPECT_NE(s.d.text("  20"), nullptr);
        EXPECT_NE(s.d.text(" -10"), nullptr);
    }
}

TEST_F(SketchTest, AVentilatedAirLayerStepsByItsOwnResistance) {
    component(1,
              {{"Putz", 0.015F, 0.7F, 0}, {"Mauerwerk", 0.24F, 0.8F, 2}, {"Luft", 0.04F, 1.0F, 0, true},
               {"Schalung", 0.02F, 0.13F, 3}},
              KALO::kKindSketchTemp);
    const Drawn s = draw(1, -1);
    // R_se' is 0 and R takes R_se: s_R = (h - 20) / (R_si + R + R_se).
    const float r_sum = 0.13F + kalo.comp_value(1, KALO::kR) + 0.04F;
    const float s_r = (s.h - 20.0F) / r_sum;
    std::vector<Segment> curve;
    for (const Segment& g : s.d.segments)
        if (g.pen == 4 && g.oblique()) curve.push_back(g);
    // From the right: the cladding behind the air layer counts nothing and
    // runs flat; then the air layer, the masonry and the plaster.
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_NEAR(std::fabs(curve[0].y2 - curve[0].y1), 0.08F * s_r, 0.02F);
    // The outside arc (width 5) has no height.
    const auto outside = std::find_if(s.d.arcs.begin(), s.d.arcs.end(), [](const Arc& a) { return a.v[0] == 2.0F && a.v[3] == 5.0F; });
    ASSERT_NE(outside, s.d.arcs.end());
    EXPECT_EQ(outside->v[4], 0.0F);
}

TEST_F(SketchTest, WhatCannotBeScaledIsLeftOutNeverDrawnFromNaN) {
    struct Case {
        const char* what;
        std::function<void()> set;
        bool bands;
    };
    const std::vector<Case> cases{
        {"no layers", [] { kalo.layer_count(1) = 0; }, false},
        {"layers of no thickness",
         [] {
             for (int32_t l = 1; l <= 6; ++l) kalo.layer_value(1, l, KALO::kLvThickness) = 0.0F;
         },
         false},
        {"a thickness that is not a number", [] { kalo.layer_value(1, 2, KALO::kLvThickness) = NAN; }, false},
        {"equal design temperatures", [] { kalo.climate(1, KALO::kClimOutTemp) = 200; }, true},
        {"no resistances", [] {
             kalo.comp_value(1, KALO::kRsi) = 0.0F;
             kalo.comp_value(1, KALO::kR) = 0.0F;
             kalo.comp_value(1, KALO::kRse) = 0.0F;
         }, true},
    };
    for (const int32_t mode : {-1, -2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mode == -1 ? " (wall)" : " (ceiling)"));
            component(1, kWall, kAllOptions, mode == -1 ? KALO::kKindWall : KALO::kKindCeiling);
            c.set();
            const std::string bytes_before = listing();
            ASSERT_EQ(open_unit(comdru.default_list_unit, listing_, OpenStatus::Unknown, Form::Formatted,
                                Access::Append, 0), 0);
            const Drawn s = draw(1, mode);
            const std::string bytes = testfiles::slurp(root() / "PLAN" / s.name);
            for (const char* bad : {"nan", "NaN", "inf", "Inf"}) EXPECT_EQ(bytes.find(bad), std::string::npos) << bad;
            EXPECT_EQ(s.d.curve_arcs(), 0);
            EXPECT_EQ(s.d.curve_segments(), 0);
            EXPECT_EQ(s.d.text("  10"), nullptr) << "no ticks";
            EXPECT_EQ(!s.d.boundaries(mode == -1).empty(), c.bands);
            EXPECT_EQ(s.d.hatch_lines() > 0, c.bands);
            // The faces stay labelled, and the drawing is placed as always.
            EXPECT_NE(s.d.text("innen"), nullptr);
            EXPECT_NE(listing().find(s.name), std::string::npos);
            ASSERT_EQ(open_unit(comdru.default_list_unit, listing_, OpenStatus::Unknown, Form::Formatted,
                                Access::Append, 0), 0);
        }
    }
}

TEST_F(SketchTest, PatternsHatchAsTheirCodesSay) {
    struct Case {
        int32_t pattern;
        int32_t lines;     // in a 20 by 10 rectangle
        int32_t rising;    // lines rising to the right
        int32_t dashed;
        int32_t after;     // the pattern variable afterwards
    };
    // Spacing 5 gives 5 lines (5 to 25 along the 30 of width + height),
    // spacing 2.5 gives 11; pattern 6 draws 11 rising and 11 falling and
    // leaves 4; patterns outside 0 to 6 draw nothing.
    const Case cases[] = {{0, 0, 0, 0, 0},   {1, 5, 5, 0, 1},    {2, 11, 11, 0, 2}, {3, 5, 0, 0, 3},
                          {4, 11, 0, 0, 4},  {5, 11, 11, 5, 5},  {6, 22, 11, 0, 4}, {7, 0, 0, 0, 7},
                          {-1, 0, 0, 0, -1}, {255, 0, 0, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        Metini(11, "C:\\HATCH.MET", 12, 0.0F, 0.0F, 0.0F, 0.0F);
        int32_t p = c.pattern;
        Kzzhlp({10.0F, 30.0F}, {40.0F, 50.0F}, p);
        Mpen(2);
        Metend();
        Metafile m;
        ASSERT_EQ(metafile_read("C:\\HATCH.MET", m), 0);
        const Drawing d = follow(m);
        EXPECT_EQ(static_cast<int32_t>(d.segments.size()), c.lines);
        EXPECT_EQ(d.count([](const Segment& g) { return (g.x2 - g.x1) * (g.y2 - g.y1) > 0.0F; }), c.rising);
        EXPECT_EQ(d.count([](const Segment& g) { return g.type == 4; }), c.dashed);
        for (const Segment& g : d.segments) {
            for (const float x : {g.x1, g.x2}) EXPECT_TRUE(x >= 10.0F - kTol && x <= 30.0F + kTol) << x;
            for (const float y : {g.y1, g.y2}) EXPECT_TRUE(y >= 40.0F - kTol && y <= 50.0F + kTol) << y;
        }
        EXPECT_EQ(p, c.after);
        EXPECT_EQ(metcom.line_type, 1);
    }
    // An empty or turned rectangle draws nothing, a huge one a bounded number.
    Metini(11, "C:\\HATCH.MET", 12, 0.0F, 0.0F, 0.0F, 0.0F);
    int32_t p = 2;
    Kzzhlp({30.0F, 10.0F}, {40.0F, 50.0F}, p);
    Kzzhlp({10.0F, 10.0F}, {40.0F, 50.0F}, p);
    Kzzhlp({0.0F, 1.0e30F}, {0.0F, 1.0e30F}, p);
    Metend();
    Metafile m;
    ASSERT_EQ(metafile_read("C:\\HATCH.MET", m), 0);
    EXPECT_EQ(follow(m).segments.size(), 4096u);
}

TEST_F(SketchTest, TheLegendShowsTheSevenPatterns) {
    Metini(11, "C:\\LEGEND.MET", 13, 0.0F, 0.0F, 0.0F, 0.0F);
    Kzzleg();
    Metend();
    Metafile m;
    ASSERT_EQ(metafile_read("C:\\LEGEND.MET", m), 0);
    const Drawing d = follow(m);
    ASSERT_FALSE(d.texts.empty());
    EXPECT_EQ(d.texts.front().text, msktxt(1).str().substr(0, 9));
    EXPECT_NEAR(d.texts.front().x, 177.0F, kTol);
    for (int32_t p = 0; p <= 6; ++p) {
        SCOPED_TRACE(p);
        const float top = 129.0F - 15.0F * static_cast<float>(p);
        const Placed* number = d.text(std::to_string(p));
        ASSERT_NE(number, nullptr);
        EXPECT_NEAR(number->x, 163.0F, kTol);
        EXPECT_NEAR(number->y, top - 6.0F, kTol);
        const int32_t hatch = d.count([&](const Segment& g) {
            return g.oblique() && std::min(g.y1, g.y2) >= top - 8.0F - kTol && std::max(g.y1, g.y2) <= top + kTol;
        });
        EXPECT_EQ(hatch > 0, p != 0);
    }
}

TEST_F(SketchTest, TheSketchHatchesACopyOfEachStoredPattern) {
    component(1, kWall, kAllOptions);
    const KALO before = kalo;
    draw(1, -1);
    for (int32_t l = 1; l <= 6; ++l) EXPECT_EQ(kalo.pattern(1, l), before.pattern(1, l)) << l;
    EXPECT_EQ(kalo.pattern(1, 3), 6);
}

TEST_F(SketchTest, TheDatabaseComponentIsTitledByItsName) {
    component(1, kWall, 0);
    float x = 20.0F, y = 20.0F, w = 200.0F, h = 120.0F;
    const int32_t database = -1, wall = -1;
    Kln1zz(x, y, w, h, database, wall);
    // The bare file name: the drawing lies in the current folder.
    Metafile m;
    ASSERT_EQ(metafile_read("C:\\dat0007.101", m), 0);
    const Drawing d = follow(m);
    ASSERT_FALSE(d.texts.empty());
    const Placed& title = d.texts.front();
    EXPECT_EQ(title.text.size(), 56u);
    EXPECT_EQ(title.text.substr(33, 23), kalo.comp_name(1).str());
    EXPECT_NEAR(title.x, 35.0F, kTol);
    EXPECT_NEAR(title.y, 155.0F, kTol);
    const std::string list = listing();
    EXPECT_NE(list.find("\\  25   0  11dat0007.101\r\n"), std::string::npos) << list;
}

TEST_F(SketchTest, RefusedCallsDrawAndWriteNothing) {
    component(1, kWall, kAllOptions);
    struct Case {
        int32_t c, mode;
        int16_t counter;
    };
    // Components outside 1 to 50, modes other than 1 and 2, and the last
    // drawing number used up.
    for (const Case& c : {Case{0, -1, 0}, Case{51, -1, 0}, Case{1, 0, 0}, Case{1, -3, 0}, Case{1, 3, 0}, Case{1, -1, 899}}) {
        SCOPED_TRACE(std::to_string(c.c) + " " + std::to_string(c.mode));
        compos.ints[0] = c.counter;
        float x = 20.0F, y = 20.0F, w = 200.0F, h = 120.0F;
        Kln1zz(x, y, w, h, c.c, c.mode);
        EXPECT_EQ(x, 20.0F);
        EXPECT_EQ(w, 200.0F);
    }
    EXPECT_TRUE(fs::is_empty(root() / "PLAN"));
    EXPECT_EQ(listing(), "");
}

TEST_F(SketchTest, OnTheScreenTheListingStaysOpenAndUntouched) {
    install_font();
    // The listing on unit 10, the unit the sketch screen names.
    close_unit(comdru.default_list_unit);
    ASSERT_EQ(comdru.default_list_unit, unit_list);
    ASSERT_EQ(open_unit(unit_list, listing_, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0), 0);
    EXPECT_EQ(Fnwz7(5, "vorne"), 0);
    component(1, kWall, kAllOptions);
    for (const int32_t mode : {1, 2}) {
        float x = 20.0F, y = 35.0F, w = 200.0F, h = 110.0F;
        Kln1zz(x, y, w, h, 1, mode);
        EXPECT_EQ(metcom.screen, 1);
        if (mode == 2) {
            // With the curve the screen keeps the axis's room.
            EXPECT_FLOAT_EQ(y, 35.0F);
            EXPECT_FLOAT_EQ(x, 36.0F);
        }
    }
    EXPECT_GT(lit_pixels(), 1000);
    EXPECT_TRUE(fs::is_empty(root() / "PLAN"));
    EXPECT_NE(find_unit(unit_list), nullptr);
    EXPECT_EQ(Fnwz7(6, "hinten"), 0);
    EXPECT_EQ(listing(), "vorne\r\nhinten\r\n");
    // Without the curve the stacked layers take the axis's room.
    kalo.kind_flags(1) &= ~KALO::kKindSketchTemp;
    float x = 20.0F, y = 35.0F, w = 200.0F, h = 110.0F;
    Kln1zz(x, y, w, h, 1, 2);
    EXPECT_FLOAT_EQ(y, 20.0F);
    EXPECT_FLOAT_EQ(h, 130.0F);
}

// The drawings of the wall in both layouts with every option, drawn by the
// picture viewer, for a look at them.
TEST_F(SketchTest, TheDrawingsAreWrittenAsPictures) {
    install_font();
    screen_destroy();
    ASSERT_EQ(screen_setup_default(960, 750, 0), 0);
    fs::copy_file(plottest::source_dir() / "data" / "BCONF", root() / "bconf", fs::copy_options::overwrite_existing);
    component(1, kWall, kAllOptions);
    kalo.comp_name(2) = kalo.comp_name(1);
    component(2, kWall, kAllOptions, KALO::kKindCeiling);
    const fs::path out = fs::path(SKD_BUILD_DIR) / "pictures";
    fs::create_directories(out);
    for (const int32_t c : {1, 2}) {
        const Drawn s = draw(c, c == 1 ? -1 : -2);
        surface()->clear(palette_rgb(15));
        EXPECT_EQ(ShowPicture("PLAN\\" + s.name), 0);
        EXPECT_TRUE(write_png(*surface(), out / (c == 1 ? "sketch_wall.png" : "sketch_ceiling.png")));
    }
}

}  // namespace
