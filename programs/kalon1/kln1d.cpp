#include "programs/kalon1/kln1d.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/rdpull.h"

namespace {

constexpr int32_t kMask = 17;
constexpr int32_t kPageLines = 12;
constexpr int32_t kListRow = 10, kListCol = 44, kListWidth = 33;
constexpr int32_t kFieldWidth = 24;
constexpr int32_t kListKind = -1;      // typing allowed, the list follows the text; stays drawn
constexpr float kNameValue = 223.0F;   // the name (23 characters from column 2) marked
constexpr float kLockedValue = 101.0F;
constexpr int32_t kHelpChoice = -21;
constexpr int32_t kMsgMissing = -16;
constexpr int32_t kMsgNoFit = -116;

// The pair open for choosing: its kind and the index records listed when it
// was opened.
struct OpenPair {
    int32_t kind = 0;
    std::vector<ComponentIndexFile> entries;
};
OpenPair& open_pair() {
    static OpenPair p;
    return p;
}

bool valid_kind(int32_t kind) { return kind >= 1 && kind <= 3; }

// The type bit number (2..11) of a flag word 2: its highest type bit; 0 for
// none.
int32_t type_bit_number(int32_t type_bits) {
    const auto bits = static_cast<uint32_t>(type_bits) & 0xFFCu;
    return bits == 0 ? 0 : std::bit_width(bits) - 1;
}

Text<50> list_text(const ComponentIndexFile& r, const ChoicePage& page) {
    std::string t = " " + std::string(r.name.view());
    const int32_t g = type_bit_number(r.type_bits);
    if (g >= 2 && g <= 11) t += page.type_names[static_cast<std::size_t>(g - 2)].view();
    return Text<50>(t);
}

bool locked(const ComponentIndexFile& r, const ChoicePage& page) {
    if (page.filter_type != 0 && (r.type_bits & KALO::type_bit(page.filter_type)) == 0) return true;
    return page.low && (r.type_bits & KALO::type_bit(10)) != 0;
}

void put_state(int32_t item, int32_t value) { Lmgpma(1, item, value); }
int32_t get_state(int32_t item) {
    int32_t value = 0;
    Lmgpma(2, item, value);
    return value;
}

// The kind buttons: text line, length and column offset.
struct KindButton {
    int32_t line, length, dx;
};
constexpr KindButton kButtons[3] = {{7, 6, 17}, {8, 7, 23}, {9, 9, 30}};


// The entry chosen, read whole under the database's lock. The pair may have
// changed since it was listed: an entry that no longer bears the listed
// name is looked for by that name. 0 or the status.
int32_t read_chosen(ComponentKind kind, int32_t e, const Text<23>& name, ComponentEntry& out) {
    const std::string folder = kalon1_database_folder();
    int32_t st = read_component(folder, kind, e, out);
    if (st != 0 || out.index.name == name) return st;
    int32_t found = 0;
    st = look_up(folder, kind, name, found);
    if (st != 0) return st;
    if (found == 0) return kDatabaseMissing;
    return read_component(folder, kind, found - 1, out);
}

// What follows a pass of the choice: the choice again, the kind buttons,
// the end field, or the end of the screen.
enum class Step { choice, buttons, end, leave };

// The entry of the page from first whose list text bears the chosen text
// over the field's width; 0 for none.
int32_t entry_of_text(const Text<32>& chosen, int32_t first, const ChoicePage& page) {
    const std::vector<ComponentIndexFile>& entries = open_pair().entries;
    const auto n = static_cast<int32_t>(entries.size());
    const std::string_view typed = chosen.view().substr(0, kFieldWidth);
    for (int32_t e = std::max(first, 1); e <= std::min(n, first + kPageLines - 1); ++e) {
        if (list_text(entries[static_cast<std::size_t>(e - 1)], page).view().substr(0, kFieldWidth) == typed) return e;
    }
    return 0;
}

// One pass of the choice for row c over the open pair of kind with n
// entries: the name field over the list, page by page while the list
// scrolls, and the copy of the entry chosen.
Step choose(int32_t c, int32_t kind, int32_t n, int32_t& mode, bool filter, const ChoicePage& page,
            Text<32>& fallback, int32_t x, int32_t y) {
    if (n == 0) {
        if (get_state(6) == 25) return Step::buttons;
        Kpmeld(kMsgMissing);
        return Step::end;
    }
    if (filter && mode != 1) {
        const std::vector<ComponentIndexFile>& entries = open_pair().entries;
        const auto fit = std::find_if(entries.begin(), entries.end(), [&](const ComponentIndexFile& r) {
            return (r.type_bits & KALO::type_bit(page.filter_type)) != 0;
        });
        if (fit == entries.end()) {
            Kpmeld(kMsgNoFit);
            put_state(1, 1);
            return Step::end;
        }
        fallback = Text<32>(" " + std::string(fit->name.view()));
    }
    int32_t first = 1;
    Text<32> chosen;
    int32_t code = 0;
    for (;;) {
        kln1d_page(first, page);
        if (first == 1) {
            chosen = filter ? fallback : Text<32>(mpull.display[0].view().substr(0, kFieldWidth));
            fallback = chosen;
        } else {
            chosen = fallback;
        }
        mpull.help_text = kHelpChoice;
        float unused = 0.0F;
        const Text<32> start = chosen;
        const std::string_view shown = start.view().substr(0, kFieldWidth);
        Fne(x + 17, y + 5, kFieldWidth, shown, 0.0F, "S", 0.0F, shown, code, mode, unused, chosen);
        if (mpull.scroll_state == 0) break;
        first = mpull.first_visible;
    }
    // The list stays drawn, but it is this field's: the fields after it
    // (the end field) must not open it.
    end_choice_list();
    switch (code) {
        case 1: return Step::end;
        case 2:
        case 5: return Step::choice;
        case 3: return Step::leave;
        case 4: return Step::buttons;
        default: break;
    }
    const int32_t e = entry_of_text(chosen, first, page);
    // A locked entry typed by its name would give the row a type its
    // surface or the temperatures do not allow.
    if (e == 0 || locked(open_pair().entries[static_cast<std::size_t>(e - 1)], page)) {
        Belmsk(1);
        return Step::choice;
    }
    const auto k = static_cast<ComponentKind>(kind);
    ComponentEntry entry;
    const int32_t st = read_chosen(k, e, open_pair().entries[static_cast<std::size_t>(e - 1)].name, entry);
    if (st != 0) {
        Kpmeld(st);
        return Step::choice;
    }
    copy_entry_to_row(entry, k, c);
    return Step::end;
}

}  // namespace

