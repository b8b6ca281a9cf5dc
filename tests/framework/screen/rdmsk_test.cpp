/*
 * Exercises rdmsk, which looks up a numbered mask in a text file and works through its blocks. The
 * number follows a # line; a block has a type line, a header of numbers and its text lines, and
 * ends with - if another block follows or # if the mask is done. Blocks take effect in file order,
 * and the one marked *, or else the last, becomes the current mask, read through msktxt and
 * mskpar. Results are checked in the cell shadow, the global areas and the recording library and
 * shell.
 */
#include "framework/screen/rdmsk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "incl/comdru.h"
#include "incl/qwmeta.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/png.h"
#include "platform/qwin/screen.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// omni_ and shell_ are registered by address, so TearDown has to unregister them before the
// members are destroyed. rdmsk leaves its results in global areas, hence the resets. With
// throw_on_exit an end of the program becomes a ProgramExit that a test can catch.
class RdmskTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        rdmsk_area.reset();
        rdpull_area.reset();
        qwmeta.reset();
        comdru.reset();
        lmimage_reset();
        clear_rdmsk_calls();
        set_rdmsk_hooks({});
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        fs::copy_file(fs::path(SKD_FIXTURES) / "masks" / "TEST.MSK", drive_.root() / "TEST.MSK");
        set_omnilib(&omni_);
        set_shell(&shell_);
        throw_on_exit();
    }
    void TearDown() override {
        close_all_units();
        set_rdmsk_hooks({});
        set_exit_hook({});
        set_omnilib(nullptr);
        set_shell(nullptr);
    }

    // A mask file of the test's own (lines joined with CR LF).
    void write_mask(const std::string& name, const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += l + "\r\n";
        testfiles::spit(drive_.root() / name, s);
    }

    static const CellShadow& cells() { return *cell_shadow(); }
    static std::string cell_text(int32_t row, int32_t col, int32_t len) { return cells().text(row, col, len); }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
    HeadlessShell shell_;
};

TEST_F(RdmskTest, CurrentMaskIsTheStarredBlockAndLaterBlocksAreStillDrawn) {
    EXPECT_EQ(rdmsk("TEST.MSK", 1), rdmsk_ok);
    // The fourth block (type 7, marked "*") is the current mask.
    EXPECT_EQ(mskpar(1), 20);
    EXPECT_EQ(mskpar(3), 3);
    EXPECT_EQ(mskpar(5), 15);
    EXPECT_EQ(msktxt(1), " Weiter");
    // The literal is split because the c after \x81 would be taken as another hex digit.
    EXPECT_EQ(msktxt(2), " Zur\x81" "ck");
    EXPECT_EQ(msktxt(4), "");  // behind the block's lines: blank
    // Text block: in the current colour pair.
    EXPECT_EQ(cell_text(3, 5, 28), "W\x8ERMESCHUTZNACHWEIS WSVO '95");
    EXPECT_EQ(cells().at(3, 5).fg, 1);
    EXPECT_EQ(cells().at(3, 5).bg, 2);
    // Message block: a panel with its lines in 17 on 18.
    EXPECT_EQ(cell_text(9, 13, 5), "Bitte");
    EXPECT_EQ(cells().at(9, 13).fg, 17);
    EXPECT_EQ(cells().at(9, 13).bg, 18);
    // The block after the starred one is drawn but not copied.
    EXPECT_EQ(cell_text(15, 13, 8), "Hinweis:");
    // Frame line (row 6, columns 3 to 78, colour 10) through the cell centres.
    const Rgb c10 = palette_rgb(colour_palette(10));
    EXPECT_EQ(surface()->get_pixel(300, 5 * 14 + 6), c10);
    EXPECT_EQ(find_unit(unit_mask_files), nullptr);
}

