// The rounding of the F, E and G forms against the routine the layouts used
// before, which takes the digits of the exact decimal value from snprintf
// (all of them, a double has at most 767 significant ones, where a carry is
// possible) and rounds half away from zero itself: slow, but plainly right.
#include "framework/files/layout.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Whether the printed digits 0.dig x 10^exp are the exact value of a (a short
// decimal such as 1.5 or 1800): with N the digits up to the last non-zero one,
// a == N x 10^k is checked with one fused multiply-add, which rounds once and
// so gives 0 only for an exact match (N below 2^53 and 10^|k| exact).
bool digits_are_exact(double a, const char* dig, int32_t nd, int32_t exp) {
    int32_t j = nd - 1;
    while (j > 0 && dig[j] == '0') --j;
    if (j + 1 > 15) return false;
    double n = 0;
    for (int32_t k = 0; k <= j; ++k) n = n * 10 + (dig[k] - '0');
    const int32_t k10 = exp - (j + 1);
    if (k10 < -22 || k10 > 22) return false;
    double p = 1;
    for (int32_t k = 0; k < (k10 < 0 ? -k10 : k10); ++k) p *= 10;
    return k10 < 0 ? std::fma(a, p, -n) == 0 : std::fma(n, p, -a) == 0;
}

// The rounding the layouts had before: the first 40 digits from snprintf, all
// of them where a carry is possible, rounded half away from zero here.
LayoutDecimal reference_decimal(double a, bool fixed, int32_t count) {
    LayoutDecimal r;
    if (a == 0) return r;
    char buf[800];
    int32_t prec = 40;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::snprintf(buf, sizeof buf, "%.*e", static_cast<int>(prec - 1), a);
        std::array<char, 800> dig{};
        int32_t nd = 0;
        const char* p = buf;
        dig[static_cast<std::size_t>(nd++)] = *p++;
        if (*p == '.') ++p;
        while (*p >= '0' && *p <= '9') dig[static_cast<std::size_t>(nd++)] = *p++;
        const int32_t exp = std::atoi(p + 1) + 1;  // p at 'e'
        const int64_t need = fixed ? static_cast<int64_t>(exp) + count : count;
        if (need < 0) return r;
        if (attempt == 0) {
            bool sure = false;
            for (int64_t k = need + 1; k < nd && !sure; ++k) sure = dig[static_cast<std::size_t>(k)] != '0';
            if (!sure) sure = digits_are_exact(a, dig.data(), nd, exp);
            if (!sure) {
                prec = 780;
                continue;
            }
        }
        auto digit = [&](int64_t k) { return k < nd ? dig[static_cast<std::size_t>(k)] : '0'; };
        r.digits.resize(static_cast<std::size_t>(need));
        for (int64_t k = 0; k < need; ++k) r.digits[static_cast<std::size_t>(k)] = digit(k);
        r.exp = exp;
        if (digit(need) >= '5') {
            int64_t k = need - 1;
            while (k >= 0 && r.digits[static_cast<std::size_t>(k)] == '9') r.digits[static_cast<std::size_t>(k--)] = '0';
            if (k >= 0) {
                ++r.digits[static_cast<std::size_t>(k)];
            } else {
                r.digits.insert(r.digits.begin(), '1');
                ++r.exp;
                if (!fixed) r.digits.pop_back();
            }
        }
        break;
    }
    return r;
}

// Equal digits, and the same exponent where there are digits.
::testing::AssertionResult same(double a, bool fixed, int32_t count) {
    const LayoutDecimal got = round_decimal(a, fixed, count);
    const LayoutDecimal want = reference_decimal(a, fixed, count);
    if (got.digits == want.digits && (want.zero() || got.exp == want.exp)) return ::testing::AssertionSuccess();
    char v[64];
    std::snprintf(v, sizeof v, "%.17g", a);
    return ::testing::AssertionFailure() << v << (fixed ? " to decimals " : " to digits ") << count << ": got ."
                                         << got.digits << "E" << got.exp << ", want ." << want.digits << "E"
                                         << want.exp;
}

TEST(DecimalRounding, EdgeValuesMatchTheExactRounding) {
    const double values[] = {
        0.25, 0.125, 0.375, 2.5, 0.5, 1.5, 9.5, 99.5, 999.5, 9999999.5, 0.0625, 1e22, 5e22, 2.5e21, 1.25e20,
        1.5e23, 9.9999995, 9.99999949999, 0.099999995, 0.099999999, 0.15, 0.15F, 0.35, 0.05, 0.005, 28.64789F,
        1.0 / 3, 2.0 / 3, 1e-5, 123456789.0, 1800.0, 12345.0, 999.5F, 3.0517578125e-05, 0.001,
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(), 4503599627370495.5, 9007199254740993.0, 18446744073709551616.0,
        1.2e38F, 7.0e-310, 0.000244140625, 1e308, 1e-308,
    };
    for (const double a : values) {
        for (int32_t count = 0; count <= 20; ++count) {
            EXPECT_TRUE(same(a, true, count));
            if (count > 0) {
                EXPECT_TRUE(same(a, false, count));
            }
        }
        EXPECT_TRUE(same(a, false, 400));
        EXPECT_TRUE(same(a, true, 1100));
    }
}

