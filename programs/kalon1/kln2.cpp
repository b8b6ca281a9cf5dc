/*
 * Keeps the list of envelope surfaces and runs the screen that edits it. Each surface holds a
 * component, the type derived from it, a class, an orientation, an area and a run of rows in the
 * shared area-sheet table; the runs lie one behind the other in surface order, so inserting or
 * deleting a surface shifts the rows and the start numbers behind it. Row n + 1 is the new row,
 * filled with defaults and counted once it is completed. The env_ functions work on kalo alone,
 * and Envelope drives them from the keys and buttons. After a change the area sum is refreshed
 * first and the balance recomputed after it.
 */
#include "programs/kalon1/kln2.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/files/layout.h"
#include "framework/screen/lmscreen.h"
#include "programs/kalon1/kln2v.h"
#include "framework/input/fne.h"
#include "framework/input/qwpump.h"
#include "framework/input/tabelle.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/mpull.h"
#include "incl/tabelle.h"
#include "programs/thermal_screen/egawinf.h"
#include "programs/kalon1/kln2f.h"
#include "programs/kalon1/kln2s.h"
#include "programs/kalon1/klnpb.h"
#include "programs/thermal_screen/rdpull.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/mask_button.h"

namespace {

// Slots of kalo.real: K2flae writes the area sum to 52, K2volu the volume to 54, and 71 is read
// for the exit note -48.
constexpr int32_t kRealArea = 52;
constexpr int32_t kRealVolume = 54;
constexpr int32_t kRealMeanK = 71;

constexpr float kTiny = 0.0001F;
// Both limits fill an F8.2 field exactly: 99999.00 and -9999.00 take eight characters each.
constexpr float kAreaMax = 99999.0F;
constexpr float kAreaMin = -9999.0F;
constexpr int32_t kSheetLimit = 299;  // rows of the area-sheet table that may be in use

constexpr int32_t kTypeWall = 1;
constexpr int32_t kTypeWindow = 5;
constexpr int32_t kTypeNames = 11, kTypeWidth = 7;
// A class slot is 10 characters wide, but 7 of them are shown, so class 2 is read from characters
// 11 to 17.
constexpr int32_t kClasses = 4, kClassWidth = 10, kClassShown = 7;
constexpr int32_t kOrients = 9, kOrientWidth = 3;
// Orientations 1 to 4 are open to any type, 5 to 9 to windows alone.
constexpr int32_t kWallOrients = 4;

// Returns a reference, so word(k) = x writes into the thermal data area.
int32_t& word(int32_t k) { return kalo.word(k); }
int32_t& sw(int32_t s, int32_t k) { return kalo.surf_word(s, k); }

// Surface rows that own sheet rows: 1..n and the new row.
int32_t run_owners() { return std::min(env_count() + 1, KALO::kSurfaces); }

// Cuts entry code out of a line of equal slots: code 3 at width 7 gives characters 15 to 21. A
// code outside 1 to count gives blanks of the full shown width, so that printing it still covers
// the old text.
std::string slot(const Text<80>& line, int32_t code, int32_t count, int32_t width, int32_t shown) {
    if (code < 1 || code > count) return std::string(static_cast<std::size_t>(shown), ' ');
    return std::string(line.slice((code - 1) * width + 1, (code - 1) * width + shown));
}

// The reverse of slot. Trailing blanks are dropped on both sides, since the typed text and the
// slot may be padded to different widths. Blank text gives 0 and does not match an empty slot; of
// two equal names the lower code is returned.
int32_t code_of(const Text<80>& line, std::string_view text, int32_t count, int32_t width, int32_t shown) {
    std::string t(text);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    for (int32_t k = 1; k <= count; ++k) {
        std::string name = slot(line, k, count, width, shown);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!t.empty() && name == t) return k;
    }
    return 0;
}

// Neither row number is checked here; the callers keep both inside the table.
void copy_area_row(int32_t from, int32_t to) {
    kalo.area_kind(to) = kalo.area_kind(from);
    for (int32_t v = 1; v <= KALO::kAreaValues; ++v) kalo.area_value(to, v) = kalo.area_value(from, v);
    kalo.area_text(to) = kalo.area_text(from);
}

// The copy includes the start row of the sheet run, so a caller that also moves sheet rows must
// correct kSurfFirstRow afterwards.
void copy_surface(int32_t from, int32_t to) {
    for (int32_t k = 1; k <= KALO::kSurfWords; ++k) sw(to, k) = sw(from, k);
    for (int32_t v = 1; v <= KALO::kSurfValues; ++v) kalo.surf_value(to, v) = kalo.surf_value(from, v);
    kalo.surf_text(to) = kalo.surf_text(from);
}

// The sheet run of surface s, when it lies inside the table.
bool run_of(int32_t s, int32_t& first, int32_t& m) {
    // first and m are set even when the answer is false, and a negative row count is taken as 0.
    // An empty run passes too: first 1 and m 0 give a last row of 0.
    first = sw(s, KALO::kSurfFirstRow);
    m = std::max(0, sw(s, KALO::kSurfRows));
    return first >= 1 && first + m - 1 <= KALO::kAreaRows;
}

void print_value(int32_t row, int32_t col, const std::string& text) {
    Lmprin(1, 2, col, row, static_cast<int32_t>(text.size()), text, 0);
}

}  // namespace

// ---- types and components ---------------------------------------------------

int32_t K2typ(const int32_t& c) {
    // The search runs downwards, so the highest type number wins: a component marked with types 1
    // and 5 counts as 5. 0 means an invalid number or no type at all.
    if (!KALO::valid_component(c)) return 0;
    for (int32_t t = KALO::kTypes; t >= 1; --t)
        if (kalo.has_type(c, t)) return t;
    return 0;
}

// The highest type is replaced by the locked type while normal temperatures are set, so the same
// component can be open in one mode and closed in the other.
int32_t env_open_type(int32_t c) {
    const int32_t t = K2typ(c);
    return t == KALO::kTypes && kalo.normal_temps() ? kEnvTypeLocked : t;
}

// The type stored with a surface is a derived copy. It is renewed when the screen opens, because
// it depends on the component and on the temperature mode, and both may have changed since.
void env_set_types() {
    for (int32_t i = 1; i <= env_count(); ++i) sw(i, KALO::kSurfType) = env_open_type(sw(i, KALO::kSurfComponent));
}

bool env_component_locked(int32_t c) { return env_open_type(c) == kEnvTypeLocked; }

// The stored component count is capped at the table size, so a count that is too large cannot lead
// past the table.
bool env_component_usable(int32_t c) {
    return c >= 1 && c <= std::min(word(KALO::kWordComponents), KALO::kComponents) && K2typ(c) > 0 &&
           !env_component_locked(c);
}

int32_t env_first_usable() {
    for (int32_t c = 1; c <= std::min(word(KALO::kWordComponents), KALO::kComponents); ++c)
        if (env_component_usable(c)) return c;
    return 0;
}

