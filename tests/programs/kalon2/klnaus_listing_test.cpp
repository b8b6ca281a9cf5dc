// The masks of the result listing in the installed KLNAUS.MSK: each is
// there, no line is longer than the 66 characters the listing prints, and
// the columns the listing writes values into are free (a range that runs to
// column 80 leaves nothing of the mask behind its start).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kaloa_fixture.h"

namespace kaloa_test {
namespace {

TEST_F(KaloaTest, ListingMasksLeaveTheirValueColumnsFree) {
    struct Free {
        int32_t mask, line, col, width;  // width 0: to column 80
    };
    std::vector<Free> free{
        {135, 2, 25, 0}, {135, 11, 22, 8}, {135, 11, 56, 8}, {135, 12, 15, 6}, {135, 12, 36, 6}, {135, 12, 58, 6},
        {14, 6, 22, 0},  {15, 5, 45, 9},   {20, 8, 10, 5},   {130, 2, 39, 0},  {130, 8, 21, 5},  {130, 8, 58, 5},
        {130, 9, 21, 3}, {130, 9, 58, 3},  {130, 10, 21, 4}, {130, 20, 17, 6}, {131, 10, 20, 9}, {131, 23, 20, 9},
        {131, 23, 55, 9},
    };
    for (int32_t l = 7; l <= 17; ++l) free.push_back({14, l, 45, 9});
    for (int32_t l : {1, 2, 6}) {
        for (const auto& [c, w] : {std::pair{17, 7}, {35, 1}, {47, 7}}) free.push_back({15, l, c, w});
    }
    for (int32_t l : {6, 7, 13}) {
        for (const auto& [c, w] : {std::pair{20, 5}, {34, 5}, {53, 5}}) free.push_back({20, l, c, w});
    }
    for (const auto& [c, w] : {std::pair{1, 2}, {6, 23}, {38, 5}, {53, 2}, {57, 5}}) free.push_back({20, 19, c, w});
    for (int32_t l = 1; l <= 7; ++l) free.push_back({131, l, 50, 6});

    for (const int32_t m : {14, 15, 20, 114, 130, 131, 135}) {
        SCOPED_TRACE("mask " + std::to_string(m));
        ASSERT_EQ(rdmsk(Text<12>("KLNAUS.MSK"), m), rdmsk_ok);
        for (int32_t l = 1; l <= 24; ++l) {
            const std::string t = rstrip(msktxt(l).str());
            EXPECT_LE(t.size(), 66u) << "line " << l << ": " << t;
        }
        for (const Free& f : free) {
            if (f.mask != m) continue;
            const std::string t = msktxt(f.line).str();
            const std::size_t w = f.width == 0 ? 81 - static_cast<std::size_t>(f.col) : static_cast<std::size_t>(f.width);
            EXPECT_EQ(t.substr(static_cast<std::size_t>(f.col - 1), w).find_first_not_of(' '), std::string::npos)
                << "line " << f.line << " column " << f.col << ": " << t;
        }
    }
    // The method verdicts follow the lines the input listing reads.
    ASSERT_EQ(rdmsk(Text<12>("KLNAUS.MSK"), 114), rdmsk_ok);
    for (int32_t l = 8; l <= 11; ++l) EXPECT_NE(rstrip(msktxt(l).str()), "") << l;
    // The summer check's kind texts fit their 12 columns.
    ASSERT_EQ(rdmsk(Text<12>("KLNAUS.MSK"), 135), rdmsk_ok);
    for (int32_t l = 7; l <= 10; ++l) EXPECT_LE(rstrip(msktxt(l).str()).size(), 12u) << l;
    EXPECT_EQ(missing_masks_, 0);
}

}  // namespace
}  // namespace kaloa_test
