// What the programs take from the window system's library calls: the file
// copy (CopyFileA) and language libraries of strings (LoadLibraryA,
// LoadStringA, FreeLibrary).
//
// A language library here is a string file of the installation, made at
// build time from its UTF-8 source in data/strings/ and installed beside
// the executables. LoadLibraryA looks for the name (any case) beside the
// executables (SKD_PROGRAM_DIR, else the folder of the running program),
// then in the current DOS folder. The file:
//   lines "<number> <text>", UTF-8, LF or CR LF; "\n" in a text is a line
//   break, "\\" a backslash; lines starting with "#" and blank lines are
//   passed over.
// A file with a line that does not parse, a number outside 0 to 65535, a
// number twice or a text over 500 bytes is not loaded (0, as for a missing
// file), so that a broken file shows as missing and not as a wrong text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

using LibraryHandle = std::intptr_t;

inline constexpr std::size_t kLibraryStringMax = 500;

// The library's handle, 0 when it cannot be found or read.
LibraryHandle LoadLibraryA(std::string_view name);
// String id into the buffer, NUL-terminated and cut to its size - 1: its
// length, 0 when the library or the string is missing.
int32_t LoadStringA(LibraryHandle library, uint32_t id, std::span<char> buffer);
// Frees the library: nonzero, 0 for a handle that is not loaded.
int32_t FreeLibrary(LibraryHandle library);

// Copies the file onto the target through the file layer: written beside
// the target and renamed over it, both inside their drive. With
// fail_if_exists nonzero an existing target is left and the call fails.
// Nonzero on success; 0 when the source cannot be read or the target not
// written (the target is then as it was).
int32_t CopyFileA(std::string_view source, std::string_view target, int32_t fail_if_exists);

// ---- helpers of our own -------------------------------------------------

// The strings of a string file's bytes, nothing when the file breaks a rule.
std::optional<std::map<uint32_t, std::string>> parse_string_file(std::string_view bytes);
// The text with each placeholder (a "%" and the character after it) taken
// in turn replaced by the next of the values, as text; further
// placeholders, and a "%" at the end, stay as they are.
std::string replace_placeholders(std::string_view text, std::span<const std::string> values);
