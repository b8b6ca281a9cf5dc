/*
 * Lets the user choose a reaction exported by another position, or a fixed value, and hands the
 * result back through reference parameters. DoModalLoadTransferDialog splits the incoming path
 * into plan folder and position number, has the dialog object fill its field strings, and passes
 * both to the shell. The object then refills the dependent lists from a cached reaction file
 * whenever a selection changes. Confirming checks the fields and stores a choice, which is copied
 * out only after the dialog returned 1. Names from reaction data are ANSI and plan names DOS, so
 * both are converted for display and the result text is built in DOS.
 */
#include "platform/trandlg/trandlg.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/omnilib/omnilib.h"
#include "platform/qwin/shell.h"
#include "platform/res/res.h"
#include "platform/trandat/trandat.h"
#include "platform/win/codepage.h"

namespace {

// Indexes into the string vector exchanged with the shell: first the mode, the typed numbers and
// the chosen indexes, then the contents of the lists. f_count stays last because it sizes the
// vector.
enum Field : std::size_t {
    f_mode, f_factor, f_value, f_position, f_support, f_load, f_reaction,
    f_positions, f_numbers, f_supports, f_loads, f_reactions, f_count
};

std::string_view text_of(int32_t control) { return res_dialog_text(dialog_load_transfer, control); }

// An index typed into a field: -1 when it does not read.
int32_t index_of(const std::string& field) {
    int32_t n = 0;
    // The whole field must be consumed, so "12" gives 12 but "12 " gives -1. A typed "-3" comes
    // back as -3, which is why callers test for a negative index and not for -1 alone.
    const auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
    return ec == std::errc() && p == field.data() + field.size() && !field.empty() ? n : -1;
}

char separator() {
    // The point is the starting value, so it stands if punkt_line leaves the character alone.
    char c = '.';
    punkt_line(c);
    return c;
}

// A number as the dialog shows it: the system's decimal separator.
std::string shown_number(double v, int decimals) {
    char buf[64];
    // With two decimals 1234.5 becomes "1234.50", and "1234,50" where the system separator is a
    // comma.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s(buf);
    const char sep = separator();
    for (char& c : s) {
        if (c == '.') c = sep;
    }
    return s;
}

// A factor or value as it was handed in, shortest first.
std::string shown_input(double v) {
    // An infinite or NaN input is shown as an empty field, since trandlg_read_number would refuse
    // its text anyway.
    if (!std::isfinite(v)) return {};
    char buf[64];
    // The shortest form that reads back exactly: 0.1 stays "0.1", and 1.0e300 appears as "1e+300",
    // which trandlg_read_number accepts again.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    const char sep = separator();
    for (char& c : s) {
        if (c == '.') c = sep;
    }
    return s;
}

std::string trandat_text(std::string_view s) { return ansi_to_utf8(s); }

// The text of a Trandat name buffer (NUL-terminated).
std::string name_of(const std::array<char, 65>& buf) { return std::string(buf.data()); }

// A kind other than 1 to 3 gives an empty text, and load then appends no unit to the value.
std::string_view unit_of(int32_t kind) {
    switch (kind) {
        case 1: return text_of(res_lt_unit_force);
        case 2: return text_of(res_lt_unit_moment);
        case 3: return text_of(res_lt_unit_area_moment);
        default: return {};
    }
}

// Cuts at the first NUL and keeps the last separator: "C:\W7\D1\dat0003" gives "C:\W7\D1\", and a
// path ending in "\" is returned whole. Without any separator the folder is empty.
std::string plan_folder_of(std::string_view path) {
    const std::string t(text_trim_right(path.substr(0, path.find('\0'))));
    const auto sep = t.find_last_of("\\:");
    return sep == std::string::npos ? std::string() : t.substr(0, sep + 1);
}

// Pads to four digits, so 3 gives "dat0003"; the extension is added where a file is opened.
std::string position_stem(int32_t number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "dat%04d", static_cast<int>(number));
    return buf;
}

// A position whose reaction file was read and has at least one support. confirm accepts no
// position outside this list.
struct Position {
    int32_t number = 0;
    std::string name;  // DOS code page; "Position N" when the plan record has none
};

