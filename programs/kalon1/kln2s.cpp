/*
 * Lets the user edit KALO's shared table of facade rows in place and judges, for each facade
 * number, whether its windows let through too much. The free functions hold the arithmetic and the
 * row operations; SummerScreen feeds them from the keyboard, field by field. Typed values go
 * straight into the shared table, so the screen takes a FacadeCopy on entry and puts it back when
 * the user discards the changes. The row behind the last one in use is kept prepared as the new
 * row and counts only once its last field is completed. Leaving forward runs facade_end_checks,
 * and Kln2s runs it once more to set the done word.
 */
#include "programs/kalon1/kln2s.h"

#include <algorithm>
#include <cmath>

#include "framework/files/layout.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/input/qwpump.h"
#include "framework/input/tabelle.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/mpull.h"
#include "incl/tabelle.h"
#include "programs/thermal_screen/rdpull.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

constexpr int32_t kFrameMask = 35;
constexpr int32_t kTextMask = 36;

// Messages.
constexpr int32_t kMsgDeleteNewRow = -1;
constexpr int32_t kMsgInsertNewRow = -2;
constexpr int32_t kMsgNotPositive = -3;
constexpr int32_t kMsgTableFull = -4;
constexpr int32_t kMsgDiscard = -36;
constexpr int32_t kMsgAreaTiny = -126;
constexpr int32_t kMsgNoArea = -129;
constexpr int32_t kMsgFirstFacade = -167;
constexpr int32_t kMsgAfterAbove = -168;
constexpr int32_t kMsgBeforeBelow = -169;
constexpr int32_t kMsgAreaRange = -170;
constexpr int32_t kHelpField = -171;
constexpr int32_t kPromptNoWindow = -172;
constexpr int32_t kPromptFails = -174;
constexpr int32_t kPromptGroupArea = -175;

// Limits.
constexpr float kAreaLow = -999.0F;
// With two decimals, -999.00 and 9999.00 each take up to seven characters, the width of the area
// field; values beyond these bounds are shown in exponent form.
constexpr float kAreaHigh = 9999.0F;
constexpr float kTinyArea = 0.0001F;
constexpr float kGroupArea = 0.001F;
constexpr float kSame = 0.0001F;
constexpr float kChanged = 0.001F;
constexpr float kLimit = 0.25F;
// An insert needs at most 97 rows in use: it raises the count to 98 at most and then prepares one
// more row, number 99, behind them.
constexpr int32_t kInsertLimit = 98;

// Columns of facade_int and facade_value.
constexpr int32_t kComp = 1, kNumber = 2, kKind = 3, kCount = 4;
constexpr int32_t kLength = 1, kWidth = 2, kArea = 3;

// This accessor and the two below return references into the shared record, so an assignment
// changes the table at once. Row and column indices count from 1.
int32_t& word(int32_t k) { return kalo.word(k); }
int16_t& fi(int32_t f, int32_t k) { return kalo.facade_int(f, k); }
float& fv(int32_t f, int32_t k) { return kalo.facade_value(f, k); }

// The fourth kind answers yes to both questions: its area comes from the dimensions and is kept
// negative.
bool deducted(int32_t kind) { return kind == kFacadeDeducted || kind == kFacadeDimensionsDeducted; }
bool by_dimensions(int32_t kind) { return kind == kFacadeDimensions || kind == kFacadeDimensionsDeducted; }

// Gives 0 when no component is transparent. Row 1 then starts with component 0, which
// facade_transparent rejects, so the row counts as no window until a component is chosen.
int32_t first_transparent() {
    const int32_t n = std::clamp(word(KALO::kWordComponents), 0, KALO::kComponents);
    for (int32_t c = 1; c <= n; ++c) {
        if (kalo.has_type(c, KALO::kTypeTransparent)) return c;
    }
    return 0;
}

}  // namespace

// ---- the arithmetic ----------------------------------------------------------

int32_t facade_rows() { return std::clamp(word(KALO::kWordFacades), 0, KALO::kFacades); }

// A component number outside 1 to the component count is simply not transparent, so its row is
// added to the opaque side in the checks.
bool facade_transparent(int32_t c) {
    const int32_t n = std::clamp(word(KALO::kWordComponents), 0, KALO::kComponents);
    return c >= 1 && c <= n && kalo.has_type(c, KALO::kTypeTransparent);
}

// Numbers must rise through the rows by steps of 0 or 1, starting from 1 in row 1. A value is
// tested against both neighbours: between rows numbered 3 and 4 both 3 and 4 are accepted, between
// two rows numbered 3 only 3 is. The result is 0 or the message to show; nothing is stored here.
int32_t facade_number_message(int32_t r, double value) {
    // A value too large for a facade number fits no neighbour.
    const int32_t v = std::isfinite(value) && std::fabs(value) < 1000.0 ? static_cast<int32_t>(std::lround(value)) : -1;
    if (r <= 1) return v == 1 ? 0 : kMsgFirstFacade;
    if (r > KALO::kFacades) return kMsgAfterAbove;
    const int32_t above = fi(r - 1, kNumber);
    if (v != above && v != above + 1) return kMsgAfterAbove;
    // Only a row in use binds the number: the new row after the last one
    // is a copy of the row being typed.
    if (r + 1 <= facade_rows()) {
        const int32_t below = fi(r + 1, kNumber);
        if (v != below && v != below - 1) return kMsgBeforeBelow;
    }
    return 0;
}

