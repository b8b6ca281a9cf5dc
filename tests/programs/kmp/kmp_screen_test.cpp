// KMP's main screen through the headless shell: the first kind with a
// pair, the list with its marks, the kind buttons, the erase and the
// resume from "status.tmp".
#include <gtest/gtest.h>

#include "kmp_fixture.h"
#include "platform/win/fsys.h"
#include "programs/kmp/kmp.h"
#include "programs/kmp/kmpbox.h"
#include "programs/kmp/kmpera.h"

#include <cstdio>

namespace kmp_test {
namespace {

using MainScreen = KmpTest;

// The umlaut name goes into the pair in the DOS code page and is compared as UTF-8 on the screen,
// so the conversion is covered too. The list starts on row 11, which puts the second entry on row
// 12.
TEST_F(MainScreen, StartsOnTheWallsWithTheDriveLine) {
    make_pair(kFolderC, ComponentKind::walls, {"WAND NORD", utf8_to_dos("WAND SÜD"), "INNENWAND"});
    run_screen("key Esc", {{0, [&] {
                   EXPECT_EQ(shown(5, 32, 13), "LAUFWERK :  C");
                   EXPECT_EQ(shown(12, 29, 23), "WAND SÜD");
                   save_picture("kmp_main");
               }}},
               [] { Kmp1(Text<5>("4.10a")); });
    // Kmp1 leaves its state behind in kmp_screen() and kmp_table(), and the checks after a run
    // read it there.
    EXPECT_EQ(kmp_screen().kind, 1);
    EXPECT_EQ(table().size(), 3u);
}

TEST_F(MainScreen, TwoMarkedAreErasedAfterTheQuestions) {
    make_pair(kFolderC, ComponentKind::walls, {"A", "B", "C", "D"});
    // Rows 11 and 13 are entries 1 and 3, so A and C get the marks. alt+L starts the erase, the
    // Enters take the default answers and Esc leaves. The number beside a callback is how many
    // steps have been played when it runs: 3 is after alt+L, 4 after the first Enter.
    run_screen("click 11 35\nclick 13 35\nkey alt+L\nkey Enter\nkey Enter\nkey Enter\nkey Esc",
               {{3, [&] { save_picture("kmp_erase_box"); }}, {4, [&] { save_picture("kmp_erase_box2"); }}},
               [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(names_of(kFolderC, ComponentKind::walls), (std::vector<std::string>{"B", "D"}));
    // The table must follow the files, and no old mark may land on an entry that moved up: B now
    // has the slot that A was marked in.
    EXPECT_EQ(table(), (std::vector<std::string>{"B", "D"}));
    // The names come from the index alone; this also reads the layers behind each entry that is
    // left.
    expect_sound(kFolderC, ComponentKind::walls);
}

TEST_F(MainScreen, WithOnlyTheWindowPairTheOtherKindsSayThereIsNone) {
    make_pair(kFolderC, ComponentKind::windows, {"FENSTER 1"});
    run_screen("key alt+W\nkey alt+D\nkey Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(kmp_screen().kind, 3);
    // One -70 for each key, none for the start, which goes straight to the windows. A refused
    // switch leaves kind and table as they were.
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-70, -70}));
    EXPECT_EQ(table(), std::vector<std::string>{"FENSTER 1"});
}

TEST_F(MainScreen, NoPairOnTheDriveGivesAnEmptyListAndACleanLeave) {
    run_screen("key Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(kmp_screen().kind, 0);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-70});
    EXPECT_EQ(kmp_table().n, 0);
}

TEST_F(MainScreen, MarksGoWithAKindSwitchAndStayWithTheSketchOption) {
    make_pair(kFolderC, ComponentKind::walls, {"A", "B"});
    // The ceilings need a pair of their own here: without one alt+D would be refused with -70, the
    // walls would stay loaded and the second run would not test the switch.
    make_pair(kFolderC, ComponentKind::ceilings, {"D1"});
    // A marked, then the sketch option: the mark is in the table.
    run_screen("click 11 35\nkey alt+S\nkey Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(table(), (std::vector<std::string>{"A*", "B"}));
    EXPECT_EQ(kmp_screen().option_bits, kKmpBitLabel | kKmpBitSketch);
    // A marked, then the ceilings and the walls again: no mark.
    run_screen("click 11 35\nkey alt+D\nkey alt+W\nkey Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(table(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(MainScreen, ALongListScrollsAndShortOneShowsEmptyLines) {
    std::vector<std::string> names;
    for (int i = 1; i <= 20; ++i) names.push_back("WAND " + std::to_string(i));
    make_pair(kFolderC, ComponentKind::walls, names);
    // The list shows 12; the down arrow of its bar scrolls by one. A mark
    // on the top line of a scrolled list scrolls it back by one.
    run_screen("click 22 53\nclick 22 53\nclick 11 35\nkey alt+S\nkey Esc",
               {{2, [&] {
                    EXPECT_EQ(shown(11, 29, 23), "WAND 3");
                    save_picture("kmp_main_scrolled");
                }}},
               [] { Kmp1(Text<5>("4.10a")); });
    // Two clicks take the first shown entry from 1 to 3, so row 11 holds entry 3, which is slot 2
    // of the marks counted from 0.
    EXPECT_EQ(kmp_table().marks[2], 1) << "entry 3 marked";
    // The mark on the top line scrolled back by one, from 3 to 2.
    EXPECT_EQ(kmp_screen().first_shown, 2);
}

TEST_F(MainScreen, AResumeTakesKindAndDriveFromTheStatusFile) {
    // With a walls pair present a fresh start would choose kind 1, so kind 3 below can only come
    // from the status file.
    make_pair(kFolderC, ComponentKind::walls, {"W"});
    make_pair(kFolderC, ComponentKind::windows, {"F"});
    KmpScreen saved;
    saved.kind = 3;
    saved.kind_bits = kKmpBitWindows;
    saved.option_bits = kKmpBitLabel | kKmpBitSketch;
    saved.index_name = Text<9>("KLNF1.$$$");
    saved.data_name = Text<9>("KLNF2.$$$");
    const auto r = kmp_status_record(saved, 'C');
    // The length is given because the record is binary and may hold zero bytes, at which a plain C
    // string would end.
    testfiles::spit(drive_.root() / "status.tmp", std::string(reinterpret_cast<const char*>(r.data()), 31));
    run_screen("key Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(kmp_screen().kind, 3);
    EXPECT_EQ(kmp_screen().option_bits, kKmpBitLabel | kKmpBitSketch);
    EXPECT_EQ(table(), std::vector<std::string>{"F"});
    EXPECT_FALSE(fs::exists(drive_.root() / "status.tmp"));
}

TEST_F(MainScreen, AStatusFileThatIsNotSoundGivesAFreshStartAndGoes) {
    make_pair(kFolderC, ComponentKind::walls, {"W"});
    // One content too short, one of the record's 31 bytes but with no valid fields, one too long.
    for (const std::string& bytes : {std::string("kurz"), std::string(31, 'x'), std::string(64, '\0')}) {
        fresh_screen();
        // Resets the state but deletes nothing in P14, so the pair made before the loop serves
        // each case.
        kmp_reset();
        testfiles::spit(drive_.root() / "status.tmp", bytes);
        run_screen("key Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
        EXPECT_EQ(kmp_screen().kind, 1);
        EXPECT_EQ(kmp_drive(), 'C');
        EXPECT_FALSE(fs::exists(drive_.root() / "status.tmp"));
    }
}

TEST_F(MainScreen, TheDriveLetterComesFromTheProjectFile) {
    make_pair(kFolderC, ComponentKind::walls, {"W"});
    struct Case {
        const char* what;
        std::string file;
        char drive;
        std::vector<int32_t> messages;
    };
    for (const Case& c : std::vector<Case>{
             {"upper case", "HAUS\r\nC:\\SKELDAU\\W1\r\n", 'C', {}},
             {"lower case is raised", "HAUS\nc:\\SKELDAU\r\n", 'C', {}},
             {"one line", "HAUS\r\n", ' ', {-20, -70}},
             {"empty", "", ' ', {-20, -70}},
             {"no letter", "HAUS\r\n1:\\\r\n", ' ', {-20, -70}},
         }) {
        fresh_screen();
        kmp_reset();
        // kmp_reset has just put 'C' here; with a blank instead, a C after the run must have been
        // read from the file.
        kmp_drive() = ' ';
        // Has to follow kmp_reset, which writes a NAMPR.TXT of its own. The letter is the first
        // character of the second line.
        testfiles::spit(drive_.root() / "NAMPR.TXT", c.file);
        run_screen("key Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
        EXPECT_EQ(kmp_drive(), c.drive) << c.what;
        // Without a drive there are two messages, first -20 for the letter, then -70 because no
        // pair is found either.
        EXPECT_EQ(shown_entries(), c.messages) << c.what;
    }
}

}  // namespace
}  // namespace kmp_test

namespace kmp_test {
namespace {

// kmp.msk with the parameter line of mask n's last block (the one marked
// "*") replaced, or the mask dropped.
void with_mask(const fs::path& file, int32_t n, const std::string& params) {
    // Works on the file's text in memory and writes it back whole. Parameters must end in "\r", as
    // the replacement stops before the "\n" and takes the old "\r" with it.
    std::string s = testfiles::slurp(file);
    char head[8];
    std::snprintf(head, sizeof head, "%5d ", n);
    // The number stands right aligned in five columns at the start of a line, so 12 is looked up
    // as "   12 " after a line feed.
    const std::size_t at = s.find(std::string("\n") + head);
    ASSERT_NE(at, std::string::npos) << n;
    if (params.empty()) {
        // The mask's number becomes one no routine asks for.
        s.replace(at + 1, 5, "  999");
    } else {
        const std::size_t line = s.find('\n', s.find("*", at + 1)) + 1;
        s.replace(line, s.find('\n', line) - line, params);
    }
    testfiles::spit(file, s);
}

using OddMasks = KmpTest;

TEST_F(OddMasks, ParametersOffTheGridKeepEverythingOnIt) {
    // Value 3 is the count of the caption lines too: 10.
    for (const std::string& params : {std::string(" 0 0 10 0 0 0\r"), std::string(" -5 -9 10 -3 -2 -7\r"),
                                      std::string(" 99 99 10 99 99 99\r"), std::string(" 24 80 10 14 1 10\r")}) {
        // kmp_reset copies the installed kmp.msk again, which undoes the mask change of the round
        // before; with_mask must come after it.
        fresh_screen();
        kmp_reset();
        make_pair(kFolderC, ComponentKind::walls, {"A"});
        with_mask(drive_.root() / "kmp.msk", 12, params);
        run_screen("key Esc", {}, [] { Kmp1(Text<5>("4.10a")); });
        EXPECT_EQ(kmp_screen().kind, 1) << params;
        // Empties the folder so that the next round's make_pair starts without the files of this
        // one.
        fs::remove_all(drive_.root() / "SKELDAU" / "P14");
        fs::create_directories(drive_.root() / "SKELDAU" / "P14");
    }
    // A box whose three buttons are 99 wide on row 99, hot keys far off.
    fresh_screen();
    kmp_reset();
    with_mask(drive_.root() / "kmp.msk", 150, " 0 99 3 99 -1 99 1234\r");
    int32_t answer = 0;
    run_screen("key Left\nkey Enter", {}, [&] { Kmpbox2(Text<23>("A"), answer); });
    // Left wraps from the first button to the third, so the answer follows the button count and
    // not the places on the screen.
    EXPECT_EQ(answer, 3);
}

TEST_F(OddMasks, AMissingBoxMaskIsReportedAndTheEraseGoesOn) {
    make_pair(kFolderC, ComponentKind::walls, {"A", "B"});
    with_mask(drive_.root() / "kmp.msk", 140, "");
    int32_t st = 0;
    // Fills the table from the index file; the mark has to come after it, as it belongs to a slot
    // of the loaded table.
    Kmprout(Text<9>("KLNW1.$$$"), st);
    mark({1});
    // The report on row 15 waits for a key; the box then has no buttons
    // but its default answer.
    script("key Enter\nkey Enter");
    // Kmpera is called directly and not through run_screen, so the scripted keys are connected to
    // the event queue by hand.
    HeadlessEvents* events = &install_headless_events(shell_);
    posted_events().set_source([events] { return events->step(); });
    Kmpera(Text<9>("KLNW1.$$$"), Text<9>("KLNW2.$$$"));
    EXPECT_EQ(missing_masks_, 1);
    // The default answer still erases the marked entry.
    EXPECT_EQ(names_of(kFolderC, ComponentKind::walls), std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace kmp_test
