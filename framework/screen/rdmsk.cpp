#include "framework/screen/rdmsk.h"

#include <algorithm>
#include <array>
#include <climits>

#include "framework/files/fmtio.h"
#include "framework/files/layout.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/files/openan.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "platform/qwin/shell.h"
#include "platform/win/codepage.h"

namespace {

constexpr int32_t k_unit = unit_mask_files;
constexpr int32_t k_bconf_unit = 25;
constexpr int32_t k_line_len = RDMSK::kLineLen;
constexpr int32_t k_max_lines = RDMSK::kLines;
constexpr int32_t k_values = RDMSK::kValues;
constexpr int32_t k_message_row = 15;
constexpr int32_t k_message_col = 13;
constexpr int32_t k_message_len = 56;

std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}

RdmskHooks& hooks() {
    static RdmskHooks h;
    return h;
}

void wait_event() {
    if (hooks().wait_event) hooks().wait_event();
}

void show_picture(std::string_view name) {
    if (hooks().show_picture) {
        hooks().show_picture(name);
    } else {
        calls().push_back("ShowPicture " + std::string(text_trim_right(name)));
    }
}

void table_init(int32_t mode) {
    if (hooks().table_init) {
        hooks().table_init(mode);
    } else {
        calls().push_back("tabini " + std::to_string(mode));
    }
}

void write_bconf() {
    if (hooks().write_bconf) {
        hooks().write_bconf();
        return;
    }
    int32_t status = 0;
    Sbconf(status, k_bconf_unit, 0);
}

void close_masks() {
    int32_t flag = 0;
    Closan(k_unit, flag);
}

// A value of the file used as a count, a cell or an offset: kept far from the
// int32 edges so that the sums below cannot overflow.
int32_t tame(int32_t v) { return std::clamp(v, -100000, 100000); }

// Shows a message on row 15 over a saved screen until a key or click comes,
// then puts the screen back.
void show_message(const Text<56>& message) {
    rdmsk_area.lines[k_max_lines - 1] = Text<80>(message.view());
    Lmpaco(0);
    Lmphel(k_message_row, k_message_col, 1, k_message_len, 0);
    Lmprin(17, 18, k_message_col, k_message_row, k_message_len, message.view(), 1);
    Lmphel(k_message_row, k_message_col, 1, k_message_len, 1);
    wait_event();
    Lmpaco(1);
}

struct Failure {
    int32_t result;
    Text<56> message;
};

// One block's header values, parsed from its header line.
using Values = std::array<int32_t, k_values>;

Values parse_header(const Text<80>& header) {
    Values v{};
    for (int32_t i = 1; i <= k_values; ++i) {
        int32_t value = 0;
        Idp13(value, i, k_line_len, header.view());
        v[static_cast<std::size_t>(i - 1)] = value;
    }
    return v;
}

int32_t value(const Values& v, int32_t i) { return v[static_cast<std::size_t>(i - 1)]; }

// Colour number of the file, or the default when it is 0 or no colour number.
int32_t colour_or(int32_t c, int32_t fallback) { return c >= 1 && c <= 19 ? c : fallback; }

// Text block: each line at its row from the block's column, its width.
void draw_texts(const Values& v, const std::array<Text<80>, 24>& buf, int32_t count) {
    const int32_t row0 = tame(value(v, 1));
    const int32_t col = tame(value(v, 2));
    if (col < 1 || col > k_line_len) return;
    const int32_t len = std::min(std::clamp(value(v, 4), 0, k_line_len), k_line_len - col + 1);
    if (len < 1) return;
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t row = row0 + i - 1;
        if (row < 1 || row > k_max_lines) continue;
        Fnw(col, row, len, buf[static_cast<std::size_t>(i - 1)].view());
    }
}

