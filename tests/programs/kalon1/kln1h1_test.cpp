// The check of the component list and the window-area checks: the tests of
// every component with the first failure reported, the repair of old
// material codes, the sketch bit, the window sums and limits, the ratios,
// the summer test, and the facade screens of masks 57 and 58.
#include "programs/kalon1/kln1h1.h"

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/input/lmhelp.h"
#include "framework/screen/lmknop.h"
#include "kalon1_screen_fixture.h"
#include "programs/thermal/klnb.h"
#include "programs/thermal/workfile.h"
#include "support/files.h"

namespace kalon1_test {
namespace {

// What the checks told the user, in order.
struct Told {
    // 0 in an entry made by the window-detail hook, which has a component but no message;
    // messages() therefore lists a 0 for such an entry.
    int32_t message = 0;
    // Empty for a plain message, one entry for a prompt with a value, and as many as were passed
    // for a prompt with several. The tests compare the size first, so a prompt that lost a value
    // does not pass.
    std::vector<ShownValue> values;
    int32_t detail = 0;  // the component whose window detail was opened
};

constexpr int32_t kWallType = 2;                         // a wall type with the limit 0.35
constexpr int32_t kBit11 = 0x800;                        // flag word 2: the type of bit 11
constexpr int32_t kTransparent = 0x40;
// Characters 16 to 19 are "0   " and not " 408", so a layer with this code is not taken for a
// ventilated one. It has no parentheses either, which lets the repair test expect it unchanged.
const Text<27> kPlainCode("   1.01    0 150   0   0   0");
// A ventilated air layer: character 12 not "1", characters 16 to 19 " 408".
Text<27> vented_code() {
    std::string s(27, ' ');
    // The character positions count from 1 and the string from 0: index 11 is character 12, and
    // index 15 with length 4 covers characters 16 to 19.
    s[11] = '0';
    s.replace(15, 4, " 408");
    return Text<27>(s);
}

// Common ground of the tests here: SetUp gives the global kalo a current version and normal
// temperatures, wall() and window() fill components, record() or record_messages() puts the
// display hooks in place, and check() or a direct call runs the code. What the user would have
// seen is then read from told_. Tests that loop over a table clear told_ and write the words their
// cases change in each round, because kalo and the hooks are shared state.
class Kln1h1Test : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        // With 0 here a window with g below 0 and a list of nothing but type-11 components both
        // pass, so the cases for low temperatures clear this word themselves.
        kalo.word(KALO::kWordNormalTemps) = 1;
        // A current version keeps the repair of old material codes out of the way; the repair test
        // sets the word to 0 to bring it on.
        kalo.word(KALO::kWordVersion) = kWorkfileVersion;
    }
    void TearDown() override {
        // The hooks capture this fixture. They have to go before it is destroyed, or a later test
        // would call into an object that no longer exists.
        reset_kln1h1_display();
        Kalon1ScreenTest::TearDown();
    }

    // The double: records every message, prompt and window detail.
    void record() {
        Kln1h1Display& d = kln1h1_display();
        d.message = [this](int32_t m) { told_.push_back({m, {}, 0}); };
        d.prompt = [this](int32_t m, const ShownValue& v) { told_.push_back({m, {v}, 0}); };
        d.values = [this](int32_t m, const ShownValues& v) {
            // Copies the first v.count entries and not the whole of v.value, so that values.size()
            // equals the number of values the prompt shows.
            told_.push_back({m, {v.value.begin(), v.value.begin() + v.count}, 0});
        };
        // The double returns without entering an area, so the component still lacks one after the
        // call.
        d.window_detail = [this](int32_t c) { told_.push_back({0, {}, c}); };
    }
    // Records the messages only; prompts and windows go to the screen.
    void record_messages() {
        // Used where a script drives the real screens: a plain message is caught here and needs no
        // key in the script, while the prompts keep their windows and do need one.
        kln1h1_display().message = [this](int32_t m) { told_.push_back({m, {}, 0}); };
    }
    // Keeps the order of the calls, so comparing the whole list also checks which message came
    // first and that no further one followed.
    std::vector<int32_t> messages() const {
        std::vector<int32_t> out;
        for (const Told& t : told_) out.push_back(t.message);
        return out;
    }

    static void count(int32_t n) { kalo.word(KALO::kWordComponents) = n; }
    // A defined layered wall of two layers, 0.24 and 0.06 m.
    static void wall(int32_t c, const char* name, float k = 0.3F) {
        kalo.comp_name(c) = Text<23>(name);
        // Flags and type bits are assigned, not added, so calling wall() on a former window makes
        // it a wall again. Component values not written here, such as kR, kValue5 and kRField,
        // keep what they held.
        kalo.kind_flags(c) = KALO::kKindDefined | KALO::kKindWall;
        kalo.type_bits(c) = KALO::kTypeOrder | KALO::type_bit(kWallType);
        kalo.layer_count(c) = 2;
        for (int32_t l = 1; l <= 2; ++l) {
            kalo.material_code(c, l) = kPlainCode;
            kalo.layer_value(c, l, KALO::kLvThickness) = l == 1 ? 0.24F : 0.06F;
        }
        // With 0.04 a ventilated layer in this wall is refused with -139; the case that should
        // pass raises the value to 0.08.
        kalo.comp_value(c, KALO::kRse) = 0.04F;
        kalo.comp_value(c, KALO::kK) = k;
        // The two temperatures differ on purpose: a component with equal ones loses its
        // kKindSketchTemp bit in the check.
        kalo.climate(c, KALO::kClimOutTemp) = -150;
        kalo.climate(c, KALO::kClimInTemp) = 200;
    }
    // A defined window of orientation code o.
    static void window(int32_t c, const char* name, float k, float area, float o, float g = 0.6F, float z = 1.0F) {
        kalo.comp_name(c) = Text<23>(name);
        kalo.kind_flags(c) = KALO::kKindDefined | KALO::kKindWindow;
        kalo.type_bits(c) = KALO::type_bit(KALO::kTypeTransparent);
        // The orientation codes are 0 north, 1 east, 2 south and 3 west, so the sub kind runs from
        // 41 to 44; a south window gets 43.
        kalo.sub_kind(c) = static_cast<uint8_t>(41 + static_cast<int32_t>(o));
        // This one layer carries the window's data. A transparent component built by wall() has
        // real layers instead, and its layer values must not be read as window data.
        kalo.layer_count(c) = 1;
        kalo.layer_value(c, 1, KALO::kLvWindowK) = k;
        kalo.layer_value(c, 1, KALO::kLvWindowG) = g;
        kalo.layer_value(c, 1, KALO::kLvWindowOrient) = o;
        kalo.layer_value(c, 1, KALO::kLvWindowArea) = area;
        // The k is stored twice. The check replaces this one by the equivalent k, while the layer
        // value above is the k that was entered.
        kalo.comp_value(c, KALO::kK) = k;
        // For a window this field is the factor z that g is multiplied by in the mean: g 0.6 with
        // z 0.5 counts as 0.3.
        kalo.comp_value(c, KALO::kRField) = z;
        kalo.climate(c, KALO::kClimOutTemp) = -150;
        kalo.climate(c, KALO::kClimInTemp) = 200;
    }
    int32_t check() {
        // Neither 0 (passed) nor 1 (failed), so a run that never sets its result fails the
        // comparison whichever of the two is expected.
        int32_t result = -1;
        Kln1h1(result);
        return result;
    }

