/*
 * Runs the start-up routine Inialr against a small installation on a scratch drive. SetUp writes
 * the state file, plan, version and name records, batch files and screen configuration that a
 * start-up reads. A test then changes or removes a piece, calls ends() and compares the global
 * blocks, the files and the recorded window requests. Table tests call SetUp again for each row,
 * which works because it resets the globals and rewrites the files. The last tests stand apart:
 * they check the seed files and the small text routines without this fixture.
 */
#include "framework/project/inialr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Forwin/menu.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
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
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/font.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/screen.h"
#include "platform/win/codepage.h"
#include "platform/win/profile.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

// A window system that records what the set-up asks of it.
class RecordingWindow : public WindowSetup {
public:
    int32_t height = 0;
    std::vector<WindowRequest> created;
    int32_t shown = 0;
    // Pairs as they were passed: the flag first, then the menu id.
    std::vector<std::pair<int32_t, int32_t>> menu;
    std::vector<std::pair<int32_t, int32_t>> timers;
    int32_t ends = 0;

    int32_t screen_height() override { return height; }
    WindowHandle create(const WindowRequest& r) override {
        // A copy, so that tests can look at the request after the start-up has returned.
        created.push_back(r);
        return 4711;
    }
    void show_frame() override { ++shown; }
    void start_timer(int32_t id, int32_t ms) override { timers.emplace_back(id, ms); }
    void menu_item(int32_t flag, int32_t id) override { menu.emplace_back(flag, id); }
    void end() override { ++ends; }
};

// Two bytes, the low one first, as the length fields of the state file need them: 17 gives 0x11
// 0x00.
std::string le16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// Fills with blanks up to n, but also cuts a longer text to n, so a fixed-length record keeps its
// size.
std::string padded(std::string_view s, std::size_t n) {
    std::string t(s);
    t.resize(n, ' ');
    return t;
}

