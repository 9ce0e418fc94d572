// The demo engine's shaper: the response curve's maths, and a part whose
// curve is lowered comes out softer while the default curve changes nothing;
// a raised start lifts quiet sound but leaves silence silent.

#include "EngineLibrary.h"
#include "engine/src/Shaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using Solvane::Engine::Shaper;
using namespace Solvane::Engine;
namespace P = Quarvin::Processor;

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

// Near zero: silence and the faintest levels fade to 0; from -100 dB up the
// level is the curve's, whose start the views draw.
TEST(Shaper, SilenceStaysSilentAndTheCurveStartsAtItsStart)
{
    Shaper shaper;
    shaper.SetParameter(kShaperStart, 0.123f);
    const float knee = shaper.Curve(Shaper::kSilence);
    EXPECT_NEAR(knee, 0.123f, 1e-4f);
    struct Case
    {
        float in, out;
    } cases[] = {{0.f, 0.f},
                 {-0.f, 0.f},
                 {0.5f * Shaper::kSilence, 0.5f * knee},
                 {-0.5f * Shaper::kSilence, -0.5f * knee},
                 {Shaper::kSilence, knee},
                 {0.01f, shaper.Curve(0.01f)},
                 {-0.5f, -shaper.Curve(0.5f)}};
    for (const Case& c : cases)
    {
        float left = c.in, right = c.in;
        shaper.Apply(&left, &right, 1);
        EXPECT_NEAR(left, c.out, 1e-6f) << c.in;
        EXPECT_EQ(right, left) << c.in;
    }
}

// Through the part's processor: with no voice playing a raised start gives
// no offset, before a note and after it.
TEST(Shaper, APartWithARaisedStartIsSilentWhileNoVoicePlays)
{
    P::IProcessorFactory* factory = EngineTests::OpenFactory();
    ASSERT_NE(factory, nullptr);
    P::IProcessor_V2* processor = EngineTests::StartProcessor(*factory, 48000.f);
    ASSERT_NE(processor, nullptr);
    auto ids = EngineTests::ParameterIds(*processor);
    ASSERT_TRUE(ids.count("shape_start") && ids.count("all_sounds_off"));
    EXPECT_TRUE(processor->SetParameterValue(ids["shape_start"], 0.123f));
    EngineTests::StereoBlock block(256);
    const auto peak = [&] {
        EXPECT_TRUE(processor->Process(&block.mData));
        float most = 0.f;
        for (const std::vector<float>* channel : {&block.mLeft, &block.mRight})
            for (const float s : *channel)
                most = std::max(most, std::fabs(s));
        return most;
    };
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(peak(), 0.f) << "block " << b;

    P::SMidiEvent key;
    key.mBytes[0] = 0x90;
    key.mBytes[1] = 60;
    key.mBytes[2] = 100;
    block.mData.mMidiEvents = &key;
    block.mData.mMidiEventNumber = 1;
    EXPECT_GT(peak(), 0.01f);
    block.mData.mMidiEventNumber = 0;
    for (int b = 0; b < 20; ++b)
        peak();
    processor->SetParameterValue(ids["all_sounds_off"], 1.f);
    processor->SetParameterValue(ids["all_sounds_off"], 0.f);
    float last = 1.f;
    for (int b = 0; b < 40; ++b)
        last = peak();
    EXPECT_EQ(last, 0.f);
    processor->Release();
    factory->Release();
}

}  // namespace
