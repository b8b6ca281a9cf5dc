#include "programs/kalon1/possr.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/project/plan.h"
#include "framework/project/posfiles.h"
#include "incl/compos.h"
#include "platform/omnilib/omnilib.h"

namespace {

// Whether position n has a record in the plan table.
bool in_plan(int32_t n) { return plan_record(n) != nullptr; }

// Character i (from 1) of the first n of a text; a blank beyond them.
char at(std::string_view s, int32_t n, int32_t i) {
    if (i < 1 || i > n || i > static_cast<int32_t>(s.size())) return ' ';
    return s[static_cast<std::size_t>(i - 1)];
}

// Position of the last non-blank among the first n characters; 1 when all
// are blank.
int32_t last_non_blank(std::string_view s, int32_t n) {
    for (int32_t i = std::min<int32_t>(n, static_cast<int32_t>(s.size())); i >= 1; --i)
        if (s[static_cast<std::size_t>(i - 1)] != ' ') return i;
    return 1;
}

int16_t read_i5(std::string_view field) {
    int16_t v = 0;
    if (fmt_read("(I5)", field, v) != kLayoutOk) return 0;
    return v;
}

bool date_defined(const Text<25>& d) { return d(3) == '/' && d(6) == '/'; }

}  // namespace

void Porr(const int32_t& page, const int32_t& /*unit*/, PageNames& names, PageTypes& types) {
    for (int32_t i = 1; i <= kPageEntries; ++i) {
        const auto e = static_cast<std::size_t>(i - 1);
        names[e] = Text<16>();
        types[e] = Text<5>();
        if (page < 1 || page > kPlanPages) continue;
        const PlanRecord* r = plan_record((page - 1) * kPageEntries + i);
        if (r == nullptr) continue;
        names[e] = Text<16>(r->slice(346, 361));
        types[e] = Text<5>(r->slice(362, 366));
        if (names[e].blank() && types[e].blank()) names[e] = Text<16>(kFreePositionName);
    }
}

void Possr(const int32_t& unit, const int32_t& pages, const int32_t& mode, int32_t& count, int32_t& result,
           int32_t& number, Text<5>& type, const Text<16>& name, int32_t& type_index, const AcceptedTypes& types) {
    result = possr_found;
    number = 0;
    const bool counts = mode == 0 || mode == 1 || mode == 8;
    const bool by_type = mode == 3 || mode == 4 || mode == 5;
    if (!counts && !by_type) return;
    if (counts) count = 0;
    const Text<16> free_name(kFreePositionName);
    const int32_t walked = std::clamp(pages, 0, kPlanPages);
    PageNames names;
    PageTypes page_types;
    int32_t g = 0;
    for (int32_t p = 1; p <= walked; ++p) {
        Porr(p, unit, names, page_types);
        for (int32_t i = 1; i <= kPageEntries; ++i) {
            ++g;
            if (!in_plan(g)) continue;
            const auto e = static_cast<std::size_t>(i - 1);
            const bool is_free = names[e] == free_name;
            if (counts && is_free) {
                ++count;
                if (mode != 0 && number == 0) number = g;
            }
            if (mode == 1 && names[e] == name) {
                result = possr_in_use;
                number = 0;
            } else if (mode == 8 && names[e] == name) {
                result = possr_in_use;
                number = g;
                return;
            } else if (by_type && names[e] == name) {
                if (mode == 4 && plan_record(g)->slice(91, 95) != std::string_view("    0")) continue;
                for (std::size_t k = 0; k < types.size(); ++k) {
                    if (!(page_types[e] == types[k])) continue;
                    type_index = static_cast<int32_t>(k) + 1;
                    type = types[k];
                    number = g;
                    return;
                }
            }
        }
    }
    if (by_type) {
        result = possr_not_found;
        number = 0;
    } else if (mode != 0 && result == possr_found && number == 0) {
        result = possr_plan_full;
    }
}

