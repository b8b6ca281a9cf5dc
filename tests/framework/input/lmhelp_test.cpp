/*
 * Builds help files from source text, writes them as an index (.num) and a text file (.hlp), and
 * checks how Lmhelp shows their entries. The fixture puts a built pair into a scratch drive and
 * names its stem in mpull; a test then sets mpull.help_text or mpull.help_picture and calls Lmhelp
 * with a mode. Mode 1 draws on the mask, which the tests read back from the cell shadow; modes 0
 * and -1 go to a dialog, read back through lmhelp_calls and help_dialog_line. Errors reach the
 * dialog in mode 1 too. That state is global, so tables of cases reset it before each call.
 */
#include "framework/input/lmhelp.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "incl/allgpf.h"
#include "incl/chain_state.h"
#include "incl/mpull.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/screen.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest constructs a new fixture for each test, so a test may delete or overwrite the help
// files in drive_ without disturbing the others.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        chain_state.reset();
        allgpf.reset();
        mpull.reset();
        lmhelp_reset();
        lmimage_reset();
        // The library pointer refers to a member of this fixture, so TearDown has to take it back
        // before the object is destroyed.
        set_omnilib(&omni_);
        throw_on_exit();
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        ASSERT_EQ(screen_read_colour_line("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 14 3 12"), 0);
        // The fixture's help files, built as the build does it.
        HelpFiles files;
        std::string error;
        ASSERT_EQ(help_build(testfiles::slurp(fs::path(SKD_FIXTURES) / "help" / "test.hlt"), files, error), 0)
            << error;
        // The path carries no extension: help_write makes test.num and test.hlp from it, and
        // Lmhelp later derives the same two names from help_stem.
        ASSERT_EQ(help_write(drive_.root() / "test", files), 0);
        mpull.help_stem = Text<10>("test");
    }
    void TearDown() override {
        // Runs while drive_ still exists, because members are destroyed only after TearDown.
        close_all_units();
        set_omnilib(nullptr);
        lmhelp_reset();
        lmimage_reset();
        screen_destroy();
        skd_mqw.reset();
    }
    static std::string row_text(int32_t row, int32_t col, int32_t len) { return cell_shadow()->text(row, col, len); }
    static const Cell& cell(int32_t row, int32_t col) { return cell_shadow()->at(row, col); }
    // Cuts the index into its fixed-length records, which have no separators. Entry n is element n
    // - 1; a remainder shorter than a record would be left out, so the tests check the count as
    // well.
    std::vector<std::string> index_records() const {
        const std::string bytes = testfiles::slurp(drive_.root() / "test.num");
        std::vector<std::string> out;
        for (std::size_t i = 0; i + kHelpIndexLen <= bytes.size(); i += kHelpIndexLen)
            out.push_back(bytes.substr(i, kHelpIndexLen));
        return out;
    }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
};

// Blank-fills to n characters, and also cuts a longer string to n.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

TEST_F(HelpTest, BuiltFilesHoldTheIndexAndTheLinesInTheDosCodePage) {
    const std::vector<std::string> rec = index_records();
    ASSERT_EQ(rec.size(), 7u);
    EXPECT_EQ(rec[0], "   1   3" + std::string(12, ' ') + " 0 0 0 0");
    EXPECT_EQ(rec[1], "   4   9" + std::string(12, ' ') + " 0 0 0 0");
    EXPECT_EQ(rec[2], std::string(28, ' '));  // not in the source
    EXPECT_EQ(rec[4], "  10  13" + std::string(12, ' ') + "10 540 6");
    // A picture entry has 0 for both line numbers and carries the picture's name instead.
    EXPECT_EQ(rec[6], "   0   0SKIZZE.WMF  12 630 8");
    const std::string text = testfiles::slurp(drive_.root() / "test.hlp");
    ASSERT_EQ(text.size(), 13u * 78u);
    EXPECT_EQ(text.substr(3 * 78, 78), pad("W\x84rmedurchgangskoeffizient", 78));
    EXPECT_EQ(text.substr(5 * 78, 78), pad("# Zeile mit Raute", 78));
    EXPECT_EQ(text.substr(6 * 78, 78), pad("@ Zeile mit Klammeraffe", 78));
    EXPECT_EQ(text.substr(7 * 78, 78), std::string(78, ' '));  // the blank line inside the entry is kept ...
    EXPECT_EQ(text.substr(8 * 78, 78), pad("Ende", 78));
    EXPECT_EQ(text.substr(9 * 78, 78), pad("Tauwasser im Bauteil", 78));  // ... the ones after it are not
}

