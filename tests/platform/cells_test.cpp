/*
 * Checks that a grid of 25 rows by 80 columns keeps track of text that is drawn in pixels. Rows
 * and columns count from 1, and a pixel rectangle includes its last pixel. Text, fills and copies
 * go in by cell or pixel position, and the checks read them back through at(), text() or the dump.
 * The last test goes through the global screen, which has to be created before surface(),
 * cell_shadow() and dump_cells() have something to give.
 */
#include "platform/qwin/cells.h"
#include "platform/qwin/screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// getline yields nothing after the final newline, so a dump of 25 rows gives 25 entries and row 15
// is entry 14.
std::vector<std::string> lines(const std::string& dump) {
    std::vector<std::string> out;
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(CellShadow, CellGeometryFollowsTheTextArea) {
    struct Case {
        int32_t x, y, left, top;
        int32_t row, col, n;
        CellRect want;
    };
    // Fractional cell sizes are multiplied first and cut to whole pixels afterwards. 1000 / 80 is
    // 12.5, so column 3 starts at 12 + 2 * 12.5 = 37, and two columns span 25 pixels, up to 37 +
    // 25 - 1 = 61. A width cut to 12 beforehand would start at 36.
    const Case cases[] = {
        {640, 350, 0, 0, 1, 1, 1, {0, 0, 7, 13}},
        {640, 350, 0, 0, 24, 80, 1, {632, 322, 639, 335}},
        {640, 350, 0, 0, 1, 1, 3, {0, 0, 23, 13}},
        {800, 600, 0, 0, 25, 80, 1, {790, 576, 799, 599}},
        {600, 350, 20, 0, 1, 1, 1, {20, 0, 26, 13}},    // 7.5 pixels a column
        {600, 350, 20, 0, 1, 2, 1, {27, 0, 33, 13}},
        {1000, 740, 12, 14, 2, 3, 2, {37, 43, 61, 71}},
    };
    for (const auto& c : cases) {
        CellShadow s;
        s.set_text_area(c.x, c.y, c.left, c.top);
        EXPECT_EQ(s.cell_rect(c.row, c.col, c.n), c.want) << c.x << "x" << c.y << " " << c.row << "," << c.col;
    }
    CellShadow g;
    g.set_geometry(10, 24, 0, 0);
    EXPECT_EQ(g.cell_rect(25, 80), (CellRect{790, 576, 799, 599}));
    EXPECT_EQ(g.cell_width(), 10);
    EXPECT_EQ(g.cell_height(), 24);

    g.set_geometry(8, 14, 20, 5);
    EXPECT_EQ(g.cell_at(20, 5), (CellPos{1, 1}));
    EXPECT_EQ(g.cell_at(20 + 639, 5 + 349), (CellPos{25, 80}));
    // 35 - 20 = 15 and 15 / 8 = 1, so the second column; 20 - 5 = 15 and 15 / 14 = 1, so the
    // second row.
    EXPECT_EQ(g.cell_at(35, 20), (CellPos{2, 2}));
    // One pixel past each of the four edges is no cell, and the extreme values must not wrap into
    // the grid when the origin is subtracted.
    for (const auto& p : std::vector<std::array<int32_t, 2>>{{19, 5}, {20, 4}, {660, 5}, {20, 355}, {INT_MIN, INT_MAX}})
        EXPECT_FALSE(g.cell_at(p[0], p[1])) << p[0] << "," << p[1];
}

TEST(CellShadow, TextIsKeptWithItsColoursAndCutAtTheGrid) {
    CellShadow s;
    EXPECT_EQ(s.at(1, 1), (Cell{' ', -1, -1}));  // never written
    s.put_text(15, 3, "MASSIV", 17, 18);
    EXPECT_EQ(s.at(15, 3), (Cell{'M', 17, 18}));
    EXPECT_EQ(s.at(15, 8), (Cell{'V', 17, 18}));
    EXPECT_EQ(s.text(15, 3, 6), "MASSIV");

    s.put_text(2, 78, "ABCDE", 1, 2);    // cut at column 80
    // X and Y fall on columns -1 and 0 and are lost; Z lands on column 1.
    s.put_text(3, -1, "XYZ", 1, 2);      // starts left of the grid
    s.put_text(25, 1, "F1", 4, 7);       // the status line is a row too
    for (const int32_t row : {0, 26, INT_MIN, INT_MAX}) s.put_text(row, 1, "lost", 1, 2);
    // Counting columns from these starts must not overflow back into the grid: row 4 has to read
    // as blank below.
    s.put_text(4, INT_MAX, "lost", 1, 2);
    s.put_text(4, INT_MIN, "lost", 1, 2);
    EXPECT_EQ(s.text(2, 78, 5), "ABC");
    EXPECT_EQ(s.text(3, 1, 2), "Z ");
    EXPECT_EQ(s.text(25, 1, 2), "F1");
    EXPECT_EQ(s.text(4), std::string(80, ' '));
    EXPECT_EQ(s.text(0), "");
    // Reading is cut like writing: of columns -5 to 1 just column 1 exists, so one blank comes
    // back.
    EXPECT_EQ(s.text(1, -5, 7), " ");
    EXPECT_EQ(s.at(0, 1).fg, -1);
    EXPECT_EQ(s.at(1, 81).bg, -1);

    CellShadow px;
    // 20 / 8 = 2 and 59 / 14 = 4 count from 0, which makes column 3 of row 5.
    px.put_text_at_pixel(8 * 2 + 4, 14 * 4 + 3, "J", 7, 8);  // inside cell (5, 3)
    EXPECT_EQ(px.at(5, 3), (Cell{'J', 7, 8}));
    px.put_text_at_pixel(-1, 0, "N", 7, 8);
    EXPECT_EQ(px.dump_cells(), std::string(4, '\n') + "  J\n" + std::string(20, '\n'));
}

TEST(CellShadow, FillClearsTheCellsItCoversCompletely) {
    CellShadow s;  // cells of 8 x 14
    for (int32_t row = 1; row <= 25; ++row) s.put_text(row, 1, std::string(80, 'x'), 1, 2);
    // Cells (2, 2) to (3, 4) are pixels 8..31 x 14..41; the fill reaches
    // into column 5 and row 4 without covering them.
    s.fill_pixels(34, 44, 8, 14, 9);
    for (int32_t row = 1; row <= 5; ++row)
        for (int32_t col = 1; col <= 6; ++col) {
            const bool cleared = row >= 2 && row <= 3 && col >= 2 && col <= 4;
            // A cleared cell takes the fill colour as both foreground and background.
            EXPECT_EQ(s.at(row, col), cleared ? (Cell{' ', 9, 9}) : (Cell{'x', 1, 2})) << row << "," << col;
        }
    // The distance between these corners does not fit in an int32_t, so the fill has to be clipped
    // to the grid without computing it in that type.
    s.fill_pixels(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 7);
    EXPECT_EQ(s.at(25, 80), (Cell{' ', 7, 7}));
    EXPECT_EQ(s.text(12), std::string(80, ' '));
}

TEST(CellShadow, CopiedCellsMoveLikeTheirImage) {
    CellShadow s;
    s.put_text(3, 10, "Heizung", 17, 18);
    // Source row and column come first, then height and width in cells, then the target row and
    // column.
    s.copy_cells(3, 10, 1, 7, 2, 10);
    EXPECT_EQ(s.text(2, 10, 7), "Heizung");
    EXPECT_EQ(s.at(2, 10).bg, 18);
    EXPECT_EQ(s.text(3, 10, 7), "Heizung");
    s.copy_cells(3, 10, 1, 7, 3, 76);  // cut at the right edge
    EXPECT_EQ(s.text(3, 76, 5), "Heizu");
    // Nothing is checked afterwards: the call just has to return, with a source larger than the
    // grid and a target far outside it.
    s.copy_cells(3, 10, 100, 100, INT_MIN, INT_MAX);
}

TEST(CellShadow, DumpShowsTheRowsAsTheTerminalFontDraws) {
    CellShadow s;
    s.put_text(1, 1, "\xC9\xCD\xCD\xBB", 11, 2);
    s.put_text(2, 1, "\xBA W\x84rmeschutz \x01   ", 1, 2);
    s.put_text(25, 2, "HILFE=F1", 1, 2);
    const auto d = lines(s.dump_cells());
    ASSERT_EQ(d.size(), 25u);
    EXPECT_EQ(d[0], "╔══╗");
    EXPECT_EQ(d[1], "║ Wärmeschutz ☺");  // trailing blanks dropped
    EXPECT_EQ(d[2], "");
    EXPECT_EQ(d[24], " HILFE=F1");
}

TEST(Screen, CreatedScreenHoldsSurfaceAndShadow) {
    EXPECT_EQ(screen_create(0, 350), nullptr);
    EXPECT_EQ(screen_create(640, k_max_surface_side + 1), nullptr);
    Screen* s = screen_create(640, 350);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(screen(), s);
    EXPECT_EQ(surface(), &s->surface);
    EXPECT_EQ(cell_shadow(), &s->cells);
    EXPECT_EQ(surface()->width(), 640);
    EXPECT_EQ(surface()->height(), 350);
    EXPECT_EQ(cell_shadow()->cell_rect(24, 80), (CellRect{632, 322, 639, 335}));
    EXPECT_EQ(screen_create(-1, -1), nullptr);
    EXPECT_EQ(screen(), s);  // a refused size keeps the screen

    cell_shadow()->put_text(15, 3, "M", 17, 18);
    EXPECT_EQ(lines(dump_cells())[14], "  M");
    // After this s points to a destroyed screen; the accessors return null and the dump is empty,
    // not 25 blank rows.
    screen_destroy();
    EXPECT_EQ(surface(), nullptr);
    EXPECT_EQ(cell_shadow(), nullptr);
    EXPECT_EQ(dump_cells(), "");
}

}  // namespace
