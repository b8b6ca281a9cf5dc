// The project test of a bracing position on a scratch installation: a
// project W7 with the positions A (1), B (2, the running one) and a kernel
// position K (3), bindings and load files made through Trandat, the
// headless shell answering the question, omnilib recording the starts.
#include "programs/staybar1/projtest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/project/pfad.h"
#include "framework/project/posfiles.h"
#include "incl/compos.h"
#include "incl/projtest.h"
#include "framework/project/handover.h"
#include "platform/omnilib/omnilib_linux.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/shell.h"
#include "platform/trandat/trandat.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "support/files.h"
#include "support/position_state.h"

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

constexpr const char* kA = "C:\\SKELDAU\\W7\\D1\\dat0001.016";
constexpr const char* kB = "C:\\SKELDAU\\W7\\D1\\dat0002.016";
constexpr const char* kK = "C:\\SKELDAU\\W7\\D1\\dat0003.016";

void set_mtime(const fs::path& p, time_t when) {
    const timespec t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
}

std::string record(std::string_view name, std::string_view type) {
    std::string r(400, ' ');
    r.replace(0, 20, "10000000000000000000");
    r.replace(345, name.size(), name);
    r.replace(361, type.size(), type);
    return r;
}

class ProjtestTest : public ::testing::Test {
protected:
    void SetUp() override {
        testfiles::reset_position_state();
        projtest_area.reset();
        trandat_set_program_folder("C:\\SKELDAU\\P1\\");
        const fs::path r = drive_.root();
        fs::create_directories(work());
        fs::create_directories(r / "SKELDAU" / "P1");
        fs::create_directories(plan());
        dos_set_current('C', "\\SKELDAU\\P1W\\");
        set_path_entry(1, "C:\\SKELDAU\\P1\\");
        set_path_entry(2, "C:\\SKELDAU\\W7\\D1\\");
        set_path_entry(4, "C:\\SKELDAU\\P1W\\");
        spit(plan() / "PLANN", record("WAND A", "Q.318") + record("RIEGEL B", "Q.318") + record("KERN K", "C.412"));
        spit(r / "SKELDAU" / "W7" / "$.NAM", "Halle 7\r\n");
        spit(work() / "rechnen", std::string(52 * 8, ' '));
        spit(work() / "ARBI", "hand-over of B\r\n");
        // "pronamew": Q.318 is record 254, C.412 record 348.
        std::string names(348 * 58, ' ');
        names.replace(253 * 58, 24, "STAYBAR1.EXESTAYBAR     ");
        names.replace(347 * 58, 24, "KERN.EXE    KERN        ");
        spit(work() / "pronamew", names);
        std::string versions(254 * 15, ' ');
        versions.replace(253 * 15, 15, "V2.1 24.09.1991");
        spit(r / "SKELDAU" / "P1" / "versv", versions);
        compos.number = 2;
        projtest_hooks().read_position = [](int32_t number, int32_t) {
            compos.name = Text<16>(number == 1 ? "WAND A" : "?");
            return 0;
        };
        old_dir_ = std::getenv("SKD_PROGRAM_DIR") ? std::getenv("SKD_PROGRAM_DIR") : "";
        setenv("SKD_PROGRAM_DIR", (fs::path(SKD_BUILD_DIR) / "bin").c_str(), 1);
        set_shell(&shell_);
        set_omnilib(&omni_);
        throw_on_exit();
    }
    void TearDown() override {
        LoadBindFree();
        close_all_units();
        projtest_hooks() = {};
        set_exit_hook({});
        set_shell(nullptr);
        set_omnilib(nullptr);
        unsetenv("SKD_CHAIN_LOCKS");
        unsetenv("SKD_CHAIN_SOURCES");
        if (old_dir_.empty()) unsetenv("SKD_PROGRAM_DIR");
        else setenv("SKD_PROGRAM_DIR", old_dir_.c_str(), 1);
    }

    fs::path work() const { return drive_.root() / "SKELDAU" / "P1W"; }
    fs::path plan() const { return drive_.root() / "SKELDAU" / "W7" / "D1"; }

