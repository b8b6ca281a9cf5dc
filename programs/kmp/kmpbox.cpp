/*
 * Draws the boxes in which KMP asks for a decision and waits until one is taken. A box routine
 * builds its message from a mask and a name or count, then gives run_box the geometry, button
 * mask, slot and escape answer; run_box saves the screen, draws, reads keys and returns the button
 * number. The print-all question runs a loop of its own on a pull-down field. They all share the
 * one current mask that rdmsk replaces, so parameters and captions must be taken before the next
 * rdmsk, and a finished box makes the frame mask current again.
 */
#include "programs/kmp/kmpbox.h"

#include <algorithm>
#include <string>

#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/mpull.h"
#include "platform/win/fsys.h"
#include "programs/thermal_screen/egawinf.h"
#include "programs/thermal_screen/rdpull.h"

namespace {

// Also the size of the caption and hot-key arrays in run_box; a button count from the mask is cut
// to it, so 15 buttons asked for become 11 and nothing is written past the arrays.
constexpr int32_t kMaxButtons = 11;
constexpr int32_t kRows = 24;  // the mask rows; row 25 is the status line

struct Box {
    int32_t row, col, rows, cols;
    int32_t message_row;
    int32_t button_mask;
    int32_t slot;
    // False leaves the saved slot in place after the answer, for a caller that restores the screen
    // itself.
    bool restore;
    int32_t escape;
};

int32_t state_get() {
    int32_t v = 0;
    Lmgpma(2, mask_item_state, v);
    return v;
}
void state_put(int32_t v) { Lmgpma(1, mask_item_state, v); }

// The window kept on the grid: at most 80 x 24 cells, moved inside.
void open_window(int32_t row, int32_t col, int32_t rows, int32_t cols) {
    // The size is cut before the corner, so the upper limit of the corner never falls below 1. A
    // box of 7 rows asked for at row 20 moves up to 24 - 7 + 1 = 18.
    rows = std::clamp(rows, 1, kRows);
    cols = std::clamp(cols, 1, kScreenCols);
    row = std::clamp(row, 1, kRows - rows + 1);
    col = std::clamp(col, 1, kScreenCols - cols + 1);
    Lmfens(row, col, rows, cols);
}

// The text centred on 80 columns at the row, cut to the grid.
void centred(int32_t row, const Text<80>& line, int32_t length) {
    length = std::clamp(length, 0, kScreenCols);
    if (length == 0) return;
    // A length of 30 starts at column 25; a length of 80 would start at 0 and is raised to 1.
    const int32_t col = std::clamp(40 - length / 2, 1, kScreenCols - length + 1);
    Fnw(col, std::clamp(row, 1, kRows), length, line.view().substr(0, static_cast<std::size_t>(length)));
}

int32_t run_box(const Box& b, const Text<80>& line, int32_t length) {
    int32_t answer = 1;
    Sarewin(1, b.slot, 0, 0);
    open_window(b.row, b.col, b.rows, b.cols);
    centred(b.message_row, line, length);

    // From here the button mask is current; the message line was finished by the caller and no
    // longer needs its own mask.
    rdmsk(kKmpMaskFile, b.button_mask);
    const int32_t row = std::clamp(mskpar(2), 1, kRows);
    const int32_t n = std::clamp(mskpar(3), 1, kMaxButtons);
    const int32_t w = std::clamp(mskpar(4), 1, kScreenCols);
    Text<80> caption[kMaxButtons];
    int32_t hot[kMaxButtons];
    for (int32_t i = 1; i <= n; ++i) {
        caption[i - 1] = msktxt(i);
        hot[i - 1] = mskpar(4 + i);
    }
    state_put(1);
    // 2 while the box waits for an answer, 3 once a button was hit; the value 3 allows one full
    // redraw and then ends the loop.
    int32_t cycle = 2;
    for (;;) {
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t col = kmp_button_col(i, n, w);
            const int32_t len = std::min(w, kScreenCols - col + 1);
            const std::string_view text = caption[i - 1].view().substr(0, static_cast<std::size_t>(len));
            int32_t code = 0, hit = 0;
            const int32_t test = 2, value = 1;
            Lmtein(col, row, len, text, hot[i - 1], code, test, value, hit);
            // Hits are ignored in the redraw pass, otherwise a hit reported again would restart
            // the pass without end.
            if (hit != 0 && cycle != 3) {
                answer = i;
                state_put(1);
                cycle = 3;
                i = 0;  // the pass again, with the new answer emphasised
                continue;
            }
            Lmknop(col, row, len, text, hot[i - 1], i == answer ? 1 : 0);
        }
        if (cycle == 3) break;
        int32_t code = 0;
        float value = 0.0F;
        Text<4> unused;
        Fne(90, 40, 4, "f1.0", 0.0F, "N", 0.0F, "", code, 2, value, unused);
        if (code == 0) break;
        if (code == 3) {
            answer = b.escape;
            break;
        }
        // Codes 1 and 5 leave the emphasis where it is; the remaining codes move it on only while
        // the item state is below 2.
        if (code == 2) {
            answer = answer <= 1 ? n : answer - 1;
        } else if (code != 1 && code != 5 && state_get() < 2) {
            answer = answer >= n ? 1 : answer + 1;
        }
    }
    state_put(1);
    if (b.restore) Sarewin(2, b.slot, 0, 0);
    rdmsk(kKmpMaskFile, kKmpFrameMask);
    return answer;
}

