/*
 * Fills and places the two lists of a position field, keeping everything that must last between
 * calls in the shared mpull record. Lmlast first moves the marker on, then has one page filled by
 * fill_positions or fill_values, and ends in show, which places the list, or in no_list, which
 * beeps and resets. The position list reads a scratch file that build_list makes beforehand.
 * build_list also leaves the plan folder in mpull, where fill_values needs it to find the data
 * file of the chosen position.
 */
#include "framework/project/lmlast.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/recfile.h"
#include "framework/input/lmpull.h"
#include "framework/input/qwpump.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "platform/win/fsys.h"
#include "platform/win/text.h"

namespace {

constexpr int32_t kShown = 10;                // entries a page
constexpr int32_t kRecordLen = 25;            // of the scratch file
constexpr int32_t kPositnLen = 600;
constexpr int32_t kPositnEntries = 20;
constexpr int32_t kPositnEntryLen = 30;
constexpr int32_t kPositnMax = 10;            // records: positions 1 to 200
constexpr int32_t kPlanLen = 400;
constexpr int32_t kPositions = kPositnMax * kPositnEntries;
constexpr int32_t kValueSelection = 2008;     // number column 20, width 8
constexpr std::string_view kFreeEntry = "xxxxxxxxxxxxxxxx";

// Both sides are blank-padded to three characters, so "L" does not match "LL".
bool marker_is(std::string_view m) { return mpull.list_marker == Text<3>(m); }

// The stored length is clamped to the 80 characters of pos_folder, so a wrong length cannot reach
// past the text.
std::string folder() { return std::string(mpull.pos_folder.view().substr(0, static_cast<std::size_t>(
                                                 std::clamp(mpull.pos_folder_len, 0, 80)))); }

// The first line of a formatted file; false when it cannot be read.
bool first_line(const std::string& path, std::string& line) {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_dos(path, OpenStatus::Old, Form::Formatted, Access::Sequential, 0, f) != iostat::ok)
        return false;
    const bool ok = f->read_line(line) == iostat::ok;
    f->close();
    return ok;
}

bool open_direct(const std::string& path, OpenStatus status, int32_t length, std::unique_ptr<RecordFile>& f) {
    return RecordFile::open_dos(path, status, Form::Unformatted, Access::Direct, length, f) == iostat::ok;
}

// The scratch file anew from "POSITN" and "PLANN" of the plan folder that
// "NAMPR.TXT" names.
bool build_list() {
    std::string line;
    if (!first_line("NAMPR.TXT", line)) return false;
    // pos_folder holds 80 characters; cutting the line first keeps the stored length and the
    // stored text in step.
    line.resize(std::min<std::size_t>(line.size(), 80));
    const std::size_t sep = line.rfind('\\');
    // The trailing backslash stays, so file names are simply appended. A line without a backslash
    // gives an empty folder, and the names then refer to the current folder.
    const std::string plan = sep == std::string::npos ? std::string() : line.substr(0, sep + 1);
    mpull.pos_folder = Text<80>(plan);
    mpull.pos_folder_len = static_cast<int32_t>(plan.size());

    int32_t records = 0;
    if (!first_line(plan + "STEUERN", line)) return false;
    // An unreadable count can show up as a status or as a LayoutError; both mean that there is no
    // list.
    try {
        if (fmt_read("(I4)", line, records) != kLayoutOk) return false;
    } catch (const LayoutError&) {
        return false;
    }
    if (records < 0 || records > kPositnMax) return false;

    // The file is opened as new below, so an older one has to go first. That there is none yet
    // (ENOENT) is no failure.
    if (const int e = fsys::unlink(kPositionListFile); e != 0 && e != ENOENT) return false;
    std::unique_ptr<RecordFile> out, positn, plann;
    if (!open_direct(std::string(kPositionListFile), OpenStatus::New, kRecordLen, out)) return false;
    bool ok = open_direct(plan + "POSITN", OpenStatus::Old, kPositnLen, positn) &&
              open_direct(plan + "PLANN", OpenStatus::Old, kPlanLen, plann);
    int32_t written = 0;
    std::vector<uint8_t> rec, prec;
    for (int32_t q = 1; ok && q <= records; ++q) {
        ok = positn->read_record(q, rec) == iostat::ok && rec.size() == static_cast<std::size_t>(kPositnLen);
        for (int32_t s = 1; ok && s <= kPositnEntries; ++s) {
            const std::string_view name(reinterpret_cast<const char*>(rec.data()) + (s - 1) * kPositnEntryLen, 16);
            if (name == kFreeEntry) continue;
            // Record 3, entry 5 is position (3 - 1) x 20 + 5 = 45, which is also its record number
            // in "PLANN".
            const int32_t n = (q - 1) * kPositnEntries + s;
            ok = plann->read_record(n, prec) == iostat::ok && prec.size() == static_cast<std::size_t>(kPlanLen);
            // After a failed read prec is not looked at; the loop conditions then end both loops.
            if (!ok || prec[6] != '1') continue;
            std::string out_rec(name);
            out_rec += fmt_line("(I5)", n);
            // Name 16, number 5 and marks 4 make up the 25 bytes of a record; offset 366 is column
            // 367.
            out_rec.append(reinterpret_cast<const char*>(prec.data()) + 366, 4);
            ++written;
            ok = out->write_record(written, std::span<const uint8_t>(
                                               reinterpret_cast<const uint8_t*>(out_rec.data()), out_rec.size())) ==
                 iostat::ok;
        }
    }
    // A failed close counts like a failed write. pos_built is set only after it, so a list that
    // failed is built again on the next request.
    if (out->close() != iostat::ok) ok = false;
    if (!ok) return false;
    mpull.pos_records = written;
    mpull.pos_built = 1;
    return true;
}

