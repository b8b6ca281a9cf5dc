#include "programs/kalon3/kalon3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/project/handover.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib_recording.h"
#include "support/files.h"
#include "support/position_state.h"

namespace {

namespace fs = std::filesystem;

TEST(Kalon3Header, TheValuesTheStartUpGets) {
    const ProgramHeader h = kalon3_header();
    for (const Text<12>& t : h.program_table) EXPECT_TRUE(t.blank());
    // "Formblätter" in the DOS code page: ä is 0x84.
    EXPECT_EQ(h.title.view(), "Formbl\x84tter" + std::string(39, ' '));
    EXPECT_EQ(h.program_number.view(), "Q.407");
    for (const Text<5>& t : h.program_types) EXPECT_TRUE(t.blank());
    EXPECT_EQ(h.action_word.view(), "RECHNEN");
    EXPECT_EQ(h.action_length, 7);
    EXPECT_TRUE(h.version.blank());
    EXPECT_EQ(h.date.view(), "14.02.1995");
    EXPECT_EQ((std::vector<int32_t>{h.print_a, h.list_unit, h.print_b, h.print_c, h.print_d}),
              (std::vector<int32_t>{16, 10, 0, 0, 16}));
    EXPECT_EQ(h.start_mode, 0);
    EXPECT_EQ(h.long_name_flag, -2);
}

// KALON3 hands over no position: "arbi" names position 0, the print list
// and the program, with the program folder as its folder line; a reader
// takes it back, and the release of locking touches no real position.
TEST(Kalon3Handover, ArbiNamesTheProgramAndNoPosition) {
    testfiles::ScratchDrive drive;
    testfiles::reset_position_state();
    fs::create_directories(drive.root() / "P1");
    fs::create_directories(drive.root() / "PLAN");
    set_path_entry(1, "C:\\P1\\");
    set_path_entry(2, "C:\\PLAN\\");
    set_path_entry(4, "C:\\");
    testfiles::spit(drive.root() / "arbi", "");
    RecordingOmnilib omni;
    set_omnilib(&omni);
    throw_on_exit();
    skd_pos.set(plan_locking, 1);
    // What the start-up left: the name of the last position, no number.
    compos.name = Text<16>("WAND NORD");

    kalon3_after_startup(kalon3_header());
    kalon3_handover();

    const std::string arbi = testfiles::slurp(drive.root() / "arbi");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < arbi.size();) {
        const std::size_t end = arbi.find("\r\n", at);
        if (end == std::string::npos) break;
        lines.push_back(arbi.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[3], "    0");
    EXPECT_EQ(lines[8], "WAND NORD       ");
    EXPECT_EQ(lines[11], "   80");
    EXPECT_EQ(lines[13], "Formbl\x84tter" + std::string(39, ' '));
    EXPECT_EQ(lines[14], "druck.lst     ");
    EXPECT_EQ(lines[17], "C:\\P1\\");
    EXPECT_EQ(lines[18], "KALON3.EXE");
    EXPECT_EQ(commal.title.trimmed(), "Formbl\x84tter");
    EXPECT_EQ(compos.program_number.view(), "Q.407");
    // The only release asked for is that of position 0, which nobody holds.
    ASSERT_EQ(omni.count("UnLockPosition"), 1u);
    EXPECT_EQ(omni.calls("UnLockPosition")[0].args.at(0), "0");

    // Read back as a program without locking takes it over.
    skd_pos.set(plan_locking, 0);
    COMPOS back;
    handover_read(unit_handover, back);
    EXPECT_EQ(back.number, 0);
    EXPECT_EQ(back.names14[0].trimmed(), "druck.lst");
    EXPECT_EQ(back.position_path.trimmed(), "KALON3.EXE");
    EXPECT_EQ(back.type_index, 80);

    set_exit_hook({});
    set_omnilib(nullptr);
    testfiles::reset_position_state();
}

}  // namespace
