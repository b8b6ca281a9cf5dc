// The condensation screen through the headless shell: the default and the
// own climate, the ten fields with their ranges and messages, the options,
// the four views, the result page with every verdict line, and the leave
// check.
#include "programs/thermal_screen/kln1tp.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "framework/files/layout.h"
#include "platform/qwin/png.h"
#include "programs/thermal/tau.h"
#include "programs/thermal/walls.h"
#include "screen_fixture.h"

namespace thermal_screen_test {
namespace {

// Cells of the screen (rows and columns of the 80 by 25 grid).
constexpr const char* kClimateButton = "click 22 5";
// The clicks aim inside the cells whose texts the tests read: this one hits column 30 of the
// button shown from column 29 on.
constexpr const char* kCondensationButton = "click 22 30";
constexpr const char* kEvaporationButton = "click 22 50";
constexpr const char* kResultButton = "click 22 70";
constexpr const char* kDefaultOption = "click 6 20";
constexpr const char* kOwnOption = "click 6 50";
constexpr const char* kSurfaceOption = "click 13 50";

const Mat kConcreteWall{"reinforced concrete", 0.15F, 2.1F, 70, 150, 2400, 2, 21};

// Each test follows one pattern: wall() puts a component into the shared kalo, run() plays a
// script on the screen, and the results are then read from kalo, klntau and the messages in
// shown_. Checks that need the picture must go into run(), as the screen has been left when it
// returns.
class CondensationScreenTest : public ThermalScreenTest {
protected:
    void SetUp() override {
        ThermalScreenTest::SetUp();
        kalo.word(KALO::kWordNormalTemps) = 1;
    }

    // Component c is the wall, with the user's own climate when given (the
    // eight climate values, then the hours of the two periods).
    static void wall(int32_t c, const std::vector<Mat>& layers, float rse, const std::vector<int16_t>& own = {}) {
        // The component is built first and the climate laid over it. A non-empty own needs at
        // least ten values, since elements 8 and 9 are read without a check.
        build_wall(c, layers, rse);
        if (own.empty()) return;
        // The bit is added to the flags already there. Without it the screen would write the
        // default climate over the values below when it opens.
        kalo.cond_flags(c) = static_cast<uint8_t>(kalo.cond_flags(c) | KALO::kCondUserClimate);
        for (int32_t j = 1; j <= 8; ++j) kalo.climate(c, j) = own[static_cast<std::size_t>(j - 1)];
        kalo.period_hours(c, 1) = own[8];
        kalo.period_hours(c, 2) = own[9];
    }

    // Runs the screen on the script (run_screen).
    void run(int32_t c, std::string_view steps, std::map<int32_t, std::function<void()>> checks = {}) {
        // The key of a check is the number of script lines done before it: 0 runs before the first
        // step, 4 after the fourth. A text line and the Enter after it count as two steps, so a
        // line added to a script moves the keys of the later checks.
        run_screen(steps, std::move(checks), [c] { Kln1tp(c); });
    }

