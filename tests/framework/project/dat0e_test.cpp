// The description editor on masks 300 and 301 of the installation's
// "..\horz.msk", and the store's messages from masks 400 and -401.
#include "framework/project/dat0e.h"

#include <filesystem>
#include <string>
#include <vector>

#include "framework/input/field_fixture.h"
#include "framework/input/tabelle.h"
#include "framework/project/posstore.h"
#include "framework/screen/rdmsk.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/rdmsk.h"
#include "incl/tabelle.h"
#include "platform/qwin/png.h"
#include "platform/win/codepage.h"
#include "support/files.h"
#include "support/masks.h"
#include "support/position_state.h"

namespace {

namespace fs = std::filesystem;

// Where the editor puts things, from masks 300 and 301: the labels on rows
// 2 and 23 from column 3, the table frame from row 4, column 3, its 15
// list rows 7 to 21, the field of a line from column 6.
constexpr int32_t kFirstListRow = 7;
constexpr int32_t kListRows = 15;
constexpr int32_t kFieldColumn = 6;

class DescriptionEditorTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        testfiles::reset_position_state();
        rdmsk_area.reset();
        tabelle_reset();
        // The work folder \SKELDAU\P1W is the current folder; the mask file
        // lies one above.
        fs::create_directories(drive_.root() / "SKELDAU" / "P1W");
        ASSERT_TRUE(testfiles::lay_mask_file("SKELDAU/HORZ.MSK", horz()));
        dos_set_current('C', "\\SKELDAU\\P1W");
        RdmskHooks reader;
        reader.table_init = [](int32_t mode) { tabini(mode); };
        reader.wait_event = [this] { ++not_found_; };
        set_rdmsk_hooks(std::move(reader));
        compos.name = Text<16>("HAUS-OST");
        for (int32_t i = 0; i < kDescriptionLines; ++i) lines_[static_cast<std::size_t>(i)] = Text<66>(sample(i + 1));
    }
    void TearDown() override {
        set_rdmsk_hooks({});
        tabelle_reset();
        testfiles::reset_position_state();
        FieldTest::TearDown();
    }
    fs::path horz() const { return drive_.root() / "SKELDAU" / "HORZ.MSK"; }
    static std::string downs(int32_t n) {
        std::string s;
        for (int32_t i = 0; i < n; ++i) s += "key Down\n";
        return s;
    }
    static std::string sample(int32_t i) { return "Zeile " + std::to_string(i); }
    // The text of cells, blanks at the end dropped, in UTF-8.
    static std::string shown(int32_t row, int32_t col, int32_t len) {
        return dos_to_utf8(text_trim_right(cells(row, col, len)));
    }
    // The screen as it is now, into build/pictures/.
    static void picture(const char* name) {
        const fs::path folder = fs::path(SKD_BUILD_DIR) / "pictures";
        fs::create_directories(folder);
        EXPECT_TRUE(write_png(*surface(), folder / name));
    }
    int32_t edit(std::string_view steps) {
        script(steps);
        return edit_description(lines_);
    }

    testfiles::ScratchDrive drive_;
    Description lines_;
    int32_t not_found_ = 0;
};

