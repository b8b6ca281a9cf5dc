// The component edit screen through the headless shell: the first opening,
// the range layers and the range thickness, the derived value in both
// directions, the zone and air-layer buttons, the finishing checks and the
// escape question.
#include "programs/kalon1/kln1wr.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "framework/screen/lmknop.h"
#include "kalon1_screen_fixture.h"
#include "programs/thermal/walls.h"

namespace kalon1_test {
namespace {

// Cells of the screen.
constexpr const char* kButtonB = "click 13 55";

const Mat kStillAir{"ruhende Luftschicht", 0.04F, 0.22F, 1, 1, 1, 10, 406};
// Plaster, 12 cm mineral wool, 4 cm still air, fibre cement.
const std::vector<Mat> kWall = {kPlaster, kMineralWool12, kStillAir, kFibreCement};

class EditScreenTest : public Kalon1ScreenTest {
protected:
    // Component 1: the wall with a complete range over the mineral wool,
    // zone A on with its conductivity entered, air layers counted.
    static void complete_range() {
        build_wall(1, kWall, 0.04F);
        kalo.flag3(1) = KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3AirCounts;
        kalo.zone_layer(1, 1) = 2;
        kalo.zone_layer(1, 2) = 2;
        const float values[] = {0.06F, 0.565F, 0.04F, 3.0F, 0, 0, 0, 0, 0.12F, 0};
        for (int32_t i = 1; i <= 10; ++i) kalo.insert_value(1, i) = values[i - 1];
        kalo.comp_text(1, 1) = Text<30>("SPARREN        ZWISCHEN");
    }

    // Runs the screen for component c with n layers inside the caller's
    // window on the script (run_screen).
    void run(int32_t c, int32_t n, std::string_view steps, std::map<int32_t, std::function<void()>> checks = {}) {
        run_screen(steps, std::move(checks), [c, n]() mutable {
            Lmfens(4, 3, 20, 74);
            Kln1wr(c, n);
        });
    }
    void run(std::string_view steps, std::map<int32_t, std::function<void()>> checks = {}) {
        run(1, kalo.layer_count(1), steps, std::move(checks));
    }

