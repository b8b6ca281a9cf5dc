// The frame as the user sees it, what the child shows, the messages the
// child makes of Qt's mouse and key events, the boxes and dialogs of the Qt
// shell, and the window system of the set-up.
#include "qt_fixture.h"

#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QPainter>

#include <vector>

#include "Forwin/winsetup.h"
#include "framework/files/units.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qt/dialogs/registry.h"
#include "platform/qt/menu102.h"
#include "platform/win/profile.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

TEST_F(QtWindowTest, TheFrameAsTheUserSeesIt) {
    EXPECT_EQ(frame()->windowTitle(), QString::fromUtf8(string4000().data()) + QStringLiteral(" - [Probe]"));
    // Fixed at the surface's size plus the menu bar, no maximise button.
    EXPECT_EQ(child()->size(), QSize(640, 350));
    EXPECT_EQ(frame()->minimumSize(), frame()->maximumSize());
    EXPECT_FALSE(frame()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frame()->windowFlags() & Qt::WindowCloseButtonHint);
    // Centred on the screen of 1024 x 768.
    const QRect g = frame()->geometry();
    EXPECT_NEAR(g.center().x(), 512, 2);
    EXPECT_NEAR(frame()->frameGeometry().center().y(), 384, 2);

    // Every item of menu 102 is there, with its key after a tab and no
    // mnemonic.
    int items = 0;
    for (const MenuGroup102& group : menu102()) {
        for (const MenuItem102& item : group.items) {
            if (item.id == 0) continue;
            ++items;
            const QAction* a = frame()->findChild<QAction*>(QStringLiteral("item%1").arg(item.id));
            ASSERT_NE(a, nullptr) << item.id;
            EXPECT_FALSE(a->text().contains(QLatin1Char('&'))) << item.id;
            EXPECT_EQ(a->text().section(QLatin1Char('\t'), 1), QString::fromUtf8(item.keys.data(), item.keys.size()));
            EXPECT_TRUE(a->shortcut().isEmpty()) << item.id;
        }
    }
    EXPECT_EQ(items, 14);

    // Alt alone does not move into the menu bar.
    QTest::keyClick(frame(), Qt::Key_Alt);
    EXPECT_FALSE(menu_bar_active());
    EXPECT_EQ(QApplication::focusWidget(), child());
}

// What the program draws shows within 50 ms, pixel for pixel, scaled by the
// device-pixel ratio only and without smoothing.
TEST_F(QtWindowTest, TheChildShowsTheSurfacePixelForPixel) {
    Lmfill(3, 5, 4, 20, 4);
    eboxf(100, 100, 101, 101, 14);
    serve(std::chrono::milliseconds(50));
    QImage shown(640, 350, QImage::Format_RGB888);
    child()->render(&shown);
    const Surface& s = *surface();
    int differ = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const Rgb p = *s.get_pixel(x, y);
            if (shown.pixelColor(x, y) != QColor(p.r, p.g, p.b)) ++differ;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(shown.pixelColor(101, 101), QColor(255, 255, 0));

    QImage twice(1280, 700, QImage::Format_RGB888);
    twice.setDevicePixelRatio(2.0);
    child()->render(&twice);
    // Each surface pixel is a block of 2 x 2, no mixed edge.
    for (const QPoint p : {QPoint(200, 200), QPoint(201, 201), QPoint(202, 202), QPoint(203, 203)})
        EXPECT_EQ(twice.pixelColor(p), QColor(255, 255, 0)) << p.x();
    EXPECT_EQ(twice.pixelColor(199, 200), shown.pixelColor(99, 100));
    EXPECT_EQ(twice.pixelColor(204, 204), shown.pixelColor(102, 102));
}

