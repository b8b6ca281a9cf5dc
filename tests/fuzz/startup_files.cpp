// Arbitrary bytes as one of the files the start-up and the project routines
// read. Byte 0 chooses the file and its reader, byte 1 is a parameter of the
// reader (a program number, a project number), the rest is the file; every
// other file of the scratch installation is as a fresh installation has it.
//
//   0 "RECHNEN"       Pfadx, Pfadkl: either the plan folder is found (the
//                     plan file is then there), or the program ends as a
//                     failure; with an odd parameter project 1 has no plan
//                     file, so that the search finds nothing
//   1 "versv"         the whole start-up Inialr of program "Q.nnn" (nnn = 65
//                     + parameter, so that the parameter picks the record):
//                     it reads the version record, or ends as a failure
//   2 "pronamew"      Pronsl and Prbezl: the long name is the record's, or
//                     unchanged (blank for Prbezl) with a status
//   3 "stapcom"       Lstapcom, written back by Sstapcom
//   4 "STEUERN"       Lsteun, written back by Ssteun
//   5 "LPOSN"         Lposnr, written back by Lposnw
//   6 "BCONF"         Lbconf, written back by Sbconf, and Inimsk
//   7 "cpr00000.000"  Chaipf: a project folder of at most 40 characters
//   8 "NAMPR.TXT"     prjsetz of project 1 + parameter % 80: line 1 becomes
//                     its plan folder; a second prjsetz changes nothing
//   9 "$.NAM"         prjnamp and prjnamw of project 1
// A file that is written back is read and written until it stays as it is:
// the second and the third file written are equal byte for byte (the first
// may differ where the writer cannot hold a value, e.g. a negative number
// written as "*"). A reader that ends the program does so as a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "Forwin/winsetup.h"
#include "framework/files/openan.h"
#include "framework/files/print.h"
#include "framework/project/batch.h"
#include "framework/project/chaining.h"
#include "framework/project/inialr.h"
#include "framework/project/pfad.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using fuzzing::put_file;

constexpr int32_t kUnit = 1;
constexpr int32_t kSpare = 10;

// The files of a fresh installation that the readers below need.
constexpr std::string_view kStapcom =
    "3\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
    "0\r\n0\r\n0\r\n12\r\n101\r\n102\r\n103\r\n104\r\n0\r\n  0.000\r\n  0.000\r\n  0.000\r\nPOS-A\r\n"
    "KALON1.EXE\r\nTitel eins\r\nTitel zwei\r\n\r\n\r\n105\r\n106\r\n107\r\n108\r\n";
constexpr std::string_view kSteuern = "10\r\n2\r\n3\r\n4\r\n5\r\n";
constexpr std::string_view kLposn = "7\r\nPOS-B\r\nTitel B\r\nTitel B2\r\nQ.407\r\n";
constexpr std::string_view kBconf =
    "1\r\n28.0 21.0\r\n0 349 639 0\r\n   0.729\r\n1 24 79 1 25 80\r\n1\r\n66\r\n1.0 1.0\r\n72\r\n0\r\n0\r\n"
    "0 0 0\r\n0 0 0\r\n2 2 0 0 0 0\r\n0 0 0 0 0\r\n0 0 0\r\n0\r\n0 0 0 0 0\r\n"
    "0 7 1 0 15 1 0 7 8 15 0 15 1 14 2 4 0 7 4\r\n   1\r\n0 0 0 0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
    "0 0 0 1 1 0 0 0 0 0\r\n0\r\n320 175\r\n0\r\n0\r\n0\r\n";

void fresh_installation() {
    put_file(fuzzing::work_folder() / "RECHNEN", fuzzing::state_file());
    put_file(fuzzing::plan_folder() / "PLANN", std::string(800, ' '));
    put_file(fuzzing::plan_folder() / "STEUERN", kSteuern);
    put_file(fuzzing::plan_folder() / "LPOSN", kLposn);
    put_file(fuzzing::program_folder() / "stapcom", kStapcom);
    put_file(fuzzing::work_folder() / "BCONF", kBconf);
}

// The program ends as a failure and has said why.
void ended_as_failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramExit& e) {
        if (e.code == 0) std::abort();
        if (fuzzing::omni().calls().empty() && fuzzing::headless().events().empty()) std::abort();
    }
}

