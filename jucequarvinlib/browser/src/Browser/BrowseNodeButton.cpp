/*
 * Translates browse-tree calls into hover and mouse events on a Button. The button is held through
 * a JUCE SafePointer, which turns null when the component is deleted, so a node may outlive its
 * button and its calls then do nothing.
 */
#include "Browser/BrowseNodeButton.h"

#include "Widgets/Button.h"

namespace Quarvin::JuceQuarvinLib::Browser
{

BrowseNodeButton::BrowseNodeButton(Button& button) : mButton(&button) {}

void BrowseNodeButton::SetBrowseMark(bool marked)
{
    // Remembered even without a button, so IsMarked still answers correctly.
    mMarked = marked;
    if (mButton == nullptr)
        return;
    mButton->SetForcedHover(marked);
    mButton->repaint();
}

bool BrowseNodeButton::IsOn() const
{
    return mButton != nullptr && mButton->GetToggleState();
}

// Callers must have checked mButton first. Press position and event position are equal, so the
// event reads as a single click without a drag.
juce::MouseEvent BrowseNodeButton::EventAtCentre(juce::ModifierKeys mods) const
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre = mButton->getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent(source, centre, mods, 1.0f, 0, 0, 0, 0, mButton.getComponent(), mButton.getComponent(),
                            now, centre, now, 1, false);
}

void BrowseNodeButton::Click()
{
    if (mButton == nullptr)
        return;
    // The press and release the mouse would give, so the button's own
    // connections run as for a click.
    mButton->mouseDown(EventAtCentre(juce::ModifierKeys::leftButtonModifier));
    // Checked again because the press may run code that deletes the button.
    if (mButton != nullptr)
        mButton->mouseUp(EventAtCentre(juce::ModifierKeys()));
}

void BrowseNodeButton::HoverEnter()
{
    if (mButton != nullptr)
        mButton->mouseEnter(EventAtCentre(juce::ModifierKeys()));
}

void BrowseNodeButton::HoverExit()
{
    if (mButton != nullptr)
        mButton->mouseExit(EventAtCentre(juce::ModifierKeys()));
}

} // namespace Quarvin::JuceQuarvinLib::Browser