    static float value(int32_t i) { return kalo.insert_value(1, i); }
    static std::string face(int32_t row, int32_t col) { return colours(row, col + 4); }
};

// ---- opening -------------------------------------------------------------------

TEST_F(EditScreenTest, TheFirstOpeningShowsZoneAWithTheInitialValues) {
    build_wall(1, kWall, 0.04F);
    // What a component without a complete range may hold: all of it goes.
    kalo.flag3(1) = KALO::kF3Insert2 | KALO::kF3Insert1R;
    kalo.zone_layer(1, 1) = 3;
    kalo.insert_value(1, 6) = 7.0F;
    kalo.comp_text(1, 2) = Text<30>("ALT");
    run("key Esc\nkey Enter", {{0, [] {
            EXPECT_EQ(kalo.flag3(1), KALO::kF3Insert1 | KALO::kF3AirCounts);
            EXPECT_EQ(kalo.zone_layer(1, 1), 1);
            EXPECT_EQ(kalo.zone_layer(1, 2), 1);
            for (int32_t i = 1; i <= 10; ++i) {
                if (i != KALO::kZoneThickness) {
                    EXPECT_EQ(value(i), 0.0F) << i;
                }
            }
            EXPECT_TRUE(kalo.comp_text(1, 2).blank());
            EXPECT_FLOAT_EQ(value(KALO::kZoneThickness), 0.015F);  // layer 1 alone
            // The range texts, layers and thickness.
            EXPECT_EQ(shown(8, 26, 24), "Gefach und Einlagen");
            EXPECT_EQ(shown(9, 26, 24), "Schichtbereich von Nr.");
            EXPECT_EQ(cells(9, 51, 2), " 1");
            EXPECT_EQ(cells(10, 51, 2), " 1");
            EXPECT_EQ(shown(11, 26, 22), "Dicke des Bereichs");
            EXPECT_EQ(cells(11, 48, 8), "   15 mm");
            EXPECT_EQ(colours(11, 50), "1/2");
            // Zone A on and emphasised, zone B off and plain, air counted.
            EXPECT_EQ(shown(13, 15, 12), " A-Bereich");
            EXPECT_EQ(face(13, 15), "12/13");
            EXPECT_EQ(shown(13, 51, 11), " B-Bereich");
            EXPECT_EQ(face(13, 51), "7/8");
            EXPECT_EQ(shown(22, 5, 30), " Luftschichten in der Dicke");
            EXPECT_EQ(face(22, 5), "12/13");
            // Zone A's labels, cells and units; the derived resistance dashed.
            EXPECT_EQ(shown(15, 10, 12), "Bezeichnung");
            EXPECT_EQ(shown(17, 10, 12), "Breite");
            EXPECT_EQ(shown(18, 10, 12), "Feldbreite");
            EXPECT_EQ(shown(19, 10, 12), "Wärmeleitf.");
            EXPECT_EQ(shown(20, 10, 12), "Widerstand R");
            EXPECT_EQ(cells(17, 23, 6), "  .000");
            EXPECT_EQ(cells(19, 23, 6), "  .000");
            EXPECT_EQ(cells(20, 23, 6), "------");
            EXPECT_EQ(colours(20, 23), "1/2");
            EXPECT_EQ(shown(17, 30, 1), "m");
            EXPECT_EQ(shown(19, 30, 4), "W/mK");
            EXPECT_EQ(shown(20, 30, 5), "m²K/W");
            // Nothing of zone B.
            EXPECT_EQ(shown(15, 44, 30), "");
            EXPECT_EQ(shown(17, 44, 30), "");
        }},
        // The initial values are a change: the question comes.
        {1, [] { EXPECT_EQ(cells(18, 27, 8), "   JA   "); }}});
    // JA put back what the component held.
    EXPECT_EQ(kalo.flag3(1), KALO::kF3Insert2 | KALO::kF3Insert1R);
    EXPECT_EQ(kalo.zone_layer(1, 1), 3);
    EXPECT_EQ(value(6), 7.0F);
    EXPECT_EQ(kalo.comp_text(1, 2).view().substr(0, 3), "ALT");
    EXPECT_EQ(skd_mqw.mask_state, 1);
}

TEST_F(EditScreenTest, APictureOfBothZones) {
    complete_range();
    kalo.flag3(1) |= KALO::kF3Insert2 | KALO::kF3Insert2R;
    kalo.insert_value(1, 5) = 0.5F;
    kalo.insert_value(1, 6) = 0.565F;
    kalo.insert_value(1, 7) = 0.05F;
    kalo.insert_value(1, 8) = 2.4F;
    kalo.comp_text(1, 2) = Text<30>("GEFACH         DAEMMUNG");
    run("key Esc", {{0, [] {
            EXPECT_EQ(cells(11, 48, 5), "  120");
            EXPECT_EQ(shown(15, 23, 15), "SPARREN");
            EXPECT_EQ(shown(16, 23, 15), "ZWISCHEN");
            EXPECT_EQ(cells(19, 23, 6), "  .040");
            EXPECT_EQ(cells(20, 23, 6), " 3.000");
            EXPECT_EQ(colours(20, 23), "1/2");  // derived
            EXPECT_EQ(shown(15, 45, 12), "Bezeichnung");
            EXPECT_EQ(shown(15, 58, 15), "GEFACH");
            EXPECT_EQ(cells(19, 58, 6), "  .050");  // derived from R 2.4
            EXPECT_EQ(colours(19, 58), "1/2");
            EXPECT_EQ(cells(20, 58, 6), " 2.400");
            EXPECT_EQ(shown(20, 65, 5), "m²K/W");
            EXPECT_EQ(face(13, 51), "12/13");
            save_picture("kln1wr");
        }}});
}

TEST_F(EditScreenTest, BadArgumentsAndRangeLayersAreCaught) {
    struct Case {
        int32_t c, n, message;
    };
    for (const Case& k : {Case{0, 3, -113}, Case{51, 3, -113}, Case{1, 0, -94}, Case{1, 13, -113}, Case{1, -1, -113}}) {
        fresh_screen();
        complete_range();
        int32_t c = k.c, n = k.n;
        Kln1wr(c, n);
        EXPECT_EQ(shown_entries(), std::vector<int32_t>{k.message}) << k.c << " " << k.n;
        EXPECT_EQ(kalo.zone_layer(1, 1), 2);
        expect_nothing_missing();
    }
    // Range layers a loaded file may hold outside 1..n are set to 1.
    for (const int32_t bad : {5, 0, -7}) {
        fresh_screen();
        complete_range();
        kalo.zone_layer(1, 2) = bad;
        run("key PgDn\nkey PgDn");
        EXPECT_EQ(kalo.zone_layer(1, 1), 1) << bad;
        EXPECT_EQ(kalo.zone_layer(1, 2), 1) << bad;
        EXPECT_FLOAT_EQ(value(KALO::kZoneThickness), 0.015F) << bad;
    }
}

// ---- cells ---------------------------------------------------------------------

TEST_F(EditScreenTest, TheRangeLayersGiveTheThickness) {
    complete_range();
    // 5 is no layer of four: -73 and the cell again; then 2 to 3 with the
    // still air counted, and without it.
    run("text 5\nkey Enter\ntext 2\nkey Enter\ntext 3\nkey Enter\nkey PgDn\nkey alt+D\nkey PgDn",
        {{6, [] {
             EXPECT_EQ(cells(11, 48, 5), "  160");
             EXPECT_FLOAT_EQ(value(KALO::kZoneThickness), 0.16F);
             EXPECT_FLOAT_EQ(value(4), 4.0F);  // 0.16 / 0.04
             EXPECT_EQ(cells(20, 23, 6), " 4.000");
         }},
         {8, [] {
             EXPECT_EQ(cells(11, 48, 5), "  120");
             EXPECT_EQ(face(22, 5), "7/8");
             EXPECT_EQ(cells(20, 23, 6), " 3.000");
         }}});
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{-73});
    EXPECT_EQ(kalo.zone_layer(1, 1), 2);
    EXPECT_EQ(kalo.zone_layer(1, 2), 3);
    EXPECT_EQ(kalo.flag3(1), KALO::kF3TwoPart | KALO::kF3Insert1);
    EXPECT_FLOAT_EQ(value(4), 3.0F);
}

TEST_F(EditScreenTest, TheDerivedValueFollowsBothWays) {
    build_wall(1, kWall, 0.04F);
    // First opening, range 2 to 2 (0.12 m): λ 0.04 gives R 3.0; λ 0 turns
    // to the resistance, where R 2.4 gives λ 0.05; R 0 turns back.
    run("text 2\nkey Enter\ntext 2\nkey Enter\ntext BALKEN\nkey Enter\nkey Enter\n"
        "text 0.06\nkey Enter\ntext 0.625\nkey Enter\ntext 0.04\nkey Enter\n"
        "key Up\ntext 0\nkey Enter\nkey Up\ntext 2.4\nkey Enter\nkey Up\ntext 0\nkey Enter\nkey Up\n"
        "text 0.05\nkey Enter\nkey PgDn",
        {{13, [] {
             EXPECT_FLOAT_EQ(value(3), 0.04F);
             EXPECT_FLOAT_EQ(value(4), 3.0F);
             EXPECT_EQ(cells(20, 23, 6), " 3.000");
         }},
         {17, [] {
             EXPECT_EQ(kalo.flag3(1) & KALO::kF3Insert1R, KALO::kF3Insert1R);
             EXPECT_EQ(value(4), 0.0F);
             EXPECT_EQ(cells(19, 23, 6), "------");
             EXPECT_EQ(cells(20, 23, 6), "  .000");
         }},
         {20, [] {
             EXPECT_FLOAT_EQ(value(3), 0.05F);
             EXPECT_FLOAT_EQ(value(4), 2.4F);
             EXPECT_EQ(cells(19, 23, 6), "  .050");
         }},
         {23, [] {
             EXPECT_EQ(kalo.flag3(1) & KALO::kF3Insert1R, 0);
             EXPECT_EQ(value(3), 0.0F);
             EXPECT_EQ(value(4), 0.0F);
             EXPECT_EQ(cells(20, 23, 6), "------");
         }}});
    EXPECT_TRUE(shown_entries().empty());
    EXPECT_EQ(kalo.flag3(1), KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3AirCounts);
    EXPECT_EQ(kalo.comp_text(1, 1).view(), Text<30>("BALKEN").view());
    EXPECT_FLOAT_EQ(value(1), 0.06F);
    EXPECT_FLOAT_EQ(value(2), 0.625F);
    EXPECT_FLOAT_EQ(value(3), 0.05F);
    EXPECT_FLOAT_EQ(value(4), 2.4F);
}

TEST_F(EditScreenTest, ValuesOutsideTheirRangeAreRefusedAndTextStaysInItsHalf) {
    complete_range();
    kalo.comp_text(1, 1) = Text<30>("ERSTE HAELFTE  ZWEITE HAELFTE");
    // Into the first half 20 characters (the last ones overtype its last
    // cell, the second half stays); a length of 0 (-3); a negative λ (-7).
    run("key Enter\nkey Enter\ntext ABCDEFGHIJKLMNOPQRST\nkey Enter\nkey Enter\n"
        "text 0\nkey Enter\ntext 0.08\nkey Enter\nkey Enter\ntext -0.5\nkey Enter\ntext 0.06\nkey Enter\nkey PgDn");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-3, -7}));
    EXPECT_EQ(kalo.comp_text(1, 1).view(), "ABCDEFGHIJKLMNTZWEITE HAELFTE ");
    EXPECT_FLOAT_EQ(value(1), 0.08F);
    EXPECT_FLOAT_EQ(value(3), 0.06F);
    EXPECT_FLOAT_EQ(value(4), 2.0F);
}

