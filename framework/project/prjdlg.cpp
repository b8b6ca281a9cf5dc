/*
 * Runs the two project dialogs and the command that makes the chosen project current. Each dialog
 * goes to the shell as a list of text fields plus a logic object: open() fills the fields, and
 * control() answers a control with 1, 0 or dialog_stays_open. The choice travels through the
 * shared project_dialog, which dialog 114 writes and dialog 113 shows. project_switch_command then
 * compares it with the project of the plan folder before it calls prjsetz, so choosing alone
 * switches nothing.
 */
#include "framework/project/prjdlg.h"

#include <charconv>

#include "framework/input/qwpump.h"
#include "framework/project/pfad.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/events.h"
#include "platform/win/codepage.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A drive letter from a field ("D", "d", "D:", "[-D-]"); ' ' for none.
char drive_of(const std::string& field) {
    // The first letter decides: in "[-D-]" the bracket and the dash are passed over and 'D' is
    // returned.
    for (const char c : field) {
        const char u = upper(c);
        if (u >= 'A' && u <= 'Z') return u;
    }
    return ' ';
}

// The whole field must be a number: "12" gives 12, while "", "12a" and "12 " give 0. Projects are
// listed from 1 up, so 0 matches none of them.
int32_t number_of(const std::string& field) {
    int32_t n = 0;
    const auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
    return ec == std::errc() && p == field.data() + field.size() ? n : 0;
}

// Stops at the first plan file that opens; name files are not looked at here, so a listed drive
// can still show an empty project list.
bool drive_holds_projects(char drive) {
    for (int32_t n = 1; n <= kMaxProject; ++n) {
        if (plan_file_opens(drive, n)) return true;
    }
    return false;
}

std::string drive_text(char drive) { return drive == ' ' ? std::string() : std::string(1, drive) + ":"; }

// Takes 38 of the 39 characters because the last one is kept for a NUL; the name is held in DOS
// characters and the shell wants UTF-8.
std::string shown_name() {
    return dos_to_utf8(text_trim_right(project_dialog.name.view().substr(0, 38)));
}

// Dialog 113.
class ProjectDialog : public DialogLogic {
public:
    std::vector<std::string> open() {
        Center_Window(0);
        Text<5> drive;
        Text<39> name;
        int32_t number = 0;
        // When the plan folder yields no project, project_dialog keeps its earlier values and
        // those are shown.
        if (prjnamp(project_dialog.plan_folder, drive, name, number) == 1) {
            project_dialog.drive = drive(1);
            project_dialog.name = name;
            project_dialog.number = number;
        }
        return {drive_text(project_dialog.drive), shown_name(), can_change() ? "1" : "0"};
    }

    int32_t control(int32_t id, std::vector<std::string>& fields) override {
        switch (id) {
            case 1: return 1;
            case 3:
                if (!can_change()) return dialog_stays_open;  // the button is disabled
                // Dialog 114 runs while this one stays open; the two shown fields are refreshed
                // only after a choice, so a cancelled dialog 114 leaves them as they were.
                if (dlgp114() == 1) {
                    fields.resize(3);
                    fields[0] = drive_text(project_dialog.drive);
                    fields[1] = shown_name();
                }
                return dialog_stays_open;
            case 2: return 0;
            default: return dialog_stays_open;
        }
    }

private:
    static bool can_change() { return project_dialog.switch_lock != 1; }
};

}  // namespace

int32_t dlgp113() {
    ProjectDialog logic;
    std::vector<std::string> fields = logic.open();
    return shell().run_dialog(dialog_project, fields, logic) == 1 ? 1 : 0;
}

int32_t dlgp114() {
    DrivesProjectsDialog logic;
    std::vector<std::string> fields = logic.open();
    return shell().run_dialog(dialog_drives_projects, fields, logic) == 1 ? 1 : 0;
}

