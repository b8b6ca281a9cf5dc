/*
 * Edits the partial areas that make up one surface, as rows of a sheet on the screen. Kln2f mends
 * the runs in KALO's area table, then AreaSheet copies the surface's run into a SheetCopy, and
 * typing, inserting and deleting change that copy. Leaving forward checks the copy and writes it
 * back, moving the rows of the surfaces behind it; escape drops it. The write-back counts on runs
 * that follow one another from row 1 without gaps, so the repair has to come first.
 */
#include "programs/kalon1/kln2f.h"

#include <algorithm>
#include <cmath>

#include "framework/files/layout.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/mpull.h"
#include "incl/skd_mqw.h"
#include "programs/thermal_screen/rdpull.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

constexpr int32_t kMsgDeleteNewRow = -1;
constexpr int32_t kMsgInsertNewRow = -2;
constexpr int32_t kMsgSheetFull = -4;
constexpr int32_t kMsgTableFull = -128;
constexpr int32_t kMsgRowZero = -129;
constexpr int32_t kMsgSumZero = -130;

// The most table rows in use after a sheet is written back.
constexpr int32_t kTableLimit = KALO::kAreaRows - 1;
constexpr float kPi = 3.14159F;
// An area or sum below this counts as zero, and a typed dimension this close to the stored one as
// unchanged.
constexpr float kTiny = 0.0001F;

// Kinds 11 to 14 are the deductions with the shapes of 1 to 4: kind 13 is computed like kind 3 and
// then made negative.
int32_t base_kind(int32_t kind) { return kind > 10 ? kind - 10 : kind; }

// The surfaces that own runs: 1 to word 10 + 1, at most 200.
int32_t run_owners(const KALO& k) {
    // Row n + 1, the new surface, owns a run too, so with 5 surfaces 6 runs are walked. The clamp
    // keeps a damaged count from leading outside the surface table.
    return std::clamp(k.word(KALO::kWordSurfaces) + 1, 1, KALO::kSurfaces);
}

SheetRow table_row(const KALO& k, int32_t a) {
    SheetRow r;
    r.text = k.area_text(a);
    r.kind = k.area_kind(a);
    // A value that is not a number is taken as 0: shown so, and a sheet
    // left forward stores the 0.
    for (int32_t v = 1; v <= KALO::kAreaValues; ++v) {
        const float x = k.area_value(a, v);
        r.value.at(static_cast<std::size_t>(v - 1)) = std::isfinite(x) ? x : 0.0F;
    }
    return r;
}
void put_table_row(KALO& k, int32_t a, const SheetRow& r) {
    k.area_text(a) = r.text;
    k.area_kind(a) = r.kind;
    for (int32_t v = 1; v <= KALO::kAreaValues; ++v) k.area_value(a, v) = r.value.at(static_cast<std::size_t>(v - 1));
}
// The row passes through table_row, so a value that is not finite becomes 0 when its row is moved.
void copy_table_row(KALO& k, int32_t from, int32_t to) { put_table_row(k, to, table_row(k, from)); }

}  // namespace

// ---- kinds and areas -----------------------------------------------------------

bool sheet_kind_known(int32_t kind) { return (kind >= 1 && kind <= 4) || (kind >= 11 && kind <= 14); }
// A known kind takes either a typed area (1, 11), or a count with two dimensions (2, 3, 12, 13) or
// with a diameter (4, 14). An unknown kind takes none of these, which leaves its text and kind to
// be entered.
bool sheet_kind_has_dimensions(int32_t kind) {
    return sheet_kind_known(kind) && (base_kind(kind) == 2 || base_kind(kind) == 3);
}
bool sheet_kind_has_diameter(int32_t kind) { return sheet_kind_known(kind) && base_kind(kind) == 4; }
bool sheet_kind_has_count(int32_t kind) { return sheet_kind_known(kind) && base_kind(kind) != 1; }
bool sheet_kind_has_area(int32_t kind) { return sheet_kind_known(kind) && base_kind(kind) == 1; }

// For kinds 4 and 14 d1 is the diameter and d2 is not used. Kind 13 with 4, 3 and count 2 gives 4
// * 3 * 2 / 2 = 12, stored as -12. Kinds 1 and 11 have no formula and give 0, so this must not be
// called to refresh a typed area.
float sheet_row_area(int32_t kind, float d1, float d2, float count) {
    float a = 0.0F;
    switch (sheet_kind_known(kind) ? base_kind(kind) : 0) {
        case 2: a = d1 * d2 * count; break;
        case 3: a = d1 * d2 * count / 2.0F; break;
        case 4: a = std::pow(d1, 2.0F) * count * kPi / 4.0F; break;
        default: return 0.0F;
    }
    return kind > 10 && a > 0.0F ? -a : a;
}

