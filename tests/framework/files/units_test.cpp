// The unit table: numbers own open files; reopening and program end close
// them with their end marks.
#include "framework/files/units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, so a
// comparison with one_record fails instead of throwing.
Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a file must hold after one record with the single byte 'a' and a close. Tests compare the
// whole file with it, so a missing end mark shows up as a difference.
const Bytes one_record = {0x4B, 0x01, 'a', 0x01, 0x82};

class UnitTableTest : public ::testing::Test {
protected:
    // The unit table outlives a single test, so units left open earlier are closed first. The
    // process id and test name in the directory name keep parallel runs apart, and remove_all
    // clears leftovers of an earlier run.
    void SetUp() override {
        close_all_units();
        dir_ = fs::path(::testing::TempDir()) /
               ("units_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Close before deleting, so that no unit still holds a file in the directory being
        // removed.
        close_all_units();
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(UnitTableTest, UnitsOwnTheirFiles) {
    const fs::path p = dir_ / "arb1";
    EXPECT_EQ(find_unit(unit_list), nullptr);
    ASSERT_EQ(open_unit(unit_list, p, OpenStatus::New, Form::Unformatted, Access::Sequential, 0), iostat::ok);
    RecordFile* f = find_unit(unit_list);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->write_record(std::vector<uint8_t>{'a'}), iostat::ok);
    EXPECT_EQ(close_unit(unit_list), iostat::ok);
    EXPECT_EQ(find_unit(unit_list), nullptr);
    // Read only after close_unit, because closing completes the file with its end mark.
    EXPECT_EQ(read_file(p), one_record);
    EXPECT_EQ(close_unit(unit_list), iostat::unit_not_open);

    // A failed open leaves the unit closed.
    EXPECT_EQ(open_unit(unit_plan, dir_ / "fehlt", OpenStatus::Old, Form::Unformatted, Access::Direct, 400),
              iostat::file_not_found);
    EXPECT_EQ(find_unit(unit_plan), nullptr);
    // The file p exists by now, so the negative unit number is what gets refused, not the path.
    EXPECT_EQ(open_unit(-1, p, OpenStatus::Old, Form::Unformatted, Access::Sequential, 0), iostat::bad_argument);
}

TEST_F(UnitTableTest, ReopeningAUnitClosesItsFileFirst) {
    const fs::path a = dir_ / "a", b = dir_ / "b";
    ASSERT_EQ(open_unit(unit_step_files, a, OpenStatus::New, Form::Unformatted, Access::Sequential, 0), iostat::ok);
    ASSERT_EQ(find_unit(unit_step_files)->write_record(std::vector<uint8_t>{'a'}), iostat::ok);
    ASSERT_EQ(open_unit(unit_step_files, b, OpenStatus::New, Form::Formatted, Access::Sequential, 0), iostat::ok);
    // No close_unit was called: the unit is already connected to b, yet a is complete.
    EXPECT_EQ(read_file(a), one_record);
    EXPECT_EQ(find_unit(unit_step_files)->path(), b);
    // Even when the new open fails, the old file was closed.
    ASSERT_EQ(open_unit(unit_step_files, a, OpenStatus::New, Form::Formatted, Access::Sequential, 0),
              iostat::file_exists);
    // The first open created a, so New is refused here, and the unit does not fall back to b.
    EXPECT_EQ(find_unit(unit_step_files), nullptr);
}

TEST_F(UnitTableTest, CloseAllWritesEndMarks) {
    for (int32_t u : program_units) {
        const fs::path p = dir_ / ("u" + std::to_string(u));
        ASSERT_EQ(open_unit(u, p, OpenStatus::New, Form::Unformatted, Access::Sequential, 0), iostat::ok);
        ASSERT_EQ(find_unit(u)->write_record(std::vector<uint8_t>{'a'}), iostat::ok);
    }
    EXPECT_EQ(close_all_units(), iostat::ok);
    for (int32_t u : program_units) {
        // Closing also frees the numbers, besides completing the files.
        EXPECT_EQ(find_unit(u), nullptr);
        EXPECT_EQ(read_file(dir_ / ("u" + std::to_string(u))), one_record) << u;
    }
}

TEST_F(UnitTableTest, ProgramEndWritesEndMarks) {
    const fs::path p = dir_ / "arb1";
    // The block runs in a child process that exits without closing the unit, so the end mark can
    // only come from the work done during std::exit. The parent then checks the file the child
    // left behind.
    EXPECT_EXIT(
        {
            open_unit(unit_outputs, p, OpenStatus::New, Form::Unformatted, Access::Sequential, 0);
            find_unit(unit_outputs)->write_record(std::vector<uint8_t>{'a'});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(p), one_record);
}

}  // namespace
