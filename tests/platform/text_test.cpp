#include "platform/win/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(Text, AssignCutsAndPads) {
    struct Case {
        std::string_view in;
        std::string_view stored;
    };
    const Case cases[] = {
        {"", "     "},
        {"AB", "AB   "},
        {"ABCDE", "ABCDE"},
        {"ABCDEFG", "ABCDE"},
        {std::string_view("A\0B", 3), std::string_view("A\0B  ", 5)},  // NUL is a byte like any other
    };
    for (const auto& c : cases) {
        Text<5> t;
        t.assign("zzzzz");
        t.assign(c.in);
        EXPECT_EQ(t.view(), c.stored) << c.in;
    }
    Text<5> d;
    EXPECT_EQ(d.view(), "     ");
    EXPECT_TRUE(d.blank());
    EXPECT_EQ(Text<3>("ABCDEF").view(), "ABC");
    EXPECT_EQ(Text<4>(static_cast<const char*>(nullptr)).view(), "    ");
}

TEST(Text, AssignFromLibraryBuffer) {
    // A text coming back from a library: up to its NUL, within the buffer's
    // capacity, never past it.
    const char buf[] = {'W', 'A', 'N', 'D', '\0', 'X', 'X'};
    Text<8> t;
    t.assign_c(buf, sizeof buf);
    EXPECT_EQ(t.view(), "WAND    ");
    t.assign_c(buf, 2);  // no NUL within the capacity
    EXPECT_EQ(t.view(), "WA      ");
    const char unterminated[] = {'A', 'B', 'C', 'D', 'E', 'F'};
    Text<4> s;
    s.assign_c(unterminated, sizeof unterminated);
    EXPECT_EQ(s.view(), "ABCD");
    s.assign_c(nullptr, 10);
    EXPECT_TRUE(s.blank());
}

TEST(Text, ComparesAsIfPadded) {
    const Text<5> ab("AB");
    const Text<8> ab8("AB");
    const Text<8> abc8("ABC");
    EXPECT_TRUE(ab == ab8);
    EXPECT_TRUE(ab8 == ab);
    EXPECT_FALSE(ab == abc8);
    EXPECT_TRUE(ab == "AB");
    EXPECT_TRUE(ab == "AB      ");  // longer literal, only blanks beyond
    EXPECT_FALSE(ab == "ABX");
    EXPECT_TRUE("AB" == ab);
    EXPECT_TRUE(ab == std::string("AB "));
    EXPECT_FALSE(ab == "AB   X");  // beyond the field: not cut away

    // Ordering: a shorter text is padded with blanks, bytes are unsigned.
    EXPECT_TRUE(ab < abc8);
    EXPECT_TRUE(abc8 > ab);
    EXPECT_TRUE(Text<3>("ABC") < "ABCD");  // not cut to the field first
    EXPECT_TRUE(Text<3>("AB") < "AB!");    // blank (0x20) sorts below '!'
    EXPECT_TRUE(Text<3>("A\x01") < "A");   // control byte below the padding blank
    EXPECT_TRUE(Text<3>("Z") < "\x84");    // DOS letter ä above ASCII
    EXPECT_EQ(Text<3>("AB") <=> Text<3>("AB "), 0);

    std::vector<Text<4>> v = {"ZE", "AB", "\x8E", "ABC"};
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v[0], "AB");
    EXPECT_EQ(v[1], "ABC");
    EXPECT_EQ(v[2], "ZE");
    EXPECT_EQ(v[3], "\x8E");
}

TEST(Text, TrimHelpers) {
    EXPECT_EQ(text_len_trim(std::string_view("AB \0 \0", 6)), 2u);
    EXPECT_EQ(text_len_trim("    "), 0u);
    EXPECT_EQ(Text<6>("A B").trimmed(), "A B");
    EXPECT_EQ(Text<6>("A B").len_trim(), 3u);
}

TEST(Text, ColumnsAndSlices) {
    Text<6> t("ABCDEF");
    EXPECT_EQ(t(1), 'A');
    EXPECT_EQ(t(6), 'F');
    EXPECT_THROW(t(0), std::out_of_range);
    EXPECT_THROW(t(7), std::out_of_range);

    struct Case {
        std::size_t from, to;
        std::string_view got;
    };
    const Case cases[] = {
        {1, 6, "ABCDEF"}, {1, 1, "A"}, {6, 6, "F"}, {0, 2, "AB"},  {5, 99, "EF"},
        {4, 3, ""},       {7, 9, ""},  {0, 0, ""},  {3, 3, "C"},
    };
    for (const auto& c : cases) EXPECT_EQ(t.slice(c.from, c.to), c.got) << c.from << ".." << c.to;

    struct SetCase {
        std::size_t from, to;
        std::string_view s;
        std::string_view result;
    };
    const SetCase sets[] = {
        {2, 4, "xy", "Axy EF"},    // padded within the columns
        {2, 3, "wxyz", "AwxDEF"},  // cut to the columns
        {5, 9, "uvwxyz", "ABCDuv"},
        {0, 1, "q", "qBCDEF"},
        {4, 2, "q", "ABCDEF"},     // empty range writes nothing
        {7, 9, "q", "ABCDEF"},
    };
    for (const auto& c : sets) {
        Text<6> u("ABCDEF");
        u.set_slice(c.from, c.to, c.s);
        EXPECT_EQ(u.view(), c.result) << c.from << ".." << c.to;
    }
}

TEST(Text, OverlappingCopiesWithinOneText) {
    // t(3:8) = t(1:6) and the like: the source is read before it is written.
    Text<8> t("ABCDEFGH");
    t.set_slice(3, 8, t.slice(1, 6));
    EXPECT_EQ(t.view(), "ABABCDEF");
    Text<8> u("ABCDEFGH");
    u.set_slice(1, 6, u.slice(3, 8));
    EXPECT_EQ(u.view(), "CDEFGHGH");
    Text<8> v("ABCDEFGH");
    v.assign(v.slice(3, 8));
    EXPECT_EQ(v.view(), "CDEFGH  ");
    v.assign(v.view());
    EXPECT_EQ(v.view(), "CDEFGH  ");
}

}  // namespace
