// A mask's field loop as the programs run it: a display pass, then an edit
// pass over the fields in screen order closed by Endc, with clicks and hot
// keys resolved by running the loop in the search state.
#include <string>
#include <vector>

#include "field_fixture.h"
#include "framework/input/alfein.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/screen/lmknop.h"
#include "framework/input/numein.h"
#include "framework/input/strinp.h"

namespace {

class EditLoopTest : public FieldTest {
protected:
    // Fields: 0 text at row 3, 1 number (F6.2) at row 5, 2 yes/no at row 7,
    // 3 text at row 9, all from column 10; then the button "Zurück" (Alt+Z)
    // at row 11, then the status-line button.
    Text<10> name{"Wand"};
    float thickness = 0.24f;
    float yes = 0.0f;
    Text<8> other{"Dach"};
    std::vector<std::string> trace;

    void field(int32_t i, int32_t flag, int32_t& end) {
        const int32_t col = 10;
        float none = 0.0f;
        Text<10> t10;
        Text<8> t8;
        switch (i) {
            case 0: {
                const int32_t row = 3, len = 10;
                Fne(col, row, len, name, none, "S", none, name, end, flag, none, t10);
                if (flag != 1 && end == 0) name = t10;
                break;
            }
            case 1: {
                const int32_t row = 5, len = 4;
                Text<80> unused;
                Fne(col, row, len, "F6.2", thickness, "N", thickness, "", end, flag, thickness, unused);
                break;
            }
            case 2: {
                const int32_t row = 7, len = 2;
                mpull.yes_no = 1;
                const float lo = 0.0f, hi = 1.0f;
                Numein(col, row, len, "I1", yes, yes, end, flag, yes, lo, hi);
                break;
            }
            case 3: {
                const int32_t row = 9, len = 8;
                Fne(col, row, len, other, none, "S", none, other, end, flag, none, t8);
                if (flag != 1 && end == 0) other = t8;
                break;
            }
            default: break;
        }
    }

    // Runs the mask; returns how it was left: the end code of the field or
    // of Endc that left it, 99 for the button.
    int32_t run_mask() {
        int32_t eflag = 1, end = 0;
        Endc(eflag, end);
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t display = 1;
            field(i, display, end);
        }
        const int32_t col = 10, row = 11, len = 8, hot = 2, test = 2, value = 1, draw = 1;
        int32_t code = 0, hit = 0;
        Lmtein(col, row, len, " Zur\x81" "ck ", hot, code, draw, value, hit);
        int32_t i = 0;
        for (int32_t guard = 0; guard < 200; ++guard) {
            if (i == 4) {
                Lmtein(col, row, len, " Zur\x81" "ck ", hot, code, test, value, hit);
                if (hit == 1) {
                    skd_mqw.mask_state = 1;
                    trace.push_back("B");
                    return 99;
                }
                Endc(eflag, end);
                trace.push_back("E" + std::to_string(end));
                if (end == 0 || end == 1 || end == 3) return end;
                i = end == 2 ? 3 : 0;
                continue;
            }
            const int32_t edit = 2;
            field(i, edit, end);
            trace.push_back(std::to_string(i) + ":" + std::to_string(end));
            switch (end) {
                case 0:
                case 4: ++i; break;
                case 2: i = std::max(0, i - 1); break;
                default: return end;
            }
        }
        ADD_FAILURE() << "the loop did not end";
        return -1;
    }
    std::string steps() const {
        std::string s;
        for (const std::string& t : trace) s += (s.empty() ? "" : " ") + t;
        return s;
    }
};

