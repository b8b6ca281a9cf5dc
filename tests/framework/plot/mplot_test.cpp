/*
 * Tests the metafile writer by drawing through the M... calls, ending the drawing and checking
 * what stands in the file. MetafileTest brackets each metafile: start() opens bild.met, finish()
 * ends it, parses the lines into Rec objects and checks every value line, and drawn() strips the
 * records a start writes. The tests share the global metcom, so a rotation, pen or line type set
 * there outlives the call that set it. Other tests compare the number formatting (mcreal_line,
 * mmasli_text) with fixed texts or with the general layout writer, and some check the screen
 * configuration file bconf that a drawing reads and rewrites.
 */
#include "framework/plot/mplot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/files/layout.h"
#include "framework/plot/plotnum.h"
#include "platform/win/fsys.h"
#include "plot_fixture.h"

namespace {

using plottest::PlotTest;

// The test's own reading of a metafile: the two header lines, then records
// of an opcode line and the lines its opcode has (67 none, 8 two, any other
// one).
struct Rec {
    int op = 0;
    std::vector<std::string> lines;
    // Reads numbers from the first line until one fails to parse. A record without lines, such as
    // 67, makes at(0) throw, so only ask records that carry values.
    std::vector<double> values() const {
        std::vector<double> v;
        std::istringstream in(lines.at(0));
        double d = 0;
        while (in >> d) v.push_back(d);
        return v;
    }
};
struct File {
    std::vector<std::string> header;
    std::vector<Rec> recs;
    std::vector<std::string> raw;
};

// Parses by position alone, so one wrong line count shifts every later record. The stoi call skips
// leading blanks, which lets " 1" and "  67" both work as opcodes, and throws when the line does
// not begin with a number.
File read_metafile(const std::vector<std::string>& lines) {
    File f;
    f.raw = lines;
    std::size_t i = 0;
    for (; i < 2 && i < lines.size(); ++i) f.header.push_back(lines[i]);
    while (i < lines.size()) {
        Rec r;
        r.op = std::stoi(lines[i++]);
        const std::size_t n = r.op == 67 ? 0 : r.op == 8 ? 2 : 1;
        for (std::size_t k = 0; k < n; ++k) {
            // A non-fatal check: a truncated last record is still returned, with fewer lines than
            // its opcode calls for.
            EXPECT_LT(i, lines.size()) << "record " << r.op << " is cut off";
            if (i < lines.size()) r.lines.push_back(lines[i++]);
        }
        f.recs.push_back(r);
    }
    return f;
}

// Every value line: one blank between numbers, none at the ends, no NaN or
// Infinity.
void expect_clean_value_lines(const File& f) {
    for (const Rec& r : f.recs) {
        // These opcodes carry text, nothing at all, or whole numbers padded with blanks such as "
        // 1" and "   4". The rule against a leading blank holds only for the real-number lines
        // that remain.
        if (r.op == 8 || r.op == 67 || r.op == 13 || r.op == 14 || r.op == 91 || r.op == 140) continue;
        const std::string& l = r.lines.at(0);
        EXPECT_FALSE(l.empty());
        EXPECT_NE(l.front(), ' ') << l;
        EXPECT_NE(l.back(), ' ') << l;
        EXPECT_EQ(l.find("  "), std::string::npos) << l;
        // One of these three letters occurs in every spelling of nan, NaN, inf and Infinity, while
        // the E of an exponent stays allowed.
        EXPECT_EQ(l.find_first_of("nNI"), std::string::npos) << l;
        for (double v : r.values()) EXPECT_TRUE(std::isfinite(v)) << l;
    }
}

class MetafileTest : public PlotTest {
protected:
    // A drawing into "bild.met"; the records after the start records.
    void start(float left = 0, float right = 0, float bottom = 0, float top = 0) {
        // The 8 is the length of the file name. Margins of 0 on all sides leave the plot area at
        // the whole page, 240 by 180.
        Metini(11, "bild.met", 8, left, right, bottom, top);
    }
    File finish() {
        // Metend has to come before the file is read, since it ends the drawing.
        Metend();
        File f = read_metafile(lines_of(root() / "bild.met"));
        expect_clean_value_lines(f);
        return f;
    }
    // The records after the start records (1, 2, 91, 9 and, when written,
    // 13 and 14).
    static std::vector<Rec> drawn(const File& f) {
        std::size_t i = 0;
        // The limit of 6 is the full set 1, 2, 91, 9, 13, 14, so a pen record drawn after a full
        // start is kept. When the start wrote only four records, the first 13 or 14 of the drawing
        // itself is skipped too; such a test must look at File::recs instead.
        while (i < f.recs.size() && (f.recs[i].op == 1 || f.recs[i].op == 2 || f.recs[i].op == 91 ||
                                     f.recs[i].op == 9 || f.recs[i].op == 13 || f.recs[i].op == 14) && i < 6)
            ++i;
        return std::vector<Rec>(f.recs.begin() + static_cast<long>(i), f.recs.end());
    }
};

TEST_F(MetafileTest, AStartOnTheConfiguredPageWritesTheStartRecords) {
    start();
    const File f = finish();
    const std::vector<std::string> want{"ANFANG METAFILE", "0 0", " 1", "94.48819 70.86614", " 2", "0 240. 0 180.",
                                        "91", " 1", " 9", "9.448819 9.448819 0", "13", " 1", "14", " 1"};
    // Compared as raw lines, because parsing would lose the padding blanks before opcodes and
    // whole numbers.
    EXPECT_EQ(f.raw, want);
    // The identity world window: a world point is its plot point.
    EXPECT_EQ(metcom.scale_x, 1.0F);
    EXPECT_EQ(metcom.scale_y, 1.0F);
}

TEST_F(MetafileTest, ASecondDrawingWritesNoPenOrLineTypeRecordThatIsCurrent) {
    start();
    // The first drawing leaves pen 1 and line type 1 current, so the second start has no reason to
    // write 13 and 14 again.
    Metend();
    start();
    Mpen(3);
    Mpen(3);
    Mltype(2);
    const File f = finish();
    std::vector<int> ops;
    for (const Rec& r : f.recs) ops.push_back(r.op);
    // The 13 and 14 here come from Mpen(3) and Mltype(2), as the values below show; the repeated
    // Mpen(3) adds nothing. The list is taken from all records because drawn() would drop these
    // two.
    EXPECT_EQ(ops, (std::vector<int>{1, 2, 91, 9, 13, 14}));
    EXPECT_EQ(f.recs[4].lines[0], " 3");
    EXPECT_EQ(f.recs[5].lines[0], " 2");
}

TEST_F(MetafileTest, MarginsSetThePlotAreaAndTheFrameInTheScreenConfiguration) {
    // The arguments run left, right, bottom, top. A negative bottom margin extends the area beyond
    // the page instead of shrinking it.
    start(0.0F, 0.0F, -30.0F, 0.0F);
    float px = 0, py = 0;
    Mwtran(5.0F, 7.0F, px, py);
    EXPECT_EQ(px, 5.0F);
    EXPECT_EQ(py, 7.0F);
    const File f = finish();
    // 180 units over 25 rows make 7.2 units a row, so 30 rows below the page end at -30 * 7.2 =
    // -216.
    EXPECT_EQ(f.recs[1].lines[0], "0 240. -216. 180.");
    // Value 7 := rows - bottom: the frame reaches 30 rows below the page.
    EXPECT_EQ(lines_of(root() / "bconf")[4], "1 55 80 1 25 80");
}

// A drawing reads the screen configuration only when the file changed
// since this process last read or wrote it; every change from outside
// between two drawings is seen: rewritten in place with the same size (also
// within the clock tick of the last reading, with the time of change put
// back), replaced by another file with the same size and time, or another
// folder in the path table.
TEST_F(MetafileTest, TheScreenConfigurationIsReadAgainWhenItChanged) {
    const fs::path conf = root() / "bconf";
    int opens = 0;
    // Counts the openings of the configuration, whatever the case of its name, and returns 0
    // throughout so that the drawings still get their files.
    fsys::set_fault_hook([&](const fsys::CallInfo& c) {
        std::string name(c.name);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (c.call == fsys::Call::open && name.find("bconf") != std::string::npos) ++opens;
        return 0;
    });
    // Two clock ticks of the file times and more.
    auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    auto draw = [&] {
        Metini(11, "bild.met", 8, 9.0F, 0.0F, 0.0F, 0.0F);
        Metend();
    };
    // The configuration with another number of grid columns, line 5 as a
    // drawing with the left margin 9 writes it.
    auto with_columns = [](const fs::path& file, int columns) {
        std::vector<std::string> lines = lines_of(file);
        lines.at(4) = "10 25 80 1 25 " + std::to_string(columns);
        std::string bytes;
        for (const std::string& l : lines) bytes += l + "\r\n";
        return bytes;
    };
    auto in_place = [](const fs::path& file, const std::string& bytes) {
        // Opening for reading and writing does not truncate, so the same file is overwritten from
        // its start. This relies on the new bytes being as many as the old ones; a shorter text
        // would leave the old tail behind.
        std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
    };
    auto time_of = [](const fs::path& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return st.st_mtim;
    };
    auto put_time = [](const fs::path& file, const timespec& t) {
        // Sets access and modification time alike; the one that time_of reads back is the
        // modification time.
        const timespec both[2] = {t, t};
        EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), both, 0), 0);
    };

    draw();
    settle();
    draw();
    // The count starts only after two drawings and a pause, because the first ones may still have
    // to read the file. The third finds everything settled and must open nothing.
    opens = 0;
    draw();
    EXPECT_EQ(opens, 0) << "an unchanged configuration is read again";

    struct Change {
        const char* what;
        // Gets the column number that the next drawing has to find in the configuration.
        std::function<void(int columns)> make;
    };
    const std::vector<Change> changes{
        {"in place", [&](int columns) { in_place(conf, with_columns(conf, columns)); }},
        {"in place within the tick of the reading",
         [&](int columns) {
             // Puts columns - 1 in the file and lets a drawing read it, then changes it once more
             // at once and restores the earlier time. Size and modification time now say nothing
             // about the second change.
             testfiles::spit(conf, with_columns(conf, columns - 1));
             const timespec t = time_of(conf);
             draw();
             in_place(conf, with_columns(conf, columns));
             put_time(conf, t);
         }},
        {"by another file",
         [&](int columns) {
             // The replacement gets the time and size of the old file, so only its being another
             // file tells them apart.
             const timespec t = time_of(conf);
             const fs::path other = root() / "bconf.neu";
             testfiles::spit(other, with_columns(conf, columns));
             put_time(other, t);
             fs::rename(other, conf);
         }},
        {"by another folder",
         [&](int columns) {
             fs::create_directories(root() / "ANDERS");
             testfiles::spit(root() / "ANDERS" / "bconf", with_columns(conf, columns));
             // Has to stay the last entry: the path is not put back, so drawings no longer use
             // conf afterwards.
             set_path_entry(8, "C:\\ANDERS\\");
         }},
    };
    int columns = 81;
    for (const Change& c : changes) {
        // The pause and two drawings bring the process back to a settled state, so the reading
        // after make() is due to the change alone.
        settle();
        draw();
        draw();
        c.make(columns);
        draw();
        // The margin is 9 columns of 240 / columns units each: 26.67 for 81 columns, where a stale
        // 80 would give 27.
        EXPECT_FLOAT_EQ(metcom.margin_left, 9.0F * 240.0F / static_cast<float>(columns)) << c.what;
        // Compares the pointers of the labels, which picks out the last entry of the list.
        const fs::path used = c.what == changes.back().what ? root() / "ANDERS" / "bconf" : conf;
        EXPECT_EQ(lines_of(used).at(4), "10 25 " + std::to_string(columns) + " 1 25 " + std::to_string(columns))
            << c.what;
        // A new number for every change keeps a stale value from passing. The four changes use 81
        // to 84, all of two digits.
        ++columns;
    }
    fsys::set_fault_hook({});
}

