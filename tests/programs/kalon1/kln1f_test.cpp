// The window detail screen: its layout on mask 16, the fractions each
// combination of options offers, the field checks with their warnings, the
// option button, the checks on leaving and Escape.
#include "programs/kalon1/kln1f.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/screen/lmknop.h"
#include "kalon1_screen_fixture.h"
#include "programs/thermal/rules.h"

namespace kalon1_test {
namespace {

constexpr int32_t kC = 7;
// Places of the screen (mask 16: X = 4, Y = 6).
constexpr int32_t kTextRow = 10, kTextCol = 31;
constexpr int32_t kKRow = 12, kGRow = 14, kZRow = 15, kAreaRow = 16, kValueCol = 21;
constexpr int32_t kOptionRow = 14, kOptionCol = 40;
constexpr const char* kOptionClick = "click 14 45";
// Leaves the last field for the end step and finishes there.
constexpr const char* kFinish = "key PgDn\nkey PgDn\n";

// The options of a case: header words 13, 2, 23 and 24.
struct Options {
    int32_t normal = 1, summer = 0, simplified = 0, alteration = 0;
};

class Kln1fTest : public Kalon1ScreenTest {
protected:
    void set_options(const Options& o) {
        kalo.word(KALO::kWordNormalTemps) = o.normal;
        kalo.word(KALO::kWordWindowOption) = o.summer;
        kalo.word(KALO::kWordSimplified) = o.simplified;
        kalo.word(KALO::kWordAlteration) = o.alteration;
    }
    // A defined window c with its text and values.
    static void window(int32_t c, float k, float g, float z, float area = 0.0F) {
        kalo.kind_flags(c) = KALO::kKindWindow | KALO::kKindDefined;
        kalo.type_bits(c) = KALO::type_bit(KALO::kTypeTransparent);
        kalo.sub_kind(c) = 41;
        kalo.layer_count(c) = 1;
        kalo.layer_text(c, 1) = Text<25>("Holzfenster 2-fach");
        kalo.layer_value(c, 1, KALO::kLvWindowK) = k;
        kalo.layer_value(c, 1, KALO::kLvWindowG) = g;
        kalo.layer_value(c, 1, KALO::kLvWindowArea) = area;
        kalo.comp_value(c, KALO::kK) = k;
        kalo.comp_value(c, KALO::kRField) = z;
    }

