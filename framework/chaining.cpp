#include "framework/chaining.h"

#include <string>

#include "framework/progend.h"
#include "framework/units.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/text.h"

void Chaiet(std::string_view command) {
    close_unit(unit_mask_files);
    const Text<5> cmd(command);
    if (cmd == "ENDE") {
        // Only the failure path of file opening ends here: the exit status
        // must say so.
        program_exit(kExitFailure);
    }
    Run_Next_Program(std::string(cmd.trimmed()));
}