bool exists_linux(std::string_view dos) {
    const DosPathResult m = dos_map(dos);
    std::error_code ec;
    return m.ok && fs::is_regular_file(m.path, ec);
}

// Reads with read, writes with write, three times: the second and the third
// file written are equal.
void settles(const fs::path& file, const std::function<void()>& read, const std::function<void()>& write) {
    std::string written[3];
    for (std::string& w : written) {
        read();
        write();
        if (find_unit(kUnit) != nullptr) std::abort();  // a unit left open
        w = fuzzing::file_bytes(file);
    }
    if (written[1] != written[2]) std::abort();
}

void open_on(std::string_view name, int32_t path, int32_t status) {
    int32_t flag = 0;
    Openan(kUnit, flag, static_cast<int32_t>(name.size()), name, status, form_formatted, access_sequential, 0, path,
           kSpare);
    if (flag != 0) std::abort();
}

// Record n + 1 of a direct-access file of records of length bytes: the last
// one padded with zero bytes; empty beyond the end.
std::string record(std::string_view file, uint8_t n, std::size_t length) {
    const std::size_t at = static_cast<std::size_t>(n) * length;
    if (at >= file.size()) return {};
    std::string r(file.substr(at, length));
    r.resize(length, '\0');
    return r;
}

Text<5> program_number(uint8_t parameter) {
    const std::string n = std::to_string(65 + parameter);
    return Text<5>("Q." + std::string(3 - n.size(), '0') + n);
}

void state_file(uint8_t parameter, std::string_view bytes) {
    put_file(fuzzing::work_folder() / "RECHNEN", bytes);
    if (parameter % 2 != 0) fs::remove(fuzzing::plan_folder() / "PLANN");
    ended_as_failure([] {
        int32_t status = 4711;
        Pfadx(kUnit, status, 7, "RECHNEN");
        if (status != 0) std::abort();
        if (!exists_linux(std::string(path_entry(2)) + "PLANN")) std::abort();  // no plan file where entry 2 says
        for (int32_t i = 1; i <= 10; ++i)
            if (path_entry(i).size() > 80) std::abort();
        status = open_quiet;
        Pfadkl(kUnit, status, 7, "RECHNEN");
        if (find_unit(kUnit) != nullptr) std::abort();
    });
}

void version_file(uint8_t parameter, std::string_view bytes) {
    put_file(fuzzing::program_folder() / "versv", bytes);
    ProgramHeader h;
    h.program_number = program_number(parameter);
    h.title = Text<50>("FUZZ");
    ended_as_failure([&] {
        Inialr(h);
        const std::string rec = record(bytes, parameter, 15);
        if (rec.empty()) std::abort();  // a version from a record the file does not hold
        if (commal.version.view() != rec.substr(0, 5) || commal.date.view() != rec.substr(5, 10)) std::abort();
        if (!skd_pos.on(plan_locking)) std::abort();
    });
}

void program_names(uint8_t parameter, std::string_view bytes) {
    put_file(fuzzing::work_folder() / "pronamew", bytes);
    const Text<5> number = program_number(parameter);
    const std::string rec = record(bytes, parameter, 58);
    Text<50> long_name("VORHER");
    int32_t status = 4711;
    if (fuzzing::ends_program([&] { Pronsl(unit_program_names, status, number, long_name); })) std::abort();
    if ((status == 0) == rec.empty()) std::abort();
    if (status == 0 ? long_name.slice(1, 30) != rec.substr(24, 30) : !(long_name == Text<50>("VORHER"))) std::abort();
    Text<30> name("VORHER");
    Prbezl(unit_program_names, number, name, status);
    if ((status == 0) == rec.empty()) std::abort();
    if (status == 0 ? name.view() != rec.substr(24, 30) : !name.blank()) std::abort();
    if (find_unit(unit_program_names) != nullptr) std::abort();
}

void batch_control(std::string_view bytes) {
    put_file(fuzzing::program_folder() / "stapcom", bytes);
    BatchControl b;
    settles(
        fuzzing::program_folder() / "stapcom",
        [&] {
            b = BatchControl{};
            open_on("stapcom", 1, open_old);
            (void)Lstapcom(b, kUnit);
        },
        [&] {
            open_on("stapcom", 1, open_old);
            if (Sstapcom(b, kUnit) != 0) std::abort();
        });
}

