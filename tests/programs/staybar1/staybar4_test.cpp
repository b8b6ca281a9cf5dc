// The calculation run's own steps: the bound loads written into "ARB1.",
// the module started and waited for, and the export of the reactions.
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/loadtransfer/loadbind.h"
#include "framework/loadtransfer/lwerr.h"
#include "platform/qwin/headless_shell.h"
#include "incl/loadbind.h"
#include "platform/trandat/trandat.h"
#include "programs/staybar1/sbtrans.h"
#include "programs/staybar1/staybar4.h"
#include "tests/programs/staybar1/listing_fixture.h"

namespace {

// Puts load bindings into the shared loadbind_area, from which arb1_vor takes them, since that
// call has no argument but its status. The helpers for files and folders come from ListingTest.
class RunTest : public ListingTest {
protected:
    // Position 7's bindings: Myd and Nd as values entered by hand.
    void bind(double myd, double nd) {
        Lwbind(1, 1, 2, 2);
        ASSERT_TRUE(loadbind_area.allocated);
        auto set = [](int32_t j, int32_t k, double v) {
            BindRecord& r = loadbind_area.record[loadbind_area.index(1, j, k)];
            // The reference is negative and differs with j: j = 1 (Myd) gives -2, j = 2 (Nd) gives
            // -3. Factor 1.0 lets the value arrive unscaled.
            r.reference = -1 - j;
            r.factor = 1.0;
            r.fixed_value = v;
        };
        set(1, 2, myd);
        set(2, 1, nd);
        Lwsich(1);
    }
};

// Mydx begins like Myd and must not be taken for it, Nd has no padding, and the line after the
// blank one shows that the copying does not stop at an empty line.
const std::string kArb1 =
    "m        =    3.000\r\nMyd      =    0.000   \r\nMydx     = 7\r\nNd= 0\r\n\r\nnach der Leerzeile= 1\r\n";

std::string many_lines() {
    std::string s;
    for (int i = 0; i < 120; ++i) s += "z" + std::to_string(i) + "= " + std::string(310, 'v') + "\r\n";
    return s;
}

TEST_F(RunTest, BoundLoadsReplaceTheirLinesAndEveryOtherLineStays) {
    bind(12.5, -3.25);
    const std::string rest = many_lines() + "ohne Gleichheitszeichen";
    write("ARB1", kArb1 + rest + "\r\n");
    int32_t status = 9;
    arb1_vor(status);
    EXPECT_EQ(status, 0);
    // A replaced line is written anew: the key padded to nine columns, the equals sign, and the
    // value in nine columns with three decimals. So 12.5 becomes three blanks and 12.500, and Nd
    // gains the padding it lacked. The last line has no equals sign and still keeps its bytes.
    EXPECT_EQ(file("ARB1"), "m        =    3.000\r\nMyd      =   12.500\r\nMydx     = 7\r\nNd       =   -3.250\r\n\r\n"
                            "nach der Leerzeile= 1\r\n" + rest + "\r\n");
}

TEST_F(RunTest, WithoutBindingsTheInputStaysByteForByte) {
    write("ARB1", kArb1);
    int32_t status = 9;
    arb1_vor(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file("ARB1"), kArb1);
}

TEST_F(RunTest, ALoadThatCannotBeWrittenFailsTheRunAndKeepsTheOldFile) {
    // With three decimals 1.0e6 is 1000000.000, eleven characters against the nine of the field.
    // Nd is a good 1.0 in both passes, so the unchanged file also shows that no half of the change
    // gets in.
    for (const double bad : {1.0e6, kLoadNoValue}) {
        bind(bad, 1.0);
        write("ARB1", kArb1);
        int32_t status = 0;
        arb1_vor(status);
        EXPECT_EQ(status, kLoadMissing) << bad;
        EXPECT_EQ(file("ARB1"), kArb1);
    }
    // The last pass leaves kLoadNoValue bound, yet the status is now kInputNotUpdated: the missing
    // file takes precedence over the load that cannot be written.
    std::filesystem::remove(here_ / "ARB1");
    int32_t status = 0;
    arb1_vor(status);
    EXPECT_EQ(status, kInputNotUpdated);
}

class ModrunTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        const auto exe = testfiles::reachable_program(std::string(SKD_BUILD_DIR) + "/bin/modul_sb");
        ::setenv("SKD_PROGRAM_DIR", exe.parent_path().c_str(), 1);
        write("ARB1", crlf({"m= 1", "h= 2.5", "nR= 1", "gm= 1.1", "a= 1:3.0", "w= 1", "Zug= 1",
                            "ZgStb_A= 1:5.0", "Rohr_Str= 1:60.3x4.0,2:60.3x4.0"}));
    }
    // Environment variables belong to the process, not to the test. All three are removed, or the
    // next test in this process would inherit them.
    void TearDown() override {
        ::unsetenv("SKD_PROGRAM_DIR");
        ::unsetenv("SKD_MODUL_SB");
        ::unsetenv("SKD_MODUL_SB_TIMEOUT");
        RunTest::TearDown();
    }
    bool has(const std::string& name) { return std::filesystem::exists(here_ / name); }
};