// The messages the child makes: one input path for keys, the mouse in
// surface pixels (a double click's own message is not passed on), the
// pointer state, the clock timer.
TEST(QtChildMessages, MouseKeysAndTimer) {
    std::vector<WindowMessage> got;
    WindowSink sink;
    sink.child = [&](const WindowMessage& m) {
        got.push_back(m);
        return 0;
    };
    QtWindowSetup setup(sink);
    WindowRequest r;
    r.xpixels = 640;
    r.ypixels = 350;
    setup.create(r);
    setup.show_frame();
    QWidget* child = setup.child();
    posted_events().reset();

    // Mouse events as the window system delivers them, at a time in ms.
    const auto mouse_at = [child](QEvent::Type type, Qt::MouseButton b, QPoint p, quint64 ms) {
        Qt::MouseButtons held = b;
        if (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) held = Qt::NoButton;
        QMouseEvent e(type, QPointF(p), child->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
        e.setTimestamp(ms);
        QApplication::sendEvent(child, &e);
    };
    mouse_at(QEvent::MouseMove, Qt::NoButton, {100, 50}, 1000);
    mouse_at(QEvent::MouseButtonPress, Qt::LeftButton, {100, 50}, 1010);
    mouse_at(QEvent::MouseButtonRelease, Qt::LeftButton, {100, 50}, 1050);
    // The second click of a double click: its press is the double-click
    // message, which is not passed on; its release is.
    mouse_at(QEvent::MouseButtonPress, Qt::LeftButton, {101, 50}, 1150);
    mouse_at(QEvent::MouseButtonDblClick, Qt::LeftButton, {101, 50}, 1150);
    mouse_at(QEvent::MouseButtonRelease, Qt::LeftButton, {101, 50}, 1200);
    // A third press is a click of its own, and so is one after the time.
    mouse_at(QEvent::MouseButtonPress, Qt::LeftButton, {101, 50}, 1250);
    mouse_at(QEvent::MouseButtonRelease, Qt::LeftButton, {101, 50}, 1260);
    mouse_at(QEvent::MouseButtonPress, Qt::RightButton, {639, 349}, 3000);
    mouse_at(QEvent::MouseButtonRelease, Qt::RightButton, {639, 349}, 3050);
    std::vector<std::pair<int32_t, uint32_t>> mouse;
    for (const WindowMessage& m : got) {
        if (m.msg == msg_mouse_move && !mouse.empty() && mouse.back().first == msg_mouse_move) continue;
        mouse.emplace_back(m.msg, m.wparam);
    }
    const std::vector<std::pair<int32_t, uint32_t>> expect = {
        {msg_mouse_move, 0}, {msg_left_down, mk_left_button},   {msg_left_up, 0}, {msg_left_up, 0},
        {msg_left_down, mk_left_button}, {msg_left_up, 0}, {msg_right_down, mk_right_button}, {msg_right_up, 0}};
    EXPECT_EQ(mouse, expect);
    EXPECT_EQ(got.back().lparam, mouse_message(0, 0, 639, 349).lparam);
    const PointerState p = posted_events().query_pointer();
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 349);
    EXPECT_FALSE(p.left_down);
    EXPECT_TRUE(p.right_pressed);
    // Outside the child while the button is held: clamped to the surface.
    got.clear();
    mouse_at(QEvent::MouseMove, Qt::NoButton, {-20, 400}, 4000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].lparam, mouse_message(0, 0, 0, 349).lparam);

    // A key goes as its window messages: Alt+Z as system key down and
    // system character with the Alt bit and the German scan code.
    got.clear();
    QTest::keyClick(child, Qt::Key_Z, Qt::AltModifier);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, msg_sys_key_down);
    EXPECT_EQ(got[1].msg, msg_sys_char);
    EXPECT_EQ(lparam_scan(got[1].lparam), 21);
    EXPECT_EQ(lparam_flags(got[1].lparam), 0x20);

    got.clear();
    setup.start_timer(kClockTimer, 10);
    QTest::qWait(60);
    EXPECT_GE(got.size(), 3u);
    for (const WindowMessage& m : got) EXPECT_EQ(m.msg, msg_timer);
    // The clean-up stops the clock; it is safe twice.
    setup.end();
    setup.end();
    EXPECT_TRUE(setup.ended());
    QCoreApplication::processEvents();
    got.clear();
    QTest::qWait(40);
    EXPECT_TRUE(got.empty());
    setup.destroy();
}

