// Wformq1, Wform34, Wform67, Wform5, Wform8, Wform9: the form-sheet data file.
#include "programs/kalon2/wform.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/fmtio.h"
#include "framework/files/units.h"
#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "programs/kalon2/form_groups.h"

namespace {

int32_t word(int32_t k) { return kalo.word(k); }
float real(int32_t k) { return kalo.real(k); }

// A value that is not a finite number is written as 0: the reader of the
// file takes numbers only.
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }
// Integers and texts pass through here unchanged. For a float the plain function above is
// preferred by overload resolution, so only floats are tested.
template <typename T>
const T& finite(const T& v) {
    return v;
}

// The writes of one block; the first failure is kept.
class Block {
public:
    explicit Block(int32_t unit) : unit_(unit) {}
    template <typename... T>
    void put(std::string_view format, const T&... items) {
        // Later writes are still carried out after a failure; only the status of the first one is
        // kept, with 0 meaning that all succeeded.
        const int32_t st = write_fmt(unit_, format, finite(items)...);
        if (status_ == 0) status_ = st;
    }
    int32_t status() const { return status_; }

private:
    int32_t unit_;
    int32_t status_ = 0;
};

float k_of(int32_t c) { return c > 0 ? kalo.comp_value(c, KALO::kK) : 0.0f; }
float quotient(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Lines 2 to 6 of block 3: the description lines (1 and 2 as one line).
void description(Block& b) {
    b.put("(a60)", kalo.text_line(1).str() + kalo.text_line(2).str());
    for (int32_t l = 3; l <= 6; ++l) b.put("(a30)", kalo.text_line(l).view());
}
void preparers(Block& b) {
    for (int32_t l = 1; l <= KALO::kPreparerLines; ++l) b.put("(a30)", kalo.preparer(l).view());
}

// The project folder of the editor call without drive and final backslash.
std::string project_folder() {
    // The character at the returned length and everything behind it are blanked, then the first
    // three characters are dropped: "C:\ABC\" with length 7 becomes "ABC" followed by blanks. At
    // most 37 characters remain, the width of the field in Wformq1. A path of three characters or
    // fewer gives an empty text.
    Text<40> folder;
    int32_t length = 0;
    Chaipf(folder, length);
    std::string s = folder.str();
    if (length >= 1 && static_cast<std::size_t>(length) <= s.size()) {
        s.replace(static_cast<std::size_t>(length - 1), std::string::npos, s.size() - static_cast<std::size_t>(length - 1), ' ');
    }
    return s.size() > 3 ? s.substr(3, 37) : std::string();
}

}  // namespace

int32_t Wformq1(const FormValues& r, const int32_t& unit) {
    Block b(unit);
    // The names of the hand-over file, read into a copy of their own.
    COMPOS handed = compos;
    handover_read_copy(unit_step_files, handed);
    const bool normal = kalo.normal_temps();
    // The block type tells the two layouts apart; the normal one has additional lines after value
    // 83.
    b.put(normal ? "('## 1 Formblaettertyp')" : "('## 2 Formblaettertyp')");
    b.put("(a16)", handed.name.view());
    b.put("(a37)", project_folder());
    // The literal '0' follows the two decimals directly, so 523.45 is written as 523.450. Most
    // number fields of the file are built this way.
    b.put("(f10.2,'0')", r(94));
    bool marked = false;
    for (int32_t s = 1; s <= 16; ++s) {
        float k = r(s + 16);
        const float ak = r(s + 32);
        const float h = r(s + 64);
        std::string mark1 = "+";
        // A negative k is the mark set by Kaloa_w and becomes a star. The sign to print is taken
        // from H instead, so -0.45 with a positive H is written as 0.45.
        if (k < -0.0001f) {
            mark1 = "*";
            k = h < 0.0f ? -std::fabs(k) : std::fabs(k);
        }
        // The factor actually reached, H / A k, is compared with the one preset for the slot. With
        // A k 10, H 7.5 and preset 0.8 it is 0.75, which is off by more than 0.002 and gets the
        // second star.
        const bool mixed = std::fabs(ak) > 0.0000001f && std::fabs(h / ak - r(s + 48)) > 0.002f;
        const std::string mark2 = mixed ? "*" : "+";
        // When A k is practically 0 the preset factor is written, which avoids dividing by 0.
        const float f = std::fabs(ak) > 0.0001f ? std::fabs(h / ak) : r(s + 48);
        marked = marked || mark1 == "*" || mixed;
        b.put("(F10.2,'0',X,A1,X,F11.3,X,F10.2,'0',X,A1,X,F10.2,'0',X,F10.2,'0')", std::fabs(r(s)), mark1, k, ak,
              mark2, f, h);
    }
    b.put("(2(f10.2,'0',x))", r(81), r(82));
    // The line is written in either case, blank without a star, so the lines after it keep their
    // position.
    b.put(marked ? "('* Mittelwert')" : "(X)");
    b.put("(f10.2,'0')", r(83));
    if (normal) {
        b.put("(f10.2,'0')", r(84));
        b.put("(5(F10.2,'0',X))", r(85), r(86), r(87), r(88), r(89));
        b.put("(2(f10.2,'0',x))", r(90), r(91));
        b.put("(4(F10.2,'0',X))", r(92), r(93), r(94), r(95));
        // Value 99 goes out before 98: the demand value stands between V and A / V here, unlike in
        // the record. The low-temperature branch uses the same order.
        b.put("(5(F10.2,'0',X))", r(96), r(97), r(99), r(98), r(100));
        // '0' means that the limit is exceeded, '1' that it is kept; equality counts as kept. The
        // low-temperature test says the same with its sides exchanged.
        b.put(real(64) > real(65) ? "('0')" : "('1')");
    } else {
        b.put("(4(F10.2,'0',X))", r(93), r(94), r(95));
        b.put("(5(F10.2,'0',X))", r(96), r(97), r(99), r(98), r(100));
        b.put(real(69) < real(68) ? "('0')" : "('1')");
    }
    return b.status();
}