// The bytes are compared place by place: mark 6 with mask 2 in the same place matches, in
// different places it does not. With a mask of four zero bytes no position is shown.
bool marks_match(const uint8_t* marks) {
    for (std::size_t m = 0; m < 4; ++m)
        if ((marks[m] & mpull.pos_mark_mask[m]) != 0) return true;
    return false;
}

// The entries of the position list from the first visible one; with
// count, the total of all listed positions too. Returns the entries filled,
// -1 when the scratch file cannot be read.
int32_t fill_positions(bool count) {
    std::unique_ptr<RecordFile> f;
    if (!open_direct(std::string(kPositionListFile), OpenStatus::Old, kRecordLen, f)) return -1;
    int32_t matching = 0, filled = 0;
    std::vector<uint8_t> rec;
    for (int32_t r = 1; r <= mpull.pos_records; ++r) {
        if (f->read_record(r, rec) != iostat::ok || rec.size() != static_cast<std::size_t>(kRecordLen)) return -1;
        // The marks follow the name (16) and the number (5), hence offset 21. They are tested here
        // and not in build_list, so a changed mask works without a new scratch file.
        if (!marks_match(rec.data() + 21)) continue;
        ++matching;
        // first_visible counts matching entries, not records: with 11 the first ten matches are
        // passed over and the 11th to 20th fill the page.
        if (matching < mpull.first_visible) continue;
        if (filled >= kShown) {
            // A full page ends the reading unless the total is wanted; then the remaining records
            // are still read and counted.
            if (!count) break;
            continue;
        }
        const std::string_view r_text(reinterpret_cast<const char*>(rec.data()), kRecordLen);
        float number = 0.0f;
        if (fmt_read("(F5.0)", r_text.substr(16, 5), number) != kLayoutOk) return -1;
        const auto e = static_cast<std::size_t>(filled);
        mpull.display[e] = Text<MPULL::kTextLen>(" " + std::string(r_text.substr(0, 16)));
        mpull.value[e] = number;
        mpull.selection[e] = 0;
        mpull.entry_mark[e] = 0;
        ++filled;
    }
    if (count) mpull.total = matching;
    return filled;
}

bool line_matches(const Text<125>& line) {
    const Text<3>& kind = mpull.position_marker;
    if (kind.blank()) return true;
    // "M" and "H" look at column 16 alone, so "M" also accepts "MX1" in columns 16-18. A marker
    // such as "MX" needs "MX " there.
    if (kind == Text<3>("M") && line(16) == 'M') return true;
    if (kind == Text<3>("H") && line(16) == 'H') return true;
    return kind.view() == line.slice(16, 18);
}

// The entries of the value list of the chosen position; -1 when its data
// file 007 cannot be opened.
int32_t fill_values() {
    // The number is taken from the current entry once and kept, because the page filled below
    // overwrites mpull.value with the values of the data file; a later scroll could no longer find
    // the position there.
    if (mpull.pos_chosen == 0 && mpull.current_entry >= 1 && mpull.current_entry <= MPULL::kEntries) {
        const float v = mpull.value[static_cast<std::size_t>(mpull.current_entry - 1)];
        // Clamping before rounding keeps the result within int32_t. A value that is not finite
        // becomes 0, which the range check below turns down.
        mpull.pos_chosen = std::isfinite(v) ? static_cast<int32_t>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f))) : 0;
    }
    if (mpull.pos_chosen < 1 || mpull.pos_chosen > kPositions) return -1;
    // Position 7 gives "DAT0007.007".
    const std::string name = folder() + fmt_line("('DAT',I4.4,'.007')", mpull.pos_chosen);
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_dos(name, OpenStatus::Old, Form::Formatted, Access::Sequential, 0, f) != iostat::ok)
        return -1;
    mpull.total = 0;
    int32_t filled = 0;
    std::string raw;
    while (f->read_line(raw) == iostat::ok) {
        mpull.pos_line = Text<125>(raw);
        const Text<125>& line = mpull.pos_line;
        if (!line_matches(line)) continue;
        float number = 0.0f;
        if (fmt_read("(F8.3)", line.slice(20, 27), number) != kLayoutOk) continue;
        // Lines are counted even before and after the visible page, so the total is right after a
        // scroll too. Lines without a readable number were left out above and do not count.
        ++mpull.total;
        if (mpull.total < mpull.first_visible || filled >= kShown) continue;
        const auto e = static_cast<std::size_t>(filled);
        Text<MPULL::kTextLen> d;
        d.set_slice(2, 16, line.slice(1, 15));
        d(18) = '=';
        d.set_slice(20, 27, line.slice(20, 27));
        mpull.display[e] = d;
        mpull.value[e] = number;
        mpull.selection[e] = kValueSelection;
        mpull.entry_mark[e] = 0;
        ++filled;
    }
    f->close();
    if (mpull.total > 0) mpull.entry_width = 28;
    return filled;
}

