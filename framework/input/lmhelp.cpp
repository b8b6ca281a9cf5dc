/*
 * Shows the help text and picture selected in mpull, and builds the two files they come from.
 * Lmhelp looks up an entry in the ".num" index, reads its lines from the ".hlp" file, and either
 * draws them on the screen (mode 1) or hands them to a dialog. Dialog calls go to installed hooks
 * or, without hooks, into tables that can be read back. help_build turns a source text into both
 * file images and help_write stores them. Its index layout must stay the one read_index takes
 * apart.
 */
#include "framework/input/lmhelp.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <map>
#include <sstream>

#include "framework/files/layout.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/files/openan.h"
#include "framework/screen/rdmsk.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/mpull.h"
#include "platform/qwin/shell.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "platform/win/text.h"

namespace {

constexpr int32_t kUnit = 1;
constexpr int32_t kBconfUnit = 2;
constexpr int32_t kMaxTextRecords = 9999;

// The hooks, the recorded calls and the recorded lines are function-local statics, built on first
// use, so they can be used during the start-up of other objects.
HelpDialog& dialog() {
    static HelpDialog d;
    return d;
}
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}
std::array<std::string, kHelpDialogLines>& table() {
    static std::array<std::string, kHelpDialogLines> t;
    return t;
}

void set_help_line(std::string_view text, int32_t k) {
    // Without a zero byte find gives npos, and the minimum leaves the limit of 80 characters.
    text = text.substr(0, std::min(text.find('\0'), std::size_t{80}));
    if (dialog().set_help_line) {
        dialog().set_help_line(text, k);
        return;
    }
    // Only the local table needs this check; a hook gets every line number as it is.
    if (k < 0 || k >= kHelpDialogLines) return;
    std::string line(80, ' ');
    line.replace(0, text.size(), text);
    table()[static_cast<std::size_t>(k)] = line;
}

void show_help_dialog(int32_t c, int32_t r, int32_t w, int32_t h, int32_t pc, int32_t pr, int32_t pw, int32_t ph,
                      std::string_view picture, int32_t mode) {
    picture = picture.substr(0, picture.find('\0'));
    if (dialog().show_help_dialog) {
        dialog().show_help_dialog(c, r, w, h, pc, pr, pw, ph, picture, mode);
        return;
    }
    // Without a hook the call is kept as one line of text, the arguments in their order: a message
    // starts "ShowHelpDialog 10 18 44 3".
    std::ostringstream s;
    s << "ShowHelpDialog " << c << ' ' << r << ' ' << w << ' ' << h << ' ' << pc << ' ' << pr << ' ' << pw << ' '
      << ph << ' ' << text_trim_right(picture) << ' ' << mode;
    calls().push_back(s.str());
}

void show_picture(std::string_view name) {
    if (dialog().show_picture) {
        dialog().show_picture(name);
        return;
    }
    calls().push_back("ShowPicture " + std::string(text_trim_right(name)));
}

// The 3-line message dialog of a failure.
void message(const std::string& text, int32_t mode) {
    set_help_line("", 0);
    set_help_line(text, 1);
    set_help_line("", 2);
    show_help_dialog(10, 18, 44, 3, 0, 0, 0, 0, "", mode);
}

// The note gets the trimmed name, while the message shows the name as passed, with the blanks
// help_file_name added.
void missing_file(const std::string& name, int32_t mode) {
    shell().note_missing({"Hilfedatei", std::string(text_trim_right(name)), 0, 0});
    message("HILFEFILE \"" + name + "\" NICHT VORHANDEN", mode);
}

void not_described(int32_t number, int32_t mode) {
    shell().note_missing({"Hilfe", std::string(text_trim_right(mpull.help_stem.view())), number, 0});
    std::string n;
    // A number the layout refuses is shown as stars, so the message still appears.
    try {
        n = fmt_line("(I3)", number);
    } catch (const LayoutError&) {
        n = "***";
    }
    message("HILFENR. " + n + " FALSCH BZW. NICHT BESCHRIEBEN", mode);
}

// Opens a help file on unit 1; false when it is not there.
bool open_help(const std::string& name, int32_t record_length) {
    // The flag goes in as the quiet option and comes back as the status, so it must be set anew
    // before each open.
    int32_t flag = open_quiet;
    Openan(kUnit, flag, static_cast<int32_t>(name.size()), name, open_old, form_unformatted, access_direct,
           record_length, 0, 0);
    return flag == 0 && find_unit(kUnit) != nullptr;
}

