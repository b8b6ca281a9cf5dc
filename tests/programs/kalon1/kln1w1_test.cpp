// The material choice through the headless shell on a small catalogue (the
// shapes of the tree, the sharing rule, the defaults, Escape, a typed text
// that is in no list) and on the catalogue the build makes (a ventilated air
// layer), and the diffusion columns of the layer table.
#include "programs/kalon1/kln1w1.h"

#include <cmath>
#include <functional>
#include <string>

#include "framework/files/layout.h"
#include "framework/files/pathtab.h"
#include "kaloch_fixture.h"
#include "kalon1_screen_fixture.h"
#include "framework/files/units.h"
#include "framework/screen/lmknop.h"
#include "programs/kalon1/kaloch.h"
#include "programs/thermal/rules.h"

namespace kalon1_test {
namespace {

using kaloch_test::fixture_lines;
using kaloch_test::join;

const fs::path kBuiltCatalogue = thermal_screen_test::kBuild / "seed" / "install" / "SKELDAU" / "P1" / "KALOCH.$$$";

// Mask 18 lies at column base 6, row base 3: heading on row 5, the fields on
// rows 7 to 10 from column 25.
constexpr int32_t kFieldCol = 25;
constexpr int32_t kGroupRow = 7;
constexpr int32_t kMaterialRow = 10;

class Kln1w1Test : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        // The input mask file with a mask 14 of the test's own in front: the
        // one the choice loads again on its way out.
        std::string masks = testfiles::slurp(thermal_screen_test::kMaskFile);
        const std::size_t first = masks.find("\r\n#\r\n");
        ASSERT_NE(first, std::string::npos);
        masks.insert(first + 5, "   14 Test: Schichten\r\n    0\r\n 0 0 1 80\r\nSchichten des Tests\r\n#\r\n");
        testfiles::spit(drive_.root() / "TEST.MSK", masks);
        kalo.mask_file(1) = Text<12>("TEST.MSK");
        fs::create_directories(drive_.root() / "P1");
        set_path_entry(kKalochPathIndex, "C:\\P1\\");
        catalogue(join(fixture_lines()));
        kalo.layer_count(2) = 3;
        kalo.comp_value(2, KALO::kRse) = 0.04f;
        for (int32_t j = 1; j <= KALO::kLayers; ++j) kalo.material_code(2, j) = Text<27>(KALO::kEmptyMaterial);
    }
    void TearDown() override {
        set_path_entry(kKalochPathIndex, "");
        Kalon1ScreenTest::TearDown();
    }

    void catalogue(const std::string& bytes) const { testfiles::spit(drive_.root() / "P1" / "KALOCH.$$$", bytes); }

    // Runs the choice for layer 2 of component 2 on the script; the code.
    // peek runs at the poll after `after` script steps.
    int32_t choose(std::string_view steps, const std::string& code = KALO::kEmptyMaterial,
                   std::function<void()> peek = {}, int32_t after = 0) {
        kalo.material_code(2, 2) = Text<27>(code);
        script(steps);
        if (peek) peek_after(after, std::move(peek));
        Lmfens(4, 3, 13, 75);
        int32_t c = 2;
        int32_t layer = 2;
        int32_t end = -1;
        Kln1w1(c, layer, end);
        EXPECT_EQ(shell_.pending_lines(), 0u) << "the choice ended before its script";
        EXPECT_EQ(msktxt(1).trimmed(), "Schichten des Tests") << "mask 14 is the current mask again";
        EXPECT_EQ(find_unit(21), nullptr);
        EXPECT_TRUE(shell_.missing().empty()) << "a mask line or help entry was asked for and not found";
        return end;
    }
    static std::string field(int32_t level) { return shown(kGroupRow + level - 1, kFieldCol, 50); }
    static std::string path_of(int32_t c, int32_t j) { return std::string(kalo.material_code(c, j).slice(14, 27)); }
};

