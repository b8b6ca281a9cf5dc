/*
 * Exercises the file layer that resolves DOS-style paths under a mapped drive folder, using real
 * files in scratch folders. The parameterised tests run once through openat2 and once through the
 * name-by-name walk, and check links, spelling of names and a race against a swapped folder. The
 * temp file tests fork writers, kill them and sweep up what they left. The last tests fail the
 * layer's file-changing calls one by one and compare the folder with its state before. The
 * resolution mode and the drive table are free-standing state outside the fixtures, so SetUp sets
 * them before any path is used and TearDown puts them back.
 */
#include "platform/win/fsys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/omnilib/omnilib_linux.h"
#include "platform/win/dospath.h"
#include "platform/win/profile.h"
#include "platform/fsys_faults.h"
#include "support/files.h"

namespace {

using testfiles::slurp;
using testfiles::spit;

// With the error_code form, opening a missing folder does not throw; the loop then sees nothing
// and the answer is an empty set, which a comparison with the expected names reports as an
// ordinary failure.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

// Drive C: is base/c holding SKELDAU/W1/D1/PLANN ("plan"); base/outside
// holds "secret". The parameter: whole paths through openat2 (true) or the
// walk name by name (false).
class Fsys : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The mode has to be chosen before the first path is resolved, or the early steps of a
        // test would run in the mode of the previous one.
        fsys::use_openat2(GetParam());
        base_ = testfiles::test_folder("fsys");
        c_ = base_ / "c";
        out_ = base_ / "outside";
        fs::create_directories(plan_dir());
        fs::create_directories(out_);
        spit(plan_dir() / "PLANN", "plan");
        spit(out_ / "secret", "secret");
        // Clears mappings left by an earlier test before C: is set, so that this drive is the sole
        // one the paths can reach.
        dos_clear_drives();
        dos_set_drive('C', c_);
        dos_set_current('C', "\\");
    }
    void TearDown() override {
        // Tests in this program that do not take the parameter run with openat2 again.
        fsys::use_openat2(true);
        dos_clear_drives();
    }
    fs::path plan_dir() const { return c_ / "SKELDAU" / "W1" / "D1"; }

    // out_ lies beside c_ under the same parent, so a path that climbs one level above the drive
    // root would reach it.
    fs::path base_, c_, out_;
};

// Names the two instances, so that a failure reads .../openat2 or .../walk instead of /0 or /1.
std::string param_name(const ::testing::TestParamInfo<bool>& p) { return p.param ? "openat2" : "walk"; }

INSTANTIATE_TEST_SUITE_P(Resolution, Fsys, ::testing::Bool(), param_name);

// Without O_EXCL and O_TRUNC an existing file is opened and keeps its bytes, which lets the tests
// tell a match from a new file. The answer is 0 or an errno value.
int create(std::string_view p) {
    fsys::Fd fd;
    return fsys::open(p, O_WRONLY | O_CREAT, 0666, fd);
}

// Each step runs only when the one before answered 0, so the caller gets the first error. If
// commit is not reached, the target must keep its old bytes.
int replace(std::string_view p) {
    fsys::Replacement r;
    int e = r.begin(p);
    if (e == 0) e = r.write("new");
    if (e == 0) e = r.commit();
    return e;
}