// Returns the code itself for the four known kinds and 0 for anything else, which field_kind uses
// to show a blank cell.
int32_t facade_kind_code(int32_t kind) {
    switch (kind) {
        case kFacadeGiven:
        case kFacadeDimensions:
        case kFacadeDeducted:
        case kFacadeDimensionsDeducted: return kind;
        default: return 0;
    }
}

// Forces the sign to match the kind, whatever sign comes in. For a deducted kind 12.5 becomes
// -12.5 and -12.5 stays; for the other kinds -12.5 becomes 12.5. Sums over a facade can therefore
// add the rows without looking at the kind.
float facade_signed_area(int32_t kind, float area) {
    if (deducted(kind) ? area > 0.0F : area < 0.0F) return -area;
    return area;
}

// Two pieces of 1.2 by 1.5 give 2 x 1.2 x 1.5 = 3.6, or -3.6 for the deducted kind.
float facade_dimension_area(int32_t kind, float count, float length, float width) {
    return facade_signed_area(kind, count * length * width);
}

// A value that is no finite number appears as seven dashes. The negative exponent form has one
// decimal fewer, which leaves room for the sign.
std::string facade_area_text(float area) {
    if (!std::isfinite(area)) return "-------";
    if (area >= kAreaLow && area <= kAreaHigh) return fmt_line("(F7.2)", area);
    return fmt_line(area < 0.0F ? "(E7.1)" : "(e7.2)", area);
}

// Makes a row ready for typing: row 1 gets fixed defaults, a later row takes component, facade
// number, kind and count from the row above, and the lengths and area become 0. The row above must
// therefore hold its final values before the call. A row outside the table is ignored, so callers
// may pass the row behind the last without a test of their own.
void facade_prepare_row(int32_t r) {
    if (r < 1 || r > KALO::kFacades) return;
    if (r == 1) {
        fi(1, kComp) = static_cast<int16_t>(first_transparent());
        fi(1, kNumber) = 1;
        fi(1, kKind) = kFacadeGiven;
        fi(1, kCount) = 1;
    } else {
        for (int32_t k : {kComp, kNumber, kKind, kCount}) fi(r, k) = fi(r - 1, k);
    }
    for (int32_t k : {kLength, kWidth, kArea}) fv(r, k) = 0.0F;
}

namespace {

void copy_row(int32_t to, int32_t from) {
    for (int32_t k = 1; k <= KALO::kFacadeInts; ++k) fi(to, k) = fi(from, k);
    for (int32_t k = 1; k <= KALO::kFacadeValues; ++k) fv(to, k) = fv(from, k);
}

}  // namespace

// Returns true when the facades behind were renumbered. That happens if the deleted row was the
// only one of its facade and a higher number follows: from 1, 2, 3 without row 2 the old 3 becomes
// 2, while from 1, 2, 2, 3 nothing is renumbered. Without this step a gap would break the rule
// facade_number_message keeps.
bool facade_delete(int32_t r) {
    const int32_t n = facade_rows();
    if (r < 1 || r > n) return false;
    // The number and both neighbours must be looked at before the rows move up, because the
    // copying overwrites row r.
    const int32_t number = fi(r, kNumber);
    const bool next_higher = r < n && fi(r + 1, kNumber) > number;
    const bool above_other = r == 1 || fi(r - 1, kNumber) != number;
    const bool alone = next_higher && above_other;
    for (int32_t f = r; f < n; ++f) copy_row(f, f + 1);
    word(KALO::kWordFacades) = n - 1;
    if (alone) {
        for (int32_t f = r; f < n; ++f) fi(f, kNumber) = static_cast<int16_t>(fi(f, kNumber) - 1);
    }
    // The count is now n - 1, so row n is the new row. It is prepared after the renumbering so
    // that it inherits the corrected facade number.
    facade_prepare_row(n);
    return alone;
}

// Row r ends up present twice, at r and r + 1, and the user then edits one of them. Returns 0 or
// the message; on a message the table is untouched.
int32_t facade_insert(int32_t r) {
    const int32_t n = facade_rows();
    if (n >= kInsertLimit) return kMsgTableFull;
    if (r < 1 || r > n) return kMsgInsertNewRow;
    // Runs from the bottom up, because going down from r would overwrite each row before it had
    // been copied. The first step also overwrites the prepared new row, which is why row n + 2 is
    // prepared afresh afterwards.
    for (int32_t f = n; f >= r; --f) copy_row(f + 1, f);
    word(KALO::kWordFacades) = n + 1;
    facade_prepare_row(n + 2);
    return 0;
}

