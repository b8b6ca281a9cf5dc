// The program window driven by real Qt events into its child: what reaches
// an open field, the hot keys, the mouse and the status line, the gated
// commands, the clipboard, the frame as the user sees it and what it shows.
#include "qt_fixture.h"

#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QPainter>

#include "framework/input/alfein.h"
#include "platform/qwin/font.h"
#include "platform/win/codepage.h"
#include "platform/win/text.h"

namespace {

constexpr int32_t kRow = 5, kCol = 10, kLen = 12, kEdit = 2;

class FieldWindowTest : public QtWindowTest {
protected:
    // A text field at (5, 10) of 12 characters on the program thread.
    void open_field(std::string start = "", std::string reset = "") {
        start_ = std::move(start);
        reset_ = std::move(reset);
        program([this] { Alfein(kCol, kRow, kLen, start_, reset_, end_, kEdit, result_); });
    }
    // A key that posts nothing: the program stays in its poll.
    void key_without_effect(int code, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {},
                            bool repeat = false) {
        QTest::simulateEvent(child(), true, code, m, text, repeat);
        QTest::simulateEvent(child(), false, code, m, text, repeat);
        serve(std::chrono::milliseconds(20));
    }
    std::string result() const { return std::string(result_.view()); }

    std::string start_, reset_;
    int32_t end_ = -1;
    Text<kLen> result_;
};

TEST_F(FieldWindowTest, TypedCharactersArriveAsTypedInTheDosCodePage) {
    open_field();
    type(QStringLiteral("Wä"));
    key(Qt::Key_Odiaeresis, Qt::ShiftModifier, QStringLiteral("Ö"));
    key(Qt::Key_ssharp, Qt::NoModifier, QStringLiteral("ß"));
    key(Qt::Key_At, Qt::NoModifier, QStringLiteral("@"));                               // AltGr+Q on X11
    key(Qt::Key_BraceLeft, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("{"));  // AltGr as Ctrl+Alt
    // A character the input method composed (a dead key and e).
    then_ready([&] {
        QInputMethodEvent im;
        im.setCommitString(QStringLiteral("é"));
        QApplication::sendEvent(child(), &im);
    });
    // The euro sign and Alt alone type nothing.
    key_without_effect(Qt::Key_E, Qt::GroupSwitchModifier, QStringLiteral("€"));
    key_without_effect(Qt::Key_Alt, Qt::AltModifier);
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(end_, 0);
    EXPECT_EQ(result(), "W\x84\x99\xE1@{\x82     ");
    EXPECT_EQ(cell_shadow()->text(kRow, kCol, 7), "W\x84\x99\xE1@{\x82");
    EXPECT_EQ(QApplication::focusWidget(), child());
}

// Alt with a letter and Alt with a keypad digit reach the key table as hot
// keys: the field ends and leaves the code for the buttons.
TEST_F(FieldWindowTest, AltKeysBecomeHotKeysOnTheGermanLayout) {
    struct Case {
        int code;
        Qt::KeyboardModifiers mods;
        const char* text;
        int32_t hot;
    };
    const Case cases[] = {
        {Qt::Key_Z, Qt::AltModifier, "z", 44},                           // the Z key reads as Z
        {Qt::Key_Y, Qt::AltModifier, "y", 21},
        {Qt::Key_1, Qt::AltModifier | Qt::KeypadModifier, "1", 120},     // keypad 1 with Num Lock
        {Qt::Key_End, Qt::AltModifier | Qt::KeypadModifier, "", 120},    // and without
        {Qt::Key_0, Qt::AltModifier | Qt::KeypadModifier, "0", 129},
        {Qt::Key_1, Qt::AltModifier, "1", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        skd_mqw.hot_key = 0;
        open_field("Wand");
        key(c.code, c.mods, QString::fromUtf8(c.text));
        ASSERT_TRUE(finished());
        EXPECT_EQ(end_, 4);
        EXPECT_EQ(skd_mqw.hot_key, c.hot);
        EXPECT_EQ(skd_mqw.mask_state, 2);
        EXPECT_FALSE(menu_bar_active());
    }
}

TEST_F(FieldWindowTest, TabAndShiftTabReachTheFieldAndKeepTheFocus) {
    for (const Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        open_field("Start", "Vorgabe");
        type(QStringLiteral("X"));
        key(m == Qt::NoModifier ? Qt::Key_Tab : Qt::Key_Backtab, m, QStringLiteral("\t"));
        ASSERT_TRUE(finished());
        EXPECT_EQ(end_, 0);
        EXPECT_EQ(result(), "Vorgabe     ");  // Tab takes the reset text
        EXPECT_EQ(QApplication::focusWidget(), child());
    }
}

TEST_F(FieldWindowTest, AHeldLetterTypesOnceAHeldArrowRepeats) {
    open_field();
    type(QStringLiteral("abc"));
    key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    key_without_effect(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    key_without_effect(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    key(Qt::Key_Home);
    then_ready([&] { QTest::simulateEvent(child(), true, Qt::Key_Right, Qt::NoModifier, {}, true); });
    then_ready([&] { QTest::simulateEvent(child(), true, Qt::Key_Right, Qt::NoModifier, {}, true); });
    type(QStringLiteral("X"));
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(result(), "abXa        ");
}

TEST_F(FieldWindowTest, ClicksInTheMaskEndTheField) {
    open_field("Wand");
    click(10, 40);
    ASSERT_TRUE(finished());
    EXPECT_EQ(end_, 4);
    EXPECT_EQ(skd_mqw.mask_state, 2);
    EXPECT_EQ(skd_mqw.cursor_row, 10);
    EXPECT_EQ(skd_mqw.cursor_col, 40);

    // A right click is Enter.
    open_field("Wand");
    click(12, 30, Qt::RightButton);
    ASSERT_TRUE(finished());
    EXPECT_EQ(end_, 0);
    EXPECT_EQ(result(), "Wand        ");
}

TEST_F(FieldWindowTest, TheButtonsOfRow25) {
    struct Case {
        int col;
        int32_t end;
    };
    for (const Case c : {Case{78, 1}, Case{72, 5}}) {
        open_field("Wand");
        click(25, c.col);
        ASSERT_TRUE(finished()) << c.col;
        EXPECT_EQ(end_, c.end) << c.col;
    }
    // Columns 1 to 10 switch the clock field to the date; the field stays.
    open_field("Wand");
    click(25, 5);
    EXPECT_FALSE(done_);
    EXPECT_EQ(skd_mqw.clock_mode, 1);
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(end_, 0);
}

TEST_F(FieldWindowTest, F11AndCtrlLFollowTheGreyStateOfTheirItems) {
    int rebinds = 0;
    set_rebind_hook([&] { ++rebinds; });
    open_field("Wand");
    key(Qt::Key_F11);
    EXPECT_EQ(rebinds, 1);
    auto box = answer_box(QStringLiteral("OK"));
    key_without_effect(Qt::Key_L, Qt::ControlModifier, QStringLiteral("\x0c"));
    EXPECT_TRUE(box->seen);
    // The input-list dialog 901, whose widget this test program leaves out.
    EXPECT_TRUE(box->text.contains(QStringLiteral("901"))) << box->text.toStdString();
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(finished());

    menuit(0, 118);
    menuit(0, 120);
    serve(std::chrono::milliseconds(20));
    ASSERT_NE(frame()->findChild<QAction*>("item118"), nullptr);
    EXPECT_FALSE(frame()->findChild<QAction*>("item118")->isEnabled());
    EXPECT_FALSE(frame()->findChild<QAction*>("item120")->isEnabled());
    EXPECT_TRUE(frame()->findChild<QAction*>("item119")->isEnabled());
    open_field("Wand");
    box = answer_box(QStringLiteral("OK"));
    key_without_effect(Qt::Key_F11);
    key_without_effect(Qt::Key_L, Qt::ControlModifier, QStringLiteral("\x0c"));
    // A grey item's action does nothing either.
    frame()->findChild<QAction*>("item118")->trigger();
    serve(std::chrono::milliseconds(30));
    EXPECT_EQ(rebinds, 1);
    EXPECT_FALSE(box->seen);
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(finished());
    set_rebind_hook({});
}

TEST_F(FieldWindowTest, CopyAndPasteGoThroughTheSystemClipboard) {
    open_field("Wand 1");
    // The field enables copy and paste while it waits.
    serve(std::chrono::milliseconds(20));
    EXPECT_TRUE(frame()->findChild<QAction*>("item109")->isEnabled());
    key_without_effect(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Wand 1      "));

    QGuiApplication::clipboard()->setText(QStringLiteral("Dach Süd\nzweite Zeile"));
    key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(end_, 0);
    EXPECT_EQ(result(), "Dach S\x81" "d    ");
    // The menu's command does the same.
    open_field("Wand 2");
    frame()->findChild<QAction*>("item109")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Wand 2      "));
    key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(end_, 3);
}

TEST_F(FieldWindowTest, ClosingTheWindowIsEscForTheField) {
    open_field("Wand");
    then_ready([&] { frame()->close(); });
    ASSERT_TRUE(finished());
    EXPECT_EQ(end_, 3);
    EXPECT_TRUE(frame()->isVisible());
}

}  // namespace
