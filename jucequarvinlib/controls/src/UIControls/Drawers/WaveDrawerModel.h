#pragma once
// Geometry of the wave drawer's sliders, apart from the component.

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::WaveDrawerModel
{

// Leading decimal integer after blanks and sign; 0 without one.
int ParseCount(const std::string& text);
// Left edge of a slider at value 1, in reference-width units.
int BaseX(int index, int width, int count);
// Index of the slider nearest to the mouse; edges move right with depth.
int NearestSlider(const std::vector<int>& baseX, int referenceWidth, int width, int height, float mx, float my);
// Bounds of a slider for a value, in unscaled coordinates.
juce::Rectangle<int> SliderBounds(int baseX, float value, int width, int height, int referenceWidth,
                                  juce::Point<int> sliderSize);

}  // namespace Quarvin::JuceQuarvinLib::WaveDrawerModel
