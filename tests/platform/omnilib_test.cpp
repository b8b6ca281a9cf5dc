#include "platform/omnilib/omnilib.h"
#include "platform/omnilib/omnilib_linux.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/dospath.h"

#include <gtest/gtest.h>

#include "platform/fsys_faults.h"

#include "support/files.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using testfiles::slurp;
using testfiles::spit;

// Answers -1 for a child that a signal ended or that cannot be waited for, so a crash is not taken
// for exit status 0. The wait reaps the child, so it works once for each process.
int wait_exit(pid_t pid) {
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class OmnilibTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into this array, so it cannot be a constant string.
        char tmpl[] = "/tmp/skd_omnilib_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        dos_clear_drives();
        dos_set_drive('C', root);
        dos_set_current('C');
        fs::create_directories(root / "SKELDAU" / "W7" / "D1");
        fs::create_directories(root / "bin");
        o.set_program_folder(root / "bin");
        o.set_user_name("anna");
        // The config and run folders are only named here, not made; the page value test relies on
        // the routine to make what it needs.
        o.set_config_folder(root / "config" / "skeldau");
        o.set_runtime_folder(root / "run");
        o.set_program_name("kalon1");
        set_shell(&sh);
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT can leave the variable set, and the global pointers
        // would outlive the members o and sh they point to. Both are undone here whatever the test
        // did.
        unsetenv("SKD_CHAIN_LOCKS");
        set_shell(nullptr);
        set_omnilib(nullptr);
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A stand-in program that writes its arguments, one a line, to out.
    void stand_in(const std::string& name, const fs::path& out) {
        // The script puts the output path in single quotes, so that path must not contain one.
        // printf gets each argument as data, so an argument with a blank in it still fills one
        // line.
        const fs::path p = root / "bin" / name;
        spit(p, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.string() + "'\n");
        fs::permissions(p, fs::perms::owner_all);
    }

    // The plan folder with its closing backslash; the chain entries below contain it in just this
    // form.
    static constexpr const char* plan = "C:\\SKELDAU\\W7\\D1\\";
    fs::path root;
    LinuxOmnilib o;
    HeadlessShell sh;
};

TEST(ProgramCommand, MapsNameAndSplitsArguments) {
    struct Case {
        // A string_view can carry a NUL inside the line: KALON2.EXE, a NUL and junk make 15 bytes,
        // of which the ten before the NUL count.
        std::string_view line;
        const char* program;
        std::vector<std::string> args;
    };
    // The folder and the extension fall away and the name becomes lower case. Quotes group words
    // and vanish, so "" is an empty argument, and characters a shell would act on stay plain text.
    const Case cases[] = {
        {"KALON2.EXE", "kalon2", {}},
        {std::string_view("KALON2.EXE\0junk", 15), "kalon2", {}},
        {"C:\\SKELDAU\\KALON2.EXE WAND", "kalon2", {"WAND"}},
        {"  Redak32.exe /s K1 /prj \"C:\\Mein Haus\" /pos X  ", "redak32",
         {"/s", "K1", "/prj", "C:\\Mein Haus", "/pos", "X"}},
        {"STAPEL", "stapel", {}},
        {"kalo.exe a;b $HOME `x` \"\"", "kalo", {"a;b", "$HOME", "`x`", ""}},
    };
    for (const auto& c : cases) {
        const auto pc = parse_program_command(c.line);
        ASSERT_TRUE(pc) << c.line;
        EXPECT_EQ(pc->program, c.program) << c.line;
        EXPECT_EQ(pc->args, c.args) << c.line;
    }
    // Refused are lines without a name, with a slash or "..", with an open quote, with | in the
    // name, with an extension alone, and with a folder alone.
    const char* refused[] = {"", "    ", "../kalon2", "bin/kalon2", "..\\KALON2.EXE", "C:\\A\\..\\KALON2.EXE",
                             "\"KALON2.EXE", "KAL|ON2.EXE", ".EXE", "C:\\SKELDAU\\"};
    for (const char* line : refused) EXPECT_FALSE(parse_program_command(line)) << line;
}

