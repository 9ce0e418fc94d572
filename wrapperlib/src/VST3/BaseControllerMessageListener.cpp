/*
 * Brings controller work onto the JUCE message thread and carries it out there. Work arrives
 * either as a typed message with two integers and a value or as a closure; handleMessage tells
 * them apart, and typed ones go on to HandleControllerMessage. From there edits reach the
 * controller, while refreshes walk the slots whose pending flag is set and tell their parameters'
 * listeners. Posted work and timer ticks are guarded so that an exception ends in the log, not in
 * the host's event loop.
 */
#include "VST3/BaseControllerMessageListener.h"

#include "VST3/BaseController.h"
#include "Params/ParameterDescriptors.h"

#include "CLog.h"

#include <utility>

namespace Quarvin::WrapperLib
{

namespace
{
// The meaning of mFirst and mSecond depends on mType: origin and parameter id for an edit, origin
// and slot for a listener refresh. The value is held as a copy because the caller's may be gone by
// the time the message is handled.
class ControllerMessage final : public juce::Message
{
public:
    ControllerMessage(int32_t type, int32_t first, int32_t second, const ParamValue& value)
        : mType(type), mFirst(first), mSecond(second), mValue(value)
    {
    }
    int32_t mType;
    int32_t mFirst;
    int32_t mSecond;
    ParamValue mValue;
};

class TaskMessage final : public juce::Message
{
public:
    explicit TaskMessage(std::function<void()> task) : mTask(std::move(task)) {}
    std::function<void()> mTask;
};

// Runs inside the host's event loop: nothing may escape.
template <typename Work>
void LoggingFailures(const Work& work)
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "controller message failed: ", e.what());
    }
    catch (...)
    {
        // Reached by thrown objects that do not derive from std::exception and so have no text to
        // log.
        CLog::Log("internal", CLog::kError, "controller message failed");
    }
}

// True also when no message manager exists, since a posted message would then have nothing to
// deliver it, and when this thread holds the manager's lock. The lookup avoids creating a manager
// as a side effect of asking.
bool OnMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager();
}
} // namespace

BaseControllerMessageListener::~BaseControllerMessageListener()
{
    // The timer's callback captures this listener, so it is stopped before the members are
    // destroyed.
    mReleaseSlotsTimer.Stop();
}

// Posts even when called on the message thread, unlike Deliver, so the edit never runs inside the
// caller. JUCE takes ownership of the new message.
void BaseControllerMessageListener::PostEdit(int32_t origin, uint32_t id, const ParamValue& value)
{
    postMessage(new ControllerMessage(kEdit, origin, static_cast<int32_t>(id), value));
}

void BaseControllerMessageListener::PostEdits(int32_t origin, std::vector<std::pair<uint32_t, ParamValue>> edits)
{
    if (edits.empty())
        return;
    // Each edit as if posted alone: one that fails leaves the others.
    postMessage(new TaskMessage([this, origin, edits = std::move(edits)] {
        for (const auto& [id, value] : edits)
            HandleEditSafely(origin, id, value);
    }));
}

// On the message thread the work is done before this returns and may overtake messages still
// queued. An exception then reaches the caller, as only handleMessage puts the guard around it.
void BaseControllerMessageListener::Deliver(int32_t type, int32_t first, int32_t second, const ParamValue& value)
{
    if (OnMessageThread())
        HandleControllerMessage(type, first, second, value);
    else
        postMessage(new ControllerMessage(type, first, second, value));
}

void BaseControllerMessageListener::PostTask(std::function<void()> task)
{
    if (OnMessageThread())
        task();
    else
        postMessage(new TaskMessage(std::move(task)));
}

void BaseControllerMessageListener::handleMessage(const juce::Message& message)
{
    LoggingFailures([&] {
        if (const auto* m = dynamic_cast<const ControllerMessage*>(&message))
            HandleControllerMessage(m->mType, m->mFirst, m->mSecond, m->mValue);
        else if (const auto* t = dynamic_cast<const TaskMessage*>(&message))
        {
            // Calling an empty std::function throws, so an empty task is skipped.
            if (t->mTask)
                t->mTask();
        }
    });
}

// Guards one edit of a batch. The guard in handleMessage surrounds the whole batch, so relying on
// it alone would lose the edits after a failed one.
void BaseControllerMessageListener::HandleEditSafely(int32_t origin, uint32_t id, const ParamValue& value)
{
    LoggingFailures([&] { HandleControllerMessage(kEdit, origin, static_cast<int32_t>(id), value); });
}

