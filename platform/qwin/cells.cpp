/*
 * Mirrors what the drawing calls put on screen into a grid of character cells and reads it back as
 * text. Pixel-based calls get every cell's edges from cell_rect, so hit tests and fills round
 * alike; cell-based calls go straight to cells_. Changing the geometry moves only the pixel
 * mapping and leaves the stored cells as they are. Nothing here locks, so threads that share one
 * shadow must take turns themselves.
 */
#include "platform/qwin/cells.h"

#include "platform/win/codepage.h"

#include <algorithm>
#include <cmath>

namespace {

// Lives as long as the program, so at() can return a reference even for a position off the grid.
const Cell k_off_grid{};

bool on_grid(int32_t row, int32_t col) {
    return row >= 1 && row <= CellShadow::k_rows && col >= 1 && col <= CellShadow::k_cols;
}

// Row-major and zero-based: (1, 1) gives 0, (2, 1) gives 80 and (25, 80) gives 1999. There is no
// range check here, so callers must test the position first.
std::size_t index_of(int32_t row, int32_t col) {
    return static_cast<std::size_t>(row - 1) * CellShadow::k_cols + static_cast<std::size_t>(col - 1);
}

// Truncation towards zero of a single-precision value, held in range.
int32_t trunc_to_int(float v) {
    // Works in double because 2147483647 has no exact float, and clamps before the cast because
    // converting an out-of-range value to int is undefined.
    const double t = std::trunc(static_cast<double>(v));
    return static_cast<int32_t>(std::clamp(t, -2147483648.0, 2147483647.0));
}

}  // namespace

CellShadow::CellShadow() = default;

void CellShadow::set_geometry(int32_t cell_w, int32_t cell_h, int32_t left_margin,
                              int32_t top_margin) {
    // The limit of 4096 keeps the products small: 4096 * 80 is 327680, well inside int32_t and the
    // limit of set_text_area.
    const int32_t w = std::clamp(cell_w, 0, 1 << 12);
    const int32_t h = std::clamp(cell_h, 0, 1 << 12);
    set_text_area(w * k_cols, h * k_rows, left_margin, top_margin);
}

void CellShadow::set_text_area(int32_t x, int32_t y, int32_t left_margin, int32_t top_margin) {
    area_x_ = std::clamp(x, 0, 1 << 20);
    area_y_ = std::clamp(y, 0, 1 << 20);
    left_ = std::clamp(left_margin, 0, 1 << 20);
    top_ = std::clamp(top_margin, 0, 1 << 20);
}

CellRect CellShadow::cell_rect(int32_t row, int32_t col, int32_t n) const {
    // With n at most 320 and area_x_ at most 1 << 20, area_x_ * n stays below 2^31.
    n = std::clamp(n, 1, k_cols * 4);
    row = std::clamp(row, -1000, 1000);
    col = std::clamp(col, -1000, 1000);
    const float x0 = static_cast<float>(left_) +
                     static_cast<float>(col - 1) * static_cast<float>(area_x_) / 80.0f;
    const float y0 = static_cast<float>(top_) +
                     static_cast<float>(row - 1) * static_cast<float>(area_y_) / 25.0f;
    CellRect r;
    r.x1 = trunc_to_int(x0);
    // The start keeps its fraction but the width is a whole number, so gaps can appear. With
    // area_x_ 645 and no margin, column 16 starts at 120.9375 and covers 120 to 127, while column
    // 17 starts at 129; pixel 128 belongs to no cell.
    r.x2 = trunc_to_int(x0 + static_cast<float>(area_x_ * n / k_cols) - 1.0f);
    r.y1 = trunc_to_int(y0);
    r.y2 = trunc_to_int(y0 + static_cast<float>(area_y_ / k_rows) - 1.0f);
    return r;
}

// Searches the rectangles instead of dividing, so the answer agrees with cell_rect's rounding; a
// pixel in a gap between cells yields nothing. Row or column 0 means not found yet.
std::optional<CellPos> CellShadow::cell_at(int32_t x, int32_t y) const {
    CellPos p;
    for (int32_t row = 1; row <= k_rows && p.row == 0; ++row) {
        const CellRect r = cell_rect(row, 1);
        if (y >= r.y1 && y <= r.y2) p.row = row;
    }
    for (int32_t col = 1; col <= k_cols && p.col == 0; ++col) {
        const CellRect r = cell_rect(1, col);
        if (x >= r.x1 && x <= r.x2) p.col = col;
    }
    if (p.row == 0 || p.col == 0) return std::nullopt;
    return p;
}

