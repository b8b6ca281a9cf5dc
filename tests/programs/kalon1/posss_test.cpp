// The search list: what each menu state lists, the list file's records
// byte for byte, the plan slot the build takes, and the list window through
// the headless shell: a choice by click and by number, leaving it, choosing
// nothing, a number above the count over records left from a longer list,
// a list that scrolls, and an empty list.
#include "programs/kalon1/posss.h"

#include <functional>
#include <string>
#include <vector>

#include "framework/files/openan.h"
#include "framework/files/progend.h"
#include "platform/qwin/png.h"
#include "platform/qwin/screen.h"
#include "plan_fixture.h"
#include "programs/kalon1/possr.h"

namespace kalon1_test {
namespace {

class PosssTest : public PlanSearchTest {
protected:
    // The plan the builds read.
    void plan() {
        set(1, {.name = "HAUS A"});
        set(2, {.name = "HAUS B", .flags = "00000000000000000000"});  // no data file 001
        set(3, {.name = "HAUS C", .type = "Q.408"});
        set(4, {.name = "HAUS D", .marker = "    1"});  // temporarily saved
        set(5, {.name = "GARAGE"});
        set(6, {.name = "HAUS E", .marker = "0    "});  // integer 15 reads 0
        write_plan();
    }
    // The numbers of the records of the list file, 1 to count.
    std::vector<int32_t> listed(int32_t count) {
        const bool open = find_unit(kSearchListUnit) != nullptr;
        if (!open) open_search_list();
        std::vector<int32_t> numbers;
        for (int32_t k = 1; k <= count; ++k) {
            Text<5> type;
            Text<16> name;
            Text<8> text;
            int32_t mark = -1, number = -1;
            Posrd1(k, type, name, mark, number, text);
            numbers.push_back(number);
        }
        if (!open) close_unit(kSearchListUnit);
        return numbers;
    }
    // The list file with the names given, records 1, 2, ... as positions
    // 101, 102, ...; the unit stays open.
    void list_file(const std::vector<std::string>& names) {
        open_search_list();
        for (std::size_t k = 0; k < names.size(); ++k) {
            const auto r = static_cast<int32_t>(k + 1);
            Poswr1(r, Text<5>("Q.407"), Text<16>(names[k]), 0, 100 + r, Text<8>());
        }
    }
    // Possch on the script: the name, number and exit code it gives.
    struct Chosen {
        std::string name;
        int32_t number = -1;
        int32_t exit_code = -1;
    };
    // check runs once, at the first poll of the list's field. A list that
    // shows nothing takes no script (a script not taken would stay queued).
    Chosen choose(int32_t count, std::string_view steps, int32_t menu_state = 5, std::function<void()> check = {}) {
        if (!steps.empty()) script(steps);
        if (check) peek_after(0, std::move(check));
        Chosen c;
        Text<16> name("H*");
        c.number = -1;
        Possch(count, name, c.number, 1, menu_state, c.exit_code);
        c.name = name.trimmed();
        return c;
    }
};

TEST_F(PosssTest, EachMenuStateListsItsPositions) {
    plan();
    struct Case {
        int32_t state, work_file_switch;
        std::vector<int32_t> numbers;
    };
    for (const Case& c : std::vector<Case>{{3, 0, {1, 4, 6}},
                                           {3, 1, {1, 2, 4, 6}},
                                           {4, 0, {1, 6}},
                                           {5, 0, {1, 6}},
                                           {6, 1, {1, 6}},
                                           {7, 0, {1, 6}},
                                           {1, 0, {}},
                                           {2, 0, {}},
                                           {8, 0, {}},
                                           {0, 0, {}}}) {
        close_all_units();
        skd_pos.reset();
        posss_reset();
        load();
        if (c.state == search_menu_batch) open_search_list();
        int32_t built = 0, count = -1;
        Posopn(Text<5>("Q.407"), Text<16>("HAUS*"), built, count, c.state, c.work_file_switch);
        EXPECT_EQ(built, 1) << c.state;
        EXPECT_EQ(count, static_cast<int32_t>(c.numbers.size())) << c.state << "/" << c.work_file_switch;
        EXPECT_EQ(listed(count), c.numbers) << c.state << "/" << c.work_file_switch;
        Plnfre(2);
    }
}

TEST_F(PosssTest, TheListFileHoldsRecordsOf36Bytes) {
    plan();
    load();
    int32_t built = 0, count = 0;
    Posopn(Text<5>("Q.407"), Text<16>("*E"), built, count, 5, 0);
    ASSERT_EQ(count, 2);  // GARAGE and HAUS E
    Posopn(Text<5>("Q.407"), Text<16>("*"), built, count, 5, 0);
    ASSERT_EQ(count, 3);
    close_unit(kSearchListUnit);
    EXPECT_EQ(testfiles::slurp(work() / "pos_dum"),
              "HAUS A              1Q.407 0        "
              "GARAGE              5Q.407 0        "
              "HAUS E              6Q.407 0        ");
    // Records of a longer list before stay behind the count.
    Posopn(Text<5>("Q.407"), Text<16>("G*"), built, count, 5, 0);
    ASSERT_EQ(count, 1);
    close_unit(kSearchListUnit);
    EXPECT_EQ(testfiles::slurp(work() / "pos_dum").substr(0, 36), "GARAGE              5Q.407 0        ");
    EXPECT_EQ(testfiles::slurp(work() / "pos_dum").size(), 108u);
}

TEST_F(PosssTest, TheBuildTakesSlotOneOnlyWhenTheCallerDoesNotHoldIt) {
    plan();
    struct Case {
        const char* what;
        int32_t state;
        int32_t held;  // slot the caller holds: 0 none, 1 or 2
        int32_t count;
        bool loaded_after, slot1_after;
    };
    for (const Case& c : std::vector<Case>{{"output, slot 2 held", 5, 2, 2, true, false},
                                           {"output, nothing held", 5, 0, 2, false, false},
                                           {"output, slot 1 held", 5, 1, 2, true, true},
                                           {"change, slot 1 held", 3, 1, 3, true, true},
                                           {"change, nothing held", 3, 0, 0, false, false}}) {
        close_all_units();
        skd_pos.reset();
        posss_reset();
        Plnini();
        if (c.held != 0) {
            ASSERT_EQ(Plnlad(c.held), 0);
        }
        compos.user_name = Text<50>("meiner");
        int32_t built = 0, count = -1;
        Posopn(Text<5>("Q.407"), Text<16>("HAUS*"), built, count, c.state, 0);
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(skd_pos.on(plan_loaded), c.loaded_after) << c.what;
        EXPECT_EQ(skd_pos.on(plan_slot1), c.slot1_after) << c.what;
        EXPECT_EQ(compos.user_name, "meiner") << c.what;  // the position state is left alone
    }
}

TEST_F(PosssTest, ABuiltListStandsForThePatternWhileItsFileIsOpen) {
    plan();
    load();
    open_search_list();
    int32_t built = 0, count = 0;
    Posopn(Text<5>("Q.407"), Text<16>("HAUS*"), built, count, 4, 0);
    ASSERT_EQ(count, 2);
    put(7, {.name = "HAUS F"});
    Plnfre(2);
    load();
    Posopn(Text<5>("Q.407"), Text<16>("HAUS*"), built, count, 4, 0);
    EXPECT_EQ(count, 2);  // the list stands
    Posopn(Text<5>("Q.407"), Text<16>("HAUS *"), built, count, 4, 0);
    EXPECT_EQ(count, 3);  // another pattern builds anew
    built = 0;
    Posopn(Text<5>("Q.407"), Text<16>("HAUS *"), built, count, 4, 0);
    EXPECT_EQ(count, 3);
}

TEST_F(PosssTest, RecordsThatDoNotReadGiveABlankEntry) {
    open_search_list();
    Poswr1(1, Text<5>("Q.407"), Text<16>("HAUS A"), 3, 17, Text<8>("acht"));
    close_unit(kSearchListUnit);
    std::string bytes = testfiles::slurp(work() / "pos_dum");
    ASSERT_EQ(bytes, "HAUS A             17Q.407 3acht    ");
    bytes += "HAUS B          ab  7Q.407 0        ";   // a number that does not read
    bytes += "HAUS C             12Q.407xx        ";   // a mark that does not read
    bytes += "HAUS D";                                 // cut short
    testfiles::spit(work() / "pos_dum", bytes);
    open_search_list();
    struct Case {
        int32_t k;
        std::string name;
        int32_t number, mark;
    };
    for (const Case& c : std::vector<Case>{{1, "HAUS A", 17, 3},
                                           {2, "", 0, 0},
                                           {3, "", 0, 0},
                                           {4, "", 0, 0},  // its number reads zero bytes
                                           {5, "", 0, 0},
                                           {0, "", 0, 0},
                                           {-1, "", 0, 0}}) {
        Text<5> type("x");
        Text<16> name("x");
        Text<8> text("x");
        int32_t mark = -1, number = -1;
        Posrd1(c.k, type, name, mark, number, text);
        EXPECT_EQ(name.trimmed(), c.name) << c.k;
        EXPECT_EQ(number, c.number) << c.k;
        EXPECT_EQ(mark, c.mark) << c.k;
        if (c.name.empty()) {
            EXPECT_TRUE(type.blank()) << c.k;
            EXPECT_TRUE(text.blank()) << c.k;
        }
    }
    // Without the file every record is blank.
    close_unit(kSearchListUnit);
    Text<5> type;
    Text<16> name("x");
    Text<8> text;
    int32_t mark = -1, number = -1;
    Posrd1(1, type, name, mark, number, text);
    EXPECT_TRUE(name.blank());
    EXPECT_EQ(number, 0);
}

TEST_F(PosssTest, AListFileThatCannotBeWrittenIsReportedAndEndsTheProgram) {
    open_search_list();
    close_unit(kSearchListUnit);
    // Writing without the unit open is a file that cannot be used.
    try {
        Poswr1(1, Text<5>("Q.407"), Text<16>("A"), 0, 1, Text<8>());
        FAIL() << "no end";
    } catch (const ProgramExit& e) {
        EXPECT_NE(e.code, 0);
    }
    const std::vector<OmniCall> calls = omni_.calls("Error_Message_Openan");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], "C:\\SKELDAU\\P1W\\pos_dum");
}

