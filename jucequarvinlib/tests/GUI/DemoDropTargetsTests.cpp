// The browser page's drop targets, built from the demo's files: a preset
// dragged over any of them lights the frame round the three, however the
// drag comes in, leaves or ends. The drag is JUCE's own, driven by pointer
// events sent to the editor's window.

#include "DemoEditorSupport.h"

#include "Browser/DropPresetComponent.h"
#include "DeclarativeUI/DropComponentMouseGroup.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Playlists/PresetDragSource.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoDropTargetsTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

// A row of the result list, as far as the targets can tell: one preset,
// dragged once the pointer moves with the button held.
class OnePresetSource : public juce::Component, public J::Playlists::IPresetDragSource
{
public:
    std::vector<J::PresetData> GetDraggedPresets() override { return {J::PresetData()}; }
    int GetNumberOfDraggedPresets() override { return 1; }
    void mouseDrag(const juce::MouseEvent&) override
    {
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
            container != nullptr && !container->isDragAndDropActive())
            container->startDragging(juce::var(J::Playlists::kRowPresetDrag), this,
                                     juce::ScaledImage(juce::Image(juce::Image::ARGB, 8, 8, true)));
    }
};

} // namespace

class DemoDropTargets : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
        Click(Widget("Browser Button"));
        ASSERT_TRUE(Widget("Browser Window").isShowing()) << "BROWSER opens the browser";
        group = dynamic_cast<J::DeclarativeUI::DropComponentMouseGroup*>(&Widget("Drop Targets"));
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(group->isShowing());
        root->addAndMakeVisible(source);
        source.setBounds(2, root->getHeight() - 12, 10, 10);
        source.toFront(false);
    }
    void TearDown() override
    {
        if (root != nullptr)
            root->removeChildComponent(&source);
        DemoMainEditorFixture::TearDown();
    }

    // Where a point of a widget lies in the editor's window.
    juce::Point<float> InWindow(juce::Component& widget, juce::Point<int> local) const
    {
        return root->getPeer()->getComponent().getLocalPoint(&widget, local).toFloat();
    }
    // Presses on the row and moves it a little: the drag has begun.
    void StartDrag()
    {
        const auto at = InWindow(source, {5, 5});
        Send(at, false);
        Send(at, true);
        Send(at + juce::Point<float>(4.f, 0.f), true);
        ASSERT_TRUE(root->isDragAndDropActive());
    }
    void DragTo(juce::Component& widget, juce::Point<int> local) { Send(InWindow(widget, local), true); }
    bool Lit() const { return group->IsDragOver() && group->mBorder; }
    J::Browser::DropPresetComponent& Target(const char* name)
    {
        return dynamic_cast<J::Browser::DropPresetComponent&>(Widget(name));
    }

    J::DeclarativeUI::DropComponentMouseGroup* group = nullptr;
    OnePresetSource source;
};

// In through the gap between two targets, onto a target, out of the group
// straight from that target (past the frame's edge), back in onto another
// target, and the drop there.
TEST_F(DemoDropTargets, TheFrameFollowsADragInOutThroughATargetAndADrop)
{
    J::DeclarativeUI::SmartComponent& sound = Widget("Drop Sound");
    J::Browser::DropPresetComponent& part1 = Target("Drop Part 1");
    J::Browser::DropPresetComponent& part2 = Target("Drop Part 2");
    EXPECT_FALSE(group->mBorder) << "unlit before any drag";
    EXPECT_FALSE(group->IsFollowingPointer()) << "the pointer is polled with no drag";
    StartDrag();
    EXPECT_FALSE(Lit());
    EXPECT_TRUE(group->IsFollowingPointer()) << "the group does not follow the editor's drag";

    const int gapX = (sound.getRight() + part1.getX()) / 2;
    DragTo(*group, {gapX, group->getHeight() / 2});
    EXPECT_TRUE(Lit()) << "in through the gap";

    DragTo(part1, part1.getLocalBounds().getCentre());
    EXPECT_TRUE(Lit()) << "onto a target of the group";
    EXPECT_EQ(part1.GetCurrentColour().getARGB(), 0xAA1E63B5u) << "the target lights too";

    // Straight down from the target's bottom edge, out of the frame.
    DragTo(part1, {part1.getWidth() / 2, part1.getHeight() - 1});
    DragTo(part1, {part1.getWidth() / 2, part1.getHeight() + 20});
    EXPECT_FALSE(Lit()) << "out of the group through a target";
    EXPECT_NE(part1.GetCurrentColour().getARGB(), 0xAA1E63B5u);

    DragTo(part2, part2.getLocalBounds().getCentre());
    EXPECT_TRUE(Lit()) << "in again straight onto a target";

    Send(InWindow(part2, part2.getLocalBounds().getCentre()), false);
    EXPECT_FALSE(Lit()) << "dropped on a target";
    EXPECT_NE(part2.GetCurrentColour().getARGB(), 0xAA1E63B5u);
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return !group->IsFollowingPointer(); }, 4000))
        << "the pointer is still polled after the drag";
}

// A drag that leaves the frame through its bare edge, and one that ends on
// the bare frame between two targets.
TEST_F(DemoDropTargets, TheFrameGoesOutWhenADragLeavesOrEndsOnItsBareParts)
{
    J::DeclarativeUI::SmartComponent& sound = Widget("Drop Sound");
    J::DeclarativeUI::SmartComponent& part1 = Widget("Drop Part 1");
    const int gapX = (sound.getRight() + part1.getX()) / 2;
    StartDrag();
    DragTo(*group, {gapX, group->getHeight() / 2});
    ASSERT_TRUE(Lit());
    DragTo(*group, {gapX, -20});
    EXPECT_FALSE(Lit()) << "out through the bare edge";
    DragTo(*group, {gapX, group->getHeight() / 2});
    ASSERT_TRUE(Lit());
    Send(InWindow(*group, {gapX, group->getHeight() / 2}), false);
    EXPECT_FALSE(Lit()) << "dropped on the bare frame";
}

} // namespace DemoDropTargetsTestsLocal
