/*
 * Checks layouts, the format strings in parentheses, in three stages: parsing, writing items to
 * lines, and reading lines into targets. Most tests are tables of layout, input and expected
 * result, run through one-call helpers such as fmt_line and fmt_read; the writer and reader
 * objects are used directly where the state after an error matters. Writing reports a misuse by
 * throwing LayoutError, while reading returns a status and keeps the error for inspection. Error
 * columns count from 1, in the layout or in the line read.
 */
#include "framework/files/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::string> write_all(std::string_view fmt, std::vector<LayoutItem> items) {
    return layout_write(Layout::parse(fmt), items);
}

// A line source over a list of lines.
LayoutLineSource lines_of(std::vector<std::string> lines) {
    // The position is shared, so copies of the source go on from the same line. Several readers
    // can therefore take turns on one source, as separate read statements do on one file.
    // Returning false means end of file.
    auto next = std::make_shared<std::size_t>(0);
    return [lines = std::move(lines), next](std::string& out) {
        if (*next >= lines.size()) return false;
        out = lines[(*next)++];
        return true;
    };
}

struct WriteCase {
    const char* fmt;
    std::vector<LayoutItem> items;
    const char* expected;
};

// A wrong number of lines ends only this helper, not the calling test, and skips the rest of the
// table, since lines[0] might not exist.
void check_writes(const std::vector<WriteCase>& cases) {
    for (const WriteCase& c : cases) {
        const std::vector<std::string> lines = write_all(c.fmt, c.items);
        ASSERT_EQ(lines.size(), 1u) << c.fmt;
        EXPECT_EQ(lines[0], c.expected) << c.fmt;
    }
}

TEST(LayoutWrite, Integers) {
    check_writes({
        {"(I4)", {42}, "  42"},
        {"(I4)", {10000}, "****"},  // four asterisks above 9999
        {"(I4)", {-999}, "-999"},
        {"(I4)", {-1000}, "****"},
        {"(I5)", {12}, "   12"},
        {"(I2.2)", {5}, "05"},
        {"(I3.2)", {7}, " 07"},
        {"(I4.4)", {12}, "0012"},
        {"(I3.3)", {-5}, "***"},
        {"(I2.0)", {0}, "  "},
        {"(i1)", {-1}, "*"},
        {"(I11)", {std::numeric_limits<int32_t>::min()}, "-2147483648"},
        {"(I6)", {int16_t(-32768)}, "-32768"},
        {"(G10.3)", {5}, "         5"},
    });
}

TEST(LayoutWrite, TextsLiteralsAndPositioning) {
    // A Text<n> counts with its full length, blanks included, so Text<23> fills A23 from the left.
    // A plain string has only its own length and is set to the right: 10 characters under A12 get
    // two blanks in front. A text that is too long keeps its leftmost characters. Blanks within a
    // layout mean nothing outside quotes, and a doubled quote stands for one.
    check_writes({
        {"('dat',I4.4,'.',I3.3)", {12, 1}, "dat0012.001"},
        {"(1X,I2.2,':',I2.2,':',I2.2,1X)", {9, 5, 3}, " 09:05:03"},  // trailing 1X writes nothing
        {"(I2.2,'.',I2.2,'.',I4.4)", {1, 2, 1995}, "01.02.1995"},
        {"('\\',I4,I4,I4,A)", {9, 3, 4, "Text"}, "\\   9   3   4Text"},
        {"('\\',I4,I4,I4,A)", {9, 3, 0, ""}, "\\   9   3   0"},
        {"('  V',A5)", {Text<5>("1.0")}, "  V1.0  "},
        {"(A23)", {Text<23>("Aussenwand")}, "Aussenwand             "},
        {"(A12)", {"Aussenwand"}, "  Aussenwand"},
        {"(A3)", {"abcdef"}, "abc"},
        {"(A)", {"ab "}, "ab "},  // trailing blanks of a text stay
        {"(G5.1)", {"ab"}, "   ab"},
        {"(f10.2,'0')", {12.5f}, "     12.500"},
        {"(F19.2,A1)", {3.25f, "0"}, "               3.250"},
        {"(I3,X,F10.2,'0')", {5, 1.5f}, "  5       1.500"},
        {"( i 4 , f 8 . 2 )", {7, 2.5f}, "   7    2.50"},
        {"(\"a\"\"b\",'it''s')", {}, "a\"bit's"},
        {"(3X,'x',2X)", {}, "   x"},
        {"(X)", {}, ""},
        {"('* Mittelwert')", {}, "* Mittelwert"},
        {"(3(F10.2,'0',X))", {1.0f, 2.0f, 3.0f}, "      1.000       2.000       3.000"},
        {"(I4,I4)", {5}, "   5"},  // the statement ends at the next field
        {"(I4)trailing text", {5}, "   5"},
    });
}