    // Line i of mask 72 with values at text columns, as shown from column 4.
    static std::string result_text(int32_t line, std::vector<std::pair<int32_t, std::string>> values) {
        // Builds the expected text from the mask itself, so the tests need not repeat its wording.
        // The line is copied into t before mask 71 is loaded again, which must happen because the
        // checks call this while the screen is still running.
        EXPECT_EQ(rdmsk(Text<12>("KLNMAS.MSK"), 72), rdmsk_ok);
        Text<80> t = msktxt(line);
        EXPECT_EQ(rdmsk(Text<12>("KLNMAS.MSK"), 71), rdmsk_ok);
        // Columns count from 1 and the end is inclusive: "-10.0" at 26 fills 26 to 30. On a line
        // shown from screen column 4 that is screen column 29.
        for (const auto& [col, v] : values) t.set_slice(static_cast<std::size_t>(col), static_cast<std::size_t>(col) + v.size() - 1, v);
        return dos_to_utf8(text_trim_right(t.view()));
    }
    static std::string masses(float v) { return fmt_line("(F6.3)", v); }
};

// ---- the climate input -------------------------------------------------------

TEST_F(CondensationScreenTest, TheDefaultClimateIsWrittenAtEveryOpening) {
    // No own climate is given, so the user climate bit is not set by wall() and the values planted
    // below must be replaced on opening.
    wall(12, kCoatedWall, 0.04F);
    // What an earlier own climate left: lost with the default climate.
    for (int32_t j = 1; j <= 8; ++j) kalo.climate(12, j) = static_cast<int16_t>(11 * j);
    kalo.period_hours(12, 1) = 5;
    run(12, "key Esc", {{0, [] {
            // shown() compares without the blanks at the end, whereas cells() below compares the
            // full width, leading and trailing blanks included.
            EXPECT_EQ(shown(4, 20, 40), " Tauwasserberechnung (Glaser) Bauteil 12");
            EXPECT_EQ(colours(4, 20), "17/18");
            // The ten values in their display formats, in the text colours.
            EXPECT_EQ(cells(11, 26, 5), "-10.0");
            EXPECT_EQ(cells(11, 63, 5), " 20.0");
            EXPECT_EQ(cells(12, 26, 3), " 80");
            EXPECT_EQ(cells(12, 63, 3), " 50");
            EXPECT_EQ(cells(13, 26, 4), "1440");
            EXPECT_EQ(cells(18, 26, 5), " 12.0");
            EXPECT_EQ(cells(18, 63, 5), " 12.0");
            EXPECT_EQ(cells(19, 26, 3), " 70");
            EXPECT_EQ(cells(19, 63, 3), " 70");
            EXPECT_EQ(cells(20, 26, 4), "2160");
            EXPECT_EQ(colours(11, 26), "1/2");
            // The labels of mask 73 beside them.
            EXPECT_EQ(shown(11, 5, 21), "Lufttemperatur außen");
            EXPECT_EQ(shown(18, 40, 23), "Lufttemperatur innen");
            // The view buttons, climate input emphasised; the options.
            EXPECT_EQ(shown(22, 3, 17), " Klimadaten");
            // The colour pairs tell states apart throughout these tests: 12/13 is the chosen
            // button or option, 7/8 one not chosen, 1/2 a plain value, 4/5 a field of the own
            // climate and 5/6 the field being edited.
            EXPECT_EQ(colours(22, 5), "12/13");
            EXPECT_EQ(shown(22, 29, 18), " Tauperiode");
            EXPECT_EQ(colours(22, 31), "7/8");
            EXPECT_EQ(shown(22, 47, 18), " Verdunstung");
            EXPECT_EQ(shown(22, 65, 14), " Ergebnisse");
            EXPECT_EQ(shown(6, 11, 26), " Normklima (DIN 4108)");
            EXPECT_EQ(colours(6, 14), "12/13");
            EXPECT_EQ(shown(6, 45, 26), " Eigenes Klima");
            EXPECT_EQ(colours(6, 48), "7/8");
            EXPECT_EQ(shown(13, 45, 26), " Oberflächenprüfung -15 °C");
            EXPECT_EQ(colours(13, 48), "7/8");
        }}});
    // Entries 1 to 4 are outside and inside temperature, then outside and inside humidity of the
    // condensation period; 5 to 8 are the same for evaporation. Temperatures are tenths of a
    // degree, so 120 is shown as 12.0.
    const int16_t defaults[8] = {-100, 200, 80, 50, 120, 120, 70, 70};
    for (int32_t j = 1; j <= 8; ++j) EXPECT_EQ(kalo.climate(12, j), defaults[j - 1]) << j;
    EXPECT_EQ(kalo.period_hours(12, 1), 1440);
    EXPECT_EQ(kalo.period_hours(12, 2), 2160);
    // The case letter is set although no view but the climate input was opened.
    EXPECT_EQ(klntau.FALL, 'B');
    EXPECT_TRUE(shown_.empty());
}

// The fields do not run in the order of the stored values: fields 1 to 4 are climate 1 to 4, field
// 5 is the hours of the first period, fields 6 to 9 are climate 5 to 8 and field 10 is the hours
// of the second. So "text 1000" below lands in period_hours(1, 1) and "text -0.05" in climate(1,
// 5).
TEST_F(CondensationScreenTest, TheOwnClimateIsEditedFieldByFieldAndStoredRounded) {
    wall(1, kCoatedWall, 0.04F, {-100, 200, 80, 50, 120, 120, 70, 70, 1440, 2160});
    run(1,
        // fields 1 to 10, then the closing stop
        "text 0.7\nkey Enter\n"
        "text 21.25\nkey Enter\n"
        "text 85\nkey Enter\n"
        "key Down\n"
        "text 1000\nkey Enter\n"
        "text -0.05\nkey Enter\n"
        "key Enter\nkey Enter\nkey Enter\n"
        "text 2000\nkey Enter\n"
        "key Esc",
        {{0, [] {
              // The fields of the own climate in the colours of a field.
              EXPECT_EQ(cells(11, 26, 5), "-10.0");
              EXPECT_EQ(colours(11, 63), "4/5");
              EXPECT_EQ(colours(6, 48), "12/13");
          }}});
    EXPECT_EQ(kalo.climate(1, 1), 7);     // 0.7 C is 7 tenths
    EXPECT_EQ(kalo.climate(1, 2), 213);   // shown as 21.3 (one decimal), stored 213
    EXPECT_EQ(kalo.climate(1, 3), 85);
    EXPECT_EQ(kalo.climate(1, 4), 50);    // left with Down: unchanged
    EXPECT_EQ(kalo.period_hours(1, 1), 1000);
    EXPECT_EQ(kalo.climate(1, 5), -1);    // -0.05 shows as -.1
    EXPECT_EQ(kalo.climate(1, 6), 120);
    EXPECT_EQ(kalo.period_hours(1, 2), 2000);
    EXPECT_TRUE(shown_.empty());
}

// A refused entry is dropped and the field keeps its old value: after 30.1 is refused in field 2,
// a bare Enter accepts the 20.0 that was there, hence the 200 expected below. The limits
// themselves, -20, 100, 1 and 0, are entered to show that they are still accepted.
TEST_F(CondensationScreenTest, AValueOutsideItsRangeShowsItsMessageAndTheFieldIsEditedAgain) {
    wall(1, kCoatedWall, 0.04F, {-100, 200, 80, 50, 120, 120, 70, 70, 1440, 2160});
    run(1,
        "text 35\nkey Enter\n"     // field 1: -157
        "key F1\n"                 // the field's help after the message
        "text -20\nkey Enter\n"    // the lowest temperature
        "text 30.1\nkey Enter\n"   // field 2: -157
        "key Enter\n"
        "text 0\nkey Enter\n"      // field 3: -158
        "text 100\nkey Enter\n"
        "text 101\nkey Enter\n"    // field 4: -158
        "text 1\nkey Enter\n"
        "text -1\nkey Enter\n"     // field 5: -3
        "text 0\nkey Enter\n"
        "key PgDn\n"               // to the closing stop
        "key F1\n"
        "key Esc");
    // In script order: 35 refused, help, 30.1 refused, 0 and 101 refused as humidities, -1 refused
    // as hours, and the help at the closing stop.
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-157, -156, -157, -158, -158, -3, -156}));
    EXPECT_EQ(shown_[1].mode, 1);  // F1: the help dialog in its other form
    EXPECT_EQ(kalo.climate(1, 1), -200);
    EXPECT_EQ(kalo.climate(1, 2), 200);
    EXPECT_EQ(kalo.climate(1, 3), 100);
    EXPECT_EQ(kalo.climate(1, 4), 1);
    EXPECT_EQ(kalo.period_hours(1, 1), 0);
    // Five entries are refused, so there is at least one beep for each.
    EXPECT_GE(shell_.beeps(), 5u);
}

