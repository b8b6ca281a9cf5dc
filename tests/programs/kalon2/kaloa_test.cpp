// The result listing (Kaloa): which sections a position gets and in which
// order, the rows of the balance, the summer check, the window lists, and
// what the listing prints where a value cannot be computed.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <string>

#include <sys/resource.h>

#include "framework/files/recfile.h"
#include "kaloa_fixture.h"

namespace kaloa_test {
namespace {

// ---- sections --------------------------------------------------------------

TEST_F(KaloaTest, SectionsAndFormBlocksFollowTheMethodWords) {
    // The five w fields go into the control words named in the loop below. `blocks` lists the
    // expected form block numbers, separated by blanks, and `balance` says whether the heading of
    // mask 14 must appear. The "no results" rows show that the form blocks do not depend on w34,
    // while the balance does.
    struct Case {
        const char* name;
        int32_t w34, w13, w23, w24, w35;
        const char* blocks;  // the block headers of the form file, in order
        bool balance;
    };
    const Case cases[] = {
        {"balance, normal temperatures", 1, 1, 0, 0, 0, "3 4 1", true},
        {"balance, low temperatures", 1, 0, 0, 0, 0, "6 7 2", true},
        {"simplified method", 1, 1, 1, 0, 0, "5", false},
        {"simplified method with A and V", 1, 1, 1, 0, 1, "8 9", false},
        {"alteration", 1, 1, 0, 1, 0, "", false},
        {"no results, simplified", 0, 1, 1, 0, 0, "5", false},
        {"no results, alteration", 0, 1, 0, 1, 0, "", false},
        {"no results, balance", 0, 1, 0, 0, 0, "3 4 1", false},
    };
    opaque(1, "AUSSENWAND", 0.5f);
    surface(1, 1, 1, 1, 10.0f, "WAND NORD");
    kalo.word(KALO::kWordEvaluation) = 0x4;
    // The words keep their values from one case to the next, so each round assigns all five, zeros
    // included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kalo.word(KALO::kWordPrintLast) = c.w34;
        kalo.word(KALO::kWordNormalTemps) = c.w13;
        kalo.word(KALO::kWordSimplified) = c.w23;
        kalo.word(KALO::kWordAlteration) = c.w24;
        kalo.word(KALO::kWordAreaVolumeEntered) = c.w35;
        const Output out = run();
        EXPECT_EQ(out.status, 0);
        // A fatal check, because the lines below index from both ends and size() - 2 would wrap
        // round on a shorter listing.
        ASSERT_GE(out.listing.size(), 4u);
        EXPECT_EQ(out.listing[0], rstrip(record(23, 2)));
        EXPECT_EQ(out.listing[1], "");
        EXPECT_EQ(out.listing[out.listing.size() - 2], rstrip(record(26, 1)));
        EXPECT_EQ(out.listing.back(), rstrip(record(2, 0)));
        std::string blocks;
        for (const std::string& l : lines_of(out.form)) {
            // Repeats of a block number are folded when they are adjacent, so headers 3, 3, 4, 1
            // give "3 4 1". A block that came back after another one would show up twice and fail
            // the comparison. One character is enough, since the expected numbers all have one
            // digit.
            if (l.rfind("## ", 0) != 0) continue;
            const std::string n = l.substr(3, 1);
            if (blocks.empty() || blocks.substr(blocks.size() - 1) != n) blocks += (blocks.empty() ? "" : " ") + n;
        }
        EXPECT_EQ(blocks, c.blocks);
        const std::string heading = mask_line(14, 1);
        bool balance = false;
        for (const auto& l : out.listing) balance = balance || l.find(heading) != std::string::npos;
        EXPECT_EQ(balance, c.balance);
        // Only the frame is left here: the opening record, the blank line and the two closing
        // records checked above.
        if (c.w34 == 0 && c.w23 == 1) {
            EXPECT_EQ(out.listing.size(), 4u);
        }
        if (c.w24 == 1 && c.w34 == 1) {
            EXPECT_TRUE(out.has(mask_line(114, 10)));
        }
    }
    // The texts compared above come from the mask file too, so a mask that was not found could
    // make a comparison meaningless. The test that removes mask 135 expects this same counter to
    // rise.
    EXPECT_EQ(missing_masks_, 0);
}

// ---- balance -----------------------------------------------------------------

class KaloaBalance : public KaloaTest {
protected:
    // The base set-up has to come first, so that the values entered here go on top of the state it
    // prepares. Component 1 is a window with k 1.5 and g 0.6, component 2 a wall with k 0.5. The
    // two large walls are there for the width of the area column.
    void SetUp() override {
        KaloaTest::SetUp();
        kalo.word(KALO::kWordWindowMethod) = 1;
        kalo.word(KALO::kWordEvaluation) = 0x4;
        window(1, "FENSTER", 1.5f, 0.6f, 0.0f);
        opaque(2, "AUSSENWAND", 0.5f);
        // Orientation 1: a wall of 2 m² beside 10 m² of windows, so that
        // the window factor u is 2 (2 + 10) / (3 10) = 0.8.
        kalo.real(10) = 2.0f;
        // For orientation 1, real 10 holds the wall area and real 16 the window area. The tests
        // below change real 10 to move the window factor.
        kalo.real(16) = 10.0f;
        surface(1, 1, 5, 1, 10.0f, "FENSTER NORD");
        surface(2, 2, 1, 1, 12345.0f, "WAND GROSS");
        surface(3, 2, 1, 3, 9999.0f, "WAND KLEIN");
    }
    // Builds the expected text of one balance row. The values must come already padded to their
    // field width, because they are compared character by character.
    std::string row(std::string_view nr, std::string_view text, std::string_view area, int area_col,
                    std::string_view k, std::string_view f, std::string_view h) {
        return at_columns({{1, nr}, {6, text}, {area_col, area}, {34, k}, {44, f}, {55, h}});
    }
};

TEST_F(KaloaBalance, AWindowWithAFactorBelowOneTakesTwoRows) {
    const Output out = run();
    // 0.8 A with k' = k - g S_F = 1.5 - 0.6 0.95, then 0.2 A with the plain k.
    const std::size_t first = out.index(row(" 01", "FENSTER NORD", "   8.00", 23, "  .930", "1.00", "   7.44"));
    // Must be fatal: npos + 1 wraps to 0, and the next check would then compare the first line of
    // the listing.
    ASSERT_NE(first, std::string::npos);
    // The last column is area times k times factor: 8 x 0.93 = 7.44 for the first row and 2 x 1.5
    // = 3.00 for this one. Both rows carry the number and name of the same surface.
    EXPECT_EQ(out.listing[first + 1], row(" 01", "FENSTER NORD", "   2.00", 23, " 1.500", "1.00", "   3.00"));
    // 12345 m² from column 22 in the exponent form, 9999 m² from column 23.
    EXPECT_TRUE(out.has(at_columns({{1, " 02"}, {6, "WAND GROSS"}, {22, ".123E+05"}, {34, "  .500"}, {44, "1.00"},
                                    {55, "6172.50"}})));
    // The loss is worked out from the full area, not from the printed one: 12345 x 0.5 = 6172.50,
    // whereas the rounded .123E+05 would give 6150. At 9999 m² the area still fits the fixed form.
    const std::size_t last = out.index(row(" 03", "WAND KLEIN", "9999.00", 23, "  .500", "1.00", "4999.50"));
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(out.listing[last - 1], rstrip(record(9, 3)));
}

TEST_F(KaloaBalance, EachWindowSurfaceHasItsOwnSolarFactor) {
    // A south window (2.4) before one whose orientation code is 0: the
    // second gets no credit, k' = k.
    kalo.real(12) = 1.0f;
    // Wall and window area of the south orientation, 1 m² each. The formula gives 2 (1 + 1) / (3 x
    // 1) = 1.33, which is capped at 1, so the window gets a single row.
    kalo.real(18) = 1.0f;
    // Surfaces 2 and 3 replace the walls of the set-up, and both refer to window component 1. A
    // solar factor carried over from the south window would give the second one .060 as well.
    surface(2, 1, 5, 4, 10.0f, "FENSTER SUED");
    surface(3, 1, 5, 0, 10.0f, "FENSTER OHNE");
    const Output out = run();
    // u = 1 for the south window: 1 / 2 of the area is window.
    EXPECT_TRUE(out.has(row(" 02", "FENSTER SUED", "  10.00", 23, "  .060", "1.00", "    .60")));
    // South: 1.5 - 0.6 x 2.4 = 0.06, times 10 m² gives 0.60. Without credit: 1.5 x 10 = 15.00.
    EXPECT_TRUE(out.has(row(" 03", "FENSTER OHNE", "  10.00", 23, " 1.500", "1.00", "  15.00")));
}

TEST_F(KaloaBalance, AWindowWithoutWallInItsOrientationCountsTwoThirds) {
    // Without wall area the factor becomes 2 (0 + 10) / (3 x 10) = 2/3. The 10 m² split into 6.67
    // with k' 0.93, a loss of 6.20, and 3.33 with the plain 1.5, a loss of 5.00.
    kalo.real(10) = 0.0f;
    const Output out = run();
    EXPECT_TRUE(out.has(row(" 01", "FENSTER NORD", "   6.67", 23, "  .930", "1.00", "   6.20")));
    EXPECT_TRUE(out.has(row(" 01", "FENSTER NORD", "   3.33", 23, " 1.500", "1.00", "   5.00")));
}

TEST_F(KaloaBalance, TheVerdictComparesWithTheReferencesThatAreSet) {
    struct Case {
        const char* name;
        int32_t bits;
        float q_volume, q_area;
        const char* marker_volume;  // column 35 of line 1, "" when the line is not printed
        const char* marker_area;
        int32_t heading, verdict;   // lines of mask 15, 0 for none
    };
    const Case cases[] = {
        {"per volume, equal", 0x4, 20.0f, 0.0f, "=", "", 7, 3},
        {"per volume, above", 0x4, 20.5f, 0.0f, ">", "", 7, 4},
        {"per area, below", 0x2, 0.0f, 50.0f, "", "<", 8, 3},
        {"both, one above", 0x6, 19.0f, 80.0f, "<", ">", 9, 4},
        {"no reference", 0x0, 19.0f, 50.0f, "", "", 0, 0},
    };
    // The references stay fixed at 20 per volume and 60 per area; each case changes the computed
    // values in reals 61 and 64.
    kalo.real(62) = 20.0f;
    kalo.real(65) = 60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kalo.word(KALO::kWordEvaluation) = c.bits;
        kalo.real(61) = c.q_volume;
        kalo.real(64) = c.q_area;
        const Output out = run();
        // Going through all the candidate lines also proves that the others are absent. A 0 in the
        // table matches none of them, so then every line must be missing.
        for (int32_t l : {7, 8, 9}) EXPECT_EQ(out.has(mask_line(15, l)), l == c.heading) << l;
        for (int32_t l : {3, 4}) EXPECT_EQ(out.has(mask_line(15, l)), l == c.verdict) << l;
        // Finds the printed line by seven characters of its mask text, since the rest of the line
        // holds values, and returns the comparison sign. The size test keeps both substr calls
        // inside the line; an empty result means the line was not printed.
        const auto marker = [&](int32_t line) {
            const std::string head = mask_line(15, line).substr(9, 7);
            for (const auto& l : out.listing)
                if (l.size() >= 35 && l.substr(9, 7) == head) return l.substr(34, 1);
            return std::string();
        };
        EXPECT_EQ(marker(1), c.marker_volume);
        EXPECT_EQ(marker(2), c.marker_area);
    }
}