// Runs 8 operations on 8 paths, so 64 calls must be refused. The error codes alone are not enough,
// since a call could fail after it had touched something outside; the names and bytes are
// therefore compared at the end.
TEST_P(Fsys, LinksNeverLeadOutside) {
    fs::create_directory_symlink(out_, c_ / "LINK");                     // a folder outside
    fs::create_directory_symlink("../outside", c_ / "REL");              // the same, relative
    fs::create_symlink(out_ / "secret", c_ / "LAST");                    // a file outside, as the last name
    fs::create_symlink(out_ / "new.dat", c_ / "DANGLING");               // a missing file outside
    fs::create_symlink("LOOP", c_ / "LOOP");
    const std::string into = "C:\\SKELDAU\\W1\\D1\\PLANN";
    // Each entry takes the path under test. For mkdirs two more names are added, which puts the
    // link in the middle of the path; rename and link use the path as the target, with PLANN as
    // the source.
    const std::vector<std::pair<const char*, std::function<int(std::string_view)>>> ops{
        {"create", create},
        {"truncate",
         [](std::string_view p) {
             fsys::Fd fd;
             return fsys::open(p, O_WRONLY | O_TRUNC, 0, fd);
         }},
        {"replace", replace},
        {"mkdir", [](std::string_view p) { return fsys::mkdir(p); }},
        {"mkdirs", [](std::string_view p) { return fsys::mkdirs(std::string(p) + "\\A\\B"); }},
        {"unlink", [](std::string_view p) { return fsys::unlink(p); }},
        {"rename into", [&into](std::string_view p) { return fsys::rename(into, p); }},
        {"link into", [&into](std::string_view p) { return fsys::link(into, p); }},
    };
    // The lower-case spellings make the match in any case run into the links as well. In the last
    // path two ".." after SKELDAU end one level above the drive root, where outside lies.
    for (const char* p : {"C:\\LINK\\secret", "C:\\link\\new.dat", "C:\\REL\\new.dat", "C:\\LAST", "C:\\dangling",
                          "C:\\LOOP\\x", "C:\\loop", "C:\\SKELDAU\\..\\..\\outside\\x"}) {
        for (const auto& [what, op] : ops) {
            const int e = op(p);
            EXPECT_TRUE(fsys::refused(e)) << what << " " << p << ": " << e;
        }
    }
    // A name in a folder held open is never followed.
    fsys::Folder root;
    ASSERT_EQ(root.open("C:\\"), 0);
    fsys::Fd fd;
    // LAST points to a readable file and DANGLING to a name that could be created, so following
    // either link would succeed. ELOOP shows that the link itself was met and refused.
    EXPECT_EQ(root.open_file("LAST", O_RDONLY, 0, fd), ELOOP);
    EXPECT_EQ(root.open_file("DANGLING", O_WRONLY | O_CREAT, 0666, fd), ELOOP);
    // An extra name here would come from a create, mkdir, rename or link that went through;
    // changed bytes below would come from a truncate or a replacement.
    EXPECT_EQ(names_in(out_), std::set<std::string>{"secret"});
    EXPECT_EQ(slurp(out_ / "secret"), "secret");
    EXPECT_EQ(slurp(plan_dir() / "PLANN"), "plan");
}

// ABS has an absolute target, REL a relative one, and BACK climbs out of D1 and in again. All of
// them end inside the drive, so they must resolve.
TEST_P(Fsys, LinksInsideTheDriveAreFollowed) {
    fs::create_directory_symlink(c_ / "SKELDAU", c_ / "ABS");
    fs::create_directory_symlink("SKELDAU/W1", c_ / "REL");
    fs::create_symlink("SKELDAU/W1/D1/made.dat", c_ / "INNER");  // missing: a create makes it
    fs::create_symlink("../D1/PLANN", plan_dir() / "BACK");
    fsys::Fd fd;
    fs::path shown;
    // The path handed back has the spelling found on disk but keeps the link's own name:
    // \abs\w1\d1\plann becomes ABS/W1/D1/PLANN, not SKELDAU/W1/D1/PLANN.
    ASSERT_EQ(fsys::open("C:\\abs\\w1\\d1\\plann", O_RDONLY, 0, fd, &shown), 0);
    EXPECT_EQ(shown, c_ / "ABS/W1/D1/PLANN");
    ASSERT_EQ(fsys::open("C:\\REL\\D1\\BACK", O_RDONLY, 0, fd), 0);
    // Zeroed and longer than the 4 bytes read, so it stays terminated when it is turned into a
    // string below.
    char b[8] = {};
    EXPECT_EQ(::read(fd.get(), b, sizeof b), 4);
    EXPECT_EQ(std::string(b), "plan");
    // INNER leads to a name that does not exist yet. The create must make made.dat in D1 and not a
    // file in place of the link.
    EXPECT_EQ(create("C:\\inner"), 0);
    EXPECT_TRUE(fs::is_regular_file(plan_dir() / "made.dat"));
    EXPECT_EQ(replace("C:\\ABS\\W1\\D1\\PLANN"), 0);
    EXPECT_EQ(slurp(plan_dir() / "PLANN"), "new");
}

