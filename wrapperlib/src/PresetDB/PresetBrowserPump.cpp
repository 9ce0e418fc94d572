#include "PresetDB/PresetBrowserPump.h"

#include "CLog.h"

#include <algorithm>
#include <vector>

namespace Quarvin::WrapperLib
{

using JuceQuarvinLib::BrowserStatusWatcher;

// The status poll of every set-up pump of the process; it runs while one
// pump is watched. One for the process, never deleted while the process
// runs: the last pump may go from inside a tick. Message thread only.
class PresetBrowserPump::SharedWatch final
{
public:
    static void Add(PresetBrowserPump& pump)
    {
        SharedWatch& watch = Instance();
        watch.mPumps.push_back(&pump);
        if (!watch.mTimer.IsRunning())
            watch.mTimer.Start(BrowserStatusWatcher::kStatusPollMs);
    }
    static void Remove(PresetBrowserPump& pump)
    {
        SharedWatch& watch = Instance();
        auto& pumps = watch.mPumps;
        pumps.erase(std::remove(pumps.begin(), pumps.end(), &pump), pumps.end());
        if (pumps.empty())
            watch.mTimer.Stop();
    }
    static int Count() { return int(Instance().mPumps.size()); }
    static void Tick() { Instance().Poll(); }

private:
    static SharedWatch& Instance()
    {
        static SharedWatch watch;
        return watch;
    }

    void Poll()
    {
        // A reload may close an instance: each pump is asked only while it
        // is still registered.
        const std::vector<PresetBrowserPump*> pumps = mPumps;
        for (PresetBrowserPump* pump : pumps)
            if (std::find(mPumps.begin(), mPumps.end(), pump) != mPumps.end())
                pump->Step();
    }

    std::vector<PresetBrowserPump*> mPumps;
    MessageThreadTimer mTimer{[this] { Poll(); }};
};

PresetBrowserPump::PresetBrowserPump(JuceQuarvinLib::PresetBrowserModel& model) : mWatcher(model)
{
    mWatcher.Start(true);
    StartTimer(mWatcher.IsWaiting() ? BrowserStatusWatcher::kStatusPollMs : BrowserStatusWatcher::kSetupPollMs);
}

PresetBrowserPump::~PresetBrowserPump()
{
    StopTimer();
    if (mWatching)
        SharedWatch::Remove(*this);
}

void PresetBrowserPump::StartTimer(int periodMs)
{
    mPeriodMs = periodMs;
    mTimer.Start(periodMs);
}

void PresetBrowserPump::StopTimer()
{
    mPeriodMs = 0;
    mTimer.Stop();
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
        StopTimer();
    }
    else if (next == BrowserStatusWatcher::kStatusPollMs && mWatcher.IsSettled())
    {
        // Set up: from now on the process's shared poll asks.
        StopTimer();
        mWatching = true;
        SharedWatch::Add(*this);
    }
    else if (next != mPeriodMs)
    {
        StartTimer(next);
    }
}

} // namespace Quarvin::WrapperLib
