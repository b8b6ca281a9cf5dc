/*
 * Picks a user interface from the environment, runs the program's main routine under it and turns
 * the way it ends into an exit status. run_program settles script and shell first, stores the
 * shell kind and the arguments, and then takes either the Qt path or the windowless one. Both set
 * an exit hook around run_guarded and clear it afterwards; on the Qt path the hook throws
 * ProgramExit, which run_guarded catches.
 */
#include "programs/entry/program_entry.h"

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "Forwin/menu.h"
#include "Forwin/winsetup.h"
#include "framework/files/progend.h"
#include "framework/input/qwpump.h"
#include "platform/qt/qt_program.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/terminal_shell.h"

namespace {

// Set by run_program before either path starts, and atomic so that program_shell can be asked from
// another thread.
std::atomic<ShellKind> g_shell{ShellKind::headless};

bool set_in_environment(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

int say_and_end(const std::string& text, int status) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return status;
}

// The program's main routine; an exception that nothing caught is a
// failure with a message, never an abort.
int run_guarded(const std::function<int()>& main_program) {
    try {
        return main_program();
    } catch (const ProgramExit& e) {
        // A requested end is no failure: its code becomes the status, and no message is printed.
        return e.code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Unerwarteter Fehler im Programm (%s).\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unerwarteter Fehler im Programm.\n");
    }
    return kExitFailure;
}

int run_without_window(const ShellChoice& choice, const std::function<int()>& main_program) {
    // Static: the shells stay valid for whatever runs at the process's end.
    static HeadlessShell script;
    static TerminalShell terminal;
    if (!choice.script.empty()) {
        const int32_t bad = script.load_script_file(choice.script);
        // A negative result means the script could not be read and ends the run; a positive one is
        // the number of a line that is passed over, with a warning only.
        if (bad < 0) return say_and_end("Das Skript \"" + choice.script + "\" kann nicht gelesen werden.", kExitFailure);
        if (bad > 0)
            std::fprintf(stderr, "Zeile %d des Skripts \"%s\" ist keine Antwort und bleibt unbeachtet.\n", bad,
                         choice.script.c_str());
    }
    // A test run names a file for the record of what was asked for and
    // not found.
    if (const char* log = std::getenv("SKD_MISSING"); log != nullptr && *log != '\0') script.set_missing_log(log);
    // ... and a folder for a snapshot of every mask drawn.
    if (const char* folder = std::getenv("SKD_SNAPSHOTS"); folder != nullptr && *folder != '\0')
        script.set_snapshot_folder(folder);
    set_shell(choice.kind == ShellKind::terminal ? static_cast<Shell*>(&terminal) : &script);
    // The events are tied to the script shell even when the terminal shell was chosen above.
    install_headless_events(script);
    // The screen the program ended on (a progress box it drew last), also
    // when it ends the process itself.
    set_exit_hook([](int32_t) { script.snapshot_if_due(); });
    const int status = run_guarded(main_program);
    set_exit_hook({});
    // Covers the ordinary return from the main routine, where the hook for an exit in the middle
    // has not run.
    script.snapshot_if_due();
    remove_headless_events();
    set_shell(nullptr);
    return status;
}

// The program thread runs below the main thread.
void lower_priority() {
    // Linux keeps the nice value per thread, so passing the thread id lowers the calling thread
    // alone and leaves the main thread as it is.
    const id_t tid = static_cast<id_t>(::gettid());
    // getpriority can return -1 as a real nice value, so only errno, cleared beforehand, tells an
    // error from a result.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0) ::setpriority(PRIO_PROCESS, tid, now + kProgramNice);
}

// Every floating-point exception masked, no flag left over from the start.
void masked_floating_point() {
    // The floating-point environment belongs to the thread, so this has to run on the thread that
    // does the calculating. Loading the default also resets the rounding mode.
    std::fesetenv(FE_DFL_ENV);
    ::fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
}

int run_with_window(int argc, char** argv, const std::function<int()>& main_program) {
    const auto use_setup = [](WindowSetup* setup) { set_window_setup(setup); };
    const int status = run_qt_program(argc, argv, framework_window_sink(), use_setup, [&main_program] {
        lower_priority();
        masked_floating_point();
        const std::thread::id me = std::this_thread::get_id();
        set_exit_hook([me](int32_t code) {
            // Throwing unwinds the program thread's stack up to run_guarded. On another thread
            // that handler would not be on the stack and the exception would end the process, so
            // there the hook just returns.
            if (std::this_thread::get_id() == me) throw ProgramExit{code};
        });
        return run_guarded(main_program);
    });
    set_exit_hook({});
    return status;
}

}  // namespace