// -5 means there are no components at all, -138 that there are some but none can be chosen. The
// screen cannot offer a new row in either case.
int32_t env_list_check() {
    if (word(KALO::kWordComponents) <= 0) return -5;
    return env_first_usable() == 0 ? -138 : 0;
}

// ---- the rows ---------------------------------------------------------------

int32_t env_count() { return std::clamp(word(KALO::kWordSurfaces), 0, KALO::kSurfaces); }
bool env_has_new_row() { return env_count() < kEnvRows; }
int32_t env_rows_shown() { return env_count() + (env_has_new_row() ? 1 : 0); }

// The sum includes row n + 1, since the new row can already own sheet rows before it is counted.
// As the runs follow each other from row 1, the sum is also the number of the last row in use.
int32_t env_sheet_rows_in_use() {
    int32_t used = 0;
    for (int32_t s = 1; s <= run_owners(); ++s) used += std::max(0, sw(s, KALO::kSurfRows));
    return used;
}

// Sets row n + 1 to its defaults and overwrites whatever stood there, so it is called after the
// surface count has changed and not while the row is being typed. Component and type come from the
// last surface, or from the first usable component when that one can no longer be chosen.
void env_prepare_new_row() {
    if (!env_has_new_row()) return;
    const int32_t n = env_count(), r = n + 1;
    int32_t c = n >= 1 ? sw(n, KALO::kSurfComponent) : 0;
    int32_t type = n >= 1 ? sw(n, KALO::kSurfType) : 0;
    if (!env_component_usable(c)) {
        c = env_first_usable();
        type = K2typ(c);
    }
    sw(r, KALO::kSurfComponent) = c;
    sw(r, KALO::kSurfType) = type;
    sw(r, KALO::kSurfClass) = 1;
    sw(r, KALO::kSurfOrient) = 1;
    // The new run starts right behind the last one: a last run from row 5 with 3 rows gives 8.
    // This keeps the runs without gaps, which inserting and deleting rely on.
    sw(r, KALO::kSurfFirstRow) = n >= 1 ? sw(n, KALO::kSurfFirstRow) + std::max(0, sw(n, KALO::kSurfRows)) : 1;
    sw(r, KALO::kSurfRows) = 0;
    for (int32_t v = 1; v <= KALO::kSurfValues; ++v) kalo.surf_value(r, v) = 0.0F;
    kalo.surf_text(r) = Text<15>();
}

// The typed data already stands in row n + 1, so raising the count is enough to make it a surface.
// The status bit must be set as well, or K2flae would print dashes instead of the sum.
void env_complete_new_row() {
    if (!env_has_new_row()) return;
    word(KALO::kWordSurfaces) = env_count() + 1;
    word(KALO::kWordStatus) |= KALO::kStatusEnvelope;
    env_prepare_new_row();
}

// Doubles surface i together with its sheet rows; the copy becomes i + 1. Returns -4 when the
// surface table is too full, -2 when i is not a counted surface (the new row, for example) and
// -128 when the sheet rows do not fit. The checks come before the first change, so a refusal
// leaves the data as it was.
int32_t env_insert(int32_t i) {
    const int32_t n = env_count();
    if (n + 2 >= KALO::kSurfaces) return -4;
    if (i < 1 || i > n) return -2;
    int32_t first = 0, m = 0;
    // The copy needs m further rows: with 290 in use and a run of 10 the total would be 300, above
    // the limit of 299.
    if (!run_of(i, first, m) || env_sheet_rows_in_use() + m > kSheetLimit) return -128;
    const int32_t end = env_sheet_rows_in_use();
    // Runs from the end backwards, so that no row is overwritten before it has been moved. With
    // first 3, m 2 and end 6, rows 6, 5, 4, 3 go to 8, 7, 6, 5; rows 3 and 4 stay as the original
    // run and 5 and 6 become its copy.
    if (m > 0)
        for (int32_t a = end; a >= first; --a) copy_area_row(a, a + m);
    // Also backwards, for the same reason. Surface i keeps its start row, and the surfaces behind
    // it, the copy included, start m rows later.
    for (int32_t s = n; s >= i; --s) {
        copy_surface(s, s + 1);
        sw(s + 1, KALO::kSurfFirstRow) += m;
    }
    word(KALO::kWordSurfaces) = n + 1;
    env_prepare_new_row();
    return 0;
}

// Removes surface i and closes the gap in both tables. Returns -1 when i is not a counted surface.
// As with inserting, the new row is set back to its defaults at the end.
int32_t env_delete(int32_t i) {
    const int32_t n = env_count();
    if (i < 1 || i > n) return -1;
    int32_t first = 0, m = 0;
    const int32_t end = env_sheet_rows_in_use();
    // Here the copy runs forwards, because the rows move up: with first 3, m 2 and end 6, rows 5
    // and 6 go to 3 and 4.
    if (run_of(i, first, m) && m > 0)
        for (int32_t a = first + m; a <= std::min(end, KALO::kAreaRows); ++a) copy_area_row(a, a - m);
    for (int32_t s = i + 1; s <= n; ++s) {
        copy_surface(s, s - 1);
        sw(s - 1, KALO::kSurfFirstRow) -= m;
    }
    word(KALO::kWordSurfaces) = n - 1;
    // Without surfaces there is no envelope area, so the status bit goes and K2flae and show_av
    // print dashes.
    if (n - 1 == 0) word(KALO::kWordStatus) &= ~KALO::kStatusEnvelope;
    env_prepare_new_row();
    return 0;
}

// The first free sheet row behind the last surface's run, 1 for an empty list. The new row's own
// rows are not counted.
int32_t env_next_sheet_row() {
    const int32_t n = env_count();
    if (n == 0) return 1;
    return sw(n, KALO::kSurfFirstRow) + std::max(0, sw(n, KALO::kSurfRows));
}

// ---- the fields ---------------------------------------------------------------

bool env_has_class(int32_t type) { return type == kTypeWall || type == kTypeWindow; }

// Two conditions must hold: the component is a window by kind or a wall by type, and the
// calculation uses orientations, which means normal temperatures or window option 1.
bool env_asks_orientation(int32_t c) {
    if (!KALO::valid_component(c)) return false;
    const bool kind = kalo.has_kind(c, KALO::kKindWindow) || kalo.has_type(c, kTypeWall);
    return kind && (kalo.normal_temps() || word(KALO::kWordWindowOption) == 1);
}

bool env_orientation_allowed(int32_t type, int32_t o) {
    if (o >= 1 && o <= kWallOrients) return true;
    return type == kTypeWindow && o > kWallOrients && o <= kOrients;
}

// A surface changed from a window to another type may still hold an orientation of 5 to 9, which
// that type does not allow; it falls back to 1.
void env_fix_orientation(int32_t i) {
    if (sw(i, KALO::kSurfType) != kTypeWindow && sw(i, KALO::kSurfOrient) > kWallOrients)
        sw(i, KALO::kSurfOrient) = 1;
}

