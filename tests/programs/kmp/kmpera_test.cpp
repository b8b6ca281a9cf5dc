// Erasing marked entries: the answers of the boxes, a name that another
// seat erased meanwhile, and a pair that is in use.
#include "programs/kmp/kmpera.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "kmp_fixture.h"

namespace kmp_test {
namespace {

using Erase = KmpTest;

// Names of the walls pair in the nine-character form the routines take: Kmprout reads the index
// through the first, and Kmpera gets both.
const Text<9> kIndex("KLNW1.$$$"), kData("KLNW2.$$$");

// Fills the name table from the walls pair, which has to exist by then. A failed ASSERT in a
// helper leaves only the helper, so the calling test would run on with whatever the table held.
void read_walls() {
    int32_t st = 0;
    Kmprout(kIndex, st);
    ASSERT_EQ(st, 1);
}

TEST_F(Erase, TheAnswersDecideWhatGoes) {
    struct Case {
        const char* what;
        // Positions in the table counted from 1, so {1, 3, 5} marks A, C and E.
        std::vector<int32_t> marked;
        // With several marks the first Enter answers the overall question and the keys after it
        // answer entry by entry. In "stop at the second" the second Enter erases A, then Left and
        // Enter stop at C, so C and E keep their marks.
        const char* steps;
        std::vector<std::string> pair;
        // Names as table() gives them, a trailing * standing for a mark that is still set.
        std::vector<std::string> table;
    };
    const std::vector<std::string> all{"A", "B", "C", "D", "E"};
    for (const Case& c : std::vector<Case>{
             {"one, go on", {2}, "key Enter", {"A", "C", "D", "E"}, {"A", "C", "D", "E"}},
             {"one, cancel", {2}, "key Right\nkey Enter", all, {"A", "B*", "C", "D", "E"}},
             {"one, Esc", {2}, "key Esc", all, {"A", "B*", "C", "D", "E"}},
             {"three, overall cancel", {1, 3, 5}, "key Right\nkey Enter", all, {"A*", "B", "C*", "D", "E*"}},
             {"three, all further at the first", {1, 3, 5}, "key Enter\nkey Right\nkey Enter", {"B", "D"}, {"B", "D"}},
             {"three, stop at the second", {1, 3, 5}, "key Enter\nkey Enter\nkey Left\nkey Enter",
              {"B", "C", "D", "E"}, {"B", "C*", "D", "E*"}},
             {"three, Esc at the second", {1, 3, 5}, "key Enter\nkey Enter\nkey Esc", {"B", "C", "D", "E"},
              {"B", "C*", "D", "E*"}},
             {"three, one by one", {1, 3, 5}, "key Enter\nkey Enter\nkey Enter\nkey Enter", {"B", "D"}, {"B", "D"}},
         }) {
        fresh_screen();
        kmp_reset();
        // The cases share one drive folder, so the pair of the case before has to go before
        // make_pair lays A to E again.
        fs::remove_all(drive_.root() / "SKELDAU" / "P14");
        fs::create_directories(drive_.root() / "SKELDAU" / "P14");
        make_pair(kFolderC, ComponentKind::walls, all);
        read_walls();
        // Marks are set on table entries, so this has to follow read_walls.
        mark(c.marked);
        run_screen(c.steps, {}, [] { Kmpera(kIndex, kData); });
        // File and table are compared separately: an entry erased on disk has to leave the table
        // too, and one that was kept has to stay in both.
        EXPECT_EQ(names_of(kFolderC, ComponentKind::walls), c.pair) << c.what;
        EXPECT_EQ(table(), c.table) << c.what;
        expect_sound(kFolderC, ComponentKind::walls);
    }
}

TEST_F(Erase, NothingMarkedSaysSo) {
    make_pair(kFolderC, ComponentKind::walls, {"A"});
    read_walls();
    // No keys are scripted, since message -10 is expected in place of a question.
    run_screen("", {}, [] { Kmpera(kIndex, kData); });
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-10});
    EXPECT_EQ(names_of(kFolderC, ComponentKind::walls), std::vector<std::string>{"A"});
}

