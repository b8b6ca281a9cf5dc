// The program entries of the position menu: up to five numbers with a
// 50-character text each (DOS code page), which a program registers after
// its start-up. The menu lists entry n as its choice n - 4 and returns n
// as the menu state when the user takes it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win/text.h"

struct ProgramEntry {
    int32_t number = 0;
    Text<50> text;
};

inline constexpr std::size_t kProgramEntries = 5;

// Adds an entry, or replaces the text of an entry of that number; false
// when the table is full or the number is not positive.
bool register_program_entry(int32_t number, std::string_view text);
std::span<const ProgramEntry> program_entries();
// The entry of that number; nullptr when none is registered.
const ProgramEntry* program_entry(int32_t number);
void clear_program_entries();
