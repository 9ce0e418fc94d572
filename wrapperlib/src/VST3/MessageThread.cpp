#include "VST3/MessageThread.h"

#include "CLog.h"

#include <juce_events/juce_events.h>
#include <pluginterfaces/gui/iplugview.h>

#include <algorithm>
#include <atomic>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

// JUCE's own plug-in wrappers reach these internals the same way; they are
// defined in juce_events but not declared by its public header.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);

struct LinuxEventLoopInternal
{
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void fdCallbacksChanged() = 0;
    };
    static void registerLinuxEventLoopListener(Listener&);
    static void deregisterLinuxEventLoopListener(Listener&);
    static void invokeEventLoopCallbackForFd(int);
    static std::vector<int> getRegisteredFds();
};
} // namespace juce

using namespace Steinberg;

namespace Quarvin::WrapperLib
{
namespace
{

// The host's timer runs until the host's first callback (the take-over),
// and afterwards only where no timer descriptor could be made. Our timers
// (the 20 ms drain) are woken by a timer descriptor the host's loop watches,
// armed for the next one due: registering the host's timer for each wait
// and letting it go after cost the host's timer thread and UI thread three
// wake-ups a drain. JUCE's queue announces its messages through its own
// descriptor, which the host's loop watches as well.
constexpr Linux::TimerInterval kRunLoopTimerMs = 20;
// Bounds one host timer tick so that a flood of posted messages cannot
// hold the host's UI thread.
constexpr int kMaxMessagesPerTick = 512;

// Held by whoever dispatches around every step, by a thread while it
// becomes the message thread, and by host calls that touch message-thread
// state (ScopedMessageThreadAccess). Unlike the message manager lock it
// never needs the message thread to run: a host thread that waits for a
// worker in getState does not hold it.
std::recursive_mutex& DispatchMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

thread_local int tDispatchDepth = 0;

class DispatchGuard
{
public:
    DispatchGuard()
    {
        DispatchMutex().lock();
        ++tDispatchDepth;
    }
    ~DispatchGuard()
    {
        --tDispatchDepth;
        DispatchMutex().unlock();
    }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;
};

bool CallerHoldsDispatch()
{
    return tDispatchDepth > 0;
}

// The caller holds the message manager lock from another thread: whoever
// dispatches is parked in the lock's message, inside its dispatch step.
bool CallerParksDispatcher()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->currentThreadHasLockedMessageManager() && !mm->isThisTheMessageThread();
}

void JoinAll(std::vector<std::thread>& threads)
{
    for (std::thread& thread : threads)
        if (thread.joinable())
            thread.join();
}

bool DispatchOneMessage()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
           juce::dispatchNextMessageOnSystemQueue(true);
}

bool DispatchPendingMessages()
{
    // JUCE's dispatch spins when no message manager exists.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;
    bool any = false;
    for (int i = 0; i < kMaxMessagesPerTick; ++i)
    {
        DispatchGuard guard;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            break;
        any = true;
    }
    return any;
}

// Sleeps until one of JUCE's descriptors (its message queue among them) or
// our wake descriptor is readable, or for timeoutMs (-1: no limit). A host
// thread asking for the message manager lock posts a message, so it is
// served at once; a stop request or a new descriptor writes the wake one.
void WaitForEvents(int wakeFd, int timeoutMs)
{
    std::vector<pollfd> fds;
    for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        fds.push_back(pollfd{fd, POLLIN, 0});
    if (fds.empty())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    if (wakeFd >= 0)
        fds.push_back(pollfd{wakeFd, POLLIN, 0});
    ::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeoutMs);
    if (wakeFd >= 0 && (fds.back().revents & POLLIN) != 0)
    {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
    }
}

void MakeCallerMessageThread()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        if (!mm->isThisTheMessageThread())
            mm->setCurrentThreadAsMessageThread();
}

