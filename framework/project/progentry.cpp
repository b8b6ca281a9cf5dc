/*
 * Holds the registered menu entries in one table that lasts for the whole program run.
 */
#include "framework/project/progentry.h"

#include <vector>

namespace {

std::vector<ProgramEntry>& table() {
    static std::vector<ProgramEntry> t;
    return t;
}

}  // namespace

bool register_program_entry(int32_t number, std::string_view text) {
    if (number <= 0) return false;
    for (ProgramEntry& e : table()) {
        if (e.number == number) {
            e.text = Text<50>(text);
            return true;
        }
    }
    // Tested only after the search, so a registered number can still get a new text when the table
    // is full.
    if (table().size() >= kProgramEntries) return false;
    // Growing the vector may move the entries, so earlier pointers and spans into the table must
    // not be used afterwards.
    table().push_back({number, Text<50>(text)});
    return true;
}

std::span<const ProgramEntry> program_entries() { return table(); }

const ProgramEntry* program_entry(int32_t number) {
    for (const ProgramEntry& e : table())
        if (e.number == number) return &e;
    return nullptr;
}

void clear_program_entries() { table().clear(); }
