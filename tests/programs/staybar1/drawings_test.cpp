// The bracing drawings: the drawing files read back by a small reader of
// this test's own (not the framework's metafile reader) and followed into
// segments and placed texts; the number picture; the dimension chain; the
// rotation that keeps the character size; pictures of both drawings.
#include "programs/staybar1/drawings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "framework/plot/mplot.h"
#include "framework/plot/picture.h"
#include "framework/plot/plot_fixture.h"
#include "incl/metcom.h"
#include "platform/qwin/png.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

struct Segment {
    float x1, y1, x2, y2;
    int32_t pen, type;
    bool oblique() const { return std::fabs(x1 - x2) > 0.01F && std::fabs(y1 - y2) > 0.01F; }
    bool vertical() const { return std::fabs(x1 - x2) <= 0.01F && std::fabs(y1 - y2) > 0.01F; }
};
struct Placed {
    std::string text;
    float x, y, angle;
};
struct SizeRecord {
    float width, height, angle;
};
struct Drawing {
    std::vector<Segment> segments;
    std::vector<Placed> texts;
    std::vector<SizeRecord> sizes;
    std::vector<std::array<float, 3>> circles;  // centre and radius of each arc
    bool complete = false;  // the header and every record's lines were there

    const Placed* text(std::string_view t) const {
        for (const Placed& p : texts)
            if (p.text == t) return &p;
        return nullptr;
    }
    int32_t count(auto pred) const { return static_cast<int32_t>(std::count_if(segments.begin(), segments.end(), pred)); }
};

std::vector<float> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<float> v;
    std::string w;
    while (in >> w) v.push_back(std::stof(w));
    return v;
}

// Reads the metafile: the two header lines, then an opcode line and the
// lines that opcode has (text 8: count and text; 13, 14, 91, 140: one
// integer; 67: none; any other: one value line).
Drawing read_drawing(const fs::path& p) {
    std::vector<std::string> lines;
    const std::string bytes = testfiles::slurp(p);
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t e = bytes.find("\r\n", at);
        if (e == std::string::npos) e = bytes.size();
        lines.push_back(bytes.substr(at, e - at));
        at = e + 2;
    }
    Drawing d;
    if (lines.size() < 2 || lines[0] != "ANFANG METAFILE") return d;
    float x = 0, y = 0, angle = 0;
    int32_t pen = 1, type = 1;
    std::size_t at = 2;
    const auto next = [&]() -> const std::string* { return at < lines.size() ? &lines[at++] : nullptr; };
    while (const std::string* op_line = next()) {
        const int32_t op = std::stoi(*op_line);
        if (op == 67) continue;
        const std::string* l = next();
        if (l == nullptr) return d;
        if (op == 8) {
            const int32_t n = std::stoi(*l);
            const std::string* t = next();
            if (t == nullptr) return d;
            d.texts.push_back({t->substr(0, static_cast<std::size_t>(n)), x, y, angle});
            continue;
        }
        if (op == 13 || op == 14 || op == 91 || op == 140) {
            if (op == 13) pen = std::stoi(*l);
            if (op == 14) type = std::stoi(*l);
            continue;
        }
        const std::vector<float> v = numbers(*l);
        switch (op) {
        case 4: x = v.at(0), y = v.at(1); break;
        case 6: d.segments.push_back({x, y, v.at(0), v.at(1), pen, type}), x = v[0], y = v[1]; break;
        case 5: d.segments.push_back({x, y, x + v.at(0), y + v.at(1), pen, type}), x += v[0], y += v[1]; break;
        case 7: x += v.at(0), y += v.at(1); break;
        case 9: angle = v.at(2), d.sizes.push_back({v[0], v[1], v[2]}); break;
        case 15: d.circles.push_back({v.at(1), v.at(2), v.at(3)}); break;
        default: break;
        }
    }
    d.complete = true;
    return d;
}

constexpr float kPi = std::numbers::pi_v<float>;

