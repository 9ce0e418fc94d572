#pragma once
// A validation row's text: a press selects the row in its group's list, a
// double click loads the preset.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class GroupPresetToValidate;

class CustomLabelListener : public juce::Label
{
public:
    void mouseDown(const juce::MouseEvent& event) override;

    GroupPresetToValidate* mOwner = nullptr;
    int mRow = 0;
    std::string mPresetPath;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