// Message block drawn on the grid: a raised panel with the lines in it.
void draw_message_panel(const Values& v, const std::array<Text<80>, 24>& buf, int32_t count) {
    const int32_t row = tame(value(v, 1));
    const int32_t col = tame(value(v, 2));
    if (count < 1 || row < 1 || row > k_max_lines || col < 1 || col > k_line_len) return;
    const int32_t rows = std::min(count, k_max_lines - row + 1);
    const int32_t width = std::min(std::clamp(value(v, 4), 0, k_line_len), k_line_len - col + 1);
    if (width < 1) return;
    const int32_t fg = colour_or(value(v, 5), 17);
    const int32_t bg = colour_or(value(v, 6), 18);
    Lmphel(row, col, rows, width, 0);
    for (int32_t i = 1; i <= rows; ++i) {
        Lmprin(fg, bg, col, row + i - 1, width, buf[static_cast<std::size_t>(i - 1)].view(), 1);
    }
    Lmphel(row, col, rows, width, 1);
}

void message_box(const Values& v, const Text<80>& line1) {
    const int32_t len = std::clamp(value(v, 4), 0, k_line_len);
    const std::string text = dos_to_utf8(line1.view().substr(0, static_cast<std::size_t>(len)));
    shell().message_box("Fehler", text, BoxKind::ok, BoxIcon::error);
}

// Picture block: the placement goes into the screen configuration, then the
// viewer opens the file named in line 1. A name that leaves the data folder
// is refused: no placement, no viewer; false.
bool picture(const Values& v, const Text<80>& line1) {
    const int32_t len = std::clamp(value(v, 4), 0, k_line_len);
    std::string_view name = line1.view().substr(0, static_cast<std::size_t>(len));
    name = name.substr(0, name.find('\0'));  // the viewer takes the name up to a NUL
    if (!rdmsk_picture_name_ok(name)) return false;
    Bcset(6, tame(value(v, 7)) + 1);
    Bcset(7, tame(value(v, 8)) + 1);
    Bcset(8, tame(value(v, 9)));
    Bcset(9, tame(value(v, 6)) + 1);
    write_bconf();
    show_picture(name);
    return true;
}

void frames(const Values& v, const std::array<Text<80>, 24>& buf, int32_t count) {
    const int32_t first = std::clamp(value(v, 1), 0, k_max_lines) + 1;
    for (int32_t i = first; i <= count; ++i) {
        const Text<80>& line = buf[static_cast<std::size_t>(i - 1)];
        std::array<int32_t, 10> f{};
        for (int32_t j = 1; j <= 10; ++j) {
            int32_t word = 0;
            Idp13(word, j, k_line_len, line.view());
            f[static_cast<std::size_t>(j - 1)] = word;
        }
        const int32_t row1 = std::clamp(f[0], 1, 25);
        const int32_t col1 = std::clamp(f[1], 1, k_line_len);
        const int32_t row2 = std::clamp(f[2], 1, 25);
        const int32_t col2 = std::clamp(f[3], 1, k_line_len);
        const int32_t dx1 = dostoqw(std::clamp(f[4], -640, 640));
        const int32_t dy1 = dostoqy(std::clamp(f[5], -350, 350));
        const int32_t dx2 = dostoqw(std::clamp(f[6], -640, 640));
        const int32_t dy2 = dostoqy(std::clamp(f[7], -350, 350));
        const int32_t colour = std::clamp(f[8], 1, 19);
        const int32_t mode = tame(f[9]);
        Lmumra(row1, col1, row2, col2, dx1, dy1, dx2, dy2, colour, mode);
    }
}

void pull_down(int32_t& k, const Values& v, const std::array<Text<80>, 24>& buf, int32_t count) {
    if (k >= RDPULL::kSlots) return;  // a mask holds at most 10 pull-down tables
    const auto s = static_cast<std::size_t>(k);
    ++k;
    rdpull_area.value1[s] = value(v, 1);
    rdpull_area.value2[s] = value(v, 2);
    rdpull_area.value3[s] = count;  // the entries stored: 0 to 24
    rdpull_area.value4[s] = value(v, 4);
    rdpull_area.value5[s] = value(v, 5);
    rdpull_area.value6[s] = value(v, 6);
    rdpull_area.value7[s] = value(v, 7);
    for (int32_t i = 1; i <= count; ++i) {
        rdpull_area.texts[s][static_cast<std::size_t>(i - 1)] = buf[static_cast<std::size_t>(i - 1)];
    }
}