TEST_F(PosssTest, TheListWindowShowsTheMatchesAndTakesAClick) {
    list_file({"HAUS A", "HAUS B", "HAUS C"});
    bool seen = false;
    script("click 9 62");
    Text<16> name("H*");
    int32_t number = -1, exit_code = -1;
    peek_after(0, [&] {
        seen = true;
        EXPECT_EQ(cells(7, 58, 20), "Gefundene Positionen");
        EXPECT_EQ(cells(8, 59, 18), " HAUS A           ");
        EXPECT_EQ(cells(10, 59, 18), " HAUS C           ");
        const fs::path png = kBuild / "pictures" / "search_list.png";
        fs::create_directories(png.parent_path());
        EXPECT_TRUE(write_png(*surface(), png)) << png;
    });
    Possch(3, name, number, 1, 5, exit_code);
    EXPECT_TRUE(seen);
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(name, "HAUS B");
    EXPECT_EQ(number, 102);
    EXPECT_EQ(missing_masks_, 0);
    // The list file is closed and the window cleared.
    EXPECT_EQ(find_unit(kSearchListUnit), nullptr);
    for (int32_t row = 6; row <= 24; ++row) EXPECT_EQ(cells(row, 57, 22), std::string(22, ' ')) << row;
    EXPECT_EQ(mpull.requested_kind, 0);  // no list is left for the next field
}

