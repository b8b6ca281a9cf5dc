// Searching the plan of the current project: a name, a free position or a
// count over the plan table in memory (Possr, page by page through Porr),
// (one position record into the position state: Plrr, framework/project/plrr.h), the tests of names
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

#include "framework/project/plrr.h"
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
