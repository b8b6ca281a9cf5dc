/*
 * Drives the modal load transfer dialog without a screen: a script answers each showing, and
 * recorded events tell what was shown or refused. A test fills a Call, run() resets the shell,
 * loads the script and returns the outputs, and the assertions compare both. After the button, a
 * script line gives the choice (1 a reaction, 2 a fixed value), factor, value, position number and
 * the rows of support, load case and reaction, counted from 0. Shell and library are reached
 * through global pointers, so these must be set before a dialog runs. The number reader is also
 * tested directly.
 */
#include "platform/trandlg/trandlg.h"

#include <gtest/gtest.h>

#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/trandat/trandat.h"
#include "support/loads.h"

namespace {

using Fields = std::vector<std::string>;

class TrandlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_shell(&shell_);
        set_omnilib(&omni_);
    }
    // The globals point at members of this fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override {
        set_shell(nullptr);
        set_omnilib(nullptr);
    }

    // The arguments of one call.
    struct Call {
        // The sign carries the kind of transfer: positive is bound to a reaction of a position,
        // negative is a fixed value, and 0 is not yet decided.
        int32_t reference = 0;
        int32_t support = 0, load_case = 0, reaction = 0;
        double factor = 1.0, value = 0.0;
        // Three different values, so that a write to one of them shows in their sum.
        int32_t spare1 = 11, spare2 = 12, spare3 = 13;
        Text<260> path = Text<260>(std::string(testfiles::kLoadPlanFolder));
        Text<260> text = Text<260>("vorher");
        int32_t result = -1;
    };
    // Takes the arguments by value: the dialog writes into the copy, and only the returned Call
    // carries the results. The reset makes the events of each run count from 0 again.
    Call run(Call c, std::string_view script) {
        shell_.reset();
        shell_.load_script(script);
        c.result = DoModalLoadTransferDialog(c.reference, 0, c.support, c.load_case, c.reaction, c.factor, c.value,
                                             c.spare1, c.spare2, c.spare3, c.path, c.text);
        return c;
    }
    // What the dialog showed when it first opened: 0 choice, 1 factor, 2 value, 3 position, 4 to 6
    // the rows of support, load case and reaction, then the lists: 7 positions, 8 their numbers, 9
    // supports, 10 load cases, 11 reactions.
    Fields opened() const { return shell_.events().at(0).fields_in; }

    testfiles::LoadProject project_;
    HeadlessShell shell_;
    RecordingOmnilib omni_;
};

TEST_F(TrandlgTest, ListsThePositionsThatExportAndTheirReactions) {
    const Call c = run(Call{}, "dialog 901 2");
    EXPECT_EQ(c.result, 0);
    // With reference 0 the first exporting position is preselected, with row 0 in the lists after
    // it. Hv has no value but still takes up row 2.
    EXPECT_EQ(opened(), (Fields{"1", "1", "0", "3", "0", "0", "0", "3  Dach\n6  Position 6", "3\n6", "A\nB", "g\nq",
                                "Av  12.50 [kN]\nMv  3.25 [kNm]\nHv  nicht vorhanden"}));

    // A fixed value shows first for a negative reference, the position of
    // the source path for a positive one; the system's separator in numbers.
    omni_.separator = ',';
    Call fixed;
    fixed.reference = -4;
    fixed.factor = 1.5;
    fixed.value = 10.0;
    run(fixed, "dialog 901 2");
    // Kept in a variable because opened() returns a new vector at each call; begin() and end()
    // must come from the same one.
    const Fields shown = opened();
    EXPECT_EQ(Fields(shown.begin(), shown.begin() + 4), (Fields{"2", "1,5", "10", "3"}));
    Call bound;
    bound.reference = 2;
    bound.path = Text<260>(std::string(testfiles::kLoadPlanFolder) + "dat0006.017");
    run(bound, "dialog 901 2");
    // The 6 comes from the file name dat0006; without that path the dialog would open on 3, the
    // first in the list.
    EXPECT_EQ(opened()[3], "6");
    EXPECT_EQ(opened()[11], "R  7,00 [kN]");
}

