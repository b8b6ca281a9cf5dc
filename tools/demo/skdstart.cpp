// skdstart: one whole start of a program of the suite, without a window.
// The project manager starts it in the work folder of an installation, after
// writing the hand-over file for a position. It runs the start-up on the
// current project, takes the position over, fetches its first data file,
// writes the position's description, stores the position, hands it back and
// ends with the chain "ENDE" (the project manager comes to the front). Each
// step is told on the terminal.
//
// Exit status: 0 when the position was stored and handed back; 1 when the
// start-up, the take-over, the fetch of data file 001, the description, the
// store or the hand-back failed (the message says why). A run that ends on
// a failure gives back the position lock it took.
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "framework/project/inialr.h"
#include "framework/project/install.h"
#include "framework/project/pfad.h"
#include "framework/project/posstore.h"
#include "framework/project/program_hooks.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "Forwin/winsetup.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/terminal_shell.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"
#include "tools/tool_entry.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) try {
    install_program_hooks();
    static TerminalShell terminal;
    set_shell(&terminal);
    install_enter_from_environment();
    set_program_arguments(std::vector<std::string>(argv + 1, argv + argc));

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
    Chai30("ENDE");
} catch (...) {
    return tool_failure("skdstart");
}
