/*
 * Runs the screen of the component database. Kmp starts up, takes over the position when the
 * hand-over file holds one, and calls Kmp1, whose loop alternates a button pass with a list pass
 * until the list is left. Kind, file pair and option bits sit in kmp_screen(), names and marks in
 * kmp_table(), the drive in kmp_drive(). Marks set in the list are held through Lmpged and must be
 * taken back into the table before a button works on them. Printing saves the screen in
 * "status.tmp", which the next Kmp1 reads once.
 */
#include "programs/kmp/kmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Forwin/winsetup.h"
#include "framework/files/openan.h"
#include "framework/files/units.h"
#include "framework/input/fne.h"
#include "framework/input/lmpull.h"
#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "framework/project/inialr.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/compos.h"
#include "incl/mpull.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "programs/kmp/kmpbox.h"
#include "programs/kmp/kmpdru.h"
#include "programs/kmp/kmpera.h"
#include "programs/kmp/kmplw.h"
#include "programs/kmp/kmprout.h"
#include "programs/kmp/kmpsav.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/rdpull.h"

namespace {

constexpr int32_t kMainMask = 12;
constexpr int32_t kButtons = 10;
constexpr int32_t kMaxWidth = 14;
constexpr std::string_view kStatusFile = "status.tmp";
constexpr std::size_t kStatusBytes = 31;

// A kind other than 1 and 2 gives the window bit, so callers have to keep to 1 to 3.
int32_t kind_bit(int32_t kind) { return kind == 1 ? kKmpBitWalls : kind == 2 ? kKmpBitCeilings : kKmpBitWindows; }

// Stores the low byte first whatever the machine's own order: 300 becomes 44, 1, 0, 0. get_i32
// reverses this and goes through uint8_t, so that a byte above 127 does not spread its sign into
// the higher ones.
void put_i32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t get_i32(const char* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return static_cast<int32_t>(u);
}

// The pair of a kind becomes current.
void take_kind(KmpScreen& s, int32_t kind) {
    // Kind, kind bit and both file names are set together; kmp_status_from relies on this to check
    // a saved record against its kind.
    const auto k = static_cast<ComponentKind>(kind);
    s.kind = kind;
    s.kind_bits = kind_bit(kind);
    s.index_name = Text<9>(index_file_name(k));
    s.data_name = Text<9>(data_file_name(k));
}

bool pair_there(int32_t kind) {
    const auto k = static_cast<ComponentKind>(kind);
    uint8_t found = 0;
    Kmptest(Text<9>(index_file_name(k)), Text<9>(data_file_name(k)), found);
    return found == 1;
}

void read_table(const KmpScreen& s) {
    int32_t status = 0;
    Kmpone(status);
    Kmprout(s.index_name, status);
}

// The first kind whose pair the current drive holds becomes current, the
// option bits the label bit alone. False (and -70) when there is none:
// the screen keeps its pair and table.
bool first_kind(KmpScreen& s) {
    for (const int32_t kind : {1, 2, 3}) {
        // Kind 1 goes before 2, and 2 before 3. The screen is not touched until a pair is found,
        // which lets Kmp1 try a new drive on a copy.
        if (!pair_there(kind)) continue;
        take_kind(s, kind);
        s.option_bits = kKmpBitLabel;
        read_table(s);
        // A nonzero Testold only brings the message: the pair stays taken and the result is still
        // true.
        if (const int32_t st = Testold(kmp_pair_folder(kmp_drive())); st != 0) Kpmeld(kDatabaseBusy);
        return true;
    }
    Kpmeld(kKmpNoPair);
    return false;
}

bool take_status(KmpScreen& s) {
    if (!fsys::exists(kStatusFile)) return false;
    std::string bytes;
    {
        fsys::Fd fd;
        if (fsys::open(kStatusFile, O_RDONLY, 0, fd) == 0) {
            // The buffer is larger than the 31-byte record, so a longer file shows up with a wrong
            // size and is rejected, not cut to fit.
            char buf[64];
            const ssize_t got = ::read(fd.get(), buf, sizeof buf);
            if (got > 0) bytes.assign(buf, static_cast<std::size_t>(got));
        }
    }
    // Removed before the content is judged: a saved state serves one start, and a bad one is not
    // met again. The screen and the drive change only once the record has passed its checks.
    fsys::unlink(kStatusFile);
    char drive = ' ';
    const std::optional<KmpScreen> saved = kmp_status_from(bytes, drive);
    if (!saved) return false;
    s = *saved;
    kmp_drive() = drive;
    return true;
}

void write_status(const KmpScreen& s) {
    if (fsys::exists(kStatusFile)) fsys::unlink(kStatusFile);
    const std::array<uint8_t, 31> r = kmp_status_record(s, kmp_drive());
    fsys::Replacement out;
    int e = out.begin(kStatusFile);
    // Each step runs only while e is 0, so a failed begin or write is not committed. A failure
    // brings the message and the caller carries on.
    if (e == 0) e = out.write(std::string(reinterpret_cast<const char*>(r.data()), r.size()));
    if (e == 0) e = out.commit();
    if (e != 0) Kpmeld(kDatabaseBusy);
}

struct Button {
    int32_t col = 0, row = 0;
    Text<80> caption;
    int32_t hot = 0;
};

// The buttons of mask 12, column by column.
std::vector<Button> place_buttons() {
    const int32_t first_row = std::clamp(mskpar(1), 1, 24), first_col = std::clamp(mskpar(2), 1, 80);
    const int32_t count = std::clamp(mskpar(3), 0, kButtons);
    const int32_t width = std::clamp(mskpar(4), 1, kMaxWidth);
    const int32_t rows = std::max(mskpar(5), 1), cols = std::max(mskpar(6), 1);
    std::vector<Button> out;
    for (int32_t c = 0; c < cols && static_cast<int32_t>(out.size()) < count; ++c) {
        for (int32_t r = 0; r < rows && static_cast<int32_t>(out.size()) < count; ++r) {
            Button b;
            // With width 14 the columns are 15 apart, and 80 - 14 + 1 = 67 is the last start whose
            // button still ends at column 80. A button that would pass the edge is moved back to
            // that start.
            b.col = std::min(first_col + c * (width + 1), 80 - width + 1);
            b.row = std::min(first_row + r, 24);
            const int32_t line = static_cast<int32_t>(out.size()) + 1;
            b.caption = Text<80>(msktxt(line).view().substr(0, static_cast<std::size_t>(width)));
            // Character 15 of the mask line carries the hot-key position as a digit; kMaxWidth
            // keeps the caption clear of it. Anything but a digit gives 0.
            const char digit = msktxt(line)(15);
            b.hot = digit >= '0' && digit <= '9' ? digit - '0' : 0;
            out.push_back(b);
        }
    }
    return out;
}

// The marks of the list into the name table.
void take_marks_back(int32_t length) {
    // The length has to be the one the last list_pass set, since the marks were handed to Lmpged
    // with that size. Entries beyond the table's n are filler and are not stored.
    std::vector<int32_t> marks(static_cast<std::size_t>(std::max(length, 1)), 0);
    Lmpged(2, 2, marks, length);
    KmpTable& t = kmp_table();
    for (int32_t k = 1; k <= t.n && k <= length; ++k) {
        int32_t st = 0;
        Kmpput(k, t.names[static_cast<std::size_t>(k - 1)], marks[static_cast<std::size_t>(k - 1)], st);
    }
}

enum class ListEnd { again, buttons, leave };

// The list pass over pull-down 1.
ListEnd list_pass(KmpScreen& s, int32_t& cycle, int32_t& length) {
    rdpull(1);
    const int32_t h = std::max(mpull.list_size, 1);
    const int32_t n = kmp_table().n;
    // With 30 names and 10 rows the first shown is at most 21. With fewer names than rows the
    // bound drops below 1 and the list starts at 1; the -1 that Kmp1 sets ends up at the top in
    // the same way.
    s.first_shown = std::max(std::min(s.first_shown, n - h + 1), 1);
    // At least one more than the window: 5 names in 10 rows give 11. The marks vector is sized by
    // it and filled for n names, so it must not fall below n.
    length = std::max(h + 1, n);
    const int32_t col = mpull.list_col, row = mpull.list_row, width = std::max(mpull.entry_width, 1);
    mpull.total = length;
    mpull.first_visible = -s.first_shown;
    // The marks come from the table only on the first list pass after a button's work. Later
    // passes arrive with cycle 2 and leave alone what the user has marked in the list since.
    if (cycle != 2) {
        cycle = 2;
        std::vector<int32_t> marks(static_cast<std::size_t>(length), 0);
        for (int32_t k = 1; k <= n; ++k) marks[static_cast<std::size_t>(k - 1)] = kmp_table().marks[static_cast<std::size_t>(k - 1)];
        Lmpged(1, 2, marks, length);
    }
    int32_t code = 0;
    for (;;) {
        const int32_t first = std::abs(mpull.first_visible);
        for (int32_t j = 1; j <= MPULL::kEntries; ++j) {
            const auto i = static_cast<std::size_t>(j - 1);
            // The table entry behind row j: first 21 and j 3 give entry 23. Rows past the window
            // or past the last name are blank and carry mark 1.
            const int32_t e = first + j - 1;
            if (j <= h && e >= 1 && e <= n) {
                mpull.display[i] = Text<MPULL::kTextLen>(" " + std::string(kmp_table().names[static_cast<std::size_t>(e - 1)].view()));
                mpull.entry_mark[i] = 0;
            } else {
                mpull.display[i] = Text<MPULL::kTextLen>();
                mpull.entry_mark[i] = 1;
            }
            mpull.value_text[i] = mpull.display[i];
            mpull.value[i] = 0.0F;
        }
        mpull.help_text = 0;
        float unused = 0.0F;
        Text<50> result;
        const std::string shown(mpull.display[0].view().substr(0, static_cast<std::size_t>(std::min(width, 50))));
        Fne(col, row, std::min(width, 50), shown, 0.0F, "S", 0.0F, shown, code, 2, unused, result);
        // A nonzero state means the list was scrolled: the rows are filled again from the new
        // first_visible and the field is run once more.
        if (mpull.scroll_state == 0) break;
        // The field ends by putting the list back to its top: the position
        // is the one of the last scroll.
        s.first_shown = std::abs(mpull.first_visible);
    }
    end_choice_list();
    // Kmp1 treats again and buttons alike; a code other than 1, 2 and 4 leaves the screen.
    if (code == 1 || code == 2) return ListEnd::again;
    if (code == 4) return ListEnd::buttons;
    return ListEnd::leave;
}

}  // namespace

