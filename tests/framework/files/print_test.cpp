/*
 * Checks the listing output and the configuration texts down to single bytes and columns. Zeilzn
 * and Fnwz7 write to the list unit chosen in comdru, while Drucpa, Drucpx and Drucom fill the
 * parameters and header texts kept there. The word routines find, read and replace blank-separated
 * words in fixed-width lines; the configuration values in qwmeta are tied to such words, and
 * Lbconf and Sbconf carry the texts from and to the file BCONF. Both structures are global, so a
 * test must start from a reset, which the fixture does and the plain tests do themselves where
 * they need it.
 */
#include "framework/files/print.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "framework/files/fmtio.h"
#include "framework/files/openan.h"
#include "framework/project/pfad.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/win/dospath.h"
#include "support/files.h"

namespace {

// Maps the test folder as drive C and resets the global print and configuration data, so no test
// sees the settings of the one before.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testfiles::test_folder("print");
        fs::create_directories(root_ / "PROG");
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
        allgpf.reset();
        comdru.reset();
        qwmeta.reset();
        const std::string prog = "C:\\PROG\\";
        // Lbconf finds BCONF through path entry 8, so files laid into PROG below the test folder
        // are the ones it reads.
        set_path_entry(8, prog);
        set_omnilib(&omni_);
        throw_on_exit();
    }
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        set_omnilib(nullptr);
        dos_clear_drives();
    }
    // Opens the listing on the default list unit.
    fs::path open_listing() {
        const fs::path p = root_ / "liste.txt";
        // Opens the unit directly with a host path, past Openan and the drive table. A test that
        // leaves this call out has no list to write to.
        EXPECT_EQ(open_unit(comdru.default_list_unit, p, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0),
                  0);
        return p;
    }
    static std::string read_all(const fs::path& p) {
        // Binary mode keeps CR LF as two bytes; the expected texts count on that.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root_;
    RecordingOmnilib omni_;
};

// ------------------------------------------------------------ control records

TEST_F(PrintTest, ControlRecordsAndLinesAreWrittenByteExact) {
    const fs::path p = open_listing();
    // 77 is a mark: the writing calls must not touch the result, which belongs to the queries.
    int32_t result = 77;
    struct Case {
        int32_t mode, value, length;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 1, " "},
        {30, 0, 21, "POSITIONSBESCHREIBUNG"},
        {23, 1, 0, " "},               // no text for a length of 0
        {9, 0, -1, "xyz"},             // nor for a negative one
        {12, 3, 4, "ABCD"},            // mode 12 values 2 to 6 are records
        {12, 7, 1, "X"},               // other mode-12 values are not
        {12, 0, 1, "X"},
        {5, 2, 1, "X"},                // modes 5 and 6 are never written
        {6, 4, 1, "X"},
        {14, 2, 99, "kurz"},           // a length beyond the text is cut to it
    };
    // The cases that write nothing also return 0, so the return value does not tell whether a
    // record was written; the file comparison does.
    for (const Case& c : cases) EXPECT_EQ(Zeilzn(c.mode, c.value, result, c.length, c.text), 0) << c.mode;
    EXPECT_EQ(result, 77);
    // The b in column 80 shows where a line is cut: a length of 66 stops within the a's, and a
    // length of 85 puts b last on its line and the other five characters on the next.
    const std::string line80 = std::string(79, 'a') + "b";
    EXPECT_EQ(Fnwz7(66, line80), 0);
    EXPECT_EQ(Fnwz7(85, line80 + "cdefg"), 0);  // beyond 80 on the next line
    EXPECT_EQ(Fnwz7(1, " "), 0);
    EXPECT_EQ(Fnwz7(0, line80), 0);             // an empty line
    // The unit has to be closed before the file is read, or lines still held in memory could be
    // missing from it.
    close_unit(comdru.default_list_unit);

    const std::string expected = std::string("\\   1   0   1 \r\n") + "\\  30   0  21POSITIONSBESCHREIBUNG\r\n" +
                                 "\\  23   1   0\r\n" + "\\   9   0  -1\r\n" + "\\  12   3   4ABCD\r\n" +
                                 "\\  14   2   4kurz\r\n" + std::string(66, 'a') + "\r\n" + line80 + "\r\n" +
                                 "cdefg\r\n" + " \r\n" + "\r\n";
    EXPECT_EQ(read_all(p), expected);
}

