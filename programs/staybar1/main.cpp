// STAYBAR1: the steel-bracing program.
#include "framework/project/install.h"
#include "framework/project/plrr.h"
#include "framework/project/program_hooks.h"
#include "incl/compos.h"
#include "programs/entry/program_entry.h"
#include "programs/staybar1/projtest.h"
#include "programs/staybar1/staybar4.h"

int main(int argc, char** argv) {
    install_program_hooks();
    // The project test reads a called position's plan record into the
    // position state.
    projtest_hooks().read_position = [](int32_t number, int32_t unit) {
        const int32_t status = Plrr(number, unit, compos.file_flags, compos.ints, compos.reals, compos.title1,
                                    compos.title2, compos.text34, compos.name, compos.type);
        if (status == 0) compos.number = number;
        return status;
    };
    install_enter_from_environment();
    return run_program(argc, argv, []() -> int { Staybar4(); });
}