// The old class may not suit the new component, so it starts again at 1. The type must be stored
// before env_fix_orientation, which reads it.
void env_set_component(int32_t i, int32_t c) {
    sw(i, KALO::kSurfComponent) = c;
    sw(i, KALO::kSurfType) = K2typ(c);
    sw(i, KALO::kSurfClass) = 1;
    env_fix_orientation(i);
}

int32_t env_area_check(float a) {
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused as
    // well. 100000 gives -165, while 0 and -5 lie inside the range and give -3.
    if (!(a <= kAreaMax && a >= kAreaMin)) return -165;
    return a > 0.0F ? 0 : -3;
}

std::string env_type_name(const Text<80>& line5, int32_t t) {
    return slot(line5, t, kTypeNames, kTypeWidth, kTypeWidth);
}
std::string env_class_name(const Text<80>& line13, int32_t k) {
    return slot(line13, k, kClasses, kClassWidth, kClassShown);
}
std::string env_orientation_name(const Text<80>& line18, int32_t o) {
    return slot(line18, o, kOrients, kOrientWidth, kOrientWidth);
}
int32_t env_class_of(const Text<80>& line13, std::string_view text) {
    return code_of(line13, text, kClasses, kClassWidth, kClassShown);
}
int32_t env_orientation_of(const Text<80>& line18, std::string_view text) {
    return code_of(line18, text, kOrients, kOrientWidth, kOrientWidth);
}

// The text must fit eight columns, so values above 99999 change to the exponent form and a NaN or
// infinity becomes eight dashes.
std::string env_area_text(float a) {
    if (!std::isfinite(a)) return "--------";
    return a > kAreaMax ? fmt_line("(e8.3)", a) : fmt_line("(F8.2)", a);
}

std::string env_value_text(float v, bool shown) {
    if (!shown || !std::isfinite(v)) return "--------";
    return v > kAreaMax ? fmt_line("(E8.3)", v) : fmt_line("(F8.2)", v);
}

// ---- envelope area and volume -----------------------------------------------

float env_area_sum() {
    float sum = 0.0F;
    for (int32_t i = 1; i <= env_count(); ++i) {
        const float a = kalo.surf_value(i, 1);
        // A single NaN or infinite area is left out, as it would otherwise spoil the whole sum.
        if (std::isfinite(a)) sum += a;
    }
    return sum;
}

// The ratio needs both the area and the volume to be present. The lower limit of 0.0001 keeps
// show_av from dividing by zero, and a NaN volume fails it too.
bool env_av_shown() {
    const int32_t both = KALO::kStatusVolume | KALO::kStatusEnvelope;
    return (word(KALO::kWordStatus) & both) == both && kalo.real(kRealVolume) >= kTiny;
}

namespace {

void show_av() {
    const bool normal = kalo.normal_temps();
    const float av = env_av_shown() ? kalo.real(kRealArea) / kalo.real(kRealVolume) : 0.0F;
    // Row and column follow the mask drawn by draw_fixed, which differs between normal and low
    // temperatures.
    print_value(normal ? 17 : 22, normal ? 24 : 18, env_value_text(av, env_av_shown()));
}

}  // namespace

// Renews the stored area sum and prints it. Without the envelope status bit the stored number is
// left alone and dashes are shown. The ratio is printed again because it depends on the area.
void K2flae() {
    const bool has = (word(KALO::kWordStatus) & KALO::kStatusEnvelope) != 0;
    if (has) kalo.real(kRealArea) = env_area_sum();
    const bool normal = kalo.normal_temps();
    print_value(normal ? 17 : 21, normal ? 6 : 18, env_value_text(kalo.real(kRealArea), has));
    show_av();
}

// The counterpart of K2flae for the volume: the sum is taken again when the volume status bit is
// set, and the ratio follows.
void K2volu() {
    const bool has = (word(KALO::kWordStatus) & KALO::kStatusVolume) != 0;
    if (has) kalo.real(kRealVolume) = vol_sum();
    const bool normal = kalo.normal_temps();
    print_value(normal ? 16 : 18, 6, env_value_text(kalo.real(kRealVolume), has));
    show_av();
}

// ---- the balance options and the exit checks ---------------------------------

namespace {

// The order must match the lines in Envelope::option_button, as both are indexed by the same k.
// Index 1 is the option with the percentage window.
constexpr int32_t kOptions[] = {KALO::kWordEnvelopeOption, KALO::kWordVentSystem, KALO::kWordVentReduce1,
                                KALO::kWordVentReduce2};

}  // namespace

// The four options exclude each other: pressing one sets its word to 1 and the others to 0.
// Pressing the active one returns false and changes nothing, so an option can be replaced but not
// switched off here.
bool env_press_option(int32_t w) {
    if (word(w) == 1) return false;
    for (const int32_t o : kOptions) word(o) = o == w ? 1 : 0;
    return true;
}

std::string env_option17_label(const Text<80>& line22, float percent) {
    std::string label(line22.slice(1, 35));
    // Writes the percentage into the label: for 80 the format gives " 80.", which goes to indexes
    // 31 to 34 behind the equals sign, and the blank at index 34 then removes the decimal point.
    // At 65.1 or below, or above 100, the label of the mask stays unchanged.
    if (percent > 65.1F && percent <= 100.0F) {
        label[30] = '=';
        const std::string p = fmt_line("(F4.0)", percent);
        label.replace(31, 4, p);
        label[34] = ' ';
    }
    return label;
}

// A NaN fails both comparisons and is refused with -133.
int32_t env_percent_check(float p) { return p >= 0.0F && p <= 100.0F ? 0 : -133; }

// Area-weighted means for window orientations 2, 3 and 4, stored in reals 26, 36 and 27. Two
// windows of orientation 2 with factors 0.5 and 0.2 and areas 10 and 20 give a sum of 9; with 30
// in real 22 the mean is 0.3. A divisor of 0 gives 0.
void env_mean_gz() {
    float sum[5] = {};
    for (int32_t i = 1; i <= env_count(); ++i) {
        const int32_t o = sw(i, KALO::kSurfOrient), c = sw(i, KALO::kSurfComponent);
        if (sw(i, KALO::kSurfType) != kTypeWindow || o < 2 || o > 4 || !KALO::valid_component(c)) continue;
        const float p = kalo.layer_value(c, 1, KALO::kLvWindowG) * kalo.comp_value(c, KALO::kRField) *
                        kalo.surf_value(i, 1);
        if (std::isfinite(p)) sum[o] += p;
    }
    const auto mean = [](float s, float divisor) { return divisor > 0.0F ? s / divisor : 0.0F; };
    kalo.real(26) = mean(sum[2], kalo.real(22));
    kalo.real(36) = mean(sum[3], kalo.real(34));
    kalo.real(27) = mean(sum[4], kalo.real(23));
}

