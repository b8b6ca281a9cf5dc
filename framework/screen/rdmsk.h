// The mask reader: loads a numbered mask from a mask file, draws it and
// makes it the current mask (incl/rdmsk.h) whose lines and header values
// the programs read with msktxt and mskpar; print routines copy its lines
// into the listing with Txtsch and Wprint.
//
// Mask file: formatted text in the DOS code page, every line read as 80
// characters. Masks are separated by lines whose first character is "#";
// the line after a separator holds the mask number in columns 1 to 5. A
// mask is a sequence of blocks:
//   block-type line  the type in columns 1 to 5, in column 6 "*" marks the
//                    last block copied into the current mask
//   header line      up to 15 blank-separated integers (a word must be
//                    followed by a blank; a missing value is 0); value 3 is
//                    the number of text lines (at most 24 are read, and a
//                    larger value is kept as 24)
//   text lines       as many as value 3 says
//   block-end line   "#" in column 1 ends the mask (and is the separator of
//                    the next one); anything else: another block follows
//
// Block types: 1 text (row, column, -, width), 2 message box (row, column,
// -, width, text colour (0: 17), face colour (0: 18)), 3 picture (value 4 the
// length of the file name in line 1, 6 to 9 its cell rectangle), 4 frames
// (value 1 leading lines that are not frames; each frame line: row 1, col 1,
// row 2, col 2, x offset 1, y offset 1, x offset 2, y offset 2 in the 640 x
// 350 design grid, colour number, mode), 5 pull-down table (values 1 to 7
// kept in incl/rdpull.h, one entry a line), 6 table window. Other types draw
// nothing.
//
// Every value taken from the file is checked before it is used: lines and
// columns outside the grid are not drawn, widths are cut to the line, colour
// numbers outside 1 to 19 take the block's default, and a mask holds at most
// 10 pull-down blocks (further ones are ignored).
//
// The text buffers of a block are blank before its lines are read, so line 1
// of a block without text lines and the lines after a block's line count read
// blank in the current mask.
//
// Inside the mask that is read, the line count of a block decides: a text
// line that begins with "#" is text, not the end of the mask. While the
// reader looks for the mask, the lines of other masks are taken one by one,
// so such a line there counts as a separator; the line after it is then
// tried as a mask-number line. A number line that begins with "#" is a
// separator itself, and one that is not a number is passed over (it is
// reported only when the mask is not found: the read error of that line
// instead of the not-found message). A blank number field is mask 0; when
// a number occurs twice, the first mask of that number is read. Lines are
// cut to 80 characters. A pull-down slot's entry count is the number of
// entries stored in it (value 3 cut to 0 to 24).
//
// The picture name of a picture block is a relative path in the data
// folder; it ends at a NUL. A name that begins (after blanks) with "\" or
// "/", holds a ":" (a drive) or has a component ".." (or one of dots and
// blanks only with two dots or more) is refused: the viewer is not opened,
// the screen configuration is left alone, the rest of the mask is read and
// drawn as usual, and rdmsk returns rdmsk_picture_refused, not rdmsk_ok.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "incl/rdmsk.h"
#include "incl/rdpull.h"
#include "platform/win/text.h"

// What rdmsk returns.
inline constexpr int32_t rdmsk_ok = 0;
inline constexpr int32_t rdmsk_not_found = 1;   // the mask is not in the file, or the file ends inside it
inline constexpr int32_t rdmsk_read_error = 2;  // a field that is not an integer, or a read failure
inline constexpr int32_t rdmsk_picture_refused = 3;  // the mask was read; its picture name was refused

// Reads mask |n| of the mask file (12 characters, a relative path allowed,
// blank-padded; opened on unit 31 as it stands, without a path-table entry).
// n below 0 shows the mask's message blocks as message boxes titled
// "Fehler" instead of drawing them. A file that cannot be opened ends the
// program (Openan). A missing mask or a read error is shown on row 15 until
// a key or click comes, and the screen is then put back as it was:
//   "    Maskennummer.... in ............ nicht gefunden!    "
//   " Lesefehler in ............ Nr.:..../... - ERROR= ..... "
// (the message stays in line 24 of the current mask); the result tells the
// caller, which goes on with the current mask as it was (what earlier blocks
// of the mask drew and copied stays). Unit 31 is always closed afterwards.
int32_t rdmsk(const Text<12>& file, const int32_t& n);
// rdmsk on the mask file the caller has already put on unit 31 (an
// in-memory file in tests); file names it in the messages only. Unit 31 is
// closed afterwards.
int32_t rdmsk_from_unit(const Text<12>& file, const int32_t& n);

// Whether a picture name taken from a mask may be shown (see above).
bool rdmsk_picture_name_ok(std::string_view name);

// Line i (1 to 24) of the current mask; a blank line for other i.
Text<80> msktxt(const int32_t& i);
// The number of text lines of the current mask (0 when none was read).
int32_t msklines();
// Notes line i of mask `number` of the file as asked for and not there, as
// msktxt does for a line the current mask does not have.
void note_missing_line(std::string_view file, int32_t number, int32_t i);
// Header value i (1 to 15) of the current mask; 0 for other i.
int32_t mskpar(const int32_t& i);

// Writes the first 66 characters of the text as one line on the current
// list unit. Returns the I/O status.
int32_t Wprint(const Text<80>& text);
// i = 0 writes a line of one blank; any other i writes msktxt(i) through
// Wprint. Returns the I/O status.
int32_t Txtsch(const int32_t& i);

// What the reader calls outside the drawing routines. Each member has a
// default; an empty member restores it.
//   wait_event    waits for one key or mouse event while a message is shown
//                 (default: none comes in a run without a window; returns)
//   show_picture  opens the picture viewer on the file name (picture block;
//                 default: records the call, draws nothing)
//   table_init    builds the table window from the current mask (table
//                 block, called with 0; default: records the call)
//   write_bconf   writes the screen configuration text back after a picture
//                 block set its placement (default: Sbconf on unit 25)
struct RdmskHooks {
    std::function<void()> wait_event;
    std::function<void(std::string_view name)> show_picture;
    std::function<void(int32_t mode)> table_init;
    std::function<void()> write_bconf;
};
void set_rdmsk_hooks(RdmskHooks hooks);

// The calls the default picture and table stand-ins recorded ("ShowPicture
// NAME", "tabini 0"), oldest first; clear_rdmsk_calls forgets them.
const std::vector<std::string>& rdmsk_calls();
void clear_rdmsk_calls();

// The two row-15 message texts (56 characters each).
Text<56> rdmsk_not_found_text(const Text<12>& file, int32_t number);
Text<56> rdmsk_read_error_text(const Text<12>& file, int32_t number, int32_t line_count, int32_t io_status);
