#include "UIControls/Messages/Tooltip.h"

#include "UIControls/Messages/TooltipComponent.h"

#include "LookAndFeel/ALookAndFeel.h"

namespace Quarvin::JuceQuarvinLib
{

Tooltip::Tooltip()
{
    setAlwaysOnTop(true);
}

void Tooltip::ShowText(const juce::String& text, juce::Component& widget)
{
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centred);
    // A desktop window: it takes the widget's size on screen (host scale,
    // zoom), text, gaps and arrow alike.
    mScale = TooltipComponent::ScreenScale(&widget);
    getProperties().set(ALookAndFeel::kBubbleScaleProperty, static_cast<double>(mScale));
    mText = text;
    attributed.append(text, juce::Font(kFontHeight * mScale));
    mLayout.createLayout(attributed, kMaxTextWidth * mScale, 10000000.0f);
    setPosition(&widget, juce::roundToInt(kDistance * mScale), juce::roundToInt(kArrowLength * mScale));
    toFront(false);
    if (!isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
    setAlpha(1.0f);
    repaint();
}

void Tooltip::getContentSize(int& width, int& height)
{
    const int padding = juce::roundToInt(kPadding * mScale);
    width = static_cast<int>(mLayout.getWidth()) + padding;
    height = static_cast<int>(mLayout.getHeight()) + padding;
}

void Tooltip::paintContent(juce::Graphics& g, int width, int height)
{
    g.setColour(findColour(juce::TooltipWindow::textColourId));
    mLayout.draw(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void Tooltip::timerCallback()
{
    if (mHideTime == 0 || juce::Time::getMillisecondCounter() < mHideTime)
        return;
    stopTimer();
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut(this, kFadeMs);
    setVisible(false);
}

void Tooltip::mouseDown(const juce::MouseEvent&)
{
    mHideTime = 0;
    if (!isTimerRunning())
        startTimer(kCheckPeriodMs);
}

}  // namespace Quarvin::JuceQuarvinLib
