/*
 * Passes run settings between programs as plain text files whose fields are known only by line
 * position, and draws the batch progress window. Each reader therefore has a writer with the same
 * field order, and the two must change together. Integer fields pass through integer_text and
 * read_integer_line, which agree on left-aligned numbers. The readers of "stapcom" and "steuern"
 * carry on after a bad line and report the first failure, while the "LPOSN" reader takes all its
 * lines or falls back to defaults. Berwin counts the batch list once into batch_progress, and
 * Stapaus draws from that shared state through a replaceable screen object.
 */
#include "framework/project/batch.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "framework/files/fmtio.h"
#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/units.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "incl/compos.h"
#include "incl/qwmeta.h"

BatchProgress batch_progress;

namespace {

namespace fs = std::filesystem;

// The integer line of a value: left-aligned in the width of its size.
std::string integer_text(int32_t v) {
    // The layout width equals the digit count, so 42 takes "(I2)" and 410 takes "(I3)". Ten
    // columns are enough for the largest int32_t, 2147483647.
    const char* layout = v <= 9 ? "(I1)" : v <= 99 ? "(I2)" : v <= 999 ? "(I3)" : v <= 9999 ? "(I4)" : v <= 99999 ? "(I5)" : "(I10)";
    return Text<14>(fmt_line(layout, v)).str();
}

// Reads one integer line of N characters; the status, value unchanged on
// failure.
template <std::size_t N>
int32_t read_integer_line(int32_t unit, Text<N>& work, int32_t& value) {
    // Lstapi marks a failed unit by making it negative, so a negative number is answered here
    // without a lookup.
    RecordFile* f = unit >= 0 ? find_unit(unit) : nullptr;
    if (f == nullptr) return iostat::unit_not_open;
    if (f->at_end()) return iostat::end_of_file;
    if (const int32_t io = read_fmt(unit, "(A)", work); io != iostat::ok) return io;
    // The layout is cut to the used part of the line: "410" followed by blanks gives length 3 and
    // "(I3)". A blank line still needs a width of at least 1, since "(I0)" would name no column.
    const std::size_t len = std::max<std::size_t>(1, work.len_trim());
    // Decoded into a local first, so a field that does not parse leaves the caller's value alone;
    // work has already taken the line by then.
    int32_t v = 0;
    if (fmt_read("(I" + std::to_string(len) + ")", work.slice(1, len), v) != kLayoutOk) return iostat::bad_field;
    value = v;
    return iostat::ok;
}

// A text read from a line, kept up to its last character that is neither
// blank nor NUL.
template <std::size_t N>
Text<N> without_trailing_nul(const Text<N>& t) {
    // Cutting at the trimmed length drops trailing NULs, and the new Text fills up with blanks
    // instead, so names compare and print as blank-padded text.
    return Text<N>(t.view().substr(0, t.len_trim()));
}

// Later failures never replace an earlier one, so the status points at the first line that went
// wrong even though reading goes on.
void keep_first_failure(int32_t& status, int32_t io) {
    if (status == iostat::ok && io != iostat::ok) status = io;
}

// The progress window on the mask screen.
class MaskScreen : public BatchWindowScreen {
public:
    void window(int32_t row, int32_t col, int32_t rows, int32_t cols) override { Lmfens(row, col, rows, cols); }
    void label(int32_t fg, int32_t bg, int32_t col, int32_t row, int32_t len, int32_t mode,
               std::string_view text) override {
        // The mask routines do not share the argument order of this interface: here the text comes
        // before the mode, Fnw takes the column before the row, and Lmxypi takes column and count
        // first and the row after the x results.
        Lmprin(fg, bg, col, row, len, text, mode);
    }
    void panel_edges(int32_t row, int32_t col, int32_t rows, int32_t cols, int32_t flag) override {
        Lmphel(row, col, rows, cols, flag);
    }
    void text(int32_t row, int32_t col, int32_t len, std::string_view text) override { Fnw(col, row, len, text); }
    void sunken(int32_t row, int32_t col, int32_t len, std::string_view text) override { Lmtief(row, col, len, text); }
    void cell_box(int32_t row, int32_t col, int32_t n, int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2) override {
        Lmxypi(col, n, x1, x2, row, y1, y2);
    }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t c, int32_t mode) override {
        Lmline(x1, y1, x2, y2, c, mode);
    }
};

