// The position choice list of a position field: the positions of the
// project, page by page, and the values of the chosen position's data file
// 007; every file that fails gives a beep, never a program end.
#include "framework/project/lmlast.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/input/fne.h"
#include "framework/input/field_fixture.h"
#include "framework/input/numein.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// A project of 23 shown positions: positions 1 to 26 have names, except 4
// (a free entry); 9 is not listed (column 7 not "1"); 12 has four NUL mark
// bytes; 15 has blank ones (shown). Position 5 has a data file 007.
class LmlastTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        root_ = testfiles::test_folder("lmlast");
        fs::create_directories(root_ / "SKELDAU" / "P1W");
        fs::create_directories(root_ / "SKELDAU" / "W1" / "D1");
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\SKELDAU\\P1W\\");
        project();
        FieldHooks hooks;
        hooks.position_list = [](std::span<char> t, int32_t len, int32_t& answer) { Lmlast(t, len, answer); };
        set_field_hooks(hooks);
        open_field(5, 10, 6);
    }
    void TearDown() override {
        dos_clear_drives();
        FieldTest::TearDown();
    }

public:
    fs::path work(std::string_view n) const { return root_ / "SKELDAU" / "P1W" / std::string(n); }
    fs::path planf(std::string_view n) const { return root_ / "SKELDAU" / "W1" / "D1" / std::string(n); }

protected:
    static std::string name_of(int32_t n) {
        std::string s = "POS " + std::to_string(n);
        s.resize(16, ' ');
        return s;
    }

    void project() {
        testfiles::spit(work("NAMPR.TXT"), "C:\\SKELDAU\\W1\\D1\\PLANN\r\nC:\\SKELDAU\\\r\n");
        testfiles::spit(planf("STEUERN"), "   2\r\n   0\r\n");
        std::string positn;
        for (int32_t n = 1; n <= 40; ++n) {
            std::string e = n <= 26 && n != 4 ? name_of(n) : std::string(16, 'x');
            e.resize(30, ' ');
            positn += e;
        }
        testfiles::spit(planf("POSITN"), positn);
        std::string plann;
        for (int32_t n = 1; n <= 200; ++n) {
            std::string r(400, ' ');
            if (n <= 26) {
                r[6] = n == 9 ? '0' : '1';
                r.replace(345, 16, name_of(n));
            }
            if (n == 12) r.replace(366, 4, std::string(4, '\0'));
            plann += r;
        }
        testfiles::spit(planf("PLANN"), plann);
        testfiles::spit(planf("DAT0005.007"), value_line("Hoehe", "M", "2.750") + value_line("Moment Feld", "MF", "12.500") +
                                                  value_line("Horizontallast", "H", "3.000") +
                                                  value_line("Breite", "X", ".240") +
                                                  value_line("Kommentar", "M", "abc") +
                                                  value_line("Last", "HX1", "1.000"));
    }

    // A line of a data file 007: the label in columns 1-15, the kind in
    // 16-18, the number right-aligned in 20-27.
    static std::string value_line(std::string label, std::string kind, std::string number) {
        label.resize(15, ' ');
        kind.resize(4, ' ');
        return label + kind + std::string(8 - number.size(), ' ') + number + "\r\n";
    }

    // The open field as field input leaves it for the list.
    static void open_field(int32_t row, int32_t col, int32_t len) {
        mskcom.row = row;
        mskcom.first_column = col;
        mskcom.last_column = col + len - 1;
    }

    // Lmlast on a field text; the answer.
    int32_t call(std::string text) {
        text.resize(6, ' ');
        int32_t answer = -1;
        Lmlast(std::span<char>(text.data(), text.size()), 6, answer);
        field_ = text;
        return answer;
    }
    // The entries the list shows, up to their last non-blank character.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < mpull.list_size; ++i)
            out.push_back(mpull.display[static_cast<std::size_t>(i)].trimmed());
        return out;
    }
    // The positions the list shows, by number.
    std::vector<int32_t> numbers() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < mpull.list_size; ++i) out.push_back(static_cast<int32_t>(mpull.value[static_cast<std::size_t>(i)]));
        return out;
    }

    fs::path root_;
    std::string field_;
};

// "L" lists positions 1 to 10 of the 23 shown, two rows below the field,
// with the columns of the scroll bar; the next pages go on to entry 23.
TEST_F(LmlastTest, ListsTheShownPositionsPageByPage) {
    EXPECT_EQ(call("L"), 1);
    EXPECT_EQ(mpull.total, 23);
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3, 5, 6, 7, 8, 10, 11, 13}));
    EXPECT_EQ(mpull.display[0], Text<50>(" POS 1"));
    EXPECT_EQ(mpull.entry_width, 18);
    EXPECT_EQ(mpull.list_row, 7);
    EXPECT_EQ(mpull.list_col, 10);
    EXPECT_EQ(mpull.list_marker, "L");
    EXPECT_EQ(field_, "      ");
    EXPECT_EQ(mpull.working_kind, 1);
    EXPECT_EQ(testfiles::slurp(work(kPositionListFile)).size(), 24u * 25u);

    // A page turn: the program's list starts at entry 11, then 14.
    mpull.scroll_state = 2;
    mpull.first_visible = 11;
    EXPECT_EQ(call(""), 1);
    EXPECT_EQ(numbers(), (std::vector<int32_t>{14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));
    mpull.first_visible = 14;
    EXPECT_EQ(call(""), 1);
    EXPECT_EQ(numbers(), (std::vector<int32_t>{17, 18, 19, 20, 21, 22, 23, 24, 25, 26}));
    EXPECT_EQ(mpull.total, 23);
    EXPECT_EQ(shell_.beeps(), 0u);
}

