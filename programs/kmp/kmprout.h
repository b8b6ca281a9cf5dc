// KMP's name table and its readings of the current drive's pairs (unit
// Kmprout): the names and marks of the current pair in index order, the
// drive KMP works on, the folder of a drive's pairs, and the look-up of an
// entry by name.
//
// Every reading goes through the database unit (programs/thermal/kdbase.h)
// under its shared lock; nothing here writes a pair.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/text.h"
#include "programs/thermal/kdbase.h"

// Messages of KMP (help stem "kmp", entry n is message -n) that more than
// one unit shows.
inline constexpr int32_t kKmpNothingMarked = -10;
inline constexpr int32_t kKmpNoNames = -20;       // "NAMPR.TXT" missing or without a drive
inline constexpr int32_t kKmpNotListed = -30;     // a typed drive is not in the list
inline constexpr int32_t kKmpSameDatabase = -40;  // the copy target is the current database
inline constexpr int32_t kKmpNotReady = -45;      // the drive is not ready
inline constexpr int32_t kKmpSourceMissing = -50;
inline constexpr int32_t kKmpNoSpace = -60;
inline constexpr int32_t kKmpNoPair = -70;
inline constexpr int32_t kKmpTooMany = -80;       // more entries than the table holds
inline constexpr int32_t kKmpEmpty = -90;

// The name table: entry k (1..n) is names[k - 1], marks[k - 1]; marks are
// 0 not marked, 1 marked, -1 erased (removed by Kmpkomp).
struct KmpTable {
    static constexpr int32_t kEntries = 1000;
    std::array<Text<23>, kEntries> names;
    std::array<int32_t, kEntries> marks{};
    int32_t n = 0;
    void reset() { *this = KmpTable{}; }
    // How many entries are marked (1); first := the index of the first of
    // them (0 when none is).
    int32_t marked(std::size_t& first) const {
        int32_t count = 0;
        first = 0;
        for (int32_t k = n - 1; k >= 0; --k) {
            if (marks[static_cast<std::size_t>(k)] != 1) continue;
            ++count;
            first = static_cast<std::size_t>(k);
        }
        return count;
    }
};
KmpTable& kmp_table();

// KMP's current drive letter (upper case, blank before one is known).
char& kmp_drive();

// The DOS folder of the pairs on a drive: "A:\" on A: and B:,
// "X:\SKELDAU\P14\" on the others.
std::string kmp_pair_folder(char drive);
// The path of a pair file on a drive and its length (12 on A: and B:, 24
// otherwise), as the printing takes it.
std::string kmp_pair_path(char drive, std::string_view name);

// The kind of a pair file name ("KLNW1.$$$" walls ... "KLNF2.$$$"
// windows); 0 for a name of no pair.
int32_t kmp_kind_of_name(std::string_view name);

// Fills the table from the index file of that name on the current drive:
// n := the entries the pair holds (at most 1000), every mark 0. status :=
// 1 when the pair is there (the table is then read), 0 when a file of it
// is missing (the table stays as it was). A pair in use shows -114, a
// damaged one -113; the table is then empty. More than 1000 entries show
// the first 1000 and message -80.
void Kmprout(const Text<9>& index_name, int32_t& status);
// The reading of Kmprout without its messages: the database status
// (kDatabaseMissing leaves the table; any other status but 0 empties it),
// too_many when the pair holds more than the table.
int32_t kmp_read_table(std::string_view folder, ComponentKind kind, bool& too_many);
void Kmpput(const int32_t& k, const Text<23>& name, const int32_t& mark, int32_t& status);
void Kmpget(const int32_t& k, Text<23>& name, int32_t& mark, int32_t& status);
void Kmpanz(int32_t& n);
// The first entry of that name gets the mark; nothing when none has it.
void Kmpmark(const Text<23>& name, const int32_t& mark);
// Removes every entry marked -1; the later entries move up, the freed
// ones at the end become blank with mark 0.
void Kmpkomp();
void Kmpone(int32_t& flag);
bool Kmpnull(const int32_t& ignored);
// The index record number (2 or more) of the first entry of that name in
// the pair of the index file (a DOS path), 0 for none; every look-up
// starts from none. Returns the database status (0, kDatabaseMissing,
// kDatabaseBusy, kMsgBadData).
int32_t Kmpsuch(const Text<23>& name, std::string_view index_path, int32_t& record);
