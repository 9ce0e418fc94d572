#include "LookAndFeel/FocusCaret.h"

namespace Quarvin::JuceQuarvinLib
{

FocusCaret::FocusCaret(juce::Component* keyFocusOwner) : juce::CaretComponent(keyFocusOwner), mOwner(keyFocusOwner)
{
}

bool FocusCaret::ShouldBeShown() const
{
    return mOwner == nullptr ||
           (mOwner->hasKeyboardFocus(false) && !mOwner->isCurrentlyBlockedByAnotherModalComponent());
}

void FocusCaret::setCaretPosition(const juce::Rectangle<int>& characterArea)
{
    // The base class would start its own timer: the blink is ours.
    setBounds(characterArea.withWidth(2));
    const bool shown = ShouldBeShown();
    setVisible(shown);
    if (shown)
        mBlink.startTimer(kBlinkMs);
    else
        mBlink.stopTimer();
}

void FocusCaret::Blink::timerCallback()
{
    // A focus that went without the editor hearing of it stops the blink too.
    const bool shown = mOwner.ShouldBeShown();
    mOwner.setVisible(shown && !mOwner.isVisible());
    if (!shown)
        stopTimer();
}

}  // namespace Quarvin::JuceQuarvinLib