// The confirmed result. For a fixed value the indexes stay 0 and path and text stay empty, which
// is what the caller of the dialog then receives.
struct Choice {
    bool fixed = false;
    int32_t support = 0, load_case = 0, reaction = 0;
    double factor = 1.0, value = 0.0;
    std::string path;  // DOS
    std::string text;  // DOS
};

// Holds the state of one dialog run. open has to come before the shell runs the dialog, because it
// fills positions_, against which confirm checks the position field.
class LoadTransferDialog : public DialogLogic {
public:
    explicit LoadTransferDialog(std::string folder) : folder_(std::move(folder)) {}
    ~LoadTransferDialog() override { LoadFreeData(data_); }
    LoadTransferDialog(const LoadTransferDialog&) = delete;
    LoadTransferDialog& operator=(const LoadTransferDialog&) = delete;

    std::vector<std::string> open(int32_t reference, int32_t position, int32_t support, int32_t load_case,
                                  int32_t reaction, double factor, double value) {
        std::vector<std::string> fields(f_count);
        std::vector<std::string> names, numbers;
        // Each candidate file is read in full into a local object, so data_ and loaded_ are
        // untouched until load is called at the end.
        for (int32_t n = 1; n <= trandlg_positions; ++n) {
            LoadData data;
            const bool exports = LoadSerializeData(1, source(n) + ".017", data) == 0 && data.holds_data() &&
                                 !data.support_names.empty();
            LoadFreeData(data);
            if (!exports) continue;
            // Sixteen name columns and five program type columns, each with room for the closing
            // NUL.
            std::array<char, 17> name{};
            std::array<char, 6> code{};
            int32_t pos = 0, file = 0;
            Get_Position_Name(source(n), name, code, pos, file);
            std::string shown(name.data());
            // The status of Get_Position_Name is not needed: a missing or blank record leaves the
            // name empty, and a position numbered 7 is then shown as "Position 7".
            if (shown.empty()) shown = "Position " + std::to_string(n);
            positions_.push_back({n, shown});
            names.push_back(std::to_string(n) + "  " + dos_to_utf8(shown));
            // Kept parallel to names, so that the row of a name also gives its position number.
            numbers.push_back(std::to_string(n));
        }
        fields[f_positions] = dialog_lines(names);
        fields[f_numbers] = dialog_lines(numbers);
        bool listed = false;
        for (const Position& p : positions_) listed = listed || p.number == position;
        // Indexes belong to one position's data, so they are dropped together with a position that
        // is not listed. If 7 was asked for and the list starts with 3, the dialog opens on
        // position 3 with support, load case and reaction 0.
        if (!listed) {
            position = positions_.empty() ? 0 : positions_.front().number;
            support = load_case = reaction = 0;
        }
        // A reference of 0 starts with a reaction if there is one to choose from, otherwise with
        // the fixed value.
        const bool fixed = reference < 0 || (reference == 0 && positions_.empty());
        fields[f_mode] = fixed ? "2" : "1";
        fields[f_factor] = shown_input(factor);
        fields[f_value] = shown_input(value);
        fields[f_position] = position > 0 ? std::to_string(position) : std::string();
        fields[f_support] = std::to_string(support);
        fields[f_load] = std::to_string(load_case);
        fields[f_reaction] = std::to_string(reaction);
        // Comes last because load reads the support and load case fields set above to build the
        // reaction list.
        load(position, fields);
        return fields;
    }

    int32_t control(int32_t id, std::vector<std::string>& fields) override {
        // Guarantees that every Field index below is in range, whatever size the vector arrives
        // in.
        if (fields.size() < f_count) fields.resize(f_count);
        switch (id) {
            case 1101:
                // Another position has its own supports and load cases, so all three indexes go
                // back to the first entry before the lists are rebuilt.
                fields[f_support] = fields[f_load] = fields[f_reaction] = "0";
                load(index_of(fields[f_position]), fields);
                return dialog_stays_open;
            case 1102:
            case 1103:
                // A new support (1102) resets load case and reaction; a new load case (1103)
                // resets the reaction alone. data_ is not read again, since the position is the
                // same.
                fields[f_reaction] = "0";
                if (id == 1102) fields[f_load] = "0";
                load(index_of(fields[f_position]), fields);
                return dialog_stays_open;
            case 1: return confirm(fields);
            case 2: return 0;
            default: return dialog_stays_open;
        }
    }

