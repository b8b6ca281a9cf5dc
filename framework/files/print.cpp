#include "framework/files/print.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "framework/files/fmtio.h"
#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/units.h"
#include "platform/win/fsys.h"

namespace {

std::size_t clamp_count(int32_t n, std::size_t size) {
    return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), size);
}

// Word k (from 1) among the first n characters: its 0-based start and its
// length. A run of non-blank characters counts only when a blank ends it.
bool find_word(std::string_view line, int32_t n, int32_t k, std::size_t& start, std::size_t& length) {
    const std::size_t end = clamp_count(n, line.size());
    int32_t count = 0;
    std::size_t i = 0;
    while (i < end) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t s = i;
        while (i < end && line[i] != ' ') ++i;
        if (i >= end) return false;
        if (++count == k) {
            start = s;
            length = i - s;
            return true;
        }
    }
    return false;
}

std::string int_layout(std::size_t width) { return "(I" + std::to_string(width) + ")"; }

// Reads an integer word; false when it is not one.
bool read_int_word(std::string_view word, int32_t& value) {
    int32_t v = 0;
    if (fmt_read(int_layout(word.size()), word, v) != kLayoutOk) return false;
    value = v;
    return true;
}

// Where Lbconf puts the words of the configuration text.
struct BconfWords {
    int32_t first_value;
    int32_t line;
    int32_t first_word;
    int32_t count;
    bool real;
};

constexpr BconfWords kBconfWords[] = {
    {1, 1, 1, 1, false},   {64, 2, 1, 2, true},   {2, 3, 1, 4, false},   {66, 4, 1, 1, true},
    {6, 5, 1, 6, false},   {12, 6, 1, 1, false},  {13, 7, 1, 1, false},  {77, 8, 1, 2, true},
    {14, 9, 1, 1, false},  {15, 10, 1, 1, false}, {16, 11, 1, 1, false}, {17, 12, 1, 3, false},
    {20, 13, 1, 3, false}, {23, 14, 1, 6, false}, {29, 15, 1, 5, false}, {34, 16, 1, 3, false},
    {63, 17, 1, 1, false}, {37, 18, 1, 5, false}, {42, 19, 1, 16, false}, {74, 19, 17, 3, false},
    {58, 20, 1, 1, false}, {59, 21, 1, 4, false}, {67, 30, 1, 7, false}, {86, 30, 8, 3, false},
    {85, 33, 1, 1, false},
};

bool config_index(int32_t i) { return i >= 1 && i <= QWMETA::kValues; }

}  // namespace

int32_t Zeilzn(const int32_t& mode, const int32_t& value, int32_t& result, const int32_t& length,
               std::string_view text) {
    COMDRU& d = comdru;
    if (mode == 5) {
        if (value == -1) result = d.default_list_unit;
        return iostat::ok;
    }
    if (mode == 6) {
        if (value == -1) {
            result = d.param[3];
        } else if (value == -2) {
            d.second_output_flag = 0;
        } else if (value == -3) {
            d.second_output_flag = 1;
        } else {
            d.param[3] = value;
            if (value == 2) d.counter1 = d.default_list_unit;
        }
        return iostat::ok;
    }
    if (mode == 12) {
        if (value == 1) {
            d.mode12_counter = 0;
            d.mode12_flag = 1;
            d.list_unit = d.default_list_unit;
            d.counter1 = d.default_list_unit;
            return iostat::ok;
        }
        if (value == -1) {
            result = d.mode12_counter;
            return iostat::ok;
        }
        if (value < 2 || value > 6) return iostat::ok;
    }
    const std::size_t avail = std::min(text.size(), static_cast<std::size_t>(kControlTextMax));
    int32_t n = length;
    if (n > 0) n = static_cast<int32_t>(clamp_count(n, avail));
    if (n > 0) return write_fmt(d.list_unit, "('\\',I4,I4,I4,A)", mode, value, n, text.substr(0, static_cast<std::size_t>(n)));
    return write_fmt(d.list_unit, "('\\',I4,I4,I4)", mode, value, n);
}

int32_t Fnwz7(const int32_t& count, std::string_view text) {
    const std::size_t n = clamp_count(count, text.size());
    std::vector<LayoutItem> items;
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) items.emplace_back(text.substr(i, 1));
    return unit_write(comdru.list_unit, layout_cached("(80A1)"), items);
}

