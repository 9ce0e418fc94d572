#pragma once
// Ticks that many widgets share: every ClockedTimer is called from a single
// message-thread frame clock, so that meters, traces and the repaints they ask
// for wake the process once per frame rather than once each, out of step.
// The interface is juce::Timer's. A timer is called at the first frame at
// which its period has passed: one of 40 ms ticks on five frames of six, one
// shorter than a frame on every frame; the first call comes at the next frame.
// While a root view shows, the frames come from its display's refreshes and
// count the time that passed, so periods keep their pace.

#include <cstddef>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class FrameClock;

// The pace of what animates on its own (a trace, a scope): about the rate the
// eye needs, the root view's animation tick's at the default frame limit.
constexpr int kFrameIntervalMs = 1000 / 30;

class ClockedTimer
{
public:
    ClockedTimer() = default;
    ClockedTimer(const ClockedTimer&) = delete;
    ClockedTimer& operator=(const ClockedTimer&) = delete;
    virtual ~ClockedTimer();

    virtual void timerCallback() = 0;

    // Message thread only. A running timer keeps its place in the clock
    // when the period does not change.
    void startTimer(int intervalMs);
    void stopTimer();
    bool isTimerRunning() const { return mRunning; }
    int getTimerInterval() const { return mIntervalMs; }

private:
    friend class FrameClock;
    bool mRunning = false;
    int mIntervalMs = 0;
    // Time gathered towards the next call.
    int mGatheredMs = 0;
};

// How many timers run on the frame clock (for tests and diagnostics).
std::size_t ClockedTimerCount();

// Message thread: a display that shows a root view refreshed. While these
// come, frames are taken from them rather than from a timer of the clock's.
void DisplayRefreshed();
// Whether the frames follow a display's refreshes (for tests and diagnostics).
bool FrameClockFollowsDisplay();

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
