// strokefont MAP HERSHEY_FOLDER OUTPUT
//
// Builds the stroke font "ZGRA.DAT" (format in framework/plot/strokefont.h)
// from a Hershey font of Debian's hershey-fonts-data and the map MAP, and
// writes it through the record layer to OUTPUT (beside it first, then
// renamed over it). Prints the codes mapped and the words used. Exit status
// 0; 1 for a fault in the map, a required code missing, a word out of range
// or more words than the font holds (reported with the map's line); 2 for
// a file that cannot be read or written.
//
// The map (UTF-8 text; "#" starts a comment, codes are hexadecimal bytes of
// code page 437). Its entries are taken in order, so it lists the glyphs by
// priority: an entry that no longer fits the 1250 words is left out (and
// shares the blank's word) unless its code is required.
//   source NAME                   the Hershey font NAME.jhf in HERSHEY_FOLDER
//   required CODE...              codes that must be in the font
//   mark NAME STROKES             a named mark in grid units
//   CODE[-CODE] hershey           the source's glyphs of these ASCII codes
//   CODE compose BASE MARK...     the glyph of BASE with the marks drawn first
//   CODE draw STROKES             a glyph drawn in grid units
//   CODE same BASE                the very words of BASE
// STROKES: "m X Y" moves, "d X Y" draws, in grid units (x -39..60, y
// -29..70).
//
// Geometry: a cell of 60 by 60 grid units, fixed pitch (every glyph's last
// word moves to x 60, its advance), baseline 0. A Hershey glyph is scaled
// by 2.8 (capitals about 59 high, descenders to -20), centred at x 30 and
// narrowed where its ink would leave 3..57; vertices within 0.6 Hershey
// units of the line through the vertices kept around them are dropped, and
// a dot (a closed stroke of at most 2 units) becomes a short stroke.
//
// Sharing: a composed glyph's marks are placed right before its base's
// words, so that its range runs through them into the base; a second
// composition of the same base follows the base's words; further ones are
// copies.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/recfile.h"
#include "framework/plot/strokefont.h"
#include "tools/tool_entry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCodes = OGRACOM::kCodes;
constexpr int kWords = OGRACOM::kWords;
constexpr int kAdvance = 60;
constexpr double kScale = 2.8;
constexpr double kInkLeft = 3.0, kInkRight = 57.0;
constexpr double kDropBelow = 0.6;  // Hershey units
constexpr int kBaseline = 9;       // the Hershey baseline of the simplex fonts

// A code as the map writes it: two hexadecimal digits.
std::string hex(int c) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", c);
    return b;
}

struct Fault {
    int line;
    std::string text;
};
struct FileFault {
    std::string text;
};

struct Pt {
    int x = 0, y = 0;
    bool draw = false;
};
using Strokes = std::vector<Pt>;  // each stroke begins with a move

// ---- Hershey glyphs ---------------------------------------------------------

struct HersheyGlyph {
    std::vector<std::vector<std::pair<int, int>>> strokes;  // Hershey units, y down
};

// The glyphs of a .jhf file in their order (glyph i is ASCII 32 + i).
std::vector<HersheyGlyph> read_jhf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileFault{file.string() + " kann nicht gelesen werden"};
    std::vector<HersheyGlyph> out;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 8) continue;
        const int count = std::atoi(line.substr(5, 3).c_str());
        std::string data = line.substr(8);
        while (static_cast<int>(data.size()) < 2 * count && std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            data += line;
        }
        if (count < 1 || static_cast<int>(data.size()) < 2 * count)
            throw FileFault{file.string() + ": Zeichen " + std::to_string(out.size() + 1) + " ist unvollständig"};
        HersheyGlyph g;
        std::vector<std::pair<int, int>> cur;
        for (int i = 1; i < count; ++i) {
            const char a = data[static_cast<std::size_t>(2 * i)], b = data[static_cast<std::size_t>(2 * i + 1)];
            if (a == ' ' && b == 'R') {
                if (!cur.empty()) g.strokes.push_back(cur);
                cur.clear();
                continue;
            }
            cur.emplace_back(a - 'R', b - 'R');
        }
        if (!cur.empty()) g.strokes.push_back(cur);
        out.push_back(g);
    }
    return out;
}

