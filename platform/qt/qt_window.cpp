/*
 * Shows the program's drawing surface in a fixed-size frame window and turns keys, mouse, menu and
 * clock ticks into messages and commands for the sink. Pixels flow one way: a watcher thread
 * notices a new surface revision and queues a refresh, which copies the changed rows into an image
 * on the Qt thread, and the paint event draws from that image. QtWindowSetup is the program's
 * side: create must come before show_frame, and the timer, menu and end requests are posted, so
 * they take effect later and lapse if the frame has gone. Both widgets refer to the set-up's sink
 * and must not outlive it.
 */
#include "platform/qt/qt_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/qt/gui_thread.h"
#include "platform/qt/menu102.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_shell.h"
#include "platform/qwin/events.h"
#include "platform/qwin/screen.h"
#include "platform/win/codepage.h"

namespace {

// The message each tick of the child's clock sends to the sink, with both parameters zero.
constexpr int32_t kTimerMessage = 0x113;
// How often the child's watcher looks whether the surface changed.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(20);

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// ---- the graphics child ------------------------------------------------------

class ChildView : public QWidget {
public:
    // The image starts as plain grey and is what the child shows until the first refresh has
    // copied a surface.
    ChildView(const WindowSink& sink, int width, int height, QWidget* parent)
        : QWidget(parent), sink_(sink), image_(width, height, QImage::Format_RGB32) {
        image_.fill(QColor(192, 192, 192));
        setFixedSize(width, height);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setAttribute(Qt::WA_InputMethodEnabled);
        // Qt does not clear the background before a paint, which avoids flicker; paintEvent has to
        // cover the area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        QObject::connect(&clock_, &QTimer::timeout, this, [this] { send({kTimerMessage, 0, 0}); });
        // Started in the body and not in the initializer list, because the thread uses the mutex,
        // the condition variable and stop_, which are declared after watcher_ and so are
        // constructed after it.
        watcher_ = std::thread([this] { watch(); });
    }
    ~ChildView() override {
        {
            // Setting stop_ under the lock keeps the watcher from missing it between its test and
            // its wait. The join must come before the members go, since the thread uses them until
            // it ends.
            std::lock_guard lock(watch_mutex_);
            stop_ = true;
        }
        watch_wake_.notify_all();
        watcher_.join();
    }

    void start_clock(int period_ms) { clock_.start(period_ms); }
    void stop_clock() { clock_.stop(); }

    // The watcher: a thread of its own that looks at the surface's revision
    // every 20 ms and hands a copy to the Qt thread only when it changed,
    // so that a window that shows nothing new costs the Qt thread nothing.
    void watch() {
        const Screen* screen_seen = nullptr;
        uint64_t revision_seen = 0;
        std::unique_lock lock(watch_mutex_);
        // Returns false when the period has passed, which leads to one look at the surface, and
        // true once stop_ is set, which ends the thread at once instead of after the rest of the
        // period.
        while (!watch_wake_.wait_for(lock, kRefreshPeriod, [this] { return stop_; })) {
            // The shared pointer keeps this screen alive for the look even if the program replaces
            // it meanwhile.
            const std::shared_ptr<Screen> s = screen_shared();
            if (!s) continue;
            uint64_t revision = 0;
            {
                // The screen's mutex is held just to read the number; the costly copy is left to
                // refresh.
                std::lock_guard<std::mutex> screen_lock(s->mutex);
                revision = s->surface.revision();
            }
            // The pointer is compared as well because a new screen may carry the same revision
            // number as the old one.
            if (s.get() == screen_seen && revision == revision_seen) continue;
            screen_seen = s.get();
            revision_seen = revision;
            // Queued, so the watcher does not wait for the Qt thread. A waiting call could lock up
            // with the destructor, which joins this thread from there.
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        }
    }

