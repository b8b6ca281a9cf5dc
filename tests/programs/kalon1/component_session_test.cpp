// Whole sessions of the component list with its real screens: components
// typed layer by layer, a layer taken from the material catalogue the build
// makes, and k in the layer editor's result line and in the list against a
// hand calculation.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "framework/files/pathtab.h"
#include "framework/input/qwpump.h"
#include "kalon1_screen_fixture.h"
#include "programs/kalon1/kaloch.h"
#include "programs/kalon1/kln1.h"
#include "programs/thermal/kdbase.h"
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
        // The catalogue in the program folder, the database pairs beside it.
        fs::create_directories(drive_.root() / "P1");
        fs::create_directories(drive_.root() / "P14");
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

// The ventilated facade wall typed into the list and its layer editor,
// from its name to its last layer.
const std::string kVentilatedWall =
    "text \"WAND HINTERL\"\nkey Enter\nkey Enter\ntext hin\nkey Enter\nkey Enter\n"
    "text Holzschalung\nkey Enter\ntext 600\nkey Enter\ntext 0.13\nkey Enter\ntext 2.4\nkey Enter\n"
    "key alt+K\ntext Luft\nkey Enter\ntext Bel\nkey Enter\nkey PgDn\ntext 4\nkey Enter\n"
    "text Mineralwolle\nkey Enter\ntext 30\nkey Enter\ntext 0.04\nkey Enter\ntext 12\nkey Enter\n"
    "text \"KS-Mauerwerk\"\nkey Enter\ntext 1800\nkey Enter\ntext 0.99\nkey Enter\ntext 17.5\nkey Enter\n"
    "text Kalkputz\nkey Enter\ntext 1400\nkey Enter\ntext 0.7\nkey Enter\ntext 1.5\nkey Enter\n";

// Lines of a script before its end: where a check of run() goes.
int32_t lines_of(const std::string& steps) { return static_cast<int32_t>(std::count(steps.begin(), steps.end(), '\n')); }

// A wall with a ventilated facade (sub-kind "hin", R_se 0.08), its layers
// typed from the outside as the editor's order label says: the cladding, the
// ventilated air layer chosen from the catalogue, then four layers typed. The
// cladding outside the air layer does not count:
// k = 1 / (0.13 + 0.015/0.70 + 0.175/0.99 + 0.12/0.040 + 0.08) = 1 / 3.40820 = 0.2934.
TEST_F(ComponentSession, AWallWithAVentilatedFacade) {
    const std::string layers = kVentilatedWall;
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
    EXPECT_TRUE(shown_entries().empty());
    expect_nothing_missing();
}

// A roof with a partial k ("j" in the row): three layers typed from the
// outside, the split layer asked for on finishing (2: side 1 is the
// cladding and the insulation).
// k = 1 / (0.13 + 0.024/0.13 + 0.20/0.040 + 0.0125/0.21 + 0.04) = 1 / 5.41414 = 0.1847;
// the partial k = 1 / (0.04 + 0.024/0.13 + 0.20/0.040) = 1 / 5.22462 = 0.1914.
TEST_F(ComponentSession, ARoofWithAPartialK) {
    const std::string layers =
        "text DACH\nkey Enter\ntext Dach\nkey Enter\nkey Enter\ntext j\nkey Enter\n"
        "text Holzschalung\nkey Enter\ntext 600\nkey Enter\ntext 0.13\nkey Enter\ntext 2.4\nkey Enter\n"
        "text Mineralwolle\nkey Enter\ntext 30\nkey Enter\ntext 0.04\nkey Enter\ntext 20\nkey Enter\n"
        "text Gipskarton\nkey Enter\ntext 900\nkey Enter\ntext 0.21\nkey Enter\ntext 1.25\nkey Enter\n";
    std::string editor, list;
    const int32_t code = run(layers + "key PgDn\nkey PgDn\ntext 2\nkey Enter\nkey PgDn\nkey Esc\n",
                             {{lines_of(layers), [&editor] { editor = cell_shadow()->dump_cells(); }},
                              {lines_of(layers) + 5, [&list] { list = cell_shadow()->dump_cells(); }}});
    EXPECT_EQ(code, 3);
    EXPECT_NE(editor.find("k-Wert =    .185 W/(m²K)"), std::string::npos) << editor;
    EXPECT_NE(list.find("   1 DACH                    Dach  nor .13  5.244  .04"), std::string::npos) << list;
    EXPECT_NE(list.find(" .185 J Aufbau"), std::string::npos) << list;
    EXPECT_EQ(kalo.split_layer(1), 2);
    EXPECT_TRUE(kalo.has_kind(1, KALO::kKindPartialK));
    EXPECT_NEAR(kalo.comp_value(1, KALO::kK), 1.0f / 5.41414f, 2e-5f);
    EXPECT_NEAR(kalo.comp_value(1, KALO::kValue5), 1.0f / 5.22462f, 2e-5f);
    EXPECT_TRUE(shown_entries().empty());
    expect_nothing_missing();
}