// Lines of a 35-line screen configuration text; line 19 the colours, line
// 30 the print values 67 to 73.
std::string bconf_text(std::string_view line30) {
    std::vector<std::string> lines(35, "0");
    lines[2] = "0 349 639 0";
    lines[3] = "   0.729";
    lines[4] = "0 349 639 0 24 80";
    // 19 values; element 16, the first after 0 to 15, is the 7 that the start-up test finds in
    // colour[16].
    lines[18] = "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 7 8 9";
    lines[19] = "   0";
    lines[31] = "320 175";
    lines[29] = std::string(line30);
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// Members are public because the rows of the failure table hold functions that reach into the
// fixture through an InialrTest reference, which protected members would not allow.
class InialrTest : public ::testing::Test {
public:
    void SetUp() override {
        // The common blocks are globals and still hold what the test or table row before left in
        // them.
        commal.reset();
        comdru.reset();
        compos.reset();
        skd_pos.reset();
        skd_mqw.reset();
        allgpf.reset();
        qwmeta.reset();
        chain_state.reset();
        batch_progress.reset();
        startup_batch = BatchControl{};
        set_omnilib(&omni_);
        set_shell(&shell_);
        set_window_setup(&win_);
        set_program_arguments({});
        menu_reset();
        throw_on_exit();

        const fs::path c = drive_.root();
        // office() and graphic() write into these two files, and the drive lives through repeated
        // SetUp calls within one test. Without the removal, keys set for an earlier row would
        // still count.
        fs::remove(c / "SKELDAU" / "skeldau.ini");
        fs::remove(c / "SKELDAU" / "skeldrz.ini");
        fs::create_directories(c / "SKELDAU" / "W1" / "D1");
        fs::create_directories(c / "SKELDAU" / "p1w");
        // The manager's state file: program folder, plan folder, work folder, BCONF folder.
        std::string state(4 * 52, '\0');
        const std::vector<std::string> entries{"C:\\SKELDAU\\", "C:\\SKELDAU\\W1\\D1\\", "", "C:\\SKELDAU\\",
                                               "", "", "", "C:\\", "", ""};
        // Each entry takes 52 bytes, 2 for the length and 50 for the text. The four zero-filled
        // records in front have the same size, so the program folder is record 5 of the file.
        for (const auto& e : entries) state += le16(static_cast<int>(e.size())) + padded(e, 50);
        spit(c / "RECHNEN", state);
        // 800 bytes at 400 for each position make a plan of two, the plan_count that the start-up
        // test expects.
        spit(plan_folder() / "PLANN", std::string(800, ' '));
        // Five different values, so a test can tell which line went where.
        spit(plan_folder() / "STEUERN", "10\r\n2\r\n3\r\n4\r\n5\r\n");
        write_stapcom(0);
        spit(c / "BCONF", bconf_text("0 0 0 0 0 0 0"));
        // versv and pronamew with record 343 ("Q.407").
        spit(skeldau() / "versv", std::string(342 * 15, ' ') + "4.40b01.02.1990");
        // Program number 407 minus 64 is record 343, so 342 blank records come first. A name
        // record has 12 + 12 + 30 + 4 = 58 characters, the 30 being the long name; a version
        // record has 15, five for the version and ten for the date.
        spit(skeldau() / "pronamew",
             std::string(342 * 58, ' ') + padded("KALON1.EXE", 12) + padded("KALON1", 12) +
                 padded("Langer Programmname", 30) + "    ");
    }
    // The globals point at members of this object, so they are cleared before it goes.
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        set_omnilib(nullptr);
        set_shell(nullptr);
        set_window_setup(nullptr);
        set_program_arguments({});
    }

    fs::path skeldau() const { return drive_.root() / "SKELDAU"; }
    fs::path plan_folder() const { return skeldau() / "W1" / "D1"; }

    // The order of the lines is the file's format. batch_mode selects a flag at start-up: 5 sets
    // batch_flag1, 1 sets batch_flag2.
    void write_stapcom(int batch_mode) {
        std::string s;
        auto line = [&s](std::string_view l) { s += std::string(l) + "\r\n"; };
        line("3");                                           // batch print mode
        // Twenty print parameters, of which number 3 is 1; it turns up as comdru.param[3].
        for (int i = 1; i <= 20; ++i) line(std::to_string(i == 3 ? 1 : 0));
        line(std::to_string(batch_mode));
        line("0");
        line("0");
        line("12");                                          // position number
        // The batch integers are 101 to 108, stored in two groups of four: these and the last
        // lines of the file.
        for (int i = 1; i <= 4; ++i) line(std::to_string(100 + i));
        line("0");
        for (int i = 0; i < 3; ++i) line("  0.000");
        line("POS-A");
        line("KALON1.EXE");
        line("Titel eins");
        line("Titel zwei");
        line("");
        line("");
        for (int i = 5; i <= 8; ++i) line(std::to_string(100 + i));
        spit(skeldau() / "stapcom", s);
    }
    // SetUp deletes the file written here, so a key has to be set after SetUp and before the
    // start-up. A failed ASSERT leaves this helper but not the test that called it.
    void office(std::string_view key, std::string_view value) {
        ASSERT_TRUE(profile_write_string(skeldau() / "skeldrz.ini", "Bueroname", key, value));
    }
    void graphic(std::string_view key, std::string_view value) {
        ASSERT_TRUE(profile_write_string(skeldau() / "skeldau.ini", "Graphic", key, value));
    }

    // KALON1's header.
    static ProgramHeader kalon1() {
        ProgramHeader h;
        h.program_number = "Q.407";
        // The title goes in as DOS text, where the umlaut is one byte instead of the two of UTF-8.
        h.title = Text<50>(utf8_to_dos("WÄRMESCHUTZNACHWEIS WSVO '95"));
        h.program_table[0] = "KALON1.EXE";
        h.program_table[1] = "KALON2.EXE";
        h.version = "4.50a";
        h.date = "21.12.1992";
        h.program_types.fill(Text<5>("Q.407"));
        // With 2 the long name from "pronamew" replaces the title; tests that need the header's
        // own title set 0 or -2.
        h.long_name_flag = 2;
        return h;
    }

    // Record 343, which SetUp fills with version 4.40b, to see whether the start-up has rewritten
    // it.
    std::string versv_record() const { return slurp(skeldau() / "versv").substr(342 * 15, 15); }

    // Runs the start-up; true when it ended the program (code in exit_code_).
    bool ends(const ProgramHeader& h) {
        // exit_code_ changes only when the program ended, so it means something only after a true
        // result.
        try {
            Inialr(h);
        } catch (const ProgramExit& e) {
            exit_code_ = e.code;
            return true;
        }
        return false;
    }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
    HeadlessShell shell_;
    RecordingWindow win_;
    int32_t exit_code_ = 0;
};

