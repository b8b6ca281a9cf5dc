// The component list: its screen, the rows, the new row, the buttons and
// the way out.
#include "programs/kalon1/kln1.h"

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/input/tabelle.h"
#include "incl/kalo.h"
#include "kalon1_screen_fixture.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal/kln1rows.h"
#include "programs/thermal/workfile.h"

namespace kalon1_test {
namespace {

// The table of mask 10: left column 1, first row 11, button row 21.
constexpr int32_t kTop = 11;
constexpr int32_t kButtons = 21;
// From a layered wall's name field to the next row: name, type, sub-kind
// and partial-k flag.
const std::string kNextRow = "key Enter\nkey Enter\nkey Enter\nkey Enter\n";

class Kln1Test : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        reset_kln1_screens();
        tabelle_reset();
        Klndat();
        kalo.mask_file(1) = Text<12>("KLNMAS.MSK");
        fs::create_directories(drive_.root() / "W");
        fs::create_directories(drive_.root() / "P14");
        set_path_entry(1, "C:\\W\\");
        // Every screen the list opens is noted with its row.
        auto note = [this](std::string what) {
            return [this, what](int32_t c) { opened_.push_back(what + " " + std::to_string(c)); };
        };
        Kln1Screens& s = kln1_screens();
        s.layers = note("Schichten");
        s.window = note("Fenster");
        s.sketch = [this](int32_t c) {
            opened_.push_back("Skizze " + std::to_string(c));
            return 1;
        };
        s.condensation = note("Tauwasser");
        s.choose = note("Auswahl");
        s.open_choice = [](int32_t, int32_t, int32_t& status) { status = 1; };
    }
    void TearDown() override {
        reset_kln1_screens();
        reset_row_screen();
        Kalon1ScreenTest::TearDown();
    }

    // Runs the list on the keys; each check runs at the poll after its
    // number of script steps.
    int32_t run(std::string_view keys, std::map<int32_t, std::function<void()>> checks = {}) {
        script(keys);
        auto ran = std::make_shared<std::size_t>(0);
        HeadlessEvents* events = &install_headless_events(shell_);
        auto steps = std::make_shared<int32_t>(0);
        posted_events().set_source([events, steps, ran, checks] {
            if (const auto it = checks.find(*steps); it != checks.end()) {
                it->second();
                ++*ran;
            }
            ++*steps;
            return events->step();
        });
        int32_t code = -1;
        Kln1(code);
        EXPECT_EQ(*ran, checks.size()) << "checks that did not run";
        return code;
    }

    // A defined wall with two layers (R 2.0 and 0.5), R_si 0.13, R_se 0.04.
    static void wall(int32_t c, const char* name) {
        kalo.comp_name(c) = Text<23>(name);
        kalo.kind_flags(c) = KALO::kKindWall | KALO::kKindDefined | 0x6400;
        kalo.type_bits(c) = KALO::type_bit(1);
        kalo.sub_kind(c) = 1;
        kalo.layer_count(c) = 2;
        kalo.comp_value(c, KALO::kRsi) = 0.13f;
        kalo.comp_value(c, KALO::kRse) = 0.04f;
        kalo.comp_value(c, KALO::kR) = 2.5f;
        kalo.comp_value(c, KALO::kMass) = 250.0f;
        for (int32_t j = 1; j <= 2; ++j) {
            kalo.layer_text(c, j) = Text<25>(j == 1 ? "Mauerwerk" : "Dämmung");
            kalo.material_code(c, j) = Text<27>(KALO::kEmptyMaterial);
            kalo.layer_value(c, j, KALO::kLvThickness) = j == 1 ? 0.24f : 0.1f;
            kalo.layer_value(c, j, KALO::kLvR) = j == 1 ? 0.5f : 2.0f;
            kalo.layer_value(c, j, KALO::kLvLambda) = 0.04f;
        }
        Khkwer(c);
    }

    static std::string text(int32_t row, int32_t col, int32_t len) { return dos_to_utf8(cells(row, col, len)); }

    std::vector<std::string> opened_;
};

