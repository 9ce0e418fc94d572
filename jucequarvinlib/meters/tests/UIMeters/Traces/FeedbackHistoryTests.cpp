// The compressed history of a feedback trace.
#include "UIMeters/Traces/FeedbackHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace
{
using Quarvin::JuceQuarvinLib::Meters::FeedbackHistory;

// Appends blocks of samples to a FeedbackHistory and reads back its segments, each with a length
// in samples and a value, behind a start point of length 0. The lengths must add up to the number
// of samples kept, which SetCapacity bounds; the helper sums them so that tests can compare the
// two. Append also reports whether the picture has changed, so its results depend on the blocks
// that came before.
float SumOfLengths(const FeedbackHistory& history)
{
    float sum = 0.0f;
    for (const auto& segment : history.GetSegments())
        sum += segment.length;
    return sum;
}

TEST(FeedbackHistory, FirstUpdateMakesTheStartPointAndASegment)
{
    FeedbackHistory history;
    history.SetCapacity(100);
    // One sample yields two entries with the same value, because a segment needs a point to start
    // from.
    const float first = 0.3f;
    EXPECT_TRUE(history.Append(&first, 1));
    ASSERT_EQ(history.GetSegments().size(), 2u);
    EXPECT_EQ(history.GetSegments()[0].length, 0.0f);
    EXPECT_EQ(history.GetSegments()[0].value, 0.3f);
    EXPECT_EQ(history.GetSegments()[1].length, 1.0f);
    EXPECT_EQ(history.GetSegments()[1].value, 0.3f);
    // Equal samples then extend that segment.
    const std::vector<float> more{0.3f, 0.3f};
    history.Append(more.data(), more.size());
    EXPECT_EQ(history.GetTotal(), 3u);
    EXPECT_EQ(history.GetSegments().size(), 2u);
    EXPECT_EQ(SumOfLengths(history), 3.0f);
}

TEST(FeedbackHistory, ConstantStreamMakesSegmentsOfEightAndStopsRepainting)
{
    FeedbackHistory history;
    history.SetCapacity(64);
    const std::vector<float> block(32, 0.5f);
    EXPECT_TRUE(history.Append(block.data(), block.size()));
    // Behind the start point: 1, then runs of at most 8.
    for (std::size_t i = 1; i < history.GetSegments().size(); ++i)
        EXPECT_LE(history.GetSegments()[i].length, 8.0f);
    EXPECT_TRUE(history.Append(block.data(), block.size()));  // first time full and flat
    EXPECT_EQ(history.GetTotal(), 64u);
    EXPECT_FLOAT_EQ(SumOfLengths(history), 64.0f);
    // The history is full of one value, so another block of it shifts the picture without changing
    // it and Append returns false. The block that first filled the history still returned true.
    EXPECT_FALSE(history.Append(block.data(), block.size()));
    EXPECT_FALSE(history.Append(block.data(), block.size()));
    const std::vector<float> other(32, 0.25f);
    // A different value brings changes back, so the result turns true again.
    EXPECT_TRUE(history.Append(other.data(), other.size()));
}

TEST(FeedbackHistory, SlopeTestOpensOrExtendsSegments)
{
    FeedbackHistory history;
    history.SetCapacity(100);
    const float start[] = {0.5f, 0.5f};  // start point, then a segment opened with slope 0
    history.Append(start, 2);
    const std::size_t before = history.GetSegments().size();
    // 0.0005 away from the flat line is close enough to lengthen the open segment; the jump to 0.6
    // further down is not and starts a new one.
    const float close = 0.5005f;
    history.Append(&close, 1);
    EXPECT_EQ(history.GetSegments().size(), before);
    const float far = 0.6f;
    history.Append(&far, 1);
    EXPECT_EQ(history.GetSegments().size(), before + 1);
}

TEST(FeedbackHistory, RampIsCompressedAndTrimmedAtTheFront)
{
    FeedbackHistory history;
    history.SetCapacity(40);
    std::vector<float> ramp(30);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.01f * static_cast<float>(i);
    history.Append(ramp.data(), ramp.size());
    // 30 samples on a straight line fit in a few segments because the slope between neighbours
    // stays the same.
    EXPECT_LT(history.GetSegments().size(), 10u);
    history.Append(ramp.data(), ramp.size());
    EXPECT_EQ(history.GetTotal(), 40u);
    EXPECT_NEAR(SumOfLengths(history), 40.0f, 1e-4f);
    // The cut start point lies on the ramp: 20 samples of the first ramp were dropped.
    EXPECT_NEAR(history.GetSegments().front().value, 0.2f, 0.011f);
    EXPECT_EQ(history.GetSegments().front().length, 0.0f);
}

TEST(FeedbackHistory, OversizedUpdateKeepsOnlyTheNewest)
{
    FeedbackHistory history;
    history.SetCapacity(16);
    std::vector<float> samples(50);
    std::iota(samples.begin(), samples.end(), 0.0f);
    history.Append(samples.data(), samples.size());
    EXPECT_EQ(history.GetTotal(), 16u);
    EXPECT_FLOAT_EQ(SumOfLengths(history), 16.0f);
    // Of the samples 0 to 49 the last 16 stay, so the start point is 50 - 16 = 34.
    EXPECT_EQ(history.GetSegments().front().value, 34.0f);
    EXPECT_EQ(history.GetSegments().back().value, 49.0f);
}

TEST(FeedbackHistory, ZeroCapacityKeepsNothing)
{
    // No capacity is set here, so the test covers the default of a new history, which drops what
    // it is given.
    FeedbackHistory history;
    const float x = 1.0f;
    EXPECT_FALSE(history.Append(&x, 1));
    EXPECT_EQ(history.GetTotal(), 0u);
    EXPECT_TRUE(history.GetSegments().empty());
}

TEST(FeedbackHistory, DecodesFloatsAndBytes)
{
    // Five bytes make five values when read as bytes, scaled so that 255 becomes 1, but just one
    // float of four bytes with one byte left over.
    const std::vector<uint8_t> bytes{0, 255, 128, 7, 9};
    const auto asBytes = FeedbackHistory::DecodeBytes(bytes);
    ASSERT_EQ(asBytes.size(), 5u);
    EXPECT_EQ(asBytes[0], 0.0f);
    EXPECT_NEAR(asBytes[1], 1.0f, 1e-6f);
    // Trailing bytes beyond whole floats are ignored.
    EXPECT_EQ(FeedbackHistory::DecodeFloats(bytes).size(), 1u);
}

}  // namespace
