/*
 * Compares locale-independent number reading and formatting with what strtod and printf give in
 * the C locale. The same functions are then run under a locale with a decimal comma, where the
 * standard ones behave differently. Reading an integer from the front of a text is tested
 * separately, with its limits.
 */
#include "CommaDecimalLocale.h"
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace Quarvin;

TEST(NumberText, ReadsAsStrtodInTheCLocale)
{
    struct Case
    {
        const char* text;
        double value;
        std::size_t used;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The used count includes leading blanks: "  -1.25e2x" uses 2 + 7 = 9 characters. Reading
    // stops at the first character that does not fit, so "0,5" gives 0 after one character, and
    // "0xg" keeps just its 0.
    for (const Case& c : {Case{"0.5", 0.5, 3}, Case{"  -1.25e2x", -125., 9}, Case{"+3", 3., 2}, Case{".5", 0.5, 2},
                          Case{"1e999", inf, 5}, Case{"-1e999", -inf, 6}, Case{"1e-999", 0., 6}, Case{"inf", inf, 3},
                          Case{"abc", 0., 0}, Case{"", 0., 0}, Case{"+-1", 0., 0}, Case{"0,5", 0., 1},
                          Case{"0x10", 16., 4}, Case{"-0x1.8p1", -3., 8}, Case{"0xg", 0., 1}})
    {
        // Starting from 99 shows that the count is written even when nothing could be read.
        std::size_t used = 99;
        EXPECT_EQ(ReadDouble(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
        EXPECT_EQ(ReadDouble(c.text), std::strtod(c.text, nullptr)) << c.text;
    }
    EXPECT_TRUE(std::isnan(ReadDouble("nan")));
    EXPECT_EQ(ReadFloat("0.1"), 0.1f);
    EXPECT_EQ(ReadFloat("1e39"), std::numeric_limits<float>::infinity());
}

TEST(NumberText, FormatsAsPrintfInTheCLocale)
{
    // 1e300 printed with %f takes 301 digits, a point and 6 decimals, 308 characters in all.
    char expected[400];
    for (double v : {0.5, -0.0001234, 123456.789, 1e300, 0.1})
    {
        std::snprintf(expected, sizeof(expected), "%f", v);
        EXPECT_EQ(FormatFixed(v, 6), expected);
        std::snprintf(expected, sizeof(expected), "%.3f", v);
        EXPECT_EQ(FormatFixed(v, 3), expected);
        std::snprintf(expected, sizeof(expected), "%g", v);
        EXPECT_EQ(FormatGeneral(v), expected);
    }
}

TEST(NumberText, CommaDecimalLocaleChangesNothing)
{
    CommaDecimalLocale locale;
    SKIP_WITHOUT_COMMA_LOCALE(locale);
    // What the standard functions do under it, so this test shows the fault.
    ASSERT_EQ(std::strtod("0.5", nullptr), 0.);
    EXPECT_EQ(ReadDouble("0.5"), 0.5);
    EXPECT_EQ(ReadFloat("-2.75e1"), -27.5f);
    EXPECT_EQ(FormatFixed(0.5, 6), "0.500000");
    EXPECT_EQ(FormatGeneral(0.25), "0.25");
}

TEST(NumberText, LeadingIntegerReadsTheDigitsAfterBlanksAndSaturates)
{
    // Results stop at 2^40 in both directions, far inside int64_t, so twenty nines give
    // 1099511627776. Text without leading digits gives 0, the same as a real zero.
    const struct
    {
        const char* text;
        int64_t value;
    } cases[] = {{"42", 42},          {"  -7 apples", -7},        {"+3", 3},
                 {"\t\n12", 12},      {"x12", 0},                 {"", 0},
                 {"-", 0},            {"99999999999999999999", int64_t{1} << 40},
                 {"1.9", 1},          {"-99999999999999999999", -(int64_t{1} << 40)}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadLeadingInteger(c.text), c.value) << c.text;
}
