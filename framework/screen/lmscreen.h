// The character-cell screen: 80 columns by 25 rows of cells on the drawing
// surface of the program window, row 25 the status line. This unit turns
// cells into pixels, scales the 640 x 350 design grid to the surface, maps
// colour numbers to palette indices and writes text, filled boxes and lines.
//
// Geometry and colours live in skd_mqw (incl/skd_mqw.h): the resolution
// class, the surface size, the text area (text_right = x - 1, text_bottom =
// y - 1) with its margins, the font kind and the three font slots, and the
// colour table (palette index of colour number k is colour[k - 1]).
//
// Colours. A palette index is 0 to 15 (palette_rgb of the surface layer).
// A colour number is 1 to 19 and is looked up in the colour table; 1 and 2
// are the current text colour pair (text, background), the others name
// fixed roles of the screen elements. A colour number outside 1..19 gives
// palette index 0; a palette index outside 0..15 draws black.
//
// Cell shadow. Every routine that writes text at a cell also writes the
// cell shadow of the screen (platform/qwin/cells.h): the characters as DOS
// code page bytes, with the colour NUMBERS of the call as the colour codes
// where the call names colour numbers (Fnw: 1 and 2; Lmprin with colour
// numbers: those numbers), and the palette indices where it names palette
// indices (Lmseti called directly, Lmprin with negative colours). Filled
// boxes clear the cells they cover completely to the fill's colour code
// (Lmfill: its colour number; eboxf: its palette index).
//
// Cell positions: each routine takes row and column in the order its
// argument list names them (Lmseti row first, Fnw column first, ...).
//
// Without a screen (screen_create not called) every drawing routine does
// nothing; the geometry routines still compute.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "incl/skd_mqw.h"

// Rows of the screen; text on the last one (the status line) is drawn only
// by the status-line routines.
inline constexpr int32_t kScreenRows = 25;
inline constexpr int32_t kScreenCols = 80;

// ---- Set-up -------------------------------------------------------------

// The colour table of the default screen configuration: line 19 of
// data/BCONF, the palette indices of colour numbers 1 to 19.
inline constexpr std::string_view kDefaultColourLine =
    "0 7 1 0 15 1 0 7 8 15 0 15 1 14 2 4 0 7 4";

// Reads up to 19 blank-separated integers from a line (the colour line of
// the screen configuration) into colour numbers 1 to 19 of skd_mqw.
// Returns 0, or -1 when fewer than 19 numbers were found or one of them is
// not an integer from 0 to 15 (the colours read before it are kept, the
// others are left as they were).
int32_t screen_read_colour_line(std::string_view line);

// The font description the default set-up uses for a resolution class and
// cell size: "t'Terminal'hHwW" with W the cell width and H the largest
// height up to 2 W that fits between the text's top edge and the cell's
// bottom pixel row (which the text routines leave alone).
std::string screen_default_font(int32_t resolution_class, int32_t cell_width, int32_t cell_height);

// Default set-up of the screen, for tests and for a start without a screen
// configuration: creates the screen (screen_create) of xpixels x ypixels,
// takes the whole surface as the text area without margins, sets the
// resolution class, the cell geometry, 25 rows, font kind 2 and the default
// font in all three slots, loads kDefaultColourLine into the colour table,
// and sets the mask state to its start (mask state 1, status line -1, clock
// 0). Returns 0,
// or -1 when the screen cannot be made (a side below 1 or too large).
int32_t screen_setup_default(int32_t xpixels, int32_t ypixels, int32_t resolution_class);

// Takes the cell geometry of skd_mqw (text area, margins) into the cell
// shadow of the current screen (after a set-up changed them).
void screen_sync_geometry();

// Draws len characters of text with their top-left corner at pixel (x, y)
// as outte68x does, in palette index fg (which becomes the text colour),
// and writes them into the cells from (row, col) in the colour codes fg_code
// on bg_code, blank-padded to len cells (a NUL ends the text). For the
// shapes that place their text a few pixels into its first cell.
void screen_text_cells(int32_t x, int32_t y, std::string_view text, int32_t len, int32_t fg,
                       int32_t row, int32_t col, int32_t fg_code, int32_t bg_code);

// Selects font slot n (1, 2 or 3; others count as 1) on the surface and
// makes n the font kind. A description the surface refuses keeps the font
// in use and gives false (so does a run without a screen).
bool screen_select_font(int32_t slot);
// Selects the default font of the resolution class and cell size of
// skd_mqw (screen_default_font), leaving the slots as they are.
void screen_select_default_font();

// ---- What the text routines read of the choice-list area ----------------

// The choice-list area decides whether a text at a cell is drawn: an open
// list of working kind 1, 2 or 5 covers the field being edited (the field
// of skd_mqw.field_row/field_col) when the list starts at that field; kinds
// 3, 4 and above 5 draw no text at all; the yes/no flag shows "J" or "N".
struct ChoiceListView {
    int32_t working_kind = 0;
    int32_t yes_no = 0;
    int32_t list_row = 0;
    int32_t list_col = 0;
};
// The choice-list unit installs a reader of its area; without one (or with
// an empty function) there is no list (kind 0, no yes/no flag).
void set_choice_list_view(std::function<ChoiceListView()> view);
ChoiceListView choice_list_view();

// ---- Geometry -----------------------------------------------------------