bool K2sfas(int32_t facade) {
    const int32_t n = facade_rows();
    double aw = 0.0, ao = 0.0, s = 0.0;
    for (int32_t f = 1; f <= n; ++f) {
        if (fi(f, kNumber) != facade) continue;
        const int32_t c = fi(f, kComp);
        const double a = fv(f, kArea);
        if (facade_transparent(c)) {
            aw += a;
            s += static_cast<double>(kalo.layer_value(c, 1, KALO::kLvWindowG)) * a *
                 static_cast<double>(kalo.comp_value(c, KALO::kRField));
        } else {
            ao += a;
        }
    }
    // Without a positive window area or total area there is nothing to divide by, and the facade
    // counts as passing.
    if (!(aw > 0.0) || !(ao + aw > 0.0)) return true;
    const double m = s / aw;
    const double f = aw / (ao + aw);
    return !(f * m > static_cast<double>(kLimit));
}

// The tests run in a fixed order and the first one that fails ends the work with its message and
// facade number: a row without area, a facade without a window, a group whose area has vanished.
// The failing list is filled only when none of these applies, so K2sfas works on usable sums. An
// empty table gives the default result.
FacadeEnd facade_end_checks() {
    FacadeEnd out;
    const int32_t n = facade_rows();
    if (n == 0) return out;
    for (int32_t f = 1; f <= n; ++f) {
        const float a = fv(f, kArea);
        // An area that is not a finite number is no area either.
        if (!(std::isfinite(a) && std::fabs(a) >= kTinyArea)) {
            out.message = kMsgNoArea;
            out.facade = fi(f, kNumber);
            return out;
        }
    }
    // The facades in the order of their first rows.
    std::vector<int32_t> facades;
    for (int32_t f = 1; f <= n; ++f) {
        if (f == 1 || fi(f, kNumber) != fi(f - 1, kNumber)) {
            const int32_t number = fi(f, kNumber);
            // The search keeps a facade from being listed twice when its rows are not next to each
            // other, which a stored table might contain.
            if (std::find(facades.begin(), facades.end(), number) == facades.end()) facades.push_back(number);
        }
    }
    for (int32_t number : facades) {
        bool window = false;
        for (int32_t f = 1; f <= n && !window; ++f)
            window = fi(f, kNumber) == number && facade_transparent(fi(f, kComp));
        if (!window) {
            out.message = kPromptNoWindow;
            out.facade = number;
            return out;
        }
    }
    for (int32_t number : facades) {
        double sum[2] = {0.0, 0.0};
        int32_t rows[2] = {0, 0};
        for (int32_t f = 1; f <= n; ++f) {
            if (fi(f, kNumber) != number) continue;
            // Group 0 holds the window rows and group 1 the others.
            const int32_t g = facade_transparent(fi(f, kComp)) ? 0 : 1;
            sum[g] += fv(f, kArea);
            ++rows[g];
        }
        for (int32_t g = 0; g < 2; ++g) {
            // Catches deductions that use up their group: a window row of 2.0 and a deducted one
            // of -2.0 sum to 0, below 0.001. A group without rows is left alone, so a facade made
            // up entirely of windows is accepted.
            if (rows[g] > 0 && sum[g] < static_cast<double>(kGroupArea)) {
                out.message = kPromptGroupArea;
                out.facade = number;
                return out;
            }
        }
    }
    for (int32_t number : facades) {
        if (!K2sfas(number)) out.failing.push_back(number);
    }
    return out;
}

// Takes the whole table, including rows behind the last one in use, so that facade_restore can
// undo any sequence of inserts and deletes.
FacadeCopy facade_copy() {
    FacadeCopy c;
    c.rows = word(KALO::kWordFacades);
    for (int32_t f = 1; f <= KALO::kFacades; ++f) {
        for (int32_t k = 1; k <= KALO::kFacadeInts; ++k) c.ints[f - 1][k - 1] = fi(f, k);
        for (int32_t k = 1; k <= KALO::kFacadeValues; ++k) c.values[f - 1][k - 1] = fv(f, k);
    }
    return c;
}

void facade_restore(const FacadeCopy& c) {
    word(KALO::kWordFacades) = c.rows;
    for (int32_t f = 1; f <= KALO::kFacades; ++f) {
        for (int32_t k = 1; k <= KALO::kFacadeInts; ++k) fi(f, k) = c.ints[f - 1][k - 1];
        for (int32_t k = 1; k <= KALO::kFacadeValues; ++k) fv(f, k) = c.values[f - 1][k - 1];
    }
}

// Compares the count first and then just the rows in use. The prepared new row is left out, since
// preparing it or typing into it without completing it does not change the table proper.
bool facade_changed(const FacadeCopy& c) {
    if (word(KALO::kWordFacades) != c.rows) return true;
    for (int32_t f = 1; f <= facade_rows(); ++f) {
        for (int32_t k = 1; k <= KALO::kFacadeInts; ++k) {
            if (fi(f, k) != c.ints[f - 1][k - 1]) return true;
        }
        for (int32_t k = 1; k <= KALO::kFacadeValues; ++k) {
            // A cell that was or became no number counts as changed unless
            // both are none.
            const float now = fv(f, k), then = c.values[f - 1][k - 1];
            // Testing for equality first also covers two equal infinities, whose difference would
            // be no number.
            if (now == then || (std::isnan(now) && std::isnan(then))) continue;
            // Written as a negated comparison so that a difference that is no number, from one
            // cell being none, counts as a change.
            if (!(std::fabs(now - then) <= kChanged)) return true;
        }
    }
    return false;
}

