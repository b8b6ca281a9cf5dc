// The layer editor through the headless shell: a wall typed layer by layer,
// the cell rules (air layers, resistance-only layers, the messages), the
// commands on the buttons' hot keys, finishing with its prompts and checks,
// Escape with the question -36, the result line and the pictures of the
// screen.
#include "programs/kalon1/kln1w.h"

#include <cmath>
#include <functional>
#include <string>

#include "framework/files/layout.h"
#include "framework/files/pathtab.h"
#include "kalon1_screen_fixture.h"
#include "programs/kalon1/kaloch.h"
#include "programs/kalon1/kln1wp.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/walls.h"

namespace kalon1_test {
namespace {

constexpr int32_t c = 7;

// Layers of the tests (inside to outside).
const Mat kLimePlaster{"Kalkputz", 0.015f, 0.70f, 10, 10, 1400, 0, 0};

// A material code: density, character 12, group and the three lines.
std::string code_of(int32_t density, char c12, int32_t group, int32_t e2, int32_t e3, int32_t m) {
    return "   " + fmt_line("(I5)", density) + "   " + c12 + " " + fmt_line("(I2,3I4)", group, e2, e3, m);
}

class LayerEditorTest : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        kalo.word(KALO::kWordNormalTemps) = 1;
        empty_wall();
    }

    // Component c: an external wall without layers.
    static void empty_wall() {
        build_wall(c, {}, 0.04f);
        Kpralf(c, 0);
    }
    // Component c with layers typed by hand (no catalogue references).
    static void wall(const std::vector<Mat>& layers) {
        build_wall(c, layers, 0.04f);
        for (int32_t l = 1; l <= kalo.layer_count(c); ++l) {
            kalo.material_code(c, l).set_slice(12, 27, "   0   0   0   0");
        }
        Kpralf(c, 0);
    }

    // Runs the editor on the script; check runs at the poll before script
    // line `at` (from 0) is taken.
    void run(std::string_view steps, int32_t at = -1, std::function<void()> check = {}) {
        script(steps);
        if (check) peek_after(steps_before(steps, at), check);
        int32_t cc = c;
        Kln1w(cc);
        EXPECT_EQ(shell_.pending_lines(), 0u) << "the editor ended before its script";
        expect_nothing_missing();
    }

    // The events of the script lines before line `at`: a click is two, a
    // text one a character, any other line one.
    static int32_t steps_before(std::string_view steps, int32_t at) {
        int32_t n = 0, line = 0;
        std::size_t pos = 0;
        while (pos < steps.size() && line < at) {
            const std::size_t end = std::min(steps.find('\n', pos), steps.size());
            std::string_view l = steps.substr(pos, end - pos);
            pos = end + 1;
            ++line;
            if (l.substr(0, 6) == "click ") {
                n += 2;
            } else if (l.substr(0, 5) == "text ") {
                std::string t(l.substr(5));
                if (t.size() >= 2 && t.front() == '"') t = t.substr(1, t.size() - 2);
                n += static_cast<int32_t>(utf8_to_dos(t).size());
            } else {
                ++n;
            }
        }
        return n;
    }

    static float r(int32_t l) { return kalo.layer_value(c, l, KALO::kLvR); }
    static float d(int32_t l) { return kalo.layer_value(c, l, KALO::kLvThickness); }
    static float lambda(int32_t l) { return kalo.layer_value(c, l, KALO::kLvLambda); }
    static int32_t row(int32_t l) { return 7 + l; }
    // The k shown in the result line (row 21, text columns 13-17 of a field
    // from column 4) and the permitted k (text columns 12-16 from column 52).
    static std::string shown_k() { return cells(21, 16, 5); }
    static std::string shown_limit() { return cells(21, 63, 5); }
};

// ---- a session -------------------------------------------------------------