TEST(DecimalRounding, HalfwayValuesGoAwayFromZeroWhereToEvenWouldNot) {
    // Exact halves whose lower neighbour ends in an even digit: to even
    // would round them down.
    const struct {
        double a;
        bool fixed;
        int32_t count;
        const char* digits;
        int32_t exp;
    } cases[] = {
        {0.25, true, 1, "3", 0},      {0.125, true, 2, "13", 0},      {2.5, true, 0, "3", 1},
        {0.5, true, 0, "1", 1},       {0.0625, false, 3, "625", -1},  {0.0625, false, 2, "63", -1},
        {4.5, false, 1, "5", 1},      {2.5e21, false, 1, "3", 22},    {1.25e20, false, 2, "13", 21},
        {0.015625, true, 5, "1563", -1}, {0.5, false, 1, "5", 0},     {8.5, true, 0, "9", 1},
        {0.000244140625, false, 8, "24414063", -3}, {4503599627370494.5, true, 0, "4503599627370495", 16},
    };
    for (const auto& c : cases) {
        const LayoutDecimal r = round_decimal(c.a, c.fixed, c.count);
        EXPECT_EQ(r.digits, c.digits) << c.a << " " << c.count;
        EXPECT_EQ(r.exp, c.exp) << c.a << " " << c.count;
        EXPECT_TRUE(same(c.a, c.fixed, c.count));
    }
}

TEST(DecimalRounding, RandomValuesMatchTheExactRounding) {
    std::mt19937_64 rng(20261227);
    std::uniform_int_distribution<int32_t> fixed_count(0, 12), digits_count(1, 17);
    // Doubles from every bit pattern, floats widened (as the listings write
    // them), short decimals and exact halves (the awkward cases of rounding).
    std::uniform_int_distribution<int32_t> kind(0, 3), small_exp(-12, 12), halves(1, 30);
    std::uniform_int_distribution<int64_t> mantissa(1, 99999999);
    int32_t failures = 0;
    for (int32_t i = 0; i < 300000 && failures < 10; ++i) {
        double a = 0;
        switch (kind(rng)) {
            case 0: a = std::bit_cast<double>(rng() & 0x7FEFFFFFFFFFFFFFULL); break;
            case 1: a = static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(rng() & 0x7F7FFFFFU))); break;
            case 2: a = static_cast<double>(mantissa(rng)) * std::pow(10.0, small_exp(rng)); break;
            default: a = std::ldexp(static_cast<double>(mantissa(rng) | 1), -halves(rng)); break;
        }
        if (!std::isfinite(a) || a == 0) continue;
        const bool ok = same(a, true, fixed_count(rng)) && same(a, false, digits_count(rng));
        if (!ok) {
            ++failures;
            ADD_FAILURE() << same(a, true, fixed_count(rng)) << " / " << same(a, false, digits_count(rng));
        }
    }
    EXPECT_EQ(failures, 0);
}

// The forms over the rounding: the switch of G between F and E, the carry
// into a new digit, fields that overflow, zero and negative zero.
TEST(DecimalRounding, TheFormsOverTheRounding) {
    const struct {
        const char* fmt;
        double v;
        const char* expected;
    } cases[] = {
        {"(G15.7)", 9.99999951, "   10.00000    "},
        {"(G15.7)", 9.9999995, "   9.999999    "},  // the double lies just below the half
        {"(G15.7)", 9999999.4, "   9999999.    "},
        {"(G15.7)", 9999999.5, "   .1000000E+08"},
        {"(G15.7)", 0.0999999951, "   .1000000    "},
        {"(G15.7)", 0.099999995, "   .9999999E-01"},
        {"(G15.7)", 99999995.0, "   .1000000E+09"},
        {"(F4.1)", 9.96, "10.0"},
        {"(G15.7)", 0.0, "    .000000    "},
        {"(G15.7)", -0.0, "    .000000    "},
        {"(G15.7)", 1e-300, "   .1000000-299"},
        {"(G15.7)", 1.7976931348623157e308, "   .1797693+309"},
        {"(G15.7)", -2.5e-5, "  -.2500000E-04"},
        {"(G8.7)", 123.0, "********"},
        {"(F4.1)", 0.25, "  .3"},
        {"(F4.1)", -0.25, " -.3"},
        {"(F6.2)", -0.004, "   .00"},
        {"(F6.2)", -0.005, "  -.01"},
        {"(F3.0)", 0.5, " 1."},
        {"(F3.0)", 0.49, " 0."},
        {"(F5.2)", 99.995, "*****"},
        {"(F6.2)", 99.995, "100.00"},
        {"(E10.3)", 0.99955, "  .100E+01"},
        {"(E8.3)", 12345.0, ".123E+05"},
    };
    for (const auto& c : cases) {
        const std::vector<LayoutItem> items{c.v};
        const std::vector<std::string> lines = layout_write(Layout::parse(c.fmt), items);
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_EQ(lines[0], c.expected) << c.fmt << " of " << c.v;
    }
}

}  // namespace