TEST(LayoutWrite, FixedPoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The field width never grows. 9.996 rounds to 10.00, which fits F5.2 but gives asterisks
    // under F4.2. The sign is decided after rounding, so -0.001 under F6.2 prints without one.
    // Infinity takes exactly the eight columns of F8.2; with a minus it would need nine and is
    // shortened to -Inf.
    check_writes({
        {"(F8.2)", {3.14159}, "    3.14"},
        // no zero before the point, even with room
        {"(F5.3)", {0.5}, " .500"},
        {"(F4.3)", {0.5}, ".500"},
        {"(F3.3)", {0.5}, "***"},
        {"(f4.1)", {0.5f}, "  .5"},
        {"(F20.3)", {0.05f}, "                .050"},
        {"(F20.1)", {0.5f}, "                  .5"},
        {"(F6.3)", {0.0f}, "  .000"},
        {"(F3.0)", {0.3}, " 0."},  // F w.0 keeps one digit
        // half away from zero on the exact binary value
        {"(F4.1)", {0.25}, "  .3"},
        {"(F5.2)", {0.125}, "  .13"},
        {"(F5.2)", {-0.125}, " -.13"},
        {"(F3.0)", {2.5}, " 3."},
        {"(F3.0)", {-2.5}, "-3."},
        {"(F4.1)", {0.15f}, "  .2"},  // float 0.15000000596...
        {"(F4.1)", {0.15}, "  .1"},   // double 0.14999999999...
        {"(F20.3)", {1.255f}, "               1.255"},
        {"(F20.3)", {12.345f}, "              12.345"},
        {"(F5.2)", {9.996}, "10.00"},
        {"(F4.2)", {9.996}, "****"},
        {"(F60.50)", {0.1}, "         .10000000000000000555111512312578270211815834045410"},
        {"(F25.0)", {1e20}, "   100000000000000000000."},
        {"(F5.0)", {1800.0f}, "1800."},
        {"(F4.0)", {70.0f}, " 70."},
        // sign of zero
        {"(F6.2)", {-0.001}, "   .00"},
        {"(F6.2)", {-0.0}, "   .00"},
        // overflow
        {"(F8.2)", {-1.2e38f}, "********"},
        {"(F10.3)", {1e30f}, "**********"},
        // NaN and infinities
        {"(F8.2)", {nan}, "     NaN"},
        {"(F8.2)", {inf}, "Infinity"},
        {"(F8.2)", {-inf}, "    -Inf"},
        {"(F2.1)", {nan}, "**"},
    });
}

TEST(LayoutWrite, ExponentAndGeneral) {
    const double inf = std::numeric_limits<double>::infinity();
    // An exponent of three digits takes the place of the letter E, as in .100+101, but an explicit
    // E1 permits only one digit, so 1e10, which needs +11, overflows. G15.7 writes seven
    // significant digits in the first 11 columns and leaves four blanks where the exponent would
    // stand. The choice between the two forms follows the rounded value: 9999999.5 becomes
    // 10000000 and takes the exponent, while 0.099999999 becomes .1 and does not.
    check_writes({
        {"(E8.3)", {12345.0f}, ".123E+05"},  // all 8 columns, no leading zero
        {"(E8.3)", {-12345.0f}, "********"},
        {"(e8.2)", {-12345.0f}, "-.12E+05"},
        {"(E7.2)", {999.5f}, ".10E+04"},
        {"(E9.4)", {1234567.0f}, ".1235E+07"},
        {"(E6.1)", {1234.0f}, ".1E+04"},
        {"(E9.3E2)", {123456.0f}, " .123E+06"},
        {"(e10.5)", {12345678.0f}, ".12346E+08"},
        {"(E10.3)", {0.0}, "  .000E+00"},
        {"(E10.3)", {1.5e-5}, "  .150E-04"},
        {"(E9.2)", {0.125}, "  .13E+00"},
        {"(E8.3)", {0.9995}, ".100E+01"},
        {"(E12.3)", {1e100}, "    .100+101"},
        {"(E9.2E1)", {1e8}, "   .10E+9"},
        {"(E9.2E1)", {1e10}, "*********"},
        {"(E20.8)", {12.5}, "       .12500000E+02"},
        {"(E10.3)", {-inf}, " -Infinity"},
        // the general form of the metafile value lines
        {"(G15.7)", {1.0f}, "   1.000000    "},
        {"(G15.7)", {2.5f}, "   2.500000    "},
        {"(G15.7)", {-12.25f}, "  -12.25000    "},
        {"(G15.7)", {0.5f}, "   .5000000    "},
        {"(G15.7)", {123456789.0f}, "   .1234568E+09"},
        {"(G15.7)", {0.0f}, "    .000000    "},
        {"(G15.7)", {28.64789f}, "   28.64789    "},
        {"(G15.7)", {9999999.5}, "   .1000000E+08"},
        {"(G15.7)", {0.09999999}, "   .9999999E-01"},
        {"(G15.7)", {0.099999999}, "   .1000000    "},
    });
}

