/*
 * Reads and writes single keyword values in the files "ARB1." and "ARB3.". Lookups share one
 * circular search over the open unit, and the match they pass in decides what counts as a hit. The
 * line counters in arbcom outlive the calls, so a lookup goes on where the one before stopped;
 * opening sets them back to 1. Typed readers run a text lookup and convert its first word, while
 * typed writers format a number and pass it to the text writer. The status argument carries the
 * quiet request in and the outcome out, so it has to be read before it is overwritten.
 */
#include "programs/staybar1/arb_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "framework/files/fmtio.h"
#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "incl/arbcom.h"
#include "platform/win/codepage.h"
#include "programs/staybar1/strpos.h"

namespace {

constexpr std::size_t kLine = ARBCOM::kLineLen;
constexpr std::size_t kPlainSeparator = 80;  // the plain lookups look for "=" up to here
constexpr int32_t kPassLines = 1500;
constexpr int32_t kQuiet = -1;

// What differs between the two files, built anew for each call. The counter is a reference into
// arbcom, so moving it here moves the shared line number.
struct KeyFile {
    int32_t unit;
    const char* tag;   // "ARB1" / "ARB3"
    int32_t& counter;
    bool result;       // "ARB3."
    // Longest value a writer accepts: the line width less the 11 columns in front of the value, so
    // 300 - 11 = 289 and 80 - 11 = 69.
    std::size_t max_value;
};

KeyFile arb1() { return {ARBCOM::kUnit1, "ARB1", arbcom.line1, false, 289}; }
KeyFile arb3() { return {ARBCOM::kUnit3, "ARB3", arbcom.line3, true, 69}; }

// The line goes out in one write and is flushed at once, so it shows even while stdout is
// buffered.
void say(const std::string& message) {
    const std::string line = " " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// A key shorter than n comes back as it is; key_equals adds the missing blanks. An n of 0 or less
// gives an empty key.
std::string_view key_of(int32_t n, std::string_view key) {
    return n <= 0 ? std::string_view{} : key.substr(0, std::min(key.size(), static_cast<std::size_t>(n)));
}

// Only message texts are converted to UTF-8; the comparison with the file works on the key's bytes
// as given.
std::string shown(std::string_view key) { return dos_to_utf8(key); }

void say_read_error(const KeyFile& f) { say(std::string(f.tag) + " FEHLER: Allgemeiner Lesefehler!"); }

void say_missing(const KeyFile& f, const std::string& what) {
    say(std::string(f.tag) + " FEHLER: Schlüsselwort \"" + what + "\" nicht gefunden!\a");
}

void say_write_error(const KeyFile& f) {
    say(std::string("FEHLER: Allgemeiner Schreibfehler in \"") + f.tag + ".\"!");
}

// Column (from 1) of the first "=" among the first `within` characters; 0.
std::size_t separator(std::string_view line, std::size_t within) {
    // find counts from 0, the result from 1, which leaves 0 free for "none". Callers test for more
    // than 1 and so also refuse a "=" in column 1.
    const std::size_t p = line.substr(0, std::min(within, line.size())).find('=');
    return p == std::string_view::npos ? 0 : p + 1;
}

// The text from column `col` on, within the first `width` characters.
std::string_view from_column(std::string_view line, std::size_t col, std::size_t width) {
    // col has to be at least 1, or col - 1 would wrap around; the callers pass the separator
    // column plus 2. A start beyond the text gives an empty value.
    const std::string_view v = line.substr(0, std::min(width, line.size()));
    return col > v.size() ? std::string_view{} : v.substr(col - 1);
}

enum class Seek { found, missing, error };

// The passes of every lookup: from the next line to the end, then from the
// first line up to the line before where the search started, at most 1500
// lines a pass. line holds the 300-character line read last.
template <typename Match>
Seek search(const KeyFile& f, std::string& line, Match match) {
    RecordFile* file = find_unit(f.unit);
    if (file == nullptr) return Seek::error;
    const int32_t start = f.counter;
    bool rewound = false;
    int32_t in_pass = 0;
    for (;;) {
        const int32_t st = file->read_line(line, kLine);
        if (st > 0) return Seek::error;
        if (st == iostat::end_of_file) {
            if (file->rewind() != iostat::ok) return Seek::error;
            f.counter = 1;
            // A second end within one lookup means the start line lies
            // beyond the file: everything has been seen.
            if (start == 1 || rewound) return Seek::missing;
            rewound = true;
            in_pass = 0;
            continue;
        }
        // Blanks fill a short line to the full width, so the matches can take fixed columns from
        // it.
        line.resize(kLine, ' ');
        ++f.counter;
        ++in_pass;
        // The match comes before the stop test, so the last line of the round can still be the
        // hit.
        if (match(std::string_view(line))) return Seek::found;
        // The counter passes start with the first line read, so it can equal start again only
        // after a rewind.
        if (f.counter == start || in_pass >= kPassLines) return Seek::missing;
    }
}

bool quiet(int32_t status) { return status == kQuiet; }

// A lookup that failed: the status and, unless quiet, its message.
void failed(const KeyFile& f, Seek seek, int32_t missing_status, const std::string& what, int32_t& status) {
    // Taken before the status is overwritten, since the quiet request comes in through the same
    // variable.
    const bool loud = !quiet(status);
    if (seek == Seek::error) {
        status = 1;
        if (loud) say_read_error(f);
    } else {
        status = missing_status;
        if (loud) say_missing(f, what);
    }
}

// The separator column of a plain lookup: the first "=" in columns 2 to
// 80, or for a line without one the key's length (a line of "ARB1." then
// never matches) or that plus one (in "ARB3." the key stands alone).
std::size_t plain_separator(const KeyFile& f, std::string_view line, std::size_t nkey) {
    const std::size_t e = separator(line, kPlainSeparator);
    if (e > 1) return e;
    return f.result ? nkey + 1 : nkey;
}

bool key_equals(std::string_view key, std::size_t nkey, std::string_view line, std::size_t count) {
    // The key's missing characters count as blanks.
    std::string padded(key);
    // A key "Nd" given with n = 4 is compared as "Nd" and two blanks.
    padded.resize(nkey, ' ');
    return text_equal(padded, line.substr(0, std::min(count, line.size())));
}

template <std::size_t W>
Text<W> plain_lookup(const KeyFile& f, int32_t n, std::string_view key_text, int32_t& status) {
    const std::string_view key = key_of(n, key_text);
    const std::size_t nkey = n <= 0 ? 0 : static_cast<std::size_t>(n);
    const std::size_t width = f.result ? 80 : kLine;
    // An n of 0 or less counts as a blank key too, and so does any key that begins with a blank.
    const bool blank_key = key.empty() || key.front() == ' ';
    std::size_t e = 0;
    std::string line;
    // The match leaves the separator column of the line it tested last in e. After a hit that is
    // the column of the line found, which the value is cut from below.
    const Seek seek = search(f, line, [&](std::string_view l) {
        if (blank_key) return true;
        e = plain_separator(f, l.substr(0, width), nkey);
        return e >= 1 && key_equals(key, nkey, l.substr(0, width), e - 1);
    });
    if (seek != Seek::found) {
        failed(f, seek, 2, shown(key), status);
        return Text<W>();
    }
    status = 0;
    // Has to return before the cut below, because a blank key matches without setting e.
    if (blank_key) return Text<W>(std::string_view(line).substr(0, width));
    // Fits the lines of keyword_line: "=" in column 10 gives e = 10 and the value from column 12.
    return Text<W>(from_column(line, e + 2, width));
}

// Entry e of an indexed value of "ARB1.": from the character after the
// first "e:" to the character before the e-th comma, or to the end.
bool arb1_entry(std::string_view value, int32_t e, Text<80>& entry) {
    const std::string marker = std::to_string(e) + ":";
    const auto len = static_cast<int32_t>(marker.size());
    const auto end_col = static_cast<int32_t>(kLine);
    const int32_t p = Strpos(len, marker, end_col, value, 1);
    if (p == 0) return false;
    const int32_t first = p + len;
    const int32_t comma = Strpos(1, ",", end_col, value, e);
    // The last entry has no comma behind it and runs to the end of the value; the 80-character
    // result then cuts it.
    const int32_t last = comma == 0 ? end_col : comma - 1;
    // An entry that would end before it starts is no entry.
    if (last < first) return false;
    entry = Text<80>(value.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
    return true;
}

// The number between the brackets of an indexed key of "ARB3.": its first
// two characters read as an integer, blanks ignored; false for anything
// else.
bool bracket_number(std::string_view inside, int32_t& number) {
    std::string digits;
    // Blanks are dropped after the cut to two characters, so " 7" and "7 " both give 7, while
    // "123" gives 12.
    for (char c : inside.substr(0, std::min<std::size_t>(2, inside.size()))) {
        if (c != ' ') digits += c;
    }
    bool negative = false;
    std::size_t i = 0;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        i = 1;
    }
    // Empty brackets, or a sign standing alone, hold no number.
    if (i >= digits.size()) return false;
    int32_t v = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        v = v * 10 + (digits[i] - '0');
    }
    number = negative ? -v : v;
    return true;
}

// Keeps the entry number within two digits, as many as bracket_number reads.
constexpr bool entry_in_range(int32_t e) { return e >= 1 && e <= 99; }

// The text of an integer in list-style output.
std::string list_int(int32_t v) {
    std::string s = std::to_string(v);
    // Right-aligned in 12 columns: 7 becomes 11 blanks and "7". In this file it serves only the
    // message text of Arb3idx.
    if (s.size() < 12) s.insert(0, 12 - s.size(), ' ');
    return s;
}

// Reads the first word of the value as a number; a word that is not one is
// a read error with the value 0.
template <typename T>
void to_number(const KeyFile& f, std::string_view value, T& result, int32_t& status, bool loud) {
    // Set first, so a lookup that failed gives 0. Its status then stays as it is, and no second
    // message follows the one the lookup has given.
    result = 0;
    if (status != 0) return;
    int32_t st = 0;
    if constexpr (std::is_same_v<T, float>) {
        Text<81> word;
        Substr(word, 2, 81, value, 1, 80);
        float v = 0.0F;
        st = Rdp13(v, 1, 81, word);
        // An infinite value or a NaN counts as a bad field, so callers get only finite numbers.
        if (st == iostat::ok && !std::isfinite(v)) st = iostat::bad_field;
        if (st == iostat::ok) result = v;
    } else {
        int32_t v = 0;
        st = Idp13(v, 1, 80, value.substr(0, std::min<std::size_t>(80, value.size())));
        if (st == iostat::ok) result = v;
    }
    if (st != iostat::ok) {
        result = 0;
        status = 1;
        if (loud) say_read_error(f);
    }
}

// Everything is checked before the file is touched, so a refused call writes nothing. The status
// is not read on entry, so unlike the lookups a writer gives its message even when the caller
// passes -1.
void write_key_line(const KeyFile& f, int32_t n, std::string_view key, int32_t m, std::string_view value,
                    int32_t& status) {
    RecordFile* file = find_unit(f.unit);
    if (n < 1 || n > 9 || m < 0 || static_cast<std::size_t>(m) > f.max_value || file == nullptr) {
        status = 1;
        say_write_error(f);
        return;
    }
    std::string v(value.substr(0, std::min(value.size(), static_cast<std::size_t>(m))));
    // A value shorter than m is filled with blanks, so the line is exactly 11 + m characters long.
    v.resize(static_cast<std::size_t>(m), ' ');
    const std::string line = keyword_line(key.substr(0, std::min(key.size(), static_cast<std::size_t>(n))), v);
    if (file->write_line(line) != iostat::ok) {
        status = 1;
        say_write_error(f);
        return;
    }
    // Counted only after a good write, which keeps the counter at the number of the next line for
    // the following lookup.
    ++f.counter;
    status = 0;
}

void open_keyfile(const KeyFile& f, int32_t& flag) {
    const std::string name = std::string(f.tag) + ".";
    Openan(f.unit, flag, static_cast<int32_t>(name.size()), name, open_old, form_formatted, access_sequential, 0, 0,
           0);
    // Lookups measure their round from this number, so it has to go back to the first line with
    // each opening.
    f.counter = 1;
}

}  // namespace