// Both blocks are drawn, but only the later one is kept: value 5 is 88 and not 77.
TEST_F(RdmskTest, WithoutStarTheLastBlockIsTheCurrentMask) {
    write_mask("A.MSK", {"#", "    5", "    1", " 2 3 1 10 77", "ERSTER", "-", "    1", " 4 3 1 10 88",
                         "ZWEITER", "#"});
    EXPECT_EQ(rdmsk("A.MSK", 5), rdmsk_ok);
    EXPECT_EQ(mskpar(5), 88);
    EXPECT_EQ(msktxt(1), "ZWEITER");
    EXPECT_EQ(cell_text(2, 3, 6), "ERSTER");
}

// A block offers 24 lines and 15 values, both counted from 1; just outside these ranges the
// answers are blank and zero.
TEST_F(RdmskTest, OutsideIndexesReadBlankAndZero) {
    ASSERT_EQ(rdmsk("TEST.MSK", 1), rdmsk_ok);
    for (const int32_t i : {0, 25, -1}) EXPECT_EQ(msktxt(i), "") << i;
    for (const int32_t i : {0, 16, -3}) EXPECT_EQ(mskpar(i), 0) << i;
}

TEST_F(RdmskTest, LineCountAbove24ReadsTwentyFourLines) {
    std::vector<std::string> lines{"#", "    8", "    1", " 1 1 30 6"};
    for (int32_t i = 1; i <= 24; ++i) lines.push_back("ZEILE" + std::string(1, static_cast<char>('A' + i - 1)));
    lines.push_back("#");  // the 25th line of the block is its end line
    write_mask("B.MSK", lines);
    EXPECT_EQ(rdmsk("B.MSK", 8), rdmsk_ok);
    EXPECT_EQ(mskpar(3), 24);
    EXPECT_EQ(msktxt(24), "ZEILEX");
    EXPECT_EQ(cell_text(24, 1, 6), "ZEILEX");
}

// A header word counts only when a blank follows it within the 80 columns. 123 fills columns 78 to
// 80, so value 3, the line count, reads 0, and the # after the header is the end line instead of
// the first of 123 text lines.
TEST_F(RdmskTest, HeaderWordEndingInColumn80CountsAsMissing) {
    std::string header(80, ' ');
    header.replace(0, 5, " 3 4 ");
    header.replace(77, 3, "123");  // value 3: no blank behind it
    write_mask("C.MSK", {"#", "    2", "    9", header, "#"});
    EXPECT_EQ(rdmsk("C.MSK", 2), rdmsk_ok);
    EXPECT_EQ(mskpar(1), 3);
    EXPECT_EQ(mskpar(2), 4);
    EXPECT_EQ(mskpar(3), 0);
}

TEST_F(RdmskTest, PullDownBlocksFillSlotsInFileOrder) {
    // The mask has three pull-down blocks, so the fourth slot is preset to show that a slot it
    // does not fill stays as it was.
    rdpull_area.texts[3][0] = "ALT";
    rdpull_area.value3[3] = 9;
    ASSERT_EQ(rdmsk("TEST.MSK", 30), rdmsk_ok);
    EXPECT_EQ(rdpull_area.value3[0], 3);
    EXPECT_EQ(rdpull_area.value3[1], 2);
    EXPECT_EQ(rdpull_area.value3[2], 4);
    EXPECT_EQ(rdpull_area.value1[1], 6);
    EXPECT_EQ(rdpull_area.value7[2], 9);
    EXPECT_EQ(rdpull_area.texts[0][0], " Au\xE1" "enwand");
    EXPECT_EQ(rdpull_area.texts[2][3], " Dachgescho\xE1");
    // Slot 4 keeps what an earlier mask put there.
    EXPECT_EQ(rdpull_area.texts[3][0], "ALT");
    EXPECT_EQ(rdpull_area.value3[3], 9);
}