TEST(McrealTest, ValueLinesAreShortened) {
    struct Case {
        std::vector<float> v;
        std::string line;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Seven digits are kept: 123456789 needs nine and goes to the exponent form, as does 0.001.
    // The mantissa lies below 1, so 1e-30 is written as .1 times 10 to the -29. Infinities become
    // the largest float with their sign, and an eleventh value is dropped.
    const std::vector<Case> cases{
        {{0.0F, 1.0F, 2.5F, -0.75F}, "0 1. 2.5 -.75"},
        {{123456789.0F}, ".1234568E+09"},
        {{-12.25F, 100.0F, 0.001F}, "-12.25 100. .1000000E-02"},
        {{-0.0F, 1e-30F}, "0 .1000000E-29"},
        // The smallest values are not 0.
        {{std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min(), 1e-7F},
         ".1401298E-44 -.1175494E-37 .1000000E-06"},
        // Nothing that is not a number reaches a value line.
        {{std::nanf(""), inf, -inf}, "0 .3402823E+39 -.3402823E+39"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "1. 2. 3. 4. 5. 6. 7. 8. 9. 10."},
    };
    for (const Case& c : cases) EXPECT_EQ(mcreal_line(c.v), c.line);
}

// The value line as the general writer gives it: the ten G15.7 fields of
// one statement, each field's number with its blanks removed, "0" for a
// number strtod reads as 0, and a fixed form without its trailing zeros.
std::string value_line_by_the_layout(std::span<const float> values) {
    std::vector<LayoutItem> items;
    for (float v : values) items.emplace_back(plotnum::finite(v));
    // One statement of ten fields gives one record, so at most ten values may be passed in.
    const std::string fields = layout_write(Layout::parse("(10G15.7)"), items).front();
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string f = fields.substr(i * 15, 15);
        const std::size_t b = f.find_first_not_of(' ');
        std::string number = f.substr(b, f.find(' ', b) - b);
        // Catches -0 as well. The test is made in double, where .1401298E-44 is not 0, so the
        // smallest floats keep their digits.
        if (std::strtod(number.c_str(), nullptr) == 0.0) {
            // An E fourth from the end, as in .1234568E+09, marks the exponent form, whose zeros
            // must stay. In the fixed form the erasing stops at the point at the latest: 2.500000
            // becomes 2.5 and 1.000000 becomes "1.".
            number = "0";
        } else if (number.size() < 4 || number[number.size() - 4] != 'E') {
            number.erase(number.find_last_not_of('0') + 1);
        }
        out += (i > 0 ? " " : "") + number;
    }
    return out;
}

