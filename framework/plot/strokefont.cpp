/*
 * Reads, checks and writes a stroke font held as three records: first word of each code, last word
 * of each code, and the packed words themselves. Loading from disk and from memory share
 * read_font, which hands out a font only after check has passed. stroke_glyph then cuts a code's
 * words out of the font, and stroke_decode turns each into a pen flag and a point.
 */
#include "framework/plot/strokefont.h"

#include <memory>
#include <vector>

#include "framework/files/recfile.h"

namespace {

constexpr int32_t kCodes = OGRACOM::kCodes;
constexpr int32_t kWords = OGRACOM::kWords;
// Largest word whose leading digit is still 0 or 1, the pen flag; the other four digits hold x and
// y.
constexpr int16_t kMaxWord = 19999;

// The 16-bit values of a record; false when it holds fewer than want
// values (a longer record is cut).
bool take_values(const std::vector<uint8_t>& record, int16_t* out, int32_t want, int32_t& got) {
    RecordCursor cur(record);
    // got counts the values stored even when the record is too short; the words record needs this
    // count. out must have room for want values.
    got = 0;
    while (got < want && cur.get_i16(out[got]) == iostat::ok) ++got;
    return got == want;
}

int32_t check(const StrokeFont& f) {
    for (int32_t c = 0; c < kCodes; ++c) {
        // Positions count from 1 and include the end, so every code must own at least one word
        // inside those read.
        const int32_t s = f.start[static_cast<std::size_t>(c)];
        const int32_t e = f.end[static_cast<std::size_t>(c)];
        if (s < 1 || e < s || e > f.word_count) return font_bad_index;
    }
    for (int32_t i = 0; i < f.word_count; ++i) {
        const int16_t w = f.words[static_cast<std::size_t>(i)];
        // A negative word would decode to remainders below zero, and one above 19999 to a pen
        // digit other than 0 or 1.
        if (w < 0 || w > kMaxWord) return font_bad_word;
    }
    return font_ok;
}

// The three records from an opened file.
int32_t read_font(RecordFile& file, StrokeFont& out) {
    // Filled locally and copied to out only at the end, so a failed read leaves the caller's font
    // as it was.
    StrokeFont f;
    std::vector<uint8_t> record;
    int32_t got = 0;
    int32_t io = file.read_record(record);
    // A file that ends before a record counts as too short; any other read error means that the
    // record structure is broken.
    if (io == iostat::end_of_file) return font_short;
    if (io != iostat::ok) return font_broken;
    if (!take_values(record, f.start.data(), kCodes, got)) return font_short;
    io = file.read_record(record);
    if (io == iostat::end_of_file) return font_short;
    if (io != iostat::ok) return font_broken;
    if (!take_values(record, f.end.data(), kCodes, got)) return font_short;
    io = file.read_record(record);
    if (io == iostat::end_of_file) return font_short;
    if (io != iostat::ok) return font_broken;
    // Unlike the two index records this one may hold fewer values than the array, so the result is
    // not tested and the count becomes word_count.
    take_values(record, f.words.data(), kWords, got);
    f.word_count = got;
    if (const int32_t st = check(f); st != font_ok) return st;
    out = f;
    return font_ok;
}

}  // namespace

int32_t stroke_font_load(StrokeFont& out, std::string_view dos_path) {
    std::unique_ptr<RecordFile> file;
    if (RecordFile::open_dos(dos_path, OpenStatus::Old, Form::Unformatted, Access::Sequential, 0, file) !=
        iostat::ok)
        return font_missing;
    const int32_t st = read_font(*file, out);
    // The file is closed whatever read_font returned; the status is kept and handed on.
    file->close();
    return st;
}

int32_t stroke_font_parse(std::span<const uint8_t> bytes, StrokeFont& out) {
    std::unique_ptr<RecordFile> file;
    // The bytes are copied, so the caller's buffer is not needed afterwards. An open failure
    // counts as broken, since there is no file that could be missing.
    if (RecordFile::open_memory(std::vector<uint8_t>(bytes.begin(), bytes.end()), Form::Unformatted,
                                Access::Sequential, 0, file) != iostat::ok)
        return font_broken;
    return read_font(*file, out);
}

std::string stroke_font_message(int32_t status) {
    const std::string name(kStrokeFontFile);
    switch (status) {
    case font_ok: return {};
    case font_missing: return "Die Zeichensatzdatei " + name + " kann nicht geöffnet werden.";
    case font_short: return "Die Zeichensatzdatei " + name + " ist zu kurz.";
    case font_broken: return "Die Zeichensatzdatei " + name + " ist keine Satzdatei.";
    case font_bad_index: return "Die Zeichensatzdatei " + name + " enthält einen Index außerhalb ihrer Striche.";
    // Covers font_bad_word and any status without a case of its own.
    default: return "Die Zeichensatzdatei " + name + " enthält einen ungültigen Strich.";
    }
}

// Reads the decimal digits: 14540 has pen digit 1, x = 45 - 39 = 6 and y = 40 - 29 = 11.
StrokePoint stroke_decode(int16_t word) {
    const int32_t w = word;
    return StrokePoint{w / 10000 == 1, (w / 100) % 100 - 39, w % 100 - 29};
}

// Reverses stroke_decode for x from -39 to 60 and y from -29 to 70. Beyond that the digits run
// into each other: y = 71 adds 100 and so raises x by 1.
int16_t stroke_encode(StrokePoint p) {
    return static_cast<int16_t>((p.draw ? 10000 : 0) + (p.x + 39) * 100 + (p.y + 29));
}

std::span<const int16_t> stroke_glyph(const StrokeFont& font, int32_t code) {
    if (code < 1 || code > kCodes) return {};
    const int32_t s = font.start[static_cast<std::size_t>(code - 1)];
    const int32_t e = font.end[static_cast<std::size_t>(code - 1)];
    // Tested again here, so a font that never went through check gives an empty glyph instead of a
    // range outside its words.
    if (s < 1 || e < s || e > font.word_count) return {};
    // Start 5 and end 8 give offset 4 and length 4. The span points into the font, which must
    // outlive it and stay unchanged.
    return std::span<const int16_t>(font.words).subspan(static_cast<std::size_t>(s - 1),
                                                         static_cast<std::size_t>(e - s + 1));
}

std::vector<uint8_t> stroke_font_bytes(const StrokeFont& font) {
    std::unique_ptr<RecordFile> file;
    RecordFile::open_memory({}, Form::Unformatted, Access::Sequential, 0, file);
    RecordBuilder r;
    for (int16_t v : font.start) r.put_i16(v);
    file->write_record(r.view());
    r.clear();
    for (int16_t v : font.end) r.put_i16(v);
    file->write_record(r.view());
    r.clear();
    // Only the words in use are written, so reading the bytes back gives the same word_count.
    for (int32_t i = 0; i < font.word_count; ++i) r.put_i16(font.words[static_cast<std::size_t>(i)]);
    file->write_record(r.view());
    file->rewind();  // writes the end mark
    return file->memory_bytes() != nullptr ? *file->memory_bytes() : std::vector<uint8_t>{};
}
