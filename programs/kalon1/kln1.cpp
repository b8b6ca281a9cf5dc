// The component list (see kln1.h).
#include "programs/kalon1/kln1.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "framework/files/layout.h"
#include "framework/input/fne.h"
#include "framework/input/lmhelp.h"
#include "framework/input/lmpull.h"
#include "framework/input/qwpump.h"
#include "framework/input/tabelle.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "programs/thermal_screen/egawinf.h"
#include "programs/thermal/kdbase.h"
#include "programs/kalon1/kln1d.h"
#include "programs/kalon1/kln1f.h"
#include "programs/kalon1/kln1h1.h"
#include "programs/kalon1/kln1w.h"
#include "programs/kalon1/kln1z.h"
#include "programs/kalon1/lmtumr.h"
#include "programs/thermal_screen/rdpull.h"
#include "programs/thermal/kln1rows.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/kln1tp.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/screen_hooks.h"

namespace {

constexpr int32_t kMaskTable = 10;
constexpr int32_t kMaskPictureMiddle = 6;
constexpr int32_t kMaskPictureSides = 5;
constexpr int32_t kMaskList = 11;
constexpr int32_t kImageSlot = 1;
// Completing the new row can fill the list to 49; insert_row stops one earlier, because it also
// keeps a place for the new row.
constexpr int32_t kMaxComponents = 49;

// Flag word 1.
constexpr int32_t kDefined = KALO::kKindDefined;
constexpr int32_t kWall = KALO::kKindWall;
constexpr int32_t kCeiling = KALO::kKindCeiling;
constexpr int32_t kWindow = KALO::kKindWindow;
constexpr int32_t kKinds = kWall | kCeiling | kWindow;
constexpr int32_t kWithoutLayers = KALO::kKindNoLayers;
constexpr int32_t kPartial = KALO::kKindPartialK;
// Flag word 2: type bits 2..11.
constexpr int32_t kTypeMask = 0xFFC;
// A bit number, to be passed to type_bit or compared with type_of, whereas kBit11 below is a ready
// mask (1 << 11).
constexpr int32_t kTransparentBit = 6;
constexpr int32_t kBit11 = 0x800;

// Messages.
constexpr int32_t kMsgNewRowDelete = -1;
constexpr int32_t kMsgInsertPlace = -2;
constexpr int32_t kMsgNotAbove0 = -3;
constexpr int32_t kMsgListFull = -4;
constexpr int32_t kMsgBelow0 = -7;
constexpr int32_t kMsgNotDefinedStore = -17;
constexpr int32_t kMsgName = -18;
constexpr int32_t kMsgUsed = -39;
constexpr int32_t kMsgWindowNoLayers = -40;
constexpr int32_t kMsgStoreNoLayers = -41;
constexpr int32_t kMsgTypeUsed = -44;
constexpr int32_t kMsgBlankName = -56;
constexpr int32_t kMsgDropBuildUp = -66;
constexpr int32_t kMsgStored = -67;
constexpr int32_t kMsgPartialHigh = -74;
constexpr int32_t kMsgDropWindow = -115;
constexpr int32_t kMsgBit11NoLayers = -119;
constexpr int32_t kMsgBit11K = -144;
constexpr int32_t kMsgDropEnvelope = -147;
// Help entries of the fields.
constexpr int32_t kHelpName = -9;
constexpr int32_t kHelpType = -77;
constexpr int32_t kHelpTypeLow = -24;
constexpr int32_t kHelpValue = -52;
constexpr int32_t kHelpMass = -120;
constexpr int32_t kHelpPartial = -76;

// Returns a reference, so assigning to W(...) changes the header word itself.
int32_t& W(int32_t k) { return kalo.word(k); }
// The clamp keeps a header word outside 0 to 49 from driving the row loops past the list. Code
// that changes the number writes the word, not this copy.
int32_t count() { return std::clamp(W(KALO::kWordComponents), 0, kMaxComponents); }
bool has(int32_t c, int32_t bits) { return (kalo.kind_flags(c) & bits) != 0; }
bool window(int32_t c) { return has(c, kWindow); }
bool without_layers(int32_t c) { return has(c, kWithoutLayers); }
bool defined(int32_t c) { return has(c, kDefined); }
bool type_bit(int32_t c, int32_t k) { return (kalo.type_bits(c) & (1 << k)) != 0; }
// The highest type bit 2..11 of row c, 0 for none.
int32_t type_of(int32_t c) {
    for (int32_t k = 11; k >= 2; --k) {
        if (type_bit(c, k)) return k;
    }
    return 0;
}
float& value(int32_t c, int32_t k) { return kalo.comp_value(c, k); }

int32_t length_of(std::string_view t) { return static_cast<int32_t>(t.size()); }
void put(int32_t fg, int32_t bg, int32_t col, int32_t row, std::string_view text) {
    Lmprin(fg, bg, col, row, length_of(text), text, 0);
}
// cells must not be negative: the cast would turn it into a huge string length.
void blank(int32_t col, int32_t row, int32_t cells) { put(1, 2, col, row, std::string(static_cast<std::size_t>(cells), ' ')); }
std::string f(std::string_view format, float v) { return fmt_line(format, v); }

// The pull-down of a field is taken off the screen and is no longer wanted
// by the next field.
void close_list() {
    if (mpull.drawn == 1) Lmpula(0);
    Lmpull();
    mpull.list_size = 0;
    mpull.requested_kind = 0;
}

// A 4-character slot i of a text line (a slot is whole when its 4th character is blank).
std::string slot(const Text<80>& line, int32_t i, int32_t width) {
    const std::size_t from = static_cast<std::size_t>((i - 1) * width);
    const std::string_view v = line.view();
    if (from >= v.size()) return std::string(static_cast<std::size_t>(width), ' ');
    std::string s(v.substr(from, static_cast<std::size_t>(width)));
    s.resize(static_cast<std::size_t>(width), ' ');
    return s;
}

// The sub-screens are called through this table so that they can be replaced one by one. The list
// tests an entry before calling it, and an empty one is skipped; a skipped store counts as
// success.
Kln1Screens default_screens() {
    Kln1Screens s;
    s.layers = [](int32_t c) { Kln1w(c); };
    s.window = [](int32_t c) { Kln1f(c); };
    s.sketch = [](int32_t c) { return Kln1z(c); };
    s.condensation = [](int32_t c) { Kln1tp(c); };
    s.open_choice = [](int32_t kind, int32_t mode, int32_t& status) { Kdopen(kind, mode, status); };
    s.choose = [](int32_t c) { Kln1d(c); };
    s.store = [](int32_t kind, int32_t c) {
        // The folder is asked for at the moment of storing, not when the table is built, so a
        // folder changed in between is used.
        return append_component(kalon1_database_folder(), static_cast<ComponentKind>(kind), c);
    };
    // Leaving the list forward: the whole-list check (a refusal shows the
    // list again), then the window means, the window quota under the
    // simplified method and the window flags of an alteration.
    s.check_list = [] {
        int32_t r = 0;
        Kln1h1(r);
        // Just the result 1 counts as a refusal; run() then goes back to the list instead of
        // leaving it.
        return r == 1 ? 1 : 0;
    };
    s.window_means = [] { Fenmit(); };
    s.window_quota = [] { Fenqot(); };
    s.window_flags = [] { Fenflg(); };
    return s;
}

// Where the list goes after a row.
enum class Next { dispatch, buttons, main_loop, row_again, leave };

// The state of one visit to the list. run() asks tabelle for the row, run_row() takes it through
// its eight fields, end_of_row() decides whether a new row is completed or the buttons are asked,
// and the resulting code goes back to tabelle. Nearly all methods work on row c_ at screen line
// s_, so both must be right before one is called, and a method that moves c_ has to put it back.
class ComponentList {
public:
    void run(int32_t& code);

private:
    // ---- set-up and drawing -------------------------------------------------
    bool set_up();
    void draw_buttons();
    void draw_option_buttons();
    // The label is the first len characters of a text of the mask read last, so the list mask has
    // to be the current one.
    void button(int32_t text, int32_t col, int32_t row, int32_t len, int32_t hot, int32_t emph) const {
        Lmknop(col, row, len, msktxt(text).slice(1, static_cast<std::size_t>(len)), hot, emph);
    }
    // Asks whether the key or click just made belongs to a button. Text, place, length and hot
    // letter must be the same as in the button() call that drew it, or the button on the screen
    // and the one that answers drift apart.
    bool hit(int32_t text, int32_t col, int32_t row, int32_t len, int32_t hot) const {
        int32_t code = 0, h = 0;
        const int32_t one = 1;
        Lmtein(col, row, len, msktxt(text).slice(1, static_cast<std::size_t>(len)), hot, code, mode_, one, h);
        return h == 1;
    }
    // Field columns are offsets from the left edge of the table, so the table can move with the
    // mask parameters.
    int32_t col(int32_t offset) const { return left_ + offset; }
    void label() const;
    void detail_button(int32_t emph) const { button(6, 71, s_, 6, 2, emph); }
    void show_row();
    void show_r() const;
    void show_mass() const;
    void show_k() const;
    void show_flag() const;
    void show_partial() const;
    void show_type() const;
    void show_sub_kind() const;
    void heading() const { Khkleg(c_, top_, left_); }
    // The line in front of the sub-kind column.
    void separator() const { Lmumra(s_, col(35), s_, col(35), -4, -7, -4, 7, 5, 1); }
    std::string type_text() const;

