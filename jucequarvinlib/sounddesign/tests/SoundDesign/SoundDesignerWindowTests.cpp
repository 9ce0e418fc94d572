// The window's layout and tabs: what a tab change does to the toolbar.

#include "SoundDesign/SoundDesignerWindow.h"

#include "SoundDesignFixture.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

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
    EXPECT_EQ(names, juce::StringArray({"Validation", "Leveling", "Export"}));
    EXPECT_TRUE(content.Toolbar().ActionButton().isVisible());
    EXPECT_EQ(content.Toolbar().ActionButton().getButtonText(), "Validate/Refresh");

    content.Tabs().setCurrentTabIndex(2);
    EXPECT_EQ(content.Controller().mCurrentTab, 3);
    EXPECT_FALSE(content.Toolbar().ActionButton().isVisible());
    content.Tabs().setCurrentTabIndex(1);
    EXPECT_EQ(content.Controller().mCurrentTab, 3);
    content.Tabs().setCurrentTabIndex(0);
    EXPECT_EQ(content.Controller().mCurrentTab, 0);
    EXPECT_TRUE(content.Toolbar().ActionButton().isVisible());
    if (const char* shot = std::getenv("SOLVANE_SOUNDDESIGN_SHOT"))
    {
        content.setBounds(0, 0, 900, 600);
        content.Controller().SetStatus("Night Pads is not valid", StatusWarning);
        content.Controller().NotifyStateChanged();
        juce::File(shot).deleteFile();
        juce::FileOutputStream out{juce::File(shot)};
        juce::PNGImageFormat().writeImageToStream(content.createComponentSnapshot(content.getLocalBounds()), out);
    }
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
