// The catalogue choice through the headless shell, over small pairs that
// the database's own writers store: a walls pair of 14 entries (two pages
// of the list) with one entry of another wall type, one of type 10 and one
// that breaks its layout, a ceilings pair of two, no windows pair.
#include "programs/kalon1/kln1d.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "kalon1_screen_fixture.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal/rules.h"

namespace kalon1_test {
namespace {

constexpr int32_t kRow = 3;                         // the row chosen into
constexpr int32_t kX = 2, kY = 3;                   // mask 17's parameters
constexpr int32_t kFieldRow = kY + 5, kFieldCol = kX + 17;
constexpr int32_t kListRow = 10, kListCol = 44;
constexpr int32_t kButtonRow = kY + 8;
constexpr int32_t kScratch = 50;                    // the row the fixture stores from

// The walls: "WAND 01" .. "WAND 14"; 05 is unheated (type 4), 07 an inner
// component (type 10), 09 has a k that is not a number.
constexpr int32_t kWalls = 14;
int32_t wall_type(int32_t i) { return i == 5 ? 4 : i == 7 ? 10 : 1; }
std::string wall_name(int32_t i) { return (i < 10 ? "WAND 0" : "WAND ") + std::to_string(i); }

class CatalogueChoiceTest : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        fs::create_directories(drive_.root() / "P1");
        fs::create_directories(drive_.root() / "P14");
        set_path_entry(1, "C:\\P1\\");
        kalo.word(KALO::kWordNormalTemps) = 1;
        for (int32_t i = 1; i <= kWalls; ++i) store(ComponentKind::walls, wall_name(i), wall_type(i), 1 + i % 4, i == 9);
        store(ComponentKind::ceilings, "DACH 1", 6, 2);
        store(ComponentKind::ceilings, "DECKE 2", 7, 3);
        fresh_case();
    }
    // The screen, the areas and the rows 1..3 (walls "ALT") as at the start,
    // the pairs as stored.
    void fresh_case() {
        fresh_screen();
        set_path_entry(1, "C:\\P1\\");
        kalo.word(KALO::kWordNormalTemps) = 1;
        kalo.word(KALO::kWordComponents) = kRow;
        for (int32_t c = 1; c <= kRow; ++c) {
            kalo.comp_name(c) = "ALT";
            kalo.kind_flags(c) = KALO::kKindDefined | KALO::kKindWall;
            kalo.type_bits(c) = KALO::type_bit(1);
            kalo.layer_count(c) = 1;
            kalo.comp_value(c, KALO::kK) = 9.0F;
        }
    }
    void TearDown() override {
        int32_t closing = kKdopenClose;
        Kdopen(0, 0, closing);
        set_path_entry(1, "");
        Kalon1ScreenTest::TearDown();
    }

    // Stores an entry of `layers` layers of the type through the row
    // append (a k that is not a number through the raw append).
    static void store(ComponentKind kind, const std::string& name, int32_t type, int32_t layers, bool bad = false) {
        const int32_t c = kScratch;
        kalo.comp_name(c) = Text<23>(name);
        kalo.kind_flags(c) = KALO::kKindDefined | (1 << (static_cast<int32_t>(kind) + 1));
        kalo.type_bits(c) = KALO::type_bit(type);
        kalo.layer_count(c) = layers;
        kalo.comp_value(c, KALO::kRsi) = 0.13F;
        kalo.comp_value(c, KALO::kRse) = 0.04F;
        kalo.comp_value(c, KALO::kR) = 0.1F * static_cast<float>(layers);
        kalo.comp_value(c, KALO::kK) = 1.0F / (0.17F + 0.1F * static_cast<float>(layers));
        kalo.sub_kind(c) = type == 1 ? 1 : 0;
        for (int32_t j = 1; j <= layers; ++j) {
            kalo.layer_text(c, j) = Text<25>("Schicht " + std::to_string(j));
            kalo.material_code(c, j) = KALO::kEmptyMaterial;
            kalo.layer_value(c, j, KALO::kLvLambda) = 1.0F;
            kalo.layer_value(c, j, KALO::kLvThickness) = 0.1F;
            kalo.layer_value(c, j, KALO::kLvR) = 0.1F;
        }
        const std::string folder = kalon1_database_folder();
        if (!bad) {
            ASSERT_EQ(append_component(folder, kind, c), 0) << name;
            return;
        }
        ComponentIndexFile r;
        r.layers = layers;
        r.name = Text<23>(name);
        r.type_bits = KALO::type_bit(type);
        r.k = std::numeric_limits<float>::quiet_NaN();
        std::vector<uint8_t> index(ComponentIndexFile::kRecord);
        r.encode(std::span<uint8_t, ComponentIndexFile::kRecord>(index.data(), index.size()));
        std::vector<uint8_t> data(static_cast<std::size_t>(layers) * ComponentDataFile::kRecord);
        for (int32_t j = 0; j < layers; ++j) {
            ComponentDataFile d;
            d.encode(std::span<uint8_t, ComponentDataFile::kRecord>(data.data() + j * ComponentDataFile::kRecord,
                                                                     ComponentDataFile::kRecord));
        }
        ASSERT_EQ(append_record(folder, kind, index, data), 0) << name;
    }

