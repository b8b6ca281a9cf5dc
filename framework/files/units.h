// The unit table: unit numbers own the open record files, as in the
// programs. Opening a unit that is already open closes it first (its end
// mark is written), then connects it to the new file. At program end,
// also through std::exit, every unit still open is closed, so files being
// written get their end marks.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/recfile.h"

// The twelve program-wide units the start-up sets (fixed for the run).
inline constexpr std::array<int32_t, 12> program_units{1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14};
inline constexpr int32_t unit_step_files = 1;      // files opened and closed within one step
inline constexpr int32_t unit_program_names = 4;   // the program-name file
inline constexpr int32_t unit_handover = 7;        // the hand-over file
inline constexpr int32_t unit_list = 10;           // the default list unit
inline constexpr int32_t unit_outputs = 11;        // numbered outputs and description files
// Fixed units outside the table.
inline constexpr int32_t unit_mask_files = 31;     // mask files and the editor-call file
inline constexpr int32_t unit_plan = 55;           // the plan file
inline constexpr int32_t unit_existence = 99;      // existence tests and "NAMPR.TXT"

// Connects unit (0 or above) to the file; the status of RecordFile::open.
// When the open fails the unit is left closed.
int32_t open_unit(int32_t unit, const std::filesystem::path& path, OpenStatus status, Form form, Access access,
                  int32_t record_length);
// Puts an already opened file on a unit (an in-memory file in tests).
int32_t attach_unit(int32_t unit, std::unique_ptr<RecordFile> file);
// Closes the unit; unit_not_open when nothing is connected to it.
int32_t close_unit(int32_t unit);
// The file on the unit, or nullptr.
RecordFile* find_unit(int32_t unit);
// Closes every open unit; the first failure, or 0.
int32_t close_all_units();

// Makes the lines the whole new content of the formatted file on the unit
// and closes the unit. The lines go into a file beside the old one, which is
// then renamed over it (platform/win/fsys.h), so that a killed program leaves
// the old file or the new one; when no file can be made beside it, the old
// file is written in place. With keep_same, a file that already holds
// exactly these bytes is left as it is (only closed).
int32_t replace_unit_lines(int32_t unit, const std::vector<std::string>& lines, bool keep_same = false);
