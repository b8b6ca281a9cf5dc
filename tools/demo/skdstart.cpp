// skdstart: the start program of the demo (tools/demo/demo_program.h). With
// the program window or a headless script it shows the demo mask between
// the take-over and the store; with the terminal shell it runs the steps
// alone.
#include "framework/files/progend.h"
#include "framework/project/program_hooks.h"
#include "programs/entry/program_entry.h"
#include "tools/demo/demo_program.h"
#include "tools/tool_entry.h"

int main(int argc, char** argv) {
    install_program_hooks();
    return run_program(argc, argv, [] {
        try {
            return skdstart_program(program_shell() != ShellKind::terminal);
        } catch (const ProgramExit&) {
            throw;  // the end of the program thread
        } catch (...) {
            return tool_failure("skdstart");
        }
    });
}
