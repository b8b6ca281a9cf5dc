/*
 * Runs the on-screen table in which the layers of one component are entered and changed. Kln1w
 * checks the component and hands it to LayerEditor, whose run() loop moves between steps: each
 * step works on a cell, a row end, the closing arrow field or an exit, and returns the next step.
 * Cells write straight into the global kalo data, so a copy taken at the start is what Escape puts
 * back. The layer count is the exception: it lives in the editor and reaches kalo on exit. The
 * table is first walked in a display pass that draws it, then walked again for input, while the
 * framework's mask items steer cursor searches and button tests.
 */
#include "programs/kalon1/kln1w.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "incl/skd_mqw.h"
#include "programs/thermal_screen/egawinf.h"
#include "programs/kalon1/kaloch.h"
#include "programs/kalon1/kln1w1.h"
#include "programs/kalon1/kln1wr.h"
#include "programs/kalon1/kln1wp.h"
#include "programs/kalon1/lmtumr.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

// Messages.
constexpr int32_t kMsgNothingToDelete = -1;
constexpr int32_t kMsgInsertOnEntryRow = -2;
constexpr int32_t kMsgBadValue = -3;
constexpr int32_t kMsgFull = -4;
constexpr int32_t kMsgNegative = -7;
constexpr int32_t kMsgNoLayers = -12;
constexpr int32_t kHelpTable = -15;
constexpr int32_t kMsgChanged = -36;
constexpr int32_t kMsgAirThickness = -38;
constexpr int32_t kHelpTablePartial = -50;
constexpr int32_t kMsgPartialKHigh = -74;
constexpr int32_t kMsgEditWithoutLayers = -94;
constexpr int32_t kMsgRangeLayer = -95;
constexpr int32_t kMsgBeyondBoundary = -111;
constexpr int32_t kMsgDiffusion = -142;
constexpr int32_t kMsgNoDiffusion = -146;
constexpr int32_t kMsgLimitInfo = -155;
constexpr int32_t kMsgMin15 = -159;
constexpr int32_t kMsgMin10 = -160;
constexpr int32_t kMsgDiffusionLow = -164;

// Masks of the input mask file.
constexpr int32_t kMaskHeadings = 13;
constexpr int32_t kMaskTexts = 14;
constexpr int32_t kMaskPicture1 = 300;
constexpr int32_t kMaskPicture2 = 301;
constexpr int32_t kMaskPicture3 = 302;

constexpr int32_t kSlot = 2;           // the screen image slot of the sub-screens
constexpr int32_t kOffset = 2;         // column offset of the result line and the diffusion columns
constexpr int32_t kResultRow = 22;
constexpr int32_t kFirstRow = 8;       // row of layer 1
constexpr int32_t kStatusRow = 25;

// Cells of a row, in input order.
enum Cell : int32_t { kText = 1, kDensity, kLambda, kThick, kResist, kDiff1, kDiff2 };
// Indexed by Cell, which starts at 1, so entry 0 belongs to no cell. The R column is 55 and the
// two diffusion columns are 62 and 71.
constexpr std::array<int32_t, 8> kCellCol{4, 8, 35, 40, 48, 55, 62, 71};
constexpr int32_t kNumberCol = 4;

struct Button {
    // line is the number of a text line in mask kMaskTexts, so that mask has to be the one loaded
    // whenever a button is drawn or tested.
    int32_t line, col, row, len, hot;
};
constexpr Button kDelete{2, 3, 22, 6, 3};
constexpr Button kInsert{1, 9, 22, 7, 2};
constexpr Button kEdit{6, 16, 22, 15, 2};
constexpr Button kUnlink{5, 31, 22, 13, 2};
constexpr Button kCatalogue{4, 44, 22, 24, 2};
constexpr Button kDiffusion{11, 68, 22, 11, 3};
constexpr Button kBoundary{12, 32, 21, 19, 5};  // line 13 while a boundary layer is given

// Four numbers of four characters each, all zero. The group in characters 14-15 then reads 0,
// which the cells take as a layer without a catalogue link, and character 12 becomes blank.
constexpr std::string_view kUnlinked = "   0   0   0   0";  // characters 12-27

// One layer as the copy keeps it.
struct Layer {
    Text<25> text;
    Text<27> code;
    std::array<float, 4> value{};
    std::array<float, 2> vapour{};
    uint8_t pattern = 0;
};

Layer get_layer(int32_t c, int32_t l) {
    Layer x;
    x.text = kalo.layer_text(c, l);
    x.code = kalo.material_code(c, l);
    // Layers and values count from 1 in kalo but from 0 in the arrays of the copy, hence the v - 1
    // here and in the other copy loops.
    for (int32_t v = 1; v <= 4; ++v) x.value[static_cast<std::size_t>(v - 1)] = kalo.layer_value(c, l, v);
    for (int32_t v = 1; v <= 2; ++v) x.vapour[static_cast<std::size_t>(v - 1)] = kalo.vapour(c, l, v);
    x.pattern = kalo.pattern(c, l);
    return x;
}

void put_layer(int32_t c, int32_t l, const Layer& x, bool with_pattern) {
    kalo.layer_text(c, l) = x.text;
    kalo.material_code(c, l) = x.code;
    for (int32_t v = 1; v <= 4; ++v) kalo.layer_value(c, l, v) = x.value[static_cast<std::size_t>(v - 1)];
    for (int32_t v = 1; v <= 2; ++v) kalo.vapour(c, l, v) = x.vapour[static_cast<std::size_t>(v - 1)];
    if (with_pattern) kalo.pattern(c, l) = x.pattern;
}

Layer empty_layer() {
    Layer x;
    // The code is the one field that is not simply blank or zero in an empty layer; it needs the
    // empty-material pattern that the cells later read and overwrite by character position.
    x.code = Text<27>(KALO::kEmptyMaterial);
    return x;
}

// What the editor may change and puts back on Escape. Every layer is kept,
// with its hatch pattern: insert and delete move the patterns with their
// layers, so the layers put back take their patterns back too.
struct EntryCopy {
    // Holds flag3, whose two-part bit says whether the two range layers below are in use.
    int32_t range_word = 0;
    std::array<int32_t, 2> range_layer{};
    int32_t n = 0;
    uint8_t options = 0;
    uint8_t boundary = 0;
    bool defined = false;
    std::array<float, 8> comp{};
    std::array<Layer, 12> layers{};
    std::array<float, 10> supplementary{};
    std::array<Text<30>, 2> texts{};
};

EntryCopy take_copy(int32_t c, int32_t n) {
    EntryCopy e;
    // The count comes in as a parameter and the rest is read from kalo, so this has to run before
    // the editor blanks the row below the last layer.
    e.range_word = kalo.flag3(c);
    e.range_layer = {kalo.zone_layer(c, 1), kalo.zone_layer(c, 2)};
    e.n = n;
    e.options = kalo.cond_flags(c);
    e.boundary = kalo.boundary_layer(c);
    e.defined = kalo.has_kind(c, KALO::kKindDefined);
    for (int32_t k = 1; k <= 8; ++k) e.comp[static_cast<std::size_t>(k - 1)] = kalo.comp_value(c, k);
    // All layer slots are kept, not just the first n, because the entry row and inserted layers
    // overwrite slots beyond the old count.
    for (int32_t l = 1; l <= KALO::kLayers; ++l) e.layers[static_cast<std::size_t>(l - 1)] = get_layer(c, l);
    for (int32_t k = 1; k <= 10; ++k) e.supplementary[static_cast<std::size_t>(k - 1)] = kalo.insert_value(c, k);
    e.texts = {kalo.comp_text(c, 1), kalo.comp_text(c, 2)};
    return e;
}

