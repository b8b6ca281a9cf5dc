#include "platform/qwin/headless_shell.h"

#include <gtest/gtest.h>

#include "support/files.h"

namespace {

TEST(HeadlessShell, ScriptAnswersInOrderAndKeepsOtherLines) {
    HeadlessShell s;
    EXPECT_EQ(s.load_script("# start\n"
                            "box no\n"
                            "key F1\n"
                            "\n"
                            "dialog 112 2\r\n"
                            "  dialog 113 1 D \"Haus \\\"7\\\"\"  \n"
                            "click 3 4\n"),
              0);
    EXPECT_EQ(s.pending_answers(), 3u);

    EXPECT_EQ(s.message_box("Frage", "Weiter?", BoxKind::yes_no), box_no);
    std::vector<std::string> f112;
    EXPECT_EQ(s.dialog(dialog_temporary_save, f112), 2);
    std::vector<std::string> f113{"C", "alt", "bleibt"};
    EXPECT_EQ(s.dialog(dialog_project, f113), 1);
    EXPECT_EQ(f113, (std::vector<std::string>{"D", "Haus \"7\"", "bleibt"}));
    s.beep();

    EXPECT_EQ(s.take_line(), "key F1");
    EXPECT_EQ(s.take_line(), "click 3 4");
    EXPECT_EQ(s.take_line(), std::nullopt);

    const auto ev = s.events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].type, ShellEvent::Type::box);
    EXPECT_EQ(ev[0].kind, BoxKind::yes_no);
    EXPECT_EQ(ev[0].title, "Frage");
    EXPECT_EQ(ev[0].text, "Weiter?");
    EXPECT_FALSE(ev[0].defaulted);
    EXPECT_EQ(ev[2].dialog_id, dialog_project);
    EXPECT_EQ(ev[2].fields_in, (std::vector<std::string>{"C", "alt", "bleibt"}));
    EXPECT_EQ(ev[2].fields_out, f113);
    EXPECT_EQ(ev[3].type, ShellEvent::Type::beep);
    EXPECT_EQ(s.beeps(), 1u);
}

TEST(HeadlessShell, DefaultsToFirstButtonWhenScriptIsEmpty) {
    struct Case {
        BoxKind kind;
        int32_t answer;
    };
    const Case cases[] = {{BoxKind::ok, box_ok},
                          {BoxKind::ok_cancel, box_ok},
                          {BoxKind::yes_no, box_yes},
                          {BoxKind::yes_no_cancel, box_yes}};
    HeadlessShell s;
    for (const auto& c : cases) {
        EXPECT_EQ(s.message_box("T", "x", c.kind), c.answer) << box_kind_name(c.kind);
    }
    std::vector<std::string> fields{"a"};
    EXPECT_EQ(s.dialog(dialog_about, fields), 1);
    EXPECT_EQ(fields, std::vector<std::string>{"a"});
    for (const auto& e : s.events()) {
        EXPECT_TRUE(e.defaulted);
        EXPECT_FALSE(e.mismatch);
    }
}

TEST(HeadlessShell, AnswerThatDoesNotFitStaysQueued) {
    HeadlessShell s;
    s.push_box(box_no);               // not a button of an OK box
    s.push_dialog(dialog_project, 2);

    EXPECT_EQ(s.message_box("T", "x", BoxKind::ok), box_ok);
    std::vector<std::string> f;
    EXPECT_EQ(s.dialog(dialog_temporary_save, f), 1);  // head is still the box answer
    auto ev = s.events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_TRUE(ev[0].defaulted && ev[0].mismatch);
    EXPECT_TRUE(ev[1].defaulted && ev[1].mismatch);
    EXPECT_EQ(s.pending_answers(), 2u);

    EXPECT_EQ(s.message_box("T", "x", BoxKind::yes_no), box_no);
    EXPECT_EQ(s.dialog(dialog_project, f), 2);
    EXPECT_EQ(s.pending_answers(), 0u);
}