class DrawingTest : public plottest::PlotTest {
protected:
    // Draws into C:\NAME on unit 11 and reads the file back.
    template <typename F>
    Drawing draw(std::string_view name, F&& routine) {
        const Text<80> path(name);
        int32_t status = -1;
        routine(11, path, static_cast<int32_t>(name.size()), status);
        EXPECT_EQ(status, 0);
        Drawing d = read_drawing(root() / std::string(name));
        EXPECT_TRUE(d.complete) << name;
        return d;
    }
    Drawing section(const SectionRecord& r, std::string_view name = "PROFIL.M") {
        return draw(name, [&r](const int32_t& u, const Text<80>& p, const int32_t& n, int32_t& s) { Profil(u, p, n, s, r); });
    }
    Drawing bracing(const BracingRecord& r, std::string_view name = "SYSTEM.M") {
        return draw(name, [&r](const int32_t& u, const Text<80>& p, const int32_t& n, int32_t& s) { Staybar(u, p, n, s, r); });
    }
    // A system of equal fields of length a (m fields, height h) in mode.
    static BracingRecord system(int32_t m, float a, float h, float mode) {
        BracingRecord r{};
        r[0] = static_cast<float>(m);
        r[1] = mode;
        r[9] = h;
        for (int32_t i = 1; i <= m; ++i) r[static_cast<std::size_t>(9 + i)] = a;
        return r;
    }
};

TEST(NumberPicture, WebThicknessDropsATrailingZeroAndKeepsALeadingOne) {
    EXPECT_EQ(staybar_thickness_text(10.0F), "10");
    EXPECT_EQ(staybar_thickness_text(7.5F), "7.5");
    EXPECT_EQ(staybar_thickness_text(0.5F), "0.5");
}

TEST_F(DrawingTest, SectionIsAsWideAsTheWiderFlangeAndDimensionsBoth) {
    // h, b1, t1, b2, t2, s
    const Drawing d = section({400.0F, 200.0F, 20.0F, 300.0F, 30.0F, 7.5F});
    EXPECT_FLOAT_EQ(metcom.world_x1, -150.0F);
    EXPECT_FLOAT_EQ(metcom.world_x2, 150.0F);
    EXPECT_NE(d.text("200"), nullptr);
    EXPECT_NE(d.text("300"), nullptr);
    // Two circles over the web's edges, 2 below the label.
    const Placed* web = d.text("7.5");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(std::count_if(d.circles.begin(), d.circles.end(),
                            [web](const auto& c) { return std::fabs(c[1] - (web->y - 2.0F)) < 0.01F && c[2] == 0.4F; }),
              2);
    // Three rectangles in pen 3, three centre lines in line type 5.
    EXPECT_EQ(d.count([](const Segment& s) { return s.pen == 3 && s.type == 1 && s.vertical(); }), 6);
    EXPECT_EQ(d.count([](const Segment& s) { return s.type == 5; }), 3);
    // The top chain lies above the bottom one.
    EXPECT_GT(d.text("200")->y, d.text("300")->y);
    // The vertical chain at the left: the flange thicknesses and the web.
    for (const char* t : {"20", "30", "350", "400"}) {
        const Placed* p = d.text(t);
        ASSERT_NE(p, nullptr) << t;
        EXPECT_LT(p->x, d.text("200")->x) << t;
    }
}

TEST_F(DrawingTest, EqualPostForcesTurnTheDiagonalsAtTheMiddle) {
    BracingRecord r = system(2, 3000.0F, 2000.0F, 2.0F);
    r[50] = r[51] = r[52] = 10.0F;
    const Drawing d = bracing(r);
    std::vector<Segment> diagonals;
    // The first oblique lines (the dimension chains follow).
    for (const Segment& s : d.segments)
        if (s.oblique() && s.pen == 3 && diagonals.size() < 2) diagonals.push_back(s);
    ASSERT_EQ(diagonals.size(), 2U);
    // Field 1 from bottom right to top left, field 2 from bottom left to
    // top right.
    EXPECT_GT(diagonals[0].x1, diagonals[0].x2);
    EXPECT_LT(diagonals[0].y1, diagonals[0].y2);
    EXPECT_LT(diagonals[1].x1, diagonals[1].x2);
    EXPECT_LT(diagonals[1].y1, diagonals[1].y2);
    EXPECT_FALSE(staybar_diagonal_rises(r, 1));
    EXPECT_TRUE(staybar_diagonal_rises(r, 2));
    // Rising post forces turn it the other way.
    r[51] = 20.0F;
    EXPECT_FALSE(staybar_diagonal_rises(r, 1));
    EXPECT_TRUE(staybar_diagonal_rises(r, 2));
    r[51] = 5.0F;
    EXPECT_TRUE(staybar_diagonal_rises(r, 1));
    EXPECT_FALSE(staybar_diagonal_rises(r, 2));
}

