/*
 * Runs one session, from the start-up to the program that follows. Kalo1 loops on
 * kalon1.menu_state as it stands after Mask or Modifi: the input and its store lead back to the
 * menu, while the listing, the other programs and a change stored in a run started on a position
 * leave the loop. kalon1.navigation tells how the input ended and so whether Pabspr stores it. The
 * save hook ippa writes the input to the work file before it stores the position, and opens and
 * closes the unit within the one call.
 */
#include "programs/kalon1/kalo1.h"

#include "framework/files/openan.h"
#include "framework/files/units.h"
#include "framework/project/handover.h"
#include "framework/project/posfiles.h"
#include "framework/project/posstore.h"
#include "framework/project/progentry.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/codepage.h"
#include "programs/thermal/workfile.h"

#include "Forwin/winsetup.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/project/chaining.h"
#include "framework/project/plan.h"
#include "framework/screen/lmstat.h"
#include "incl/kalon1.h"
#include "programs/kalon1/kaloe.h"
#include "programs/thermal_screen/kaloi.h"
#include "programs/kalon1/mask.h"
#include "programs/thermal/ttkonv.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/program_header.h"
#include "Forwin/menu.h"
#include "platform/qwin/shell.h"

// Fields not set here keep the values of the header the thermal programs share.
ProgramHeader kalon1_header() {
    ProgramHeader h = thermal_program_header();
    h.program_table[0] = Text<12>("KALON1.EXE");
    h.program_table[1] = Text<12>("KALON2.EXE");
    h.version = Text<5>("4.50a");
    for (Text<5>& t : h.program_types) t = Text<5>("Q.407");
    return h;
}

Kalon1Call kalon1_call(const std::vector<std::string>& args) {
    Kalon1Call c;
    // The program's name counts too, so two elements mean one argument. "HAUS1" gives length 5 and
    // itself as position; of 40 characters 30 are kept and the first 16 form the position. An
    // empty argument is still a call, with length 0.
    if (args.size() != 2) return c;
    c.called = 1;
    const std::string_view a = std::string_view(args[1]).substr(0, 30);
    c.argument = Text<30>(a);
    c.length = static_cast<int32_t>(a.size());
    if (c.length >= 1) c.position = Text<16>(a.substr(0, 16));
    return c;
}

void register_kalon1_entries() {
    register_program_entry(9, " Datenbank                 9");
    // In UTF-8 the umlaut takes two bytes, in the DOS code page one, so the conversion keeps the
    // number in columns 27 and 28.
    register_program_entry(10, utf8_to_dos(" Wärmebedarfsausweis      10"));
}

int32_t kalon1_work_unit() { return commal.unit[0]; }

void ippa() {
    // The destructor clears the marker however the function is left, also by an exception.
    struct MarkerOff {
        ~MarkerOff() { compos.temp_save_marker = 0; }
    } off;
    compos.temp_save_marker = 1;
    // The record keeps the step the input had reached.
    compos.temp_save_step = static_cast<int16_t>(kalon1.input_step);
    int32_t status = 0;
    const int32_t unit = kalon1_work_unit();
    int32_t flag = 0;
    Openan(unit, flag, 4, "arb1", open_unknown, form_unformatted, access_sequential, 0, 4, 0);
    Klns(unit, status);
    // The work file is closed before Pabspr runs, so the store finds it completely written.
    close_unit(unit);
    // The store writes back only the work files this run made.
    mark_work_file_made(1);
    status = 0;
    Pabspr(status);
}

int32_t open_temporary_save_dialog() {
    return TemporarySpeichernDlg(handover_hooks().frame, 0) != 0 ? 1 : 0;
}

bool kalon1_listing() {
    int32_t unit = 10, status = 0;
    Zeilzn(12, 1, unit, 1, " ");
    Zeilzn(5, -1, unit, 1, " ");
    compos.ints[0] = 0;  // the position's counter of numbered output files
    Text<14> name;
    Posnsr(compos.number, 3, name);
    int32_t flag = 0;
    Openan(unit, flag, 14, text_trim_right(name.view()), open_unknown, form_formatted, access_sequential, 0, 2, 0);
    Eas();
    int32_t counter = 0;
    Listwin(Text<12>("KLNMAS.MSK"), 250, Text<25>("      Eingabedaten       "), counter);
    counter = 2;
    Listwin(Text<12>("KLNMAS.MSK"), 250, Text<25>("      Formatierung       "), counter);
    Kaloi(0, status);
    // The listing's unit is closed before the message, since the caller may go back to the menu
    // and open it again.
    if (status == kKaloiRefused) {
        close_unit(unit);
        Kpmeld(kMsgWorkFileRefused);
        return false;
    }
    int32_t none = 0;
    Zeilzn(2, 0, none, 1, " ");
    close_unit(unit);
    return true;
}

void Kalo1() {
    const Kalon1Call call = kalon1_call([] {
        // kalon1_call counts the program's name, so one is put before the arguments.
        std::vector<std::string> a{"kalon1"};
        const auto& args = program_arguments();
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }());
    Inialr(kalon1_header());
    Ttest();
    kalon1.navigation = 0;
    register_kalon1_entries();

    std::string next;
    int32_t io = 0;
    Text<16> argument = call.position;
    for (;;) {
        if (call.called == 1) {
            kalon1.menu_state = 3;
            Modifi(argument);
        } else {
            Mask();
        }
        const int32_t state = kalon1.menu_state;
        if (state == 1 || state == 3) {
            io = 0;
            Kaloe(io);
            const int32_t n = kalon1.navigation;
            // A work file the loader refuses: the menu again, or the end of
            // a start on the position as a failure.
            if (n == 3 && io != 0 && call.called == 1) end_position_run(kExitFailure);
            // These endings skip the store. Navigation 2 does so in state 1 only; in state 3 it
            // goes on to Pabspr.
            if (n == 3 || n == 5 || (state == 1 && n == 2)) continue;
            io = 0;
            Pabspr(io);
            // One stored change a start on a named position: the manager
            // comes to the front.
            if (call.called == 1 && state == 3) break;
            continue;
        }
        if (state == 5) {
            if (!kalon1_listing()) {
                if (call.called == 1) end_position_run(kExitFailure);
                continue;
            }
            next = "OUTQ.EXE";
            break;
        }
        if (state == 9) {
            next = "KMP.EXE";
            break;
        }
        // State 10 bypasses the chain: the program is started here and the result of the start
        // becomes the exit status. Any state not tested in the loop shows the menu again.
        if (state == 10) {
            Endmsk();
            // A start that fails has been reported; it is no success.
            program_exit(Run_Next_Windows_Program("KALO.EXE") == 0 ? 0 : kExitFailure);
        }
    }
    // The screen is ended before the chain. next is still empty after a stored change of a run
    // started on a position.
    Endmsk();
    Chai30(next);
}