// ---- the screen --------------------------------------------------------------

namespace {

// Lines of mask 36.
constexpr int32_t kLineInsert = 1;
constexpr int32_t kLineDelete = 2;
constexpr int32_t kLineKinds = 3;  // 3, 4, 5, 6: kinds 1, 2, 11, 12
constexpr int32_t kLineWindow = 7;
constexpr int32_t kLineOther = 8;
constexpr int32_t kKindLen = 12;
constexpr int32_t kNameLen = 23;
constexpr int32_t kChoiceWidth = 25;
constexpr int32_t kChoiceRows = 11;
constexpr int32_t kChoiceKind = 1;
constexpr float kWindowEntry = 223.0F;
constexpr float kOtherEntry = 101.0F;
constexpr float kKindEntry = 301.0F;

// An unknown kind also lands on the first kind line, so a caller that must tell it apart has to
// ask facade_kind_code first, as field_kind does.
int32_t kind_line(int32_t kind) {
    switch (kind) {
        case kFacadeDimensions: return kLineKinds + 1;
        case kFacadeDeducted: return kLineKinds + 2;
        case kFacadeDimensionsDeducted: return kLineKinds + 3;
        default: return kLineKinds;
    }
}

// The values follow the order of the fields across the row. next, previous and redraw_values step
// through them as numbers, and edited relies on length, width and count lying side by side.
enum Field : int32_t { number = 1, component, kind, length, width, count, area };
constexpr int32_t kFields = area;

// One object serves one visit to the screen. flag_ selects the pass for all field methods: 1 draws
// the cells, 2 edits them; row_of_current_ remembers the screen row last given to draw_number.
class SummerScreen {
public:
    // The copy for undoing has to be taken before anything else, since even preparing the new row
    // writes to the table. The geometry is read while the frame mask is loaded, the labels after
    // the text mask has replaced it.
    void run(int32_t& code) {
        copy_ = facade_copy();
        flag_ = 1;
        int32_t ms = 1;
        Lmgpma(1, mask_item_state, ms);
        const Text<12> file = kalo.mask_file(1);
        rdmsk(file, kFrameMask);
        const int32_t p5 = mskpar(5);
        x_ = mskpar(2);
        w_ = mskpar(4) - 3;
        button_row_ = mskpar(1) + mskpar(3) + p5 - 97;
        int32_t line = table_lines(), row = 0, key = 0;
        tabelle(0, line, row, flag_, key);
        rdmsk(file, kTextMask);
        for (int32_t l = 1; l <= kLineOther; ++l) texts_[static_cast<std::size_t>(l - 1)] = msktxt(l);
        const int32_t n = facade_rows();
        if (n < kFacadeRowsTyped) facade_prepare_row(n + 1);
        draw_buttons();
        code = loop(line, row, key);
        // The pull-down record is shared with other screens, so the requests made by the fields
        // here are cleared on the way out.
        mpull.help_text = 0;
        mpull.requested_kind = 0;
        mpull.list_size = 0;
    }

private:
    const Text<80>& text(int32_t l) const { return texts_[static_cast<std::size_t>(l - 1)]; }
    int32_t rows() const { return facade_rows(); }
    bool has_new_row() const { return rows() < kFacadeRowsTyped; }
    // Five rows in use give six lines, the sixth being the new row; once kFacadeRowsTyped is
    // reached there is no extra line.
    int32_t table_lines() const { return has_new_row() ? rows() + 1 : rows(); }
    bool is_new(int32_t r) const { return r > rows(); }

    void draw_buttons() {
        Lmknop(x_ + 7, button_row_, 7, text(kLineInsert).slice(1, 7), 2, 0);
        Lmknop(x_ + 1, button_row_, 6, text(kLineDelete).slice(1, 6), 3, 0);
        Lmtief(button_row_, x_ + w_ - 58, 58, std::string(58, ' '));
    }
    bool hit(int32_t line, int32_t col, int32_t len, int32_t hot) {
        int32_t c = 0, h = 0;
        const int32_t value = 1;
        Lmtein(col, button_row_, len, text(line).slice(1, static_cast<std::size_t>(len)), hot, c, flag_, value, h);
        return h == 1;
    }

    // ---- the rows ------------------------------------------------------------