TEST_F(CondensationScreenTest, ValuesOfAWorkFileOutsideTheRangesAreShownStarredWhenTooWideAndRefusedOnEdit) {
    // The values are chosen by display width: 5000 is 500.0 and just fits five columns, -5 fits
    // four, but 1000 in three, -3276.8 in five and 32767 in four do not and turn into stars.
    wall(1, kCoatedWall, 0.04F, {5000, 200, 1000, 50, -32768, 120, 70, 70, -5, 32767});
    run(1,
        "key Enter\n"              // field 1 holds 500.0: -157
        "text 5\nkey Enter\n"
        "key Enter\n"
        "key Enter\n"              // field 3 shows stars: refused with a beep
        "text 60\nkey Enter\n"
        "key Enter\n"
        "key Enter\n"              // field 5 holds -5 hours: -3
        "text 10\nkey Enter\n"
        "text 12\nkey Enter\n"     // field 6 showed stars
        "key Esc",
        {{0, [] {
             EXPECT_EQ(cells(11, 26, 5), "500.0");
             EXPECT_EQ(cells(12, 26, 3), "***");
             EXPECT_EQ(cells(13, 26, 4), "  -5");
             EXPECT_EQ(cells(18, 26, 5), "*****");
             EXPECT_EQ(cells(20, 26, 4), "****");
         }}});
    // Two messages only: the stars refused in field 3 give a beep without a message, and those in
    // field 6 are replaced before Enter is pressed.
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-157, -3}));
    EXPECT_EQ(kalo.climate(1, 1), 50);
    EXPECT_EQ(kalo.climate(1, 3), 60);
    EXPECT_EQ(kalo.period_hours(1, 1), 10);
    EXPECT_EQ(kalo.climate(1, 5), 120);
    // Esc is pressed in field 7, so field 10 is not visited and its value does not hold up
    // leaving.
    EXPECT_EQ(kalo.period_hours(1, 2), 32767);  // left with Esc: kept
}

