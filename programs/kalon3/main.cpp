// KALON3: the blank official form sheets as drawing files for the printer.
#include "framework/project/install.h"
#include "framework/project/plan.h"
#include "framework/project/program_hooks.h"
#include "programs/entry/program_entry.h"
#include "programs/kalon3/kalon3.h"
#include "programs/kalon3/kln3a.h"
#include "programs/thermal_screen/screen_hooks.h"

int main(int argc, char** argv) {
    install_program_hooks();
    install_thermal_screen_hooks();
    // Every page start takes its drawing file through KALON3's numbering.
    set_pofnz_hook(kalon3_pofnz);
    install_enter_from_environment();
    return run_program(argc, argv, []() -> int { Kalon3(); });
}