TEST_F(InialrTest, StartUpSetsProgramValuesAndWritesTheVersionRecord) {
    // Number, name and titles differ from those in "stapcom", which shows whose values win.
    spit(plan_folder() / "LPOSN", "7\r\nPOS-B\r\nTitel B\r\nTitel B2\r\nQ.407\r\n");
    ProgramHeader h = kalon1();
    // Keeps the header's title, whose umlaut the character set checks below need.
    h.long_name_flag = -2;
    ASSERT_FALSE(ends(h));

    EXPECT_EQ(path_entry(1), "C:\\SKELDAU\\");
    EXPECT_EQ(path_entry(2), "C:\\SKELDAU\\W1\\D1\\");
    // Twelve unit numbers with a gap: 5 and 6 are left out.
    EXPECT_EQ(commal.unit, (std::array<int32_t, 12>{1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(commal.path_index, (std::array<int32_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(commal.program_number, "Q.407");
    EXPECT_EQ(commal.program_table[0], "KALON1.EXE");
    EXPECT_EQ(commal.program_table[1], "KALON2.EXE");
    EXPECT_EQ(commal.program_types[4], "Q.407");
    EXPECT_EQ(commal.title, h.title);
    EXPECT_EQ(comdru.print_title, h.title);

    // Without "PrintVersionsBuchstabe" the letter goes; the record takes the
    // version as kept and the header's date; locking stays off.
    EXPECT_EQ(commal.version.str(), "4.50 ");
    EXPECT_EQ(comdru.print_version.str(), "4.50 ");
    EXPECT_EQ(versv_record(), "4.50 21.12.1992");
    // Record 343 is overwritten in place; the file neither grows nor shrinks.
    EXPECT_EQ(slurp(skeldau() / "versv").size(), 343u * 15u);
    EXPECT_FALSE(skd_pos.on(plan_locking));
    EXPECT_EQ(win_.menu, (std::vector<std::pair<int32_t, int32_t>>{{0, 109}, {0, 110}, {0, 111}}));

    // The window title in the window character set.
    EXPECT_EQ(skd_mqw.title.slice(1, static_cast<std::size_t>(skd_mqw.title_len)),
              utf8_to_ansi("WÄRMESCHUTZNACHWEIS WSVO '95  V4.50"));
    ASSERT_EQ(win_.created.size(), 1u);
    EXPECT_EQ(win_.created[0].title, utf8_to_ansi("WÄRMESCHUTZNACHWEIS WSVO '95  V4.50"));
    EXPECT_EQ(win_.created[0].plan_folder, "C:\\SKELDAU\\W1\\D1\\");
    EXPECT_EQ(win_.shown, 1);
    EXPECT_EQ(win_.timers, (std::vector<std::pair<int32_t, int32_t>>{{kClockTimer, kClockPeriodMs}}));
    EXPECT_EQ(skd_mqw.font[0], kDefaultFont);
    ASSERT_NE(surface(), nullptr);
    EXPECT_EQ(surface()->font().description(), kDefaultFont);
    EXPECT_EQ(skd_mqw.status_line_state, 0);  // drawn by the screen set-up (Eas)

    // The batch state: print mode and parameters, position, integers.
    EXPECT_EQ(comdru.batch_print_mode, 3);
    EXPECT_EQ(comdru.param[3], 1);
    // The position name file comes after "stapcom" and wins; its number is
    // not kept.
    EXPECT_EQ(compos.name, "POS-B");
    EXPECT_EQ(compos.title1, "Titel B");
    EXPECT_EQ(compos.type, "Q.407");
    // Neither the 7 of the position name file nor the 12 of "stapcom" remains.
    EXPECT_EQ(compos.number, 0);
    EXPECT_EQ(comdru.batch_value[1], 102);
    EXPECT_EQ(comdru.batch_value[7], 108);
    // "steuern": line 3 replaces integer 1, line 5 single print value 1
    // (which BCONF replaces afterwards), lines 2 and 4 go to the position
    // values; the list unit stays.
    EXPECT_EQ(startup_batch.integer[0], 3);
    EXPECT_EQ(commal.control_value2, 2);
    EXPECT_EQ(commal.control_value5, 4);
    EXPECT_EQ(commal.unit[7], 10);
    EXPECT_EQ(skd_mqw.batch_flag1, 0);

    // Print start values and the footer lines.
    EXPECT_EQ(comdru.setting_a, 16);
    EXPECT_EQ(comdru.param[0], 16);
    EXPECT_EQ(comdru.default_list_unit, 10);
    EXPECT_EQ(comdru.mode12_counter, 1);
    EXPECT_EQ(comdru.header_flag[10], 1);
    const std::string fuss(kFooterDefault);
    // Half of the space left in 76 columns goes in front of the text; the rest of the 80-character
    // field is blank.
    EXPECT_EQ(comdru.footer[0].str(), std::string((76 - fuss.size()) / 2, ' ') + padded(fuss, 80 - (76 - fuss.size()) / 2));
    EXPECT_TRUE(comdru.footer[1].blank());

    // The screen set-up.
    EXPECT_EQ(skd_mqw.colour[16], 7);
    EXPECT_EQ(skd_mqw.mouse_switch, 1);
    EXPECT_EQ(skd_mqw.mouse_x, 320);
    EXPECT_EQ(skd_mqw.mouse_y, 175);
    EXPECT_EQ(skd_mqw.user_name, "tester");
    EXPECT_EQ(skd_pos.plan_count, 2);
    // Units 1 and 4 must not stay open after a successful start-up.
    EXPECT_EQ(find_unit(1), nullptr);
    EXPECT_EQ(find_unit(4), nullptr);
}

// "NEINDOCH" drops the letter just as "NEIN" does, so text behind the first four characters does
// not matter. "nein" keeps the letter, so upper and lower case do.
TEST_F(InialrTest, VersionLetterFollowsTheHeaderOption) {
    struct Case {
        const char* option;  // nullptr: key missing
        const char* version;
        const char* title_end;
    };
    const Case cases[] = {
        {nullptr, "4.50 ", "  V4.50"},
        {"NEIN", "4.50 ", "  V4.50"},
        {"NEINDOCH", "4.50 ", "  V4.50"},
        {"JA", "4.50a", "  V4.50a"},
        {"nein", "4.50a", "  V4.50a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option == nullptr ? "(missing)" : c.option);
        // Runs in addition to the framework's own SetUp, so each row starts with fresh files and
        // globals; the drive itself stays the same.
        SetUp();
        if (c.option != nullptr) office("PrintVersionsBuchstabe", c.option);
        ASSERT_FALSE(ends(kalon1()));
        EXPECT_EQ(commal.version.str(), c.version);
        // Five characters of version, the letter's place blank when it was dropped, and ten of
        // date: 15 in all.
        EXPECT_EQ(versv_record(), std::string(c.version) + "21.12.1992");
        const std::string title(skd_mqw.title.slice(1, static_cast<std::size_t>(skd_mqw.title_len)));
        EXPECT_TRUE(title.ends_with(c.title_end)) << title;
        TearDown();
    }
}

TEST_F(InialrTest, BlankVersionIsReadFromVersvAndSwitchesLockingOn) {
    ProgramHeader h = kalon1();
    // A blank version turns the flow round: version and date come from record 343 into commal
    // instead of going from the header into the file.
    h.version = Text<5>();
    const std::string before = slurp(skeldau() / "versv");
    ASSERT_FALSE(ends(h));
    // The option concerns the header's version only: the stored one is kept whole.
    EXPECT_EQ(commal.version.str(), "4.40b");
    EXPECT_EQ(commal.date, "01.02.1990");
    EXPECT_TRUE(skd_pos.on(plan_locking));
    // Menu items 109 to 111, which the start-up sets when locking stays off, are not touched.
    EXPECT_TRUE(win_.menu.empty());
    EXPECT_EQ(slurp(skeldau() / "versv"), before);
}

TEST_F(InialrTest, LongNameReplacesTitleOnlyWhenAskedAndNotBlank) {
    ASSERT_FALSE(ends(kalon1()));
    EXPECT_EQ(commal.title, "Langer Programmname");
    EXPECT_EQ(skd_mqw.title.slice(1, static_cast<std::size_t>(skd_mqw.title_len)), "Langer Programmname  V4.50");

    SetUp();
    // 343 blank records: the name can be read but is blank, so the header's title stays in spite
    // of flag 2.
    spit(skeldau() / "pronamew", std::string(343 * 58, ' '));
    ProgramHeader h = kalon1();
    ASSERT_FALSE(ends(h));
    EXPECT_EQ(commal.title, h.title);
}

TEST_F(InialrTest, WindowTitleIsCutTo40Characters) {
    ProgramHeader h = kalon1();
    h.long_name_flag = 0;
    h.title = Text<50>(std::string(45, 'T'));
    ASSERT_FALSE(ends(h));
    // 45 characters already exceed the limit, so the cut takes the version suffix away as well.
    EXPECT_EQ(skd_mqw.title_len, 40);
    EXPECT_EQ(skd_mqw.title.str(), std::string(40, 'T'));

    SetUp();
    // 33 characters and the 7 of "  V4.50" make exactly 40, the longest title that keeps this
    // version whole.
    h.title = Text<50>(std::string(33, 'T'));
    ASSERT_FALSE(ends(h));
    EXPECT_EQ(skd_mqw.title.slice(1, 40), std::string(33, 'T') + "  V4.50");
}

TEST_F(InialrTest, StartModesSkipTheirFiles) {
    // Mode 1 reads neither versv nor the batch state and keeps no program table.
    fs::remove(skeldau() / "versv");
    // In start mode 0 the lack of either file ends the program, as the failure table shows, so
    // coming back proves that mode 1 does not need them.
    fs::remove(skeldau() / "stapcom");
    ProgramHeader h = kalon1();
    h.start_mode = 1;
    ASSERT_FALSE(ends(h));
    // The start-up does not create the file either, although the header carries a version.
    EXPECT_FALSE(fs::exists(skeldau() / "versv"));
    EXPECT_TRUE(commal.program_table[0].blank());
    EXPECT_EQ(commal.version.str(), "4.50 ");

    // Mode 2 reads "stapcom" but not "steuern".
    SetUp();
    // SetUp has just written this file again, so it has to be removed after that call.
    fs::remove(plan_folder() / "STEUERN");
    write_stapcom(5);
    h.start_mode = 2;
    ASSERT_FALSE(ends(h));
    EXPECT_EQ(skd_mqw.batch_flag1, 1);
    EXPECT_EQ(chain_state.batch_flag5, 1);
    // No LPOSN lies in the plan folder here, so the position values of "stapcom" stay, the number
    // included.
    EXPECT_EQ(compos.number, 12);
    EXPECT_EQ(compos.name, "POS-A");
    EXPECT_EQ(compos.title1, "Titel eins");
    EXPECT_EQ(compos.title2, "Titel zwei");
    EXPECT_EQ(startup_batch.integer[0], 101);

    SetUp();
    // Batch mode 1 goes to batch_flag2 and leaves batch_flag1 at 0, the reverse of mode 5.
    write_stapcom(1);
    h.start_mode = 0;
    ASSERT_FALSE(ends(h));
    EXPECT_EQ(skd_mqw.batch_flag1, 0);
    EXPECT_EQ(skd_mqw.batch_flag2, 1);
}

TEST_F(InialrTest, FailuresEndTheProgramWithFailureStatus) {
    struct Case {
        const char* what;
        std::function<void(InialrTest&, ProgramHeader&)> arrange;
        bool reported;  // through omnilib's open message
    };
    // Each row spoils one part of a working installation. "Q.4X7" has no number in characters 3 to
    // 5, and "Q.064" gives record 0, one below the first. In the row "versv without the record"
    // the blank version makes the start-up look for record 343 in a file that holds one record.
    const std::vector<Case> cases = {
        {"no project", [](InialrTest& t, ProgramHeader&) { fs::remove(t.plan_folder() / "PLANN"); }, false},
        {"no state file", [](InialrTest& t, ProgramHeader&) { fs::remove(t.drive_.root() / "RECHNEN"); }, true},
        {"resolution class -1", [](InialrTest& t, ProgramHeader&) { t.graphic("Res", "-1"); }, false},
        {"no versv", [](InialrTest& t, ProgramHeader&) { fs::remove(t.skeldau() / "versv"); }, true},
        {"versv without the record",
         [](InialrTest& t, ProgramHeader& h) {
             spit(t.skeldau() / "versv", std::string(15, ' '));
             h.version = Text<5>();
         },
         true},
        {"program number without a record", [](InialrTest&, ProgramHeader& h) { h.program_number = "Q.4X7"; }, true},
        {"program number below the first record", [](InialrTest&, ProgramHeader& h) { h.program_number = "Q.064"; }, true},
        {"no stapcom", [](InialrTest& t, ProgramHeader&) { fs::remove(t.skeldau() / "stapcom"); }, true},
        {"no steuern", [](InialrTest& t, ProgramHeader&) { fs::remove(t.plan_folder() / "STEUERN"); }, true},
        {"no pronamew", [](InialrTest& t, ProgramHeader&) { fs::remove(t.skeldau() / "pronamew"); }, true},
        {"no BCONF", [](InialrTest& t, ProgramHeader&) { fs::remove(t.drive_.root() / "BCONF"); }, true},
        {"another instance", [](InialrTest& t, ProgramHeader&) { t.omni_.set_result("Is_Another_APP_Runing", 1); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // SetUp does not empty the recorders, so calls of the row before would be counted again.
        // win_ is assigned in place, which keeps the pointer given to set_window_setup valid.
        omni_.clear();
        win_ = RecordingWindow{};
        ProgramHeader h = kalon1();
        c.arrange(*this, h);
        // Otherwise the failure code of the row before could hide that this row set none.
        exit_code_ = 0;
        ASSERT_TRUE(ends(h));
        EXPECT_EQ(exit_code_, kExitFailure);
        EXPECT_EQ(omni_.count("Error_Message_Openan"), c.reported ? 1u : 0u);
        TearDown();
    }
}

TEST_F(InialrTest, ResolutionClassMinusOneRunsTheCleanUpBeforeAnyWindow) {
    graphic("Res", "-1");
    ASSERT_TRUE(ends(kalon1()));
    // The window system's end() runs once although no window was asked for.
    EXPECT_EQ(win_.ends, 1);
    EXPECT_TRUE(win_.created.empty());
}

TEST_F(InialrTest, PrintParametersFromTheConfiguration) {
    struct Case {
        const char* line30;  // values 67 to 73
        int32_t slot21, slot23, single1, single2;
    };
    // Value 67 goes to slot 21, where 0 becomes 7. Value 68 goes to slot 23: in these rows it
    // stays when it is above slot 21 (60 over 7, 66 over 5) and comes out as 77 otherwise (60
    // against 80, 7 against 7). Values 70 and 71 become the two single values.
    const Case cases[] = {
        {"0 60 0 0 0 0 0", 7, 60, 0, 0},
        {"80 60 0 2 3 0 0", 80, 77, 2, 3},
        {"7 7 0 1 1 0 0", 7, 77, 1, 1},
        {"5 66 0 1 1 9 8", 5, 66, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line30);
        SetUp();
        spit(drive_.root() / "BCONF", bconf_text(c.line30));
        ASSERT_FALSE(ends(kalon1()));
        EXPECT_EQ(comdru.param[21], c.slot21);
        EXPECT_EQ(comdru.param[23], c.slot23);
        EXPECT_EQ(comdru.param[22], 1);
        EXPECT_EQ(comdru.single_value[0], c.single1);
        EXPECT_EQ(comdru.single_value[1], c.single2);
        TearDown();
    }
    // TearDown leaves comdru alone, so these are still the values of the last row. Its values 72
    // and 73, 9 and 8, land in slots 25 and 24, in falling order.
    EXPECT_EQ(comdru.param[25], 9);
    EXPECT_EQ(comdru.param[24], 8);
    EXPECT_EQ(comdru.page_rows, 24);
    EXPECT_EQ(comdru.param[11], 80);
}

TEST_F(InialrTest, FooterLinesAreCentredIn76Columns) {
    struct Case {
        std::string text;
        std::size_t column;
    };
    // The start column is (76 - length) / 2 + 1: 10 characters give 34, 14 give 32 and 76 give 1.
    // With 78 the difference is negative, and the text still starts in column 1.
    const std::vector<Case> cases = {
        {"0123456789", 34},
        {std::string(76, 'x'), 1},
        {std::string(78, 'y'), 1},
        {utf8_to_ansi("Müller & Söhne"), 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        // The key "Fuss2" feeds the second footer line, footer[1].
        office("Fuss2", c.text);
        ASSERT_FALSE(ends(kalon1()));
        // The Terminal font keeps the DOS code page.
        const std::string dos = ansi_to_dos(c.text);
        EXPECT_EQ(comdru.footer[1].slice(c.column, c.column + dos.size() - 1), dos);
        // For column 1 the slice in front is empty; the search finds nothing in it, which counts
        // as blank.
        EXPECT_TRUE(comdru.footer[1].slice(1, c.column - 1).find_first_not_of(' ') == std::string_view::npos);
        TearDown();
    }
}

TEST_F(InialrTest, ProgramNameRecords) {
    int32_t status = 0;
    // Inialr does not run in this test, so the folders are fetched from the state file directly
    // before the name routines look for "pronamew".
    Pfadx(1, status, 7, "RECHNEN");
    Text<30> name("alt");
    // A status left over from an earlier call must not survive a successful read.
    status = -5;
    Prbezl(4, "Q.407", name, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(name, "Langer Programmname");

    // The first two have no number in characters 3 to 5. "Q.064" gives record 0, and "Q.999" gives
    // 935, far behind the last record, 343.
    const char* bad[] = {"Q.4X7", "Q.   ", "Q.064", "Q.999"};  // no record / beyond the file
    for (const char* number : bad) {
        SCOPED_TRACE(number);
        name = "alt";
        Prbezl(4, number, name, status);
        EXPECT_NE(status, 0);
        EXPECT_TRUE(name.blank());
        EXPECT_EQ(find_unit(4), nullptr);

        // On failure Pronsl leaves the name as it was, whereas Prbezl blanks it.
        Text<50> long_name("bleibt");
        status = 0;
        Pronsl(4, status, number, long_name);
        EXPECT_NE(status, 0);
        EXPECT_EQ(long_name, "bleibt");
    }
    Text<50> untouched("bleibt");
    Pronl(4, status, "Q.4X7", untouched);  // no unit needed: nothing is read
    EXPECT_EQ(status, 1);
    EXPECT_EQ(untouched, "bleibt");

    fs::remove(skeldau() / "pronamew");
    Prbezl(4, "Q.407", name, status);
    EXPECT_NE(status, 0);
    EXPECT_TRUE(name.blank());
    // Called on their own, these routines tell a failure through the status alone; a start-up
    // without "pronamew" also shows the open message.
    EXPECT_EQ(omni_.count("Error_Message_Openan"), 0u);
    EXPECT_EQ(program_record("Q.407"), 343);
    EXPECT_EQ(program_record("Q.065"), 1);
}

// The seed files of an installation: one record per program number, at
// characters 3 to 5 minus 64 ("Q.407": 343, "Q.318": 254).
TEST(InialrSeed, VersionAndProgramNameRecords) {
    // These are files that the build produces, not the ones SetUp writes, so the target has to be
    // built before the test runs.
    const fs::path seed = fs::path(SKD_BUILD_DIR) / "seed";
    ASSERT_TRUE(fs::exists(seed / "versv")) << "seed files missing: build the target skd_seed_files";
    const std::string versv = slurp(seed / "versv");
    // Exactly 343 records: "Q.407" is the last one, with no partial record behind it.
    ASSERT_EQ(versv.size(), 343u * 15u);
    // Record n starts at (n - 1) * 15, so record 343 starts at byte 5130.
    EXPECT_EQ(versv.substr(342 * 15, 15), "4.50 21.12.1992");
    EXPECT_EQ(versv.substr(253 * 15, 15), "2.10 24.09.1991");

    const std::string names = slurp(seed / "pronamew");
    ASSERT_EQ(names.size(), 343u * 58u);
    // The title is converted before it is padded: 28 bytes in the DOS set and 2 blanks. Padding
    // the UTF-8 form would count the umlaut as two.
    EXPECT_EQ(names.substr(342 * 58, 58), padded("KALON1.EXE", 12) + padded("KALON", 12) +
                                              padded(utf8_to_dos("WÄRMESCHUTZNACHWEIS WSVO '95"), 30) + "    ");
    EXPECT_EQ(names.substr(253 * 58, 58),
              padded("STAYBAR1.EXE", 12) + padded("STAYBAR", 12) + padded("STAYBARSBERECHNUNG", 30) + "    ");
}

// Lastnb gives the place, counted from 1, of the last character among the first n that is neither
// a blank nor a control character, and at least 1.
TEST(InialrText, Lastnb) {
    struct Case {
        std::string text;
        int32_t n;
        int32_t result;
        char first_after;
    };
    // A text of nothing but blanks and control characters gives 1 and gets a blank as its first
    // character. In "\x01x  " the x is found, so the \x01 stays. An n of 0 or less gives 1 and
    // leaves the first character alone; an n beyond the end is held to the text's length.
    const std::vector<Case> cases = {
        {"abc  ", 5, 3, 'a'},
        {std::string("ab\0\0", 4), 4, 2, 'a'},
        {"abcdef", 3, 3, 'a'},
        {"     ", 5, 1, ' '},
        {std::string("\0   ", 4), 4, 1, ' '},
        {"\x01   ", 4, 1, ' '},
        {"\x01x  ", 4, 2, '\x01'},
        {"x", 9, 1, 'x'},
        {"abc", 0, 1, 'a'},
        {"abc", -4, 1, 'a'},
    };
    for (const Case& c : cases) {
        // A copy, because Lastnb may write into the text it is given.
        std::string t = c.text;
        EXPECT_EQ(Lastnb(c.n, std::span<char>(t.data(), t.size())), c.result) << c.n;
        EXPECT_EQ(t[0], c.first_after);
    }
    // There is no first character to blank here; the result is still 1.
    std::string empty;
    EXPECT_EQ(Lastnb(3, std::span<char>(empty.data(), 0)), 1);
}

TEST(InialrText, SmallRoutines) {
    // Lastnp does the same for full stops: the place of the last character that is not one, and at
    // least 1.
    EXPECT_EQ(Lastnp(6, "4.5..."), 3);
    EXPECT_EQ(Lastnp(3, "..."), 1);
    EXPECT_EQ(Lastnp(9, "ab."), 2);
    // Lennul counts the characters before the first control character, at most n and at most the
    // length of the text.
    EXPECT_EQ(Lennul(6, std::string_view("ab\0cd ", 6)), 2);
    EXPECT_EQ(Lennul(4, "abcdef"), 4);
    EXPECT_EQ(Lennul(4, "ab\tc"), 2);
    EXPECT_EQ(Lennul(9, "abc"), 3);
    EXPECT_EQ(Lennul(3, "\xE4\xF6\xFC"), 3);  // bytes above 127 are not control characters
    // A difference of 0.00005 on 1 passes and 0.0002 does not; against 0 even 0.0001 counts as
    // different.
    EXPECT_TRUE(Releq(1.0F, 1.00005F));
    EXPECT_FALSE(Releq(1.0F, 1.0002F));
    EXPECT_FALSE(Releq(0.0F, -0.0001F));
    // Indchr gives the first place, counted from 1, within the first n characters. The stop in
    // "ab.c.d" is at 3, so n = 2 does not reach it. 0 means not found, and a negative n gives 0
    // too.
    EXPECT_EQ(Indchr(6, "ab.c.d", '.'), 3);
    EXPECT_EQ(Indchr(2, "ab.c.d", '.'), 0);
    EXPECT_EQ(Indchr(9, "abc", 'x'), 0);
    EXPECT_EQ(Indchr(-1, "abc", 'a'), 0);
}

}  // namespace
