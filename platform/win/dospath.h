// DOS paths on Linux. Every file name the programs use is a DOS path: an
// optional drive letter, backslashes, "." and "..", any case. The drive map
// turns each drive into a folder; every component is looked up case-insensitively
// in its folder (the programs spell one file several ways), a trailing dot of a
// component is dropped ("ARB1." is "ARB1"), and a path that would leave its
// drive's folder is refused. "NUL" names the null device.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

// Maps drive letter (A to Z, either case) to a folder. Without a mapping, a
// drive is unknown and its paths are refused.
void dos_set_drive(char drive, const fs::path& folder);
void dos_clear_drives();
std::optional<fs::path> dos_drive_folder(char drive);

// The current drive and folder, used for paths without a drive or relative
// paths. The folder is a DOS path on that drive ("\" is its root).
void dos_set_current(char drive, std::string_view folder = "\\");
char dos_current_drive();
std::string dos_current_folder();

struct DosPathResult {
    bool ok = false;
    fs::path path;       // the Linux path (existing components in their stored case)
    std::string error;   // why the path was refused, when !ok
};

// Maps a DOS path to a Linux path. Trailing blanks and NULs are ignored.
// Components that exist are taken in their stored spelling; the first missing
// one and all after it are kept as written (without trailing dot), so a file
// can be created. "NUL" (any case, any folder, with or without an extension)
// maps to /dev/null.
DosPathResult dos_map(std::string_view dos_path);

// Convenience: the mapped path or an empty path when refused.
fs::path dos_to_linux(std::string_view dos_path);

// Sets up the map from the environment: SKD_ROOT (or the current working
// directory) becomes drive C:, which is also made current.
void dos_init_from_environment();
