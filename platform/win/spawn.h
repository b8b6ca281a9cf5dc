// Program starts with an argument vector, never through a shell: the child
// gets a cleared signal mask and SIGPIPE, SIGINT and SIGQUIT at their
// defaults, and with own_session a session of its own, so that it outlives
// the caller's terminal session.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts exe with argv (argv[0] included). 0 and pid set, or the error
// number of the start.
int spawn_program(const std::string& exe, std::vector<std::string> argv, bool own_session, pid_t& pid);
