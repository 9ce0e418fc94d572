#pragma once
// The strip at the top of the sound-design window: the pack box on the left
// chooses what the whole tool works on, the action button on the right
// starts the validation (Validation page only).

#include "SoundDesign/ComboBoxSoundDesigner.h"
#include "SoundDesign/SDLookAndFeel.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class ToolbarSoundDesigner : public juce::Component,
                             private juce::Button::Listener,
                             private juce::ComboBox::Listener
{
public:
    explicit ToolbarSoundDesigner(SoundDesignerModeController& controller);
    ~ToolbarSoundDesigner() override;

    void resized() override;
    ComboBoxSoundDesigner& PackCombo() { return mPackCombo; }
    juce::TextButton& ActionButton() { return mActionButton; }

private:
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    SDLookAndFeel mButtonLookAndFeel;
    SoundDesignerModeController& mController;
    ComboBoxSoundDesigner mPackCombo;
    juce::TextButton mActionButton{"Refresh Validation"};
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
