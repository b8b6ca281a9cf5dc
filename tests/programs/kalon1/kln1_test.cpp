// The component list: its screen, the rows, the new row, the buttons and
// the way out.
#include "programs/kalon1/kln1.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/input/tabelle.h"
#include "incl/kalo.h"
#include "kalon1_screen_fixture.h"
#include "programs/kalon1/kdbase.h"
#include "programs/thermal/kln1rows.h"
#include "programs/thermal/workfile.h"

namespace kalon1_test {
namespace {

// The table of mask 10: left column 1, first row 11, button row 21.
constexpr int32_t kTop = 11;
constexpr int32_t kButtons = 21;

class Kln1Test : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        reset_kln1_screens();
        tabelle_reset();
        tabelle_install_hooks();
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
    EXPECT_EQ(run("key PgDn\nkey PgDn"), 1);
    // Back from row 1 is row 1 again: the list is left backwards only from the table.
    EXPECT_EQ(run("key PgUp\nkey PgDn\nkey PgDn"), 1);
}

}  // namespace
}  // namespace kalon1_test
