/*
 * Turns the text of a metafile into records. Bytes in memory and a file on disk are first cut into
 * lines of bounded number and length, then both go through the same walk, which reads an opcode,
 * looks up how many lines belong to it and steps past them. An unreadable number marks its record
 * and the walk goes on, while a record cut off by the end of the lines stops it.
 */
#include "framework/plot/metread.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "framework/files/recfile.h"

namespace {

constexpr std::size_t kHeaderLines = 2;
// Record 8 is the longest with three lines, so 200000 records and the header fit in 600002 lines;
// lines passed over as bad opcodes use up the same allowance.
constexpr std::size_t kMaxLines = 3 * static_cast<std::size_t>(kMetaMaxRecords) + kHeaderLines;

bool blank(char c) { return c == ' ' || c == '\t'; }

// The integer of a line, whatever its blanks (none inside the digits).
bool line_integer(std::string_view line, int32_t& v) {
    std::size_t b = 0, e = line.size();
    while (b < e && blank(line[b])) ++b;
    while (e > b && blank(line[e - 1])) --e;
    if (b == e) return false;
    if (line[b] == '+') ++b;
    const auto r = std::from_chars(line.data() + b, line.data() + e, v);
    // The error code catches missing digits and int32_t overflow, the end pointer catches
    // leftovers, so "12a" and "1.0" are both refused.
    return r.ec == std::errc() && r.ptr == line.data() + e;
}

// The first want numbers of a value line; false when one is missing or
// cannot be read as a finite single-precision value.
bool line_values(std::string_view line, int32_t want, MetaRecord& r) {
    // want must not exceed the 8 places of r.v; metafile_values_of gives at most that.
    std::size_t at = 0;
    r.count = 0;
    while (r.count < want) {
        while (at < line.size() && blank(line[at])) ++at;
        if (at == line.size()) return false;
        std::size_t end = at;
        while (end < line.size() && !blank(line[end])) ++end;
        std::size_t from = at;
        if (line[from] == '+') ++from;
        double d = 0.0;
        const auto res = std::from_chars(line.data() + from, line.data() + end, d, std::chars_format::general);
        if (res.ec != std::errc() || res.ptr != line.data() + end || !std::isfinite(d) ||
            std::abs(d) > std::numeric_limits<float>::max())
            return false;
        r.v[static_cast<std::size_t>(r.count++)] = static_cast<float>(d);
        at = end;
    }
    return true;
}

void parse_lines(const std::vector<std::string>& lines, Metafile& out) {
    out = Metafile{};
    if (lines.size() < kHeaderLines) {
        out.end = MetaEnd::no_header;
        return;
    }
    std::size_t i = kHeaderLines;
    while (i < lines.size() && out.records.size() < static_cast<std::size_t>(kMetaMaxRecords)) {
        MetaRecord r;
        r.line = static_cast<int32_t>(i + 1);
        if (!line_integer(lines[i], r.opcode)) {
            ++out.bad_opcode_lines;
            ++i;
            continue;
        }
        const auto after = static_cast<std::size_t>(metafile_lines_after(r.opcode));
        // This test also makes lines[i + 1] and lines[i + 2] valid below. With 10 lines, a record
        // 8 at index 7 is whole (7 + 2 = 9), at index 8 it is truncated.
        if (i + after >= lines.size()) {
            out.end = MetaEnd::truncated;
            out.truncated_opcode = r.opcode;
            return;
        }
        const std::string& first = after > 0 ? lines[i + 1] : lines[i];
        bool ok = true;
        switch (r.opcode) {
        case 67:
        case 0: break;
        case 8: {
            // The stored number is the length of the kept text, not the count in the file: count
            // 10 over "abc" gives 3, count 2 gives "ab". An unreadable count leaves the text
            // empty.
            ok = line_integer(first, r.number);
            const std::string& t = lines[i + 2];
            const std::size_t n = ok && r.number > 0 ? static_cast<std::size_t>(r.number) : 0;
            r.text = t.substr(0, std::min({n, t.size(), kMetaMaxText}));
            r.number = static_cast<int32_t>(r.text.size());
            break;
        }
        case 13:
        case 14:
        case 91:
        case 140: ok = line_integer(first, r.number); break;
        // An unknown opcode needs 0 values, so line_values succeeds at once and the record is kept
        // as ok with its one line passed over.
        default: ok = line_values(first, metafile_values_of(r.opcode), r); break;
        }
        if (!ok) r.status = MetaStatus::unreadable;
        out.records.push_back(std::move(r));
        i += 1 + after;
    }
}

void split(std::string_view bytes, std::vector<std::string>& lines) {
    std::size_t at = 0;
    while (at < bytes.size() && lines.size() < kMaxLines) {
        std::size_t e = bytes.find('\n', at);
        const bool last = e == std::string_view::npos;
        if (last) e = bytes.size();
        std::string_view l = bytes.substr(at, e - at);
        // A carriage return is dropped only in front of a line feed; a last line without a line
        // feed keeps its bytes as they are.
        if (!last && !l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.emplace_back(l.substr(0, kMetaMaxLine));
        at = last ? e : e + 1;
    }
}

}  // namespace

int32_t metafile_lines_after(int32_t opcode) {
    switch (opcode) {
    case 67: return 0;
    case 8: return 2;
    default: return 1;
    }
}

int32_t metafile_values_of(int32_t opcode) {
    switch (opcode) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12: return 2;
    case 2: return 4;
    case 9: return 3;
    case 15: return 8;
    case 100: return 1;
    default: return 0;
    }
}

void metafile_parse(std::string_view bytes, Metafile& out) {
    std::vector<std::string> lines;
    split(bytes, lines);
    parse_lines(lines, out);
}

int32_t metafile_read(std::string_view dos_path, Metafile& out) {
    out = Metafile{};
    std::unique_ptr<RecordFile> f;
    if (const int32_t st = RecordFile::open_dos(dos_path, OpenStatus::Old, Form::Formatted, Access::Sequential, 0, f);
        st != iostat::ok)
        return st;
    std::vector<std::string> lines;
    std::string line;
    int32_t st = iostat::ok;
    // The limit is tested before the read, so stopping at it leaves st at ok, while the normal end
    // of the file leaves end_of_file; both count as success below.
    while (lines.size() < kMaxLines && (st = f->read_line(line)) == iostat::ok) {
        if (line.size() > kMetaMaxLine) line.resize(kMetaMaxLine);
        lines.push_back(std::move(line));
    }
    f->close();
    parse_lines(lines, out);
    return st == iostat::end_of_file || st == iostat::ok ? iostat::ok : st;
}
