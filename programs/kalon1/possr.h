// Searching the plan of the current project: a name, a free position or a
// count over the plan table in memory (Possr, page by page through Porr),
// one position record into the position state (Plrr), the tests of names
// and texts for wildcards and invalid characters (Posz, Posuz), and the
// match of a name against a pattern with "*" and "?" (wildcard).
//
// The plan holds 10 pages of 20 positions; entry i of page p is position
// (p - 1) x 20 + i, the record number in the plan table. A free position is
// a record whose name (columns 346-361) and program type (362-366) are both
// blank; a page reports its name as kFreePositionName.
//
// A plan file may hold fewer than 200 records (a file cut short): the
// positions beyond its records are not in the plan. Porr gives them a blank
// name and type, and no search finds them or counts them as free, so that a
// search never offers a number that no record can take. The same holds for
// every position while the plan table is not loaded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "incl/skd_pos.h"
#include "platform/win/text.h"

inline constexpr int32_t kPlanPages = 10;
inline constexpr int32_t kPageEntries = 20;
inline constexpr std::string_view kFreePositionName = "xxxxxxxxxxxxxxxx";

// Possr's answers in result.
inline constexpr int32_t possr_found = 0;      // found, or a free position
inline constexpr int32_t possr_in_use = 1;     // the name is in use
inline constexpr int32_t possr_not_found = 2;
inline constexpr int32_t possr_plan_full = 3;  // no free position

using PageNames = std::array<Text<16>, kPageEntries>;
using PageTypes = std::array<Text<5>, kPageEntries>;
using AcceptedTypes = std::array<Text<5>, 5>;

// Page p (1 to 10) of the plan table: the names and program types of its 20
// positions, a free position named kFreePositionName. A page outside 1 to 10
// holds no position (all blank). The unit is not used.
void Porr(const int32_t& page, const int32_t& unit, PageNames& names, PageTypes& types);

// Walks pages 1 to `pages` (cut to 0..10) of the plan table by mode:
//   0     count := the free positions
//   1     count := the free positions, number := the first of them;
//         a position of the name: result 1, number 0 (a later free position
//         sets the number again); neither free nor in use: result 3
//   3, 5  the first position of the name whose type is one of the accepted
//         types (tried in order): type index (1 to 5), type := that type,
//         number; none: result 2, number 0
//   4     as 3, and columns 91-95 of the record must be "    0" exactly
//         (not marked as temporarily saved)
//   8     count := the free positions, number := the first; the first
//         position of the name (any type): result 1 and its number; neither:
//         result 3
//   other result 0, number 0
// Names are compared over 16 characters, types over 5, blanks counting.
// count and the type outputs are left alone where a mode does not set them.
// The unit is handed to Porr.
void Possr(const int32_t& unit, const int32_t& pages, const int32_t& mode, int32_t& count, int32_t& result,
           int32_t& number, Text<5>& type, const Text<16>& name, int32_t& type_index, const AcceptedTypes& types);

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

// Position (1 to n) of the first "*" or "?" among the first n characters of
// the text; 0 when there is none. n is cut to the text.
void Posz(std::string_view text, const int32_t& n, int32_t& position);
// Position of the first of the first n characters that is below the blank
// or above code 253 (254 and 255, as unsigned bytes); 0 when there is none.
void Posuz(std::string_view text, const int32_t& n, int32_t& position);

// True when the name matches the pattern. Only the first n characters of
// each count; a character beyond them (or beyond the text) counts as a
// blank. "?" matches any one character, "*" any run. The match is greedy
// and never backtracks: a "*" takes the first place where the characters
// up to the next "*" or "?" fit, and the last run of a pattern that does not
// end in "*" is placed at the end of the name ("AB*BC" matches "ABC").
// A pattern ending in "*" drops that one "*"; a pattern that is then empty
// matches every name.
bool wildcard(const int32_t& n, std::string_view name, std::string_view pattern);