MaskScreen mask_screen;
// Never null: set_batch_window_screen puts mask_screen back for nullptr. The pointer does not own
// its target, so an installed screen must live until it is replaced.
BatchWindowScreen* window_screen = &mask_screen;
// While this is empty, Berwin takes the name from compos.name.
PositionNameSource position_name_source;

// Decides only the wording of the window, plan numbers or positions.
bool lists_plans() { return commal.program_number == "Q.526" || commal.program_number == "Q.731"; }

}  // namespace

// ------------------------------------------------------------- integer lines

void Lstapi(int32_t& value, Text<14>& work, int32_t& unit) {
    // After a first failure the unit stays negative, and further calls fail at once without
    // touching their values. A caller can thus read a run of lines and test the sign once at the
    // end.
    if (read_integer_line(unit, work, value) != iostat::ok && unit > 0) unit = -unit;
}

int32_t Sstapi(const int32_t& value, Text<14>& work, const int32_t& unit) {
    work.assign(integer_text(value));
    return write_fmt(unit, "(A)", work);
}

// ------------------------------------------------------------------ stapcom

int32_t Lstapcom(BatchControl& b, const int32_t& unit) {
    int32_t status = iostat::ok;
    Text<14> work;
    auto int_line = [&](int32_t& v) { keep_first_failure(status, read_integer_line(unit, work, v)); };
    auto text_line = [&](auto& t) { keep_first_failure(status, read_fmt(unit, "(A)", t)); };

    // The file carries no field names, so these calls must follow the line order exactly; one call
    // too many or too few shifts every later field. Sstapcom writes in the same order.
    int_line(b.print_mode);
    for (int32_t& p : b.param) int_line(p);
    int_line(b.batch_mode);
    int_line(b.step1);
    int_line(b.step2);
    int_line(b.position_number);
    for (std::size_t i = 0; i < 4; ++i) int_line(b.integer[i]);

    Text<14> line;
    if (const int32_t io = read_fmt(unit, "(A)", line); io != iostat::ok) {
        keep_first_failure(status, io);
    } else {
        int32_t flag = 0;
        // One column is read, so a flag written as 12 comes back as 1.
        if (fmt_read("(I1)", line.view(), flag) == kLayoutOk) b.batch_flag = flag;
        else keep_first_failure(status, iostat::bad_field);
    }
    for (float& r : b.real) {
        line = Text<14>();
        if (const int32_t io = read_fmt(unit, "(A)", line); io != iostat::ok) {
            keep_first_failure(status, io);
            // The line is given up but not the rest: this real keeps its old value and the next
            // one is tried.
            continue;
        }
        float v = 0.0F;
        // The writer puts 12.5 into seven columns as " 12.500", so the number always lies in
        // columns 1 to 7 and the remaining blanks are left out.
        if (fmt_read("(F7.3)", line.slice(1, 7), v) == kLayoutOk) r = v;
        else keep_first_failure(status, iostat::bad_field);
    }
    text_line(b.position_name);
    text_line(b.program_file);
    text_line(b.title1);
    text_line(b.title2);
    text_line(b.text[0]);
    text_line(b.text[1]);
    for (std::size_t i = 4; i < 8; ++i) int_line(b.integer[i]);

    int32_t flag = 0;
    // Closed even after failed lines; the flag of the close does not enter the returned status.
    Closan(unit, flag);
    return status;
}

int32_t Sstapcom(BatchControl& b, const int32_t& unit) {
    b.param[7] = 0;
    b.text[0] = Text<80>();
    b.text[1] = Text<80>();

    // All lines are built in memory first and handed over in one call at the end, so no
    // half-written set can replace the old file.
    std::vector<std::string> lines;
    auto int_line = [&lines](int32_t v) { lines.push_back(integer_text(v)); };
    auto text_line = [&lines](std::string_view t) { lines.push_back(fmt_line("(A)", t)); };

    int_line(b.print_mode);
    for (const int32_t p : b.param) int_line(p);
    int_line(b.batch_mode);
    int_line(b.step1);
    int_line(b.step2);
    int_line(b.position_number);
    for (std::size_t i = 0; i < 4; ++i) int_line(b.integer[i]);
    int_line(b.batch_flag);
    for (const float r : b.real) lines.push_back(Text<14>(fmt_line("(F7.3)", r)).str());
    text_line(b.position_name);
    text_line(b.program_file);
    text_line(b.title1);
    text_line(b.title2);
    text_line(b.text[0]);
    text_line(b.text[1]);
    for (std::size_t i = 4; i < 8; ++i) int_line(b.integer[i]);

    return replace_unit_lines(unit, lines);
}

