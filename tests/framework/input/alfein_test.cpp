/*
 * Runs the text field editor Alfein on scripted keys and checks its end code, result text, screen
 * cells, colours and beeps. Most tests call the fixture's edit, which queues the keys and passes
 * on to run; run calls Alfein, returns the end code and leaves the text in result_. Keys and
 * screen peeks must be set up before the call, because Alfein returns only when the field has
 * ended. Tests with several cases call fresh before the next one, and some also check the shared
 * state in mskcom, skd_mqw and mpull.
 */
#include "framework/input/alfein.h"

#include <string>

#include "field_fixture.h"

namespace {

class AlfeinTest : public FieldTest {
protected:
    // Edits a text field of len cells at row 5, column 10 showing start.
    int32_t edit(std::string_view keys, std::string_view start, int32_t len = 10, std::string_view reset = "RESET") {
        script(keys);
        return run(start, len, reset);
    }
    // Calls Alfein with flag 2, which edits; flag 1 only draws. The end code starts at -7, which
    // no test expects, so a call that never sets it is noticed. result_ is emptied first so that
    // no text of an earlier case remains.
    int32_t run(std::string_view start, int32_t len = 10, std::string_view reset = "RESET") {
        int32_t end = -7;
        const int32_t col = 10, row = 5, flag = 2;
        result_ = Text<80>();
        Alfein(col, row, len, start, reset, end, flag, result_);
        return end;
    }
    // Cuts the 80-character buffer to the field's len cells. Padding blanks stay in, so expected
    // texts must be written at full field width.
    std::string result(int32_t len = 10) const { return std::string(result_.view().substr(0, static_cast<std::size_t>(len))); }

