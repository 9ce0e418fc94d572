#pragma once
// The tutorial editor's buttons: flat and square with a thin outline, the
// sides joined to a neighbour rounded off. Each editor part owns one.

#include "LookAndFeel/ALookAndFeel.h"

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

class TELookAndFeel : public ALookAndFeel
{
public:
    TELookAndFeel() : ALookAndFeel(ToolWindowTag{}) {}

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool highlighted,
                              bool down) override;

    // The fill a button gets for these states.
    static juce::Colour FillColour(juce::Colour colour, bool focused, bool enabled, bool highlighted, bool down);
};

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
