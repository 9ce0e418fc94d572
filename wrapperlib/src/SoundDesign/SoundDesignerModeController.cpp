/*
 * Runs one background task at a time and keeps the pack selection, status text and progress that
 * go with it. The task state goes from idle to running, possibly to cancel requested, then to
 * finished, and CollectFinishedTask must join the thread and bring it back to idle before another
 * task can start. A task that touches data shared with the interface passes a function to
 * RunWithMessageLock, which runs it on the message thread and waits. Cancelling is cooperative: it
 * sets the state and wakes such a wait, and the task has to notice.
 */
#include "SoundDesign/SoundDesignerModeController.h"

#include "CLog.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetTables.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <exception>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

// Shared by the waiting task and the posted callback through a shared_ptr, so it lives until the
// later of the two lets go. The state moves from Pending to Running to Done, or from Pending to
// Abandoned, and changes only under mMutex. mError is written before Done is set and read after
// Done is seen.
struct SoundDesignerModeController::MessageThreadCall
{
    enum State { Pending, Running, Done, Abandoned };
    std::mutex mMutex;
    std::condition_variable mChanged;
    State mState = Pending;
    std::exception_ptr mError;
};

SoundDesignerModeController::SoundDesignerModeController(IPresetManager& presetManager,
                                                         std::unique_ptr<ISoundDesignPresets> presets)
    : mPresetManager(presetManager),
      mPresets(presets ? std::move(presets) : std::make_unique<BrowserSoundDesignPresets>(presetManager)),
      mClock([] { return std::chrono::system_clock::now(); })
{
    mErrors.mRootFolder = mPresets->GetPresetsRoot();
    mWarnings.mRootFolder = mErrors.mRootFolder;
    // The lambda keeps this, so the presets object must not call it once the controller is gone.
    mPresets->SetMessageLock([this](const std::function<void()>& fn) { return RunWithMessageLock(fn); });
}

SoundDesignerModeController::~SoundDesignerModeController()
{
    // Cancel and wake-up must come before the join. If this runs on the message thread, a task
    // still waiting for that thread could otherwise never end, and the join would hang.
    int running = TaskRunning;
    mTaskState.compare_exchange_strong(running, TaskCancelRequested);
    AbortPendingLock();
    if (mTaskThread.joinable())
        mTaskThread.join();
    // The task may still have used the spell checker until here.
    mSpellChecker.reset();
}

void SoundDesignerModeController::StartTask(const std::function<void()>& task)
{
    switch (mTaskState.load())
    {
    case TaskIdle:
        break;
    case TaskRunning:
        SetStatus("A task is running. Wait or cancel it", StatusWarning);
        NotifyStateChanged();
        return;
    // Being cancelled, or finished but not yet collected: the request is dropped without a
    // message.
    default:
        return;
    }
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (mTaskThread.joinable())
        mTaskThread.join();
    mProgress.store(0.0);
    // Set before the thread exists, so that it cannot overwrite the TaskFinished of a very short
    // task.
    mTaskState.store(TaskRunning);
    NotifyStateChanged();
    try
    {
        mTaskThread = std::thread([this, task] {
            try
            {
                task();
            }
            catch (const TaskCancelled&)
            {
                SetStatus("Task cancelled", StatusWarning);
            }
            // What stopped the task is shown, not only logged.
            catch (const std::exception& e)
            {
                CLog::Log("common", CLog::kError, "Sound design task failed: ", e.what());
                SetStatus(e.what(), StatusError);
            }
            catch (...)
            {
                CLog::Log("common", CLog::kError, "Sound design task failed");
                SetStatus("The task failed", StatusError);
            }
            // Reached however the task ended, and it replaces a cancel request as well. It comes
            // last, so a later join has almost nothing to wait for.
            mTaskState.store(TaskFinished);
        });
    }
    catch (...)
    {
        // The thread could not be started. Without the reset, every later start would be refused
        // as if a task were running.
        mTaskState.store(TaskIdle);
        throw;
    }
}

// Only a running task can be cancelled; the result is false in any other state. True means the
// request was made, not that the task has stopped.
bool SoundDesignerModeController::RequestCancel()
{
    int running = TaskRunning;
    if (!mTaskState.compare_exchange_strong(running, TaskCancelRequested))
        return false;
    AbortPendingLock();
    return true;
}

void SoundDesignerModeController::AbortPendingLock()
{
    std::shared_ptr<MessageThreadCall> call;
    {
        // The pointer is copied and this mutex released before the call's own mutex is taken, so
        // the two are not held together here.
        const std::lock_guard<std::mutex> guard(mLockMutex);
        call = mPendingCall;
    }
    if (call)
    {
        // Taken and released so the waiting task cannot miss the wake-up.
        { const std::lock_guard<std::mutex> lock(call->mMutex); }
        call->mChanged.notify_all();
    }
}

