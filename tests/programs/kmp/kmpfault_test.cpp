// A copy's writes cut off at every file call, and a full disk: the target
// reads as before the entry or after it, the source never changes, and the
// entry that was not stored keeps its mark.
#include <gtest/gtest.h>

#include "kmp_fixture.h"
#include "platform/win/fsys.h"
#include "programs/kmp/kmpsav.h"

namespace kmp_test {
namespace {

constexpr std::string_view kFolderD = "D:\\SKELDAU\\P14\\";

// Puts a second drive D beside the fixture's C, as the target whose file calls are made to fail.
class CopyFaults : public KmpTest {
protected:
    void SetUp() override {
        KmpTest::SetUp();
        base_ = testfiles::test_folder("kmp-faults");
        fs::create_directories(base_ / "SKELDAU" / "P1W");
        testfiles::spit(base_ / "SKELDAU" / "P1W" / "PRONAMEW", "");
        dos_set_drive('D', base_);
    }
    // The hook goes first: a test that leaves early through an ASSERT would otherwise keep it set,
    // with references to locals that no longer exist, while the base class tears down.
    void TearDown() override {
        fsys::set_fault_hook({});
        KmpTest::TearDown();
    }
    // The target pair: B of two layers, C of one.
    void lay_target() {
        // Starting from an empty folder makes every run begin alike, so call number n falls on the
        // same step as in the counting run.
        fs::remove_all(base_ / "SKELDAU" / "P14");
        fs::create_directories(base_ / "SKELDAU" / "P14");
        ASSERT_EQ(create_pair(kFolderD, ComponentKind::walls), 0);
        add(kFolderD, ComponentKind::walls, "B", 2);
        add(kFolderD, ComponentKind::walls, "C", 1);
    }
    // Names and layer counts as readers see them ("B/2").
    static std::vector<std::string> seen() {
        std::vector<ComponentIndexFile> entries;
        // Both failure words come back as a one-element list that equals none of the expected
        // states, so a torn pair fails the comparison in the tests instead of needing a check of
        // its own.
        if (list_entries(kFolderD, ComponentKind::walls, entries) != 0) return {"unreadable"};
        std::vector<std::string> out;
        for (std::size_t e = 1; e <= entries.size(); ++e) {
            ComponentEntry c;
            // Reads each entry with its layers, since an index that lists well could still point
            // at missing data. Entries count from 1.
            if (read_component(kFolderD, ComponentKind::walls, static_cast<int32_t>(e), c) != 0) return {"damaged"};
            out.push_back(std::string(text_trim_right(c.index.name.view())) + "/" + std::to_string(c.index.layers));
        }
        return out;
    }
    // Builds the bytes of one entry as the writers take them: 200 for the index and 100 per layer,
    // so three layers give 300 bytes of data.
    static std::pair<std::vector<uint8_t>, std::vector<uint8_t>> record(const std::string& name, int32_t layers) {
        ComponentIndexFile r;
        r.name = Text<23>(name);
        r.layers = layers;
        r.type_bits = 1 << 2;
        std::vector<uint8_t> index(200), data(100 * static_cast<std::size_t>(layers));
        r.encode(std::span<uint8_t, 200>(index.data(), 200));
        for (int32_t j = 0; j < layers; ++j) {
            ComponentDataFile().encode(std::span<uint8_t, 100>(data.data() + 100 * j, 100));
        }
        return {index, data};
    }
    fs::path base_;
};

TEST_F(CopyFaults, AReplaceCutOffLeavesTheOldEntryOrTheNewOne) {
    const auto [index, data] = record("B", 1);
    lay_target();
    const std::vector<std::string> before = seen();
    ASSERT_EQ(replace_record(kFolderD, ComponentKind::walls, index, data), 0);
    const std::vector<std::string> after = seen();
    // The new B stands behind C: a replace takes the old entry out and puts the new one at the
    // end. Order and layer count both tell the two states apart.
    ASSERT_EQ(after, (std::vector<std::string>{"C/1", "B/1"}));
    uint64_t calls = 0;
    {
        lay_target();
        // Counts the file calls of one undisturbed replace. The block ends the counter's life
        // before the loop sets its own hook.
        const fsys::FaultPlan count;
        replace_record(kFolderD, ComponentKind::walls, index, data);
        calls = count.calls();
    }
    // Guards the loop below, which would pass without testing anything if no calls were counted.
    ASSERT_GT(calls, 2u);
    for (uint64_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE("cut at call " + std::to_string(n) + " of " + std::to_string(calls));
        lay_target();
        uint64_t at = 0;
        // From call n on every call fails, not just that one, so the code cannot tidy up
        // afterwards either, much as if the process had ended there. With n = 3, calls 1 and 2 go
        // through and the rest return EIO.
        fsys::set_fault_hook([&](const fsys::CallInfo&) { return ++at >= n ? EIO : 0; });
        // The status is not looked at, because a late cut may fall after the new state is already
        // in place. Only what readers see counts.
        replace_record(kFolderD, ComponentKind::walls, index, data);
        // Has to come before seen(), whose own reads would otherwise fail and be taken for a
        // damaged pair.
        fsys::set_fault_hook({});
        const std::vector<std::string> now = seen();
        EXPECT_TRUE(now == before || now == after) << now.size();
        // The next writer goes through.
        const auto [d_index, d_data] = record("D", 1);
        // Whatever the cut left behind must not block or spoil the next append.
        EXPECT_EQ(append_record(kFolderD, ComponentKind::walls, d_index, d_data), 0);
    }
}

TEST_F(CopyFaults, AnEraseRunCutOffLeavesAllItsEntriesOrNone) {
    const std::vector<Text<23>> names{Text<23>("B"), Text<23>("C")};
    // B and C are to be erased. D, with three layers, stands behind them and must come through
    // whole when they go.
    const auto lay = [&] {
        lay_target();
        const auto [index, data] = record("D", 3);
        ASSERT_EQ(append_record(kFolderD, ComponentKind::walls, index, data), 0);
    };
    lay();
    const std::vector<std::string> before = seen();
    std::vector<uint8_t> found;
    ASSERT_EQ(delete_names(kFolderD, ComponentKind::walls, names, found), 0);
    const std::vector<std::string> after = seen();
    // D still reads with its three layers although the data of the entries before it has gone.
    ASSERT_EQ(after, std::vector<std::string>{"D/3"});
    uint64_t calls = 0;
    {
        lay();
        const fsys::FaultPlan count;
        delete_names(kFolderD, ComponentKind::walls, names, found);
        calls = count.calls();
    }
    for (uint64_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE("cut at call " + std::to_string(n) + " of " + std::to_string(calls));
        lay();
        uint64_t at = 0;
        fsys::set_fault_hook([&](const fsys::CallInfo&) { return ++at >= n ? EIO : 0; });
        const int32_t st = delete_names(kFolderD, ComponentKind::walls, names, found);
        fsys::set_fault_hook({});
        const std::vector<std::string> now = seen();
        // Both names go in one step: a list with only B or only C missing matches neither state
        // and fails here.
        EXPECT_TRUE(now == before || now == after) << now.size();
        // A failed run reports nothing as erased.
        if (st != 0) {
            // One flag per name. The vector is reused from run to run, so zeros show that a failed
            // call also clears what an earlier one reported.
            EXPECT_EQ(found, (std::vector<uint8_t>{0, 0}));
        }
    }
}

TEST_F(CopyFaults, AFullDiskEndsTheCopyWithTheTargetAsBeforeAndTheEntryMarked) {
    struct Case {
        const char* what;
        const char* name;  // the source entry copied
        const char* steps;  // the drive, the collision answer, the key after -60
        int32_t at;         // the step at which -60 waits for its key
    };
    // A is new to the target, so the copy goes straight to an append. B is there already, which
    // brings the collision question, one more Enter, and moves the wait for -60 from step 3 to
    // step 4.
    for (const Case& c : std::vector<Case>{{"an append", "A", "text D\nkey Enter\nkey Enter\nkey Enter", 3},
                                           {"a replace", "B", "text D\nkey Enter\nkey Enter\nkey Enter\nkey Enter", 4}}) {
        fresh_screen();
        kmp_reset();
        dos_set_drive('D', base_);
        fs::remove_all(drive_.root() / "SKELDAU" / "P14");
        fs::create_directories(drive_.root() / "SKELDAU" / "P14");
        make_pair(kFolderC, ComponentKind::walls, {c.name, "Z"});
        int32_t st = 0;
        Kmprout(Text<9>("KLNW1.$$$"), st);
        // Z is marked too, to show that the copy ends at the first entry that finds no room and
        // leaves the later mark alone.
        mark({1, 2});
        lay_target();
        const std::string source = testfiles::slurp(drive_.root() / "SKELDAU" / "P14" / "KLNW1.$$$");
        // Only writes fail, with ENOSPC. Opening and reading still work, so the copy gets as far
        // as storing the entry.
        fsys::set_fault_hook([](const fsys::CallInfo& i) { return i.call == fsys::Call::write ? ENOSPC : 0; });
        run_screen(c.steps, {{c.at, [&] {
                       EXPECT_EQ(shown(21, 61, 1), "D") << c.what;
                   }}},
                   [] { Kmpsav(Text<9>("KLNW1.$$$"), Text<9>("KLNW2.$$$")); });
        fsys::set_fault_hook({});
        EXPECT_EQ(seen(), (std::vector<std::string>{"B/2", "C/1"})) << c.what;
        EXPECT_EQ(table(), (std::vector<std::string>{std::string(c.name) + "*", "Z*"})) << c.what;
        // The source index is compared byte for byte, which also catches a rewrite that readers
        // would not notice.
        EXPECT_EQ(testfiles::slurp(drive_.root() / "SKELDAU" / "P14" / "KLNW1.$$$"), source) << c.what;
    }
}

}  // namespace
}  // namespace kmp_test