    std::vector<Told> told_;
};

// ---- Kln1h1: the tests of every component ------------------------------------

TEST_F(Kln1h1Test, TheFirstFailingComponentIsReportedWithItsValueInItsPlace) {
    struct Case {
        const char* what;
        std::function<void()> set;
        int32_t result, message;
        ShownValue value;  // col 0: a message without value
    };
    // The sound list that most cases start from and then damage in one place. The damage is mostly
    // in component 2, so a report with the number 2 also shows that component 1 was passed over.
    const auto two = [] {
        count(2);
        wall(1, "Aussenwand");
        wall(2, "Innenwand");
    };
    // Each row gives the change, the expected result and message, and the value as column, row,
    // width and text. The numbers are right-aligned in their width: component 2 is "  2" in three
    // cells and " 2" in two.
    const std::vector<Case> cases{
        {"a list that passes", two, 0, 0, {}},
        {"empty list", [] { count(0); }, 1, -5, {}},
        {"count beyond the table from a file", [] { count(-3); }, 1, -5, {}},
        {"without layers, R below 0", [&] { two(); kalo.kind_flags(2) = KALO::kKindWall | KALO::kKindNoLayers;
              kalo.comp_value(2, KALO::kR) = -0.1F; }, 1, -8, {}},
        {"without layers, k of 0", [&] { two(); kalo.kind_flags(2) = KALO::kKindWall | KALO::kKindNoLayers;
              // R is not touched here; the k of 0 alone brings -43, where the negative R of the
              // case above brings -8.
              kalo.comp_value(2, KALO::kK) = 0.0F; }, 1, -43, {}},
        {"without layers and valid: defined", [&] { two(); kalo.kind_flags(2) = KALO::kKindWall | KALO::kKindNoLayers;
              // The assignment has dropped kKindDefined, yet the component passes: without layers,
              // a valid R and the k of 0.3 from wall() stand in for that flag. The next case lacks
              // kKindNoLayers as well and fails with -8.
              kalo.comp_value(2, KALO::kR) = 1.2F; }, 0, 0, {}},
        {"not defined", [&] { two(); kalo.kind_flags(2) = KALO::kKindWall; }, 1, -8, {}},
        {"blank name", [&] { two(); kalo.comp_name(2) = Text<23>(); }, 1, -54, {42, 22, 3, Text<80>("  2")}},
        {"ventilated air layer with R_se 0.04", [&] { two();
              kalo.material_code(2, 1) = vented_code(); }, 1, -139,
         {49, 22, 3, Text<80>("  2")}},
        {"ventilated air layer with R_se 0.08", [&] { two();
              kalo.material_code(2, 1) = vented_code();
              kalo.comp_value(2, KALO::kRse) = 0.08F; }, 0, 0, {}},
        {"same name, same kind (bit 0x2 disregarded)", [&] { two(); kalo.comp_name(2) = kalo.comp_name(1);
              // Taking kTypeOrder from component 2 makes the two type words differ in that bit
              // alone, and the pair still counts as the same kind.
              kalo.type_bits(2) &= ~KALO::kTypeOrder; }, 1, -55, {36, 21, 23, Text<80>("Aussenwand")}},
        {"same name, other kind", [&] { two(); kalo.comp_name(2) = kalo.comp_name(1);
              // Type 3 instead of the wall type: a name may occur twice as long as the kinds
              // differ.
              kalo.type_bits(2) = KALO::type_bit(3); }, 0, 0, {}},
        {"window with g below 0", [&] { two(); window(2, "Fenster", 1.3F, 2.0F, 1.0F, -0.1F); }, 1, -131,
         {37, 22, 2, Text<80>(" 2")}},
        {"window with g below 0 under low temperatures", [&] { two(); kalo.word(KALO::kWordNormalTemps) = 0;
              window(2, "Fenster", 1.3F, 2.0F, 1.0F, -0.1F); }, 0, 0, {}},
        {"... with the summer check", [&] { two(); kalo.word(KALO::kWordNormalTemps) = 0;
              // Either condition is enough to have g tested: normal temperatures, or the summer
              // check switched on as here.
              kalo.word(KALO::kWordWindowOption) = 1;
              window(2, "Fenster", 1.3F, 2.0F, 1.0F, -0.1F); }, 1, -131, {37, 22, 2, Text<80>(" 2")}},
        {"partial k above 0.35 on a wall", [&] { two(); kalo.comp_value(2, KALO::kValue5) = 0.36F; }, 1, -91,
         {33, 20, 2, Text<80>(" 2")}},
        {"partial k above 0.35 on a window", [&] { two(); window(2, "Fenster", 1.3F, 2.0F, 1.0F);
              // 0.5 is further above 0.35 than the 0.36 that fails on the wall, so it is the kind
              // of component and not the value that lets this pass.
              kalo.comp_value(2, KALO::kValue5) = 0.5F; }, 0, 0, {}},
        {"only type-11 components, normal temperatures", [&] { two();
              kalo.type_bits(1) = kBit11; kalo.type_bits(2) = kBit11; }, 1, -138, {}},
        {"only type-11 components, low temperatures", [&] { two(); kalo.word(KALO::kWordNormalTemps) = 0;
              kalo.type_bits(1) = kBit11; kalo.type_bits(2) = kBit11; }, 0, 0, {}},
        {"the first failure ends the check", [&] { two(); kalo.comp_name(1) = Text<23>();
              // Both components are faulty. Component 2 alone would give -8; the blank name of
              // component 1 comes first, and the single entry in told_ shows that the check
              // stopped there.
              kalo.kind_flags(2) = KALO::kKindWall; }, 1, -54, {42, 22, 3, Text<80>("  1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_screen();
        // Written again for each case because some cases clear it, and c.set() has to come after
        // it to be able to do so.
        kalo.word(KALO::kWordNormalTemps) = 1;
        kalo.word(KALO::kWordVersion) = kWorkfileVersion;
        told_.clear();
        record();
        c.set();
        EXPECT_EQ(check(), c.result);
        if (c.message == 0) {
            EXPECT_TRUE(told_.empty());
            continue;
        }
        // An ASSERT, because the lines below index told_[0]. The exact size also rules out a
        // second report after the first failure.
        ASSERT_EQ(told_.size(), 1u);
        EXPECT_EQ(told_[0].message, c.message);
        if (c.value.col == 0) {
            EXPECT_TRUE(told_[0].values.empty());
        } else {
            ASSERT_EQ(told_[0].values.size(), 1u);
            const ShownValue& v = told_[0].values[0];
            EXPECT_EQ(v.col, c.value.col);
            EXPECT_EQ(v.row, c.value.row);
            EXPECT_EQ(v.width, c.value.width);
            EXPECT_EQ(v.text.view(), c.value.text.view());
        }
    }
}

TEST_F(Kln1h1Test, AWindowWithoutTheAreaItsMethodNeedsOpensTheWindowDetail) {
    struct Case {
        const char* what;
        int32_t simplified, alteration, summer;
        float area, orient;
        bool opened;
    };
    // The simplified method wants at least 0.001 of area for a window of whatever orientation, as
    // the north window shows. An alteration asks for an area only with the summer check on, and
    // not for a north window.
    const std::vector<Case> cases{
        {"simplified, 0.0009", 1, 0, 0, 0.0009F, 0.0F, true},
        {"simplified, 0.001", 1, 0, 0, 0.001F, 0.0F, false},
        {"alteration with summer check, east", 0, 1, 1, 0.0F, 1.0F, true},
        {"alteration with summer check, north", 0, 1, 1, 0.0F, 0.0F, false},
        {"alteration without summer check", 0, 1, 0, 0.0F, 1.0F, false},
        {"neither method", 0, 0, 1, 0.0F, 2.0F, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told_.clear();
        record();
        // All three words are written in every round, since nothing else in this loop resets what
        // the case before has set.
        kalo.word(KALO::kWordSimplified) = c.simplified;
        kalo.word(KALO::kWordAlteration) = c.alteration;
        kalo.word(KALO::kWordWindowOption) = c.summer;
        count(2);
        wall(1, "Aussenwand");
        window(2, "Fenster", 1.3F, c.area, c.orient);
        // The check ends with 1 once the detail has been opened. It does so even when an area is
        // typed there, as the prompt test further down shows, so the list must be checked again.
        EXPECT_EQ(check(), c.opened ? 1 : 0);
        if (!c.opened) {
            EXPECT_TRUE(told_.empty());
            continue;
        }
        // Exactly two entries in this order: the prompt naming the component, then the detail
        // opened for that same component.
        ASSERT_EQ(told_.size(), 2u);
        EXPECT_EQ(told_[0].message, -150);
        EXPECT_EQ(told_[0].values[0].col, 40);
        EXPECT_EQ(told_[0].values[0].row, 22);
        // Only the three cells of the number are compared; the rest of the text is of no interest
        // here.
        EXPECT_EQ(told_[0].values[0].text.view().substr(0, 3), "  2");
        EXPECT_EQ(told_[1].detail, 2);
    }
}

TEST_F(Kln1h1Test, ThePassingComponentsGetTheirBitsAndEquivalentK) {
    record();
    kalo.word(KALO::kWordSimplified) = 1;
    count(6);
    wall(1, "Wand mit Schichten");
    wall(2, "Wand, dünne Schicht");
    // The second layer is too thin for a sketch: the component still passes the check but loses
    // its sketch bit.
    kalo.layer_value(2, 2, KALO::kLvThickness) = 0.00009F;
    window(3, "Fenster Süd", 1.3F, 2.0F, 2.0F, 0.6F);
    wall(4, "Wand ohne Schichten");
    // No layers, though the component is flagged as defined: it passes and keeps the temperature
    // bit, but there is nothing to sketch.
    kalo.layer_count(4) = 0;
    wall(5, "Decke Typ 11");
    kalo.type_bits(5) = kBit11;
    kalo.climate(5, KALO::kClimInTemp) = kalo.climate(5, KALO::kClimOutTemp);
    wall(6, "Wand gleiche Temp.");
    // Equal temperatures on an ordinary wall cost it the temperature bit alone. Component 5 has
    // them too and loses the sketch bit as well, so that loss comes from its type.
    kalo.climate(6, KALO::kClimInTemp) = kalo.climate(6, KALO::kClimOutTemp);
    // All six start with both bits set, so every false expected below is a bit the check has
    // cleared.
    for (int32_t c = 1; c <= 6; ++c) kalo.kind_flags(c) |= KALO::kKindSketch | KALO::kKindSketchTemp;
    kalo.word(KALO::kWordNormalTemps) = 0;  // type 11 counts as a ceiling: Khbit11
    EXPECT_EQ(check(), 0);
    const std::vector<bool> sketch{true, false, false, false, false, true};
    const std::vector<bool> temps{true, true, true, true, false, false};
    for (int32_t c = 1; c <= 6; ++c) {
        EXPECT_EQ(kalo.has_kind(c, KALO::kKindSketch), sketch[static_cast<std::size_t>(c - 1)]) << c;
        EXPECT_EQ(kalo.has_kind(c, KALO::kKindSketchTemp), temps[static_cast<std::size_t>(c - 1)]) << c;
    }
    // The transparent component's k is the equivalent k: 1.3 - 0.6 x 2.4.
    EXPECT_FLOAT_EQ(kalo.comp_value(3, KALO::kK), 1.3F - 0.6F * 2.4F);
}

// Old files carry densities in parentheses in their material codes: they
// are cleared once, on the first check after the load. A new calculation
// (Klndat) is current, and a layer chosen after the first check keeps its
// code.
TEST_F(Kln1h1Test, OldMaterialCodesAreRepairedOnceAfterAnOldLoadAndNeverInANewCalculation) {
    const Text<27> catalogue("(1800)     0 150   0   0   0");
    record();
    count(1);
    wall(1, "Aussenwand");
    kalo.material_code(1, 1) = catalogue;
    kalo.word(KALO::kWordVersion) = 0;  // as loaded from the oldest version
    EXPECT_EQ(check(), 0);
    // The repair rewrites the first eleven characters as blanks with a 0 in the seventh, and
    // leaves everything from character 12 on, where the catalogue reference lies, as it was.
    EXPECT_EQ(kalo.material_code(1, 1).view(), "      0    " + std::string(catalogue.view().substr(11)));
    EXPECT_EQ(kalo.material_code(1, 2).view(), kPlainCode.view());
    // The check raises the version itself. This is what makes the repair happen once: the next
    // check finds the word current and leaves the codes alone.
    EXPECT_EQ(kalo.word(KALO::kWordVersion), kWorkfileVersion);
    // A layer chosen afterwards.
    kalo.material_code(1, 2) = catalogue;
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(kalo.material_code(1, 2).view(), catalogue.view());

    // A new calculation.
    Klndat();
    count(1);
    wall(1, "Aussenwand");
    // The version word is not set here, so the code survives only if Klndat has left that word at
    // the current version.
    kalo.material_code(1, 1) = catalogue;
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(kalo.material_code(1, 1).view(), catalogue.view());
}

// ---- Fenmit --------------------------------------------------------------------

TEST_F(Kln1h1Test, FenmitSumsTheWindowsAndTestsTheirMeanK) {
    struct Case {
        const char* what;
        float k1, a1, k2, a2;
        float mean;
        bool warned;
        const char* shown;
    };
    // The mean is weighted by area: (1.0 x 2 + 0.4 x 2) / 4 = 0.7 lies on the limit and passes,
    // (1.0 x 2 + 0.6 x 2) / 4 = 0.8 does not. With no area at all the mean is 0 and no division
    // takes place.
    const std::vector<Case> cases{
        {"mean exactly 0.7", 1.0F, 2.0F, 0.4F, 2.0F, 0.7F, false, ""},
        {"mean 0.8", 1.0F, 2.0F, 0.6F, 2.0F, 0.8F, true, " .800"},
        {"no window area", 1.0F, 0.0F, 0.6F, 0.0F, 0.0F, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told_.clear();
        record();
        kalo.word(KALO::kWordSimplified) = 1;
        // A leftover value. The case without window area expects 0 in this place, so Fenmit has to
        // write the mean even when it has nothing to sum.
        kalo.real(76) = 9.0F;
        count(3);
        window(1, "Fenster Nord", c.k1, c.a1, 0.0F);
        window(2, "Fenster West", c.k2, c.a2, 3.0F);
        // Its k of 0.3 is below the wall limit of 0.35, so no -89 mixes with the message about the
        // mean.
        wall(3, "Aussenwand");
        Fenmit();
        EXPECT_FLOAT_EQ(kalo.real(16), c.a1);
        EXPECT_FLOAT_EQ(kalo.real(19), c.k1 * c.a1);
        EXPECT_FLOAT_EQ(kalo.real(32), c.a2);
        EXPECT_FLOAT_EQ(kalo.real(33), c.k2 * c.a2);
        // Slots 17 and 18 are the areas of east and south, which have no windows here; they and
        // slots 20 and 21 must come out as 0.
        EXPECT_EQ(kalo.real(17) + kalo.real(18) + kalo.real(20) + kalo.real(21), 0.0F);
        EXPECT_FLOAT_EQ(kalo.real(76), c.mean);
        EXPECT_EQ(kalo.word(KALO::kWordPass23), c.warned ? 0 : 1);
        // Windows are tested by their mean only, even above their own limit.
        ASSERT_EQ(told_.size(), c.warned ? 1u : 0u);
        if (!c.warned) continue;
        EXPECT_EQ(told_[0].message, -151);
        ASSERT_EQ(told_[0].values.size(), 2u);
        EXPECT_EQ(told_[0].values[0].col, 24);
        EXPECT_EQ(told_[0].values[0].text.view().substr(0, 5), " .700");
        EXPECT_EQ(told_[0].values[1].col, 50);
        EXPECT_EQ(told_[0].values[1].row, 22);
        EXPECT_EQ(told_[0].values[1].text.view().substr(0, 5), c.shown);
    }
}

TEST_F(Kln1h1Test, FenmitReportsEveryComponentAboveItsLimitAndClearsThePassWordOfTheMethod) {
    struct Case {
        const char* what;
        int32_t simplified, alteration;
        int32_t pass23, pass24;
        std::vector<int32_t> reported;
    };
    // Walls 1 and 3 (0.6 and 0.9) are above 0.35 and wall 2 (0.3) is not. The first row leaves
    // word 23 at 0 and the second expects 1 there, so Fenmit must set the word of the other method
    // itself.
    const std::vector<Case> cases{
        {"simplified", 1, 0, 0, 1, {1, 3}},
        {"alteration", 0, 1, 1, 0, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told_.clear();
        record();
        kalo.word(KALO::kWordSimplified) = c.simplified;
        kalo.word(KALO::kWordAlteration) = c.alteration;
        count(4);
        wall(1, "Wand 1", 0.6F);
        wall(2, "Wand 2", 0.3F);
        wall(3, "Wand 3", 0.9F);
        // Above 0.35 but not reported: windows are judged by their mean, and 0.6 is below 0.7, so
        // no -151 appears either.
        window(4, "Fenster", 0.6F, 2.0F, 1.0F);
        Fenmit();
        EXPECT_EQ(kalo.word(KALO::kWordPass23), c.pass23);
        EXPECT_EQ(kalo.word(KALO::kWordPass24), c.pass24);
        ASSERT_EQ(told_.size(), c.reported.size());
        for (std::size_t i = 0; i < told_.size(); ++i) {
            EXPECT_EQ(told_[i].message, -89);
            ASSERT_EQ(told_[i].values.size(), 3u);
            const int32_t comp = c.reported[i];
            // Builds the number as the prompt shows it, right-aligned in two cells: 3 becomes "
            // 3".
            EXPECT_EQ(told_[i].values[0].text.view().substr(0, 2), std::to_string(comp).insert(0, " "));
            EXPECT_EQ(told_[i].values[0].col, 35);
            EXPECT_EQ(told_[i].values[0].row, 21);
            EXPECT_EQ(told_[i].values[1].col, 25);
            EXPECT_EQ(told_[i].values[2].col, 51);
            EXPECT_EQ(told_[i].values[2].text.view().substr(0, 5), comp == 1 ? " .600" : " .900");
        }
    }
}

// An option-23 window above its own limit: the mean test is its test, and
// the pass word stays when the mean passes.
TEST_F(Kln1h1Test, AnOption23WindowAboveItsOwnLimitLeavesThePassWordToTheMean) {
    record();
    kalo.word(KALO::kWordSimplified) = 1;
    count(2);
    // The mean is (0.9 x 1 + 0.5 x 3) / 4 = 0.6, below 0.7, although this window by itself is
    // above it.
    window(1, "Fenster Nord", 0.9F, 1.0F, 0.0F);
    window(2, "Fenster Süd", 0.5F, 3.0F, 2.0F);
    Fenmit();
    EXPECT_FLOAT_EQ(kalo.real(76), 0.6F);
    EXPECT_EQ(kalo.word(KALO::kWordPass23), 1);
    EXPECT_TRUE(told_.empty());
}

// ---- ratios, means, the summer test, the permitted demand --------------------

TEST_F(Kln1h1Test, TheMeanGzIsFormedOverTheWindowsOfItsDivisor) {
    count(3);
    window(1, "Fenster Ost", 1.3F, 2.0F, 1.0F, 0.6F, 0.5F);
    window(2, "Fenster Ost 2", 1.3F, 2.0F, 1.0F, 0.4F, 1.0F);
    // A transparent component with layers: its layer values are no window data.
    wall(3, "Glasbaustein");
    // Replaces the wall type, so the component is transparent but still has the two layers from
    // wall(). Counting its area of 5 would turn the divisor of 4 into 9.
    kalo.type_bits(3) = kTransparent;
    kalo.layer_value(3, 1, KALO::kLvWindowG) = 0.8F;
    kalo.layer_value(3, 1, KALO::kLvWindowOrient) = 1.0F;
    kalo.layer_value(3, 1, KALO::kLvWindowArea) = 5.0F;
    kalo.comp_value(3, KALO::kRField) = 1.0F;
    // The sums come first: summer_means() divides by the area per orientation that window_sums()
    // has stored.
    window_sums(false);
    EXPECT_FLOAT_EQ(kalo.real(17), 4.0F);
    summer_means();
    // (0.6 x 2 x 0.5 + 0.4 x 2 x 1) / 4 = 0.35 for east. South and west have no windows, and their
    // slots 27 and 36 must be 0.
    EXPECT_FLOAT_EQ(kalo.real(26), (0.6F * 2.0F * 0.5F + 0.4F * 2.0F) / 4.0F);
    EXPECT_EQ(kalo.real(27), 0.0F);
    EXPECT_EQ(kalo.real(36), 0.0F);
    // An area that is not a number leaves no mean that is not one.
    kalo.layer_value(2, 1, KALO::kLvWindowArea) = std::numeric_limits<float>::infinity();
    window_sums(false);
    summer_means();
    EXPECT_EQ(kalo.real(26), 0.0F);
}

TEST_F(Kln1h1Test, TheSummerTestFailsAboveAProductOf025PerOrientation) {
    struct Case {
        float gz, ratio;
        bool fails;
    };
    // 0.5 x 0.5 = 0.25 is the limit itself and passes, while 0.5 x 0.52 = 0.26 fails. A mean of 0
    // passes whatever the ratio is.
    for (const Case& c : std::vector<Case>{{0.5F, 0.5F, false}, {0.5F, 0.52F, true}, {0.0F, 1.0F, false}}) {
        for (std::size_t o = 0; o < 3; ++o) {
            // Clears all three pairs of mean and ratio, so that only the orientation under test
            // can make the product fail.
            for (int32_t r : {24, 25, 35, 26, 27, 36}) kalo.real(r) = 0.0F;
            // The index o picks matching slots from both lists: 26 with 24 for east, 27 with 25
            // for south, 36 with 35 for west.
            kalo.real(std::array<int32_t, 3>{26, 27, 36}[o]) = c.gz;
            kalo.real(std::array<int32_t, 3>{24, 25, 35}[o]) = c.ratio;
            EXPECT_EQ(summer_fails(), c.fails) << c.gz << " " << c.ratio << " " << o;
        }
    }
    EXPECT_EQ(window_ratio(0.0F, 0.0F), 0.0F);
    // The ratio is window area over the whole facade, 4 / (4 + 16), and not 4 / 16. With both
    // areas 0 the whole is 0, and the result above is 0 without a division.
    EXPECT_FLOAT_EQ(window_ratio(4.0F, 16.0F), 0.2F);
    // Values from a file that are not numbers give no ratio.
    EXPECT_EQ(window_ratio(std::numeric_limits<float>::infinity(), 1.0F), 0.0F);
    EXPECT_EQ(window_ratio(std::numeric_limits<float>::quiet_NaN(), 1.0F), 0.0F);
}

// The permitted demand follows the balance: held at A/V 0.2 and 1.05.
TEST_F(Kln1h1Test, ThePermittedDemandKeepsTheLimitsOfTheBalance) {
    struct Case {
        float a, v, q;
    };
    // A/V 0.1 is raised to 0.2: 13.82 + 17.32 x 0.2 = 17.284. A/V 0.5 is used as it is and gives
    // 22.48. A/V 2 is lowered to 1.05 and gives about 32.006.
    for (const Case& c : std::vector<Case>{
             {100.0F, 1000.0F, 17.284F}, {500.0F, 1000.0F, 13.82F + 17.32F * 0.5F}, {2000.0F, 1000.0F, 32.0059967F}}) {
        EXPECT_FLOAT_EQ(permitted_demand(c.a, c.v), c.q) << c.a / c.v;
        EXPECT_FLOAT_EQ(permitted_demand(c.a, c.v), permitted_per_volume(c.a / c.v));
    }
}

// ---- the screens ------------------------------------------------------------------

class FacadeScreenTest : public Kln1h1Test {
protected:
    // Mask 57 (x = 7, y = 6): orientation rows 6, 8, 10; A and V rows 16, 17.
    static constexpr int32_t kField = 26, kRatio = 69, kValue = 47, kDemand = 46;
    // East has 4 and south 6 of window area, each with g x z = 0.6, and west has none. Every case
    // of mask 57 thus meets rows with windows and one without.
    void simplified_house() {
        kalo.word(KALO::kWordSimplified) = 1;
        kalo.word(KALO::kWordWindowOption) = 1;
        count(3);
        window(1, "Fenster Ost", 1.3F, 4.0F, 1.0F, 0.6F, 1.0F);
        window(2, "Fenster Süd", 1.3F, 6.0F, 2.0F, 0.6F, 1.0F);
        wall(3, "Aussenwand");
        // Fills the area slots from the components before the mask is opened, so it has to follow
        // the window() calls.
        window_sums(true);
        kalo.real(35) = 0.5F;  // a ratio left from an earlier west window
    }
    // The key of each check is the number of script steps done when it looks at the screen: 0 is
    // the mask as first drawn, 4 is after the fourth line of the script.
    void run(std::string_view steps, std::map<int32_t, std::function<void()>> checks,
             const std::function<void()>& screen) {
        record_messages();
        run_screen(steps, std::move(checks), screen);
    }
};

TEST_F(FacadeScreenTest, Mask57TakesTheOpaqueAreasAAndVAndShowsRatiosAndDemand) {
    simplified_house();
    kalo.word(KALO::kWordAreaVolumeEntered) = 1;
    // A/V = 400 / 500 = 0.8 lies between the two limits, so the demand shown follows from it
    // directly: 13.82 + 13.856 = 27.676, rounded to 27.68.
    kalo.real(80) = 400.0F;
    kalo.real(81) = 500.0F;
    const std::string steps =
        "text 16\nkey Enter\n"   // east: 4 / 20
        "text 24\nkey Enter\n"   // south: 6 / 30
        "key Enter\nkey Enter\n" // A and V as they are
        "key Enter\n";           // the end step
    run(steps,
        {{0,
          [] {
              EXPECT_EQ(shown(6, 7, 19), " Ost : Wandfläche");
              EXPECT_EQ(shown(10, kField, 8), "--------");  // no west windows
              EXPECT_EQ(shown(10, kRatio, 4), "----");
              EXPECT_EQ(colours(10, kRatio), "6/2");
              EXPECT_EQ(shown(16, kValue, 8), "  400.00");
              EXPECT_EQ(shown(19, kDemand, 8), "   27.68");  // 13.82 + 17.32 x 0.8
              // The second demand is the first one divided by 0.32, formatted by the same rule as
              // the screen so that rounding cannot make the two differ.
              EXPECT_EQ(shown(20, kDemand, 8), fmt_line("(F8.2)", permitted_demand(400.0F, 500.0F) / 0.32F));
          }},
         {4,
          [] {
              EXPECT_EQ(shown(6, kRatio, 4), " .20");
              EXPECT_EQ(colours(6, kRatio + 1), "6/2");
              EXPECT_EQ(shown(8, kRatio, 4), " .20");
              save_picture("kln1h1_mask57");
          }}},
        [] { Fenqot(); });
    EXPECT_FLOAT_EQ(kalo.real(11), 16.0F);
    EXPECT_FLOAT_EQ(kalo.real(12), 24.0F);
    EXPECT_FLOAT_EQ(kalo.real(24), 0.2F);
    EXPECT_FLOAT_EQ(kalo.real(25), 0.2F);
    EXPECT_EQ(kalo.real(35), 0.0F);  // the row without windows: no stale ratio
    EXPECT_FLOAT_EQ(kalo.real(26), 0.6F);
    EXPECT_TRUE(told_.empty());      // 0.6 x 0.2: the summer test passes
}

TEST_F(FacadeScreenTest, Mask57EndCodesNegativeAreasTheButtonAndTheVolumeCheck) {
    struct Case {
        const char* what;
        int32_t values_on;
        float v;
        std::string steps;
        std::vector<int32_t> messages;
        int32_t values_after;
        float east;
    };
    // The -47 comes from the summer test on leaving. With 2 typed for east the ratio is 4 / 6, and
    // 0.6 x 0.67 = 0.4 is above 0.25. With no opaque area the ratio is 1 and the product 0.6. Esc
    // leaves the same areas behind but skips the test, so its list is empty.
    const std::vector<Case> cases{
        {"a negative area is refused", 0, 0.0F, "text -5\nkey Enter\ntext 2\nkey Enter\nkey Enter\nkey Enter\n",
         {-7, -47}, 0, 2.0F},
        {"Esc leaves at once, no summer test", 0, 0.0F, "text 2\nkey Enter\nkey Esc\n", {}, 0, 2.0F},
        {"the button switches A and V on", 0, 0.0F,
         "key PgDn\nkey alt+A\nkey Enter\nkey Enter\ntext 300\nkey Enter\ntext 400\nkey Enter\nkey Enter\n", {-47}, 1,
         0.0F},
        {"V below 0.001 is asked for again", 1, 0.0005F,
         "key PgDn\nkey Enter\ntext 450\nkey Enter\nkey Enter\n", {-3, -47}, 1, 0.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_screen();
        told_.clear();
        simplified_house();
        kalo.word(KALO::kWordAreaVolumeEntered) = c.values_on;
        kalo.real(80) = 400.0F;
        kalo.real(81) = c.v;
        run(c.steps,
            {{0,
              [&] {
                  // V is 0.0005 in this case. A demand formed with so small a volume would mean
                  // nothing, so the mask shows dashes until a usable V is entered.
                  if (c.values_on == 1) {
                      EXPECT_EQ(shown(19, kDemand + 1, 7), "-------");  // |V| at most 0.01
                  }
              }}},
            [] { Fenqot(); });
        // The order matters: the refusal, -7 for the area or -3 for the volume, is given at the
        // field and so comes before the -47 given at the end.
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(kalo.word(KALO::kWordAreaVolumeEntered), c.values_after);
        EXPECT_FLOAT_EQ(kalo.real(11), c.east);
    }
}

// Without the summer check mask 57 asks for no facade: the rows with
// windows keep their ratios, the rows without get 0, no summer test runs.
TEST_F(FacadeScreenTest, Mask57WithoutTheSummerCheckAsksNothingAndTestsNothing) {
    simplified_house();
    kalo.word(KALO::kWordWindowOption) = 0;
    // A mark to be kept. If the summer test ran after all, 0.6 x 0.9 = 0.54 would bring -47, and
    // the empty told_ below would show it.
    kalo.real(24) = 0.9F;
    // One Enter is the whole script: the rows show dashes where fields would be, so the edit has
    // no field to stop at before the end step.
    run("key Enter\n", {{0, [] { EXPECT_EQ(shown(6, kField, 8), "--------"); }}}, [] { Fenqot(); });
    EXPECT_FLOAT_EQ(kalo.real(24), 0.9F);
    EXPECT_EQ(kalo.real(35), 0.0F);
    EXPECT_TRUE(told_.empty());
}

TEST_F(FacadeScreenTest, Mask58ShowsTheOrientationRowsOfAnAlteration) {
    kalo.word(KALO::kWordAlteration) = 1;
    kalo.word(KALO::kWordWindowOption) = 1;
    count(2);
    window(1, "Fenster Süd", 1.3F, 6.0F, 2.0F, 0.9F, 1.0F);
    wall(2, "Aussenwand");
    kalo.real(24) = 0.7F;  // stale: no east window
    // 14 of opaque area beside 6 of window gives 6 / 20 = 0.3, and with g x z = 0.9 the product is
    // 0.27, just above 0.25.
    run("text 14\nkey Enter\nkey Enter\n",
        {{2,
          [] {
              EXPECT_EQ(shown(6, kField, 8), "--------");
              EXPECT_EQ(shown(8, kRatio, 4), " .30");
              save_picture("kln1h1_mask58");
          }}},
        [] { Fenflg(); });
    // The test never calls window_sums() here, so Fenflg has to form the areas of the orientations
    // itself.
    EXPECT_FLOAT_EQ(kalo.real(18), 6.0F);
    EXPECT_FLOAT_EQ(kalo.real(25), 0.3F);
    EXPECT_EQ(kalo.real(24), 0.0F);
    EXPECT_EQ(messages(), std::vector<int32_t>{-47});  // 0.9 x 0.3 above 0.25
}


// ---- the prompts ------------------------------------------------------------------

class PromptTest : public Kln1h1Test {
protected:
    // The list mask as the component list leaves it (mask 11 of the input
    // masks), when the mask file holds none yet.
    // The list's mask 11, line 1: what the current mask holds once the
    // list's mask is read again.
    std::string list_mask() {
        // rdmsk makes mask 11 the current one, and msktxt reads from the current mask. The read
        // must come first, or the text would belong to whatever mask was used last.
        rdmsk("KLNMAS.MSK", 11);
        return std::string(msktxt(1).view());
    }
};

// Every prompt's window covers the cells of its values, which its text
// leaves blank.
TEST_F(PromptTest, EachPromptLeavesTheCellsOfItsValuesBlankInsideItsWindow) {
    struct Place {
        int32_t col, row, width;
    };
    struct Case {
        int32_t message;
        std::vector<Place> values;
    };
    // The same places the recorded values are compared with in the tests above. If a prompt's text
    // or a value's position changes, both tables have to change with it.
    const std::vector<Case> cases{
        {-54, {{42, 22, 3}}},   {-55, {{36, 21, 23}}}, {-89, {{35, 21, 2}, {25, 22, 5}, {51, 22, 5}}},
        {-91, {{33, 20, 2}}},   {-131, {{37, 22, 2}}}, {-139, {{49, 22, 3}}},
        {-150, {{40, 22, 3}}},  {-151, {{24, 22, 5}, {50, 22, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fresh_screen();
        // Lmhelp takes the number of the text from this field, so it is set just before the call
        // and put back to 0 after it.
        mpull.help_text = c.message;
        Lmhelp(1);  // the text window on the mask, as the prompts show it
        mpull.help_text = 0;
        for (const Place& p : c.values) {
            EXPECT_EQ(shown(p.row, p.col, p.width), "") << p.col << "/" << p.row;
            // Goes one cell beyond the value on either side, so a value that would touch the edge
            // of the window is caught too; for width 3 at column 42 it looks at columns 41 to 45.
            for (int32_t col = p.col - 1; col <= p.col + p.width; ++col) {
                EXPECT_EQ(cell(p.row, col).bg, 18) << "outside the window: " << col << "/" << p.row;
            }
        }
        expect_nothing_missing();
    }
}

// A window without the area the simplified method needs: prompt -150 with
// the number in its window, then the window detail in its frame; the area
// typed there stays, the equivalent k is computed anew, the list goes on.
TEST_F(PromptTest, Prompt150OpensTheWindowDetailAndTheListIsShownAgain) {
    // Taken before the run, as the text to compare with once the detail has been left.
    const std::string list_line = list_mask();
    record_messages();
    kalo.word(KALO::kWordSimplified) = 1;
    count(1);
    window(1, "Fenster", 1.3F, 0.0F, 2.0F);
    int32_t result = -1;
    // The first Enter closes the prompt and opens the detail. Three more pass the fields before
    // the area, 2.5 goes into the area, and PgDn leaves. A field added to the detail before the
    // area would shift this script.
    run_screen("key Enter\nkey Enter\nkey Enter\nkey Enter\ntext 2.5\nkey Enter\nkey PgDn\n",
               {{0,
                 [] {
                     EXPECT_EQ(shown(22, 40, 3), "  1");
                     EXPECT_EQ(colours(22, 42), "17/18");
                     EXPECT_EQ(shown(22, 5, 35), "Bitte die Fläche des Fensters Nr.");
                     save_picture("kln1h1_prompt150");
                 }},
                {1, [] { EXPECT_EQ(shown(8, 21, 36), "  Kennwerte des Fensters, Bauteil  1"); }}},
               [&] { Kln1h1(result); });
    // Still 1, although the missing area has now been entered: the check reports that it was
    // interrupted, and the list has to be tested anew.
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(told_.empty());
    EXPECT_FLOAT_EQ(kalo.layer_value(1, 1, KALO::kLvWindowArea), 2.5F);
    EXPECT_FLOAT_EQ(kalo.comp_value(1, KALO::kK), 1.3F - 0.6F * 2.4F);
    EXPECT_EQ(std::string(msktxt(1).view()), list_line);  // mask 11 read again
    EXPECT_TRUE(shell_.missing().empty());
    // Now the list passes.
    EXPECT_EQ(check(), 0);
}

// A prompt of the check through the screen: the number in its cells.
TEST_F(PromptTest, ABlankNameIsPromptedWithTheComponentNumber) {
    // Twelve components, so that the number has two digits and its alignment in the three cells
    // can be seen. The names differ, or the test for equal names would stop the check before the
    // blank one is reached.
    count(12);
    for (int32_t c = 1; c <= 12; ++c) wall(c, ("Wand " + std::to_string(c)).c_str());
    kalo.comp_name(12) = Text<23>();
    int32_t result = -1;
    // No hook is put in place in this test, so the prompt is drawn on the screen and the script
    // needs the Enter that closes it.
    run_screen("key Enter\n",
               {{0,
                 [] {
                     EXPECT_EQ(shown(22, 42, 3), " 12");
                     EXPECT_EQ(colours(22, 43), "17/18");
                     EXPECT_EQ(shown(21, 5, 28), "Ein Bauteil hat keinen Namen");
                 }}},
               [&] { Kln1h1(result); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(shell_.missing().empty());
}

// ---- the masks --------------------------------------------------------------------

// Every text and place the two screens draw lies inside their frames, and
// the places the values take are blank in the mask texts.
TEST_F(Kln1h1Test, Masks57And58KeepTheirPlacesFreeInsideTheirFrames) {
    struct Piece {
        int32_t line, dx, dy, len;
        // Counted from 1 and inclusive at both ends, so {20, 27} is eight characters.
        std::vector<std::pair<int32_t, int32_t>> free;  // characters from, to
    };
    // These ranges meet the columns the facade tests read: with x = 7, character 20 falls on
    // column 26 (kField) and character 63 on column 69 (kRatio).
    const std::vector<Piece> rows{{1, 0, 0, 66, {{20, 27}, {63, 66}}},
                                  {2, 0, 2, 66, {{20, 27}, {63, 66}}},
                                  {3, 0, 4, 66, {{20, 27}, {63, 66}}}};
    std::vector<Piece> m57 = rows;
    m57.push_back({6, 2, 10, 50, {{39, 46}}});
    m57.push_back({7, 2, 11, 50, {{39, 46}}});
    // Likewise 7 + 9 + 30 = 46 (kDemand), on row 6 + 13 = 19.
    m57.push_back({8, 9, 13, 50, {{31, 38}}});
    m57.push_back({9, 9, 14, 50, {{31, 38}}});
    m57.push_back({10, 2, 8, 28, {}});
    struct Mask {
        int32_t number, top, left, rows, cols;
        std::vector<Piece> pieces;
    };
    // Number, top row, left column, height and width of the frame. Mask 57 covers rows 3 to 21 and
    // columns 4 to 75, and its pieces must stay strictly inside these.
    for (const Mask& m : std::vector<Mask>{{57, 3, 4, 19, 72, m57}, {58, 4, 4, 9, 72, rows}}) {
        SCOPED_TRACE(m.number);
        ASSERT_EQ(rdmsk(kalo.mask_file(1), m.number), rdmsk_ok);
        // The base position belongs to the mask just read, so it is fetched after rdmsk and for
        // each mask anew.
        const int32_t x = mskpar(1), y = mskpar(2);
        // One spare column and row 0 let the grid be indexed with screen positions that count from
        // 1. Every cell a piece covers is marked, so a second piece on the same cell is found.
        std::vector<std::string> grid(25, std::string(81, ' '));
        for (const Piece& p : m.pieces) {
            const int32_t row = y + p.dy, col = x + p.dx;
            EXPECT_GT(row, m.top) << p.line;
            EXPECT_LT(row, m.top + m.rows - 1) << p.line;
            EXPECT_GT(col, m.left) << p.line;
            EXPECT_LT(col + p.len - 1, m.left + m.cols - 1) << p.line;
            const std::string text(msktxt(p.line).view());
            for (const auto& [from, to] : p.free) {
                EXPECT_EQ(text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)),
                          std::string(static_cast<std::size_t>(to - from + 1), ' '))
                    << "line " << p.line;
            }
            for (int32_t i = 0; i < p.len; ++i) {
                char& cell = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col + i)];
                EXPECT_EQ(cell, ' ') << "overlap at " << row << "/" << col + i;
                cell = 'x';
            }
        }
        EXPECT_EQ(std::string(msktxt(4).view()).substr(0, 8), "--------");
    }
    expect_nothing_missing();
}

}  // namespace
}  // namespace kalon1_test
