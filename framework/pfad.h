// Access to the path table.
#pragma once

#include <cstdint>
#include <string_view>

#include "incl/allgpf.h"

// Entry i (1 to 10) and its length; an index outside the table gives a blank
// path of length 0.
void Pfadl(const int32_t& index, int32_t& length, Text<80>& path);
// Sets entry i (1 to 10) and its length (cut to 0..80); other indexes are ignored.
void Pfads(const int32_t& index, const int32_t& length, const Text<80>& path);

// The entry's text up to its stored length (empty for a bad index).
std::string_view path_entry(int32_t index);
