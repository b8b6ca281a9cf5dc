// The name table, its reading from a pair, the text routines of the boxes
// and the bytes of "status.tmp".
#include "programs/kmp/kmprout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "kmp_fixture.h"
#include "programs/kmp/kmp.h"
#include "programs/kmp/kmpbox.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"

namespace kmp_test {
namespace {

using Table = KmpTest;

// Entries marked -1 are dropped and the rest close up. With 2 and 4 erased, A, C, E move to the
// first three places and the last two are blanked, name and mark.
TEST_F(Table, CompactionKeepsTheOrderAndBlanksTheFreedEntries) {
    struct Case {
        std::vector<int32_t> erased;
        std::vector<std::string> left;
    };
    for (const Case& c : std::vector<Case>{
             {{2, 4}, {"A", "C", "E"}},
             {{1, 2, 3, 4, 5}, {}},
             {{}, {"A", "B", "C", "D", "E"}},
             {{5}, {"A", "B", "C", "D"}},
             {{1}, {"B", "C", "D", "E"}},
         }) {
        kmp_table().reset();
        int32_t st = 0;
        int32_t k = 1;
        for (const char* n : {"A", "B", "C", "D", "E"}) Kmpput(k++, Text<23>(n), 0, st);
        // The count is set by hand after the entries are put, as table() and Kmpkomp go by n.
        kmp_table().n = 5;
        // Entry numbers count from 1 and the array from 0, hence e - 1.
        for (const int32_t e : c.erased) kmp_table().marks[static_cast<std::size_t>(e - 1)] = -1;
        Kmpkomp();
        EXPECT_EQ(table(), c.left);
        for (auto e = c.left.size(); e < 5; ++e) {
            EXPECT_TRUE(kmp_table().names[e].blank()) << e;
            EXPECT_EQ(kmp_table().marks[e], 0) << e;
        }
    }
}

TEST_F(Table, MarkByNameTakesTheFirstOfTwoAndNothingForNone) {
    int32_t st = 0;
    Kmpput(1, Text<23>("X"), 0, st);
    Kmpput(2, Text<23>("Y"), 0, st);
    Kmpput(3, Text<23>("Y"), 0, st);
    kmp_table().n = 3;
    Kmpmark(Text<23>("Y"), 1);
    // No entry is called Z, so this call must leave every mark as it is.
    Kmpmark(Text<23>("Z"), 1);
    EXPECT_EQ(table(), (std::vector<std::string>{"X", "Y*", "Y"}));
    // Entries outside the table are neither written nor read.
    Kmpput(1001, Text<23>("W"), 1, st);
    Kmpput(0, Text<23>("W"), 1, st);
    Text<23> name("unchanged");
    int32_t m = 7;
    // 0 lies below the first entry. The 7 in m has to survive, while st still reads 1, so the
    // status does not tell a caller that the number was out of range.
    Kmpget(0, name, m, st);
    EXPECT_EQ(m, 7);
    EXPECT_EQ(st, 1);
}

TEST_F(Table, ReadingAPairFillsTheTableAndAMissingOneLeavesIt) {
    make_pair(kFolderC, ComponentKind::walls, {"WAND 1", "WAND 2", "WAND 3"});
    int32_t st = 0;
    Kmprout(Text<9>("KLNW1.$$$"), st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(table(), (std::vector<std::string>{"WAND 1", "WAND 2", "WAND 3"}));
    // No ceiling pair: status 0, the table as it was.
    Kmprout(Text<9>("KLND1.$$$"), st);
    EXPECT_EQ(st, 0);
    // The three walls are still there, so a caller has to look at st before taking the table for
    // that of the pair it asked for.
    EXPECT_EQ(table().size(), 3u);
    // An empty pair gives an empty table.
    make_pair(kFolderC, ComponentKind::ceilings, {});
    Kmprout(Text<9>("KLND1.$$$"), st);
    EXPECT_EQ(st, 1);
    // Status 1 with n = 0 is how an empty pair differs from a missing one, which gives status 0.
    EXPECT_EQ(kmp_table().n, 0);
    expect_nothing_missing();
}

TEST_F(Table, MoreThanATableHoldsShowsTheFirstThousandOnce) {
    make_pair(kFolderC, ComponentKind::walls, {});
    // 1001 entries of no layers, written as the pair's own bytes.
    const fs::path index = drive_.root() / "SKELDAU" / "P14" / "KLNW1.$$$";
    // Record 0 holds the count and the entries follow from record 1, so 1001 entries need 1002
    // records of 200 bytes.
    std::string bytes(200 * 1002, '\0');
    const int32_t n = 1001;
    std::memcpy(bytes.data(), &n, 4);
    for (int32_t e = 1; e <= n; ++e) {
        ComponentIndexFile r;
        r.name = Text<23>("E" + std::to_string(e));
        // With no layers an entry needs no data records, so the data file of the empty pair can
        // stay as it is.
        r.first = 1;
        r.type_bits = 1 << 2;
        r.encode(std::span<uint8_t, 200>(reinterpret_cast<uint8_t*>(bytes.data()) + 200 * e, 200));
    }
    testfiles::spit(index, bytes);
    int32_t st = 0;
    Kmprout(Text<9>("KLNW1.$$$"), st);
    // Entry 1001 is dropped, not written past the end, and the message comes once for the whole
    // reading.
    EXPECT_EQ(kmp_table().n, 1000);
    EXPECT_EQ(table().back(), "E1000");
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-80});
}

TEST_F(Table, ADamagedPairShowsItsMessageAndAnEmptyTable) {
    make_pair(kFolderC, ComponentKind::walls, {"A", "B"});
    int32_t st = 0;
    // Reads the sound pair first, so that n = 0 further down shows the table being emptied and not
    // one that was never filled.
    Kmprout(Text<9>("KLNW1.$$$"), st);
    // The count says three, the index holds two.
    const fs::path index = drive_.root() / "SKELDAU" / "P14" / "KLNW1.$$$";
    std::string bytes = testfiles::slurp(index);
    const int32_t three = 3;
    // Only the count in the first four bytes changes; the file keeps its length, so count and
    // records disagree.
    std::memcpy(bytes.data(), &three, 4);
    testfiles::spit(index, bytes);
    Kmprout(Text<9>("KLNW1.$$$"), st);
    EXPECT_EQ(kmp_table().n, 0);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-113});
}

