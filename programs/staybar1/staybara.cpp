/*
 * Writes the listing of a position by filling text templates with input and result values. A mask
 * block is loaded, one of its lines is copied into stayba.line, values are put into that line, and
 * it is written to the list unit; the helpers share this one line and the one loaded block, so the
 * order of their calls matters. Staybara lists the input first, then checks whether the module
 * gave a usable result, and only then prints the result tables. It ends with the export of the
 * reactions, without values after a failure, and hands back 0 or 1.
 */
#include "programs/staybar1/staybara.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/files/openan.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "framework/loadtransfer/loadbind.h"
#include "framework/loadtransfer/lw_outq.h"
#include "framework/project/plan.h"
#include "framework/project/posstore.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/arbcom.h"
#include "incl/compos.h"
#include "incl/stayba.h"
#include "programs/staybar1/arb_io.h"
#include "programs/staybar1/drawings.h"
#include "programs/staybar1/sbtrans.h"
#include "programs/staybar1/strpos.h"
#include "programs/staybar1/using.h"

namespace {

constexpr int32_t kPictureColumns = 66;
constexpr int32_t kMaxFields = 20;
constexpr int32_t kTextUnit = 2;  // "ARB3.TMP"; never a keyword file's unit

// Our own failure blocks.
constexpr int32_t kBlockResultMissing = 1093;
constexpr int32_t kBlockFieldCount = 1094;
constexpr int32_t kBlockInputMissing = 1096;
constexpr int32_t kBlockTextFileMissing = 1097;

// Set at the start of Staybara, before the first line is written; write_line drops the text when
// no file belongs to this unit.
int32_t list_unit = 0;

void write_line(std::string_view text) {
    if (RecordFile* f = find_unit(list_unit)) f->write_line(text);
}
void put() { write_line(stayba.line.view()); }
void blank() { write_line(" "); }
void control(int32_t mode, int32_t value, std::string_view text) {
    int32_t result = 0;
    Zeilzn(mode, value, result, static_cast<int32_t>(text.size()), text);
}

// Loads a block, which take and mskpar then refer to until the next call. Anything that loads
// another block in between, such as Staytxt or text_block, means the caller must load its own
// again.
bool mask(int32_t block) { return rdmsk(stayba.mask_file, block) == rdmsk_ok; }
void take(int32_t i) {
    stayba.mask_line = i;
    stayba.line = msktxt(i);
}
// Callers rely on successive calls filling successive number fields of the line, so their order
// must follow the template.
void fill(float value) {
    stayba.value = value;
    using_(kPictureColumns, stayba.line, value);
}
// Columns from..to of the line := the text, blank where it ends.
void place(int32_t from, int32_t to, std::string_view text) {
    for (int32_t c = std::max(from, 1); c <= std::min(to, 80); ++c) {
        const auto i = static_cast<std::size_t>(c - from);
        stayba.line(static_cast<std::size_t>(c)) = i < text.size() ? text[i] : ' ';
    }
}
void put_lines(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
        take(i);
        put();
    }
}
// A whole text block: lines 1 to P3 (with_last) or 1 to P3 - 1.
void text_block(int32_t block, bool with_last) {
    if (!mask(block)) return;
    put_lines(1, mskpar(3) - (with_last ? 0 : 1));
}

int32_t len(std::string_view key) { return static_cast<int32_t>(key.size()); }

// The read status is dropped here and in the readers below, so callers judge the value alone, as
// in in1("Zug") != 0.
float in1(std::string_view key) {
    int32_t st = 0;
    return Arb1rea(len(key), key, st);
}
float in1(std::string_view key, int32_t e) {
    int32_t st = 0;
    return Arb1rin(len(key), key, e, st);
}
Text<80> text1(std::string_view key, int32_t e) {
    int32_t st = 0;
    return Arb1idx(len(key), key, e, st);
}
Text<80> text1(std::string_view key) {
    int32_t st = 0;
    return Text<80>(Arb1les(len(key), key, st).view());
}
float res(std::string_view key) {
    int32_t st = 0;
    return Arb3rea(len(key), key, st);
}
float res(std::string_view key, int32_t e) {
    int32_t st = 0;
    return Arb3rin(len(key), key, e, st);
}

