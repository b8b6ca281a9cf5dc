// The print list as the editor stand-in prints it: the PDF beside the
// list, read back with pdfinfo, pdftotext and pdftoppm.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "support/files.h"
#include "tests/tools/redak32/pdf_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdftest;
using testfiles::slurp;
using testfiles::spit;

const fs::path kEditor = fs::path(SKD_BUILD_DIR) / "bin" / "redak32";

std::string record(int mode, int value, const std::string& text) {
    char b[16];
    std::snprintf(b, sizeof b, "\\%4d%4d%4d", mode, value, static_cast<int>(text.size()));
    return b + text + "\r\n";
}
std::string drawing(const std::string& name) { return record(25, 3, name); }
// The opening and closing records of a print list around its body.
std::string print_list(const std::string& body) {
    return record(12, 6, " ") + record(1, 0, " ") + record(30, 0, " ") + body + record(2, 0, " ");
}

constexpr int kTextLinesForTwoPages = 63;

class PrintPdf : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kEditor)) << kEditor;
        dir_ = testfiles::test_folder("redak32");
        root_ = dir_ / "inst";
        work_ = root_ / "SKELDAU" / "P1W";
        fs::create_directories(work_);
        setenv("SKD_ROOT", root_.c_str(), 1);
    }
    void TearDown() override { unsetenv("SKD_ROOT"); }

    Ran print(std::vector<std::string> args = {"/p", "/s", "KALON3", "/prj", "c:\\skeldau", "/pos", "druck.lst"}) {
        return run(kEditor, args, work_, dir_);
    }
    std::string tool(const std::vector<std::string>& args) {
        const Ran r = run(args.front(), {args.begin() + 1, args.end()}, dir_, dir_);
        EXPECT_EQ(r.status, 0) << args.front() << ": " << r.err;
        return r.out;
    }
    std::string info(const fs::path& pdf) { return tool({"pdfinfo", pdf.string()}); }
    std::string page_text(const fs::path& pdf, int page) {
        const std::string n = std::to_string(page);
        return tool({"pdftotext", "-f", n, "-l", n, pdf.string(), "-"});
    }
    std::vector<Word> words(const fs::path& pdf, int page) {
        const std::string n = std::to_string(page);
        return words_of(tool({"pdftotext", "-bbox", "-f", n, "-l", n, pdf.string(), "-"}));
    }
    // The page at dpi, or a square of size pixels around (x, y) mm.
    Gray picture(const fs::path& pdf, int page, int channel = -1, int dpi = 300, double x = 0, double y = 0,
                 int size = 0) {
        const std::string n = std::to_string(page);
        std::vector<std::string> a{"pdftoppm", "-r", std::to_string(dpi), "-f", n, "-l", n};
        Gray g;
        if (size > 0) {
            g.left = static_cast<int>(x / 25.4 * dpi) - size / 2;
            g.top = static_cast<int>((297.0 - y) / 25.4 * dpi) - size / 2;
            for (const std::string& v : {std::string("-x"), std::to_string(g.left), std::string("-y"),
                                         std::to_string(g.top), std::string("-W"), std::to_string(size),
                                         std::string("-H"), std::to_string(size)})
                a.push_back(v);
        }
        if (channel < 0) a.push_back("-gray");
        a.push_back(pdf.string());
        g.dpi = dpi;
        EXPECT_TRUE(read_pnm(tool(a), g, channel < 0 ? 0 : channel));
        return g;
    }

    fs::path dir_, root_, work_;
};

// The length of the dark run through (x, y) along a column (vertical) or
// a row, in millimetres.
double dark_run_mm(const Gray& g, double x, double y, bool vertical) {
    const double step = 25.4 / g.dpi;
    int n = 0;
    for (int dir : {-1, 1})
        for (int i = dir > 0 ? 1 : 0; i < 400; ++i) {
            const double d = dir * i * step;
            if (!(vertical ? g.dark(x, y + d) : g.dark(x + d, y))) break;
            ++n;
        }
    return n * step;
}

