// Reading one position record of the plan into the position's fields
// (Plrr), shared by the programs that take positions from the plan.
#pragma once

#include <array>
#include <cstdint>

#include "framework/project/plan.h"
#include "platform/win/text.h"

// The fields of one position record as Plrr reads them.
struct PositionFields {
    Text<20> file_flags;
    std::array<int16_t, 15> ints{};
    Text<50> user_name;
    Text<50> second_text;
    Text<25> date1;
    Text<25> date2;
    Text<50> title1;
    Text<50> title2;
    Text<34> text34;
    Text<16> name;
    Text<5> type;
};

// Reads a 400-character record: the file flags and integers 1 to 12 from
// "(20A1,12I5)", integers 14 and 15 from columns 86-95 "(2I5)", the texts
// of their columns. An integer field that does not read as a number reads
// 0. Integer 13 is not read: it becomes 4 when column 82 holds "." (the
// program version stands in 81-85) or the given value is above 0, else it
// keeps the given value (fields.ints[12] on entry).
void read_position_fields(const PlanRecord& record, PositionFields& fields);

// Reads position n: from the plan table when user slot 1 holds it, else
// record n of the direct-access file on the unit. Into the outputs go the
// file flags, integers 1 to 15 (integer 13 as read_position_fields says),
// the titles, the 34-character text, the name and the type; reals 1 to 15
// become 0. The user name, the second text and the two date texts go into
// the position state (compos). When the third or sixth character of either
// date text is not "/", the record's texts are taken as undefined: the user
// name becomes a NUL and blanks, the second text "undefined", a NUL and
// blanks, and both dates the modification date of data file 001 of
// position n (blank when the file is missing).
// Returns 0; iostat::bad_record_number for a position outside the table,
// or the I/O status of a record that could not be read (a unit not open,
// a record missing or short): the outputs and the position state are then
// left as they were.
int32_t Plrr(const int32_t& n, const int32_t& unit, Text<20>& file_flags, std::array<int16_t, 15>& ints,
             std::array<float, 15>& reals, Text<50>& title1, Text<50>& title2, Text<34>& text34, Text<16>& name,
             Text<5>& type);
