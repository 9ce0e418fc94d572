#pragma once
// A text editor's caret that blinks only while its editor has the keyboard
// focus. JUCE's own caret starts its blink timer whenever the editor places
// it, focused or not, so every editor of an idle window kept a timer running.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib
{

class FocusCaret : public juce::CaretComponent
{
public:
    static constexpr int kBlinkMs = 380;

    explicit FocusCaret(juce::Component* keyFocusOwner);

    // Places the caret and shows it at once while the owner has the focus;
    // hides it and stops blinking otherwise (the editor calls this when it
    // gains or loses the focus).
    void setCaretPosition(const juce::Rectangle<int>& characterArea) override;
    bool IsBlinking() const { return mBlink.isTimerRunning(); }

private:
    class Blink : public juce::Timer
    {
    public:
        explicit Blink(FocusCaret& owner) : mOwner(owner) {}
        void timerCallback() override;

    private:
        FocusCaret& mOwner;
    };

    bool ShouldBeShown() const;

    juce::Component* mOwner;
    Blink mBlink{*this};
};

}  // namespace Quarvin::JuceQuarvinLib
