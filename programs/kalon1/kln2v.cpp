/*
 * Lets the user edit a table of volumes held in the shared kalo data and keeps their signed sum.
 * The free functions do the row arithmetic, checks, copying and restoring on kalo directly; the
 * sheet class adds the screen, with tabelle choosing the row and Fne reading a field. A typed
 * value passes from the field through its check into kalo, after which the row volume and the sum
 * are drawn again. The slot behind the last counted row is the new row, which counts once it is
 * completed. Leaving with 1 or 5 needs the exit check to pass, while Esc puts back the copy taken
 * at the start.
 */
#include "programs/kalon1/kln2v.h"

#include <algorithm>
#include <bit>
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
#include "programs/thermal_screen/mask_button.h"

namespace {

// The cell of kalo that K2vsum fills with the sum; the copy saves it too, because every redraw of
// the sum overwrites it.
constexpr int32_t kRealVolume = 54;
// Two bits of the evaluation word that act as alternatives: pressing one clears the other.
constexpr int32_t kPerArea = 0x2;
constexpr int32_t kPerVolume = 0x4;

// Serves both as the smallest volume that counts as present and as the smallest change of a
// dimension that is stored.
constexpr float kTiny = 0.0001F;
constexpr float kGivenMax = 99999.0F;
constexpr float kGivenMin = -9999.0F;

int32_t& word(int32_t k) { return kalo.word(k); }
float& value(int32_t r, int32_t v) { return kalo.vol_value(r, v); }

// Cell numbers within a row of vol_value. Volume stands before count here but after it in Field,
// so value_of must translate between the two.
enum Value : int32_t { length = 1, width = 2, height = 3, volume = 4, count = 5 };

}  // namespace

// ---- the row arithmetic -----------------------------------------------------

int32_t vol_count() { return std::clamp(word(KALO::kWordVolumes), 0, KALO::kVolumes); }
// While this holds, slot vol_count() + 1 is the new row and is shown below the counted rows.
bool vol_has_new_row() { return vol_count() < kVolSheetRows; }
int32_t vol_rows_shown() { return vol_count() + (vol_has_new_row() ? 1 : 0); }

bool vol_kind_known(int32_t kind) { return kind == 1 || kind == 2 || kind == 11 || kind == 12; }
bool vol_is_cuboid(int32_t kind) { return kind == 2 || kind == 12; }

// Deducted rows (kinds 11 and 12) are stored negative, so a plain addition subtracts them. The
// sign of the input does not matter: 5 and -5 both become -5 for kind 11.
float vol_signed(int32_t kind, float v) { return kind > 10 ? -std::fabs(v) : std::fabs(v); }

// Kind 12 turns a positive product negative: 2 x 3 x 2.5 with count 2 gives 30 for kind 2 and -30
// for kind 12. A dimension still at 0 gives volume 0.
float vol_cuboid(int32_t kind, float l, float b, float h, float n) {
    const float v = l * b * h * n;
    return kind == 12 && v > 0.0F ? -v : v;
}

float vol_sum() {
    float sum = 0.0F;
    for (int32_t r = 1; r <= vol_count(); ++r) {
        const float v = value(r, Value::volume);
        // One NaN or infinite row would spoil the whole sum, so such rows are left out.
        if (std::isfinite(v)) sum += v;
    }
    return sum;
}

std::string vol_row_text(float v) {
    if (!std::isfinite(v)) return "--------";
    if (v > kGivenMax) return fmt_line("(e8.3)", v);
    if (v < kGivenMin) return fmt_line("(e8.2)", v);
    return fmt_line("(F8.2)", v);
}

std::string vol_sum_text(float v) {
    if (!std::isfinite(v)) return "---------";
    if (v > kGivenMax) return fmt_line("(E9.4)", v);
    // With 9 columns the fixed form reaches down to -99999.99, which fills all nine characters
    // including the sign.
    if (v < -99999.99F) return fmt_line("(E9.3)", v);
    return fmt_line("(F9.2)", v);
}

