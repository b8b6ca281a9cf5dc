/*
 * Draws the three-dimensional parts of a mask by turning cells into pixel corners and layering
 * fills, text and edge lines, later layers covering earlier ones. Larger parts are built from
 * simpler ones: a button is a face plus its hot-key letter, a framed title is outlines plus a
 * sunken field. Colours, geometry and the key and mouse state are read from skd_mqw at the time of
 * the call, so the screen must be set up first. The drawing routines take the screen's mutex
 * themselves; it is not recursive, so none may be called while it is held.
 */
#include "framework/screen/lmknop.h"
#include "framework/screen/lmimage.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <string>

#include "framework/screen/lmscreen.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/screen.h"

namespace {

// text_right is the last pixel inside the area, so 639 means a width of 640.
int32_t text_width() { return skd_mqw.text_right + 1; }
int32_t text_height() { return skd_mqw.text_bottom + 1; }

// Corner pixels with both ends included: one 8-pixel cell at the left margin has x1 = 0 and x2 =
// 7.
struct Box {
    int32_t x1 = 0;
    int32_t x2 = 0;
    int32_t y1 = 0;
    int32_t y2 = 0;
};

// Pixels of n cells from (row, col).
Box cells_box(int32_t row, int32_t col, int32_t n) {
    Box b;
    Lmxypi(col, n, b.x1, b.x2, row, b.y1, b.y2);
    return b;
}

// Pixels of the cell rectangle rows x cols from (row, col).
Box area_box(int32_t row, int32_t col, int32_t rows, int32_t cols) {
    // Left, right and top come from the first row, the bottom from a second Lmxypi call for the
    // last row. Adding up row heights instead would drift off the grid when the text height is not
    // a multiple of 25.
    Box b = cells_box(row, col, cols);
    // Row 3 with 4 rows gives 6. The sum is formed in 64 bits and clamped because a row near the
    // int32 limits would overflow.
    const int32_t last = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(row) + rows - 1,
                                                                   std::numeric_limits<int32_t>::min(),
                                                                   std::numeric_limits<int32_t>::max()));
    int32_t u1 = 0, u2 = 0, u3 = 0;
    Lmxypi(col, cols, u1, u2, last, u3, b.y2);
    return b;
}

void box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour_number) {
    // The cell shadow takes the colour number, the pixels its palette index.
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->surface.set_color(palette_rgb(colour_palette(colour_number)));
    s->surface.set_fill_mask(std::nullopt);
    s->surface.rectangle(Draw::fill, x1, y1, x2, y2);
    s->cells.fill_pixels(x1, y1, x2, y2, colour_number);
}

void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t c) { Lmline(x1, y1, x2, y2, c, 1); }

// Picks out a single character in a two-cell field, such as "X ", which the callers shift right to
// centre it. The size test keeps text[1] from being read on a shorter text.
bool two_with_blank(std::string_view text, int32_t len) {
    return len == 2 && text.size() >= 2 && text[1] == ' ';
}

// Keyboard table of the hot keys: position i holds the letter of Alt key
// code i; "." marks a code without a letter.
constexpr std::string_view kHotKeyTable =
    "1234567890\xE1....QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";
// hot_key_letter indexes with code - 1, so the length must equal the highest code: Q stands at
// index 15 for code 16, M at index 49 for code 50.
static_assert(kHotKeyTable.size() == 50);

}  // namespace

// A number other than 1, 3 or 4 gives four zeros. The font kind changes with screen_select_font,
// so fetch the offsets when the frame is drawn instead of keeping them.
std::array<int32_t, 4> lmtum2_offsets(int32_t which) {
    std::array<int32_t, 4> o{};
    const FrameClass frame{skd_mqw.resolution_class, skd_mqw.font_kind};
    switch (which) {
        case 1: TAB_N1(o, frame); break;
        case 3: TAB_N3(o, frame); break;
        case 4: TAB_N4(o, frame); break;
        default: break;
    }
    return o;
}