TEST_F(Table, ALookUpStartsFromNone) {
    make_pair(kFolderC, ComponentKind::walls, {"A", "B"});
    // A left-over value, so that the 0 expected for Z can only come from the call itself.
    int32_t record = 99;
    EXPECT_EQ(Kmpsuch(Text<23>("B"), "C:\\SKELDAU\\P14\\KLNW1.$$$", record), 0);
    // Records count from 1 here and the first one holds the count, so B, the second entry, is
    // record 3.
    EXPECT_EQ(record, 3);
    // A name that is not found is no error: the status stays 0 and only record 0 says so.
    EXPECT_EQ(Kmpsuch(Text<23>("Z"), "C:\\SKELDAU\\P14\\KLNW1.$$$", record), 0);
    EXPECT_EQ(record, 0);
}

// Every message of KMP's help source is shown whole: each of its lines
// fits the width of its window, none is cut.
TEST_F(Table, EveryMessageIsShownWhole) {
    const std::string src = testfiles::slurp(fs::path(SKD_FIXTURES) / ".." / ".." / "data" / "help" / "kmp.hlt");
    std::vector<std::pair<int32_t, std::vector<std::string>>> entries;
    std::istringstream in(src);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("#")) continue;
        if (line.starts_with("@")) {
            // A line such as "@10" opens entry 10. The lines after it belong to that entry up to
            // the next @, and text before the first @ is passed over.
            entries.push_back({std::atoi(line.c_str() + 1), {}});
        } else if (!entries.empty() && !line.empty()) {
            entries.back().second.emplace_back(text_trim_right(line));
        }
    }
    ASSERT_FALSE(entries.empty());
    for (const auto& [n, lines] : entries) {
        // Emptied for each message, so that shown_[0] below is the one just asked for.
        shown_.clear();
        // Messages are called by the negative of their number in the source.
        Kpmeld(-n);
        ASSERT_EQ(shown_.size(), 1u) << n;
        std::vector<std::string> got;
        // The window holds DOS characters and the source UTF-8, so the shown lines are converted
        // before the two are compared.
        for (const std::string& l : shown_[0].lines) got.push_back(dos_to_utf8(text_trim_right(l)));
        while (!got.empty() && got.back().empty()) got.pop_back();
        EXPECT_EQ(got, lines) << n;
    }
    expect_nothing_missing();
}