// Reads the next line of the mask file as 80 characters; the I/O status.
int32_t read_line(Text<80>& line) { return read_fmt(k_unit, "(A)", line); }

// The mask number of a mask-number line ("(15(I5))", the first field); the
// read status (iostat::bad_field for a field that is not an integer).
int32_t read_number(const Text<80>& line, int32_t& number) {
    number = 0;
    if (fmt_read("(15(I5))", line.view(), number) == kLayoutOk) return 0;
    number = 0;
    return iostat::bad_field;
}

}  // namespace

Text<56> rdmsk_not_found_text(const Text<12>& file, int32_t number) {
    Text<56> t("    Maskennummer.... in ............ nicht gefunden!    ");
    t.set_slice(17, 20, fmt_line("(I4)", number));
    t.set_slice(25, 36, file.view());
    return t;
}

Text<56> rdmsk_read_error_text(const Text<12>& file, int32_t number, int32_t line_count, int32_t io_status) {
    Text<56> t(" Lesefehler in ............ Nr.:..../... - ERROR= ..... ");
    t.set_slice(16, 27, file.view());
    t.set_slice(33, 36, fmt_line("(I4)", number));
    t.set_slice(38, 40, fmt_line("(I3)", line_count));
    t.set_slice(51, 55, fmt_line("(I5)", io_status));
    return t;
}