void Lmfens(const int32_t& row, const int32_t& col, const int32_t& rows, const int32_t& cols) {
    if (rows < 1 || cols < 1) return;
    const Box b = area_box(row, col, rows, cols);
    const int32_t cw = text_width() / 80;
    const int32_t ch = text_height() / 25;
    // The shadow goes down first: it starts on the window's own last pixel column and row, and the
    // body and edges drawn afterwards cover that overlap. With 14-pixel rows the right strip
    // begins 7 pixels below the top.
    box(b.x2, b.y1 + ch / 2, b.x2 + cw, b.y2 + 9, 9);
    box(b.x1 + cw, b.y2, b.x2 + cw, b.y2 + 9, 9);
    Lmfill(row, col, rows, cols, 2);
    Lmline(b.x1, b.y1, b.x2, b.y2, 10, 4);
    // The outline above is light on all four sides; drawing the right and bottom again in the dark
    // colour makes the window look raised. The inner outline, 4 pixels in, reverses the two
    // colours.
    line(b.x2, b.y1, b.x2, b.y2, 9);
    line(b.x1, b.y2, b.x2, b.y2, 9);
    Lmline(b.x1 + 4, b.y1 + 4, b.x2 - 4, b.y2 - 4, 9, 4);
    line(b.x2 - 4, b.y1 + 4, b.x2 - 4, b.y2 - 4, 10);
    line(b.x1 + 4, b.y2 - 4, b.x2 - 4, b.y2 - 4, 10);
}

void Lmphel(const int32_t& row, const int32_t& col, const int32_t& rows, const int32_t& cols,
            const int32_t& flag) {
    if (rows < 1 || cols < 1) return;
    // The fill must precede the edges, which lie inside the filled cells. Lmtueb comes back with
    // flag 1 after its text because the text background, from y1 + 1 to y2 - 1, paints over part
    // of them.
    if (flag == 0) Lmfill(row, col, rows, cols, 18);
    const Box b = area_box(row, col, rows, cols);
    line(b.x1, b.y2, b.x2 - 1, b.y2, 9);
    line(b.x1 + 1, b.y2 - 1, b.x2 - 1, b.y2 - 1, 9);
    line(b.x2, b.y1, b.x2, b.y2, 9);
    line(b.x2 - 1, b.y1, b.x2 - 1, b.y2, 9);
    line(b.x1, b.y1, b.x2 - 1, b.y1, 10);
    line(b.x1, b.y1, b.x1, b.y2 - 1, 10);
    // Lies one pixel outside the cells, so it overwrites border pixels of the neighbouring cells.
    Lmline(b.x1 - 1, b.y1 - 1, b.x2 + 1, b.y2 + 1, 2, 4);
}

void Lmtief(const int32_t& row, const int32_t& col, const int32_t& len, std::string_view text) {
    if (len < 1) return;
    const Box b = cells_box(row, col, len);
    box(b.x1, b.y1, b.x2, b.y2, 8);
    const int32_t fg = colour_palette(7);
    // One character is drawn, 4 pixels in, but the length passed stays 2 so that the second cell
    // is recorded as a blank.
    if (two_with_blank(text, len))
        screen_text_cells(b.x1 + 4, b.y1 + 3, text.substr(0, 1), 2, fg, row, col, 7, 8);
    else
        screen_text_cells(b.x1, b.y1 + 3, text, len, fg, row, col, 7, 8);
    line(b.x1 - 1, b.y2 - 1, b.x1 - 1, b.y1 + 1, 9);
    line(b.x1, b.y1 + 1, b.x2 - 1, b.y1 + 1, 9);
    line(b.x1, b.y2 - 1, b.x2 - 2, b.y2 - 1, 10);
    line(b.x2 - 1, b.y2 - 1, b.x2 - 1, b.y1 + 2, 10);
}