TEST(KmpFolders, PairFolderAndPathByDrive) {
    EXPECT_EQ(kmp_pair_path('A', "KLNW1.$$$"), "A:\\KLNW1.$$$");
    // A holds its pairs in the root, 3 + 9 = 12 characters. Other drives use the folder, 15 + 9 =
    // 24.
    EXPECT_EQ(kmp_pair_path('A', "KLNW1.$$$").size(), 12u);
    EXPECT_EQ(kmp_pair_path('D', "KLNF2.$$$"), "D:\\SKELDAU\\P14\\KLNF2.$$$");
    EXPECT_EQ(kmp_pair_path('D', "KLNF2.$$$").size(), 24u);
    EXPECT_EQ(kmp_kind_of_name("KLND2.$$$"), 2);
    // A letter that belongs to no kind gives 0, not a default kind.
    EXPECT_EQ(kmp_kind_of_name("KLNX1.$$$"), 0);
}

TEST(KmpTexts, CountsInTheNarrowestWidth) {
    struct Case {
        int32_t n;
        const char* text;
    };
    // The width grows with the number up to five places. 123456 needs six and becomes five
    // asterisks; -1 is given one place, which has no room for the sign, and becomes a single
    // asterisk.
    for (const Case& c : std::vector<Case>{{0, "0"}, {7, "7"}, {9, "9"}, {10, "10"}, {42, "42"}, {99, "99"},
                                           {100, "100"}, {999, "999"}, {1000, "1000"}, {9999, "9999"},
                                           {10000, "10000"}, {123456, "*****"}, {-1, "*"}}) {
        // Starts with text in it, to show that the old content is overwritten and not just partly
        // covered.
        Text<23> t("alt");
        Fkresl(c.n, t);
        EXPECT_EQ(text_trim_right(t.view()), c.text) << c.n;
    }
    // The blank inside the name counts, 4 + 1 + 4 = 9; only trailing blanks are left out.
    EXPECT_EQ(Kmplen(Text<23>("WAND NORD")), 9);
    EXPECT_EQ(Kmplen(Text<23>()), 0);
    EXPECT_EQ(Kmplen(Text<23>("12345678901234567890123")), 23);
}

TEST(KmpTexts, ButtonColumnsAreCentredAndStayOnTheGrid) {
    struct Case {
        // Button i of n, each w wide, with the column expected. The values follow a step of w + 2:
        // three of width 15 take 3 * 17 = 51, so the first starts at (84 - 51) / 2 = 16 and the
        // third at 16 + 34 = 50. Six of width 14 would overrun, so the last is held at 80 - 14 + 1
        // = 67.
        int32_t i, n, w, col;
    };
    for (const Case& c : std::vector<Case>{
             {1, 2, 12, 28}, {2, 2, 12, 42},    // (84 - 28) / 2
             {1, 3, 15, 16}, {3, 3, 15, 50},
             {1, 4, 13, 12}, {4, 4, 13, 57},
             {1, 1, 80, 1},                     // wider than the grid: column 1
             {6, 6, 14, 67},                    // the last of six 14 wide ends at column 80
         }) {
        EXPECT_EQ(kmp_button_col(c.i, c.n, c.w), c.col) << c.i << " of " << c.n << ", " << c.w;
    }
}

TEST_F(Table, MessageLinesAroundANameOrCount) {
    Text<80> line;
    int32_t length = 0;
    Kmptxt2(Text<23>("WAND NORD"), 130, line, length);
    EXPECT_EQ(text_trim_right(line.view()), utf8_to_dos("Bauteil löschen: WAND NORD"));
    // 17 characters of fixed text and 9 of the name. The umlaut counts as one, since the line is
    // in the DOS character set.
    EXPECT_EQ(length, 17 + 9);
    Txt_funk(Text<23>("12"), 160, line, length);
    EXPECT_EQ(text_trim_right(line.view()), utf8_to_dos("Sollen die 12 markierten Bauteile gelöscht werden?"));
    // 11 before the count, 37 after it and 2 for "12" itself. With a name of 23 characters this
    // text comes to 71.
    EXPECT_EQ(length, 11 + 37 + 2);
    // Every text with the longest name fits in 76 columns.
    for (const int32_t q : {20, 100, 110, 160}) {
        Txt_funk(Text<23>("12345678901234567890123"), q, line, length);
        EXPECT_LE(length, 76) << q;
    }
    Kmptxt2(Text<23>("12345678901234567890123"), 130, line, length);
    EXPECT_LE(length, 76);
    expect_nothing_missing();
}

