/*
 * Ends a pass over the mask fields by arming itself, handing a pending click or hot key back to
 * the fields, or running the button as a dummy text field through Alfein.
 */
#include "framework/input/endc.h"

#include "framework/input/alfein.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmstat.h"
#include "incl/skd_mqw.h"
#include "platform/win/text.h"

namespace {
bool in_mask(int32_t row) { return row >= 1 && row <= 24; }
}  // namespace

void Endc(int32_t& flag, int32_t& end_code) {
    SKD_MQW& m = skd_mqw;
    if (flag == 1) {
        flag = 2;
        end_code = 5;
        m.mask_state = 1;
        m.field_row = 0;
        return;
    }
    if (m.mask_state > 1) {
        // A hot key above 1 counts even with the cursor outside the mask, because its test looks
        // only at the field row.
        if ((in_mask(m.cursor_row) && in_mask(m.field_row)) || (m.hot_key > 1 && in_mask(m.field_row))) {
            end_code = 5;
            return;
        }
        m.mask_state = 1;
        if (m.field_row != 25) {
            end_code = 0;
            return;
        }
    }
    const int32_t row = 25, col = 76, len = 5, one = 1, plain = 0, emphasised = 1, off = 0, hot_col = 78;
    const std::string_view button = " [\xAF] ";
    const std::string_view hot = "\xAF";
    Lmknoe(row, col, button, len);
    Lmkns1(row, hot_col, hot, one, emphasised, off);
    // The edited character is discarded; only the end code leaves this call.
    Text<1> result;
    Alfein(col, row, one, " ", " ", end_code, flag, result);
    if (end_code == 1) m.mask_state = 1;
    Lmknoa(row, col, button, len);
    Lmkns1(row, hot_col, hot, one, plain, off);
    Easlin();
}
