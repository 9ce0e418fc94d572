// The resizable corner's limits and sizes.
#include "UIControls/Layout/CornerModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace Quarvin::JuceQuarvinLib::CornerModel;

// One drag of the corner: the size starts at start, moves by dx and dy, and must end at expected.
// The limits list minimum and maximum width, minimum and maximum height, then the width-to-height
// ratio, where 0.0 sets no ratio.
struct SizeCase
{
    const char* name;
    EMode mode;
    SSizeLimits limits;
    SSize start;
    int dx;
    int dy;
    SSize expected;
};

class CornerDrag : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(CornerDrag, ParentSize)
{
    const auto& c = GetParam();
    // The start size goes in for both size arguments, so these cases don't cover the two being
    // different.
    const SSize size = SizeForDrag(c.mode, c.limits, c.start, c.start, c.dx, c.dy);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
}

const SSizeLimits kFree{};
const SSizeLimits kUniform{0, kNoLimit, 0, kNoLimit, 2.0};

// In uniform mode the axis that moved leads and the ratio gives the other: 200 + 100 = 300 high
// makes 600 wide. A cap on one side pulls the other back with it: 400 + 200 = 600 wide would need
// 300 high, the cap gives 220, so the width becomes 440.
INSTANTIATE_TEST_SUITE_P(
    Cases, CornerDrag,
    ::testing::Values(SizeCase{"Free", EMode::kFree, kFree, {400, 200}, 30, -20, {430, 180}},
                      SizeCase{"VerticalKeepsWidth", EMode::kVertical, kFree, {400, 200}, 90, 40, {400, 240}},
                      SizeCase{"VerticalStillMinWidth", EMode::kVertical, {500, kNoLimit, 0, kNoLimit, 0.0},
                               {400, 200}, 90, 0, {500, 200}},
                      SizeCase{"HorizontalKeepsHeight", EMode::kHorizontal, kFree, {400, 200}, 10, 70, {410, 200}},
                      SizeCase{"MinWidth", EMode::kFree, {600, kNoLimit, 0, kNoLimit, 0.0}, {700, 200}, -300, 0,
                               {600, 200}},
                      SizeCase{"MaxHeight", EMode::kFree, {0, kNoLimit, 0, 100, 0.0}, {400, 80}, 0, 90, {400, 100}},
                      SizeCase{"UniformHeightFollowsWidth", EMode::kUniform, kUniform, {400, 200}, 100, 0, {500, 250}},
                      SizeCase{"UniformWidthFollowsHeight", EMode::kUniform, kUniform, {400, 200}, 0, 100, {600, 300}},
                      SizeCase{"UniformHeightCapped", EMode::kUniform, {0, kNoLimit, 0, 220, 2.0}, {400, 200}, 200, 0,
                               {440, 220}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected value is an index into the list of scales, not a scale.
struct SnapCase
{
    const char* name;
    double startScale;
    int dx;
    int dy;
    int expected;
};

class CornerSnap : public ::testing::TestWithParam<SnapCase>
{
};

// The menu's sizes: 75 %, 100 %, 125 %, 150 %, 200 %; the page 760 x 792 at 100 %.
TEST_P(CornerSnap, NearestMenuSize)
{
    const auto& c = GetParam();
    const std::vector<double> scales{0.75, 1.0, 1.25, 1.5, 2.0};
    const SSize start{static_cast<int>(760 * c.startScale), static_cast<int>(792 * c.startScale)};
    EXPECT_EQ(NearestScaleForDrag(scales, c.startScale, start, c.dx, c.dy), c.expected);
}

// A drag is turned into a scale and the nearest entry wins. HeightLeads: (792 + 300) / 792 is
// about 1.38, just nearer 1.5 than 1.25, so index 3. LessThanHalfwayStays: 840 / 760 is about
// 1.105, below the midpoint 1.125, so index 1 stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, CornerSnap,
    ::testing::Values(SnapCase{"SmallDragStays", 1.0, 40, 30, 1}, SnapCase{"DiagonalToNext", 1.0, 150, 150, 2},
                      SnapCase{"HeightLeads", 1.0, 10, 300, 3}, SnapCase{"ShrinkToSmallest", 1.0, -400, -10, 0},
                      SnapCase{"FarBeyondTheLargest", 1.5, 3000, 3000, 4}, SnapCase{"BackFromTwice", 2.0, -700, -700, 1},
                      SnapCase{"LessThanHalfwayStays", 1.0, 80, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty list, a start width of zero and a scale that is not a number each give -1, so callers
// must check the result before using it as an index.
TEST(CornerSnapAlone, NothingToSnapTo)
{
    EXPECT_EQ(NearestScaleForDrag({}, 1.0, {760, 792}, 100, 100), -1);
    EXPECT_EQ(NearestScaleForDrag({1.0}, 1.0, {0, 792}, 100, 100), -1);
    EXPECT_EQ(NearestScaleForDrag({1.0}, std::nan(""), {760, 792}, 100, 100), -1);
}

TEST(CornerLimits, ScaledAndCappedByTheRoomOnScreen)
{
    // The minimum width is scaled, 400 * 1.5 = 600. Both height limits come out as the 100 of
    // room, because the scaled values are larger.
    const SSizeLimits limits = LimitsForDrag(400, 300, 5000, 1.5f, 100, 0.0, {});
    EXPECT_EQ(limits.minWidth, 600);
    EXPECT_EQ(limits.minHeight, 100);
    EXPECT_EQ(limits.maxHeight, 100);
    EXPECT_EQ(limits.maxWidth, kNoLimit);
    // Min above max (room smaller than the minimum): the room wins.
    const SSize size = SizeForDrag(EMode::kFree, limits, {700, 90}, {700, 90}, 0, 400);
    EXPECT_EQ(size.height, 100);
}

// The match is case-sensitive, and a text that isn't known falls back to free mode instead of
// failing.
TEST(CornerMode, FromText)
{
    EXPECT_EQ(ModeFromText("uniform"), EMode::kUniform);
    EXPECT_EQ(ModeFromText("vertical"), EMode::kVertical);
    EXPECT_EQ(ModeFromText("horizontal"), EMode::kHorizontal);
    EXPECT_EQ(ModeFromText("Uniform"), EMode::kFree);
}

}  // namespace