TEST(HelpBuild, FaultsOfTheSourceAreReportedWithTheirLine) {
    struct Case {
        const char* source;
        int32_t line;
    };
    // One character more than a text record holds; the last check of this test shows that exactly
    // 78 still pass.
    const std::string long_line(79, 'x');
    const std::vector<Case> cases = {
        {"@1 0 0 0\nText\n", 1},                    // a value missing
        {"@1 0 0 0 x\nText\n", 1},                  // not a number
        {"@0 0 0 0 0\nText\n", 1},                  // entry number 0
        {"@1 0 0 100 0\nText\n", 1},                // a size beyond I2
        {"@1 0 0 0 0\nA\n@1 0 0 0 0\nB\n", 3},      // twice
        {"Text\n@1 0 0 0 0\nA\n", 1},               // text before the first entry
        {"@1 0 0 0 0\n\n@2 0 0 0 0\nB\n", 1},       // an entry without text
        {"@1 0 0 0 0 =ZU_LANGER_NAME.WMF\n", 1},    // picture name beyond 12
        {"@1 0 0 0 0 =BILD\nText\n", 2},            // lines under a picture
    };
    for (const Case& c : cases) {
        HelpFiles f;
        std::string error;
        EXPECT_EQ(help_build(c.source, f, error), c.line) << c.source;
        EXPECT_FALSE(error.empty()) << c.source;
    }
    HelpFiles f;
    std::string error;
    EXPECT_EQ(help_build("@1 0 0 0 0\n" + long_line + "\n", f, error), 2);
    // The carriage return does not count towards the width, otherwise this line would have 79
    // characters and be refused.
    EXPECT_EQ(help_build("@1 0 0 0 0\n" + std::string(78, 'x') + "\r\n", f, error), 0) << error;
}

