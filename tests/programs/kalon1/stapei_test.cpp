// The batch choice: the screen of mask 44 (the name of the current
// position, the run modes and the page fields of run mode 1), the refusals,
// and the run with its batch list, print parameters, page values, batch
// control file, "LPOSN", hand-over file, work files and chain.
#include "programs/kalon1/stapei.h"

#include <string>
#include <vector>

#include "framework/files/units.h"
#include "incl/comdru.h"
#include "programs/kalon1/posss.h"
#include "menu_fixture.h"
#include "programs/kalon1/vypis.h"

namespace kalon1_test {
namespace {

class BatchTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        fresh_batch();
    }
    void fresh_batch() {
        fresh_menu();
        commal.program_table[1] = Text<12>("KALON2.EXE");
        compos.program_title = Text<50>("Waermeschutznachweis");
        kalon1.menu_state = 4;
    }
    // The batch screen on its own, as the menu runs it.
    bool run_screen() {
        int32_t status = 0;
        bool handed_on = false;
        try {
            handed_on = Stapeiqw(status);
        } catch (const ProgramExit& e) {
            ADD_FAILURE() << "the program ended with " << e.code;
        }
        return handed_on;
    }
    // The current position: record n of the plan named as the position
    // state holds it.
    void current(int32_t n, const Pos& p) {
        put(n, p);
        compos.number = n;
        compos.name = Text<16>(p.name);
        compos.type = Text<5>(p.type);
    }
    std::vector<std::string> box_titles() const {
        std::vector<std::string> out;
        for (const ShellEvent& e : shell_.events())
            if (e.type == ShellEvent::Type::box) out.push_back(e.title);
        return out;
    }
    // Emphasised: the button face of the current run mode.
    static bool emphasised(int32_t row) { return cell(row, 17).bg == 13; }
};

TEST(BatchHelpers, VypisHandsOutARequestOnceAndIrrComparesIntegers) {
    const struct {
        int32_t request, returned, request_after, flag_after;
    } cases[] = {
        {0, 0, 0, 1}, {1, 1, 0, 2}, {2, 2, 0, 2}, {3, 3, 0, 2}, {4, 0, 4, 1}, {-1, 0, -1, 1},
    };
    for (const auto& c : cases) {
        int32_t request = c.request, flag = 1;
        EXPECT_EQ(Vypis(request, flag), c.returned) << c.request;
        EXPECT_EQ(request, c.request_after) << c.request;
        EXPECT_EQ(flag, c.flag_after) << c.request;
    }
    EXPECT_EQ(Irr(2, 2), 1);
    EXPECT_EQ(Irr(2, 1), 0);
    EXPECT_EQ(Irr(-3, -3), 1);
}

// The screen opens in run mode 2 with the current position's name when the
// position is KALON1's and not marked as temporarily saved; without the
// page fields.
TEST_F(BatchTest, TheScreenOpensOnTheCurrentPositionInRunModeTwo) {
    const struct {
        Pos pos;
        const char* shown;
    } cases[] = {
        {Pos{"WAND"}, "WAND            "},
        {Pos{"WAND", "Q.407", "10000000000000000000", "    1"}, "                "},
        {Pos{"WAND", "Q.999"}, "                "},
    };
    for (const auto& c : cases) {
        fresh_batch();
        current(1, c.pos);
        script("key Esc");
        EXPECT_FALSE(run_screen());
        EXPECT_EQ(cells(6, 15, 16), c.shown) << c.pos.marker << c.pos.type;
        EXPECT_EQ(cells(8, 15, 24), " Stapellauf starten  \xAF  ");
        EXPECT_TRUE(emphasised(13));
        EXPECT_FALSE(emphasised(11));
        EXPECT_EQ(cells(16, 15, 25), std::string(25, ' '));
        EXPECT_EQ(cells(18, 15, 25), std::string(25, ' '));
        EXPECT_FALSE(skd_pos.on(plan_loaded));
        EXPECT_TRUE(chained_.empty());
        EXPECT_EQ(missing_masks_, 0);
    }
    const std::vector<OmniCall> pages = omni_.calls("RW_Page_dbs");
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages[0].args[0], "1");
}