int32_t kdopen_kind() { return open_pair().kind; }
int32_t kdopen_count() { return static_cast<int32_t>(open_pair().entries.size()); }

void Kdopen(const int32_t& kind, const int32_t& mode, int32_t& status) {
    OpenPair& p = open_pair();
    if (status == kKdopenClose) {
        p = OpenPair{};
        return;
    }
    p = OpenPair{};
    if (!valid_kind(kind)) {
        Kpmeld(kMsgMissing);
        status = kKdopenFailed;
        return;
    }
    const auto k = static_cast<ComponentKind>(kind);
    if (mode == kKdopenStore) {
        if (create_pair(kalon1_database_folder(), k) != 0) {
            Kpmeld(kDatabaseBusy);
            status = kKdopenFailed;
        }
        return;
    }
    std::vector<ComponentIndexFile> entries;
    int32_t st = list_entries(kalon1_database_folder(), k, entries);
    if (st == 0 && entries.empty()) st = kDatabaseMissing;
    if (st != 0) {
        Kpmeld(st);
        status = kKdopenFailed;
        return;
    }
    p.kind = kind;
    p.entries = std::move(entries);
}

void Kdwahl(const int32_t& x, const int32_t& y, const int32_t& hot, const int32_t& kind) {
    for (int32_t b = 0; b < 3; ++b) {
        const KindButton& k = kButtons[b];
        Lmknop(x + k.dx, y + 8, k.length, msktxt(k.line).view(), hot, kind == b + 1 ? 1 : 0);
    }
}

int32_t kln1d_page(int32_t first, const ChoicePage& page) {
    const std::vector<ComponentIndexFile>& entries = open_pair().entries;
    const auto n = static_cast<int32_t>(entries.size());
    mpull.requested_kind = kListKind;
    mpull.entry_width = kListWidth;
    mpull.list_row = kListRow;
    mpull.list_col = kListCol;
    mpull.list_size = std::min(kPageLines, n);
    mpull.total = n;
    mpull.first_visible = first;
    int32_t filled = 0;
    for (int32_t q = 1; q <= MPULL::kEntries; ++q) {
        const auto i = static_cast<std::size_t>(q - 1);
        const int32_t e = first + q - 1;
        mpull.selection[i] = 0;
        if (q > mpull.list_size || e < 1 || e > n) {
            mpull.display[i] = Text<MPULL::kTextLen>();
            mpull.value_text[i] = Text<MPULL::kTextLen>();
            mpull.value[i] = 0.0F;
            mpull.entry_mark[i] = 1;
            continue;
        }
        const ComponentIndexFile& r = entries[static_cast<std::size_t>(e - 1)];
        mpull.display[i] = list_text(r, page);
        mpull.value_text[i] = mpull.display[i];
        const bool lock = locked(r, page);
        mpull.value[i] = lock ? kLockedValue : kNameValue;
        mpull.entry_mark[i] = lock ? 1 : 0;
        ++filled;
    }
    return filled;
}

