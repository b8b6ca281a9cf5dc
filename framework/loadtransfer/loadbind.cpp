/*
 * Keeps the table that binds each support, load case and reaction to a load from another position,
 * and moves it between memory and a binding file through Trandat. The parallel vectors in
 * loadbind_area share one index, and a reference of 0 marks an entry as unbound. Lwbind sets the
 * dimensions and loads the file; after that the entries can be queried, copied, renumbered,
 * cleared or exchanged with loadcomm. Lwsich writes the table and frees it, while Lwakt frees it
 * without writing.
 */
#include "framework/loadtransfer/loadbind.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Forwin/winsetup.h"
#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/input/fieldlist.h"
#include "framework/loadtransfer/lwerr.h"
#include "framework/project/plan.h"
#include "incl/compos.h"
#include "incl/loadcomm.h"
#include "incl/loadproj.h"
#include "platform/trandat/trandat.h"
#include "platform/win/fsys.h"

namespace {

LOADBIND& table() { return loadbind_area; }

// A source name of an unbound entry: a NUL, then blanks.
Text<kLoadPathLen> cleared_name() {
    Text<kLoadPathLen> t;
    t(1) = '\0';
    return t;
}

// A path as the callers pass it: up to its last character that is neither
// blank nor NUL.
std::string trimmed(std::string_view path) { return std::string(text_trim_right(path)); }

// A text that Trandat hands back, NUL-terminated in buf.
Text<kLoadPathLen> from_buffer(const std::array<char, kLoadPathLen + 1>& buf) {
    Text<kLoadPathLen> t;
    t.assign_c(buf.data(), buf.size());
    return t;
}

// The three dimensions stay as they are, so allocate_table can build the table again at the same
// size. The menuit call is the counterpart of the one that ends allocate_table.
void free_table() {
    LOADBIND& b = table();
    b.record = {};
    b.source_path = {};
    b.source_name = {};
    b.value = {};
    b.allocated = false;
    menuit(0, 120);
}

// Does not return, so the callers need no clean-up of their own; a partly built table is emptied
// before the message appears.
[[noreturn]] void allocation_failed(std::string_view code) {
    free_table();
    lberr_code(code, -1);
    Endmsk();
    program_exit(kExitFailure);
}

// Allocates S x L x R cleared entries.
void allocate_table() {
    LOADBIND& b = table();
    // Computed in 64 bits so that the limit test sees the real product: 2000 x 2000 x 1000 is
    // 4,000,000,000, too large for int32_t. Negative dimensions count as 0.
    const int64_t n = static_cast<int64_t>(std::max(b.supports, 0)) * std::max(b.load_cases, 0) *
                      std::max(b.reactions, 0);
    if (n > LOADBIND::kMaxEntries) allocation_failed("1-1");
    const auto count = static_cast<std::size_t>(n);
    free_table();
    try {
        b.record.assign(count, BindRecord{});
    } catch (const std::bad_alloc&) {
        allocation_failed("1-1");
    }
    try {
        b.source_path.assign(count, cleared_name());
        b.source_name.assign(count, cleared_name());
    } catch (const std::bad_alloc&) {
        allocation_failed("1-2");
    }
    try {
        b.value.assign(count, 0);
    } catch (const std::bad_alloc&) {
        allocation_failed("1-3");
    }
    // Set only once all the vectors have their full size, since write_file relies on it.
    b.allocated = true;
    menuit(1, 120);
}

// A record that has passed the checks, with its table index already worked out, so that the second
// pass of read_records only has to copy.
struct Staged {
    std::size_t entry;
    BindRecord record;
    Text<kLoadPathLen> path;
};

// Reads the records Trandat holds after InitBindData into the table; a
// refusal leaves the table as it is (every entry unbound).
void read_records(int32_t count) {
    LOADBIND& b = table();
    std::vector<Staged> staged;
    std::vector<uint8_t> seen(b.record.size(), 0);
    // Each accepted record names an entry of its own, so no more than the
    // table's entries are ever staged.
    staged.reserve(std::min(static_cast<std::size_t>(std::max(count, 0)), b.record.size()));
    for (int32_t index = 0; index < count; ++index) {
        BindRecord rec;
        if (const int16_t st = GetIBindStructData(index, rec); st != 0) return lberr_code("3", st);
        // Status -2 is set here, not by Trandat: the target lies outside the table or the
        // reference is too large. Widening comes before llabs because the absolute value of the
        // smallest int32_t does not fit in 32 bits.
        if (!b.holds(rec.support, rec.load_case, rec.reaction) ||
            std::llabs(static_cast<int64_t>(rec.reference)) > kLoadMaxReference)
            return lberr_code("3", -2);
        const std::size_t e = b.index(rec.support, rec.load_case, rec.reaction);
        // Status -3 reports a second record for the same entry; accepting it would silently
        // replace the first.
        if (seen[e] != 0) return lberr_code("3", -3);
        seen[e] = 1;
        std::array<char, kLoadPathLen + 1> path{};
        // Only a negative status refuses the path, whereas the record above is refused on any
        // status but 0.
        if (const int16_t st = GetIPathName(index, path); st < 0) return lberr_code("4", st);
        staged.push_back({e, rec, from_buffer(path)});
    }
    for (const Staged& s : staged) {
        b.record[s.entry] = s.record;
        b.source_path[s.entry] = s.path;
        // The path serves as the display name until show_position_name finds a better one.
        b.source_name[s.entry] = s.path;
    }
}

// The table is allocated afresh before the file is opened, so earlier bindings are gone even if
// reading fails. LoadBindFree is reached on both the good and the failed paths.
void read_file(const std::string& path) {
    allocate_table();
    int32_t count = 0;
    const int16_t st = InitBindData(path, 1, count);
    if (st != 0) {
        // A position that has no binding file yet has no bindings.
        if (st != -4 || fsys::exists(path)) lberr_code("2", st);
    } else if (count != 0) {
        if (const int16_t s = LoadBindSerializeData(1); s != 0) {
            lberr_code("2", s);
        } else {
            read_records(count);
        }
    }
    LoadBindFree();
}

void write_file(int32_t mode, const std::string& path) {
    LOADBIND& b = table();
    // After a save that freed the table, another save does nothing until the table has been loaded
    // again.
    if (!b.allocated) return;
    {
        // A missing binding file is made first; Trandat replaces it.
        std::unique_ptr<RecordFile> f;
        if (RecordFile::open_dos(path, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0, f) == iostat::ok)
            f->close();
    }
    // Trandat is told the number of records up front. It has to equal the number of entries the
    // loops below hand over, so both use the same test, reference not 0.
    const auto bound = static_cast<int32_t>(
        std::count_if(b.record.begin(), b.record.end(), [](const BindRecord& r) { return r.reference != 0; }));
    int32_t count = bound;
    bool ok = true;
    if (const int16_t st = InitBindData(path, 0, count); st != 0) {
        lberr_code("5", st);
        ok = false;
    }
    int32_t number = 0;
    // break leaves only the innermost loop; ok in the conditions ends the outer two.
    for (int32_t i = 1; ok && i <= b.supports; ++i) {
        for (int32_t j = 1; ok && j <= b.load_cases; ++j) {
            for (int32_t k = 1; ok && k <= b.reactions; ++k) {
                const std::size_t e = b.index(i, j, k);
                if (b.record[e].reference == 0) continue;
                if (const int16_t st = SetIPathName(number, trimmed(b.source_path[e].view())); st != 0) {
                    lberr_code("6", st);
                    ok = false;
                    break;
                }
                // The coordinates are stamped from the loop position, because Lwcopy copies a
                // whole record: after copying entry (1,1,1) to (2,1,1), the second still names
                // support 1.
                BindRecord rec = b.record[e];
                rec.support = i;
                rec.load_case = j;
                rec.reaction = k;
                if (const int16_t st = SetIBindStructData(number, rec); st != 0) {
                    lberr_code("7", st);
                    ok = false;
                    break;
                }
                ++number;
            }
        }
    }
    // The file is written only if Trandat accepted each of the paths and records.
    if (ok) {
        if (const int16_t st = LoadBindSerializeData(0); st != 0) lberr_code("8", st);
    }
    LoadBindFree();
    // Mode 3 saves and keeps the table for further editing.
    if (mode != 3) free_table();
}

// The name shown for a bound entry: the exporting position's name when
// Trandat knows one.
void show_position_name(std::size_t e) {
    LOADBIND& b = table();
    std::array<char, kLoadNameLen> name{};
    std::array<char, 8> code{};
    int32_t number = 0, file = 0;
    if (Get_Position_Name(trimmed(b.source_path[e].view()), name, code, number, file) > 0)
        b.source_name[e].assign_c(name.data(), name.size());
}

// Returns null outside the table. The pointer refers into the record vector, so it must not be
// kept across a load or a free.
BindRecord* entry(int32_t i, int32_t j, int32_t k) {
    LOADBIND& b = table();
    return b.holds(i, j, k) ? &b.record[b.index(i, j, k)] : nullptr;
}

}  // namespace

