// The material catalogue reader (see kaloch.h).
#include "programs/kalon1/kaloch.h"

#include <cmath>
#include <memory>

#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "programs/thermal/rules.h"

namespace {

// Resistance factors from this value up count as damage: 9999999 is taken, 10000000 is refused
// although it fits the eight columns.
constexpr float kMuLimit = 1.0e7f;

// The 95-character text of a line (columns 7-101), blank-padded.
Text<95> text_of(const std::string& line) {
    // The text starts after the six number columns; a line of six characters or fewer has a blank
    // text.
    return Text<95>(line.size() > 6 ? std::string_view(line).substr(6) : std::string_view());
}

// An integer of columns from..to (1-based) of a line, "(In)"; false when
// the field cannot be read.
bool read_int(const std::string& line, std::size_t from, std::size_t to, int32_t& v) {
    // Columns 3 to 6 become substr(2, 4) and the layout "(I4)". A line that ends early is padded
    // with blanks to the full width, so a missing field reads like a blank one.
    std::string field = from <= line.size() ? line.substr(from - 1, to - from + 1) : std::string();
    field.resize(to - from + 1, ' ');
    v = 0;
    return fmt_read("(I" + std::to_string(to - from + 1) + ")", field, v) == kLayoutOk;
}

bool read_real(std::string_view field, std::string_view layout, float& v) {
    v = 0.0f;
    // NaN has to be refused here, because every comparison with it is false and it would pass the
    // range checks in material.
    return fmt_read(layout, field, v) == kLayoutOk && std::isfinite(v);
}

// The list limit for a kind.
int32_t list_limit(KalochKind kind) { return kind == KalochKind::level3 ? kKalochMaxLevel3 : kKalochMaxList; }

// The kind of the children of an entry whose children are entries.
KalochKind entry_child(KalochKind parent) {
    // Only groups and level 2 get here as parents; children_kind refuses entries below level 3
    // first.
    return parent == KalochKind::groups ? KalochKind::level2 : KalochKind::level3;
}

// A line as kept: cut after the text and one column more, which holds the
// first byte other than a blank found beyond the text, so that the check of
// the line still sees it.
void keep_line(std::vector<std::string>& lines, std::string& line) {
    // With a width of 101, a line of 150 bytes with an x in column 120 is kept as 102 bytes ending
    // in x, which line_ok refuses. If only blanks follow the text, the extra byte is a blank and
    // the line passes. A line of 102 bytes or fewer is kept unchanged.
    if (line.size() > kKalochMaxWidth + 1) {
        const auto extra = line.find_first_not_of(' ', kKalochMaxWidth);
        const char kept = extra == std::string::npos ? ' ' : line[extra];
        line.resize(kKalochMaxWidth + 1);
        line.back() = kept;
    }
    lines.push_back(line);
}

}  // namespace

int32_t Kaloch::read_from(RecordFile& f, Kaloch& out) {
    out.lines_.clear();
    std::string line;
    while (out.line_count() < kKalochMaxLines) {
        const int32_t st = f.read_line(line);
        if (st == iostat::end_of_file) break;
        if (st != iostat::ok) {
            // A read error drops the lines already read, so a catalogue is never left half loaded.
            out.lines_.clear();
            return kKalochMissing;
        }
        keep_line(out.lines_, line);
    }
    return 0;
}

int32_t Kaloch::from_bytes(std::string_view bytes, Kaloch& out) {
    out.lines_.clear();
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_memory(std::vector<uint8_t>(bytes.begin(), bytes.end()), Form::Formatted,
                                Access::Sequential, 0, f) != iostat::ok)
        return kKalochMissing;
    return read_from(*f, out);
}

int32_t Kaloch::open_file(const std::filesystem::path& path, Kaloch& out) {
    // Cleared before the open, so after a failure out is empty and does not still hold an earlier
    // catalogue.
    out.lines_.clear();
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open(path, OpenStatus::Old, Form::Formatted, Access::Sequential, 0, f) != iostat::ok)
        return kKalochMissing;
    return read_from(*f, out);
}

