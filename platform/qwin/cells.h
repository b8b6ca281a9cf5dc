// The cell shadow: what the character-cell screen shows, cell by cell, kept
// beside the pixels so that tests and screen dumps can read the screen as
// text. The screen is 25 rows (1 to 25, row 25 the status line) by 80
// columns (1 to 80).
//
// Each cell holds its character (a DOS code page byte) and its foreground
// and background colour codes as the drawing routine that wrote it gave
// them (the framework passes colour numbers where it has them, palette
// indices otherwise). A cell never written holds a blank with colour codes
// -1.
//
// The shadow follows the cell geometry of the screen: the text area of x by
// y pixels with its left and top margins; cell (row, col) starts at pixel
// trunc(left + (col - 1) * x / 80) across and trunc(top + (row - 1) * y / 25)
// down (single precision), and is x div 80 pixels wide and y div 25 high.
//
// Updates: text written at a cell, and filled pixel rectangles, which clear
// every cell they cover completely to a blank in the fill colour.
// A CellShadow is a plain value: copy it to save a screen, assign to restore.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Cell {
    unsigned char ch = ' ';
    int32_t fg = -1;
    int32_t bg = -1;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Inclusive pixel rectangle.
struct CellRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

struct CellPos {
    int32_t row = 0;
    int32_t col = 0;
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

class CellShadow {
public:
    static constexpr int32_t k_rows = 25;
    static constexpr int32_t k_cols = 80;

    // Starts with a 640 x 350 text area without margins (cells of 8 x 14).
    CellShadow();

    // Cells of cell_w x cell_h pixels (the text area 80 cell_w x 25 cell_h)
    // after the margins. Negative values count as 0.
    void set_geometry(int32_t cell_w, int32_t cell_h, int32_t left_margin, int32_t top_margin);
    // The text area of x by y pixels after the margins.
    void set_text_area(int32_t x, int32_t y, int32_t left_margin, int32_t top_margin);
    int32_t cell_width() const { return area_x_ / k_cols; }
    int32_t cell_height() const { return area_y_ / k_rows; }
    int32_t left_margin() const { return left_; }
    int32_t top_margin() const { return top_; }

    // The pixels of n cells from (row, col) (any row and column, also off
    // the grid; n below 1 counts as 1).
    CellRect cell_rect(int32_t row, int32_t col, int32_t n = 1) const;
    // The cell that holds pixel (x, y); nothing in the margins and outside.
    std::optional<CellPos> cell_at(int32_t x, int32_t y) const;

    // Every cell a blank in colours fg on bg.
    void clear(int32_t fg, int32_t bg);
    // Writes the bytes of a DOS text from (row, col) on in fg on bg. The
    // characters that fall outside the grid are dropped.
    void put_text(int32_t row, int32_t col, std::string_view dos, int32_t fg, int32_t bg);
    // The same from the cell that holds pixel (x, y) (a text drawn at a
    // pixel position inside its first cell); nothing when no cell holds it.
    void put_text_at_pixel(int32_t x, int32_t y, std::string_view dos, int32_t fg, int32_t bg);
    // A filled pixel rectangle (inclusive corners, either order): every cell
    // it covers completely becomes a blank in colour (fg and bg).
    void fill_pixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
    // Copies the cells of the rectangle of rows x cols cells from
    // (row, col) to (to_row, to_col), as a move of their image does; the
    // parts off the grid are dropped, the source keeps its cells.
    void copy_cells(int32_t row, int32_t col, int32_t rows, int32_t cols, int32_t to_row,
                    int32_t to_col);

    // Cell (row, col); a cell off the grid reads as a blank with codes -1.
    const Cell& at(int32_t row, int32_t col) const;
    // The bytes of len cells of a row from col on (cut at the grid; empty
    // for a row off the grid).
    std::string text(int32_t row, int32_t col = 1, int32_t len = k_cols) const;

    // The screen as UTF-8 text: 25 lines, each the characters of its row
    // as a Terminal font draws them (box drawing, the glyphs of 0x01-0x1F),
    // without trailing blanks, each ended by "\n".
    std::string dump_cells() const;

private:
    std::array<Cell, k_rows * k_cols> cells_{};
    int32_t area_x_ = 640;
    int32_t area_y_ = 350;
    int32_t left_ = 0;
    int32_t top_ = 0;
};
