// The print mask file KLNAUS.MSK as the build installs it: every mask the
// input listing reads is there, and its texts leave free the columns that
// the listing writes values or other texts into.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/units.h"
#include "framework/screen/rdmsk.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

const fs::path kMaskFile = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W" / "KLNAUS.MSK";

TEST(KlnausMasks, ValueColumnsAreFree) {
    testfiles::ScratchDrive drive;
    fs::copy_file(kMaskFile, drive.root() / "KLNAUS.MSK");
    int32_t missing = 0;
    RdmskHooks reader;
    reader.wait_event = [&] { ++missing; };
    set_rdmsk_hooks(std::move(reader));

    struct Free {
        int32_t mask, line, col, width;
    };
    std::vector<Free> free{
        {10, 1, 29, 52},
        {11, 6, 17, 6},  {11, 7, 17, 6},  {11, 8, 17, 7},  {11, 15, 17, 7}, {11, 15, 31, 50}, {11, 16, 17, 7},
        {11, 18, 43, 2}, {11, 18, 50, 2}, {11, 19, 17, 7}, {11, 20, 16, 8}, {11, 20, 31, 50},
        {13, 6, 45, 36}, {13, 12, 8, 73}, {13, 13, 8, 73}, {13, 17, 13, 8}, {13, 18, 13, 8}, {13, 19, 13, 8},
        // The sketch: its number in the title, the degree signs in the axis heads.
        {22, 1, 37, 44}, {22, 9, 7, 1}, {22, 11, 2, 1},
        {30, 2, 36, 2},  {30, 2, 57, 2},  {30, 9, 15, 6},  {30, 9, 25, 56}, {30, 12, 16, 65},
        {50, 3, 28, 2},  {50, 3, 35, 2},  {50, 3, 53, 8},  {50, 4, 17, 7},  {50, 4, 54, 7},
        {111, 5, 8, 73},
        {113, 2, 17, 7}, {113, 2, 31, 50}, {113, 5, 17, 7}, {113, 5, 31, 50}, {113, 10, 9, 2}, {113, 11, 15, 2},
        {114, 1, 17, 7}, {114, 2, 17, 7},  {114, 4, 22, 6}, {114, 4, 53, 6},
        {120, 4, 39, 3}, {120, 4, 56, 8},  {120, 5, 32, 14},
    };
    // Texts placed at a column: types and classes of the surfaces, codes of
    // the area-sheet rows, the value lines of the inserts (also placed from
    // column 38, so they end by column 29).
    for (int32_t l = 1; l <= 10; ++l) free.push_back({12, l, 8, 73});
    for (int32_t l : {11, 12, 13, 14, 15, 16, 17, 18, 23}) free.push_back({12, l, 4, 77});
    for (int32_t l : {20, 21, 22}) free.push_back({12, l, 7, 74});
    for (int32_t l = 11; l <= 14; ++l) free.push_back({120, l, 8, 73});
    for (int32_t l = 5; l <= 8; ++l) {
        free.push_back({30, l, 15, 6});
        free.push_back({30, l, 30, 51});
    }
    for (int32_t l = 2; l <= 5; ++l) free.push_back({132, l, 33, 8});

    for (const Free& f : free) {
        SCOPED_TRACE("mask " + std::to_string(f.mask) + " line " + std::to_string(f.line));
        ASSERT_EQ(rdmsk(Text<12>("KLNAUS.MSK"), f.mask), rdmsk_ok);
        const Text<80> line = msktxt(f.line);
        EXPECT_EQ(text_trim_right(line.slice(f.col, f.col + f.width - 1)), "") << line.view();
    }
    for (int32_t m : {22, 40, 112, 123}) EXPECT_EQ(rdmsk(Text<12>("KLNAUS.MSK"), m), rdmsk_ok) << m;
    EXPECT_EQ(missing, 0);
    close_all_units();
    set_rdmsk_hooks({});
}

}  // namespace
