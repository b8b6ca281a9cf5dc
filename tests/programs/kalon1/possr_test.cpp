// The plan searches: the pages, every mode of the search, a full plan, a
// plan file cut short, the record reader with its date test, the character
// tests and the wildcard match.
#include "programs/kalon1/possr.h"

#include <string>
#include <vector>

#include "framework/files/openan.h"
#include "framework/files/recfile.h"
#include "plan_fixture.h"

namespace kalon1_test {
namespace {

// All five entries are equal, so a hit in any test with this list reports type index 1. A position
// of type "Q.408" is refused by the modes that test the type.
const AcceptedTypes kQ407{"Q.407", "Q.407", "Q.407", "Q.407", "Q.407"};

class PossrTest : public PlanSearchTest {
protected:
    // 1 "HAUS A", 2 free, 3 "HAUS B" of type Q.408, 4 "HAUS C" marked as
    // temporarily saved, 5 "HAUS D" whose marker text is not "    0"
    // exactly; the rest free.
    void small_plan() {
        // Each put rewrites the whole plan file, but a table already in memory does not change, so
        // load() has to follow. Four used positions leave 200 - 4 = 196 free ones, and position 2
        // is the first of them.
        put(1, {.name = "HAUS A"});
        put(3, {.name = "HAUS B", .type = "Q.408"});
        put(4, {.name = "HAUS C", .marker = "    1"});
        put(5, {.name = "HAUS D", .marker = "0    "});
    }
};

TEST_F(PossrTest, PagesNameFreePositionsAndLeaveOutWhatThePlanLacks) {
    small_plan();
    // The cut leaves 25 * 400 = 10000 bytes and must come before load(), which measures the file
    // to learn how many positions there are.
    cut_plan(25);
    load();
    PageNames names;
    PageTypes types;
    Porr(1, unit_plan, names, types);
    EXPECT_EQ(names[0], "HAUS A");
    EXPECT_EQ(types[0], "Q.407");
    EXPECT_EQ(names[1], Text<16>(kFreePositionName));
    EXPECT_EQ(types[1], "");
    EXPECT_EQ(types[2], "Q.408");
    // A page holds 20 positions, so index i of page p is position (p - 1) * 20 + i + 1: index 4 of
    // page 2 is position 25, and index 5 is position 26.
    Porr(2, unit_plan, names, types);
    EXPECT_EQ(names[4], Text<16>(kFreePositionName));  // position 25, the last record
    EXPECT_EQ(names[5], "");                            // position 26 is not in the file
    // At 20 to a page the 200 positions end with page 10. The arrays still hold the names of page
    // 2 when page 0 is asked for, so blank entries show that Porr clears them for a page outside
    // the plan too.
    for (const int32_t page : {0, 11, -3}) {
        Porr(page, unit_plan, names, types);
        for (const Text<16>& n : names) EXPECT_TRUE(n.blank()) << page;
    }
}

// The table fixes what each mode reports. Mode 0 only counts free positions, and 1 also looks for
// the name among all types. Modes 3 and 5 want name and type, and 4 in addition the marker "
// 0". Mode 8 gives the position of a name in use or else the first free one. The other modes here
// set result and number to 0 and leave the rest alone.
TEST_F(PossrTest, EveryModeOfTheSearch) {
    small_plan();
    load();
    struct Case {
        int32_t mode;
        std::string name;
        AcceptedTypes types;
        int32_t result, number, count, type_index;
    };
    // No position of the small plan has type "Q.999". "HAUS B" therefore matches the second entry
    // and gives index 2, which counts from 1.
    const AcceptedTypes both{"Q.999", "Q.408", "Q.407", "", ""};
    // Count and type index start at this value, which neither can take as a real result, so an
    // output that a mode does not write can be told from one set to 0.
    const int32_t untouched = -7;
    // Where a search stops shows in the count. Mode 8 ends at "HAUS B" on position 3 having passed
    // one free position, so count is 1. Mode 1 goes on after finding "HAUS A" on position 1, so it
    // still counts all 196 and sets number to 2.
    const std::vector<Case> cases{
        {0, "", kQ407, 0, 0, 196, untouched},
        {1, "NEU", kQ407, 0, 2, 196, untouched},
        // In use, even with free positions; a later free one sets the number.
        {1, "HAUS A", kQ407, 1, 2, 196, untouched},
        // A free position's name is taken as in use.
        {1, std::string(kFreePositionName), kQ407, 1, 0, 196, untouched},
        {3, "HAUS A", kQ407, 0, 1, untouched, 1},
        {3, "HAUS B", kQ407, 2, 0, untouched, untouched},
        {3, "HAUS B", both, 0, 3, untouched, 2},
        {5, "HAUS B", both, 0, 3, untouched, 2},
        {3, "HAUS C", kQ407, 0, 4, untouched, 1},
        {4, "HAUS A", kQ407, 0, 1, untouched, 1},
        {4, "HAUS C", kQ407, 2, 0, untouched, untouched},
        {4, "HAUS D", kQ407, 2, 0, untouched, untouched},
        {4, "HAUS B", both, 0, 3, untouched, 2},
        // Names count over all 16 characters.
        {3, "HAUS", kQ407, 2, 0, untouched, untouched},
        {3, "haus a", kQ407, 2, 0, untouched, untouched},
        {8, "HAUS B", kQ407, 1, 3, 1, untouched},
        {8, "NEU", kQ407, 0, 2, 196, untouched},
        {2, "HAUS A", kQ407, 0, 0, untouched, untouched},
        {6, "HAUS A", kQ407, 0, 0, untouched, untouched},
        {7, "HAUS A", kQ407, 0, 0, untouched, untouched},
        {-1, "HAUS A", kQ407, 0, 0, untouched, untouched},
    };
    for (const Case& c : cases) {
        // Result and number start at -1, which no case expects, so modes 2, 6, 7 and -1 pass only
        // if Possr writes the zeros itself.
        int32_t count = untouched, result = -1, number = -1, index = untouched;
        Text<5> type("vorh");
        Possr(unit_plan, kPlanPages, c.mode, count, result, number, type, Text<16>(c.name), index, c.types);
        const std::string what = std::to_string(c.mode) + " " + c.name;
        EXPECT_EQ(result, c.result) << what;
        EXPECT_EQ(number, c.number) << what;
        EXPECT_EQ(count, c.count) << what;
        EXPECT_EQ(index, c.type_index) << what;
        // The type is compared only where the mode reports an index. The index counts from 1,
        // hence the minus 1: index 2 in "both" stands for types[1], "Q.408".
        if (c.type_index != untouched) {
            EXPECT_EQ(type, c.types[static_cast<std::size_t>(c.type_index - 1)]) << what;
        }
    }
}

TEST_F(PossrTest, APlanWithoutAFreePositionIsFull) {
    struct Case {
        const char* what;
        int32_t records;  // of the plan file, all used
        int32_t pages;
    };
    // At 20 positions a page, 1 << 30 pages would be about 21 thousand million positions, more
    // than 32 bits hold, so the search must not depend on that product. Zero and negative page
    // counts have to end as a full plan as well, with number and count 0.
    for (const Case& c : std::vector<Case>{{"200 positions used", 200, kPlanPages},
                                           {"a file of 30 records, all used", 30, kPlanPages},
                                           {"a page count beyond the plan", 200, 1 << 30},
                                           {"no page", 200, 0},
                                           {"a negative page count", 200, -5}}) {
        // cut_plan shortens plan_ itself. Without the fresh 200 records, set() in the case after
        // the 30-record file would replace beyond the end of the string, which throws.
        fresh_plan();
        for (int32_t n = 1; n <= c.records; ++n) set(n, {.name = "P" + std::to_string(n)});
        cut_plan(c.records);
        load();
        for (const int32_t mode : {1, 8}) {
            int32_t count = -1, result = -1, number = -1, index = 0;
            Text<5> type;
            Possr(unit_plan, c.pages, mode, count, result, number, type, Text<16>("NEU"), index, kQ407);
            EXPECT_EQ(result, possr_plan_full) << c.what << " mode " << mode;
            EXPECT_EQ(number, 0) << c.what;
            EXPECT_EQ(count, 0) << c.what;
        }
        // Slot 2 is given back before the next case writes and loads a different plan.
        Plnfre(2);
    }
}

TEST_F(PossrTest, AFileCutShortOffersOnlyItsOwnRecords) {
    put(1, {.name = "A"});
    cut_plan(3);
    load();
    int32_t count = 0, result = -1, number = -1, index = 0;
    Text<5> type;
    Possr(unit_plan, kPlanPages, 1, count, result, number, type, Text<16>("NEU"), index, kQ407);
    EXPECT_EQ(result, possr_found);
    // Of the three records the first is used, so 2 is the first free number and positions 2 and 3
    // make a count of 2. The other 197 positions of a whole plan must not be offered, as they have
    // no record in this file.
    EXPECT_EQ(number, 2);
    EXPECT_EQ(count, 2);
    // Without a table nothing is found and nothing is free.
    Plnfre(2);
    // A caller cannot tell a missing table from a plan with every position used: both give the
    // same result. The plan file still holds "A", yet the search below does not fall back on it.
    Possr(unit_plan, kPlanPages, 1, count, result, number, type, Text<16>("NEU"), index, kQ407);
    EXPECT_EQ(result, possr_plan_full);
    Possr(unit_plan, kPlanPages, 3, count, result, number, type, Text<16>("A"), index, kQ407);
    EXPECT_EQ(result, possr_not_found);
}

// What Plrr gives back, for comparing whole.
struct Read {
    Text<20> flags;
    // Plrr reads this array as well as writing it, because integer 13 depends on the value passed
    // in. The zeros are therefore part of the input, and each case needs a new Read or a value set
    // on purpose.
    std::array<int16_t, 15> ints{};
    std::array<float, 15> reals{};
    Text<50> title1, title2;
    Text<34> text34;
    Text<16> name;
    Text<5> type;
    int32_t status = -1;