// ---- buttons -------------------------------------------------------------------

TEST_F(EditScreenTest, TheZoneButtonsTurnZonesOnAndOff) {
    complete_range();
    // B on by a click while range layer 1 is open; A off by its hot key;
    // then B off by a click while B's text is open: the search goes on at
    // range layer 1. Finishing with both zones off clears the range bit.
    run(std::string(kButtonB) + "\nkey alt+A\nkey Enter\nkey Enter\n" + kButtonB + "\nkey PgDn\nkey PgDn",
        {{1, [] {
             EXPECT_EQ(face(13, 51), "12/13");
             EXPECT_EQ(shown(15, 45, 12), "Bezeichnung");
             EXPECT_EQ(shown(20, 45, 12), "Widerstand R");
             EXPECT_EQ(cells(19, 58, 6), "  .000");
             EXPECT_EQ(cells(20, 58, 6), "------");
         }},
         {2, [] {
             EXPECT_EQ(face(13, 15), "7/8");
             EXPECT_EQ(shown(15, 10, 30), "");
             EXPECT_EQ(shown(20, 10, 30), "");
             EXPECT_TRUE(kalo.comp_text(1, 1).blank());
             for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(value(i), 0.0F) << i;
             EXPECT_EQ(kalo.flag3(1) & (KALO::kF3Insert1 | KALO::kF3Insert2), KALO::kF3Insert2);
         }},
         {5, [] {
             // B off again; range layer 1 has the input.
             EXPECT_EQ(kalo.flag3(1) & (KALO::kF3Insert1 | KALO::kF3Insert2), 0);
             EXPECT_EQ(skd_mqw.mask_state, 1);
         }}});
    EXPECT_TRUE(shown_entries().empty());
    EXPECT_EQ(kalo.flag3(1), KALO::kF3AirCounts);
}

