// The command-line tools as a user runs them: the real executables of the
// build, started as processes, with what they say and how they end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <chrono>
#include <thread>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/units.h"
#include "framework/project/install.h"
#include "incl/kalo.h"
#include "platform/omnilib/omnilib_linux.h"
#include "platform/trandat/trandat.h"
#include "platform/win/dospath.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal/workfile.h"
#include "support/files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

const fs::path kRzman = fs::path(SKD_BUILD_DIR) / "bin" / "rzman";
const fs::path kSeedTool = fs::path(SKD_BUILD_DIR) / "tools" / "seed" / "skd_seed";
const fs::path kStrokeFontTool = fs::path(SKD_BUILD_DIR) / "tools" / "strokefont" / "strokefont";

// The input steps of a new position, from the component list on: a wall of
// 10 cm mineral wool typed into the list and its layer editor, the list
// left; one envelope surface "FLAECHE NORD" of 100 m² of that wall, the volume sheet that
// leaving asks for with 300 m³ given; the print options passed.
const std::string kNewInput =
    "text AUSSENWAND\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
    "text Mineralwolle\nkey Enter\ntext 30\nkey Enter\ntext 0.04\nkey Enter\ntext 10\nkey Enter\nkey PgDn\nkey PgDn\n"
    "key PgDn\nkey PgDn\n"
    "text \"FLAECHE NORD\"\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext 100\nkey Enter\nkey PgDn\nkey PgDn\n"
    "key Enter\ntext Volumen\nkey Enter\ntext 300\nkey Enter\nkey PgDn\nkey PgDn\n"
    "key PgDn\n";
// The same steps over a position that has its input: the list, the envelope
// and the print options, each left forward.
const std::string kStepsAgain = "key PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\n";

