/*
 * Checks how lines of the form "key= value" are looked up and written in two files, ARB1 and ARB3,
 * and how the string helpers find positions and digits. A test fills a file through open1 or open3
 * and then calls the routines, which keep their place in the file from one call to the next, so
 * the order of calls within a test matters. The status works in both directions: a lookup entered
 * with -1 stays quiet about a missing key, and on return it holds the result. said() gives back
 * what a call printed.
 */
#include <cmath>
#include <string>

#include "programs/staybar1/strpos.h"
#include "tests/programs/staybar1/keyfile_fixture.h"

namespace {

// Cuts trailing blanks only, so a leading blank in a value would still show up in a comparison.
std::string trimmed(std::string_view s) { return std::string(text_trim_right(s)); }

struct IndexCase {
    std::string key;
    int32_t entry;
    int32_t status;
    std::string value;
};

template <std::size_t N, typename Lookup>
void check_entries(const IndexCase (&cases)[N], Lookup lookup) {
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.key + "[" + std::to_string(c.entry) + "]");
        // Entering with -1 keeps the failing lookups quiet, and it also shows that a successful
        // one really sets the status to 0.
        int32_t st = -1;
        EXPECT_EQ(trimmed(lookup(static_cast<int32_t>(c.key.size()), c.key, c.entry, st).view()), c.value);
        EXPECT_EQ(st, c.status);
    }
}

TEST_F(KeyFileTest, PlainLookupsSkipTheCharacterAfterTheSeparatorAndKeepLeadingBlanks) {
    open1({"Myd      = -12.500", "Nd=5.5", " gm= 1.1", "Myd 12.0"});
    int32_t st = 0;
    EXPECT_FLOAT_EQ(Arb1rea(3, "Myd", st), -12.5F);
    EXPECT_EQ(st, 0);
    // The character after "=" is skipped unread, so "Nd=5.5" leaves ".5".
    EXPECT_FLOAT_EQ(Arb1rea(2, "Nd", st), 0.5F);
    EXPECT_EQ(st, 0);
    // Letter case and leading blanks count.
    st = -1;
    EXPECT_EQ(trimmed(Arb1les(2, "gm", st).view()), "");
    EXPECT_EQ(st, 2);
    st = -1;
    Arb1les(3, "myd", st);
    EXPECT_EQ(st, 2);
}

TEST_F(KeyFileTest, LookupsWrapAroundAndFindAKeyAgain) {
    open3({"a= 1", "b= 2", "c= 3"});
    int32_t st = 0;
    EXPECT_EQ(Arb3int(1, "c", st), 3);
    EXPECT_EQ(arbcom.line3, 4);
    EXPECT_EQ(Arb3int(1, "a", st), 1);
    EXPECT_EQ(Arb3int(1, "a", st), 1);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(Arb3int(1, "b", st), 2);
}

TEST_F(KeyFileTest, AMissingKeySaysSoOnceUnlessQuietAndBothEnd) {
    open1({"a= 1", "b= 2", "c= 3"});
    int32_t st = 0;
    Arb1int(1, "b", st);  // start in the middle
    const std::string out = said([&] { Arb1les(3, "Myd", st); });
    EXPECT_EQ(st, 2);
    EXPECT_EQ(out, " ARB1 FEHLER: Schlüsselwort \"Myd\" nicht gefunden!\a\n");
    st = -1;
    EXPECT_EQ(said([&] { Arb1les(3, "Myd", st); }), "");
    EXPECT_EQ(st, 2);
    st = -1;
    open3({"x= 1"});
    EXPECT_EQ(said([&] { Arb3les(2, "V1", st); }), "");
    EXPECT_EQ(st, 2);
    st = 0;
    EXPECT_EQ(said([&] { Arb3les(2, "V1", st); }), " ARB3 FEHLER: Schlüsselwort \"V1\" nicht gefunden!\a\n");
}