// A write that fails (a file-size limit, as a full disk does) is reported,
// and the files keep their old bytes; no temp file stays.
TEST(HelpWrite, AFailedWriteIsReportedAndTheOldFilesStay) {
    const fs::path folder = testfiles::test_folder("help");
    HelpFiles files;
    std::string error;
    ASSERT_EQ(help_build("@1 0 0 0 0\nText\n", files, error), 0) << error;
    testfiles::spit(folder / "neu.num", "alt");
    testfiles::spit(folder / "neu.hlp", "alt");
    // The size limit is set in a child process, because a lowered hard limit could not in general
    // be raised again and would make later writes of the test program fail.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With a limit of 0 no regular file can grow. SIGXFSZ is ignored above so that the write
        // returns an error instead of the signal ending the child.
        const rlimit none{0, 0};
        // Exit code 2 keeps a limit that could not be set apart from 1, a failure that help_write
        // did not report. _exit leaves without running the exit handlers and stream flushes
        // inherited from the parent.
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(2);
        ::_exit(help_write(folder / "neu", files) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed write was not reported";
    EXPECT_EQ(testfiles::slurp(folder / "neu.num"), "alt");
    EXPECT_EQ(testfiles::slurp(folder / "neu.hlp"), "alt");
    // Just neu.num and neu.hlp: a leftover temporary file would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    // The parent has no limit, so the same call now succeeds and replaces both old files.
    ASSERT_EQ(help_write(folder / "neu", files), 0);
    EXPECT_EQ(testfiles::slurp_bytes(folder / "neu.num"), files.index);
    EXPECT_EQ(testfiles::slurp_bytes(folder / "neu.hlp"), files.text);
}

// The result is always 14 wide here: at most 9 characters of stem, 4 of extension, the rest
// blanks. This blank-filled form is what the missing-file message quotes.
TEST(HelpFileName, StemUpToItsFirstBlankOrNineCharacters) {
    EXPECT_EQ(help_file_name("kalosn    ", ".num"), "kalosn.num    ");
    EXPECT_EQ(help_file_name("ABCDEFGHIJ", ".hlp"), "ABCDEFGHI.hlp ");
    EXPECT_EQ(help_file_name("AB CD     ", ".hlp"), "AB.hlp        ");
}

TEST_F(HelpTest, StandardWindowEndsOnRow23InARaisedPanel) {
    mpull.help_text = 5;
    Lmhelp(1);
    // Records 10 to 13 on rows 20 to 23, columns 2 to 79, colours 17 on 18.
    EXPECT_EQ(row_text(20, 2, 20), "Tauwasser im Bauteil");
    EXPECT_EQ(row_text(23, 2, 16), "Taupunkt pr\x81" "fen.");
    for (int32_t row = 20; row <= 23; ++row) {
        EXPECT_EQ(cell(row, 2).fg, 17) << row;
        EXPECT_EQ(cell(row, 79).bg, 18) << row;
    }
    // A cell that nothing has drawn keeps foreground -1, which is how the tests find the edges of
    // a window.
    EXPECT_EQ(cell(19, 2).fg, -1);  // nothing above the window
    EXPECT_EQ(cell(20, 80).fg, -1);  // nor right of it
    EXPECT_TRUE(lmhelp_calls().empty());
}

// A negative number selects the same entry, 5, but places it by the window in its index record
// instead of the standard one at the bottom. The two mpull fields set here must come out of the
// call unchanged.
TEST_F(HelpTest, NegativeEntryUsesTheWindowOfItsRecordAndAnOpenListDoesNotHideIt) {
    mpull.help_text = -5;
    mpull.working_kind = 4;  // a mark list draws no text at all
    mpull.yes_no = 1;
    Lmhelp(1);
    EXPECT_EQ(row_text(5, 10, 20), "Tauwasser im Bauteil");
    EXPECT_EQ(row_text(8, 10, 16), "Taupunkt pr\x81" "fen.");
    EXPECT_EQ(cell(10, 49).bg, 18);  // the window's six rows of 40 are filled
    EXPECT_EQ(cell(11, 10).fg, -1);
    EXPECT_EQ(mpull.working_kind, 4);
    EXPECT_EQ(mpull.yes_no, 1);
}

TEST_F(HelpTest, DialogGetsTheLinesCutToTheWindowAndTheFormOfTheMode) {
    struct Case {
        int32_t text, mode;
        const char* call;
    };
    // The call lists column, row, width and height of the text window, the same four for a
    // picture, the picture name and the form: 0 for mode 0, 1 for mode -1. Entry 5 has four lines
    // ending on row 23, hence row 20.
    const std::vector<Case> cases = {
        {5, 0, "ShowHelpDialog 2 20 78 4 0 0 0 0  0"},
        {-5, -1, "ShowHelpDialog 10 5 40 6 0 0 0 0  1"},
    };
    for (const Case& c : cases) {
        lmhelp_reset();
        mpull.help_text = c.text;
        Lmhelp(c.mode);
        ASSERT_EQ(lmhelp_calls().size(), 1u);
        EXPECT_EQ(lmhelp_calls()[0], c.call);
        EXPECT_EQ(help_dialog_line(0), pad("Tauwasser im Bauteil", 80));
        // The entry has four lines, 0 to 3, so the next one must be blank even though the second
        // window is six rows high.
        EXPECT_EQ(help_dialog_line(4), std::string(80, ' '));
    }
    // The window of entry -5 is 40 wide: the line is cut there.
    EXPECT_EQ(help_dialog_line(1), pad("Die Berechnung folgt dem Glaser-Verfahre", 80));
}

TEST_F(HelpTest, NothingHappensWithoutEntries) {
    Lmhelp(0);
    Lmhelp(1);
    EXPECT_TRUE(lmhelp_calls().empty());
    EXPECT_EQ(help_dialog_line(0), std::string(80, ' '));
}

TEST_F(HelpTest, MissingFilesAndEntriesAreReportedInTheDialog) {
    struct Case {
        const char* stem;
        int32_t text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"fehlt", 5, "HILFEFILE \"fehlt.num     \" NICHT VORHANDEN"},
        {"test", 3, "HILFENR.   3 FALSCH BZW. NICHT BESCHRIEBEN"},    // a blank record
        {"test", 99, "HILFENR.  99 FALSCH BZW. NICHT BESCHRIEBEN"},   // beyond the file
        {"test", -7, "HILFENR.  -7 FALSCH BZW. NICHT BESCHRIEBEN"},   // a picture entry has no text
    };
    for (const Case& c : cases) {
        lmhelp_reset();
        mpull.help_stem = Text<10>(c.stem);
        mpull.help_text = c.text;
        Lmhelp(1);
        // The message quotes either a 14-wide file name or a 4-wide number; both forms come to 42
        // characters, which fit the 44-wide dialog checked below.
        ASSERT_EQ(c.message.size(), 42u);
        EXPECT_EQ(help_dialog_line(1), pad(c.message, 80)) << c.text;
        EXPECT_EQ(help_dialog_line(0), std::string(80, ' '));
        ASSERT_EQ(lmhelp_calls().size(), 1u);
        EXPECT_EQ(lmhelp_calls()[0], "ShowHelpDialog 10 18 44 3 0 0 0 0  0");
        // Row 20, column 2 is where the standard window of entry 5 would begin.
        EXPECT_EQ(cell(20, 2).fg, -1) << "nothing drawn on the mask";
    }
    // The text file missing beside its index.
    lmhelp_reset();
    // The index is still there and describes entry 5, so the lookup succeeds and the error names
    // the .hlp file instead.
    fs::remove(drive_.root() / "test.hlp");
    mpull.help_stem = Text<10>("test");
    mpull.help_text = 5;
    Lmhelp(-1);
    EXPECT_EQ(help_dialog_line(1), pad("HILFEFILE \"test.hlp      \" NICHT VORHANDEN", 80));
    EXPECT_EQ(lmhelp_calls().back(), "ShowHelpDialog 10 18 44 3 0 0 0 0  1");
}

