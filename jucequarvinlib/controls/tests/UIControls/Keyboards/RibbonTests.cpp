// The ribbon widget: drags from the press point, the spring back, and the
// indicator's life after a change.
#include "UIControls/Keyboards/Ribbon.h"

#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using WidgetTests::FakeGenerator;
using WidgetTests::MouseAt;

constexpr uint32_t kId = 9;

TEST(RibbonWidget, DragsFromThePressPointAndSpringsBack)
{
    FakeGenerator generator;
    generator.params[kId].value = 0.5f;
    Ribbon ribbon("ribbon", &generator, kId);
    ribbon.setBounds(0, 0, 300, 40);
    ribbon.mouseDown(MouseAt(ribbon, {100.0f, 20.0f}));
    // Pressing alone does not move the value: the press point becomes the place that stands for
    // 0.5.
    EXPECT_EQ(generator.params[kId].value, 0.5f);
    ribbon.mouseDrag(MouseAt(ribbon, {250.0f, 20.0f}));
    // No image is loaded, so the travel is the full width: 0.5 + 150 / 600 = 0.75.
    EXPECT_FLOAT_EQ(generator.params[kId].value, 0.75f);
    EXPECT_TRUE(ribbon.IsIndicatorShown());
    ribbon.mouseUp(MouseAt(ribbon, {250.0f, 20.0f}));
    EXPECT_EQ(generator.params[kId].value, 0.5f);

    // Calling the timer by hand avoids waiting for a message loop. It hides the indicator and
    // forgets the press point, which has stayed on after the release.
    ribbon.timerCallback();
    EXPECT_FALSE(ribbon.IsIndicatorShown());
    EXPECT_EQ(ribbon.GetPressX(), -1);
}

TEST(RibbonWidget, ZeroWidthNeverSendsNaN)
{
    FakeGenerator generator;
    Ribbon ribbon("ribbon", &generator, kId);
    // With no width there is no travel to divide by, so a drag has to leave the middle value 0.5.
    ribbon.setBounds(0, 0, 0, 40);
    ribbon.mouseDown(MouseAt(ribbon, {0.0f, 20.0f}));
    ribbon.mouseDrag(MouseAt(ribbon, {10.0f, 20.0f}));
    EXPECT_EQ(generator.params[kId].value, 0.5f);
}

TEST(RibbonWidget, ChangesFromElsewhereShowTheIndicatorForASecond)
{
    FakeGenerator generator;
    Ribbon ribbon("ribbon", &generator, kId);
    ribbon.setBounds(0, 0, 300, 40);
    // No mouse is involved: the parameter change by itself shows the indicator and starts the
    // timer that ends it.
    generator.Change(kId, 0.9f);
    EXPECT_TRUE(ribbon.IsIndicatorShown());
    EXPECT_TRUE(ribbon.isTimerRunning());
    EXPECT_EQ(ribbon.getTimerInterval(), Ribbon::kIndicatorMs);
}

}  // namespace