KmpScreen& kmp_screen() {
    static KmpScreen s;
    return s;
}

std::array<uint8_t, 31> kmp_status_record(const KmpScreen& s, char drive) {
    // Three integers at offsets 0, 4 and 8, two names of 9 bytes at 12 and 21, the drive letter at
    // 30: 31 bytes in all. first_shown is not kept. A change of this layout has to be made in
    // kmp_status_from and kStatusBytes as well.
    std::array<uint8_t, 31> r{};
    put_i32(r.data(), s.kind);
    put_i32(r.data() + 4, s.kind_bits);
    put_i32(r.data() + 8, s.option_bits);
    std::memcpy(r.data() + 12, s.index_name.data(), 9);
    std::memcpy(r.data() + 21, s.data_name.data(), 9);
    r[30] = static_cast<uint8_t>(drive);
    return r;
}

std::optional<KmpScreen> kmp_status_from(std::string_view bytes, char& drive) {
    // The size is checked first because the reads below use fixed offsets up to byte 30.
    if (bytes.size() != kStatusBytes) return std::nullopt;
    KmpScreen s;
    const int32_t kind = get_i32(bytes.data());
    if (kind < 1 || kind > 3) return std::nullopt;
    // Kind bit and names are derived afresh from the kind, and the record must agree with them; a
    // record at odds with its own kind is refused.
    take_kind(s, kind);
    if (get_i32(bytes.data() + 4) != s.kind_bits) return std::nullopt;
    const int32_t options = get_i32(bytes.data() + 8);
    // The label bit must be set, and only the sketch bit may stand beside it.
    if ((options & kKmpBitLabel) == 0 || (options & ~(kKmpBitLabel | kKmpBitSketch)) != 0) return std::nullopt;
    s.option_bits = options;
    if (bytes.substr(12, 9) != s.index_name.view() || bytes.substr(21, 9) != s.data_name.view()) return std::nullopt;
    const char letter = bytes[30];
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    drive = letter;
    return s;
}

