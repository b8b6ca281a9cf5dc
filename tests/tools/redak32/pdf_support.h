// What the PDF tests of the editor stand-in share: hand-made metafiles in
// the world millimetres of a form page, the stand-in started in a work
// folder, and the poppler tools that read its PDF back.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/files.h"

extern char** environ;

namespace pdftest {

namespace fs = std::filesystem;

// A metafile as the plot interface writes one for a form page of KALON3:
// the plot area 0..240 by -216..180 (margins 0, 0, -30, 0 on the 80 by 25
// grid), character scale 396 / 25.4, and the 172-mm wide window of world
// millimetres mapped onto the whole width.
class Meta {
public:
    static constexpr double kScale = 240.0 / 172.0;   // plot units per world mm
    static constexpr double kCharScale = 396.0 / 25.4;

    explicit Meta(int size_mode = 1) {
        s_ = "ANFANG METAFILE\r\n0 0\r\n";
        rec(1, {240.0 / 2.54, 396.0 / 2.54});
        rec(2, {0.0, 240.0, -216.0, 180.0});
        line("91");
        line(size_mode == 1 ? " 1" : " 0");
        const double c = size_mode == 1 ? kCharScale : 1.0;
        rec(9, {c, c, 0.0});
    }
    static double px(double x) { return x * kScale; }
    static double py(double y) { return (y - 128.0) * kScale - 18.0; }

    Meta& rec(int op, const std::vector<double>& v) {
        char head[8];
        std::snprintf(head, sizeof head, "%2d", op);
        line(head);
        std::string l;
        for (const double x : v) {
            char b[32];
            std::snprintf(b, sizeof b, "%.9g", x);
            if (!l.empty()) l += ' ';
            l += b;
        }
        return line(l);
    }
    Meta& line(const std::string& l) {
        s_ += l + "\r\n";
        return *this;
    }
    Meta& number(int op, int n) {
        char b[16];
        std::snprintf(b, sizeof b, op >= 100 ? "%4d" : "%2d", op);
        line(b);
        std::snprintf(b, sizeof b, op >= 100 ? "%4d" : "%2d", n);
        return line(b);
    }
    Meta& pen(int n) { return number(13, n); }
    Meta& type(int n) { return number(14, n); }
    Meta& colour(int n) { return number(140, n); }
    Meta& move(double x, double y) { return rec(4, {px(x), py(y)}); }
    Meta& draw(double x, double y) { return rec(6, {px(x), py(y)}); }
    Meta& rule(double x1, double y1, double x2, double y2) { return move(x1, y1).draw(x2, y2); }
    // A text filling a field of the width in n cells of the height, as the
    // form pages write it.
    Meta& text(double x, double y, const std::string& dos, double field, int n, double height, double angle = 0.0) {
        rec(9, {field / n / 2.8575 * kCharScale, height / 2.8575 * kCharScale, angle});
        move(x, y);
        line(" 8");
        char b[8];
        std::snprintf(b, sizeof b, "%2d", static_cast<int>(dos.size()));
        line(b);
        return line(dos);
    }
    Meta& end() { return line("  67"); }
    const std::string& bytes() const { return s_; }

private:
    std::string s_;
};

// World millimetres of a 172-mm form page on the sheet: (0, 0) lies 19.0 mm
// from the left and 20.5 mm from the bottom edge.
inline double sheet_x(double x) { return 19.0 + x; }
inline double sheet_y(double y) { return 20.5 + y; }
inline double points(double mm) { return mm * 72.0 / 25.4; }

struct Ran {
    int status = -1;
    std::string out, err;
};

// Starts a program in the folder with stdout and stderr caught.
inline Ran run(const fs::path& exe, const std::vector<std::string>& args, const fs::path& cwd,
               const fs::path& scratch) {
    std::vector<std::string> store{exe.string()};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = scratch / "stdout", err = scratch / "stderr";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    Ran r;
    int st = 0;
    if (rc == 0 && waitpid(pid, &st, 0) == pid) r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = testfiles::slurp(out);
    r.err = testfiles::slurp(err);
    return r;
}

// A grey picture of one page (pdftoppm at dpi), row by row.
struct Gray {
    int width = 0, height = 0;
    double dpi = 0;
    int left = 0, top = 0;   // the pixel of the page where a cut-out begins
    std::vector<uint8_t> px;
    int at(double x_mm, double y_from_bottom_mm) const {
        const int c = static_cast<int>(std::lround(x_mm / 25.4 * dpi)) - left;
        const int r = static_cast<int>(std::lround((297.0 - y_from_bottom_mm) / 25.4 * dpi)) - top;
        if (c < 0 || r < 0 || c >= width || r >= height) return 255;
        return px[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)];
    }
    bool dark(double x_mm, double y_mm) const { return at(x_mm, y_mm) < 128; }
};

// Reads a binary PGM or PPM (maxval 255); for a PPM the channel.
inline bool read_pnm(const std::string& bytes, Gray& g, int channel = 0) {
    int w = 0, h = 0, maxval = 0, used = 0;
    char magic[3] = {};
    if (std::sscanf(bytes.c_str(), "%2s %d %d %d%n", magic, &w, &h, &maxval, &used) != 4 || maxval != 255) return false;
    const int depth = std::string(magic) == "P6" ? 3 : 1;
    const std::size_t from = static_cast<std::size_t>(used) + 1;
    if (bytes.size() < from + static_cast<std::size_t>(w) * h * depth) return false;
    g.width = w, g.height = h;
    g.px.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < g.px.size(); ++i) g.px[i] = static_cast<uint8_t>(bytes[from + i * depth + channel]);
    return true;
}

struct Word {
    double x0, y0, x1, y1;   // points, y from the top
    std::string text;
};

// The text of a word as pdftotext escapes it for its page of HTML.
inline std::string unescaped(std::string s) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, ch] : kEntities)
        for (std::size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1))
            s.replace(at, std::string(entity).size(), ch);
    return s;
}

inline std::vector<Word> words_of(const std::string& html) {
    std::vector<Word> out;
    static const std::regex w(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), w); it != std::sregex_iterator(); ++it)
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), unescaped((*it)[5])});
    return out;
}

}  // namespace pdftest