    // User name, second text and the two dates are not among these arguments. Plrr puts them into
    // compos, where the tests look for them.
    void from(int32_t n, int32_t unit = unit_plan) {
        status = Plrr(n, unit, flags, ints, reals, title1, title2, text34, name, type);
    }
};

TEST_F(PossrTest, ARecordGoesIntoThePositionStateFromTheTableOrTheUnit) {
    std::string r = record_of({.name = "HAUS A", .flags = "11010000000000000001", .marker = "    0"});
    // String offsets count from 0 and record columns from 1. Columns 21 to 80 hold twelve integers
    // of five characters each, columns 81 to 85 the version mark, and columns 86 to 90 integer 14,
    // here 17.
    r.replace(20, 60, "    1    2   -3    4    5    6    7    8    9   10   11   12");
    r.replace(80, 10, "  410   17");

    // From the table (slot 1), then from the plan file on the unit.
    for (const bool table : {true, false}) {
        fresh_plan();
        plan_.replace(2 * 400, 400, r);
        write_plan();
        if (table) {
            // Plrr takes its table from slot 1, whereas the page and search tests load slot 2, the
            // default of load().
            load(1);
        } else {
            int32_t flag = 0;
            Openan(unit_plan, flag, 5, "PLANN", open_old, form_unformatted, access_direct, 400, 2, 0);
            ASSERT_EQ(flag, 0);
        }
        Read got;
        // Nonzero values beforehand prove that the zeros expected below come from Plrr and not
        // from the initial state.
        got.reals.fill(9.0F);
        got.from(3);
        const char* where = table ? "table" : "unit";
        ASSERT_EQ(got.status, 0) << where;
        EXPECT_EQ(got.flags, "11010000000000000001") << where;
        // The mark "  410" is not handed over as a number. Integer 13 keeps the caller's 0 because
        // the mark has no point, integer 14 is the 17 from columns 86 to 90, and integer 15 stays
        // 0.
        EXPECT_EQ(got.ints, (std::array<int16_t, 15>{1, 2, -3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 17, 0})) << where;
        EXPECT_EQ(got.reals, (std::array<float, 15>{})) << where;
        EXPECT_EQ(got.title1, "Titel 1") << where;
        EXPECT_EQ(got.title2, "Titel 2") << where;
        EXPECT_EQ(got.text34, "Text 34.") << where;
        EXPECT_EQ(got.name, "HAUS A") << where;
        EXPECT_EQ(got.type, "Q.407") << where;
        EXPECT_EQ(compos.user_name, "tester") << where;
        EXPECT_EQ(compos.second_text, "zweiter Text") << where;
        EXPECT_EQ(compos.date1, "01/02/2024 08:00:00") << where;
        EXPECT_EQ(compos.date2, "03/04/2024 09:00:00") << where;
        EXPECT_EQ(omni_.count("modify_date"), 0u) << where;
    }
}

TEST_F(PossrTest, IntegerThirteenFollowsTheVersionMarkAndTheCallersValue) {
    struct Case {
        std::string columns_81_85;
        int16_t before, after;
    };
    // A mark with a point sets integer 13 to 4 whatever the caller passed, even if the rest is no
    // number, as in "x.yyy". Without a point the caller's value decides: 7 becomes 4, while 0 and
    // -2 stay.
    for (const Case& c : std::vector<Case>{{" .410", 0, 4},
                                           {" .410", -2, 4},
                                           {"  410", 7, 4},
                                           {"  410", 0, 0},
                                           {"  410", -2, -2},
                                           {"x.yyy", 0, 4}}) {
        fresh_plan();
        std::string r = record_of({.name = "A"});
        r.replace(80, 5, c.columns_81_85);
        plan_.replace(0, 400, r);
        write_plan();
        load(1);
        Read got;
        got.ints[12] = c.before;
        got.from(1);
        EXPECT_EQ(got.ints[12], c.after) << "'" << c.columns_81_85 << "' " << c.before;
    }
}

TEST_F(PossrTest, DatesWithoutTheirSlashesAreReplacedByTheDataFilesDate) {
    struct Case {
        std::string date1, date2;
        bool kept;
    };
    // A date passes with slashes as its third and sixth characters; a time may follow. "1/2/2024"
    // has them second and fourth and fails. One bad date is enough to replace both, along with the
    // user name and the second text.
    for (const Case& c : std::vector<Case>{{"01/02/2024", "31/12/1999 23:59:59", true},
                                           {"01/02", "01/02/2024", false},
                                           {"01.02.2024", "01/02/2024", false},
                                           {"01/02/2024", "1/2/2024", false},
                                           {"01/02/2024", "", false},
                                           {"", "", false}}) {
        fresh_plan();
        omni_.clear();
        omni_.date_text = "05/06/2025 11:12:13";
        put(3, {.name = "A", .date1 = c.date1, .date2 = c.date2});
        load(1);
        Read got;
        got.from(3);
        ASSERT_EQ(got.status, 0);
        const std::string what = c.date1 + " | " + c.date2;
        if (c.kept) {
            EXPECT_EQ(compos.user_name, "tester") << what;
            EXPECT_EQ(compos.second_text, "zweiter Text") << what;
            EXPECT_EQ(compos.date1, c.date1) << what;
            EXPECT_EQ(compos.date2, c.date2) << what;
            EXPECT_EQ(omni_.count("modify_date"), 0u) << what;
            continue;
        }
        // The length is given because a string_view made from the bare literal would end at the
        // NUL and be empty. The same goes for the next text, where 10 is nine letters and the NUL.
        EXPECT_EQ(compos.user_name, Text<50>(std::string_view("\0", 1))) << what;
        EXPECT_EQ(compos.second_text, Text<50>(std::string_view("undefined\0", 10))) << what;
        EXPECT_EQ(compos.date1, "05/06/2025 11:12:13") << what;
        EXPECT_EQ(compos.date2, "05/06/2025 11:12:13") << what;
        const std::vector<OmniCall> calls = omni_.calls("modify_date");
        ASSERT_EQ(calls.size(), 1u) << what;
        // The file name is built from the plan folder, path entry 2, and the position number in
        // four digits, so position 3 gives dat0003.001. One request serves both dates.
        EXPECT_EQ(calls[0].args, std::vector<std::string>{"C:\\SKELDAU\\W1\\D1\\dat0003.001"}) << what;
    }
}

TEST_F(PossrTest, UnreadableIntegersReadZero) {
    std::string r = record_of({.name = "A"});
    // The ten characters fill two integer fields: "  abc" reads 0 and " 9999" reads 9999. A field
    // that cannot be read thus neither stops the ones after it nor changes the status. 77777
    // exceeds 32767 and gives 0 instead of a wrapped value.
    r.replace(20, 10, "  abc 9999");
    r.replace(85, 5, "77777");  // beyond 16 bits
    plan_.replace(0, 400, r);
    write_plan();
    load(1);
    Read got;
    got.from(1);
    ASSERT_EQ(got.status, 0);
    EXPECT_EQ(got.ints[0], 0);
    EXPECT_EQ(got.ints[1], 9999);
    EXPECT_EQ(got.ints[13], 0);
}

TEST_F(PossrTest, ARecordThatCannotBeReadLeavesEverythingAsItWas) {
    put(1, {.name = "A"});
    cut_plan(2);
    plan_ += std::string(100, ' ');  // a third record cut short
    write_plan();
    struct Case {
        const char* what;
        int32_t n;
        int32_t unit;
        bool table;   // slot 1 holds the table, else the file is open on unit 12
        int32_t status;
    };
    // The source decides the status. With a table, a number outside it is a bad record number, and
    // the 100 bytes of a third record do not count as a position. On an open unit only zero and
    // negative numbers are bad, while number 4 is a missing record.
    for (const Case& c : std::vector<Case>{{"number 0 from the table", 0, unit_plan, true, iostat::bad_record_number},
                                           {"number 3 beyond the table", 3, unit_plan, true, iostat::bad_record_number},
                                           {"number 201 from the table", 201, unit_plan, true, iostat::bad_record_number},
                                           {"a unit that is not open", 1, unit_plan, false, iostat::unit_not_open},
                                           {"number 0 from the unit", 0, 12, false, iostat::bad_record_number},
                                           {"-5 from the unit", -5, 12, false, iostat::bad_record_number},
                                           {"beyond the file", 4, 12, false, iostat::no_record}}) {
        // Both resets are needed so that a table or an open unit from the case before cannot
        // answer in place of the source this case names.
        close_all_units();
        skd_pos.reset();
        if (c.table) {
            load(1);
        } else {
            int32_t flag = 0;
            // The file is opened on unit 12 for every case without a table, so the case that asks
            // for unit_plan still meets a unit that is not open.
            Openan(12, flag, 5, "PLANN", open_old, form_unformatted, access_direct, 400, 2, 0);
        }
        Read got;
        got.flags = Text<20>("vorher");
        got.reals.fill(3.0F);
        compos.user_name = Text<50>("vorher");
        got.from(c.n, c.unit);
        EXPECT_EQ(got.status, c.status) << c.what;
        EXPECT_EQ(got.flags, "vorher") << c.what;
        EXPECT_EQ(got.reals[0], 3.0F) << c.what;
        EXPECT_EQ(compos.user_name, "vorher") << c.what;
    }
}

TEST(PosChars, WildcardAndInvalidCharacters) {
    struct Case {
        std::string text;
        int32_t n;
        int32_t wild, invalid;
    };
    // Both functions return the position of the first hit, counted from 1, or 0 for none: "H?U*"
    // gives 2 for its "?". Tab, NUL, FE and FF are invalid here, while 7F and the DOS letters up
    // to FD pass. A zero or negative n examines nothing.
    for (const Case& c : std::vector<Case>{
             {"HAUS", 16, 0, 0},
             {"HA*S", 16, 3, 0},
             {"H?U*", 16, 2, 0},
             {"HAUS*", 4, 0, 0},    // beyond n
             {"HAUS*", 40, 5, 0},   // n cut to the text
             {"\x84rger \x9A", 16, 0, 0},  // DOS letters are valid
             {std::string("A\tB"), 16, 0, 2},
             {std::string("AB\0", 3), 3, 0, 3},
             {"AB\xFD", 3, 0, 0},
             {"AB\xFE", 3, 0, 3},
             {"A\xFF", 2, 0, 2},
             {"\x7F", 1, 0, 0},
             {"", 16, 0, 0},
             {"A*", 0, 0, 0},
             {"A*", -4, 0, 0},
         }) {
        // Starting at -1 shows that the 0 for no hit is written even when n is 0 or negative.
        int32_t wild = -1, invalid = -1;
        Posz(c.text, c.n, wild);
        Posuz(c.text, c.n, invalid);
        EXPECT_EQ(wild, c.wild) << c.text << " " << c.n;
        EXPECT_EQ(invalid, c.invalid) << c.text << " " << c.n;
    }
}

TEST(Wildcard, GreedyMatchWithoutBacktracking) {
    struct Case {
        std::string pattern, name;
        bool match;
    };
    // In "*A?C" on "ABAXC" the "*" settles on the first A, "?" takes the B, and C then meets the
    // second A. The match fails, although "AXC" at the end would fit.
    for (const Case& c : std::vector<Case>{
             {"A*", "ABC", true},
             {"A*", "A", true},
             {"A*", "BA", false},
             {"*", "ABC", true},
             {"*", "", true},
             {"**", "XY", true},
             {"A?C", "ABC", true},
             {"A?C", "ABCD", false},
             {"A?C", "AC", false},
             // The last run goes to the end of the name, even over the part
             // matched before it.
             {"AB*BC", "ABC", true},
             {"AB*BC", "ABXBC", true},
             {"AB*BC", "ABXBCX", false},
             {"*BC", "ABCBC", true},
             {"*BC", "ABCB", false},
             // A "*" takes the first place its run fits; no second try.
             {"*B*D", "ABCD", true},
             {"*A?C", "ABAXC", false},
             {"*A?C", "AXC", true},
             {"*A*", "BAB", true},
             {"HAUS*", "HAUS 12", true},
             {"HAUS", "HAUS 12", false},
             {"HAUS 1?", "HAUS 12", true},
             {"?AUS*", "HAUS", true},
             {"*?", "A", true},
             {"A*?", "A", false},
             {"A*?", "AB", true},
             // A second "*" at the end is a "*" that must take something.
             {"AB**", "AB", false},
             {"AB**", "ABC", true},
             {"abc", "ABC", false},
             {"*ABCD", "BCD", false},
             // Only 16 characters count.
             {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQ", true},
             {"ABCDEFGHIJKLMNOPQ*", "ABCDEFGHIJKLMNOP", true},
             {"", "", true},
             {"", "A", false},
             {"A", "", false},
         }) {
        // The name comes before the pattern in the call, the reverse of the table. The 16 limits
        // both, so the Q of a 17-character name is ignored. The second check pads both texts with
        // blanks, which must not count: "A*?" must still fail on "A", with no blank taken for the
        // "?".
        EXPECT_EQ(wildcard(16, c.name, c.pattern), c.match) << "'" << c.pattern << "' on '" << c.name << "'";
        // As the programs pass them: 16-character texts.
        EXPECT_EQ(wildcard(16, Text<16>(c.name), Text<16>(c.pattern)), c.match) << c.pattern << " " << c.name;
    }
}

}  // namespace
}  // namespace kalon1_test