// The ventilated wall stored into the database from row 1, then chosen back
// into the new row and the row completed: row 2 is row 1 field by field, and
// the stored record is the one the database unit makes of the row.
TEST_F(ComponentSession, AStoredWallChosenBackIsTheSameRow) {
    const std::string steps = kVentilatedWall +
                              "key PgDn\nkey PgDn\n"                              // the editor finished
                              "key PgUp\nkey alt+G\n"                             // row 1 stored
                              "key Enter\nkey Enter\nkey Enter\nkey Enter\n"       // to the new row
                              "key alt+W\nkey Enter\nkey Enter\n"                 // its entry chosen
                              "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Esc\n";  // the row completed
    // The store's pause after its message passes at once.
    int64_t now = 0;
    set_wdelay_clock([&now] { return now; }, [&now] { now += 500; });
    EXPECT_EQ(run(steps), 3);
    set_wdelay_clock({}, {});
    ASSERT_EQ(kalo.word(KALO::kWordComponents), 2);
    ComponentEntry entry;
    ASSERT_EQ(read_component(kalon1_database_folder(), ComponentKind::walls, 1, entry), 0);
    EXPECT_EQ(entry.index.name, Text<23>("WAND HINTERL"));
    std::array<uint8_t, ComponentIndexFile::kRecord> record{};
    entry.index.encode(record);
    EXPECT_EQ(testfiles::slurp(drive_.root() / "P14" / "KLNW1.$$$").substr(ComponentIndexFile::kRecord),
              std::string(record.begin(), record.end()));
    EXPECT_EQ(kalo.comp_name(2), kalo.comp_name(1));
    EXPECT_EQ(kalo.kind_flags(2), kalo.kind_flags(1));
    EXPECT_EQ(kalo.type_bits(2), kalo.type_bits(1));
    EXPECT_EQ(kalo.sub_kind(2), kalo.sub_kind(1));
    EXPECT_EQ(kalo.flag3(2), kalo.flag3(1));
    EXPECT_EQ(kalo.cond_flags(2), kalo.cond_flags(1));
    EXPECT_EQ(kalo.boundary_layer(2), kalo.boundary_layer(1));
    EXPECT_EQ(kalo.split_layer(2), kalo.split_layer(1));
    for (int32_t s = 1; s <= 2; ++s) EXPECT_EQ(kalo.side_temp(2, s), kalo.side_temp(1, s)) << s;
    for (int32_t k = 1; k <= 7; ++k) EXPECT_EQ(kalo.comp_value(2, k), kalo.comp_value(1, k)) << k;
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(kalo.insert_value(2, k), kalo.insert_value(1, k)) << k;
    ASSERT_EQ(kalo.layer_count(2), kalo.layer_count(1));
    for (int32_t j = 1; j <= kalo.layer_count(1); ++j) {
        EXPECT_EQ(kalo.layer_text(2, j), kalo.layer_text(1, j)) << j;
        EXPECT_EQ(kalo.material_code(2, j), kalo.material_code(1, j)) << j;
        EXPECT_EQ(kalo.pattern(2, j), kalo.pattern(1, j)) << j;
        for (int32_t v = 1; v <= 4; ++v) EXPECT_EQ(kalo.layer_value(2, j, v), kalo.layer_value(1, j, v)) << j << " " << v;
        for (int32_t v = 1; v <= 2; ++v) EXPECT_EQ(kalo.vapour(2, j, v), kalo.vapour(1, j, v)) << j << " " << v;
    }
    expect_nothing_missing();
}

}  // namespace
}  // namespace kalon1_test