TEST_F(PrintTest, ZeilznQueriesAndSettings) {
    COMDRU& d = comdru;
    // The two units differ at first, so the call with mode 12 and value 1 can be seen copying the
    // default unit 12 over the 3.
    d.default_list_unit = 12;
    d.list_unit = 3;
    int32_t r = 0;
    Zeilzn(12, 1, r, 1, " ");
    EXPECT_EQ(d.list_unit, 12);
    EXPECT_EQ(d.counter1, 12);
    EXPECT_EQ(d.mode12_counter, 0);
    EXPECT_EQ(d.mode12_flag, 1);
    // The value -1 asks instead of setting: in mode 12 it fetches this counter, and in modes 5 and
    // 6 below it fetches their own settings.
    d.mode12_counter = 5;
    Zeilzn(12, -1, r, 1, " ");
    EXPECT_EQ(r, 5);
    Zeilzn(5, -1, r, 1, " ");
    EXPECT_EQ(r, 12);
    // Mode 5 with another value is not a query and must leave the -9 standing.
    r = -9;
    Zeilzn(5, 3, r, 1, " ");
    EXPECT_EQ(r, -9);

    // Set to 0 so that a change shows. Value 7 is stored in param[3] and leaves the counter at 0;
    // value 2 is stored too and also brings the counter back to 12.
    d.counter1 = 0;
    Zeilzn(6, 7, r, 1, " ");
    EXPECT_EQ(d.param[3], 7);
    EXPECT_EQ(d.counter1, 0);
    Zeilzn(6, -1, r, 1, " ");
    EXPECT_EQ(r, 7);
    Zeilzn(6, 2, r, 1, " ");
    EXPECT_EQ(d.param[3], 2);
    EXPECT_EQ(d.counter1, 12);
    // -3 and -2 switch the second output on and off. They are commands, not settings, so param[3]
    // keeps its 2.
    Zeilzn(6, -3, r, 1, " ");
    EXPECT_EQ(d.second_output_flag, 1);
    EXPECT_EQ(d.param[3], 2);
    Zeilzn(6, -2, r, 1, " ");
    EXPECT_EQ(d.second_output_flag, 0);
}

// No list is opened here on purpose: calls that have something to write must return an error, not
// lose the line silently.
TEST_F(PrintTest, WritingWithoutAnOpenListIsNoSuccess) {
    int32_t r = 0;
    EXPECT_NE(Zeilzn(1, 0, r, 1, " "), 0);
    EXPECT_NE(Fnwz7(5, "Zeile"), 0);
    // Queries and settings write nothing and succeed.
    EXPECT_EQ(Zeilzn(12, 1, r, 1, " "), 0);
    EXPECT_EQ(Zeilzn(12, 7, r, 1, " "), 0);
}

// ----------------------------------------------------------------- words

