// The head blocks and the two pages of sheet 1, drawn with the authored
// output mask file and read back in page millimetres.
#include "form_fixture.h"
#include "framework/screen/rdmsk.h"
#include "programs/kalon2/formsheet/formpage.h"

namespace formsheet_test {
namespace {

// The two end points in page millimetres, then the pen, the line type and how often that exact
// rule must be found. A count of 0 is an assertion as well: the rule must be absent, as PageTwo
// demands for the right column at y 200.5.
struct Rule {
    double x1, y1, x2, y2;
    int32_t pen, type, times;
};
// One line of an authored mask and where it must appear. The line number counts from 1 as in the
// mask, and n is the number of characters the drawn text must have, blanks included.
struct Place {
    int32_t mask, line;
    int32_t pen;
    double x, y, width, height;
    int32_t n;
};

class SheetOneTest : public FormTest {
protected:
    // A miss does not end the loop, so one run reports every rule that differs. The message gives
    // the end points and pen because one list can hold many similar rules.
    static void expect_rules(const Page& p, std::initializer_list<Rule> rules) {
        for (const Rule& r : rules) {
            EXPECT_EQ(rules_at(p, r.x1, r.y1, r.x2, r.y2, r.pen, r.type), r.times)
                << "(" << r.x1 << ", " << r.y1 << ") - (" << r.x2 << ", " << r.y2 << ") pen " << r.pen;
        }
    }
    void expect_places(const Page& p, std::initializer_list<Place> places) {
        const auto masks = authored_masks();
        for (const Place& pl : places) {
            // Exactly one text may start at the point, so a line drawn twice fails here. The
            // ASSERT leaves only this helper; the calling test goes on with its next check.
            const auto at = texts_at(p, pl.x, pl.y);
            ASSERT_EQ(at.size(), 1u) << pl.mask << "." << pl.line;
            std::string line = masks.at(pl.mask).at(static_cast<std::size_t>(pl.line - 1));
            line.resize(static_cast<std::size_t>(pl.n), ' ');
            EXPECT_EQ(at[0].text, line) << pl.mask << "." << pl.line;
            EXPECT_EQ(at[0].pen, pl.pen) << pl.mask << "." << pl.line;
            expect_field(at[0], pl.width, pl.height, pl.n, char_scale_);
        }
    }
};

TEST_F(SheetOneTest, HeadBlocks) {
    // The argument 215 is the y of the block's lowest rules and texts. The others follow from it:
    // rules at 219.5 and 224 (4.5 and 9 above) and the title 500.1 at 239 (24 above).
    const Page upper = draw(172.0F, [this] { Kln_f_k(215.0F, masks_); });
    expect_rules(upper, {{15, 215, 82, 215, 1, 2, 1},
                         {104, 215, 172, 215, 1, 2, 1},
                         {6, 219.5, 82, 219.5, 1, 2, 1},
                         {111, 219.5, 172, 219.5, 1, 2, 1},
                         {65, 224, 172, 224, 1, 2, 1}});
    // The total closes the list above: a further segment anywhere on the page would pass the
    // single checks but break this count.
    EXPECT_EQ(upper.segs.size(), 5u);
    expect_places(upper, {{505, 1, 2, 1.0, 224.0, 63, 2, 47},
                          {505, 2, 2, 1.0, 219.5, 4, 2, 3},
                          {505, 3, 2, 82.5, 219.5, 28, 2, 20},
                          {505, 4, 2, 1.0, 215.0, 13, 2, 9},
                          {505, 5, 2, 82.5, 215.0, 21, 2, 15},
                          {500, 1, 6, 12.0, 239.0, 150, 4, 51}});

    const Page lower = draw(172.0F, [this] { Kln_fk2(masks_); });
    EXPECT_TRUE(has_box(lower, 0, 0, 172, 24, 4));
    expect_rules(lower, {{0, 19.2, 172, 19.2, 4, 1, 1},
                         {86, 0, 86, 24, 4, 1, 1},
                         {2, 14.0, 82, 14.0, 2, 2, 1},
                         {2, 9.75, 82, 9.75, 2, 2, 1},
                         {2, 5.5, 82, 5.5, 2, 2, 1},
                         {2, 1.25, 82, 1.25, 2, 2, 1},
                         {88.5, 9.75, 167.5, 9.75, 2, 2, 1},
                         {88.5, 1.25, 167.5, 1.25, 2, 2, 1}});
    // The frame counts as four segments, one for each side, and the eight listed rules are added
    // to it.
    EXPECT_EQ(lower.segs.size(), 4u + 8u);
    expect_places(lower, {{401, 1, 2, 1.5, 20.0, 44, 2, 34}, {401, 2, 2, 88.0, 20.0, 28, 2, 22}});
    expect_every_line_drawn(lower, {401});
    EXPECT_TRUE(missing().empty());
}

TEST_F(SheetOneTest, PageOne) {
    const Page p = draw(172.0F, [this] { Kln_f3(masks_); });
    // The first four entries are the sides of one frame from y 157 to 201 in pen 6. The pen 4
    // rules at y 187.5 and x 52 and 111 divide it, which is why they end exactly on its sides.
    expect_rules(p, {{0, 201, 172, 201, 6, 1, 1},
                     {0, 157, 172, 157, 6, 1, 1},
                     {0, 157, 0, 201, 6, 1, 1},
                     {172, 157, 172, 201, 6, 1, 1},
                     {0, 187.5, 172, 187.5, 4, 1, 1},
                     {52, 157, 52, 201, 4, 1, 1},
                     {111, 157, 111, 201, 4, 1, 1},
                     {0, 152, 172, 152, 4, 1, 1},
                     {0, 103, 172, 103, 4, 1, 1},
                     {121.5, 179, 152.5, 179, 2, 2, 1},
                     {23, 162.5, 34, 162.5, 2, 2, 1},
                     {57, 48, 111.5, 48, 2, 2, 1},
                     {107, 15, 121, 15, 2, 2, 1},
                     {152, 1, 163, 1, 2, 2, 1},
                     {67, 194, 96, 194, 2, 1, 1},
                     {131.5, 194, 151.5, 194, 2, 1, 1}});
    // The first element spells out std::pair because a bare braced pair gives the loop no type to
    // deduce; the others convert to it.
    for (auto [x, y] : {std::pair{2.0, 123.5}, {88.5, 123.5}, {93.0, 14.0}, {138.0, 14.0}}) {
        EXPECT_TRUE(has_box(p, x, y, 5, 5, 1)) << x << " " << y;
    }
    // 11 frame rules, 17 writing lines, 2 underlines, 4 boxes, 5 head rules.
    EXPECT_EQ(p.segs.size(), 11u + 17u + 2u + 16u + 5u);
    // The entry 500.1 is the title of the head block at 215, at the same place as in HeadBlocks;
    // the five head rules counted above belong to that block as well.
    expect_places(p, {{301, 1, 5, 2.0, 207.0, 57, 3, 25},
                      {305, 1, 5, 2.0, 62.0, 78, 3, 36},
                      {500, 1, 6, 12.0, 239.0, 150, 4, 51},
                      {312, 1, 2, 1.0, 234.0, 150, 2.5, 80},
                      {312, 2, 2, 1.0, 229.5, 150, 2.5, 80},
                      // the gains above the tops of their tick boxes (y 19),
                      // "QS =" clear of its writing line from x 107
                      {307, 3, 2, 10.0, 20.0, 50, 2, 36},
                      {307, 4, 2, 99.5, 15.0, 8, 2, 5},
                      {307, 6, 2, 100.0, 20.0, 50, 2, 36}});
    // The joined lines: the second from its column on.
    const auto masks = authored_masks();
    // Two mask lines drawn as one text: the second begins at the given column, counted from 1, and
    // n is the length of the whole.
    struct Join {
        int32_t mask, first, second, column, n;
        double y, width, height;
    };
    // In the first entry 308.2 fills columns 1 to 67 and 308.3 starts at column 68, which leaves
    // it 51 of the 118 characters. The five joins of mask 308 stand 3.2 mm apart, from y 92.0 down
    // to 79.2.
    for (const Join& j : {Join{308, 2, 3, 68, 118, 92.0, 167, 2.0}, Join{308, 4, 5, 63, 132, 88.8, 160, 2.0},
                          Join{308, 6, 7, 73, 128, 85.6, 160, 2.0}, Join{308, 8, 9, 59, 118, 82.4, 167, 2.0},
                          Join{308, 10, 11, 71, 123, 79.2, 150, 2.0}, Join{309, 1, 2, 73, 124, 74.2, 155, 2.0},
                          Join{310, 1, 2, 70, 95, 146.5, 160, 2.5}}) {
        const auto at = texts_at(p, 2.0, j.y);
        ASSERT_EQ(at.size(), 1u) << j.mask << "." << j.first;
        std::string want = masks.at(j.mask).at(static_cast<std::size_t>(j.first - 1));
        // Brings the first line to column - 1 characters whatever its own length, so that the
        // second lands on its column. The resize after the append then sets the length of the
        // whole.
        want.resize(static_cast<std::size_t>(j.column - 1), ' ');
        want += masks.at(j.mask).at(static_cast<std::size_t>(j.second - 1));
        want.resize(static_cast<std::size_t>(j.n), ' ');
        EXPECT_EQ(at[0].text, want) << j.mask << "." << j.first;
        expect_field(at[0], j.width, j.height, j.n, char_scale_);
    }
    expect_every_line_drawn(p, {301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 500, 505},
                            {50002, 50003, 50004, 50005, 50006, 50007});
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(missing().empty()) << missing().front();
}

TEST_F(SheetOneTest, PageTwo) {
    const Page p = draw(172.0F, [this] { Kln_f4(masks_); });
    // The 24 row rules of the left part; the lowest lies on the frame rule.
    for (int32_t k = 1; k <= 24; ++k) {
        // Rows are 4.625 mm high: k = 1 gives 214.375 and k = 24 gives 108, where the pen 2 rule
        // and the pen 4 frame rule must both be found.
        const double y = 219.0 - 4.625 * k;
        EXPECT_EQ(rules_at(p, 0, y, 11, y, 2), 1) << k;
        EXPECT_EQ(rules_at(p, 68, y, 139, y, 2), 1) << k;
    }
    EXPECT_EQ(rules_at(p, 0, 108, 172, 108, 4), 1);
    // Several of these lie on the row grid: 200.5 is row 4, 154.25 row 14, 135.75 row 18, 117.25
    // row 22 and 112.625 row 23. A change of the row height has to move them along with the loop
    // above.
    expect_rules(p, {{0, 200.5, 139, 200.5, 1, 1, 1},
                     {156, 154.25, 172, 154.25, 1, 1, 1},
                     {156, 214.375, 172, 214.375, 2, 1, 1},
                     {156, 200.5, 172, 200.5, 2, 1, 0},
                     {139, 112.625, 172, 112.625, 2, 1, 1},
                     {68, 117.25, 172, 117.25, 3, 1, 1},
                     {0, 135.75, 11, 135.75, 3, 1, 1},
                     {51, 79, 81, 79, 2, 2, 1},
                     {1, 38.5, 54, 38.5, 2, 1, 1},
                     {107.5, 108, 107.5, 254, 4, 1, 1},
                     {156, 108, 156, 254, 3, 1, 1}});
    for (auto [x, y] : {std::pair{3.0, 88.5}, {88.0, 88.5}, {3.0, 70.0}, {88.0, 70.0}}) {
        EXPECT_TRUE(has_box(p, x, y, 5, 5, 1)) << x << " " << y;
    }
    EXPECT_TRUE(has_box(p, 0, 0, 172, 24, 4));
    EXPECT_EQ(p.arcs.size(), 2u);  // the eta sign

    // The footnote: three lines joined into 155 characters, a count of
    // three digits.
    const auto note = texts_at(p, 6.5, 33.0);
    ASSERT_EQ(note.size(), 1u);
    EXPECT_EQ(note[0].n, 155);
    EXPECT_EQ(note[0].text.size(), 155u);
    expect_field(note[0], 156, 1.4, 155, char_scale_);
    // Looks at the bytes of the drawing file itself: the count must stand there with all three
    // digits on a line of its own, directly after the line with 8.
    EXPECT_NE(testfiles::slurp(drive_.root() / "zeichnu.102").find("\r\n 8\r\n155\r\n"), std::string::npos);
    EXPECT_EQ(texts_at(p, 3.0, 33.0).size(), 1u);
    EXPECT_EQ(texts_at(p, 3.0, 29.0).size(), 1u);
    const auto caption = texts_at(p, 1.0, 100.5);
    ASSERT_EQ(caption.size(), 1u);
    expect_field(caption[0], 112, 2.5, 68, char_scale_);
    expect_every_line_drawn(p, {401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415});
    EXPECT_TRUE(missing().empty()) << missing().front();
}

// A join from column 126 of a line of 80 characters ends at column 160.
TEST_F(SheetOneTest, JoinsEndAtTheirLine) {
    std::string masks = "#\n  413\n    0*\n 0 0 3 80\n" + std::string(80, 'a') + "\n" + std::string(80, 'b') + "\n" +
                        std::string(80, 'c') + "\n#\n";
    std::string dos;
    // Gives the text the CR LF line ends that the authored mask file has too, as the searches in
    // the next test show.
    for (char c : masks) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    testfiles::spit(drive_.root() / "klnaus.msk", dos);
    // Has to come after the file is written and before the join: joined_line is given line numbers
    // and columns but no mask number.
    rdmsk(masks_, 413);
    const Text<160> line = formsheet::joined_line(1, {{2, 63}, {3, 126}});
    EXPECT_EQ(line.view(), std::string(62, 'a') + std::string(63, 'b') + std::string(35, 'c'));
}

// Without the form masks every page keeps its grid, reports each missing
// mask and draws no text of another mask in its place.
TEST_F(SheetOneTest, MissingMasksKeepTheGrid) {
    // Both full pages must be drawn before the mask file is replaced, since their segment counts
    // are the measure for the bare pages.
    const Page full1 = draw(172.0F, [this] { Kln_f3(masks_); });
    const Page full2 = draw(172.0F, [this] { Kln_f4(masks_); });
    // Only the masks of the listing are left.
    const std::string bytes = testfiles::slurp(kOutputMasks);
    const std::size_t cut = bytes.find("#\r\n  301");
    ASSERT_NE(cut, std::string::npos);
    // Keeps what stands before mask 301 and puts back the closing "#" line that the cut took away.
    testfiles::spit(drive_.root() / "klnaus.msk", bytes.substr(0, cut) + "#\r\n");
    const Page bare1 = draw(172.0F, [this] { Kln_f3(masks_); });
    const Page bare2 = draw(172.0F, [this] { Kln_f4(masks_); });
    EXPECT_EQ(bare1.segs.size(), full1.segs.size());
    EXPECT_EQ(bare2.segs.size(), full2.segs.size());
    EXPECT_EQ(bare2.arcs.size(), 2u);
    EXPECT_TRUE(bare1.texts.empty());
    EXPECT_TRUE(bare2.texts.empty());
    const std::vector<std::string> m = missing();
    // A sample from both pages: 301 to 313 are masks of page one, 401 to 415 of page two.
    for (int32_t n : {301, 302, 307, 313, 401, 405, 415, 500, 505}) {
        EXPECT_NE(std::find(m.begin(), m.end(), "Maske klnaus.msk " + std::to_string(n)), m.end()) << n;
    }

    // One mask missing: the mask before it does not stand in its places.
    std::string one = bytes;
    const std::size_t from = one.find("#\r\n  302"), to = one.find("#\r\n  303");
    ASSERT_NE(from, std::string::npos);
    // Removes mask 302 from its own "#" line up to the one that opens 303, so its neighbours stay
    // whole.
    one.erase(from, to - from);
    testfiles::spit(drive_.root() / "klnaus.msk", one);
    const Page gap = draw(172.0F, [this] { Kln_f3(masks_); });
    // Two places of mask 302, the second just above the underline at y 194 from x 67. A text here
    // would come from a mask read earlier. The text at y 179 shows that the rest of the page is
    // still drawn.
    EXPECT_TRUE(texts_at(gap, 2.0, 195.5).empty());
    EXPECT_TRUE(texts_at(gap, 67.0, 194.5).empty());
    EXPECT_EQ(texts_at(gap, 1.0, 179.0).size(), 1u);
}

}  // namespace
}  // namespace formsheet_test
