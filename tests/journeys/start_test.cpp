// One start of a program on a fresh installation, end to end: the project
// manager's part (installation, project, position, hand-over file) through
// the installation routines, then the program's road through the framework
// with the Linux omnilib and the headless shell: start-up, take-over with
// the position lock, the store of the position, the hand-back and the chain
// to the next program (a stand-in executable in the program folder). Then
// whole runs of the real executables (rzman, skdstart) under faults: a
// write-protected folder or file, a file-size limit, a hand-over file that
// names what it should not.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "framework/project/inialr.h"
#include "framework/project/install.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
#include "framework/project/posstore.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "Forwin/winsetup.h"
#include "incl/allgpf.h"
#include "incl/chain_state.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/qwmeta.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib_linux.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

const fs::path kSeed = fs::path(SKD_BUILD_DIR) / "seed";

// The stand-in for the next program: it makes the file its argument names
// (in the folder it runs in), which shows it was started with that argument.
fs::path stand_in() {
    for (const char* p : {"/usr/bin/touch", "/bin/touch"})
        if (fs::exists(p)) return p;
    return {};
}

class StartJourney : public ::testing::Test {
public:
    void SetUp() override {
        commal.reset();
        comdru.reset();
        compos.reset();
        skd_pos.reset();
        skd_mqw.reset();
        allgpf.reset();
        qwmeta.reset();
        chain_state.reset();
        batch_progress.reset();
        posfiles.reset();
        startup_batch = BatchControl{};
        reset_handover_hooks();
        reset_posstore_hooks();
        set_window_setup(nullptr);
        set_program_arguments({});
        throw_on_exit();
        set_shell(&shell_);

        root_ = drive_.root();
        programs_ = root_.parent_path() / (root_.filename().string() + "-programme");
        fs::remove_all(programs_);
        fs::create_directories(programs_);
        omni_.set_program_folder(programs_);
        omni_.set_user_name("tester");
        omni_.set_config_folder(programs_ / "config");
        omni_.set_runtime_folder(programs_ / "run");
        set_omnilib(&omni_);

        ASSERT_TRUE(fs::exists(kSeed / "versv")) << "seed files missing: build the target skd_seed_files";
        const InstallStatus s = install_layout(root_, kSeed);
        ASSERT_TRUE(s.ok()) << s.message;
        old_cwd_ = fs::current_path();
        fs::current_path(work());
    }

    void TearDown() override {
        fs::current_path(old_cwd_);
        close_all_units();
        posfiles.reset();
        set_omnilib(nullptr);
        set_shell(nullptr);
    }

    // The manager's part: project 1 made current, position "WAND 1" of
    // KALON1 in it, and the hand-over file naming it.
    void manager_prepares() {
        ASSERT_TRUE(project_create(1, "Einfamilienhaus Müller").ok());
        ASSERT_TRUE(project_use(1).ok());
        int32_t number = 0;
        ASSERT_TRUE(position_create(1, "WAND 1", "KALON1", number).ok());
        ASSERT_EQ(number, 1);
        const InstallStatus h = position_handover("WAND 1", number);
        ASSERT_TRUE(h.ok()) << h.message;
    }

    fs::path work() const { return root_ / "SKELDAU" / "P1W"; }
    fs::path plan() const { return root_ / "SKELDAU" / "W1" / "D1"; }

    // Runs f, which must end the program; its exit code.
    template <typename F>
    int32_t exit_code(F f) {
        try {
            f();
        } catch (const ProgramExit& e) {
            return e.code;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }

    bool shell_said(std::string_view text) const {
        for (const ShellEvent& e : shell_.events())
            if (e.text.find(text) != std::string::npos) return true;
        return false;
    }

    testfiles::ScratchDrive drive_;
    HeadlessShell shell_;
    LinuxOmnilib omni_;
    fs::path root_, programs_, old_cwd_;
};

struct StartCase {
    const char* program;
    const char* version;   // the header's; blank: version and date from "versv"
    bool locking;          // locking is on only when "versv" gave the version
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.program; }

class StartRoad : public StartJourney, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartRoad, StartsTakesOverStoresAndChains) {
    const StartCase& c = GetParam();
    const fs::path touch = stand_in();
    if (touch.empty()) GTEST_SKIP() << "no touch for the stand-in program";
    fs::create_symlink(touch, programs_ / "kalon2");
    manager_prepares();

