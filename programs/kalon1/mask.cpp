/*
 * Runs the start menu and prepares the position that the following steps work on. Mask first
 * releases a position that was left, then loops over the menu and one screen per menu state until
 * a screen reports done; Modifi enters the same paths from a command line without the menu. The
 * screens edit the working copy w, and taking a position moves it into compos, writes the handover
 * file and fetches the work files. kalon1.menu_state and kalon1.navigation carry the outcome to
 * the caller. Paths that load plan slots with Plnlad give them back with Plnfre before they leave.
 */
#include "programs/kalon1/mask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <string>

#include "Forwin/winsetup.h"
#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/input/alfein.h"
#include "framework/input/endc.h"
#include "framework/input/numein.h"
#include "framework/input/qwpump.h"
#include "framework/loadtransfer/loadbind.h"
#include "framework/project/batch.h"
#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "framework/project/inialr.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
#include "framework/project/posfiles.h"
#include "framework/project/posstore.h"
#include "framework/project/progentry.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/chain_state.h"
#include "incl/commal.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalon1.h"
#include "incl/mpull.h"
#include "incl/rdmsk.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/shell.h"
#include "platform/win/beneath.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "programs/kalon1/kalo1.h"
#include "programs/kalon1/possr.h"
#include "programs/kalon1/posss.h"
#include "programs/thermal_screen/rdpull.h"
#include "programs/kalon1/stapei.h"

namespace {

// The screen is ended before the chain, because Chai30 passes control on to another program.
void default_chain(std::string_view command) {
    Endmsk();
    Chai30(command);
}

bool default_batch_run() {
    int32_t status = 0;
    return Stapeiqw(status);
}

// The caller keeps built between calls: it goes into Posss as 0 for the first list and as 1
// afterwards.
void default_search_list(int32_t& count, Text<16>& name, int32_t& number, int32_t& built, int32_t menu_state,
                         const Text<5>& type, int32_t& nav) {
    Posss(count, name, number, built, 1, menu_state, posfiles.keep_001, type, nav);
    built = 1;
}

MaskHooks make_default_hooks() {
    MaskHooks h;
    h.chain = default_chain;
    h.temporary_save_question = open_temporary_save_dialog;
    h.save = ippa;
    h.batch_run = default_batch_run;
    h.search_list = default_search_list;
    return h;
}

// The static inside the function is built on first use, so mask_hooks() works even when it is
// called while global objects are still being constructed.
MaskHooks& hooks_storage() {
    static MaskHooks h = make_default_hooks();
    return h;
}

// The working copy of the menu.
struct Working {
    Text<16> name;
    int32_t number = 0;
    Text<50> title1;
    Text<50> title2;
    Text<5> type;
    Description lines;
    std::array<Text<14>, 4> files;  // data files 000 to 003
    Text<8> stem;
    // 1 while the change screen makes a copy under target, 0 while it changes the position itself.
    // It is read again after the screen, when the description is left with Esc, so it must outlive
    // change_or_copy.
    int32_t copy = 0;
    Text<16> target;
    int32_t target_number = 0;
    // Result of the last search on the new-position screen; it is set to 1 whenever no search
    // counts yet, and At::take refuses possr_in_use.
    int32_t result = 1;
    int32_t count = 0;
    int32_t built = 0;
};
Working w;
// The program's own first type, set anew by each screen. It stays apart from w.type, which a
// search can replace by the type it found.
Text<5> current_type;

const Text<12>& menu_file() {
    static const Text<12> f{kMenuMaskFile};
    return f;
}

int32_t unit1() { return commal.unit[0]; }

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A name in which Posz finds something is a search pattern: the change and output screens open the
// list for it, while a new name or a copy target with one is not accepted.
bool has_wildcard(const Text<16>& name) {
    int32_t at = 0;
    Posz(name.view(), 16, at);
    return at != 0;
}

AcceptedTypes accepted_types() {
    AcceptedTypes t;
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = commal.program_types[i];
    return t;
}

// Possr on the plan table; result, number and the type found.
int32_t search(int32_t mode, const Text<16>& name, int32_t& number, Text<5>& type) {
    // The mode is 1 where a new name needs a number, 3 for a change and 4 for the output. Possr
    // can write number and type, so most screens pass a local type and copy it to w.type only
    // after a find.
    int32_t count = 0, result = 0, type_index = compos.type_index;
    Possr(unit1(), kPlanPages, mode, count, result, number, type, name, type_index, accepted_types());
    return result;
}

void message(int32_t mask) { rdmsk(menu_file(), mask); }

// Derives the names from the number alone. It must run again whenever the number changes, as it
// does for a copy, because write_handover takes the names from w and not from compos.
void name_files(int32_t number) {
    for (int32_t k = 0; k <= 3; ++k) Posnsr(number, k, w.files[static_cast<std::size_t>(k)]);
    w.stem = Text<8>(w.files[1].view().substr(0, 8));
}

// The working position becomes the current one, with the names of its
// data files.
void take_working_position() {
    compos.name = w.name;
    compos.number = w.number;
    compos.title1 = w.title1;
    compos.title2 = w.title2;
    compos.type = w.type;
    name_files(w.number);
    compos.file1_name = w.files[1];
}

// The record of position n in the plan file as it lies on disk now (the
// table in memory may be older); blank when the file does not hold it.
PlanRecord record_on_disk(int32_t n) {
    PlanRecord r;
    if (n < 1) return r;
    fsys::Fd fd;
    if (fsys::open(std::string(path_entry(2)) + "plann", O_RDONLY, 0, fd) != 0) return r;
    std::string buf(kPlanRecordLen, ' ');
    // Record 1 starts at offset 0, hence n - 1. A short read, as for a number past the end of the
    // file, leaves r blank, and number_still_free takes that for an unused number.
    const ssize_t got = ::pread(fd.get(), buf.data(), buf.size(), static_cast<off_t>(n - 1) * kPlanRecordLen);
    if (got == static_cast<ssize_t>(buf.size())) r = PlanRecord(buf);
    return r;
}

// A new position's number is claimed only when the position is stored:
// before anything is copied for it the record must still be free (no name
// and no type), or hold this name already (another run of this user).
bool number_still_free(int32_t n, const Text<16>& name) {
    const PlanRecord r = record_on_disk(n);
    const std::string_view v = r.view();
    // Offsets count from 0: the name fills 345 to 360 and the type follows directly at 361. The
    // name is compared in its full 16 characters, trailing blanks included.
    const std::string_view rec_name = v.substr(345, 16);
    const std::string_view rec_type = v.substr(361, 5);
    if (blank(rec_name) && blank(rec_type)) return true;
    return rec_name == name.view();
}

Text<50> user_name() {
    Text<50> name;
    get_name(name);
    return name;
}

// Gives back the claim of the record of position n (columns 96 to 145) when
// it still names this user: a position left without a store would else stay
// claimed, and every other user's store of it would be refused.
void release_claim(int32_t n) {
    if (n < 1) return;
    if (Plnlad(1) == plan_no_memory) return;
    if (PlanRecord* r = plan_record(n)) {
        // Column 96 is offset 95. Without a user name no claim can be told as one's own, so a
        // blank name clears nothing; a claim under another name stays as it is.
        const Text<50> me = user_name();
        if (!blank(me.view()) && std::string_view(r->data() + 95, 50) == me.view()) {
            std::fill(r->data() + 95, r->data() + 145, ' ');
        }
    }
    Plnfre(1);
}

void write_handover(bool own_program) {
    // The changes go into a copy, so that the handed-on mark, the file names and the path reach
    // the file without altering compos. name_files must have run for the current number before.
    COMPOS p = compos;
    p.handed_on = 1;
    p.file1_name = w.files[1];
    p.names14 = {w.files[3], w.files[2], Text<14>(w.stem.view())};
    p.line20 = Text<14>();
    // Without the program's own path a single blank is written, so position_path_len is 1 and not
    // 0.
    const std::string path = own_program ? std::string(commal.program_table[0].view()) : std::string(" ");
    p.position_path = Text<80>(path);
    p.position_path_len = static_cast<int32_t>(path.size());
    handover_write(unit1(), p, 2);
}

// Work files of the position: the work-file list, arb16 and arb17 made
// anew, each listed data file fetched with Datu.
void fetch_work_files() {
    // The count is cut to the size of the list, so that a larger count cannot lead past the end of
    // work_files.
    const int32_t n = std::min(posfiles.work_count, POSFILES::kWorkFiles);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = posfiles.work_files[static_cast<std::size_t>(i)];
        // File numbers count from 1 and flag characters from 0: file 16 sets character 15. A
        // number outside 1 to kFlags sets no flag, but is still fetched.
        if (k >= 1 && k <= COMPOS::kFlags) compos.file_flags.data()[k - 1] = '1';
        // Removed before the fetch, so that a fetch that brings nothing does not leave the file of
        // the position before in place.
        if (k == 16 || k == 17) {
            fsys::unlink(std::string(path_entry(4)) + work_file_name(k).trimmed());
        }
        int32_t status = 0;
        Datu(compos.number, k, 1, status);
    }
}

