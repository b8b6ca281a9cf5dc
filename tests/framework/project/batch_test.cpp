/*
 * Exercises the files through which batch programs hand on their control data, and the progress
 * window that reads the batch list. A test puts a file on a scratch drive C:, calls the reader or
 * writer on a unit and compares fields or exact bytes. Who handles the unit differs: stapcom and
 * steuern are opened by the caller, Sstapcom and Lstapcom close theirs, Lsteun leaves its unit
 * open, and the LPOSN routines open theirs. The window draws on a recording screen, and its counts
 * stay in batch_progress from call to call until that is reset.
 */
#include "framework/project/batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/fmtio.h"
#include "framework/files/openan.h"
#include "framework/project/pfad.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/qwmeta.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/win/dospath.h"
#include "support/files.h"

namespace {

std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

class BatchTest : public ::testing::Test {
protected:
    // The data areas, the drive table and the path entries are global, so they are set up anew for
    // each test. Entry 1 is the program folder, 2 the folder of the plan and 4 the one with the
    // batch list; the ninth argument of Openan picks the entry.
    void SetUp() override {
        root_ = testfiles::test_folder("batch");
        for (const char* d : {"PROG", "SKELDAU/W1/D1", "ARBEIT"}) fs::create_directories(root_ / d);
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
        allgpf.reset();
        commal.reset();
        qwmeta.reset();
        batch_progress.reset();
        set_entry(1, "C:\\PROG\\");
        set_entry(2, "C:\\SKELDAU\\W1\\D1\\");
        set_entry(4, "C:\\ARBEIT\\");
        set_omnilib(&omni_);
        // A program end becomes the exception ProgramExit, which a test can catch; otherwise it
        // would end the test run.
        throw_on_exit();
    }
    // Units still open are closed before the drive mapping goes. The double is a member and the
    // screens are locals of the tests, so the global pointers to them are taken back.
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        set_omnilib(nullptr);
        set_batch_window_screen(nullptr);
        set_batch_position_name_source({});
        dos_clear_drives();
    }
    static void set_entry(int32_t i, std::string_view p) { set_path_entry(i, p); }
    fs::path prog(const std::string& n) const { return root_ / "PROG" / n; }
    fs::path plan(const std::string& n) const { return root_ / "SKELDAU" / "W1" / "D1" / n; }
    static std::string read_all(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write_all(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string lines(const std::vector<std::string>& ls) {
        std::string s;
        for (const auto& l : ls) s += l + "\r\n";
        return s;
    }
    // Opens "stapcom" as the callers do.
    void open_stapcom(int32_t unit = 1) {
        // The 7 is the length of the name. With open_old the file has to exist, so tests write a
        // stapcom first, even an empty one.
        int32_t flag = 0;
        Openan(unit, flag, 7, "stapcom", open_old, form_formatted, access_sequential, 0, 1, 0);
    }
    fs::path root_;
    RecordingOmnilib omni_;
};

// ------------------------------------------------------------ integer lines

TEST_F(BatchTest, IntegerLinesAreLeftAlignedInTheirWidth) {
    struct Case {
        int32_t value;
        const char* text;
    };
    // Up to 99999 the digits start at the left. 100000 stands right-aligned in ten places instead,
    // and a negative value becomes a single star, which Lstapi cannot read back as a number.
    const Case cases[] = {{0, "0"}, {9, "9"}, {10, "10"}, {999, "999"}, {1000, "1000"},
                          {12345, "12345"}, {99999, "99999"}, {100000, "    100000"}, {-3, "*"}, {-300, "*"}};
    write_all(prog("zahlen"), "");
    int32_t flag = 0;
    Openan(1, flag, 6, "zahlen", open_old, form_formatted, access_sequential, 0, 1, 0);
    std::string expected;
    for (const Case& c : cases) {
        Text<14> work;
        EXPECT_EQ(Sstapi(c.value, work, 1), 0);
        EXPECT_EQ(work, c.text);
        expected += pad(c.text, 14) + "\r\n";
    }
    Closan(1, flag);
    EXPECT_EQ(read_all(prog("zahlen")), expected);
}

TEST_F(BatchTest, IntegerLinesAreReadUpToTheirLastCharacter) {
    // The explicit length of 10 keeps the NULs in the string; without it the literal would end at
    // the first one. The final 7 has no line end and must still be read.
    write_all(prog("zahlen"), std::string("12345         \r\n") + std::string("  42\0\0  \r\n", 10) + "*\r\n" + "\r\n" + "7");
    int32_t flag = 0;
    Openan(1, flag, 6, "zahlen", open_old, form_formatted, access_sequential, 0, 1, 0);
    Text<14> work;
    int32_t unit = 1, v = -1;
    Lstapi(v, work, unit);
    EXPECT_EQ(v, 12345);
    Lstapi(v, work, unit);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(unit, 1);
    Lstapi(v, work, unit);  // "*" is no number: value kept, unit negated
    EXPECT_EQ(v, 42);
    EXPECT_EQ(unit, -1);
    // A negative unit reads nothing: the empty line after the star is still there for the next
    // call. The caller has to restore the unit before going on, which lets it check for an error
    // once after several reads.
    Lstapi(v, work, unit);  // and it stays negated
    EXPECT_EQ(unit, -1);
    unit = 1;
    Lstapi(v, work, unit);  // an empty line reads 0
    EXPECT_EQ(v, 0);
    Lstapi(v, work, unit);
    EXPECT_EQ(v, 7);
    Lstapi(v, work, unit);  // at the end
    EXPECT_EQ(v, 7);
    EXPECT_EQ(unit, -1);
}

// ------------------------------------------------------------------ stapcom

BatchControl sample_batch() {
    BatchControl b;
    b.print_mode = 3;
    // Distinct multiples of 11 show a value that lands in the wrong line.
    for (int i = 0; i < 20; ++i) b.param[static_cast<std::size_t>(i)] = (i + 1) * 11;
    b.param[7] = 555;  // parameter 8 is always written as 0
    b.batch_mode = 5;
    b.step1 = 1;
    b.step2 = 2;
    b.position_number = 117;
    for (int i = 0; i < 8; ++i) b.integer[static_cast<std::size_t>(i)] = 1000 * (i + 1);
    b.batch_flag = 57;  // read back from its first digit only
    b.real = {1.5F, 0.25F, -12.125F};
    b.position_name = "Pos. 7 EG";
    b.program_file = "KALON1.EXE";
    b.title1 = "Titel eins";
    b.title2 = "Titel zwei";
    b.data_file = "dat0117.001";
    b.text[0] = "Fusszeile 1";
    b.text[1] = "Fusszeile 2";
    return b;
}

TEST_F(BatchTest, StapcomIsWrittenByteExactAndReadBack) {
    // The new file has 892 bytes; starting from 5000 shows that no tail of the old content stays.
    write_all(prog("STAPCOM"), std::string(5000, 'x'));  // an old, longer content
    BatchControl b = sample_batch();
    open_stapcom();
    EXPECT_EQ(Sstapcom(b, 1), 0);
    EXPECT_EQ(find_unit(1), nullptr);
    // The caller's set: parameter 8 and the two texts cleared.
    EXPECT_EQ(b.param[7], 0);
    EXPECT_TRUE(b.text[0].blank());
    EXPECT_TRUE(b.text[1].blank());

    // The order is print mode, 20 parameters, batch mode, two steps, position number, the first
    // four integers, the flag and three reals. Six text lines follow, and the integers five to
    // eight come last.
    std::vector<std::string> want{pad("3", 14)};
    for (int i = 1; i <= 20; ++i) want.push_back(pad(i == 8 ? "0" : std::to_string(i * 11), 14));
    // The reals take seven places with three decimals and no zero before the point: 0.25 gives
    // three blanks and .250. Like the whole numbers they are then filled up to 14.
    for (const char* s : {"5", "1", "2", "117", "1000", "2000", "3000", "4000", "57", "  1.500", "   .250",
                          "-12.125"})
        want.push_back(pad(s, 14));
    want.push_back(pad("Pos. 7 EG", 16));
    want.push_back(pad("KALON1.EXE", 12));
    want.push_back(pad("Titel eins", 50));
    want.push_back(pad("Titel zwei", 50));
    want.push_back(std::string(80, ' '));
    want.push_back(std::string(80, ' '));
    for (const char* s : {"5000", "6000", "7000", "8000"}) want.push_back(pad(s, 14));
    ASSERT_EQ(want.size(), 43u);
    EXPECT_EQ(read_all(prog("STAPCOM")), lines(want));
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "PROG"), fs::directory_iterator{}), 1);

    BatchControl back;
    // The data file has no line in stapcom, so reading must leave this value alone.
    back.data_file = "unberuehrt";
    open_stapcom();
    EXPECT_EQ(Lstapcom(back, 1), 0);
    EXPECT_EQ(find_unit(1), nullptr);
    BatchControl expect = sample_batch();
    expect.param[7] = 0;
    expect.batch_flag = 5;
    EXPECT_EQ(back.print_mode, expect.print_mode);
    EXPECT_EQ(back.param, expect.param);
    EXPECT_EQ(back.batch_mode, 5);
    EXPECT_EQ(back.step1, 1);
    EXPECT_EQ(back.step2, 2);
    EXPECT_EQ(back.position_number, 117);
    EXPECT_EQ(back.integer, expect.integer);
    EXPECT_EQ(back.batch_flag, 5);
    EXPECT_EQ(back.real, expect.real);
    EXPECT_EQ(back.position_name, expect.position_name);
    EXPECT_EQ(back.program_file, expect.program_file);
    EXPECT_EQ(back.title1, expect.title1);
    EXPECT_EQ(back.title2, expect.title2);
    EXPECT_EQ(back.data_file, "unberuehrt");
    EXPECT_TRUE(back.text[0].blank());
}

