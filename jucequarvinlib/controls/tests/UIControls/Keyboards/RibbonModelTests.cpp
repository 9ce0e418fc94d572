// The ribbon's value and indicator arithmetic.
#include "UIControls/Keyboards/RibbonModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using namespace Quarvin::JuceQuarvinLib;

// A strip, an indicator image, a press point and a mouse position, with the value the drag must
// give.
struct DragCase
{
    const char* name;
    int width;
    int imageWidth;
    int pressX;
    float x;
    float value;
};

class RibbonDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(RibbonDrag, Value)
{
    const auto& c = GetParam();
    const int travel = RibbonModel::Travel(c.width, c.imageWidth);
    // The same chain as in a drag: the travel is the strip width less the image width, the
    // reference comes from the press point, and the value from both.
    const float value = RibbonModel::ValueForDrag(travel, RibbonModel::Reference(c.pressX, travel), c.x);
    EXPECT_NEAR(value, c.value, 1e-6f);
}

// The value is 0.5 + (x - reference) / (2 * travel), with x held within the travel. For 300 and 20
// the travel is 280, so moving from 100 to 240 gives 0.5 + 140 / 560 = 0.75, and x = 900 counts as
// 280. A press of -1 means none and puts the reference at 140, the middle. Without usable travel
// or position the value rests at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, RibbonDrag,
    ::testing::Values(DragCase{"AtPressPoint", 300, 20, 100, 100.0f, 0.5f},
                      DragCase{"Right", 300, 20, 100, 240.0f, 0.75f},
                      DragCase{"ToZero", 300, 20, 100, 0.0f, 180.0f / 560.0f},
                      DragCase{"BeyondRightIsTravel", 300, 20, 100, 900.0f, 460.0f / 560.0f},
                      DragCase{"NeverAboveOne", 300, 20, 0, 280.0f, 1.0f},
                      DragCase{"NoImageUsesWidth", 300, 0, 150, 300.0f, 0.75f},
                      DragCase{"NoPressUsesMiddle", 300, 20, -1, 140.0f, 0.5f},
                      // The indicator fills the strip: no travel, never NaN.
                      DragCase{"ZeroTravel", 20, 20, 5, 10.0f, 0.5f},
                      DragCase{"NegativeTravel", 10, 20, 5, 10.0f, 0.5f},
                      DragCase{"NaNPosition", 300, 20, 100, std::numeric_limits<float>::quiet_NaN(), 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RibbonIndicator, FollowsTheValueWithinTheTravel)
{
    const int travel = RibbonModel::Travel(300, 20);
    // The indicator inverts the drag formula and is then held within the travel: 140 + 0.5 * 560
    // is 420, which is cut to 280.
    EXPECT_EQ(RibbonModel::IndicatorX(travel, RibbonModel::Reference(-1, travel), 1.0f), travel);
    EXPECT_EQ(RibbonModel::IndicatorX(travel, RibbonModel::Reference(-1, travel), 0.5f), 140);
    EXPECT_EQ(RibbonModel::IndicatorX(travel, RibbonModel::Reference(100, travel), 0.5f), 100);
    // 100 - 280 is negative, so the indicator stops at 0.
    EXPECT_EQ(RibbonModel::IndicatorX(travel, 100, 0.0f), 0);
    EXPECT_EQ(RibbonModel::IndicatorX(0, 0, 0.7f), 0);
}

}  // namespace