// The stroke without the vertices that lie within kDropBelow of the line
// through the vertices kept around them (Douglas-Peucker); its ends stay.
std::vector<std::pair<int, int>> simplify(const std::vector<std::pair<int, int>>& s) {
    if (s.size() < 3) return s;
    const auto [ax, ay] = s.front();
    const auto [bx, by] = s.back();
    const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    double worst = -1.0;
    std::size_t at = 0;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        const double px = s[i].first, py = s[i].second;
        const double d = len == 0.0 ? std::hypot(px - ax, py - ay) : std::abs(dx * (ay - py) - dy * (ax - px)) / len;
        if (d > worst) worst = d, at = i;
    }
    if (worst <= kDropBelow) return {s.front(), s.back()};
    std::vector<std::pair<int, int>> left = simplify({s.begin(), s.begin() + static_cast<long>(at) + 1});
    const std::vector<std::pair<int, int>> right = simplify({s.begin() + static_cast<long>(at), s.end()});
    left.pop_back();
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// A Hershey glyph in grid units, simplified.
Strokes convert(const HersheyGlyph& h) {
    int minx = 1000, maxx = -1000;
    for (const auto& s : h.strokes)
        for (const auto& p : s) minx = std::min(minx, p.first), maxx = std::max(maxx, p.first);
    if (minx > maxx) return {};
    const double centre = (minx + maxx) / 2.0;
    const double width = (maxx - minx) * kScale;
    const double sx = width > kInkRight - kInkLeft ? (kInkRight - kInkLeft) / (maxx - minx) : kScale;
    auto gx = [&](double x) { return static_cast<int>(std::lround(30.0 + (x - centre) * sx)); };
    auto gy = [&](double y) { return static_cast<int>(std::lround((kBaseline - y) * kScale)); };
    Strokes out;
    for (const auto& s : h.strokes) {
        int sminx = 1000, smaxx = -1000, sminy = 1000, smaxy = -1000;
        for (const auto& p : s) {
            sminx = std::min(sminx, p.first), smaxx = std::max(smaxx, p.first);
            sminy = std::min(sminy, p.second), smaxy = std::max(smaxy, p.second);
        }
        const bool closed = s.size() > 2 && s.front() == s.back();
        if (closed && smaxx - sminx <= 2 && smaxy - sminy <= 2) {
            // A dot: a short upright stroke through its centre.
            const int cx = gx((sminx + smaxx) / 2.0);
            const int cy = gy((sminy + smaxy) / 2.0);
            out.push_back(Pt{cx, cy - 2, false});
            out.push_back(Pt{cx, cy + 2, true});
            continue;
        }
        const std::vector<std::pair<int, int>> kept = simplify(s);
        Pt prev{gx(kept.front().first), gy(kept.front().second), false};
        out.push_back(prev);
        for (std::size_t i = 1; i < kept.size(); ++i) {
            const Pt p{gx(kept[i].first), gy(kept[i].second), true};
            if (p.x == prev.x && p.y == prev.y) continue;
            out.push_back(p);
            prev = p;
        }
        if (!out.back().draw) out.pop_back();  // a stroke that shrank to a point
    }
    return out;
}

// ---- the map ------------------------------------------------------------------

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

int code_of(const std::string& s, int line) {
    std::size_t used = 0;
    int v = -1;
    try {
        v = std::stoi(s, &used, 16);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != s.size() || v < 1 || v > kCodes) throw Fault{line, "\"" + s + "\" ist kein Zeichencode von 01 bis FF"};
    return v;
}

Strokes strokes_of(const std::vector<std::string>& w, std::size_t from, int line) {
    Strokes out;
    if ((w.size() - from) % 3 != 0) throw Fault{line, "Striche sind \"m X Y\" oder \"d X Y\""};
    for (std::size_t i = from; i < w.size(); i += 3) {
        if (w[i] != "m" && w[i] != "d") throw Fault{line, "\"" + w[i] + "\": erwartet m oder d"};
        Pt p;
        p.draw = w[i] == "d";
        try {
            p.x = std::stoi(w[i + 1]);
            p.y = std::stoi(w[i + 2]);
        } catch (const std::exception&) {
            throw Fault{line, "Koordinate ist keine Zahl"};
        }
        if (out.empty() && p.draw) throw Fault{line, "ein Zeichen beginnt mit einem Sprung (m)"};
        out.push_back(p);
    }
    return out;
}