std::string keyword_line(std::string_view key, std::string_view value) {
    // The blanks laid down first fill the rest of the key field and column 11. "Nd" with "5.5"
    // gives "Nd", seven blanks, "=", one blank and "5.5", 14 characters in all. A key beyond nine
    // characters is cut.
    std::string line(11, ' ');
    std::copy_n(key.begin(), std::min<std::size_t>(key.size(), 9), line.begin());
    line[9] = '=';
    return line + std::string(value);
}

void Arb1_io(int32_t& flag) { open_keyfile(arb1(), flag); }
void Arb3_io(int32_t& flag) { open_keyfile(arb3(), flag); }
void Arb1clo(int32_t& flag) { Closan(ARBCOM::kUnit1, flag); }
void Arb3clo(int32_t& flag) { Closan(ARBCOM::kUnit3, flag); }

Text<300> Arb1les(const int32_t& n, std::string_view key, int32_t& status) {
    return plain_lookup<300>(arb1(), n, key, status);
}

Text<80> Arb3les(const int32_t& n, std::string_view key, int32_t& status) {
    return plain_lookup<80>(arb3(), n, key, status);
}

// The key is searched before e is checked, so a missing key gives status 2 even when e is out of
// range; status 3 means the key's line was found but holds no such entry.
Text<80> Arb1idx(const int32_t& n, std::string_view key_text, const int32_t& e, int32_t& status) {
    const KeyFile f = arb1();
    const std::string_view key = key_of(n, key_text);
    const std::size_t nkey = n <= 0 ? 0 : static_cast<std::size_t>(n);
    const std::string what = shown(key) + "[" + std::to_string(e) + "]";
    const bool loud = !quiet(status);
    std::size_t sep = 0;
    std::string line;
    const Seek seek = search(f, line, [&](std::string_view l) {
        sep = separator(l, kPlainSeparator);
        return sep > 1 && key_equals(key, nkey, l, sep - 1);
    });
    if (seek != Seek::found) {
        failed(f, seek, 2, shown(key), status);
        return Text<80>();
    }
    // From here columns count from the value's start, which arb1_entry relies on for its marker
    // and commas.
    Text<300> value(from_column(line, sep + 2, kLine));
    Text<80> entry;
    if (!entry_in_range(e) || !arb1_entry(value.view(), e, entry)) {
        status = 3;
        if (loud) say_missing(f, what);
        return Text<80>();
    }
    status = 0;
    return entry;
}