// The screen: the position name in the status line, the labels of mask
// 301, the table's title and the first 15 lines in the fields' column; a
// picture of it is written to build/pictures/description_editor.png.
TEST_F(DescriptionEditorTest, TheScreenFromTheMasks) {
    peek_after(0, [] {
        picture("description_editor.png");
        EXPECT_EQ(cells(25, 27, 10), " HAUS-OST ");
        EXPECT_EQ(colours(cell(25, 28)), "7/8");
        EXPECT_EQ(shown(2, 3, 74), " Positionsbeschreibung: bis zu 25 Zeilen mit je 66 Zeichen");
        EXPECT_EQ(colours(cell(2, 4)), "7/8");
        // The second label keeps the column and length of the first.
        EXPECT_EQ(shown(23, 3, 74), " Pfeile: wählen   Enter: übernehmen   Tab: Zeile darüber   Esc: Abbruch");
        EXPECT_EQ(shown(5, 6, 25), "Beschreibung der Position");
        for (int32_t k = 1; k <= kListRows; ++k) {
            EXPECT_EQ(shown(kFirstListRow + k - 1, kFieldColumn, 66), sample(k)) << "row " << k;
        }
        EXPECT_EQ(tabelle_area.first, kFirstListRow - 1);
        EXPECT_EQ(tabelle_area.rows, kListRows);
    });
    const Description before = lines_;
    EXPECT_EQ(edit_description(lines_), 3);  // the dry script: Esc
    EXPECT_EQ(lines_, before);
    EXPECT_EQ(not_found_, 0);
}

// Down from the last row scrolls the window one line at a time: at line 17
// it shows lines 3 to 17 (build/pictures/description_editor_scrolled.png).
TEST_F(DescriptionEditorTest, TheWindowScrollsToTheLineEdited) {
    script(downs(16) + "key Esc");
    peek_after(16, [] {
        picture("description_editor_scrolled.png");
        for (int32_t k = 1; k <= kListRows; ++k) {
            EXPECT_EQ(shown(kFirstListRow + k - 1, kFieldColumn, 66), sample(k + 2)) << "row " << k;
        }
        EXPECT_EQ(tabelle_area.above, 2);
    });
    EXPECT_EQ(edit_description(lines_), 3);
    EXPECT_EQ(shell_.pending_lines(), 0u);
}

// What each end of a line's edit does to the line and to the editor.
TEST_F(DescriptionEditorTest, EndCodesOfTheLineEdit) {
    struct Case {
        const char* name;
        std::string steps;
        int32_t code;                                    // the code the editor ends with
        std::vector<std::pair<int32_t, std::string>> changed;  // lines that changed
    };
    const std::vector<Case> cases{
        {"Enter takes the line and ends", "text Neu\nkey Enter", 0, {{1, "Neu"}}},
        {"Down leaves the line as it was", "text Neu\nkey Down\nkey Esc", 3, {}},
        {"Up on the first line stays there", "key Up\ntext Neu\nkey Enter", 0, {{1, "Neu"}}},
        {"the next line", "key Down\ntext Zwei\nkey Enter", 0, {{2, "Zwei"}}},
        {"Tab takes the line above", "key Down\nkey Down\nkey Tab", 0, {{3, sample(2)}}},
        {"Tab on the first line takes the first line", "text xyz\nkey Tab", 0, {}},
        {"Esc ends at once and keeps the typing out", "text Neu\nkey Esc", 3, {}},
        {"PgUp goes back to the first line", "key Down\nkey Down\nkey PgUp\ntext Eins\nkey Enter", 0, {{1, "Eins"}}},
        {"PgDn leaves the line and ends at the end stop", "text Neu\nkey PgDn\nkey Enter", 1, {}},
        {"a line below the window scrolls in", downs(16) + "text Siebzehn\nkey Enter", 0, {{17, "Siebzehn"}}},
        {"Down on the last line ends at the end stop", downs(24) + "text Neu\nkey Down\nkey Enter", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const Description before = lines_;
        EXPECT_EQ(edit(c.steps), c.code);
        Description expected = before;
        for (const auto& [line, text] : c.changed) expected[static_cast<std::size_t>(line - 1)] = Text<66>(text);
        EXPECT_EQ(lines_, expected);
        EXPECT_EQ(shell_.pending_lines(), 0u);
    }
}

}  // namespace

