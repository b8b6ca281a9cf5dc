// The material choice and the diffusion columns (see kln1w1.h).
#include "programs/kalon1/kln1w1.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "programs/kalon1/kaloch.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

constexpr int32_t kMaskChoice = 18;
constexpr int32_t kMaskEditor = 14;
constexpr int32_t kFieldHelp = -31;
constexpr int32_t kMsgVentilated = -136;
constexpr int32_t kListKind = 11;  // a pull-down that takes only its entries
constexpr int32_t kListCol = 16;
constexpr int32_t kLastListRow = 24;
constexpr int32_t kWidth = 50;  // fields and list entries
constexpr int32_t kFieldCol = 19;  // field column from the mask's column base
constexpr int32_t kLevels = 4;
constexpr int32_t kMouseX = 100;
constexpr int32_t kMouseY = 200;
constexpr float kRseVentilated = 0.08f;
constexpr float kRseSlack = 0.001f;
// Label widths of mask lines 2 to 5.
constexpr std::array<int32_t, kLevels> kLabelWidth{18, 17, 11, 21};
constexpr int32_t kDensityLabelLine = 6;
constexpr int32_t kLambdaLabelLine = 7;

const Text<kWidth> kDashes(std::string(49, '-'));

// One level as its field offers it: absent (dashes), one material (shown
// as read), or a list with the entry of the path.
struct Level {
    bool absent = false;
    std::vector<KalochItem> items;
    std::size_t current = 0;
    bool fixed() const { return absent || items.size() == 1; }
    const Text<kWidth>& shown() const { return absent ? kDashes : items[current].shown; }
};

enum class Step { same, next, previous, first, arrow, cancel };

class MaterialChoice {
public:
    MaterialChoice(int32_t c, int32_t layer, const Kaloch& cat) : c_(c), layer_(layer), cat_(cat) {}

    // The choice from the layer's code; true when a material was taken.
    bool run() {
        if (kaloch_start(cat_, kalo.material_code(c_, layer_), path_) != 0) return broken();
        draw_frame();
        flag_ = 1;
        pending_ = 0;
        int32_t level = 1;
        bool back = false;
        for (;;) {
            if (level > kLevels) {
                // After the last field: the edit goes on below the level
                // that changed, or waits at the status-line button.
                if (pending_ != 0) {
                    level = pending_ + 1;
                    pending_ = 0;
                    flag_ = 2;
                    back = false;
                    continue;
                }
                const Step s = arrow();
                if (s == Step::cancel) return false;
                if (s == Step::next) return true;
                level = s == Step::first ? 1 : kLevels;
                back = s == Step::previous;
                continue;
            }
            Level lv;
            if (level_of(level, lv) != 0) return broken();
            if (lv.fixed()) {
                draw_fixed(level, lv);
                // Passed over in the direction the user went; level 1 is
                // never fixed, being the list of groups (unless the
                // catalogue holds one group only).
                level = back && level > 1 ? level - 1 : level + 1;
                if (level == 1) back = false;
                continue;
            }
            switch (edit(level, lv)) {
                case Step::same: break;
                case Step::next:
                    back = false;
                    ++level;
                    break;
                case Step::previous:
                    back = level > 1;
                    level = std::max(1, level - 1);
                    break;
                case Step::first:
                    back = false;
                    level = 1;
                    break;
                case Step::arrow: level = kLevels + 1; break;
                case Step::cancel: return false;
            }
        }
    }

private:
    bool broken() {
        Kpmeld(kKalochMissing);
        return false;
    }

    int32_t row_of(int32_t level) const { return p2_ + 3 + level; }

    void draw_frame() {
        rdmsk(kalo.mask_file(1), kMaskChoice);
        p1_ = mskpar(1);
        p2_ = mskpar(2);
        int32_t x = kMouseX;
        int32_t y = kMouseY;
        Lmgpma(1, mask_item_mouse_x, x);
        Lmgpma(1, mask_item_mouse_y, y);
        Text<80> heading = msktxt(1);
        heading.set_slice(35, 36, fmt_line("(I2)", layer_));
        Lmtueb(p2_ + 2, p1_ + 16, 36, heading.slice(1, 36));
        for (int32_t k = 1; k <= kLevels; ++k) {
            const int32_t w = kLabelWidth[static_cast<std::size_t>(k - 1)];
            Fnw(p1_, row_of(k), w, msktxt(k + 1).slice(1, static_cast<std::size_t>(w)));
        }
        density_label_ = msktxt(kDensityLabelLine);
        lambda_label_ = msktxt(kLambdaLabelLine);
    }