// The amount of the area survives the change and takes the sign of the new kind: 12 under kind 2
// becomes -12 under kind 13. The dimensions start again at 0 and the count at 1, so the kept area
// stands until a dimension or the count is changed.
void sheet_change_kind(SheetRow& row, int32_t kind) {
    float& area = row.value[3];
    area = kind > 10 ? -std::fabs(area) : std::fabs(area);
    row.value[0] = 0.0F;
    row.value[1] = 0.0F;
    row.value[2] = 1.0F;
    row.kind = static_cast<uint8_t>(kind);
}

// ---- runs ------------------------------------------------------------------------

int32_t sheet_rows_in_use(const KALO& k) {
    int32_t used = 0;
    // A negative row count in damaged data counts as no rows instead of lowering the total.
    for (int32_t s = 1; s <= run_owners(k); ++s) used += std::max(0, k.surf_word(s, KALO::kSurfRows));
    return used;
}

bool sheet_fits(const KALO& k, int32_t i, int32_t m) {
    if (i < 1 || i > KALO::kSurfaces) return false;
    // Run i is taken out with its present length and put in with m rows: with 50 rows in use, 5 of
    // them in run i, m = 6 asks for 51.
    return sheet_rows_in_use(k) - std::max(0, k.surf_word(i, KALO::kSurfRows)) + m <= kTableLimit;
}

namespace {

// Walks the runs as repair_surface_runs does; with mend false nothing is
// written. True when a run is broken.
bool walk_runs(KALO& k, bool mend) {
    bool broken = false;
    int32_t next = 1;      // first row of the next run, as renumbered
    int32_t last_end = 0;  // last row of the last kept run, as it lay
    for (int32_t s = 1; s <= run_owners(k); ++s) {
        const int32_t first = k.surf_word(s, KALO::kSurfFirstRow);
        const int32_t rows = k.surf_word(s, KALO::kSurfRows);
        // A surface without rows refers to no row: its first row is only
        // renumbered (files of old versions keep 1 there).
        if (rows == 0) {
            if (mend) k.surf_word(s, KALO::kSurfFirstRow) = next;
            continue;
        }
        // A run must have a possible length, begin behind the last kept run as it lay, and end
        // inside the table. The upper bound is written as a subtraction so that a huge first row
        // cannot overflow.
        const bool sound = rows > 0 && rows <= SheetCopy::kRows && first > last_end &&
                           first <= KALO::kAreaRows - rows + 1;
        // A gap alone makes a run broken but keeps its rows: runs at 1..3 and 6..7 are reported,
        // and rows 6 and 7 move to 4 and 5.
        if (!sound || first != next) broken = true;
        if (sound && next + rows - 1 <= kTableLimit) {
            if (mend) {
                // A sound run never starts before next, because each kept run ends at or behind
                // its renumbered place. Rows therefore move towards the front, and copying in
                // ascending order overwrites no row still to be read.
                for (int32_t a = 0; a < rows && first != next; ++a) copy_table_row(k, first + a, next + a);
                k.surf_word(s, KALO::kSurfFirstRow) = next;
            }
            next += rows;
            // Kept as the old position, not the renumbered one, since the next run's first row is
            // still an old number too.
            last_end = first + rows - 1;
        } else {
            // A run that is unsound or passes the table limit loses its rows: its length becomes
            // 0, and the next run takes its place at the same row.
            broken = true;
            if (mend) {
                k.surf_word(s, KALO::kSurfFirstRow) = next;
                k.surf_word(s, KALO::kSurfRows) = 0;
            }
        }
    }
    return broken;
}

}  // namespace

bool surface_runs_ok(const KALO& k) {
    if (k.word(KALO::kWordSurfaces) < 0 || k.word(KALO::kWordSurfaces) > KALO::kSurfaces) return false;
    // The cast serves walk_runs's signature; with mend false it writes nothing to k.
    return !walk_runs(const_cast<KALO&>(k), false);
}

bool repair_surface_runs(KALO& k) {
    const bool count_bad = k.word(KALO::kWordSurfaces) < 0 || k.word(KALO::kWordSurfaces) > KALO::kSurfaces;
    // The walk stands first, so a bad surface count cannot skip the mending through the short
    // circuit. The count itself is reported but left as it is; run_owners limits it for the walk.
    return walk_runs(k, true) || count_bad;
}