// Fills the slot after the last counted row without changing the count. The kind is taken from the
// row above, or is 2 in an empty table or when that kind is unknown. Count starts at 1 so that
// three typed dimensions are enough for a volume.
void vol_prepare_new_row() {
    if (!vol_has_new_row()) return;
    const int32_t n = vol_count();
    const int32_t r = n + 1;
    int32_t kind = n > 0 ? kalo.vol_kind(n) : 2;
    if (!vol_kind_known(kind)) kind = 2;
    kalo.vol_text(r) = Text<20>();
    kalo.vol_kind(r) = static_cast<uint8_t>(kind);
    for (int32_t v = 1; v <= KALO::kVolValues; ++v) value(r, v) = 0.0F;
    value(r, Value::count) = 1.0F;
}

// Raising the count turns the prepared slot into a counted row. The order matters: the second call
// then prepares the slot behind it, or returns at once when the table is full.
void vol_complete_new_row() {
    if (!vol_has_new_row()) return;
    word(KALO::kWordVolumes) = vol_count() + 1;
    vol_prepare_new_row();
}

namespace {

void copy_row(int32_t to, int32_t from) {
    kalo.vol_text(to) = kalo.vol_text(from);
    kalo.vol_kind(to) = kalo.vol_kind(from);
    for (int32_t v = 1; v <= KALO::kVolValues; ++v) value(to, v) = value(from, v);
}

}  // namespace

// Doubles row r. The limit is tested first, so 98 or more rows give -4 whatever r is; the new row
// and an empty table give -2.
int32_t vol_insert(int32_t r) {
    const int32_t n = vol_count();
    if (n + 2 >= 100) return -4;
    if (r < 1 || r > n || n == 0) return -2;
    // Runs from the bottom up so that no row is overwritten before it is copied. With n = 3 and r
    // = 2, row 3 goes to 4 and row 2 to 3, leaving rows 2 and 3 equal. The new row's slot is
    // overwritten, hence the fresh preparation below.
    for (int32_t i = n; i >= r; --i) copy_row(i + 1, i);
    word(KALO::kWordVolumes) = n + 1;
    vol_prepare_new_row();
    return 0;
}

// The new row is not counted and cannot be deleted: it gives -1. After the rows below have moved
// up, the slot of the old last row becomes the new row and is prepared afresh.
int32_t vol_delete(int32_t r) {
    const int32_t n = vol_count();
    if (r < 1 || r > n) return -1;
    for (int32_t i = r; i < n; ++i) copy_row(i, i + 1);
    word(KALO::kWordVolumes) = n - 1;
    vol_prepare_new_row();
    return 0;
}

// An empty table passes. Otherwise each row needs a volume of at least 0.0001 in size, and the
// deductions must leave a positive sum: 10 given and 12 deducted sum to -2 and give -125.
int32_t vol_exit_check() {
    const int32_t n = vol_count();
    if (n == 0) return 0;
    for (int32_t r = 1; r <= n; ++r) {
        const float v = value(r, Value::volume);
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused as well.
        if (!(std::fabs(v) >= kTiny)) return -34;
    }
    if (!(vol_sum() >= kTiny)) return -125;
    return 0;
}

void vol_set_status() {
    if (vol_count() > 0) {
        word(KALO::kWordStatus) |= KALO::kStatusVolume;
    } else {
        word(KALO::kWordStatus) &= ~KALO::kStatusVolume;
    }
}

// Settles on one choice before the buttons are drawn: a word of exactly both bits (6) becomes per
// area (2). With normal temperatures, a word with neither bit gets the per-area bit and keeps its
// other bits.
void vol_open_evaluation() {
    int32_t& w = word(KALO::kWordEvaluation);
    if (w == (kPerArea | kPerVolume)) w = kPerArea;
    if (kalo.normal_temps() && (w & (kPerArea | kPerVolume)) == 0) w |= kPerArea;
}