// Mode 1 loads and mode 2 discards; other modes save. binding_file is updated in each case, even
// when only discarding.
void Loadbind(const int32_t& mode, std::string_view path) {
    const std::string p = trimmed(path);
    loadproj.binding_file = Text<kLoadPathLen>(p);
    if (mode == 1) {
        read_file(p);
    } else if (mode == 2) {
        if (table().allocated) free_table();
    } else {
        write_file(mode, p);
    }
}

// Flag 0 selects the common work file, other values the file of the current position. Directory
// and name are joined as they stand, with no separator added. The result is empty if Posnsr cannot
// form the name.
std::string lw_binding_path(int32_t flag) {
    if (flag == 0) return std::string(kBindingWorkFile);
    Text<14> name;
    if (Posnsr(compos.number, kBindingFile, name) != 0) return {};
    return std::string(path_entry(2)) + name.trimmed();
}

void Lbakt(const int32_t& mode) {
    if (compos.number == 0) return;
    const std::string path = lw_binding_path(1);
    if (path.empty()) return;
    Loadbind(mode, path);
}

void Lwbind(const int32_t& flag, const int32_t& supports, const int32_t& load_cases, const int32_t& reactions) {
    if (supports <= 0 || load_cases <= 0 || reactions <= 0) return;
    LOADBIND& b = table();
    // The dimensions must be set before Loadbind, because allocate_table takes the size from them.
    b.supports = supports;
    b.load_cases = load_cases;
    b.reactions = reactions;
    loadproj.from_position = flag != 0 ? 1 : 0;
    const int32_t mode = 1;
    Loadbind(mode, lw_binding_path(flag));
    for (std::size_t e = 0; e < b.record.size(); ++e)
        if (b.record[e].reference != 0) show_position_name(e);
}