// ---- the working copy ----------------------------------------------------------

void sheet_prepare(SheetCopy& s, int32_t kind) {
    // A full copy has no slot behind its last row, so there is nothing to prepare.
    if (s.m >= SheetCopy::kRows) return;
    SheetRow& r = s.row(s.m + 1);
    r = SheetRow{};
    r.kind = static_cast<uint8_t>(kind);
    r.value[2] = 1.0F;
}

int32_t sheet_next_kind(const SheetCopy& s) {
    // A new row repeats the kind of the row before it; an empty sheet starts with kind 2.
    // sheet_copy does not use this and opens with kind 1, because its new row may carry a typed
    // area.
    return s.m > 0 ? s.row(s.m).kind : 2;
}

SheetCopy sheet_copy(const KALO& k, int32_t i) {
    SheetCopy s;
    const int32_t first = k.surf_word(i, KALO::kSurfFirstRow);
    // The clamp keeps a damaged row count inside the copy's slots.
    s.m = std::clamp(k.surf_word(i, KALO::kSurfRows), 0, SheetCopy::kRows);
    for (int32_t r = 1; r <= s.m; ++r) s.row(r) = table_row(k, first + r - 1);
    sheet_prepare(s, 1);
    // A surface without rows offers its present area as the typed area of the first row.
    // sheet_leave_check takes that row in if it is positive, so a surface of 12.5 left forward at
    // once gets one row of 12.5.
    if (s.m == 0) {
        const float a = k.surf_value(i, 1);
        s.row(1).value[3] = std::isfinite(a) ? a : 0.0F;
    }
    // Two limits decide on a new row: the slots of the copy and the rows left in the table shared
    // by all surfaces.
    s.open_row = s.m < SheetCopy::kRows && sheet_fits(k, i, s.m + 1);
    return s;
}

// Turns the new row into row m and opens the next one. The row is completed even when
// kMsgTableFull comes back: the code then says that no further row can be opened, not that this
// one was refused.
int32_t sheet_complete(const KALO& k, int32_t i, SheetCopy& s) {
    if (s.m >= SheetCopy::kRows || !s.open_row) return 0;
    ++s.m;
    s.open_row = false;
    if (s.m >= SheetCopy::kRows) return 0;
    if (!sheet_fits(k, i, s.m + 1)) return kMsgTableFull;
    sheet_prepare(s, s.row(s.m).kind);
    s.open_row = true;
    return 0;
}

int32_t sheet_insert(const KALO& k, int32_t i, SheetCopy& s, int32_t r) {
    if (r < 1 || r > s.m) return kMsgInsertNewRow;
    if (s.m >= SheetCopy::kRows) return kMsgSheetFull;
    if (!sheet_fits(k, i, s.m + 1)) return kMsgTableFull;
    // From the last row down to r, so that no row is overwritten before it is copied. With 3 rows
    // and r = 2, row 3 goes to 4 and 2 to 3, which leaves rows 2 and 3 alike.
    for (int32_t q = s.m; q >= r; --q) s.row(q + 1) = s.row(q);
    ++s.m;
    // The slot behind the rows held the last row's copy: the new row is
    // prepared afresh.
    s.open_row = s.m < SheetCopy::kRows && sheet_fits(k, i, s.m + 1);
    if (s.open_row) sheet_prepare(s, sheet_next_kind(s));
    return 0;
}

int32_t sheet_delete(SheetCopy& s, int32_t r) {
    if (r < 1 || r > s.m) return kMsgDeleteNewRow;
    for (int32_t q = r; q < s.m; ++q) s.row(q) = s.row(q + 1);
    --s.m;
    sheet_prepare(s, sheet_next_kind(s));
    // No fit test is needed: the remaining rows and the new one together take as many table rows
    // as the sheet had before the deletion.
    s.open_row = true;
    return 0;
}

float sheet_sum(const SheetCopy& s, int32_t m) {
    float sum = 0.0F;
    for (int32_t r = 1; r <= std::clamp(m, 0, SheetCopy::kRows); ++r) sum += s.row(r).value[3];
    return sum;
}