TEST_F(CondensationScreenTest, AClimateWarmerOutsideGetsNoDiagramAndCannotBeLeft) {
    // 25.0 outside against 20.0 inside. Each value is within its own range, so no field message
    // appears; it is the pair that is refused, both when a diagram is asked for and when the
    // screen is to be left. Lowering the outside value to 15 lifts the refusal.
    wall(1, kCoatedWall, 0.04F, {250, 200, 80, 50, 120, 120, 70, 70, 1440, 2160});
    run(1,
        std::string(kCondensationButton) + "\n"   // -161, the climate input stays
        "key Esc\n"                                // from field 1: refused, -161
        "key PgUp\n"                               // from the closing stop to field 1
        "text 15\nkey Enter\n"
        "key Esc",
        {{1, [] {
              EXPECT_EQ(colours(22, 31), "7/8");   // no change of view
              EXPECT_EQ(colours(22, 5), "12/13");
              EXPECT_EQ(cells(11, 26, 5), " 25.0");
          }}});
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-161, -161}));
    EXPECT_EQ(kalo.climate(1, 1), 150);
}

// ---- options -------------------------------------------------------------------

TEST_F(CondensationScreenTest, TheOptionsSwitchTheClimateAndTheSurfaceCheck) {
    // Starts with the default climate and both options off. The eight steps are own climate, text,
    // Enter, default climate, surface check, alt+I, alt+P and Esc, so check 4 sees the default
    // back and check 5 the surface check on.
    wall(1, kCoatedWall, 0.04F);
    run(1,
        std::string(kOwnOption) + "\n"     // own climate: the fields are edited
        "text 5\nkey Enter\n"              // field 1
        + kDefaultOption + "\n"            // back to the default climate
        + kSurfaceOption + "\n"
        "key alt+I\n"                      // own climate by its hot key
        "key alt+P\n"                      // surface check off again, from field 1
        "key Esc",                         // field 1: leave
        {{1, [] {
              EXPECT_EQ(colours(6, 48), "12/13");
              EXPECT_EQ(colours(6, 14), "7/8");
              EXPECT_EQ(colours(11, 26), "5/6");  // field 1 is open
              EXPECT_EQ(colours(11, 63), "4/5");
          }},
         {4, [] {
              EXPECT_EQ(cells(11, 26, 5), "-10.0");  // the default back
              EXPECT_EQ(colours(11, 26), "1/2");
              EXPECT_EQ(colours(6, 14), "12/13");
          }},
         {5, [] { EXPECT_EQ(colours(13, 48), "12/13"); }}});  // the surface check is on
    EXPECT_EQ(kalo.cond_flags(1) & KALO::kCondUserClimate, KALO::kCondUserClimate);
    EXPECT_EQ(kalo.cond_flags(1) & KALO::kCondSecondMode, 0);
    // The 5.0 typed into field 1 was overwritten by the return to the default climate, and
    // choosing the own climate again does not bring it back.
    EXPECT_EQ(kalo.climate(1, 1), -100);
    EXPECT_TRUE(shown_.empty());
}

// ---- views ----------------------------------------------------------------------

