// The talking routines of the thermal programs (unit Klnpom): a numbered
// message, a yes/no question in a box on the mask, a message with one line
// of text, and a raised frame. The rules of the same unit live in
// programs/thermal and never show anything; these routines show what the
// rules report.
//
// A message number n is negative; its text is entry |n| of the help files
// whose stem the thermal program has put into the choice-list area
// (mpull.help_stem, "kalosn"). The routines own no data: they set the
// message number as the text entry of the help words (mpull.help_text),
// show it and clear the words again.
#pragma once

#include <cstdint>
#include <string_view>

// Shows message n as the help dialog, after one beep. Afterwards both help
// entries (text and picture) are 0.
void Kpmeld(const int32_t& n);

// Yes/no question: a window of height rows by width columns at (top, left)
// with message n in its text window on the mask and the buttons "   JA   "
// (Alt+J, drawn emphasised) and "  NEIN  " (Alt+N) on row top + 3, 8
// columns each, at columns left + width / 2 - 12 and left + width / 2 + 4.
// A box too narrow for them, or one at an edge of the grid, has the pair
// moved (keeping its spacing) until both buttons lie on the grid, on row
// 24 at the lowest. True for "JA": the accepting key, the J button, or a
// button row left any way but the two below; false for Esc or the N button
// (which is then drawn emphasised). The text entry is 0 afterwards, the
// picture entry as the caller left it; a button hit leaves the mask state
// 1, so that the caller's fields are edited again, not searched.
bool Kpjane(const int32_t& top, const int32_t& left, const int32_t& height, const int32_t& width,
            const int32_t& message);

// Message n in its text window on the mask and the first 50 characters of
// text at (column, row), width cells in colours 17 on 18 (a width above 50
// shows blanks after the text); one beep; waits for one key or mouse event
// and puts the screen back as it was. Afterwards both help entries are 0.
void Kpzeil(const int32_t& message, const int32_t& column, const int32_t& row, const int32_t& width,
            std::string_view text);

// A raised frame between the cell corners (a, b) and (c, d), a and c rows,
// b and d columns: the two lines through the first corner in colour 9, the
// two through the second in colour 10.
void Kprahm(const int32_t& a, const int32_t& b, const int32_t& c, const int32_t& d);