// ---- finishing -----------------------------------------------------------------

struct FinishCase {
    const char* what;
    std::function<void()> change;
    const char* script;
    std::vector<int32_t> messages;
    int32_t range_word;
    std::function<void()> check;
};

TEST_F(EditScreenTest, FinishingChecksEveryZoneThatIsOn) {
    const int32_t complete = KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3AirCounts;
    const FinishCase cases[] = {
        {"complete", [] {}, "key PgDn\nkey PgDn", {}, complete, [] {}},
        {"Enter at the arrow finishes as well",
         [] { kalo.flag3(1) = KALO::kF3TwoPart | KALO::kF3AirCounts; },
         "key PgDn\nkey Enter", {}, KALO::kF3AirCounts, [] {}},
        {"both zones off: the range bit goes, no checks",
         [] {
             kalo.flag3(1) = KALO::kF3TwoPart | KALO::kF3AirCounts;
             kalo.insert_value(1, 1) = 0.0F;
         },
         "key PgDn\nkey PgDn", {}, KALO::kF3AirCounts, [] {}},
        {"first length missing: back to it",
         [] { kalo.insert_value(1, 1) = 0.0F; },
         "key PgDn\nkey PgDn\ntext 0.5\nkey Enter\nkey PgDn\nkey PgDn", {-3}, complete,
         [] { EXPECT_FLOAT_EQ(value(1), 0.5F); }},
        {"first length not a number",
         [] { kalo.insert_value(1, 1) = std::numeric_limits<float>::quiet_NaN(); },
         "key PgDn\nkey PgDn\ntext 0.5\nkey Enter\nkey PgDn\nkey PgDn", {-3}, complete,
         [] { EXPECT_FLOAT_EQ(value(1), 0.5F); }},
        {"second length missing",
         [] { kalo.insert_value(1, 2) = 0.0F; },
         "key PgDn\nkey PgDn\ntext 0.7\nkey Enter\nkey PgDn\nkey PgDn", {-3}, complete,
         [] { EXPECT_FLOAT_EQ(value(2), 0.7F); }},
        {"conductivity missing: back to it, 0.04 gives R 3.0",
         [] {
             kalo.insert_value(1, 3) = 0.0F;
             kalo.insert_value(1, 4) = 0.0F;
         },
         "key PgDn\nkey PgDn\ntext 0.04\nkey Enter\nkey PgDn", {-96}, complete,
         [] { EXPECT_FLOAT_EQ(value(4), 3.0F); }},
        {"resistance missing: back to it, 2.4 gives λ 0.05",
         [] {
             kalo.flag3(1) |= KALO::kF3Insert1R;
             kalo.insert_value(1, 3) = 0.0F;
             kalo.insert_value(1, 4) = 0.0F;
         },
         "key PgDn\nkey PgDn\ntext 2.4\nkey Enter\nkey PgDn", {-97}, complete | KALO::kF3Insert1R,
         [] { EXPECT_FLOAT_EQ(value(3), 0.05F); }},
        {"range of thickness 0: back to the arrow",
         [] {
             kalo.layer_value(1, 2, KALO::kLvThickness) = 0.0F;
             kalo.insert_value(1, 4) = 0.0F;
             kalo.insert_value(1, 9) = 0.0F;
         },
         "key PgDn\nkey PgDn\nkey Esc", {-123}, complete, [] {
             // Nothing divides by the thickness of 0: the resistance is 0, dashed.
             EXPECT_EQ(value(4), 0.0F);
             EXPECT_EQ(cells(11, 48, 5), "    0");
             EXPECT_EQ(cells(20, 23, 6), "------");
         }},
        {"a layer given by R alone in the range: back to the arrow",
         [] {
             kalo.zone_layer(1, 2) = 4;
             kalo.layer_value(1, 4, KALO::kLvKind) = 1.0F;
             kalo.insert_value(1, 4) = 4.0F;
             kalo.insert_value(1, 9) = 0.16F;
         },
         "key PgDn\nkey PgDn\nkey Esc", {-148}, complete, [] {}},
        {"zone B on and incomplete after a complete zone A",
         [] { kalo.flag3(1) |= KALO::kF3Insert2; },
         "key PgDn\nkey PgDn\ntext 0.1\nkey Enter\ntext 0.2\nkey Enter\ntext 0.04\nkey Enter\nkey PgDn", {-3},
         complete | KALO::kF3Insert2, [] {
             EXPECT_FLOAT_EQ(value(5), 0.1F);
             EXPECT_FLOAT_EQ(value(6), 0.2F);
             EXPECT_FLOAT_EQ(value(8), 3.0F);
         }},
    };
    for (const FinishCase& k : cases) {
        fresh_screen();
        complete_range();
        k.change();
        run(k.script);
        EXPECT_EQ(shown_entries(), k.messages) << k.what;
        EXPECT_EQ(kalo.flag3(1), k.range_word) << k.what;
        k.check();
    }
}

