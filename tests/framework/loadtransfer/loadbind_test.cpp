// The bind table and its binding file: reading, writing, refusals, the
// entry routines and the free reference numbers.
#include "framework/loadtransfer/loadbind.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Forwin/menu.h"
#include "framework/loadtransfer/lwerr.h"
#include "lt_fixture.h"

namespace {

using lt::bind;
using lt::plan;
using lt::Stored;

class LoadbindTest : public lt::LoadTransferTest {
protected:
    // A table of S x L x R entries, all unbound (no binding file yet).
    void table(int32_t s, int32_t l, int32_t r) {
        Lwbind(0, s, l, r);
        ASSERT_TRUE(loadbind_area.allocated);
    }
    BindRecord& at(int32_t i, int32_t j, int32_t k) { return loadbind_area.record[loadbind_area.index(i, j, k)]; }
    std::string path_at(int32_t i, int32_t j, int32_t k) {
        return loadbind_area.source_path[loadbind_area.index(i, j, k)].trimmed();
    }
    std::string name_at(int32_t i, int32_t j, int32_t k) {
        return loadbind_area.source_name[loadbind_area.index(i, j, k)].trimmed();
    }
    int32_t bound() const {
        int32_t n = 0;
        for (const BindRecord& r : loadbind_area.record) n += r.reference != 0;
        return n;
    }
    const std::string own_ = plan("dat0003.016");
};

// A record fills exactly the entry it names; the name of the exporting
// position is shown over its path, the path is what is written back.
TEST_F(LoadbindTest, RecordsFillTheirEntriesAndThePathIsWhatIsWrittenBack) {
    position(5, "STUETZE S1");
    const std::string source = plan("dat0005.016");
    lt::write_binding(own_, {{bind(2, 1, 3, 4, 1, 0, 2, 1.5, 0.0), source}});
    Lwbind(1, 2, 2, 3);
    EXPECT_EQ(Lwref(2, 1, 3), 4);
    EXPECT_EQ(bound(), 1);
    EXPECT_EQ(at(2, 1, 3).src_support, 1);
    EXPECT_EQ(at(2, 1, 3).src_reaction, 2);
    EXPECT_EQ(at(2, 1, 3).factor, 1.5);
    EXPECT_EQ(path_at(2, 1, 3), source);
    EXPECT_EQ(name_at(2, 1, 3), "STUETZE S1");
    EXPECT_EQ(loadproj.from_position, 1);

    Lbakt(3);
    ASSERT_TRUE(loadbind_area.allocated);  // mode 3 keeps the table
    const std::vector<Stored> back = lt::read_binding(own_);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].path, source);
    EXPECT_EQ(std::memcmp(&back[0].record, &at(2, 1, 3), sizeof(BindRecord)), 0);
    EXPECT_TRUE(boxes().empty());
}

// Bound entries are written in the order of i, then j, then k, with their
// place in the record's first three integers; only they are written.
TEST_F(LoadbindTest, WritingStoresTheBoundEntriesInIndexOrder) {
    table(2, 2, 2);
    at(2, 1, 2) = bind(0, 0, 0, -2, 0, 0, 0, 2.0, 7.5);
    at(1, 2, 1) = bind(9, 9, 9, 1, 3, 1, 0, 1.0, 0.0);
    loadbind_area.source_path[loadbind_area.index(1, 2, 1)] = Text<kLoadPathLen>(plan("dat0005.016"));
    at(1, 1, 1).factor = 3.0;  // unbound: not written
    Lbakt(0);
    EXPECT_FALSE(loadbind_area.allocated);
    const std::vector<Stored> back = lt::read_binding(own_);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].record.support, 1);
    EXPECT_EQ(back[0].record.load_case, 2);
    EXPECT_EQ(back[0].record.reaction, 1);
    EXPECT_EQ(back[0].record.reference, 1);
    EXPECT_EQ(back[0].path, plan("dat0005.016"));
    EXPECT_EQ(back[1].record.support, 2);
    EXPECT_EQ(back[1].record.reaction, 2);
    EXPECT_EQ(back[1].record.reference, -2);
    EXPECT_EQ(back[1].record.fixed_value, 7.5);
    EXPECT_EQ(back[1].path, "");
}

// A table without bindings stores an empty binding; without a table in
// memory nothing is written, so a file that is there keeps its bindings
// and a missing one stays missing.
TEST_F(LoadbindTest, WritingWithoutATableLeavesTheFileAsItIs) {
    table(1, 1, 1);
    Lbakt(3);
    int32_t count = -1;
    ASSERT_EQ(InitBindData(own_, 1, count), 0);
    EXPECT_EQ(count, 0);
    LoadBindFree();

    lt::write_binding(own_, {{bind(1, 1, 1, 1), plan("dat0005.016")}});
    const std::string before = testfiles::slurp(native(own_));
    Lwakt();
    for (const int32_t mode : {3, 0, 7}) Lbakt(mode);
    EXPECT_EQ(testfiles::slurp(native(own_)), before);

    compos.number = 4;
    Lbakt(3);
    EXPECT_FALSE(fs::exists(native(plan("dat0004.016"))));
    // No position: nothing at all.
    compos.number = 0;
    table(1, 1, 1);
    Lbakt(0);
    EXPECT_TRUE(loadbind_area.allocated);
}