TEST_F(Kln1Test, AnEmptyListStartsOnItsNewRow) {
    EXPECT_EQ(run("key Esc", {{0, [] {
        EXPECT_EQ(text(kTop, 2, 3), " =>");
        EXPECT_EQ(text(kTop - 4, 6, 11), "Bezeichnung");
        EXPECT_EQ(text(kTop, 30, 6), "A.Wand");
        EXPECT_EQ(text(kTop, 36, 3), "nor");
        EXPECT_EQ(text(kButtons, 2, 5), "Entf.");
        EXPECT_EQ(text(kButtons, 7, 5), "Einf.");
        save_picture("kln1_empty");
    }}}), 3);
    EXPECT_EQ(kalo.word(KALO::kWordComponents), 0);
    expect_nothing_missing();
}

}  // namespace
}  // namespace kalon1_test

namespace kalon1_test {
namespace {

// The ways out: PgDn goes on (after the whole-list check), PgUp goes back,
// Esc leaves; the check that fails keeps the user in the list.
TEST_F(Kln1Test, TheWaysOut) {
    // An empty list is refused by the whole-list check: its message, then
    // the list again, which Esc leaves.
    EXPECT_EQ(run("key PgDn\nkey PgDn\nkey Enter\nkey Esc"), 3);
    EXPECT_EQ(kalo.word(KALO::kWordComponents), 0);
    wall(1, "WAND NORD");
    kalo.word(KALO::kWordComponents) = 1;
    EXPECT_EQ(run("key PgDn\nkey PgDn"), 1);
    // Back from row 1 is row 1 again: the list is left backwards only from the table.
    EXPECT_EQ(run("key PgUp\nkey PgDn\nkey PgDn"), 1);
}

}  // namespace
}  // namespace kalon1_test

namespace kalon1_test {
namespace {

class Kln1RowsTest : public Kln1Test {
protected:
    void SetUp() override {
        Kln1Test::SetUp();
        wall(1, "WAND NORD");
        wall(2, "WAND SUED");
        wall(3, "WAND OST");
        kalo.word(KALO::kWordComponents) = 3;
    }
    // Surfaces using the components (surface word 1) and facade rows.
    static void envelope(std::vector<int32_t> surfaces, std::vector<int16_t> facades) {
        kalo.word(KALO::kWordSurfaces) = static_cast<int32_t>(surfaces.size());
        for (std::size_t i = 0; i < surfaces.size(); ++i)
            kalo.surf_word(static_cast<int32_t>(i + 1), KALO::kSurfComponent) = surfaces[i];
        kalo.word(KALO::kWordFacades) = static_cast<int32_t>(facades.size());
        for (std::size_t i = 0; i < facades.size(); ++i) kalo.facade_int(static_cast<int32_t>(i + 1), 1) = facades[i];
    }
    static std::vector<int32_t> surfaces() {
        std::vector<int32_t> v;
        for (int32_t i = 1; i <= kalo.word(KALO::kWordSurfaces); ++i) v.push_back(kalo.surf_word(i, KALO::kSurfComponent));
        return v;
    }
    static std::vector<int32_t> facades() {
        std::vector<int32_t> v;
        for (int32_t i = 1; i <= kalo.word(KALO::kWordFacades); ++i) v.push_back(kalo.facade_int(i, 1));
        return v;
    }
    static std::vector<std::string> names() {
        std::vector<std::string> v;
        for (int32_t i = 1; i <= kalo.word(KALO::kWordComponents); ++i)
            v.push_back(dos_to_utf8(text_trim_right(std::string(kalo.comp_name(i).view()))));
        return v;
    }
};

TEST_F(Kln1RowsTest, TheRowsShowTheirValues) {
    EXPECT_EQ(run("key Esc", {{0, [] {
        EXPECT_EQ(text(kTop, 2, 3), "  1");
        EXPECT_EQ(text(kTop + 1, 2, 3), "  2");
        EXPECT_EQ(text(kTop + 1, 6, 9), "WAND SUED");
        EXPECT_EQ(text(kTop + 2, 30, 6), "A.Wand");
        EXPECT_EQ(text(kTop + 2, 36, 3), "nor");
        EXPECT_EQ(text(kTop + 2, 44, 6), " 2.500");
        EXPECT_EQ(text(kTop + 2, 63, 5), " .375");
        EXPECT_EQ(text(kTop + 2, 69, 1), "N");
        EXPECT_EQ(text(kTop + 2, 71, 6), "Aufbau");
        // The new row stays blank until the list reaches it.
        EXPECT_EQ(text(kTop + 3, 2, 3), "   ");
        save_picture("kln1_rows");
    }}}), 3);
    expect_nothing_missing();
}

TEST_F(Kln1RowsTest, UnderLowTemperaturesTheTypesComeFromTheirLine) {
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.type_bits(2) = KALO::type_bit(10);
    EXPECT_EQ(run("key Esc", {{0, [] {
        EXPECT_EQ(text(kTop + 1, 30, 6), "Boden ");
        // Type 11 under low temperatures is a ceiling type without R_si and R_se.
        EXPECT_EQ(text(kTop + 1, 39, 4), "    ");
        EXPECT_EQ(text(22, 22, 18), "Innentemp. niedrig");
        save_picture("kln1_low_temperatures");
    }}}), 3);
    expect_nothing_missing();
}

// Delete: refused for a component a surface or a facade row uses; else the
// rows move up and the surfaces and facade rows behind it are renumbered.
TEST_F(Kln1RowsTest, DeleteRenumbersSurfacesAndFacades) {
    envelope({1, 3, 3}, {3, 1});
    EXPECT_EQ(run(kNextRow + "key alt+T\nkey Esc"), 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"WAND NORD", "WAND OST"}));
    EXPECT_EQ(surfaces(), (std::vector<int32_t>{1, 2, 2}));
    EXPECT_EQ(facades(), (std::vector<int32_t>{2, 1}));

