// The question boxes: every key a box reads, the wrap at both ends, the
// escape answers, the width of the erase box and the screen under a box.
#include "programs/kmp/kmpbox.h"

#include <gtest/gtest.h>

#include "kmp_fixture.h"
#include "platform/win/fsys.h"

namespace kmp_test {
namespace {

using Boxes = KmpTest;

TEST_F(Boxes, EveryKeyOfTheHiddenField) {
    struct Case {
        const char* what;
        const char* steps;
        int32_t answer;
    };
    // Kmpbox2: three buttons ("Dieses" D, "Alle weiteren" A, "Abbrechen" b)
    // on row 17 from column 16, 17 columns apart.
    for (const Case& c : std::vector<Case>{
             {"Enter takes the first", "key Enter", 1},
             {"Right, Enter", "key Right\nkey Enter", 2},
             {"Down, Enter", "key Down\nkey Enter", 2},
             {"Left wraps to the last", "key Left\nkey Enter", 3},
             {"Up wraps to the last", "key Up\nkey Enter", 3},
             {"Right past the last wraps to the first", "key Right\nkey Right\nkey Right\nkey Enter", 1},
             {"Esc", "key Esc", 4},
             {"a hot key", "key alt+A", 2},
             {"a click on a button", "click 17 52", 3},
             {"PgDn changes nothing", "key PgDn\nkey Enter", 1},
         }) {
        fresh_screen();
        kmp_reset();
        int32_t answer = 0;
        run_screen(c.steps, {}, [&] { Kmpbox2(Text<23>("WAND NORD"), answer); });
        EXPECT_EQ(answer, c.answer) << c.what;
    }
}

TEST_F(Boxes, EscapeAnswersAndTheCopyQuestion) {
    int32_t answer = 0;
    run_screen("key Esc", {}, [&] { Kmpbox(Text<23>("WAND NORD"), answer, 1); });
    EXPECT_EQ(answer, 3);
    run_screen("key Esc", {}, [&] { Kmpfrag(Text<23>("WAND NORD"), answer); });
    EXPECT_EQ(answer, 5);
    run_screen("key Left\nkey Enter", {{1, [&] { save_picture("kmp_collision_box"); }}},
               [&] { Kmpfrag(Text<23>("WAND NORD"), answer); });
    EXPECT_EQ(answer, 4);
}

TEST_F(Boxes, TheEraseBoxWidensForALongName) {
    // Mask 130's line 1 is 17 characters: a name of 4 keeps 28 columns
    // (from column 26), one of 9 makes 17 + 9 + 4 = 30 (from 25), one of
    // 23 makes 44 (from 18).
    struct Case {
        const char* name;
        int32_t left;
    };
    for (const Case& c : std::vector<Case>{{"WAND", 26}, {"WAND NORD", 25}, {"12345678901234567890123", 18}}) {
        fresh_screen();
        kmp_reset();
        int32_t answer = 0;
        run_screen("key Enter", {{0, [&] {
                                      // The window's first column is colour 2 on
                                      // the row under the top edge.
                                      EXPECT_EQ(cell(12, c.left - 1).bg, -1) << c.name;
                                      EXPECT_EQ(cell(12, c.left).bg, 2) << c.name;
                                  }}},
                   [&] { Kmpbox(Text<23>(c.name), answer, 1); });
        EXPECT_EQ(answer, 1);
    }
}

TEST_F(Boxes, ThePrintAllQuestion) {
    struct Case {
        const char* steps;
        int32_t answer;
    };
    for (const Case& c : std::vector<Case>{{"key Enter", 1},
                                           {"key Esc", 0},
                                           {"key PgUp\ntext NEIN\nkey Enter\nkey Enter", 0},
                                           {"key PgUp\nkey Esc", 0}}) {
        fresh_screen();
        kmp_reset();
        int32_t answer = -1;
        run_screen(c.steps, {{0, [&] { save_picture("kmp_print_all"); }}}, [&] { Kmpalle(answer); });
        EXPECT_EQ(answer, c.answer) << c.steps;
    }
}

TEST_F(Boxes, TheSecondBoxPutsTheScreenBackAndDeletesItsSlotFile) {
    testfiles::spit(drive_.root() / "window3.tmp", "x");
    testfiles::spit(drive_.root() / "window3.dat", "x");
    Fnw(20, 16, 5, "UNTER");
    int32_t answer = 0;
    run_screen("key Enter", {}, [&] { Kmpbox2(Text<23>("A"), answer); });
    EXPECT_EQ(cells(16, 20, 5), "UNTER");
    EXPECT_FALSE(fs::exists(drive_.root() / "window3.tmp"));
    EXPECT_TRUE(fs::exists(drive_.root() / "window3.dat"));
    Delwin(10);  // no slot file for a number of two digits
}

}  // namespace
}  // namespace kmp_test