// total and first are the values Lmlast saved on entry, since mpull may have been changed by the
// time a list turns out to be impossible.
void no_list(int32_t& answer, int32_t total, int32_t first) {
    answer = 2;
    mpull.pos_chosen = 0;
    mpull.list_marker = Text<3>("L");
    mpull.total = total;
    mpull.first_visible = first;
    mpull.current_entry = 0;
    mpull.selected_entry = 0;
    Belmsk(1);
}

void show(std::span<char> text, int32_t n, int32_t& answer) {
    mpull.list_size = n;
    mpull.requested_kind = 1;
    mpull.working_kind = 1;
    const int32_t width = mpull.entry_width;
    // With 10 entries and the field on row 13 the list starts on row 15. On row 14 the sum is 26,
    // so it starts on row 25 - 10 - 1 = 14, beside the field instead of below it.
    if (n + mskcom.row + 2 > 25) {
        mpull.list_row = 25 - n - 1;
        mpull.list_col = mskcom.last_column + 2;
    } else {
        mpull.list_row = mskcom.row + 2;
        mpull.list_col = mskcom.first_column;
    }
    const int32_t bar = mpull.total > n ? 3 : 0;
    // Width 28 at column 60 with a scroll bar reaches 91, so the list moves to column 60 - 28 - 3
    // - 1 = 28 for a field starting at 60. Column 1 is the lower limit.
    if (width + mpull.list_col + bar > 80) mpull.list_col = std::max(1, mskcom.first_column - width - bar - 1);
    std::fill(text.begin(), text.end(), ' ');
    answer = 1;
}

}  // namespace

// The order of the two marker steps matters: a leftover "L" is turned into "LL" before the field
// text is read, so an "L" just typed opens the position list and is not taken for one left by an
// earlier call. A scroll skips both steps and refills the list already open.
void Lmlast(std::span<char> text, const int32_t& length, int32_t& answer) {
    const std::span<char> field = text.first(static_cast<std::size_t>(std::clamp<int32_t>(
        length, 0, static_cast<int32_t>(text.size()))));
    const int32_t total = mpull.total;
    const int32_t first = mpull.first_visible;
    const bool scrolled = mpull.scroll_state != 0;
    answer = 0;

    if (marker_is("L") && !scrolled) {
        mpull.list_marker = Text<3>("LL");
        Lmpula(0);
        mpull.total = 0;
        mpull.scrolls = 0;
        mpull.first_visible = 1;
    }
    if (mpull.list_marker.blank() && !scrolled) {
        mpull.first_visible = 1;
        std::string m;
        for (char c : field)
            if (c != ' ' && m.size() < 3) m += c;
        mpull.list_marker = Text<3>(m);
    }

    if (marker_is("L") || marker_is("l")) {
        // A typed "l" is stored as "L", the form that the next call recognises as an open position
        // list.
        mpull.list_marker = Text<3>("L");
        if (mpull.pos_built == 0 && !build_list()) return no_list(answer, total, first);
        // Forgets the earlier choice, so the next value list takes its position from the entry
        // then current.
        mpull.pos_chosen = 0;
        // Whenever a list opens its total is counted again: the end of the
        // field's last list cleared it.
        const int32_t n = fill_positions(!scrolled);
        if (n < 0) return no_list(answer, total, first);
        mpull.pos_built = 2;
        if (!scrolled) Lmpula(0);
        mpull.entry_width = 18;
        if (n < 1) return no_list(answer, total, first);
        return show(field, n, answer);
    }
    if (marker_is("LL")) {
        // Without a current entry there is no position to take values from; a scroll goes on with
        // the one already chosen.
        if (mpull.current_entry == 0 && !scrolled) return no_list(answer, total, first);
        const int32_t n = fill_values();
        if (n < 1) return no_list(answer, total, first);
        return show(field, n, answer);
    }
    // Other text is no request for a list. With the marker blank, the next call without a scroll
    // reads the field again.
    mpull.list_marker = Text<3>();
}