// The head of a table block (with the inserted lines of blocks 320 and
// 325); the template and closing line numbers come back.
struct Table {
    int32_t row = 0;
    int32_t closing = 0;
};
template <typename Insert>
Table table_head(int32_t block, Insert insert) {
    Table t;
    if (!mask(block)) return t;
    const int32_t p3 = mskpar(3), p5 = mskpar(5);
    t.row = p3 - p5;
    t.closing = t.row + 1;
    for (int32_t i = 1; i < t.row; ++i) {
        insert(i);
        take(i);
        put();
    }
    return t;
}
Table table_head(int32_t block) {
    return table_head(block, [](int32_t) {});
}
// Copies the template afresh for every row, since fill and place change the copy.
void row_line(const Table& t, int32_t number) {
    take(t.row);
    fill(static_cast<float>(number));
}
void closing(const Table& t) {
    take(t.closing);
    put();
}

// A drawing into the next numbered output file, the text under it and the
// control record that names the file.
template <typename Draw>
void drawing(int32_t text_block_no, Draw draw) {
    Text<14> name;
    Text<80> path;
    int32_t unit = 0, status = 0, path_length = 0;
    Pofnz(0, name, 0, unit, status, path, path_length);
    // Without an output file the drawing, its text and its control record are all left out, so the
    // listing does not name a file that was not made.
    if (status != 0) return;
    draw(unit, path, path_length, status);
    int32_t flag = 0;
    // The drawing's file is closed before the control record names it.
    Closan(unit, flag);
    text_block(text_block_no, false);
    control(25, 0, name.view().substr(0, static_cast<std::size_t>(Lmstrl(14, name.view()))));
}

// Block 1110 lines 1 to 3: w, and Myd and Nd where they are given or bound.
void load_lines() {
    if (!mask(1110)) return;
    take(1);
    fill(in1("w"));
    put();
    const float myd = in1("Myd");
    take(2);
    // A bound load is shown even when it is 0; an unbound 0 counts as not given and its line is
    // left out.
    if (myd != 0.0F || Lwref(1, 1, 2) != 0) {
        fill(myd);
        Lwnum(stayba.line, 80, 65, 1, 1, 2);
        put();
    }
    const float nd = in1("Nd");
    take(3);
    if (nd != 0.0F || Lwref(1, 2, 1) != 0) {
        fill(nd);
        Lwnum(stayba.line, 80, 65, 1, 2, 1);
        put();
    }
}
void taken_over_loads() {
    int32_t count = 0;
    lw_outq(count, 1);
    Lwakt();
}

// The limit of 20 protects the layout of stayba.system: widths go to 10 to 29, "Z" to 30 to 49 and
// "D", with one entry more, to 50 to 70. A 21st field would write its width into the place of the
// first "Z". Infinity and NaN are refused as well.
bool whole_field_count(float m) { return std::isfinite(m) && m == std::floor(m) && m >= 1 && m <= kMaxFields; }

void material_line(bool block320) {
    stayba.line = Text<80>();
    if (in1("DMat") == 0.0F) {
        place(18, 29, " St35, St37 ");
    } else {
        place(21, 25, "St52 ");
    }
    if (block320) {
        place(34, 38, in1("ZMat") == 0.0F ? "St37 " : "St52 ");
    } else {
        place(31, 50, "d18.3mm - St52 - M20");
    }
    put();
}

