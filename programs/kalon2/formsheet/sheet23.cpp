// The two pages of sheet 2 and the two pages of sheet 3.
#include "programs/kalon2/formsheet/formpage.h"
#include "programs/kalon2/formsheet/pages.h"
#include "programs/kalon2/formsheet/primitives.h"

using namespace formsheet;

// Draws the page with two tables in one frame, 30.0 to 192.0. With flag 1 the foot box of Kln_fk2
// is left out; any other value draws it. The box ends at 24.0, so the frame stays clear of it
// either way.
void Kln_f5(const Text<12>& mask_name, const int32_t& flag) {
    if (flag != 1) Kln_fk2(mask_name);
    frame(4, 0.0F, 30.0F, 172.0F, 162.0F);
    hrule(4, 1, 0.0F, 172.0F, 171.5F);
    // Group rules of the upper table at 117.5, 135.5 and 153.5; the next step would be the head
    // rule at 171.5.
    for (int32_t k = 1; k <= 3; ++k) hrule(3, 1, 0.0F, 172.0F, 99.5F + 18.0F * static_cast<float>(k));
    // Group rules of the lower table at 81.5, 68.0 and 54.5. The fourth step, 41.0, is drawn on
    // its own further down because it runs through to the right edge.
    for (int32_t k = 1; k <= 3; ++k) {
        const float y = 95.0F - 13.5F * static_cast<float>(k);
        hrule(3, 1, 81.0F, 120.0F, y);
        hrule(3, 1, 145.0F, 172.0F, y);
    }
    // The row rules of both tables; those on the group rules above are
    // drawn again.
    for (int32_t k = 1; k <= 11; ++k) {
        // A twelfth step would give 117.5 in the upper table and 41.0 in the lower, which have
        // rules of their own. Groups are four rows high above (18.0) and three below (13.5), so
        // steps 4 and 8, and 3, 6 and 9, meet the group rules.
        for (float top : {171.5F, 95.0F}) {
            const float y = top - 4.5F * static_cast<float>(k);
            hrule(1, 1, 81.0F, 120.0F, y);
            hrule(1, 1, 145.0F, 172.0F, y);
        }
    }
    hrule(3, 1, 81.0F, 172.0F, 95.0F);
    hrule(3, 1, 81.0F, 172.0F, 41.0F);
    vrule(3, 1, 81.0F, 30.0F, 192.0F);
    vrule(3, 1, 120.0F, 30.0F, 192.0F);
    // The rule at 145.0 is drawn in three pieces, which leaves it open across the two head bands,
    // 95.0 to 109.0 and 171.5 to 183.0.
    vrule(3, 1, 145.0F, 30.0F, 95.0F);
    vrule(3, 1, 145.0F, 109.0F, 171.5F);
    vrule(3, 1, 145.0F, 183.0F, 192.0F);
    vrule(1, 1, 107.0F, 41.0F, 117.5F);
    // The short rules come in pairs, one for each table head, 74.5 apart: 183.0 and 108.5, 187.0
    // and 112.5, 185.0 and 110.5. Moving one head means moving its three rules together.
    hrule(1, 1, 127.0F, 139.0F, 183.0F);
    hrule(1, 1, 127.0F, 139.0F, 108.5F);
    hrule(1, 1, 128.0F, 137.1F, 187.0F);
    hrule(1, 1, 128.0F, 137.1F, 112.5F);
    hrule(1, 1, 150.5F, 165.0F, 185.0F);
    hrule(1, 1, 150.5F, 164.3F, 110.5F);
    Kln_f_k(223.0F, mask_name);

    read_mask(mask_name, 500);
    text(2, 2, 48.0F, 243.0F, 77.0F, 2.5F, 46);
    text(3, 2, 26.0F, 239.0F, 122.0F, 2.5F, 71);
    text(4, 4, 1.0F, 210.0F, 108.0F, 3.0F, 49);
    joined(5, {{6, 53}}, 3, 1.0F, 203.0F, 139.0F, 2.4F, 95);
    text(7, 3, 1.0F, 199.0F, 65.0F, 2.4F, 40);
    read_mask(mask_name, 501);
    placed_texts(501);
    for (int32_t k = 1; k <= 4; ++k) text(13 + k, 2, 82.0F, 100.5F - 13.5F * static_cast<float>(k), 8.0F, 2.5F, 4);
    read_mask(mask_name, 502);
    placed_texts(502);
}

void Kln_f6(const Text<12>& mask_name) {
    frame(4, 0.0F, 143.0F, 172.0F, 89.0F);
    hrule(3, 1, 0.0F, 172.0F, 218.5F);
    hrule(3, 1, 0.0F, 172.0F, 190.0F);
    vrule(3, 1, 62.0F, 190.0F, 232.0F);
    hrule(1, 2, 6.0F, 22.0F, 208.5F);
    hrule(1, 2, 6.0F, 22.0F, 200.0F);
    hrule(1, 2, 89.0F, 137.5F, 213.0F);
    hrule(1, 2, 89.0F, 137.5F, 194.0F);
    hrule(1, 2, 29.0F, 39.0F, 194.0F);
    Kln_fk2(mask_name);

    read_mask(mask_name, 600);
    text(1, 4, 1.0F, 237.5F, 56.0F, 3.0F, 26);
    placed_texts(600);
    read_mask(mask_name, 601);
    text(16, 2, 1.0F, 246.0F, 63.0F, 2.5F, 40);
    text(1, 2, 1.0F, 182.0F, 60.0F, 2.0F, 41);
    joined(2, {{3, 80}}, 2, 1.0F, 177.0F, 161.0F, 2.0F, 129);
    joined(4, {{5, 78}}, 2, 1.0F, 173.8F, 167.0F, 2.0F, 134);
    joined(6, {{7, 71}}, 2, 1.0F, 170.6F, 155.0F, 2.0F, 124);
    joined(8, {{9, 76}}, 2, 1.0F, 167.4F, 161.0F, 2.0F, 129);
    joined(10, {{11, 76}}, 2, 1.0F, 164.2F, 161.0F, 2.0F, 129);
    text(12, 2, 1.0F, 161.0F, 10.0F, 2.0F, 7);
    joined(13, {{14, 76}}, 2, 1.0F, 156.0F, 162.0F, 2.0F, 133);
    text(15, 2, 1.0F, 152.8F, 63.0F, 2.0F, 48);
}