int32_t Wform34(const FormValues& r, const int32_t& unit) {
    Block b(unit);
    const int32_t eval = word(KALO::kWordEvaluation);
    b.put("('## 3 Formblaettertyp')");
    description(b);
    const bool per_volume = (eval & 0x4) != 0, per_area = (eval & 0x2) != 0;
    // Values that the evaluation word does not release are written as 0, so the line always has
    // three numbers.
    b.put("(3(F10.2,'0',X))", r(93), per_volume ? real(62) : 0.0f, per_volume ? real(61) : 0.0f);
    b.put("(F10.2,'0',X)", r(94));
    b.put("(3(F10.2,'0',X))", r(95), per_area ? real(65) : 0.0f, per_area ? real(64) : 0.0f);
    // The division takes back the 0.9 applied by Kaloa_w, so this needs a record for normal
    // internal temperatures. Real 59 is written directly, whichever of values 90 and 91 received
    // it.
    b.put("(3(F10.2,'0',X))", r(92), r(83) / 0.9f, real(59));
    // The star marks the chosen one of two boxes and the x the other. The gain value accompanies
    // only method 0 and is 0 otherwise.
    if (word(KALO::kWordWindowMethod) == 0) {
        b.put("(F10.2,'0',X,'*',X,F10.2,'0',' x')", r(84) / 0.9f, r(89));
    } else {
        b.put("(F10.2,'0',X,'x',X,F10.2,'0',' *')", r(84) / 0.9f, 0.0f);
    }
    b.put("(2(F10.2,'0',X))", real(56), real(57));

    // Block 4: the surface table, paged.
    const std::vector<FormGroup> groups = surface_table_groups();
    const int32_t pages = form_page_count(groups);
    // Declared outside the page loop, so the numbering continues from one page to the next, while
    // the list of noted rows starts afresh on each page.
    int32_t running = 0;
    for (int32_t p = 0; p < pages; ++p) {
        b.put("('## 4 Formblaettertyp')");
        std::vector<int32_t> noted;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (int32_t row = 0; row < groups[g].rows; ++row) {
                const int32_t i = groups[g].at(p, row);
                if (i == 0) {
                    // An empty place still produces a line, with number 0 and a blank name, so
                    // every page has the same number of table lines.
                    b.put("(I3,X,14X,X,F10.2,'0',X,F11.3,X,2(F10.2,'0',X))", 0, 0.0f, 0.0f, 0.0f, 0.0f);
                    continue;
                }
                ++running;
                const int32_t c = form_component_of_surface(i);
                const int32_t type = kalo.surf_word(i, KALO::kSurfType);
                const bool window = type == 5;
                const float g_value = window && c > 0 ? kalo.layer_value(c, 1, KALO::kLvWindowG) : 0.0f;
                const float f = type == 1 || window ? kalo.surf_value(i, 3) : 0.0f;
                b.put("(I3,X,A14,X,F10.2,'0',X,F11.3,X,2(F10.2,'0',X))", running, kalo.surf_text(i).slice(1, 14),
                      kalo.surf_value(i, 1), k_of(c), g_value, f);
                if (surface_group_noted(g) && kalo.surf_word(i, KALO::kSurfClass) != 1) noted.push_back(running);
            }
        }
        // The count comes first because the number of lines that follow varies from page to page.
        b.put("(i3)", static_cast<int32_t>(noted.size()));
        for (int32_t n : noted) b.put("(i3)", n);
        const int32_t w17 = word(KALO::kWordVentSystem);
        // The ventilation word is written as it is, but its value only when the word is 1.
        b.put("(I3,X,F10.2,'0')", w17, w17 == 1 ? real(29) : 0.0f);
        b.put("(I3,X,I3)", word(KALO::kWordOption6), word(KALO::kWordVentReduce1));
        preparers(b);
    }
    return b.status();
}