TEST_F(ModrunTest, WaitsForTheModuleAndSeesEveryWayItFails) {
    struct Case {
        const char* mode;
        const char* timeout;
        int32_t result;
        bool result_file;
    };
    const Case cases[] = {
        {"", "", 0, true},
        {"wait=1", "", 0, true},  // no fixed wait: the module's end
        {"exit3", "", kModuleFailed, false},
        {"hang", "1", kModuleFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A leftover result must not pass for a new one. In the failing cases ARB3 has to be gone
        // afterwards; in the good ones it exists, but without the 999.000.
        write("ARB3", "BeginError\r\nEndError\r\nV1       =  999.000\r\n");  // another run's
        write("ARB3.TMP", "alt\r\n");
        ::setenv("SKD_MODUL_SB", c.mode, 1);
        ::setenv("SKD_MODUL_SB_TIMEOUT", c.timeout, 1);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(Modrun(), c.result);
        // Bounds the hanging case, whose limit is given as 1: the wait has to give up there and
        // not stay with the module.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        EXPECT_EQ(has("ARB3"), c.result_file);
        EXPECT_FALSE(has("ARB3.TMP"));
        if (c.result_file) {
            EXPECT_EQ(file("ARB3").find("999.000"), std::string::npos);
        }
    }
}

TEST_F(ModrunTest, AMissingModuleIsSaidSo) {
    ::setenv("SKD_PROGRAM_DIR", here_.c_str(), 1);
    EXPECT_EQ(Modrun(), kModuleMissing);
}

// The reactions of position 7 as dependants read them back.
std::vector<double> reactions() {
    LoadData d;
    std::vector<double> out;
    if (LoadSerializeData(1, "C:\\PLAN\\dat0007.017", d) != 0) return out;
    // The pairs are load case and reaction: (0,0) is V1, (1,0) is V2 and (1,1) is Vw2, as the
    // first expectation below shows.
    for (const auto& [lc, r] : {std::pair{0, 0}, {1, 0}, {1, 1}}) {
        double v = 0;
        LoadGetReactionValue(0, lc, r, v, d);
        out.push_back(v);
    }
    LoadFreeData(d);
    return out;
}

TEST_F(RunTest, TheExportGivesTheReactionsOrNoValueNeverAZero) {
    write("ARB3", crlf({"V1       =   12.500", "V2       =   13.000", "Vw2      =    1.250"}));
    EXPECT_EQ(Sbtrans(1), 0);
    EXPECT_EQ(reactions(), (std::vector<double>{12.5, 13.0, 1.25}));
    // After a failed calculation: the structure without values.
    EXPECT_EQ(sbtrans_export(1, false), 0);
    // ARB3 still holds good numbers here, so the missing values come from the false flag alone.
    EXPECT_EQ(reactions(), (std::vector<double>{trandat_no_value, trandat_no_value, trandat_no_value}));
    // A reaction that the result lacks or that does not read has no value.
    write("ARB3", crlf({"V1       =   12.500", "Vw2      = abc"}));
    EXPECT_EQ(Sbtrans(1), 0);
    // V2 is absent and Vw2 holds letters. Both lose their value, while V1 is kept and the export
    // still returns 0.
    EXPECT_EQ(reactions(), (std::vector<double>{12.5, trandat_no_value, trandat_no_value}));
    std::filesystem::remove(here_ / "ARB3");
    EXPECT_EQ(Sbtrans(1), 0);
    EXPECT_EQ(reactions(), (std::vector<double>{trandat_no_value, trandat_no_value, trandat_no_value}));
    // Flag 0: the structure into "Arb17" of the current folder.
    EXPECT_EQ(Sbtrans(0), 0);
    EXPECT_TRUE(std::filesystem::exists(here_ / "Arb17"));
}

// A file that cannot be written is one box with its step, and the
// export's failure comes back, so that the run is not marked.
TEST_F(RunTest, AFailedExportIsShownWithItsStepAndComesBack) {
    HeadlessShell shell;
    set_shell(&shell);
    write("ARB3", crlf({"V1       =   12.500"}));
    // The folder does not exist, so writing the file fails; 7 is the step that the next test's
    // table gives for LoadSerializeData.
    set_path_entry(2, "C:\\NICHTDA\\");
    EXPECT_EQ(Sbtrans(1), 7);
    std::vector<std::string> boxes;
    for (const ShellEvent& e : shell.events()) {
        if (e.type == ShellEvent::Type::box) boxes.push_back(e.title + "|" + e.text.substr(0, 9));
    }
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kLwerrCaption) + "|Error \"7\""});
    set_shell(nullptr);
}