// Four layers typed into the entry row one after the other; the status-line
// arrow finishes. k = 1 / (0.13 + 0.015/0.70 + 0.175/0.99 + 0.10/0.040 +
// 0.015/1.40 + 0.04) = 1 / 2.87891 = 0.347.
TEST_F(LayerEditorTest, FourLayersTypedIntoTheEntryRowMakeTheWall) {
    run("text Kalkputz\nkey Enter\ntext 1400\nkey Enter\ntext 0.7\nkey Enter\ntext 1.5\nkey Enter\n"
        "text \"KS-Mauerwerk\"\nkey Enter\ntext 1800\nkey Enter\ntext 0.99\nkey Enter\ntext 17.5\nkey Enter\n"
        "text Mineralwolle\nkey Enter\ntext 30\nkey Enter\ntext 0.04\nkey Enter\ntext 10\nkey Enter\n"
        "text Zementputz\nkey Enter\ntext 2000\nkey Enter\ntext 1.4\nkey Enter\ntext 1.5\nkey Enter\n"
        "key PgDn\nkey PgDn");
    ASSERT_EQ(kalo.layer_count(c), 4);
    EXPECT_TRUE(kalo.has_kind(c, KALO::kKindDefined));
    EXPECT_EQ(kalo.layer_text(c, 2), Text<25>("KS-Mauerwerk"));
    EXPECT_EQ(kalo.material_code(c, 2), Text<27>("   1800       0   0   0   0"));
    EXPECT_NEAR(d(2), 0.175f, 1e-6f);
    EXPECT_NEAR(r(3), 2.5f, 1e-5f);
    EXPECT_NEAR(kalo.comp_value(c, KALO::kK), 1.0f / 2.87891f, 2e-5f);
    EXPECT_EQ(shown_k(), " .347");
    // The rows show the numbers, the values in their formats and the next
    // entry row.
    EXPECT_EQ(cells(row(3), 4, 3), "  3");
    EXPECT_EQ(shown(row(3), 8, 25), "Mineralwolle");
    EXPECT_EQ(cells(row(3), 35, 4), "  30");
    EXPECT_EQ(cells(row(3), 40, 7), "   .040");
    EXPECT_EQ(cells(row(3), 48, 6), " 10.00");
    EXPECT_EQ(cells(row(3), 55, 6), " 2.500");
    EXPECT_EQ(cells(row(5), 4, 3), " =>");
    EXPECT_TRUE(shown_.empty());
    save_picture("kln1w_four_layers");
}

// 12 cm of λ 0.04 gives R 3.000; the take-over key is not needed.
TEST_F(LayerEditorTest, TwelveCentimetresOfLambdaPointZeroFourGiveThree) {
    run("text Dämmung\nkey Enter\ntext 30\nkey Enter\ntext 0.04\nkey Enter\ntext 12\nkey Enter\nkey PgDn\nkey Esc\n"
        "key Enter");
    EXPECT_EQ(cells(row(1), 55, 6), " 3.000");
    // Escape answered JA: nothing of it stays.
    EXPECT_EQ(kalo.layer_count(c), 0);
}

// ---- cell rules --------------------------------------------------------------

// A catalogue air layer: still air 0.14 up to 2 cm (406), 0.17 above, 1 to
// 50 cm only; ventilated (408) 0.0001 at any thickness. λ is d / R and shown
// blank, the density cell is blank.
TEST_F(LayerEditorTest, AirLayersTakeTheirResistanceFromTheThickness) {
    struct Case {
        int32_t line;
        const char* cm;
        float r;
        std::vector<int32_t> messages;
    };
    const Case cases[] = {
        {406, "1.5", 0.14f, {}},  {406, "2.5", 0.17f, {}},       {407, "2", 0.17f, {}},
        {406, "0.5", 0.17f, {-38}}, {406, "55", 0.17f, {-38}}, {408, "30", 0.0001f, {}},
    };
    for (const Case& k : cases) {
        fresh_screen();
        kalo.word(KALO::kWordNormalTemps) = 1;
        wall({kLimePlaster, kLimePlaster});
        kalo.material_code(c, 2).assign(code_of(0, ' ', 10, k.line, 0, 401));
        kalo.layer_value(c, 2, KALO::kLvThickness) = 0.03f;
        if (k.line == 408) kalo.comp_value(c, KALO::kRse) = 0.08f;
        // To layer 2's thickness: the density and λ cells pass the code on.
        std::string s = "click 9 50\ntext " + std::string(k.cm) + "\nkey Enter\n";
        if (!k.messages.empty()) s += "text 3\nkey Enter\n";
        s += "key PgDn\nkey PgDn";
        run(s);
        SCOPED_TRACE(std::to_string(k.line) + " " + k.cm);
        EXPECT_EQ(shown_entries(), k.messages);
        const float cm = k.messages.empty() ? std::stof(k.cm) : 3.0f;
        EXPECT_NEAR(r(2), k.r, 1e-6f);
        EXPECT_NEAR(d(2), cm / 100.0f, 1e-6f);
        EXPECT_NEAR(lambda(2), cm / 100.0f / k.r, 1e-3f);
        EXPECT_EQ(cells(row(2), 40, 7), "       ");
        EXPECT_EQ(cells(row(2), 35, 4), "    ");
    }
}

