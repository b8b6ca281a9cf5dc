// The end of the process. Every routine that ends the program goes through
// program_exit, so that tests can replace the ending by a hook that throws.
#pragma once

#include <cstdint>
#include <functional>

// Exit status of a program that ends on a failure (no project, a file that
// cannot be opened): never 0, so that a caller sees the failure.
inline constexpr int32_t kExitFailure = 1;

using ExitHook = std::function<void(int32_t code)>;

// Replaces the ending; an empty hook restores the default (std::exit, which
// closes every unit through the unit table's end-of-program handler).
void set_exit_hook(ExitHook hook);

// Runs the hook; when the hook returns, the process ends all the same.
[[noreturn]] void program_exit(int32_t code);

// Thrown by the test hook below.
struct ProgramExit {
    int32_t code;
};
// A hook that throws ProgramExit instead of ending the process (for tests).
void throw_on_exit();