TEST(LayoutWrite, FixedPointMatchesCorrectRounding) {
    // Away from exact ties, half-away rounding of the exact value equals the
    // correctly rounded conversion of the C library (after the leading zero).
    uint64_t s = 0x9E3779B97F4A7C15ull;
    // The generator starts from a constant, so every run tests the same values.
    for (int i = 0; i < 20000; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits give a fraction from 0 to just below 1. Shifted by a half and scaled by
        // 10^-3 to 10^5, the values stay within 50000 either way, so they always fit the 30
        // columns used below.
        const double v = (static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5) * std::pow(10.0, i % 9 - 3);
        const int d = i % 7;
        char ref[64];
        std::snprintf(ref, sizeof ref, "%.*f", d, v);
        std::string want = ref;
        // These steps turn the C library's text into the layout's form, and their order matters.
        // For -0.004 with two decimals, -0.00 first becomes -.00 and then .00, because a value
        // rounded to zero has no sign. Without decimals, -0 first gets its point and only then
        // loses its sign, keeping the one digit.
        if (want.rfind("-0.", 0) == 0) want.erase(1, 1);
        if (want.rfind("0.", 0) == 0 && d > 0) want.erase(0, 1);
        if (want == "-." + std::string(static_cast<std::size_t>(d), '0')) want.erase(0, 1);
        if (d == 0 && want.find('.') == std::string::npos) want += '.';
        if (want == "-0.") want = "0.";
        const std::string fmt = "(F30." + std::to_string(d) + ")";
        std::string got = fmt_line(fmt, v);
        got.erase(0, got.find_first_not_of(' '));
        ASSERT_EQ(got, want) << fmt << " " << v;
    }
}

TEST(LayoutWrite, SeveralLinesAndReversion) {
    using L = std::vector<std::string>;
    // A slash ends the current line whether or not anything follows it, so n slashes give n + 1
    // lines. If the items run out, the layout still runs on to the next field that needs one: with
    // 140 alone the slash is carried out and leaves an empty second line.
    EXPECT_EQ(write_all("(I4,/,I4)", {140, 3}), (L{" 140", "   3"}));
    EXPECT_EQ(write_all("(I4/I4)", {140, 3}), (L{" 140", "   3"}));
    EXPECT_EQ(write_all("(I4//I4)", {1, 2}), (L{"   1", "", "   2"}));
    EXPECT_EQ(write_all("(I4,2/)", {1}), (L{"   1", "", ""}));
    EXPECT_EQ(write_all("(I4,/,I4)", {140}), (L{" 140", ""}));
    // When the layout is used up and items remain, a new line starts and the layout is run again;
    // five items at two a line give three lines.
    EXPECT_EQ(write_all("(2I3)", {1, 2, 3, 4, 5}), (L{"  1  2", "  3  4", "  5"}));
    // back to the last group on the top level, with its repeat count
    EXPECT_EQ(write_all("(I2,2(I3,I1))", {1, 2, 3, 4, 5, 6, 7}), (L{" 1  23  45", "  67"}));
    // The fourth value starts a new line in the repeated group. The literal 0 after it is still
    // written, because output stops only at the next field without an item.
    EXPECT_EQ(write_all("(3(F10.2,'0',X))", {1.0f, 2.0f, 3.0f, 4.0f}),
              (L{"      1.000       2.000       3.000", "      4.000"}));
    // a text of 100 characters as single characters: 80 and 20
    std::vector<LayoutItem> chars;
    const std::string text(100, 'x');
    for (std::size_t i = 0; i < text.size(); ++i) chars.emplace_back(std::string_view(text).substr(i, 1));
    EXPECT_EQ(write_all("(80A1)", chars), (L{std::string(80, 'x'), std::string(20, 'x')}));
}