// Returns 0 when the sheet may be left, else the message to show. It can change the copy: a
// positive area in the unfinished first row makes that row count. A sheet that still has no rows
// passes and is written back empty.
int32_t sheet_leave_check(SheetCopy& s) {
    if (s.m == 0 && s.row(1).value[3] > 0.0F && sheet_kind_known(s.row(1).kind)) s.m = 1;
    if (s.m == 0) return 0;
    for (int32_t r = 1; r <= s.m; ++r) {
        const SheetRow& row = s.row(r);
        // Written as a negated comparison so that an area that is not a number is refused as well.
        if (!sheet_kind_known(row.kind) || !(std::fabs(row.value[3]) >= kTiny)) return kMsgRowZero;
    }
    // Deductions may not use up the whole surface: rows of 10 and -10 pass the row test but are
    // refused here.
    if (!(sheet_sum(s, s.m) >= kTiny)) return kMsgSumZero;
    return 0;
}

// The new row behind s.m is not compared, so the area that sheet_copy offers there does not count
// as a change. Both sides come through table_row, so a stored value that is not finite makes no
// difference either.
bool sheet_changed(const KALO& k, int32_t i, const SheetCopy& s) {
    if (s.m != k.surf_word(i, KALO::kSurfRows)) return true;
    const int32_t first = k.surf_word(i, KALO::kSurfFirstRow);
    for (int32_t r = 1; r <= s.m; ++r) {
        if (!(s.row(r) == table_row(k, first + r - 1))) return true;
    }
    return false;
}

// Replaces run i by the copy. The rows behind it have to move before the new rows are written, and
// the row count is set last because sheet_fits and sheet_rows_in_use still need the old one.
// Nothing is written when the copy does not fit. The surface's own area value is not touched here.
void sheet_write_back(KALO& k, int32_t i, const SheetCopy& s) {
    if (!sheet_fits(k, i, s.m)) return;
    const int32_t first = k.surf_word(i, KALO::kSurfFirstRow);
    const int32_t old = k.surf_word(i, KALO::kSurfRows);
    const int32_t delta = s.m - old;
    // The run of the new surface n + 1 is the last one, so no rows behind it need to move.
    if (i <= k.word(KALO::kWordSurfaces) && delta != 0) {
        // The number of rows in use is also the last used row, which holds because the runs have
        // no gaps.
        const int32_t from = first + old, to = sheet_rows_in_use(k);
        // Growing copies from the back, shrinking from the front, so that overlapping rows are
        // read before they are overwritten. With runs of 2 and 3 rows, sheet 1 growing to 4 moves
        // rows 5, 4, 3 to 7, 6, 5, and surface 2 then starts at 5 instead of 3.
        if (delta > 0) {
            for (int32_t a = to; a >= from; --a) copy_table_row(k, a, a + delta);
        } else {
            for (int32_t a = from; a <= to; ++a) copy_table_row(k, a, a + delta);
        }
        for (int32_t t = i + 1; t <= run_owners(k); ++t) k.surf_word(t, KALO::kSurfFirstRow) += delta;
    }
    for (int32_t r = 1; r <= s.m; ++r) put_table_row(k, first + r - 1, s.row(r));
    k.surf_word(i, KALO::kSurfRows) = s.m;
}

// ---- texts -------------------------------------------------------------------------

std::string sheet_area_text(float a) {
    // F8.2 has room for 99999.99, but with a minus sign just for -9999.99. Beyond that the
    // exponent forms keep the width of 8, with one digit less for the sign.
    if (a > 99999.0F) return fmt_line("(e8.3)", a);
    if (a < -9999.0F) return fmt_line("(e8.2)", a);
    return fmt_line("(F8.2)", a);
}

std::string sheet_sum_text(float sum) {
    // The same split as in sheet_area_text for 9 characters, which hold one digit more on each
    // side.
    if (sum > 999999.0F) return fmt_line("(E9.4)", sum);
    if (sum < -99999.99F) return fmt_line("(E9.3)", sum);
    return fmt_line("(F9.2)", sum);
}

// ---- the screen --------------------------------------------------------------