    // Runs the screen on the keys in the window its caller opens; check runs
    // before the first key, when the display pass has drawn everything.
    void run(std::string_view keys, const std::function<void()>& check = {}) {
        script(keys);
        if (check) peek_after(0, check);
        const int32_t rows = 11 + std::max(kalo.word(KALO::kWordSimplified), kalo.word(KALO::kWordAlteration));
        Lmfens(7, 11, rows, 57);
        Kln1f(kC);
        EXPECT_EQ(shell_.pending_lines(), 0u) << "the screen ended before its script";
        EXPECT_TRUE(shell_.missing().empty());
        expect_nothing_missing();
    }
    float lv(int32_t v) const { return kalo.layer_value(kC, 1, v); }
    bool defined() const { return kalo.has_kind(kC, KALO::kKindDefined); }
    bool option() const { return kalo.has_kind(kC, KALO::kKindPartialK); }
};

// ---- layout ------------------------------------------------------------------

TEST_F(Kln1fTest, TheMaskPlacesHeadingLabelsFieldsAndButtonInTheCallersWindow) {
    set_options({});
    window(kC, 1.3F, 0.6F, 0.7F);
    run("key Esc", [] {
        EXPECT_EQ(shown(8, 21, 36), "  Kennwerte des Fensters, Bauteil  7");
        EXPECT_EQ(colours(8, 25), "17/18");
        EXPECT_EQ(shown(kTextRow, 18, 13), "Bezeichnung:");
        EXPECT_EQ(shown(kTextRow, kTextCol, 25), "Holzfenster 2-fach");
        EXPECT_EQ(shown(kKRow, 16, 20), "k  = 1.300  W/(m²K)");
        EXPECT_EQ(shown(kGRow, 16, 10), "g  =  .600");
        EXPECT_EQ(shown(kZRow, 16, 10), "z  =  .700");
        EXPECT_EQ(shown(kAreaRow, 16, 20), "");  // no area field under these options
        EXPECT_EQ(shown(kOptionRow, kOptionCol, 24), " Fensteroption (k ≤ 1,5)");
        EXPECT_EQ(colours(kOptionRow, kOptionCol + 1), "19/8");  // the hot key F, not emphasised
        save_picture("kln1f_window");
    });
}

TEST_F(Kln1fTest, TheSimplifiedMethodShowsTheAreaAndDashesForZ) {
    set_options({1, 0, 1, 0});
    window(kC, 1.3F, 0.6F, 0.7F, 2.25F);
    kalo.sub_kind(kC) = 43;
    run("key Esc", [] {
        EXPECT_EQ(shown(kGRow, 16, 10), "g  =  .600");
        EXPECT_EQ(shown(kZRow, 16, 10), "z  = -----");
        EXPECT_EQ(colours(kZRow, kValueCol), "1/2");
        EXPECT_EQ(shown(kAreaRow, 16, 16), "A  =    2.25 m²");
        EXPECT_EQ(cells(kAreaRow, 28, 1), " ");  // the area field ends before the unit
        save_picture("kln1f_window_simplified");
    });
}

// ---- the fractions offered ---------------------------------------------------

TEST_F(Kln1fTest, EveryCombinationOfOptionsOffersItsFractionsAndArea) {
    struct Case {
        Options o;
        uint8_t sub_kind;
        int32_t mode;
        bool area;
    };
    const std::vector<Case> cases{
        {{1, 0, 0, 0}, 41, 0, false},  // normal temperatures: g and z
        {{0, 0, 0, 0}, 41, 2, false},  // low temperatures: neither
        {{0, 1, 0, 0}, 41, 0, false},  // low, with the summer check: both
        {{1, 1, 0, 0}, 41, 0, false},
        {{1, 0, 1, 0}, 41, 1, true},   // simplified method: g and the area
        {{1, 1, 1, 0}, 41, 0, true},
        {{1, 0, 0, 1}, 42, 2, false},  // alteration: neither, no area without the summer check
        {{0, 0, 0, 1}, 42, 2, false},
        {{1, 1, 0, 1}, 41, 0, false},  // alteration with summer check: area only away from north
        {{1, 1, 0, 1}, 42, 0, true},
        {{0, 1, 0, 1}, 44, 0, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "words 13, 2, 23, 24: " << t.o.normal << t.o.summer << t.o.simplified
                                        << t.o.alteration << ", sub-kind " << int(t.sub_kind));
        fresh_screen();
        set_options(t.o);
        window(kC, 1.3F, 0.6F, 0.7F, 1.5F);
        kalo.sub_kind(kC) = t.sub_kind;
        EXPECT_EQ(fraction_mode(), t.mode);
        EXPECT_EQ(window_area_needed(kC), t.area);
        run("key Esc", [&t] {
            EXPECT_EQ(cells(kGRow, kValueCol, 5), t.mode <= 1 ? " .600" : "-----");
            EXPECT_EQ(cells(kZRow, kValueCol, 5), t.mode == 0 ? " .700" : "-----");
            EXPECT_EQ(shown(kAreaRow, 16, 16), t.area ? "A  =    1.50 m²" : "");
        });
    }
    EXPECT_FALSE(window_area_needed(0));
    EXPECT_FALSE(window_area_needed(51));
}

// ---- field checks and the checks on leaving ----------------------------------

TEST_F(Kln1fTest, FieldAndLeavingChecksStopOrWarnAsTheOptionsSay) {
    struct Case {
        const char* what;
        Options o;
        bool window_option;
        uint8_t sub_kind;
        std::string keys;             // from the text field on
        std::vector<int32_t> shown;   // messages in order
        float k, g, z;                // afterwards
    };
    // Enter takes a field's value; after the last field offered comes the
    // end step, where PgDn finishes.
    const std::string e = "key Enter\n", end = "key PgDn\n", fin = kFinish;
    const auto t = [](const char* v) { return std::string("text ") + v + "\n"; };
    const float k0 = 1.3F, g0 = 0.6F, z0 = 0.7F;
    const std::vector<Case> cases{
        {"k 4.1 passes", {}, false, 41, e + t("4.1") + e + fin, {}, 4.1F, g0, z0},
        {"k above 4.1 warns in the field and on leaving", {}, false, 41, e + t("4.101") + e + fin,
         {kMsgTransparentNormal, kMsgTransparentNormal}, 4.101F, g0, z0},
        {"k 0 is refused", {}, false, 41, e + t("0") + e + t("2") + e + fin, {-3}, 2.0F, g0, z0},
        {"k 1.5 passes with the window option", {}, true, 41, e + t("1.5") + e + fin, {}, 1.5F, g0, z0},
        {"k above 1.5 with the window option is refused", {}, true, 41, e + t("1.501") + e + t("1.2") + e + fin,
         {kMsgPartialK}, 1.2F, g0, z0},
        {"low temperatures warn above 5.2", {0, 0, 0, 0}, false, 41, e + t("5.3") + e + end, {kMsgTransparentLow},
         5.3F, g0, z0},
        {"low temperatures: 5.2 passes", {0, 0, 0, 0}, false, 41, e + t("5.2") + e + end, {}, 5.2F, g0, z0},
        // The alteration of an existing building warns above 5.2 like low
        // temperatures; leaving still warns above 4.1 under normal ones.
        {"alteration warns above 5.2", {1, 0, 0, 1}, false, 41, e + t("5.3") + e + end,
         {kMsgTransparentLow, kMsgTransparentNormal}, 5.3F, g0, z0},
        {"alteration: 5.2 warns only on leaving", {1, 0, 0, 1}, false, 41, e + t("5.2") + e + end,
         {kMsgTransparentNormal}, 5.2F, g0, z0},
        {"g below 0 and g of 1 are refused", {}, false, 41,
         e + e + t("-0.1") + e + t("1") + e + t("0.5") + e + fin, {-7, -57}, k0, 0.5F, z0},
        // 0.9 - 0.95 * 0.999 is negative: back to k; the dry script leaves,
        // which is Escape.
        {"k - 0.95 g negative sends back to k", {}, false, 41, e + t("0.9") + e + t("0.999") + e + fin, {-58}, k0,
         g0, z0},
        {"z above 1 is refused", {}, false, 41, e + e + e + t("1.1") + e + t("1") + e + end, {-107}, k0, g0, 1.0F},
        {"z 0.6 warns with the summer check", {1, 1, 0, 0}, false, 41, e + e + e + t("0.6") + e + end, {-108}, k0,
         g0, 0.6F},
        {"z 0.6 is quiet under the simplified method facing north", {1, 1, 1, 0}, false, 41,
         e + e + e + t("0.6") + e + e + end, {}, k0, g0, 0.6F},
        {"z 0.6 warns under the simplified method facing south", {1, 1, 1, 0}, false, 43,
         e + e + e + t("0.6") + e + e + end, {-108}, k0, g0, 0.6F},
        {"z 1 does not warn", {1, 1, 0, 0}, false, 41, e + e + e + t("1") + e + end, {}, k0, g0, 1.0F},
        {"back from the area passes over z, which is not offered", {1, 0, 1, 0}, false, 41,
         e + e + e + "key Up\n" + t("0.5") + e + t("2") + e + end, {}, k0, 0.5F, z0},
        {"an area of 0 is refused", {1, 0, 1, 0}, false, 41,
         e + e + e + t("0") + e + t("0.01") + e + end, {-3}, k0, g0, z0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_screen();
        set_options(c.o);
        window(kC, k0, g0, z0, 1.0F);
        kalo.sub_kind(kC) = c.sub_kind;
        if (c.window_option) kalo.kind_flags(kC) |= KALO::kKindPartialK;
        run(c.keys);
        EXPECT_EQ(shown_entries(), c.shown);
        EXPECT_TRUE(defined());
        EXPECT_EQ(kalo.layer_count(kC), 1);
        EXPECT_FLOAT_EQ(lv(KALO::kLvWindowK), c.k);
        EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kK), c.k);
        EXPECT_FLOAT_EQ(lv(KALO::kLvWindowG), c.g);
        EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kRField), c.z);
    }
}

