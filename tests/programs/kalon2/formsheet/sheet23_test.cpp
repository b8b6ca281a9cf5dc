// The pages of sheets 2 and 3.
#include "form_fixture.h"

namespace formsheet_test {
namespace {

class SheetTwoThreeTest : public FormTest {
protected:
    // A text of the page at the point with its pen, field and count.
    void expect_text(const Page& p, double x, double y, int32_t pen, double width, double height, int32_t n) {
        // Checks place, pen and field but not the wording; tests that care about the words compare
        // the text themselves. The ASSERT leaves only this helper, not the test that called it.
        const auto at = texts_at(p, x, y);
        ASSERT_EQ(at.size(), 1u) << x << " " << y;
        EXPECT_EQ(at[0].pen, pen) << x << " " << y;
        expect_field(at[0], width, height, n, char_scale_);
    }
    // The joined line of the authored mask: first, then second from column.
    static std::string joined(int32_t mask, int32_t first, int32_t second, int32_t column, int32_t n) {
        const auto masks = authored_masks();
        std::string s = masks.at(mask).at(static_cast<std::size_t>(first - 1));
        s.resize(static_cast<std::size_t>(column - 1), ' ');
        s += masks.at(mask).at(static_cast<std::size_t>(second - 1));
        s.resize(static_cast<std::size_t>(n), ' ');
        return s;
    }
};

TEST_F(SheetTwoThreeTest, SheetTwoPageOne) {
    // Flag 1 draws the page without the foot block; the end of this test draws it again with flag
    // 0 and compares the two.
    const Page p = draw(172.0F, [this] { Kln_f5(masks_, 1); });
    EXPECT_TRUE(has_box(p, 0, 30, 172, 162, 4));
    for (const Seg& s : p.segs) EXPECT_GE(std::min(s.y1, s.y2), 30.0 - kMm) << "below the frame with flag 1";
    // Eleven row rules in each table; those on the group rules twice.
    for (int32_t k = 1; k <= 11; ++k) {
        for (double top : {171.5, 95.0}) {
            // Row rules run from 167 down to 122 in the upper table and from 90.5 down to 45.5 in
            // the lower one.
            const double y = top - 4.5 * k;
            EXPECT_EQ(rules_at(p, 81, y, 120, y, 1), 1) << y;
            EXPECT_EQ(rules_at(p, 145, y, 172, y, 1), 1) << y;
        }
    }
    // Rows 3, 6 and 9 of the lower table close a group, so the pen 3 rule lies on the pen 1 rule
    // already counted there.
    for (double y : {81.5, 68.0, 54.5}) {
        EXPECT_EQ(rules_at(p, 81, y, 120, y, 3), 1) << y;
        EXPECT_EQ(rules_at(p, 145, y, 172, y, 3), 1) << y;
    }
    // 153.5 and 135.5 are rows 4 and 8 of the upper table. 117.5 would be its row 12, one past the
    // loop above, and so has no pen 1 partner in these checks.
    for (double y : {117.5, 135.5, 153.5}) EXPECT_EQ(rules_at(p, 0, y, 172, y, 3), 1) << y;
    EXPECT_EQ(rules_at(p, 145, 109, 145, 171.5, 3), 1);
    EXPECT_EQ(rules_at(p, 107, 41, 107, 117.5, 1), 1);
    EXPECT_EQ(rules_at(p, 150.5, 110.5, 164.3, 110.5, 1), 1);
    expect_text(p, 12.0, 247.0, 6, 150, 4.0, 51);  // the head block at 223
    expect_text(p, 48.0, 243.0, 2, 77, 2.5, 46);
    expect_text(p, 26.0, 239.0, 2, 122, 2.5, 71);
    expect_text(p, 1.0, 210.0, 4, 108, 3.0, 49);
    expect_text(p, 1.0, 203.0, 3, 139, 2.4, 95);
    // at(0) matters because a failed expect_text does not stop the test: with no text at the point
    // it throws, where [0] would read past the end.
    EXPECT_EQ(texts_at(p, 1.0, 203.0).at(0).text, joined(500, 5, 6, 53, 95));
    expect_text(p, 1.0, 199.0, 3, 65, 2.4, 40);
    // Groups are three rows of 4.5 high, which gives y 87, 73.5, 60 and 46.5, each 1 mm above a
    // row rule.
    for (int32_t k = 1; k <= 4; ++k) expect_text(p, 82.0, 100.5 - 13.5 * k, 2, 8, 2.5, 4);
    // "Anforderung" above the "k max" on its fraction rule at y 185; the
    // lower table's first head ends before its upright at x 107.
    expect_text(p, 146.0, 189.0, 2, 25, 2.0, 15);
    expect_text(p, 150.5, 185.5, 2, 14.5, 2.0, 9);
    // The field ends at 83 + 23.5 = 106.5, half a millimetre before the upright.
    expect_text(p, 83.0, 113.0, 2, 23.5, 2.0, 16);
    // The lower table's row captions on the first row of their groups, by
    // the permitted value of the group (y 87.0, 73.5, 60.0).
    for (double y : {87.0, 73.5, 60.0}) expect_text(p, 4.0, y, 2, 74, 2.5, 46);
    expect_every_line_drawn(p, {500, 501, 502, 505});
    EXPECT_TRUE(missing().empty()) << missing().front();

    const Page with_foot = draw(172.0F, [this] { Kln_f5(masks_, 0); });
    EXPECT_TRUE(has_box(with_foot, 0, 0, 172, 24, 4));
    // The foot adds four frame sides and eight rules, the same count as Kln_fk2 alone gives in the
    // HeadBlocks test of sheet 1.
    EXPECT_EQ(with_foot.segs.size(), p.segs.size() + 4u + 8u);
}

TEST_F(SheetTwoThreeTest, SheetTwoPageTwo) {
    const Page p = draw(172.0F, [this] { Kln_f6(masks_); });
    // The upper edge is at 143 + 89 = 232, where the upright at x 62 has to end.
    EXPECT_TRUE(has_box(p, 0, 143, 172, 89, 4));
    EXPECT_TRUE(has_box(p, 0, 0, 172, 24, 4));
    EXPECT_EQ(rules_at(p, 62, 190, 62, 232, 3), 1);
    EXPECT_EQ(rules_at(p, 29, 194, 39, 194, 1, 2), 1);
    EXPECT_EQ(rules_at(p, 89, 213, 137.5, 213, 1, 2), 1);
    expect_text(p, 1.0, 237.5, 4, 56, 3.0, 26);
    expect_text(p, 1.0, 246.0, 2, 63, 2.5, 40);
    struct Join {
        int32_t first, column, n;
        double y, width;
    };
    // Each entry joins line first with the line after it: the first one puts 601.2 in columns 1 to
    // 79 and 601.3 in columns 80 to 129. The y values fall by 3.2 down to 164.2, and the short
    // text at 161.0 takes the next step.
    for (const Join& j : {Join{2, 80, 129, 177.0, 161}, Join{4, 78, 134, 173.8, 167}, Join{6, 71, 124, 170.6, 155},
                          Join{8, 76, 129, 167.4, 161}, Join{10, 76, 129, 164.2, 161}, Join{13, 76, 133, 156.0, 162}}) {
        expect_text(p, 1.0, j.y, 2, j.width, 2.0, j.n);
        EXPECT_EQ(texts_at(p, 1.0, j.y).at(0).text, joined(601, j.first, j.first + 1, j.column, j.n)) << j.first;
    }
    expect_text(p, 1.0, 161.0, 2, 10, 2.0, 7);
    expect_text(p, 1.0, 152.8, 2, 63, 2.0, 48);
    expect_every_line_drawn(p, {401, 600, 601});
    EXPECT_TRUE(missing().empty()) << missing().front();
}

TEST_F(SheetTwoThreeTest, SheetThreePageOne) {
    const Page p = draw(172.0F, [this] { Kln_f7(masks_); });
    EXPECT_TRUE(has_box(p, 0, 147, 172, 23, 4));
    EXPECT_EQ(rules_at(p, 20, 156.5, 172, 156.5, 3), 1);
    // In each of the three rows the fields must not run into each other: the caption ends at x 78,
    // the short sign runs from 97 to 104, the writing line from 105.5 to 157, and the unit starts
    // at 158.
    for (double y : {175.0, 183.5, 192.0}) {
        EXPECT_EQ(rules_at(p, 105.5, y, 157, y, 1, 2), 1) << y;
        expect_text(p, 1.0, y, 2, 77, 2.5, 43);
        expect_text(p, 97.0, y, 2, 7, 2.5, 3);
        expect_text(p, 158.0, y, 2, 13.5, 2.5, 9);  // "kWh/(m³a)" whole, to x 171.5
    }
    EXPECT_EQ(rules_at(p, 44, 163.5, 73, 163.5, 1), 1);
    EXPECT_EQ(rules_at(p, 124, 163.5, 144, 163.5, 1), 1);
    // The field runs from x 44 to 73, exactly the length of the rule half a millimetre below it.
    expect_text(p, 44.0, 164.0, 2, 29, 2.0, 18);
    // The title stands 24 mm above the base of its head block, which therefore lies at 214 on this
    // page, against 215 on sheet 1 and 223 on sheet 2.
    expect_text(p, 12.0, 238.0, 6, 150, 4.0, 51);
    expect_text(p, 48.0, 231.0, 2, 77, 2.5, 47);
    expect_text(p, 1.0, 201.0, 4, 78, 3.0, 34);
    expect_text(p, 1.0, 120.0, 2, 168, 2.0, 137);
    EXPECT_EQ(texts_at(p, 1.0, 120.0).at(0).text, joined(702, 8, 9, 72, 137));
    expect_text(p, 1.0, 108.0, 2, 97, 2.0, 75);
    expect_every_line_drawn(p, {500, 505, 700, 701, 702}, {50002, 50003, 50004, 50005, 50006, 50007});
    EXPECT_TRUE(missing().empty()) << missing().front();
}

TEST_F(SheetTwoThreeTest, SheetThreePageTwo) {
    const Page p = draw(172.0F, [this] { Kln_f8(masks_); });
    EXPECT_TRUE(has_box(p, 0, 122, 172, 113, 4));
    int32_t rows = 0;
    // The rules run from 207.5 down to 126.5.
    for (int32_t k = 1; k <= 19; ++k) rows += rules_at(p, 66, 212 - 4.5 * k, 135, 212 - 4.5 * k, 1);
    EXPECT_EQ(rows, 19);
    EXPECT_EQ(rules_at(p, 66, 126.5, 135, 126.5, 1), 1);  // 4.5 above the frame
    // These lie on the same grid, as rows 4, 8, 12, 16 and 14, so pen 1 and pen 3 meet there
    // between x 66 and 135.
    for (double y : {194.0, 176.0, 158.0, 140.0, 149.0}) EXPECT_EQ(rules_at(p, 0, y, 172, y, 3), 1) << y;
    for (double y : {207.5, 203.0, 198.5, 171.5, 167.0, 162.5}) EXPECT_EQ(rules_at(p, 135, y, 172, y, 1), 1) << y;
    EXPECT_EQ(rules_at(p, 66, 122, 66, 235, 4), 1);
    expect_text(p, 1.0, 241.0, 4, 78, 3.0, 36);
    const double row_y[] = {204, 186, 181, 168, 163, 154, 150, 145, 141, 132, 127};
    for (double y : row_y) expect_text(p, 3.0, y, 2, 44, 2.0, 33);
    // r counts the captions from 1, hence r - 1. The single small character stands 1 mm below the
    // line of its caption: r = 2 gives y 185 under the caption at 186.
    for (int32_t r : {1, 2, 4, 6, 8, 10}) expect_text(p, 4.5, row_y[r - 1] - 1.0, 2, 1.2, 1.4, 1);
    for (double y : {186.0, 154.0, 145.0, 132.0}) expect_text(p, 150.0, y, 2, 5, 2.0, 3);
    expect_every_line_drawn(p, {401, 800, 801});
    EXPECT_TRUE(missing().empty()) << missing().front();
}

}  // namespace
}  // namespace formsheet_test