    // The caller's part: the pair of the row's kind opened, then the
    // choice on the script. False when the pair did not open.
    bool run(std::string_view steps, int32_t kind = 1) {
        script(steps);
        Lmfens(kY + 1, kX, 19, 78);
        int32_t status = 1;
        Kdopen(kind, kKdopenChoose, status);
        if (status == kKdopenFailed) return false;
        Kln1d(kRow);
        return true;
    }
    // Line q of the list as shown (the name and type columns).
    static std::string line(int32_t q) { return shown(kListRow + q - 1, kListCol, 33); }
    static std::string click(int32_t row, int32_t col) {
        return "click " + std::to_string(row) + " " + std::to_string(col) + "\n";
    }
    static std::string name_of(int32_t c) { return std::string(kalo.comp_name(c).trimmed()); }

    void expect_clean() {
        expect_nothing_missing();
        EXPECT_TRUE(shell_.missing().empty());
        EXPECT_EQ(kdopen_kind(), 0) << "the pair stays open";
    }
};

// ---- The list and the copy -----------------------------------------------------

TEST_F(CatalogueChoiceTest, AnEntryOfEitherPageIsCopiedWithItsLayers) {
    const std::string down = click(kListRow + 11, kListCol + 33);  // the bar's down arrow
    struct Case {
        const char* what;
        std::string steps;
        int32_t entry;
        std::string first_line;  // the list's first line at the end
    };
    for (const Case& k : std::vector<Case>{
             {"a line of the first page", click(kListRow + 2, 50) + "key Enter\n", 3, "WAND 01"},
             // Each step scrolls one line: the field returns, the page of the
             // new first entry is filled and the field goes on.
             {"two steps down, then the last line", down + down + click(kListRow + 11, 50) + "key Enter\n", 14,
              "WAND 03"},
             {"the name typed", "text \"WAND 06\"\nkey Enter\nkey Enter\n", 6, "WAND 01"},
         }) {
        fresh_case();
        ASSERT_TRUE(run(k.steps)) << k.what;
        EXPECT_EQ(name_of(kRow), wall_name(k.entry)) << k.what;
        EXPECT_EQ(line(1).substr(0, 8), " " + k.first_line) << k.what;
        EXPECT_EQ(line(1).substr(24), "Wand") << k.what;
        EXPECT_EQ(shown(kFieldRow, kFieldCol, 24), " " + wall_name(k.entry)) << k.what;
        // The list stays as the name field left it, its names marked: the
        // end field after it opens no list.
        EXPECT_EQ(colours(kListRow + 1, kListCol + 1), "19/8") << k.what;
        // The row is the entry as the database reads it into a row.
        ASSERT_EQ(read_into_row(kalon1_database_folder(), ComponentKind::walls, k.entry, 1), 0);
        EXPECT_EQ(kalo.layer_count(kRow), 1 + k.entry % 4) << k.what;
        EXPECT_EQ(kalo.layer_count(kRow), kalo.layer_count(1)) << k.what;
        EXPECT_EQ(kalo.kind_flags(kRow), kalo.kind_flags(1)) << k.what;
        EXPECT_EQ(kalo.comp_value(kRow, KALO::kK), kalo.comp_value(1, KALO::kK)) << k.what;
        EXPECT_EQ(kalo.layer_text(kRow, 1).trimmed(), "Schicht 1") << k.what;
        EXPECT_EQ(kalo.kind_flags(kRow) & (KALO::kKindWall | KALO::kKindCeiling | KALO::kKindWindow), KALO::kKindWall);
        EXPECT_TRUE(shown_.empty()) << k.what;
        EXPECT_EQ(shell_.beeps(), 0u) << k.what;
        expect_clean();
    }
}