void Kln1d(const int32_t& c) {
    int32_t closing = kKdopenClose;
    if (!KALO::valid_component(c)) {
        Kpmeld(kMsgBadData);
        Kdopen(0, kKdopenChoose, closing);
        return;
    }
    rdmsk(kalo.mask_file(1), kMask);
    const int32_t x = mskpar(1), y = mskpar(2);
    {
        Text<80> heading = msktxt(1);
        char number[3];
        std::snprintf(number, sizeof number, "%2d", c);
        heading(49) = number[0];
        heading(50) = number[1];
        Lmtueb(y + 2, x + 4, 50, heading.view());
    }
    Lmprin(1, 2, x + 4, y + 5, 12, msktxt(2).view(), 0);
    Lmprin(1, 2, x + 4, y + 8, 12, msktxt(10).view(), 0);

    ChoicePage page;
    for (int32_t t = 1; t <= KALO::kTypes; ++t) {
        page.type_names[static_cast<std::size_t>(t - 1)] = Text<9>(msktxt(t + 12).view().substr(0, 9));
    }
    page.low = kalo.word(KALO::kWordNormalTemps) == 0;

    int32_t kind = component_kind_of(kalo.kind_flags(c));
    if (!valid_kind(kind)) kind = open_pair().kind;
    Text<32> fallback;  // the default text
    auto count = [&] { return open_pair().kind == kind ? kdopen_count() : 0; };
    int32_t n = count();
    int32_t mode = 1;
    int32_t hot = 2;

    const int32_t surfaces = std::clamp(kalo.word(KALO::kWordSurfaces), 0, KALO::kSurfaces);
    for (int32_t s = 1; s <= surfaces; ++s) {
        if (kalo.surf_word(s, KALO::kSurfComponent) == c) {
            page.filter_type = kalo.surf_word(s, KALO::kSurfType);
            hot = 1;
            break;
        }
    }
    const bool filter = hot == 1;
    Kdwahl(x, y, hot, kind);

    Step step = Step::choice;
    for (;;) {
        if (step == Step::choice) {
            step = choose(c, kind, n, mode, filter, page, fallback, x, y);
            if (step == Step::choice) continue;
            if (step == Step::leave) break;
        }
        if (step == Step::buttons) {
            step = Step::end;
            if (!filter) {
                for (int32_t b = 0; b < 3; ++b) {
                    const int32_t other = b + 1;
                    if (other == kind) continue;
                    const KindButton& k = kButtons[b];
                    int32_t code = 0, hit = 0;
                    Lmtein(x + k.dx, y + 8, k.length, msktxt(k.line).view(), hot, code, mode, 1, hit);
                    if (hit == 0) continue;
                    int32_t st = kKdopenClose;
                    Kdopen(kind, kKdopenChoose, st);
                    st = 1;
                    Kdopen(other, kKdopenChoose, st);
                    if (st == kKdopenFailed) {
                        st = 1;
                        Kdopen(kind, kKdopenChoose, st);
                    } else {
                        kind = other;
                        // The list of the old kind goes; the new one may be shorter.
                        Lmfill(kListRow - 1, kListCol - 1, kPageLines + 2, kListWidth + 3, 2);
                        put_state(6, y + 5);
                        put_state(3, y + 5);
                        put_state(7, x + 17);
                        put_state(4, x + 17);
                    }
                    n = count();
                    Kdwahl(x, y, hot, kind);
                    break;
                }
            }
        }
        // The end field of the status line.
        int32_t code = 0;
        do {
            Lmclbf();
            Endc(mode, code);
        } while (code == 4);
        if (code == 2 || code == 5) {
            step = Step::choice;
            continue;
        }
        break;
    }
    end_choice_list();
    mpull.help_text = 0;
    Kdopen(kind, kKdopenChoose, closing);
}
