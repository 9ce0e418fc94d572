// The information bar under Xvfb: progress and CANCEL while a task runs,
// then the collected task's message flashed and faded, probed in pixels.

#include "SoundDesign/BottomInfoBar.h"

#include "SoundDesignFixture.h"

#include <future>

namespace juce
{
// Holds a controller task open on a promise so that the bar can be examined while the task runs,
// then lets it end and ticks the bar by hand until its message has faded. Control passes from the
// bar's CANCEL button through the message queue to the controller's task state, and back to the
// bar when a tick collects the finished task.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

juce::Colour PixelAt(juce::Component& component, int x, int y)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.f).getPixelAt(x, y);
}

TEST_F(ControllerTest, TheBarShowsProgressAndCancelThenTheMessageFadingToBlack)
{
    BottomInfoBar bar(*mController);
    bar.setBounds(0, 0, 400, 30);
    EXPECT_FALSE(bar.CancelButton().isVisible());
    EXPECT_EQ(bar.MessageLabel().getText(), "Please select a Pack and press Validate");

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The task blocks until release is set, so the checks below meet a task that is still running.
    // A shared_future is used because the lambda holds its own copy.
    mController->StartTask([this, released] {
        released.wait();
        mController->SetProgress(1.0);
        mController->SetStatus("Validation cancelled", StatusWarning);
    });
    mController->SetProgress(0.5);
    EXPECT_TRUE(bar.CancelButton().isVisible());
    EXPECT_EQ(bar.CancelButton().getBounds(), juce::Rectangle<int>(300, 0, 100, 30));
    EXPECT_EQ(bar.MessageLabel().getBounds(), juce::Rectangle<int>(0, 0, 300, 30));
    // Half of the three quarters is filled.
    EXPECT_EQ(PixelAt(bar, 100, 2), juce::Colour(InfoBarModel::kAccent));
    // The message area is 300 wide, so progress 0.5 fills up to x = 150: 100 is inside the fill
    // and 200 is beyond it.
    EXPECT_EQ(PixelAt(bar, 200, 2), juce::Colours::black);

    bar.CancelButton().triggerClick();
    // triggerClick only posts the click, so messages are run until the state changes, with a bound
    // that keeps a lost click from hanging the test.
    for (int i = 0; i < 100 && mController->GetTaskState() == TaskRunning; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
    EXPECT_EQ(mController->GetTaskState(), TaskCancelRequested);
    release.set_value();
    WaitUntilFinished();

    bar.Tick();
    EXPECT_EQ(mController->GetTaskState(), TaskIdle);
    EXPECT_EQ(bar.MessageLabel().getText(), "Validation cancelled");
    EXPECT_EQ(PixelAt(bar, 5, 2), juce::Colour(0xFFFFA500));
    while (bar.IsTicking())
        bar.Tick();
    EXPECT_FALSE(bar.CancelButton().isVisible());
    EXPECT_EQ(bar.MessageLabel().getBounds(), juce::Rectangle<int>(0, 0, 400, 30));
    EXPECT_EQ(PixelAt(bar, 5, 2), juce::Colours::black);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
