// The authored output masks as data: what the pages draw over them.
#include "form_fixture.h"

namespace formsheet_test {
namespace {

// The mask lines leave room where a mark or an index text stands on them,
// and lines 10 to 19 of the notes of sheet 4 of the notes keep their last two characters blank (they
// would end 2 mm past the page).
TEST(AuthoredMasks, TextsLeaveRoomForMarksAndIndexTexts) {
    const auto masks = authored_masks();
    const double s = 240.0 / 170.0;
    struct Room {
        int32_t mask, line;
        double x0, cell;   // where the line starts, its character width
        double from, to;   // what the mark covers, in millimetres
        const char* what;
    };
    const double notes = 82.0 / 67.0, narrow = 70.0 / 67.0, formula = 69.0 / 49.0;
    const Room rooms[] = {
        {298, 1, 1.0, 76.0 / 56.0, 1.0, 2.0, "298.6"},
        {298, 3, 1.0, formula, 14.5, 14.5 + 9.0 / s, "first root sign"},
        {298, 3, 1.0, formula, 40.5, 40.5 + 33.0 / s, "second root sign"},
        {298, 3, 1.0, formula, 2.5, 3.5, "index after k"},
        // sheet 1
        {403, 4, 11.0, 72.0 / 50.0, 12.5, 13.7, "index"},
        {413, 2, 6.5 + 62.0 * 156.0 / 155.0, 156.0 / 155.0, 72.926, 73.926, "exponent"},
        {414, 1, 6.5, 31.5 / 33.0, 29.41, 30.41, "exponent"},
        // sheets 2 and 3
        {502, 2, 83.0, 35.0 / 22.0, 103.7, 105.3, "index"},
        {502, 12, 83.0, 35.0 / 22.0, 103.7, 105.3, "index"},
        {502, 21, 1.0, 78.0 / 55.0, 13.8, 15.2, "index"},
        {600, 14, 64.0, 1.5, 65.6, 73.6, "index"},
        {600, 16, 64.0, 1.5, 65.6, 67.2, "index"},
        {700, 6, 97.0, 7.0 / 3.0, 99.5, 100.7, "index"},
        {700, 7, 97.0, 7.0 / 3.0, 99.5, 100.7, "index"},
        {800, 13, 147.0, 1.6, 149.0, 150.2, "index"},
        {801, 1, 3.0, 44.0 / 33.0, 4.5, 5.7, "index"},
        {801, 2, 3.0, 44.0 / 33.0, 4.5, 5.7, "index"},
        {801, 4, 3.0, 44.0 / 33.0, 4.5, 5.7, "index"},
        {801, 6, 3.0, 44.0 / 33.0, 4.5, 5.7, "index"},
        {801, 8, 3.0, 44.0 / 33.0, 4.5, 5.7, "index"},
        {801, 10, 3.0, 44.0 / 33.0, 4.5, 5.7, "index"},
        // sheets 4 and 5
        {201, 11, 75.0, 1.6, 76.7, 77.7, "index"},
        {201, 12, 94.0, 1.6, 108.4, 109.4, "index"},
        {201, 13, 132.0, 1.8, 141.0, 141.8, "index"},
        {204, 5, 13.0, 39.0 / 27.0, 43.9, 43.9 + 1.4444, "mark 204.19"},
        {204, 20, 110.5, 12.0 / 8.0, 112.0, 113.0, "index"},
        {204, 23, 95.0, 17.64 / 13.0, 104.5, 105.5, "index"},
        {299, 10, 90.0, notes, 114.4, 115.62, "index"},
        {299, 12, 90.0, notes, 115.5, 116.72, "index"},
        {299, 18, 90.0, narrow, 112.5, 113.72, "index"},
        {299, 18, 90.0, narrow, 127.5 - 0.25 / s, 127.5 + 2.5 / s, "eta sign"},
        {299, 18, 90.0, narrow, 129.2, 130.42, "index of eta"},
        {299, 19, 90.0, notes, 131.5 - 0.25 / s, 131.5 + 2.5 / s, "eta sign"},
        {299, 19, 90.0, notes, 133.3, 134.52, "index of eta"},
    };
    for (const Room& r : rooms) {
        const std::string& line = masks.at(r.mask).at(static_cast<std::size_t>(r.line - 1));
        for (int32_t c = 1; c <= static_cast<int32_t>(line.size()); ++c) {
            const double left = r.x0 + (c - 1) * r.cell, right = left + r.cell;
            if (left < r.to - 0.25 && right > r.from + 0.25) {
                EXPECT_EQ(line[static_cast<std::size_t>(c - 1)], ' ')
                    << r.mask << "." << r.line << " column " << c << " under the " << r.what;
            }
        }
    }
    for (int32_t l = 10; l <= 19; ++l) EXPECT_LE(masks.at(299).at(static_cast<std::size_t>(l - 1)).size(), 65u) << l;
    EXPECT_EQ(masks.at(298).at(0).substr(0, 1), " ");
}

}  // namespace
}  // namespace formsheet_test
