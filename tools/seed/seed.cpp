// Makes the seed files of a fresh installation from their text sources.
//
//   skd_seed SOURCE_FOLDER BCONF_SOURCE OUTPUT_FOLDER
//
// Binary files (direct access, no framing):
//   "versv"     records of 15 bytes: version (5), date (10);
//   "pronamew"  records of 58 bytes: program file name (12), short name
//               (12), long name (30), 4 blanks.
// The record of a program is the number in columns 3 to 5 of its program
// number minus 64 ("Q.407": 343); records no program owns are blank. The
// sources "versv.txt" and "pronamew.txt" hold one record a line, fields
// separated by "|"; lines starting with "#" and blank lines are skipped.
//
// Text files, one line a source line, each ended by CR LF:
//   "stapcom" and "BCONF" in the DOS code page (437);
//   "skeldau.ini" and "skeldrz.ini" in the Windows code page (1252), as
//   the profile routines read them.
// The installation tree: every file below data/install/ (UTF-8 text, one
// folder a folder of the installation: data/install/SKELDAU/P1W/KLNMAS.MSK
// becomes C:\SKELDAU\P1W\KLNMAS.MSK) in the DOS code page with CR LF,
// into OUTPUT_FOLDER/install/ in the same place; rzman init lays that tree
// into a fresh installation. Masks and help sources the programs read live
// there.
//
// Sources are UTF-8. A text that does not fit its field, a character the
// target code page lacks or a bad record number stops the generator with a
// message naming the source line, so that the build fails.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/project/inialr.h"
#include "framework/files/recfile.h"
#include "platform/win/codepage.h"
#include "tools/tool_entry.h"

namespace fs = std::filesystem;

namespace {

struct Failure {
    std::string text;
};

[[noreturn]] void fail(const std::string& where, const std::string& why) { throw Failure{where + ": " + why}; }

std::vector<std::string> read_lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file.string(), "kann nicht gelesen werden");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (lines.empty() && in.bad()) fail(file.string(), "Lesefehler");
    return lines;
}

enum class Target { dos, ansi };

// The UTF-8 text in the target code page; every character must have a place.
std::string convert(std::string_view utf8, Target target, const std::string& where) {
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto u = utf8_decode(utf8, pos);
        if (!u) fail(where, "kein gültiges UTF-8");
        const auto b = target == Target::dos ? unicode_to_dos(*u) : unicode_to_ansi(*u);
        if (!b) fail(where, "Zeichen ohne Platz in der Codeseite");
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string cur;
    for (const char c : line) {
        if (c == '|') {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    fields.push_back(cur);
    return fields;
}

bool skipped(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

// A direct-access seed file from a source of records. widths: the field
// widths after the program number; pad: blank bytes at the end of a record.
void direct_file(const fs::path& source, const fs::path& target, const std::vector<std::size_t>& widths,
                 std::size_t pad) {
    std::size_t reclen = pad;
    for (const std::size_t w : widths) reclen += w;
    std::map<int32_t, std::vector<uint8_t>> records;
    const auto lines = read_lines(source);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (skipped(lines[i])) continue;
        const std::string where = source.string() + ":" + std::to_string(i + 1);
        const auto fields = split_fields(lines[i]);
        if (fields.size() != widths.size() + 1) fail(where, "falsche Zahl von Feldern");
        const std::string number = convert(fields[0], Target::dos, where);
        if (number.size() != 5) fail(where, "die Programmnummer hat nicht 5 Zeichen");
        const int32_t recno = program_record(Text<5>(number));
        if (recno < 1) fail(where, "die Programmnummer ergibt keinen Satz");
        if (records.contains(recno)) fail(where, "die Programmnummer steht schon weiter oben");
        RecordBuilder rec;
        for (std::size_t k = 0; k < widths.size(); ++k) {
            const std::string text = convert(fields[k + 1], Target::dos, where);
            if (text.size() > widths[k]) fail(where, "Feld " + std::to_string(k + 2) + " ist zu lang");
            rec.put_text(text, widths[k]);
        }
        rec.put_text("", pad);
        records[recno] = rec.bytes();
    }
    if (records.empty()) fail(source.string(), "enthält keinen Satz");

    std::unique_ptr<RecordFile> f;
    fs::remove(target);
    if (RecordFile::open(target, OpenStatus::New, Form::Unformatted, Access::Direct, static_cast<int32_t>(reclen),
                         f) != iostat::ok)
        fail(target.string(), "kann nicht angelegt werden");
    const std::vector<uint8_t> blank(reclen, ' ');
    const int32_t last = records.rbegin()->first;
    for (int32_t n = 1; n <= last; ++n) {
        const auto it = records.find(n);
        if (f->write_record(n, it != records.end() ? it->second : blank) != iostat::ok)
            fail(target.string(), "Schreibfehler");
    }
    if (f->close() != iostat::ok) fail(target.string(), "Schreibfehler");
}

// A text seed: each source line converted and ended by CR LF.
void text_file(const fs::path& source, const fs::path& target, Target code_page) {
    const auto lines = read_lines(source);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += convert(lines[i], code_page, source.string() + ":" + std::to_string(i + 1));
        out += "\r\n";
    }
    std::ofstream o(target, std::ios::binary | std::ios::trunc);
    o << out;
    o.close();
    if (!o) fail(target.string(), "Schreibfehler");
}

}  // namespace

// Every file below source, converted as a DOS text, into the same place
// below target.
void text_tree(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path rel = it->path().lexically_relative(source);
        const fs::path out = target / rel;
        fs::create_directories(out.parent_path(), ec);
        if (ec) fail(out.parent_path().string(), "kann nicht angelegt werden");
        text_file(it->path(), out, Target::dos);
    }
    if (ec) fail(source.string(), "kann nicht gelesen werden");
}

int main(int argc, char** argv) try {
    if (argc == 4 && std::string_view(argv[1]) == "--tree") {
        try {
            text_tree(argv[2], argv[3]);
        } catch (const Failure& f) {
            std::fprintf(stderr, "skd_seed: %s\n", f.text.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: skd_seed QUELLORDNER BCONF-QUELLE ZIELORDNER\n"
                             "       skd_seed --tree QUELLORDNER ZIELORDNER\n");
        return 2;
    }
    const fs::path src = argv[1];
    const fs::path bconf = argv[2];
    const fs::path out = argv[3];
    try {
        std::error_code ec;
        fs::create_directories(out, ec);
        if (ec) fail(out.string(), "kann nicht angelegt werden");
        direct_file(src / "versv.txt", out / "versv", {5, 10}, 0);
        direct_file(src / "pronamew.txt", out / "pronamew", {12, 12, 30}, 4);
        text_file(src / "stapcom", out / "stapcom", Target::dos);
        text_file(bconf, out / "BCONF", Target::dos);
        text_file(src / "skeldau.ini", out / "skeldau.ini", Target::ansi);
        text_file(src / "skeldrz.ini", out / "skeldrz.ini", Target::ansi);
    } catch (const Failure& f) {
        std::fprintf(stderr, "skd_seed: %s\n", f.text.c_str());
        return 1;
    }
    return 0;
} catch (...) {
    return tool_failure("skd_seed");
}