int32_t Kaloch::open(Kaloch& out) {
    out.lines_.clear();
    std::string full;
    if (!openan_full_path(kKalochPathIndex, static_cast<int32_t>(kKalochName.size()), kKalochName, full))
        return kKalochMissing;
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_dos(full, OpenStatus::Old, Form::Formatted, Access::Sequential, 0, f) != iostat::ok)
        return kKalochMissing;
    return read_from(*f, out);
}

// Line n is inside the file, holds no control byte and nothing past the
// 95-character text.
int32_t Kaloch::line_ok(int32_t n) const {
    // The range is tested before raw, whose at() would throw for a line outside the file.
    if (n < 1 || n > line_count()) return kKalochBroken;
    const std::string& l = raw(n);
    for (std::size_t i = 0; i < l.size(); ++i) {
        // Compared as unsigned, since bytes from 0x80 up, such as umlauts in a DOS code page,
        // could be negative as char and be taken for control bytes.
        const auto b = static_cast<unsigned char>(l[i]);
        if (b < 0x20 || b == 0x7f) return kKalochBroken;
        if (i >= kKalochMaxWidth && b != ' ') return kKalochBroken;
    }
    return 0;
}

int32_t Kaloch::kind_of(int32_t n, bool& material) const {
    material = false;
    if (int32_t st = line_ok(n); st != 0) return st;
    int32_t count = 0;
    // A negative count is damage and does not make the line a material; material then stays false.
    if (!read_int(raw(n), 1, 2, count) || count < 0) return kKalochBroken;
    material = count == 0;
    return 0;
}

int32_t Kaloch::groups(int32_t& count, int32_t& first) const {
    count = first = 0;
    if (int32_t st = line_ok(1); st != 0) return st;
    if (!read_int(raw(1), 1, 2, count) || !read_int(raw(1), 3, 6, first)) return kKalochBroken;
    if (count < 1 || count > kKalochMaxList || first < 2 || first + count - 1 > kKalochMaxGroupLine ||
        first + count - 1 > line_count()) {
        count = first = 0;
        return kKalochBroken;
    }
    return 0;
}

int32_t Kaloch::defaults(KalochPath& path) const {
    KalochPath p;
    if (int32_t st = line_ok(1); st != 0) return st;
    const std::string& l = raw(1);
    if (!read_int(l, 7, 10, p.g) || !read_int(l, 11, 14, p.e2) || !read_int(l, 15, 18, p.e3) ||
        !read_int(l, 19, 22, p.m))
        return kKalochBroken;
    // The defaults must form a full path of the tree. path is written only after that check, so a
    // failure leaves the caller's value alone.
    if (int32_t st = check(p); st != 0) return st;
    path = p;
    return 0;
}

int32_t Kaloch::entry(int32_t n, KalochEntry& e) const {
    bool material = false;
    if (int32_t st = kind_of(n, material); st != 0) return st;
    if (material || n == 1) return kKalochBroken;
    KalochEntry r;
    r.line = n;
    if (!read_int(raw(n), 1, 2, r.count) || !read_int(raw(n), 3, 6, r.first)) return kKalochBroken;
    // The count is at least 1 here, because kind_of has ruled out 0 and negative values. The lower
    // limit of level 3 is left to list, since an entry line does not show its level.
    if (r.count > kKalochMaxList || r.first < 2 || r.first + r.count - 1 > line_count()) return kKalochBroken;
    r.text = text_of(raw(n));
    e = r;
    return 0;
}

int32_t Kaloch::material(int32_t n, KalochMaterial& m) const {
    bool material = false;
    if (int32_t st = kind_of(n, material); st != 0) return st;
    if (!material || n == 1) return kKalochBroken;
    KalochMaterial r;
    r.line = n;
    r.text = text_of(raw(n));
    // Slices count text columns from 1, six less than the line's columns: text columns 13 to 23
    // are columns 19 to 29 of the line.
    r.density.assign(r.text.slice(13, 23));
    r.layer_text.assign(r.text.slice(51, 75));
    r.flag = r.text(93);
    if (!read_real(r.text.slice(42, 48), "(F7.3)", r.lambda) || r.lambda < 0.0f) return kKalochBroken;
    if (!read_real(r.text.slice(76, 83), "(F8.0)", r.mu1) || !read_real(r.text.slice(84, 91), "(F8.0)", r.mu2))
        return kKalochBroken;
    if (r.mu1 < 0.0f || r.mu2 < 0.0f || r.mu1 >= kMuLimit || r.mu2 >= kMuLimit) return kKalochBroken;
    // m is filled only when every field has passed; on a failure it keeps its old content.
    m = r;
    return 0;
}