int32_t Wform67(const FormValues& r, const int32_t& unit) {
    Block b(unit);
    b.put("('## 6 Formblaettertyp')");
    description(b);
    b.put("(3(F10.2,'0',X))", r(93), r(94), r(83));
    b.put("(3(F10.2,'0',X))", r(95), r(100), r(99));

    const std::vector<FormGroup> groups = low_surface_table_groups();
    const int32_t pages = form_page_count(groups);
    for (int32_t p = 0; p < pages; ++p) {
        b.put("('## 7 Formblaettertyp')");
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (int32_t row = 0; row < groups[g].rows; ++row) {
                // Empty places are not skipped: their three values become 0 and the line is
                // written all the same.
                const int32_t i = groups[g].at(p, row);
                const float a = i > 0 ? kalo.surf_value(i, 1) : 0.0f;
                const float k = i > 0 ? k_of(form_component_of_surface(i)) : 0.0f;
                const float f = i > 0 && (g == 0 || g == 2) ? kalo.surf_value(i, 3) : 0.0f;
                b.put("(F10.2,'0',X,F11.3,X,F10.2,'0',X)", a, k, f);
            }
        }
        preparers(b);
    }
    return b.status();
}

namespace {

// Blocks 5 and 8: the components by their type bits; the windows by sub-kind.
int32_t component_pages(int32_t unit, std::string_view header, bool with_preparers) {
    Block b(unit);
    const std::vector<FormGroup> groups = component_table_groups();
    const int32_t pages = form_page_count(groups);
    for (int32_t p = 0; p < pages; ++p) {
        b.put(header);
        description(b);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (int32_t row = 0; row < groups[g].rows; ++row) {
                const int32_t c = groups[g].at(p, row);
                // The first three groups are listed by name; the groups after them hold windows
                // and are listed by area, read from layer 1.
                if (g < 3) {
                    if (c > 0) {
                        b.put("(A23,X,F11.3)", kalo.comp_name(c).view(), kalo.comp_value(c, KALO::kK));
                    } else {
                        // The 24 blanks replace the 23 characters of the name and its separator,
                        // so the k stays in its column.
                        b.put("(24X,F11.3)", 0.0f);
                    }
                } else {
                    b.put("(F10.2,'0',X,F11.3)", c > 0 ? kalo.layer_value(c, 1, KALO::kLvWindowArea) : 0.0f,
                          c > 0 ? kalo.comp_value(c, KALO::kK) : 0.0f);
                }
            }
        }
        b.put("(f11.3)", real(76));
        if (with_preparers) preparers(b);
    }
    return b.status();
}

}  // namespace

// Blocks 5 and 8 share their content; only the header differs, and the preparer lines are left out
// of block 8.
int32_t Wform5(const int32_t& unit) { return component_pages(unit, "('## 5 Formblaettertyp')", true); }
int32_t Wform8(const int32_t& unit) { return component_pages(unit, "('## 8 Formblaettertyp')", false); }

int32_t Wform9(const int32_t& unit) {
    Block b(unit);
    const float a = real(80), v = real(81);
    // Without a volume nothing of the line can be computed: all 0.
    const float av = quotient(a, v);
    // The same formula as in Kln_n7. A volume of 0 makes the quotient, q and q / 0.32 all 0, while
    // the area is still written.
    const float q = v != 0.0f ? 13.82f + 17.32f * av : 0.0f;
    b.put("('## 9 Formblaettertyp')");
    b.put("(3(F10.2,X))", a, v, av);
    b.put("(3(F10.2,X))", q, q / 0.32f);
    preparers(b);
    return b.status();
}
