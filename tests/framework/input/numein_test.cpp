/*
 * Runs the editor of a number field on scripted keystrokes and checks the end code, the number
 * returned, the cells drawn and the beeps counted. Tests enter through Fne, the general field
 * entry, or call Numein directly, which also takes a lower and an upper bound. The script has to
 * be loaded before the call, because the call itself consumes the keys; peek_after callbacks look
 * at the screen in the middle of it. Settings pass through the globals mpull, mskcom, loadmenu and
 * skd_mqw, so the loops over cases call fresh() first and set those globals after it.
 */
#include "framework/input/numein.h"

#include <string>

#include "field_fixture.h"
#include "framework/input/fne.h"
#include "Forwin/winsetup.h"

namespace {

// Both helpers return the end code and leave the number in result_. The field starts at column 20
// of row 7 and its width comes from the format, not from len: F8.2 covers columns 20 to 27, which
// the cell checks rely on.
class NumeinTest : public FieldTest {
protected:
    // A number field at row 7, column 20 through the field entry.
    int32_t fne(std::string_view keys, std::string_view edit_format, float value, float reset = -1.0f) {
        // Appends to what a test has already scripted: an empty string leaves the earlier lines in
        // place, so a test can call script() and peek_after() itself and pass "" here.
        script(keys);
        // Starting value that no test expects as an end code, so a call that sets none is noticed.
        // The -999 in result_ does the same for the number.
        int32_t end = -7;
        const int32_t col = 20, row = 7, flag = 2;
        const int32_t len = static_cast<int32_t>(edit_format.size());
        Text<80> text;
        result_ = -999.0f;
        Fne(col, row, len, edit_format, value, "N", reset, "", end, flag, result_, text);
        return end;
    }
    // Numein directly with a format and bounds.
    int32_t numein(std::string_view keys, std::string_view format, float value, float lower = -1.2e38f,
                   float upper = 1.2e38f) {
        script(keys);
        int32_t end = -7;
        const int32_t col = 20, row = 7, flag = 2;
        const int32_t len = static_cast<int32_t>(format.size());
        const float reset = -1.0f;
        result_ = -999.0f;
        Numein(col, row, len, format, value, reset, end, flag, result_, lower, upper);
        return end;
    }