void Lwakt() {
    const int32_t mode = 2;
    Loadbind(mode, lw_binding_path(1));
}

void Lwsich(const int32_t& flag) {
    const int32_t mode = 0;
    Loadbind(mode, lw_binding_path(flag));
}

// Gives 0 both for an unbound entry and for indices outside the table.
int32_t Lwref(const int32_t& i, const int32_t& j, const int32_t& k) {
    const BindRecord* r = entry(i, j, k);
    return r == nullptr ? 0 : r->reference;
}

// The reference number is copied too, so both entries carry the same one until Lwneu renumbers one
// of them. Copying an unbound entry unbinds the target.
void Lwcopy(const int32_t& i1, const int32_t& j1, const int32_t& k1, const int32_t& i2, const int32_t& j2,
            const int32_t& k2) {
    LOADBIND& b = table();
    if (!b.holds(i1, j1, k1) || !b.holds(i2, j2, k2)) return;
    const std::size_t from = b.index(i1, j1, k1);
    const std::size_t to = b.index(i2, j2, k2);
    b.record[to] = b.record[from];
    b.source_path[to] = b.source_path[from];
    b.source_name[to] = b.source_name[from];
}

// Gives a bound entry the lowest free number of its own sign. Its present number counts as taken:
// with references 1, 2 and a copied 2 in a table of 8 entries, the copy gets 3.
void Lwneu(const int32_t& i, const int32_t& j, const int32_t& k) {
    BindRecord* r = entry(i, j, k);
    if (r == nullptr || r->reference == 0) return;
    // Numfre leaves an argument alone when no number is free, so the 0 set here is what reveals
    // that case.
    int32_t negative = 0, positive = 0;
    Numfre(negative, positive);
    const int32_t number = r->reference < 0 ? -negative : positive;
    if (number == 0) {
        Lwlos(i, j, k);
        field_no_free_reference();
        return;
    }
    r->reference = number;
}

