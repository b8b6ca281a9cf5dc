// redak32: the stand-in for the editor and print program that a program
// starts with the chain "OUTQ". It shows the listing of a position (its data
// file 003 in the plan folder) or the print list "druck.lst" as text: the
// lines in UTF-8 on standard output, without the print control records
// (lines that begin with "\").
//
//   redak32 [/p] [/s SHORT] /prj FOLDER /pos POSITION|FILE
//
// FOLDER is a DOS path of the installation (drive C: is $SKD_ROOT); a
// POSITION is looked up in the plan of the project whose folder (or plan
// folder) FOLDER is, a name with a "." (druck.lst) is a file of FOLDER. Exit status 0 when
// the file was shown, 1 when it is missing or cannot be read, 2 for
// arguments it cannot use.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "framework/project/install.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "tools/tool_entry.h"

namespace {

constexpr int kBadArguments = 2;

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
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() != '\\') std::printf("%s\n", dos_to_utf8(line).c_str());
        at = end + 1;
    }
    return 0;
} catch (...) {
    return tool_failure("redak32");
}