namespace {

// What a file looked like on disk: which file, its size and its times. A
// stamp is settled when the file's last change lies before the clock tick
// in which the stamp was taken: every later change of the file then gives
// it another change time, so an equal settled stamp means the same bytes.
// A stamp taken in the tick of the change (or on a file system that keeps
// whole seconds only, within two seconds of it) is not trusted.
struct FileStamp {
    bool settled = false;
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};

    bool same_file(const FileStamp& o) const {
        return path == o.path && dev == o.dev && ino == o.ino && size == o.size && equal(mtime, o.mtime) &&
               equal(ctime, o.ctime);
    }
    static bool equal(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
};

int64_t nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

// The stamp of the DOS path now; false when the file cannot be looked at.
bool take_stamp(const std::string& dos_path, FileStamp& stamp) {
    struct stat st {};
    if (fsys::stat(dos_path, st) != 0) return false;
    stamp.path = dos_path;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    stamp.ctime = st.st_ctim;
    timespec now{}, tick{};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || ::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0) {
        stamp.settled = false;
        return true;
    }
    const int64_t last = std::max(nanoseconds(stamp.mtime), nanoseconds(stamp.ctime));
    const bool whole_seconds = stamp.mtime.tv_nsec == 0 && stamp.ctime.tv_nsec == 0;
    const int64_t margin = whole_seconds ? int64_t{2000000000} : nanoseconds(tick);
    stamp.settled = last + margin <= nanoseconds(now);
    return true;
}

// The stamp of the DOS path as it was before and is after a reading of it;
// unsettled when the file changed in between or cannot be looked at.
FileStamp stamp_around(const std::string& dos_path, const FileStamp& before, bool had_before) {
    FileStamp after;
    if (!had_before || !before.settled || !take_stamp(dos_path, after) || !after.same_file(before))
        after.settled = false;
    return after;
}

// The DOS path of "bconf" in path-table entry 8.
std::string bconf_path() {
    std::string full;
    openan_full_path(8, 5, "bconf", full);
    return full;
}

// What the words of the configuration text gave: the lines as read, the
// lines and values after reading the words (a real word's line has its
// control characters blanked), and the status. A text read again with the
// same lines gives the same, so the words are read once for them.
struct BconfParse {
    bool valid = false;
    FileStamp stamp;  // the file as this reading found it
    std::array<Text<QWMETA::kLineLen>, QWMETA::kBconfLines> read{}, lines{};
    std::array<int32_t, QWMETA::kValues> value{};
    int32_t status = iostat::ok;
};

BconfParse& last_bconf_parse() {
    static BconfParse p;
    return p;
}

// Reads the words of qwmeta.bconf into the values; the status of the first
// word that is not a number.
int32_t bconf_words() {
    int32_t status = iostat::ok;
    for (const BconfWords& w : kBconfWords) {
        Text<QWMETA::kLineLen>& line = qwmeta.bconf[static_cast<std::size_t>(w.line - 1)];
        for (int32_t i = 0; i < w.count; ++i) {
            const int32_t k = w.first_word + i;
            int32_t st = iostat::ok;
            if (w.real) {
                float v = 0.0F;
                st = Rdp13(v, k, QWMETA::kLineLen, line);
                qwmeta.set_real(w.first_value + i, v);
            } else {
                int32_t v = 0;
                st = Idp13(v, k, QWMETA::kLineLen, line);
                qwmeta.set_int(w.first_value + i, v);
            }
            if (st != iostat::ok && status == iostat::ok) status = st;
        }
    }
    return status;
}

// The words of the last reading, into qwmeta.
void take_last_bconf(const BconfParse& last) {
    qwmeta.bconf = last.lines;
    for (const BconfWords& w : kBconfWords) {
        for (int32_t i = 0; i < w.count; ++i) {
            const auto v = static_cast<std::size_t>(w.first_value + i - 1);
            qwmeta.value[v] = last.value[v];
        }
    }
}

}  // namespace