    // The list of a level on the current path, with the path's entry.
    int32_t level_of(int32_t level, Level& out) const {
        out = Level{};
        int32_t count = 0;
        int32_t first = 0;
        KalochKind kind = KalochKind::groups;
        int32_t line = path_.g;
        if (level == 1) {
            if (int32_t st = cat_.groups(count, first); st != 0) return st;
        } else {
            // The entry whose children this level lists, and its kind.
            // The materials hang below the lowest level the path has.
            int32_t parent = path_.g;
            KalochKind parent_kind = KalochKind::groups;
            if (level == 3 || (level == kLevels && path_.e2 != 0)) {
                parent = path_.e2;
                parent_kind = KalochKind::level2;
            }
            if (level == kLevels && path_.e3 != 0) {
                parent = path_.e3;
                parent_kind = KalochKind::level3;
            }
            if (parent == 0) {
                out.absent = true;
                return 0;
            }
            KalochEntry e;
            if (int32_t st = cat_.entry(parent, e); st != 0) return st;
            if (int32_t st = cat_.children_kind(e, parent_kind, kind); st != 0) return st;
            if (level < kLevels && kind == KalochKind::materials) {
                out.absent = true;
                return 0;
            }
            if (level == kLevels && kind != KalochKind::materials) return kKalochBroken;
            count = e.count;
            first = e.first;
            line = level == 2 ? path_.e2 : level == 3 ? path_.e3 : path_.m;
        }
        if (int32_t st = cat_.list(first, count, kind, out.items); st != 0) return st;
        const auto at = std::find_if(out.items.begin(), out.items.end(),
                                     [&](const KalochItem& it) { return it.line == line; });
        if (at == out.items.end()) return kKalochBroken;
        out.current = static_cast<std::size_t>(at - out.items.begin());
        // A list of several materials shows the labels in place of parts of
        // the text; one material is shown as read.
        if (kind == KalochKind::materials && out.items.size() > 1)
            for (KalochItem& it : out.items)
                it.shown = kaloch_material_shown(it.text, density_label_.slice(1, 11), lambda_label_.slice(1, 15));
        return 0;
    }

    void draw_fixed(int32_t level, const Level& lv) const {
        Lmprin(1, 2, p1_ + kFieldCol, row_of(level), kWidth, lv.shown().view(), 1);
    }

    // The list of the level into the choice-list area, below the fields;
    // a list longer than the rows down to the last mask row scrolls.
    void offer(const Level& lv) const {
        const auto n = static_cast<int32_t>(lv.items.size());
        mpull.requested_kind = kListKind;
        mpull.list_row = std::clamp(p2_ + 9, 1, kLastListRow);
        mpull.list_size = std::min(n, kLastListRow - mpull.list_row + 1);
        mpull.total = n;
        mpull.first_visible = 1;
        mpull.entry_width = kWidth;
        mpull.list_col = kListCol;
        page(lv);
        mpull.help_text = kFieldHelp;
    }

    // The entries of the visible page, from the first visible entry.
    static void page(const Level& lv) {
        const auto n = static_cast<int32_t>(lv.items.size());
        const int32_t from = std::clamp(mpull.first_visible, 1, std::max(1, n)) - 1;
        for (int32_t i = 0; i < MPULL::kEntries; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const bool shown = i < mpull.list_size && from + i < n;
            const Text<kWidth> t = shown ? lv.items[static_cast<std::size_t>(from + i)].shown : Text<kWidth>();
            mpull.display[k] = t;
            mpull.value_text[k] = t;
            // The key column of an entry is its whole text: a typed start
            // finds the first entry that begins with it.
            mpull.value[k] = shown ? static_cast<float>(100 + kWidth) : 0.0f;
            mpull.selection[k] = 0;
            mpull.entry_mark[k] = 0;
        }
    }

    Step edit(int32_t level, const Level& lv) {
        offer(lv);
        const Text<kWidth> current = lv.shown();
        Text<kWidth> typed = current;
        int32_t end = 0;
        float number = 0.0f;
        for (;;) {
            Fne(p1_ + kFieldCol, row_of(level), kWidth, typed.view(), 0.0f, "S", 0.0f, current.view(), end, flag_,
                number, typed);
            // A scroll of the list: the entries of the new page, and the
            // field goes on.
            if (mpull.scroll_state <= 0) break;
            page(lv);
        }
        switch (end) {
            case 0: return confirm(level, lv, typed);
            case 1: return Step::arrow;
            case 2: return Step::previous;
            case 3: return Step::cancel;
            case 5: return Step::first;
            default: return Step::next;
        }
    }