// The "stapcom" of a fresh installation is the file Sstapcom writes for a
// set of zeros and blanks: every line in its full width.
TEST_F(BatchTest, InstalledStapcomIsTheFileSstapcomWrites) {
    std::vector<std::string> want(30, pad("0", 14));
    for (int i = 0; i < 3; ++i) want.push_back(pad("   .000", 14));
    for (const std::size_t w : {16u, 12u, 50u, 50u, 80u, 80u}) want.push_back(std::string(w, ' '));
    for (int i = 0; i < 4; ++i) want.push_back(pad("0", 14));
    ASSERT_EQ(want.size(), 43u);

    const fs::path seed = fs::path(SKD_BUILD_DIR) / "seed" / "stapcom";
    ASSERT_TRUE(fs::exists(seed)) << "seed files missing: build the target skd_seed_files";
    EXPECT_EQ(read_all(seed), lines(want));

    write_all(prog("stapcom"), "");
    // A default BatchControl must give the same bytes as the installed file, so a change of the
    // format in one of them alone is noticed.
    BatchControl zeros;
    open_stapcom();
    ASSERT_EQ(Sstapcom(zeros, 1), 0);
    EXPECT_EQ(read_all(prog("stapcom")), lines(want));
}

TEST_F(BatchTest, ShortOrDamagedStapcomIsReportedAndKeepsFields) {
    write_all(prog("stapcom"), "");
    BatchControl b = sample_batch();
    open_stapcom();
    ASSERT_EQ(Sstapcom(b, 1), 0);
    std::string text = read_all(prog("stapcom"));
    // Line 4 (parameter 3) damaged; the file cut after line 35.
    text.replace(3 * 16, 14, pad("abc", 14));
    std::size_t cut = 0;
    for (int i = 0; i < 35; ++i) cut = text.find("\r\n", cut) + 2;
    write_all(prog("stapcom"), text.substr(0, cut));

    BatchControl back;
    back.param[2] = -4;
    back.title1 = "alt";
    back.integer[7] = -8;
    open_stapcom();
    // The file has two faults, the bad number and the early end; the one met first is returned.
    EXPECT_EQ(Lstapcom(back, 1), iostat::bad_field);
    EXPECT_EQ(find_unit(1), nullptr);
    EXPECT_EQ(back.param[2], -4);     // the bad line keeps its field
    EXPECT_EQ(back.param[3], 44);     // the next lines are read all the same
    EXPECT_EQ(back.program_file, "KALON1.EXE");
    EXPECT_EQ(back.title1, "alt");    // beyond the end: kept
    EXPECT_EQ(back.integer[7], -8);
}