// A file that is refused leaves every entry unbound (never half read) and
// says why; a position without a binding file has no bindings.
TEST_F(LoadbindTest, RefusedFilesLeaveEveryEntryUnbound) {
    const std::string src = plan("dat0005.016");
    const std::string outside = "Error \"3\"\nIndex is out of range!";
    struct C {
        const char* what;
        std::vector<Stored> records;
        const char* file;  // written as it is when not null
        std::string box;
    };
    const std::vector<C> cases = {
        {"support beyond S", {{bind(1, 1, 1, 1), src}, {bind(3, 1, 1, 2), src}}, nullptr, outside},
        {"support 0", {{bind(0, 1, 1, 1), src}}, nullptr, outside},
        {"load case beyond L", {{bind(1, 3, 1, 1), src}}, nullptr, outside},
        {"reaction beyond R", {{bind(1, 1, 3, 1), src}}, nullptr, outside},
        {"negative reaction", {{bind(1, 1, -1, 1), src}}, nullptr, outside},
        {"reference of six digits", {{bind(1, 1, 1, 1), src}, {bind(2, 2, 2, -100000), src}}, nullptr, outside},
        {"entry twice", {{bind(1, 1, 1, 1), src}, {bind(1, 1, 1, 2), src}}, nullptr,
         "Error \"3\"\nOld version of file!"},
        {"cut short", {}, "SKDBIND 1\ncount 2\nbind 1 1 1 1 0 0 0 0 1 0 00000000000000000000000000000000 =x\n",
         "Error \"2\"\nOld version of file!"},
        {"huge count", {}, "SKDBIND 1\ncount 2147483647\nend\n", "Error \"2\"\nOld version of file!"},
        {"not a bind file", {}, "SKDLOAD 1\n", "Error \"2\"\nOld version of file!"},
    };
    for (const C& c : cases) {
        shell_.clear_events();
        fs::remove(native(own_));
        if (c.file != nullptr)
            testfiles::spit(native(own_), c.file);
        else
            lt::write_binding(own_, c.records);
        Lwbind(1, 2, 2, 2);
        EXPECT_TRUE(loadbind_area.allocated) << c.what;
        EXPECT_EQ(bound(), 0) << c.what;
        EXPECT_EQ(boxes(), std::vector<std::string>{std::string(kLberrCaption) + "|" + c.box}) << c.what;
    }
    shell_.clear_events();
    fs::remove(native(own_));
    Lwbind(1, 2, 2, 2);
    EXPECT_TRUE(loadbind_area.allocated);
    EXPECT_TRUE(boxes().empty());
}

// A table larger than the allocation allows ends the program after the
// message and the clean-up.
TEST_F(LoadbindTest, ATableThatCannotBeAllocatedEndsTheProgram) {
    try {
        Lwbind(1, 1000, 1000, 1);
        ADD_FAILURE() << "the program went on";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, kExitFailure);
    }
    EXPECT_EQ(boxes(), std::vector<std::string>{std::string(kLberrCaption) +
                                                "|Error \"1-1\"\nNo enough available memory or disk space!"});
    EXPECT_FALSE(loadbind_area.allocated);
}

// Sizes of 0 or less bind nothing; the load-transfer command is offered
// only while a table is in memory.
TEST_F(LoadbindTest, MenuItem120FollowsTheTable) {
    menu_set_item(0, 120);
    Lwbind(1, 0, 2, 2);
    EXPECT_FALSE(loadbind_area.allocated);
    EXPECT_TRUE(menu_item_grey(120));
    table(1, 2, 2);
    EXPECT_FALSE(menu_item_grey(120));
    Lbakt(3);
    EXPECT_FALSE(menu_item_grey(120));
    Lwakt();
    EXPECT_TRUE(menu_item_grey(120));
    table(1, 2, 2);
    Lwsich(1);
    EXPECT_TRUE(menu_item_grey(120));
    EXPECT_TRUE(fs::exists(native(own_)));
}

