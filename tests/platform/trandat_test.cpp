/*
 * Exercises the exchange of reactions between calculation programs through files addressed by DOS
 * paths. A LoadData object is filled, written with mode 0 and read back with mode 1, while the
 * bind table has no handle: it is process-wide state that InitBindData opens, the Set and Get
 * calls work on and LoadBindFree drops. CheckTree then relies on the plan, bind and export files
 * the other calls leave on disk. Negative results are error statuses; zero or a positive number is
 * success, often a text length. The fixture gives each test its own temporary drive C.
 */
#include "platform/trandat/trandat.h"
#include "platform/win/dospath.h"

#include <gtest/gtest.h>

#include "platform/fsys_faults.h"

#include "support/files.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using testfiles::slurp;
using testfiles::spit;

// Sets access and modification time alike, to a whole second. The ASSERT leaves just this helper,
// so after a failure the calling test runs on with the old time.
void set_mtime(const fs::path& p, time_t when) {
    const timespec t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
}

// Maps drive C to a fresh temporary folder. The drive map and the bind table outlive a single
// test, so both are reset around each one; otherwise a test would see the files or the table of
// the one before.
class TrandatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/skd_trandat_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        dos_clear_drives();
        dos_set_drive('C', root);
        dos_set_current('C');
        // The folders are upper case on disk, while some tests spell the same path in lower case;
        // those calls pass only if the path lookup ignores case.
        d1 = root / "SKELDAU" / "W7" / "D1";
        fs::create_directories(d1);
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave its bind table loaded, so it is freed
        // here as well.
        LoadBindFree();
        dos_clear_drives();
        // With an error_code, remove_all reports a failure through it instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The reactions that the bracing program exports.
    static void fill_export(LoadData& h, bool values) {
        // One support with two load cases: load case 0 gets one reaction, load case 1 gets two.
        // These counts fix which indexes are valid later, so a change here also changes the
        // expectations in IndexesAreChecked.
        ASSERT_EQ(LoadAllocData(1, 1, 2, h), 0);
        ASSERT_EQ(LoadAllocReaction(0, 0, 1, h), 0);
        ASSERT_EQ(LoadAllocReaction(0, 1, 2, h), 0);
        ASSERT_EQ(LoadSetSupportName(0, "Auflagerkraft", h), 0);
        ASSERT_EQ(LoadSetReactionName(0, 0, 0, 2, "V", h), 0);
        ASSERT_EQ(LoadSetReactionName(0, 1, 0, 2, "V", h), 0);
        ASSERT_EQ(LoadSetReactionName(0, 1, 1, 2, "Vw", h), 0);
        if (values) {
            ASSERT_EQ(LoadSetReactionValue(0, 0, 0, 12.5, h), 0);
            ASSERT_EQ(LoadSetReactionValue(0, 1, 0, 13.0, h), 0);
            // 1.2f widened to double is about 1.2000000477, not 1.2. The round trip compares for
            // equality, so the file has to keep the full double.
            ASSERT_EQ(LoadSetReactionValue(0, 1, 1, static_cast<double>(1.2f), h), 0);
        }
        ASSERT_EQ(LoadSetLoadName(0, "1 - I.Ordnung", h), 0);
        // The view is 18 bytes long: 14 of text, a NUL and "xyz". The name reads back with length
        // 14, so the text ends at the NUL even when the view goes on.
        ASSERT_EQ(LoadSetLoadName(1, std::string_view("2 - II.Ordnung\0xyz", 18), h), 0);
    }

    // A plan file "PLANN" in the folder holding a record for each of the
    // numbers.
    static void plan(const fs::path& folder, std::initializer_list<int32_t> numbers) {
        // Records are 400 bytes and numbered from 1, so the largest number sets the file size and
        // the list must not be empty. For {3, 5} the file has 2000 bytes, and the name of record 5
        // starts at 4 * 400 + 345 = 1945. Numbers not listed stay blank records. The digit is
        // taken modulo 10 to keep the name at four bytes.
        std::string plann(static_cast<std::size_t>(std::max(numbers)) * 400, ' ');
        for (const int32_t n : numbers) plann.replace(static_cast<std::size_t>(n - 1) * 400 + 345, 4, "POS" + std::to_string(n % 10));
        spit(folder / "PLANN", plann);
    }
    fs::path root, d1;
    static constexpr const char* f017 = "C:\\SKELDAU\\W7\\D1\\dat0003.017";
};

