#include "UIControls/Messages/Tooltip.h"

#include "UIControls/Messages/TooltipComponent.h"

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
    // A desktop window: it takes the widget's size on screen (host scale, zoom).
    const float scale = TooltipComponent::ScreenScale(&widget);
    attributed.append(text, juce::Font(kFontHeight * scale));
    mLayout.createLayout(attributed, kMaxTextWidth * scale, 10000000.0f);
    setPosition(&widget, 15, 10);
    toFront(false);
    if (!isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
    setAlpha(1.0f);
    repaint();
}

void Tooltip::getContentSize(int& width, int& height)
{
    width = static_cast<int>(mLayout.getWidth()) + 16;
    height = static_cast<int>(mLayout.getHeight()) + 16;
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