// Sets one bit and clears the other, leaving the rest of the word alone: pressing per volume on 2
// gives (2 | 4) & ~2 = 4.
void vol_press_evaluation(int32_t bit) {
    const int32_t other = bit == kPerArea ? kPerVolume : kPerArea;
    word(KALO::kWordEvaluation) = (word(KALO::kWordEvaluation) | bit) & ~other;
}

// Takes the count word as it stands, unclamped, together with whole arrays, so that restoring also
// brings back the slots behind the last row.
VolumeCopy vol_take_copy() {
    VolumeCopy c;
    c.n = word(KALO::kWordVolumes);
    c.v = kalo.real(kRealVolume);
    c.value = kalo.vol_value;
    c.kind = kalo.vol_kind;
    c.text = kalo.vol_text;
    return c;
}

// Compares the counted rows only, so something typed in a new row that was not completed is no
// change.
bool vol_changed(const VolumeCopy& copy) {
    if (copy.n != word(KALO::kWordVolumes)) return true;
    for (int32_t r = 1; r <= vol_count(); ++r) {
        if (copy.text(r) != kalo.vol_text(r) || copy.kind(r) != kalo.vol_kind(r)) return true;
        for (int32_t v = 1; v <= KALO::kVolValues; ++v) {
            // Compares bit patterns, since a NaN compared as a number differs from itself and an
            // untouched table would then seem changed.
            if (std::bit_cast<uint32_t>(copy.value(r, v)) != std::bit_cast<uint32_t>(value(r, v))) return true;
        }
    }
    return false;
}

void vol_restore(const VolumeCopy& copy) {
    word(KALO::kWordVolumes) = copy.n;
    kalo.real(kRealVolume) = copy.v;
    kalo.vol_value = copy.value;
    kalo.vol_kind = copy.kind;
    kalo.vol_text = copy.text;
}

// Judges the value as typed, before its sign is set. Kind 1 refuses 0 and negative values; kind 11
// takes either sign but needs a size above 0.0001. The range test comes first and in negated form,
// so NaN gives -165.
int32_t vol_given_check(int32_t kind, float v) {
    if (!(v <= kGivenMax && v >= kGivenMin)) return -165;
    if (kind == 1 && !(v > 0.0F)) return -3;
    if (kind == 11 && !(std::fabs(v) > kTiny)) return -126;
    return 0;
}

bool vol_sheet_passed(int32_t code) { return code == 1 && vol_count() > 0; }

void K2vsum(const int32_t& col, const int32_t& row) {
    const float v = vol_sum();
    kalo.real(kRealVolume) = v;
    Text<80> line = msktxt(6);
    line.set_slice(16, 24, vol_sum_text(v));
    kalo.work_text = line;
    Lmtief(row, col, 28, line.slice(1, 28));
}

// ---- the sheet --------------------------------------------------------------

