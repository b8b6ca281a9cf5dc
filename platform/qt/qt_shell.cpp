/*
 * Answers the program's requests for boxes, dialogs and the clipboard by running a closure on the
 * Qt thread while the caller waits, which is why the closures may capture the caller's arguments
 * by reference. Each waiting call names a fallback, returned when the Qt thread no longer takes
 * calls. Dialogs and the help box look for a registered widget first; without one they show a
 * notice and treat the request as cancelled. The beep has no result and is posted without waiting.
 */
#include "platform/qt/qt_shell.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

#include "platform/qt/dialogs/registry.h"
#include "platform/qt/gui_thread.h"

namespace {

// Becomes null by itself when the window is destroyed, so qt_dialog_parent does not hand out a
// deleted frame.
QPointer<QWidget> g_main_window;

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QMessageBox::Icon qt_icon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::information: return QMessageBox::Information;
        case BoxIcon::warning: return QMessageBox::Warning;
        case BoxIcon::error: return QMessageBox::Critical;
        case BoxIcon::question: return QMessageBox::Question;
        case BoxIcon::none: break;
    }
    return QMessageBox::NoIcon;
}

struct Button {
    QMessageBox::StandardButton qt;
    int32_t answer;
    const char* text;
};

// The order carries meaning: show_box makes the first button the default and the last one the
// answer to closing the box, so yes_no_cancel starts on box_yes and gives box_cancel on Esc.
std::vector<Button> buttons_of(BoxKind kind) {
    const Button ok{QMessageBox::Ok, box_ok, "OK"};
    const Button cancel{QMessageBox::Cancel, box_cancel, "Abbrechen"};
    const Button yes{QMessageBox::Yes, box_yes, "Ja"};
    const Button no{QMessageBox::No, box_no, "Nein"};
    switch (kind) {
        case BoxKind::ok: return {ok};
        case BoxKind::ok_cancel: return {ok, cancel};
        case BoxKind::yes_no: return {yes, no};
        case BoxKind::yes_no_cancel: return {yes, no, cancel};
    }
    return {ok};
}

// The box on the Qt thread.
int32_t show_box(std::string_view title, std::string_view text, BoxKind kind, BoxIcon icon) {
    // Starts without buttons so that just those of the kind appear; setText then puts the German
    // words in place of Qt's own labels.
    QMessageBox box(qt_icon(icon), qs(title), qs(text), QMessageBox::NoButton, qt_dialog_parent());
    const std::vector<Button> buttons = buttons_of(kind);
    for (const Button& b : buttons) box.addButton(b.qt)->setText(QString::fromUtf8(b.text));
    box.setDefaultButton(buttons.front().qt);
    // Closing the box counts as its last button (Cancel, No or OK).
    box.setEscapeButton(box.button(buttons.back().qt));
    const int clicked = box.exec();
    for (const Button& b : buttons)
        if (clicked == b.qt) return b.answer;
    // Reached when exec returns something other than a listed button; that counts as closing the
    // box.
    return buttons.back().answer;
}

void not_there(const QString& what) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Hinweis"), what, QMessageBox::Ok, qt_dialog_parent());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace

void set_qt_main_window(QWidget* window) { g_main_window = window; }

QWidget* qt_dialog_parent() {
    // An open dialog comes first, so that a box raised by its logic lies over it and not over the
    // frame it blocks. The result is null when there is neither a dialog nor a frame.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return g_main_window.data();
}

int32_t QtShell::message_box(std::string_view title, std::string_view text, BoxKind kind, BoxIcon icon) {
    return call_on_gui<int32_t>([&] { return show_box(title, text, kind, icon); }, box_default_answer(kind));
}

int32_t QtShell::dialog(int32_t id, std::vector<std::string>& fields) {
    return call_on_gui<int32_t>(
        [&]() -> int32_t {
            if (const DialogWidget* w = find_dialog_widget(id)) return (*w)(qt_dialog_parent(), id, fields, nullptr);
            not_there(QStringLiteral("Der Dialog %1 ist in dieser Fassung nicht vorhanden.").arg(id));
            return box_cancel;
        },
        box_cancel);
}

int32_t QtShell::run_dialog(int32_t id, std::vector<std::string>& fields, DialogLogic& logic) {
    return call_on_gui<int32_t>(
        [&]() -> int32_t {
            if (const DialogWidget* w = find_dialog_widget(id)) return (*w)(qt_dialog_parent(), id, fields, &logic);
            not_there(QStringLiteral("Der Dialog %1 ist in dieser Fassung nicht vorhanden.").arg(id));
            // Without a widget the logic still receives a cancel, as if the user had closed the
            // dialog. Nothing is there to stay open, so dialog_stays_open is turned into 0 for the
            // caller.
            const int32_t closed = logic.control(box_cancel, fields);
            return closed == dialog_stays_open ? 0 : closed;
        },
        box_cancel);
}

int32_t QtShell::help_box(const HelpBoxRequest& request) {
    return call_on_gui<int32_t>(
        [&]() -> int32_t {
            if (const HelpBoxWidget* b = find_help_box_widget()) return (*b)(qt_dialog_parent(), request);
            not_there(QStringLiteral("Das Hilfefenster ist in dieser Fassung nicht vorhanden."));
            return box_cancel;
        },
        box_cancel);
}

void QtShell::beep() {
    post_to_gui([] { QApplication::beep(); });
}

bool QtClipboard::set_text(std::string_view utf8) {
    const std::string text(utf8);
    return call_on_gui<bool>(
        [&] {
            QClipboard* c = QGuiApplication::clipboard();
            if (c == nullptr) return false;
            c->setText(QString::fromStdString(text));
            return true;
        },
        false);
}

ClipboardRead QtClipboard::get_text(std::string& utf8) {
    return call_on_gui<ClipboardRead>(
        [&] {
            QClipboard* c = QGuiApplication::clipboard();
            if (c == nullptr) return ClipboardRead::cannot_open;
            const QMimeData* m = c->mimeData();
            if (m == nullptr || !m->hasText()) return ClipboardRead::no_text;
            // The caller's string is written in this branch alone; with the other results it keeps
            // its old content.
            utf8 = m->text().toStdString();
            return ClipboardRead::text;
        },
        ClipboardRead::cannot_open);
}
