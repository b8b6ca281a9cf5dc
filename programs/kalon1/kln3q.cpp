/*
 * Lets the user choose what the printout contains and edit the title, text and preparer lines that
 * go with it. Kln3q leaves the choices as header words in the shared data area and hands back only
 * the navigation code. For a new calculation the preparer lines first come from a record file; on
 * the way out they are written back unless the code is 3 or the preparer block is off. Kln3w,
 * opened by a button, stores accepted fields straight into the data area, where that final write
 * picks them up.
 */
#include "programs/kalon1/kln3q.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "framework/files/openan.h"
#include "framework/files/units.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/input/tabelle.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "incl/kalon1.h"
#include "incl/mpull.h"
#include "platform/omnilib/omnilib.h"
#include "programs/thermal_screen/egawinf.h"

namespace {

const Text<12> kMaskFile("KLNMAS.MSK");
constexpr int32_t kMaskTable = 79;
constexpr int32_t kMaskScreen = 77;
constexpr int32_t kMaskLabels = 80;
constexpr int32_t kMaskEditor = 81;
constexpr int32_t kHelp = -176;
constexpr int32_t kNewCalculation = 1;

// The preparer block file.
constexpr std::string_view kPreparerFile = "KLNAUFS.BIN";
// Shares its number with the mask file unit, so reading and writing both close it before they
// return and never hold it while a mask is loaded.
constexpr int32_t kPreparerUnit = unit_mask_files;
constexpr int32_t kPreparerPath = 1;
constexpr std::size_t kLineLen = 30;
constexpr std::size_t kBlockLen = KALO::kPreparerLines * kLineLen;

// The image slot of the screen under the editor.
constexpr int32_t kEditorSlot = 1;

// Only a new calculation takes the preparer lines from the file; otherwise those already in the
// data area are kept.
bool new_calculation() { return kalon1.menu_state == kNewCalculation; }

// The print options of the header words.
constexpr int32_t kPreparerBlock = 30;
constexpr int32_t kSketches = 31;
constexpr int32_t kCertificate = 32;
constexpr int32_t kDiagrams = 33;
constexpr int32_t kResults = 34;

int32_t& word(int32_t k) { return kalo.word(k); }

// ---- the preparer block file ----------------------------------------------

void open_preparer_file(int32_t status, int32_t& flag) {
    Openan(kPreparerUnit, flag, static_cast<int32_t>(kPreparerFile.size()), kPreparerFile, status, form_unformatted,
           access_sequential, 0, kPreparerPath, 0);
}

void close_preparer_file() {
    int32_t flag = 0;
    Closan(kPreparerUnit, flag);
}

// A file that cannot be used is shown as a file error; the program goes on.
void report(int32_t status) {
    std::string full;
    openan_full_path(kPreparerPath, static_cast<int32_t>(kPreparerFile.size()), kPreparerFile, full);
    Error_Message_Openan(full, status);
}

// The block of the last calculation, when the file is there. An empty file
// holds none; a record shorter than the four lines, or a file that is not a
// record file, is reported. Either way the block of the data area stays as
// it is.
void read_preparer_file() {
    // Asking for existence first keeps a missing file silent: the function returns before anything
    // can be reported.
    int32_t flag = 0;
    open_preparer_file(open_exists, flag);
    if (flag != 1) return;
    open_preparer_file(open_old, flag);
    std::vector<uint8_t> record;
    RecordFile* f = find_unit(kPreparerUnit);
    int32_t status = f == nullptr ? iostat::unit_not_open : f->read_record(record);
    // The length is tested only after a good read, so a read error keeps its own status. Longer
    // records pass, and the bytes after the block are ignored.
    if (status == iostat::ok && record.size() < kBlockLen) status = iostat::record_too_short;
    close_preparer_file();
    if (status != iostat::ok) {
        if (status != iostat::end_of_file) report(status);
        return;
    }
    for (int32_t i = 1; i <= KALO::kPreparerLines; ++i) {
        const auto* from = reinterpret_cast<const char*>(record.data()) + static_cast<std::size_t>(i - 1) * kLineLen;
        kalo.preparer(i) = Text<30>(std::string_view(from, kLineLen));
    }
}

void write_preparer_file() {
    int32_t flag = 0;
    open_preparer_file(open_unknown, flag);
    std::vector<uint8_t> record;
    record.reserve(kBlockLen);
    for (int32_t i = 1; i <= KALO::kPreparerLines; ++i) {
        // The reader finds lines by fixed offsets, so each view must supply its full 30
        // characters, trailing blanks included; a shorter one would shift the lines after it.
        const std::string_view line = kalo.preparer(i).view();
        record.insert(record.end(), line.begin(), line.end());
    }
    RecordFile* f = find_unit(kPreparerUnit);
    const int32_t status = f == nullptr ? iostat::unit_not_open : f->write_record(record);
    if (status != iostat::ok) openan_fail_transfer(kPreparerUnit, kPreparerPath, kPreparerFile, status);
    close_preparer_file();
}

// ---- the options ------------------------------------------------------------

bool condensation_results() {
    // The clamp keeps the index inside the component table whatever the header word holds; a count
    // of zero or below gives false.
    const int32_t n = std::clamp(word(KALO::kWordComponents), 0, KALO::kComponents);
    for (int32_t c = 1; c <= n; ++c) {
        if ((kalo.cond_flags(c) & KALO::kCondResults) != 0) return true;
    }
    return false;
}

// Preparer block and certificate are set afresh at each opening, whatever they were before, while
// sketches keep their value. The alteration test comes last and so overrides the simplified one,
// which drops only the certificate.
void set_options() {
    word(kPreparerBlock) = 1;
    word(kCertificate) = 1;
    if (word(KALO::kWordSimplified) == 1) word(kCertificate) = 0;
    if (word(KALO::kWordAlteration) == 1) {
        word(kPreparerBlock) = 0;
        word(kCertificate) = 0;
    }
    // Keeps the opening selection from being empty. An alteration with results 0 has block 0 and
    // certificate 0 here, so results becomes 1; sketches do not count.
    if (word(kPreparerBlock) == 0 && word(kCertificate) == 0 && word(kResults) == 0) word(kResults) = 1;
}

// ---- the screen -------------------------------------------------------------

// A button: its label line of mask 80, its cell and its hot-key position.
struct Button {
    int32_t line, col, row, hot;
};
constexpr int32_t kButtonLen = 23;
constexpr Button kSketchButton{7, 8, 21, 12};
constexpr Button kResultsButton{6, 28, 9, 3};
constexpr Button kPreparerButton{2, 8, 17, 5};  // opens the editor
constexpr Button kDiagramButton{8, 50, 21, 13};
constexpr int32_t kNoHotKey = 1;  // the label's first character, a blank

// Reads the text lines of the mask loaded last, so mask 80 must be current whenever a button is
// drawn or polled.
std::string label(const Button& b) {
    return std::string(msktxt(b.line).view().substr(0, static_cast<std::size_t>(kButtonLen)));
}

class PrintOptions {
public:
    void run(int32_t& code) {
        Eas();
        if (new_calculation()) read_preparer_file();
        set_options();
        // Taken once per run; diagrams_available() relies on it for as long as the screen is up.
        marker_ = condensation_results();
        // The diagrams belong to the results: without them, or without any
        // condensation result, they are off from the start.
        if (!diagrams_available()) word(kDiagrams) = 0;
        draw_screen();
        loop(code);
        Eas();
        // Code 3 skips only the file. Options and preparer lines changed on the screen stay in the
        // data area.
        if (code == 3) return;
        if (word(kPreparerBlock) == 1) write_preparer_file();
    }

private:
    bool diagrams_available() const { return word(kResults) == 1 && marker_; }