TEST_F(PrintPdf, AFormPageIsPrintedAtTrueSize) {
    Meta m;
    // The frame of the page as a box: a move and four draws.
    m.pen(3).move(0, 0).rec(5, {172 * Meta::kScale, 0}).rec(5, {0, 256 * Meta::kScale})
        .rec(5, {-172 * Meta::kScale, 0}).rec(5, {0, -256 * Meta::kScale});
    m.pen(6).rule(10, 100, 160, 100);
    m.pen(1).rule(10, 90, 160, 90).rule(160, 85, 10, 85);
    m.pen(2).type(4).rule(10, 50, 160, 50).type(1);
    m.colour(4).pen(4).rule(10, 30, 160, 30).colour(0);
    // A point is a square of the pen width.
    m.pen(6).rec(11, {Meta::px(120), Meta::py(70)}).pen(1);
    // A field 50 mm wide of 10 cells, 4 mm high; 0x84 is ä, 0x15 is §.
    m.text(10, 230, "W\x84rme \x15 12", 50, 10, 4);
    // Backspace steps back one cell; a text turned by 90 degrees.
    m.text(10, 200, "A\bB", 20, 4, 4);
    m.text(100, 150, "HI", 10, 2, 4, 1.5707964);
    m.end();
    m.text(10, 170, "DANACH", 60, 6, 4);   // after the end record
    spit(work_ / "zeichnu.102", m.bytes());
    spit(work_ / "DRUCK.LST", print_list(drawing("zeichnu.102")));

    const Ran r = print();
    const fs::path pdf = work_ / "druck.pdf";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "redak32: PDF " + pdf.string() + " mit 1 Seite geschrieben.\n");
    const std::string in = info(pdf);
    EXPECT_NE(in.find("Pages:           1\n"), std::string::npos) << in;
    EXPECT_NE(in.find("595.276 x 841.89 pts (A4)"), std::string::npos) << in;

    const Gray g = picture(pdf, 1);
    // The frame: 172 mm by 256 mm from (19.0, 20.5), 0.35 mm wide.
    const double left = sheet_x(0), right = sheet_x(172), bottom = sheet_y(0), top = sheet_y(256);
    for (const auto& [x, y] : {std::pair{left, 148.5}, {right, 148.5}, {105.0, bottom}, {105.0, top}, {left, bottom},
                               {right, top}})
        EXPECT_TRUE(g.dark(x, y)) << x << " " << y;
    EXPECT_NEAR(dark_run_mm(g, left, 148.5, false), 0.35, 0.17);
    // The box is closed: its first corner is joined like the others (a
    // bevel), not two butt ends that leave the outer corner out.
    const Gray corner = picture(pdf, 1, -1, 1200, left, bottom, 100);
    EXPECT_TRUE(corner.dark(left - 0.06, bottom - 0.06));
    EXPECT_FALSE(corner.dark(left - 0.14, bottom - 0.14));
    // Its outer edges 172.35 mm apart, the middle of its rules 172.0 mm.
    double x0 = 0, x1 = 0;
    for (double x = 5; x < 60 && x0 == 0; x += 25.4 / g.dpi)
        if (g.dark(x, 148.5)) x0 = x;
    for (double x = 205; x > 150 && x1 == 0; x -= 25.4 / g.dpi)
        if (g.dark(x, 148.5)) x1 = x;
    EXPECT_NEAR(x1 - x0 - 0.35, 172.0, 0.2);
    EXPECT_FALSE(g.dark(105.0, 148.5 + 60));
    // Pen 6 is 1.0 mm wide, pen 1 0.18 mm; butt ends stop at the end point.
    EXPECT_NEAR(dark_run_mm(g, sheet_x(80), sheet_y(100), true), 1.0, 0.17);
    EXPECT_NEAR(dark_run_mm(g, sheet_x(80), sheet_y(90), true), 0.18, 0.17);
    EXPECT_TRUE(g.dark(sheet_x(159.7), sheet_y(100)));
    EXPECT_FALSE(g.dark(sheet_x(160.3), sheet_y(100)));
    EXPECT_TRUE(g.dark(sheet_x(120.4), sheet_y(70.4)));
    EXPECT_FALSE(g.dark(sheet_x(120.7), sheet_y(70)));
    // Line type 4 is 8 bits on, 8 off: 2 mm of ink, 2 mm of paper.
    for (const auto& [at, ink] : {std::pair{1.0, true}, {3.0, false}, {5.0, true}, {7.0, false}, {9.0, true}})
        EXPECT_EQ(g.dark(sheet_x(10 + at), sheet_y(50)), ink) << at;

    // Colour 4 of the palette is red.
    const Gray red = picture(pdf, 1, 0, 100), green = picture(pdf, 1, 1, 100);
    EXPECT_GT(red.at(sheet_x(80), sheet_y(30)), 100);
    EXPECT_LT(green.at(sheet_x(80), sheet_y(30)), 60);

    // The texts are text: "Wärme" begins at the text point and takes five
    // cells of 5 mm; its capitals are 4 mm high above the baseline.
    const std::vector<Word> w = words(pdf, 1);
    auto find = [&](const std::string& t) {
        for (const Word& x : w)
            if (x.text == t) return x;
        ADD_FAILURE() << "no word " << t;
        return Word{};
    };
    const Word warm = find("Wärme");
    EXPECT_NEAR(warm.x0, points(sheet_x(10)), 0.1);
    EXPECT_NEAR(warm.x1, points(sheet_x(10 + 25)), 0.1);
    EXPECT_NEAR(find("12").x0, points(sheet_x(10 + 8 * 5)), 0.1);
    EXPECT_NEAR(find("§").x0, points(sheet_x(10 + 6 * 5)), 0.1);
    const double baseline = points(297 - sheet_y(230));
    EXPECT_LT(warm.y0, baseline - points(4));
    EXPECT_GT(warm.y1, baseline);
    EXPECT_TRUE(g.dark(sheet_x(10.3), sheet_y(230 + 3.9)));   // the W's top
    EXPECT_FALSE(g.dark(sheet_x(10.3), sheet_y(230 + 4.3)));
    EXPECT_FALSE(g.dark(sheet_x(10.3), sheet_y(230 - 0.3)));
    // B over A in the first cell.
    std::vector<Word> ab;
    for (const Word& x : w)
        if (x.text == "A" || x.text == "B") ab.push_back(x);
    ASSERT_EQ(ab.size(), 2u);
    EXPECT_NEAR(ab[0].x0, points(sheet_x(10)), 0.1);
    EXPECT_NEAR(ab[1].x0, points(sheet_x(10)), 0.1);
    // Turned by 90 degrees: the I stands 5 mm above the H, the capitals left
    // of the baseline.
    EXPECT_TRUE(g.dark(sheet_x(100 - 2), sheet_y(150 + 2.5)));
    EXPECT_TRUE(g.dark(sheet_x(100 - 2), sheet_y(150 + 7.5)));
    EXPECT_FALSE(g.dark(sheet_x(100 + 2), sheet_y(150 + 2.5)));
    EXPECT_EQ(page_text(pdf, 1).find("DANACH"), std::string::npos);

    // No ink beyond what was drawn: every dark pixel lies within half its
    // pen and 2 pixels of a segment, or in a text's cells (widened by the
    // face's accents and descenders, a third of the cell each way).
    struct Segment {
        double x1, y1, x2, y2, pen;
    };
    const Segment segments[] = {
        {0, 0, 172, 0, 0.35},   {172, 0, 172, 256, 0.35}, {172, 256, 0, 256, 0.35}, {0, 256, 0, 0, 0.35},
        {10, 100, 160, 100, 1.0}, {10, 90, 160, 90, 0.18}, {10, 85, 160, 85, 0.18}, {10, 50, 160, 50, 0.25},  {10, 30, 160, 30, 0.5},
        {120, 70, 120, 70, 1.0 * std::sqrt(2.0)},
    };
    struct Box {
        double x0, y0, x1, y1;
    };
    const Box boxes[] = {{10, 230 - 4.0 / 3, 60, 230 + 4 + 4.0 / 3}, {10, 200 - 4.0 / 3, 15, 200 + 4 + 4.0 / 3},
                         {100 - 4 - 4.0 / 3, 150, 100 + 4.0 / 3, 160}};
    const double px_mm = 25.4 / g.dpi;
    int stray = 0;
    for (int r = 0; r < g.height; ++r)
        for (int c = 0; c < g.width; ++c) {
            if (g.px[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(c)] >= 128)
                continue;
            // World millimetres of the pixel's centre.
            const double x = (c + 0.5) * px_mm - 19.0, y = 297.0 - (r + 0.5) * px_mm - 20.5;
            bool near = false;
            for (const Segment& e : segments) {
                const double dx = e.x2 - e.x1, dy = e.y2 - e.y1, len2 = dx * dx + dy * dy;
                const double t = len2 == 0 ? 0 : std::clamp(((x - e.x1) * dx + (y - e.y1) * dy) / len2, 0.0, 1.0);
                near = near || std::hypot(x - e.x1 - t * dx, y - e.y1 - t * dy) <= e.pen / 2 + 2 * px_mm;
            }
            for (const Box& b : boxes)
                near = near || (x >= b.x0 - 2 * px_mm && x <= b.x1 + 2 * px_mm && y >= b.y0 - 2 * px_mm && y <= b.y1 + 2 * px_mm);
            if (!near && stray++ < 5) ADD_FAILURE() << "ink at " << x << " " << y;
        }
    EXPECT_EQ(stray, 0);

    // Show mode gives the same pages (the PDFs differ in their date only).
    auto body = [&] {
        const std::string html = tool({"pdftotext", "-bbox", pdf.string(), "-"});
        return html.substr(html.find("<doc>"));
    };
    const std::string printed = body();
    EXPECT_EQ(print({"/s", "KALON3", "/prj", "c:\\skeldau", "/pos", "druck.lst"}).status, 0);
    EXPECT_EQ(body(), printed);
}