namespace {

constexpr int32_t kMaskFrame = 40;
constexpr int32_t kMaskTexts = 41;
constexpr int32_t kMsgNotPositive = -3;
constexpr int32_t kMsgDeductionZero = -126;
constexpr int32_t kMsgAreaRange = -170;
constexpr int32_t kMsgDiscard = -36;
constexpr int32_t kHelpRow = -127;

// Lines of mask 41.
constexpr int32_t kLineInsert = 1, kLineDelete = 2, kLineHeading = 3, kLineSum = 4;
constexpr int32_t kLineKinds = 10, kLineDeductions = 15;
constexpr int32_t kKindLen = 14;
constexpr int32_t kListKind = 11;

// Places: row r on screen row 7 + r; the buttons and the sum on row 22.
constexpr int32_t kFirstRow = 7;
constexpr int32_t kButtonRow = 22;
constexpr int32_t kSumCol = 49;

// The order is the order in which the cursor passes the fields: after, before and last_field count
// through these values, and the end step is the number behind area.
enum Field : int32_t { text = 1, kind, dim1, dim2, diameter, count, area };
struct Column {
    int32_t col, width;
    const char* edit;
};
// One free column lies between neighbouring fields. The last field ends in column 76, where the 73
// columns that draw_row clears from column 4 end as well.
constexpr Column column(int32_t f) {
    switch (f) {
        case Field::text: return {7, 19, ""};
        case Field::kind: return {27, kKindLen, ""};
        case Field::dim1: return {42, 6, "F6.3"};
        case Field::dim2: return {49, 6, "F6.3"};
        case Field::diameter: return {56, 6, "F6.3"};
        case Field::count: return {63, 5, "F5.2"};
        default: return {69, 8, "F8.2"};
    }
}
// The value a number field edits.
constexpr std::size_t value_of(int32_t f) {
    switch (f) {
        case Field::dim2: return 1;
        case Field::count: return 2;
        case Field::area: return 3;
        default: return 0;
    }
}

// A value that is not a number fails both comparisons and is out of range.
bool in_range(float a) { return a >= -9999.0F && a <= 99999.0F; }

// The copy of the open sheet, for K2fsum.
const SheetCopy* open_sheet = nullptr;

// Runs the sheet as a chain of steps: each field or the end step returns the number of the next
// one, and Leave ends the loop. All entries go to s_; KALO is changed in leave_forward alone.
class AreaSheet {
public:
    // The copy is taken here, so the runs must be mended before the object is made.
    explicit AreaSheet(int32_t i) : i_(i), file_(kalo.mask_file(1)), s_(sheet_copy(kalo, i)) {}

    void run() {
        const int32_t read = rdmsk(file_, kMaskFrame);
        if (read != rdmsk_ok && read != rdmsk_picture_refused) return;
        Lmumra(kFirstRow, 3, kFirstRow, 78, 0, 0, 0, 0, 9, 1);
        Lmtum2(3, 22, 2, 77, 0, Text<1>().view());
        // The texts of this mask have to be read before msktxt is asked for the heading, the
        // buttons and the kind names.
        rdmsk(file_, kMaskTexts);
        open_sheet = &s_;
        Text<80> heading = msktxt(kLineHeading);
        heading.set_slice(38, 40, fmt_line("(I3)", i_));
        Lmtueb(4, 18, 40, heading.slice(1, 40));
        draw_buttons();
        Lmtief(kButtonRow, 17, 31, "");
        draw_rows();
        int32_t end = 0;
        Endc(flag_, end);  // arms the closing stop: the fields are edited from now on
        int32_t f = Field::text;
        for (;;) {
            const Step st = f <= Field::area ? field(f) : end_step();
            if (st.to == Leave) break;
            f = st.to;
        }
        open_sheet = nullptr;
    }

private:
    static constexpr int32_t kEndStep = Field::area + 1;
    static constexpr int32_t Leave = -1;
    struct Step {
        int32_t to;
    };

    // At least 1 even for an empty sheet that has no room for a new row, so r_ still names a slot
    // of the copy. No field is offered there, and the cursor goes on to the end step.
    int32_t last_row() const { return s_.open_row ? s_.m + 1 : std::max(s_.m, 1); }
    int32_t screen_row(int32_t r) const { return kFirstRow + r; }
    bool offered(int32_t r, int32_t f) const {
        if (r > s_.m && !s_.open_row) return false;
        const int32_t k = s_.row(r).kind;
        switch (f) {
            case Field::dim1:
            case Field::dim2: return sheet_kind_has_dimensions(k);
            case Field::diameter: return sheet_kind_has_diameter(k);
            case Field::count: return sheet_kind_has_count(k);
            case Field::area: return sheet_kind_has_area(k);
            default: return true;
        }
    }
    // Skips the fields that the row's kind does not use: from kind, a row of kind 4 goes on to the
    // diameter, one of kind 1 straight to the area.
    int32_t after(int32_t f) const {
        for (int32_t n = f + 1; n <= Field::area; ++n) {
            if (offered(r_, n)) return n;
        }
        return kEndStep;
    }
    int32_t before(int32_t f) const {
        for (int32_t n = f - 1; n > Field::text; --n) {
            if (offered(r_, n)) return n;
        }
        return Field::text;
    }