void close_help() {
    int32_t flag = 0;
    Closan(kUnit, flag);
}

// first and last are 1-based record numbers in the ".hlp" file, both inclusive. A picture entry is
// built with 0 in both.
struct IndexRecord {
    int32_t first = 0, last = 0;
    int32_t col = 0, row = 0, width = 0, height = 0;
    std::string picture;
};

// The two failures stay apart because Lmhelp reports them with different messages.
enum class Read { ok, no_file, bad };

Read read_index(const std::string& name, int32_t number, IndexRecord& rec) {
    if (!open_help(name, kHelpIndexLen)) return Read::no_file;
    std::vector<uint8_t> bytes;
    const int32_t io = find_unit(kUnit)->read_record(number, bytes);
    // Closed before the result is judged, so that every path leaves unit 1 free for the text file
    // that Lmhelp opens on it next.
    close_help();
    if (io != iostat::ok || bytes.size() < static_cast<std::size_t>(kHelpIndexLen)) return Read::bad;
    const std::string_view v(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(kHelpIndexLen));
    // Record layout by offset: 0 to 7 the two text record numbers, 8 to 19 the picture name, 20 to
    // 27 column, row, width and height with two characters each.
    if (fmt_read("(2I4)", v.substr(0, 8), rec.first, rec.last) != kLayoutOk) return Read::bad;
    if (fmt_read("(4I2)", v.substr(20, 8), rec.col, rec.row, rec.width, rec.height) != kLayoutOk) return Read::bad;
    rec.picture = std::string(v.substr(8, 12));
    rec.picture = rec.picture.substr(0, rec.picture.find('\0'));
    return Read::ok;
}

// A window of the record kept on the screen (rows 1 to 24, columns 1 to
// 80, at most 78 wide).
struct Window {
    int32_t col = 0, row = 0, width = 0, height = 0;
};
Window on_screen(int32_t col, int32_t row, int32_t width, int32_t height) {
    Window w;
    // The size is limited first because the position depends on it. Column 70 with width 30 moves
    // to column 51, so the window ends at column 80; row 20 with height 10 moves to row 15 and
    // ends at row 24.
    w.width = std::clamp(width, 1, kHelpLineLen);
    w.height = std::clamp(height, 1, 24);
    w.col = std::clamp(col, 1, 81 - w.width);
    w.row = std::clamp(row, 1, 25 - w.height);
    return w;
}

// Line 5 of "BCONF" takes the placement of the picture.
void place_picture(const Window& p) {
    int32_t flag = open_quiet;
    Openan(kBconfUnit, flag, 5, "BCONF", open_old, form_formatted, access_sequential, 0, 8, 0);
    RecordFile* f = find_unit(kBconfUnit);
    if (flag != 0 || f == nullptr) return;  // no configuration: nothing to place
    std::vector<std::string> lines;
    std::string line;
    while (f->read_line(line, 120) == iostat::ok) lines.push_back(line);
    // A file with fewer than five lines is closed unchanged.
    if (lines.size() < 5) {
        int32_t c = 0;
        Closan(kBconfUnit, c);
        return;
    }
    const std::string& old = lines[4];
    // Only the fifth and sixth numbers of the old line are kept. Clearing v before each read makes
    // a number that is not delivered count as 0.
    int32_t k = 1, v = 0, fifth = 0, sixth = 0;
    for (int32_t i = 1; i <= 6; ++i) {
        v = 0;
        Lmrbco(static_cast<int32_t>(old.size()), old, k, v);
        if (i == 5) fifth = v;
        if (i == 6) sixth = v;
    }
    Text<120> fresh;
    k = 1;
    // The first four numbers are left, bottom, right and top. A picture at column 5, row 3, 20
    // wide and 10 high gives 5, 12, 24, 3.
    Lmwbco(fresh, k, p.col);
    Lmwbco(fresh, k, p.row + p.height - 1);
    Lmwbco(fresh, k, p.col + p.width - 1);
    Lmwbco(fresh, k, p.row);
    Lmwbco(fresh, k, fifth);
    Lmwbco(fresh, k, sixth);
    lines[4] = std::string(fresh.view());
    // All lines are rewritten, not only the fifth: each loses its trailing blanks and gets one
    // blank at its end.
    for (std::string& l : lines) {
        const std::size_t n = text_len_trim(l);
        l = l.substr(0, n) + " ";
    }
    // This also closes the unit, so no Closan follows here as it does above.
    replace_unit_lines(kBconfUnit, lines);
}

}  // namespace