void Kln_f7(const Text<12>& mask_name) {
    frame(4, 0.0F, 147.0F, 172.0F, 23.0F);
    hrule(3, 1, 20.0F, 172.0F, 156.5F);
    vrule(3, 1, 20.0F, 147.0F, 170.0F);
    vrule(3, 1, 95.5F, 147.0F, 170.0F);
    // Writing lines at 175.0, 183.5 and 192.0, counted upwards.
    for (int32_t k = 1; k <= 3; ++k) hrule(1, 2, 105.5F, 157.0F, 166.5F + 8.5F * static_cast<float>(k));
    hrule(1, 2, 1.0F, 13.0F, 151.0F);
    hrule(1, 2, 33.0F, 66.0F, 151.0F);
    hrule(1, 2, 105.0F, 141.0F, 151.0F);
    Kln_f_k(214.0F, mask_name);

    read_mask(mask_name, 700);
    text(1, 2, 48.0F, 231.0F, 77.0F, 2.5F, 47);
    text(2, 4, 1.0F, 201.0F, 78.0F, 3.0F, 34);
    for (int32_t k = 1; k <= 3; ++k) {
        const float y = 200.5F - 8.5F * static_cast<float>(k);
        text(2 + k, 2, 1.0F, y, 77.0F, 2.5F, 43);
        text(5 + k, 2, 97.0F, y, 7.0F, 2.5F, 3);
    }
    placed_texts(700);
    read_mask(mask_name, 701);
    placed_texts(701);
    hrule(1, 1, 44.0F, 73.0F, 163.5F);
    hrule(1, 1, 124.0F, 144.0F, 163.5F);
    read_mask(mask_name, 702);
    text(1, 2, 1.0F, 135.0F, 83.0F, 2.0F, 56);
    // The lines of a paragraph are 3.2 apart; the larger steps of 5.4 and 5.6 separate the
    // paragraphs.
    joined(2, {{3, 76}}, 2, 1.0F, 129.6F, 165.0F, 2.0F, 132);
    joined(4, {{5, 80}}, 2, 1.0F, 126.4F, 164.0F, 2.0F, 131);
    joined(6, {{7, 70}}, 2, 1.0F, 123.2F, 166.0F, 2.0F, 133);
    joined(8, {{9, 72}}, 2, 1.0F, 120.0F, 168.0F, 2.0F, 137);
    text(10, 2, 1.0F, 116.8F, 53.0F, 2.0F, 42);
    joined(11, {{12, 80}}, 2, 1.0F, 111.2F, 161.0F, 2.0F, 129);
    text(13, 2, 1.0F, 108.0F, 97.0F, 2.0F, 75);
}

void Kln_f8(const Text<12>& mask_name) {
    frame(4, 0.0F, 122.0F, 172.0F, 113.0F);
    hrule(4, 1, 0.0F, 172.0F, 212.0F);
    vrule(4, 1, 66.0F, 122.0F, 235.0F);
    vrule(3, 1, 100.5F, 122.0F, 235.0F);
    vrule(3, 1, 135.0F, 122.0F, 235.0F);
    // Group rules at 194.0, 176.0, 158.0 and 140.0; the rule at 149.0 below halves the fourth
    // group.
    for (int32_t k = 1; k <= 4; ++k) hrule(3, 1, 0.0F, 172.0F, 212.0F - 18.0F * static_cast<float>(k));
    hrule(3, 1, 0.0F, 172.0F, 149.0F);
    // Nineteen rules make twenty rows between 212.0 and the frame's lower edge at 122.0.
    for (int32_t k = 1; k <= 19; ++k) hrule(1, 1, 66.0F, 135.0F, 212.0F - 4.5F * static_cast<float>(k));
    // In the last column just the first and the third group are split into rows; the fourth step
    // would be the group rule at 194.0 or 158.0.
    for (int32_t k = 1; k <= 3; ++k) {
        hrule(1, 1, 135.0F, 172.0F, 212.0F - 4.5F * static_cast<float>(k));
        hrule(1, 1, 135.0F, 172.0F, 176.0F - 4.5F * static_cast<float>(k));
    }
    Kln_fk2(mask_name);

    read_mask(mask_name, 800);
    text(1, 4, 1.0F, 241.0F, 78.0F, 3.0F, 36);
    placed_texts(800);
    read_mask(mask_name, 801);
    constexpr float kRowY[] = {204.0F, 186.0F, 181.0F, 168.0F, 163.0F, 154.0F, 150.0F, 145.0F, 141.0F, 132.0F, 127.0F};
    for (int32_t l = 1; l <= 11; ++l) text(l, 2, 3.0F, kRowY[l - 1], 44.0F, 2.0F, 33);
    placed_texts(801);
    constexpr float kShortY[] = {186.0F, 154.0F, 145.0F, 132.0F};
    for (int32_t k = 0; k < 4; ++k) text(18 + k, 2, 150.0F, kShortY[k], 5.0F, 2.0F, 3);
}