namespace {

// A mask file without the table mask: the editor ends at once, as Esc
// ends it, and the lines stay as they were.
TEST_F(DescriptionEditorTest, WithoutTheTableMaskNothingIsEdited) {
    std::string file = testfiles::slurp(horz());
    const std::size_t at = file.find("\r\n  300 ");
    ASSERT_NE(at, std::string::npos);
    file.replace(at, 8, "\r\n  399 ");
    testfiles::spit(horz(), file);
    const Description before = lines_;
    EXPECT_EQ(edit("text Neu\nkey Enter"), 3);
    EXPECT_EQ(lines_, before);
    EXPECT_EQ(not_found_, 1);
}

// Label values of mask 301 outside the screen are cut: a count above the
// 12 pairs the 24 lines hold, a place beyond the last column or row; the
// labels inside are drawn and the editor works.
TEST_F(DescriptionEditorTest, LabelValuesOutsideTheScreenAreCut) {
    std::string file = testfiles::slurp(horz());
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\r\n 2 0 4\r\n", "\r\n 99 0 6\r\n"}, {"\r\n23 0 0\r\n", "\r\n0 90 0\r\n"}}) {
        const std::size_t at = file.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        file.replace(at, from.size(), to);
    }
    // A third pair: row 40.
    const std::size_t end = file.find("\r\n#", file.find("  301 "));
    file.insert(end, "\r\n40 5 10\r\nzu tief");
    testfiles::spit(horz(), file);
    EXPECT_EQ(edit("text Neu\nkey Enter"), 0);
    EXPECT_EQ(lines_[0], Text<66>("Neu"));
    EXPECT_EQ(shown(2, 3, 74), " Positionsbeschreibung: bis zu 25 Zeilen mit je 66 Zeichen");
    EXPECT_EQ(shown(23, 3, 74), "");
    EXPECT_EQ(not_found_, 0);
}

// The store's view-only message takes its caption and lines from mask 400
// by the batch mode, the read-only message is mask -401; the current mask
// stays. Without the file, or without the mask in it, the texts the store
// brings say the same.
TEST_F(DescriptionEditorTest, StoreMessagesFromTheMaskFile) {
    const std::string view_only = "Die Position ist nur zum Ansehen geöffnet.\n\r";
    const std::string read_only = "Die Datendatei der Position ist schreibgeschützt. Das Programm wird beendet.";
    struct Case {
        const char* name;
        bool file;
        int32_t batch_mode, message;
        std::string title, text;
        int32_t not_found;
    };
    const std::vector<Case> cases{
        {"new position", true, 1, 400, "Nur ansehen", view_only + "Die neue Position wird nicht gespeichert.", 0},
        {"changed position", true, 3, 400, "Nur ansehen", view_only + "Die Änderungen werden nicht gespeichert.", 0},
        {"read-only data file", true, 0, -401, "Fehler", read_only, 0},
        {"no mask file: the store's own text", false, 1, 400, "Nur ansehen",
         view_only + "Sie wird nicht gespeichert.", 0},
        {"no mask file: the fallback", false, 0, -401, "Fehler", "Ersatz", 0},
        {"no such mask: the fallback", true, 0, -402, "Fehler", "Ersatz", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (!c.file) fs::remove(horz());
        PosStoreHooks& h = posstore_hooks();
        h.mask_lines = store_mask_lines;
        h.mask_message = store_mask_message;
        rdmsk_area.lines[0] = Text<80>("vorher");
        rdmsk_area.values[0] = 7;
        if (c.message > 0) {
            compos.batch_mode = c.batch_mode;
            comdru.param[27] = 1;
            int32_t status = -1;
            Pabspr(status);
            EXPECT_EQ(status, store_view_only);
        } else {
            h.mask_message(kStoreMaskFile, c.message, "Ersatz");
        }
        const auto ev = shell_.events();
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].title, c.title);
        EXPECT_EQ(ev[0].text, c.text);
        EXPECT_EQ(ev[0].kind, BoxKind::ok);
        EXPECT_EQ(rdmsk_area.lines[0], Text<80>("vorher"));
        EXPECT_EQ(rdmsk_area.values[0], 7);
        EXPECT_EQ(not_found_, c.not_found);
    }
}

}  // namespace