    ProgramHeader h;
    h.program_number = Text<5>("Q.407");
    h.title = Text<50>(utf8_to_dos("WÄRMESCHUTZNACHWEIS WSVO '95"));
    h.program_table[0] = Text<12>(c.program);
    h.version = Text<5>(c.version);
    h.date = Text<10>("21.12.1992");
    h.program_types.fill(Text<5>("Q.407"));
    h.long_name_flag = 2;

    // Start-up on the current project.
    Inialr(h);
    EXPECT_EQ(path_entry(2), "C:\\SKELDAU\\W1\\D1\\");
    EXPECT_EQ(path_entry(1), "C:\\SKELDAU\\P1\\");
    EXPECT_EQ(commal.title.trimmed(), utf8_to_dos("WÄRMESCHUTZNACHWEIS WSVO '95"));
    EXPECT_EQ(commal.version, Text<5>("4.50"));  // the letter is blanked ("NEIN")
    EXPECT_EQ(commal.date, Text<10>("21.12.1992"));
    EXPECT_EQ(skd_pos.on(plan_locking), c.locking);
    EXPECT_EQ(skd_pos.plan_count, kPlanPositions);
    // The footer from "skeldrz.ini" (Windows code page), centred in 76
    // columns and kept in the DOS code page with the Terminal font.
    const std::string footer = utf8_to_dos("Ingenieurbüro für Bauphysik");
    EXPECT_EQ(comdru.footer[0].slice(25, 25 + footer.size() - 1), footer);
    EXPECT_NE(std::string(skd_mqw.title.view()).find("  V4.50"), std::string::npos);

    // Take-over from the hand-over file.
    COMPOS& p = compos;
    Pllir(unit_handover, p.name, p.number, p.handed_on, p.file_flags, p.ints, p.reals, p.title1, p.title2, p.text34,
          p.file1_name, p.type, p.version, p.program_title, p.names14, p.type_index, p.project_path_len,
          p.project_path, p.position_path_len, p.position_path, p.line20_len, p.line20);
    EXPECT_EQ(p.name, Text<16>("WAND 1"));
    EXPECT_EQ(p.number, 1);
    EXPECT_EQ(p.type, Text<5>("Q.407"));
    EXPECT_EQ(p.file1_name, Text<14>("dat0001.001"));
    EXPECT_EQ(std::string(p.project_path.slice(1, static_cast<std::size_t>(p.project_path_len))),
              "C:\\SKELDAU\\W1\\D1\\");
    EXPECT_EQ(fs::exists(plan() / "lock0001.lck"), c.locking);

