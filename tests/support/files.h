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

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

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

// The folder of this test process for the files its tests make: a fresh
// folder under the system temp folder (TMPDIR), made on first use and
// removed when the process ends. It does not lie in the checkout, so the
// tests do not depend on where the checkout is or who may enter it, and it
// is open for reading to everybody, so that a child that dropped its rights
// (run_unprivileged) can reach it.
inline const std::filesystem::path& scratch_root() {
    struct Root {
        std::filesystem::path path;
        pid_t owner = ::getpid();
        Root() {
            std::string tmpl = (std::filesystem::temp_directory_path() / "skd-tests-XXXXXX").string();
            if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
            ::chmod(tmpl.c_str(), 0755);
            path = tmpl;
        }
        ~Root() {
            if (::getpid() != owner) return;
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Root root;
    return root.path;
}

// A fresh folder for the running test: scratch_root() / group / suite / name.
inline std::filesystem::path test_folder(std::string_view group) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path p = scratch_root() / std::string(group);
    if (info != nullptr) p = p / info->test_suite_name() / info->name();
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p);
    return p;
}

// A fresh folder for the running test, mapped as drive C: and made current.
// The mapping is cleared at the end.
class ScratchDrive {
public:
    ScratchDrive() {
        root_ = test_folder("scratch");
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

// A program of the build as a child that dropped its rights can start it:
// the build folder may lie where that user cannot enter (a private
// checkout), so the program is copied into scratch_root() / "bin" (once a
// process). Programs that start each other find one another there too, and
// the string file the programs read beside themselves goes with them.
inline std::filesystem::path reachable_program(const std::filesystem::path& exe) {
    const std::filesystem::path bin = scratch_root() / "bin";
    const std::filesystem::path copy = bin / exe.filename();
    std::error_code ec;
    if (!std::filesystem::exists(copy, ec)) {
        std::filesystem::create_directories(bin, ec);
        std::filesystem::copy_file(exe, copy, ec);
    }
    const std::filesystem::path strings = exe.parent_path() / "Trnsres.deu";
    if (std::filesystem::exists(strings, ec) && !std::filesystem::exists(bin / strings.filename(), ec))
        std::filesystem::copy_file(strings, bin / strings.filename(), ec);
    return copy;
}

// The unprivileged user a child of a root test drops to.
inline constexpr uid_t kUnprivileged = 65534;

// Gives every file and folder below the folder to the unprivileged user
// (when the tests run as root), so that only the modes a test sets decide
// what a child that dropped its rights may do there.
inline void give_to_unprivileged(const std::filesystem::path& folder) {
    if (::geteuid() != 0) return;
    std::error_code ec;
    if (::lchown(folder.c_str(), kUnprivileged, kUnprivileged) != 0) return;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        (void)::lchown(it->path().c_str(), kUnprivileged, kUnprivileged);
}

// Runs check in a child process that drops to an unprivileged user first
// when the tests run as root, since file modes do not bind root. The
// process's scratch folder (scratch_root) is given to that user first. The
// child's answer is the exit status: check returns 0 for success or a number
// that says which step failed; 90 means the rights could not be dropped.
template <typename F>
int run_unprivileged(F check) {
    give_to_unprivileged(scratch_root());
    const pid_t pid = ::fork();
    if (pid < 0) return 99;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivileged) != 0 ||
                                  ::setuid(kUnprivileged) != 0))
            ::_exit(90);
        ::_exit(check());
    }
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid || !WIFEXITED(st)) return 98;
    return WEXITSTATUS(st);
}

}  // namespace testfiles
