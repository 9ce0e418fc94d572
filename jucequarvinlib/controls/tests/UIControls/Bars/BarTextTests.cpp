/*
 * Checks the text and the filled stretch of a bar as plain calculations, with no widget or real
 * clock. Each table row builds a prefix from its status, hands it with the value to the percent
 * text and compares the whole string. The span tests pass in a progress, a width and a clock in
 * microseconds, so the busy sweep can be checked at chosen moments.
 */
#include "UIControls/Bars/BarText.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace Quarvin::JuceQuarvinLib;

struct PercentCase
{
    const char* name;
    double value;
    bool concatenate;
    const char* status;
    const char* expected;
};

class BarPercent : public ::testing::TestWithParam<PercentCase>
{
};

TEST_P(BarPercent, TextOfTheValue)
{
    const auto& c = GetParam();
    EXPECT_EQ(BarText::PercentText(c.value, BarText::PercentPrefix(c.concatenate, c.status)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BarPercent,
    ::testing::Values(PercentCase{"Half", 0.5, false, "Loading", "50%"},
                      PercentCase{"HalfWithStatus", 0.5, true, "Loading", "Loading: 50%"},
                      PercentCase{"RoundsDownToZero", 0.004, false, "", "0%"},
                      PercentCase{"RoundsUpToHundred", 0.996, false, "", "100%"},
                      PercentCase{"EndsIncluded", 1.0, false, "", "100%"},
                      PercentCase{"BusyShowsPrefixOnly", -1.0, true, "Scanning", "Scanning: "},
                      PercentCase{"NaNIsBusy", std::numeric_limits<double>::quiet_NaN(), false, "", ""},
                      PercentCase{"HugeIsBusy", 1.0e300, false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarSpan, ProgressFillsFromTheLeft)
{
    const auto span = BarText::FilledSpan(0.5, 200.0f, 123456789);
    EXPECT_FLOAT_EQ(span.start, 0.0f);
    EXPECT_FLOAT_EQ(span.end, 100.0f);
}

TEST(BarSpan, BusyBlockSweepsEveryTwoSeconds)
{
    // t = ms within the 2 s period x 0.0007.
    auto span = BarText::FilledSpan(-1.0, 100.0f, 0);
    EXPECT_FLOAT_EQ(span.start, 0.0f);
    EXPECT_FLOAT_EQ(span.end, 0.0f);
    span = BarText::FilledSpan(-1.0, 100.0f, 1000000);  // t = 0.7
    EXPECT_NEAR(span.start, 30.0f, 1e-3);
    EXPECT_NEAR(span.end, 70.0f, 1e-3);
    // A value above 1 is busy too. 3999 ms is 1999 ms into the second period; the trailing edge
    // runs 0.4 of the width behind, at 99.93, and the leading edge is cut at 100.
    span = BarText::FilledSpan(2.0, 100.0f, 3999000);  // next period, t = 1.3993
    EXPECT_NEAR(span.start, 99.93f, 1e-2);
    EXPECT_FLOAT_EQ(span.end, 100.0f);
    // A clock before the epoch still sweeps within the bar.
    span = BarText::FilledSpan(-1.0, 100.0f, -1000000);
    // -1000 ms wraps to 1000 ms in the period, giving t = 0.7 again.
    EXPECT_NEAR(span.start, 30.0f, 1e-3);
}

}  // namespace
