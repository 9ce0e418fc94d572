// The glide back to the reset value after a release: values and timings.
#include "Widgets/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Quarvin::JuceQuarvinLib;

// One glide with its expected course. Both vectors hold one entry per step, and the first interval
// is the wait between the release and the first step.
struct GlideCase
{
    const char* name;
    int durationMs;
    float from;
    float reset;
    std::vector<float> values;
    std::vector<int> intervals;  // before each step
};

class Glide : public ::testing::TestWithParam<GlideCase>
{
};

TEST_P(Glide, StepsAndIntervals)
{
    const auto& c = GetParam();
    const int count = SliderGlide::StepCount(c.durationMs);
    // Fatal on purpose: the loop below indexes c.values by the computed steps.
    ASSERT_EQ(count, static_cast<int>(c.values.size()));
    std::vector<float> values;
    std::vector<int> intervals{SliderGlide::FirstInterval(c.durationMs)};
    // "left" counts the steps still to come, the current one included. From 0 to 0.6 in three
    // steps, left = 3, 2, 1 gives 0.2, 0.4, 0.6.
    for (int left = count; left >= 1; --left)
    {
        values.push_back(SliderGlide::StepValue(left, count, c.from, c.reset));
        if (left >= 2)
            intervals.push_back(SliderGlide::NextInterval(c.durationMs, left));
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], c.values[i], 1e-6f) << i;
    EXPECT_EQ(intervals, c.intervals);
}

// 100 ms make ten steps and 30 ms three, while 5 ms still make one step, after 5 ms. The second
// step follows the first by 1 ms, the later ones by 10 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, Glide,
    ::testing::Values(GlideCase{"HundredMs",
                                100,
                                1.0f,
                                0.0f,
                                {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f},
                                {10, 1, 10, 10, 10, 10, 10, 10, 10, 10}},
                      GlideCase{"FiveMsIsOneStep", 5, 0.8f, 0.2f, {0.2f}, {5}},
                      GlideCase{"TowardsADefaultAbove", 30, 0.0f, 0.6f, {0.2f, 0.4f, 0.6f},
                                {10, 1, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlideStart, ZeroDurationHasNoSteps)
{
    EXPECT_EQ(SliderGlide::StepCount(0), 0);
    // Without steps there is no fraction to take, so the reset value itself comes back.
    EXPECT_EQ(SliderGlide::StepValue(1, 0, 0.3f, 0.7f), 0.7f);
}

}  // namespace
