// The record layer: byte-exact framing of the three file kinds, the reader's
// checks, the opening rules and the item packing.
#include "framework/files/recfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/fsys.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::string_view_literals;

namespace {

// Reads past the record layer, so the tests see the bytes on the disk and not what a reader makes
// of them.
Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what was there, which lets one test lay several damaged files under the same name.
void write_file(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// n bytes 0, 1, 2, ... (mod 251), so that a shifted segment shows.
Bytes pattern(std::size_t n, uint8_t seed = 0) {
    Bytes b(n);
    // With 251 the pattern does not fall in step with segments of 128 bytes: byte 256 is 5, where
    // a plain byte count would be back at 0 and a swapped segment would go unnoticed.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i + seed) % 251);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Frames data with the same count byte in front and behind. The byte is given by the caller, as it
// can also say that more segments follow.
Bytes seg(uint8_t len_byte, const Bytes& data) { return cat({{len_byte}, data, {len_byte}}); }

// Cuts out n bytes without a check, so from + n must lie within b.
Bytes slice(const Bytes& b, std::size_t from, std::size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// Gives each test a folder of its own and two ways to a RecordFile, on the disk and in memory, so
// the same checks can run on both.
class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process number and test name are both part of the folder name, so test programs running
        // side by side do not clear each other's files.
        dir_ = fs::path(::testing::TempDir()) /
               ("recfile_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // A test may leave files or folders without write permission, and these could not be
        // removed. The top folder comes first because it must be readable before it can be walked
        // through. Errors go into ec, so cleaning up does not throw.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // For opens that are expected to succeed: on failure the pointer stays empty and the test
    // would run into it. Tests of a refusal call RecordFile::open themselves and look at the
    // status.
    std::unique_ptr<RecordFile> open(const fs::path& p, OpenStatus st, Form form, Access acc, int32_t reclen = 0) {
        std::unique_ptr<RecordFile> f;
        EXPECT_EQ(RecordFile::open(p, st, form, acc, reclen, f), iostat::ok) << p;
        return f;
    }
    std::unique_ptr<RecordFile> memory(const Bytes& b, Form form, Access acc, int32_t reclen = 0) {
        std::unique_ptr<RecordFile> f;
        EXPECT_EQ(RecordFile::open_memory(b, form, acc, reclen, f), iostat::ok);
        return f;
    }

    fs::path dir_;
};

// ------------------------------------------------- unformatted sequential

TEST_F(RecordFileTest, UnformattedRecordsAreFramedByteExact) {
    // The sizes lie around the segment limit of 128 bytes, where the framing changes: none, a few,
    // exactly one segment, one byte more, and two full segments.
    const Bytes d5 = text_bytes("HALLO"), d128 = pattern(128), d129 = pattern(129), d256 = pattern(256, 7);
    struct Case {
        Bytes data;
        Bytes framed;
    };
    // An unformatted file is 0x4B, the records, then 0x82. A segment holds up to 128 bytes between
    // two equal count bytes, and 0x81 marks a full segment with more to come. So 129 bytes become
    // 0x81, 128 bytes, 0x81, then 0x01, one byte, 0x01. An empty record still takes two bytes,
    // 0x00 twice.
    const std::vector<Case> cases = {
        {{}, {0x00, 0x00}},
        {d5, {0x05, 'H', 'A', 'L', 'L', 'O', 0x05}},
        {d128, seg(0x80, d128)},  // one full segment keeps its count
        {d129, cat({seg(0x81, slice(d129, 0, 128)), seg(0x01, slice(d129, 128, 1))})},
        {d256, cat({seg(0x81, slice(d256, 0, 128)), seg(0x80, slice(d256, 128, 128))})},
    };
    for (const auto& c : cases) {
        const fs::path p = dir_ / "seq";
        // The status New refuses an existing file, so the one from the case before has to go.
        fs::remove(p);
        auto f = open(p, OpenStatus::New, Form::Unformatted, Access::Sequential);
        ASSERT_EQ(f->write_record(c.data), iostat::ok);
        ASSERT_EQ(f->close(), iostat::ok);
        // The end mark 0x82 is here because the file was closed; while records are being written
        // it is missing.
        EXPECT_EQ(read_file(p), cat({{0x4B}, c.framed, {0x82}})) << "record of " << c.data.size() << " bytes";

        f = open(p, OpenStatus::Old, Form::Unformatted, Access::Sequential);
        Bytes back;
        ASSERT_EQ(f->read_record(back), iostat::ok);
        EXPECT_EQ(back, c.data);
        EXPECT_EQ(f->read_record(back), iostat::end_of_file);
    }
}

TEST_F(RecordFileTest, RecordSizeFollowsTheSegmentRule) {
    std::unique_ptr<RecordFile> f = memory({}, Form::Unformatted, Access::Sequential);
    std::size_t expected = 1;  // the header byte
    std::vector<std::size_t> sizes;
    // Up to 700 bytes a record passes through one to six segments, so each change in their number
    // is met.
    for (std::size_t n = 0; n <= 700; n += 1) sizes.push_back(n);
    for (std::size_t n : sizes) {
        ASSERT_EQ(f->write_record(pattern(n)), iostat::ok);
        // Rounded up to whole segments, but at least one: 0 bytes take 2, 128 take 130 and 129
        // take 133, as the second segment brings two more count bytes. The end mark does not count
        // yet, because nothing has ended the writing.
        const std::size_t segments = std::max<std::size_t>(1, (n + 127) / 128);
        expected += n + 2 * segments;
        ASSERT_EQ(f->memory_bytes()->size(), expected) << n;
    }
    ASSERT_EQ(f->rewind(), iostat::ok);
    Bytes back;
    for (std::size_t n : sizes) {
        ASSERT_EQ(f->read_record(back), iostat::ok);
        ASSERT_EQ(back, pattern(n));
    }
    // After the last record only the end mark is left, and that already counts as the end, before
    // a read has failed.
    EXPECT_TRUE(f->at_end());
    EXPECT_EQ(f->read_record(back), iostat::end_of_file);
}

// The end mark is put off until the writing stops, so records written one after another simply
// follow each other. Rewinding, reading and closing each bring it out.
TEST_F(RecordFileTest, EndMarkIsWrittenOnRewindAndOnReadingAgain) {
    const Bytes r1 = {0x01, 'a', 0x01}, r2 = {0x02, 'b', 'c', 0x02};
    auto f = memory({}, Form::Unformatted, Access::Sequential);
    ASSERT_EQ(f->write_record(text_bytes("a")), iostat::ok);
    ASSERT_EQ(f->write_record(text_bytes("bc")), iostat::ok);
    EXPECT_EQ(*f->memory_bytes(), cat({{0x4B}, r1, r2}));  // no end mark while being written
    ASSERT_EQ(f->rewind(), iostat::ok);
    EXPECT_EQ(*f->memory_bytes(), cat({{0x4B}, r1, r2, {0x82}}));

    // Reading again right after a write: the end mark goes out and ends the read.
    auto g = memory({}, Form::Unformatted, Access::Sequential);
    ASSERT_EQ(g->write_record(text_bytes("a")), iostat::ok);
    Bytes back;
    // The position is behind the record just written, so there is nothing to read; the record
    // itself is reached again by rewinding.
    EXPECT_EQ(g->read_record(back), iostat::end_of_file);
    EXPECT_EQ(*g->memory_bytes(), cat({{0x4B}, r1, {0x82}}));
    // A write after that end of file replaces the end mark.
    ASSERT_EQ(g->write_record(text_bytes("bc")), iostat::ok);
    EXPECT_EQ(*g->memory_bytes(), cat({{0x4B}, r1, r2}));
}

TEST_F(RecordFileTest, WritingAfterReadingCutsTheFile) {
    const fs::path p = dir_ / "work";
    const Bytes r1 = {0x01, '1', 0x01}, r2 = {0x01, '2', 0x01}, r3 = {0x01, '3', 0x01};
    write_file(p, cat({{0x4B}, r1, r2, r3, {0x82}}));

    // Two reads leave the position behind record 2. The write starts there, so record 3 and the
    // old end mark are lost and closing sets a new mark.
    auto f = open(p, OpenStatus::Old, Form::Unformatted, Access::Sequential);
    Bytes back;
    ASSERT_EQ(f->read_record(back), iostat::ok);
    ASSERT_EQ(f->read_record(back), iostat::ok);
    ASSERT_EQ(f->write_record(text_bytes("N")), iostat::ok);
    ASSERT_EQ(f->close(), iostat::ok);
    EXPECT_EQ(read_file(p), cat({{0x4B}, r1, r2, {0x01, 'N', 0x01}, {0x82}}));

    // Writing right after opening replaces every record.
    f = open(p, OpenStatus::Unknown, Form::Unformatted, Access::Sequential);
    // The position after opening is the start, and status Unknown does not change that. To keep
    // the records they must be read first or the file opened with Append.
    ASSERT_EQ(f->write_record(text_bytes("X")), iostat::ok);
    ASSERT_EQ(f->close(), iostat::ok);
    EXPECT_EQ(read_file(p), (Bytes{0x4B, 0x01, 'X', 0x01, 0x82}));
}

TEST_F(RecordFileTest, OpeningAndClosingWithoutWritingLeavesTheFile) {
    const fs::path fresh = dir_ / "fresh", old = dir_ / "old";
    // The header byte goes out with the first record, so a file that is created and closed unused
    // stays at 0 bytes.
    auto f = open(fresh, OpenStatus::New, Form::Unformatted, Access::Sequential);
    ASSERT_EQ(f->close(), iostat::ok);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(fs::file_size(fresh), 0u);

    const Bytes unmarked = {0x4B, 0x01, 'a', 0x01};  // left by a program that did not end normally
    write_file(old, unmarked);
    f = open(old, OpenStatus::Old, Form::Unformatted, Access::Sequential);
    Bytes back;
    ASSERT_EQ(f->read_record(back), iostat::ok);
    // A missing end mark is no error: the end of the file right after a whole record ends the
    // reading in the same way. Closing must not add the mark, as nothing was written.
    EXPECT_EQ(f->read_record(back), iostat::end_of_file);
    ASSERT_EQ(f->close(), iostat::ok);
    EXPECT_EQ(read_file(old), unmarked);
}

TEST_F(RecordFileTest, AppendGoesOnBeforeTheEndMark) {
    const fs::path p = dir_ / "app";
    write_file(p, {0x4B, 0x01, 'a', 0x01, 0x82});
    auto f = open(p, OpenStatus::Old, Form::Unformatted, Access::Append);
    // The new record takes the place of 0x82, and the mark follows again at closing. Written
    // behind the mark, the record would be out of a reader's sight.
    ASSERT_EQ(f->write_record(text_bytes("b")), iostat::ok);
    ASSERT_EQ(f->close(), iostat::ok);
    EXPECT_EQ(read_file(p), (Bytes{0x4B, 0x01, 'a', 0x01, 0x01, 'b', 0x01, 0x82}));

    // A damaged file is not appended to.
    write_file(p, {0x4B, 0x05, 'a'});
    // The count byte announces 5 bytes and 1 follows. Opening for append has to find the end of
    // the last whole record, so the damage shows at the opening and no file object is handed out.
    std::unique_ptr<RecordFile> g;
    EXPECT_EQ(RecordFile::open(p, OpenStatus::Old, Form::Unformatted, Access::Append, 0, g),
              iostat::truncated_record);
    EXPECT_EQ(g, nullptr);
}

TEST_F(RecordFileTest, ReaderChecksTheFraming) {
    const Bytes full = pattern(128);
    struct Case {
        const char* what;
        Bytes file;
        std::vector<int32_t> statuses;  // of successive reads
    };
    // What a byte means depends on its place. 0x82 where a record may begin is the end, and
    // nothing behind it is read; as a closing count it is just wrong. A file that breaks off
    // inside a record is truncated, while a count that does not fit is a bad length byte. After
    // 0x81 another segment must come, so an end mark there is an error too.
    const std::vector<Case> cases = {
        {"empty file", {}, {iostat::end_of_file}},
        {"header only", {0x4B}, {iostat::end_of_file}},
        {"end mark", {0x4B, 0x82, 0x01}, {iostat::end_of_file, iostat::end_of_file}},
        {"empty record", {0x4B, 0x00, 0x00}, {iostat::ok, iostat::end_of_file}},
        {"no header", {0x4C, 0x00, 0x00}, {iostat::bad_header, iostat::bad_header}},
        {"ends inside data", {0x4B, 0x05, 'a', 'b'}, {iostat::truncated_record}},
        {"ends before tail byte", {0x4B, 0x02, 'a', 'b'}, {iostat::truncated_record}},
        {"tail disagrees", {0x4B, 0x02, 'a', 'b', 0x03}, {iostat::bad_length_byte}},
        {"length above 128", {0x4B, 0x83, 0x83}, {iostat::bad_length_byte}},
        {"end mark as tail", {0x4B, 0x82, 'a'}, {iostat::end_of_file}},
        {"continuation then end", cat({{0x4B}, seg(0x81, full)}), {iostat::truncated_record}},
        {"continuation then end mark", cat({{0x4B}, seg(0x81, full), {0x82}}), {iostat::bad_length_byte}},
        {"continuation with tail 80", cat({{0x4B, 0x81}, full, {0x80}}), {iostat::bad_length_byte}},
        {"good then cut", {0x4B, 0x01, 'x', 0x01, 0x03, 'y'}, {iostat::ok, iostat::truncated_record}},
        {"data behind end mark", {0x4B, 0x01, 'x', 0x01, 0x82, 0x05, 0x05}, {iostat::ok, iostat::end_of_file}},
    };
    for (const auto& c : cases) {
        // The block in memory and the file on the disk must give the same status for the same
        // bytes.
        for (bool on_disk : {false, true}) {
            std::unique_ptr<RecordFile> f;
            if (on_disk) {
                write_file(dir_ / "bad", c.file);
                f = open(dir_ / "bad", OpenStatus::Old, Form::Unformatted, Access::Sequential);
            } else {
                f = memory(c.file, Form::Unformatted, Access::Sequential);
            }
            // One buffer serves all reads of a case, and the list of statuses decides how many
            // there are; reading on after an end or a bad header must repeat the answer.
            Bytes back;
            for (std::size_t i = 0; i < c.statuses.size(); ++i)
                EXPECT_EQ(f->read_record(back), c.statuses[i]) << c.what << ", read " << i + 1;
        }
    }
}

TEST_F(RecordFileTest, RecordsAboveTheLimitAreRefused) {
    // One byte above the limit is enough for the writer to refuse the record.
    Bytes huge(max_record_bytes + 1, 'x');
    auto f = memory({}, Form::Unformatted, Access::Sequential);
    EXPECT_EQ(f->write_record(huge), iostat::record_too_large);

    // A reader meeting an endless chain of continuation segments stops at the limit.
    const std::size_t segments = max_record_bytes / 128 + 1;
    Bytes file{0x4B};
    // A full segment takes 130 bytes in the file, 128 of data and its two count bytes; the 1 is
    // the header.
    file.reserve(1 + segments * 130);
    const Bytes s = seg(0x81, pattern(128));
    for (std::size_t i = 0; i < segments; ++i) file.insert(file.end(), s.begin(), s.end());
    f = memory(file, Form::Unformatted, Access::Sequential);
    Bytes back;
    EXPECT_EQ(f->read_record(back), iostat::record_too_large);
    // A refused record must not come back in part, or a caller that misses the status would work
    // with a piece of it.
    EXPECT_TRUE(back.empty());
}

// ------------------------------------------------------------ item packing

TEST_F(RecordFileTest, ItemsArePackedLittleEndian) {
    // Items are put one behind the other with no gaps and no type marks, so the reader must ask
    // for the same types in the same order.
    RecordBuilder b;
    b.put_i32(-2).put_i16(0x1234).put_f32(1.5f).put_text("AB", 4).put_text("WXYZ", 2).put_i32(0x01020304);
    // -2 is FE FF FF FF and 0x1234 is 34 12, lowest byte first; 1.5 has the bits 3FC00000 and so
    // ends in C0 3F. Texts have the width asked for: "AB" in 4 gets two blanks, "WXYZ" in 2 loses
    // its end.
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x00, 0xC0, 0x3F,
                            'A',  'B',  ' ',  ' ',  'W',  'X',  0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(b.bytes(), expected);

    RecordCursor c(b.view());
    int32_t i = 0;
    int16_t h = 0;
    float r = 0;
    std::string t;
    ASSERT_EQ(c.get_i32(i), iostat::ok);
    ASSERT_EQ(c.get_i16(h), iostat::ok);
    ASSERT_EQ(c.get_f32(r), iostat::ok);
    // One read of 6 takes the texts of 4 and 2 together, because the record does not keep the
    // borders between items.
    ASSERT_EQ(c.get_text(t, 6), iostat::ok);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(h, 0x1234);
    EXPECT_EQ(r, 1.5f);
    EXPECT_EQ(t, "AB  WX");
    // Asking for more than the record holds fails and leaves the target alone.
    double d = 7.0;
    // A double needs 8 bytes and 4 are left. The failed read must not move the position either,
    // which is why 4 still remain and can be skipped afterwards.
    EXPECT_EQ(c.get_f64(d), iostat::record_too_short);
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(c.remaining(), 4u);
    EXPECT_EQ(c.get_text(t, 5), iostat::record_too_short);
    EXPECT_EQ(c.skip(4), iostat::ok);
    EXPECT_EQ(c.get_i32(i), iostat::record_too_short);
    EXPECT_EQ(i, -2);
}

// ------------------------------------------------------------ direct access

TEST_F(RecordFileTest, DirectRecordsArePaddedAndPlaced) {
    // Record n begins at byte (n - 1) * 4 and no framing is stored, so the number alone finds the
    // place.
    const fs::path p = dir_ / "direct";
    auto f = open(p, OpenStatus::New, Form::Unformatted, Access::Direct, 4);
    EXPECT_EQ(f->next_record(), 1);
    ASSERT_EQ(f->write_record(text_bytes("ab")), iostat::ok);                  // record 1, padded
    ASSERT_EQ(f->write_record(text_bytes("cdef")), iostat::ok);                // next: record 2
    // A refused record does not use up its number; the next one is still 3.
    EXPECT_EQ(f->write_record(text_bytes("toolong")), iostat::record_too_long);  // nothing written
    EXPECT_EQ(f->next_record(), 3);
    // Record 5 begins at byte 16. The file ended at 8, so the 8 bytes between are filled with
    // zeros, and afterwards the count goes on from 6, not from 3.
    ASSERT_EQ(f->write_record(5, text_bytes("xy")), iostat::ok);               // gap: record 3 and 4
    EXPECT_EQ(f->next_record(), 6);
    ASSERT_EQ(f->close(), iostat::ok);
    EXPECT_EQ(read_file(p), (Bytes{'a', 'b', 0, 0, 'c', 'd', 'e', 'f', 0, 0, 0, 0, 0, 0, 0, 0, 'x', 'y', 0, 0}));

    f = open(p, OpenStatus::Old, Form::Unformatted, Access::Direct, 4);
    Bytes back;
    ASSERT_EQ(f->read_record(2, back), iostat::ok);
    EXPECT_EQ(back, text_bytes("cdef"));
    // Record 3 was never written, but it lies inside the file, so reading it succeeds and gives
    // its zeros.
    ASSERT_EQ(f->read_record(back), iostat::ok);  // next after 2
    EXPECT_EQ(back, Bytes(4, 0));
    EXPECT_EQ(f->next_record(), 4);
    // There are two kinds of failure: 6 is a possible number with no record behind it, while 0 and
    // -3 can never be record numbers.
    EXPECT_EQ(f->read_record(6, back), iostat::no_record);
    EXPECT_EQ(f->read_record(0, back), iostat::bad_record_number);
    EXPECT_EQ(f->read_record(-3, back), iostat::bad_record_number);
    ASSERT_EQ(f->read_record(5, back), iostat::ok);
    // In direct access the end depends on the next record: after 5 that would be 6, which does not
    // exist. Rewinding makes it 1 again.
    EXPECT_TRUE(f->at_end());
    ASSERT_EQ(f->rewind(), iostat::ok);
    EXPECT_EQ(f->next_record(), 1);
    EXPECT_FALSE(f->at_end());
}

TEST_F(RecordFileTest, DirectPartialLastRecordIsPadded) {
    // Six bytes are one and a half records of 4. The half record is still given out, filled with
    // zeros to full length.
    auto f = memory({'a', 'b', 'c', 'd', 'e', 'f'}, Form::Unformatted, Access::Direct, 4);
    Bytes back;
    ASSERT_EQ(f->read_record(back), iostat::ok);
    EXPECT_FALSE(f->at_end());
    ASSERT_EQ(f->read_record(back), iostat::ok);
    EXPECT_EQ(back, (Bytes{'e', 'f', 0, 0}));
    EXPECT_TRUE(f->at_end());
    // Direct access answers no_record here, where a sequential file would say end of file.
    EXPECT_EQ(f->read_record(back), iostat::no_record);

    // Formatted direct-access records are text padded with blanks.
    auto t = memory({}, Form::Formatted, Access::Direct, 5);
    // Record 1 is "AB" with three blanks and record 3 "xyz" with two, but the skipped record 2
    // stays zero bytes even in a text file. The expected text carries the suffix sv because a
    // plain literal would end at the first zero.
    ASSERT_EQ(t->write_line("AB"), iostat::ok);
    ASSERT_EQ(t->write_record(3, text_bytes("xyz")), iostat::ok);
    EXPECT_EQ(*t->memory_bytes(), text_bytes("AB   \0\0\0\0\0xyz  "sv));
    ASSERT_EQ(t->rewind(), iostat::ok);
    std::string line;
    ASSERT_EQ(t->read_line(line), iostat::ok);
    // The filling blanks come back with the line; the reader does not cut them off.
    EXPECT_EQ(line, "AB   ");
}

// --------------------------------------------------------------- formatted

TEST_F(RecordFileTest, FormattedLinesEndWithCrLf) {
    const fs::path p = dir_ / "text";
    auto f = open(p, OpenStatus::New, Form::Formatted, Access::Sequential);
    ASSERT_EQ(f->write_line("Zeile 1  "), iostat::ok);  // trailing blanks of a field stay
    ASSERT_EQ(f->write_line(""), iostat::ok);
    ASSERT_EQ(f->write_line("\x8E\x99"), iostat::ok);   // code-page bytes pass unchanged
    ASSERT_EQ(f->close(), iostat::ok);
    // The empty line in the middle is nothing but its CR LF.
    EXPECT_EQ(read_file(p), text_bytes("Zeile 1  \r\n\r\n\x8E\x99\r\n"));
}

TEST_F(RecordFileTest, FormattedReadingSplitsAtLf) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
    };
    // A line ends at LF, and one CR right before it goes too. Of "a\rb\r\r\n" therefore "a\rb\r"
    // is left: the first two CRs are data.
    const std::vector<Case> cases = {
        {"CR LF", "eins\r\nzwei\r\n", {"eins", "zwei"}},
        {"LF only", "eins\nzwei\n", {"eins", "zwei"}},
        {"last line without LF", "eins\r\nzwei", {"eins", "zwei"}},
        {"empty lines", "\r\n\n", {"", ""}},
        {"CR not before LF is data", "a\rb\r\r\n", {"a\rb\r"}},
        {"empty file", "", {}},
        {"long line across chunks", std::string(2000, 'q') + "\nx", {std::string(2000, 'q'), "x"}},
    };
    for (const auto& c : cases) {
        for (bool on_disk : {false, true}) {
            std::unique_ptr<RecordFile> f;
            if (on_disk) {
                write_file(dir_ / "t", text_bytes(c.file));
                f = open(dir_ / "t", OpenStatus::Old, Form::Formatted, Access::Sequential);
            } else {
                f = memory(text_bytes(c.file), Form::Formatted, Access::Sequential);
            }
            std::string line;
            for (const auto& want : c.lines) {
                // The end must not show before the last line is read, also when that line has no
                // LF. A loop that runs until at_end() then gets each line and no extra empty one.
                EXPECT_FALSE(f->at_end()) << c.what;
                ASSERT_EQ(f->read_line(line), iostat::ok) << c.what;
                EXPECT_EQ(line, want) << c.what;
            }
            EXPECT_TRUE(f->at_end()) << c.what;
            EXPECT_EQ(f->read_line(line), iostat::end_of_file) << c.what;
        }
    }
}

TEST_F(RecordFileTest, FormattedShortLineIsPaddedToTheWidthAsked) {
    auto f = memory(text_bytes("12\r\n123456789\r\n"), Form::Formatted, Access::Sequential);
    std::string line;
    // The width is a minimum: "12" is filled to 5 characters, but the 9 characters of the next
    // line come back whole.
    ASSERT_EQ(f->read_line(line, 5), iostat::ok);
    EXPECT_EQ(line, "12   ");
    ASSERT_EQ(f->read_line(line, 5), iostat::ok);
    EXPECT_EQ(line, "123456789");
}

TEST_F(RecordFileTest, FormattedWritingCutsAndAppends) {
    struct Case {
        const char* what;
        std::string file;
        Access access;
        int reads;
        std::string after;
    };
    // Writing cuts off what lies behind the position. After one read of a, b, c the position is
    // behind a, so b and c go. A last line without LF first gets its CR LF, or the new text would
    // be joined to it as "aNEU".
    const std::vector<Case> cases = {
        {"write after one read", "a\r\nb\r\nc\r\n", Access::Sequential, 1, "a\r\nNEU\r\n"},
        {"write after opening", "a\r\nb\r\n", Access::Sequential, 0, "NEU\r\n"},
        {"append", "a\r\n", Access::Append, 0, "a\r\nNEU\r\n"},
        {"append to a line without LF", "a", Access::Append, 0, "a\r\nNEU\r\n"},
        {"append to an empty file", "", Access::Append, 0, "NEU\r\n"},
        {"write after the last line without LF", "a\r\nb", Access::Sequential, 2, "a\r\nb\r\nNEU\r\n"},
    };
    for (const auto& c : cases) {
        const fs::path p = dir_ / "t";
        write_file(p, text_bytes(c.file));
        auto f = open(p, OpenStatus::Unknown, Form::Formatted, c.access);
        std::string line;
        // The number of reads sets the place where the writing begins.
        for (int i = 0; i < c.reads; ++i) ASSERT_EQ(f->read_line(line), iostat::ok) << c.what;
        ASSERT_EQ(f->write_line("NEU"), iostat::ok) << c.what;
        ASSERT_EQ(f->close(), iostat::ok);
        EXPECT_EQ(read_file(p), text_bytes(c.after)) << c.what;
    }
}

// A file that already ends where the writing begins is not cut (the cut
// would be a call of its own, and a file cut to nothing may be written out
// at its closing); a file longer on the disk than when it was opened, as
// another writer left it, is still cut.
TEST_F(RecordFileTest, WritingWhereTheFileEndsCutsNothing) {
    struct Case {
        const char* what;
        bool there;
        std::string added_after_opening;
        int calls;  // the writing calls on the file: the cut and the line
    };
    const std::vector<Case> cases = {
        {"a new file", false, "", 1},
        {"an empty file", true, "", 1},
        {"an empty file another writer added to", true, "fremd\r\n", 2},
    };
    for (const Case& c : cases) {
        const fs::path p = dir_ / "t";
        fs::remove(p);
        if (c.there) write_file(p, {});
        int calls = 0;
        // Counts the write calls on the file named "t" and returns 0 so that they go through
        // unchanged. The hook holds for the whole process, so it is taken away at the end of each
        // round.
        fsys::set_fault_hook([&](const fsys::CallInfo& i) {
            if (i.call == fsys::Call::write && i.name == "t") ++calls;
            return 0;
        });
        auto f = open(p, OpenStatus::Unknown, Form::Formatted, Access::Sequential);
        if (!c.added_after_opening.empty()) {
            // The stream is a temporary and closes with this statement, so its 7 bytes are on the
            // disk before the line is written. The open file began with 0 bytes; the longer file
            // has to be noticed and cut, which makes the second call.
            std::ofstream(p, std::ios::binary | std::ios::app) << c.added_after_opening;
        }
        ASSERT_EQ(f->write_line("NEU"), iostat::ok) << c.what;
        ASSERT_EQ(f->close(), iostat::ok) << c.what;
        fsys::set_fault_hook({});
        EXPECT_EQ(read_file(p), text_bytes("NEU\r\n")) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
    }
}

// Form and access together decide what is allowed: lines need a formatted file and a record number
// needs direct access. Plain records are refused by a sequential text file, while a formatted
// direct file takes them.
TEST_F(RecordFileTest, TransfersOfTheWrongKindAreRefused) {
    auto text = memory({}, Form::Formatted, Access::Sequential);
    Bytes rec;
    EXPECT_EQ(text->write_record(text_bytes("x")), iostat::wrong_kind);
    EXPECT_EQ(text->read_record(rec), iostat::wrong_kind);
    EXPECT_EQ(text->read_record(1, rec), iostat::wrong_kind);
    auto bin = memory({}, Form::Unformatted, Access::Sequential);
    std::string line;
    EXPECT_EQ(bin->write_line("x"), iostat::wrong_kind);
    EXPECT_EQ(bin->read_line(line), iostat::wrong_kind);
    EXPECT_EQ(bin->write_record(2, text_bytes("x")), iostat::wrong_kind);
    ASSERT_EQ(bin->close(), iostat::ok);
    // Once the file is closed, that answer comes even for a transfer that fitted its kind before.
    // A second close reports it as well.
    EXPECT_EQ(bin->read_record(rec), iostat::unit_not_open);
    EXPECT_EQ(bin->close(), iostat::unit_not_open);
}

// ----------------------------------------------------------------- opening

TEST_F(RecordFileTest, OpeningFollowsTheStatus) {
    const fs::path existing = dir_ / "da", missing = dir_ / "fehlt";
    write_file(existing, text_bytes("Inhalt\r\n"));
    // Each case has one thing wrong, so the status can be traced to a single cause. The casts
    // bring in values outside the enumerations, which must be refused as bad arguments.
    struct Case {
        const char* what;
        fs::path path;
        OpenStatus status;
        Access access;
        int32_t reclen;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"OLD on a missing file", missing, OpenStatus::Old, Access::Sequential, 0, iostat::file_not_found},
        {"NEW on an existing file", existing, OpenStatus::New, Access::Sequential, 0, iostat::file_exists},
        {"NEW in a missing folder", dir_ / "x" / "y", OpenStatus::New, Access::Sequential, 0, iostat::path_not_found},
        {"UNKNOWN in a missing folder", dir_ / "x" / "y", OpenStatus::Unknown, Access::Sequential, 0,
         iostat::path_not_found},
        {"a folder", dir_, OpenStatus::Old, Access::Sequential, 0, iostat::not_a_file},
        {"direct without record length", existing, OpenStatus::Old, Access::Direct, 0, iostat::bad_argument},
        {"direct with negative length", existing, OpenStatus::Old, Access::Direct, -4, iostat::bad_argument},
        {"bad status value", existing, static_cast<OpenStatus>(7), Access::Sequential, 0, iostat::bad_argument},
        {"bad access value", existing, OpenStatus::Old, static_cast<Access>(0), 0, iostat::bad_argument},
    };
    for (const auto& c : cases) {
        std::unique_ptr<RecordFile> f;
        EXPECT_EQ(RecordFile::open(c.path, c.status, Form::Formatted, c.access, c.reclen, f), c.expected) << c.what;
        // A refused open must not hand out an object, as callers may look at the pointer alone.
        EXPECT_EQ(f, nullptr) << c.what;
    }
    // Status Old was tried on this name above and must not have created it.
    EXPECT_FALSE(fs::exists(missing));

    // UNKNOWN keeps an existing file and creates a missing one.
    auto f = open(existing, OpenStatus::Unknown, Form::Formatted, Access::Sequential);
    ASSERT_EQ(f->close(), iostat::ok);
    EXPECT_EQ(read_file(existing), text_bytes("Inhalt\r\n"));
    f = open(missing, OpenStatus::Unknown, Form::Formatted, Access::Sequential);
    EXPECT_TRUE(fs::exists(missing));
    EXPECT_FALSE(f->read_only());
}

// Both files are open on the same name at once. The writer holds its record back until flush, so
// the reader first sees an empty file; then it notices the growth without being opened again.
TEST_F(RecordFileTest, TwoUnitsShareOneFile) {
    const fs::path p = dir_ / "plann";
    auto writer = open(p, OpenStatus::New, Form::Unformatted, Access::Direct, 8);
    auto reader = open(p, OpenStatus::Old, Form::Unformatted, Access::Direct, 8);
    ASSERT_EQ(writer->write_record(1, text_bytes("POSITION")), iostat::ok);
    Bytes back;
    EXPECT_TRUE(reader->at_end());  // not yet written out
    ASSERT_EQ(writer->flush(), iostat::ok);
    EXPECT_FALSE(reader->at_end());
    ASSERT_EQ(reader->read_record(1, back), iostat::ok);
    EXPECT_EQ(back, text_bytes("POSITION"));
}

// A file that may not be written: OLD still reads it, writes are refused;
// UNKNOWN and NEW, which mean to write, are refused with access_denied.
// The checks run as an ordinary user (a child process drops root first).
int read_only_checks(const fs::path& parent) {
    // The folder is made here, by the user who runs the checks, so that this user owns it and may
    // change its permissions below. Each failure has its own number, 1 to 9, since a child process
    // can report nothing but its exit code.
    const fs::path dir = parent / "schreibgeschuetzt";
    std::error_code ec;
    if (!fs::create_directory(dir, ec)) return 9;
    const fs::path p = dir / "katalog";
    write_file(p, {0x4B, 0x01, 'k', 0x01, 0x82});
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open(p, OpenStatus::Old, Form::Unformatted, Access::Sequential, 0, f) != iostat::ok) return 1;
    if (!f->read_only()) return 2;
    Bytes back;
    if (f->read_record(back) != iostat::ok || back != text_bytes("k")) return 3;
    // The refusal comes at the write itself, not first at closing, so the caller learns of it
    // while the record is still at hand.
    if (f->write_record(text_bytes("x")) != iostat::access_denied) return 4;
    if (f->close() != iostat::ok) return 5;
    if (read_file(p) != Bytes{0x4B, 0x01, 'k', 0x01, 0x82}) return 6;
    if (RecordFile::open(p, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0, f) != iostat::access_denied)
        return 7;
    // Without write permission on the folder no new name can be added to it, which is what New
    // needs.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    if (RecordFile::open(dir / "neu", OpenStatus::New, Form::Formatted, Access::Sequential, 0, f) !=
        iostat::access_denied)
        return 8;
    return 0;
}