// Every value line is the general writer's, for the carries of the rounding
// (9.9999995 and its neighbours at each power), exact halves, the switch
// between the fixed and the exponent form, signs, the smallest and largest
// floats, and lines of random floats of every exponent.
TEST(McrealTest, ValueLinesAreTheShortenedFieldsOfTheGeneralWriter) {
    std::vector<float> edge{0.0F, -0.0F, 0.5F, 1234567.5F, 0.125F, 0.0625F, 8388607.5F,
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min()};
    for (int p = -40; p <= 38; ++p) {
        const float at = static_cast<float>(9.9999995 * std::pow(10.0, p));
        // The conversion to float may land on either side of the rounding border, so the next
        // float down and the next one up are taken as well.
        for (float v : {at, std::nextafter(at, 0.0F), std::nextafter(at, std::numeric_limits<float>::infinity()), static_cast<float>(std::pow(10.0, p))}) {
            edge.push_back(v);
            edge.push_back(-v);
        }
    }
    for (std::size_t i = 0; i < edge.size(); i += 10) {
        // Lines hold ten numbers at most; the last one takes what is left, here 3 of 643.
        const std::span<const float> line(edge.data() + i, std::min<std::size_t>(10, edge.size() - i));
        ASSERT_EQ(mcreal_line(line), value_line_by_the_layout(line)) << line.front();
    }
    // A fixed seed gives the same lines in every run, so the n of a failure can be found again.
    std::mt19937 random(20261227);
    std::array<float, 10> line{};
    for (int n = 0; n < 20000; ++n) {
        for (float& v : line) {
            do {
                // Random bits reach every exponent, which random numbers from a range would hardly
                // do. Infinities and NaN are drawn again.
                v = std::bit_cast<float>(static_cast<uint32_t>(random()));
            } while (!std::isfinite(v));
            // Every other line takes the fraction of v and scales it by 2 to the power -30 to 29,
            // which favours sizes around the switch between the two forms. Large floats are whole
            // numbers, so they turn into 0 here.
            if (n % 2 == 0) v = std::ldexp(std::fmod(v, 1.0F), static_cast<int>(random() % 60) - 30);  // near 1
        }
        ASSERT_EQ(mcreal_line(line), value_line_by_the_layout(line)) << n;
    }
}

