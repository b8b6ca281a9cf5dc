// Position state: the current position of the program as the hand-over file
// and the plan file describe it, with the texts of its position record that
// the programs keep between reading and writing the record.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

struct COMPOS {
    static constexpr int32_t kFlags = 20;
    static constexpr int32_t kInts = 15;
    static constexpr int32_t kReals = 15;

    int32_t number = 0;            // position number (the record number in the plan)
    int32_t handed_on = 0;         // the integer of hand-over line 5
    Text<16> name;                 // position name
    Text<kFlags> file_flags;       // "1" when position data file k is present and current
    std::array<int16_t, kInts> ints{};    // integer i is ints[i - 1]
    std::array<float, kReals> reals{};    // real i is reals[i - 1]
    Text<50> title1;
    Text<50> title2;
    Text<34> text34;               // the last field of the position record
    Text<14> file1_name;           // name of data file 001 (hand-over line 10)
    Text<5> type;                  // program type of the position
    int32_t type_index = 1;        // index of the type among the program's types
    Text<5> version;               // program version (also the position record's)
    Text<5> program_number;        // the program's own number
    Text<50> program_title;
    std::array<Text<14>, 3> names14;  // hand-over lines 15 to 17
    int32_t project_path_len = 0;
    Text<80> project_path;
    int32_t position_path_len = 0;
    Text<80> position_path;
    int32_t line20_len = 0;
    Text<14> line20;

    // Texts of columns 96 to 245 of the position record.
    Text<50> user_name;            // the lock holder
    Text<50> second_text;
    Text<25> date1;
    Text<25> date2;                // modification date of data file 001 after a store

    // Batch and output numbering.
    int32_t batch_mode = 0;
    int32_t batch_output_counter = 0;

    // Temporary save: marker (1 while it runs) and the input step of it.
    int16_t temp_save_marker = 0;
    int16_t temp_save_step = 0;

    void reset() { *this = COMPOS{}; }
};

extern COMPOS compos;
