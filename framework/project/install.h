// An installation of the suite: the folder tree the programs assume under
// one root folder, which is drive C:, and the project manager's part of it
// (projects, the current project, positions, the hand-over to a program).
// The project manager stand-in and the whole-run tests share these routines.
//
// Layout (DOS paths on drive C:):
//   \SKELDAU\                 product folder: "skeldau.ini", "skeldrz.ini"
//                             (the configuration files, see winsetup.h),
//                             "cpr00000.000" (project folders for the editor
//                             call), the mask files, "druck.lst"
//   \SKELDAU\P1\              program folder, path-table entry 1: "versv",
//                             "stapcom"
//   \SKELDAU\P14\             component database (shared by all projects;
//                             the programs name it "..\P14\" from entry 1)
//   \SKELDAU\P1W\             work folder, the current folder the programs
//                             run in; path-table entries 4 and 8: the
//                             manager's state file "RECHNEN", "NAMPR.TXT",
//                             "BCONF", "pronamew", the hand-over file "arbi",
//                             the work files "arb..."
//   \SKELDAU\Wn\              project n (1 to 80): "$.NAM" (the name, 38
//                             characters)
//   \SKELDAU\Wn\D1\           its plan folder, path-table entry 2: "PLANN"
//                             (200 positions), "POSITN", "STEUERN", "LPOSN"
//                             and the position data files
//
// "RECHNEN" (direct access, records of 52 bytes): record 1 a 16-bit value
// (1), records 2 and 3 the code table (the program numbers of the suite),
// record 4 blank, records 5 to 14 the path-table entries 1 to 10 (entry 2,
// the current plan folder, is empty until a project is made current).
//
// The program executables are not part of the tree: omnilib starts them from
// its program folder (the folder of the starting executable, or
// $SKD_PROGRAM_DIR).
//
// Every routine answers with an InstallStatus: install_ok, install_refused
// when the arguments cannot be used (a bad number or name, a project that is
// missing or already there), install_failed when a file cannot be made or
// read. The message (UTF-8) says what happened in the words of the system.
// The project routines work on the installation entered last
// (install_enter); they set path-table entry 2 to the project they work on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/win/text.h"

inline constexpr std::string_view kProductFolder = "C:\\SKELDAU\\";
inline constexpr std::string_view kProgramFolder = "C:\\SKELDAU\\P1\\";
inline constexpr std::string_view kDatabaseFolder = "C:\\SKELDAU\\P14\\";
inline constexpr std::string_view kWorkFolder = "C:\\SKELDAU\\P1W\\";
inline constexpr std::string_view kManagerStateFile = "RECHNEN";
// The seed files and the folder each is laid into.
inline constexpr std::string_view kSeedFiles[][2] = {
    {"versv", kProgramFolder},   {"stapcom", kProgramFolder},     {"pronamew", kWorkFolder},
    {"BCONF", kWorkFolder},      {"skeldau.ini", kProductFolder}, {"skeldrz.ini", kProductFolder},
};
// Positions of a new plan and entries of a "POSITN" record.
inline constexpr int32_t kPlanPositions = 200;
inline constexpr int32_t kPositnEntries = 20;
inline constexpr int32_t kPositnRecordLen = 600;
inline constexpr int32_t kPositnEntryLen = 30;
inline constexpr int32_t kProjectNameLen = 38;

inline constexpr int32_t install_ok = 0;
inline constexpr int32_t install_failed = 1;
inline constexpr int32_t install_refused = 2;

struct InstallStatus {
    int32_t code = install_ok;
    std::string message;
    bool ok() const { return code == install_ok; }
};

// Maps drive C: to root and makes the work folder the current folder.
void install_enter(const std::filesystem::path& root);
// For a program started in an installation: drive C: from $SKD_ROOT (else
// the working folder); when the process's working folder lies inside drive
// C:'s folder it becomes the current folder, else the work folder does.
void install_enter_from_environment();
// True when the entered installation has its manager state file.
bool install_present();

// Lays out a fresh installation under root (created when missing) with the
// seed files of seed_folder, and enters it. Refused when root already holds
// an installation.
InstallStatus install_layout(const std::filesystem::path& root, const std::filesystem::path& seed_folder);

// Makes project `number` (1 to 80) named `name` (UTF-8, at most 38
// characters in the DOS code page): its folder, "$.NAM", the plan folder
// with an empty plan of 200 positions, "POSITN", "STEUERN", "LPOSN", and its
// lines in "cpr00000.000". The current project stays as it is.
InstallStatus project_create(int32_t number, std::string_view name);
// Makes project `number` current ("RECHNEN" record 6 and "NAMPR.TXT").
InstallStatus project_use(int32_t number);
// The number of the current project; 0 when there is none.
int32_t project_current();
// The name of project `number` (DOS code page, trailing blanks cut);
// refused when the project is missing.
InstallStatus project_name(int32_t number, std::string& name);

struct PositionEntry {
    int32_t number = 0;
    Text<16> name;
    Text<5> type;
    Text<50> title1;
    bool stored = false;   // a program stored it (integer 13 of the record was 410)
    Text<25> date;         // date text 2: when data file 001 was last stored
};
// The positions of project `number` (free positions left out).
InstallStatus project_positions(int32_t number, std::vector<PositionEntry>& positions);

// The program number for a position: a program number as given ("Q.407"),
// or the number whose record of "pronamew" names the program file (with or
// without ".EXE", any case: "kalon1" gives "Q.407"). Refused when neither.
InstallStatus program_type_of(std::string_view program, Text<5>& type);

// Makes a position named `name` (UTF-8, 1 to 16 characters, no "*", "?" or
// '"') of program `program` (see program_type_of) in project `project`: the
// first free record of the plan and its "POSITN" entry. number: the
// position's number. Refused when the name is in use; failed when the plan
// is full. Runs at the same time get distinct records: the plan file is
// held for the whole choice and writing.
InstallStatus position_create(int32_t project, std::string_view name, std::string_view program, int32_t& number);

// Writes the hand-over file "arbi" for position `name` of the current
// project, as the project manager does before it starts a program on it.
// number: the position's number.
InstallStatus position_handover(std::string_view name, int32_t& number);

// The same for position `number` as KALON1's batch run hands a position
// on (position path "KALON1.EXE"); "stapcom" names it as the position of
// the run (its number and name; the other lines stay).
InstallStatus position_handover_batch(int32_t number);

// The request for a new position, as the project manager makes it before it
// starts a program to make one: batch mode 1 in "stapcom". name (UTF-8,
// blank: none proposed) must be free in the current project; argument: the
// program's argument in the DOS code page, the name or 16 "X" for none.
InstallStatus position_new_request(std::string_view name, std::string& argument);

// The reason of a failed system call in German words ("keine Berechtigung"),
// for the messages of the installation routines and the tools; the
// system's own text for a reason not named here.
std::string system_reason(const std::error_code& ec);

// The plan folder of project n on drive C: ("C:\SKELDAU\Wn\D1\").
std::string plan_folder_of(int32_t project);