TEST(PrintWords, Idp13) {
    // n is the number of characters looked at and k the number of the word, counted from 1. A
    // missing word gives value 0 with status 0, just as a word "0" would, so the caller cannot
    // tell the two apart.
    struct Case {
        const char* line;
        int32_t n, k, value, status;
    };
    const Case cases[] = {
        {"12 345 6 ", 9, 2, 345, 0},
        {"12 345 6 ", 9, 1, 12, 0},
        {"12 345 6 ", 9, 3, 6, 0},
        {"12 345 6 ", 9, 4, 0, 0},          // fewer words
        {"12 345 6", 8, 3, 0, 0},           // a word without a blank behind it does not count
        {"12 345 6 ", 5, 2, 0, 0},          // only the first n characters
        {"   -7   ", 8, 1, -7, 0},
        {"12 345 6 ", 0, 1, 0, 0},
        {"12 345 6 ", 99, 2, 345, 0},       // n beyond the line
        {"12 x5 ", 6, 2, 0, iostat::bad_field},
        {"12345678901 ", 12, 1, 0, iostat::bad_field},  // beyond the integer range
    };
    for (const Case& c : cases) {
        // Starts at 99 so that the 0 of a missing or bad word is seen to be stored, not left over.
        // With n = 5 the line ends as "12 34": word 2 has no blank behind it and gives 0.
        int32_t v = 99;
        EXPECT_EQ(Idp13(v, c.k, c.n, c.line), c.status) << c.line << " " << c.k;
        EXPECT_EQ(v, c.value) << c.line << " " << c.k;
    }
}

TEST(PrintWords, Rdp13) {
    // A word counts as a real when 1 to 7 characters follow its point. Others are read as
    // integers, so "25" gives 25.0 while "5." fails on its point.
    struct Case {
        const char* line;
        int32_t k;
        float value;
        int32_t status;
    };
    const Case cases[] = {
        {"2.5 25 ", 1, 2.5F, 0},
        {"2.5 25 ", 2, 25.0F, 0},
        {"0.729 ", 1, 0.729F, 0},
        {"x .5 ", 2, 0.5F, 0},
        {"1.1234567 ", 1, 1.1234567F, 0},           // 7 characters after the point: a real
        {"1.12345678 ", 1, 0.0F, iostat::bad_field}, // 8: read as an integer word
        {"5. ", 1, 0.0F, iostat::bad_field},          // none after the point: the same
        {"12345678901 ", 1, 0.0F, iostat::bad_field}, // more than 10 characters
        {"1 2 ", 3, 0.0F, 0},
    };
    for (const Case& c : cases) {
        // A fixed field and not a literal, because Rdp13 may change the line it reads.
        Text<20> line(c.line);
        float v = 9.0F;
        EXPECT_EQ(Rdp13(v, c.k, 20, line), c.status) << c.line;
        EXPECT_FLOAT_EQ(v, c.value) << c.line;
    }
    // Characters below the blank become blanks in the line itself.
    Text<12> line(std::string_view("\t3.5\x01" "4 x", 8));
    // The literal is in two pieces because \x014 would be read as one escape. The \x01 must turn
    // into a blank to part "3.5" from "4"; only then is 4 the second word.
    float v = 0.0F;
    EXPECT_EQ(Rdp13(v, 2, 12, line), 0);
    EXPECT_FLOAT_EQ(v, 4.0F);
    EXPECT_EQ(line, " 3.5 4 x");
}

// Replaces word k in place and moves what follows. Writing 1000 over 80 pushes "5 9" from column 6
// to column 8; with n = 9 only the 5 and its blank still fit, and the 9 is lost. When word k is
// not found the result is 1.
TEST(PrintWords, Idw13) {
    struct Case {
        const char* before;
        int32_t value, k, n;
        const char* after;
        int32_t result;
    };
    const Case cases[] = {
        {"0 80 5 9 ", 1000, 2, 20, "0 1000 5 9 ", 0},  // the rest moves right by two
        {"0 80 5 9 ", 99, 2, 20, "0 99 5 9 ", 0},      // same length: in place
        {"0 1000 5 9 ", 7, 2, 20, "0 7 5 9 ", 0},      // shorter: the rest moves left
        {"0 80 5 9 ", 1000, 2, 9, "0 1000 5 ", 0},     // cut at n
        {"0 80 5 9 ", 12345, 4, 20, "0 80 5 12345 ", 0},
        {"0 80 5 9", 3, 4, 8, "0 80 5 9", 1},          // no word 4: nothing changes
    };
    for (const Case& c : cases) {
        Text<20> line(c.before);
        EXPECT_EQ(Idw13(c.value, c.k, c.n, line), c.result) << c.before;
        EXPECT_EQ(line, c.after) << c.before;
    }
    // Columns beyond n stay.
    Text<12> line("0 80 5 9 ZZZ");
    Idw13(1000, 2, 9, line);
    EXPECT_EQ(line, "0 1000 5 ZZZ");
}