    const Choice& choice() const { return choice_; }

private:
    std::string source(int32_t n) const { return folder_ + position_stem(n); }

    // Reads the position's reaction data and fills the lists of supports,
    // load cases and the reactions of the support and load case chosen.
    void load(int32_t position, std::vector<std::string>& fields) {
        // Reads the file only when the position changes. loaded_ is set before the read, so a
        // failed read leaves empty lists and is not repeated until another position has been
        // loaded. Position 0 or an unreadable number just empties data_.
        if (position != loaded_) {
            LoadFreeData(data_);
            loaded_ = position;
            if (position > 0 && LoadSerializeData(1, source(position) + ".017", data_) != 0) LoadFreeData(data_);
        }
        std::vector<std::string> supports, loads, reactions;
        // Trandat keeps names up to 64 bytes; the last place is for the NUL.
        std::array<char, 65> buf{};
        for (std::size_t s = 0; s < data_.support_names.size(); ++s) {
            LoadGetSupportName(static_cast<int32_t>(s), buf, data_);
            supports.push_back(trandat_text(name_of(buf)));
        }
        for (std::size_t l = 0; l < data_.load_names.size(); ++l) {
            LoadGetLoadName(static_cast<int32_t>(l), buf, data_);
            loads.push_back(trandat_text(name_of(buf)));
        }
        const int32_t s = index_of(fields[f_support]);
        const int32_t l = index_of(fields[f_load]);
        // An index that does not read or is out of range gives a count of 0, hence an empty list
        // and no library call with a bad index.
        for (int32_t r = 0; r < reaction_count(s, l); ++r) {
            int32_t kind = 0;
            double v = 0.0;
            LoadGetReactionName(s, l, r, kind, buf, data_);
            std::string entry = trandat_text(name_of(buf)) + "  ";
            // A reaction created without a value still returns status 0, so the marker value has
            // to be tested as well.
            if (LoadGetReactionValue(s, l, r, v, data_) == 0 && v != trandat_no_value) {
                entry += shown_number(v, 2);
                if (!unit_of(kind).empty()) entry += " " + std::string(unit_of(kind));
            } else {
                entry += text_of(res_lt_no_value);
            }
            reactions.push_back(entry);
        }
        fields[f_supports] = dialog_lines(supports);
        fields[f_loads] = dialog_lines(loads);
        fields[f_reactions] = dialog_lines(reactions);
    }

    // Checks both indexes before touching the nested vectors. A support and load case pair without
    // reactions also gives 0, so callers need no separate test for it.
    int32_t reaction_count(int32_t s, int32_t l) const {
        if (s < 0 || l < 0 || static_cast<std::size_t>(s) >= data_.reactions.size()) return 0;
        const auto& by_load = data_.reactions[static_cast<std::size_t>(s)];
        if (static_cast<std::size_t>(l) >= by_load.size()) return 0;
        return static_cast<int32_t>(by_load[static_cast<std::size_t>(l)].size());
    }

    // Returns the stay-open status so that confirm can pass it straight on; choice_ is not touched
    // on this way.
    int32_t refuse(int32_t text, std::string_view value) {
        shell().message_box(text_of(0), res_fill(text_of(text), value), BoxKind::ok);
        return dialog_stays_open;
    }