TEST_F(OmnilibTest, StartsStandInWithArgumentVectorNotThroughShell) {
    const fs::path out = root / "args.txt";
    stand_in("kalon2", out);
    // A shell would run the touch and make pwned in the current folder. Split at the blanks
    // outside quotes, the rest of the line gives four arguments: WAND, a b, $(touch and pwned);x.
    EXPECT_EQ(o.run_next_program("C:\\SKELDAU\\KALON2.EXE WAND \"a b\" $(touch pwned);x"), omni_ok);
    // This start does not wait for the program, so the test has to before it reads the output.
    ASSERT_GT(o.last_started(), 0);
    EXPECT_EQ(wait_exit(o.last_started()), 0);
    EXPECT_EQ(slurp(out), "WAND\na b\n$(touch\npwned);x\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_TRUE(sh.events().empty());

    // The kernel start waits for the kernel to end.
    const fs::path kout = root / "kernel.txt";
    stand_in("kern", kout);
    EXPECT_EQ(o.run_ostrana_rechenkern("C:\\KERN.E /n /c C:|Haus|WAND"), omni_ok);
    // Read without a wait, as the kernel has ended by the time the call returns.
    EXPECT_EQ(slurp(kout), "/n\n/c\nC:|Haus|WAND\n");
}

TEST_F(OmnilibTest, MissingOrUnsafeProgramIsNotAvailable) {
    // kalon2 is there and can run, so the two paths with ".." below are refused for their form and
    // not for a missing program.
    stand_in("kalon2", root / "x.txt");
    spit(root / "bin" / "kalo", "#!/bin/sh\n");  // not executable
    fs::create_directories(root / "bin" / "rzman");  // a folder, not a program
    const char* lines[] = {"CALC.EXE", "KALO.EXE", "RZMAN.EXE /s K1", "..\\KALON2.EXE", "../bin/kalon2", ""};
    for (const char* line : lines) {
        // The events are cleared for each line so that exactly one box can be asked of each failed
        // start.
        sh.clear_events();
        EXPECT_EQ(o.run_next_windows_program(line), omni_not_available) << line;
        const auto ev = sh.events();
        ASSERT_EQ(ev.size(), 1u) << line;
        EXPECT_NE(ev[0].text.find("nicht verfügbar"), std::string::npos) << ev[0].text;
    }
    EXPECT_EQ(o.run_ostrana_rechenkern("NOKERNEL.EXE /n"), omni_not_available);
    EXPECT_EQ(o.run_mdi_window("druck.lst"), 0);
}

TEST_F(OmnilibTest, LockCarriesUserAndHolderAndGuardsAgainstOtherUsers) {
    // bert lives in the same process as o, so here the user's name alone keeps the two apart.
    LinuxOmnilib bert;
    bert.set_user_name("bert");
    int32_t locked = -1;
    const fs::path d1 = root / "SKELDAU" / "W7" / "D1";

    // Text<50> is padded with blanks to its full width; the lock file has the name without them.
    EXPECT_EQ(o.lock_position(7, Text<50>("anna"), plan), omni_ok);
    const std::string taken = slurp(d1 / "lock0007.lck");
    EXPECT_TRUE(std::regex_match(taken, std::regex("anna\n[^ \n]+ " + std::to_string(getpid()) + " [0-9]+\n")))
        << taken;
    EXPECT_EQ(o.lock_position(7, "anna", plan), omni_ok);  // taking again changes nothing
    EXPECT_EQ(slurp(d1 / "lock0007.lck"), taken);
    EXPECT_EQ(o.is_position_locked(7, locked, plan), omni_ok);
    // The flag tells of another user's lock, so the holder himself reads 0 while bert reads 1.
    EXPECT_EQ(locked, 0);

    EXPECT_EQ(bert.is_position_locked(7, locked, plan), omni_ok);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(bert.lock_position(7, "bert", plan), omni_locked_by_other);
    EXPECT_EQ(bert.unlock_position(7, plan), omni_not_held);
    // A refused take and a refused release must leave the file byte for byte as it was.
    EXPECT_EQ(slurp(d1 / "lock0007.lck"), taken);

    EXPECT_EQ(bert.lock_position(8, "bert", plan), omni_ok);  // other positions are free
    EXPECT_EQ(o.unlock_position(7, plan), omni_ok);           // one release frees it
    EXPECT_FALSE(fs::exists(d1 / "lock0007.lck"));
    EXPECT_EQ(bert.is_position_locked(7, locked, plan), omni_ok);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(o.unlock_position(7, plan), omni_ok);  // nothing to release

    // Content that is not a name followed by holders counts as another
    // user's lock, and nobody releases it.
    for (const char* content : {"", "anna", "\n", "an\x01na\n", "anna\n\n", "anna\nhost 12\n", "anna\nhost 0 5\n",
                                "anna\nhost 12 5 x\n"}) {
        // In these contents "anna" lacks its line end, "host 12" has one number too few, "host 0
        // 5" has 0 as the process id, and "host 12 5 x" has a field too many.
        spit(d1 / "lock0009.lck", content);
        EXPECT_EQ(o.is_position_locked(9, locked, plan), omni_ok);
        EXPECT_EQ(locked, 1) << content;
        EXPECT_EQ(o.lock_position(9, "anna", plan), omni_locked_by_other) << content;
        EXPECT_EQ(o.unlock_position(9, plan), omni_not_held) << content;
        EXPECT_EQ(slurp(d1 / "lock0009.lck"), content);
    }
    // The name alone: the user's lock with a holder nobody knows. Another
    // user stays out; the user joins it, and his release frees it.
    spit(d1 / "lock0009.lck", "anna\n");
    EXPECT_EQ(bert.lock_position(9, "bert", plan), omni_locked_by_other);
    EXPECT_EQ(o.unlock_position(9, plan), omni_not_held);
    EXPECT_EQ(o.lock_position(9, "anna", plan), omni_ok);
    EXPECT_EQ(o.unlock_position(9, plan), omni_ok);
    EXPECT_FALSE(fs::exists(d1 / "lock0009.lck"));
}

// A process of its own that takes and releases one position when told; it
// answers each order with the status.
class HolderProcess {
public:
    // Forks inside the constructor, and the child never leaves it: it serves orders until its pipe
    // ends and then calls _exit, so it runs neither the test nor the destructors of the parent. If
    // a pipe or the fork fails, pid_ is -1 and ask answers -1.
    HolderProcess(const std::string& user, int32_t position, const std::string& folder) {
        if (pipe(orders_) != 0 || pipe(answers_) != 0) return;
        pid_ = fork();
        if (pid_ != 0) return;
        // The child drops its own copy of the writing end; with it open, its read would not see
        // the end of the orders and the process would not stop.
        close(orders_[1]);
        close(answers_[0]);
        // Made after the fork, so that the lock is held under the child's process id.
        LinuxOmnilib me;
        me.set_user_name(user);
        char order = 0;
        while (read(orders_[0], &order, 1) == 1) {
            const int32_t st =
                order == 't' ? me.lock_position(position, user, folder) : me.unlock_position(position, folder);
            // The status travels as one byte, so the codes have to fit into a char; -1 is what ask
            // answers when the talk itself fails.
            const char answer = static_cast<char>(st);
            if (write(answers_[1], &answer, 1) != 1) break;
        }
        _exit(0);
    }
    // The child leaves without releasing, so a lock it still holds stays behind with a holder that
    // has ended.
    ~HolderProcess() { end(false); }
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    int32_t take() { return ask('t'); }
    int32_t release() { return ask('r'); }
    // Ends the process at once, without a release.
    void kill_now() { end(true); }

private:
    // Waits for the answer before it returns, so a take or release is complete by then and the
    // steps of several holders happen in the order the test gives them.
    int32_t ask(char order) {
        char answer = -1;
        if (pid_ <= 0 || write(orders_[1], &order, 1) != 1 || read(answers_[0], &answer, 1) != 1) return -1;
        return answer;
    }
    // Without the kill, the child ends when its order pipe closes. A holder forked later has
    // inherited the writing ends of earlier ones and keeps them open, so the later one must end
    // first or the waitpid here would block; locals destroyed in reverse order give that.
    void end(bool hard) {
        if (pid_ <= 0) return;
        if (hard) kill(pid_, SIGKILL);
        close(orders_[1]);
        close(answers_[0]);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int orders_[2] = {-1, -1};
    int answers_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// The first line of a lock file without its line end.
std::string lock_user_of(const fs::path& lock) {
    const std::string s = slurp(lock);
    return s.substr(0, s.find('\n'));
}

TEST_F(OmnilibTest, ProcessesOfOneUserHoldTheLockTogether) {
    LinuxOmnilib bert;
    bert.set_user_name("bert");
    const fs::path lock7 = root / "SKELDAU" / "W7" / "D1" / "lock0007.lck";
    // Two processes of one user; o is a third of the same user and takes no lock in this test.
    HolderProcess a("anna", 7, plan), b("anna", 7, plan);

    ASSERT_EQ(a.take(), omni_ok);
    EXPECT_EQ(b.take(), omni_ok);  // the user's own lock: b joins
    EXPECT_EQ(o.unlock_position(7, plan), omni_not_held);  // this process holds nothing
    EXPECT_EQ(a.release(), omni_ok);
    ASSERT_TRUE(fs::exists(lock7));  // b still holds it
    EXPECT_EQ(lock_user_of(lock7), "anna");
    EXPECT_EQ(bert.lock_position(7, "bert", plan), omni_locked_by_other);
    EXPECT_EQ(a.release(), omni_not_held);
    EXPECT_EQ(b.release(), omni_ok);
    EXPECT_FALSE(fs::exists(lock7));
    EXPECT_EQ(bert.lock_position(7, "bert", plan), omni_ok);
    EXPECT_EQ(a.take(), omni_locked_by_other);
    EXPECT_EQ(bert.unlock_position(7, plan), omni_ok);

    // A holder that ended without a release: the next change of its user
    // drops it, and a lock whose holders have all ended is left over, free
    // for another user.
    HolderProcess c("anna", 7, plan);
    ASSERT_EQ(a.take(), omni_ok);
    ASSERT_EQ(c.take(), omni_ok);
    // kill_now reaps the process, so a is certainly gone when c releases. c is then the last
    // living holder and the file goes, although a did not release.
    a.kill_now();
    EXPECT_EQ(c.release(), omni_ok);
    EXPECT_FALSE(fs::exists(lock7));
    ASSERT_EQ(c.take(), omni_ok);
    int32_t locked = -1;
    EXPECT_EQ(bert.is_position_locked(7, locked, plan), omni_ok);
    EXPECT_EQ(locked, 1);
    // The file stays after this, but its one holder has ended, so it no longer counts as locked
    // and bert can replace it.
    c.kill_now();
    EXPECT_EQ(bert.is_position_locked(7, locked, plan), omni_ok);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(bert.lock_position(7, "bert", plan), omni_ok);
    EXPECT_EQ(lock_user_of(lock7), "bert");
}

// A started program that writes the locks it was told of to `told`, then
// runs until it is ended.
class ToldProgram {
public:
    // Takes charge of the process: it is killed and reaped in end() or by the destructor.
    explicit ToldProgram(pid_t pid, fs::path told) : pid_(pid), told_(std::move(told)) {}
    ~ToldProgram() { end(); }
    ToldProgram(const ToldProgram&) = delete;
    ToldProgram& operator=(const ToldProgram&) = delete;
    // What it was told; nullopt when it wrote nothing within 10 s.
    std::optional<std::string> told() const {
        // 1000 tries 10 ms apart make the 10 s. That the file exists is enough, because the script
        // moves it into place complete.
        for (int i = 0; i < 1000; ++i) {
            if (fs::exists(told_)) return slurp(told_);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    void end() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        // The next program writes to the same path, so the old answer must go or it would be taken
        // for the new one.
        fs::remove(told_);
    }

private:
    pid_t pid_;
    fs::path told_;
};

TEST_F(OmnilibTest, AKeptLockGoesWithTheChainedProgramAndOnAlongTheChain) {
    const fs::path folder = root / "SKELDAU" / "W7" / "D1";
    const fs::path told = root / "told.txt";
    const fs::path p = root / "bin" / "kalon2";
    // The text is written under another name and then moved, so told() cannot read half of it.
    // exec turns the shell into sleep, so the process that was started stays the holder and one
    // kill ends it.
    spit(p, "#!/bin/sh\nprintf '%s' \"$SKD_CHAIN_LOCKS\" > '" + told.string() + ".new'\nmv '" + told.string() +
                ".new' '" + told.string() + "'\nexec sleep 60\n");
    fs::permissions(p, fs::perms::owner_all);
    // Answers the holder lines alone, without the user's name. The file name is put together for
    // positions of one digit.
    const auto holders = [&](int32_t n) {
        const std::string s = slurp(folder / ("lock000" + std::to_string(n) + ".lck"));
        return s.substr(s.find('\n') + 1);
    };
    LinuxOmnilib bert;
    bert.set_user_name("bert");
    int32_t locked = -1;
    // An entry in SKD_CHAIN_LOCKS is the position in four digits, the folder and a closing bar:
    // 0007C:\SKELDAU\W7\D1\|.
    const std::string entry7 = std::string("0007") + plan + "|";

    // A start that keeps nothing tells the program of no lock; the lock
    // stays with this process.
    ASSERT_EQ(o.lock_position(7, "anna", plan), omni_ok);
    // This process's holder line, kept to see later whether the holder has changed.
    const std::string mine = holders(7);
    {
        ASSERT_EQ(o.run_next_program("KALON2.EXE"), omni_ok);
        ToldProgram prog(o.last_started(), told);
        EXPECT_EQ(prog.told(), "");
        EXPECT_EQ(holders(7), mine);
    }

    // Kept: the started program holds it in this process's place, another
    // user is refused while it runs, and once it has ended the lock is left
    // over.
    ASSERT_EQ(o.keep_lock_across_chain(7, plan), omni_ok);
    {
        ASSERT_EQ(o.run_next_program("KALON2.EXE"), omni_ok);
        ToldProgram prog(o.last_started(), told);
        EXPECT_EQ(prog.told(), entry7);
        EXPECT_NE(holders(7), mine);
        // The process id stands between blanks, which keeps 123 from matching inside 1234.
        EXPECT_NE(holders(7).find(" " + std::to_string(o.last_started()) + " "), std::string::npos) << holders(7);
        EXPECT_EQ(lock_user_of(folder / "lock0007.lck"), "anna");
        EXPECT_EQ(o.unlock_position(7, plan), omni_not_held);  // no longer this process's
        EXPECT_EQ(bert.lock_position(7, "bert", plan), omni_locked_by_other);
        // Reaps the program, so the holder is gone before bert asks.
        prog.end();
        EXPECT_EQ(bert.is_position_locked(7, locked, plan), omni_ok);
        EXPECT_EQ(locked, 0);
    }
    // The keeping served that one start.
    ASSERT_EQ(o.lock_position(7, "anna", plan), omni_ok);
    {
        ASSERT_EQ(o.run_next_program("KALON2.EXE"), omni_ok);
        ToldProgram prog(o.last_started(), told);
        EXPECT_EQ(prog.told(), "");
        EXPECT_EQ(holders(7), mine);
    }

    // A program that was handed a lock hands it on when it keeps its own
    // chain, and gives it back at its end otherwise.
    ASSERT_EQ(setenv("SKD_CHAIN_LOCKS", entry7.c_str(), 1), 0);
    {
        // carrier plays the program that was handed the lock. It runs in this same process, whose
        // holder line the file still carries, and learns of the lock from the variable.
        LinuxOmnilib carrier;
        carrier.set_program_folder(root / "bin");
        carrier.set_user_name("anna");
        // Position 0 with an empty folder adds no lock of its own and passes on those that were
        // handed over; any other position with an empty folder is a bad argument, as the end of
        // this test shows.
        ASSERT_EQ(carrier.keep_lock_across_chain(0, ""), omni_ok);
        ASSERT_EQ(carrier.run_next_program("KALON2.EXE"), omni_ok);
        ToldProgram prog(carrier.last_started(), told);
        EXPECT_EQ(prog.told(), entry7);
        EXPECT_NE(holders(7).find(" " + std::to_string(carrier.last_started()) + " "), std::string::npos);
        EXPECT_EQ(bert.lock_position(7, "bert", plan), omni_locked_by_other);
    }
    // The program of the block above was killed when prog went out of scope, so its lock is left
    // over and can be taken afresh.
    ASSERT_EQ(o.lock_position(7, "anna", plan), omni_ok);
    ASSERT_EQ(setenv("SKD_CHAIN_LOCKS", entry7.c_str(), 1), 0);
    {
        LinuxOmnilib carrier;
        carrier.set_user_name("anna");
        carrier.release_handed_locks();
        EXPECT_FALSE(fs::exists(folder / "lock0007.lck"));
    }

    // Only a lock this process holds, of its user, is handed on.
    ASSERT_EQ(bert.lock_position(7, "bert", plan), omni_ok);
    // bert is in this process too, so only the user's name tells o that the lock is not its own to
    // hand on.
    const std::string berts = slurp(folder / "lock0007.lck");
    ASSERT_EQ(o.keep_lock_across_chain(7, plan), omni_ok);
    {
        ASSERT_EQ(o.run_next_program("KALON2.EXE"), omni_ok);
        ToldProgram prog(o.last_started(), told);
        // Once the program has answered, the start is complete and the lock file can be compared.
        ASSERT_TRUE(prog.told());
        EXPECT_EQ(slurp(folder / "lock0007.lck"), berts);
    }
    EXPECT_EQ(bert.unlock_position(7, plan), omni_ok);

    // Positions and folders that cannot be named.
    for (const auto& [n, f] : std::vector<std::pair<int32_t, std::string>>{
             {-1, plan}, {10000, plan}, {7, ""}, {7, "C:\\SKELDAU\\W|7\\"}}) {
        // 10000 does not fit into the four digits of an entry, and a bar in the folder would end
        // the entry too early.
        EXPECT_EQ(o.keep_lock_across_chain(n, f), omni_bad_argument) << n << " " << f;
    }
    unsetenv("SKD_CHAIN_LOCKS");
}

// Forks n processes that wait until all are made, then run race(k) and end
// with its answer; their ids.
template <typename F>
std::vector<pid_t> start_racers(int n, F race) {
    // Nobody writes to this pipe. The children block on it until its last writing end closes,
    // which releases them all at once; that is why each child closes its own copy first. A failed
    // pipe or fork gives fewer ids than asked for, so the callers check the count.
    int go[2];
    if (pipe(go) != 0) return {};
    std::vector<pid_t> kids;
    for (int k = 0; k < n; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1);
            // _exit keeps the child from going on with the test as a second copy of it.
            _exit(race(k));
        }
        if (pid > 0) kids.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // start them all
    return kids;
}

TEST_F(OmnilibTest, RacingProcessesNeverBothTakeAFreeLock) {
    constexpr int racers = 8;
    for (int32_t pos = 1; pos <= 10; ++pos) {
        // Each racer answers on results and lives until end closes, so that
        // no lock is left over by an ended holder meanwhile.
        int results[2], end[2];
        ASSERT_EQ(pipe(results), 0);
        ASSERT_EQ(pipe(end), 0);
        const std::vector<pid_t> kids = start_racers(racers, [&](int k) {
            // Each racer must drop its copy of this end. Otherwise the racers would hold the pipe
            // open for each other and none would see it close.
            close(end[1]);
            LinuxOmnilib me;
            // Each racer is a user of its own, so there is no joining and exactly one of the eight
            // may win.
            me.set_user_name("user" + std::to_string(k));
            char c = me.lock_position(pos, "user" + std::to_string(k), plan) == omni_ok ? 'w' : 'l';
            (void)!write(results[1], &c, 1);
            (void)!read(end[0], &c, 1);
            return 0;
        });
        ASSERT_EQ(kids.size(), static_cast<std::size_t>(racers));
        close(results[1]);
        close(end[0]);
        int winners = 0;
        char c;
        for (int k = 0; k < racers && read(results[0], &c, 1) == 1; ++k) winners += c == 'w' ? 1 : 0;
        close(results[0]);
        // Closed only after the answers are in. From here on the racers may end, and the winner's
        // lock file stays with an ended holder.
        close(end[1]);
        for (pid_t pid : kids) wait_exit(pid);
        EXPECT_EQ(winners, 1) << "position " << pos;
        char name[16];
        std::snprintf(name, sizeof name, "lock%04d.lck", pos);
        const std::string holder = slurp(root / "SKELDAU" / "W7" / "D1" / name);
        // One user and one holder line: the losers have left no trace in the file.
        EXPECT_TRUE(std::regex_match(holder, std::regex("user[0-7]\n[^ \n]+ [0-9]+ [0-9]+\n"))) << holder;
    }
    for (const auto& e : fs::directory_iterator(root / "SKELDAU" / "W7" / "D1")) {
        EXPECT_EQ(e.path().extension(), ".lck") << e.path();  // no temporary files left
    }
}

// Processes of three users, two or three processes each, take one position
// and release it over and over; inside, each notes its entry and its exit
// in a shared log under flock. No entry may find a holder of another user
// inside.
TEST_F(OmnilibTest, RacingHoldersOfOneUserNeverLetAnotherUserIn) {
    constexpr int racers = 8;
    constexpr int takes = 60;
    const char* users[] = {"anna", "bert", "carl"};
    const fs::path log = root / "inside.log";
    const std::vector<pid_t> kids = start_racers(racers, [&](int k) {
        // Racers 0, 3 and 6 are anna, 1, 4 and 7 bert, 2 and 5 carl.
        const std::string user = users[k % 3];
        LinuxOmnilib me;
        me.set_user_name(user);
        // Opened in the child, after the fork. flock belongs to the open file, so processes
        // sharing one inherited descriptor would not shut each other out.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const auto note = [&](char what) {
            const std::string line = what + user + " " + std::to_string(getpid()) + "\n";
            flock(fd, LOCK_EX);
            const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            flock(fd, LOCK_UN);
            return ok;
        };
        bool fine = fd >= 0;
        // Only a full take and release counts; a refusal by another user's lock yields and tries
        // again.
        for (int done = 0; done < takes;) {
            const int32_t st = me.lock_position(3, user, plan);
            if (st == omni_locked_by_other) {
                sched_yield();
                continue;
            }
            if (st != omni_ok) return 2;
            // The entry is noted after the take and the exit before the release, so the stay in
            // the log lies within the real one, and an overlap there is an overlap of locks.
            // note() stands before && so that it runs even after an earlier failure and the log
            // stays complete.
            fine = note('+') && fine;
            usleep(1000);  // long enough for a process of the same user to join
            fine = note('-') && fine;
            fine = me.unlock_position(3, plan) == omni_ok && fine;
            ++done;
        }
        // Exit status 2 means an answer that was not expected from a take, 3 a note or a release
        // that failed.
        return fine ? 0 : 3;
    });
    ASSERT_EQ(kids.size(), static_cast<std::size_t>(racers));
    for (pid_t pid : kids) EXPECT_EQ(wait_exit(pid), 0);

    std::istringstream in(slurp(log));
    std::map<std::string, std::string> inside;  // process -> user
    int entries = 0;
    int overlaps = 0;
    for (std::string line; std::getline(in, line);) {
        // For "+anna 4711" the blank is at 5, so the user is the four characters from 1 and the
        // process is 4711.
        const std::size_t blank = line.find(' ');
        const std::string user = line.substr(1, blank - 1);
        const std::string process = line.substr(blank + 1);
        if (line[0] == '-') {
            inside.erase(process);
            continue;
        }
        ++entries;
        // Processes of the same user may be inside together; only another user's presence counts
        // as an overlap.
        if (std::any_of(inside.begin(), inside.end(), [&](const auto& h) { return h.second != user; })) ++overlaps;
        inside[process] = user;
    }
    // 8 racers with 60 takes each must give 480 entries; a lost one could hide an overlap.
    EXPECT_EQ(entries, racers * takes);
    EXPECT_EQ(overlaps, 0);
    for (const auto& e : fs::directory_iterator(root / "SKELDAU" / "W7" / "D1"))
        ADD_FAILURE() << "left behind: " << e.path();
}

// What the lock routines answer when the lock cannot be taken: a refused
// argument, a folder that cannot be written, a write that fails.
TEST(PositionLock, StatusSaysWhatFailed) {
    testfiles::ScratchDrive drive;
    const fs::path d1 = drive.root() / "W7" / "D1";
    fs::create_directories(d1);
    // A plain file, which one of the cases below names as if it were a folder.
    spit(drive.root() / "W7" / "datei", "x");
    const std::string folder = "C:\\W7\\D1\\";
    LinuxOmnilib o;
    o.set_user_name("anna");
    int32_t locked = -1;

    struct Bad {
        int32_t plan;
        const char* folder;
    };
    // In turn: positions outside 0 to 9999, no folder, a missing folder, a drive that is not
    // mapped, a path that climbs out of the drive, and a file used as a folder.
    const Bad bad[] = {{-1, "C:\\W7\\D1\\"}, {10000, "C:\\W7\\D1\\"}, {7, ""}, {7, "C:\\W8\\D1\\"},
                       {7, "Q:\\X\\"},       {7, "C:\\..\\..\\tmp\\"},  {7, "C:\\W7\\datei\\"}};
    for (const auto& b : bad) {
        EXPECT_EQ(o.lock_position(b.plan, "anna", b.folder), omni_bad_argument) << b.plan << " " << b.folder;
        EXPECT_EQ(o.is_position_locked(b.plan, locked, b.folder), omni_bad_argument) << b.folder;
        // locked started at -1, so the 0 shows that the routine sets it even when it refuses the
        // argument.
        EXPECT_EQ(locked, 0);
        EXPECT_EQ(o.unlock_position(b.plan, b.folder), omni_bad_argument) << b.folder;
    }
    EXPECT_EQ(o.lock_position(7, "   ", folder), omni_bad_argument);
    // A line end in the name would break the layout of the lock file, where the name is the whole
    // first line.
    EXPECT_EQ(o.lock_position(7, "an\nna", folder), omni_bad_argument);
    // ".." that stays inside the drive names the same folder.
    EXPECT_EQ(o.lock_position(0, "anna", "C:\\W7\\..\\W7\\D1\\"), omni_ok);
    EXPECT_EQ(o.unlock_position(0, folder), omni_ok);
    EXPECT_TRUE(fs::is_empty(d1));

    // A read-only plan folder: the lock can be neither taken nor released.
    EXPECT_EQ(testfiles::run_unprivileged([&] {
                  // Runs without privileges because root may write in a read-only folder. The
                  // lambda's answer becomes the exit status, and its number tells which step
                  // failed.
                  LinuxOmnilib me;
                  me.set_user_name("anna");
                  if (me.lock_position(7, "anna", folder) != omni_ok) return 1;
                  ::chmod(d1.c_str(), 0555);
                  // Mode 0555 forbids adding and removing names, so the take of 8 and the release
                  // of 7 both fail. The answers are kept and checked after the mode is back, so no
                  // early return leaves the folder read-only.
                  const int32_t take = me.lock_position(8, "anna", folder);
                  const int32_t release = me.unlock_position(7, folder);
                  ::chmod(d1.c_str(), 0755);
                  if (take != omni_io_error) return 2;
                  if (release != omni_io_error) return 3;
                  // The failed release must have left the lock held, so the same release works
                  // now.
                  if (me.unlock_position(7, folder) != omni_ok) return 4;
                  // A lock file that cannot be read: held, but by whom is unknown.
                  ::close(::open((d1 / "lock0009.lck").c_str(), O_CREAT | O_WRONLY, 0));
                  int32_t flag = 0;
                  // With the holder unknown the routine reports an error and still sets the flag,
                  // so a caller that looks only at the flag stays out.
                  if (me.is_position_locked(9, flag, folder) != omni_io_error || flag != 1) return 5;
                  if (me.lock_position(9, "anna", folder) != omni_io_error) return 6;
                  if (me.unlock_position(9, folder) != omni_io_error) return 7;
                  return ::unlink((d1 / "lock0009.lck").c_str()) == 0 ? 0 : 8;
              }),
              0);
    EXPECT_TRUE(fs::is_empty(d1));

    // A write that fails (a file-size limit, as a full disk does).
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A write past the limit raises SIGXFSZ, which would end the child; ignored, it lets the
        // write fail with an error instead. The limit also holds for good in this process, hence
        // the fork.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(9);
        LinuxOmnilib me;
        me.set_user_name("anna");
        _exit(me.lock_position(7, "anna", folder) == omni_io_error ? 0 : 1);
    }
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_TRUE(fs::is_empty(d1));  // neither a lock nor a temporary file
}

TEST_F(OmnilibTest, CopyReplacesTargetOrLeavesItUnchanged) {
    const fs::path d1 = root / "SKELDAU" / "W7" / "D1";
    // The NUL and the 0xff byte would show a copy that stops at a string end or treats the file as
    // text.
    spit(d1 / "dat0007.001", std::string("neu\0\xff", 5));
    spit(root / "arb1", "alt");
    int32_t status = -1;
    set_omnilib(&o);
    copyf("C:\\SKELDAU\\W7\\D1\\DAT0007.001", "C:\\ARB1", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(root / "arb1"), std::string("neu\0\xff", 5));

    spit(root / "arb1", "alt");
    // In turn: a missing source, a folder as source, a missing target folder, a folder as target,
    // and a source on a drive that is not mapped.
    const char* failing[][2] = {{"C:\\SKELDAU\\W7\\D1\\dat0008.001", "C:\\arb1"},
                                {"C:\\SKELDAU\\W7\\D1", "C:\\arb1"},
                                {"C:\\SKELDAU\\W7\\D1\\dat0007.001", "C:\\fehlt\\arb1"},
                                {"C:\\SKELDAU\\W7\\D1\\dat0007.001", "C:\\SKELDAU"},
                                {"Q:\\x", "C:\\arb1"}};
    for (const auto& f : failing) {
        copyf(f[0], f[1], status);
        EXPECT_NE(status, 0) << f[0] << " -> " << f[1];
    }
    EXPECT_EQ(slurp(root / "arb1"), "alt");
    // The failed copies aimed at names in this folder, so a temp file left by one would lie here.
    for (const auto& e : fs::directory_iterator(root)) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST_F(OmnilibTest, ModifyDateIsDayMonthYearWithSlashes) {
    const fs::path f = root / "SKELDAU" / "W7" / "D1" / "dat0007.001";
    spit(f, "x");
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 21;
    tm.tm_hour = 10;
    tm.tm_min = 42;
    tm.tm_sec = 50;
    // Lets mktime find out whether summer time applies. The time is made as local time, so the
    // expected text holds in any time zone.
    tm.tm_isdst = -1;
    const time_t when = mktime(&tm);
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    set_omnilib(&o);
    Text<25> date("stale");
    modify_date("C:\\SKELDAU\\W7\\D1\\DAT0007.001\0xx", date);
    // The date and time take 19 characters and 6 blanks fill the field to 25; nothing of the old
    // text stays.
    EXPECT_EQ(date.str(), "21/12/2026 10:42:50      ");
    // A missing file gives a blank field rather than the previous date.
    modify_date("C:\\SKELDAU\\W7\\D1\\dat0099.001", date);
    EXPECT_TRUE(date.blank());
}

TEST_F(OmnilibTest, PageValuesRoundTripInConfigFolder) {
    int32_t a = 5;
    int32_t b = 5;
    // The first argument 1 reads and 0 writes. Reading before anything was stored is no error and
    // sets both values to 0.
    EXPECT_EQ(o.rw_page_dbs(1, a, b), omni_ok);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    a = 1;
    b = 1234;
    EXPECT_EQ(o.rw_page_dbs(0, a, b), omni_ok);
    a = b = 0;
    // A second object can know the values only from the file, so this shows they were really
    // stored.
    LinuxOmnilib later;
    later.set_config_folder(root / "config" / "skeldau");
    EXPECT_EQ(later.rw_page_dbs(1, a, b), omni_ok);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1234);

    // The file must be two numbers on one line with a line end. "1 2" lacks the line end, and
    // 99999999999 is beyond 32 bits.
    for (const char* content : {"", "1", "1 x\n", "1 2", "1 2\n3\n", "99999999999 1\n"}) {
        spit(root / "config" / "skeldau" / "page_dbs", content);
        a = b = 7;
        EXPECT_EQ(o.rw_page_dbs(1, a, b), omni_io_error) << content;
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
    }
    EXPECT_EQ(o.rw_page_dbs(2, a, b), omni_bad_argument);
}

TEST_F(OmnilibTest, SecondInstanceSeesTheFirst) {
    // The child has its own object but the same run folder and program name, which makes it a
    // second instance of the same program. Its answer, 0 or 1, comes back as the exit status.
    const auto other_instance = [this]() {
        const pid_t pid = fork();
        if (pid == 0) {
            LinuxOmnilib me;
            me.set_runtime_folder(root / "run");
            me.set_program_name("kalon1");
            _exit(me.is_another_app_running());
        }
        return wait_exit(pid);
    };
    EXPECT_EQ(other_instance(), 0);  // nobody runs yet
    // The child before this one has ended, so its claim is gone and this process becomes the first
    // instance.
    EXPECT_EQ(o.is_another_app_running(), 0);
    EXPECT_EQ(o.is_another_app_running(), 0);  // asking again is no second instance
    EXPECT_EQ(other_instance(), 1);
    o.release_instance_lock();
    EXPECT_EQ(other_instance(), 0);
}

TEST_F(OmnilibTest, WriteProtection) {
    const fs::path planf = root / "SKELDAU" / "W7" / "D1" / "PLANN";
    spit(planf, "x");
    EXPECT_EQ(o.is_projekt_schreibgeschuzt("C:\\SKELDAU\\W7\\D1\\plann"), 0);
    // plann1 does not exist, but its folder can be written to, so it does not count as protected;
    // a missing folder does.
    EXPECT_EQ(o.is_projekt_schreibgeschuzt("C:\\SKELDAU\\W7\\D1\\plann1"), 0);
    EXPECT_NE(o.is_projekt_schreibgeschuzt("C:\\SKELDAU\\W9\\D1\\plann"), 0);
    EXPECT_NE(o.is_projekt_schreibgeschuzt(""), 0);
    // The child sees the project at all: writable for everyone, not protected.
    for (const fs::path& d : {root, root / "SKELDAU", root / "SKELDAU" / "W7"})
        fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(planf, fs::perms::all);
    fs::permissions(planf.parent_path(), fs::perms::all);
    // Checked without privileges, since the mode bits do not hold root back.
    EXPECT_EQ(testfiles::run_unprivileged([&] {
                  return o.is_projekt_schreibgeschuzt("C:\\SKELDAU\\W7\\D1\\plann") == 0 ? 0 : 3;
              }),
              0);
    // First the file alone is read-only, in a writable folder; further down it is the other way
    // round. Either is enough for protection.
    fs::permissions(planf, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(testfiles::run_unprivileged([&] {
                  return o.is_projekt_schreibgeschuzt("C:\\SKELDAU\\W7\\D1\\plann") != 0 ? 0 : 1;
              }),
              0);
    fs::permissions(planf, fs::perms::all);
    fs::permissions(planf.parent_path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(testfiles::run_unprivileged([&] {
                  return o.is_projekt_schreibgeschuzt("C:\\SKELDAU\\W7\\D1\\plann") != 0 ? 0 : 2;
              }),
              0);
    // Without write permission on the folder an ordinary user could not delete the file in it, and
    // TearDown would leave the scratch folder behind.
    fs::permissions(planf.parent_path(), fs::perms::owner_all);
}

TEST_F(OmnilibTest, MessagesAndDialogsGoThroughTheShell) {
    set_omnilib(&o);
    Error_Message_Openan("C:\\SKELDAU\\W7\\D1\\PLANN\0", 6414);
    mesbox("WAND 1          POSITION NICHT VORHANDEN\0 ");
    // Bytes 0x84 and 0xE1 are ä and ß in the DOS code page; the shell is given the text in UTF-8.
    Error_Message("PullDownNummer > 10 ist unzul\x84\xe1ig");
    Message_LockPosition(42);
    auto ev = sh.events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_NE(ev[0].text.find("C:\\SKELDAU\\W7\\D1\\PLANN"), std::string::npos);
    EXPECT_NE(ev[0].text.find("6414"), std::string::npos);
    EXPECT_EQ(ev[1].text, "WAND 1          POSITION NICHT VORHANDEN");
    EXPECT_EQ(ev[2].text, "PullDownNummer > 10 ist unzuläßig");
    EXPECT_NE(ev[3].text.find("anderen Benutzer"), std::string::npos);
    EXPECT_EQ(ev[0].icon, BoxIcon::error);
    EXPECT_EQ(ev[1].icon, BoxIcon::information);
    EXPECT_EQ(ev[2].icon, BoxIcon::error);

    sh.clear_events();
    // The dialogs take these answers in order: the first gets 1, and the second gets 2, which
    // Message_Temporary_Speichern turns into 0.
    sh.push_dialog(dialog_temporary_save, 1);
    sh.push_dialog(dialog_temporary_save, 2);
    EXPECT_EQ(TemporarySpeichernDlg(42, 0), 1);
    EXPECT_EQ(Message_Temporary_Speichern(42), 0);
    EXPECT_EQ(TemporarySpeichernDlg(42, 0), 1);  // no answer left: confirmed by default
    sh.push_dialog(dialog_input_list, 1, {"407", "LISTEÄ"});
    Text<17> name("ALT");
    // Puts a NUL behind ALT; the dialog must be given ALT without it and without the padding.
    name(4) = '\0';
    EXPECT_EQ(Create_Listen_der_Eingabe_Dialog("407", 42, name), 1);
    // The Ä comes back as the DOS byte 0x8E, and 11 blanks fill the six characters up to 17.
    EXPECT_EQ(name.str(), std::string("LISTE\x8e           ", 17));
    // The about box shows the version record its parameter names.
    set_version_reader([](int32_t record, VersionRecord& v) {
        // Only record 343 is known. For 26 the reader answers false, and the box then shows empty
        // version and date fields.
        if (record != 343) return false;
        v = {"4.50a", "21.12.1992"};
        return true;
    });
    EXPECT_EQ(AboutSkeldauQuickWinDlg(42, 343), 1);
    EXPECT_EQ(AboutSkeldauQuickWinDlg(42, 26), 1);
    set_version_reader({});
    ev = sh.events();
    // Three questions about temporary saving, the input list and two about boxes make six, so the
    // list is event 3.
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[3].fields_in, (std::vector<std::string>{"407", "ALT"}));
    EXPECT_EQ(ev[4].dialog_id, dialog_about);
    EXPECT_EQ(ev[4].fields_in,
              (std::vector<std::string>{"343", "4.50a", "21.12.1992", "SKELDAU Bauphysik und Statik"}));
    EXPECT_EQ(ev[5].fields_in, (std::vector<std::string>{"26", "", "", "SKELDAU Bauphysik und Statik"}));
}

TEST_F(OmnilibTest, DecimalSeparatorFollowsEnvironmentWithoutTouchingProcessLocale) {
    const char* old = std::getenv("LC_ALL");
    // Copied, because the pointer from getenv may no longer be valid after the setenv below.
    const std::string saved = old != nullptr ? old : "";
    setenv("LC_ALL", "C", 1);
    set_omnilib(&o);
    char sep = '?';
    punkt_line(sep);
    EXPECT_EQ(sep, '.');
    // A locale that does not exist falls back to the point.
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    punkt_line(sep);
    EXPECT_EQ(sep, '.');
    // With nullptr setlocale only asks. The numeric locale must still be C, or number formatting
    // and parsing in the whole process would change.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    // A German locale, compiled into the test folder, gives the comma. (The C
    // library leaks its LOCPATH list in newlocale, so not under the leak checker.)
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool leak_checked = true;
#elif defined(__has_feature)
    constexpr bool leak_checked = __has_feature(address_sanitizer);
#else
    constexpr bool leak_checked = false;
#endif
    const std::string target = (root / "locale" / "de_DE.UTF-8").string();
    fs::create_directories(root / "locale");
    std::vector<std::string> args{"localedef", "-i", "de_DE", "-f", "UTF-8", target};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change until the program has
    // been started; the list has to end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The order matters: under the leak checker nothing is started, and only a started localedef
    // is waited for. The target is checked as well as the exit status.
    const bool built = !leak_checked && posix_spawnp(&pid, "localedef", nullptr, nullptr, argv.data(), environ) == 0 &&
                       wait_exit(pid) == 0 && fs::exists(target);
    if (built) {
        // The C library looks in this folder for locales, so the test needs no German locale
        // installed on the system.
        setenv("LOCPATH", (root / "locale").c_str(), 1);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        punkt_line(sep);
        EXPECT_EQ(sep, ',');
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        unsetenv("LOCPATH");
    }
    // Done ahead of the skip, which leaves the test at once. A variable that was not set before is
    // removed rather than left empty.
    if (old != nullptr) setenv("LC_ALL", saved.c_str(), 1); else unsetenv("LC_ALL");
    if (!built) GTEST_SKIP() << "no localedef for a German locale";
}

TEST(RecordingOmnilib, RecordsCallsAndAnswersFromScript) {
    RecordingOmnilib rec;
    rec.user_name = "bert";
    // A pushed answer serves one call: the first IsPositionLocked sets 1, the second falls back to
    // 0.
    rec.push_result("IsPositionLocked", 1);
    rec.set_result("copyf", 3);
    set_omnilib(&rec);

    // The 14 bytes are the ten of the name, a NUL and three blanks; the record keeps the name
    // alone.
    EXPECT_EQ(Run_Next_Program(std::string_view("KALON2.EXE\0   ", 14)), 0);
    int32_t locked = 0;
    EXPECT_EQ(IsPositionLocked(7, locked, "C:\\SKELDAU\\W7\\D1\\"), omni_ok);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(IsPositionLocked(7, locked, "C:\\SKELDAU\\W7\\D1\\"), omni_ok);
    EXPECT_EQ(locked, 0);
    Text<50> user;
    get_name(user);
    EXPECT_EQ(user.str(), "bert" + std::string(46, ' '));
    int32_t status = 0;
    copyf("A", "B", status);
    EXPECT_EQ(status, 3);
    int32_t a = 1;
    int32_t b = 17;
    RW_Page_dbs(0, a, b);
    a = b = 0;
    RW_Page_dbs(1, a, b);
    EXPECT_EQ(b, 17);
    std::array<int32_t, 2> two{};
    TAB_N2(two, FrameClass{3, 2});
    SetForeground_SkeldauRZManager();
    // rec is a local object, so the global pointer is cleared before it goes; the record itself
    // can still be read.
    set_omnilib(nullptr);

    std::vector<std::string> names;
    for (const auto& c : rec.calls()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Run_Next_Program", "IsPositionLocked", "IsPositionLocked",
                                               "get_name", "copyf", "RW_Page_dbs", "RW_Page_dbs", "TAB_N2",
                                               "SetForeground_SkeldauRZManager"}));
    EXPECT_EQ(rec.calls()[0].args, std::vector<std::string>{"KALON2.EXE"});
    EXPECT_EQ(rec.calls()[1].args, (std::vector<std::string>{"7", "C:\\SKELDAU\\W7\\D1\\"}));
    EXPECT_EQ(rec.calls()[7].args, (std::vector<std::string>{"3", "2"}));
}

