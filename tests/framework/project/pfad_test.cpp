/*
 * Tests how the project path table is read from a 14-record state file, corrected when its stored
 * project has no plan on disk, and written back. The fixture maps the drive letters C and D to two
 * scratch folders, so paths written as DOS names land in files the tests can build and compare
 * byte by byte. Path entry n is record n + 4 of the state file, and in memory it is element n - 1
 * of allgpf. The tests share process-wide state (allgpf, project_dialog, the drive map, the
 * installed library and shell), so each one depends on SetUp resetting it.
 */
#include "framework/project/pfad.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/input/qwpump.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "support/files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A state-file record: 16-bit length and 50 characters, 52 bytes.
Bytes path_rec(int16_t len, std::string_view text) {
    // Low byte first: 300 becomes 44, 1. The length is not checked against the text, so a test can
    // store one that does not fit.
    Bytes b{static_cast<uint8_t>(len & 0xFF), static_cast<uint8_t>((len >> 8) & 0xFF)};
    std::string t(text);
    // Pads short texts and cuts long ones, so a record is 52 bytes whatever is passed in.
    t.resize(50, ' ');
    b.insert(b.end(), t.begin(), t.end());
    return b;
}

class PfadTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testfiles::test_folder("pfad");
        c_ = root_ / "c";
        d_ = root_ / "d";
        fs::create_directories(c_ / "SKELDAU" / "p1w");
        fs::create_directories(d_);
        dos_clear_drives();
        dos_set_drive('C', c_);
        dos_set_drive('D', d_);
        // With the root as current folder, the bare name "RECHNEN" means the file directly in c_.
        dos_set_current('C', "\\");
        allgpf.reset();
        project_dialog.reset();
        set_omnilib(&omni_);
        set_shell(&shell_);
        // Turns a program end into a ProgramExit exception, which ends() catches; the tests of
        // fatal errors rely on it.
        throw_on_exit();
    }
    void TearDown() override {
        // Units go first, while the drives are still mapped and the library and shell still
        // installed, because a pending record is written only at the close.
        close_all_units();
        set_exit_hook({});
        input_hooks() = InputHooks{};
        set_omnilib(nullptr);
        set_shell(nullptr);
        dos_clear_drives();
    }

    static void write_file(const fs::path& p, const std::string& s) {
        // Creating the parents here lets a test name a deep path without preparing its folders.
        // Binary mode keeps the "\r\n" bytes exact for the comparisons.
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << s;
    }
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // still fails.
    static std::string read_file(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void make_plan(const fs::path& drive, int n) {
        write_file(drive / "SKELDAU" / ("W" + std::to_string(n)) / "D1" / "PLANN", std::string(400, ' '));
    }
    // State file with 14 records; entries from the map, others blank.
    void write_state(const std::vector<std::pair<int, std::string>>& entries, const fs::path& file) {
        // Records 1 to 4 stay zero except for one byte; records 5 to 14 become blank paths of
        // length 0. Entry 2, for example, goes to index 5, which is record 6 at byte 260.
        std::vector<Bytes> recs(14, Bytes(52, 0));
        recs[0][0] = 7;
        for (int i = 5; i <= 14; ++i) recs[static_cast<std::size_t>(i - 1)] = path_rec(0, "");
        for (const auto& [i, p] : entries)
            recs[static_cast<std::size_t>(i + 3)] = path_rec(static_cast<int16_t>(p.size()), p);
        std::string s;
        for (const auto& r : recs) s.append(r.begin(), r.end());
        write_file(file, s);
    }
    void write_state(const std::vector<std::pair<int, std::string>>& entries) {
        write_state(entries, c_ / "RECHNEN");
    }
    // Runs f; true when it ended the program (the code in exit_code_).
    template <typename F>
    bool ends(F f) {
        // Only ProgramExit is caught; any other exception passes through and fails the test.
        // exit_code_ is set only when the result is true.
        try {
            f();
        } catch (const ProgramExit& e) {
            exit_code_ = e.code;
            return true;
        }
        return false;
    }
    void pfadx() {
        int32_t status = 0;
        Pfadx(1, status, 7, "RECHNEN");
        EXPECT_EQ(status, 0);
    }

    fs::path root_;
    fs::path c_;
    fs::path d_;
    RecordingOmnilib omni_;
    HeadlessShell shell_;
    int32_t exit_code_ = 0;
};