// λ 0 makes a layer given by its resistance: λ and d blank, the cursor in the
// resistance; R 0 there turns it back and the cursor returns to λ.
TEST_F(LayerEditorTest, ZeroConductivityMakesAResistanceLayerAndBack) {
    wall({kLimePlaster});
    run("click 8 41\ntext 0\nkey Enter\ntext 0.25\nkey Enter\nkey PgDn\nkey PgDn");
    EXPECT_EQ(kalo.layer_value(c, 1, KALO::kLvKind), 1.0f);
    EXPECT_EQ(d(1), 0.0f);
    EXPECT_NEAR(r(1), 0.25f, 1e-6f);
    EXPECT_EQ(cells(row(1), 40, 14), std::string(14, ' '));
    EXPECT_EQ(cells(row(1), 55, 6), "  .250");
    EXPECT_NEAR(kalo.comp_value(c, KALO::kK), 1.0f / (0.13f + 0.25f + 0.04f), 1e-5f);

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall({kLimePlaster});
    kalo.layer_value(c, 1, KALO::kLvKind) = 1.0f;
    kalo.layer_value(c, 1, KALO::kLvThickness) = 0.02f;
    kalo.layer_value(c, 1, KALO::kLvR) = 0.3f;
    // R 0: back to an ordinary layer, λ asked again (0.5 gives R = 0.02 / 0.5).
    run("click 8 56\ntext 0\nkey Enter\ntext 0.5\nkey Enter\nkey PgDn\nkey PgDn");
    EXPECT_EQ(kalo.layer_value(c, 1, KALO::kLvKind), 0.0f);
    EXPECT_NEAR(lambda(1), 0.5f, 1e-6f);
    EXPECT_NEAR(r(1), 0.04f, 1e-6f);
}

// The refusals ask the cell again and store nothing of the refused value.
TEST_F(LayerEditorTest, RefusedValuesAskTheCellAgain) {
    wall({kLimePlaster});
    kalo.cond_flags(c) = KALO::kCondResults;
    run("click 8 36\ntext -5\nkey Enter\ntext 1200\nkey Enter\n"
        "text -1\nkey Enter\ntext 0.8\nkey Enter\n"
        "text 0\nkey Enter\ntext 2\nkey Enter\n"
        "text 0\nkey Enter\ntext 12\nkey Enter\ntext 0\nkey Enter\ntext 30\nkey Enter\nkey PgDn\nkey PgDn");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-7, -3, -3, -142, -142}));
    EXPECT_EQ(material_density(kalo.material_code(c, 1)), 1200.0f);
    EXPECT_NEAR(lambda(1), 0.8f, 1e-6f);
    EXPECT_NEAR(d(1), 0.02f, 1e-6f);
    EXPECT_NEAR(r(1), 0.025f, 1e-6f);
    EXPECT_EQ(kalo.vapour(c, 1, 1), 12.0f);
    EXPECT_EQ(kalo.vapour(c, 1, 2), 30.0f);
}

// A catalogue layer shows λ and its diffusion factors without editing them;
// its thickness stays editable.
TEST_F(LayerEditorTest, ACatalogueLayerShowsItsValuesWithoutEditingThem) {
    wall({kMineralWool10});
    kalo.material_code(c, 1).assign(code_of(30, ' ', 5, 52, 0, 123));
    kalo.cond_flags(c) = KALO::kCondResults;
    // Text, density, thickness; λ and the diffusion cells pass the code on.
    run("key Enter\nkey Enter\ntext 12\nkey Enter\nkey PgDn\nkey PgDn");
    EXPECT_NEAR(d(1), 0.12f, 1e-6f);
    EXPECT_NEAR(r(1), 3.0f, 1e-5f);
    EXPECT_EQ(cells(row(1), 40, 7), "   .040");
    EXPECT_EQ(colours(row(1), 40), "1/2");
    EXPECT_EQ(cells(row(1), 62, 7), "      1");
    EXPECT_EQ(colours(row(1), 62), "1/2");
}

// Layers beyond the boundary layer take R 0 when their values change.
TEST_F(LayerEditorTest, ALayerBeyondTheBoundaryLayerCountsNothing) {
    wall(kCoatedWall);
    kalo.cond_flags(c) = KALO::kCondBoundary;
    kalo.boundary_layer(c) = 3;
    run("click 12 49\ntext 2\nkey Enter\nkey PgDn\nkey PgDn");
    EXPECT_NEAR(d(5), 0.02f, 1e-6f);
    EXPECT_EQ(r(5), 0.0f);
    // Finishing set R of layer 4 beyond it to 0 after the note -111.
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-111}));
    EXPECT_EQ(r(4), 0.0f);
}

// ---- the order label and the result line -------------------------------------