// Run mode 1 shows the page switch, and the first page number only while
// the switch is 1; going into or out of run mode 1 draws the fields again.
TEST_F(BatchTest, RunModeOneShowsThePageFields) {
    const struct {
        const char* keys;
        int32_t page_switch;
        bool switch_shown, number_shown;
        int32_t emphasised_row;
    } cases[] = {
        {"key alt+2\nkey Esc", 1, true, true, 12},
        {"key alt+2\nkey Esc", 0, true, false, 12},
        {"key alt+2\nkey alt+1\nkey Esc", 1, false, false, 11},
        {"key alt+2\nkey alt+3\nkey Esc", 1, false, false, 13},
        // From the end stop (row 25) editing goes on there.
        {"key PgDn\nkey alt+2\nkey Esc", 1, true, true, 12},
    };
    for (const auto& c : cases) {
        fresh_batch();
        current(1, Pos{"WAND"});
        omni_.page_switch = c.page_switch;
        omni_.page_number = 7;
        script(c.keys);
        EXPECT_FALSE(run_screen());
        EXPECT_EQ(cells(16, 15, 14) == "Seitennummern:", c.switch_shown) << c.keys << c.page_switch;
        EXPECT_EQ(cells(18, 15, 17) == "Erste Seitenzahl:", c.number_shown) << c.keys << c.page_switch;
        if (c.number_shown) {
            EXPECT_EQ(cells(18, 33, 4), "   7");
            save_picture("kalon1_batch_mode1");
        }
        if (!c.switch_shown) {
            EXPECT_EQ(cells(16, 15, 25), std::string(25, ' ')) << c.keys;
        }
        if (!c.number_shown) {
            EXPECT_EQ(cells(18, 15, 25), std::string(25, ' ')) << c.keys;
        }
        EXPECT_TRUE(emphasised(c.emphasised_row)) << c.keys;
        EXPECT_EQ(missing_masks_, 0);
    }
}

// A position that is not there, not KALON1's, marked as temporarily saved
// or without data is refused with its message; the name field is edited
// again. The start button tests the name once more.
TEST_F(BatchTest, ARefusedPositionIsNamedInAMessage) {
    const std::string gone = "Position nicht verfügbar.";
    const std::string empty = "Die Position hat keine Daten.";
    const struct {
        Pos pos;
        const char* keys;
        std::string message;
    } cases[] = {
        {Pos{"WAND"}, "text FEHLT\nkey Enter\nbox ok\nkey Esc", gone},
        {Pos{"WAND", "Q.407", "10000000000000000000", "    1"}, "text WAND\nkey Enter\nbox ok\nkey Esc", gone},
        {Pos{"WAND", "Q.999"}, "text WAND\nkey Enter\nbox ok\nkey Esc", gone},
        {Pos{"WAND", "Q.407", "00000000000000000000"}, "text WAND\nkey Enter\nbox ok\nkey Esc", empty},
    };
    for (const auto& c : cases) {
        fresh_batch();
        put(1, c.pos);
        script(c.keys);
        EXPECT_FALSE(run_screen());
        EXPECT_EQ(boxes(), std::vector<std::string>{c.message}) << c.keys;
        EXPECT_EQ(box_titles(), std::vector<std::string>{"Fehler"});
        EXPECT_TRUE(chained_.empty());
    }
    // The current position without data, started at once.
    fresh_batch();
    current(1, Pos{"WAND", "Q.407", "00000000000000000000"});
    script("click 8 16\nbox ok\nkey Esc");
    EXPECT_FALSE(run_screen());
    EXPECT_EQ(boxes(), std::vector<std::string>{empty});
    EXPECT_FALSE(emphasised(8));
    EXPECT_TRUE(chained_.empty());
    EXPECT_FALSE(fs::exists(work() / "STAP"));
}