std::string help_file_name(std::string_view stem, std::string_view extension) {
    stem = stem.substr(0, std::min<std::size_t>(stem.size(), 10));
    // The explicit length 2 is needed to make the zero byte part of the search set. A stem of ten
    // characters without blank or zero is cut to nine: "ABCDEFGHIJ" gives "ABCDEFGHI.num" and one
    // blank.
    std::size_t end = stem.find_first_of(std::string_view(" \0", 2));
    if (end == std::string_view::npos) end = std::min<std::size_t>(stem.size(), 9);
    std::string name = std::string(stem.substr(0, end)) + std::string(extension);
    name.resize(14, ' ');
    return name;
}

// The sign of the text number chooses the window: a positive one is placed by the number of lines,
// a negative one takes the place stored in its index record. Everything is read before anything is
// drawn, so a failure shows only its message.
void Lmhelp(const int32_t& mode) {
    const int32_t t = mpull.help_text;
    const int32_t p = mpull.help_picture;
    if (t == 0 && p <= 0) return;
    const int32_t e = mode < 0 ? 1 : 0;
    const std::string num = help_file_name(mpull.help_stem.view(), ".num");
    const std::string hlp = help_file_name(mpull.help_stem.view(), ".hlp");
    const std::string num_name(text_trim_right(num));
    const std::string hlp_name(text_trim_right(hlp));

    Window text{};
    std::vector<std::string> lines;
    if (t != 0) {
        // The smallest int32_t has no positive counterpart, and negating it would overflow.
        const int32_t number = t == INT32_MIN ? INT32_MAX : (t < 0 ? -t : t);
        IndexRecord rec;
        const Read r = read_index(num_name, number, rec);
        if (r == Read::no_file) return missing_file(num, e);
        // The order of the tests matters: once first is at least 1 and last not below it, the
        // subtraction cannot overflow.
        if (r == Read::bad || rec.first < 1 || rec.last < rec.first || rec.last - rec.first >= kMaxTextRecords)
            return not_described(t, e);
        const int32_t count = rec.last - rec.first + 1;
        if (t > 0) {
            const int32_t shown = std::min(count, 23);
            // The window sits just above row 24: 5 lines fill rows 19 to 23, and 40 lines are cut
            // to 23 starting at row 1.
            text = Window{2, 24 - shown, kHelpLineLen, shown};
        } else {
            text = on_screen(rec.col, rec.row, rec.width, rec.height);
        }
        // Lines that do not fit the height of the window are not read.
        const int32_t shown = std::min(count, text.height);
        if (!open_help(hlp_name, kHelpLineLen)) return missing_file(hlp, e);
        RecordFile* f = find_unit(kUnit);
        for (int32_t k = 0; k < shown; ++k) {
            std::vector<uint8_t> bytes;
            if (f->read_record(rec.first + k, bytes) != iostat::ok) {
                close_help();
                return not_described(t, e);
            }
            std::string line(bytes.begin(), bytes.end());
            // Brings each record to the full line length, so the cut to the window width below
            // works on lines of equal length.
            line.resize(static_cast<std::size_t>(kHelpLineLen), ' ');
            lines.push_back(line);
        }
        close_help();
    }

    Window picture{};
    std::string picture_name;
    bool has_picture = false;
    if (p > 0) {
        IndexRecord rec;
        const Read r = read_index(num_name, p, rec);
        if (r == Read::no_file) return missing_file(num, e);
        if (r == Read::bad) return not_described(t != 0 ? t : p, e);
        picture = on_screen(rec.col, rec.row, rec.width, rec.height);
        picture_name = std::string(text_trim_right(rec.picture));
        has_picture = true;
    }

    if (t == 0) {
        // With a picture alone, the lines of an earlier help text must not remain in the dialog.
        for (int32_t k = 0; k < kHelpDialogLines; ++k) set_help_line("", k);
    } else if (mode == 1) {
        Lmfill(text.row, text.col, text.height, text.width, 18);
        // An open choice list must not hide the help text.
        const int32_t kind = mpull.working_kind, yes_no = mpull.yes_no;
        mpull.working_kind = 0;
        mpull.yes_no = 0;
        for (std::size_t k = 0; k < lines.size(); ++k)
            Lmprin(17, 18, text.col, text.row + static_cast<int32_t>(k), text.width, lines[k], 1);
        // Both values go back right after the drawing, so the choice list goes on as before.
        mpull.working_kind = kind;
        mpull.yes_no = yes_no;
        Lmphel(text.row, text.col, text.height, text.width, 1);
    } else {
        for (std::size_t k = 0; k < lines.size(); ++k)
            set_help_line(std::string_view(lines[k]).substr(0, static_cast<std::size_t>(text.width)), static_cast<int32_t>(k));
    }

    if (has_picture) {
        if (mode == 1) Lmphel(picture.row, picture.col, picture.height, picture.width, 0);
        // Written before the viewer is called, so that the placement is already on file when the
        // picture is shown.
        place_picture(picture);
        if (mode == 1 && !picture_name.empty() && rdmsk_picture_name_ok(picture_name)) show_picture(picture_name);
    }
    if (mode == 1) return;
    // A picture without text lends its own window to the dialog as a whole.
    if (t == 0 && has_picture) text = picture;
    // A window of zeros and a blank name stand for no picture.
    const Window pic = has_picture ? picture : Window{};
    show_help_dialog(text.col, text.row, text.width, text.height, pic.col, pic.row, pic.width, pic.height,
                     has_picture ? picture_name : std::string(" "), e);
}

