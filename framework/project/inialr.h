// Program start-up. Inialr is the first routine every main program calls:
// it takes the program header, sets the program-wide values (commal), the
// print unit's start values (comdru), finds the current project, reads or
// writes the program's version record, reads the batch state, builds the
// window title, runs the window and screen set-up, reads the print
// configuration and the footer lines, and decides whether position locking
// is on (only when version and date came from "versv").
//
// Files of the start-up:
//  - "versv" (path-table entry 1): direct access, records of 15 bytes:
//    version (5 characters) and date (10);
//  - "pronamew" (path-table entry 4): direct access, records of 58 bytes:
//    program file name (12), short name (12), long name (30), 4 bytes not
//    read;
//  - "skeldrz.ini" (config_file_path): section "Bueroname" with
//    "PrintVersionsBuchstabe" (default "NEIN": the version letter is
//    blanked) and the footer lines "Fuss1" (default "Brelmark
//    Programmsysteme GmbH"), "Fuss2" and "Fuss3".
// The record of a program in "versv" and "pronamew" is the number in
// columns 3 to 5 of its program number minus 64 ("Q.407": 343). A program
// number that gives no record (not digits, or 64 and below) is reported
// like a file that cannot be used and ends the program.
//
// Every failure of the start-up ends the program with kExitFailure: no
// project, resolution class -1, another instance running, and a file that
// cannot be opened, read or written.
//
// The unit also holds the small text routines of the framework.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/project/batch.h"
#include "platform/win/text.h"

// Record lengths and names of the start-up's files.
inline constexpr int32_t kVersionRecordLen = 15;
inline constexpr int32_t kProgramNameRecordLen = 58;
inline constexpr std::string_view kVersionFile = "versv";
inline constexpr std::string_view kProgramNameFile = "pronamew";
inline constexpr std::string_view kFooterDefault = "Brelmark Programmsysteme GmbH";

// The program header: the arguments of Inialr in their order.
struct ProgramHeader {
    int32_t print_a = 16;                  // print setting A
    int32_t list_unit = 10;                // the default list unit
    int32_t print_b = 0;
    int32_t print_c = 0;
    int32_t print_d = 16;
    Text<5> program_number;
    std::array<Text<12>, 6> program_table;
    Text<50> title;
    int32_t action_length = 7;
    Text<7> action_word{"RECHNEN"};        // the manager's state file
    Text<5> version;                       // blank: version and date come from "versv"
    Text<10> date;
    std::array<Text<5>, 5> program_types;
    int32_t start_mode = 0;                // 1 no versv / batch state / program table, 2 no "steuern"
    int32_t long_name_flag = 0;            // > 0: the title becomes the long name
};

// The start-up. Steps in their order: plan flag 5 for "Q.526" and "Q.731";
// batch progress cleared; program-wide values and print start values; the
// project (Pfadx); locking off; the version letter; the version record
// (start mode not 1 and a program number: written when the header has a
// version, else read, which switches locking on); the batch state
// ("stapcom", and unless start mode 2 "steuern" and "LPOSN"); the program
// table; the long name; the window title; the window set-up (resolution
// class -1 ends the program after Endmsk); the plan table; the screen
// set-up; "BCONF" into the print parameters; the footer lines; the header
// texts; the status line; menu items 109 to 111 greyed when locking is off.
void Inialr(const ProgramHeader& header);

// The values of "stapcom" as the start-up read them (kept for the run).
extern BatchControl startup_batch;

// The record of a program number: columns 3 to 5 as "(i3.3)" minus 64; 0
// when they are not digits or the result is below 1.
int32_t program_record(const Text<5>& program_number);

// Opens "pronamew" (old, unformatted, direct, 58 bytes, path-table entry 4;
// a missing file ends the program through Openan), reads the long name with
// Pronl and closes the unit.
void Pronsl(const int32_t& unit, int32_t& status, const Text<5>& program_number, Text<50>& long_name);
// Reads the record of the program number on the open unit and copies its 30
// characters of long name into the first 30 of long_name. status: 0; 1
// when the program number gives no record (nothing read); the I/O status
// when the record cannot be read (long_name unchanged).
void Pronl(const int32_t& unit, int32_t& status, const Text<5>& program_number, Text<50>& long_name);
// The long name of any program number: opens "pronamew" quietly itself;
// when it is missing, or the record cannot be read, the name is blank and
// status nonzero.
void Prbezl(const int32_t& unit, const Text<5>& program_number, Text<30>& long_name, int32_t& status);

// Text routines (positions count from 1; n is cut to the text's size).
// Position of the last of the first n characters that is neither blank nor
// NUL, at least 1; when that is position 1 and it holds a character below
// the blank, it becomes a blank.
int32_t Lastnb(const int32_t& n, std::span<char> text);
// Position of the last of the first n characters that is not "."; 1 when
// all are.
int32_t Lastnp(const int32_t& n, std::string_view text);
// Number of characters before the first one below the blank; n when none.
int32_t Lennul(const int32_t& n, std::string_view text);
// True when the reals differ by less than 0.0001.
bool Releq(const float& a, const float& b);
// Position of the first c among the first n characters; 0 when absent.
int32_t Indchr(const int32_t& n, std::string_view text, const char& c);
// Reloads the plan table (Plnrld) and keeps its status (plnakt_status).
void Plnakt();
int32_t plnakt_status();

template <std::size_t N>
int32_t Lastnb(const int32_t& n, Text<N>& text) {
    return Lastnb(n, std::span<char>(text.data(), N));
}