    // The pass: a work file and a description, then the store.
    const std::string work_bytes = "\x4b\x04WAND\x04\x82";
    spit(work() / "arb1", work_bytes);
    mark_work_file_made(1);
    Description lines;
    lines[0] = Text<kDescriptionWidth>("Aussenwand Nord");
    int32_t status = -1;
    Dat0as(unit_outputs, lines, status, 0);
    ASSERT_EQ(status, 0);
    posfiles.program_types = h.program_types;
    Pabspr(status);
    ASSERT_EQ(status, store_ok);
    EXPECT_EQ(slurp(plan() / "dat0001.001"), work_bytes);
    EXPECT_EQ(slurp(plan() / "dat0001.000").substr(0, 15), "Aussenwand Nord");
    const std::string rec = slurp(plan() / "PLANN").substr(0, kPlanRecordLen);
    EXPECT_EQ(rec.substr(80, 5), "4.50 ");          // integer 13 = 410: the version
    EXPECT_EQ(rec.substr(345, 16), "WAND 1          ");
    EXPECT_EQ(rec.substr(361, 5), "Q.407");
    EXPECT_TRUE(rec[95] == '\0' || rec[95] == ' ');  // the lock field is free
    EXPECT_EQ(rec[222], '/');                        // date text 2 "dd/mm/yyyy ..."
    std::vector<PositionEntry> list;
    ASSERT_TRUE(project_positions(1, list).ok());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].stored);

    // Hand-back (releases the lock) and the chain to the next program.
    EXPECT_EQ(handover_write(unit_handover, p, 2), 0);
    EXPECT_FALSE(fs::exists(plan() / "lock0001.lck"));
    EXPECT_EQ(exit_code([] { Chai30("KALON2.EXE GESTARTET"); }), 0);
    const pid_t pid = omni_.last_started();
    ASSERT_GT(pid, 0);
    int wst = 0;
    ASSERT_EQ(::waitpid(pid, &wst, 0), pid);
    EXPECT_TRUE(WIFEXITED(wst) && WEXITSTATUS(wst) == 0);
    EXPECT_TRUE(fs::exists(work() / "GESTARTET"));
}

INSTANTIATE_TEST_SUITE_P(Programs, StartRoad,
                         ::testing::Values(StartCase{"KALON1.EXE", "4.50a", false},
                                           StartCase{"KALON2.EXE", "", true}),
                         [](const auto& info) { return std::string(info.param.version[0] ? "Version" : "Versv"); });

TEST_F(StartJourney, WithoutProjectTheStartUpEnds) {
    ProgramHeader h;
    h.program_number = Text<5>("Q.407");
    EXPECT_EQ(exit_code([&] { Inialr(h); }), kExitFailure);
    EXPECT_TRUE(shell_said(kNoProjectText));
}

TEST_F(StartJourney, AChainToAMissingProgramIsNotAvailable) {
    manager_prepares();
    ProgramHeader h;
    h.program_number = Text<5>("Q.407");
    h.date = Text<10>("21.12.1992");
    Inialr(h);
    EXPECT_EQ(exit_code([] { Chai30("KALON3.EXE"); }), kExitFailure);
    EXPECT_TRUE(shell_said("nicht verfügbar"));
}

// What the manager refuses, and what it keeps.
TEST_F(StartJourney, TheManagerRefusesBadProjectsAndPositions) {
    manager_prepares();
    int32_t n = 0;
    struct Bad {
        const char* what;
        InstallStatus status;
    };
    const std::vector<Bad> bad{
        {"project 0", project_create(0, "Null")},
        {"project 81", project_create(81, "Zu hoch")},
        {"project there", project_create(1, "Doppelt")},
        {"blank project name", project_create(2, "   ")},
        {"long project name", project_create(2, std::string(39, 'A'))},
        {"missing project", project_use(7)},
        {"blank position", position_create(1, "", "KALON1", n)},
        {"wildcard", position_create(1, "WAND*", "KALON1", n)},
        {"quote", position_create(1, "WAND \"2\"", "KALON1", n)},
        {"long position", position_create(1, "AUSSENWAND NORD 17", "KALON1", n)},
        {"name in use", position_create(1, "WAND 1", "KALON1", n)},
        {"unknown program", position_create(1, "DACH", "KALON7", n)},
        {"position of another project", position_create(5, "DACH", "KALON1", n)},
        {"hand-over of a missing position", position_handover("DACH", n)},
        {"second layout", install_layout(root_, kSeed)},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(b.status.code, install_refused) << b.what << ": " << b.status.message;
        EXPECT_FALSE(b.status.message.empty()) << b.what;
    }
    // Nothing of that reached the plan.
    std::vector<PositionEntry> list;
    ASSERT_TRUE(project_positions(1, list).ok());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, Text<16>("WAND 1"));
    EXPECT_FALSE(list[0].stored);
    // A program number is taken as it is; the next position is the next free one.
    ASSERT_TRUE(position_create(1, "STAB 1", "q.318", n).ok());
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(project_positions(1, list).ok());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].type, Text<5>("Q.318"));
    EXPECT_EQ(project_current(), 1);
}

