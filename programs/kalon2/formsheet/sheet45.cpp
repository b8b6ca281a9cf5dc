// The component-table pages of sheets 4 (variant 1) and 5 (variant 0).
#include <array>
#include <string>

#include "programs/kalon2/formsheet/formpage.h"
#include "programs/kalon2/formsheet/pages.h"
#include "programs/kalon2/formsheet/primitives.h"
#include "framework/screen/rdmsk.h"

using namespace formsheet;

namespace {

// Text base of table row r (1 to 16).
constexpr float row_y(int32_t r) { return 208.6F - 5.25F * static_cast<float>(r); }
// The rows of the row numbers 1 to 7 and of the captions 204.1 to 204.9.
constexpr std::array<int32_t, 7> kNumberRows = {1, 5, 9, 11, 13, 15, 16};
// Entry k is the row for line k + 1 of mask 204: the fourth caption stands on row 10, at 208.6 -
// 52.5 = 156.1.
constexpr std::array<int32_t, 9> kCaptionRows = {1, 5, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

// Draws the rules inside the frame that Kaloa_f has drawn before. Variant 1 has further tables
// below 109.0 and reaches down to 35.5; any other value takes the shorter form, which ends at
// 93.25. The table of 16 rows between 123.0 and 207.0 is common to both.
void Kln_lini(const int32_t& variant) {
    const bool four = variant == 1;
    for (float y : {109.0F, 123.0F, 128.5F, 133.5F, 144.0F, 154.5F, 165.0F, 186.0F, 207.0F, 227.0F, 232.25F, 237.5F,
                    246.5F}) {
        hrule(4, 1, 0.0F, 170.0F, y);
    }
    if (four) {
        for (float y : {46.0F, 56.5F, 72.25F, 98.5F}) hrule(4, 1, 0.0F, 170.0F, y);
    } else {
        hrule(4, 1, 0.0F, 170.0F, 103.75F);
    }
    hrule(4, 1, 73.0F, 92.0F, 117.75F);
    hrule(4, 1, 142.0F, 170.0F, 114.25F);
    if (four) {
        for (float y : {103.75F, 77.5F, 67.0F, 61.75F, 51.25F}) hrule(4, 1, 142.0F, 170.0F, y);
    }
    // The last block is the same in both forms, 57.75 higher in the short one: 40.75 becomes 98.5,
    // and 35.5 to 46.0 becomes 93.25 to 103.75. Changes to one set of numbers belong in the other
    // as well.
    hrule(4, 1, 115.5F, 133.5F, four ? 40.75F : 98.5F);
    vrule(4, 1, 73.0F, 117.75F, 123.0F);
    vrule(4, 1, 92.0F, 117.75F, 123.0F);
    if (four) {
        vrule(4, 1, 142.0F, 103.75F, 114.25F);
        vrule(4, 1, 142.0F, 72.75F, 77.5F);
        vrule(4, 1, 142.0F, 51.25F, 67.0F);
        for (float x : {115.5F, 133.5F, 142.0F}) vrule(4, 1, x, 35.5F, 46.0F);
    } else {
        vrule(4, 1, 142.0F, 109.0F, 114.25F);
        for (float x : {115.5F, 133.5F, 142.0F}) vrule(4, 1, x, 93.25F, 103.75F);
    }
    for (float x : {11.0F, 54.0F, 73.0F, 92.0F, 111.0F, 130.0F}) vrule(1, 1, x, 123.0F, 227.0F);
    // Goes deeper than the other columns, to the short rule at 117.75 that closes it on the right.
    vrule(1, 1, 142.0F, 117.75F, 227.0F);
    if (four) {
        vrule(1, 1, 21.0F, 35.5F, 46.0F);
        vrule(1, 1, 71.0F, 35.5F, 46.0F);
        vrule(1, 1, 111.0F, 77.5F, 98.5F);
        vrule(1, 1, 142.0F, 77.5F, 98.5F);
        hrule(1, 1, 21.0F, 115.5F, 40.75F);
        for (float y : {51.25F, 61.75F, 67.0F}) hrule(1, 1, 0.0F, 142.0F, y);
        for (float y : {77.5F, 82.75F, 88.0F, 93.25F}) hrule(1, 1, 66.0F, 142.0F, y);
        hrule(1, 1, 135.0F, 140.5F, 40.75F);
    } else {
        vrule(1, 1, 21.0F, 93.25F, 103.75F);
        vrule(1, 1, 71.0F, 93.25F, 103.75F);
        hrule(1, 1, 21.0F, 115.5F, 98.5F);
        hrule(1, 1, 135.0F, 140.5F, 98.5F);
    }
    // Row rules in steps of 5.25 down from 207.0. The steps left out, such as 186.0, 165.0 and
    // 154.5, are group rules and already run the full width.
    for (float y : {138.75F, 149.25F, 159.75F, 170.25F, 175.5F, 180.75F, 191.25F, 196.5F, 201.75F}) {
        hrule(1, 1, 54.0F, 130.0F, y);
        hrule(1, 1, 142.0F, 170.0F, y);
    }
    hrule(1, 1, 0.0F, 170.0F, 211.0F);
    hrule(1, 1, 0.0F, 170.0F, 223.0F);
    hrule(1, 1, 142.0F, 170.0F, 117.75F);
}

// Writes the notes into the foot box, from mask 298 or, for variant 1, from mask 299 in two
// columns. It changes the current mask, so the caller's texts must be done before.
void Kln_fuss(const int32_t& variant, const Text<12>& mask_name) {
    if (variant != 1) {
        read_mask(mask_name, 298);
        text(1, 1, 1.0F, 86.5F, 76.0F, 2.0F, 56);
        text(2, 1, 1.0F, 83.0F, 56.0F, 2.0F, 40);
        text(3, 1, 1.0F, 75.0F, 69.0F, 2.0F, 49);
        text(6, 1, 1.0F, 86.5F, 1.0F, 2.0F, 1);
        Brwurzel(14.5F, 75.0F, 5.0F);
        Brwurzel(40.5F, 75.0F, 29.0F);
        text(5, 1, 2.5F, 74.0F, 1.0F, 1.4F, 1);
        text(5, 1, 19.5F, 74.0F, 1.0F, 1.4F, 1);
        return;
    }
    read_mask(mask_name, 299);
    text(1, 3, 1.0F, 29.0F, 23.0F, 2.0F, 16);
    for (int32_t l = 2; l <= 9; ++l) {
        text(l, 1, 1.0F, 29.0F - 3.0F * static_cast<float>(l), 82.0F, 2.0F, l == 3 ? 69 : 64);
    }
    for (int32_t l = 10; l <= 19; ++l) {
        text(l, 1, 90.0F, 29.0F - 3.0F * static_cast<float>(l - 10), l == 18 ? 70.0F : 82.0F, 2.0F, 67);
    }
    // The headings of lines 10 and 12 again, bold, in characters of the
    // same width.
    text(10, 3, 90.0F, 29.0F, 34.2687F, 2.0F, 28);
    // The width follows from the plain line: 82.0 / 67 = 1.2239 for a character, times 29 gives
    // 35.4925. With another character count or line width the bold print would no longer cover the
    // plain one.
    text(12, 3, 90.0F, 23.0F, 35.4925F, 2.0F, 29);
    constexpr float kIndexWidth = 1.2239F;
    text(20, 3, 114.4F, 28.4F, kIndexWidth, 1.4F, 1);
    text(20, 3, 115.5F, 22.4F, kIndexWidth, 1.4F, 1);
    text(20, 3, 112.5F, 4.4F, kIndexWidth, 1.4F, 1);
    Breta(131.5F, 2.0F);
    Breta(127.5F, 5.0F);
    text(21, 1, 133.3F, 1.4F, kIndexWidth, 1.4F, 1);
    text(21, 1, 129.2F, 4.4F, kIndexWidth, 1.4F, 1);
}

void Kaloa_f(const int32_t& variant, const Text<12>& mask_name) {
    const bool four = variant == 1;
    if (four) {
        frame(4, 0.0F, 0.0F, 170.0F, 33.0F);
        frame(4, 0.0F, 35.5F, 170.0F, 220.5F);
    } else {
        frame(4, 0.0F, 66.0F, 170.0F, 23.5F);
        frame(4, 0.0F, 93.25F, 170.0F, 162.75F);
    }
    Kln_lini(variant);

    read_mask(mask_name, 200);
    text(16 - 15 * (four ? 1 : 0), 2, 18.5F, 252.0F, 134.0F, 2.5F, 73);
    text(2, 4, 47.5F, 247.5F, 75.0F, 2.5F, 35);
    placed_texts(200);
    constexpr float kNumberX[] = {13.0F, 56.0F, 75.0F, 94.0F, 113.0F, 132.0F, 144.0F};
    for (int32_t l = 9; l <= 15; ++l) {
        text(l, 1, kNumberX[l - 9], 224.1F, l <= 12 ? 1.0F : 9.0F, 1.8F, l <= 12 ? 1 : 9);
    }
    for (int32_t mask : {201, 202}) {
        read_mask(mask_name, mask);
        placed_texts(mask);
    }

    read_mask(mask_name, 203);
    // Without mask 203 the loop ends before its first line, and the column stays empty.
    for (int32_t r = 1; r <= 15 && mask_found(); ++r) {
        Text<80> line = msktxt(r);
        // Rows 1 to 4 differ between the forms from position 4 on; the change is made in the local
        // copy.
        if (!four && r <= 4) line.set_slice(4, 80, "");
        Br_text(1, 56.0F, row_y(r), 14.0F, 2.0F, 10, line.view());
    }
    for (std::size_t k = 0; k < kNumberRows.size(); ++k) {
        // The digit is counted up from '1', which works for at most nine entries. The fourth, '4',
        // stands on row 11.
        const std::string digit(1, static_cast<char>('1' + k));
        Br_text(1, 1.0F, row_y(kNumberRows[k]), 1.0F, 1.8F, 1, digit);
    }

    // Mask 204 has to stay current for the captions, the factors and the signs below the table.
    read_mask(mask_name, 204);
    for (std::size_t k = 0; k < kCaptionRows.size(); ++k) {
        text(static_cast<int32_t>(k) + 1, 1, 13.0F, row_y(kCaptionRows[k]), 39.0F, 2.0F, 27);
    }
    // The width is that of one caption character, 39.0 / 27 = 1.4444; the height is 1.0 above the
    // base of row 11.
    if (!four) text(19, 1, 43.9F, 151.85F, 1.4444F, 2.0F, 1);
    constexpr float kFactorY[] = {195.5F, 174.5F, 158.75F, 148.25F, 137.75F, 129.875F};
    for (int32_t l = 10; l <= 15; ++l) {
        if (!four && l == 13) continue;
        text(l, 1, 134.0F, kFactorY[l - 10], 4.0F, 2.0F, 3);
    }
    if (!four) {
        hrule(1, 1, 130.0F, 142.0F, 149.25F);
        text(19, 1, 140.0F, 146.75F, 1.0F, 2.0F, 1);
    }
    Brsigma(64.0F, 119.25F);
    Brsigma(124.0F, 119.25F);
    text(16, 1, 67.0F, 119.25F, 5.0F, 2.0F, 3);
    text(17, 1, 126.5F, 119.25F, 14.0F, 2.0F, 9);
    text(18, 1, 127.8F, 118.65F, 1.0F, 1.4F, 1);
    text(18, 1, 133.0F, 118.65F, 1.0F, 1.4F, 1);
    text(22, 1, 160.0F, 110.5F, 9.0F, 2.0F, 5);

    if (four) {
        read_mask(mask_name, 204);
        text(23, 1, 95.0F, 110.5F, 17.64F, 2.0F, 13);
        Brsigma(115.0F, 110.5F);
        for (float x : {119.0F, 125.0F, 130.7F}) text(18, 1, x, 110.0F, 1.0F, 1.4F, 1);
        text(21, 1, 104.5F, 110.0F, 1.0F, 1.4F, 1);
        for (float y : {105.25F, 73.875F, 63.375F, 58.125F, 52.875F}) text(22, 1, 160.0F, y, 9.0F, 2.0F, 5);
        for (float y : {94.875F, 89.625F, 84.375F, 79.125F}) text(22, 1, 132.0F, y, 9.0F, 2.0F, 5);
        read_mask(mask_name, 206);
        placed_texts(206);
        Breta(85.0F, 100.125F);
        Brsigma(132.0F, 73.875F);
        read_mask(mask_name, 207);
        placed_texts(207);
        read_mask(mask_name, 208);
        placed_texts(208);
    } else {
        read_mask(mask_name, 204);
        Brsigma(124.0F, 110.5F);
        text(17, 1, 126.5F, 110.5F, 14.0F, 2.0F, 9);
        text(20, 1, 110.5F, 110.5F, 12.0F, 2.0F, 8);
        text(18, 1, 127.8F, 110.0F, 1.0F, 1.4F, 1);
        text(18, 1, 133.0F, 110.0F, 1.0F, 1.4F, 1);
        text(21, 1, 112.0F, 110.0F, 1.0F, 1.4F, 1);
        read_mask(mask_name, 205);
        placed_texts(205);
    }

    Kln_fuss(variant, mask_name);
    if (four) {
        hrule(1, 1, 100.0F, 115.2F, 251.75F);
        hrule(1, 1, 46.1F, 52.0F, 13.75F);
        hrule(1, 1, 28.0F, 34.0F, 1.75F);
        hrule(1, 1, 133.2F, 137.2F, 19.75F);
        hrule(1, 1, 103.4F, 108.1F, 16.75F);
        hrule(1, 1, 154.3F, 158.2F, 13.75F);
    } else {
        hrule(1, 1, 100.0F, 116.2F, 251.75F);
    }
}