TEST_F(MetafileTest, TextRecordsCarryTheirCountInAtLeastTwoColumns) {
    start();
    Mmove(10.0F, 20.0F);
    Mcplot("      ", 6, 0.0F, "", 0);               // blanks: nothing
    Mcplot("", 5, 12.0F, "(I5)", 4);                // a number by its format
    Mcplot("x", 0, 0.0F, "", 0);                    // no count: nothing
    Mcplot("Wand\r\nA", 7, 0.0F, "", 0);            // line ends become blanks
    const std::string long_text(137, 'x');
    Mcplot(std::string(long_text) + std::string(23, ' '), 137, 0.0F, "", 0);
    Mcplot("abc", 99, 0.0F, "", 0);                 // a count beyond the text
    Mcplot("", 5, 2.25F, "(F5.1)", 6);
    const std::vector<Rec> d = drawn(finish());
    // One move and five texts: the blank text and the one with count 0 leave no record at all.
    ASSERT_EQ(d.size(), 6U);
    EXPECT_EQ(d[1].op, 8);
    EXPECT_EQ(d[1].lines, (std::vector<std::string>{" 5", "   12"}));
    // Carriage return and line feed each become a blank, so the count stays 7.
    EXPECT_EQ(d[2].lines, (std::vector<std::string>{" 7", "Wand  A"}));
    EXPECT_EQ(d[3].lines[0], "137");
    EXPECT_EQ(std::stoi(d[3].lines[0]), 137);
    EXPECT_EQ(d[3].lines[1], long_text);
    EXPECT_EQ(d[4].lines, (std::vector<std::string>{" 3", "abc"}));
    // 2.25 is an exact half at one decimal and is rounded away from zero to 2.3.
    EXPECT_EQ(d[5].lines, (std::vector<std::string>{" 5", "  2.3"}));
}