    wall(3, "WAND OST");
    kalo.comp_name(2) = Text<23>("WAND SUED");
    kalo.word(KALO::kWordComponents) = 3;
    envelope({1, 3}, {2});
    shown_.clear();
    EXPECT_EQ(run(kNextRow + "key alt+T\nkey Esc"), 3);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-39});
    EXPECT_EQ(kalo.word(KALO::kWordComponents), 3);
    EXPECT_EQ(facades(), std::vector<int32_t>{2});
}

// Insert: row c is copied without its name; the surfaces and facade rows
// from c on move down with their components.
TEST_F(Kln1RowsTest, InsertRenumbersSurfacesAndFacades) {
    envelope({1, 2, 3}, {3, 1, 2});
    EXPECT_EQ(run(kNextRow + "key alt+I\nkey Esc"), 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"WAND NORD", "", "WAND SUED", "WAND OST"}));
    EXPECT_EQ(kalo.layer_count(2), 2);
    EXPECT_EQ(surfaces(), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(facades(), (std::vector<int32_t>{4, 1, 3}));
}

TEST_F(Kln1RowsTest, InsertAndDeleteAtTheirLimits) {
    struct Case {
        const char* what;
        int32_t n;
        const char* keys;
        int32_t message;
        int32_t n_after;
    };
    const Case cases[] = {
        {"insert with 48 components", 48, "key alt+I\nkey Esc", -4, 48},
        {"insert with 47 components", 47, "key alt+I\nkey Esc", 0, 48},
        {"insert into an empty list", 0, "key alt+I\nkey Esc", -2, 0},
        {"delete the new row", 0, "key alt+T\nkey Esc", -1, 0},
    };
    for (const Case& k : cases) {
        for (int32_t c = 1; c <= k.n; ++c) wall(c, "WAND");
        kalo.word(KALO::kWordComponents) = k.n;
        kalo.word(KALO::kWordSurfaces) = 0;
        kalo.word(KALO::kWordFacades) = 0;
        shown_.clear();
        EXPECT_EQ(run(k.keys), 3) << k.what;
        EXPECT_EQ(shown_entries(), k.message == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{k.message})
            << k.what;
        EXPECT_EQ(kalo.word(KALO::kWordComponents), k.n_after) << k.what;
    }
}