namespace {

constexpr int32_t kMaskTable = 30;
constexpr int32_t kMaskTexts = 31;
constexpr int32_t kHelpField = -23;
constexpr int32_t kMsgNotPositive = -3;
constexpr int32_t kMsgLeave = -36;
constexpr int32_t kMsgGivenRange = -165;

// Text lines of mask 31.
constexpr int32_t kLineInsert = 1;
constexpr int32_t kLineDelete = 2;
constexpr int32_t kLineEvaluation = 3;
constexpr int32_t kLinePerVolume = 4;
constexpr int32_t kLinePerArea = 5;
// Runs parallel to kKinds: entry i is the text line that names kind kKinds[i], and names_ uses the
// same index.
constexpr std::array<int32_t, 4> kKindLines{10, 11, 15, 16};
constexpr std::array<int32_t, 4> kKinds{1, 2, 11, 12};
constexpr std::size_t kKindLen = 12;
constexpr int32_t kTextLen = 19;

// The numbers give the order in which a row is walked; moving on and back count up and down
// through them, and clear_unused relies on f_length to f_count being consecutive.
enum Field : int32_t { text = 1, kind = 2, f_length = 3, f_width = 4, f_height = 5, f_count = 6, f_volume = 7 };
constexpr int32_t kLastField = Field::f_volume;

// The ways a row ends, beyond the field codes.
constexpr int32_t kButtonAction = 100;

// One use of the sheet. run exchanges rows with tabelle, edit_row walks the fields of a row, field
// reads one of them and take checks and stores it. The members carry the current row and the typed
// value between these steps.
class VolumeSheet {
public:
    // Returns 1 or 5 after a passed exit check, and 3 after Esc or when the table mask cannot be
    // read.
    int32_t run() {
        // Must come before the count is clamped in the next step, so that Esc can put back the
        // count word as it was found.
        copy_ = vol_take_copy();
        word(KALO::kWordVolumes) = vol_count();
        vol_open_evaluation();
        const int32_t read = rdmsk(kalo.mask_file(1), kMaskTable);
        if (read != rdmsk_ok && read != rdmsk_picture_refused) {
            vol_set_status();
            return 3;
        }
        // The header values are taken while the table mask is the one last read; the text mask
        // follows further down. With value 5 at 110, the footer lies on row p1 + p3 + 13.
        const int32_t p1 = mskpar(1), p3 = mskpar(3);
        l_ = mskpar(2);
        b_ = p1 + p3 + mskpar(5) - 97;
        w_ = mskpar(4) - 3;
        // For calls 0, 10 and 11 of tabelle, line carries the number of rows shown; after call 3
        // it is the row to handle.
        int32_t line = vol_rows_shown(), row = 0, state = 0, key = 0;
        tabelle(0, line, row, state, key);
        // From here on msktxt has to deliver the button, kind and sum texts, so this mask is read
        // after tabelle has been opened on the table mask.
        rdmsk(kalo.mask_file(1), kMaskTexts);
        for (std::size_t k = 0; k < kKindLines.size(); ++k) {
            names_[k] = Text<kKindLen>(msktxt(kKindLines[k]).slice(1, kKindLen));
        }
        vol_prepare_new_row();
        draw_footer();
        for (;;) {
            tabelle(3, line, row, state, key);
            // The upper limit is held at 1 or more because std::clamp is undefined when its limits
            // are reversed.
            const int32_t r = std::clamp(line, 1, std::max(vol_rows_shown(), 1));
            state_ = state;
            const int32_t end = edit_row(r, row);
            state = state_;
            if (end == kButtonAction) {
                // The number of rows has changed, so tabelle is told first and the window is drawn
                // again from its new position; editing then goes on at the same row number.
                line = vol_rows_shown();
                tabelle(10, line, row, state, key);
                redraw_rows();
                line = r;
                key = 4;
                continue;
            }
            if (end == 3) {
                if (escape()) return 3;
                key = 4;
                continue;
            }
            key = end;
            // Leaving forward from the new row keeps what was typed there
            // when it gives a volume.
            if (key == 1 && r == vol_count() + 1 && new_row_entered_ && std::fabs(value(r, Value::volume)) >= kTiny) {
                complete(r, row);
            }
            // tabelle may turn the key into another one, so Esc and leaving are tested on the key
            // as it stands after this call.
            tabelle(key, line, row, state, key);
            if (key == 3) {
                if (escape()) return 3;
                key = 4;
                continue;
            }
            if (key == 1 || key == 5) {
                // A failed check keeps the user in the sheet: the message appears and key 4
                // carries the loop on.
                const int32_t m = vol_exit_check();
                if (m != 0) {
                    Kpmeld(m);
                    key = 4;
                    continue;
                }
                vol_set_status();
                return key;
            }
        }
    }

private:
    // ---- drawing ---------------------------------------------------------