// A frame line holds two corner cells, four pixel offsets, a colour and a kind, in the order
// Lmumra takes them. Header value 1 is the number of lines to pass over and value 3 the count in
// all, so 2 of 5 are skipped and rows 14, 16 and 18 are drawn.
TEST_F(RdmskTest, FrameBlockSkipsItsLeadingLines) {
    // Value 1 = 2: lines 1 and 2 are not frames; lines 3 to 5 are.
    write_mask("D.MSK", {"#", "    3", "    4", " 2 0 5", " 10 1 10 80 0 0 0 0 12 1", " 12 1 12 80 0 0 0 0 12 1",
                         " 14 1 14 80 0 0 0 0 12 1", " 16 1 16 80 0 0 0 0 12 1", " 18 1 18 80 0 0 0 0 12 1",
                         "#"});
    ASSERT_EQ(rdmsk("D.MSK", 3), rdmsk_ok);
    const Rgb red = palette_rgb(colour_palette(12));
    const auto on_row = [&](int32_t row) { return surface()->get_pixel(320, (row - 1) * 14 + 6) == red; };
    EXPECT_FALSE(on_row(10));
    EXPECT_FALSE(on_row(12));
    EXPECT_TRUE(on_row(14));
    EXPECT_TRUE(on_row(16));
    EXPECT_TRUE(on_row(18));
}

// The sign chooses the form: -12 shows mask 12 as an error box and leaves the grid alone, 12 draws
// the same block as a panel and adds no box. The box text arrives as UTF-8, where the umlaut takes
// two bytes.
TEST_F(RdmskTest, NegativeNumberShowsMessageBlockAsBox) {
    EXPECT_EQ(rdmsk("TEST.MSK", -12), rdmsk_ok);
    const auto events = shell_.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "Fehler");
    EXPECT_EQ(events[0].icon, BoxIcon::error);
    EXPECT_EQ(events[0].text, " Die Eingabe ist nicht zul\xC3\xA4ssig!    ");  // 36 characters of line 1
    EXPECT_EQ(cells().at(10, 21).fg, -1);                                   // nothing on the grid

    EXPECT_EQ(rdmsk("TEST.MSK", 12), rdmsk_ok);
    EXPECT_EQ(shell_.events().size(), 1u);
    EXPECT_EQ(cell_text(10, 21, 3), "Die");
    EXPECT_EQ(cells().at(10, 21).fg, 17);
    EXPECT_EQ(cells().at(10, 21).bg, 18);
}

// Numbers are right-aligned in fixed widths and the file name is padded: TEST.MSK with five blanks
// takes as many columns as KALON1.MSK with three.
TEST_F(RdmskTest, MessageTextsHaveTheirColumns) {
    EXPECT_EQ(rdmsk_not_found_text("TEST.MSK", 99), "    Maskennummer  99 in TEST.MSK     nicht gefunden!    ");
    EXPECT_EQ(rdmsk_read_error_text("KALON1.MSK", 7, 12, 6460),
              " Lesefehler in KALON1.MSK   Nr.:   7/ 12 - ERROR=  6460 ");
}

TEST_F(RdmskTest, MissingMaskShowsMessageAndPutsTheScreenBack) {
    ASSERT_EQ(rdmsk("TEST.MSK", 1), rdmsk_ok);
    const std::string before = cell_shadow()->dump_cells();
    const std::vector<uint8_t> pixels = surface()->pixels();
    std::string shown;
    int32_t fg = 0;
    // The first hook runs while the message is on the screen. The cells have to be read there,
    // because rdmsk puts the old screen back before it returns. Column 17 is the M of
    // Maskennummer, after four blanks from column 13.
    set_rdmsk_hooks(RdmskHooks{[&] {
                                   shown = cell_text(15, 13, 56);
                                   fg = cells().at(15, 17).fg;
                               },
                               {}, {}, {}});
    EXPECT_EQ(rdmsk("TEST.MSK", -99), rdmsk_not_found);
    const std::string message = "    Maskennummer  99 in TEST.MSK     nicht gefunden!    ";
    EXPECT_EQ(shown, message);
    EXPECT_EQ(fg, 17);
    EXPECT_EQ(msktxt(24), message);
    EXPECT_EQ(mskpar(1), 20);  // the current mask is kept
    EXPECT_EQ(cell_shadow()->dump_cells(), before);
    EXPECT_EQ(surface()->pixels(), pixels);
    EXPECT_EQ(find_unit(unit_mask_files), nullptr);
}