// The first pass shows the path of the code: the sharing rule completes
// level 3, a family of one material shows it as read and not as a field;
// Escape leaves the layer exactly as it was.
TEST_F(Kln1w1Test, OpensOnThePathOfTheCodeAndEscapeKeepsTheLayer) {
    kalo.layer_text(2, 2) = Text<25>("alt");
    kalo.layer_value(2, 2, KALO::kLvLambda) = 0.5f;
    const std::string code = "(1234)     X  2   5   8  10";
    EXPECT_EQ(choose("key Esc", code), kln1w1_cancelled);
    EXPECT_EQ(shown(5, 23, 36), " Baustoffkatalog, Wahl für Schicht 2");
    EXPECT_EQ(shown(7, 6, 18), "Stoffgruppe");
    EXPECT_EQ(shown(10, 6, 18), "Baustoff");
    EXPECT_EQ(field(1), "Gruppe A");
    EXPECT_EQ(field(2), "Familie A1");
    EXPECT_EQ(field(3), "Mauerwerk aus Steinen");
    EXPECT_EQ(field(4).substr(0, 18), "            (2000)") << "one material: its text as read";
    EXPECT_EQ(colours(kMaterialRow, kFieldCol), "1/2");
    EXPECT_EQ(kalo.material_code(2, 2), Text<27>(code));
    EXPECT_EQ(kalo.layer_text(2, 2), Text<25>("alt"));
    EXPECT_EQ(kalo.layer_value(2, 2, KALO::kLvLambda), 0.5f);
    EXPECT_EQ(shell_.beeps(), 0u);
    expect_nothing_missing();
}

// Another group puts the first entries of its lists below it and the edit
// goes on below; a group whose first child is a material has dashes at
// levels 2 and 3 and its materials at level 4, shown with the labels of
// mask lines 6 and 7.
TEST_F(Kln1w1Test, AGroupOfMaterialsSkipsLevelsTwoAndThree) {
    kalo.layer_value(2, 2, KALO::kLvLambda) = 0.5f;
    // Level 1 takes "Gruppe B"; the edit goes to level 4 (2 and 3 absent),
    // which is accepted; the status-line button finishes.
    // The list of level 4 while its field is open: the density label only
    // where the density columns hold a density.
    bool seen = false;
    EXPECT_EQ(choose("text \"Gruppe B\"\nkey Enter\nkey Enter\nkey PgDn", KALO::kEmptyMaterial,
                     [&] {
                         seen = true;
                         EXPECT_EQ(shown(12, 16, 50), " Rohdichte: (600)" + std::string(9, ' ') + "Lambda [W/mK]:    .130");
                         EXPECT_EQ(shown(13, 16, 50), std::string(26, ' ') + "Lambda [W/mK]:    .040");
                     },
                     9),
              kln1w1_taken);
    EXPECT_TRUE(seen);
    EXPECT_EQ(field(2), std::string(49, '-'));
    EXPECT_EQ(field(3), std::string(49, '-'));
    EXPECT_EQ(colours(kGroupRow + 1, kFieldCol), "1/2");
    EXPECT_EQ(field(4), " Rohdichte: (600)" + std::string(9, ' ') + "Lambda [W/mK]:    .130");
    EXPECT_EQ(path_of(2, 2), " 3   0   0  11");
    EXPECT_EQ(kalo.material_code(2, 2), Text<27>("(600)         3   0   0  11"));
    EXPECT_EQ(kalo.layer_text(2, 2), Text<25>("Holz 600"));
    EXPECT_FLOAT_EQ(kalo.layer_value(2, 2, KALO::kLvLambda), 0.13f);
    EXPECT_EQ(kalo.vapour(2, 2, 1), 40.0f);
    EXPECT_EQ(kalo.vapour(2, 2, 2), 40.0f);
    expect_nothing_missing();
}

