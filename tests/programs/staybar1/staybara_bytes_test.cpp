// Whole listings byte for byte against staybara_reference.py, which renders
// them from the installed mask file and the two keyword files on its own.
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/programs/staybar1/listing_fixture.h"

namespace {

const std::filesystem::path kReference =
    std::filesystem::path(SKD_FIXTURES).parent_path() / "programs" / "staybar1" / "staybara_reference.py";

// Runs the script on the files in the given folder and returns what it prints on standard output.
// If it exits with an error, the output gets a prefix that no listing body has, so the comparison
// fails with the text in view.
std::string run_reference(const std::filesystem::path& here) {
    const std::string cmd = "python3 '" + kReference.string() + "' '" + (here / "STAYBARA.MSK").string() + "' '" +
                            (here / "ARB1").string() + "' '" + (here / "ARB3").string() + "' '" +
                            (here / "ARB3.TMP").string() + "' 101 7";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        if (::pclose(p) != 0) out = "reference failed: " + out;
    }
    return out;
}

// From the blank line in front of the first section title on (before it:
// the position description, whose heading is a title record too).
std::string body(const std::string& listing) {
    const std::size_t heading = listing.find("\\  30   0");
    // Searching from heading + 1 passes over the first title. Stepping back three characters takes
    // in the blank line, and p < 3 guards the unsigned subtraction. Without a second title the
    // result is empty, which the test treats as a failure.
    const std::size_t p = heading == std::string::npos ? heading : listing.find("\\  30   0", heading + 1);
    return p == std::string::npos || p < 3 ? std::string() : listing.substr(p - 3);
}

std::vector<std::string> input(std::vector<std::string> changes) {
    // The lists fit m = 3: three entries in a, ZgStb_A and ZgStb_n, four in Rohr_Str. Keep them in
    // step when m changes.
    std::vector<std::string> lines = {
        "m        =    3.000", "zz       =    2.000", "nR       =    2.000", "h        =    3.500",
        "w        =    4.200", "Myd      =   -1.500", "Nd       =   50.000", "gm       =    1.100",
        "RMat     =    0.000", "Profil   =    0.000", "Pr.Name  = QRO 100x100x5 St37-2 geschweisst",
        "Pr.b1    =  200.000", "Pr.b2    =  180.000", "Pr.t1    =   15.000", "Pr.t2    =   12.000",
        "Pr.s     =    9.000", "Pr.h     =  200.000", "a        = 1:4.00,2:3.50,3:0.25", "Dim      =    0.000",
        "Zug      =    1.000", "DMat     =    0.000", "ZMat     =    1.000",
        "Rohr_Str = 1:60.3x4.0,2:60.3x4.0,3:76.1x2.9,4:88.9x3.2", "ZgStb_A  = 1:5.0,2:4.5,3:0.5",
        "ZgStb_n  = 1:2,2:3,3:1", "Datei    =    0.000"};
    return with_changes(lines, changes);
}