void Lmtueb(const int32_t& row, const int32_t& col, const int32_t& len, std::string_view text) {
    if (len < 1) return;
    // Negating the smallest int32 would overflow, so it becomes the largest one.
    const int32_t r = row == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                               : (row < 0 ? -row : row);
    // One cell of margin on each side of the text, which therefore starts at col + 1.
    const int32_t wide = len + 2;
    if (row > 0) {
        Lmphel(r, col, 1, wide, 0);
        Lmprin(17, 18, col + 1, r, len, text, 1);
        Lmphel(r, col, 1, wide, 1);
    } else {
        Lmprin(1, 2, col + 1, r, len, text, 1);
    }
    // Mode 3 goes up a whole row and back down half a row: with 14-pixel rows up 14 and down 7, so
    // the label ends 7 pixels higher.
    Lmscro(3, r, col, 1, wide, -1, 0);
    struct Strip {
        int32_t dx1, dy1, dx2;
    };
    // Offsets from the middle of a cell, one entry per resolution class. With cells of 8 by 14
    // pixels the middle is (4, 6). Entry 0 then spans the label's full width (4 - 4 = 0 in the
    // first cell, 4 + 3 = 7 in the last) and the pixel rows 6 + 7 = 13 and 6 + 1 = 7 bound it: the
    // lower half that the lift left behind.
    static constexpr Strip kStrip[5] = {{-4, 7, 3}, {-4, 11, 4}, {-5, 13, 5}, {-6, 16, 6}, {-8, 21, 8}};
    int32_t cls = skd_mqw.resolution_class;
    if (cls < 0 || cls > 4) cls = 0;
    const Strip& st = kStrip[cls];
    // The negative mode makes Lmumra fill the strip instead of outlining it.
    Lmumra(r, col, r, col + len + 1, st.dx1, st.dy1, st.dx2, 1, 2, -4);
}

void Lmtum2(const int32_t& top, const int32_t& bottom, const int32_t& left, const int32_t& right,
            const int32_t& indent, std::string_view title) {
    int32_t t = top;
    int32_t h = 0;
    if (top < 0) {
        t = top == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -top;
        // With a header line the top of the triple frame moves up one pixel.
        h = 1;
        const auto o = lmtum2_offsets(3);
        Lmumra(t, left, t, right + 1, o[0], o[1], o[2] - 2, o[3], 11, 1);
    }
    const auto o = lmtum2_offsets(1);
    // Three outlines, each one pixel inside the one before: the left offset runs o[0], o[0] + 1,
    // o[0] + 2 while the right one runs o[2] + 1, o[2], o[2] - 1.
    Lmumra(t, left, bottom, right, o[0], o[1] - h, o[2] + 1, o[3] + 1, 11, 4);
    Lmumra(t, left, bottom, right, o[0] + 1, o[1] - h + 1, o[2], o[3], 9, 4);
    Lmumra(t, left, bottom, right, o[0] + 2, o[1] - h + 2, o[2] - 1, o[3] - 1, 11, 4);
    if (indent > 0) {
        const auto f = lmtum2_offsets(4);
        Lmumra(bottom - 1, left, bottom - 1, right + 1, f[0], f[1], f[2] - 1, f[3], 10, 1);
        // If the indent leaves less than one character, Lmtief returns at once and just the
        // dividing line appears.
        Lmtief(bottom, left + indent, right - left - indent, title);
    }
}

// Takes col before row, whereas the face routines and Lmkns1 take row before col.
void Lmknop(const int32_t& col, const int32_t& row, const int32_t& len, std::string_view text,
            const int32_t& hot, const int32_t& emph) {
    if (emph != 0)
        Lmknoe(row, col, text, len);
    else
        Lmknoa(row, col, text, len);
    if (hot > 0 && hot <= len && static_cast<std::size_t>(hot) <= text.size()) {
        // Repeats the shift the face gave a lone character; without it the coloured letter would
        // land beside the one already drawn.
        const int32_t off = two_with_blank(text, len) ? 4 : 0;
        Lmkns1(row, col + hot - 1, text.substr(static_cast<std::size_t>(hot - 1), 1), 1, emph, off);
    }
}