TEST_F(KaloaBalance, AQuotientWithoutDivisorPrintsDashes) {
    // Real 52 is divided by real 54 for this line, so a zero in real 54 leaves the quotient
    // undefined.
    kalo.real(52) = 500.0f;
    kalo.real(54) = 0.0f;
    const Output out = run();
    std::string av = mask_line(14, 8);
    // Padded or cut to 44 characters so that the nine dashes cover offsets 44 to 52; the mask text
    // goes on unchanged at 53.
    av.resize(44, ' ');
    EXPECT_TRUE(out.has(rstrip(av + "---------" + mask_line(14, 8).substr(53)))) << av;
    for (const auto& l : out.listing) {
        EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
        EXPECT_EQ(l.find("Inf"), std::string::npos) << l;
    }
}

// ---- summer check ----------------------------------------------------------------

TEST_F(KaloaTest, TheSummerCheckListsEachFacadeWithItsVerdict) {
    kalo.word(KALO::kWordSummerDone) = 1;
    // The 0.3 expected for S is g times the last argument, 0.6 x 0.5.
    window(1, "FENSTER", 1.5f, 0.6f, 1.0f, 0.5f);
    opaque(2, "AUSSENWAND", 0.5f);
    // Facade 1: A_w 10, A_o 30: f = 0.25, S = 0.3, S f = 0.075 passes.
    facade_row(1, 1, 1, 1, 10.0f);
    facade_row(2, 2, 1, 1, 30.0f);
    // Facade 2 without windows, facade 3 with a component outside the list
    // and an unknown kind: neither can be evaluated.
    facade_row(3, 2, 2, 1, 20.0f);
    facade_row(4, 9, 3, 5, 20.0f);
    const Output out = run();
    const auto values = [&](std::string_view f, std::string_view s, std::string_view sf) {
        std::string l = mask_line(135, 12);
        l.resize(66, ' ');
        l.replace(14, 6, f);
        l.replace(35, 6, s);
        l.replace(57, 6, sf);
        return rstrip(l);
    };
    const std::size_t first = out.index(values("  .250", "  .300", "  .075"));
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.listing[first + 1], mask_line(135, 13));
    // Facades 2 and 3 print identical dashes, so each search starts from the previous hit to find
    // them in order. A blank line stands where facade 1 has its verdict.
    const std::size_t second = out.index(values("------", "------", "------"), first);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(out.listing[second + 1], "");
    const std::size_t third = out.index(values("------", "------", "------"), second + 1);
    ASSERT_NE(third, std::string::npos);
    EXPECT_EQ(out.listing[third + 1], "");
    // The row of the unknown component: number and area only.
    EXPECT_TRUE(out.has(at_columns({{1, " 1"}, {60, "  20.00"}})));
    EXPECT_EQ(out.has(mask_line(135, 14)), false);
}