    // Copies the surface when it changed since the last copy: the rows that
    // differ from the copy shown, which are then painted again.
    void refresh() {
        const std::shared_ptr<Screen> s = screen_shared();
        if (!s) return;
        int first = -1, last = -1;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            const Surface& surf = s->surface;
            // Several refreshes may be queued before the first one runs; it takes the newest
            // state, and the rest find the same revision and stop here.
            if (s.get() == seen_screen_ && surf.revision() == seen_revision_) return;
            seen_screen_ = s.get();
            seen_revision_ = surf.revision();
            const int w = surf.width(), h = surf.height();
            // The surface has three bytes a pixel without padding, so a row 640 pixels wide takes
            // 1920 bytes.
            const std::size_t row = static_cast<std::size_t>(w) * 3;
            // A first copy, or one of a new size, takes every row.
            const bool all = shown_.size() != row * static_cast<std::size_t>(h) || image_.size() != QSize(w, h);
            if (all) {
                if (image_.size() != QSize(w, h)) image_ = QImage(w, h, QImage::Format_RGB32);
                // The zeros only give the copy its size: with all set, every row below is taken
                // without being compared, even one that is black.
                shown_.assign(row * static_cast<std::size_t>(h), 0);
            }
            for (int y = 0; y < h; ++y) {
                const uint8_t* src = surf.pixels().data() + row * static_cast<std::size_t>(y);
                uint8_t* copy = shown_.data() + row * static_cast<std::size_t>(y);
                if (!all && std::memcmp(src, copy, row) == 0) continue;
                std::memcpy(copy, src, row);
                auto* dst = reinterpret_cast<QRgb*>(image_.scanLine(y));
                // Pixel x has its red, green and blue at 3x, 3x + 1 and 3x + 2, so pixel 2 is read
                // from bytes 6, 7 and 8.
                for (int x = 0; x < w; ++x) dst[x] = qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
                if (first < 0) first = y;
                last = y;
            }
        }
        // One band covers everything from the first changed row to the last: changes in rows 10
        // and 200 repaint 191 rows. When no row differs, first is still -1 and nothing is painted.
        if (first >= 0) update(QRect(0, first, width(), last - first + 1));
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            // Every key is the child's: no shortcut takes one away.
            e->accept();
            return true;
        }
        // QWidget::event would use Tab for the focus chain before keyPressEvent saw it, so key
        // presses are handed over directly.
        if (e->type() == QEvent::KeyPress) {
            // Tab and Shift+Tab reach the field instead of moving the focus.
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
        return QWidget::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override {
        // A press without a record, such as Shift alone, sends nothing but is still accepted, so
        // it does not travel on to the frame.
        if (const std::optional<KeyInput> k = qt_key_input(*e)) send_key(*k);
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }

    void inputMethodEvent(QInputMethodEvent* e) override {
        for (const KeyInput& k : qt_committed_keys(*e)) send_key(k);
        e->accept();
    }
    // ImEnabled must be true for composed characters to arrive at all. The child does not know
    // where the program's cursor stands, so it reports a fixed one-pixel rectangle at its corner.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnabled) return true;
        if (query == Qt::ImCursorRectangle) return QRect(0, 0, 1, 1);
        return QWidget::inputMethodQuery(query);
    }

    void mousePressEvent(QMouseEvent* e) override {
        // Qt reports a press for the second click too. Filtering it here makes a left double click
        // give the sink down, up, up, with the second press visible in the pointer state alone.
        if (second_press(e)) {
            pointer(e);
            return;
        }
        if (e->button() == Qt::LeftButton) mouse(e, msg_left_down);
        if (e->button() == Qt::RightButton) mouse(e, msg_right_down);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) mouse(e, msg_left_up);
        if (e->button() == Qt::RightButton) mouse(e, msg_right_up);
    }
    // Mouse tracking is on, so moves arrive without a button held as well.
    void mouseMoveEvent(QMouseEvent* e) override { mouse(e, msg_mouse_move); }
    // The double-click message is not passed on: the press of the second
    // click counts only in the pointer state (its release is posted).
    void mouseDoubleClickEvent(QMouseEvent* e) override { pointer(e); }

    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Source and target are the same rectangle, so pixels are drawn one to one; the
        // intersection keeps it inside the image.
        const QRect r = e->rect() & QRect(0, 0, image_.width(), image_.height());
        p.drawImage(r, image_, r);
    }

