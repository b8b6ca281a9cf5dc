// Record files opened and replaced by DOS path: the open stays in the drive,
// names match in any case, and every failed file-changing call is reported.
#include "framework/files/recfile.h"
#include "framework/files/units.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/fsys_faults.h"
#include "platform/win/fsys.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

// The table of open units outlives a single test, so it is emptied before and after each one.
// Otherwise a unit left attached by a failed test would still hold its file when the next test
// attaches the same number. On the scratch drive, C:\SKELDAU\P1W is the folder work_.
class DosFiles : public ::testing::Test {
protected:
    void SetUp() override {
        close_all_units();
        work_ = drive_.root() / "SKELDAU" / "P1W";
        fs::create_directories(work_);
    }
    void TearDown() override { close_all_units(); }

    // Comparing the whole set of names, not just one file's presence, also shows a leftover temp
    // file or a second file whose name differs only in case.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(work_)) out.insert(e.path().filename().string());
        return out;
    }

    testfiles::ScratchDrive drive_;
    fs::path work_;
};

TEST_F(DosFiles, OpeningStaysInTheDriveAndFindsNamesInAnyCase) {
    const fs::path outside = testfiles::test_folder("outside");
    fs::create_directory_symlink(outside, drive_.root() / "LINK");
    std::unique_ptr<RecordFile> f;
    const auto open = [&f](std::string_view p, OpenStatus st) {
        return RecordFile::open_dos(p, st, Form::Formatted, Access::Sequential, 0, f);
    };
    // LINK lies in the drive but points out of it. With Unknown a missing file would be created,
    // so the check below that the outside folder is empty proves that the open was refused before
    // anything was made.
    EXPECT_EQ(open("C:\\LINK\\arb1", OpenStatus::Unknown), iostat::path_not_found);
    EXPECT_EQ(open("C:\\LINK\\arb1", OpenStatus::Old), iostat::path_not_found);
    EXPECT_EQ(open("C:\\..\\arb1", OpenStatus::Unknown), iostat::path_not_found);
    EXPECT_EQ(open("Q:\\arb1", OpenStatus::Unknown), iostat::path_not_found);
    EXPECT_TRUE(fs::is_empty(outside));

    ASSERT_EQ(open("C:\\SKELDAU\\P1W\\ARB1", OpenStatus::New), iostat::ok);
    ASSERT_EQ(f->write_line("x"), iostat::ok);
    f->close();
    ASSERT_EQ(open("c:\\skeldau\\p1w\\arb1", OpenStatus::Unknown), iostat::ok);
    // path() gives the name as it stands on disk, ARB1, while dos_path() keeps the caller's
    // spelling.
    EXPECT_EQ(f->path(), work_ / "ARB1");
    EXPECT_EQ(f->dos_path(), "c:\\skeldau\\p1w\\arb1");
    f->close();
    EXPECT_EQ(names(), std::set<std::string>{"ARB1"});
    EXPECT_EQ(open("C:\\SKELDAU\\P1W\\arb1", OpenStatus::New), iostat::file_exists);
    // In a missing folder the status decides the code: Old only looks for a file and reports
    // file_not_found, while Unknown would have to create one and reports path_not_found.
    EXPECT_EQ(open("C:\\SKELDAU\\FEHLT\\arb1", OpenStatus::Old), iostat::file_not_found);
    EXPECT_EQ(open("C:\\SKELDAU\\FEHLT\\arb1", OpenStatus::Unknown), iostat::path_not_found);
    EXPECT_EQ(open("C:\\SKELDAU\\P1W", OpenStatus::Old), iostat::not_a_file);
}

TEST_F(DosFiles, ReplacedLinesKeepTheModeAndLeaveNothingBeside) {
    spit(work_ / "BCONF", "alt\r\n");
    ::chmod((work_ / "BCONF").c_str(), 0640);
    std::unique_ptr<RecordFile> f;
    ASSERT_EQ(RecordFile::open_dos("C:\\SKELDAU\\P1W\\bconf", OpenStatus::Old, Form::Formatted, Access::Sequential, 0, f),
              iostat::ok);
    ASSERT_EQ(attach_unit(12, std::move(f)), iostat::ok);
    EXPECT_EQ(replace_unit_lines(12, {"eins", "zwei"}), iostat::ok);
    EXPECT_EQ(slurp(work_ / "BCONF"), "eins\r\nzwei\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((work_ / "BCONF").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(names(), std::set<std::string>{"BCONF"});
    // Replacing the lines also detaches the unit, so a caller must open the file again before
    // using unit 12.
    EXPECT_EQ(find_unit(12), nullptr);
}

// Each file-changing call failing in turn: a replacement either reports the
// failure and leaves the old lines, or (a temp file could not be made, so
// the file was written in place, or its mode could not be copied) reports
// success with the new lines; a record file reports every failure.
TEST_F(DosFiles, EveryFailedCallIsReportedOrHarmless) {
    fsysfaults::fail_each_call(
        [&] {
            // An earlier round may have left unit 12 attached or the new lines in the file, so
            // each round starts again from the old state.
            close_all_units();
            spit(work_ / "BCONF", "alt\r\n");
            std::unique_ptr<RecordFile> f;
            ASSERT_EQ(RecordFile::open_dos("C:\\SKELDAU\\P1W\\BCONF", OpenStatus::Old, Form::Formatted,
                                           Access::Sequential, 0, f),
                      iostat::ok);
            attach_unit(12, std::move(f));
        },
        [] { return replace_unit_lines(12, {"neu"}) == iostat::ok; },
        [&](bool ok) {
            // The file must hold either all of the old text or all of the new, matching the
            // reported result, never a mixture or an empty file.
            EXPECT_EQ(slurp(work_ / "BCONF"), ok ? "neu\r\n" : "alt\r\n");
            EXPECT_EQ(names(), std::set<std::string>{"BCONF"});
        });

    uint64_t failures = 0;
    const uint64_t calls = fsysfaults::fail_each_call(
        [&] { fs::remove(work_ / "arb1"); },
        [] {
            std::unique_ptr<RecordFile> f;
            if (RecordFile::open_dos("C:\\SKELDAU\\P1W\\arb1", OpenStatus::Unknown, Form::Unformatted,
                                     Access::Sequential, 0, f) != iostat::ok)
                return false;
            const std::vector<uint8_t> rec{'a', 'b'};
            // Both results are kept and the close runs even after a failed write, because a
            // failure may show only when the file is closed.
            const int32_t w = f->write_record(rec);
            const int32_t c = f->close();
            return w == iostat::ok && c == iostat::ok;
        },
        [&](bool ok) {
            failures += ok ? 0 : 1;
            if (ok) {
                // The literal is split around ab because a and b are hex digits and would
                // otherwise be read as part of the escape before them.
                EXPECT_EQ(slurp(work_ / "arb1"), std::string("\x4B\x02" "ab\x02\x82", 6));
            }
        });
    // A failure that went unreported would return true and leave this count below the number of
    // calls.
    EXPECT_EQ(failures, calls);
}

}  // namespace