// Collects the message numbers to show on leaving; they inform and do not keep the user on the
// screen. env_mean_gz must run first, because the facade test reads the means it stores.
std::vector<int32_t> env_exit_notes() {
    std::vector<int32_t> notes;
    if (!kalo.normal_temps() && word(KALO::kWordWindowOption) == 0) return notes;
    env_mean_gz();
    if (word(KALO::kWordSummerDone) == 0) {
        // Pairs of real slots: the share of a facade and the mean that env_mean_gz stored for it.
        const int32_t facades[3][2] = {{24, 26}, {25, 27}, {35, 36}};
        bool high = false, high_share = false;
        for (const auto& f : facades) {
            const float share = kalo.real(f[0]), product = share * kalo.real(f[1]);
            // A share of 0.6 with a mean of 0.5 gives 0.30 and sets both flags. A share of 0.4
            // with 0.7 gives 0.28 and sets high alone, which is reported as -47 when the window
            // option is set and not at all when it is 0.
            if (product > 0.25F) {
                high = true;
                if (share > 0.5F) high_share = true;
            }
        }
        if (word(KALO::kWordWindowOption) == 0 && high_share) notes.push_back(-110);
        if (word(KALO::kWordWindowOption) != 0 && high) notes.push_back(-47);
    }
    if (kalo.real(kRealMeanK) > 1.0F && word(KALO::kWordOption4) == 1) notes.push_back(-48);
    if (word(KALO::kWordOption6) == 1 && word(KALO::kWordEnvelopeOption) == 0) notes.push_back(-145);
    return notes;
}


// ---- the screen ---------------------------------------------------------------

namespace {

constexpr int32_t kMaskList = 20, kMaskTexts = 21, kMaskNormal = 22, kMaskLow = 27, kMaskPercent = 28;
constexpr int32_t kMaskLowCompare = 23, kMaskBoth = 24, kMaskPerVolume = 25, kMaskPerArea = 26;

// Text lines of mask 21.
enum Line : int32_t {
    insert = 1, remove = 2, volume = 3, option12 = 4, types = 5, sheet = 6, classes = 13, summer = 17,
    orients = 18, method = 19, option17 = 22, option18 = 23, option19 = 24
};

// The numbers give the order in which the cursor passes the fields. edit_row steps through them by
// adding and subtracting 1, so they must stay consecutive.
enum Field : int32_t { text = 1, comp = 2, klass = 3, orient = 4, area = 5 };
constexpr int32_t kLastField = Field::area;
constexpr int32_t kListKind = 11;
// 31 is the length of a comp_text: a blank, 23 characters of name, a blank and 6 of the type name.
constexpr int32_t kCompWidth = 31, kEntryWidth = 32, kListRows = 11;
// These three codes lie above the key codes 0 to 5, so edit_row can return either kind in one
// number.
constexpr int32_t kRowAction = 100;  // a button changed the rows
constexpr int32_t kRebuild = 101;    // a sheet was shown: the list is rebuilt
constexpr int32_t kSheetDone = 102;  // the area sheet was shown over the row: the row is done

// Sets of parts for Klnpb, chosen by what changed: everything, a row's properties, an area or an
// option. The row set is contained in the area set, and that one in the full set.
constexpr int32_t kBitsAll = 0x5E, kBitsRow = 0x54, kBitsArea = 0x5C, kBitsOption = 0x5A;

void balance(int32_t bits) { Klnpb(bits); }

// A button that was hit ends the search for the click or hot key, so that
// the window it opens edits its fields.
bool hit(const MaskButton& b) {
    if (!mask_button_hit(b)) return false;
    int32_t normal = 1;
    Lmgpma(1, mask_item_state, normal);
    return true;
}

// A frame of four lines in colour 10 around the cells (top, left) to (bottom, right).
void frame(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    Lmumra(top, left, top, right, 0, 4, 0, 4, 10, 1);
    Lmumra(top, left, bottom, left, 0, 4, 0, -3, 10, 1);
    Lmumra(bottom, left, bottom, right, 0, -3, 0, -3, 10, 1);
    Lmumra(top, right, bottom, right, 0, 4, 0, -3, 10, 1);
}

// Holds the state of one run of the screen. run asks the table routine for a line and passes it to
// edit_row, which goes through the fields: field reads an entry into typed_ or typed_text_, take
// checks and stores it, and buttons handles a click or hot key. The surfaces themselves stay in
// kalo, so a change takes effect at once and Esc does not undo it.
class Envelope {
public:
    explicit Envelope(int32_t& code) : code_(code) {}

    // Returns 1 for a completed screen, 3 when it was left or a mask could not be read, and 5 from
    // the table routine or when there is no usable component.
    int32_t run() {
        Eas();
        env_set_types();
        if (!kalo.normal_temps()) word(KALO::kWordWindowMethod) = 0;
        // The runs are put in order before anything is drawn or moved, since inserting and
        // deleting rely on them.
        if (repair_surface_runs(kalo)) Kpmeld(-113);
        draw_fixed();
        K2flae();
        K2volu();
        balance(kBitsAll);
        if (const int32_t m = env_list_check(); m != 0) {
            Kpmeld(m);
            return 5;
        }
        if (!build(true)) return 3;
        if (!any_transparent()) word(KALO::kWordFacades) = word(KALO::kWordSummerDone) = 0;
        // References and not copies, because build sets these members anew while the loop is
        // running.
        int32_t &row = trow_, &state = tstate_, &key = tkey_;
        for (;;) {
            tabelle(3, line_, row, state, key);
            // Keeps the line inside the rows shown, as it is used directly as a surface number.
            const int32_t r = std::clamp(line_, 1, std::max(env_rows_shown(), 1));
            state_ = state;
            const int32_t end = edit_row(r, row);
            state = state_;
            // The number of rows may have changed, so the table routine is told the new count
            // through line_ before the rows are redrawn and the cursor is put back. The list mask
            // itself is read again for kRebuild alone.
            if (end == kRowAction || end == kRebuild) {
                if (end == kRebuild && !build(false)) return 3;
                line_ = env_rows_shown();
                tabelle(10, line_, row, state, key);
                redraw_rows();
                // A list built again starts unscrolled: a row below its
                // window is not drawn outside the frame, the cursor stays on
                // the window's last row.
                line_ = end == kRowAction ? r : std::min(r, tabelle_area.above + tabelle_area.rows);
                key = 4;
                continue;
            }
            // Esc leaves at once; other keys go through the table routine first, which may turn
            // them into a different one.
            if (end == 3) return leave(3);
            key = end;
            tabelle(key, line_, row, state, key);
            if (key == 3 || key == 5) return leave(key);
            // Leaving with 1 needs a volume and at least one surface. If the volumes are missing,
            // their sheet opens right here, and unless it was passed the user stays in the list.
            if (key == 1) {
                if (word(KALO::kWordVolumes) <= 0) {
                    Kpmeld(-29);
                    int32_t c = 0;
                    open_volume(c);
                    if (!vol_sheet_passed(c)) {
                        key = 4;
                        continue;
                    }
                }
                if (env_count() == 0) {
                    Kpmeld(-30);
                    key = 4;
                    continue;
                }
                for (const int32_t m : env_exit_notes()) Kpmeld(m);
                return leave(1);
            }
        }
    }

private:
    // Records the first free sheet row on the way out, so that the stored number matches the runs
    // after the edits.
    int32_t leave(int32_t key) {
        word(KALO::kWordAreaRows) = env_next_sheet_row();
        return key;
    }

