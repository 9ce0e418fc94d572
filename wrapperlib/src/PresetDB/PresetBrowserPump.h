#pragma once

#include "PresetDB/BrowserStatusWatcher.h"
#include "PresetDB/PresetBrowserModel.h"
#include "VST3/MessageThread.h"

#include <functional>
#include <utility>

namespace Quarvin::WrapperLib
{

// Message thread: starts the database set-up (or waits while another
// process runs one), takes in what it changed, then watches for changes
// other instances make. Once set up, the pumps of every instance of the
// process are asked on one shared timer: one wake-up per status period,
// however many instances there are. The timers are the message thread's
// own, not JUCE's: JUCE's timer thread, once started, wakes ten times a
// second for as long as the process lives.
class PresetBrowserPump final
{
public:
    explicit PresetBrowserPump(JuceQuarvinLib::PresetBrowserModel& model);
    ~PresetBrowserPump();
    PresetBrowserPump(const PresetBrowserPump&) = delete;
    PresetBrowserPump& operator=(const PresetBrowserPump&) = delete;
    void timerCallback();
    bool isTimerRunning() const { return mTimer.IsRunning(); }
    // Runs once the set-up is taken in.
    void SetSettledHook(std::function<void()> hook) { mWatcher.SetSettledHook(std::move(hook)); }
    // Watched on the process's shared timer (its own timer stopped).
    bool IsWatching() const { return mWatching; }
    // How many pumps the shared timer asks, and one of its ticks; tests.
    static int WatchedPumps();
    static void TickSharedWatch();

private:
    class SharedWatch;
    // One tick of the watcher; the period of the next.
    int Step();

    void StartTimer(int periodMs);
    void StopTimer();

    JuceQuarvinLib::BrowserStatusWatcher mWatcher;
    bool mWatching = false;
    int mPeriodMs = 0;
    MessageThreadTimer mTimer{[this] { timerCallback(); }};
};

} // namespace Quarvin::WrapperLib
