// The screens of the position store: the description editor behind Dat0e
// and the store's messages from masks of "..\horz.msk". A program start
// puts them into the store's hooks (install_program_hooks).
//
// The description editor, on the current screen:
//   - the status line, and on row 25 from column 27 a sunken field of 43
//     cells with a blank and the position name;
//   - mask 301: header value 1 is the number of labels i; text line 2i - 1
//     holds the row, column and length of label i as words 1 to 3 (a word
//     of 0, or a missing one, keeps the value of the label before), text
//     line 2i is drawn in a sunken field there;
//   - mask 300: the table window of the 25 lines; each line is edited as a
//     text field of 66 characters at column value 2 + 3 of the mask, with
//     the line above (line 1 for the first) as its reset text (Tab).
// An edit that ends with Enter (or a paste, a chosen entry, Tab) stores the
// field into the line; PgDn, PgUp, the arrows and the status-line buttons
// leave the line as it was; Esc ends the editor at once. The table window
// then moves by the code: the editor goes on while it answers 2, 4 or 5
// (a line up, down, the first line) and ends with any other code, which it
// returns: 0 after a line was taken, 1 forward at the end of the list, 3
// Esc. Without mask 300 the editor changes nothing and answers 3.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/project/posfiles.h"
#include "platform/win/text.h"

// The editor's masks in "..\horz.msk" (kStoreMaskFile).
inline constexpr int32_t kDescriptionLabelsMask = 301;
inline constexpr int32_t kDescriptionTableMask = 300;

// The description editor (see above): edits the lines in place and returns
// the navigation code that ended it.
int32_t edit_description(Description& lines);

// Text lines 1 to 24 of mask `number` of the mask file, read through the
// mask reader; the current mask stays what it was. False when the mask
// file is not there (nothing is read) or the mask reader did not find the
// mask (it has told the user).
bool store_mask_lines(std::string_view file, int32_t number, std::array<Text<80>, 24>& lines);

// Shows the message blocks of mask `number` (below 0) of the mask file as
// message boxes; the current mask stays what it was. When the mask file is
// not there, a box "Fehler" with the fallback text says the same.
void store_mask_message(std::string_view file, int32_t number, std::string_view fallback);