// Deleting from a full list makes row 49 the new row.
TEST_F(Kln1RowsTest, DeleteFromAFullList) {
    for (int32_t c = 1; c <= 50; ++c) wall(c, "WAND");
    kalo.word(KALO::kWordComponents) = 49;
    EXPECT_EQ(run("key alt+T\nkey Esc"), 3);
    EXPECT_EQ(kalo.word(KALO::kWordComponents), 48);
    EXPECT_EQ(kalo.comp_name(49), Text<23>());
    EXPECT_FLOAT_EQ(kalo.comp_value(49, KALO::kRsi), 0.13f);
    EXPECT_FLOAT_EQ(kalo.comp_value(49, KALO::kRse), 0.04f);
    EXPECT_EQ(kalo.kind_flags(49) & KALO::kKindDefined, 0);
}

// The sub-screens open for the current row, and the row is drawn again
// afterwards.
TEST_F(Kln1RowsTest, TheButtonsOpenTheirScreensForTheRow) {
    kln1_screens().layers = [this](int32_t c) {
        opened_.push_back("Schichten " + std::to_string(c));
        kalo.comp_value(c, KALO::kR) = 3.0f;
    };
    EXPECT_EQ(run(kNextRow + "key alt+U\nkey Esc", {{5, [] {
        EXPECT_EQ(text(kTop + 1, 44, 6), " 3.000");
        EXPECT_EQ(text(kTop + 1, 63, 5), " .315");
    }}}), 3);
    EXPECT_EQ(opened_, std::vector<std::string>{"Schichten 2"});
    opened_.clear();
    for (int32_t j = 1; j <= 2; ++j) kalo.vapour(3, j, 1) = kalo.vapour(3, j, 2) = 5.0f;
    kalo.cond_flags(3) = KALO::kCondResults;
    EXPECT_EQ(run(kNextRow + kNextRow + "key alt+S\nkey alt+P\nkey alt+W\nkey Esc"), 3);
    EXPECT_EQ(opened_, (std::vector<std::string>{"Skizze 3", "Tauwasser 3", "Auswahl 3"}));
}

// The sketch and the condensation check refuse rows they cannot show.
TEST_F(Kln1RowsTest, SketchAndCondensationRefuseWhatTheyCannotShow) {
    kalo.layer_value(1, 2, KALO::kLvThickness) = 0.0f;
    kalo.kind_flags(3) |= KALO::kKindNoLayers;
    EXPECT_EQ(run("key alt+S\nkey alt+P\n" + kNextRow + "key alt+P\n" + kNextRow + "key alt+S\nkey Esc"), 3);
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-64, -64, -143, -61}));
    EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace kalon1_test

namespace kalon1_test {
namespace {

// The store writes the row into the pair of its kind in the database
// folder; the same name again is refused and changes no byte.
TEST_F(Kln1RowsTest, StoreWritesTheRowIntoTheDatabase) {
    reset_kln1_screens();
    kln1_screens().check_list = [] { return 0; };
    int64_t now = 0;
    set_wdelay_clock([&now] { return now; }, [&now] { now += 500; });
    kalo.comp_text(1, 1) = Text<30>("AUSSEN PUTZ");
    EXPECT_EQ(run("key alt+G\nkey Esc"), 3);
    const fs::path index = drive_.root() / "P14" / "KLNW1.$$$", data = drive_.root() / "P14" / "KLNW2.$$$";
    ASSERT_TRUE(fs::exists(index));
    EXPECT_EQ(fs::file_size(index), 400u);
    EXPECT_EQ(fs::file_size(data), 200u);
    ComponentEntry entry;
    ASSERT_EQ(read_component(kalon1_database_folder(), ComponentKind::walls, 1, entry), 0);
    EXPECT_EQ(entry.index.name, Text<23>("WAND NORD"));
    EXPECT_EQ(entry.index.layers, 2);
    EXPECT_EQ(entry.index.first, 1);
    EXPECT_EQ(entry.index.marker, '1');
    EXPECT_FLOAT_EQ(entry.index.r, 2.5f);
    EXPECT_EQ(entry.index.text[0], Text<30>("AUSSEN PUTZ"));
    ASSERT_EQ(entry.layers.size(), 2u);
    // The bytes are those the database unit makes of the row.
    std::array<uint8_t, ComponentIndexFile::kRecord> record{};
    entry.index.encode(record);
    const std::string bytes = testfiles::slurp(index);
    EXPECT_EQ(bytes.substr(200), std::string(record.begin(), record.end()));
    EXPECT_EQ(mpull.help_text, 0);

    shown_.clear();
    EXPECT_EQ(run("key alt+G\nkey Esc"), 3);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-18});
    EXPECT_EQ(testfiles::slurp(index), bytes);
    set_wdelay_clock({}, {});
}

