#pragma once
// How the browsers of several plug-in processes share one database file:
// the set-up runs unless another process marked an update ("DBUpdate" = 1)
// less than 120 s ago, in which case it waits and asks again; once set up,
// a change of the "UpdateCounter" row (another instance saved, deleted or
// indexed presets) makes the model read its lists again. Message thread.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

class BrowserStatusWatcher
{
public:
    // Seconds of the system clock; tests replace it.
    using Clock = std::function<uint64_t()>;
    static constexpr uint64_t kStaleUpdateSeconds = 120;
    static constexpr int kSetupTimer = 0;
    static constexpr int kSetupPollMs = 100;
    static constexpr int kStatusPollMs = 5000;

    explicit BrowserStatusWatcher(PresetBrowserModel& model, Clock clock = {});
    ~BrowserStatusWatcher();
    BrowserStatusWatcher(const BrowserStatusWatcher&) = delete;
    BrowserStatusWatcher& operator=(const BrowserStatusWatcher&) = delete;

    // Starts the set-up now when allowed; false when it waits for another process.
    bool Start(bool useWorker);
    bool IsWaiting() const { return mWaiting; }
    // The set-up is taken in: from now on only other instances' changes are watched.
    bool IsSettled() const { return mSettled; }
    // One tick of the timer; the period of the next tick in milliseconds.
    int TimerCallback(int timerId);
    // Whether this instance may bring the database in line now.
    bool MaySynchronise();
    // Runs once, on the tick that takes in the end of the set-up (the
    // playlists are read then, never while the set-up writes).
    void SetSettledHook(std::function<void()> hook) { mOnSettled = std::move(hook); }

private:
    std::string ReadCounter();
    // A settled tick: other instances' changes and the repair of instrument
    // rows without a category and of presets on a placeholder variation.
    void WatchAndRepair();

    PresetBrowserModel& mModel;
    Clock mClock;
    bool mWaiting = false;
    bool mUseWorker = true;
    bool mStarted = false;
    bool mSettled = false;
    std::string mSeenCounter;
    std::function<void()> mOnSettled;
};

} // namespace Quarvin::JuceQuarvinLib