TEST_F(EditLoopTest, DisplayPassThenEditPass) {
    script("key Enter\ntext 3\nkey Enter\ntext j\nkey Enter\nkey Up\nkey Up\nkey Down\nkey Enter\nkey Enter\nkey Enter");
    peek_after(0, [] {
        EXPECT_EQ(cells(3, 10, 4), "Wand");
        EXPECT_EQ(colours(cell(9, 10)), "4/5");
        EXPECT_EQ(cells(5, 10, 6), "   .24");
        EXPECT_EQ(cells(7, 10, 1), "N");
        EXPECT_EQ(cells(11, 10, 8), " Zur\x81" "ck ");
    });
    EXPECT_EQ(run_mask(), 0);
    EXPECT_EQ(steps(), "0:0 1:0 2:0 3:2 2:2 1:4 2:0 3:0 E0");
    EXPECT_FLOAT_EQ(thickness, 3.0f);
    EXPECT_FLOAT_EQ(yes, 1.0f);
    EXPECT_EQ(cells(5, 10, 6), "  3.00");
    EXPECT_EQ(cells(7, 10, 1), "J");
    EXPECT_EQ(colours(cell(9, 10)), "6/5");
}

TEST_F(EditLoopTest, ClickOnALaterFieldPassesOverTheFieldsBetween) {
    script("text X\nclick 9 12\ntext Y\nkey Enter\nkey Enter");
    EXPECT_EQ(run_mask(), 0);
    EXPECT_EQ(steps(), "0:4 1:4 2:4 3:0 E0");
    EXPECT_EQ(name, "Wand");
    EXPECT_EQ(other, "Y");
    EXPECT_EQ(cells(3, 10, 10), "Wand      ");  // the start text again
    EXPECT_EQ(cells(9, 10, 8), "Y       ");
    EXPECT_FLOAT_EQ(yes, 0.0f);
}

TEST_F(EditLoopTest, ClickOnAnEarlierFieldRestartsTheLoop) {
    script("key Enter\nkey Enter\nkey Enter\nclick 3 15\ntext Q\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter");
    EXPECT_EQ(run_mask(), 0);
    EXPECT_EQ(steps(), "0:0 1:0 2:0 3:4 E5 0:0 1:0 2:0 3:0 E0");
    EXPECT_EQ(name, "Q");
}

TEST_F(EditLoopTest, ClickOnAYesNoFieldTogglesIt) {
    script("click 7 10\nkey Enter\nkey Enter");
    EXPECT_EQ(run_mask(), 0);
    EXPECT_EQ(steps(), "0:4 1:4 2:0 3:0 E0");
    EXPECT_FLOAT_EQ(yes, 1.0f);
    EXPECT_EQ(cells(7, 10, 1), "J");

    // A click on the open yes/no field itself does not toggle it.
    fresh();
    trace.clear();
    yes = 0.0f;
    script("key Enter\nkey Enter\nclick 7 10\nkey Enter\nkey Enter\nkey Enter");
    EXPECT_EQ(run_mask(), 0);
    EXPECT_EQ(steps(), "0:0 1:0 2:4 3:4 E5 0:4 1:4 2:0 3:0 E0");
    EXPECT_FLOAT_EQ(yes, 0.0f);
    EXPECT_EQ(cells(7, 10, 1), "N");
}

TEST_F(EditLoopTest, ClickOnNoFieldReopensTheOpenField) {
    // Field 1 is the open one when the click comes.
    script("key Enter\ntext 7\nclick 15 40\ntext 8\nkey Enter\nkey Enter\nkey Enter\nkey Enter");
    EXPECT_EQ(run_mask(), 0);
    EXPECT_EQ(steps(), "0:0 1:4 2:4 3:4 E5 0:4 1:0 2:0 3:0 E0");
    EXPECT_FLOAT_EQ(thickness, 8.0f);  // what was typed before the click is dropped
}

TEST_F(EditLoopTest, StatusLineArrowsWhileAFieldIsOpen) {
    struct C {
        const char* keys;
        int32_t left;
        const char* steps;
    };
    const C cases[] = {
        {"text X\nclick 25 78", 1, "0:1"},
        {"text X\nclick 25 72", 5, "0:5"},
        {"key Enter\ntext 9\nclick 25 77", 1, "0:0 1:1"},
    };
    for (const C& c : cases) {
        fresh();
        trace.clear();
        thickness = 0.24f;
        script(c.keys);
        EXPECT_EQ(run_mask(), c.left) << c.keys;
        EXPECT_EQ(steps(), c.steps) << c.keys;
        EXPECT_FLOAT_EQ(thickness, 0.24f) << c.keys;
    }
}