std::vector<std::string> DrivesProjectsDialog::open() {
    Center_Window(0);
    std::vector<std::string> fields(5);
    std::vector<std::string> drives;
    bool current_listed = false;
    for (char d = 'C'; d <= 'Z'; ++d) {
        // drvtest comes first, so that plan files are tried only on drives that pass it.
        if (!drvtest(d) || !drive_holds_projects(d)) continue;
        drives.push_back(std::string("[-") + d + "-]");
        current_listed = current_listed || d == project_dialog.drive;
    }
    fields[2] = dialog_lines(drives);
    list_projects(project_dialog.drive, fields);
    // A current drive that is not in the list leaves this field empty. OK then reads the drive as
    // ' ', lists nothing for it and keeps the dialog open until a drive is chosen.
    fields[0] = current_listed ? std::string(1, project_dialog.drive) : std::string();
    fields[1].clear();
    for (const Project& p : projects_) {
        if (p.number == project_dialog.number) fields[1] = std::to_string(p.number);
    }
    return fields;
}

// Keeps projects_, the names and the numbers in the same order, so that entry i of fields 3 and 4
// is the same project. listed_ records the drive so that control() can tell when the list is out
// of date.
void DrivesProjectsDialog::list_projects(char drive, std::vector<std::string>& fields) {
    listed_ = drive;
    projects_.clear();
    std::vector<std::string> names;
    std::vector<std::string> numbers;
    if (drive != ' ' && drvtest(drive)) {
        for (int32_t n = 1; n <= kMaxProject; ++n) {
            Text<39> name;
            if (prjnamw(drive, n, name) != 1 || !plan_file_opens(drive, n)) continue;
            projects_.push_back({n, std::string(name.view().substr(0, 38))});
            names.push_back(ansi_to_utf8(text_trim_right(projects_.back().name)));
            numbers.push_back(std::to_string(n));
        }
    }
    if (fields.size() < 5) fields.resize(5);
    fields[3] = dialog_lines(names);
    fields[4] = dialog_lines(numbers);
}

int32_t DrivesProjectsDialog::control(int32_t id, std::vector<std::string>& fields) {
    if (fields.size() < 5) fields.resize(5);
    switch (id) {
        case 1010: {
            list_projects(drive_of(fields[0]), fields);
            fields[1] = projects_.empty() ? std::string() : std::to_string(projects_.front().number);
            return dialog_stays_open;
        }
        case 1: {
            const char d = drive_of(fields[0]);
            // The drive field may have changed without control 1010 having come; the list is then
            // rebuilt, so that the number is checked against the drive it will be stored with.
            if (d != listed_) list_projects(d, fields);
            const int32_t n = number_of(fields[1]);
            for (const Project& p : projects_) {
                if (p.number != n) continue;
                project_dialog.drive = d;
                // The list holds names in the window character set, project_dialog in DOS
                // characters.
                Text<39> name(ansi_to_dos(p.name));
                name(39) = '\0';
                project_dialog.name = name;
                project_dialog.number = n;
                return 1;
            }
            return dialog_stays_open;  // no project of the list chosen
        }
        case 2: return 0;
        default: return dialog_stays_open;
    }
}

void project_switch_command() {
    // The dialog is shown even under the switch lock, since it also serves to display the project;
    // only the switch is withheld.
    if (dlgp113() != 1 || project_dialog.switch_lock != 0) return;
    Text<5> drive;
    Text<39> name;
    int32_t number = 0;
    // If the present project cannot be determined, the switch goes ahead; the same drive and
    // number end the command without an event.
    const bool known = prjnamp(project_dialog.plan_folder, drive, name, number) == 1;
    if (known && drive(1) == project_dialog.drive && number == project_dialog.number) return;
    const std::string_view chosen = project_dialog.name.view().substr(0, 38);
    if (prjsetz(project_dialog.drive, text_trim_right(chosen), project_dialog.number) != 1) return;
    posted_events().post(27, 0, event_kind_project_switched, 119);
}
