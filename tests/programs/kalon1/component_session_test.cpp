// Whole sessions of the component list with its real screens: components
// typed layer by layer, a layer taken from the material catalogue the build
// makes, and k in the layer editor's result line and in the list against a
// hand calculation.
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/files/pathtab.h"
#include "kalon1_screen_fixture.h"
#include "programs/kalon1/kaloch.h"
#include "programs/kalon1/kln1.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/workfile.h"

namespace kalon1_test {
namespace {

const fs::path kBuiltCatalogue = thermal_screen_test::kBuild / "seed" / "install" / "SKELDAU" / "P1" / "KALOCH.$$$";

class ComponentSession : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        reset_kln1_screens();
        Klndat();
        kalo.mask_file(1) = Text<12>("KLNMAS.MSK");
        kalo.word(KALO::kWordNormalTemps) = 1;
        fs::create_directories(drive_.root() / "P1");
        testfiles::spit(drive_.root() / "P1" / "KALOCH.$$$", testfiles::slurp(kBuiltCatalogue));
        set_path_entry(kKalochPathIndex, "C:\\P1\\");
    }
    void TearDown() override {
        set_path_entry(kKalochPathIndex, "");
        reset_kln1_screens();
        Kalon1ScreenTest::TearDown();
    }
    int32_t run(std::string_view steps, std::map<int32_t, std::function<void()>> checks = {}) {
        int32_t code = -1;
        run_screen(steps, std::move(checks), [&code] { Kln1(code); });
        return code;
    }
};

// Lines of a script before its end: where a check of run() goes.
int32_t lines_of(const std::string& steps) { return static_cast<int32_t>(std::count(steps.begin(), steps.end(), '\n')); }

// A wall with a ventilated facade (sub-kind "hin", R_se 0.08), its layers
// typed from the outside as the editor's order label says: the cladding, the
// ventilated air layer chosen from the catalogue, then four layers typed. The
// cladding outside the air layer does not count:
// k = 1 / (0.13 + 0.015/0.70 + 0.175/0.99 + 0.12/0.040 + 0.08) = 1 / 3.40820 = 0.2934.
TEST_F(ComponentSession, AWallWithAVentilatedFacade) {
    const std::string layers =
        "text \"WAND HINTERL\"\nkey Enter\nkey Enter\ntext hin\nkey Enter\nkey Enter\n"
        "text Holzschalung\nkey Enter\ntext 600\nkey Enter\ntext 0.13\nkey Enter\ntext 2.4\nkey Enter\n"
        "key alt+K\ntext Luft\nkey Enter\ntext Bel\nkey Enter\nkey PgDn\nkey Enter\nkey Enter\ntext 4\nkey Enter\n"
        "text Mineralwolle\nkey Enter\ntext 30\nkey Enter\ntext 0.04\nkey Enter\ntext 12\nkey Enter\n"
        "text \"KS-Mauerwerk\"\nkey Enter\ntext 1800\nkey Enter\ntext 0.99\nkey Enter\ntext 17.5\nkey Enter\n"
        "text Kalkputz\nkey Enter\ntext 1400\nkey Enter\ntext 0.7\nkey Enter\ntext 1.5\nkey Enter\n";
    const std::string finish = "key PgDn\nkey PgDn\n";
    std::string editor, list;
    const int32_t code = run(layers + finish + "key Esc\n",
                             {{lines_of(layers), [&editor] {
                                   editor = cell_shadow()->dump_cells();
                                   save_picture("component_session_ventilated_layers");
                               }},
                              {lines_of(layers + finish), [&list] {
                                   list = cell_shadow()->dump_cells();
                                   save_picture("component_session_ventilated_list");
                               }}});
    EXPECT_EQ(code, 3);
    EXPECT_NE(editor.find("Folge  von außen"), std::string::npos) << editor;
    EXPECT_NE(editor.find("     2 Luftschicht belüftet                      4.00   .000"), std::string::npos) << editor;
    EXPECT_NE(editor.find("k-Wert =    .293 W/(m²K)"), std::string::npos) << editor;
    // R of the layers inside the air layer, R_se of the ventilated facade, k.
    EXPECT_NE(list.find("   1 WAND HINTERL            A.Wandhin .13  3.198  .08"), std::string::npos) << list;
    EXPECT_NE(list.find(" .293 N Aufbau"), std::string::npos) << list;
    ASSERT_EQ(kalo.word(KALO::kWordComponents), 1);
    EXPECT_EQ(kalo.layer_count(1), 5);
    EXPECT_TRUE(is_ventilated_air_layer(kalo.material_code(1, 2)));
    EXPECT_NEAR(kalo.comp_value(1, KALO::kRse), 0.08f, 1e-6f);
    EXPECT_NEAR(kalo.comp_value(1, KALO::kK), 1.0f / 3.40820f, 2e-5f);
    EXPECT_TRUE(kalo.has_kind(1, KALO::kKindDefined));
    expect_nothing_missing();
}

}  // namespace
}  // namespace kalon1_test
