#include "framework/files/chaiet.h"

#include <string>

#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/text.h"

void chain_mask_state_done() {
    if (chain_state.set_mask_state5) chain_state.set_mask_state5(2);
}

void Chaiet(std::string_view command) {
    chain_mask_state_done();
    close_unit(unit_mask_files);
    const Text<5> cmd(command);
    if (cmd == "ENDE") {
        // Only the failure path of file opening ends here: the exit status
        // must say so.
        program_exit(kExitFailure);
    }
    Run_Next_Program(std::string(cmd.trimmed()));
}
