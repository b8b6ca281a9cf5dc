// The fixture of the window tests: a real program window (QtWindowSetup
// with the framework's window procedures) on a screen of 640 x 350, the Qt
// shell and the system clipboard, and a program thread that runs the
// program side of a test while the test thread, the Qt thread, sends real
// Qt events into the child.
//
// The program thread's polls wait as long as it takes (no timeout), and
// every poll tells the test that it began (the event source of the posted-
// event record), so a test sends the next event only when the program is
// ready for it: an event sent while the program is busy would be dropped,
// as the system drops keys typed ahead.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Forwin/menu.h"
#include "Forwin/winsetup.h"
#include "framework/files/progend.h"
#include "framework/input/fieldlist.h"
#include "framework/input/lmpull.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "incl/loadmenu.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/qt_window.h"
#include "platform/qwin/clipboard.h"
#include "platform/qwin/events.h"
#include "platform/qwin/screen.h"
#include "programs/entry/program_entry.h"

class QtWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        mskcom.reset();
        loadmenu.reset();
        lmpull_reset();
        posted_events().reset();
        window_procedures_reset();
        menu_reset();
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        skd_mqw.mouse_switch = 1;
        set_lmtime_clock([] { return ClockReading{9, 5, 3, 7, 3, 2024}; });
        set_field_hooks({});
        throw_on_exit();
        set_poll_timeout(std::chrono::hours(1));
        setup_ = std::make_unique<QtWindowSetup>(framework_window_sink());
        set_window_setup(setup_.get());
        set_shell(&shell_);
        set_clipboard(&clipboard_);
        WindowRequest r;
        r.title = "Probe";
        r.program_number = Text<5>("Q.407");
        r.xpixels = 640;
        r.ypixels = 350;
        window_setup().create(r);
        window_setup().show_frame();
        posted_events().set_source([this] {
            ++polls_;
            return false;
        });
    }

    void TearDown() override {
        if (program_.joinable()) {
            // A test that failed half-way: the window closes, which is Esc.
            for (int i = 0; i < 50 && !done_; ++i) {
                frame_window_command(108);
                serve(std::chrono::milliseconds(20));
            }
            program_.join();
        }
        posted_events().set_source(nullptr);
        setup_->destroy();
        set_window_setup(nullptr);
        set_shell(nullptr);
        set_clipboard(nullptr);
        set_exit_hook({});
        set_lmtime_clock({});
        set_poll_timeout(std::chrono::milliseconds(100));
        menu_reset();
        screen_destroy();
    }

    QWidget* frame() const { return setup_->frame(); }
    QWidget* child() const { return setup_->child(); }
    bool menu_bar_active() const {
        return static_cast<QMainWindow*>(frame())->menuBar()->activeAction() != nullptr;
    }

    // Qt events for a while.
    static void serve(std::chrono::milliseconds d) {
        const auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // The program side of the test on its own thread; the test goes on
    // once it polls for its first event (or has ended).
    void program(std::function<void()> fn) {
        done_ = false;
        const int before = polls_;
        program_ = std::thread([this, fn = std::move(fn)] {
            try {
                fn();
            } catch (const ProgramExit& e) {
                exit_code_ = e.code;
            }
            done_ = true;
        });
        ready_after(before);
    }

    // Serves Qt events until the program began a poll after `before` polls,
    // or ended; false after 5 seconds.
    bool ready_after(int before) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (polls_ <= before && !done_) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    // Runs send, then waits until the program is ready for the next event.
    void then_ready(const std::function<void()>& send) {
        const int before = polls_;
        send();
        EXPECT_TRUE(ready_after(before)) << "the program did not take the event";
    }

    // A key pressed and released at the child: Qt key code, modifiers, the
    // text it types.
    void key(int code, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
        then_ready([&] {
            QTest::simulateEvent(child(), true, code, m, text, false);
            QTest::simulateEvent(child(), false, code, m, text, false);
        });
    }
    // The characters of a text, one key each.
    void type(const QString& s) {
        for (const QChar c : s) {
            const int code = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            key(code, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        }
    }
    // A click at the middle of a cell.
    static QPoint cell_point(int row, int col) {
        return {(col - 1) * 640 / 80 + 4, (row - 1) * 350 / 25 + 7};
    }
    void click(int row, int col, Qt::MouseButton b = Qt::LeftButton) {
        then_ready([&] { QTest::mousePress(child(), b, Qt::NoModifier, cell_point(row, col)); });
        if (done_) return;
        then_ready([&] { QTest::mouseRelease(child(), b, Qt::NoModifier, cell_point(row, col)); });
    }

    // Joins the program thread; false when it did not end within 5 seconds.
    bool finished() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done_) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        program_.join();
        return true;
    }

    // The next modal box that opens is answered with the button of that
    // text; its title, text and icon are kept.
    struct SeenBox {
        QString title, text, parent_title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool seen = false;
    };
    std::shared_ptr<SeenBox> answer_box(const QString& button) {
        auto seen = std::make_shared<SeenBox>();
        auto* timer = new QTimer(frame());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            seen->seen = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            if (box->parentWidget() != nullptr) seen->parent_title = box->parentWidget()->windowTitle();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) b->click();
            timer->deleteLater();
        });
        timer->start(5);
        return seen;
    }

    std::atomic<int> polls_{0};
    std::atomic<bool> done_{true};
    int exit_code_ = -1;
    std::thread program_;
    std::unique_ptr<QtWindowSetup> setup_;
    QtShell shell_;
    QtClipboard clipboard_;
};
