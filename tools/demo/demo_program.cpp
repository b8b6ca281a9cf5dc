#include "tools/demo/demo_program.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "framework/project/inialr.h"
#include "framework/project/install.h"
#include "framework/project/pfad.h"
#include "framework/project/posstore.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/rdmsk.h"
#include "Forwin/winsetup.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/mpull.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/shell.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"

namespace {

constexpr std::size_t kNameLen = 20;

std::string utf8(std::string_view dos) { return dos_to_utf8(text_trim_right(dos)); }

void say(const std::string& text) { std::printf("skdstart: %s\n", text.c_str()); }

// A step that failed: the message (unless the step gave it), and the end
// as a failure; the position lock this run took is given back.
int fail(const std::string& text) {
    if (!text.empty()) Error_Message(utf8_to_dos(text));
    release_taken_lock();
    say("abgebrochen");
    return 1;
}

// A new work file "arb1" of one record for a position that has none yet.
bool make_first_work_file(const COMPOS& p) {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_dos("arb1", OpenStatus::Unknown, Form::Unformatted, Access::Sequential, 0, f) != iostat::ok)
        return false;
    RecordBuilder r;
    r.put_text(p.name.view()).put_i32(1);
    const int32_t written = f->write_record(r.view());
    const int32_t closed = f->close();
    if (written != iostat::ok || closed != iostat::ok) return false;
    mark_work_file_made(1);
    return true;
}

// The program header: the thermal programs' number and title; the version
// comes from "versv", which switches position locking on.
ProgramHeader header() {
    ProgramHeader h;
    h.program_number = Text<5>("Q.407");
    h.title = Text<50>(utf8_to_dos("WÄRMESCHUTZNACHWEIS WSVO '95"));
    h.program_table[0] = Text<12>("SKDSTART.EXE");
    h.date = Text<10>("21.12.1992");
    h.program_types.fill(Text<5>("Q.407"));
    h.long_name_flag = 2;
    return h;
}

// The values as the box and the terminal show them.
std::string shown_values(const DemoValues& v) {
    char number[64];
    std::snprintf(number, sizeof number, "Dicke %.3f m, Position %.0f", static_cast<double>(v.thickness),
                  static_cast<double>(v.position));
    return "Bezeichnung \"" + v.name + "\", " + number;
}

// One field of the demo mask: 0 the text, 1 the number, 2 the position.
void demo_field(int32_t i, int32_t flag, int32_t& end, DemoValues& v, Text<kNameLen>& name) {
    constexpr int32_t col = 28;
    float none = 0.0f;
    Text<80> unused;
    switch (i) {
        case 0: {
            const int32_t row = 6, len = kNameLen;
            Text<kNameLen> result;
            Fne(col, row, len, name, none, "S", none, name, end, flag, none, result);
            // Taken when the field is left forward (Enter, Tab, PgDn,
            // Down); a field passed over by a click gives its start text.
            if (flag != 1 && (end == 0 || end == 1 || end == 4)) name = result;
            break;
        }
        case 1: {
            const int32_t row = 8, len = 4;
            Fne(col, row, len, "F8.3", v.thickness, "N", v.thickness, "", end, flag, v.thickness, unused);
            break;
        }
        case 2: {
            // A position field: "L" opens the position choice list.
            const int32_t row = 10, len = 4;
            mpull.position_list = 1;
            Fne(col, row, len, "F5.0", v.position, "N", v.position, "", end, flag, v.position, unused);
            mpull.position_list = 0;
            break;
        }
        default: break;
    }
}

}  // namespace