    Text<80> result_;
};

TEST_F(AlfeinTest, FirstKeyReplacesTheText) {
    EXPECT_EQ(edit("text x\nkey Enter", "Wand"), 0);
    EXPECT_EQ(result(), "x         ");
    // After the edit the field shows the result in colour 6 on 5.
    EXPECT_EQ(cells(5, 10, 10), "x         ");
    EXPECT_EQ(colours(cell(5, 10)), "6/5");
    EXPECT_EQ(colours(cell(5, 19)), "6/5");

    // After a control key typing writes over the character at the cursor.
    fresh();
    // Right moves to position 2 and ends the replacing mode, so x and y overwrite only "an" and
    // the W and d remain.
    EXPECT_EQ(edit("key Right\ntext xy\nkey Enter", "Wand"), 0);
    EXPECT_EQ(result(), "Wxyd      ");
}

TEST_F(AlfeinTest, OpenFieldColoursAndCursorCell) {
    script("key Right\ntext q\nkey Enter");
    // Registered before run, since the peek happens while Alfein is working through the script.
    // After the first key, Right, the cursor stands on position 2.
    peek_after(1, [] {
        // The open field 5 on 6, the cursor cell (position 2) 6 on 5.
        EXPECT_EQ(cells(5, 10, 4), "Wand");
        EXPECT_EQ(colours(cell(5, 10)), "5/6");
        EXPECT_EQ(colours(cell(5, 11)), "6/5");
        EXPECT_EQ(colours(cell(5, 12)), "5/6");
    });
    EXPECT_EQ(run("Wand"), 0);
    EXPECT_EQ(result(4), "Wqnd");

    // A field of one cell shows its cell inverted while it is open.
    fresh();
    script("text z\nkey Enter");
    // The cursor's own cell is 5/6 here, against 6/5 for the cursor cell of the wider field above.
    peek_after(0, [] { EXPECT_EQ(colours(cell(5, 10)), "5/6"); });
    EXPECT_EQ(run("a", 1), 0);
    EXPECT_EQ(result(1), "z");
    EXPECT_EQ(shell_.beeps(), 0u);
}

TEST_F(AlfeinTest, TypingPastTheEndOverwritesTheLastCharacter) {
    EXPECT_EQ(edit("text abcdefghijkl\nkey Enter", ""), 0);
    // Letters a to i fill cells 1 to 9; j, k and l then land on cell 10 one after another, and l
    // stays.
    EXPECT_EQ(result(), "abcdefghil");
    EXPECT_EQ(mskcom.cursor_position, 10);
    EXPECT_EQ(shell_.beeps(), 3u);  // at the 10th, 11th and 12th character
}

TEST_F(AlfeinTest, EndCodes) {
    struct C {
        const char* keys;
        int32_t end;
        std::string result;
    };
    // Moving off an edge ends the field like the vertical keys: Left on position 1 gives 2 like
    // Up, Right on the last position gives 4 like Down. In the Right, Left, Left case the cursor
    // goes to 2, back to 1 and only then leaves. Tab ends with 0 but returns the reset text
    // instead of the typed one.
    const C cases[] = {
        {"text x\nkey Enter", 0, "x    "},
        {"text x\nkey PgDn", 1, "x    "},
        {"text x\nkey Up", 2, "x    "},
        {"key Left", 2, "Wand "},
        {"key Right\nkey Left\nkey Left", 2, "Wand "},
        {"text x\nkey Esc", 3, "x    "},
        {"text x\nkey Down", 4, "x    "},
        {"key End\nkey Right", 4, "Wand "},
        {"text x\nkey PgUp", 5, "x    "},
        {"text x\nkey Tab", 0, "RESET"},
        {"text x\nmenu 108", 3, "x    "},      // the close command is Esc
        {"", 3, "Wand "},                      // a dry script closes the window
    };
    for (const C& c : cases) {
        fresh();
        EXPECT_EQ(edit(c.keys, "Wand", 5), c.end) << c.keys;
        EXPECT_EQ(result(5), c.result) << c.keys;
        // Any code but 0 shows the start text again.
        EXPECT_EQ(cells(5, 10, 5), c.end == 0 ? c.result : std::string("Wand ")) << c.keys;
        EXPECT_EQ(skd_mqw.mask_state, 1) << c.keys;
        EXPECT_EQ(mskcom.first_key_mode, 0) << c.keys;
    }
}

TEST_F(AlfeinTest, EditingKeys) {
    struct C {
        const char* keys;
        std::string result;
        size_t beeps;
    };
    // Traces on "Wand" in six cells: two Rights put the cursor on n, and Backspace removes the a
    // before it, while Delete on position 2 removes the a under it. Insert opens a blank at the
    // cursor and pushes the rest right; two blanks fit, and a third would push out the d, so it
    // beeps and changes nothing. End goes to cell 6, not to the end of the word. The meaningless
    // key beeps but still ends the replacing mode, so X overwrites only the W.
    const C cases[] = {
        {"key Right\nkey Right\nkey Backspace\nkey Enter", "Wnd   ", 0},
        {"key Backspace\nkey Enter", "Wand  ", 1},               // on position 1
        {"key Right\nkey Delete\nkey Enter", "Wnd   ", 0},
        {"key Right\nkey Insert\ntext e\nkey Enter", "Weand ", 0},
        {"key Insert\nkey Insert\nkey Insert\nkey Enter", "  Wand", 1},  // the last is full
        {"key End\ntext s\nkey Home\ntext H\nkey Enter", "Hand s", 1},  // typed on the last position
        {"key F1\ntext X\nkey Enter", "X     ", 0},              // no help: the first key still replaces
        {"key alt+-\ntext X\nkey Enter", "Xand  ", 1},           // a key without a meaning beeps
    };
    for (const C& c : cases) {
        fresh();
        EXPECT_EQ(edit(c.keys, "Wand", 6), 0) << c.keys;
        EXPECT_EQ(result(6), c.result) << c.keys;
        EXPECT_EQ(shell_.beeps(), c.beeps) << c.keys;
    }
}

TEST_F(AlfeinTest, HelpKeyShowsTheFieldsHelp) {
    int32_t shown = 0;
    FieldHooks hooks;
    hooks.help = [&](int32_t mode) {
        EXPECT_EQ(mode, -1);
        ++shown;
    };
    set_field_hooks(hooks);
    // With a help text set, F1 calls the hook once. It does not count as the first key, so the q
    // still replaces the whole text.
    mpull.help_text = 12;
    EXPECT_EQ(edit("key F1\ntext q\nkey Enter", "Wand", 4), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(result(4), "q   ");
}

TEST_F(AlfeinTest, PasteTakesTheClipboardAndEnds) {
    // The literal is split before the d because a hex escape would otherwise take it in as another
    // digit.
    memory_clipboard().set_text("Dach\tS\xC3\xBC" "d und mehr");
    EXPECT_EQ(edit("text x\nmenu 110", "Wand", 8), 0);
    // The pasted text replaces the typed x and ends the field without Enter. The tab becomes a
    // blank, the two UTF-8 bytes of the umlaut become the single byte 0x81, and the rest is cut at
    // eight cells.
    EXPECT_EQ(result(8), "Dach S\x81" "d");
    EXPECT_EQ(cells(5, 10, 8), "Dach S\x81" "d");
}

TEST_F(AlfeinTest, HotKeyEndsTheFieldAndStartsTheSearch) {
    // The end code is the same 4 that Down gives; only mask_state 2, instead of the usual 1, tells
    // the caller that a search was asked for.
    EXPECT_EQ(edit("text x\nkey alt+Z", "Wand", 5), 4);
    EXPECT_EQ(skd_mqw.mask_state, 2);
    EXPECT_EQ(skd_mqw.hot_key, 44);
    EXPECT_EQ(skd_mqw.field_row, 5);
    EXPECT_EQ(skd_mqw.field_col, 10);
    EXPECT_EQ(result(5), "x    ");
    EXPECT_EQ(cells(5, 10, 5), "Wand ");
}

TEST_F(AlfeinTest, DisplayPassOnlyDraws) {
    script("text x\nkey Enter");
    int32_t end = -7;
    const int32_t col = 3, row = 8, len = 6, flag = 1;
    // The preset text shows that a display pass leaves the result argument untouched.
    Text<6> out("keep");
    Alfein(col, row, len, "Dach", "", end, flag, out);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(cells(8, 3, 6), "Dach  ");
    EXPECT_EQ(colours(cell(8, 3)), "4/5");
    EXPECT_EQ(shell_.pending_lines(), 2u);  // no key was read
}

TEST_F(AlfeinTest, ListOfValuesOnlyAcceptsAnEntry) {
    // Requested kind 11: a list of kind 1 that takes only its values.
    mpull.requested_kind = 11;
    mpull.list_size = 2;
    mpull.entry_width = 6;
    mpull.list_row = 6;
    mpull.list_col = 30;
    mpull.display[0] = "Beton";
    mpull.display[1] = "Holz";
    mpull.value_text[0] = "B";
    mpull.value_text[1] = "H";
    // The x is no entry of the list, so the first Enter must not end the field: had it done so, H
    // would never have been typed. The result is the short value, not the display text "Holz".
    EXPECT_EQ(edit("text x\nkey Enter\ntext H\nkey Enter", "B", 1), 0);
    EXPECT_EQ(result(1), "H");
    EXPECT_EQ(shell_.beeps(), 1u);
    // The field ended its list.
    EXPECT_EQ(mpull.working_kind, 0);
    EXPECT_EQ(mpull.list_state, 0);
}

// The program stop reaches the test as a ProgramExit exception, so the loop can go on to the next
// case. A length of 0 is refused with the same message as a negative one.
TEST_F(AlfeinTest, ArgumentErrorsStopTheProgram) {
    struct C {
        int32_t col, row, len;
        const char* code;
    };
    const C cases[] = {
        {1, 1, 0, "*F*ALFEIN: NCH<0"},
        {1, 1, -3, "*F*ALFEIN: NCH<0"},
        {-1, 1, 4, "*F*ALFEIN: NSPALT<0"},
        {1, -1, 4, "*F*ALFEIN: NZEIL<0"},
    };
    for (const C& c : cases) {
        fresh();
        int32_t end = 0;
        const int32_t flag = 2;
        Text<10> out;
        testing::internal::CaptureStderr();
        try {
            Alfein(c.col, c.row, c.len, "x", "x", end, flag, out);
            ADD_FAILURE() << c.code;
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, kExitFailure);
        }
        // Fetched after the catch, so the capture ends whether or not Alfein threw, and the next
        // case can start its own.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.code) + "\n");
    }
}

TEST_F(AlfeinTest, FieldLongerThanItsBufferStaysInside) {
    // The program passes 40 characters but a buffer of 8: only 8 are edited.
    script("text abcdefghijklmnop\nkey Enter");
    // The second text lies behind the field in memory, so writing past the eight characters would
    // change GUARD.
    struct Guarded {
        Text<8> field;
        Text<8> after{"GUARD"};
    } g;
    int32_t end = -1;
    const int32_t col = 1, row = 2, len = 40, flag = 2;
    Alfein(col, row, len, "", "", end, flag, g.field);
    EXPECT_EQ(end, 0);
    // Letters a to g fill cells 1 to 7, and h to p overwrite cell 8 in turn, leaving p.
    EXPECT_EQ(g.field, "abcdefgp");
    EXPECT_EQ(g.after, "GUARD");
}

}  // namespace