TEST_F(DrawingTest, ForcesAreLabelledAlongPostsAndDiagonals) {
    BracingRecord r = system(2, 3000.0F, 2000.0F, 2.0F);
    r[30] = 12.5F, r[31] = 7.25F;
    r[50] = 1.0F, r[51] = 2.0F, r[52] = 3.0F;
    const Drawing d = bracing(r);
    for (const char* t : {"   1.0", "   2.0", "   3.0"}) {
        const Placed* p = d.text(t);
        ASSERT_NE(p, nullptr) << t;
        EXPECT_FLOAT_EQ(p->angle, kPi / 2.0F) << t;
    }
    const float slope = std::atan2(2000.0F, 3000.0F);
    ASSERT_NE(d.text("  12.5"), nullptr);
    ASSERT_NE(d.text("   7.3"), nullptr);
    // Rising post forces: both diagonals fall to the right.
    EXPECT_NEAR(d.text("  12.5")->angle, -slope, 1e-5);
    EXPECT_NEAR(d.text("   7.3")->angle, -slope, 1e-5);
}

// The labels are filled as the listing fills its pictures: a force that is
// no number, or too wide for the picture, shows as stars.
TEST_F(DrawingTest, ForcesTheLabelCannotHoldShowAsStars) {
    BracingRecord r = system(2, 3000.0F, 2000.0F, 2.0F);
    r[30] = std::nanf(""), r[31] = -0.5F;
    r[50] = 1.0e9F, r[51] = std::numeric_limits<float>::infinity(), r[52] = 0.5F;
    const Drawing d = bracing(r);
    int32_t stars = 0;
    for (const Placed& p : d.texts) stars += p.text == "******" ? 1 : 0;
    EXPECT_EQ(stars, 3);
    EXPECT_NE(d.text("  -0.5"), nullptr);
    EXPECT_NE(d.text("   0.5"), nullptr);
}

TEST_F(DrawingTest, OneFieldHasNoInnerPostAndATwoPointChain) {
    const Drawing d = bracing(system(1, 4000.0F, 1500.0F, 1.0F));
    // The frame's two end posts only.
    EXPECT_EQ(d.count([](const Segment& s) { return s.pen == 3 && s.type == 1 && s.vertical(); }), 2);
    // Both diagonals crossed, in pen 1.
    EXPECT_EQ(d.count([](const Segment& s) { return s.oblique() && s.pen == 1; }), 2);
    EXPECT_NE(d.text("4000"), nullptr);
    EXPECT_NE(d.text("1500"), nullptr);
    for (const char* t : {"D 1", "D 2", " 1", "Z 1"}) EXPECT_NE(d.text(t), nullptr) << t;
    EXPECT_EQ(d.text("D 3"), nullptr);
}

TEST_F(DrawingTest, AFieldCountTheRecordCannotHoldDrawsNothing) {
    for (const float m : {0.0F, -1.0F, 21.0F, 1.0e9F, std::nanf("")}) {
        BracingRecord r = system(1, 1000.0F, 1000.0F, 1.0F);
        r[0] = m;
        int32_t status = 0;
        Staybar(11, Text<80>("BAD.M"), 5, status, r);
        EXPECT_EQ(status, 1) << m;
        EXPECT_FALSE(fs::exists(root() / "BAD.M")) << m;
    }
}

