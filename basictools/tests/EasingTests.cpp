/*
 * Checks the easing curves by shared properties first and by single values second. The
 * parameterized suites run over the enum's integer values, so a new curve below kEasingCount joins
 * the endpoint and name checks by itself, while the mirror and midpoint lists need a manual entry.
 */
#include "math/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Quarvin::Easing;

namespace
{

// GoogleTest wants these suffixes unique and made of letters, digits or underscores, so the names
// from EasingName have to meet that as well.
std::string CurveName(const ::testing::TestParamInfo<int32_t>& info)
{
    return std::string(EasingName(static_cast<EasingType>(info.param)));
}

class EveryCurve : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(EveryCurve, StartsAtZeroEndsAtOneAndReadsBackByName)
{
    const auto type = static_cast<EasingType>(GetParam());
    EXPECT_NEAR(Ease(type, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Ease(type, 1.0f), 1.0f, 1e-6f);
    EXPECT_EQ(EasingTypeFromString(EasingName(type)), type);
}

// Range leaves out its end value, so the last type tested is kEasingCount - 1.
INSTANTIATE_TEST_SUITE_P(Easing, EveryCurve, ::testing::Range(0, kEasingCount), CurveName);

// Each ease-out curve mirrors its ease-in curve.
class InOutPair : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(InOutPair, OutIsOneMinusInOfOneMinusT)
{
    const auto in = static_cast<EasingType>(GetParam());
    // Relies on each listed ease-in value being followed directly by its ease-out partner;
    // reordering the enum would compare unrelated curves.
    const auto out = static_cast<EasingType>(GetParam() + 1);
    for (int i = 0; i <= 40; ++i)
    {
        const float t = static_cast<float>(i) / 40.0f;
        EXPECT_NEAR(Ease(out, t), 1.0f - Ease(in, 1.0f - t), 2e-5f) << "t=" << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Easing, InOutPair,
                         ::testing::Values(InQuad, InCubic, InQuart, InQuint, SineEaseIn, CircularEaseIn,
                                           ExponentialEaseIn, ElasticEaseIn, BackEaseIn, BounceEaseIn),
                         CurveName);

TEST(Easing, InOutCurvesMeetAtHalf)
{
    for (EasingType type : {InOutQuad, InOutCubic, InOutQuart, InOutQuint, SineEaseInOut, CircularEaseInOut,
                            ExponentialEaseInOut, ElasticEaseInOut, BackEaseInOut, BounceEaseInOut})
        EXPECT_NEAR(Ease(type, 0.5f), 0.5f, 1e-6f) << EasingName(type);
}

struct Point
{
    EasingType type;
    float t;
    float expected;
};

TEST(Easing, KnownValuesOvershootsAndExtrapolation)
{
    // Some rows mirror each other: ElasticEaseOut gives 1.2265 at 0.1 and ElasticEaseIn -0.2265 at
    // 0.9, which add up to 1. The last two rows lie outside 0..1 and show that input is not
    // clamped: InQuad at 2 is 4.
    const Point points[] = {
        {BounceEaseOut, 0.4f, 0.892f},      {BounceEaseOut, 0.5f, 0.71875f},  {BounceEaseOut, 0.9f, 1.0f},
        {ElasticEaseOut, 0.1f, 1.2265f},    {ElasticEaseIn, 0.9f, -0.2265f},  {BackEaseInOut, 0.25f, -0.1875f},
        {BackEaseInOut, 0.75f, 1.1875f},    {BackEaseOut, 0.75f, 1.0138f},    {InQuad, 2.0f, 4.0f},
        {InOutQuad, -1.0f, 2.0f},
    };
    for (const auto& p : points)
        EXPECT_NEAR(Ease(p.type, p.t), p.expected, 5e-4f) << EasingName(p.type) << " at " << p.t;
    EXPECT_TRUE(std::isnan(Ease(CircularEaseIn, 1.5f)));
    // The sign bit is tested because -0.0 and 0.0 compare equal.
    EXPECT_TRUE(std::signbit(Ease(ExponentialEaseIn, -0.0f)));
}

TEST(Easing, UnknownNamesAndTypesAreLinear)
{
    // Lookup is exact: other case, a trailing space or part of a name falls back to Linear.
    for (const char* name : {"linear", "Linear ", "", "bounce"})
        EXPECT_EQ(EasingTypeFromString(name), Linear) << '"' << name << '"';
    EXPECT_EQ(EasingTypeFromString("BounceEaseInOut"), BounceEaseInOut);
    EXPECT_EQ(Ease(static_cast<EasingType>(31), 0.3f), 0.3f);
    EXPECT_EQ(Ease(static_cast<EasingType>(-1), 0.3f), 0.3f);
}

}  // namespace