// ------------------------------------------------------------------ steuern

int32_t Lsteun(int32_t& a1, int32_t& a2, int32_t& a3, int32_t& a4, int32_t& a5, const int32_t& unit) {
    // The array order is the line order of the file, with a3 last. Ssteun repeats this order:
    // values 1, 2, 3, 4, 5 for a1 to a5 stand in the file as 1, 2, 4, 5, 3.
    int32_t* const targets[5] = {&a1, &a2, &a4, &a5, &a3};
    int32_t status = iostat::ok;
    for (int32_t* t : targets) {
        Text<5> work;
        keep_first_failure(status, read_integer_line(unit, work, *t));
    }
    return status;
}

int32_t Ssteun(const int32_t& a1, const int32_t& a2, const int32_t& a3, const int32_t& a4, const int32_t& a5,
               const int32_t& unit) {
    const int32_t values[5] = {a1, a2, a4, a5, a3};
    for (const int32_t v : values) {
        // The line has five columns, so values must lie between 0 and 99999 to be read back.
        const char* layout = v <= 9 ? "(I1)" : v <= 99 ? "(I2)" : v <= 999 ? "(I3)" : v <= 9999 ? "(I4)" : "(I5)";
        const Text<5> line(fmt_line(layout, v));
        // Unlike the reading side, the first failed write ends the call; lines written before it
        // are not taken back.
        if (const int32_t io = write_fmt(unit, "(A)", line); io != iostat::ok) return io;
    }
    return iostat::ok;
}

// -------------------------------------------------------------------- LPOSN

void Lposnr(const int32_t& unit, int32_t& status, int32_t& number, Text<16>& name, Text<50>& title1,
            Text<50>& title2, Text<5>& program_type) {
    int32_t flag = 0;
    // This first call only asks whether the file exists, and here flag 1 means yes. Opening with
    // open_unknown straight away could create an empty file.
    Openan(unit, flag, 5, "LPOSN", open_exists, form_formatted, access_sequential, 0, 2, 0);
    bool opened = false;
    bool read = false;
    if (flag == 1) {
        // The flag is also an input of Openan, as the open_quiet below shows, so the answer of the
        // previous call must be cleared first.
        flag = 0;
        Openan(unit, flag, 5, "LPOSN", open_unknown, form_formatted, access_sequential, 0, 2, 0);
        if (flag == open_lposn_busy) {
            // A file that may not be written can still be read.
            flag = open_quiet;
            Openan(unit, flag, 5, "LPOSN", open_old, form_formatted, access_sequential, 0, 2, 0);
        }
        opened = flag == 0;
    }
    if (opened) {
        Text<14> work;
        // Locals take the five lines, so the caller never sees a mix of file values and defaults.
        int32_t n = 0;
        Text<16> nm;
        Text<50> t1, t2;
        Text<5> type;
        // The && chain runs from left to right, which is the line order in the file, and stops at
        // the first failure.
        read = read_integer_line(unit, work, n) == iostat::ok && read_fmt(unit, "(A)", nm) == iostat::ok &&
               read_fmt(unit, "(A)", t1) == iostat::ok && read_fmt(unit, "(A)", t2) == iostat::ok &&
               read_fmt(unit, "(A)", type) == iostat::ok;
        if (read) {
            number = n;
            name = without_trailing_nul(nm);
            title1 = without_trailing_nul(t1);
            title2 = without_trailing_nul(t2);
            program_type = type;
            status = iostat::ok;
            return;
        }
        // Lposnw opens the same unit again, so it has to be closed first.
        Closan(unit, flag);
    }
    // Reached when the file is missing, cannot be opened or has a bad line. The caller gets the
    // defaults even when writing them fails, and no open unit is left on this path.
    number = 1;
    name = Text<16>();
    title1 = Text<50>();
    title2 = Text<50>();
    program_type = Text<5>();
    Lposnw(unit, status, number, name, title1, title2, program_type);
}

