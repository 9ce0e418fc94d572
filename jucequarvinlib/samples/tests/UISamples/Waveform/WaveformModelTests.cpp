// Waveform reduction and fade-in as pure functions.
#include "UISamples/Waveform/WaveformModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Samples;

// Rises from 0 to just under 1, since the last value is (n - 1) / n; ten samples end at 0.9.
std::vector<float> Ramp(std::size_t n)
{
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = float(i) / float(n);
    return v;
}

struct ModeCase
{
    const char* name;
    std::size_t samples;
    double zoomStart, zoomEnd;
    int width;
    bool pointList;
};

class WaveformMode : public ::testing::TestWithParam<ModeCase>
{
};

// The output has two forms: a list of points while the window holds at most one sample per pixel,
// and a top and bottom per column above that. The column form has width - 1 entries.
TEST_P(WaveformMode, PointListUpToOneSamplePerPixel)
{
    const auto& c = GetParam();
    const auto data = Ramp(c.samples);
    SWaveformOutput out;
    ComputeWaveform(data.data(), data.size(), double(data.size()), c.zoomStart, c.zoomEnd, c.width, out);
    EXPECT_EQ(out.pointList, c.pointList);
    if (!c.pointList)
    {
        EXPECT_EQ(out.top.size(), std::size_t(c.width - 1));
    }
}

// The zoom bounds are fractions of the data. 0.25 to 0.3 of 1000 samples is 50 samples on 100
// pixels, which stays a point list, while 0 to 0.5 is 500 samples and must be reduced. The first
// two cases sit on either side of the limit.
INSTANTIATE_TEST_SUITE_P(Cases, WaveformMode,
                         ::testing::Values(ModeCase{"ExactlyWidth", 100, 0, 1, 100, true},
                                           ModeCase{"OneMore", 101, 0, 1, 100, false},
                                           ModeCase{"ZoomedIn", 1000, 0.25, 0.3, 100, true},
                                           ModeCase{"ZoomedOut", 1000, 0, 0.5, 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values are negated because y grows downwards, so the top holds minus the largest sample and the
// bottom minus the smallest.
TEST(WaveformReduction, ColumnsHoldNegatedClampedExtremes)
{
    // Four samples a column over two columns (width 3 gives two columns).
    std::vector<float> data = {0.5f, -2.0f, 0.1f, 0.2f, 3.0f, 0.0f, -0.3f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f};
    SWaveformOutput out;
    ComputeWaveform(data.data(), data.size(), double(data.size()), 0, 1, 3, out);
    ASSERT_FALSE(out.pointList);
    ASSERT_EQ(out.top.size(), 2u);
    // Column 0 covers [0, 4): smallest -2 clamps to -1, largest 0.5.
    EXPECT_FLOAT_EQ(out.bottom[0], 1.0f);
    // Column 1 starts one sample before its own four, at index 3, so that its range shares a
    // sample with column 0 and the drawn curve has no gap between them.
    EXPECT_FLOAT_EQ(out.top[0], -0.5f);
    // Column 1 covers [3, 8): largest 3 clamps to 1.
    EXPECT_FLOAT_EQ(out.top[1], -1.0f);
    EXPECT_FLOAT_EQ(out.bottom[1], 0.3f);
}

TEST(WaveformReduction, SineCrossesTheMiddleWhereItShould)
{
    // Two periods over 800 samples on 100 columns: zero crossings at 0, 200, 400, 600.
    std::vector<float> data(800);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = float(std::sin(2.0 * M_PI * double(i) / 400.0));
    SWaveformOutput out;
    ComputeWaveform(data.data(), data.size(), 800.0, 0, 1, 101, out);
    // At about eight samples a column, column 12 includes the peak at sample 100, column 37 the
    // trough at 300 and column 25 the crossing at 200.
    ASSERT_EQ(out.top.size(), 100u);
    // Column 12 holds the first peak (above the middle: negative y), column 37 the trough.
    EXPECT_LT(out.top[12], -0.99f);
    EXPECT_GT(out.bottom[37], 0.99f);
    // The column at the crossing spans both sides of the middle.
    EXPECT_LT(out.top[25], 0.0f);
    EXPECT_GT(out.bottom[25], 0.0f);
}

// The same output is filled three times, so points left over from an earlier call would show up as
// more than two. The line lies at 0 although the sample is 0.7.
TEST(WaveformReduction, OneFrameIsAFlatLineThatStaysTwoPoints)
{
    const float one = 0.7f;
    SWaveformOutput out;
    for (int i = 0; i < 3; ++i)
        ComputeWaveform(&one, 1, 1.0, 0, 1, 50, out);
    ASSERT_TRUE(out.pointList);
    ASSERT_EQ(out.points.size(), 2u);
    EXPECT_EQ(out.points[0], std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(out.points[1], std::make_pair(50.0f, 0.0f));
}

// Ten samples on 40 pixels lie 4 apart, which would put the last one at 36. It must lie beyond 40
// instead, so that the line doesn't stop short of the edge.
TEST(WaveformReduction, PointListReachesPastTheRightEdge)
{
    const auto data = Ramp(10);
    SWaveformOutput out;
    ComputeWaveform(data.data(), data.size(), 10.0, 0, 1, 40, out);
    ASSERT_TRUE(out.pointList);
    EXPECT_EQ(out.points.size(), 10u);
    EXPECT_FLOAT_EQ(out.points[1].first, 4.0f);
    EXPECT_GT(out.points.back().first, 40.0f);
}

TEST(WaveformReduction, DegenerateInputsEmptyTheOutput)
{
    const auto data = Ramp(10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SWaveformOutput out;
    ComputeWaveform(data.data(), data.size(), 10.0, 0, 1, 0, out);
    EXPECT_TRUE(out.IsEmpty());
    ComputeWaveform(nullptr, 0, 0.0, 0, 1, 100, out);
    EXPECT_TRUE(out.IsEmpty());
    ComputeWaveform(data.data(), data.size(), 10.0, nan, 1, 100, out);
    EXPECT_TRUE(out.IsEmpty());
    // A window past the end must not read beyond the samples.
    ComputeWaveform(data.data(), data.size(), 10.0, 5, 6, 100, out);
    ComputeWaveform(data.data(), data.size(), 10.0, -3, 5, 4, out);
}

TEST(WaveformFade, ElevenStepsFromZeroToOneWithASmallOvershoot)
{
    float progress = -0.1f;
    bool done = false;
    float peak = 0.0f;
    // An impossible start value, so the first check can pass only with what FadeStep returned.
    float alpha = -1.0f;
    int steps = 0;
    alpha = FadeStep(progress, done);
    EXPECT_NEAR(alpha, 0.0f, 1e-5f);
    ++steps;
    // The limit of 50 ends the loop even if done is never set.
    while (!done && steps < 50)
    {
        alpha = FadeStep(progress, done);
        peak = std::max(peak, alpha);
        ++steps;
    }
    EXPECT_EQ(steps, 11);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    // The alpha climbs slightly above 1 before it settles at exactly 1, so code that uses it has
    // to accept values over 1.
    EXPECT_NEAR(peak, 1.013f, 0.002f);
}

}  // namespace