TEST_F(LayerEditorTest, TheOrderLabelFollowsTheSidesAndTheOrderBit) {
    struct Case {
        int32_t kind, t1, t2;
        bool order_bit;
        const char* label;
    };
    const Case cases[] = {
        // Layer 1 on the warm side: the layers are listed from the inside.
        {KALO::kKindWall, 20, -10, true, "von innen"},  {KALO::kKindWall, 20, 20, true, "von außen"},
        {KALO::kKindWall, 20, 20, false, "von innen"},  {KALO::kKindCeiling, 20, -10, true, "von außen"},
        {KALO::kKindCeiling, -10, 20, true, "von innen"},
    };
    for (const Case& k : cases) {
        fresh_screen();
        empty_wall();
        kalo.kind_flags(c) = k.kind;
        kalo.side_temp(c, 1) = k.t1;
        kalo.side_temp(c, 2) = k.t2;
        kalo.type_bits(c) = KALO::type_bit(1) | (k.order_bit ? KALO::kTypeOrder : 0);
        run("key Esc");
        EXPECT_EQ(shown(6, 15, 9), k.label) << k.kind << " " << k.t1 << " " << k.t2 << " " << k.order_bit;
    }
}

TEST_F(LayerEditorTest, WithoutLayersKAndUnderLowTemperaturesTheLimitAreDashes) {
    kalo.word(KALO::kWordNormalTemps) = 0;
    run("key Esc");
    EXPECT_EQ(shown_k(), "-----");
    EXPECT_EQ(shown_limit(), "-----");
    EXPECT_EQ(shown(21, 4, 27), " k-Wert =   ----- W/(m²K)");
    EXPECT_EQ(cells(8, 4, 3), " =>");
    EXPECT_EQ(shown(4, 21, 38), "  Schichtaufbau des Bauteils Nr.    7");
}

// ---- commands ----------------------------------------------------------------

// Insert at layer 3 of 5: six layers, 3 and 4 equal (pattern 0 on the copy);
// range layers, the split layer and the boundary layer of 3 or more move up;
// the input goes back to the row of the insert. Escape answered JA then puts
// the five layers back.
TEST_F(LayerEditorTest, InsertCopiesTheLayerAndMovesWhatNamesLayersBelow) {
    wall(kCoatedWall);
    for (int32_t l = 1; l <= 5; ++l) kalo.pattern(c, l) = static_cast<uint8_t>(l);
    kalo.flag3(c) = KALO::kF3TwoPart;
    kalo.zone_layer(c, 1) = 2;
    kalo.zone_layer(c, 2) = 3;
    kalo.kind_flags(c) |= KALO::kKindPartialK;
    kalo.split_layer(c) = 3;
    kalo.cond_flags(c) = KALO::kCondBoundary;
    kalo.boundary_layer(c) = 4;
    bool peeked = false;
    run("click 10 9\nkey alt+E\nkey Esc\nkey Enter", 2, [&] {
        peeked = true;
        ASSERT_EQ(kalo.layer_count(c), 5);  // written back on leaving
        EXPECT_EQ(kalo.layer_text(c, 3), kalo.layer_text(c, 4));
        EXPECT_EQ(kalo.layer_value(c, 3, KALO::kLvThickness), kalo.layer_value(c, 4, KALO::kLvThickness));
        EXPECT_EQ(kalo.layer_text(c, 6), Text<25>(kBitumenCoat.name));
        EXPECT_EQ(kalo.pattern(c, 3), 0);
        EXPECT_EQ(kalo.pattern(c, 4), 3);
        EXPECT_EQ(kalo.pattern(c, 6), 5);
        EXPECT_EQ(kalo.zone_layer(c, 1), 2);
        EXPECT_EQ(kalo.zone_layer(c, 2), 4);
        EXPECT_EQ(kalo.split_layer(c), 4);
        EXPECT_EQ(kalo.boundary_layer(c), 5);
        EXPECT_EQ(shown(21, 32, 19), " Grenzschicht:  5");
        EXPECT_EQ(cells(row(6), 4, 3), "  6");
        EXPECT_EQ(skd_mqw.field_row, row(3));
        EXPECT_EQ(skd_mqw.field_col, 8);
    });
    EXPECT_TRUE(peeked);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(kalo.layer_count(c), 5);
    EXPECT_EQ(kalo.layer_text(c, 4), Text<25>(kCementRender.name));
    EXPECT_EQ(kalo.zone_layer(c, 2), 3);
}

