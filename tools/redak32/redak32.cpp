// redak32: the stand-in for the editor and print program that a program
// starts with the chain "OUTQ".
//
//   redak32 [/p] [/s SHORT] /prj FOLDER /pos POSITION|FILE
//
// FOLDER is a DOS path of the installation (drive C: is $SKD_ROOT).
//
// The print list (FILE "druck.lst", the chain "OUTQQW"; print and show give
// the same): the list is read from the current folder, where the programs
// write it, and from FOLDER only when the current folder has none. Its
// drawings (records of mode 25, beside the list) and text lines become
// "druck.pdf" beside the list (tools/redak32/pdfbook.h), written beside it
// and renamed over the old one, so that a failure keeps the old PDF. Every
// drawing is read before the PDF is written; a drawing that is missing,
// broken or refused by its name gets a page that says so. One line on
// standard output names the PDF and its pages. Exit status 0 when the PDF
// is written and every drawing was read whole, 1 otherwise.
//
// The listing of a position (its data file 003 in the plan folder) or any
// other file of FOLDER (a name with a "."): its lines in UTF-8 on standard
// output, without the print control records (lines that begin with ""),
// and a line "[Zeichnung NAME]" for each drawing record. A POSITION is
// looked up in the plan of the project whose folder (or plan folder) FOLDER
// is. Exit status 0 when the file was shown, 1 when it is missing or cannot
// be read.
//
// Arguments it cannot use end with a message and exit status 2.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "framework/plot/metread.h"
#include "framework/project/install.h"
#include "framework/project/printlist.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "tools/redak32/pdfbook.h"
#include "tools/redak32/printlist.h"
#include "tools/tool_entry.h"

