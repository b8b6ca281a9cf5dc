#include "programs/kalon1/kalo1.h"

#include "framework/files/openan.h"
#include "framework/files/units.h"
#include "framework/project/handover.h"
#include "framework/project/posstore.h"
#include "framework/project/progentry.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/codepage.h"
#include "programs/thermal/workfile.h"

ProgramHeader kalon1_header() {
    ProgramHeader h;
    h.print_a = 16;
    h.list_unit = 10;
    h.print_b = 0;
    h.print_c = 0;
    h.print_d = 16;
    h.program_number = Text<5>("Q.407");
    h.program_table[0] = Text<12>("KALON1.EXE");
    h.program_table[1] = Text<12>("KALON2.EXE");
    h.title = Text<50>(utf8_to_dos("WÄRMESCHUTZNACHWEIS WSVO '95"));
    h.action_length = 7;
    h.action_word = Text<7>("RECHNEN");
    h.version = Text<5>("4.50a");
    h.date = Text<10>("21.12.1992");
    for (Text<5>& t : h.program_types) t = Text<5>("Q.407");
    h.start_mode = 0;
    h.long_name_flag = 2;
    return h;
}

Kalon1Call kalon1_call(const std::vector<std::string>& args) {
    Kalon1Call c;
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
    register_program_entry(10, utf8_to_dos(" Wärmebedarfsausweis      10"));
}

int32_t kalon1_work_unit() { return commal.unit[0]; }

void ippa() {
    struct MarkerOff {
        ~MarkerOff() { compos.temp_save_marker = 0; }
    } off;
    compos.temp_save_marker = 1;
    int32_t status = 0;
    const int32_t unit = kalon1_work_unit();
    int32_t flag = 0;
    Openan(unit, flag, 4, "arb1", open_unknown, form_unformatted, access_sequential, 0, 4, 0);
    Klns(unit, status);
    close_unit(unit);
    status = 0;
    Pabspr(status);
}

int32_t open_temporary_save_dialog() {
    return TemporarySpeichernDlg(handover_hooks().frame, 0) != 0 ? 1 : 0;
}
