#pragma once
// The sound-design window: the toolbar, the tabbed pages and the information
// bar over the one controller, which lives exactly as long as the window.

#include "SoundDesign/BottomInfoBar.h"
#include "SoundDesign/SoundDesignerModeController.h"
#include "SoundDesign/ToolbarSoundDesigner.h"

#include <functional>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

// A page without content yet.
class TabLeveling : public juce::Component, public ObserverSoundDesigner
{
public:
    explicit TabLeveling(SoundDesignerModeController& controller) : mController(controller)
    {
        mController.AddObserver(this);
    }
    ~TabLeveling() override { mController.RemoveObserver(this); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF27272D)); }
    void OnPackChanged() override {}
    void OnStateChanged(int) override {}

private:
    SoundDesignerModeController& mController;
};

class Tab : public juce::TabbedComponent
{
public:
    Tab(SoundDesignerModeController& controller, ToolbarSoundDesigner& toolbar, bool validatorMode);
    void currentTabChanged(int index, const juce::String& name) override;

private:
    SoundDesignerModeController& mController;
    ToolbarSoundDesigner& mToolbar;
    juce::Colour mTabColour{0xFF27272D};
};

class ContentWindow : public juce::Component
{
public:
    ContentWindow(IPresetManager& presetManager, std::unique_ptr<ISoundDesignPresets> presets = nullptr);
    void paint(juce::Graphics& g) override;
    void resized() override;

    SoundDesignerModeController& Controller() { return mController; }
    ToolbarSoundDesigner& Toolbar() { return mToolbar; }
    Tab& Tabs() { return mTab; }
    BottomInfoBar& InfoBar() { return mInfoBar; }

private:
    juce::Colour mBackgroundColour{0xFF1B1B20};
    // Built first and destroyed last: every other member observes it.
    SoundDesignerModeController mController;
    ToolbarSoundDesigner mToolbar;
    Tab mTab;
    BottomInfoBar mInfoBar;
};

class SoundDesignerWindow : public juce::DocumentWindow
{
public:
    SoundDesignerWindow(IPresetManager& presetManager, bool disableAlwaysOnTop,
                        std::unique_ptr<ISoundDesignPresets> presets = nullptr);
    void closeButtonPressed() override;

    std::function<void()> mCloseCallback;
    ContentWindow& Content() { return mContent; }

private:
    ContentWindow mContent;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
