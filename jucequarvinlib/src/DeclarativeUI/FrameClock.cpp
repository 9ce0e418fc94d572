#include "DeclarativeUI/FrameClock.h"

#include "CLog.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

// One for the process, on the message thread; stopped while no timer runs,
// so that the one left at exit holds no JUCE timer.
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
        if (!isTimerRunning())
            startTimer(kFrameIntervalMs);
    }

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
        // Timers started during this frame are called from the next one.
        const std::size_t count = mClients.size();
        mTicking = true;
        for (std::size_t i = 0; i < count && i < mClients.size(); ++i)
        {
            ClockedTimer* client = mClients[i];
            if (client == nullptr)
                continue;
            client->mGatheredMs += kFrameIntervalMs;
            if (client->mGatheredMs < client->mIntervalMs)
                continue;
            // A late frame does not bunch the calls that follow it.
            client->mGatheredMs = std::min(client->mGatheredMs - client->mIntervalMs, client->mIntervalMs);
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

    std::vector<ClockedTimer*> mClients;
    bool mTicking = false;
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

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