    MaskButton delete_button() const { return {kLineDelete, l_ + 1, b_, 6, 3}; }
    // These descriptions serve both the drawing and the hit test, so a button moved here moves in
    // both.
    MaskButton insert_button() const { return {kLineInsert, l_ + 7, b_, 7, 2}; }
    MaskButton volume_button() const { return {kLinePerVolume, l_ + w_ - 18, b_, 9, 5}; }
    MaskButton area_button() const { return {kLinePerArea, l_ + w_ - 9, b_, 10, 4}; }

    // The evaluation label takes 11 columns from l_ + w_ - 29, ending just before the volume
    // button at l_ + w_ - 18. Without normal temperatures, one empty text of width 29 stands in
    // place of label and buttons.
    void draw_footer() {
        draw_mask_button(delete_button(), false);
        draw_mask_button(insert_button(), false);
        K2vsum(l_ + 15, b_);
        if (kalo.normal_temps()) {
            Lmtief(b_, l_ + w_ - 29, 11, msktxt(kLineEvaluation).slice(1, 11));
            draw_evaluation();
        } else {
            Lmtief(b_, l_ + w_ - 29, 29, "");
        }
    }
    void draw_evaluation() {
        draw_mask_button(volume_button(), (word(KALO::kWordEvaluation) & kPerVolume) != 0);
        draw_mask_button(area_button(), (word(KALO::kWordEvaluation) & kPerArea) != 0);
    }
    void sum() { K2vsum(l_ + 15, b_); }

    void draw_number(int32_t r, int32_t s) const {
        const std::string n = r > vol_count() ? std::string(" =>") : fmt_line("(I3)", r);
        Lmprin(1, 2, l_ + 1, s, 3, n, 0);
    }
    // The rows in the window after an insert or a delete.
    void redraw_rows() {
        const TABELLE& a = tabelle_area;
        for (int32_t k = 1; k <= a.rows; ++k) {
            // above counts the table rows scrolled off the top, and first is the screen row before
            // the window. With above = 5 and first = 8, k = 1 is table row 6 on screen row 9.
            const int32_t r = a.above + k;
            const int32_t s = a.first + k;
            // After a delete, fewer rows may be left than the window holds; the old picture of the
            // surplus rows is cleared.
            if (r > vol_rows_shown()) {
                Lmfill(s, l_ + 1, 1, w_, 2);
                continue;
            }
            draw_row(r, s);
        }
    }
    // Row r drawn on screen row s, the row being edited kept.
    void draw_row(int32_t r, int32_t s) {
        // edit_row overwrites these members. As complete draws the next new row while another row
        // is being edited, they must be put back, or that edit would go on in the wrong row.
        const int32_t keep_state = state_, keep_row = row_, keep_srow = srow_, keep_last = last_row_;
        const bool keep_entered = new_row_entered_;
        state_ = 1;
        edit_row(r, s);
        state_ = keep_state;
        row_ = keep_row;
        srow_ = keep_srow;
        last_row_ = keep_last;
        new_row_entered_ = keep_entered;
    }

    // ---- the row ---------------------------------------------------------

    int32_t kind_of(int32_t r) const { return kalo.vol_kind(r); }
    // A kind outside the four offers text and kind alone, so the user has to choose a valid kind
    // before numbers can be typed.
    bool offered(int32_t r, int32_t f) const {
        const int32_t k = kind_of(r);
        switch (f) {
            case Field::text:
            case Field::kind: return true;
            case Field::f_volume: return k == 1 || k == 11;
            default: return vol_is_cuboid(k);
        }
    }
    static int32_t column(int32_t f) {
        switch (f) {
            case Field::text: return 5;
            case Field::kind: return 25;
            case Field::f_length: return 38;
            case Field::f_width: return 45;
            case Field::f_height: return 52;
            case Field::f_count: return 59;
            default: return 65;
        }
    }
    // Together with column this leaves one blank column between neighbours: text starts at 5 and
    // is 19 wide, so it ends at 23 and kind starts at 25.
    static int32_t field_width(int32_t f) {
        switch (f) {
            case Field::text: return kTextLen;
            case Field::kind: return 12;
            case Field::f_count: return 5;
            case Field::f_volume: return 8;
            default: return 6;
        }
    }
    static int32_t value_of(int32_t f) {
        switch (f) {
            case Field::f_length: return Value::length;
            case Field::f_width: return Value::width;
            case Field::f_height: return Value::height;
            case Field::f_count: return Value::count;
            default: return Value::volume;
        }
    }