    int32_t loop(int32_t& line, int32_t& row, int32_t& key) {
        int32_t r = 1;
        for (;;) {
            tabelle(3, line, row, flag_, key);
            r = std::clamp(line, 1, std::max(1, table_lines()));
            int32_t end = 4;
            if (table_lines() > 0) end = run_row(r, row);
            if (end == 3) {
                if (leave()) return 3;
                // The user chose to stay, so the refused 3 becomes an ordinary 4 and the pass goes
                // back to editing.
                end = 4;
                flag_ = 2;
            }
            key = end;
            tabelle(key, line, row, flag_, key);
            if (key == 3) {
                if (leave()) return 3;
                key = 4;
                continue;
            }
            if (key == 2 || key == 4) continue;
            if (end_checks()) return key;
        }
    }

    // One row: the fields from the first; the code that hands it to the
    // table (1, 2, 4, 5) or 3.
    int32_t run_row(int32_t r, int32_t row) {
        draw_number(r, row);
        // The new row stays blank until the user reaches it.
        if (flag_ == 1 && is_new(r) && rows() > 0) {
            // Blanking starts behind the row number, so the arrow of the new row stays visible.
            Lmfill(row, x_ + 5, 1, w_ - 4, 2);
            return 4;
        }
        int32_t f = Field::number;
        while (f <= kFields) {
            const int32_t end = run_field(r, row, f);
            // Once a button has changed the table, the row being edited may be another one or
            // gone, so the method hands back at once and the loop fetches its line again.
            if (flag_ == 2 && end == 4 && buttons(r)) return 4;
            switch (end) {
                case 1: return 1;
                case 2:
                    // Stepping back from the first field is passed on to the table; inside the row
                    // it goes to the previous field the kind uses.
                    if (f == Field::number) return 2;
                    f = previous(r, f);
                    break;
                case 3: return 3;
                case 5:
                    // In the first row there is nothing further up, so while editing this code
                    // returns to the first field instead of leaving the row.
                    if (r == 1 && flag_ == 2) {
                        f = Field::number;
                        break;
                    }
                    return 5;
                case 0:
                    if (f == Field::kind && redo_) {
                        redo_ = false;
                        f = next(r, f);
                        break;
                    }
                    if (next(r, f) > kFields) return complete(r);
                    f = next(r, f);
                    break;
                case -1: break;  // the same field again
                default: f = next(r, f); break;
            }
        }
        return 4;
    }

    bool dims(int32_t r) const { return by_dimensions(kalo.facade_int(r, kKind)); }
    // Length, width and count are skipped unless the kind works with dimensions. From the kind
    // field a given area leads straight to the area field, while a kind by dimensions goes through
    // all three first.
    bool edited(int32_t r, int32_t f) const {
        if (f >= Field::length && f <= Field::count) return dims(r);
        return true;
    }
    int32_t next(int32_t r, int32_t f) const {
        for (int32_t n = f + 1; n <= kFields; ++n) {
            if (edited(r, n)) return n;
        }
        return kFields + 1;
    }
    int32_t previous(int32_t r, int32_t f) const {
        for (int32_t n = f - 1; n >= Field::number; --n) {
            if (edited(r, n)) return n;
        }
        return Field::number;
    }

    // Code 0 on the last field: the new row is appended, the next new row
    // prepared; any other row goes on to the next row.
    int32_t complete(int32_t r) {
        if (!is_new(r)) return 4;
        const int32_t n = rows() + 1;
        // The count is raised before the number is drawn, because draw_number shows the arrow for
        // as long as the row still lies behind the count.
        word(KALO::kWordFacades) = n;
        draw_number(r, row_of_current_);
        if (n < kFacadeRowsTyped) {
            facade_prepare_row(n + 1);
            int32_t line = n + 1, row = row_of_current_, key = 0;
            tabelle(11, line, row, flag_, key);
        }
        return 4;
    }

    void draw_number(int32_t r, int32_t row) {
        row_of_current_ = row;
        const std::string shown = is_new(r) ? std::string(" =>") : fmt_line("(I3)", r);
        Lmprin(1, 2, x_ + 1, row, 3, shown, 1);
    }

    // Row 1 has no row above and falls back on itself, so the index never becomes 0.
    float second(int32_t r, int32_t k) const { return kalo.facade_value(std::max(r - 1, 1), k); }
    int16_t second_int(int32_t r, int32_t k) const { return kalo.facade_int(std::max(r - 1, 1), k); }

    int32_t number_field(int32_t col, int32_t row, const char* edit, float value, float above, float& typed) {
        int32_t end = 0;
        Text<80> unused;
        typed = value;
        Fne(col, row, 4, edit, value, "N", above, "", end, flag_, typed, unused);
        return end;
    }

    int32_t run_field(int32_t r, int32_t row, int32_t f) {
        mpull.help_text = kHelpField;
        switch (f) {
            case Field::number: return field_number(r, row);
            case Field::component: return field_component(r, row);
            case Field::kind: return field_kind(r, row);
            case Field::length:
            case Field::width:
            case Field::count: return field_dimension(r, row, f);
            default: return field_area(r, row);
        }
    }

