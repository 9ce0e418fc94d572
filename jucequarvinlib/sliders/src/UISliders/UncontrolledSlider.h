#pragma once
// A slider-like widget without a parameter: it holds a plain value, draws
// it as a bar and changes it by vertical drags. Subclasses say what the
// value means.

#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

// The value a vertical drag reaches: one pixel up adds 0.01, limited to
// [-1, 1] when bipolar, else [0, 1].
float UncontrolledDragValue(float dragValue, int pixelsDown, bool bipolar);
// The bar of a value in a slider of that size.
juce::Rectangle<float> UncontrolledBar(float value, bool bipolar, bool horizontal, float width, float height);

class IUncontrolledSlider : public DeclarativeUI::SmartComponent
{
public:
    explicit IUncontrolledSlider(const std::string& name) : SmartComponent(name) {}

    virtual float GetValue() = 0;
    virtual void SetValue(float value) = 0;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void PaintSmartComponent(juce::Graphics& g) override;

protected:
    float mValue = 0.0f;
    bool mBipolar = false;
    int mOrientation = 0;  // 0: the bar grows horizontally
    juce::Colour mBarColour{juce::Colours::aqua};
    bool mDragging = false;
    float mDragValue = -1.0f;
    int mLastMouseY = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Sliders