void fields_table(int32_t m) {
    const bool zug = in1("Zug") != 0.0F;
    const int32_t block = zug ? 320 : 325;
    int32_t p6 = 0, p7 = 0;
    // P6 and P7 name the head lines in front of which the member line and the material line are
    // inserted. They must be known before table_head starts printing.
    if (mask(block)) {
        p6 = mskpar(6);
        p7 = mskpar(7);
    }
    const Text<300> member = stayba.member_line;
    const Table t = table_head(block, [&](int32_t i) {
        if (i == p6) write_line(member.view().substr(0, 80));
        if (i == p7) material_line(zug);
    });
    const int32_t dim = static_cast<int32_t>(stayba.dim);
    const bool tubes = dim == 0 || dim == 1;
    const bool rods = dim == 0 || dim == 2;
    for (int32_t i = 1; i <= m; ++i) {
        row_line(t, i);
        fill(in1("a", i));
        if (tubes) place(19, 28, text1("Rohr_Str", i).view().substr(0, 10));
        if (rods) {
            fill(in1(zug ? "ZgStb_A" : "ZgStb_n", i));
        } else {
            // Blanks the number field of the template, which would otherwise be printed unfilled.
            place(31, 40, "");
        }
        put();
    }
    // There is one tube more than there are fields: with m = 3 the rows show tubes 1 to 3, and
    // this extra line without a number shows tube 4.
    if (tubes) {
        stayba.line = Text<80>();
        place(19, 28, text1("Rohr_Str", m + 1).view().substr(0, 10));
        put();
    }
    closing(t);
}

void section(int32_t title) {
    blank();
    Staytxt(title);
    blank();
}

// The error section of "ARB3.": false when the file, "BeginError" or
// "EndError" is missing. failed: a line other than the note 50.
bool error_section(bool& failed) {
    failed = false;
    // The heading is printed before the file is opened, so it also stands above the block that
    // reports a missing result. On success "ARB3." stays open, because the result tables read from
    // it.
    text_block(1000, true);
    int32_t flag = -1;
    Arb3_io(flag);
    if (flag != 0) return false;
    int32_t st = -1;
    Arb3les(10, "BeginError", st);
    if (st != 0) return false;
    for (;;) {
        const int32_t before = arbcom.line3;
        st = -1;
        const Text<80> line = Arb3les(1, " ", st);
        // A read that wrapped to the start has passed the end of the file.
        if (st != 0 || arbcom.line3 != before + 1) return false;
        if (line.view().substr(0, 8) == "EndError") return true;
        if (line.blank()) continue;
        // Set for the note 50 too, unlike failed; this is how the caller learns that something was
        // printed although the run is good.
        stayba.error_flag = 1;
        int32_t s2 = 0;
        const int32_t n = String(2, line.view(), 1, s2);
        // Numbers 90 to 99 are our own blocks, which the module never
        // writes; a number without a block prints the module's line.
        if (s2 == 0 && n >= 1 && n <= 89 && mask(1000 + n)) {
            put_lines(1, mskpar(3));
            stayba.error_number = n;
        } else {
            write_line(line.view());
        }
        if (s2 != 0 || n != 50) failed = true;
    }
}

void posts_table(int32_t m) {
    const Table t = table_head(1210);
    const bool dmat0 = in1("DMat") == 0.0F;
    // The records run to m + 1, one more than the fields: m = 3 gives four rows.
    for (int32_t j = 1; j <= m + 1; ++j) {
        row_line(t, j);
        fill(res("D", j));
        fill(res("Rohr_NRd", j));
        int32_t st = 0;
        place(45, 54, Arb3idx(8, "Rohr_Str", j, st).view().substr(0, 10));
        if (dmat0) {
            place(55, 66, "  St35, St37");
        } else {
            place(60, 64, "St52 ");
        }
        put();
    }
    closing(t);
}