TEST_F(LayerEditorTest, DeleteMovesTheLayersUpAndRefusesARangeLayer) {
    wall(kCoatedWall);
    kalo.flag3(c) = KALO::kF3TwoPart;
    kalo.zone_layer(c, 1) = 4;
    kalo.zone_layer(c, 2) = 5;
    kalo.cond_flags(c) = KALO::kCondBoundary;
    kalo.boundary_layer(c) = 3;
    // Layer 4 is a range layer: -95. Layer 2 goes.
    bool peeked = false;
    run("click 11 9\nkey alt+S\nclick 9 9\nkey alt+S\nkey Esc\nkey Enter", 4, [&] {
        peeked = true;
        EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-95}));
        EXPECT_EQ(kalo.layer_text(c, 2), Text<25>(kMineralWool10.name));
        EXPECT_EQ(kalo.layer_text(c, 4), Text<25>(kBitumenCoat.name));
        EXPECT_EQ(kalo.layer_text(c, 5), Text<25>());
        EXPECT_EQ(kalo.material_code(c, 5), Text<27>(KALO::kEmptyMaterial));
        EXPECT_EQ(kalo.zone_layer(c, 1), 3);
        EXPECT_EQ(kalo.zone_layer(c, 2), 4);
        EXPECT_EQ(kalo.boundary_layer(c), 2);
        EXPECT_EQ(cells(row(4), 4, 3), "  4");
        EXPECT_EQ(shown(row(5), 4, 30), "");
        EXPECT_EQ(skd_mqw.field_row, row(2));
    });
    EXPECT_TRUE(peeked);
    EXPECT_EQ(kalo.layer_count(c), 5);
    EXPECT_EQ(kalo.boundary_layer(c), 3);
}

// The last layer deleted: the entry row opens in its place; a boundary layer
// never names a layer past the last one.
TEST_F(LayerEditorTest, DeletingTheLastLayerOpensTheEntryRow) {
    wall({kMineralWool12, kMineralWool12});
    kalo.cond_flags(c) = KALO::kCondBoundary;
    kalo.boundary_layer(c) = 2;
    run("click 9 9\nkey alt+S\nkey PgDn\nkey PgDn");
    EXPECT_EQ(kalo.layer_count(c), 1);
    EXPECT_EQ(kalo.boundary_layer(c), 1);
    EXPECT_EQ(cells(row(2), 4, 3), " =>");
    EXPECT_EQ(shown(row(2), 8, 25), "");
}

TEST_F(LayerEditorTest, TheEntryRowAndTwelveLayersRefuseInsertAndDelete) {
    // The entry row of an empty component: nothing to delete, nowhere to insert.
    run("key alt+S\nkey alt+E\nkey Esc");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-1, -2}));

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall(std::vector<Mat>(12, kLimePlaster));
    run("key alt+E\nkey alt+S\nkey PgDn\nkey PgDn\nkey Enter");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-4}));
    EXPECT_EQ(kalo.layer_count(c), 11);
    EXPECT_EQ(cells(row(12), 4, 3), " =>");
}

// The diffusion columns: refused for type bit 11; shown and hidden again,
// the cells blank.
TEST_F(LayerEditorTest, TheDiffusionColumnsComeAndGo) {
    wall({kLimePlaster});
    kalo.type_bits(c) = KALO::type_bit(KALO::kTypes) | KALO::kTypeOrder;
    run("key alt+I\nkey Esc");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-146}));
    EXPECT_EQ(kalo.cond_flags(c), 0);

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall({kMineralWool12});
    kalo.cond_flags(c) = KALO::kCondResults;
    run("key alt+I\nkey PgDn\nkey PgDn");
    EXPECT_EQ(kalo.cond_flags(c), 0);
    EXPECT_EQ(cells(row(1), 62, 16), std::string(16, ' '));
    EXPECT_TRUE(shown_.empty());
}

// The boundary-layer prompt: 2 is taken; a cancelled prompt leaves the byte
// as it was and the option off.
TEST_F(LayerEditorTest, TheBoundaryLayerPromptTakesOrLeavesTheByte) {
    wall(kCoatedWall);
    kalo.boundary_layer(c) = 4;
    run("key alt+N\ntext 9\nkey Enter\ntext 0\nkey Enter\ntext 2\nkey Enter\nkey PgDn\nkey Esc\nkey Enter");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-73, -73}));
    // Escape answered JA: the byte and the option as on entry.
    EXPECT_EQ(kalo.boundary_layer(c), 4);
    EXPECT_EQ(kalo.cond_flags(c), 0);

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall(kCoatedWall);
    kalo.boundary_layer(c) = 4;
    run("key alt+N\ntext 2\nkey Enter\nkey PgDn\nkey PgDn\nkey PgDn");
    EXPECT_EQ(kalo.boundary_layer(c), 2);
    EXPECT_EQ(kalo.cond_flags(c), KALO::kCondBoundary);
    EXPECT_EQ(shown(21, 32, 19), " Grenzschicht:  2");

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall(kCoatedWall);
    kalo.boundary_layer(c) = 4;
    // 2 confirmed, then Escape at the prompt's arrow: 4 stays.
    run("key alt+N\ntext 2\nkey Enter\nkey Esc\nkey PgDn\nkey PgDn");
    EXPECT_EQ(kalo.boundary_layer(c), 4);
    EXPECT_EQ(kalo.cond_flags(c), 0);
    EXPECT_EQ(shown(21, 32, 19), " Grenzschicht: aus");

    // A component without a boundary layer: the prompt starts at 1, and
    // Escape leaves none.
    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall(kCoatedWall);
    run("key alt+N\nkey Esc\nkey PgDn\nkey PgDn");
    EXPECT_EQ(kalo.boundary_layer(c), 0);
    EXPECT_EQ(kalo.cond_flags(c), 0);
    EXPECT_TRUE(shown_.empty());
}

