/*
 * Runs Openan on a real folder mapped as drive C, so a name goes the whole way from a DOS path to
 * a file on the disk. The fixture points path entry 2 at that folder, records the messages Openan
 * reports and turns a program end into an exception, which the helper open() turns into a bool. A
 * test can then check the flag, the recorded messages and the unit table together. Drives, path
 * entries, units and the exit hook are shared by the whole process, so they are set up afresh for
 * each fixture test. The wildcard matching is checked on its own at the end.
 */
#include "framework/files/openan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/project/pfad.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/win/dospath.h"
#include "support/files.h"

namespace {

// Holds the folder tree and the recorder for one test. The recorder is registered by address, so
// TearDown must unregister it before the member goes away.
class OpenanTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testfiles::test_folder("openan");
        fs::create_directories(root_ / "SKELDAU" / "W1" / "D1");
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
        allgpf.reset();
        // The entry ends with a backslash because the name is joined directly behind it: with ARB1
        // it gives C:\SKELDAU\W1\D1\ARB1.
        set_entry(2, "C:\\SKELDAU\\W1\\D1\\");
        set_omnilib(&omni_);
        // From here on a program end arrives as ProgramExit, which lets a test go on after a
        // reported error.
        throw_on_exit();
    }
    void TearDown() override {
        // Units outlive the fixture object. A test may leave one open, as the path length test
        // does with unit 1, and the next test must not find it.
        close_all_units();
        set_exit_hook({});
        set_omnilib(nullptr);
        dos_clear_drives();
    }
    static void set_entry(int32_t i, std::string_view p) { set_path_entry(i, p); }
    fs::path plan(const std::string& name) const { return root_ / "SKELDAU" / "W1" / "D1" / name; }
    static void touch(const fs::path& p, const std::string& content = "x") { std::ofstream(p) << content; }

    // Runs Openan and tells whether the program was ended.
    bool open(int32_t unit, int32_t& flag, std::string_view name, int32_t status, int32_t form = form_formatted,
              int32_t access = access_sequential, int32_t reclen = 0, int32_t path = 2) {
        // The length covers trailing blanks too, so the padded name "ARB1        " is passed on
        // with 12 characters.
        const int32_t len = static_cast<int32_t>(name.size());
        try {
            Openan(unit, flag, len, name, status, form, access, reclen, path, 10);
        } catch (const ProgramExit& e) {
            // Kept for tests that ask whether the end was a failure; a normal return leaves the
            // old value.
            exit_code_ = e.code;
            return true;
        }
        return false;
    }

    fs::path root_;
    RecordingOmnilib omni_;
    int32_t exit_code_ = 0;
};

// The file is PLANN and the question says plann, so the lookup has to ignore case. Here flag 1
// means found and 0 means missing, and a missing file is an answer, not an error.
TEST_F(OpenanTest, ExistenceTestOpensNothing) {
    touch(plan("PLANN"));
    int32_t flag = 0;
    EXPECT_FALSE(open(99, flag, "plann", open_exists));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(find_unit(99), nullptr);
    EXPECT_FALSE(open(99, flag, "POSITN", open_exists));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(omni_.count("Error_Message_Openan"), 0u);
}

TEST_F(OpenanTest, QuietOldOpenOfMissingFile) {
    // The flag works in both directions: open_quiet going in asks for silence, and 1 coming back
    // says that the open failed. This 1 is the opposite of the 1 of an existence test.
    int32_t flag = open_quiet;
    EXPECT_FALSE(open(1, flag, "ARB1", open_old, form_unformatted));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(find_unit(1), nullptr);
    EXPECT_EQ(omni_.count("Error_Message_Openan"), 0u);
}

TEST_F(OpenanTest, MissingOldFileIsReportedAndEndsAsFailure) {
    // With 0 going in, the same missing file is reported once and the program ends with a nonzero
    // code.
    int32_t flag = 0;
    EXPECT_TRUE(open(1, flag, "ARB1        ", open_old, form_unformatted));
    EXPECT_NE(exit_code_, 0);
    const auto calls = omni_.calls("Error_Message_Openan");
    ASSERT_EQ(calls.size(), 1u);
    // The path is cut after its last non-blank character.
    EXPECT_EQ(calls[0].args.at(0), "C:\\SKELDAU\\W1\\D1\\ARB1");
}

