#include "DeclarativeUI/FrameClock.h"

#include "CLog.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

// One for the process, on the message thread; stopped while no timer runs,
// so that the one left at exit holds no JUCE timer. While a root view is on
// screen the frames ride on its display's refresh, which wakes the process
// anyway: a timer of its own would wake it once more every frame, out of step.
// Its own timer then only watches for the refresh to stop (the window went
// away) and takes over again.
class FrameClock : private juce::Timer
{
public:
    static FrameClock& Get()
    {
        static FrameClock clock;
        return clock;
    }

    ~FrameClock() override { stopTimer(); }

    void Add(ClockedTimer* client)
    {
        // Called at the next frame.
        client->mGatheredMs = std::max(0, client->mIntervalMs - kFrameIntervalMs);
        mClients.push_back(client);
        // The display that refreshed last may have gone meanwhile.
        if (mFollowsDisplay && juce::Time::getMillisecondCounterHiRes() - mLastRefresh >= kDisplayWatchMs)
            mFollowsDisplay = false;
        if (!isTimerRunning())
            startTimer(mFollowsDisplay ? kDisplayWatchMs : kFrameIntervalMs);
    }

    // A refresh of a display that shows a root view.
    void DisplayRefreshed()
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        mLastRefresh = now;
        if (mClients.empty() || mTicking)
            return;
        if (!mFollowsDisplay)
        {
            mFollowsDisplay = true;
            startTimer(kDisplayWatchMs);
        }
        // Refreshes come every 7 to 17 ms (several views may report the same
        // one): a frame takes those that make up its interval best.
        const double elapsed = now - mLastFrame;
        if (elapsed < kFrameIntervalMs - kRefreshSlackMs)
            return;
        mLastFrame = now;
        RunFrame(int(std::min(elapsed, 2.0 * kFrameIntervalMs) + 0.5), kRefreshSlackMs);
    }

    bool FollowsDisplay() const { return mFollowsDisplay; }

    void Remove(ClockedTimer* client)
    {
        const auto it = std::find(mClients.begin(), mClients.end(), client);
        if (it == mClients.end())
            return;
        // A frame in progress skips the emptied place; it is dropped after.
        if (mTicking)
            *it = nullptr;
        else
            mClients.erase(it);
        if (Count() == 0)
            stopTimer();
    }

    std::size_t Count() const
    {
        return std::size_t(
            std::count_if(mClients.begin(), mClients.end(), [](const ClockedTimer* c) { return c != nullptr; }));
    }

private:
    FrameClock() = default;

    void timerCallback() override
    {
        if (mFollowsDisplay)
        {
            if (juce::Time::getMillisecondCounterHiRes() - mLastRefresh < kDisplayWatchMs)
                return;
            mFollowsDisplay = false;
            startTimer(kFrameIntervalMs);
        }
        // The first refresh frame counts from here: no frame twice over.
        mLastFrame = juce::Time::getMillisecondCounterHiRes();
        RunFrame(kFrameIntervalMs, 0);
    }

    // Each timer gathers the frame's milliseconds; one short of its period by
    // at most the slack is due (refresh frames do not divide every period).
    void RunFrame(int frameMs, int slackMs)
    {
        // Timers started during this frame are called from the next one.
        const std::size_t count = mClients.size();
        mTicking = true;
        for (std::size_t i = 0; i < count && i < mClients.size(); ++i)
        {
            ClockedTimer* client = mClients[i];
            if (client == nullptr)
                continue;
            client->mGatheredMs += frameMs;
            if (client->mGatheredMs + slackMs < client->mIntervalMs)
                continue;
            // A late frame does not bunch the calls that follow it.
            client->mGatheredMs =
                std::clamp(client->mGatheredMs - client->mIntervalMs, 0, client->mIntervalMs);
            try
            {
                client->timerCallback();
            }
            catch (const std::exception& e)
            {
                CLog::Log("gui", CLog::kError, "FrameClock [ timerCallback ] ", e.what());
            }
        }
        mTicking = false;
        mClients.erase(std::remove(mClients.begin(), mClients.end(), nullptr), mClients.end());
        if (mClients.empty())
            stopTimer();
    }

    // Without a refresh for this long the clock's own timer paces the frames.
    static constexpr int kDisplayWatchMs = 250;
    static constexpr int kRefreshSlackMs = 5;

    std::vector<ClockedTimer*> mClients;
    bool mTicking = false;
    bool mFollowsDisplay = false;
    double mLastRefresh = 0.0;
    double mLastFrame = 0.0;
};

ClockedTimer::~ClockedTimer()
{
    stopTimer();
}

void ClockedTimer::startTimer(int intervalMs)
{
    intervalMs = std::max(1, intervalMs);
    if (mRunning)
    {
        // A new period applies from the next call on.
        mIntervalMs = intervalMs;
        return;
    }
    mIntervalMs = intervalMs;
    mRunning = true;
    FrameClock::Get().Add(this);
}

void ClockedTimer::stopTimer()
{
    if (!mRunning)
        return;
    mRunning = false;
    FrameClock::Get().Remove(this);
}

std::size_t ClockedTimerCount()
{
    return FrameClock::Get().Count();
}

void DisplayRefreshed()
{
    FrameClock::Get().DisplayRefreshed();
}

bool FrameClockFollowsDisplay()
{
    return FrameClock::Get().FollowsDisplay();
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
