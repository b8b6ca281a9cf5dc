// Program-wide values of the running program, set by the start-up (Inialr)
// from the program header the main program passes: program number, title,
// version and date, the program table and the program types, the twelve
// program-wide unit numbers and the path-index table.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

struct COMMAL {
    static constexpr int32_t kUnits = 12;
    static constexpr int32_t kPathIndexes = 10;
    static constexpr int32_t kProgramTable = 5;   // entries 1 to 5 of the header's table of 6
    static constexpr int32_t kProgramTypes = 5;

    Text<5> program_number;  // for example "Q.407"; kept by the start-up
    Text<50> title;          // the program title (or the long name of "pronamew")
    Text<5> version;         // for example "4.50"; the letter is blank unless the header option asks for it
    Text<10> date;           // build date "dd.mm.yyyy"
    std::array<Text<12>, kProgramTable> program_table;  // entry i is program_table[i - 1]
    std::array<Text<5>, kProgramTypes> program_types;   // program numbers of the positions accepted

    // The twelve program-wide unit numbers: 1, 2, 3, 4, 7, 8, 9, 10, 11,
    // 12, 13 and 14 (unit variable i is unit[i - 1]); fixed for the run.
    std::array<int32_t, kUnits> unit{};
    // Path indexes: entry i holds i (entry i is path_index[i - 1]).
    std::array<int32_t, kPathIndexes> path_index{};

    int32_t start_mode = 0;      // header: 0 normal, 1 no versv / batch state, 2 no "steuern"
    int32_t long_name_flag = 0;  // header: > 0 the title becomes the long name

    // The project control file "steuern": line 1 (a list unit; the unit
    // variables stay as set) and the two values the position state takes
    // (lines 2 and 4).
    int32_t control_list_unit = 0;
    int32_t control_value2 = 0;
    int32_t control_value5 = 0;

    void reset() { *this = COMMAL{}; }
};

extern COMMAL commal;
