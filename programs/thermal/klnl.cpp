// Klnl: loads the work file "ARB1" of any version 0 to 12 into the thermal
// data model and brings an older version up to date (see workfile.h).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/kalo.h"
#include "programs/thermal/klnb.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/workfile.h"
#include "programs/thermal/workfile_layout.h"

namespace {

// ---- Reading -----------------------------------------------------------------

// Takes the items of one record; after the first failure it takes nothing
// more and keeps that status.
struct Get {
    explicit Get(std::span<const uint8_t> record) : cur(record) {}
    RecordCursor cur;
    int32_t status = iostat::ok;

    // The overload, and with it the number of bytes taken, follows from the C++ type of the
    // destination. Changing a field's type in KALO therefore changes how the record is read. After
    // a failure the remaining calls leave their destinations untouched, so a layout can list its
    // items without testing after each.
    void item(int32_t& v) { if (status == iostat::ok) status = cur.get_i32(v); }
    void item(int16_t& v) { if (status == iostat::ok) status = cur.get_i16(v); }
    void item(float& v) { if (status == iostat::ok) status = cur.get_f32(v); }
    void item(uint8_t& v) { if (status == iostat::ok) status = cur.get_u8(v); }
    template <std::size_t N>
    void item(Text<N>& t) {
        if (status != iostat::ok) return;
        // The characters go through a temporary string, so t changes only when all N of them could
        // be taken.
        std::string s;
        status = cur.get_text(s, N);
        if (status == iostat::ok) t.assign(s);
    }
};

// Reads the next record and hands it to walk(Get&).
template <class Walk>
int32_t read_record(RecordFile& file, Walk walk) {
    std::vector<uint8_t> record;
    // A failed read returns here and walk never runs. Otherwise the answer is the first item
    // failure of the walk, or ok.
    const int32_t st = file.read_record(record);
    if (st != iostat::ok) return st;
    Get get(record);
    walk(get);
    return get.status;
}

// Both ends belong to the range, and with hi below lo nothing is in range; check_components relies
// on this when there are no components.
bool in_range(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The counts that size the tables of the records the version holds.
int32_t check_counts(const KALO& k, int32_t version) {
    // These counts come straight from the file and size the later records as well as the loops of
    // the conversion, so they are checked before record 2 is read.
    if (!in_range(k.word(KALO::kWordComponents), 0, KALO::kComponents)) return kWorkfileBadData;
    if (!in_range(k.word(KALO::kWordSurfaces), 0, KALO::kSurfaces)) return kWorkfileBadData;
    if (!in_range(k.word(KALO::kWordVolumes), 0, KALO::kVolumes)) return kWorkfileBadData;
    // Versions 0 and 1 are not checked for this count because convert_volumes_v1 sets it to 1
    // whatever was read.
    if (version >= 2 && !in_range(k.word(KALO::kWordAreaRows), 0, KALO::kAreaRows)) return kWorkfileBadData;
    // For older versions the facade count is not a read value to rely on: read_file clears it for
    // versions 5 to 11 and convert clears it for all versions up to 11.
    if (version >= 12 && !in_range(k.word(KALO::kWordFacades), 0, KALO::kFacades)) return kWorkfileBadData;
    return iostat::ok;
}

// Layer counts and the components of the surfaces (record 2).
int32_t check_components(const KALO& k) {
    const int32_t n = k.word(KALO::kWordComponents);
    for (int32_t c = 1; c <= n; ++c)
        if (!in_range(k.layer_count(c), 0, KALO::kLayers)) return kWorkfileBadData;
    // With n = 0 the range 1..0 is empty, so a file with surfaces but no components is refused.
    // The conversion uses this number as an index without testing it again.
    for (int32_t s = 1; s <= k.word(KALO::kWordSurfaces); ++s)
        if (!in_range(k.surf_word(s, KALO::kSurfComponent), 1, n)) return kWorkfileBadData;
    return iostat::ok;
}

// Zone layers (record 3), boundary layers and facade components (record 4).
int32_t check_layers(const KALO& k, int32_t version) {
    const int32_t n = k.word(KALO::kWordComponents);
    for (int32_t c = 1; c <= n; ++c) {
        // Unlike a surface's component number, a zone layer may be 0.
        if (!in_range(k.zone_layer(c, 1), 0, KALO::kLayers) || !in_range(k.zone_layer(c, 2), 0, KALO::kLayers))
            return kWorkfileBadData;
        // Before version 9 there is no record 4 to bring this value; convert sets it to 0 for
        // those versions.
        if (version >= 9 && k.boundary_layer(c) > KALO::kLayers) return kWorkfileBadData;
    }
    if (version >= 12)
        for (int32_t f = 1; f <= k.word(KALO::kWordFacades); ++f)
            if (!in_range(k.facade_int(f, 1), 0, n)) return kWorkfileBadData;
    return iostat::ok;
}

// Records 3 and 4 of versions 5 and above (record 4 from version 9 on).
int32_t Klnlr(RecordFile& file, KALO& k, int32_t version) {
    // The records lie one after the other, so record 3 has to be taken before record 4. Versions 5
    // to 8 end after record 3.
    int32_t st = read_record(file, [&](Get& g) { workfile_layout::record3(g, k, version); });
    if (st != iostat::ok || version < 9) return st;
    return read_record(file, [&](Get& g) { workfile_layout::record4(g, k, version); });
}

// The start of a scratch area: what an empty area holds, and the default
// climate, so that nothing a version lacks comes from the position before.
void empty_area(KALO& k) {
    // Clearing the whole area first means that a field the version's layout does not read holds
    // this start value when the conversion begins.
    k = KALO{};
    static constexpr int16_t climate[KALO::kClimateValues] = {-100, 200, 80, 50, 120, 120, 70, 70};
    for (int32_t c = 1; c <= KALO::kComponents; ++c) {
        // The KALO accessors count from 1, the C++ array from 0, hence j - 1.
        for (int32_t j = 1; j <= KALO::kClimateValues; ++j) k.climate(c, j) = climate[j - 1];
        k.period_hours(c, 1) = 1440;
        k.period_hours(c, 2) = 2160;
    }
}

// Reads in the order the data depends on itself: record 1 gives the version and the counts, and
// these decide the layout and size of the records after it. Each check stands directly behind the
// record it covers, so no later step uses an unchecked number. It works only on the area passed
// in, never on the global kalo.
int32_t read_file(RecordFile& file, KALO& k) {
    int32_t st = read_record(file, [&](Get& g) { workfile_layout::record1(g, k); });
    if (st != iostat::ok) return st;
    // Set after record 1, so these names stand whatever the record brought.
    k.mask_file(1) = "KLNMAS.MSK  ";
    k.mask_file(2) = "KLNAUS.MSK  ";
    k.mask_file(3) = "KLNERR.MSK  ";
    const int32_t version = k.word(KALO::kWordVersion);
    // Tested before any step that branches on the version. Only 0 to kWorkfileVersion passes.
    if (!in_range(version, 0, kWorkfileVersion)) return kWorkfileBadVersion;
    if ((st = check_counts(k, version)) != iostat::ok) return st;
    // These versions keep no facades: the count is cleared before the last
    // records are read.
    if (version >= 5 && version <= 11) k.word(KALO::kWordFacades) = 0;

    st = read_record(file, [&](Get& g) { workfile_layout::record2(g, k, version); });
    if (st != iostat::ok) return st;
    if ((st = check_components(k)) != iostat::ok) return st;
    if (version <= 4)
        st = read_record(file, [&](Get& g) { workfile_layout::record3(g, k, version); });
    else
        st = Klnlr(file, k, version);
    if (st != iostat::ok) return st;
    // Comes after the last record because it covers values from both record 3 and record 4.
    return check_layers(k, version);
}

// ---- Conversion ------------------------------------------------------------

// q := a / b when the quotient is defined (b finite and not 0, the result
// finite); otherwise q keeps its value and the answer is false.
bool divide(float a, float b, float& q) {
    if (!std::isfinite(a) || !std::isfinite(b) || b == 0.0f) return false;
    // A finite, nonzero b can still overflow: 1 / 1e-39 is beyond the float range and gives
    // infinity, which the next test turns into false. q is written only after both tests, so a
    // caller can pass the stored value itself as q.
    const float r = a / b;
    if (!std::isfinite(r)) return false;
    q = r;
    return true;
}

// k := 1 / (R_si + R + R_se).
void k_from_resistances(int32_t c) {
    // Example: 0.13 + 1.20 + 0.04 = 1.37 gives k = 0.73. If the sum is 0 or not finite, the
    // component keeps its old k.
    const float sum = kalo.comp_value(c, KALO::kRsi) + kalo.comp_value(c, KALO::kR) + kalo.comp_value(c, KALO::kRse);
    divide(1.0f, sum, kalo.comp_value(c, KALO::kK));
}

// An "(I4)" field of a material code as a read takes it: blanks do not
// count, an all-blank field is 0. false for a field that is no number.
bool read_i4(std::string_view field, int32_t& value) {
    int32_t v = 0;
    bool negative = false, sign_allowed = true;
    for (const char ch : field) {
        // Blanks are skipped without touching sign_allowed, so a sign may be followed by blanks:
        // "-  5" reads as -5 and "4 05" as 405.
        if (ch == ' ') continue;
        if (sign_allowed && (ch == '+' || ch == '-')) {
            negative = ch == '-';
            sign_allowed = false;
            continue;
        }
        // value is assigned only at the end, so a field with any other character leaves it as the
        // caller set it. A sign is accepted once and only before the first digit.
        if (ch < '0' || ch > '9') return false;
        sign_allowed = false;
        v = v * 10 + (ch - '0');
    }
    value = negative ? -v : v;
    return true;
}

// Writes value "(I4)" into columns from..from+3; a value that does not fit
// leaves the field as it was.
void write_i4(Text<27>& code, std::size_t from, int32_t value) {
    // -999 and 9999 are the widest values that fill exactly four columns. Beyond them the text
    // would be longer than the field and lose its last digit.
    if (value < -999 || value > 9999) return;
    char buf[16];
    // The number is right-aligned with leading blanks, 112 becoming " 112". The text comparisons
    // in this file, such as the one with " 407", depend on that form.
    std::snprintf(buf, sizeof buf, "%4d", static_cast<int>(value));
    code.set_slice(from, from + 3, std::string_view(buf, 4));
}

// Copies value by value, since the component data lies in separate tables indexed by the component
// number. A new per-component table in KALO needs its line here too, or the copy keeps what the
// target slot held before.
void copy_component(int32_t from, int32_t to) {
    kalo.comp_name(to) = kalo.comp_name(from);
    kalo.kind_flags(to) = kalo.kind_flags(from);
    kalo.layer_count(to) = kalo.layer_count(from);
    for (int32_t k = 1; k <= KALO::kCompValues; ++k) kalo.comp_value(to, k) = kalo.comp_value(from, k);
    for (int32_t k = 1; k <= 2; ++k) {
        kalo.side_temp(to, k) = kalo.side_temp(from, k);
        kalo.zone_layer(to, k) = kalo.zone_layer(from, k);
        kalo.comp_text(to, k) = kalo.comp_text(from, k);
        kalo.period_hours(to, k) = kalo.period_hours(from, k);
    }
    kalo.split_layer(to) = kalo.split_layer(from);
    kalo.type_bits(to) = kalo.type_bits(from);
    kalo.flag3(to) = kalo.flag3(from);
    for (int32_t k = 1; k <= KALO::kInsertValues; ++k) kalo.insert_value(to, k) = kalo.insert_value(from, k);
    kalo.sub_kind(to) = kalo.sub_kind(from);
    kalo.cond_flags(to) = kalo.cond_flags(from);
    for (int32_t k = 1; k <= KALO::kClimateValues; ++k) kalo.climate(to, k) = kalo.climate(from, k);
    kalo.boundary_layer(to) = kalo.boundary_layer(from);
    for (int32_t j = 1; j <= KALO::kLayerBounds; ++j) kalo.layer_temp(to, j) = kalo.layer_temp(from, j);
    for (int32_t j = 1; j <= KALO::kLayers; ++j) {
        kalo.layer_text(to, j) = kalo.layer_text(from, j);
        kalo.material_code(to, j) = kalo.material_code(from, j);
        for (int32_t v = 1; v <= KALO::kLayerValues; ++v) kalo.layer_value(to, j, v) = kalo.layer_value(from, j, v);
        for (int32_t v = 1; v <= KALO::kVapourValues; ++v) kalo.vapour(to, j, v) = kalo.vapour(from, j, v);
        kalo.pattern(to, j) = kalo.pattern(from, j);
    }
}

// Reads the count anew at each call. convert_surfaces_v1 can raise it, so loops that run after it
// also reach the added components.
int32_t components() { return kalo.word(KALO::kWordComponents); }
int32_t surfaces() { return kalo.word(KALO::kWordSurfaces); }

// Versions 0 and 1: component texts, air-layer numbers, type 7 to type 9 and
// the area mass.
void convert_components_v1() {
    for (int32_t c = 1; c <= components(); ++c) {
        const int32_t n = kalo.layer_count(c);
        kalo.comp_text(c, 1) = Text<30>();
        kalo.comp_text(c, 2) = Text<30>();
        if (!kalo.has_kind(c, KALO::kKindNoLayers | KALO::kKindWindow)) {
            for (int32_t j = 1; j <= n; ++j) {
                Text<27>& code = kalo.material_code(c, j);
                // The number in columns 16 to 19 stays, and only columns 24 to 27 receive the
                // air-layer number. These are numbers of the old coding: convert_v3 runs later on
                // the same file and moves them up by one, so " 405" with " 408" ends as " 406"
                // with " 409".
                if (code.slice(16, 19) == " 405") code.set_slice(24, 27, " 408");
                else if (code.slice(16, 19) == " 406") code.set_slice(24, 27, " 409");
            }
        }
        // Moves bit 8 to bit 10. convert_surfaces_v1 makes the same change from 7 to 9 in the
        // surface types, and the two have to stay in step.
        if ((kalo.type_bits(c) & 0x100) != 0) kalo.type_bits(c) = (kalo.type_bits(c) & ~0x100) | 0x400;
        kalo.comp_value(c, KALO::kMass) = 0.0f;
        // Windows keep the mass 0 set just above.
        if (!kalo.has_kind(c, KALO::kKindWindow)) {
            int32_t fixed = 0;
            float k_perm = 0.0f;
            Kpflma(c, kalo.comp_value(c, KALO::kMass), fixed, k_perm, n, 0);
        }
    }
}

// Versions 0 and 1: surface types and classes; a surface of class 34 gets a
// component of its own when its component also serves surfaces of another
// kind.
void convert_surfaces_v1() {
    const int32_t ns = surfaces();
    // The classes are noted before the loop because the loop itself turns 34 into 1. Without the
    // copy, a surface already converted would look like one of another kind and cause a needless
    // new component. The extra element lets the vector be indexed from 1.
    std::vector<bool> class34(static_cast<std::size_t>(ns) + 1, false);
    for (int32_t s = 1; s <= ns; ++s) class34[static_cast<std::size_t>(s)] = kalo.surf_word(s, KALO::kSurfClass) == 34;

    for (int32_t s = 1; s <= ns; ++s) {
        int32_t& type = kalo.surf_word(s, KALO::kSurfType);
        int32_t& cls = kalo.surf_word(s, KALO::kSurfClass);
        if (type == 7) type = 9;
        if (cls == 34) {
            type = 10;
            cls = 1;
            int32_t c = kalo.surf_word(s, KALO::kSurfComponent);
            // Shared with a surface that is not converted here: the class-34
            // surfaces of one component share the one new component.
            bool shared = false;
            for (int32_t t = 1; t <= ns; ++t)
                if (t != s && !class34[static_cast<std::size_t>(t)] && kalo.surf_word(t, KALO::kSurfComponent) == c)
                    shared = true;
            const int32_t n = components();
            if (shared && n + 1 < KALO::kComponents) {
                const int32_t nc = n + 1;
                kalo.word(KALO::kWordComponents) = nc;
                copy_component(c, nc);
                // Only later surfaces need moving. Example with 6 components, where surfaces 1 and
                // 3 (class 34) and 2 (class 1) use component 4: at s = 1 component 7 is made and
                // surfaces 3 and 1 go to it, while 2 stays with 4. At s = 3 component 7 has no
                // user of another kind, so no further copy is made and the same settings are
                // written again.
                for (int32_t t = s + 1; t <= ns; ++t)
                    if (kalo.surf_word(t, KALO::kSurfClass) == 34 && kalo.surf_word(t, KALO::kSurfComponent) == c)
                        kalo.surf_word(t, KALO::kSurfComponent) = nc;
                char num[16];
                std::snprintf(num, sizeof num, "%2d", static_cast<int>(nc));
                // The copied name carries the new component number in columns 22 and 23. Two
                // columns are enough because nc is below kComponents.
                kalo.comp_name(nc).set_slice(22, 23, std::string_view(num, 2));
                kalo.surf_word(s, KALO::kSurfComponent) = nc;
                c = nc;
            }
            // c is now the new copy or, if none was made, the surface's own component. From here
            // it is a component without layers and with a given k.
            kalo.comp_value(c, KALO::kK) = 2.0f;
            kalo.kind_flags(c) = 10;
            kalo.layer_count(c) = 0;
            kalo.type_bits(c) = 2050;
            // With the layers gone there is no two-part construction left. The cleared flag sends
            // the later steps down the plain path instead of the one for inserts.
            kalo.flag3(c) &= ~KALO::kF3TwoPart;
        }
        // Applies to every surface, not only class 34: convert_volumes_v1 empties the area sheet,
        // so no surface may keep a reference to rows in it.
        kalo.surf_word(s, KALO::kSurfFirstRow) = 1;
        kalo.surf_word(s, KALO::kSurfRows) = 0;
    }
}

// Versions 0 and 1: volume rows and the one empty area-sheet row.
void convert_volumes_v1() {
    for (int32_t v = 1; v <= kalo.word(KALO::kWordVolumes); ++v) {
        kalo.vol_kind(v) = 1;
        kalo.vol_value(v, 5) = 1.0f;
        // The product has to be formed before the loop below clears its factors. Example: values
        // 10.0 and 2.5 give 25.0 in value 4, and values 1 to 3 become 0.
        const float volume = kalo.vol_value(v, 1) * kalo.vol_value(v, 2);
        kalo.vol_value(v, 4) = std::isfinite(volume) ? volume : 0.0f;
        for (int32_t k = 1; k <= 3; ++k) kalo.vol_value(v, k) = 0.0f;
    }
    // Leaves the area sheet as Klndat does for a new calculation: one row in use, of kind 1 and
    // empty.
    kalo.area_kind(1) = 1;
    for (int32_t k = 1; k <= KALO::kAreaValues; ++k) kalo.area_value(1, k) = 0.0f;
    kalo.area_text(1) = Text<20>();
    kalo.word(KALO::kWordAreaRows) = 1;
}

// R of a two-part component whose layers behind the ventilated air layer
// count: the area-weighted k of the inserts and the layered field. Without
// a defined result R stays as it was.
void two_part_r_from_inserts(int32_t c) {
    const float v1 = kalo.comp_value(c, KALO::kRsi);
    const float v2 = kalo.comp_value(c, KALO::kR);
    const float v3 = kalo.comp_value(c, KALO::kRse);
    const float v6 = kalo.comp_value(c, KALO::kRField);
    const float v7 = kalo.comp_value(c, KALO::kRZone);
    const bool ins1 = (kalo.flag3(c) & KALO::kF3Insert1) != 0;
    const bool ins2 = (kalo.flag3(c) & KALO::kF3Insert2) != 0;

    float k0 = 0.0f, k1 = 0.0f, k2 = 0.0f, w1 = 0.0f, b1 = 0.0f, w2 = 0.0f, b2 = 0.0f;
    // k0 belongs to the layered field. Each insert's k takes the component's R, removes the zone's
    // share v7 and puts the insert's own R in its place. Any undefined quotient leaves the
    // function before R is written.
    if (!divide(1.0f, v1 + v3 + v6, k0)) return;
    if (ins1) {
        if (!divide(1.0f, v1 + v2 - v7 + kalo.insert_value(c, KALO::kIns1R) + v3, k1)) return;
        w1 = kalo.insert_value(c, KALO::kIns1Width);
        b1 = kalo.insert_value(c, KALO::kIns1Field);
    }
    if (ins2) {
        if (!divide(1.0f, v1 + v2 - v7 + kalo.insert_value(c, KALO::kIns2R) + v3, k2)) return;
        w2 = kalo.insert_value(c, KALO::kIns2Width);
        b2 = kalo.insert_value(c, KALO::kIns2Field);
    }
    float a_ins = 0.0f, a_field = 0.0f, k_ins = 0.0f;
    if (ins1 && ins2) {
        // Two crossing inserts divide the area (w1 + b1) * (w2 + b2), and the crossing counts with
        // insert 1. Example with w1 = 10, b1 = 60, w2 = 5, b2 = 45: a1 = 500, a2 = 300 and the
        // field is 2700, together 3500 = 70 * 50, so no part is missed or counted twice.
        const float a1 = (w2 + b2) * w1;
        const float a2 = w2 * b1;
        a_ins = a1 + a2;
        a_field = b1 * b2;
        if (!divide(a2 * k2 + a1 * k1, a1 + a2, k_ins)) return;
    } else if (ins1) {
        a_ins = w1;
        a_field = b1;
        k_ins = k1;
    } else if (ins2) {
        a_ins = w2;
        a_field = b2;
        k_ins = k2;
    } else {
        return;  // no insert: nothing to weigh
    }
    float k_mean = 0.0f, r_total = 0.0f;
    if (!divide(a_ins * k_ins + a_field * k0, a_ins + a_field, k_mean)) return;
    if (!divide(1.0f, k_mean, r_total)) return;
    // Taking off both surface resistances gives the R from which k_from_resistances finds k_mean
    // again. Example: areas 10 and 70 with k 1.0 and 0.3 give a mean of 0.3875 and a total of
    // 2.581; less 0.13 and 0.08, R is 2.371.
    const float r = r_total - v1 - v3;
    if (std::isfinite(r)) kalo.comp_value(c, KALO::kR) = r;
}

// Versions 0 to 2: a ventilated air layer counts with R_se 0.08.
void convert_air_layers_v2() {
    for (int32_t c = 1; c <= components(); ++c) {
        const int32_t n = kalo.layer_count(c);
        int32_t vent = 0;
        Kp408(c, n, vent);
        if (vent != 1) continue;
        kalo.comp_value(c, KALO::kRse) = 0.08f;
        // " 407" is the number before the shift in convert_v3, so this step has to run ahead of
        // that one.
        for (int32_t j = 1; j <= n; ++j)
            if (kalo.material_code(c, j).slice(16, 19) == " 407") kalo.layer_value(c, j, KALO::kLvR) = 0.0001f;
        if ((kalo.flag3(c) & KALO::kF3TwoPart) == 0) {
            kalo.comp_value(c, KALO::kR) -= 0.08f;
        } else {
            // The field resistance is lowered first because two_part_r_from_inserts reads it,
            // together with the new R_se. In that case R is worked out afresh from the parts
            // rather than lowered by 0.08.
            kalo.comp_value(c, KALO::kRField) -= 0.08f;
            if ((kalo.flag3(c) & KALO::kF3AirCounts) == 0) {
                kalo.comp_value(c, KALO::kR) -= 0.08f;
                kalo.insert_value(c, KALO::kInsR) -= 0.08f;
            } else {
                two_part_r_from_inserts(c);
            }
        }
        // Comes last, since R_se and R both have their new values only now.
        k_from_resistances(c);
    }
}

// Versions 0 to 3.
void convert_v3() {
    // This input has to be filled before the Klnb call at the end of this function, because Klnb
    // reads it and keeps it.
    if (kalo.real(29) < 1.0f) kalo.real(29) = 65.0f;
    if (kalo.word(KALO::kWordObsolete7) == 1) kalo.word(KALO::kWordObsolete7) = 0;

    for (int32_t s = 1; s <= surfaces(); ++s) {
        int32_t& cls = kalo.surf_word(s, KALO::kSurfClass);
        // This is the first of two class shifts for such files: 42 becomes 12 here and 2 in the
        // version 8 step of convert. A type-5 surface keeps a class such as 15, which that later
        // step needs to recognise it.
        if (kalo.surf_word(s, KALO::kSurfType) != 5 && cls > 10 && cls < 40) cls = 1;
        if (cls > 40) cls -= 30;
    }

    // Material numbers above 111 move up by one.
    for (int32_t c = 1; c <= components(); ++c) {
        if (kalo.has_kind(c, KALO::kKindWindow)) {
            kalo.layer_value(c, 1, 3) = 0.0f;
            kalo.layer_value(c, 1, 4) = 0.0f;
            continue;
        }
        for (int32_t j = 1; j <= kalo.layer_count(c); ++j) {
            Text<27>& code = kalo.material_code(c, j);
            // These are the first columns of four adjoining four-column fields. " 111" stays and "
            // 112" becomes " 113"; a field that is no number is left alone. The shift must run
            // only once per file, as a second pass would move the numbers again.
            for (std::size_t from : {12u, 16u, 20u, 24u}) {
                int32_t number = 0;
                if (read_i4(code.slice(from, from + 3), number) && number > 111) write_i4(code, from, number + 1);
            }
        }
    }

    // Sub-kinds from the surface resistances, then the resistances and k anew.
    for (int32_t c = 1; c <= components(); ++c) {
        kalo.sub_kind(c) = 0;
        if (kalo.has_type(c, KALO::kTypeTransparent)) continue;
        // Such a component keeps its sub-kind 0, and its resistances and k stay as they were
        // loaded or converted so far.
        if (kalo.has_type(c, 10) && kalo.word(KALO::kWordNormalTemps) == 0) continue;
        const float rse = kalo.comp_value(c, KALO::kRse);
        // The comparison has a tolerance because the values are single precision. Components given
        // R_se 0.08 by convert_air_layers_v2 fall under it and get sub-kind 2 or 12.
        const bool rse_not_008 = std::fabs(rse - 0.08f) >= 0.001f;
        // The three tests are not exclusive: with several type bits set, the last match decides.
        if (kalo.has_type(c, 1)) kalo.sub_kind(c) = rse_not_008 ? 1 : 2;
        if (kalo.has_type(c, 6)) kalo.sub_kind(c) = rse_not_008 ? 11 : 12;
        if (kalo.has_type(c, 9)) kalo.sub_kind(c) = std::fabs(rse) >= 0.001f ? 22 : 21;
        Kpralf(c, 0);
        if ((kalo.flag3(c) & KALO::kF3TwoPart) != 0) {
            int32_t b1 = 0, b2 = 0, v1 = 0, v2 = 0, error = 0;
            Kln1kd(c, kalo.layer_count(c), b1, b2, v1, v2, error);
        } else {
            k_from_resistances(c);
        }
    }

    Klnb();
}

// The steps run from the oldest to the newest, and a file passes through each one whose limit is
// not below its version. Version 7 takes only the steps for 8, 9 and 11, and version 12 takes
// none. The order matters, because each step expects the coding that the one before it leaves.
void convert(int32_t version) {
    const int32_t n = components();
    if (version == 0)
        for (int32_t c = 1; c <= n; ++c) kalo.comp_value(c, KALO::kMass) = 0.0f;
    if (version <= 1) {
        convert_components_v1();
        convert_surfaces_v1();
        convert_volumes_v1();
    }
    if (version <= 2) convert_air_layers_v2();
    if (version <= 3) convert_v3();
    if (version <= 4) {
        for (int32_t c = 1; c <= components(); ++c) {
            kalo.cond_flags(c) = 0;
            for (int32_t j = 1; j <= kalo.layer_count(c); ++j)
                for (int32_t k = 1; k <= KALO::kVapourValues; ++k) kalo.vapour(c, j, k) = 0.0f;
        }
    }
    if (version <= 5)
        for (int32_t s = 1; s <= surfaces(); ++s)
            if (kalo.surf_word(s, KALO::kSurfOrient) > 2) ++kalo.surf_word(s, KALO::kSurfOrient);
    if (version <= 6)
        for (int32_t i = 1; i <= KALO::kTextLines; ++i) kalo.text_line(i) = Text<30>();
    if (version <= 8) {
        for (int32_t s = 1; s <= surfaces(); ++s) {
            int32_t& cls = kalo.surf_word(s, KALO::kSurfClass);
            // Reduced first, so that 15 and 5 both meet the test for 5 below. Example from version
            // 5: class 15 with orientation 3 has orientation 4 by now and ends as class 1 with
            // orientation 8.
            if (cls > 10) cls -= 10;
            if (cls == 5) {
                cls = 1;
                if (kalo.surf_word(s, KALO::kSurfOrient) != 1) kalo.surf_word(s, KALO::kSurfOrient) += 4;
            }
        }
        for (int32_t c = 1; c <= components(); ++c) {
            kalo.boundary_layer(c) = 0;
            // For versions up to 4 the flags were cleared above, so all their components take
            // these two temperatures. Later versions keep a climate the user entered.
            if ((kalo.cond_flags(c) & KALO::kCondUserClimate) == 0) {
                kalo.climate(c, KALO::kClimOutTemp) = -100;
                kalo.climate(c, KALO::kClimInTemp) = 200;
            }
        }
    }
    if (version <= 9)
        for (int32_t i = 1; i <= KALO::kPreparerLines; ++i) kalo.preparer(i) = Text<30>();
    if (version <= 11) {
        if (kalo.word(KALO::kWordSimplified) == 1 || kalo.word(KALO::kWordAlteration) == 1)
            for (int32_t c = 1; c <= components(); ++c)
                if (kalo.has_type(c, KALO::kTypeTransparent) && kalo.sub_kind(c) == 0) kalo.sub_kind(c) = 41;
        // Overrides the step before it: with an alteration and window option 0, every transparent
        // component ends at 0, even one that came from the file with another sub-kind.
        if (kalo.word(KALO::kWordAlteration) == 1 && kalo.word(KALO::kWordWindowOption) == 0)
            for (int32_t c = 1; c <= components(); ++c)
                if (kalo.has_type(c, KALO::kTypeTransparent)) kalo.sub_kind(c) = 0;
        kalo.word(KALO::kWordSummerDone) = 0;
        kalo.word(KALO::kWordFacades) = 0;
    }
}

}  // namespace

// Reads and checks the whole file in a scratch area and copies it to kalo only when everything has
// passed. After any failure kalo is as it was before the call, and status tells the reason.
void Klnl(const int32_t& unit, int32_t& status) {
    RecordFile* file = find_unit(unit);
    if (file == nullptr) {
        status = iostat::unit_not_open;
        return;
    }
    // The area is large: the scratch copy lives on the heap.
    auto scratch = std::make_unique<KALO>();
    empty_area(*scratch);
    const int32_t st = read_file(*file, *scratch);
    if (st != iostat::ok) {
        status = st;
        return;
    }
    // The work text belongs to the running session, not to the file, so it is carried over the
    // assignment of the whole area.
    const Text<80> work_line = kalo.work_text;
    kalo = *scratch;
    kalo.work_text = work_line;
    // Runs on the global area, after the copy, because the helpers it calls, such as Klnb, take at
    // most a component number and work on kalo.
    convert(kalo.word(KALO::kWordVersion));
    status = iostat::ok;
}

// Unlike Klnl, an unopened unit is no error here: it starts a new calculation with status 0, as
// does a file already at its end. If a file is there but cannot be loaded, Klnl's status is passed
// on and no new calculation is started.
void load_work_file_or_new(const int32_t& unit, int32_t& status) {
    status = 0;
    RecordFile* file = find_unit(unit);
    if (file == nullptr || file->at_end()) {
        // Klndat sets only some of the values, so the area is reset first; otherwise the rest
        // would come from the position worked on before.
        kalo.reset();
        Klndat();
        return;
    }
    Klnl(unit, status);
}
