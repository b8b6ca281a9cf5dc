// The fixture of the form-sheet tests: the thermal screen fixture (headless
// shell, scratch drive C: as the work folder with BCONF and the stroke font),
// the authored KLNAUS.MSK beside it, a drawing-file routine that numbers
// zeichnu.102 and up in the work folder, and the print list DRUCK.LST on the
// list unit. A page is drawn into its file and read back with a reader of the
// text metafile of its own, which maps the plot points to page millimetres.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/openan.h"
#include "framework/files/units.h"
#include "framework/plot/mplot.h"
#include "framework/project/plan.h"
#include "incl/comdru.h"
#include "incl/metcom.h"
#include "programs/kalon2/formsheet/pages.h"
#include "programs/thermal_screen/screen_fixture.h"

namespace formsheet_test {

namespace fs = std::filesystem;
using thermal_screen_test::kBuild;
using thermal_screen_test::kWorkFolder;

inline const fs::path kOutputMasks = kWorkFolder / "KLNAUS.MSK";

// One record of a metafile.
struct Rec {
    int32_t op = 0;
    std::vector<double> v;
    int32_t number = 0;  // pen, line type, mode, colour; the count of a text
    std::string text;
};
// A line drawn, in page millimetres, with its pen and line type.
struct Seg {
    double x1, y1, x2, y2;
    int32_t pen, type;
};
// A text drawn: its point in page millimetres, the character size record
// before it (plot units), its pen and count.
struct Txt {
    std::string text;
    double x, y, cw, ch;
    int32_t pen, n;
};
struct Page {
    std::vector<Rec> records;
    std::vector<Seg> segs;
    std::vector<Txt> texts;
    std::vector<Rec> arcs;
    double scale = 1.0;
    int32_t count(int32_t op) const {
        int32_t c = 0;
        for (const Rec& r : records) c += r.op == op ? 1 : 0;
        return c;
    }
};

inline std::vector<std::string> crlf_lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        out.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Reads a page drawn in a window page_width wide (the plot width 240 of the
// default configuration fills it); y is mapped about the centre of the plot
// area the page start widened downwards.
inline Page read_page(const std::string& bytes, double page_width) {
    Page p;
    p.scale = 240.0 / page_width;
    const double s = p.scale;
    const auto mx = [s](double u) { return u / s; };
    const auto my = [s](double v) { return (v + 18.0) / s + 128.0; };
    const std::vector<std::string> lines = crlf_lines(bytes);
    if (lines.size() < 2 || lines[0] != "ANFANG METAFILE") {
        ADD_FAILURE() << "no metafile header";
        return p;
    }
    std::size_t i = 2;
    const auto next = [&]() -> std::string {
        if (i >= lines.size()) {
            ADD_FAILURE() << "the file ends inside a record";
            return "0";
        }
        return lines[i++];
    };
    double x = 0, y = 0, cw = 0, ch = 0;
    int32_t pen = 1, type = 1;
    while (i < lines.size()) {
        Rec r;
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
                EXPECT_EQ(word.find_first_of("nNiI"), std::string::npos) << "not a number: " << word;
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
                p.segs.push_back({mx(x), my(y), mx(nx), my(ny), pen, type});
                x = nx, y = ny;
                break;
            }
            case 8: p.texts.push_back({r.text, mx(x), my(y), cw, ch, pen, r.number}); break;
            case 9: cw = r.v.at(0), ch = r.v.at(1); break;
            case 13: pen = r.number; break;
            case 14: type = r.number; break;
            case 15: p.arcs.push_back(r); break;
            default: break;
        }
        p.records.push_back(r);
    }
    return p;
}

inline constexpr double kMm = 0.001;
inline bool near(double a, double b, double tol = kMm) { return std::fabs(a - b) <= tol; }

// A rule between the two page points (either way round) with pen and type.
inline int32_t rules_at(const Page& p, double x1, double y1, double x2, double y2, int32_t pen, int32_t type = 1) {
    int32_t n = 0;
    for (const Seg& s : p.segs) {
        const bool same = near(s.x1, x1) && near(s.y1, y1) && near(s.x2, x2) && near(s.y2, y2);
        const bool back = near(s.x1, x2) && near(s.y1, y2) && near(s.x2, x1) && near(s.y2, y1);
        n += (same || back) && s.pen == pen && s.type == type ? 1 : 0;
    }
    return n;
}
// The texts drawn at the page point.
inline std::vector<Txt> texts_at(const Page& p, double x, double y) {
    std::vector<Txt> out;
    for (const Txt& t : p.texts) {
        if (near(t.x, x) && near(t.y, y)) out.push_back(t);
    }
    return out;
}
// A rectangle of four sides at (x, y), width by height, with the pen.
inline bool has_box(const Page& p, double x, double y, double w, double h, int32_t pen) {
    return rules_at(p, x, y, x + w, y, pen) >= 1 && rules_at(p, x + w, y, x + w, y + h, pen) >= 1 &&
           rules_at(p, x + w, y + h, x, y + h, pen) >= 1 && rules_at(p, x, y + h, x, y, pen) >= 1;
}
// The character size record of a field: width / n / 2.8575 and
// height / 2.8575, times the character scale (the plot area's larger side
// / 25.4).
inline void expect_field(const Txt& t, double width, double height, int32_t n, double char_scale) {
    const double f = 2.8575;
    EXPECT_NEAR(t.cw, width / n / f * char_scale, 1e-4) << t.text;
    EXPECT_NEAR(t.ch, height / f * char_scale, 1e-4) << t.text;
    EXPECT_EQ(t.n, n) << t.text;
}

