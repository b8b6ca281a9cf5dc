// STAYBAR1: the steel-bracing program.
#include "framework/project/install.h"
#include "framework/project/program_hooks.h"
#include "programs/entry/program_entry.h"
#include "programs/staybar1/staybar4.h"

int main(int argc, char** argv) {
    install_program_hooks();
    install_enter_from_environment();
    return run_program(argc, argv, []() -> int { Staybar4(); });
}