TEST_F(KeyFileTest, ABlankKeyTakesTheNextLineWhole) {
    open3({"BeginError", "03 Diagonale zu schwach", "EndError"});
    int32_t st = 0;
    Arb3les(10, "BeginError", st);
    ASSERT_EQ(st, 0);
    // Each blank-key call moves on by one line, so a caller can read a block line by line after
    // finding its opening key.
    EXPECT_EQ(trimmed(Arb3les(1, " ", st).view()), "03 Diagonale zu schwach");
    EXPECT_EQ(trimmed(Arb3les(1, " ", st).view()), "EndError");
}

TEST_F(KeyFileTest, ALineWithoutSeparatorMatchesOnlyInTheResultFile) {
    open1({"Myd 12.0"});
    int32_t st = -1;
    Arb1les(3, "Myd", st);
    EXPECT_EQ(st, 2);
    open3({"V1: 5.0"});
    st = 0;
    EXPECT_FLOAT_EQ(Arb3rea(2, "V1", st), 5.0F);
    EXPECT_EQ(st, 0);
}

TEST_F(KeyFileTest, PlainLookupOfTheResultFileSeesEightyColumns) {
    // In the second line "=" is in column 77 and the skipped blank in 78, which leaves columns 79
    // and 80 for "12". The first line's key alone is longer than 80 columns and cannot match.
    open3({std::string(85, 'x') + "=1", "k" + std::string(75, ' ') + "= 123456789"});
    int32_t st = -1;
    Arb3les(85, std::string(85, 'x'), st);
    EXPECT_EQ(st, 2);
    st = 0;
    // The value is cut at column 80.
    EXPECT_EQ(trimmed(Arb3les(1, "k", st).view()), "12");
}

TEST_F(KeyFileTest, IndexedEntriesOfTheInputFile) {
    open1({"a= 1:4.50,2:3.25,3:2.00", "b= 2:7,1:3", "c=x"});
    // Status 2 means the key itself is missing, 3 that the key is there but the entry is not.
    const IndexCase cases[] = {
        {"a", 1, 0, "4.50"},
        {"a", 2, 0, "3.25"},
        {"a", 3, 0, "2.00"},
        {"a", 4, 3, ""},
        {"a", 0, 3, ""},    // entry numbers run from 1
        {"a", 100, 3, ""},  // to 99
        {"b", 1, 3, ""},    // would end (first comma) before it starts
        {"b", 2, 0, "7,1:3"},  // entry n ends at the n-th comma of the value
        {"x", 1, 2, ""},
    };
    check_entries(cases, Arb1idx);
    int32_t st = 0;
    EXPECT_EQ(said([&] { Arb1idx(1, "a", 4, st); }), " ARB1 FEHLER: Schlüsselwort \"a[4]\" nicht gefunden!\a\n");
    EXPECT_FLOAT_EQ(Arb1rin(1, "a", 2, st), 3.25F);
    // The line of the entry read last is the value, not a separator.
    open1({"=1:5", "a 1:5", "a= 1:6"});
    EXPECT_FLOAT_EQ(Arb1rin(1, "a", 1, st), 6.0F);
}

TEST_F(KeyFileTest, IndexedKeysOfTheResultFile) {
    // The last line puts "[1]" in columns 298 to 300 (4 + 293 characters before it), so its "="
    // falls in column 301.
    open3({"Rohr_NRd[1]= 100.0", "Rohr_NRd[2]= 123.4", "Rohr_NRd[x]= 9", "D[12345]= 12", "Feld[1]=",
           "[1]= 7", "a]b[1]= 8", "long" + std::string(293, ' ') + "[1]=x"});
    const IndexCase cases[] = {
        {"Rohr_NRd", 2, 0, "123.4"},
        {"Rohr_NRd", 1, 0, "100.0"},
        {"Rohr_NRd", 3, 3, ""},
        {"D", 12, 0, "12"},   // only two characters of the number count
        {"Feld", 1, 0, ""},
        {"", 1, 3, ""},       // a "[" in column 1 is no candidate
        {"a]b", 1, 3, ""},    // "]" before "["
        {"long", 1, 3, ""},   // the "=" lies beyond column 300
        {"Rohr_NRd", 0, 3, ""},
    };
    check_entries(cases, Arb3idx);
    int32_t st = 0;
    EXPECT_EQ(said([&] { Arb3idx(8, "Rohr_NRd", 3, st); }),
              " ARB3 FEHLER: Schlüsselwort \"Rohr_NRd[           3]\" nicht gefunden!\a\n");
    EXPECT_FLOAT_EQ(Arb3rin(8, "Rohr_NRd", 2, st), 123.4F);
    // Gives the value of the entry read last, here the one Arb3rin has just converted.
    EXPECT_EQ(trimmed(Arb3lin().view()), "123.4");
}

