// KMP: the component-database program.
#include "framework/project/install.h"
#include "framework/project/program_hooks.h"
#include "programs/entry/program_entry.h"
#include "programs/kmp/kmp.h"
#include "programs/thermal_screen/screen_hooks.h"

// The hooks and the enter setting are installed first, so they are in place before run_program is
// given Kmp to run.
int main(int argc, char** argv) {
    install_program_hooks();
    install_thermal_screen_hooks();
    install_enter_from_environment();
    return run_program(argc, argv, []() -> int { Kmp(); });
}
