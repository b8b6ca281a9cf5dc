// The print list as the editor stand-in reads it: lines in the DOS code
// page, each a control record ("\", mode, value and text length in four
// columns each, then the text) or a text line of a listing.
//
// What the stand-in makes of them:
//   - a record of mode 25 names a drawing file (a text metafile) that lies
//     beside the list: its text, without trailing blanks, must be a plain
//     file name of 1 to 12 characters without "/", "\", ":" or "..";
//   - a text line goes onto the text pages;
//   - every other record is passed over.
// A record whose mode, value or length column is not an integer is passed
// over too, but counted as broken: it may have been a drawing; so is one
// shorter than its three columns. A length of
// 0 or less gives no text; one beyond the line takes the rest of the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kDrawingRecord = 25;

struct ControlRecord {
    int32_t mode = 0;
    int32_t value = 0;
    int32_t length = 0;
    std::string text;   // the length's characters (fewer when the line is shorter)
};

// A line that begins with "\"; nothing when its columns do not read.
bool is_control_line(std::string_view line);
std::optional<ControlRecord> read_control_record(std::string_view line);

// Whether a name from the list may be opened beside it.
bool plain_file_name(std::string_view name);

struct PrintItem {
    enum class Kind { text, drawing, bad_name, bad_record };
    Kind kind = Kind::text;
    int32_t line = 0;     // line number in the list (from 1)
    std::string text;     // the text line, or the drawing's name as written
};

struct PrintList {
    std::vector<PrintItem> items;   // text lines, drawings and refusals in list order
    int32_t passed_over = 0;        // records that are neither (read, not used)
};

// Splits the bytes into lines (LF or CR LF; the last line needs none).
PrintList read_print_list(std::string_view bytes);
