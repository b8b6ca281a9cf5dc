// The entry every program's main.cpp calls, after install_program_hooks():
//
//   int main(int argc, char** argv) {
//       install_program_hooks();
//       return run_program(argc, argv, [] { return main_program(); });
//   }
//
// It keeps the arguments for the window set-up (set_program_arguments) and
// chooses the shell from the environment:
//   SKD_SHELL=qt        the program window (platform/qt)
//   SKD_SHELL=headless  no window: boxes, dialogs and events from the script
//                       the file SKD_SCRIPT names (platform/qwin/
//                       headless_shell.h and headless_events.h; without it
//                       every box takes its first button and a field sees
//                       Esc)
//   SKD_SHELL=terminal  boxes on the standard error stream, events from
//                       SKD_SCRIPT as headless
//   unset               qt when a display is usable (QT_QPA_PLATFORM,
//                       DISPLAY or WAYLAND_DISPLAY is set), else headless
//
// With the window, Qt's loop runs on the main thread and the program on a
// thread of lower priority (nice raised by kProgramNice). The program
// thread starts with the floating-point environment masked (every
// exception flag off, no trap), as the programs have always run: a division
// by zero gives an infinity, never a signal. program_exit on the program
// thread ends the program thread and hands its status to the main thread,
// which closes the window (at once after Endmsk, else after asking), joins
// the program thread and returns the status. Without a window the program
// runs on the main thread and ends as it always has.
//
// Returns the exit status: the program's, 1 when the script named cannot
// be read or the window cannot be opened, 2 for an SKD_SHELL value that
// names no shell.
#pragma once

#include <functional>
#include <string>

#include "platform/qt/qt_window.h"

enum class ShellKind { qt, headless, terminal };

struct ShellChoice {
    ShellKind kind = ShellKind::headless;
    std::string script;   // SKD_SCRIPT, may be empty
    std::string error;    // not empty: no shell can run (German)
    int error_status = 0; // the exit status with the error: 2 an unknown name, 1 no display
};

// The choice for the values of SKD_SHELL and SKD_SCRIPT (nullptr: unset)
// and whether a display is usable.
ShellChoice choose_shell(const char* skd_shell, const char* skd_script, bool display_usable);
// The script of one program in a chain: SKD_SCRIPT_<PROGRAM> (the
// executable's name in capitals, "SKD_SCRIPT_KMP") names a list of script
// files separated by ":"; a start takes the first and leaves the rest in
// the variable for the programs it starts, so that a program started twice
// in a chain runs the next script the second time. Without the variable, or
// once its list is used up, SKD_SCRIPT (may be nullptr).
const char* program_script(const char* argv0, const char* skd_script, std::string& taken);
// True when QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool display_usable();

// The sink of the program window: the framework's child and frame window
// procedures and the grey state of its menu model.
WindowSink framework_window_sink();

// How much lower the program thread runs than the main thread.
inline constexpr int kProgramNice = 4;

int run_program(int argc, char** argv, const std::function<int()>& main_program);
// The shell run_program chose (headless before it ran).
ShellKind program_shell();