void restore_copy(int32_t c, const EntryCopy& e) {
    kalo.flag3(c) = e.range_word;
    kalo.zone_layer(c, 1) = e.range_layer[0];
    kalo.zone_layer(c, 2) = e.range_layer[1];
    kalo.layer_count(c) = e.n;
    kalo.cond_flags(c) = e.options;
    kalo.boundary_layer(c) = e.boundary;
    // Only the defined bit goes back to its old state; the other kind bits keep what they hold
    // now.
    kalo.kind_flags(c) = (kalo.kind_flags(c) & ~KALO::kKindDefined) | (e.defined ? KALO::kKindDefined : 0);
    for (int32_t k = 1; k <= 8; ++k) kalo.comp_value(c, k) = e.comp[static_cast<std::size_t>(k - 1)];
    for (int32_t l = 1; l <= KALO::kLayers; ++l) put_layer(c, l, e.layers[static_cast<std::size_t>(l - 1)], true);
    for (int32_t k = 1; k <= 10; ++k) kalo.insert_value(c, k) = e.supplementary[static_cast<std::size_t>(k - 1)];
    kalo.comp_text(c, 1) = e.texts[0];
    kalo.comp_text(c, 2) = e.texts[1];
}

// A difference equal to the tolerance still counts as no change. With 0.0001, values 0.0400 and
// 0.04005 are taken as the same.
bool differs(float a, float b, float tolerance) { return std::fabs(a - b) > tolerance; }

// True when the component differs from the copy as the Escape test counts.
bool changed_since(int32_t c, int32_t n, const EntryCopy& e) {
    // A changed count settles the question at once, so the loop below can rely on n being equal to
    // e.n and compare layer by layer. Hatch patterns and the component values are held in the copy
    // but are not compared here.
    if (n != e.n || kalo.cond_flags(c) != e.options || kalo.boundary_layer(c) != e.boundary) return true;
    for (int32_t l = 1; l <= e.n; ++l) {
        const Layer& was = e.layers[static_cast<std::size_t>(l - 1)];
        const Layer now = get_layer(c, l);
        if (!(now.text == was.text) || !(now.code == was.code)) return true;
        for (std::size_t v = 0; v < 4; ++v) {
            if (differs(now.value[v], was.value[v], 0.0001f)) return true;
        }
        for (std::size_t v = 0; v < 2; ++v) {
            if (differs(now.vapour[v], was.vapour[v], 0.001f)) return true;
        }
    }
    for (int32_t k = 1; k <= 10; ++k) {
        if (differs(kalo.insert_value(c, k), e.supplementary[static_cast<std::size_t>(k - 1)], 0.0001f)) return true;
    }
    return kalo.flag3(c) != e.range_word || kalo.zone_layer(c, 1) != e.range_layer[0] ||
           kalo.zone_layer(c, 2) != e.range_layer[1] || !(kalo.comp_text(c, 1) == e.texts[0]) ||
           !(kalo.comp_text(c, 2) == e.texts[1]);
}

// Character positions in a code count from 1. A group of 0 marks a layer with no catalogue link,
// whose density, λ and diffusion values may be typed; any other group locks λ and the diffusion
// values.
int32_t group_of(const Text<27>& code) { return material_int(code, 14, 15); }
// A '1' in character 12 takes a layer out of the air rules even if its group number is the air
// group.
bool air_layer(const Text<27>& code) { return group_of(code) == kKalochAirGroup && code(12) != '1'; }
bool air_code(const Text<27>& code, int32_t line) { return material_int(code, 16, 19) == line; }

// First argument 2 reads a mask item and 1 writes it. The editor treats a state item above 1 as a
// running search for the cursor cell, and writes 1 to end it.
int32_t mask_item(int32_t item) {
    int32_t v = 0;
    Lmgpma(2, item, v);
    return v;
}
void set_mask_item(int32_t item, int32_t v) { Lmgpma(1, item, v); }

std::string f63(float v) { return fmt_line("(F6.3)", v); }

// Steps of the editor's loop.
enum class Step { cell, row_end, endc, finish, leave, done };

// Holds the position in the table, the working layer count and the input mode for one component,
// and steps through the table until a step returns done.
class LayerEditor {
public:
    explicit LayerEditor(int32_t c) : c_(c) {}

    void run() {
        n_ = kalo.layer_count(c_);
        // The copy has to come before the next line, which empties the slot below the last layer;
        // otherwise Escape would put back the emptied slot.
        copy_ = take_copy(c_, n_);
        if (n_ < KALO::kLayers) put_layer(c_, n_ + 1, empty_layer(), true);
        // An empty table opens with its entry row already there, since there is no last layer
        // whose confirmation could open one.
        entry_open_ = n_ == 0;
        draw_screen();
        start_display_pass();
        Step step = Step::cell;
        while (step != Step::done) {
            switch (step) {
                case Step::cell: step = cell_step(); break;
                case Step::row_end: step = row_end(); break;
                case Step::endc: step = endc_step(); break;
                case Step::finish: step = finish(); break;
                case Step::leave: step = leave(); break;
                case Step::done: break;
            }
        }
    }

private:
    // ---- state ------------------------------------------------------------
    int32_t c_;
    // Working count of real layers, at most KALO::kLayers. Insert, delete and a confirmed entry
    // row change it here; kalo.layer_count receives it in exit_steps().
    int32_t n_ = 0;
    // Counts from 1. The value n_ + 1 stands for the entry row, which is not yet a layer.
    int32_t layer_ = 1;
    int32_t cell_ = kText;
    int32_t in_ = 4;          // the end code that brought the editor to the cell
    int32_t end_ = 4;         // end code of the last cell
    int32_t flag_ = 1;        // field mode: 1 display pass, 2 edit
    // True while row n_ + 1 is offered for a new layer. It has to be false when the table is full,
    // as no slot is left below the last layer.
    bool entry_open_ = false;
    int32_t return_row_ = 0;  // the row the input goes back to after an insert or delete
    int32_t wraps_ = 0;       // how often a field search ran past the end of the table
    // Set when the search was started from the arrow field on the status line; end_of_table() then
    // returns there after one pass instead of going round again.
    bool search_from_arrow_ = false;
    EntryCopy copy_;

    bool diffusion_shown() const { return (kalo.cond_flags(c_) & KALO::kCondResults) != 0; }
    bool boundary_on() const { return (kalo.cond_flags(c_) & KALO::kCondBoundary) != 0; }
    // The width of a row depends on the diffusion flag, so cell_ can lie beyond the end after the
    // columns are switched off and has to be cut back.
    int32_t last_cell() const { return diffusion_shown() ? kDiff2 : kResist; }
    // Layer 1 is on row 8, so layer 3 is on row 10.
    int32_t row_of(int32_t l) const { return kFirstRow - 1 + l; }
    Text<27>& code(int32_t l) { return kalo.material_code(c_, l); }
    float& value(int32_t l, int32_t v) { return kalo.layer_value(c_, l, v); }
    // The kind value is a float used as a flag: 1 marks a layer given by R alone, without λ and
    // thickness. lambda_cell() sets it and resist_cell() or a catalogue choice clears it.
    bool r_only(int32_t l) { return std::lround(value(l, KALO::kLvKind) + 0.1f) == 1; }
    // The entry row counts as a shown row, but the sum is capped at the table size.
    int32_t rows_shown() const { return std::min(n_ + (entry_open_ ? 1 : 0), KALO::kLayers); }