// A file that has not changed since this process last read it whole is
// not read again: its lines and words are those of that reading.
void Lbconf(int32_t& status, const int32_t& unit, const int32_t& /*spare*/) {
    int32_t flag = 0;
    BconfParse& last = last_bconf_parse();
    const std::string path = bconf_path();
    FileStamp before;
    const bool had_before = take_stamp(path, before);
    if (had_before && last.valid && last.stamp.settled && last.stamp.same_file(before)) {
        take_last_bconf(last);
        status = last.status;
        Closan(unit, flag);
        return;
    }
    Openan(unit, flag, 5, "bconf", open_old, form_formatted, access_sequential, 0, 8, 0);
    status = iostat::ok;
    for (auto& line : qwmeta.bconf) {
        line = Text<QWMETA::kLineLen>();
        if (status != iostat::ok) continue;
        const int32_t io = read_fmt(unit, "(A)", line);
        if (io != iostat::ok) status = io;
    }
    const int32_t read = status;
    if (last.valid && last.read == qwmeta.bconf) {
        take_last_bconf(last);
        if (status == iostat::ok) status = last.status;
    } else {
        last.read = qwmeta.bconf;
        const int32_t words = bconf_words();
        last.lines = qwmeta.bconf;
        last.value = qwmeta.value;
        last.status = words;
        last.valid = true;
        if (status == iostat::ok) status = words;
    }
    Closan(unit, flag);
    // Only a whole reading stands for the file.
    last.stamp = stamp_around(path, before, had_before && read == iostat::ok);
}

int32_t Idp13(int32_t& value, const int32_t& k, const int32_t& n, std::string_view line) {
    std::size_t start = 0, len = 0;
    value = 0;
    if (!find_word(line, n, k, start, len)) return iostat::ok;
    if (!read_int_word(line.substr(start, len), value)) {
        value = 0;
        return iostat::bad_field;
    }
    return iostat::ok;
}

int32_t Rdp13(float& value, const int32_t& k, const int32_t& n, std::span<char> line) {
    const std::size_t end = clamp_count(n, line.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (static_cast<unsigned char>(line[i]) < ' ') line[i] = ' ';
    }
    const std::string_view view(line.data(), line.size());
    std::size_t start = 0, len = 0;
    value = 0.0F;
    if (!find_word(view, n, k, start, len)) return iostat::ok;
    static constexpr std::size_t kMaxRealWord = 10;
    if (len > kMaxRealWord) return iostat::bad_field;
    const std::string_view word = view.substr(start, len);
    const std::size_t point = word.rfind('.');
    const std::size_t after = point == std::string_view::npos ? 0 : len - 1 - point;
    if (point != std::string_view::npos && after >= 1 && after <= 7) {
        float v = 0.0F;
        if (fmt_read("(F" + std::to_string(len) + ".0)", word, v) != kLayoutOk) return iostat::bad_field;
        value = v;
        return iostat::ok;
    }
    int32_t iv = 0;
    if (!read_int_word(word, iv)) return iostat::bad_field;
    value = static_cast<float>(iv);
    return iostat::ok;
}

int32_t Idw13(const int32_t& value, const int32_t& k, const int32_t& n, std::span<char> line) {
    const std::size_t end = clamp_count(n, line.size());
    std::size_t start = 0, len = 0;
    if (!find_word(std::string_view(line.data(), line.size()), n, k, start, len)) return 1;
    const std::string digits = std::to_string(value);
    const std::string word = fmt_line(int_layout(digits.size()), value);
    if (word.size() == len) {
        std::copy(word.begin(), word.end(), line.begin() + static_cast<std::ptrdiff_t>(start));
        return 0;
    }
    std::string rebuilt(line.data(), start);
    rebuilt += word;
    rebuilt.append(line.data() + start + len, end - start - len);
    rebuilt.resize(end, ' ');
    std::copy(rebuilt.begin(), rebuilt.end(), line.begin());
    return 0;
}

void Substr(std::span<char> target, const int32_t& i, const int32_t& j, std::string_view source, const int32_t& k,
            const int32_t& n) {
    if (i < 1 || j < i) return;
    const std::string src(source);  // the source may be a view of the target
    const auto last = std::min(static_cast<std::size_t>(j), target.size());
    for (std::size_t col = static_cast<std::size_t>(i); col <= last; ++col) {
        const int64_t pos = static_cast<int64_t>(k) + static_cast<int64_t>(col - static_cast<std::size_t>(i));
        const bool inside = pos >= 1 && pos <= n && pos <= static_cast<int64_t>(src.size());
        target[col - 1] = inside ? src[static_cast<std::size_t>(pos - 1)] : ' ';
    }
}

