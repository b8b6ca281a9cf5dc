// The cross-section sketch screen: its buttons, the pattern editor with the
// legend, the temperature editor, the end codes, pictures of the screen.
#include "programs/kalon1/kln1z.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/files/print.h"
#include "framework/files/units.h"
#include "framework/screen/lmknop.h"
#include "incl/comdru.h"
#include "incl/mpull.h"
#include "kalon1_screen_fixture.h"
#include "platform/qwin/surface.h"

namespace kalon1_test {
namespace {

// The buttons on row 22: column and width.
struct At {
    int32_t col, len;
};
constexpr int32_t kButtons = 22;
constexpr At kCurve{5, 19}, kPatterns{24, 11}, kTemperatures{35, 14}, kDimension{49, 12}, kText{61, 15};
// The pattern editor's table (column x = 9 of mask 52): the pattern field
// of layer l at row 9 + l.
constexpr int32_t kPatternCol = 45;
constexpr int32_t kOutsideRow = 16, kInsideRow = 17, kTemperatureCol = 36;

constexpr int32_t kSketchOptions = KALO::kKindSketchText | KALO::kKindSketchDim | KALO::kKindSketchTemp;

struct Layer {
    const char* text;
    float d, lambda;
    uint8_t pattern;
};
const std::vector<Layer> kWall = {
    {"Kalkgipsputz", 0.015F, 0.70F, 0}, {"Kalksandstein", 0.175F, 0.99F, 2}, {"Mineralfaser", 0.10F, 0.04F, 6},
    {"Holzfaserplatte", 0.03F, 0.06F, 5}, {"Vollziegel", 0.115F, 0.81F, 1}, {"Kalkzementputz", 0.02F, 1.0F, 3},
};

class Kln1zTest : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        component(2, kWall, kSketchOptions);
    }