// ---- escape --------------------------------------------------------------------

TEST_F(EditScreenTest, EscapeAsksOnlyAfterAChangeAndJaRestoresTheEntryCopy) {
    complete_range();
    run("key Esc");  // nothing changed: no question
    EXPECT_TRUE(shown_entries().empty());
    EXPECT_NE(cells(18, 27, 8), "   JA   ");

    fresh_screen();
    complete_range();
    // NEIN goes back to the arrow, where Up reaches the conductivity;
    // JA then puts back everything taken on entry.
    run("key Enter\nkey Enter\ntext NEU\nkey Enter\nkey Enter\ntext 0.3\nkey Enter\nkey PgDn\nkey Esc\nkey Esc\n"
        "key Up\ntext 0.05\nkey Enter\nkey alt+B\nkey alt+D\nkey Esc\nkey Enter",
        {{9, [] {
             EXPECT_EQ(cells(18, 27, 8), "   JA   ");
             EXPECT_FLOAT_EQ(value(1), 0.3F);
         }},
         {10, [] { EXPECT_NE(cells(18, 27, 8), "   JA   "); }},
         {16, [] {
             EXPECT_FLOAT_EQ(value(4), 2.4F);
             EXPECT_EQ(kalo.flag3(1), KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3Insert2);
         }}});
    EXPECT_TRUE(shown_entries().empty());
    EXPECT_EQ(kalo.flag3(1), KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3AirCounts);
    EXPECT_EQ(kalo.comp_text(1, 1).view(), Text<30>("SPARREN        ZWISCHEN").view());
    const float values[] = {0.06F, 0.565F, 0.04F, 3.0F, 0, 0, 0, 0, 0.12F, 0};
    for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(value(i), values[i - 1]) << i;
    EXPECT_EQ(kalo.zone_layer(1, 1), 2);
    EXPECT_EQ(kalo.zone_layer(1, 2), 2);
}

}  // namespace
}  // namespace kalon1_test
