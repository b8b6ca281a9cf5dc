// The edit loop of one field and its key routines, shared by text fields
// (framework/alfein.h) and number fields (framework/numein.h).
//
// Strinp shows the field's text in the open-field colours (5 on 6, the
// cursor cell 6 on 5; a field of one cell has the two exchanged), reads one
// event after the other through Reakbd (framework/qwpump.h), interprets the
// keys and ends with the end code in mskcom.end_code and the edited text in
// the result:
//   0    Enter, paste, a chosen entry
//   1    PgDn, the status-line button " [»] "
//   2    Up, Left on the first position
//   3    Esc
//   4    Down, Right on the last position, a click outside, a hot key
//   5    PgUp, " [«] ", a click or hot key on the status-line button
//   999  Tab, or "+" in a number field (the field kinds turn it into 0)
//
// First-key rule: the first typed character of a field replaces the whole
// content (a text field keeps only that character at position 1, a number
// field starts a new right-aligned entry); after any handled control key or
// typed character further characters are written at the cursor.
//
// Text field: characters are typed over; at the last position the cursor
// stays and further characters overwrite the last one (a beep each, when
// the field is longer than one cell and has no list). Number field:
// calculator entry at the last cell, the character filter Chknum, a blank
// right-aligns what stands before the cursor.
//
// The open field is described by mskcom (incl/mskcom.h); the list of the
// field by mpull (incl/mpull.h) and the hooks of framework/fieldlist.h.
//
// Texts: result is the field's buffer; only its first length characters
// (at most 80, at most its size) are read or written. start may be the
// same buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win/text.h"

// The longest field: one screen row.
inline constexpr int32_t kFieldMaxLen = 80;

// The edit loop of one field: cursor_col is the screen column the cursor
// starts on, first_col the field's first column.
void Strinp(const int32_t& cursor_col, const int32_t& first_col, std::span<char> result, std::string_view start,
            const int32_t& length, const int32_t& row);
template <std::size_t N>
void Strinp(const int32_t& cursor_col, const int32_t& first_col, Text<N>& result, std::string_view start,
            const int32_t& length, const int32_t& row) {
    Strinp(cursor_col, first_col, std::span<char>(result.data(), N), start, length, row);
}

// One control key (mskcom.key, or skd_mqw.scan_code as an extended key when
// the key is 0): sets mskcom.end_code (-1 handled, -2 help shown, 1000 a
// character to enter, else an end code) or, for an Alt+letter or Alt+digit,
// the hot-key code skd_mqw.hot_key.
void Lmchkz(std::span<char> text, const int32_t& length);
// Enters the character mskcom.key at the cursor.
void Actcha(std::span<char> text, const int32_t& length);
// Right-aligns the characters in front of position: they move to the end
// of the field, the cursor stands behind the last character.
void Actbla(std::span<char> text, const int32_t& length, const int32_t& position);
// The character filter of a number field: yes/no fields take "jJnN01"
// (stored as "1" or "0"), other fields digits, "+-eE" and, unless the field
// is an integer field, "." (a "," counts as "."). rejected := 1 (one beep)
// for any other character; mskcom.key holds the character to enter.
void Chknum(int32_t& rejected);
// mode 1 inserts a blank at the cursor, 2 deletes at the cursor, 3 deletes
// the character before the cursor.
void Lmzelb(const int32_t& mode, std::span<char> text, const int32_t& length);
// Moves the cursor right (direction 1) or left (any other).
void Lmmocu(const int32_t& direction, const int32_t& length);
// The highlight frame around length cells from (row, col) in a colour
// number, widened by |mode - 1| pixels to the left and right.
void Lmeumr(const int32_t& row, const int32_t& col, const int32_t& length, const int32_t& colour,
            const int32_t& mode);
