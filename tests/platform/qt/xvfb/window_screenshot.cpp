// The demo start (tools/demo) in the real program window on an X server of
// 1024 x 768 (xvfb-run): a fresh installation with one project and one
// position, then the whole start with the Qt shell. When the program waits
// at its first field, the window is grabbed from the X server into the PNG
// file the argument names, and the part the child shows must equal the
// program's drawing surface pixel for pixel; a screen 768 pixels high gives
// resolution class 2 (800 x 600). Then Esc ends the mask and the start goes
// on to the chain; the window closes at once after the clean-up.
//
// Exit status: the program's, or 1 when the grab did not show the surface
// (the reason on the standard error stream).
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "framework/project/install.h"
#include "framework/project/program_hooks.h"
#include "incl/skd_mqw.h"
#include "platform/qt/gui_thread.h"
#include "platform/qwin/events.h"
#include "platform/qwin/screen.h"
#include "programs/entry/program_entry.h"
#include "support/files.h"
#include "tools/demo/demo_program.h"

namespace {

namespace fs = std::filesystem;

// The frame window and where its child lies in it (Qt thread).
QMainWindow* frame_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m != nullptr && m->isVisible()) return m;
    return nullptr;
}

// Pixels of the grab's child part that differ from the surface; -1 when
// the grab has no child part of the surface's size.
int64_t differing(const QImage& grab, QPoint at, const Surface& s) {
    if (grab.width() < at.x() + s.width() || grab.height() < at.y() + s.height()) return -1;
    int64_t n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const Rgb p = *s.get_pixel(x, y);
            if (grab.pixel(at.x() + x, at.y() + y) != qRgb(p.r, p.g, p.b)) ++n;
        }
    return n;
}

// Grabs the window until it shows the surface (or two seconds passed);
// saves the last grab. Runs on the program thread while it waits at the
// field, so the surface stays as it is meanwhile.
bool grab_shows_surface(const std::string& png, std::string& why) {
    const std::shared_ptr<Screen> screen = screen_shared();
    if (!screen) {
        why = "kein Bildschirm";
        return false;
    }
    int64_t differ = -1;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QImage grab;
        QPoint at;
        run_on_gui([&] {
            QMainWindow* f = frame_window();
            if (f == nullptr) return;
            at = f->centralWidget()->mapTo(f, QPoint(0, 0));
            grab = f->screen()->grabWindow(f->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        });
        if (grab.isNull()) continue;
        grab.save(QString::fromStdString(png));
        std::lock_guard<std::mutex> lock(screen->mutex);
        differ = differing(grab, at, screen->surface);
        if (differ == 0) return true;
    }
    why = differ < 0 ? "das Fenster zeigt die Zeichenfläche nicht" : std::to_string(differ) + " Bildpunkte weichen ab";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: window_screenshot BILD.png\n");
        return 2;
    }
    const std::string png = argv[1];
    // The installation: a project with one position, its hand-over file.
    const fs::path root = testfiles::test_folder("window_screenshot") / "inst";
    fs::remove_all(root);
    int32_t number = 0;
    if (!install_layout(root, fs::path(SKD_BUILD_DIR) / "seed").ok() || !project_create(1, "Haus").ok() ||
        !project_use(1).ok() || !position_create(1, "WAND 1", "KALON1", number).ok() ||
        !position_handover("WAND 1", number).ok()) {
        std::fprintf(stderr, "Die Installation kann nicht angelegt werden.\n");
        return 1;
    }
    ::setenv("SKD_ROOT", root.c_str(), 1);
    ::setenv("SKD_SHELL", "qt", 1);

    install_program_hooks();
    bool shown = false;
    bool looked = false;
    std::string why;
    posted_events().set_source([&] {
        if (looked) return false;
        looked = true;
        shown = grab_shows_surface(png, why);
        if (skd_mqw.resolution_class != 2 || skd_mqw.xpixels != 800 || skd_mqw.ypixels != 600) {
            why += " Klasse " + std::to_string(skd_mqw.resolution_class) + " statt 2";
            shown = false;
        }
        // Esc: the mask ends, the start goes on to the chain.
        posted_events().post(27, 0, event_kind_character, ready_close);
        return true;
    });
    const int status = run_program(argc, argv, [] { return skdstart_program(true); });
    if (!looked || !shown) {
        std::fprintf(stderr, "window_screenshot: %s\n", looked ? why.c_str() : "das Programm wartete nie auf eine Eingabe");
        return 1;
    }
    std::printf("window_screenshot: %s zeigt die Zeichenfläche Punkt für Punkt (Status %d)\n", png.c_str(), status);
    return status;
}