TEST_F(Kln1RowsTest, StoreRefusesRowsItCannotKeep) {
    int32_t stored = 0;
    kln1_screens().store = [&stored](int32_t, int32_t) {
        ++stored;
        return 0;
    };
    kalo.kind_flags(1) |= KALO::kKindNoLayers;
    kalo.kind_flags(2) &= ~KALO::kKindDefined;
    kalo.comp_name(3) = Text<23>();
    EXPECT_EQ(run("key alt+G\n" + kNextRow + "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey alt+G\n" +
                  "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey alt+G\nkey Esc"),
              3);
    // Row 3's blank name is refused as it is left, and again by the store.
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-41, -17, -56, -18}));
    EXPECT_EQ(stored, 0);
}

// A new row with layers opens the layer editor when it is completed, and
// becomes row n + 1 of the list.
TEST_F(Kln1Test, ANewRowIsTypedAndCompleted) {
    kln1_screens().layers = [this](int32_t c) {
        opened_.push_back("Schichten " + std::to_string(c));
        kalo.kind_flags(c) |= KALO::kKindDefined;
        kalo.comp_value(c, KALO::kR) = 2.0f;
    };
    EXPECT_EQ(run("text \"WAND NEU\"\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Esc", {{12, [] {
        EXPECT_EQ(text(kTop, 2, 3), "  1");
        EXPECT_EQ(text(kTop, 44, 6), " 2.000");
        EXPECT_EQ(text(kTop + 1, 2, 3), " =>");
        save_picture("kln1_new_row");
    }}}), 3);
    EXPECT_EQ(opened_, std::vector<std::string>{"Schichten 1"});
    EXPECT_EQ(kalo.word(KALO::kWordComponents), 1);
    EXPECT_EQ(kalo.comp_name(1), Text<23>("WAND NEU"));
    // Row 2 is prepared from row 1.
    EXPECT_EQ(kalo.type_bits(2), kalo.type_bits(1));
    expect_nothing_missing();
}

// A type text that names no type beeps and keeps the type.
TEST_F(Kln1RowsTest, AnUnknownTypeTextKeepsTheType) {
    const int32_t before = kalo.type_bits(1);
    EXPECT_EQ(run("key Enter\ntext XYZ\nkey Enter\nkey Esc"), 3);
    EXPECT_EQ(kalo.type_bits(1), before);
    EXPECT_EQ(kalo.kind_flags(1) & KALO::kKindWall, KALO::kKindWall);
}

// A row without layers: k is checked and R follows it; a k above
// 1 / (R_si + R_se) would need a negative R and is refused.
TEST_F(Kln1RowsTest, KOfARowWithoutLayers) {
    kalo.kind_flags(1) |= KALO::kKindNoLayers;
    kalo.comp_value(1, KALO::kR) = 1.0f;
    Khkwer(1);
    EXPECT_EQ(run("key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext 6\nkey Enter\ntext 0.3\nkey Enter\nkey Esc"),
              3);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-3});
    EXPECT_NEAR(kalo.comp_value(1, KALO::kK), 0.3f, 1e-6);
    EXPECT_NEAR(kalo.comp_value(1, KALO::kR), 1.0f / 0.3f - 0.17f, 1e-4);
}

// The partial-k flag: "j" sets it and the partial k comes from the layers on
// the cold side of the split layer; "n" clears it again.
TEST_F(Kln1RowsTest, ThePartialKFlag) {
    kalo.split_layer(1) = 1;
    kalo.side_temp(1, 1) = 20;
    kalo.side_temp(1, 2) = -10;
    EXPECT_EQ(run("key Enter\nkey Enter\nkey Enter\ntext j\nkey Enter\nkey Esc"), 3);
    EXPECT_NE(kalo.kind_flags(1) & KALO::kKindPartialK, 0);
    EXPECT_NEAR(kalo.comp_value(1, KALO::kValue5), 1.0f / (0.04f + 2.0f), 1e-5);
    EXPECT_EQ(run("key Enter\nkey Enter\nkey Enter\ntext n\nkey Enter\nkey Esc"), 3);
    EXPECT_EQ(kalo.kind_flags(1) & KALO::kKindPartialK, 0);
    EXPECT_EQ(kalo.comp_value(1, KALO::kValue5), 0.0f);
    EXPECT_EQ(kalo.split_layer(1), 1);
}

}  // namespace
}  // namespace kalon1_test