int32_t Drucpa(const int32_t& mode, const int32_t& index, int32_t& value, std::string_view /*text*/,
               const int32_t& /*spare*/) {
    COMDRU& d = comdru;
    const bool slot_ok = index >= 1 && index <= COMDRU::kSlots;
    const bool list_ok = index >= 1 && index <= COMDRU::kPrintList;
    const auto slot = static_cast<std::size_t>(index);
    switch (mode) {
        case 1:
            if (!slot_ok) return 1;
            d.param[slot] = value;
            return 0;
        case 2:
            if (!list_ok) return 1;
            d.print_list[slot - 1] = value;
            return 0;
        case 3:
        case 4:
            d.single_value[static_cast<std::size_t>(mode - 3)] = value;
            return 0;
        case 5:
        case 6:
        case 7:
        case 8:
            d.batch_value[static_cast<std::size_t>(mode - 1)] = value;
            return 0;
        case 101:
            if (!slot_ok) return 1;
            value = d.param[slot];
            return 0;
        case 102:
            if (!list_ok) return 1;
            value = d.print_list[slot - 1];
            return 0;
        case 105:
        case 106:
        case 108:
            value = d.batch_value[static_cast<std::size_t>(mode - 101)];
            return 0;
        default:
            return 1;
    }
}

void Drucpx(const int32_t& operation, const int32_t& index, int32_t& value) {
    if (index < 1 || index > COMDRU::kSlots) return;
    const auto slot = static_cast<std::size_t>(index);
    if (operation == 1) value = comdru.param[slot];
    if (operation == 2) comdru.param[slot] = value;
}

void Drucom(const int32_t& kind, const int32_t& length, std::string_view text) {
    const std::string_view t = text.substr(0, clamp_count(length, text.size()));
    static constexpr std::size_t kHeaderUsed = 37;
    switch (kind) {
        case 1:
            comdru.header_a.assign(t);
            break;
        case 2:
            comdru.header_b.assign(t.substr(0, std::min(t.size(), kHeaderUsed)));
            break;
        case 3:
            comdru.header_c.assign(t.substr(0, std::min(t.size(), kHeaderUsed)));
            break;
        case 4:
            comdru.print_title.assign(t);
            if (t.size() < comdru.print_title.size()) comdru.print_title(50) = '.';
            break;
        case 5:
            comdru.print_version.assign(t);
            break;
        default:
            break;
    }
}

std::vector<std::string> bconf_file_lines() {
    std::vector<std::string> lines;
    lines.reserve(qwmeta.bconf.size());
    for (const auto& line : qwmeta.bconf) {
        const std::size_t n = line.len_trim();
        lines.emplace_back(n == 0 ? std::string(" ") : std::string(line.view().substr(0, n)));
    }
    return lines;
}

namespace {

// The lines this process last found "bconf" holding, with the file's stamp
// around that reading.
struct BconfHeld {
    std::vector<std::string> lines;
    FileStamp stamp;
};

BconfHeld& last_bconf_held() {
    static BconfHeld h;
    return h;
}

}  // namespace

void Sbconf(int32_t& status, const int32_t& unit, const int32_t& /*spare*/) {
    int32_t flag = 0;
    BconfHeld& last = last_bconf_held();
    std::vector<std::string> lines = bconf_file_lines();
    const std::string path = bconf_path();
    FileStamp before;
    const bool had_before = take_stamp(path, before);
    // The same text again leaves the file as it is; a file unchanged since
    // it was last found holding these lines is not read again.
    if (had_before && last.stamp.settled && last.stamp.same_file(before) && last.lines == lines) {
        status = iostat::ok;
        Closan(unit, flag);
        return;
    }
    Openan(unit, flag, 5, "bconf", open_old, form_formatted, access_sequential, 0, 8, 0);
    status = replace_unit_lines(unit, lines, true);
    // A file left as it was holds the lines; a replaced one is compared
    // once more by the next writing before it is trusted.
    last.stamp = stamp_around(path, before, had_before && status == iostat::ok);
    last.lines = std::move(lines);
}

void Bcget(const int32_t& i, int32_t& value) { value = qwmeta.int_value(i); }
void Bcget(const int32_t& i, float& value) { value = qwmeta.real_value(i); }
void Bcput(const int32_t& i, const int32_t& value) { qwmeta.set_int(i, value); }
void Bcput(const int32_t& i, const float& value) { qwmeta.set_real(i, value); }

void Bcset(const int32_t& i, const int32_t& value) {
    if (!config_index(i)) return;
    qwmeta.set_int(i, value);
    int32_t line = 0, word = 0;
    if (i >= 6 && i <= 11) {
        line = 5;
        word = i - 5;
    } else if (i >= 29 && i <= 33) {
        line = 15;
        word = i - 28;
    } else if (i == 63) {
        line = 17;
        word = 1;
    }
    if (line == 0) return;
    Idw13(value, word, QWMETA::kLineLen, qwmeta.bconf[static_cast<std::size_t>(line - 1)]);
}