TEST_F(KeyFileTest, AnEqualsSignInTheLastColumnsGivesAnEmptyValue) {
    for (const std::size_t col : {299U, 300U}) {
        // Four characters and col - 5 blanks put "=" exactly in column col. With 299 the "x" is
        // the skipped character in column 300; with 300 it lies beyond the columns read.
        std::string line = "k[1]" + std::string(col - 5, ' ') + "=" + "x";
        open3({line});
        int32_t st = 0;
        EXPECT_EQ(trimmed(Arb3idx(1, "k", 1, st).view()), "") << col;
        EXPECT_EQ(st, 0) << col;
    }
}

TEST_F(KeyFileTest, TextsThatAreNoNumbersAreReadErrorsWithTheValueZero) {
    open1({"a= nan", "b= inf", "c= 1e39", "d= abc", "e= 1.0e39", "f= 12.5", "g= 99999999999"});
    for (const char* key : {"a", "b", "c", "d", "e", "g"}) {
        int32_t st = 0;
        // Starts at 1 so that the zero expected below has to come from the call.
        float v = 1;
        const std::string out = said([&] { v = Arb1rea(1, key, st); });
        EXPECT_EQ(st, 1) << key;
        EXPECT_EQ(v, 0.0F) << key;
        EXPECT_EQ(out, " ARB1 FEHLER: Allgemeiner Lesefehler!\n") << key;
    }
    int32_t st = 0;
    // A fraction read as an integer is an error; 12.5 is not cut to 12.
    EXPECT_EQ(Arb1int(1, "f", st), 0);
    EXPECT_EQ(st, 1);
    st = 0;
    EXPECT_EQ(Arb1int(1, "g", st), 0);
    EXPECT_EQ(st, 1);
}

