// The values of bound entries, the text of one load for dialog 122, the
// listing of the taken-over loads and the message boxes of Trandat
// statuses.
#include "framework/loadtransfer/lw_outq.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/files/fmtio.h"
#include "framework/loadtransfer/loadbind.h"
#include "framework/loadtransfer/lwerr.h"
#include "framework/screen/rdmsk.h"
#include "lt_fixture.h"
#include "support/masks.h"

namespace {

using lt::bind;
using lt::plan;

class LwOutqTest : public lt::LoadTransferTest {
protected:
    void SetUp() override {
        LoadTransferTest::SetUp();
        // Position 5 exports two reactions of support 0, load case 0; the
        // second has no value.
        position(5, "STUETZE S1");
        reactions(5, 1, 1,
                  {{0, 0, 0, load_kind_force, true, 12.5, "Lager A", "Eigengewicht", "Fz"},
                   {0, 0, 1, load_kind_moment, false, 0.0, "Lager A", "Eigengewicht", "My"}});
        // The own position 3: S 2, L 1, R 2.
        Lwbind(0, 2, 1, 2);
        entry(1, 1, 1, bind(0, 0, 0, 3, 0, 0, 0, 1.5), plan("dat0005.016"));
        entry(1, 1, 2, bind(0, 0, 0, -12, 0, 0, 0, 2.0, 10.0), "");
        entry(2, 1, 1, bind(0, 0, 0, 7, 0, 0, 1, 0.0), plan("dat0005.016"));
    }
    void entry(int32_t i, int32_t j, int32_t k, const BindRecord& r, const std::string& path) {
        const std::size_t e = loadbind_area.index(i, j, k);
        loadbind_area.record[e] = r;
        loadbind_area.source_path[e] = Text<kLoadPathLen>(path);
    }
    // The print mask file as the build lays it into the installation: the
    // source in the DOS code page with CR LF.
    void print_mask() {
        ASSERT_TRUE(testfiles::lay_mask_file("SKELDAU/DRURZ.MSK", drive_.root() / "SKELDAU" / "DRURZ.MSK"));
    }
    fs::path open_listing() {
        const fs::path p = drive_.root() / "liste.txt";
        EXPECT_EQ(open_unit(comdru.list_unit, p, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0), 0);
        return p;
    }
};

TEST_F(LwOutqTest, ValuesOfBoundEntries) {
    struct C {
        int32_t i, j, k;
        double value;
        int32_t status;
        std::string box;
    };
    const std::string no_file = std::string(kLwerrCaption) + "|LoadSerializeData\nFile cannot be open!";
    const std::string no_index = std::string(kLwerrCaption) + "|LoadGetReactionValue\nIndex is out of range!";
    // (2, 1, 2): an exporting position without a reaction file; (2, 1, 1)
    // after it: a place the file does not hold.
    const std::vector<C> cases = {
        {1, 1, 1, 18.75, 0, ""},          // 12.5 x 1.5
        {1, 1, 2, 20.0, 0, ""},           // fixed value 10 x 2, nothing read
        {2, 1, 1, kLoadNoValue, 0, ""},   // no value: never times the factor 0
        {2, 1, 2, kLoadNoValue, -4, no_file},
        {1, 2, 1, 42.0, -2, ""},          // outside the table: untouched
        {3, 1, 1, 42.0, -2, ""},
    };
    entry(2, 1, 2, bind(0, 0, 0, 9, 0, 0, 0, 1.0), plan("dat0009.016"));
    for (const C& c : cases) {
        shell_.clear_events();
        double value = 42.0;
        EXPECT_EQ(Lwreak(value, c.i, c.j, c.k), c.status) << c.i << c.j << c.k;
        EXPECT_EQ(value, c.value) << c.i << c.j << c.k;
        EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    }
    // A failed fetch gives the marker, not what an earlier read left.
    entry(2, 1, 1, bind(0, 0, 0, 7, 0, 0, 5, 1.0), plan("dat0005.016"));
    shell_.clear_events();
    double value = 42.0;
    EXPECT_EQ(Lwreak(value, 2, 1, 1), -2);
    EXPECT_EQ(value, kLoadNoValue);
    EXPECT_EQ(boxes(), std::vector<std::string>{no_index});
    // A reaction file cut short is refused as a whole.
    const std::string whole = testfiles::slurp(native(plan("dat0005.017")));
    testfiles::spit(native(plan("dat0005.017")), whole.substr(0, whole.size() / 2));
    entry(2, 1, 1, bind(0, 0, 0, 7, 0, 0, 0, 1.0), plan("dat0005.016"));
    shell_.clear_events();
    value = 42.0;
    EXPECT_EQ(Lwreak(value, 2, 1, 1), -3);
    EXPECT_EQ(value, kLoadNoValue);
    EXPECT_EQ(boxes(), std::vector<std::string>{std::string(kLwerrCaption) +
                                                "|LoadSerializeData\nOld version of file!"});
    // Unbound: the value stays as it was.
    Lwlos(2, 1, 1);
    value = 42.0;
    EXPECT_EQ(Lwreak(value, 2, 1, 1), 0);
    EXPECT_EQ(value, 42.0);
}

// The text of dialog 122: value x factor and the unit, or "nicht
// vorhanden"; the names are kept for the dialog.
TEST_F(LwOutqTest, TextOfOneLoad) {
    struct C {
        int32_t reference, kind, reaction;
        double factor, value;
        std::string path;
        std::string text;
        double value_out;
    };
    const std::string src = plan("dat0005.016");
    const std::vector<C> cases = {
        {-7, 0, 0, 1.5, 10.0, "", "   15.00", 10.0},
        {-7, load_kind_area, 0, 1.5, 10.0, "", "   15.00 [kNm2]", 10.0},
        {3, load_kind_force, 0, 2.0, 0.0, src, "   25.00 [kN]", 12.5},
        {3, load_kind_moment, 1, 2.0, 0.0, src, "nicht vorhanden", kLoadNoValue},
        {0, load_kind_force, 0, 2.0, 3.0, src, "", 3.0},
    };
    for (const C& c : cases) {
        Text<kLoadTextLen> text("alt");
        double value = c.value;
        Lwwert(c.reference, c.kind, 0, 0, c.reaction, c.factor, value, Text<kLoadPathLen>(c.path), text);
        EXPECT_EQ(text, c.text) << c.reference << " " << c.kind;
        EXPECT_EQ(value, c.value_out);
    }
    EXPECT_EQ(loadtype.position, "STUETZE S1");
    EXPECT_EQ(loadtype.support, "Lager A");
    EXPECT_EQ(loadtype.load_case, "Eigengewicht");
    EXPECT_EQ(loadtype.reaction, "My");
    EXPECT_EQ(loadtype.project, "Haus M\x81ller");
    EXPECT_TRUE(boxes().empty());

    lw_entry_to_block(1, 1, 1);
    EXPECT_EQ(lw_block_text(), "   18.75");
}

// A line of a listing: the texts at their columns (1-based), cut at the
// last non-blank character.
std::string line(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string s;
    for (const auto& [col, text] : parts) {
        if (s.size() < static_cast<std::size_t>(col - 1 + text.size())) s.resize(col - 1 + text.size(), ' ');
        s.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    }
    return s.substr(0, text_len_trim(s));
}
std::string right(std::string_view text, std::size_t to_col, std::size_t from_col) {
    std::string s(to_col - from_col + 1 - text.size(), ' ');
    return s + std::string(text);
}

// The whole listing of every support, byte for byte: a heading whenever
// the project changes, the load and factor lines in their layouts, the
// mask's texts where a value is missing, a control record after each
// support, and the count over all supports.
TEST_F(LwOutqTest, ListingOfTheTakenOverLoads) {
    print_mask();
    const fs::path listing = open_listing();
    int32_t count = -1;
    lw_outq(count, 0);
    close_all_units();
    EXPECT_EQ(count, 3);

    const std::string h17 = line({{1, " \x9A" "BERNOMMENE LASTEN"}}).append(47, ' ');
    const std::string h18 = std::string(line({{3, "Bezug"}, {9, "Position"}, {27, "Lastfall"}})).append(32, ' ');
    const std::string h19 = line({{9, "Auflager"}, {27, "Reaktion"}, {63, "Wert"}});
    const std::string h13 = " " + std::string(65, '-');
    const auto heading = [&](const std::string& project) {
        return std::vector<std::string>{" ", "\\   9   8   0", h17, " -  - " + project, " ", "\\  13   0   0",
                                        h18, h19, h13, "\\  14   0   0"};
    };
    std::vector<std::string> expected;
    auto add = [&](const std::vector<std::string>& ls) { expected.insert(expected.end(), ls.begin(), ls.end()); };
    // Support 1: reference 3 (12.5, factor 1.5) and the fixed value -12.
    add(heading("Haus M\x81ller"));
    add({line({{6, "V3"}, {9, "STUETZE S1"}, {27, "Eigengewicht"}}),
         line({{9, "Lager A"}, {27, "Fz"}, {58, right("12.500", 80, 58)}}),
         line({{9, "Faktor"}, {16, "   1.500"}, {27, "Last x Faktor"}, {58, right("18.750", 80, 58)}})});
    add(heading(""));
    add({line({{5, "\x9A" "12"}}), line({{46, "fester Wert"}, {58, right("10.000", 80, 58)}}),
         line({{9, "Faktor"}, {16, "   2.000"}, {27, "Last x Faktor"}, {58, right("20.000", 80, 58)}}),
         "\\  15   0   0"});
    // Support 2: reference 7, whose reaction has no value.
    add(heading("Haus M\x81ller"));
    add({line({{6, "V7"}, {9, "STUETZE S1"}, {27, "Eigengewicht"}}),
         line({{9, "Lager A"}, {27, "My"}, {58, "        nicht vorhanden"}}),
         line({{9, "Faktor"}, {16, "    .000"}, {27, "Last x Faktor"}, {58, "               entf\x84llt"}}),
         "\\  15   0   0"});
    std::string file;
    for (const std::string& l : expected) file += l + "\r\n";
    EXPECT_EQ(testfiles::slurp(listing), file);
    EXPECT_TRUE(boxes().empty());

    // One support: only its loads are listed and counted.
    fs::remove(listing);
    open_listing();
    lw_outq(count, 2);
    close_all_units();
    EXPECT_EQ(count, 1);
    EXPECT_NE(testfiles::slurp(listing).find("V7"), std::string::npos);
    EXPECT_EQ(testfiles::slurp(listing).find("V3"), std::string::npos);
    // A support outside the table lists nothing.
    for (const int32_t p : {3, -1}) {
        fs::remove(listing);
        open_listing();
        lw_outq(count, p);
        close_all_units();
        EXPECT_EQ(count, 0);
        EXPECT_EQ(testfiles::slurp(listing), "");
    }
}

// Every layout of mask 100 writes the reference of its digits in front of
// the names and the value in columns 58 to 80 of its last line; the
// missing-value texts fill those 23 columns.
TEST_F(LwOutqTest, PrintMaskLayouts) {
    print_mask();
    ASSERT_EQ(rdmsk(Text<12>(kLoadMaskFile), kLoadMask), 0);
    const std::string n17(17, 'N');
    const double value = -1234567.125;
    for (int32_t line_no = 1; line_no <= 10; ++line_no) {
        const int32_t d = line_no > 5 ? line_no - 5 : line_no;
        const int32_t ref = d == 5 ? 99999 : static_cast<int32_t>(std::pow(10, d) - 1);
        const std::array<LayoutItem, 6> items{ref, n17, n17, n17, n17, value};
        const std::vector<std::string> ls = layout_write(Layout::parse(msktxt(line_no).view()), items);
        ASSERT_EQ(ls.size(), 2u) << line_no;
        EXPECT_EQ(ls[0].substr(6 - d, 1 + d), (line_no > 5 ? "\x9A" : "V") + std::to_string(ref)) << line_no;
        EXPECT_EQ(ls[0].substr(8, 17), n17);
        ASSERT_EQ(ls[1].size(), 80u) << line_no;
        EXPECT_EQ(ls[1].substr(57), right("-1234567.125", 80, 58)) << line_no;
    }
    const std::array<LayoutItem, 2> factor{1.5, value};
    const std::vector<std::string> fl = layout_write(Layout::parse(msktxt(14).view()), factor);
    ASSERT_EQ(fl.size(), 1u);
    EXPECT_EQ(fl[0].substr(57), right("-1234567.125", 80, 58));
    EXPECT_EQ(msktxt(11).slice(1, 23), "        nicht vorhanden");
    EXPECT_EQ(msktxt(12).slice(1, 23), "               entf\x84llt");
    EXPECT_TRUE(msktxt(11).slice(24, 80).find_first_not_of(' ') == std::string_view::npos);
}

TEST_F(LwOutqTest, MessagesOfTrandatStatuses) {
    struct C {
        int32_t status;
        std::string text;
    };
    const std::vector<C> cases = {
        {-1, "No enough available memory or disk space!"},
        {-2, "Index is out of range!"},
        {-3, "Old version of file!"},
        {-4, "File cannot be open!"},
        {-13, "Unbekannter Fehler der Lastweiterleitung (Status -13)!"},
        {5, "Unbekannter Fehler der Lastweiterleitung (Status 5)!"},
    };
    for (const C& c : cases) {
        shell_.clear_events();
        Lwerr("LoadSerializeDataXYZ", 17, c.status);
        Lberr("Error \"8\"", 9, c.status);
        EXPECT_EQ(boxes(), (std::vector<std::string>{std::string(kLwerrCaption) + "|LoadSerializeData\n" + c.text,
                                                     std::string(kLberrCaption) + "|Error \"8\"\n" + c.text}));
    }
    shell_.clear_events();
    Lwerr("LoadSerializeData", 17, 0);
    Lberr("Error \"8\"", 9, 0);
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
