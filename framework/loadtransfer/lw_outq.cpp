/*
 * Works out the values of bound loads and writes them as a number, a dialog text or a listing. The
 * exporting data are read in read_reaction, which leaves its result in the shared loadtype instead
 * of returning it, so a caller must take what it needs before the next read. read_load puts the
 * project names in front of that and serves Lwwert and list_load, while Lwreak goes to
 * read_reaction directly. lw_outq loads the mask, walks the bind table and hands each bound entry
 * to list_load, which writes a heading when the project changes.
 */
#include "framework/loadtransfer/lw_outq.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/print.h"
#include "framework/loadtransfer/lwerr.h"
#include "framework/screen/rdmsk.h"
#include "incl/loadbind.h"
#include "incl/loadcomm.h"
#include "incl/loadproj.h"
#include "platform/trandat/trandat.h"

namespace {

// Mask 100's lines.
constexpr int32_t kMissingLoadText = 11;
constexpr int32_t kMissingFactorText = 12;
constexpr int32_t kUnderline = 13;
constexpr int32_t kFactorLine = 14;
constexpr int32_t kProjectHeading = 17;
constexpr int32_t kHeading1 = 18;
constexpr int32_t kHeading2 = 19;
// Columns of the value.
constexpr std::size_t kValueFrom = 58;
constexpr std::size_t kValueTo = 80;

// A name that Trandat writes into a buffer of B bytes (NUL-terminated);
// blank when it gives none.
template <std::size_t N, std::size_t B = N + 1, typename F>
Text<N> name_of(F get) {
    // The buffer starts zeroed and t stays blank unless get reports a length above 0. By default B
    // is one more than N, which leaves room for the NUL behind a name of full length.
    std::array<char, B> buf{};
    Text<N> t;
    if (get(std::span<char>(buf.data(), buf.size())) > 0) t.assign_c(buf.data(), buf.size());
    return t;
}

// Position, support, load case and reaction names come in buffers of 17.
template <typename F>
Text<kLoadNameLen> short_name(F get) {
    return name_of<kLoadNameLen, kLoadNameLen>(get);
}

std::string source(const Text<kLoadPathLen>& path) { return std::string(text_trim_right(path.view())); }

// The exporting position's reaction file.
std::string reaction_file(const std::string& path) {
    std::array<char, kLoadPathLen> buf{};
    // No error is raised here when Trandat gives no stem: the result is then the ending alone, and
    // the outcome shows in the status of LoadSerializeData.
    const int16_t n = Get_Position_File(path, buf);
    const std::string stem = n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
    return stem + std::string(kReactionFileEnd);
}

// Reads the value of a positive reference (and with names the support,
// load case and reaction names) into loadtype.
void read_reaction(const std::string& path, int32_t s, int32_t l, int32_t r, bool names) {
    // Set before the first call, so that each way out without a fetched value leaves the load
    // missing. A file that holds no data ends with status 0, so the status alone does not tell
    // that a value is missing.
    loadtype.value = kLoadNoValue;
    loadtype.missing = true;
    LoadData h;
    int16_t st = LoadSerializeData(1, reaction_file(path), h);
    if (st != 0) {
        Lwerr("LoadSerializeData", 17, st);
    } else if (h.holds_data()) {
        if (names) {
            loadtype.support = short_name([&](std::span<char> b) { return LoadGetSupportName(s, b, h); });
            loadtype.load_case = short_name([&](std::span<char> b) { return LoadGetLoadName(l, b, h); });
            int32_t kind = 0;
            loadtype.reaction =
                short_name([&](std::span<char> b) { return LoadGetReactionName(s, l, r, kind, b, h); });
            loadtype.reaction_kind = kind;
        }
        // A fetch that succeeds but leaves or yields kLoadNoValue counts as missing too.
        double v = kLoadNoValue;
        st = LoadGetReactionValue(s, l, r, v, h);
        if (st != 0) {
            Lwerr("LoadGetReactionValue", 20, st);
        } else {
            loadtype.value = v;
            loadtype.missing = v == kLoadNoValue;
        }
    }
    loadtype.status = st;
    // There is no early return above, so h is released after a failed read as well.
    LoadFreeData(h);
}

// Everything Lwwert and the listing read of one load: the names of the
// project items, and for a positive reference the value and the names of
// the exporting data.
void read_load(int32_t reference, const std::string& path, int32_t s, int32_t l, int32_t r) {
    loadtype.volume = name_of<kLoadGroupLen>([&](std::span<char> b) { return Get_Volume_Name(path, b); });
    loadtype.group = name_of<kLoadGroupLen>([&](std::span<char> b) { return Get_Gruppe_Name(path, b); });
    loadtype.project = name_of<kLoadProjectLen>([&](std::span<char> b) { return Get_Project_Name(path, b); });
    loadtype.position = short_name([&](std::span<char> b) {
        std::array<char, 8> code{};
        int32_t number = 0, file = 0;
        return Get_Position_Name(path, b, code, number, file);
    });
    // A negative reference skips read_reaction, so without this reset it would show the names of
    // the load read before. loadtype.value is not reset, so it may be used for a positive
    // reference only.
    loadtype.support = Text<kLoadNameLen>();
    loadtype.load_case = Text<kLoadNameLen>();
    loadtype.reaction = Text<kLoadNameLen>();
    loadtype.reaction_kind = 0;
    loadtype.status = 0;
    loadtype.missing = false;
    if (reference > 0) read_reaction(path, s, l, r, true);
}

// The count stops at 5 because it chooses among five mask lines: 7 gives 1, 123 gives 3, and
// 1234567 still gives 5.
int32_t digits(int64_t a) {
    int32_t d = 1;
    while (a >= 10 && d < 5) {
        a /= 10;
        ++d;
    }
    return d;
}

// The lines a mask line writes as a layout; none when the line is no
// layout for these items.
std::vector<std::string> layout_lines(int32_t line, std::span<const LayoutItem> items) {
    const Text<80> layout = msktxt(line);
    // A mask line that cannot be written gives no lines and put_lines then prints nothing for it,
    // so one bad layout does not end the listing.
    try {
        return layout_write(layout_cached(layout.view()), items);
    } catch (const LayoutError&) {
        return {};
    }
}

void put_lines(std::vector<std::string> lines, bool missing, int32_t missing_text) {
    // Only the last line of the layout carries the value. It is padded to 80 columns first,
    // because the replacement covers columns 58 to 80 (offset 57, 23 characters) and a shorter
    // line would end before them.
    if (missing && !lines.empty()) {
        std::string& last = lines.back();
        last.resize(std::max(last.size(), kValueTo), ' ');
        const Text<80> text = msktxt(missing_text);
        last.replace(kValueFrom - 1, kValueTo - kValueFrom + 1, text.slice(1, kValueTo - kValueFrom + 1));
    }
    for (const std::string& l : lines) Fnwz7(static_cast<int32_t>(text_len_trim(l)), l);
}

void control(int32_t mode, int32_t value) {
    int32_t result = 0;
    Zeilzn(mode, value, result, 0, "");
}

void project_heading() {
    // lw_outq blanks listed_volume, so the first heading has no block before it to close. The test
    // must come before the listed names are overwritten below.
    if (!loadtype.listed_volume.blank()) control(15, 0);
    Txtsch(0);
    control(9, 8);
    Txtsch(kProjectHeading);
    const std::string line = loadtype.volume.trimmed() + " - " + loadtype.group.trimmed() + " - " +
                             loadtype.project.trimmed();
    Fnwz7(static_cast<int32_t>(std::min<std::size_t>(line.size(), 80)), line);
    Txtsch(0);
    loadtype.listed_volume = loadtype.volume;
    loadtype.listed_group = loadtype.group;
    loadtype.listed_project = loadtype.project;
    control(13, 0);
    Txtsch(kHeading1);
    Txtsch(kHeading2);
    Txtsch(kUnderline);
    control(14, 0);
}

void list_load(const BindRecord& rec, const Text<kLoadPathLen>& path) {
    const int32_t ref = rec.reference;
    // Widened before taking the absolute value, since that of the smallest int32_t does not fit
    // into 32 bits.
    const int64_t a = std::llabs(static_cast<int64_t>(ref));
    const int32_t d = digits(a);
    read_load(ref, source(path), rec.src_support, rec.src_load_case, rec.src_reaction);
    if (!(loadtype.volume == loadtype.listed_volume) || !(loadtype.group == loadtype.listed_group) ||
        !(loadtype.project == loadtype.listed_project))
        project_heading();

    const bool missing = ref > 0 && loadtype.missing;
    const double value = ref > 0 ? loadtype.value : rec.fixed_value;
    const std::array<LayoutItem, 6> load{static_cast<int32_t>(a), loadtype.position.view(),
                                          loadtype.load_case.view(), loadtype.support.view(),
                                          loadtype.reaction.view(), value};
    put_lines(layout_lines(ref > 0 ? d : d + 5, load), missing, kMissingLoadText);
    const std::array<LayoutItem, 2> factor{rec.factor, missing ? kLoadNoValue : rec.factor * value};
    put_lines(layout_lines(kFactorLine, factor), missing, kMissingFactorText);
}

}  // namespace

