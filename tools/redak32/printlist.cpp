/*
 * Turns the bytes of a print list into items in list order. read_print_list cuts the lines; one
 * without a leading backslash becomes text, the others go through read_control_record, which reads
 * three columns with column_integer. A drawing record's name must then pass plain_file_name.
 * Nothing is kept between calls.
 */
#include "tools/redak32/printlist.h"

#include <charconv>

namespace {

constexpr std::size_t kColumn = 4;
constexpr std::size_t kTextFrom = 1 + 3 * kColumn;
constexpr std::size_t kMaxName = 12;

// An integer right-aligned in a column of four ("   5", "  -1"); blanks
// alone read as 0, as a formatted read takes them.
bool column_integer(std::string_view line, std::size_t from, int32_t& v) {
    // substr throws when from lies beyond the line, so the caller checks the length first.
    std::string_view c = line.substr(from, kColumn);
    while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
    while (!c.empty() && c.back() == ' ') c.remove_suffix(1);
    v = 0;
    if (c.empty()) return true;
    if (c.front() == '+') c.remove_prefix(1);
    // from_chars takes no leading plus, hence the step above. It must use up the whole column: "1
    // 2" fails.
    const auto r = std::from_chars(c.data(), c.data() + c.size(), v);
    return r.ec == std::errc() && r.ptr == c.data() + c.size();
}

}  // namespace

bool is_control_line(std::string_view line) { return !line.empty() && line.front() == '\\'; }

std::optional<ControlRecord> read_control_record(std::string_view line) {
    if (!is_control_line(line) || line.size() < kTextFrom) return std::nullopt;
    ControlRecord r;
    if (!column_integer(line, 1, r.mode) || !column_integer(line, 1 + kColumn, r.value) ||
        !column_integer(line, 1 + 2 * kColumn, r.length))
        return std::nullopt;
    // The test for a positive length comes before the cast, which would turn -1 into a huge count
    // and take the rest of the line.
    if (r.length > 0 && line.size() > kTextFrom)
        r.text = std::string(line.substr(kTextFrom, static_cast<std::size_t>(r.length)));
    return r;
}

bool plain_file_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxName) return false;
    if (name.find("..") != std::string_view::npos) return false;
    // Without the cast, a DOS letter such as 0x84 would be negative where char is signed and count
    // as a control byte.
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

PrintList read_print_list(std::string_view bytes) {
    PrintList list;
    std::size_t at = 0;
    int32_t number = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Without a final LF this passes the size and ends the loop; a final LF adds no empty
        // line.
        at = end + 1;
        ++number;
        if (!is_control_line(line)) {
            list.items.push_back({PrintItem::Kind::text, number, std::string(line)});
            continue;
        }
        const std::optional<ControlRecord> r = read_control_record(line);
        if (!r) {
            list.items.push_back({PrintItem::Kind::bad_record, number, std::string(line)});
            continue;
        }
        if (r->mode != kDrawingRecord) {
            ++list.passed_over;
            continue;
        }
        std::string name = r->text;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        list.items.push_back(
            {plain_file_name(name) ? PrintItem::Kind::drawing : PrintItem::Kind::bad_name, number, name});
    }
    return list;
}