    // ---- drawing ------------------------------------------------------------

    void draw_buttons() const {
        Lmknop(3, kButtonRow, 6, msktxt(kLineDelete).slice(1, 6), 3, 0);
        Lmknop(9, kButtonRow, 7, msktxt(kLineInsert).slice(1, 7), 2, 0);
    }
    static Text<kKindLen> kind_name(int32_t kind) {
        if (!sheet_kind_known(kind)) return Text<kKindLen>();
        const int32_t line = kind > 10 ? kLineDeductions + kind - 11 : kLineKinds + kind - 1;
        return Text<kKindLen>(msktxt(line).slice(1, kKindLen));
    }
    void draw_number(int32_t r) const {
        const int32_t row = screen_row(r);
        if (r > s_.m && !s_.open_row) {
            Fnw(4, row, 2, "  ");
            return;
        }
        Fnw(4, row, 2, r > s_.m ? std::string("=>") : fmt_line("(I2)", r));
    }
    void draw_value(int32_t r, int32_t f) const {
        const Column c = column(f);
        const int32_t row = screen_row(r);
        const SheetRow& x = s_.row(r);
        if (!offered(r, f)) {
            // The area of a known kind is drawn even where it cannot be entered, because it is the
            // computed result; other fields that are not offered are blanked.
            if (f != Field::area || !sheet_kind_known(x.kind)) {
                Lmfill(row, c.col, 1, c.width, 2);
                return;
            }
        }
        if (f == Field::text) {
            Lmprin(6, 5, c.col, row, c.width, x.text.slice(1, 19), 1);
        } else if (f == Field::kind) {
            Lmprin(6, 5, c.col, row, c.width, kind_name(x.kind).view(), 1);
        } else if (f == Field::area) {
            // Computed areas cannot be typed over: the colours of a result.
            const bool typed = sheet_kind_has_area(x.kind);
            Lmprin(typed ? 6 : 1, typed ? 5 : 2, c.col, row, c.width, sheet_area_text(x.value[3]), 1);
        } else {
            Lmprin(6, 5, c.col, row, c.width, fmt_line(f == Field::count ? "(F5.2)" : "(F6.3)", x.value[value_of(f)]),
                   1);
        }
    }
    void draw_row(int32_t r) const {
        const int32_t row = screen_row(r);
        if (r > s_.m + 1 || (r > s_.m && !s_.open_row)) {
            Lmfill(row, 4, 1, 73, 2);
            return;
        }
        draw_number(r);
        for (int32_t f = Field::text; f <= Field::area; ++f) draw_value(r, f);
    }
    void draw_rows() const {
        for (int32_t r = 1; r <= SheetCopy::kRows; ++r) draw_row(r);
        // The sum covers the completed rows, so the area of the new row joins it when
        // sheet_complete has counted that row.
        K2fsum(kSumCol, kButtonRow, s_.m);
    }

    // ---- fields -------------------------------------------------------------

    Step field(int32_t f) {
        if (!offered(r_, f)) return {after(f)};
        const Column c = column(f);
        const int32_t row = screen_row(r_);
        SheetRow& x = s_.row(r_);
        mpull.help_text = kHelpRow;
        // Only the kind field has a choice list.
        mpull.requested_kind = 0;
        mpull.list_size = 0;
        int32_t end = 0;
        if (f == Field::text || f == Field::kind) {
            Text<20> shown = f == Field::text ? x.text : Text<20>(kind_name(x.kind).view());
            Text<20> typed = shown;
            float unused = 0.0F;
            if (f == Field::kind) offer_kinds(row);
            Fne(c.col, row, c.width, typed.slice(1, static_cast<std::size_t>(c.width)), 0.0F, "S", 0.0F,
                shown.slice(1, static_cast<std::size_t>(c.width)), end, flag_, unused, typed);
            if (end == 0) {
                if (f == Field::text) {
                    x.text = typed;
                } else if (!take_kind(typed)) {
                    Belmsk(1);
                    return {f};
                }
            }
        } else {
            float& stored = x.value[value_of(f)];
            // A stored area outside the typed range, for instance one taken over from the surface,
            // is reported and set to 0 before it is edited.
            if (f == Field::area && !in_range(stored)) {
                Kpmeld(kMsgAreaRange);
                stored = 0.0F;
            }
            const float value = stored;
            float typed = value;
            Text<1> unused;
            Fne(c.col, row, static_cast<int32_t>(std::string_view(c.edit).size()), c.edit, value, "N", value, "", end,
                flag_, typed, unused);
            // The typed number is stored with end code 0 and after take's checks; with another
            // code it is dropped, and draw_value shows the stored one again.
            if (end == 0 && !take(f, typed)) return {f};
            draw_value(r_, f);
        }
        switch (end) {
            case 1: return {kEndStep};
            case 2:
                // Going back from the text of a row leads to the last offered field of the row
                // above; in row 1 the cursor stays on the text.
                if (f == Field::text && r_ > 1) {
                    --r_;
                    return {last_field()};
                }
                return {before(f)};
            case 3: return {escape() ? Leave : f};
            case 5: return row_handling();
            case 0: {
                const int32_t n = after(f);
                // Passing the last offered field finishes the row; next_row then counts it if it
                // was the new one.
                if (n == kEndStep) return next_row();
                return {n};
            }
            default: return {after(f)};
        }
    }
    int32_t last_field() const {
        for (int32_t n = Field::area; n > Field::text; --n) {
            if (offered(r_, n)) return n;
        }
        return Field::text;
    }