    float result_ = 0.0f;
};

TEST_F(NumeinTest, CalculatorEntryFromTheRight) {
    script("text 2\ntext 5\nkey Enter");
    peek_after(0, [] {
        // Open: the value right-aligned, the cursor on the last cell.
        EXPECT_EQ(cells(7, 20, 8), "    3.14");
        EXPECT_EQ(colours(cell(7, 20)), "5/6");
        EXPECT_EQ(colours(cell(7, 27)), "6/5");
    });
    peek_after(1, [] { EXPECT_EQ(cells(7, 20, 8), "       2"); });
    peek_after(2, [] { EXPECT_EQ(cells(7, 20, 8), "      25"); });
    int32_t end = -7;
    // len is the length of the format text, 4 characters for "F8.2", and not the 8 cells of the
    // field.
    const int32_t col = 20, row = 7, len = 4, flag = 2;
    float value = 3.14159f;
    Text<80> text;
    // One variable for value, reset value and result.
    Fne(col, row, len, "F8.2", value, "N", value, "", end, flag, value, text);
    EXPECT_EQ(end, 0);
    EXPECT_FLOAT_EQ(value, 25.0f);
    EXPECT_EQ(cells(7, 20, 8), "   25.00");
    EXPECT_EQ(colours(cell(7, 27)), "6/5");
}

// A format without decimals makes an integer field, F5.0 being handled as I5. The point is refused
// with a beep but the digits around it are kept, so 12.5 turns into 125.
TEST_F(NumeinTest, IntegerFieldRefusesThePoint) {
    EXPECT_EQ(fne("text 12.5\nkey Enter", "F5.0", 7.0f), 0);
    EXPECT_FLOAT_EQ(result_, 125.0f);
    EXPECT_EQ(shell_.beeps(), 1u);
    EXPECT_EQ(cells(7, 20, 5), "  125");
    EXPECT_EQ(mskcom.integer_field, 1);
    EXPECT_EQ(loadmenu.number_format, "(I5)");
}

// Each of these keys ends the field with a positive code and discards the typed 9; the old value
// is returned and drawn again. Only the sign of the code is checked, as it differs between keys:
// Esc gives 3 in the table of typed input below.
TEST_F(NumeinTest, LeavingKeepsTheOldValue) {
    const char* cases[] = {
        "text 9\nkey Right",                // behind the last cell
        "text 9\nkey Down",
        "text 9\nkey Home\nkey Left",       // on the first cell
        "text 9\nkey PgUp",
        "text 9\nkey Esc",
        "text 9\nkey PgDn",
        "text 9\nkey Up",
    };
    for (const char* keys : cases) {
        fresh();
        const int32_t end = fne(keys, "F8.2", 3.14f);
        EXPECT_GT(end, 0) << keys;
        EXPECT_FLOAT_EQ(result_, 3.14f) << keys;
        EXPECT_EQ(cells(7, 20, 8), "    3.14") << keys;
    }
}

// The field ends at once on either key, without Enter, and returns the reset value 1.5 instead of
// the typed 9 or the old 3.14. The code is 0, as for an accepted entry.
TEST_F(NumeinTest, TabAndPlusTakeTheResetValue) {
    for (const char* keys : {"text 9\nkey Tab", "text 9+"}) {
        fresh();
        EXPECT_EQ(fne(keys, "F8.2", 3.14f, 1.5f), 0) << keys;
        EXPECT_FLOAT_EQ(result_, 1.5f) << keys;
        EXPECT_EQ(loadmenu.tab_left, 1) << keys;
        EXPECT_EQ(cells(7, 20, 8), "    1.50") << keys;
    }
}

TEST_F(NumeinTest, WhatIsTypedIsReadOrRefused) {
    struct C {
        const char* format;
        const char* keys;
        float result;
        size_t beeps;
    };
    // The refused entries need a closing Esc, since a refused Enter keeps the field open and the
    // call would otherwise still wait for a key.
    const C cases[] = {
        {"F8.2", "text -5\nkey Enter", -5.0f, 0},
        {"F8.2", "text 1,239\nkey Enter", 1.24f, 0},       // "," is ".", the result has the decimals shown
        {"F8.2", "text \"1 5\"\nkey Enter", 15.0f, 0},         // a blank right-aligns, blanks are ignored
        {"F8.2", "text 15e1\nkey Enter", 150.0f, 0},
        {"F8.2", "text 12\nkey Left\nkey Left\ntext \"4 \"\nkey Enter", 4.0f, 0},  // a blank right-aligns what is before the cursor
        {"F8.2", "text 5-\nkey Enter\nkey Esc", 3.0f, 1},  // does not read
        {"F8.2", "text x\nkey Esc", 3.0f, 1},              // refused character
        {"F6.2", "text 1e9\nkey Enter\nkey Esc", 3.0f, 1}, // the format cannot hold it
        {"F6.2", "text 1e99\nkey Enter\nkey Esc", 3.0f, 1},
        {"F8.2", "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Enter", 0.0f, 0},  // blank is 0
        {"F13.0", "text -99999999999\nkey Enter\nkey Esc", 3.0f, 1},   // an integer beyond 1E9: not wrapped
        {"F13.0", "text 1000000001\nkey Enter\nkey Esc", 3.0f, 1},
        {"F13.0", "text -1000000000\nkey Enter", -1.0e9f, 0},
        {"F4.0", "text 12e3\nkey Enter\nkey Esc", 3.0f, 1},            // I4 cannot hold 12000
        {"F4.0", "text 2.5\nkey Enter", 25.0f, 1},
    };
    for (const C& c : cases) {
        fresh();
        const int32_t end = fne(c.keys, c.format, 3.0f);
        // The field opens with 3.0, so an expected result of 3.0 stands for a refused entry left
        // by Esc, with code 3. A new case that is accepted with the value 3 would break this
        // shortcut.
        EXPECT_EQ(end, c.result == 3.0f ? 3 : 0) << c.format << " " << c.keys;
        EXPECT_FLOAT_EQ(result_, c.result) << c.format << " " << c.keys;
        EXPECT_EQ(shell_.beeps(), c.beeps) << c.format << " " << c.keys;
    }
}

TEST_F(NumeinTest, RefusedNumberShowsTheOldValueAgain) {
    script("text 123456\nkey Enter\ntext 7\nkey Enter");
    // The count runs over single keystrokes, not script lines: six digits and Enter make 7. By
    // then 123456 has been refused, as it does not fit six columns with two decimals, and the next
    // digit starts a new entry.
    peek_after(7, [] { EXPECT_EQ(cells(7, 20, 6), "  3.00"); });
    int32_t end = -7;
    const int32_t col = 20, row = 7, len = 4, flag = 2;
    float value = 3.0f;
    Text<80> text;
    Fne(col, row, len, "F6.2", value, "N", value, "", end, flag, value, text);
    EXPECT_EQ(end, 0);
    EXPECT_FLOAT_EQ(value, 7.0f);
    EXPECT_EQ(shell_.beeps(), 1u);
}

// The bounds are inclusive: 11 is refused with a beep and 10, equal to the upper bound, is taken.
TEST_F(NumeinTest, BoundsOfADirectCaller) {
    EXPECT_EQ(numein("text 11\nkey Enter\ntext 10\nkey Enter", "F6.1", 2.0f, 0.0f, 10.0f), 0);
    EXPECT_FLOAT_EQ(result_, 10.0f);
    EXPECT_EQ(shell_.beeps(), 1u);
}

TEST_F(NumeinTest, ValueTheFormatCannotHoldShowsStars) {
    // Both Enters meet the stars, which cannot be read as a number, so each one beeps and leaves
    // the field open until the 4 replaces them.
    script("key Enter\nkey Enter\ntext 4\nkey Enter");
    peek_after(0, [] { EXPECT_EQ(cells(7, 20, 8), "********"); });
    int32_t end = -7;
    const int32_t col = 20, row = 7, len = 4, flag = 2;
    const float value = -1.2e38f;
    Text<80> text;
    Fne(col, row, len, "F8.2", value, "N", value, "", end, flag, result_, text);
    EXPECT_EQ(end, 0);
    EXPECT_FLOAT_EQ(result_, 4.0f);
    EXPECT_EQ(shell_.beeps(), 2u);  // the stars do not read

    // An integer field shows stars too, never a wrapped number.
    fresh();
    // Flag 1 only draws the field: no key is scripted here, and the call still returns, with code
    // 4. The colours also differ from those of a field being edited.
    const int32_t flag1 = 1;
    Fne(col, row, len, "F5.0", value, "N", value, "", end, flag1, result_, text);
    EXPECT_EQ(cells(7, 20, 5), "*****");
    EXPECT_EQ(colours(cell(7, 20)), "4/5");
    EXPECT_EQ(end, 4);
}

TEST_F(NumeinTest, EditFormatsOfTheFieldEntry) {
    EXPECT_EQ(fne_number_format("F8.2", 4), "F8.2");
    EXPECT_EQ(fne_number_format("f6.3", 4), "F6.3");
    EXPECT_EQ(fne_number_format("F5.0", 4), "I5");
    EXPECT_EQ(fne_number_format("F10.0", 5), "I10");
    EXPECT_EQ(fne_number_format("F12.10", 4), "F12.");  // only length characters count
}

TEST_F(NumeinTest, ExponentFieldShowsSmallValuesFixed) {
    script("");
    int32_t end = -7;
    const int32_t col = 20, row = 7, len = 5, flag = 1;
    float r = 0.0f;
    // Drawing ignores the bounds: 1234.5 lies outside -1 to 1 and is shown all the same.
    Numein(col, row, len, "E12.4", 1234.5f, 0.0f, end, flag, r, -1.0f, 1.0f);
    EXPECT_EQ(cells(7, 20, 12), "  1234.500  ");
    Numein(col, row, len, "E12.4", 123456.0f, 0.0f, end, flag, r, -1.0f, 1.0f);
    EXPECT_EQ(cells(7, 20, 12), "   .1235E+06");
}

TEST_F(NumeinTest, YesNoField) {
    struct C {
        float value;
        const char* keys;
        float result;
        size_t beeps;
    };
    const C cases[] = {
        {0.0f, "text j\nkey Enter", 1.0f, 0}, {0.0f, "text J\nkey Enter", 1.0f, 0},
        {1.0f, "text n\nkey Enter", 0.0f, 0}, {1.0f, "text N\nkey Enter", 0.0f, 0},
        {0.0f, "text 1\nkey Enter", 1.0f, 0}, {1.0f, "text x\ntext 2\nkey Enter", 1.0f, 2},
    };
    for (const C& c : cases) {
        fresh();
        // Has to be set again for each case, because the field clears it when it ends.
        mpull.yes_no = 1;
        EXPECT_EQ(numein(c.keys, "I1", c.value), 0) << c.keys;
        EXPECT_FLOAT_EQ(result_, c.result) << c.keys;
        EXPECT_EQ(shell_.beeps(), c.beeps) << c.keys;
        // The field shows J or N; its list closed with it.
        EXPECT_EQ(cells(7, 20, 1), c.result == 1.0f ? "J" : "N") << c.keys;
        EXPECT_EQ(mpull.yes_no, 0) << c.keys;
    }
}

TEST_F(NumeinTest, YesNoFieldShowsItsList) {
    mpull.yes_no = 1;
    script("text j\nkey Enter");
    peek_after(0, [] {
        EXPECT_EQ(cells(7, 23, 6), "  JA  ");
        EXPECT_EQ(cells(8, 23, 6), " NEIN ");
    });
    // The keys come from the script loaded above. The list opens three columns to the right of the
    // field, its first entry on the field's own row.
    EXPECT_EQ(numein("", "I1", 0.0f), 0);
}

class NumberListTest : public NumeinTest {
protected:
    // Fills the list before the field is opened. Entry n is drawn at row 7 + n, and its text is
    // the first four characters of the number, so 1.5 shows as "1.50".
    void list(int32_t kind, std::initializer_list<float> values) {
        mpull.requested_kind = kind;
        mpull.list_size = static_cast<int32_t>(values.size());
        mpull.entry_width = 6;
        mpull.list_row = 8;
        mpull.list_col = 30;
        int32_t i = 0;
        for (const float v : values) {
            mpull.value[static_cast<std::size_t>(i)] = v;
            mpull.display[static_cast<std::size_t>(i)] = Text<50>(std::to_string(v).substr(0, 4));
            ++i;
        }
    }
};

TEST_F(NumberListTest, ArrowKeysAndEnterChooseAnEntry) {
    list(1, {1.5f, 2.0f, 2.5f});
    script("key Down\nkey Enter");
    // The value 2.0 opens the list on its second entry, so one Down leads to entry 3, at row 10.
    peek_after(1, [] {
        EXPECT_EQ(mpull.current_entry, 3);
        EXPECT_EQ(skd_mqw.cursor_row, 10);
    });
    EXPECT_EQ(numein("", "F6.2", 2.0f), 0);
    EXPECT_FLOAT_EQ(result_, 2.5f);
    EXPECT_EQ(mpull.list_state, 0);  // the list ended with the field

    // Up from the first entry of a list that neither scrolls nor wraps
    // leaves the field with 2.
    fresh();
    list(1, {1.5f, 2.0f, 2.5f});
    EXPECT_EQ(numein("key Up\nkey Up", "F6.2", 1.5f), 2);
    EXPECT_FLOAT_EQ(result_, 1.5f);
}

// In kind 3 a digit that names an entry ends the field without Enter, while 7, which has no entry,
// is passed over silently. Kind 11 needs Enter and beeps at 2.6, although the format could hold
// it.
TEST_F(NumberListTest, NumberedListTakesADigit) {
    list(3, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(numein("text 7\ntext 2", "I1", 1.0f), 0);
    EXPECT_FLOAT_EQ(result_, 2.0f);
    EXPECT_EQ(shell_.beeps(), 0u);

    // Requested kind 11: only a value of the list is taken.
    fresh();
    list(11, {1.5f, 2.0f, 2.5f});
    EXPECT_EQ(numein("text 2.6\nkey Enter\ntext 2.5\nkey Enter", "F6.2", 2.0f), 0);
    EXPECT_FLOAT_EQ(result_, 2.5f);
    EXPECT_EQ(shell_.beeps(), 1u);
}

// Pasting ends the field by itself, as the script holds no Enter. The decimal separator follows
// the setting, so "1,5" reads as 1.5 when that is a comma.
TEST_F(NumeinTest, Paste) {
    struct C {
        char separator;
        const char* clip;
        float result;
    };
    const C cases[] = {
        {',', "1,5", 1.5f},
        {'.', "2.25", 2.25f},
        {'.', "Wand", 3.0f},  // not a number: the field keeps its text
    };
    for (const C& c : cases) {
        fresh();
        omni_.separator = c.separator;
        memory_clipboard().set_text(c.clip);
        EXPECT_EQ(fne("menu 110", "F6.2", 3.0f), 0) << c.clip;
        EXPECT_FLOAT_EQ(result_, c.result) << c.clip;
    }
    EXPECT_EQ(shell_.beeps(), 0u);
}

TEST_F(NumeinTest, BackspaceBehindTheLastCell) {
    // 123 fills the last three cells with the cursor on the 3. Backspace removes the 2 to its left
    // and the 3 moves up, leaving a blank at the end that is ignored when the number is read.
    script("key Backspace\nkey Enter");
    peek_after(1, [] {
        EXPECT_EQ(cells(7, 20, 8), "     13 ");
        EXPECT_EQ(mskcom.cursor_position, 7);
    });
    EXPECT_EQ(numein("", "I8", 123.0f), 0);
    EXPECT_FLOAT_EQ(result_, 13.0f);

    // Left from behind the last character goes to the second-to-last cell.
    fresh();
    // After the 4 is typed into the last cell, Left skips to the cell before it, so the 7 lands in
    // front and the field reads 74.
    script("text 4\nkey Left\ntext 7\nkey Enter");
    EXPECT_EQ(numein("", "I8", 123.0f), 0);
    EXPECT_FLOAT_EQ(result_, 74.0f);
}

TEST_F(NumeinTest, BoundFieldIsAButtonAndPassedOver) {
    loadmenu.reference = -3;
    script("text 5\nkey Enter");
    int32_t end = 4;
    const int32_t col = 20, row = 7, len = 5, flag1 = 1, flag2 = 2;
    float r = 0.0f;
    Numein(col, row, len, "F6.2", 2.0f, 0.0f, end, flag1, r, -1.0f, 9.0f);
    // The literal is split because a hex escape takes every hex digit that follows; written
    // together, the 3 would become part of the character code.
    EXPECT_EQ(cells(7, 20, 3), " \x9A" "3");
    // The edit pass goes over it with the end code it came with.
    end = 2;
    Numein(col, row, len, "F6.2", 2.0f, 0.0f, end, flag2, r, -1.0f, 9.0f);
    EXPECT_EQ(end, 2);
    EXPECT_FLOAT_EQ(r, 2.0f);
    // Neither pass may take keys meant for the next field, so both script lines are still waiting.
    EXPECT_EQ(shell_.pending_lines(), 2u);

    Text<8> t("xxxxxxxx");
    loadmenu.reference = 12;
    Numref(t);
    EXPECT_EQ(t, " V12xxxx");
    // The text still holds the result of the call before, so finding it unchanged shows that a
    // number this long writes nothing. The first call also left the cells behind " V12" alone.
    loadmenu.reference = 123456;
    Numref(t);
    EXPECT_EQ(t, " V12xxxx");
}

TEST_F(NumeinTest, ClickOnABoundFieldOpensTheLoadReferenceDialog) {
    const int32_t col = 20, row = 7, len = 5, flag = 2;
    // Imitates a mouse click inside the field: the cursor stands at column 22 of row 7, within the
    // field's columns 20 to 25.
    const auto clicked = [] {
        loadmenu.reference = -3;
        skd_mqw.mask_state = 2;
        skd_mqw.cursor_row = 7;
        skd_mqw.cursor_col = 22;
        skd_mqw.field_row = 3;
        skd_mqw.field_col = 10;
    };
    // The binding stays: the field ends with 0 and its value.
    clicked();
    shell_.push_dialog(122, 1);
    script("text 5\nkey Enter");
    int32_t end = -7;
    float r = 0.0f;
    Numein(col, row, len, "F6.2", 2.0f, 0.0f, end, flag, r, -1.0f, 9.0f);
    EXPECT_EQ(end, 0);
    EXPECT_FLOAT_EQ(r, 2.0f);
    EXPECT_EQ(loadmenu.reference, -3);
    EXPECT_EQ(skd_mqw.mask_state, 1);
    EXPECT_EQ(shell_.pending_lines(), 2u);
    EXPECT_EQ(cells(7, 20, 3), " \x9A" "3");

    // The dialog removes the binding: the field is edited as a plain one.
    fresh();
    clicked();
    menuit(0, 120);
    shell_.push_dialog(122, 1021);
    script("text 5\nkey Enter");
    Numein(col, row, len, "F6.2", 2.0f, 0.0f, end, flag, r, -1.0f, 9.0f);
    EXPECT_EQ(end, 0);
    // end is still 0 from the first half, so it is the change of r from 2 to 5 that shows the keys
    // were read this time.
    EXPECT_FLOAT_EQ(r, 5.0f);
    EXPECT_EQ(loadmenu.reference, 0);
    EXPECT_FALSE(menu_item_grey(120));
    EXPECT_EQ(cells(7, 20, 6), "  5.00");
}

// A binding removed in dialog 122 and made again by the load-transfer
// command in the same field gets its number back, in the field and in the
// data block alike; a field that removed nothing gets the smallest free
// number in both, whatever dialog 122 showed last.
TEST_F(NumeinTest, LoadTransferCommandAndFieldAgreeOnTheNumber) {
    FieldHooks hooks;
    // Offers 5 and 6 as the free numbers. The unbound case must end up with -5, the negative one,
    // and the bound case must get its -3 back in spite of this offer.
    hooks.free_references = [](int32_t& negative, int32_t& positive) {
        negative = 5;
        positive = 6;
    };
    const int32_t col = 20, row = 7, len = 5, flag = 2;
    struct Case {
        int32_t bound;           // the field's reference before (0: not bound)
        const char* dialogs;     // the answers of dialog 122 and the load-transfer dialog
        int32_t reference;
    };
    const Case cases[] = {
        {-3, "dialog 122 1021\ndialog 901 1 2 1 4", -3},
        {0, "dialog 901 1 2 1 4", -5},
    };
    for (const Case& c : cases) {
        fresh();
        set_field_hooks(hooks);
        loadcomm.reset();
        // Dialog 122 is run once for an unrelated -3 before each case. The unbound case would
        // wrongly come out as -3 if that earlier number were reused.
        int32_t shown = -3;  // dialog 122 showed -3 before, elsewhere
        shell_.push_dialog(122, 1);
        qwdlg122(shown);
        loadmenu.reference = c.bound;
        if (c.bound != 0) {
            skd_mqw.mask_state = 2;
            skd_mqw.cursor_row = 7;
            skd_mqw.cursor_col = 22;
        }
        shell_.load_script(c.dialogs);
        script("menu 120");
        int32_t end = -7;
        float r = 0.0f;
        Numein(col, row, len, "F6.2", 2.0f, 0.0f, end, flag, r, -1.0f, 9.0f);
        EXPECT_EQ(end, 0) << c.bound;
        EXPECT_EQ(loadmenu.reference, c.reference) << c.bound;
        EXPECT_EQ(loadcomm.reference, c.reference) << c.bound;
        // Each scripted dialog answer has been used, so the bound case did go through dialog 122
        // before the load-transfer dialog.
        EXPECT_EQ(shell_.pending_answers(), 0u) << c.bound;
    }
}

TEST_F(NumeinTest, ArgumentErrorsStopTheProgram) {
    struct C {
        const char* format;
        const char* code;
    };
    const C cases[] = {
        {"F20.2", "*F*NUMEIN: NFW>19"}, {"I123", "*F*NUMEIN: NCH>3"}, {"X5", "NUMEIN: F/I-FMT"},
        {"Fx.2", "NUMEIN: F/I-FMT"},    {"I0", "NUMEIN: F/I-FMT"},     {"", "NUMEIN: F/I-FMT"},
    };
    for (const C& c : cases) {
        fresh();
        // Has to be paired with GetCapturedStderr in the same pass, since googletest allows one
        // capture of a stream at a time. The handler catches the exit so that the pairing holds.
        testing::internal::CaptureStderr();
        try {
            numein("text 1\nkey Enter", c.format, 1.0f);
            // Reached only if the call returns, which would mean that the faulty format was
            // accepted.
            ADD_FAILURE() << c.format;
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, kExitFailure);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.code) + "\n") << c.format;
    }
}

}  // namespace