int32_t Kaloch::list(int32_t first, int32_t count, KalochKind kind, std::vector<KalochItem>& out) const {
    out.clear();
    // Callers may pass any numbers, so the range is tested again here before the lines are read.
    if (count < 1 || count > list_limit(kind) || first < 2 || first + count - 1 > line_count()) return kKalochBroken;
    std::vector<KalochItem> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = first + i;
        KalochItem it;
        it.line = n;
        if (kind == KalochKind::materials) {
            KalochMaterial m;
            if (int32_t st = material(n, m); st != 0) return st;
            it.text = m.text;
        } else {
            KalochEntry e;
            if (int32_t st = entry(n, e); st != 0) return st;
            it.text = e.text;
        }
        it.shown.assign(it.text.slice(1, 50));
        const std::string_view share = it.text.slice(51, 54);
        // Only level 3 uses these columns for sharing; in a material line they are the start of
        // the layer text.
        if (kind == KalochKind::level3 && share != "    ") {
            int32_t a = 0;
            int32_t b = 0;
            if (fmt_read("(I2,I2)", share, a, b) != kLayoutOk || a < 0 || a > 50) return kKalochBroken;
            if (a > 0) {
                // The source must stand earlier in the same list, so the first entry (i = 0)
                // cannot share. With b above i the index below would be negative.
                if (b < 1 || b > i) return kKalochBroken;
                // The fourth entry (i = 3) with "12 2" takes 12 characters from items[1]. They
                // come from the shown text, not the text as read, so an entry may share from one
                // that was itself completed by sharing.
                const Text<50>& above = items[static_cast<std::size_t>(i - b)].shown;
                Text<50> s = it.shown;
                s.set_slice(1, static_cast<std::size_t>(a), above.slice(1, static_cast<std::size_t>(a)));
                it.shown = s;
            }
        }
        items.push_back(it);
    }
    // The list is handed over only when every line has passed; after a failure out is empty.
    out = std::move(items);
    return 0;
}

int32_t Kaloch::children_kind(const KalochEntry& e, KalochKind parent, KalochKind& kind) const {
    if (e.count < 1) return kKalochBroken;
    bool material = false;
    // The first child alone decides the kind. That the other children agree with it is found out
    // by list.
    if (int32_t st = kind_of(e.first, material); st != 0) return st;
    if (material) {
        kind = KalochKind::materials;
        return 0;
    }
    if (parent == KalochKind::level3) return kKalochBroken;
    kind = entry_child(parent);
    return 0;
}

namespace {

bool in_list(int32_t line, int32_t first, int32_t count) { return line >= first && line < first + count; }

}  // namespace

int32_t Kaloch::check(const KalochPath& p) const {
    int32_t count = 0;
    int32_t first = 0;
    if (int32_t st = groups(count, first); st != 0) return st;
    if (!in_list(p.g, first, count)) return kKalochBroken;
    std::vector<KalochItem> items;
    // The items are not used; list is called for its checks, so a damaged line beside the chosen
    // one fails the path too.
    if (int32_t st = list(first, count, KalochKind::groups, items); st != 0) return st;
    // Down the levels: the entry of this level, the kind of its children,
    // and the next line of the path among them.
    KalochEntry e;
    KalochKind parent = KalochKind::groups;
    if (int32_t st = entry(p.g, e); st != 0) return st;
    const int32_t below[2] = {p.e2, p.e3};
    // The loop is bounded by the levels, not by the file: an entry that points back to itself or
    // to a line above it cannot make the check run on.
    for (int32_t level = 0; level < 3; ++level) {
        KalochKind kind = KalochKind::materials;
        if (int32_t st = children_kind(e, parent, kind); st != 0) return st;
        if (int32_t st = list(e.first, e.count, kind, items); st != 0) return st;
        if (kind == KalochKind::materials) {
            // Levels below a list of materials must be 0. When a group's children are materials,
            // level is 0 and both e2 and e3 must be 0; one level down only e3 is tested.
            for (int32_t k = level; k < 2; ++k)
                if (below[k] != 0) return kKalochBroken;
            return in_list(p.m, e.first, e.count) ? 0 : kKalochBroken;
        }
        // level is 0 or 1 here. At level 2 the parent is level 3, for which children_kind accepts
        // nothing but materials, so the index stays inside below.
        const int32_t next = below[level];
        if (!in_list(next, e.first, e.count)) return kKalochBroken;
        if (int32_t st = entry(next, e); st != 0) return st;
        parent = kind;
    }
    return kKalochBroken;
}