    void offer_kinds(int32_t row) const {
        rdpull(1);
        for (int32_t e = 5; e <= 8 && e <= MPULL::kEntries; ++e) {
            static constexpr std::array<float, 4> kKeys{301.0F, 501.0F, 501.0F, 601.0F};
            mpull.value[static_cast<std::size_t>(e - 1)] = kKeys[static_cast<std::size_t>(e - 5)];
        }
        mpull.requested_kind = kListKind;
        mpull.list_col = column(Field::kind).col;
        // The list opens below the field while that leaves room up to screen row 24, else above
        // it: a field on row 15 puts it at 16, one on row 16 at 8.
        mpull.list_row = row + 9 <= 24 ? row + 1 : row - 8;
    }

    // Finds the kind by its name in the mask. Choosing the kind the row already has changes
    // nothing, so its dimensions are kept; a text that matches no name gives false.
    bool take_kind(const Text<20>& typed) {
        const std::string_view t = typed.view().substr(0, kKindLen);
        for (int32_t kind : {1, 2, 3, 4, 11, 12, 13, 14}) {
            if (kind_name(kind).view() != t) continue;
            SheetRow& x = s_.row(r_);
            if (kind != x.kind) {
                sheet_change_kind(x, kind);
                draw_row(r_);
                K2fsum(kSumCol, kButtonRow, s_.m);
            }
            return true;
        }
        return false;
    }

    // The checks of a typed number; true when it is stored.
    bool take(int32_t f, float v) {
        SheetRow& x = s_.row(r_);
        if (f == Field::area) {
            if (!in_range(v)) {
                Kpmeld(kMsgAreaRange);
                x.value[3] = 0.0F;
                draw_value(r_, f);
                return false;
            }
            if (x.kind == 1 && !(v > 0.0F)) return refuse(kMsgNotPositive);
            if (x.kind == 11 && !(std::fabs(v) > kTiny)) return refuse(kMsgDeductionZero);
            // A deduction may be typed with either sign and is stored negative: 5 becomes -5 under
            // kind 11.
            x.value[3] = x.kind == 11 && v > 0.0F ? -v : v;
            K2fsum(kSumCol, kButtonRow, s_.m);
            return true;
        }
        if (!(v > 0.0F)) return refuse(kMsgNotPositive);
        float& stored = x.value[value_of(f)];
        // Confirming a dimension unchanged does not recompute the area, so an area kept by
        // sheet_change_kind is not lost by passing through the count.
        if (std::fabs(v - stored) > kTiny) {
            stored = v;
            x.value[3] = sheet_row_area(x.kind, x.value[0], x.value[1], x.value[2]);
            draw_value(r_, Field::area);
            K2fsum(kSumCol, kButtonRow, s_.m);
        }
        return true;
    }
    static bool refuse(int32_t message) {
        Kpmeld(message);
        return false;
    }

    // ---- rows, buttons, the end step -------------------------------------------