// The catalogue's buttons open their screens and the editor goes on; a
// missing catalogue is -37, the edit screen without layers -94.
TEST_F(LayerEditorTest, TheSubScreensAreOpenedAndTheEditorGoesOn) {
    run("key alt+K\nkey alt+G\nkey Esc");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-37, -94}));

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall({kMineralWool12});
    testfiles::spit(drive_.root() / "KALOCH.$$$", "");
    set_path_entry(kKalochPathIndex, "C:\\");
    // An empty catalogue: the choice says so and cancels; the edit screen
    // is left with Esc before anything changed.
    run("key alt+K\nkey alt+G\nkey Esc\nkey Enter\nkey PgDn\nkey PgDn");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-37}));
    EXPECT_TRUE(kalo.has_kind(c, KALO::kKindDefined));
    EXPECT_EQ(cells(22, 44, 24).substr(1, 7), "Katalog");
}

// ---- finishing ---------------------------------------------------------------

TEST_F(LayerEditorTest, FinishingChecksHoldTheUser) {
    // No layers: -12, and Escape without a change leaves at once.
    run("key PgDn\nkey PgDn\nkey Esc");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-12}));
    EXPECT_FALSE(kalo.has_kind(c, KALO::kKindDefined));

    // Catalogue lines 340 and 345 need 15 and 10 mm; diffusion factors at
    // least 1 while the columns are shown.
    struct Case {
        std::string code;
        float d, mu;
        int32_t message;
    };
    const Case cases[] = {
        {code_of(600, ' ', 3, 30, 0, 340), 0.014f, 5.0f, -159}, {code_of(600, ' ', 3, 30, 0, 341), 0.015f, 5.0f, 0},
        {code_of(600, ' ', 3, 30, 0, 345), 0.0095f, 5.0f, -160}, {code_of(600, '1', 3, 30, 0, 345), 0.005f, 5.0f, 0},
        {code_of(600, ' ', 0, 0, 0, 0), 0.02f, 0.5f, -164},
    };
    for (const Case& k : cases) {
        fresh_screen();
        kalo.word(KALO::kWordNormalTemps) = 1;
        wall({kLimePlaster, kMineralWool12});
        kalo.material_code(c, 1).assign(k.code);
        kalo.layer_value(c, 1, KALO::kLvThickness) = k.d;
        kalo.layer_value(c, 1, KALO::kLvR) = k.d / 0.7f;
        kalo.vapour(c, 1, 1) = k.mu;
        kalo.cond_flags(c) = KALO::kCondResults;
        run(k.message != 0 ? "key PgDn\nkey PgDn\nkey Esc" : "key PgDn\nkey PgDn");
        SCOPED_TRACE(k.code);
        if (k.message != 0) {
            EXPECT_EQ(shown_entries(), (std::vector<int32_t>{k.message}));
            EXPECT_FALSE(kalo.has_kind(c, KALO::kKindDefined));
        } else {
            EXPECT_TRUE(shown_.empty());
            EXPECT_TRUE(kalo.has_kind(c, KALO::kKindDefined));
        }
    }
}

// The minimum insulation not met: the window with both values; the
// simplified method's limit: the note -155. Neither holds the user.
TEST_F(LayerEditorTest, APermittedKNotMetIsShownAndTheEditorEnds) {
    wall({kConcrete});
    bool peeked = false;
    run("key PgDn\nkey PgDn\nkey Enter", 2, [&] {
        peeked = true;
        // The help text window of -82 with the permitted k and k on row 22.
        EXPECT_EQ(cells(22, 24, 5), fmt_line("(F5.3)", kln1w_permitted_k(c, 1).k));
        EXPECT_EQ(cells(22, 24, 5), "1.390");  // 360 kg/m²: 1 / (0.55 + 0.17)
        EXPECT_EQ(colours(22, 24), "17/18");
        EXPECT_EQ(cells(22, 50, 5), fmt_line("(F5.3)", kalo.comp_value(c, KALO::kK)));
    });
    EXPECT_TRUE(peeked);
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(kalo.has_kind(c, KALO::kKindDefined));

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    kalo.word(KALO::kWordSimplified) = 1;
    wall({kConcrete});
    run("key PgDn\nkey PgDn");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-155}));
    EXPECT_EQ(kalo.layer_count(c), 1);
}