TEST_F(HelpTest, IndexValuesOutsideTheScreenAreKeptOnIt) {
    struct Case {
        std::string record;
        int32_t row, col, width, height;  // the window drawn; row 0: reported
    };
    // Windows are moved before they are given up: column 70 with width 60 would end at 129, so it
    // starts at 80 - 60 + 1 = 21. Row 24 with height 2 moves up to 23, as 24 is the last row.
    // Width is limited to 78 and height to 24. Bad line numbers, by contrast, are reported.
    const std::vector<Case> cases = {
        {"  10  13            70 06004", 1, 21, 60, 4},   // wide, far right, row 0
        {"  10  13             024 2 2", 23, 1, 2, 2},    // column 0, rows below 24
        {"  10  13            99999999", 1, 3, 78, 24},   // everything too large
        {"   0   2            01010101", 0, 0, 0, 0},     // first record 0
        {"  12  10            01010101", 0, 0, 0, 0},     // last before first
        {"  1a  13            01010101", 0, 0, 0, 0},     // not a number
    };
    for (const Case& c : cases) {
        lmhelp_reset();
        ASSERT_EQ(c.record.size(), 28u);
        std::string index = testfiles::slurp(drive_.root() / "test.num");
        // Entry 3 is blank in the fixture's index, so overwriting its 28 bytes leaves the other
        // entries as they were.
        index.replace(2 * 28, 28, c.record);  // entry 3
        testfiles::spit(drive_.root() / "test.num", index);
        // Sets the screen up anew for each case; panel cells left by an earlier case would upset
        // the checks just outside the window.
        screen_setup_default(640, 350, 0);
        mpull.help_text = -3;
        Lmhelp(1);
        if (c.row == 0) {
            EXPECT_EQ(help_dialog_line(1).substr(0, 12), "HILFENR.  -3") << c.record;
            continue;
        }
        EXPECT_TRUE(lmhelp_calls().empty()) << c.record;
        EXPECT_EQ(cell(c.row, c.col).bg, 18) << c.record;
        EXPECT_EQ(cell(c.row + c.height - 1, c.col + c.width - 1).bg, 18) << c.record;
        // The neighbouring cell is checked only where it exists: a window ending in column 80 has
        // none to its right.
        if (c.col + c.width <= 80) {
            EXPECT_NE(cell(c.row, c.col + c.width).bg, 18) << c.record;
        }
        if (c.row + c.height <= 24) {
            EXPECT_NE(cell(c.row + c.height, c.col).bg, 18) << c.record;
        }
    }
}