    // The row's volume where the kind does not let it be typed: computed, in
    // the colours of values the user cannot change.
    void show_volume(int32_t r, int32_t s) const {
        const bool entered = !vol_is_cuboid(kind_of(r));
        const int32_t fg = entered ? 6 : 1, bg = entered ? 5 : 2;
        Lmprin(fg, bg, l_ + column(Field::f_volume), s, 8, vol_row_text(value(r, Value::volume)), 0);
    }
    // The fields the kind does not use are cleared.
    void clear_unused(int32_t r, int32_t s) const {
        for (int32_t f = Field::f_length; f <= Field::f_count; ++f) {
            if (!offered(r, f)) Lmfill(s, l_ + column(f), 1, field_width(f), 2);
        }
    }

    // Edits (or in the drawing pass draws) row r on screen row s; the field
    // code that leaves the row comes back: 4 on, 2 back, 1, 3, 5, or
    // kButtonAction after an insert or a delete.
    int32_t edit_row(int32_t r, int32_t s) {
        // Walks the offered fields from the text onwards. state_ 1 is the drawing pass and 2 the
        // editing pass; buttons and the completion of a new row belong to state 2.
        row_ = r;
        srow_ = s;
        draw_number(r, s);
        clear_unused(r, s);
        if (!offered(r, Field::f_volume)) show_volume(r, s);
        // Coming back to the same row keeps the mark that something was typed; another row starts
        // without it.
        if (r != last_row_) {
            last_row_ = r;
            new_row_entered_ = false;
        }
        int32_t f = Field::text;
        for (;;) {
            if (f > kLastField) {
                // Walking past the last field completes a new row once a value was accepted in it.
                // An untouched new row is left as it is.
                if (state_ == 2 && r == vol_count() + 1 && new_row_entered_) complete(r, s);
                return 4;
            }
            if (!offered(r, f)) {
                ++f;
                continue;
            }
            const int32_t end = field(f);
            // A hot key or click on a button also ends the field with 4, so the buttons are asked
            // before 4 is taken as moving on.
            if (state_ == 2 && end == 4 && buttons()) return kButtonAction;
            switch (end) {
                case 0:
                    // A refused value leaves f unchanged, so the loop runs the same field again.
                    if (!take(f)) continue;
                    new_row_entered_ = true;
                    ++f;
                    break;
                case 2: {
                    // Going back skips fields the kind does not use: for kind 1, back from the
                    // volume (7) passes 6 to 3 and lands on the kind (2). Back from the text
                    // leaves the row.
                    int32_t p = f - 1;
                    while (p >= Field::text && !offered(r, p)) --p;
                    if (p < Field::text) return 2;
                    f = p;
                    break;
                }
                case 5:
                    // In the first row code 5 returns to the text field; from other rows it is
                    // handed to run.
                    if (r == 1) {
                        f = Field::text;
                        break;
                    }
                    return 5;
                case 1:
                case 3: return end;
                default: ++f; break;
            }
        }
    }

