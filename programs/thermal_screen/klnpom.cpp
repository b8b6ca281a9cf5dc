/*
 * Shows numbered messages by handing the number to Lmhelp through mpull.help_text, which is
 * therefore set before each call and cleared after it. The plain message uses Lmhelp(0); the
 * question and the message with a text line use Lmhelp(1) and then draw their own buttons or text
 * on the mask. The question reads events from Endc until one of them decides the answer.
 */
#include "programs/thermal_screen/klnpom.h"

#include <algorithm>

#include "framework/input/endc.h"
#include "framework/input/lmhelp.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "incl/mpull.h"
#include "platform/win/text.h"

namespace {

constexpr int32_t kKpzeilText = 50;
constexpr int32_t kButtonLen = 8;
constexpr int32_t kButtonGap = 16;  // from the JA button's column to the NEIN button's
constexpr std::string_view kYes = "   JA   ";
constexpr std::string_view kNo = "  NEIN  ";
constexpr int32_t kYesHot = 4;
constexpr int32_t kNoHot = 3;

// A button hit ends the search for the click or hot key.
void end_search() {
    int32_t normal = 1;
    Lmgpma(1, mask_item_state, normal);
}

void clear_help_words() {
    mpull.help_text = 0;
    mpull.help_picture = 0;
}

bool ask(const int32_t& top, const int32_t& left, const int32_t& height, const int32_t& width,
         const int32_t& message) {
    Lmfens(top, left, height, width);
    mpull.help_text = message;
    Lmhelp(1);
    mpull.help_text = 0;

    // The pair stays on the grid, 16 columns apart, whatever the box.
    const int32_t row = std::clamp(top + 3, 1, kScreenRows - 1);
    // Clamping the JA column is enough for both buttons: at the upper bound the NEIN button, 16
    // further right and 8 wide, ends exactly on column kScreenCols. A box at left 20 with width 40
    // gives 28 and 44.
    const int32_t yes_col =
        std::clamp(left + width / 2 - 12, 1, kScreenCols - kButtonGap - kButtonLen + 1);
    const int32_t no_col = yes_col + kButtonGap;
    const int32_t plain = 0, emphasised = 1, test = 2, value = 1;
    Lmknop(yes_col, row, kButtonLen, kYes, kYesHot, emphasised);
    Lmknop(no_col, row, kButtonLen, kNo, kNoHot, plain);

    int32_t index = 1, code = 0;
    for (;;) {
        Endc(index, code);
        switch (code) {
            // These codes decide nothing, so the loop waits for the next event.
            case 1:
            case 2:
            case 4: continue;
            case 3: return false;
            case 5: {
                int32_t button_code = 0, hit = 0;
                Lmtein(yes_col, row, kButtonLen, kYes, kYesHot, button_code, test, value, hit);
                if (hit == 1) {
                    end_search();
                    return true;
                }
                Lmtein(no_col, row, kButtonLen, kNo, kNoHot, button_code, test, value, hit);
                if (hit == 1) {
                    // JA was drawn emphasised at the start, so only a NEIN hit has to swap the two
                    // buttons.
                    Lmknop(yes_col, row, kButtonLen, kYes, kYesHot, plain);
                    Lmknop(no_col, row, kButtonLen, kNo, kNoHot, emphasised);
                    end_search();
                    return false;
                }
                continue;
            }
            // Every code not listed above counts as JA, so a new Endc code that must not confirm
            // needs its own case.
            default: return true;
        }
    }
}

}  // namespace

void Kpmeld(const int32_t& n) {
    mpull.help_text = n;
    Belmsk(1);
    Lmhelp(0);
    clear_help_words();
}

bool Kpjane(const int32_t& top, const int32_t& left, const int32_t& height, const int32_t& width,
            const int32_t& message) {
    // The button row is a field, and a field clears the help words when it
    // ends: the caller's picture entry is put back afterwards.
    const int32_t picture = mpull.help_picture;
    const bool yes = ask(top, left, height, width, message);
    mpull.help_text = 0;
    mpull.help_picture = picture;
    return yes;
}

void Kpzeil(const int32_t& message, const int32_t& column, const int32_t& row, const int32_t& width,
            std::string_view text) {
    mpull.help_text = message;
    Belmsk(1);
    // Lmpaco(0) keeps the screen that Lmpaco(1) puts back, so all drawing has to stay between the
    // two calls.
    Lmpaco(0);
    Lmhelp(1);
    const Text<kKpzeilText> shown(text.substr(0, std::min<std::size_t>(text.size(), kKpzeilText)));
    Lmprin(17, 18, column, row, width, shown.view(), 1);
    Lmtama();
    clear_help_words();
    Lmpaco(1);
}

void Kprahm(const int32_t& a, const int32_t& b, const int32_t& c, const int32_t& d) {
    const int32_t line = 1;
    // Top and left edges meet in (a, b), bottom and right in (c, d); the change from colour 9 to
    // 10 makes the frame look raised.
    Lmumra(a, b, a, d, 0, 4, 0, 4, 9, line);
    Lmumra(a, b, c, b, 0, 4, 0, -3, 9, line);
    Lmumra(c, b, c, d, 0, -3, 0, -3, 10, line);
    Lmumra(a, d, c, d, 0, 4, 0, -3, 10, line);
}