// One long sequence: each step works on the files the previous ones left, so the order of the
// steps is part of the test.
TEST_P(Fsys, NamesMatchInAnyCaseAndNewOnesAreMadeAsSpelt) {
    // An existing file in another spelling is opened, not doubled.
    EXPECT_EQ(create("c:\\skeldau\\w1\\d1\\plann"), 0);
    EXPECT_EQ(names_in(plan_dir()), std::set<std::string>{"PLANN"});
    fsys::Fd fd;
    // O_EXCL counts another spelling as the same file. Asked for plann while PLANN exists, it
    // answers EEXIST and adds no second entry.
    EXPECT_EQ(fsys::open("C:\\SKELDAU\\W1\\D1\\plann", O_WRONLY | O_CREAT | O_EXCL, 0666, fd), EEXIST);
    EXPECT_EQ(replace("C:\\skeldau\\W1\\d1\\Plann"), 0);
    EXPECT_EQ(names_in(plan_dir()), std::set<std::string>{"PLANN"});
    EXPECT_EQ(slurp(plan_dir() / "PLANN"), "new");

    // No entry matches in any case, so the file takes the spelling it was asked for.
    EXPECT_EQ(create("C:\\skeldau\\w1\\d1\\Neu.Dat"), 0);
    EXPECT_EQ(names_in(plan_dir()), (std::set<std::string>{"Neu.Dat", "PLANN"}));
    // Both names are found in other spellings. Neu.Dat moves over PLANN, which keeps its spelling,
    // and two names become one.
    EXPECT_EQ(fsys::rename("C:\\SKELDAU\\W1\\D1\\NEU.DAT", "C:\\SKELDAU\\W1\\D1\\plann"), 0);
    EXPECT_EQ(names_in(plan_dir()), std::set<std::string>{"PLANN"});
    // Zwei is new and made as spelt; ZWEI then names that same entry and is refused.
    EXPECT_EQ(fsys::link("C:\\SKELDAU\\W1\\D1\\PLANN", "C:\\SKELDAU\\W1\\D1\\Zwei"), 0);
    EXPECT_EQ(fsys::link("C:\\SKELDAU\\W1\\D1\\PLANN", "C:\\SKELDAU\\W1\\D1\\ZWEI"), EEXIST);
    EXPECT_EQ(fsys::unlink("C:\\SKELDAU\\W1\\D1\\zwei"), 0);
    EXPECT_EQ(fsys::mkdir("C:\\SKELDAU\\w1\\D2"), 0);
    EXPECT_EQ(fsys::mkdir("C:\\SKELDAU\\w1\\d2"), EEXIST);
    EXPECT_EQ(names_in(c_ / "SKELDAU" / "W1"), (std::set<std::string>{"D1", "D2"}));
    // Folders made with the missing ones above them, the ones there in any case.
    EXPECT_EQ(fsys::mkdirs("C:\\skeldau\\W2\\d1\\"), 0);
    // Unlike mkdir, mkdirs succeeds on a folder that is there. It must find W2 and d1 by any
    // spelling and make no second pair beside them.
    EXPECT_EQ(fsys::mkdirs("C:\\SKELDAU\\w2\\D1"), 0);
    EXPECT_EQ(names_in(c_ / "SKELDAU"), (std::set<std::string>{"W1", "W2"}));
    EXPECT_TRUE(fs::is_directory(c_ / "SKELDAU" / "W2" / "d1"));
    // A file in the way answers ENOTDIR both as the last name and as a parent of the last name.
    EXPECT_EQ(fsys::mkdirs("C:\\SKELDAU\\W1\\D1\\PLANN"), ENOTDIR);
    EXPECT_EQ(fsys::mkdirs("C:\\SKELDAU\\W1\\D1\\PLANN\\X"), ENOTDIR);
    struct stat st {};
    EXPECT_EQ(fsys::stat("C:\\skeldau\\w1\\d1\\plann", st), 0);
    EXPECT_EQ(st.st_size, 0);  // the empty new file was renamed over it
    EXPECT_EQ(fsys::stat("C:\\SKELDAU\\W1\\D1\\FEHLT", st), ENOENT);
    // A create makes the last name only; the folders above it must exist.
    EXPECT_EQ(fsys::open("C:\\SKELDAU\\W9\\X", O_WRONLY | O_CREAT, 0666, fd), ENOENT);  // missing folder
    EXPECT_EQ(fsys::open("C:\\SKELDAU\\W1\\D1\\PLANN\\X", O_RDONLY, 0, fd), ENOTDIR);
    // The DOS null device needs neither a drive nor a file of that name.
    EXPECT_EQ(fsys::open("NUL", O_WRONLY, 0, fd), 0);
}

