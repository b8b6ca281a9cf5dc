/*
 * Prints the marked components of the database into DRUCK.LST and then chains to the output
 * program. Kmpdru settles which entries to print, opens the list and calls Kmpdru1 for each;
 * Kmpdru1 reads the entry into row kSlot of the shared kalo tables, from which the body, sketch
 * and diffusion routines take their values. They write through one ListingWriter whose current
 * mask is shared state: a routine that switches masks sets mask 11 again before common lines
 * follow. After the list is closed, the selector is stored in STAPCOM for the next program, so the
 * chain must come last.
 */
#include "programs/kmp/kmpdru.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/files/openan.h"
#include "framework/files/print.h"
#include "framework/project/batch.h"
#include "framework/project/chaining.h"
#include "incl/comdru.h"
#include "incl/kalo.h"
#include "programs/kmp/kmpbox.h"
#include "programs/kmp/kmprout.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/kaloi.h"
#include "programs/thermal_screen/kln1zz.h"
#include "programs/thermal_screen/listing_writer.h"

namespace {

constexpr int32_t kStapcomUnit = 1;
constexpr int32_t kBatchPath = 1;
// The kalo row that takes every entry in turn. Each entry overwrites the one before, so an entry
// must be printed completely before the next is read.
constexpr int32_t kSlot = 1;
constexpr std::string_view kHeadings[3] = {"BAUTEILDATENBANK: WAND", "BAUTEILDATENBANK: DECKE",
                                           "BAUTEILDATENBANK: FENSTER"};

// The run-mode word back to its value on every return.
struct RunMode {
    // Initialised before the constructor body runs, so it holds the old value and not the 5 set
    // there.
    int32_t kept = comdru.batch_print_mode;
    RunMode() { comdru.batch_print_mode = 5; }
    ~RunMode() { comdru.batch_print_mode = kept; }
};

int32_t nearest(float v) {
    // The range test comes before the conversion, since a NaN, an infinity or a huge value has no
    // valid int32_t result; those give -1, which matches no layer kind tested here.
    return std::isfinite(v) && std::fabs(v) < 1.0e6f ? static_cast<int32_t>(std::lround(v)) : -1;
}

void window_body(ListingWriter& w) {
    const int32_t c = kSlot;
    w.write_mask(4);
    w.write_mask(5);
    w.blank_line();
    w.clear();
    w.text(2, kalo.layer_text(c, 1).view(), 27);
    w.value(28, "(F5.3)", kalo.layer_value(c, 1, 1));
    w.value(35, "(F5.3)", kalo.layer_value(c, 1, 2));
    w.value(41, "(F5.3)", kalo.comp_value(c, KALO::kRField));
    w.write();
    int32_t error = 0, ins = 0, reached = 0;
    float k_perm = 0.0F, mass = 0.0F, r_sum = 0.0F, r_req = 0.0F;
    Kpkzul(c, error, kalo.layer_count(c), k_perm, ins, reached, mass, r_sum, r_req);
    if (kalo.has_kind(c, KALO::kKindPartialK)) w.write_mask(21, 45);
    w.take(16);
    w.value(17, "(F7.3)", k_perm);
    w.write();
    // The margin of 0.0001 keeps rounding noise from raising the message: with 1.3 permitted, a k
    // of 1.30005 passes and 1.301 does not.
    if (kalo.comp_value(c, KALO::kK) > k_perm + 0.0001F) w.write_mask(17);
    w.mask(40);
    w.write_mask(1);
    w.write_mask(2);
}

// A line of mask 113: its text line `text` from column 1, the value from
// column 17, text line `tail` from column 31.
void range_line(ListingWriter& w, int32_t text, float value, int32_t tail) {
    w.take(text);
    w.value(17, "(F7.3)", value);
    w.mask_text(31, tail);
    w.write();
}

// The R of the layered field and of the inserts of a component with a
// layer range, each with the R it needs when the permitted k gives one.
void range_values(ListingWriter& w) {
    const int32_t c = kSlot;
    w.mask(113);
    int32_t error = 0;
    float mass = 0.0F, k_perm = 0.0F;
    Kpflma(c, mass, error, k_perm, std::clamp(kalo.layer_count(c), 0, 12), 1);
    const int32_t t = kalo.type_bits(c);
    // Selects which surface resistances are taken off below. Types 0x10 and 0x100 count as outer
    // at once, types 0x4 and 0x80 only when their stored Rse is 0.08 within 0.0001.
    const bool outer = (t & (0x10 | 0x100)) != 0 ||
                       ((t & (0x4 | 0x80)) != 0 && std::fabs(kalo.comp_value(c, KALO::kRse) - 0.08F) <= 0.0001F);
    // A permitted k of 0 (no limit) gives no required R, never an infinity.
    const bool required = error == 0 && k_perm > 0.0F;
    range_line(w, 2, kalo.comp_value(c, KALO::kRField), 3);
    // The required R is the reciprocal of the permitted k less the surface resistances: k 0.5
    // gives 2.0 - 0.21 = 1.79 for an outer component and 2.0 - 0.17 = 1.83 otherwise.
    if (required) range_line(w, 5, 1.0F / k_perm - (outer ? 0.21F : 0.17F), 3);
    range_line(w, 2, kalo.insert_value(c, KALO::kInsR), 4);
    if (required) {
        // The inserts have fixed limits that do not depend on k: 0.55 for a wall, 0.45 for a
        // ceiling of type 0x100, 0.8 for the rest. They are still listed only when a permitted k
        // exists.
        float l = kalo.has_kind(c, KALO::kKindWall) ? 0.55F : 0.8F;
        if (kalo.has_kind(c, KALO::kKindCeiling) && (t & 0x100) != 0) l = 0.45F;
        range_line(w, 5, l, 4);
    }
    // The caller goes on with lines of mask 11, so it is put back here.
    w.mask(11);
}

// The block of a layer range: the range, its thickness, and the two
// inserts side by side (left from column 1 for 0x4, right from column 38
// for 0x8; a side without an insert says so once).
void range_block(ListingWriter& w) {
    const int32_t c = kSlot;
    const int32_t word = kalo.flag3(c);
    write_layer_range_head(w, c);
    // One side of a row: its mask text from `text`, its values from
    // `value`, the insert's name from `name`, up to column `to`.
    const auto side = [&](int32_t row, int32_t bit, int32_t insert, int32_t text, int32_t value, int32_t name,
                          int32_t to) {
        if ((word & bit) == 0) {
            if (row == 0) w.mask_text(text, 4, to);
            return;
        }
        const Text<30>& n = kalo.comp_text(c, insert);
        if (row == 0) {
            w.mask_text(text, 12, to);
            w.text(name, n.view().substr(0, 15), name + 14);
        } else if (row == 1) {
            // The name has 30 characters but the column only 15, so row 0 shows the first half and
            // row 1 the second.
            w.text(name, n.view().substr(15, 15), name + 14);
        } else {
            w.mask_text(text, row + 3, to);
            w.value(value, "(F6.3)", kalo.insert_value(c, 4 * (insert - 1) + row - 1));
        }
    };
    for (int32_t row = 0; row < 6; ++row) {
        // Both sides fill the same line buffer, so it is cleared once before them and written once
        // after them.
        w.clear();
        side(row, KALO::kF3Insert1, 1, 1, 15, 16, 37);
        side(row, KALO::kF3Insert2, 2, 38, 52, 52, 80);
        w.write();
    }
    w.mask(22);
}

void layer_body(ListingWriter& w) {
    const int32_t c = kSlot;
    // Limits the layer number to the 12 rows handled here; a negative number prints no layer.
    const int32_t n = std::clamp(kalo.layer_count(c), 0, 12);
    w.record(13, 0);
    w.write_mask(2);
    int32_t g = 3;
    const bool warmer_first = kalo.side_temp(c, 1) > kalo.side_temp(c, 2);
    if (kalo.has_kind(c, KALO::kKindWall)) g = warmer_first ? 23 : 3;
    if (kalo.has_kind(c, KALO::kKindCeiling)) g = warmer_first ? 3 : 23;
    if ((kalo.type_bits(c) & KALO::kTypeOrder) == 0) g = g == 3 ? 23 : 3;
    w.write_mask(g);
    w.blank_line();
    w.record(14, 0);
    bool note_a = false, note_b = false;
    for (int32_t j = 1; j <= n; ++j) {
        const Text<27>& code = kalo.material_code(c, j);
        const bool catalogue = code(12) != '1';
        const int32_t kind = nearest(kalo.layer_value(c, j, KALO::kLvKind) + 0.1F);
        w.clear();
        w.value(1, "(I2)", j);
        w.text(4, "-", 4);
        w.text(6, kalo.layer_text(c, j).view(), 30);
        w.text(32, code.view().substr(0, 11), 42);
        // An air layer of the catalogue, known by "10" at offset 13 of its code, is listed without
        // a lambda, as is every layer of kind 1.
        const bool air = catalogue && code.view().substr(13, 2) == "10";
        if (!air && kind != 1) w.value(44, "(F7.3)", kalo.layer_value(c, j, KALO::kLvLambda));
        // Only kind 0 shows a thickness; the stored value is multiplied by 100, so 0.24 is listed
        // as 24.0.
        if (kind == 0) w.value(53, "(F5.1)", kalo.layer_value(c, j, KALO::kLvThickness) * 100.0F);
        w.value(60, "(F6.3)", kalo.layer_value(c, j, KALO::kLvR));
        w.write();
        // The notes are collected over all layers and printed once under the table, however many
        // layers call for them.
        note_a = note_a || kalo.layer_value(c, j, KALO::kLvR) < 0.0001F;
        note_b = note_b || (catalogue && code.view().substr(15, 4) == " 408");
    }
    w.record(15, 0);
    if (note_a || note_b) {
        w.mask(113);
        if (note_a) {
            w.record(9, 2);
            w.write_mask(6);
            w.write_mask(7);
        }
        if (note_b) {
            w.record(9, 2);
            w.write_mask(8);
            w.write_mask(9);
        }
        w.mask(11);
    }
    w.blank_line();
    // A partial k: the split of the layers and the two k values.
    if (kalo.has_kind(c, KALO::kKindPartialK)) {
        if (!kalo.has_kind(c, KALO::kKindNoLayers)) {
            w.take(18);
            w.value(43, "(I2)", kalo.split_layer(c));
            // The split lies between two neighbouring layers: a split layer of 2 prints 2 and 3.
            w.value(50, "(I2)", kalo.split_layer(c) + 1);
            w.write();
        }
        w.take(19);
        w.value(17, "(F7.3)", kalo.comp_value(c, KALO::kValue5));
        w.write();
        w.take(19);
        w.blank(1, 11);
        w.value(17, "(F7.3)", 0.35F);
        w.write();
    }
    w.take(6);
    w.value(17, "(F6.2)", kalo.comp_value(c, KALO::kRsi));
    w.write();
    const bool range = (kalo.flag3(c) & KALO::kF3TwoPart) != 0;
    if (range) range_values(w);
    w.take(15);
    w.value(17, "(F7.3)", kalo.comp_value(c, KALO::kR));
    if (range) w.mask_text(31, 22);
    w.write();
    w.take(7);
    w.value(17, "(F6.2)", kalo.comp_value(c, KALO::kRse));
    w.write();
    w.take(8);
    w.value(17, "(F7.3)", kalo.comp_value(c, KALO::kK));
    w.write();
    int32_t fixed = 0;
    float mass = 0.0F, k_perm = 0.0F;
    Kpflma(c, mass, fixed, k_perm, n, 1);
    // A permitted k of 0 (no limit for the type) is not listed.
    if (k_perm > 0.0F) {
        w.take(16);
        w.value(17, "(F7.3)", k_perm);
        w.write();
    }
    const int32_t mass_types = 0x4 | 0x8 | 0x10 | 0x80 | 0x100;
    if ((kalo.type_bits(c) & mass_types) != 0) {
        w.take(20);
        w.value(16, "(F8.3)", kalo.comp_value(c, KALO::kMass));
        if (range) w.mask_text(31, 24);
        w.write();
    }
    // Needs a permitted k above 0; without that test every component of a type with no limit would
    // get the message.
    if (k_perm > 0.0F && kalo.comp_value(c, KALO::kK) > k_perm) w.write_mask(17);
    if (range) range_block(w);
}

void sketch(ListingWriter& w, int32_t kind) {
    // The sketch takes its title and legend from mask 22 itself.
    w.load(22);
    float x = 20.0F, y = 20.0F, wd = 200.0F, h = 120.0F;
    int32_t mode = -1;
    // Ceilings and roofs get a frame that starts 15 further along y and is 10 lower in height, and
    // their own drawing mode.
    if (kind == 2) {
        y = 35.0F;
        h = 110.0F;
        mode = -2;
    }
    // Slot 1 with the entry's name in the title, its drawing file beside
    // the print list, where the output program takes the list's drawings
    // from; the position's plan folder keeps its own numbered files.
    const int32_t listed = -1;
    Kln1zz(x, y, wd, h, listed, mode);
    w.mask(11);
}

void diffusion(ListingWriter& w) {
    const int32_t c = kSlot;
    const int32_t n = std::clamp(kalo.layer_count(c), 0, 12);
    if ((kalo.cond_flags(c) & 0x1) == 0 || n == 0) return;
    for (int32_t j = 1; j <= n; ++j) {
        // One layer without a thickness drops the whole table, not just its row, so the check runs
        // before anything is written.
        if (kalo.layer_value(c, j, KALO::kLvThickness) == 0.0F) return;
    }
    w.mask(121);
    w.record(9, 6);
    w.take(1);
    w.text(43, kalo.comp_name(c).view(), 65);
    w.write(65);
    w.blank_line();
    w.mask(122);
    w.record(13, 0);
    for (int32_t l = 1; l <= 3; ++l) w.write_mask(l, 55);
    w.record(14, 0);
    for (int32_t j = 1; j <= n; ++j) {
        w.clear();
        w.value(1, "(I4)", j);
        w.text(8, kalo.layer_text(c, j).view(), 32);
        w.value(34, "(F5.1)", kalo.layer_value(c, j, KALO::kLvThickness) * 100.0F);
        for (int32_t v = 1; v <= 2; ++v) {
            const std::string s = fmt_line("(F8.0)", kalo.vapour(c, j, v));
            // A leading blank is added and the result cut back to 8 characters, which removes the
            // decimal point F8.0 puts last: 1234 comes out right-aligned without it. The two
            // values fill columns 39 to 46 and 47 to 54.
            w.text(31 + 8 * v, (" " + s).substr(0, 8), 38 + 8 * v);
        }
        w.write(55);
    }
    w.record(15, 0);
}

}  // namespace