    static bool any_transparent() {
        for (int32_t c = 1; c <= std::min(word(KALO::kWordComponents), KALO::kComponents); ++c)
            if (kalo.has_type(c, KALO::kTypeTransparent)) return true;
        return false;
    }

    // ---- fixed parts -------------------------------------------------------

    void draw_fixed() {
        const bool normal = kalo.normal_temps();
        rdmsk(kalo.mask_file(1), normal ? kMaskNormal : kMaskLow);
        if (normal) {
            for (int32_t k = 1; k <= 3; ++k) Lmprin(1, 2, 2, 15 + k, 78, msktxt(k).slice(1, 78), 0);
            Lmtueb(15, 55, 8, msktxt(4).slice(1, 8));
            Lmtueb(15, 6, 25, msktxt(5).slice(1, 25));
            Lmtueb(19, 12, 14, msktxt(6).slice(1, 14));
        } else {
            Lmprin(1, 2, 2, 18, 78, msktxt(1).slice(1, 78), 0);
            Lmprin(1, 2, 2, 21, 40, msktxt(2).slice(1, 40), 0);
            Lmprin(1, 2, 2, 22, 40, msktxt(3).slice(1, 40), 0);
            Lmtueb(16, 55, 8, msktxt(4).slice(1, 8));
            Lmtueb(16, 7, 25, msktxt(5).slice(1, 25));
        }
        // Comes last because it loads another mask, while the lines above still take their texts
        // from the one read here.
        draw_evaluation();
    }

    // Chooses the comparison box. With normal temperatures the large box is shown while the volume
    // or the envelope is missing or both evaluation bits 0x2 and 0x4 are set; otherwise bit 0x2
    // decides between per area and per volume. The region is cleared first, since the boxes differ
    // in height and the old frame would remain.
    static void draw_evaluation() {
        if (!kalo.normal_temps()) {
            Lmfill(20, 38, 3, 42, 2);
            rdmsk(kalo.mask_file(1), kMaskLowCompare);
            frame(20, 38, 22, 79);
            return;
        }
        const int32_t ev = word(KALO::kWordEvaluation), st = word(KALO::kWordStatus);
        const bool missing = (st & KALO::kStatusVolume) == 0 || (st & KALO::kStatusEnvelope) == 0;
        Lmfill(19, 38, 4, 42, 2);
        if (missing || (ev & 0x6) == 0x6) {
            rdmsk(kalo.mask_file(1), kMaskBoth);
            frame(19, 38, 22, 79);
        } else {
            rdmsk(kalo.mask_file(1), (ev & 0x2) != 0 ? kMaskPerArea : kMaskPerVolume);
            frame(20, 38, 22, 79);
        }
    }

    // Steps 4 of the opening: the list, mask 21, the new row and the buttons.
    bool build(bool line_b) {
        const int32_t read = rdmsk(kalo.mask_file(1), kMaskList);
        // A refused picture is accepted, because the parameters and texts of the mask are still
        // used; other failures end the screen.
        if (read != rdmsk_ok && read != rdmsk_picture_refused) return false;
        // The parameters must be taken before texts loads mask 21.
        const int32_t p1 = mskpar(1), p3 = mskpar(3), p5 = mskpar(5);
        l_ = mskpar(2);
        b_ = p1 + p3 + p5 + 2;
        w_ = mskpar(4) - 3;
        visible_ = p5;
        line_ = env_rows_shown();
        trow_ = 0;
        tstate_ = 0;
        tkey_ = 0;
        tabelle(0, line_, trow_, tstate_, tkey_);
        if (line_b) Lmumra(b_, l_ + 1, b_, w_ + 2, 0, 0, 0, 0, 10, 1);
        texts();
        env_prepare_new_row();
        // Decides whether the new row may be entered: with no surfaces at once (2), with a full
        // window as well (1), otherwise not until the last surface has been gone through (0). With
        // 8 visible rows, 3 surfaces give 0 and 8 surfaces give 1.
        new_state_ = env_count() == 0 ? 2 : visible_ <= env_count() ? 1 : 0;
        draw_buttons();
        return true;
    }

    // Loads mask 21 and keeps a copy of its lines, so that t21 still finds them after another
    // window has read its own mask. It is called again after such windows.
    void texts() {
        rdmsk(kalo.mask_file(1), kMaskTexts);
        for (int32_t k = 1; k <= 24; ++k) line21_[static_cast<std::size_t>(k - 1)] = msktxt(k);
    }
    const Text<80>& t21(int32_t k) const { return line21_[static_cast<std::size_t>(k - 1)]; }

    bool normal() const { return kalo.normal_temps(); }
    MaskButton insert_button() const { return {Line::insert, l_ + 7, b_, 7, 2}; }
    MaskButton delete_button() const { return {Line::remove, l_ + 1, b_, 6, 3}; }
    MaskButton summer_button() const { return {Line::summer, normal() ? w_ - 47 : w_ - 15, b_, 17, 13}; }
    MaskButton method_button() const { return {Line::method, w_ - 30, b_, 32, 2}; }
    MaskButton volume_button() const { return {Line::volume, 18, normal() ? b_ + 3 : b_ + 5, 19, 2}; }
    MaskButton option_button(int32_t k) const {
        static constexpr int32_t lines[] = {Line::option12, Line::option17, Line::option18, Line::option19};
        static constexpr int32_t hot[] = {19, 7, 7, 19};
        return {lines[k], 2, b_ + 7 + k, 35, hot[k]};
    }

    void draw_buttons() {
        draw_mask_button(insert_button(), false);
        draw_mask_button(delete_button(), false);
        draw_mask_button(summer_button(), word(KALO::kWordSummerDone) != 0);
        draw_mask_button(volume_button(), false);
        Lmtief(b_, l_ + 15, normal() ? 12 : 44, "");
        if (!normal()) return;
        draw_mask_button(method_button(), word(KALO::kWordWindowMethod) != 0);
        draw_options();
    }