TEST_F(OpenanTest, UnknownCreatesMissingAndKeepsExisting) {
    int32_t flag = 0;
    EXPECT_FALSE(open(7, flag, "NEU.TXT", open_unknown));
    EXPECT_EQ(flag, 0);
    ASSERT_NE(find_unit(7), nullptr);
    Closan(7, flag);
    EXPECT_TRUE(fs::exists(plan("NEU.TXT")));

    touch(plan("ALT.TXT"), "Zeile 1\r\n");
    EXPECT_FALSE(open(7, flag, "alt.txt", open_unknown));
    std::string line;
    ASSERT_EQ(find_unit(7)->read_line(line), 0);
    EXPECT_EQ(line, "Zeile 1");
    Closan(7, flag);
    // "Zeile 1" has 7 characters and CR LF adds 2, so 9 bytes show that opening, reading and
    // closing changed nothing.
    EXPECT_EQ(fs::file_size(plan("ALT.TXT")), 9u);
}

TEST_F(OpenanTest, NewFailsOnExistingFile) {
    touch(plan("DA"));
    int32_t flag = 0;
    EXPECT_TRUE(open(1, flag, "DA", open_new));
    EXPECT_EQ(omni_.count("Error_Message_Openan"), 1u);
}

TEST_F(OpenanTest, DirectAccessWithRecordLength) {
    int32_t flag = 0;
    ASSERT_FALSE(open(1, flag, "versv", open_unknown, form_unformatted, access_direct, 15, 2));
    // Five bytes go into record 3 of a file with 15-byte records. The record is filled up and the
    // two before it are made as well, so the file ends at 3 * 15 = 45 bytes.
    const std::vector<uint8_t> rec{'1', '.', '0', '0', ' '};
    ASSERT_EQ(find_unit(1)->write_record(3, rec), 0);
    Closan(1, flag);
    EXPECT_EQ(fs::file_size(plan("versv")), 45u);
}

TEST_F(OpenanTest, PathIndexZeroAndOtherEntries) {
    set_entry(4, "C:\\ARBEIT\\");
    fs::create_directories(root_ / "arbeit");
    touch(root_ / "arbeit" / "arbi");
    int32_t flag = 0;
    EXPECT_FALSE(open(99, flag, "ARBI", open_exists, form_formatted, access_sequential, 0, 4));
    EXPECT_EQ(flag, 1);
    // With path index 0 no entry is put in front, so the name has to be a full path itself.
    EXPECT_FALSE(open(99, flag, "C:\\ARBEIT\\ARBI", open_exists, form_formatted, access_sequential, 0, 0));
    EXPECT_EQ(flag, 1);
}

TEST_F(OpenanTest, NameLengthCountsOnlyTheGivenCharacters) {
    touch(plan("ARB1"));
    int32_t flag = 0;
    // Called directly, because open() would pass all 7 characters. With length 4 the name ends at
    // ARB1, which exists.
    Openan(99, flag, 4, "ARB1XYZ", open_exists, form_formatted, access_sequential, 0, 2, 10);
    EXPECT_EQ(flag, 1);
}

TEST_F(OpenanTest, ArgumentErrorsAreReported) {
    struct Case {
        const char* what;
        int32_t status, form, access, path, name_len;
    };
    const Case cases[] = {
        {"status 0", 0, form_formatted, access_sequential, 2, 4},
        {"status 6", 6, form_formatted, access_sequential, 2, 4},
        {"form 3", open_unknown, 3, access_sequential, 2, 4},
        {"access 4", open_unknown, form_formatted, 4, 2, 4},
        {"path index 11", open_unknown, form_formatted, access_sequential, 11, 4},
        {"path index -1", open_unknown, form_formatted, access_sequential, -1, 4},
    };
    for (const auto& c : cases) {
        // Without this the messages would add up, and the count of 1 below would hold for the
        // first case alone.
        omni_.clear();
        int32_t flag = 0;
        bool ended = false;
        try {
            Openan(1, flag, c.name_len, "ARB1", c.status, c.form, c.access, 0, c.path, 10);
        } catch (const ProgramExit& e) {
            // An end with code 0 does not count here: an argument error has to end as a failure.
            ended = e.code != 0;
        }
        EXPECT_TRUE(ended) << c.what;
        EXPECT_EQ(omni_.count("Error_Message_Openan"), 1u) << c.what;
        EXPECT_EQ(find_unit(1), nullptr) << c.what;
    }
}

TEST_F(OpenanTest, PathLongerThanSeventyIsRefused) {
    // 54 letters behind the 17 of the entry make 71 characters, one too many; the 53 letters
    // further down make exactly 70 and are accepted.
    const std::string name(70 - 17 + 1, 'A');  // entry 2 has 17 characters
    int32_t flag = 0;
    EXPECT_TRUE(open(1, flag, name, open_unknown));
    EXPECT_FALSE(fs::exists(plan(name)));
    const std::string fits(70 - 17, 'B');
    EXPECT_FALSE(open(1, flag, fits, open_unknown));
}

