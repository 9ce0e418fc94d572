// The corner on a parent: it follows the parent's corner and a drag resizes
// the parent within the limits of the press.
#include "UIControls/Layout/ResizableCornerComponent.h"

#include <gtest/gtest.h>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;

// The press point travels inside the event as its mouse-down position, so later events of one
// gesture must pass the same `down`. Both points are in the coordinates of `component`.
juce::MouseEvent Drag(juce::Component& component, juce::Point<float> down, juce::Point<float> now)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, now, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, time, down, time, 1, false);
}

struct CornerOnParent : public ::testing::Test
{
    void SetUp() override
    {
        // The 2:1 shape is what the uniform mode has to keep. The corner ends at 384 + 16 = 400
        // and 184 + 16 = 200, flush with the parent's bottom-right.
        parent.setBounds(10, 20, 400, 200);
        corner = new ResizableCornerComponent("corner", CornerModel::EMode::kUniform, 300, 100, 1000);
        corner->setBounds(384, 184, 16, 16);
        parent.addChildComponent(corner);
        parent.AddRelativeChild(corner);
        corner->UpdateAfterChildrenLoading();
        // A fixed room of 500 keeps the limits independent of the screen the tests run on.
        corner->SetRoomOverride(500);
    }
    SmartComponent parent{"parent"};
    ResizableCornerComponent* corner = nullptr;
};

TEST_F(CornerOnParent, DragKeepsTheAspectAndTheCornerFollows)
{
    const juce::Point<float> down{8.0f, 8.0f};
    corner->mouseDown(Drag(*corner, down, down));
    corner->mouseDrag(Drag(*corner, down, down + juce::Point<float>(100.0f, 0.0f)));
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(10, 20, 500, 250));
    // The corner keeps to the parent's bottom-right corner, at whatever size the layout gave it.
    EXPECT_EQ(corner->getRight(), 500);
    EXPECT_EQ(corner->getBottom(), 250);
    // Smaller than the minimum width: held at it, the height follows.
    corner->mouseDrag(Drag(*corner, down, down + juce::Point<float>(-300.0f, -100.0f)));
    EXPECT_EQ(parent.getWidth(), 300);
    EXPECT_EQ(parent.getHeight(), 150);
    // The release lies at the press point, yet the parent stays at 300 instead of returning to
    // 400: letting go applies no size of its own.
    corner->mouseUp(Drag(*corner, down, down));
    EXPECT_EQ(parent.getWidth(), 300);
}

TEST_F(CornerOnParent, RoomOnScreenCapsTheHeight)
{
    // Set before the press, because the limits are taken then. The drag asks for 800 by 400; the
    // height is held at 220 and the width follows at 2 * 220 = 440.
    corner->SetRoomOverride(220);
    const juce::Point<float> down{8.0f, 8.0f};
    corner->mouseDown(Drag(*corner, down, down));
    EXPECT_EQ(corner->GetLimits().maxHeight, 220);
    corner->mouseDrag(Drag(*corner, down, down + juce::Point<float>(400.0f, 400.0f)));
    EXPECT_EQ(parent.getHeight(), 220);
    EXPECT_EQ(parent.getWidth(), 440);
}

TEST(CornerAlone, WithoutAParentNothingHappens)
{
    ResizableCornerComponent corner("corner", CornerModel::EMode::kFree, 0, 0, 1000);
    corner.setBounds(0, 0, 16, 16);
    // With no parent there is nothing to resize, and the corner must not move itself instead.
    corner.UpdateAfterChildrenLoading();
    const juce::Point<float> down{8.0f, 8.0f};
    corner.mouseDown(Drag(corner, down, down));
    corner.mouseDrag(Drag(corner, down, {50.0f, 50.0f}));
    EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(0, 0, 16, 16));
}

}  // namespace
