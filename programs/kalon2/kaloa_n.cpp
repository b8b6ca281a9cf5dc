// Kaloa_n, Kln_n3, Kln_n4, Kln_n4z, Kln_n5, Kln_n7, Kln_n7a, Kln_n8: the
// values of the form sheets on pre-printed certificate forms.
#include "programs/kalon2/kaloa_n.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/units.h"
#include "framework/plot/mplot.h"
#include "framework/project/handover.h"
#include "framework/screen/rdmsk.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "programs/kalon2/form_groups.h"
#include "programs/kalon2/formsheet/formpage.h"
#include "programs/kalon2/formsheet/primitives.h"

namespace {

int32_t word(int32_t k) { return kalo.word(k); }
float real(int32_t k) { return kalo.real(k); }

// The ink of the filled-in texts: the pen of the number writers.
constexpr int32_t kInk = 3;
// Characters of the filled-in texts: 1.5 mm a character, 2 mm high.
constexpr float kPitch = 1.5F;

// The field width follows from n, not from the length of the text: 16 characters always take 24
// mm, 50 take 75 mm.
void text_at(float x, float y, int32_t n, std::string_view text) {
    Br_text(kInk, x, y, kPitch * static_cast<float>(n), 2.0F, n, text);
}

// The cross of a verdict box: its two diagonals, pen 4.
void cross(float x1, float y1, float x2, float y2) {
    Mwline(4, 1, x1, y1, x2, y2);
    Mwline(4, 1, x1, y2, x2, y1);
}

// The texts of a mask are fetched by line number with msktxt afterwards, so the read has to come
// before the first msktxt that needs it.
void read_output_mask(int32_t mask) { formsheet::read_mask(kalo.mask_file(2), mask); }

// The ends of a table page: the metafile end record, the file closed.
void end_page() {
    Msetfe();
    Metend();
}

// Whether the groups hold members beyond page p.
int32_t further_page(const std::vector<FormGroup>& groups, int32_t page) {
    // Pages count from 0. With two pages in the groups, page 0 gives 1 and page 1 gives 0.
    return page + 1 < form_page_count(groups) ? 1 : 0;
}

// The ground factor of low internal temperatures: the values of its formula
// and, for an area outside 100 to 8000 m², the fixed value's text with its
// lowered and raised marks.
void ground_factor(const FormValues& r) {
    const float area = r(12);
    // Kaloa_w turns the factor negative when more than one surface of type 10 was counted. The
    // formula does not stand for a single area then, so nothing is drawn, just as without a ground
    // area.
    if (area == 0.0F || r(60) <= 0.0F) return;
    Brreal(25.0F, 75.0F, r(90));
    Brreal(47.0F, 75.0F, area);
    Brreal(68.0F, 75.0F, r(60));
    // The bounds match those in Kaloa_w: exactly 100 or 8000 m² still takes the formula, and only
    // areas outside get the fixed value's text.
    if (area >= 100.0F && area <= 8000.0F) return;
    read_output_mask(209);
    Br_text(kInk, 90.0F, 75.0F, 60.2F, 2.0F, 43, msktxt(area < 100.0F ? 1 : 2).view());
    const Text<80> lowered = msktxt(3), raised = msktxt(4);
    // The marks are smaller characters set 1 mm below and 1 mm above the line at y 75, into places
    // between the characters of the text drawn before.
    for (float x : {118.0F, 139.0F}) Br_text(kInk, x, 74.0F, 1.0F, 1.4F, 1, lowered.view());
    Br_text(kInk, 131.0F, 76.0F, 1.0F, 1.4F, 1, raised.view());
}

}  // namespace

