// The print options step and the editor of the text lines and the preparer
// block.
#include "programs/kalon1/kln3q.h"

#include <functional>
#include <map>
#include <memory>

#include "framework/files/pathtab.h"
#include "incl/kalon1.h"
#include "kalon1_screen_fixture.h"
#include "platform/qwin/surface.h"
#include "programs/thermal/workfile.h"

namespace kalon1_test {
namespace {

constexpr int32_t kNewCalculation = 1;
constexpr int32_t kExisting = 3;

// The buttons: row, column of the label, hot-key letter's column.
constexpr int32_t kResultsRow = 9, kResultsCol = 28;
constexpr int32_t kPreparerRow = 17, kPreparerCol = 8;
constexpr int32_t kSketchRow = 21, kSketchCol = 8;
constexpr int32_t kDiagramRow = 21, kDiagramCol = 50;

class Kln3qTest : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        new_position();
    }
    void TearDown() override {
        kalon1.reset();
        Kalon1ScreenTest::TearDown();
    }

    // A new calculation with one component that has condensation results.
    void new_position() {
        fresh_screen();
        rdmsk_area.reset();
        rdpull_area.reset();
        Klndat();
        kalo.word(KALO::kWordComponents) = 1;
        kalo.cond_flags(1) = KALO::kCondResults;
        set_path_entry(1, "C:\\");
        kalon1.reset();
        kalon1.menu_state = kNewCalculation;
        std::error_code ec;
        fs::remove(preparer_file(), ec);
    }

    fs::path preparer_file() const { return drive_.root() / "KLNAUFS.BIN"; }

    // Runs the step on the keys; each check runs at the poll after its
    // number of script steps, and every one must have run. polls_ receives
    // the cells of the screen at every poll.
    int32_t run(std::string_view keys, std::map<int32_t, std::function<void()>> checks = {}) {
        script(keys);
        auto ran = std::make_shared<std::size_t>(0);
        polls_.clear();
        HeadlessEvents* events = &install_headless_events(shell_);
        auto steps = std::make_shared<int32_t>(0);
        posted_events().set_source([this, events, steps, ran, checks] {
            polls_.push_back(cell_shadow()->dump_cells());
            if (const auto it = checks.find(*steps); it != checks.end()) {
                it->second();
                ++*ran;
            }
            ++*steps;
            return events->step();
        });
        int32_t code = -1;
        Kln3q(code);
        EXPECT_EQ(*ran, checks.size()) << "checks that did not run";
        return code;
    }

    // "12/13" emphasised, "7/8" plain: the colours of the label's sixth
    // character (the first may be the hot-key position 1 of a button that
    // cannot be used).
    static std::string face(int32_t row, int32_t col) { return colours(row, col + 5); }

    static std::string block_bytes(const std::string& lines) {
        std::string s = "\x4B\x78" + lines;
        s += "\x78\x82";
        return s;
    }
    static std::string four_lines(const char* a, const char* b, const char* c, const char* d) {
        std::string s;
        for (const char* l : {a, b, c, d}) s += std::string(Text<30>(l).view());
        return s;
    }

    std::vector<std::string> polls_;
};

struct EntryCase {
    const char* what;
    int32_t simplified, alteration, w33, w34;
    bool condensation;
    int32_t w30, w32, w33_after, w34_after;
};

// The options as the step sets them on entry, whatever the user then does.
TEST_F(Kln3qTest, OptionsOnEntry) {
    const EntryCase cases[] = {
        {"a new calculation", 0, 0, 1, 1, true, 1, 1, 1, 1},
        {"the simplified method", 1, 0, 1, 1, true, 1, 0, 1, 1},
        {"an alteration with the results off", 0, 1, 0, 0, true, 0, 0, 0, 1},
        {"an alteration with the results on", 0, 1, 1, 1, true, 0, 0, 1, 1},
        {"simplified and alteration", 1, 1, 0, 0, false, 0, 0, 0, 1},
        {"no condensation results", 0, 0, 1, 1, false, 1, 1, 0, 1},
        {"the results off", 0, 0, 1, 0, true, 1, 1, 0, 0},
    };
    for (const EntryCase& k : cases) {
        new_position();
        kalo.word(KALO::kWordSimplified) = k.simplified;
        kalo.word(KALO::kWordAlteration) = k.alteration;
        kalo.word(30) = 7;
        kalo.word(32) = 7;
        kalo.word(33) = k.w33;
        kalo.word(34) = k.w34;
        if (!k.condensation) kalo.cond_flags(1) = 0;
        EXPECT_EQ(run("key Esc"), 3) << k.what;
        EXPECT_EQ(kalo.word(30), k.w30) << k.what;
        EXPECT_EQ(kalo.word(32), k.w32) << k.what;
        EXPECT_EQ(kalo.word(33), k.w33_after) << k.what;
        EXPECT_EQ(kalo.word(34), k.w34_after) << k.what;
    }
    expect_nothing_missing();
}