TEST(LayoutWrite, StreamingWriterAndFmtLine) {
    LayoutWriter w(Layout::parse("(I4,F8.2)"));
    w << 12 << 3.5f;
    EXPECT_EQ(w.finish(), std::vector<std::string>{"  12    3.50"});
    EXPECT_EQ(fmt_line("(I5)", 12), "   12");
    // fmt_line returns a single string, so a layout that makes two lines is an error and no line
    // is silently dropped.
    EXPECT_THROW(fmt_line("(I4,/,I4)", 1, 2), LayoutError);
}

TEST(LayoutWrite, KindMismatchIsAnError) {
    struct Case {
        const char* fmt;
        LayoutItem item;
        int32_t column;
    };
    // The column is that of the field which cannot take the item. ('x') has no field at all, so
    // the error is placed at its closing parenthesis, column 5, instead of looping for ever in
    // search of one.
    const Case cases[] = {
        {"(I4)", 1.5f, 2},      {"(F8.2)", 5, 2},    {"(E10.3)", 5, 2},   {"(A5)", 5, 2},
        {"(I4)", "ab", 2},      {"(F8.2)", "ab", 2}, {"(1X,I4)", 2.0, 5}, {"('x')", 1, 5},
        {"(E10.0)", 1.0f, 2},
    };
    for (const Case& c : cases) {
        LayoutWriter w(Layout::parse(c.fmt));
        try {
            // The mismatch is thrown as soon as the item is passed, not at finish().
            w << c.item;
            ADD_FAILURE() << c.fmt << " wrote without error";
        } catch (const LayoutError& e) {
            EXPECT_EQ(e.where(), LayoutError::Where::in_layout) << c.fmt;
            EXPECT_EQ(e.column(), c.column) << c.fmt << ": " << e.what();
        }
        // A writer that has failed stays failed, so a caller who caught the first error cannot get
        // half a line out of it.
        EXPECT_THROW(w.finish(), LayoutError) << c.fmt;
    }
}

TEST(LayoutParse, BadLayoutsGiveTheColumn) {
    struct Case {
        const char* fmt;
        int32_t column;
    };
    // An unclosed layout is reported one column past its end, as in (I4 with column 4. Repeat
    // counts go up to 10000, so 10001 is refused. Descriptors such as T, P, BN, SP, H, L and Z are
    // errors, not ignored. Column 0 marks a layout that must parse.
    const Case cases[] = {
        {"I4", 1},        {"(I4", 4},         {"(I4,)", 5},      {"(,I4)", 2},      {"(I4 I4)", 5},
        {"()", 2},        {"(I4,())", 6},     {"(F8)", 4},       {"(F8.)", 5},      {"(I0)", 2},
        {"(0I4)", 2},     {"(10001I1)", 2},   {"(T10,I4)", 2},   {"(1P,E10.3)", 3}, {"(BN,I4)", 2},
        {"(SP,I4)", 2},   {"(I4,:)", 5},      {"(3HABC)", 3},    {"('abc)", 2},     {"(I5.6)", 5},
        {"(L4)", 2},      {"(I99999)", 3},    {"(3'ab')", 2},    {"(I4,,I4)", 5},   {"(E9.3E0)", 8},
        {"(Z4)", 2},      {"(I4)", 0},
    };
    for (const Case& c : cases) {
        // Starts with the wrong place and column 0, so the checks below pass only if try_parse has
        // filled it in.
        LayoutError err(LayoutError::Where::in_line, 0, "");
        const auto l = Layout::try_parse(c.fmt, &err);
        if (c.column == 0) {
            EXPECT_TRUE(l.has_value()) << c.fmt;
            continue;
        }
        ASSERT_FALSE(l.has_value()) << c.fmt;
        EXPECT_EQ(err.where(), LayoutError::Where::in_layout);
        EXPECT_EQ(err.column(), c.column) << c.fmt << ": " << err.what();
    }
    EXPECT_THROW(Layout::parse("(Q)"), LayoutError);
}

