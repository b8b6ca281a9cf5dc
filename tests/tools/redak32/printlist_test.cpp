// The print list as the editor stand-in reads it: control records, drawing
// names and text lines.
#include <gtest/gtest.h>

#include "tools/redak32/printlist.h"

namespace {

TEST(PrintList, ControlRecordsReadTheirFourColumns) {
    struct Case {
        const char* line;
        bool reads;
        int32_t mode, value, length;
        const char* text;
    };
    const Case cases[] = {
        {"\\  12   6   1 ", true, 12, 6, 1, " "},
        {"\\  25   3  11zeichnu.102", true, 25, 3, 11, "zeichnu.102"},
        // A length beyond the line takes the rest; none for 0 or less.
        {"\\  25   3 999zeichnu.102", true, 25, 3, 999, "zeichnu.102"},
        {"\\  25   3  -5zeichnu.102", true, 25, 3, -5, ""},
        {"\\  25   3   4zeichnu.102", true, 25, 3, 4, "zeic"},
        // Blank columns read as 0, as a formatted read takes them.
        {"\\  30       1 ", true, 30, 0, 1, " "},
        {"\\  -1   0   0", true, -1, 0, 0, ""},
        {"\\  2x   0   0 ", false, 0, 0, 0, ""},
        {"\\  25 abc  11zeichnu.102", false, 0, 0, 0, ""},
        {"\\  25   3  1", false, 0, 0, 0, ""},   // shorter than its columns
        {"\\", false, 0, 0, 0, ""},
        {"Text", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const std::optional<ControlRecord> r = read_control_record(c.line);
        ASSERT_EQ(r.has_value(), c.reads) << c.line;
        if (!r) continue;
        EXPECT_EQ(r->mode, c.mode) << c.line;
        EXPECT_EQ(r->value, c.value) << c.line;
        EXPECT_EQ(r->length, c.length) << c.line;
        EXPECT_EQ(r->text, c.text) << c.line;
    }
}

TEST(PrintList, OnlyPlainNamesOpenBesideTheList) {
    for (const char* good : {"zeichnu.102", "A", "ZEICHNU.999", "abcdefgh.ijk"}) EXPECT_TRUE(plain_file_name(good)) << good;
    for (const char* bad : {"", "../zeichnu.1", "..", "a/b", "a\\b", "C:zeichnu", "abcdefghi.jkl", "zeich\tnu"})
        EXPECT_FALSE(plain_file_name(bad)) << bad;
}

TEST(PrintList, ItemsKeepTheListOrder) {
    // CR LF and LF lines, the last without an end; a refused name and an
    // unreadable record are kept at their place, other records passed over.
    const PrintList list = read_print_list(
        "\\  12   6   1 \r\n\\  25   3  11zeichnu.102\r\nErste Zeile\n\n\\  25   3  11../etc/pass\r\n"
        "\\  x5   3  11zeichnu.103\r\n\\  25   3  13zeichnu.104  \r\n\\   2   0   1 \r\nLetzte");
    struct Want {
        PrintItem::Kind kind;
        int32_t line;
        const char* text;
    };
    const Want want[] = {
        {PrintItem::Kind::drawing, 2, "zeichnu.102"},  {PrintItem::Kind::text, 3, "Erste Zeile"},
        {PrintItem::Kind::text, 4, ""},                {PrintItem::Kind::bad_name, 5, "../etc/pass"},
        {PrintItem::Kind::bad_record, 6, "\\  x5   3  11zeichnu.103"},
        {PrintItem::Kind::drawing, 7, "zeichnu.104"},  {PrintItem::Kind::text, 9, "Letzte"},
    };
    ASSERT_EQ(list.items.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(list.items[i].kind, want[i].kind) << i;
        EXPECT_EQ(list.items[i].line, want[i].line) << i;
        EXPECT_EQ(list.items[i].text, want[i].text) << i;
    }
    EXPECT_EQ(list.passed_over, 2);
    EXPECT_TRUE(read_print_list("").items.empty());
}

}  // namespace