TEST_F(CatalogueChoiceTest, EscapeLeavesEveryRowAsItWas) {
    const KALO before = kalo;
    ASSERT_TRUE(run("key Esc\n"));
    EXPECT_TRUE(kalo == before);
    EXPECT_EQ(shown(kY + 2, kX + 5, 50), " Bauteil aus der Datenbank für Zeile             3");
    EXPECT_EQ(shown(kFieldRow, kX + 4, 12), "Bauteilname:");
    EXPECT_EQ(shown(kButtonRow, kX + 4, 12), "Bauteilart:");
    EXPECT_EQ(shown(kButtonRow, kFieldCol, 22), " Wände Decken Fenster");
    EXPECT_EQ(line(5), " WAND 05                unbeh.");
    EXPECT_EQ(line(7), " WAND 07                Innen");
    EXPECT_EQ(line(12), " WAND 12                Wand");
    EXPECT_EQ(shown(kListRow + 12, kListCol, 33), "");
    expect_clean();
    save_picture("kln1d_choice");
}

TEST_F(CatalogueChoiceTest, AnEntryThatBreaksItsLayoutLeavesTheRow) {
    const KALO before = kalo;
    ASSERT_TRUE(run(click(kListRow + 8, 50) + "key Esc\n"));  // WAND 09
    EXPECT_TRUE(kalo == before);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{kMsgBadData});
    expect_clean();
}

// Another program deletes the first entry while the list is shown: the line
// chosen is read by its name.
TEST_F(CatalogueChoiceTest, AnEntryMovedSinceTheListingIsReadByItsName) {
    for (const bool gone : {false, true}) {
        fresh_case();
        // WAND 03; when it is gone, the choice runs again and Esc leaves it.
        script(click(kListRow + 2, 50) + (gone ? "key Esc\n" : "key Enter\n"));
        int32_t status = 1;
        Kdopen(1, kKdopenChoose, status);
        ASSERT_EQ(status, 1);
        ASSERT_EQ(delete_entry(kalon1_database_folder(), ComponentKind::walls, gone ? 4 : 2), 0);
        Kln1d(kRow);
        EXPECT_EQ(name_of(kRow), gone ? "ALT" : "WAND 03") << gone;
        EXPECT_EQ(shown_entries(), gone ? std::vector<int32_t>{kDatabaseMissing} : std::vector<int32_t>{}) << gone;
        expect_clean();
    }
}

// ---- The kinds ------------------------------------------------------------------

TEST_F(CatalogueChoiceTest, TheKindButtonsSwitchToAnotherPair) {
    struct Case {
        const char* what;
        std::string steps;
        std::string name;
        int32_t kind_bit;
        std::vector<int32_t> messages;
    };
    for (const Case& k : std::vector<Case>{
             {"a click on the ceilings button", click(kButtonRow, kFieldCol + 8) + click(kListRow, 50) + "key Enter\n",
              "DACH 1", KALO::kKindCeiling, {}},
             {"its hot key", "key alt+D\n" + click(kListRow + 1, 50) + "key Enter\n", "DECKE 2", KALO::kKindCeiling,
              {}},
             // No windows pair: the walls stay.
             {"the windows button", click(kButtonRow, kFieldCol + 15) + click(kListRow + 1, 50) + "key Enter\n",
              "WAND 02", KALO::kKindWall, {kDatabaseMissing}},
             {"the walls button of the walls", click(kButtonRow, kFieldCol + 2) + click(kListRow + 1, 50) + "key Enter\n",
              "WAND 02", KALO::kKindWall, {}},
         }) {
        fresh_case();
        ASSERT_TRUE(run(k.steps)) << k.what;
        EXPECT_EQ(name_of(kRow), k.name) << k.what;
        EXPECT_EQ(kalo.kind_flags(kRow) & (KALO::kKindWall | KALO::kKindCeiling | KALO::kKindWindow), k.kind_bit)
            << k.what;
        EXPECT_EQ(shown_entries(), k.messages) << k.what;
        if (k.kind_bit == KALO::kKindCeiling) {
            EXPECT_EQ(line(2), " DECKE 2                Decke") << k.what;
            EXPECT_EQ(line(3), "") << k.what << ": the walls' list is gone";
        }
        expect_clean();
    }
}

