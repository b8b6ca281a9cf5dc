// The condensation section of the result listing: which components it lists,
// the layer table with the s_d of each layer, the verdict of every case, the
// surface check and the Glaser diagrams.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "kaloa_fixture.h"
#include "programs/kalon2/kaloa_cond.h"
#include "programs/thermal/tau.h"
#include "programs/thermal_screen/listing_writer.h"

namespace kaloa_test {
namespace {

// Runs the result listing over small made-up walls and compares its lines with text read back from
// the print mask file, padded and filled in at fixed columns. KaloaCondensation builds the walls,
// lets run() write a complete listing and picks rows or captions out of it. KaloaVerdict, derived
// from it, skips the calculation: it loads KLNTAU with chosen values and calls
// condensation_verdict on a small list file of its own. The tests work on the global KALO, COMPOS
// and KLNTAU, which SetUp resets before a test but not between the passes of a loop, so a loop
// restores what its next pass relies on.
class KaloaCondensation : public KaloaTest {
protected:
    // A wall with the layers in stored order; inside_first: layer 1 is the
    // inner layer.
    void wall(int32_t c, const std::vector<Layer>& layers, bool inside_first) {
        // The order bit is the one thing that differs between the two wall orders. layered() keeps
        // the layers as they are stored and sets the side temperatures to 20 and -10 in both
        // cases.
        layered(c, "AUSSENWAND", layers, KALO::kCondResults, KALO::type_bit(1) | (inside_first ? KALO::kTypeOrder : 0));
    }
    // Listed from the inside outwards. Number 408 makes layered() write material kind 10 instead
    // of 1, and the layers from there outwards are expected to show dashes. The catalogue numbers
    // 1 to 3 mark the layers inside the air gap, and the s_d test relies on that. Tests that want
    // an ordinary layer there change 408 to 5.
    static std::vector<Layer> ventilated() {
        return {{"Kalkputz", 0.015f, 0.7f, 10.0f, 10.0f, 1},
                {"Mauerwerk", 0.24f, 0.99f, 5.0f, 5.0f, 2},
                {"Mineralfaser", 0.1f, 0.04f, 1.0f, 1.0f, 3},
                {"Luftschicht belueftet", 0.04f, 0.2f, 1.0f, 1.0f, 408},
                {"Bekleidung", 0.02f, 0.2f, 50.0f, 50.0f, 4}};
    }
    // The layer rows of the listing: stored layer number -> columns 56-65.
    std::map<int32_t, std::string> s_d_column(const Output& out) {
        // Keyed by layer number alone, so rows of a second component would overwrite those of the
        // first; use it on a listing of one component.
        std::map<int32_t, std::string> rows;
        for (const auto& l : out.listing) {
            // A shorter line does not reach the s_d column, and the length check also keeps the
            // substr calls within the line.
            if (l.size() < 56 || l.substr(7, 4) == "    ") continue;
            const std::string nr = l.substr(0, 4);
            // Headings and other text lines drop out here. An all-blank number field has to go
            // too, because std::stoi throws when it finds no digits.
            if (nr.find_first_not_of(' ') == std::string::npos || nr.find_first_not_of(" 0123456789") != std::string::npos)
                continue;
            // run() has cut the trailing blanks, so the line is padded again to give ten full
            // characters; otherwise the dashes, which end in a blank, would not compare equal.
            rows[std::stoi(nr)] = (l + "          ").substr(55, 10);
        }
        return rows;
    }
};

TEST_F(KaloaCondensation, EachLayerShowsTheSdOfItsOwnCalculationLayer) {
    for (const bool inside_first : {true, false}) {
        SCOPED_TRACE(inside_first ? "inner layer first" : "outer layer first");
        // Brings KALO back to the state SetUp leaves, with the two words set after the reset and
        // Klndat, in the same order as there.
        kalo.reset();
        Klndat();
        kalo.word(KALO::kWordPrintLast) = 1;
        kalo.word(KALO::kWordNormalTemps) = 1;
        std::vector<Layer> layers = ventilated();
        if (!inside_first) std::reverse(layers.begin(), layers.end());
        wall(1, layers, inside_first);
        const Output out = run();
        const auto rows = s_d_column(out);
        ASSERT_EQ(rows.size(), 5u) << out.text();
        // Row j is the stored layer, whichever side it lies on. With the inner layer first, rows 1
        // to 3 carry values, the plaster in row 1 showing 10 * 0.015 = .150; reversed, rows 3 to 5
        // do, and the plaster stands in row 5.
        for (int32_t j = 1; j <= 5; ++j) {
            const Layer& l = layers[static_cast<std::size_t>(j - 1)];
            const bool counted = l.number <= 3;
            // The dashes fill the same ten columns as F10.3, so both kinds of row compare at full
            // width.
            EXPECT_EQ(rows.at(j), counted ? fmt_line("(F10.3)", l.mu1 * l.d) : "   ------ ") << l.text;
        }
        // Mask 130 holds a separate line for either layer order, and the listing has to pick the
        // one that fits the order bit.
        EXPECT_TRUE(out.has(mask_line(130, inside_first ? 16 : 4)));
        EXPECT_EQ(out.status, 0);
    }
}

// The listing reads each mask once: a mask every component takes and the
// mask file lacks is reported once, and every component is still listed.
TEST_F(KaloaCondensation, AMaskMissingForEveryComponentIsReportedOnce) {
    std::string file = testfiles::slurp(kMaskFile);
    // Cuts the block of mask 131 out of a copy of the file. The search for its end starts behind
    // the block's own separator, and the cut stops before the next "#" so that the following mask
    // keeps its separator. If 131 is the last block, the rest of the file goes.
    const std::size_t from = file.find("#\r\n  131 ");
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = file.find("\r\n#\r\n", from + 3);
    file.erase(from, to == std::string::npos ? std::string::npos : to + 2 - from);
    testfiles::spit(drive_.root() / "KLNAUS.MSK", file);
    wall(1, ventilated(), true);
    wall(2, ventilated(), true);
    const Output out = run();
    EXPECT_EQ(missing_masks_, 1);
    // rfind with position 0 tests for a prefix, so further text behind the mask line does not
    // matter. Two hits mean that both walls were listed despite the missing mask.
    EXPECT_EQ(std::count_if(out.listing.begin(), out.listing.end(),
                            [&](const std::string& l) { return l.rfind(mask_line(130, 16), 0) == 0; }),
              2)
        << out.text();
}

TEST_F(KaloaCondensation, ComponentsThatCannotBeCalculatedAreLeftOut) {
    kalo.word(33) = 1;
    struct Case {
        const char* name;
        void (*spoil)(int32_t c);
    };
    // The functions take no captures, since KALO is global, and so fit a plain function pointer.
    // They damage one value of the component they are given.
    const Case cases[] = {
        {"a layer without thickness", [](int32_t c) { kalo.layer_value(c, 2, KALO::kLvThickness) = 0.0f; }},
        {"a diffusion value below 1", [](int32_t c) { kalo.vapour(c, 3, 2) = 0.5f; }},
        {"no layers", [](int32_t c) { kalo.layer_count(c) = 0; }},
        {"a resistance the calculation refuses", [](int32_t c) { kalo.comp_value(c, KALO::kR) = -100.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // add_component() only ever raises the count, so it starts from 0 here. Building the three
        // walls again also overwrites the value the previous case spoiled.
        kalo.word(KALO::kWordComponents) = 0;
        std::vector<Layer> plain = ventilated();
        plain[3].number = 5;
        wall(1, plain, true);
        wall(2, plain, true);
        wall(3, plain, true);
        c.spoil(2);
        // The diagram counter and the plan folder start empty for every case. Files left by an
        // earlier case would otherwise upset the check below that a fifth diagram is absent.
        compos.ints[0] = 0;
        fs::remove_all(drive_.root() / "SKELDAU" / "W1" / "D1");
        fs::create_directories(drive_.root() / "SKELDAU" / "W1" / "D1");
        const Output out = run();
        const std::string title = mask_line(130, 2);
        int32_t listed = 0;
        std::string numbers;
        for (const auto& l : out.listing) {
            if (l.rfind(title, 0) != 0) continue;
            ++listed;
            // The component number begins in column 39 and takes two places, hence " 1; 3;" for
            // the two components left: component 3 keeps its own number and does not move up to 2.
            numbers += l.substr(38) + ";";
        }
        EXPECT_EQ(numbers, " 1; 3;");
        // Components 1 and 3 drew two diagrams each.
        EXPECT_EQ(compos.ints[0], 4);
        EXPECT_FALSE(fs::exists(drive_.root() / "SKELDAU" / "W1" / "D1" / "dat0007.105"));
        // The second listed component is set apart by record (9, 6).
        std::string third = mask_line(130, 2);
        third.resize(38, ' ');
        const std::size_t second = out.index(third + " 3");
        ASSERT_NE(second, std::string::npos) << out.text();
        // The two control records stand directly above the title, (13, 0) first and (9, 6) after
        // it.
        EXPECT_EQ(out.listing[second - 2], rstrip(record(13, 0)));
        EXPECT_EQ(out.listing[second - 1], rstrip(record(9, 6)));
    }
}

// The verdict lines from KLNTAU as a calculation could leave it.
class KaloaVerdict : public KaloaCondensation {
protected:
    // Removes the file of an earlier call first, so the returned lines belong to this call alone.
    // Status starts at -1, which makes the check for 0 fail if the writer never sets it. The inner
    // block ends the writer's life before the unit is closed and the file read.
    std::vector<std::string> verdict(const KLNTAU& k, int32_t c = 1) {
        comdru.list_unit = unit_list;
        fs::remove(drive_.root() / "verdict");
        EXPECT_EQ(open_unit(unit_list, drive_.root() / "verdict", OpenStatus::Unknown, Form::Formatted,
                            Access::Sequential, 0),
                  0);
        klntau = k;
        int32_t status = -1;
        {
            ListingWriter w(status);
            w.mask(130);
            condensation_verdict(w, c);
        }
        close_unit(unit_list);
        EXPECT_EQ(status, 0);
        std::vector<std::string> out;
        for (const auto& l : lines_of(testfiles::slurp(drive_.root() / "verdict"))) out.push_back(rstrip(l));
        return out;
    }
    // Compares whole lines. The lines from verdict() have lost their trailing blanks, so an
    // expected line must be stripped as well.
    static bool has(const std::vector<std::string>& lines, const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    }
};

TEST_F(KaloaVerdict, AnAmountEqualToItsLimitExceedsIt) {
    struct Case {
        const char* name;
        char fall;
        int8_t zone;
        float wt1, wt2, wzul1, wzul2, wver;
        bool keinnr;
        std::vector<int32_t> lines131;  // of 11 to 19, the lines printed
        bool note130;                   // lines 11 to 14 of mask 130
    };
    const Case cases[] = {
        {"one plane at its limit", 'B', 0, 0.5f, 0, 0.5f, 0, 1.0f, true, {12}, false},
        {"one plane, does not dry", 'D', 0, 0.3f, 0, 0.5f, 0, 0.1f, false, {11, 15}, false},
        {"one plane above 0.5", 'B', 0, 0.6f, 0, 1.0f, 0, 1.0f, true, {11, 14, 16, 17, 18, 19}, true},
        {"zone, sum at the limit", 'E', 0, 0.25f, 0.25f, 0.5f, 0, 1.0f, false, {12}, false},
        {"zone, within", 'E', 0, 0.2f, 0.2f, 0.5f, 0, 1.0f, false, {11, 14}, false},
        {"two planes, sum 1.1", 'E', 1, 0.6f, 0.5f, 0.8f, 0, 2.0f, false, {13}, false},
        {"two planes, second at its limit", 'E', 3, 0.1f, 0.3f, 0.8f, 0.3f, 2.0f, false, {13}, false},
        {"two planes within, larger above 0.5", 'E', 2, 0.6f, 0.2f, 0.8f, 0.3f, 2.0f, false,
         {11, 14, 16, 17, 18, 19}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KLNTAU k;
        k.FALL = c.fall;
        k.IZUST = c.zone;
        k.WT1 = c.wt1;
        k.WT2 = c.wt2;
        k.WZUL1 = c.wzul1;
        k.WZUL2 = c.wzul2;
        k.WVER = c.wver;
        k.KEINNR = c.keinnr;
        k.SDZUS = 5.5f;
        const auto out = verdict(k);
        // Goes through all nine lines, so a line printed without being wanted fails as well as one
        // that is missing.
        for (int32_t l = 11; l <= 19; ++l) {
            const bool wanted = std::find(c.lines131.begin(), c.lines131.end(), l) != c.lines131.end();
            EXPECT_EQ(has(out, mask_line(131, l)), wanted) << "line " << l;
        }
        EXPECT_EQ(has(out, mask_line(130, 11)), c.note130);
        // The s_d value takes eight places, columns 20 to 27; the mask text goes on from column
        // 28.
        std::string r = mask_line(131, 10);
        r.resize(19, ' ');
        EXPECT_TRUE(has(out, rstrip(r + "    5.50" + mask_line(131, 10).substr(27))));
    }
}

TEST_F(KaloaVerdict, TheFirstPlaneOfTwoDropsItsNameWhenOnlyItHasALimit) {
    KLNTAU k;
    k.FALL = 'E';
    k.IZUST = 1;
    k.WZUL1 = 0.8f;
    k.SDZUS = 123456.0f;
    const auto out = verdict(k);
    // Builds the expected line from the mask: columns 3 to 13 are blanked and the limit .800 goes
    // into columns 50 to 55. WZUL2 is left as KLNTAU starts out.
    std::string one = mask_line(131, 1);
    one.resize(66, ' ');
    one.replace(2, 11, std::string(11, ' '));
    one.replace(49, 6, "  .800");
    EXPECT_TRUE(has(out, rstrip(one)));
    // 123456.00 needs nine places and does not fit the eight of the usual field. The exponent form
    // is nine wide, so the mask text resumes one column later, at 29.
    std::string r = mask_line(131, 10);
    r.resize(19, ' ');
    EXPECT_TRUE(has(out, rstrip(r + " .123E+06" + mask_line(131, 10).substr(28))));
}

TEST_F(KaloaVerdict, TheSurfaceCheckPrintsTheLimitOfTheScreen) {
    struct Case {
        const char* name;
        uint8_t flags;
        int16_t outside, inside;
        bool dashes;
    };
    const Case cases[] = {
        {"normal climate", KALO::kCondResults, -100, 200, false},
        {"check at -15 C", KALO::kCondResults | KALO::kCondSecondMode, -100, 200, false},
        {"no temperature difference", KALO::kCondResults, 200, 200, true},
        {"no inner surface resistance", KALO::kCondResults, -100, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wall(1, ventilated(), true);
        kalo.cond_flags(1) = c.flags;
        kalo.climate(1, 1) = c.outside;
        kalo.climate(1, 2) = c.inside;
        kalo.climate(1, 4) = 80;
        // The case is recognised by its name, so renaming it in the table would leave Rsi at the
        // 0.13 that wall() sets.
        if (std::string_view(c.name) == "no inner surface resistance") kalo.comp_value(1, KALO::kRsi) = 0.0f;
        KLNTAU k;
        k.FALL = 'O';
        const auto out = verdict(k);
        const int32_t mode = (c.flags & KALO::kCondSecondMode) != 0 ? 1 : 0;
        std::string l = mask_line(130, 20);
        l.resize(66, ' ');
        // The expected limit is computed from the same KALO state the verdict has just used. This
        // proves that listing and screen function agree, not that the number itself is right.
        l.replace(16, 6, c.dashes ? "------" : fmt_line("(F6.3)", surface_check_k_limit(1, mode)));
        EXPECT_TRUE(has(out, rstrip(l))) << l;
        EXPECT_TRUE(has(out, mask_line(130, 22)));
    }
}

TEST_F(KaloaCondensation, DiagramsFollowTheirCaptionsOnTheSameOrNewPages) {
    std::vector<Layer> plain = ventilated();
    plain[3].number = 5;
    wall(1, plain, true);
    kalo.word(33) = 1;
    for (const int32_t pages : {0, 1}) {
        SCOPED_TRACE(pages);
        kalo.word(KALO::kWordPrint22) = pages;
        // The diagram counter names the files, so it goes back to 0 and both passes expect the
        // extensions 101 and 102.
        compos.ints[0] = 0;
        const Output out = run();
        const std::size_t first = out.index(mask_line(131, 20));
        const std::size_t second = out.index(mask_line(131, 21));
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(second, std::string::npos);
        const std::string before = rstrip(pages == 1 ? record(2, 0) : record(9, 25));
        EXPECT_EQ(out.listing[first - 1], before);
        if (pages == 0) {
            EXPECT_EQ(out.listing[second - 1], before) << out.text();
        }
        EXPECT_EQ(out.listing[first + 5], rstrip(fmt_line("('\\',I4,I4,I4,A)", 25, 0, 11, "dat0007.101")));
        EXPECT_EQ(out.listing[second + 5], rstrip(fmt_line("('\\',I4,I4,I4,A)", 25, 0, 11, "dat0007.102")));
        // Compares two truth values: the page record has to follow the second diagram with new
        // pages and must be absent there without them.
        EXPECT_EQ(out.listing[second + 6] == rstrip(record(2, 0)), pages == 1);
        EXPECT_TRUE(fs::exists(drive_.root() / "SKELDAU" / "W1" / "D1" / "dat0007.102"));
    }
}

}  // namespace
}  // namespace kaloa_test