    void draw_options() {
        for (int32_t k = 0; k < 4; ++k) {
            const MaskButton b = option_button(k);
            const int32_t w = kOptions[k];
            // The label of this option contains the percentage from real 29, so it is built here
            // and not taken straight from the mask.
            if (k == 1) {
                const std::string label = env_option17_label(t21(Line::option17), kalo.real(29));
                Lmknop(b.col, b.row, b.len, label, b.hot, word(w) == 1 ? 1 : 0);
            } else {
                draw_mask_button(b, word(w) == 1);
            }
        }
    }

    // ---- rows --------------------------------------------------------------

    void redraw_rows() {
        const TABELLE& a = tabelle_area;
        for (int32_t k = 1; k <= a.rows; ++k) {
            // Turns position k in the window into the table line r and the screen row s. Positions
            // behind the last row are blanked, which removes the leftover line after a deletion.
            const int32_t r = a.above + k, s = a.first + k;
            if (r > env_rows_shown()) {
                Lmfill(s, l_ + 1, 1, w_, 2);
                continue;
            }
            draw_row(r, s);
        }
    }
    // Draws a row by running edit_row in state 1, in which nothing is edited. state_, row_ and
    // srow_ are put back afterwards, because the row being edited still needs them.
    void draw_row(int32_t r, int32_t s) {
        const int32_t keep_state = state_, keep_row = row_, keep_srow = srow_;
        state_ = 1;
        edit_row(r, s);
        state_ = keep_state;
        row_ = keep_row;
        srow_ = keep_srow;
    }

    bool offered(int32_t r, int32_t f) const {
        const int32_t c = sw(r, KALO::kSurfComponent);
        switch (f) {
            case Field::klass: return env_has_class(sw(r, KALO::kSurfType));
            case Field::orient: return env_asks_orientation(c);
            // With sheet rows the area is their sum and cannot be typed over.
            case Field::area: return sw(r, KALO::kSurfRows) <= 0;
            default: return true;
        }
    }
    static int32_t column(int32_t f) {
        static constexpr int32_t cols[] = {0, 5, 20, 52, 60, 64};
        return cols[f];
    }
    static int32_t help(int32_t f) {
        static constexpr int32_t helps[] = {0, -22, -27, -25, -26, -28};
        return helps[f];
    }

    // The same text serves as field content, list entry and search key in take, so its layout must
    // stay equal in all three uses. A locked component carries the name of the locked type.
    std::string comp_text(int32_t c) const {
        if (!KALO::valid_component(c)) return std::string(kCompWidth, ' ');
        std::string t = " " + std::string(kalo.comp_name(c).slice(1, 23)) + " ";
        return t + env_type_name(t21(Line::types), env_open_type(c)).substr(0, 6);
    }

    void show_area(int32_t r, int32_t s) const {
        const bool sheet = sw(r, KALO::kSurfRows) > 0;
        Lmprin(sheet ? 1 : 6, sheet ? 2 : 5, l_ + 64, s, 8, env_area_text(kalo.surf_value(r, 1)), 0);
    }
    MaskButton sheet_button(int32_t s) const { return {Line::sheet, l_ + 73, s, 3, 2}; }

    // Draws the row (state 1) or edits it (state 2). Returns 4 when the row is done, 2 to go back
    // above it, 1, 3 or 5 for the key that ended it, or kRowAction or kRebuild when a button
    // changed the list.
    int32_t edit_row(int32_t r, int32_t s) {
        row_ = r;
        srow_ = s;
        const bool new_row = r > env_count();
        // entered_ belongs to one row, so it is cleared on entering a different one and kept when
        // the same row is entered again.
        if (state_ == 2 && r != last_row_) {
            last_row_ = r;
            entered_ = false;
        }
        if (new_row && state_ == 2 && new_state_ == 0) {
            Lmfill(s, l_ + 1, 1, w_ - 1, 2);
            return 4;
        }
        Lmprin(1, 2, l_ + 1, s, 3, new_row ? std::string(" =>") : fmt_line("(I3)", r), 0);
        draw_mask_button(sheet_button(s), sw(r, KALO::kSurfRows) > 0);
        // A component change can close these fields, so the old text is wiped.
        if (!offered(r, Field::klass)) Lmfill(s, l_ + 52, 1, 7, 2);
        if (!offered(r, Field::orient)) Lmfill(s, l_ + 60, 1, 3, 2);
        if (!offered(r, Field::area)) show_area(r, s);
        int32_t f = Field::text;
        for (;;) {
            if (f > kLastField) {
                // A new row becomes a surface only if a field was taken in it; merely passing
                // through adds nothing.
                if (state_ == 2 && new_row && entered_) complete(r, s);
                // The last surface's fields done: the new row may be typed.
                if (state_ == 2 && r == env_count()) new_state_ = 2;
                return 4;
            }
            if (!offered(r, f)) {
                // A closed field gets the neutral value 1, so that no class or orientation of an
                // earlier component stays behind.
                if (f == Field::klass) sw(r, KALO::kSurfClass) = 1;
                if (f == Field::orient) sw(r, KALO::kSurfOrient) = 1;
                ++f;
                continue;
            }
            const int32_t end = field(f);
            // End code 4 may come from a button. If buttons returns 0, the code is handled below
            // like any other and the cursor moves to the next field.
            if (state_ == 2 && end == 4) {
                if (const int32_t b = buttons(); b == kSheetDone) {
                    draw_mask_button(sheet_button(s), sw(r, KALO::kSurfRows) > 0);
                    if (!offered(r, Field::area)) show_area(r, s);
                    return 4;
                } else if (b != 0) {
                    return b;
                }
            }
            switch (end) {
                case 0:
                    // A refused entry asks for the same field again.
                    if (!take(f)) continue;
                    if (state_ == 2) entered_ = true;
                    ++f;
                    break;
                case 2: {
                    // Goes back over closed fields: from the area of a component without class and
                    // orientation, p runs 4, 3, 2 and stops at the component. In front of the
                    // first field the row above is asked for.
                    int32_t p = f - 1;
                    while (p >= Field::text && !offered(r, p)) --p;
                    if (p < Field::text) return 2;
                    f = p;
                    break;
                }
                case 1:
                case 3:
                case 5: return end;
                default: ++f; break;
            }
        }
    }