TEST_F(OpenanTest, PathLeavingItsDriveIsRefused) {
    int32_t flag = open_quiet;
    // The folder lies three levels below the drive's root, so the fourth ".." would leave the
    // drive. An existence test answers "missing" to that; the open with open_unknown below ends
    // the program and creates nothing.
    EXPECT_FALSE(open(99, flag, "..\\..\\..\\..\\etc\\passwd", open_exists));
    EXPECT_EQ(flag, 0);
    flag = 0;
    EXPECT_TRUE(open(1, flag, "..\\..\\..\\..\\NEU", open_unknown));
    EXPECT_FALSE(fs::exists(root_.parent_path() / "NEU"));
}

TEST_F(OpenanTest, DeletionOfMatchingFiles) {
    // Numbered outputs 100 to 199 of position 3, a read-only one among them.
    for (const char* n : {"dat0003.100", "dat0003.150", "dat0003.199", "dat0003.200", "dat0004.150", "dat0003.001"})
        touch(plan(n));
    touch(plan("dat0003.120"));
    ::chmod(plan("dat0003.120").c_str(), 0444);
    fs::create_directories(plan("dat0003.130"));
    // 42 is an arbitrary mark: a deletion must hand the flag back untouched.
    int32_t flag = 42;
    // The pattern is in upper case and the files in lower case. The two question marks take 100,
    // 150 and 199, but not 200 or 001; the read-only file 120 and the folder 130 match and still
    // stay.
    EXPECT_FALSE(open(1, flag, "DAT0003.1??", open_delete));
    EXPECT_EQ(flag, 42);
    EXPECT_FALSE(fs::exists(plan("dat0003.100")));
    EXPECT_FALSE(fs::exists(plan("dat0003.150")));
    EXPECT_FALSE(fs::exists(plan("dat0003.199")));
    for (const char* n : {"dat0003.200", "dat0004.150", "dat0003.001", "dat0003.120", "dat0003.130"})
        EXPECT_TRUE(fs::exists(plan(n))) << n;
    ::chmod(plan("dat0003.120").c_str(), 0644);
}

TEST_F(OpenanTest, DeletionActsOnlyInsideItsFolder) {
    fs::create_directories(plan("SUB"));
    touch(plan("SUB") / "A1");
    touch(plan("A1"));
    int32_t flag = 0;
    EXPECT_FALSE(open(1, flag, "A*", open_delete));
    EXPECT_FALSE(fs::exists(plan("A1")));
    EXPECT_TRUE(fs::exists(plan("SUB") / "A1"));
    // A pattern that climbs off the drive deletes nothing, and the program does not end either.
    EXPECT_FALSE(open(1, flag, "..\\..\\..\\..\\*", open_delete));
    EXPECT_TRUE(fs::exists(root_));
}

TEST_F(OpenanTest, LposnInUseAnswersQuietly) {
    // The refusal comes from file modes, which root does not feel: the child
    // drops to an unprivileged user first.
    touch(plan("LPOSN"));
    touch(plan("OTHER"));
    ::chmod(plan("LPOSN").c_str(), 0444);
    ::chmod(plan("OTHER").c_str(), 0444);
    // The steps return numbers so that a failure tells where it happened: 2, for example, means
    // that the busy flag was not set. The messages are counted inside the lambda, next to the
    // opens that cause them.
    EXPECT_EQ(testfiles::run_unprivileged([&] {
                  int32_t flag = 0;
                  if (open(8, flag, "LPOSN", open_unknown)) return 1;
                  if (flag != open_lposn_busy) return 2;
                  if (omni_.count("Error_Message_Openan") != 0) return 3;
                  // The same refusal on any other name is reported and ends the program.
                  if (!open(8, flag, "OTHER", open_unknown)) return 4;
                  return omni_.count("Error_Message_Openan") == 1 ? 0 : 5;
              }),
              0);
}

TEST(DosPattern, Matching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "ARB1", true},         {"*", "x.y", true},
        {"dat0003.1??", "DAT0003.150", true}, {"dat0003.1??", "DAT0003.15", false},
        {"ARB*.", "arb16", true},      {"ARB*.*", "arb16", true},
        {"ARB?", "ARB12", false},      {"*.TMP", "window1.tmp", true},
        {"*.TMP", "window1.tmpx", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_pattern_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