TEST_F(MetafileTest, PointsAreTurnedByTheRotationAndWorldPointsLandOnTheirPlace) {
    start();
    Mwscal(0.0F, 10.0F, 0.0F, 10.0F, 20.0F, 120.0F, 20.0F, 120.0F, 0);
    // Mmove, Mplot and Miplot turn their points by this angle, here 90 degrees: (10, 0) is
    // recorded as (0, 10).
    metcom.rotation = 1.5707964F;
    Mmove(10.0F, 0.0F);
    float px = 0, py = 0;
    // World 0 to 10 maps onto 20 to 120, so (10, 10) belongs at (120, 120). Mwtran must be called
    // under the same rotation as Mplot: it returns a point already turned back, which the turn in
    // Mplot then brings to its place.
    Mwtran(10.0F, 10.0F, px, py);
    Mplot(px, py);
    Miplot(1.0F, 0.0F);
    metcom.rotation = 0.0F;
    const std::vector<Rec> d = drawn(finish());
    ASSERT_EQ(d.size(), 3U);
    EXPECT_EQ(d[0].op, 4);
    EXPECT_NEAR(d[0].values()[0], 0.0, 1e-5);
    EXPECT_NEAR(d[0].values()[1], 10.0, 1e-5);
    EXPECT_EQ(d[1].op, 6);
    EXPECT_NEAR(d[1].values()[0], 120.0, 1e-3);
    EXPECT_NEAR(d[1].values()[1], 120.0, 1e-3);
    // The relative step is turned too: (1, 0) becomes (0, 1).
    EXPECT_EQ(d[2].op, 5);
    EXPECT_NEAR(d[2].values()[1], 1.0, 1e-5);
}

