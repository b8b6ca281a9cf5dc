#include "programs/kalon3/kalon3.h"

#include "Forwin/winsetup.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "platform/qwin/shell.h"
#include "platform/win/codepage.h"
#include "programs/kalon3/kln_fb.h"

namespace {

constexpr std::string_view kProgramFile = "KALON3.EXE";
constexpr std::string_view kPrintListName = "druck.lst";
// The integer of hand-over line 12, as KALON2 writes it too.
constexpr int32_t kHandoverInteger = 80;
// The hand-over's folder line: the program folder.
constexpr int32_t kHandoverPath = 1;

Text<50> title() { return Text<50>(utf8_to_dos("Formblätter")); }

}  // namespace

ProgramHeader kalon3_header() {
    // The header's defaults are the suite's: print values 16, 10, 0, 0, 16
    // and the action word "RECHNEN" of length 7.
    ProgramHeader h;
    h.program_number = Text<5>("Q.407");
    h.title = title();
    h.date = Text<10>("14.02.1995");
    // The program table, the program types and the version stay blank: the
    // version and the date then come from "versv".
    h.start_mode = 0;
    // Not above 0: the title given here stays.
    h.long_name_flag = -2;
    return h;
}

void kalon3_after_startup(const ProgramHeader& header) {
    commal.title = title();
    compos.program_title = title();
    compos.position_path = Text<80>(kProgramFile);
    compos.position_path_len = static_cast<int32_t>(kProgramFile.size());
    compos.names14[0] = Text<14>(kPrintListName);
    compos.program_number = header.program_number;
    compos.type_index = kHandoverInteger;
}

void kalon3_handover() {
    if (handover_write(unit_handover, compos, kHandoverPath) != 0) {
        shell().message_box("Fehler", "Die Übergabedatei arbi kann nicht geschrieben werden.", BoxKind::ok,
                            BoxIcon::error);
        program_exit(kExitFailure);
    }
}

void Kalon3() {
    const ProgramHeader header = kalon3_header();
    Inialr(header);
    kalon3_after_startup(header);
    kalon3_handover();
    Kln_fb();
    Endmsk();
    Chai30("KALON1.EXE");
}