TEST_F(KaloaTest, AMaskMissingFromThePrintMaskFilePrintsBlankLines) {
    // The mask file without mask 135; mask 14 read before it.
    std::string file = testfiles::slurp(kMaskFile);
    const std::size_t from = file.find("#\r\n  135 ");
    ASSERT_NE(from, std::string::npos);
    // The search starts behind the opening "#" line of mask 135. The erase stops just before the
    // next "#", which then takes the place of the removed one, so the following mask keeps its
    // separator. If 135 is the last mask, everything to the end of the file goes.
    const std::size_t to = file.find("\r\n#\r\n", from + 3);
    file.erase(from, to == std::string::npos ? std::string::npos : to + 2 - from);
    testfiles::spit(drive_.root() / "KLNAUS.MSK", file);
    kalo.word(KALO::kWordSummerDone) = 1;
    kalo.word(KALO::kWordPrintLast) = 1;
    kalo.word(KALO::kWordAlteration) = 1;
    window(1, "FENSTER", 1.5f, 0.6f, 1.0f, 0.5f);
    facade_row(1, 1, 1, 1, 10.0f);
    const std::string before = mask_line(14, 2);
    const Output out = run();
    EXPECT_GT(missing_masks_, 0);
    // With the alteration word set no balance is printed, so text of mask 14 can only get in if an
    // earlier read is reused for the mask that was not found.
    for (const auto& l : out.listing) EXPECT_EQ(l.find(before.substr(0, 20)), std::string::npos) << l;
    // The facade row keeps its values, without the mask's marker and kind text.
    EXPECT_TRUE(out.has(at_columns({{1, " 1"}, {4, "FENSTER"}, {60, "  10.00"}})));
}