    static void read_mask(int32_t n) { rdmsk(kalo.mask_file(1), n); }
    // Gives a line of the mask read last, so every sub-screen that may load its own masks is
    // followed by a new read of kMaskTexts.
    static Text<80> line(int32_t i) { return msktxt(i); }

    // ---- screen -----------------------------------------------------------
    void button(const Button& b, bool emphasised) {
        Lmknop(b.col, b.row, b.len, line(b.line).slice(1, static_cast<std::size_t>(b.len)), b.hot, emphasised ? 1 : 0);
    }
    Button boundary_button() const {
        Button b = kBoundary;
        // Position and length stay the same in both states; the changed line number also tells
        // draw_boundary_button() to fill in the layer.
        if (boundary_on()) b.line = 13;
        return b;
    }
    void draw_boundary_button() {
        const Button b = boundary_button();
        Text<80> t = line(b.line);
        if (b.line == 13) {
            // The boundary layer goes into characters 16-17, right-aligned: layer 3 gives a blank
            // and a 3. The rest of the line is cleared so that mask text behind the number does
            // not show.
            t.set_slice(16, 17, fmt_line("(I2)", static_cast<int32_t>(kalo.boundary_layer(c_))));
            t.set_slice(18, 80, "");
        }
        Lmknop(b.col, b.row, b.len, t.slice(1, static_cast<std::size_t>(b.len)), b.hot, boundary_on() ? 1 : 0);
    }
    void draw_buttons() {
        button(kDelete, false);
        button(kInsert, false);
        button(kEdit, (kalo.flag3(c_) & KALO::kF3TwoPart) != 0);
        button(kUnlink, false);
        button(kCatalogue, false);
        button(kDiffusion, diffusion_shown());
        draw_boundary_button();
    }
    // Works from n_, so it has to be called after the count has changed, and the entry row is left
    // out of the result.
    void result_line() { Kln1wp(c_, n_, kResultRow, kOffset); }

    void draw_screen() {
        read_mask(kMaskHeadings);
        read_mask(kMaskPicture1);
        Lzeich(mskpar(1), mskpar(2));
        Lzeich(mskpar(1), mskpar(2) + 9);
        read_mask(kMaskPicture2);
        Lzeich(mskpar(1), mskpar(2) + 1);
        Lzeich(mskpar(1), mskpar(2) - 15);
        read_mask(kMaskPicture3);
        Lzeich(mskpar(1), mskpar(2) - 18);
        Lmumra(7, 3, 7, 79, 0, dostoqy(7), 0, dostoqy(7), 1, 1);
        Lmumra(21, 3, 21, 79, 0, dostoqy(7), 0, dostoqy(7), 10, 1);
        Lmtumr(3, 22, 2, 78, 1, 0);
        // Read after the picture masks, because the title, the side heading and the buttons below
        // all take their text from this mask.
        read_mask(kMaskTexts);
        Text<36> title(line(3).slice(1, 36));
        title.set_slice(35, 36, fmt_line("(I2)", c_));
        Lmtueb(4, 21, 36, title.view());
        const bool wall = kalo.has_kind(c_, KALO::kKindWall);
        const bool colder_last = kalo.side_temp(c_, 2) < kalo.side_temp(c_, 1);
        bool first = wall ? !colder_last : colder_last;
        if ((kalo.type_bits(c_) & KALO::kTypeOrder) == 0) first = !first;
        Lmprin(1, 2, 15, 6, 9, line(first ? 7 : 8).view(), 0);
        draw_buttons();
        result_line();
    }

    void start_display_pass() {
        // The editor walks the table from the first cell with the same steps as for input, but in
        // display mode, so drawing and input follow one set of rules about which cells a layer
        // has.
        flag_ = 1;
        layer_ = 1;
        cell_ = kText;
        in_ = 4;
    }

    void number_cell(int32_t l) {
        // A row shows its arrow until n_ includes it, so the number has to be drawn again once the
        // entry row becomes a layer.
        Lmprin(1, 2, kNumberCol, row_of(l), 3, l <= n_ ? fmt_line("(I3)", l) : std::string(" =>"), 1);
    }
    void show(int32_t cell, int32_t l, std::string_view text, int32_t width) {
        Lmprin(1, 2, kCellCol[static_cast<std::size_t>(cell)], row_of(l), width, text, 1);
    }
    void blank(int32_t cell, int32_t l, int32_t width) {
        Lmfill(row_of(l), kCellCol[static_cast<std::size_t>(cell)], 1, width, 2);
    }
    void show_resistance(int32_t l) {
        // R is shown as dashes until both λ and thickness are given, since the stored R has no
        // basis before that.
        const bool known = std::fabs(value(l, KALO::kLvLambda)) >= 0.001f && std::fabs(value(l, KALO::kLvThickness)) >= 0.0001f;
        show(kResist, l, known ? f63(value(l, KALO::kLvR)) : std::string("------"), 6);
    }
    // The F8.0 format ends in a decimal point, and cutting to seven characters drops it: 50 is
    // formatted as five blanks and \"50.\", and is shown as five blanks and \"50\".
    static std::string diffusion_text(float v) { return fmt_line("(F8.0)", v).substr(0, 7); }

    // Draws row l as the display pass does.
    void draw_row(int32_t l) {
        // The cells look at flag_ to tell drawing from input, so it is switched to display for
        // this row and put back afterwards. The outcomes of the cells are dropped, which leaves
        // the editor's position alone.
        const int32_t kept = flag_;
        flag_ = 1;
        number_cell(l);
        for (int32_t k = kText; k <= last_cell(); ++k) run_cell(l, k, 4);
        flag_ = kept;
    }

    // ---- cells ------------------------------------------------------------
    // The result of a cell: its end code and, when the input moves on to
    // another cell of the row, that cell.
    struct Outcome {
        int32_t end = 4;
        // 0 means no jump. Changing between λ with thickness and R alone uses it to skip cells
        // that no longer apply.
        int32_t jump = 0;
    };

    void set_help() {
        mpull.help_text = kalo.has_kind(c_, KALO::kKindPartialK) ? kHelpTablePartial : kHelpTable;
    }

    // Edits a number cell: the value confirmed with end code 0 comes back in v.
    int32_t number(int32_t cell, int32_t l, std::string_view format, float shown, float above, float& v) {
        if (cell >= kDiff1) {
            mpull.help_text = kHelpTable;
        } else {
            set_help();
        }
        // v starts as the shown value, so the caller has a defined number even when the cell is
        // left without a confirmed entry.
        v = shown;
        int32_t end = 0;
        Text<1> unused;
        const int32_t width = static_cast<int32_t>(format.size());
        Fne(kCellCol[static_cast<std::size_t>(cell)], row_of(l), width, format, shown, "N", above, "", end, flag_, v,
            unused);
        mpull.help_text = 0;
        return end;
    }
    float above(int32_t l, float current, float (*get)(int32_t, int32_t)) const {
        // Row 1 has no row above it, so its own value is offered in place of the one to take over.
        return l > 1 ? get(c_, l - 1) : current;
    }

    static float density_of(int32_t c, int32_t l) { return material_density(kalo.material_code(c, l)); }
    static float lambda_of(int32_t c, int32_t l) { return kalo.layer_value(c, l, KALO::kLvLambda); }
    // Thickness is typed and shown in centimetres but stored in metres: 0.24 is shown as 24.00.
    static float thick_of(int32_t c, int32_t l) { return kalo.layer_value(c, l, KALO::kLvThickness) * 100.0f; }
    static float r_of(int32_t c, int32_t l) { return kalo.layer_value(c, l, KALO::kLvR); }
    static float mu1_of(int32_t c, int32_t l) { return kalo.vapour(c, l, 1); }
    static float mu2_of(int32_t c, int32_t l) { return kalo.vapour(c, l, 2); }

