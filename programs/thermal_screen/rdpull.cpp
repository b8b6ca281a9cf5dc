/*
 * Makes one slot of the stored pull-down tables the shared choice list mpull, and changes that
 * list afterwards. rdpull sorts out the special numbers and hands the rest to take_slot as a
 * zero-based index; take_slot clamps positions and counts before they address an array. Pulloe
 * works on whatever list is current, so it has to run after rdpull, and end_choice_list comes once
 * the field is done.
 */
#include "programs/thermal_screen/rdpull.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "framework/files/layout.h"
#include "incl/mpull.h"
#include "incl/rdpull.h"
#include "platform/omnilib/omnilib.h"

namespace {

constexpr int32_t kYesNo = 101;
constexpr int32_t kLineLen = RDPULL::kLineLen;
constexpr int32_t kMaskRows = 24;

// 11 blanks, the text, 12 blanks and a NUL ("unzuläßig" in code page 437).
constexpr char kRangeMessage[] = "           PullDownNummer > 10 ist unzul\x84\xE1ig            ";
static_assert(sizeof(kRangeMessage) == 57);

// Characters from..to (1-based, inclusive) of the line, cut to it.
std::string_view columns(const Text<kLineLen>& line, int32_t from, int32_t to) {
    from = std::max(from, 1);
    to = std::min(to, kLineLen);
    if (from > to) return {};
    return line.view().substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

// An empty view counts as blank too, which the fallback in take_slot relies on.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

void take_slot(std::size_t s) {
    const RDPULL& p = rdpull_area;
    mpull.list_row = std::clamp(p.value1[s], 1, kMaskRows);
    mpull.list_col = std::clamp(p.value2[s], 1, kLineLen);
    const int32_t count = std::clamp(p.value3[s], 0, std::min(RDPULL::kEntries, MPULL::kEntries));
    mpull.list_size = count;
    const int32_t width = p.value4[s];
    mpull.entry_width = width;
    mpull.requested_kind = p.value5[s];

    const int32_t column = p.value6[s];
    // For example 1205 means start 12 and width 5, columns 12 to 16. With 7805 the width is cut to
    // 80 - 78 + 1 = 3 and the selection word becomes 7803.
    const int32_t start = column / 100;
    int32_t w = column - 100 * start;
    int32_t selection = column;
    if (w > 0) {
        if (start < 1 || start > kLineLen) {
            w = 0;  // a number column off the line: the entries carry no number
            selection = 0;
        } else {
            w = std::min(w, kLineLen - start + 1);
            selection = 100 * start + w;
        }
    }
    for (int32_t q = 1; q <= count; ++q) {
        const auto e = static_cast<std::size_t>(q - 1);
        const Text<kLineLen>& line = p.texts[s][e];
        mpull.display[e] = Text<MPULL::kTextLen>(line.view().substr(0, MPULL::kTextLen));
        if (w <= 0) {
            mpull.value[e] = 0.0f;
            mpull.selection[e] = selection;
            continue;
        }
        const std::string_view number = columns(line, start, start + w - 1);
        int32_t n = 0;
        if (fmt_read("(I5)", number, n) == kLayoutOk) {
            mpull.value[e] = static_cast<float>(n);
            mpull.selection[e] = selection;
            continue;
        }
        mpull.value[e] = static_cast<float>(selection);
        // A width of 80 makes the first column 81, so the view is empty and the number column
        // supplies the text.
        std::string_view text = columns(line, std::clamp(width, 0, kLineLen) + 1, kLineLen);
        if (blank(text)) text = number;
        mpull.value_text[e] = Text<MPULL::kTextLen>(text.substr(0, MPULL::kTextLen));
    }
    // Applied after the loop, so it changes the list size but not how many entries are filled.
    const int32_t size = p.value7[s];
    if (size != 0) mpull.list_size = std::clamp(size, 0, MPULL::kEntries);
}

}  // namespace

std::string_view rdpull_range_message() { return std::string_view(kRangeMessage, sizeof(kRangeMessage)); }

void rdpull(const int32_t& k) {
    // 0 and 101 lie outside the slot range and must be handled before the range check.
    if (k == 0) return;
    if (k == kYesNo) {
        mpull.yes_no = 1;
        return;
    }
    if (k < 1 || k > RDPULL::kSlots) {
        Error_Message(rdpull_range_message());
        return;
    }
    take_slot(static_cast<std::size_t>(k - 1));
}

void Pulloe(std::string_view kind, const int32_t& mask) {
    const bool values = !kind.empty() && kind[0] == 'S';
    // The mask has 32 bits; a shift by 32 or more would be undefined. Mask 5 marks entries 1 and
    // 3.
    const int32_t size = std::clamp(mpull.list_size, 0, std::min(MPULL::kEntries, 32));
    for (int32_t i = 1; i <= size; ++i) {
        if ((static_cast<uint32_t>(mask) & (uint32_t{1} << (i - 1))) == 0) continue;
        const auto e = static_cast<std::size_t>(i - 1);
        if (values) {
            mpull.value[e] = 0.0f;
        } else {
            mpull.selection[e] = 0;
        }
        mpull.entry_mark[e] = 1;
    }
}

void end_choice_list() {
    mpull.requested_kind = 0;
    mpull.list_size = 0;
    mpull.total = 0;
    mpull.first_visible = 1;
    mpull.scroll_state = 0;
}
