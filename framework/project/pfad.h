// The path table and the project manager's files. Pfadx loads the table from
// the manager's state file, makes sure the plan file of the current project
// exists, and when it does not searches the drives for a project, makes the
// first one found current and tells the manager's files. The prj* routines
// serve the window procedures (the project dialogs, framework/project/
// prjdlg.h).
//
// Manager state file (named by the program's action word, "RECHNEN"; the
// window routines open it as "rechnen"): direct access, unformatted, records
// of 52 bytes in the current folder. Record 1 starts with a 16-bit value;
// records 2 and 3 hold seven pairs each of a 16-bit value and a 5-character
// code; records 5 to 14 hold path-table entries 1 to 10 as a 16-bit length
// and 50 characters (entry 2, the plan folder, therefore at byte 260).
//
// Project folder: drive, ":\SKELDAU\W", the number (1 to 80), "\"; it holds
// "$.NAM" (one line, the 38-character project name) and the plan folder
// "D1\" with the plan file "PLANN". "NAMPR.TXT" in "\SKELDAU\p1w\": line 1
// the current plan folder; lines 2 and 3 are kept when line 1 is rewritten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/files/pathtab.h"
#include "framework/input/qwpump.h"
#include "incl/allgpf.h"

// Record length of the manager's state file and the record of entry 2.
inline constexpr int32_t kStateRecordLen = 52;
inline constexpr int32_t kStatePathText = 50;
inline constexpr int32_t kStatePlanRecord = 6;
// Highest project number.
inline constexpr int32_t kMaxProject = 80;
// The message of a search without a hit.
inline constexpr std::string_view kNoProjectText = "Kein Projekt vorhanden - Programmstop";

// Loads the path table from the state file (the action word names it) and
// finds the project. A missing state file is reported as a file that cannot
// be opened; a search without a hit shows "Kein Projekt vorhanden -
// Programmstop" and ends the program as a failure. status: 0 on return.
void Pfadx(const int32_t& unit, int32_t& status, const int32_t& name_length, std::string_view name);
// The same for the plan file "PLAN.DAT" of the fixed project folder "WW"
// (":\SKELDAU\WW\D1\PLAN.DAT" after the drive letter); after a search entry 6
// is the drive followed by ":\SKELDAU\p2w\".
void Pfadx2(const int32_t& unit, int32_t& status, const int32_t& name_length, std::string_view name);

// Record routines: each opens the state file named by its arguments (old,
// unformatted, direct, 52 bytes; status is the open's flag in and out, -1
// asks for a quiet open) and closes it again. On return status is 0, 1 when
// a quiet open found no file, or the I/O status of the transfer; an index or
// record number outside the table is refused with iostat::bad_record_number
// and nothing is written.
//
// Sets entry i when set_flag is 1; writes record i + 4 with the length (cut
// to 0..50) and the first 50 characters. The status of the write routines
// covers the close of the file, when the record goes out.
void Pfadsw(const int32_t& index, const int32_t& length, const Text<80>& path, const int32_t& unit,
            int32_t& status, const int32_t& set_flag, const int32_t& name_length, std::string_view name);
// Writes a record: the length (cut to 0..50) and the text.
void Pfadwr(const int32_t& record, const int32_t& length, std::string_view text, const int32_t& unit,
            int32_t& status, const int32_t& name_length, std::string_view name);
// Reads a record: the length (cut to 0..50) and the text (blank-padded).
void Pfadrd(const int32_t& record, int32_t& length, Text<80>& text, const int32_t& unit, int32_t& status,
            const int32_t& name_length, std::string_view name);
// Reads the code table: records 2 and 3, seven pairs of value and code each.
void Pfadkl(const int32_t& unit, int32_t& status, const int32_t& name_length, std::string_view name);
// Code i (1 to 14) of the code table and its value; blank and 0 outside.
void Pfadkz(const int32_t& index, Text<5>& code, int32_t& value);

// Routines for the window procedures. They never end the program: they
// return 1 on success and 0 when a file cannot be opened or read (the
// callers then keep their previous values). Texts out are NUL-terminated:
// drive "C:" and a NUL; project name 38 characters, blank-padded, NUL in
// column 39.
//
// From the plan folder that "rechnen" in the current folder holds.
int32_t prjnamr(Text<5>& drive, Text<39>& project_name, int32_t& project_number);
// From a given plan folder (up to its first NUL or the last non-blank).
int32_t prjnamp(std::string_view plan_folder, Text<5>& drive, Text<39>& project_name, int32_t& project_number);
// The project name of project n on a drive, converted to the window
// character set.
int32_t prjnamw(char drive, int32_t project_number, Text<39>& project_name);
// Makes project n on the drive current: record 6 of "rechnen", the window's
// current plan folder, line 1 of "nampr.txt" in the current folder.
// Project numbers outside 1 to 80 are refused (0).
int32_t prjsetz(char drive, std::string_view project_name, int32_t project_number);
// True when the drive can be used: it is in the drive map and its folder is there.
bool drvtest(char drive);

// True when the plan file "PLANN" of project n (1 to 80) on the drive opens
// for reading.
bool plan_file_opens(char drive, int32_t project_number);