    void changed(float before, float after) {
        // The result line is redrawn only for a real change, so stepping through cells with the
        // same values does not recalculate it.
        if (differs(before, after, 0.00001f)) result_line();
    }

    // R of layer l after its λ or d changed.
    void recompute_r(int32_t l) {
        // A layer for which Kpgren holds counts with R = 0 whatever its λ and thickness. Air
        // layers keep the fixed R they were given, and a λ near zero leaves R alone to avoid the
        // division. Otherwise 0.12 m with λ 0.04 gives R = 3.
        if (Kpgren(c_, l, n_)) {
            value(l, KALO::kLvR) = 0.0f;
        } else if (!air_layer(code(l)) && std::fabs(value(l, KALO::kLvLambda)) > 0.0001f) {
            value(l, KALO::kLvR) = value(l, KALO::kLvThickness) / value(l, KALO::kLvLambda);
        }
    }

    // in is the end code that led to this cell. A cell that takes no input hands it back
    // unchanged, so the movement goes on in the same direction, forward or backward.
    Outcome run_cell(int32_t l, int32_t cell, int32_t in) {
        switch (cell) {
            case kText: return text_cell(l);
            case kDensity: return density_cell(l, in);
            case kLambda: return lambda_cell(l, in);
            case kThick: return thick_cell(l, in);
            case kResist: return resist_cell(l, in);
            default: return diffusion_cell(l, cell, in);
        }
    }

    Outcome text_cell(int32_t l) {
        if (flag_ == 1) number_cell(l);
        set_help();
        const Text<25> current = kalo.layer_text(c_, l);
        const Text<25> take_over = l > 1 ? kalo.layer_text(c_, l - 1) : current;
        Text<25> result = current;
        int32_t end = 0;
        float unused = 0.0f;
        Fne(kCellCol[kText], row_of(l), 25, current.view(), 0.0f, "S", 0.0f, take_over.view(), end, flag_, unused,
            result);
        mpull.help_text = 0;
        // The text is stored on end code 0 alone; leaving the cell in another way keeps the old
        // one.
        if (end == 0) kalo.layer_text(c_, l) = result;
        return {end, 0};
    }

    Outcome density_cell(int32_t l, int32_t in) {
        // Air has no density, so the cell is blanked and passed over.
        if (air_layer(code(l))) {
            blank(kDensity, l, 4);
            return {in, 0};
        }
        // A bracket in the first twelve characters means the density field holds something other
        // than a plain number. In input mode it is replaced by a zero in character 7 before the
        // value is read and offered.
        if (flag_ == 2 && code(l).slice(1, 12).find('(') != std::string_view::npos) code(l).set_slice(1, 11, "      0    ");
        for (;;) {
            const float old = density_of(c_, l);
            float v = 0.0f;
            const int32_t end = number(kDensity, l, "F4.0", old, above(l, old, density_of), v);
            if (end != 0) return {end, 0};
            if (v < -0.01f) {
                Kpmeld(kMsgNegative);
                continue;
            }
            code(l).set_slice(1, 11, "");
            // The format writes the number with its point into characters 4-8, and the next line
            // blanks the point: 1200 becomes \"1200.\" and then 1200 in characters 4-7. The first
            // eleven characters are cleared first so that nothing of the old entry remains.
            code(l).set_slice(4, 8, fmt_line("(F5.0)", v));
            code(l)(8) = ' ';
            changed(old, v);
            return {0, 0};
        }
    }

    Outcome lambda_cell(int32_t l, int32_t in) {
        if (r_only(l)) {
            blank(kLambda, l, 7);
            return {in, 0};
        }
        // λ of a linked material comes from the catalogue and cannot be typed; for air the field
        // stays blank because its λ is merely worked out from the fixed R.
        if (group_of(code(l)) != 0) {
            show(kLambda, l, air_layer(code(l)) ? std::string(7, ' ') : fmt_line("(F7.3)", value(l, KALO::kLvLambda)), 7);
            return {in, 0};
        }
        for (;;) {
            const float old = value(l, KALO::kLvLambda);
            float v = 0.0f;
            const int32_t end = number(kLambda, l, "F7.3", old, above(l, old, lambda_of), v);
            if (end != 0) return {end, 0};
            if (v < -0.0001f) {
                Kpmeld(kMsgBadValue);
                continue;
            }
            value(l, KALO::kLvLambda) = v;
            // Entering zero for λ is how a layer is switched to R alone. The kind is set, the
            // thickness is dropped and the input jumps over the thickness cell straight to R.
            if (std::fabs(v) < 0.001f) {
                value(l, KALO::kLvKind) = 1.0f;
                value(l, KALO::kLvThickness) = 0.0f;
                // Fourteen columns from column 40 reach to column 53 and so clear both the λ and
                // the thickness fields.
                Lmfill(row_of(l), kCellCol[kLambda], 1, 14, 2);
                changed(old, v);
                return {0, kResist};
            }
            if (std::fabs(value(l, KALO::kLvThickness)) >= 0.0001f) {
                recompute_r(l);
                show(kResist, l, f63(value(l, KALO::kLvR)), 6);
            } else {
                show(kResist, l, "------", 6);
            }
            changed(old, v);
            return {0, 0};
        }
    }

    Outcome thick_cell(int32_t l, int32_t in) {
        if (r_only(l)) {
            blank(kThick, l, 6);
            return {in, 0};
        }
        for (;;) {
            const float old = thick_of(c_, l);
            float v = 0.0f;
            const int32_t end = number(kThick, l, "F6.2", old, above(l, old, thick_of), v);
            if (end != 0) return {end, 0};
            if (v <= 0.0f) {
                Kpmeld(kMsgBadValue);
                continue;
            }
            if (air_layer(code(l))) {
                float r = 0.0001f;
                // A ventilated air layer keeps the tiny R of 0.0001, which leaves it almost
                // without effect but not zero, so the division below still works. Other air layers
                // must be 1 to 50 cm thick.
                if (!air_code(code(l), kKalochVentilated)) {
                    if (v < 1.0f || v > 50.0f) {
                        Kpmeld(kMsgAirThickness);
                        continue;
                    }
                    // The lower R applies to layers up to 2 cm that also have the thin-air code:
                    // 1.5 cm gives 0.14, and 5 cm gives 0.17 with either code.
                    r = v <= 2.0f && air_code(code(l), kKalochThinAir) ? 0.14f : 0.17f;
                }
                value(l, KALO::kLvR) = r;
                // λ is worked backwards from the fixed R so that thickness divided by λ gives R
                // again: 0.05 m with R 0.17 gives about 0.294.
                value(l, KALO::kLvLambda) = (v / 100.0f) / r;
            }
            value(l, KALO::kLvThickness) = v / 100.0f;
            // Runs after the new thickness is stored, as R is derived from it. For an air layer it
            // changes R only when Kpgren sets it to zero.
            recompute_r(l);
            show_resistance(l);
            changed(old, v);
            return {0, 0};
        }
    }

