/*
 * Checks how a SmartComponent places, owns, turns and repaints itself and its children.
 * AddRelativeChild records a child against the parent's size at that moment, and each later change
 * of the parent's bounds places it again by its scale mode. The parent owns its recorded children,
 * so tests create them with new and take charge only of those released or detached. Transforms,
 * clip regions and snapshots are checked through their state alone, without an OpenGL context.
 */
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/SmartComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

struct ResizeCase
{
    const char* name;
    int mode;
    float displayScale;
    juce::Rectangle<int> parentSize;
    juce::Rectangle<int> expected;
};

class ChildLayout : public ::testing::TestWithParam<ResizeCase>
{
};

// A child added at (10, 20, 30, 40) in a 100 x 200 root view.
TEST_P(ChildLayout, FollowsItsScaleMode)
{
    ViewComp root("root");
    root.setBounds(0, 0, 100, 200);
    root.GetRenderContext().displayScale = GetParam().displayScale;
    auto* child = new SmartComponent("child");
    // Bounds and mode are set before the child is added, while the parent is 100 x 200, since the
    // shares are taken from them: x is 10 / 100 = 0.1 of the width, which gives 20 once the parent
    // is 200 wide.
    child->setBounds(10, 20, 30, 40);
    child->SetScaleMode(GetParam().mode);
    root.AddRelativeChild(child);
    root.setBounds(GetParam().parentSize);
    EXPECT_EQ(child->getBounds(), GetParam().expected);
}

// Only the resizing rows follow the parent's size. The desktop mode uses half the display scale:
// at 2 the factor is 1 and the child stays, at 1 it is 0.5 and x goes from 10 to 5.
INSTANTIATE_TEST_SUITE_P(
    SmartComponent, ChildLayout,
    ::testing::Values(ResizeCase{"ResizingDoubles", kScaleResizing, 1.0f, {0, 0, 200, 400}, {20, 40, 60, 80}},
                      ResizeCase{"ResizingOneAndAHalf", kScaleResizing, 1.0f, {0, 0, 150, 300}, {15, 30, 45, 60}},
                      ResizeCase{"FixedStays", kScaleFixed, 1.0f, {0, 0, 200, 400}, {10, 20, 30, 40}},
                      ResizeCase{"DesktopScaleTwo", kScaleDesktop, 2.0f, {0, 0, 200, 400}, {10, 20, 30, 40}},
                      ResizeCase{"DesktopScaleOne", kScaleDesktop, 1.0f, {0, 0, 200, 400}, {5, 10, 15, 20}},
                      ResizeCase{"GlobalScaleOne", kScaleGlobal, 1.0f, {0, 0, 200, 400}, {10, 20, 30, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmartComponentLayout, RelativeSizesRoundHalfUp)
{
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 100, 100);
    auto* child = new SmartComponent("child");
    child->setBounds(0, 0, 10, 10);
    parent.AddRelativeChild(child);
    // The width is given in pixels of the parent's present size and kept as a share of it.
    parent.SetRelativeChildWidth(child, 25);  // 0.25 of the width
    parent.setBounds(0, 0, 50, 100);
    EXPECT_EQ(child->getWidth(), 13) << "0.25 x 50 = 12.5 rounds up";
}

TEST(SmartComponentLayout, RecordsAreRemovedReleasedAndDetachedByOwnership)
{
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 100, 100);
    auto* a = new SmartComponent("a");
    auto* b = new SmartComponent("b");
    auto* c = new SmartComponent("c");
    parent.AddRelativeChild(a);
    parent.AddRelativeChild(b);
    parent.AddRelativeChild(c);
    parent.AddRelativeChild(a);
    EXPECT_EQ(parent.GetRelativeChildren().size(), 3u) << "a child is owned once";

    // An unknown name gives null and leaves the records as they were.
    EXPECT_EQ(parent.ReleaseRelativeChild("unknown"), nullptr);
    EXPECT_EQ(parent.GetRelativeChildren().size(), 3u);

    // Releasing hands the child to the caller, who must delete it.
    std::unique_ptr<SmartComponent> released(parent.ReleaseRelativeChild("b"));
    EXPECT_EQ(released.get(), b);
    // Detaching drops the record without deleting the child and returns nothing, so the pointer
    // kept from before takes over the ownership.
    parent.DetachRelativeChild(c);
    std::unique_ptr<SmartComponent> detached(c);
    ASSERT_EQ(parent.GetRelativeChildren().size(), 1u);
    EXPECT_EQ(parent.GetRelativeChild(0), a);
    EXPECT_EQ(parent.GetRelativeChild(1), nullptr);

    // A SafePointer turns null when its component is deleted, so it can be asked after the
    // removal, when the plain pointer must no longer be used.
    juce::Component::SafePointer<SmartComponent> watch(a);
    parent.RemoveRelativeChild(a);
    EXPECT_EQ(watch.getComponent(), nullptr) << "removing deletes the child";
    EXPECT_TRUE(parent.GetRelativeChildren().empty());
}

TEST(SmartComponentLayout, RotationSetsAndClearsTheTransform)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 40, 20);
    component.SetRotation(0.0f);
    EXPECT_FALSE(component.isTransformed());
    component.SetRotation(90.0f);
    const auto turned = component.getTransform();
    // The centre of the 40 x 20 component, the one point that a turn about the centre leaves in
    // place. The tolerance allows for rounding in the sine and cosine.
    float x = 20.0f, y = 10.0f;
    turned.transformPoint(x, y);
    EXPECT_NEAR(x, 20.0f, 1e-4f) << "turns about the centre";
    EXPECT_NEAR(y, 10.0f, 1e-4f);
    component.SetRotation(0.0f);
    EXPECT_TRUE(component.getTransform().isIdentity());
}

