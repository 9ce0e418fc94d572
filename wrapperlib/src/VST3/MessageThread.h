#pragma once
// JUCE's message queue inside a Linux plug-in. The plug-in has no event loop
// of its own: when the host offers a Steinberg::Linux::IRunLoop (through the
// host context or the editor's frame) the host's UI thread becomes JUCE's
// message thread and is driven by a run-loop timer and JUCE's file
// descriptors; otherwise a fallback thread of ours runs JUCE's dispatch loop
// so that timers (the 20 ms drain of the engine output) still run with no
// editor open.
//
// Host calls that touch message-thread state from another thread take a
// ScopedMessageThreadAccess, so that state is only ever used by one thread
// at a time. Whoever dispatches (our fallback thread or the host's thread)
// holds a dispatch mutex of ours around each step, and a thread becomes the
// message thread only while holding it. An access takes that mutex (on the
// message thread, or while the host's thread drives: it never waits for
// that thread to come round, so a host whose UI thread waits for a worker
// in getState cannot deadlock); while our fallback thread drives, it takes
// the message manager lock from another thread, which parks the fallback
// inside a step.
//
// Use: the controller holds one MessageThreadAttachment, declared after its
// juce::ScopedJuceInitialiser_GUI (so it goes first), gives it the host
// context in initialize and the frame in the view's setFrame.

#include <pluginterfaces/base/funknown.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace juce
{
class MessageManagerLock;
}

namespace Steinberg
{
class IPlugFrame;
}

namespace Quarvin::WrapperLib
{

class MessageThreadAttachment
{
public:
    MessageThreadAttachment();
    ~MessageThreadAttachment();
    MessageThreadAttachment(const MessageThreadAttachment&) = delete;
    MessageThreadAttachment& operator=(const MessageThreadAttachment&) = delete;

    // Looks for IRunLoop on the context; null or a context without it keeps
    // the current mode. Replaces a context given before.
    void AttachHostContext(Steinberg::FUnknown* context);
    void DetachHostContext();
    // The same for an editor frame (null detaches).
    void AttachPlugFrame(Steinberg::IPlugFrame* frame);

    // True while some host run loop drives the message thread.
    static bool IsHostDriven();
    // True while our fallback thread is the message thread.
    static bool IsFallbackRunning();

private:
    Steinberg::FUnknown* mContextLoop = nullptr; // IRunLoop, referenced
    Steinberg::FUnknown* mFrameLoop = nullptr;   // IRunLoop, referenced
};

// A callback on the message thread every period, run by the host's run-loop
// timer or by our fallback thread between messages: no JUCE timer thread
// wakes for it, and nothing wakes while no timer is due. The first call
// comes one period after Start.
class MessageThreadTimer
{
public:
    explicit MessageThreadTimer(std::function<void()> callback);
    ~MessageThreadTimer();
    MessageThreadTimer(const MessageThreadTimer&) = delete;
    MessageThreadTimer& operator=(const MessageThreadTimer&) = delete;

    void Start(int periodMs);
    // Runs the callback only after a Poke, at most once every periodMs: an
    // idle timer wakes nothing.
    void StartOnDemand(int periodMs);
    // On return the callback is not running (unless the caller is inside it)
    // and does not run again.
    void Stop();
    bool IsRunning() const { return mRunning.load(); }

    // Any thread, the audio thread included (no lock, no allocation): asks
    // an on-demand timer for one callback. Pokes before that callback starts
    // are one request.
    void Poke() noexcept;
    bool IsPoked() const noexcept { return mPoked.load(); }
    // The runner's side: true once per request.
    bool TakePoke() noexcept { return mPoked.exchange(false); }

    const std::function<void()> mCallback;

private:
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mPoked{false};
};

// Several MessageThreadTimers under ids of the owner's own, sharing one
// callback that takes the id. Unknown ids are ignored.
class MessageThreadMultiTimer
{
public:
    MessageThreadMultiTimer(std::initializer_list<int> ids, std::function<void(int)> callback)
    {
        for (int id : ids)
            mTimers.emplace_back(id, std::make_unique<MessageThreadTimer>([callback, id] { callback(id); }));
    }

    void Start(int id, int periodMs)
    {
        if (auto* timer = Find(id))
            timer->Start(periodMs);
    }
    void Stop(int id)
    {
        if (auto* timer = Find(id))
            timer->Stop();
    }
    bool IsRunning(int id) const
    {
        const auto* timer = Find(id);
        return timer != nullptr && timer->IsRunning();
    }

private:
    MessageThreadTimer* Find(int id) const
    {
        for (const auto& [timerId, timer] : mTimers)
            if (timerId == id)
                return timer.get();
        return nullptr;
    }

    std::vector<std::pair<int, std::unique_ptr<MessageThreadTimer>>> mTimers;
};

class ScopedMessageThreadAccess
{
public:
    ScopedMessageThreadAccess();
    ~ScopedMessageThreadAccess();
    ScopedMessageThreadAccess(const ScopedMessageThreadAccess&) = delete;
    ScopedMessageThreadAccess& operator=(const ScopedMessageThreadAccess&) = delete;

private:
    void LockDispatch();
    void UnlockDispatch();

    std::unique_ptr<juce::MessageManagerLock> mLock;
    bool mLocked = false;
};

} // namespace Quarvin::WrapperLib