// The first number in the read-error text is the mask asked for; the second is 0 when the
// mask-number line cannot be read and 4 when the fault lies in the second block of mask 4. A file
// that ends early, as E3 with one of two promised lines, counts as not found.
TEST_F(RdmskTest, ReadErrorsAndEarlyEndsAreReported) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int32_t result;
        const char* message;
    };
    const std::vector<Case> cases{
        {"E1.MSK", {"#", "  abc"}, rdmsk_read_error, " Lesefehler in E1.MSK       Nr.:   4/  0 - ERROR=  6460 "},
        {"E2.MSK", {"#", "    4", "    1", " 1 1 1 5", "TEXT", "-", "   x1"}, rdmsk_read_error,
         " Lesefehler in E2.MSK       Nr.:   4/  4 - ERROR=  6460 "},
        {"E3.MSK", {"#", "    4", "    1", " 1 1 2 5", "TEXT"}, rdmsk_not_found,
         "    Maskennummer   4 in E3.MSK       nicht gefunden!    "},
        {"E4.MSK", {"#", "    3", "    1", " 1 1 0 5", "#"}, rdmsk_not_found,
         "    Maskennummer   4 in E4.MSK       nicht gefunden!    "},
    };
    for (const Case& c : cases) {
        write_mask(c.name, c.lines);
        EXPECT_EQ(rdmsk(c.name, 4), c.result) << c.name;
        EXPECT_EQ(msktxt(24), c.message) << c.name;
        EXPECT_EQ(find_unit(unit_mask_files), nullptr) << c.name;
    }
}

// Blocks take effect one by one as they are read. The second promises three lines and the file
// ends, but the first is already drawn and copied and is not taken back.
TEST_F(RdmskTest, EarlierBlocksStayWhenTheFileEndsInsideTheMask) {
    write_mask("F.MSK", {"#", "    6", "    1", " 2 3 1 10 55", "VORHER", "-", "    1", " 4 3 3 10"});
    EXPECT_EQ(rdmsk("F.MSK", 6), rdmsk_not_found);
    EXPECT_EQ(mskpar(5), 55);
    EXPECT_EQ(msktxt(1), "VORHER");
    EXPECT_EQ(cell_text(2, 3, 6), "VORHER");
}

TEST_F(RdmskTest, MissingFileEndsTheProgram) {
    // The exception comes from throw_on_exit in SetUp, which stands in place of a real end of the
    // process.
    EXPECT_THROW(rdmsk("FEHLT.MSK", 1), ProgramExit);
    EXPECT_EQ(omni_.count("Error_Message_Openan"), 1u);
}

TEST_F(RdmskTest, PictureAndTableBlocksCallTheirViewers) {
    int32_t written = 0;
    set_rdmsk_hooks(RdmskHooks{{}, {}, {}, [&] { ++written; }});
    ASSERT_EQ(rdmsk("TEST.MSK", 40), rdmsk_ok);
    EXPECT_EQ(rdmsk_calls(), (std::vector<std::string>{"ShowPicture SKIZZE.WMF", "tabini 0"}));
    EXPECT_EQ(written, 1);
    // Placement: 6 := value 7 + 1, 7 := value 8 + 1, 8 := value 9, 9 := value 6 + 1.
    const std::vector<std::pair<int32_t, int32_t>> expected{{6, 4}, {7, 61}, {8, 20}, {9, 3}};
    for (const auto& [i, v] : expected) {
        int32_t got = 0;
        Bcget(i, got);
        EXPECT_EQ(got, v) << i;
    }
    EXPECT_EQ(msktxt(1), " Bauteilliste");
}