    // Component c of the layers, -10 outside and 20 inside.
    static void component(int32_t c, const std::vector<Layer>& layers, int32_t options, int32_t kind = KALO::kKindWall) {
        kalo.word(KALO::kWordComponents) = std::max(kalo.word(KALO::kWordComponents), c);
        kalo.comp_name(c) = Text<23>("Au\xE1" "enwand");
        kalo.kind_flags(c) = KALO::kKindDefined | kind | options;
        kalo.type_bits(c) = KALO::kTypeOrder | KALO::type_bit(kind == KALO::kKindWall ? 1 : 7);
        kalo.sub_kind(c) = 1;
        kalo.side_temp(c, 1) = 20;
        kalo.side_temp(c, 2) = -10;
        kalo.climate(c, KALO::kClimOutTemp) = -100;
        kalo.climate(c, KALO::kClimInTemp) = 200;
        kalo.layer_count(c) = static_cast<int32_t>(layers.size());
        float r = 0.0F;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const auto j = static_cast<int32_t>(i + 1);
            kalo.layer_text(c, j) = Text<25>(layers[i].text);
            kalo.layer_value(c, j, KALO::kLvLambda) = layers[i].lambda;
            kalo.layer_value(c, j, KALO::kLvThickness) = layers[i].d;
            kalo.layer_value(c, j, KALO::kLvR) = layers[i].d / layers[i].lambda;
            kalo.pattern(c, j) = layers[i].pattern;
            r += layers[i].d / layers[i].lambda;
        }
        kalo.comp_value(c, KALO::kRsi) = 0.13F;
        kalo.comp_value(c, KALO::kR) = r;
        kalo.comp_value(c, KALO::kRse) = 0.04F;
    }

    // The screen for component c in the component list's window, on the
    // keys; each check runs at the poll after its number of script steps.
    int32_t run(std::string_view keys, std::map<int32_t, std::function<void()>> checks = {}, int32_t c = 2) {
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
        Lmfens(3, 2, 21, 77);
        const int32_t code = Kln1z(c);
        EXPECT_EQ(*ran, checks.size()) << "checks that did not run";
        return code;
    }

    // Nothing was asked for and not found: no mask, mask line or help entry.
    void expect_nothing_missing() const {
        ThermalScreenTest::expect_nothing_missing();
        for (const MissingText& m : shell_.missing()) ADD_FAILURE() << "missing: " << m.text();
    }

    // The longest vertical run of pixels that are not the window's body in
    // the sketch area right of the text column: a wall's layer boundaries
    // run the height of its band, a ceiling's run across.
    static int32_t longest_upright_line() {
        int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0, u = 0;
        Lmxypi(40, 36, x1, x2, 6, y1, u);
        Lmxypi(40, 1, u, u, 21, u, y2);
        int32_t longest = 0;
        for (int32_t x = x1; x <= x2; ++x) {
            int32_t run = 0;
            for (int32_t y = y1; y <= y2; ++y) {
                run = palette_at(x, y) != colour_palette(2) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    }

    // "12/13" emphasised, "7/8" plain: the colours of a button's sixth cell.
    static std::string face(const At& b) { return colours(kButtons, b.col + 5); }
    // The hot-key letter's colours (19 on the face) or the plain face.
    static bool hot_at(int32_t col) { return cell(kButtons, col).fg == 19; }

    // Pixels of the cells (row1, col1) to (row2, col2) that are not the
    // window's body; the sketch area is rows 5 to 21, columns 5 to 75.
    static int32_t pixels_in(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
        int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0, u = 0;
        Lmxypi(col1, col2 - col1 + 1, x1, x2, row1, y1, u);
        Lmxypi(col1, 1, u, u, row2, u, y2);
        int32_t n = 0;
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                if (palette_at(x, y) != colour_palette(2)) ++n;
        return n;
    }
};

TEST_F(Kln1zTest, TheScreenShowsTitleButtonsTextColumnAndSketch) {
    EXPECT_EQ(run("key F1\nkey Esc", {{0, [] {
        EXPECT_EQ(shown(5, 20, 37), " Querschnittsskizze zum Bauteil Nr. 2");
        EXPECT_EQ(shown(kButtons, kCurve.col, kCurve.len), "    Temp.-Verlauf");
        EXPECT_EQ(shown(kButtons, kPatterns.col, kPatterns.len), " Schraffur");
        EXPECT_EQ(shown(kButtons, kTemperatures.col, kTemperatures.len), "  Klimawerte");
        EXPECT_EQ(shown(kButtons, kDimension.col, kDimension.len), " Maßlinie");
        EXPECT_EQ(shown(kButtons, kText.col, kText.len), " Beschriftung");
        // The bits of the sketch's parts emphasise their buttons.
        EXPECT_EQ(face(kCurve), "12/13");
        EXPECT_EQ(face(kPatterns), "7/8");
        EXPECT_EQ(face(kTemperatures), "7/8");
        EXPECT_EQ(face(kDimension), "12/13");
        EXPECT_EQ(face(kText), "12/13");
        for (const int32_t col : {kCurve.col + 4, kPatterns.col + 1, kTemperatures.col + 7, kDimension.col + 1, kText.col + 1})
            EXPECT_TRUE(hot_at(col)) << col;
        // The text column: its head and a sunken row for each layer.
        EXPECT_EQ(shown(7, 11, 20), "Schichtaufbau");
        EXPECT_EQ(shown(9, 6, 31), " 1 - Kalkgipsputz");
        EXPECT_EQ(shown(14, 6, 31), " 6 - Kalkzementputz");
        EXPECT_EQ(colours(14, 8), "7/8");
        EXPECT_EQ(shown(15, 6, 31), "");
        EXPECT_GT(pixels_in(6, 40, 21, 75), 2000);
        EXPECT_GT(longest_upright_line(), 120);
        save_picture("kln1z_wall");
    }}}), 3);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-68});
    EXPECT_EQ(mpull.help_text, 0);
    expect_nothing_missing();
}

TEST_F(Kln1zTest, TheCeilingIsDrawnStackedWithoutItsTextColumn) {
    component(3, kWall, KALO::kKindSketchDim | KALO::kKindSketchTemp, KALO::kKindCeiling);
    EXPECT_EQ(run("key Esc", {{0, [] {
        EXPECT_EQ(shown(5, 20, 37), " Querschnittsskizze zum Bauteil Nr. 3");
        EXPECT_EQ(shown(9, 6, 31), "");
        EXPECT_EQ(face(kText), "7/8");
        EXPECT_GT(pixels_in(6, 5, 21, 75), 2000);
        EXPECT_LT(longest_upright_line(), 60);
        save_picture("kln1z_ceiling");
    }}}, 3), 3);
    expect_nothing_missing();
}