// ---- window lists ----------------------------------------------------------------

TEST_F(KaloaTest, WindowListsCountPastNineAndShowDashesWithoutDivisor) {
    kalo.real(22) = 1.0f;
    kalo.real(24) = 0.6f;
    kalo.real(26) = 0.5f;
    // Eleven windows take the counter into two digits. No wall or window areas are entered for the
    // orientation, so the share in the last column has no divisor.
    for (int32_t c = 1; c <= 11; ++c) {
        window(c, "FENSTER " + std::to_string(c), 1.5f, 0.6f, 1.0f, 1.0f);
        surface(c, c, 5, 2, 2.0f, "OST");
    }
    // A surface of a window listed already is not listed again.
    surface(12, 1, 5, 2, 2.0f, "OST");
    const Output out = run();
    // The name is padded to its 23 columns and must not be longer, as the unsigned difference
    // would wrap. The second number replaces as many characters as it has digits, which leaves the
    // dashes at offset 56 in place.
    const auto line = [&](std::string_view n, std::string_view name, std::string_view n2) {
        std::string l = mask_line(20, 19);
        l.resize(66, ' ');
        l.replace(0, 2, n);
        l.replace(5, 23, std::string(name) + std::string(23 - name.size(), ' '));
        l.replace(37, 5, " .600");
        l.replace(52, n2.size(), n2);
        l.replace(56, 5, "-----");
        return rstrip(l);
    };
    EXPECT_TRUE(out.has(line(" 1", "FENSTER 1", "1")));
    EXPECT_TRUE(out.has(line("10", "FENSTER 10", "10")));
    EXPECT_TRUE(out.has(line("11", "FENSTER 11", "11")));
    // Surface 12 refers to window 1 again; without the check for repeats it would appear as a
    // twelfth row.
    EXPECT_FALSE(out.has(line("12", "FENSTER 1", "12")));
}