TEST_F(TrandatTest, ReactionsRoundTripThroughFile) {
    LoadData h;
    fill_export(h, true);
    // Eight bytes chosen to clash with the text format: '%' starts an escape, '=' precedes a text
    // and a newline ends a line. The rest are a blank, a control byte and bytes above ASCII.
    const std::string odd("A%=\n \x8e\x01\xff", 8);
    ASSERT_EQ(LoadSetSupportName(0, odd, h), 0);
    ASSERT_EQ(LoadSerializeData(0, f017, h), 0);
    LoadFreeData(h);
    EXPECT_FALSE(h.holds_data());

    LoadData in;
    // Spelt in another case than the path written to, yet it must open the same file.
    ASSERT_EQ(LoadSerializeData(1, "c:\\skeldau\\w7\\d1\\DAT0003.017", in), 0);
    ASSERT_TRUE(in.holds_data());
    double v = 0;
    EXPECT_EQ(LoadGetReactionValue(0, 0, 0, v, in), 0);
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(LoadGetReactionValue(0, 1, 0, v, in), 0);
    EXPECT_EQ(v, 13.0);
    EXPECT_EQ(LoadGetReactionValue(0, 1, 1, v, in), 0);
    EXPECT_EQ(v, static_cast<double>(1.2f));

    // Room for 16 characters and the NUL; the cut name further down fills it exactly.
    char buf[17];
    EXPECT_EQ(LoadGetSupportName(0, buf, in), 8);
    // Compared by length, because the name holds a newline and control bytes and is to match byte
    // for byte.
    EXPECT_EQ(std::string(buf, 8), odd);
    EXPECT_EQ(LoadGetLoadName(1, buf, in), 14);
    EXPECT_STREQ(buf, "2 - II.Ordnung");
    int32_t kind = 0;
    EXPECT_EQ(LoadGetReactionName(0, 1, 1, kind, buf, in), 2);
    EXPECT_STREQ(buf, "Vw");
    EXPECT_EQ(kind, 2);

    // Long names are cut to the buffer, NUL-terminated.
    ASSERT_EQ(LoadSetLoadName(0, "Eigengewicht und Verkehrslast", in), 0);
    EXPECT_EQ(LoadGetLoadName(0, buf, in), 16);
    EXPECT_STREQ(buf, "Eigengewicht und");
    LoadFreeData(in);

    // Created without values: the reactions read back as "no value".
    fill_export(h, false);
    // A path without the .017 extension, directly in the drive's root, is accepted as well.
    ASSERT_EQ(LoadSerializeData(0, "C:\\Arb17", h), 0);
    ASSERT_EQ(LoadSerializeData(1, "C:\\ARB17", in), 0);
    EXPECT_EQ(LoadGetReactionValue(0, 1, 1, v, in), 0);
    EXPECT_EQ(v, trandat_no_value);
}

