/*
 * Runs the batch screen, where the user picks a position, a run mode and page settings, and then
 * starts the program that carries out the run. Stapeiqw steps through the fields as a state
 * machine: each step handles one field or group and picks the next from the end code, or from
 * Vypis where it is asked. The same steps serve for drawing (flag 1) and for editing, and all of
 * them share one Screen. The list file and plan slot 1 are held for the whole screen and given
 * back on both ways out, in run or in leave. Only run changes the current position, after the
 * chosen one has passed its checks.
 */
#include "programs/kalon1/stapei.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/input/alfein.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/project/batch.h"
#include "framework/project/inialr.h"
#include "framework/project/plan.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/commal.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalon1.h"
#include "incl/mpull.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/shell.h"
#include "platform/win/codepage.h"
#include "programs/kalon1/mask.h"
#include "programs/kalon1/possr.h"
#include "programs/kalon1/posss.h"
#include "programs/kalon1/vypis.h"

namespace {

constexpr int32_t kNameCol = 15, kNameRow = 6;
constexpr int32_t kListCol = 34;
constexpr int32_t kStartRow = 8;
constexpr int32_t kModeRow = 11;  // run modes 0 to 2 on rows 11 to 13
constexpr int32_t kButtonCol = 15;
constexpr int32_t kSwitchRow = 16, kSwitchCol = 36, kSwitchLabelLen = 15;
// Reaches from the button column to just before the field: 33 - 15 = 18.
constexpr int32_t kPageRow = 18, kPageCol = 33, kPageLabelLen = kPageCol - kButtonCol;
constexpr int32_t kClearLen = 25;
// The column of the yes/no field's list, which stays on the screen after
// the field (rows 15 to 18, 12 columns).
constexpr int32_t kSwitchListCol = kSwitchCol + 4;
constexpr char kArrow = '\xAF';  // "»" in the DOS code page

// The state of one batch screen.
struct Screen {
    // The default run mode, which hides both page fields; they belong to mode 1.
    int32_t mode = 2;
    int32_t page_switch = 0;
    int32_t page_number = 0;
    Text<16> name;
    // What the field returned, kept apart from name until the take step accepts it, so that
    // leaving the field another way keeps the old name.
    Text<16> result;  // the name field's result
    int32_t number = 0;
    Text<5> type;
    // All five hold the screen's one type, as Possr and run expect a full table.
    AcceptedTypes types;
    std::array<Text<25>, 6> texts;
    Text<26> message1;
    Text<32> message2;
    // Width of the buttons, replaced by the mask's parameter. The hot keys are counted from it: p4
    // - 1 on the modes, p4 - 2 on the start button.
    int32_t p4 = 3;
    // Handed to Vypis, whose answer can send the screen to another field than the end code would.
    int32_t request = 0;
    int32_t flag = 1;
    int32_t count = 0;
    int32_t built = 0;
};

int32_t unit1() { return commal.unit[0]; }

// An empty text counts as blank too.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

const Text<12>& menu_file() {
    static const Text<12> f{kMenuMaskFile};
    return f;
}

// A message of the mask (DOS code page) in a box with the stop icon.
void error_box(std::string_view text) {
    shell().message_box("Fehler", dos_to_utf8(text_trim_right(text)), BoxKind::ok, BoxIcon::error);
}

// The record of a position as the screen tests it (the position state is
// left alone).
struct Found {
    Text<20> file_flags;
    Text<50> title1, title2;
    Text<34> text34;
    Text<16> name;
    Text<5> type;
};

// Possr mode 4 on the name: found and of the program type, not marked as
// temporarily saved; then its record. 1 not found, 2 without data file 001,
// 0 usable.
int32_t check_position(Screen& s, Found& f) {
    // Locals take Possr's outputs, so that a failed search changes neither compos nor the screen's
    // number.
    int32_t count = 0, result = 0, number = 0, type_index = compos.type_index;
    Text<5> type = s.type;
    Possr(unit1(), kPlanPages, 4, count, result, number, type, s.name, type_index, s.types);
    if (result != possr_found || number == 0) return 1;
    // Set before the file flag is tested, so result 2 also leaves the number of the position
    // found.
    s.number = number;
    std::array<int16_t, 15> ints{};
    std::array<float, 15> reals{};
    f.name = s.name;
    f.type = type;
    // Read into f and not into compos, since the position may still be refused.
    Plrr(number, unit1(), f.file_flags, ints, reals, f.title1, f.title2, f.text34, f.name, f.type);
    if (f.file_flags.data()[0] != '1') return 2;
    return 0;
}

// Also brings s.number up to date through check_position; run relies on that for the number it
// writes.
bool refused(Screen& s) {
    Found f;
    const int32_t r = check_position(s, f);
    if (r == 1) error_box(s.message1.view());
    if (r == 2) error_box(s.message2.view());
    return r != 0;
}

// Column, rows, width and hot key must agree with the button_hit calls in the buttons step, or a
// click would miss the drawn button.
void draw_modes(const Screen& s) {
    for (int32_t b = 0; b < 3; ++b) {
        Lmknop(kButtonCol, kModeRow + b, s.p4, s.texts[static_cast<std::size_t>(b)].view(), s.p4 - 1,
               Irr(b, s.mode));
    }
}

void draw_start(const Screen& s, int32_t emphasised) {
    Lmknop(kButtonCol, kStartRow, s.p4, s.texts[3].view(), s.p4 - 2, emphasised);
}

bool button_hit(int32_t col, int32_t row, int32_t len, std::string_view text, int32_t hot) {
    int32_t code = 0, hit = 0;
    Lmtein(col, row, len, text, hot, code, 2, 1, hit);
    return hit == 1;
}

void set_mask_state_1() {
    int32_t one = 1;
    Lmgpma(1, mask_item_state, one);
}

// The batch list: 60 records of 36 bytes, record 1 the position.
void write_batch_list(const Screen& s) {
    // The unit is opened and closed within this function, so it is free again before the next
    // program is chained.
    const int32_t unit = unit_step_files;
    int32_t flag = 0;
    Openan(unit, flag, static_cast<int32_t>(kBatchListFile.size()), kBatchListFile, open_unknown, form_unformatted,
           access_direct, kBatchListRecordLength, 4, 0);
    // After the free name come 5 + 4 + 11 = 20 characters, so the name part has to be 16 long to
    // fill the 36 bytes.
    std::string free_record(kBatchListFree);
    free_record += "xxxxx";
    free_record += "xxxx";
    free_record += std::string(4 + 7, ' ');
    // Name 16, type 5, number 4, "   0" 4, 6 blanks and a closing zero byte make 36. Position 45
    // is written as "  45".
    std::string first = s.name.str() + s.type.str() + fmt_line("(I4)", s.number) + "   0" + std::string(6, ' ');
    first.push_back('\0');
    RecordFile* f = find_unit(unit);
    // All 60 records are written each time, so that none from an earlier batch list stays in the
    // file.
    for (int32_t r = 1; r <= kBatchListRecords; ++r) {
        const std::string& rec = r == 1 ? first : free_record;
        const int32_t st = f == nullptr ? iostat::unit_not_open
                                        : f->write_record(r, std::span<const uint8_t>(
                                                                 reinterpret_cast<const uint8_t*>(rec.data()),
                                                                 rec.size()));
        // Writing does not go on after an error: this takes the failure path that ends the
        // program.
        if (st != iostat::ok) openan_fail_transfer(unit, 4, kBatchListFile, st);
    }
    Closan(unit, flag);
}

// The print parameters of the run mode.
void set_print_parameters(int32_t mode) {
    auto& p = comdru.param;
    const int32_t lists = mode == 0 ? 0 : 1;
    for (int32_t slot = 16; slot <= 19; ++slot) p[static_cast<std::size_t>(slot)] = lists;
    if (mode == 0) p[3] = 2;
    else if (mode == 1) p[3] = p[27] == 1 ? 1 : 0;
    else p[3] = 1;
    // Mode 1 alone keeps the value that was there before.
    if (mode != 1) comdru.batch_value[1] = 0;
}

// The run; false when the position is refused (back to the name field).
bool run(Screen& s, int32_t& status) {
    // Shown as pressed during the check and put back if the position is refused.
    draw_start(s, 1);
    // Comes before anything is written, so a refused position leaves the batch list, the print
    // parameters and compos as they were.
    if (refused(s)) {
        draw_start(s, 0);
        return false;
    }
    // The program that carries out the run: the type's place among the
    // accepted types.
    int32_t index = 1;
    // Stapeiqw fills the table with this one type, so the first entry fits and index is 1; with a
    // repeated type the first place wins.
    for (int32_t i = 0; i < 5; ++i) {
        if (s.types[static_cast<std::size_t>(i)].view() == s.type.view()) {
            index = i + 1;
            break;
        }
    }
    write_batch_list(s);
    set_print_parameters(s.mode);
    // The page fields are shown in mode 1 only, so the other modes do not store them.
    if (s.mode == 1) RW_Page_dbs(0, s.page_switch, s.page_number);

    // The chosen position becomes the current one.
    Text<16> name = s.name;
    Text<5> type = s.type;
    Plrr(s.number, unit1(), compos.file_flags, compos.ints, compos.reals, compos.title1, compos.title2,
         compos.text34, name, type);
    compos.number = s.number;
    compos.name = s.name;
    compos.type = s.type;
    compos.type_index = index;
    // The input step of a position left before does not carry over.
    kalon1.input_step = 0;
    // Must follow the assignments to compos, which it hands over.
    hand_over_current_position();

    // index counts from 1, so entry 0 of the table is not reached here.
    const Text<12> next = commal.program_table[static_cast<std::size_t>(index)];
    startup_batch.step1 = 1;
    startup_batch.step2 = 1;
    BatchControl b = held_batch_control();
    b.batch_mode = kalon1.menu_state;
    b.title2 = Text<50>(compos.program_title.view());
    status = write_stapcom(b);
    Lposnw(unit1(), status, compos.number, compos.name, compos.title1, compos.title2, compos.type);

    // The successful way out does not pass through leave, so slot 1 and the list file are given
    // back here.
    Plnfre(1);
    int32_t flag = 0;
    Closan(kSearchListUnit, flag);
    // Last, because the batch list, the control data and the position have to be in place when the
    // next program takes over.
    mask_hooks().chain(next.trimmed());
    return true;
}

}  // namespace