private:
    void send(const WindowMessage& m) {
        if (sink_.child) sink_.child(m);
    }
    void send_key(const KeyInput& k) {
        // One key may make several messages; they go out in the order key_messages gives them.
        for (const WindowMessage& m : key_messages(k)) send(m);
    }
    // True for the press that makes a double click (the window system's
    // double-click message in place of a press): the same button again
    // within the double-click time and near the first press.
    bool second_press(const QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        // All three tests must hold. With an interval of 400 ms, presses at 1000 and 1200 on one
        // spot make a double click; the stored button is then cleared, so a press at 1300 matches
        // nothing and counts as a first one. The distance is the sum of both offsets: 3 across and
        // 2 down make 5.
        const bool second = e->button() == last_button_ && e->timestamp() - last_press_ <
                                static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                            (p - last_point_).manhattanLength() <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
        // A third press starts a new click.
        last_button_ = second ? Qt::NoButton : e->button();
        last_press_ = e->timestamp();
        last_point_ = p;
        return second;
    }
    QPoint at(const QMouseEvent* e) const {
        const QPoint p = e->position().toPoint();
        // During a drag Qt reports positions outside the widget. They are held to its edge: in a
        // child 640 wide, -5 becomes 0 and 700 becomes 639.
        return {std::clamp(p.x(), 0, width() - 1), std::clamp(p.y(), 0, height() - 1)};
    }
    void pointer(const QMouseEvent* e) {
        const QPoint p = at(e);
        PointerState s;
        s.x = p.x();
        s.y = p.y();
        // buttons() is the state after the event, so a release no longer includes the button that
        // was let go.
        s.left_down = (e->buttons() & Qt::LeftButton) != 0;
        s.right_down = (e->buttons() & Qt::RightButton) != 0;
        posted_events().set_pointer(s);
    }
    void mouse(const QMouseEvent* e, int32_t msg) {
        // The pointer state is set before the message goes out, so whoever handles the message
        // finds a state at least as new.
        pointer(e);
        uint32_t buttons = 0;
        if (e->buttons() & Qt::LeftButton) buttons |= mk_left_button;
        if (e->buttons() & Qt::RightButton) buttons |= mk_right_button;
        const QPoint p = at(e);
        send(mouse_message(msg, buttons, p.x(), p.y()));
    }

    const WindowSink& sink_;
    QImage image_;               // what the child paints
    // Kept beside the image so that refresh can compare rows in the surface's own three-byte form
    // with memcmp.
    std::vector<uint8_t> shown_; // the surface's pixels as copied into it
    // Used for comparison only and not followed, since the screen may be gone by then. It belongs
    // to the Qt thread; the watcher keeps its own pair in local variables.
    const Screen* seen_screen_ = nullptr;
    uint64_t seen_revision_ = 0;
    QTimer clock_;
    std::thread watcher_;
    std::mutex watch_mutex_;
    std::condition_variable watch_wake_;
    // Guarded by watch_mutex_.
    bool stop_ = false;
    Qt::MouseButton last_button_ = Qt::NoButton;
    quint64 last_press_ = 0;
    QPoint last_point_;
};

// ---- the frame ----------------------------------------------------------------

class FrameWindow : public QMainWindow {
public:
    FrameWindow(const WindowRequest& r, const WindowSink& sink) : sink_(sink) {
        // Customized hints without a maximize button, in keeping with the fixed size set at the
        // end of the constructor.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        base_title_ = qs(string4000()) + QStringLiteral(" - [") + qs(ansi_to_utf8(r.title)) + QStringLiteral("]");
        setWindowTitle(base_title_);
        for (const MenuGroup102& g : menu102()) {
            QMenu* menu = menuBar()->addMenu(qs(g.caption));
            for (const MenuItem102& item : g.items) {
                if (item.id == 0) {
                    menu->addSeparator();
                    continue;
                }
                // The key is shown after a tab; it is no shortcut of the
                // action (the child's key table handles it).
                QString text = qs(item.caption);
                if (!item.keys.empty()) text += QLatin1Char('\t') + qs(item.keys);
                QAction* a = menu->addAction(text);
                const int32_t id = item.id;
                // Gives the action a name to find it by: id 7 becomes "item7".
                a->setObjectName(QStringLiteral("item%1").arg(id));
                QObject::connect(a, &QAction::triggered, this, [this, id] {
                    // The grey state is asked again at the click, because the action's enabled
                    // state is set by posts and menu openings and may lag behind the program.
                    if (!grey(id) && sink_.command) sink_.command(id);
                });
                actions_[id] = a;
            }
            // What the program greyed or enabled since the last look.
            QObject::connect(menu, &QMenu::aboutToShow, this, [this] { refresh_menu(); });
        }
        // A request of zero or less still gives a child of one pixel, so the image and the
        // clamping of mouse positions have a valid range.
        child_ = new ChildView(sink_, std::max(1, r.xpixels), std::max(1, r.ypixels), this);
        setCentralWidget(child_);
        // The layout holds the frame at its size hint, so the user cannot resize it and the child
        // always fits.
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }

    ChildView* child() const { return child_; }

    void set_item(int32_t flag, int32_t id) {
        const auto it = actions_.find(id);
        // Flag 1 enables and every other value disables; an id that is not in the menu is ignored.
        // The next opening of a menu sets the state again from the sink.
        if (it != actions_.end()) it->second->setEnabled(flag == 1);
    }
    void refresh_menu() {
        for (auto& [id, a] : actions_) a->setEnabled(!grey(id));
    }
    void allow_close(std::function<void()> on_closed) { on_closed_ = std::move(on_closed); }
    // Starts from the base title each time, so repeated calls do not pile up suffixes.
    void mark_title(const char* suffix) { setWindowTitle(base_title_ + QString::fromUtf8(suffix)); }