// Drawings and text lines in list order; a drawing that is missing,
// broken or badly named gets a page that says so, and the end is a failure.
TEST_F(PrintPdf, EveryDrawingGetsItsPageAndFaultsAreShown) {
    auto one = [](const std::string& word) { return Meta().text(10, 200, word, 60, 10, 5); };
    spit(work_ / "zeichnu.102", one("EINS").end().bytes());
    // Cut inside the text record.
    const std::string cut = one("VIER").text(10, 150, "WEG", 30, 3, 5).bytes();
    spit(work_ / "zeichnu.104", cut.substr(0, cut.size() - 8));
    // A plot area of no width, a value that is not a number, an arc of a
    // step 0 and one of a sweep of 1e30.
    spit(work_ / "zeichnu.105", Meta().rec(2, {5, 5, 0, 180}).text(10, 200, "FUENF", 60, 10, 5).bytes());
    spit(work_ / "zeichnu.106", one("SECHS").rec(4, {1, std::nan("")}).line("nan 7").bytes());
    spit(work_ / "zeichnu.107", one("SIEBEN").rec(15, {0, 120, 0, 10, 10, 0, 6.28, 0})
                                    .rec(15, {10, 120, 0, 10, 10, 0, 1e30, 0}).end().bytes());
    // Lower case on disk: names match in any case.
    spit(work_ / "zeichnu.108", one("ACHT").end().bytes());
    std::string body = drawing("zeichnu.102");
    for (int i = 1; i <= kTextLinesForTwoPages; ++i) body += "Zeile " + std::to_string(i) + " gr\x94\xe1" "e\r\n";
    body += drawing("zeichnu.103") + drawing("../P1/stapcom") + drawing("zeichnu.104") + "\\  x5   3  11zeichnu.109\r\n" +
            drawing("zeichnu.105") + drawing("zeichnu.106") + drawing("zeichnu.107") + drawing("ZEICHNU.108");
    spit(work_ / "DRUCK.LST", print_list(body));

    const Ran r = print();
    const fs::path pdf = work_ / "druck.pdf";
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "redak32: PDF " + pdf.string() + " mit 10 Seiten geschrieben.\n");
    EXPECT_NE(info(pdf).find("Pages:           10\n"), std::string::npos);
    struct Want {
        int page;
        std::vector<std::string> shows;
    };
    const Want want[] = {
        {1, {"EINS"}},
        {2, {"Zeile 1 größe", "Zeile 62 größe"}},
        {3, {"Zeile 63 größe"}},
        {4, {"zeichnu.103 ist nicht vorhanden"}},
        {5, {"../P1/stapcom", "Zeile 69", "kein einfacher Dateiname"}},
        {6, {"VIER", "unvollständig", "endet im Satz 8"}},
        {7, {"keine Breite"}},
        {8, {"SECHS", "Satz 4 in Zeile 18 ist nicht lesbar"}},
        {9, {"SIEBEN"}},
        {10, {"ACHT"}},
    };
    for (const Want& w : want)
        for (const std::string& s : w.shows)
            EXPECT_NE(page_text(pdf, w.page).find(s), std::string::npos) << w.page << ": " << s << "\n" << page_text(pdf, w.page);
    EXPECT_EQ(page_text(pdf, 2).find("Zeile 63"), std::string::npos);
    EXPECT_EQ(page_text(pdf, 7).find("FUENF"), std::string::npos);
    for (const char* says : {"zeichnu.103", "../P1/stapcom", "zeichnu.104", "Zeile 71", "zeichnu.105", "zeichnu.106"})
        EXPECT_NE(r.err.find(says), std::string::npos) << says << "\n" << r.err;
    EXPECT_EQ(r.err.find("zeichnu.107"), std::string::npos) << r.err;
}