void Lposnw(const int32_t& unit, int32_t& status, const int32_t& number, const Text<16>& name,
            const Text<50>& title1, const Text<50>& title2, const Text<5>& program_type) {
    int32_t flag = 0;
    Openan(unit, flag, 5, "LPOSN", open_unknown, form_formatted, access_sequential, 0, 2, 0);
    if (flag == open_lposn_busy) {
        status = open_lposn_busy;
        return;
    }
    // The order must match the reads in Lposnr: number, name, two titles, program type.
    const std::vector<std::string> lines{integer_text(number), fmt_line("(A)", name), fmt_line("(A)", title1),
                                         fmt_line("(A)", title2), fmt_line("(A)", program_type)};
    status = replace_unit_lines(unit, lines);
}

// ----------------------------------------------------------- progress window

void BatchWindowScreen::cell_box(int32_t row, int32_t col, int32_t n, int32_t& x1, int32_t& x2, int32_t& y1,
                                 int32_t& y2) {
    // The 640 by 350 grid without margins.
    static constexpr int32_t kX = 640, kY = 350;
    // A cell is 8 by 14 pixels. Row 18, column 14 and n = 25 give left 104 and top 238, hence x
    // from 104 to 303 and y from 238 to 251, both ends included.
    const float left = static_cast<float>(col - 1) * static_cast<float>(kX) / 80.0F;
    const float top = static_cast<float>(row - 1) * static_cast<float>(kY) / 25.0F;
    x1 = static_cast<int32_t>(left);
    x2 = static_cast<int32_t>(left + static_cast<float>(kX * n / 80 - 1));
    y1 = static_cast<int32_t>(top);
    y2 = static_cast<int32_t>(top + static_cast<float>(kY / 25 - 1));
}

void set_batch_window_screen(BatchWindowScreen* screen) { window_screen = screen != nullptr ? screen : &mask_screen; }

void set_batch_position_name_source(PositionNameSource source) { position_name_source = std::move(source); }

void Berwin(const Text<25>& text1, const Text<25>& text2) {
    BatchProgress& p = batch_progress;
    if (p.first_call == 0) {
        // Set before the list is opened, so a failed open is not tried again. The counts then stay
        // fixed until batch_progress is reset.
        p.first_call = 1;
        const int32_t unit = unit_step_files;
        // Without a batch list (a program started alone on one position) the
        // window shows as for one position: no share, no bar.
        int32_t flag = open_quiet;
        Openan(unit, flag, 4, "stap", open_old, form_unformatted, access_direct, kBatchListRecordLength, 4, 0);
        // With open_old, flag 1 means the file is missing, the opposite of the existence question
        // in Lposnr. Any other failure leaves used at 0, and Stapaus then shows only the two
        // texts.
        int32_t used = flag == 1 ? 1 : 0;
        int32_t done = 0;
        if (RecordFile* f = flag == 0 ? find_unit(unit) : nullptr; f != nullptr) {
            std::vector<uint8_t> rec;
            for (int32_t r = 1; r <= kBatchListRecords && !f->at_end(); ++r) {
                // The done field ends at byte 29, so a shorter record cannot be judged and ends
                // the count.
                if (f->read_record(r, rec) != iostat::ok || rec.size() < 29) break;
                const std::string_view bytes(reinterpret_cast<const char*>(rec.data()), rec.size());
                // Free records may lie between used ones, so the scan skips them instead of
                // stopping.
                if (bytes.substr(0, 16) == kBatchListFree) continue;
                ++used;
                if (text_len_trim(bytes.substr(25, 4)) > 0) ++done;
            }
        }
        Closan(unit, flag);
        p.used = used;
        // With 8 used and 5 done records this is 4 * 100 / 8 = 50. With none done the result would
        // be negative, which the clamp turns into 0; an empty list must not reach the division.
        p.percent = used > 0 ? std::clamp((done - 1) * 100 / used, 0, 100) : 0;
    }
    // Fetched on every call, unlike the counts, so the window follows a change of position.
    p.name = position_name_source ? position_name_source() : compos.name;
    Stapaus(text1, text2, p.used);
}

