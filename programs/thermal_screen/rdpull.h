// The pull-down tables of a mask as choice lists: rdpull makes slot k of the
// tables the mask reader stored (incl/rdpull.h) the choice list of the next
// field (incl/mpull.h), and Pulloe marks entries of that list as not
// choosable.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/text.h"

// k = 1 to 10: list row, column, size, entry width and requested kind from
// header values 1 to 5 of slot k; each entry's display text is the first 50
// characters of its line. Value 6 = 100 x start + width names the number
// column of the entries: with a width above 0 the columns are read "(I5)";
// a number becomes the entry's value and value 6 its selection word, a text
// that is not a number makes value 6 the entry's value (the key column of a
// text field), leaves its selection word alone and takes the value text from
// column value 4 + 1 (or, when that part is blank, from the number column).
// Without a width the value is 0 and the selection word value 6. Value 7
// other than 0 then sets the list size.
// k = 0 does nothing; k = 101 makes the next number field a yes/no field;
// any other k shows the omnilib message of rdpull_range_message() and
// changes nothing.
// The values come from a mask file and are cut to what the list can hold:
// row 1 to 24, column 1 to 80, size 0 to 25, the value-text column to the
// line; a number column that starts off the line counts as none, one that
// runs past column 80 ends there.
void rdpull(const int32_t& k);

// The 56 characters of the message for a pull-down number out of range, with
// its closing NUL, in the DOS code page.
std::string_view rdpull_range_message();

// For each entry i of the current list (1 to the list size) whose bit i - 1
// is set in mask: kind "S" sets its value to 0, any other kind its selection
// word; either way its entry mark becomes 1 (the entry cannot be chosen).
void Pulloe(std::string_view kind, const int32_t& mask);

// Ends a program's choice list after its field: the list stays drawn, but
// the fields after it (the end field, a box's key field) must not open it
// again. The mark string stays.
void end_choice_list();