    // A refused number returns -1, which makes run_row offer the same field again; the stored
    // number is unchanged until a value passes.
    int32_t field_number(int32_t r, int32_t row) {
        float typed = 0.0F;
        const int32_t end =
            number_field(x_ + 6, row, "F2.0", fi(r, kNumber), static_cast<float>(second_int(r, kNumber)), typed);
        if (end != 0) return end;
        const int32_t message = facade_number_message(r, typed);
        if (message != 0) {
            Kpmeld(message);
            return -1;
        }
        fi(r, kNumber) = static_cast<int16_t>(std::lround(typed));
        return 0;
    }

    // ---- the component -------------------------------------------------------

    static Text<kChoiceWidth> entry_text(int32_t c) {
        // The leading blank matches the layout of the list entries and of the field.
        // field_component therefore compares characters 2 to 24 with the component name.
        return Text<kChoiceWidth>(" " + std::string(kalo.comp_name(c).view()));
    }
    void offer_components(int32_t row) {
        const int32_t n = std::clamp(word(KALO::kWordComponents), 0, KALO::kComponents);
        mpull.requested_kind = kChoiceKind;
        mpull.entry_width = kChoiceWidth;
        mpull.list_col = x_ + 35;
        // The list takes 11 lines and the screen has 25, so it opens beside the row as long as it
        // fits: row 14 stays, since 14 + 11 = 25, and row 15 moves the list up to 14.
        mpull.list_row = row + kChoiceRows > 25 ? 14 : row;
        mpull.list_size = n <= 10 ? n : kChoiceRows;
        mpull.total = n;
        mpull.first_visible = 1;
        page_components();
    }
    // Fills the shared list with one page starting at first_visible: with 12 there, the first
    // entry shows component 12. Entries beyond the list size or the last component are blanked so
    // that nothing from an earlier page or another list remains.
    static void page_components() {
        const int32_t n = std::clamp(word(KALO::kWordComponents), 0, KALO::kComponents);
        const int32_t from = std::clamp(mpull.first_visible, 1, std::max(1, n)) - 1;
        for (int32_t i = 0; i < MPULL::kEntries; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const int32_t c = from + i + 1;
            const bool shown = i < mpull.list_size && c <= n;
            const Text<kChoiceWidth> t = shown ? entry_text(c) : Text<kChoiceWidth>();
            mpull.display[k] = Text<MPULL::kTextLen>(t.view());
            mpull.value_text[k] = Text<MPULL::kTextLen>(t.view());
            mpull.value[k] = shown ? (facade_transparent(c) ? kWindowEntry : kOtherEntry) : 0.0F;
            mpull.selection[k] = 0;
            mpull.entry_mark[k] = 0;
        }
    }
    static void close_list() {
        mpull.requested_kind = 0;
        mpull.list_size = 0;
    }

    void draw_marker(int32_t r, int32_t row) {
        const int32_t l = facade_transparent(fi(r, kComp)) ? kLineWindow : kLineOther;
        Lmprin(1, 2, x_ + 34, row, 1, text(l).slice(1, 1), 1);
    }

    static Text<kChoiceWidth> component_cell(int32_t c) {
        return KALO::valid_component(c) ? entry_text(c) : Text<kChoiceWidth>();
    }

    // The choice is recognised by its text, not by a list index. A recognised name is stored
    // whatever end code comes with it, so stepping back keeps it too. An unknown name is refused
    // when the field is completed; with any other end code the stored name is drawn again and the
    // row keeps its component.
    int32_t field_component(int32_t r, int32_t row) {
        const Text<kChoiceWidth> shown = component_cell(fi(r, kComp));
        const Text<kChoiceWidth> above = component_cell(second_int(r, kComp));
        Text<kChoiceWidth> typed = shown;
        int32_t end = 0;
        if (flag_ == 2) offer_components(row);
        for (;;) {
            float unused = 0.0F;
            Fne(x_ + 9, row, 24, typed.view().substr(0, 24), 0.0F, "S", 0.0F, above.view().substr(0, 24), end, flag_,
                unused, typed);
            // In the edit pass a positive scroll_state means the list wants another page; it is
            // refilled and the field is entered again with the text so far.
            if (flag_ != 2 || mpull.scroll_state <= 0) break;
            page_components();
        }
        close_list();
        draw_marker(r, row);
        const int32_t n = std::clamp(word(KALO::kWordComponents), 0, KALO::kComponents);
        int32_t found = 0;
        for (int32_t c = 1; c <= n && found == 0; ++c) {
            if (typed.slice(2, 1 + kNameLen) == kalo.comp_name(c).view()) found = c;
        }
        if (found != 0) {
            if (found != fi(r, kComp)) fi(r, kComp) = static_cast<int16_t>(found);
            draw_marker(r, row);
            return end;
        }
        if (end == 0) {
            Belmsk(1);
            return -1;
        }
        // The name stays as stored.
        Lmprin(4, 5, x_ + 9, row, 24, shown.view().substr(0, 24), 1);
        return end;
    }

    // ---- the kind --------------------------------------------------------------

