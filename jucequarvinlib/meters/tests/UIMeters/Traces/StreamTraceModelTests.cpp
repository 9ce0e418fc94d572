// The stream trace's maths: whole-column pulls, the history that keeps the
// newest samples, the value mapping, and the per-column envelope and line
// geometry, scrolled and interpolated.
#include "UIMeters/Traces/StreamTraceModel.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Meters;
namespace M = StreamTraceModel;

struct PullCase
{
    std::size_t available, length, width;
    std::size_t perColumn, columns, take;
};

class TracePulls : public ::testing::TestWithParam<PullCase>
{
};

TEST_P(TracePulls, TakeWholeColumnsOnly)
{
    const auto& c = GetParam();
    const TracePull pull = M::PlanPull(c.available, c.length, c.width);
    EXPECT_EQ(pull.samplesPerColumn, c.perColumn);
    EXPECT_EQ(pull.columns, c.columns);
    EXPECT_EQ(pull.take, c.take);
}

INSTANTIATE_TEST_SUITE_P(Cases, TracePulls,
                         ::testing::Values(
                             // 3 s at 48 kHz on 400 px: 360 a column, 280 samples wait.
                             PullCase{1000, 144000, 400, 360, 2, 720},
                             PullCase{359, 144000, 400, 360, 0, 0},
                             // Fewer samples than columns: each sample is a column.
                             PullCase{7, 300, 400, 0, 7, 7}, PullCase{5, 100, 0, 0, 0, 0}));

TEST(TraceHistory, StaysFullAndKeepsTheNewest)
{
    EXPECT_EQ(M::HistoryLength(3.0f, 48000.0f), 144000u);
    EXPECT_EQ(M::HistoryLength(3.0f, 0.0f), 0u);
    TraceHistory history;
    EXPECT_FALSE(history.Exists());
    history.Reset(4, 0.25f);
    const float two[] = {1.0f, 2.0f};
    history.Append(two, 2);
    EXPECT_EQ(history.Size(), 4u);
    EXPECT_EQ(history.At(0), 0.25f);
    EXPECT_EQ(history.At(2), 1.0f);
    EXPECT_EQ(history.At(3), 2.0f);
    const float six[] = {3, 4, 5, 6, 7, 8};
    history.Append(six, 6);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(history.At(i), 5.0f + float(i));
}

TEST(TraceHistory, IsFlatOnlyWhenEverySampleIsTheSame)
{
    TraceHistory history;
    EXPECT_FALSE(history.IsFlat());
    history.Reset(3, 0.0f);
    EXPECT_TRUE(history.IsFlat());
    const float one = 1.0f;
    history.Append(&one, 1);
    EXPECT_FALSE(history.IsFlat());
    history.Append(&one, 1);
    EXPECT_FALSE(history.IsFlat());
    history.Append(&one, 1);
    EXPECT_TRUE(history.IsFlat());
}

TEST(TraceMapping, UnipolarFromTheBottomBipolarAroundTheMiddle)
{
    const TraceMapping uni{false, 100.0f, 90.0f};
    EXPECT_FLOAT_EQ(uni.Y(0.6f), 54.0f);
    EXPECT_FLOAT_EQ(uni.Y(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(uni.Y(7.0f), 90.0f);
    const TraceMapping bi{true, 100.0f, 90.0f};
    EXPECT_FLOAT_EQ(bi.Y(0.2f), 0.2f * 45.0f + 50.0f);
    EXPECT_FLOAT_EQ(bi.Y(-1.0f), 5.0f);
}

TraceHistory Filled(const std::vector<float>& samples)
{
    TraceHistory history;
    history.Reset(samples.size(), 0.0f);
    history.Append(samples.data(), samples.size());
    return history;
}

TEST(TraceColumns, AudioEnvelopeIncludesZeroAndIsAtLeastTheLineThick)
{
    // Two columns of two samples: the first between 0.2 and 0.6, the second all negative.
    const auto history = Filled({0.2f, 0.6f, -0.5f, -0.1f});
    const TraceMapping mapping{false, 100.0f, 100.0f};
    std::vector<float> points;
    M::UpdateColumns(history, 2, 2, true, mapping, 3.0f, points);
    ASSERT_EQ(points.size(), 8u);
    // Top edge left to right, bottom edge right to left.
    EXPECT_FLOAT_EQ(points[1], 60.0f);
    EXPECT_FLOAT_EQ(points[7], 0.0f);  // column 0's bottom: min(lo, 0) = 0
    EXPECT_FLOAT_EQ(points[3], 0.0f);  // column 1's top: max(hi, 0) = 0
    EXPECT_FLOAT_EQ(points[5], -3.0f);  // and its envelope is still 3 thick
    EXPECT_FLOAT_EQ(points[4], 1.0f);
}

TEST(TraceColumns, BipolarValueLineTakesTheMiddleOfItsColumn)
{
    const auto history = Filled({-0.2f, 0.6f, 0.0f, 0.0f});
    const TraceMapping mapping{true, 100.0f, 80.0f};
    std::vector<float> points;
    M::UpdateColumns(history, 2, 2, false, mapping, 0.0f, points);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_FLOAT_EQ(points[1], 0.2f * 40.0f + 50.0f);
}

TEST(TraceColumns, ScrollingMovesOldColumnsAndComputesOnlyTheNew)
{
    std::vector<float> samples(8);
    std::iota(samples.begin(), samples.end(), 0.0f);
    auto history = Filled(samples);
    const TraceMapping mapping{false, 10.0f, 10.0f};
    std::vector<float> points;
    M::UpdateColumns(history, 4, 4, false, mapping, 0.0f, points);
    // A marker in column 3 moves to column 2 after a one-column scroll.
    points[7] = 42.0f;
    const float more[] = {0.5f, 0.5f};
    history.Append(more, 2);
    M::UpdateColumns(history, 4, 1, false, mapping, 0.0f, points);
    EXPECT_FLOAT_EQ(points[4], 2.0f);
    EXPECT_FLOAT_EQ(points[5], 42.0f);
    EXPECT_FLOAT_EQ(points[7], 5.0f);  // the newest column: (0.5 + 0.5) / 2 x 10
    EXPECT_FLOAT_EQ(points[6], 3.0f);
}

TEST(TraceColumns, FewerSamplesThanColumnsInterpolate)
{
    // 3 s at 100 Hz on 400 px: 300 samples, 0.75 a column; column 2 lies at 1.5.
    std::vector<float> samples(300, 0.0f);
    samples[0] = 0.0f;
    samples[1] = 0.4f;
    samples[2] = 0.8f;
    samples[3] = 1.2f;
    const auto history = Filled(samples);
    EXPECT_NEAR(M::Interpolate(history, 1.5f), 0.6f, 1e-5f);
    const TraceMapping mapping{false, 100.0f, 100.0f};
    std::vector<float> points;
    M::UpdateColumns(history, 400, 400, false, mapping, 0.0f, points);
    EXPECT_NEAR(points[5], 60.0f, 1e-3f);
    // Beyond the history the samples count as 0: the right edge falls towards 0.
    EXPECT_NEAR(M::Interpolate(history, 299.5f), 0.0f, 1e-6f);
}

}  // namespace