// One part of a field division: its "X" in column c, characters beyond
// c + 4 cut, and those that would lie before column 1 too.
void place_part(int32_t c, std::string_view part) {
    // The start is moved so that the "X" falls on column c: in "3X100" it is the second character,
    // so with c = 14 the text starts in column 13. A part without "X" starts at c + 1.
    const std::size_t x = part.find('X');
    const int32_t p = x == std::string_view::npos ? 0 : static_cast<int32_t>(x) + 1;
    place(c + 1 - p, c + 4, part);
}

void divisions_table(int32_t m) {
    const Table t = table_head(1220);
    for (int32_t j = 1; j <= m + 1; ++j) {
        row_line(t, j);
        int32_t st = 0;
        Arb3idx(4, "Feld", j, st);
        // Without a division the row is still printed, with its number alone.
        if (st != 0) {
            put();
            continue;
        }
        const Text<300> text = Arb3lin();
        int32_t from = 1;
        for (int32_t k = 1; k <= 10; ++k) {
            // Ten parts are set five to a line, with their "X" in columns 14, 26, 38, 50 and 62.
            // The sixth starts a second copy of the template, whose number columns are blanked.
            if (k == 6) {
                put();
                take(t.row);
                place(1, 8, "");
            }
            const int32_t comma = Strpos(1, ",", 150, text.view(), k);
            // In "2X50,3X60" the first comma stands at 5, so part 1 is columns 1 to 4 and part 2
            // starts at 6. No second comma follows, so part 2 takes the 11 columns 6 to 16 and the
            // next one starts at 17.
            const int32_t to = comma != 0 ? comma - 1 : from + 10;
            const std::string_view part = text.slice(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
            const int32_t k0 = k <= 5 ? 0 : 5;
            place_part(12 * (k - k0) + 2, part);
            from = comma != 0 ? comma + 1 : to + 1;
        }
        put();
    }
    closing(t);
}

void tension_tables(int32_t m) {
    text_block(1300, true);
    const bool zug = in1("Zug") != 0.0F;
    const Table t = table_head(zug ? 1310 : 1320);
    const bool zmat0 = in1("ZMat") == 0.0F;
    for (int32_t i = 1; i <= m; ++i) {
        row_line(t, i);
        fill(res("Z", i));
        if (zug) {
            fill(res("ZgStb_NRd", i));
            fill(res("ZgStb_A", i));
            fill(res("ZgStb_ANe", i));
            place(60, 64, zmat0 ? "St 37" : "St 52");
        } else {
            const float n = res("Zgstb_n", i);
            // One read serves both fields: n = 2 fills in 172.2 and then 2.
            fill(n * 86.1F);
            fill(n);
        }
        put();
    }
    closing(t);
}

void total(int32_t block, std::string_view key) {
    if (!mask(block)) return;
    const int32_t p3 = mskpar(3);
    // The last line of the block is the template for the value; the lines above it are plain text.
    put_lines(1, p3 - 1);
    take(p3);
    fill(res(key));
    put();
}

void forces_table(int32_t m) {
    const Table t = table_head(1501);
    for (int32_t i = 1; i <= m; ++i) {
        row_line(t, i);
        fill(res("Fs", i));
        put();
    }
    closing(t);
}

void module_text_file() {
    control(2, 0, " ");
    control(1, 0, " ");
    int32_t flag = -1;
    Openan(kTextUnit, flag, 8, "ARB3.TMP", open_old, form_formatted, access_sequential, 0, 0, 0);
    if (flag != 0) {
        text_block(kBlockTextFileMissing, true);
        return;
    }
    // Lines are copied as they stand, at most 80 columns of each, without going through the shared
    // line.
    if (RecordFile* f = find_unit(kTextUnit)) {
        std::string line;
        while (f->read_line(line, 80) == iostat::ok) write_line(std::string_view(line).substr(0, 80));
    }
    Closan(kTextUnit, flag);
}

}  // namespace