    // The position takes reaction (0, 0, 0) of each source over.
    static void bind(const char* position, std::initializer_list<const char*> sources) {
        int32_t count = static_cast<int32_t>(sources.size());
        ASSERT_EQ(InitBindData(position, 0, count), 0);
        int32_t i = 0;
        for (const char* s : sources) {
            BindRecord b;
            b.support = 1, b.load_case = 1, b.reaction = i + 1;
            b.reference = 7;
            b.factor = 1.0;
            ASSERT_EQ(SetIBindStructData(i, b), 0);
            ASSERT_EQ(SetIPathName(i++, s), 0);
        }
        ASSERT_EQ(LoadBindSerializeData(0), 0);
        LoadBindFree();
    }
    // The source's load file 017 with reaction (0, 0, 0) = value.
    static void exports(std::string_view position017, double value) {
        LoadData h;
        ASSERT_EQ(LoadAllocData(1, 1, 1, h), 0);
        ASSERT_EQ(LoadAllocReaction(0, 0, 1, h), 0);
        ASSERT_EQ(LoadSetReactionName(0, 0, 0, 2, "V2", h), 0);
        ASSERT_EQ(LoadSetReactionValue(0, 0, 0, value, h), 0);
        ASSERT_EQ(LoadSerializeData(0, position017, h), 0);
        LoadFreeData(h);
    }
    // The bound value of binding i of the position.
    static double bound_value(const char* position, int32_t i) {
        int32_t count = 0;
        EXPECT_EQ(InitBindData(position, 1, count), 0);
        BindRecord b;
        EXPECT_EQ(GetIBindStructData(i, b), 0);
        LoadBindFree();
        return b.fixed_value;
    }
    // Runs the test; the exit status when it ended the program.
    std::optional<int32_t> run(int32_t mode) {
        try {
            Projtest(program_, mode);
        } catch (const ProgramExit& e) {
            return e.code;
        }
        return std::nullopt;
    }
    std::vector<ShellEvent> boxes() const { return shell_.events(); }

    testfiles::ScratchDrive drive_;
    HeadlessShell shell_;
    RecordingOmnilib omni_;
    Text<30> program_{"STAYBAR1"};
    std::string old_dir_;
};