TEST(QtWindowSetupAlone, CleanUpBeforeAnyWindowAndTwice) {
    QtWindowSetup setup(WindowSink{});
    set_window_setup(&setup);
    Endmsk();
    Endmsk();
    EXPECT_TRUE(setup.ended());
    EXPECT_EQ(setup.frame(), nullptr);
    set_window_setup(nullptr);
}

// Boxes of the program thread open on the Qt thread, over the dialog that
// is open on top of the frame, with the icon named and German buttons.
TEST_F(QtWindowTest, BoxesAndDialogsOfTheProgramThread) {
    int32_t answer = 0;
    auto box = answer_box(QStringLiteral("Nein"));
    program([&] { answer = shell().message_box("Frage", "Weiter?", BoxKind::yes_no, BoxIcon::question); });
    ASSERT_TRUE(finished());
    EXPECT_EQ(answer, box_no);
    EXPECT_EQ(box->title, QStringLiteral("Frage"));
    EXPECT_EQ(box->icon, QMessageBox::Question);
    EXPECT_EQ(box->parent_title, frame()->windowTitle());

    QDialog on_top(frame());
    on_top.setWindowTitle(QStringLiteral("Projekt"));
    on_top.setModal(true);
    on_top.show();
    box = answer_box(QStringLiteral("OK"));
    program([&] { answer = shell().message_box("Fehler", "Datei fehlt", BoxKind::ok, BoxIcon::error); });
    ASSERT_TRUE(finished());
    EXPECT_EQ(answer, box_ok);
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_EQ(box->parent_title, QStringLiteral("Projekt"));
    on_top.close();

    // A dialog without its widget says so and counts as cancelled; a
    // registered one gets the fields.
    register_dialog_widget(dialog_load_reference, {});
    box = answer_box(QStringLiteral("OK"));
    std::vector<std::string> fields{"7"};
    program([&] { answer = shell().dialog(dialog_load_reference, fields); });
    ASSERT_TRUE(finished());
    EXPECT_EQ(answer, box_cancel);
    EXPECT_TRUE(box->text.contains(QStringLiteral("122"))) << box->text.toStdString();
    register_dialog_widget(dialog_load_reference, [](QWidget* parent, int32_t, std::vector<std::string>& f, DialogLogic*) {
        f.at(0) = parent != nullptr ? "frame" : "none";
        return 1;
    });
    program([&] { answer = shell().dialog(dialog_load_reference, fields); });
    ASSERT_TRUE(finished());
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(fields[0], "frame");
    register_dialog_widget(dialog_load_reference, {});

    // The clipboard from the program thread.
    QGuiApplication::clipboard()->setText(QStringLiteral("Wärme"));
    std::string text;
    ClipboardRead read = ClipboardRead::no_text;
    program([&] { read = clipboard().get_text(text); });
    ASSERT_TRUE(finished());
    EXPECT_EQ(read, ClipboardRead::text);
    EXPECT_EQ(text, "Wärme");
}

// A screen 768 pixels high gives class 2 when the profile asks for more.
TEST_F(QtWindowTest, AScreenOf768PixelsGivesClass2) {
    EXPECT_EQ(window_setup().screen_height(), 768);
    testfiles::ScratchDrive drive;
    fs::create_directories(drive.root() / "SKELDAU");
    ASSERT_TRUE(profile_write_string(drive.root() / "SKELDAU" / "skeldau.ini", "Graphic", "Res", "3"));
    std::string bconf;
    for (int i = 1; i <= 35; ++i) bconf += (i == 3 ? "0 749 959 0" : "0") + std::string("\r\n");
    testfiles::spit(drive.root() / "bconf", bconf);
    EXPECT_EQ(iniqwres(), 1);
    close_all_units();
    EXPECT_EQ(skd_mqw.resolution_class, 2);
    EXPECT_EQ(skd_mqw.xpixels, 800);
    EXPECT_EQ(skd_mqw.ypixels, 600);
    EXPECT_EQ(profile_get_string(drive.root() / "SKELDAU" / "skeldau.ini", "Graphic", "Res", "-", 8), "2");
    EXPECT_NE(testfiles::slurp(drive.root() / "bconf").find("0 599 799 0\r\n   1.000\r\n"), std::string::npos);
}

}  // namespace
