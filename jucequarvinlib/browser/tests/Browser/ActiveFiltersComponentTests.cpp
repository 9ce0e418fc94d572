// The active filters view's items: the values with their cross, and the
// "remove all" last element, a plain button that only announces its click.

#include "Browser/ActiveFiltersComponent.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace ActiveFiltersComponentTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{
juce::MouseEvent ClickOn(juce::Component& on)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {2.f, 2.f},
                            juce::ModifierKeys::leftButtonModifier, 1.f, 0.f, 0.f, 0.f, 0.f, &on, &on, now, {2.f, 2.f},
                            now, 1, false);
}
} // namespace

TEST(ActiveFiltersComponentTests, TheRemoveAllElementIsAPlainButtonAndTheValuesCarryTheirCross)
{
    SmartFilledAttributes a;
    a.mItemHeight = 20;
    a.mElemByRow = 4;
    a.mCross = true;
    a.mLastElement = true;
    a.mLastElementName = "Clear all";
    ActiveFiltersComponent view("Active Filters", a);
    view.setBounds(0, 0, 400, 20);
    view.EnableLayout();
    int announced = 0;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(view.GetSignal("LastAdditionalElementClicked", entry));
    boost::signals2::scoped_connection connection =
        (*boost::any_cast<boost::signals2::signal<void()>*>(&entry.value))->connect([&] { ++announced; });

    view.Fill({"Lead", "Bank A"}, false, true);
    ASSERT_EQ(view.GetShownCount(), 3u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(view.GetItem(i).IsToggling());
        EXPECT_NE(view.GetItem(i).GetSideButton(), nullptr) << i;
    }
    EditableButton& all = view.GetItem(2);
    EXPECT_FALSE(all.IsToggling());
    EXPECT_EQ(all.GetSideButton(), nullptr);
    all.mouseDown(ClickOn(all));
    all.mouseUp(ClickOn(all));
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(all.GetToggleState()) << "a plain button keeps its state";

    // Alone, the last element has nothing to clear: hidden.
    view.Fill({}, false, true);
    ASSERT_EQ(view.GetShownCount(), 1u);
    EXPECT_FALSE(view.GetItem(0).isVisible());
}

// Flowing crossed items shift their label left once: the cross's room and
// the shift are one room, not two.
TEST(ActiveFiltersComponentTests, AFlowingCrossedItemsLabelKeepsOneRoomForItsCross)
{
    SmartFilledAttributes a;
    a.mItemHeight = 20;
    a.mElemByRow = 0;
    a.mCross = true;
    a.mLastElement = true;
    a.mLastElementName = "Clear all";
    ActiveFiltersComponent view("Active Filters", a);
    view.setBounds(0, 0, 600, 60);
    view.EnableLayout();
    view.Fill({"Lead", "Bank A"}, false, true);
    ASSERT_EQ(view.GetShownCount(), 3u);
    for (size_t i = 0; i < 2; ++i)
    {
        const EditableButton& item = view.GetItem(i);
        ASSERT_NE(item.GetSideButton(), nullptr) << i;
        EXPECT_EQ(item.GetTextX(), -24) << i;
        EXPECT_EQ(item.GetTextStart(), 0) << "the label does not move right";
        EXPECT_EQ(item.GetLabelArea().getRight(), item.getWidth() - 6 - 24) << i;
        EXPECT_EQ(item.GetLabelArea().getX(), 6);
    }
    const EditableButton& all = view.GetItem(2);
    EXPECT_EQ(all.GetTextX(), 0);
    EXPECT_EQ(all.GetLabelArea().getRight(), all.getWidth() - 6);
}

} // namespace ActiveFiltersComponentTestsLocal