// Process-wide: one fallback thread, one set of known host run loops, all
// JUCE file descriptors registered with the first known loop.
class Driver final : public Linux::IEventHandler,
                     public Linux::ITimerHandler,
                     private juce::LinuxEventLoopInternal::Listener
{
public:
    Driver()
        : mWakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          mTimerFd(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK))
    {
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Threads still around at exit have been told to stop.
    ~Driver() override
    {
        StopFallback();
        JoinAll(mStopped);
        if (mWakeFd >= 0)
            ::close(mWakeFd);
        if (mTimerFd >= 0)
            ::close(mTimerFd);
    }

    void AddTimer(MessageThreadTimer* timer, int periodMs, bool onDemand)
    {
        {
            std::lock_guard lock(mTimersMutex);
            RemoveTimerLocked(timer);
            // an on-demand timer may run as soon as it is poked
            const auto now = std::chrono::steady_clock::now();
            mTimers.push_back({timer, std::chrono::milliseconds(std::max(1, periodMs)),
                               onDemand ? now : now + std::chrono::milliseconds(periodMs), onDemand});
        }
        Wake();
    }

    // Waits for a callback of the timer that another thread is running.
    void RemoveTimer(MessageThreadTimer* timer)
    {
        std::lock_guard lock(mTimersMutex);
        RemoveTimerLocked(timer);
    }

    // Message thread: runs the timers that are due; returns the
    // milliseconds until the next one, -1 when there is none.
    int RunDueTimers()
    {
        std::lock_guard lock(mTimersMutex);
        // a timer slightly early still runs: a host tick of the same period
        // must not slip a whole period
        const auto now = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        for (std::size_t i = 0; i < mTimers.size(); ++i)
        {
            if (mTimers[i].due > now)
                continue;
            MessageThreadTimer* timer = mTimers[i].timer;
            if (mTimers[i].onDemand)
            {
                // cleared first: a poke during the callback asks for another
                if (!timer->TakePoke())
                    continue;
                mTimers[i].due = now + mTimers[i].period;
            }
            else
            {
                mTimers[i].due = std::max(mTimers[i].due + mTimers[i].period, now);
            }
            try
            {
                timer->mCallback();  // may stop or start timers: the mutex is recursive
            }
            catch (...)
            {
                CLog::Log("gui", CLog::kError, "message thread timer failed");
            }
        }
        int next = -1;
        const auto after = std::chrono::steady_clock::now();
        for (const auto& entry : mTimers)
        {
            if (entry.onDemand && !entry.timer->IsPoked())
                continue;
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(entry.due - after).count();
            const int ms = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
            next = next < 0 ? ms : std::min(next, ms);
        }
        return next;
    }

    // Threads that stopped are joined after mMutex is let go: a stopped
    // thread may still be finishing a step that asks for it.
    void AddUser()
    {
        std::vector<std::thread> stopped;
        {
            std::lock_guard lock(mMutex);
            if (mUsers++ == 0)
                juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
            Refresh();
            stopped = TakeStoppedLocked();
        }
        JoinAll(stopped);
    }

    void RemoveUser()
    {
        std::vector<std::thread> stopped;
        bool last = false;
        {
            std::lock_guard lock(mMutex);
            if (mUsers == 0)
                return;
            last = --mUsers == 0;
            if (last)
            {
                juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
                DetachActiveLoop();
                StopFallback();
            }
            else
            {
                Refresh();
            }
            stopped = TakeStoppedLocked();
        }
        // shutdown of JUCE follows on the caller's thread
        if (last)
            BecomeMessageThread();
        JoinAll(stopped);
    }

    void AddLoop(Linux::IRunLoop* loop)
    {
        std::vector<std::thread> stopped;
        {
            std::lock_guard lock(mMutex);
            mLoops.insert(loop);
            Refresh();
            stopped = TakeStoppedLocked();
        }
        JoinAll(stopped);
    }

    void RemoveLoop(Linux::IRunLoop* loop)
    {
        std::vector<std::thread> stopped;
        {
            std::lock_guard lock(mMutex);
            auto it = mLoops.find(loop);
            if (it != mLoops.end())
                mLoops.erase(it);
            Refresh();
            stopped = TakeStoppedLocked();
        }
        JoinAll(stopped);
    }

    bool IsHostDriven()
    {
        std::lock_guard lock(mMutex);
        return mActiveLoop != nullptr && !mTakeOverPending;
    }

    bool IsFallbackRunning()
    {
        std::lock_guard lock(mMutex);
        return mFallback.joinable();
    }

    // Linux::IEventHandler
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
    {
        try
        {
            if (fd == mWakeFd || (fd == mTimerFd && mTimerFd >= 0))
            {
                // a poke, a new timer, a timer tick that found nothing soon
                // due, or a long wait that ended
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
                if (TakeOver())
                {
                    int next = -1;
                    {
                        DispatchGuard guard;
                        next = RunDueTimers();
                    }
                    UpdateHostTimer(next);
                }
                return;
            }
            if (TakeOver())
            {
                DispatchGuard guard;
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
            }
        }
        catch (...)
        {
            CLog::Log("gui", CLog::kError, "message dispatch failed");
        }
    }

    // Linux::ITimerHandler
    void PLUGIN_API onTimer() override
    {
        try
        {
            if (TakeOver())
            {
                DispatchPendingMessages();
                int next = -1;
                {
                    DispatchGuard guard;
                    next = RunDueTimers();
                }
                // Not let go from inside the host's own timer callback: the
                // wake descriptor brings us back through the event handler,
                // which hands the next wait to the timer descriptor.
                if (next < 0 || mTimerFd >= 0)
                    Wake();
            }
        }
        catch (...)
        {
            CLog::Log("gui", CLog::kError, "message dispatch failed");
        }
    }

    // Static lifetime: references are not counted.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<Linux::IEventHandler*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid))
        {
            *obj = static_cast<Linux::ITimerHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

private:
    void fdCallbacksChanged() override
    {
        Wake();  // the fallback thread polls the new set
        std::lock_guard lock(mMutex);
        if (mActiveLoop)
        {
            // No way to drop one descriptor: register the whole set again.
            // A take-over still to come stays pending: the fallback thread
            // must not go on dispatching beside the host's.
            Linux::IRunLoop* loop = mActiveLoop;
            const bool pending = mTakeOverPending;
            DetachActiveLoop();
            AttachLoop(loop);
            mTakeOverPending = pending;
        }
    }

    // The host's thread becomes the message thread at its first callback
    // from the run loop, not when the loop is offered: the offer may come
    // while the host thread holds the message manager lock, and the
    // fallback thread, parked in that lock's message, would go on
    // dispatching the queue after it. Until then the fallback dispatches
    // and the host's callbacks do nothing.
    bool TakeOver()
    {
        std::vector<std::thread> stopped;
        {
            std::lock_guard lock(mMutex);
            if (!mActiveLoop)
                return false;
            if (!mTakeOverPending && !mFallback.joinable())
                return true;
            if (CallerParksDispatcher())
                return false;
            StopFallback();
            mTakeOverPending = false;
            stopped = TakeStoppedLocked();
        }
        // The fallback's step in progress ends first; it takes no other.
        BecomeMessageThread();
        JoinAll(stopped);
        CLog::Log("gui", CLog::kInfo, "message thread driven by the host's run loop");
        return true;
    }

    // Outside mMutex: a dispatch step may ask for it.
    static void BecomeMessageThread()
    {
        // The dispatcher the caller parks holds the dispatch mutex for it.
        if (CallerParksDispatcher())
        {
            MakeCallerMessageThread();
            return;
        }
        DispatchGuard guard;
        MakeCallerMessageThread();
    }

    void Refresh()
    {
        Linux::IRunLoop* wanted = mUsers > 0 && !mLoops.empty() ? *mLoops.begin() : nullptr;
        if (wanted != mActiveLoop)
        {
            DetachActiveLoop();
            if (wanted)
            {
                AttachLoop(wanted);
                mTakeOverPending = mFallback.joinable();
                if (!mTakeOverPending)
                    MakeCallerMessageThread();
            }
        }
        if (!mActiveLoop && mUsers > 0)
            StartFallback();
    }

    void AttachLoop(Linux::IRunLoop* loop)
    {
        mActiveLoop = loop;
        mHostTimerOn = loop->registerTimer(static_cast<Linux::ITimerHandler*>(this), kRunLoopTimerMs) == kResultTrue;
        for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            loop->registerEventHandler(static_cast<Linux::IEventHandler*>(this), fd);
        if (mWakeFd >= 0)
            loop->registerEventHandler(static_cast<Linux::IEventHandler*>(this), mWakeFd);
        if (mTimerFd >= 0)
            loop->registerEventHandler(static_cast<Linux::IEventHandler*>(this), mTimerFd);
    }

    void DetachActiveLoop()
    {
        if (!mActiveLoop)
            return;
        mActiveLoop->unregisterEventHandler(static_cast<Linux::IEventHandler*>(this));
        if (mHostTimerOn)
            mActiveLoop->unregisterTimer(static_cast<Linux::ITimerHandler*>(this));
        mHostTimerOn = false;
        mActiveLoop = nullptr;
        mTakeOverPending = false;
        ArmTimerFd(-1);
    }

    // -1 disarms.
    void ArmTimerFd(int ms)
    {
        if (mTimerFd < 0)
            return;
        itimerspec when{};
        if (ms >= 0)
        {
            when.it_value.tv_sec = ms / 1000;
            when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L + 1;  // 0 would disarm
        }
        ::timerfd_settime(mTimerFd, 0, &when, nullptr);
    }

    // Host's thread, outside its timer callback: the timer descriptor waits
    // for the next of ours that is due; the host timer only without one.
    void UpdateHostTimer(int next)
    {
        std::lock_guard lock(mMutex);
        if (!mActiveLoop || mTakeOverPending)
            return;
        const bool byDescriptor = next >= 0 && mTimerFd >= 0;
        ArmTimerFd(byDescriptor ? next : -1);
        if (byDescriptor)
            next = -1;
        if (next >= 0 && !mHostTimerOn)
            mHostTimerOn =
                mActiveLoop->registerTimer(static_cast<Linux::ITimerHandler*>(this), kRunLoopTimerMs) == kResultTrue;
        else if (next < 0 && mHostTimerOn)
        {
            mActiveLoop->unregisterTimer(static_cast<Linux::ITimerHandler*>(this));
            mHostTimerOn = false;
        }
    }

    void StartFallback()
    {
        if (mFallback.joinable())
            return;
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return; // nothing to drive yet
        // each thread has its own flag: a stopped one that still waits to
        // end must not be revived by the next start
        mStop = std::make_shared<std::atomic<bool>>(false);
        auto started = std::make_shared<std::promise<void>>();
        std::future<void> ready = started->get_future();
        mFallback = std::thread([this, stop = mStop, started] { FallbackMain(*stop, *started); });
        // It becomes the message thread at its first step, which waits for
        // whoever holds the dispatch mutex: never for the caller, and only
        // a while for another thread (nothing depends on the wait).
        if (!CallerHoldsDispatch() && !CallerParksDispatcher())
            ready.wait_for(std::chrono::milliseconds(250));
        CLog::Log("gui", CLog::kInfo, "message thread driven by the plug-in's own thread");
    }

    // Each step (becoming the message thread, due timers, one round of
    // messages and X events) holds the dispatch mutex, so a thread that
    // holds it knows nothing of JUCE runs elsewhere. Sleeps until a
    // message, a due timer or a stop: nothing wakes it for nothing.
    void FallbackMain(const std::atomic<bool>& stop, std::promise<void>& started)
    {
        bool isMessageThread = false;
        while (true)
        {
            int nextTimerMs = -1;
            bool dispatched = false;
            {
                DispatchGuard guard;
                if (stop.load())
                    break;
                if (!isMessageThread)
                {
                    MakeCallerMessageThread();
                    isMessageThread = true;
                    started.set_value();
                }
                nextTimerMs = RunDueTimers();
                dispatched = !stop.load() && DispatchOneMessage();
            }
            if (!dispatched && !stop.load())
                WaitForEvents(mWakeFd, nextTimerMs);
        }
        if (!isMessageThread)
            started.set_value();
    }

    // The thread ends at its next step; the caller joins it.
    void StopFallback()
    {
        if (!mFallback.joinable())
            return;
        mStop->store(true);
        mStop.reset();
        Wake();
        mStopped.push_back(std::move(mFallback));
        mFallback = std::thread();
    }

    // Stopped threads the caller may join once it lets go of mMutex. None
    // while one may wait for what the caller holds: a caller with the
    // message manager lock parks it inside a message, one with the
    // dispatch mutex keeps it from its next step.
    std::vector<std::thread> TakeStoppedLocked()
    {
        if (CallerHoldsDispatch() || CallerParksDispatcher())
            return {};
        return std::exchange(mStopped, {});
    }

    std::recursive_mutex mMutex;
    int mUsers = 0;
    std::multiset<Linux::IRunLoop*> mLoops;
    Linux::IRunLoop* mActiveLoop = nullptr;
    bool mHostTimerOn = false;
    bool mTakeOverPending = false;
    std::thread mFallback;
    std::vector<std::thread> mStopped;
    std::shared_ptr<std::atomic<bool>> mStop;

    struct TimerEntry
    {
        MessageThreadTimer* timer;
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;  // on demand: the earliest next run
        bool onDemand;
    };

    void RemoveTimerLocked(MessageThreadTimer* timer)
    {
        std::erase_if(mTimers, [timer](const TimerEntry& entry) { return entry.timer == timer; });
    }

public:
    // Any thread: one write to an eventfd.
    void Wake() noexcept
    {
        if (mWakeFd < 0)
            return;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(mWakeFd, &one, sizeof one);
    }

private:
    const int mWakeFd;
    const int mTimerFd;
    std::recursive_mutex mTimersMutex;  // held while a callback runs
    std::vector<TimerEntry> mTimers;
};

Driver& GetDriver()
{
    static Driver driver;
    return driver;
}

Linux::IRunLoop* QueryRunLoop(FUnknown* unknown)
{
    if (!unknown)
        return nullptr;
    Linux::IRunLoop* loop = nullptr;
    if (unknown->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk)
        return nullptr;
    return loop;
}

void ReplaceLoop(FUnknown*& slot, Linux::IRunLoop* loop)
{
    auto* previous = static_cast<Linux::IRunLoop*>(slot);
    slot = loop;
    if (loop)
        GetDriver().AddLoop(loop);
    if (previous)
    {
        GetDriver().RemoveLoop(previous);
        previous->release();
    }
}

} // namespace