// Data file 001 into "arb1": a work file left from another position must
// never pass for this one's, so it goes before the fetch.
void fetch_first_work_file() {
    // With keep_001 at 1 the file "arb1" is neither removed nor fetched; the same switch makes the
    // first file flag "0" for a new position or a copy.
    if (posfiles.keep_001 == 1) return;
    fsys::unlink(std::string(path_entry(4)) + "arb1");
    int32_t status = 0;
    Ldatena(status);
}

void write_batch_control() {
    BatchControl b = held_batch_control();
    b.batch_mode = kalon1.menu_state;
    b.real[1] = 0;
    write_stapcom(b);
}

// The control file goes first with the present menu state, then the position record from compos.
// The status returned is that of Lposnw, and output_of_position goes back to the menu when it is
// not 0.
int32_t write_batch_files() {
    write_batch_control();
    int32_t status = 0;
    Lposnw(unit1(), status, compos.number, compos.name, compos.title1, compos.title2, compos.type);
    return status;
}

void show_project(int32_t row, int32_t col, const Text<5>& drive, const Text<39>& name) {
    Fnw(col + 10, row, 1, drive.view().substr(0, 1));
    Fnw(col + 31, row, 37, name.view().substr(0, 37));
}

void leave_kalon1() {
    const std::string command = "ENDE";
    // A write-protected project gets no batch files; the chain to "ENDE" follows in either case.
    if (Is_Projekt_Schreibgeschuzt(std::string(path_entry(2)) + "plann1") == 0) write_batch_files();
    mask_hooks().chain(command);
}

// The entry: a position the user left in its input is released.
void leave_position() {
    // Only end code 3 means that a position was left. Any other code returns at once, so
    // end_position_run has to set it before it calls here.
    if (kalon1.navigation != 3) return;
    int32_t locked = 0;
    IsPositionLocked(compos.number, locked, path_entry(2));
    if (locked == 0) {
        // Below input step 1 there is nothing to ask about. From step 1 on the user decides, and a
        // save runs before the lock and the claim are given up, so that the position is still held
        // while it is stored.
        if (kalon1.input_step < 1) {
            Lbakt(2);
        } else if (mask_hooks().temporary_save_question() != 0) {
            mask_hooks().save();
            Lbakt(0);
        } else {
            Lbakt(2);
        }
        UnLockPosition(compos.number, path_entry(2));
        release_claim(compos.number);
    } else {
        // With a lock reported, neither UnLockPosition nor release_claim runs, so the lock and the
        // claim stay as they are.
        Lbakt(2);
    }
}

enum class Next { menu, done };