TEST_F(CondensationScreenTest, TheFourViews) {
    wall(1, kTimberFrame, 0.04F);
    // Takes the drawing area as a list of red values, enough to tell whether two pictures differ.
    // A cell is 8 pixels wide and 14 high; y starts at 63, half a row into row 5, and ends before
    // 280, the lower edge of row 20.
    const auto area_pixels = [] {
        // The drawing area rows 5 to 20, columns 4 to 76.
        const Surface* s = surface();
        std::vector<uint8_t> out;
        for (int32_t y = 4 * 14 + 7; y < 20 * 14; ++y)
            for (int32_t x = 3 * 8; x < 76 * 8; ++x) {
                const Rgb c = s->get_pixel(x, y).value_or(Rgb{});
                out.push_back(c.r);
            }
        return out;
    };
    // Holds the diagram taken after step 1, against which steps 2 and 3 are compared.
    auto background = std::make_shared<std::vector<uint8_t>>();
    run(1,
        std::string(kCondensationButton) + "\n"
        "key Up\n"                          // counts as Down outside the climate input
        "key alt+V\n"
        + kResultButton + "\n"
        "key alt+K\n"
        "key Esc",
        {{1, [&] {
              EXPECT_EQ(colours(22, 31), "12/13");
              EXPECT_EQ(colours(22, 5), "7/8");
              // The climate input is gone; a diagram is drawn.
              EXPECT_EQ(cells(11, 5, 70), std::string(70, ' '));
              EXPECT_EQ(cells(6, 11, 26), std::string(26, ' '));
              const std::vector<uint8_t> now = area_pixels();
              // If every pixel had the value of the first, the count would equal the size; a
              // difference means that something is drawn on the area.
              EXPECT_NE(std::count(now.begin(), now.end(), now.front()), static_cast<std::ptrdiff_t>(now.size()));
              *background = now;
          }},
         {2, [&] {
              EXPECT_EQ(colours(22, 31), "12/13");   // still the diagram
              // The key Up of step 2 must leave the same view with the very same picture, whereas
              // alt+V in step 3 must change it.
              EXPECT_EQ(area_pixels(), *background);
          }},
         {3, [&] {
              EXPECT_EQ(colours(22, 49), "12/13");
              EXPECT_NE(area_pixels(), *background);
          }},
         {4, [] {
              EXPECT_EQ(colours(22, 67), "12/13");
              EXPECT_EQ(shown(6, 4, 40), "Tauperiode (Winter)");
              EXPECT_NE(shown(19, 7, 68).find("zulässig"), std::string::npos);
          }},
         {5, [] {
              EXPECT_EQ(colours(22, 5), "12/13");
              EXPECT_EQ(colours(22, 67), "7/8");
              EXPECT_EQ(shown(11, 5, 21), "Lufttemperatur außen");
              EXPECT_EQ(cells(11, 26, 5), "-10.0");
              EXPECT_EQ(colours(6, 14), "12/13");
          }}});
    EXPECT_TRUE(shown_.empty());
}

// Both diagram buttons are refused, each with its own message, since this wall falls into case O.
TEST_F(CondensationScreenTest, SurfaceCondensationGetsNoDiagram) {
    wall(1, {kConcreteWall}, 0.04F);
    run(1, std::string(kCondensationButton) + "\n" + kEvaporationButton + "\nkey Esc");
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-163, -163}));
    EXPECT_EQ(klntau.FALL, 'O');
}

TEST_F(CondensationScreenTest, AComponentTheCalculationCannotUseGetsNoDiagramAndNoVerdict) {
    wall(1, kCoatedWall, 0.04F);
    // One vapour value of layer 2 that is not a number is enough to make the calculation refuse
    // the whole component.
    kalo.vapour(1, 2, 1) = std::numeric_limits<float>::quiet_NaN();
    run(1, std::string(kCondensationButton) + "\n" + kResultButton + "\nkey Esc",
        {{2, [] {
              EXPECT_EQ(cells(7, 29, 5), "-10.0");   // the climate is shown
              // These are the rows for masses and verdicts. They stay blank, while the climate
              // above them is still written.
              for (const int32_t row : {10, 11, 17, 18, 19, 20})
                  EXPECT_EQ(cells(row, 4, 73), std::string(73, ' ')) << row;
          }}});
    // One message for the refused diagram and one on opening the result page, which does open.
    EXPECT_EQ(shown_entries(), (std::vector<int32_t>{-113, -113}));
}

