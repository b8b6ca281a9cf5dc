#include "framework/project/program_hooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "Forwin/menu.h"
#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/input/fieldlist.h"
#include "framework/input/lmhelp.h"
#include "framework/input/qwpump.h"
#include "framework/loadtransfer/loadbind.h"
#include "framework/project/batch.h"
#include "framework/project/handover.h"
#include "framework/project/posstore.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "framework/files/print.h"
#include "incl/mpull.h"
#include "incl/qwmeta.h"
#include "incl/chain_state.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/loadbind.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/events.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/screen.h"
#include "platform/trandat/trandat.h"
#include "support/files.h"
#include "support/masks.h"

namespace {

using namespace std::chrono_literals;

class ProgramHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        skd_mqw.reset();
        skd_pos.reset();
        compos.reset();
        commal.reset();
        mskcom.reset();
        chain_state.reset();
        batch_progress.reset();
        posted_events().reset();
        ASSERT_EQ(screen_setup_default(640, 350, 0), 0);
        set_omnilib(&omni_);
        throw_on_exit();
    }
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        set_omnilib(nullptr);
        set_ippa_hook({});
        input_hooks() = InputHooks{};
        set_field_hooks({});
        set_rebind_hook({});
        chain_state.reset();
        reset_handover_hooks();
        reset_posstore_hooks();
        screen_destroy();
    }
    static std::string cells(int32_t row, int32_t col, int32_t len) { return cell_shadow()->text(row, col, len); }
    // A text field reads the rebind command (F11), then the key "x"; the key.
    static int32_t rebind_then_x() {
        mskcom.row = 10;
        mskcom.first_column = 5;
        mskcom.last_column = 14;
        mskcom.text_field = 1;
        HeadlessShell shell;
        set_shell(&shell);
        shell.load_script("key F11\ntext x");
        install_headless_events(shell);
        Text<80> field("alt");
        int32_t key = 0;
        Reakbd(key, field, 10);
        remove_headless_events();
        set_shell(nullptr);
        return key;
    }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
};

// A program start puts the screen's and the project layer's routines into
// the hooks of the layers below: the chain end shows the loading label, the
// rebind command of the input loop runs the save hook.
TEST_F(ProgramHooksTest, ProgramStartInstallsTheRoutinesOfTheHigherLayers) {
    ASSERT_FALSE(chain_state.set_mask_state5);
    ASSERT_FALSE(input_hooks().save);
    install_program_hooks();
    ASSERT_TRUE(chain_state.set_mask_state5);
    EXPECT_TRUE(input_hooks().project_command);

    chain_state.set_mask_state5(2);
    EXPECT_EQ(cells(25, 2, 10), " LADE PRG ");

    int32_t saves = 0;
    set_ippa_hook([&] { ++saves; });
    const int32_t key = rebind_then_x();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(key, 'x');
}

// The position store's screens: Dat0e runs the description editor on the
// masks of "..\horz.msk", and the view-only message comes from mask 400.
TEST_F(ProgramHooksTest, ProgramStartInstallsTheStoreScreens) {
    ASSERT_TRUE(testfiles::lay_mask_file("SKELDAU/HORZ.MSK", drive_.root() / "SKELDAU" / "HORZ.MSK"));
    fs::create_directories(drive_.root() / "SKELDAU" / "P1W");
    dos_set_current('C', "\\SKELDAU\\P1W");
    install_program_hooks();
    HeadlessShell shell;
    set_shell(&shell);
    shell.load_script("");  // a dry script closes the window: Esc
    install_headless_events(shell);
    Description d;
    d[0] = Text<66>("alt");
    EXPECT_EQ(Dat0e(d), 3);
    EXPECT_EQ(d[0], Text<66>("alt"));
    EXPECT_EQ(cells(2, 4, 21), "Positionsbeschreibung");

    compos.batch_mode = 3;
    comdru.param[27] = 1;
    int32_t status = -1;
    Pabspr(status);
    EXPECT_EQ(status, store_view_only);
    ASSERT_FALSE(shell.events().empty());
    EXPECT_EQ(shell.events().back().text,
              "Die Position ist nur zum Ansehen ge\xC3\xB6" "ffnet.\n\rDie \xC3\x84nderungen werden nicht gespeichert.");
    remove_headless_events();
    set_shell(nullptr);
}