TEST(Projcmp, SameFolderAndFileNameRegardlessOfCase) {
    struct Case {
        const char* a;
        const char* b;
        int32_t want;
    } cases[] = {
        {"C:\\SKELDAU\\W7\\D1\\dat0001.017", "c:\\skeldau\\w7\\d1\\DAT0001.017", 0},
        {"C:\\SKELDAU\\W7\\D1\\dat0001.017", "C:\\SKELDAU\\W7\\D1\\dat0001.016", 1},
        {"C:\\SKELDAU\\W7\\D1\\dat0001.017", "C:\\SKELDAU\\W8\\D1\\dat0001.017", 1},
        {"C:\\SKELDAU\\W7\\D1\\dat0001.017", "C:\\SKELDAU\\W17\\D1\\dat0001.017", 1},  // another column
        {"C:\\SKELDAU\\W7\\D1\\dat0001.017xyz", "C:\\SKELDAU\\W7\\D1\\dat0001.017", 0},  // 11 characters
        {"C:\\SKELDAU\\W7\\D1\\dat0001.01", "C:\\SKELDAU\\W7\\D1\\dat0001.017", 1},
        {"dat0001.017", "DAT0001.017", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Projcmp(c.a, c.b), c.want) << c.a << " / " << c.b;
    const std::string with_nul = std::string("C:\\A\\dat0001.017") + '\0' + "rest";
    EXPECT_EQ(Projcmp(with_nul, "C:\\A\\DAT0001.017"), 0);
}

TEST(ProjtestPaths, PlanAndProjectNumbersAreCheckedBeforeUse) {
    struct Case {
        const char* path;
        int32_t project, plan;
    } cases[] = {
        {"C:\\SKELDAU\\W7\\D1\\dat0001.016", 7, 1},
        {"C:\\SKELDAU\\W80\\D1\\DAT0200.017", 80, 200},
        {"C:\\SKELDAU\\W81\\D1\\dat0201.016", 0, 0},
        {"C:\\SKELDAU\\W0\\D1\\dat0000.016", 0, 0},
        {"C:\\SKELDAU\\W7X\\D1\\dat12.016", 0, 0},
        {"C:\\SKELDAU\\W00007\\D1\\xdat0001", 0, 0},
        {"C:\\SKELDAU\\W", 0, 0},
        {"C:\\SKELDAU\\W-1\\D1\\dat00a1.016", 0, 0},
        {"", 0, 0},
        {"dat0005", 0, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(projtest_project_number(c.path), c.project) << c.path;
        EXPECT_EQ(projtest_plan_number(c.path), c.plan) << c.path;
    }
    EXPECT_EQ(projtest_lines(std::string_view("a \r\nb\0\nc", 8)), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ProjtestTest, NothingBoundGoesOnAndTheChainFileOfThisPositionIsRemoved) {
    struct Case {
        const char* arb_lw;
        bool kept;
    } cases[] = {{"RIEGEL B         ", false}, {"RIEGEL B", false}, {"riegel b", true}, {"WAND A           ", true},
                 {"", true}, {"RIEGEL B         UND MEHR", false}};  // 17 characters compared
    for (const Case& c : cases) {
        spit(work() / "Arb_LW", std::string(c.arb_lw) + "\r\n");
        EXPECT_EQ(run(0), std::nullopt) << c.arb_lw;
        EXPECT_EQ(fs::exists(work() / "Arb_LW"), c.kept) << c.arb_lw;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ProjtestTest, StaleBoundValuesAreRefreshedFromTheSource) {
    bind(kB, {kA});
    exports("C:\\SKELDAU\\W7\\D1\\dat0001.017", 12.5);
    set_mtime(plan() / "dat0002.016", 1700000000);
    set_mtime(plan() / "dat0001.017", 1700000100);
    EXPECT_EQ(run(0), std::nullopt);
    EXPECT_DOUBLE_EQ(bound_value(kB, 0), 12.5);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(projtest_area.records.empty());
}

TEST_F(ProjtestTest, AnUncalculatedSourceIsRunFirstAfterYes) {
    bind(kB, {kA});
    shell_.push_box(box_yes);
    EXPECT_EQ(run(0), 0);
    // Asked once, with the question icon.
    ASSERT_EQ(boxes().size(), 1U);
    EXPECT_EQ(boxes()[0].kind, BoxKind::yes_no);
    EXPECT_EQ(boxes()[0].icon, BoxIcon::question);
    EXPECT_EQ(boxes()[0].title, "Lastübernahme");
    EXPECT_EQ(slurp(work() / "Arb_LW"), "RIEGEL B         \r\n");
    EXPECT_EQ(slurp(plan() / "dat0001.030"), "hand-over of B\r\n");
    EXPECT_EQ(slurp(plan() / "dat0001.031"), "C:\\SKELDAU\\W7\\D1\\dat0002.001\r\nSTAYBAR1\r\n");
    // The hand-over names A, and the chain goes to A's program.
    const std::string arbi = slurp(work() / "ARBI");
    EXPECT_NE(arbi.find("WAND A"), std::string::npos);
    EXPECT_NE(arbi.find("dat0001.001"), std::string::npos);
    const auto starts = omni_.calls("Run_Next_Program");
    ASSERT_EQ(starts.size(), 1U);
    EXPECT_EQ(starts[0].args.at(0), "C:\\SKELDAU\\P1\\STAYBAR1.EXE");
    // Nothing is left beside the files written.
    for (const auto& e : fs::directory_iterator(plan())) EXPECT_FALSE(fsys::is_temp_name(e.path().filename().string()));
}

// A source the chain already ran and that came back without its load file
// failed: running it again would run the two positions in turn for ever.
// The test goes on without a chain and says why the run must fail; a
// source not run yet in the chain is run as ever, and the chain's end
// forgets them all.
TEST_F(ProjtestTest, ASourceTheChainRanAlreadyIsNotRunAgain) {
    const std::string a017 = "C:\\SKELDAU\\W7\\D1\\dat0001.017";
    bind(kB, {kA});
    struct Case {
        const char* arb_lw;  // "" for none
        bool kept;
    } cases[] = {{"RIEGEL B         ", false}, {"WAND X           ", true}, {"", false}};
    for (const Case& c : cases) {
        projtest_area.source_failed = false;
        fs::remove(work() / "Arb_LW");
        if (*c.arb_lw != '\0') spit(work() / "Arb_LW", std::string(c.arb_lw) + "\r\n");
        setenv("SKD_CHAIN_SOURCES", ("C:\\SKELDAU\\W7\\D1\\DAT0009.017|" + a017 + "|").c_str(), 1);
        EXPECT_EQ(run(0), std::nullopt) << c.arb_lw;
        EXPECT_TRUE(projtest_area.source_failed) << c.arb_lw;
        EXPECT_EQ(fs::exists(work() / "Arb_LW"), c.kept) << c.arb_lw;
    }
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(omni_.count("Run_Next_Program"), 0U);
    EXPECT_FALSE(fs::exists(plan() / "dat0001.031"));

    // Another source of the chain: A is run, and noted.
    projtest_area.source_failed = false;
    spit(work() / "Arb_LW", "RIEGEL B         \r\n");
    setenv("SKD_CHAIN_SOURCES", "C:\\SKELDAU\\W7\\D1\\dat0009.017|", 1);
    EXPECT_EQ(run(0), 0);
    EXPECT_FALSE(projtest_area.source_failed);
    EXPECT_EQ(omni_.count("Run_Next_Program"), 1U);
    EXPECT_EQ(std::string(std::getenv("SKD_CHAIN_SOURCES")), "C:\\SKELDAU\\W7\\D1\\dat0009.017|" + a017 + "|");

    // The run back to nobody ends the chain.
    compos.number = 2;
    fs::remove(plan() / "dat0002.031");
    EXPECT_EQ(run(1), std::nullopt);
    EXPECT_EQ(std::getenv("SKD_CHAIN_SOURCES"), nullptr);
}

TEST_F(ProjtestTest, TheChainAwayKeepsThePositionLockedAndAFailureEndGivesItBack) {
    // The real locks, and a stand-in for A's program that runs until it is
    // ended.
    const fs::path bin = drive_.root() / "bin";
    fs::create_directories(bin);
    spit(bin / "staybar1", "#!/bin/sh\nexec sleep 60\n");
    fs::permissions(bin / "staybar1", fs::perms::owner_all);
    LinuxOmnilib omni;
    omni.set_program_folder(bin);
    omni.set_user_name("anna");
    omni.set_runtime_folder(drive_.root() / "run");
    set_omnilib(&omni);
    LinuxOmnilib bert;
    bert.set_user_name("bert");
    const char* folder = "C:\\SKELDAU\\W7\\D1\\";
    const fs::path lock = plan() / "lock0002.lck";
    const auto take = [&] {
        ASSERT_EQ(LockPosition(2, "anna", folder), omni_ok);
        posfiles.lock_number = 2;
        posfiles.lock_folder = Text<80>(folder);
    };

    bind(kB, {kA});
    take();
    shell_.push_box(box_yes);
    EXPECT_EQ(run(0), 0);
    const pid_t a = omni.last_started();
    ASSERT_GT(a, 0);
    // The end of this run leaves B locked for A's program: nobody else takes
    // it while A runs.
    release_taken_lock();
    ASSERT_TRUE(fs::exists(lock));
    const std::string content = slurp(lock);
    EXPECT_EQ(content.substr(0, content.find('\n')), "anna");
    EXPECT_NE(content.find(" " + std::to_string(a) + " "), std::string::npos) << content;
    EXPECT_EQ(bert.lock_position(2, "bert", folder), omni_locked_by_other);
    kill(a, SIGKILL);
    waitpid(a, nullptr, 0);

    // A failure end (A waits in a chain already) gives B's lock back.
    fs::remove(work() / "Arb_LW");
    fs::remove(plan() / "dat0001.030");
    spit(plan() / "dat0001.031", "C:\\SKELDAU\\W7\\D1\\dat0005.001\r\nSTAYBAR1\r\n");
    compos.number = 2;  // the chain had made A the current position
    take();
    shell_.push_box(box_yes);
    const auto code = run(0);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ(omni.last_started(), a);  // nothing started
}

TEST_F(ProjtestTest, NoEndsWithTheLockGivenBackAndNothingWritten) {
    bind(kB, {kA});
    posfiles.lock_number = 2;
    posfiles.lock_folder = Text<80>("C:\\SKELDAU\\W7\\D1\\");
    const int32_t signals = trandat_rz_man_events();
    shell_.push_box(box_no);
    EXPECT_EQ(run(0), 0);
    EXPECT_EQ(posfiles.lock_number, 0);
    EXPECT_EQ(omni_.count("UnLockPosition"), 1U);
    EXPECT_EQ(trandat_rz_man_events(), signals + 1);
    EXPECT_FALSE(fs::exists(work() / "Arb_LW"));
    EXPECT_FALSE(fs::exists(plan() / "dat0001.030"));
    EXPECT_FALSE(fs::exists(plan() / "dat0001.031"));
}

TEST_F(ProjtestTest, ARingOfBindingsIsReportedWithBothNames) {
    bind(kB, {kA});
    bind(kA, {kB});
    posfiles.lock_number = 2;
    posfiles.lock_folder = Text<80>("C:\\SKELDAU\\W7\\D1\\");
    const auto code = run(0);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_EQ(posfiles.lock_number, 0);
    ASSERT_EQ(boxes().size(), 1U);
    EXPECT_EQ(boxes()[0].title, "Warnung");
    EXPECT_EQ(boxes()[0].icon, BoxIcon::warning);
    // The source first, then the dependent position.
    const std::string t = boxes()[0].text;
    ASSERT_NE(t.find("WAND A"), std::string::npos) << t;
    ASSERT_NE(t.find("RIEGEL B"), std::string::npos) << t;
    EXPECT_LT(t.find("WAND A"), t.find("RIEGEL B")) << t;
    EXPECT_EQ(t.find('%'), std::string::npos) << t;
}

TEST_F(ProjtestTest, ATargetThatWaitsInTheChainEndsTheRun) {
    bind(kB, {kA});
    spit(plan() / "dat0001.031", "C:\\SKELDAU\\W7\\D1\\dat0005.001\r\nSTAYBAR1\r\n");
    shell_.push_box(box_yes);
    const auto code = run(0);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    ASSERT_EQ(boxes().size(), 2U);
    EXPECT_EQ(boxes()[1].title, "Warnung");
    // The chain file this run wrote is gone again; A's files are A's.
    EXPECT_FALSE(fs::exists(work() / "Arb_LW"));
    EXPECT_FALSE(fs::exists(plan() / "dat0001.030"));
    EXPECT_EQ(omni_.count("Run_Next_Program"), 0U);
}

// A failure end in a run that came back to the position that began the
// chain ends that chain: its "Arb_LW" goes, or every later chain would
// skip the question. Another position's stays.
TEST_F(ProjtestTest, AFailureEndAfterTheChainCameBackRemovesItsChainFile) {
    bind(kB, {kA});
    spit(plan() / "dat0001.031", "C:\\SKELDAU\\W7\\D1\\dat0005.001\r\nSTAYBAR1\r\n");
    for (const auto& [arb_lw, kept] : {std::pair{"RIEGEL B         ", false}, std::pair{"WAND X           ", true}}) {
        spit(work() / "Arb_LW", std::string(arb_lw) + "\r\n");
        const auto code = run(0);
        ASSERT_TRUE(code.has_value()) << arb_lw;
        EXPECT_NE(*code, 0);
        EXPECT_EQ(fs::exists(work() / "Arb_LW"), kept) << arb_lw;
    }
    EXPECT_EQ(omni_.count("Run_Next_Program"), 0U);
}

TEST_F(ProjtestTest, KernelSourcesRunInPlaceAndAKernelThatSettlesNothingEnds) {
    bind(kB, {kK});
    // A kernel that does not export: the same finding after its run.
    shell_.push_box(box_yes);
    auto code = run(0);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    auto kernels = omni_.calls("Run_Ostrana_Rechenkern");
    ASSERT_EQ(kernels.size(), 1U);
    // The whole program path, then the position's address as one argument.
    EXPECT_EQ(kernels[0].args.at(0), "C:\\SKELDAU\\P1\\KERN.EXE /n /c \"C:|Halle 7|KERN K\"");
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().title, "Error by Test of Loadtransfer");
    EXPECT_NE(boxes().back().text.find("Error \"18\""), std::string::npos);
    EXPECT_FALSE(fs::exists(work() / "Arb_LW"));

    // A kernel that cannot be started.
    omni_.clear();
    shell_.clear_events();
    omni_.set_result("Run_Ostrana_Rechenkern", 5);
    shell_.push_box(box_yes);
    code = run(0);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_EQ(omni_.count("Run_Ostrana_Rechenkern"), 1U);
    EXPECT_NE(boxes().back().text.find("Error \"18\""), std::string::npos);
}

// Two kernel positions that each leave the other out of date: the test
// never settles, and ends after as many rounds as a plan has positions.
TEST_F(ProjtestTest, KernelsThatUnsettleEachOtherEndAfterTheRounds) {
    struct Kernels : RecordingOmnilib {
        fs::path folder;
        int32_t runs = 0;
        int32_t run_ostrana_rechenkern(std::string_view command) override {
            ++runs;
            const bool k = command.find("KERN K") != std::string_view::npos;
            fs::remove(folder / (k ? "dat0004.017" : "dat0003.017"));
            exports(k ? "C:\\SKELDAU\\W7\\D1\\dat0003.017" : "C:\\SKELDAU\\W7\\D1\\dat0004.017", 1.0);
            return RecordingOmnilib::run_ostrana_rechenkern(command);
        }
    } kernels;
    kernels.folder = plan();
    set_omnilib(&kernels);
    std::string plann = slurp(plan() / "PLANN");
    plann += record("KERN L", "C.412");
    spit(plan() / "PLANN", plann);
    bind(kB, {kK, "C:\\SKELDAU\\W7\\D1\\dat0004.016"});
    shell_.push_box(box_yes);
    const auto code = run(0);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    // Kernel runs and refreshes of the values they exported share the rounds.
    EXPECT_GT(kernels.runs, 2);
    EXPECT_LT(kernels.runs, 200);
    EXPECT_NE(boxes().back().text.find("Error \"18\""), std::string::npos);
    set_omnilib(&omni_);
}

// The caller's path must fit line 1 of file 031 (80 characters).
TEST_F(ProjtestTest, ACallerPathTooLongForTheChainFileEnds) {
    std::string folder = "C:\\SKELDAU\\W7\\D1\\";
    while (folder.size() < 75) folder += "..\\D1\\";
    set_path_entry(2, folder);
    bind((folder + "dat0002.016").c_str(), {kA});
    shell_.push_box(box_yes);
    const auto code = run(0);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_NE(boxes().back().text.find("Error \"13\""), std::string::npos);
    EXPECT_FALSE(fs::exists(plan() / "dat0001.031"));
    EXPECT_FALSE(fs::exists(work() / "Arb_LW"));
}

TEST_F(ProjtestTest, AfterTheRunTheChainGoesBackToTheCaller) {
    // Without file 031 nothing happens.
    EXPECT_EQ(run(1), std::nullopt);
    EXPECT_EQ(omni_.count("Run_Next_Program"), 0U);

    spit(plan() / "dat0002.031", "C:\\SKELDAU\\W7\\D1\\dat0005.001\r\nKALON1.EXE\r\n");
    spit(plan() / "dat0002.030", "hand-over of the caller\r\n");
    EXPECT_EQ(run(1), 0);
    EXPECT_EQ(program_.trimmed(), "KALON1.EXE");
    EXPECT_EQ(slurp(work() / "ARBI"), "hand-over of the caller\r\n");
    EXPECT_FALSE(fs::exists(plan() / "dat0002.031"));
    EXPECT_FALSE(fs::exists(plan() / "dat0002.030"));
    const auto starts = omni_.calls("Run_Next_Program");
    ASSERT_EQ(starts.size(), 1U);
    EXPECT_EQ(starts[0].args.at(0), "KALON1.EXE");
    // The locks handed to this run go back with the chain.
    EXPECT_EQ(omni_.count("keep_lock_across_chain"), 1U);

    // A caller path whose project is not a number ends with "Error "10"".
    spit(plan() / "dat0002.031", "C:\\SKELDAU\\WX\\D1\\dat0005.001\r\nKALON1.EXE\r\n");
    const auto code = run(1);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_NE(boxes().back().text.find("Error \"10\""), std::string::npos);
    EXPECT_NE(boxes().back().text.find("Project or disk cannot be open!"), std::string::npos);
}

TEST_F(ProjtestTest, ACallerFileThatCannotBeUsed) {
    const std::string long_name(31, 'P');
    struct Case {
        std::string lines;
        bool ends;     // with "Error "10""
        bool removed;  // the file is taken (read)
    } cases[] = {
        {"C:\\SKELDAU\\W7\\D1\\dat0005.001\r\n", false, false},          // one line
        {"", false, false},
        {"C:\\SKELDAU\\W7\\D1\\dat0005.001\r\n" + long_name + "\r\n", false, false},
        {"C:\\SKELDAU\\WX\\D1\\dat0005.001\r\nKALON1.EXE\r\n", true, true},  // letters for the project
        {"C:\\SKELDAU\\W81\\D1\\dat0005.001\r\nKALON1.EXE\r\n", true, true},
        {"C:\\SKELDAU\\W12345\\D1\\dat0005.001\r\nKALON1.EXE\r\n", true, true},
        {"\r\nKALON1.EXE\r\n", true, true},
        {"C:\r\nKALON1.EXE\r\n", true, true},
    };
    for (const Case& c : cases) {
        spit(plan() / "dat0002.031", c.lines);
        const auto code = run(1);
        EXPECT_EQ(code.has_value(), c.ends) << c.lines;
        if (code) {
            EXPECT_NE(*code, 0) << c.lines;
        }
        EXPECT_EQ(fs::exists(plan() / "dat0002.031"), !c.removed) << c.lines;
        EXPECT_EQ(omni_.count("Run_Next_Program"), 0U) << c.lines;
    }
}

// The warnings of the test through string files of the test's own.
TEST_F(ProjtestTest, MessagesFromTheStringFile) {
    const fs::path lib = testfiles::test_folder("staybar_strings");
    setenv("SKD_PROGRAM_DIR", lib.c_str(), 1);
    const std::string a = "WAND \x8e";  // "WAND Ä" in the DOS code page
    struct Case {
        const char* file;   // nullptr: no library
        int32_t status;
        std::vector<std::string> titles;
        std::string text;   // of the last box
    } cases[] = {
        {"1122 %s und %s im Kreis\n", -12, {"Warnung"}, "WAND Ä und RIEGEL B im Kreis"},
        {"1121 %s fehlt für %s\n", -10, {"Warnung"}, "WAND Ä fehlt für RIEGEL B"},
        {"1120 %s unlesbar %s\n", -4, {"Warnung"}, "WAND Ä unlesbar %s\nFile cannot be open!"},
        {"1122 kein Platzhalter\n", -12, {"Warnung"}, "kein Platzhalter"},
        {"1122 %d%% 100%\n", -12, {"Warnung"}, "WAND ÄRIEGEL B 100%"},
        {"1120 nur 1120\n", -12, {"Warning", "Warnung"}, "Prüfung der Lastübernahme, Status -12: WAND Ä / RIEGEL B"},
        {nullptr, -10, {"Warning", "Warnung"}, "Prüfung der Lastübernahme, Status -10: WAND Ä / RIEGEL B"},
    };
    for (const Case& c : cases) {
        fs::remove(lib / "Trnsres.deu");
        if (c.file != nullptr) spit(lib / "Trnsres.deu", c.file);
        shell_.clear_events();
        Projmsg(2, " ", 1, c.status, "RIEGEL B", a, 8, static_cast<int32_t>(a.size()));
        const auto events = boxes();
        ASSERT_EQ(events.size(), c.titles.size()) << c.file;
        for (std::size_t k = 0; k < events.size(); ++k) EXPECT_EQ(events[k].title, c.titles[k]) << c.file;
        EXPECT_EQ(events.back().text, c.text) << c.file;
        EXPECT_EQ(events.back().icon, BoxIcon::warning);
    }
    // Mode 1: the text, the status text, the error icon; status 0 shows nothing.
    setenv("SKD_PROGRAM_DIR", (fs::path(SKD_BUILD_DIR) / "bin").c_str(), 1);
    shell_.clear_events();
    Projmsg(1, "Error \"12\"", 10, -4, "", "", 0, 0);
    Projmsg(1, "Error \"12\"", 10, 0, "", "", 0, 0);
    ASSERT_EQ(boxes().size(), 1U);
    EXPECT_EQ(boxes()[0].text, "Error \"12\"\nFile cannot be open!");
    EXPECT_EQ(boxes()[0].icon, BoxIcon::error);
}

}  // namespace