    // ---- the row ------------------------------------------------------------
    Next run_row(int32_t first_field, int32_t& code);
    int32_t field(int32_t n, bool& shown);
    int32_t name_field();
    int32_t type_field();
    int32_t sub_kind_field();
    int32_t r_field(bool& shown);
    int32_t mass_field(bool& shown);
    int32_t k_field(bool& shown);
    int32_t flag_field(bool& shown);
    int32_t partial_field(bool& shown);
    int32_t number(int32_t column, int32_t len, std::string_view format, float v, float reset, float& result);
    Next end_of_row(int32_t code, int32_t& field);
    Next complete_new_row(int32_t& field);
    void take_restore_values();
    void new_type(int32_t old_type, int32_t old_flags1, int32_t old_flags2, bool& again);
    void drop_build_up();
    void partial_k_from_layers();
    bool type_allowed_by_envelope(int32_t old_type, int32_t new_type) const;

    // ---- the buttons --------------------------------------------------------
    Next buttons(int32_t& code);
    // put_back: the field position of before is put back afterwards.
    void detail(bool put_back = true);
    bool temperature();
    bool method(int32_t which);
    void choose();
    void store();
    Next sketch_or_condensation(bool condensation);
    Next toggle_without_layers();
    Next delete_row();
    Next insert_row();
    // Pairs with put_position around a sub-screen, which moves the input position for its own
    // fields.
    void keep_position() {
        Lmgpma(0, mask_item_field_row, saved_row_);
        Lmgpma(0, mask_item_field_col, saved_col_);
    }
    // The sub-screen may have changed the kind of the row, so the kept column need not be a field
    // any more; the name field at offset 5 exists in every row and takes its place.
    void put_position() { Khcurs(saved_row_, valid_column(saved_col_) ? saved_col_ : col(5)); }
    bool valid_column(int32_t column) const;
    // Used when fields from the given offset on have just been blanked: an input position at or
    // right of it would stand on no field, so it goes to the name. A position further left stays.
    void to_name_column_from(int32_t from_offset) {
        int32_t k = 0;
        Lmgpma(0, mask_item_field_col, k);
        if (k >= col(from_offset)) {
            int32_t v = col(5);
            Lmgpma(1, mask_item_field_col, v);
        }
    }
    // The image brings back the screen, not the texts: the list mask is read again because the
    // labels, the type names and the sub-kind names are looked up in it with msktxt.
    void sub_screen_restored() {
        reswin(kImageSlot);
        rdmsk(kalo.mask_file(1), kMaskList);
    }
    // tabelle takes its arguments by reference and may write to them, as run() relies on; the
    // copies keep a mere change of the row count from moving the current row.
    void table_count(int32_t operation, int32_t rows) {
        int32_t line = rows, row = s_, state = mode_, key = key_;
        tabelle(operation, line, row, state, key);
    }

