// The head blocks of sheets 1-3 and the two pages of sheet 1.
#include "framework/plot/mplot.h"
#include "programs/kalon2/formsheet/formpage.h"
#include "programs/kalon2/formsheet/pages.h"
#include "programs/kalon2/formsheet/primitives.h"

using namespace formsheet;

// Draws the head block that Kln_f3, Kln_f5 and Kln_f7 share. It hangs from y, the height of the
// lowest writing line: the other lines sit 4.5 and 9.0 higher and the title 24.0 higher, so y =
// 215.0 puts the title at 239.0. Each rule starts just after its label (label 5 runs from 82.5 to
// 103.5, its rule begins at 104.0), so a wider label needs a shorter rule. text takes no mask and
// draws from the one read last, which is mask 500 on return, so a caller must read its own mask
// afterwards.
void Kln_f_k(const float& y, const Text<12>& mask_name) {
    hrule(1, 2, 15.0F, 82.0F, y);
    hrule(1, 2, 104.0F, 172.0F, y);
    hrule(1, 2, 6.0F, 82.0F, y + 4.5F);
    hrule(1, 2, 111.0F, 172.0F, y + 4.5F);
    hrule(1, 2, 65.0F, 172.0F, y + 9.0F);
    read_mask(mask_name, 505);
    text(1, 2, 1.0F, y + 9.0F, 63.0F, 2.0F, 47);
    text(2, 2, 1.0F, y + 4.5F, 4.0F, 2.0F, 3);
    text(3, 2, 82.5F, y + 4.5F, 28.0F, 2.0F, 20);
    text(4, 2, 1.0F, y, 13.0F, 2.0F, 9);
    text(5, 2, 82.5F, y, 21.0F, 2.0F, 15);
    read_mask(mask_name, 500);
    text(1, 6, 12.0F, y + 24.0F, 150.0F, 4.0F, 51);
}

// Draws the two-part box at the foot of the page, from height 0.0 to 24.0; the caller's own
// drawing has to stay above that. Mask 401 is the current one on return.
void Kln_fk2(const Text<12>& mask_name) {
    frame(4, 0.0F, 0.0F, 172.0F, 24.0F);
    hrule(4, 1, 0.0F, 172.0F, 19.2F);
    vrule(4, 1, 86.0F, 0.0F, 24.0F);
    // Gives the heights 14.0, 9.75, 5.5 and 1.25; the right half repeats the second and the
    // fourth.
    for (int32_t a = 1; a <= 4; ++a) hrule(2, 2, 2.0F, 82.0F, 18.25F - 4.25F * static_cast<float>(a));
    hrule(2, 2, 88.5F, 167.5F, 9.75F);
    hrule(2, 2, 88.5F, 167.5F, 1.25F);
    read_mask(mask_name, 401);
    text(1, 2, 1.5F, 20.0F, 44.0F, 2.0F, 34);
    text(2, 2, 88.0F, 20.0F, 28.0F, 2.0F, 22);
}

void Kln_f3(const Text<12>& mask_name) {
    // The upper frame with its head row and three columns.
    hrule(6, 1, 0.0F, 172.0F, 201.0F);
    hrule(6, 1, 0.0F, 172.0F, 157.0F);
    vrule(6, 1, 0.0F, 157.0F, 201.0F);
    vrule(6, 1, 172.0F, 157.0F, 201.0F);
    hrule(4, 1, 0.0F, 172.0F, 187.5F);
    vrule(4, 1, 52.0F, 157.0F, 201.0F);
    vrule(4, 1, 111.0F, 157.0F, 201.0F);
    // The lower frame.
    hrule(4, 1, 0.0F, 172.0F, 152.0F);
    hrule(4, 1, 0.0F, 172.0F, 103.0F);
    vrule(4, 1, 0.0F, 103.0F, 152.0F);
    vrule(4, 1, 172.0F, 103.0F, 152.0F);
    // Writing lines.
    struct Line {
        // The table below fills these by position, so the order must stay left end, right end,
        // height.
        float x1, x2, y;
    };
    // The first seven entries lie in the upper frame (157.0 to 201.0), the next three in the lower
    // frame (103.0 to 152.0), the last seven below both.
    static constexpr Line writing[] = {
        {6.0F, 31.5F, 179.0F},   {66.0F, 92.0F, 179.0F},   {121.5F, 152.5F, 179.0F}, {7.0F, 31.5F, 171.0F},
        {23.0F, 34.0F, 162.5F},  {66.0F, 92.0F, 162.5F},   {121.5F, 152.5F, 162.5F}, {66.0F, 77.5F, 118.0F},
        {153.0F, 163.0F, 118.0F}, {75.0F, 102.0F, 106.0F}, {57.0F, 111.5F, 48.0F},   {10.0F, 72.0F, 29.5F},
        {100.0F, 157.0F, 29.5F}, {10.0F, 72.0F, 15.0F},    {107.0F, 121.0F, 15.0F},  {66.0F, 77.0F, 1.0F},
        {152.0F, 163.0F, 1.0F},
    };
    for (const Line& l : writing) hrule(2, 2, l.x1, l.x2, l.y);
    hrule(2, 1, 67.0F, 96.0F, 194.0F);
    hrule(2, 1, 131.5F, 151.5F, 194.0F);
    Klnkast(2.0F, 123.5F, 0);
    Klnkast(88.5F, 123.5F, 0);
    Klnkast(93.0F, 14.0F, 0);
    Klnkast(138.0F, 14.0F, 0);
    Kln_f_k(215.0F, mask_name);

    read_mask(mask_name, 301);
    text(1, 5, 2.0F, 207.0F, 57.0F, 3.0F, 25);
    for (int32_t mask = 302; mask <= 307; ++mask) {
        read_mask(mask_name, mask);
        if (mask == 305) text(1, 5, 2.0F, 62.0F, 78.0F, 3.0F, 36);
        placed_texts(mask);
    }
    read_mask(mask_name, 308);
    placed_texts(308);
    joined(2, {{3, 68}}, 2, 2.0F, 92.0F, 167.0F, 2.0F, 118);
    joined(4, {{5, 63}}, 2, 2.0F, 88.8F, 160.0F, 2.0F, 132);
    joined(6, {{7, 73}}, 2, 2.0F, 85.6F, 160.0F, 2.0F, 128);
    joined(8, {{9, 59}}, 2, 2.0F, 82.4F, 167.0F, 2.0F, 118);
    joined(10, {{11, 71}}, 2, 2.0F, 79.2F, 150.0F, 2.0F, 123);
    read_mask(mask_name, 309);
    joined(1, {{2, 73}}, 2, 2.0F, 74.2F, 155.0F, 2.0F, 124);
    read_mask(mask_name, 310);
    joined(1, {{2, 70}}, 2, 2.0F, 146.5F, 160.0F, 2.5F, 95);
    placed_texts(310);
    for (int32_t mask : {311, 312, 313}) {
        read_mask(mask_name, mask);
        placed_texts(mask);
    }
}