namespace kalon1_test {
namespace {

// Switching a method while envelope surfaces or volume rows exist asks
// first; "JA" drops the surfaces, the volume rows and the status bits and
// keeps the area-sheet rows and the facade rows.
TEST_F(Kln1RowsTest, AMethodSwitchAsksBeforeTheEnvelopeIsDropped) {
    envelope({1, 2}, {3});
    kalo.word(KALO::kWordVolumes) = 1;
    kalo.word(KALO::kWordAreaRows) = 4;
    kalo.word(KALO::kWordStatus) = KALO::kStatusEnvelope;
    EXPECT_EQ(run("key alt+V\nkey alt+N\nkey Esc"), 3);
    EXPECT_EQ(kalo.word(KALO::kWordSimplified), 0);
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 2);
    EXPECT_EQ(run("key alt+V\nkey alt+J\nkey Esc"), 3);
    EXPECT_EQ(kalo.word(KALO::kWordSimplified), 1);
    EXPECT_EQ(kalo.word(KALO::kWordSurfaces), 0);
    EXPECT_EQ(kalo.word(KALO::kWordVolumes), 0);
    EXPECT_EQ(kalo.word(KALO::kWordStatus), 0);
    EXPECT_EQ(kalo.word(KALO::kWordAreaRows), 4);
    EXPECT_EQ(kalo.word(KALO::kWordFacades), 1);
    // With the simplified method on, the alteration cannot be switched on.
    EXPECT_EQ(run("key alt+A\nkey Esc"), 3);
    EXPECT_EQ(kalo.word(KALO::kWordAlteration), 0);
}

// A component of type 11 under normal temperatures keeps the list at
// normal temperatures; without it the switch goes through.
TEST_F(Kln1RowsTest, TheTemperatureSwitch) {
    kalo.type_bits(2) = KALO::type_bit(10);
    EXPECT_EQ(run("key alt+N\nkey Esc"), 3);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-137});
    EXPECT_EQ(kalo.word(KALO::kWordNormalTemps), 1);
    kalo.type_bits(2) = KALO::type_bit(1);
    EXPECT_EQ(run("key alt+N\nkey Esc"), 3);
    EXPECT_EQ(kalo.word(KALO::kWordNormalTemps), 0);
    EXPECT_EQ(run("key alt+O\nkey Esc"), 3);
    EXPECT_EQ(kalo.word(KALO::kWordNormalTemps), 1);
}

// A type that a surface using the component could not take is refused.
TEST_F(Kln1RowsTest, ATypeChangeKeepsTheEnvelopeConsistent) {
    envelope({1}, {});
    EXPECT_EQ(run("key Enter\ntext Dach\nkey Enter\nkey Esc"), 3);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-44});
    EXPECT_EQ(kalo.type_bits(1), KALO::type_bit(1));
    EXPECT_EQ(kalo.kind_flags(1) & KALO::kKindWall, KALO::kKindWall);
    // Row 2 is not used: it becomes a roof; its build-up goes after "JA".
    EXPECT_EQ(run(kNextRow + "key Enter\ntext Dach\nkey Enter\nkey alt+J\nkey Esc"), 3);
    EXPECT_EQ(kalo.type_bits(2) & 0xFFC, KALO::type_bit(6));
    EXPECT_EQ(kalo.kind_flags(2) & (KALO::kKindCeiling | KALO::kKindWall | KALO::kKindDefined), KALO::kKindCeiling);
    EXPECT_EQ(kalo.layer_count(2), 0);
}