    Outcome resist_cell(int32_t l, int32_t in) {
        // R can be typed only for a layer given by R alone; in other layers it follows from λ and
        // thickness and is just shown.
        if (!r_only(l) || Kpgren(c_, l, n_)) {
            show_resistance(l);
            return {in, 0};
        }
        for (;;) {
            const float old = value(l, KALO::kLvR);
            float v = 0.0f;
            const int32_t end = number(kResist, l, "F6.3", old, above(l, old, r_of), v);
            if (end != 0) return {end, 0};
            if (v < -0.0001f) {
                Kpmeld(kMsgBadValue);
                continue;
            }
            value(l, KALO::kLvR) = v;
            changed(old, v);
            // Zero is the way back from R alone: the kind is cleared, the thickness field is shown
            // again, and the input returns to λ. This mirrors the zero entry in lambda_cell().
            if (std::fabs(v) < 0.001f) {
                value(l, KALO::kLvKind) = 0.0f;
                show(kResist, l, "------", 6);
                show(kThick, l, fmt_line("(F6.2)", value(l, KALO::kLvThickness) * 100.0f), 6);
                return {0, kLambda};
            }
            return {0, 0};
        }
    }

    Outcome diffusion_cell(int32_t l, int32_t cell, int32_t in) {
        if (!diffusion_shown()) return {in, 0};
        const int32_t v_index = cell == kDiff1 ? 1 : 2;
        if (group_of(code(l)) != 0) {
            show(cell, l, diffusion_text(kalo.vapour(c_, l, v_index)), 7);
            return {in, 0};
        }
        for (;;) {
            const float old = kalo.vapour(c_, l, v_index);
            float v = 0.0f;
            const int32_t end = number(cell, l, "F7.0", old, above(l, old, v_index == 1 ? mu1_of : mu2_of), v);
            if (end != 0) return {end, 0};
            // Any value above zero is accepted here, but finish() asks for more than 0.99: an
            // entry of 0.5 passes this cell and is refused on completion.
            if (v <= 0.0f) {
                Kpmeld(kMsgDiffusion);
                continue;
            }
            kalo.vapour(c_, l, v_index) = v;
            return {0, 0};
        }
    }

    // ---- navigation ---------------------------------------------------------
    Step cell_step() {
        // After an insert or delete the table is drawn again from the top. When input then starts
        // at the first cell, a search for the remembered row is set up once, and clearing
        // return_row_ keeps it from starting again.
        if (flag_ == 2 && layer_ == 1 && cell_ == kText && return_row_ != 0) {
            set_mask_item(mask_item_cursor_row, return_row_);
            set_mask_item(mask_item_cursor_col, 9);
            set_mask_item(mask_item_state, 2);
            // The hot key that ran the command is used up; the search looks
            // for the cursor cell.
            skd_mqw.hot_key = 0;
            return_row_ = 0;
        }
        const Outcome o = run_cell(layer_, cell_, in_);
        end_ = o.end;
        // An ordinary end of a cell, with no search running, resets the search counters so that
        // the next search starts from zero.
        if (mask_item(mask_item_state) == 1 && flag_ == 2 && end_ != 4) {
            wraps_ = 0;
            search_from_arrow_ = false;
        }
        if (o.jump != 0) {
            cell_ = o.jump;
            // A jump follows a confirmed entry, so the target cell is entered as if from a
            // confirmation.
            in_ = 0;
            return Step::cell;
        }
        switch (end_) {
            case 1: return Step::endc;
            // Going back steps one cell to the left, and from the text cell to the last cell of
            // the layer above. In layer 1 there is nothing before it, so the input stays there.
            // Keeping 2 in in_ makes skipped cells pass the step on backwards.
            case 2:
                in_ = 2;
                if (cell_ == kText) {
                    if (layer_ > 1) {
                        --layer_;
                        cell_ = last_cell();
                    }
                    return Step::cell;
                }
                --cell_;
                return Step::cell;
            case 3: return Step::leave;
            case 5:
                layer_ = 1;
                cell_ = kText;
                in_ = 5;
                return Step::cell;
            default:
                // The code travels on through cells that take no input. A thickness confirmed with
                // 0 therefore passes the R cell as 0, and the row still ends as confirmed.
                in_ = end_;
                if (cell_ >= last_cell()) return Step::row_end;
                ++cell_;
                return Step::cell;
        }
    }

    void go_text(int32_t l) {
        layer_ = l;
        cell_ = kText;
        // Callers that need another entry code have to set in_ after this call, not before it.
        in_ = 4;
    }

    // Sets up layer n + 1 as the entry row and draws it.
    void open_entry_row() {
        // The slot must exist, so callers make sure that n_ is below KALO::kLayers. The row is
        // emptied before it is drawn.
        put_layer(c_, n_ + 1, empty_layer(), true);
        entry_open_ = true;
        draw_row(n_ + 1);
    }

    Step end_of_table() {
        if (flag_ == 2 && mask_item(mask_item_state) > 1) {
            ++wraps_;
            // The search has run off the table without finding its cell. It starts again at layer
            // 1 for the first two times and ends at the arrow on the third, which keeps it from
            // running forever; a search begun at the arrow on the status line ends on its first
            // pass.
            if ((search_from_arrow_ && mask_item(mask_item_field_row) == kStatusRow) || wraps_ > 2) {
                set_mask_item(mask_item_state, 1);
                wraps_ = 0;
                return Step::endc;
            }
            go_text(1);
            return Step::cell;
        }
        return Step::endc;
    }

    Step row_end() {
        // Buttons are tested at the end of a row and only when it was not confirmed, because a
        // confirmation means the input goes on with the next row.
        if (end_ != 0 && flag_ == 2) {
            if (const auto next = button_tests()) return *next;
        }
        if (layer_ < n_) {
            go_text(layer_ + 1);
            in_ = end_;
            return Step::cell;
        }
        if (layer_ == n_) {
            if (entry_open_) {
                go_text(n_ + 1);
                in_ = end_;
                return Step::cell;
            }
            // Confirming the last layer opens a new entry row if a slot is free. Merely passing
            // through the row does not, so moving the cursor adds nothing.
            if (end_ == 0 && n_ < KALO::kLayers && flag_ == 2) {
                open_entry_row();
                go_text(n_ + 1);
                return Step::cell;
            }
            return end_of_table();
        }
        // The entry row.
        if (end_ == 0 && flag_ == 2) {
            // A confirmed entry row becomes a layer. The count rises first, since the row number
            // and the result line are both drawn from it.
            ++n_;
            number_cell(n_);
            result_line();
            if (n_ < KALO::kLayers) {
                open_entry_row();
                go_text(n_ + 1);
                return Step::cell;
            }
            // The table is full, so no further entry row may open and the input goes to the arrow.
            entry_open_ = false;
            return Step::endc;
        }
        return end_of_table();
    }

    Step endc_step() {
        for (;;) {
            // The mode is noted before the call, because Endc is handed flag_ and the test below
            // needs the mode in which the pass ran. At the end of a display pass the input starts
            // at the first cell.
            const bool display = flag_ == 1;
            Lmclbf();
            int32_t end = 0;
            Endc(flag_, end);
            if (display) {
                go_text(1);
                in_ = 5;
                return Step::cell;
            }
            if (mask_item(mask_item_state) > 1) search_from_arrow_ = true;
            switch (end) {
                case 1: return Step::finish;
                case 2:
                    // The layer may be gone by now, for instance after a delete, so going back
                    // from the arrow lands on the last row that exists.
                    if (layer_ > n_ + (entry_open_ ? 1 : 0)) layer_ = std::max(1, n_);
                    cell_ = last_cell();
                    in_ = 2;
                    return Step::cell;
                case 3: return Step::leave;
                case 5:
                    go_text(1);
                    in_ = 5;
                    return Step::cell;
                // Other end codes are ignored and the arrow field asks again.
                default: break;
            }
        }
    }

