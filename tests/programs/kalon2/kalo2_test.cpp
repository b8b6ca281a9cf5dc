// KALON2's main program: the version test of the work file and the name of
// the form-sheet data file. The whole run is a journey
// (tests/journeys/tools_test.cpp, Kalon2Run).
#include "programs/kalon2/kalo2.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "programs/thermal/workfile.h"
#include "programs/thermal_screen/kaloi.h"
#include "programs/thermal_screen/screen_fixture.h"

namespace {

using thermal_screen_test::ThermalScreenTest;

class Kalo2Test : public ThermalScreenTest {
protected:
    // Record 1 of a work file of `bytes` bytes with header word 90 = version,
    // open on unit 7.
    static void work_file(std::size_t bytes, int32_t version) {
        std::vector<uint8_t> rec(bytes, 0);
        if (bytes >= 360) std::memcpy(rec.data() + 356, &version, sizeof version);
        std::unique_ptr<RecordFile> f;
        ASSERT_EQ(RecordFile::open_memory({}, Form::Unformatted, Access::Sequential, 0, f), 0);
        ASSERT_EQ(f->write_record(rec), 0);
        ASSERT_EQ(f->rewind(), 0);
        ASSERT_EQ(attach_unit(7, std::move(f)), 0);
    }
};

// Versions 11 and 12 go on; 10 and below get one beep and message -135;
// a record that is short, missing, or of a version the loader cannot read
// is refused without a message of its own (the caller gives the load
// failure's).
TEST_F(Kalo2Test, KaloarTestsTheVersionOfRecordOne) {
    struct Case {
        const char* what;
        std::size_t bytes;  // 0: no file on the unit
        int32_t version;
        int32_t flag;
        std::vector<int32_t> shown;
    };
    const Case cases[] = {
        {"version 12", kWorkfileHeadBytes, 12, kKaloarGoOn, {}},
        {"version 11", kWorkfileHeadBytes, 11, kKaloarGoOn, {}},
        {"a longer record", kWorkfileHeadBytes + 100, 12, kKaloarGoOn, {}},
        {"version 10", kWorkfileHeadBytes, 10, kKaloarTooOld, {-135}},
        {"version 0", kWorkfileHeadBytes, 0, kKaloarTooOld, {-135}},
        {"version 13", kWorkfileHeadBytes, 13, kKaloarUnreadable, {}},
        {"version -1", kWorkfileHeadBytes, -1, kKaloarUnreadable, {}},
        {"one byte short", kWorkfileHeadBytes - 1, 12, kKaloarUnreadable, {}},
        {"no work file", 0, 0, kKaloarUnreadable, {}},
    };
    for (const Case& c : cases) {
        fresh_screen();
        mpull.help_stem = Text<10>();
        if (c.bytes > 0) work_file(c.bytes, c.version);
        const std::size_t beeps = shell_.beeps();
        int32_t flag = -7;
        Kaloar(flag, 7);
        EXPECT_EQ(flag, c.flag) << c.what;
        EXPECT_EQ(shown_entries(), c.shown) << c.what;
        EXPECT_EQ(shell_.beeps() - beeps, c.shown.size()) << c.what;
        EXPECT_EQ(mpull.help_stem.view(), "KALOSN    ") << c.what;
        EXPECT_EQ(mpull.help_text, 0) << c.what;
        close_unit(7);
    }
    expect_nothing_missing();
}

// The loaded data are balanced before they are listed: a stale balance in
// the file (here Q_T, header real 1) gives way to the one of the data; a
// file the loader refuses leaves KALO and its balance alone.
TEST_F(Kalo2Test, TheLoadBalancesTheLoadedData) {
    set_path_entry(4, "C:\\");
    Klndat();
    kalo.real(1) = 12345.0F;
    int32_t flag = 0, status = 0;
    Openan(1, flag, 4, kWorkfileName, open_unknown, form_unformatted, access_sequential, 0, 4, 0);
    Klns(1, status);
    ASSERT_EQ(status, 0);
    Closan(1, flag);
    kalo.reset();
    kalon2_load(status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(kalo.real(1), 12345.0F);

    testfiles::spit(drive_.root() / "ARB1", "kein Arbeitsdatensatz");
    kalo.real(1) = 777.0F;
    kalon2_load(status);
    EXPECT_EQ(status, kKaloiRefused);
    EXPECT_EQ(kalo.real(1), 777.0F);
}

// The header of the start-up: a blank version, so that "versv" gives
// version and date and locking is on; no program table, no program types.
TEST(Kalon2Header, TheValuesTheStartUpGets) {
    const ProgramHeader h = kalon2_header();
    for (const Text<12>& t : h.program_table) EXPECT_EQ(t.view(), std::string(12, ' '));
    for (const Text<5>& t : h.program_types) EXPECT_EQ(t.view(), std::string(5, ' '));
    EXPECT_EQ(h.version.view(), std::string(5, ' '));
    EXPECT_EQ(h.title.view(), "W\x8ERMESCHUTZNACHWEIS WSVO '95" + std::string(22, ' '));
    EXPECT_EQ(h.program_number.view(), "Q.407");
    EXPECT_EQ(h.action_word.view(), "RECHNEN");
    EXPECT_EQ(h.date.view(), "21.12.1992");
    EXPECT_EQ((std::vector<int32_t>{h.print_a, h.list_unit, h.print_b, h.print_c, h.print_d}),
              (std::vector<int32_t>{16, 10, 0, 0, 16}));
    EXPECT_EQ(h.start_mode, 0);
    EXPECT_EQ(h.long_name_flag, 2);
}

// The form-sheet data file lies in the folder of the first hand-over path
// and takes its stem from the third hand-over name; any other third name,
// or a name beyond 70 characters, gives none.
TEST(Kalo2FormSheetName, FromTheThirdHandOverName) {
    struct Case {
        const char* third;
        std::string path;
        std::string name;
    };
    const std::string plan = "C:\\SKELDAU\\W1\\D1\\";
    const std::string p59 = "C:\\" + std::string(55, 'A') + "\\";  // 59 characters
    const Case cases[] = {
        {"dat0012.107", plan, plan + "dat0012.300"},
        {"dat0012.", plan, plan + "dat0012.300"},
        {"dat0001.003", plan, plan + "dat0001.300"},
        {"dat0012.107", p59, p59 + "dat0012.300"},           // 70 characters
        {"dat0012.107", p59 + "B", ""},                       // 71
        {"dat12.107", plan, ""},
        {"dat00a2.107", plan, ""},
        {"dat0012x107", plan, ""},
        {"DAT0012.107", plan, ""},
        {"..\\dat0012.", plan, ""},
        {"*.*", plan, ""},
        {"", plan, ""},
    };
    for (const Case& c : cases) {
        COMPOS p;
        p.names14[2] = Text<14>(c.third);
        p.project_path = Text<80>(c.path);
        p.project_path_len = static_cast<int32_t>(c.path.size());
        EXPECT_EQ(form_sheet_file_name(p), c.name) << c.third << " in " << c.path;
    }
    // A path length outside the text gives no name.
    COMPOS p;
    p.names14[2] = Text<14>("dat0012.107");
    p.project_path = Text<80>(plan);
    for (const int32_t len : {-1, 81}) {
        p.project_path_len = len;
        EXPECT_EQ(form_sheet_file_name(p), "") << len;
    }
}

}  // namespace
