/*
 * Sizes, places and paints the speech bubble. Anchor stores the widget's screen rectangle and
 * offsets and starts the delay; LayOut then fits the bubble to a text and places it again, since
 * the width decides the side. Painting relies on the arrow and corner sizes LayOut derives from
 * the height, and on the side UpdatePosition chose.
 */
#include "UIControls/Messages/TooltipComponent.h"

#include "UIControls/Messages/TooltipText.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

TooltipComponent::TooltipComponent(const std::string& name) : SmartComponent(name)
{
    mRoundedCorners = kAllSides;
    setOpaque(false);
}

float TooltipComponent::ScreenScale(const juce::Component* component)
{
    const float scale = component ? juce::Component::getApproximateScaleFactorForComponent(component) : 1.0f;
    return std::isfinite(scale) && scale > 0.0f ? std::clamp(scale, 0.1f, 16.0f) : 1.0f;
}

void TooltipComponent::Anchor(juce::Rectangle<int> screenArea, juce::Point<int> fixedPosition, float offsetLeft,
                              float offsetRight, float offsetY)
{
    mAnchor = screenArea;
    mFixedPosition = fixedPosition;
    mOffsetLeft = offsetLeft;
    mOffsetRight = offsetRight;
    mOffsetY = offsetY;
    mPlacedLeft = false;
    // The placement below still uses the previous text's width, so the next LayOut is told to
    // choose the side afresh.
    mReplace = true;
    UpdatePosition();
    stopTimer();
    StartDelay();
}

void TooltipComponent::UpdatePosition()
{
    // Casting a float outside int's range is undefined, so offsets are bounded first and
    // non-finite ones count as 0.
    const auto toInt = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e8f, 1.0e8f)) : 0; };
    if (mFixedPosition.x != kNoPosition || mFixedPosition.y != kNoPosition)
    {
        const float scale = GetGlobalScale();
        setTopLeftPosition(mAnchor.getX() + toInt(static_cast<float>(mFixedPosition.x) * scale),
                           mAnchor.getY() + toInt(static_cast<float>(mFixedPosition.y) * scale));
        return;
    }
    const int ax = mAnchor.getRight() + 5;
    const int cy = mAnchor.getY() + mAnchor.getHeight() / 2 + toInt(mOffsetY);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint({ax, cy});
    if (display == nullptr)
        return;
    const int y = cy - getHeight() / 2;
    // With the widget spanning x 100 to 150, no offsets and a width of 80, the bubble covers 155
    // to 235 if the display reaches that far, else 15 to 95. Once left, it stays left until the
    // flag is cleared, so a shorter text does not make it jump across.
    if (!mPlacedLeft && ax + toInt(mOffsetRight) + getWidth() <= display->userArea.getRight())
    {
        setTopLeftPosition(toInt(static_cast<float>(ax) + mOffsetRight), y);
        return;
    }
    mPlacedLeft = true;
    setTopLeftPosition(toInt(static_cast<float>(mAnchor.getX() - 5) + mOffsetLeft) - getWidth(), y);
}

void TooltipComponent::LayOut(const std::string& text)
{
    const float h = static_cast<float>(getHeight());
    mBubbleHeight = h;
    // A height of 30 gives an arrow about 10 long, its base running from y 10 to 20.
    mArrowHalfHeight = h * 0.33333334f;
    mArrowWidth = h * 0.33333334f;
    const float textWidth = GetCurrentFont().getStringWidthFloat(juce::String::fromUTF8(text.c_str()));
    setBounds(getX(), getY(), TooltipText::PopupWidth(h, textWidth), getHeight());
    // Only the first layout after anchoring reopens the choice of side.
    if (mReplace)
    {
        mPlacedLeft = false;
        mReplace = false;
    }
    UpdatePosition();
    mCorner = 0.15f * h;
    mShownText = text;
    SetText(text);
    repaint();
}

void TooltipComponent::PaintSmartComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float a = mArrowWidth;
    const float q = mArrowHalfHeight;
    juce::Path shape;
    if (mPlacedLeft)
        shape.addTriangle(w, h / 2.0f, w - a, h - q, w - a, q);
    else
        shape.addTriangle(0.0f, h / 2.0f, a, q, a, h - q);
    const juce::Rectangle<float> body(mPlacedLeft ? 0.0f : a, 0.0f, std::max(0.0f, w - a), h);
    shape.addRoundedRectangle(body, mCorner);
    g.setColour(mBackgroundColour);
    g.fillPath(shape);
    g.setColour(mTextColour);
    g.setFont(GetCurrentFont());
    g.drawText(juce::String::fromUTF8(GetText().c_str()), body, juce::Justification::centred, true);
}

}  // namespace Quarvin::JuceQuarvinLib
