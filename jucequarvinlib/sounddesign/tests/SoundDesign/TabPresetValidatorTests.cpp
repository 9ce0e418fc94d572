// The Validation page under Xvfb: errors left and warnings right, group
// titles with their counts, a green "Fix All" that fixes the group, and the
// collapse toggle; probed in pixels where the look matters.

#include "SoundDesign/TabPresetValidator.h"

#include "SoundDesign/LinePresetToValidate.h"
#include "SoundDesignFixture.h"

namespace juce
{
// Validates a small pack of faulty presets and checks the page built from the results: which
// groups appear on which side, and what their buttons, toggles and rows do. The fixture runs the
// validation as a controller task, and the page rebuilds its groups when the results change.
// Button clicks come through the message queue, so the tests run messages, up to a limit, until
// the expected change shows.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

class ValidationPageTest : public ControllerTest
{
protected:
    ValidationPageTest() : mPage(*mController)
    {
        // Both names break two rules, the underscore and the capital letter, which gives two error
        // groups of two results each.
        for (const char* name : {"a_One", "b_Two"})
            mPresets->Add(GoodPreset(name));
        PresetData spelled = GoodPreset("Clean");
        // Ten characters, under the minimum of 20, so this preset gives the single warning while
        // its name passes the name rules.
        spelled.mId.mComment = "Short one.";
        mPresets->Add(spelled);
        mPage.setBounds(0, 0, 1000, 600);
        mController->SelectPack("Night Pads");
        RunTask([this] { mController->ValidatePack(); });
    }
    GroupPresetToValidate& Group(PresetValidatorContainer& container, std::size_t i)
    {
        return *container.mGroups.at(i);
    }
    TabPresetValidator mPage;
};

TEST_F(ValidationPageTest, ErrorsLeftWarningsRightWithTitlesAndCounts)
{
    ASSERT_EQ(mPage.ErrorsContainer().mGroups.size(), 2u);
    ASSERT_EQ(mPage.WarningsContainer().mGroups.size(), 1u);
    EXPECT_EQ(mPage.ErrorsBox().getBounds(), juce::Rectangle<int>(0, 0, 500, 560));
    EXPECT_EQ(mPage.WarningsBox().getBounds(), juce::Rectangle<int>(500, 0, 500, 560));
    EXPECT_EQ(Group(mPage.ErrorsContainer(), 0).Title().getText(), "[Preset] name should not contain _ (2) ");
    EXPECT_EQ(Group(mPage.WarningsContainer(), 0).Title().getText(), "Comment must have at least 20 characters (1) ");

    // "Fix All" for the fixable group of two, green; none for the one-result group.
    GroupPresetToValidate& underscores = Group(mPage.ErrorsContainer(), 0);
    EXPECT_TRUE(underscores.FixAllButton().isVisible());
    const juce::Image shot = underscores.createComponentSnapshot(underscores.getLocalBounds(), true, 1.f);
    // The button is at the right end of the title, so a point 3 pixels in from the top-right
    // corner falls on its fill.
    const juce::Colour fixAll = shot.getPixelAt(underscores.getWidth() - 3, 3);
    EXPECT_GT(fixAll.getGreen(), 100);
    EXPECT_LT(fixAll.getRed(), 60);
    EXPECT_FALSE(Group(mPage.WarningsContainer(), 0).FixAllButton().isVisible());
}

TEST_F(ValidationPageTest, FixAllFixesTheGroupAndThePageRebuilds)
{
    Group(mPage.ErrorsContainer(), 0).FixAllButton().triggerClick();
    // Fixing the underscores empties that group, so the count dropping from two shows that the fix
    // is done and the page rebuilt. The capital letter group remains with both presets.
    for (int i = 0; i < 200 && mPage.ErrorsContainer().mGroups.size() == 2; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
    EXPECT_EQ(Status(), std::make_pair(std::string("Fixed 2 Presets"), int(StatusInfo)));
    ASSERT_EQ(mPage.ErrorsContainer().mGroups.size(), 1u);
    EXPECT_EQ(Group(mPage.ErrorsContainer(), 0).Title().getText(),
              "[Preset] All word should start with a capital letter (2) ");
}

TEST_F(ValidationPageTest, WithoutTheSoundDesignModeNothingIsFixableAndTheToggleCollapses)
{
    mManager.mSoundDesignMode = false;
    // The flag is changed directly on the manager, so the page has to be told. The group is looked
    // up only afterwards, because a rebuild would leave an earlier reference dangling.
    mController->NotifyStateChanged();
    GroupPresetToValidate& group = Group(mPage.ErrorsContainer(), 0);
    EXPECT_FALSE(group.IsFixable());
    EXPECT_FALSE(group.FixAllButton().isVisible());
    const int expanded = group.getHeight();
    group.Toggle().triggerClick();
    // A collapsed group is 20 high, and the group below moves up to y = 20 with it.
    for (int i = 0; i < 200 && group.getHeight() != 20; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
    EXPECT_EQ(group.getHeight(), 20);
    EXPECT_EQ(Group(mPage.ErrorsContainer(), 1).getY(), 20);
    group.Toggle().triggerClick();
    for (int i = 0; i < 200 && group.getHeight() == 20; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
    EXPECT_EQ(group.getHeight(), expanded);
}

TEST_F(ValidationPageTest, ARowThatFailsToLoadShowsTheErrorOnTheInformationBar)
{
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void.
    mPresets->mOnLoad = [](const std::string&) -> bool { throw std::runtime_error("no plug-in to load into"); };
    GroupPresetToValidate& group = Group(mPage.ErrorsContainer(), 0);
    auto* line = dynamic_cast<LinePresetToValidate*>(group.ListBox().getComponentForRowNumber(0));
    // The list box gives null for a row that has no component at the moment, and the cast gives
    // null for one of another type.
    ASSERT_NE(line, nullptr);
    CustomLabelListener& label = line->Label();
    const juce::MouseEvent doubleClick(juce::Desktop::getInstance().getMainMouseSource(), {1.f, 1.f}, {},
                                       juce::MouseInputSource::defaultPressure, 0.f, 0.f, 0.f, 0.f, &label, &label,
                                       juce::Time::getCurrentTime(), {1.f, 1.f}, juce::Time::getCurrentTime(), 2,
                                       false);
    label.mouseDown(doubleClick);
    EXPECT_EQ(Status(), std::make_pair(std::string("no plug-in to load into"), int(StatusError)));
}

// The results a task writes are not exported before it ends.
TEST_F(ValidationPageTest, TheExportIsRefusedWhileATaskRuns)
{
    // Keeps the task running until the test lets it go, so the first export is certain to meet a
    // running task.
    std::atomic<bool> release{false};
    mController->StartTask([&release] {
        while (!release)
            std::this_thread::yield();
    });
    const fs::path file = mFolder.Path() / "results.csv";
    mPage.ExportValidationResultsTo(file.string());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Status(), std::make_pair(std::string("A task is running. Wait or cancel it"), int(StatusWarning)));
    release = true;
    WaitUntilFinished();
    // The task is collected as well as finished before the same export is tried again and writes
    // the file.
    ASSERT_TRUE(mController->CollectFinishedTask());
    mPage.ExportValidationResultsTo(file.string());
    EXPECT_TRUE(fs::exists(file));
}

TEST(GroupPresetToValidate, HeightFollowsTheRowsUpToHalfThePage)
{
    EXPECT_EQ(GroupPresetToValidate::GroupHeight(2, 300.f), 75);
    // Twelve rows are limited by the page: half of 300 is 150, and the group comes to 155. Two
    // rows stay below that limit at 75.
    EXPECT_EQ(GroupPresetToValidate::GroupHeight(12, 300.f), 155);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
