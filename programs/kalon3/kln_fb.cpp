#include "programs/kalon3/kln_fb.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "programs/kalon3/kln3a.h"

namespace {

// The places of the choice screen.
constexpr int32_t kToggleCol = 60, kToggleLen = 7, kToggleHot = 6;
constexpr int32_t kStartCol = 70, kStartRow = 23, kStartLen = 9, kStartHot = 2;
constexpr int32_t kStartLine = 6;
constexpr int32_t kFieldRow = 23, kFieldCol = 4, kFieldLen = 65;
// The confirmation's window and the columns it keeps its buttons in.
constexpr int32_t kAskRow = 10, kAskCol = 21, kAskRows = 8, kAskCols = 40;
constexpr int32_t kAskLast = kAskCol + kAskCols - 1;
// The invisible field that reads one event of the question: off the grid,
// so that it touches no cell.
constexpr int32_t kEventCol = 90, kEventRow = 26;

constexpr int32_t kMaskFrame = 10, kMaskList = 20, kMaskAsk = 30, kMaskNone = 40;
constexpr int32_t kDrawPass = 1, kTestPass = 2, kAnswered = 3;
constexpr int32_t kPut = 1, kGet = 2;

const Text<12>& mask_file() {
    static const Text<12> f{kFormMaskFile};
    return f;
}

std::string_view first(const Text<80>& line, int32_t n) {
    return line.view().substr(0, static_cast<std::size_t>(std::clamp(n, 0, 80)));
}

void put_mask_state(int32_t v) { Lmgpma(kPut, mask_item_state, v); }
int32_t mask_state() {
    int32_t v = 0;
    Lmgpma(kGet, mask_item_state, v);
    return v;
}

void start_button(int32_t emphasised) {
    Lmknop(kStartCol, kStartRow, kStartLen, first(msktxt(kStartLine), kStartLen), kStartHot, emphasised);
}

// The confirmation over the choice screen, whose image it restores. True
// when the drawing is to start.
bool confirmed() {
    start_button(1);
    Lmpaco(0);
    Lmfens(kAskRow, kAskCol, kAskRows, kAskCols);
    // Without its mask the question has no buttons of its own (the current
    // mask would lend it the sheet list's): the reader has said so, and
    // nothing starts.
    int32_t answer = 0;
    if (rdmsk(mask_file(), kMaskAsk) == rdmsk_ok) Fbfrage(answer);
    rdmsk(mask_file(), kMaskList);
    Lmpaco(1);
    if (answer == 1) return true;
    start_button(0);
    return false;
}

void no_sheet_message() {
    Lmpaco(0);
    rdmsk(mask_file(), kMaskNone);
    Belmsk(1);
    Lmtama();
    Lmpaco(1);
    rdmsk(mask_file(), kMaskList);
}

}  // namespace

int32_t fbfrage_count(int32_t n) { return std::min(n, 11); }

int32_t fbfrage_column(int32_t i, int32_t n, int32_t w) {
    const int32_t col = (84 - (w + 2) * n) / 2 + (i - 1) * (w + 2);
    return std::clamp(col, kAskCol, std::max(kAskCol, kAskLast - w + 1));
}

FbfrageStep fbfrage_step(int32_t code, int32_t answer, int32_t n, int32_t mask_state) {
    switch (code) {
        case 0: return {true, answer};
        case 1:
        case 5: return {false, answer};
        case 2: return {false, answer - 1 < 1 ? n : answer - 1};
        case 3: return {true, 0};
        default:
            // A click being placed: only the pass that looks for its button.
            if (mask_state > 1) return {false, answer};
            return {false, answer + 1 > n ? 1 : answer + 1};
    }
}

void Fbknopf(const int32_t& row, const Text<80>& caption, int32_t& code, const int32_t& cycle, int32_t& flag) {
    if (row < 1 || row > 24) return;
    const std::string_view text = first(caption, kToggleLen);
    int32_t hit = 0;
    if (cycle == kTestPass) {
        const int32_t value = 1;
        Lmtein(kToggleCol, row, kToggleLen, text, kToggleHot, code, cycle, value, hit);
        if (hit == 1) flag = std::abs(flag - 1);
    }
    if (cycle == kDrawPass || hit == 1) Lmknop(kToggleCol, row, kToggleLen, text, kToggleHot, flag == 1 ? 1 : 0);
}

void Fbfrage(int32_t& answer) {
    const int32_t row = mskpar(2);
    const int32_t n = fbfrage_count(mskpar(3));
    const int32_t w = mskpar(4);
    put_mask_state(1);
    int32_t cycle = kTestPass;
    answer = 1;
    if (n < 1) {
        // No button to choose: nothing may start the drawing.
        answer = 0;
        return;
    }
    int32_t code = 0;
    for (;;) {
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t col = fbfrage_column(i, n, w);
            const Text<80> caption = msktxt(i);
            const int32_t hot = mskpar(4 + i);
            // After a hit the pass only draws: the event that hit is used up.
            if (cycle != kAnswered) {
                int32_t c = 0, hit = 0;
                const int32_t value = 1;
                Lmtein(col, row, w, first(caption, w), hot, c, cycle, value, hit);
                if (hit == 1) {
                    answer = i;
                    put_mask_state(1);
                    cycle = kAnswered;
                    i = 0;
                    continue;
                }
            }
            Lmknop(col, row, w, first(caption, w), hot, i == answer ? 1 : 0);
        }
        if (cycle == kAnswered) break;
        float value = 0.0F, result = 0.0F;
        Text<1> result_text;
        Fne(kEventCol, kEventRow, 4, "f1.0", value, "N", value, " ", code, cycle, result, result_text);
        const FbfrageStep s = fbfrage_step(code, answer, n, mask_state());
        answer = s.answer;
        if (s.ends) break;
    }
    if (code == 3) answer = 0;
}

void kln_fb_with(const std::function<void(const SheetFlags&)>& draw) {
    SheetFlags flags{};
    rdmsk(mask_file(), kMaskFrame);
    Lmtum2(2, 23, 2, 78, 75, std::string(75, ' '));
    Lmtief(kFieldRow, kFieldCol, kFieldLen, std::string(kFieldLen, ' '));
    int32_t cycle = kDrawPass;
    int32_t code = 0;
    for (;;) {
        // The pass: drawn the first time, tested afterwards.
        rdmsk(mask_file(), kMaskList);
        for (int32_t i = 1; i <= 5; ++i)
            Fbknopf(mskpar(i + 3), msktxt(i), code, cycle, flags[static_cast<std::size_t>(i - 1)]);
        int32_t hit = 0;
        const int32_t value = 1;
        Lmtein(kStartCol, kStartRow, kStartLen, first(msktxt(kStartLine), kStartLen), kStartHot, code, cycle, value,
               hit);
        if (cycle == kTestPass && hit == 1) {
            int32_t sum = 0;
            for (const int32_t f : flags) sum += f;
            if (sum != 0) {
                if (confirmed()) draw(flags);
            } else {
                no_sheet_message();
            }
        }
        // The events up to the next pass.
        for (;;) {
            Lmclbf();
            Endc(cycle, code);
            if (code == 1 || code == 3) return;
            if (code == 5) break;
        }
    }
}

void Kln_fb() {
    kln_fb_with([](const SheetFlags& flags) { Kln3a(flags); });
}