    void centre() {
        adjustSize();
        QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        if (s == nullptr) return;
        const QRect g = s->availableGeometry();
        // Before the first show the frame geometry may not yet include the decoration, so the
        // larger of both sizes is taken.
        const QSize size = frameGeometry().size().expandedTo(this->size());
        // On a free area 1920 wide at 0, a window 660 wide lands at 630. One larger than the area
        // starts at its left or top edge, so the title bar stays in reach.
        move(std::max(g.x(), g.x() + (g.width() - size.width()) / 2),
             std::max(g.y(), g.y() + (g.height() - size.height()) / 2));
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        // Once allow_close has set a routine, the window really closes. Until then it stays open
        // and the wish goes to the program as a command.
        if (on_closed_) {
            e->accept();
            on_closed_();
            return;
        }
        // Closing the window is Esc for the program.
        e->ignore();
        if (sink_.command) sink_.command(61536);
    }

private:
    // A sink without a grey function leaves all items enabled.
    bool grey(int32_t id) const { return sink_.grey && sink_.grey(id); }

    const WindowSink& sink_;
    // Owned by the frame through Qt's parent relation, not by this pointer.
    ChildView* child_ = nullptr;
    std::map<int32_t, QAction*> actions_;
    QString base_title_;
    std::function<void()> on_closed_;
};

// ---- the window system of the set-up -------------------------------------------

namespace {

// Alt alone never moves into the menu bar.
class NoAltMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

}  // namespace

QtWindowSetup::QtWindowSetup(WindowSink sink) : sink_(std::move(sink)) {
    run_on_gui([] {
        // Installed once: a second set-up in the same process finds the style there and does not
        // wrap it again. The application takes ownership of the object.
        if (dynamic_cast<NoAltMenuStyle*>(QApplication::style()) == nullptr) QApplication::setStyle(new NoAltMenuStyle);
    });
}

QtWindowSetup::~QtWindowSetup() {
    // Comes first so that posts still queued see the expired token and leave the members alone.
    alive_.reset();
    destroy();
}

int32_t QtWindowSetup::screen_height() {
    return call_on_gui<int32_t>(
        [] {
            const QScreen* s = QGuiApplication::primaryScreen();
            return s != nullptr ? static_cast<int32_t>(s->geometry().height()) : 0;
        },
        0);
}

WindowHandle QtWindowSetup::create(const WindowRequest& request) {
    return call_on_gui<WindowHandle>(
        [&] {
            // The new frame is built before an earlier one is destroyed. Its address serves as the
            // handle, and 0 means the Qt thread no longer took the call.
            frame_ = std::make_unique<FrameWindow>(request, sink_);
            set_qt_main_window(frame_.get());
            shown_ = false;
            return reinterpret_cast<WindowHandle>(frame_.get());
        },
        0);
}

void QtWindowSetup::show_frame() {
    run_on_gui([this] {
        if (!frame_) return;
        // Centred before it is shown, so the window does not appear elsewhere and jump.
        frame_->centre();
        frame_->show();
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) frame_->raise();
        frame_->activateWindow();
        frame_->child()->setFocus();
        shown_ = true;
    });
}

void QtWindowSetup::post(std::function<void(FrameWindow&)> fn) {
    // The frame as it is when the post runs; nothing when the set-up or its
    // frame went in between.
    post_to_gui([this, alive = std::weak_ptr<int>(alive_), fn = std::move(fn)] {
        // The token is tested before frame_, because frame_ is read through this, which may no
        // longer exist.
        if (!alive.expired() && frame_) fn(*frame_);
    });
}

void QtWindowSetup::start_timer(int32_t /*id*/, int32_t period_ms) {
    post([period_ms](FrameWindow& f) { f.child()->start_clock(period_ms); });
}

void QtWindowSetup::menu_item(int32_t flag, int32_t id) {
    post([flag, id](FrameWindow& f) { f.set_item(flag, id); });
}

void QtWindowSetup::end() {
    // Set at once by the caller, while the clock stops when the post runs; a few ticks may still
    // arrive in between.
    ended_ = true;
    post([](FrameWindow& f) { f.child()->stop_clock(); });
}

// For the Qt thread: it takes over the surface without waiting for the watcher, and repaint draws
// immediately where update would only schedule it.
void QtWindowSetup::refresh_now() {
    if (!frame_) return;
    frame_->child()->refresh();
    frame_->child()->repaint();
}

QWidget* QtWindowSetup::frame() const { return frame_.get(); }
QWidget* QtWindowSetup::child() const { return frame_ ? frame_->child() : nullptr; }

void QtWindowSetup::allow_close(std::function<void()> on_closed) {
    if (frame_) frame_->allow_close(std::move(on_closed));
}

void QtWindowSetup::mark_title(const char* suffix) {
    if (frame_) frame_->mark_title(suffix);
}

void QtWindowSetup::destroy() {
    // The parent for boxes is cleared before the frame goes. Deleting the frame also deletes the
    // child, whose destructor waits for the watcher; a second call finds nothing left to do.
    set_qt_main_window(nullptr);
    frame_.reset();
}