TEST_F(MetafileTest, ArcsRecordTheirRotationInDegreesAndBoxesDrawFourSides) {
    start();
    metcom.rotation = 0.5F;
    Mcirc(2.0F, 10.0F, 0.0F, 3.0F, 4.0F, 0.0F, 1.5707964F, 0.0F);
    metcom.rotation = 0.0F;
    Mbox(1.0F, 2.0F, 3.0F, 4.0F, 0.0F);
    Msetfa(4);
    Msetfe();
    const File f = finish();
    const std::vector<Rec> d = drawn(f);
    ASSERT_EQ(d.size(), 8U);
    EXPECT_EQ(d[0].op, 15);
    const std::vector<double> v = d[0].values();
    ASSERT_EQ(v.size(), 8U);
    // The last value is the rotation, 0.5 * 180 / pi = 28.64789, checked as text to pin its
    // digits.
    EXPECT_EQ(d[0].lines[0].substr(d[0].lines[0].rfind(' ') + 1), "28.64789");
    // The centre (10, 0) is turned about the origin to about (8.7758, 4.7943).
    EXPECT_NEAR(v[1], 10.0 * std::cos(0.5), 1e-5);
    EXPECT_NEAR(v[2], 10.0 * std::sin(0.5), 1e-5);
    std::vector<int> ops;
    for (std::size_t i = 1; i < d.size(); ++i) ops.push_back(d[i].op);
    // The box is a move to its first corner and four lines, the last one closing it; then follow
    // the records of Msetfa and Msetfe.
    EXPECT_EQ(ops, (std::vector<int>{4, 5, 5, 5, 5, 140, 67}));
    EXPECT_EQ(d[6].lines[0], "   4");
    // These two opcodes stand in four columns, unlike the two of " 1" or " 9". Parsing hides that,
    // so the raw lines are checked.
    EXPECT_EQ(f.raw[f.raw.size() - 3], " 140");
    EXPECT_EQ(f.raw.back(), "  67");
}

TEST(MmasliTextTest, NumberTextsByKind) {
    struct Case {
        float value;
        int32_t kind;
        std::string text;
        char raised;
    };
    // Kind 1 splits off the third decimal as the raised digit: 1.255 gives 1.25 and 5, and below 1
    // only the digits remain, so 0.255 gives 25 and 5, and 0.05 gives 5. Kind 0 drops that digit.
    // Kinds 2 and 3 leave out trailing zeros, and 0 in kind 2 gives an empty text. A number too
    // long for the text becomes 20 asterisks.
    const std::vector<Case> cases{
        {1.0F, 1, "1.00", ' '},   {1.255F, 1, "1.25", '5'}, {0.255F, 1, "25", '5'},  {0.05F, 1, "5", ' '},
        {12.0F, 2, "12", ' '},    {0.5F, 2, "5", ' '},      {0.0F, 2, "", ' '},      {12.345F, 3, "12.34", ' '},
        {12.3F, 3, "12.3", ' '},  {12.0F, 3, "12", ' '},    {1.0F, 4, "1.00", ' '},  {1.255F, 0, "1.25", ' '},
        {-2.5F, 2, "-2.5", ' '},  {1e30F, 2, std::string(20, '*'), ' '},
    };
    for (const Case& c : cases) {
        const DimensionText t = mmasli_text(c.value, c.kind);
        EXPECT_EQ(t.text, c.text) << c.value << " kind " << c.kind;
        EXPECT_EQ(t.raised, c.raised) << c.value << " kind " << c.kind;
    }
}