struct TransformCase
{
    const char* name;
    juce::Rectangle<int> rect;
    juce::AffineTransform transform;
    juce::Rectangle<int> expected;
};

class TransformRectangle : public ::testing::TestWithParam<TransformCase>
{
};

TEST_P(TransformRectangle, CoversTheTransformedCorners)
{
    EXPECT_EQ(SmartComponent::TransformRectangle(GetParam().rect, GetParam().transform), GetParam().expected);
}

// Edges round outwards to whole pixels. The shift by 0.5 and -0.5 spans 0.5 to 10.5 across,
// covered by 0 to 11, and -0.5 to 9.5 down, covered by -1 to 10, so both sides become 11. Values
// beyond an int stop at its largest value.
INSTANTIATE_TEST_SUITE_P(
    SmartComponent, TransformRectangle,
    ::testing::Values(
        TransformCase{"Identity", {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
        TransformCase{"ScaleRoundsOutwards", {1, 1, 3, 3}, juce::AffineTransform::scale(1.5f), {1, 1, 5, 5}},
        TransformCase{"HalfPixelShift", {0, 0, 10, 10}, juce::AffineTransform::translation(0.5f, -0.5f), {0, -1, 11, 11}},
        TransformCase{"HugeClamps",
                      {0, 0, 10, 10},
                      juce::AffineTransform::scale(1.0e30f),
                      {0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderContextClip, ClipsNestAndBalanceWithoutOpenGL)
{
    SmartComponent root("root");
    root.setBounds(0, 0, 200, 100);
    RenderContext context(&root);
    context.renderScale = 2.0f;
    context.PushClipRegion({10, 10, 50, 50});
    EXPECT_EQ(context.GetTopClip(), juce::Rectangle<int>(20, 20, 100, 100)) << "in scaled pixels";
    // Scaled by 2 this starts at 200, while the clip below it ends at 20 + 100 = 120, so nothing
    // is shared. The viewport is not cut by the clip and keeps its full place.
    context.PushClipRegion({100, 100, 10, 10});
    EXPECT_TRUE(context.GetTopClip().isEmpty()) << "outside the previous clip";
    EXPECT_EQ(context.GetTopViewport(), juce::Rectangle<int>(200, 200, 20, 20));
    context.PopClipRegion();
    EXPECT_EQ(context.GetTopClip(), juce::Rectangle<int>(20, 20, 100, 100));
    context.PopClipRegion();
    EXPECT_EQ(context.GetClipDepth(), 0u);
}

TEST(SmartComponentSnapshot, RefreshBuildsAStaleSnapshotOnceThenForwards)
{
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 20, 20);
    auto* child = new SmartComponent("child");
    child->setBounds(0, 0, 10, 10);
    // A JUCE component starts out hidden, and the second Refresh reaches visible children only.
    child->setVisible(true);
    parent.AddRelativeChild(child);

    parent.SetSnapshotMode(true);
    child->SetSnapshotMode(true);
    EXPECT_TRUE(parent.IsSnapshotStale());
    // Each call does one of two things: a stale parent rebuilds its own snapshot, a current one
    // passes the call on. The child's turn therefore comes with the second call.
    parent.Refresh();
    EXPECT_FALSE(parent.IsSnapshotStale());
    EXPECT_TRUE(parent.IsSnapshotActive());
    EXPECT_TRUE(child->IsSnapshotStale()) << "the parent rebuilt itself only";
    parent.Refresh();
    EXPECT_FALSE(child->IsSnapshotStale()) << "a current snapshot forwards to the visible children";
    parent.SetSnapshotMode(false);
    EXPECT_FALSE(parent.IsSnapshotActive());
}

}  // namespace