    void offer_components() {
        const int32_t n = std::min(word(KALO::kWordComponents), KALO::kComponents);
        mpull.requested_kind = kListKind;
        mpull.list_row = srow_ + 2;
        mpull.list_col = l_ + column(Field::comp);
        mpull.list_size = std::min(n, kListRows);
        mpull.total = n;
        mpull.entry_width = kEntryWidth;
        // The list opens where it was last scrolled to, unless the number of components no longer
        // reaches that far.
        if (mpull.first_visible < 1 || mpull.first_visible > std::max(1, n)) mpull.first_visible = 1;
        page_components();
    }
    // Fills the list from first_visible on. With 20 components, 11 rows and a start at 12, entries
    // 12 to 20 appear and the last two stay blank. Locked components are listed but marked, and
    // take refuses them as well.
    void page_components() {
        const int32_t n = std::min(word(KALO::kWordComponents), KALO::kComponents);
        for (int32_t i = 0; i < MPULL::kEntries; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const int32_t c = mpull.first_visible + i;
            const bool shown = i < mpull.list_size && c <= n;
            const Text<MPULL::kTextLen> t(shown ? comp_text(c) : std::string());
            mpull.display[k] = t;
            mpull.value_text[k] = t;
            mpull.value[k] = shown ? static_cast<float>(100 + kEntryWidth) : 0.0F;
            mpull.selection[k] = 0;
            mpull.entry_mark[k] = shown && env_component_locked(c) ? 1 : 0;
        }
    }
    void offer_pulldown(int32_t k) {
        rdpull(k);
        if (k == 2) {
            static constexpr float values[] = {401, 401, 301, 401, 801};
            // Entries 5 to 9 are the orientations for windows; for other types they are marked, in
            // line with env_orientation_allowed.
            for (std::size_t e = 0; e < 5; ++e) {
                mpull.value[4 + e] = values[e];
                mpull.entry_mark[4 + e] = sw(row_, KALO::kSurfType) == kTypeWindow ? 0 : 1;
            }
        }
    }

    // Runs one input field and returns its end code. The entry lands in typed_ or typed_text_ and
    // is not stored until take accepts it.
    int32_t field(int32_t f) {
        const int32_t r = row_, col = l_ + column(f);
        mpull.help_text = help(f);
        int32_t end = 0;
        float unused = 0.0F;
        if (f == Field::area) {
            float v = kalo.surf_value(r, 1);
            // An area outside the range, or a NaN, could not be edited in the eight columns; it is
            // reported and set to 0 first.
            if (state_ == 2 && env_area_check(v) == -165) {
                Kpmeld(-165);
                v = kalo.surf_value(r, 1) = 0.0F;
            }
            // When drawing, such a value is printed by show_area, in exponent form or as dashes.
            // The negated test catches a NaN too.
            if (state_ == 1 && !(std::fabs(v) <= kAreaMax)) {
                show_area(r, srow_);
                end = 4;
            } else {
                typed_ = v;
                Text<1> none;
                Fne(col, srow_, 4, "F8.2", v, "N", v, "", end, state_, typed_, none);
            }
        } else {
            std::string shown;
            int32_t len = 0;
            if (f == Field::text) {
                shown = std::string(kalo.surf_text(r).slice(1, 14));
                len = 14;
            } else if (f == Field::comp) {
                shown = comp_text(sw(r, KALO::kSurfComponent));
                len = kCompWidth;
                offer_components();
            } else if (f == Field::klass) {
                shown = env_class_name(t21(Line::classes), sw(r, KALO::kSurfClass));
                len = 7;
                offer_pulldown(1);
            } else {
                shown = env_orientation_name(t21(Line::orients), sw(r, KALO::kSurfOrient));
                len = 3;
                offer_pulldown(2);
            }
            typed_text_ = Text<40>(shown);
            // Scrolling past the page makes Fne return with scroll_state set; the next page is
            // filled in and the field goes on. Other fields pass once.
            for (;;) {
                Fne(col, srow_, len, shown, 0.0F, "S", 0.0F, shown, end, state_, unused, typed_text_);
                if (f != Field::comp || mpull.scroll_state <= 0) break;
                page_components();
            }
            // Withdraws the list, so that the next field does not open it.
            mpull.list_size = 0;
            mpull.requested_kind = 0;
        }
        mpull.help_text = 0;
        return end;
    }

    // Checks the entry of field f and stores it; false means the field must be asked again. The
    // balance is recomputed here for counted surfaces alone, since the new row gets its turn in
    // complete.
    bool take(int32_t f) {
        const int32_t r = row_;
        const bool existing = r <= env_count();
        switch (f) {
            case Field::text: kalo.surf_text(r) = Text<15>(typed_text_.slice(1, 14)); return true;
            case Field::comp: {
                const std::string t(typed_text_.slice(1, kCompWidth));
                for (int32_t c = 1; c <= std::min(word(KALO::kWordComponents), KALO::kComponents); ++c) {
                    // The component is found by its full shown text, and of two equal texts the
                    // lower number is taken.
                    if (comp_text(c) != t || env_component_locked(c)) continue;
                    // The type is compared as well, so that a surface whose stored type no longer
                    // fits its component is set again even when the same component is chosen.
                    if (c != sw(r, KALO::kSurfComponent) || sw(r, KALO::kSurfType) != K2typ(c)) {
                        env_set_component(r, c);
                        Lmprin(6, 5, l_ + column(Field::comp), srow_, kCompWidth, comp_text(c), 0);
                        if (existing) balance(kBitsRow);
                    }
                    return true;
                }
                Belmsk(1);
                return false;
            }
            case Field::klass: {
                const int32_t k = env_class_of(t21(Line::classes), typed_text_.slice(1, 7));
                if (k == 0) {
                    Belmsk(1);
                    return false;
                }
                if (k != sw(r, KALO::kSurfClass)) {
                    sw(r, KALO::kSurfClass) = k;
                    if (existing) balance(kBitsRow);
                }
                return true;
            }
            case Field::orient: {
                const int32_t o = env_orientation_of(t21(Line::orients), typed_text_.slice(1, 3));
                if (o == 0 || !env_orientation_allowed(sw(r, KALO::kSurfType), o)) {
                    Belmsk(1);
                    return false;
                }
                if (o != sw(r, KALO::kSurfOrient)) {
                    sw(r, KALO::kSurfOrient) = o;
                    if (existing) balance(kBitsRow);
                }
                return true;
            }
            default: {
                const int32_t m = env_area_check(typed_);
                if (m != 0) {
                    Kpmeld(m);
                    // A value out of range also clears the stored area; a zero or negative one
                    // (-3) leaves it as it was.
                    if (m == -165) kalo.surf_value(r, 1) = 0.0F;
                    return false;
                }
                // The threshold lies below the 0.01 step of the field, so rounding alone does not
                // start a new balance.
                const bool changed = std::fabs(typed_ - kalo.surf_value(r, 1)) > 0.001F;
                kalo.surf_value(r, 1) = typed_;
                if (existing && changed) {
                    K2flae();
                    balance(kBitsArea);
                }
                return true;
            }
        }
    }

    // Counts the new row and brings the screen up to date. The count and the status bit must come
    // first, because K2flae sums the counted surfaces and shows the sum only with the bit set.
    void complete(int32_t r, int32_t s) {
        if (!env_has_new_row() || r != env_count() + 1) return;
        env_complete_new_row();
        entered_ = false;
        new_state_ = 2;
        Lmprin(1, 2, l_ + 1, s, 3, fmt_line("(I3)", r), 0);
        // The first surface sets the envelope status bit, which can change the comparison box.
        if (env_has_new_row() && normal() && env_count() == 1) draw_evaluation();
        texts();
        K2flae();
        balance(kBitsArea);
        if (!env_has_new_row()) return;
        // Local copies are passed, so the table routine can take in the added row without moving
        // the position kept in the members.
        int32_t line = env_rows_shown(), row = s, state = state_, key = 0;
        tabelle(11, line, row, state, key);
    }