// Leaving forward runs the whole-list check; a failed check keeps the user
// in the list. Then the window routines run as the options ask.
TEST_F(Kln1RowsTest, LeavingForwardRunsTheChecks) {
    std::vector<std::string> calls;
    int32_t failures = 1;
    Kln1Screens& s = kln1_screens();
    s.check_list = [&] {
        calls.push_back("Kln1h1");
        return failures-- > 0 ? 1 : 0;
    };
    s.window_means = [&] { calls.push_back("Fenmit"); };
    s.window_quota = [&] { calls.push_back("Fenqot"); };
    s.window_flags = [&] { calls.push_back("Fenflg"); };
    kalo.word(KALO::kWordSimplified) = 1;
    EXPECT_EQ(run("key PgDn\nkey PgDn\nkey PgDn\nkey PgDn"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Kln1h1", "Kln1h1", "Fenmit", "Fenqot"}));
    calls.clear();
    kalo.word(KALO::kWordSimplified) = 0;
    kalo.word(KALO::kWordAlteration) = 1;
    kalo.word(KALO::kWordWindowOption) = 1;
    EXPECT_EQ(run("key PgDn\nkey PgDn"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Kln1h1", "Fenmit", "Fenflg"}));
}

// A work file may hold any numbers: counts, component numbers of the
// surfaces and facade rows, layer counts, sub-kinds and type bits outside
// their ranges make the list neither throw nor write outside its rows.
TEST_F(Kln1RowsTest, NumbersOutsideTheirRangesAreHarmless) {
    const int32_t counts[] = {-7, 0, 49, 50, 1000};
    for (const int32_t n : counts) {
        for (int32_t c = 1; c <= 50; ++c) wall(c, "W");
        kalo.word(KALO::kWordComponents) = n;
        kalo.word(KALO::kWordSurfaces) = 100000;
        kalo.word(KALO::kWordFacades) = -3;
        kalo.surf_word(1, KALO::kSurfComponent) = 99999;
        kalo.surf_word(2, KALO::kSurfComponent) = -1;
        kalo.layer_count(1) = 99;
        kalo.split_layer(1) = -4;
        kalo.sub_kind(1) = 200;
        kalo.sub_kind(2) = 44;
        kalo.type_bits(2) = -1;
        kalo.type_bits(3) = 0;
        kalo.comp_value(1, KALO::kRsi) = std::numeric_limits<float>::quiet_NaN();
        EXPECT_NO_THROW(run("key Enter\nkey Enter\nkey Enter\ntext j\nkey Enter\nkey alt+T\nkey alt+I\nkey alt+S\n"
                            "key alt+P\nkey alt+G\nkey alt+H\nkey Esc"))
            << n;
        EXPECT_GE(kalo.word(KALO::kWordComponents), -7) << n;
    }
}

}  // namespace
}  // namespace kalon1_test

namespace kalon1_test {
namespace {

// "ohne Schicht": a defined row with layers asks first; "JA" leaves it
// without layers with R, k and the area mass 0, undefined; a window cannot
// switch.
TEST_F(Kln1RowsTest, WithoutLayersDropsTheBuildUpAfterTheQuestion) {
    EXPECT_EQ(run("key alt+H\nkey alt+N\nkey Esc"), 3);
    EXPECT_EQ(kalo.kind_flags(1) & KALO::kKindNoLayers, 0);
    EXPECT_EQ(kalo.layer_count(1), 2);
    EXPECT_EQ(run("key alt+H\nkey alt+J\nkey Esc"), 3);
    EXPECT_NE(kalo.kind_flags(1) & KALO::kKindNoLayers, 0);
    EXPECT_EQ(kalo.kind_flags(1) & KALO::kKindDefined, 0);
    EXPECT_EQ(kalo.layer_count(1), 0);
    for (const int32_t v : {KALO::kR, KALO::kK, KALO::kMass, KALO::kValue5}) EXPECT_EQ(kalo.comp_value(1, v), 0.0f) << v;
    wall(1, "WAND NORD");
    kalo.kind_flags(2) = KALO::kKindWindow | KALO::kKindDefined;
    kalo.type_bits(2) = KALO::type_bit(KALO::kTypeTransparent);
    shown_.clear();
    EXPECT_EQ(run(kNextRow + "key alt+H\nkey Esc"), 3);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-40});
}

// Windows take the sub-kind slots 13 to 16 of line 19 (shown under the
// simplified method and for alterations only).
TEST_F(Kln1RowsTest, WindowSubKindsUseSlots13To16) {
    kalo.kind_flags(2) = KALO::kKindWindow | KALO::kKindDefined;
    kalo.type_bits(2) = KALO::type_bit(KALO::kTypeTransparent);
    kalo.comp_value(2, KALO::kK) = 1.5f;
    kalo.word(KALO::kWordSimplified) = 1;
    const char* shown[] = {"N  ", "O/W", "S  ", "son"};
    for (int32_t j = 1; j <= 4; ++j) {
        kalo.sub_kind(2) = static_cast<uint8_t>(40 + j);
        EXPECT_EQ(run("key Esc", {{0, [&] { EXPECT_EQ(text(kTop + 1, 36, 3), shown[j - 1]) << j; }}}), 3);
    }
}

// The sum of the partial k stops at a ventilated air layer; a side that
// then has no resistance has no partial k.
TEST_F(Kln1RowsTest, APartialKWithoutResistanceIsZero) {
    kalo.split_layer(1) = 1;
    kalo.side_temp(1, 1) = 20;
    kalo.side_temp(1, 2) = -10;
    std::string vented(27, ' ');
    vented.replace(15, 4, " 408");
    vented[11] = '0';
    kalo.material_code(1, 2) = Text<27>(vented);
    EXPECT_EQ(run("key Enter\nkey Enter\nkey Enter\ntext j\nkey Enter\nkey Esc"), 3);
    EXPECT_NE(kalo.kind_flags(1) & KALO::kKindPartialK, 0);
    EXPECT_EQ(kalo.comp_value(1, KALO::kValue5), 0.0f);
}

}  // namespace
}  // namespace kalon1_test