TEST(PrintWords, Substr) {
    // Columns i to j of the target take the source from column k on, and n is the last source
    // column that may be used. Columns count from 1. Where the source runs out the target gets
    // blanks, as in "..BC  ....", and with j below i nothing is copied.
    struct Case {
        int32_t i, j, k, n;
        const char* after;
    };
    const Case cases[] = {
        {3, 6, 2, 10, "..BCDE...."},
        {3, 6, 2, 3, "..BC  ...."},   // the source ends at n
        {9, 12, 1, 10, "........AB"}, // target columns beyond the field are not touched
        {1, 3, 9, 10, "IJ ......."},  // the source's own end
        {5, 4, 1, 10, ".........."},
    };
    for (const Case& c : cases) {
        Text<10> t("..........");
        Substr(t, c.i, c.j, "ABCDEFGHIJ", c.k, c.n);
        EXPECT_EQ(t, c.after) << c.i << "," << c.j << "," << c.k << "," << c.n;
    }
    // Source and target overlap here. Columns 2 to 5 must receive the old ABCD; a plain forward
    // copy would spread the first A over them.
    Text<10> self("ABCDEFGHIJ");
    Substr(self, 2, 5, self.view(), 1, 10);
    EXPECT_EQ(self, "AABCDFGHIJ");
}

// ------------------------------------------------------------ parameters

TEST(PrintWords, ConfigurationValuesAndTheirWords) {
    // No fixture resets the data for this test, so it does so itself, before and after.
    qwmeta.reset();
    qwmeta.bconf[4] = Text<80>("1 22 3 4 5 6");
    qwmeta.bconf[14] = Text<80>("7 8 9 10 11");
    qwmeta.bconf[16] = Text<80>("63 rest");
    // A value is tied to a word of a text: 7 is word 2 of bconf[4], 33 is word 5 of bconf[14] and
    // 63 is word 1 of bconf[16]. Bcset changes that word and leaves its neighbours, even when 1234
    // is longer than the 11 it replaces.
    Bcset(7, 5);
    Bcset(33, 1234);
    Bcset(63, 0);
    Bcset(50, 77);
    Bcset(101, 1);
    EXPECT_EQ(qwmeta.bconf[4].trimmed(), "1 5 3 4 5 6");
    EXPECT_EQ(qwmeta.bconf[14].trimmed(), "7 8 9 10 1234");
    EXPECT_EQ(qwmeta.bconf[16].trimmed(), "0 rest");
    int32_t v = 0;
    Bcget(50, v);
    EXPECT_EQ(v, 77);
    Bcput(40, 2.5F);
    float f = 0;
    Bcget(40, f);
    EXPECT_EQ(f, 2.5F);
    // v still holds 77, so the 0 shows that number 0, which is no value, is answered with 0.
    Bcget(0, v);
    EXPECT_EQ(v, 0);
    qwmeta.reset();
}

