#pragma once
// One validation result in its group's list: its text and, when the group
// is fixable, a "Fix" button.

#include "SoundDesign/CustomLabelListener.h"
#include "SoundDesign/PresetCheckResults.h"
#include "SoundDesign/SDLookAndFeel.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class GroupPresetToValidate;

class LinePresetToValidate : public juce::Component, private juce::Button::Listener
{
public:
    LinePresetToValidate(const PresetCheckResult& result, GroupPresetToValidate& group, bool fixable, int row);
    ~LinePresetToValidate() override;

    void resized() override;
    // A recycled line shows another row.
    void Show(const PresetCheckResult& result, int row, bool selected);
    CustomLabelListener& Label() { return mLabel; }
    juce::TextButton& FixButton() { return mFixButton; }

private:
    void buttonClicked(juce::Button* button) override;

    SDLookAndFeel mLookAndFeel;
    PresetCheckResult mResult;
    GroupPresetToValidate& mGroup;
    bool mFixable;
    CustomLabelListener mLabel;
    juce::TextButton mFixButton;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
