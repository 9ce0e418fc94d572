#pragma once
// The results of one error type: a collapse toggle, the type's title with
// its count, "Fix All" for a fixable group of two or more, and the list.

#include "SoundDesign/PresetCheckResults.h"
#include "SoundDesign/SDLookAndFeel.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include <functional>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class TabPresetValidator;

class GroupPresetToValidate : public juce::Component, public juce::ListBoxModel, private juce::Button::Listener
{
public:
    static constexpr int kFixAllWidth = 40;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kBottomMargin = 5;
    static constexpr int kRowHeight = 25;
    static constexpr int kIndent = 12;

    GroupPresetToValidate(int errorType, std::vector<PresetCheckResult> results, bool fixable,
                          SoundDesignerModeController& controller, TabPresetValidator* page, float width,
                          float height);
    ~GroupPresetToValidate() override;

    // The group's height for rows results in a page area of that height.
    static int GroupHeight(int rows, float height);

    void resized() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;

    std::function<void()> mOnSizeChanged;
    juce::ListBox& ListBox() { return mListBox; }
    SoundDesignerModeController& Controller() { return mController; }
    bool IsFixable() const { return mFixable; }
    juce::TextButton& FixAllButton() { return mFixAllButton; }
    juce::ToggleButton& Toggle() { return mToggleButton; }
    const juce::Label& Title() const { return mTitleLabel; }

private:
    void buttonClicked(juce::Button* button) override;

    SDLookAndFeel mLookAndFeel;
    TabPresetValidator* mTab;
    bool mFixable;
    SoundDesignerModeController& mController;
    std::vector<PresetCheckResult> mResults;
    juce::ListBox mListBox;
    int mExpandedHeight = 0;
    juce::ToggleButton mToggleButton;
    juce::TextButton mFixAllButton;
    juce::Label mTitleLabel;
    juce::Colour mListBackgroundColour{0xFF27272D};
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