TEST_F(PrintTest, DrucpaSetsAndReturnsParameters) {
    struct Case {
        int32_t mode, index, value, result;
    };
    // Mode 1 takes index 1 to 40 and mode 2 index 1 to 50; one step outside gives result 1 and
    // stores nothing. Modes 3 to 8 each have a single place and are used with index 0. The values
    // differ, so a value stored in the wrong place would show.
    const Case sets[] = {
        {1, 1, 11, 0}, {1, 40, 14, 0}, {1, 0, 1, 1}, {1, 41, 1, 1}, {2, 1, 21, 0}, {2, 50, 25, 0},
        {2, 51, 1, 1}, {3, 0, 31, 0},  {4, 0, 41, 0}, {5, 0, 55, 0}, {6, 0, 66, 0}, {7, 0, 77, 0},
        {8, 0, 88, 0}, {9, 1, 1, 1},   {100, 1, 1, 1},
    };
    for (const Case& c : sets) {
        int32_t v = c.value;
        EXPECT_EQ(Drucpa(c.mode, c.index, v, " ", 0), c.result) << c.mode << "/" << c.index;
    }
    const COMDRU& d = comdru;
    EXPECT_EQ(d.param[1], 11);
    EXPECT_EQ(d.param[40], 14);
    EXPECT_EQ(d.param[0], 0);
    // Print list entries are stored from 0, so index 1 is print_list[0] and index 50 is
    // print_list[49]; param uses its index unchanged.
    EXPECT_EQ(d.print_list[0], 21);
    EXPECT_EQ(d.print_list[49], 25);
    EXPECT_EQ(d.single_value[0], 31);
    EXPECT_EQ(d.single_value[1], 41);
    EXPECT_EQ(d.batch_value[4], 55);
    EXPECT_EQ(d.batch_value[7], 88);

    // Reading uses the setting mode plus 100. Mode 107 is refused although 7 can be set, and a
    // refused read leaves the caller's -1 alone.
    const Case gets[] = {{101, 40, 14, 0}, {102, 1, 21, 0}, {105, 0, 55, 0}, {106, 0, 66, 0},
                         {108, 0, 88, 0},  {107, 0, -1, 1}, {101, 41, -1, 1}, {102, 0, -1, 1}};
    for (const Case& c : gets) {
        int32_t v = -1;
        EXPECT_EQ(Drucpa(c.mode, c.index, v, " ", 0), c.result) << c.mode;
        EXPECT_EQ(v, c.value) << c.mode;
    }

    int32_t v = 5;
    // Here 2 stores and 1 fetches. The indexes 41 and 0 further down are ignored without a
    // message, so v keeps its 5 and param[0] its 0.
    Drucpx(2, 7, v);
    v = 0;
    Drucpx(1, 7, v);
    EXPECT_EQ(v, 5);
    Drucpx(1, 41, v);
    Drucpx(2, 0, v);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(d.param[0], 0);
}

TEST_F(PrintTest, DrucomFillsTheHeaderTexts) {
    // Two limits apply, the length passed and the width of the field, and the smaller one wins: 20
    // characters are offered and 16 stay, while header C takes 3 of 5.
    Drucom(1, 20, "Kopftext A mit mehr als 16");
    EXPECT_EQ(comdru.header_a, "Kopftext A mit m");
    Drucom(2, 50, std::string(45, 'b'));
    EXPECT_EQ(comdru.header_b, std::string(37, 'b'));
    Drucom(3, 3, "CCCCC");
    EXPECT_EQ(comdru.header_c, "CCC");
    // A short title is filled with blanks up to column 49 and gets a point in column 50: 8 + 41 +
    // 1 = 50. A title of the full 50 characters has no room for the point and gets none.
    Drucom(4, 8, "Programm");
    EXPECT_EQ(comdru.print_title, "Programm" + std::string(41, ' ') + ".");
    Drucom(4, 50, std::string(50, 't'));
    EXPECT_EQ(comdru.print_title, std::string(50, 't'));
    Drucom(5, 5, "4.50a");
    EXPECT_EQ(comdru.print_version, "4.50a");
    // There is no text number 6, so the call must change nothing, least of all the version set
    // before it.
    Drucom(6, 5, "xxxxx");
    EXPECT_EQ(comdru.print_version, "4.50a");
}

// ------------------------------------------------------------------ BCONF