// A process swaps a folder of the drive for a link to a folder outside and
// back, as fast as it can, while files are made in that folder: no file
// ever appears outside.
TEST_P(Fsys, NoFileAppearsOutsideWhileAFolderIsSwappedForALink) {
    // The source lies above the swapped folder, so it can be read whichever way the swap stands.
    spit(c_ / "SKELDAU" / "arb1", std::string(3000, 'x'));
    const fs::path d1 = plan_dir();
    const fs::path lnk = c_ / "SKELDAU" / "W1" / "D1.link";
    fs::create_directory_symlink(out_, lnk);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop.load()) {
            // The exchange trades both names in one atomic step, so D1 exists at every moment, as
            // the folder or as the link. Removing and relinking would leave gaps in which a lookup
            // just fails, and the race would hardly be tried. The next call swaps back.
            if (::renameat2(AT_FDCWD, d1.c_str(), AT_FDCWD, lnk.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
        }
    });
    LinuxOmnilib o;
    int made = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        const std::string target = "C:\\SKELDAU\\W1\\D1\\dat" + std::to_string(i) + ".001";
        // Each round makes files in three ways: a copy, a plain create and a replacement. A call
        // that meets the link may be refused, so single failures are not checked; made counts the
        // successes.
        made += o.copyf("C:\\SKELDAU\\arb1", target) == omni_ok ? 1 : 0;
        made += create("C:\\SKELDAU\\W1\\D1\\new" + std::to_string(i)) == 0 ? 1 : 0;
        made += replace("C:\\SKELDAU\\W1\\D1\\PLANN") == 0 ? 1 : 0;
    }
    stop = true;
    swapper.join();
    // Guards against an empty pass: with few swaps there was no race, and with no successful call
    // nothing was tried.
    EXPECT_GT(swaps.load(), 100);
    EXPECT_GT(made, 0);
    // Read through the real path, so it does not matter whether the last swap left D1 as the
    // folder or as the link.
    EXPECT_EQ(names_in(out_), std::set<std::string>{"secret"});
}

// ------------------------------------------------------------ temp files

class FsysTemp : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = drive_.root() / "WORK";
        fs::create_directories(work_);
    }
    testfiles::ScratchDrive drive_;
    fs::path work_;
};

// A child that starts replacing "arb1", writes part of it and waits; ready
// tells whether it got there.
pid_t half_written_replacement(int& ready) {
    // The parent blocks on this pipe until the child has written part of its file and sends x. If
    // the child gives up, the read sees end of file, because the parent has closed its own writing
    // end, and ready becomes 0.
    int p[2];
    if (::pipe(p) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        // The child must not return into the test, which would then run twice. It leaves through
        // _exit or stays in pause with r alive, so only a signal ends it, and r is not cleaned up
        // then.
        fsys::Replacement r;
        if (r.begin("C:\\WORK\\arb1") != 0 || r.write("hal") != 0) ::_exit(1);
        (void)!::write(p[1], "x", 1);
        for (;;) ::pause();
    }
    ::close(p[1]);
    char c = 0;
    if (::read(p[0], &c, 1) != 1) c = 0;
    ready = c == 'x' ? 1 : 0;
    ::close(p[0]);
    // The caller has to kill and reap this process; it does not end by itself.
    return pid;
}

