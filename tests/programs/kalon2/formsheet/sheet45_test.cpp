// The component-table pages of sheets 4 (variant 1) and 5 (variant 0) in the
// window of 170 by 256 mm.
#include "form_fixture.h"

namespace formsheet_test {
namespace {

class SheetFourFiveTest : public FormTest {
protected:
    static double row(int32_t r) { return 208.6 - 5.25 * r; }
    static bool across(const Page& p, double y, int32_t pen) { return rules_at(p, 0, y, 170, y, pen) >= 1; }
};

TEST_F(SheetFourFiveTest, TableRulesOfBothVariants) {
    const Page four = draw(170.0F, [] { Kln_lini(1); });
    const Page five = draw(170.0F, [] { Kln_lini(0); });
    for (double y : {109.0, 123.0, 128.5, 133.5, 144.0, 154.5, 165.0, 186.0, 207.0, 227.0, 232.25, 237.5, 246.5}) {
        EXPECT_TRUE(across(four, y, 4)) << y;
        EXPECT_TRUE(across(five, y, 4)) << y;
    }
    for (double y : {46.0, 56.5, 72.25, 98.5}) {
        EXPECT_TRUE(across(four, y, 4)) << y;
        EXPECT_FALSE(across(five, y, 4)) << y;
    }
    EXPECT_TRUE(across(five, 103.75, 4));
    EXPECT_FALSE(across(four, 103.75, 4));
    for (double y : {138.75, 149.25, 159.75, 170.25, 175.5, 180.75, 191.25, 196.5, 201.75}) {
        EXPECT_EQ(rules_at(four, 54, y, 130, y, 1), 1) << y;
        EXPECT_EQ(rules_at(four, 142, y, 170, y, 1), 1) << y;
    }
    for (double x : {11.0, 54.0, 73.0, 92.0, 111.0, 130.0}) EXPECT_EQ(rules_at(five, x, 123, x, 227, 1), 1) << x;
    EXPECT_EQ(rules_at(five, 142, 117.75, 142, 227, 1), 1);
    EXPECT_EQ(rules_at(four, 115.5, 40.75, 133.5, 40.75, 4), 1);
    EXPECT_EQ(rules_at(five, 115.5, 98.5, 133.5, 98.5, 4), 1);
    EXPECT_EQ(rules_at(four, 142, 72.75, 142, 77.5, 4), 1);
    EXPECT_EQ(rules_at(four, 66, 88.0, 142, 88.0, 1), 1);
    EXPECT_EQ(rules_at(five, 21, 93.25, 21, 103.75, 1), 1);
    // Counted from the lists of the page: 17 + 2 + 6 + 2 + 3 + 3 uprights
    // and so on; the two variants differ by their lower block.
    EXPECT_EQ(four.segs.size(), 17u + 2u + 5u + 1u + 2u + 6u + 7u + 4u + 1u + 3u + 4u + 1u + 18u + 3u);
    EXPECT_EQ(five.segs.size(), 14u + 2u + 1u + 2u + 4u + 7u + 2u + 2u + 18u + 3u);
}

TEST_F(SheetFourFiveTest, SheetFour) {
    const Page p = draw(170.0F, [this] { Kaloa_f(1, masks_); });
    EXPECT_TRUE(has_box(p, 0, 0, 170, 33, 4));
    EXPECT_TRUE(has_box(p, 0, 35.5, 170, 220.5, 4));
    const auto masks = authored_masks();
    const auto title = texts_at(p, 18.5, 252.0);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(text_trim_right(title[0].text), masks.at(200).at(0));
    expect_field(title[0], 134, 2.5, 73, char_scale_);
    // The row numbers 1 to 7; row 16 holds only its number.
    const int32_t number_rows[] = {1, 5, 9, 11, 13, 15, 16};
    for (int32_t k = 0; k < 7; ++k) {
        const auto at = texts_at(p, 1.0, row(number_rows[k]));
        ASSERT_EQ(at.size(), 1u) << k;
        EXPECT_EQ(at[0].text, std::string(1, static_cast<char>('1' + k)));
        expect_field(at[0], 1.0, 1.8, 1, char_scale_);
    }
    int32_t in_row16 = 0;
    for (const Txt& t : p.texts) in_row16 += near(t.y, row(16)) ? 1 : 0;
    EXPECT_EQ(in_row16, 1);
    // Column 3 in full, the factors with line 13.
    const auto north = texts_at(p, 56.0, row(1));
    ASSERT_EQ(north.size(), 1u);
    EXPECT_EQ(text_trim_right(north[0].text), masks.at(203).at(0));
    EXPECT_EQ(texts_at(p, 134.0, 148.25).size(), 1u);
    EXPECT_EQ(rules_at(p, 100, 251.75, 115.2, 251.75, 1), 1);
    EXPECT_EQ(rules_at(p, 154.3, 13.75, 158.2, 13.75, 1), 1);
    // The notes band: lines 10 and 12 again with pen 3, characters as wide.
    const auto bold = texts_at(p, 90.0, 29.0);
    ASSERT_EQ(bold.size(), 2u);
    EXPECT_EQ(bold[1].pen, 3);
    EXPECT_NEAR(bold[1].cw, bold[0].cw, 1e-4);
    EXPECT_EQ(bold[1].text, bold[0].text.substr(0, 28));
    EXPECT_EQ(texts_at(p, 90.0, 5.0).at(0).n, 67);
    expect_field(texts_at(p, 90.0, 5.0).at(0), 70, 2.0, 67, char_scale_);
    EXPECT_EQ(p.arcs.size(), 3u * 2u);  // eta signs at 85.0, 131.5 and 127.5
    expect_every_line_drawn(p, {200, 201, 202, 203, 204, 206, 207, 208, 299}, {20016, 20419, 20420});
    EXPECT_TRUE(missing().empty()) << missing().front();
}

TEST_F(SheetFourFiveTest, SheetFive) {
    const Page p = draw(170.0F, [this] { Kaloa_f(0, masks_); });
    EXPECT_TRUE(has_box(p, 0, 66, 170, 23.5, 4));
    EXPECT_TRUE(has_box(p, 0, 93.25, 170, 162.75, 4));
    // Nothing below the lower frame: no frame at y 0 and no notes band.
    for (const Seg& s : p.segs) EXPECT_GE(std::min(s.y1, s.y2), 66.0 - kMm);
    for (const Txt& t : p.texts) EXPECT_GE(t.y, 66.0);
    const auto masks = authored_masks();
    const auto title = texts_at(p, 18.5, 252.0);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(text_trim_right(title[0].text), masks.at(200).at(15));
    // Rows 1 to 4 of column 3 keep three characters.
    for (int32_t r = 1; r <= 4; ++r) {
        const auto at = texts_at(p, 56.0, row(r));
        ASSERT_EQ(at.size(), 1u) << r;
        EXPECT_EQ(at[0].text, masks.at(203).at(static_cast<std::size_t>(r - 1)).substr(0, 3) + std::string(7, ' '));
    }
    EXPECT_EQ(text_trim_right(texts_at(p, 56.0, row(5)).at(0).text), masks.at(203).at(4));
    // Line 13 gives way to a rule and line 19.
    EXPECT_TRUE(texts_at(p, 134.0, 148.25).empty());
    EXPECT_EQ(rules_at(p, 130, 149.25, 142, 149.25, 1), 1);
    EXPECT_EQ(texts_at(p, 140.0, 146.75).size(), 1u);
    EXPECT_EQ(texts_at(p, 43.9, 151.85).size(), 1u);
    EXPECT_EQ(rules_at(p, 100, 251.75, 116.2, 251.75, 1), 1);
    // The caption row of the lower block in the middle between its rules
    // at y 103.75 and 109.0.
    for (auto [x, line] : {std::pair{1.0, 1}, {143.0, 12}}) {
        const auto at = texts_at(p, x, 105.375);
        ASSERT_EQ(at.size(), 1u) << line;
        EXPECT_EQ(text_trim_right(at[0].text), masks.at(205).at(static_cast<std::size_t>(line - 1)));
    }
    // The foot: 298.6 over the blank first column of 298.1, two root signs.
    const auto first = texts_at(p, 1.0, 86.5);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text[0], ' ');
    expect_field(first[1], 1.0, 2.0, 1, char_scale_);
    EXPECT_EQ(texts_at(p, 14.5, 77.5).size(), 1u);  // the root index "3"
    EXPECT_EQ(texts_at(p, 40.5, 77.5).size(), 1u);
    EXPECT_TRUE(p.arcs.empty());
    expect_every_line_drawn(p, {200, 201, 202, 204, 205, 298}, {20001, 20413, 20423});
    EXPECT_TRUE(missing().empty()) << missing().front();

    // Any variant other than 1 is sheet 5, its title included.
    const Page other = draw(170.0F, [this] { Kaloa_f(2, masks_); });
    EXPECT_EQ(other.segs.size(), p.segs.size());
    ASSERT_EQ(other.texts.size(), p.texts.size());
    EXPECT_EQ(texts_at(other, 18.5, 252.0).at(0).text, title[0].text);
    EXPECT_TRUE(missing().empty()) << missing().front();
}

}  // namespace
}  // namespace formsheet_test