TEST_F(TrandlgTest, SelectionChangesFillTheListsAfterThem) {
    // 1101, 1102 and 1103 report a new position, support and load case. The dialog is shown again
    // after each, so event n shows the effect of script line n, counting events from 0 and lines
    // from 1.
    run(Call{}, "dialog 901 1101 1 1 0 6\n"
                "dialog 901 1101 1 1 0 3\n"
                "dialog 901 1102 1 1 0 3 1 0 2\n"
                "dialog 901 1103 1 1 0 3 1 1 2\n"
                "dialog 901 2");
    const auto ev = shell_.events();
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[1].fields_in[9], "S1");
    EXPECT_EQ(ev[1].fields_in[11], "R  7.00 [kN]");
    // Going back to position 3 starts at row 0 in each list after it.
    EXPECT_EQ(Fields(ev[2].fields_in.begin() + 3, ev[2].fields_in.begin() + 7), (Fields{"3", "0", "0", "0"}));
    EXPECT_EQ(Fields(ev[3].fields_in.begin() + 3, ev[3].fields_in.begin() + 7), (Fields{"3", "1", "0", "0"}));
    EXPECT_EQ(ev[3].fields_in[11], "");  // B has no reactions in g
    // The script sent reaction row 2 along with the new load case; it comes back as 0, since the
    // old row belongs to another list.
    EXPECT_EQ(Fields(ev[4].fields_in.begin() + 3, ev[4].fields_in.begin() + 7), (Fields{"3", "1", "1", "0"}));
    EXPECT_EQ(ev[4].fields_in[11], "Bv  -4.00 [kN]");
}

TEST_F(TrandlgTest, ConfirmedChoices) {
    const std::string dach = std::string(testfiles::kLoadPlanFolder) + "dat0003";
    struct Case {
        int32_t reference_in;
        const char* script;
        int32_t reference, support, load_case, reaction;
        double factor, value;
        std::string path, text;
    };
    // An incoming reference is kept when its sign fits the choice: 7 stays 7 for a reaction, -7
    // stays -7 for a fixed value. Otherwise it becomes 1 or -1, as 0 does. A fixed value also
    // blanks the path and text that came in and sets the rows to 0.
    const Case cases[] = {
        {0, "dialog 901 1 1 2 0 3 0 0 1", 1, 0, 0, 1, 2.0, 3.25, dach, "Dach / A / g / Mv"},
        {0, "dialog 901 1 1 -0.5 0 3 1 1 0", 1, 1, 1, 0, -0.5, -4.0, dach, "Dach / B / q / Bv"},
        {0, "dialog 901 1 1 1 0 3 0 0 2", 1, 0, 0, 2, 1.0, trandat_no_value, dach, "Dach / A / g / Hv"},
        {0, "dialog 901 1 2 1.5 10", -1, 0, 0, 0, 1.5, 10.0, "", ""},
        {7, "dialog 901 1 1 1 0 3 0 0 0", 7, 0, 0, 0, 1.0, 12.5, dach, "Dach / A / g / Av"},
        {7, "dialog 901 1 2 1 2.5", -1, 0, 0, 0, 1.0, 2.5, "", ""},
        {-7, "dialog 901 1 2 \" 3 \" 2.5e1", -7, 0, 0, 0, 3.0, 25.0, "", ""},
        {-7, "dialog 901 1 1 1 0 6 0 0 0", 1, 0, 0, 0, 1.0, 7.0,
         std::string(testfiles::kLoadPlanFolder) + "dat0006", "Position 6 / S1 / LF1 / R"},
    };
    for (const Case& k : cases) {
        Call in;
        in.reference = k.reference_in;
        const Call c = run(in, k.script);
        EXPECT_EQ(c.result, 1) << k.script;
        EXPECT_EQ(c.reference, k.reference) << k.script;
        EXPECT_EQ(c.support, k.support) << k.script;
        EXPECT_EQ(c.load_case, k.load_case) << k.script;
        EXPECT_EQ(c.reaction, k.reaction) << k.script;
        EXPECT_DOUBLE_EQ(c.factor, k.factor) << k.script;
        // The value is handed back without the factor: the first case gives 2.0 and 3.25, not 6.5.
        EXPECT_DOUBLE_EQ(c.value, k.value) << k.script;
        // Text has a fixed width, so the expected path goes through the same type to get the same
        // padding.
        EXPECT_EQ(c.path.str(), Text<260>(k.path).str()) << k.script;
        EXPECT_EQ(text_trim_right(c.text.view()), k.text) << k.script;
        EXPECT_EQ(c.spare1 + c.spare2 + c.spare3, 36) << k.script;
        // One event means that the dialog was accepted at its first showing, with no box.
        EXPECT_EQ(shell_.events().size(), 1u) << k.script;
    }
}

