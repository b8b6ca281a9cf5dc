/*
 * Runs whole write and read statements against a unit backed by a record file in memory, then
 * checks the bytes or values and the status codes. Both tests use unit 10, so each attaches it
 * first and closes it at the end.
 */
#include "framework/files/fmtio.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<RecordFile> memory_text(std::string_view text) {
    std::unique_ptr<RecordFile> f;
    EXPECT_EQ(RecordFile::open_memory(std::vector<uint8_t>(text.begin(), text.end()), Form::Formatted,
                                      Access::Sequential, 0, f),
              0);
    return f;
}

TEST(FormattedUnits, WriteStatementsPutTheirLinesWithCrLf) {
    ASSERT_EQ(attach_unit(10, memory_text("")), 0);
    EXPECT_EQ(write_fmt(10, "('\\',I4,I4,I4,A)", 1, 2, 5, std::string_view("Titel")), 0);
    EXPECT_EQ(write_fmt(10, "(I4,/,I4)", 7, 8), 0);
    EXPECT_EQ(write_fmt(10, "(I4)", 1.5f), iostat::bad_field);
    const auto* bytes = find_unit(10)->memory_bytes();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "\\   1   2   5Titel\r\n   7\r\n   8\r\n");
    close_unit(10);
}

TEST(FormattedUnits, ReadStatementsTakeLinesAndReportEndAndBadFields) {
    ASSERT_EQ(attach_unit(10, memory_text("  12 3.5\r\nABCDEFGH\nxx\n")), 0);
    int32_t n = 0;
    float x = 0;
    Text<4> t;
    EXPECT_EQ(read_fmt(10, "(I4,F4.1)", n, x), 0);
    EXPECT_EQ(n, 12);
    EXPECT_FLOAT_EQ(x, 3.5f);
    EXPECT_EQ(read_fmt(10, "(A4)", t), 0);
    EXPECT_EQ(t, "ABCD");
    EXPECT_EQ(read_fmt(10, "(I2)", n), iostat::bad_field);
    // The failed read above has used up the line xx, so nothing is left.
    EXPECT_EQ(read_fmt(10, "(I2)", n), iostat::end_of_file);
    // A bad layout is reported as such even though the unit is at its end.
    EXPECT_EQ(read_fmt(10, "(Q2)", n), iostat::bad_field);
    EXPECT_EQ(read_fmt(11, "(I2)", n), iostat::unit_not_open);
    close_unit(10);
}

}  // namespace
