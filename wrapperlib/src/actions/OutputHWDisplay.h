#pragma once
// The texts a hardware controller's display shows when one of its controls
// moves a parameter: the name and the value, on the display and in the
// interface, sent by timers on the message thread. Hardware moves a control
// without an editor too: the timers are the message thread's own, since
// JUCE's timer thread, once started, wakes ten times a second for good.
// A move may arrive on a host worker thread: it is handed over through an
// atomic, and the message thread builds the texts and starts the timers.

#include "Interfaces/ISpeechOutput.h"
#include "actions/IActionHost.h"
#include "VST3/MessageThread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace Quarvin::WrapperLib
{

class OutputHWDisplay
{
public:
    static constexpr size_t kLineLength = 16;
    enum Timer : int
    {
        kIdleTimer = 0,
        kFirstShowTimer = 1,
        kLastShowTimer = 2,
    };

    // What the display needs beyond the parameters.
    struct Services
    {
        // Macro parameters: whether the id is one, its display name, its one destination.
        std::function<bool(uint32_t)> isMappedParam;
        std::function<std::string(uint32_t)> mappedParamName;
        std::function<bool(uint32_t, uint32_t&)> uniqueDestination;
        // Sends a text to the current hardware controller's display.
        std::function<void(const std::string&)> showOnHardware;
        // Shows a text in the interface (empty clears it).
        std::function<void(const std::string&)> showInInterface;
        // The announcements' voice; null or off: nothing is said.
        std::function<ISpeechOutput*()> speech;
        std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
        std::string idleText;
    };
    // After this long without a show the name is said again with the value.
    static constexpr std::chrono::milliseconds kNameRepeatAfter{2000};
    static constexpr int32_t kValueSpeechDelayMs = 300;

    OutputHWDisplay(IActionHost& host, Services services);
    ~OutputHWDisplay();

    // A parameter moved by a hardware control to a normalized value. Any
    // thread: off the message thread it neither locks nor allocates, and
    // only the latest move waiting for the message thread is shown.
    void ShowParameterValue(uint32_t id, float value) noexcept;
    // Message thread: shows the move another thread handed over, if any.
    void TakeHandedOverMove();
    // Any thread.
    void timerCallback(int timerId);
    bool isTimerRunning(int timerId) const { return mTimers.IsRunning(timerId); }

    const std::string& GetHeaderText() const { return mHeaderText; }
    const std::string& GetStatusText() const { return mStatusText; }
    const std::string& GetValueText() const { return mValueText; }
    bool HasNameChanged() const { return mNameChanged; }
    int32_t GetPendingTextId() const { return mPendingTextId; }

private:
    void ShowNow(uint32_t id, float value) noexcept;
    void ArmTimers();
    void Announce(const std::string& name, const std::string& value);
    // False when the parameter shows nothing.
    bool BuildTexts(uint32_t id, float value);
    std::string ValueText(uint32_t id, const struct ParamDescriptor& descriptor, float value);

    IActionHost& mHost;
    Services mServices;
    std::string mHeaderText;
    std::string mStatusText;
    bool mNameChanged = false;
    std::string mLastName;
    std::string mValueText;
    // What the next show announces: the name (when it changed, or after a
    // pause) and the value.
    std::string mSpokenName;
    std::string mSpokenValue;
    std::chrono::steady_clock::time_point mLastShowTime;
    int32_t mPendingTextId = -1;
    // The engine text the texts being built ask for.
    struct TextRequest
    {
        uint32_t mUpdateId = kInvalidParamId;
        int32_t mIndex = -1;
    };
    TextRequest mTextRequest;
    std::mutex mTextMutex;
    // The id in the high half, the value's bits in the low one.
    static constexpr uint64_t kNoMove = ~uint64_t{0};
    std::atomic<uint64_t> mHandedOver{kNoMove};
    // Last, so that they stop before anything their callbacks use goes.
    MessageThreadMultiTimer mTimers{{kIdleTimer, kFirstShowTimer, kLastShowTimer},
                                    [this](int timerId) { timerCallback(timerId); }};
    MessageThreadTimer mHandOver{[this] { TakeHandedOverMove(); }};
};

} // namespace Quarvin::WrapperLib