int32_t Kaloch::descend(int32_t level, int32_t line, KalochPath& path) const {
    KalochPath p = path;
    // A new material changes no other level, but the whole path is still checked before it is
    // taken.
    if (level == 4) {
        p.m = line;
        if (int32_t st = check(p); st != 0) return st;
        path = p;
        return 0;
    }
    if (level < 1 || level > 3) return kKalochBroken;
    // The chosen entry, then the first entry of each list below it until a
    // list of materials.
    int32_t* slot[3] = {&p.g, &p.e2, &p.e3};
    *slot[level - 1] = line;
    // The old lower levels belong to another entry. They are cleared so that a level the new
    // branch lacks stays 0, as check demands.
    for (int32_t k = level; k < 3; ++k) *slot[k] = 0;
    KalochEntry e;
    if (int32_t st = entry(line, e); st != 0) return st;
    // The levels 1 to 3 have the same numbers as groups, level2 and level3, which makes the cast
    // valid.
    KalochKind parent = static_cast<KalochKind>(level);
    // slot counts from 0, so slot[k] is the level below level k. For a choice at level 1, k = 1
    // fills e2 and k = 2 fills e3, unless a list of materials comes first and its first line
    // becomes m.
    for (int32_t k = level; k <= 3; ++k) {
        KalochKind kind = KalochKind::materials;
        if (int32_t st = children_kind(e, parent, kind); st != 0) return st;
        if (kind == KalochKind::materials) {
            p.m = e.first;
            break;
        }
        if (k == 3) return kKalochBroken;
        *slot[k] = e.first;
        if (int32_t st = entry(e.first, e); st != 0) return st;
        parent = kind;
    }
    // The levels above the choice come from the caller and line has not yet been compared with
    // their lists; check does both before path changes.
    if (int32_t st = check(p); st != 0) return st;
    path = p;
    return 0;
}

int32_t Kaloch::walk(const std::function<bool(const KalochPath&)>& visit) const {
    int32_t count = 0;
    int32_t first = 0;
    if (int32_t st = groups(count, first); st != 0) return st;
    // Depth first over at most four levels; each list is checked before it
    // is entered.
    std::function<int32_t(const KalochEntry&, KalochKind, KalochPath, int32_t, bool&)> down =
        [&](const KalochEntry& e, KalochKind parent, KalochPath p, int32_t level, bool& stop) -> int32_t {
        KalochKind kind = KalochKind::materials;
        // p is passed by value, so an e3 set in one branch does not show up in the paths of the
        // next. level names the level of the children, 2 for e2 and 3 for e3; on the call with 4
        // only materials are accepted.
        if (int32_t st = children_kind(e, parent, kind); st != 0) return st;
        std::vector<KalochItem> items;
        if (int32_t st = list(e.first, e.count, kind, items); st != 0) return st;
        for (const KalochItem& it : items) {
            // stop is shared by all depths, so one refusal by visit ends the whole walk. That is
            // no failure and the result is 0.
            if (stop) return 0;
            if (kind == KalochKind::materials) {
                p.m = it.line;
                if (!visit(p)) stop = true;
                continue;
            }
            (level == 2 ? p.e2 : p.e3) = it.line;
            KalochEntry child;
            if (int32_t st = entry(it.line, child); st != 0) return st;
            if (int32_t st = down(child, kind, p, level + 1, stop); st != 0) return st;
        }
        return 0;
    };
    std::vector<KalochItem> groups_list;
    // A failure further down shows only when the walk gets there, so visit may already have been
    // called for earlier paths.
    if (int32_t st = list(first, count, KalochKind::groups, groups_list); st != 0) return st;
    bool stop = false;
    for (const KalochItem& it : groups_list) {
        KalochEntry e;
        if (int32_t st = entry(it.line, e); st != 0) return st;
        KalochPath p;
        p.g = it.line;
        if (int32_t st = down(e, KalochKind::groups, p, 2, stop); st != 0) return st;
        if (stop) break;
    }
    return 0;
}