// The menu of mask 19: the choice into the menu state.
enum class Choice { take, leave };
Choice menu_choice() {
    Eas();
    kalon1.menu_state = 1;
    int32_t flag = 2;
    // The mask must be loaded before mskpar, which reads the header of the current mask; the place
    // of the project line comes from there.
    rdmsk(menu_file(), kMenuMask);
    const int32_t prow = mskpar(1), pcol = mskpar(2);
    Text<5> drive;
    Text<39> project;
    int32_t pnum = 0;
    prjnamp(path_entry(2), drive, project, pnum);
    show_project(prow, pcol, drive, project);
    Lmtief(25, 27, 43, "");
    for (int32_t i = 0; i < 3; ++i) Fnw(3, 21 + i, 76, comdru.footer[static_cast<std::size_t>(i)].view().substr(0, 76));

    float preset = 1;
    switch (kalon1.menu_state) {
        case 1: preset = 1; break;
        case 3: preset = 2; break;
        case 4: preset = 3; break;
        case 7: preset = 4; break;
        default: preset = static_cast<float>(kalon1.menu_state - 4); break;
    }
    float value = preset;
    for (;;) {
        // The list is built anew on each pass, because list_size is set to 0 after every input and
        // Numein would otherwise find no lines.
        rdpull(1);
        for (const ProgramEntry& e : program_entries()) {
            // A program entry stands in list line number - 4, so entry 9 lengthens a list of 4
            // lines to 5.
            if (mpull.list_size <= e.number) mpull.list_size = e.number - 4;
        }
        mpull.list_size = std::clamp(mpull.list_size, 0, MPULL::kEntries);
        if (mpull.list_size > 9) mpull.requested_kind = -11;
        for (int32_t i = 5; i <= mpull.list_size; ++i) {
            mpull.value[static_cast<std::size_t>(i - 1)] = static_cast<float>(i);
            mpull.selection[static_cast<std::size_t>(i - 1)] = i <= 9 ? 2801 : 2702;
        }
        for (const ProgramEntry& e : program_entries()) {
            const int32_t i = e.number - 4;
            if (i < 1 || i > MPULL::kEntries) continue;
            std::string t(e.text.view());
            char num[4];
            // Cut to 0 to 99, so that num is two characters long, exactly those replaced at offset
            // 26, and the text keeps its length.
            std::snprintf(num, sizeof num, "%2d", std::clamp(i, 0, 99));
            t.replace(26, 2, num);
            mpull.display[static_cast<std::size_t>(i - 1)] = Text<50>(t);
        }
        // A longer list starts higher, one row for every two lines beyond 6: 10 lines move it up
        // by 2 rows, while up to 7 lines it stays.
        mpull.list_row -= std::max(0, (mpull.list_size - 6) / 2);
        // Cleared right before the input, so that a value other than 0 afterwards belongs to this
        // input. The project can be switched only between the two lock calls around it.
        skd_mqw.project_changed = 0;
        set_project_switch_lock(0);
        int32_t code = 0;
        float result = value;
        Numein(mpull.list_col, mpull.list_row, 2, "I2", value, value, code, flag, result, 1, 99);
        value = result;
        if (skd_mqw.project_changed != 0) {
            Plnakt();
            prjnamr(drive, project, pnum);
            show_project(prow, pcol, drive, project);
            // Code 4 is neither 3 nor 0, so the loop goes round once more and the choice is made
            // again, now for the new project.
            code = 4;
        }
        set_project_switch_lock(1);
        // The menu's list is not the list of the fields that follow.
        mpull.list_size = 0;
        mpull.requested_kind = 0;
        kalon1.navigation = code;
        if (code == 3) return Choice::leave;
        if (code != 0) continue;
        // A write-protected project offers no choice but leaving: the menu comes back with the
        // chosen value still in the field.
        if (Is_Projekt_Schreibgeschuzt(std::string(path_entry(2)) + "plann") != 0) continue;
        break;
    }
    const int32_t choice = static_cast<int32_t>(std::lround(value));
    // The first four choices map to states 1, 3, 4 and 7. From 5 on the state is the number of a
    // program entry, so choice 5 gives state 9, which Mask looks up with program_entry.
    kalon1.menu_state = choice == 1 ? 1 : choice == 2 ? 3 : choice == 3 ? 4 : choice == 4 ? 7 : choice + 4;
    return Choice::take;
}

void clear_cells(int32_t row, int32_t col, int32_t cols) { Lmfill(row, col, 1, cols, 2); }

struct NameField {
    int32_t row = 0;
    int32_t col = 0;
};
NameField load_name_field(int32_t heading) {
    Eas();
    rdmsk(menu_file(), heading);
    Plnlad(2);
    // The name field's mask has to be read last, since mskpar takes the place of the field from
    // the current mask and the heading would give other values.
    rdmsk(menu_file(), kNameFieldMask);
    return NameField{mskpar(1), mskpar(2) + mskpar(4)};
}

// Menu state 1. Returns done with the position prepared, else menu.
// The description of a new position: Esc leaves to the menu, PgUp goes
// back to the name screen, any other end keeps the lines in "arb0".
enum class Desc { done, menu, back };
Desc new_description() {
    const int32_t code = Dat0e(w.lines);
    if (code == 3) {
        Plnfre(2);
        return Desc::menu;
    }
    if (code == 5) return Desc::back;
    int32_t st = 0;
    Dat0as(unit1(), w.lines, st, 0);
    // Files "arb16" and "arb17" still lying there belong to the position worked on before, and a
    // new position must not take them over.
    for (const char* a : {"arb16", "arb17"}) fsys::unlink(std::string(path_entry(4)) + a);
    kalon1.menu_state = 1;
    return Desc::done;
}

