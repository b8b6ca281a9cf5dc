/*
 * Holds the state KMP's units share, one name table and one drive letter, and fills the table from
 * a pair. Kmprout turns a file name into a kind, kmp_read_table does the reading, and Kmprout then
 * shows the messages. Other units set marks and call Kmpkomp to drop erased entries. Both shared
 * objects are handed out by reference, so a change through one caller is seen by the others.
 */
#include "programs/kmp/kmprout.h"

#include <algorithm>
#include <vector>

#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"

KmpTable& kmp_table() {
    static KmpTable t;
    return t;
}

char& kmp_drive() {
    static char d = ' ';
    return d;
}

std::string kmp_pair_folder(char drive) {
    const std::string letter(1, drive);
    return drive == 'A' || drive == 'B' ? letter + ":\\" : letter + ":\\SKELDAU\\P14\\";
}

std::string kmp_pair_path(char drive, std::string_view name) { return kmp_pair_folder(drive) + std::string(name); }

int32_t kmp_kind_of_name(std::string_view name) {
    for (const ComponentKind k : {ComponentKind::walls, ComponentKind::ceilings, ComponentKind::windows}) {
        if (name == index_file_name(k) || name == data_file_name(k)) return static_cast<int32_t>(k);
    }
    return 0;
}

int32_t kmp_read_table(std::string_view folder, ComponentKind kind, bool& too_many) {
    too_many = false;
    std::vector<ComponentIndexFile> entries;
    const int32_t st = list_entries(folder, kind, entries);
    if (st == kDatabaseMissing) return st;
    KmpTable& t = kmp_table();
    t.reset();
    if (st != 0) return st;
    // A pair of 1200 entries fills the table with its first 1000 and sets too_many; the other 200
    // are left out.
    const auto n = std::min<std::size_t>(entries.size(), KmpTable::kEntries);
    for (std::size_t k = 0; k < n; ++k) t.names[k] = entries[k].name;
    t.n = static_cast<int32_t>(n);
    too_many = entries.size() > n;
    return 0;
}

void Kmprout(const Text<9>& index_name, int32_t& status) {
    status = 0;
    const int32_t kind = kmp_kind_of_name(index_name.view());
    if (kind == 0) return;
    bool too_many = false;
    const int32_t st = kmp_read_table(kmp_pair_folder(kmp_drive()), static_cast<ComponentKind>(kind), too_many);
    if (st == kDatabaseMissing) return;
    // Set before the messages, so a pair that is in use or damaged also reports 1, with the table
    // empty.
    status = 1;
    if (st != 0) Kpmeld(st);
    if (too_many) Kpmeld(kKmpTooMany);
}

namespace {
// The limit is the table's capacity, not n. Kmpput leaves n alone, so an entry put beyond n is not
// reached by Kmpmark or Kmpkomp.
bool in_table(int32_t k) { return k >= 1 && k <= KmpTable::kEntries; }
}  // namespace

void Kmpput(const int32_t& k, const Text<23>& name, const int32_t& mark, int32_t& status) {
    status = 1;
    if (!in_table(k)) return;
    kmp_table().names[static_cast<std::size_t>(k - 1)] = name;
    kmp_table().marks[static_cast<std::size_t>(k - 1)] = mark;
}

void Kmpget(const int32_t& k, Text<23>& name, int32_t& mark, int32_t& status) {
    status = 1;
    if (!in_table(k)) return;
    name = kmp_table().names[static_cast<std::size_t>(k - 1)];
    mark = kmp_table().marks[static_cast<std::size_t>(k - 1)];
}

void Kmpanz(int32_t& n) { n = kmp_table().n; }

void Kmpmark(const Text<23>& name, const int32_t& mark) {
    KmpTable& t = kmp_table();
    for (int32_t k = 0; k < t.n; ++k) {
        if (t.names[static_cast<std::size_t>(k)] == name) {
            t.marks[static_cast<std::size_t>(k)] = mark;
            return;
        }
    }
}

// Compacts in place and keeps the order: marks 0, -1, 1 leave entries 1 and 3, with the third
// moved to place 2 and n = 2. The write position never passes the read position, so no unread
// entry is overwritten.
void Kmpkomp() {
    KmpTable& t = kmp_table();
    int32_t kept = 0;
    for (int32_t k = 0; k < t.n; ++k) {
        const auto from = static_cast<std::size_t>(k);
        if (t.marks[from] == -1) continue;
        const auto to = static_cast<std::size_t>(kept++);
        t.names[to] = t.names[from];
        t.marks[to] = t.marks[from];
    }
    // Needs the old n as its bound, which is why n is set last.
    for (int32_t k = kept; k < t.n; ++k) {
        t.names[static_cast<std::size_t>(k)] = Text<23>();
        t.marks[static_cast<std::size_t>(k)] = 0;
    }
    t.n = kept;
}

void Kmpone(int32_t& flag) { flag = 1; }

bool Kmpnull(const int32_t&) { return false; }

int32_t Kmpsuch(const Text<23>& name, std::string_view index_path, int32_t& record) {
    record = 0;
    // The folder keeps its separator: C:\SKELDAU\P14\KLNW1.$$$ splits into 15 characters of folder
    // and the 9 of the file name. Without a separator the folder is empty and the whole path is
    // taken as the name.
    const std::size_t cut = index_path.find_last_of("\\:");
    const std::string_view folder = index_path.substr(0, cut == std::string_view::npos ? 0 : cut + 1);
    const int32_t kind = kmp_kind_of_name(index_path.substr(folder.size()));
    if (kind == 0) return kDatabaseMissing;
    return look_up(folder, static_cast<ComponentKind>(kind), name, record);
}