// Every way through the tree, as a table: the keys and the path the layer
// ends with (empty: cancelled, the code unchanged).
TEST_F(Kln1w1Test, WaysThroughTheTree) {
    struct Case {
        const char* what;
        std::string code;   // the layer's code before
        const char* steps;
        const char* path;   // characters 14-27 after, "" cancelled
        uint32_t beeps = 0;
    };
    const std::string empty = KALO::kEmptyMaterial;
    const std::vector<Case> cases{
        {"no catalogue reference: the defaults", empty, "key PgDn\nkey PgDn", " 2   5   7   9"},
        {"a path of another list: the defaults", "              3   0   0  13", "key PgDn\nkey PgDn", " 2   5   7   9"},
        {"numbered by class: the defaults", "           1  3   0   0  12", "key PgDn\nkey PgDn", " 2   5   7   9"},
        {"a code that is no number: the defaults", "              3   x   0  12", "key PgDn\nkey PgDn", " 2   5   7   9"},
        {"the code's own path", "              3   0   0  12", "key PgDn\nkey PgDn", " 3   0   0  12"},
        // A new material changes nothing below it: the edit goes on at the
        // status-line button.
        {"a second material of a group", empty, "text \"Gruppe B\"\nkey Enter\nkey Down\nkey Enter\nkey PgDn",
         " 3   0   0  12"},
        {"a level-3 entry", empty, "key Enter\nkey Enter\ntext \"Mauerwerk aus Steinen\"\nkey Enter\nkey PgDn",
         " 2   5   8  10"},
        {"a level-2 entry without level 3", empty, "key Enter\ntext \"Familie A2\"\nkey Enter\nkey PgDn",
         " 2   6   0  14"},
        // Another group: the first entries of its lists, and the edit goes
        // on at level 2.
        {"another group takes the first entries", "              2   5   8  10",
         "text \"Gruppe B\"\nkey Enter\nkey PgUp\ntext \"Gruppe A\"\nkey Enter\nkey PgDn\nkey PgDn", " 2   5   7   9"},
        {"another group goes on at level 2", "              2   5   8  10",
         "text \"Gruppe B\"\nkey Enter\nkey PgUp\ntext \"Gruppe A\"\nkey Enter\ntext \"Familie A2\"\nkey Enter\nkey PgDn",
         " 2   6   0  14"},
        {"a group of one material", empty, "text \"Gruppe C\"\nkey Enter\nkey PgDn", " 4   0   0  13"},
        {"back to level 1 and another group", empty,
         "key Enter\nkey Enter\nkey PgUp\ntext \"Gruppe C\"\nkey Enter\nkey PgDn", " 4   0   0  13"},
        {"a text in no list beeps and keeps the entry", empty, "text \"Gruppe X\"\nkey Enter\ntext \"Gruppe A\"\nkey Enter\nkey PgDn\nkey PgDn",
         " 2   5   7   9", 1},
        {"Escape after several levels changed", "              2   5   8  10",
         "text \"Gruppe B\"\nkey Enter\nkey Esc", ""},
        {"Escape at the status-line button", empty, "key PgDn\nkey Esc", ""},
        {"Enter at the status-line button finishes", empty, "key PgDn\nkey Enter", " 2   5   7   9"},
        // Back from the button: a family of one material is passed over to
        // the level above it.
        {"back from the status-line button", empty,
         "key PgDn\nkey Up\ntext \"Mauerwerk aus Steinen\"\nkey Enter\nkey PgDn", " 2   5   8  10"},
        {"the first field from the status-line button", empty,
         "key PgDn\nkey PgUp\ntext \"Gruppe C\"\nkey Enter\nkey PgDn", " 4   0   0  13"},
    };
    for (const Case& c : cases) {
        fresh_screen();
        SetUp();
        const int32_t end = choose(c.steps, c.code);
        EXPECT_EQ(end, *c.path == '\0' ? kln1w1_cancelled : kln1w1_taken) << c.what;
        EXPECT_EQ(path_of(2, 2), *c.path == '\0' ? c.code.substr(13) : std::string(c.path)) << c.what;
        if (*c.path == '\0') {
            EXPECT_EQ(kalo.material_code(2, 2), Text<27>(c.code)) << c.what;
        }
        EXPECT_EQ(shell_.beeps(), c.beeps) << c.what;
        expect_nothing_missing();
    }
}