bool Kmpdru1(int32_t kind, int32_t option, const Text<23>& name, ListingWriter::MaskCache* masks) {
    kalo.mask_file(2) = Text<12>("KLNAUS.MSK");
    kalo.word(1) = 1;
    kalo.word(5) = option;
    kalo.word(KALO::kWordNormalTemps) = 1;
    const std::string folder = kmp_pair_folder(kmp_drive());
    const auto k = static_cast<ComponentKind>(kind);
    ComponentEntry entry;
    bool found = false;
    const int32_t st = read_named(folder, k, name, entry, found);
    // An entry erased meanwhile is left out quietly, a damaged one named.
    if (found && st != 0) Kpmeld(st);
    if (!found || st != 0) return false;
    // From here the routines read only the kalo row, not the entry; the flags below must be set
    // after this copy or it would overwrite them.
    copy_entry_to_row(entry, k, kSlot);
    kalo.kind_flags(kSlot) = (kalo.kind_flags(kSlot) | KALO::kKindSketchDim | KALO::kKindSketchText) &
                             ~KALO::kKindSketchTemp;
    kalo.cond_flags(kSlot) = static_cast<uint8_t>(kalo.cond_flags(kSlot) | 0x1);

    int32_t status = 0;
    ListingWriter w(status, masks);
    const int32_t c = kSlot;
    const int32_t sub = kalo.sub_kind(c);
    const bool window = kalo.has_kind(c, KALO::kKindWindow);
    // The figure for a component with a sub-type line is one higher, 10 instead of 9; the
    // condition must match the one that writes that line further down.
    w.record(9, window ? 12 : (sub == 2 || sub >= 12) ? 10 : 9);
    w.mask(11);
    const std::string_view heading = kHeadings[std::clamp(kind, 1, 3) - 1];
    w.record(30, 0, static_cast<int32_t>(heading.size()), heading);
    w.blank_line();
    // Name and type.
    w.mask(111);
    Text<80> type_text;
    for (int32_t b = 1; b <= 10; ++b) {
        if ((kalo.type_bits(c) & (1 << (b + 1))) != 0) type_text = w.mask_line(b);
    }
    if ((kalo.type_bits(c) & 0x800) != 0) type_text = w.mask_line(11);
    int32_t sub_line = 0;
    if (sub == 2 || sub == 12) sub_line = 12;
    if (sub == 21) sub_line = 13;
    if (sub == 22) sub_line = 14;
    if (sub > 30) sub_line = sub - 16;
    const Text<80> sub_text = w.mask_line(sub_line);
    w.mask(11);
    w.clear();
    w.text(4, name.view(), 26);
    w.text(29, type_text.view());
    w.write();
    if (sub == 2 || sub >= 12) {
        w.clear();
        w.text(29, sub_text.view());
        w.write();
    }
    w.mask(11);
    w.blank_line();
    if (window) {
        window_body(w);
    } else {
        layer_body(w);
        if (option == 1) sketch(w, kind);
    }
    w.mask(11);
    w.blank_line();
    if (!window) diffusion(w);
    return status == 0;
}

