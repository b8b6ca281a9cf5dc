// The bracing listing's branches on hand-made results: which blocks it
// prints, where it stops and what it hands back. The bytes of whole
// listings are pinned against the independent renderer elsewhere.
#include <string>
#include <vector>

#include "framework/loadtransfer/loadbind.h"
#include "framework/loadtransfer/lw_outq.h"
#include "framework/project/posstore.h"
#include "platform/win/codepage.h"
#include "tests/programs/staybar1/listing_fixture.h"

namespace {

// The input with some keys' lines replaced ("key= value").
std::vector<std::string> input(const std::vector<std::string>& changes = {}) {
    std::vector<std::string> lines;
    // The base case has m = 2, so a and the ZgStb lists have two entries and Rohr_Str three. The
    // profile name is longer than the listing prints: the plain case finds HEB 200 mit langem but
    // not the N that follows.
    for (const char* l :
         {"m        =    2.000", "zz       =    2.000", "nR       =    1.000", "h        =    2.500",
          "w        =    4.000", "Myd      =    0.000", "Nd       =   50.000", "gm       =    1.100",
          "RMat     =    1.000", "Profil   =    0.000", "Pr.Name  = HEB 200 mit langem Namen", "a        = 1:4.00,2:3.50",
          "Dim      =    0.000", "Zug      =    1.000", "DMat     =    1.000", "ZMat     =    0.000",
          "Rohr_Str = 1:60.3x4.0,2:60.3x4.0,3:76.1x2.9", "ZgStb_A  = 1:5.0,2:4.0", "ZgStb_n  = 1:2,2:3",
          "Datei    =    0.000"}) {
        lines.emplace_back(l);
    }
    return with_changes(lines, changes);
}

// With begin or end false a marker line is left out, which imitates an incomplete result. Feld[2]
// has no line between Feld[1] and Feld[3], a gap with which the listing still ends in status 0.
std::vector<std::string> result(const std::vector<std::string>& errors = {}, bool begin = true, bool end = true) {
    std::vector<std::string> lines;
    if (begin) lines.emplace_back("BeginError");
    lines.insert(lines.end(), errors.begin(), errors.end());
    if (end) lines.emplace_back("EndError");
    for (const char* l : {"qs       =    0.278", "dq       =    0.000", "q2       =    4.278", "V1       =   16.043",
                          "V2       =   17.647", "Vw2      =   16.500", "D[1]= 16.0", "Rohr_NRd[1]= 160.0",
                          "Rohr_Str[1]= 60.3x4.0", "D[2]= 1.0", "Rohr_NRd[2]= 160.0", "Rohr_Str[2]= 60.3x4.0",
                          "D[3]= 15.0", "Rohr_NRd[3]= 120.0", "Rohr_Str[3]= 76.1x2.9",
                          "Feld[1]= 1X2.50,2X1.25", "Feld[3]= 1X2.50", "Z[1]= 20.0", "ZgStb_NRd[1]= 109.0",
                          "ZgStb_A[1]= 5.0", "ZgStb_ANe[1]= 0.9", "Zgstb_n[1]= 1", "Z[2]= 18.0",
                          "ZgStb_NRd[2]= 87.0", "ZgStb_A[2]= 4.0", "ZgStb_ANe[2]= 0.8", "Zgstb_n[2]= 2",
                          "Zg       =   25.000", "wges2    =    1.000", "Fs[1]= 10.0", "Fs[2]= 12.0"}) {
        lines.emplace_back(l);
    }
    return lines;
}

// The listing is in the DOS code page, so the UTF-8 text of the test is converted first; otherwise
// a text with umlauts would not be found.
bool has(const std::string& listing, std::string_view utf8) {
    return listing.find(utf8_to_dos(utf8)) != std::string::npos;
}

TEST_F(ListingTest, TheBranchesOfTheListing) {
    // status is what the listing hands back, 0 when it ran through and 1 when it stopped at an
    // error. In the cases with status 1 the absent texts show that the later sections were not
    // printed.
    struct Case {
        const char* name;
        std::vector<std::string> arb1;
        std::vector<std::string> arb3;
        int32_t status;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The start of a message decides: 50 is a note and the results follow with status 0, while 03
    // or a line without a number ends the listing with status 1. In the built section hw is Pr.h
    // less Pr.t1 and Pr.t2, 200 - 15 - 12 = 173.0. m must be whole and from 1 to 20, so 2.5, 1e9,
    // 21 and -1 are refused. RMat out of range is no error: the material line is left out and the
    // status stays 0.
    const Case cases[] = {
        {"plain", input(), result(), 0,
         {"HEB 200 mit langem", "Werkstoff der Stäbe:  St 52", "St52 ", "St37 ", "60.3x4.0", "ZUGGLIEDER",
          "Durchbiegung", "Nd  =   50.000", "Vw2 =   16.500", "dat0007.101", "dat0007.102"},
         {"dat0007.103", "HEB 200 mit langem N", "Moment", "Gurtbreiten", "Teilung", "FEHLERMELDUNGEN DES RECHENMODULS:\r\n"
                                                                        "     "}},
        {"built section", input({"Profil= 2", "Pr.h= 200", "Pr.t1= 15", "Pr.t2= 12"}), result(), 0,
         {"Gurtbreiten", "hw =  173.0", "Bild: Querschnitt", "dat0007.101", "dat0007.103"}, {"HEB 200", "dat0007.104"}},
        {"tubes chosen", input({"Dim= 2"}), result(), 0,
         {"Teilung", "1X2.50      2X1.25", "Diagonalen vorgegeben, Pfosten bemessen"}, {"Dim "}},
        {"rods counted", input({"Zug= 0"}), result(), 0,
         {"d18.3mm - St52 - M20", "Rundstäbe", "172.20"}, {"A erf"}},
        {"note only", input(), result({"50 w ist 0"}), 0, {"Hinweis: Die Windlast w ist 0", "V1  ="}, {}},
        {"error and note", input(), result({"03 Diagonale", "50 w ist 0"}), 1,
         {"Diagonale ist überlastet", "Hinweis: Die Windlast", "\\  23   2   1 "}, {"V1  =", "ZUGGLIEDER"}},
        {"unnumbered line", input(), result({"Modul: Speicherfehler"}), 1, {"Modul: Speicherfehler"}, {"V1  ="}},
        {"number without a block", input(), result({"77 unbekannt", "00 null"}), 1,
         {"77 unbekannt", "00 null"}, {"V1  ="}},
        {"no EndError", input(), result({"03 x"}, true, false), 1, {"ist unvollständig"}, {"V1  ="}},
        {"no BeginError", input(), result({}, false, true), 1, {"ist unvollständig"}, {"V1  ="}},
        {"m not whole", input({"m= 2.5"}), result(), 1, {"ganze Zahl von 1 bis 20", "m  =     2"}, {"Feld       a"}},
        {"m too large", input({"m= 1e9"}), result(), 1, {"ganze Zahl von 1 bis 20"}, {"Feld       a"}},
        {"m of 21", input({"m= 21"}), result(), 1, {"ganze Zahl von 1 bis 20"}, {"Feld       a"}},
        {"m of -1", input({"m= -1"}), result(), 1, {"ganze Zahl von 1 bis 20"}, {"Feld       a"}},
        {"material out of range", input({"RMat= 99999.0"}), result(), 0, {"gamma M =   1.10"}, {"Werkstoff der"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t status = 0;
        const std::string out = list(c.arb1, c.arb3, status);
        EXPECT_EQ(status, c.status);
        for (const std::string& p : c.present) EXPECT_TRUE(has(out, p)) << p;
        for (const std::string& a : c.absent) EXPECT_FALSE(has(out, a)) << a;
        // Only an error number without a block asks for a mask that is not there.
        EXPECT_EQ(missing_masks_, std::string(c.name) == "number without a block" ? 1 : 0);
        // The count is kept in the fixture, so it has to start afresh for the next case.
        missing_masks_ = 0;
    }
}

TEST_F(ListingTest, AMissingResultIsOurOwnBlockAndTheListingEnds) {
    // This form of list() is given no lines and works on the files in the folder, so the input is
    // written and the result removed beforehand.
    write("ARB1", crlf(input()));
    std::filesystem::remove(here_ / "ARB3");
    int32_t status = 0;
    const std::string out = list(status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(out, "93  Das Ergebnis \"ARB3.\" fehlt"));
    EXPECT_FALSE(has(out, "V1  ="));
    // Without its input the listing says so and ends; the program goes on.
    std::filesystem::remove(here_ / "ARB1");
    const std::string none = list(status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(none, "96  Die Eingabedatei \"ARB1.\" fehlt"));
    EXPECT_FALSE(has(none, "Werkstoff"));
}

TEST_F(ListingTest, TheModulesTextFileIsCopiedAndItsAbsenceSaid) {
    // Both lines come out 80 characters wide: Zeile eins has 10 and gets 70 blanks, and the 90
    // letters x are cut to 80.
    write("ARB3.TMP", "Zeile eins\r\n" + std::string(90, 'x') + "\r\n");
    int32_t status = 0;
    std::string out = list(input({"Datei= 1"}), result(), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("\\   2   0   1 \r\n\\   1   0   1 \r\nZeile eins" + std::string(70, ' ') + "\r\n" +
                           std::string(80, 'x') + "\r\n"),
              std::string::npos);
    std::filesystem::remove(here_ / "ARB3.TMP");
    out = list(input({"Datei= 1"}), result(), status);
    EXPECT_EQ(status, 0);  // the results stand
    EXPECT_TRUE(has(out, "ARB3.TMP\" des Rechenmoduls fehlt"));
    // After a calculation error the text file follows the error section.
    write("ARB3.TMP", "Zeile eins\r\n");
    // Message 02 gives the status 1, and the text file is still copied, unlike the results, which
    // an error suppresses in the table of branches.
    out = list(input({"Datei= 1"}), result({"02 Pfosten"}), status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("Zeile eins"), std::string::npos);
}

TEST_F(ListingTest, BatchModeFiveListsTheInputAndTheSystemOnly) {
    // The mode reaches the listing through the shared compos, so it has to be set before list()
    // runs.
    compos.batch_mode = 5;
    std::filesystem::remove(here_ / "ARB3");
    // Starts at 7 so that the 0 below must come from list().
    int32_t status = 7;
    const std::string out = list(input(), {}, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(has(out, "Nd  =   50.000"));
    EXPECT_TRUE(has(out, "\\  25   0  11dat0007.1"));
    EXPECT_FALSE(has(out, "FEHLERMELDUNGEN"));
    // dat0007.017 is the file that takes the exported reactions. Mode 5 leaves it unwritten, so
    // nothing is offered to dependants from a run that lists no results.
    EXPECT_FALSE(std::filesystem::exists(drive_.root() / "PLAN" / "dat0007.017"));
}

}  // namespace

namespace {

// The keyword files stay on units 1 and 3 while the listing runs: the
// routines it calls in between (the description block, the taken-over
// loads) use units of their own, the export's reopening of "ARB3." leaves
// the listing's own close harmless, and both units are closed at its end.
TEST_F(ListingTest, TheKeywordFilesKeepTheirUnits) {
    write("ARB1", crlf(input()));
    write("ARB3", crlf(result()));
    int32_t flag = 0;
    Arb1_io(flag);
    Arb3_io(flag);
    // The addresses are kept for the comparison below: a routine that closed unit 1 or 3, or took
    // it for a file of its own, would leave another entry or none.
    RecordFile* const one = find_unit(1);
    RecordFile* const three = find_unit(3);
    // The list unit is named in the shared comdru and opened before the calls below, so that
    // whatever they print has a place to go.
    comdru.list_unit = unit_list;
    ASSERT_EQ(open_unit(unit_list, here_ / "liste", OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0), 0);
    int32_t io = 0, count = 0;
    Potxa(io, 0, 0, 0, "");
    Lwbind(1, 1, 2, 2);
    lw_outq(count, 1);
    Lwakt();
    EXPECT_EQ(find_unit(1), one);
    EXPECT_EQ(find_unit(3), three);
    close_unit(unit_list);
    int32_t status = 0;
    // Now a whole listing runs over the same two files, to show that it releases both units when
    // it ends.
    list(status);
    EXPECT_EQ(status, 0);
    // A null pointer means that the unit is closed. A unit left open would stay occupied for
    // whatever runs next.
    EXPECT_EQ(find_unit(1), nullptr);
    EXPECT_EQ(find_unit(3), nullptr);
}

}  // namespace