// Values far outside their ranges are cut or replaced: text at row 24, column 60 with length 9999
// ends at column 80, the nine-line panel from row 18 ends at row 24, and the colours 99 and -40
// fall back to 17 and 18.
TEST_F(RdmskTest, HostileHeaderValuesDrawNothingOutsideTheGrid) {
    write_mask("G.MSK", {"#", "    7", "    1", " -5 200 2 9999", "XXXX", "YYYY", "-", "    1",
                         " 24 60 2 9999", "RANDTEXT", "NAECHSTE", "-", "    2", " 18 70 9 999 99 -40", "A", "B", "C",
                         "D", "E", "F", "G", "H", "I", "-", "    4", " 99 0 1", " 1 1 1 1 0 0 0 0 1 1", "-", "    4",
                         " -7 0 1", " -9 999 2147483647 -99 99999 -99999 5 5 400 77", "-", "    3",
                         " 0 0 1 2147483647 0 2147483647 2147483647 2147483647 2147483647", "BILD", "#"});
    set_rdmsk_hooks(RdmskHooks{{}, {}, {}, [] {}});
    EXPECT_EQ(rdmsk("G.MSK", 7), rdmsk_ok);
    // The text at row 24 is cut at column 80; its second line (row 25) is not drawn.
    EXPECT_EQ(cell_text(24, 60, 8), "RANDTEXT");
    EXPECT_EQ(cells().at(25, 60).fg, -1);
    // The panel of the message block stops at the last mask row and column.
    EXPECT_EQ(cells().at(24, 70).bg, 18);
    EXPECT_EQ(cells().at(18, 70).fg, 17);  // colour 99 gives the default 17
    EXPECT_EQ(rdmsk_calls().back(), "ShowPicture BILD");
}

TEST_F(RdmskTest, PrintLinesGoToTheListUnit) {
    const fs::path list = drive_.root() / "liste.txt";
    ASSERT_EQ(open_unit(comdru.list_unit, list, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0), 0);
    rdmsk_area.lines[0] = Text<80>(std::string(70, 'A') + "BBBBBBBBBB");
    EXPECT_EQ(Txtsch(0), 0);
    EXPECT_EQ(Txtsch(1), 0);
    EXPECT_EQ(Txtsch(30), 0);
    close_unit(comdru.list_unit);
    EXPECT_EQ(testfiles::slurp(list), " \r\n" + std::string(66, 'A') + "\r\n" + std::string(66, ' ') + "\r\n");
}

}  // namespace