std::string_view trimmed(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

// Characters 1..p of a mask line, p kept within the line.
std::string head(int32_t line, int32_t p) {
    const Text<80> t = msktxt(line);
    return std::string(t.view().substr(0, static_cast<std::size_t>(std::clamp(p, 0, 80))));
}

}  // namespace

int32_t kmp_button_col(int32_t i, int32_t n, int32_t w) {
    // Two buttons of width 20 take (84 - 44) / 2 = 20 and 20 + 22 = 42, with two free columns
    // between them.
    const int32_t col = (84 - (w + 2) * n) / 2 + (i - 1) * (w + 2);
    return std::clamp(col, 1, std::max(1, kScreenCols - w + 1));
}

void Kmpbox(const Text<23>& name, int32_t& answer, const int32_t& count) {
    Text<80> line;
    int32_t length = 0;
    if (count == 1) {
        Kmptxt2(name, 130, line, length);
    } else {
        Text<23> number;
        Fkresl(count, number);
        Txt_funk(number, 160, line, length);
    }
    // Two columns are left on each side of the message, but the box is at least 28 wide: a length
    // of 40 gives width 44 from column 18.
    const int32_t w = std::min(std::max(length + 4, 28), kScreenCols);
    answer = run_box(Box{11, 40 - w / 2, 7, w, 14, 140, 2, false, 3}, line, length);
}

void Kmpbox2(const Text<23>& name, int32_t& answer) {
    Text<80> line;
    int32_t length = 0;
    Kmptxt2(name, 130, line, length);
    answer = run_box(Box{13, 15, 7, 50, 16, 150, 3, true, 4}, line, length);
}

void Kmpfrag(const Text<23>& name, int32_t& answer) {
    Text<80> line;
    int32_t length = 0;
    Txt_funk(name, 110, line, length);
    answer = run_box(Box{11, 5, 8, 70, 14, 120, 2, true, 5}, line, length);
}