void Kaloa_n(const FormValues& r) {
    constexpr float kColumn[] = {13.0F, 56.0F, 75.0F, 94.0F, 113.0F, 132.0F, 144.0F};
    bool starred = false;
    for (int32_t s = 1; s <= 16; ++s) {
        // Slot 1 lands at y 203.375 and slot 16 at 124.625. Empty slots keep their row, so a slot
        // is always found at the same height of the form.
        const float y = 208.625F - 5.25F * static_cast<float>(s);
        Brreal(kColumn[2], y, r(s));
        const float k = r(s + 16);
        // The minus sign is Kaloa_w's mark for a k averaged over differing surfaces, so the amount
        // is printed and the sign becomes the star.
        Brreal3(kColumn[3], y, std::fabs(k));
        if (k < 0.0F) {
            Br_text(kInk, 92.5F, y, 1.0F, 2.0F, 1, "*");
            starred = true;
        }
        Brreal(kColumn[4], y, r(s + 32));
        Brreal(kColumn[6], y, r(s + 64));
    }
    // The explanation is drawn once, and only when at least one row carries a star.
    if (starred) {
        read_output_mask(900);
        text_at(1.0F, 110.625F, 50, msktxt(1).view());
    }
    Brreal(kColumn[2], 119.25F, r(81));
    Brreal(kColumn[6], 119.25F, r(82));
    Brreal(kColumn[6], 110.5F, r(82));

    if (kalo.normal_temps()) {
        Brreal(144.0F, 63.375F, r(83));
        Brreal(144.0F, 58.125F, r(84));
        // Kaloa_w fills either value 90 or value 91 and leaves the other at 0, so the two writes
        // cannot overprint each other.
        Brreal(113.0F, 52.875F, r(90));
        Brreal(113.0F, 52.875F, r(91));
        Brreal(144.0F, 52.875F, r(89));
        Brreal(50.0F, 47.625F, r(92));
        Brreal(36.0F, 42.375F, r(99));
        Brreal(88.0F, 42.375F, r(100));
        // The comparison uses the header reals that values 99 and 100 were copied from. A demand
        // equal to its limit gets no cross.
        if (word(KALO::kWordSimplified) == 0 && real(64) > real(65)) cross(142.0F, 35.5F, 170.0F, 46.0F);
    } else {
        Brreal(119.0F, 100.125F, r(99));
        Brreal(119.0F, 94.875F, r(100));
        ground_factor(r);
        if (real(68) > real(69)) cross(142.0F, 93.25F, 170.0F, 103.75F);
    }

    // The names of the hand-over file, read into a copy of their own.
    COMPOS handed = compos;
    handover_read_copy(unit_step_files, handed);
    text_at(20.0F, 243.0F, 16, handed.name.view());
    text_at(75.0F, 243.0F, 50, handed.title1.view());
    text_at(75.0F, 239.0F, 50, handed.title2.view());
}

// Expects a record filled for normal internal temperatures, because the divisions by 0.9 below
// undo a factor that Kaloa_w applies only in that case.
void Kln_n3(const FormValues& r) {
    Txt_kopf(215.0F);
    const int32_t eval = word(KALO::kWordEvaluation);
    Brreal(11.0F, 179.5F, r(93));
    // Bit 0x4 of the evaluation word releases the pair of reals 62 and 61, bit 0x2 further down
    // the pair 65 and 64. Without its bit a pair stays blank on the form.
    if ((eval & 0x4) != 0) {
        Brreal(70.0F, 179.5F, real(62));
        Brreal(126.0F, 179.5F, real(61));
    }
    Brreal(11.0F, 171.5F, r(94));
    Brreal7(22.0F, 163.0F, r(95));
    if ((eval & 0x2) != 0) {
        Brreal(70.0F, 163.0F, real(65));
        Brreal(126.0F, 163.0F, real(64));
    }
    Brreal(75.0F, 48.5F, r(92));
    // Gives back the unreduced amount: a header value of 100 is stored as 90 and drawn as 100
    // again.
    Brreal(30.0F, 30.0F, r(83) / 0.9F);
    Brreal(30.0F, 15.5F, r(84) / 0.9F);
    Brreal(120.0F, 30.0F, r(90));
    Brreal(120.0F, 30.0F, r(91));
    // With window method 1 the solar gain is already deducted from the window k in Kaloaw1, so the
    // separate gain value 89 is drawn only in the other branch.
    if (word(KALO::kWordWindowMethod) == 1) {
        Klnkast(138.0F, 14.0F, 1);
    } else {
        Klnkast(93.0F, 14.0F, 1);
        Brreal(106.0F, 15.5F, r(89));
    }
    Brreal(61.0F, 1.5F, real(56));
    Brreal(146.0F, 1.5F, real(57));
}

void Kln_n4z(const int32_t& row, const int32_t& i) {
    const float y = 220.3125F - 4.625F * static_cast<float>(row);
    // The result can be 0 for a surface without a usable component. The k is then passed as 0 and
    // the component tables are not touched.
    const int32_t c = form_component_of_surface(i);
    const int32_t type = kalo.surf_word(i, KALO::kSurfType);
    const bool window = type == 5;
    Br_text(kInk, 80.0F, y, 25.0F, 2.0F, 14, kalo.surf_text(i).slice(1, 14));
    Brreal(109.0F, y, kalo.surf_value(i, 1));
    Brreal3(122.0F, y, c > 0 ? kalo.comp_value(c, KALO::kK) : 0.0F);
    // A window keeps its g in layer 1 of its component, so the value is read only for type 5.
    if (window && c > 0) Brreal(138.0F, y, kalo.layer_value(c, 1, KALO::kLvWindowG));
    if (type == 1 || window) Brreal(153.0F, y, kalo.surf_value(i, 3));
}