    // ---- commands -----------------------------------------------------------
    bool hit(const Button& b) {
        int32_t code = 0, h = 0;
        const int32_t test = 2, value = 1;
        // Uses the same position, length and text line as the drawing, so kMaskTexts has to be
        // loaded here too.
        Text<80> t = line(b.line);
        Lmtein(b.col, b.row, b.len, t.slice(1, static_cast<std::size_t>(b.len)), b.hot, code, test, value, h);
        return h == 1;
    }

    // Where the editor goes on after a command of the sub-screens: the
    // arrow when the field row is the status line, else the layer's text.
    Step after_sub_screen() {
        if (mask_item(mask_item_field_row) == kStatusRow) return Step::endc;
        go_text(layer_);
        return Step::cell;
    }
    Step at_text() {
        // Ends any running search, so that the text cell is really entered and not run past. The
        // row is limited to the entry row at most.
        set_mask_item(mask_item_state, 1);
        go_text(std::min(layer_, n_ + 1));
        return Step::cell;
    }

    std::optional<Step> button_tests() {
        // With the field on the status line no layer is being pointed at, so the commands that act
        // on the current layer are not tested; diffusion, edit and boundary concern the whole
        // component and are.
        const bool on_status = mask_item(mask_item_field_row) == kStatusRow;
        if (!on_status && hit(kCatalogue)) return catalogue();
        if (hit(kDiffusion)) {
            if (!on_status) set_mask_item(mask_item_state, 1);
            return diffusion();
        }
        bool refused_edit = false;
        if (hit(kEdit)) {
            if (n_ != 0) return edit_screen();
            Kpmeld(kMsgEditWithoutLayers);
            // A refused edit skips the boundary test but not the others. If none of them is hit,
            // the input goes back to the text rather than on through the table.
            refused_edit = true;
        }
        if (!refused_edit && hit(boundary_button())) return boundary();
        if (!on_status && hit(kUnlink)) return unlink();
        if (!on_status && hit(kInsert)) {
            set_mask_item(mask_item_state, 1);
            return insert();
        }
        if (!on_status && hit(kDelete)) {
            set_mask_item(mask_item_state, 1);
            return remove();
        }
        if (refused_edit) return at_text();
        // No value means no button was hit, and row_end() carries on with the next row.
        return std::nullopt;
    }

    // The table again in a display pass; the input then goes back to the
    // row of layer l.
    Step redraw_and_return(int32_t l) {
        return_row_ = row_of(l);
        start_display_pass();
        return Step::cell;
    }

    Step insert() {
        const int32_t l = layer_;
        if (l > n_) {
            Kpmeld(kMsgInsertOnEntryRow);
            return at_text();
        }
        if (n_ == KALO::kLayers) {
            Kpmeld(kMsgFull);
            return at_text();
        }
        if ((kalo.flag3(c_) & KALO::kF3TwoPart) != 0) {
            for (int32_t k = 1; k <= 2; ++k) {
                // Range, split and boundary are kept as layer numbers and have to move with their
                // layers: a range of 2 and 4 becomes 2 and 5 after an insert at 3.
                if (kalo.zone_layer(c_, k) >= l) ++kalo.zone_layer(c_, k);
            }
        }
        if (kalo.has_kind(c_, KALO::kKindPartialK) && kalo.split_layer(c_) >= l) ++kalo.split_layer(c_);
        uint8_t& b = kalo.boundary_layer(c_);
        // Zero means no boundary layer and must stay zero; the upper test keeps the byte from
        // wrapping round.
        if (b >= l && b != 0 && b < 255) ++b;
        // Copies from the bottom up, since the other way would overwrite layers not yet moved.
        // With four layers and an insert at 2, layer 4 goes to 5, 3 to 4 and 2 to 3. Row 2 keeps
        // its contents, so the new layer starts as a copy of the old one, without its hatch
        // pattern.
        for (int32_t k = n_; k >= l; --k) put_layer(c_, k + 1, get_layer(c_, k), true);
        kalo.pattern(c_, l) = 0;
        ++n_;
        if (n_ < KALO::kLayers) {
            // The last layer has moved into the slot of the entry row, so the slot below it is
            // emptied for a new entry.
            put_layer(c_, n_ + 1, empty_layer(), true);
        } else {
            entry_open_ = false;
        }
        result_line();
        draw_boundary_button();
        return redraw_and_return(l);
    }

    Step remove() {
        const int32_t l = layer_;
        if (l > n_) {
            Kpmeld(kMsgNothingToDelete);
            return at_text();
        }
        if ((kalo.flag3(c_) & KALO::kF3TwoPart) != 0) {
            // A layer that bounds the two-part range cannot go, because the range would lose its
            // limit. Limits below the deleted layer move up by one.
            if (kalo.zone_layer(c_, 1) == l || kalo.zone_layer(c_, 2) == l) {
                Kpmeld(kMsgRangeLayer);
                return at_text();
            }
            for (int32_t k = 1; k <= 2; ++k) {
                if (kalo.zone_layer(c_, k) > l) --kalo.zone_layer(c_, k);
            }
        }
        // The test for 2 keeps the split at layer 1 or above.
        if (kalo.has_kind(c_, KALO::kKindPartialK) && kalo.split_layer(c_) >= l && kalo.split_layer(c_) >= 2) {
            --kalo.split_layer(c_);
        }
        uint8_t& b = kalo.boundary_layer(c_);
        // If the boundary layer itself is deleted, its number stays and then means the layer that
        // moves up into its place.
        if (b > l) --b;
        // Clears from the row of the last layer down to the end of the table, while n_ still holds
        // the old count; the display pass afterwards draws only the rows that remain.
        Lmfill(row_of(n_), 3, row_of(KALO::kLayers) - row_of(n_) + 1, 75, 2);
        // Copies from the top down, the opposite of insert(), so that each layer is read before it
        // is overwritten. The freed slot is then emptied and can serve as the entry row.
        for (int32_t k = l; k < n_; ++k) put_layer(c_, k, get_layer(c_, k + 1), true);
        put_layer(c_, n_, empty_layer(), true);
        Kln1wp(c_, n_ - 1, kResultRow, kOffset);
        --n_;
        // When the last layer went, the boundary moves to the new last one; with no layers left it
        // becomes 0 and the flag is switched off with it.
        if (b > n_) b = static_cast<uint8_t>(n_);
        if (b == 0) kalo.cond_flags(c_) = static_cast<uint8_t>(kalo.cond_flags(c_) & ~KALO::kCondBoundary);
        draw_boundary_button();
        if (l > n_ || n_ == KALO::kLayers - 1) {
            // The last layer went, or a full table has room again: the
            // entry row opens below the last layer.
            put_layer(c_, n_ + 1, empty_layer(), true);
            entry_open_ = true;
        }
        return redraw_and_return(l);
    }

    Step unlink() {
        const int32_t l = layer_;
        if (group_of(code(l)) == 0) return at_text();
        if (air_layer(code(l)) && std::fabs(value(l, KALO::kLvR)) >= 0.0001f) {
            // Once unlinked, λ is typed like that of any other material, so the air layer needs a
            // λ that fits its thickness and R. The code still marks it as air here, which is why
            // this comes before the link is cleared.
            value(l, KALO::kLvLambda) = value(l, KALO::kLvThickness) / value(l, KALO::kLvR);
        }
        code(l).set_slice(12, 27, kUnlinked);
        // A layer that had no density, such as air, gets a zero there so that the density cell has
        // a number to show.
        if (code(l).slice(4, 7) == std::string_view("    ")) code(l).set_slice(4, 7, "   0");
        draw_row(l);
        return at_text();
    }