namespace kalon1_test {
namespace {

// A k above the limit of the simplified method is a warning: the value
// stands, and the window shows the limit and the k entered.
TEST_F(Kln1RowsTest, AKAboveTheLimitIsAWarning) {
    kalo.kind_flags(1) |= KALO::kKindNoLayers;
    kalo.comp_value(1, KALO::kR) = 1.0f;
    kalo.word(KALO::kWordSimplified) = 1;
    Khkwer(1);
    std::string shown;
    // Under the simplified method the area mass has no column.
    EXPECT_EQ(run("key Enter\nkey Enter\nkey Enter\nkey Enter\ntext 1.5\nkey Enter\nkey Enter\nkey Esc",
                  {{8, [&shown] { shown = text(22, 24, 31); }}}),
              3);
    EXPECT_EQ(mpull.help_text, 0);
    EXPECT_NEAR(kalo.comp_value(1, KALO::kK), 1.5f, 1e-6);
    ASSERT_EQ(shown.size(), 31u);
    EXPECT_EQ(shown.substr(26, 5), "1.500") << shown;
}

}  // namespace
}  // namespace kalon1_test

namespace kalon1_test {
namespace {

// A pair that is in use or cannot be written is said, and the list goes on.
TEST_F(Kln1RowsTest, AStoreThatCannotWriteIsSaid) {
    kln1_screens().store = [](int32_t kind, int32_t c) { return kind == 1 && c == 1 ? kDatabaseBusy : 0; };
    EXPECT_EQ(run("key alt+G\nkey Esc"), 3);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{kDatabaseBusy});
}

}  // namespace
}  // namespace kalon1_test

namespace kalon1_test {
namespace {

// A row without layers with its partial k: the heading of the partial-k
// column shows above the table.
TEST_F(Kln1RowsTest, ARowWithoutLayersShowsItsPartialK) {
    kalo.kind_flags(2) |= KALO::kKindNoLayers | KALO::kKindPartialK;
    kalo.comp_value(2, KALO::kValue5) = 0.25f;
    EXPECT_EQ(run("key Esc", {{0, [] {
        EXPECT_EQ(text(kTop + 1, 72, 5), " .250");
        EXPECT_EQ(text(kTop + 1, 69, 1), "J");
        EXPECT_EQ(text(kTop - 4, 73, 2), "Tk");
        EXPECT_EQ(text(kTop - 2, 71, 7), "Teil-k ");
        EXPECT_EQ(text(kTop + 1, 71, 1), " ");
        save_picture("kln1_without_layers");
    }}}), 3);
    expect_nothing_missing();
}

}  // namespace
}  // namespace kalon1_test