bool rdmsk_picture_name_ok(std::string_view name) {
    const std::size_t first = name.find_first_not_of(' ');
    if (first != std::string_view::npos && (name[first] == '\\' || name[first] == '/')) return false;
    if (name.find(':') != std::string_view::npos) return false;  // a drive, not a data path
    // No component may lead upwards: "..", and the forms a DOS or Windows
    // name resolves to it ("...", ".. ", ". .").
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("\\/", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        const bool dots_only = part.find_first_not_of(". ") == std::string_view::npos;
        if (dots_only && std::count(part.begin(), part.end(), '.') >= 2) return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

namespace {
// The current mask as far as msktxt needs it: its file, number and lines.
struct CurrentMask {
    std::string file;
    int32_t number = 0;
    int32_t lines = 0;
};
CurrentMask& current_mask() {
    static CurrentMask m;
    return m;
}
}  // namespace

int32_t rdmsk(const Text<12>& file, const int32_t& n) {
    {
        int32_t flag = 0;
        Openan(k_unit, flag, 12, file.view(), open_old, form_formatted, access_sequential, 0, 0, 0);
    }
    return rdmsk_from_unit(file, n);
}

int32_t rdmsk_from_unit(const Text<12>& file, const int32_t& n) {
    const int32_t number = n == INT_MIN ? INT_MAX : (n < 0 ? -n : n);
    const bool boxes = n < 0;

    int32_t counter = 0;
    const auto fail = [&](int32_t status) {
        Failure f;
        if (status < 0) {
            f = Failure{rdmsk_not_found, rdmsk_not_found_text(file, number)};
            shell().note_missing({"Maske", std::string(text_trim_right(file.view())), number, 0});
        } else {
            f = Failure{rdmsk_read_error, rdmsk_read_error_text(file, number, counter, status)};
        }
        show_message(f.message);
        close_masks();
        return f.result;
    };

    // Search: every line that begins with "#" is followed by a mask-number
    // line; the lines of other masks are skipped one by one, so a text line
    // of another mask that begins with "#" is taken for a separator too. A
    // number line that begins with "#" is a separator again, and one that
    // is not a number is passed over, so that such a line cannot hide the
    // masks behind it; when the mask is not found, the first unreadable
    // number line is reported as the read error.
    Text<80> line;
    bool after_separator = false;
    int32_t unreadable = 0;
    for (;;) {
        const int32_t status = read_line(line);
        if (status != 0) return fail(status < 0 && unreadable != 0 ? unreadable : status);
        if (!after_separator) {
            after_separator = line(1) == '#';
            continue;
        }
        if (line(1) == '#') continue;
        after_separator = false;
        int32_t found = 0;
        const int32_t number_status = read_number(line, found);
        if (number_status != 0) {
            if (unreadable == 0) unreadable = number_status;
            continue;
        }
        if (found == number) break;
    }

    int32_t pulls = 0;
    bool copy = true;
    bool refused = false;
    bool drew = false;
    for (;;) {
        int32_t type = 0;
        Text<1> mark;
        int32_t status = read_fmt(k_unit, "(I5,A)", type, mark);
        if (status != 0) return fail(status);
        ++counter;
        Text<80> header;
        status = read_line(header);
        if (status != 0) return fail(status);
        ++counter;
        Values values = parse_header(header);
        const int32_t count = std::clamp(values[2], 0, k_max_lines);
        if (values[2] > k_max_lines) values[2] = k_max_lines;

        // A line that begins with "#" among the block's text lines is text:
        // the line count says where the block ends.
        std::array<Text<80>, 24> buf;
        for (int32_t i = 1; i <= count; ++i) {
            status = read_line(buf[static_cast<std::size_t>(i - 1)]);
            if (status != 0) return fail(status);
            ++counter;
        }

        if (copy) {
            rdmsk_area.values = values;
            rdmsk_area.lines = buf;
            current_mask() = {std::string(text_trim_right(file.view())), number, count};
            if (mark(1) == '*') copy = false;
        }

        drew = drew || (type >= 1 && type <= 5 && !(type == 2 && boxes));
        switch (type) {
            case 1: draw_texts(values, buf, count); break;
            case 2:
                if (boxes) {
                    message_box(values, buf[0]);
                } else {
                    draw_message_panel(values, buf, count);
                }
                break;
            case 3:
                if (!picture(values, buf[0])) refused = true;
                break;
            case 4: frames(values, buf, count); break;
            case 5: pull_down(pulls, values, buf, count); break;
            case 6: table_init(0); break;
            default: break;
        }

        status = read_line(line);
        if (status != 0) return fail(status);
        ++counter;
        if (line(1) == '#') break;
    }
    close_masks();
    shell().note_mask(text_trim_right(file.view()), n, drew);
    return refused ? rdmsk_picture_refused : rdmsk_ok;
}

Text<80> msktxt(const int32_t& i) {
    // A line the current mask does not have is noted (line 1 of a block
    // without lines reads blank by design).
    const CurrentMask& m = current_mask();
    if (!m.file.empty() && (i < 1 || i > std::max(m.lines, 1))) note_missing_line(m.file, m.number, i);
    if (i < 1 || i > k_max_lines) return Text<80>();
    return rdmsk_area.lines[static_cast<std::size_t>(i - 1)];
}

int32_t msklines() { return current_mask().lines; }

void note_missing_line(std::string_view file, int32_t number, int32_t i) {
    shell().note_missing({"Maskenzeile", std::string(file), number, i});
}

int32_t mskpar(const int32_t& i) {
    if (i < 1 || i > k_values) return 0;
    return rdmsk_area.values[static_cast<std::size_t>(i - 1)];
}

int32_t Wprint(const Text<80>& text) { return Fnwz7(66, text.view()); }

int32_t Txtsch(const int32_t& i) {
    if (i == 0) return Fnwz7(1, " ");
    return Wprint(msktxt(i));
}

void set_rdmsk_hooks(RdmskHooks h) { hooks() = std::move(h); }

const std::vector<std::string>& rdmsk_calls() { return calls(); }
void clear_rdmsk_calls() { calls().clear(); }