// Each file-changing call of a copy failing in turn: the copy says so and
// the target keeps its bytes; no temp file stays.
TEST_F(OmnilibTest, EveryFailedCallOfACopyIsReportedAndLeavesTheTarget) {
    const fs::path d1 = root / "SKELDAU" / "W7" / "D1";
    uint64_t failures = 0;
    const uint64_t calls = fsysfaults::fail_each_call(
        [&] {
            // Both files are written anew for each try, as a successful run has already changed
            // the target.
            spit(d1 / "dat0007.001", "neu");
            spit(root / "arb1", "alt");
        },
        [&] { return o.copyf("C:\\SKELDAU\\W7\\D1\\DAT0007.001", "C:\\ARB1") == omni_ok; },
        [&](bool ok) {
            failures += ok ? 0 : 1;
            EXPECT_EQ(slurp(root / "arb1"), ok ? "neu" : "alt");
            for (const auto& e : fs::directory_iterator(root))
                EXPECT_FALSE(fsys::is_temp_name(e.path().filename().string())) << e.path();
        });
    EXPECT_EQ(failures, calls);
}

// Each file-changing call of a take, a join and a release failing in turn:
// the routine answers omni_io_error and the lock file keeps its content (or
// stays absent); no temp file stays.
TEST_F(OmnilibTest, EveryFailedCallOfALockChangeIsReportedAndLeavesTheLock) {
    const fs::path d1 = root / "SKELDAU" / "W7" / "D1";
    const fs::path lock = d1 / "lock0007.lck";
    const std::string far = "anna\nfar:1 5 6\n";  // a holder on another host, who may live
    // This process's holder line, as a take writes it.
    ASSERT_EQ(o.lock_position(7, "anna", plan), omni_ok);
    // The line for a process is the same at each take, so this text can be compared with the files
    // made further down.
    const std::string mine = slurp(lock);
    ASSERT_EQ(o.unlock_position(7, plan), omni_ok);
    // The far holder first, then this process's line, in the order a join appends them.
    const std::string both = far + mine.substr(mine.find('\n') + 1);

    struct Change {
        const char* what;
        std::string before;  // "" for no lock file
        bool take;
        std::string after;
    };
    const Change changes[] = {{"take", "", true, mine},
                              {"join", far, true, both},
                              {"release of one holder", both, false, far},
                              {"release of the last", mine, false, ""}};
    const auto content = [&] { return fs::exists(lock) ? slurp(lock) : std::string(); };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        int32_t status = omni_ok;
        const uint64_t calls = fsysfaults::fail_each_call(
            [&] {
                // The file is laid out by hand, so the routines have to go by what it says and not
                // by what o did before.
                fs::remove(lock);
                if (!c.before.empty()) spit(lock, c.before);
            },
            [&] {
                status = c.take ? o.lock_position(7, "anna", plan) : o.unlock_position(7, plan);
                return status == omni_ok;
            },
            [&](bool ok) {
                EXPECT_EQ(status, ok ? omni_ok : omni_io_error);
                EXPECT_EQ(content(), ok ? c.after : c.before);
                for (const auto& e : fs::directory_iterator(d1))
                    EXPECT_FALSE(fsys::is_temp_name(e.path().filename().string())) << e.path();
            });
        // Without this a change that made no counted call would pass with nothing tried.
        EXPECT_GE(calls, 1u);
    }

    // Where hard links fail, a take makes the lock file in place; a fill
    // that fails removes it again.
    fs::remove(lock);
    {
        const fsys::FaultPlan no_links(fsys::FaultRule{fsys::Call::link, 0, EPERM});
        EXPECT_EQ(o.lock_position(7, "anna", plan), omni_ok);
    }
    EXPECT_EQ(content(), mine);
    ASSERT_EQ(o.unlock_position(7, plan), omni_ok);
    int writes = 0;
    // The hook answers an errno value to fail a call or 0 to let it run. With links refused, the
    // first write fills the temp file and the second fills the lock file made in place, which is
    // the one that fails.
    fsys::set_fault_hook([&](const fsys::CallInfo& call) {
        if (call.call == fsys::Call::link) return EPERM;
        return call.call == fsys::Call::write && ++writes == 2 ? ENOSPC : 0;
    });
    EXPECT_EQ(o.lock_position(7, "anna", plan), omni_io_error);
    // The hook refers to the local writes, so it is removed before that goes out of scope, and
    // before the folder is checked.
    fsys::set_fault_hook(nullptr);
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(fs::is_empty(d1));
}

// A copy to the null device writes nowhere: no temp file beside it, the
// device stays a device.
TEST_F(OmnilibTest, CopyToTheNullDeviceWritesNothing) {
    spit(root / "arb1", "alt");
    EXPECT_EQ(o.copyf("C:\\ARB1", "NUL"), omni_ok);
    // As in DOS, the device name counts with any folder and extension, so nul.lst is the null
    // device and no such file appears.
    EXPECT_EQ(o.copyf("C:\\ARB1", "C:\\SKELDAU\\nul.lst"), omni_ok);
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // A replacement by rename would have put a plain file in the place of the device.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_FALSE(fs::exists(root / "SKELDAU" / "nul.lst"));
}

}  // namespace