void control_file(std::string_view bytes) {
    put_file(fuzzing::plan_folder() / "STEUERN", bytes);
    int32_t a[5]{};
    settles(
        fuzzing::plan_folder() / "STEUERN",
        [&] {
            for (int32_t& v : a) v = 0;
            open_on("steuern", 2, open_old);
            (void)Lsteun(a[0], a[1], a[2], a[3], a[4], kUnit);
            int32_t flag = 0;
            Closan(kUnit, flag);
        },
        [&] {
            open_on("steuern", 2, open_unknown);
            if (Ssteun(a[0], a[1], a[2], a[3], a[4], kUnit) != 0) std::abort();
            int32_t flag = 0;
            Closan(kUnit, flag);
        });
}

void position_file(std::string_view bytes) {
    put_file(fuzzing::plan_folder() / "LPOSN", bytes);
    int32_t number = 0;
    Text<16> name;
    Text<50> t1, t2;
    Text<5> type;
    settles(
        fuzzing::plan_folder() / "LPOSN",
        [&] {
            int32_t status = 4711;
            Lposnr(kUnit, status, number, name, t1, t2, type);
            if (status != 0) std::abort();
            int32_t flag = 0;
            Closan(kUnit, flag);
        },
        [&] {
            int32_t status = 4711;
            Lposnw(kUnit, status, number, name, t1, t2, type);
            if (status != 0) std::abort();
        });
}

void screen_configuration(std::string_view bytes) {
    put_file(fuzzing::work_folder() / "BCONF", bytes);
    if (fuzzing::ends_program([] { Inimsk(0); })) std::abort();
    settles(
        fuzzing::work_folder() / "BCONF",
        [] {
            int32_t status = 4711;
            Lbconf(status, kUnit, kSpare);
        },
        [] {
            int32_t status = 4711;
            Sbconf(status, kUnit, kSpare);
            if (status != 0) std::abort();
        });
}

void editor_call_file(std::string_view bytes) {
    put_file(fuzzing::product_folder() / "cpr00000.000", bytes);
    Text<40> folder;
    int32_t length = -1;
    const int32_t found = Chaipf(folder, length);
    if (length < 0 || length > 40 || text_len_trim(folder.view()) > static_cast<std::size_t>(length)) std::abort();
    if (found == 0 && (folder.slice(1, 3) != "C:\\" || folder(static_cast<std::size_t>(length)) != '\\')) std::abort();
    if (find_unit(unit_mask_files) != nullptr) std::abort();
}

void current_project_file(uint8_t parameter, std::string_view bytes) {
    put_file(fuzzing::work_folder() / "NAMPR.TXT", bytes);
    const int32_t n = 1 + parameter % 80;
    if (prjsetz('C', "", n) != 1) std::abort();
    const std::string once = fuzzing::file_bytes(fuzzing::work_folder() / "NAMPR.TXT");
    const std::string folder = "C:\\SKELDAU\\W" + std::to_string(n) + "\\D1\\";
    if (once.substr(0, folder.size() + 2) != folder + "\r\n") std::abort();  // line 1 is the plan folder
    if (prjsetz('C', "", n) != 1 || fuzzing::file_bytes(fuzzing::work_folder() / "NAMPR.TXT") != once) std::abort();
}

void project_name_file(std::string_view bytes) {
    put_file(fuzzing::product_folder() / "W1" / "$.NAM", bytes);
    Text<5> drive;
    Text<39> name;
    int32_t number = 0;
    if (prjnamp(fuzzing::kPlanFolder, drive, name, number) == 1) {
        if (number != 1 || drive.slice(1, 3) != std::string_view("C:\0", 3) || name(39) != '\0') std::abort();
    }
    Text<39> shown;
    if (prjnamw('C', 1, shown) == 1 && shown(39) != '\0') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzzing::begin_input();
    fresh_installation();
    const uint8_t parameter = data[1];
    const std::string_view bytes = fuzzing::as_text(data + 2, size - 2);
    switch (data[0] % 10) {
        case 0: state_file(parameter, bytes); break;
        case 1: version_file(parameter, bytes); break;
        case 2: program_names(parameter, bytes); break;
        case 3: batch_control(bytes); break;
        case 4: control_file(bytes); break;
        case 5: position_file(bytes); break;
        case 6: screen_configuration(bytes); break;
        case 7: editor_call_file(bytes); break;
        case 8: current_project_file(parameter, bytes); break;
        default: project_name_file(bytes); break;
    }
    return 0;
}