// Returns true once a run has been handed over and false when the user leaves. status stays 0
// unless run sets it from writing the control data.
bool Stapeiqw(int32_t& status) {
    status = 0;
    Screen s;
    open_search_list();
    // Held until the screen ends: in the batch choice Posopn does not take the table itself, and
    // Possr finds no position without it.
    Plnlad(1);
    s.request = 0;
    s.flag = 1;
    Eas();
    rdmsk(menu_file(), kBatchMask);
    // Texts 0 to 2 label the run modes, 3 the start button, 4 the page switch and 5 the page
    // number.
    for (int32_t i = 0; i < 6; ++i)
        s.texts[static_cast<std::size_t>(i)] = Text<25>(msktxt(i + 1).view().substr(0, 25));
    // The hot key of the start button lies at p4 - 2: the width is kept
    // where that place is in the text.
    s.p4 = std::clamp(mskpar(4), 3, 25);
    s.message1 = Text<26>(msktxt(7).view().substr(0, 26));
    s.message2 = Text<32>(msktxt(8).view().substr(0, 32));
    // Index p4 - 3 is place p4 - 2 counted from 1, which is the start button's hot key. With p4 =
    // 18 that is the 16th character; the limits above keep the index between 0 and 22.
    s.texts[3].data()[s.p4 - 3] = kArrow;

    s.type = commal.program_types[0];
    s.types.fill(s.type);
    s.mode = 2;
    RW_Page_dbs(1, s.page_switch, s.page_number);

    // The current position is offered only when it has the type this screen works with.
    if (compos.type.view() == s.type.view()) {
        s.name = compos.name;
        s.number = compos.number;
    }
    if (!blank(s.name.view())) {
        Found f;
        // Only a position that is not found is dropped. One without data file 001 stays in the
        // field and is refused with its message when it is taken or run.
        if (check_position(s, f) == 1) {
            s.name = Text<16>();
            s.number = 0;
        }
    }
    s.result = s.name;

    // Gives back what the start of the screen took; its false becomes the function's own result.
    auto leave = [] {
        int32_t flag = 0;
        Closan(kSearchListUnit, flag);
        Plnfre(1);
        return false;
    };

    // The usual way is name, take, buttons, page switch, page number, stop, run. take checks the
    // name entered, and stop is the end stop before the run.
    enum class At { name, take, buttons, page_switch, page_number, stop, run } at = At::name;
    int32_t code = 0;
    // The direction a field that is not shown passes on: 2 back, 4 on.
    int32_t passing = 4;
    for (;;) {
        switch (at) {
            case At::name: {
                s.result = s.name;
                Alfein(kNameCol, kNameRow, 16, s.name.view(), std::string(80, ' '), code, s.flag, s.result);
                passing = 4;
                // An answer of 1 to 3 goes ahead of the field's end code, which counts only when
                // Vypis gives none of them.
                const int32_t v = Vypis(s.request, s.flag);
                if (v == 1) at = At::page_switch;
                else if (v == 3) at = At::take;
                else if (v == 2) at = At::name;
                else if (code == 1) at = At::stop;
                else if (code == 2) at = At::name;
                else if (code == 3 || code == 5) return leave();
                else if (code == 4) at = At::buttons;
                else at = At::take;
                break;
            }
            case At::take: {
                s.name = s.result;
                // Set first, so that each break below goes back to the name field.
                at = At::name;
                if (blank(s.name.view())) break;
                int32_t wild = 0;
                Posz(s.name.view(), 16, wild);
                if (wild != 0) {
                    int32_t nav = 0, number = 0;
                    // Starts as the pattern the list searches for and comes back as the chosen
                    // name.
                    Text<16> chosen = s.name;
                    mask_hooks().search_list(s.count, chosen, number, s.built, search_menu_batch, s.type, nav);
                    if (nav == 2) break;
                    if (nav == 3 || nav == 5) return leave();
                    s.name = chosen;
                    // Choosing nothing in the list comes back as a blank name.
                    if (blank(s.name.view())) break;
                }
                // A name from the list passes the same check as a typed one, and s.number is set
                // from it.
                if (refused(s)) break;
                // Prints the accepted name over the field, which may still show the pattern.
                Lmprin(6, 5, kNameCol, kNameRow, 16, s.name.view(), 0);
                at = At::buttons;
                break;
            }
            case At::buttons: {
                // The next step unless a button below decides otherwise; a change of run mode
                // keeps it as well.
                at = At::page_switch;
                // The drawing pass only shows the buttons and tests no click.
                if (s.flag == 1) {
                    Lmknop(kListCol, kNameRow, 3, " * ", 1, 0);
                    draw_start(s, 0);
                    draw_modes(s);
                    break;
                }
                if (button_hit(kListCol, kNameRow, 3, " * ", 1)) {
                    set_mask_state_1();
                    // Acts as if "*" had been entered: Posz finds the wildcard, and the pattern
                    // matches every name.
                    s.name = Text<16>("*");
                    s.result = s.name;
                    s.request = 3;
                    s.flag = 1;
                    at = At::name;
                    break;
                }
                if (button_hit(kButtonCol, kStartRow, s.p4, s.texts[3].view(), s.p4 - 2)) {
                    set_mask_state_1();
                    // Goes straight to the run, past the page fields and the end stop.
                    at = At::run;
                    break;
                }
                for (int32_t b = 0; b < 3; ++b) {
                    if (!button_hit(kButtonCol, kModeRow + b, s.p4, s.texts[static_cast<std::size_t>(b)].view(),
                                    s.p4 - 1)) {
                        continue;
                    }
                    // The page fields appear or go: the screen is drawn
                    // again from the page switch on, and editing goes on
                    // where the request says.
                    if ((b == 1) != (s.mode == 1)) {
                        set_mask_state_1();
                        int32_t row = 0;
                        Lmgpma(2, mask_item_field_row, row);
                        s.flag = 1;
                        // Field row 25 gives request 3; otherwise going into mode 1 gives 2 and
                        // leaving it gives 1.
                        s.request = row == 25 ? 3 : (b == 1 ? 2 : 1);
                    }
                    // Only now, because the comparison above needs the mode from before the click.
                    s.mode = b;
                    draw_modes(s);
                    break;
                }
                break;
            }
            case At::page_switch: {
                if (s.mode != 1) {
                    Lmfill(kSwitchRow, kButtonCol, 1, kClearLen, 2);
                    // A hidden field acts as if left in the direction of travel: 4 goes on to the
                    // page number, 2 back to the name.
                    code = passing;
                } else {
                    if (s.flag == 1) Fnw(kButtonCol, kSwitchRow, kSwitchLabelLen, s.texts[4].view());
                    // On only around this call, so that the number fields that follow are not
                    // treated as yes/no fields.
                    mpull.yes_no = 1;
                    float result = 0;
                    Text<4> text;
                    Fne(kSwitchCol, kSwitchRow, 4, "f1.0", static_cast<float>(s.page_switch), "N", 1.0F, "", code,
                        s.flag, result, text);
                    mpull.yes_no = 0;
                    if (s.flag == 2) Lmfill(kSwitchRow - 1, kSwitchListCol, 4, 12, 2);
                    // Other end codes leave the switch as it was.
                    if (code == 0) {
                        const int32_t answer = static_cast<int32_t>(std::lround(result));
                        const int32_t before = s.page_switch;
                        s.page_switch = answer;
                        // Turning the switch on makes the page number appear during editing, when
                        // the drawing pass that normally writes its label is over.
                        if (before == 0 && answer == 1)
                            Fnw(kButtonCol, kPageRow, kPageLabelLen, s.texts[5].view());
                    }
                }
                if (code == 1) at = At::stop;
                else if (code == 2) at = At::name;
                else if (code == 3 || code == 5) return leave();
                else at = At::page_number;
                passing = code == 2 ? 2 : 4;
                break;
            }
            case At::page_number: {
                float result = 0;
                // Needs both mode 1 and the switch; otherwise the row is cleared and the step
                // passed through.
                if (s.mode == 1 && s.page_switch == 1) {
                    if (s.flag == 1) Fnw(kButtonCol, kPageRow, kPageLabelLen, s.texts[5].view());
                    Text<4> text;
                    Fne(kPageCol, kPageRow, 4, "f4.0", static_cast<float>(s.page_number), "N", 1.0F, "", code,
                        s.flag, result, text);
                } else {
                    Lmfill(kPageRow, kButtonCol, 1, kClearLen, 2);
                    code = passing;
                    result = static_cast<float>(s.page_number);
                }
                const int32_t v = Vypis(s.request, s.flag);
                if (v == 1) at = At::page_switch;
                else if (v == 2) at = At::name;
                else if (v == 3) at = At::stop;
                else if (code == 1 || code == 4) at = At::stop;
                else if (code == 2) at = At::page_switch;
                else if (code == 3 || code == 5) return leave();
                else {
                    // Reached only by an end code that accepts the entry; codes 1, 2 and 4 keep
                    // the old number.
                    s.page_number = static_cast<int32_t>(std::lround(result));
                    at = At::stop;
                }
                passing = code == 2 ? 2 : 4;
                break;
            }
            case At::stop:
                Endc(s.flag, code);
                // Set for going back: with both page fields hidden, code 2 here passes through
                // page number and page switch to the name field, unless Vypis directs it
                // elsewhere.
                passing = 2;
                if (code == 2) at = At::page_number;
                else if (code == 3) return leave();
                else if (code == 4) at = At::stop;
                else if (code == 5) at = At::name;
                else at = At::run;
                break;
            case At::run:
                // After a refusal the list file and the plan table are still held, so the user can
                // correct the name and try again.
                if (run(s, status)) return true;
                at = At::name;
                break;
        }
    }
}