struct ToggleCase {
    const char* what;
    const char* keys;
    int32_t flags;  // the sketch bits afterwards
};

TEST_F(Kln1zTest, ButtonsSwitchThePartsOfTheSketch) {
    const ToggleCase cases[] = {
        {"curve by hot key", "key alt+T", KALO::kKindSketchText | KALO::kKindSketchDim},
        {"curve by a click", "click 22 10", KALO::kKindSketchText | KALO::kKindSketchDim},
        {"curve off and on again", "key alt+T\nclick 22 10", kSketchOptions},
        {"dimension line", "key alt+M", KALO::kKindSketchText | KALO::kKindSketchTemp},
        {"dimension line by a click", "click 22 55", KALO::kKindSketchText | KALO::kKindSketchTemp},
        {"text column", "key alt+B", KALO::kKindSketchDim | KALO::kKindSketchTemp},
        {"text column by a click", "click 22 70", KALO::kKindSketchDim | KALO::kKindSketchTemp},
        {"all three", "key alt+T\nkey alt+M\nkey alt+B", 0},
        {"a click into the sketch", "click 12 40", kSketchOptions},
        {"cursor keys and page up", "key Up\nkey Left\nkey PgUp\nkey Right", kSketchOptions},
    };
    for (const ToggleCase& k : cases) {
        fresh_screen();
        component(2, kWall, kSketchOptions);
        EXPECT_EQ(run(std::string(k.keys) + "\nkey PgDn", {}), 1) << k.what;
        EXPECT_EQ(kalo.kind_flags(2) & kSketchOptions, k.flags) << k.what;
        EXPECT_EQ(kalo.kind_flags(2) & ~kSketchOptions, KALO::kKindDefined | KALO::kKindWall) << k.what;
        EXPECT_EQ(face(kCurve), (k.flags & KALO::kKindSketchTemp) != 0 ? "12/13" : "7/8") << k.what;
        EXPECT_EQ(face(kDimension), (k.flags & KALO::kKindSketchDim) != 0 ? "12/13" : "7/8") << k.what;
        EXPECT_EQ(face(kText), (k.flags & KALO::kKindSketchText) != 0 ? "12/13" : "7/8") << k.what;
        // The text column comes and goes with its bit.
        EXPECT_EQ(shown(9, 6, 31), (k.flags & KALO::kKindSketchText) != 0 ? " 1 - Kalkgipsputz" : "") << k.what;
        EXPECT_EQ(shown_entries(), std::vector<int32_t>{}) << k.what;
        expect_nothing_missing();
    }
}

// With the text column a wall is drawn at x 158, width 50, right of the
// column; without it at x 60, width 135, over most of the area: below the
// column's rows of layer texts only the wall without it reaches left.
TEST_F(Kln1zTest, TheTextColumnMovesTheWallToTheRight) {
    kalo.kind_flags(2) &= ~(KALO::kKindSketchTemp | KALO::kKindSketchDim);
    int32_t with_column = 0, without = 0;
    EXPECT_EQ(run("key alt+B\nkey Esc", {{0, [&] { with_column = pixels_in(15, 22, 20, 36); }},
                                          {1, [&] { without = pixels_in(15, 22, 20, 36); }}}),
              3);
    EXPECT_EQ(with_column, 0);
    EXPECT_GT(without, 1000);
}

TEST_F(Kln1zTest, EndCodes) {
    struct Case {
        const char* keys;
        int32_t code;
    };
    for (const Case& k : {Case{"key Esc", 3}, Case{"key PgDn", 1}, Case{"click 25 78", 1}, Case{"key Enter", 0},
                          Case{"key PgUp\nkey Up\nkey Esc", 3}, Case{"", 3}}) {
        fresh_screen();
        component(2, kWall, kSketchOptions);
        EXPECT_EQ(run(k.keys), k.code) << k.keys;
        EXPECT_EQ(mpull.help_text, 0) << k.keys;
    }
    expect_nothing_missing();
}

struct CurveCase {
    const char* what;
    int16_t t_out, t_in;
    uint8_t sub_kind;
};