// Dimensions the module should never give still make whole drawings with
// finite numbers.
TEST_F(DrawingTest, OddDimensionsStillMakeWholeFiniteDrawings) {
    const float nan = std::nanf("");
    const SectionRecord sections[] = {
        {0.0F, 200.0F, 10.0F, 200.0F, 10.0F, 8.0F},    // no height
        {300.0F, 0.0F, 10.0F, 0.0F, 10.0F, 8.0F},      // no flanges
        {300.0F, -200.0F, 10.0F, 100.0F, 10.0F, -8.0F},
        {100.0F, 200.0F, 80.0F, 200.0F, 80.0F, 8.0F},  // t1 + t2 > h
        {nan, 200.0F, 10.0F, 200.0F, 10.0F, 1.0e30F},
    };
    int32_t k = 0;
    for (const SectionRecord& r : sections) {
        const std::string name = "ODD" + std::to_string(++k) + ".M";
        section(r, name);
        const std::string bytes = testfiles::slurp(root() / name);
        for (const char* bad : {"nan", "NaN", "inf", "Inf"}) EXPECT_EQ(bytes.find(bad), std::string::npos) << name << bad;
    }
    for (const float a : {0.0F, -500.0F, nan}) {
        BracingRecord r = system(3, 1000.0F, 800.0F, 2.0F);
        r[11] = a;
        const std::string name = "ODD" + std::to_string(++k) + ".M";
        bracing(r, name);
        const std::string bytes = testfiles::slurp(root() / name);
        for (const char* bad : {"nan", "NaN", "inf", "Inf"}) EXPECT_EQ(bytes.find(bad), std::string::npos) << name << bad;
    }
    bracing(system(2, 1000.0F, 0.0F, 1.0F), "FLAT.M");
}

TEST_F(DrawingTest, ChainTakesCoordinatesOnceWithinAHundredth) {
    const Text<80> path("CHAIN.M");
    Metini(11, path.view(), 7, 1.0F, 1.0F, 1.0F, 1.0F);
    Mwscal(0.0F, 100.0F, 0.0F, 100.0F, metcom.xmin, metcom.xmax, metcom.ymin, metcom.ymax, 0);
    const std::array<float, 8> points{0.0F, 0.0F, 40.0F, 5.0F, 40.005F, 9.0F, 100.0F, 0.0F};
    Mwmasl(points, 4, 0, -15.0F, 0.0F, 2);
    Metend();
    const Drawing d = read_drawing(root() / "CHAIN.M");
    EXPECT_NE(d.text("40"), nullptr);
    EXPECT_NE(d.text("60"), nullptr);
    EXPECT_EQ(d.texts.size(), 2U);  // 40.005 joined 40
}

TEST_F(DrawingTest, RotationKeepsWidthAndHeightOfTheCharacters) {
    const Text<80> path("TURN.M");
    Metini(11, path.view(), 6, 1.0F, 1.0F, 1.0F, 1.0F);
    Mcsize(2.35F, 2.0F, 0.0F);
    Msetwi(kPi / 2.0F);
    Metend();
    const Drawing d = read_drawing(root() / "TURN.M");
    ASSERT_GE(d.sizes.size(), 2U);
    const SizeRecord& before = d.sizes[d.sizes.size() - 2];
    const SizeRecord& after = d.sizes.back();
    EXPECT_FLOAT_EQ(after.width, before.width);
    EXPECT_FLOAT_EQ(after.height, before.height);
    EXPECT_NEAR(after.angle, kPi / 2.0F, 1e-6);
    EXPECT_FLOAT_EQ(metcom.char_width, 2.35F);
    EXPECT_FLOAT_EQ(metcom.char_height, 2.0F);
}

// Both drawings of the demo position through the picture viewer, for a look.
TEST_F(DrawingTest, TheDrawingsAreWrittenAsPictures) {
    install_font();
    screen_destroy();
    ASSERT_EQ(screen_setup_default(960, 750, 0), 0);
    fs::copy_file(plottest::source_dir() / "data" / "BCONF", root() / "bconf", fs::copy_options::overwrite_existing);
    const fs::path out = fs::path(SKD_BUILD_DIR) / "pictures";
    fs::create_directories(out);
    section({300.0F, 200.0F, 15.0F, 200.0F, 15.0F, 8.0F}, "DAT0001.101");
    BracingRecord r{};
    r[0] = 3, r[1] = 2, r[9] = 2500;
    r[10] = 3000, r[11] = 3000, r[12] = 2500;
    r[30] = 21.4F, r[31] = 8.9F, r[32] = 17.2F;
    r[50] = 18.0F, r[51] = 6.0F, r[52] = 6.0F, r[53] = 15.5F;
    bracing(r, "DAT0001.102");
    r[1] = 1;
    bracing(r, "DAT0001.103");
    for (const char* name : {"DAT0001.101", "DAT0001.102", "DAT0001.103"}) {
        surface()->clear(palette_rgb(15));
        EXPECT_EQ(ShowPicture(name), 0) << name;
        EXPECT_TRUE(write_png(*surface(), out / (std::string("staybar_") + name + ".png"))) << name;
    }
}

}  // namespace