class FormTest : public thermal_screen_test::ThermalScreenTest {
protected:
    void SetUp() override {
        ThermalScreenTest::SetUp();
        fs::copy_file(kOutputMasks, drive_.root() / "klnaus.msk", fs::copy_options::overwrite_existing);
        comdru.reset();
        next_ = 102;
        set_pofnz_hook([this](const int32_t&, Text<14>& name, const int32_t& open_flag, int32_t& unit,
                              int32_t& status, Text<80>& line, int32_t& length) {
            name = Text<14>("zeichnu." + std::to_string(next_++));
            line = Text<80>("C:\\" + name.trimmed());
            length = static_cast<int32_t>(line.len_trim());
            unit = 11;
            status = 0;
            if (open_flag == 1) {
                int32_t flag = 0;
                Openan(unit, flag, length, line.view(), open_unknown, form_formatted, access_sequential, 0, 0, 0);
            }
        });
        list_ = drive_.root() / "DRUCK.LST";
        ASSERT_EQ(open_unit(comdru.default_list_unit, list_, OpenStatus::Unknown, Form::Formatted,
                            Access::Sequential, 0),
                  0);
    }
    void TearDown() override {
        set_pofnz_hook({});
        ThermalScreenTest::TearDown();
    }

    // Starts a page, runs the drawing, ends the page and reads it back.
    template <class F>
    Page draw(float width, F&& routine) {
        const int32_t number = next_;
        Kln_ini(width, 256.0F);
        char_scale_ = std::max(double{metcom.xmax} - metcom.xmin, double{metcom.ymax} - metcom.ymin) / 25.4;
        routine();
        Msetfe();
        Metend();
        return read_page(testfiles::slurp(drive_.root() / ("zeichnu." + std::to_string(number))), width);
    }
    // The masks, mask lines and help entries asked for and not found.
    std::vector<std::string> missing() const {
        std::vector<std::string> out;
        for (const MissingText& m : shell_.missing()) out.push_back(m.text());
        return out;
    }

    Text<12> masks_{"klnaus.msk"};
    fs::path list_;
    int32_t next_ = 102;
    double char_scale_ = 1.0;
};

}  // namespace formsheet_test

namespace formsheet_test {

// The masks of the authored output mask file as the build writes it (DOS
// code page): each mask's text lines, right-trimmed.
inline std::map<int32_t, std::vector<std::string>> authored_masks() {
    std::map<int32_t, std::vector<std::string>> out;
    const std::vector<std::string> lines = crlf_lines(testfiles::slurp(kOutputMasks));
    for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] != '#') continue;
        int32_t number = 0, count = 0, a = 0, b = 0;
        if (std::sscanf(lines[i + 1].c_str(), "%d", &number) != 1) continue;
        if (std::sscanf(lines[i + 3].c_str(), "%d %d %d", &a, &b, &count) != 3) continue;
        std::vector<std::string>& m = out[number];
        for (int32_t k = 0; k < count && i + 4 + static_cast<std::size_t>(k) < lines.size(); ++k) {
            m.emplace_back(text_trim_right(lines[i + 4 + static_cast<std::size_t>(k)]));
        }
    }
    return out;
}

// Every line the masks hold stands whole in a text of the page: no line is
// cut by its n, none is left out (but the lines of another variant, given as
// mask * 100 + line).
inline void expect_every_line_drawn(const Page& p, std::initializer_list<int32_t> masks,
                                    std::initializer_list<int32_t> other_variant = {}) {
    const auto authored = authored_masks();
    // How often each line of the masks stands, so that a line that stands
    // in two masks is drawn twice.
    std::map<std::string, int32_t> wanted;
    for (int32_t m : masks) {
        const auto it = authored.find(m);
        if (it == authored.end()) continue;
        for (std::size_t l = 0; l < it->second.size(); ++l) {
            const int32_t id = m * 100 + static_cast<int32_t>(l) + 1;
            if (std::find(other_variant.begin(), other_variant.end(), id) == other_variant.end()) ++wanted[it->second[l]];
        }
    }
    for (int32_t m : masks) {
        const auto it = authored.find(m);
        ASSERT_NE(it, authored.end()) << "mask " << m;
        for (std::size_t l = 0; l < it->second.size(); ++l) {
            const std::string& line = it->second[l];
            const int32_t id = m * 100 + static_cast<int32_t>(l) + 1;
            if (line.empty() || std::find(other_variant.begin(), other_variant.end(), id) != other_variant.end()) {
                continue;
            }
            // A line is a text of its own, or stands in a joined one (n
            // beyond a mask line's 80).
            const auto drawn = std::count_if(p.texts.begin(), p.texts.end(), [&](const Txt& t) {
                return t.n > 80 ? t.text.find(line) != std::string::npos : text_trim_right(t.text) == line;
            });
            const bool found = drawn >= wanted[line];
            EXPECT_TRUE(found) << m << "." << l + 1 << " \"" << dos_to_utf8(line) << "\" is not drawn whole";
        }
    }
}

}  // namespace formsheet_test