// The progress window of a batch run draws on the mask screen without any
// set-up, and names the current position.
TEST_F(ProgramHooksTest, ProgressWindowDrawsOnTheMaskScreen) {
    fs::create_directories(drive_.root() / "ARBEIT");
    set_path_entry(4, "C:\\ARBEIT\\");
    std::string rec = "Pos 1" + std::string(11, ' ') + "Q.407" + "0001" + "ok  " + std::string(7, ' ');
    std::ofstream(drive_.root() / "ARBEIT" / "STAP", std::ios::binary) << rec << rec;
    compos.name = Text<16>("HAUS-1");
    Berwin("    Berechnung laeuft    ", "Schritt 1");
    EXPECT_EQ(cells(6, 34, 12), " BERECHNUNG ");
    EXPECT_EQ(cells(8, 21, 8), "Position");
    EXPECT_EQ(cells(8, 33, 16), "HAUS-1          ");
    EXPECT_EQ(cells(10, 37, 17), "Berechnung laeuft");
    EXPECT_EQ(cells(16, 30, 21), "Berechnete Positionen");
    // The scale stands whole on either side of the bar, inside the window.
    EXPECT_EQ(cells(18, 11, 2), "0%");
    EXPECT_EQ(cells(18, 65, 4), "100%");
}

// With locking on, the take-over shows the position in the name field of
// the status line before it fetches the first data file.
TEST_F(ProgramHooksTest, TakeOverShowsThePositionInTheStatusLine) {
    set_path_entry(2, "C:\\SKELDAU\\W1\\D1\\");
    compos.number = 12;
    compos.name = Text<16>("POS-A");
    skd_pos.set(plan_locking, 1);
    int32_t status = -1;
    Ldatena(status);
    EXPECT_EQ(cells(25, 28, 16), "POS-A           ");
}

// The load transfer's routines: the position list and the free numbers of
// field input, the command's number, and the rebind command, which writes
// the bind table back into the position's data file 016 after the save
// hook; the command is grey until a table is read.
TEST_F(ProgramHooksTest, ProgramStartInstallsTheLoadTransfer) {
    fs::create_directories(drive_.root() / "SKELDAU" / "W1" / "D1");
    set_path_entry(2, "C:\\SKELDAU\\W1\\D1\\");
    compos.number = 3;
    loadbind_area.reset();
    menu_reset();
    set_field_hooks({});
    install_program_hooks();
    EXPECT_TRUE(field_hooks().position_list);
    EXPECT_TRUE(input_hooks().load_text);
    EXPECT_TRUE(menu_item_grey(120));
    int32_t n = 0, p = 0;
    field_free_references(n, p);
    EXPECT_EQ(n, 1);  // no table
    EXPECT_EQ(p, 1);

    Lwbind(1, 1, 1, 2);
    EXPECT_FALSE(menu_item_grey(120));
    loadbind_area.record[1].reference = -4;
    field_free_references(n, p);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p, 1);
    int32_t saves = 0;
    set_ippa_hook([&] { ++saves; });
    EXPECT_EQ(rebind_then_x(), 'x');
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(loadbind_area.allocated);
    int32_t count = 0;
    ASSERT_EQ(InitBindData("C:\\SKELDAU\\W1\\D1\\dat0003.016", 1, count), 0);
    EXPECT_EQ(count, 1);
    LoadBindFree();
    Lwakt();
}

// The picture block of a mask and the help routine open the real viewers:
// without a stroke font the picture says so in its message box, and a help
// picture that cannot be read ends the help box with the metafile message;
// the program goes on in both cases.
TEST_F(ProgramHooksTest, ThePictureAndHelpViewersAreInstalled) {
    const fs::path fixtures(SKD_FIXTURES);
    fs::copy_file(fixtures.parent_path().parent_path() / "data" / "BCONF", drive_.root() / "bconf");
    fs::copy_file(fixtures / "plot" / "BILD.MSK", drive_.root() / "BILD.MSK");
    fs::copy_file(fixtures / "plot" / "BILD.MET", drive_.root() / "BILD.MET");
    set_path_entry(8, "C:\\");
    qwmeta.reset();
    int32_t status = 0;
    Lbconf(status, 25, 0);
    HelpFiles files;
    std::string error;
    std::ifstream in(fixtures / "help" / "test.hlt", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(help_build(source, files, error), 0) << error;
    ASSERT_EQ(help_write(drive_.root() / "test", files), 0);
    HeadlessShell shell;
    set_shell(&shell);
    clear_rdmsk_calls();
    lmhelp_reset();
    install_program_hooks();

    EXPECT_EQ(rdmsk("BILD.MSK", 1), rdmsk_ok);
    mpull.reset();
    mpull.help_stem = Text<10>("test");
    mpull.help_picture = 7;
    Lmhelp(0);
    set_rdmsk_hooks({});
    set_help_dialog({});
    set_shell(nullptr);
    EXPECT_TRUE(rdmsk_calls().empty());
    EXPECT_TRUE(lmhelp_calls().empty());
    std::vector<std::string> boxes;
    for (const ShellEvent& e : shell.events())
        if (e.type == ShellEvent::Type::box) boxes.push_back(e.title + ": " + e.text.substr(std::min(e.text.find_first_not_of(' '), e.text.size())));
    EXPECT_EQ(boxes, (std::vector<std::string>{"RUZAD: Characterfile kann nicht geoeffnet werden!",
                                               "Fehler:: Fehler beim Öffnen von Metafile!"}));
}

}  // namespace