void Staytxt(const int32_t& n) {
    if (!mask(2000)) return;
    const Text<80> title = msktxt(n);
    int32_t result = 0;
    // The title is line n of the block and its value is parameter n + 4, so title 3 goes with
    // parameter 7.
    Zeilzn(30, 0, result, mskpar(n + 4), title.view());
}

void Staybara(const int32_t& unit, int32_t& status) {
    list_unit = unit;
    stayba.error_flag = 0;
    stayba.error_number = 0;
    int32_t io = 0;
    Potxa(io, 0, 0, 0, "");
    // 2: the binding and the input.
    Lwbind(1, 1, 2, 2);
    // Without its input nothing can be listed; the run fails with our block
    // (the export without values, so that no stale reactions stay).
    int32_t input_flag = open_quiet;
    Arb1_io(input_flag);
    if (input_flag != 0) {
        text_block(1000, true);
        text_block(kBlockInputMissing, true);
        if (compos.batch_mode != 5) sbtrans_export(1, false);
        status = 1;
        return;
    }
    section(1);
    // 4: the material.
    if (mask(210)) {
        take(1);
        fill(in1("gm"));
        put();
        const float line = 2.0F + in1("RMat");
        // Checked before the conversion; any other line is blank.
        stayba.line = Text<80>();
        if (line >= 1.0F && line < 25.0F) take(static_cast<int32_t>(line));
        put();
    }
    blank();
    // 5, 6: the cross-section.
    const bool built = in1("Profil") == 2.0F;
    if (mask(220)) {
        if (!built) {
            take(1);
            place(11, 28, text1("Pr.Name").view().substr(0, 18));
            put();
        } else {
            const float b1 = in1("Pr.b1"), b2 = in1("Pr.b2"), t1 = in1("Pr.t1"), t2 = in1("Pr.t2");
            const float s = in1("Pr.s"), h = in1("Pr.h");
            take(3);
            fill(b1);
            fill(b2);
            put();
            take(4);
            fill(t1);
            fill(t2);
            put();
            take(5);
            fill(s);
            put();
            take(6);
            // The height left between the two thicknesses: h = 200, t1 = 10 and t2 = 12 show 178.
            fill(h - t1 - t2);
            put();
            take(7);
            fill(h);
            put();
            // Kept for the drawing below, which takes the six values in this order.
            stayba.section = {h, b1, t1, b2, t2, s};
        }
    }
    if (built) {
        drawing(250, [](int32_t u, const Text<80>& p, int32_t pl, int32_t& st) {
            Profil(u, p, pl, st, stayba.section);
        });
    }
    blank();
    section(2);
    // 8: the system. m indexes the tables and the records, so it must be a
    // whole number 1 to 20.
    const float mr = in1("m");
    const bool m_ok = whole_field_count(mr);
    // An invalid count becomes 0, so the sum below reads no field at all.
    const int32_t m = m_ok ? static_cast<int32_t>(mr) : 0;
    float span = 0.0F;
    for (int32_t i = 1; i <= m; ++i) span += in1("a", i);
    const float h = in1("h");
    if (mask(310)) {
        // The count is listed as it was read, not as m, so that the reader sees the value that was
        // refused.
        const float values[] = {mr, in1("zz"), in1("nR"), span, h};
        for (int32_t i = 1; i <= 5; ++i) {
            take(i);
            fill(values[i - 1]);
            put();
        }
    }
    bool failed = false;
    bool listed = true;
    if (!m_ok) {
        text_block(kBlockFieldCount, true);
        failed = true;
        listed = false;
    }
    if (listed) {
        // 9: the member selection.
        stayba.dim = in1("Dim");
        stayba.member_line = Text<300>();
        // Only 0, 1 and 2 select a line, the one numbered one higher; for any other value the
        // member line stays blank.
        if (mask(315) && stayba.dim >= 0.0F && stayba.dim <= 2.0F && stayba.dim == std::floor(stayba.dim)) {
            stayba.member_line = Text<300>(msktxt(static_cast<int32_t>(stayba.dim) + 1).view());
        }
        fields_table(m);
        const bool batch5 = compos.batch_mode == 5;
        if (batch5) {
            blank();
            blank();
            Staytxt(3);
            blank();
            load_lines();
            taken_over_loads();
        }
        // 12: the bracing system.
        blank();
        Staytxt(6);
        // Cleared first, so that no values of an earlier drawing remain. Entry 0 is the field
        // count, 9 the height and 10 onwards the widths, both times 1000: a width of 2.5 is stored
        // as 2500.
        stayba.system.fill(0.0F);
        stayba.system[0] = static_cast<float>(m);
        stayba.system[1] = 1.0F;
        stayba.system[9] = h * 1000.0F;
        for (int32_t i = 1; i <= m; ++i) stayba.system[static_cast<std::size_t>(9 + i)] = in1("a", i) * 1000.0F;
        drawing(400, [](int32_t u, const Text<80>& p, int32_t pl, int32_t& st) { Staybar(u, p, pl, st, stayba.system); });
        // Output alone ends here. "ARB3." has not been opened on this path and nothing is
        // exported, so the position's data file stays as it is.
        if (batch5) {
            int32_t flag = 0;
            Arb1clo(flag);
            status = 0;
            return;
        }
        // 14, 15: the module's errors, or why it gave none.
        bool calc_error = false;
        // A failure known from the run comes first, since "ARB3." may then be absent or incomplete
        // and is not read for errors.
        if (stayba.failure_block != 0) {
            text_block(1000, true);
            text_block(stayba.failure_block, true);
            failed = true;
        } else if (!error_section(calc_error)) {
            text_block(kBlockResultMissing, true);
            failed = true;
        } else if (calc_error) {
            control(23, 2, " ");
            failed = true;
        } else if (stayba.error_flag != 0) {
            blank();
            blank();
        }
    }
    if (listed && !failed) {
        section(3);
        load_lines();
        if (mask(1110)) {
            const char* keys[] = {"qs", "dq", "q2", "V1", "V2", "Vw2"};
            for (int32_t i = 4; i <= 9; ++i) {
                take(i);
                fill(res(keys[i - 4]));
                put();
            }
        }
        taken_over_loads();
        section(4);
        if (mask(1201)) {
            const float gm = in1("gm");
            for (int32_t i = 1; i <= mskpar(3); ++i) {
                take(i);
                fill(gm);
                put();
            }
        }
        posts_table(m);
        const auto dim = static_cast<int32_t>(stayba.dim);
        // The opposite of the test for tubes in fields_table: divisions are listed only when no
        // tubes were selected there.
        if (dim != 0 && dim != 1) divisions_table(m);
        tension_tables(m);
        total(1400, "Zg");
        total(1410, "wges2");
        section(5);
        forces_table(m);
        blank();
        Staytxt(7);
        // The second drawing reuses the field count, height and widths stored for the first one
        // and adds the results, "Z" from entry 30 and "D" from entry 50.
        stayba.system[1] = 2.0F;
        for (int32_t i = 1; i <= m; ++i) stayba.system[static_cast<std::size_t>(29 + i)] = res("Z", i);
        for (int32_t j = 1; j <= m + 1; ++j) stayba.system[static_cast<std::size_t>(49 + j)] = res("D", j);
        drawing(1600, [](int32_t u, const Text<80>& p, int32_t pl, int32_t& st) { Staybar(u, p, pl, st, stayba.system); });
    }
    // 24: the module's own text.
    if (listed && in1("Datei") == 1.0F) module_text_file();
    // 25: the support reactions; after a failure the structure alone, so
    // that bound positions read no value rather than a 0.
    if (sbtrans_export(1, !failed) != 0) failed = true;
    int32_t flag = 0;
    Arb3clo(flag);
    Arb1clo(flag);
    status = failed ? 1 : 0;
}