// The condensed mass grows in proportion to the hours of the period, so doubling 1440 to 2880 must
// double WT1. A result kept from the first view would leave the ratio at 1.
TEST_F(CondensationScreenTest, AChangedClimateIsCalculatedAgainBeforeTheNextView) {
    wall(1, kCoatedWall, 0.04F, {-100, 200, 80, 50, 120, 120, 70, 70, 1440, 2160});
    auto first = std::make_shared<float>(0.0F);
    // Four bare Enters pass fields 1 to 4, so the text goes into field 5, the hours of the first
    // period.
    run(1,
        std::string(kResultButton) + "\n" + kClimateButton + "\n" +
            "key Enter\nkey Enter\nkey Enter\nkey Enter\n"
            "text 2880\nkey Enter\n" + kResultButton + "\nkey Esc",
        {{1, [first] { *first = klntau.WT1; }}});
    EXPECT_NEAR(klntau.WT1, 2.0F * *first, 1e-5F);
    EXPECT_EQ(kalo.period_hours(1, 1), 2880);
}

// ---- the result page ---------------------------------------------------------------

struct Line {
    // row and col are cells of the screen, whereas the columns in values count within the text of
    // the mask line.
    int32_t row, col, line;                              // where, and the line of mask 72
    std::vector<std::pair<int32_t, std::string>> values;  // text column, value
    int32_t colour;
};
// lines is a function because the expected masses come from klntau, which holds them only once the
// screen has calculated. It must therefore be called from within a check, not while the table is
// built.
struct VerdictCase {
    const char* what;
    std::vector<Mat> layers;
    float rse;
    std::vector<int16_t> own;   // empty: the default climate
    bool surface_check;
    char fall;
    int8_t izust;
    // The rows 10, 11, 17 to 20 as they must read; the others blank.
    std::function<std::vector<Line>()> lines;
};

// Changes only the group and number of a material and leaves its other values alone. That is how
// the table below gets the same layers with and without a limit for wood.
Mat mineral(Mat m) {
    m.group = 3;
    m.number = 35;
    return m;
}

