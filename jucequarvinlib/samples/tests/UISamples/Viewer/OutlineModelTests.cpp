// Outlines of a channel as pure functions.
#include "UISamples/Viewer/OutlineModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Samples;

// The drawing height is nine tenths of the full height. A height of 100 therefore leaves 90 for
// the curve, a half range of 45 around the centre at 50, and the tests below compute their
// expected positions from these two numbers.
SOutlineArea Area(float width, float height, float scale = 1.0f)
{
    SOutlineArea area;
    area.drawingWidth = width;
    area.height = height;
    area.drawingHeight = height * 0.9f;
    area.globalScale = scale;
    return area;
}

// The outline is one closed path. The first 100 points run along the columns from left to right
// and the next 100 come back from right to left, so the second point of column c has index 199 -
// c, and column 1 owns points 1 and 198.
TEST(SampleOutline, TenFramesPerColumnTakeTheirExtremes)
{
    std::vector<float> data(1000, 0.0f);
    data[15] = 0.5f;   // column 1
    data[16] = -0.25f; // column 1
    const auto outline = ComputeOutline(data.data(), data.size(), 0, 1, Area(100, 100));
    ASSERT_EQ(outline.size(), 200u);
    // half 45, centre 50: the top of column 1 at 0.5 x 45 + 50, its bottom (point 198) at -0.25.
    EXPECT_FLOAT_EQ(outline[1].first, 1.0f);
    EXPECT_FLOAT_EQ(outline[1].second, 72.5f);
    EXPECT_FLOAT_EQ(outline[198].first, 1.0f);
    EXPECT_FLOAT_EQ(outline[198].second, 38.75f);
}

struct ThicknessCase
{
    const char* name;
    std::size_t frames;
    float scale;
};

class SilenceThickness : public ::testing::TestWithParam<ThicknessCase>
{
};

// Silence has no extent of its own, so any thickness measured here is added by ComputeOutline. It
// grows with globalScale: at scale 2 the two points of a column must lie 8 apart. The small
// tolerance absorbs float rounding.
TEST_P(SilenceThickness, EveryColumnIsAtLeastFourScaledPixelsThick)
{
    const auto& c = GetParam();
    std::vector<float> silence(c.frames, 0.0f);
    const auto outline = ComputeOutline(silence.data(), silence.size(), 0, 1, Area(100, 100, c.scale));
    ASSERT_EQ(outline.size(), 200u);
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_GE(outline[i].second - outline[199 - i].second, 4.0f * c.scale - 1e-4f) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, SilenceThickness,
                         ::testing::Values(ThicknessCase{"Columns", 1000, 1.0f}, ThicknessCase{"Interpolated", 50, 1.0f},
                                           ThicknessCase{"Scaled", 1000, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SampleOutline, FewFramesInterpolateThroughTheSamples)
{
    // 50 frames on 100 columns: column 2k lies on frame k exactly.
    std::vector<float> data(50);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = float(std::sin(double(i) * 0.3));
    const auto outline = ComputeOutline(data.data(), data.size(), 0, 1, Area(100, 100));
    ASSERT_EQ(outline.size(), 200u);
    // The range stops at 47 so that each checked frame has one frame before it and two after it,
    // the four values InterpolateQuintic takes.
    for (int k = 1; k < 48; ++k)
        EXPECT_NEAR(outline[std::size_t(2 * k)].second, data[std::size_t(k)] * 45.0f + 50.0f, 1e-3f) << k;
    // Between two frames the curve stays between their neighbours' range.
    EXPECT_NEAR(outline[21].second, (std::sin(10.5 * 0.3)) * 45.0 + 50.0, 1.0);
    // The fraction runs from the second argument to the third; the outer two only shape the curve
    // between them.
    EXPECT_FLOAT_EQ(InterpolateQuintic(1, 2, 3, 4, 0), 2.0f);
    EXPECT_FLOAT_EQ(InterpolateQuintic(1, 2, 3, 4, 1), 3.0f);
}

TEST(SampleOutline, EmptyWindowsAndWindowsPastTheEnd)
{
    // The constant 0.5 would draw at 72.5, so a column at 50 can't be showing real data.
    std::vector<float> data(100, 0.5f);
    EXPECT_TRUE(ComputeOutline(data.data(), data.size(), 0.5, 0.5, Area(100, 100)).empty());
    EXPECT_TRUE(ComputeOutline(nullptr, 0, 0, 1, Area(100, 100)).empty());
    EXPECT_TRUE(ComputeOutline(data.data(), data.size(), 0, 1, Area(0, 100)).empty());
    // NaN compares false with everything, so a plain start-before-end test would not stop it.
    EXPECT_TRUE(ComputeOutline(data.data(), data.size(), std::nan(""), 1, Area(100, 100)).empty());
    // Past the end the columns show silence rather than reading beyond the samples.
    const auto outline = ComputeOutline(data.data(), data.size(), 0.5, 3.5, Area(100, 100));
    // The window covers frames 50 to 350 of a 100-frame buffer. Column 99 lies near frame 347, far
    // past the last sample.
    ASSERT_EQ(outline.size(), 200u);
    EXPECT_FLOAT_EQ(outline[99].second, 50.0f);
}

}  // namespace
