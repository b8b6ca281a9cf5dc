// Every page of sheets 1-5 in the order the form-sheet run draws them, kept
// in build/pictures/formsheet for the eye, with nothing missing.
#include <array>

#include "form_fixture.h"

namespace formsheet_test {
namespace {

class PicturesTest : public FormTest {};

TEST_F(PicturesTest, EveryPageDrawsWithNothingMissing) {
    struct Sheet {
        const char* name;
        float width;
        std::function<void(const Text<12>&)> draw;
    };
    const Sheet sheets[] = {
        {"blatt1_seite1", 172.0F, [](const Text<12>& m) { Kln_f3(m); }},
        {"blatt1_seite2", 172.0F, [](const Text<12>& m) { Kln_f4(m); }},
        {"blatt2_seite1", 172.0F, [](const Text<12>& m) { Kln_f5(m, 1); }},
        {"blatt2_seite2", 172.0F, [](const Text<12>& m) { Kln_f6(m); }},
        {"blatt3_seite1", 172.0F, [](const Text<12>& m) { Kln_f7(m); }},
        {"blatt3_seite2", 172.0F, [](const Text<12>& m) { Kln_f8(m); }},
        {"blatt4", 170.0F, [](const Text<12>& m) { Kaloa_f(1, m); }},
        {"blatt5", 170.0F, [](const Text<12>& m) { Kaloa_f(0, m); }},
    };
    const fs::path out = kBuild / "pictures" / "formsheet";
    fs::create_directories(out);
    for (const Sheet& s : sheets) {
        const int32_t number = next_;
        const Page p = draw(s.width, [&] { s.draw(masks_); });
        EXPECT_FALSE(p.segs.empty()) << s.name;
        EXPECT_FALSE(p.texts.empty()) << s.name;
        // The cells of a text's characters other than blanks in page
        // millimetres: left, base, right, top.
        const auto cells = [this](const Txt& t) {
            std::vector<std::array<double, 4>> out;
            const double w = t.cw * 2.8575 / char_scale_, h = t.ch * 2.8575 / char_scale_;
            for (std::size_t i = 0; i < t.text.size(); ++i) {
                const double left = t.x + static_cast<double>(i) * w;
                if (t.text[i] != ' ') out.push_back({left, t.y, left + w, t.y + h});
            }
            return out;
        };
        const auto said = [&](const Txt& t) { return std::string(s.name) + ": \"" + dos_to_utf8(t.text) + "\""; };
        // No character of a text stands on a tick box (a square of 5 mm).
        for (const Seg& bottom : p.segs) {
            const double bx = std::min(bottom.x1, bottom.x2), by = bottom.y1;
            if (!near(bottom.y1, bottom.y2) || !near(std::fabs(bottom.x2 - bottom.x1), 5.0)) continue;
            if (rules_at(p, bx, by, bx, by + 5.0, bottom.pen) + rules_at(p, bx + 5.0, by, bx + 5.0, by + 5.0, bottom.pen) <
                2)
                continue;
            for (const Txt& t : p.texts) {
                for (const auto& c : cells(t)) {
                    EXPECT_TRUE(c[2] <= bx + 0.05 || c[0] >= bx + 5.0 - 0.05 || c[3] <= by + 0.05 ||
                                c[1] >= by + 5.0 - 0.05)
                        << said(t) << " at x " << c[0] << " on the box at (" << bx << ", " << by << ")";
                }
            }
        }
        // No rule runs along the base of a caption's character, through its
        // cell or just over it, where the accents stand (one-character
        // marks stand close under their rules); no upright runs through it.
        for (const Seg& line : p.segs) {
            const bool across = near(line.y1, line.y2), upright = near(line.x1, line.x2);
            const double x1 = std::min(line.x1, line.x2), x2 = std::max(line.x1, line.x2);
            const double y1 = std::min(line.y1, line.y2), y2 = std::max(line.y1, line.y2);
            for (const Txt& t : p.texts) {
                if (t.n < 2) continue;
                for (const auto& c : cells(t)) {
                    if (across && y1 >= c[1] - 0.05 && y1 < c[3] + 0.7) {
                        EXPECT_TRUE(c[2] <= x1 + 0.05 || c[0] >= x2 - 0.05)
                            << said(t) << " at x " << c[0] << " on the rule at y " << y1;
                    }
                    if (upright && y2 > c[1] + 0.05 && y1 < c[3] - 0.05) {
                        EXPECT_TRUE(x1 <= c[0] + 0.05 || x1 >= c[2] - 0.05)
                            << said(t) << " at x " << c[0] << " on the upright at x " << x1;
                    }
                }
            }
        }
        // The characters of two captions do not meet (with a quarter of the
        // height below the base for the descenders); a caption drawn again
        // from its point with another pen overprints itself.
        for (std::size_t a = 0; a < p.texts.size(); ++a) {
            for (std::size_t b = a + 1; b < p.texts.size(); ++b) {
                if (p.texts[a].n < 2 || p.texts[b].n < 2) continue;
                if (near(p.texts[a].x, p.texts[b].x) && near(p.texts[a].y, p.texts[b].y)) continue;
                bool meet = false;
                for (const auto& u : cells(p.texts[a])) {
                    for (const auto& v : cells(p.texts[b])) {
                        const double du = (u[3] - u[1]) / 4, dv = (v[3] - v[1]) / 4;
                        meet = meet || (u[0] < v[2] - 0.05 && v[0] < u[2] - 0.05 && u[1] - du < v[3] - 0.05 &&
                                        v[1] - dv < u[3] - 0.05);
                    }
                }
                EXPECT_FALSE(meet) << said(p.texts[a]) << " and \"" << dos_to_utf8(p.texts[b].text) << "\"";
            }
        }
        // A line longer than a mask line is joined from two or three: its
        // parts meet at the join column and read on without a gap.
        for (const Txt& t : p.texts) {
            if (t.n <= 80) continue;
            const std::size_t first = t.text.find_first_not_of(' '), last = t.text.find_last_not_of(' ');
            if (first == std::string::npos) continue;
            EXPECT_EQ(t.text.substr(first, last - first + 1).find("  "), std::string::npos) << said(t);
        }
        fs::copy_file(drive_.root() / ("zeichnu." + std::to_string(number)), out / (std::string(s.name) + ".met"),
                      fs::copy_options::overwrite_existing);
    }
    EXPECT_TRUE(missing().empty()) << missing().front();
}

}  // namespace
}  // namespace formsheet_test