    int32_t field_kind(int32_t r, int32_t row) {
        const int32_t kind = fi(r, kKind);
        // A kind outside the four shows blanks and keeps its value until
        // the user chooses one.
        const Text<kKindLen> shown =
            facade_kind_code(kind) != 0 ? Text<kKindLen>(text(kind_line(kind)).slice(1, kKindLen)) : Text<kKindLen>();
        if (flag_ == 2) {
            rdpull(1);
            mpull.selected_value = std::fabs(mpull.selected_value);
            mpull.list_row = row;
            mpull.value[2] = kKindEntry;
            mpull.value[3] = kKindEntry;
        }
        Text<kKindLen> typed = shown;
        int32_t end = 0;
        float unused = 0.0F;
        Fne(x_ + 36, row, kKindLen, shown.view(), 0.0F, "S", 0.0F, shown.view(), end, flag_, unused, typed);
        close_list();
        if (end != 0) return end;
        int32_t chosen = 0;
        const int32_t kinds[4] = {kFacadeGiven, kFacadeDimensions, kFacadeDeducted, kFacadeDimensionsDeducted};
        for (int32_t i = 0; i < 4 && chosen == 0; ++i) {
            if (typed.view() == text(kLineKinds + i).slice(1, kKindLen)) chosen = kinds[i];
        }
        if (chosen == 0) {
            Belmsk(1);
            return -1;
        }
        if (chosen != kind) {
            fi(r, kKind) = static_cast<int16_t>(chosen);
            // The area stays and merely takes the sign of the new kind: 12.5 becomes -12.5 when a
            // given area turns into a deduction.
            fv(r, kArea) = facade_signed_area(chosen, fv(r, kArea));
            // Kinds without dimensions must not keep old ones, so lengths go to 0 and the count to
            // 1. A change to a kind by dimensions leaves the stored values for the user to edit.
            if (!by_dimensions(chosen)) {
                fv(r, kLength) = 0.0F;
                fv(r, kWidth) = 0.0F;
                fi(r, kCount) = 1;
            }
            redraw_values(r, row);
            redo_ = true;
        }
        return 0;
    }

    // ---- dimensions and area --------------------------------------------------

    void redraw_values(int32_t r, int32_t row) {
        const int32_t keep = flag_;
        flag_ = 1;
        for (int32_t f = Field::length; f <= Field::area; ++f) run_field(r, row, f);
        flag_ = keep;
    }

    void show_area(int32_t r, int32_t row) { Lmprin(1, 2, x_ + 66, row, 7, facade_area_text(fv(r, kArea)), 1); }

    int32_t field_dimension(int32_t r, int32_t row, int32_t f) {
        const int32_t col = f == Field::length ? x_ + 49 : f == Field::width ? x_ + 56 : x_ + 63;
        const int32_t len = f == Field::count ? 2 : 6;
        if (!dims(r)) {
            if (f == Field::count) fi(r, kCount) = 1;
            else fv(r, f == Field::length ? kLength : kWidth) = 0.0F;
            Lmfill(row, col, 1, len, 2);
            return 4;
        }
        const bool is_count = f == Field::count;
        const int32_t k = f == Field::length ? kLength : kWidth;
        const float value = is_count ? static_cast<float>(fi(r, kCount)) : fv(r, k);
        const float above = is_count ? static_cast<float>(second_int(r, kCount)) : second(r, k);
        float typed = 0.0F;
        const int32_t end = number_field(col, row, is_count ? "F2.0" : "F6.3", value, above, typed);
        if (end != 0) return end;
        // Written as a negation so that zero, negative values and a value that is no number are
        // all refused.
        if (!(typed > 0.0F)) {
            Kpmeld(kMsgNotPositive);
            return -1;
        }
        if (is_count) {
            // The count is held to whole numbers from 1 to 99: 2.6 becomes 3, 0.4 rounds to 0 and
            // is raised to 1.
            const float rounded = std::round(std::min(typed, 99.0F));
            fi(r, kCount) = static_cast<int16_t>(std::max(rounded, 1.0F));
        } else {
            // A typed value within 0.0001 of the stored one leaves the stored value as it is.
            if (!(std::fabs(typed - value) <= kSame)) fv(r, k) = typed;
        }
        // The area follows each accepted dimension at once, so it reads 0 until length and width
        // are both filled in.
        fv(r, kArea) = facade_dimension_area(fi(r, kKind), fi(r, kCount), fv(r, kLength), fv(r, kWidth));
        show_area(r, row);
        return 0;
    }