// Pixel rectangle of n cells from (row, col):
//   x1 = trunc(L + (col - 1) * x / 80)               (single precision)
//   x2 = trunc(L + (col - 1) * x / 80 + x * n div 80 - 1)
//   y1 = trunc(T + (row - 1) * y / 25)
//   y2 = trunc(T + (row - 1) * y / 25 + y div 25 - 1)
// x, y the text area, L, T its margins.
void Lmxypi(const int32_t& col, const int32_t& n, int32_t& x1, int32_t& x2, const int32_t& row,
            int32_t& y1, int32_t& y2);

// Design grid: the whole surface counts 640 units across and 350 down:
// nint(xpixels / 640 * v) and nint(ypixels / 350 * v) in double precision,
// halves away from zero.
int32_t dostoqw(const int32_t& v);
int32_t dostoqy(const int32_t& v);

// The palette index of colour number c (0 for c outside 1..19).
int32_t colour_palette(int32_t c);

// ---- Text ---------------------------------------------------------------

// Writes the first len characters of text at (|row|, col) in palette
// indices |fg| and bg. Row 25 draws nothing; a choice list suppresses the
// text as ChoiceListView says. The background is filled over the full cell
// height for a negative row, else one pixel in from the top and bottom.
// The text's top edge is y1 + 1 plus the offset of the font kind and the
// resolution class. A text shorter than len is padded with blanks; a NUL
// ends the text shown (the cells behind it show the background).
void Lmseti(const int32_t& row, const int32_t& col, std::string_view text, const int32_t& len,
            const int32_t& fg, const int32_t& bg);

// Writes len characters at (row, col) in the current colour pair (colour
// numbers 1 and 2): font slot 1, Lmseti at (-row, col), then font slot 2.
void Fnw(const int32_t& col, const int32_t& row, const int32_t& len, std::string_view text);

// Writes len characters at (row, col) in colour numbers fg and bg, or in
// palette indices |fg| and |bg| when either is negative. Mode 0 or 2: Fnw
// with colour numbers 1 and 2 set to the two palette indices for the call
// (restored after it); mode 1 or 3: Lmseti at (row, col) in the current
// font; mode 4: as 1 in font slot 3, slot 2 afterwards. Other modes draw
// nothing.
void Lmprin(const int32_t& fg, const int32_t& bg, const int32_t& col, const int32_t& row,
            const int32_t& len, std::string_view text, const int32_t& mode);

// Makes palette index fg the current text colour (bg is not used).
void tcolor(const int32_t& fg, const int32_t& bg);

// Writes len characters with their top-left corner at pixel (x, y) in the
// current font and text colour, after the second vertical offset of the
// resolution class (class 2: -2, 3: +4, 4: +1, else 0). The DOS bytes are
// shown as the font shows them (a Terminal font shows the DOS code page,
// any other font the converted text, see oemchr). The cells from the one
// holding the point on take the characters in the current text colour
// code, their background code kept. A NUL ends the text.
void outte68x(const int16_t& y, const int16_t& x, std::string_view text, const int16_t& len);

// Copies len characters of text into out (cut to both), converted from the
// DOS code page to the window character set unless the third character of
// font description 1 is "T" (a Terminal font shows the DOS code page).
void oemchr(std::string_view text, std::span<char> out, const int32_t& len);

// Position of the last non-blank among the first len characters; 1 when all
// are blank (or len is below 1).
int32_t Lmstrl(const int32_t& len, std::string_view text);

// Copies len characters of text into the buffer (cut to both; the rest of
// the copied length is blank when the text is shorter).
void Lmspr2(const int32_t& len, std::string_view text, std::span<char> buffer);

// ---- Boxes and lines ----------------------------------------------------

// Fills the cells (row, col) to (row + rows - 1, col + cols - 1) in colour
// number c; the box is cut to the text area (0 .. x - 1, 0 .. y - 1).
void Lmfill(const int32_t& row, const int32_t& col, const int32_t& rows, const int32_t& cols,
            const int32_t& c);

// Between the centres of two cells (hx = x div 160, hy = (y div 25) div 2
// - 1 into each cell), shifted by the pixel offsets: mode above 0 Lmline
// with that mode, 0 or below a filled box, in colour number c.
void Lmumra(const int32_t& row1, const int32_t& col1, const int32_t& row2, const int32_t& col2,
            const int32_t& dx1, const int32_t& dy1, const int32_t& dx2, const int32_t& dy2,
            const int32_t& c, const int32_t& mode);

// Mode 1 a line from (x1, y1) to (x2, y2), any other mode the rectangle
// outline (sides to (x2, y1), (x2, y2), (x1, y2), (x1, y1)), in colour
// number c.
void Lmline(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2,
            const int32_t& c, const int32_t& mode);

// Filled rectangle (corners inclusive) in palette index p, solid.
void eboxf(const int16_t& x1, const int16_t& y1, const int16_t& x2, const int16_t& y2,
           const int16_t& p);

// Current drawing colour := palette index p; move-to and line-to in pixels.
void cgraftof(const int32_t& p);
void cg_move_to(const int32_t& x, const int32_t& y);
void cg_line_to(const int32_t& x, const int32_t& y);

// Windows version class: 1 the Windows 95 family, 2 Windows NT 3.x,
// 3 Windows NT 4, 0 anything else (here always 0).
int32_t cgwinv();
// Colour depth of the screen in bits per pixel (24).
int32_t bitspix();

// Routines without effect that drawing and input routines call.
void Lmdelc();
void Lmclbf();
