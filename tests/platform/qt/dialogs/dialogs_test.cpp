// The dialogs driven through their widgets, on Qt's offscreen platform: the
// frame's commands and the program's calls run as in a program, through a
// shell that shows the registered widgets; each dialog is also saved as a
// PNG in the build folder (dialog_pngs/).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/input/fieldlist.h"
#include "framework/input/qwpump.h"
#include "framework/project/program_hooks.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qt/dialogs/help_box.h"
#include "platform/qt/dialogs/registry.h"
#include "platform/qwin/headless_shell.h"
#include "support/loads.h"
#include "support/projects.h"

#if defined(__SANITIZE_ADDRESS__)
// What the font libraries keep until the process ends. Qt's own libraries
// are not named: their frames lie under every widget this code makes.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libfreetype.so\n"; }
#endif

namespace {

using namespace std::chrono_literals;

// The headless shell's record and boxes, with the dialogs shown by their
// widgets.
class WidgetShell : public HeadlessShell {
public:
    int32_t dialog(int32_t id, std::vector<std::string>& fields) override {
        const DialogWidget* w = find_dialog_widget(id);
        return w != nullptr ? (*w)(nullptr, id, fields, nullptr) : HeadlessShell::dialog(id, fields);
    }
    int32_t run_dialog(int32_t id, std::vector<std::string>& fields, DialogLogic& logic) override {
        const DialogWidget* w = find_dialog_widget(id);
        return w != nullptr ? (*w)(nullptr, id, fields, &logic) : HeadlessShell::run_dialog(id, fields, logic);
    }
    int32_t help_box(const HelpBoxRequest& request) override {
        const HelpBoxWidget* w = find_help_box_widget();
        return w != nullptr ? (*w)(nullptr, request) : HeadlessShell::help_box(request);
    }
};

QApplication& app() {
    static int argc = 1;
    static char name[] = "test_qt_dialogs";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* created = new QApplication(argc, argv);
        register_skeldau_dialogs();
        return created;
    }();
    return *a;
}

template <typename W = QWidget>
W* child(QWidget* dialog, const char* name) {
    W* w = dialog->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QString label_text(QWidget* dialog, const char* name) {
    QLabel* l = child<QLabel>(dialog, name);
    return l != nullptr ? l->text() : QString();
}

QStringList combo_entries(QWidget* dialog, const char* name) {
    QStringList s;
    if (QComboBox* c = child<QComboBox>(dialog, name)) {
        for (int i = 0; i < c->count(); ++i) s << c->itemText(i);
    }
    return s;
}

void click(QWidget* dialog, const char* name) {
    if (QWidget* w = child(dialog, name)) QTest::mouseClick(w, Qt::LeftButton);
}

// Types a text into a widget, a key event for each character as a keyboard
// layout gives it (umlauts too).
void type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Saves what the dialog shows.
void save_png(QWidget* dialog, const std::string& file) {
    const QString folder = QString(SKD_BUILD_DIR) + "/dialog_pngs";
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog->grab().save(folder + "/" + QString::fromStdString(file) + ".png")) << file;
}

// Runs act on the modal dialog of that name once it shows; a dialog that
// does not show within 10 seconds fails the test and whatever is open is
// closed, so that nothing waits for ever.
void when_shown(const char* name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    const auto start = std::chrono::steady_clock::now();
    QObject::connect(timer, &QTimer::timeout, [timer, name, act, start] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != nullptr && w->objectName() == name && w->isVisible()) {
            timer->stop();
            act(w);
            timer->deleteLater();
            return;
        }
        if (std::chrono::steady_clock::now() - start > 10s) {
            timer->stop();
            ADD_FAILURE() << name << " did not show";
            if (auto* d = qobject_cast<QDialog*>(w)) d->done(box_cancel);
            timer->deleteLater();
        }
    });
    timer->start(5);
}

class QtDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        set_shell(&shell_);
        throw_on_exit();
    }
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        input_hooks() = InputHooks{};
        set_field_hooks({});
        set_version_reader({});
        set_shell(nullptr);
        project_dialog.reset();
        loadcomm.reset();
        window_hooks.reset();
    }

    WidgetShell shell_;
};