// Entries outside S x L x R are never touched.
TEST_F(LoadbindTest, EntryRoutinesCheckEveryIndex) {
    table(2, 2, 2);
    at(1, 1, 1) = bind(0, 0, 0, 5, 1, 2, 3, 2.0, 0.0);
    loadbind_area.source_path[0] = Text<kLoadPathLen>(plan("dat0005.016"));
    loadbind_area.source_name[0] = Text<kLoadPathLen>("STUETZE S1");
    const int32_t bad[][3] = {{0, 1, 1}, {3, 1, 1}, {1, 0, 1}, {1, 3, 1}, {1, 1, 0}, {1, 1, 3}, {-1, -1, -1}};
    for (const auto& b : bad) {
        EXPECT_EQ(Lwref(b[0], b[1], b[2]), 0);
        Lwcopy(1, 1, 1, b[0], b[1], b[2]);
        Lwcopy(b[0], b[1], b[2], 1, 1, 1);
        Lwlos(b[0], b[1], b[2]);
        Lwneu(b[0], b[1], b[2]);
        lw_block_to_entry(b[0], b[1], b[2]);
    }
    EXPECT_EQ(bound(), 1);
    EXPECT_EQ(Lwref(1, 1, 1), 5);

    // A copy takes record and source; it then gets a number of its own.
    Lwcopy(1, 1, 1, 2, 2, 2);
    EXPECT_EQ(Lwref(2, 2, 2), 5);
    EXPECT_EQ(at(2, 2, 2).src_load_case, 2);
    EXPECT_EQ(path_at(2, 2, 2), plan("dat0005.016"));
    EXPECT_EQ(name_at(2, 2, 2), "STUETZE S1");
    Lwneu(2, 2, 2);
    EXPECT_EQ(Lwref(2, 2, 2), 1);
    at(1, 2, 1).reference = -1;
    Lwneu(1, 2, 1);
    EXPECT_EQ(Lwref(1, 2, 1), -2);
    Lwlos(2, 2, 2);
    EXPECT_EQ(Lwref(2, 2, 2), 0);
    EXPECT_EQ(loadbind_area.source_name[loadbind_area.index(2, 2, 2)](1), '\0');
    Lwneu(2, 2, 2);  // unbound: stays so
    EXPECT_EQ(Lwref(2, 2, 2), 0);
}

// The smallest free numbers; an output whose candidates are all taken
// keeps what it had, and without a table both are 1.
TEST_F(LoadbindTest, FreeReferenceNumbers) {
    struct C {
        std::vector<int32_t> refs;  // of a table of refs.size() entries
        int32_t negative, positive;
    };
    const std::vector<C> cases = {
        {{0, 0, 0}, 1, 1},
        {{1, 2, -1}, 2, 3},
        {{1, 3, 0, 0}, 1, 2},
        {{1, 2, 3, 4}, 1, 0},
        {{-1, -2}, 0, 1},
        {{7, -9, INT32_MIN, INT32_MAX}, 1, 1},
    };
    for (const C& c : cases) {
        table(1, 1, static_cast<int32_t>(c.refs.size()));
        for (std::size_t e = 0; e < c.refs.size(); ++e) loadbind_area.record[e].reference = c.refs[e];
        int32_t n = 0, p = 0;
        Numfre(n, p);
        EXPECT_EQ(n, c.negative);
        EXPECT_EQ(p, c.positive);
    }
    Lwakt();
    int32_t n = 0, p = 0;
    Numfre(n, p);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p, 1);
}

// A bound entry that can get no number of its own is unbound, not given a
// number another entry has.
TEST_F(LoadbindTest, ACopyWithoutAFreeNumberIsUnbound) {
    table(1, 1, 2);
    loadbind_area.record[0].reference = 1;
    loadbind_area.record[1].reference = 2;
    Lwneu(1, 1, 2);
    EXPECT_EQ(Lwref(1, 1, 2), 0);
    EXPECT_EQ(Lwref(1, 1, 1), 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("vergeben"), std::string::npos);
}

// "V" or "Ü" and the number, right-aligned to the end column; never
// outside the field.
TEST_F(LoadbindTest, ReferenceNumberInAField) {
    table(1, 1, 2);
    struct C {
        int32_t ref;
        std::string field;
        int32_t length, end;
        std::string expected;
    };
    const std::vector<C> cases = {
        {123, std::string(20, 'x'), 20, 20, std::string(16, ' ') + "V123"},
        {-7, "abcdefghij", 10, 5, "   \x9A" "7     "},
        {0, "abcdefghij", 10, 10, "abcdefghij"},
        {99999, "abcdef", 6, 6, "V99999"},
        {99999, "abcdef", 6, 5, "abcdef"},             // the mark would lie before the field
        {5, "abcdef", 6, 7, "abcdef"},                 // the end beyond the field
        {5, "abcdef", 40, 7, "abcdef"},                // a length beyond the text is cut to it
        {5, "abcdef", 40, 6, "    V5"},
        {5, "abcdef", 3, 4, "abcdef"},                 // the end beyond the length
        {100000, "abcdefghij", 10, 10, "abcdefghij"},  // six digits
    };
    for (const C& c : cases) {
        loadbind_area.record[1].reference = c.ref;
        std::string field = c.field;
        Lwnum(std::span<char>(field.data(), field.size()), c.length, c.end, 1, 1, 2);
        EXPECT_EQ(field, c.expected) << c.ref << " " << c.end;
    }
}

}  // namespace
