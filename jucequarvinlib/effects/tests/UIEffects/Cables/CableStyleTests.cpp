// One cable on screen: the bounds that follow it, the tube it paints, the
// path that is rebuilt only while it moves, and its opacity when fading.
#include "UIEffects/Cables/CableStyle.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Effects;

// Drives one simulated cable by hand and reads back what its style widget shows. Step takes the
// time in milliseconds as an absolute clock and moves the chain; in the tests that look at
// geometry or pixels, UpdateIfMoved then carries the chain's state into the widget before anything
// is read. The bounds, points, snapshot pixels and opacity are checked against numbers worked out
// from the end points given to the constructor.
TEST(CableStyleWidget, FitsItsBoundsToTheCableAndRebuildsOnlyWhileItMoves)
{
    Physics physics;
    CableSimulation cable("Cable Input 1", &physics, 20, 30, 220, 130);
    bool self = true, children = true;
    cable.Style().getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children) << "clicks go through to the sockets";
    EXPECT_TRUE(cable.Style().GetPath().isEmpty());
    cable.UpdateIfMoved();
    EXPECT_EQ(cable.Style().getBounds(), juce::Rectangle<int>(10, 20, 220, 120)) << "the box and 10 pixels around it";
    EXPECT_FALSE(cable.Style().GetPath().isEmpty());
    // The points stay in the coordinates given to the constructor: within the widget, which starts
    // at x = 10, the end would be at 210.
    EXPECT_EQ(cable.Style().Points().back().x, 220);
    EXPECT_FALSE(cable.Style().HasMoved(cable.Chain())) << "at rest, not rebuilt";

    // The thickness follows SetWidth without moving the bounds.
    cable.Style().SetWidth(8);
    EXPECT_EQ(cable.Style().GetThickness(), 8);
    EXPECT_EQ(cable.Style().getWidth(), 220);

    // A second of gravity sags it below the straight line and grows the box.
    cable.Step(0);
    cable.Step(1000);
    cable.UpdateIfMoved();
    // The straight line passes its middle at (30 + 130) / 2 = 80, so point 20 has to hang more
    // than 10 pixels below that.
    EXPECT_GT(cable.Style().Points()[20].y, 80 + 10);
    EXPECT_GT(cable.Style().getBottom(), 140);
}

TEST(CableStyleWidget, PaintsAShadedTubeAlongItsPath)
{
    Physics physics;
    // Without gravity the cable stays level, so (100, 50) is sure to lie on it.
    physics.gravity = 0.0;
    CableSimulation cable("Cable", &physics, 10, 50, 190, 50);
    cable.SetColour(juce::Colour(0xFF2E9BFFu));
    cable.UpdateIfMoved();
    const juce::Image image = cable.Style().createComponentSnapshot(cable.Style().getLocalBounds(), false, 1.0f);
    // The snapshot has the widget's own origin. With the 10 pixel margin that is (0, 40), so the
    // sampled pixel is (100, 10).
    const juce::Point<int> onCable = juce::Point<int>(100, 50) - cable.Style().getPosition();
    EXPECT_GT(image.getPixelAt(onCable.x, onCable.y).getAlpha(), 200) << "the light core is opaque";
    EXPECT_EQ(image.getPixelAt(onCable.x, onCable.y + 6).getAlpha(), 0) << "nothing beyond the tube";

    cable.Style().SetThickness(0);
    const juce::Image none = cable.Style().createComponentSnapshot(cable.Style().getLocalBounds(), false, 1.0f);
    EXPECT_EQ(none.getPixelAt(onCable.x, onCable.y).getAlpha(), 0) << "a thickness of 0 draws nothing";
}

TEST(CableStyleWidget, FadingModeMovesTheOpacityByATenthPerStep)
{
    Physics physics;
    CableSimulation pushed("Pushed", &physics, 0, 0, 200, 0);
    pushed.Step(10);
    EXPECT_FLOAT_EQ(pushed.Style().getAlpha(), 1.0f) << "a finger that pushes never fades";

    physics.fingerActive = false;
    CableSimulation faded("Faded", &physics, 0, 0, 200, 0);
    faded.Step(10);
    // JUCE keeps a component's alpha in 8 bits, so a tenth may come back slightly off; 0.7 returns
    // as 178 or 179 over 255.
    EXPECT_NEAR(faded.Style().getAlpha(), 0.8f, 0.005f) << "unhovered: at most 80 %";
    physics.fingerX = 100;
    physics.fingerY = 0;
    faded.Step(20);
    EXPECT_NEAR(faded.Style().getAlpha(), 0.8f, 0.005f) << "hovered, not yet 300 ms";
    // The finger has been over the cable since 20, so 380 ms have passed and one step takes 0.8
    // down to 0.7.
    faded.Step(400);
    EXPECT_NEAR(faded.Style().getAlpha(), 0.7f, 0.005f);
    faded.SetMouseHeld(true);
    faded.Step(500);
    EXPECT_NEAR(faded.Style().getAlpha(), 0.7f, 0.005f) << "a held button keeps the cable";
}

}  // namespace
