/*
 * Draws a status strip whose text, colour and timing come from a model, while task state and
 * progress are read from the controller. A state change resets the model and restarts the timer.
 * Each tick then advances the model, refreshes label, layout and painting, and goes on until the
 * model reports that it is done. The CANCEL button only passes a request to the controller; the
 * bar itself changes no task state there.
 */
#include "SoundDesign/BottomInfoBar.h"

#include "CLog.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
juce::Rectangle<int> ToRect(const BarRect& r)
{
    return {r.mX, r.mY, r.mWidth, r.mHeight};
}
}  // namespace

BottomInfoBar::BottomInfoBar(SoundDesignerModeController& controller) : mController(controller)
{
    mMessageLabel.setText(mModel.GetText(), juce::dontSendNotification);
    mMessageLabel.setJustificationType(juce::Justification::centred);
    mMessageLabel.setFont(juce::Font(20.f, juce::Font::plain));
    mMessageLabel.setColour(juce::Label::textColourId,
                            juce::Colour(InfoBarModel::ReadableTextColour(mModel.BackgroundColour())));
    mMessageLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(mMessageLabel);
    const juce::Colour accent(InfoBarModel::kAccent);
    mCancelButton.setColour(juce::TextButton::buttonColourId, accent);
    mCancelButton.setColour(juce::TextButton::buttonOnColourId, accent);
    mCancelButton.setColour(juce::TextButton::textColourOnId, juce::Colours::black);
    mCancelButton.setColour(juce::TextButton::textColourOffId, juce::Colours::black);
    mCancelButton.addListener(this);
    addAndMakeVisible(mCancelButton);
    // Has to follow addAndMakeVisible, which would show the button again.
    mCancelButton.setVisible(false);
    // Registered last, when the label and the button are ready for a notification.
    mController.AddObserver(this);
}

// The controller holds a plain pointer to this bar, so it must be removed here, and the controller
// has to outlive the bar.
BottomInfoBar::~BottomInfoBar()
{
    stopTimer();
    mController.RemoveObserver(this);
}

void BottomInfoBar::Layout()
{
    const bool running = mController.GetTaskState() == TaskRunning;
    // Counting a running task as well gives the label its narrower place even before the model
    // shows CANCEL.
    mMessageLabel.setBounds(ToRect(InfoBarModel::LabelBounds(getWidth(), getHeight(), running || mModel.IsCancelVisible())));
    mCancelButton.setBounds(ToRect(InfoBarModel::CancelBounds(getWidth(), getHeight())));
    mCancelButton.setVisible(mModel.IsCancelVisible());
}

void BottomInfoBar::resized()
{
    Layout();
}

void BottomInfoBar::paint(juce::Graphics& g)
{
    if (mController.GetTaskState() == TaskRunning)
    {
        g.fillAll(juce::Colours::black);
        g.setColour(juce::Colour(InfoBarModel::kAccent));
        g.fillRect(0, 0, InfoBarModel::ProgressWidth(getWidth(), mController.GetProgress()), getHeight());
        return;
    }
    g.fillAll(juce::Colour(mModel.BackgroundColour()));
}

void BottomInfoBar::OnStateChanged(int /*currentTab*/)
{
    mModel.OnStateChanged();
    Layout();
    stopTimer();
    startTimer(InfoBarModel::kTickMilliseconds);
}

void BottomInfoBar::Tick()
{
    // After an error the timer stops, so the same failure is not logged on every tick. The refresh
    // below still runs, and the next state change starts the timer again.
    try
    {
        if (!mModel.Tick(mController))
            stopTimer();
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "Information bar: ", e.what());
        stopTimer();
    }
    mMessageLabel.setText(mModel.GetText(), juce::dontSendNotification);
    // While a task runs the bar is black under its progress.
    const uint32_t background =
        mController.GetTaskState() == TaskRunning ? InfoBarModel::kBlack : mModel.BackgroundColour();
    mMessageLabel.setColour(juce::Label::textColourId, juce::Colour(InfoBarModel::ReadableTextColour(background)));
    Layout();
    repaint();
}

void BottomInfoBar::timerCallback()
{
    Tick();
}

void BottomInfoBar::buttonClicked(juce::Button* button)
{
    if (button == &mCancelButton)
        mController.RequestCancel();
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