TEST_F(CondensationScreenTest, EveryRowAndVerdictLineOfTheResultPage) {
    // A reference, not a copy: the lambdas of the table read the values of the case that is
    // running.
    const KLNTAU& k = klntau;
    const auto m = [](float v) { return fmt_line("(F6.3)", v); };
    const std::string one = m(1.0F);
    // Only 200 hours of drying instead of 2160, and 50 instead of 70 for the outside humidity, so
    // the condensed water cannot all evaporate.
    const std::vector<int16_t> short_drying = {-100, 200, 80, 50, 120, 120, 50, 70, 1440, 200};
    // The three lists differ only in which boards pass through mineral(). With none left as wood
    // IZUST is 0, with the inner one 1, with the outer one 2; kTwoBoards below gives 3, both
    // planes limited.
    const std::vector<Mat> no_wood = {kGypsumBoard, kMineralWool65, mineral(kOsb150), kMineralWool95,
                                      mineral(kSoftwood)};
    const std::vector<Mat> outer_wood = {kGypsumBoard, kMineralWool65, mineral(kOsb150), kMineralWool95, kSoftwood};
    const std::vector<Mat> inner_wood = {kGypsumBoard, kMineralWool65, kOsb150, kMineralWool95, mineral(kSoftwood)};
    // Default climate with another length of the condensation period. More hours mean more
    // condensed water, so a wall that passes at 1440 fails at a large enough number.
    const auto hours = [](int16_t h) { return std::vector<int16_t>{-100, 200, 80, 50, 120, 120, 70, 70, h, 2160}; };
    const auto wver = [&] { return Line{17, 4, 6, {{62, m(k.WVER)}}, 6}; };
    // Row 10 is for the first condensation plane, row 11 for the second, row 17 for the evaporated
    // mass and rows 18 to 20 for the verdict. Colour 16 marks the adverse verdict lines, 6 the
    // rest.
    const VerdictCase cases[] = {
        {"A", kVentilatedCladding, 0.08F, {}, false, 'A', 0, [&] { return std::vector<Line>{{18, 7, 13, {}, 6}}; }},
        {"B passes, evaporates too little", kCoatedWall, 0.04F, {}, false, 'B', 0,
         [&] {
             // The wall passes on the condensed mass in row 19 and still gets the extra line in
             // row 20, so the two verdicts are independent.
             return std::vector<Line>{{10, 4, 7, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6}, wver(),
                                      {19, 7, 14, {}, 6}, {20, 5, 18, {}, 16}};
         }},
        {"B fails", kCoatedWall, 0.04F, hours(2000), false, 'B', 0,
         [&] {
             return std::vector<Line>{{10, 4, 7, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6}, wver(),
                                      {19, 7, 15, {}, 16}};
         }},
        {"D passes", kTimberFrame, 0.04F, {}, false, 'D', 0,
         [&] {
             return std::vector<Line>{{10, 4, 7, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6}, wver(),
                                      {19, 7, 14, {}, 6}};
         }},
        {"D fails", kTimberFrame, 0.04F, hours(5000), false, 'D', 0,
         [&] {
             return std::vector<Line>{{10, 4, 7, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6}, wver(),
                                      {19, 7, 15, {}, 16}};
         }},
        {"E, no plane limited, passes", no_wood, 0.04F, {}, false, 'E', 0,
         [&] {
             // Without a limited plane the limit stands once, in row 10; row 11 gives just the
             // mass of the second plane.
             return std::vector<Line>{{10, 4, 8, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6},
                                      {11, 4, 19, {{62, m(k.WT2)}}, 6}, wver(), {19, 7, 14, {}, 6}};
         }},
        {"E, no plane limited, fails", no_wood, 0.04F, hours(8000), false, 'E', 0,
         [&] {
             return std::vector<Line>{{10, 4, 8, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6},
                                      {11, 4, 19, {{62, m(k.WT2)}}, 6}, wver(), {19, 7, 15, {}, 16}};
         }},
        {"E, first plane limited", inner_wood, 0.04F, {}, false, 'E', 1,
         [&] {
             // Row 10 has the limit calculated for the first plane, while the second plane, not
             // limited, is set against a fixed 1.000.
             return std::vector<Line>{{10, 4, 4, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6},
                                      {11, 4, 20, {{26, one}, {62, m(k.WT2)}}, 6}, wver(), {19, 7, 14, {}, 6}};
         }},
        {"E, second plane limited", outer_wood, 0.04F, {}, false, 'E', 2,
         [&] {
             // The mirror image of the case before: the fixed 1.000 moves to row 10 and the
             // calculated WZUL2 stands in row 11.
             return std::vector<Line>{{10, 4, 8, {{26, one}, {62, m(k.WT1)}}, 6},
                                      {11, 4, 5, {{26, m(k.WZUL2)}, {62, m(k.WT2)}}, 6}, wver(),
                                      {19, 7, 14, {}, 6}};
         }},
        {"E, both planes limited, passes", kTwoBoards, 0.04F, {}, false, 'E', 3,
         [&] {
             return std::vector<Line>{{10, 4, 4, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6},
                                      {11, 4, 5, {{26, m(k.WZUL2)}, {62, m(k.WT2)}}, 6}, wver(),
                                      {19, 7, 14, {}, 6}};
         }},
        {"E passes, evaporates too little", kTwoBoards, 0.04F, short_drying, false, 'E', 3,
         [&] {
             return std::vector<Line>{{10, 4, 4, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6},
                                      {11, 4, 5, {{26, m(k.WZUL2)}, {62, m(k.WT2)}}, 6}, wver(),
                                      {19, 7, 14, {}, 6}, {20, 5, 18, {}, 16}};
         }},
        {"E, both planes limited, fails", kTwoBoards, 0.04F, hours(3000), false, 'E', 3,
         [&] {
             return std::vector<Line>{{10, 4, 4, {{26, m(k.WZUL1)}, {62, m(k.WT1)}}, 6},
                                      {11, 4, 5, {{26, m(k.WZUL2)}, {62, m(k.WT2)}}, 6}, wver(),
                                      {19, 7, 21, {}, 16}};
         }},
        {"O", {kConcreteWall}, 0.04F, {}, false, 'O', 0,
         [&] {
             // Surface condensation gives no masses, so rows 10, 11 and 17 stay blank. The limit
             // in row 20 depends on the check: the second argument is 0 here and 1 for the check
             // at -15 °C.
             return std::vector<Line>{{18, 7, 9, {}, 16},
                                      {19, 7, 10, {}, 16},
                                      {20, 7, 11, {{17, m(surface_check_k_limit(1, 0))}}, 16}};
         }},
        {"O at -15 C", {kConcreteWall}, 0.04F, {}, true, 'O', 0,
         [&] {
             return std::vector<Line>{{10, 4, 12, {}, 6},
                                      {18, 7, 9, {}, 16},
                                      {19, 7, 10, {}, 16},
                                      {20, 7, 11, {{17, m(surface_check_k_limit(1, 1))}}, 16}};
         }},
    };
    for (const VerdictCase& v : cases) {
        SCOPED_TRACE(v.what);
        // The framework calls SetUp once for the whole test, so it is called again here to prepare
        // the fixture for each case.
        SetUp();
        wall(1, v.layers, v.rse, v.own);
        if (v.surface_check) kalo.cond_flags(1) = static_cast<uint8_t>(kalo.cond_flags(1) | KALO::kCondSecondMode);
        run(1, std::string(kResultButton) + "\nkey Esc", {{1, [&] {
                // A failed ASSERT leaves just this lambda: the lines of a wrong case would not be
                // worth comparing, but the loop goes on to the next case.
                ASSERT_EQ(k.FALL, v.fall);
                ASSERT_EQ(k.IZUST, v.izust);
                // The climate of both periods, -15.0 outside for the check at -15 C.
                const std::string outside = v.surface_check ? "-15.0" : fmt_line("(F5.1)", kalo.climate(1, 1) / 10.0F);
                EXPECT_EQ(shown(7, 4, 70), result_text(1, {{26, outside}, {62, fmt_line("(F5.1)", kalo.climate(1, 2) / 10.0F)}}));
                EXPECT_EQ(shown(9, 4, 70), result_text(3, {{26, fmt_line("(I4)", static_cast<int32_t>(kalo.period_hours(1, 1)))}}));
                EXPECT_EQ(shown(15, 4, 70), result_text(2, {{26, fmt_line("(I3)", static_cast<int32_t>(kalo.climate(1, 7)))},
                                                            {62, fmt_line("(I3)", static_cast<int32_t>(kalo.climate(1, 8)))}}));
                EXPECT_EQ(colours(7, 4), "1/2");
                std::set<int32_t> rows;
                for (const Line& l : v.lines()) {
                    rows.insert(l.row);
                    const int32_t len = l.col == 4 ? 73 : (l.col == 5 ? 73 : 68);
                    EXPECT_EQ(shown(l.row, l.col, len), result_text(l.line, l.values)) << "row " << l.row;
                    EXPECT_EQ(colours(l.row, l.col), std::to_string(l.colour) + "/2") << "row " << l.row;
                }
                // A row that the case does not list must be blank, so a verdict line printed in
                // addition is caught as well as a missing one.
                for (const int32_t row : {10, 11, 17, 18, 19, 20}) {
                    if (rows.count(row) == 0) {
                        EXPECT_EQ(cells(row, 4, 74), std::string(74, ' ')) << "row " << row;
                    }
                }
            }}});
    }
}