// The list is the one the programs wrote in the current folder; the folder
// the command names serves only when the current folder has none. Its PDF
// lies beside the list that was printed.
TEST_F(PrintPdf, TheListOfTheCurrentFolderIsPrinted) {
    const fs::path skeldau = root_ / "SKELDAU";
    spit(skeldau / "druck.lst", print_list(drawing("zeichnu.102")));
    spit(skeldau / "zeichnu.102", Meta().text(10, 200, "ALT", 30, 3, 5).end().bytes());
    spit(work_ / "DRUCK.LST", print_list(drawing("zeichnu.102")));
    spit(work_ / "zeichnu.102", Meta().text(10, 200, "NEU", 30, 3, 5).end().bytes());
    Ran r = print();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(page_text(work_ / "druck.pdf", 1).find("NEU"), std::string::npos);
    EXPECT_FALSE(fs::exists(skeldau / "druck.pdf"));

    fs::remove(work_ / "DRUCK.LST");
    r = print();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "redak32: PDF " + (skeldau / "druck.pdf").string() + " mit 1 Seite geschrieben.\n");
    EXPECT_NE(page_text(skeldau / "druck.pdf", 1).find("ALT"), std::string::npos);
}

TEST_F(PrintPdf, AListWithoutPagesOrArgumentsItCannotUseSayWhatIsWrong) {
    struct Case {
        const char* list;   // nullptr: none
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const std::string empty = print_list("");
    const std::vector<std::string> normal{"/p", "/s", "KALON3", "/prj", "c:\\skeldau", "/pos", "druck.lst"};
    const Case cases[] = {
        {nullptr, normal, 1, "Die Druckliste druck.lst fehlt im aktuellen Ordner"},
        {empty.c_str(), normal, 1, "keine Zeichnung und keine Textzeile"},
        {"", normal, 1, "keine Zeichnung und keine Textzeile"},
        {empty.c_str(), {"/p", "/prj", "c:\\skeldau", "/pos"}, 2, "\"/pos\" ist unbekannt"},
        {empty.c_str(), {"/p", "/prj", "c:\\skeldau"}, 2, "Aufruf"},
        {empty.c_str(), {"/q", "/prj", "c:\\skeldau", "/pos", "druck.lst"}, 2, "unbekannt"},
    };
    for (const Case& c : cases) {
        fs::remove(work_ / "DRUCK.LST");
        if (c.list != nullptr) spit(work_ / "DRUCK.LST", c.list);
        const Ran r = print(c.args);
        EXPECT_EQ(r.status, c.status) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(work_ / "druck.pdf")) << c.says;
    }
}

