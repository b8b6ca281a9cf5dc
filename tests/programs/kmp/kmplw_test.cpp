// The drives KMP offers, the drive change of the main screen and a drive
// that is not ready.
#include "programs/kmp/kmplw.h"

#include <gtest/gtest.h>

#include "kmp_fixture.h"

namespace kmp_test {
namespace {

// Lays further drives beside the fixture's C, each in a folder of its own under one base.
class Drives : public KmpTest {
protected:
    // A second installation on drive d (its marker file, its pair folder).
    fs::path installation(char d, bool marker = true) {
        // Made once per test: asking for the folder again would empty it and take the drives laid
        // before with it.
        if (base_.empty()) base_ = testfiles::test_folder("kmp-drives");
        const fs::path root = base_ / std::string(1, d);
        // Clears what an earlier case put there, above all a marker file that would turn an
        // unmarked drive into an installation.
        fs::remove_all(root);
        fs::create_directories(root / "SKELDAU" / "P1W");
        fs::create_directories(root / "SKELDAU" / "P14");
        // The marker in any case.
        if (marker) testfiles::spit(root / "SKELDAU" / "P1W" / "pronamew", "");
        dos_set_drive(d, root);
        return root;
    }
    fs::path base_;  // test_folder makes its folder anew at every call
};

TEST_F(Drives, TheListHoldsMappedFloppiesAndInstallations) {
    struct Case {
        const char* what;
        std::vector<char> floppies, marked, unmarked;
        // The letters expected, in alphabetical order. In the last case A and B are listed without
        // a marker, while E, mapped but unmarked, is left out.
        std::string list;
    };
    for (const Case& c : std::vector<Case>{
             {"C: alone", {}, {}, {}, "C"},
             {"B: without A:", {'B'}, {'D'}, {}, "BCD"},
             {"both floppies, one drive without marker", {'A', 'B'}, {'Z'}, {'E'}, "ABCZ"},
         }) {
        fresh_screen();
        kmp_reset();
        // The test does not create this folder: for A and B it is enough to be mapped, whether or
        // not they can be read.
        for (const char d : c.floppies) dos_set_drive(d, drive_.root() / "floppy");
        for (const char d : c.marked) installation(d);
        for (const char d : c.unmarked) installation(d, false);
        int32_t count = 0;
        std::string drives;
        Kmplw(count, drives);
        EXPECT_EQ(drives, c.list) << c.what;
        EXPECT_EQ(count, static_cast<int32_t>(c.list.size())) << c.what;
        for (const char d : std::string("ABDEZ")) dos_set_drive(d, fs::path());
        dos_clear_drives();
        // C has to be mapped again after the clearing, as the next case expects the fixture's
        // drive with its root as current folder.
        dos_set_drive('C', drive_.root());
        dos_set_current('C', "\\");
    }
}

TEST_F(Drives, ReadyMeansAFolderThatCanBeRead) {
    const fs::path base = testfiles::test_folder("kmp-ready");
    fs::create_directories(base / "ordner");
    testfiles::spit(base / "datei", "");
    dos_set_drive('D', base / "ordner");
    dos_set_drive('E', base / "datei");
    dos_set_drive('F', base / "fehlt");
    // Four kinds of target in turn: a folder, a plain file, a path that does not exist and a
    // letter that is not mapped. Only the folder counts as ready.
    EXPECT_TRUE(kmp_drive_ready('D'));
    EXPECT_FALSE(kmp_drive_ready('E'));
    EXPECT_FALSE(kmp_drive_ready('F'));
    EXPECT_FALSE(kmp_drive_ready('G'));
    // A folder that cannot be read (as an unprivileged user; modes do not
    // bind root).
    fs::create_directories(base / "zu");
    fs::permissions(base / "zu", fs::perms::none);
    dos_set_drive('H', base / "zu");
    // The result comes back as an int, 0 meaning not ready.
    EXPECT_EQ(testfiles::run_unprivileged([] { return kmp_drive_ready('H') ? 1 : 0; }), 0);
    // Gives the rights back, or an ordinary user could not clear the test folder away later.
    fs::permissions(base / "zu", fs::perms::owner_all);
}

TEST_F(Drives, TheDriveChangeShowsTheOtherDrivesWalls) {
    make_pair(kFolderC, ComponentKind::walls, {"C-WAND"});
    installation('D');
    make_pair("D:\\SKELDAU\\P14\\", ComponentKind::walls, {"D-WAND 1", "D-WAND 2"});
    // The lower case d is taken as D. The last Esc leaves the main screen, so that Kmp1 returns
    // and the checks can run.
    run_screen("key alt+U\ntext d\nkey Enter\nkey Enter\nkey Esc", {{2, [&] { save_picture("kmp_drive_window"); }}},
               [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(kmp_drive(), 'D');
    // The table now comes from D's pair alone; C-WAND is gone from it, not merely joined by the
    // new names.
    EXPECT_EQ(table(), (std::vector<std::string>{"D-WAND 1", "D-WAND 2"}));
}

TEST_F(Drives, ALetterOfADriveBelowTheShownLinesIsTaken) {
    make_pair(kFolderC, ComponentKind::walls, {"C-WAND"});
    // Together with C this makes five drives, G being the last, and it is reached by its letter
    // with no cursor keys.
    for (const char d : std::string("DEFG")) installation(d);
    make_pair("G:\\SKELDAU\\P14\\", ComponentKind::walls, {"G-WAND"});
    run_screen("key alt+U\ntext g\nkey Enter\nkey Enter\nkey Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(kmp_drive(), 'G');
    EXPECT_EQ(table(), std::vector<std::string>{"G-WAND"});
}

TEST_F(Drives, ADriveWithoutAPairPutsTheOldDriveBack) {
    make_pair(kFolderC, ComponentKind::walls, {"C-WAND"});
    // D has its marker and its folder but no pair files, so it can be chosen and fails only when
    // its walls are read.
    installation('D');
    // Step 4 comes after the refusal and before Esc, so the main screen itself has to show C
    // again, not just the stored letter.
    run_screen("key alt+U\ntext D\nkey Enter\nkey Enter\nkey Esc",
               {{4, [&] { EXPECT_EQ(shown(5, 32, 13), "LAUFWERK :  C"); }}}, [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(kmp_drive(), 'C');
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-70});
    EXPECT_EQ(table(), std::vector<std::string>{"C-WAND"});
}

TEST_F(Drives, ADriveThatIsNotReadyStaysUnchosen) {
    make_pair(kFolderC, ComponentKind::walls, {"C-WAND"});
    // Mapped to a folder that does not exist: the floppy is offered in the list but turns out not
    // ready when chosen.
    dos_set_drive('A', drive_.root() / "kein-stick");
    // A: chosen: -45 with the letter at row 21, column 61, and a key.
    run_screen("key alt+U\ntext A\nkey Enter\nkey Enter\nkey Enter\nkey Esc",
               {{4, [&] { EXPECT_EQ(shown(21, 61, 1), "A"); }}}, [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(kmp_drive(), 'C');
    EXPECT_EQ(table(), std::vector<std::string>{"C-WAND"});
}

TEST_F(Drives, ALetterNotListedIsNotTakenAndEscCancels) {
    make_pair(kFolderC, ComponentKind::walls, {"C-WAND"});
    installation('D');
    // The choice list takes only its own letters; Esc then cancels.
    run_screen("key alt+U\ntext Q\nkey Enter\nkey Esc\nkey Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(kmp_drive(), 'C');
    EXPECT_EQ(shown(5, 32, 13), "LAUFWERK :  C");
}

}  // namespace
}  // namespace kmp_test