// Without a curve to draw the bit is cleared, the button is plain without
// its hot key, and neither its key nor a click switches it on.
TEST_F(Kln1zTest, TheCurveNeedsTwoTemperaturesAndASubKindUpTo30) {
    const CurveCase cases[] = {{"equal temperatures", 200, 200, 1}, {"sub-kind 31", -100, 200, 31}};
    for (const CurveCase& k : cases) {
        fresh_screen();
        component(2, kWall, kSketchOptions);
        kalo.climate(2, KALO::kClimOutTemp) = k.t_out;
        kalo.climate(2, KALO::kClimInTemp) = k.t_in;
        kalo.sub_kind(2) = k.sub_kind;
        EXPECT_EQ(run("key alt+T\nclick 22 10\nkey Esc", {{0, [] {
            EXPECT_EQ(face(kCurve), "7/8");
            EXPECT_FALSE(hot_at(kCurve.col + 4));
        }}}), 3) << k.what;
        EXPECT_EQ(kalo.kind_flags(2) & KALO::kKindSketchTemp, 0) << k.what;
        EXPECT_EQ(face(kCurve), "7/8") << k.what;
    }
}

// Making the two temperatures differ gives the curve its button back.
TEST_F(Kln1zTest, TheTemperatureEditorEnablesTheCurve) {
    kalo.climate(2, KALO::kClimOutTemp) = 200;
    EXPECT_EQ(run("key alt+W\n"
                  "text -12,5\nkey Enter\nkey PgDn\nkey PgDn\n"
                  "key alt+T\nkey Esc",
                  {{1, [] {
                      // The editor's window with both fields.
                      EXPECT_EQ(shown(14, 21, 22), " Temperaturen ändern");
                      EXPECT_EQ(shown(kOutsideRow, 20, 16), "Außentemperatur");
                      EXPECT_EQ(shown(kInsideRow, 20, 16), "Innentemperatur");
                      EXPECT_EQ(shown(kOutsideRow, kTemperatureCol, 8), " 20.0 °C");
                      EXPECT_EQ(shown(kInsideRow, kTemperatureCol, 8), " 20.0 °C");
                      save_picture("kln1z_temperatures");
                  }},
                   {9, [] {
                       EXPECT_EQ(face(kCurve), "7/8");
                       EXPECT_TRUE(hot_at(kCurve.col + 4));
                   }}}),
              3);
    EXPECT_EQ(kalo.climate(2, KALO::kClimOutTemp), -125);
    EXPECT_EQ(kalo.climate(2, KALO::kClimInTemp), 200);
    EXPECT_NE(kalo.kind_flags(2) & KALO::kKindSketchTemp, 0);
    EXPECT_EQ(face(kCurve), "12/13");
    expect_nothing_missing();
}

struct TemperatureCase {
    const char* what;
    const char* keys;
    int16_t t_out, t_in;
    std::vector<int32_t> messages;
};

TEST_F(Kln1zTest, TheTemperatureEditorKeepsTheLimitsAndEscapeRestores) {
    const TemperatureCase cases[] = {
        {"both typed", "text 5\nkey Enter\ntext 22,4\nkey Enter\nkey PgDn", 50, 224, {}},
        {"the limits themselves", "text -20\nkey Enter\ntext 30\nkey Enter\nkey Enter", -200, 300, {}},
        {"below -20 and above 30 are refused",
         "text -20,1\nkey Enter\ntext -3\nkey Enter\ntext 30,1\nkey Enter\ntext 18\nkey Enter\nkey PgDn", -30, 180,
         {-157, -157}},
        {"Esc in the inside field", "text 5\nkey Enter\ntext 22\nkey Esc", -100, 200, {}},
        {"Esc at the end step", "text 5\nkey Enter\ntext 22\nkey Enter\nkey Esc", -100, 200, {}},
        {"down passes a field unchanged", "key Down\ntext 12\nkey Enter\nkey Enter", -100, 120, {}},
        {"up goes back to the outside field", "key Down\nkey Up\ntext 1\nkey Enter\nkey PgDn\nkey PgDn", 10, 200, {}},
        {"the help of the fields", "key F1\nkey PgDn", -100, 200, {-70}},
    };
    for (const TemperatureCase& k : cases) {
        fresh_screen();
        component(2, kWall, kSketchOptions);
        EXPECT_EQ(run("key alt+W\n" + std::string(k.keys) + "\nkey Esc"), 3) << k.what;
        EXPECT_EQ(kalo.climate(2, KALO::kClimOutTemp), k.t_out) << k.what;
        EXPECT_EQ(kalo.climate(2, KALO::kClimInTemp), k.t_in) << k.what;
        EXPECT_EQ(shown_entries(), k.messages) << k.what;
        expect_nothing_missing();
    }
}