    // ---- buttons -----------------------------------------------------------

    int32_t rows_changed(int32_t m) {
        // A refusal shows its message and returns 0, so the row is not redrawn and editing goes
        // on.
        if (m != 0) {
            Kpmeld(m);
            return 0;
        }
        K2flae();
        balance(kBitsArea);
        return kRowAction;
    }

    // Tests the buttons in turn and carries out the one that was hit. Returns 0 when none was hit
    // or the list stays as it is, otherwise the code that tells run or edit_row what to redraw.
    int32_t buttons() {
        const int32_t r = row_;
        if (hit(insert_button())) return rows_changed(env_insert(r));
        if (hit(delete_button())) {
            const int32_t m = env_delete(r);
            // Deleting the last surface clears the envelope status bit, so the comparison box is
            // chosen again.
            if (m == 0 && env_count() == 0) draw_evaluation();
            return rows_changed(m);
        }
        if (hit(sheet_button(srow_))) {
            // The sheet runs a table of its own: the list's table is kept
            // as it stood, so the row goes on where it was.
            const TABELLE keep = tabelle_area;
            sheet(r);
            tabelle_area = keep;
            // The sheet is the row's last field: a new row typed into or given
            // its area by the sheet is complete, and the next new row follows.
            if (r > env_count() && (entered_ || sw(r, KALO::kSurfRows) > 0)) complete(r, srow_);
            return kSheetDone;
        }
        if (hit(volume_button())) {
            int32_t c = 0;
            open_volume(c);
            return kRebuild;
        }
        if (hit(summer_button())) {
            if (!any_transparent()) {
                word(KALO::kWordFacades) = 0;
                Kpmeld(-173);
                return 0;
            }
            draw_mask_button(summer_button(), true);
            savwin(1);
            Lmfens(4, 2, 19, 77);
            int32_t c = 0;
            Kln2s(c);
            reswin(1);
            texts();
            // The summer check counts as done only if facades were recorded in it.
            word(KALO::kWordSummerDone) = word(KALO::kWordFacades) > 0 ? 1 : 0;
            return kRebuild;
        }
        if (!normal()) return 0;
        if (hit(method_button())) {
            word(KALO::kWordWindowMethod) = word(KALO::kWordWindowMethod) == 1 ? 0 : 1;
            draw_mask_button(method_button(), word(KALO::kWordWindowMethod) != 0);
            balance(kBitsRow);
            return 0;
        }
        for (int32_t k = 0; k < 4; ++k) {
            if (!hit(option_button(k)) || !env_press_option(kOptions[k])) continue;
            // Drawn before the percentage window opens, so that the pressed option is visible
            // beneath it, and again afterwards because its label may show a new percentage.
            draw_options();
            if (k == 1) percent();
            draw_options();
            balance(kBitsOption);
            break;
        }
        return 0;
    }

    void sheet(int32_t r) {
        savwin(1);
        Lmfens(2, 2, 22, 77);
        int32_t i = r;
        Kln2f(i);
        reswin(1);
        texts();
        // The area becomes the sum of value 4 over the sheet rows: 12.5 and 7.5 give 20. A surface
        // without sheet rows keeps its typed area. Row numbers outside the table and values that
        // are not finite are skipped.
        if (sw(r, KALO::kSurfRows) > 0) {
            float sum = 0.0F;
            const int32_t first = sw(r, KALO::kSurfFirstRow);
            for (int32_t a = first; a < first + sw(r, KALO::kSurfRows) && a <= KALO::kAreaRows; ++a)
                if (a >= 1 && std::isfinite(kalo.area_value(a, 4))) sum += kalo.area_value(a, 4);
            kalo.surf_value(r, 1) = sum;
        }
        K2flae();
        balance(kBitsArea);
    }

    // Shows the volume sheet over the list. Its result may set the volume status bit, so the
    // comparison box, the volume and the whole balance are renewed afterwards.
    void open_volume(int32_t& c) {
        draw_mask_button(volume_button(), true);
        savwin(1);
        Lmfens(4, 2, 19, 77);
        Kln2v(c);
        reswin(1);
        texts();
        draw_mask_button(volume_button(), false);
        if (normal()) draw_evaluation();
        K2volu();
        balance(kBitsAll);
        // A sheet left with 3 or 5 without being passed is reported to the caller as 0.
        if (c == 3 || c == 5) c = vol_sheet_passed(c) ? c : 0;
    }

    // The percentage window of option 17.
    void percent() {
        savwin(1);
        const int32_t kept = static_cast<int32_t>(kalo.real(29));
        rdmsk(kalo.mask_file(1), kMaskPercent);
        const int32_t r = mskpar(1), c = mskpar(2);
        Lmfens(r, c, 4, 29);
        Lmprin(1, 2, c + 2, r + 1, 23, msktxt(1).slice(1, 23), 0);
        Lmprin(1, 2, c + 8, r + 2, 13, msktxt(2).slice(1, 13), 0);
        int32_t end = 0;
        for (;;) {
            mpull.help_text = -134;
            float v = kalo.real(29), typed = v;
            Text<1> none;
            const int32_t flag = 2;
            Fne(c + 16, r + 2, 4, "F3.0", v, "N", v, "", end, flag, typed, none);
            mpull.help_text = 0;
            // Tested before the range check, so that the window can be left even with an invalid
            // number in the field.
            if (end == 3) break;
            if (env_percent_check(typed) != 0) {
                Kpmeld(-133);
                continue;
            }
            kalo.real(29) = typed;
            break;
        }
        texts();
        if (end == 3) {
            code_ = 0;
            kalo.real(29) = static_cast<float>(kept);
        }
        reswin(1);
    }

    int32_t& code_;
    std::array<Text<80>, 24> line21_;
    int32_t l_ = 0, b_ = 0, w_ = 0, visible_ = 0, line_ = 0;
    int32_t trow_ = 0, tstate_ = 0, tkey_ = 0;  // the table routine's row, state and key
    // state_ is 2 while a row is edited and 1 while it is only drawn. new_state_ 0 keeps the new
    // row closed, any other value opens it.
    int32_t state_ = 1, new_state_ = 0;
    // The surface being handled and the screen row it stands on; edit_row sets both for field,
    // take and buttons.
    int32_t row_ = 0, srow_ = 0;
    int32_t last_row_ = 0;
    bool entered_ = false;  // a field of the new row was taken
    float typed_ = 0.0F;
    Text<40> typed_text_;
};

}  // namespace

void Kln2(int32_t& code) { code = Envelope(code).run(); }