// A partial-k component asks its split layer; Escape there goes back to the
// table and stores nothing, the defined bit included.
TEST_F(LayerEditorTest, ThePartialKIsAskedOnFinishing) {
    wall(kCoatedWall);
    kalo.kind_flags(c) |= KALO::kKindPartialK;
    kalo.split_layer(c) = 9;
    run("key PgDn\nkey PgDn\ntext 2\nkey Esc\nkey PgDn\nkey Esc");
    EXPECT_EQ(kalo.split_layer(c), 1);
    EXPECT_FALSE(kalo.has_kind(c, KALO::kKindDefined));

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall(kCoatedWall);
    kalo.kind_flags(c) |= KALO::kKindPartialK;
    kalo.split_layer(c) = 1;
    // 5 is out of range (-73); 2: the wall's outer side, layers 3 to 5.
    run("key PgDn\nkey PgDn\ntext 5\nkey Enter\ntext 2\nkey Enter\nkey PgDn");
    EXPECT_EQ(kalo.split_layer(c), 2);
    // The partial k 1 / 2.563 lies above 0.35: the note -74.
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-73, -74}));
    EXPECT_TRUE(kalo.has_kind(c, KALO::kKindDefined));
    const float outer = 0.04f + 0.10f / 0.040f + 0.015f / 1.40f + 0.002f / 0.17f;
    EXPECT_NEAR(kalo.comp_value(c, KALO::kValue5), 1.0f / outer, 1e-5f);
}

// The partial k: R_se and the layers of the split side, without the
// ventilated range and the layers beyond the boundary layer; a zero sum 0.
TEST(PartialK, SumsTheSplitSideWithoutTheRangesThatDoNotCount) {
    kalo.reset();
    build_wall(c, kVentilatedCladding, 0.08f);
    kalo.split_layer(c) = 2;
    // A wall with the warm side first: layers 3 to 5; behind the air layer
    // (5) nothing counts.
    EXPECT_NEAR(kln1w_partial_k(c, 5, 0, 0, 5, 5), 1.0f / (0.08f + 0.12f / 0.04f + 0.04f / 0.25f), 1e-6f);
    // Layers 1 and 2 when the sides are swapped.
    kalo.side_temp(c, 1) = -10;
    kalo.side_temp(c, 2) = 20;
    EXPECT_NEAR(kln1w_partial_k(c, 5, 0, 0, 0, 0), 1.0f / (0.08f + 0.015f / 0.70f + 0.175f / 0.99f), 1e-6f);
    // Layer 2 beyond a boundary layer.
    EXPECT_NEAR(kln1w_partial_k(c, 5, 2, 5, 0, 0), 1.0f / (0.08f + 0.015f / 0.70f), 1e-6f);
    kalo.comp_value(c, KALO::kRse) = 0.0f;
    EXPECT_EQ(kln1w_partial_k(c, 5, 1, 5, 0, 0), 0.0f);
    EXPECT_EQ(kln1w_partial_k(c, 0, 0, 0, 0, 0), 0.0f);
}

// ---- Escape --------------------------------------------------------------------

// Changes to texts, layers, the option byte and the boundary layer: Escape
// asks -36, NEIN goes back to the arrow, JA restores every layer.
TEST_F(LayerEditorTest, EscapeAnsweredJaRestoresEveryLayer) {
    wall(kCoatedWall);
    kalo.kind_flags(c) |= KALO::kKindDefined;
    for (int32_t l = 1; l <= 5; ++l) kalo.pattern(c, l) = static_cast<uint8_t>(l);
    const KALO before = kalo;
    run("text Gips\nkey Enter\nkey Enter\ntext 9\nkey Enter\ntext 3\nkey Enter\n"
        "click 10 9\nkey alt+E\nkey alt+N\ntext 2\nkey Enter\nkey PgDn\nkey alt+I\n"
        "key Esc\nkey Esc\nkey Esc\nkey Enter");
    // Both questions were answered: the script ran to its end.
    EXPECT_TRUE(shown_.empty());
    for (int32_t l = 1; l <= 12; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(kalo.pattern(c, l), before.pattern(c, l));
        EXPECT_EQ(kalo.layer_text(c, l), before.layer_text(c, l));
        EXPECT_EQ(kalo.material_code(c, l), before.material_code(c, l));
        for (int32_t v = 1; v <= 4; ++v) EXPECT_EQ(kalo.layer_value(c, l, v), before.layer_value(c, l, v));
        for (int32_t v = 1; v <= 2; ++v) EXPECT_EQ(kalo.vapour(c, l, v), before.vapour(c, l, v));
    }
    EXPECT_EQ(kalo.layer_count(c), 5);
    EXPECT_EQ(kalo.cond_flags(c), before.cond_flags(c));
    EXPECT_EQ(kalo.boundary_layer(c), before.boundary_layer(c));
    EXPECT_EQ(kalo.kind_flags(c), before.kind_flags(c));
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(kalo.comp_value(c, k), before.comp_value(c, k)) << k;
}