TEST_F(FsysTemp, SweepRemovesWhatKilledWritersLeftAndKeepsLiveOnes) {
    spit(work_ / "arb1", "alt");
    int ready = 0;
    const pid_t killed = half_written_replacement(ready);
    ASSERT_EQ(ready, 1);
    const pid_t live = half_written_replacement(ready);
    ASSERT_EQ(ready, 1);
    ::kill(killed, SIGKILL);
    // The killed child is reaped before the sweep. Until then it is a zombie, whose process id
    // still exists.
    int st = 0;
    ::waitpid(killed, &st, 0);
    std::string dead_temp, live_temp;
    for (const std::string& n : names_in(work_)) {
        // A temp name is a dot, the target's name, the writer's process id, another number and
        // .tmp. The last number is not known here, so the name is found by its beginning.
        if (n.starts_with(".arb1." + std::to_string(killed) + ".")) dead_temp = n;
        if (n.starts_with(".arb1." + std::to_string(live) + ".")) live_temp = n;
    }
    ASSERT_EQ(names_in(work_), (std::set<std::string>{"arb1", dead_temp, live_temp}));

    // Not held, but its process lives: a writer outside the layer that has
    // not yet linked it; the same a minute old: left over.
    const std::string unheld = ".lock0001.lck." + std::to_string(::getpid()) + ".5.tmp";
    const std::string stale = ".lock0002.lck." + std::to_string(::getpid()) + ".6.tmp";
    spit(work_ / unheld, "u\n");
    spit(work_ / stale, "u\n");
    // Two minutes back, well past the minute after which a file that nobody holds counts as left
    // over.
    const timespec old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (work_ / stale).c_str(), old, 0), 0);
    // Near misses that the sweep must leave alone: no numbers, only one number, no leading dot,
    // and a process id that is not all digits.
    const std::vector<std::string> others{".notes.tmp", ".x.1.tmp", "arb1.123.4.tmp", ".arb1.12a.0.tmp"};
    for (const std::string& other : others) spit(work_ / other, "");

    int removed = -1;
    EXPECT_EQ(fsys::sweep_temp_files("C:\\work", &removed), 0);
    // The two are the killed child's file and the stale one. Of the nine names in the folder seven
    // stay.
    EXPECT_EQ(removed, 2);
    const std::set<std::string> left = names_in(work_);
    EXPECT_FALSE(left.contains(dead_temp));
    EXPECT_FALSE(left.contains(stale));
    EXPECT_TRUE(left.contains(live_temp));
    EXPECT_TRUE(left.contains(unheld));
    for (const std::string& other : others) EXPECT_TRUE(left.contains(other)) << other;
    EXPECT_EQ(slurp(work_ / "arb1"), "alt");

    ::kill(live, SIGKILL);
    ::waitpid(live, &st, 0);
    // With the second child gone its file is left over as well. The unheld one still belongs to
    // this living process and is fresh, so the count is 1.
    EXPECT_EQ(fsys::sweep_temp_files("C:\\WORK", &removed), 0);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(fsys::sweep_temp_files("C:\\FEHLT", &removed), ENOENT);
}