// ---- Filter and lock --------------------------------------------------------------

TEST_F(CatalogueChoiceTest, ThePageLocksWhatTheSurfaceOrTheTemperaturesDoNotAllow) {
    int32_t status = 1;
    Kdopen(1, kKdopenChoose, status);
    ASSERT_EQ(status, 1);
    ASSERT_EQ(kdopen_count(), kWalls);
    ChoicePage page;
    for (int32_t t = 1; t <= 10; ++t) page.type_names[static_cast<std::size_t>(t - 1)] = Text<9>("TYP " + std::to_string(t));
    struct Case {
        int32_t filter;
        bool low;
        std::vector<int32_t> open;  // the entries of the page that may be chosen
    };
    for (const Case& k : std::vector<Case>{
             {0, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
             {0, true, {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}},
             {4, false, {5}},
             {10, false, {7}},
             {10, true, {}},
         }) {
        page.filter_type = k.filter;
        page.low = k.low;
        EXPECT_EQ(kln1d_page(1, page), 12);
        std::vector<int32_t> open;
        for (int32_t q = 1; q <= 12; ++q) {
            const auto i = static_cast<std::size_t>(q - 1);
            EXPECT_EQ(mpull.display[i], mpull.value_text[i]);
            EXPECT_EQ(mpull.value[i], mpull.entry_mark[i] == 0 ? 223.0F : 101.0F);
            if (mpull.entry_mark[i] == 0) open.push_back(q);
        }
        EXPECT_EQ(open, k.open) << "filter " << k.filter << " low " << k.low;
    }
    EXPECT_EQ(mpull.display[4].trimmed(), " WAND 05                TYP 4");
    // The second page: two lines, the rest of the list empty and locked.
    EXPECT_EQ(kln1d_page(13, page), 2);
    EXPECT_EQ(mpull.display[1].trimmed(), " WAND 14                TYP 1");
    EXPECT_EQ(mpull.entry_mark[2], 1);
    EXPECT_EQ(mpull.display[2].trimmed(), "");
}

TEST_F(CatalogueChoiceTest, ARowOfASurfaceTakesOnlyEntriesOfItsType) {
    struct Case {
        const char* what;
        int32_t type;
        std::string steps;
        std::string name;  // the row's name at the end
        std::vector<int32_t> messages;
        std::size_t beeps;
    };
    for (const Case& k : std::vector<Case>{
             // The field offers the first entry of the type.
             {"the entry offered", 4, "key Enter\nkey Enter\n", "WAND 05", {}, 0},
             // Pasted: the list does not follow a pasted text.
             {"the name of an entry of another type", 4, "menu 110\nkey Esc\n", "ALT", {}, 1},
             {"a click on a locked line", 4, click(kListRow, 50) + "key Esc\n", "ALT", {}, 0},
             // The kind buttons do not react.
             {"the ceilings button", 4, click(kButtonRow, kFieldCol + 8) + "key Enter\nkey Enter\n", "WAND 05", {}, 0},
             {"no entry of the type", 6, "key Esc\n", "ALT", {-116}, 1},
         }) {
        fresh_case();
        kalo.word(KALO::kWordSurfaces) = 2;
        kalo.surf_word(1, KALO::kSurfComponent) = 1;
        kalo.surf_word(1, KALO::kSurfType) = 1;
        kalo.surf_word(2, KALO::kSurfComponent) = kRow;
        kalo.surf_word(2, KALO::kSurfType) = k.type;
        memory_clipboard().set_text("WAND 01");
        ASSERT_TRUE(run(k.steps)) << k.what;
        EXPECT_EQ(name_of(kRow), k.name) << k.what;
        EXPECT_EQ(shown_entries(), k.messages) << k.what;
        EXPECT_EQ(shell_.beeps(), k.beeps) << k.what;
        EXPECT_EQ(shown(kButtonRow, kFieldCol, 22), " Wände Decken Fenster") << k.what;
        expect_clean();
        if (k.beeps == 0 && k.name == "WAND 05") save_picture("kln1d_filter");
    }
}

TEST_F(CatalogueChoiceTest, UnderLowTemperaturesTheTypeTenEntryIsRefused) {
    for (const bool low : {false, true}) {
        fresh_case();
        kalo.word(KALO::kWordNormalTemps) = low ? 0 : 1;
        memory_clipboard().set_text(" WAND 07");
        ASSERT_TRUE(run("menu 110\nkey Esc\n"));
        EXPECT_EQ(name_of(kRow), low ? "ALT" : "WAND 07") << low;
        EXPECT_EQ(shell_.beeps(), low ? 1u : 0u) << low;
        expect_clean();
    }
}

TEST_F(CatalogueChoiceTest, WithoutAnOpenPairOrARowNothingIsChosen) {
    const KALO before = kalo;
    for (const int32_t c : {0, 51}) {
        fresh_case();
        Kln1d(c);
        EXPECT_EQ(shown_entries(), std::vector<int32_t>{kMsgBadData}) << c;
    }
    // The caller did not open the pair: no entry, told in the display pass
    // and again at the edit pass, which then waits at the end field.
    fresh_case();
    script("key Esc\n");
    Kln1d(kRow);
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{kDatabaseMissing, kDatabaseMissing}));
    EXPECT_TRUE(kalo == before);
    expect_clean();
}