MessageThreadAttachment::MessageThreadAttachment()
{
    GetDriver().AddUser();
}

MessageThreadAttachment::~MessageThreadAttachment()
{
    ReplaceLoop(mFrameLoop, nullptr);
    ReplaceLoop(mContextLoop, nullptr);
    GetDriver().RemoveUser();
}

void MessageThreadAttachment::AttachHostContext(FUnknown* context)
{
    ReplaceLoop(mContextLoop, QueryRunLoop(context));
}

void MessageThreadAttachment::DetachHostContext()
{
    ReplaceLoop(mContextLoop, nullptr);
}

void MessageThreadAttachment::AttachPlugFrame(IPlugFrame* frame)
{
    ReplaceLoop(mFrameLoop, QueryRunLoop(frame));
}

bool MessageThreadAttachment::IsHostDriven()
{
    return GetDriver().IsHostDriven();
}

bool MessageThreadAttachment::IsFallbackRunning()
{
    return GetDriver().IsFallbackRunning();
}

MessageThreadTimer::MessageThreadTimer(std::function<void()> callback)
    : mCallback(std::move(callback))
{
    GetDriver(); // made first, so that it outlives a timer held in a static
}

MessageThreadTimer::~MessageThreadTimer()
{
    Stop();
}

void MessageThreadTimer::Start(int periodMs)
{
    mRunning = true;
    GetDriver().AddTimer(this, periodMs, false);
}