    Step catalogue() {
        const int32_t l = layer_;
        int32_t exists = 0;
        const std::string name(kKalochName);
        // The catalogue file has to be found before the window is saved and drawn; a missing file
        // leaves the screen as it was.
        Openan(21, exists, static_cast<int32_t>(name.size()), name, 5, 1, 2, 0, kKalochPathIndex, 0);
        if (exists != 1) {
            Kpmeld(kKalochMissing);
            return at_text();
        }
        button(kCatalogue, true);
        savwin(kSlot);
        Lmfens(4, 3, 13, 75);
        const int32_t saved_row = mask_item(mask_item_field_row);
        const int32_t saved_col = mask_item(mask_item_field_col);
        // Kept before the choice so that take_choice() can undo it or keep the old density.
        const Layer before = get_layer(c_, l);
        int32_t c = c_, layer = l, code_back = 3;
        Kln1w1(c, layer, code_back);
        reswin(kSlot);
        read_mask(kMaskTexts);
        button(kCatalogue, false);
        // code_back is preset to 3, the code for leaving without a choice. The field position is
        // put back as well, so that the input resumes where it was.
        if (code_back == 3) {
            set_mask_item(mask_item_field_row, saved_row);
            set_mask_item(mask_item_field_col, saved_col);
            go_text(l);
            return Step::cell;
        }
        return take_choice(l, before);
    }

    // The layer after a material was chosen for it.
    Step take_choice(int32_t l, const Layer& before) {
        Text<27>& cd = code(l);
        const float d = value(l, KALO::kLvThickness);
        int32_t next = kLambda;
        if (air_layer(cd)) {
            float r = 0.0001f;
            if (!air_code(cd, kKalochVentilated)) {
                // Limits of 1 to 50 cm in metres. The entry row is exempt, as its thickness may
                // not have been typed yet; thick_cell() checks it when it is.
                if (l <= n_ && (d < 0.01f || d > 0.5f)) {
                    // Refused: the layer stays as it was before the choice.
                    put_layer(c_, l, before, true);
                    Kpmeld(kMsgAirThickness);
                    draw_row(l);
                    return at_text();
                }
                r = d <= 0.02f && air_code(cd, kKalochThinAir) ? 0.14f : 0.17f;
            }
            value(l, KALO::kLvR) = r;
            value(l, KALO::kLvLambda) = d / r;
            // Air gets the value 1 in both diffusion columns, which also meets the lower limit
            // tested in finish().
            kalo.vapour(c_, l, 1) = 1.0f;
            kalo.vapour(c_, l, 2) = 1.0f;
        } else {
            if (std::fabs(value(l, KALO::kLvLambda)) > 0.0001f) value(l, KALO::kLvR) = d / value(l, KALO::kLvLambda);
            float density = 0.0f;
            int32_t status = 0;
            Kprho(cd.slice(1, 11), density, status);
            // Status 3 sends the user to the density cell, unless the same material was chosen
            // again: then characters 12-27 are equal and the density from before is kept.
            if (status == 3 && cd.slice(12, 27) == before.code.slice(12, 27)) {
                cd.set_slice(1, 11, before.code.slice(1, 11));
            } else {
                cd.set_slice(1, 11, "");
                cd.set_slice(4, 8, fmt_line("(F5.0)", density));
                cd(8) = ' ';
                if (status == 3) next = kDensity;
            }
        }
        // A catalogue material has a λ, so a layer that was given by R alone goes back to the λ
        // and thickness form.
        if (value(l, KALO::kLvKind) > 0.5f) value(l, KALO::kLvKind) = 0.0f;
        draw_row(l);
        result_line();
        set_mask_item(mask_item_state, 1);
        layer_ = l;
        cell_ = next;
        in_ = 0;
        return Step::cell;
    }

    Step diffusion() {
        if (!diffusion_shown()) {
            if ((kalo.type_bits(c_) & KALO::type_bit(KALO::kTypes)) != 0) {
                Kpmeld(kMsgNoDiffusion);
                return at_text();
            }
            kalo.cond_flags(c_) = static_cast<uint8_t>(kalo.cond_flags(c_) | KALO::kCondResults);
            button(kDiffusion, true);
            // The columns are drawn for the entry row too, if it is open. The flag is set first,
            // because last_cell() and the cells depend on it.
            Kwpkat(c_, rows_shown(), kOffset, kFirstRow);
        } else {
            kalo.cond_flags(c_) = static_cast<uint8_t>(kalo.cond_flags(c_) & ~KALO::kCondResults);
            button(kDiffusion, false);
            Kwpblk(rows_shown(), kOffset, kFirstRow);
            const int32_t col = mask_item(mask_item_field_col);
            // A cursor standing in a column that has just gone could not be found by a search, so
            // it is moved to the text column. The current cell is cut back for the same reason.
            if (col == kCellCol[kDiff1] || col == kCellCol[kDiff2]) set_mask_item(mask_item_field_col, kCellCol[kText]);
            if (cell_ > last_cell()) cell_ = last_cell();
        }
        return after_sub_screen();
    }

    Step boundary() {
        const int32_t field_row = mask_item(mask_item_field_row);
        // The flag is switched first and then tested: if it is now on, the sub-screen asks for the
        // layer; if it is now off, the layer number is cleared.
        kalo.cond_flags(c_) = static_cast<uint8_t>(kalo.cond_flags(c_) ^ KALO::kCondBoundary);
        if (boundary_on()) {
            const uint8_t kept = kalo.boundary_layer(c_);
            savwin(kSlot);
            const int32_t saved_row = mask_item(mask_item_field_row);
            const int32_t saved_col = mask_item(mask_item_field_col);
            int32_t code_back = 3;
            Kwgrz2(c_, n_, code_back);
            reswin(kSlot);
            read_mask(kMaskTexts);
            set_mask_item(mask_item_field_row, saved_row);
            set_mask_item(mask_item_field_col, saved_col);
            // Leaving the sub-screen without a choice takes back both the flag and the layer
            // number.
            if (code_back == 3) {
                kalo.cond_flags(c_) = static_cast<uint8_t>(kalo.cond_flags(c_) & ~KALO::kCondBoundary);
                kalo.boundary_layer(c_) = kept;
            }
        } else {
            kalo.boundary_layer(c_) = 0;
        }
        draw_boundary_button();
        result_line();
        if (field_row == kStatusRow) return Step::endc;
        return at_text();
    }

    Step edit_screen() {
        const int32_t field_row = mask_item(mask_item_field_row);
        savwin(kSlot);
        Lmfens(4, 3, 20, 74);
        const int32_t saved_row = mask_item(mask_item_field_row);
        const int32_t saved_col = mask_item(mask_item_field_col);
        // The sub-screen gets copies, so the editor's component and count stay as they are. What
        // it changes in kalo is picked up by redrawing the result line and the edit button.
        int32_t c = c_, n = n_;
        Kln1wr(c, n);
        reswin(kSlot);
        read_mask(kMaskTexts);
        set_mask_item(mask_item_field_row, saved_row);
        set_mask_item(mask_item_field_col, saved_col);
        result_line();
        button(kEdit, (kalo.flag3(c_) & KALO::kF3TwoPart) != 0);
        if (field_row == kStatusRow) return Step::endc;
        return at_text();
    }

    // ---- finishing and leaving ---------------------------------------------
    void exit_steps() {
        // The working count reaches kalo here, on both ways out of the editor. The status and
        // limit given back by Kpflma are not used.
        kalo.layer_count(c_) = n_;
        float limit = 0.0f;
        int32_t status = 0;
        Kpflma(c_, kalo.comp_value(c_, KALO::kMass), status, limit, n_, 0);
        if (kalo.climate(c_, 1) != kalo.climate(c_, 2)) Kpluft(c_);
    }

