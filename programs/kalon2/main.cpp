// KALON2: the calculation and listing run of the thermal-insulation
// verification.
#include "framework/project/install.h"
#include "framework/project/program_hooks.h"
#include "programs/entry/program_entry.h"
#include "programs/kalon2/kalo2.h"
#include "programs/thermal_screen/screen_hooks.h"

int main(int argc, char** argv) {
    install_program_hooks();
    install_thermal_screen_hooks();
    install_enter_from_environment();
    return run_program(argc, argv, []() -> int { Kalo2(); });
}