// Both arguments carry state from call to call: start with page 0 and running 0, and call again
// with the same variables while the result is 1.
int32_t Kln_n4(int32_t& page, int32_t& running) {
    const std::vector<FormGroup> groups = surface_table_groups();
    std::vector<int32_t> noted;
    int32_t row = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (int32_t k = 0; k < groups[g].rows; ++k) {
            // The row advances for empty places too, which keeps each group at its fixed place.
            // The running number advances only for real surfaces, so it has no gaps.
            ++row;
            const int32_t i = groups[g].at(page, k);
            if (i == 0) continue;
            ++running;
            Kln_n4z(row, i);
            if (surface_group_noted(g) && kalo.surf_word(i, KALO::kSurfClass) != 1) noted.push_back(running);
        }
    }
    // The noted rows as "n," one after another.
    float x = 1.0F;
    for (int32_t n : noted) {
        // The layout is as wide as the number, so no blanks appear between the entries: 7 gives
        // "7," and moves x by 3 mm, 12 gives "12," and moves it by 4.5 mm.
        const std::string layout = n < 10 ? "(i1,a1)" : n < 100 ? "(i2,a1)" : "(i3,a1)";
        const std::string t = fmt_line(layout, n, std::string(","));
        text_at(x, 104.0F, static_cast<int32_t>(t.size()), t);
        x += kPitch * static_cast<float>(t.size());
    }
    if (word(KALO::kWordVentSystem) == 1) {
        Klnkast(88.0F, 88.5F, 1);
        Brreal(135.0F, 79.5F, real(29));
    }
    if (word(KALO::kWordOption6) == 1) Klnkast(3.0F, 70.0F, 1);
    if (word(KALO::kWordVentReduce1) == 1) Klnkast(88.0F, 70.0F, 1);
    end_page();
    // Has to be asked before the page is advanced; afterwards it would test the page after the
    // next one, and the last page would be lost.
    const int32_t further = further_page(groups, page);
    ++page;
    return further;
}

int32_t Kln_n5(const int32_t& page) {
    Txt_kopf(223.0F);
    const std::vector<FormGroup> groups = component_table_groups();
    int32_t row = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (int32_t k = 0; k < groups[g].rows; ++k) {
            ++row;
            const int32_t c = groups[g].at(page, k);
            if (c == 0) continue;
            // The upper table shows names, the lower one window areas. The split goes by row,
            // while component_pages in wform.cpp splits the same groups at the fourth group; both
            // agree only while the first three groups have 12 rows together.
            const bool upper = row <= 12;
            const float y = upper ? 172.7F - 4.5F * static_cast<float>(row) : 96.2F - 4.5F * static_cast<float>(row - 12);
            if (upper) {
                Br_text(kInk, 82.0F, y, 37.0F, 2.0F, 23, kalo.comp_name(c).view());
            } else {
                Brreal(103.0F, y, kalo.layer_value(c, 1, KALO::kLvWindowArea));
            }
            Brreal3(150.0F, y, kalo.comp_value(c, KALO::kK));
        }
    }
    Brreal3(150.0F, 35.0F, real(76));
    end_page();
    return further_page(groups, page);
}

// Uses the same formula as Wform9, so change both together. With A 800 and V 1000 the quotient is
// 0.8, q is 13.82 + 13.856 = 27.676, and the last field shows q / 0.32 = 86.49.
void Kln_n7() {
    const float a = real(80), v = real(81);
    // Without a volume nothing of the quotient can be computed.
    const float av = v != 0.0F ? a / v : 0.0F;
    const float q = v != 0.0F ? 13.82F + 17.32F * av : 0.0F;
    Brreal(6.0F, 209.0F, a);
    Brreal(6.0F, 200.5F, v);
    Brreal(28.0F, 194.5F, av);
    Brreal(105.0F, 213.5F, q);
    Brreal(105.0F, 194.5F, q / 0.32F);
}

void Kln_n7a(const FormValues& r) {
    Txt_kopf(214.0F);
    Brreal(125.0F, 192.5F, r(93));
    Brreal(125.0F, 184.0F, r(94));
    Brreal(125.0F, 175.5F, r(83));
    Brreal(-3.0F, 151.5F, r(95));
    Brreal(40.0F, 151.5F, r(100));
    Brreal(115.0F, 151.5F, r(99));
}

int32_t Kln_n8(const int32_t& page) {
    const std::vector<FormGroup> groups = low_surface_table_groups();
    int32_t row = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (int32_t k = 0; k < groups[g].rows; ++k) {
            ++row;
            const int32_t i = groups[g].at(page, k);
            if (i == 0) continue;
            const float y = 213.2F - 4.5F * static_cast<float>(row);
            const int32_t c = form_component_of_surface(i);
            Brreal(75.0F, y, kalo.surf_value(i, 1));
            Brreal3(105.0F, y, c > 0 ? kalo.comp_value(c, KALO::kK) : 0.0F);
            // Only the first and third group have a field for this value; Wform67 makes the same
            // choice.
            if (g == 0 || g == 2) Brreal(140.0F, y, kalo.surf_value(i, 3));
        }
    }
    end_page();
    return further_page(groups, page);
}