// While the diffusion columns are in use the temperatures button neither
// has its hot key nor opens the editor.
TEST_F(Kln1zTest, TheTemperaturesStayWhileTheDiffusionColumnsAreInUse) {
    kalo.cond_flags(2) = KALO::kCondResults;
    EXPECT_EQ(run("key alt+W\nclick 22 40\nkey Enter", {{0, [] {
        EXPECT_FALSE(hot_at(kTemperatures.col + 7));
    }}}), 0);
    EXPECT_EQ(kalo.climate(2, KALO::kClimOutTemp), -100);
}

struct PatternCase {
    const char* what;
    const char* keys;
    std::array<uint8_t, 6> patterns;
    std::vector<int32_t> messages;
};

TEST_F(Kln1zTest, ThePatternEditor) {
    const PatternCase cases[] = {
        {"typed", "text 4\nkey Enter\ntext 0\nkey Enter\nkey PgDn\nkey PgDn", {4, 0, 6, 5, 1, 3}, {}},
        {"7 and 9 are refused", "text 7\nkey Enter\ntext 9\nkey Enter\ntext 1\nkey Enter\nkey PgDn\nkey PgDn",
         {1, 2, 6, 5, 1, 3}, {-65, -65}},
        {"Tab takes the pattern of the layer above", "key Down\nkey Tab\nkey Tab\nkey PgDn\nkey PgDn", {0, 0, 0, 5, 1, 3}, {}},
        {"down passes, up goes back", "key Down\nkey Down\nkey Up\ntext 3\nkey Enter\nkey PgDn\nkey PgDn",
         {0, 3, 6, 5, 1, 3}, {}},
        {"page up goes to the first layer", "key Down\nkey Down\nkey PgUp\ntext 5\nkey Enter\nkey PgDn\nkey PgDn",
         {5, 2, 6, 5, 1, 3}, {}},
        {"Enter through the last layer, then Enter keeps", "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
                                                           "text 4\nkey Enter\nkey Enter",
         {0, 2, 6, 5, 1, 4}, {}},
        {"Esc discards", "text 4\nkey Enter\ntext 0\nkey Enter\nkey Esc", {0, 2, 6, 5, 1, 3}, {}},
        {"Esc at the end step discards", "text 4\nkey Enter\nkey PgDn\nkey Esc", {0, 2, 6, 5, 1, 3}, {}},
        {"up at the end step returns to the last layer", "key PgDn\nkey Up\ntext 0\nkey Enter\nkey PgDn",
         {0, 2, 6, 5, 1, 0}, {}},
        {"the help of the fields", "key F1\nkey PgDn", {0, 2, 6, 5, 1, 3}, {-69}},
        // The fourth legend entry lies in rows 14 and 15.
        {"a click on the legend", "click 14 60\nclick 15 70\nclick 8 57\nkey PgDn\nkey PgDn", {3, 3, 0, 5, 1, 3}, {}},
        {"a click beside the legend", "click 14 72\nclick 7 60\nkey PgDn\nkey PgDn", {0, 2, 6, 5, 1, 3}, {}},
        {"a click on the legend at the end step", "key PgDn\nclick 14 60\nkey PgDn", {0, 2, 6, 5, 1, 3}, {}},
        // A hot key leaves the cursor where the last click put it.
        {"a hot key after a click on the legend", "click 14 60\nkey alt+Q\nkey PgDn\nkey PgDn", {3, 2, 6, 5, 1, 3}, {}},
        {"a click on a layer's field", "click 13 45\ntext 2\nkey Enter\nkey PgDn\nkey PgDn", {0, 2, 6, 2, 1, 3}, {}},
    };
    for (const PatternCase& k : cases) {
        fresh_screen();
        component(2, kWall, kSketchOptions);
        EXPECT_EQ(run("key alt+S\n" + std::string(k.keys) + "\nkey Esc"), 3) << k.what;
        for (int32_t l = 1; l <= 6; ++l)
            EXPECT_EQ(kalo.pattern(2, l), k.patterns[static_cast<std::size_t>(l - 1)]) << k.what << " layer " << l;
        EXPECT_EQ(kalo.pattern(2, 7), 0) << k.what;
        EXPECT_EQ(shown_entries(), k.messages) << k.what;
        expect_nothing_missing();
    }
}