    int32_t field_area(int32_t r, int32_t row) {
        if (dims(r)) {
            // Drawing alone changes nothing: a row from a file keeps its area
            // until its dimensions are edited.
            if (flag_ == 2)
                fv(r, kArea) = facade_dimension_area(fi(r, kKind), fi(r, kCount), fv(r, kLength), fv(r, kWidth));
            show_area(r, row);
            // Shown, not edited: in the edit pass the row is complete here.
            return flag_ == 2 ? 0 : 4;
        }
        // A reference into the shared table: the assignments below change the stored area
        // directly.
        float& area = fv(r, kArea);
        if (flag_ == 2 && !(area >= kAreaLow && area <= kAreaHigh)) {
            Kpmeld(kMsgAreaRange);
            area = 0.0F;
        }
        const float shown = area >= kAreaLow && area <= kAreaHigh ? area : 0.0F;
        // An area the field cannot hold is drawn in its exponent or dash form and left as stored;
        // it is reset to 0 only when the user comes to edit it.
        if (flag_ == 1 && shown != area) {
            show_area(r, row);
            return 4;
        }
        float typed = 0.0F;
        const int32_t end = number_field(x_ + 66, row, "F7.2", shown, second(r, kArea), typed);
        if (end != 0) return end;
        if (!(typed >= kAreaLow && typed <= kAreaHigh)) {
            Kpmeld(kMsgAreaRange);
            area = 0.0F;
            return -1;
        }
        if (std::fabs(typed) < kTinyArea) {
            Kpmeld(kMsgAreaTiny);
            return -1;
        }
        // The user may type a deduction without its sign. 12.5 is stored as -12.5, and the field
        // is printed again so that the screen shows what the table holds.
        area = facade_signed_area(fi(r, kKind), typed);
        if (area != typed) Lmprin(6, 5, x_ + 66, row, 7, fmt_line("(F7.2)", area), 1);
        return 0;
    }

    // ---- insert and delete ----------------------------------------------------

    // A press of one of the buttons; true when the table changed.
    bool buttons(int32_t r) {
        // Column, length and number of each button repeat those in draw_buttons, so the two places
        // have to be changed together.
        if (hit(kLineDelete, x_ + 1, 6, 3)) {
            if (is_new(r)) {
                Kpmeld(kMsgDeleteNewRow);
                return false;
            }
            facade_delete(r);
            after_change();
            return true;
        }
        if (hit(kLineInsert, x_ + 7, 7, 2)) {
            const int32_t status = facade_insert(r);
            if (status != 0) {
                Kpmeld(status);
                return false;
            }
            after_change();
            return true;
        }
        return false;
    }

    // The table takes the new count and draws its rows again, with the
    // renumbered facades.
    void after_change() {
        constexpr int32_t kNewCount = 10;
        const int32_t before = tabelle_area.lines;
        int32_t line = table_lines(), row = row_of_current_, key = 0;
        if (line == before) {
            // 99 rows became 98: the new row takes the freed line; the rows
            // are drawn again from the current one.
            Lmfill(tabelle_area.first + tabelle_area.rows, x_ + 5, 1, w_ - 4, 2);
            flag_ = 1;
            return;
        }
        tabelle(kNewCount, line, row, flag_, key);
        // The table moved the rows; their numbers and facades are written
        // again.
        for (int32_t k = 1; k <= tabelle_area.rows; ++k) {
            // The lines scrolled off above are added to the visible position: with 5 above and
            // first at 7, k = 1 is row 6 on screen row 8.
            const int32_t r = tabelle_area.above + k;
            if (r > table_lines()) break;
            const int32_t at = tabelle_area.first + k;
            // draw_number overwrites the remembered screen row, which must go on pointing to the
            // line the user is working on.
            const int32_t keep = row_of_current_;
            draw_number(r, at);
            row_of_current_ = keep;
            if (!is_new(r)) Lmprin(6, 5, x_ + 6, at, 2, fmt_line("(I2)", fi(r, kNumber)), 1);
        }
    }

    // ---- leaving ---------------------------------------------------------------

    // Esc: true when the screen ends (nothing changed, or the changes
    // discarded).
    bool leave() {
        if (copy_.rows == 0 && rows() == 0) return true;
        if (!facade_changed(copy_)) return true;
        Lmpaco(0);
        if (Kpjane(15, 17, 5, 45, kMsgDiscard)) {
            facade_restore(copy_);
            return true;
        }
        Lmpaco(1);
        return false;
    }

    // The end checks; true when the screen ends.
    bool end_checks() {
        const FacadeEnd e = facade_end_checks();
        if (e.message == kMsgNoArea) {
            Kpmeld(e.message);
            return false;
        }
        if (e.message != 0) {
            prompt(e.message, e.message == kPromptNoWindow ? 31 : 33, e.facade);
            return false;
        }
        for (int32_t f : e.failing) prompt(kPromptFails, 54, f);
        return true;
    }
    static void prompt(int32_t message, int32_t col, int32_t facade) {
        Kpzeil(message, col, 22, 2, fmt_line("(I2)", facade));
    }

    FacadeCopy copy_;
    std::array<Text<80>, kLineOther> texts_;
    int32_t x_ = 0, w_ = 0, button_row_ = 0;
    int32_t flag_ = 1;
    int32_t row_of_current_ = 0;
    bool redo_ = false;
};

}  // namespace

// The checks run again on the table as the screen left it, so a restored table after Esc is judged
// as well. An empty table never counts as done.
void Kln2s(int32_t& code) {
    SummerScreen().run(code);
    // The check counts as done only when every facade passes.
    const FacadeEnd e = facade_end_checks();
    word(KALO::kWordSummerDone) = facade_rows() > 0 && e.message == 0 && e.failing.empty() ? 1 : 0;
}