// Whole runs of the real executables in their own processes, on an
// installation laid out as above: skdstart as rzman starts it (in the work
// folder, SKD_ROOT set), or rzman start itself.
const fs::path kBin = fs::path(SKD_BUILD_DIR) / "bin";

class ProgramRun : public StartJourney {
public:
    void SetUp() override {
        StartJourney::SetUp();
        if (HasFatalFailure()) return;
        for (const char* p : {"rzman", "skdstart"})
            ASSERT_TRUE(fs::exists(kBin / p)) << "build the target " << p << " first";
        home_ = root_.parent_path() / (root_.filename().string() + "-home");
        fs::remove_all(home_);
        fs::create_directories(home_);
        manager_prepares();
        if (HasFatalFailure()) return;
        // Data file 001 of the position: 31 bytes.
        spit(plan() / "dat0001.001", kData);
    }
    void TearDown() override {
        // Write-protected folders and files are given back to the test.
        for (const fs::path& p : {work(), plan(), plan() / "PLANN", work() / "arbi", work() / "arb0"}) {
            std::error_code ec;
            fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
        }
        StartJourney::TearDown();
    }

    // A fresh installation for the next case of a table.
    void again() {
        TearDown();
        for (const auto& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
        SetUp();
    }

    static constexpr std::string_view kData = "\x4b\x1b" "DATEN DER POSITION WAND 1 ..\x82";

    struct Run {
        int code = -1;
        std::string said;     // what the run wrote on the terminal
        std::string missing;  // the headless shell's record of masks and help entries not found
        bool said_it(std::string_view text) const { return said.find(text) != std::string::npos; }
    };
    struct How {
        bool unprivileged = false;  // as a user whom file modes bind (root drops its rights)
        rlim_t file_limit = 0;      // writes stop at this many bytes of a file (0: none)
        bool through_rzman = false;  // "rzman start", which writes the hand-over file first
        std::string script = {};     // not empty: the headless shell with this event script
    };

    // A case of the tables below: what the fault is, how it is made, how the
    // program runs, what it must say.
    struct Fault {
        const char* what;
        std::function<void()> make;
        How how;
        std::string said;
        bool stored = false;  // data file 001 is stored all the same
    };

    // One start of SKDSTART.EXE on position "WAND 1".
    Run start(const How& how) {
        const fs::path log = home_ / "said.txt";
        fs::remove(log);
        const fs::path script_file = home_ / "script.txt";
        if (!how.script.empty()) spit(script_file, how.script);
        const fs::path missing_log = home_ / "missing.log";
        std::error_code gone;
        fs::remove(missing_log, gone);
        fs::path exe = kBin / (how.through_rzman ? "rzman" : "skdstart");
        if (how.unprivileged) {
            // Where the dropped user can start them, side by side.
            exe = testfiles::reachable_program(exe);
            testfiles::reachable_program(kBin / "skdstart");
        }
        std::vector<std::string> args{exe.string()};
        if (how.through_rzman) args.insert(args.end(), {"start", root_.string(), "SKDSTART.EXE"});
        args.emplace_back("WAND 1");
        const auto child = [&]() -> int {
            if (how.file_limit != 0) {
                const rlimit limit{how.file_limit, how.file_limit};
                std::signal(SIGXFSZ, SIG_IGN);
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 92;
            }
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) return 93;
            ::setenv("SKD_ROOT", root_.c_str(), 1);
            // The steps and the boxes on the terminal, whatever display the
            // test runs on; or the headless shell with its script.
            ::setenv("SKD_SHELL", how.script.empty() ? "terminal" : "headless", 1);
            if (!how.script.empty()) ::setenv("SKD_SCRIPT", script_file.c_str(), 1);
            ::setenv("SKD_MISSING", missing_log.c_str(), 1);
            ::setenv("HOME", home_.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
            if (::chdir(work().c_str()) != 0) return 94;
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            return 95;
        };
        Run r;
        if (how.unprivileged) {
            r.code = testfiles::run_unprivileged(child);
        } else {
            const pid_t pid = ::fork();
            if (pid == 0) ::_exit(child());
            int st = 0;
            r.code = pid > 0 && ::waitpid(pid, &st, 0) == pid && WIFEXITED(st) ? WEXITSTATUS(st) : 99;
        }
        r.said = slurp(log);
        if (fs::exists(missing_log)) r.missing = slurp(missing_log);
        return r;
    }

    // Line n (from 1) of the hand-over file becomes text.
    void handover_line(std::size_t n, const std::string& text) const {
        std::vector<std::string> lines;
        const std::string all = slurp(work() / "arbi");
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = all.find("\r\n", at);
            lines.push_back(all.substr(at, end - at));
            at = end + 2;
        }
        lines.at(n - 1) = text;
        std::string out;
        for (const std::string& l : lines) out += l + "\r\n";
        spit(work() / "arbi", out);
    }