    Step back_to_table() {
        set_mask_item(mask_item_state, 1);
        // Returns to a real layer, never to the entry row; with no layers it settles on row 1.
        go_text(std::clamp(layer_, 1, std::max(1, n_)));
        return Step::cell;
    }

    Step finish() {
        // The checks run one after another, and a refusal returns to the arrow with the table
        // still open. R values are set to zero only at the very end, so a user sent back finds the
        // entries as typed.
        if (n_ == 0) {
            Kpmeld(kMsgNoLayers);
            return Step::endc;
        }
        int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0, status = 0;
        Kln1kd(c_, n_, a1, a2, b1, b2, status);
        if (status != 0) {
            Kpmeld(status);
            return Step::endc;
        }
        for (int32_t l = 1; l <= n_; ++l) {
            if (code(l)(12) == '1') continue;
            const int32_t m = material_int(code(l), 24, 27);
            const float d = value(l, KALO::kLvThickness);
            int32_t msg = 0;
            // The limits lie just under 15 mm and 10 mm, so that a thickness of exactly 0.015 or
            // 0.01 m is not refused because of float rounding.
            if ((m == 340 || m == 341) && d <= 0.014999f) msg = kMsgMin15;
            if ((m == 345 || m == 346) && d <= 0.00999f) msg = kMsgMin10;
            if (msg != 0) {
                Kpmeld(msg);
                return Step::endc;
            }
        }
        if (diffusion_shown()) {
            for (int32_t l = 1; l <= n_; ++l) {
                if (kalo.vapour(c_, l, 1) <= 0.99f || kalo.vapour(c_, l, 2) <= 0.99f) {
                    Kpmeld(kMsgDiffusionLow);
                    return Step::endc;
                }
            }
        }
        if ((kalo.flag3(c_) & KALO::kF3TwoPart) != 0) {
            // The two range layers may be stored in either order, so they are sorted first. Every
            // layer between them needs λ and thickness, which a layer given by R alone lacks.
            const int32_t z1 = std::min(kalo.zone_layer(c_, 1), kalo.zone_layer(c_, 2));
            const int32_t z2 = std::max(kalo.zone_layer(c_, 1), kalo.zone_layer(c_, 2));
            for (int32_t l = std::max(z1, 1); l <= std::min(z2, n_); ++l) {
                if (r_only(l)) {
                    Kpmeld(kMsgRAloneInZone);
                    return Step::endc;
                }
            }
        }
        permitted_k_messages();
        // a1 = 0 means there is no such range. The message appears once, at the first layer in it
        // that still has an R, and does not stop the finish.
        if (a1 != 0) {
            for (int32_t l = std::max(a1, 1); l <= std::min(a2, n_); ++l) {
                if (std::fabs(value(l, KALO::kLvR)) > 0.0001f) {
                    Kpmeld(kMsgBeyondBoundary);
                    break;
                }
            }
        }
        if (kalo.has_kind(c_, KALO::kKindPartialK)) {
            savwin(kSlot);
            int32_t code_back = 3;
            Kln1w2(c_, n_, code_back);
            reswin(kSlot);
            read_mask(kMaskTexts);
            if (code_back == 3) return back_to_table();
            const float partial = kln1w_partial_k(c_, n_, a1, a2, b1, b2);
            kalo.comp_value(c_, KALO::kValue5) = partial;
            // A value above 0.35 brings a message but is stored all the same.
            if (partial > 0.35f) Kpmeld(kMsgPartialKHigh);
        }
        // Done after the last way back to the table, because it overwrites the R values of these
        // layers for good.
        if (a1 != 0) {
            for (int32_t l = std::max(a1, 1); l <= std::min(a2, n_); ++l) value(l, KALO::kLvR) = 0.0f;
        }
        kalo.kind_flags(c_) |= KALO::kKindDefined;
        exit_steps();
        return Step::done;
    }

    void permitted_k_messages() {
        const bool bit11 = (kalo.type_bits(c_) & KALO::type_bit(KALO::kTypes)) != 0;
        const bool by_rule = !bit11 && (kalo.word(KALO::kWordSimplified) == 1 || kalo.word(KALO::kWordAlteration) == 1);
        if (by_rule) {
            const int32_t kept = kalo.layer_count(c_);
            // The working count is lent to kalo for this call and the stored one put back, as the
            // editor has not been left yet. In this branch any status gives the same information
            // message.
            kalo.layer_count(c_) = n_;
            const PermittedK p = kln1w_permitted_k(c_, n_);
            kalo.layer_count(c_) = kept;
            if (p.status != 0) Kpmeld(kMsgLimitInfo);
            return;
        }
        const PermittedK p = kln1w_permitted_k(c_, n_);
        if (p.status == kMsgMinInsulation) {
            std::string t = fmt_line("(F5.3)", p.k);
            // The first value takes characters 1-5, the padding runs to 26, and the component's
            // own k follows in 27-31.
            t.resize(26, ' ');
            t += fmt_line("(F5.3)", kalo.comp_value(c_, KALO::kK));
            Kpzeil(kMsgMinInsulation, 24, 22, static_cast<int32_t>(t.size()), t);
        } else if (p.status != 0) {
            Kpmeld(p.status);
        }
    }

    Step leave() {
        // Runs before the question, so the data is complete if it is kept; when the changes are
        // dropped, restore_copy() afterwards overwrites the count and the values held in the copy.
        exit_steps();
        if (copy_.n == 0 && n_ == 0) return Step::done;
        if (!changed_since(c_, n_, copy_)) return Step::done;
        Lmpaco(0);
        // A yes puts the copy back and leaves. Otherwise editing goes on at the arrow, and flag_
        // is set to input mode in case Escape came during a display pass.
        if (Kpjane(15, 17, 5, 45, kMsgChanged)) {
            restore_copy(c_, copy_);
            return Step::done;
        }
        Lmpaco(1);
        flag_ = 2;
        return Step::endc;
    }
};

}  // namespace

float kln1w_partial_k(int32_t c, int32_t n, int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
    if (!KALO::valid_component(c) || n < 1 || n > KALO::kLayers) return 0.0f;
    const int32_t split = std::clamp(kalo.split_layer(c), 0, n);
    // Equal temperatures count as the second part, and a wall turns the choice round. With 20 on
    // side 1 and -10 on side 2 this is the first part, or for a wall the second.
    bool second = kalo.side_temp(c, 2) >= kalo.side_temp(c, 1);
    if (kalo.has_kind(c, KALO::kKindWall)) second = !second;
    const int32_t from = second ? split + 1 : 1;
    const int32_t to = second ? n : split;
    // A lower limit of 0 marks an unused range, which contains no layer.
    auto inside = [](int32_t l, int32_t lo, int32_t hi) { return lo != 0 && l >= lo && l <= hi; };
    float sum = kalo.comp_value(c, KALO::kRse);
    for (int32_t l = from; l <= to; ++l) {
        if (inside(l, a1, a2) || inside(l, b1, b2)) continue;
        sum += kalo.layer_value(c, l, KALO::kLvR);
    }
    return sum < 0.0001f ? 0.0f : 1.0f / sum;
}

void Kln1w(int32_t& c) {
    // The component and the count are used as indexes into fixed tables throughout the editor, so
    // both are checked before it is built; bad data gives a message and changes nothing.
    if (!KALO::valid_component(c) || kalo.layer_count(c) < 0 || kalo.layer_count(c) > KALO::kLayers) {
        Kpmeld(kMsgBadData);
        return;
    }
    LayerEditor editor(c);
    editor.run();
}
