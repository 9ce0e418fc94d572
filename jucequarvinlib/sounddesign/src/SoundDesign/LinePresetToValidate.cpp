#include "SoundDesign/LinePresetToValidate.h"

#include "CLog.h"
#include "SoundDesign/GroupPresetToValidate.h"
#include "SoundDesign/PresetCheckFixes.h"
#include "SoundDesign/HandlerErrors.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
constexpr int kFixButtonWidth = 30;
}

LinePresetToValidate::LinePresetToValidate(const PresetCheckResult& result, GroupPresetToValidate& group, bool fixable,
                                           int row)
    : mResult(result), mGroup(group), mFixable(fixable)
{
    mLabel.mOwner = &group;
    addAndMakeVisible(mLabel);
    if (mFixable)
    {
        mFixButton.setButtonText("Fix");
        mFixButton.addListener(this);
        addAndMakeVisible(mFixButton);
    }
    mFixButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
    mFixButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mFixButton.setLookAndFeel(&mLookAndFeel);
    Show(result, row, false);
}

LinePresetToValidate::~LinePresetToValidate()
{
    mFixButton.setLookAndFeel(nullptr);
}

void LinePresetToValidate::Show(const PresetCheckResult& result, int row, bool selected)
{
    mResult = result;
    mLabel.setText(juce::String::fromUTF8(result.mMessage.c_str()), juce::dontSendNotification);
    mLabel.mRow = row;
    mLabel.mPresetPath = result.mFilePath;
    mLabel.setColour(juce::Label::textColourId, selected ? juce::Colours::black : juce::Colours::white);
}

void LinePresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mLabel.setBounds(0, 0, w, h);
    if (mFixable)
        mFixButton.setBounds(w - kFixButtonWidth, h / 16, kFixButtonWidth, h - h / 8);
}

void LinePresetToValidate::buttonClicked(juce::Button* button)
{
    if (button != &mFixButton)
        return;
    // The fix rebuilds the page, this line included: nothing of it is used after.
    SoundDesignerModeController& controller = mGroup.Controller();
    const PresetCheckResult result = mResult;
    try
    {
        FixOne(controller, result);
    }
    catch (const std::exception& e)
    {
        ShowHandlerError(controller, "Fix: ", e);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