    std::vector<std::string> lock_files() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(plan()))
            if (e.path().filename().string().starts_with("lock")) found.push_back(e.path().filename().string());
        return found;
    }
    std::string plan_record_1() const { return slurp(plan() / "PLANN").substr(0, kPlanRecordLen); }

    static void read_only(const fs::path& p) {
        fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    fs::path home_;
};

// The road as the demo runs it: rzman start, the take-over with the lock,
// the fetch, the store, the hand-back; the lock is gone afterwards.
TEST_F(ProgramRun, AWholeStartStoresAndHandsBack) {
    const Run r = start({.through_rzman = true});
    EXPECT_EQ(r.code, 0) << r.said;
    EXPECT_TRUE(r.said_it("Position gespeichert")) << r.said;
    EXPECT_TRUE(r.said_it("Datendatei 001 nach arb1 geholt")) << r.said;
    EXPECT_EQ(slurp(plan() / "dat0001.001"), kData);
    EXPECT_EQ(plan_record_1().substr(80, 5), "4.50 ");
    EXPECT_TRUE(lock_files().empty());

    // A new position (no data file 001) starts with a fresh work file.
    fs::remove(plan() / "dat0001.001");
    const Run fresh = start({.through_rzman = true});
    EXPECT_EQ(fresh.code, 0) << fresh.said;
    EXPECT_TRUE(fresh.said_it("Neue Arbeitsdatei arb1 angelegt")) << fresh.said;
    EXPECT_TRUE(fs::exists(plan() / "dat0001.001"));
}