// For a refresh, first is the origin and second the slot, where 0 and -1 both mean every slot. For
// an edit, second is the parameter id, cast back to unsigned.
void BaseControllerMessageListener::HandleControllerMessage(int32_t type, int32_t first, int32_t second,
                                                            const ParamValue& value)
{
    switch (type)
    {
        case kEdit:
            mController.PerformEdit(first, static_cast<uint32_t>(second), value);
            break;
        case kRefreshListeners:
            for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
            {
                const bool everySlot = second == 0 || second == -1;
                if (!everySlot && static_cast<uint32_t>(second) != slot)
                    continue;
                const ControllerSlot& s = mController.GetSlot(slot);
                // A slot counts as in use once it has internal or host parameters. One that has
                // neither keeps its pending flag for a later refresh.
                const bool inUse =
                    !s.mInternalParameters.empty() || mController.GetParamDescProxy().GetNbVstParams(slot) > 0;
                if (s.mListenerRefreshPending && inUse)
                    NotifyParameterListeners(slot, static_cast<ParamChangeOrigin>(first));
            }
            // A loaded preset's values reached the widgets: the load ends.
            if (first == kOriginPreset)
                mController.FinishSlotPresetLoad(second == 1 || second == 2 ? static_cast<uint32_t>(second) : 0);
            break;
        case kSampleRateWarning:
            ++mSampleRateWarnings;
            CLog::Log("gui", CLog::kWarning,
                      "This audio engine doesn't support sample rates higher than 96kHz. The sound can be degraded.");
            mController.ShowSampleRateWarning();
            break;
        default:
            break;
    }
}

// Clears the slot's pending flag, then tells internal parameters first and host parameters second,
// each filtered by origin and descriptor flags.
void BaseControllerMessageListener::NotifyParameterListeners(uint32_t slot, ParamChangeOrigin origin)
{
    ControllerSlot& s = mController.GetSlot(slot);
    // Cleared before the listeners run, so a refresh that one of them requests is not wiped out
    // afterwards.
    s.mListenerRefreshPending = false;
    // Lives until the method returns, so it spans both loops.
    BaseController::TellingListenersScope telling(mController);
    const auto told = [&](const BaseParameter& param) {
        const ParamDescriptor& descriptor = mController.GetParamDescriptor(param.GetId());
        if (descriptor.HasFlag(kIgnoreOnLoad))
            return false;
        return origin != kOriginPreset || descriptor.HasFlag(kSavedInPreset);
    };
    for (auto& param : s.mInternalParameters)
        if (told(param))
            param.NotifyListeners(origin);
    // A host parameter loaded only when its value changes ("optimizeload")
    // tells its listeners of a load only then: the others were not touched.
    const auto toldOfLoad = [&](BaseParameter& param) {
        if (!told(param))
            return false;
        // The pending change test applies to preset and state loads only; with another origin,
        // what passed the first filter is told.
        if (origin != kOriginPreset && origin != kOriginState)
            return true;
        return !mController.GetParamDescriptor(param.GetId()).HasFlag(kOptimizeLoad) || param.HasPendingChange();
    };
    // Host parameters of the main slot live in the edit controller's own list.
    const uint32_t hostCount = mController.GetParamDescProxy().GetNbVstParams(slot);
    for (uint32_t index = 0; index < hostCount; ++index)
        if (BaseParameter* param = mController.GetParamInterface(slot * kParamIdsPerSlot + index);
            param && toldOfLoad(*param))
            param->NotifyListeners(origin);
}

// Unlike NotifyParameterListeners, this leaves the pending flag alone and does not ask whether a
// value is saved in presets or has changed.
void BaseControllerMessageListener::ShowParameterValues(uint32_t slot)
{
    ControllerSlot& s = mController.GetSlot(slot);
    BaseController::TellingListenersScope telling(mController);
    const auto show = [&](BaseParameter& param) {
        if (mController.GetParamDescriptor(param.GetId()).HasFlag(kIgnoreOnLoad))
            return;
        param.NotifyValueViews(kOriginInternal);
        // The controller is called directly, and only for parameters it listens to, so it does not
        // react to ones it never registered for.
        if (param.HasListener(&mController))
            mController.OnParamChanged(param.GetId(), param.GetValue(), kOriginInternal);
    };
    for (auto& param : s.mInternalParameters)
        show(param);
    // The slot's own host parameters, read in place as a state's values are
    // shown: the main slot's shared MIDI CC helpers are no parameter a lookup finds.
    for (auto& param : s.mVstParameters)
        show(param);
}

// Each tick calls ReleaseSwitchedSlots, and the timer stops once that returns false. If it throws,
// the stop is skipped and the next tick tries again. Ticks do not pass through handleMessage, so
// they need their own catch.
void BaseControllerMessageListener::timerCallback(int timerId)
{
    try
    {
        if (timerId == kReleaseSlotsTimer && !mController.ReleaseSwitchedSlots())
            mReleaseSlotsTimer.Stop();
    }
    catch (...)
    {
        CLog::Log("internal", CLog::kError, "release of switched slots failed");
    }
}

} // namespace Quarvin::WrapperLib
