// A field whose list shows 5 of 12 entries that the program supplies, run
// as a program runs it: the field returns when its list scrolls, the
// program fills the entries of the new first visible one and calls the
// field again, which draws them before it reads on. The list scrolls from
// the arrow keys and from clicks on its scroll bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_fixture.h"
#include "framework/input/fne.h"

namespace {

constexpr int32_t kTotal = 12;
constexpr int32_t kShown = 5;
constexpr int32_t kRow = 6, kCol = 30, kWidth = 10;  // the bar: columns 40 and 41

class ListScrollTest : public FieldTest {
protected:
    static void supply() {
        for (int32_t i = 1; i <= kShown; ++i) {
            const auto e = static_cast<std::size_t>(i - 1);
            const int32_t entry = mpull.first_visible + i - 1;
            mpull.display[e] = Text<50>(" Zeile " + std::to_string(entry));
            mpull.value[e] = static_cast<float>(entry);
            mpull.entry_mark[e] = 0;
        }
    }
    // The number field over the list until it ends without a scroll; the
    // value chosen, -1 when the field kept coming back (a scroll never
    // completed).
    float run(std::string_view steps, int32_t& code) {
        script(steps);
        mpull.requested_kind = -3;
        mpull.entry_width = kWidth;
        mpull.list_row = kRow;
        mpull.list_col = kCol;
        mpull.list_size = kShown;
        mpull.total = kTotal;
        float value = 0.0F;
        Text<4> unused;
        for (int32_t pass = 0; pass < 40; ++pass) {
            supply();
            Fne(kCol, kRow, 4, "f3.0", 0.0F, "N", 0.0F, "", code, 2, value, unused);
            ++passes_;
            if (mpull.scroll_state == 0) return value;
        }
        return -1.0F;
    }
    int32_t passes_ = 0;
};

TEST_F(ListScrollTest, TheResumedFieldDrawsTheNewEntriesAndReadsOn) {
    struct Case {
        const char* what;
        std::string steps;
        float value;
        int32_t passes;
        int32_t first;  // the entry the list shows on its first line at the end
    };
    std::string downs;
    for (int32_t k = 1; k <= 6; ++k) downs += "key Down\n";
    for (const Case& c : std::vector<Case>{
             // Down 5 reaches the last line, Down 6 scrolls by one.
             {"Down past the last line", downs + "key Enter", 6.0F, 2, 2},
             {"the down arrow twice, then line 5", "click 10 40\nclick 10 41\nclick 10 32", 7.0F, 3, 3},
             {"the down arrow, the up arrow, line 1", "click 10 40\nclick 6 40\nclick 6 32", 1.0F, 3, 1},
             // Beside the thumb: half the list (2), then the rest (5 more).
             // Beside the thumb: half the list (2 lines) a click.
             {"paging", "click 9 40\nclick 9 40\nclick 9 40\nclick 10 32", 11.0F, 4, 7},
             // At the first page the up arrow has nothing to scroll.
             {"the up arrow at the first page", "click 6 40\nkey Down\nkey Enter", 1.0F, 2, 1},
             {"a click on the thumb", "click 7 40\nkey Down\nkey Enter", 1.0F, 1, 1},
         }) {
        fresh();
        mpull.reset();
        passes_ = 0;
        int32_t code = -1;
        const float value = run(c.steps, code);
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(code, 0) << c.what;
        EXPECT_EQ(passes_, c.passes) << c.what;
        // The list stays drawn (its kind is negative) as the program
        // supplied it last.
        EXPECT_EQ(cells(kRow, kCol, kWidth), " Zeile " + std::to_string(c.first) + "  ") << c.what;
    }
}

}  // namespace