// Menu state 1, from its start or (description_first) from the
// description of the position taken last.
Next new_position(bool description_first, const Text<16>& preset = Text<16>()) {
    // Going back from the description falls into the name screen with w as Mask filled it from
    // compos. Only a fresh start empties the description lines and the number.
    if (description_first) {
        switch (new_description()) {
            case Desc::done: return Next::done;
            case Desc::menu: return Next::menu;
            case Desc::back: break;
        }
    } else {
        mpull.pos_built = 0;
        for (auto& l : w.lines) l = Text<kDescriptionWidth>();
        w.number = 0;
        w.name = preset;
    }
    for (;;) {  // the name screen
        const NameField f = load_name_field(kNewHeadingMask);
        // The first pass runs with flag 1 and only shows the field; the checks below wait for flag
        // 2. After that the states repeat until the position is taken or the user leaves.
        int32_t flag = 1;
        w.result = 1;
        current_type = commal.program_types[0];
        w.type = current_type;
        w.title1 = compos.title1;
        w.title2 = compos.title2;
        compos.type_index = 1;
        enum class At { name, checks, stop, take } at = At::name;
        int32_t code = 0;
        bool again = false;
        while (!again) {
            switch (at) {
                case At::name: {
                    Text<16> res = w.name;
                    Alfein(f.col, f.row, 16, w.name.view(), std::string(80, ' '), code, flag, res);
                    if (code == 3 || code == 5) {
                        Plnfre(2);
                        return Next::menu;
                    }
                    // The name is the first field, so there is none to go back to: leaving at
                    // unchanged edits it again.
                    if (code == 2) break;
                    if (code == 0) {
                        w.name = res;
                        clear_cells(f.row, 35, 35);
                    }
                    at = At::checks;
                    break;
                }
                case At::checks:
                    if (flag == 2) {
                        if (blank(w.name.view()) || has_wildcard(w.name)) {
                            at = At::name;
                            break;
                        }
                        // A local type keeps w.type unchanged, whatever type the search reports.
                        Text<5> type = w.type;
                        w.result = search(1, w.name, w.number, type);
                        if (w.result == possr_in_use || w.result == possr_plan_full) {
                            message(kNameInUseMessage);
                            at = At::name;
                            break;
                        }
                    }
                    if (code == 2 || code == 5) {
                        at = At::name;
                        break;
                    }
                    if (code == 3) {
                        Plnfre(2);
                        return Next::menu;
                    }
                    // End code 0 empties the titles that were taken over from compos, while code 1
                    // goes on with them.
                    if (code == 0) {
                        w.title1 = Text<50>();
                        w.title2 = Text<50>();
                    }
                    at = At::stop;
                    break;
                case At::stop:
                    Endc(flag, code);
                    if (code == 1 || code == 0) at = At::take;
                    else if (code == 2 || code == 5) at = At::name;
                    else if (code == 3) {
                        Plnfre(2);
                        return Next::menu;
                    }
                    break;
                case At::take: {
                    // The end stop can be passed before any search has given a number, so a blank
                    // name or number 0 leads back to the field.
                    if (blank(w.name.view()) || w.result == possr_in_use || w.number == 0) {
                        at = At::name;
                        break;
                    }
                    if (!number_still_free(w.number, w.name)) {
                        message(kNameInUseMessage);
                        w.result = 1;
                        at = At::name;
                        break;
                    }
                    compos.file_flags = Text<20>(std::string(20, '0'));
                    compos.ints.fill(0);
                    compos.reals.fill(0);
                    // Slot 2 is given back before the description opens, so that leaving from
                    // there holds no plan slot.
                    Plnfre(2);
                    compos.number = w.number;
                    compos.name = w.name;
                    compos.title1 = w.title1;
                    compos.title2 = w.title2;
                    compos.type = current_type;
                    compos.file_flags.data()[0] = posfiles.keep_001 == 1 ? '0' : '1';
                    // Comes before write_handover, which would otherwise write the file names of
                    // the position before.
                    name_files(w.number);
                    compos.file1_name = w.files[1];
                    kalon1.input_step = 0;
                    write_handover(false);
                    switch (new_description()) {
                        case Desc::done: return Next::done;
                        case Desc::menu: return Next::menu;
                        // Ends only the inner loop. The outer one draws the name screen anew and
                        // loads slot 2, freed above, again.
                        case Desc::back: again = true; break;
                    }
                    break;
                }
            }
        }
    }
}

// The list button " * " of a name field (17 cells right of the field), in
// the edit pass: a hit clears the cells after the field, sets the mask
// state to 1 and puts "*" into the name, so that the field, edited once
// more, opens the search list. The field's end code stays as it was.
bool list_button_hit(int32_t row, int32_t col) {
    int32_t code = 0, hit = 0;
    Lmtein(col + 17, row, 3, " * ", 1, code, 2, 1, hit);
    if (hit != 1) return false;
    clear_cells(row, 37, 35);
    int32_t one = 1;
    // The output screen asks for this state with Lmgpma(2, 1, ...) and goes on without its end
    // stop when it is 1.
    Lmgpma(1, 1, one);
    w.name = Text<16>("*");
    return true;
}

// The description step of a change or copy; 5 goes back to the screen.
Desc change_description() {
    const int32_t code = Dat0e(w.lines);
    if (code == 3) {
        Plnfre(2);
        // Only a change has claimed the record. For a copy the source was merely read, so there is
        // no claim to give back.
        if (w.copy == 0) release_claim(compos.number);
        return Desc::menu;
    }
    if (code == 5) return Desc::back;
    int32_t st = 0;
    Dat0as(unit1(), w.lines, st, 0);
    kalon1.menu_state = 3;
    return Desc::done;
}

void claim_for_change() {
    const Text<50> me = user_name();
    if (PlanRecord* r = plan_record(w.number)) {
        const std::string_view held(r->data() + 95, 50);
        // A record that starts with a blank or a zero byte is unclaimed and takes this user's
        // name. One held under another name stays as it is and the user gets a message; as nothing
        // is returned, the caller goes on in both cases.
        if (held == me.view() || held[0] == ' ' || held[0] == '\0') {
            std::copy(me.data(), me.data() + 50, r->data() + 95);
        } else {
            Message_LockPosition(handover_hooks().frame);
        }
    }
}