TEST_F(BatchTest, MissingStapcomEndsTheProgram) {
    EXPECT_THROW(open_stapcom(), ProgramExit);
    EXPECT_EQ(omni_.count("Error_Message_Openan"), 1u);
}

TEST_F(BatchTest, WriteProtectedStapcomIsNotReplaced) {
    const std::string old = lines({"1", "2"});
    write_all(prog("stapcom"), old);
    ::chmod(prog("stapcom").c_str(), 0444);
    // Root may write in spite of mode 0444, so the calls run without privileges. A result from 1
    // to 3 tells which check failed.
    const int rc = testfiles::run_unprivileged([this] {
        try {
            open_stapcom();
        } catch (const ProgramExit&) {
            return 1;
        }
        BatchControl b = sample_batch();
        // Opening the protected file succeeds; the refusal comes with the writing, and the unit is
        // closed all the same.
        if (Sstapcom(b, 1) != iostat::access_denied) return 2;
        if (find_unit(1) != nullptr) return 3;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(read_all(prog("stapcom")), old);
    ::chmod(prog("stapcom").c_str(), 0644);
}

// ------------------------------------------------------------------ steuern

TEST_F(BatchTest, SteuernLinesGoToTheirArguments) {
    write_all(plan("steuern"), lines({"   1", "22", std::string("333\0", 4), "4444 ", "5"}));
    int32_t flag = 0;
    Openan(1, flag, 7, "steuern", open_old, form_formatted, access_sequential, 0, 2, 0);
    int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0;
    // The lines are not in the order of the arguments: the third goes to a4, the fourth to a5 and
    // the last to a3. Ssteun writes them in that same order, so the two must change together.
    EXPECT_EQ(Lsteun(a1, a2, a3, a4, a5, 1), 0);
    EXPECT_EQ(a1, 1);
    EXPECT_EQ(a2, 22);
    EXPECT_EQ(a4, 333);
    EXPECT_EQ(a5, 4444);
    EXPECT_EQ(a3, 5);
    EXPECT_NE(find_unit(1), nullptr);
    Closan(1, flag);

    // Written in the same order, each in the width of its digits.
    Openan(1, flag, 7, "steuern", open_unknown, form_formatted, access_sequential, 0, 2, 0);
    EXPECT_EQ(Ssteun(1, 22, 5, 333, 4444, 1), 0);
    Closan(1, flag);
    EXPECT_EQ(read_all(plan("steuern")), lines({"1    ", "22   ", "333  ", "4444 ", "5    "}));

    // A short file keeps the arguments it has no lines for.
    write_all(plan("steuern"), lines({"7", "x"}));
    Openan(1, flag, 7, "steuern", open_old, form_formatted, access_sequential, 0, 2, 0);
    // The x is no number and a3 has no line, so both markers must survive.
    a2 = a3 = -1;
    EXPECT_NE(Lsteun(a1, a2, a3, a4, a5, 1), 0);
    EXPECT_EQ(a1, 7);
    EXPECT_EQ(a2, -1);
    EXPECT_EQ(a3, -1);
}

// -------------------------------------------------------------------- LPOSN

TEST_F(BatchTest, LposnIsWrittenAndReadBack) {
    int32_t status = -1;
    Lposnw(8, status, 12345, "Dach Nord", "Titel 1", "Titel 2", "Q.407");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(find_unit(8), nullptr);
    EXPECT_EQ(read_all(plan("LPOSN")),
              lines({pad("12345", 14), pad("Dach Nord", 16), pad("Titel 1", 50), pad("Titel 2", 50), "Q.407"}));

    int32_t number = 0;
    Text<16> name;
    Text<50> t1, t2;
    Text<5> type;
    Lposnr(8, status, number, name, t1, t2, type);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(number, 12345);
    EXPECT_EQ(name, "Dach Nord");
    EXPECT_EQ(t1, "Titel 1");
    EXPECT_EQ(t2, "Titel 2");
    EXPECT_EQ(type, "Q.407");
    EXPECT_NE(find_unit(8), nullptr);  // left open for the caller
}

TEST_F(BatchTest, LposnReadingTrimsNulsAndFallsBackToTheDefault) {
    // The lower-case name is found as well as LPOSN. The length of 8 keeps the two NULs behind the
    // name.
    write_all(plan("lposn"), lines({"3", std::string("Keller\0\0", 8), "T1", "T2", "Q.318"}));
    int32_t status = -1, number = 0;
    Text<16> name;
    Text<50> t1, t2;
    Text<5> type;
    Lposnr(8, status, number, name, t1, t2, type);
    EXPECT_EQ(status, 0);
    // str() gives the full width, so a NUL left behind the name would show.
    EXPECT_EQ(name.str(), pad("Keller", 16));
    // Lposnr left unit 8 open, and the loop below uses it again.
    Closan(8, status);

    const std::string defaults = lines({pad("1", 14), pad("", 16), pad("", 50), pad("", 50), "     "});
    struct Case {
        const char* what;
        bool present;
        std::string content;
    };
    // A missing, short, damaged or empty file is no error for the caller: Lposnr writes a default
    // one in its place, returns number 1 and a blank name with status 0, and leaves the unit
    // closed, unlike after a good read.
    const std::vector<Case> cases = {
        {"missing", false, ""},
        {"short", true, lines({"3", "Keller"})},
        {"bad number", true, lines({"drei", "Keller", "T1", "T2", "Q.318"})},
        {"empty", true, ""},
    };
    for (const Case& c : cases) {
        // Both spellings are removed, because the host's file system may keep them as two files
        // and the lookup could then find the wrong one.
        fs::remove(plan("lposn"));
        fs::remove(plan("LPOSN"));
        if (c.present) write_all(plan("LPOSN"), c.content);
        number = 0;
        name = "x";
        Lposnr(8, status, number, name, t1, t2, type);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(number, 1) << c.what;
        EXPECT_TRUE(name.blank()) << c.what;
        EXPECT_EQ(find_unit(8), nullptr) << c.what;
        EXPECT_EQ(read_all(plan("LPOSN")), defaults) << c.what;
    }
}

TEST_F(BatchTest, WriteProtectedLposnIsReadButNotWritten) {
    const std::string old = lines({"4", "Garage", "G1", "G2", "Q.407"});
    write_all(plan("LPOSN"), old);
    ::chmod(plan("LPOSN").c_str(), 0444);
    const int rc = testfiles::run_unprivileged([this] {
        int32_t status = -1;
        Lposnw(8, status, 9, "Neu", "N1", "N2", "Q.407");
        // A refused write shows in the status, without a message of omnilib. Reading the same file
        // still works, as it needs no write access.
        if (status != open_lposn_busy) return 1;
        if (omni_.count("Error_Message_Openan") != 0) return 2;
        int32_t number = 0;
        Text<16> name;
        Text<50> t1, t2;
        Text<5> type;
        Lposnr(8, status, number, name, t1, t2, type);
        if (status != 0 || number != 4 || !(name == "Garage") || !(type == "Q.407")) return 3;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(read_all(plan("LPOSN")), old);
    ::chmod(plan("LPOSN").c_str(), 0644);
}

// ---------------------------------------------------------- progress window

struct RecordingScreen : BatchWindowScreen {
    // A drawing call becomes one line of text, so tests can look for an exact call or count those
    // that begin alike.
    std::vector<std::string> calls;
    void window(int32_t row, int32_t col, int32_t rows, int32_t cols) override {
        calls.push_back("window " + std::to_string(row) + "," + std::to_string(col) + "," + std::to_string(rows) +
                        "," + std::to_string(cols));
    }
    // The column comes before the row here, unlike in text and sunken; the recorded line puts the
    // row first as theirs do.
    void label(int32_t, int32_t, int32_t col, int32_t row, int32_t, int32_t, std::string_view text) override {
        calls.push_back("label " + std::to_string(row) + "," + std::to_string(col) + " [" + std::string(text) + "]");
    }
    void text(int32_t row, int32_t col, int32_t len, std::string_view text) override {
        calls.push_back("text " + std::to_string(row) + "," + std::to_string(col) + "," + std::to_string(len) + " [" +
                        std::string(text) + "]");
    }
    void sunken(int32_t row, int32_t col, int32_t len, std::string_view text) override {
        calls.push_back("sunken " + std::to_string(row) + "," + std::to_string(col) + "," + std::to_string(len) +
                        " [" + std::string(text) + "]");
    }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t c, int32_t mode) override {
        calls.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                        std::to_string(y2) + " c" + std::to_string(c) + " m" + std::to_string(mode));
    }
    std::size_t count(std::string_view prefix) const {
        std::size_t n = 0;
        // rfind from position 0 matches at the start alone, so a text that merely contains the
        // prefix is not counted.
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// The batch list: used records, of which the first `done` are calculated.
void write_stap(const fs::path& p, int32_t used, int32_t done, int32_t free_between) {
    // A record is 16 + 5 + 4 + 4 + 7 = 36 bytes without a line end. The mark "ok" in its fourth
    // field makes it a calculated one.
    std::string bytes;
    auto rec = [&bytes](std::string_view name, std::string_view mark) {
        bytes += pad(std::string(name), 16) + "Q.407" + "0001" + pad(std::string(mark), 4) + std::string(7, ' ');
    };
    for (int32_t i = 0; i < used; ++i) {
        // Free records go in before the third used one, so they appear only if used is at least 3.
        // They must not enter the count.
        if (i == 2)
            for (int32_t f = 0; f < free_between; ++f) rec(kBatchListFree, "");
        rec("Pos " + std::to_string(i), i < done ? "ok" : "");
    }
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST_F(BatchTest, ProgressWindowShowsTheShareDone) {
    write_stap(root_ / "ARBEIT" / "STAP", 10, 4, 3);
    RecordingScreen screen;
    set_batch_window_screen(&screen);
    set_batch_position_name_source([] { return Text<16>("Pos 3"); });
    Berwin("    Berechnung laeuft    ", "Schritt 1");
    EXPECT_EQ(batch_progress.used, 10);
    // The share takes the marked positions less one: (4 - 1) * 100 / 10 = 30. The three free
    // records are left out of the 10.
    EXPECT_EQ(batch_progress.percent, 30);
    EXPECT_EQ(find_unit(1), nullptr);

    EXPECT_TRUE(screen.has("window 5,19,8,42"));
    EXPECT_TRUE(screen.has("label 6,34 [ BERECHNUNG ]"));
    EXPECT_TRUE(screen.has("text 8,21,8 [Position]"));
    EXPECT_TRUE(screen.has("text 10,21,8 [Aktion  ]"));
    EXPECT_TRUE(screen.has("sunken 8,32,18 [ " + pad("Pos 3", 16) + " ]"));
    EXPECT_TRUE(screen.has("sunken 10,32,27 [     Berechnung laeuft     ]"));
    EXPECT_TRUE(screen.has("sunken 11,32,27 [ " + pad("Schritt 1", 25) + " ]"));
    EXPECT_TRUE(screen.has("window 15,9,5,62"));
    EXPECT_TRUE(screen.has("label 16,29 [ Berechnete Positionen ]"));
    // The scale fits its 58 cells whole: "100%" ends in cell 58.
    EXPECT_TRUE(screen.has("text 18,11,58 [0%" + std::string(52, ' ') + "100%]"));
    // 30 percent: 15 cells from column 14 (pixels 104 to 223 on the 640 by
    // 350 grid), eight lines above the bottom of row 18 (pixel 251).
    EXPECT_EQ(screen.count("line "), 8u);
    // Column 14 starts at pixel 13 * 8 = 104, and 15 cells of 8 pixels end at 104 + 120 - 1 = 223.
    // Row 18 ends at 18 * 14 - 1 = 251. The lines keep a small margin inside that area.
    EXPECT_TRUE(screen.has("line 105,241,220,241 c11 m1"));
    EXPECT_TRUE(screen.has("line 105,248,220,248 c11 m1"));

    // The list is counted once per run; later calls redraw with the counts kept.
    write_stap(root_ / "ARBEIT" / "STAP", 2, 2, 0);
    screen.calls.clear();
    Berwin("x", "y");
    EXPECT_EQ(batch_progress.used, 10);
    EXPECT_EQ(screen.count("line "), 8u);

    // A negative count redraws name, texts and bar without the windows.
    screen.calls.clear();
    Stapaus("a", "b", -10);
    EXPECT_EQ(screen.count("window"), 0u);
    EXPECT_EQ(screen.count("sunken"), 3u);
    EXPECT_EQ(screen.count("line "), 8u);
}

TEST_F(BatchTest, ProgressWindowCases) {
    struct Case {
        const char* what;
        const char* program;
        int32_t used, done;
        std::size_t windows, lines;
        const char* label;
        int32_t percent;
    };
    // With one position the second window and the bar are left out. Otherwise the share is the
    // calculated positions less one, over those used, and at least 0: 3 of 4 give 50, 4 of 4 give
    // 75, 1 or none give 0. The eight lines are drawn at 0 percent as well.
    const Case cases[] = {
        {"one position: no bar", "Q.407", 1, 1, 1, 0, "Position", 0},
        {"plans", "Q.526", 4, 3, 2, 8, "Plan Nr.", 50},
        {"plans 731", "Q.731", 4, 1, 2, 8, "Plan Nr.", 0},
        {"nothing done yet", "Q.318", 4, 0, 2, 8, "Position", 0},
        {"all done", "Q.407", 4, 4, 2, 8, "Position", 75},
    };
    for (const Case& c : cases) {
        // Without the reset the count of the first case would serve for the rest.
        batch_progress.reset();
        commal.program_number = c.program;
        write_stap(root_ / "ARBEIT" / "stap", c.used, c.done, 0);
        RecordingScreen screen;
        set_batch_window_screen(&screen);
        Berwin("t1", "t2");
        EXPECT_EQ(screen.count("window"), c.windows) << c.what;
        EXPECT_EQ(screen.count("line "), c.lines) << c.what;
        EXPECT_TRUE(screen.has("text 8,21,8 [" + std::string(c.label) + "]")) << c.what;
        EXPECT_EQ(batch_progress.percent, c.percent) << c.what;
    }
    EXPECT_EQ(commal.program_number, "Q.407");

    // A list without used records: no share, no bar.
    batch_progress.reset();
    write_stap(root_ / "ARBEIT" / "stap", 0, 0, 0);
    RecordingScreen screen;
    set_batch_window_screen(&screen);
    Berwin("t1", "t2");
    EXPECT_EQ(batch_progress.used, 0);
    EXPECT_EQ(batch_progress.percent, 0);
    EXPECT_EQ(screen.count("sunken 8,32"), 0u);

    // Only the two texts.
    screen.calls.clear();
    Berwin0("nur", "Texte");
    EXPECT_EQ(screen.calls.size(), 2u);
}

// A program started alone has no batch list: the window shows with the
// position's name and the texts, without a share or bar, and the run goes on.
TEST_F(BatchTest, ProgressWindowWithoutBatchListShowsTheWindowWithoutACount) {
    RecordingScreen screen;
    set_batch_window_screen(&screen);
    set_batch_position_name_source([] { return Text<16>("WAND NORD"); });
    EXPECT_NO_THROW(Berwin("t1", "t2"));
    EXPECT_EQ(find_unit(1), nullptr);
    EXPECT_EQ(batch_progress.percent, 0);
    EXPECT_TRUE(screen.has("window 5,19,8,42"));
    EXPECT_TRUE(screen.has("sunken 8,32,18 [ " + pad("WAND NORD", 16) + " ]"));
    EXPECT_EQ(screen.count("window"), 1u);
    EXPECT_EQ(screen.count("line "), 0u);
    // A missing list is an expected case here, so the message that Openan gives for a missing
    // stapcom must not appear.
    EXPECT_EQ(omni_.count("Error_Message_Openan"), 0u);
}

TEST_F(BatchTest, ConfigurationLines) {
    qwmeta.bconf[4] = Text<80>("alte Zeile 5");
    // Line numbers start at 1, so 5 is bconf[4]. The length 3 limits what is taken, and the rest
    // of the line is blanked.
    Uwbcx(5, 3, "neu und mehr");
    EXPECT_EQ(qwmeta.bconf[4], "neu");
    Uwbcx(36, 3, "xyz");
    Uwbcx(0, 3, "xyz");
    Text<10> out("..........");
    Urbcx(5, 4, out);
    // Four characters are copied, the blank after neu among them; the other six of out keep their
    // dots.
    EXPECT_EQ(out, "neu ......");
    // A length beyond the target is limited to its 10 characters.
    Urbcx(5, 99, out);
    EXPECT_EQ(out, "neu");
    Urbcx(36, 4, out);
    EXPECT_EQ(out, "neu");
}

}  // namespace
