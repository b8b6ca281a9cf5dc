#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "programs/staybar1/using.h"

namespace {

std::string filled(const std::string& line, float value, int32_t n = 66) {
    Text<80> t(line);
    using_(n, t, value);
    return t.trimmed();
}

TEST(NumberPicture, FillsTheFirstPictureWithADigitBeforeThePoint) {
    struct Case {
        std::string line;
        float value;
        std::string expected;
    };
    const Case cases[] = {
        {"x = ###.##", 3.14159F, "x =   3.14"},
        {"n = ##", 7.9F, "n =  7"},
        {"n = ##", -7.9F, "n = -7"},
        {"####.#", 0.5F, "   0.5"},
        {"####.#", -0.5F, "  -0.5"},
        {"#.##", -0.5F, "-.50"},       // no room for the zero
        {"##", 123.0F, "**"},
        {"##.#", 1e9F, "****"},
        {"##", 3e9F, "**"},           // past the integers: no conversion
        {"##", std::numeric_limits<float>::quiet_NaN(), "**"},
        {"a ## b ##", 12.0F, "a 12 b ##"},  // one picture a call
        {"kein Bild", 1.0F, "kein Bild"},
        {"#.#.#", 1.25F, "1.3.#"},    // the second "." ends the picture
        {"####.#", 12.34F, "  12.3"},
        {"#.##", 0.5F, "0.50"},
        {"##.##", -0.5F, "-0.50"},
        {"#.#", -0.5F, "-.5"},
        {"##", 2.9F, " 2"},           // truncated toward zero
        {"####.#", std::numeric_limits<float>::infinity(), "******"},
        {"D##", 7.0F, "D 7"},         // the drawings' labels
        {"Z##", 12.0F, "Z12"},
    };
    for (const Case& c : cases) EXPECT_EQ(filled(c.line, c.value), c.expected) << c.line << " " << c.value;
    // Only columns 1 to n are searched, and the picture ends at n.
    EXPECT_EQ(filled("abc ###", 5.0F, 4), "abc ###");
    EXPECT_EQ(filled("abc ###", 5.0F, 5), "abc 5##");
}

}  // namespace