// Only the reference and the two names are cleared. The other record fields keep their values, and
// the reference of 0 is what makes the entry unbound.
void Lwlos(const int32_t& i, const int32_t& j, const int32_t& k) {
    LOADBIND& b = table();
    if (!b.holds(i, j, k)) return;
    const std::size_t e = b.index(i, j, k);
    b.record[e].reference = 0;
    b.source_path[e] = cleared_name();
    b.source_name[e] = cleared_name();
}

// Writes a mark for the sign and then the digits, right-aligned to end_column. Reference 12 with
// end column 6 puts the mark in column 4 and the digits in 5 and 6. The text stays untouched if
// the entry is unbound or the number does not fit.
void Lwnum(std::span<char> text, const int32_t& length, const int32_t& end_column, const int32_t& i,
           const int32_t& j, const int32_t& k) {
    const int32_t ref = Lwref(i, j, k);
    if (ref == 0) return;
    const int64_t a = std::llabs(static_cast<int64_t>(ref));
    if (a > kLoadMaxReference) return;
    const std::string digits = std::to_string(a);
    const int32_t len = std::clamp<int32_t>(length, 0, static_cast<int32_t>(text.size()));
    const int32_t first = end_column - static_cast<int32_t>(digits.size());  // the mark's column
    if (first < 1 || end_column > len) return;
    std::fill(text.begin(), text.begin() + len, ' ');
    text[static_cast<std::size_t>(first - 1)] = ref > 0 ? 'V' : '\x9A';
    std::copy(digits.begin(), digits.end(), text.begin() + first);
}

// Finds the lowest unused number for each sign, both returned as positive values. With 8 entries
// holding 1, 2, 4 and -1, negative becomes 2 and positive 3.
void Numfre(int32_t& negative, int32_t& positive) {
    const LOADBIND& b = table();
    const int32_t n = std::min(b.entries(), kLoadMaxReference);
    if (n == 0) {
        negative = 1;
        positive = 1;
        return;
    }
    std::vector<uint8_t> taken_negative(static_cast<std::size_t>(n) + 1, 0);
    std::vector<uint8_t> taken_positive(static_cast<std::size_t>(n) + 1, 0);
    for (const BindRecord& r : b.record) {
        const int64_t a = std::llabs(static_cast<int64_t>(r.reference));
        // Larger references cannot block a candidate, because only 1 to n are offered.
        if (a < 1 || a > n) continue;
        (r.reference < 0 ? taken_negative : taken_positive)[static_cast<std::size_t>(a)] = 1;
    }
    const auto first_free = [n](const std::vector<uint8_t>& taken) {
        for (int32_t c = 1; c <= n; ++c)
            if (taken[static_cast<std::size_t>(c)] == 0) return c;
        return 0;
    };
    if (const int32_t c = first_free(taken_negative); c != 0) negative = c;
    if (const int32_t c = first_free(taken_positive); c != 0) positive = c;
}

void lw_entry_to_block(int32_t i, int32_t j, int32_t k) {
    LOADBIND& b = table();
    if (!b.holds(i, j, k)) return;
    const std::size_t e = b.index(i, j, k);
    const BindRecord& r = b.record[e];
    loadcomm.reference = r.reference;
    loadcomm.support = r.src_support;
    loadcomm.load_case = r.src_load_case;
    loadcomm.reaction = r.src_reaction;
    loadcomm.factor = r.factor;
    loadcomm.value = r.fixed_value;
    loadcomm.source_path = b.source_path[e];
}

// Counterpart of lw_entry_to_block; a block with reference 0 unbinds the entry. The record's own
// coordinates are not set here, since write_file fills them in when saving.
void lw_block_to_entry(int32_t i, int32_t j, int32_t k) {
    LOADBIND& b = table();
    if (!b.holds(i, j, k)) return;
    if (loadcomm.reference == 0) return Lwlos(i, j, k);
    const std::size_t e = b.index(i, j, k);
    BindRecord& r = b.record[e];
    r.reference = loadcomm.reference;
    r.src_support = loadcomm.support;
    r.src_load_case = loadcomm.load_case;
    r.src_reaction = loadcomm.reaction;
    r.factor = loadcomm.factor;
    r.fixed_value = loadcomm.value;
    b.source_path[e] = loadcomm.source_path;
    b.source_name[e] = loadcomm.source_path;
    // Must come after source_path is stored, because the lookup goes by that path.
    show_position_name(e);
}
