#include "platform/qt/qt_program.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/qt/dialogs/registry.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_shell.h"
#include "platform/qwin/clipboard.h"
#include "platform/qwin/shell.h"
#include "platform/res/res.h"

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The end of the program on the Qt thread: at once after the clean-up (or
// when the frame was never shown), else after asking.
void program_ended(QtWindowSetup& setup, int status) {
    if (setup.ended() || !setup.shown() || setup.frame() == nullptr) {
        QCoreApplication::exit(status);
        return;
    }
    QMessageBox box(QMessageBox::Question, setup.frame()->windowTitle(),
                    qs(res_fill(res_string(res_exit_question), status)), QMessageBox::Yes | QMessageBox::No,
                    setup.frame());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() != QMessageBox::No) {
        QCoreApplication::exit(status);
        return;
    }
    // The window stays to be read; closing it ends the process.
    setup.mark_title(" - beendet");
    setup.allow_close([status] { QCoreApplication::exit(status); });
}

}  // namespace

int run_qt_program(int argc, char** argv, const WindowSink& sink, const std::function<void(WindowSetup*)>& use_setup,
                   const std::function<int()>& program_thread) {
    static int qt_argc = 0;
    qt_argc = argc;
    QApplication app(qt_argc, argv);
    // A box closed before the frame exists must not end the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    gui_thread_open();
    register_skeldau_dialogs();
    QtShell shell;
    QtClipboard clip;
    QtWindowSetup setup(sink);
    set_shell(&shell);
    set_clipboard(&clip);
    use_setup(&setup);

    std::atomic<bool> finished{false};
    std::thread program([&] {
        const int status = program_thread();
        post_to_gui([&setup, status] { program_ended(setup, status); });
        finished = true;
    });
    const int status = QApplication::exec();

    // Calls the program thread makes from now on return at once; those
    // queued before are served until it has ended.
    gui_thread_close();
    while (!finished.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    program.join();
    use_setup(nullptr);
    set_clipboard(nullptr);
    set_shell(nullptr);
    setup.destroy();
    return status;
}