    void draw_screen() {
        rdmsk(kMaskFile, kMaskTable);
        int32_t line = 0, row = 0, state = 0, key = 0;
        tabelle(0, line, row, state, key);
        rdmsk(kMaskFile, kMaskScreen);
        // Must be the last mask loaded here, because the draw calls below take their labels from
        // it.
        rdmsk(kMaskFile, kMaskLabels);
        draw(kSketchButton, kSketchButton.hot, word(kSketches));
        draw(kResultsButton, kResultsButton.hot, word(kResults));
        // With the block off the button is still drawn, but without its hot key, and buttons()
        // does not poll it.
        draw(kPreparerButton, word(kPreparerBlock) == 1 ? kPreparerButton.hot : kNoHotKey, 0);
        draw_diagrams();
    }

    static void draw(const Button& b, int32_t hot, int32_t emphasised) {
        Lmknop(b.col, b.row, kButtonLen, label(b), hot, emphasised);
    }
    int32_t diagram_hot_key() const { return diagrams_available() ? kDiagramButton.hot : kNoHotKey; }
    void draw_diagrams() const { draw(kDiagramButton, diagram_hot_key(), word(kDiagrams)); }

    // The hot key passed must match the one the button was drawn with. The code cell is local, so
    // polling a button leaves the loop's navigation code alone.
    bool hit(const Button& b, int32_t hot) const {
        int32_t code = 0, h = 0;
        const int32_t value = 1;
        Lmtein(b.col, b.row, kButtonLen, label(b), hot, code, flag_, value, h);
        return h == 1;
    }

    // Works only for words holding 0 or 1; a 2 would become -1.
    static void toggle(int32_t k) { word(k) = 1 - word(k); }

    void loop(int32_t& code) {
        for (;;) {
            mpull.help_text = kHelp;
            Endc(flag_, code);
            int32_t state = 0;
            Lmgpma(0, mask_item_state, state);
            // The first pass always counts as code 2, so the first answer from Endc cannot close
            // the screen.
            if (first_) {
                first_ = false;
                code = 2;
            }
            // With state 1, code 4 waits again unless flag_ is 1, when it leaves. Any other state
            // turns every code into 2, so that pass goes on to the buttons. Code 5 reaches them
            // only while flag_ is 1 and otherwise leaves, as 1 and 3 do.
            if (state == 1 && flag_ != 1 && code == 4) continue;
            if (state != 1) code = 2;
            if (code != 2 && code != 5) return;
            if (code == 5 && flag_ != 1) return;
            buttons();
        }
    }