// A diffusion factor changed by 0.0005 is no change; by 0.002 it is.
TEST_F(LayerEditorTest, EscapeCountsDiffusionChangesAboveATenthOfAThousandth) {
    wall({kLimePlaster});
    kalo.cond_flags(c) = KALO::kCondResults;
    kalo.vapour(c, 1, 1) = 10.0005f;
    // The field shows 10 and keeps it: 10 is stored, 0.0005 below the copy.
    run("click 8 63\ntext 10\nkey Enter\nkey PgDn\nkey Esc");
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(kalo.vapour(c, 1, 1), 10.0f);

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall({kLimePlaster});
    kalo.cond_flags(c) = KALO::kCondResults;
    kalo.vapour(c, 1, 1) = 10.002f;
    run("click 8 63\ntext 10\nkey Enter\nkey PgDn\nkey Esc\nkey Enter");
    EXPECT_EQ(kalo.vapour(c, 1, 1), 10.002f);
}

// The help key shows -15 in the table, -50 for a partial-k component; the
// diffusion cells always -15.
TEST_F(LayerEditorTest, TheFieldHelpFollowsThePartialKFlag) {
    wall({kMineralWool12});
    kalo.kind_flags(c) |= KALO::kKindPartialK;
    kalo.cond_flags(c) = KALO::kCondResults;
    std::vector<int32_t> help;
    run("click 8 63\nkey Esc", 0, [&] { help.push_back(mpull.help_text); });
    EXPECT_EQ(help, (std::vector<int32_t>{-50}));
    help.clear();
    run("click 8 63\nkey Esc", 1, [&] { help.push_back(mpull.help_text); });
    EXPECT_EQ(help, (std::vector<int32_t>{-15}));
}

// ---- the mouse ------------------------------------------------------------------

// From the status-line arrow a click on a cell takes the input there; a click
// on no field searches the whole table once and gives the arrow the input
// again.
TEST_F(LayerEditorTest, AClickFromTheArrowFindsTheCellOrComesBack) {
    wall({kMineralWool12, kMineralWool12});
    run("key PgDn\nclick 9 41\ntext 0.05\nkey Enter\nkey PgDn\nclick 18 30\nkey PgDn");
    EXPECT_NEAR(lambda(2), 0.05f, 1e-6f);
    EXPECT_NEAR(r(2), 0.12f / 0.05f, 1e-5f);
    EXPECT_TRUE(kalo.has_kind(c, KALO::kKindDefined));
    EXPECT_TRUE(shown_.empty());
}

// ---- guards and pictures -------------------------------------------------------

TEST_F(LayerEditorTest, AComponentOrLayerCountOutOfRangeIsRefused) {
    kalo.layer_count(c) = 13;
    int32_t bad = 51;
    Kln1w(bad);
    int32_t cc = c;
    Kln1w(cc);
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-113, -113}));
    EXPECT_EQ(kalo.layer_count(c), 13);
}

TEST_F(LayerEditorTest, PicturesWithAndWithoutTheDiffusionColumns) {
    wall(kVentilatedCladding);
    kalo.material_code(c, 4).assign(code_of(0, ' ', 10, 408, 0, 410));
    kalo.comp_value(c, KALO::kRse) = 0.08f;
    run("key Esc");
    EXPECT_EQ(cells(5, 4, 3), "Nr.");
    EXPECT_EQ(cells(5, 40, 6), "Lambda");
    save_picture("kln1w_editor");
    EXPECT_EQ(shown(22, 3, 6), "Lösch.");

    fresh_screen();
    kalo.word(KALO::kWordNormalTemps) = 1;
    wall(kVentilatedCladding);
    kalo.cond_flags(c) = KALO::kCondResults | KALO::kCondBoundary;
    kalo.boundary_layer(c) = 3;
    run("key Esc");
    EXPECT_EQ(cells(row(2), 62, 7), "      5");
    EXPECT_EQ(colours(22, 69), "12/13");
    save_picture("kln1w_editor_diffusion");
}

}  // namespace
}  // namespace kalon1_test
