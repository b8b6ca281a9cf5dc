// Print-unit area: the state of the listing being written (the list unit on
// which its lines go, the output mode, the print parameters that the
// start-up takes from the configuration and from the batch control file,
// the page header and footer texts). Fields stand in their memory order.
//
// reset() gives the state the print unit has before the start-up sets it:
// texts blank, numbers 0, except the values the start-up fixes for every
// program (the default list unit 10, which is also the current one, the
// page grid of 24 rows, single print values 1, mode-12 counter 1).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

struct COMDRU {
    static constexpr int32_t kSlots = 40;         // print-parameter slots 1 to 40 (slot 0 besides)
    static constexpr int32_t kPrintList = 50;     // entries of the print list
    static constexpr int32_t kBatchValues = 8;
    static constexpr int32_t kFooterLines = 3;
    static constexpr int32_t kHeaderTexts = 5;
    static constexpr int32_t kHeaderFlags = 20;
    static constexpr int32_t kDefaultListUnit = 10;

    Text<16> header_a;                // Drucom kind 1
    Text<50> header_b;                // Drucom kind 2 (37 characters used)
    Text<50> print_title;             // the program title; Drucom kind 4
    Text<5> print_version;            // the version; Drucom kind 5
    Text<50> header_c;                // Drucom kind 3 (37 characters used)
    int32_t batch_print_mode = 0;     // line 1 of "stapcom"
    int32_t counter1 = 0;             // takes the default list unit at output mode 2 and at the reset
    int32_t counter2 = 0;
    int32_t setting_c = 0;            // print setting C
    // Slot i is param[i]. Slot 0 is print setting D, slots 1 to 20 come
    // from "stapcom", slot 3 is the output mode (0 print, else show only),
    // slots 16 to 19 the print-list entries, slot 27 = 1 view only.
    std::array<int32_t, kSlots + 1> param{};
    int32_t page_rows = 24;           // rows of the page grid (configuration value 10)
    int32_t counter3 = 0;
    int32_t counter4 = 0;
    int32_t list_unit = kDefaultListUnit;          // the unit Zeilzn and Fnwz7 write on
    int32_t setting_b = 0;            // print setting B
    int32_t setting_a = 0;            // print setting A
    int32_t default_list_unit = kDefaultListUnit;
    std::array<int32_t, 2> single_value{1, 1};     // configuration values 70 and 71
    int32_t mode12_counter = 1;
    int32_t mode12_flag = 0;
    std::array<int32_t, kBatchValues> batch_value{};  // batch value i is batch_value[i - 1]
    std::array<int32_t, kPrintList> print_list{};     // entry i is print_list[i - 1]
    int32_t second_output_flag = 0;

    // Footer and header texts.
    std::array<Text<80>, kFooterLines> footer;        // footer line i is footer[i - 1]
    std::array<Text<50>, kHeaderTexts> header_text;
    std::array<int32_t, kHeaderFlags> header_flag{};  // flag i is header_flag[i - 1]

    void reset() { *this = COMDRU{}; }
};

extern COMDRU comdru;