void set_help_dialog(HelpDialog d) { dialog() = std::move(d); }

// Gives 80 blanks for a line that was not set and an empty string for a number outside the table.
// Lines that went to a hook are not recorded here.
std::string help_dialog_line(int32_t k) {
    if (k < 0 || k >= kHelpDialogLines) return {};
    const std::string& s = table()[static_cast<std::size_t>(k)];
    return s.empty() ? std::string(80, ' ') : s;
}

const std::vector<std::string>& lmhelp_calls() { return calls(); }

// Removes the hooks as well as the records, so later calls are recorded again.
void lmhelp_reset() {
    dialog() = HelpDialog{};
    calls().clear();
    for (std::string& s : table()) s.clear();
}

// ---- building ------------------------------------------------------------

namespace {

// One entry of the source text, held until all are read. source_line lets errors found in the
// second pass still name the line of the entry's heading.
struct Entry {
    int32_t col = 0, row = 0, width = 0, height = 0;
    std::string picture;
    bool is_picture = false;
    std::vector<std::string> lines;  // DOS code page
    int32_t source_line = 0;
};

// The whole word must be a number: "12x", "+5", an empty word and a value too large for int32_t
// all fail.
bool to_int(std::string_view s, int32_t& v) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The words are views into the text passed in and must not outlive it.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const std::size_t j = s.find_first_of(" \t", i);
        const std::size_t end = j == std::string_view::npos ? s.size() : j;
        if (end > i) out.push_back(s.substr(i, end - i));
        i = end;
    }
    return out;
}

std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace

// The first pass checks the source and collects the entries, the second numbers the text records
// and fills both images. Returns 0, or the 1-based source line of the first error with its reason
// in error. On an error of the second pass, out.text may already hold the records of earlier
// entries.
int32_t help_build(std::string_view source, HelpFiles& out, std::string& error) {
    out = HelpFiles{};
    error.clear();
    std::map<int32_t, Entry> entries;
    Entry* current = nullptr;
    int32_t line_no = 0;
    // Reads line_no at the time of the call, which is why the second pass sets it back to the
    // heading of the entry.
    const auto fail = [&](const std::string& why) {
        error = "Zeile " + std::to_string(line_no) + ": " + why;
        return line_no;
    };
    std::size_t pos = 0;
    if (source.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a byte-order mark
    while (pos < source.size()) {
        std::size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() == '#') continue;
        if (!line.empty() && line.front() == '@') {
            // A heading such as "@7 10 5 40 8 =A.BMP" is entry 7 at column 10, row 5, 40 wide and
            // 8 high, with picture A.BMP. Without the sixth word it opens a text entry.
            const std::vector<std::string_view> w = words(line.substr(1));
            if (w.size() != 5 && w.size() != 6) return fail("Kopfzeile braucht Nummer, Spalte, Zeile, Breite, Hoehe");
            int32_t v[5]{};
            for (int i = 0; i < 5; ++i)
                if (!to_int(w[static_cast<std::size_t>(i)], v[i])) return fail("keine ganze Zahl: " + std::string(w[static_cast<std::size_t>(i)]));
            if (v[0] < 1 || v[0] > kMaxTextRecords) return fail("Eintragsnummer ausserhalb 1 bis 9999");
            // The index has two characters for each of these numbers, hence the limit of 99.
            for (int i = 1; i < 5; ++i)
                if (v[i] < 0 || v[i] > 99) return fail("Lage und Groesse muessen zwischen 0 und 99 liegen");
            if (entries.count(v[0]) != 0) return fail("Eintrag " + std::to_string(v[0]) + " doppelt");
            Entry e;
            e.col = v[1];
            e.row = v[2];
            e.width = v[3];
            e.height = v[4];
            e.source_line = line_no;
            if (w.size() == 6) {
                if (w[5].size() < 2 || w[5].front() != '=') return fail("Bildname muss mit = beginnen");
                e.picture = utf8_to_dos(w[5].substr(1));
                // Measured after the conversion, because the name field of the index holds 12
                // bytes in the DOS code page.
                if (e.picture.size() > 12) return fail("Bildname laenger als 12 Zeichen");
                e.is_picture = true;
            }
            // The pointer stays valid while further entries come in, because a std::map does not
            // move its elements.
            current = &entries.emplace(v[0], std::move(e)).first->second;
            continue;
        }
        if (current == nullptr) {
            if (text_len_trim(line) == 0) continue;
            return fail("Text vor dem ersten Eintrag");
        }
        if (current->is_picture) {
            if (text_len_trim(line) == 0) continue;
            return fail("ein Bildeintrag hat keine Textzeilen");
        }
        // One leading backslash is dropped, so a text line can begin with a character that is
        // special here: "\@home" becomes "@home" and "\\" becomes a single backslash.
        if (!line.empty() && line.front() == '\\') line.remove_prefix(1);
        std::string dos = utf8_to_dos(line);
        // The limit applies to the converted line, since an umlaut takes two bytes in UTF-8 but
        // one in the DOS code page.
        if (dos.size() > static_cast<std::size_t>(kHelpLineLen)) return fail("Zeile laenger als 78 Zeichen");
        current->lines.push_back(std::move(dos));
    }

    // The highest number sets the size of the index, and numbers not used keep blank records.
    // Entries 1 and 5 give five records, of which 2 to 4 are blank.
    const int32_t records = entries.empty() ? 0 : entries.rbegin()->first;
    std::vector<std::string> index(static_cast<std::size_t>(records), std::string(kHelpIndexLen, ' '));
    int32_t next = 1;
    // The map runs in order of entry number, so the text records follow the numbers and not the
    // order of the source. Blank lines at the end of an entry are dropped, those inside it stay.
    for (auto& [number, e] : entries) {
        while (!e.lines.empty() && text_len_trim(e.lines.back()) == 0) e.lines.pop_back();
        line_no = e.source_line;
        if (!e.is_picture && e.lines.empty()) return fail("Eintrag " + std::to_string(number) + " ohne Text");
        int32_t first = 0, last = 0;
        if (!e.is_picture) {
            // If the first two text entries have 3 and 4 lines, they get records 1 to 3 and 4 to
            // 7.
            first = next;
            last = next + static_cast<int32_t>(e.lines.size()) - 1;
            if (last > kMaxTextRecords) return fail("mehr als 9999 Textzeilen");
            next = last + 1;
            for (const std::string& l : e.lines) {
                const std::string rec = pad(l, static_cast<std::size_t>(kHelpLineLen));
                out.text.insert(out.text.end(), rec.begin(), rec.end());
            }
        }
        std::string rec = fmt_line("(2I4)", first, last) + pad(e.picture, 12) +
                          fmt_line("(4I2)", e.col, e.row, e.width, e.height);
        index[static_cast<std::size_t>(number - 1)] = pad(rec, static_cast<std::size_t>(kHelpIndexLen));
    }
    for (const std::string& r : index) out.index.insert(out.index.end(), r.begin(), r.end());
    return 0;
}

// The index is written first; if the text file then fails, the new index is already in place and
// the result is -1.
int32_t help_write(const std::filesystem::path& stem, const HelpFiles& files) {
    // Each file is replaced whole or stays as it was.
    const auto write = [](const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
        fsys::Replacement out;
        if (out.begin_path(p) != 0) return false;
        out.keep_target_mode();  // a file system without modes still takes the file
        // The commit runs only after a complete write.
        return out.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) == 0 &&
               out.commit() == 0;
    };
    std::filesystem::path num = stem, hlp = stem;
    // Appends to the whole name and does not replace an extension: "a.b" becomes "a.b.num".
    num += ".num";
    hlp += ".hlp";
    return write(num, files.index) && write(hlp, files.text) ? 0 : -1;
}