TEST_F(MetafileTest, DimensionLinesDrawTheOverallDimensionOnlyForSeveralSegments) {
    const std::vector<float> one{10.0F};
    const std::vector<float> two{10.0F, 20.0F};
    // Collects the starting points of the strokes, since each one begins with a move record (4).
    auto moves = [](const std::vector<Rec>& d) {
        std::vector<std::pair<double, double>> m;
        for (const Rec& r : d)
            if (r.op == 4) m.emplace_back(r.values()[0], r.values()[1]);
        return m;
    };
    start();
    Mmasli(one, 1, 50.0F, 40.0F, 0.0F, 1.0F, 1, 2, -8.0F);
    const auto m1 = moves(drawn(finish()));
    // One segment: the chain alone, starting 1.5 before the point.
    ASSERT_FALSE(m1.empty());
    EXPECT_NEAR(m1[0].first, 48.5, 1e-5);
    EXPECT_NEAR(m1[0].second, 40.0, 1e-5);

    start();
    Mmasli(two, 2, 50.0F, 40.0F, 0.0F, 1.0F, 1, 2, -8.0F);
    const auto m2 = moves(drawn(finish()));
    // Two segments: the extension lines at the offset first, then the chain.
    ASSERT_GE(m2.size(), 2U);
    EXPECT_NEAR(m2[0].first, 50.0, 1e-5);
    // The offset of -8 puts the overall dimension at 40 - 8 = 32.
    EXPECT_NEAR(m2[0].second, 32.0, 1e-5);
    EXPECT_NEAR(m2[1].first, 48.5, 1e-5);
    EXPECT_NEAR(m2[1].second, 32.0, 1e-5);
    bool chain = false;
    // Searches all the moves, because the number of strokes drawn before the chain is not fixed
    // here.
    for (const auto& p : m2) chain = chain || (std::abs(p.first - 48.5) < 1e-5 && std::abs(p.second - 40.0) < 1e-5);
    EXPECT_TRUE(chain);
}

TEST_F(MetafileTest, DimensionLinesOfKindTwoForZeroDrawNoTextAndANonPositiveTotalKeepsTheRotation) {
    start();
    const std::vector<float> zero{0.0F, 0.0F};
    metcom.rotation = 0.25F;
    // The lengths add up to 0, so the call must leave the rotation at 0.25 and not at its own
    // angle.
    Mmasli(zero, 2, 10.0F, 10.0F, 1.5707964F, 1.0F, 1, 2, 8.0F);
    EXPECT_EQ(metcom.rotation, 0.25F);
    const std::vector<float> lengths{0.0F};
    metcom.rotation = 0.0F;
    Mmasli(lengths, 5, 10.0F, 10.0F, 0.0F, 1.0F, 1, 2, 0.0F);  // n beyond the array
    const std::vector<float> l2{5.0F, 0.0F};
    // Two segments, but with an offset of 0 there is no text for the overall dimension either,
    // which would have been a second one.
    Mmasli(l2, 2, 10.0F, 10.0F, 0.0F, 1.0F, 1, 2, 0.0F);
    const std::vector<Rec> d = drawn(finish());
    int texts = 0;
    for (const Rec& r : d) texts += r.op == 8 ? 1 : 0;
    EXPECT_EQ(texts, 1);  // the 5 of the first segment; the 0 draws none
    // Pen and line type must be back at the 1 they had before the dimension lines.
    EXPECT_EQ(metcom.pen, 1);
    EXPECT_EQ(metcom.line_type, 1);
}