TEST_F(Kln3qTest, ScreenShowsTheButtonsOfTheOptions) {
    kalo.word(31) = 0;
    EXPECT_EQ(run("key Esc", {{0, [] {
        EXPECT_EQ(shown(kResultsRow, kResultsCol, 23), "  Ergebnisse");
        EXPECT_EQ(shown(kPreparerRow, kPreparerCol, 23), "    Aufsteller, Texte");
        EXPECT_EQ(shown(kSketchRow, kSketchCol, 23), "   Bauteil-Skizzen");
        EXPECT_EQ(shown(kDiagramRow, kDiagramCol, 23), "  Tauwasser-Diagramme");
        EXPECT_EQ(face(kResultsRow, kResultsCol), "12/13");
        EXPECT_EQ(face(kSketchRow, kSketchCol), "7/8");
        EXPECT_EQ(face(kDiagramRow, kDiagramCol), "12/13");
        EXPECT_EQ(face(kPreparerRow, kPreparerCol), "7/8");
        // The hot-key letters: E, A, S and D.
        EXPECT_EQ(cell(kResultsRow, kResultsCol + 2).fg, 19);
        EXPECT_EQ(cell(kPreparerRow, kPreparerCol + 4).fg, 19);
        EXPECT_EQ(cell(kSketchRow, kSketchCol + 11).fg, 19);
        EXPECT_EQ(cell(kDiagramRow, kDiagramCol + 12).fg, 19);
        EXPECT_EQ(shown(3, 6, 23), "Ausdruck des Nachweises");
        save_picture("print_options");
    }}}), 3);
    expect_nothing_missing();
}

// F1 at the closing stop shows the help entry of the print options.
TEST_F(Kln3qTest, HelpOfThePrintOptions) {
    EXPECT_EQ(run("key F1\nkey Esc"), 3);
    ASSERT_EQ(shown_entries(), std::vector<int32_t>{-176});
    ASSERT_FALSE(shown_[0].lines.empty());
    EXPECT_EQ(dos_to_utf8(text_trim_right(shown_[0].lines[0])), " Druckoptionen: was zum Nachweis gedruckt wird");
    expect_nothing_missing();
}

// Without the results, or for an alteration, the buttons that cannot be used
// lose their hot-key letters.
TEST_F(Kln3qTest, ButtonsThatCannotBeUsedHaveNoHotKey) {
    kalo.word(34) = 0;
    kalo.word(KALO::kWordAlteration) = 1;
    kalo.word(KALO::kWordSimplified) = 1;
    EXPECT_EQ(run("key Esc", {{0, [] {
        // Word 34 was turned on: the results button and the diagrams can be used.
        EXPECT_EQ(face(kResultsRow, kResultsCol), "12/13");
        EXPECT_EQ(cell(kPreparerRow, kPreparerCol + 4).fg, 7);
        EXPECT_EQ(cell(kDiagramRow, kDiagramCol + 12).fg, 19);
    }}}), 3);
    new_position();
    kalo.word(34) = 0;
    EXPECT_EQ(run("key Esc", {{0, [] {
        EXPECT_EQ(face(kResultsRow, kResultsCol), "7/8");
        EXPECT_EQ(face(kDiagramRow, kDiagramCol), "7/8");
        EXPECT_EQ(cell(kDiagramRow, kDiagramCol + 12).fg, 7);
        EXPECT_EQ(cell(kPreparerRow, kPreparerCol + 4).fg, 19);
    }}}), 3);
}

struct ToggleCase {
    const char* what;
    const char* keys;
    int32_t w34_before;
    bool condensation;
    int32_t w31, w33, w34;
};

TEST_F(Kln3qTest, ButtonsToggleTheirOptions) {
    const ToggleCase cases[] = {
        {"results off by hot key", "key alt+E", 1, true, 1, 0, 0},
        {"results off by a click", "click 9 35", 1, true, 1, 0, 0},
        {"results off and on again", "key alt+E\nkey alt+E", 1, true, 1, 0, 1},
        {"results on, diagrams then on", "key alt+E\nkey alt+D", 0, true, 1, 1, 1},
        {"diagrams off", "key alt+D", 1, true, 1, 0, 1},
        {"diagrams twice", "key alt+D\nclick 21 60", 1, true, 1, 1, 1},
        {"diagrams without the results", "key alt+D\nclick 21 60", 0, true, 1, 0, 0},
        {"diagrams without condensation results", "key alt+D\nclick 21 60", 1, false, 1, 0, 1},
        {"sketches by hot key", "key alt+S", 1, true, 0, 1, 1},
        {"sketches by a click", "click 21 10", 1, true, 0, 1, 1},
        {"a click beside the buttons", "click 15 40", 1, true, 1, 1, 1},
        {"cursor keys", "key Up\nkey Left\nkey Down\nkey Right", 1, true, 1, 1, 1},
    };
    for (const ToggleCase& k : cases) {
        new_position();
        kalo.word(34) = k.w34_before;
        if (!k.condensation) kalo.cond_flags(1) = 0;
        EXPECT_EQ(run(std::string(k.keys) + "\nkey PgDn"), 1) << k.what;
        EXPECT_EQ(kalo.word(31), k.w31) << k.what;
        EXPECT_EQ(kalo.word(33), k.w33) << k.what;
        EXPECT_EQ(kalo.word(34), k.w34) << k.what;
        EXPECT_EQ(shown_entries(), std::vector<int32_t>{}) << k.what;
    }
}