void Kmpdru(int32_t kind, int32_t selector, int32_t option, const Text<5>&) {
    KmpTable& t = kmp_table();
    {
        RunMode run;
        if (t.n == 0) {
            Kpmeld(kKmpEmpty);
            return;
        }
        int32_t marked = 0;
        for (int32_t k = 0; k < t.n; ++k) marked += t.marks[static_cast<std::size_t>(k)] == 1 ? 1 : 0;
        bool all = false;
        // Without a mark the user is asked, and any answer but 1 ends here before DRUCK.LST is
        // opened.
        if (marked == 0) {
            int32_t answer = 0;
            Kmpalle(answer);
            if (answer != 1) return;
            all = true;
        }
        int32_t unit = 0, result = 0, flag = 0;
        Zeilzn(12, 1, result, 1, " ");
        Zeilzn(5, -1, unit, 1, " ");
        Openan(unit, flag, 9, "DRUCK.LST", open_unknown, form_formatted, access_sequential, 0, 0, 0);
        const std::string blank(80, ' ');
        Zeilzn(16, 0, result, 1, " ");
        Zeilzn(18, 0, result, 16, blank);
        Zeilzn(19, 0, result, 50, blank);
        Zeilzn(22, 0, result, 50, blank);
        const Text<80> database("DATENBANK");
        Zeilzn(20, 0, result, 50, database.view());
        Zeilzn(21, 0, result, 5, database.view());
        // The print masks are read once for all the entries.
        ListingWriter::MaskCache masks;
        for (int32_t k = 0; k < t.n; ++k) {
            const auto e = static_cast<std::size_t>(k);
            if (!all && t.marks[e] != 1) continue;
            // The result is not looked at: an entry that could not be read does not stop the
            // others, and its mark is cleared too.
            Kmpdru1(kind, option, t.names[e], &masks);
            t.marks[e] = 0;
        }
        Zeilzn(2, 0, result, 1, " ");
        Closan(unit, flag);
    }
    BatchControl b;
    int32_t flag = 0;
    Openan(kStapcomUnit, flag, 7, "STAPCOM", open_old, form_formatted, access_sequential, 0, kBatchPath, 0);
    Lstapcom(b, kStapcomUnit);
    // Selector 1 is stored as 0, selectors 0 and 2 as 1. The record is read first so that its
    // other fields go back as they were.
    b.param[2] = std::abs(selector - 1);
    Openan(kStapcomUnit, flag, 7, "STAPCOM", open_old, form_formatted, access_sequential, 0, kBatchPath, 0);
    if (Sstapcom(b, kStapcomUnit) != 0) Kpmeld(kDatabaseBusy);
    Chai30("OUTQQW.EXE");
}
