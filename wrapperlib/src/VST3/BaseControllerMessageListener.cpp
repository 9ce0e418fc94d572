#include "VST3/BaseControllerMessageListener.h"

#include "VST3/BaseController.h"

#include "CLog.h"

#include <utility>

namespace Quarvin::WrapperLib
{

namespace
{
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

bool OnMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager();
}
} // namespace

BaseControllerMessageListener::~BaseControllerMessageListener()
{
    stopTimer(kReleaseSlotsTimer);
}

void BaseControllerMessageListener::PostEdit(int32_t origin, uint32_t id, const ParamValue& value)
{
    postMessage(new ControllerMessage(kEdit, origin, static_cast<int32_t>(id), value));
}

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
    // Runs inside the host's event loop: nothing may escape.
    try
    {
        if (const auto* m = dynamic_cast<const ControllerMessage*>(&message))
            HandleControllerMessage(m->mType, m->mFirst, m->mSecond, m->mValue);
        else if (const auto* t = dynamic_cast<const TaskMessage*>(&message))
        {
            if (t->mTask)
                t->mTask();
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "controller message failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log("internal", CLog::kError, "controller message failed");
    }
}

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
                if (second > 0 && static_cast<uint32_t>(second) != slot)
                    continue;
                ControllerSlot& s = mController.GetSlot(slot);
                if (!s.mListenerRefreshPending)
                    continue;
                s.mListenerRefreshPending = false;
                for (auto& p : s.mInternalParameters)
                    p.NotifyListeners(kOriginInternal);
                for (auto& p : s.mVstParameters)
                    p.NotifyListeners(kOriginInternal);
            }
            break;
        case kSampleRateWarning:
            ++mSampleRateWarnings;
            CLog::Log("gui", CLog::kWarning,
                      "This audio engine doesn't support sample rates higher than 96kHz. The sound can be degraded.");
            break;
        default:
            break;
    }
}

void BaseControllerMessageListener::timerCallback(int timerId)
{
    try
    {
        if (timerId == kReleaseSlotsTimer && !mController.ReleaseSwitchedSlots())
            stopTimer(kReleaseSlotsTimer);
    }
    catch (...)
    {
        CLog::Log("internal", CLog::kError, "release of switched slots failed");
    }
}

} // namespace Quarvin::WrapperLib
