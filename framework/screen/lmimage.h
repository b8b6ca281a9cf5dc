// Screen images: pixel images of screen areas kept so that a panel, a
// choice list or a scrolled region can leave the screen as it was.
//
// Three slots, and the numbered whole-window images:
//   whole window      pacopy(0) saves, pacopy(1) puts back, pacfree frees
//   numbered windows  window_image_save(k), window_image_restore(k); number 0
//                     is the whole-window slot of pacopy
//   choice-list area  pdcopy(0, ...) saves, pdcopy(1, ...) puts back, pdfree
//   move buffer       getput gets, getputp puts and frees
//
// Every slot keeps the cells of the screen beside the pixels, so that a put
// back restores the cell shadow of the area as well: the whole window puts
// back every cell; a rectangle puts back the cells it covers completely, taken
// from where they were when the image was got (a move by whole cells moves
// their text). Only a plain copy touches the cells; a put combined by AND, OR
// or exclusive OR changes pixels only.
//
// The whole-window and choice-list slots stay filled from a save to the next
// save (a new save replaces the old image) and are freed by the clean-up; a
// save that cannot get its image (no screen, an image too large) leaves the
// slot empty, and the restore that follows does nothing.
//
// The move buffer holds one image from a getput to the following getputp. A
// second getput before that put marks the slot as failed and drops the image;
// the getputp that follows then does nothing and clears the slot.
//
// Pixel coordinates are inclusive corners, in either order.
#pragma once

#include <cstdint>

// Saves (mode 0) or puts back (other modes, plain copy at (0, 0)) the whole
// drawing surface. A put back without a saved image changes nothing.
void pacopy(const int32_t& mode);
// Frees the whole-window image.
void pacfree();
// Mode 0 saves the rectangle (x1, y1)-(x2, y2); other modes put the saved
// image back with its top-left corner at (x1, y1).
void pdcopy(const int32_t& mode, const int16_t& x1, const int16_t& y1, const int16_t& x2, const int16_t& y2);
// Frees the choice-list image.
void pdfree();

// The area of the open choice list that lmpacopd saves. The choice-list
// unit fills it when it opens a list: the whole-window switch, the list's
// row and column (cells), its entry width (characters) and its size
// (entries).
struct PdListArea {
    int32_t whole_window = 0;
    int32_t row = 1;
    int32_t col = 1;
    int32_t width = 0;
    int32_t count = 0;
};
extern PdListArea pd_list_area;

struct PixelRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
// The rectangle lmpacopd saves for the list area: from one cell left of and
// above the list (cut at the margins) over width + 4 cells across and
// count + 4 rows down, cut at the surface. Cell size and margins are those of
// the screen's cell grid; the surface size that of the current screen.
PixelRect pd_list_rect(const PdListArea& area);

// Gets the rectangle into the move buffer.
void getput(const int16_t& x1, const int16_t& y1, const int16_t& x2, const int16_t& y2);
// Puts the move buffer with its top-left corner at (x, y) and frees it:
// mode 0 copies, 1 ANDs, 2 ORs, 3 exclusive-ORs with the screen's pixels;
// other modes copy.
void getputp(const int16_t& x, const int16_t& y, const int16_t& mode);
// Moves the area (x - 1, y - 1)-(x + w - 1, y + h - 1) so that its top-left
// corner lands on (tx - 1, ty - 1), combined by mode as getputp.
void getmove(const int16_t& x, const int16_t& y, const int16_t& tx, const int16_t& ty, const int16_t& w,
             const int16_t& h, const int16_t& mode);

// Sets the 16-bit line style of the screen (0xFFFF a solid line; the low 16
// bits of style count) and returns the previous style; 0xFFFF without a
// screen.
int32_t pacopy_line_style(const int32_t& style);

// State of the slots, for the clean-up and the tests.
enum class ImageSlot : int32_t { empty, held, failed };
ImageSlot pacopy_slot();
ImageSlot pdcopy_slot();
ImageSlot getput_slot();

// The numbered whole-window images: 0 is pacopy's slot, 1 to 9 are kept for
// the programs (which save the window around a sub-dialog in slot 1).
inline constexpr int32_t kWindowImageSlots = 10;
// Saves the whole drawing surface into slot k, replacing what it held; a save
// that cannot get its image leaves the slot empty. A number outside 0 to 9
// does nothing.
void window_image_save(int32_t k);
// Puts the image of slot k back at (0, 0) as a plain copy and frees the slot;
// an empty slot (or a number outside 0 to 9) changes nothing.
void window_image_restore(int32_t k);
ImageSlot window_image_slot(int32_t k);

// Frees every slot (the clean-up; tests).
void lmimage_reset();