KalochPath kaloch_code_path(const Text<27>& code) {
    KalochPath p{material_int(code, 14, 15), material_int(code, 16, 19), material_int(code, 20, 23),
                 material_int(code, 24, 27)};
    // A field that does not read as a number makes the whole path unusable.
    for (const auto& [from, to] : {std::pair{14, 15}, {16, 19}, {20, 23}, {24, 27}}) {
        int32_t v = 0;
        if (fmt_read("(I" + std::to_string(to - from + 1) + ")", code.slice(static_cast<std::size_t>(from),
                     static_cast<std::size_t>(to)), v) != kLayoutOk)
            return KalochPath{};
    }
    return p;
}

void kaloch_put_path(Text<27>& code, const KalochPath& path) {
    code.set_slice(14, 27, fmt_line("(I2,3I4)", path.g, path.e2, path.e3, path.m));
}

int32_t kaloch_start(const Kaloch& cat, const Text<27>& code, KalochPath& path) {
    const KalochPath own = kaloch_code_path(code);
    // A code whose path no longer fits the catalogue is not an error here; the choice then starts
    // at the defaults.
    if (code(12) != '1' && own.g != 0 && cat.check(own) == 0) {
        path = own;
        return 0;
    }
    return cat.defaults(path);
}

bool kaloch_density_shown(const Text<95>& text) { return !text_trim_right(text.slice(13, 23)).empty(); }

Text<50> kaloch_material_shown(const Text<95>& text, std::string_view density_label, std::string_view lambda_label) {
    Text<50> s(text.slice(1, 50));
    // The labels only cover columns in front of the values: λ itself stands in 42 to 48 and the
    // density in 13 to 23, and both stay as the catalogue has them.
    s.set_slice(27, 41, lambda_label.substr(0, std::min<std::size_t>(15, lambda_label.size())));
    if (kaloch_density_shown(text))
        s.set_slice(2, 12, density_label.substr(0, std::min<std::size_t>(11, density_label.size())));
    return s;
}

void kaloch_take(const KalochPath& path, const KalochMaterial& m, Text<27>& code, Text<25>& layer_text, float& lambda,
                 float& mu1, float& mu2) {
    code.set_slice(1, 11, m.density.view());
    code(13) = m.flag;
    // Character 12 keeps its value. While it is "1", kaloch_start and kaloch_refresh_mu go on
    // ignoring the path written here.
    kaloch_put_path(code, path);
    layer_text = m.layer_text;
    lambda = m.lambda;
    mu1 = m.mu1;
    mu2 = m.mu2;
}

bool kaloch_refresh_mu(const Kaloch& cat, const Text<27>& code, float lambda, float& mu1, float& mu2) {
    if (code(12) == '1') return false;
    const KalochPath p = kaloch_code_path(code);
    // Only the group and the material are needed, as e2 and e3 may be absent. The material line is
    // read directly, without a check of the path through the tree.
    if (p.g < 1 || p.m < 1) return false;
    KalochMaterial m;
    if (cat.material(p.m, m) != 0) return false;
    // A layer with λ 0.0403 still matches a line with 0.040, one with 0.041 does not. The test for
    // a finite value is needed because a NaN would make the comparison false and count as a match.
    if (!std::isfinite(lambda) || std::fabs(m.lambda - lambda) > kKalochLambdaMatch) return false;
    mu1 = m.mu1;
    mu2 = m.mu2;
    return true;
}

int32_t Kwskip(const int32_t& n, const int32_t& unit) {
    RecordFile* f = find_unit(unit);
    if (f == nullptr) return iostat::unit_not_open;
    if (int32_t st = f->rewind(); st != iostat::ok) return st;
    std::string line;
    for (int32_t i = 0; i < n; ++i)
        if (int32_t st = f->read_line(line); st != iostat::ok) return st;
    return 0;
}