TEST_F(RecordFileTest, ReadOnlyFileIsReadButNotWritten) {
    // An ordinary user can run the checks directly. Root could write in spite of the file modes,
    // so the refusals would not come.
    if (::geteuid() != 0) {
        EXPECT_EQ(read_only_checks(dir_), 0);
        return;
    }
    ::chmod(dir_.c_str(), 0777);
    // The body runs in a child process, so giving up root there does not affect the other tests.
    // The group is changed first, because after the user change the right to do so is gone. Exit
    // code 100 stands for a failed change, apart from the codes of the checks. _Exit leaves
    // without running the cleanup that belongs to the parent.
    EXPECT_EXIT(
        {
            if (::setegid(65534) != 0 || ::seteuid(65534) != 0) std::_Exit(100);
            std::_Exit(read_only_checks(dir_));
        },
        ::testing::ExitedWithCode(0), "");
}

// ------------------------------------------------------------- buffering

// The buffered file and the plain memory block must agree byte for byte
// through any mix of transfers, also across the buffer's window.
TEST_F(RecordFileTest, BufferedFileAgreesWithMemory) {
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 rng(4711);
    for (int32_t reclen : {37, 879, 70000}) {
        const fs::path p = dir_ / ("d" + std::to_string(reclen));
        auto disk = open(p, OpenStatus::New, Form::Unformatted, Access::Direct, reclen);
        auto mem = memory({}, Form::Unformatted, Access::Direct, reclen);
        for (int op = 0; op < 600; ++op) {
            // The numbers from 1 to 150 come in no order, so there are gaps, overwritten records
            // and reads behind the end. In such cases too both sides must return the same status.
            const auto recno = static_cast<int32_t>(1 + rng() % 150);
            Bytes a, b;
            if (rng() % 3 == 0) {
                // Lengths run from 0 to the full record, so filling up short records is compared
                // as well. The seed changes with op, which makes an old record that was not
                // overwritten show.
                const Bytes data = pattern(rng() % (reclen + 1), static_cast<uint8_t>(op));
                ASSERT_EQ(disk->write_record(recno, data), mem->write_record(recno, data));
            } else {
                ASSERT_EQ(disk->read_record(recno, a), mem->read_record(recno, b)) << recno;
                // Checked in each round and not just at the end, so a difference is found at the
                // transfer that first shows it.
                ASSERT_EQ(a, b) << recno;
            }
        }
        const Bytes expected = *mem->memory_bytes();
        ASSERT_EQ(disk->close(), iostat::ok);
        // The file is read after closing, when what was still buffered has gone out.
        EXPECT_EQ(read_file(p), expected) << reclen;
    }

    const fs::path p = dir_ / "seq";
    auto disk = open(p, OpenStatus::New, Form::Unformatted, Access::Sequential);
    auto mem = memory({}, Form::Unformatted, Access::Sequential);
    std::vector<Bytes> written;
    for (int i = 0; i < 400; ++i) {
        // Up to 2999 bytes make as many as 24 segments, so framing and buffer borders meet in many
        // different ways.
        const Bytes data = pattern(rng() % 3000, static_cast<uint8_t>(i));
        ASSERT_EQ(disk->write_record(data), iostat::ok);
        ASSERT_EQ(mem->write_record(data), iostat::ok);
        written.push_back(data);
    }
    // Rewinding sets the end mark and changes from writing to reading; the records must then come
    // back in the order they were written.
    ASSERT_EQ(disk->rewind(), iostat::ok);
    ASSERT_EQ(mem->rewind(), iostat::ok);
    Bytes back;
    for (const auto& w : written) {
        ASSERT_EQ(disk->read_record(back), iostat::ok);
        ASSERT_EQ(back, w);
    }
    EXPECT_EQ(disk->read_record(back), iostat::end_of_file);
    // A copy taken after the rewind, so it includes the end mark, which the closed file must have
    // too.
    const Bytes expected = *mem->memory_bytes();
    ASSERT_EQ(disk->close(), iostat::ok);
    EXPECT_EQ(read_file(p), expected);
}

}  // namespace
