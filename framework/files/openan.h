// File opening on numbered units. Openan builds the full path from a
// path-table entry and a name, tests whether the file exists, opens it with
// the status, form and access asked for, and handles every failure itself:
// a file that cannot be opened is reported and ends the program. Callers
// that must survive a missing file ask for a quiet open (flag -1 with status
// OLD) or for an existence test (status 5).
#pragma once

#include <cstdint>
#include <string_view>

// Status codes.
inline constexpr int32_t open_new = 1;
inline constexpr int32_t open_old = 2;
inline constexpr int32_t open_unknown = 3;
inline constexpr int32_t open_delete = 4;  // delete every file matching the name
inline constexpr int32_t open_exists = 5;  // test for existence only
// Forms and accesses.
inline constexpr int32_t form_formatted = 1;
inline constexpr int32_t form_unformatted = 2;
inline constexpr int32_t access_direct = 1;
inline constexpr int32_t access_sequential = 2;
inline constexpr int32_t access_append = 3;
// The incoming flag that asks for a quiet open.
inline constexpr int32_t open_quiet = -1;
// The flag of an "LPOSN" open refused with this I/O status (the file is in
// use); nothing is reported.
inline constexpr int32_t open_lposn_busy = 6414;
// Longest full path (path-table entry and name).
inline constexpr int32_t open_max_path = 70;

// flag on return: 0 the unit is open; 1 an old file is missing (quiet open);
// status 5: 1 exists, 0 does not; 6414 the "LPOSN" case; status 4 leaves it.
void Openan(const int32_t& unit, int32_t& flag, const int32_t& name_length, std::string_view name,
            const int32_t& status, const int32_t& form, const int32_t& access, const int32_t& record_length,
            const int32_t& path_index, const int32_t& spare);

// Reports a file that was opened but cannot be used (a record that cannot be
// read or written) like one that cannot be opened: the unit is closed, the
// full path and the I/O status are shown, and the program ends as a failure.
[[noreturn]] void openan_fail_transfer(int32_t unit, int32_t path_index, std::string_view name, int32_t io);

// Closes the unit (a unit that is not open is left alone); flag := 0.
void Closan(const int32_t& unit, int32_t& flag);
void Closan2(const int32_t& unit, int32_t& flag, const int32_t& spare);

// The full path Openan builds: entry path_index of the path table up to its
// length, then the first name_length characters of the name, trailing blanks
// and NULs cut. false for a path index outside 0 to 10.
bool openan_full_path(int32_t path_index, int32_t name_length, std::string_view name, std::string& full);

// Matches a file name against a DOS pattern with "*" and "?", ignoring case;
// "*.*" matches every name, a name without an extension matches as if it
// ended in ".".
bool dos_pattern_match(std::string_view pattern, std::string_view name);