// The second list of a run reuses the scratch file and still counts its
// total, so it scrolls like the first.
TEST_F(LmlastTest, EveryListCountsItsTotal) {
    EXPECT_EQ(call("L"), 1);
    EXPECT_EQ(mpull.pos_built, 2);
    Lmpull();
    mpull.list_marker = Text<3>();
    EXPECT_EQ(mpull.total, 0);
    fs::remove(planf("POSITN"));  // not read again
    EXPECT_EQ(call("l"), 1);
    EXPECT_EQ(mpull.total, 23);
    // A program that sets the flag back has it built anew.
    mpull.pos_built = 0;
    mpull.list_marker = Text<3>();
    EXPECT_EQ(call("L"), 2);
}

// The value list of the chosen position: every line, or those of a kind;
// a line whose number does not read is left out.
TEST_F(LmlastTest, ValuesOfTheChosenPosition) {
    struct C {
        const char* kind;
        std::vector<std::string> entries;
    };
    // An entry: a blank, the label (15), "=" in column 18, the number in
    // columns 20-27.
    const auto e = [](std::string label, std::string number) {
        label.resize(15, ' ');
        return " " + label + " = " + std::string(8 - number.size(), ' ') + number;
    };
    const std::vector<C> cases = {
        {"", {e("Hoehe", "2.750"), e("Moment Feld", "12.500"), e("Horizontallast", "3.000"), e("Breite", ".240"),
              e("Last", "1.000")}},
        {"M", {e("Hoehe", "2.750"), e("Moment Feld", "12.500")}},
        {"H", {e("Horizontallast", "3.000"), e("Last", "1.000")}},
        {"HX1", {e("Last", "1.000")}},
    };
    for (const C& c : cases) {
        mpull.reset();
        mpull.list_marker = Text<3>();
        EXPECT_EQ(call("L"), 1);
        mpull.current_entry = 4;  // position 5
        mpull.position_marker = Text<3>(c.kind);
        EXPECT_EQ(call("   L"), 1) << c.kind;
        EXPECT_EQ(mpull.list_marker, "LL");
        EXPECT_EQ(mpull.pos_chosen, 5);
        EXPECT_EQ(shown(), c.entries) << c.kind;
        EXPECT_EQ(mpull.total, static_cast<int32_t>(c.entries.size()));
        EXPECT_EQ(mpull.entry_width, 28);
        EXPECT_EQ(mpull.selection[0], 2008);
    }
    EXPECT_FLOAT_EQ(mpull.value[0], 1.0f);
    // Anything else in the field: nothing to show.
    mpull.list_marker = Text<3>();
    EXPECT_EQ(call("X"), 0);
    EXPECT_TRUE(mpull.list_marker.blank());
    EXPECT_EQ(shell_.beeps(), 0u);
}

// Near the bottom the list goes above, right of the field; near the right
// edge to its left.
TEST_F(LmlastTest, PlacementOfTheList) {
    open_field(20, 10, 6);
    EXPECT_EQ(call("L"), 1);
    EXPECT_EQ(mpull.list_row, 14);
    EXPECT_EQ(mpull.list_col, 17);
    mpull.list_marker = Text<3>();
    open_field(3, 60, 6);
    EXPECT_EQ(call("L"), 1);
    EXPECT_EQ(mpull.list_row, 5);
    EXPECT_EQ(mpull.list_col, 60 - 18 - 3 - 1);
}