// Menu command 119: dialog 113 shows the window's project; its button 3
// opens dialog 114 on top, where another drive refills the projects; 113
// stays open, shows the choice, and OK makes it current.
TEST_F(QtDialogTest, ProjectDialogsSwitchTheProject) {
    testfiles::ProjectDrives drives;
    drives.make_project('C', 7, "Haus Sieben");
    drives.make_project('D', 2, "Dach");
    drives.make_project('D', 12, "Haus Zw\x94lf");
    drives.make_project('D', 13, "Ohne Plan", false);
    install_program_hooks();
    posted_events().reset();
    qwattach(102, Text<5>("00090"), "C:\\SKELDAU\\W7\\D1\\");
    project_dialog.switch_lock = 0;

    bool chosen = false;
    when_shown("dialog113", [&](QWidget* d113) {
        EXPECT_EQ(label_text(d113, "1010"), "C:");
        EXPECT_EQ(label_text(d113, "1009"), "Haus Sieben");
        EXPECT_TRUE(child(d113, "3")->isEnabled());
        save_png(d113, "dialog113");
        when_shown("dialog114", [&](QWidget* d114) {
            EXPECT_EQ(combo_entries(d114, "1010"), (QStringList{"[-C-]", "[-D-]"}));
            EXPECT_EQ(combo_entries(d114, "1011"), QStringList{"Haus Sieben"});
            QTest::keyClick(child(d114, "1010"), Qt::Key_Down);  // drive D
            EXPECT_EQ(combo_entries(d114, "1011"), (QStringList{"Dach", "Haus Zwölf"}));
            EXPECT_EQ(child<QComboBox>(d114, "1011")->currentText(), "Dach");
            QTest::keyClick(child(d114, "1011"), Qt::Key_Down);
            save_png(d114, "dialog114");
            click(d114, "1");
            chosen = true;
        });
        click(d113, "3");
        // 113 is still open and shows the project chosen.
        EXPECT_TRUE(chosen);
        EXPECT_TRUE(d113->isVisible());
        EXPECT_EQ(label_text(d113, "1010"), "D:");
        EXPECT_EQ(label_text(d113, "1009"), "Haus Zwölf");
        EXPECT_TRUE(child<QPushButton>(d113, "1")->isDefault());
        click(d113, "1");
    });
    posted_events().begin_poll("");
    frame_window_command(119);

    EXPECT_EQ(drives.state_plan_folder(), "D:\\SKELDAU\\W12\\D1\\");
    EXPECT_EQ(testfiles::slurp(drives.drive('C') / "nampr.txt"), "D:\\SKELDAU\\W12\\D1\\\r\nZeile 2\r\nZeile 3\r\n");
    PolledEvent ev;
    std::string text;
    ASSERT_TRUE(posted_events().fetch(ev, text));
    EXPECT_EQ(ev.kind, event_kind_project_switched);
    EXPECT_EQ(ev.scan, 27);
    EXPECT_EQ(ev.ready, 119);

    // Locked: the change button is disabled, OK switches nothing.
    qwattach(102, Text<5>("00090"), "D:\\SKELDAU\\W12\\D1\\");
    when_shown("dialog113", [&](QWidget* d113) {
        EXPECT_FALSE(child(d113, "3")->isEnabled());
        click(d113, "1");
    });
    posted_events().begin_poll("");
    frame_window_command(119);
    EXPECT_FALSE(posted_events().fetch(ev, text));
    EXPECT_EQ(drives.state_plan_folder(), "D:\\SKELDAU\\W12\\D1\\");
}

// Dialog 122 of a field bound to -7 with factor 1.5 and fixed value 10.0;
// 1020 takes a reaction of a position instead (a new positive number),
// after a factor that does not read was refused; 1021 removes the binding.
TEST_F(QtDialogTest, LoadReferenceDialog) {
    testfiles::LoadProject project;
    project_dialog.plan_folder = std::string(testfiles::kLoadPlanFolder);
    // The program's own load text (Lwwert): the kind is 0, so no unit.
    install_program_hooks();
    FieldHooks hooks;
    hooks.free_references = [](int32_t& negative, int32_t& positive) {
        negative = 2;
        positive = 8;
    };
    set_field_hooks(hooks);
    loadcomm.reference = -7;
    loadcomm.factor = 1.5;
    loadcomm.value = 10.0;

    when_shown("dialog122", [&](QWidget* d122) {
        EXPECT_EQ(d122->windowTitle(), "Fester Lastwert Ü7");
        EXPECT_EQ(label_text(d122, "1025").trimmed(), "15.00");
        save_png(d122, "dialog122");
        when_shown("dialog901", [&](QWidget* d901) {
            EXPECT_TRUE(child<QRadioButton>(d901, "1111")->isChecked());
            EXPECT_EQ(child<QLineEdit>(d901, "1106")->text(), "10");
            EXPECT_EQ(child<QLineEdit>(d901, "1105")->text(), "1.5");
            EXPECT_EQ(combo_entries(d901, "1101"), (QStringList{"3  Dach", "6  Position 6"}));
            click(d901, "1110");
            EXPECT_TRUE(child(d901, "1104")->isEnabled());
            QTest::keyClick(child(d901, "1104"), Qt::Key_Down);  // Mv
            QLineEdit* factor = child<QLineEdit>(d901, "1105");
            factor->clear();
            type(factor, "abc");
            click(d901, "1");
            EXPECT_TRUE(d901->isVisible());  // refused: still open
            factor->clear();
            type(factor, "2");
            save_png(d901, "dialog901");
            click(d901, "1");
        });
        click(d122, "1020");
        EXPECT_EQ(d122->windowTitle(), "Übernommene Last V8");
        EXPECT_EQ(label_text(d122, "1025").trimmed(), "6.50");
        click(d122, "1");
    });
    int32_t reference = -7;
    qwdlg122(reference);
    EXPECT_EQ(reference, 8);
    EXPECT_EQ(loadcomm.reference, 8);
    EXPECT_EQ(loadcomm.reaction, 1);
    const auto ev = shell_.events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].text, "Der Faktor \"abc\" ist keine Zahl.");

    when_shown("dialog122", [](QWidget* d122) { click(d122, "1021"); });
    qwdlg122(reference);
    EXPECT_EQ(reference, 0);
    EXPECT_EQ(loadcomm.reference, 0);

    // Esc is the close command: the binding stays.
    reference = 3;
    when_shown("dialog122", [](QWidget* d122) { QTest::keyClick(d122, Qt::Key_Escape); });
    qwdlg122(reference);
    EXPECT_EQ(reference, 3);
}