namespace {

// The mask the bad-input cases look for behind (or before) their bad mask.
const std::vector<std::string> k_target{"#", "    9", "    1", " 1 1 1 10 4242", "ZIEL", "#"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds mask 3 with the given number of blocks. Block b is a single line BLOCKb at row b, column
// 2, with b as value 5, so a check can tell which block filled a slot or became current.
std::vector<std::string> many_blocks(int32_t type, int32_t blocks) {
    std::vector<std::string> lines{"#", "    3"};
    for (int32_t b = 1; b <= blocks; ++b) {
        lines.push_back("    " + std::to_string(type));
        lines.push_back(" " + std::to_string(b) + " 2 1 8 " + std::to_string(b));
        lines.push_back("BLOCK" + std::to_string(b));
        lines.push_back(b == blocks ? "#" : "-");
    }
    return lines;
}

// Each case puts an awkward mask and the plain mask 9 into one file. The awkward one is read for
// its result and its effects; then mask 9 has to be found in the same file, with 4242 as value 5.
TEST_F(RdmskTest, BadMasksAreReadSafelyAndTheWantedMaskIsStillFound) {
    const std::string long_text = std::string(80, 'L') + std::string(120, 'X');
    std::string long_header = " 2 5 1 8 ";
    // Fills up to column 80 before adding 7 7 7: if those words counted, mskpar(6) would be 7 and
    // not 0.
    long_header += std::string(80 - long_header.size(), ' ') + "7 7 7 ";  // words behind column 80
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int32_t bad_number;
        int32_t bad_result;
        std::function<void()> check;  // after reading the bad mask
    };
    const std::vector<Case> cases{
        {"odd header values",
         joined({"#", "    1", "    1", " -5 -2147483648 1 99999999999 abc 12x 7", "NEGATIV", "-", "    2",
                 " 2147483647 2147483647 3 2147483647 -9 -9", "A", "B", "C", "-", "    5", " 1 1 -7 5", "-",
                 "   99", " x y z", "#"},
                k_target),
         1, rdmsk_ok,
         [] {
             EXPECT_EQ(mskpar(1), 0);  // non-numeric words read 0
             EXPECT_EQ(mskpar(3), 0);
             EXPECT_EQ(msktxt(1), "");
             EXPECT_EQ(rdpull_area.value3[0], 0);  // no entries stored
         }},
        {"huge line count swallows what follows", joined({"#", "    1", "    1", " 1 1 2147483647 10"}, k_target), 1,
         rdmsk_not_found, [] { EXPECT_EQ(find_unit(unit_mask_files), nullptr); }},
        {"more than ten pull-down tables", joined(many_blocks(5, 12), k_target), 3, rdmsk_ok,
         [] {
             EXPECT_EQ(rdpull_area.value1[9], 10);
             EXPECT_EQ(rdpull_area.texts[9][0], "BLOCK10");
             EXPECT_EQ(mskpar(1), 12);  // the current mask is still the last block
         }},
        {"hundreds of blocks", joined(many_blocks(1, 300), k_target), 3, rdmsk_ok,
         [] {
             EXPECT_EQ(mskpar(5), 300);
             EXPECT_EQ(msktxt(1), "BLOCK300");
             EXPECT_EQ(cell_text(24, 2, 8), "BLOCK24 ");  // rows beyond 24 drew nothing
         }},
        {"lines longer than 80 characters",
         joined({"#", "    4" + std::string(200, '9'), "    1" + std::string(100, ' ') + "*", long_header, long_text, "#"},
                k_target),
         4, rdmsk_ok,
         [&] {
             EXPECT_EQ(msktxt(1), std::string(80, 'L'));
             EXPECT_EQ(mskpar(6), 0);  // the header is read as 80 characters
             EXPECT_EQ(cell_text(2, 5, 8), std::string(8, 'L'));
         }},
        {"file ends inside a block", joined(k_target, {"#", "    5", "    1", " 3 1 1 10 55", "EINS", "-", "    1", " 4 1 3 10", "ZWEI"}),
         5, rdmsk_not_found,
         [] {
             EXPECT_EQ(mskpar(5), 55);  // the blocks before the end stay
             EXPECT_EQ(cell_text(3, 1, 4), "EINS");
             EXPECT_EQ(cells().at(4, 1).fg, -1);
         }},
        {"hash lines inside a block are text",
         joined({"#", "    6", "    1", " 1 1 3 10 66", "# Kopf", "Zeile", "#", "#"}, k_target), 6, rdmsk_ok,
         [] {
             // The line count, not a # at the start, decides what is text: three lines are taken,
             // the last of them a bare #, and the # after it ends the mask.
             EXPECT_EQ(mskpar(5), 66);
             EXPECT_EQ(msktxt(1), "# Kopf");
             EXPECT_EQ(msktxt(3), "#");
         }},
        {"blank mask-number lines",
         joined({"#", "", "    1", " 1 1 1 10 1", "LEER", "#", "     ", "    1", " 1 1 1 10 2", "BLANK", "#"}, k_target),
         0, rdmsk_ok, [] { EXPECT_EQ(msktxt(1), "LEER"); }},
        {"unreadable mask-number line", joined({"#", "  abc", "    1", " 1 1 1 10", "X", "#", "    x"}, k_target), 2,
         rdmsk_read_error, [] { EXPECT_EQ(msktxt(24), " Lesefehler in CASE.MSK     Nr.:   2/  0 - ERROR=  6460 "); }},
        {"duplicated mask numbers", joined(k_target, {"    9", "    1", " 1 1 1 10 777", "ZWEITE", "#"}), 9, rdmsk_ok,
         [] { EXPECT_EQ(mskpar(5), 4242); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for the case, so that cells drawn by the one before cannot satisfy its
        // checks.
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        write_mask("CASE.MSK", c.lines);
        EXPECT_EQ(rdmsk("CASE.MSK", c.bad_number), c.bad_result);
        c.check();
        // Clears the current mask, so that 4242 and ZIEL have to come from the second read.
        rdmsk_area.reset();
        // An unreadable mask-number line does not end the search: mask 9 behind it is found, while
        // mask 2, which the same file lacks, gives rdmsk_read_error.
        EXPECT_EQ(rdmsk("CASE.MSK", 9), rdmsk_ok);
        EXPECT_EQ(mskpar(5), 4242);
        EXPECT_EQ(msktxt(1), "ZIEL");
        EXPECT_EQ(find_unit(unit_mask_files), nullptr);
    }
}

// Both slashes separate parts. A single dot as a part and dots within a name are accepted. Parts
// of two or more dots, also with blanks among them, are refused, and so are a leading separator,
// even after a blank, and a colon after a drive letter or further on. An empty name passes.
TEST_F(RdmskTest, PictureNamesMustStayInTheDataFolder) {
    for (const char* ok : {"SKIZZE.WMF", "BILDER\\SKIZZE.WMF", "bilder/a.bmp", "A..B.BMP", ".\\A.BMP", "..A.BMP", ""}) {
        EXPECT_TRUE(rdmsk_picture_name_ok(ok)) << ok;
    }
    for (const char* bad : {"..\\A.BMP", "BILDER\\..\\..\\A.BMP", "../a.bmp", "BILDER\\..", "\\A.BMP", "/etc/passwd",
                            " \\A.BMP", "\\\\SERVER\\A.BMP", "C:\\A.BMP", "C:A.BMP", "A.BMP:x", "...\\A.BMP",
                            ".. \\A.BMP", ". .\\A.BMP"}) {
        EXPECT_FALSE(rdmsk_picture_name_ok(bad)) << bad;
    }
}

// Refusing a picture changes the result but does not stop the mask: there is no viewer call and no
// hook call, placement word 6 stays as before, and the text block after the two refused pictures
// is still drawn.
TEST_F(RdmskTest, RefusedPictureIsNotShownAndTheMaskIsStillDrawn) {
    int32_t written = 0;
    set_rdmsk_hooks(RdmskHooks{{}, {}, {}, [&] { ++written; }});
    int32_t placement = 0;
    Bcget(6, placement);
    write_mask("P.MSK", {"#", "    2", "    3", " 0 0 1 16 0 2 3 60 20", "..\\..\\GEHEIM.BMP", "-", "    3",
                         " 0 0 1 14 0 2 3 60 20", "C:\\GEHEIM.BMP", "-", "    1", " 5 4 1 10", "DANACH", "#"});
    EXPECT_EQ(rdmsk("P.MSK", 2), rdmsk_picture_refused);
    EXPECT_TRUE(rdmsk_calls().empty());
    EXPECT_EQ(written, 0);
    int32_t after = 0;
    Bcget(6, after);
    EXPECT_EQ(after, placement);
    EXPECT_EQ(cell_text(5, 4, 6), "DANACH");
    EXPECT_EQ(find_unit(unit_mask_files), nullptr);

    // The name ends at a NUL: what follows it is not part of the name.
    write_mask("Q.MSK", {"#", "    2", "    3", " 0 0 1 20 0 2 3 60 20", std::string("SKIZZE.WMF\0..\\X", 16), "#"});
    // The name was built with an explicit length, since a string made from the bare literal would
    // have ended at the NUL and never carried it into the file.
    EXPECT_EQ(rdmsk("Q.MSK", 2), rdmsk_ok);
    EXPECT_EQ(rdmsk_calls(), (std::vector<std::string>{"ShowPicture SKIZZE.WMF"}));
}

}  // namespace

namespace {

// What a program asks for and the mask file does not hold is noted in the
// shell's record: a mask that is not there, a line beyond the current
// mask's lines.
TEST_F(RdmskTest, WhatIsAskedForAndNotFoundIsNoted) {
    ASSERT_EQ(rdmsk("TEST.MSK", 1), rdmsk_ok);
    msktxt(1);
    msktxt(3);
    EXPECT_TRUE(shell_.missing().empty());
    msktxt(4);  // the current block has three lines
    EXPECT_EQ(rdmsk("TEST.MSK", -99), rdmsk_not_found);
    const std::vector<MissingText> want{{"Maskenzeile", "TEST.MSK", 1, 4}, {"Maske", "TEST.MSK", 99, 0}};
    EXPECT_EQ(shell_.missing(), want);
    EXPECT_EQ(want[0].text(), "Maskenzeile TEST.MSK 1 4");
    EXPECT_EQ(want[1].text(), "Maske TEST.MSK 99");
}

}  // namespace

namespace {

// With a snapshot folder, a mask that draws marks the screen, and the next
// wait for an event writes the cells and the picture; a mask that only holds
// texts, or a screen that did not change, writes nothing.
TEST_F(RdmskTest, DrawnMasksAreSnapshotAtTheNextWait) {
    const fs::path folder = testfiles::test_folder("snapshots") / "new" / "folder";
    shell_.set_snapshot_folder(folder);
    EXPECT_FALSE(shell_.snapshot_if_due());
    write_mask("TEXTS.MSK", {"#", "    5", "    7*", " 20 10 1 10 15", " Weiter", "#"});

    ASSERT_EQ(rdmsk("TEST.MSK", 1), rdmsk_ok);
    const auto first = shell_.snapshot_if_due();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, folder / "001-TEST.MSK-1.png");
    EXPECT_EQ(testfiles::slurp(folder / "001-TEST.MSK-1.txt"), dump_cells());
    const auto png = read_png(*first);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels(), surface()->pixels());
    EXPECT_FALSE(shell_.snapshot_if_due());  // nothing drew since

    ASSERT_EQ(rdmsk("TEXTS.MSK", 5), rdmsk_ok);
    EXPECT_FALSE(shell_.snapshot_if_due());
    ASSERT_EQ(rdmsk("TEST.MSK", 1), rdmsk_ok);  // the same screen again
    // Drawing alone is not enough: the screen equals the last snapshot, so nothing is written and
    // no number is used up; the next one is 002.
    EXPECT_FALSE(shell_.snapshot_if_due());

    // The mask file's name without its path, and no character that could
    // lead out of the folder.
    ASSERT_EQ(rdmsk("TEST.MSK", 12), rdmsk_ok);
    // Only the part after the last slash or backslash is kept, and the byte 0x99 and the blank
    // each become an underscore. The name given here replaces the one rdmsk left. The hyphen
    // before the number meets its minus sign, hence --401.
    shell_.note_mask("..\\SKEL/H\x99RZ .MSK", -401, true);
    const auto second = shell_.snapshot_if_due();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, folder / "002-H_RZ_.MSK--401.png");
    EXPECT_TRUE(fs::exists(folder / "002-H_RZ_.MSK--401.txt"));

