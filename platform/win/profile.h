// Private profile files (".ini"): "[section]" lines and "key=value" lines.
//
// Reading follows the Windows profile functions as the programs use them:
// section and key names compare without regard to case; the first section of
// a name and the first key of a name in it count; blanks and tabs around names
// and values are trimmed, and a value enclosed in a pair of the same quote
// marks (' or ") loses them; lines whose first non-blank is ';' are comments.
// A missing file, section or key gives the default (its trailing blanks
// trimmed). A value is cut to the caller's buffer: a buffer of n bytes holds
// n - 1 characters and the NUL.
//
// Files are bytes: nothing is converted between code pages here. Lines end at
// LF; a CR before it is not part of the line, and a CR that ends the file
// ends its last line, so a value never holds the line end (a write after
// such a line completes it with LF). A UTF-8 byte-order mark at the start is
// skipped when reading and kept when writing.
//
// Writing replaces the key's line (or adds it after the last line of the
// section that is not blank, or adds the section at the end of the file) and
// keeps every other line byte for byte. New lines end as the file's lines do
// (CR LF, or LF when the file uses LF alone); a new file gets CR LF. The new
// file is written beside the old one and renamed over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

// The value of key in section, or the default; at most buffer_size - 1
// characters (nothing for a buffer size of 0). The result's size is the count
// copied.
std::string profile_get_string(const fs::path& file, std::string_view section, std::string_view key,
                               std::string_view deflt, std::size_t buffer_size);

// The same into a caller's buffer of buffer_size bytes, NUL-terminated (when
// buffer_size > 0); returns the count of characters copied.
int32_t profile_get_string(const fs::path& file, std::string_view section, std::string_view key,
                           std::string_view deflt, char* buffer, std::size_t buffer_size);

// The value as an integer: an optional sign and the leading digits of the
// value; 0 when the value does not start with a digit; the default when the
// key is missing or its value is empty. Values beyond 32 bits are clamped.
int32_t profile_get_int(const fs::path& file, std::string_view section, std::string_view key, int32_t deflt);

// Sets key in section to value, creating the file, the section and the key
// as needed. False when the file cannot be read or written, or when a name or
// the value could not be stored as one line (a line break or NUL in it, an
// empty or "=" holding key, an empty or "]" holding section name).
bool profile_write_string(const fs::path& file, std::string_view section, std::string_view key,
                          std::string_view value);
// The same for a profile file named by a DOS path (one of an installation's
// drives): read and replaced in one step each below the drive's folder
// (platform/win/fsys.h), so a folder swapped for a link cannot send the
// write outside.
bool profile_write_string_dos(std::string_view dos_file, std::string_view section, std::string_view key,
                              std::string_view value);