namespace {

constexpr int kBadArguments = 2;
constexpr std::string_view kPdfName = "druck.pdf";

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::string with_backslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// The DOS path of the file to show; empty with a message when there is none.
std::string file_of(const std::string& folder, const std::string& position, std::string& why) {
    if (position.find('.') != std::string::npos) return folder + position;
    for (int32_t n = 1; n <= 80; ++n) {
        // The project's folder (as the chain names it) or its plan folder.
        const std::string plan = plan_folder_of(n);
        const std::string project = plan.substr(0, plan.size() - 3);
        if (upper(plan) != upper(folder) && upper(project) != upper(folder)) continue;
        std::vector<PositionEntry> list;
        if (const InstallStatus s = project_positions(n, list); !s.ok()) {
            why = s.message;
            return {};
        }
        const std::string want = utf8_to_dos(position);
        for (const PositionEntry& e : list) {
            if (e.name.trimmed() != want) continue;
            char name[16];
            std::snprintf(name, sizeof name, "dat%04d.003", e.number);
            return plan + name;
        }
        why = "Die Position \"" + position + "\" steht nicht im Plan des Projekts.";
        return {};
    }
    why = "Der Ordner " + dos_to_utf8(folder) + " ist kein Planordner eines Projekts.";
    return {};
}

bool read_all(const std::string& dos_path, std::string& out) {
    fsys::Fd fd;
    if (fsys::open(dos_path, O_RDONLY, 0, fd) != 0) return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

void show_listing(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        if (!is_control_line(line)) {
            std::printf("%s\n", dos_to_utf8(line).c_str());
            continue;
        }
        const std::optional<ControlRecord> r = read_control_record(line);
        if (r && r->mode == kDrawingRecord) {
            std::string name = r->text;
            while (!name.empty() && name.back() == ' ') name.pop_back();
            std::printf("[Zeichnung %s]\n", dos_to_utf8(name).c_str());
        }
    }
}

// Where the list is: the current folder, else FOLDER. The folder part of
// the DOS path (empty for the current folder); false when neither holds it.
bool find_print_list(const std::string& folder, std::string& list_folder) {
    if (fsys::exists(kPrintListName)) {
        list_folder.clear();
        return true;
    }
    if (fsys::exists(folder + std::string(kPrintListName))) {
        list_folder = folder;
        return true;
    }
    return false;
}

std::string shown_path(std::string_view dos_path) {
    const fs::path p = dos_to_linux(dos_path);
    return p.empty() ? dos_to_utf8(dos_path) : p.string();
}

struct Page {
    enum class Kind { drawing, note, text } kind = Kind::text;
    Metafile file;
    std::string note;   // UTF-8
    std::string line;   // DOS, a text line
};

int print_list(const std::string& folder) {
    std::string list_folder;
    if (!find_print_list(folder, list_folder)) {
        std::fprintf(stderr, "redak32: Die Druckliste %s fehlt im aktuellen Ordner %s und in %s.\n",
                     std::string(kPrintListName).c_str(), shown_path(".").c_str(), dos_to_utf8(folder).c_str());
        return 1;
    }
    const std::string list_path = list_folder + std::string(kPrintListName);
    std::string bytes;
    if (!read_all(list_path, bytes)) {
        std::fprintf(stderr, "redak32: Die Druckliste %s ist nicht lesbar.\n", shown_path(list_path).c_str());
        return 1;
    }
    const PrintList list = read_print_list(bytes);

    // Every drawing is read before anything is written.
    bool whole = true;
    std::vector<Page> pages;
    for (const PrintItem& item : list.items) {
        const std::string name = dos_to_utf8(item.text);
        switch (item.kind) {
        case PrintItem::Kind::text: pages.push_back({Page::Kind::text, {}, {}, item.text}); break;
        case PrintItem::Kind::bad_record:
            whole = false;
            std::fprintf(stderr, "redak32: Zeile %d der Druckliste ist kein lesbarer Steuersatz: %s\n", item.line,
                         name.c_str());
            break;
        case PrintItem::Kind::bad_name: {
            whole = false;
            const std::string note = "Der Zeichnungsname \"" + name + "\" in Zeile " + std::to_string(item.line) +
                                     " der Druckliste ist kein einfacher Dateiname.";
            std::fprintf(stderr, "redak32: %s\n", note.c_str());
            pages.push_back({Page::Kind::note, {}, note, {}});
            break;
        }
        case PrintItem::Kind::drawing: {
            Page p{Page::Kind::drawing, {}, {}, {}};
            const std::string path = list_folder + item.text;
            if (const int32_t st = metafile_read(path, p.file); st != 0) {
                p.kind = Page::Kind::note;
                p.note = "Die Zeichnung " + name + " ist nicht vorhanden oder nicht lesbar.";
            } else if (const std::string fault = drawing_fault(p.file); !fault.empty()) {
                p.note = "Die Zeichnung " + name + " ist unvollständig: " + fault;
            }
            if (!p.note.empty()) {
                whole = false;
                std::fprintf(stderr, "redak32: %s\n", p.note.c_str());
            }
            pages.push_back(std::move(p));
            break;
        }
        }
    }
    if (pages.empty()) {
        std::fprintf(stderr, "redak32: Die Druckliste %s enthält keine Zeichnung und keine Textzeile; kein PDF geschrieben.\n",
                     shown_path(list_path).c_str());
        return 1;
    }

    const std::string pdf_path = list_folder + std::string(kPdfName);
    fsys::Replacement out;
    int err = out.begin(pdf_path, 0666);
    PdfBook book([&](std::string_view piece) {
        if (err == 0) err = out.write(piece);
        return err == 0;
    });
    for (const Page& p : pages) {
        switch (p.kind) {
        case Page::Kind::text: book.text_line(p.line); break;
        case Page::Kind::note: book.note_page(p.note); break;
        case Page::Kind::drawing: book.drawing_page(p.file, p.note); break;
        }
    }
    const bool made = book.finish();
    if (err == 0 && made) err = out.commit();
    const std::string shown = out.shown().empty() ? shown_path(pdf_path) : out.shown().string();
    if (err != 0 || !made) {
        const std::string reason = err != 0 ? system_reason(std::error_code(err, std::generic_category())) : book.why();
        std::fprintf(stderr, "redak32: Das PDF %s kann nicht geschrieben werden (%s); das alte bleibt.\n",
                     shown.c_str(), reason.c_str());
        return 1;
    }
    const int32_t n = book.pages();
    std::printf("redak32: PDF %s mit %d %s geschrieben.\n", shown.c_str(), n, n == 1 ? "Seite" : "Seiten");
    return whole ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) try {
    std::string folder, position;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "/p") continue;
        if ((a == "/s" || a == "/prj" || a == "/pos") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "/prj") folder = v;
            if (a == "/pos") position = v;
            continue;
        }
        std::fprintf(stderr, "redak32: Das Argument \"%s\" ist unbekannt.\n", argv[i]);
        return kBadArguments;
    }
    if (folder.empty() || position.empty()) {
        std::fprintf(stderr, "Aufruf: redak32 [/p] [/s KURZNAME] /prj ORDNER /pos POSITION\n");
        return kBadArguments;
    }
    install_enter_from_environment();
    // The arguments come in the window character set.
    folder = with_backslash(ansi_to_dos(folder));
    if (upper(position) == upper(kPrintListName)) {
        const int status = print_list(folder);
        pdf_release_libraries();
        return status;
    }
    std::string why;
    const std::string path = file_of(folder, ansi_to_utf8(position), why);
    if (path.empty()) {
        std::fprintf(stderr, "redak32: %s\n", why.c_str());
        return 1;
    }
    std::string text;
    if (!read_all(path, text)) {
        std::fprintf(stderr, "redak32: Die Ausgabedatei %s ist nicht vorhanden oder nicht lesbar.\n",
                     dos_to_utf8(path).c_str());
        return 1;
    }
    show_listing(text);
    return 0;
} catch (...) {
    return tool_failure("redak32");
}