bool SoundDesignerModeController::CollectFinishedTask()
{
    int finished = TaskFinished;
    // The exchange lets only one caller collect a given finish; polling in any other state does
    // nothing.
    if (!mTaskState.compare_exchange_strong(finished, TaskIdle))
        return false;
    if (mTaskThread.joinable())
        mTaskThread.join();
    NotifyStateChanged();
    return true;
}

void SoundDesignerModeController::AddProgress(double amount)
{
    double current = mProgress.load();
    // A plain load and store could lose an addition made in between. When the exchange fails, it
    // reloads current and the sum is formed again.
    while (!mProgress.compare_exchange_weak(current, current + amount))
    {
    }
}

void SoundDesignerModeController::SetMessageLockForTesting(std::function<bool()> tryEnter,
                                                           std::function<void()> exit)
{
    mTryEnterLock = std::move(tryEnter);
    mExitLock = std::move(exit);
}

namespace
{
// How many RunWithMessageLock calls this thread is inside: a nested one
// already holds the message thread.
thread_local int tMessageLockDepth = 0;

// Restores the depth when the scope ends, also when the function run inside it throws.
struct LockDepth
{
    LockDepth() { ++tMessageLockDepth; }
    ~LockDepth() { --tMessageLockDepth; }
    LockDepth(const LockDepth&) = delete;
    LockDepth& operator=(const LockDepth&) = delete;
};
} // namespace

