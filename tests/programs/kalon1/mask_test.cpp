// The position menu: the choices and the states they return, leaving
// KALON1, a new position, a change, the output of a position, the release
// of a position left in its input, and the copy panel and the listing box.
#include "programs/kalon1/mask.h"

#include <string>
#include <vector>

#include "framework/files/progend.h"
#include "framework/project/posstore.h"
#include "framework/project/progentry.h"
#include "incl/commal.h"
#include "incl/kalon1.h"
#include "incl/mpull.h"
#include "platform/qwin/png.h"
#include "platform/qwin/screen.h"
#include "menu_fixture.h"
#include "programs/kalon1/kalo1.h"
#include "programs/thermal/workfile.h"

namespace kalon1_test {
namespace {

using MaskTest = MenuTest;

// Choices 5 and 6 are the program entries; 7 to 99 come back as choice + 4,
// which the main program answers with the menu again.
TEST_F(MaskTest, ChoicesReturnTheirStates) {
    const struct {
        const char* keys;
        int32_t state;
        std::vector<std::string> chained;
    } cases[] = {
        {"text 5\nkey Enter", 9, {}},
        {"text 6\nkey Enter", 10, {}},
        // Esc then leaves the menu as from a fresh choice.
        {"text 7\nkey Enter\nkey Esc", 1, {"ENDE"}},
        {"text 99\nkey Enter\nkey Esc", 1, {"ENDE"}},
    };
    for (const auto& c : cases) {
        fresh_menu();
        script(c.keys);
        run_mask();
        EXPECT_EQ(kalon1.menu_state, c.state) << c.keys;
        EXPECT_EQ(chained_, c.chained) << c.keys;
    }
}

TEST_F(MaskTest, TheMenuShowsTheProgramEntriesAndTheFooters) {
    comdru.footer[0] = Text<80>("Fusszeile eins");
    script("");
    bool seen = false;
    peek_after(0, [&seen] {
        seen = true;
        EXPECT_EQ(cells(21, 3, 14), "Fusszeile eins");
        save_picture("kalon1_menu");
        EXPECT_EQ(mpull.display[4].view().substr(0, 28), " Datenbank                 5");
        EXPECT_EQ(mpull.display[5].view().substr(0, 28), " W\x84rmebedarfsausweis       6");
        EXPECT_EQ(mpull.list_size, 6);
        EXPECT_EQ(mpull.selection[4], 2801);
    });
    run_mask();
    EXPECT_TRUE(seen) << "the menu's field was not reached";
}

// Esc on the choice leaves KALON1 with "ENDE"; the batch control file and
// "LPOSN" are written unless the project is write-protected.
TEST_F(MaskTest, EscLeavesKalon1) {
    for (int32_t protect : {0, 1}) {
        fresh_menu();
        omni_.set_result("Is_Projekt_Schreibgeschuzt", protect);
        script("key Esc");
        run_mask();
        EXPECT_EQ(chained_, std::vector<std::string>{"ENDE"}) << protect;
        EXPECT_EQ(stapcom_written(), protect == 0) << protect;
        EXPECT_EQ(fs::exists(plan_folder() / "LPOSN"), protect == 0) << protect;
        if (protect == 0) {
            EXPECT_EQ(stapcom_line(22), "1");  // the batch mode: the menu state
        }
        const std::vector<OmniCall> calls = omni_.calls("Is_Projekt_Schreibgeschuzt");
        ASSERT_FALSE(calls.empty());
        EXPECT_NE(calls.back().args[0].find("plann1"), std::string::npos);
    }
}

// A write-protected project keeps the menu on its choice (tested with
// "plann"); leaving then chains at once (tested with "plann1").
TEST_F(MaskTest, AWriteProtectedProjectTakesNoChoice) {
    omni_.set_result("Is_Projekt_Schreibgeschuzt", 1);
    script("text 5\nkey Enter\nkey Esc");
    run_mask();
    EXPECT_EQ(chained_, std::vector<std::string>{"ENDE"});
    const std::vector<OmniCall> calls = omni_.calls("Is_Projekt_Schreibgeschuzt");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[0].substr(calls[0].args[0].size() - 5), "plann");
    EXPECT_FALSE(stapcom_written());
}

TEST_F(MaskTest, ANewPositionTakesTheFirstFreeNumber) {
    put(1, Pos{"ALT"});
    kalon1.input_step = 2;
    script("text 1\nkey Enter\ntext NEU\nkey Enter\nkey Enter");
    run_mask();
    EXPECT_EQ(kalon1.menu_state, 1);
    EXPECT_EQ(compos.number, 2);
    EXPECT_EQ(compos.name.view(), "NEU             ");
    EXPECT_EQ(compos.file_flags.view(), "10000000000000000000");
    EXPECT_EQ(kalon1.input_step, 0);
    EXPECT_GT(fs::file_size(work() / "arbi"), 0u);
    EXPECT_EQ(handover_line(5).find_first_not_of(' '), handover_line(5).find('1'));
    EXPECT_EQ(handover_line(19).find_first_not_of(' '), std::string::npos);  // no position path
    EXPECT_TRUE(chained_.empty());
    // Nothing in the plan yet: the store writes the record.
    EXPECT_EQ(plan_column(2, 346, 16), std::string(16, ' '));
}

// A name in use is refused with message -101; a number that another run
// took meanwhile is refused the same way before anything is written.
TEST_F(MaskTest, ANewNameInUseOrANumberTakenMeanwhileIsRefused) {
    put(1, Pos{"ALT"});
    script("text 1\nkey Enter\ntext ALT\nkey Enter\nbox ok\nkey Esc\nkey Esc");
    run_mask();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(chained_, std::vector<std::string>{"ENDE"});
    EXPECT_EQ(fs::file_size(work() / "arbi"), 0u);

    fresh_menu();
    script("text 1\nkey Enter\ntext NEU\nkey Enter\nkey Enter\nbox ok\nkey Esc\nkey Esc");
    // After the name screen loaded the plan, another run takes position 1.
    bool taken = false;
    peek_after(2, [this, &taken] {
        put(1, Pos{"FREMD"});
        taken = true;
    });
    run_mask();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(boxes().empty());
    EXPECT_EQ(fs::file_size(work() / "arbi"), 0u);
    EXPECT_EQ(chained_, std::vector<std::string>{"ENDE"});
}

// A name with "*" or "?" can name no new position nor the target of a copy:
// the screen stays on its field and nothing is taken or written.
TEST_F(MaskTest, AWildcardNamesNoNewPositionAndNoCopy) {
    for (const char* keys : {"text 1\nkey Enter\ntext W*\nkey Enter\nkey Enter\nkey Esc\nkey Esc",
                             "text 1\nkey Enter\ntext ?\nkey Enter\nkey Enter\nkey Esc\nkey Esc",
                             "text 2\nkey Enter\ntext WAND\nkey Enter\nkey Down\ntext J\nkey Enter\ntext K*\nkey Enter\n"
                             "key Enter\nkey Esc\nkey Esc\nkey Esc"}) {
        fresh_menu();
        put(1, Pos{"WAND", "Q.407", "10100010000000000000"});
        const std::string plan_before = testfiles::slurp(plan_folder() / "PLANN");
        script(keys);
        run_mask();
        EXPECT_EQ(chained_, std::vector<std::string>{"ENDE"}) << keys;
        EXPECT_EQ(fs::file_size(work() / "arbi"), 0u) << keys;
        EXPECT_EQ(compos.number, 0) << keys;
        EXPECT_EQ(testfiles::slurp(plan_folder() / "PLANN").substr(400), plan_before.substr(400)) << keys;
    }
}

// Leaving KALON1 writes the batch control file, which the installation
// holds: without it the program ends as a failure with Openan's message,
// and the plan stays as it was.
TEST_F(MaskTest, LeavingWithoutTheBatchControlFileEndsAsAFailure) {
    put(1, Pos{"WAND"});
    const std::string plan_before = testfiles::slurp(plan_folder() / "PLANN");
    fs::remove(work() / "STAPCOM");
    script("key Esc");
    int32_t code = -1;
    try {
        Mask();
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, kExitFailure);
    EXPECT_TRUE(chained_.empty());
    ASSERT_EQ(omni_.count("Error_Message_Openan"), 1u);
    EXPECT_NE(omni_.calls("Error_Message_Openan")[0].args.at(0).find("STAPCOM"), std::string::npos);
    EXPECT_EQ(testfiles::slurp(plan_folder() / "PLANN"), plan_before);
}

// Leaving the input at once (Esc): the question only after a step was
// entered, the save only when confirmed, and the claim of the record given
// back when it still names this user.
TEST_F(MaskTest, LeavingAPositionReleasesIt) {
    const struct {
        int32_t step, answer, saves;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    for (const auto& c : cases) {
        fresh_menu();
        put(1, Pos{"ALT"});  // claimed by "tester"
        ASSERT_EQ(plan_column(1, 96, 6), "tester");
        compos.number = 1;
        kalon1.navigation = 3;
        kalon1.input_step = c.step;
        answer_ = c.answer;
        script("key Esc");
        run_mask();
        EXPECT_EQ(saves_, c.saves) << c.step << c.answer;
        EXPECT_EQ(omni_.count("UnLockPosition"), 1u);
        EXPECT_EQ(plan_column(1, 96, 6), "      ") << c.step << c.answer;
        omni_.clear();
    }
    // Another user's claim stays.
    fresh_menu();
    Pos other{"ALT"};
    put(1, other);
    omni_.user_name = "jemand";
    compos.number = 1;
    kalon1.navigation = 3;
    script("key Esc");
    run_mask();
    EXPECT_EQ(plan_column(1, 96, 6), "tester");
}

// Going back from the first input step of a new position shows its
// description again; going back from there shows its name screen.
TEST_F(MaskTest, GoingBackShowsTheDescriptionAgain) {
    const struct {
        int32_t editor;
        const char* keys;
        int32_t state;
        std::vector<std::string> chained;
    } cases[] = {
        {1, "", 1, {}},
        {5, "key Esc\nkey Esc", 1, {"ENDE"}},
    };
    for (const auto& c : cases) {
        fresh_menu();
        int32_t edited = 0;
        posstore_hooks().description_editor = [&edited, &c](Description&) {
            ++edited;
            return c.editor;
        };
        testfiles::spit(work() / "arb16", "alt");
        compos.name = Text<16>("NEU");
        compos.number = 3;
        kalon1.menu_state = 1;
        kalon1.navigation = 5;
        script(c.keys);
        run_mask();
        EXPECT_EQ(edited, 1) << c.editor;
        EXPECT_EQ(kalon1.menu_state, c.state) << c.editor;
        EXPECT_EQ(chained_, c.chained) << c.editor;
        EXPECT_EQ(fs::exists(work() / "arb16"), c.editor == 5) << c.editor;
        EXPECT_EQ(compos.number, 3);
    }
}

TEST_F(MaskTest, AChangeTakesThePositionAndFetchesItsDescription) {
    put(1, Pos{"WAND", "Q.407", "10100010000000000000"});
    testfiles::spit(plan_folder() / "dat0001.000", "Beschreibung der Wand\r\n");
    omni_.user_name = "ich";
    Pos mine{"WAND", "Q.407", "10100010000000000000"};
    std::string rec = record_of(mine);
    rec.replace(95, 6, "      ");
    plan_.replace(0, 400, rec);
    write_plan();
    // A work file left from another position is not taken for this one's.
    testfiles::spit(work() / "arb1", "von einer anderen Position");
    script("text 2\nkey Enter\ntext WAND\nkey Enter\nkey PgDn\nkey Enter");
    run_mask();
    EXPECT_FALSE(fs::exists(work() / "arb1"));
    EXPECT_EQ(kalon1.menu_state, 3);
    EXPECT_EQ(compos.number, 1);
    EXPECT_EQ(compos.file_flags.view().substr(0, 7), "1000000");
    EXPECT_GT(fs::file_size(work() / "arbi"), 0u);
    // The claim is written with the plan table.
    EXPECT_EQ(plan_column(1, 96, 3), "ich");
    EXPECT_EQ(testfiles::slurp(work() / "arb0").substr(0, 21), "Beschreibung der Wand");
    EXPECT_FALSE(skd_pos.on(plan_loaded));
}

// A copy: the first free number, blank titles, the source's description,
// file flags 3 and 7 "0", and both plan slots given back; the source keeps
// its record.
TEST_F(MaskTest, ACopyGetsTheFirstFreeNumber) {
    put(1, Pos{"WAND", "Q.407", "10100010000000000000"});
    testfiles::spit(plan_folder() / "dat0001.000", "Beschreibung der Wand\r\n");
    script("text 2\nkey Enter\ntext WAND\nkey Enter\nkey Down\ntext J\nkey Enter\ntext KOPIE\nkey Enter\nkey Enter");
    peek_after(10, [] {
        EXPECT_EQ(cells(12, 5, 11), "Quelle:    ");
        save_picture("kalon1_copy");
    });
    run_mask();
    EXPECT_EQ(kalon1.menu_state, 3);
    EXPECT_EQ(compos.number, 2);
    EXPECT_EQ(compos.name.view(), "KOPIE           ");
    EXPECT_TRUE(compos.title1.blank());
    EXPECT_TRUE(compos.title2.blank());
    EXPECT_EQ(compos.file_flags.view().substr(0, 7), "1000000");
    EXPECT_EQ(testfiles::slurp(work() / "arb0").substr(0, 21), "Beschreibung der Wand");
    EXPECT_FALSE(skd_pos.on(plan_loaded));
    EXPECT_EQ(plan_column(1, 96, 6), "tester");
    EXPECT_EQ(plan_column(2, 346, 16), std::string(16, ' '));
}

// A name with "*" or "?" opens the search list; its choice is the name.
TEST_F(MaskTest, AWildcardOpensTheSearchList) {
    put(1, Pos{"WAND", "Q.407", "10100010000000000000"});
    std::string asked;
    mask_hooks().search_list = [&asked](int32_t&, Text<16>& name, int32_t& number, int32_t&, int32_t state,
                                        const Text<5>&, int32_t& nav) {
        asked = std::string(name.view()) + std::to_string(state);
        name = Text<16>("WAND");
        number = 1;
        nav = 0;
    };
    const struct {
        const char* keys;
        const char* asked;
    } cases[] = {
        {"text 2\nkey Enter\ntext W*\nkey Enter\nkey PgDn\nkey Enter", "W*              3"},
        // After the choice editing goes on at the copy switch: a copy.
        {"text 2\nkey Enter\ntext W*\nkey Enter\ntext J\nkey Enter\ntext KOPIE\nkey Enter\nkey Enter",
         "W*              3"},
        // The list button right of the field puts "*" into it.
        {"text 2\nkey Enter\nclick 6 35\nkey Enter\nkey PgDn\nkey Enter", "*               3"},
    };
    for (const auto& c : cases) {
        fresh_menu();
        put(1, Pos{"WAND", "Q.407", "10100010000000000000"});
        asked.clear();
        const bool copies = std::string_view(c.keys).find("KOPIE") != std::string_view::npos;
        script(c.keys);
        run_mask();
        EXPECT_EQ(asked, c.asked) << c.keys;
        EXPECT_EQ(kalon1.menu_state, 3) << c.keys;
        EXPECT_EQ(compos.name.view(), copies ? "KOPIE           " : "WAND            ") << c.keys;
    }
}

TEST_F(MaskTest, AnUnknownNameOnTheChangeScreenIsNotFound) {
    script("text 2\nkey Enter\ntext FEHLT\nkey Enter\nbox ok\nkey Esc\nkey Esc");
    run_mask();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(chained_, std::vector<std::string>{"ENDE"});
    EXPECT_FALSE(skd_pos.on(plan_loaded));
}

// The output of a position: with a current listing (file flag 3) the
// program chains "OUTQ"; without one the menu returns state 5 for the
// listing of the input. Both write the batch control file.
TEST_F(MaskTest, TheOutputOfAPosition) {
    const struct {
        const char* flags;
        int32_t state;
        std::vector<std::string> chained;
    } cases[] = {
        {"10100000000000000000", 7, {"OUTQ"}},
        {"10000000000000000000", 5, {}},
    };
    for (const auto& c : cases) {
        fresh_menu();
        set(1, Pos{"WAND", "Q.407", c.flags});
        plan_[295] = '\x01';  // title 2 with a control character
        write_plan();
        script("text 4\nkey Enter\ntext WAND\nkey Enter\nkey Enter");
        run_mask();
        EXPECT_EQ(handover_line(19).substr(0, 10), "KALON1.EXE") << c.flags;
        EXPECT_EQ(handover_line(7).find_first_not_of(' '), std::string::npos) << c.flags;
        EXPECT_EQ(handover_line(6).substr(0, 7), "Titel 1") << c.flags;
        EXPECT_EQ(kalon1.menu_state, c.state) << c.flags;
        EXPECT_EQ(chained_, c.chained) << c.flags;
        EXPECT_TRUE(stapcom_written());
        EXPECT_EQ(stapcom_line(22), std::to_string(c.state)) << c.flags;
        EXPECT_EQ(stapcom_line(25), "1") << c.flags;  // the position number
        EXPECT_TRUE(fs::exists(plan_folder() / "LPOSN"));
    }
    // A position marked as temporarily saved is not offered.
    fresh_menu();
    put(1, Pos{"WAND", "Q.407", "10100000000000000000", "    1"});
    script("text 4\nkey Enter\ntext WAND\nkey Enter\nbox ok\nkey Esc\nkey Esc");
    run_mask();
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(chained_, std::vector<std::string>{"ENDE"});
}

TEST_F(MaskTest, TheCopyPanelAndTheListingBox) {
    fs::copy_file(kBuild / "seed" / "install" / "SKELDAU" / "P1W" / "KLNMAS.MSK", work() / "KLNMAS.MSK",
                  fs::copy_options::overwrite_existing);
    Mask0(5, 11, Text<16>("WAND"), Text<50>("Kopie"), Text<50>(), Text<50>(), Text<80>("Quelle:    "),
          Text<80>());
    // "Kopie": L = 5, from column 17 - 2 = 15 of the panel.
    EXPECT_EQ(cells(11, 5, 34), " -------------Kopie ------------- ");
    EXPECT_EQ(cells(12, 5, 27), "Quelle:    WAND            ");
    compos.name = Text<16>("WAND");
    int32_t counter = 0;
    Listwin(Text<12>("KLNMAS.MSK"), 250, Text<25>("      Eingabedaten       "), counter);
    EXPECT_EQ(counter, 1);
    counter = 2;
    Listwin(Text<12>("KLNMAS.MSK"), 250, Text<25>("      Formatierung       "), counter);
    EXPECT_EQ(cells(8, 33, 4), "WAND");
    EXPECT_EQ(cells(10, 33, 25), "      Eingabedaten       ");
    EXPECT_EQ(cells(11, 33, 25), "      Formatierung       ");
    EXPECT_EQ(missing_masks_, 0);
    save_picture("kalon1_listwin");
    counter = 3;
    Listwin(Text<12>("KLNMAS.MSK"), 250, Text<25>(), counter);
    EXPECT_EQ(cells(11, 33, 25), std::string(25, ' '));
}

}  // namespace
}  // namespace kalon1_test