// The working position becomes the current one with its files: the work
// files fetched ("arb1" removed first), the description into "arb0", file
// flags 3 and 7 "0".
void take_position_files() {
    // Has to come first: the fetches work with compos.number, and Dat0 reads the data file whose
    // name is set here.
    take_working_position();
    fetch_first_work_file();
    fetch_work_files();
    int32_t st = 0;
    Dat0(unit1(), w.files[0], w.lines, st, 0);
    Dat0as(unit1(), w.lines, st, 0);
    compos.file_flags.data()[2] = '0';
    compos.file_flags.data()[6] = '0';
}

// Takes the position of the change-or-copy screen; false sends the user
// back to the target field (a copy whose name or number is no longer
// free).
bool take_change_or_copy() {
    if (w.copy == 0) claim_for_change();
    if (w.copy == 1) {
        Text<5> type = w.type;
        int32_t free_number = 0;
        // The end stop can be reached from the name or copy field with end code 1, so the target
        // may not have been checked yet. The disk record is looked at as well, because another run
        // can have stored under that number since the table was loaded.
        if (blank(w.target.view()) || has_wildcard(w.target) ||
            search(1, w.target, free_number, type) != possr_found || free_number == 0 ||
            !number_still_free(free_number, w.target)) {
            message(kCopyInUseMessage);
            return false;
        }
        w.target_number = free_number;
    }
    // For a copy the files are fetched while compos still names the source; only afterwards do
    // number, name and file names change to the target. In the other order the fetch would ask for
    // the files of the still empty target.
    take_position_files();
    if (w.copy == 0) {
        Plnfre(2);
        Plnfre(1);
    } else {
        compos.file_flags.data()[0] = posfiles.keep_001 == 1 ? '0' : '1';
        compos.number = w.target_number;
        compos.name = w.target;
        compos.title1 = Text<50>();
        compos.title2 = Text<50>();
        name_files(w.target_number);
        compos.file1_name = w.files[1];
        // The source's record was only read: slot 1 goes back as well, so
        // that an Esc from the description leaves no slot registered.
        Plnfre(2);
        Plnfre(1);
    }
    kalon1.input_step = 0;
    write_handover(false);
    return true;
}

// The common ends of a field of the change screen: 1 goes to the end stop,
// 2 to the field before, 5 starts the sequence again at the name field.
// True when the code was one of them.
template <class At>
bool field_end(int32_t code, At stop, At before, At& at, bool& restart) {
    // Codes 0 and 3 are not among the common ends: each field handles them itself. At is a
    // template parameter because the enumeration is local to change_or_copy and cannot be named
    // here.
    if (code == 1) at = stop;
    else if (code == 2) at = before;
    else if (code == 5) restart = true;
    else return false;
    return true;
}

