// Choosing a pack in the toolbar: the selection, its messages and the task
// the current page asks for.

#include "SoundDesign/ToolbarSoundDesigner.h"

#include "SoundDesignFixture.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

class ToolbarTest : public ControllerTest
{
protected:
    ToolbarTest() : mToolbar(*mController)
    {
        mPresets->Add(GoodPreset("Alpha"));
        mPresets->Add(GoodPreset("Beta", "Result List 2"));
        mToolbar.setBounds(0, 0, 400, 30);
    }
    // Picks the item as a press and a choice in the popup would.
    void Choose(const std::string& name)
    {
        ASSERT_TRUE(mToolbar.PackCombo().Refill());
        for (int i = 0; i < mToolbar.PackCombo().getNumItems(); ++i)
            if (mToolbar.PackCombo().getItemText(i) == juce::String(name))
                mToolbar.PackCombo().setSelectedItemIndex(i, juce::sendNotificationSync);
    }
    ToolbarSoundDesigner mToolbar;
};

TEST_F(ToolbarTest, AChosenPackIsValidatedOnTheValidationPage)
{
    EXPECT_EQ(mToolbar.PackCombo().getBounds(), juce::Rectangle<int>(0, 0, 200, 30));
    Choose("Night Pads");
    EXPECT_EQ(mController->mSelectedPack, "Night Pads");
    EXPECT_FALSE(mController->mUseResultList);
    WaitUntilFinished();
    ASSERT_TRUE(mController->CollectFinishedTask());
    EXPECT_EQ(Status(), std::make_pair(std::string("Night Pads is valid !"), int(StatusInfo)));
    // The validated pack's presets are the tool's list too.
    EXPECT_EQ(mController->mPackPresets.size(), 1u);
}

TEST_F(ToolbarTest, OnOtherPagesThePackChangesWithoutAValidation)
{
    mController->mCurrentTab = 3;
    Choose("Result List 2");
    EXPECT_EQ(mController->mSelectedPack, "Result List 2");
    EXPECT_FALSE(mController->mUseResultList);
    EXPECT_EQ(mController->GetTaskState(), TaskIdle);
    EXPECT_EQ(Status(), std::make_pair(std::string("Selected Pack Result List 2"), int(StatusInfo)));

    Choose("Result List");
    EXPECT_TRUE(mController->mUseResultList);
    EXPECT_EQ(Status(), std::make_pair(std::string("No Preset in bank Result List"), int(StatusError)));
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