TEST_F(PosssTest, TheListWindowsEndCodes) {
    struct Case {
        const char* what;
        const char* steps;
        std::string name;
        int32_t number, exit_code;
        const char* clipboard = "";
    };
    // Records 4 and 5 are left from an earlier, longer list: only the first
    // three belong to this one.
    for (const Case& c : std::vector<Case>{
             {"a number", "text 2\nkey Enter", "HAUS B", 102, 0},
             {"Esc", "key Esc", "H*", -1, 3},
             {"PgDn", "key PgDn", "H*", -1, 1},
             {"PgUp", "key PgUp", "H*", -1, 5},
             {"nothing chosen", "key Enter", "", 0, 1},
             // A digit without a line is refused; a number pasted into the
             // field is taken as it stands.
             {"a digit without a line, then Enter", "text 4\nkey Enter", "", 0, 1},
             {"a number above the count, pasted", "menu 110", "", 0, 1, "4"},
             {"a large number, pasted", "menu 110", "", 0, 1, "999"},
             {"a negative number, pasted", "menu 110", "", 0, 1, "-2"},
             {"a number of the list, pasted", "menu 110", "HAUS C", 103, 0, "3"},
             // A click beside the list ends the field with Down; the end stop
             // finds the click on no field and the list goes on.
             {"a click beside the list, then Esc", "click 3 10\nkey Esc", "H*", -1, 3},
             {"a click beside the list, then a number", "click 3 10\ntext 3\nkey Enter", "HAUS C", 103, 0},
             {"the arrow keys, round the list", "key Down\nkey Down\nkey Up\nkey Up\nkey Enter", "HAUS C", 103,
              0},
         }) {
        fresh();
        fresh_plan();
        list_file({"HAUS A", "HAUS B", "HAUS C", "ALT D", "ALT E"});
        memory_clipboard().set_text(c.clipboard);
        const Chosen got = choose(3, c.steps);
        EXPECT_EQ(got.name, c.name) << c.what;
        EXPECT_EQ(got.number, c.number) << c.what;
        EXPECT_EQ(got.exit_code, c.exit_code) << c.what;
        EXPECT_EQ(find_unit(kSearchListUnit), nullptr) << c.what;
    }
}

