// A program for the entry's tests (entry_test.cpp): run_program with a
// main routine chosen by the first argument, reporting on the standard
// output what the program thread saw.
//   threads     the program thread's nice against the main thread's, its
//               floating-point traps, and whether it is the main thread;
//               then ends with status 0 from its main routine
//   exit N      Endmsk, then program_exit(N)
//   ask N       a shown window, no Endmsk, status N: the window asks; the
//               program thread answers the question with the second
//               argument's button ("Ja" or "Nein", then the close button)
//   box         a message box from the program thread, answered "OK"
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "Forwin/winsetup.h"
#include "framework/files/progend.h"
#include "framework/project/program_hooks.h"
#include "platform/qt/gui_thread.h"
#include "platform/qwin/shell.h"
#include "programs/entry/program_entry.h"

namespace {

// Clicks the button of that text in the next box that opens (Qt thread).
void answer_next_box(const QString& button) {
    post_to_gui([button] {
        auto* timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            std::printf("box: %s\n", box->text().toStdString().c_str());
            std::fflush(stdout);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) b->click();
            timer->deleteLater();
        });
        timer->start(5);
    });
}

void open_window() {
    WindowRequest r;
    r.title = "Probe";
    r.xpixels = 640;
    r.ypixels = 350;
    window_setup().create(r);
    window_setup().show_frame();
}

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    const std::string what = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    const std::string answer = argc > 3 ? argv[3] : "";
    const pid_t main_tid = ::gettid();
    const int main_nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(main_tid));
    const int status = run_program(argc, argv, [&]() -> int {
        if (what == "threads") {
            const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
            std::printf("nice %d, traps %d, main thread %d\n", nice - main_nice, ::fegetexcept(),
                        ::gettid() == main_tid ? 1 : 0);
            volatile float zero = 0.0f;
            std::printf("1/0 %g\n", static_cast<double>(1.0f / zero));
            return 0;
        }
        if (what == "exit") {
            open_window();
            Endmsk();
            program_exit(n);
        }
        if (what == "ask") {
            open_window();
            answer_next_box(QString::fromStdString(answer));
            if (answer == "Nein") {
                // The window stays; closing it ends the run.
                post_to_gui([] {
                    QTimer::singleShot(200, [] {
                        for (QWidget* w : QApplication::topLevelWidgets())
                            if (w->isVisible() && w->windowTitle().endsWith(QStringLiteral(" - beendet"))) w->close();
                    });
                });
            }
            return n;
        }
        if (what == "box") {
            answer_next_box(QStringLiteral("OK"));
            return shell().message_box("Hinweis", "Vom Programm", BoxKind::ok, BoxIcon::information) == box_ok ? 0 : 9;
        }
        return 3;
    });
    std::printf("status %d\n", status);
    return status;
}