    // Works on a local choice and assigns choice_ only once every check has passed. The factor is
    // checked first, as it applies to both modes.
    int32_t confirm(std::vector<std::string>& fields) {
        Choice c;
        if (!trandlg_read_number(fields[f_factor], c.factor)) return refuse(res_lt_bad_factor, fields[f_factor]);
        c.fixed = fields[f_mode] == "2";
        if (c.fixed) {
            if (!trandlg_read_number(fields[f_value], c.value)) return refuse(res_lt_bad_value, fields[f_value]);
            choice_ = c;
            return 1;
        }
        const int32_t position = index_of(fields[f_position]);
        const Position* listed = nullptr;
        for (const Position& p : positions_) {
            if (p.number == position) listed = &p;
        }
        // Brings data_ in line with the position field before the indexes are checked against it;
        // this costs no read if that position is already loaded.
        if (listed != nullptr) load(position, fields);
        c.support = index_of(fields[f_support]);
        c.load_case = index_of(fields[f_load]);
        c.reaction = index_of(fields[f_reaction]);
        // A support or load case outside the data makes the count 0, so this one comparison
        // refuses a bad value in any of the three indexes.
        if (listed == nullptr || c.reaction < 0 || c.reaction >= reaction_count(c.support, c.load_case)) {
            return refuse(res_lt_no_reaction, "");
        }
        if (LoadGetReactionValue(c.support, c.load_case, c.reaction, c.value, data_) != 0) c.value = trandat_no_value;
        // The path carries no extension.
        c.path = source(position);
        std::array<char, 65> buf{};
        int32_t kind = 0;
        c.text = listed->name;
        LoadGetSupportName(c.support, buf, data_);
        // The position name is already in the DOS code page, while the three names from the
        // reaction data are ANSI and must be converted before they are joined to it.
        c.text += " / " + ansi_to_dos(name_of(buf));
        LoadGetLoadName(c.load_case, buf, data_);
        c.text += " / " + ansi_to_dos(name_of(buf));
        LoadGetReactionName(c.support, c.load_case, c.reaction, kind, buf, data_);
        c.text += " / " + ansi_to_dos(name_of(buf));
        choice_ = c;
        return 1;
    }

    std::string folder_;
    std::vector<Position> positions_;
    LoadData data_;
    // The position data_ was last loaded for, whether or not that read succeeded; -1 before the
    // first load.
    int32_t loaded_ = -1;
    Choice choice_;
};

}  // namespace

// Leaves value unchanged when it returns false, so callers keep their previous number.
bool trandlg_read_number(std::string_view text, double& value) {
    std::string t(text);
    const std::size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos) return false;
    t = t.substr(b, t.find_last_not_of(' ') - b + 1);
    const char sep = separator();
    // With a comma as separator "1,5" reads as 1.5, while "1.234,5" turns into "1.234.5" and is
    // refused below: grouped digits are not accepted.
    for (char& c : t) {
        if (c == sep) c = '.';
    }
    // Only what a number is written with: no "inf", "nan" or hexadecimal.
    if (t.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod has to reach the end of the text, so "1+2" fails although its characters are allowed.
    // "1e999" overflows to infinity and fails the second test.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

int32_t DoModalLoadTransferDialog(int32_t& reference, int32_t kind, int32_t& support, int32_t& load_case,
                                  int32_t& reaction, double& factor, double& value, int32_t& spare1,
                                  int32_t& spare2, int32_t& spare3, Text<260>& source_path, Text<260>& text) {
    (void)kind;
    (void)spare1;
    (void)spare2;
    (void)spare3;
    const std::string path(text_trim_right(source_path.view().substr(0, source_path.view().find('\0'))));
    int32_t position = 0;
    std::array<char, 17> name{};
    std::array<char, 6> code{};
    int32_t file = 0;
    // Called for the position number alone. If that position is not among those listed, open falls
    // back to the first one that is.
    Get_Position_Name(path, name, code, position, file);
    LoadTransferDialog logic(plan_folder_of(path));
    std::vector<std::string> fields = logic.open(reference, position, support, load_case, reaction, factor, value);
    // No parameter has been written up to here, so a cancelled dialog leaves all of the caller's
    // values as they were.
    if (shell().run_dialog(dialog_load_transfer, fields, logic) != 1) return 0;
    const Choice& c = logic.choice();
    const int32_t sign = c.fixed ? -1 : 1;
    // Keeps a reference whose sign still fits: 5 stays 5 for a reaction but becomes -1 for a fixed
    // value, and -2 becomes 1 for a reaction. 0 always takes the new sign.
    if (reference == 0 || (reference < 0) != (sign < 0)) reference = sign;
    factor = c.factor;
    value = c.value;
    support = c.fixed ? 0 : c.support;
    load_case = c.fixed ? 0 : c.load_case;
    reaction = c.fixed ? 0 : c.reaction;
    source_path = Text<260>(c.path);
    text = Text<260>(c.text);
    return 1;
}