// A missing catalogue and one whose defaults are no path: message -37, the
// choice ends as cancelled and the layer stays.
TEST_F(Kln1w1Test, AMissingOrBrokenCatalogueIsCancelled) {
    for (const bool missing : {true, false}) {
        fresh_screen();
        SetUp();
        if (missing) fs::remove(drive_.root() / "P1" / "KALOCH.$$$");
        else {
            std::vector<std::string> lines = fixture_lines();
            lines[0] = " 3   2   2   5   7 999";
            catalogue(join(lines));
        }
        EXPECT_EQ(choose(""), kln1w1_cancelled) << missing;
        EXPECT_EQ(shown_entries(), std::vector<int32_t>{kKalochMissing}) << missing;
        EXPECT_EQ(kalo.material_code(2, 2), Text<27>(KALO::kEmptyMaterial));
        EXPECT_FALSE(fs::exists(drive_.root() / "P1" / "KALOCH.$$$") && missing) << "a missing catalogue is not made";
        expect_nothing_missing();
    }
    // A component or layer outside the tables changes nothing.
    int32_t c = 0;
    int32_t layer = 2;
    int32_t end = -1;
    Kln1w1(c, layer, end);
    EXPECT_EQ(end, kln1w1_cancelled);
    c = 2;
    layer = 13;
    Kln1w1(c, layer, end);
    EXPECT_EQ(end, kln1w1_cancelled);
}

// The catalogue the build makes: a ventilated air layer is refused with
// -136 on a component whose outer surface resistance is not 0.08, and taken
// on one whose is. The PNG shows the choice with the list of the groups.
TEST_F(Kln1w1Test, AVentilatedAirLayerNeedsTheOuterResistanceOf008) {
    testfiles::spit(drive_.root() / "P1" / "KALOCH.$$$", testfiles::slurp(kBuiltCatalogue));
    const std::string steps = "text Luft\nkey Enter\ntext Bel\nkey Enter\nkey PgDn";
    EXPECT_EQ(choose(steps + "\nkey Esc"), kln1w1_cancelled);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-136});
    EXPECT_EQ(field(1), "Luftschichten");
    EXPECT_EQ(field(2), "Belüftete Luftschicht");
    expect_nothing_missing();

    fresh_screen();
    SetUp();
    testfiles::spit(drive_.root() / "P1" / "KALOCH.$$$", testfiles::slurp(kBuiltCatalogue));
    kalo.comp_value(2, KALO::kRse) = 0.08f;
    EXPECT_EQ(choose(steps), kln1w1_taken);
    EXPECT_TRUE(shown_entries().empty());
    EXPECT_EQ(path_of(2, 2), "10 408   0 405");
    EXPECT_TRUE(is_ventilated_air_layer(kalo.material_code(2, 2)));
    EXPECT_EQ(dos_to_utf8(kalo.layer_text(2, 2).trimmed()), "Luftschicht belüftet");
    expect_nothing_missing();

    // The picture: the default path with the list of the groups open.
    fresh_screen();
    SetUp();
    testfiles::spit(drive_.root() / "P1" / "KALOCH.$$$", testfiles::slurp(kBuiltCatalogue));
    bool seen = false;
    choose("key Esc", KALO::kEmptyMaterial, [&] {
        seen = true;
        EXPECT_EQ(shown(12, 16, 50), "Putze, Estriche und andere Mörtelschichten");
        save_picture("kln1w1_choice");
    });
    EXPECT_TRUE(seen);
}

