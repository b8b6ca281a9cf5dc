// The screen routines that a thermal program installs into the hooks of
// the thermal units.
#include "programs/thermal_screen/screen_hooks.h"

#include "programs/thermal/kln1rows.h"
#include "programs/thermal/rules.h"
#include "screen_fixture.h"

namespace thermal_screen_test {
namespace {

// Installs the screen routines and calls them through the rule hook and the RowScreen table, then
// checks the cells, colours and mask state they leave. The hooks outlive a test, so the fixture
// resets them before the base class tears down.
class ScreenHooksTest : public ThermalScreenTest {
protected:
    void TearDown() override {
        rule_screen_hook() = [](int32_t, int32_t, std::string_view) {};
        reset_row_screen();
        ThermalScreenTest::TearDown();
    }
};

TEST_F(ScreenHooksTest, TheRulesAndTheRowRoutinesDrawOnTheCellScreen) {
    install_thermal_screen_hooks();
    // The hook takes the column before the row, cells() and colours() the row first.
    rule_screen_hook()(30, 8, "  .123");
    EXPECT_EQ(cells(8, 30, 6), "  .123");
    EXPECT_EQ(colours(8, 30), "1/2");

    RowScreen& s = row_screen();
    s.print(6, 5, 12, 9, "Abk");
    EXPECT_EQ(cells(9, 12, 3), "Abk");
    EXPECT_EQ(colours(9, 12), "6/5");
    s.button(40, 22, 20, " Vereinfacht", 2, 1);
    EXPECT_EQ(shown(22, 40, 20), " Vereinfacht");
    // The text's leading blank lies in column 40 and the "V" in 41, so column 42 samples the "e".
    EXPECT_EQ(colours(22, 42), "12/13");

    ASSERT_EQ(rdmsk(Text<12>("KLNMAS.MSK"), 71), rdmsk_ok);
    EXPECT_EQ(s.mask_text(2), msktxt(2));
    // Checked in skd_mqw as well as through get_state, since a pair with storage of its own would
    // pass the round trip alone.
    s.put_state(mask_item_field_col, 35);
    EXPECT_EQ(skd_mqw.field_col, 35);
    EXPECT_EQ(s.get_state(mask_item_field_col), 35);
    expect_nothing_missing();
}

}  // namespace
}  // namespace thermal_screen_test
