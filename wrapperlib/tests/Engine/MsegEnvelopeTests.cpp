// The demo engine's multi-segment envelope: levels along the bent segments,
// the sustain hold, the loop and what a host or preset may send.
#include "engine/src/MsegEnvelope.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
using Solvane::Engine::MsegShape;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Five points: (0, 0), (0.2, 1), (0.4, 0.5), (0.6, 0.5), (1, 0); straight.
struct Shape
{
    std::array<float, 16> pairs = {0.f, 0.f, 0.2f, 1.f, 0.4f, 0.5f, 0.6f, 0.5f, 1.f, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, 0.f};
    std::array<float, 7> curves = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    MsegShape Get(float sustain = 2.f, bool loop = false, float loopStart = 1.f)
    {
        MsegShape shape;
        shape.pairs = pairs.data();
        shape.curves = curves.data();
        shape.lastPoint = 4.f;
        shape.sustain = sustain;
        shape.loopStart = loopStart;
        shape.loop = loop;
        return shape;
    }
};

TEST(MsegEnvelope, LevelsFollowTheSegments)
{
    Shape s;
    const MsegShape shape = s.Get();
    EXPECT_NEAR(shape.At(0.1f), 0.5f, 1e-6f);
    EXPECT_NEAR(shape.At(0.3f), 0.75f, 1e-6f);
    EXPECT_NEAR(shape.At(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(shape.At(0.8f), 0.25f, 1e-6f);
    EXPECT_NEAR(shape.At(1.0f), 0.0f, 1e-6f);
    // A curve of 0 (bend -10) rises early; of 1 (bend +10) late.
    s.curves[0] = 0.f;
    EXPECT_GT(s.Get().At(0.1f), 0.95f);
    s.curves[0] = 1.f;
    EXPECT_LT(s.Get().At(0.1f), 0.05f);
}

TEST(MsegEnvelope, SustainHoldsUntilTheRelease)
{
    Shape s;
    const MsegShape shape = s.Get(2.f);
    float position = 0.f;
    for (int i = 0; i < 100; ++i)
        position = shape.Advance(position, 0.01f, false);
    EXPECT_FLOAT_EQ(position, 0.4f);
    position = shape.Advance(position, 0.3f, true);
    EXPECT_NEAR(position, 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(shape.Advance(position, 5.f, true), 1.f);
}

TEST(MsegEnvelope, LoopReturnsToItsFirstPointWhileHeld)
{
    Shape s;
    const MsegShape shape = s.Get(3.f, true, 1.f);  // loop from 0.2 to 0.6
    EXPECT_NEAR(shape.Advance(0.55f, 0.1f, false), 0.25f, 1e-6f);
    EXPECT_NEAR(shape.Advance(0.55f, 0.1f, true), 0.65f, 1e-6f);
}

TEST(MsegEnvelope, LocatesTheSegmentBeingPlayed)
{
    Shape s;
    const MsegShape shape = s.Get();
    int point = -1;
    float share = -1.f;
    shape.Locate(0.1f, point, share);
    EXPECT_EQ(point, 1);
    EXPECT_NEAR(share, 0.5f, 1e-6f);
    shape.Locate(0.45f, point, share);
    EXPECT_EQ(point, 3);
    EXPECT_NEAR(share, 0.25f, 1e-6f);
    // At the end the last segment is played through.
    shape.Locate(1.f, point, share);
    EXPECT_EQ(point, 4);
    EXPECT_FLOAT_EQ(share, 1.f);
}

TEST(MsegEnvelope, OutsideValuesStayWithinThePoints)
{
    Shape s;
    // Neither end sustains: 0 becomes the second point, the last the one before it.
    EXPECT_FLOAT_EQ(s.Get(0.f).Advance(0.f, 1.f, false), 0.2f);
    EXPECT_FLOAT_EQ(s.Get(7.f).Advance(0.f, 1.f, false), 0.6f);
    // Times that go back count as their predecessor's; NaN reads as 0.
    s.pairs[4] = 0.1f;
    s.pairs[3] = kNaN;
    const MsegShape shape = s.Get(kNaN, true, kNaN);
    EXPECT_FLOAT_EQ(shape.Time(2), 0.2f);
    EXPECT_TRUE(std::isfinite(shape.At(0.2f)));
    EXPECT_TRUE(std::isfinite(shape.Advance(0.9f, kNaN, false)));
}

}  // namespace
