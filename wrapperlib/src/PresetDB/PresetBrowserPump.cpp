#include "PresetDB/PresetBrowserPump.h"

#include "CLog.h"

#include <algorithm>
#include <vector>

namespace Quarvin::WrapperLib
{

using JuceQuarvinLib::BrowserStatusWatcher;

// The status poll of every set-up pump of the process; it exists while one
// pump is watched. Message thread only.
class PresetBrowserPump::SharedWatch final : public juce::Timer
{
public:
    static void Add(PresetBrowserPump& pump)
    {
        if (!sInstance)
            sInstance = new SharedWatch;
        sInstance->mPumps.push_back(&pump);
        if (!sInstance->isTimerRunning())
            sInstance->startTimer(BrowserStatusWatcher::kStatusPollMs);
    }
    static void Remove(PresetBrowserPump& pump)
    {
        if (!sInstance)
            return;
        auto& pumps = sInstance->mPumps;
        pumps.erase(std::remove(pumps.begin(), pumps.end(), &pump), pumps.end());
        if (pumps.empty())
        {
            delete sInstance;
            sInstance = nullptr;
        }
    }
    static int Count() { return sInstance ? int(sInstance->mPumps.size()) : 0; }
    static void Tick()
    {
        if (sInstance)
            sInstance->timerCallback();
    }

    ~SharedWatch() override { stopTimer(); }

    void timerCallback() override
    {
        // A reload may close an instance: each pump is asked only while it
        // is still registered.
        const std::vector<PresetBrowserPump*> pumps = mPumps;
        SharedWatch* self = this;
        for (PresetBrowserPump* pump : pumps)
        {
            if (sInstance != self)
                return;
            if (std::find(mPumps.begin(), mPumps.end(), pump) != mPumps.end())
                pump->Step();
        }
    }

private:
    static SharedWatch* sInstance;
    std::vector<PresetBrowserPump*> mPumps;
};

PresetBrowserPump::SharedWatch* PresetBrowserPump::SharedWatch::sInstance = nullptr;

PresetBrowserPump::PresetBrowserPump(JuceQuarvinLib::PresetBrowserModel& model) : mWatcher(model)
{
    mWatcher.Start(true);
    startTimer(mWatcher.IsWaiting() ? BrowserStatusWatcher::kStatusPollMs : BrowserStatusWatcher::kSetupPollMs);
}

PresetBrowserPump::~PresetBrowserPump()
{
    stopTimer();
    if (mWatching)
        SharedWatch::Remove(*this);
}

int PresetBrowserPump::WatchedPumps()
{
    return SharedWatch::Count();
}

void PresetBrowserPump::TickSharedWatch()
{
    SharedWatch::Tick();
}

int PresetBrowserPump::Step()
{
    try
    {
        return mWatcher.TimerCallback(BrowserStatusWatcher::kSetupTimer);
    }
    catch (const std::exception& e)
    {
        CLog::Log("database", CLog::kError, "preset browser update failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log("database", CLog::kError, "preset browser update failed");
    }
    return BrowserStatusWatcher::kStatusPollMs;
}

void PresetBrowserPump::timerCallback()
{
    const int next = Step();
    if (next <= 0)
    {
        stopTimer();
    }
    else if (next == BrowserStatusWatcher::kStatusPollMs && mWatcher.IsSettled())
    {
        // Set up: from now on the process's shared poll asks.
        stopTimer();
        mWatching = true;
        SharedWatch::Add(*this);
    }
    else if (next != getTimerInterval())
    {
        startTimer(next);
    }
}

} // namespace Quarvin::WrapperLib