// Values the screen shows as "-----" cannot be changed there, so leaving
// checks only the fractions offered: a g or z out of range (from a work file
// or stored under other options) holds the user only where he can mend it.
TEST_F(Kln1fTest, LeavingChecksOnlyTheFractionsOffered) {
    struct Case {
        Options o;
        float k, g, z;
        std::vector<int32_t> shown;  // empty: finished at once
    };
    const std::vector<Case> cases{
        {{1, 0, 0, 1}, 1.3F, -0.5F, 7.0F, {}},      // alteration: neither offered
        {{1, 0, 0, 1}, 0.5F, 0.9F, 1.0F, {}},       // nor k - 0.95 g for a g not offered
        {{1, 0, 1, 0}, 1.3F, 0.6F, 7.0F, {}},       // simplified: z not offered
        {{1, 0, 1, 0}, 1.3F, -0.5F, 1.0F, {-7}},    // but g
        {{1, 0, 1, 0}, 0.5F, 0.9F, 1.0F, {-58}},
        {{1, 0, 0, 0}, 1.3F, 0.6F, 7.0F, {-107}},   // normal temperatures: both offered
        {{1, 0, 0, 0}, 1.3F, -0.5F, 7.0F, {-7}},
        {{0, 1, 0, 0}, 1.3F, 0.6F, -1.0F, {-107}},  // low temperatures with the summer check
        {{0, 0, 0, 0}, 0.5F, -0.5F, 7.0F, {}},      // low temperatures: neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "words 13, 2, 23, 24: " << c.o.normal << c.o.summer << c.o.simplified
                                        << c.o.alteration << ", k " << c.k << ", g " << c.g << ", z " << c.z);
        fresh_screen();
        set_options(c.o);
        window(kC, c.k, c.g, c.z, 1.0F);
        kalo.sub_kind(kC) = 43;
        // To the end step and finish; after a refusal the dry script leaves.
        run("key PgDn\nkey PgDn\n");
        EXPECT_EQ(shown_entries(), c.shown);
        const bool method = c.o.simplified == 1 || c.o.alteration == 1;
        EXPECT_FLOAT_EQ(lv(KALO::kLvWindowOrient), c.shown.empty() && method ? 2.0F : 0.0F);
        EXPECT_FLOAT_EQ(lv(KALO::kLvWindowG), c.g);
        EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kRField), c.z);
    }
}

