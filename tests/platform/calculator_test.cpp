/*
 * Checks the lookup and launch of a desktop calculator against throwaway folders filled with small
 * fake programs. Each test passes its own search path, so calculators installed on the machine
 * don't affect the result. Launch outcomes are told apart as none, started or failed.
 */
#include "platform/win/calculator.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// An explicit chmod gives the exact mode, whatever the umask.
void program(const fs::path& p, std::string_view body, mode_t mode = 0755) {
    testfiles::spit(p, body);
    ::chmod(p.c_str(), mode);
}

TEST(Calculator, FoundOnTheSearchPathInItsOrder) {
    const fs::path dir = testfiles::test_folder("calc");
    const fs::path a = dir / "a", b = dir / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    const std::string path = a.string() + ":" + b.string();
    EXPECT_EQ(find_calculator(path), "");
    program(a / "kcalc", "#!/bin/sh\n", 0644);  // not executable
    fs::create_directories(a / "galculator");    // a folder
    EXPECT_EQ(find_calculator(path), "");
    program(b / "xcalc", "#!/bin/sh\n");
    EXPECT_EQ(find_calculator(path), (b / "xcalc").string());
    // xcalc is still in the same folder, so this shows that gnome-calculator is preferred to it.
    program(b / "gnome-calculator", "#!/bin/sh\n");
    EXPECT_EQ(find_calculator(path), (b / "gnome-calculator").string());
    EXPECT_EQ(find_calculator(""), "");
    std::string reason;
    EXPECT_EQ(start_calculator(reason, a.string()), CalculatorStart::none);
}

// The calculator gets no arguments.
TEST(Calculator, StartedWithoutArguments) {
    const fs::path dir = testfiles::test_folder("calc");
    const fs::path marker = dir / "started";
    program(dir / "xcalc", "#!/bin/sh\necho \"$#\" > '" + marker.string() + "'\n");
    std::string reason;
    ASSERT_EQ(start_calculator(reason, dir.string()), CalculatorStart::started);
    // The script runs in its own process, so poll for up to 5 s (500 × 10 ms). The shell creates
    // the marker before echo fills it, hence the wait for content.
    for (int i = 0; i < 500 && testfiles::slurp(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testfiles::slurp(marker), "0\n");
}

TEST(Calculator, AProgramThatCannotStartSaysWhy) {
    const fs::path dir = testfiles::test_folder("calc");
    // Executable, but with neither a #! line nor a binary header, so the search accepts it and
    // only the launch fails.
    program(dir / "xcalc", "not a program", 0755);
    std::string reason;
    EXPECT_EQ(start_calculator(reason, dir.string()), CalculatorStart::failed);
    EXPECT_FALSE(reason.empty());
}

}  // namespace