// A disk that fills up during the listing: the failed write's status comes
// back, for the listing and for the form-sheet file alike.
TEST_F(KaloaTest, AWriteThatFailsGivesItsStatus) {
    opaque(1, "AUSSENWAND", 0.5f);
    for (int32_t i = 1; i <= 40; ++i) surface(i, 1, 1, 1, 10.0f, "WAND");
    // A limit that the listing passes and the form-sheet file of ten block-4
    // pages does not.
    for (const rlim_t limit : {rlim_t{600}, rlim_t{12000}}) {
        SCOPED_TRACE(limit);
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = limit;
        // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails
        // with an error that the program can report. It has to be set before the limit takes
        // effect.
        const auto previous = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Output out = run();
        // Restored before the expectations, so that the limit does not hit later writes of the
        // test process. Only the soft limit was lowered, which is why it can be raised again
        // without privileges.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previous);
        EXPECT_EQ(out.status, iostat::disk_full);
        // A listing shorter than the limit shows that in this round the failure came from the
        // form-sheet file.
        if (limit > 600) {
            EXPECT_LT(fs::file_size(drive_.root() / "liste"), limit);
        }
    }
}

// ---- component method (mask 114) ---------------------------------------------------

TEST_F(KaloaTest, TheComponentMethodListsItsVerdictAndTheWindowsByOrientation) {
    kalo.word(KALO::kWordSimplified) = 1;
    kalo.word(KALO::kWordPass23) = 1;
    kalo.word(KALO::kWordWindowOption) = 1;
    // South windows (orientation code 2): 10 m² beside 30 m² of wall.
    kalo.real(18) = 10.0f;
    kalo.real(12) = 30.0f;
    // Real 25 is the window share 10 / (10 + 30) and real 27 the value 0.6 x 0.7 of window 1.
    // Their product, 0.105, is the third value of the group line.
    kalo.real(25) = 0.25f;
    kalo.real(27) = 0.42f;
    window(1, "FENSTER SUED", 1.4f, 0.6f, 2.0f, 0.7f);
    kalo.layer_value(1, 1, KALO::kLvWindowArea) = 4.0f;
    // Orientation code 1, so this window must stay out of the south group checked below.
    window(2, "FENSTER OST", 1.4f, 0.6f, 1.0f, 1.0f);
    const Output out = run();
    EXPECT_TRUE(out.has(mask_line(114, 9)));
    EXPECT_FALSE(out.has(mask_line(114, 8)));
    EXPECT_TRUE(out.has(mask_line(20, 1)));
    EXPECT_TRUE(out.has(mask_line(20, 10)));  // 0.25 x 0.42 does not exceed 0.25
    EXPECT_TRUE(out.has(mask_line(20, 20)));  // z = 0.7
    std::string group = mask_line(20, 7);
    group.resize(66, ' ');
    group.replace(19, 5, " .250");
    group.replace(33, 5, " .420");
    group.replace(52, 5, " .105");
    const std::size_t at = out.index(rstrip(group));
    ASSERT_NE(at, std::string::npos) << out.text();
    // Only the window of code 2 follows, with 4 / (10 + 30) of the area.
    std::string line = mask_line(20, 19);
    line.resize(66, ' ');
    line.replace(0, 2, " 1");
    line.replace(5, 23, "FENSTER SUED           ");
    line.replace(37, 5, " .420");
    line.replace(52, 1, "1");
    line.replace(56, 5, " .100");
    // The window row must follow its group line directly: 0.6 x 0.7 = .420 and 4 / 40 = .100.
    EXPECT_EQ(out.listing[at + 1], rstrip(line));
    EXPECT_NE(out.listing[at + 2].substr(0, 2), " 2");
}

// ---- bad input -------------------------------------------------------------------

