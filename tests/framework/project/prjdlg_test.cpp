#include "framework/project/prjdlg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/input/qwpump.h"
#include "framework/project/pfad.h"
#include "framework/project/program_hooks.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "support/files.h"
#include "support/projects.h"

namespace {

// Drive C: with project 7 (current), 3 (a name, no plan file) and 5 (a plan
// file, no name); drive D: with projects 2, 12 and 81 (beyond the last
// number); drive E: with a project that has no plan file; drive F: mapped to
// a folder that is not there.
class PrjdlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        drives_.make_project('C', 7, "Haus Sieben");
        drives_.make_project('C', 3, "Ohne Plan", false);
        drives_.make_project('C', 5, "");
        drives_.make_project('D', 12, "Haus Zw\x94lf");
        drives_.make_project('D', 2, "Dach");
        drives_.make_project('D', 81, "Zu hoch");
        std::filesystem::create_directories(drives_.drive('E'));
        dos_set_drive('E', drives_.drive('E'));
        drives_.make_project('E', 4, "Kein Plan", false);
        dos_set_drive('F', drives_.drive('F'));
        project_dialog.reset();
        project_dialog.plan_folder = "C:\\SKELDAU\\W7\\D1\\";
        project_dialog.drive = 'C';
        project_dialog.number = 7;
        project_dialog.switch_lock = 0;
        set_omnilib(&omni_);
        set_shell(&shell_);
        throw_on_exit();
    }
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        input_hooks() = InputHooks{};
        set_omnilib(nullptr);
        set_shell(nullptr);
    }

    testfiles::ProjectDrives drives_;
    RecordingOmnilib omni_;
    HeadlessShell shell_;
};

using Fields = std::vector<std::string>;

TEST_F(PrjdlgTest, Dialog114OffersOnlyProjectsWhosePlanFileOpens) {
    DrivesProjectsDialog logic;
    Fields f = logic.open();
    EXPECT_EQ(f, (Fields{"C", "7", "[-C-]\n[-D-]", "Haus Sieben", "7"}));
    EXPECT_EQ(omni_.count("Center_Window"), 1u);

    // Another drive: its projects, the first one chosen.
    f[0] = "D";
    EXPECT_EQ(logic.control(1010, f), dialog_stays_open);
    EXPECT_EQ(f, (Fields{"D", "2", "[-C-]\n[-D-]", "Dach\nHaus Zw\xC3\xB6lf", "2\n12"}));

    // OK takes a project of the list only.
    struct Case {
        std::string drive, number;
        int32_t end;
    };
    const Case cases[] = {
        {"C", "3", dialog_stays_open},  // a name, no plan file
        {"C", "5", dialog_stays_open},  // a plan file, no name
        {"D", "81", dialog_stays_open}, // beyond the last project number
        {"E", "4", dialog_stays_open},  // a drive without projects
        {"D", "x", dialog_stays_open},
        {"D", "12", 1},
    };
    for (const Case& c : cases) {
        f[0] = c.drive;
        f[1] = c.number;
        EXPECT_EQ(logic.control(1, f), c.end) << c.drive << c.number;
        if (c.end == dialog_stays_open) {
            EXPECT_EQ(project_dialog.number, 7) << c.drive << c.number;
        }
    }
    EXPECT_EQ(project_dialog.drive, 'D');
    EXPECT_EQ(project_dialog.number, 12);
    EXPECT_EQ(project_dialog.name.slice(1, 11), std::string_view("Haus Zw\x94lf "));
    EXPECT_EQ(project_dialog.name(39), '\0');
    EXPECT_EQ(logic.control(2, f), 0);
}

// A plan file that exists but cannot be read is not offered: the plan read
// after the switch would end the program.
TEST_F(PrjdlgTest, Dialog114LeavesOutAPlanFileThatDoesNotOpen) {
    ::chmod((drives_.project('D', 2) / "D1" / "PLANN").c_str(), 0);
    ::chmod((drives_.project('C', 7) / "D1" / "PLANN").c_str(), 0);
    ::chmod((drives_.project('C', 5) / "D1" / "PLANN").c_str(), 0);
    const int r = testfiles::run_unprivileged([] {
        DrivesProjectsDialog logic;
        Fields f = logic.open();
        if (f[2] != "[-D-]") return 1;  // C: has no plan file left that opens
        if (f[0] != "" || f[1] != "") return 2;
        f[0] = "D";
        logic.control(1010, f);
        return f[4] == "12" ? 0 : 3;
    });
    EXPECT_EQ(r, 0);
}

