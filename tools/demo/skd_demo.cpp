// The main job as far as the suite goes today: lays out an installation
// folder with one project, writes a listing and a work file of a position
// through the file layer and reads both back.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/fmtio.h"
#include "framework/openan.h"
#include "framework/pfad.h"
#include "framework/units.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"

namespace fs = std::filesystem;

namespace {

void set_entry(int32_t i, std::string_view p) {
    const int32_t n = static_cast<int32_t>(p.size());
    Pfads(i, n, Text<80>(p));
}

void say(const std::string& dos_text) { std::printf("%s\n", dos_to_utf8(dos_text).c_str()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: skd_demo ORDNER\n");
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]);
    std::error_code ec;
    fs::create_directories(root / "SKELDAU" / "W1" / "D1", ec);
    if (ec) {
        std::fprintf(stderr, "Ordner %s kann nicht angelegt werden: %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }
    dos_set_drive('C', root);
    dos_set_current('C', "\\");
    set_entry(2, "C:\\SKELDAU\\W1\\D1\\");

    int32_t flag = 0;
    const int32_t list = unit_list;
    // The listing of a position: formatted text with CR LF.
    Openan(list, flag, 11, "dat0001.101", open_unknown, form_formatted, access_sequential, 0, 2, 10);
    write_fmt(list, "('\\',I4,I4,I4,A)", 1, 0, 28, std::string_view(utf8_to_dos("WÄRMESCHUTZNACHWEIS WSVO '95")));
    write_fmt(list, "(A23,F8.3,F8.2)", std::string_view(utf8_to_dos("Außenwand Süd")), 0.347f, 12.5f);
    write_fmt(list, "(A23,F8.3,F8.2)", std::string_view("Dach"), 0.221f, 84.0f);
    Closan(list, flag);

    // A work file: unformatted sequential records.
    Openan(unit_step_files, flag, 4, "ARB1", open_unknown, form_unformatted, access_sequential, 0, 2, 10);
    RecordBuilder rec;
    rec.put_i32(2);
    rec.put_f32(0.347f);
    rec.put_text(utf8_to_dos("Außenwand"), 23);
    find_unit(unit_step_files)->write_record(rec.view());
    Closan(unit_step_files, flag);

    std::printf("Installation: %s\n", root.c_str());
    Openan(list, flag, 11, "DAT0001.101", open_old, form_formatted, access_sequential, 0, 2, 10);
    std::string line;
    while (find_unit(list)->read_line(line) == iostat::ok) say("  " + line);
    Closan(list, flag);

    Openan(unit_step_files, flag, 4, "arb1", open_old, form_unformatted, access_sequential, 0, 2, 10);
    std::vector<uint8_t> bytes;
    if (find_unit(unit_step_files)->read_record(bytes) == iostat::ok) {
        RecordCursor cur(bytes);
        int32_t n = 0;
        float k = 0;
        cur.get_i32(n);
        cur.get_f32(k);
        std::printf("  ARB1: %d Bauteile, k = %.3f (%zu Bytes im Satz)\n", n, static_cast<double>(k), bytes.size());
    }
    Closan(unit_step_files, flag);
    return 0;
}