TEST(LayoutParse, NestingIsBounded) {
    // Depth counts the groups inside the outer parentheses: nested(2) gives (2(2(I1))), which
    // needs one closing parenthesis more than its depth. A layout of exactly kLayoutMaxDepth inner
    // groups is still accepted.
    auto nested = [](int depth) {
        std::string f = "(";
        for (int i = 0; i < depth; ++i) f += "2(";
        f += "I1";
        for (int i = 0; i <= depth; ++i) f += ")";
        return f;
    };
    EXPECT_TRUE(Layout::try_parse(nested(kLayoutMaxDepth)).has_value());
    EXPECT_FALSE(Layout::try_parse(nested(kLayoutMaxDepth + 1)).has_value());
    // a layout that loops without a field is stopped
    LayoutWriter w(Layout::parse("(9999(9999(9999(''))))"));
    EXPECT_THROW(w.finish(), LayoutError);
    // Here each pass does write something: three repeats of 9999 would make about 10^12 blanks.
    // The parser accepts the layout, and the writer stops it while running.
    LayoutWriter x(Layout::parse("(9999(9999(9999(' '))))"));
    EXPECT_THROW(x.finish(), LayoutError);
    // Each line that a repeated "/" ends counts: nested repeats of "/" cannot
    // make billions of lines (this one would make 4.9 billion before it
    // reached the item).
    LayoutWriter y(Layout::parse("(78(902(78(902/))/))"));
    EXPECT_THROW(y << 1, LayoutError);
    // This asks for 20 x 10000 = 200000 line ends and is refused, while the 50000 below are
    // allowed, so a change to the bound has to stay between the two.
    LayoutWriter z(Layout::parse("(20(10000/))"));
    EXPECT_THROW(z.finish(), LayoutError);
    // as long as the lines stay within the bound, they are written
    EXPECT_EQ(layout_write(Layout::parse("(5(10000/),I1)"), std::vector<LayoutItem>{7}).size(), 50001u);
}

// Reading ---------------------------------------------------------------

TEST(LayoutRead, FieldsOfTheFiles) {
    // No line here holds -1, so a target that was never stored shows up.
    int32_t a = -1, b = -1, c = -1, d = -1;
    EXPECT_EQ(fmt_read("(15(I5))", "   42 free text here", a), kLayoutOk);
    EXPECT_EQ(a, 42);  // the rest of the line is not read
    EXPECT_EQ(fmt_read("(15(I5))", "", a), kLayoutOk);
    EXPECT_EQ(a, 0);  // a blank field reads 0

    Text<1> flag;
    EXPECT_EQ(fmt_read("(I5,A)", "    3*", a, flag), kLayoutOk);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(flag, "*");

    EXPECT_EQ(fmt_read("(2I4)", "  12  34", a, b), kLayoutOk);
    EXPECT_EQ(a * 100 + b, 1234);
    EXPECT_EQ(fmt_read("(4I2)", " 1 2 3 4", a, b, c, d), kLayoutOk);
    // One number checks four targets and their order: 1, 2, 3 and 4 give 1000 + 200 + 30 + 4, and
    // a swapped pair would give another sum.
    EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 1234);
    EXPECT_EQ(fmt_read("(6X,4I4)", "xxxxxx   1   2   3   4", a, b, c, d), kLayoutOk);
    EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 1234);

    Text<95> entry;
    EXPECT_EQ(fmt_read("(I2,I4,A95)", "12   5Mauerwerk", a, b, entry), kLayoutOk);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(entry, "Mauerwerk");

    // the material line of the catalogue
    Text<11> code;
    Text<1> last;
    float lambda = 0, mu1 = 0, mu2 = 0;
    // Each piece has exactly the width of its field in the layout below, 93 columns in all; a
    // piece of another length would shift every later field.
    const std::string line = std::string(12, ' ') + "ABCDEFGHIJK" + std::string(18, ' ') + "  0.870" +
                             std::string(27, ' ') + "      20" + "     50." + " " + "Z";
    EXPECT_EQ(fmt_read("(12X,A11,18X,F7.3,27X,F8.0,F8.0,1X,A1)", line, code, lambda, mu1, mu2, last), kLayoutOk);
    EXPECT_EQ(code, "ABCDEFGHIJK");
    EXPECT_FLOAT_EQ(lambda, 0.87f);
    EXPECT_FLOAT_EQ(mu1, 20.0f);
    EXPECT_FLOAT_EQ(mu2, 50.0f);
    EXPECT_EQ(last, "Z");
}

