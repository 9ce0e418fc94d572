#pragma once

#include "CLog.h"
#include "PresetDB/BrowserStatusWatcher.h"
#include "PresetDB/PresetBrowserModel.h"

#include <juce_events/juce_events.h>

namespace Quarvin::WrapperLib
{

// Message thread: starts the database set-up (or waits while another
// process runs one), takes in what it changed, then watches for changes
// other instances make.
class PresetBrowserPump final : public juce::Timer
{
public:
    explicit PresetBrowserPump(JuceQuarvinLib::PresetBrowserModel& model) : mWatcher(model)
    {
        mWatcher.Start(true);
        startTimer(mWatcher.IsWaiting() ? JuceQuarvinLib::BrowserStatusWatcher::kStatusPollMs
                                        : JuceQuarvinLib::BrowserStatusWatcher::kSetupPollMs);
    }
    ~PresetBrowserPump() override { stopTimer(); }
    void timerCallback() override
    {
        int next = JuceQuarvinLib::BrowserStatusWatcher::kStatusPollMs;
        try
        {
            next = mWatcher.TimerCallback(JuceQuarvinLib::BrowserStatusWatcher::kSetupTimer);
        }
        catch (const std::exception& e)
        {
            CLog::Log("database", CLog::kError, "preset browser update failed: ", e.what());
        }
        if (next <= 0)
            stopTimer();
        else if (next != getTimerInterval())
            startTimer(next);
    }

private:
    JuceQuarvinLib::BrowserStatusWatcher mWatcher;
};

} // namespace Quarvin::WrapperLib