TEST_F(Erase, ANameErasedMeanwhileIsLeftAloneAndNoOtherEntryGoes) {
    make_pair(kFolderC, ComponentKind::walls, {"A", "B", "C"});
    read_walls();
    // Another seat erases B after the list was read: C moves into B's
    // record.
    int32_t found = 0;
    // The table still lists A, B, C while the file now holds A, C. Position 2 therefore means B in
    // the table and C in the file, and an erase by position would take C.
    ASSERT_EQ(delete_named(kFolderC, ComponentKind::walls, Text<23>("B"), found), 0);
    ASSERT_EQ(found, 1);
    mark({1, 2});
    run_screen("key Enter\nkey Right\nkey Enter", {}, [] { Kmpera(kIndex, kData); });
    EXPECT_EQ(names_of(kFolderC, ComponentKind::walls), std::vector<std::string>{"C"});
    // A went from both places. B was no longer in the file, so its table entry stays and keeps its
    // mark.
    EXPECT_EQ(table(), (std::vector<std::string>{"B*", "C"}));
}

TEST_F(Erase, APairInUseStopsTheEraseWithItsMessage) {
    make_pair(kFolderC, ComponentKind::walls, {"A", "B"});
    read_walls();
    mark({1, 2});
    // Shortens the wait for the lock, so that the erase gives up quickly on a lock this test holds
    // throughout the run.
    set_database_lock_wait(std::chrono::milliseconds(50));
    const fs::path lock = drive_.root() / "SKELDAU" / "P14" / "KLNDB.LCK";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file description, so this one also stands against a separate
    // open of the same file within this process. Even a shared lock keeps out a writer that wants
    // the file for itself.
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    run_screen("key Enter\nkey Right\nkey Enter", {}, [] { Kmpera(kIndex, kData); });
    ::close(fd);
    // Two entries are marked but the message comes once: the run ends at the first refusal and
    // does not try B as well.
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-114});
    EXPECT_EQ(names_of(kFolderC, ComponentKind::walls), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(table(), (std::vector<std::string>{"A*", "B*"}));
}

TEST_F(Erase, AnotherSeatStoringMeanwhileLosesNothing) {
    make_pair(kFolderC, ComponentKind::walls, {"A", "B", "C", "D"});
    read_walls();
    mark({1, 3});
    // A real second process is needed, so that its appends and the erase can interleave in any
    // order at the pair.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another seat stores 30 entries while the erase runs.
        for (int i = 0; i < 30; ++i) {
            ComponentIndexFile r;
            r.name = Text<23>("NEU " + std::to_string(i));
            r.layers = 1;
            r.type_bits = 1 << 2;
            std::vector<uint8_t> index(200), data(100);
            r.encode(std::span<uint8_t, 200>(index.data(), 200));
            ComponentDataFile().encode(std::span<uint8_t, 100>(data.data(), 100));
            // _exit ends the child without the exit handlers and fixture teardown it inherited,
            // which would otherwise work on the parent's folders. Code 1 carries a failed append
            // to the parent.
            if (append_record(kFolderC, ComponentKind::walls, index, data) != 0) ::_exit(1);
        }
        ::_exit(0);
    }
    run_screen("key Enter\nkey Right\nkey Enter", {}, [] { Kmpera(kIndex, kData); });
    int status = 0;
    // The pair may be read only after the child has ended, or some of its 30 entries could still
    // be on their way.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> names = names_of(kFolderC, ComponentKind::walls);
    // 4 entries laid, 30 stored and 2 erased leave 32. The checks below go by name and count,
    // because the order depends on how the two processes interleaved.
    EXPECT_EQ(names.size(), 32u);
    for (const char* gone : {"A", "C"}) EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0) << gone;
    for (const char* kept : {"B", "D", "NEU 0", "NEU 29"}) EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
    expect_sound(kFolderC, ComponentKind::walls);
}

}  // namespace
}  // namespace kmp_test