    // A mask that only holds texts, read after one that drew, leaves the
    // snapshot the name of the one that drew.
    write_mask("OTHER.MSK", {"#", "    3", "    1*", " 20 5 1 20", "Ein anderer Text", "#"});
    ASSERT_EQ(rdmsk("OTHER.MSK", 3), rdmsk_ok);
    ASSERT_EQ(rdmsk("TEXTS.MSK", 5), rdmsk_ok);
    EXPECT_EQ(shell_.snapshot_if_due(), folder / "003-OTHER.MSK-3.png");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 6);
}

// A folder that cannot be written: one message, then no further attempts;
// the program goes on.
TEST_F(RdmskTest, AnUnwritableSnapshotFolderIsReportedOnce) {
    // A regular file stands where the parent folder would have to be, so the snapshot folder
    // cannot be created. Both masks draw, but the error output is compared as a whole, so a second
    // message would break the match.
    const fs::path blocker = testfiles::test_folder("snapshots-blocked") / "file";
    testfiles::spit(blocker, "x");
    shell_.set_snapshot_folder(blocker / "folder");
    testing::internal::CaptureStderr();
    ASSERT_EQ(rdmsk("TEST.MSK", 1), rdmsk_ok);
    EXPECT_FALSE(shell_.snapshot_if_due());
    ASSERT_EQ(rdmsk("TEST.MSK", 12), rdmsk_ok);
    EXPECT_FALSE(shell_.snapshot_if_due());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Die Bildschirmbilder können nicht in den Ordner \"" + (blocker / "folder").string() +
                       "\" geschrieben werden; es werden keine weiteren geschrieben.\n");
}

}  // namespace
