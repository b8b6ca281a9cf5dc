// The short end of the chain, used by the failure path of file opening
// (framework/files/openan.h). The full chaining is the project layer's
// (framework/project/chaining.h).
#pragma once

#include <string_view>

#include "incl/chain_state.h"

// Tells the screen layer that the masks are done (mask-state value 5 := 2)
// through the chaining state's hook; nothing when no hook is installed.
void chain_mask_state_done();

// Sets mask-state value 5 to 2 and closes unit 31; "ENDE " ends the process
// as a failure; any other command is started as the next program of the
// system and Chaiet returns.
void Chaiet(std::string_view command);