// ---- the option button -------------------------------------------------------

TEST_F(Kln1fTest, TheOptionButtonSwitchesOnlyOutsideTheAlteration) {
    struct Case {
        Options o;
        const char* keys;
        bool on;
    };
    const std::vector<Case> cases{
        {{}, kOptionClick, true},
        {{}, "key alt+F", true},
        {{}, "click 14 45\nclick 14 45", false},
        {{1, 0, 0, 1}, kOptionClick, false},
        {{1, 0, 0, 1}, "key alt+F", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << ", word 24 " << c.o.alteration);
        fresh_screen();
        set_options(c.o);
        window(kC, 1.3F, 0.6F, 0.7F);
        // The button, then to the end step and finish.
        run(std::string(c.keys) + "\nkey PgDn\nkey PgDn\n", [&c] {
            // Under the alteration the hot key is the blank before the text.
            EXPECT_EQ(colours(kOptionRow, kOptionCol + (c.o.alteration == 1 ? 0 : 1)), "19/8");
        });
        EXPECT_EQ(option(), c.on);
        EXPECT_EQ(colours(kOptionRow, kOptionCol + 3), c.on ? "12/13" : "7/8");
        EXPECT_TRUE(shown_entries().empty());
    }
}

TEST_F(Kln1fTest, TheWindowOptionHoldsKToItsLimitOnLeaving) {
    set_options({});
    window(kC, 2.0F, 0.6F, 0.7F);
    // On with k 2.0: leaving sends back to k, 1.4 then passes.
    run(std::string(kOptionClick) + "\nkey PgDn\nkey PgDn\ntext 1.4\nkey Enter\nkey PgDn\nkey PgDn\n");
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{kMsgPartialK});
    EXPECT_TRUE(option());
    EXPECT_FLOAT_EQ(lv(KALO::kLvWindowK), 1.4F);
}

// ---- entry, Escape and bad input ---------------------------------------------

TEST_F(Kln1fTest, AnUndefinedWindowStartsBlankAndIsDefinedWhenFinished) {
    set_options({1, 0, 1, 0});
    window(kC, 1.3F, 0.6F, 0.7F, 3.0F);
    kalo.kind_flags(kC) = KALO::kKindWindow;
    kalo.layer_value(kC, 1, KALO::kLvWindowOrient) = 3.0F;
    kalo.layer_count(kC) = 0;
    kalo.sub_kind(kC) = 44;
    run("text \"Kunststofffenster\"\nkey Enter\ntext 1.1\nkey Enter\ntext 0.58\nkey Enter\ntext 4.5\nkey Enter\n"
        "key PgDn\n",
        [] {
            EXPECT_EQ(shown(kTextRow, kTextCol, 25), "");
            EXPECT_EQ(cells(kKRow, kValueCol, 5), " .000");
            EXPECT_EQ(cells(kAreaRow, kValueCol, 7), "    .00");
        });
    EXPECT_TRUE(shown_entries().empty());
    EXPECT_TRUE(defined());
    EXPECT_EQ(kalo.layer_count(kC), 1);
    EXPECT_EQ(kalo.layer_text(kC, 1).view(), Text<25>("Kunststofffenster").view());
    EXPECT_FLOAT_EQ(lv(KALO::kLvWindowK), 1.1F);
    EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kK), 1.1F);
    EXPECT_FLOAT_EQ(lv(KALO::kLvWindowG), 0.58F);
    EXPECT_FLOAT_EQ(lv(KALO::kLvWindowOrient), 3.0F);  // sub-kind 44
    EXPECT_FLOAT_EQ(lv(KALO::kLvWindowArea), 4.5F);
}