// W3 has its plan, so the stored project stands and both files must keep their bytes. Entry 6 is
// filled in memory although the state file leaves it blank.
TEST_F(PfadTest, StoredProjectWithPlanChangesNothing) {
    make_plan(c_, 3);
    write_state({{1, "C:\\SKELDAU\\"}, {2, "C:\\SKELDAU\\W3\\D1\\"}, {4, "C:\\ARBEIT\\"}});
    const std::string nampr = "C:\\SKELDAU\\W3\\D1\\\r\nzwei\r\ndrei\r\n";
    write_file(c_ / "SKELDAU" / "p1w" / "NAMPR.TXT", nampr);
    const std::string state = read_file(c_ / "RECHNEN");

    pfadx();
    EXPECT_EQ(path_entry(1), "C:\\SKELDAU\\");
    EXPECT_EQ(path_entry(2), "C:\\SKELDAU\\W3\\D1\\");
    EXPECT_EQ(path_entry(4), "C:\\ARBEIT\\");
    EXPECT_EQ(path_entry(6), "\\SKELDAU\\p1w\\");
    EXPECT_EQ(allgpf.len[5], 13);
    EXPECT_EQ(read_file(c_ / "RECHNEN"), state);
    EXPECT_EQ(read_file(c_ / "SKELDAU" / "p1w" / "NAMPR.TXT"), nampr);
    // Pfadx must not leave unit 1 open behind it.
    EXPECT_EQ(find_unit(1), nullptr);
}

TEST_F(PfadTest, SearchTakesFirstProjectOfTheDrivesAndTellsTheManagerFiles) {
    // Drive C (the stored one) holds only a project above 80; D holds 12 and 20.
    make_plan(c_, 85);
    make_plan(d_, 12);
    make_plan(d_, 20);
    write_state({{2, "C:\\SKELDAU\\W3\\D1\\"}});
    write_file(c_ / "SKELDAU" / "p1w" / "NAMPR.TXT", "C:\\SKELDAU\\W3\\D1\\\r\nzweite Zeile   \r\n   \r\n");

    pfadx();
    // W85 on C is passed over because it lies above 80, and of W12 and W20 on D the lower number
    // wins.
    EXPECT_EQ(path_entry(2), "D:\\SKELDAU\\W12\\D1\\");
    EXPECT_EQ(allgpf.len[1], 18);
    const std::string state = read_file(c_ / "RECHNEN");
    // The size stays 728 bytes: record 6 is replaced in place, at bytes 260 to 311.
    ASSERT_EQ(state.size(), 14u * 52u);
    const Bytes rec6 = path_rec(18, "D:\\SKELDAU\\W12\\D1\\");
    EXPECT_EQ(state.substr(260, 52), std::string(rec6.begin(), rec6.end()));
    // Only the first line gets the new path. The others are carried over without trailing blanks,
    // and an all-blank line is written as a single blank.
    EXPECT_EQ(read_file(c_ / "SKELDAU" / "p1w" / "NAMPR.TXT"),
              "D:\\SKELDAU\\W12\\D1\\\r\nzweite Zeile\r\n \r\n");
}

// W81 is the first number past the limit, so the only plan on the drives does not count and the
// search comes up empty.
TEST_F(PfadTest, NoProjectEndsTheProgramAsAFailure) {
    make_plan(d_, 81);
    write_state({{2, "C:\\SKELDAU\\W3\\D1\\"}});
    ASSERT_TRUE(ends([] { int32_t st = 0; Pfadx(1, st, 7, "RECHNEN"); }));
    EXPECT_NE(exit_code_, 0);
    const auto ev = shell_.events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].title, "Bemerkung");
    EXPECT_EQ(ev[0].icon, BoxIcon::error);
    EXPECT_EQ(ev[0].text, "Kein Projekt vorhanden - Programmstop");
}

// No state file is written here, so the open itself fails; the report must carry the file name
// before the program ends.
TEST_F(PfadTest, MissingStateFileIsReported) {
    ASSERT_TRUE(ends([] { int32_t st = 0; Pfadx(1, st, 7, "RECHNEN"); }));
    EXPECT_NE(exit_code_, 0);
    ASSERT_EQ(omni_.count("Error_Message_Openan"), 1u);
    EXPECT_EQ(omni_.calls("Error_Message_Openan")[0].args[0], "RECHNEN");
}

TEST_F(PfadTest, StoredLengthsAreCheckedAndShortFilesRead) {
    make_plan(c_, 1);
    // Entry 1 claims 300 characters, entry 3 a negative length; the file
    // ends after record 6 (entry 2).
    std::string s(4 * 52, '\0');
    const Bytes e1 = path_rec(300, "C:\\EINS\\");
    const Bytes e2 = path_rec(17, "C:\\SKELDAU\\W1\\D1\\");
    s.append(e1.begin(), e1.end());
    s.append(e2.begin(), e2.end());
    write_file(c_ / "RECHNEN", s);
    // Entry 3 has no record in this file, so the old value can disappear only if the table is
    // blanked before reading.
    allgpf.path[2] = Text<80>("alt");
    allgpf.len[2] = 3;

    pfadx();
    // The stored 300 is cut to the 50 characters a record can hold.
    EXPECT_EQ(allgpf.len[0], 50);
    EXPECT_EQ(path_entry(2), "C:\\SKELDAU\\W1\\D1\\");
    EXPECT_EQ(allgpf.len[2], 0);  // entries 1 to 6 are blanked first
    EXPECT_TRUE(allgpf.path[2].blank());
}