struct Entry {
    int line = 0;
    int code = 0;
    enum class Kind { glyph, compose, same } kind = Kind::glyph;
    Strokes strokes;            // glyph: its strokes (without the advance)
    int base = 0;               // compose, same
    Strokes marks;              // compose
};

struct Map {
    std::string source;
    std::vector<int> required;
    std::vector<Entry> entries;
};

Map read_map(const fs::path& file, const fs::path& hershey_folder) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileFault{file.string() + " kann nicht gelesen werden"};
    Map m;
    std::map<std::string, Strokes> marks;
    std::vector<HersheyGlyph> glyphs;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (const auto h = text.find('#'); h != std::string::npos) text.erase(h);
        const std::vector<std::string> w = words_of(text);
        if (w.empty()) continue;
        if (w[0] == "source") {
            if (w.size() != 2) throw Fault{line, "source NAME"};
            m.source = w[1];
            glyphs = read_jhf(hershey_folder / (w[1] + ".jhf"));
            continue;
        }
        if (w[0] == "required") {
            for (std::size_t i = 1; i < w.size(); ++i) {
                const auto dash = w[i].find('-');
                const int a = code_of(w[i].substr(0, dash), line);
                const int z = dash == std::string::npos ? a : code_of(w[i].substr(dash + 1), line);
                for (int c = a; c <= z; ++c) m.required.push_back(c);
            }
            continue;
        }
        if (w[0] == "mark") {
            if (w.size() < 5) throw Fault{line, "mark NAME STRICHE"};
            marks[w[1]] = strokes_of(w, 2, line);
            continue;
        }
        if (w.size() < 2) throw Fault{line, "CODE ART ..."};
        int first = 0, last = 0;
        if (const auto dash = w[0].find('-'); dash != std::string::npos) {
            first = code_of(w[0].substr(0, dash), line);
            last = code_of(w[0].substr(dash + 1), line);
        } else {
            first = last = code_of(w[0], line);
        }
        if (last < first) throw Fault{line, "Bereich rückwärts"};
        if (w[1] == "hershey") {
            if (glyphs.empty()) throw Fault{line, "keine source vor dem ersten hershey"};
            for (int c = first; c <= last; ++c) {
                const int i = c - 32;
                if (i < 0 || i >= static_cast<int>(glyphs.size()))
                    throw Fault{line, "Code " + hex(c) + " hat kein Zeichen in " + m.source};
                Entry e;
                e.line = line;
                e.code = c;
                e.strokes = convert(glyphs[static_cast<std::size_t>(i)]);
                m.entries.push_back(e);
            }
            continue;
        }
        if (first != last) throw Fault{line, "ein Bereich nur mit hershey"};
        Entry e;
        e.line = line;
        e.code = first;
        if (w[1] == "draw") {
            e.strokes = strokes_of(w, 2, line);
        } else if (w[1] == "compose" || w[1] == "same") {
            if (w.size() < 3) throw Fault{line, w[1] + " BASIS ..."};
            e.kind = w[1] == "same" ? Entry::Kind::same : Entry::Kind::compose;
            e.base = code_of(w[2], line);
            for (std::size_t i = 3; i < w.size(); ++i) {
                if (e.kind == Entry::Kind::same) throw Fault{line, "same BASIS ohne Zeichen"};
                const auto k = marks.find(w[i]);
                if (k == marks.end()) throw Fault{line, "Zeichen \"" + w[i] + "\" ist nicht beschrieben"};
                e.marks.insert(e.marks.end(), k->second.begin(), k->second.end());
            }
        } else {
            throw Fault{line, "\"" + w[1] + "\": erwartet hershey, compose, draw oder same"};
        }
        m.entries.push_back(e);
    }
    return m;
}

// ---- building -----------------------------------------------------------------

int16_t word_of(const Pt& p, int line) {
    if (p.x < -39 || p.x > 60 || p.y < -29 || p.y > 70)
        throw Fault{line, "Punkt (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") außerhalb von x -39..60, y -29..70"};
    return stroke_encode(StrokePoint{p.draw, p.x, p.y});
}

