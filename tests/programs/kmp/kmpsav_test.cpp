// Copying marked entries to another drive: a second installation, a stick
// whose folder comes and goes, the collision answers, the refusals before
// anything is written.
#include "programs/kmp/kmpsav.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "kmp_fixture.h"

namespace kmp_test {
namespace {

// The copy tests compare against this folder once the second installation is mapped. The stick
// test lands in the root of A: instead, because a drive without the installation marker takes its
// pair directly.
constexpr std::string_view kFolderD = "D:\\SKELDAU\\P14\\";
const Text<9> kIndex("KLNW1.$$$"), kData("KLNW2.$$$");

class Copy : public KmpTest {
protected:
    void SetUp() override {
        KmpTest::SetUp();
        base_ = testfiles::test_folder("kmp-copy");
    }
    // A second installation as drive D: (marker and pair folder).
    void second_installation() {
        fs::create_directories(base_ / "d" / "SKELDAU" / "P1W");
        fs::create_directories(base_ / "d" / "SKELDAU" / "P14");
        testfiles::spit(base_ / "d" / "SKELDAU" / "P1W" / "PRONAMEW", "");
        dos_set_drive('D', base_ / "d");
    }
    // Writes the pair on C: first, lets Kmprout load the table from it, and only then marks, since
    // the marks belong to the loaded table. The numbers in marked are table positions from 1: {1,
    // 3} of A, B, C marks A and C.
    void walls(const std::vector<std::string>& names, const std::vector<int32_t>& marked) {
        make_pair(kFolderC, ComponentKind::walls, names);
        int32_t st = 0;
        Kmprout(kIndex, st);
        mark(marked);
    }
    // A missing file reads as "-", so a before-and-after comparison also notices a file that was
    // deleted or newly made.
    static std::string bytes_of(const fs::path& p) { return fs::exists(p) ? testfiles::slurp(p) : std::string("-"); }
    std::string source_bytes() const {
        return bytes_of(drive_.root() / "SKELDAU" / "P14" / "KLNW1.$$$") +
               bytes_of(drive_.root() / "SKELDAU" / "P14" / "KLNW2.$$$");
    }
    fs::path base_;
};

// The copy's keys: the drive typed, Enter on the list and on the closing
// stop.
constexpr const char* kToD = "text D\nkey Enter\nkey Enter\n";

TEST_F(Copy, TwoEntriesGoToASecondInstallation) {
    second_installation();
    walls({"A", "B", "C"}, {1, 3});
    // Taken after walls() has written the pair, so a later difference can only come from the copy
    // itself.
    const std::string before = source_bytes();
    run_screen(kToD, {{1, [&] { save_picture("kmp_copy_window"); }}},
               [] { Kmpsav(kIndex, kData); });
    // B was not marked and stays behind; A and C keep their order in the source table.
    EXPECT_EQ(names_of(kFolderD, ComponentKind::walls), (std::vector<std::string>{"A", "C"}));
    expect_sound(kFolderD, ComponentKind::walls);
    ComponentEntry first;
    ASSERT_EQ(read_component(kFolderD, ComponentKind::walls, 1, first), 0);
    EXPECT_EQ(first.index.first, 1);
    EXPECT_EQ(source_bytes(), before);
    // The names stand without a star here: a successful copy takes the mark off, while table()
    // shows a marked entry as "B*".
    EXPECT_EQ(table(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(Copy, AStickWhoseFolderIsMissingIsNotReadyUntilItIsThere) {
    walls({"A", "B"}, {2});
    const fs::path stick = base_ / "stick";
    // The drive is mapped to a folder that does not exist yet; that is what makes the stick "not
    // ready".
    dos_set_drive('A', stick);
    run_screen("text A\nkey Enter\nkey Enter\nkey Enter\nkey Esc",
               {{3, [&] { EXPECT_EQ(shown(21, 61, 1), "A"); }}}, [] { Kmpsav(kIndex, kData); });
    // The refused copy must not create the folder by itself, and B keeps its mark. The second run
    // below relies on that mark and sets none of its own.
    EXPECT_FALSE(fs::exists(stick));
    EXPECT_EQ(table(), (std::vector<std::string>{"A", "B*"}));
    // Once the folder is there the pair is made in it, its first data record 1.
    fs::create_directories(stick);
    run_screen("text A\nkey Enter\nkey Enter", {}, [] { Kmpsav(kIndex, kData); });
    EXPECT_EQ(names_of("A:\\", ComponentKind::walls), std::vector<std::string>{"B"});
    ComponentEntry b;
    ASSERT_EQ(read_component("A:\\", ComponentKind::walls, 1, b), 0);
    EXPECT_EQ(b.index.first, 1);
}

// The drive list shows a few lines; a letter typed for a drive further
// down the list is taken all the same, at either end of it.
TEST_F(Copy, ALetterOfADriveBelowTheShownLinesIsTaken) {
    walls({"A"}, {1});
    // Five complete installations, D to H, make the drive list longer than the lines it shows.
    for (const char d : std::string("DEFGH")) {
        const fs::path root = base_ / std::string(1, d);
        fs::create_directories(root / "SKELDAU" / "P1W");
        fs::create_directories(root / "SKELDAU" / "P14");
        testfiles::spit(root / "SKELDAU" / "P1W" / "PRONAMEW", "");
        dos_set_drive(d, root);
    }
    // The last drive, typed in lower case, then the first one shown.
    for (const auto& [typed, target] : {std::pair<const char*, std::string_view>{"text h", "H:\\SKELDAU\\P14\\"},
                                        {"text D", kFolderD}}) {
        run_screen(std::string(typed) + "\nkey Enter\nkey Enter", {}, [] { Kmpsav(kIndex, kData); });
        EXPECT_EQ(names_of(target, ComponentKind::walls), std::vector<std::string>{"A"}) << typed;
        // The copy just made has cleared the mark, so A is marked again or the next drive would
        // have nothing to receive.
        mark({1});
    }
}

TEST_F(Copy, TheCollisionAnswers) {
    // The first answer of a box is preselected: Enter alone takes answer 1, Right moves on by one,
    // and Left from the first wraps round to the fourth.
    struct Case {
        const char* what;
        const char* answers;  // the keys of the collision boxes
        std::vector<std::string> target;
        std::vector<std::string> table;
    };
    // The target holds B and C of two layers; A, B, C of one layer are
    // marked. A replaced entry moves to the end with the source's layers.
    for (const Case& c : std::vector<Case>{
             {"1 replace, 1 replace", "key Enter\nkey Enter\n", {"A", "B", "C"}, {"A", "B", "C"}},
             {"2 replace all", "key Right\nkey Enter\n", {"A", "B", "C"}, {"A", "B", "C"}},
             {"3 keep, 3 keep", "key Right\nkey Right\nkey Enter\nkey Right\nkey Right\nkey Enter\n", {"B", "C", "A"},
              {"A", "B", "C"}},
             {"4 stop", "key Left\nkey Enter\n", {"B", "C", "A"}, {"A", "B", "C"}},
             {"Esc stops", "key Esc\n", {"B", "C", "A"}, {"A", "B", "C"}},
         }) {
        // All five cases run in one test, so screen, module state, source folder and target are
        // set up anew each time. Otherwise the entries and marks of one case would leak into the
        // next.
        fresh_screen();
        kmp_reset();
        base_ = testfiles::test_folder("kmp-copy");
        fs::remove_all(drive_.root() / "SKELDAU" / "P14");
        fs::create_directories(drive_.root() / "SKELDAU" / "P14");
        second_installation();
        ASSERT_EQ(create_pair(kFolderD, ComponentKind::walls), 0);
        // The target starts as B, C. A is new and goes to the end: B, C, A. Replacing B gives C,
        // A, B, and replacing C then gives A, B, C. Keeping or stopping leaves it at B, C, A.
        add(kFolderD, ComponentKind::walls, "B", 2);
        add(kFolderD, ComponentKind::walls, "C", 2);
        walls({"A", "B", "C"}, {1, 2, 3});
        run_screen(std::string(kToD) + c.answers, {}, [] { Kmpsav(kIndex, kData); });
        std::vector<std::string> got = names_of(kFolderD, ComponentKind::walls);
        EXPECT_EQ(got, c.target) << c.what;
        // No stars in any case: entries that were kept or cut off by a stop lose their marks just
        // as copied ones do.
        EXPECT_EQ(table(), c.table) << c.what;
        expect_sound(kFolderD, ComponentKind::walls);
        // A replaced entry has the source's one layer.
        std::vector<ComponentIndexFile> entries;
        ASSERT_EQ(list_entries(kFolderD, ComponentKind::walls, entries), 0);
        // Read from the label text, so the label of a replacing case has to contain "replace" and
        // no other label may.
        const bool replaced = std::string(c.what).find("replace") != std::string::npos;
        for (const ComponentIndexFile& e : entries) {
            if (e.name == Text<23>("B")) {
                EXPECT_EQ(e.layers, replaced ? 1 : 2) << c.what;
            }
        }
    }
}

TEST_F(Copy, ThreeOfTheSameNameAreStoppedAtTheFirstStop) {
    second_installation();
    ASSERT_EQ(create_pair(kFolderD, ComponentKind::walls), 0);
    add(kFolderD, ComponentKind::walls, "B", 2);
    walls({"A", "B", "C", "D"}, {1, 2, 3, 4});
    // A is copied, B's collision answered 4: B, C and D lose their marks.
    run_screen(std::string(kToD) + "key Left\nkey Enter", {}, [] { Kmpsav(kIndex, kData); });
    // C and D would not have collided, yet they do not arrive either: the stop ends the whole
    // copy, not just the entry asked about.
    EXPECT_EQ(names_of(kFolderD, ComponentKind::walls), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(table(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(Copy, RefusalsBeforeAnythingIsWritten) {
    // The same folder as the source under another letter.
    walls({"A"}, {1});
    fs::create_directories(drive_.root() / "SKELDAU" / "P1W");
    // D: now leads to the very folder C: has, so source and target differ by letter only.
    dos_set_drive('D', drive_.root());
    const std::string before = source_bytes();
    run_screen(std::string(kToD) + "key Esc", {}, [] { Kmpsav(kIndex, kData); });
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-40});
    EXPECT_EQ(source_bytes(), before);
    // A refusal keeps the mark, unlike a stop at a collision, so the user can try another drive at
    // once.
    EXPECT_EQ(table(), std::vector<std::string>{"A*"});
}

TEST_F(Copy, ATargetWithoutItsPairFolderIsNotReady) {
    walls({"A"}, {1});
    // A second installation without its pair folder.
    fs::create_directories(base_ / "d" / "SKELDAU" / "P1W");
    testfiles::spit(base_ / "d" / "SKELDAU" / "P1W" / "PRONAMEW", "");
    dos_set_drive('D', base_ / "d");
    run_screen("text D\nkey Enter\nkey Enter\nkey Enter\nkey Esc", {{3, [&] { EXPECT_EQ(shown(21, 61, 1), "D"); }}},
               [] { Kmpsav(kIndex, kData); });
    // The marker alone is not enough, and the copy does not make the pair folder on its own.
    EXPECT_FALSE(fs::exists(base_ / "d" / "SKELDAU" / "P14"));
    EXPECT_EQ(table(), std::vector<std::string>{"A*"});
}

TEST_F(Copy, AMissingSourceFileIsNamed) {
    second_installation();
    walls({"A"}, {1});
    // Removed only after walls() has loaded the table and set the mark, so the copy starts
    // normally and finds the data file gone.
    fs::remove(drive_.root() / "SKELDAU" / "P14" / "KLNW2.$$$");
    run_screen("text D\nkey Enter\nkey Enter\nkey Enter\nkey Esc",
               {{3, [&] { EXPECT_EQ(shown(22, 24, 9), "KLNW2.$$$"); }}}, [] { Kmpsav(kIndex, kData); });
    // The source is checked before the target pair is created; not even an index file is left
    // behind.
    EXPECT_FALSE(fs::exists(base_ / "d" / "SKELDAU" / "P14" / "KLNW1.$$$"));
    EXPECT_EQ(table(), std::vector<std::string>{"A*"});
}

TEST_F(Copy, AnEntryErasedMeanwhileOrDamagedIsNotCopiedAndStaysMarked) {
    second_installation();
    walls({"A", "B", "C"}, {1, 2, 3});
    int32_t found = 0;
    // Deletes A in the file only. The table in memory still lists it as marked, as if someone else
    // had erased it meanwhile.
    ASSERT_EQ(delete_named(kFolderC, ComponentKind::walls, Text<23>("A"), found), 0);
    // C's layer count becomes 13.
    const fs::path index = drive_.root() / "SKELDAU" / "P14" / "KLNW1.$$$";
    std::string bytes = testfiles::slurp(index);
    const int32_t thirteen = 13;
    // Overwrites the first four bytes of the third 200-byte block. The offset holds for the index
    // as it is after the deletion above, so the two steps cannot be swapped.
    std::memcpy(bytes.data() + 2 * 200, &thirteen, 4);
    testfiles::spit(index, bytes);
    run_screen("text D\nkey Enter\nkey Enter", {}, [] { Kmpsav(kIndex, kData); });
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-113});
    EXPECT_EQ(names_of(kFolderD, ComponentKind::walls), std::vector<std::string>{"B"});
    // B lies between the two bad entries and is still copied: one that fails is passed over, keeps
    // its mark and does not end the run.
    EXPECT_EQ(table(), (std::vector<std::string>{"A*", "B", "C*"}));
}

TEST_F(Copy, ATargetInUseStopsTheCopyWithItsMessage) {
    second_installation();
    walls({"A", "B"}, {1, 2});
    // Keeps the test short: the copy gives up on the lock after 50 ms.
    set_database_lock_wait(std::chrono::milliseconds(50));
    const fs::path lock = base_ / "d" / "SKELDAU" / "P14" / "KLNDB.LCK";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file, so this descriptor blocks the copy even within the same
    // process. A shared lock is enough to hold off an exclusive one, and it must stay open until
    // run_screen has returned.
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    run_screen(kToD, {}, [] { Kmpsav(kIndex, kData); });
    ::close(fd);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-114});
    EXPECT_FALSE(fs::exists(base_ / "d" / "SKELDAU" / "P14" / "KLNW1.$$$"));
    EXPECT_EQ(table(), (std::vector<std::string>{"A*", "B*"}));
}

TEST(KmpSpace, FreeBytesOfTheMappedFolder) {
    testfiles::ScratchDrive drive;
    fs::create_directories(drive.root() / "SKELDAU" / "P14");
    EXPECT_GT(Kmpfrei('C'), 0.0);
    // A letter with no folder mapped to it gives 0 bytes rather than an error.
    EXPECT_EQ(Kmpfrei('Q'), 0.0);
    // Letter case does not count, but a parent folder is not the same folder as its child.
    EXPECT_TRUE(kmp_same_folder("C:\\SKELDAU\\P14\\", "C:\\skeldau\\p14\\"));
    EXPECT_FALSE(kmp_same_folder("C:\\SKELDAU\\P14\\", "C:\\SKELDAU\\"));
}

}  // namespace
}  // namespace kmp_test