int32_t Lwreak(double& value, const int32_t& i, const int32_t& j, const int32_t& k) {
    const LOADBIND& b = loadbind_area;
    if (!b.holds(i, j, k)) return -2;
    const std::size_t e = b.index(i, j, k);
    const BindRecord& rec = b.record[e];
    if (rec.reference == 0) return 0;
    if (rec.reference < 0) {
        value = rec.fixed_value * rec.factor;
        return 0;
    }
    // Names are not fetched here, so those in loadtype still belong to an earlier load while
    // value, missing and status are new.
    read_reaction(source(b.source_path[e]), rec.src_support, rec.src_load_case, rec.src_reaction, false);
    value = loadtype.missing ? kLoadNoValue : loadtype.value * rec.factor;
    return loadtype.status;
}

void Lwwert(const int32_t& reference, const int32_t& kind, const int32_t& support, const int32_t& load_case,
            const int32_t& reaction, const double& factor, double& value, const Text<kLoadPathLen>& source_path,
            Text<kLoadTextLen>& text) {
    text = Text<kLoadTextLen>();
    if (reference == 0) return;
    read_load(reference, source(source_path), support, load_case, reaction);
    if (reference > 0) {
        value = loadtype.value;
        if (loadtype.missing) {
            text = Text<kLoadTextLen>("nicht vorhanden");
            return;
        }
    }
    try {
        // F8.2 fills columns 1 to 8 and the blank column 9, where the unit is put afterwards. A
        // value of 12.5 with factor 2 gives "   25.00". The factor goes into the text only; value
        // itself is handed back without it.
        text = Text<kLoadTextLen>(fmt_line("(F8.2,A1)", value * factor, std::string_view(" ")));
    } catch (const LayoutError&) {
        // The asterisks fill the same 8 columns as the number, so the unit still follows directly.
        text = Text<kLoadTextLen>(std::string(8, '*'));
    }
    // Indexed with kind - 1, hence the range check below; a kind outside it leaves the text
    // without a unit.
    static constexpr std::string_view units[] = {" [kN]", " [kNm]", " [kNm2]"};
    if (kind >= load_kind_force && kind <= load_kind_area)
        text.set_slice(9, kLoadTextLen, units[static_cast<std::size_t>(kind - 1)]);
}

