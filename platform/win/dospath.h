// DOS paths on Linux. Every file name the programs use is a DOS path: an
// optional drive letter, backslashes, "." and "..", any case. The drive map
// turns each drive into a folder; every component is looked up case-insensitively
// in its folder (the programs spell one file several ways), a trailing dot of a
// component is dropped ("ARB1." is "ARB1"), and a path that would leave its
// drive's folder is refused. "NUL" names the null device.
//
// The lookup is cheap where the programs spell a name as it is stored: a
// whole path is tried as spelt in one call, and a folder is listed only when
// that misses (platform/win/beneath.h). The file layer (platform/win/fsys.h)
// opens, makes, renames and deletes DOS paths in the same walk that checks
// them; dos_map gives a Linux path for messages and for reading.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A DOS path taken apart: the folder of its drive and the names below it
// (UTF-8, without ".", ".." and trailing dots), or the null device.
struct DosParts {
    fs::path root;
    std::vector<std::string> names;
    bool null_device = false;
};
// 0, or EINVAL (an empty or malformed path), ENODEV (an unknown drive),
// EXDEV (".." above the drive's folder); why then says it in words. Nothing
// on disk is looked at.
int dos_split(std::string_view dos_path, DosParts& out, std::string* why = nullptr);

// Convenience: the mapped path or an empty path when refused.
fs::path dos_to_linux(std::string_view dos_path);

// Sets up the map from the environment: SKD_ROOT (or the current working
// directory) becomes drive C:, which is also made current; then the drive
// map of the installation (dos_read_drive_map).
void dos_init_from_environment();
// The drives of section "Laufwerke" of "\SKELDAU\skeldau.ini" on C:: keys
// "A", "B" and "D" to "Z" (either case) name absolute Linux folders
// ("D=/srv/buero2"). C: stays the installation; other keys and values that
// are not absolute paths are ignored. A folder that is missing or is no
// folder is mapped all the same: the drive is then not ready.
void dos_read_drive_map();
