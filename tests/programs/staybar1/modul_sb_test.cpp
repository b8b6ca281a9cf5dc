// The calculation module's stand-in, run as the program it is, its result
// read back through the keyword-file readers.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/programs/staybar1/keyfile_fixture.h"

namespace {

// Each test goes through the same steps: input() writes ARB1 to the root of the scratch drive,
// run() starts the built program there as a child process, and ARB3 is then read back through the
// Arb3 readers or as raw bytes. The two sides share nothing but these files and the environment
// variable set by run().
class ModulSb : public KeyFileTest {
protected:
    // The input of a three-field truss; extra lines go in front, so that
    // they win over the same keys below.
    void input(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> lines = extra;
        for (const char* l : {"m        =    3.000", "zz       =    2.000", "nR       =    1.000",
                              "h        =    2.500", "w        =    4.000", "Myd      =   10.000",
                              "Nd       =   50.000", "gm       =    1.100", "a        = 1:4.00,2:4.00,3:4.00",
                              "Dim      =    0.000", "Zug      =    1.000", "DMat     =    0.000",
                              "ZMat     =    0.000", "ZgStb_A  = 1:5.0,2:5.0,3:5.0",
                              "Rohr_Str = 1:RO 60.3x4.0,2:RO 60.3x4.0,3:RO 60.3x4.0,4:RO 60.3x4.0"}) {
            lines.emplace_back(l);
        }
        write("ARB1", crlf(lines));
    }
    // The shell changes to the scratch root first, because the program looks for ARB1 and leaves
    // ARB3 in its current folder. The mode reaches it as SKD_MODUL_SB, empty for an ordinary run.
    // A result of -1 means that the shell did not exit normally, so no expected status can match
    // it.
    int run(const std::string& mode = "") {
        const std::string exe = testfiles::reachable_program(std::string(SKD_BUILD_DIR) + "/bin/modul_sb").string();
        const std::string cmd = "cd '" + drive_.root().string() + "' && SKD_MODUL_SB='" + mode + "' '" + exe + "'";
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    bool has(const std::string& name) { return std::filesystem::exists(drive_.root() / name); }
    // The error numbers between "BeginError" and "EndError".
    std::vector<std::string> errors() {
        int32_t flag = 0, st = 0;
        Arb3_io(flag);
        Arb3les(10, "BeginError", st);
        std::vector<std::string> out;
        // The bound of ten ends the loop even when "EndError" is missing; the list then holds ten
        // entries and no expected list matches.
        for (int i = 0; i < 10; ++i) {
            const std::string l = Arb3les(1, " ", st).trimmed();
            if (l == "EndError") break;
            out.push_back(l.substr(0, 2));
        }
        // Closed again so that the next case can have ARB3 written anew and opened from its start.
        Arb3clo(flag);
        return out;
    }
};

TEST_F(ModulSb, WritesTheReactionsOfItsRuleAndTheKeysOfTheListing) {
    input();
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(errors().empty());
    int32_t flag = 0, st = 0;
    Arb3_io(flag);
    // L = 12, qs = 2*50/360, dq = 2*10/(360*2.5), q2 = 4 + qs + dq.
    const double q2 = 4 + 100.0 / 360 + 20.0 / 900;
    // With the input above q2 = 4 + 0.2778 + 0.0222 = 4.3, so V1 = 25.8, V2 = 28.38 and Vw2 =
    // 26.4.
    EXPECT_NEAR(Arb3rea(2, "q2", st), q2, 0.001);
    EXPECT_NEAR(Arb3rea(2, "V1", st), q2 * 6, 0.001);
    EXPECT_NEAR(Arb3rea(2, "V2", st), q2 * 6.6, 0.001);
    EXPECT_NEAR(Arb3rea(3, "Vw2", st), 1.1 * 4 * 12 / 2, 0.001);
    EXPECT_NEAR(Arb3rin(1, "D", 2, st), q2 * 2, 0.001);
    EXPECT_NEAR(Arb3rin(1, "Z", 1, st), q2 * 4 * std::sqrt(16 + 6.25) / 2.5, 0.001);
    // 36 - 18 is 6*6 - 6*6/2, the midspan moment q2*L*L/8 for L = 12; divided by h = 2.5 this
    // gives 30.96.
    EXPECT_NEAR(Arb3rin(2, "Fs", 2, st), (q2 * 36 - q2 * 18) / 2.5, 0.001);
    for (const char* key : {"Rohr_NRd", "ZgStb_NRd", "ZgStb_A", "ZgStb_ANe", "Zgstb_n"}) {
        // Preset to a failure, so that a 0 afterwards must come from the reader having found the
        // key.
        st = -1;
        Arb3rin(static_cast<int32_t>(std::string(key).size()), key, 1, st);
        EXPECT_EQ(st, 0) << key;
    }
    EXPECT_EQ(Arb3idx(8, "Rohr_Str", 4, st).trimmed(), "RO 60.3x4.0");
    EXPECT_FALSE(has("ARB3.TMP"));
    EXPECT_FALSE(has("ARB3.$$$"));
}

TEST_F(ModulSb, ReportsItsErrorsAsNumberedLines) {
    struct Case {
        std::vector<std::string> extra;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {{"m= 0"}, {"01"}},
        {{"m= 2.5"}, {"01"}},
        {{"h= -1"}, {"01"}},
        {{"a= 1:4,2:0,3:4"}, {"01"}},
        {{"nR= 0.5"}, {"01"}},
        {{"w= 0"}, {"50"}},
        {{"Rohr_Str= 1:RO 20x1,2:RO 20x1,3:RO 20x1,4:RO 20x1"}, {"02"}},
        {{"ZgStb_A= 1:0.1,2:0.1,3:0.1"}, {"03"}},
        {{"Dim= 2", "w= 900"}, {"03", "04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.front());
        input(c.extra);
        // Input errors show only in ARB3; the exit status stays 0.
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(errors(), c.errors);
    }
}

TEST_F(ModulSb, TubesChosenByTheForceAndTheFieldDivision) {
    input({"Dim= 2", "h= 7.5"});
    ASSERT_EQ(run(), 0);
    int32_t flag = 0, st = 0;
    Arb3_io(flag);
    EXPECT_EQ(Arb3idx(8, "Rohr_Str", 1, st).trimmed(), "33.7x2.6");
    // The height 7.5 is split into three parts of 2.50.
    EXPECT_EQ(Arb3idx(4, "Feld", 2, st).trimmed(), "1X2.50,1X2.50,1X2.50");
}

TEST_F(ModulSb, WritesItsTextFileInTheDosCodePage) {
    input({"Datei= 1"});
    ASSERT_EQ(run(), 0);
    const std::string text = file("ARB3.TMP");
    ASSERT_FALSE(text.empty());
    // The literal is split after \x84 because the "f" that follows would otherwise be read as
    // another hex digit.
    EXPECT_NE(text.find("Auflagerkr\x84" "fte"), std::string::npos);
    std::size_t from = 0;
    for (std::size_t crlf_at; (crlf_at = text.find("\r\n", from)) != std::string::npos; from = crlf_at + 2) {
        EXPECT_LE(crlf_at - from, 80U);
    }
    // Holds only if the text ends with CR LF, with no unfinished line behind it.
    EXPECT_EQ(from, text.size());
}

TEST_F(ModulSb, TheSwitchesOfTheTests) {
    input();
    EXPECT_EQ(run("exit3"), 3);
    // This must come before the other runs, since they leave an ARB3 behind.
    EXPECT_FALSE(has("ARB3"));
    EXPECT_EQ(run("noend"), 0);
    EXPECT_EQ(file("ARB3").find("EndError"), std::string::npos);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(run("wait=1"), 0);
    // Only a lower limit is checked, so a slow machine cannot fail it.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_NE(file("ARB3").find("EndError"), std::string::npos);
    std::filesystem::remove(drive_.root() / "ARB1");
    EXPECT_EQ(run(), 2);
}

}  // namespace