// A factor or value that does not read, or no reaction chosen, keeps the
// dialog open and a box says why; cancel changes nothing.
TEST_F(TrandlgTest, RefusedInputKeepsTheDialogOpen) {
    struct Case {
        const char* first;
        const char* box;
    };
    // Both choices check the factor. 1e999 is too large for a double. Row 3 is one past Hv, the
    // last of the three reactions of A in g, and support row -1 selects nothing.
    const Case cases[] = {
        {"dialog 901 1 1 abc 0 3 0 0 0", "Der Faktor \"abc\" ist keine Zahl."},
        {"dialog 901 1 1 \"\" 0 3 0 0 0", "Der Faktor \"\" ist keine Zahl."},
        {"dialog 901 1 2 1 1e999", "Der Wert \"1e999\" ist keine Zahl."},
        {"dialog 901 1 2 1 nan", "Der Wert \"nan\" ist keine Zahl."},
        {"dialog 901 1 2 1,5 1", "Der Faktor \"1,5\" ist keine Zahl."},  // the separator here is "."
        {"dialog 901 1 1 1 0 3 0 0 3", "Bitte eine Auflagerreaktion wählen."},
        {"dialog 901 1 1 1 0 5 0 0 0", "Bitte eine Auflagerreaktion wählen."},  // its file does not read
        {"dialog 901 1 1 1 0 8 0 0 0", "Bitte eine Auflagerreaktion wählen."},  // no reaction file
        {"dialog 901 1 1 1 0 3 -1 0 0", "Bitte eine Auflagerreaktion wählen."},
    };
    for (const Case& k : cases) {
        Call in;
        // These differ from what the refused line would store, so an output written too early
        // would show after the cancel.
        in.reference = 5;
        in.support = 1;
        in.factor = 2.0;
        const Call c = run(in, std::string(k.first) + "\ndialog 901 2");
        EXPECT_EQ(c.result, 0) << k.first;
        EXPECT_EQ(c.reference, 5) << k.first;
        EXPECT_EQ(c.support, 1) << k.first;
        EXPECT_DOUBLE_EQ(c.factor, 2.0) << k.first;
        EXPECT_EQ(c.text.str(), Text<260>("vorher").str()) << k.first;
        const auto ev = shell_.events();
        // The dialog, the box, and the dialog shown again for the cancel. It must hold before
        // ev[1] is read.
        ASSERT_EQ(ev.size(), 3u) << k.first;
        EXPECT_EQ(ev[1].type, ShellEvent::Type::box) << k.first;
        EXPECT_EQ(ev[1].title, "Lastweiterleitung") << k.first;
        EXPECT_EQ(ev[1].text, k.box) << k.first;
    }
}

TEST_F(TrandlgTest, AProjectWithoutExportsOffersTheFixedValue) {
    Call in;
    in.path = Text<260>("C:\\SKELDAU\\W9\\D1\\");
    // The first line asks for a reaction although no position is listed and is refused; the second
    // confirms factor 2 and value 4 in the same run.
    const Call c = run(in, "dialog 901 1 1 1 0 3 0 0 0\ndialog 901 1 2 2 4");
    EXPECT_EQ(c.result, 1);
    EXPECT_EQ(c.reference, -1);
    EXPECT_DOUBLE_EQ(c.value, 4.0);
    const auto ev = shell_.events();
    ASSERT_EQ(ev.size(), 3u);
    // Without an exporting position even reference 0 opens on the fixed value, and the position
    // field stays empty.
    EXPECT_EQ(Fields(ev[0].fields_in.begin(), ev[0].fields_in.begin() + 4), (Fields{"2", "1", "0", ""}));
    EXPECT_EQ(ev[0].fields_in[7], "");
    EXPECT_EQ(ev[1].text, "Bitte eine Auflagerreaktion wählen.");
}

TEST(TrandlgNumber, ReadsWithTheSystemSeparator) {
    RecordingOmnilib omni;
    set_omnilib(&omni);
    struct Case {
        char separator;
        const char* text;
        bool ok;
        double value;
    };
    // A point is read under either separator, a comma only where it is the separator. Blanks
    // around the number are allowed, but the rest must be one finite decimal number: infinity,
    // hexadecimal and trailing characters are refused.
    const Case cases[] = {
        {'.', " 1.5 ", true, 1.5},  {'.', "-2.5e-3", true, -0.0025}, {'.', "+7", true, 7.0},
        {',', "1,5", true, 1.5},    {',', "1.5", true, 1.5},         {'.', "1,5", false, 0},
        {'.', "", false, 0},        {'.', "   ", false, 0},          {'.', "abc", false, 0},
        {'.', "1e400", false, 0},   {'.', "inf", false, 0},          {'.', "0x10", false, 0},
        {'.', "1.5x", false, 0},    {'.', "1 2", false, 0},
    };
    for (const Case& c : cases) {
        omni.separator = c.separator;
        // A value that no case yields, to prove that a failed read leaves the caller's variable
        // alone.
        double v = -99.0;
        EXPECT_EQ(trandlg_read_number(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        } else {
            EXPECT_DOUBLE_EQ(v, -99.0) << c.text;
        }
    }
    // No fixture clears the global here, and omni ends with this function.
    set_omnilib(nullptr);
}

}  // namespace
