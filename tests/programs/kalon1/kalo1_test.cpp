#include "programs/kalon1/kalo1.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/project/posfiles.h"
#include "framework/project/progentry.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/kalon1.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/codepage.h"
#include "support/files.h"
#include "support/position_state.h"

namespace fs = std::filesystem;

namespace {

TEST(Kalon1Header, TheValuesTheStartUpGets) {
    const ProgramHeader h = kalon1_header();
    EXPECT_EQ(h.program_table[0].view(), "KALON1.EXE  ");
    EXPECT_EQ(h.program_table[1].view(), "KALON2.EXE  ");
    for (std::size_t i = 2; i < h.program_table.size(); ++i) EXPECT_EQ(h.program_table[i].view(), std::string(12, ' '));
    // The title in the DOS code page: Ä is 0x8E.
    EXPECT_EQ(h.title.view(), "W\x8ERMESCHUTZNACHWEIS WSVO '95" + std::string(22, ' '));
    EXPECT_EQ(h.action_word.view(), "RECHNEN");
    EXPECT_EQ(h.action_length, 7);
    EXPECT_EQ(h.program_number.view(), "Q.407");
    for (const Text<5>& t : h.program_types) EXPECT_EQ(t.view(), "Q.407");
    EXPECT_EQ(h.version.view(), "4.50a");
    EXPECT_EQ(h.date.view(), "21.12.1992");
    EXPECT_EQ((std::vector<int32_t>{h.print_a, h.list_unit, h.print_b, h.print_c, h.print_d}),
              (std::vector<int32_t>{16, 10, 0, 0, 16}));
    EXPECT_EQ(h.start_mode, 0);
    EXPECT_EQ(h.long_name_flag, 2);
}

TEST(Kalon1Call, OneArgumentNamesThePosition) {
    struct Case {
        std::vector<std::string> args;
        int32_t called;
        std::string position;
    };
    const Case cases[] = {
        {{"kalon1"}, 0, std::string(16, ' ')},
        {{"kalon1", "WAND", "ZWEI"}, 0, std::string(16, ' ')},
        {{"kalon1", "WAND"}, 1, "WAND            "},
        // Longer than 16: the first 16 characters name it.
        {{"kalon1", "AUSSENWAND NORD OBERGESCHOSS"}, 1, "AUSSENWAND NORD "},
        {{"kalon1", ""}, 1, std::string(16, ' ')},
    };
    for (const Case& c : cases) {
        const Kalon1Call k = kalon1_call(c.args);
        EXPECT_EQ(k.called, c.called) << c.args.size();
        EXPECT_EQ(k.position.view(), c.position) << c.args.size();
    }
    // An argument beyond 30 characters is cut to 30.
    const Kalon1Call k = kalon1_call({"kalon1", std::string(40, 'A')});
    EXPECT_EQ(k.length, 30);
}

TEST(Kalon1Entries, DatabaseAndCertificate) {
    clear_program_entries();
    register_kalon1_entries();
    ASSERT_EQ(program_entries().size(), 2u);
    EXPECT_EQ(program_entries()[0].number, 9);
    EXPECT_EQ(program_entries()[0].text.view(), " Datenbank                 9" + std::string(22, ' '));
    EXPECT_EQ(program_entries()[1].number, 10);
    // ä in the DOS code page (0x84).
    EXPECT_EQ(program_entries()[1].text.view(), " W\x84rmebedarfsausweis      10" + std::string(22, ' '));
    // Registered again: the same two entries.
    register_kalon1_entries();
    EXPECT_EQ(program_entries().size(), 2u);
    clear_program_entries();
}

// A temporary save of a new position, whose work file does not exist yet,
// writes the work file and goes on to the store instead of ending the
// program on the missing file; the record takes the input step reached.
TEST(Kalon1Ippa, ANewPositionsWorkFileIsMadeNotMissed) {
    testfiles::ScratchDrive drive;
    testfiles::reset_position_state();
    fs::create_directories(drive.root() / "ARBEIT");
    fs::create_directories(drive.root() / "PLAN");
    set_path_entry(2, "C:\\PLAN\\");
    set_path_entry(4, "C:\\ARBEIT\\");
    commal.reset();
    commal.unit = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14};
    RecordingOmnilib omni;
    HeadlessShell shell;
    set_omnilib(&omni);
    set_shell(&shell);
    throw_on_exit();
    ASSERT_FALSE(fs::exists(drive.root() / "ARBEIT" / "arb1"));
    kalon1.input_step = 2;
    EXPECT_NO_THROW(ippa());
    EXPECT_EQ(compos.temp_save_step, 2);  // what the store writes as integer 14
    EXPECT_TRUE(fs::exists(drive.root() / "ARBEIT" / "arb1"));
    EXPECT_GT(fs::file_size(drive.root() / "ARBEIT" / "arb1"), 0u);
    EXPECT_TRUE(work_file_ours(1));  // the store takes it back
    EXPECT_EQ(compos.temp_save_marker, 0);
    set_exit_hook({});
    set_shell(nullptr);
    set_omnilib(nullptr);
    testfiles::reset_position_state();
}

}  // namespace