// Every line of a listing: a control record "('\',I4,I4,I4,A)" whose text
// has the length it names, or a printed line of at most 66 characters.
void expect_well_formed(const Output& out) {
    for (const auto& l : out.listing) {
        EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
        EXPECT_EQ(l.find("Inf"), std::string::npos) << l;
        // A backslash marks a control record: one character and three numbers of four columns make
        // 13, and the third number, at offset 9, is the text length. With a length of 5 the line
        // may have up to 18 characters. It may be shorter, since trailing blanks can be gone.
        if (l.rfind("\\", 0) != 0) {
            EXPECT_LE(l.size(), 66u) << l;
            continue;
        }
        ASSERT_GE(l.size(), 13u) << l;
        const int32_t length = std::stoi(l.substr(9, 4));
        EXPECT_GE(length, 1) << l;
        EXPECT_LE(l.size(), 13u + static_cast<std::size_t>(length)) << l;
    }
    EXPECT_EQ(out.form.find("NaN"), std::string::npos);
    EXPECT_EQ(out.form.find("Inf"), std::string::npos);
}

TEST_F(KaloaTest, DataOutOfRangeGivesADefinedListing) {
    // A plain function pointer is enough, because the lambdas capture nothing and change the
    // shared `kalo` directly.
    struct Case {
        const char* name;
        void (*spoil)();
    };
    const Case cases[] = {
        {"every real not a number", [] { for (int32_t k = 1; k <= KALO::kReals; ++k) kalo.real(k) = NAN; }},
        {"infinite area and volume", [] { kalo.real(52) = INFINITY; kalo.real(54) = -INFINITY; }},
        {"pass words outside 0..1", [] { kalo.word(26) = 5; kalo.word(27) = -1; }},
        {"word 6 outside 0..1", [] { kalo.word(KALO::kWordOption6) = -4; }},
        {"orientation codes 0, 10 and -3", [] {
             kalo.surf_word(1, KALO::kSurfOrient) = 0;
             kalo.surf_word(2, KALO::kSurfOrient) = 10;
             kalo.surf_word(3, KALO::kSurfOrient) = -3;
         }},
        {"surface components outside the list", [] {
             kalo.surf_word(1, KALO::kSurfComponent) = 0;
             kalo.surf_word(2, KALO::kSurfComponent) = 60;
         }},
        {"counts outside their tables", [] {
             kalo.word(KALO::kWordComponents) = 999;
             kalo.word(KALO::kWordSurfaces) = 500;
             kalo.word(KALO::kWordFacades) = -2;
         }},
        {"facade rows with bad components and kinds", [] {
             kalo.facade_int(1, 1) = 0;
             kalo.facade_int(2, 3) = 99;
             kalo.facade_value(2, 3) = NAN;
         }},
        {"a window without a finite g", [] { kalo.layer_value(1, 1, KALO::kLvWindowG) = NAN; }},
        {"a marked component with 40 layers", [] {
             kalo.cond_flags(2) = KALO::kCondResults;
             kalo.layer_count(2) = 40;
         }},
    };
    for (const Case& c : cases) {
        // Both settings are run because they lead to different form blocks, 3 4 1 and 6 7 2 in the
        // first test, and each set must cope with the bad data.
        for (const int32_t temps : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (temps == 1 ? ", normal temperatures" : ", low temperatures"));
            // A full reset for each run, so that the values spoiled by one case do not reach the
            // next.
            kalo.reset();
            Klndat();
            kalo.word(KALO::kWordPrintLast) = 1;
            kalo.word(KALO::kWordNormalTemps) = temps;
            kalo.word(KALO::kWordSummerDone) = 1;
            kalo.word(KALO::kWordWindowMethod) = 1;
            kalo.word(KALO::kWordEvaluation) = 0x6;
            kalo.word(KALO::kWordOption4) = 1;
            window(1, "FENSTER", 1.5f, 0.6f, 1.0f, 0.7f);
            opaque(2, "WAND", 0.5f);
            surface(1, 1, 5, 1, 10.0f, "FENSTER");
            surface(2, 2, 1, 2, 20.0f, "WAND");
            surface(3, 1, 5, 4, 5.0f, "FENSTER SUED");
            facade_row(1, 1, 1, 1, 10.0f);
            facade_row(2, 2, 1, 2, 20.0f);
            // Gives these reals finite values other than zero, so that a dash or an odd line comes
            // from the spoiled data. The spoiling has to follow, or this loop would overwrite it.
            for (int32_t k = 10; k <= 71; ++k) kalo.real(k) = static_cast<float>(k);
            c.spoil();
            const Output out = run();
            // Bad data is not an error for the caller: the run must still end with status 0 and a
            // complete, readable listing.
            EXPECT_EQ(out.status, 0);
            expect_well_formed(out);
        }
    }
}

}  // namespace
}  // namespace kaloa_test