void Lmknoa(const int32_t& row, const int32_t& col, std::string_view text, const int32_t& len) {
    if (len < 1) return;
    const int32_t c = col == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                               : (col < 0 ? -col : col);
    const Box b = cells_box(row, c, len);
    if (col < 0)
        box(b.x1, b.y1 + 2, b.x2 + 2, b.y2 - 3, 8);
    else
        box(b.x1, b.y1, b.x2, b.y2, 8);
    const int32_t fg = colour_palette(7);
    // Compared as unsigned char, since 0xFE would be negative where char is signed.
    const auto first = text.empty() ? 0U : static_cast<unsigned char>(text[0]);
    if (len == 2 && (first == 0x18 || first == 0x19)) {
        // The arrow glyph stands for the character, which the cells keep.
        screen_text_cells(b.x1, b.y1 + 3, "", 2, fg, row, c, 7, 8);
        // The lock must end with this block because Lmknpf takes the same mutex. The colour is set
        // here because Lmknpf draws in the current one, which the fill above left at the face
        // colour.
        if (Screen* s = screen()) {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->cells.put_text(row, c, text.substr(0, 1), 7, 8);
            s->surface.set_color(palette_rgb(fg));
        }
        Lmknpf(first == 0x18 ? 0 : 1, b.x1, b.y1);
    } else if (len == 2 && first == 0xFE) {
        screen_text_cells(b.x1, b.y1 + 3, "", 2, fg, row, c, 7, 8);
    } else if (two_with_blank(text, len)) {
        screen_text_cells(b.x1 + 4, b.y1 + 3, text.substr(0, 1), 2, fg, row, c, 7, 8);
    } else {
        screen_text_cells(b.x1, b.y1 + 3, text, len, fg, row, c, 7, 8);
    }
    if (col < 0) return;
    Lmline(b.x1, b.y2, b.x2, b.y1, 11, 4);
    line(b.x1 + 1, b.y2 - 2, b.x1 + 1, b.y1 + 1, 10);
    line(b.x1 + 2, b.y1 + 1, b.x2 - 2, b.y1 + 1, 10);
    line(b.x1 + 1, b.y2 - 1, b.x2 - 1, b.y2 - 1, 9);
    line(b.x1 + 2, b.y2 - 2, b.x2 - 2, b.y2 - 2, 9);
    line(b.x2 - 1, b.y2 - 2, b.x2 - 1, b.y1 + 1, 9);
    line(b.x2 - 2, b.y2 - 3, b.x2 - 2, b.y1 + 2, 9);
}

// The text sits at x1 + 3, y1 + 4 instead of the plain face's x1, y1 + 3, so it shifts when the
// emphasis changes.
void Lmknoe(const int32_t& row, const int32_t& col, std::string_view text, const int32_t& len) {
    if (len < 1) return;
    const Box b = cells_box(row, col, len);
    box(b.x1, b.y1, b.x2, b.y2, 13);
    const int32_t fg = colour_palette(12);
    if (two_with_blank(text, len))
        screen_text_cells(b.x1 + 5, b.y1 + 4, text.substr(0, 1), 2, fg, row, col, 12, 13);
    else
        screen_text_cells(b.x1 + 3, b.y1 + 4, text, len, fg, row, col, 12, 13);
    Lmline(b.x1, b.y2, b.x2, b.y1, 11, 4);
    Lmline(b.x1 + 1, b.y2 - 1, b.x2 - 1, b.y1 + 1, 9, 4);
}

void Lmkns1(const int32_t& row, const int32_t& col, std::string_view ch, const int32_t& len,
            const int32_t& emph, const int32_t& off) {
    if (len < 1) return;
    // The positions must match those of the faces. Emphasised, off 4 gives 4 / 2 + 3 = 5 and off 0
    // gives 3, as in Lmknoe; on a plain face off is added unchanged, as in Lmknoa.
    const Box b = cells_box(row, col, 1);
    const int32_t fg = colour_palette(19);
    // The letter is drawn over the face; its cell shows it on the face's
    // colour (8, or 13 on an emphasised face).
    if (emph != 0)
        screen_text_cells(b.x1 + off / 2 + 3, b.y1 + 4, ch, len, fg, row, col, 19, 13);
    else
        screen_text_cells(b.x1 + off, b.y1 + 3, ch, len, fg, row, col, 19, 8);
}

void Lmknpf(const int32_t& dir, const int32_t& x, const int32_t& y) {
    struct Arrow {
        int32_t width;  // the widest line runs from x to x + width
        int32_t dy;     // at y + dy
        int32_t lines;  // lines besides the apex line
    };
    static constexpr Arrow kArrow[5] = {{11, 8, 3}, {11, 10, 3}, {13, 13, 3}, {16, 16, 3}, {21, 23, 4}};
    int32_t cls = skd_mqw.resolution_class;
    if (cls < 0 || cls > 4) cls = 0;
    const Arrow& a = kArrow[cls];
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    const int32_t step = dir == 0 ? -1 : 1;
    // Each line is one pixel shorter at both ends. For class 0, dir 0 and y = 100 the widest runs
    // from x to x + 11 at 108, the last from x + 3 to x + 8 at 105.
    for (int32_t k = 0; k <= a.lines; ++k) {
        const int32_t yy = y + a.dy + step * k;
        s->surface.move_to(x + k, yy);
        s->surface.line_to(x + a.width - k, yy);
    }
}