std::vector<std::string> result(std::vector<std::string> errors, std::vector<std::string> drop = {}) {
    std::vector<std::string> lines{"BeginError"};
    lines.insert(lines.end(), errors.begin(), errors.end());
    lines.emplace_back("EndError");
    // The values vary in sign and decimals (143.1, 152.345, 0.05), Feld[3] has seven entries and
    // Feld[4] a long first name, which brings number formats and column widths into the
    // comparison.
    for (const char* l :
         {"qs       =    0.476", "dq       =   -0.004", "q2       =    2.336", "V1       =    9.052",
          "V2       =    9.957", "Vw2      =    8.085", "D[1]= 9.052", "Rohr_NRd[1]= 152.345",
          "Rohr_Str[1]= 60.3x4.0", "D[2]= -0.292", "Rohr_NRd[2]= 152.345", "Rohr_Str[2]= 60.3x4.0",
          "D[3]= 8.466", "Rohr_NRd[3]= 143.1", "Rohr_Str[3]= 76.1x2.9", "D[4]= 9.052",
          "Rohr_NRd[4]= 190.0", "Rohr_Str[4]= 88.9x3.2", "Feld[1]= 1X1.17,1X1.17,1X1.17",
          "Feld[2]= 2X1.75", "Feld[3]= 1X1,2X2,3X3,4X4,5X5,6X6,7X7", "Feld[4]= abcdefghijklmnopqX1,1X2",
          "Z[1]= 10.123", "ZgStb_NRd[1]= 109.091", "ZgStb_A[1]= 5.000", "ZgStb_ANe[1]= 1.487",
          "Zgstb_n[1]= 2", "Z[2]= 0.000", "ZgStb_NRd[2]= 98.2", "ZgStb_A[2]= 4.500", "ZgStb_ANe[2]= 0.000",
          "Zgstb_n[2]= 3", "Z[3]= 1234.5", "ZgStb_NRd[3]= 10.9", "ZgStb_A[3]= 0.500", "ZgStb_ANe[3]= 99.9",
          "Zgstb_n[3]= 1", "Zg       =   26.667", "wges2    =    2.751", "Fs[1]= 17.200", "Fs[2]= -30.960",
          "Fs[3]= 0.05"}) {
        bool dropped = false;
        // rfind(d, 0) == 0 holds for a line that begins with d. Thus V2 drops its own line and
        // leaves Vw2, and D[2] leaves Rohr_NRd[2].
        for (const std::string& d : drop) dropped = dropped || std::string(l).rfind(d, 0) == 0;
        if (!dropped) lines.emplace_back(l);
    }
    return lines;
}

TEST_F(ListingTest, EveryBranchMatchesTheIndependentRenderer) {
    struct Case {
        const char* name;
        std::vector<std::string> arb1;
        std::vector<std::string> arb3;
        bool text_file;
    };
    // Datei= 1 in the input asks for the module's text file, and text_file says whether it exists.
    // The last two cases differ in that flag alone.
    const Case cases[] = {
        {"named profile, tubes and rods given", input({}), result({}), false},
        {"built section", input({"Profil= 2"}), result({}), false},
        {"rods chosen", input({"Dim= 1", "DMat= 1", "RMat= 1"}), result({}), false},
        {"tubes chosen", input({"Dim= 2", "Myd= 0"}), result({}), false},
        {"rods counted", input({"Zug= 0"}), result({}), false},
        {"rods counted, tubes chosen", input({"Zug= 0", "Dim= 2"}), result({}), false},
        {"error 3 and note 50", input({"Datei= 1"}), result({"03 Diagonale", "", "50 w = 0"}), true},
        {"note 50 alone", input({}), result({"50 w = 0"}), false},
        {"a line without a number", input({}), result({"Modul: Speicher voll"}), false},
        {"missing keys", input({"Dim= 2"}), result({}, {"V2", "D[2]", "Feld[2]", "Fs[3]", "Z[1]"}), false},
        {"text file", input({"Datei= 1"}), result({}), true},
        {"text file missing", input({"Datei= 1"}), result({}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the text file of an earlier case would remain, and the case with the
        // missing file comes right after one that has it.
        std::filesystem::remove(here_ / "ARB3.TMP");
        if (c.text_file) {
            // The byte 84 hex is the letter ä in the DOS code page. The literal is split after it
            // because f is a hex digit and would be read as part of the escape.
            write("ARB3.TMP", "Ersatzmodul: Fachwerk mit 3 Feldern\r\nAuflagerkr\x84" "fte in kN\r\n");
        }
        int32_t status = 0;
        const std::string listing = body(list(c.arb1, c.arb3, status));
        // Two empty texts would compare equal, so an empty body has to fail here.
        ASSERT_FALSE(listing.empty());
        // The script reads the input and result from the folder, so it has to run after list() and
        // before the next case changes them.
        EXPECT_EQ(listing, run_reference(here_));
    }
}

}  // namespace
