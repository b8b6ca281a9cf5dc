// Printing the database: the print list's records and lines, the entries
// left out, the question when nothing is marked, "STAPCOM" and the chain.
#include "programs/kmp/kmpdru.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/project/batch.h"
#include "incl/comdru.h"
#include "kmp_fixture.h"

namespace kmp_test {
namespace {

// Prints through Kmpdru and checks what it leaves on the scratch drive. walls() makes a pair and
// loads it into the table, print() runs the program and catches its end, and list() and
// stapcom_value3() read the results back from DRUCK.LST and STAPCOM.
class Print : public KmpTest {
protected:
    // print_files copies into the scratch drive and so follows the base set-up. Some tests call
    // SetUp again for each case to get these files and the paths anew.
    void SetUp() override {
        KmpTest::SetUp();
        print_files();
    }
    // Marks are entry numbers from 1. With no names nothing is appended, and the call only reads
    // the table again and sets new marks.
    void walls(const std::vector<std::string>& names, const std::vector<int32_t>& marked) {
        make_pair(kFolderC, ComponentKind::walls, names);
        int32_t st = 0;
        Kmprout(Text<9>("KLNW1.$$$"), st);
        mark(marked);
    }
    // Runs the print; the code the program ended with (-1: it returned).
    int32_t print(int32_t selector, const std::string& steps = "", int32_t option = 0) {
        // Stays -1 when Kmpdru returns normally; throw_on_exit turns the program's end into a
        // ProgramExit, whose code then replaces it.
        int32_t code = -1;
        run_screen(steps, {}, [&] {
            try {
                Kmpdru(1, selector, option, Text<5>("4.10a"));
            } catch (const ProgramExit& e) {
                code = e.code;
            }
        });
        return code;
    }
    std::string list() const {
        const fs::path p = drive_.root() / "DRUCK.LST";
        // No list file reads as an empty string, so a test can compare with "" whether or not the
        // file exists.
        return fs::exists(p) ? testfiles::slurp(p) : std::string();
    }
    int32_t stapcom_value3() const {
        const std::string s = testfiles::slurp(drive_.root() / "STAPCOM");
        // Line 4 is print parameter 3.
        std::size_t at = 0;
        for (int i = 0; i < 3; ++i) at = s.find('\n', at) + 1;
        return std::atoi(s.c_str() + at);
    }
};

TEST_F(Print, TheMarkedEntriesAreListedAndTheListIsHandedOn) {
    walls({"WAND A", "WAND B", "WAND C"}, {1, 3});
    // An arbitrary mode set before the print; the check further down wants the same value back
    // afterwards.
    comdru.batch_print_mode = 3;
    EXPECT_NE(print(1), -1);
    const std::string l = list();
    EXPECT_EQ(l.find("\\  16   0"), 0u) << l.substr(0, 200);
    // A record is a backslash, three numbers of four columns each and then the text, whose length
    // is the third number: DATENBANK has 9 characters and 41 blanks fill it to 50.
    EXPECT_NE(l.find("\\  20   0  50DATENBANK" + std::string(41, ' ') + "\r\n"), std::string::npos);
    EXPECT_NE(l.find("\\  21   0   5DATEN\r\n"), std::string::npos);
    // The length counts the whole heading: 18 characters up to and including the blank, and 4 for
    // WAND, make 22.
    EXPECT_NE(l.find("\\  30   0  22BAUTEILDATENBANK: WAND\r\n"), std::string::npos);
    EXPECT_NE(l.find("\n   WAND A"), std::string::npos) << l;
    EXPECT_NE(l.find("\n   WAND C"), std::string::npos);
    EXPECT_EQ(l.find("WAND B"), std::string::npos);
    EXPECT_NE(l.find("\n 1 - Schicht 1"), std::string::npos) << l;
    // The closing record is 16 characters with its line end: 13 for the backslash and the numbers,
    // one blank, "\r\n". Found at size - 16, it is the last thing in the list.
    EXPECT_EQ(l.rfind("\\   2   0   1 \r\n"), l.size() - 16);
    // Printing takes the marks away: no name carries a star any more.
    EXPECT_EQ(table(), (std::vector<std::string>{"WAND A", "WAND B", "WAND C"}));
    EXPECT_EQ(comdru.batch_print_mode, 3);
    EXPECT_EQ(stapcom_value3(), 0);
    // Button 10: value 3 is 1.
    walls({}, {2});
    print(0);
    EXPECT_EQ(stapcom_value3(), 1);
}

TEST_F(Print, NothingToPrint) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string steps;  // the question's answer
        std::vector<int32_t> messages;
        // Stands for two results at once, that the program ended through the chain and that a list
        // was written.
        bool listed;
    };
    for (const Case& c : std::vector<Case>{
             {"an empty pair", {}, "", {-90}, false},
             {"nothing marked, the question left", {"A"}, "key Esc", {}, false},
             {"nothing marked, the second answer", {"A"}, "key PgUp\ntext N\nkey Enter\nkey Enter", {}, false},
             {"nothing marked, the default answer", {"A", "B"}, "key Enter", {}, true},
             {"nothing marked, the default typed", {"A", "B"}, "key PgUp\ntext JA\nkey Enter\nkey Enter", {}, true},
         }) {
        fresh_screen();
        kmp_reset();
        SetUp();
        // A list from another case would be taken for this one's, so it goes before the print.
        fs::remove(drive_.root() / "DRUCK.LST");
        // Without an empty folder the names would be added to the entries of the case before.
        fs::remove_all(drive_.root() / "SKELDAU" / "P14");
        fs::create_directories(drive_.root() / "SKELDAU" / "P14");
        walls(c.names, {});
        comdru.batch_print_mode = 2;
        const int32_t code = print(1, c.steps);
        EXPECT_EQ(code != -1, c.listed) << c.what;
        EXPECT_EQ(shown_entries(), c.messages) << c.what;
        // The mode must be unchanged on the early returns too, not just after a full print.
        EXPECT_EQ(comdru.batch_print_mode, 2) << c.what;
        if (c.listed) {
            // Agreeing to the question prints the whole pair although no entry is marked.
            EXPECT_NE(list().find("\n   A"), std::string::npos) << c.what;
            EXPECT_NE(list().find("\n   B"), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(list(), "") << c.what;
        }
    }
}

TEST_F(Print, WithTheSketchOptionEachEntryNamesItsDrawingFile) {
    walls({"WAND A"}, {1});
    fs::create_directories(drive_.root() / "PLAN");
    Pfads(2, 7, Text<80>("C:\\PLAN\\"));
    print(1, "", 1);
    const std::string l = list();
    EXPECT_NE(l.find("\\  27  15"), std::string::npos) << l;
    EXPECT_NE(l.find("\\  25   0  11"), std::string::npos) << l;
    const std::size_t at = l.find("\\  25   0  11");
    ASSERT_NE(at, std::string::npos);
    // The text starts after the 13 characters of backslash and numbers, and 11 is the length of
    // "dat0000.101". The drawing files count up from 101.
    EXPECT_EQ(l.substr(at + 13, 11), "dat0000.101");
    // Without the option there is none.
    walls({}, {1});
    print(1);
    EXPECT_EQ(list().find("\\  25   0  11"), std::string::npos);
}

TEST_F(Print, AWindowIsListedWithoutLayersOrDiffusionTable) {
    make_pair(kFolderC, ComponentKind::windows, {"FENSTER SUED"});
    int32_t st = 0;
    Kmprout(Text<9>("KLNF1.$$$"), st);
    mark({1});
    run_screen("", {}, [&] {
        try {
            // Called directly because print() is fixed to kind 1. The sketch option is on, so the
            // missing record 25 below shows that it has no effect for windows.
            Kmpdru(3, 1, 1, Text<5>("4.10a"));
        } catch (const ProgramExit&) {
        }
    });
    const std::string l = list();
    EXPECT_NE(l.find("\\   9  12   1 \r\n"), std::string::npos) << l;
    EXPECT_NE(l.find("\\  30   0  25BAUTEILDATENBANK: FENSTER\r\n"), std::string::npos) << l;
    EXPECT_NE(l.find("\n   FENSTER SUED"), std::string::npos);
    for (const char* none : {"\\  13   0", "\\  14   0", "\\   9   6", "\\  25   0"}) {
        EXPECT_EQ(l.find(none), std::string::npos) << none;
    }
}

TEST_F(Print, APartialKShowsItsSplitAndBothValues) {
    // The entry is built by hand, since the fixture's add() sets neither a partial k nor a split
    // layer.
    ASSERT_EQ(create_pair(kFolderC, ComponentKind::walls), 0);
    ComponentIndexFile r;
    r.name = Text<23>("TEIL-K");
    r.layers = 2;
    r.type_bits = 1 << 2;
    r.split_layer = 1;
    r.partial_k = 1;
    r.value5 = 0.5F;
    // One index record of 200 bytes and two layer records of 100 bytes each, matching r.layers.
    std::vector<uint8_t> index(200), data(200);
    r.encode(std::span<uint8_t, 200>(index.data(), 200));
    for (int j = 0; j < 2; ++j) ComponentDataFile().encode(std::span<uint8_t, 100>(data.data() + 100 * j, 100));
    ASSERT_EQ(append_record(kFolderC, ComponentKind::walls, index, data), 0);
    int32_t st = 0;
    Kmprout(Text<9>("KLNW1.$$$"), st);
    mark({1});
    print(1);
    const std::string l = list();
    // Line 18 with 1 and 2 in columns 43-44 and 50-51; line 19 twice, the
    // second without its first 11 columns.
    const std::size_t at = l.find("1 bis  2");
    ASSERT_NE(at, std::string::npos) << l;
    // Offset 43 from the start of the line is column 44 counted from 1, so the 1 stands right
    // aligned in its two columns.
    EXPECT_EQ(at - (l.rfind('\n', at) + 1), 43u);
    EXPECT_NE(l.find("k =     .500 W/("), std::string::npos) << l;
    EXPECT_NE(l.find("\n           k =     .350 W/("), std::string::npos) << l;
}

TEST_F(Print, ALayerRangeShowsTheFieldAndTheInserts) {
    struct Case {
        const char* what;
        int32_t type_bits;
        bool required;  // the R needed from the permitted k
    };
    // Type 10 outside the sub-kinds 31 to 36 has no permitted k.
    for (const Case& c : std::vector<Case>{{"a wall", 1 << 2, true}, {"type 10", KALO::type_bit(10), false}}) {
        fresh_screen();
        kmp_reset();
        SetUp();
        fs::remove_all(drive_.root() / "SKELDAU" / "P14");
        fs::create_directories(drive_.root() / "SKELDAU" / "P14");
        ASSERT_EQ(create_pair(kFolderC, ComponentKind::walls), 0);
        ComponentIndexFile r;
        r.name = Text<23>("GEFACH");
        r.layers = 2;
        r.type_bits = c.type_bits;
        r.range_word = KALO::kF3TwoPart;
        r.range_layer = {1, 2};
        r.value6 = 1.25F;
        r.supplementary[9] = 0.75F;
        r.supplementary[8] = 0.16F;  // the range's thickness
        r.supplementary[0] = 0.06F;  // the width of insert 1
        // Only the bit of insert 1 is set, which is why the right side must say "kein Einbauteil".
        r.range_word |= KALO::kF3Insert1;
        r.text[0] = Text<30>("SPARREN 6/16   NADELHOLZ");
        std::vector<uint8_t> index(200), data(200);
        r.encode(std::span<uint8_t, 200>(index.data(), 200));
        for (int j = 0; j < 2; ++j) ComponentDataFile().encode(std::span<uint8_t, 100>(data.data() + 100 * j, 100));
        ASSERT_EQ(append_record(kFolderC, ComponentKind::walls, index, data), 0);
        int32_t st = 0;
        Kmprout(Text<9>("KLNW1.$$$"), st);
        mark({1});
        print(1);
        const std::string l = list();
        EXPECT_NE(l.find("=    1.250 m"), std::string::npos) << c.what << l;
        EXPECT_NE(l.find("(Gefachbereich)"), std::string::npos) << c.what;
        EXPECT_NE(l.find("=     .750 m"), std::string::npos) << c.what;
        EXPECT_NE(l.find("(Einbauteile)"), std::string::npos) << c.what;
        // The required R comes from the permitted k, so a type without one must leave the line out
        // and not print an infinite or undefined number.
        EXPECT_EQ(l.find("R erforderl.") != std::string::npos, c.required) << c.what << l;
        for (const char* bad : {"Inf", "inf", "NaN", "nan", "*******"}) EXPECT_EQ(l.find(bad), std::string::npos) << c.what;
        // The block of the range: its layers, its thickness, insert 1 on
        // the left, no insert 2 on the right.
        EXPECT_NE(l.find("Gefachbereich von Schicht Nr.       1 bis Schicht Nr.    2"), std::string::npos) << l;
        EXPECT_NE(l.find("Dicke        =  .160"), std::string::npos) << l;
        // Only the first 15 characters of the text belong on this line: after "SPARREN 6/16" and
        // its three blanks comes another blank and not NADELHOLZ. The escape keeps that last blank
        // visible.
        EXPECT_NE(l.find("Einbauteil:    SPARREN 6/16   \x20"), std::string::npos) << l;
        EXPECT_NE(l.find("kein Einbauteil"), std::string::npos) << l;
        EXPECT_NE(l.find("Breite       =  .060"), std::string::npos) << l;
    }
}

TEST_F(Print, AnEntryErasedMeanwhileIsLeftOutAndLosesItsMark) {
    walls({"A", "B"}, {1, 2});
    int32_t found = 0;
    // Erased on the drive after the table was loaded, so the table still names an entry that the
    // pair no longer has.
    ASSERT_EQ(delete_named(kFolderC, ComponentKind::walls, Text<23>("A"), found), 0);
    print(1);
    EXPECT_EQ(list().find("\n   A "), std::string::npos);
    EXPECT_NE(list().find("\n   B"), std::string::npos);
    // The table is not read again: A keeps its line, but its mark is gone like that of the printed
    // B.
    EXPECT_EQ(table(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace kmp_test