TEST_F(PrintPdf, AFolderThatCannotBeWrittenKeepsTheOldPdf) {
    spit(work_ / "DRUCK.LST", print_list(drawing("zeichnu.102")));
    spit(work_ / "zeichnu.102", Meta().text(10, 200, "NEU", 30, 3, 5).end().bytes());
    spit(work_ / "druck.pdf", "ALT");
    const fs::path editor = testfiles::reachable_program(kEditor);
    ::chmod(work_.c_str(), 0555);
    const int st = testfiles::run_unprivileged([&] {
        const Ran r = run(editor, {"/p", "/s", "KALON3", "/prj", "c:\\skeldau", "/pos", "druck.lst"}, work_, dir_);
        if (r.status != 1) return 10;
        if (r.err.find("kann nicht geschrieben werden") == std::string::npos) return 11;
        return slurp(work_ / "druck.pdf") == "ALT" ? 0 : 12;
    });
    ::chmod(work_.c_str(), 0755);
    EXPECT_EQ(st, 0);
}

// The cell is 2.8575 w / c by 2.8575 h / c mm: the character scale c is the
// larger plot-area side / 25.4 after a record 91 of 1, else 1.
TEST_F(PrintPdf, TextCellsFollowTheCharacterScale) {
    struct Case {
        int size_mode;
        double c;
    };
    const Case cases[] = {{1, Meta::kCharScale}, {0, 1.0}};
    for (const Case& k : cases) {
        Meta m(k.size_mode);
        // Cells of 3 mm by 6 mm.
        m.rec(9, {3.0 / 2.8575 * k.c, 6.0 / 2.8575 * k.c, 0.0}).move(10, 200).line(" 8").line(" 4").line("HHHH").end();
        spit(work_ / "zeichnu.102", m.bytes());
        spit(work_ / "DRUCK.LST", print_list(drawing("zeichnu.102")));
        ASSERT_EQ(print().status, 0) << k.size_mode;
        const std::vector<Word> w = words(work_ / "druck.pdf", 1);
        ASSERT_EQ(w.size(), 1u) << k.size_mode;
        EXPECT_NEAR(w[0].x1 - w[0].x0, points(12.0), 0.1) << k.size_mode;
        const Gray g = picture(work_ / "druck.pdf", 1);
        EXPECT_TRUE(g.dark(sheet_x(10.3), sheet_y(200 + 5.8))) << k.size_mode;
        EXPECT_FALSE(g.dark(sheet_x(10.3), sheet_y(200 + 6.3))) << k.size_mode;
    }
}

}  // namespace