// The four views of a wall with one condensation plane ("B") and of one
// with two planes ("E") as pictures in the build folder, to be looked at:
// build/pictures/condensation_<case>_<view>.png.
TEST_F(CondensationScreenTest, PicturesOfTheFourViews) {
    const fs::path folder = kBuild / "pictures";
    fs::create_directories(folder);
    struct Wall {
        const char* name;
        std::vector<Mat> layers;
        char fall;
    };
    const Wall walls[] = {{"B", kCoatedWall, 'B'}, {"E", kTwoBoards, 'E'}};
    for (const Wall& w : walls) {
        SetUp();
        wall(1, w.layers, 0.04F);
        const auto picture = [&](const char* view) {
            // view is captured by value because it is a parameter of the outer lambda, which has
            // returned long before the check runs. folder and w outlive the call of run() and are
            // captured by reference.
            return [&, view] {
                const fs::path png = folder / (std::string("condensation_") + w.name + "_" + view + ".png");
                EXPECT_TRUE(write_png(*surface(), png)) << png;
            };
        };
        // The climate input is photographed last, after its button has been clicked in step 4,
        // although its file is numbered 1.
        run(1,
            std::string(kCondensationButton) + "\n" + kEvaporationButton + "\n" + kResultButton + "\n" +
                kClimateButton + "\nkey Esc",
            {{1, picture("2_tauperiode")},
             {2, picture("3_verdunstung")},
             {3, picture("4_ergebnis")},
             {4, picture("1_klima")}});
        // Makes sure that the pictures show the case their file names promise.
        EXPECT_EQ(klntau.FALL, w.fall) << w.name;
    }
}

}  // namespace
}  // namespace thermal_screen_test
