/*
 * Collects the plan positions that match a name pattern into a scratch file and lets the user
 * choose one from a scrolling window. Posss runs the two halves in order: Posopn writes one record
 * per accepted position and reports the count, then Possch shows records 1 to that count and hands
 * back the chosen name and number. The file has to stay open from the build to the end of the
 * display, since the window reads its lines from it. The window's settings and lines travel to the
 * choice field through the shared mpull state. A remembered pattern and count spare a rebuild
 * while the file is still open.
 */
#include "programs/kalon1/posss.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/project/plan.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/mpull.h"
#include "incl/skd_pos.h"
#include "programs/kalon1/possr.h"

namespace {

// The pattern of the last build and its count.
struct LastBuild {
    // False until the first build, so that a blank pattern is not taken for one already built.
    bool done = false;
    Text<16> pattern;
    int32_t count = 0;
};
LastBuild& last_build() {
    static LastBuild b;
    return b;
}

// The list window's geometry.
constexpr int32_t kListRow = 8;
constexpr int32_t kListColumn = 58;        // with the scroll bar
constexpr int32_t kListColumnShort = 59;   // 15 lines or fewer
constexpr int32_t kEntryWidth = 18;
constexpr int32_t kListKind = -3;          // numbered, stays drawn
constexpr int32_t kWindowRow = 6, kWindowCol = 57, kWindowRows = 19, kWindowCols = 22;

// The list window's lines from the first visible entry.
void fill_lines(int32_t count) {
    // Runs over the whole of mpull's line table, not just the visible lines, so that no entry of
    // an earlier list stays behind in the unused ones.
    for (int32_t line = 1; line <= MPULL::kEntries; ++line) {
        const auto e = static_cast<std::size_t>(line - 1);
        const int32_t entry = mpull.first_visible + line - 1;
        mpull.selection[e] = 0;
        if (line > mpull.list_size || entry < 1 || entry > count) {
            mpull.display[e] = Text<MPULL::kTextLen>();
            mpull.value[e] = 0.0F;
            mpull.entry_mark[e] = 1;
            continue;
        }
        Text<5> type;
        Text<16> name;
        Text<8> text;
        int32_t mark = 0, number = 0;
        Posrd1(entry, type, name, mark, number, text);
        mpull.display[e] = Text<MPULL::kTextLen>(" " + name.str());
        // The line carries its record number, and Possch reads the field's value as such a number.
        mpull.value[e] = static_cast<float>(entry);
        mpull.entry_mark[e] = 0;
    }
}

// The choice field over the list, repeated while the list scrolls; the
// field's end code and value.
void choice_field(int32_t count, int32_t& code, float& value) {
    mpull.requested_kind = kListKind;
    mpull.entry_width = kEntryWidth;
    mpull.list_row = kListRow;
    mpull.list_size = std::min(count, kSearchListLines);
    mpull.list_col = count > kSearchListLines ? kListColumn : kListColumnShort;
    mpull.total = count;
    mpull.first_visible = 1;
    const int32_t edit = 2;
    Text<4> unused;
    // Each pass reads the lines again from the current first_visible and clears value, so that a
    // number from the pass before is not taken for a choice.
    do {
        fill_lines(count);
        value = 0.0F;
        Fne(mpull.list_col, mpull.list_row, 4, "f3.0", 0.0F, "N", 0.0F, "", code, edit, value, unused);
    } while (mpull.scroll_state > 0);
}

enum class After { done, restart };

// The end stop after the list: its code, and whether the list starts again.
After end_stop(int32_t& exit_code) {
    for (;;) {
        // Set anew on each round because Endc takes it as a variable. Code 4 asks again, 2 and 5
        // lead back to the list, and other codes end it; exit_code keeps the last one.
        int32_t flag = 2;
        Endc(flag, exit_code);
        if (exit_code == 2 || exit_code == 5) return After::restart;
        if (exit_code != 4) return After::done;
    }
}

}  // namespace