// ---- Opening --------------------------------------------------------------------

TEST_F(CatalogueChoiceTest, KdopenOpensForChoosingAndForStoring) {
    const fs::path p14 = drive_.root() / "P14";
    struct Case {
        const char* what;
        int32_t kind, mode;
        std::function<void()> before;
        int32_t status;
        std::vector<int32_t> messages;
        int32_t count;
    };
    for (const Case& k : std::vector<Case>{
             {"walls", 1, kKdopenChoose, [] {}, 1, {}, kWalls},
             {"ceilings, mode 3", 2, 3, [] {}, 1, {}, 2},
             {"no windows pair", 3, kKdopenChoose, [] {}, kKdopenFailed, {kDatabaseMissing}, 0},
             {"an empty windows pair", 3, kKdopenChoose,
              [] { ASSERT_EQ(create_pair(kalon1_database_folder(), ComponentKind::windows), 0); }, kKdopenFailed,
              {kDatabaseMissing}, 0},
             {"a count above the records", 2, kKdopenChoose,
              [&] {
                  std::string ix(200, '\0');
                  ix[0] = 5;
                  testfiles::spit(p14 / "KLND1.$$$", ix);
              },
              kKdopenFailed, {kMsgBadData}, 0},
             {"no kind", 0, kKdopenChoose, [] {}, kKdopenFailed, {kDatabaseMissing}, 0},
             {"storing makes the windows pair", 3, kKdopenStore, [] {}, 1, {}, 0},
         }) {
        fresh_case();
        fs::remove(p14 / "KLNF1.$$$");
        fs::remove(p14 / "KLNF2.$$$");
        k.before();
        int32_t status = 1;
        Kdopen(k.kind, k.mode, status);
        EXPECT_EQ(status, k.status) << k.what;
        EXPECT_EQ(shown_entries(), k.messages) << k.what;
        EXPECT_EQ(kdopen_count(), k.count) << k.what;
        EXPECT_EQ(kdopen_kind(), k.count > 0 ? k.kind : 0) << k.what;
        int32_t closing = kKdopenClose;
        Kdopen(k.kind, k.mode, closing);
        EXPECT_EQ(closing, kKdopenClose) << k.what;
        EXPECT_EQ(kdopen_kind(), 0) << k.what;
        EXPECT_EQ(fs::exists(p14 / "KLNF1.$$$"), k.mode == kKdopenStore || std::string(k.what) == "an empty windows pair")
            << k.what;
    }
}

TEST_F(CatalogueChoiceTest, AFolderThatCannotBeWrittenIsChosenFromButNotStoredInto) {
    const fs::path p14 = drive_.root() / "P14";
    const int r = testfiles::run_unprivileged([&] {
        fs::permissions(p14, fs::perms::owner_read | fs::perms::owner_exec);
        int32_t status = 1;
        Kdopen(1, kKdopenChoose, status);
        if (status != 1 || kdopen_count() != kWalls) return 1;
        script(click(kListRow + 1, 50) + "key Enter\n");
        Kln1d(kRow);
        if (name_of(kRow) != "WAND 02") return 4;
        status = 1;
        Kdopen(3, kKdopenStore, status);
        if (status != kKdopenFailed) return 2;
        if (shown_entries() != std::vector<int32_t>{kDatabaseBusy}) return 3;
        return 0;
    });
    fs::permissions(p14, fs::perms::owner_all);
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(fs::exists(p14 / "KLNF1.$$$"));
}

}  // namespace
}  // namespace kalon1_test
