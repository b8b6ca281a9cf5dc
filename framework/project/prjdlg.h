// The project dialogs of the window procedures: dialog 113 shows the
// project of the window (drive and name) and, unless the project-switch lock
// holds, lets dialog 114 choose another one; dialog 114 lists the drives
// that hold projects and the projects of the drive chosen. Both keep their
// choice in project_dialog (framework/input/qwpump.h); menu command 119 makes
// the project chosen current. Their shell fields are described in
// platform/qwin/shell.h.
//
// Dialog 114 lists a drive when the plan file of one of its projects 1 to 80
// opens, and a project of the drive when its name file reads and its plan
// file opens: a project whose plan file cannot be read is never offered,
// because the plan read after the switch would end the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qwin/shell.h"

// Dialog 113 (dlgp113): 1 when it ended with OK (project_dialog then holds
// the project shown), else 0.
int32_t dlgp113();

// Dialog 114 (dlgp114): 1 when a project was chosen (project_dialog holds
// its drive, name and number), else 0.
int32_t dlgp114();

// The logic of dialog 114, for the shells that run it.
class DrivesProjectsDialog : public DialogLogic {
public:
    // The fields on opening: the drives, the projects of project_dialog's
    // drive, that drive and project chosen where listed.
    std::vector<std::string> open();
    int32_t control(int32_t id, std::vector<std::string>& fields) override;

private:
    struct Project {
        int32_t number = 0;
        std::string name;  // window character set, 38 characters
    };
    void list_projects(char drive, std::vector<std::string>& fields);

    char listed_ = ' ';  // the drive whose projects fields 3 and 4 hold
    std::vector<Project> projects_;
};

// Menu command 119 of the frame: dialog 113; when it answers OK, the switch
// lock is off and another project was chosen, that project is made current
// (prjsetz) and the program thread gets the project-switched event (Esc).
void project_switch_command();
