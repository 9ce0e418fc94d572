#pragma once
// The toolbar's pack box: its list is read again from the preset database
// each time it is pressed, the packs then "Result List".

#include "SoundDesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class ComboBoxSoundDesigner : public juce::ComboBox
{
public:
    explicit ComboBoxSoundDesigner(SoundDesignerModeController& controller);
    void mouseDown(const juce::MouseEvent& event) override;
    // The packs (ids 1 to n), a separator and "Result List" (n + 1); empty,
    // with the error shown, without the preset browser.
    bool Refill();

private:
    SoundDesignerModeController& mController;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
