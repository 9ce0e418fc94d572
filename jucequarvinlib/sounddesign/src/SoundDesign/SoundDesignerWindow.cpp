#include "SoundDesign/SoundDesignerWindow.h"

#include "SoundDesign/FeaturedPresetList.h"
#include "SoundDesign/TabExport.h"
#include "SoundDesign/TabPresetValidator.h"
#include "SoundDesign/TabUtils.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

Tab::Tab(SoundDesignerModeController& controller, ToolbarSoundDesigner& toolbar, bool validatorMode)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtLeft), mController(controller), mToolbar(toolbar)
{
    addTab("Validation", mTabColour, new TabPresetValidator(controller), true);
    if (!validatorMode)
    {
        addTab("Featured", mTabColour, new TabOrganize(controller), true);
        addTab("Utilities", mTabColour, new TabUtils(controller), true);
        addTab("Leveling", mTabColour, new TabLeveling(controller), true);
        addTab("Export", mTabColour, new TabExport(controller), true);
    }
    setTabBarDepth(40);
}

void Tab::currentTabChanged(int /*index*/, const juce::String& name)
{
    if (name == "Validation")
    {
        mController.mCurrentTab = 0;
        mToolbar.ActionButton().setVisible(true);
        mToolbar.ActionButton().setButtonText("Validate/Refresh");
    }
    else if (name == "Featured" || name == "Utilities" || name == "Export")
    {
        mController.mCurrentTab = name == "Featured" ? 1 : name == "Utilities" ? 2 : 3;
        mToolbar.ActionButton().setVisible(false);
    }
}

ContentWindow::ContentWindow(IPresetManager& presetManager, std::unique_ptr<ISoundDesignPresets> presets)
    : mController(presetManager, std::move(presets)),
      mToolbar(mController),
      mTab(mController, mToolbar, presetManager.IsValidatorMode()),
      mInfoBar(mController)
{
    mController.mSpellChecker = SpellChecker::CreateFromResources();
    addAndMakeVisible(mToolbar);
    addAndMakeVisible(mTab);
    addAndMakeVisible(mInfoBar);
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int toolbar = std::min(h, h / 32);
    const int bar = std::min(h - toolbar, h / 24);
    mToolbar.setBounds(0, 0, w, toolbar);
    mInfoBar.setBounds(0, h - bar, w, bar);
    mTab.setBounds(0, toolbar, w, h - toolbar - bar);
}

SoundDesignerWindow::SoundDesignerWindow(IPresetManager& presetManager, bool disableAlwaysOnTop,
                                         std::unique_ptr<ISoundDesignPresets> presets)
    : juce::DocumentWindow("Sound Design Manager", juce::Colour(0xFFF0F0F0), juce::DocumentWindow::allButtons, true),
      mContent(presetManager, std::move(presets))
{
    setContentNonOwned(&mContent, false);
    setAlwaysOnTop(!disableAlwaysOnTop);
    setResizable(true, true);
}

void SoundDesignerWindow::closeButtonPressed()
{
    if (mCloseCallback)
        mCloseCallback();
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