TEST(HeadlessShell, MalformedAnswerLinesAreReportedAndSkipped) {
    const char* bad[] = {"box", "box maybe", "box 3", "box yes no", "dialog", "dialog 112",
                         "dialog x 1", "dialog 112 y", "dialog 113 1 \"offen"};
    for (const char* line : bad) {
        HeadlessShell s;
        EXPECT_EQ(s.load_script(std::string("box yes\n") + line + "\nbox no\n"), 2) << line;
        EXPECT_EQ(s.pending_answers(), 2u) << line;
        EXPECT_EQ(s.pending_lines(), 0u) << line;
    }
    HeadlessShell s;
    EXPECT_EQ(s.load_script_file("/nonexistent/script.txt"), -1);
}

TEST(Shell, CurrentShellIsReplaceableAndDefaultsToHeadless) {
    HeadlessShell mine;
    mine.push_box(box_cancel);
    set_shell(&mine);
    EXPECT_EQ(&shell(), &mine);
    EXPECT_EQ(shell().message_box("T", "x", BoxKind::ok_cancel), box_cancel);
    set_shell(nullptr);
    EXPECT_NE(&shell(), &mine);
    EXPECT_NE(dynamic_cast<HeadlessShell*>(&shell()), nullptr);
}

}  // namespace

namespace {

// The help dialog box answers from the script's "help" lines in their place
// in the queue, and is recorded with everything it was asked to show.
TEST(HeadlessShell, HelpBoxAnswersFromTheScriptAndIsRecorded) {
    HeadlessShell sh;
    EXPECT_EQ(sh.load_script("help 2\nbox ok\nhelp 1008\nhelp 7\n"), 4);  // 7 is no answer of the box
    HelpBoxRequest r;
    r.id = dialog_picture_large;
    r.lines = {"Zeile 1", "Zeile 2"};
    r.image_width = 2;
    r.image_height = 1;
    r.image_rgb = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(sh.help_box(r), box_cancel);
    EXPECT_EQ(sh.help_box(r), help_box_button);  // "box ok" at the head does not fit: default
    EXPECT_EQ(sh.message_box("T", "x", BoxKind::ok), box_ok);
    EXPECT_EQ(sh.help_box(r), help_box_button);
    const auto ev = sh.events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].type, ShellEvent::Type::help);
    EXPECT_EQ(ev[0].dialog_id, dialog_picture_large);
    EXPECT_EQ(ev[0].help.lines, r.lines);
    EXPECT_EQ(ev[0].help.image_rgb, r.image_rgb);
    EXPECT_TRUE(ev[1].defaulted);
    EXPECT_TRUE(ev[1].mismatch);
    EXPECT_FALSE(ev[3].defaulted);
}

// With a snapshot folder, every help box leaves its lines there, counted
// on their own; a folder that cannot be made stops them with one message.
TEST(HeadlessShell, HelpBoxesAreWrittenBesideTheSnapshots) {
    const auto dir = testfiles::test_folder("help-snapshots");
    HeadlessShell sh;
    sh.set_snapshot_folder(dir / "bilder");
    HelpBoxRequest r;
    r.lines = {"Auf diesem Laufwerk gibt es keine Datenbank.", ""};
    sh.help_box(r);
    r.lines = {"Zweite"};
    sh.help_box(r);
    EXPECT_EQ(testfiles::slurp(dir / "bilder" / "help-001.txt"), "Auf diesem Laufwerk gibt es keine Datenbank.\n\n");
    EXPECT_EQ(testfiles::slurp(dir / "bilder" / "help-002.txt"), "Zweite\n");
    // A new folder counts from 001 again.
    sh.set_snapshot_folder(dir / "neu");
    sh.help_box(r);
    EXPECT_TRUE(std::filesystem::exists(dir / "neu" / "help-001.txt"));

    testfiles::spit(dir / "datei", "x");
    sh.set_snapshot_folder(dir / "datei" / "bilder");
    testing::internal::CaptureStderr();
    EXPECT_EQ(sh.help_box(r), help_box_button);
    EXPECT_EQ(sh.help_box(r), help_box_button);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Die Bildschirmbilder können nicht in den Ordner \"" + (dir / "datei" / "bilder").string() +
                  "\" geschrieben werden; es werden keine weiteren geschrieben.\n");
}