TEST(FsysTempName, OnlyTheLayersNaming) {
    // The target's name may contain dots itself: .dat0001.001.4711.17.tmp belongs to dat0001.001,
    // process 4711, number 17.
    for (const char* yes : {".arb1.12.0.tmp", ".dat0001.001.4711.17.tmp", ".lock0001.lck.1.2.tmp"})
        EXPECT_TRUE(fsys::is_temp_name(yes)) << yes;
    // Among these, "..12.0.tmp" has an empty target name and ".arb1..0.tmp" an empty process id.
    for (const char* no : {"arb1.12.0.tmp", "..12.0.tmp", ".arb1.12.tmp", ".arb1.12.0.tmpx", ".arb1..0.tmp", ".tmp"})
        EXPECT_FALSE(fsys::is_temp_name(no)) << no;
}

// ------------------------------------------------------------ the seam

class FsysFaults : public ::testing::Test {
protected:
    // Runs ahead of every try, so each begins with alt alone, whatever the previous try did.
    void lay_out() {
        std::error_code ec;
        fs::remove_all(drive_.root() / "D", ec);
        fs::create_directories(drive_.root() / "D");
        spit(drive_.root() / "D" / "alt", "alt");
    }
    // The files of D: every name and its bytes.
    std::map<std::string, std::string> files() const {
        // Folders enter the map as a marker, so the mkdir results compare like files. A temp file
        // left behind shows up as an extra name.
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(drive_.root() / "D"))
            m[e.path().filename().string()] = fs::is_regular_file(e.path()) ? slurp(e.path()) : "<folder>";
        return m;
    }
    testfiles::ScratchDrive drive_;
};

// A clean run counts the calls of an operation, then each call fails once. A replacement without
// sync makes three changes (open, write, rename), which means one clean run and three failing
// ones.
TEST_F(FsysFaults, EveryCallOfEveryOperationReportsItsFailureAndChangesNothing) {
    using Files = std::map<std::string, std::string>;
    struct Op {
        const char* what;
        std::function<int()> run;
        Files after;  // the files of D after success
    };
    const Files before{{"alt", "alt"}};
    // Each entry makes its objects inside run, so no descriptor or half-made replacement is
    // carried from one try to the next.
    const std::vector<Op> ops{
        {"replace",
         [] {
             fsys::Replacement r;
             int e = r.begin("C:\\D\\alt");
             if (e == 0) e = r.write("neu");
             // The mode is set ahead of the commit, so a failure here must still leave alt as it
             // was.
             if (e == 0) e = r.set_mode(0640);
             if (e == 0) e = r.commit();
             return e;
         },
         {{"alt", "neu"}}},
        {"replace as a link",
         [] {
             fsys::Replacement r;
             int e = r.begin("C:\\D\\neu");
             if (e == 0) e = r.write("neu");
             if (e == 0) e = r.commit_as_link();
             return e;
         },
         {{"alt", "alt"}, {"neu", "neu"}}},
        {"create",
         [] {
             fsys::Fd fd;
             return fsys::open("C:\\D\\neu", O_RDWR | O_CREAT | O_EXCL, 0666, fd);
         },
         {{"alt", "alt"}, {"neu", ""}}},
        // Transfers on an open file: one change each, after the open.
        {"truncate",
         [] {
             fsys::Fd fd;
             int e = fsys::open("C:\\D\\alt", O_RDWR, 0, fd);
             return e != 0 ? e : fsys::truncate(fd.get(), 1, "alt");
         },
         {{"alt", "a"}}},
        {"write at",
         [] {
             fsys::Fd fd;
             int e = fsys::open("C:\\D\\alt", O_WRONLY, 0, fd);
             // Offset 3 is just past the three bytes of alt, so the file grows to alt+.
             return e != 0 ? e : fsys::write_at(fd.get(), 3, "+", 1, "alt");
         },
         {{"alt", "alt+"}}},
        {"write",
         [] {
             fsys::Fd fd;
             int e = fsys::open("C:\\D\\alt", O_WRONLY | O_APPEND, 0, fd);
             return e != 0 ? e : fsys::write_all(fd.get(), "+", 1, "alt");
         },
         {{"alt", "alt+"}}},
        {"sync",
         [] {
             fsys::Fd fd;
             int e = fsys::open("C:\\D\\alt", O_RDWR, 0, fd);
             return e != 0 ? e : fsys::sync(fd.get(), "alt");
         },
         {{"alt", "alt"}}},
        {"rename", [] { return fsys::rename("C:\\D\\alt", "C:\\D\\neu"); }, {{"neu", "alt"}}},
        {"link", [] { return fsys::link("C:\\D\\alt", "C:\\D\\neu"); }, {{"alt", "alt"}, {"neu", "alt"}}},
        {"unlink", [] { return fsys::unlink("C:\\D\\alt"); }, {}},
        {"folder unlink",
         [] {
             fsys::Folder f;
             int e = f.open("C:\\D");
             if (e == 0) e = f.unlink("alt");
             return e;
         },
         {}},
        {"mkdir", [] { return fsys::mkdir("C:\\D\\NEU"); }, {{"alt", "alt"}, {"NEU", "<folder>"}}},
        {"mkdirs", [] { return fsys::mkdirs("C:\\D\\NEU"); }, {{"alt", "alt"}, {"NEU", "<folder>"}}},
        {"replace in a folder",
         [] {
             fsys::Folder f;
             fsys::Replacement r;
             int e = f.open("C:\\D");
             if (e == 0) e = r.begin_in(f, "alt");
             if (e == 0) e = r.write("neu");
             if (e == 0) e = r.commit(fsys::Sync::none);
             return e;
         },
         {{"alt", "neu"}}},
        {"create in a folder",
         [] {
             fsys::Folder f;
             fsys::Fd fd;
             const int e = f.open("C:\\D");
             return e != 0 ? e : f.open_file("neu", O_RDWR | O_CREAT | O_EXCL, 0666, fd);
         },
         {{"alt", "alt"}, {"neu", ""}}},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.what);
        int failures = 0;
        const uint64_t calls = fsysfaults::fail_each_call(
            [this] { lay_out(); }, [&op] { return op.run() == 0; },
            [&](bool ok) {
                failures += ok ? 0 : 1;
                EXPECT_EQ(files(), ok ? op.after : before);
            });
        // The clean run adds nothing to failures, so the counts agree only if each injected error
        // made run answer false.
        EXPECT_EQ(static_cast<uint64_t>(failures), calls) << "a failed call was reported as success";
    }
}

