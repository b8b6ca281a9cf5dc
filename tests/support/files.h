// Small file helpers for the tests: whole files in and out, and a scratch
// installation folder that drive C: is mapped to.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/win/dospath.h"

namespace testfiles {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<uint8_t> slurp_bytes(const std::filesystem::path& p) {
    const std::string s = slurp(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline void spit(const std::filesystem::path& p, std::string_view s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

// A fresh folder for the running test under the build folder, mapped as
// drive C: and made current. The mapping is cleared at the end.
class ScratchDrive {
public:
    ScratchDrive() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::path(SKD_BUILD_DIR) / "scratch" / info->test_suite_name() / info->name();
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
    }
    ~ScratchDrive() { dos_clear_drives(); }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Runs check in a child process that drops to an unprivileged user first
// when the tests run as root, since file modes do not bind root. The child's
// answer is the exit status: check returns 0 for success or a number that
// says which step failed; 90 means the rights could not be dropped.
template <typename F>
int run_unprivileged(F check) {
    const pid_t pid = ::fork();
    if (pid < 0) return 99;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::_exit(check());
    }
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid || !WIFEXITED(st)) return 98;
    return WEXITSTATUS(st);
}

}  // namespace testfiles