// Menu state 3; with `back` the description of the current position.
Next change_or_copy(bool back) {
    // w.copy must still hold its value from the last screen here, since change_description uses it
    // to decide about the claim. It is reset only after the user has come back.
    if (back) {
        switch (change_description()) {
            case Desc::done: return Next::done;
            case Desc::menu: return Next::menu;
            case Desc::back: break;
        }
    }
    w.target = Text<16>();
    w.target_number = 0;
    w.copy = 0;
    current_type = commal.program_types[0];
    // The current position is offered as a preset only when it is of this program's type; after
    // another program's position the field starts empty.
    const bool own = compos.type.view() == current_type.view();
    w.name = own ? compos.name : Text<16>();
    w.number = own ? compos.number : 0;
    w.title1 = compos.title1;
    w.title2 = compos.title2;
    Plnlad(2);
    Plnlad(1);
    if (!blank(w.name.view())) {
        Text<5> type = w.type;
        // compos can name a position that the plan does not hold. Such a preset is dropped, so
        // that number 0 keeps At::take from accepting it.
        if (search(3, w.name, w.number, type) != possr_found) {
            w.name = Text<16>();
            w.number = 0;
        }
    }
    auto to_menu = [] {
        Plnfre(2);
        Plnfre(1);
        return Next::menu;
    };
    // The copy panel with the target name (a copy), or its rows cleared.
    auto draw_panel = [](const int32_t& flag) {
        if (w.copy == 1) {
            rdmsk(menu_file(), kCopyPanelMask);
            Mask0(5, 11, w.name, Text<50>(msktxt(1).view().substr(0, 50)), Text<50>(), Text<50>(), msktxt(2),
                  Text<80>());
            w.target = w.name;
            // res and c are thrown away: the call only shows the field, and the target stays the
            // source's name until the user edits it.
            Text<16> res = w.target;
            int32_t c = 0;
            Alfein(27, 18, 16, w.target.view(), std::string(80, ' '), c, flag, res);
        } else {
            Lmfill(18, 2, 6, 78, 2);
        }
    };
    for (;;) {
        Eas();
        rdmsk(menu_file(), kChangeHeadingMask);
        rdmsk(menu_file(), kNameFieldMask);
        // Read at once, because the copy panel and the messages load other masks later and mskpar
        // would then give their values.
        const int32_t row = mskpar(1), col = mskpar(2) + mskpar(4);
        int32_t flag = 1;
        w.result = 1;
        w.type = current_type;
        // On the display pass (flag 1) the states run name, copy, panel, stop and only draw. On
        // the edit pass panel is left out, and target takes its place when a copy is made.
        enum class At { name, copy, panel, target, stop, take } at = At::name;
        // Where editing goes on after a display pass (the end stop's answer
        // 5 of that pass): the name field, or after it once a name chosen
        // from the search list was found.
        At resume = At::name;
        int32_t code = 0;
        bool restart = false;
        while (!restart) {
            switch (at) {
                case At::name: {
                    Text<16> res = w.name;
                    Alfein(col, row, 16, w.name.view(), std::string(80, ' '), code, flag, res);
                    if (flag == 1) {
                        Lmknop(col + 17, row, 3, " * ", 1, 0);
                        at = At::copy;
                        break;
                    }
                    if (list_button_hit(row, col)) break;
                    if (code == 3 || code == 5) return to_menu();
                    if (code == 2) break;
                    if (code == 0) {
                        w.name = res;
                        clear_cells(row, 37, 35);
                    }
                    if (blank(w.name.view())) break;
                    if (has_wildcard(w.name)) {
                        int32_t nav = 0, number = 0;
                        Text<16> chosen = w.name;
                        mask_hooks().search_list(w.count, chosen, number, w.built, 3, current_type, nav);
                        // Leaving the list with 3 or 5 gives up the whole screen, while 1, 2 and 4
                        // return to the name field with the pattern still in it.
                        if (nav == 3 || nav == 5) return to_menu();
                        if (nav == 1 || nav == 2 || nav == 4) break;
                        w.name = chosen;
                        code = 0;
                        // After a choice from the list the rest is drawn once more. For a change
                        // the order is then copy, panel and stop with flag 1, and the stop jumps
                        // to resume, here the copy field, instead of back to the name.
                        resume = w.copy == 1 ? At::target : At::copy;
                    }
                    Text<5> type = w.type;
                    if (search(3, w.name, w.number, type) != possr_found) {
                        message(kNotFoundMessage);
                        // No display pass follows a failed search, so a field remembered for it
                        // must not linger until the next one.
                        resume = At::name;
                        break;
                    }
                    w.type = type;
                    Plnlad(1);
                    // Flags, numbers and text34 go straight into compos, but titles, name and type
                    // into w. Until the position is taken, compos is therefore a mixture of the
                    // old and the new position.
                    Plrr(w.number, unit1(), compos.file_flags, compos.ints, compos.reals, w.title1, w.title2,
                         compos.text34, w.name, w.type);
                    if (code == 1) at = At::stop;
                    else if (code == 4) at = At::copy;
                    else if (code == 0) {
                        // A confirmed name can belong to another position, so everything below the
                        // name is drawn again; code 4 moves on without that.
                        flag = 1;
                        at = At::copy;
                    }
                    break;
                }
                case At::copy: {
                    if (w.copy == 0) {
                        w.title1 = Text<50>();
                        w.title2 = Text<50>();
                    }
                    mpull.yes_no = 1;
                    float value = static_cast<float>(w.copy), result = value;
                    Numein(38, 16, 2, "I1", value, 1, code, flag, result, 0, 1);
                    // yes_no holds for this one input only; left on, it would also apply to number
                    // fields that follow.
                    mpull.yes_no = 0;
                    // The field leaves its "JA"/"NEIN" list on the screen
                    // (three columns right of it); nothing else lies there.
                    if (flag == 2) Lmfill(15, 40, 4, 12, 2);
                    if (flag == 1) {
                        at = At::panel;
                        break;
                    }
                    if (code == 3) return to_menu();
                    if (field_end(code, At::stop, At::name, at, restart)) break;
                    const int32_t answer = static_cast<int32_t>(std::lround(result));
                    // Redrawn only when the answer differs: going from 0 to 1 brings up the panel
                    // and presets the target with the source's name, going from 1 to 0 clears its
                    // rows.
                    if (code == 0 && answer != w.copy) {
                        // The fields after the switch drawn anew, then on
                        // at the target (a copy) or the end stop.
                        w.copy = answer;
                        if (w.copy == 1) mpull.pos_built = 0;
                        const int32_t display = 1;
                        draw_panel(display);
                    }
                    at = w.copy == 1 ? At::target : At::stop;
                    break;
                }
                case At::panel:
                    draw_panel(flag);
                    at = At::stop;
                    break;
                case At::target: {
                    w.title1 = Text<50>();
                    w.title2 = Text<50>();
                    Text<16> res = w.target;
                    Alfein(27, 18, 16, w.target.view(), std::string(80, ' '), code, flag, res);
                    if (code == 3) return to_menu();
                    if (field_end(code, At::stop, At::copy, at, restart)) break;
                    if (code == 0) {
                        w.target = res;
                        clear_cells(18, 45, 35);
                    }
                    int32_t free_number = 0;
                    Text<5> type = w.type;
                    if (blank(w.target.view()) || has_wildcard(w.target)) break;
                    // In mode 1 possr_found means that a number for the new name came back. It
                    // serves only as a check here; take_change_or_copy searches again and keeps
                    // the number.
                    if (search(1, w.target, free_number, type) != possr_found) {
                        message(kCopyInUseMessage);
                        break;
                    }
                    at = At::stop;
                    break;
                }
                case At::stop: {
                    const bool display = flag == 1;
                    Endc(flag, code);
                    if (display) {
                        at = resume;
                        // A remembered field counts for one display pass only.
                        resume = At::name;
                    } else if (code == 1 || code == 0) at = At::take;
                    else if (code == 2) at = w.copy == 1 ? At::target : At::copy;
                    else if (code == 3) return to_menu();
                    else if (code == 5) at = At::name;
                    break;
                }
                case At::take:
                    if (blank(w.name.view()) || w.number == 0) {
                        at = At::name;
                        break;
                    }
                    if (!take_change_or_copy()) {
                        // The name and copy answers stay, so only the target has to be corrected.
                        at = At::target;
                        break;
                    }
                    switch (change_description()) {
                        case Desc::done: return Next::done;
                        case Desc::menu: return Next::menu;
                        // The screen starts over with w.name and w.copy as they were, since both
                        // are reset only at the start of the function.
                        case Desc::back: restart = true; break;
                    }
                    break;
            }
        }
    }
}