    Step next_row() {
        if (r_ > s_.m) {
            const int32_t rc = sheet_complete(kalo, i_, s_);
            // The message does not undo the row: it is already counted, and there is just no new
            // row behind it.
            if (rc != 0) Kpmeld(rc);
            draw_row(r_);
            if (s_.m < SheetCopy::kRows) draw_row(s_.m + 1);
            K2fsum(kSumCol, kButtonRow, s_.m);
        }
        // Without a new row the cursor stays on the last row.
        r_ = std::min(r_ + 1, last_row());
        return {Field::text};
    }

    // A click or hot key: the row under the cursor, or the buttons.
    Step row_handling() {
        int32_t state = 0, row = 0;
        const int32_t get = 2;
        Lmgpma(get, mask_item_state, state);
        Lmgpma(get, mask_item_cursor_row, row);
        // A click without a hot key on a shown row moves the cursor there: screen row 10 is row 3.
        // Otherwise the buttons are tested.
        if (state == 2 && skd_mqw.hot_key <= 1 && row > kFirstRow && row <= kFirstRow + last_row()) {
            r_ = row - kFirstRow;
            return {Field::text};
        }
        if (buttons()) return {Field::text};
        return {kEndStep};
    }

    // The button test; true when a button was pressed.
    bool buttons() {
        int32_t code = 0, hit = 0;
        const int32_t value = 1;
        Lmtein(3, kButtonRow, 6, msktxt(kLineDelete).slice(1, 6), 3, code, flag_, value, hit);
        if (hit == 1) {
            const int32_t rc = sheet_delete(s_, r_);
            if (rc != 0) {
                Kpmeld(rc);
            } else {
                r_ = std::min(r_, last_row());
                draw_rows();
            }
            return true;
        }
        Lmtein(9, kButtonRow, 7, msktxt(kLineInsert).slice(1, 7), 2, code, flag_, value, hit);
        if (hit == 1) {
            const int32_t rc = sheet_insert(kalo, i_, s_, r_);
            if (rc != 0) {
                Kpmeld(rc);
            } else {
                draw_rows();
            }
            return true;
        }
        return false;
    }

    Step end_step() {
        if (buttons()) return {Field::text};
        // The field before may have left its help text and choice list in mpull, which the end
        // step does not offer.
        mpull.help_text = 0;
        mpull.requested_kind = 0;
        mpull.list_size = 0;
        int32_t end = 0;
        Endc(flag_, end);
        switch (end) {
            case 1: return leave_forward();
            case 2: return {last_field()};
            case 3: return {escape() ? Leave : kEndStep};
            case 4: return {kEndStep};
            case 5: return row_handling();
            // The remaining codes act like finishing a row, so from the end step too the new row
            // is completed when the cursor is on it.
            default: return next_row();
        }
    }

    Step leave_forward() {
        const int32_t rc = sheet_leave_check(s_);
        if (rc != 0) {
            Kpmeld(rc);
            draw_rows();
            return {kEndStep};
        }
        // Up to this point KALO still holds the old rows, which is what sheet_changed and the fit
        // tests compare with.
        sheet_write_back(kalo, i_, s_);
        return {Leave};
    }

    // Escape: after changes the user is asked first; true to leave.
    bool escape() {
        if (!sheet_changed(kalo, i_, s_)) return true;
        // The question's buttons open no choice list.
        mpull.requested_kind = 0;
        mpull.list_size = 0;
        Lmpaco(0);
        if (Kpjane(15, 17, 5, 45, kMsgDiscard)) return true;
        Lmpaco(1);
        return false;
    }

    int32_t i_;
    Text<12> file_;
    SheetCopy s_;
    int32_t flag_ = 1;
    // The row being edited, 1 to last_row(); m + 1 means the new row.
    int32_t r_ = 1;
};

}  // namespace

void K2fsum(const int32_t& col, const int32_t& row, const int32_t& m) {
    // The sheet is not a parameter, so the copy comes from open_sheet; sheet_sum limits m to the
    // copy's slots.
    const float sum = open_sheet != nullptr ? sheet_sum(*open_sheet, m) : 0.0F;
    Text<80> line = msktxt(kLineSum);
    line.set_slice(16, 24, sheet_sum_text(sum));
    Lmtief(row, col, 28, line.slice(1, 28));
}

void Kln2f(int32_t& i) {
    // Surface n + 1 is accepted as well, so the new surface can get its sheet before it is
    // completed.
    if (i < 1 || i > run_owners(kalo)) {
        Kpmeld(kMsgBadData);
        return;
    }
    // Mended runs are reported, but the sheet opens all the same, on the repaired data.
    if (repair_surface_runs(kalo)) Kpmeld(kMsgBadData);
    AreaSheet(i).run();
}