TEST_F(TrandatTest, IndexesAreChecked) {
    LoadData h;
    fill_export(h, true);
    double v = 0;
    int32_t kind = 0;
    char buf[17];
    struct Case {
        int32_t s, l, r;
    };
    // Each entry breaks one index. {0, 0, 1} and {0, 1, 2} are one past the end for their own load
    // case, since load case 0 has one reaction and load case 1 has two; a check against a common
    // maximum would let the first through.
    const Case cases[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 0, 1}, {0, 1, 2}, {0, 0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(LoadSetReactionValue(c.s, c.l, c.r, 1.0, h), -2);
        EXPECT_EQ(LoadGetReactionValue(c.s, c.l, c.r, v, h), -2);
        EXPECT_EQ(LoadSetReactionName(c.s, c.l, c.r, 1, "x", h), -2);
        EXPECT_EQ(LoadGetReactionName(c.s, c.l, c.r, kind, buf, h), -2);
    }
    EXPECT_EQ(LoadAllocReaction(1, 0, 1, h), -2);
    EXPECT_EQ(LoadAllocReaction(0, 0, -1, h), -2);
    EXPECT_EQ(LoadSetSupportName(1, "x", h), -2);
    EXPECT_EQ(LoadGetSupportName(-1, buf, h), -2);
    EXPECT_EQ(LoadSetLoadName(2, "x", h), -2);
    EXPECT_EQ(LoadGetLoadName(2, buf, h), -2);
    EXPECT_EQ(LoadSerializeData(2, f017, h), -2);
    EXPECT_EQ(LoadAllocData(0, 0, 1, h), -2);
    // Too many load cases has its own status, -1, apart from the -2 for bad arguments.
    EXPECT_EQ(LoadAllocData(0, 1, trandat_max_load_cases + 1, h), -1);
    // An object without data has no valid index, not even 0, and writing it is refused with the
    // same -2.
    LoadData empty;
    EXPECT_EQ(LoadGetReactionValue(0, 0, 0, v, empty), -2);
    EXPECT_EQ(LoadSerializeData(0, f017, empty), -2);
}

TEST_F(TrandatTest, DamagedReactionFilesGiveStatusAndEmptyObject) {
    LoadData h;
    fill_export(h, true);
    ASSERT_EQ(LoadSerializeData(0, f017, h), 0);
    const std::string good = slurp(d1 / "dat0003.017");
    // The loop below goes up to a file that ends in "en". The cut right after "end", which lacks
    // nothing but the newline, is not tried.
    const std::size_t end_at = good.rfind("end\n");
    ASSERT_NE(end_at, std::string::npos);

    // Every cut before the end line is a truncated file.
    for (std::size_t n = 0; n < end_at + 3; ++n) {
        spit(d1 / "dat0003.017", good.substr(0, n));
        EXPECT_EQ(LoadSerializeData(1, f017, h), -3) << n;
        // On the first pass h still holds the exported data, so this also shows that a failed read
        // clears what was there before.
        EXPECT_FALSE(h.holds_data());
    }
    // Each text breaks one rule, in this order: version, header, a zero count, an excessive count,
    // a support index out of range, a reaction before its "reactions" line, a reaction index out
    // of range, a repeated "reactions" line, a value that is no number, a bad escape, a cut
    // escape, a name without '=', and text after the end line.
    const std::string damaged[] = {
        "SKDLOAD 2\ndata 1 1 1\nend\n",
        "TRANDAT\n",
        "SKDLOAD 1\ndata 1 0 1\nend\n",
        "SKDLOAD 1\ndata 1 99999 1\nend\n",
        "SKDLOAD 1\ndata 1 1 1\nsupport 1 =x\nend\n",
        "SKDLOAD 1\ndata 1 1 1\nreaction 0 0 0 2 1 1.5 =V\nend\n",
        "SKDLOAD 1\ndata 1 1 1\nreactions 0 0 1\nreaction 0 0 1 2 1 1.5 =V\nend\n",
        "SKDLOAD 1\ndata 1 1 1\nreactions 0 0 1\nreactions 0 0 1\nend\n",
        "SKDLOAD 1\ndata 1 1 1\nreactions 0 0 1\nreaction 0 0 0 2 1 abc =V\nend\n",
        "SKDLOAD 1\ndata 1 1 1\nload 0 =%G1\nend\n",
        "SKDLOAD 1\ndata 1 1 1\nload 0 =ab%4\nend\n",
        "SKDLOAD 1\ndata 1 1 1\nload 0 x\nend\n",
        "SKDLOAD 1\ndata 1 1 1\nend\nmore\n",
    };
    for (const auto& d : damaged) {
        spit(d1 / "dat0003.017", d);
        EXPECT_EQ(LoadSerializeData(1, f017, h), -3) << d;
        EXPECT_FALSE(h.holds_data());
    }
    // -4 stands for a file that cannot be opened, as opposed to -3 for one whose content is wrong:
    // here a missing file and a drive that is not mapped.
    EXPECT_EQ(LoadSerializeData(1, "C:\\SKELDAU\\W7\\D1\\dat0004.017", h), -4);
    EXPECT_EQ(LoadSerializeData(1, "Q:\\dat0004.017", h), -4);
    // The failed reads left h empty. Without refilling it the write would give -2 for the missing
    // data and never reach the missing folder.
    fill_export(h, true);
    EXPECT_EQ(LoadSerializeData(0, "C:\\SKELDAU\\W8\\D1\\dat0003.017", h), -4);
}

