// Comparing a listing a program wrote with the one a reference script
// renders: the script run through python3, and the first line that differs
// reported with both texts.
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace testfiles {

// Runs python3 with the arguments; true when it ended with 0.
inline bool run_python(std::vector<std::string> args) {
    args.insert(args.begin(), "python3");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) return false;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The bytes of a listing equal, or the first line (CR LF ended) that differs.
inline void expect_same_listing(const std::string& got, const std::string& expected) {
    const auto lines = [](const std::string& s) {
        std::vector<std::string> out;
        for (std::size_t at = 0; at < s.size();) {
            std::size_t end = s.find("\r\n", at);
            if (end == std::string::npos) end = s.size();
            out.push_back(s.substr(at, end - at));
            at = end + 2;
        }
        return out;
    };
    const auto a = lines(got), b = lines(expected);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
        if (x != y) {
            ADD_FAILURE() << "line " << i + 1 << "\n got:      [" << x << "]\n expected: [" << y << "]";
            return;
        }
    }
    EXPECT_EQ(got, expected);
}

}  // namespace testfiles