// Reads no environment itself: the result depends on the three arguments alone. A filled error
// means that no shell may be started, and run_program then ends with error_status.
ShellChoice choose_shell(const char* skd_shell, const char* skd_script, bool display) {
    ShellChoice c;
    if (skd_script != nullptr) c.script = skd_script;
    const std::string_view v = skd_shell != nullptr ? skd_shell : "";
    // An unset and an empty SKD_SHELL count the same: Qt with a display, headless without. An
    // explicit "headless" or "terminal" does not look at the display.
    if (v.empty()) {
        c.kind = display ? ShellKind::qt : ShellKind::headless;
    } else if (v == "qt") {
        c.kind = ShellKind::qt;
        if (!display) {
            c.error = "SKD_SHELL=qt: Es ist keine Anzeige vorhanden (DISPLAY, WAYLAND_DISPLAY oder QT_QPA_PLATFORM).";
            c.error_status = kExitFailure;
        }
    } else if (v == "headless") {
        c.kind = ShellKind::headless;
    } else if (v == "terminal") {
        c.kind = ShellKind::terminal;
    } else {
        c.error = "SKD_SHELL=" + std::string(v) + ": unbekannte Oberfläche (qt, headless oder terminal).";
        c.error_status = 2;
    }
    return c;
}

// Looks only at whether the variables are filled and connects to nothing. QT_QPA_PLATFORM counts
// too, because it can select a Qt platform that needs no display server.
bool display_usable() {
    return set_in_environment("QT_QPA_PLATFORM") || set_in_environment("DISPLAY") ||
           set_in_environment("WAYLAND_DISPLAY");
}

// The callbacks capture nothing, so the sink stays usable after this function has returned.
WindowSink framework_window_sink() {
    WindowSink s;
    s.child = [](const WindowMessage& m) { return child_window_message(m.msg, m.wparam, m.lparam); };
    s.command = [](int32_t id) { frame_window_command(id); };
    s.grey = [](int32_t id) { return menu_item_grey(id); };
    return s;
}

// Takes one script from a colon-separated list kept per program: for "/opt/bin/menu" and
// SKD_SCRIPT_MENU="a:b" it returns "a" and leaves "b" in the environment, which programs started
// from here inherit. The result can point into taken, so the caller must keep that string alive.
const char* program_script(const char* argv0, const char* skd_script, std::string& taken) {
    std::string name = argv0 != nullptr ? std::string(argv0) : std::string();
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (name.empty()) return skd_script;
    const std::string var = "SKD_SCRIPT_" + name;
    const char* list = std::getenv(var.c_str());
    if (list == nullptr || *list == '\0') return skd_script;
    const std::string_view l(list);
    const std::size_t colon = l.find(':');
    taken = std::string(l.substr(0, colon));
    const std::string rest = colon == std::string_view::npos ? std::string() : std::string(l.substr(colon + 1));
    ::setenv(var.c_str(), rest.c_str(), 1);
    // An empty entry, as the first in ":b", uses the general script for this start but is still
    // used up.
    return taken.empty() ? skd_script : taken.c_str();
}

int run_program(int argc, char** argv, const std::function<int()>& main_program) {
    static std::string taken;
    const char* script = program_script(argc > 0 ? argv[0] : nullptr, std::getenv("SKD_SCRIPT"), taken);
    const ShellChoice choice = choose_shell(std::getenv("SKD_SHELL"), script, display_usable());
    // Ends before any shell, hook or argument list has been set up, so there is nothing to undo.
    if (!choice.error.empty()) return say_and_end(choice.error, choice.error_status);
    g_shell = choice.kind;
    set_program_arguments(std::vector<std::string>(argv + 1, argv + argc));
    if (choice.kind == ShellKind::qt) return run_with_window(argc, argv, main_program);
    return run_without_window(choice, main_program);
}

ShellKind program_shell() { return g_shell.load(); }