    // One field: the ending code; the typed value in typed_ / typed_text_.
    int32_t field(int32_t f) {
        const int32_t r = row_, col = l_ + column(f), len = field_width(f);
        mpull.help_text = kHelpField;
        int32_t end = 0;
        if (f == Field::text) {
            const std::string_view shown = kalo.vol_text(r).slice(1, kTextLen);
            typed_text_ = Text<20>(shown);
            float unused = 0.0F;
            Fne(col, srow_, len, shown, 0.0F, "S", 0.0F, shown, end, state_, unused, typed_text_);
        } else if (f == Field::kind) {
            const Text<kKindLen> shown = kind_name(kind_of(r));
            rdpull(1);
            for (std::size_t e = 2; e < 4; ++e) mpull.value[e] = 301.0F;
            typed_text_ = Text<20>(shown.view());
            float unused = 0.0F;
            Fne(col, srow_, len, shown.view(), 0.0F, "S", 0.0F, shown.view(), end, state_, unused, typed_text_);
            // The pull-down belongs to the kind field; it is emptied here so that the following
            // fields do not offer it.
            mpull.list_size = 0;
            mpull.requested_kind = 0;
        } else {
            float v = value(r, value_of(f));
            // When a given volume outside the range is to be edited, it is reported and set to 0,
            // and the sum follows. The drawing pass below only shows it in exponent form and
            // leaves it stored.
            if (f == Field::f_volume && state_ == 2 && !(v <= kGivenMax && v >= kGivenMin)) {
                Kpmeld(kMsgGivenRange);
                v = 0.0F;
                value(r, Value::volume) = 0.0F;
                sum();
            }
            if (f == Field::f_volume && state_ == 1 && !(v <= kGivenMax && v >= kGivenMin)) {
                show_volume(r, srow_);
                end = 4;
            } else {
                typed_ = v;
                Text<1> unused;
                const char* edit = f == Field::f_volume ? "F8.2" : f == Field::f_count ? "F5.2" : "F6.3";
                Fne(col, srow_, 4, edit, v, "N", v, "", end, state_, typed_, unused);
            }
        }
        mpull.help_text = 0;
        return end;
    }

    Text<kKindLen> kind_name(int32_t k) const {
        for (std::size_t i = 0; i < kKinds.size(); ++i) {
            if (kKinds[i] == k) return names_[i];
        }
        return Text<kKindLen>();  // a code outside the set: blank, kept until chosen again
    }

    // The checks of a typed value; false runs the field again.
    bool take(int32_t f) {
        const int32_t r = row_;
        switch (f) {
            case Field::text:
                kalo.vol_text(r).set_slice(1, kTextLen, typed_text_.slice(1, kTextLen));
                return true;
            case Field::kind: {
                const std::string_view t = typed_text_.slice(1, kKindLen);
                // The kind is recognised by its name, so the typed text must match one of the mask
                // texts in all 12 characters.
                for (std::size_t i = 0; i < kKinds.size(); ++i) {
                    if (names_[i].view() != t) continue;
                    set_kind(kKinds[i]);
                    return true;
                }
                Belmsk(1);
                return false;
            }
            case Field::f_volume: return take_volume(typed_);
            default: {
                const float v = typed_;
                if (!(v > 0.0F)) {
                    Kpmeld(kMsgNotPositive);
                    return false;
                }
                float& stored = value(r, value_of(f));
                // Confirming a dimension without a real change leaves its cell and the volume
                // untouched. A stored NaN needs the second test, because its difference from v
                // never compares greater.
                if (std::fabs(v - stored) > kTiny || !std::isfinite(stored)) {
                    stored = v;
                    // The cells are length, width, height and count; cell 4, between them, is the
                    // volume being computed.
                    value(r, Value::volume) = vol_cuboid(kind_of(r), value(r, 1), value(r, 2), value(r, 3), value(r, 5));
                    show_volume(r, srow_);
                    sum();
                }
                return true;
            }
        }
    }

    // Keeps the amount and gives it the sign of the new kind: 30 under kind 2 becomes -30 under
    // kind 11. Given kinds reset the count to 1, while length, width and height stay stored.
    void set_kind(int32_t k) {
        const int32_t r = row_;
        if (k == kind_of(r)) return;
        kalo.vol_kind(r) = static_cast<uint8_t>(k);
        float& v = value(r, Value::volume);
        if (std::isfinite(v)) v = vol_signed(k, v);
        if (!vol_is_cuboid(k)) value(r, Value::count) = 1.0F;
        clear_unused(r, srow_);
        show_volume(r, srow_);
        sum();
    }