Text<80> Arb3idx(const int32_t& n, std::string_view key_text, const int32_t& e, int32_t& status) {
    const KeyFile f = arb3();
    const std::string_view key = key_of(n, key_text);
    const std::size_t nkey = n <= 0 ? 0 : static_cast<std::size_t>(n);
    const std::string what = shown(key) + "[" + list_int(e) + "]";
    const bool loud = !quiet(status);
    // Refused before any reading, so the file position and arbcom.last3 stay as they were.
    if (!entry_in_range(e)) {
        status = 3;
        if (loud) say_missing(f, what);
        return Text<80>();
    }
    std::size_t sep = 0;
    std::string line;
    const Seek seek = search(f, line, [&](std::string_view l) {
        // Kept for each line tested, so that after a failed search Arb3lin still gives the line
        // read last.
        arbcom.last3 = Text<300>(l);
        sep = separator(l, kLine);
        const std::size_t open = l.find('[');
        const std::size_t close = l.find(']');
        // A "[" in the first column would leave no key in front of it, and a "]" before the "["
        // would make the length below wrap around.
        if (sep < 2 || open == std::string_view::npos || open < 1 || close == std::string_view::npos ||
            close < open) {
            return false;
        }
        int32_t number = 0;
        // For "Zd[ 3]= 12.5" the two characters before "[" are compared with the key and " 3"
        // gives 3. The "=" is in column 7, so the value starts in column 9: "12.5".
        return key_equals(key, nkey, l, open) && bracket_number(l.substr(open + 1, close - open - 1), number) &&
               number == e;
    });
    if (seek != Seek::found) {
        if (seek == Seek::error) {
            status = 1;
            if (loud) say_read_error(f);
        } else {
            status = 3;
            if (loud) say_missing(f, what);
        }
        return Text<80>();
    }
    status = 0;
    // Replaces the whole line by its value. The caller gets at most 80 characters of it; Arb3lin
    // gives the longer text.
    arbcom.last3 = Text<300>(from_column(line, sep + 2, kLine));
    return Text<80>(arbcom.last3.view());
}