void Kmptest(const Text<9>& index_name, const Text<9>& data_name, uint8_t& found) {
    const char d = kmp_drive();
    // A pair counts as found only when both of its files are on the current drive.
    found = fsys::exists(kmp_pair_path(d, index_name.view())) && fsys::exists(kmp_pair_path(d, data_name.view())) ? 1 : 0;
}

void Kmp1(const Text<5>& version) {
    mpull.help_stem = Text<10>("kmp");
    KmpScreen& s = kmp_screen();
    s = KmpScreen{};
    kmp_table().reset();
    // Comes before take_status, so that a drive letter from a saved state has the last word.
    Kmpnam(kmp_drive());
    int32_t cycle = 1;
    rdmsk(kKmpMaskFile, kKmpFrameMask);
    if (take_status(s)) {
        kmp_draw_drive_line(kmp_drive());
        read_table(s);
    } else {
        kmp_draw_drive_line(kmp_drive());
        first_kind(s);
    }
    s.first_shown = -1;

    int32_t length = 1;
    bool draw = true;
    for (;;) {
        if (draw) {
            rdmsk(kKmpMaskFile, kMainMask);
            kmp_draw_drive_line(kmp_drive());
            draw = false;
        }
        const std::vector<Button> buttons = place_buttons();
        const int32_t width = std::clamp(mskpar(4), 1, kMaxWidth);
        int32_t hit_button = 0;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Button& b = buttons[i];
            const int32_t number = static_cast<int32_t>(i) + 1;
            int32_t code = 0, hit = 0;
            Lmtein(b.col, b.row, width, b.caption.view().substr(0, static_cast<std::size_t>(width)), b.hot, code,
                   cycle, 1, hit);
            const bool toggle = number == 1 || number == 3 || number == 5 || number == 7 || number == 9;
            if (hit != 0) {
                Lmknop(b.col, b.row, width, b.caption.view().substr(0, static_cast<std::size_t>(width)), b.hot, 1);
                hit_button = number;
                // The mask state is above 1 while a click is being placed; setting it to 1 ends
                // that, so that the same click does not hit again in a later pass.
                int32_t normal = 1;
                Lmgpma(1, mask_item_state, normal);
                break;
            }
            // A toggle's bit is 1 shifted by its button number, so button 5 is drawn pressed on
            // bit value 32. The kKmpBit constants therefore depend on the order of the buttons in
            // the mask.
            const int32_t bit = 1 << number;
            if (toggle && ((s.kind_bits & bit) != 0 || (s.option_bits & bit) != 0)) {
                Lmknop(b.col, b.row, width, b.caption.view().substr(0, static_cast<std::size_t>(width)), b.hot, 1);
            }
        }
        if (hit_button == 0) {
            // The list again (1, 2) or the buttons in the test pass (4):
            // both begin with the button pass, which a key without a hit
            // passes through.
            if (list_pass(s, cycle, length) == ListEnd::leave) return;
            continue;
        }
        // The list's marks reach the name table before a button that works with it runs. Setting
        // cycle to 1 afterwards makes the next list pass load the marks from the table again.
        if (hit_button != 1 && hit_button != 3 && hit_button != 5 && hit_button != 9) take_marks_back(length);
        cycle = 1;
        draw = true;
        switch (hit_button) {
            case 1:
            case 3:
            case 5: {
                // Buttons 1, 3 and 5 give kinds 1, 2 and 3. The pair is looked for before anything
                // changes, so a missing one leaves kind and table as they were.
                const int32_t kind = (hit_button + 1) / 2;
                if (!pair_there(kind)) {
                    Kpmeld(kKmpNoPair);
                    break;
                }
                take_kind(s, kind);
                read_table(s);
                s.first_shown = -1;
                break;
            }
            case 2: Kmpsav(s.index_name, s.data_name); break;
            case 4: Kmpera(s.index_name, s.data_name); break;
            case 6: {
                const char old = kmp_drive();
                Kmpwec();
                if (kmp_drive() == old) break;
                // Tried on a copy: first_kind reads a new table only after it has found a pair, so
                // on failure the drive letter is all that has to be put back.
                KmpScreen next = s;
                if (first_kind(next)) {
                    s = next;
                    s.first_shown = -1;
                } else {
                    // Without a pair the screen stays on the old drive.
                    kmp_drive() = old;
                }
                break;
            }
            case 7: s.option_bits ^= kKmpBitSketch; break;
            case 8:
            case 10: {
                const int32_t selector = hit_button == 8 ? 1 : 0;
                const int32_t option = (s.option_bits & kKmpBitSketch) != 0 ? 1 : 0;
                // Written before Kmpdru in case that call does not come back; a later Kmp1 then
                // picks the state up. When it does return, the screen is still in memory and the
                // file is removed.
                write_status(s);
                Kmpdru(s.kind, selector, option, version);
                if (fsys::exists(kStatusFile)) fsys::unlink(kStatusFile);
                break;
            }
            default: break;
        }
        // The work above may have drawn over the screen, so the frame is laid down again; draw
        // then brings the main mask on top of it.
        rdmsk(kKmpMaskFile, kKmpFrameMask);
    }
}