// Menu state 7: the output of a position.
Next output_of_position() {
    const NameField f = load_name_field(kOutputHeadingMask);
    Lmknop(f.col + 17, f.row, 3, " * ", 1, 0);
    // There is no display pass here: with flag 2 from the start the field is edited at once, which
    // is why the list button is drawn beforehand.
    int32_t code = 2, flag = 2;
    current_type = commal.program_types[0];
    const bool own = compos.type.view() == current_type.view();
    w.name = own ? compos.name : Text<16>();
    w.number = own ? compos.number : 0;
    if (!blank(w.name.view())) {
        Text<5> type = current_type;
        if (search(4, w.name, w.number, type) != possr_found) {
            w.name = Text<16>();
            w.number = 0;
        }
    }
    auto to_menu = [] {
        Plnfre(2);
        return Next::menu;
    };
    for (;;) {
        Text<16> res = w.name;
        Alfein(f.col, f.row, 16, w.name.view(), std::string(80, ' '), code, flag, res);
        if (list_button_hit(f.row, f.col)) continue;
        if (code == 3 || code == 5) return to_menu();
        if (code == 2) continue;
        if (code == 0) w.name = res;
        if (blank(w.name.view())) continue;
        if (has_wildcard(w.name)) {
            int32_t nav = 0, number = 0;
            Text<16> chosen = w.name;
            mask_hooks().search_list(w.count, chosen, number, w.built, 7, current_type, nav);
            if (nav == 3) return to_menu();
            // Unlike on the change screen, code 5 from the list returns to the name field; only 3
            // leads to the menu.
            if (nav == 1 || nav == 2 || nav == 4 || nav == 5) continue;
            w.name = chosen;
        }
        Text<5> type = current_type;
        if (search(4, w.name, w.number, type) != possr_found) {
            message(kNotFoundMessage);
            continue;
        }
        w.type = type;
        Plnlad(1);
        Plrr(w.number, unit1(), compos.file_flags, compos.ints, compos.reals, w.title1, w.title2, compos.text34,
             w.name, w.type);
        Plnfre(1);
        // The third file flag decides how the output goes on: with "1" state 7 stays and the
        // function ends in the chain to "OUTQ", otherwise state 5 returns to the caller as done.
        if (compos.file_flags.data()[2] != '1') kalon1.menu_state = 5;
        int32_t state = 0;
        Lmgpma(2, 1, state);
        if (state != 1) {
            for (;;) {
                Endc(flag, code);
                if (code != 4) break;
            }
            if (code == 3) return to_menu();
            if (code == 2 || code == 5) continue;
        }
        break;
    }
    kalon1.navigation = code;
    Easlin();
    // Names the data files as well, which write_handover and the fetches below depend on.
    take_working_position();
    int32_t status = 0;
    Text<50> title;
    Pronsl(unit1(), status, compos.type, title);
    compos.program_title = title;
    int32_t at = 0;
    Posuz(compos.text34.view(), 34, at);
    if (at != 0) compos.text34 = Text<34>();
    Posuz(compos.title2.view(), 37, at);
    if (at != 0) compos.title2 = Text<50>();
    kalon1.input_step = 0;
    write_handover(true);
    Plnfre(2);
    fetch_first_work_file();
    fetch_work_files();
    for (int32_t slot : {3, 16, 17, 18, 19}) comdru.param[static_cast<std::size_t>(slot)] = 1;
    startup_batch.step1 = 1;
    startup_batch.step2 = 1;
    comdru.batch_value[1] = 0;
    if (write_batch_files() != 0) return Next::menu;
    write_batch_files();
    if (kalon1.menu_state == 5 && kalon1.navigation != 3) return Next::done;
    mask_hooks().chain("OUTQ");
    return Next::done;
}

}  // namespace

MaskHooks& mask_hooks() { return hooks_storage(); }
void reset_mask_hooks() { hooks_storage() = make_default_hooks(); }

void hand_over_current_position() {
    // The position already stands in compos, but w can still hold the names of another one, and
    // write_handover reads them from there.
    name_files(compos.number);
    compos.file1_name = w.files[1];
    write_handover(true);
    fetch_first_work_file();
    fetch_work_files();
}

BatchControl held_batch_control() {
    // Starts from the control data held since startup, so whatever is not set below keeps its
    // value.
    BatchControl b = startup_batch;
    b.print_mode = comdru.batch_print_mode;
    // The source counts from 1 and the target from 0: slot 16 of comdru becomes param[15]. The
    // integers keep their index but start at 1, so integer[0] stays as it was at startup.
    for (int32_t i = 1; i <= BatchControl::kParams; ++i)
        b.param[static_cast<std::size_t>(i - 1)] = comdru.param[static_cast<std::size_t>(i)];
    for (std::size_t i = 1; i < BatchControl::kIntegers; ++i) b.integer[i] = comdru.batch_value[i];
    b.position_number = compos.number;
    b.position_name = compos.name;
    b.title1 = compos.title1;
    b.title2 = compos.title2;
    b.data_file = compos.file1_name;
    b.program_file = commal.program_table[0];
    b.text = {comdru.footer[0], comdru.footer[1]};
    b.batch_flag = 0;
    return b;
}

int32_t write_stapcom(BatchControl& batch) {
    const int32_t unit = unit1();
    int32_t flag = 0;
    Openan(unit, flag, 7, "STAPCOM", open_old, form_formatted, access_sequential, 0, 1, 0);
    const int32_t status = Sstapcom(batch, unit);
    // Kept after writing, so that the next held_batch_control builds on what was written last.
    startup_batch = batch;
    return status;
}

void Mask() {
    mpull.pos_built = 0;
    w.name = Text<16>();
    w.title2 = Text<50>();
    menu118(0);
    // Must run before the menu, which overwrites the menu state and the end code that decide here
    // whether a position was left.
    leave_position();
    Eas();

    // Code 5 from a later step skips the menu for one round and opens the description of the
    // current position. back is cleared at the end of the round, so going back further shows the
    // menu.
    bool back = kalon1.navigation == 5 && (kalon1.menu_state == 1 || kalon1.menu_state == 3);
    if (back) {
        w.name = compos.name;
        w.number = compos.number;
        w.title1 = compos.title1;
        w.title2 = compos.title2;
    }
    for (;;) {
        if (!back) {
            if (menu_choice() == Choice::leave) {
                leave_kalon1();
                return;
            }
            // A state that belongs to a program entry needs no position from here; the loop ends
            // and the state itself tells the caller what was chosen.
            if (program_entry(kalon1.menu_state) != nullptr) break;
        }
        Next next = Next::done;
        if (kalon1.menu_state == 1) {
            next = new_position(back);
        } else if (kalon1.menu_state == 3) {
            next = change_or_copy(back);
        } else if (kalon1.menu_state == 4) {
            for (int32_t slot : {16, 17, 18}) comdru.param[static_cast<std::size_t>(slot)] = 1;
            const bool handed_on = mask_hooks().batch_run();
            Plnfre(2);
            next = handed_on ? Next::done : Next::menu;
        } else if (kalon1.menu_state == 7) {
            next = output_of_position();
        }
        back = false;
        if (next == Next::done) break;
    }
    const int32_t s = kalon1.menu_state;
    menu118(s == 1 || s == 2 || s == 3 ? 1 : 0);
}