TEST_F(PrintTest, LbconfFillsTheConfigurationValues) {
    // Lines not set below hold a plain 0, so the file has its full 35 lines and reading does not
    // stop early.
    std::vector<std::string> lines(35, "0");
    lines[0] = "3 ";
    lines[1] = "24.5 18.25 ";
    lines[2] = "0 349 639 0 ";
    lines[3] = "   0.729";        // the word reaches the end of the line: padded to 80, it counts
    lines[4] = "1 2 3 4 5 6 7 ";
    lines[7] = "1.5 2 ";
    lines[9] = "10 ";
    std::string l19;
    // Words 101 to 119 tell their own position: word 1 lands in value 42 and word 16 in value 57,
    // but word 17 goes to value 74, so the numbers do not simply run on.
    for (int i = 1; i <= 19; ++i) l19 += std::to_string(i + 100) + " ";
    lines[18] = l19;
    lines[19] = "   1";
    lines[29] = "1 2 3 4 5 6 7 8 9 10 ";
    lines[32] = "85 ";
    {
        // The stream sits in a block of its own so that the file is closed and complete before
        // Lbconf opens it.
        std::ofstream out(root_ / "PROG" / "BCONF", std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    int32_t status = -5;
    Lbconf(status, 1, 0);
    EXPECT_EQ(status, 0);
    // Lbconf opens unit 1 itself and must also give it back.
    EXPECT_EQ(find_unit(1), nullptr);
    const QWMETA& q = qwmeta;
    EXPECT_EQ(q.int_value(1), 3);
    EXPECT_FLOAT_EQ(q.real_value(64), 24.5F);
    EXPECT_FLOAT_EQ(q.real_value(65), 18.25F);
    EXPECT_EQ(q.int_value(3), 349);
    EXPECT_EQ(q.int_value(4), 639);
    EXPECT_FLOAT_EQ(q.real_value(66), 0.729F);
    EXPECT_EQ(q.int_value(6), 1);
    EXPECT_EQ(q.int_value(11), 6);
    EXPECT_FLOAT_EQ(q.real_value(77), 1.5F);
    EXPECT_FLOAT_EQ(q.real_value(78), 2.0F);
    EXPECT_EQ(q.int_value(15), 10);
    EXPECT_EQ(q.int_value(42), 101);
    EXPECT_EQ(q.int_value(57), 116);
    EXPECT_EQ(q.int_value(74), 117);
    EXPECT_EQ(q.int_value(76), 119);
    EXPECT_EQ(q.int_value(58), 1);
    EXPECT_EQ(q.int_value(67), 1);
    EXPECT_EQ(q.int_value(73), 7);
    EXPECT_EQ(q.int_value(86), 8);
    EXPECT_EQ(q.int_value(88), 10);
    EXPECT_EQ(q.int_value(85), 85);
    EXPECT_EQ(q.int_value(79), 0);  // not read from the file
    EXPECT_EQ(q.bconf[2], "0 349 639 0");
    // Reals are kept with their bits.
    EXPECT_EQ(q.value[63], std::bit_cast<int32_t>(24.5F));
}

TEST_F(PrintTest, LbconfOnAShortOrBadFileSaysSo) {
    {
        std::ofstream out(root_ / "PROG" / "bconf", std::ios::binary);
        out << "7 \r\nx 2 \r\n";
    }
    // An old text that must be gone afterwards, because a line the file does not have may not keep
    // its former contents.
    qwmeta.bconf[5] = Text<80>("alt");
    int32_t status = 0;
    Lbconf(status, 1, 0);
    EXPECT_EQ(status, iostat::end_of_file);
    EXPECT_EQ(qwmeta.int_value(1), 7);
    EXPECT_TRUE(qwmeta.bconf[5].blank());
    EXPECT_EQ(find_unit(1), nullptr);

    {
        std::ofstream out(root_ / "PROG" / "bconf", std::ios::binary);
        // The third line now holds 3x9 where value 3 is read. The file is long enough this time,
        // so the bad word decides the status and the value becomes 0.
        for (int i = 0; i < 35; ++i) out << (i == 2 ? "0 3x9 " : "1 ") << "\r\n";
    }
    Lbconf(status, 1, 0);
    EXPECT_EQ(status, iostat::bad_field);
    EXPECT_EQ(qwmeta.int_value(3), 0);
    EXPECT_EQ(qwmeta.int_value(1), 1);
}

// Reading the same text again gives what the first reading gave (also for
// the values read in between, and for a line whose control characters the
// real words blank); a changed text is read anew, even at the same size.
// Writing the text the file already holds leaves the file alone; a changed
// text, or the same lines with other line ends, replaces it.
TEST_F(PrintTest, BconfReadAndWrittenAgain) {
    const fs::path file = root_ / "PROG" / "BCONF";
    auto lay = [&](const std::string& line5, const char* end) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (int i = 1; i <= 35; ++i) out << (i == 2 ? "24.5\t18.25" : i == 5 ? line5 : "1") << end;
    };
    // The inode tells a replaced file from one left alone, which equal contents could not show.
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return st.st_ino;
    };
    int32_t status = -5;
    // Sbconf needs its unit already open, so Openan comes first; afterwards the test expects the
    // unit to be closed.
    auto save = [&] {
        int32_t flag = 0;
        Openan(1, flag, 5, "bconf", open_old, form_formatted, access_sequential, 0, 8, 0);
        Sbconf(status, 1, 0);
    };
    lay("1 2 3 4 5 6", "\r\n");
    for (int reading = 1; reading <= 2; ++reading) {
        // Spoils a value that comes from the file. The second round must bring back the 1 even
        // though the text has not changed since the first.
        Bcput(6, 99);
        Bcput(79, 5);
        Lbconf(status, 1, 0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(qwmeta.int_value(6), 1) << reading;
        EXPECT_EQ(qwmeta.int_value(11), 6) << reading;
        EXPECT_EQ(qwmeta.int_value(79), 5) << reading;  // not a value of the text
        EXPECT_FLOAT_EQ(qwmeta.real_value(65), 18.25F) << reading;
        EXPECT_EQ(qwmeta.bconf[1], "24.5 18.25") << reading;
    }
    lay("1 2 3 4 5 7", "\r\n");
    Lbconf(status, 1, 0);
    EXPECT_EQ(qwmeta.int_value(11), 7);

    // The control character the real words blanked is written as a blank;
    // then the file holds the text, and the next writing leaves it.
    const std::string held = read_all(file);
    save();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(find_unit(1), nullptr);
    // The expected text is the old one with its tab exchanged for a blank, and not a byte more or
    // less.
    EXPECT_EQ(read_all(file), held.substr(0, held.find('\t')) + " " + held.substr(held.find('\t') + 1));
    const auto before = inode();
    save();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(find_unit(1), nullptr);
    EXPECT_EQ(inode(), before);

    // Bcset changes the word in the text as well as the value, so the next save has something new
    // to write.
    Bcset(6, 8);
    save();
    EXPECT_EQ(status, 0);
    EXPECT_NE(inode(), before);
    EXPECT_EQ(read_all(file).substr(21, 13), "8 2 3 4 5 7\r\n");

    // The words are the same as in the last save and only the line ends differ, which has to be
    // enough for a new file with CR LF.
    lay("8 2 3 4 5 7", "\n");
    Lbconf(status, 1, 0);
    const auto lf = inode();
    save();
    EXPECT_NE(inode(), lf);
    EXPECT_EQ(read_all(file).substr(0, 3), "1\r\n");
}

// Lbconf opens through Openan and does not ask for silence, so a missing file is reported once and
// ends the program before a status is returned.
TEST_F(PrintTest, LbconfOnAMissingFileEndsTheProgram) {
    int32_t status = 0;
    EXPECT_THROW(Lbconf(status, 1, 0), ProgramExit);
    EXPECT_EQ(omni_.count("Error_Message_Openan"), 1u);
}

}  // namespace
