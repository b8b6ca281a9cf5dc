/*
 * Connects the thermal rules and row routines to the cell screen by filling their hooks with small
 * forwarding functions. The lambdas capture nothing, so they stay valid after the installer
 * returns. Where a hook receives no length, the text's own size is passed on.
 */
#include "programs/thermal_screen/screen_hooks.h"

#include <cstdint>
#include <string_view>

#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "programs/thermal/kln1rows.h"
#include "programs/thermal/rules.h"

namespace {
int32_t length_of(std::string_view text) { return static_cast<int32_t>(text.size()); }
}  // namespace

void install_thermal_screen_hooks() {
    rule_screen_hook() = [](int32_t column, int32_t row, std::string_view text) {
        Fnw(column, row, length_of(text), text);
    };
    RowScreen& s = row_screen();
    s.mask_text = [](int32_t line) { return msktxt(line); };
    s.print = [](int32_t fg, int32_t bg, int32_t column, int32_t row, std::string_view text) {
        const int32_t mode = 0;
        Lmprin(fg, bg, column, row, length_of(text), text, mode);
    };
    s.button = [](int32_t column, int32_t row, int32_t length, std::string_view text, int32_t hot_key,
                  int32_t emphasis) { Lmknop(column, row, length, text, hot_key, emphasis); };
    // Lmgpma serves both directions, chosen by its first argument: 2 reads the item into value, 1
    // stores it. The start value 0 keeps the result defined if the call sets nothing.
    s.get_state = [](int32_t item) {
        int32_t value = 0;
        const int32_t get = 2;
        Lmgpma(get, item, value);
        return value;
    };
    s.put_state = [](int32_t item, int32_t value) {
        const int32_t put = 1;
        Lmgpma(put, item, value);
    };
}