    void buttons() {
        if (word(kPreparerBlock) == 1 && hit(kPreparerButton, kPreparerButton.hot)) {
            // The screen is saved before the editor window covers it and restored from the same
            // slot afterwards.
            savwin(kEditorSlot);
            Lmfens(5, 5, 18, 70);
            Kln3w();
            reswin(kEditorSlot);
            // The editor loaded its own mask, so the labels must be loaded again before the next
            // button is polled.
            rdmsk(kMaskFile, kMaskLabels);
        }
        if (hit(kResultsButton, kResultsButton.hot)) {
            toggle(kResults);
            draw(kResultsButton, kResultsButton.hot, word(kResults));
            // Turning results off also clears diagrams, and turning it on again does not bring
            // them back: 1 and 1 become 0 and 0, then 1 and 0.
            if (!diagrams_available()) word(kDiagrams) = 0;
            draw_diagrams();
        }
        if (hit(kSketchButton, kSketchButton.hot)) {
            toggle(kSketches);
            draw(kSketchButton, kSketchButton.hot, word(kSketches));
        }
        // Availability is asked after the results button was handled, so a change in this same
        // pass already counts. A press while unavailable is dropped.
        if (hit(kDiagramButton, diagram_hot_key()) && diagrams_available()) {
            toggle(kDiagrams);
            draw_diagrams();
        }
    }

    int32_t flag_ = 1;
    bool first_ = true;
    bool marker_ = false;
};

// ---- the editor -------------------------------------------------------------

struct EditField {
    int32_t col, row, len;
};
// The order ties each entry to its data: field_text() and store_field() choose the target from the
// position, counted from 1. Moving an entry means changing both.
constexpr std::array<EditField, 9> kEditFields{{
    {10, 9, 60},
    {40, 11, 30}, {40, 12, 30}, {40, 13, 30}, {40, 14, 30},
    {40, 18, 30}, {40, 19, 30}, {40, 20, 30}, {40, 21, 30},
}};
constexpr int32_t kTitleField = 1;
constexpr int32_t kFirstPreparerField = 6;

// The text a field starts from: field 1 is text lines 1 and 2, fields 2 to
// 5 text lines 3 to 6, fields 6 to 9 the preparer lines.
Text<60> field_text(int32_t f) {
    if (f == kTitleField) {
        return Text<60>(std::string(kalo.text_line(1).view()) + std::string(kalo.text_line(2).view()));
    }
    if (f < kFirstPreparerField) return Text<60>(kalo.text_line(f + 1).view());
    return Text<60>(kalo.preparer(f - kFirstPreparerField + 1).view());
}

void store_field(int32_t f, const Text<60>& text) {
    const std::string_view t = text.view();
    if (f == kTitleField) {
        kalo.text_line(1) = Text<30>(t.substr(0, kLineLen));
        kalo.text_line(2) = Text<30>(t.substr(kLineLen, kLineLen));
    } else if (f < kFirstPreparerField) {
        kalo.text_line(f + 1) = Text<30>(t.substr(0, kLineLen));
    } else {
        kalo.preparer(f - kFirstPreparerField + 1) = Text<30>(t.substr(0, kLineLen));
    }
}

}  // namespace

void Kln3q(int32_t& code) { PrintOptions().run(code); }

// Steps through fields 1 to 9 and then stop 10, where Endc waits instead of a field. Only the
// default branch of the field switch stores; codes 1 to 5 move or leave and drop the entry's
// result. Fields stored earlier remain when code 3 leaves.
void Kln3w() {
    rdmsk(kMaskFile, kMaskEditor);
    constexpr int32_t last = static_cast<int32_t>(kEditFields.size());
    constexpr int32_t stop = last + 1;  // the closing stop
    int32_t flag = 1;
    int32_t at = 1;
    for (;;) {
        int32_t end = 0;
        if (at == stop) {
            Endc(flag, end);
            // At the stop, 2 returns to the last field, 5 to the first, 4 waits again, and
            // everything else closes the editor.
            switch (end) {
                case 2: at = last; break;
                case 4: break;
                case 5: at = 1; break;
                default: return;
            }
            continue;
        }
        const EditField& f = kEditFields[static_cast<std::size_t>(at - 1)];
        const Text<60> text = field_text(at);
        const std::string_view shown = text.view().substr(0, static_cast<std::size_t>(f.len));
        // A separate copy, because shown is a view into text and must not change while the field
        // is being edited.
        Text<60> result = text;
        float unused = 0.0F;
        Fne(f.col, f.row, f.len, shown, 0.0F, "S", 0.0F, shown, end, flag, unused, result);
        switch (end) {
            case 1: at = stop; break;
            // Going back from field 1 stays on field 1, which keeps the table index from falling
            // below zero.
            case 2: at = std::max(1, at - 1); break;
            case 3: return;
            case 4: ++at; break;
            case 5: at = 1; break;
            default:
                store_field(at, result);
                // After field 9 this gives 10, the closing stop, so the table is never read past
                // its end.
                ++at;
                break;
        }
    }
}