// The plan exists only on D while the state names C, so entry 2 changes drive but keeps its
// folder. Unlike with Pfadx, entry 6 carries the drive letter, which makes it 15 characters long.
TEST_F(PfadTest, FixedProjectFolderOfPfadx2) {
    write_file(d_ / "SKELDAU" / "WW" / "D1" / "PLAN.DAT", "x");
    write_state({{2, "C:\\SKELDAU\\WW\\D1\\"}});
    fs::create_directories(d_ / "SKELDAU" / "p2w");
    int32_t status = 0;
    Pfadx2(1, status, 7, "RECHNEN");
    EXPECT_EQ(path_entry(2), "D:\\SKELDAU\\WW\\D1\\");
    EXPECT_EQ(path_entry(6), "D:\\SKELDAU\\p2w\\");
    EXPECT_EQ(allgpf.len[5], 15);
    // There was no NAMPR.TXT before; it is created with the path and two lines of one blank each.
    EXPECT_EQ(read_file(d_ / "SKELDAU" / "p2w" / "NAMPR.TXT"), "D:\\SKELDAU\\WW\\D1\\\r\n \r\n \r\n");
}

TEST_F(PfadTest, RecordRoutines) {
    write_state({});
    int32_t status = 0;
    // Pfadsw: sets entry 3 and writes record 7 with the length cut to 50.
    const std::string longer(60, 'x');
    Pfadsw(3, 60, Text<80>(longer), 1, status, 1, 7, "RECHNEN");
    EXPECT_EQ(status, 0);
    // The limit of 50 applies to the record only; the table in memory keeps the 60 it was given.
    EXPECT_EQ(allgpf.len[2], 60);
    const Bytes r7 = path_rec(50, longer);
    EXPECT_EQ(read_file(c_ / "RECHNEN").substr(6 * 52, 52), std::string(r7.begin(), r7.end()));
    // Index 0 would land on entry 1's record: refused, nothing written.
    const std::string before = read_file(c_ / "RECHNEN");
    Pfadsw(0, 3, Text<80>("abc"), 1, status, 1, 7, "RECHNEN");
    EXPECT_NE(status, 0);
    EXPECT_EQ(read_file(c_ / "RECHNEN"), before);

    status = 0;
    Pfadwr(9, 5, "C:\\XY", 1, status, 7, "RECHNEN");
    EXPECT_EQ(status, 0);
    // Starting from -1 shows that the length really comes from Pfadrd.
    int32_t len = -1;
    Text<80> text;
    Pfadrd(9, len, text, 1, status, 7, "RECHNEN");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(len, 5);
    EXPECT_EQ(text, "C:\\XY");
    // A quiet open of a missing file: status 1, nothing read.
    status = -1;
    Pfadrd(9, len, text, 1, status, 5, "FEHLT");
    EXPECT_EQ(status, 1);
    // len still held 5 from the read before, so a failed open must set it to 0.
    EXPECT_EQ(len, 0);

    // Code table: records 2 and 3, seven pairs of value and code.
    std::string s = read_file(c_ / "RECHNEN");
    for (int k = 0; k < 14; ++k) {
        // A pair takes 7 bytes, a 16-bit value and a 5-character code, so seven pairs fill 49 of a
        // record's 52 bytes. For k = 13 the offset is 2 * 52 + 6 * 7 = 146, holding value 14 and
        // code "K23".
        const std::size_t at = static_cast<std::size_t>((1 + k / 7) * 52 + (k % 7) * 7);
        s[at] = static_cast<char>(k + 1);
        s[at + 1] = 0;
        s.replace(at + 2, 5, "K" + std::to_string(10 + k) + "  ");
    }
    write_file(c_ / "RECHNEN", s);
    status = 0;
    Pfadkl(1, status, 7, "RECHNEN");
    EXPECT_EQ(status, 0);
    Text<5> code;
    int32_t value = 0;
    Pfadkz(14, code, value);
    EXPECT_EQ(code, "K23");
    EXPECT_EQ(value, 14);
    // One past the 14 pairs: the results of the previous lookup must be cleared, not left
    // standing.
    Pfadkz(15, code, value);
    EXPECT_TRUE(code.blank());
    EXPECT_EQ(value, 0);
}

