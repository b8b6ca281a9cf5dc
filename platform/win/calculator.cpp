/*
 * Finds the first installed calculator from a fixed list on a search path and launches it as a
 * child process. The one-argument start reads PATH, taking an unset one as empty, and hands on to
 * the other, which searches, spawns and leaves a background thread waiting for the child.
 */
#include "platform/win/calculator.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/win/spawn.h"

std::string find_calculator(std::string_view search_path) {
    // Programs form the outer loop, so rank in the list beats folder order: with "/a:/b", kcalc in
    // /b wins over xcalc in /a.
    for (const std::string_view program : calculator_programs) {
        std::string_view rest = search_path;
        for (;;) {
            const std::size_t colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" +
                                          std::string(program);
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return {};
}

CalculatorStart start_calculator(std::string& reason) {
    const char* path = std::getenv("PATH");
    return start_calculator(reason, path != nullptr ? std::string_view(path) : std::string_view());
}

CalculatorStart start_calculator(std::string& reason, std::string_view search_path) {
    const std::string exe = find_calculator(search_path);
    if (exe.empty()) return CalculatorStart::none;
    pid_t pid = -1;
    const int rc = spawn_program(exe, {exe.substr(exe.find_last_of('/') + 1)}, true, pid);
    if (rc != 0) {
        reason = std::strerror(rc);
        return CalculatorStart::failed;
    }
    // Without this wait the ended child would stay a zombie; pid is captured by value because the
    // thread outlives the call.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return CalculatorStart::started;
}