namespace {

// Ends a command-line run: the screen cleaned up, no chain.
[[noreturn]] void end_command_line_run(int32_t status) {
    Endmsk();
    program_exit(status);
}

// The position the project manager named, opened for a change (menu state
// 3, or 5 for the listing of a batch run).
void open_named_position(const Text<16>& argument) {
    menu118(0);
    w.name = argument;  // the manager passes the name in the DOS code page already
    w.number = 0;
    w.title1 = compos.title1;
    w.title2 = compos.title2;
    Plnlad(1);
    w.type = commal.program_types[0];
    Text<5> type = w.type;
    // The menu state serves as the search mode, 3 for a change or 5 for a listing. On failure the
    // run ends inside this block, since end_command_line_run does not return, so the lines below
    // can rely on a valid number.
    if (search(kalon1.menu_state, w.name, w.number, type) != possr_found || w.number == 0) {
        std::string text(argument.view());
        text += " POSITION NICHT VORHANDEN";
        text.push_back('\0');
        mesbox(text);
        Plnfre(1);
        end_command_line_run(kExitFailure);
    }
    w.type = type;
    Lmtief(25, 27, 43, " " + std::string(w.name.view()));
    Plrr(w.number, unit1(), compos.file_flags, compos.ints, compos.reals, w.title1, w.title2, compos.text34, w.name,
         w.type);
    // Needs slot 1 still loaded, because the claim is written into the plan record there; the slot
    // is given back only after the files are fetched.
    claim_for_change();
    take_position_files();
    Plnfre(1);
    kalon1.input_step = 0;
    write_handover(false);
    menu118(1);
}

}  // namespace

void Modifi(Text<16>& argument) {
    chain_state.command_line_flag = 1;
    // The user has left the input: in a command-line run there is no menu to return to, so the
    // position is released and the program ends.
    if (kalon1.navigation == 3) {
        leave_position();
        end_command_line_run(0);
    }
    if (skd_mqw.batch_flag1 == 1) kalon1.menu_state = 5;
    if (skd_mqw.batch_flag2 != 1) {
        open_named_position(argument);
        return;
    }
    // A new position, which the manager asked for.
    kalon1.menu_state = 1;
    // The marker stands in argument once a new position has been opened. Finding it on a later
    // call means that position is finished, so the run ends instead of asking for another.
    if (argument.view().substr(0, kNewPositionMarker.size()) == kNewPositionMarker) {
        Lbakt(2);
        end_command_line_run(0);
    }
    // Sixteen X stand for no name given, and the name field then starts empty.
    const Text<16> name = argument.view() == std::string(16, 'X') ? Text<16>() : argument;
    argument = Text<16>(kNewPositionMarker);
    menu118(0);
    if (new_position(false, name) != Next::done) {
        Lbakt(2);
        end_command_line_run(0);
    }
    menu118(1);
}

void end_position_run(int32_t status) {
    // leave_position acts only on end code 3, and with input step 0 it does not ask about a
    // temporary save.
    kalon1.navigation = 3;
    kalon1.input_step = 0;
    leave_position();
    end_command_line_run(status);
}

void Mask0(const int32_t& col, const int32_t& row, const Text<16>& name, const Text<50>& title, const Text<50>&,
           const Text<50>&, const Text<80>& label, const Text<80>&) {
    std::string line = " " + std::string(32, '-');
    line.resize(50, ' ');
    Text<50> t = title;
    const int32_t l = std::max(1, Lastnb(34, t));
    // Centres the title on the dashes: with 10 characters from is 12, so it fills offsets 11 to
    // 20. The loop copies one character more, which puts a blank between the title and the dashes
    // after it.
    const int32_t from = 17 - l / 2;
    for (int32_t i = 0; i <= l && from - 1 + i < 50; ++i) {
        if (from - 1 + i >= 0) line[static_cast<std::size_t>(from - 1 + i)] = title.view()[static_cast<std::size_t>(i)];
    }
    Lmphel(row, col, 2, 34, 0);
    Lmprin(17, 18, col, row, 34, std::string_view(line).substr(0, 34), 1);
    // 11 characters of label and 16 of name make up the 27 columns printed below.
    const std::string second = std::string(label.view().substr(0, 11)) + std::string(name.view());
    Lmprin(17, 18, col, row + 1, 27, second, 1);
    Lmphel(row, col, 2, 34, 1);
}

void Listwin(const Text<12>& mask_file, const int32_t& mask, const Text<25>& text, int32_t& counter) {
    if (counter == 3) {
        Lmfill(11, 31, 1, 28, 2);
        return;
    }
    // The caller steps counter: any value but 1, 2 or 3 opens the window and sets it to 1. Values
    // 1 and 2 write the text to row 10 or 11, and 3 clears row 11 again.
    if (counter != 1 && counter != 2) {
        int32_t mode = 1;
        Lmgpma(1, 5, mode);
        Lmfens(5, 19, 8, 42);
        rdmsk(mask_file, mask);
        Lmtief(8, 32, 18, " " + std::string(compos.name.view()));
        counter = 1;
    }
    Lmtief(counter + 9, 32, 27, " " + std::string(text.view()));
}
