/*
 * Sorts the surfaces and components held in kalo into the row groups of the form tables. Each
 * table function sets the rows per group, then appends the 1-based numbers of the matching records
 * in ascending order, so a group may hold more members than it has rows. form_page_count turns
 * that excess into pages. The group index is the position in the row list, so row lists and index
 * rules must change together.
 */
#include "programs/kalon2/form_groups.h"

#include <algorithm>
#include <initializer_list>

#include "incl/kalo.h"

namespace {

bool type_in(int32_t type, std::initializer_list<int32_t> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The surfaces by row group; `select` gives the group index of a surface
// (-1 for none).
template <typename Select>
std::vector<FormGroup> surface_groups(std::initializer_list<int32_t> rows, Select select) {
    std::vector<FormGroup> groups;
    for (int32_t r : rows) groups.push_back(FormGroup{r, {}});
    // The stored count is held between 0 and the table size, so a negative count gives empty
    // groups and a large one cannot lead past the last surface.
    const int32_t n = std::clamp(kalo.word(KALO::kWordSurfaces), 0, KALO::kSurfaces);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t g = select(kalo.surf_word(i, KALO::kSurfType), kalo.surf_word(i, KALO::kSurfOrient));
        // Surfaces with index -1 appear in no group; any other index must be below the number of
        // entries in rows, as it is not checked here.
        if (g >= 0) groups[static_cast<std::size_t>(g)].members.push_back(i);
    }
    return groups;
}

// The groups both surface tables share before their windows.
int32_t opaque_group(int32_t t) {
    if (t == 1) return 0;
    if (type_in(t, {3, 6, 7})) return 1;
    if (type_in(t, {2, 9, 10})) return 2;
    if (t == 8) return 3;
    if (t == 4) return 4;
    return -1;
}

}  // namespace

int32_t form_page_count(const std::vector<FormGroup>& groups) {
    int32_t pages = 1;
    for (const FormGroup& g : groups) {
        const int32_t n = static_cast<int32_t>(g.members.size());
        // Rounds up: 9 members in 4 rows give (9 + 3) / 4 = 3 pages. rows must not be 0.
        pages = std::max(pages, (n + g.rows - 1) / g.rows);
    }
    return pages;
}

std::vector<FormGroup> surface_table_groups() {
    return surface_groups({4, 4, 4, 2, 2, 2, 2, 2, 2}, [](int32_t t, int32_t o) {
        if (t != 5) return opaque_group(t);
        if (o == 1) return 5;
        if (o == 2 || o == 6) return 6;
        if (type_in(o, {3, 5, 7, 9})) return 7;
        if (o == 4 || o == 8) return 8;
        return -1;
    });
}

// The indices follow the window groups of both surface tables: 5 to 8 in the normal one, 5 alone
// in the low one.
bool surface_group_noted(std::size_t g) { return g == 0 || g >= 5; }

std::vector<FormGroup> low_surface_table_groups() {
    return surface_groups({4, 4, 4, 2, 2, 4}, [](int32_t t, int32_t) { return t == 5 ? 5 : opaque_group(t); });
}

std::vector<FormGroup> component_table_groups() {
    std::vector<FormGroup> groups{{4, {}}, {4, {}}, {4, {}}, {3, {}}, {3, {}}, {3, {}}, {3, {}}};
    const int32_t n = std::clamp(kalo.word(KALO::kWordComponents), 0, KALO::kComponents);
    for (int32_t c = 1; c <= n; ++c) {
        const int32_t bits = kalo.type_bits(c);
        int32_t g = -1;
        // The first match wins, so a component with bits 0x4 and 0x40 goes to group 0 and its
        // sub-kind is not read.
        if ((bits & 0x4) != 0) {
            g = 0;
        } else if ((bits & (0x80 | 0x100 | 0x200)) != 0) {
            g = 1;
        } else if ((bits & (0x8 | 0x10 | 0x20 | 0x400)) != 0) {
            g = 2;
        } else if ((bits & 0x40) != 0) {
            switch (kalo.sub_kind(c)) {
                case 41: g = 3; break;
                case 42: g = 4; break;
                // Sub-kind 44 comes before 43 in the table, hence the indices out of numeric
                // order.
                case 44: g = 5; break;
                case 43: g = 6; break;
                default: break;
            }
        }
        if (g >= 0) groups[static_cast<std::size_t>(g)].members.push_back(c);
    }
    return groups;
}

int32_t form_component_of_surface(int32_t i) {
    const int32_t c = kalo.surf_word(i, KALO::kSurfComponent);
    return c >= 1 && c <= std::clamp(kalo.word(KALO::kWordComponents), 0, KALO::kComponents) ? c : 0;
}