    // A confirmed field: the entry whose shown text it holds; none beeps
    // and asks the field again.
    Step confirm(int32_t level, const Level& lv, const Text<kWidth>& typed) {
        const auto at = std::find_if(lv.items.begin(), lv.items.end(),
                                     [&](const KalochItem& it) { return it.shown == typed; });
        if (at == lv.items.end()) {
            Belmsk(1);
            return Step::same;
        }
        const int32_t line = at->line;
        if (line == lv.items[lv.current].line) return Step::next;
        KalochPath p = path_;
        if (cat_.descend(level, line, p) != 0) {
            Kpmeld(kKalochMissing);
            return Step::same;
        }
        path_ = p;
        // A new material changes nothing below it; any other choice has the
        // fields below drawn with their new lists first.
        if (level < kLevels) {
            flag_ = 1;
            pending_ = level;
        }
        return Step::next;
    }

    // The status-line button: finish, back to level 4, cancel, wait again
    // or back to level 1.
    Step arrow() {
        for (;;) {
            mpull.help_text = kFieldHelp;
            int32_t end = 0;
            Endc(flag_, end);
            switch (end) {
                case 0:
                case 1:
                    if (finish()) return Step::next;
                    break;
                case 2: return Step::previous;
                case 3: return Step::cancel;
                case 5: return Step::first;
                default: break;
            }
        }
    }

    bool finish() {
        if (path_.e2 == kKalochVentilated &&
            !(std::fabs(kalo.comp_value(c_, KALO::kRse) - kRseVentilated) <= kRseSlack)) {
            Kpmeld(kMsgVentilated);
            return false;
        }
        KalochMaterial m;
        if (cat_.material(path_.m, m) != 0) {
            Kpmeld(kKalochMissing);
            return false;
        }
        kaloch_take(path_, m, kalo.material_code(c_, layer_), kalo.layer_text(c_, layer_),
                    kalo.layer_value(c_, layer_, KALO::kLvLambda), kalo.vapour(c_, layer_, 1),
                    kalo.vapour(c_, layer_, 2));
        return true;
    }

    int32_t c_;
    int32_t layer_;
    const Kaloch& cat_;
    KalochPath path_;
    int32_t p1_ = 0;
    int32_t p2_ = 0;
    int32_t flag_ = 1;     // 1 the fields are drawn, 2 edited
    int32_t pending_ = 0;  // the level whose change the fields below are drawn for
    Text<80> density_label_;
    Text<80> lambda_label_;
};

}  // namespace

void Kln1w1(int32_t& c, int32_t& L, int32_t& code) {
    code = kln1w1_cancelled;
    if (KALO::valid_component(c) && KALO::valid_layer(L)) {
        const Text<27> saved = kalo.material_code(c, L);
        Kaloch cat;
        if (Kaloch::open(cat) != 0) {
            Kpmeld(kKalochMissing);
        } else {
            MaterialChoice choice(c, L, cat);
            if (choice.run()) code = kln1w1_taken;
            else kalo.material_code(c, L) = saved;
        }
        mpull.requested_kind = 0;
        mpull.list_size = 0;
    }
    rdmsk(kalo.mask_file(1), kMaskEditor);
}

void Kwpkat(int32_t c, int32_t rows, int32_t column_offset, int32_t first_row) {
    if (!KALO::valid_component(c)) return;
    const int32_t n = std::clamp(rows, 0, KALO::kLayers);
    // The catalogue is opened once, at the first catalogue layer.
    std::optional<Kaloch> cat;
    bool opened = false;
    for (int32_t i = 1; i <= n; ++i) {
        const Text<27>& code = kalo.material_code(c, i);
        const bool catalogue = material_int(code, 14, 15) >= 1;
        if (catalogue && code(12) != '1') {
            if (!opened) {
                opened = true;
                Kaloch k;
                if (Kaloch::open(k) == 0) cat = std::move(k);
            }
            if (cat)
                kaloch_refresh_mu(*cat, code, kalo.layer_value(c, i, KALO::kLvLambda), kalo.vapour(c, i, 1),
                                  kalo.vapour(c, i, 2));
        }
        const int32_t bg = catalogue ? 2 : 5;
        const int32_t row = first_row + i - 1;
        for (int32_t v = 1; v <= 2; ++v)
            Lmprin(1, bg, column_offset + (v == 1 ? 60 : 69), row, 7,
                   fmt_line("(F8.0)", kalo.vapour(c, i, v)).substr(0, 7), 1);
    }
}