TEST_F(Kln1zTest, ThePatternEditorShowsTheLayersAndTheLegend) {
    EXPECT_EQ(run("key alt+S\nclick 10 60\nkey PgDn\nkey PgDn\nkey Esc", {{1, [] {
        EXPECT_EQ(shown(6, 15, 29), " Schraffur der Schichten");
        EXPECT_EQ(shown(7, 10, 43), " Nr. Schicht" + std::string(19, ' ') + "Schraffur");
        for (int32_t l = 1; l <= 6; ++l) {
            EXPECT_EQ(shown(9 + l, 11, 3), "  " + std::to_string(l));
            EXPECT_EQ(shown(9 + l, 15, 27), " " + kalo.layer_text(2, l).trimmed());
            EXPECT_EQ(shown(9 + l, kPatternCol, 1), std::to_string(kalo.pattern(2, l)));
        }
        EXPECT_EQ(shown(16, 11, 3), "");
        save_picture("kln1z_patterns");
    }},
    {2, [] {
        // The pick is shown in the field and the next layer is open.
        EXPECT_EQ(shown(10, kPatternCol, 1), "1");
        EXPECT_EQ(colours(10, kPatternCol), "6/5");
    }}}), 3);
    EXPECT_EQ(kalo.pattern(2, 1), 1);
    // The screen under the editor is back: the text column and the buttons.
    EXPECT_EQ(shown(9, 6, 31), " 1 - Kalkgipsputz");
    EXPECT_EQ(shown(kButtons, kText.col, kText.len), " Beschriftung");
    expect_nothing_missing();
}

// Leaving the editor draws the sketch again with the patterns chosen.
TEST_F(Kln1zTest, TheSketchIsDrawnAgainWithTheNewPatterns) {
    int32_t before = 0;
    EXPECT_EQ(run("key alt+S\nkey Down\ntext 0\nkey Enter\nkey PgDn\nkey PgDn\nkey Esc",
                  {{0, [&] { before = pixels_in(6, 40, 21, 75); }}}),
              3);
    EXPECT_EQ(kalo.pattern(2, 2), 0);
    EXPECT_LT(pixels_in(6, 40, 21, 75), before - 300);
}

// The screen draws through the screen start of the plot interface: a
// listing open on the list unit stays open and untouched.
TEST_F(Kln1zTest, AListingOnTheListUnitStaysOpen) {
    const fs::path listing = drive_.root() / "liste";
    ASSERT_EQ(open_unit(unit_list, listing, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0), 0);
    EXPECT_EQ(Fnwz7(5, "vorne"), 0);
    EXPECT_EQ(run("key alt+S\nkey PgDn\nkey alt+T\nkey Esc"), 3);
    EXPECT_NE(find_unit(unit_list), nullptr);
    EXPECT_EQ(Fnwz7(6, "hinten"), 0);
    close_unit(unit_list);
    EXPECT_EQ(testfiles::slurp(listing), "vorne\r\nhinten\r\n");
}

// A work file whose counts and patterns are out of range, and a component
// number outside 1 to 50.
TEST_F(Kln1zTest, BadDataNeverThrows) {
    kalo.layer_count(2) = 99;
    kalo.pattern(2, 1) = 200;
    EXPECT_EQ(run("key alt+S\nkey PgDn\nkey alt+B\nkey Esc"), 3);
    EXPECT_EQ(kalo.pattern(2, 1), 200);
    kalo.layer_count(2) = 6;
    fresh_screen();
    component(2, kWall, kSketchOptions);
    kalo.pattern(2, 1) = 200;
    EXPECT_EQ(run("key alt+S\nkey Enter\nkey PgDn\nkey PgDn\nkey Esc"), 3);
    EXPECT_EQ(kalo.pattern(2, 1), 200) << "Enter without typing keeps the old value";
    for (const int32_t c : {0, 51}) {
        fresh_screen();
        EXPECT_EQ(run("", {}, c), 3);
        EXPECT_EQ(shown_entries(), std::vector<int32_t>{-113});
    }
}

}  // namespace
}  // namespace kalon1_test