namespace {

// The position from the hand-over file, and the hand-over written back
// with KMP's program file, print list, type and version.
void take_position_over() {
    COMPOS& p = compos;
    p.handed_on = 80;
    Pllir(unit_handover, p.name, p.number, p.handed_on, p.file_flags, p.ints, p.reals, p.title1, p.title2, p.text34,
          p.file1_name, p.type, p.version, p.program_title, p.names14, p.type_index, p.project_path_len,
          p.project_path, p.position_path_len, p.position_path, p.line20_len, p.line20);
    // The same unit serves the reading and the writing, so it is closed in between. Fields that
    // are not set below go back as they were read.
    close_unit(unit_handover);
    p.handed_on = 7;
    p.position_path = Text<80>("KMP.EXE");
    p.position_path_len = 7;
    p.names14[0] = Text<14>("druck.lst");
    p.type = Text<5>("Q.407");
    p.version = Text<5>("4.10a");
    handover_write(unit_handover, p, 1);
    close_unit(unit_handover);
}

ProgramHeader kmp_header() {
    ProgramHeader h;
    h.print_a = 16;
    h.list_unit = 10;
    h.print_b = 0;
    h.print_c = 0;
    h.print_d = 16;
    h.program_number = Text<5>("Q.407");
    h.program_table[0] = Text<12>("KMP.EXE");
    h.title = Text<50>("Bauteildatenbank");
    // Has to match the length of the action word below it.
    h.action_length = 7;
    h.action_word = Text<7>("RECHNEN");
    h.version = Text<5>("4.10a");
    h.date = Text<10>("22.04.1992");
    for (Text<5>& t : h.program_types) t = Text<5>("Q.407");
    h.start_mode = 0;
    h.long_name_flag = -2;
    return h;
}

}  // namespace

void Kmp() {
    Revwri(Text<5>("001  "));
    Inialr(kmp_header());
    // A hand-over file that is still empty (no program has handed a
    // position on in this installation) names no position: KMP then takes
    // none over and hands none on.
    std::string handover;
    openan_full_path(4, 4, "arbi", handover);
    struct stat st {};
    // The size is looked at only after stat has succeeded, as st is not filled otherwise.
    if (fsys::stat(handover, st) == 0 && st.st_size > 0) take_position_over();
    const Text<5> version("4.10a");
    Kmp1(version);
    Endmsk();
    Chai30("KALON1.EXE");
}