TEST_F(HelpTest, PictureEntryRewritesOnlyLine5OfTheScreenConfiguration) {
    std::string bconf;
    for (int32_t i = 1; i <= 8; ++i) {
        if (i == 5)
            bconf += "   1  24  80   1  25  80\r\n";
        else
            bconf += "Zeile " + std::to_string(i) + (i == 3 ? "      " : "") + "\r\n";
    }
    testfiles::spit(drive_.root() / "BCONF", bconf);
    mpull.help_picture = 7;
    Lmhelp(1);
    // Column 12, row 6, 30 wide, 8 high: 12, 13, 41, 6 and the old 25, 80.
    std::string expect;
    for (int32_t i = 1; i <= 8; ++i) {
        if (i == 5)
            expect += "12 13 41 6 25 80 \r\n";
        else
            expect += "Zeile " + std::to_string(i) + " \r\n";
    }
    EXPECT_EQ(testfiles::slurp(drive_.root() / "BCONF"), expect);
    ASSERT_EQ(lmhelp_calls().size(), 1u);
    EXPECT_EQ(lmhelp_calls()[0], "ShowPicture SKIZZE.WMF");
    EXPECT_EQ(cell(6, 12).bg, 18);  // the raised panel over the picture's cells
    EXPECT_EQ(cell(13, 41).bg, 18);

    // The dialog form: a picture without text takes the picture's window.
    lmhelp_reset();
    // lmhelp_reset does not touch mpull, so help_picture is still 7 for this call.
    Lmhelp(0);
    ASSERT_EQ(lmhelp_calls().size(), 1u);
    EXPECT_EQ(lmhelp_calls()[0], "ShowHelpDialog 12 6 30 8 12 6 30 8 SKIZZE.WMF 0");
    EXPECT_EQ(help_dialog_line(0), std::string(80, ' '));
}

}  // namespace

namespace {

// A help entry that is not described, or a help file that is missing, is
// noted in the shell's record besides the dialog's message.
TEST_F(HelpTest, WhatIsNotDescribedIsNoted) {
    HeadlessShell shell;
    set_shell(&shell);
    mpull.help_text = 99;
    Lmhelp(1);
    mpull.help_stem = Text<10>("fehlt");
    mpull.help_text = 5;
    Lmhelp(1);
    // The shell is local to this test and TearDown does not clear the pointer, so it must be taken
    // back here. The checks before and after are not ASSERTs that could skip this line.
    set_shell(nullptr);
    // Notes come in the order of the calls. A missing file is noted by its name without the fill
    // blanks and with number 0, not with the entry that was asked for.
    const std::vector<MissingText> want{{"Hilfe", "test", 99, 0}, {"Hilfedatei", "fehlt.num", 0, 0}};
    EXPECT_EQ(shell.missing(), want);
    EXPECT_EQ(want[0].text(), "Hilfe test 99");
}

}  // namespace
