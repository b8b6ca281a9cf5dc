/*
 * Looks up names, types and free positions in the plan table in memory, and tests and matches name
 * texts. Possr walks the plan through Porr page by page with a running position number, and its
 * mode decides whether it counts free positions or looks for a name of an accepted type. Nothing
 * is kept here between calls, so the plan table must be loaded before a search, and answers go out
 * through reference parameters.
 */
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
    // Either limit gives a blank, so wildcard may ask for P(lp + 1) even when the pattern fills
    // its n characters.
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

}  // namespace

void Porr(const int32_t& page, const int32_t& /*unit*/, PageNames& names, PageTypes& types) {
    for (int32_t i = 1; i <= kPageEntries; ++i) {
        const auto e = static_cast<std::size_t>(i - 1);
        names[e] = Text<16>();
        types[e] = Text<5>();
        // Page 0 would otherwise ask for records -19 to 0; its entries stay blank instead.
        if (page < 1 || page > kPlanPages) continue;
        const PlanRecord* r = plan_record((page - 1) * kPageEntries + i);
        if (r == nullptr) continue;
        names[e] = Text<16>(r->slice(346, 361));
        types[e] = Text<5>(r->slice(362, 366));
        // Both fields must be blank: a record with a type but no name keeps its blank name and
        // does not count as free.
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
            // Counted before the record test, so that g stays in step with page and entry: page 3,
            // entry 5 is 45.
            ++g;
            // Porr gives a missing record a blank name, so without this test a search for a blank
            // name would hit it.
            if (!in_plan(g)) continue;
            const auto e = static_cast<std::size_t>(i - 1);
            const bool is_free = names[e] == free_name;
            if (counts && is_free) {
                ++count;
                if (mode != 0 && number == 0) number = g;
            }
            // The walk goes on after a hit, so count still takes in the free positions behind it.
            if (mode == 1 && names[e] == name) {
                result = possr_in_use;
                number = 0;
            } else if (mode == 8 && names[e] == name) {
                // Returning here leaves count at the free positions met before the name.
                result = possr_in_use;
                number = g;
                return;
            } else if (by_type && names[e] == name) {
                // Passes over this position alone; a later one of the same name can still be
                // taken.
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
    // A hit by type has already returned, so coming here means there was none.
    if (by_type) {
        result = possr_not_found;
        number = 0;
    } else if (mode != 0 && result == possr_found && number == 0) {
        // Mode 0 is kept out because it never sets number, which would look like a full plan.
        result = possr_plan_full;
    }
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
        // Unsigned, because where char is signed the codes from 128 on would be negative and count
        // as below the blank.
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
    // The pattern "*" alone brings lp to 0 here. P(lp + 1) still shows the dropped "*", which the
    // tests below rely on.
    if (P(lp) == '*') --lp;
    if (lp == 0) return true;

    int32_t i = 1, j = 1;
    for (;;) {
        if (P(j) == '*') {
            // The run after the "*" up to the next "*" or "?" or the end.
            int32_t k = 0;
            while (j + k + 1 <= lp && P(j + k + 1) != '*' && P(j + k + 1) != '?') ++k;
            const bool last_run = j + k == lp && P(lp + 1) != '*';
            // May move i back: for "AB*BC" on "ABC", i is 3 and becomes 3 + 1 - 2 = 2, where "BC"
            // fits.
            if (last_run) i = std::max(1, ln + 1 - k);
            for (;; ++i) {
                if (i > ln) return false;
                bool fits = true;
                for (int32_t m = 0; m < k && fits; ++m) fits = N(i + m) == P(j + 1 + m);
                if (fits) break;
            }
            // Leaves i and j on the last character of the run, for the common step below to pass.
            // With an empty run i goes back by one, so the "*" uses up no character.
            i += k - 1;
            j += k;
        } else if (P(j) != '?' && N(i) != P(j)) {
            return false;
        }
        ++i;
        ++j;
        if (i > ln) return j > lp;
        // Without a closing "*" the loop goes on against blanks and fails at the latest on the
        // name's last non-blank: "ABC" against "AB" fails at "C".
        if (j > lp && P(j) == '*') return true;
    }
}
