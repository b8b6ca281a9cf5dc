// The closing stop of a mask's field sequence: the status-line button
// " [»] " at row 25, column 76.
//
// A program arms it once with flag 1 (flag := 2, end code 5, mask state 1,
// no current field) and calls it after the last field of every pass:
//   - while a click or hot key is being resolved (mask state 2) and the
//     click or hot key belongs to the mask (rows 1 to 24), end code 5 makes
//     the program run its fields again from the first;
//   - when the search found nothing, or the search began at the button,
//     the mask state returns to 1 and the button opens (or, for a click
//     that came from a mask field, end code 0);
//   - else the button is shown emphasised and edited as a one-character
//     text field, so that every key and click goes through field input:
//     Enter or Tab 0 (mask accepted), PgDn or " [»] " 1, Up or Left 2,
//     Esc 3, Right or Down 4, PgUp, " [«] ", a click elsewhere or a hot
//     key 5.
#pragma once

#include <cstdint>

void Endc(int32_t& flag, int32_t& end_code);
