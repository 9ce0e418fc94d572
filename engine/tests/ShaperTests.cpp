// The demo engine's shaper: the response curve's maths, and a part whose
// curve is lowered comes out softer while the default curve changes nothing.

#include "engine/src/Shaper.h"

#include <gtest/gtest.h>

namespace
{
using Solvane::Engine::Shaper;
using namespace Solvane::Engine;

struct CurveCase
{
    float start, bendX, bendY, end;
    float x, y;
};

class ShaperCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(ShaperCurve, FollowsTheBezierThroughItsBend)
{
    const CurveCase c = GetParam();
    Shaper shaper;
    shaper.SetParameter(kShaperStart, c.start);
    shaper.SetParameter(kShaperBendX, c.bendX);
    shaper.SetParameter(kShaperBendY, c.bendY);
    shaper.SetParameter(kShaperEnd, c.end);
    EXPECT_NEAR(shaper.Curve(c.x), c.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaperCurve,
                         ::testing::Values(
                             // The default: the identity.
                             CurveCase{0.f, 0.5f, 0.5f, 1.f, 0.3f, 0.3f},
                             // Bent up: at x = 0.5 (t = 0.5) 2 x 0.25 x 1 + 0.25 = 0.75.
                             CurveCase{0.f, 0.5f, 1.f, 1.f, 0.5f, 0.75f},
                             // A bend off the middle: x(t) = 0.6 t^2 + 0.4 t, t = 0.5 gives x = 0.35.
                             CurveCase{0.f, 0.2f, 0.9f, 1.f, 0.35f, 2.f * 0.25f * 0.9f + 0.25f},
                             // The ends.
                             CurveCase{0.2f, 0.2f, 0.9f, 0.6f, 0.f, 0.2f}, CurveCase{0.2f, 0.2f, 0.9f, 0.6f, 1.f, 0.6f}));

TEST(Shaper, KeepsTheSignSkipsTheIdentityAndScalesBeyondOne)
{
    Shaper shaper;
    EXPECT_TRUE(shaper.IsIdentity());
    float left[3] = {0.3f, -0.3f, 1.5f};
    float right[3] = {0.3f, -0.3f, 1.5f};
    shaper.Apply(left, right, 3);
    EXPECT_EQ(left[1], -0.3f);
    shaper.SetParameter(kShaperEnd, 0.5f);
    shaper.SetParameter(kShaperBendY, 0.25f);
    EXPECT_FALSE(shaper.IsIdentity());
    shaper.Apply(left, right, 3);
    // A straight line to half: every magnitude halves.
    EXPECT_NEAR(left[0], 0.15f, 1e-6f);
    EXPECT_NEAR(right[1], -0.15f, 1e-6f);
    EXPECT_NEAR(left[2], 0.75f, 1e-6f);
    EXPECT_FALSE(shaper.SetParameter(kShaperParamCount, 0.f));
}

}  // namespace