void Kln_f4(const Text<12>& mask_name) {
    // The outer rules of the table: 254.0 to 219.0 is the head, 219.0 to 145.0 and 145.0 to 108.0
    // are its two bodies.
    for (float y : {254.0F, 219.0F, 145.0F, 108.0F}) hrule(4, 1, 0.0F, 172.0F, y);
    vrule(4, 1, 0.0F, 108.0F, 254.0F);
    vrule(4, 1, 172.0F, 108.0F, 254.0F);
    // Group rules at 200.5, 182.0 and 163.5; a fourth step would meet the rule at 145.0. The
    // column from 139.0 to 156.0 is left undivided.
    for (int32_t k = 1; k <= 3; ++k) {
        const float y = 219.0F - 18.5F * static_cast<float>(k);
        hrule(1, 1, 0.0F, 139.0F, y);
        hrule(1, 1, 156.0F, 172.0F, y);
    }
    // Halves the last group, 163.5 to 145.0.
    hrule(1, 1, 0.0F, 139.0F, 154.25F);
    hrule(1, 1, 156.0F, 172.0F, 154.25F);
    // Row rules through both bodies: 24 steps of 4.625 make 111.0, so the last one falls on the
    // bottom rule at 108.0.
    for (int32_t k = 1; k <= 24; ++k) {
        const float y = 219.0F - 4.625F * static_cast<float>(k);
        hrule(2, 1, 0.0F, 11.0F, y);
        hrule(2, 1, 68.0F, 139.0F, y);
        // Divides just the first group at the right edge; the fourth step would be its group rule
        // at 200.5.
        if (k <= 3) hrule(2, 1, 156.0F, 172.0F, y);
    }
    // Seven rules cut the lower body into eight rows; the eighth step would be the bottom rule.
    for (int32_t k = 1; k <= 7; ++k) hrule(2, 1, 139.0F, 172.0F, 145.0F - 4.625F * static_cast<float>(k));
    hrule(2, 1, 156.9F, 161.7F, 91.5F);
    hrule(2, 1, 157.1F, 163.6F, 72.5F);
    hrule(2, 1, 1.0F, 54.0F, 38.5F);
    // These fall on each second row rule of the lower body, the first at 135.75, and go over it
    // with another first argument.
    for (int32_t k = 1; k <= 3; ++k) {
        const float y = 145.0F - 9.25F * static_cast<float>(k);
        hrule(3, 1, 68.0F, 172.0F, y);
        hrule(3, 1, 0.0F, 11.0F, y);
    }
    hrule(2, 2, 51.0F, 81.0F, 79.0F);
    hrule(2, 2, 130.0F, 163.5F, 79.0F);
    for (float x : {11.0F, 68.0F, 123.0F, 139.0F, 156.0F}) vrule(3, 1, x, 108.0F, 254.0F);
    vrule(4, 1, 107.5F, 108.0F, 254.0F);
    Klnkast(3.0F, 88.5F, 0);
    Klnkast(88.0F, 88.5F, 0);
    Klnkast(3.0F, 70.0F, 0);
    Klnkast(88.0F, 70.0F, 0);
    Kln_fk2(mask_name);

    // Needed after Kln_fk2, which leaves mask 401 as the current one.
    read_mask(mask_name, 402);
    text(1, 2, 1.0F, 100.5F, 112.0F, 2.5F, 68);
    for (int32_t mask = 403; mask <= 412; ++mask) {
        read_mask(mask_name, mask);
        placed_texts(mask);
    }
    read_mask(mask_name, 413);
    joined(1, {{2, 63}, {3, 126}}, 2, 6.5F, 33.0F, 156.0F, 1.4F, 155);
    read_mask(mask_name, 414);
    text(1, 2, 6.5F, 29.0F, 31.5F, 1.4F, 33);
    read_mask(mask_name, 415);
    placed_texts(415);
    Breta(121.5F, 79.25F);
}