void Berwin0(const Text<25>& text1, const Text<25>& text2) { Stapaus(text1, text2, 0); }

void Stapaus(const Text<25>& text1, const Text<25>& text2, const int32_t& n) {
    BatchWindowScreen& s = *window_screen;
    BatchProgress& p = batch_progress;
    const bool plans = lists_plans();
    if (n > 0) {
        s.window(5, 19, 8, 42);
        s.label(17, 18, 34, 6, 12, 3, " BERECHNUNG ");
        s.panel_edges(6, 34, 1, 12, 1);
        s.text(8, 21, 8, plans ? "Plan Nr." : "Position");
        s.text(10, 21, 8, "Aktion  ");
    }
    // One blank on each side fills the fields exactly: 16 + 2 = 18 for the name, 25 + 2 = 27 for a
    // text.
    auto framed = [](std::string_view t) { return " " + std::string(t) + " "; };
    if (n != 0) s.sunken(8, 32, 18, framed(p.name));
    s.sunken(10, 32, 27, framed(text1));
    s.sunken(11, 32, 27, framed(text2));
    p.text1 = text1;
    p.text2 = text2;
    // A single position has no share to show, so the bar is left out; n = 0 and n = -1 also end
    // here.
    if (n >= -1 && n <= 1) return;
    if (n > 0) {
        s.window(15, 9, 5, 62);
        s.label(17, 18, 29, 16, 23, 3, plans ? " Berechnete Plan Nr.   " : " Berechnete Positionen ");
        s.panel_edges(16, 29, 1, 23, 1);
        // The scale within its 58 cells: "0%" before the bar, "100%" after
        // it, one cell apart (54 blanks would cut "100%" to "10").
        s.text(18, 11, 58, "0%" + std::string(52, ' ') + "100%");
        // Blanks the 50 cells of the bar, columns 14 to 63, before it is drawn.
        s.sunken(18, 14, 50, std::string(50, ' '));
    }
    // Two percent make one cell: 50 gives 25 cells, and 1 is truncated to 0.
    const int32_t cells = std::clamp(p.percent, 0, 100) * 50 / 100;
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    s.cell_box(18, 14, cells, x1, x2, y1, y2);
    // Too narrow a box would give an empty or reversed line. On the base grid 0 cells give x1 =
    // 104 and x2 = 103; x2 becomes 110, and a short piece from 105 to 107 still shows.
    if (x1 + 1 >= x2 - 3) x2 = x1 + 6;
    // The bar is filled with eight horizontal lines, y 241 to 248 for a cell from 238 to 251,
    // which leaves the rim of the sunken field visible.
    for (int32_t y = y2 - 10; y <= y2 - 3; ++y) s.line(x1 + 1, y, x2 - 3, y, 11, 1);
}

// ------------------------------------------------------ configuration lines

void Uwbcx(const int32_t& p, const int32_t& n, std::string_view text) {
    if (p < 1 || p > QWMETA::kBconfLines) return;
    Text<QWMETA::kLineLen>& line = qwmeta.bconf[static_cast<std::size_t>(p - 1)];
    // The sign is tested before the cast, because a negative n would turn into a huge size. With n
    // of 0 or less the whole line becomes blank.
    const std::size_t count = n <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
    line.assign(text.substr(0, count));
}

void Urbcx(const int32_t& p, const int32_t& n, std::span<char> text) {
    if (p < 1 || p > QWMETA::kBconfLines) return;
    const Text<QWMETA::kLineLen>& line = qwmeta.bconf[static_cast<std::size_t>(p - 1)];
    // The smallest of the three lengths keeps the copy inside both the line and the target.
    // Characters of the target beyond it stay as they were; nothing is padded here, unlike in
    // Uwbcx.
    const std::size_t count =
        n <= 0 ? 0 : std::min({static_cast<std::size_t>(n), text.size(), static_cast<std::size_t>(QWMETA::kLineLen)});
    std::copy_n(line.data(), count, text.begin());
}