Text<300> Arb3lin() { return arbcom.last3; }

namespace {

// A typed reader: the lookup's value text read as a number.
template <typename T, typename Lookup>
T typed(const KeyFile& f, int32_t& status, Lookup lookup) {
    // Has to be read before lookup() runs, because the lookup overwrites the status.
    const bool loud = !quiet(status);
    const auto text = lookup();
    T r{};
    to_number(f, text.view(), r, status, loud);
    return r;
}

}  // namespace

int32_t Arb1int(const int32_t& n, std::string_view key, int32_t& status) {
    return typed<int32_t>(arb1(), status, [&] { return Arb1les(n, key, status); });
}
int32_t Arb1iin(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status) {
    return typed<int32_t>(arb1(), status, [&] { return Arb1idx(n, key, e, status); });
}
float Arb1rea(const int32_t& n, std::string_view key, int32_t& status) {
    return typed<float>(arb1(), status, [&] { return Arb1les(n, key, status); });
}
float Arb1rin(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status) {
    return typed<float>(arb1(), status, [&] { return Arb1idx(n, key, e, status); });
}
int32_t Arb3int(const int32_t& n, std::string_view key, int32_t& status) {
    return typed<int32_t>(arb3(), status, [&] { return Arb3les(n, key, status); });
}
int32_t Arb3iin(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status) {
    return typed<int32_t>(arb3(), status, [&] { return Arb3idx(n, key, e, status); });
}
float Arb3rea(const int32_t& n, std::string_view key, int32_t& status) {
    return typed<float>(arb3(), status, [&] { return Arb3les(n, key, status); });
}
float Arb3rin(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status) {
    return typed<float>(arb3(), status, [&] { return Arb3idx(n, key, e, status); });
}

void Arb1sch(const int32_t& n, std::string_view key, const int32_t& m, std::string_view value, int32_t& status) {
    write_key_line(arb1(), n, key, m, value, status);
}

void Arb3sch(const int32_t& n, std::string_view key, const int32_t& m, std::string_view value, int32_t& status) {
    write_key_line(arb3(), n, key, m, value, status);
}

// The length 8 is the field width of the format and has to change with it. 42 is written as six
// blanks and "42" in columns 12 to 19.
void Arb1swi(const int32_t& n, std::string_view key, const int32_t& value, int32_t& status) {
    Arb1sch(n, key, 8, fmt_line("(I8)", value), status);
}

void Arb1swr(const int32_t& n, std::string_view key, const float& value, int32_t& status) {
    Arb1sch(n, key, 8, fmt_line("(F8.3)", value), status);
}

void Arb3swi(const int32_t& n, std::string_view key, const int32_t& value, int32_t& status) {
    Arb3sch(n, key, 8, fmt_line("(I8)", value), status);
}

// Only three decimals are kept, so 1.23456 is read back as 1.235.
void Arb3swr(const int32_t& n, std::string_view key, const float& value, int32_t& status) {
    Arb3sch(n, key, 8, fmt_line("(F8.3)", value), status);
}