TEST_F(Kln1fTest, EscapeRestoresTheValuesTheOptionAndKButKeepsTheText) {
    set_options({1, 1, 0, 0});
    window(kC, 1.3F, 0.6F, 0.7F, 2.0F);
    kalo.layer_value(kC, 1, KALO::kLvWindowOrient) = 1.0F;
    kalo.comp_value(kC, KALO::kRZone) = 0.25F;
    kalo.comp_value(kC, KALO::kK) = 0.9F;  // the equivalent k of the list
    kalo.layer_count(kC) = 0;
    const int32_t flags = kalo.kind_flags(kC);
    run("text Neu\nkey Enter\ntext 2.4\nkey Enter\ntext 0.5\nkey Enter\ntext 0.4\nkey Enter\n" +
        std::string(kOptionClick) + "\nkey Esc\n");
    EXPECT_EQ(kalo.kind_flags(kC), flags);
    EXPECT_EQ(kalo.layer_count(kC), 1);
    EXPECT_EQ(kalo.layer_text(kC, 1).view(), Text<25>("Neu").view());
    EXPECT_FLOAT_EQ(lv(KALO::kLvWindowK), 1.3F);
    EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kK), 1.3F);
    EXPECT_FLOAT_EQ(lv(KALO::kLvWindowG), 0.6F);
    EXPECT_FLOAT_EQ(lv(KALO::kLvWindowOrient), 1.0F);
    EXPECT_FLOAT_EQ(lv(KALO::kLvWindowArea), 2.0F);
    EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kRField), 0.7F);
    EXPECT_FLOAT_EQ(kalo.comp_value(kC, KALO::kRZone), 0.25F);
}

TEST_F(Kln1fTest, TypedTextStaysInsideItsField) {
    set_options({});
    window(kC, 1.3F, 0.6F, 0.7F);
    run("text \"Holz-Aluminium-Fenster mit Dreifachverglasung\"\nkey Enter\nkey Esc\n");
    // The keys past the field's end overwrite its last character.
    EXPECT_EQ(kalo.layer_text(kC, 1).view(), Text<25>("Holz-Aluminium-Fenster mg").view());
    EXPECT_EQ(cells(kTextRow, kTextCol + 25, 10), std::string(10, ' '));
    EXPECT_EQ(colours(kTextRow, kTextCol + 25), "2/2");
}

TEST_F(Kln1fTest, AComponentNumberOutsideTheListIsRefused) {
    for (const int32_t c : {0, -1, 51}) {
        SCOPED_TRACE(c);
        fresh_screen();
        const KALO before = kalo;
        Kln1f(c);
        EXPECT_EQ(shown_entries(), std::vector<int32_t>{kMsgBadData});
        EXPECT_TRUE(kalo == before);
        EXPECT_TRUE(shell_.missing().empty());
    }
}

TEST_F(Kln1fTest, AMaskFileWithoutTheWindowMaskLeavesTheWindowAsItWas) {
    set_options({});
    window(kC, 1.3F, 0.6F, 0.7F);
    kalo.kind_flags(kC) = KALO::kKindWindow;  // a screen at work would blank it
    kalo.layer_count(kC) = 0;
    write_masks({"#", "   70 Nur eine andere Maske", "    0", " 0 0 1 80", "Text", "#"});
    kalo.mask_file(1) = Text<12>("TEST.MSK");
    KALO before = kalo;
    before.layer_count(kC) = 1;
    script("key PgDn\nkey PgDn");
    Kln1f(kC);
    EXPECT_EQ(missing_masks_, 1);
    EXPECT_TRUE(kalo == before);
    EXPECT_TRUE(shown_entries().empty());
}

}  // namespace
}  // namespace kalon1_test