// Without a terminal the start shows the demo mask between the take-over
// and the store: its fields, its button and every menu command, driven by
// the headless script; Esc leaves it and the start goes on to the chain.
TEST_F(ProgramRun, TheDemoMaskBetweenTakeOverAndStore) {
    struct Case {
        const char* what;
        std::string script;
        std::string said;
    };
    const std::vector<Case> cases{
        {"nothing typed", "key Esc\n", "Bezeichnung \"Außenwand Nord\", Dicke 0.365 m, Position 0"},
        {"the three fields", "text Dach\nkey Enter\ntext 0,24\nkey Enter\ntext 7\nkey Enter\nkey Esc\n",
         "Bezeichnung \"Dach\", Dicke 0.240 m, Position 7"},
        {"Tab takes the start value back", "text Dach\nkey Enter\ntext 0,24\nkey Tab\nkey Esc\n",
         "Bezeichnung \"Dach\", Dicke 0.365 m"},
        {"the mask accepted, then Esc", "text Dach\nkey PgDn\nkey Enter\nbox ok\nkey Esc\n",
         "Bezeichnung \"Dach\", Dicke 0.365"},
        {"the button takes the start values back",
         "text Dach\nkey Enter\ntext 1\nkey Enter\nkey alt+Z\nkey Esc\n",
         "Bezeichnung \"Außenwand Nord\", Dicke 0.365 m"},
        {"a click on the button", "text Dach\nkey Enter\nclick 12 30\nkey Esc\n", "Bezeichnung \"Außenwand Nord\""},
        {"every menu command",
         "menu 109\nmenu 110\nmenu 111\nmenu 112\nmenu 113\nmenu 115\nmenu 118\nmenu 119\nmenu 120\n"
         "menu 121\nmenu 124\nmenu 126\nmenu 127\nmenu 108\n",
         "Bezeichnung \"Außenwand Nord\", Dicke 0.365 m"},
        {"the window closed", "menu 61536\n", "Bezeichnung \"Außenwand Nord\", Dicke 0.365 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        again();
        const Run r = start({.through_rzman = true, .script = c.script});
        EXPECT_EQ(r.code, 0) << r.said;
        EXPECT_TRUE(r.said_it("Maske verlassen: " + c.said)) << r.said;
        EXPECT_TRUE(r.said_it("Position gespeichert")) << r.said;
        EXPECT_TRUE(lock_files().empty());
        // Every mask, mask line and help entry the run asked for was there.
        EXPECT_EQ(r.missing, "");
    }
}

// A fetch of data file 001 that fails stops the start with a message and a
// failure status; the data file, the plan record and the lock are as before.
TEST_F(ProgramRun, AFailedFetchStopsTheStart) {
    const std::vector<Fault> cases{
        // Work files of an earlier run lie in a write-protected work folder.
        {"write-protected work folder",
         [this] {
             spit(work() / "arb1", "\x4b\x05ALTES\x82");
             spit(work() / "arb0", "");
             read_only(work());
         },
         {.unprivileged = true, .through_rzman = true},
         "konnte nicht nach arb1 geholt werden"},
        // The copy stops at 2000 bytes of a data file of 5000.
        {"file-size limit",
         [this] { spit(plan() / "dat0001.001", std::string(5000, 'x')); },
         {.file_limit = 2000, .through_rzman = true},
         "konnte nicht nach arb1 geholt werden"},
    };
    for (const Fault& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::string data = slurp(plan() / "dat0001.001");
        const std::string record = plan_record_1();
        const Run r = start(c.how);
        EXPECT_NE(r.code, 0) << r.said;
        EXPECT_TRUE(r.said_it(c.said)) << r.said;
        EXPECT_FALSE(r.said_it("Position gespeichert")) << r.said;
        EXPECT_EQ(slurp(plan() / "dat0001.001"), data);
        EXPECT_EQ(plan_record_1(), record);
        EXPECT_TRUE(lock_files().empty());
        again();
    }
}

// A failure after the take-over (the description, the plan record, the
// hand-back) is reported, ends the run with a failure status and leaves no
// lock behind.
TEST_F(ProgramRun, FailuresAfterTheTakeOverEndAsFailures) {
    const std::vector<Fault> cases{
        {"description cannot be written", [] {}, {.file_limit = 1024}, "Positionsbeschreibung arb0"},
        {"write-protected plan file", [this] { read_only(plan() / "PLANN"); }, {.unprivileged = true},
         "schreibgeschützt"},
        {"hand-over cannot be written", [this] { read_only(work() / "arbi"); }, {.unprivileged = true},
         "Übergabedatei arbi", true},
        // The open fails and ends the program at once; the run's end gives
        // the lock back.
        {"write-protected description work copy",
         [this] {
             spit(work() / "arb0", "");
             read_only(work() / "arb0");
         },
         {.unprivileged = true}, "kann nicht geöffnet werden"},
    };
    for (const Fault& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(plan() / "dat0001.001");
        c.make();
        const std::string record = plan_record_1();
        const std::string handover = slurp(work() / "arbi");
        const Run r = start(c.how);
        EXPECT_NE(r.code, 0) << r.said;
        EXPECT_TRUE(r.said_it(c.said)) << r.said;
        EXPECT_EQ(fs::exists(plan() / "dat0001.001"), c.stored);
        if (!c.stored) {
            EXPECT_EQ(plan_record_1(), record);
        }
        EXPECT_EQ(slurp(work() / "arbi"), handover);
        EXPECT_TRUE(lock_files().empty());
        again();
    }
}

// A start removes the temp files that killed writers left in the work and
// plan folders (nobody holds them, their process is gone) and keeps one that
// a live process holds, even when its name gives a process that is gone.
TEST_F(ProgramRun, AStartSweepsTempFilesOfKilledWriters) {
    // A process number that is free again: a child that ended.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string tag = "." + std::to_string(gone) + ".7.tmp";
    const fs::path left_in_work = work() / (".arb1" + tag);
    const fs::path left_in_plan = plan() / (".dat0001.001" + tag);
    const fs::path held = plan() / (".PLANN" + tag);
    for (const fs::path& p : {left_in_work, left_in_plan, held}) spit(p, "halb geschrieben");
    ASSERT_TRUE(fsys::is_temp_name(left_in_work.filename().string()));

    // The holder: a child that keeps an exclusive flock on the held file
    // until the pipe is closed.
    int ready[2], done[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
        char c = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        ::read(done[0], &c, 1);
        ::_exit(0);
    }
    ASSERT_GT(holder, 0);
    ::close(ready[1]);
    ::close(done[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');

    const Run r = start({.through_rzman = true});
    ::close(done[1]);
    ::close(ready[0]);
    EXPECT_EQ(::waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(r.code, 0) << r.said;
    EXPECT_TRUE(r.said_it("Position gespeichert")) << r.said;
    EXPECT_FALSE(fs::exists(left_in_work));
    EXPECT_FALSE(fs::exists(left_in_plan));
    EXPECT_EQ(slurp(held), "halb geschrieben");
    std::vector<std::string> temp;
    for (const fs::path& folder : {work(), plan()})
        for (const auto& e : fs::directory_iterator(folder))
            if (fsys::is_temp_name(e.path().filename().string())) temp.push_back(e.path().filename().string());
    EXPECT_EQ(temp, std::vector<std::string>{held.filename().string()});
}

// The take-over says what failed: a lock that cannot be made, a number
// outside the plan (no lock file is made for it), a project path that
// leaves the installation; only another user's lock shows the lock message.
// None of them ends with 0.
TEST_F(ProgramRun, TakeOverFailuresSayWhatFailed) {
    const std::vector<Fault> cases{
        {"write-protected plan folder", [this] { read_only(plan()); }, {.unprivileged = true}, "Sperrdatei"},
        {"number 0", [this] { handover_line(4, "    0"); }, {}, "nur die Positionen 1 bis 200"},
        {"number 201", [this] { handover_line(4, "  201"); }, {}, "nur die Positionen 1 bis 200"},
        {"number 99999", [this] { handover_line(4, "99999"); }, {}, "nur die Positionen 1 bis 200"},
        {"path out of the installation", [this] { handover_line(18, "C:\\SKELDAU\\..\\..\\..\\tmp\\"); },
         {}, "nicht erreichbar"},
        {"held by another user", [this] { spit(plan() / "lock0001.lck", "anderer\n"); }, {}, "Position gesperrt"},
    };
    for (const Fault& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::vector<std::string> locks = lock_files();
        const Run r = start(c.how);
        EXPECT_NE(r.code, 0) << r.said;
        EXPECT_TRUE(r.said_it(c.said)) << r.said;
        EXPECT_EQ(r.said_it("von einem anderen Benutzer"), c.said == "Position gesperrt") << r.said;
        EXPECT_EQ(slurp(plan() / "dat0001.001"), kData);
        EXPECT_EQ(lock_files(), locks);
        if (!locks.empty()) {
            EXPECT_EQ(slurp(plan() / locks[0]), "anderer\n");
        }
        again();
    }
}

}  // namespace