TEST(LayoutRead, Reals) {
    struct Case {
        const char* fmt;
        const char* line;
        double value;
    };
    // Without a point the last d digits are decimals, so 12345 under F8.3 is 12.345. An exponent
    // applies after that: 15E1 under F10.2 is 0.15 x 10 = 1.5. The exponent letter may be D or
    // missing if a sign stands there, so 1.5-1 is 0.15.
    const Case cases[] = {
        {"(F5.0)", "  12 ", 12.0},
        {"(F8.3)", "   12345", 12.345},  // implied decimal point
        {"(F8.3)", "  12.5  ", 12.5},    // a point fixes the decimals
        {"(F8.3)", "1 2 3 4 ", 1.234},   // blanks ignored
        {"(F8.3)", "        ", 0.0},
        {"(F8.3)", "  -.5", -0.5},
        {"(E20.0)", "12.5,", 12.5},  // the comma ends the field
        {"(E20.0)", "125,", 125.0},
        {"(E20.0)", "1.5e3,", 1500.0},
        {"(E20.0)", "1 2 5,", 125.0},
        {"(E20.8)", "       .12500000E+02", 12.5},
        {"(F10.2)", "1.5D3", 1500.0},
        {"(F10.2)", "1.5+03", 1500.0},
        {"(F10.2)", "1.5-1", 0.15},
        {"(F10.2)", "15E1", 1.5},  // implied point, then the exponent
        {"(F10.0)", "1E50", 1e50},
        {"(G10.3)", "1.5", 1.5},
    };
    for (const Case& c : cases) {
        double v = -99;
        ASSERT_EQ(fmt_read(c.fmt, c.line, v), kLayoutOk) << c.fmt << " '" << c.line << "'";
        EXPECT_DOUBLE_EQ(v, c.value) << c.fmt << " '" << c.line << "'";
    }
    float f = -1;
    // A value too small for a float reads as 0 without error, but one too large is refused,
    // although the same 1E50 is fine for a double in the table above.
    EXPECT_EQ(fmt_read("(F10.0)", "1E-50", f), kLayoutOk);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(fmt_read("(F10.0)", "1E50", f), kLayoutBad);
    // the edit flow of a number field: written E20.8, read back E20.8
    EXPECT_EQ(fmt_read("(E20.8)", fmt_line("(E20.8)", 12.345f), f), kLayoutOk);
    EXPECT_EQ(f, 12.345f);
}

TEST(LayoutRead, FloatsSurviveE16_9) {
    // Nine significant digits are enough to bring back any float exactly, hence the exact
    // comparison. The bits of s are taken as a float, which covers both signs and very small
    // values; NaN and infinities are skipped. The longest text has 15 characters, sign and
    // two-digit exponent included, so 16 columns never overflow.
    uint32_t s = 12345;
    for (int i = 0; i < 20000; ++i) {
        s = s * 1664525u + 1013904223u;
        float v;
        std::memcpy(&v, &s, sizeof v);
        if (!std::isfinite(v)) continue;
        float back = 0;
        const std::string text = fmt_line("(E16.9E2)", v);
        ASSERT_EQ(fmt_read("(E16.9E2)", text, back), kLayoutOk) << text;
        ASSERT_EQ(back, v) << text;
    }
}

