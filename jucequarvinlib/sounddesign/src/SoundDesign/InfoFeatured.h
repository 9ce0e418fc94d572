#pragma once
// A featured list's counts: presets per type (every known type listed) and
// per sound designer (only those present).

#include "SoundDesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class InfoFeatured : public juce::Component
{
public:
    explicit InfoFeatured(SoundDesignerModeController& controller);
    void paint(juce::Graphics& g) override;
    void resized() override;

    void Reset();
    void UpdateTypesLabel();
    // Tells the observers too.
    void UpdateDesignersLabel();
    void Count(const PresetDataId& id, int change);

    std::map<std::string, int> mTypeCounts;
    std::map<std::string, int> mDesignerCounts;
    juce::Label mTypesLabel;
    juce::Label mDesignersLabel;

private:
    SoundDesignerModeController& mController;
    // Set when the panel is made: new type names do not grow the label.
    int mTypesHeight = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
