// rzman: the stand-in for the project manager. It lays out an installation,
// makes projects and positions, chooses the current project, lists the
// positions and starts the programs of the suite on the current project.
//
//   rzman init ROOT                          a fresh installation in ROOT
//   rzman create ROOT NUMBER NAME            project NUMBER (1 to 80)
//   rzman use ROOT NUMBER                    makes project NUMBER current
//   rzman positions ROOT [NUMBER]            the positions of a project
//                                            (default: the current one)
//   rzman newpos ROOT NUMBER NAME PROGRAM    a position of PROGRAM: a program
//                                            file name of "pronamew" ("KALON1",
//                                            "STAYBAR1.EXE") or a program
//                                            number ("Q.407", "Q.318")
//   rzman start ROOT PROGRAM [POSITION]      starts PROGRAM ("KALON1.EXE");
//                                            with POSITION the hand-over file
//                                            names it and it is the argument
//
// Exit status: 0 done, 1 a file could not be made or read or the program
// could not be started (or any other failure, told in a message), 2 the
// arguments cannot be used (an empty ROOT or one that is not a folder, an
// empty name, a number out of range). The seed files of
// "init" come from $SKD_SEED_DIR, else from the build's seed folder.
// Programs are started through omnilib (an argument vector, never a shell)
// from the folder of this executable (or $SKD_PROGRAM_DIR), in the work
// folder of the installation, with SKD_ROOT set to ROOT; rzman waits for the
// program to end and reports its exit status.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "framework/project/install.h"
#include "platform/omnilib/omnilib.h"
#include "platform/omnilib/omnilib_linux.h"
#include "platform/qwin/terminal_shell.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "tools/tool_entry.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBadArguments = 2;

void usage() {
    std::fprintf(stderr,
                 "Aufruf:\n"
                 "  rzman init ORDNER\n"
                 "  rzman create ORDNER NUMMER NAME\n"
                 "  rzman use ORDNER NUMMER\n"
                 "  rzman positions ORDNER [NUMMER]\n"
                 "  rzman newpos ORDNER NUMMER NAME PROGRAMM\n"
                 "  rzman start ORDNER PROGRAMM [POSITION]\n"
                 "  rzman start ORDNER PROGRAMM --neu [POSITION]\n");
}

int refuse(const std::string& message) {
    std::fprintf(stderr, "rzman: %s\n", message.c_str());
    return kBadArguments;
}

// The result of a routine: its message, and its code as exit status.
int report(const InstallStatus& s) {
    if (!s.message.empty())
        std::fprintf(s.ok() ? stdout : stderr, "%s%s\n", s.ok() ? "" : "rzman: ", s.message.c_str());
    return s.code;
}

// A project number: digits only, 1 to 80.
bool parse_number(std::string_view text, int32_t& number) {
    if (text.empty() || text.size() > 3) return false;
    number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 80;
}

std::string utf8(std::string_view dos) { return dos_to_utf8(text_trim_right(dos)); }

// The folder ROOT names, absolute; false (and said why) when it is empty or
// names something other than a folder.
bool root_folder(const std::string& root, fs::path& folder) {
    if (root.empty()) {
        std::fprintf(stderr, "rzman: Der Ordner der Installation ist leer.\n");
        return false;
    }
    std::error_code ec;
    folder = fs::absolute(root, ec);
    if (ec) {
        std::fprintf(stderr, "rzman: Der Ordner %s kann nicht verwendet werden: %s.\n", root.c_str(),
                     system_reason(ec).c_str());
        return false;
    }
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "rzman: %s ist kein Ordner.\n", root.c_str());
        return false;
    }
    return true;
}

// Enters the installation of ROOT, which must be there; its folder.
std::optional<fs::path> enter(const std::string& root) {
    fs::path folder;
    if (!root_folder(root, folder)) return std::nullopt;
    install_enter(folder);
    if (!install_present()) {
        std::fprintf(stderr, "rzman: In %s liegt keine Installation (zuerst: rzman init %s).\n", root.c_str(),
                     root.c_str());
        return std::nullopt;
    }
    return folder;
}

fs::path seed_folder() {
    const char* env = std::getenv("SKD_SEED_DIR");
    return env != nullptr && *env != '\0' ? fs::path(env) : fs::path(SKD_SEED_DIR);
}

int cmd_init(const std::vector<std::string>& a) {
    if (a.size() != 1) return usage(), kBadArguments;
    fs::path root;
    if (!root_folder(a[0], root)) return kBadArguments;
    const InstallStatus s = install_layout(root, seed_folder());
    if (!s.ok()) return report(s);
    std::printf("Installation in %s angelegt.\n", root.c_str());
    return 0;
}

int cmd_create(const std::vector<std::string>& a) {
    if (a.size() != 3) return usage(), kBadArguments;
    int32_t number = 0;
    if (!parse_number(a[1], number)) return refuse("Die Projektnummer muss eine Zahl von 1 bis 80 sein: " + a[1]);
    if (!enter(a[0])) return kBadArguments;
    return report(project_create(number, a[2]));
}

int cmd_use(const std::vector<std::string>& a) {
    if (a.size() != 2) return usage(), kBadArguments;
    int32_t number = 0;
    if (!parse_number(a[1], number)) return refuse("Die Projektnummer muss eine Zahl von 1 bis 80 sein: " + a[1]);
    if (!enter(a[0])) return kBadArguments;
    return report(project_use(number));
}

