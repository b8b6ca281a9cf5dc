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
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/qt/gui_thread.h"
#include "platform/qt/menu102.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_shell.h"
#include "platform/qwin/events.h"
#include "platform/qwin/screen.h"
#include "platform/win/codepage.h"

namespace {

constexpr int32_t kTimerMessage = 0x113;
// How often the child looks whether the surface changed.
constexpr int kRefreshMs = 20;

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// ---- the graphics child ------------------------------------------------------

class ChildView : public QWidget {
public:
    ChildView(const WindowSink& sink, int width, int height, QWidget* parent)
        : QWidget(parent), sink_(sink), image_(width, height, QImage::Format_RGB888) {
        image_.fill(QColor(192, 192, 192));
        setFixedSize(width, height);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setAttribute(Qt::WA_InputMethodEnabled);
        setAttribute(Qt::WA_OpaquePaintEvent);
        QObject::connect(&refresh_, &QTimer::timeout, this, [this] { refresh(); });
        refresh_.start(kRefreshMs);
        QObject::connect(&clock_, &QTimer::timeout, this, [this] { send({kTimerMessage, 0, 0}); });
    }

    void start_clock(int period_ms) { clock_.start(period_ms); }
    void stop_clock() { clock_.stop(); }

    // Copies the surface when it changed since the last copy.
    void refresh() {
        const std::shared_ptr<Screen> s = screen_shared();
        if (!s) return;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            const Surface& surf = s->surface;
            if (s.get() == seen_screen_ && surf.revision() == seen_revision_) return;
            seen_screen_ = s.get();
            seen_revision_ = surf.revision();
            if (image_.width() != surf.width() || image_.height() != surf.height())
                image_ = QImage(surf.width(), surf.height(), QImage::Format_RGB888);
            const std::size_t row = static_cast<std::size_t>(surf.width()) * 3;
            const uint8_t* src = surf.pixels().data();
            for (int y = 0; y < surf.height(); ++y) std::memcpy(image_.scanLine(y), src + row * static_cast<std::size_t>(y), row);
        }
        update();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            // Every key is the child's: no shortcut takes one away.
            e->accept();
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            // Tab and Shift+Tab reach the field instead of moving the focus.
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
        return QWidget::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override {
        if (const std::optional<KeyInput> k = qt_key_input(*e)) send_key(*k);
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }

    void inputMethodEvent(QInputMethodEvent* e) override {
        for (const KeyInput& k : qt_committed_keys(*e)) send_key(k);
        e->accept();
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnabled) return true;
        if (query == Qt::ImCursorRectangle) return QRect(0, 0, 1, 1);
        return QWidget::inputMethodQuery(query);
    }

    void mousePressEvent(QMouseEvent* e) override {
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
    void mouseMoveEvent(QMouseEvent* e) override { mouse(e, msg_mouse_move); }
    // The double-click message is not passed on: the press of the second
    // click counts only in the pointer state (its release is posted).
    void mouseDoubleClickEvent(QMouseEvent* e) override { pointer(e); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect(0, 0, width(), height()), image_);
    }

private:
    void send(const WindowMessage& m) {
        if (sink_.child) sink_.child(m);
    }
    void send_key(const KeyInput& k) {
        for (const WindowMessage& m : key_messages(k)) send(m);
    }
    // True for the press that makes a double click (the window system's
    // double-click message in place of a press): the same button again
    // within the double-click time and near the first press.
    bool second_press(const QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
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
        return {std::clamp(p.x(), 0, width() - 1), std::clamp(p.y(), 0, height() - 1)};
    }
    void pointer(const QMouseEvent* e) {
        const QPoint p = at(e);
        PointerState s;
        s.x = p.x();
        s.y = p.y();
        s.left_down = (e->buttons() & Qt::LeftButton) != 0;
        s.right_down = (e->buttons() & Qt::RightButton) != 0;
        posted_events().set_pointer(s);
    }
    void mouse(const QMouseEvent* e, int32_t msg) {
        pointer(e);
        uint32_t buttons = 0;
        if (e->buttons() & Qt::LeftButton) buttons |= mk_left_button;
        if (e->buttons() & Qt::RightButton) buttons |= mk_right_button;
        const QPoint p = at(e);
        send(mouse_message(msg, buttons, p.x(), p.y()));
    }

    const WindowSink& sink_;
    QImage image_;
    const Screen* seen_screen_ = nullptr;
    uint64_t seen_revision_ = 0;
    QTimer refresh_;
    QTimer clock_;
    Qt::MouseButton last_button_ = Qt::NoButton;
    quint64 last_press_ = 0;
    QPoint last_point_;
};

// ---- the frame ----------------------------------------------------------------

class FrameWindow : public QMainWindow {
public:
    FrameWindow(const WindowRequest& r, const WindowSink& sink) : sink_(sink) {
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
                a->setObjectName(QStringLiteral("item%1").arg(id));
                QObject::connect(a, &QAction::triggered, this, [this, id] {
                    if (!grey(id) && sink_.command) sink_.command(id);
                });
                actions_[id] = a;
            }
            // What the program greyed or enabled since the last look.
            QObject::connect(menu, &QMenu::aboutToShow, this, [this] { refresh_menu(); });
        }
        child_ = new ChildView(sink_, std::max(1, r.xpixels), std::max(1, r.ypixels), this);
        setCentralWidget(child_);
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }

    ChildView* child() const { return child_; }

    void set_item(int32_t flag, int32_t id) {
        const auto it = actions_.find(id);
        if (it != actions_.end()) it->second->setEnabled(flag == 1);
    }
    void refresh_menu() {
        for (auto& [id, a] : actions_) a->setEnabled(!grey(id));
    }
    void allow_close(std::function<void()> on_closed) { on_closed_ = std::move(on_closed); }
    void mark_title(const char* suffix) { setWindowTitle(base_title_ + QString::fromUtf8(suffix)); }

    void centre() {
        adjustSize();
        QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        if (s == nullptr) return;
        const QRect g = s->availableGeometry();
        const QSize size = frameGeometry().size().expandedTo(this->size());
        move(std::max(g.x(), g.x() + (g.width() - size.width()) / 2),
             std::max(g.y(), g.y() + (g.height() - size.height()) / 2));
    }

protected:
    void closeEvent(QCloseEvent* e) override {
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
    bool grey(int32_t id) const { return sink_.grey && sink_.grey(id); }

    const WindowSink& sink_;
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
        if (dynamic_cast<NoAltMenuStyle*>(QApplication::style()) == nullptr) QApplication::setStyle(new NoAltMenuStyle);
    });
}

QtWindowSetup::~QtWindowSetup() {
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
    ended_ = true;
    post([](FrameWindow& f) { f.child()->stop_clock(); });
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
    set_qt_main_window(nullptr);
    frame_.reset();
}