TEST_F(QtDialogTest, AboutTemporarySaveAndInputList) {
    set_version_reader([](int32_t record, VersionRecord& v) {
        v = {"4.50a", "21.12.1992"};
        return record == 343;
    });
    when_shown("dialog103", [](QWidget* d) {
        EXPECT_EQ(label_text(d, "1000"), "SKELDAU Bauphysik und Statik");
        EXPECT_EQ(label_text(d, "1001"), "407");
        EXPECT_EQ(label_text(d, "1002"), "4.50a");
        EXPECT_EQ(label_text(d, "1003"), "21.12.1992");
        save_png(d, "dialog103");
        click(d, "1");
    });
    EXPECT_EQ(AboutSkeldauQuickWinDlg(0, 343), 1);

    when_shown("dialog112", [](QWidget* d) {
        save_png(d, "dialog112");
        click(d, "2");
    });
    EXPECT_EQ(TemporarySpeichernDlg(0, 0), 0);
    when_shown("dialog112", [](QWidget* d) { click(d, "1"); });
    EXPECT_EQ(TemporarySpeichernDlg(0, 0), 1);

    when_shown("dialog900", [](QWidget* d) {
        EXPECT_EQ(label_text(d, "1001"), "Stapelbetrieb des Programms 407");
        QLineEdit* name = child<QLineEdit>(d, "1002");
        EXPECT_EQ(name->text(), "ALT");
        name->clear();
        type(name, "Wärme 1234567890123");  // cut to 16
        save_png(d, "dialog900");
        click(d, "1");
    });
    Text<17> name("ALT");
    name(4) = '\0';
    EXPECT_EQ(Create_Listen_der_Eingabe_Dialog("407", 0, name), 1);
    EXPECT_EQ(name.str(), std::string("W\x84rme 1234567890 ", 17));
}

HelpBoxRequest help_request(int32_t id) {
    HelpBoxRequest r;
    r.id = id;
    r.cell_width = 10;
    r.cell_height = 24;
    r.font_width = 10;
    r.font_height = 17;
    r.width = 10 * 60 + 1;
    r.height = 24 * 10;  // as the framework computes it, the button over the last lines
    std::string top = "\xE2\x94\x8C";  // a frame of line-drawing characters
    for (int i = 0; i < 20; ++i) top += "\xE2\x94\x80";
    r.lines.push_back(top + "\xE2\x94\x90");
    for (int i = 1; i < 23; ++i) r.lines.push_back("\xE2\x94\x82 Zeile " + std::to_string(i) + " der Hilfe: Wärme");
    r.lines.push_back("Letzte Zeile 24");
    r.image_x = 300;
    r.image_y = 48;
    r.image_width = 40;
    r.image_height = 20;
    r.image_rgb.assign(40 * 20 * 3, 0);
    for (std::size_t p = 0; p < 40 * 20; ++p) r.image_rgb[p * 3] = 255;  // red
    return r;
}

// The help box: 24 lines, the picture at its place, button 1008 below the
// last line.
TEST_F(QtDialogTest, HelpBoxPutsTheButtonBelowTheText) {
    const HelpBoxRequest r = help_request(dialog_picture);
    when_shown("dialog109", [&](QWidget* d) {
        QWidget* button = child(d, "1008");
        EXPECT_GE(button->geometry().top(), 24 * 24);
        EXPECT_LE(button->geometry().bottom(), d->height());
        EXPECT_NEAR(button->geometry().center().x(), d->width() / 2, 1);
        const QImage shot = d->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(r.image_x + 5, r.image_y + 5)), QColor(255, 0, 0));
        // The line-drawing characters are drawn in the text area.
        bool ink = false;
        for (int x = 0; x < 10 && !ink; ++x) ink = QColor(shot.pixel(x, 12)).lightness() < 100;
        EXPECT_TRUE(ink);
        save_png(d, "dialog109");
        click(d, "1008");
    });
    EXPECT_EQ(shell().help_box(r), help_box_button);

    when_shown("dialog116", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(shell().help_box(help_request(dialog_picture_large)), box_cancel);

    // The client area grows to hold text, picture and button row.
    HelpBoxRequest small;
    small.lines = {"eins", "zwei"};
    small.cell_height = 14;
    small.width = 100;
    small.height = 10;
    EXPECT_EQ(help_box_client_size(small, 20), QSize(100, 2 * 14 + 40));
    small.height = 200;
    EXPECT_EQ(help_box_client_size(small, 20), QSize(100, 200));
}

}  // namespace