struct Built {
    StrokeFont font;
    int mapped = 0;
    std::vector<int> left_out;
};

Built build(const Map& m) {
    auto required = [&m](int c) { return std::find(m.required.begin(), m.required.end(), c) != m.required.end(); };
    const Pt advance{kAdvance, 0, false};
    auto words_of_strokes = [](const Strokes& s, int line) {
        std::vector<int16_t> w;
        for (const Pt& p : s) w.push_back(word_of(p, line));
        return w;
    };

    // Which entries the font takes, by priority: the blank's one word first,
    // then each entry in the map's order at its own cost.
    struct Plan {
        const Entry* e;
        std::vector<int16_t> words;  // glyph: its words with the advance; compose: the marks (with an advance
                                     // as the second on its base, with a copy of the base from the third)
        int order = 0;               // compose: 1 before its base, 2 after it, 3 a copy
    };
    std::vector<Plan> taken;
    std::map<int, std::size_t> plan_of;  // code -> index in taken
    std::map<int, int> compositions;     // base -> compositions taken
    std::size_t used = 1;
    Built b;
    auto leave_out = [&](const Entry& e, const std::string& why) {
        if (required(e.code)) throw Fault{e.line, "der nötige Code " + hex(e.code) + " " + why};
        b.left_out.push_back(e.code);
    };
    for (const Entry& e : m.entries) {
        if (plan_of.count(e.code) != 0) continue;
        Plan p{&e, {}, 0};
        if (e.kind == Entry::Kind::glyph) {
            if (!e.strokes.empty()) {
                p.words = words_of_strokes(e.strokes, e.line);
                // A glyph whose last point lies at the advance needs no word for it.
                if (e.strokes.back().x != kAdvance) p.words.push_back(word_of(advance, e.line));
            }
        } else {
            const auto base = plan_of.find(e.base);
            if (base == plan_of.end() || taken[base->second].e->kind != Entry::Kind::glyph) {
                leave_out(e, "hat kein Grundzeichen im Zeichensatz");
                continue;
            }
            if (e.kind == Entry::Kind::compose) {
                const Plan& bp = taken[base->second];
                p.order = std::min(compositions[e.base] + 1, 3);
                p.words = words_of_strokes(e.marks, e.line);
                if (p.order == 2) p.words.push_back(word_of(advance, e.line));
                if (p.order == 3 || bp.words.empty()) {
                    p.order = 3;
                    p.words.insert(p.words.end(), bp.words.begin(), bp.words.end());
                    if (bp.words.empty()) p.words.push_back(word_of(advance, e.line));
                }
            }
        }
        if (used + p.words.size() > static_cast<std::size_t>(kWords)) {
            leave_out(e, "passt nicht mehr in " + std::to_string(kWords) + " Striche");
            continue;
        }
        used += p.words.size();
        if (e.kind == Entry::Kind::compose && p.order < 3) ++compositions[e.base];
        plan_of[e.code] = taken.size();
        taken.push_back(std::move(p));
    }
    for (int c : m.required)
        if (plan_of.count(c) == 0) throw Fault{0, "der nötige Code " + hex(c) + " fehlt in der Liste"};

    // The layout: the blank's word, then each glyph with the marks of its
    // first composition before it and those of its second after it, then
    // the copies; same entries take their base's range.
    std::vector<int16_t> words{word_of(advance, 0)};
    constexpr int blank = 1;
    std::array<int, kCodes + 1> start{}, end{};
    start.fill(blank);
    end.fill(blank);
    auto append = [&words](const std::vector<int16_t>& w) {
        const int s0 = static_cast<int>(words.size()) + 1;
        words.insert(words.end(), w.begin(), w.end());
        return s0;
    };
    for (const Plan& p : taken) {
        if (p.e->kind != Entry::Kind::glyph || p.words.empty()) continue;
        const Plan* pre = nullptr;
        const Plan* post = nullptr;
        for (const Plan& q : taken)
            if (q.e->kind == Entry::Kind::compose && q.e->base == p.e->code) {
                if (q.order == 1) pre = &q;
                if (q.order == 2) post = &q;
            }
        const int s0 = pre != nullptr ? append(pre->words) : 0;
        const int sb = append(p.words);
        const int eb = static_cast<int>(words.size());
        start[static_cast<std::size_t>(p.e->code)] = sb;
        end[static_cast<std::size_t>(p.e->code)] = eb;
        if (pre != nullptr) {
            start[static_cast<std::size_t>(pre->e->code)] = s0;
            end[static_cast<std::size_t>(pre->e->code)] = eb;
        }
        if (post != nullptr) {
            append(post->words);
            start[static_cast<std::size_t>(post->e->code)] = sb;
            end[static_cast<std::size_t>(post->e->code)] = static_cast<int>(words.size());
        }
    }
    for (const Plan& p : taken)
        if (p.order == 3) {
            start[static_cast<std::size_t>(p.e->code)] = append(p.words);
            end[static_cast<std::size_t>(p.e->code)] = static_cast<int>(words.size());
        }
    for (const Plan& p : taken)
        if (p.e->kind == Entry::Kind::same) {
            start[static_cast<std::size_t>(p.e->code)] = start[static_cast<std::size_t>(p.e->base)];
            end[static_cast<std::size_t>(p.e->code)] = end[static_cast<std::size_t>(p.e->base)];
        }
    b.mapped = static_cast<int>(taken.size());
    for (int c = 1; c <= kCodes; ++c) {
        b.font.start[static_cast<std::size_t>(c - 1)] = static_cast<int16_t>(start[static_cast<std::size_t>(c)]);
        b.font.end[static_cast<std::size_t>(c - 1)] = static_cast<int16_t>(end[static_cast<std::size_t>(c)]);
    }
    std::copy(words.begin(), words.end(), b.font.words.begin());
    b.font.word_count = static_cast<int32_t>(words.size());
    return b;
}