// Starts a tool with its output into out / err; its process id, or -1.
pid_t start(const fs::path& exe, const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    std::vector<std::string> store{exe.string()};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// The exit status; 128 + the signal for a process that a signal ended
// (an abort on an uncaught exception is 134).
int status_of(pid_t pid) {
    int st = 0;
    if (pid <= 0 || waitpid(pid, &st, 0) != pid) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

struct Ran {
    int status = -1;
    std::string out, err;
};

class ToolRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kRzman)) << "build the tools first: " << kRzman;
        dir_ = testfiles::test_folder("journeys");
        // A folder of its own for the programs' one-instance locks, so that
        // journeys running at the same time do not take each other for a
        // second start of the same program.
        if (const char* run = std::getenv("XDG_RUNTIME_DIR")) runtime_ = run;
        setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    }
    void TearDown() override {
        if (runtime_) {
            setenv("XDG_RUNTIME_DIR", runtime_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

    Ran run(const fs::path& exe, const std::vector<std::string>& args) {
        Ran r;
        r.status = status_of(start(exe, args, dir_ / "out", dir_ / "err"));
        r.out = slurp(dir_ / "out");
        r.err = slurp(dir_ / "err");
        return r;
    }
    Ran rzman(const std::vector<std::string>& args) { return run(kRzman, args); }

    // An installation with project 1, made current.
    std::string installation() {
        const std::string root = (dir_ / "inst").string();
        for (const std::vector<std::string>& a : {std::vector<std::string>{"init", root}, {"create", root, "1", "Haus"},
                                                  {"use", root, "1"}}) {
            const Ran r = rzman(a);
            EXPECT_EQ(r.status, 0) << a[0] << ": " << r.err;
        }
        return root;
    }

    fs::path dir_;
    std::optional<std::string> runtime_;
};

TEST_F(ToolRun, RzmanSaysWhatIsWrongWithOddArguments) {
    const std::string root = installation();
    const std::string file = (dir_ / "datei").string();
    spit(file, "x");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "Aufruf"},
        {{"frage"}, 2, "unbekannter Befehl"},
        {{"init", ""}, 2, "ist leer"},
        {{"create", "", "1", "Haus"}, 2, "ist leer"},
        {{"use", "", "1"}, 2, "ist leer"},
        {{"positions", ""}, 2, "ist leer"},
        {{"newpos", "", "1", "A", "KALON1"}, 2, "ist leer"},
        {{"start", "", "KALON1.EXE"}, 2, "ist leer"},
        {{"init", file}, 2, "ist kein Ordner"},
        {{"positions", file}, 2, "ist kein Ordner"},
        {{"init", file + "/unter"}, 1, "ein Teil des Pfades ist kein Ordner"},
        {{"init", root}, 2, "schon eine Installation"},
        {{"positions", (dir_ / "leer").string()}, 2, "keine Installation"},
        {{"create", root, "0", "Haus"}, 2, "1 bis 80"},
        {{"create", root, "81", "Haus"}, 2, "1 bis 80"},
        {{"create", root, "2", ""}, 2, "Projektname"},
        {{"use", root, "-1"}, 2, "1 bis 80"},
        {{"use", root, "7"}, 2, "nicht vorhanden"},
        {{"positions", root, "1000"}, 2, "1 bis 80"},
        {{"newpos", root, "1", "", "KALON1"}, 2, "Positionsname"},
        {{"newpos", root, "1", std::string(17, 'A'), "KALON1"}, 2, "Positionsname"},
        {{"newpos", root, "1", "A", ""}, 2, "Programmname fehlt"},
        {{"newpos", root, "1", "A", "KALON7"}, 2, "unbekannt"},
        {{"start", root, ""}, 2, "kein einfacher Dateiname"},
        {{"start", root, "KALON1.EXE", ""}, 2, "Positionsname fehlt"},
        {{"start", root, "KALON1.EXE", "FEHLT"}, 2, "nicht vorhanden"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += " \"" + a + "\"";
        const Ran r = rzman(c.args);
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << ": " << r.err;
    }
}

// A failure no routine answers with a status (here: the seed generator
// finds a folder where it replaces a seed file) ends the tool with a
// message and status 1, not with an abort.
TEST_F(ToolRun, AnUncaughtFailureEndsWithAMessage) {
    const fs::path src = dir_ / "quelle";
    fs::create_directories(src);
    spit(src / "versv.txt", "Q.407|4.50|21.12.1992\n");
    fs::create_directories(dir_ / "ziel" / "versv" / "belegt");
    const Ran r = run(kSeedTool, {src.string(), (src / "BCONF").string(), (dir_ / "ziel").string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("skd_seed: Dateifehler"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("der Ordner ist nicht leer"), std::string::npos) << r.err;
}

// The installation tree: texts below a source folder come out in the DOS
// code page with CR LF in the same place; a character the code page lacks
// fails the build step. rzman init lays the tree of its seed folder into the
// installation.
TEST_F(ToolRun, InstallationTreeIsConvertedAndLaidIn) {
    const fs::path src = dir_ / "baum";
    fs::create_directories(src / "SKELDAU" / "P1W");
    spit(src / "SKELDAU" / "P1W" / "TEST.MSK", "#\n   70\nW\xC3\xA4rme \xC3\x9C\n");
    spit(src / "SKELDAU" / "HORZ.MSK", "x\n");
    const fs::path seed = dir_ / "seed";
    fs::copy(fs::path(SKD_BUILD_DIR) / "seed", seed, fs::copy_options::recursive);
    fs::remove_all(seed / "install");
    Ran r = run(kSeedTool, {"--tree", src.string(), (seed / "install").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(seed / "install" / "SKELDAU" / "P1W" / "TEST.MSK"), "#\r\n   70\r\nW\x84rme \x9A\r\n");

    const std::string root = (dir_ / "inst").string();
    ::setenv("SKD_SEED_DIR", seed.c_str(), 1);
    r = rzman({"init", root});
    ::unsetenv("SKD_SEED_DIR");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(fs::path(root) / "SKELDAU" / "P1W" / "TEST.MSK"), "#\r\n   70\r\nW\x84rme \x9A\r\n");
    EXPECT_EQ(slurp(fs::path(root) / "SKELDAU" / "HORZ.MSK"), "x\r\n");

    spit(src / "SKELDAU" / "HORZ.MSK", "\xE2\x82\xAC\n");  // the euro sign has no DOS code
    r = run(kSeedTool, {"--tree", src.string(), (seed / "install").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("HORZ.MSK:1"), std::string::npos) << r.err;
}

// The stroke font: built from the Hershey font and the map, into the work
// folder of a fresh installation; a map that lacks a required code or draws
// outside the grid fails the build step with the map's line.
TEST_F(ToolRun, StrokeFontIsGeneratedAndLaidIntoTheWorkFolder) {
    const fs::path map = fs::path(SKD_FIXTURES).parent_path().parent_path() / "data" / "strokefont.map";
    Ran r = run(kStrokeFontTool, {map.string(), "/usr/share/hershey-fonts", (dir_ / "ZGRA.DAT").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Codes mit eigenem Zeichen"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("von 1250 Strichen benutzt"), std::string::npos) << r.out;
    EXPECT_EQ(slurp(dir_ / "ZGRA.DAT"), slurp(fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W" / "ZGRA.DAT"));

    const std::string root = (dir_ / "inst").string();
    r = rzman({"init", root});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(fs::path(root) / "SKELDAU" / "P1W" / "ZGRA.DAT"), slurp(dir_ / "ZGRA.DAT"));

    struct Case {
        std::string map;
        std::string says;
    };
    for (const Case& c : std::vector<Case>{
             {"source futural\nrequired 41 8E\n41 hershey\n", "8E"},
             {"source futural\n41 draw m 0 0 d 61 0\n", "Zeile 2"},
             {"source futural\n41 compose 42 fehlt\n", "Zeile 2"},
             {"source fehlt\n", "fehlt.jhf"}}) {
        spit(dir_ / "bad.map", c.map);
        r = run(kStrokeFontTool, {(dir_ / "bad.map").string(), "/usr/share/hershey-fonts", (dir_ / "bad.dat").string()});
        EXPECT_NE(r.status, 0) << c.map;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "bad.dat"));
    }
}

// Runs of "rzman newpos" at the same time each get a position of their own,
// in the plan and in "POSITN".
TEST_F(ToolRun, ParallelNewPositionsAreAllKept) {
    constexpr int runs = 40;
    const std::string root = installation();
    std::vector<pid_t> pids;
    for (int k = 1; k <= runs; ++k) {
        const std::string n = std::to_string(k);
        pids.push_back(start(kRzman, {"newpos", root, "1", "P" + n, "KALON1"}, dir_ / ("out" + n), dir_ / ("err" + n)));
    }
    for (int k = 1; k <= runs; ++k) {
        EXPECT_EQ(status_of(pids[static_cast<std::size_t>(k - 1)]), 0) << slurp(dir_ / ("err" + std::to_string(k)));
    }

    install_enter(root);
    std::vector<PositionEntry> list;
    ASSERT_TRUE(project_positions(1, list).ok());
    std::set<std::string> names;
    std::set<int32_t> numbers;
    for (const PositionEntry& e : list) {
        names.insert(e.name.str());
        numbers.insert(e.number);
    }
    EXPECT_EQ(list.size(), static_cast<std::size_t>(runs));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(runs));
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(runs));
    // "POSITN": entry s of record q is position (q - 1) * 20 + s.
    const std::string positn = slurp(fs::path(root) / "SKELDAU" / "W1" / "D1" / "POSITN");
    for (const PositionEntry& e : list) {
        const std::size_t at = static_cast<std::size_t>(e.number - 1) * kPositnEntryLen;
        ASSERT_LE(at + kPositnEntryLen, positn.size());
        EXPECT_EQ(positn.substr(at, 16), e.name.str()) << e.number;
    }
}

}  // namespace

namespace {

// The editor stand-in of the chain "OUTQ": the listing of a position, or the
// print list, as text without its control records.
TEST_F(ToolRun, TheEditorShowsAListingWithoutItsControlRecords) {
    const fs::path editor = fs::path(SKD_BUILD_DIR) / "bin" / "redak32";
    const std::string root = installation();
    ASSERT_EQ(rzman({"newpos", root, "1", "WÄNDE OST", "KALON1"}).status, 0);
    const fs::path plan = fs::path(root) / "SKELDAU" / "W1" / "D1";
    // A drawing record of the listing is named by a line of its own.
    spit(plan / "dat0001.003", "\\   2   0   0 \r\nW\x84rmeschutznachweis\r\n\\  25   3  11zeichnu.102\r\n\r\nEnde\r\n");
    spit(fs::path(root) / "SKELDAU" / "druck.lst", "\\  13   0   0 \r\nDruckliste\r\n");
    setenv("SKD_ROOT", root.c_str(), 1);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, says;
    };
    const Case cases[] = {
        // The position's name comes in the window character set (Ä 0xC4).
        {{"/p", "/s", "KALON1", "/prj", "C:\\SKELDAU\\W1\\D1", "/pos", "W\xC4NDE OST"}, 0,
         "Wärmeschutznachweis\n[Zeichnung zeichnu.102]\n\nEnde\n", ""},
        // The print list becomes a PDF beside it (tests/tools/redak32 for its pages).
        {{"/s", "KALON1", "/prj", "c:\\skeldau", "/pos", "druck.lst"}, 0,
         "redak32: PDF " + root + "/SKELDAU/druck.pdf mit 1 Seite geschrieben.\n", ""},
        // The chain names the project's folder.
        {{"/p", "/prj", "C:\\SKELDAU\\W1", "/pos", "W\xC4NDE OST"}, 0,
         "Wärmeschutznachweis\n[Zeichnung zeichnu.102]\n\nEnde\n", ""},
        {{"/prj", "C:\\SKELDAU\\W1\\D1", "/pos", "NORD"}, 1, "", "steht nicht im Plan"},
        {{"/prj", "C:\\SKELDAU\\W7\\D1", "/pos", "NORD"}, 1, "", "Projekt 7 ist nicht vorhanden"},
        {{"/prj", "C:\\SKELDAU\\ANDERS", "/pos", "NORD"}, 1, "", "kein Planordner"},
        {{"/prj", "C:\\SKELDAU", "/pos", "fehlt.lst"}, 1, "", "nicht vorhanden"},
        // A path that leaves the drive is never read.
        {{"/prj", "C:\\..\\..\\etc", "/pos", "passwd.txt"}, 1, "", "nicht vorhanden"},
        {{"/x"}, 2, "", "unbekannt"},
        {{"/prj", "C:\\SKELDAU"}, 2, "", "Aufruf"},
    };
    for (const Case& c : cases) {
        const Ran r = run(editor, c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args.back() << " " << c.args.front() << ": " << r.err;
    }
    unsetenv("SKD_ROOT");
}

}  // namespace

namespace {

// The lister of what a fresh installation holds: every mask file with its
// masks and the help index with its entries.
TEST_F(ToolRun, TheListerShowsTheMasksAndHelpEntriesOfAnInstallation) {
    const fs::path lister = fs::path(SKD_BUILD_DIR) / "bin" / "skdlist";
    const std::string root = installation();
    const Ran r = run(lister, {root});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : {" 300 301 400 401\n", "SKELDAU/DRURZ.MSK: 100\n", "SKELDAU/P1W/kalosn.num: 1 2 3 4 "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // The input masks, whatever masks lie before the condensation screen's.
    const std::size_t masks = r.out.find("SKELDAU/P1W/KLNMAS.MSK: ");
    ASSERT_NE(masks, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(masks, r.out.find('\n', masks) - masks).find(" 70 71 72 73 "), std::string::npos) << r.out;
    // A mask file of its own: a blank number line is mask 0, a second
    // separator is no mask, a number line that does not read is passed over.
    spit(fs::path(root) / "EIGEN.MSK", "Kopf\r\n#\r\n   12 Eins\r\n#\r\n#\r\n  x1 \r\n#\r\n      \r\n#\r\n");
    EXPECT_NE(run(lister, {root}).out.find("EIGEN.MSK: 12 0\n"), std::string::npos);
    EXPECT_EQ(run(lister, {}).status, 2);
    EXPECT_EQ(run(lister, {root + "/fehlt"}).status, 2);
}

}  // namespace

namespace {

// KALON1 started by the project manager, headless with a script: leaving
// at once, a new position through the input steps and its store, and the
// listing of its input handed to the editor.
TEST_F(ToolRun, Kalon1MakesStoresAndListsAPosition) {
    const std::string root = installation();
    const fs::path script = dir_ / "script.txt", missing = dir_ / "missing.log";
    setenv("SKD_SHELL", "headless", 1);
    setenv("SKD_SCRIPT", script.c_str(), 1);
    setenv("SKD_MISSING", missing.c_str(), 1);
    const fs::path plan = fs::path(root) / "SKELDAU" / "W1" / "D1";

    spit(script, "key Esc\n");
    Ran r = rzman({"start", root, "KALON1.EXE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(plan / "dat0001.001"));

    // Menu choice 1, the name, the end stop, the description, the three
    // input steps; then the menu again, which Esc leaves.
    spit(script, "text 1\nkey Enter\ntext \"WAND NORD\"\nkey Enter\nkey Enter\nkey Enter\n" + kNewInput +
                     "key Esc\n");
    r = rzman({"start", root, "KALON1.EXE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(plan / "dat0001.000"));
    EXPECT_TRUE(fs::exists(plan / "dat0001.001"));
    r = rzman({"positions", root});
    EXPECT_NE(r.out.find("WAND NORD"), std::string::npos) << r.out;

    // Choice 4, the output of the position: without a listing yet, its
    // input is listed into data file 003 and the editor shows it.
    spit(script, "text 4\nkey Enter\ntext \"WAND NORD\"\nkey Enter\nkey Enter\nkey Enter\n");
    r = rzman({"start", root, "KALON1.EXE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(plan / "dat0001.003"));
    // KALON1 ends once the editor has started; the editor writes to the
    // same output a moment later.
    std::string out = r.out;
    for (int i = 0; i < 100 && out.find("Eingabedaten Wärmeschutz") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        out = slurp(dir_ / "out");
    }
    EXPECT_NE(out.find("POS.: WAND NORD"), std::string::npos) << out;
    EXPECT_NE(out.find("Eingabedaten Wärmeschutz"), std::string::npos) << out;
    // The wall with its layer, the surface and the volume typed in.
    EXPECT_NE(out.find(" 1 - Mineralwolle                   30        .040  10.00  2.500"), std::string::npos) << out;
    EXPECT_NE(out.find(" 01 FLAECHE NORD   AUSSENWAND              Wand         N   100.00"), std::string::npos) << out;
    EXPECT_NE(out.find(" 01                     direkt                              300.00"), std::string::npos) << out;

    // Started on the position: the resume screen, 4 saves, the position is
    // stored and the run ends (a blank chain), though the menu left batch
    // mode 1 ("new position") in stapcom when it ended: the manager's start
    // sets 0.
    const auto stored = fs::last_write_time(plan / "dat0001.001");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    spit(script, "text 4\n");
    r = rzman({"start", root, "KALON1.EXE", "WAND NORD"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::last_write_time(plan / "dat0001.001"), stored);

    // Every mask and help entry the runs asked for was there.
    EXPECT_EQ(fs::exists(missing) ? slurp(missing) : std::string(), "");

    // A name the plan does not hold ends KALON1 with its message and the
    // failure status.
    setenv("SKD_SHELL", "terminal", 1);
    setenv("SKD_ROOT", root.c_str(), 1);
    r = run(fs::path(SKD_BUILD_DIR) / "bin" / "kalon1", {"NORD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NORD             POSITION NICHT VORHANDEN"), std::string::npos) << r.err;
    unsetenv("SKD_ROOT");
    for (const char* v : {"SKD_SHELL", "SKD_SCRIPT", "SKD_MISSING"}) unsetenv(v);
}

}  // namespace

namespace {

// KALON1 started on an argument that names no position of the plan (empty,
// a pattern, a name of the plan with "?" for a letter) ends with the
// message and the failure status, and touches no position.
TEST_F(ToolRun, Kalon1OnANameThePlanCannotHoldEndsAsAFailure) {
    const std::string root = installation();
    ASSERT_EQ(rzman({"newpos", root, "1", "WAND", "KALON1"}).status, 0);
    const fs::path plan = fs::path(root) / "SKELDAU" / "W1" / "D1" / "PLANN";
    const std::string before = slurp(plan);
    setenv("SKD_SHELL", "terminal", 1);
    setenv("SKD_ROOT", root.c_str(), 1);
    for (const char* name : {"", "W*", "WAN?", "*"}) {
        const Ran r = run(fs::path(SKD_BUILD_DIR) / "bin" / "kalon1", {name});
        EXPECT_EQ(r.status, 1) << name << ": " << r.err << r.out;
        EXPECT_NE(r.err.find("POSITION NICHT VORHANDEN"), std::string::npos) << name << ": " << r.err << r.out;
        EXPECT_EQ(slurp(plan), before) << name;
    }
    for (const char* v : {"SKD_ROOT", "SKD_SHELL"}) unsetenv(v);
}

}  // namespace

namespace {

// KALON1 started on a position whose data file 001 the loader refuses:
// for the input (the manager's start) and for the listing of a batch run
// ("stapcom" batch mode 5) the run ends with the failure status, at once,
// and the position keeps its data files and is released.
TEST_F(ToolRun, Kalon1OnAPositionWhoseWorkFileIsRefusedEndsAsAFailure) {
    const std::string root = installation();
    ASSERT_EQ(rzman({"newpos", root, "1", "WAND", "KALON1"}).status, 0);
    const fs::path plan = fs::path(root) / "SKELDAU" / "W1" / "D1";
    const fs::path stapcom = fs::path(root) / "SKELDAU" / "P1" / "stapcom";
    const std::string broken = "kein Arbeitsdatensatz";
    std::string record = slurp(plan / "PLANN");
    record[0] = '1';  // data file 001 is there
    spit(plan / "PLANN", record);
    spit(plan / "dat0001.001", broken);
    spit(plan / "dat0001.003", "alte Liste\r\n");
    setenv("SKD_SHELL", "terminal", 1);
    setenv("SKD_ROOT", root.c_str(), 1);
    // The exit status, or -2 for a run that has not ended after 20 s.
    const auto timed = [this](const fs::path& exe, const std::vector<std::string>& args) {
        const pid_t pid = start(exe, args, dir_ / "out", dir_ / "err");
        for (int i = 0; i < 400; ++i) {
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -2;
    };

    const Ran input = rzman({"start", root, "KALON1.EXE", "WAND"});
    EXPECT_NE(input.out.find("Status 1"), std::string::npos) << input.out << input.err;

    // The batch mode (line 22) asks for the listing.
    std::string control = slurp(stapcom);
    std::size_t at = 0;
    for (int line = 1; line < 22; ++line) at = control.find('\n', at) + 1;
    control[at] = '5';
    spit(stapcom, control);
    EXPECT_EQ(timed(fs::path(SKD_BUILD_DIR) / "bin" / "kalon1", {"WAND"}), 1) << slurp(dir_ / "err");

    EXPECT_EQ(slurp(plan / "dat0001.001"), broken);
    EXPECT_EQ(slurp(plan / "dat0001.003"), "alte Liste\r\n");
    EXPECT_EQ(slurp(plan / "PLANN").substr(95, 50), std::string(50, ' '));  // no claim left
    for (const char* v : {"SKD_ROOT", "SKD_SHELL"}) unsetenv(v);
}

}  // namespace

namespace {

// The manager's start on a position name with umlauts: the name of 16
// characters (17 bytes in UTF-8) opens its position, which the input
// stores; a name of 30 or more characters names no position and is refused
// before KALON1 starts.
TEST_F(ToolRun, Kalon1OnANameWithUmlautsAndOnAnOverlongName) {
    const std::string root = installation();
    ASSERT_EQ(rzman({"newpos", root, "1", "WÄRMESCHUTZ NORD", "KALON1"}).status, 0);
    const fs::path plan = fs::path(root) / "SKELDAU" / "W1" / "D1";
    const fs::path script = dir_ / "script.txt";
    spit(script, "text 4\n");  // the resume screen: store at once
    setenv("SKD_SHELL", "headless", 1);
    setenv("SKD_SCRIPT", script.c_str(), 1);
    Ran r = rzman({"start", root, "KALON1.EXE", "WÄRMESCHUTZ NORD"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(plan / "dat0001.001"));

    fs::remove(plan / "dat0001.001");
    r = rzman({"start", root, "KALON1.EXE", "WÄRMESCHUTZ NORD OBERGESCHOSS 12"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("nicht vorhanden"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(plan / "dat0001.001"));
    for (const char* v : {"SKD_SHELL", "SKD_SCRIPT"}) unsetenv(v);
}

// A file of the folder whatever the case of its name; empty when there is
// none.
fs::path file_named(const fs::path& folder, const std::string& lower_name) {
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string n = e.path().filename().string();
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (n == lower_name) return e.path();
    }
    return {};
}

// A batch run in run mode 1 on a stored position: choice 3, run mode 1,
// page numbers from 5; KALON1 writes the batch files and chains to the
// batch program (here a stand-in that notes its start).
TEST_F(ToolRun, Kalon1PreparesABatchRunInRunModeOne) {
    const std::string root = installation();
    const fs::path script = dir_ / "script.txt", missing = dir_ / "missing.log";
    setenv("SKD_SHELL", "headless", 1);
    setenv("SKD_SCRIPT", script.c_str(), 1);
    setenv("SKD_MISSING", missing.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    const fs::path inst = fs::path(root) / "SKELDAU";
    const fs::path plan = inst / "W1" / "D1", work = inst / "P1W";

    spit(script, "text 1\nkey Enter\ntext \"WAND NORD\"\nkey Enter\nkey Enter\nkey Enter\n" + kNewInput +
                     "key Esc\n");
    Ran r = rzman({"start", root, "KALON1.EXE"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(plan / "dat0001.001"));
    spit(work / "arb1", "von einer anderen Position");

    // The programs of this run: KALON1 and the stand-in of the batch program.
    const fs::path bin = dir_ / "bin", ran = dir_ / "kalon2.ran";
    fs::create_directories(bin);
    fs::create_symlink(fs::path(SKD_BUILD_DIR) / "bin" / "kalon1", bin / "kalon1");
    spit(bin / "kalon2", "#!/bin/sh\necho \"$0 $*\" > '" + ran.string() + ".part'\nmv '" + ran.string() + ".part' '" +
                             ran.string() + "'\n");
    fs::permissions(bin / "kalon2", fs::perms::owner_all);
    setenv("SKD_PROGRAM_DIR", bin.c_str(), 1);
    const std::string batch = "text 3\nkey Enter\nkey alt+2\ntext \"WAND NORD\"\nkey Enter\ntext J\nkey Enter\n"
                              "text 5\nkey Enter\nkey Enter\n";
    spit(script, batch);
    r = rzman({"start", root, "KALON1.EXE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("KALON1.EXE beendet (Status 0)"), std::string::npos) << r.out;
    for (int i = 0; i < 100 && !fs::exists(ran); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(slurp(ran), (bin / "kalon2").string() + " \n");

    // The batch list: record 1 the position, 59 free records.
    const fs::path stap = file_named(work, "stap");
    ASSERT_FALSE(stap.empty());
    std::string expected = "WAND NORD       Q.407   1   0      " + std::string(1, '\0');
    for (int i = 2; i <= 60; ++i) expected += std::string(25, 'x') + std::string(11, ' ');
    EXPECT_EQ(slurp(stap), expected);
    // The batch control file: batch mode 4, the position, KALON1 as the
    // program of the position.
    const std::string stapcom = slurp(file_named(inst / "P1", "stapcom"));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < stapcom.size();) {
        const std::size_t end = stapcom.find('\n', at);
        std::string l = stapcom.substr(at, end - at);
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
        lines.push_back(l);
        at = end == std::string::npos ? stapcom.size() : end + 1;
    }
    ASSERT_GE(lines.size(), 37u);
    EXPECT_EQ(lines[21], "4");
    EXPECT_EQ(lines[24], "1");
    EXPECT_EQ(lines[33], "WAND NORD");
    EXPECT_EQ(lines[34], "KALON1.EXE");
    EXPECT_NE(slurp(file_named(plan, "lposn")).find("WAND NORD"), std::string::npos);
    const std::string arbi = slurp(file_named(work, "arbi"));
    EXPECT_NE(arbi.find("WAND NORD"), std::string::npos);
    EXPECT_NE(arbi.find("KALON1.EXE"), std::string::npos);
    // The position's own work file, the page values of run mode 1.
    EXPECT_EQ(slurp(work / "arb1"), slurp(plan / "dat0001.001"));
    EXPECT_EQ(slurp(dir_ / "config" / "skeldau" / "page_dbs"), "1 5\n");
    EXPECT_EQ(fs::exists(missing) ? slurp(missing) : std::string(), "");

    // Without the batch program the chain fails, and so does the run.
    fs::remove(bin / "kalon2");
    spit(script, batch);
    r = rzman({"start", root, "KALON1.EXE"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("KALON1.EXE beendet (Status 1)"), std::string::npos) << r.out;
    for (const char* v : {"SKD_SHELL", "SKD_SCRIPT", "SKD_MISSING", "SKD_PROGRAM_DIR", "XDG_CONFIG_HOME"})
        unsetenv(v);
}

// The material catalogue: built from its source into the program folder of
// the installation tree, and laid in by rzman init beside an empty database
// folder; a source that breaks a rule of the catalogue fails the build step
// with the source line and leaves no file.
TEST_F(ToolRun, MaterialCatalogueIsGeneratedAndRefusesBrokenRules) {
    const fs::path tool = fs::path(SKD_BUILD_DIR) / "tools" / "kaloch" / "kaloch";
    const fs::path source = fs::path(SKD_FIXTURES).parent_path().parent_path() / "data" / "catalogue" / "kaloch.txt";
    const fs::path built = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1" / "KALOCH.$$$";
    Ran r = run(tool, {source.string(), (dir_ / "KALOCH.$$$").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir_ / "KALOCH.$$$"), slurp(built));
    const std::string root = installation();
    EXPECT_EQ(slurp(fs::path(root) / "SKELDAU" / "P1" / "KALOCH.$$$"), slurp(built));
    EXPECT_TRUE(fs::is_empty(fs::path(root) / "SKELDAU" / "P14"));

    const std::string text = slurp(source);
    struct Case {
        const char* what;
        std::string from, to;  // the first occurrence of from becomes to
        std::string says;
    };
    const std::vector<Case> cases{
        {"wood entry renamed", "eintrag HOLZ | Holz (", "eintrag HOLZ | Vollholz (", "muss \"Holz\" hei"},
        {"wood outside group 7", "eintrag G8 | Sonstige", "eintrag G8 | Holz, sonstige", "Zeile 7"},
        {"air group renamed", "eintrag G9 | Luftschichten", "eintrag G9 | Luft", "Zeile 10"},
        {"a line less before 340", "stoff | (2100) | 1.200 | 15 | 35 | Anhydritestrich\n", "", "Zeile 340"},
        {"a minimum left out", "MS-Platte, Holzwolle | mindestdicke 10 mm: Tabelle 1, Zeile 5.2 \"Holzwolleschichten (Einzelschichten) mit Dicken ≥ 10 mm\"\n\nliste MSM",
         "MS-Platte, Holzwolle\n\nliste MSM", "mindestdicke 10 mm"},
        {"a minimum elsewhere", "| Zementestrich", "| Zementestrich | mindestdicke 15 mm: Zeile 1", "nur die Zeilen 340"},
        {"a minimum without its row", "mindestdicke 15 mm: Tabelle 1, Zeile 5.1 \"Plattendicke 15 mm\"",
         "mindestdicke 15 mm:", "Tabellenzeile"},
        {"a density without brackets", "stoff | (600) | 0.130", "stoff | 600 | 0.130", "(1000-1400)"},
        {"a density range that falls", "(360-480)", "(480-360)", "Spanne"},
        {"λ with four decimals", "(600) | 0.130", "(600) | 0.1305", "F7.3"},
        {"λ of 0 outside the air layers", "(600) | 0.130", "(600) | 0", "über 0"},
        {"μ of 10^7", "| 40 | 40 | Fichte", "| 40 | 10000000 | Fichte", "10^7"},
        {"μ falling", "| 40 | 40 | Fichte", "| 40 | 4 | Fichte", "μ min"},
        {"a layer text of 26", "40 | Fichte, Kiefer, Tanne", "40 | Fichte, Kiefer, Tanne, Lär", "25 Zeichen"},
        {"a character outside the code page", "40 | Fichte, Kiefer, Tanne", "40 | Fichte, Kiefer €", "437"},
        {"an entry text of 51", "eintrag G3 | Bauplatten", "eintrag G3 | Bauplatten" + std::string(41, 'x'), "50 Zeichen"},
        {"a group without its source", "eintrag G3 | Bauplatten | quelle DIN V 4108-4:1998-10, Tabelle 1, Zeile 3",
         "eintrag G3 | Bauplatten", "Quelle"},
        {"sharing that does not match", "Haufwerksporig, mit porigen Zuschlägen | teilt 16 1",
         "Haufwerksporig, mit porigen Zuschlägen | teilt 25 1", "gleicht nicht"},
        {"sharing outside level 3", "eintrag G3 | Bauplatten |", "eintrag G3 | Bauplatten | teilt 3 1 |", "Ebene 3"},
        {"two materials showing the same", "stoff | (700) | 0.260 | 5 | 15", "stoff | (600) | 0.220 | 5 | 15", "schon weiter oben"},
        {"a list of 26", "stoff | (2000) | 0.990 | 5 | 10 | LB-Vollstein 2000",
         [] {
             std::string s = "stoff | (2000) | 0.990 | 5 | 10 | LB-Vollstein 2000";
             for (int i = 0; i < 15; ++i) s += "\nstoff | (2" + std::to_string(100 + i) + ") | 1.000 | 5 | 10 | Stein";
             return s;
         }(),
         "26 Einträge"},
        {"a list nobody names", "liste HFP\n", "liste HFX\n", "gibt es nicht"},
        {"a default that is no material", "vorgabe KS 5", "vorgabe KS 9", "vorgabe"},
    };
    for (const Case& c : cases) {
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        std::string bad = text;
        bad.replace(at, c.from.size(), c.to);
        spit(dir_ / "bad.txt", bad);
        spit(dir_ / "bad.$$$", "alt");
        r = run(tool, {(dir_ / "bad.txt").string(), (dir_ / "bad.$$$").string()});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("bad.txt"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "bad.$$$")) << c.what;
    }
}

}  // namespace

namespace {

// KALON1's journeys through `rzman start` on a fresh installation: the
// headless shell with a script, the record of what was missing, and a
// folder of snapshots of the screens.
class Kalon1Run : public ToolRun {
protected:
    void SetUp() override {
        ToolRun::SetUp();
        root_ = installation();
        for (const auto& [name, value] : {std::pair{"SKD_SHELL", std::string("headless")},
                                          {"SKD_SCRIPT", (dir_ / "script.txt").string()},
                                          {"SKD_MISSING", (dir_ / "missing.log").string()},
                                          {"SKD_SNAPSHOTS", (dir_ / "screens").string()}})
            setenv(name, value.c_str(), 1);
    }
    void TearDown() override {
        for (const char* v : {"SKD_SHELL", "SKD_SCRIPT", "SKD_MISSING", "SKD_SNAPSHOTS"}) unsetenv(v);
        ToolRun::TearDown();
    }

    // KALON1 through the manager with the script; the manager's words.
    Ran kalon1(const std::string& script, std::vector<std::string> args = {}) {
        spit(dir_ / "script.txt", script);
        args.insert(args.begin(), {"start", root_, "KALON1.EXE"});
        return rzman(args);
    }
    // A new position of that name through the menu, stored after the input.
    void make_position(const std::string& name) {
        const Ran r = kalon1("text 1\nkey Enter\ntext \"" + name +
                             "\"\nkey Enter\nkey Enter\nkey Enter\n" + kNewInput + "key Esc\n");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }

    fs::path plan() const { return fs::path(root_) / "SKELDAU" / "W1" / "D1"; }
    fs::path work() const { return fs::path(root_) / "SKELDAU" / "P1W"; }
    fs::path stapcom() const { return fs::path(root_) / "SKELDAU" / "P1" / "stapcom"; }
    fs::path klnaufs() const { return fs::path(root_) / "SKELDAU" / "P1" / "KLNAUFS.BIN"; }

    // Columns from..to (from 1) of record n of the plan file.
    std::string record(int32_t n, std::size_t from, std::size_t to) const {
        const std::string p = slurp(plan() / "PLANN");
        const std::size_t at = static_cast<std::size_t>(n - 1) * 400 + from - 1;
        return at + (to - from + 1) <= p.size() ? p.substr(at, to - from + 1) : std::string();
    }
    // Integer k of record n ("(15I5)" from column 21).
    std::string integer(int32_t n, std::size_t k) const { return record(n, 16 + 5 * k, 20 + 5 * k); }
    // Line k (from 1) of a text file with CR LF, without its trailing blanks.
    static std::string line(const fs::path& file, std::size_t k) {
        const std::string s = slurp(file);
        std::size_t at = 0;
        for (std::size_t i = 1; i < k && at != std::string::npos; ++i) {
            at = s.find("\r\n", at);
            if (at != std::string::npos) at += 2;
        }
        if (at == std::string::npos || at >= s.size()) return {};
        std::string l = s.substr(at, s.find("\r\n", at) - at);
        return l.substr(0, l.find_last_not_of(' ') + 1);
    }
    // What the leaving of KALON1 writes: batch mode 1 and the position.
    void expect_left_on(int32_t number, const std::string& name) const {
        EXPECT_EQ(line(stapcom(), 22), "1");
        EXPECT_EQ(line(stapcom(), 25), std::to_string(number));
        EXPECT_EQ(line(stapcom(), 34), name);
        EXPECT_EQ(line(stapcom(), 35), "KALON1.EXE");
        EXPECT_EQ(line(plan() / "LPOSN", 1), std::to_string(number));
        EXPECT_EQ(line(plan() / "LPOSN", 2), name);
        EXPECT_EQ(line(plan() / "LPOSN", 5), "Q.407");
    }
    // The run chained "ENDE" (or a blank command): the manager's start
    // ended with KALON1 and started nothing else.
    static void expect_ended(const Ran& r) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "KALON1.EXE beendet (Status 0).\n") << r.err;
    }
    // The claim of columns 96 to 145 is given back.
    void expect_unclaimed(int32_t n) const {
        const std::string claim = record(n, 96, 145);
        EXPECT_TRUE(claim.empty() || claim[0] == ' ' || claim[0] == '\0') << claim;
    }
    std::string missing() const { return fs::exists(dir_ / "missing.log") ? slurp(dir_ / "missing.log") : ""; }
    // The snapshots written, by the names of their masks.
    std::string screens() const {
        std::set<std::string> names;
        if (fs::exists(dir_ / "screens"))
            for (const auto& e : fs::directory_iterator(dir_ / "screens"))
                if (e.path().extension() == ".png") names.insert(e.path().filename().string());
        std::string s;
        for (const std::string& n : names) s += n + " ";
        return s;
    }

    std::string root_;
};

// A change left with Esc in its first step and saved temporarily: the
// record keeps the step and the marker, data file 001 is stored, the claim
// is given back; the next change offers the steps reached, and its store
// clears the marker again. Every screen drawn has its snapshot.
TEST_F(Kalon1Run, AChangeLeftWithATemporarySaveKeepsItsStep) {
    make_position("WAND NORD");
    const auto stored = fs::last_write_time(plan() / "dat0001.001");
    const std::string klnaufs_before = slurp(klnaufs());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::remove_all(dir_ / "screens");

    // Choice 2, the name, the end stop, the description, step 1 on the
    // resume screen, Esc there; the temporary save confirmed, Esc leaves.
    const std::string change = "text 2\nkey Enter\ntext \"WAND NORD\"\nkey Enter\nkey PgDn\nkey Enter\nkey Enter\n";
    Ran r = kalon1(change + "key Enter\nkey Esc\ndialog 112 1\nkey Esc\n");
    expect_ended(r);
    EXPECT_EQ(integer(1, 14), "    1");
    EXPECT_EQ(integer(1, 15), "    1");
    EXPECT_GT(fs::last_write_time(plan() / "dat0001.001"), stored);
    expect_unclaimed(1);
    EXPECT_NE(slurp(work() / "arbi").find("WAND NORD"), std::string::npos);
    expect_left_on(1, "WAND NORD");
    EXPECT_EQ(slurp(klnaufs()), klnaufs_before);  // the print options were not reached
    EXPECT_EQ(screens(),
              "001-HORZ.MSK-19.png 002-HORZ.MSK-5.png 003-horz.msk-300.png 004-KLNMAS.MSK-500.png "
              "005-KLNMAS.MSK-11.png 006-HORZ.MSK-19.png ");
    // Temporarily saved, the position is not offered for output.
    r = kalon1("text 4\nkey Enter\ntext \"WAND NORD\"\nkey Enter\nbox ok\nkey Esc\nkey Esc\n");
    expect_ended(r);

    // Resumed at step 1 and taken through every step to the save.
    r = kalon1(change + "key Enter\n" + kStepsAgain + "key Enter\nkey Esc\n");
    expect_ended(r);
    EXPECT_EQ(integer(1, 14), "    0");
    EXPECT_EQ(integer(1, 15), "    0");
    const std::string aufs = slurp(klnaufs());
    ASSERT_EQ(aufs.size(), 124u);  // the 120 bytes between their record marks
    EXPECT_EQ(aufs.substr(0, 2), "\x4B\x78");
    EXPECT_EQ(aufs.substr(122, 2), "\x78\x82");
    EXPECT_EQ(missing(), "");
}

// A copy through the copy panel: the target takes the first free number,
// the source's description and input, no listing; the source keeps its
// record and its files.
TEST_F(Kalon1Run, ACopyMakesTheTargetAndLeavesTheSource) {
    make_position("WAND NORD");
    // The source's listing, so that its data file 003 exists.
    Ran r = kalon1("text 4\nkey Enter\ntext \"WAND NORD\"\nkey Enter\nkey Enter\nkey Enter\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(plan() / "dat0001.003"));
    // The listing's progress box, the screen KALON1 ended on.
    EXPECT_NE(screens().find("-KLNMAS.MSK-250.png"), std::string::npos) << screens();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the editor the listing started
    const std::string record_before = record(1, 1, 400);
    std::map<std::string, std::string> source;
    for (const char* f : {"dat0001.000", "dat0001.001", "dat0001.003"}) source[f] = slurp(plan() / f);

    r = kalon1("text 2\nkey Enter\ntext \"WAND NORD\"\nkey Enter\nkey Down\ntext J\nkey Enter\ntext KOPIE\n"
               "key Enter\nkey Enter\nkey Enter\nkey Enter\n" + kStepsAgain + "key Enter\nkey Esc\n");
    expect_ended(r);
    EXPECT_EQ(record(2, 346, 361), "KOPIE           ");
    EXPECT_EQ(record(2, 362, 366), "Q.407");
    EXPECT_EQ(record(2, 1, 3), "100");
    EXPECT_EQ(record(2, 246, 345), std::string(100, ' '));  // blank titles
    EXPECT_EQ(integer(2, 15), "    0");
    expect_unclaimed(2);
    EXPECT_EQ(slurp(plan() / "dat0002.000"), source["dat0001.000"]);
    EXPECT_EQ(slurp(plan() / "dat0002.001"), source["dat0001.001"]);
    EXPECT_FALSE(fs::exists(plan() / "dat0002.003"));
    for (const auto& [f, bytes] : source) EXPECT_EQ(slurp(plan() / f), bytes) << f;
    EXPECT_EQ(record(1, 1, 400), record_before);
    EXPECT_NE(slurp(work() / "arbi").find("KOPIE"), std::string::npos);
    expect_left_on(2, "KOPIE");
    EXPECT_NE(screens().find("-HORZ.MSK-33.png"), std::string::npos) << screens();
    r = rzman({"positions", root_});
    EXPECT_NE(r.out.find("KOPIE"), std::string::npos) << r.out;
    EXPECT_EQ(missing(), "");
}

// A snapshot folder that cannot be made: one message, and KALON1 runs on.
TEST_F(Kalon1Run, AnUnwritableSnapshotFolderIsSaidOnce) {
    spit(dir_ / "file", "x");
    setenv("SKD_SNAPSHOTS", (dir_ / "file" / "screens").c_str(), 1);
    const Ran r = kalon1("text 1\nkey Enter\nkey Esc\nkey Esc\n");
    expect_ended(r);
    const std::string said = "Die Bildschirmbilder können nicht in den Ordner";
    const std::size_t at = r.err.find(said);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "screens"));
}

// The manager asks for a new position: batch mode 1 in stapcom and the
// name as argument. KALON1 opens the name screen with the name, stores the
// position after its input and ends with a blank chain; stapcom keeps the
// request and LPOSN the position the menu last left.
TEST_F(Kalon1Run, TheManagersRequestForANewPosition) {
    make_position("WAND NORD");
    const std::string lposn = slurp(plan() / "LPOSN");
    fs::remove_all(dir_ / "screens");
    Ran r = kalon1("key Enter\nkey Enter\nkey Enter\n" + kNewInput, {"--neu", "WAND OST"});
    expect_ended(r);
    EXPECT_EQ(record(2, 346, 361), "WAND OST        ");
    EXPECT_TRUE(fs::exists(plan() / "dat0002.000"));
    EXPECT_TRUE(fs::exists(plan() / "dat0002.001"));
    EXPECT_EQ(integer(2, 15), "    0");
    EXPECT_NE(slurp(work() / "arbi").find("WAND OST"), std::string::npos);
    EXPECT_EQ(line(stapcom(), 22), "1");
    EXPECT_EQ(slurp(plan() / "LPOSN"), lposn);
    EXPECT_EQ(screens().substr(0, 19), "001-HORZ.MSK-5.png ") << screens();

    // Without a name the field starts blank; Esc there ends the run and
    // makes nothing.
    r = kalon1("key Esc\n", {"--neu"});
    expect_ended(r);
    EXPECT_EQ(record(3, 346, 361), std::string(16, ' '));
    // A name in use, or one the plan cannot hold, is refused by the manager.
    EXPECT_EQ(rzman({"start", root_, "KALON1.EXE", "--neu", "WAND OST"}).status, 2);
    EXPECT_EQ(rzman({"start", root_, "KALON1.EXE", "--neu", "W*"}).status, 2);
    EXPECT_EQ(missing(), "");
}

}  // namespace

namespace {

// A component typed into the list of a new position (its name, Enter
// through its type, sub-kind and partial-k flag) is one row of the stored
// position; the list is left with PgDn and its closing stop.
TEST_F(Kalon1Run, TheComponentListKeepsATypedComponent) {
    Ran r = kalon1("text 1\nkey Enter\ntext \"WAND NORD\"\nkey Enter\nkey Enter\nkey Enter\n" + kNewInput +
                   "key Esc\n");
    expect_ended(r);
    EXPECT_NE(slurp(plan() / "dat0001.001").find("AUSSENWAND"), std::string::npos);
    EXPECT_EQ(missing(), "");
}

}  // namespace

namespace {

// KALON3 started by the project manager on a fresh installation, headless
// with a script, from a program folder of its own in which the output
// program and KALON1 are stand-ins that write down where and how they were
// started.
class Kalon3Run : public ToolRun {
protected:
    void SetUp() override {
        ToolRun::SetUp();
        root_ = installation();
        const fs::path programs = dir_ / "programs";
        fs::create_directories(programs);
        fs::create_symlink(fs::path(SKD_BUILD_DIR) / "bin" / "kalon3", programs / "kalon3");
        for (const char* name : {"redak32", "kalon1"}) {
            const fs::path stub = programs / name;
            spit(stub, "#!/bin/sh\n{ echo " + std::string(name) + "; pwd; for a in \"$@\"; do echo \"$a\"; done; } > " +
                           (dir_ / "chain.tmp").string() + " && mv " + (dir_ / "chain.tmp").string() + " " +
                           (dir_ / "chain.txt").string() + "\n");
            fs::permissions(stub, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        }
        setenv("SKD_PROGRAM_DIR", programs.c_str(), 1);
        setenv("SKD_SHELL", "headless", 1);
        setenv("SKD_SCRIPT", (dir_ / "script.txt").c_str(), 1);
        setenv("SKD_MISSING", (dir_ / "missing.log").c_str(), 1);
        setenv("SKD_SNAPSHOTS", (dir_ / "screens").c_str(), 1);
    }
    void TearDown() override {
        for (const char* v : {"SKD_PROGRAM_DIR", "SKD_SHELL", "SKD_SCRIPT", "SKD_MISSING", "SKD_SNAPSHOTS"})
            unsetenv(v);
        ToolRun::TearDown();
    }

    fs::path work() const { return fs::path(root_) / "SKELDAU" / "P1W"; }
    fs::path stapcom() const { return fs::path(root_) / "SKELDAU" / "P1" / "stapcom"; }

    // The run on the script: its status, then the lines the started stand-in
    // wrote (its name, its folder, its arguments), waited for.
    std::vector<std::string> run_kalon3(const std::string& script, int& status) {
        fs::remove(dir_ / "chain.txt");
        fs::remove_all(dir_ / "screens");
        spit(dir_ / "script.txt", script);
        status = rzman({"start", root_, "KALON3.EXE"}).status;
        for (int i = 0; i < 200 && !fs::exists(dir_ / "chain.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::vector<std::string> lines;
        std::string s = fs::exists(dir_ / "chain.txt") ? slurp(dir_ / "chain.txt") : std::string();
        for (std::size_t at = 0; at < s.size();) {
            const std::size_t end = s.find('\n', at);
            lines.push_back(s.substr(at, end - at));
            at = end == std::string::npos ? s.size() : end + 1;
        }
        return lines;
    }
    std::vector<std::string> drawings() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(work())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("zeichnu.", 0) == 0) out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    bool snapshot_of_mask(int mask) const {
        if (!fs::exists(dir_ / "screens")) return false;
        const std::string tail = "-formblat.msk-" + std::to_string(mask) + ".txt";
        for (const auto& e : fs::directory_iterator(dir_ / "screens")) {
            const std::string n = e.path().filename().string();
            if (n.size() > tail.size() && n.substr(n.size() - tail.size()) == tail) return true;
        }
        return false;
    }

    std::string root_;
};

std::string print_record(int mode, int value, const std::string& text) {
    char head[16];
    std::snprintf(head, sizeof head, "\\%4d%4d%4d", mode, value, static_cast<int>(text.size()));
    return head + text + "\r\n";
}

TEST_F(Kalon3Run, LeavingTheChoiceChainsToKalon1AndDrawsNothing) {
    const std::string stapcom_before = slurp(stapcom());
    struct Case {
        const char* what;
        const char* script;
        int mask;  // a mask the run must have shown, 0 none
    };
    const Case cases[] = {
        {"at once", "key Esc\n", 20},
        {"no sheet chosen", "key alt+D\nkey Space\nkey Esc\n", 40},
        {"confirmation cancelled", "key alt+1\nkey alt+D\nkey Esc\nkey Esc\n", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        const std::vector<std::string> chain = run_kalon3(c.script, status);
        EXPECT_EQ(status, 0);
        ASSERT_GE(chain.size(), 2u);
        EXPECT_EQ(chain[0], "kalon1");
        EXPECT_EQ(chain.size(), 2u);  // started without an argument
        EXPECT_TRUE(snapshot_of_mask(c.mask));
        EXPECT_TRUE(drawings().empty());
        EXPECT_FALSE(fs::exists(work() / "DRUCK.LST"));
        EXPECT_EQ(slurp(stapcom()), stapcom_before);
    }
    EXPECT_EQ(fs::exists(dir_ / "missing.log") ? slurp(dir_ / "missing.log") : std::string(), "");
}

TEST_F(Kalon3Run, ChosenSheetsAreDrawnListedAndHandedToTheOutputProgram) {
    struct Case {
        const char* script;
        int pages;
    };
    const Case cases[] = {
        {"key alt+5\nkey alt+D\nkey Enter\n", 1},
        {"key alt+2\nkey alt+4\nkey alt+D\nkey Enter\n", 3},
        {"key alt+1\nkey alt+2\nkey alt+3\nkey alt+4\nkey alt+5\nkey alt+D\nkey Enter\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        for (const std::string& n : drawings()) fs::remove(work() / n);
        // What the run must change in "STAPCOM": print parameters 3 and 20
        // (lines 4 and 21) and the batch integers 1 and 4 (lines 26, 29).
        std::vector<std::string> expected;
        {
            const std::string s = slurp(stapcom());
            for (std::size_t at = 0; at < s.size();) {
                const std::size_t end = s.find("\r\n", at);
                expected.push_back(s.substr(at, end - at + 2));
                at = end + 2;
            }
            ASSERT_EQ(expected.size(), 43u);
            const std::string zero = "0" + std::string(13, ' ') + "\r\n", four = "4" + std::string(13, ' ') + "\r\n";
            expected[3] = zero;
            expected[20] = four;
            expected[25] = zero;
            expected[28] = zero;
        }

        int status = -1;
        const std::vector<std::string> chain = run_kalon3(c.script, status);
        EXPECT_EQ(status, 0);

        std::string list = print_record(12, 6, " ") + print_record(1, 0, " ") + print_record(30, 0, " ");
        std::vector<std::string> names;
        for (int p = 0; p < c.pages; ++p) {
            names.push_back("zeichnu." + std::to_string(102 + p));
            list += print_record(27, 15, "80 6 0 60 0") + print_record(27, 5, "1 54 80 1 25 80") +
                    print_record(27, 99, " ") + print_record(24, 60, " ") + print_record(25, 3, names.back());
        }
        list += print_record(2, 0, " ");
        EXPECT_EQ(slurp(work() / "DRUCK.LST"), list);
        EXPECT_EQ(drawings(), names);
        std::string after;
        for (const std::string& l : expected) after += l;
        EXPECT_EQ(slurp(stapcom()), after);

        // The output program on the print list, started in the work folder
        // where the list lies.
        ASSERT_EQ(chain.size(), 9u) << (chain.empty() ? "" : chain[0]);
        EXPECT_EQ(chain[0], "redak32");
        EXPECT_EQ(fs::canonical(chain[1]), fs::canonical(work()));
        EXPECT_EQ(chain[2], "/p");
        EXPECT_EQ(chain[3], "/s");
        EXPECT_EQ(std::vector<std::string>(chain.begin() + 5, chain.end()),
                  (std::vector<std::string>{"/prj", "c:\\skeldau", "/pos", "druck.lst"}));
    }
    EXPECT_EQ(fs::exists(dir_ / "missing.log") ? slurp(dir_ / "missing.log") : std::string(), "");
}

}  // namespace

namespace {

// STAYBAR1's positions: by its program file name, in any case, or by its
// program number, each with the bracing program's type.
TEST_F(ToolRun, NewPositionsOfTheBracingProgram) {
    const std::string root = installation();
    for (const char* program : {"STAYBAR1", "staybar1.exe", "Q.318"}) {
        const Ran r = rzman({"newpos", root, "1", std::string("R ") + program, program});
        EXPECT_EQ(r.status, 0) << program << ": " << r.err;
    }
    install_enter(root);
    std::vector<PositionEntry> list;
    ASSERT_TRUE(project_positions(1, list).ok());
    ASSERT_EQ(list.size(), 3U);
    for (const PositionEntry& e : list) EXPECT_EQ(e.type.str(), "Q.318") << e.name.str();
}

}  // namespace

namespace {

// STAYBAR1 on a position whose data file 001 is the demonstration keyword
// file, through the manager's start: the module's stand-in runs, the
// listing, the reactions (017) and the mark "calculated" are made, the
// position goes back to the batch program, and the run ends with 0. A fault
// of the module fails the run: an old "ARB3." in the work folder is never
// listed as its result, and the position stays unmarked.
TEST_F(ToolRun, Staybar1CalculatesABracingPosition) {
    const std::string root = installation();
    ASSERT_EQ(rzman({"newpos", root, "1", "VERBAND", "KALON1"}).status, 0);
    const fs::path plan = fs::path(root) / "SKELDAU" / "W1" / "D1";
    const fs::path work = fs::path(root) / "SKELDAU" / "P1W";
    const fs::path source = fs::path(SKD_FIXTURES).parent_path().parent_path() / "data" / "staybar1" / "demo.arb1";
    fs::copy_file(source, plan / "dat0001.001");
    const fs::path missing = dir_ / "missing.log";
    setenv("SKD_SHELL", "headless", 1);
    setenv("SKD_MISSING", missing.c_str(), 1);
    auto mark = [&plan] { return slurp(plan / "PLANN").substr(2, 1); };

    const auto t0 = std::chrono::steady_clock::now();
    Ran r = rzman({"start", root, "STAYBAR1.EXE", "VERBAND"});
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(took, std::chrono::seconds(5));
    const std::string listing = slurp(plan / "dat0001.003");
    EXPECT_NE(listing.find("V1  =   12.600"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Rechenmodul (Ersatz)"), std::string::npos);
    EXPECT_TRUE(fs::exists(plan / "dat0001.017"));
    EXPECT_EQ(mark(), "1");
    EXPECT_NE(slurp(work / "arbi").find("STAPEL.EXE"), std::string::npos);
    EXPECT_EQ(fs::exists(missing) ? slurp(missing) : std::string(), "");

    // A module that takes its time (7 s, within the bound) is waited for:
    // the run is the same as a quick one.
    {
        std::string record = slurp(plan / "PLANN");
        record[2] = '0';
        spit(plan / "PLANN", record);
        setenv("SKD_MODUL_SB", "wait=7", 1);
        const auto w0 = std::chrono::steady_clock::now();
        r = rzman({"start", root, "STAYBAR1.EXE", "VERBAND"});
        EXPECT_GE(std::chrono::steady_clock::now() - w0, std::chrono::seconds(7));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(slurp(plan / "dat0001.003").find("V1  =   12.600"), std::string::npos);
        EXPECT_EQ(mark(), "1");
    }

    // The module's faults, each with another run's result lying in the
    // work folder; a module that hangs is ended at the (lowered) bound.
    setenv("SKD_MODUL_SB_TIMEOUT", "2", 1);
    for (const char* fault : {"exit3", "noend", "hang"}) {
        SCOPED_TRACE(fault);
        std::string record = slurp(plan / "PLANN");
        record[2] = '0';
        spit(plan / "PLANN", record);
        spit(work / "ARB3", "BeginError\r\nEndError\r\nV1       =  999.000\r\n");
        setenv("SKD_MODUL_SB", fault, 1);
        r = rzman({"start", root, "STAYBAR1.EXE", "VERBAND"});
        EXPECT_EQ(r.status, 1);
        const std::string failed = slurp(plan / "dat0001.003");
        EXPECT_EQ(failed.find("999.000"), std::string::npos);
        EXPECT_EQ(failed.find("V1  ="), std::string::npos);
        EXPECT_NE(failed.find(std::string(fault) == "noend" ? "93  Das Ergebnis" : "92  Das Rechenmodul"),
                  std::string::npos)
            << failed;
        EXPECT_EQ(mark(), "0");
    }
    unsetenv("SKD_MODUL_SB");
    unsetenv("SKD_MODUL_SB_TIMEOUT");

    // A position without data file 001: the work file of the run before is
    // gone before the fetch, so nothing is calculated from it.
    ASSERT_EQ(rzman({"newpos", root, "1", "LEER", "KALON1"}).status, 0);
    r = rzman({"start", root, "STAYBAR1.EXE", "LEER"});
    EXPECT_EQ(r.status, 1);
    const std::string empty = slurp(plan / "dat0002.003");
    EXPECT_NE(empty.find("96  Die Eingabedatei"), std::string::npos) << empty;
    EXPECT_EQ(empty.find("V1  ="), std::string::npos);
    for (const char* v : {"SKD_SHELL", "SKD_MISSING"}) unsetenv(v);
}

}  // namespace

namespace {

// The processes of this user whose environment holds the text (the
// programs of one journey's chain, which run detached from rzman); each is
// sent the signal unless it is 0.
int processes_with(const std::string& text, int signal = 0) {
    int n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::error_code ec;
        if (!fs::exists(e.path() / "environ", ec)) continue;
        const std::string env = slurp(e.path() / "environ");
        if (env.find(text) == std::string::npos) continue;
        ++n;
        if (signal != 0) ::kill(static_cast<pid_t>(std::stoi(name)), signal);
    }
    return n;
}

// Waits up to 20 s for the end of every program whose environment holds the
// text and says how many are left. One program of a chain starts the next
// as it ends, so a moment without any is not the end: the chain has ended
// when none is seen for 0.5 s.
int wait_chain_end(const std::string& text) {
    int quiet = 0;
    for (int i = 0; i < 400 && quiet < 10; ++i) {
        quiet = processes_with(text) == 0 ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return processes_with(text);
}

// Appends an entry of that name and type with `layers` layers to the pair
// in the folder, each layer with that text (blank by default).
void add_component(std::string_view folder, ComponentKind kind, const char* name, int32_t types, int32_t layers = 1,
                   std::string_view layer_text = {}) {
    ComponentIndexFile r;
    r.name = Text<23>(name);
    r.layers = layers;
    r.type_bits = types;
    std::vector<uint8_t> index(ComponentIndexFile::kRecord),
        data(static_cast<std::size_t>(layers) * ComponentDataFile::kRecord);
    r.encode(std::span<uint8_t, ComponentIndexFile::kRecord>(index.data(), ComponentIndexFile::kRecord));
    ComponentDataFile layer;
    layer.text = Text<25>(layer_text);
    for (int32_t j = 0; j < layers; ++j)
        layer.encode(std::span<uint8_t, ComponentDataFile::kRecord>(
            data.data() + static_cast<std::size_t>(j) * ComponentDataFile::kRecord, ComponentDataFile::kRecord));
    ASSERT_EQ(append_record(folder, kind, index, data), 0) << name;
}

// KALON1's menu "Datenbank" chains KMP, which shows the walls; two entries
// are marked and erased, and leaving KMP chains KALON1 again, whose menu
// Esc leaves.
TEST_F(ToolRun, Kalon1ChainsKmpWhichErasesTwoWallsAndChainsBack) {
    const std::string root = installation();
    dos_clear_drives();
    dos_set_drive('C', root);
    constexpr std::string_view folder = "C:\\SKELDAU\\P14\\";
    ASSERT_EQ(create_pair(folder, ComponentKind::walls), 0);
    for (const char* name : {"WAND NORD", "WAND OST", "WAND SUED", "WAND WEST"}) {
        ComponentIndexFile r;
        r.name = Text<23>(name);
        r.layers = 1;
        r.type_bits = KALO::type_bit(1);
        std::vector<uint8_t> index(ComponentIndexFile::kRecord), data(ComponentDataFile::kRecord);
        r.encode(std::span<uint8_t, ComponentIndexFile::kRecord>(index.data(), ComponentIndexFile::kRecord));
        ComponentDataFile().encode(std::span<uint8_t, ComponentDataFile::kRecord>(data.data(), ComponentDataFile::kRecord));
        ASSERT_EQ(append_record(folder, ComponentKind::walls, index, data), 0);
    }
    const fs::path missing = dir_ / "missing.log";
    const fs::path menu1 = dir_ / "menu1.txt", menu2 = dir_ / "menu2.txt", kmp = dir_ / "kmp.txt";
    spit(menu1, "text 5\nkey Enter\n");
    spit(menu2, "key Esc\n");
    // The first and the third name marked, erased after the two questions.
    spit(kmp, "click 11 35\nclick 13 35\nkey alt+L\nkey Enter\nkey Enter\nkey Enter\nkey Esc\n");
    setenv("SKD_SHELL", "headless", 1);
    setenv("SKD_MISSING", missing.c_str(), 1);
    setenv("SKD_SCRIPT_KALON1", (menu1.string() + ":" + menu2.string()).c_str(), 1);
    setenv("SKD_SCRIPT_KMP", kmp.c_str(), 1);
    const Ran r = rzman({"start", root, "KALON1.EXE"});
    EXPECT_EQ(r.status, 0) << r.err;
    // KMP and the second KALON1 run detached: the chain has ended when no
    // process of this journey is left.
    EXPECT_EQ(wait_chain_end("SKD_MISSING=" + missing.string()), 0);
    std::vector<ComponentIndexFile> entries;
    ASSERT_EQ(list_entries(folder, ComponentKind::walls, entries), 0);
    std::vector<std::string> names;
    for (const ComponentIndexFile& e : entries) names.emplace_back(text_trim_right(e.name.view()));
    EXPECT_EQ(names, (std::vector<std::string>{"WAND OST", "WAND WEST"}));
    for (int32_t e = 1; e <= static_cast<int32_t>(entries.size()); ++e) {
        ComponentEntry out;
        EXPECT_EQ(read_component(folder, ComponentKind::walls, e, out), 0) << e;
        EXPECT_EQ(out.index.first, e) << "the layers follow one another from record 1";
    }
    EXPECT_EQ(fs::exists(missing) ? slurp(missing) : std::string(), "");
    for (const char* v : {"SKD_SHELL", "SKD_MISSING", "SKD_SCRIPT_KALON1", "SKD_SCRIPT_KMP"}) unsetenv(v);
}

}  // namespace

namespace {

// A form-sheet data file as KALON2 writes it for the stored wall: its first
// line, then the blocks with the position's values (the wall's 100 m² of
// k .375, the volume of 300 m³).
bool is_form_sheet_file(const std::string& bytes) {
    return bytes.rfind("Formbl\xE4ter f\xFCr Programm ROZO 95\r\n## 3 Formblaettertyp\r\n", 0) == 0 &&
           bytes.find("  1 FLAECHE NORD       100.000        .375") != std::string::npos &&
           bytes.find("## 1 Formblaettertyp\r\nWAND NORD") != std::string::npos &&
           bytes.find("    300.000\r\n") != std::string::npos;
}

// KALON2 on a position that KALON1 made and stored, through the manager's
// start; the programs of the chain from the build's folder.
class Kalon2Run : public Kalon1Run {
protected:
    void SetUp() override {
        Kalon1Run::SetUp();
        make_position("WAND NORD");
        spit(dir_ / "script.txt", "");
    }

    Ran kalon2() { return rzman({"start", root_, "KALON2.EXE", "WAND NORD"}); }
    // The names of the plan folder's files that a run must not leave: locks
    // and the files written beside the listing and the ".300" file.
    std::string leftovers() const {
        std::string s;
        for (const auto& e : fs::directory_iterator(plan())) {
            const std::string n = e.path().filename().string();
            if (n.ends_with(".tmp") || n.ends_with(".lck")) s += n + " ";
        }
        return s;
    }
    // Waits up to 5 s for the editor's words on the shared output.
    std::string editor_output(const std::string& wanted) const {
        std::string out = slurp(dir_ / "out");
        for (int i = 0; i < 100 && out.find(wanted) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            out = slurp(dir_ / "out");
        }
        return out;
    }
    // Header word k of data file 001 := v (record 1 begins after the file's
    // first byte, in segments of 128 bytes between two length bytes).
    void set_word(std::size_t k, int32_t v) const {
        std::string f = slurp(plan() / "dat0001.001");
        ASSERT_GT(f.size(), 400u);
        const std::size_t data = (k - 1) * 4;
        const std::size_t at = 1 + data / 128 * 130 + 1 + data % 128;
        for (std::size_t b = 0; b < 4; ++b) f[at + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
        spit(plan() / "dat0001.001", f);
    }
    // Header word 90 is the file version.
    void set_version(int32_t v) const { set_word(90, v); }

    // Old listing and ".300" file, and mark 3 cleared; returns the plan as
    // a run that changes nothing leaves it.
    std::string old_files() const {
        spit(plan() / "dat0001.003", "alte Liste\r\n");
        spit(plan() / "dat0001.300", "alt\r\n");
        std::string plann = slurp(plan() / "PLANN");
        plann[2] = '0';
        spit(plan() / "PLANN", plann);
        return plann;
    }
    // The old files as old_files() left them, and nothing of the run left.
    void expect_old_files(const std::string& plann, std::string_view what = {}) const {
        EXPECT_EQ(slurp(plan() / "dat0001.003"), "alte Liste\r\n") << what;
        EXPECT_EQ(slurp(plan() / "dat0001.300"), "alt\r\n") << what;
        EXPECT_EQ(slurp(plan() / "PLANN"), plann) << what;
        EXPECT_EQ(leftovers(), "") << what;
    }
    // KALON2 through the manager with no file written beyond `limit` bytes
    // (as on a disk that fills); its words in dir_ / "err".
    int kalon2_within(std::size_t limit) const {
        setenv("SKD_SHELL", "terminal", 1);
        const pid_t pid = fork();
        if (pid == 0) {
            const rlimit l{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            std::signal(SIGXFSZ, SIG_IGN);
            const int fd = ::open((dir_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::setrlimit(RLIMIT_FSIZE, &l) != 0 || fd < 0 || ::dup2(fd, 2) < 0 || ::dup2(fd, 1) < 0) _exit(92);
            execl(kRzman.c_str(), kRzman.c_str(), "start", root_.c_str(), "KALON2.EXE", "WAND NORD", nullptr);
            _exit(93);
        }
        return status_of(pid);
    }
};

// KALON2 started alone on a position, without a batch list: the window
// shows without a count, the listing and the form-sheet data file are
// written, the position is marked calculated with its titles kept, handed
// back without a lock, and the editor opens the listing.
TEST_F(Kalon2Run, AloneWithoutABatchListListsMarksAndChainsToTheEditor) {
    ASSERT_FALSE(fs::exists(work() / "stap"));
    const std::string titles = record(1, 246, 345);
    const Ran r = kalon2();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("KALON2.EXE beendet (Status 0)"), std::string::npos) << r.out;
    EXPECT_NE(editor_output("POS.: WAND NORD").find("POS.: WAND NORD"), std::string::npos) << slurp(dir_ / "out");

    EXPECT_NE(slurp(plan() / "dat0001.003").find("WAND NORD"), std::string::npos);
    EXPECT_TRUE(is_form_sheet_file(slurp(plan() / "dat0001.300"))) << slurp(plan() / "dat0001.300");
    EXPECT_EQ(record(1, 3, 3), "1");
    EXPECT_EQ(record(1, 246, 345), titles);
    // The output-file counter as the listing left it: one drawing, the
    // sketch of the wall.
    EXPECT_EQ(integer(1, 1), "    1");
    EXPECT_TRUE(fs::exists(plan() / "dat0001.101"));
    EXPECT_EQ(line(work() / "arbi", 19).substr(0, 10), "STAPEL.EXE");
    EXPECT_EQ(leftovers(), "");
    EXPECT_EQ(missing(), "");
    EXPECT_NE(screens().find("KLNMAS.MSK"), std::string::npos) << screens();

    // A second run replaces both files; it never appends.
    const std::string listing = slurp(plan() / "dat0001.003"), form = slurp(plan() / "dat0001.300");
    spit(plan() / "dat0001.300", "alter Formblattdatensatz\r\n");
    ASSERT_EQ(kalon2().status, 0);
    EXPECT_EQ(slurp(plan() / "dat0001.300"), form);
    EXPECT_EQ(slurp(plan() / "dat0001.003").size(), listing.size());
    EXPECT_EQ(leftovers(), "");
}

// A work file of version 10: message -135 (its text is there: the missing
// record stays empty), then the chain "KALON0", which is not there, so the
// run ends as a failure; listing, ".300" file and plan stay as they were,
// and the lock is given back.
TEST_F(Kalon2Run, AWorkFileOlderThanVersion11IsRefusedWithItsMessage) {
    set_version(10);
    spit(plan() / "dat0001.003", "alte Liste\r\n");
    spit(plan() / "dat0001.300", "alt\r\n");
    const std::string plann = slurp(plan() / "PLANN");
    // Boxes and dialogs on the error stream.
    setenv("SKD_SHELL", "terminal", 1);
    const Ran r = kalon2();
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("KALON2.EXE beendet (Status 1)"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("KALON0"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(plan() / "dat0001.003"), "alte Liste\r\n");
    EXPECT_EQ(slurp(plan() / "dat0001.300"), "alt\r\n");
    EXPECT_EQ(slurp(plan() / "PLANN"), plann);
    EXPECT_EQ(leftovers(), "");
    EXPECT_EQ(missing(), "");
}

// Every work file KALON2 cannot list ends the same way, whatever "arb1"
// held before: the message, no listing, the ".300" file and the plan
// untouched, no lock, a failure.
TEST_F(Kalon2Run, AWorkFileThatCannotBeListedEndsTheRunUntouched) {
    const std::string stored = slurp(plan() / "dat0001.001");
    struct Case {
        const char* what;
        std::string data;  // data file 001; "-" for none
    };
    const Case cases[] = {
        {"no data file 001", "-"},
        {"an empty one", ""},
        {"one cut inside record 1", stored.substr(0, 300)},
        {"one that is no work file", "kein Arbeitsdatensatz"},
        {"version 13", "13"},
        {"version -1", "-1"},
        // Refused by the loader once the listing is begun: the old one stays.
        {"51 components", "w1=51"},
        // Not taken over: the lock stays the other user's.
        {"held by another user", "lock"},
    };
    for (const Case& c : cases) {
        if (c.data == "-") {
            fs::remove(plan() / "dat0001.001");
        } else if (c.data == "13" || c.data == "-1") {
            spit(plan() / "dat0001.001", stored);
            set_version(std::stoi(c.data));
        } else if (c.data == "w1=51") {
            spit(plan() / "dat0001.001", stored);
            set_word(1, 51);
        } else if (c.data == "lock") {
            spit(plan() / "dat0001.001", stored);
            spit(plan() / "lock0001.lck", "anderer\n");
        } else {
            spit(plan() / "dat0001.001", c.data);
        }
        // What another position left in the work file.
        spit(work() / "arb1", stored);
        spit(plan() / "dat0001.003", "alte Liste\r\n");
        spit(plan() / "dat0001.300", "alt\r\n");
        const std::string plann = slurp(plan() / "PLANN");
        const Ran r = kalon2();
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.out << r.err;
        EXPECT_EQ(slurp(plan() / "dat0001.003"), "alte Liste\r\n") << c.what;
        EXPECT_EQ(slurp(plan() / "dat0001.300"), "alt\r\n") << c.what;
        EXPECT_EQ(slurp(plan() / "PLANN"), plann) << c.what;
        if (c.data == "lock") {
            EXPECT_EQ(slurp(plan() / "lock0001.lck"), "anderer\n");
            fs::remove(plan() / "lock0001.lck");
        }
        EXPECT_EQ(leftovers(), "") << c.what;
    }
    EXPECT_EQ(missing(), "");
}

// A batch run over three listed positions in output mode 2: KALON2 chains
// to the batch program after each, which goes on with the next record of
// the list until none is left. The middle position has no data file 001:
// it is refused with nothing written or marked, and the batch goes on; the
// third position's listing holds only its own data.
TEST_F(Kalon2Run, ABatchRunGoesOnPastARefusedPosition) {
    make_position("MITTE");
    make_position("DACH");
    spit(dir_ / "script.txt", "");
    fs::remove(plan() / "dat0002.001");
    const std::string mark2 = record(2, 3, 3);
    // The batch list as KALON1's batch run begins it, with two more
    // positions to go.
    std::string stap;
    for (const auto& [name, number, state] : {std::tuple{"WAND NORD", "   1", "   0"}, {"MITTE", "   2", "    "},
                                              {"DACH", "   3", "    "}})
        stap += (std::string(name) + std::string(16, ' ')).substr(0, 16) + "Q.407" + number + state +
                std::string(6, ' ') + std::string(1, '\0');
    for (int i = 4; i <= 60; ++i) stap += std::string(25, 'x') + std::string(11, ' ');
    spit(work() / "stap", stap);
    // Output mode 2 (print parameter 3, line 4 of "stapcom").
    std::string control = slurp(stapcom());
    std::size_t at = 0;
    for (int l = 1; l < 4; ++l) at = control.find('\n', at) + 1;
    control.replace(at, 14, "2" + std::string(13, ' '));
    spit(stapcom(), control);

    const Ran r = kalon2();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string out = editor_output("STAPEL: Alle Positionen");
    EXPECT_NE(out.find("STAPEL: Alle Positionen der Stapelliste sind berechnet."), std::string::npos) << out;
    EXPECT_NE(out.find("Position 2 \"MITTE\" wird berechnet"), std::string::npos) << out;
    EXPECT_NE(out.find("Position 3 \"DACH\" wird berechnet"), std::string::npos) << out;

    for (const char* f : {"dat0001.003", "dat0001.300", "dat0003.003", "dat0003.300"})
        EXPECT_TRUE(fs::exists(plan() / f)) << f;
    EXPECT_FALSE(fs::exists(plan() / "dat0002.003"));
    EXPECT_FALSE(fs::exists(plan() / "dat0002.300"));
    EXPECT_EQ(record(1, 3, 3), "1");
    EXPECT_EQ(record(2, 3, 3), mark2);
    EXPECT_EQ(record(3, 3, 3), "1");
    const std::string third = slurp(plan() / "dat0003.003");
    EXPECT_NE(third.find("DACH"), std::string::npos);
    EXPECT_EQ(third.find("WAND NORD"), std::string::npos);
    EXPECT_EQ(third.find("MITTE"), std::string::npos);
    // Every record of the list is marked done.
    const std::string list = slurp(work() / "stap");
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(list.substr(k * 36 + 25, 4), "   0") << k;
    EXPECT_EQ(line(work() / "arbi", 9).substr(0, 4), "DACH");
    EXPECT_EQ(leftovers(), "");
    EXPECT_EQ(missing(), "");
}

// KALON1's batch run on the stored position chains to KALON2, which lists
// it and chains on: in run mode 2 to the editor on the listing, in run mode
// 0 (output mode 2) to the batch program, which finds no further position.
TEST_F(Kalon2Run, KalonOnesBatchRunChainsThroughKalon2) {
    struct Case {
        const char* what;
        const char* mode_key;  // the run-mode button's hot key; none: mode 2
        const char* last_words;
    };
    const Case cases[] = {
        {"run mode 2", "", "POS.: WAND NORD"},
        {"run mode 0", "key alt+1\n", "STAPEL: Alle Positionen der Stapelliste sind berechnet."},
    };
    for (const Case& c : cases) {
        fs::remove(plan() / "dat0001.003");
        fs::remove(plan() / "dat0001.300");
        const Ran r = kalon1("text 3\nkey Enter\n" + std::string(c.mode_key) + "text \"WAND NORD\"\nkey Enter\nkey Enter\n");
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.out << r.err;
        const std::string out = editor_output(c.last_words);
        EXPECT_NE(out.find(c.last_words), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(slurp(plan() / "dat0001.003").find("WAND NORD"), std::string::npos) << c.what;
        EXPECT_TRUE(is_form_sheet_file(slurp(plan() / "dat0001.300"))) << c.what;
        EXPECT_EQ(record(1, 3, 3), "1") << c.what;
        EXPECT_EQ(line(work() / "arbi", 19).substr(0, 10), "STAPEL.EXE") << c.what;
        EXPECT_EQ(leftovers(), "") << c.what;
    }
    EXPECT_EQ(missing(), "");
}

// A hand-over file whose third name is no data-file stem of the position
// names no form-sheet data file: it is refused as broken before anything is
// fetched or written.
TEST_F(Kalon2Run, AHandOverWithoutADataFileStemIsRefused) {
    ASSERT_EQ(kalon2().status, 0);
    const std::string listing = slurp(plan() / "dat0001.003"), form = slurp(plan() / "dat0001.300");
    const std::string arbi = slurp(work() / "arbi");
    setenv("SKD_SHELL", "terminal", 1);
    setenv("SKD_ROOT", root_.c_str(), 1);
    for (const char* third : {"xyz", "..\\dat0001.", "dat00*1.", "DAT0001.", ""}) {
        std::string changed;
        std::size_t at = 0;
        for (int l = 1; at < arbi.size(); ++l) {
            const std::size_t end = arbi.find("\r\n", at);
            std::string text = arbi.substr(at, end - at);
            if (l == 17) text = (std::string(third) + std::string(14, ' ')).substr(0, 14);
            changed += text + "\r\n";
            at = end + 2;
        }
        spit(work() / "arbi", changed);
        const Ran r = run(fs::path(SKD_BUILD_DIR) / "bin" / "kalon2", {});
        EXPECT_EQ(r.status, 1) << third << ": " << r.err;
        EXPECT_NE(r.err.find("beschädigt"), std::string::npos) << third << ": " << r.err;
        EXPECT_EQ(slurp(plan() / "dat0001.003"), listing) << third;
        EXPECT_EQ(slurp(plan() / "dat0001.300"), form) << third;
        EXPECT_EQ(leftovers(), "") << third;
    }
    unsetenv("SKD_ROOT");
    EXPECT_EQ(missing(), "");
}

// A disk that fills while the listing is written (a file-size limit below
// the listing's size, above every other file of the run): the write fails,
// the run says so and ends as a failure, and the old listing and ".300"
// file stay, the position is not marked, the lock is given back.
TEST_F(Kalon2Run, AFullDiskDuringTheListingKeepsTheOldFiles) {
    ASSERT_EQ(kalon2().status, 0);
    const std::size_t listing_size = fs::file_size(plan() / "dat0001.003");
    ASSERT_GT(listing_size, fs::file_size(plan() / "dat0001.001") + 100);
    const std::string plann = old_files();
    EXPECT_EQ(kalon2_within(listing_size - 50), 1) << slurp(dir_ / "err");
    EXPECT_NE(slurp(dir_ / "err").find("konnte nicht geschrieben werden"), std::string::npos) << slurp(dir_ / "err");
    expect_old_files(plann);
}

// The batch program's stand-in on batch lists it cannot go on with: it says
// why and ends, and starts nothing; a list whose positions are all done
// ends the batch with 0.
TEST_F(Kalon2Run, TheBatchProgramOnListsWithoutANextPosition) {
    const std::string free_rec = std::string(25, 'x') + std::string(11, ' ');
    const auto rec = [](const std::string& number, const std::string& state) {
        return std::string("WAND NORD       Q.407") + number + state + std::string(6, ' ') + std::string(1, '\0');
    };
    struct Case {
        const char* what;
        std::string list;  // "-": none
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"no list", "-", 1, "Die Stapelliste stap fehlt"},
        {"every position done", rec("   1", "   0") + free_rec, 0, "Alle Positionen der Stapelliste sind berechnet"},
        {"an empty list", "", 0, "Alle Positionen der Stapelliste sind berechnet"},
        {"only free records", free_rec + free_rec, 0, "Alle Positionen der Stapelliste sind berechnet"},
        {"a cut record after the done one", rec("   1", "   0") + "WAND", 0, "Alle Positionen"},
        {"a record without a number", rec("  x1", "    "), 1, "keine Positionsnummer"},
    };
    setenv("SKD_SHELL", "terminal", 1);
    setenv("SKD_ROOT", root_.c_str(), 1);
    const std::string arbi = slurp(work() / "arbi");
    for (const Case& c : cases) {
        if (c.list == "-") {
            fs::remove(work() / "stap");
        } else {
            spit(work() / "stap", c.list);
        }
        const Ran r = run(fs::path(SKD_BUILD_DIR) / "bin" / "stapel", {});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << c.what << ": " << r.out << r.err;
        EXPECT_EQ(slurp(work() / "arbi"), arbi) << c.what;
    }
    unsetenv("SKD_ROOT");
}

// In the program window KALON2 cleans the screen up before it chains, so
// the window closes by itself and the run ends; without the clean-up the
// window would ask before closing and the run would wait for the user.
TEST_F(Kalon2Run, InTheWindowTheRunEndsWithoutAQuestion) {
    const fs::path run_dir = dir_ / "run-qt";
    fs::create_directories(run_dir);
    fs::permissions(run_dir, fs::perms::owner_all);
    // Under the leak checker, what the system libraries keep for the process
    // is left alone, as in the window's own tests.
    const fs::path leaks = fs::path(SKD_FIXTURES) / ".." / "platform" / "qt" / "lsan.supp";
    // One X server at a time: "xvfb-run -a" of two tests at once can pick
    // the same display (the window's screenshot test takes the same lock);
    // the programs do not hold the lock, so one left running blocks no
    // later test. Without a session bus to reach, the window libraries do
    // not try to start one: a start forked from the program's bus thread
    // can hang under the address sanitizer.
    const Ran r = run("/usr/bin/timeout",
                      {"-k", "5", "90", "flock", "-o", (fs::path(SKD_BUILD_DIR) / "xvfb.lock").string(), "xvfb-run",
                       "-a", "-s", "-screen 0 1024x768x24", "env", "XDG_RUNTIME_DIR=" + run_dir.string(),
                       "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (run_dir / "no-bus").string(), "QT_QPA_PLATFORM=xcb",
                       "SKD_SHELL=qt",
                       "LSAN_OPTIONS=suppressions=" + leaks.string() + ":print_suppressions=0", kRzman.string(),
                       "start", root_, "KALON2.EXE", "WAND NORD"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("KALON2.EXE beendet (Status 0)"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(record(1, 3, 3), "1");
}

// The plan record keeps the titles it holds, whatever form the hand-over
// file gives them (a title cut at a control character reads back with a
// "." in column 50).
TEST_F(Kalon2Run, ThePlanRecordKeepsItsTitles) {
    std::string plann = slurp(plan() / "PLANN");
    plann.replace(245, 50, (std::string("Einfamilienhaus") + std::string(50, ' ')).substr(0, 50));
    spit(plan() / "PLANN", plann);
    ASSERT_EQ(kalon2().status, 0);
    const std::string titles = record(1, 246, 345);
    ASSERT_EQ(titles.substr(0, 15), "Einfamilienhaus");
    std::string arbi = slurp(work() / "arbi");
    const std::size_t at = arbi.find("Einfamilienhaus");
    ASSERT_NE(at, std::string::npos);
    arbi[at + 15] = '\x01';
    spit(work() / "arbi", arbi);
    setenv("SKD_ROOT", root_.c_str(), 1);
    const Ran r = run(fs::path(SKD_BUILD_DIR) / "bin" / "kalon2", {});
    unsetenv("SKD_ROOT");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(record(1, 246, 345), titles);
    EXPECT_EQ(record(1, 3, 3), "1");
}

}  // namespace

namespace {

// KMP started on its own prints the marked wall with button 8: the print
// list lies in the work folder, "STAPCOM" has the value 0 for the button,
// "status.tmp" keeps the screen; KMP started again takes the kind and the
// drive from it, deletes it, and leaving chains KALON1.
TEST_F(ToolRun, KmpPrintsAndResumesItsScreen) {
    const std::string root = installation();
    dos_clear_drives();
    dos_set_drive('C', root);
    constexpr std::string_view folder = "C:\\SKELDAU\\P14\\";
    for (const ComponentKind kind : {ComponentKind::walls, ComponentKind::ceilings}) {
        ASSERT_EQ(create_pair(folder, kind), 0);
        add_component(folder, kind, kind == ComponentKind::walls ? "WAND NORD" : "DACH",
                      KALO::type_bit(kind == ComponentKind::walls ? 1 : 6));
    }
    const fs::path work = fs::path(root) / "SKELDAU" / "P1W";
    const fs::path missing = dir_ / "missing.log";
    const fs::path k1 = dir_ / "kmp1.txt", k2 = dir_ / "kmp2.txt", menu = dir_ / "menu.txt";
    // The ceilings, their entry marked, button 8.
    spit(k1, "key alt+D\nclick 11 35\nkey alt+R\n");
    spit(k2, "key Esc\n");
    spit(menu, "key Esc\n");
    setenv("SKD_SHELL", "headless", 1);
    setenv("SKD_MISSING", missing.c_str(), 1);
    setenv("SKD_SCRIPT_KMP", (k1.string() + ":" + k2.string()).c_str(), 1);
    setenv("SKD_SCRIPT_KALON1", menu.c_str(), 1);
    const auto wait_for_chain = [&] { wait_chain_end("SKD_MISSING=" + missing.string()); };
    Ran r = rzman({"start", root, "KMP.EXE"});
    EXPECT_EQ(r.status, 0) << r.err;
    wait_for_chain();
    const std::string list = fs::exists(work / "DRUCK.LST") ? slurp(work / "DRUCK.LST") : std::string();
    EXPECT_NE(list.find("BAUTEILDATENBANK: DECKE"), std::string::npos) << list;
    EXPECT_NE(list.find("   DACH"), std::string::npos);
    EXPECT_EQ(list.find("WAND NORD"), std::string::npos);
    const std::string stapcom = slurp(fs::path(root) / "SKELDAU" / "P1" / "stapcom");
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) at = stapcom.find('\n', at) + 1;
    EXPECT_EQ(std::atoi(stapcom.c_str() + at), 0) << stapcom.substr(0, 80);
    const std::string status = fs::exists(work / "status.tmp") ? slurp(work / "status.tmp") : std::string();
    ASSERT_EQ(status.size(), 31u);
    EXPECT_EQ(status[0], 2) << "the ceilings";
    EXPECT_EQ(status.substr(12, 18), "KLND1.$$$KLND2.$$$");
    EXPECT_EQ(status[30], 'C');

    // Started again (its second script): the ceilings on C:, as saved.
    const fs::path snapshots = dir_ / "snapshots";
    setenv("SKD_SCRIPT_KMP", k2.c_str(), 1);
    setenv("SKD_SNAPSHOTS", snapshots.c_str(), 1);
    r = rzman({"start", root, "KMP.EXE"});
    EXPECT_EQ(r.status, 0) << r.err;
    wait_for_chain();
    unsetenv("SKD_SNAPSHOTS");
    EXPECT_FALSE(fs::exists(work / "status.tmp"));
    const fs::path screen = snapshots / "001-kmp.msk-12.txt";
    const std::string shown = fs::exists(screen) ? slurp(screen) : std::string();
    EXPECT_NE(shown.find("LAUFWERK :  C"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" DACH"), std::string::npos) << shown;
    EXPECT_EQ(fs::exists(missing) ? slurp(missing) : std::string(), "");
    for (const char* v : {"SKD_SHELL", "SKD_MISSING", "SKD_SCRIPT_KALON1", "SKD_SCRIPT_KMP"}) unsetenv(v);
}

}  // namespace

namespace {

// Copies through the drive map of skeldau.ini: to D:, a second
// installation, then to A:, a stick whose folder is missing at first (not
// ready: the drive list again, nothing made) and there the next time (the
// pair is made, its first data record 1).
TEST_F(ToolRun, KmpCopiesThroughTheDriveMap) {
    const std::string root = installation();
    const fs::path second = dir_ / "buero2", stick = dir_ / "stick";
    fs::create_directories(second / "SKELDAU" / "P1W");
    fs::create_directories(second / "SKELDAU" / "P14");
    spit(second / "SKELDAU" / "P1W" / "PRONAMEW", "");
    const fs::path ini = fs::path(root) / "SKELDAU" / "skeldau.ini";
    std::ofstream(ini, std::ios::app) << "D=" << second.string() << "\r\n";
    dos_clear_drives();
    dos_set_drive('C', root);
    dos_set_drive('A', stick);
    dos_set_drive('D', second);
    constexpr std::string_view folder = "C:\\SKELDAU\\P14\\";
    ASSERT_EQ(create_pair(folder, ComponentKind::walls), 0);
    for (const char* name : {"WAND NORD", "WAND OST"}) add_component(folder, ComponentKind::walls, name, KALO::type_bit(1));
    const fs::path missing = dir_ / "missing.log";
    const fs::path to_d = dir_ / "to_d.txt", to_a = dir_ / "to_a.txt", menu = dir_ / "menu.txt";
    spit(to_d, "click 11 35\nclick 12 35\nkey alt+K\ntext D\nkey Enter\nkey Enter\nkey Esc\n");
    // A: not ready: the message waits for a key, the list comes back, Esc.
    spit(to_a, "click 12 35\nkey alt+K\ntext A\nkey Enter\nkey Enter\nkey Enter\nkey Esc\nkey Esc\n");
    spit(menu, "key Esc\n");
    setenv("SKD_SHELL", "headless", 1);
    setenv("SKD_MISSING", missing.c_str(), 1);
    const auto run_kmp = [&](const fs::path& script) {
        setenv("SKD_SCRIPT_KMP", script.c_str(), 1);
        setenv("SKD_SCRIPT_KALON1", menu.c_str(), 1);
        const Ran r = rzman({"start", root, "KMP.EXE"});
        EXPECT_EQ(r.status, 0) << r.err;
        wait_chain_end("SKD_MISSING=" + missing.string());
    };
    const auto names = [](std::string_view f) {
        std::vector<ComponentIndexFile> entries;
        std::vector<std::string> out;
        if (list_entries(f, ComponentKind::walls, entries) != 0) return std::vector<std::string>{"-"};
        for (const ComponentIndexFile& e : entries) out.emplace_back(text_trim_right(e.name.view()));
        return out;
    };
    const std::string source = slurp(fs::path(root) / "SKELDAU" / "P14" / "KLNW1.$$$");
    run_kmp(to_d);
    EXPECT_EQ(names("D:\\SKELDAU\\P14\\"), (std::vector<std::string>{"WAND NORD", "WAND OST"}));
    // The stick is named from the next start on.
    std::ofstream(ini, std::ios::app) << "A=" << stick.string() << "\r\n";
    run_kmp(to_a);
    EXPECT_FALSE(fs::exists(stick));
    fs::create_directories(stick);
    spit(to_a, "click 12 35\nkey alt+K\ntext A\nkey Enter\nkey Enter\nkey Esc\n");
    run_kmp(to_a);
    EXPECT_EQ(names("A:\\"), std::vector<std::string>{"WAND OST"});
    ComponentEntry e;
    ASSERT_EQ(read_component("A:\\", ComponentKind::walls, 1, e), 0);
    EXPECT_EQ(e.index.first, 1);
    EXPECT_EQ(slurp(fs::path(root) / "SKELDAU" / "P14" / "KLNW1.$$$"), source);
    EXPECT_EQ(fs::exists(missing) ? slurp(missing) : std::string(), "");
    for (const char* v : {"SKD_SHELL", "SKD_MISSING", "SKD_SCRIPT_KALON1", "SKD_SCRIPT_KMP"}) unsetenv(v);
}

}  // namespace

namespace {

// KALON2 run by a user who may not write the plan: a read-only plan file
// PLANN, or a read-only plan folder (where the position's lock, the listing
// and the ".300" file lie). The run says so and ends as a failure; the old
// listing and ".300" file stay, the position is not marked, and no lock or
// file of the run is left.
TEST_F(Kalon2Run, APlanTheUserMayNotWriteKeepsTheOldFiles) {
    ASSERT_EQ(kalon2().status, 0);
    setenv("SKD_SHELL", "terminal", 1);
    struct Case {
        const char* what;
        bool folder;  // the plan folder read-only, else PLANN
        const char* says;
    };
    const Case cases[] = {
        {"a read-only PLANN", false, "PLANN ist schreibgeschützt"},
        {"a read-only plan folder", true, "kann nicht gesperrt werden"},
    };
    for (const Case& c : cases) {
        spit(plan() / "dat0001.003", "alte Liste\r\n");
        spit(plan() / "dat0001.300", "alt\r\n");
        std::string plann = slurp(plan() / "PLANN");
        plann[2] = '0';  // mark 3 cleared
        spit(plan() / "PLANN", plann);
        const fs::path locked = c.folder ? plan() : plan() / "PLANN";
        const fs::perms before = fs::status(locked).permissions();
        fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        const int status = testfiles::run_unprivileged([this] { return kalon2().status; });
        fs::permissions(locked, before);
        EXPECT_EQ(status, 1) << c.what << ": " << slurp(dir_ / "out") << slurp(dir_ / "err");
        EXPECT_NE(slurp(dir_ / "err").find(c.says), std::string::npos) << c.what << ": " << slurp(dir_ / "err");
        EXPECT_EQ(slurp(plan() / "dat0001.003"), "alte Liste\r\n") << c.what;
        EXPECT_EQ(slurp(plan() / "dat0001.300"), "alt\r\n") << c.what;
        EXPECT_EQ(slurp(plan() / "PLANN"), plann) << c.what;
        EXPECT_EQ(leftovers(), "") << c.what;
    }
}

}  // namespace

namespace {

// KALON3 as the user starts it, with the real editor and print program: a
// wrapper in the program folder starts it and writes down how it ended.
class Kalon3PrintRun : public Kalon3Run {
protected:
    void SetUp() override {
        Kalon3Run::SetUp();
        const fs::path real = fs::path(SKD_BUILD_DIR) / "bin" / "redak32";
        ASSERT_TRUE(fs::exists(real)) << real;
        const fs::path wrapper = dir_ / "programs" / "redak32";
        const std::string done = (dir_ / "printed").string();
        const std::string chain = (dir_ / "chain").string();
        spit(wrapper, "#!/bin/sh\n\"" + real.string() + "\" \"$@\" > " + done + ".out 2> " + done + ".err\necho $? > " +
                          done + "\n{ echo redak32; pwd; for a in \"$@\"; do echo \"$a\"; done; } > " + chain +
                          ".tmp && mv " + chain + ".tmp " + chain + ".txt\n");
        fs::permissions(wrapper, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }

    // The output of a poppler tool on the PDF, with its runs of blanks and
    // line ends made one blank.
    std::string poppler(const std::vector<std::string>& args) {
        fs::path exe;
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
        for (std::size_t at = 0; at <= path.size() && exe.empty();) {
            const std::size_t end = std::min(path.find(':', at), path.size());
            // A folder of PATH this user may not search is passed over.
            std::error_code ec;
            if (const fs::path p = fs::path(path.substr(at, end - at)) / args.front(); fs::exists(p, ec)) exe = p;
            at = end + 1;
        }
        const Ran r = run(exe, {args.begin() + 1, args.end()});
        EXPECT_EQ(r.status, 0) << args.front() << ": " << r.err;
        std::string flat;
        for (const char c : r.out) {
            const bool blank = c == ' ' || c == '\n' || c == '\f';
            if (!blank) flat += c;
            else if (!flat.empty() && flat.back() != ' ') flat += ' ';
        }
        return flat;
    }
};

TEST_F(Kalon3PrintRun, AllFiveSheetsBecomeEightA4PagesOfTheirForms) {
    int status = -1;
    const std::vector<std::string> chain =
        run_kalon3("key alt+1\nkey alt+2\nkey alt+3\nkey alt+4\nkey alt+5\nkey alt+D\nkey Enter\n", status);
    EXPECT_EQ(status, 0);
    // The print program ran in the work folder on the print list and ended
    // well.
    ASSERT_EQ(chain.size(), 9u);
    EXPECT_EQ(chain[0], "redak32");
    EXPECT_EQ(fs::canonical(chain[1]), fs::canonical(work()));
    EXPECT_EQ(chain.back(), "druck.lst");
    EXPECT_EQ(slurp(dir_ / "printed"), "0\n") << slurp(dir_ / "printed.err");
    const fs::path pdf = work() / "druck.pdf";
    EXPECT_EQ(slurp(dir_ / "printed.out"), "redak32: PDF " + pdf.string() + " mit 8 Seiten geschrieben.\n");
    EXPECT_EQ(slurp(dir_ / "printed.err"), "");
    EXPECT_EQ(drawings().size(), 8u);

    const std::string info = poppler({"pdfinfo", pdf.string()});
    EXPECT_NE(info.find("Pages: 8 "), std::string::npos) << info;
    EXPECT_NE(info.find("Page size: 595.276 x 841.89 pts (A4)"), std::string::npos) << info;

    // A few captions of each page, as KLNAUS.MSK gives them, on that page.
    const std::vector<std::vector<std::string>> captions = {
        {"Nachweis nach der Wärmeschutzverordnung 1995", "Bauvorhaben (Bezeichnung, Straße, Hausnummer):",
         "vorhandener Jahres-Heizwärmebedarf aus Bilanz", "Nachweis mit äquivalenten k-Werten (Anlage 1, 1.6.5)",
         "nutzbare solare Wärmegewinne"},
        {"Umfassungsfläche (Bauteil, Orientierung)", "Fenster und Fenstertüren", "Transmissionswärmebedarf",
         "Fensterlüftung (freie Lüftung)"},
        {"Vereinfachtes Verfahren (Bauteilverfahren)", "Anforderungen an die Außenbauteile",
         "Decken nach unten gegen Außenluft"},
        {"Blatt 2 gilt zusammen mit Formblatt 4.", "Erläuterungen zum vereinfachten Verfahren", "Bauwerksvolumen V ="},
        {"Gebäude mit niedrigen Innentemperaturen", "Jahres-Transmissionswärmebedarf",
         "Erläuterungen für niedrige Innentemperaturen:"},
        {"Höchstwerte der k-Werte bei Änderung", "Fenster und Fenstertüren (Erneuerung, Ersatz)",
         "Aufgestellt (Entwurfsverfasser):", "Datum, Unterschrift:"},
        {"Transmissionswärmeverluste bei Gebäuden mit normalen Innentemperaturen", "Gebäudeteil:",
         "Dach, oberste Geschoßdecke"},
        {"Transmissionswärmeverluste bei Gebäuden mit niedrigen Innentemperaturen", "Gebäudeteil:",
         "Decke nach unten, Außenluft"},
    };
    for (std::size_t page = 0; page < captions.size(); ++page) {
        const std::string n = std::to_string(page + 1);
        const std::string text = poppler({"pdftotext", "-f", n, "-l", n, pdf.string(), "-"});
        for (const std::string& caption : captions[page])
            EXPECT_NE(text.find(caption), std::string::npos) << "page " << n << ": " << caption << "\n" << text;
    }
    EXPECT_EQ(fs::exists(dir_ / "missing.log") ? slurp(dir_ / "missing.log") : std::string(), "");
}

}  // namespace

namespace {

// Two bracing positions of project 1, "WAND A" (1) and "RIEGEL B" (2), each
// with the demonstration keyword file; bindings made through Trandat. The
// programs of a chain run detached from the manager: a run has ended when no
// process of this journey is left.
class Staybar1Chain : public ToolRun {
protected:
    static constexpr const char* kA016 = "C:\\SKELDAU\\W1\\D1\\dat0001.016";
    static constexpr const char* kB016 = "C:\\SKELDAU\\W1\\D1\\dat0002.016";

    void SetUp() override {
        ToolRun::SetUp();
        root_ = installation();
        const fs::path demo = fs::path(SKD_FIXTURES).parent_path().parent_path() / "data" / "staybar1" / "demo.arb1";
        for (const char* name : {"WAND A", "RIEGEL B"}) {
            const Ran r = rzman({"newpos", root_, "1", name, "STAYBAR1"});
            ASSERT_EQ(r.status, 0) << r.err;
        }
        demo_ = demo;
        fs::copy_file(demo, plan() / "dat0001.001");
        fs::copy_file(demo, plan() / "dat0002.001");
        dos_clear_drives();
        dos_set_drive('C', root_);
        missing_ = dir_ / "missing.log";
        setenv("SKD_SHELL", "headless", 1);
        setenv("SKD_MISSING", missing_.c_str(), 1);
    }
    void TearDown() override {
        for (const char* v : {"SKD_SHELL", "SKD_MISSING", "SKD_SCRIPT_STAYBAR1", "SKD_MODUL_SB"}) unsetenv(v);
        dos_clear_drives();
        ToolRun::TearDown();
    }

    fs::path plan() const { return fs::path(root_) / "SKELDAU" / "W1" / "D1"; }
    fs::path work() const { return fs::path(root_) / "SKELDAU" / "P1W"; }
    // Column 3 of the position's plan record: "1" once it is calculated.
    std::string mark(int32_t position) const {
        return slurp(plan() / "PLANN").substr(static_cast<std::size_t>(position - 1) * 400 + 2, 1);
    }
    // The position's Myd (load case 1, value 2) takes the source's V2 times
    // the factor.
    static void bind(const char* position, const char* source, double factor) {
        int32_t count = 1;
        ASSERT_EQ(InitBindData(position, 0, count), 0);
        BindRecord b;
        b.support = 1, b.load_case = 1, b.reaction = 2;
        b.reference = 1;
        b.src_support = 0, b.src_load_case = 1, b.src_reaction = 0;
        b.factor = factor;
        ASSERT_EQ(SetIBindStructData(0, b), 0);
        ASSERT_EQ(SetIPathName(0, source), 0);
        ASSERT_EQ(LoadBindSerializeData(0), 0);
        LoadBindFree();
    }
    static double bound_value(const char* position) {
        int32_t count = 0;
        EXPECT_EQ(InitBindData(position, 1, count), 0);
        BindRecord b;
        EXPECT_EQ(GetIBindStructData(0, b), 0);
        LoadBindFree();
        return b.fixed_value;
    }
    // Starts B with the answers to its question; waits for the chain's end.
    Ran start_b(const std::string& answers) {
        spit(dir_ / "answers.txt", answers);
        if (answers.empty()) unsetenv("SKD_SCRIPT_STAYBAR1");
        else setenv("SKD_SCRIPT_STAYBAR1", (dir_ / "answers.txt").string().c_str(), 1);
        Ran r = rzman({"start", root_, "STAYBAR1.EXE", "RIEGEL B"});
        wait_all();
        return r;
    }
    // Waits for the end of every program of this journey. A chain still
    // running then fails the test and is ended, so that a chain that runs
    // for ever cannot outlive it.
    void wait_all() {
        EXPECT_EQ(wait_chain_end("SKD_MISSING=" + missing_.string()), 0) << "the chain has not ended";
        end_chain();
    }
    // Ends every program of this journey, the ones a program starts as it
    // is ended too.
    void end_chain() const {
        const std::string mine = "SKD_MISSING=" + missing_.string();
        for (int quiet = 0, i = 0; quiet < 10 && i < 500; ++i) {
            quiet = processes_with(mine, SIGKILL) == 0 ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // What a run leaves that only a running chain may hold: locks, the chain
    // files of A and the name of the position waiting in the chain.
    std::string chain_leftovers() const {
        std::string s;
        for (const auto& e : fs::directory_iterator(plan())) {
            const std::string n = e.path().filename().string();
            if (n.ends_with(".lck") || n == "dat0001.030" || n == "dat0001.031") s += n + " ";
        }
        if (fs::exists(work() / "Arb_LW")) s += "Arb_LW";
        return s;
    }
    std::string missing() const { return fs::exists(missing_) ? slurp(missing_) : std::string(); }
    // The reaction lines of the position's listing (opened before the
    // project test, so it may be there without results).
    std::string results(int32_t position) const {
        const fs::path p = plan() / ("dat000" + std::to_string(position) + ".003");
        if (!fs::exists(p)) return "";
        const std::string l = slurp(p);
        return l.find("V1  =") == std::string::npos ? "" : l;
    }

    // The end of a chain whose source A failed: neither is marked, B lists
    // block 1095 (its bound load has no value; the listing is in the DOS
    // code page) and no results, and nothing of the chain is left.
    void expect_b_failed_for_its_load() const {
        EXPECT_EQ(mark(1), "0");
        EXPECT_EQ(mark(2), "0");
        const std::string listing = slurp(plan() / "dat0002.003");
        EXPECT_NE(listing.find("\r\n95  Eine "), std::string::npos) << listing;
        EXPECT_EQ(results(2), "");
        EXPECT_EQ(chain_leftovers(), "");
        EXPECT_EQ(missing(), "");
    }

    std::string root_;
    fs::path missing_;
    fs::path demo_;  // the keyword file both positions start with
};

// B is started while A, whose V2 it takes over, was never calculated: after
// "Yes" A is calculated first, and the chain comes back to B, which takes
// A's fresh reaction and is calculated with it.
TEST_F(Staybar1Chain, ASourceOutOfDateIsCalculatedFirstAndTheChainComesBack) {
    bind(kB016, kA016, 0.5);
    // Each calculation takes 3 s. B's first run ends with the chain to A
    // (the manager's start returns then); while A is calculated, B stays
    // locked for anybody else.
    setenv("SKD_MODUL_SB", "wait=3", 1);
    spit(dir_ / "answers.txt", "box yes\n");
    setenv("SKD_SCRIPT_STAYBAR1", (dir_ / "answers.txt").string().c_str(), 1);
    const Ran r = rzman({"start", root_, "STAYBAR1.EXE", "RIEGEL B"});
    {
        LinuxOmnilib other;
        other.set_user_name("jemand anders");
        int32_t locked = 0;
        EXPECT_EQ(other.is_position_locked(2, locked, "C:\\SKELDAU\\W1\\D1\\"), omni_ok);
        EXPECT_EQ(locked, 1) << chain_leftovers();
    }
    wait_all();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mark(1), "1");
    EXPECT_EQ(mark(2), "1");
    ASSERT_TRUE(fs::exists(plan() / "dat0001.017"));
    ASSERT_TRUE(fs::exists(plan() / "dat0002.003"));
    // A was listed before B took its reaction over.
    EXPECT_LE(fs::last_write_time(plan() / "dat0001.017"), fs::last_write_time(plan() / "dat0002.003"));
    // A's V2 = 1.1 x 12.6 is kept in B's binding; B's Myd is half of it.
    EXPECT_NEAR(bound_value(kB016), 13.86, 1e-3);
    const std::string listing = slurp(plan() / "dat0002.003");
    EXPECT_NE(listing.find("6.930"), std::string::npos) << listing;
    // A's listing went into its listing file, not over its data file 001.
    EXPECT_EQ(slurp(plan() / "dat0001.001"), slurp(demo_));
    EXPECT_NE(slurp(plan() / "dat0001.003").find("POS.: WAND A"), std::string::npos);
    EXPECT_EQ(chain_leftovers(), "");
    EXPECT_EQ(missing(), "");
}

// A's calculation fails after B chained away to it: A exports no values,
// the chain still comes back, and B, whose bound load now has no value,
// fails too instead of being calculated with a stale one. The chain ends
// there, with no lock and no chain file left.
TEST_F(Staybar1Chain, ASourceThatFailsLetsTheChainComeBackToAFailure) {
    bind(kB016, kA016, 0.5);
    setenv("SKD_MODUL_SB", "exit3", 1);
    const Ran r = start_b("box yes\n");
    EXPECT_EQ(r.status, 0) << r.err;
    expect_b_failed_for_its_load();
}

// A's reactions cannot be written (its file 017 is a link out of the
// drive, which the file layer refuses to follow or replace): A's run fails
// and hands back to B, which finds A still without reactions. B does not
// chain to A again, which would run the two in turn for ever, but fails on
// the load it cannot take over. No lock and no chain file is left.
TEST_F(Staybar1Chain, ASourceWhoseReactionsCannotBeWrittenIsNotChainedToAgain) {
    bind(kB016, kA016, 0.5);
    fs::create_symlink(fs::path("/nonexistent-skd-drive") / "dat0001.017", plan() / "dat0001.017");
    const Ran r = start_b("box yes\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // A was listed into its listing, its data file 001 kept.
    ASSERT_TRUE(fs::exists(plan() / "dat0001.003"));
    EXPECT_EQ(slurp(plan() / "dat0001.001"), slurp(demo_));
    EXPECT_TRUE(fs::is_symlink(plan() / "dat0001.017"));
    expect_b_failed_for_its_load();
}

// "No": B ends at once with 0, its lock given back, nothing of a chain
// written and A left as it was.
TEST_F(Staybar1Chain, NoEndsTheRunWithTheLockGivenBack) {
    bind(kB016, kA016, 0.5);
    const Ran r = start_b("box no\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mark(1), "0");
    EXPECT_EQ(mark(2), "0");
    EXPECT_FALSE(fs::exists(plan() / "dat0001.017"));
    EXPECT_FALSE(fs::exists(plan() / "dat0002.017"));
    EXPECT_EQ(results(2), "");
    EXPECT_EQ(chain_leftovers(), "");
    EXPECT_EQ(missing(), "");
}

// A and B take loads from each other: the run ends as a failure before any
// chain starts, instead of running from one to the other for ever, and says
// so with both names (the terminal shell writes its boxes on the error
// stream).
TEST_F(Staybar1Chain, PositionsBoundToEachOtherEndWithoutAChain) {
    bind(kB016, kA016, 0.5);
    bind(kA016, kB016, 0.5);
    setenv("SKD_SHELL", "terminal", 1);
    const Ran r = start_b("");
    EXPECT_NE(r.status, 0);
    const std::size_t box = r.err.find("Warnung: Die Positionen ");
    ASSERT_NE(box, std::string::npos) << r.err;
    const std::string text = r.err.substr(box, r.err.find('\n', box) - box);
    EXPECT_NE(text.find("übernehmen Lasten voneinander (ein Kreis)"), std::string::npos) << text;
    EXPECT_NE(text.find("WAND A"), std::string::npos) << text;
    EXPECT_NE(text.find("RIEGEL B"), std::string::npos) << text;
    EXPECT_EQ(mark(1), "0");
    EXPECT_EQ(mark(2), "0");
    EXPECT_FALSE(fs::exists(plan() / "dat0001.003"));
    EXPECT_EQ(results(2), "");
    EXPECT_FALSE(fs::exists(plan() / "dat0002.017"));
    EXPECT_EQ(chain_leftovers(), "");
    EXPECT_EQ(missing(), "");
}

}  // namespace

namespace {

// STAYBAR1 on bracing position A alone, through the manager's start and,
// for the listing of a batch run, started as the batch program starts it.
class Staybar1Run : public Staybar1Chain {
protected:
    fs::path stapcom() const { return fs::path(root_) / "SKELDAU" / "P1" / "stapcom"; }
    // Line n (from 1) of the batch control file := text.
    void set_control_line(int n, const std::string& text) const {
        std::string control = slurp(stapcom());
        std::size_t at = 0;
        for (int l = 1; l < n; ++l) at = control.find('\n', at) + 1;
        const std::size_t end = control.find_first_of("\r\n", at);
        control.replace(at, end - at, text);
        spit(stapcom(), control);
    }
    Ran start_a() {
        Ran r = rzman({"start", root_, "STAYBAR1.EXE", "WAND A"});
        wait_all();
        r.out = slurp(dir_ / "out");
        r.err = slurp(dir_ / "err");
        return r;
    }
    // The text of the screens the runs ended on.
    std::string screens_text() const {
        std::string s;
        for (const auto& e : fs::directory_iterator(snapshots_))
            if (e.path().extension() == ".txt") s += slurp(e.path());
        return s;
    }
    void SetUp() override {
        Staybar1Chain::SetUp();
        snapshots_ = dir_ / "screens";
        fs::create_directories(snapshots_);
        setenv("SKD_SNAPSHOTS", snapshots_.c_str(), 1);
    }
    void TearDown() override {
        for (const char* v : {"SKD_SNAPSHOTS", "SKD_ROOT", "SKD_MODUL_SB"}) unsetenv(v);
        Staybar1Chain::TearDown();
    }
    fs::path snapshots_;
};

// Batch mode 5 lists the position's input from "ARB1." into its data file
// 003 and stops there: the module is not started (the work folder's
// "ARB3." stays as it was), no progress window is drawn, nothing is
// exported, the plan record and the hand-over stay as they are, and the run
// ends with 0.
TEST_F(Staybar1Run, BatchModeFiveListsTheInputAlone) {
    Ran r = start_a();
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"dat0001.003", "dat0001.017"}) fs::remove(plan() / f);
    std::string record = slurp(plan() / "PLANN");
    record[2] = '0';
    spit(plan() / "PLANN", record);
    for (const auto& e : fs::directory_iterator(snapshots_)) fs::remove(e.path());
    set_control_line(22, "5");
    const std::string arbi = slurp(work() / "arbi"), arb3 = slurp(work() / "ARB3");
    setenv("SKD_ROOT", root_.c_str(), 1);
    r = run(fs::path(SKD_BUILD_DIR) / "bin" / "staybar1", {});
    wait_all();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string listing = slurp(plan() / "dat0001.003");
    EXPECT_NE(listing.find("Windlast                           w   =    4.200  kN/m"), std::string::npos) << listing;
    EXPECT_NE(listing.find("dat0001.103"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("V1  ="), std::string::npos) << listing;
    EXPECT_FALSE(fs::exists(plan() / "dat0001.017"));
    EXPECT_EQ(slurp(work() / "ARB3"), arb3);
    EXPECT_EQ(mark(1), "0");
    EXPECT_EQ(slurp(work() / "arbi"), arbi);
    EXPECT_EQ(screens_text().find("Ausgabe formatieren"), std::string::npos);
    EXPECT_EQ(missing(), "");
}

// After a calculated run, output mode 2 goes on with the batch program
// (here without a batch list, which it says); output mode 0 with the output
// program on the listing. Both runs show the progress window "Ausgabe
// formatieren" and mark the position.
TEST_F(Staybar1Run, OutputModeTwoGoesOnWithTheBatchProgram) {
    Ran r = start_a();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Rechenmodul (Ersatz)"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("STAPEL:"), std::string::npos) << r.err;
    EXPECT_NE(screens_text().find("Aktion      Ausgabe formatieren"), std::string::npos) << screens_text();

    set_control_line(4, "2" + std::string(13, ' '));
    std::string record = slurp(plan() / "PLANN");
    record[2] = '0';
    spit(plan() / "PLANN", record);
    r = start_a();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Rechenmodul (Ersatz)"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("STAPEL: Die Stapelliste stap fehlt"), std::string::npos) << r.err;
    EXPECT_EQ(mark(1), "1");
    EXPECT_EQ(missing(), "");
}

}  // namespace

namespace {

// A program copied where a user without rights can start it finds the
// string file of the project test beside itself there too.
TEST(ReachableProgram, TakesTheStringFileAlong) {
    const fs::path bin = fs::path(SKD_BUILD_DIR) / "bin";
    const fs::path copy = testfiles::reachable_program(bin / "staybar1");
    ASSERT_TRUE(fs::exists(copy));
    ASSERT_TRUE(fs::exists(copy.parent_path() / "Trnsres.deu"));
    EXPECT_EQ(slurp(copy.parent_path() / "Trnsres.deu"), slurp(bin / "Trnsres.deu"));
}

}  // namespace

namespace {

// KMP prints a marked wall with its sketch (button 7, then 8): the output
// program, the editor stand-in wrapped by a script that writes down where
// and how it was started and what it said, takes KMP's print list from the
// work folder and makes its PDF, and every drawing file the list names is
// there.
TEST_F(ToolRun, KmpsPrintListReachesTheEditorWithItsDrawings) {
    const std::string root = installation();
    dos_clear_drives();
    dos_set_drive('C', root);
    constexpr std::string_view folder = "C:\\SKELDAU\\P14\\";
    ASSERT_EQ(create_pair(folder, ComponentKind::walls), 0);
    for (const char* name : {"WAND NORD", "WAND SUED"})
        add_component(folder, ComponentKind::walls, name, KALO::type_bit(1) | KALO::kTypeOrder, 2);
    const fs::path programs = dir_ / "programs";
    fs::create_directories(programs);
    fs::create_symlink(fs::path(SKD_BUILD_DIR) / "bin" / "kmp", programs / "kmp");
    const fs::path editor = programs / "redak32", said = dir_ / "editor.txt", got = dir_ / "got.lst";
    spit(editor, "#!/bin/sh\ncp DRUCK.LST " + got.string() + "\n" + (fs::path(SKD_BUILD_DIR) / "bin" / "redak32").string() +
                     " \"$@\" > " + said.string() + " 2>&1\necho \"exit $?\" >> " + said.string() + "\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > " +
                     (dir_ / "chain.tmp").string() + " && mv " + (dir_ / "chain.tmp").string() + " " +
                     (dir_ / "chain.txt").string() + "\n");
    fs::permissions(editor, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const fs::path missing = dir_ / "missing.log", script = dir_ / "kmp.txt";
    // The first wall marked, the sketch option, button 8.
    spit(script, "click 11 35\nkey alt+S\nkey alt+R\n");
    setenv("SKD_PROGRAM_DIR", programs.c_str(), 1);
    setenv("SKD_SHELL", "headless", 1);
    setenv("SKD_MISSING", missing.c_str(), 1);
    setenv("SKD_SCRIPT_KMP", script.c_str(), 1);
    const Ran r = rzman({"start", root, "KMP.EXE"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 200 && !fs::exists(dir_ / "chain.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    for (const char* v : {"SKD_PROGRAM_DIR", "SKD_SHELL", "SKD_MISSING", "SKD_SCRIPT_KMP"}) unsetenv(v);

    // Started in the work folder, on the print list, which it got as KMP
    // wrote it.
    const fs::path work = fs::path(root) / "SKELDAU" / "P1W";
    ASSERT_TRUE(fs::exists(dir_ / "chain.txt"));
    const std::string chain = slurp(dir_ / "chain.txt");
    EXPECT_EQ(fs::canonical(chain.substr(0, chain.find('\n'))), fs::canonical(work)) << chain;
    EXPECT_NE(chain.find("/pos\ndruck.lst\n"), std::string::npos) << chain;
    const std::string list = slurp(work / "DRUCK.LST");
    EXPECT_EQ(slurp(got), list);
    EXPECT_NE(list.find("   WAND NORD"), std::string::npos);
    EXPECT_EQ(list.find("WAND SUED"), std::string::npos);
    // The drawing records name files that are there, and the PDF is made
    // with every drawing read.
    std::vector<std::string> drawings;
    for (std::size_t at = list.find("\\  25   0  11"); at != std::string::npos; at = list.find("\\  25   0  11", at + 1))
        drawings.push_back(list.substr(at + 13, 11));
    ASSERT_EQ(drawings.size(), 1u) << list;
    EXPECT_TRUE(fs::exists(work / drawings[0])) << drawings[0];
    EXPECT_FALSE(fs::exists(fs::path(root) / "SKELDAU" / "W1" / "D1" / drawings[0]));
    EXPECT_TRUE(fs::exists(work / "druck.pdf"));
    EXPECT_NE(slurp(said).find("exit 0"), std::string::npos) << slurp(said);
    EXPECT_EQ(fs::exists(missing) ? slurp(missing) : std::string(), "");
}

}  // namespace

namespace {

// KMP started through rzman with the real KALON1 behind it: KALON1 is
// wrapped by a script in the program folder that writes down how it ended.
class KmpRun : public ToolRun {
protected:
    void SetUp() override {
        ToolRun::SetUp();
        root_ = installation();
        missing_ = dir_ / "missing.log";
        const fs::path programs = dir_ / "programs";
        fs::create_directories(programs);
        fs::create_symlink(fs::path(SKD_BUILD_DIR) / "bin" / "kmp", programs / "kmp");
        // KALON1's screens are not KMP's: they stay out of KMP's snapshots.
        spit(programs / "kalon1", "#!/bin/sh\nunset SKD_SNAPSHOTS\n" + (fs::path(SKD_BUILD_DIR) / "bin" / "kalon1").string() +
                                      " \"$@\"\necho $? > " + (dir_ / "kalon1.status").string() + "\n");
        fs::permissions(programs / "kalon1", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
        // A second installation as D:, named in the drive map.
        second_ = dir_ / "buero2";
        fs::create_directories(second_ / "SKELDAU" / "P1W");
        fs::create_directories(second_ / "SKELDAU" / "P14");
        spit(second_ / "SKELDAU" / "P1W" / "PRONAMEW", "");
        std::ofstream(fs::path(root_) / "SKELDAU" / "skeldau.ini", std::ios::app) << "D=" << second_.string() << "\r\n";
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_drive('D', second_);
        setenv("SKD_PROGRAM_DIR", programs.c_str(), 1);
        setenv("SKD_SHELL", "headless", 1);
        setenv("SKD_MISSING", missing_.c_str(), 1);
    }
    void TearDown() override {
        for (const char* v : {"SKD_PROGRAM_DIR", "SKD_SHELL", "SKD_MISSING", "SKD_SCRIPT_KMP", "SKD_SCRIPT_KALON1",
                              "SKD_SNAPSHOTS"})
            unsetenv(v);
        ToolRun::TearDown();
    }

    // KMP on its script, then KALON1 on a menu left with Esc; what KMP
    // said, once the chain has ended.
    Ran run_kmp(const std::string& keys) {
        const fs::path script = dir_ / "kmp.txt", menu = dir_ / "menu.txt";
        spit(script, keys);
        spit(menu, "key Esc\n");
        fs::remove(dir_ / "kalon1.status");
        setenv("SKD_SCRIPT_KMP", script.c_str(), 1);
        setenv("SKD_SCRIPT_KALON1", menu.c_str(), 1);
        const Ran r = rzman({"start", root_, "KMP.EXE"});
        EXPECT_EQ(wait_chain_end("SKD_MISSING=" + missing_.string()), 0) << "the chain has not ended";
        return r;
    }
    // How the chained KALON1 ended ("-" when it did not run).
    std::string kalon1_status() const {
        return fs::exists(dir_ / "kalon1.status") ? slurp(dir_ / "kalon1.status") : std::string("-");
    }
    std::string missing() const { return fs::exists(missing_) ? slurp(missing_) : std::string(); }

    // Every file under the folder with its bytes.
    static std::map<std::string, std::string> tree(const fs::path& folder) {
        std::map<std::string, std::string> out;
        if (!fs::exists(folder)) return out;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
            const std::string name = fs::relative(e.path(), folder).string();
            out[name] = e.is_regular_file() ? slurp(e.path()) : std::string("<folder>");
        }
        return out;
    }

    // The cells of the screens in the snapshot folder, in their order.
    static std::vector<std::string> screens_of(const fs::path& folder) {
        std::vector<std::string> names, out;
        if (!fs::exists(folder)) return out;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.ends_with(".txt") && !name.starts_with("help-")) names.push_back(e.path().string());
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) out.push_back(slurp(n));
        return out;
    }

    // The pair keeps its layout exactly: the count, one index record an
    // entry, the layers in order from record 1 without a gap or a tail, no
    // compacted files, no journal, and its lock is free.
    static void expect_whole(const fs::path& folder, std::string_view dos) {
        PairBytes pair{testfiles::slurp_bytes(folder / "KLNW1.$$$"), testfiles::slurp_bytes(folder / "KLNW2.$$$")};
        int32_t n = -1;
        ASSERT_EQ(check_pair(pair, &n), 0) << dos;
        EXPECT_EQ(pair.index.size(), static_cast<std::size_t>(n + 1) * ComponentIndexFile::kRecord) << dos;
        std::vector<ComponentIndexFile> entries;
        ASSERT_EQ(list_entries(dos, ComponentKind::walls, entries), 0);
        int32_t next = 1;
        for (const ComponentIndexFile& e : entries) {
            EXPECT_EQ(e.first, next) << e.name.view();
            next += e.layers;
        }
        EXPECT_EQ(pair.data.size(), static_cast<std::size_t>(next - 1) * ComponentDataFile::kRecord) << dos;
        for (const char* left : {"KLNW1.NEU", "KLNW2.NEU", "KLNW.JNL"}) EXPECT_FALSE(fs::exists(folder / left)) << left;
        const int fd = ::open((folder / "KLNDB.LCK").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock of " << dos << " is still held";
            ::close(fd);
        }
    }

    // The names of the walls in their order, each with the text of its
    // first layer ("WAND OST/ZIEL"); {"-"} for a pair that cannot be read.
    static std::vector<std::string> walls(std::string_view dos) {
        std::vector<ComponentIndexFile> entries;
        if (list_entries(dos, ComponentKind::walls, entries) != 0) return {"-"};
        std::vector<std::string> out;
        for (int32_t e = 1; e <= static_cast<int32_t>(entries.size()); ++e) {
            ComponentEntry got;
            if (read_component(dos, ComponentKind::walls, e, got) != 0) return {"-"};
            std::string s(text_trim_right(got.index.name.view()));
            s += "/" + std::to_string(got.layers.size());
            if (!got.layers.empty()) s += std::string(text_trim_right(got.layers[0].text.view()));
            out.push_back(s);
        }
        return out;
    }

    std::string root_;
    fs::path second_;
    fs::path missing_;
};

// The copy onto a drive that holds entries of the same names, each answer
// of the collision box in a run of its own: 1 replaces that one entry and
// asks again for the next, 2 replaces it and every further one without
// asking, 3 keeps the target's entry and asks again, 4 stops the copy
// there. A replaced entry moves to the end with the source's layers; the
// source pair keeps its bytes.
TEST_F(KmpRun, ACopyCollisionAnsweredEachWay) {
    const fs::path source = fs::path(root_) / "SKELDAU" / "P14", target = second_ / "SKELDAU" / "P14";
    constexpr std::string_view kSource = "C:\\SKELDAU\\P14\\", kTarget = "D:\\SKELDAU\\P14\\";
    ASSERT_EQ(create_pair(kSource, ComponentKind::walls), 0);
    for (const char* name : {"WAND NORD", "WAND OST", "WAND SUED"})
        add_component(kSource, ComponentKind::walls, name, KALO::type_bit(1), 1, "QUELLE");
    const std::map<std::string, std::string> source_before = tree(source);
    // The three walls marked, button 2, D: typed and taken; the collision
    // boxes answered by their hot keys (E, A, B, C for 1 to 4); KMP left.
    const std::string copy = "click 11 35\nclick 12 35\nclick 13 35\nkey alt+K\ntext D\nkey Enter\nkey Enter\n";
    struct Case {
        const char* what;
        const char* answers;
        std::vector<std::string> target;  // names / layers and their text
        std::vector<std::string> asked;   // the names the collision box showed
    };
    for (const Case& c : std::vector<Case>{
             {"1 replaces OST, then 3 keeps SUED", "key alt+E\nkey alt+B\n",
              {"WAND SUED/2ZIEL", "WAND WEST/3ZIEL", "WAND NORD/1QUELLE", "WAND OST/1QUELLE"}, {"WAND OST", "WAND SUED"}},
             {"2 replaces OST and SUED", "key alt+A\n",
              {"WAND WEST/3ZIEL", "WAND NORD/1QUELLE", "WAND OST/1QUELLE", "WAND SUED/1QUELLE"}, {"WAND OST"}},
             {"3 keeps OST, then 1 replaces SUED", "key alt+B\nkey alt+E\n",
              {"WAND OST/2ZIEL", "WAND WEST/3ZIEL", "WAND NORD/1QUELLE", "WAND SUED/1QUELLE"}, {"WAND OST", "WAND SUED"}},
             {"4 stops at OST", "key alt+C\n",
              {"WAND OST/2ZIEL", "WAND SUED/2ZIEL", "WAND WEST/3ZIEL", "WAND NORD/1QUELLE"}, {"WAND OST"}},
         }) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target);
        fs::create_directories(target);
        ASSERT_EQ(create_pair(kTarget, ComponentKind::walls), 0);
        add_component(kTarget, ComponentKind::walls, "WAND OST", KALO::type_bit(1), 2, "ZIEL");
        add_component(kTarget, ComponentKind::walls, "WAND SUED", KALO::type_bit(1), 2, "ZIEL");
        add_component(kTarget, ComponentKind::walls, "WAND WEST", KALO::type_bit(1), 3, "ZIEL");
        const fs::path screens = dir_ / "screens";
        fs::remove_all(screens);
        setenv("SKD_SNAPSHOTS", screens.c_str(), 1);
        const Ran r = run_kmp(copy + c.answers + "key Esc\n");
        unsetenv("SKD_SNAPSHOTS");
        std::vector<std::string> asked;
        for (const char* name : {"WAND NORD", "WAND OST", "WAND SUED"}) {
            for (const std::string& cells : screens_of(screens)) {
                if (cells.find("Das Bauteil " + std::string(name) + " gibt es im Ziel schon.") == std::string::npos) continue;
                asked.emplace_back(name);
                break;
            }
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("KMP.EXE beendet (Status 0)"), std::string::npos) << r.out;
        EXPECT_EQ(kalon1_status(), "0\n");
        EXPECT_EQ(walls(kTarget), c.target);
        expect_whole(target, kTarget);
        EXPECT_EQ(tree(source), source_before);
        expect_whole(source, kSource);
        for (const char* left : {"status.tmp", "window1.tmp", "window2.tmp"})
            EXPECT_FALSE(fs::exists(fs::path(root_) / "SKELDAU" / "P1W" / left)) << left;
        EXPECT_EQ(missing(), "");
    }
}

}  // namespace

namespace {

// KALON2 on a hand-over file its user may not write (started again on the
// "arbi" of an earlier run): the hand-back could not be written, so the run
// stops before its files replace the old ones. It says so and ends as a
// failure; the old listing and ".300" file stay, the position is not marked,
// "arbi" is as it was, and no lock or file of the run is left.
TEST_F(Kalon2Run, AHandOverTheUserMayNotWriteKeepsTheOldFiles) {
    ASSERT_EQ(kalon2().status, 0);
    const std::string plann = old_files();
    const std::string arbi = slurp(work() / "arbi");
    const fs::perms before = fs::status(work() / "arbi").permissions();
    fs::permissions(work() / "arbi", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    setenv("SKD_SHELL", "terminal", 1);
    setenv("SKD_ROOT", root_.c_str(), 1);
    const int status =
        testfiles::run_unprivileged([this] { return run(fs::path(SKD_BUILD_DIR) / "bin" / "kalon2", {}).status; });
    unsetenv("SKD_ROOT");
    fs::permissions(work() / "arbi", before);
    EXPECT_EQ(status, 1) << slurp(dir_ / "out") << slurp(dir_ / "err");
    EXPECT_NE(slurp(dir_ / "err").find("arbi fehlt oder ist schreibgeschützt"), std::string::npos)
        << slurp(dir_ / "err");
    EXPECT_EQ(slurp(work() / "arbi"), arbi);
    expect_old_files(plann);
}

}  // namespace

namespace {

// A drive whose folder holds no database pair: at the start on a fresh
// installation and when button 6 chooses D:, a second installation without
// pairs, KMP says -70 and keeps its drive. On the fresh installation the
// list stays empty and nothing is written on either drive; with walls on
// C: the list keeps them and the erase that follows works on C:.
TEST_F(KmpRun, ADriveWithoutAPairSaysSoAndKeepsTheDrive) {
    const fs::path pairs = fs::path(root_) / "SKELDAU" / "P14";
    constexpr std::string_view kPairs = "C:\\SKELDAU\\P14\\";
    const std::string to_d = "key alt+U\ntext D\nkey Enter\nkey Enter\n";
    const std::string kNoPair =
        " Auf diesem Laufwerk gibt es keine Datenbank dieser Bauteilart. Bitte\n"
        " eine andere Bauteilart oder ein anderes Laufwerk wählen.\n";
    struct Case {
        const char* what;
        std::vector<const char*> walls;  // on C: before the run
        std::string keys;
        std::vector<std::string> after;  // the walls of C: after it ({"-"}: no pair)
        int32_t messages;                // of -70
    };
    for (const Case& c : std::vector<Case>{
             {"a fresh installation", {}, to_d + "key Esc\n", {"-"}, 2},
             {"walls on C:", {"WAND NORD", "WAND OST"}, to_d + "click 11 35\nkey alt+L\nkey Enter\nkey Esc\n",
              {"WAND OST/1"}, 1},
         }) {
        SCOPED_TRACE(c.what);
        if (!c.walls.empty()) {
            ASSERT_EQ(create_pair(kPairs, ComponentKind::walls), 0);
            for (const char* name : c.walls) add_component(kPairs, ComponentKind::walls, name, KALO::type_bit(1));
        }
        const std::map<std::string, std::string> c_before = tree(pairs), d_before = tree(second_);
        const fs::path screens = dir_ / "screens";
        fs::remove_all(screens);
        setenv("SKD_SNAPSHOTS", screens.c_str(), 1);
        const Ran r = run_kmp(c.keys);
        unsetenv("SKD_SNAPSHOTS");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("KMP.EXE beendet (Status 0)"), std::string::npos) << r.out;
        EXPECT_EQ(kalon1_status(), "0\n");
        // Before any reading here, which makes the lock file.
        if (c.walls.empty()) {
            EXPECT_EQ(tree(pairs), c_before);
        }
        EXPECT_EQ(tree(second_), d_before);
        EXPECT_EQ(walls(kPairs), c.after);
        if (!c.walls.empty()) {
            expect_whole(pairs, kPairs);
        }
        for (const char* left : {"status.tmp", "window1.tmp", "window2.tmp"})
            EXPECT_FALSE(fs::exists(fs::path(root_) / "SKELDAU" / "P1W" / left)) << left;
        EXPECT_EQ(missing(), "");
        // What KMP showed: the message each time, and at the end the drive
        // line of C: over the list as it was (empty on the fresh
        // installation; the wall not erased on C:).
        std::vector<std::string> helps;
        for (const fs::directory_entry& e : fs::directory_iterator(screens)) {
            if (!e.path().filename().string().starts_with("help-")) continue;
            // The lines without the blanks that fill them to the window's width.
            std::string text;
            std::istringstream in(slurp(e.path()));
            for (std::string line; std::getline(in, line);) text += std::string(text_trim_right(line)) + "\n";
            helps.push_back(text);
        }
        EXPECT_EQ(helps, std::vector<std::string>(c.messages, kNoPair));
        const std::vector<std::string> shown = screens_of(screens);
        ASSERT_FALSE(shown.empty());
        const std::string& last = shown.back();
        EXPECT_NE(last.find("LAUFWERK :  C"), std::string::npos) << last;
        EXPECT_EQ(last.find(" WAND NORD"), std::string::npos) << last;
        EXPECT_EQ(last.find(" WAND OST") != std::string::npos, !c.walls.empty()) << last;
    }
}

}  // namespace

namespace {

// A disk that fills while the ".300" file is written: a position of 40 equal
// surfaces, whose form-sheet file of many table pages outgrows its listing,
// under a file-size limit between the two. The run says so and ends as a
// failure; the old listing and ".300" file stay, the position is not marked,
// and no lock or file of the run is left.
TEST_F(Kalon2Run, AFullDiskDuringTheFormSheetFileKeepsTheOldFiles) {
    const fs::path data = plan() / "dat0001.001";
    int32_t status = 0;
    kalo.reset();
    ASSERT_EQ(open_unit(60, data, OpenStatus::Old, Form::Unformatted, Access::Sequential, 0), 0);
    Klnl(60, status);
    close_unit(60);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(kalo.word(KALO::kWordSurfaces), 1);
    for (int32_t i = 2; i <= 40; ++i) {
        for (int32_t k = 1; k <= KALO::kSurfWords; ++k) kalo.surf_word(i, k) = kalo.surf_word(1, k);
        for (int32_t k = 1; k <= KALO::kSurfValues; ++k) kalo.surf_value(i, k) = kalo.surf_value(1, k);
        kalo.surf_text(i) = kalo.surf_text(1);
    }
    kalo.word(KALO::kWordSurfaces) = 40;
    fs::remove(data);
    ASSERT_EQ(open_unit(60, data, OpenStatus::New, Form::Unformatted, Access::Sequential, 0), 0);
    Klns(60, status);
    close_unit(60);
    ASSERT_EQ(status, 0);

    ASSERT_EQ(kalon2().status, 0) << slurp(dir_ / "err");
    const std::size_t listing = fs::file_size(plan() / "dat0001.003"), form = fs::file_size(plan() / "dat0001.300");
    ASSERT_GT(form, listing + 200);
    ASSERT_GT(listing, fs::file_size(data) + 100);
    const std::string plann = old_files();
    EXPECT_EQ(kalon2_within(listing + 100), 1) << slurp(dir_ / "err");
    EXPECT_NE(slurp(dir_ / "err").find("Die Ergebnisliste oder der Formblattdatensatz der Position WAND NORD konnte nicht "
                                             "geschrieben werden"),
              std::string::npos)
        << slurp(dir_ / "err");
    expect_old_files(plann);
}

}  // namespace

namespace {

// KALON2 started again on the "arbi" of an earlier run after the plan went
// missing or lost the position's record: the position cannot be taken
// over. The run says so and ends as a failure; the old listing and ".300"
// file stay, no plan is made or changed, no lock or file of the run is left.
TEST_F(Kalon2Run, APlanWithoutThePositionEndsTheRunUntouched) {
    ASSERT_EQ(kalon2().status, 0);
    setenv("SKD_SHELL", "terminal", 1);
    setenv("SKD_ROOT", root_.c_str(), 1);
    struct Case {
        const char* what;
        bool missing;  // no PLANN, else one shorter than a record
        const char* says;
    };
    const Case cases[] = {
        {"no PLANN", true, "Kein Projekt vorhanden"},
        {"a PLANN shorter than one record", false, "hat keine Positionen"},
    };
    for (const Case& c : cases) {
        const std::string plann = old_files();
        const std::string left = c.missing ? std::string() : plann.substr(0, 399);
        if (c.missing) {
            fs::remove(plan() / "PLANN");
        } else {
            spit(plan() / "PLANN", left);
        }
        const Ran r = run(fs::path(SKD_BUILD_DIR) / "bin" / "kalon2", {});
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(fs::exists(plan() / "PLANN"), !c.missing) << c.what;
        EXPECT_EQ(slurp(plan() / "PLANN"), left) << c.what;
        spit(plan() / "PLANN", plann);
        expect_old_files(plann, c.what);
    }
    unsetenv("SKD_ROOT");
}

}  // namespace

namespace {

// A drawing file of the listing that cannot be made (its name taken by a
// folder) ends the run in the middle of the listing: the message, a
// failure, the old listing and ".300" file, no mark, and nothing of the run
// left beside them.
TEST_F(Kalon2Run, ADrawingThatCannotBeMadeEndsTheRunUntouched) {
    ASSERT_EQ(kalon2().status, 0);
    const std::string plann = old_files();
    fs::remove(plan() / "dat0001.101");
    fs::create_directory(plan() / "dat0001.101");
    setenv("SKD_SHELL", "terminal", 1);
    const Ran r = kalon2();
    fs::remove(plan() / "dat0001.101");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("dat0001.101"), std::string::npos) << r.err;
    expect_old_files(plann);
}

}  // namespace