// A record that cannot be written (the record goes out at the close) is a
// failure of the write routines, and the file keeps its bytes.
TEST_F(PfadTest, RecordThatCannotBeWrittenIsAFailure) {
    write_state({});
    const std::string before = read_file(c_ / "RECHNEN");
    for (const int error : {EIO, ENOSPC}) {
        const fsys::FaultPlan no_writes(fsys::FaultRule{fsys::Call::write, 0, error});
        int32_t status = 0;
        Pfadsw(3, 5, Text<80>("C:\\XY"), 1, status, 1, 7, "RECHNEN");
        EXPECT_NE(status, 0) << error;
        status = 0;
        Pfadwr(9, 5, "C:\\XY", 1, status, 7, "RECHNEN");
        EXPECT_NE(status, 0) << error;
        // At least one refused write for each of the two routines, which proves that both statuses
        // come from the injected error.
        EXPECT_GE(no_writes.failed(), 2u);
    }
    EXPECT_EQ(read_file(c_ / "RECHNEN"), before);
}

TEST_F(PfadTest, ProjectNamesForTheWindow) {
    write_state({{2, "C:\\SKELDAU\\W7\\D1\\"}}, c_ / "rechnen");
    write_file(c_ / "SKELDAU" / "W7" / "$.NAM", "Wohnhaus M\x81ller, Bauabschnitt 2 und weitere Teile\r\n");

    Text<5> drive;
    Text<39> name;
    int32_t number = 0;
    ASSERT_EQ(prjnamr(drive, name, number), 1);
    // The length is given because the expected text ends in a NUL, which a plain literal
    // comparison would drop.
    EXPECT_EQ(drive.slice(1, 3), std::string_view("C:\0", 3));
    EXPECT_EQ(number, 7);
    // The name is cut to 38 characters, leaving position 39 for the closing NUL.
    EXPECT_EQ(name.slice(1, 38), std::string_view("Wohnhaus M\x81ller, Bauabschnitt 2 und we"));
    EXPECT_EQ(name(39), '\0');

    ASSERT_EQ(prjnamw('C', 7, name), 1);
    // Byte 0x81 is the DOS code for u umlaut and 0xFC the Windows one; prjnamr hands the name over
    // unconverted, prjnamw converts it.
    EXPECT_EQ(name(11), '\xFC');  // in the window character set

    // A project without its name file: 0, the values stay.
    Text<39> kept("unverandert");
    number = 99;
    // The path has 17 characters; the explicit 18 takes in the NUL after it.
    EXPECT_EQ(prjnamp(std::string("C:\\SKELDAU\\W8\\D1\\\0", 18), drive, kept, number), 0);
    EXPECT_EQ(kept, "unverandert");
    EXPECT_EQ(number, 99);
    fs::remove(c_ / "rechnen");
    EXPECT_EQ(prjnamr(drive, kept, number), 0);
}

TEST_F(PfadTest, ProjectSwitchWritesStateAndCurrentFile) {
    write_state({{2, "C:\\SKELDAU\\W7\\D1\\"}}, c_ / "rechnen");
    write_file(c_ / "nampr.txt", "C:\\SKELDAU\\W7\\D1\\\r\nZeile 2\r\nZeile 3\r\n");
    // The small drive letter is stored as a capital, and the switch succeeds although no W12
    // folder exists on D.
    ASSERT_EQ(prjsetz('d', "Projekt", 12), 1);
    const Bytes rec6 = path_rec(18, "D:\\SKELDAU\\W12\\D1\\");
    EXPECT_EQ(read_file(c_ / "rechnen").substr(260, 52), std::string(rec6.begin(), rec6.end()));
    EXPECT_EQ(read_file(c_ / "nampr.txt"), "D:\\SKELDAU\\W12\\D1\\\r\nZeile 2\r\nZeile 3\r\n");
    EXPECT_EQ(project_dialog.plan_folder, "D:\\SKELDAU\\W12\\D1\\");
    // 81 and 0 lie just outside the accepted project numbers 1 to 80.
    EXPECT_EQ(prjsetz('D', "Projekt", 81), 0);
    EXPECT_EQ(prjsetz('D', "Projekt", 0), 0);
}

// A drive passes only if it is in the map and its folder exists; the case of the letter does not
// matter.
TEST_F(PfadTest, DriveTest) {
    EXPECT_TRUE(drvtest('C'));
    EXPECT_TRUE(drvtest('d'));
    EXPECT_FALSE(drvtest('E'));  // not in the drive map
    dos_set_drive('F', root_ / "fehlt");
    EXPECT_FALSE(drvtest('F'));  // its folder is not there
}

}  // namespace
