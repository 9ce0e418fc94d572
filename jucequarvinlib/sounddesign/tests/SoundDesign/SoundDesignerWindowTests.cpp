// The window's layout and tabs: what a tab change does to the toolbar.

#include "SoundDesign/SoundDesignerWindow.h"

#include "SoundDesignFixture.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Builds the window's content over a fake manager and fake presets, and checks how it divides its
// height and how tab changes reach the controller and the toolbar. At 320 high the toolbar takes
// 10, the information bar 13 and the tabs the 297 between them. The controller's tab number is not
// the tab index: Leveling is a placeholder without a number, so Export at index 4 is tab 3.
TEST(SoundDesignerWindow, LayoutAndTabChanges)
{
    ScopedFolder folder("window");
    FakeManager manager;
    auto presets = std::make_unique<FakePresets>(folder.Path());
    ContentWindow content(manager, std::move(presets));
    content.setBounds(0, 0, 600, 320);
    EXPECT_EQ(content.Toolbar().getBounds(), juce::Rectangle<int>(0, 0, 600, 10));
    EXPECT_EQ(content.InfoBar().getBounds(), juce::Rectangle<int>(0, 307, 600, 13));
    EXPECT_EQ(content.Tabs().getBounds(), juce::Rectangle<int>(0, 10, 600, 297));

    const juce::StringArray names = content.Tabs().getTabNames();
    EXPECT_EQ(names, juce::StringArray({"Validation", "Featured", "Utilities", "Leveling", "Export"}));
    EXPECT_TRUE(content.Toolbar().ActionButton().isVisible());
    EXPECT_EQ(content.Toolbar().ActionButton().getButtonText(), "Validate/Refresh");

    content.Tabs().setCurrentTabIndex(4);
    EXPECT_EQ(content.Controller().mCurrentTab, 3);
    EXPECT_FALSE(content.Toolbar().ActionButton().isVisible());
    content.Tabs().setCurrentTabIndex(1);
    EXPECT_EQ(content.Controller().mCurrentTab, 1);
    // The placeholder page changes nothing.
    content.Tabs().setCurrentTabIndex(3);
    EXPECT_EQ(content.Controller().mCurrentTab, 1);
    content.Tabs().setCurrentTabIndex(0);
    EXPECT_EQ(content.Controller().mCurrentTab, 0);
    EXPECT_TRUE(content.Toolbar().ActionButton().isVisible());
    if (const char* shot = std::getenv("SOLVANE_SOUNDDESIGN_SHOT"))
    {
        content.setBounds(0, 0, 900, 600);
        content.Controller().SetStatus("Night Pads is not valid", StatusWarning);
        content.Controller().NotifyStateChanged();
        // A JUCE file stream appends to a file that exists, so an old picture is removed first.
        juce::File(shot).deleteFile();
        juce::FileOutputStream out{juce::File(shot)};
        juce::PNGImageFormat().writeImageToStream(content.createComponentSnapshot(content.getLocalBounds()), out);
    }
}

// A task waiting for the message thread while the window closes: the close
// cancels it, the wait is given up and the task thread ends.
TEST(SoundDesignerWindow, ClosingDuringAWaitForTheMessageThreadEndsTheTask)
{
    ScopedFolder folder("window-close");
    FakeManager manager;
    // Declared outside the block because the task writes it while the window is closing. It stays
    // -1 if the task never gets past its wait.
    std::atomic<int> outcome{-1};
    {
        ContentWindow content(manager, std::make_unique<FakePresets>(folder.Path()));
        SoundDesignerModeController& controller = content.Controller();
        controller.StartTask([&] { outcome = controller.RunWithMessageLock([] {}) ? 1 : 0; });
        // This is the message thread, and it sleeps without running messages, so the task's
        // request for the lock cannot be granted before the block ends and the content is
        // destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(outcome.load(), 0);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