// Returns false only if a cancel came before fn started; otherwise fn has run to its end, and an
// exception from it reaches the caller. The injected test lock comes first, then the direct call,
// and posting to the message thread is the last choice.
bool SoundDesignerModeController::RunWithMessageLock(const std::function<void()>& fn)
{
    // Posting again and waiting from inside such a call would block the very thread that has to
    // run it.
    if (tMessageLockDepth > 0)
    {
        fn();
        return true;
    }
    const auto waitUntilHeld = [this](const std::function<bool()>& tryEnter) {
        // The lock is tried before the cancel test, so one that is free at once is taken even
        // after a cancel request.
        while (!tryEnter())
        {
            if (IsCancelRequested())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    if (mTryEnterLock)
    {
        if (!waitUntilHeld(mTryEnterLock))
            return false;
        try
        {
            const LockDepth depth;
            fn();
        }
        catch (...)
        {
            mExitLock();
            throw;
        }
        mExitLock();
        return true;
    }
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    // Without a message thread (headless) nothing else reads what fn writes.
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        const LockDepth depth;
        fn();
        return true;
    }
    // fn runs on the message thread, the one other user of what it reads and
    // writes, while this task waits. A call that has not started when the
    // task is cancelled never runs: it holds no reference into this frame
    // it would use.
    auto call = std::make_shared<MessageThreadCall>();
    {
        const std::lock_guard<std::mutex> guard(mLockMutex);
        // Published so that AbortPendingLock can find this wait and wake it.
        mPendingCall = call;
    }
    // Clears the published call on every way out, including the exceptions thrown below.
    struct Forget
    {
        SoundDesignerModeController& mOwner;
        ~Forget()
        {
            const std::lock_guard<std::mutex> guard(mOwner.mLockMutex);
            mOwner.mPendingCall.reset();
        }
    } forgetAtEnd{*this};
    // A bare pointer into the caller's frame. It stays valid because this function leaves only
    // after Done, or after Abandoned, in which case the callback returns before using it.
    const std::function<void()>* target = &fn;
    const bool posted = juce::MessageManager::callAsync([call, target] {
        {
            // The test and the change to Running share one lock, so the waiting side cannot
            // abandon a call that is just starting.
            const std::lock_guard<std::mutex> lock(call->mMutex);
            if (call->mState != MessageThreadCall::Pending)
                return;
            call->mState = MessageThreadCall::Running;
        }
        try
        {
            const LockDepth depth;
            (*target)();
        }
        catch (...)
        {
            // Carried over to the waiting thread and rethrown there, instead of escaping into the
            // message loop.
            call->mError = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(call->mMutex);
            call->mState = MessageThreadCall::Done;
        }
        call->mChanged.notify_all();
    });
    if (!posted)
        throw std::runtime_error("The presets cannot be read: the interface is not running");
    std::unique_lock<std::mutex> lock(call->mMutex);
    while (call->mState != MessageThreadCall::Done)
    {
        // Once fn is running, a cancel no longer ends the wait, because fn may be using references
        // into the caller's frame.
        if (call->mState == MessageThreadCall::Pending && IsCancelRequested())
        {
            call->mState = MessageThreadCall::Abandoned;
            return false;
        }
        // The time limit makes the loop look at the cancel state again even if no notification
        // arrives.
        call->mChanged.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (call->mError)
        std::rethrow_exception(call->mError);
    return true;
}

void SoundDesignerModeController::NotifyStateChanged()
{
    // A copy: an observer may go away while it is told.
    const auto observers = mObservers;
    for (auto* observer : observers)
        observer->OnStateChanged(mCurrentTab);
}

void SoundDesignerModeController::NotifyPackChanged()
{
    const auto observers = mObservers;
    for (auto* observer : observers)
        observer->OnPackChanged();
    // A second round, so that all observers have heard of the new pack before any is told of the
    // state.
    for (auto* observer : observers)
        observer->OnStateChanged(mCurrentTab);
}

void SoundDesignerModeController::SetStatus(const std::string& text, int level)
{
    // Text and level change under one lock, so GetStatus cannot pair the text of one message with
    // the level of another.
    const std::lock_guard<std::mutex> lock(mMutex);
    mStatusText = text;
    mStatusLevel = level;
}

std::pair<std::string, int> SoundDesignerModeController::GetStatus() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return {mStatusText, mStatusLevel};
}

bool SoundDesignerModeController::SelectPack(const std::string& pack)
{
    // The selection is read without a lock by GetSelectedPackPresets, so it must not change while
    // a task may be reading it.
    if (IsTaskActive())
    {
        SetStatus("A task is running. Wait or cancel it", StatusWarning);
        return false;
    }
    mUseResultList = false;
    mSelectedPack = pack;
    return true;
}

bool SoundDesignerModeController::SelectResultList()
{
    if (!SelectPack(kResultListEntry))
        return false;
    // Must follow SelectPack, which resets the flag.
    mUseResultList = true;
    return true;
}

bool SoundDesignerModeController::CheckSameInstrument()
{
    bool same = true;
    int32_t shared = 0;
    bool first = true;
    for (const PresetDataId& id : GetSelectedPackPresets())
    {
        const std::string path = mPresets->GetPresetFilePath(id, true);
        PresetData preset;
        if (!path.empty())
            ReadPresetFile(path, preset, kReadConvert);
        // A preset without a path counts as instrument 0. In the comparison below, 0 followed by 3
        // passes, but 3 followed by 0 is a mismatch.
        const int32_t instrument = path.empty() ? 0 : preset.mId.mInstrumentId;
        // Each against the one before; an unread one before accepts any.
        if (!first && shared != 0 && instrument != shared)
        {
            same = false;
            break;
        }
        first = false;
        shared = instrument;
    }
    mAllPresetsSameInstrument = same;
    // After a full pass, shared holds the instrument of the last preset, which then stands for all
    // of them.
    mAllPresetsMulti = same && shared == kHostInstrumentId;
    if (same)
        SetStatus("All presets shared the same instrument", StatusInfo);
    else
        SetStatus("All presets doesnt share the same instrument", StatusError);
    return same;
}

std::vector<PresetDataId> SoundDesignerModeController::GetSelectedPackPresets()
{
    std::vector<PresetDataId> presets;
    if (mUseResultList)
    {
        if (!mPresets->HasBrowser())
            throw std::runtime_error(kNoBrowserMessage);
        for (const std::string& path : mPresets->GetResultListPaths())
        {
            PresetDataId id;
            // A file whose identity cannot be read is left out without a message.
            if (ReadPresetId(path, id, kReadCheckFileSystem | kReadConvert))
                presets.push_back(std::move(id));
        }
        return presets;
    }
    if (mSelectedPack.empty())
    {
        SetStatus("Please select a pack", StatusError);
        return presets;
    }
    if (!mPresets->HasBrowser())
        throw std::runtime_error(kNoBrowserMessage);
    return mPresets->GetPackPresets(mSelectedPack, mInstrumentKey);
}

void SoundDesignerModeController::LoadSelectedPackPresets()
{
    // Fetched before the old list is cleared, so an exception here leaves the earlier presets in
    // place.
    const std::vector<PresetDataId> presets = GetSelectedPackPresets();
    mPackPresets.clear();
    // Loading fills three quarters of the progress in equal steps: 300 presets add 0.0025 each. An
    // empty list adds nothing, and the division by zero is avoided.
    const double step = presets.empty() ? 0.0 : 0.75 / static_cast<double>(presets.size());
    for (const PresetDataId& id : presets)
    {
        if (IsCancelRequested())
        {
            // The presets collected so far stay in the list after a cancel.
            mProgress.store(1.0);
            SetStatus("Selection cancelled", StatusWarning);
            return;
        }
        mPackPresets.push_back(id);
        AddProgress(step);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
