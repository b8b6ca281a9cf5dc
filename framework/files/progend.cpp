/*
 * Ends the process through one shared hook slot: a hook that throws leaves program_exit by its
 * exception, before std::exit.
 */
#include "framework/files/progend.h"

#include <cstdlib>

namespace {
ExitHook& exit_hook() {
    static ExitHook hook;
    return hook;
}
}  // namespace

void set_exit_hook(ExitHook hook) { exit_hook() = std::move(hook); }

void program_exit(int32_t code) {
    if (auto& hook = exit_hook()) hook(code);
    std::exit(code);
}

void throw_on_exit() {
    set_exit_hook([](int32_t code) { throw ProgramExit{code}; });
}