// A logic that notes the controls it is given: control 9 keeps the dialog
// open, 5 opens dialog 501 on top (which ends at once), 3 ends it with 30,
// 2 with 20.
class NotingLogic : public DialogLogic {
public:
    explicit NotingLogic(bool close_stays = false) : close_stays_(close_stays) {}
    int32_t control(int32_t id, std::vector<std::string>& fields) override {
        used.push_back(id);
        fields.push_back(std::to_string(id));
        if (id == 5) {
            NotingLogic inner;
            std::vector<std::string> f;
            shell().run_dialog(501, f, inner);
            return dialog_stays_open;
        }
        if (id == 3) return 30;
        if (id == 2 && !close_stays_) return 20;
        return dialog_stays_open;
    }
    std::vector<int32_t> used;
    bool close_stays_;
};

TEST(HeadlessShell, DialogWithItsLogicTakesOneAnswerPerControl) {
    struct Case {
        const char* script;
        std::vector<int32_t> used;
        int32_t end;
        std::size_t events;
    };
    const Case cases[] = {
        {"dialog 500 9\ndialog 500 9 x\ndialog 500 3", {9, 9, 3}, 30, 3},
        {"dialog 500 2", {2}, 20, 1},
        {"", {1, 2}, 20, 1},                                  // unscripted, stays: closed
        {"dialog 500 9", {9, 1, 2}, 20, 2},
        {"dialog 500 5\ndialog 501 3\ndialog 500 3", {5, 3}, 30, 3},  // 501 on top, 500 goes on
        {"dialog 112 1\ndialog 500 3", {1, 2}, 20, 1},       // another dialog's answer waits
    };
    for (const Case& c : cases) {
        HeadlessShell s;
        set_shell(&s);
        s.load_script(c.script);
        NotingLogic logic;
        std::vector<std::string> fields{"a"};
        EXPECT_EQ(s.run_dialog(500, fields, logic), c.end) << c.script;
        EXPECT_EQ(logic.used, c.used) << c.script;
        EXPECT_EQ(s.events().size(), c.events) << c.script;
        set_shell(nullptr);
    }
    // The fields carry the user's input in and the logic's changes out.
    HeadlessShell s;
    s.load_script("dialog 500 9 b\ndialog 500 3");
    NotingLogic logic;
    std::vector<std::string> fields{"a"};
    s.run_dialog(500, fields, logic);
    const auto ev = s.events();
    EXPECT_EQ(ev[1].fields_in, (std::vector<std::string>{"b", "9"}));
    EXPECT_EQ(fields, (std::vector<std::string>{"b", "9", "3"}));

    // A logic that will not close ends with 0.
    NotingLogic stubborn(true);
    EXPECT_EQ(s.run_dialog(500, fields, stubborn), 0);
}

// A shell that answers at once takes its answer as the control used and
// closes the dialog when the logic keeps it open.
TEST(Shell, DefaultRunsOneRound) {
    class Once : public Shell {
    public:
        int32_t message_box(std::string_view, std::string_view, BoxKind, BoxIcon) override { return box_ok; }
        int32_t dialog(int32_t, std::vector<std::string>&) override { return answer; }
        void beep() override {}
        int32_t answer = 9;
    } once;
    NotingLogic logic;
    std::vector<std::string> fields;
    EXPECT_EQ(once.run_dialog(500, fields, logic), 20);
    EXPECT_EQ(logic.used, (std::vector<int32_t>{9, 2}));
    once.answer = 3;
    EXPECT_EQ(once.run_dialog(500, fields, logic), 30);
    NotingLogic stubborn(true);
    once.answer = 9;
    EXPECT_EQ(once.run_dialog(500, fields, stubborn), 0);
}

}  // namespace

// The record of what was asked for and not found, and its log file, which
// a program start without a window takes from SKD_MISSING.
TEST(HeadlessShell, WhatWasNotFoundIsRecordedAndLogged) {
    const auto dir = testfiles::test_folder("missing");
    HeadlessShell s;
    s.note_missing({"Maske", "KLNMAS.MSK", 503, 0});
    s.set_missing_log(dir / "fehlt.log");
    s.note_missing({"Maskenzeile", "KLNMAS.MSK", 71, 9});
    s.note_missing({"Hilfedatei", "kalosn.num", 0, 0});
    EXPECT_EQ(s.missing().size(), 3u);
    EXPECT_EQ(testfiles::slurp(dir / "fehlt.log"), "Maskenzeile KLNMAS.MSK 71 9\nHilfedatei kalosn.num\n");
    s.reset();
    EXPECT_TRUE(s.missing().empty());
}
