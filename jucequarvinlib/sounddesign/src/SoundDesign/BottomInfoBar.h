#pragma once
// The strip at the bottom of the sound-design window: the status message
// flashed in its level's colour, the running task's progress with CANCEL,
// and the timer that returns a finished task to idle and tells every page.

#include "SoundDesign/InfoBarModel.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class BottomInfoBar : public juce::Component,
                      private juce::Button::Listener,
                      public ObserverSoundDesigner,
                      private juce::Timer
{
public:
    explicit BottomInfoBar(SoundDesignerModeController& controller);
    ~BottomInfoBar() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void OnStateChanged(int currentTab) override;
    void OnPackChanged() override {}

    // One tick of the bar's timer (tests drive it directly).
    void Tick();
    const InfoBarModel& Model() const { return mModel; }
    juce::TextButton& CancelButton() { return mCancelButton; }
    const juce::Label& MessageLabel() const { return mMessageLabel; }
    bool IsTicking() const { return isTimerRunning(); }

private:
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;
    void Layout();

    SoundDesignerModeController& mController;
    InfoBarModel mModel;
    juce::Label mMessageLabel;
    juce::TextButton mCancelButton{"CANCEL"};
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
