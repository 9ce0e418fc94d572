#pragma once
// Carries the controller's work to the JUCE message thread: edits requested
// on other threads, listener refreshes, the received state, and the 10 ms
// release of switched slot engines (on the message thread's own timer:
// JUCE's timer thread, once started, wakes ten times a second for good).

#include "Params/ParamValue.h"
#include "VST3/MessageThread.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

class BaseController;

class BaseControllerMessageListener : public juce::MessageListener
{
public:
    enum MessageType : int32_t
    {
        kEdit = 0,
        kApplyState = 1,
        kRefreshListeners = 2,
        kSampleRateWarning = 3,
        kMonoStereo = 4,
    };
    enum TimerId : int
    {
        kReleaseSlotsTimer = 0,
    };

    explicit BaseControllerMessageListener(BaseController& controller) : mController(controller) {}
    ~BaseControllerMessageListener() override;

    // Posts an edit of type 0; the value is copied into the message.
    void PostEdit(int32_t origin, uint32_t id, const ParamValue& value);
    // Posts several edits of one origin in one message (one wake-up of the
    // message thread), handled in order as PostEdit's would be.
    void PostEdits(int32_t origin, std::vector<std::pair<uint32_t, ParamValue>> edits);
    // Posted from other threads, handled at once on the message thread (or
    // when there is no message manager).
    void Deliver(int32_t type, int32_t first, int32_t second, const ParamValue& value);
    // Runs a task on the message thread; dropped when this listener is gone.
    void PostTask(std::function<void()> task);

    void handleMessage(const juce::Message& message) override;
    void timerCallback(int timerId);

    // The handler of one message (also called directly on the message thread).
    void HandleControllerMessage(int32_t type, int32_t first, int32_t second, const ParamValue& value);
    // Tells the listeners of a slot's parameters (widgets among them) their
    // current values. A preset load (origin 4) tells only what presets hold;
    // parameters marked "ignoreonload" are never told.
    void NotifyParameterListeners(uint32_t slot, ParamChangeOrigin origin);
    // Shows a slot's current values to the widgets and the controller's own
    // reactions, as an editor or a part page does when it is built. The
    // actions and macros are not told: nothing changed, so nothing is edited
    // and the host records nothing.
    void ShowParameterValues(uint32_t slot);
    int32_t GetSampleRateWarningCount() const { return mSampleRateWarnings; }

    // Any thread.
    MessageThreadTimer& ReleaseSlotsTimer() { return mReleaseSlotsTimer; }

private:
    void HandleEditSafely(int32_t origin, uint32_t id, const ParamValue& value);

    BaseController& mController;
    int32_t mSampleRateWarnings = 0;
    MessageThreadTimer mReleaseSlotsTimer{[this] { timerCallback(kReleaseSlotsTimer); }};
};

} // namespace Quarvin::WrapperLib
