// The plan file "PLANN" of the current project and its position records.
//
// The plan file (in the plan folder, path-table entry 2) is N records of 400
// characters back to back, N = file size / 400; record n is position n. The
// programs hold it in memory as the plan table (skd_pos), taken and given
// back by two user slots: slot 1 writes it back when it is given back.
//
// Position record:
//   1-20     the 20 file flags ("1": data file k present and current)
//   21-95    15 integers "(15I5)": 1 output counter, 2 = 1 view only,
//            13 = 410 once stored (81-85 then hold the program version),
//            14 and 15 the temporary-save step and marker
//   96-145   user name of the lock holder; free when column 96 is blank or
//            NUL or columns 96-105 hold "      .000"
//   146-195  a second text      196-220 date text 1     221-245 date text 2
//   246-295  title 1            296-345 title 2
//   346-361  position name      362-366 program type    367-400 text
//
// Other programs and users change the plan file while a program holds its
// table. Reading takes a shared lock on the file, writing back an exclusive
// one for the whole read-modify-write, and a write-back writes only the
// records this program changed: the other records keep what the file holds
// then. A changed record is not written over a record that another user has
// taken meanwhile (its lock field names that user); the table then takes the
// file's record and the write-back answers plan_conflict.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/win/text.h"

// Holds the plan file of the plan folder (path-table entry 2) under an
// exclusive lock while it lives, for a read-modify-write that spans more
// than one write-back: choosing a free position and writing it, so that two
// processes cannot choose the same one. Meanwhile the plan routines of this
// process take no lock of their own on that file. A hold within a hold
// changes nothing. held(): false when the file could not be opened or
// locked.
class PlanFileHold {
public:
    PlanFileHold();
    ~PlanFileHold();
    PlanFileHold(const PlanFileHold&) = delete;
    PlanFileHold& operator=(const PlanFileHold&) = delete;
    bool held() const;

private:
    int fd_ = -1;
};

// Plnfre: a changed record was kept as the file has it (another user holds it).
inline constexpr int32_t plan_conflict = 2;
// Plnfre: a changed record could not be written into the plan file (the
// file is write-protected, the disk is full); the file keeps what it held.
inline constexpr int32_t plan_write_failed = 3;
// Plnlad: the table could not be allocated.
inline constexpr int32_t plan_no_memory = 1;

// Measures "plann" in the plan folder (size, record count) and clears flags
// 0, 1, 2 and 4.
void Plnini();
// Loads the table unless it is loaded and marks the slot (1 or 2). -1 when it
// was already loaded, plan_no_memory when it could not be allocated, else 0.
int32_t Plnlad(const int32_t& slot);
// Gives the slot back; slot 1 writes the table back first. The table is freed
// when no slot holds it. -1 when nothing was loaded, plan_write_failed or
// plan_conflict as above (a failed write first), else 0.
int32_t Plnfre(const int32_t& slot);
// Reloads the table with fresh project paths (Pfadx on "rechnen"); when
// nothing is loaded only the paths are reloaded. The flags stay.
int32_t Plnrld();
// Loads a table from the named plan file (path index 0) without touching the
// flags; Plnfrx frees the table without writing it.
int32_t Plnlan(const int32_t& name_length, std::string_view name);
void Plnfrx();

// Writes the record of position n (1 to the record count). With real 1 above
// 0.5, columns 96-245 come from the position state, else columns 1-245 from
// record n of the plan file on the unit. Held by slot 1: the record goes into
// the table (columns 81-85 take the version when integer 13 is 410); the
// caller's titles are blanked, the record keeps the titles it holds. Else the
// record is written on the unit with the titles given, the unit is closed,
// the manager told and the unit opened again on "tttt" (the caller closes it).
// Returns 0, iostat::bad_record_number for a position outside the plan, or
// the I/O status of a record that could not be written (also when the
// write failed only as the unit was closed).
int32_t Plwr(const int32_t& n, const int32_t& unit, const Text<20>& file_flags,
             const std::array<int16_t, 15>& ints, const std::array<float, 15>& reals, Text<50>& title1,
             Text<50>& title2, const Text<34>& text34, const Text<16>& name, const Text<5>& type);

// Name of position data file: "dat", the position number in 4 digits, ".",
// the file number in 3 digits; 11 characters in the 14-character field.
// Numbers outside 0..9999 and 0..999 give a blank name and 1 (a name of
// asterisks would be a pattern that matches other files), else 0.
int32_t Posnsr(const int32_t& position, const int32_t& file, Text<14>& name);

// Picks the next numbered output file of the current position (101 to 999)
// and opens it on unit 11 when open_flag is 1. status: the open's flag (0),
// or iostat::bad_argument when the number would leave 101..999 (nothing is
// opened, the name is blank). KALON3 replaces it through set_pofnz_hook.
void Pofnz(const int32_t& requested, Text<14>& name, const int32_t& open_flag, int32_t& unit, int32_t& status,
           Text<80>& path, int32_t& path_length);
using PofnzHook = std::function<void(const int32_t& requested, Text<14>& name, const int32_t& open_flag,
                                     int32_t& unit, int32_t& status, Text<80>& path, int32_t& path_length)>;
// An empty hook restores the framework's routine.
void set_pofnz_hook(PofnzHook hook);
void pofnz_default(const int32_t& requested, Text<14>& name, const int32_t& open_flag, int32_t& unit,
                   int32_t& status, Text<80>& path, int32_t& path_length);


// Helpers of the plan table.
// Record n of the table, or nullptr (not loaded, n outside 1..count).
PlanRecord* plan_record(int32_t n);
// The number of position records the plan file of the plan folder (path-
// table entry 2) holds now, up to the table's size; 0 when there is none.
// The table and its flags are left alone.
int32_t plan_file_records();
// True when the lock field of a record names nobody.
bool plan_lock_free(const PlanRecord& record);
