#pragma once
// Test helpers for the audio path under load: every thread of the process on
// one core (as in a container with one core, or a host with many plug-ins on
// a loaded machine), optional real-time priority, and a paced audio loop that
// records how late each process call returns.

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace EngineTest
{

// Pins every thread of this process, and so every thread started later, to
// one core; the destructor gives each back the mask it had.
class OneCorePin
{
public:
    OneCorePin()
    {
        cpu_set_t all;
        CPU_ZERO(&all);
        if (sched_getaffinity(0, sizeof(all), &all) != 0) return;
        int core = -1;
        for (int c = 0; c < CPU_SETSIZE && core < 0; ++c)
            if (CPU_ISSET(c, &all)) core = c;
        if (core < 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks) return;
        mOk = true;
        while (dirent* entry = readdir(tasks))
        {
            const pid_t tid = pid_t(std::atoi(entry->d_name));
            if (tid <= 0) continue;
            cpu_set_t before;
            if (sched_getaffinity(tid, sizeof(before), &before) != 0) continue;
            if (sched_setaffinity(tid, sizeof(one), &one) != 0)
                mOk = false;
            else
                mSaved.push_back({tid, before});
        }
        closedir(tasks);
    }
    ~OneCorePin()
    {
        for (auto& [tid, mask] : mSaved) sched_setaffinity(tid, sizeof(mask), &mask);
    }
    OneCorePin(const OneCorePin&) = delete;
    OneCorePin& operator=(const OneCorePin&) = delete;

    bool Ok() const { return mOk; }

private:
    bool mOk = false;
    std::vector<std::pair<pid_t, cpu_set_t>> mSaved;
};

enum class AudioPriority
{
    kNormal,
    kRealTimeAboveWorker, // the mixer worker runs 10 below the maximum
};

inline bool SetThreadPriority(pthread_t thread, AudioPriority priority)
{
    sched_param param{};
    if (priority == AudioPriority::kNormal) return pthread_setschedparam(thread, SCHED_OTHER, &param) == 0;
    param.sched_priority = sched_get_priority_max(SCHED_FIFO) - 5;
    return pthread_setschedparam(thread, SCHED_FIFO, &param) == 0;
}

// Runs process calls at a fixed period on its own thread until Stop. A call
// counts as late by the time between its due time and its return; a call
// still running after the rescue delay has its thread dropped to normal
// priority (so that a thread spinning at real-time priority cannot keep the
// test from ending) and is reported as stalled.
class PacedAudioLoop
{
public:
    using Clock = std::chrono::steady_clock;

    PacedAudioLoop(std::function<void(int block)> process, std::chrono::microseconds period, AudioPriority priority)
        : mProcess(std::move(process)), mPeriod(period), mPriority(priority)
    {
    }

    // False when the priority could not be set (the loop does not start).
    bool Start()
    {
        mThread = std::thread([this] {
            const bool ok = SetThreadPriority(pthread_self(), mPriority);
            mStarted = ok ? 1 : -1;
            if (ok) Run();
        });
        while (mStarted.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (mStarted.load() < 0)
        {
            mThread.join();
            return false;
        }
        return true;
    }

    // Watches for stalls until done() is true, then stops the loop.
    void WatchUntil(const std::function<bool()>& done, std::chrono::milliseconds rescueAfter)
    {
        while (!done())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int64_t since = mCallStart.load();
            if (since != 0 && Clock::now().time_since_epoch().count() - since >
                                  std::chrono::duration_cast<Clock::duration>(rescueAfter).count())
            {
                mStalled = true;
                SetThreadPriority(mThread.native_handle(), AudioPriority::kNormal);
            }
        }
        mStop = true;
        if (mThread.joinable()) mThread.join();
    }

    bool Stalled() const { return mStalled.load(); }
    int Blocks() const { return mBlocks.load(); }
    std::chrono::microseconds WorstLateness() const { return std::chrono::microseconds(mWorstLateUs.load()); }
    std::chrono::microseconds WorstCall() const { return std::chrono::microseconds(mWorstCallUs.load()); }

private:
    void Run()
    {
        Clock::time_point due = Clock::now();
        for (int block = 0; !mStop.load(); ++block)
        {
            std::this_thread::sleep_until(due);
            const Clock::time_point start = Clock::now();
            mCallStart = start.time_since_epoch().count();
            mProcess(block);
            mCallStart = 0;
            const Clock::time_point end = Clock::now();
            Record(mWorstCallUs, end - start);
            Record(mWorstLateUs, end - due);
            ++mBlocks;
            // A late block does not make the following ones late as well.
            due = std::max(due + mPeriod, end);
        }
    }

    static void Record(std::atomic<int64_t>& worst, Clock::duration d)
    {
        const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
        if (us > worst.load()) worst = us;
    }

    std::function<void(int)> mProcess;
    std::chrono::microseconds mPeriod;
    AudioPriority mPriority;
    std::thread mThread;
    std::atomic<int> mStarted{0}; // 1 running, -1 priority refused
    std::atomic<bool> mStop{false};
    std::atomic<bool> mStalled{false};
    std::atomic<int64_t> mCallStart{0};
    std::atomic<int> mBlocks{0};
    std::atomic<int64_t> mWorstLateUs{0};
    std::atomic<int64_t> mWorstCallUs{0};
};

} // namespace EngineTest
