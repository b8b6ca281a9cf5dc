// What the start-up headers of the thermal programs (KALON1, KALON2) share:
// the print values, the program number, the title, the action word, the
// date and the two mode values. Each program adds its program table, types
// and version.
#pragma once

#include "framework/project/inialr.h"
#include "platform/win/codepage.h"

inline ProgramHeader thermal_program_header() {
    ProgramHeader h;
    h.print_a = 16;
    h.list_unit = 10;
    h.print_b = 0;
    h.print_c = 0;
    h.print_d = 16;
    h.program_number = Text<5>("Q.407");
    h.title = Text<50>(utf8_to_dos("WÄRMESCHUTZNACHWEIS WSVO '95"));
    h.action_length = 7;
    h.action_word = Text<7>("RECHNEN");
    h.date = Text<10>("21.12.1992");
    h.start_mode = 0;
    h.long_name_flag = 2;
    return h;
}
