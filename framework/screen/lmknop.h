// Boxes, frames and buttons: the 3-D shapes of every mask on the cell grid
// (framework/lmscreen.h): windows with a drop shadow, raised panels, sunken
// text fields, heading labels on a frame line, triple frames and buttons
// with a hot-key letter, the hot-key and mouse test of a button and the
// move of a cell rectangle's image.
//
// X1, X2 are the left and right and Y1, Y2 the top and bottom pixels of
// the cells named (Lmxypi). Colour numbers of the parts:
//   1, 2    text and background; 2 fills window bodies
//   7, 8    text and face of sunken fields and plain buttons (8 also under
//           the hot-key letter)
//   9, 10   dark and light edges, window shadows
//   11      outer frame lines of buttons and triple frames
//   12, 13  text and face of the emphasised button
//   17, 18  text and face of raised panels and heading labels
//   19      the hot-key letter
//
// Texts written by these routines go into the cell shadow with those colour
// numbers as codes (a sunken field's text 7 on 8, an emphasised button's 12
// on 13, a hot-key letter 19 on 8, or 19 on 13 on an emphasised face, a
// heading label 17 on 18 or 1 on 2).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Window with a shadow: body in colour 2, edges 10 and 9, inner outline.
void Lmfens(const int32_t& row, const int32_t& col, const int32_t& rows, const int32_t& cols);

// Raised panel: flag 0 fills the cells in colour 18 and draws the edges,
// flag 1 draws the edges only.
void Lmphel(const int32_t& row, const int32_t& col, const int32_t& rows, const int32_t& cols,
            const int32_t& flag);

// Sunken text field of len cells showing text in colour 7 on 8.
void Lmtief(const int32_t& row, const int32_t& col, const int32_t& len, std::string_view text);

// Heading label of len characters at (|row|, col): on a raised panel of
// len + 2 cells in colours 17 on 18 for a row above 0, plain in 1 on 2
// otherwise; the label's image is lifted half a row so that it sits on the
// frame line above, and the strip under it is cleared in colour 2. The
// cells keep the label at row |row|.
void Lmtueb(const int32_t& row, const int32_t& col, const int32_t& len, std::string_view text);

// Triple frame around the cells (top, left) to (bottom, right): a negative
// top draws a header line on row |top| first; indent above 0 draws a line
// across row bottom - 1 and the title as a sunken field on row bottom from
// column left + indent, right - left - indent characters.
void Lmtum2(const int32_t& top, const int32_t& bottom, const int32_t& left, const int32_t& right,
            const int32_t& indent, std::string_view title);

// Button of len characters at (row, col): emphasised face (emph not 0) or
// plain face, and character hot of the text drawn again as the hot-key
// letter (hot 0: none).
void Lmknop(const int32_t& col, const int32_t& row, const int32_t& len, std::string_view text,
            const int32_t& hot, const int32_t& emph);

// Plain button face. A 2-character text 0x18 or 0x19 draws the up or down
// arrow, 0xFE (the scroll thumb) no text, a blank second character the
// first character alone, centred. A negative col draws a smaller face
// without edges at column |col|.
void Lmknoa(const int32_t& row, const int32_t& col, std::string_view text, const int32_t& len);

// Emphasised button face (colours 12 on 13).
void Lmknoe(const int32_t& row, const int32_t& col, std::string_view text, const int32_t& len);

// The hot-key letter alone in colour 19 at (row, col), placed as on an
// emphasised (emph not 0) or a plain face, shifted by off pixels. The glyph
// is drawn over the face; the cell records the face under it (8, or 13 on
// an emphasised face).
void Lmkns1(const int32_t& row, const int32_t& col, std::string_view ch, const int32_t& len,
            const int32_t& emph, const int32_t& off);

// Arrow glyph of a scroll-bar button (dir 0 up, 1 down) with its widest
// line starting at x, in the current colour.
void Lmknpf(const int32_t& dir, const int32_t& x, const int32_t& y);

// Mode 1: draws the button (plain, Lmknop) when value is 1. Any other mode:
// the hot-key and mouse test of the button. code := 4 and hit := 0 first.
//  - A hot-key code K above 1 (skd_mqw.hot_key, the last Alt+key code): the
//    button is hit when character hot of the text, a to z folded to
//    capitals, is the letter of Alt key code K (codes 120 and above fold
//    to 1 and up): hit := 1, the cursor cell := the current field's cell,
//    and K := -1 (used up).
//  - Else in mask state above 1: hit := value when the cursor cell
//    (skd_mqw.cursor_row, cursor_col) lies in the button (its row, col <=
//    cursor column < col + len) and K is not -1.
// The input loop puts the posted event's key and mouse cell into skd_mqw
// before it runs the fields in the search state.
void Lmtein(const int32_t& col, const int32_t& row, const int32_t& len, std::string_view text,
            const int32_t& hot, int32_t& code, const int32_t& mode, const int32_t& value, int32_t& hit);

// The letter of an Alt key code (DOS extended key codes: Alt+Q 16 ...
// Alt+M 50, Alt+1 to Alt+0 120 to 129, the key right of 0 130), or '.'
// for a code without one.
char hot_key_letter(int32_t code);

// Moves the image of rows x cols cells from (row, col) by drow rows and
// dcol columns: mode 2, or mode 3 for a move that ends half a row lower
// (the cells then stay where they are: the image covers its own row more
// than the one above). Mode 2 moves the cells with the image. Other modes
// do nothing.
void Lmscro(const int32_t& mode, const int32_t& row, const int32_t& col, const int32_t& rows,
            const int32_t& cols, const int32_t& drow, const int32_t& dcol);

// The offsets of the three frame kinds of Lmtum2 for the current resolution
// class and font kind (omnilib TAB_N1, TAB_N3, TAB_N4).
std::array<int32_t, 4> lmtum2_offsets(int32_t which);