TEST_F(TrandatTest, BindTableRoundTripAndChecks) {
    const char* f016 = "C:\\SKELDAU\\W7\\D1\\dat0005.016";
    int32_t count = 2;
    // Mode 0 starts a table of the given size; mode 1, used further down, reads the file and
    // returns the size in count. The name given here is also the one LoadBindSerializeData works
    // on, as that call takes none.
    ASSERT_EQ(InitBindData(f016, 0, count), 0);
    BindRecord r;
    r.support = 2;
    r.load_case = 1;
    r.reaction = 3;
    r.reference = 17;
    r.src_support = 0;
    r.src_load_case = 1;
    r.src_reaction = 1;
    // The spare fields get non-zero values so that the memcmp below notices if the file drops
    // them.
    r.spare = -9;
    r.factor = 1.5;
    r.fixed_value = 0.1;
    r.spare_bytes[15] = 0xAB;
    ASSERT_EQ(SetIBindStructData(0, r), 0);
    ASSERT_EQ(SetIPathName(0, "C:\\SKELDAU\\W7\\D1\\dat0003.016"), 0);
    BindRecord fixed;
    fixed.reference = -7;
    fixed.factor = 1.5;
    fixed.fixed_value = 10.0;
    ASSERT_EQ(SetIBindStructData(1, fixed), 0);
    // A path that starts with a NUL counts as empty, whatever follows it; it reads back with
    // length 0.
    ASSERT_EQ(SetIPathName(1, std::string_view("\0   ", 4)), 0);
    EXPECT_EQ(SetIBindStructData(2, r), -2);
    EXPECT_EQ(SetIPathName(-1, "x"), -2);
    ASSERT_EQ(LoadBindSerializeData(0), 0);
    // Dropping the table makes sure that the values checked below come from the file.
    ASSERT_EQ(LoadBindFree(), 0);

    count = 0;
    ASSERT_EQ(InitBindData(f016, 1, count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(LoadBindSerializeData(1), 0);
    BindRecord back;
    ASSERT_EQ(GetIBindStructData(0, back), 0);
    // Compares the whole record bit for bit. 0.1 has no exact binary form, so a file that rounded
    // it would fail here.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    ASSERT_EQ(GetIBindStructData(1, back), 0);
    EXPECT_EQ(back.reference, -7);
    EXPECT_EQ(back.fixed_value * back.factor, 15.0);
    char path[260];
    EXPECT_EQ(GetIPathName(0, path), 28);
    EXPECT_STREQ(path, "C:\\SKELDAU\\W7\\D1\\dat0003.016");
    EXPECT_EQ(GetIPathName(1, path), 0);
    EXPECT_EQ(GetIBindStructData(2, back), -2);
    EXPECT_EQ(GetIPathName(-1, path), -2);
    LoadBindFree();
    // After the free no index is valid, and there is no file left to write to, hence two different
    // statuses.
    EXPECT_EQ(GetIBindStructData(0, back), -2);
    EXPECT_EQ(LoadBindSerializeData(0), -4);

    // An empty file (created before the first write) is an empty table.
    spit(d1 / "dat0006.016", "");
    count = 9;
    EXPECT_EQ(InitBindData("C:\\SKELDAU\\W7\\D1\\dat0006.016", 1, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(InitBindData("C:\\SKELDAU\\W7\\D1\\dat0007.016", 1, count), -4);
    count = -1;
    EXPECT_EQ(InitBindData(f016, 0, count), -2);

    const std::string good = slurp(d1 / "dat0005.016");
    const std::size_t end_at = good.rfind("end\n");
    // Starts at 1, not 0, because an empty file is a valid empty table.
    for (std::size_t n = 1; n < end_at + 3; ++n) {
        spit(d1 / "dat0005.016", good.substr(0, n));
        // Preset so that the 0 expected below has to come from the failing call.
        count = 5;
        EXPECT_EQ(InitBindData(f016, 1, count), -3) << n;
        EXPECT_EQ(count, 0);
    }
    // A huge count with no records behind it must end in a status, not in a table of that size.
    spit(d1 / "dat0005.016", "SKDBIND 1\ncount 2000000000\nend\n");
    EXPECT_EQ(InitBindData(f016, 1, count), -3);
}

TEST_F(TrandatTest, PositionItemsFromPlanAndProjectFiles) {
    // Three records of 400 bytes, with only the third filled. Its name starts at 2 * 400 + 345 =
    // 1145 and its code 16 bytes later, which matches the 16 and 5 characters that the buffers
    // below can take.
    std::string plann(3 * 400, ' ');
    plann.replace(2 * 400 + 345, 6, "WAND 1");
    plann.replace(2 * 400 + 361, 5, "C.412");
    spit(d1 / "PLANN", plann);
    // The project name is the first line without its CR LF. It lies in the folder above the
    // position's, and \x81 is one byte, so the length is 11.
    spit(root / "SKELDAU" / "W7" / "$.NAM", "Haus M\x81ller\r\nzweite Zeile\n");

    char name[17];
    char code[6];
    int32_t number = 0;
    int32_t file = 0;
    EXPECT_EQ(Get_Position_Name("C:\\SKELDAU\\W7\\D1\\dat0003.016", name, code, number, file), 6);
    EXPECT_STREQ(name, "WAND 1");
    EXPECT_STREQ(code, "C.412");
    // Both numbers come from the file name: dat0003 gives 3, the extension .016 gives 16.
    EXPECT_EQ(number, 3);
    EXPECT_EQ(file, 16);
    EXPECT_EQ(Get_Position_Name("C:\\SKELDAU\\W7\\D1\\dat0002", name, code, number, file), 0);  // blank record
    // Record 4 lies beyond the three in the plan. This and the two names that are not "dat" with
    // four digits give 0, no name; a folder without a plan gives a negative status.
    EXPECT_EQ(Get_Position_Name("C:\\SKELDAU\\W7\\D1\\dat0004.016", name, code, number, file), 0);
    EXPECT_EQ(Get_Position_Name("C:\\SKELDAU\\W7\\D1\\plann", name, code, number, file), 0);
    EXPECT_EQ(Get_Position_Name("C:\\SKELDAU\\W7\\D1\\dat003.016", name, code, number, file), 0);
    EXPECT_LT(Get_Position_Name("C:\\SKELDAU\\W9\\D1\\dat0003.016", name, code, number, file), 0);

    char buf[260];
    // Trailing blanks are ignored and the extension is cut, so 28 characters become 24; the
    // spelling stays as given.
    EXPECT_EQ(Get_Position_File("C:\\SKELDAU\\W7\\D1\\DAT0003.016   ", buf), 24);
    EXPECT_STREQ(buf, "C:\\SKELDAU\\W7\\D1\\DAT0003");
    EXPECT_EQ(Get_Position_File("C:\\SKELDAU\\W7\\D1\\arb16", buf), 0);
    // A path that does not fit is refused, unlike the names, which are cut to the buffer.
    char small[10];
    EXPECT_LT(Get_Position_File("C:\\SKELDAU\\W7\\D1\\dat0003", small), 0);

    char project[39];
    EXPECT_EQ(Get_Project_Name("C:\\SKELDAU\\W7\\D1\\dat0003.016", project), 11);
    EXPECT_STREQ(project, "Haus M\x81ller");
    EXPECT_LT(Get_Project_Name("C:\\SKELDAU\\W9\\D1\\dat0003.016", project), 0);
    char vol[64];
    EXPECT_EQ(Get_Volume_Name("C:\\SKELDAU\\W7\\D1\\dat0003.016", vol), 0);
    EXPECT_EQ(Get_Gruppe_Name("C:\\SKELDAU\\W7\\D1\\dat0003.016", vol), 0);

}

TEST_F(TrandatTest, ProgramNameComesFromTheProgramNameFile) {
    // Records of 58 bytes in the work folder (the current folder): file
    // name 12, short name 12, long name 30, 4 spare; "Q.nnn" is record
    // nnn - 64.
    const auto record = [](std::string file, std::string shortname, std::string longname) {
        // Resizing pads short fields and cuts long ones, so the record is 12 + 12 + 30 + 4 = 58
        // bytes whatever is passed.
        file.resize(12, ' '), shortname.resize(12, ' '), longname.resize(30, ' ');
        return file + shortname + longname + std::string(4, '\0');
    };
    fs::create_directories(root / "SKELDAU" / "P1W");
    // Get_Program_Name is given no folder, so the file has to lie in the current one.
    dos_set_current('C', "\\SKELDAU\\P1W\\");
    std::string names(343 * 58, ' ');
    // Q.318 is record 318 - 64 = 254, which starts at 253 * 58.
    names.replace(253 * 58, 58, record("STAYBAR1.EXE", "STAYBAR", "STAYBARSBERECHNUNG"));
    // Q.407 is record 343, the last one. It has a long name but no file name, and is still
    // expected to count as blank.
    names.replace(342 * 58, 58, record("", "", "OHNE DATEI"));
    spit(root / "SKELDAU" / "P1W" / "pronamew", names);
    char pname[50];
    char ppath[31];
    int32_t flag = 0;
    EXPECT_EQ(Get_Program_Name("Q.318", pname, ppath, flag), 1);
    EXPECT_STREQ(pname, "STAYBARSBERECHNUNG");
    // The folder in the result is the program folder, P1, and not the work folder P1W in which the
    // names were found.
    EXPECT_STREQ(ppath, "C:\\SKELDAU\\P1\\STAYBAR1.EXE");
    EXPECT_EQ(flag, 1);
    trandat_set_program_folder("D:\\PROG\\");
    EXPECT_EQ(Get_Program_Name("Q.318  ", pname, ppath, flag), 1);
    EXPECT_STREQ(ppath, "D:\\PROG\\STAYBAR1.EXE");
    // The program folder is process-wide and the fixture does not reset it, so it is put back for
    // the tests that follow.
    trandat_set_program_folder("C:\\SKELDAU\\P1\\");
    // A blank record, one beyond the file, a code that is not "Q.nnn".
    for (const char* code : {"Q.407", "Q.999", "Q.064", "Q.3x8", "Q.31", "", "Q.0318"}) {
        // Preset to show that the call clears the flag when it finds nothing.
        flag = 7;
        EXPECT_EQ(Get_Program_Name(code, pname, ppath, flag), 0) << code;
        EXPECT_STREQ(ppath, "") << code;
        EXPECT_EQ(flag, 0) << code;
    }
    fs::remove(root / "SKELDAU" / "P1W" / "pronamew");
    // A missing names file gives the same 0 as an unknown code, not an error status.
    EXPECT_EQ(Get_Program_Name("Q.318", pname, ppath, flag), 0);
}

TEST_F(TrandatTest, CheckTreeFindsStaleBindings) {
    const char* own = "C:\\SKELDAU\\W7\\D1\\dat0005.016";
    // Both the position and its source need a record in the plan; a source without one would give
    // -10.
    plan(d1, {3, 5});
    char src[260];
    char dep[260];
    EXPECT_EQ(CheckTree(own, src, dep), 0);  // nothing bound yet
    EXPECT_EQ(CheckTree("C:\\SKELDAU\\W7\\D1\\plann", src, dep), -4);

    int32_t count = 2;
    ASSERT_EQ(InitBindData(own, 0, count), 0);
    BindRecord fixed;
    // A negative reference marks a fixed value. Its path names position 9, which the plan does not
    // have, and CheckTree must not look at it.
    fixed.reference = -1;
    SetIBindStructData(0, fixed);
    SetIPathName(0, "C:\\SKELDAU\\W7\\D1\\dat0009.016");  // fixed values need no source
    BindRecord taken;
    taken.reference = 4;
    SetIBindStructData(1, taken);
    SetIPathName(1, "C:\\SKELDAU\\W7\\D1\\dat0003.016");
    ASSERT_EQ(LoadBindSerializeData(0), 0);
    LoadBindFree();
    // Times are set by hand, since files written in quick succession could end up with equal ones.
    // The export is later set 100 seconds after the bind file, which makes the binding stale
    // (-13); moving the bind file to 200 clears it.
    set_mtime(d1 / "dat0005.016", 1700000000);

    EXPECT_EQ(CheckTree(own, src, dep), -11);  // the source has not exported yet
    // The binding names the source's .016 file, but what is reported is its .017 export.
    EXPECT_STREQ(src, "C:\\SKELDAU\\W7\\D1\\dat0003.017");
    EXPECT_STREQ(dep, own);

    LoadData h;
    fill_export(h, true);
    ASSERT_EQ(LoadSerializeData(0, f017, h), 0);
    set_mtime(d1 / "dat0003.017", 1700000100);
    EXPECT_EQ(CheckTree(own, src, dep), -13);
    set_mtime(d1 / "dat0005.016", 1700000200);  // refreshed
    EXPECT_EQ(CheckTree(own, src, dep), 0);

    // The table announces one record and then breaks off. The position's own bind file is at
    // fault, so dep names it.
    spit(d1 / "dat0005.016", "SKDBIND 1\ncount 1\n");
    EXPECT_EQ(CheckTree(own, src, dep), -4);
    EXPECT_STREQ(dep, own);
}

// The findings that end a run: a source gone from its plan, and sources
// whose bind files, followed on, lead back to the position.
TEST_F(TrandatTest, CheckTreeFindsGoneSourcesAndCycles) {
    const fs::path d2 = root / "SKELDAU" / "W8" / "D1";
    fs::create_directories(d2);
    plan(d1, {1, 2, 3, 4});
    plan(d2, {1});
    const char* A = "C:\\SKELDAU\\W7\\D1\\dat0001.016";
    const char* B = "C:\\SKELDAU\\W7\\D1\\dat0002.016";
    const char* C = "C:\\SKELDAU\\W7\\D1\\dat0003.016";
    const char* D = "C:\\SKELDAU\\W7\\D1\\dat0004.016";
    const char* other = "c:\\skeldau\\w8\\d1\\DAT0001.016";
    char src[260];
    char dep[260];
    // binds lists positions with the sources each takes from; status and source are what CheckTree
    // gives for A. No export is ever written here, so -11 is the result when nothing graver is
    // found. A gone source (-10) outranks both a missing export and a ring, even when it is listed
    // second. The ring B, C, B does not contain A, so the search has to stop by itself and not
    // report -12.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::vector<const char*>>> binds;
        int16_t status;
        const char* source;
    } cases[] = {
        {"A takes from B, B from A", {{A, {B}}, {B, {A}}}, -12, "C:\\SKELDAU\\W7\\D1\\dat0002.017"},
        {"a longer ring, spelt in another case", {{A, {B}}, {B, {C}}, {C, {"c:\\skeldau\\w7\\d1\\DAT0001.016"}}}, -12,
         "C:\\SKELDAU\\W7\\D1\\dat0002.017"},
        {"a ring that leaves A out", {{A, {B}}, {B, {C}}, {C, {B}}}, -11, "C:\\SKELDAU\\W7\\D1\\dat0002.017"},
        {"a chain without a ring", {{A, {B, other}}, {B, {C}}, {other, {D}}}, -11, "C:\\SKELDAU\\W7\\D1\\dat0002.017"},
        {"a source without a record", {{A, {"C:\\SKELDAU\\W7\\D1\\dat0009.016"}}}, -10,
         "C:\\SKELDAU\\W7\\D1\\dat0009.017"},
        {"a source whose plan is gone", {{A, {B, "C:\\SKELDAU\\W9\\D1\\dat0001.016"}}}, -10,
         "C:\\SKELDAU\\W9\\D1\\dat0001.017"},
        {"a gone source before a ring", {{A, {B, "C:\\SKELDAU\\W7\\D1\\dat0009.016"}}, {B, {A}}}, -10,
         "C:\\SKELDAU\\W7\\D1\\dat0009.017"},
    };
    for (const Case& c : cases) {
        // Bind files of the case before would add their links to this one and could close a ring
        // that is not listed.
        for (const char* f : {A, B, C, D, other}) fs::remove(dos_to_linux(f));
        for (const auto& [position, sources] : c.binds) {
            int32_t count = static_cast<int32_t>(sources.size());
            ASSERT_EQ(InitBindData(position, 0, count), 0);
            for (int32_t i = 0; i < count; ++i) {
                BindRecord r;
                // A positive reference marks the value as taken from the source, so that its path
                // is followed.
                r.reference = 1;
                SetIBindStructData(i, r);
                SetIPathName(i, sources[static_cast<std::size_t>(i)]);
            }
            ASSERT_EQ(LoadBindSerializeData(0), 0);
            // There is one bind table at a time, so each position's is written and freed before
            // the next is started.
            LoadBindFree();
        }
        EXPECT_EQ(CheckTree(A, src, dep), c.status) << c.what;
        EXPECT_STREQ(src, c.source) << c.what;
        EXPECT_STREQ(dep, A) << c.what;
    }
}

TEST(Trandat, ProjectManagerSignalIsCounted) {
    // The count runs for the whole process, so the difference is checked and not an absolute
    // value.
    const int32_t before = trandat_rz_man_events();
    EXPECT_EQ(Set_RZMan_Event(), 0);
    EXPECT_EQ(trandat_rz_man_events(), before + 1);
}

// Each file-changing call of a write failing in turn: the status says so
// and the old file stays whole.
TEST_F(TrandatTest, EveryFailedCallOfAWriteIsReportedAndKeepsTheOldFile) {
    LoadData h;
    fill_export(h, true);
    uint64_t failures = 0;
    // The three callbacks restore the old file, do the write, and check the outcome, told whether
    // the write reported success. Restoring is needed because a successful write replaces "alt".
    const uint64_t calls = fsysfaults::fail_each_call(
        [&] { spit(d1 / "dat0003.017", "alt"); }, [&] { return LoadSerializeData(0, f017, h) == 0; },
        [&](bool ok) {
            failures += ok ? 0 : 1;
            const std::string now = slurp(d1 / "dat0003.017");
            if (ok) {
                EXPECT_TRUE(now.starts_with("SKDLOAD 1\n")) << now;
            } else {
                EXPECT_EQ(now, "alt");
            }
            // Temporary files must be gone after a failed write as well as after a good one.
            for (const auto& e : fs::directory_iterator(d1))
                EXPECT_FALSE(fsys::is_temp_name(e.path().filename().string())) << e.path();
        });
    // Equal counts mean that no failed call was passed over as a success.
    EXPECT_EQ(failures, calls);
}

}  // namespace