TEST(KmpStatus, TheRecordIsThirtyOneBytesAsLaidDown) {
    KmpScreen s;
    s.kind = 2;
    s.kind_bits = kKmpBitCeilings;
    s.option_bits = kKmpBitLabel | kKmpBitSketch;
    s.index_name = Text<9>("KLND1.$$$");
    s.data_name = Text<9>("KLND2.$$$");
    const std::array<uint8_t, 31> r = kmp_status_record(s, 'D');
    // Three little-endian numbers of four bytes, two names of nine and the drive letter: 12 + 18 +
    // 1 = 31. The bytes 0x80, 0x02 are the two option bits together, 0x280. Records already on
    // disk depend on this order.
    const uint8_t expected[31] = {2, 0, 0, 0, 0x08, 0, 0, 0, 0x80, 0x02, 0, 0, 'K', 'L', 'N', 'D', '1', '.',
                                  '$', '$', '$', 'K', 'L', 'N', 'D', '2', '.', '$', '$', '$', 'D'};
    EXPECT_EQ(0, std::memcmp(r.data(), expected, 31));
    char drive = ' ';
    const auto back = kmp_status_from(std::string_view(reinterpret_cast<const char*>(r.data()), 31), drive);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, 2);
    EXPECT_EQ(back->option_bits, 0x280);
    EXPECT_EQ(drive, 'D');
}

TEST(KmpStatus, ARecordThatIsNotSoundIsRefused) {
    KmpScreen s;
    s.kind = 1;
    s.kind_bits = kKmpBitWalls;
    s.index_name = Text<9>("KLNW1.$$$");
    s.data_name = Text<9>("KLNW2.$$$");
    const std::array<uint8_t, 31> good = kmp_status_record(s, 'C');
    // The sound record from which each refused one is made, so that a case differs from it in one
    // respect only.
    const std::string base(reinterpret_cast<const char*>(good.data()), 31);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Overwrites bytes in place and keeps the length at 31. Offsets are 0 for the kind, 4 for its
    // bits, 8 for the options, 12 and 21 for the names and 30 for the letter. The explicit lengths
    // in the cases matter, as the strings hold zero bytes.
    auto with = [&](std::size_t at, std::string_view b) {
        std::string t = base;
        t.replace(at, b.size(), b);
        return t;
    };
    for (const Case& c : std::vector<Case>{
             {"short", base.substr(0, 30)},
             {"long", base + "X"},
             {"empty", ""},
             {"kind 0", with(0, std::string("\0\0\0\0", 4))},
             {"kind 4", with(0, std::string("\4\0\0\0", 4))},
             {"bits of another kind", with(4, std::string("\x08\0\0\0", 4))},
             {"option bits without the label", with(8, std::string("\x80\0\0\0", 4))},
             {"a foreign option bit", with(8, std::string("\x00\x03\0\0", 4))},
             {"names of another kind", with(12, "KLNF1.$$$")},
             {"a path in the name", with(21, "..\\..\\x.$")},
             {"letter lower case", with(30, "c")},
             {"letter not one", with(30, "\\")},
         }) {
        // Q must still be there afterwards: a refused record may not leave a half-read letter with
        // the caller.
        char drive = 'Q';
        EXPECT_FALSE(kmp_status_from(c.bytes, drive).has_value()) << c.what;
        EXPECT_EQ(drive, 'Q') << c.what;
    }
    char drive = ' ';
    // The unchanged record passes, so the refusals above come from the altered bytes and not from
    // the base.
    EXPECT_TRUE(kmp_status_from(base, drive).has_value());
}

}  // namespace
}  // namespace kmp_test