void demo_mask(DemoValues& values) {
    const DemoValues start = values;
    constexpr int32_t fields = 3;
    constexpr int32_t bcol = 28, brow = 12, blen = 14, hot = 2, draw = 1, test = 2, one = 1;
    const std::string button = utf8_to_dos(" Zurücksetzen ");
    for (;;) {
        Text<kNameLen> name(utf8_to_dos(values.name));
        rdmsk(Text<12>("DEMO.MSK"), 1);
        int32_t eflag = 1, end = 0, code = 0, hit = 0;
        Endc(eflag, end);
        for (int32_t i = 0; i < fields; ++i) demo_field(i, 1, end, values, name);
        Lmtein(bcol, brow, blen, button, hot, code, draw, one, hit);
        int32_t i = 0;
        bool again = false;
        while (!again) {
            if (i == fields) {
                Lmtein(bcol, brow, blen, button, hot, code, test, one, hit);
                if (hit == 1) {
                    // The button puts the start values back.
                    skd_mqw.mask_state = 1;
                    values = start;
                    again = true;
                    break;
                }
                Endc(eflag, end);
                if (end == 3) {
                    values.name = dos_to_utf8(name.trimmed());
                    return;
                }
                if (end == 0 || end == 1) {
                    values.name = dos_to_utf8(name.trimmed());
                    shell().message_box("Vorführung", "Die Maske wurde übernommen: " + shown_values(values) + ".",
                                        BoxKind::ok, BoxIcon::information);
                    again = true;
                    break;
                }
                i = end == 2 ? fields - 1 : 0;
                continue;
            }
            demo_field(i, 2, end, values, name);
            values.name = dos_to_utf8(name.trimmed());
            switch (end) {
                case 0:
                case 4: ++i; break;
                case 2: i = std::max(0, i - 1); break;
                case 3:
                    return;
                default:
                    // PgDn, PgUp: to the closing button.
                    i = fields;
                    break;
            }
        }
    }
}


int skdstart_program(bool with_mask) {
    install_enter_from_environment();

    const ProgramHeader h = header();
    Inialr(h);
    say("Start-up: " + utf8(commal.title.view()) + "  V" + utf8(commal.version.view()) + " vom " +
        utf8(commal.date.view()));
    say("Projekt: " + std::string(path_entry(2)) +
        (skd_pos.on(plan_locking) ? "  (Positionssperre eingeschaltet)" : "  (ohne Positionssperre)"));
    say("Fußzeile: " + utf8(text_trim_right(comdru.footer[0].view()).substr(
                           comdru.footer[0].view().find_first_not_of(' ') == std::string_view::npos
                               ? 0
                               : comdru.footer[0].view().find_first_not_of(' '))));

    // The position from the hand-over file.
    COMPOS& p = compos;
    Pllir(unit_handover, p.name, p.number, p.handed_on, p.file_flags, p.ints, p.reals, p.title1, p.title2, p.text34,
          p.file1_name, p.type, p.version, p.program_title, p.names14, p.type_index, p.project_path_len,
          p.project_path, p.position_path_len, p.position_path, p.line20_len, p.line20);
    p.program_number = commal.program_number;
    p.version = commal.version;
    say("Position " + std::to_string(p.number) + " \"" + utf8(p.name.view()) + "\" übernommen (" +
        utf8(p.type.view()) + ")");

    // The first work file: data file 001 when the position has one (a fetch
    // that fails ends the program in Ldatena), else a new work file of one
    // record.
    int32_t status = 0;
    Ldatena(status);
    if (status == datu_missing) {
        if (!make_first_work_file(p)) return fail("Die neue Arbeitsdatei arb1 kann nicht angelegt werden.");
        say("Neue Arbeitsdatei arb1 angelegt");
    } else {
        say("Datendatei 001 nach arb1 geholt");
    }
    if (with_mask) {
        DemoValues values;
        demo_mask(values);
        say("Maske verlassen: " + shown_values(values));
    }
    Description lines;
    lines[0] = Text<kDescriptionWidth>(utf8_to_dos("Probestart auf der Position " + utf8(p.name.view())));
    lines[1] = Text<kDescriptionWidth>(utf8_to_dos("Wärmeschutznachweis nach WSVO '95"));
    Dat0as(unit_outputs, lines, status, 0);
    if (status != 0)
        return fail("Die Positionsbeschreibung arb0 kann nicht geschrieben werden (Status " + std::to_string(status) +
                    "). Die Position wird nicht gespeichert.");

    posfiles.program_types = h.program_types;
    Pabspr(status);
    if (status != store_ok) {
        // The store has said why.
        say("Die Position wurde nicht gespeichert (Status " + std::to_string(status) + ")");
        return fail("");
    }
    say("Position gespeichert");
    if (const int32_t io = handover_write(unit_handover, p, 2); io != 0)
        return fail("Die Übergabedatei arbi kann nicht geschrieben werden (Status " + std::to_string(io) +
                    "). Die Position ist gespeichert, aber nicht zurückgegeben.");
    say("Position zurückgegeben; weiter mit ENDE");
    Endmsk();
    Chai30("ENDE");
}