TEST_F(EditLoopTest, StatusLineButtonEndCodes) {
    struct C {
        const char* last;
        const char* steps;
    };
    const C cases[] = {
        {"key Enter", "E0"},
        {"key Tab", "E0"},
        {"key PgDn", "E1"},
        {"click 25 79", "E1"},
        {"key Esc", "E3"},
        {"key Up\nkey Enter\nkey Enter", "E2 3:0 E0"},
        {"key Right\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter", "E4 0:0 1:0 2:0 3:0 E0"},
        {"key PgUp\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter", "E5 0:0 1:0 2:0 3:0 E0"},
        {"click 12 40\nkey Enter", "E5 0:4 1:4 2:4 3:4 E0"},   // a click on no field
        {"key alt+Q\nkey Enter", "E5 0:4 1:4 2:4 3:4 E0"},     // a hot key no button takes
        {"key alt+Z", "E5 0:4 1:4 2:4 3:4 B"},                  // the button takes it
    };
    for (const C& c : cases) {
        fresh();
        trace.clear();
        script(std::string("key Enter\nkey Enter\nkey Enter\nkey Enter\n") + c.last);
        run_mask();
        std::string s = steps();
        EXPECT_EQ(s.substr(std::string("0:0 1:0 2:0 3:0 ").size()), c.steps) << c.last;
    }
    // The button is drawn plain again after its input.
    EXPECT_EQ(cells(25, 76, 5), " [\xAF] ");
}

TEST_F(EditLoopTest, HotKeyInAFieldGoesToTheButton) {
    script("text X\nkey alt+Z");
    EXPECT_EQ(run_mask(), 99);
    EXPECT_EQ(steps(), "0:4 1:4 2:4 3:4 B");

    // A hot key that no button takes opens the field again.
    fresh();
    trace.clear();
    script("key Enter\nkey alt+K\ntext 2\nkey Enter\nkey Enter\nkey Enter\nkey Enter");
    EXPECT_EQ(run_mask(), 0);
    EXPECT_EQ(steps(), "0:0 1:4 2:4 3:4 E5 0:4 1:0 2:0 3:0 E0");
    EXPECT_FLOAT_EQ(thickness, 2.0f);
}

TEST_F(EditLoopTest, NothingTypedCrashesOrLeavesTheField) {
    // Every key of the table, control characters and bytes of the upper
    // half into a text field and a number field; the fields stay inside
    // their cells.
    std::string keys;
    for (const char* k : {"Left", "Right", "Up", "Home", "End", "Insert", "Delete", "Backspace", "F1", "Tab"}) {
        keys += std::string("key ") + k + "\n";
    }
    keys += "text \"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC\xC2\xA7 ,.;:-+eE\"\n";
    keys += "clipboard \"" + std::string(90, '9') + "\"\nmenu 110\n";
    for (int32_t n = 0; n < 3; ++n) keys += "text 123456789012345678901234\n";
    keys += "key Enter\n";
    for (const char* format : {"", "F8.2"}) {
        fresh();
        script(keys);
        cell_shadow()->put_text(4, 1, std::string(80, '#'), 1, 2);
        cell_shadow()->put_text(6, 1, std::string(80, '#'), 1, 2);
        int32_t end = -1;
        float v = 1.0f;
        Text<20> t("abc");
        const int32_t col = 70, row = 5, flag = 2;
        if (*format == 0) {
            const int32_t len = 11;
            Fne(col, row, len, t, v, "S", v, t, end, flag, v, t);
        } else {
            const int32_t len = 4;
            Fne(col, row, len, format, v, "N", v, "", end, flag, v, t);
        }
        EXPECT_GE(end, 0) << format;
        EXPECT_LE(end, 5) << format;
        EXPECT_EQ(cells(4, 1, 80), std::string(80, '#'));
        EXPECT_EQ(cells(6, 1, 80), std::string(80, '#'));
        EXPECT_EQ(cells(5, 1, 69), std::string(69, ' '));
    }
}

}  // namespace