// Button 3 opens dialog 114 on top of 113, which stays open and then shows
// the project chosen; OK ends 113 with it.
TEST_F(PrjdlgTest, Dialog113ShowsTheChoiceOfDialog114) {
    ASSERT_EQ(shell_.load_script("dialog 113 3\n"
                                 "dialog 114 1010 D\n"
                                 "dialog 114 1 D 12\n"
                                 "dialog 113 1\n"),
              0);
    EXPECT_EQ(dlgp113(), 1);
    const auto ev = shell_.events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].fields_in, (Fields{"C:", "Haus Sieben", "1"}));
    EXPECT_EQ(ev[1].dialog_id, dialog_drives_projects);
    EXPECT_EQ(ev[2].fields_in.at(3), "Dach\nHaus Zw\xC3\xB6lf");
    EXPECT_EQ(ev[3].dialog_id, dialog_project);
    EXPECT_EQ(ev[3].fields_in, (Fields{"D:", "Haus Zw\xC3\xB6lf", "1"}));
    EXPECT_EQ(project_dialog.drive, 'D');
    EXPECT_EQ(project_dialog.number, 12);
    EXPECT_EQ(omni_.count("Center_Window"), 2u);
    EXPECT_EQ(shell_.pending_answers(), 0u);
}

TEST_F(PrjdlgTest, Dialog113AnswersAndTheLock) {
    struct Case {
        const char* script;
        int32_t lock;
        int32_t result;
        char drive;
        std::size_t dialogs;
    };
    const Case cases[] = {
        {"dialog 113 1", 0, 1, 'C', 1},
        {"dialog 113 2", 0, 0, 'C', 1},
        {"", 0, 1, 'C', 1},                                   // unscripted: OK
        {"dialog 113 3\ndialog 114 2\ndialog 113 1", 0, 1, 'C', 3},  // 114 cancelled
        {"dialog 113 3\ndialog 114 1 D 2\ndialog 113 2", 0, 0, 'D', 3},
        {"dialog 113 3\ndialog 113 1", 1, 1, 'C', 2},        // locked: button 3 does nothing
        {"dialog 113 3", 0, 1, 'C', 3},                      // 114 and 113 unscripted: both OK
        {"dialog 113 7", 0, 1, 'C', 2},                      // no such control: the next answer counts
    };
    for (const Case& c : cases) {
        shell_.reset();
        project_dialog.reset();
        project_dialog.plan_folder = "C:\\SKELDAU\\W7\\D1\\";
        project_dialog.switch_lock = c.lock;
        shell_.load_script(c.script);
        EXPECT_EQ(dlgp113(), c.result) << c.script;
        EXPECT_EQ(project_dialog.drive, c.drive) << c.script;
        const auto ev = shell_.events();
        ASSERT_EQ(ev.size(), c.dialogs) << c.script;
        EXPECT_EQ(ev[0].fields_in.at(2), c.lock == 1 ? "0" : "1") << c.script;
    }
}

// Menu command 119 of the frame, as a program start installs it: with the
// switch locked OK changes nothing; unlocked, another project chosen in
// dialog 114 becomes current and the program thread gets Esc.
TEST_F(PrjdlgTest, FrameCommandSwitchesTheProjectWhenUnlocked) {
    install_program_hooks();
    posted_events().reset();
    qwattach(102, Text<5>("00090"), "C:\\SKELDAU\\W7\\D1\\");
    ASSERT_EQ(project_dialog.switch_lock, 1);
    const std::string nampr = testfiles::slurp(drives_.drive('C') / "nampr.txt");
    PolledEvent ev;
    std::string text;

    // Locked: 114 cannot open, OK switches nothing.
    shell_.load_script("dialog 113 3\ndialog 113 1\n");
    posted_events().begin_poll("");
    EXPECT_EQ(frame_window_command(119), 0);
    EXPECT_FALSE(posted_events().fetch(ev, text));
    EXPECT_EQ(testfiles::slurp(drives_.drive('C') / "nampr.txt"), nampr);

    // Unlocked, the same project again: nothing either.
    project_dialog.switch_lock = 0;
    shell_.load_script("dialog 113 3\ndialog 114 1 C 7\ndialog 113 1\n");
    posted_events().begin_poll("");
    EXPECT_EQ(frame_window_command(119), 0);
    EXPECT_FALSE(posted_events().fetch(ev, text));
    EXPECT_EQ(drives_.state_plan_folder(), "C:\\SKELDAU\\W7\\D1\\");

    // Another project: state file, NAMPR.TXT and the posted Esc.
    shell_.load_script("dialog 113 3\ndialog 114 1 D 12\ndialog 113 1\n");
    posted_events().begin_poll("");
    EXPECT_EQ(frame_window_command(119), 0);
    EXPECT_EQ(drives_.state_plan_folder(), "D:\\SKELDAU\\W12\\D1\\");
    EXPECT_EQ(testfiles::slurp(drives_.drive('C') / "nampr.txt"), "D:\\SKELDAU\\W12\\D1\\\r\nZeile 2\r\nZeile 3\r\n");
    ASSERT_TRUE(posted_events().fetch(ev, text));
    EXPECT_EQ(ev.kind, event_kind_project_switched);
    EXPECT_EQ(ev.scan, 27);
    EXPECT_EQ(ev.ready, 119);
    EXPECT_EQ(shell_.pending_answers(), 0u);
}

}  // namespace