// Each Trandat call of the export that fails is one box with its step; the
// step comes back, nothing is written and the data are freed on every path.
TEST_F(RunTest, EachFailedTrandatCallOfTheExportIsShownWithItsStep) {
    HeadlessShell shell;
    set_shell(&shell);
    write("ARB3", crlf({"V1       =   12.500", "V2       =   13.000", "Vw2      =    1.250"}));
    const std::filesystem::path target = drive_.root() / "PLAN" / "dat0007.017";
    std::vector<std::string> calls;
    std::string failing;
    // The hook captures calls and failing by reference. unhook is declared after them and so is
    // destroyed first, which removes the hook while they still exist, even when an ASSERT leaves
    // the test early.
    struct Unhook {
        ~Unhook() { trandat_set_fault_hook({}); }
    } unhook;
    trandat_set_fault_hook([&](std::string_view call) -> int16_t {
        calls.emplace_back(call);
        if (call != failing) return 0;
        failing.clear();  // only its first call fails
        return -1;
    });

    // The calls in their order.
    EXPECT_EQ(Sbtrans(1), 0);
    // failing is still empty and matches no name, so this run is undisturbed. The steps below
    // number the names by first appearance: the second LoadAllocReaction adds none, and
    // LoadSetSupportName is 3.
    EXPECT_EQ(calls, (std::vector<std::string>{"LoadAllocData", "LoadAllocReaction", "LoadAllocReaction",
                                               "LoadSetSupportName", "LoadSetReactionName", "LoadSetReactionValue",
                                               "LoadSetReactionName", "LoadSetReactionValue", "LoadSetReactionName",
                                               "LoadSetReactionValue", "LoadSetLoadName", "LoadSetLoadName",
                                               "LoadSerializeData", "LoadFreeData"}));

    const std::pair<const char*, int32_t> cases[] = {
        {"LoadAllocData", 1},       {"LoadAllocReaction", 2},    {"LoadSetSupportName", 3}, {"LoadSetReactionName", 4},
        {"LoadSetReactionValue", 5}, {"LoadSetLoadName", 6},     {"LoadSerializeData", 7},
    };
    for (const auto& [call, step] : cases) {
        // The undisturbed run has written this file, which would upset the check at the end of the
        // loop.
        std::filesystem::remove(target);
        calls.clear();
        shell.clear_events();
        failing = call;
        EXPECT_EQ(Sbtrans(1), step) << call;
        std::vector<std::string> boxes;
        for (const ShellEvent& e : shell.events()) {
            // Error, a blank and the opening quote take seven characters, so the search from index
            // 7 finds the closing quote. For step 3 that is index 8, and nine characters are kept.
            if (e.type == ShellEvent::Type::box) boxes.push_back(e.text.substr(0, e.text.find('"', 7) + 1));
        }
        EXPECT_EQ(boxes, std::vector<std::string>{"Error \"" + std::to_string(step) + "\""}) << call;
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "LoadFreeData") << call;
        EXPECT_FALSE(std::filesystem::exists(target)) << call;
    }
    set_shell(nullptr);
}

}  // namespace
