/*
 * Starts a child through posix_spawn with the caller's own environment and returns without
 * waiting, so collecting the child's end through pid is left to the caller.
 */
#include "platform/win/spawn.h"

#include <signal.h>
#include <spawn.h>

extern char** environ;

int spawn_program(const std::string& exe, std::vector<std::string> argv, bool own_session, pid_t& pid) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    // posix_spawn takes the arguments as pointers ended by a null. They point into this function's
    // own copy of the strings, which lives until the call is over.
    args.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (own_session) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    pid = -1;
    const int rc = ::posix_spawn(&pid, exe.c_str(), nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc;
}