Text<kLoadTextLen> lw_block_text() {
    Text<kLoadTextLen> text;
    // A copy, because Lwwert overwrites value for a positive reference and the data block must
    // keep its own.
    double value = loadcomm.value;
    Lwwert(loadcomm.reference, loadcomm.kind, loadcomm.support, loadcomm.load_case, loadcomm.reaction,
           loadcomm.factor, value, loadcomm.source_path, text);
    return text;
}

void lw_outq(int32_t& count, const int32_t& support) {
    count = 0;
    const Text<12> mask(kLoadMaskFile);
    const int32_t number = kLoadMask;
    // Has to come before the loop, since the headings and layouts are fetched from this mask
    // through msktxt.
    rdmsk(mask, number);
    loadtype.listed_volume = Text<kLoadGroupLen>();
    loadtype.listed_group = Text<kLoadGroupLen>();
    loadtype.listed_project = Text<kLoadProjectLen>();
    const LOADBIND& b = loadbind_area;
    if (!b.allocated || support < 0 || support > b.supports) return;
    // Support 0 stands for the whole range: with 4 supports it runs from 1 to 4, while support 3
    // runs from 3 to 3.
    const int32_t from = support == 0 ? 1 : support;
    const int32_t to = support == 0 ? b.supports : support;
    for (int32_t i = from; i <= to; ++i) {
        int32_t listed = 0;
        for (int32_t j = 1; j <= b.load_cases; ++j) {
            for (int32_t k = 1; k <= b.reactions; ++k) {
                const std::size_t e = b.index(i, j, k);
                if (b.record[e].reference == 0) continue;
                ++count;
                ++listed;
                list_load(b.record[e], b.source_path[e]);
            }
        }
        if (listed > 0) control(15, 0);
    }
}