void open_search_list() {
    int32_t flag = 0;
    Openan(kSearchListUnit, flag, static_cast<int32_t>(kSearchListFile.size()), kSearchListFile, open_unknown,
           form_unformatted, access_direct, kSearchListRecordLen, 4, 0);
}

void Poswr1(const int32_t& k, const Text<5>& type, const Text<16>& name, const int32_t& mark,
            const int32_t& number, const Text<8>& text) {
    // The parts must add up to the record length: 16 + 5 + 5 + 2 + 8 = 36. The number stands
    // before the type, unlike the parameters, and Posrd1 cuts at the same places.
    std::string rec = name.str();
    rec += fmt_line("(I5)", number);
    rec += type.str();
    rec += fmt_line("(I2)", mark);
    rec += text.str();
    RecordFile* f = find_unit(kSearchListUnit);
    // A unit that is not open becomes an ordinary error status, so it takes the same failure path
    // as a failed write.
    const int32_t st = f == nullptr ? iostat::unit_not_open
                                    : f->write_record(k, std::span<const uint8_t>(
                                                             reinterpret_cast<const uint8_t*>(rec.data()), rec.size()));
    if (st != iostat::ok) openan_fail_transfer(kSearchListUnit, 4, kSearchListFile, st);
}

void Posrd1(const int32_t& k, Text<5>& type, Text<16>& name, int32_t& mark, int32_t& number, Text<8>& text) {
    // Cleared first, so that every early return leaves number 0, which Possch takes as no choice.
    type = Text<5>();
    name = Text<16>();
    text = Text<8>();
    mark = 0;
    number = 0;
    RecordFile* f = find_unit(kSearchListUnit);
    std::vector<uint8_t> bytes;
    // The cuts below reach up to byte 36, so a record of another length is turned away here.
    if (f == nullptr || k < 1 || f->read_record(k, bytes) != iostat::ok ||
        bytes.size() != static_cast<std::size_t>(kSearchListRecordLen))
        return;
    const std::string_view r(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int32_t n = 0, m = 0;
    // Both numbers are read into locals before an output is set, so a bad mark does not leave a
    // half-filled record. Offset 16 is column 17.
    if (fmt_read("(I5)", r.substr(16, 5), n) != kLayoutOk || fmt_read("(I2)", r.substr(26, 2), m) != kLayoutOk)
        return;
    name = Text<16>(r.substr(0, 16));
    type = Text<5>(r.substr(21, 5));
    text = Text<8>(r.substr(28, 8));
    number = n;
    mark = m;
}

void Posopn(const Text<5>& type, const Text<16>& pattern, int32_t& built, int32_t& count, const int32_t& menu_state,
            const int32_t& work_file_switch) {
    LastBuild& last = last_build();
    // The open unit is part of the test because Possch closes it outside the batch choice; after
    // that the list is built again even for the same pattern.
    if (built == 1 && last.done && last.pattern == pattern && find_unit(kSearchListUnit) != nullptr) {
        count = last.count;
        return;
    }
    if (menu_state != search_menu_batch) open_search_list();
    // The table is taken for the build unless the caller holds it (the
    // change or copy and the batch choice do, and so may any caller).
    const bool take = menu_state != search_menu_change && menu_state != search_menu_batch &&
                      !skd_pos.on(plan_slot1);
    // Slot 1 is noted as free before it is taken, and the same switch decides on giving it back.
    if (take) Plnlad(1);

    count = 0;
    const Text<16> free_name(kFreePositionName);
    PageNames names;
    PageTypes types;
    int32_t g = 0;
    for (int32_t p = 1; p <= kPlanPages; ++p) {
        const int32_t unit = unit_plan;
        Porr(p, unit, names, types);
        for (int32_t i = 1; i <= kPageEntries; ++i) {
            // Counted ahead of the tests, because g is the plan number written to the list, while
            // count is the place in the list.
            ++g;
            const auto e = static_cast<std::size_t>(i - 1);
            const PlanRecord* record = plan_record(g);
            if (record == nullptr || names[e] == free_name || !wildcard(16, names[e], pattern)) continue;
            // Read into a local, so that looking through the plan does not disturb the current
            // position.
            PositionFields f;
            read_position_fields(*record, f);
            // Stays false for a menu state that neither branch names, which gives an empty list.
            bool accepted = false;
            if (menu_state == search_menu_change) {
                accepted = f.type == type && (work_file_switch == 1 || f.file_flags(1) == '1');
            } else if (menu_state >= 4 && menu_state <= 7) {
                accepted = f.type == type && f.file_flags(1) == '1' && f.ints[14] == 0;
            }
            if (!accepted) continue;
            // Raised before the write, as list records start at 1. If positions 7 and 45 match,
            // record 1 holds 7 and record 2 holds 45.
            ++count;
            Poswr1(count, f.type, f.name, 0, g, Text<8>());
        }
    }

    // Giving back a slot that the caller held would take the table away from it.
    if (take) Plnfre(1);
    built = 1;
    last = LastBuild{true, pattern, count};
}

void Possch(const int32_t& count_in, Text<16>& name, int32_t& number, const int32_t& /*single*/,
            const int32_t& menu_state, int32_t& exit_code) {
    // No list holds more positions than a plan.
    const int32_t count = std::min(count_in, SKD_POS::kPositions);
    exit_code = 0;
    // With an empty list name and number stay as they came in, and only the closing steps below
    // run.
    if (count >= 1) {
        rdmsk(Text<12>(kSearchListMaskFile), kSearchListMask);
        for (;;) {
            float value = 0.0F;
            choice_field(count, exit_code, value);
            // Code 2 starts the list again from its first entry, since choice_field resets
            // first_visible.
            if (exit_code == 2) continue;
            if (exit_code == 4) {
                // The end stop's code replaces the 4. On the way out name and number are untouched
                // by this pass.
                if (end_stop(exit_code) == After::restart) continue;
                break;
            }
            // Leaves without a choice: name still holds what it held before, at first the pattern.
            if (exit_code == 1 || exit_code == 3 || exit_code == 5) break;
            // A choice. Only records 1 to count belong to this list.
            const int32_t e = std::isfinite(value) ? static_cast<int32_t>(std::lround(std::clamp(value, -1.0F, 1.0e6F)))
                                                   : 0;
            Text<5> type;
            Text<16> chosen;
            Text<8> text;
            int32_t mark = 0, chosen_number = 0;
            // When the record is not read, chosen_number stays 0 and the branch below reports no
            // choice.
            if (e >= 1 && e <= count) Posrd1(e, type, chosen, mark, chosen_number, text);
            if (chosen_number <= 0) {
                exit_code = 1;
                number = 0;
                name = Text<16>();
            } else {
                name = chosen;
                number = chosen_number;
            }
            int32_t state = 0;
            Lmgpma(2, 1, state);
            if (state < 2) break;
            // The choice is already stored here; if the list starts again, the next choice
            // overwrites it.
            if (end_stop(exit_code) == After::restart) continue;
            break;
        }
    }
    // Done for an empty list too, because Posopn opened the file before it knew the count.
    if (menu_state != search_menu_batch) {
        int32_t flag = 0;
        Closan(kSearchListUnit, flag);
    }
    // The list leaves no list for the next field.
    mpull.requested_kind = 0;
    Lmfill(kWindowRow, kWindowCol, kWindowRows, kWindowCols, 2);
}

void Posss(int32_t& count, Text<16>& name, int32_t& number, const int32_t& built, const int32_t& single,
           const int32_t& menu_state, const int32_t& work_file_switch, const Text<5>& type, int32_t& nav_code) {
    // Posopn sets its built to 1, and the copy keeps that from the caller's constant. name goes in
    // as the pattern and is overwritten by Possch only after the build has used it.
    int32_t built_copy = built;
    Posopn(type, name, built_copy, count, menu_state, work_file_switch);
    Possch(count, name, number, single, menu_state, nav_code);
}

// Clearing done makes the next Posopn build even when the caller passes built 1.
void posss_reset() { last_build() = LastBuild{}; }