// A name with "*" or the list button opens the search list of the batch
// choice on the list file the screen holds open; the choice is tested as a
// typed name.
TEST_F(BatchTest, AWildcardOrTheListButtonOpensTheSearchList) {
    std::string asked;
    bool open = false;
    mask_hooks().search_list = [&](int32_t&, Text<16>& name, int32_t& number, int32_t&, int32_t state,
                                   const Text<5>&, int32_t& nav) {
        asked = name.trimmed() + " " + std::to_string(state);
        open = find_unit(kSearchListUnit) != nullptr;
        name = Text<16>("WAND");
        number = 1;
        nav = 0;
    };
    for (const char* keys : {"text W*\nkey Enter\nkey Esc", "click 6 35\nkey Esc"}) {
        fresh_batch();
        put(1, Pos{"WAND"});
        asked.clear();
        open = false;
        script(keys);
        EXPECT_FALSE(run_screen());
        EXPECT_EQ(asked, std::string(keys[0] == 't' ? "W*" : "*") + " 4") << keys;
        EXPECT_TRUE(open) << keys;
        EXPECT_EQ(cells(6, 15, 16), "WAND            ") << keys;
        EXPECT_EQ(find_unit(kSearchListUnit), nullptr) << keys;
    }
}

// The button width comes from the mask: kept within 3 to 25, so that the
// start button's arrow (at width - 2) lies in its text.
TEST_F(BatchTest, TheButtonWidthOfTheMaskIsKeptInItsText) {
    const struct {
        const char* width;
        int32_t arrow_col;
    } cases[] = {{"0", 15}, {"3", 15}, {"24", 36}, {"99", 37}};
    const std::string mask = testfiles::slurp(kHorzMsk);
    const std::string header = "\r\n 0 0 8 24\r\n";
    ASSERT_NE(mask.find(header), std::string::npos);
    for (const auto& c : cases) {
        fresh_batch();
        std::string m = mask;
        m.replace(m.find(header), header.size(), std::string("\r\n 0 0 8 ") + c.width + "\r\n");
        testfiles::spit(drive_.root() / "SKELDAU" / "HORZ.MSK", m);
        script("key Esc");
        EXPECT_FALSE(run_screen());
        EXPECT_EQ(cells(8, c.arrow_col, 1), "\xAF") << c.width;
    }
}

// The batch list: 60 records of 36 bytes; record 1 the position, ending in
// 6 blanks and a zero byte; the others free.
std::string expected_batch_list(const std::string& name, const std::string& number) {
    std::string first = name + std::string(16 - name.size(), ' ') + "Q.407" + number + "   0" + std::string(6, ' ');
    first.push_back('\0');
    std::string out = first;
    for (int i = 2; i <= 60; ++i) out += std::string(16, 'x') + "xxxxx" + "xxxx" + std::string(11, ' ');
    return out;
}