// A file that cannot be opened, made or read: a beep and answer 2, the
// list state as it was, the field's text kept; never a program end.
TEST_F(LmlastTest, FailingFilesGiveABeep) {
    struct C {
        const char* what;
        std::function<void(LmlastTest&)> spoil;
    };
    const std::vector<C> cases = {
        {"no NAMPR.TXT", [](LmlastTest& t) { fs::remove(t.work("NAMPR.TXT")); }},
        {"no STEUERN", [](LmlastTest& t) { fs::remove(t.planf("STEUERN")); }},
        {"no POSITN", [](LmlastTest& t) { fs::remove(t.planf("POSITN")); }},
        {"no PLANN", [](LmlastTest& t) { fs::remove(t.planf("PLANN")); }},
        {"short PLANN", [](LmlastTest& t) { testfiles::spit(t.planf("PLANN"), std::string(4000, ' ')); }},
        {"short POSITN", [](LmlastTest& t) { testfiles::spit(t.planf("POSITN"), std::string(600, 'x')); }},
        {"STEUERN count 11", [](LmlastTest& t) { testfiles::spit(t.planf("STEUERN"), "  11\r\n"); }},
        {"STEUERN count unreadable", [](LmlastTest& t) { testfiles::spit(t.planf("STEUERN"), "zehn\r\n"); }},
        {"STEUERN count negative", [](LmlastTest& t) { testfiles::spit(t.planf("STEUERN"), "  -1\r\n"); }},
        {"plan folder outside its drive",
         [](LmlastTest& t) { testfiles::spit(t.work("NAMPR.TXT"), "C:\\..\\..\\..\\etc\\PLANN\r\n"); }},
        {"scratch file not to be made", [](LmlastTest& t) { fs::create_directories(t.work(kPositionListFile) / "x"); }},
    };
    for (const C& c : cases) {
        mpull.reset();
        project();
        fs::remove_all(work(kPositionListFile));
        c.spoil(*this);
        shell_.clear_events();
        mpull.total = 7;
        mpull.first_visible = 3;
        EXPECT_EQ(call("L"), 2) << c.what;
        EXPECT_EQ(shell_.beeps(), 1u) << c.what;
        EXPECT_EQ(mpull.list_marker, "L") << c.what;
        EXPECT_EQ(mpull.total, 7) << c.what;
        EXPECT_EQ(mpull.first_visible, 3) << c.what;
        EXPECT_EQ(field_, "L     ") << c.what;
        EXPECT_EQ(mpull.pos_built, 0) << c.what;
    }
    // The value list: no data file 007, a position outside 1 to 200, no
    // current entry.
    for (const float position : {5.0f, 250.0f, 0.0f}) {
        mpull.reset();
        project();
        fs::remove_all(work(kPositionListFile));
        fs::remove(planf("DAT0005.007"));
        EXPECT_EQ(call("L"), 1);
        shell_.clear_events();
        mpull.value[0] = position;
        mpull.current_entry = position == 0.0f ? 0 : 1;
        EXPECT_EQ(call(""), 2) << position;
        EXPECT_EQ(shell_.beeps(), 1u);
        EXPECT_EQ(mpull.pos_chosen, 0);
        EXPECT_EQ(mpull.total, 23);  // the position list's, as it was
        EXPECT_EQ(mpull.list_marker, "L");
    }
}

// The position search list's "pos_dum" lies in the same folder; this list
// keeps its own file and leaves that one alone.
TEST_F(LmlastTest, TheScratchFileOfTheSearchListIsLeftAlone) {
    const std::string search(36 * 3, 'S');
    testfiles::spit(work("pos_dum"), search);
    EXPECT_EQ(call("L"), 1);
    EXPECT_EQ(testfiles::slurp(work("pos_dum")), search);
    const std::string mine = testfiles::slurp(work(kPositionListFile));
    ASSERT_EQ(mine.size(), 24u * 25u);
    EXPECT_EQ(mine.substr(0, 25), name_of(1) + "    1" + "    ");
    EXPECT_EQ(mine.substr(9 * 25, 25), name_of(12) + "   12" + std::string(4, '\0'));
}

// The whole way through a number field: "L" opens the list, Down and Enter
// choose position 2 and open its value list, Down and Enter choose a value,
// which the field returns.
TEST_F(LmlastTest, ChoosingAPositionAndAValueInTheField) {
    testfiles::spit(planf("DAT0002.007"), value_line("Dicke", "M", "0.365") + value_line("Breite", "M", "1.250"));
    skd_mqw.mouse_switch = 0;
    mpull.position_list = 1;
    script("text L\nkey Down\nkey Down\nkey Enter\nkey Down\nkey Down\nkey Enter");
    int32_t end = -1;
    float result = 0.0f;
    const int32_t col = 10, row = 5, len = 4;
    Text<80> unused;
    Fne(col, row, len, "F8.3", 0.0f, "N", 0.0f, "", end, 2, result, unused);
    EXPECT_EQ(end, 0);
    EXPECT_FLOAT_EQ(result, 1.25f);
    EXPECT_EQ(shell_.beeps(), 0u);

    // The second list of the run shows its scroll bar like the first.
    for (int32_t run = 0; run < 2; ++run) {
        mpull.position_list = 1;
        shell_.load_script("text L\nkey Esc");
        bool scrolls = false;
        std::string first;
        peek_after(1, [&] {
            scrolls = mpull.scrolls == 1 && mpull.total == 23;
            first = cells(7, 10, 18);
        });
        Fne(col, row, len, "F8.3", 0.0f, "N", 0.0f, "", end, 2, result, unused);
        EXPECT_EQ(end, 3);
        EXPECT_TRUE(scrolls) << run;
        EXPECT_EQ(first, " POS 1            ") << run;
    }
}

}  // namespace
