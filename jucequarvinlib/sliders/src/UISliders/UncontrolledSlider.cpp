/*
 * Turns vertical mouse movement into a plain value and paints that value as a bar. A press copies
 * the subclass's value, each move applies the step since the previous event to that copy and
 * passes it to SetValue, and the release reads the value back. Painting asks GetValue, so the bar
 * shows what the subclass reports rather than the running copy.
 */
#include "UISliders/UncontrolledSlider.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Sliders
{

float UncontrolledDragValue(float dragValue, int pixelsDown, bool bipolar)
{
    // Screen y grows downwards, hence the minus: from 0.5, a move of -10 gives 0.6.
    const float value = dragValue - 0.01f * static_cast<float>(pixelsDown);
    return std::clamp(value, bipolar ? -1.0f : 0.0f, 1.0f);
}

juce::Rectangle<float> UncontrolledBar(float value, bool bipolar, bool horizontal, float width, float height)
{
    const float a = std::fabs(value);
    if (horizontal)
    {
        if (!bipolar)
            return {0.0f, 0.0f, width * a, height};
        // A bipolar bar starts at the middle: width 100 and value -0.5 give length 25 and x 25, so
        // it covers 25 to 50.
        const float length = width / 2.0f * a;
        return {value > 0.0f ? width / 2.0f : width / 2.0f - length, 0.0f, length, height};
    }
    if (!bipolar)
        return {0.0f, height - height * a, width, height * a};
    const float length = height / 2.0f * a;
    return {0.0f, value > 0.0f ? height / 2.0f - length : height / 2.0f, width, length};
}

void IUncontrolledSlider::mouseDown(const juce::MouseEvent& event)
{
    mDragging = true;
    mDragValue = GetValue();
    mLastMouseY = event.getEventRelativeTo(this).getPosition().y;
}

void IUncontrolledSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragging)
        return;
    const int y = event.getEventRelativeTo(this).getPosition().y;
    const float value = UncontrolledDragValue(mDragValue, y - mLastMouseY, mBipolar);
    mLastMouseY = y;
    SetValue(value);
    // The copy keeps the unrounded value, so small steps still add up when a subclass rounds in
    // SetValue.
    mDragValue = value;
    repaint();
}

void IUncontrolledSlider::mouseUp(const juce::MouseEvent&)
{
    mDragging = false;
    mDragValue = GetValue();
}

void IUncontrolledSlider::PaintSmartComponent(juce::Graphics& g)
{
    {
        // The base draws the background, then its own border and text: those
        // are drawn once, below, over the bar.
        // Hidden through the display flag, not the text colour: an SVG
        // background takes the text colour for its black.
        const bool border = mBorder;
        const bool text = mTextDisplay;
        mBorder = false;
        mTextDisplay = false;
        SmartComponent::PaintSmartComponent(g);
        mBorder = border;
        mTextDisplay = text;
    }
    g.setColour(mBarColour);
    g.fillRect(UncontrolledBar(GetValue(), mBipolar, mOrientation == 0, static_cast<float>(getWidth()),
                               static_cast<float>(getHeight())));
    if (IsBorderShown())
    {
        const float thickness = std::max(GetEffectiveBorderThickness(), 0.1f);
        DrawOutline(g, juce::Colour(GetBorderColour()), thickness, 0.0f, 0.0f, static_cast<float>(getWidth()),
                    static_cast<float>(getHeight()));
    }
    DrawText(g, false);
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