// The diagram button follows the results button: emphasised only while both
// are on.
TEST_F(Kln3qTest, ResultsOffRedrawsTheDiagramsPlain) {
    EXPECT_EQ(run("key alt+E\nkey Esc", {{1, [] {
        EXPECT_EQ(face(kResultsRow, kResultsCol), "7/8");
        EXPECT_EQ(face(kDiagramRow, kDiagramCol), "7/8");
        EXPECT_EQ(cell(kDiagramRow, kDiagramCol + 12).fg, 7);
    }}}), 3);
}

struct EndCase {
    const char* what;
    const char* keys;
    int32_t code;
    bool written;
};

TEST_F(Kln3qTest, EndCodesAndThePreparerFile) {
    const EndCase cases[] = {
        {"Enter", "key Enter", 0, true},
        {"page down", "key PgDn", 1, true},
        {"the forward button", "click 25 78", 1, true},
        {"page up", "key PgUp", 5, true},
        {"Esc", "key Esc", 3, false},
        {"a dry script closes the window", "", 3, false},
    };
    // The file is replaced whole, whatever it held (here a longer one).
    const std::string old_file(300, 'z');
    for (const EndCase& k : cases) {
        new_position();
        kalon1.menu_state = kExisting;
        testfiles::spit(preparer_file(), old_file);
        kalo.preparer(1) = Text<30>("Ing.-B\x81ro Beispiel");
        kalo.preparer(4) = Text<30>("Tel. 0123 4567");
        EXPECT_EQ(run(k.keys), k.code) << k.what;
        EXPECT_EQ(testfiles::slurp(preparer_file()),
                  k.written ? block_bytes(four_lines("Ing.-B\x81ro Beispiel", "", "", "Tel. 0123 4567")) : old_file)
            << k.what;
    }
    // An alteration prints no preparer block and does not write it.
    new_position();
    kalo.word(KALO::kWordAlteration) = 1;
    EXPECT_EQ(run("key PgDn"), 1);
    EXPECT_FALSE(fs::exists(preparer_file()));
}

struct ReadCase {
    const char* what;
    int32_t menu_state;
    std::string file;  // empty: no file
    bool taken;
    bool reported;
};

// A new calculation starts with the block used last; an existing one keeps
// its own. A file that does not hold the block is reported and passed over.
TEST_F(Kln3qTest, NewCalculationTakesThePreparerFile) {
    const std::string lines = four_lines("Planer A", "Weg 1", "12345 Ort", "Tel. 1");
    const ReadCase cases[] = {
        {"new calculation", kNewCalculation, block_bytes(lines), true, false},
        {"existing calculation", kExisting, block_bytes(lines), false, false},
        {"no file", kNewCalculation, "", false, false},
        {"a longer record", kNewCalculation, "\x4B\x7A" + lines + "xy\x7A\x82", true, false},
        {"a short record", kNewCalculation, "\x4B\x05Planr\x05\x82", false, true},
        {"not a record file", kNewCalculation, "Planer A", false, true},
        {"an empty file", kNewCalculation, std::string(), false, false},
    };
    for (const ReadCase& k : cases) {
        new_position();
        omni_.clear();
        kalon1.menu_state = k.menu_state;
        kalo.preparer(1) = Text<30>("alt");
        if (!k.file.empty() || std::string_view(k.what) == "an empty file") testfiles::spit(preparer_file(), k.file);
        EXPECT_EQ(run("key Esc"), 3) << k.what;
        EXPECT_EQ(kalo.preparer(1).trimmed(), k.taken ? "Planer A" : "alt") << k.what;
        if (k.taken) {
            EXPECT_EQ(kalo.preparer(4).trimmed(), "Tel. 1") << k.what;
        }
        EXPECT_EQ(omni_.count("Error_Message_Openan"), k.reported ? 1U : 0U) << k.what;
    }
}