void CellShadow::clear(int32_t fg, int32_t bg) { cells_.fill(Cell{' ', fg, bg}); }

void CellShadow::put_text(int32_t row, int32_t col, std::string_view dos, int32_t fg, int32_t bg) {
    if (row < 1 || row > k_rows) return;
    for (std::size_t i = 0; i < dos.size(); ++i) {
        // Summed in 64 bits so a col near the int32_t limit cannot overflow. "ABCD" at column -1
        // loses A and B and puts C in column 1.
        const int64_t c = int64_t{col} + static_cast<int64_t>(i);
        if (c > k_cols) break;
        if (c < 1) continue;
        cells_[index_of(row, static_cast<int32_t>(c))] =
            Cell{static_cast<unsigned char>(dos[i]), fg, bg};
    }
}

void CellShadow::put_text_at_pixel(int32_t x, int32_t y, std::string_view dos, int32_t fg,
                                   int32_t bg) {
    // The start pixel decides for the whole text: if no cell holds it, even characters that would
    // reach the grid are dropped.
    if (const auto p = cell_at(x, y)) put_text(p->row, p->col, dos, fg, bg);
}

void CellShadow::fill_pixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int32_t row = 1; row <= k_rows; ++row) {
        const CellRect rr = cell_rect(row, 1);
        // A row's vertical extent is the same in all columns, so one test skips the whole row.
        // With 8 x 14 cells, a fill from (0, 0) to (15, 13) blanks two cells, but one to (14, 13)
        // only the first.
        if (rr.y1 < y1 || rr.y2 > y2) continue;
        for (int32_t col = 1; col <= k_cols; ++col) {
            const CellRect r = cell_rect(row, col);
            if (r.x1 >= x1 && r.x2 <= x2) cells_[index_of(row, col)] = Cell{' ', colour, colour};
        }
    }
}

void CellShadow::copy_cells(int32_t row, int32_t col, int32_t rows, int32_t cols, int32_t to_row,
                            int32_t to_col) {
    rows = std::clamp(rows, 0, k_rows);
    cols = std::clamp(cols, 0, k_cols);
    row = std::clamp(row, -k_rows, 2 * k_rows);
    col = std::clamp(col, -k_cols, 2 * k_cols);
    to_row = std::clamp(to_row, -k_rows, 2 * k_rows);
    to_col = std::clamp(to_col, -k_cols, 2 * k_cols);
    // Reads come from this snapshot because source and target may overlap; without it, a copy one
    // row down would repeat the first row all the way.
    const auto before = cells_;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            if (!on_grid(row + r, col + c) || !on_grid(to_row + r, to_col + c)) continue;
            cells_[index_of(to_row + r, to_col + c)] = before[index_of(row + r, col + c)];
        }
}

const Cell& CellShadow::at(int32_t row, int32_t col) const {
    if (!on_grid(row, col)) return k_off_grid;
    return cells_[index_of(row, col)];
}

std::string CellShadow::text(int32_t row, int32_t col, int32_t len) const {
    std::string out;
    if (row < 1 || row > k_rows) return out;
    const int64_t first = std::max<int64_t>(col, 1);
    // Column 79 with len 10 ends at 80 and gives two characters; a len of 0 or less leaves the
    // loop empty.
    const int64_t last = std::min<int64_t>(int64_t{col} + len - 1, k_cols);
    for (int64_t c = first; c <= last; ++c)
        out += static_cast<char>(cells_[index_of(row, static_cast<int32_t>(c))].ch);
    return out;
}

std::string CellShadow::dump_cells() const {
    std::string out;
    for (int32_t row = 1; row <= k_rows; ++row) {
        // Trailing blanks and zero bytes are cut while one byte is still one cell, before the
        // conversion to UTF-8.
        std::string line = text(row);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
        out += dos_to_utf8_glyphs(line);
        out += '\n';
    }
    return out;
}
