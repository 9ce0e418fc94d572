#pragma once
// The sound-design tool's look: white-thumb scrollbars, square buttons unless
// joined to a neighbour, and toggles drawn as a white triangle that turns when on.

#include "LookAndFeel/ALookAndFeel.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class SDLookAndFeel : public ALookAndFeel
{
public:
    SDLookAndFeel();

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool isHighlighted, bool isDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown) override;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
