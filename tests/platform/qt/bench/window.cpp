// The program window on Qt's offscreen platform: a key through the real
// child widget until the open field has read it and waits again, a full
// repaint of a 960 x 750 surface (the copy of the surface and the paint),
// and the processor time of a program that waits at a field with the
// window and its clock running (cpu_percent of one core).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include "framework/files/progend.h"
#include "framework/input/alfein.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "Forwin/menu.h"
#include "Forwin/winsetup.h"
#include "incl/skd_mqw.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/qt_window.h"
#include "platform/qwin/events.h"
#include "platform/qwin/screen.h"
#include "programs/entry/program_entry.h"
#include "platform/win/text.h"

namespace {

// A window of xpixels x ypixels with the framework's window procedures.
struct Window {
    QtWindowSetup setup{framework_window_sink()};
    QtShell shell;
    Window(int32_t xpixels, int32_t ypixels) {
        skd_mqw.reset();
        posted_events().reset();
        menu_reset();
        screen_setup_default(xpixels, ypixels, 3);
        skd_mqw.mouse_switch = 1;
        set_window_setup(&setup);
        set_shell(&shell);
        WindowRequest r;
        r.title = "Messung";
        r.xpixels = xpixels;
        r.ypixels = ypixels;
        setup.create(r);
        setup.show_frame();
    }
    ~Window() {
        setup.destroy();
        set_window_setup(nullptr);
        set_shell(nullptr);
        posted_events().set_source(nullptr);
        screen_destroy();
    }
};

// A text field waiting on a program thread; the polls it began.
struct OpenField {
    std::atomic<int> polls{0};
    std::atomic<bool> done{false};
    std::thread thread;
    explicit OpenField(std::chrono::milliseconds poll) {
        set_poll_timeout(poll);
        posted_events().set_source([this] {
            ++polls;
            return false;
        });
        thread = std::thread([this] {
            int32_t end = -1;
            Text<20> result;
            const int32_t col = 10, row = 5, len = 20, edit = 2;
            Alfein(col, row, len, "Wand", "Wand", end, edit, result);
            done = true;
        });
        wait_for(0);
    }
    ~OpenField() {
        while (!done) {
            frame_window_command(108);  // Esc
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        thread.join();
        set_poll_timeout(std::chrono::milliseconds(100));
    }
    // Until the field began a poll after `before` polls.
    void wait_for(int before) {
        while (polls.load() <= before && !done) std::this_thread::yield();
    }
};

void key_to_open_field(benchmark::State& state) {
    Window w(960, 750);
    OpenField field(std::chrono::hours(1));
    QWidget* child = w.setup.child();
    bool letter = true;
    for (auto _ : state) {
        const int before = field.polls.load();
        const auto t0 = std::chrono::steady_clock::now();
        // A letter, then Backspace, so that the field never fills up.
        if (letter) {
            QTest::simulateEvent(child, true, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), false);
        } else {
            QTest::simulateEvent(child, true, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), false);
        }
        field.wait_for(before);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        letter = !letter;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(key_to_open_field)->UseManualTime()->Unit(benchmark::kMicrosecond);

void full_repaint_960x750(benchmark::State& state) {
    Window w(960, 750);
    int32_t k = 0;
    for (auto _ : state) {
        // A change of the surface, then the copy and the paint of all of it.
        eboxf(0, 0, 959, 749, static_cast<int16_t>(k++ % 16));
        w.setup.refresh_now();
    }
}
BENCHMARK(full_repaint_960x750)->Unit(benchmark::kMillisecond);

void waiting_at_a_field(benchmark::State& state) {
    Window w(960, 750);
    w.setup.start_timer(kClockTimer, kClockPeriodMs);
    OpenField field(std::chrono::milliseconds(100));
    const auto thread_cpu = [](pthread_t t) {
        clockid_t id{};
        timespec ts{};
        if (::pthread_getcpuclockid(t, &id) != 0 || ::clock_gettime(id, &ts) != 0) return 0.0;
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    for (auto _ : state) {
        const double qt0 = thread_cpu(::pthread_self());
        const double program0 = thread_cpu(field.thread.native_handle());
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto t0 = std::chrono::steady_clock::now();
        // Qt's own loop, as the program window runs it.
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const auto cpu = [](const rusage& r) {
            return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                   static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
        };
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["cpu_percent"] = 100.0 * (cpu(after) - cpu(before)) / wall;
        state.counters["qt_thread_percent"] = 100.0 * (thread_cpu(::pthread_self()) - qt0) / wall;
        state.counters["program_thread_percent"] =
            100.0 * (thread_cpu(field.thread.native_handle()) - program0) / wall;
    }
}
BENCHMARK(waiting_at_a_field)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    gui_thread_open();
    throw_on_exit();
    set_lmtime_clock({});
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    gui_thread_close();
    return 0;
}
