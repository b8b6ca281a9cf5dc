// KMP, the component-database program: the main program, the main screen
// and the pair test (unit Kmp).
//
// The main screen (mask 12 of "kmp.msk" over the frame mask 10): ten
// buttons placed column by column from mask parameters 1 (first row), 2
// (first column), 3 (buttons, at most 10), 4 (width, at most 14), 5 (rows)
// and 6 (columns), the drive line at row 5, column 31, and the names of the
// current pair as the mark list of pull-down 1. Buttons: 1 walls, 2 copy,
// 3 ceilings and roofs, 4 erase, 5 windows, 6 drive, 7 the sketch option,
// 8 print the marked entries, 9 a label always emphasised, 10 show the
// print on the screen.
//
// "status.tmp" (current folder) carries the screen across a print: 31
// bytes, the kind (int32), the chosen-kind bits (int32; 0x2, 0x8 or 0x20),
// the option bits (int32; 0x200, and 0x80 for the sketch option), the
// index-file and data-file names (9 characters each) and the drive letter.
// KMP started again takes it (when it is sound) and deletes it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/win/text.h"

// The chosen-kind and option bits.
inline constexpr int32_t kKmpBitWalls = 1 << 1, kKmpBitCeilings = 1 << 3, kKmpBitWindows = 1 << 5;
inline constexpr int32_t kKmpBitSketch = 1 << 7, kKmpBitLabel = 1 << 9;

struct KmpScreen {
    int32_t kind = 0;         // 1 walls, 2 ceilings and roofs, 3 windows; 0 none
    int32_t kind_bits = 0;
    int32_t option_bits = kKmpBitLabel;
    Text<9> index_name;
    Text<9> data_name;
    int32_t first_shown = -1;
};
KmpScreen& kmp_screen();

// "status.tmp" as bytes, and back; nullopt for a record that is not 31
// bytes, a kind outside 1..3, names or bits not of that kind, option bits
// beside 0x80 and 0x200, or a letter outside A..Z.
std::array<uint8_t, 31> kmp_status_record(const KmpScreen& s, char drive);
std::optional<KmpScreen> kmp_status_from(std::string_view bytes, char& drive);

// The main program: start-up, hand-over, the main screen, and the chain
// back to KALON1.
[[noreturn]] void Kmp();
// The main screen; returns when the user leaves it.
void Kmp1(const Text<5>& version);
// found := 1 when both files of the pair are on the current drive.
void Kmptest(const Text<9>& index_name, const Text<9>& data_name, uint8_t& found);

// The printing of the marked entries (or all); set by the program's
// print unit. It does not return when it wrote a listing.
using KmpPrint = void (*)(int32_t kind, int32_t selector, int32_t option, const Text<5>& version);
void set_kmp_print(KmpPrint print);