char hot_key_letter(int32_t code) {
    if (code < 1) return '.';
    // The integer division folds the upper codes: 16 stays 16 (Q), 120 becomes 1 (the digit 1) and
    // 129 becomes 10 (the digit 0).
    const int32_t i = code - (code / 120) * 119;
    if (i < 1 || i > static_cast<int32_t>(kHotKeyTable.size())) return '.';
    return kHotKeyTable[static_cast<std::size_t>(i - 1)];
}

void Lmtein(const int32_t& col, const int32_t& row, const int32_t& len, std::string_view text,
            const int32_t& hot, int32_t& code, const int32_t& mode, const int32_t& value, int32_t& hit) {
    code = 4;
    hit = 0;
    if (mode == 1) {
        if (value == 1) Lmknop(col, row, len, text, hot, 0);
        return;
    }
    SKD_MQW& m = skd_mqw;
    const int32_t k = m.hot_key;
    if (k > 1) {
        // A button without a usable hot-key position leaves the key pending for the next button.
        if (hot < 1 || static_cast<std::size_t>(hot) > text.size()) return;
        char letter = text[static_cast<std::size_t>(hot - 1)];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        const char wanted = hot_key_letter(k);
        // "." marks a key code without a letter: a button never answers it.
        if (wanted != '.' && letter == wanted) {
            hit = 1;
            m.cursor_row = m.field_row;
            m.cursor_col = m.field_col;
            // Besides using up the key, -1 also turns off the mouse test below for buttons tested
            // afterwards.
            m.hot_key = -1;
        }
        // While a key code is pending the mouse cell is not looked at, even when the letter did
        // not match.
        return;
    }
    // The right end is exclusive: col 10 with len 5 answers columns 10 to 14. The sum is formed in
    // 64 bits so that it cannot overflow.
    if (m.mask_state > 1 && k != -1 && m.cursor_row == row && col <= m.cursor_col &&
        static_cast<int64_t>(m.cursor_col) < static_cast<int64_t>(col) + len)
        hit = value;
}

void Lmscro(const int32_t& mode, const int32_t& row, const int32_t& col, const int32_t& rows,
            const int32_t& cols, const int32_t& drow, const int32_t& dcol) {
    if (mode != 2 && mode != 3) return;
    if (rows < 1 || cols < 1) return;
    int32_t u = 0;
    int32_t sx = 0, sy = 0, tx = 0, ty = 0, ex = 0, ey = 0;
    // Start pixels of the source, the target and the cell just past the lower right corner; the
    // size is the difference of starts, so rounding between cells is included.
    Lmxypi(col, 1, sx, u, row, sy, u);
    Lmxypi(col + dcol, 1, tx, u, row + drow, ty, u);
    Lmxypi(col + cols, 1, ex, u, row + rows, ey, u);
    int32_t w = ex - sx;
    int32_t h = ey - sy;
    if (mode == 3) ty += (text_height() / 25) / 2;
    // getmove counts from 1 and moves y - 1 to y + h - 1. For row 1 of 14 pixels, sy 0 and h 14
    // become 1 and 13, so exactly pixel rows 0 to 13 move.
    if (mode == 2 && dcol == 0) {
        ++sx;
        ++sy;
        ++tx;
        ++ty;
        --h;
    }
    Screen* s = screen();
    if (s == nullptr) return;
    // The cells follow whole-cell moves only: take them as they were, move
    // the pixels, then move the cells.
    CellShadow before;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        before = s->cells;
    }
    // getmove takes 16-bit values; clamping turns 40000 into 32767, where a bare cast would wrap
    // to a negative number.
    const auto c16 = [](int32_t v) {
        return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                         std::numeric_limits<int16_t>::max()));
    };
    getmove(c16(sx), c16(sy), c16(tx), c16(ty), c16(w), c16(h), 0);
    std::lock_guard<std::mutex> lock(s->mutex);
    // The plain copy in getmove also moves the text of cells it covers. Putting the earlier cells
    // back undoes that, so mode 3 leaves them in place and mode 2 moves exactly the cells named.
    s->cells = before;
    if (mode == 2) s->cells.copy_cells(row, col, rows, cols, row + drow, col + dcol);
}