// A list longer than the rows below the fields scrolls: 13 of 25 are
// shown from row 12, the arrow keys bring the others, and the entry
// chosen on a later page is the one taken.
TEST_F(Kln1w1Test, ALongListScrollsBelowTheFields) {
    std::vector<std::string> lines{" 1   2   2   0   0   3", kaloch_test::entry_line(25, 3, "Baustoffe")};
    for (int32_t i = 1; i <= 25; ++i)
        lines.push_back(kaloch_test::material_line("(" + std::to_string(400 + 100 * i) + ")",
                                                   0.05f * static_cast<float>(i), "Baustoff " + std::to_string(i), 5, i));
    catalogue(join(lines));
    std::string steps;
    for (int32_t i = 0; i < 19; ++i) steps += "key Down\n";
    std::string highlighted;
    EXPECT_EQ(choose(steps + "key Enter\nkey PgDn", KALO::kEmptyMaterial,
                     [&] {
                         EXPECT_EQ(shown(kMaterialRow, kFieldCol, 18), " Rohdichte: (500)") << "the field stays free";
                         EXPECT_EQ(shown(11, 16, 20), "");
                         EXPECT_EQ(shown(25, 16, 20), "");
                         highlighted = shown(24, 16, 20);
                         save_picture("kln1w1_long_list");
                     },
                     19),
              kln1w1_taken);
    ASSERT_EQ(highlighted.substr(0, 13), " Rohdichte: (");
    const int32_t entry = (std::stoi(highlighted.substr(13)) - 400) / 100;
    EXPECT_GT(entry, 13) << highlighted << ": the list scrolled";
    EXPECT_EQ(kalo.layer_text(2, 2).trimmed(), "Baustoff " + std::to_string(entry));
    EXPECT_EQ(kalo.vapour(2, 2, 2), static_cast<float>(entry));
    expect_nothing_missing();
}

// The diffusion columns: a catalogue layer takes μ from its material line
// while its λ is the line's; another λ, a layer numbered by class and a
// layer outside the catalogue keep theirs.
TEST_F(Kln1w1Test, DiffusionColumnsRefreshOnlyAMatchingCatalogueLayer) {
    struct Layer {
        const char* code;
        float lambda;
        float mu1, mu2;
        const char* shown1;
        const char* shown2;
        const char* colour;
    };
    const std::vector<Layer> layers{
        {"(1800)        2   5   7   9", 0.8102f, 1, 2, "      5", "     10", "1/2"},
        {"(1800)        2   5   7   9", 0.9f, 1, 2, "      1", "      2", "1/2"},
        {"(1800)     1  2   5   7   9", 0.81f, 3, 4, "      3", "      4", "1/2"},
        {KALO::kEmptyMaterial, 0.81f, 123456, 7, " 123456", "      7", "1/5"},
        {"(1800)        2   5   7  99", 0.81f, 8, 9, "      8", "      9", "1/2"},
    };
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const auto j = static_cast<int32_t>(i + 1);
        kalo.material_code(3, j) = Text<27>(layers[i].code);
        kalo.layer_value(3, j, KALO::kLvLambda) = layers[i].lambda;
        kalo.vapour(3, j, 1) = layers[i].mu1;
        kalo.vapour(3, j, 2) = layers[i].mu2;
    }
    Kwpkat(3, static_cast<int32_t>(layers.size()), 2, 8);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const auto row = static_cast<int32_t>(8 + i);
        EXPECT_EQ(cells(row, 62, 7), layers[i].shown1) << i;
        EXPECT_EQ(cells(row, 71, 7), layers[i].shown2) << i;
        EXPECT_EQ(colours(row, 62), layers[i].colour) << i;
        EXPECT_EQ(colours(row, 71), layers[i].colour) << i;
    }
    EXPECT_EQ(kalo.vapour(3, 1, 1), 5.0f);
    EXPECT_EQ(kalo.vapour(3, 2, 1), 1.0f);
    // Without the catalogue the stored values are shown; rows outside the
    // table and a component outside it draw nothing.
    fs::remove(drive_.root() / "P1" / "KALOCH.$$$");
    kalo.vapour(3, 1, 1) = 6.0f;
    Kwpkat(3, 99, 0, 1);
    EXPECT_EQ(cells(1, 60, 7), "      6");
    EXPECT_EQ(cells(12, 60, 7), "      0") << "row 12 is layer 12";
    EXPECT_EQ(cells(13, 60, 7), std::string(7, ' '));
    Kwpkat(0, 3, 0, 20);
    Kwpkat(KALO::kComponents + 1, 3, 0, 20);
    EXPECT_EQ(cells(20, 60, 7), std::string(7, ' '));
}

}  // namespace
}  // namespace kalon1_test
