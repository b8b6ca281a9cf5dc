// A program that ends at once, linked as KALON2 is: everything KALON2's main
// reaches is in the executable, and none of it runs. bench_kalon2 spawns it
// as the measure of a whole run, and as the stand-in KALON2 chains to.
#include "framework/project/install.h"
#include "framework/project/program_hooks.h"
#include "programs/entry/program_entry.h"
#include "programs/kalon2/kalo2.h"
#include "programs/thermal_screen/screen_hooks.h"

int main(int argc, char** argv) {
    if (argc < 0) {
        install_program_hooks();
        install_thermal_screen_hooks();
        install_enter_from_environment();
        return run_program(argc, argv, []() -> int { Kalo2(); });
    }
    return 0;
}
