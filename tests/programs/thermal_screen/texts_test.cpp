// The texts of the condensation screen and of the thermal messages as the
// build makes them: masks 70 to 73 of KLNMAS.MSK and the help files of the
// stem "kalosn".
#include <set>
#include <string>

#include "framework/files/layout.h"
#include "screen_fixture.h"

namespace thermal_screen_test {
namespace {

class TextsTest : public ThermalScreenTest {
protected:
    // Fills every cell of rows 1 to 24 with a marker, so that a mask's
    // texts show where they wrote.
    static void mark_screen() {
        for (int32_t row = 1; row <= 24; ++row) Fnw(1, row, 80, std::string(80, '#'));
    }
    void read(int32_t n) {
        ASSERT_EQ(rdmsk(Text<12>("KLNMAS.MSK"), n), rdmsk_ok) << "mask " << n;
    }
    static std::string line(int32_t i) { return std::string(text_trim_right(msktxt(i).view())); }
};

// The index record of a help entry: its window.
struct Window {
    int32_t first = 0, last = 0, col = 0, row = 0, width = 0, height = 0;
};
Window help_window(int32_t entry) {
    const std::string index = testfiles::slurp(fs::path(kHelpStem.string() + ".num"));
    Window w;
    const std::size_t at = static_cast<std::size_t>(entry - 1) * 28;
    if (at + 28 > index.size()) return w;
    const std::string rec = index.substr(at, 28);
    EXPECT_EQ(fmt_read("(2I4)", rec.substr(0, 8), w.first, w.last), 0) << entry;
    EXPECT_EQ(fmt_read("(4I2)", rec.substr(20, 8), w.col, w.row, w.width, w.height), 0) << entry;
    return w;
}

TEST_F(TextsTest, EveryThermalMessageHasAWindowOnTheScreenThatLeavesItsNeighboursFree) {
    const std::set<int32_t> climate = {3, 156, 157, 158, 161};
    const int32_t rules[] = {6, 14, 59, 72, 81, 82, 92, 98, 104, 106, 112, 113, 124, 136, 148, 162, 166};
    std::set<int32_t> all(climate);
    all.insert(163);
    all.insert(std::begin(rules), std::end(rules));
    for (const int32_t n : all) {
        const Window w = help_window(n);
        const std::string what = "message -" + std::to_string(n);
        ASSERT_GE(w.first, 1) << what;
        EXPECT_GE(w.last, w.first) << what;
        EXPECT_EQ(w.height, w.last - w.first + 1) << what << ": every line shown";
        EXPECT_GE(w.row, 1) << what;
        EXPECT_LE(w.row + w.height - 1, 24) << what;
        EXPECT_GE(w.col, 1) << what;
        EXPECT_LE(w.width, 78) << what;
        EXPECT_LE(w.col + w.width - 1, 80) << what;
        const int32_t bottom = w.row + w.height - 1;
        if (climate.count(n) != 0) {
            // The climate fields on rows 11 to 13 and 18 to 20 stay visible.
            for (const int32_t field_row : {11, 12, 13, 18, 19, 20}) {
                EXPECT_FALSE(w.row <= field_row && field_row <= bottom) << what << " covers row " << field_row;
            }
        } else if (n == 163) {
            EXPECT_GE(w.row, 4) << what;
            EXPECT_LE(bottom, 21) << what;
            EXPECT_GE(w.col, 3) << what;
            EXPECT_LE(w.col + w.width - 1, 77) << what;
        } else {
            EXPECT_LE(bottom, 21) << what << ": row 22 is the text's";
        }
    }
}

// Line k (1-based) of a help entry as the text file holds it (DOS code page).
std::string help_line(const Window& w, int32_t k) {
    const std::string text = testfiles::slurp(fs::path(kHelpStem.string() + ".hlp"));
    const std::size_t at = static_cast<std::size_t>(w.first + k - 2) * 78;
    return at + 78 <= text.size() ? text.substr(at, 78) : std::string();
}

// The messages and field helps of the component input: each is described,
// shows all its lines in a window on the screen; a yes/no question lies in
// its box above the button row, and the store confirmation leaves the
// cells blank where the component name is written.
TEST_F(TextsTest, EveryComponentInputTextIsDescribedAndLeavesRoomForWhatIsWrittenIntoIt) {
    const int32_t entries[] = {1,   2,   3,   4,   6,   7,   9,   12,  14,  15,  16,  17,  18,  19,  20,  21,
                               24,  31,  36,  37,  38,  39,  40,  41,  44,  45,  50,  52,  56,  57,  58,  59,
                               60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  76,
                               77,  81,  82,  92,  94,  95,  96,  97,  98,  103, 104, 106, 107, 108, 111, 112,
                               113, 114, 115, 116, 117, 118, 119, 120, 123, 124, 136, 137, 140, 141, 142, 143,
                               144, 146, 147, 148, 149, 155, 157, 159, 160, 162, 164, 166};
    for (const int32_t n : entries) {
        const Window w = help_window(n);
        const std::string what = "entry -" + std::to_string(n);
        ASSERT_GE(w.first, 1) << what;
        EXPECT_EQ(w.height, w.last - w.first + 1) << what << ": every line shown";
        EXPECT_GE(w.row, 1) << what;
        EXPECT_LE(w.row + w.height - 1, 24) << what;
        EXPECT_GE(w.col, 1) << what;
        EXPECT_LE(w.col + w.width - 1, 80) << what;
        for (int32_t k = 1; k <= w.height; ++k) {
            const std::string line = help_line(w, k);
            const std::size_t end = line.find_last_not_of(' ');
            EXPECT_TRUE(end != std::string::npos && end < static_cast<std::size_t>(w.width)) << what << " line " << k;
        }
    }
    struct Box {
        int32_t entry, top, left, width;
    };
    for (const Box& b : {Box{36, 15, 17, 45}, Box{66, 15, 12, 56}, Box{115, 15, 13, 54}, Box{147, 15, 7, 66}}) {
        const Window w = help_window(b.entry);
        const std::string what = "question -" + std::to_string(b.entry);
        EXPECT_GT(w.row, b.top) << what;
        EXPECT_LT(w.row + w.height - 1, b.top + 3) << what << ": the buttons' row";
        EXPECT_GT(w.col, b.left) << what;
        EXPECT_LT(w.col + w.width - 1, b.left + b.width - 1) << what;
    }
    // The stored component's name: row 22, columns 24 to 46.
    const Window w = help_window(67);
    ASSERT_LE(w.row, 22);
    ASSERT_GE(w.row + w.height - 1, 22);
    ASSERT_LE(w.col, 23);
    ASSERT_GE(w.col + w.width - 1, 46);
    const std::string line = help_line(w, 22 - w.row + 1);
    EXPECT_EQ(line.substr(static_cast<std::size_t>(24 - w.col), 23), std::string(23, ' ')) << line;
    EXPECT_NE(line.substr(0, static_cast<std::size_t>(24 - w.col)).find_first_not_of(' '), std::string::npos) << line;
}

TEST_F(TextsTest, TheGroundLeavesTheFrameAndTheButtonRowAlone) {
    mark_screen();
    read(70);
    for (int32_t col = 1; col <= 80; ++col) {
        EXPECT_EQ(cells(3, col, 1), "#") << "row 3, column " << col;
        EXPECT_EQ(cells(22, col, 1), "#") << "row 22, column " << col;
    }
    // Rows 1, 2, 23 and 24 and the inside of the frame are ground.
    for (const int32_t row : {1, 2, 23, 24, 5, 15, 20}) EXPECT_EQ(cells(row, 4, 70), std::string(70, ' ')) << row;
    expect_nothing_missing();
}

TEST_F(TextsTest, TheLabelsLeaveTheFieldsOptionsAndRowsFourAndTwentyTwoFree) {
    mark_screen();
    read(73);
    const auto free = [](int32_t row, int32_t from, int32_t to) {
        EXPECT_EQ(cells(row, from, to - from + 1), std::string(static_cast<std::size_t>(to - from + 1), '#'))
            << "row " << row << ", columns " << from << " to " << to;
    };
    for (const int32_t row : {11, 12, 18, 19}) {
        free(row, 26, 30);
        free(row, 63, 67);
    }
    free(13, 26, 29);
    free(20, 26, 29);
    free(6, 11, 36);
    free(6, 45, 70);
    free(13, 45, 70);
    free(4, 1, 80);
    free(22, 1, 80);
    // And labels there are: the periods and a field's.
    EXPECT_NE(shown(10, 1, 80).find("Tauperiode"), std::string::npos);
    EXPECT_NE(shown(17, 1, 80).find("Verdunstungsperiode"), std::string::npos);
    EXPECT_NE(shown(11, 5, 21).find("Lufttemperatur au\xC3\x9F" "en"), std::string::npos);
    expect_nothing_missing();
}

TEST_F(TextsTest, TheScreenTextsFitTheirButtonsAndHaveDifferentHotKeys) {
    read(71);
    ASSERT_EQ(mskpar(3), 8);
    // The title leaves columns 38 to 40 for a blank and the component number.
    EXPECT_LE(line(1).size(), 37u);
    EXPECT_FALSE(line(1).empty());
    struct Button {
        int32_t line, cells, hot;
    };
    const Button buttons[] = {{2, 17, 2}, {3, 18, 2}, {4, 18, 2}, {5, 14, 2}, {6, 26, 2}, {7, 26, 3}, {8, 26, 13}};
    std::set<char> letters;
    for (const Button& b : buttons) {
        const std::string text = line(b.line);
        EXPECT_LE(text.size(), static_cast<std::size_t>(b.cells)) << "line " << b.line;
        ASSERT_GE(text.size(), static_cast<std::size_t>(b.hot)) << "line " << b.line;
        char hot = text[static_cast<std::size_t>(b.hot - 1)];
        if (hot >= 'a' && hot <= 'z') hot = static_cast<char>(hot - 'a' + 'A');
        EXPECT_TRUE(hot >= 'A' && hot <= 'Z') << "line " << b.line << ": " << text;
        EXPECT_TRUE(letters.insert(hot).second) << "line " << b.line << ": hot key " << hot << " twice";
    }
    expect_nothing_missing();
}

TEST_F(TextsTest, TheResultLinesLeaveTheirValueColumnsBlank) {
    read(72);
    ASSERT_GE(mskpar(3), 21);
    for (int32_t i = 1; i <= 21; ++i) {
        const Text<80> t = msktxt(i);
        if (i == 16 || i == 17) continue;
        EXPECT_FALSE(t.blank()) << "line " << i;
        const bool verdict = i == 9 || i == 10 || i == 11 || i == 13 || i == 14 || i == 15 || i == 21;
        EXPECT_LE(t.len_trim(), verdict ? 68u : 73u) << "line " << i;
        if (i == 11) {
            EXPECT_EQ(t.slice(17, 22), "      ");
        } else if (!verdict && i != 12 && i != 18) {
            EXPECT_EQ(t.slice(26, 31), "      ") << "line " << i;
            EXPECT_EQ(t.slice(62, 67), "      ") << "line " << i;
        }
    }
    expect_nothing_missing();
}

}  // namespace
}  // namespace thermal_screen_test
