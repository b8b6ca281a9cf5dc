/*
 * Checks that the metafile reader splits a file into records by opcode, marks unreadable data
 * without losing its place, and tells a complete end from a cut one or a missing head. Most cases
 * parse fixture texts in memory and compare opcodes, statuses and values. The last test writes a
 * file through the plot interface and reads it back, which ties the reader to the writer's format.
 */
#include "framework/plot/metread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/plot/mplot.h"
#include "plot_fixture.h"

namespace {

using plottest::PlotTest;

std::string fixture(const std::string& name) {
    return testfiles::slurp(std::filesystem::path(SKD_FIXTURES) / "plot" / name);
}

std::vector<int32_t> opcodes(const Metafile& m) {
    std::vector<int32_t> v;
    for (const MetaRecord& r : m.records) v.push_back(r.opcode);
    return v;
}

// The records Metini puts in front of a drawing; the fixtures begin with them too. The first
// record of the drawing itself therefore has index 6, which the fixed indices below rely on.
const std::vector<int32_t> kStart{1, 2, 91, 9, 13, 14};

std::vector<int32_t> start_and(std::vector<int32_t> more) {
    std::vector<int32_t> v = kStart;
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

TEST(MetafileReaderTest, RecordsTakeTheLinesOfTheirOpcode) {
    struct Case {
        std::string file;
        std::vector<int32_t> ops;
        MetaEnd end;
    };
    const std::vector<Case> cases{
        {"end67.met", start_and({4, 6, 67}), MetaEnd::complete},
        {"inner67.met", start_and({4, 67, 6, 140, 6}), MetaEnd::complete},
        {"opcode0.met", start_and({0, 4, 6}), MetaEnd::complete},
        {"text137.met", start_and({4, 8, 4}), MetaEnd::complete},
        {"arcline.met", start_and({15, 5}), MetaEnd::complete},
        {"truncated.met", start_and({4, 6}), MetaEnd::truncated},
    };
    for (const Case& c : cases) {
        Metafile m;
        metafile_parse(fixture(c.file), m);
        EXPECT_EQ(opcodes(m), c.ops) << c.file;
        EXPECT_EQ(m.end, c.end) << c.file;
        for (const MetaRecord& r : m.records) EXPECT_EQ(r.status, MetaStatus::ok) << c.file << " line " << r.line;
    }
    Metafile m;
    metafile_parse(fixture("inner67.met"), m);
    EXPECT_EQ(m.records.back().v[1], 100.0F);
    EXPECT_EQ(m.records[9].number, 4);  // the colour after the 67
    metafile_parse(fixture("text137.met"), m);
    EXPECT_EQ(m.records[7].number, 137);
    EXPECT_EQ(m.records[7].text.size(), 137U);
    EXPECT_EQ(m.records[7].text.back(), 'E');
    metafile_parse(fixture("truncated.met"), m);
    // The opcode whose data line is missing is reported here and gets no record, so the list above
    // ends with the 6 before it.
    EXPECT_EQ(m.truncated_opcode, 4);
    metafile_parse("ANFANG METAFILE\r\n", m);
    EXPECT_EQ(m.end, MetaEnd::no_header);
}

TEST(MetafileReaderTest, UnreadableNumbersSpoilOnlyTheirRecord) {
    Metafile m;
    metafile_parse(fixture("junk.met"), m);
    // A line that is no opcode is counted and skipped without a record. The end is still complete,
    // although the painter returns 1 for this file.
    EXPECT_EQ(m.bad_opcode_lines, 1);  // "xyz"
    EXPECT_EQ(m.end, MetaEnd::complete);
    const std::vector<int32_t> ops = start_and({4, 4, 6, 6, 8, 8, 77, 4, 13, 6});
    // An ASSERT, because the checks below index up to record 15.
    ASSERT_EQ(opcodes(m), ops);
    const auto& r = m.records;
    std::vector<MetaStatus> got;
    for (std::size_t i = kStart.size(); i < r.size(); ++i) got.push_back(r[i].status);
    const MetaStatus ok = MetaStatus::ok, bad = MetaStatus::unreadable;
    // nan, inf and 1e39 are no numbers of a drawing; "abc" none at all.
    EXPECT_EQ(got, (std::vector<MetaStatus>{bad, bad, bad, bad, ok, ok, ok, ok, bad, ok}));
    EXPECT_EQ(r[10].text, "kurz");     // a count beyond the text counts the text
    EXPECT_EQ(r[11].text, "");         // a negative count counts nothing
    EXPECT_EQ(r[13].v[0], 5.0F);       // "+5."
    EXPECT_EQ(r[15].count, 2);         // further numbers are passed over
    // Lines beyond the bound are cut; a CR alone is data.
    metafile_parse("ANFANG METAFILE\n0 0\n 8\n 5\r\n" + std::string(10000, 'a') + "\n 4\n1 2", m);
    ASSERT_EQ(opcodes(m), (std::vector<int32_t>{8, 4}));
    EXPECT_EQ(m.records[0].text, "aaaaa");
}

TEST_F(PlotTest, WhatTheInterfaceWritesTheReaderReadsBack) {
    Metini(11, "bild.met", 8, 0.0F, 0.0F, 0.0F, 0.0F);
    Mmove(10.0F, 20.0F);
    Mplot(30.5F, 40.25F);
    Mcplot(std::string(137, 'x'), 137, 0.0F, "", 0);
    Mcirc(2.0F, 50.0F, 60.0F, 5.0F, 6.0F, 0.0F, 3.1415927F, 0.0F);
    Msetfa(12);
    Msetfe();
    // The file is read only after Metend has finished it; Metend itself adds no record, as the
    // list ends with the 67 of Msetfe.
    Metend();
    Metafile m;
    ASSERT_EQ(metafile_read("bild.met", m), 0);
    EXPECT_EQ(m.end, MetaEnd::complete);
    EXPECT_EQ(opcodes(m), start_and({4, 6, 8, 15, 140, 67}));
    EXPECT_EQ(m.records[7].v[0], 30.5F);
    EXPECT_EQ(m.records[7].v[1], 40.25F);
    EXPECT_EQ(m.records[8].number, 137);
    EXPECT_EQ(m.records[9].count, 8);
    // The file holds numbers as rounded text: 3.1415927 comes back as 3.141593, whereas 30.5 and
    // 40.25 return exactly.
    EXPECT_EQ(m.records[9].v[6], 3.141593F);
    EXPECT_EQ(m.records[10].number, 12);
    EXPECT_NE(metafile_read("fehlt.met", m), 0);
}

}  // namespace