TEST_F(MetafileTest, BadNumbersGiveFiniteValueLines) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    start();
    Mwscal(1.0F, 1.0F, 0.0F, 0.0F, 0.0F, 100.0F, 0.0F, 100.0F, 0);  // a world window of no size
    float px = 0, py = 0;
    // The window spans 1 to 1, so a plain scale would divide by 0.
    Mwtran(5.0F, 5.0F, px, py);
    EXPECT_TRUE(std::isfinite(px) && std::isfinite(py));
    Mmove(nan, inf);
    Mplot(px, py);
    Mcirc(0.0F, nan, 1.0F, inf, 1.0F, 0.0F, 1e30F, nan);
    Mcsize(inf, 1.0F, nan);
    Mcplot("", 5, nan, "(F5.1)", 6);
    Mcplot("", 5, inf, "(I5)", 4);
    Mcplot("", 5, 1.0F, "(Q5)", 4);  // a format the writer refuses: asterisks
    const std::vector<float> l{inf, 1.0F};
    Mmasli(l, 2, 0.0F, 0.0F, nan, nan, 1, 1, inf);
    finish();  // every value line is checked there
}

TEST_F(MetafileTest, AGridWithoutRowsOrColumnsGivesAFinitePlotArea) {
    qwmeta.reset();
    std::vector<std::string> l = lines_of(root() / "bconf");
    // The last two numbers are the rows and columns of the grid, now 0. A margin of 2 columns
    // would be 2 * 240 / 0; the area must fall back to the full 0 to 240.
    l[4] = "1 24 79 1 0 0";
    std::string s;
    for (const auto& x : l) s += x + "\r\n";
    testfiles::spit(root() / "bconf", s);
    start(2.0F, 2.0F, 2.0F, 2.0F);
    EXPECT_EQ(metcom.xmin, 0.0F);
    EXPECT_EQ(metcom.xmax, 240.0F);
    finish();
}

TEST_F(MetafileTest, AScreenDrawingTakesNoFileFromItsCaller) {
    const fs::path listing = root() / "liste.txt";
    ASSERT_EQ(open_unit(10, listing, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0), 0);
    ASSERT_EQ(find_unit(10)->write_line("Zeile 1"), 0);
    // A blank name with length 0 selects the screen. The unit number passed is one the caller has
    // open, and the drawing must neither write to it nor close it.
    Metini(10, " ", 0, 0.0F, 0.0F, 0.0F, 0.0F);
    EXPECT_EQ(metcom.screen, 1);
    Mmove(10.0F, 10.0F);
    Mplot(20.0F, 20.0F);
    Msetfa(3);
    Msetfe();
    Metend();
    ASSERT_NE(find_unit(10), nullptr);
    // Writing goes on after the drawing; both lines in the listing show that the unit kept its
    // file and its position.
    ASSERT_EQ(find_unit(10)->write_line("Zeile 2"), 0);
    close_unit(10);
    EXPECT_EQ(lines_of(listing), (std::vector<std::string>{"Zeile 1", "Zeile 2"}));
    // A free unit stays free.
    Metini(12, " ", 0, 0.0F, 0.0F, 0.0F, 0.0F);
    EXPECT_EQ(find_unit(12), nullptr);
    Metend();
}

TEST_F(MetafileTest, AMetafileThatCannotBeOpenedEndsTheProgramThroughTheOpenReport) {
    // A folder of that name makes opening it as a file fail.
    fs::create_directories(root() / "ordner");
    // The end of the program arrives here as an exception, so the test can go on to check that the
    // report was made.
    EXPECT_THROW(Metini(11, "ordner", 6, 0.0F, 0.0F, 0.0F, 0.0F), ProgramExit);
    ASSERT_FALSE(omni_.calls("Error_Message_Openan").empty());
}

}  // namespace