TEST(LayoutRead, IntegersAndCommas) {
    int32_t a = 0, b = 0;
    // A comma ends a number field before its full width, and the next field starts right after the
    // comma. By fixed columns alone both digits would fall into the first field.
    EXPECT_EQ(fmt_read("(2I5)", "1,2", a, b), kLayoutOk);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    float x = 0;
    EXPECT_EQ(fmt_read("(I5,F5.0)", "7,3.5", a, x), kLayoutOk);
    EXPECT_EQ(a, 7);
    EXPECT_FLOAT_EQ(x, 3.5f);
    // The digits alone are one more than the largest int32_t, so the sign has to count in the
    // range check.
    EXPECT_EQ(fmt_read("(I12)", "-2147483648", a), kLayoutOk);
    EXPECT_EQ(a, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(fmt_read("(I5)", "  +12", a), kLayoutOk);
    EXPECT_EQ(a, 12);
    int16_t h = 0;
    EXPECT_EQ(fmt_read("(I6)", "-32768", h), kLayoutOk);
    EXPECT_EQ(h, -32768);
}

TEST(LayoutRead, UnreadableFieldsGiveTheColumn) {
    struct Case {
        const char* fmt;
        const char* line;
        int32_t column;
    };
    // A character that does not belong is reported at its own column, the second point of 1.2.3 at
    // 4. A number that is too large is reported where it starts.
    const Case cases[] = {
        {"(I12)", "-99999999999", 1},  // overflow never wraps
        {"(I4)", "12a4", 3},
        {"(i1)", "*", 1},
        {"(3X,I4)", "   1.5", 5},
        {"(F6.2)", "1.2.3", 4},
        {"(F6.2)", "  -   ", 1},
        {"(F6.2)", "  1.5E", 6},
        {"(F6.2)", "  NaN ", 3},
        {"(2I3)", "  1 x2", 5},
    };
    for (const Case& c : cases) {
        int32_t i = 7;
        float f = 7;
        LayoutReader r(Layout::parse(c.fmt), lines_of({c.line}));
        // A capital F in the layout selects the float target. The other layouts get two integers:
        // (2I3) needs both, and where the first one fails, the second must not alter the status or
        // the column.
        if (std::strchr(c.fmt, 'F')) {
            r >> f;
        } else {
            r >> i >> i;
        }
        EXPECT_EQ(r.finish(), kLayoutBad) << c.fmt << " '" << c.line << "'";
        ASSERT_TRUE(r.error().has_value());
        EXPECT_EQ(r.error()->where(), LayoutError::Where::in_line);
        EXPECT_EQ(r.error()->column(), c.column) << c.fmt << " '" << c.line << "': " << r.error()->what();
    }
    int16_t h = 5;
    // 40000 fits the field and an int32_t but not an int16_t. The range of the target counts, and
    // a refused target keeps its old value.
    EXPECT_EQ(fmt_read("(I6)", " 40000", h), kLayoutBad);
    EXPECT_EQ(h, 5);
}

TEST(LayoutRead, KindMismatchAndLaterTargetsUnchanged) {
    int32_t i = 7;
    float f = 7;
    Text<4> t("keep");
    EXPECT_EQ(fmt_read("(I4)", "  12", f), kLayoutBad);
    EXPECT_EQ(fmt_read("(F4.1)", "  12", i), kLayoutBad);
    EXPECT_EQ(fmt_read("(A4)", "  12", i), kLayoutBad);
    EXPECT_EQ(fmt_read("(I4)", "  12", t), kLayoutBad);
    // The second field covers columns 5 to 8, so its x is at column 7. Targets before the failure
    // keep what was read, here 1, and the failed one and those after it are left alone.
    LayoutReader r(Layout::parse("(I4,I4,A4)"), lines_of({"   1  x2abcd"}));
    r >> i >> i >> t;
    EXPECT_EQ(r.finish(), kLayoutBad);
    EXPECT_EQ(r.error()->column(), 7);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(t, "keep");
    LayoutReader m(Layout::parse("(1X,F4.1)"), lines_of({"  12"}));
    m >> i;
    EXPECT_EQ(m.finish(), kLayoutBad);
    // The fault is in pairing the field with the target, not in the text read, so the column is
    // that of F4.1 in the layout.
    EXPECT_EQ(m.error()->where(), LayoutError::Where::in_layout);
    EXPECT_EQ(m.error()->column(), 5);
}

TEST(LayoutRead, Texts) {
    Text<3> t3;
    Text<4> t4;
    Text<5> t5;
    // The text target's length matters on reading. A wider field gives its rightmost characters,
    // and a narrower one fills from the left and pads with blanks.
    EXPECT_EQ(fmt_read("(A5)", "abcde", t3), kLayoutOk);
    EXPECT_EQ(t3, "cde");  // the rightmost characters
    EXPECT_EQ(fmt_read("(A2)", "abcd", t4), kLayoutOk);
    EXPECT_EQ(t4, "ab  ");
    EXPECT_EQ(fmt_read("(A)", "ab", t5), kLayoutOk);
    EXPECT_EQ(t5.str(), "ab   ");  // a short line reads as padded
    // The short line counts as ab and eight blanks, and the rightmost four of those ten characters
    // are all blank, so the text itself is lost.
    EXPECT_EQ(fmt_read("(A10)", "ab", t4), kLayoutOk);
    EXPECT_EQ(t4.str(), "    ");
    std::string s;
    // A std::string has no fixed length: A without a width takes the rest of the line, trailing
    // blanks included.
    EXPECT_EQ(fmt_read("(2X,A)", "hello world  ", s), kLayoutOk);
    EXPECT_EQ(s, "llo world  ");
    EXPECT_EQ(fmt_read("(A3)", "hello", s), kLayoutOk);
    EXPECT_EQ(s, "hel");
    EXPECT_EQ(fmt_read("(G5.1)", "ab,cd", t5), kLayoutOk);
    EXPECT_EQ(t5, "ab,cd");  // a comma is data in a text
    // reading back what a layout wrote: literals are skipped
    int32_t mode = 0, value = 0, length = 0;
    Text<4> text;
    EXPECT_EQ(fmt_read("('\\',I4,I4,I4,A)", "\\   9   3   4Text", mode, value, length, text), kLayoutOk);
    EXPECT_EQ(mode * 100 + value * 10 + length, 934);
    EXPECT_EQ(text, "Text");
}

TEST(LayoutRead, LinesEndOfFileAndReversion) {
    int32_t a = 0, b = 0, c = 0, d = 0;
    {
        // A slash goes on to the next line of the source; the third line is left unread.
        LayoutReader r(Layout::parse("(I2,/,I2)"), lines_of({" 1", " 2", " 3"}));
        r >> a >> b;
        EXPECT_EQ(r.finish(), kLayoutOk);
        EXPECT_EQ(a * 10 + b, 12);
    }
    {
        // Targets left over when the layout is used up take the next line, just as leftover items
        // start a new line in writing.
        LayoutReader r(Layout::parse("(2I3)"), lines_of({"  1  2", "  3  4"}));
        r >> a >> b >> c >> d;
        EXPECT_EQ(r.finish(), kLayoutOk);
        EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 1234);
    }
    {
        // a statement without items takes one line
        auto src = lines_of({"skip", "skip", "  42"});
        LayoutReader s1(Layout::parse("(1X)"), src);
        EXPECT_EQ(s1.finish(), kLayoutOk);
        LayoutReader s2(Layout::parse("(1X)"), src);
        EXPECT_EQ(s2.finish(), kLayoutOk);
        // The two statements before have each used up a line, so this one meets the third.
        LayoutReader s3(Layout::parse("(I4)"), src);
        s3 >> a;
        EXPECT_EQ(s3.finish(), kLayoutOk);
        EXPECT_EQ(a, 42);
        LayoutReader s4(Layout::parse("(I4)"), src);
        s4 >> a;
        EXPECT_EQ(s4.finish(), kLayoutEnd);
        // The end of the file is a status of its own, not an error, so there is no column to
        // report.
        EXPECT_FALSE(s4.error().has_value());
    }
    {
        a = b = 5;
        LayoutReader r(Layout::parse("(I2,/,I2)"), lines_of({" 1"}));
        r >> a >> b;
        // The end is already known once the second target has been passed, before finish(). The
        // first target holds its value and the second is unchanged.
        EXPECT_EQ(r.status(), kLayoutEnd);
        EXPECT_EQ(r.finish(), kLayoutEnd);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 5);
    }
    {
        // The targets are pointers to a and b, so both must live until the read is done. The same
        // list serves the second read.
        std::vector<LayoutTarget> targets{&a, &b};
        EXPECT_EQ(layout_read(Layout::parse("(2I4)"), lines_of({"  10  20"}), targets), kLayoutOk);
        EXPECT_EQ(a + b, 30);
        LayoutError err(LayoutError::Where::in_layout, 0, "");
        EXPECT_EQ(layout_read(Layout::parse("(2I4)"), lines_of({"  10  2x"}), targets, &err), kLayoutBad);
        EXPECT_EQ(err.column(), 8);
    }
}

}  // namespace
