// The program entry: the shell the environment chooses, the program thread
// below the Qt thread with its floating-point traps off, and the end of the
// program handed to the main thread, which closes the window at once after
// the clean-up or asks first. The runs are processes of their own
// (probe/entry_probe.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "programs/entry/program_entry.h"
#include "support/files.h"

namespace {

struct ProbeRun {
    int status = -1;
    std::string out;
};

// The probe with arguments, in an environment of these assignments ("NAME="
// removes the variable).
ProbeRun probe(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    const std::string out = testfiles::test_folder("entry_probe") / "out.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const std::string& e : env) {
            const std::size_t eq = e.find('=');
            if (eq + 1 == e.size()) {
                ::unsetenv(e.substr(0, eq).c_str());
            } else {
                ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
        }
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(93);
        std::vector<std::string> all{SKD_ENTRY_PROBE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(95);
    }
    ProbeRun r;
    int st = 0;
    r.status = pid > 0 && ::waitpid(pid, &st, 0) == pid && WIFEXITED(st) ? WEXITSTATUS(st) : 99;
    r.out = testfiles::slurp(out);
    return r;
}

const std::vector<std::string> kWindow = {"SKD_SHELL=qt"};

TEST(ProgramEntry, TheShellTheEnvironmentChooses) {
    struct Case {
        const char* shell;
        bool display;
        ShellKind kind;
        int error_status;
    };
    const Case cases[] = {
        {nullptr, true, ShellKind::qt, 0},       {nullptr, false, ShellKind::headless, 0},
        {"", true, ShellKind::qt, 0},            {"qt", true, ShellKind::qt, 0},
        {"qt", false, ShellKind::qt, 1},         {"headless", true, ShellKind::headless, 0},
        {"terminal", true, ShellKind::terminal, 0}, {"fenster", true, ShellKind::headless, 2},
    };
    for (const Case& c : cases) {
        const ShellChoice s = choose_shell(c.shell, "skript.txt", c.display);
        EXPECT_EQ(s.kind, c.kind) << (c.shell ? c.shell : "-");
        EXPECT_EQ(s.error_status, c.error_status) << (c.shell ? c.shell : "-");
        EXPECT_EQ(s.error.empty(), c.error_status == 0);
        EXPECT_EQ(s.script, "skript.txt");
    }
    EXPECT_EQ(probe({"threads"}, {"SKD_SHELL=fenster"}).status, 2);
    const ProbeRun none = probe({"threads"}, {"SKD_SHELL=qt", "QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("keine Anzeige"), std::string::npos) << none.out;
    const ProbeRun script = probe({"threads"}, {"SKD_SHELL=headless", "SKD_SCRIPT=/nicht/da"});
    EXPECT_EQ(script.status, 1);
    EXPECT_NE(script.out.find("/nicht/da"), std::string::npos) << script.out;
}

TEST(ProgramEntry, EachProgramOfAChainTakesItsNextScript) {
    unsetenv("SKD_SCRIPT_KALON1");
    std::string taken;
    EXPECT_STREQ(program_script("/bin/kalon1", "alle.txt", taken), "alle.txt");
    EXPECT_EQ(program_script("/bin/kalon1", nullptr, taken), nullptr);
    setenv("SKD_SCRIPT_KALON1", "a.txt:b.txt", 1);
    EXPECT_STREQ(program_script("/x/kalon1", "alle.txt", taken), "a.txt");
    EXPECT_STREQ(std::getenv("SKD_SCRIPT_KALON1"), "b.txt");
    // Another program keeps to its own variable.
    EXPECT_STREQ(program_script("kmp", "alle.txt", taken), "alle.txt");
    EXPECT_STREQ(program_script("kalon1", "alle.txt", taken), "b.txt");
    EXPECT_STREQ(std::getenv("SKD_SCRIPT_KALON1"), "");
    // The list used up: SKD_SCRIPT again.
    EXPECT_STREQ(program_script("kalon1", "alle.txt", taken), "alle.txt");
    unsetenv("SKD_SCRIPT_KALON1");
}

TEST(ProgramEntry, TheProgramThreadRunsLowerWithTheTrapsOff) {
    const ProbeRun r = probe({"threads"}, kWindow);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("nice 4, traps 0, main thread 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1/0 inf"), std::string::npos) << r.out;
    // Without a window the program runs on the main thread.
    const ProbeRun headless = probe({"threads"}, {"SKD_SHELL=headless"});
    EXPECT_NE(headless.out.find("nice 0, traps 0, main thread 1"), std::string::npos) << headless.out;
}

TEST(ProgramEntry, TheStatusOfTheProgramEndsTheProcess) {
    // After the clean-up the window closes at once.
    const ProbeRun exit7 = probe({"exit", "7"}, kWindow);
    EXPECT_EQ(exit7.status, 7) << exit7.out;
    EXPECT_EQ(exit7.out.find("box:"), std::string::npos) << exit7.out;
    // Without it the window asks first; "Nein" keeps it until it is closed.
    for (const char* answer : {"Ja", "Nein"}) {
        const ProbeRun ask = probe({"ask", "5", answer}, kWindow);
        EXPECT_EQ(ask.status, 5) << answer << ask.out;
        EXPECT_NE(ask.out.find("box: Das Programm ist beendet."), std::string::npos) << ask.out;
    }
    const ProbeRun box = probe({"box"}, kWindow);
    EXPECT_EQ(box.status, 0) << box.out;
    EXPECT_NE(box.out.find("box: Vom Programm"), std::string::npos) << box.out;
}

}  // namespace