    // bottom_ is the line of the buttons, the first one below the table; the last table row is
    // bottom_ - 1.
    int32_t left_ = 1, top_ = 1, bottom_ = 2, width_ = 1, visible_ = 1;
    // c_ is the component number and s_ the screen line it stands on. In mode_ 1 the fields run
    // without pull-down lists and without the buttons after the last field; key_ is the last
    // result of tabelle.
    int32_t c_ = 1, s_ = 1, mode_ = 1, key_ = 4;
    // new_state_ 0: the row after the last component is closed and shown blank; 2: it is being
    // filled in; 1: it stays open but the fields run with lists and buttons. option_state_ is
    // handed to the option routines and read by the sub-kind field.
    int32_t new_state_ = 0, option_state_ = 0;
    // Set once a method was switched; the mass and flag fields then redraw themselves before
    // input, since their cells may still show the state before the switch.
    bool options_changed_ = false;
    // The values a field restores.
    float reset_r_ = 0.0f, reset_mass_ = 0.0f, reset_k_ = 0.0f;
    std::string reset_type_;
    int32_t saved_row_ = 0, saved_col_ = 0;
};

// ---- set-up ---------------------------------------------------------------------

bool ComponentList::set_up() {
    Eas();
    mode_ = 1;
    // An empty list has no row to stand on, so it starts inside the new row.
    new_state_ = count() == 0 ? 2 : 0;
    option_state_ = 0;
    const Text<12>& file = kalo.mask_file(1);
    if (rdmsk(file, kMaskTable) != rdmsk_ok) return false;
    // The parameters belong to the mask just read and have to be fetched before the next rdmsk. Of
    // parameter 5 the last two digits count: 315 would give 15 rows.
    const int32_t p1 = mskpar(1), p3 = mskpar(3), p4 = mskpar(4), p5 = mskpar(5) % 100;
    // The table keeps above the option rows (T + p5 <= 21) and inside the
    // grid (L + W <= 79), whatever the mask says.
    left_ = std::clamp(mskpar(2), 1, 21);
    top_ = std::clamp(p1 + p3 + 2, 5, 20);
    // The limits here depend on those above: with top_ at its highest value 20 one row is left, so
    // the upper bound does not fall below the lower one, which std::clamp requires. The same holds
    // for the width, where left_ 21 leaves exactly 58.
    visible_ = std::clamp(p5, 1, 21 - top_);
    bottom_ = top_ + visible_;
    width_ = std::clamp(p4 - 3, 58, 79 - left_);
    // One row more than there are components, for the new row, but not beyond 49: a full list has
    // none.
    int32_t rows = std::min(count() + 1, kMaxComponents), row = 0, state = 0;
    tabelle(0, rows, row, state, key_);
    c_ = 1;
    if (rdmsk(file, kMaskPictureMiddle) == rdmsk_ok) Lzeich(4, 48);
    if (rdmsk(file, kMaskPictureSides) == rdmsk_ok) {
        Lzeich(4, 42);
        Lzeich(4, 54);
    }
    if (rdmsk(file, kMaskList) != rdmsk_ok) return false;
    heading();
    Khdef();
    draw_buttons();
    draw_option_buttons();
    return true;
}

// buttons() repeats these columns, lengths and hot letters; a change here has to be made there
// too.
void ComponentList::draw_buttons() {
    const int32_t b = bottom_, l = left_, w = width_;
    button(1, l + 6, b, 5, 2, 0);
    button(2, l + 1, b, 5, 3, 0);
    button(7, l + 11, b, 8, 2, 0);
    button(11, l + w - 57, b, 13, 9, 0);
    button(10, l + w - 44, b, 14, 11, 0);
    button(9, l + w - 30, b, 15, 9, 0);
    button(20, l + w - 15, b, 16, 10, 0);
}

// The hot letter of a button depends on the options, for example button 15 uses position 1 under
// the simplified method and 3 otherwise. temperature() and method() work out the same positions,
// so the three must agree. After a change of these header words the row has to be drawn again.
void ComponentList::draw_option_buttons() {
    const int32_t w13 = W(KALO::kWordNormalTemps), w23 = W(KALO::kWordSimplified), w24 = W(KALO::kWordAlteration);
    button(14, 2, 22, 19, 13, w13 == 1 ? 1 : 0);
    button(15, 21, 22, 19, w23 == 1 ? 1 : 3, w13 == 0 ? 1 : 0);
    button(21, 40, 22, 20, w13 == 1 && w24 == 0 ? 2 : 1, w23);
    button(22, 60, 22, 20, 2 - std::clamp(w23, 0, 1), w24);
    Khknop();
}

// ---- display of a row -----------------------------------------------------------

void ComponentList::label() const {
    if (c_ > count()) {
        put(1, 2, col(1), s_, " =>");
    } else {
        put(1, 2, col(1), s_, fmt_line("(I3)", c_));
    }
}

// Type bits start at 2 and slots at 1, so bit k is found in slot k - 1: bit 2 in the first, bit 11
// in the tenth. type_field reverses this with j + 1. The seventh character of a slot separates it
// from the next and is cut off.
std::string ComponentList::type_text() const {
    const int32_t k = type_of(c_);
    if (k == 0) return std::string(6, ' ');
    const Text<80> line = msktxt(kalo.normal_temps() ? 17 : 16);
    return slot(line, k - 1, 7).substr(0, 6);
}

void ComponentList::show_type() const { put(1, 2, col(29), s_, type_text()); }

void ComponentList::show_sub_kind() const {
    const int32_t sk = kalo.sub_kind(c_);
    if (sk == 0) {
        blank(col(35), s_, 3);
        return;
    }
    std::string text;
    if (sk >= 41 && sk <= 44) {
        // The four window sub-kinds 41 to 44 take slots 13 to 16. Without either of the two
        // methods the text is empty, and the resize below turns it into three blanks that wipe the
        // cells.
        text = W(KALO::kWordSimplified) == 1 || W(KALO::kWordAlteration) == 1 ? slot(msktxt(19), sk - 28, 4) : "";
    } else if (sk < 41) {
        const bool altered = W(KALO::kWordAlteration) == 1 && type_bit(c_, 2);
        // Sub-kinds count in tens and the slots run on, so eight are taken off per ten: 2 stays
        // slot 2, 11 becomes 3, 21 becomes 5 and 31 becomes 7. slot_of in sub_kind_field must give
        // the same places.
        text = slot(msktxt(altered ? 23 : 19), sk - 8 * (sk / 10), 4);
    }
    text.resize(3, ' ');
    put(1, 2, col(35), s_, text);
}

// Three cases: blank where the row has no R, dashes while a row with layers has no build-up yet,
// otherwise the number. The second colour pair marks a value that can be typed, here and in the
// mass and k columns.
void ComponentList::show_r() const {
    if (window(c_) || Khbit11(c_)) {
        blank(col(43), s_, 6);
    } else if (!defined(c_) && !without_layers(c_)) {
        put(1, 2, col(43), s_, "------");
    } else {
        put(without_layers(c_) ? 6 : 1, without_layers(c_) ? 5 : 2, col(43), s_, f("(F6.3)", value(c_, KALO::kR)));
    }
}

void ComponentList::show_mass() const {
    int32_t column = 0;
    // Khmtst answers with column 0 when the row shows no mass under the present options;
    // mass_field and valid_column ask the same question, so that display and input agree.
    Khmtst(c_, column);
    if (column == 0) {
        blank(col(55), s_, 6);
        return;
    }
    put(without_layers(c_) ? 6 : 1, without_layers(c_) ? 5 : 2, col(55), s_, f("(F6.1)", value(c_, KALO::kMass)));
}

void ComponentList::show_k() const {
    // Has to come before the value is read below, since a window row takes its k from the stored
    // value and not from Khkwer.
    if (type_bit(c_, kTransparentBit)) Kpkeq(c_);
    if (!defined(c_) && !without_layers(c_) && !Khbit11(c_)) {
        put(1, 2, col(62), s_, "-----");
        return;
    }
    const float k = window(c_) || Khbit11(c_) ? value(c_, KALO::kK) : Khkwer(c_);
    const bool editable = without_layers(c_) || Khbit11(c_);
    put(editable ? 6 : 1, editable ? 5 : 2, col(62), s_, f("(F5.3)", k));
}

void ComponentList::show_flag() const {
    if (window(c_) || Khbit11(c_) || Kpbit11(c_) || W(KALO::kWordAlteration) != 0) {
        blank(col(68), s_, 1);
        return;
    }
    // Text 3 holds the yes letter as its first character and the no letter as its third.
    const Text<80> yes_no = msktxt(3);
    put(6, 5, col(68), s_, has(c_, kPartial) ? yes_no.slice(1, 1) : yes_no.slice(3, 3));
}

// The partial k of a row without layers; a row with layers has its detail
// button in these cells.
void ComponentList::show_partial() const {
    if (without_layers(c_) && has(c_, kPartial) && !Khbit11(c_)) {
        put(6, 5, col(71), s_, f("(F5.3)", value(c_, KALO::kValue5)));
    } else if (without_layers(c_) || Khbit11(c_)) {
        blank(col(70), s_, 7);
    }
}

// Draws the whole row from the data, for use after a sub-screen whose saved image still shows the
// old values.
void ComponentList::show_row() {
    label();
    put(6, 5, col(5), s_, kalo.comp_name(c_).view());
    show_type();
    show_sub_kind();
    Khrzei(s_, c_, left_);
    if (window(c_)) {
        // These 31 cells run from offset 38 to 68 and include the k column at 62, so show_k has to
        // come after the blanking.
        blank(col(38), s_, 31);
    } else {
        show_flag();
        show_r();
        show_mass();
    }
    show_k();
    show_partial();
    if (!without_layers(c_) && !Khbit11(c_)) detail_button(defined(c_) ? 1 : 0);
}

// ---- the fields -----------------------------------------------------------------

void ComponentList::take_restore_values() {
    const int32_t from = c_ == 1 ? 1 : c_ - 1;
    reset_r_ = value(from, KALO::kR);
    reset_mass_ = value(from, KALO::kMass);
    reset_k_ = value(from, KALO::kK);
    const int32_t keep = c_;
    // type_text reads c_, so the current row is moved for one call and put back at once.
    c_ = from;
    reset_type_ = type_text();
    c_ = keep;
}

// Returns the code of Fne and leaves the number in result, which starts as the old value. The
// callers store it after code 0 and their range checks; on another code the data stay as they
// were.
int32_t ComponentList::number(int32_t column, int32_t len, std::string_view format, float v, float reset,
                              float& result) {
    int32_t code = 0;
    Text<8> unused;
    result = v;
    Fne(column, s_, len, format, v, "N", reset, "", code, mode_, result, unused);
    return code;
}

// The text typed is stored after code 0 if it is not blank; a blank name is reported and asked
// again. Leaving the field with another code skips this test, so a row can be left with a blank
// name, which store() checks for itself.
int32_t ComponentList::name_field() {
    for (;;) {
        mpull.help_text = kHelpName;
        const Text<23> old = kalo.comp_name(c_);
        Text<23> text = old;
        int32_t code = 0;
        float unused = 0.0f;
        const int32_t from = c_ == 1 ? 1 : c_ - 1;
        Fne(col(5), s_, 23, old.view(), 0.0f, "S", 0.0f, kalo.comp_name(from).view(), code, mode_, unused, text);
        if (code != 0) return code;
        if (text.view().find_first_not_of(' ') == std::string_view::npos) {
            Kpmeld(kMsgBlankName);
            continue;
        }
        kalo.comp_name(c_) = text;
        return code;
    }
}

// A component used by a surface or a facade may change just between types that Khtypv accepts as a
// pair; one such use is enough to refuse the change.
bool ComponentList::type_allowed_by_envelope(int32_t old_type, int32_t new_type) const {
    // The facade rows count while there are surfaces: method() sets the number of surfaces to 0
    // but leaves the facade rows behind, and these must not block a change of type.
    if (W(KALO::kWordSurfaces) > 0) {
        const int32_t surfaces = std::clamp(W(KALO::kWordSurfaces), 0, KALO::kSurfaces);
        for (int32_t i = 1; i <= surfaces; ++i) {
            if (kalo.surf_word(i, KALO::kSurfComponent) == c_ && !Khtypv(old_type, new_type)) return false;
        }
        const int32_t facades = std::clamp(W(KALO::kWordFacades), 0, KALO::kFacades);
        for (int32_t i = 1; i <= facades; ++i) {
            if (kalo.facade_int(i, 1) == c_ && !Khtypv(old_type, new_type)) return false;
        }
    }
    return true;
}

// Empties the build-up after a change to a type that cannot keep it, in the data and on the screen
// together. The new type must already be stored, because it decides which columns are blanked or
// get dashes. The row is left undefined, with the exception of the Khbit11 rows.
void ComponentList::drop_build_up() {
    const int32_t c = c_;
    const bool transparent = type_bit(c, kTransparentBit);
    const bool bit11 = Khbit11(c);
    kalo.kind_flags(c) &= ~(kDefined | kPartial);
    kalo.flag3(c) &= ~KALO::kF3TwoPart;
    if (!bit11) detail_button(0);
    if (!transparent && !bit11) put(1, 2, col(43), s_, "------");
    put(1, 2, col(62), s_, "-----");
    if (!transparent && !bit11) {
        if (!Kpbit11(c)) put(6, 5, col(68), s_, msktxt(3).slice(3, 3));
        value(c, KALO::kMass) = 0.0f;
        show_mass();
    }
    kalo.material_code(c, 1) = Text<27>(KALO::kEmptyMaterial);
    if (transparent) value(c, KALO::kK) = 0.0f;
    // With the count at 0 the further layers no longer belong to the row, so just the first one is
    // cleared by hand.
    kalo.layer_count(c) = 0;
    kalo.layer_text(c, 1) = Text<25>();
    // Such a row has no layers to enter: it counts as defined at once and starts with k = 2.0, the
    // highest value k_field accepts for it.
    if (bit11) {
        kalo.kind_flags(c) |= kDefined;
        value(c, KALO::kK) = 2.0f;
        blank(col(68), s_, 1);
    }
    for (int32_t v = 1; v <= 4; ++v) kalo.layer_value(c, 1, v) = 0.0f;
    kalo.vapour(c, 1, 1) = 0.0f;
    kalo.vapour(c, 1, 2) = 0.0f;
    kalo.cond_flags(c) = 0;
    Kpralf(c, 1);
    Khflag(c);
}

// Runs after type_field has stored the new type bit, so type_of gives the new type and the old
// state has to come in as arguments. A refusal writes both old flag words back and sets again,
// which repeats the type field. Otherwise the build-up is kept for related types and dropped for
// others.
void ComponentList::new_type(int32_t old_type, int32_t old_flags1, int32_t old_flags2, bool& again) {
    const int32_t c = c_;
    const int32_t k = type_of(c);
    again = false;
    // Without an earlier type, or with the same one chosen again, there is nothing to convert.
    if (old_type == 0 || old_type == k) return;
    int32_t& f1 = kalo.kind_flags(c);
    // The kind follows from the type: 2 to 5 are walls, 6 a window, 7 to 10 ceilings. Bit 11 gives
    // a wall or a ceiling depending on Kpbit11 and Khbit11; for the former the sub-kind field
    // settles the kind later.
    f1 &= ~kKinds;
    if ((k >= 2 && k <= 5) || Kpbit11(c)) f1 |= kWall;
    if (k == kTransparentBit) {
        f1 |= kWindow;
        value(c, KALO::kRField) = 1.0f;
        value(c, KALO::kRZone) = 0.0f;
    }
    if ((k >= 7 && k <= 10) || Khbit11(c)) f1 |= kCeiling;
    if (!type_allowed_by_envelope(old_type, k)) {
        Kpmeld(kMsgTypeUsed);
        kalo.kind_flags(c) = old_flags1;
        kalo.type_bits(c) = old_flags2;
        again = true;
        return;
    }
    // Read from the old flags, because the next line may take the bit away from the row itself.
    const bool was_without = (old_flags1 & kWithoutLayers) != 0;
    if (Khbit11(c)) f1 &= ~kWithoutLayers;
    // The layers, or the typed values of a row without layers, stay valid. What depends on the
    // type is worked out again: first Kpralf, then k from the updated row, then the display.
    if (Khtypv(old_type, k) || was_without) {
        Kpralf(c, 1);
        show_mass();
        value(c, KALO::kK) = Khkwer(c);
        show_k();
        if (Kpbit11(c)) {
            kalo.kind_flags(c) &= ~kPartial;
            heading();
            blank(col(68), s_, 1);
            if (without_layers(c)) blank(col(70), s_, 7);
        }
        return;
    }
    // The question is put just when a finished build-up would be lost; an unfinished one is
    // dropped without asking.
    if ((old_flags1 & kDefined) != 0) {
        const bool yes = old_type == kTransparentBit ? Kpjane(15, 13, 4, 54, kMsgDropWindow)
                                                     : Kpjane(15, 12, 4, 56, kMsgDropBuildUp);
        if (!yes) {
            kalo.kind_flags(c) = old_flags1;
            kalo.type_bits(c) = old_flags2;
            again = true;
            return;
        }
    }
    drop_build_up();
}

// Matches the text typed against the names in the mask, stores the type and lets new_type adapt
// the rest of the row. The loop repeats on an unknown name and on a change that was refused.
int32_t ComponentList::type_field() {
    for (;;) {
        const bool normal = kalo.normal_temps();
        mpull.help_text = normal ? kHelpType : kHelpTypeLow;
        if (mode_ != 1) {
            rdpull(normal ? 2 : 1);
            for (const int32_t e : {1, 4, 9}) mpull.value[static_cast<std::size_t>(e - 1)] = 301.0f;
            for (const int32_t e : {3, 8}) mpull.value[static_cast<std::size_t>(e - 1)] = 401.0f;
            mpull.value[6] = 501.0f;
            if (without_layers(c_)) {
                mpull.value[4] = 101.0f;
                mpull.entry_mark[4] = 1;
            }
            // Rows near the lower edge open the list higher up, at the latest six lines above the
            // buttons.
            mpull.list_row = std::min(s_, bottom_ - 6);
        }
        const std::string shown = type_text();
        Text<6> text(shown);
        int32_t code = 0;
        float unused = 0.0f;
        Fne(col(29), s_, 6, shown, 0.0f, "S", 0.0f, reset_type_, code, mode_, unused, text);
        close_list();
        if (code != 0) return code;
        const Text<80> line = msktxt(normal ? 17 : 16);
        int32_t chosen = 0;
        // The six characters of the field and one blank make up a whole slot of seven, so a name
        // must match completely and a mere beginning is not taken.
        const std::string typed = std::string(text.view()) + " ";
        for (int32_t j = 1; j <= 10 && chosen == 0; ++j) {
            if (slot(line, j, 7) == typed) chosen = j + 1;
        }
        if (chosen == 0) {
            // A text that names no type: the type stays.
            Belmsk(1);
            show_type();
            continue;
        }
        const int32_t old_flags1 = kalo.kind_flags(c_), old_flags2 = kalo.type_bits(c_);
        const int32_t old_type = type_of(c_);
        // Replaces bits 2 to 11 and keeps the others, which do not belong to the type. Both old
        // words were copied before for the way back.
        kalo.type_bits(c_) = (old_flags2 & ~kTypeMask) | (1 << chosen);
        bool again = false;
        new_type(old_type, old_flags1, old_flags2, again);
        show_type();
        separator();
        if (again) continue;
        return code;
    }
}

// Returns -1 when the row has no sub-kind to choose, which field() turns into a field that is only
// shown.
int32_t ComponentList::sub_kind_field() {
    Khrzei(s_, c_, left_);
    for (;;) {
        const int32_t sk = kalo.sub_kind(c_);
        if (sk == 0) {
            blank(col(35), s_, 3);
            return -1;
        }
        if (sk > 30) kalo.kind_flags(c_) &= ~KALO::kKindSketchTemp;
        // b is the base of the stored numbers and m the number of choices: choice j is stored as b
        // + j, so the second choice of type 7 becomes 12. A b that stays -1 means that the type
        // has no sub-kinds.
        int32_t b = -1, m = 0;
        const bool w24 = W(KALO::kWordAlteration) == 1;
        if (type_bit(c_, 2)) {
            b = 0;
            m = w24 ? 4 : 2;
        } else if (type_bit(c_, 7)) {
            b = 10, m = 2;
        } else if (type_bit(c_, 10)) {
            b = 20, m = 2;
        } else if (type_bit(c_, 11) && Kpbit11(c_)) {
            b = 30, m = 6;
        } else if (type_bit(c_, kTransparentBit)) {
            b = 40, m = 4;
        }
        if (b < 0) {
            blank(col(35), s_, 3);
            return -1;
        }
        // Sub-kinds 3 and 4 belong to the longer list of an alteration; once that is switched off
        // they fall back to 1, before the list with two entries is offered.
        if (option_state_ == 2 && (sk == 3 || sk == 4) && !w24) {
            kalo.sub_kind(c_) = 1;
            put(6, 5, col(35), s_, slot(msktxt(19), 1, 4).substr(0, 3));
        }
        const bool altered_wall = w24 && b == 0;
        if (mode_ != 1) {
            rdpull(altered_wall ? 9 : b / 10 + 4);
            if (m == 6) {
                for (const int32_t e : {2, 4, 6}) mpull.value[static_cast<std::size_t>(e - 1)] = 301.0f;
            }
            if (altered_wall) mpull.value[3] = 301.0f;
            mpull.list_row = s_;
        }
        const Text<80> line = msktxt(altered_wall ? 23 : 19);
        // Turns a choice into its place in the text line: base 10, choice 1 gives 1 + 2 = 3, base
        // 30, choice 6 gives 6 + 6 = 12, and the window names follow from 13.
        auto slot_of = [&](int32_t j) { return b == 40 ? 12 + j : j + 2 * (b / 10); };
        // A stored number outside the choices of the present type shows as blanks instead of a
        // name from a neighbouring group.
        const int32_t j_now = kalo.sub_kind(c_) - b;
        const std::string shown = j_now >= 1 && j_now <= m ? slot(line, slot_of(j_now), 4).substr(0, 3) : "   ";
        Text<3> text(shown);
        int32_t code = 0;
        float unused = 0.0f;
        Fne(col(35), s_, 3, shown, 0.0f, "S", 0.0f, shown, code, mode_, unused, text);
        close_list();
        if (code != 0) return code;
        const std::string typed = std::string(text.view()) + " ";
        int32_t j = 0;
        for (int32_t i = 1; i <= m && j == 0; ++i) {
            if (slot(line, slot_of(i), 4) == typed) j = i;
        }
        if (j == 0) return code;  // a text that matches no slot changes nothing
        if (b == 40) {
            kalo.sub_kind(c_) = static_cast<uint8_t>(40 + j);
            // For windows the choice is also kept as a number from 0, so the third choice stores
            // sub-kind 43 and the value 2.0.
            kalo.layer_value(c_, 1, KALO::kLvWindowOrient) = static_cast<float>(j - 1);
            return code;
        }
        // Here the type alone does not fix the kind: choices 1 and 2 make the row a wall, 3 to 6 a
        // ceiling. kDefined and the other flags stay.
        if (Kpbit11(c_)) {
            kalo.kind_flags(c_) &= ~kKinds;
            kalo.kind_flags(c_) |= j <= 2 ? kWall : kCeiling;
        }
        kalo.sub_kind(c_) = static_cast<uint8_t>(b + j);
        separator();
        // Needs the new sub-kind in place, and must run before k is worked out below.
        Kpralf(c_, 0);
        Khrzei(s_, c_, left_);
        if (kalo.sub_kind(c_) > 30) Khflag(c_);
        value(c_, KALO::kK) = Khkwer(c_);
        show_k();
        return code;
    }
}

// R can be typed only for a row without layers; with layers it is shown and passed over. Zero is
// accepted here, while complete_new_row asks for more than zero before a new row counts.
int32_t ComponentList::r_field(bool& shown) {
    if (!without_layers(c_)) {
        shown = true;
        show_r();
        return 4;
    }
    for (;;) {
        mpull.help_text = kHelpValue;
        float v = 0.0f;
        const int32_t code = number(col(43), 6, "F6.3", value(c_, KALO::kR), reset_r_, v);
        if (code != 0) return code;
        if (v < 0.0f) {
            Kpmeld(kMsgBelow0);
            continue;
        }
        value(c_, KALO::kR) = v;
        // R and k describe the same build-up, so k follows a typed R; k_field does the reverse.
        value(c_, KALO::kK) = Khkwer(c_);
        show_k();
        return code;
    }
}

int32_t ComponentList::mass_field(bool& shown) {
    int32_t column = 0;
    Khmtst(c_, column);
    if (!without_layers(c_) || column == 0) {
        shown = true;
        show_mass();
        return 4;
    }
    if (options_changed_ && mode_ == 2) show_mass();
    for (;;) {
        mpull.help_text = kHelpMass;
        float v = 0.0f;
        const int32_t code = number(col(55), 6, "F6.1", value(c_, KALO::kMass), reset_mass_, v);
        if (code != 0) return code;
        if (v < 0.0f) {
            Kpmeld(kMsgBelow0);
            continue;
        }
        value(c_, KALO::kMass) = v;
        return code;
    }
}

// Takes k for rows without layers and for Khbit11 rows. A typed value has to pass the range limits
// first and then the requirement check that fits the options, and finally R is brought into line
// with it.
int32_t ComponentList::k_field(bool& shown) {
    const bool bit11 = Khbit11(c_);
    if (!without_layers(c_) && !bit11) {
        shown = true;
        show_k();
        return 4;
    }
    for (;;) {
        mpull.help_text = kHelpValue;
        const float old = value(c_, KALO::kK);
        float v = 0.0f;
        const int32_t code = number(col(62), 5, "F5.3", old, reset_k_, v);
        if (code != 0) return code;
        // Written as a negation so that a value that is not a number is refused as well.
        if (!(v > 0.0f)) {
            Kpmeld(kMsgNotAbove0);
            continue;
        }
        if (bit11 && v > 2.0f) {
            Kpmeld(kMsgBit11K);
            continue;
        }
        // With surface resistances of 0.13 and 0.04 the limit below is 1 / 0.17 = 5.88, so 6.0
        // would be refused.
        const float rsi = value(c_, KALO::kRsi), rse = value(c_, KALO::kRse);
        // Above 1 / (R_si + R_se) the build-up would need a negative R.
        if (!bit11 && !window(c_) && rsi + rse > 0.0f && v > 1.0f / (rsi + rse)) {
            Kpmeld(kMsgNotAbove0);
            continue;
        }
        // The field shows three decimals. Confirming a stored 0.3333 returns 0.333, which is
        // closer than half a unit of the last place, so the more exact value stays.
        if (std::fabs(v - old) > 0.0004999f) value(c_, KALO::kK) = v;
        if (bit11 || window(c_) || !without_layers(c_)) return code;
        // Formed with R as it was before this input, for the comparison with the new k below. The
        // lower limit avoids a division by zero there.
        float sum = rsi + value(c_, KALO::kR) + rse;
        if (sum < 0.0001f) sum = 0.01f;
        int32_t error = 0;
        float permitted = 0.0f;
        const bool no_bit11 = (kalo.type_bits(c_) & kBit11) == 0;
        // One check is made: the simplified method comes first, then the alteration, and the
        // remaining rows, type bit 11 among them, take the general one.
        if (W(KALO::kWordSimplified) == 1 && no_bit11) {
            Kpvere(c_, error, permitted);
        } else if (W(KALO::kWordAlteration) == 1 && no_bit11) {
            Kpaltb(c_, error, permitted);
        } else {
            int32_t ins_layer = 0, layer = 0;
            float mass = value(c_, KALO::kMass), r_sum = 0.0f, r_req = 0.0f;
            Kpkzul(c_, error, 0, permitted, ins_layer, layer, mass, r_sum, r_req);
        }
        // These three messages show the permitted and the entered k and let the value stand. The
        // others restore the old k and ask again.
        if (error == -82 || error == -162 || error == -166) {
            // The permitted value fills the first five characters; the padding to 26 puts the
            // entered one at character 27 of the message line.
            std::string text = f("(F5.3)", permitted);
            text.resize(26, ' ');
            text += f("(F5.3)", value(c_, KALO::kK));
            Kpzeil(error, 24, 22, 31, text);
        } else if (error != 0) {
            Kpmeld(error);
            value(c_, KALO::kK) = old;
            continue;
        }
        const float k = value(c_, KALO::kK);
        // R is the part of 1 / k that the surfaces leave over: k = 0.5 with 0.13 and 0.04 gives 2
        // - 0.17 = 1.83. Within the tolerance the typed R is kept, so that rounding does not alter
        // it.
        if (std::fabs(1.0f / sum - k) > 0.0001f) {
            value(c_, KALO::kR) = 1.0f / k - rsi - rse;
            put(6, 5, col(43), s_, f("(F6.3)", value(c_, KALO::kR)));
        }
        return code;
    }
}

// Adds the resistances of the layers on one side of the split and takes the reciprocal as partial
// k.
void ComponentList::partial_k_from_layers() {
    const int32_t c = c_;
    const int32_t n = std::clamp(kalo.layer_count(c), 0, KALO::kLayers);
    // Clamped to the number of layers, so 0 or n leaves one side empty, its loop does not run, and
    // the sum stays 0.
    const int32_t split = std::clamp(kalo.split_layer(c), 0, n);
    // With five layers and split 2 the side is layers 3 to 5, or 1 to 2 after the exchange below.
    int32_t lo = split + 1, hi = n;
    const bool first_side = kalo.side_temp(c, 1) > kalo.side_temp(c, 2);
    // The sides are exchanged when exactly one of the two conditions holds: side 1 is the warmer
    // one, or the row is a wall.
    if (first_side != has(c, kWall)) {
        lo = 1;
        hi = split;
    }
    int32_t first = 0, last = 0, step = 1;
    Kpfolg(c, first, last, step, n);
    float sum = 0.0f;
    for (int32_t i = 0; i <= hi - lo; ++i) {
        // step gives the direction of the walk. It matters because the loop stops at the layer
        // tested next: what lies beyond it is left out of the sum.
        const int32_t j = step < 0 ? hi - i : lo + i;
        const std::string_view code = kalo.material_code(c, j).view();
        if (code.substr(15, 4) == " 408" && code[11] != '1') break;
        sum += kalo.layer_value(c, j, KALO::kLvR);
    }
    int32_t vented = 0;
    Kp408(c, n, vented);
    // The resistance R_se is added just when Kp408 reports no ventilated layer: a sum of 2.96 and
    // 0.04 gives 1 / 3.00 = 0.333, with such a layer 1 / 2.96 = 0.338.
    const float divisor = vented == 0 ? value(c, KALO::kRse) + sum : sum;
    // A side without resistance has no partial k.
    value(c, KALO::kValue5) = divisor > 0.0001f && std::isfinite(divisor) ? 1.0f / divisor : 0.0f;
}

int32_t ComponentList::flag_field(bool& shown) {
    // The same condition as in show_flag, so a blank cell is not offered for input. Under an
    // alteration the flag is also taken away, as the row has no partial k then.
    if (window(c_) || Khbit11(c_) || Kpbit11(c_) || W(KALO::kWordAlteration) != 0) {
        if (W(KALO::kWordAlteration) == 1) kalo.kind_flags(c_) &= ~kPartial;
        shown = true;
        blank(col(68), s_, 1);
        return 4;
    }
    for (;;) {
        const Text<80> yes_no = msktxt(3);
        const char yes = yes_no.view()[0], no = yes_no.view()[2];
        mpull.help_text = kHelpPartial;
        if (mode_ != 1) {
            // Both entries are chosen by their first letter, the letter typed.
            rdpull(3);
            mpull.list_row = s_;
        }
        const std::string letter(1, has(c_, kPartial) ? yes : no);
        if (options_changed_ && mode_ == 2) put(6, 5, col(68), s_, letter);
        Text<1> text(letter);
        int32_t code = 0;
        float unused = 0.0f;
        // Kept to see whether the answer changes anything: confirming the same letter must not
        // throw away the split or a partial k already entered.
        const int32_t old = kalo.kind_flags(c_);
        Fne(col(68), s_, 1, letter, 0.0f, "S", 0.0f, letter, code, mode_, unused, text);
        close_list();
        if (code != 0) return code;
        const char t = text.view()[0];
        char chosen = 0;
        // Digits and small letters are accepted, too, and turned into J or N. The flag is set by
        // comparing with the yes letter of the mask, which therefore has to be J.
        if (t == '1' || t == 'j' || t == 'J') chosen = 'J';
        if (t == '0' || t == 'n' || t == 'N') chosen = 'N';
        if (chosen == 0) {
            Belmsk(1);
            continue;
        }
        put(6, 5, col(68), s_, std::string(1, chosen));
        kalo.kind_flags(c_) &= ~kPartial;
        if (chosen == yes) kalo.kind_flags(c_) |= kPartial;
        const bool changed = kalo.kind_flags(c_) != old;
        if (changed && !has(c_, kPartial)) {
            // Switching off puts the split back to 1 and clears the value, so that a later switch
            // on does not start from old data.
            kalo.split_layer(c_) = 1;
            value(c_, KALO::kValue5) = 0.0f;
        }
        // With layers the value can be worked out at once. Without them it is typed in the next
        // field.
        if (changed && has(c_, kPartial) && defined(c_) && !without_layers(c_)) partial_k_from_layers();
        heading();
        show_partial();
        return code;
    }
}

// Input for rows without layers whose flag is set; accepted are values above 0 up to 0.35. Where
// the flag is off the stored value is cleared, even though the field is only passed over.
int32_t ComponentList::partial_field(bool& shown) {
    if (!without_layers(c_) || !has(c_, kPartial) || Khbit11(c_)) {
        if (!has(c_, kPartial)) value(c_, KALO::kValue5) = 0.0f;
        shown = true;
        show_partial();
        return 4;
    }
    Lmumra(s_, col(70), s_, col(76), 0, -7, 0, 7, 2, 2);
    blank(col(70), s_, 1);
    for (;;) {
        mpull.help_text = kHelpPartial;
        float v = 0.0f;
        const int32_t code = number(col(71), 5, "F5.3", value(c_, KALO::kValue5), value(c_, KALO::kValue5), v);
        if (code != 0) return code;
        if (!(v > 0.0f)) {
            Kpmeld(kMsgNotAbove0);
            continue;
        }
        if (v > 0.35f) {
            Kpmeld(kMsgPartialHigh);
            continue;
        }
        value(c_, KALO::kValue5) = v;
        return code;
    }
}

// Runs field n and reports through shown whether it was merely displayed. In that case run_row
// ignores the returned code and goes on in the direction it came from.
int32_t ComponentList::field(int32_t n, bool& shown) {
    shown = false;
    switch (n) {
        case 1: return name_field();
        case 2: return type_field();
        case 3: {
            const int32_t code = sub_kind_field();
            if (code == -1) shown = true;
            return code == -1 ? 4 : code;
        }
        case 4: return r_field(shown);
        case 5: return mass_field(shown);
        case 6: return k_field(shown);
        case 7: return flag_field(shown);
        default: return partial_field(shown);
    }
}

// Takes the row through fields 1 to 8, then through end_of_row and, if wanted, the buttons. code
// receives what tabelle is to act on; the return value says whether that is still needed.
Next ComponentList::run_row(int32_t first_field, int32_t& code) {
    // A new row is filled in first without lists and buttons; end_of_row switches to mode 2
    // afterwards.
    if (new_state_ == 2) mode_ = 1;
    take_restore_values();
    int32_t at = first_field;
    for (;;) {
        if (at == 0) {
            label();
            if (!without_layers(c_) && (mode_ == 1 || c_ > count()) && !Khbit11(c_)) {
                detail_button(defined(c_) ? 1 : 0);
            }
            at = 1;
        }
        int32_t last = 4;
        bool back = false;
        while (at >= 1 && at <= 8) {
            bool shown = false;
            const int32_t r = field(at, shown);
            // Going back from the flag field of a row with layers passes k, mass and R, which are
            // only shown, and stops at the sub-kind, or at the type if there is none.
            if (shown) {
                // A field only shown passes on the direction it was reached in.
                at += back ? -1 : 1;
                if (at < 1) {
                    code = 2;
                    return Next::dispatch;
                }
                continue;
            }
            back = false;
            // Codes 0 and 4 go on, and the last one is remembered because end_of_row treats them
            // differently. 2 goes back one field, or out of the row from the name; 3 leaves the
            // list; the others are left to tabelle.
            switch (r) {
                case 0:
                case 4:
                    last = r;
                    ++at;
                    break;
                case 2:
                    if (at == 1) {
                        code = 2;
                        return Next::dispatch;
                    }
                    back = true;
                    --at;
                    break;
                case 3: code = 3; return Next::leave;
                default: code = r; return Next::dispatch;
            }
        }
        int32_t again_at = 0;
        const Next next = end_of_row(last, again_at);
        if (next == Next::row_again) {
            at = again_at;
            continue;
        }
        code = last;
        if (next != Next::buttons) return next;
        int32_t button_code = last;
        const Next b = buttons(button_code);
        if (b == Next::row_again) {
            // A button may have changed the row, so it starts again from its label.
            at = 0;
            continue;
        }
        code = button_code;
        return b;
    }
}

// The steps after the last field. With Next::row_again, field is the field
// to run again (0: the row from its label).
Next ComponentList::end_of_row(int32_t code, int32_t& field) {
    const int32_t n = count();
    // Confirming the last component opens the new row: the state is set here, and tabelle then
    // moves on to it.
    if (code == 0 && c_ == n && new_state_ == 0) {
        mode_ = 1;
        new_state_ = 2;
        return Next::dispatch;
    }
    // Code 0 after the last field completes the new row. Any other way through falls to the next
    // test, which keeps the row open and runs it once more with lists and buttons.
    if (code == 0 && c_ == n + 1) return complete_new_row(field);
    if (new_state_ == 2) {
        mode_ = 2;
        new_state_ = 1;
        field = 0;
        return Next::row_again;
    }
    return mode_ == 2 ? Next::buttons : Next::dispatch;
}

// Checks the new row before it is counted. Without layers R and k must be above 0 and the mass not
// below it, and a failure names the field to repeat: 4, 6 or 5. With layers an unfinished row
// opens its layer or window screen first.
Next ComponentList::complete_new_row(int32_t& field) {
    const int32_t c = c_;
    if (without_layers(c)) {
        if (!(value(c, KALO::kR) > 0.0f)) {
            Kpmeld(kMsgNotAbove0);
            field = 4;
            return Next::row_again;
        }
        if (!(value(c, KALO::kK) > 0.0f)) {
            Kpmeld(kMsgNotAbove0);
            field = 6;
            return Next::row_again;
        }
        if (value(c, KALO::kMass) < -0.00001f) {
            Kpmeld(kMsgBelow0);
            field = 5;
            return Next::row_again;
        }
        kalo.kind_flags(c) |= kDefined;
    } else if (!defined(c) && !Khbit11(c)) {
        // The list goes on at the new row, not at the field of before.
        detail(false);
    }
    // From here on the row belongs to the list. Khdef and the new table length below rely on the
    // raised count: after the fifth component the table has six rows.
    W(KALO::kWordComponents) = count() + 1;
    put(1, 2, col(1), s_, fmt_line("(I3)", c));
    if (count() >= kMaxComponents) {
        // The list is full: no new row.
        W(KALO::kWordComponents) = kMaxComponents;
        return Next::dispatch;
    }
    new_state_ = 2;
    Khdef();
    table_count(11, count() + 1);
    return Next::main_loop;
}

// ---- the buttons ----------------------------------------------------------------

bool ComponentList::valid_column(int32_t column) const {
    const int32_t o = column - left_;
    if (o == 5 || o == 29) return true;
    if (window(c_) && o > 29) return false;
    if (o == 35) return kalo.sub_kind(c_) != 0;
    if (o == 43 || o == 62 || o == 55) {
        if (!without_layers(c_)) return o == 62 && Khbit11(c_);
        int32_t column_flag = 0;
        Khmtst(c_, column_flag);
        return o != 55 || column_flag != 0;
    }
    return true;
}

// Opens the window or the layer screen for the row. The position and the image are kept first and
// brought back last; between them the row is drawn anew, because the image dates from before the
// editing.
void ComponentList::detail(bool put_back) {
    detail_button(1);
    keep_position();
    savwin(kImageSlot);
    Kln1Screens& screens = kln1_screens();
    if (window(c_)) {
        const int32_t extra = std::max(W(KALO::kWordSimplified), W(KALO::kWordAlteration));
        Lmfens(7, 11, 11 + std::clamp(extra, 0, 1), 57);
        if (screens.window) screens.window(c_);
    } else {
        for (const int32_t kind : {kWall, kCeiling}) {
            if (!has(c_, kind)) continue;
            Lmfens(2, 2, 22, 78);
            if (screens.layers) screens.layers(c_);
        }
    }
    sub_screen_restored();
    show_row();
    if (put_back) put_position();
}

// Returns true when its button was pressed, also if the change is refused, so that buttons() does
// not try the key on the buttons after it.
bool ComponentList::temperature() {
    const int32_t w13 = W(KALO::kWordNormalTemps);
    // The button of the setting not in force is the one that answers: 14 while the word is 0, 15
    // while it is 1.
    const bool fired = w13 == 0 ? hit(14, 2, 22, 19, 13) : hit(15, 21, 22, 19, W(KALO::kWordSimplified) == 1 ? 1 : 3);
    if (!fired) return false;
    int32_t message = 0;
    Khttst(message);
    if (message != 0) {
        Kpmeld(message);
        return true;
    }
    if (W(KALO::kWordSimplified) == 1) return true;
    // Switches between 0 and 1. The buttons, the mass column and the input position depend on this
    // word and follow below.
    W(KALO::kWordNormalTemps) = 1 - w13;
    draw_option_buttons();
    show_mass();
    to_name_column_from(55);
    return true;
}

// Handles the buttons of header words 23 and 24; like temperature() it returns true for a pressed
// button even if nothing changes.
bool ComponentList::method(int32_t which) {
    const int32_t w13 = W(KALO::kWordNormalTemps), w23 = W(KALO::kWordSimplified), w24 = W(KALO::kWordAlteration);
    const bool fired = which == 23 ? hit(21, 40, 22, 20, w13 == 1 && w24 == 0 ? 2 : 1) : hit(22, 60, 22, 20, 2 - std::clamp(w23, 0, 1));
    if (!fired) return false;
    // The two methods exclude each other: neither can be switched on while the other is. Word 23
    // also needs normal temperatures to be switched on, but can be switched off without them.
    if (which == 23 && ((w13 == 0 && w23 == 0) || w24 == 1)) return true;
    if (which == 24 && w23 == 1) return true;
    // Surfaces and volumes entered so far do not survive a change of method, so consent is needed
    // before they go. Answering no leaves everything as it was.
    if (W(KALO::kWordSurfaces) > 0 || W(KALO::kWordVolumes) > 0) {
        savwin(kImageSlot);
        const bool yes = Kpjane(15, 7, 4, 66, kMsgDropEnvelope);
        reswin(kImageSlot);
        if (!yes) return true;
        // The surfaces and the volume rows go; the area-sheet rows and the
        // facade rows stay, unreferenced, for the envelope step to reuse.
        W(KALO::kWordSurfaces) = 0;
        W(KALO::kWordVolumes) = 0;
        W(KALO::kWordStatus) = 0;
    }
    if (which == 23) {
        Khopt23(s_, c_, option_state_, left_);
    } else {
        Khopt24(s_, c_, option_state_, left_);
    }
    Khknop();
    // Without a mass column the cells are blanked and the input position leaves them. An
    // alteration has no partial flag either, so column 68 goes the same way.
    if (W(KALO::kWordSimplified) == 1 || W(KALO::kWordAlteration) == 1 || W(KALO::kWordNormalTemps) == 0 ||
        type_bit(c_, kTransparentBit)) {
        blank(col(55), s_, 6);
        to_name_column_from(55);
        if (W(KALO::kWordAlteration) == 1) {
            kalo.kind_flags(c_) &= ~kPartial;
            blank(col(68), s_, 1);
            to_name_column_from(68);
        }
        if (type_bit(c_, kTransparentBit)) {
            Kpkeq(c_);
            show_k();
        }
    } else {
        show_mass();
        put(6, 5, col(68), s_, "N");
    }
    options_changed_ = true;
    return true;
}

// Brings a stored component into the row. The database is opened for the kind of the row first,
// and status 3 gives up before the screen is touched.
void ComponentList::choose() {
    int32_t row = 0;
    Lmgpma(0, mask_item_field_row, row);
    if (row == 25) return;
    Kln1Screens& screens = kln1_screens();
    for (const int32_t kind : {kWall, kCeiling, kWindow}) {
        if (!has(c_, kind)) continue;
        int32_t status = 1;
        const int32_t k = component_kind_of(kind);
        if (screens.open_choice) screens.open_choice(k, 2, status);
        if (status == 3) return;
    }
    // Highlighted before the image is saved, so the restored image shows the highlight too and the
    // button has to be drawn normally again afterwards.
    button(9, col(width_ - 30), bottom_, 15, 9, 1);
    savwin(kImageSlot);
    Lmfens(6, 3, 11, 56);
    keep_position();
    if (screens.choose) screens.choose(c_);
    sub_screen_restored();
    button(9, col(width_ - 30), bottom_, 15, 9, 0);
    if (!without_layers(c_) && !Khbit11(c_)) {
        show_row();
        kalo.kind_flags(c_) |= KALO::kKindSketchDim | KALO::kKindSketchTemp | KALO::kKindSketchText;
    }
    put_position();
}

// Refuses rows without layers, unfinished rows and rows without a name, in this order. The first
// status other than 0 from the store hook is shown as a message and ends the attempt.
void ComponentList::store() {
    if (without_layers(c_) || Khbit11(c_)) {
        Kpmeld(kMsgStoreNoLayers);
        return;
    }
    if (!defined(c_)) {
        Kpmeld(kMsgNotDefinedStore);
        return;
    }
    if (kalo.comp_name(c_).view().find_first_not_of(' ') == std::string_view::npos) {
        Kpmeld(kMsgName);
        return;
    }
    Kln1Screens& screens = kln1_screens();
    int32_t status = 0;
    for (const int32_t kind : {kWall, kCeiling, kWindow}) {
        if (!has(c_, kind) || status != 0) continue;
        status = screens.store ? screens.store(component_kind_of(kind), c_) : 0;
    }
    if (status != 0) {
        Kpmeld(status);
        return;
    }
    mpull.help_text = kMsgStored;
    Belmsk(1);
    Lmpaco(0);
    Lmhelp(1);
    put(17, 18, 24, 22, kalo.comp_name(c_).view());
    const int16_t one = 1;
    wdelay(one);
    // Cleared so that the next help request does not show this message again.
    mpull.help_text = 0;
    mpull.help_picture = 0;
    Lmpaco(1);
}

// One routine for two screens with common preconditions. The tests run from general to special and
// the first that fails gives the message; the result is row_again in each case, so the row goes on
// being edited.
Next ComponentList::sketch_or_condensation(bool condensation) {
    const int32_t c = c_;
    int32_t message = 0;
    const int32_t n = std::clamp(kalo.layer_count(c), 0, KALO::kLayers);
    if (c > count()) {
        message = -60;
    } else if (without_layers(c)) {
        message = -61;
    } else if (!defined(c)) {
        message = -62;
    } else if (window(c)) {
        message = -63;
    } else if (Khbit11(c)) {
        message = -118;
    } else {
        for (int32_t j = 1; j <= n && message == 0; ++j) {
            if (kalo.layer_value(c, j, KALO::kLvThickness) < 0.0001f) message = -64;
        }
    }
    if (message == 0 && condensation) {
        // The condensation screen shows results, so they must have been worked out before.
        if ((kalo.cond_flags(c) & KALO::kCondResults) == 0) {
            message = -143;
        } else {
            int32_t first = 0, last = 0, step = 1;
            Kpfolg(c, first, last, step, n);
            for (int32_t j = 1; j <= n && message == 0; ++j) {
                if (!(kalo.layer_value(c, j, KALO::kLvThickness) > 0.0f)) message = -141;
            }
            for (int32_t j = 1; j <= n && message == 0; ++j) {
                // Both vapour values of a layer have to be at least 1; one layer below that is
                // enough to refuse.
                if (kalo.vapour(c, j, 1) < 1.0f || kalo.vapour(c, j, 2) < 1.0f) message = -140;
            }
        }
    }
    if (message != 0) {
        Kpmeld(message);
        return Next::row_again;
    }
    keep_position();
    savwin(kImageSlot);
    Kln1Screens& screens = kln1_screens();
    if (condensation) {
        Lmfens(2, 2, 22, 78);
        if (screens.condensation) screens.condensation(c);
    } else {
        Lmfens(3, 2, 21, 77);
        if (screens.sketch) screens.sketch(c);
    }
    sub_screen_restored();
    show_row();
    put_position();
    return Next::row_again;
}

// Changes a row between layers and typed values. Nothing is carried over: R, k, mass and partial k
// start at 0 and the row is undefined again. The question comes up just when a finished build-up
// with layers would be lost, not on the way back from typed values.
Next ComponentList::toggle_without_layers() {
    const int32_t c = c_;
    if (window(c)) {
        Kpmeld(kMsgWindowNoLayers);
        return Next::row_again;
    }
    if (Khbit11(c)) {
        Kpmeld(kMsgBit11NoLayers);
        return Next::row_again;
    }
    if (defined(c) && !without_layers(c) && !Kpjane(15, 12, 4, 56, kMsgDropBuildUp)) return Next::row_again;
    kalo.kind_flags(c) ^= kWithoutLayers;
    kalo.layer_count(c) = 0;
    Khflag(c);
    for (int32_t v = 1; v <= 4; ++v) kalo.layer_value(c, 1, v) = 0.0f;
    kalo.vapour(c, 1, 1) = 0.0f;
    kalo.vapour(c, 1, 2) = 0.0f;
    for (int32_t j = 1; j <= KALO::kLayers; ++j) kalo.pattern(c, j) = 0;
    kalo.cond_flags(c) = 0;
    blank(71, s_, 6);
    for (const int32_t k : {KALO::kR, KALO::kK, KALO::kValue5, KALO::kMass}) value(c, k) = 0.0f;
    kalo.flag3(c) &= ~KALO::kF3TwoPart;
    kalo.kind_flags(c) &= ~kDefined;
    heading();
    if (without_layers(c)) {
        put(6, 5, col(43), s_, f("(F6.3)", value(c, KALO::kR)));
        put(6, 5, col(62), s_, f("(F5.3)", value(c, KALO::kK)));
        if (kalo.sub_kind(c) < 30 && W(KALO::kWordAlteration) == 0) put(6, 5, col(68), s_, msktxt(3).slice(3, 3));
        show_mass();
    } else {
        blank(col(69), s_, 7);
        put(1, 2, col(43), s_, "------");
        put(1, 2, col(62), s_, "-----");
        detail_button(0);
        show_mass();
        int32_t k = 0;
        Lmgpma(0, mask_item_field_col, k);
        // These columns are no fields in a row that has layers again, so an input position on one
        // of them moves to the name.
        for (const int32_t o : {43, 55, 62, 69, 71}) {
            if (k == col(o)) {
                int32_t v = col(5);
                Lmgpma(1, mask_item_field_col, v);
            }
        }
    }
    return Next::main_loop;
}

// Removes row c and keeps the rest of the data consistent: a component still used by a surface or
// facade is refused, and references to later rows are lowered by one.
Next ComponentList::delete_row() {
    const int32_t c = c_;
    int32_t n = count();
    if (c > n) {
        Kpmeld(kMsgNewRowDelete);
        return Next::main_loop;
    }
    const int32_t surfaces = std::clamp(W(KALO::kWordSurfaces), 0, KALO::kSurfaces);
    const int32_t facades = std::clamp(W(KALO::kWordFacades), 0, KALO::kFacades);
    for (int32_t i = 1; i <= surfaces; ++i) {
        if (kalo.surf_word(i, KALO::kSurfComponent) == c) {
            Kpmeld(kMsgUsed);
            return Next::main_loop;
        }
    }
    for (int32_t i = 1; i <= facades; ++i) {
        if (kalo.facade_int(i, 1) == c) {
            Kpmeld(kMsgUsed);
            return Next::main_loop;
        }
    }
    // A full list has no new row after it. One is prepared in the last storage place before Khloes
    // removes the row, so that an empty row follows the remaining 48.
    if (n == kMaxComponents) {
        const int32_t last = KALO::kComponents;
        kalo.kind_flags(last) = kalo.kind_flags(kMaxComponents) & ~kDefined;
        value(last, KALO::kRsi) = 0.13f;
        value(last, KALO::kRse) = 0.04f;
        kalo.comp_name(last) = Text<23>();
        Khflag(last);
    }
    n -= 1;
    W(KALO::kWordComponents) = n;
    Khloes(c);
    for (int32_t i = 1; i <= surfaces; ++i) {
        // After row 3 is deleted a reference to 5 has to read 4. References to row 3 itself cannot
        // occur, as they were refused above.
        if (kalo.surf_word(i, KALO::kSurfComponent) > c) --kalo.surf_word(i, KALO::kSurfComponent);
    }
    for (int32_t i = 1; i <= facades; ++i) {
        if (kalo.facade_int(i, 1) > c) --kalo.facade_int(i, 1);
    }
    for (int32_t r = s_, number = c; r <= bottom_ - 1; ++r, ++number) {
        if (number <= n) put(1, 2, col(1), r, fmt_line("(I3)", number));
    }
    if (n == kMaxComponents - 1) {
        mode_ = 1;
        blank(col(1), bottom_ - 1, width_);
    } else {
        table_count(10, n + 1);
    }
    // The last component was deleted, so the input position now stands on the new row.
    if (c > n) new_state_ = 2;
    return Next::main_loop;
}

Next ComponentList::insert_row() {
    const int32_t c = c_;
    const int32_t n = count();
    // There must be room for the inserted row and for the new row after it: 47 components become
    // 48 plus the new row, and with 48 the request is refused.
    if (n + 2 >= 50) {
        Kpmeld(kMsgListFull);
        return Next::main_loop;
    }
    if (c > n || n == 0) {
        Kpmeld(kMsgInsertPlace);
        return Next::main_loop;
    }
    Khein(c);
    const int32_t surfaces = std::clamp(W(KALO::kWordSurfaces), 0, KALO::kSurfaces);
    const int32_t facades = std::clamp(W(KALO::kWordFacades), 0, KALO::kFacades);
    for (int32_t i = 1; i <= surfaces; ++i) {
        // Includes c itself, because the component that stood there moves down to c + 1.
        if (kalo.surf_word(i, KALO::kSurfComponent) >= c) ++kalo.surf_word(i, KALO::kSurfComponent);
    }
    for (int32_t i = 1; i <= facades; ++i) {
        if (kalo.facade_int(i, 1) >= c) ++kalo.facade_int(i, 1);
    }
    for (int32_t r = s_, number = c + 1; r <= bottom_ - 1; ++r, ++number) {
        if (number <= n + 1) put(1, 2, col(1), r, fmt_line("(I3)", number));
    }
    W(KALO::kWordComponents) = n + 1;
    if (n + 2 < 50) table_count(10, n + 2);
    return Next::main_loop;
}

// Tries the buttons in turn and stops at the first that was hit. row_again keeps the row,
// main_loop asks the table for it again after the rows have changed, and dispatch with the preset
// code 4 hands over to tabelle, also when no button was hit.
Next ComponentList::buttons(int32_t& code) {
    code = 4;
    const int32_t b = bottom_, l = left_, w = width_;
    if (!without_layers(c_) && !Khbit11(c_) && hit(6, 71, s_, 6, 2)) {
        detail();
        return Next::row_again;
    }
    if (temperature()) return Next::dispatch;
    if (method(23) || method(24)) return Next::dispatch;
    if (hit(12, 54, 23, 26, 3)) {
        Khopt2(s_, c_, option_state_, left_);
        return Next::dispatch;
    }
    // Options 4 and 6 exist only with normal temperatures and neither of the two methods;
    // otherwise their keys are not asked for.
    const bool available = W(KALO::kWordNormalTemps) == 1 && W(KALO::kWordSimplified) != 1 &&
                           W(KALO::kWordAlteration) != 1;
    if (available && hit(13, 2, 23, 26, 8)) {
        W(KALO::kWordOption4) = 1 - W(KALO::kWordOption4);
        button(13, 2, 23, 26, 8, W(KALO::kWordOption4));
        return Next::dispatch;
    }
    if (available && hit(18, 28, 23, 26, 11)) {
        W(KALO::kWordOption6) = 1 - W(KALO::kWordOption6);
        button(18, 28, 23, 26, 11, W(KALO::kWordOption6));
        return Next::dispatch;
    }
    if (hit(9, l + w - 30, b, 15, 9)) {
        choose();
        return Next::row_again;
    }
    if (hit(10, l + w - 44, b, 14, 11)) {
        store();
        return Next::row_again;
    }
    if (hit(7, l + 11, b, 8, 2)) return sketch_or_condensation(false);
    if (hit(20, l + w - 15, b, 16, 10)) return sketch_or_condensation(true);
    if (hit(11, l + w - 57, b, 13, 9)) return toggle_without_layers();
    if (hit(2, l + 1, b, 5, 3)) return delete_row();
    if (hit(1, l + 6, b, 5, 2)) return insert_row();
    return Next::dispatch;
}

// ---- the main loop --------------------------------------------------------------

void ComponentList::run(int32_t& code) {
    install_thermal_screen_hooks();
    if (!set_up()) {
        code = 3;
        return;
    }
    int32_t start = -1;  // a field to start row c at, instead of asking the table
    for (;;) {
        int32_t first = start;
        start = -1;
        if (first < 0) {
            int32_t line = c_, state = mode_;
            tabelle(3, line, s_, state, key_);
            // c_ indexes the arrays of kalo, so whatever tabelle returns is brought into their
            // range first.
            c_ = std::clamp(line, 1, KALO::kComponents);
            mode_ = state;
            // A row reached by going back starts at its last field, otherwise at its label.
            first = key_ == 2 ? 8 : 0;
            if (count() >= visible_ && new_state_ == 0) new_state_ = 1;
        }
        int32_t end = key_;
        Next next = Next::dispatch;
        // The row after the list is closed: it is blanked, and the key that led here is passed on
        // without any input.
        if (first == 0 && c_ >= count() + 1 && new_state_ == 0) {
            blank(col(2), s_, width_ - 1);
        } else {
            next = run_row(first, end);
        }
        if (next == Next::leave) {
            code = 3;
            break;
        }
        if (next == Next::main_loop) continue;
        // The dispatch. Back from row 1 is the name field of row 1.
        if (end == 5 && c_ == 1) {
            start = 1;
            continue;
        }
        int32_t line = c_, state = mode_, result = end;
        tabelle(end, line, s_, state, result);
        c_ = std::clamp(line, 1, KALO::kComponents);
        mode_ = state;
        key_ = result;
        if (result == 2 || result == 4) continue;
        // Leaving by these codes skips the checks below, so an incomplete list can be left
        // backwards.
        if (result == 3 || result == 5) {
            code = result;
            break;
        }
        Kln1Screens& screens = kln1_screens();
        // A refusal shows the list again. The window values below are therefore worked out from a
        // list that passed the check, first the means, then what the chosen method asks for in
        // addition.
        if (screens.check_list && screens.check_list() != 0) continue;
        if (screens.window_means) screens.window_means();
        if (W(KALO::kWordSimplified) == 1 && screens.window_quota) screens.window_quota();
        if (W(KALO::kWordWindowOption) == 1 && W(KALO::kWordAlteration) == 1 && screens.window_flags) {
            screens.window_flags();
        }
        code = result;
        break;
    }
    Eas();
}

}  // namespace

// Created with the defaults on first use and kept; since a reference is returned, a caller can
// replace single entries until reset_kln1_screens puts the defaults back.
Kln1Screens& kln1_screens() {
    static Kln1Screens screens = default_screens();
    return screens;
}

void reset_kln1_screens() { kln1_screens() = default_screens(); }

// A fresh object per call: row, position and states start anew, while the components stay in kalo.
void Kln1(int32_t& code) { ComponentList().run(code); }