TEST_F(KeyFileTest, WritersLayOutKeyAndValueAndCutTheFileThere) {
    open1({"Myd= 1", "Nd= 2", "rest= 3"});
    int32_t st = 0;
    Arb1les(3, "Myd", st);
    Arb1swr(3, "Myd", -1.5F, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(arbcom.line1, 3);
    Arb1swi(2, "Nd", 42, st);
    int32_t flag = 0;
    Arb1clo(flag);
    EXPECT_EQ(file("ARB1"), "Myd= 1\r\nMyd      =   -1.500\r\nNd       =       42\r\n");
}

TEST_F(KeyFileTest, WritersRefuseKeysAndValuesThatDoNotFit) {
    open3({});
    struct Case {
        int32_t n;
        int32_t m;
        int32_t status;
    };
    // The limits are 1 to 9 for the key and 69 for the value. They do not trade off: a value of 70
    // is refused even with a key of one character.
    const Case cases[] = {{9, 69, 0}, {10, 1, 1}, {0, 1, 1}, {1, 70, 1}, {1, -1, 1}};
    for (const Case& c : cases) {
        int32_t st = -1;  // never quiet
        const std::string out = said([&] { Arb3sch(c.n, "abcdefghij", c.m, std::string(80, 'v'), st); });
        EXPECT_EQ(st, c.status) << c.n << " " << c.m;
        EXPECT_EQ(out.empty(), c.status == 0) << out;
    }
    int32_t flag = 0;
    Arb3clo(flag);
    // Only the accepted call left a line; the refused ones wrote nothing.
    EXPECT_EQ(file("ARB3"), "abcdefghi= " + std::string(69, 'v') + "\r\n");
    open1({});
    int32_t st = 0;
    Arb1sch(1, "k", 290, std::string(290, 'v'), st);
    EXPECT_EQ(st, 1);
    Arb1sch(1, "k", 289, std::string(289, 'v'), st);
    EXPECT_EQ(st, 0);
}

TEST_F(KeyFileTest, APassReadsAtMost1500Lines) {
    std::vector<std::string> lines(2000, "x= 0");
    lines[1600] = "far= 1";
    lines[150] = "near= 2";
    open3(lines);
    int32_t st = -1;
    Arb3rea(3, "far", st);
    EXPECT_EQ(st, 2);
    st = 0;
    EXPECT_FLOAT_EQ(Arb3rea(4, "near", st), 2.0F);
    // From line 152 the pass reaches line 1601.
    st = 0;
    EXPECT_FLOAT_EQ(Arb3rea(3, "far", st), 1.0F);
}

TEST_F(KeyFileTest, OddFilesGiveStatusesNeverACrash) {
    const std::string cases[] = {
        "",
        std::string("\0\0\0=\x01\xff", 6),
        "a= 1\rb= 2\r",
        std::string(400, '=') + "\r\n",
        "k" + std::string(398, ' ') + "= 5\r\n",
        "]a[1]= 1\r\n",
    };
    for (const std::string& bytes : cases) {
        write("ARB1", bytes);
        write("ARB3", bytes);
        int32_t flag = 0;
        // write() only puts the bytes there, so both files have to be opened here before the
        // lookups.
        Arb1_io(flag);
        Arb3_io(flag);
        int32_t st = -1;
        Arb1les(1, "q", st);
        EXPECT_EQ(st, 2);
        st = -1;
        Arb1idx(1, "a", 1, st);
        // Either 2 or 3 is right, as some of these files do hold a key "a" without an entry 1.
        // Arb3idx below reports 3 in both situations.
        EXPECT_GE(st, 2);
        st = -1;
        Arb3idx(1, "a", 1, st);
        EXPECT_EQ(st, 3);
        st = -1;
        Arb3les(1, "q", st);
        EXPECT_EQ(st, 2);
    }
}

TEST(StringRoutines, PositionsDigitsAndDigitRuns) {
    EXPECT_EQ(Strpos(1, ",", 80, "a,b,c", 3), 0);
    EXPECT_EQ(Strpos(1, ",", 80, "a,b,c", 2), 4);
    // The "1:" inside "11:" counts as a hit, hence column 2 and not 6.
    EXPECT_EQ(Strpos(2, "1:", 80, "11:2,1:3", 1), 2);
    EXPECT_EQ(Strpos(1, ",", 3, "a,b,c", 2), 0);  // only columns 1 to e
    // Tells whether the first character that is not blank is a digit.
    EXPECT_EQ(Strdig(5, "  7x"), 1);
    EXPECT_EQ(Strdig(5, "  x7"), 0);
    EXPECT_EQ(Strdig(5, "     "), 0);
    struct Case {
        std::string text;
        int32_t k;
        int32_t value;
        int32_t status;
    };
    // The k-th run of digits is read, wherever it stands: run 2 of "a1b22c" is 22. A run above
    // 2147483647 gives 0 and status 1, as a missing run does.
    const Case cases[] = {
        {"12 Fehler", 1, 12, 0},
        {"kein Wert", 1, 0, 1},
        {"a1b22c", 2, 22, 0},
        {"a1b22c", 3, 0, 1},
        {"2147483647", 1, 2147483647, 0},
        {"2147483648", 1, 0, 1},
        {"123456789012345678901234", 1, 0, 1},
    };
    for (const Case& c : cases) {
        int32_t st = -7;
        EXPECT_EQ(String(static_cast<int32_t>(c.text.size()), c.text, c.k, st), c.value) << c.text;
        EXPECT_EQ(st, c.status) << c.text;
    }
}

}  // namespace
