#include "UIControls/Messages/Tooltip.h"

#include "UIControls/Messages/DesktopCompositor.h"
#include "UIControls/Messages/TooltipComponent.h"

#include "DeclarativeUI/SmartComponent.h"

#include "LookAndFeel/ALookAndFeel.h"

#include <array>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// The colour of the page at a point of the screen: the first widget under
// it, or around it, with a background colour of its own (none: fallback).
juce::Colour PageColourAt(juce::Component& widget, juce::Point<int> onScreen, juce::Colour fallback)
{
    juce::Component* top = widget.getTopLevelComponent();
    const juce::Point<int> local = top->getLocalPoint(nullptr, onScreen);
    if (!top->getLocalBounds().contains(local))
        return fallback;
    for (juce::Component* under = top->getComponentAt(local); under != nullptr; under = under->getParentComponent())
        if (const auto* page = dynamic_cast<DeclarativeUI::SmartComponent*>(under))
            if (const juce::Colour colour(page->GetBackgroundColour()); colour.isOpaque())
                return colour;
    return fallback;
}

}  // namespace

Tooltip::Tooltip()
{
    setAlwaysOnTop(true);
    mShadow = getComponentEffect();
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
    // A compositor may come or go between two hints: the window is made
    // again for the other kind. A hidden bubble's window is made again as
    // well: mapped again it would keep its place under the windows opened
    // since (the host's window of a reopened editor), and raising it needs
    // a window manager.
    const bool seeThrough = DesktopHasCompositor();
    if (isOnDesktop() && (seeThrough != mSeeThrough || !isVisible()))
        removeFromDesktop();
    mSeeThrough = seeThrough;
    setOpaque(!seeThrough);
    setComponentEffect(seeThrough ? mShadow : nullptr);
    const int distance = juce::roundToInt(kDistance * mScale);
    setPosition(&widget, distance, juce::roundToInt(kArrowLength * mScale));
    if (!seeThrough)
    {
        // The body's place alone: the margin would show black.
        setBounds(getBounds().reduced(distance));
        const auto screen = getScreenBounds();
        const juce::Colour fallback = findColour(juce::TooltipWindow::backgroundColourId);
        const std::array<juce::Point<int>, 4> corners = {screen.getTopLeft(), screen.getTopRight() - juce::Point<int>(1, 0),
                                                         screen.getBottomLeft() - juce::Point<int>(0, 1),
                                                         screen.getBottomRight() - juce::Point<int>(1, 1)};
        for (std::size_t i = 0; i < corners.size(); ++i)
            mBehind[i] = PageColourAt(widget, corners[i], fallback);
    }
    // Moved from where it stood: that place is the page's again.
    if (isVisible() && mPage != nullptr && !mShownArea.isEmpty() && mShownArea != getScreenBounds())
        mPage->repaint(mPage->getLocalArea(nullptr, mShownArea).expanded(1));
    mPage = widget.getTopLevelComponent();
    mShownArea = getScreenBounds();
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

void Tooltip::paint(juce::Graphics& g)
{
    if (mSeeThrough)
    {
        juce::BubbleComponent::paint(g);
        return;
    }
    // The window is the body: the page's colours behind its rounded
    // corners, and no arrow (its tip lies within the body).
    const auto area = getLocalBounds();
    const int halfWidth = area.getWidth() / 2;
    const int halfHeight = area.getHeight() / 2;
    const std::array<juce::Rectangle<int>, 4> quarters = {
        area.withSize(halfWidth, halfHeight), area.withLeft(halfWidth).withHeight(halfHeight),
        area.withWidth(halfWidth).withTop(halfHeight), area.withLeft(halfWidth).withTop(halfHeight)};
    for (std::size_t i = 0; i < quarters.size(); ++i)
    {
        g.setColour(mBehind[i]);
        g.fillRect(quarters[i]);
    }
    getLookAndFeel().drawBubble(g, *this, area.getCentre().toFloat(), area.toFloat());
    paintContent(g, area.getWidth(), area.getHeight());
}

void Tooltip::visibilityChanged()
{
    juce::BubbleComponent::visibilityChanged();
    if (isVisible() || mPage == nullptr || mShownArea.isEmpty())
        return;
    mPage->repaint(mPage->getLocalArea(nullptr, mShownArea).expanded(1));
    mShownArea = {};
}

void Tooltip::timerCallback()
{
    if (mHideTime == 0 || juce::Time::getMillisecondCounter() < mHideTime)
        return;
    stopTimer();
    // A fade's stand-in window is see-through: without a compositor it
    // would darken to black.
    if (isShowing() && mSeeThrough)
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
