// The help dialog: lines of help text and, below or beside them, a metafile
// picture painted into an image of its frame, shown by the shell as the
// help box 109 or 116 (Shell::help_box, platform/qwin/shell.h). Lmhelp
// (framework/input/lmhelp.h) fills the lines with SetHelpLine and opens it
// with ShowHelpDialog; plot_help_dialog() gives it these routines.
//
// Geometry: the cell is the screen width / 80 by the screen height / 25
// (skd_mqw's surface); the box's client rectangle starts at (cell width x
// (column - 1), cell height x (row - 1)) of the program window, is cell
// width x width + 1 wide and cell height x height + 1 + 1.5 x the button's
// height high; the picture's image covers the frame's cells.
//
// DrawMetafileDC paints the metafile (framework/plot/metread.h) as the
// dialog maps it: record 1 gives the page, record 2 the window, fitted into
// the frame with one factor and centred; pens 4 and 5 draw 1 pixel wider
// lines of width 10 logical units, pen 6 of 20; line types 2 dotted, 3
// and 4 dashed, 5 dash-dot; colours 1 to 15 of the palette; arcs counter-
// clockwise from start to start + sweep; texts at the size of record 9
// (divided by 2.54, or by 10 when record 91 gave a mode other than 1) and
// its escapement. Every unreadable record, a 0 in records 13, 91 and 140,
// a metafile that cannot be read or whose name is refused makes it report
// 1; the dialog then ends and shows "Fehler beim Öffnen von Metafile!"
// titled "Fehler:". An empty name draws nothing and reports 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/input/lmhelp.h"
#include "platform/qwin/shell.h"
#include "platform/qwin/surface.h"

// Line (0 to 23) of the dialog's text table := 80 blanks with the text (up
// to its NUL, at most 80 characters) over its start.
void SetHelpLine(std::string_view text, const int32_t& line);
// Opens the box (109 for mode 1, else 116) with the text area and the
// picture frame (cells, from 1) and the picture file; returns the box's end
// code (2 or 1008), or 0 when it ended on a picture error.
int32_t ShowHelpDialog(const int32_t& col, const int32_t& row, const int32_t& width, const int32_t& height,
                       const int32_t& pcol, const int32_t& prow, const int32_t& pwidth, const int32_t& pheight,
                       std::string_view picture, const int32_t& mode);

// The dialog procedure's messages.
inline constexpr int32_t help_msg_init = 0x0110;     // geometry of the box
inline constexpr int32_t help_msg_paint = 0x000F;    // the lines and the picture
inline constexpr int32_t help_msg_command = 0x0111;  // a button: wparam its id
// 1 when the message ended the dialog (command 2 or 1008, or a picture
// error while painting), else 0.
int32_t HelpDialogProc(const int32_t& message, const int32_t& wparam);

// Paints the metafile into the image of the frame: width x height cells of
// cell_width x cell_height pixels. 0 done, 1 an error (what could be read
// is painted).
int32_t DrawMetafileDC(Surface& image, const int32_t& cell_width, const int32_t& cell_height, const int32_t& width,
                       const int32_t& height, std::string_view name);

// ---- helpers of our own -------------------------------------------------

// The members that make Lmhelp use this dialog (set_help_dialog).
HelpDialog plot_help_dialog();
// The request the last ShowHelpDialog handed to the shell.
const HelpBoxRequest& help_dialog_request();
// Line k (0 to 23) of the text table, 80 characters.
std::string help_dialog_text(int32_t k);
// Forgets the text table and the last request.
void help_dialog_reset();
// The height in pixels the box keeps for its button.
inline constexpr int32_t kHelpButtonHeight = 24;