void read_position_fields(const PlanRecord& record, PositionFields& f) {
    f.file_flags = Text<20>(record.slice(1, 20));
    for (int32_t k = 1; k <= 12; ++k) {
        const auto from = static_cast<std::size_t>(21 + (k - 1) * 5);
        f.ints[static_cast<std::size_t>(k - 1)] = read_i5(record.slice(from, from + 4));
    }
    if (record(82) == '.' || f.ints[12] > 0) f.ints[12] = 4;
    f.ints[13] = read_i5(record.slice(86, 90));
    f.ints[14] = read_i5(record.slice(91, 95));
    f.user_name = Text<50>(record.slice(96, 145));
    f.second_text = Text<50>(record.slice(146, 195));
    f.date1 = Text<25>(record.slice(196, 220));
    f.date2 = Text<25>(record.slice(221, 245));
    f.title1 = Text<50>(record.slice(246, 295));
    f.title2 = Text<50>(record.slice(296, 345));
    f.name = Text<16>(record.slice(346, 361));
    f.type = Text<5>(record.slice(362, 366));
    f.text34 = Text<34>(record.slice(367, 400));
}

int32_t Plrr(const int32_t& n, const int32_t& unit, Text<20>& file_flags, std::array<int16_t, 15>& ints,
             std::array<float, 15>& reals, Text<50>& title1, Text<50>& title2, Text<34>& text34, Text<16>& name,
             Text<5>& type) {
    PlanRecord record;
    if (skd_pos.on(plan_slot1)) {
        const PlanRecord* r = plan_record(n);
        if (r == nullptr) return iostat::bad_record_number;
        record = *r;
    } else {
        RecordFile* f = find_unit(unit);
        if (f == nullptr) return iostat::unit_not_open;
        if (n < 1) return iostat::bad_record_number;
        std::vector<uint8_t> bytes;
        if (const int32_t st = f->read_record(n, bytes); st != iostat::ok) return st;
        if (bytes.size() != static_cast<std::size_t>(kPlanRecordLen)) return iostat::record_too_short;
        record = PlanRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    PositionFields fields;
    fields.ints[12] = ints[12];
    read_position_fields(record, fields);
    if (!date_defined(fields.date1) || !date_defined(fields.date2)) {
        fields.user_name = Text<50>(std::string_view("\0", 1));
        fields.second_text = Text<50>(std::string_view("undefined\0", 10));
        fields.date2 = Text<25>();
        modify_date(position_data_file(n, 1), fields.date2);
        fields.date1 = fields.date2;
    }
    file_flags = fields.file_flags;
    ints = fields.ints;
    reals.fill(0.0F);
    title1 = fields.title1;
    title2 = fields.title2;
    text34 = fields.text34;
    name = fields.name;
    type = fields.type;
    compos.user_name = fields.user_name;
    compos.second_text = fields.second_text;
    compos.date1 = fields.date1;
    compos.date2 = fields.date2;
    return 0;
}

void Posz(std::string_view text, const int32_t& n, int32_t& position) {
    position = 0;
    const int32_t m = std::min<int32_t>(n, static_cast<int32_t>(text.size()));
    for (int32_t i = 1; i <= m; ++i) {
        const char c = text[static_cast<std::size_t>(i - 1)];
        if (c == '*' || c == '?') {
            position = i;
            return;
        }
    }
}

void Posuz(std::string_view text, const int32_t& n, int32_t& position) {
    position = 0;
    const int32_t m = std::min<int32_t>(n, static_cast<int32_t>(text.size()));
    for (int32_t i = 1; i <= m; ++i) {
        const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(i - 1)]);
        if (c < 0x20 || c > 253) {
            position = i;
            return;
        }
    }
}

bool wildcard(const int32_t& n, std::string_view name, std::string_view pattern) {
    const auto N = [&](int32_t i) { return at(name, n, i); };
    const auto P = [&](int32_t j) { return at(pattern, n, j); };
    const int32_t ln = last_non_blank(name, n);
    int32_t lp = last_non_blank(pattern, n);
    if (P(lp) == '*') --lp;
    if (lp == 0) return true;

    int32_t i = 1, j = 1;
    for (;;) {
        if (P(j) == '*') {
            // The run after the "*" up to the next "*" or "?" or the end.
            int32_t k = 0;
            while (j + k + 1 <= lp && P(j + k + 1) != '*' && P(j + k + 1) != '?') ++k;
            const bool last_run = j + k == lp && P(lp + 1) != '*';
            if (last_run) i = std::max(1, ln + 1 - k);
            for (;; ++i) {
                if (i > ln) return false;
                bool fits = true;
                for (int32_t m = 0; m < k && fits; ++m) fits = N(i + m) == P(j + 1 + m);
                if (fits) break;
            }
            i += k - 1;
            j += k;
        } else if (P(j) != '?' && N(i) != P(j)) {
            return false;
        }
        ++i;
        ++j;
        if (i > ln) return j > lp;
        if (j > lp && P(j) == '*') return true;
    }
}