// The editor from the preparer button: the first field holds 60 characters
// and is stored as text lines 1 and 2; the screen under the editor comes
// back when it closes.
TEST_F(Kln3qTest, EditorStoresTheTextLinesAndThePreparerBlock) {
    const std::string title = "Wohnhaus mit Einliegerwohnung, Neubau im Baugebiet Am Hang 7";
    ASSERT_EQ(title.size(), 60U);
    const std::string keys = "key alt+A\n"
                             "text \"" + title + "\"\nkey Enter\n"
                             "text \"Anbau\"\nkey Enter\n"        // text line 3
                             "key Down\n"                          // text line 4 left as it is
                             "text \"Musterweg 3\"\nkey Down\n"   // typed, left with Down: not stored
                             "text \"Bauherr B\"\nkey Enter\n"    // text line 6
                             "text \"Planer P\"\nkey Enter\n"     // preparer line 1
                             "key Up\nkey Up\n"                    // back to text line 6
                             "key PgDn\n"                          // to the closing stop
                             "key PgDn\n"                          // the editor ends
                             "key PgDn";                           // the step ends
    kalo.text_line(4) = Text<30>("Weg 4");
    EXPECT_EQ(run(keys), 1);
    EXPECT_EQ(kalo.text_line(1).trimmed(), title.substr(0, 30));
    EXPECT_EQ(kalo.text_line(2).trimmed(), title.substr(30));
    EXPECT_EQ(kalo.text_line(3).trimmed(), "Anbau");
    EXPECT_EQ(kalo.text_line(4).trimmed(), "Weg 4");
    EXPECT_EQ(kalo.text_line(5).trimmed(), "");
    EXPECT_EQ(kalo.text_line(6).trimmed(), "Bauherr B");
    EXPECT_EQ(kalo.preparer(1).trimmed(), "Planer P");
    EXPECT_EQ(testfiles::slurp(preparer_file()), block_bytes(four_lines("Planer P", "", "", "")));
    // The last poll waited for the key that ends the step, with the editor
    // gone: the screen is the one of the first poll.
    ASSERT_GE(polls_.size(), 2U);
    EXPECT_EQ(polls_.back(), polls_.front());
    expect_nothing_missing();
}

// Esc leaves the step without writing the file, even after the block was
// edited; Esc in the editor ends it at once.
TEST_F(Kln3qTest, EscAfterTheEditorWritesNothing) {
    EXPECT_EQ(run("key alt+A\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                  "text \"Planer P\"\nkey Esc\nkey Esc"),
              3);
    EXPECT_EQ(kalo.preparer(1).trimmed(), "");
    EXPECT_FALSE(fs::exists(preparer_file()));
    new_position();
    EXPECT_EQ(run("key alt+A\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                  "text \"Planer P\"\nkey Enter\nkey PgDn\nkey PgDn\nkey Esc"),
              3);
    EXPECT_EQ(kalo.preparer(1).trimmed(), "Planer P");
    EXPECT_FALSE(fs::exists(preparer_file()));
}

// An alteration has no preparer block to edit: its button does nothing.
TEST_F(Kln3qTest, NoEditorForAnAlteration) {
    kalo.word(KALO::kWordAlteration) = 1;
    EXPECT_EQ(run("key alt+A\nclick 17 12\ntext \"x\"\nkey Esc"), 3);
    EXPECT_EQ(kalo.preparer(1).trimmed(), "");
    EXPECT_EQ(kalo.text_line(1).trimmed(), "");
}

TEST_F(Kln3qTest, PictureOfTheEditor) {
    kalo.text_line(1) = Text<30>("Wohnhaus mit Einliegerwohnung,");
    kalo.text_line(2) = Text<30>("Neubau im Baugebiet Am Hang 7");
    kalo.text_line(4) = Text<30>("Am Hang 7");
    kalo.preparer(1) = Text<30>("Ing.-B\x81ro Beispiel");
    const auto editor = [] {
        EXPECT_EQ(shown(9, 10, 60), "Wohnhaus mit Einliegerwohnung,Neubau im Baugebiet Am Hang 7");
        EXPECT_EQ(shown(12, 40, 30), "Am Hang 7");
        EXPECT_EQ(shown(18, 40, 30), "Ing.-Büro Beispiel");
        EXPECT_EQ(shown(8, 10, 60), "Bauvorhaben (zwei Zeilen zu je 30 Zeichen)");
        EXPECT_EQ(shown(11, 8, 31), "Gebäudeteil");
        EXPECT_EQ(shown(21, 8, 31), "Telefon");
        save_picture("print_options_editor");
    };
    EXPECT_EQ(run("key alt+A\nkey Esc\nkey Esc", {{1, editor}}), 3);
    expect_nothing_missing();
}

}  // namespace
}  // namespace kalon1_test