TEST_F(PosssTest, MoreThanFifteenMatchesScroll) {
    struct Case {
        const char* what;
        std::string steps;
        std::string name;
    };
    std::string downs;
    for (int32_t k = 1; k <= 18; ++k) downs += "key Down\n";
    for (const Case& c : std::vector<Case>{
             // Down on the last line scrolls by one; the highlight stays on
             // its entry, so every second Down from there scrolls.
             {"the arrow keys", downs + "key Enter", "POS 17"},
             {"the down arrow of the bar", "click 22 76\nclick 22 76\nclick 22 76\nclick 22 62", "POS 18"},
             {"down and up again", "click 22 76\nclick 22 76\nclick 8 76\nclick 8 62", "POS 2"},
             // Beside the thumb the list pages by half its lines, up to the
             // last page; beyond it nothing moves.
             {"paging", "click 20 76\nclick 20 76\nclick 20 76\nclick 22 62", "POS 20"},
         }) {
        fresh();
        fresh_plan();
        std::vector<std::string> names;
        for (int32_t k = 1; k <= 20; ++k) names.push_back("POS " + std::to_string(k));
        list_file(names);
        int32_t polls = 0;
        const Chosen got = choose(20, c.steps, 5, [&] {
            ++polls;
            EXPECT_EQ(cells(8, 58, 18), " POS 1            ");
            EXPECT_EQ(cells(22, 58, 18), " POS 15           ");
            EXPECT_EQ(cell(22, 76).ch, 0x19);  // the down arrow of the bar
            if (polls == 1 && c.steps == downs + "key Enter") {
                EXPECT_TRUE(write_png(*surface(), kBuild / "pictures" / "search_list_scrolling.png"));
            }
        });
        EXPECT_EQ(polls, 1) << c.what;
        EXPECT_EQ(got.exit_code, 0) << c.what;
        EXPECT_EQ(got.name, c.name) << c.what;
        EXPECT_EQ(got.number, 100 + std::stoi(c.name.substr(4))) << c.what;
    }
}

TEST_F(PosssTest, ACountBeyondTheListFileShowsBlankLinesThatChooseNothing) {
    for (const int32_t count : {5, 100000, INT32_MAX}) {
        fresh();
        fresh_plan();
        list_file({"HAUS A", "HAUS B", "HAUS C"});
        const int32_t col = count > kSearchListLines ? 58 : 59;
        const Chosen blank = choose(count, "click 12 62", 5, [col] {
            EXPECT_EQ(cells(10, col, 18), " HAUS C           ");
            EXPECT_EQ(cells(11, col, 18), std::string(18, ' '));
        });
        EXPECT_EQ(blank.exit_code, 1) << count;
        EXPECT_EQ(blank.name, "") << count;
        EXPECT_EQ(blank.number, 0) << count;
        list_file({"HAUS A", "HAUS B", "HAUS C"});
        const Chosen third = choose(count, "text 3\nkey Enter");
        EXPECT_EQ(third.name, "HAUS C") << count;
    }
    // The list holds no more than the 200 positions of a plan.
    fresh();
    fresh_plan();
    list_file({"HAUS A"});
    const Chosen none = choose(INT32_MAX, "key Esc", 5, [] { EXPECT_EQ(mpull.total, 200); });
    EXPECT_EQ(none.exit_code, 3);
}

TEST_F(PosssTest, NoMatchShowsNoListAndTheBatchChoiceKeepsItsFile) {
    list_file({"HAUS A"});
    const Chosen none = choose(0, "");
    EXPECT_EQ(none.exit_code, 0);
    EXPECT_EQ(none.name, "H*");
    EXPECT_EQ(none.number, -1);
    EXPECT_NE(cells(7, 58, 20), "Gefundene Positionen");
    EXPECT_EQ(find_unit(kSearchListUnit), nullptr);

    list_file({"HAUS A"});
    const Chosen batch = choose(1, "text 1\nkey Enter", search_menu_batch);
    EXPECT_EQ(batch.name, "HAUS A");
    EXPECT_NE(find_unit(kSearchListUnit), nullptr);
}

TEST_F(PosssTest, TheSearchFindsTheChosenPositionOfThePlan) {
    plan();
    load();
    script("text 2\nkey Enter");
    int32_t count = 0, number = 0, nav = -1;
    Text<16> name("HAUS*");
    Posss(count, name, number, 0, 1, 5, 0, Text<5>("Q.407"), nav);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(nav, 0);
    EXPECT_EQ(name, "HAUS E");
    EXPECT_EQ(number, 6);
    // A pattern that matches nothing: no list, the pattern stays.
    name = Text<16>("KELLER*");
    Posss(count, name, number, 0, 1, 5, 0, Text<5>("Q.407"), nav);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(nav, 0);
    EXPECT_EQ(name, "KELLER*");
}

}  // namespace
}  // namespace kalon1_test