// Choice 3 of the menu: a run in each run mode writes the batch list, the
// print parameters of the mode, the batch control file in batch mode 4,
// "LPOSN" and the hand-over file of the chosen position, and chains to
// KALON2.
TEST_F(BatchTest, ARunHandsThePositionToTheBatchProgram) {
    const struct {
        const char* keys;
        int32_t slot3, lists;
        bool pages_written;
    } cases[] = {
        {"text 3\nkey Enter\ntext WAND\nkey Enter\nkey alt+1\nkey Enter", 2, 0, false},
        {"text 3\nkey Enter\nkey alt+2\ntext WAND\nkey Enter\ntext J\nkey Enter\ntext 12\nkey Enter\nkey Enter", 0, 1,
         true},
        {"text 3\nkey Enter\ntext WAND\nkey Enter\nkey Enter", 1, 1, false},
    };
    for (const auto& c : cases) {
        fresh_batch();
        current(1, Pos{"ALT", "Q.999"});  // not offered: the name field starts blank
        put(3, Pos{"WAND"});
        testfiles::spit(plan_folder() / "dat0003.001", "Daten der Wand");
        testfiles::spit(work() / "arb1", "Daten der alten Position");
        comdru.batch_value[1] = 5;
        kalon1.input_step = 2;  // of a position left before
        script(c.keys);
        run_mask();
        EXPECT_EQ(chained_, std::vector<std::string>{"KALON2.EXE"}) << c.keys;
        EXPECT_EQ(testfiles::slurp(work() / "STAP"), expected_batch_list("WAND", "   3")) << c.keys;
        EXPECT_EQ(compos.number, 3);
        EXPECT_EQ(compos.name.view(), "WAND            ");
        EXPECT_EQ(kalon1.input_step, 0);
        // The work file of the position before is gone; the chosen one's
        // data file is fetched.
        EXPECT_FALSE(fs::exists(work() / "arb1"));
        const std::vector<OmniCall> copies = omni_.calls("copyf");
        ASSERT_FALSE(copies.empty());
        EXPECT_NE(copies.front().args[0].find("dat0003.001"), std::string::npos);
        EXPECT_EQ(handover_line(19).substr(0, 10), "KALON1.EXE");
        EXPECT_EQ(stapcom_line(4), std::to_string(c.slot3)) << c.keys;
        for (std::size_t line = 17; line <= 20; ++line) EXPECT_EQ(stapcom_line(line), std::to_string(c.lists));
        EXPECT_EQ(stapcom_line(22), "4");   // the batch mode
        EXPECT_EQ(stapcom_line(23), "1");   // the step counters
        EXPECT_EQ(stapcom_line(25), "3");   // the position number
        EXPECT_EQ(stapcom_line(27), c.pages_written ? "5" : "0");  // integer 2
        EXPECT_EQ(stapcom_line(34), "WAND");
        EXPECT_EQ(stapcom_line(35), "KALON1.EXE");
        EXPECT_EQ(stapcom_line(36), "Titel 1");
        EXPECT_EQ(stapcom_line(37), "Waermeschutznachweis");
        const std::string lposn = testfiles::slurp(plan_folder() / "LPOSN");
        EXPECT_NE(lposn.find("WAND"), std::string::npos);
        EXPECT_NE(lposn.find("Titel 2"), std::string::npos);
        const std::vector<OmniCall> pages = omni_.calls("RW_Page_dbs");
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back().args[0], c.pages_written ? "0" : "1") << c.keys;
        if (c.pages_written) {
            EXPECT_EQ(omni_.page_switch, 1);
            EXPECT_EQ(omni_.page_number, 12);
        }
        EXPECT_FALSE(skd_pos.on(plan_loaded));
        EXPECT_EQ(missing_masks_, 0);
    }
}

// A position whose data file 001 is not there leaves no "arb1" of another
// position behind; without "STAPCOM" the run ends as a failure.
TEST_F(BatchTest, TheRunTakesNoOtherPositionsDataAndNeedsTheControlFile) {
    put(3, Pos{"WAND"});
    testfiles::spit(work() / "arb1", "Daten der alten Position");
    script("text WAND\nkey Enter\nkey Enter");
    EXPECT_TRUE(run_screen());
    EXPECT_FALSE(fs::exists(work() / "arb1"));

    fresh_batch();
    put(3, Pos{"WAND"});
    fs::remove(work() / "STAPCOM");
    script("text WAND\nkey Enter\nkey Enter");
    int32_t status = 0, code = 0;
    try {
        Stapeiqw(status);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_NE(code, 0);
    EXPECT_TRUE(chained_.empty());
}

// Left with Esc the menu is shown again.
TEST_F(BatchTest, LeavingTheScreenShowsTheMenuAgain) {
    script("text 3\nkey Enter\nkey Esc\nkey Esc");
    run_mask();
    EXPECT_EQ(chained_, std::vector<std::string>{"ENDE"});
    EXPECT_FALSE(fs::exists(work() / "STAP"));
    EXPECT_FALSE(skd_pos.on(plan_loaded));
}

}  // namespace
}  // namespace kalon1_test