void MessageThreadTimer::StartOnDemand(int periodMs)
{
    mRunning = true;
    GetDriver().AddTimer(this, periodMs, true);
}

void MessageThreadTimer::Poke() noexcept
{
    if (mPoked.load(std::memory_order_relaxed) || mPoked.exchange(true))
        return;
    GetDriver().Wake();
}

void MessageThreadTimer::Stop()
{
    mRunning = false;
    GetDriver().RemoveTimer(this);
}

ScopedMessageThreadAccess::ScopedMessageThreadAccess()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;
    // Nested, or on the message thread: the dispatch mutex keeps every
    // other thread from dispatching, a fallback thread that starts now
    // from becoming the message thread among them.
    if (CallerHoldsDispatch() || mm->isThisTheMessageThread())
    {
        LockDispatch();
        if (tDispatchDepth > 1 || mm->isThisTheMessageThread())
            return;
        // The fallback thread became the message thread meanwhile.
        UnlockDispatch();
    }
    // The dispatcher the caller parks holds the dispatch mutex for it.
    if (mm->currentThreadHasLockedMessageManager())
        return;
    if (GetDriver().IsFallbackRunning())
    {
        // Our own thread runs the messages and always comes round: park it,
        // so that the caller counts as holding the message manager lock.
        mLock = std::make_unique<juce::MessageManagerLock>();
        return;
    }
    // The host's thread runs them, and may be waiting for the caller: take
    // only what it holds while it dispatches.
    LockDispatch();
}

ScopedMessageThreadAccess::~ScopedMessageThreadAccess()
{
    if (mLocked)
        UnlockDispatch();
}

void ScopedMessageThreadAccess::LockDispatch()
{
    DispatchMutex().lock();
    ++tDispatchDepth;
    mLocked = true;
}

void ScopedMessageThreadAccess::UnlockDispatch()
{
    mLocked = false;
    --tDispatchDepth;
    DispatchMutex().unlock();
}

} // namespace Quarvin::WrapperLib
