#pragma once
// A slider bound to two parameters: Shift, Ctrl or the right button at mouse
// down switch a gesture to the second one; a double click resets both.
// Bar styles draw the range between the two values.

#include "Widgets/Slider.h"

namespace Quarvin::JuceQuarvinLib
{

class DoubleSlider : public Slider
{
public:
    using Slider::Slider;

    // The XML factory of "double_fader" and "double_knob".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Makes entry 0 or 1 the current and only selected one.
    void SelectParameter(int index);
    int GetSelectedIndex() const { return mCurrentIndex; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    float GetDragSensitivity(const juce::MouseEvent& event) override;
    // The bar styles show both values: the span between them over a groove,
    // with a mark at each end (one bar would show the first value only).
    void paint(juce::Graphics& g) override;
    // The positions of both parameters, through the steps and reverse.
    float GetPositionOf(int index);

private:
    void SwitchForGesture(const juce::ModifierKeys& mods);
};

}  // namespace Quarvin::JuceQuarvinLib