int cmd_positions(const std::vector<std::string>& a) {
    if (a.empty() || a.size() > 2) return usage(), kBadArguments;
    int32_t number = 0;
    if (a.size() == 2 && !parse_number(a[1], number))
        return refuse("Die Projektnummer muss eine Zahl von 1 bis 80 sein: " + a[1]);
    if (!enter(a[0])) return kBadArguments;
    if (number == 0) number = project_current();
    if (number == 0) return refuse("Es ist kein Projekt eingestellt (rzman use).");
    std::string name;
    if (auto s = project_name(number, name); !s.ok()) return report(s);
    std::vector<PositionEntry> list;
    if (auto s = project_positions(number, list); !s.ok()) return report(s);
    std::printf("Projekt %d \"%s\"%s\n", number, utf8(name).c_str(), number == project_current() ? " (aktuell)" : "");
    if (list.empty()) {
        std::printf("  keine Positionen\n");
        return 0;
    }
    std::printf("  %-4s %-16s %-5s  %s\n", "Nr.", "Position", "Typ", "gespeichert");
    for (const PositionEntry& e : list) {
        const std::string stored = e.stored ? utf8(e.date.view()) : std::string("nein");
        std::printf("  %-4d %-16s %-5s  %s\n", e.number, utf8(e.name.view()).c_str(), utf8(e.type.view()).c_str(),
                    stored.empty() ? "ja" : stored.c_str());
    }
    return 0;
}

int cmd_newpos(const std::vector<std::string>& a) {
    if (a.size() != 4) return usage(), kBadArguments;
    int32_t number = 0;
    if (!parse_number(a[1], number)) return refuse("Die Projektnummer muss eine Zahl von 1 bis 80 sein: " + a[1]);
    if (!enter(a[0])) return kBadArguments;
    int32_t position = 0;
    return report(position_create(number, a[2], a[3], position));
}

int cmd_start(const std::vector<std::string>& a) {
    // "--neu [POSITION]": the program makes a new position, of that name
    // when one is given.
    const bool new_position = a.size() >= 3 && a[2] == "--neu";
    if (a.size() < 2 || a.size() > (new_position ? 4u : 3u)) return usage(), kBadArguments;
    const std::string& program = a[1];
    if (program.empty() || program.find_first_of(" \t\"/\\") != std::string::npos)
        return refuse("Der Programmname ist kein einfacher Dateiname: " + program);
    const auto root = enter(a[0]);
    if (!root) return kBadArguments;
    if (project_current() == 0) return refuse("Es ist kein Projekt eingestellt (rzman use).");
    // Temp files that killed writers left in the work and plan folders.
    fsys::sweep_temp_files(kWorkFolder);
    fsys::sweep_temp_files(plan_folder_of(project_current()));
    std::string command = program;
    if (new_position) {
        std::string argument;
        if (auto s = position_new_request(a.size() == 4 ? a[3] : std::string(), argument); !s.ok()) return report(s);
        command += " \"" + argument + "\"";
    } else if (a.size() == 3) {
        int32_t number = 0;
        if (auto s = position_handover(a[2], number); !s.ok()) return report(s);
        command += " \"" + utf8_to_dos(a[2]) + "\"";
    }
    // The programs run in the work folder of the installation.
    fsys::Folder work;
    if (::setenv("SKD_ROOT", root->c_str(), 1) != 0 || work.open(kWorkFolder) != 0 || ::fchdir(work.fd()) != 0) {
        std::fprintf(stderr, "rzman: Der Arbeitsordner %s kann nicht eingestellt werden.\n",
                     dos_to_linux(kWorkFolder).c_str());
        return 1;
    }
    const int32_t st = Run_Next_Program(command);
    // omnilib has said why a program could not be started.
    if (st == omni_not_available) return 1;
    if (st != omni_ok) {
        std::fprintf(stderr, "rzman: Das Programm %s kann nicht gestartet werden.\n", program.c_str());
        return 1;
    }
    auto* linux_omnilib = dynamic_cast<LinuxOmnilib*>(&omnilib());
    const pid_t pid = linux_omnilib != nullptr ? linux_omnilib->last_started() : -1;
    if (pid <= 0) return 0;
    int wst = 0;
    if (::waitpid(pid, &wst, 0) != pid) return 0;
    if (WIFEXITED(wst)) {
        std::printf("%s beendet (Status %d).\n", program.c_str(), WEXITSTATUS(wst));
        return WEXITSTATUS(wst) == 0 ? 0 : 1;
    }
    std::printf("%s abgebrochen.\n", program.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) try {
    static TerminalShell terminal;
    set_shell(&terminal);
    if (argc < 2) return usage(), kBadArguments;
    const std::string cmd = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (cmd == "init") return cmd_init(args);
    if (cmd == "create") return cmd_create(args);
    if (cmd == "use") return cmd_use(args);
    if (cmd == "positions") return cmd_positions(args);
    if (cmd == "newpos") return cmd_newpos(args);
    if (cmd == "start") return cmd_start(args);
    std::fprintf(stderr, "rzman: unbekannter Befehl: \"%s\"\n", cmd.c_str());
    usage();
    return kBadArguments;
} catch (...) {
    return tool_failure("rzman");
}
