// Access to the path table (incl/allgpf.h): the folder paths that file
// opening puts in front of file names. Loading the table from the project
// manager's state file is the project layer's (framework/project/pfad.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "incl/allgpf.h"
#include "platform/win/text.h"

// Entry i (1 to 10) and its length; an index outside the table gives a blank
// path of length 0.
void Pfadl(const int32_t& index, int32_t& length, Text<80>& path);
// Sets entry i (1 to 10) and its length (cut to 0..80); other indexes are ignored.
void Pfads(const int32_t& index, const int32_t& length, const Text<80>& path);

// Sets entry i (1 to 10) to the path, its length the path's (cut to 80).
void set_path_entry(int32_t index, std::string_view path);

// The entry's text up to its stored length (empty for a bad index).
std::string_view path_entry(int32_t index);