void Kmpalle(int32_t& answer) {
    // The default answer is shown: the box accepted as it stands takes it.
    answer = 1;
    int32_t run_mode = 1;
    Sarewin(1, 2, 0, 0);
    open_window(9, 16, 6, 49);
    rdmsk(kKmpMaskFile, 60);
    const Text<6> fallback(msktxt(1).view().substr(0, 6));
    Text<6> shown = fallback;
    int32_t flag = 1, armed = 0;
    Endc(flag, armed);
    for (bool done = false; !done;) {
        rdpull(1);
        mpull.requested_kind = -8;
        const int32_t col = mpull.list_col, row = std::max(mpull.list_row - 1, 1);
        int32_t code = 0;
        float unused = 0.0F;
        // A copy, because Fne fills shown while its start text is still being passed as a view.
        const Text<6> start = shown;
        Fne(col, row, 6, start.view(), 0.0F, "S", 0.0F, start.view(), code, run_mode, unused, shown);
        run_mode = 2;
        if (code == 2 || code == 5) continue;
        if (code == 3) {
            answer = 0;
            break;
        }
        if (code != 1 && code != 4) answer = shown == fallback ? 1 : 0;
        for (;;) {
            mpull.requested_kind = -8;
            // Codes 2 and 5 go back to the field, code 4 asks again, and the others close the box,
            // code 3 with answer 0.
            Endc(flag, code);
            if (code == 2 || code == 5) break;
            if (code == 3) answer = 0;
            if (code != 4) {
                done = true;
                break;
            }
        }
    }
    mpull.requested_kind = 0;
    state_put(1);
    Sarewin(2, 2, 0, 0);
    rdmsk(kKmpMaskFile, kKmpFrameMask);
}

void Sarewin(const int32_t& mode, const int32_t& slot, const int32_t&, const int32_t&) {
    if (mode == 1) {
        savwin(slot);
    } else if (mode == 2) {
        // The restore has to come first, as Delwin removes the slot's file.
        reswin(slot);
        Delwin(slot);
    }
}

void Delwin(const int32_t& slot) {
    if (slot < 0 || slot > 9) return;
    const std::string name = "window" + std::to_string(slot) + ".tmp";
    if (fsys::exists(name)) fsys::unlink(name);
}

void Txt_funk(const Text<23>& text, const int32_t& q, Text<80>& line, int32_t& length) {
    rdmsk(kKmpMaskFile, q);
    const int32_t p1 = std::clamp(mskpar(1), 0, 80), p2 = std::clamp(mskpar(2), 0, 80);
    const std::string_view t = trimmed(text.view());
    const std::string s = head(1, p1) + std::string(t) + head(2, p2);
    line = Text<80>(std::string_view(s).substr(0, std::min<std::size_t>(s.size(), 80)));
    // With parameters 5 and 10 a count of 12 gives 5 + 2 + 10 = 17.
    length = std::min(p1 + p2 + static_cast<int32_t>(t.size()), 80);
}

void Kmptxt2(const Text<23>& name, const int32_t& q, Text<80>& line, int32_t& length) {
    rdmsk(kKmpMaskFile, q);
    const int32_t p1 = std::clamp(mskpar(1), 0, 80);
    std::string s(msktxt(1).view());
    // The name overwrites its full 23 characters, blanks included, so mask text under the field
    // disappears. Near the line's end fewer characters are replaced, the string grows past 80 and
    // is cut below.
    s.replace(static_cast<std::size_t>(p1), std::min<std::size_t>(23, s.size() - static_cast<std::size_t>(p1)),
              name.view());
    line = Text<80>(std::string_view(s).substr(0, 80));
    length = std::min(p1 + Kmplen(name), 80);
}

int32_t Kmplen(const Text<23>& name) { return static_cast<int32_t>(trimmed(name.view()).size()); }

void Fkresl(const int32_t& n, Text<23>& text) {
    const int32_t width = n <= 9 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5;
    std::string s = std::to_string(n);
    // 100000 does not fit five digits and becomes five asterisks; -5 counts as one digit wide and
    // becomes a single one.
    if (static_cast<int32_t>(s.size()) > width) s.assign(static_cast<std::size_t>(width), '*');
    text = Text<23>(s);
}

void Revwri(const Text<5>&) {}