void write_font(const StrokeFont& font, const fs::path& out) {
    const fs::path tmp = out.string() + ".tmp";
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    fs::remove(tmp, ec);
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open(tmp, OpenStatus::New, Form::Unformatted, Access::Sequential, 0, f) != iostat::ok)
        throw FileFault{tmp.string() + " kann nicht angelegt werden"};
    RecordBuilder r;
    auto record = [&](auto first, auto last) {
        r.clear();
        for (auto it = first; it != last; ++it) r.put_i16(*it);
        if (f->write_record(r.view()) != iostat::ok) throw FileFault{tmp.string() + " kann nicht geschrieben werden"};
    };
    record(font.start.begin(), font.start.end());
    record(font.end.begin(), font.end.end());
    record(font.words.begin(), font.words.begin() + font.word_count);
    if (f->close() != iostat::ok) throw FileFault{tmp.string() + " kann nicht geschrieben werden"};
    fs::rename(tmp, out, ec);
    if (ec) throw FileFault{out.string() + " kann nicht geschrieben werden"};
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: strokefont ZUORDNUNG HERSHEY-ORDNER AUSGABE\n");
        return 2;
    }
    try {
        const Map m = read_map(argv[1], argv[2]);
        const Built b = build(m);
        // The loader's own checks, on the bytes as they will be read.
        StrokeFont check;
        const int32_t st = stroke_font_parse(stroke_font_bytes(b.font), check);
        if (st != font_ok) throw Fault{0, stroke_font_message(st)};
        write_font(b.font, argv[3]);
        std::printf("strokefont: %d Codes mit eigenem Zeichen, %d von %d Strichen benutzt", b.mapped,
                    b.font.word_count, kWords);
        if (!b.left_out.empty()) {
            std::printf("; ohne Platz:");
            for (int c : b.left_out) std::printf(" %02X", c);
        }
        std::printf("\n");
        return 0;
    } catch (const Fault& f) {
        if (f.line > 0)
            std::fprintf(stderr, "strokefont: %s, Zeile %d: %s\n", argv[1], f.line, f.text.c_str());
        else
            std::fprintf(stderr, "strokefont: %s: %s\n", argv[1], f.text.c_str());
        return 1;
    } catch (const FileFault& f) {
        std::fprintf(stderr, "strokefont: %s\n", f.text.c_str());
        return 2;
    }
} catch (...) {
    return tool_failure("strokefont");
}