TEST_F(FsysFaults, EveryCallOfAKindAndTheCount) {
    lay_out();
    {
        // Number 0 with a kind fails every call of that kind; fail_each_call uses the other form,
        // no kind and the number of one call.
        const fsys::FaultPlan plan(fsys::FaultRule{fsys::Call::fsync, 0, ENOSPC});
        fsys::Replacement r;
        ASSERT_EQ(r.begin("C:\\D\\alt"), 0);
        ASSERT_EQ(r.write("neu"), 0);
        EXPECT_EQ(r.commit(), ENOSPC);
        // With a kind given only that kind is counted: the open and the write went through, and
        // the count is still 1.
        EXPECT_EQ(plan.calls(), 1u);
        EXPECT_EQ(plan.failed(), 1u);
    }
    // Read after the block, when r is gone, so its temp file must have gone with it.
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"alt", "alt"}}));
    {
        // A plan without a rule fails nothing and just records. The trail names the target alt,
        // not the temp file that was written.
        const fsys::FaultPlan count;
        fsys::Replacement r;
        ASSERT_EQ(r.begin("C:\\D\\alt"), 0);
        ASSERT_EQ(r.write("neu"), 0);
        ASSERT_EQ(r.commit(fsys::Sync::none), 0);
        EXPECT_EQ(count.trail(), (std::vector<std::string>{"open alt", "write alt", "rename alt"}));
    }
    // Reading changes nothing and is not counted; without a plan nothing fails.
    const fsys::FaultPlan count;
    fsys::Fd fd;
    EXPECT_EQ(fsys::open("C:\\D\\alt", O_RDONLY, 0, fd), 0);
    EXPECT_EQ(count.calls(), 0u);
}

}  // namespace