    bool take_volume(float v) {
        const int32_t r = row_;
        const int32_t m = vol_given_check(kind_of(r), v);
        if (m != 0) {
            Kpmeld(m);
            if (m == kMsgGivenRange) value(r, Value::volume) = 0.0F;
            return false;
        }
        // The sign is set after the check, so -5 is refused for kind 1 rather than turned into 5,
        // while kind 11 stores -5 for both 5 and -5.
        value(r, Value::volume) = vol_signed(kind_of(r), v);
        show_volume(r, srow_);
        sum();
        return true;
    }

    // Turns the new row into a counted one, replacing its arrow with the row number. When there is
    // room, tabelle learns of the extra row and the next new row is drawn if it lies in the
    // window.
    void complete(int32_t r, int32_t s) {
        if (r != vol_count() + 1 || !vol_has_new_row()) return;
        new_row_entered_ = false;
        vol_complete_new_row();
        Lmprin(1, 2, l_ + 1, s, 3, fmt_line("(I3)", r), 0);
        sum();
        if (!vol_has_new_row()) return;
        // Local copies, so that this call of tabelle does not disturb the variables of the loop in
        // run.
        int32_t line = vol_rows_shown(), row = s, state = state_, key = 0;
        tabelle(11, line, row, state, key);
        const TABELLE& a = tabelle_area;
        const int32_t k = vol_rows_shown() - a.above;
        if (k >= 1 && k <= a.rows) draw_row(vol_rows_shown(), a.first + k);
    }

    // ---- the buttons -----------------------------------------------------

    // The buttons' hot keys and clicks; true after an insert or a delete.
    bool buttons() {
        const int32_t r = row_;
        if (mask_button_hit(delete_button())) {
            const int32_t m = vol_delete(r);
            if (m != 0) {
                Kpmeld(m);
                return false;
            }
            sum();
            return true;
        }
        if (mask_button_hit(insert_button())) {
            const int32_t m = vol_insert(r);
            if (m != 0) {
                Kpmeld(m);
                return false;
            }
            sum();
            return true;
        }
        // The evaluation buttons are drawn with normal temperatures only, so they are tested only
        // then. Pressing one returns false, since no row has moved.
        if (!kalo.normal_temps()) return false;
        if (mask_button_hit(volume_button())) {
            vol_press_evaluation(kPerVolume);
            draw_evaluation();
        } else if (mask_button_hit(area_button())) {
            vol_press_evaluation(kPerArea);
            draw_evaluation();
        }
        return false;
    }

    // ---- Esc ---------------------------------------------------------------

    // True when the sheet is left; false back to the sheet.
    bool escape() {
        // Without a change the sheet closes unasked. With one, the user must agree before the copy
        // is restored; refusing leads back to the sheet.
        if (vol_changed(copy_)) {
            Lmpaco(0);
            if (Kpjane(15, 17, 5, 45, kMsgLeave)) {
                vol_restore(copy_);
            } else {
                Lmpaco(1);
                return false;
            }
        }
        // Comes after the restore, so that the status bit matches the row count that remains.
        vol_set_status();
        return true;
    }

    VolumeCopy copy_;
    std::array<Text<kKindLen>, 4> names_;
    int32_t l_ = 0, b_ = 0, w_ = 0;
    int32_t state_ = 1;
    int32_t row_ = 0, srow_ = 0;
    int32_t last_row_ = 0;
    bool new_row_entered_ = false;
    float typed_ = 0.0F;
    Text<20> typed_text_;
};

}  // namespace

// Builds a new sheet for each call, so no copy or edit state is carried over from an earlier one.
int32_t Kln2v(int32_t& code) {
    code = VolumeSheet().run();
    return code;
}
