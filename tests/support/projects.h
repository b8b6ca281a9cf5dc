// Projects on two drives for the tests of the project dialogs: drive C: and
// D: are folders of the running test, with the manager's state file
// "rechnen" and "nampr.txt" in the current folder (C:\).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/dospath.h"
#include "support/files.h"

namespace testfiles {

class ProjectDrives {
public:
    // Fresh drives C: (current) and D:; the state file names plan_folder.
    explicit ProjectDrives(std::string_view plan_folder = "C:\\SKELDAU\\W7\\D1\\") {
        root_ = test_folder("projects");
        dos_clear_drives();
        for (const char d : {'C', 'D'}) {
            std::filesystem::create_directories(drive(d));
            dos_set_drive(d, drive(d));
        }
        dos_set_current('C', "\\");
        write_state(plan_folder);
        spit(drive('C') / "nampr.txt", std::string(plan_folder) + "\r\nZeile 2\r\nZeile 3\r\n");
    }
    ~ProjectDrives() { dos_clear_drives(); }
    ProjectDrives(const ProjectDrives&) = delete;
    ProjectDrives& operator=(const ProjectDrives&) = delete;

    std::filesystem::path drive(char d) const { return root_ / std::string(1, static_cast<char>(d + 32)); }
    std::filesystem::path project(char d, int32_t n) const {
        return drive(d) / "SKELDAU" / ("W" + std::to_string(n));
    }

    // Project n on drive d: its name file (DOS code page; none when name is
    // empty) and, with a plan, its plan file of 200 blank positions.
    void make_project(char d, int32_t n, std::string_view name, bool plan = true) const {
        std::filesystem::create_directories(project(d, n) / "D1");
        if (!name.empty()) spit(project(d, n) / "$.NAM", std::string(name) + "\r\n");
        if (plan) spit(project(d, n) / "D1" / "PLANN", std::string(200 * 400, ' '));
    }

    // The manager's state file: 14 records of 52 bytes, record 6 (path-table
    // entry 2) the plan folder.
    void write_state(std::string_view plan_folder) const {
        std::string s(14 * 52, '\0');
        s[0] = 7;
        for (int r = 5; r <= 14; ++r) {
            std::string rec(52, ' ');
            rec[0] = rec[1] = '\0';
            if (r == 6) {
                rec[0] = static_cast<char>(plan_folder.size());
                rec.replace(2, plan_folder.size(), plan_folder);
            }
            s.replace(static_cast<std::size_t>(r - 1) * 52, 52, rec);
        }
        spit(drive('C') / "rechnen", s);
    }

    // The plan folder that record 6 of the state file holds.
    std::string state_plan_folder() const {
        const std::string s = slurp(drive('C') / "rechnen");
        if (s.size() < 6 * 52) return {};
        const auto len = static_cast<unsigned char>(s[5 * 52]);
        return s.substr(5 * 52 + 2, len);
    }

private:
    std::filesystem::path root_;
};

}  // namespace testfiles
