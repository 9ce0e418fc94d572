/*
 * Turns parameter changes into messages for a hardware controller, following actions read from an
 * XML definition. Loading fills mControllers and selects one, which opens its output device and
 * starts the sender thread. A change then comes through OnParamChanged or, for engine values while
 * forwarding is on, through a queue that the sender thread drains. Both ways meet in
 * HandleParamChange, which finds the parameter's action and passes it to ExecuteAction.
 * mStateMutex covers the current names and output; the send lock keeps sends apart and holds off a
 * change of device until the send in progress ends.
 */
#include "Midi/OutputMidiManager.h"

#include "CException.h"
#include "CLog.h"
#include "Midi/HWMessages.h"
#include "Midi/MidiConfigManager.h"
#include "Params/ParameterDescriptors.h"
#include "SharedXmlFile.h"
#include "xml_tools.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>

namespace Quarvin::WrapperLib
{

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

std::string Text(const Attribute* attribute)
{
    // A missing attribute and an empty one both read as empty text, so callers that must tell them
    // apart test the pointer first.
    return attribute == nullptr ? std::string() : std::string(attribute->value(), attribute->value_size());
}

int64_t SteadyNowNs()
{
    // The steady clock does not jump when the system time is set, so differences between two
    // readings stay valid for the guard time.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void PauseAfterAction()
{
    // Puts a gap between successive actions by blocking the calling thread. SendCurrentValues
    // pauses after each parameter it sends, so 50 of them take at least 50 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Unsigned decimal from the start (blanks and one sign allowed); false without a digit or beyond 64 bits.
bool ReadUnsigned(const std::string& text, uint64_t& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    value = std::strtoull(begin, &end, 10);
    // Text after the digits is ignored: "2x" reads as 2.
    return end != begin && errno != ERANGE;
}

// Integer whose base follows from its beginning (0x hexadecimal, 0 octal); false without a number or beyond 32 bits.
bool ReadBasedInteger(const std::string& text, int64_t& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix decide: "0x10" reads as 16, "010" as 8 and "10" as 10. On failure
    // value keeps what it had, unlike in ReadUnsigned, which has already written to it.
    const long long read = std::strtoll(begin, &end, 0);
    if (end == begin || errno == ERANGE || read < INT32_MIN || read > INT32_MAX)
        return false;
    value = read;
    return true;
}

// Protocol versions that have a sender, by type.
bool IsSupported(uint64_t type, uint64_t version)
{
    // There is no default label, so a type number outside the enumeration falls through to the
    // final false.
    switch (static_cast<HWActionType>(type))
    {
    case HWActionType::SetValue:
    case HWActionType::SetLed:
        return version == 1 || version == 2;
    case HWActionType::SetLedColor:
    case HWActionType::Lcd:
        return version == 2;
    case HWActionType::SendCurrentValues:
    case HWActionType::Rpn:
    case HWActionType::Nrpn:
        return version == 1 || version == 2;
    }
    return false;
}

bool IsOnMessageThread()
{
    // Asking must not bring a message manager into being as a side effect. Without one the answer
    // is false, and SelectController then does nothing.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

} // namespace

const char* HWActionTypeName(uint64_t type)
{
    // The order here is the numbering of HWActionType: ReadActionType returns the index of the
    // matching name as the type. A new type needs its name at the same position, and
    // ReadControllerElement also relies on send_current_values, rpn and nrpn coming last.
    static constexpr const char* kNames[kNbHWActionTypes] = {"set_value", "set_led",  "set_led_color", "lcd",
                                                             "send_current_values", "rpn", "nrpn"};
    return type < kNbHWActionTypes ? kNames[type] : nullptr;
}

// ---------------------------------------------------------------------------
// Life cycle

OutputMidiManager::OutputMidiManager(IOutputMidiHost* host, int32_t rpnValueMode,
                                     std::unique_ptr<IMidiPortSystem> ports)
    : mHost(host), mPorts(std::move(ports)), mRpnValueMode(rpnValueMode)
{
}

void OutputMidiManager::StartSender()
{
    // SetMidiOutput calls this after each device it opens. Once the thread runs, it serves later
    // devices too and stays until the destructor, so further calls return here.
    if (mSenderThread.joinable())
        return;
    // Queued while no output was open: for no output. This thread is the only
    // reader until the sender starts.
    Processor::SParameterEvent stale;
    while (mAudioOutputQueue.Pop(stale))
    {
    }
    // If the system refuses a thread, changes handled on the caller's own thread still go out;
    // only the queued engine values wait. The thread stays unjoinable, so the next opened device
    // tries again.
    try
    {
        mSenderThread = std::thread([this] { WaitAndSendQueueDataToOutput(); });
    }
    catch (const std::exception& e)
    {
        CLog::Log("midi", CLog::kError, "OutputMidiManager: the sender thread did not start: ", e.what());
    }
}

OutputMidiManager::~OutputMidiManager()
{
    // The quit flag is set before the wake, so the sender sees it as soon as it passes the
    // semaphore and leaves without draining the queue. If a wake is already pending, no second
    // release is needed: the sender tests mQuit after consuming that one.
    mQuit.exchange(true);
    if (!mDataAvailable.exchange(true))
        mWake.release();
    if (mSenderThread.joinable())
        mSenderThread.join();
}

// ---------------------------------------------------------------------------
// Sender thread and the audio queue

bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(const Processor::SParameterEvent& event) noexcept
{
    // Pushing does not wake the sender. WakeSender has to follow, and one call serves all the
    // events pushed before it.
    if (mAudioOutputQueue.Push(event))
        return true;
    // Reported by the sender thread: the audio thread formats no text.
    mDroppedEvents.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void OutputMidiManager::WakeSender() noexcept
{
    if (mAudioOutputQueue.IsEmpty())
        return;
    // The flag lets one release through until the sender resets it. Ten calls in a row therefore
    // leave one count in the semaphore instead of ten, and the sender does not spin through empty
    // rounds afterwards.
    if (!mDataAvailable.exchange(true))
        mWake.release();
}

void OutputMidiManager::WaitAndSendQueueDataToOutput()
{
    while (!mQuit.load())
    {
        mWake.acquire();
        // Reset before draining: an event pushed from here on wakes the next round.
        mDataAvailable.store(false);
        if (mQuit.load())
            break;
        // The counter is a running total compared with the last total reported, so a burst of 200
        // lost events gives one log line, not 200.
        if (const uint64_t dropped = mDroppedEvents.load(std::memory_order_relaxed); dropped != mReportedDrops)
        {
            mReportedDrops = dropped;
            CLog::Log("parameters", CLog::kError, " [ AddParameterPacketOnAudioMidiOutputQueue ] ",
                      "No more space available in the parameter outputqueue");
        }
        // The try block sits inside the loop so that an exception ends this round and not the
        // thread. The event being handled is lost; those behind it stay queued until the next
        // wake.
        try
        {
            Processor::SParameterEvent event;
            // Goes straight to HandleParamChange: OnParamChanged would turn these events away,
            // since it drops processor values while forwarding is on.
            while (mAudioOutputQueue.Pop(event))
                HandleParamChange(event.mId, ParamValue(event.mValue), kOriginProcessor);
        }
        catch (const std::exception& e)
        {
            CLog::Log("message", CLog::kError, " [ WaitAndSendQueueDataToOutput ] ",
                      "OutputMidiManager::WaitAndSendQueueDataToOutput working quit unexpectedly ", e.what());
        }
    }
}

// ---------------------------------------------------------------------------
// From a parameter change to output

bool OutputMidiManager::IsIgnoredOrigin(ParamChangeOrigin origin) const
{
    return origin == kOriginExternal || origin == kOriginGhost;
}

bool OutputMidiManager::IsOutsideCcGuardTime(const SHWController&, const SHWAction& action, uint32_t,
                                             ParamChangeOrigin) const
{
    // Measured from the last change the hardware itself caused. A change that falls within the
    // guard time is dropped rather than postponed, so the hardware is not sent values while its
    // own control is being moved.
    return SteadyNowNs() - action.mLastCcTime.load(std::memory_order_relaxed) > kCcGuardTimeNs;
}

void OutputMidiManager::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin)
{
    // Engine values reach the hardware through the sender thread while the definition forwards them.
    if (origin == kOriginProcessor && IsMidiForward())
        return;
    HandleParamChange(paramId, value, origin);
}

void OutputMidiManager::HandleParamChange(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin)
{
    if (IsIgnoredOrigin(origin) || !HasOpenOutput())
        return;
    const SHWController& controller = CurrentController();
    const auto it = controller.mParamActions.find(static_cast<int32_t>(paramId));
    if (it == controller.mParamActions.end())
        return;
    const SHWAction& action = it->second;
    // The mode decides what happens to changes that came from the hardware's own controls. Always
    // does not send them back and merely starts the guard time; TransmitFromCC sends them like
    // other changes; OnlyFromCC sends them and nothing else.
    const auto mode = static_cast<HWCcMode>(action.mCcMode);
    if (origin == kOriginMidiAssignment && mode == HWCcMode::Always)
    {
        // The hardware already shows what it sent.
        action.mLastCcTime.store(SteadyNowNs(), std::memory_order_relaxed);
        return;
    }
    if (origin != kOriginMidiAssignment && mode == HWCcMode::OnlyFromCC)
        return;
    if (!IsOutsideCcGuardTime(controller, action, paramId, origin))
        return;
    ExecuteAction(action, value);
    PauseAfterAction();
}

// Checks the action, prepares its operands, then sends under the send lock. An action that cannot
// be carried out is logged and skipped, while an exception thrown by the send itself reaches the
// caller after the lock is released. The CC mode and guard time are not looked at here, so callers
// apply them beforehand where they matter.
void OutputMidiManager::ExecuteAction(const SHWAction& action, const ParamValue& value)
{
    if (!HasOpenOutput())
        return;
    if (action.mVersion != 1 && action.mVersion != 2)
    {
        CLog::Log("midi", CLog::kError, "OutputMidiManager: Unknown protocol version '", action.mVersion, "'");
        return;
    }
    if (action.mType >= kNbHWActionTypes)
    {
        CLog::Log("midi", CLog::kError, "OutputMidiManager: Unknown action");
        return;
    }
    const auto type = action.GetType();
    // Must branch off before the send lock is taken: SendCurrentValues calls this method again for
    // each parameter, and the lock cannot be taken twice by one thread. The recursion ends there
    // because SendCurrentValues passes on set_value and set_led actions only.
    if (type == HWActionType::SendCurrentValues)
    {
        SendCurrentValues();
        return;
    }
    if (!IsSupported(action.mType, action.mVersion))
    {
        CLog::Log("midi", CLog::kError, "OutputMidiManager: No action ", HWActionTypeName(action.mType),
                  " for protocol version ", action.mVersion);
        return;
    }
    // Texts travel as data values; every other action reads the float (data counts as 0).
    std::string text;
    float number = 0.f;
    if (type == HWActionType::Lcd)
    {
        if (value.IsData())
        {
            const uint8_t* bytes = value.GetData();
            text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(value.GetSize()));
            // Cuts the text at the first zero byte. The bytes A, B, 0, C give "AB"; without a
            // zero, find returns npos and min keeps the whole length.
            text.resize(std::min(text.size(), text.find('\0')));
        }
        else
            CLog::Log("midi", CLog::kDebug, "DisplayString: value ", value.GetFloat());
    }
    else
        number = value.GetFloat();
    // Needed for RPN and NRPN alone, and null for the other types or for an action without a
    // parameter. The host is asked before the send lock is taken, so it is not called while other
    // senders wait.
    const ParamDescriptor* descriptor =
        (type == HWActionType::Rpn || type == HWActionType::Nrpn) && mHost != nullptr && action.mParamId != -1
            ? mHost->FindMidiOutputDescriptor(static_cast<uint32_t>(action.mParamId))
            : nullptr;

    // The send lock comes before mStateMutex, here as in SetCurrentController and SetMidiOutput.
    // Taking them in the opposite order anywhere could deadlock.
    AcquireSendLock();
    std::shared_ptr<IMidiOutputPort> port;
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        // The output may have gone since the test at the top, in which case port is null and
        // nothing is sent. Otherwise the shared pointer keeps the device alive until the send is
        // over. The mutex is held for this copy only, so readers of the current names do not wait
        // for the device.
        port = mOutput.lock();
    }
    if (port != nullptr)
    {
        try
        {
            switch (type)
            {
            case HWActionType::SetValue:
                HWMessages::SetValue(*port, action, number);
                break;
            case HWActionType::SetLed:
                HWMessages::SetLed(*port, action, number);
                break;
            case HWActionType::SetLedColor:
                HWMessages::SetLedColor(*port, action, number);
                break;
            case HWActionType::Lcd:
                // The text is empty when the value was not data or began with a zero byte; the
                // display then keeps what it shows.
                if (!text.empty())
                    HWMessages::DisplayString(*port, action, text);
                break;
            case HWActionType::Rpn:
            case HWActionType::Nrpn:
                HWMessages::SendRpnOrNrpn(*port, action, number, static_cast<RpnValueMode>(mRpnValueMode),
                                          descriptor, type == HWActionType::Nrpn);
                break;
            default:
                break;
            }
        }
        catch (...)
        {
            // The lock is a bare flag without a guard object. Left set, it would keep the next
            // sender yielding forever.
            ReleaseSendLock();
            throw;
        }
    }
    ReleaseSendLock();
}

// Brings the hardware up to date with the parameters' present values. It calls ExecuteAction
// directly, so neither the CC mode nor the guard time holds a value back.
void OutputMidiManager::SendCurrentValues()
{
    const SHWController& controller = CurrentController();
    for (const auto& [paramId, action] : controller.mParamActions)
    {
        // Skipping the other types also keeps a send_current_values action attached to a parameter
        // from starting this method again without end.
        if (action.GetType() != HWActionType::SetValue && action.GetType() != HWActionType::SetLed)
            continue;
        BaseParameter* param = mHost != nullptr ? mHost->FindMidiOutputParam(static_cast<uint32_t>(paramId)) : nullptr;
        // Ends the run: the parameters after this one are not sent. On the sender thread the
        // exception is caught and logged in WaitAndSendQueueDataToOutput; on other threads it
        // passes to whoever caused the action.
        if (param == nullptr)
            throw std::out_of_range("ParamInterface " + std::to_string(paramId) + " not found");
        ExecuteAction(action, param->GetValue());
        PauseAfterAction();
    }
}

void OutputMidiManager::AcquireSendLock() noexcept
{
    // The lock is held for a whole device send, which can last a while, so waiting threads give up
    // their time slice between attempts.
    while (mSendLock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

void OutputMidiManager::ReleaseSendLock() noexcept
{
    mSendLock.clear(std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Definitions and devices

const SHWController& OutputMidiManager::FindController(const std::string& name) const
{
    // Returns the first definition with this name, or the empty mNoController for an unknown one,
    // so callers always have a valid reference and need no null test. It takes no lock itself,
    // which allows calls with mStateMutex already held.
    for (const auto& controller : mControllers)
        if (controller.mName == name)
            return controller;
    return mNoController;
}

const SHWController& OutputMidiManager::CurrentController() const
{
    // mStateMutex is not recursive. Code that already holds it, such as GetInputDeviceName, must
    // call FindController instead of this method.
    std::lock_guard<std::mutex> lock(mStateMutex);
    return FindController(mCurrentControllerName);
}

uint64_t OutputMidiManager::CurrentFlags() const
{
    return CurrentController().mFlags;
}

std::string OutputMidiManager::GetCurrentControllerName() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mCurrentControllerName;
}

std::string OutputMidiManager::GetInputDeviceName() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    // The name of the device in use comes first. Without one, the first input name of the current
    // definition stands in, or empty text if it has none.
    if (!mInputDeviceName.empty())
        return mInputDeviceName;
    const SHWController& current = FindController(mCurrentControllerName);
    return current.mInputNames.empty() ? std::string() : current.mInputNames.front();
}

std::string OutputMidiManager::GetOutputDeviceName() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mOutputDeviceName;
}

bool OutputMidiManager::HasOpenOutput() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return !mOutput.expired();
}

std::string OutputMidiManager::FindControllerDeviceName(const std::string& controllerName) const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    // For the current controller this is the real name of its device. Otherwise it is the first
    // name in the definition, which may be just a part of a device name when mSubstr is set.
    if (controllerName == mCurrentControllerName && !mOutputDeviceName.empty())
        return mOutputDeviceName;
    const SHWController& controller = FindController(controllerName);
    return controller.mOutputNames.empty() ? std::string() : controller.mOutputNames.front();
}

void OutputMidiManager::ListOutputDevices(std::vector<std::string>& names)
{
    const std::vector<std::string> devices = mPorts ? mPorts->GetOutputDeviceNames() : std::vector<std::string>();
    // Kept so that SelectController can work from the same list without asking the system again. A
    // device connected later is therefore not considered there until the next listing.
    mListedDevices = devices;
    for (const auto& device : devices)
        CLog::Log("midi", CLog::kNotice, "Device found : ", device);
    // Appends to names without clearing it, one entry per match of an output name with a device. A
    // controller with two output names that are both present is added twice.
    for (const auto& controller : mControllers)
        for (const auto& output : controller.mOutputNames)
            for (const auto& device : devices)
                if (device == output || (controller.mSubstr && device.find(output) != std::string::npos))
                    names.push_back(controller.mName);
}

bool OutputMidiManager::DetectController(const std::string& deviceName)
{
    // Controllers are tried in definition order, and for each one the exact names come before the
    // partial ones. A partial match of an earlier controller therefore wins over an exact match of
    // a later one.
    for (const auto& controller : mControllers)
    {
        std::string outputName;
        bool matched = false;
        for (size_t i = 0; i < controller.mInputNames.size() && !matched; ++i)
            if (controller.mInputNames[i] == deviceName)
            {
                matched = true;
                // Input and output names form pairs by position: a match on the second input name
                // selects the second output name.
                outputName = i < controller.mOutputNames.size() ? controller.mOutputNames[i] : std::string();
            }
        if (!matched && controller.mSubstr)
            for (const auto& input : controller.mInputNames)
                if (deviceName.find(input) != std::string::npos)
                {
                    matched = true;
                    // With a partial match the definition does not hold the full name, so the
                    // device's own name is also taken as that of its output.
                    outputName = deviceName;
                    break;
                }
        if (!matched)
            continue;
        const std::vector<std::string> devices = mPorts ? mPorts->GetOutputDeviceNames() : std::vector<std::string>();
        SetCurrentController(controller, devices, deviceName, outputName);
        // True says that the device name belongs to a known controller, whether or not its output
        // could then be opened.
        return true;
    }
    return false;
}

// Makes the controller current in any case, then looks for its output. An explicit output name
// must match a listed device exactly; an empty one starts a search through the definition's output
// names. False means that the controller opens no output or that no device was found.
bool OutputMidiManager::SetCurrentController(const SHWController& controller,
                                             const std::vector<std::string>& deviceNames,
                                             const std::string& inputName, const std::string& outputName)
{
    CLog::Log("midi", CLog::kNotice, "OutputMidiManager::SetCurrentController ", controller.mName);
    std::string input = inputName;
    std::string output = outputName;
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        // Selecting the current controller again without naming devices keeps the device in use if
        // it is still listed. A new search might settle on another one that also matches. The
        // names are copied here because they are cleared further down.
        if (!mOutput.expired() && controller.mName == mCurrentControllerName && input.empty() && output.empty() &&
            std::find(deviceNames.begin(), deviceNames.end(), mOutputDeviceName) != deviceNames.end())
        {
            input = mInputDeviceName;
            output = mOutputDeviceName;
        }
    }
    // Called with neither lock held, so the host may call back into this object. The preference is
    // passed on before any device is looked for, so it stands even when none is found.
    if (mHost != nullptr)
        mHost->SetMidiControllerPreference(controller.mName);
    // Waits for a send in progress, so that its message goes out whole before the output is
    // dropped.
    AcquireSendLock();
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        mCurrentControllerName = controller.mName;
        mMidiForward.store(controller.mMidiForward);
        mInputDeviceName.clear();
        mOutputDeviceName.clear();
        // Drops the weak reference alone, which is enough to stop further sends. The device itself
        // stays held by mOutputDevice until SetMidiOutput assigns another.
        mOutput.reset();
    }
    ReleaseSendLock();
    // Ends here for controllers that are known by name only, such as the placeholder
    // LoadMIDIControllers makes for an undefined default.
    if (!controller.mOpenOutput || controller.mOutputNames.empty())
        return false;
    int32_t index = -1;
    if (!output.empty())
    {
        const auto it = std::find(deviceNames.begin(), deviceNames.end(), output);
        index = it == deviceNames.end() ? -1 : static_cast<int32_t>(it - deviceNames.begin());
    }
    else
    {
        // The order of the system's list decides, not that of the definition: the first device
        // that fits any output name is taken. The test on index ends this loop, since the break
        // below leaves just the inner one.
        for (size_t i = 0; i < deviceNames.size() && index == -1; ++i)
        {
            CLog::Log("midi", CLog::kNotice, "OutputMidiManager::SetCurrentController Device found: ",
                      deviceNames[i]);
            for (const auto& name : controller.mOutputNames)
                if (deviceNames[i] == name ||
                    (controller.mSubstr && deviceNames[i].find(name) != std::string::npos))
                {
                    // A device found by searching serves as the input name as well, because the
                    // caller gave none to go with it.
                    input = output = deviceNames[i];
                    index = static_cast<int32_t>(
                        std::find(deviceNames.begin(), deviceNames.end(), deviceNames[i]) - deviceNames.begin());
                    break;
                }
        }
    }
    return SetMidiOutput(controller, input, output, index);
}

bool OutputMidiManager::SetMidiOutput(const SHWController& controller, const std::string& inputName,
                                      const std::string& outputName, int32_t index)
{
    if (index < 0)
        return false;
    // Opened before the send lock is taken, so a slow device does not hold up other threads. The
    // index must refer to the list the port system returned last.
    std::shared_ptr<IMidiOutputPort> opened = mPorts ? mPorts->OpenOutput(index) : nullptr;
    AcquireSendLock();
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        mInputDeviceName = inputName;
        mOutputDeviceName = outputName;
        // Replaces the previous device, which is closed once nobody else holds it. The send lock
        // ensures that no message is on its way to it at this moment.
        mOutputDevice = opened;
        mOutput = mOutputDevice;
    }
    ReleaseSendLock();
    if (opened != nullptr)
    {
        // Must come after the new output is stored: StartSender throws away what was queued
        // before, and events the new thread takes from then on find an open output.
        StartSender();
        CLog::Log("midi", CLog::kNotice, "OutputMidiManager::SetMidiOutput ", outputName, " open device");
    }
    else
        CLog::Log("midi", CLog::kError, "OutputMidiManager::SetMidiOutput ", outputName, " Failed to open device");
    // Init actions have no parameter to take a value from, so they get 1. If opening failed,
    // ExecuteAction returns at once for each of them, as there is no open output.
    for (const auto& action : controller.mInitActions)
        ExecuteAction(action, ParamValue(1.f));
    return true;
}

void OutputMidiManager::SelectController(const std::string& name)
{
    // Off the message thread the call does nothing and says nothing. Definitions loaded on another
    // thread therefore stay without a current controller until a selection is made on the message
    // thread.
    if (!IsOnMessageThread())
        return;
    const std::vector<std::string> devices =
        mListedDevices ? *mListedDevices : mPorts ? mPorts->GetOutputDeviceNames() : std::vector<std::string>();
    // An unknown name selects the empty definition, which drops the current output and opens none.
    SetCurrentController(FindController(name), devices, {}, {});
}

// ---------------------------------------------------------------------------
// Listeners and RPN actions

void OutputMidiManager::AddParamListeners()
{
    if (mHost == nullptr)
        return;
    // Covers the parameters of all controllers, not just the current one, so switching controllers
    // needs no new registration; HandleParamChange ignores those the current one has no action
    // for. The set gives a parameter shared by several controllers one registration.
    std::set<int32_t> ids;
    for (const auto& controller : mControllers)
        for (const auto& [id, action] : controller.mParamActions)
            ids.insert(id);
    for (int32_t id : ids)
        if (BaseParameter* param = mHost->FindMidiOutputParam(static_cast<uint32_t>(id)))
            param->AddParamListener(this);
}

void OutputMidiManager::RemoveParamListeners()
{
    // Every registration goes, including any made before a reload.
    const auto registered = GetRegisteredParams();
    for (BaseParameter* param : registered)
        param->RemoveParamListener(this);
}

// Adds actions for the RPN and NRPN rules marked for sending to the controller that bears the same
// name as the current controller assignment configuration. The definitions must be loaded first,
// and since loading clears them, this has to be repeated after each load. AddParamListeners must
// follow, because it registers only for parameters that have an action by then.
void OutputMidiManager::AddRpnSendActions(const JuceQuarvinLib::MidiConfigManager& configs)
{
    const JuceQuarvinLib::MidiAssignmentConfig& config = configs.GetCurrentMIDIConfig(true);
    SHWController* target = nullptr;
    for (auto& controller : mControllers)
        if (controller.mName == config.GetName())
            target = &controller;
    if (target == nullptr)
        return;
    for (const bool nrpn : {false, true})
    {
        // Key order, so that the derived actions do not depend on hash order.
        std::set<int32_t> keys;
        for (const auto& [key, rule] : config.GetRpnRules(nrpn))
            if (rule.mSendByAction)
                keys.insert(key);
        for (int32_t key : keys)
        {
            const JuceQuarvinLib::RpnRule& rule = config.GetRpnRules(nrpn).at(key);
            // An existing action is kept. Those from the XML definition therefore win over derived
            // ones, an RPN rule wins over an NRPN rule for the same parameter, and among rules of
            // one kind the lowest key wins.
            if (target->mParamActions.count(rule.mParamId) != 0)
                continue;
            SHWAction action;
            action.mType = static_cast<uint64_t>(nrpn ? HWActionType::Nrpn : HWActionType::Rpn);
            // The same version ReadControllerElement gives to rpn and nrpn actions in the file.
            action.mVersion = 1;
            action.mParamId = rule.mParamId;
            action.mItemId = static_cast<uint32_t>(key);
            action.mOnValue = -1;
            action.mCcMode = static_cast<int32_t>(HWCcMode::Always);
            target->mParamActions.emplace(rule.mParamId, action);
        }
    }
}

// ---------------------------------------------------------------------------
// Loading the definitions

void OutputMidiManager::Fail(const std::string& message) const
{
    // Must not return: ReadActionType ends with this call and has no value to give after it. The
    // recorded position is this line and not the caller's, so the message itself has to say which
    // controller or file is at fault.
    throw CException(message, __FILE__, __LINE__);
}

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& path)
{
    // The nodes belong to the document, so shared has to live as long as root and the nodes
    // reached from it are used.
    const auto shared = xml_tools::LoadSharedXmlFile(path);
    const Node* root = shared ? shared->document.first_node("rootnode") : nullptr;
    if (root == nullptr)
    {
        CLog::Log("midi", CLog::kError, " [ ParseControllerNames ] ", " Error on opening XML file : ", path);
        return {};
    }
    if (root->first_node("controller") == nullptr)
    {
        CLog::Log("midi", CLog::kInfo, " [ ParseControllerNames ] ", path, ": no MIDI controller.");
        return {};
    }
    const Node* defaultNode = root->first_node("defaultcontroller");
    xml_tools::CheckNodeDefined(defaultNode, __FILE__, __LINE__, "defaultcontroller");
    const Attribute* defaultName = defaultNode->first_attribute("name");
    ThrowRequiredAttributeMissing(defaultName, __FILE__, __LINE__, "name");
    // The default's name goes first and the controllers follow in file order, so a default that is
    // also defined appears twice. For A and B with default B the result is B, A, B.
    std::vector<std::string> names{Text(defaultName)};
    for (const Node* node = root->first_node("controller"); node != nullptr; node = node->next_sibling("controller"))
    {
        const Attribute* name = node->first_attribute("name");
        ThrowRequiredAttributeMissing(name, __FILE__, __LINE__, "name");
        names.push_back(Text(name));
    }
    return names;
}

bool OutputMidiManager::ParseXmlFile(const std::string& path, const ParamNameToId& resolver)
{
    try
    {
        const auto shared = xml_tools::LoadSharedXmlFile(path);
        return LoadMIDIControllers(shared ? shared->document.first_node("rootnode") : nullptr, path, resolver);
    }
    catch (const CException& e)
    {
        CLog::Log("midi", CLog::kError, "Error when parsing xml file: ", e.what());
        // The exception may have come after some controllers were already stored. Loading a null
        // root empties the list and the current selection, so no half-read definition stays in
        // use; the original exception then goes on to the caller.
        LoadMIDIControllers(nullptr, path, resolver);
        throw;
    }
}

bool OutputMidiManager::LoadMIDIControllers(const Node* root, const std::string& path, const ParamNameToId& resolver)
{
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        // The output and the current name go with the list, since they refer to a definition that
        // no longer exists. This happens before the file is examined, so a failed load leaves
        // nothing selected.
        mControllers.clear();
        mOutput.reset();
        mCurrentControllerName.clear();
    }
    if (root == nullptr)
    {
        CLog::Log("midi", CLog::kError, " [ LoadMIDIControllers ] ", " Error on opening XML file : ", path);
        return false;
    }
    if (root->first_node("controller") == nullptr)
    {
        CLog::Log("midi", CLog::kInfo, " [ LoadMIDIControllers ] ", path, ": no output midi config.");
        return false;
    }
    const Node* defaultNode = root->first_node("defaultcontroller");
    xml_tools::CheckNodeDefined(defaultNode, __FILE__, __LINE__, "defaultcontroller");
    const Attribute* defaultAttribute = defaultNode->first_attribute("name");
    ThrowRequiredAttributeMissing(defaultAttribute, __FILE__, __LINE__, "name");
    std::string selected = Text(defaultAttribute);

    for (const Node* node = root->first_node("controller"); node != nullptr; node = node->next_sibling("controller"))
        ReadControllerElement(node, path, resolver);

    // A default that names no defined controller still becomes an entry, without output names or
    // actions. It can then be selected and found by name, and SetCurrentController stops before
    // looking for a device.
    if (std::none_of(mControllers.begin(), mControllers.end(),
                     [&](const SHWController& c) { return c.mName == selected; }))
    {
        SHWController placeholder;
        placeholder.mName = selected;
        placeholder.mOpenOutput = false;
        mControllers.push_back(std::move(placeholder));
    }
    // A preference held by the host outranks the file's default. If it names a controller that
    // this file lacks, SelectController falls back to the empty definition.
    if (mHost != nullptr)
        if (std::string preferred = mHost->GetMidiControllerPreference(); !preferred.empty())
            selected = preferred;
    SelectController(selected);
    // Reports that the definitions were read, not that a device was opened.
    return true;
}

void OutputMidiManager::ReadControllerElement(const Node* node, const std::string& path,
                                              const ParamNameToId& resolver)
{
    const Attribute* name = node->first_attribute("name");
    ThrowRequiredAttributeMissing(name, __FILE__, __LINE__, "name");
    ThrowRequiredAttributeMissing(node->first_attribute("midiname"), __FILE__, __LINE__, "midiname");
    SHWController controller;
    controller.mName = Text(name);
    // The Read functions below receive just an XML element; they take the controller's name for
    // their error messages from here.
    mLoadingName = controller.mName;
    if (const Attribute* substr = node->first_attribute("substr"))
        controller.mSubstr = xml_tools::GetBoolAttribute(substr, "controller");
    // One element may carry midiname several times, each giving another accepted device name;
    // rapidxml keeps repeated attributes in file order.
    for (const Attribute* a = node->first_attribute("midiname"); a != nullptr; a = a->next_attribute("midiname"))
        controller.mOutputNames.push_back(Text(a));
    if (node->first_attribute("inputname") != nullptr)
    {
        if (controller.mSubstr)
            Fail(path + " : if you're using substr attribute, you can't use inputname.");
        for (const Attribute* a = node->first_attribute("inputname"); a != nullptr;
             a = a->next_attribute("inputname"))
            controller.mInputNames.push_back(Text(a));
    }
    else
        controller.mInputNames = controller.mOutputNames;
    // DetectController pairs the two lists by position, so an input name without a partner would
    // have no output.
    if (controller.mInputNames.size() != controller.mOutputNames.size())
        Fail(path + ": " + controller.mName +
             " : there must be as much midi input names as output names.(or don't give any input name to use the "
             "same as output).");
    if (const Attribute* a = node->first_attribute("openoutput"))
        controller.mOpenOutput = xml_tools::GetBoolAttribute(a, "controller");
    if (const Attribute* a = node->first_attribute("synth"))
        controller.mSynth = xml_tools::GetBoolAttribute(a, "controller");
    if (const Attribute* a = node->first_attribute("midiforward"))
        controller.mMidiForward = xml_tools::GetBoolAttribute(a, "controller");
    // Stored before its actions are read, so a failure below leaves an incomplete controller in
    // the list. ParseXmlFile clears it when it catches the exception.
    mControllers.push_back(std::move(controller));
    SHWController& current = mControllers.back();

    for (const Node* a = node->first_node("action"); a != nullptr; a = a->next_sibling("action"))
    {
        const uint64_t type = ReadActionType(a);
        // send_current_values, rpn and nrpn take no version from the file and get 1. The
        // comparison depends on their being the last types in the enumeration.
        const bool fixedVersion = type >= static_cast<uint64_t>(HWActionType::SendCurrentValues);
        const uint64_t version = fixedVersion ? 1 : ReadActionVersion(a);
        // The presence of init is enough, whatever its value, and it takes precedence over a param
        // attribute on the same element.
        if (a->first_attribute("init") != nullptr)
        {
            if (type == static_cast<uint64_t>(HWActionType::Lcd))
                Fail(current.mName + ": lcd action can't be done at init.");
            current.mInitActions.push_back(ReadAction(a, type, version, -1, false));
        }
        else if (const Attribute* param = a->first_attribute("param"))
        {
            const int32_t id = ReadActionParam(a, resolver);
            // mParamActions holds one action per parameter, and emplace would silently keep the
            // first, so a second one is refused as an error.
            if (current.mParamActions.count(id) != 0)
                Fail(current.mName + ": param " + Text(param) + " has been assigned twice.");
            current.mParamActions.emplace(id, ReadAction(a, type, version, id, false));
        }
        else
            Fail("  " + current.mName +
                 ": single action node requires \"init\" or \"param\" attribute.\n  Did you mean \"actions\" instead "
                 "of \"action\" ?\n");
    }
    // Groups are read after the single actions, so a parameter used in both is caught as a
    // duplicate. For the same reason init actions of single elements run before those of groups,
    // wherever they stand in the file.
    for (const Node* group = node->first_node("actions"); group != nullptr; group = group->next_sibling("actions"))
    {
        const uint64_t type = ReadActionType(group);
        const bool fixedVersion = type >= static_cast<uint64_t>(HWActionType::SendCurrentValues);
        const uint64_t version = fixedVersion ? 1 : ReadActionVersion(group);
        if (group->first_attribute("init") != nullptr || group->first_attribute("param") != nullptr)
            Fail("  " + current.mName +
                 ": actions node can't have \"init\" or \"param\" attribute (must be child nodes).\n  Did you mean "
                 "\"action\" instead of \"actions\" ?\n");
        for (const Node* p = group->first_node("param"); p != nullptr; p = p->next_sibling("param"))
        {
            const int32_t id = ReadActionParam(p, resolver);
            if (current.mParamActions.count(id) != 0)
                Fail(current.mName + ": paramid " + std::to_string(id) + " have been assigned two times.");
            current.mParamActions.emplace(id, ReadAction(p, type, version, id, true));
        }
        if (group->first_node("init") != nullptr && type == static_cast<uint64_t>(HWActionType::Lcd))
            Fail(current.mName + ": lcd or display_value action can't be done at init.");
        for (const Node* i = group->first_node("init"); i != nullptr; i = i->next_sibling("init"))
            current.mInitActions.push_back(ReadAction(i, type, version, -1, false));
    }
    static constexpr std::pair<const char*, uint64_t> kFlags[] = {
        {"display_values", kFlagDisplayValues},
        {"can_select_filtering_mode", kFlagCanSelectFilteringMode},
        {"fix_browsing_params", kFlagFixBrowsingParams}};
    // Later flags elements add to earlier ones. An attribute that is absent leaves its bit alone,
    // while one given as false clears it, so the last mention of a flag decides.
    for (const Node* f = node->first_node("flags"); f != nullptr; f = f->next_sibling("flags"))
        for (const auto& [attribute, bit] : kFlags)
            if (const Attribute* a = f->first_attribute(attribute))
                current.mFlags = xml_tools::GetBoolAttribute(a, "flags") ? (current.mFlags | bit)
                                                                          : (current.mFlags & ~bit);
}

uint64_t OutputMidiManager::ReadActionType(const Node* element) const
{
    const Attribute* type = element->first_attribute("type");
    ThrowRequiredAttributeMissing(type, __FILE__, __LINE__, "type");
    const std::string text = Text(type);
    for (uint64_t t = 0; t < kNbHWActionTypes; ++t)
        if (text == HWActionTypeName(t))
            return t;
    Fail(mLoadingName + ": Unknown midi message type '" + text + "'");
}

uint64_t OutputMidiManager::ReadActionVersion(const Node* element) const
{
    const Attribute* attribute = element->first_attribute("version");
    ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, "version");
    const std::string text = Text(attribute);
    uint64_t version = 0;
    if (!ReadUnsigned(text, version))
        Fail(mLoadingName + ": Bad version for action node: '" + text + "'");
    if (version != 1 && version != 2)
        Fail(mLoadingName + ": Bad version for action node: '" + text + "'. Max version is " +
             std::to_string(kMaxProtocolVersion));
    // The number alone is not enough: 1 is a valid version, but set_led_color and lcd exist in
    // version 2 only.
    const uint64_t type = ReadActionType(element);
    if (!IsSupported(type, version))
        Fail(mLoadingName + ": Action '" + Text(element->first_attribute("type")) +
             "' not supported by protocol version " + std::to_string(version));
    return version;
}

int32_t OutputMidiManager::ReadActionParam(const Node* element, const ParamNameToId& resolver) const
{
    const Attribute* param = element->first_attribute("param");
    ThrowRequiredAttributeMissing(param, __FILE__, __LINE__, "param");
    // An empty resolver counts as not knowing the name. Either way the exception stops the loading
    // of the whole file, not just of this action.
    const int32_t id = resolver ? resolver(Text(param)) : -1;
    if (id == -1)
        Fail(mLoadingName + ": bad parameter name: " + Text(param));
    return id;
}

// Type and version are passed in because the children of an actions group inherit them from their
// parent; the rest is read from the element itself. Lcd and send_current_values return early, as
// they have no items and no on value.
SHWAction OutputMidiManager::ReadAction(const Node* element, uint64_t type, uint64_t version, int32_t paramId,
                                        bool isParamChild) const
{
    SHWAction action;
    action.mType = type;
    action.mVersion = version;
    action.mParamId = paramId;
    const auto kind = static_cast<HWActionType>(type);
    const bool textLike = kind == HWActionType::Lcd || kind == HWActionType::SendCurrentValues;
    const std::string ownType = Text(element->first_attribute("type"));

    if (const Attribute* onValue = element->first_attribute("onvalue"))
    {
        if (textLike)
            Fail(mLoadingName + ": " + ownType + ": can't have 'onvalue' attribute.");
        int64_t number = 0;
        // The base follows the prefix, so 127 may also be written 0x7F or 0177.
        if (!ReadBasedInteger(Text(onValue), number))
            Fail(mLoadingName + ": Bad onvalue: " + Text(onValue));
        if (number < 0 || number > 127)
            Fail(mLoadingName + ": onvalue must be between 0 and 127.");
        action.mOnValue = static_cast<int32_t>(number);
    }

    const Attribute* transmit = element->first_attribute("transmitfromcc");
    const Attribute* only = element->first_attribute("onlyfromcc");
    // Both attributes set the same mode, so giving both would be ambiguous. Either one set to
    // false means Always.
    if (transmit != nullptr && only != nullptr)
        Fail(mLoadingName + ": can't have both transmitfromcc and onlyfromcc.");
    if (only != nullptr)
        action.mCcMode = static_cast<int32_t>(xml_tools::GetBoolAttribute(only, "action") ? HWCcMode::OnlyFromCC
                                                                                          : HWCcMode::Always);
    else if (transmit != nullptr)
        action.mCcMode = static_cast<int32_t>(xml_tools::GetBoolAttribute(transmit, "action")
                                                  ? HWCcMode::TransmitFromCC
                                                  : HWCcMode::Always);

    const Attribute* itemId = element->first_attribute("itemid");
    const Node* firstItem = element->first_node("item");
    if (textLike)
    {
        if (itemId != nullptr || firstItem != nullptr)
            Fail(mLoadingName + ": " + ownType + " action can't have an itemid attribute or a list of items.'");
        return action;
    }
    const std::string head =
        isParamChild ? ": action on param " + Text(element->first_attribute("param")) : std::string(": action on init ");
    if (itemId != nullptr && firstItem != nullptr)
        Fail(mLoadingName + head + ": can't have an itemid attribute and a list of items'");
    if (itemId == nullptr && firstItem == nullptr)
        Fail(mLoadingName + head + ": must have either an itemid attribute or a list of items'");
    // SysEx bytes are seven bits wide: an item id above 127 would corrupt the message.
    const bool sysEx = kind != HWActionType::Rpn && kind != HWActionType::Nrpn;
    auto checkSysExItem = [&](uint64_t id) {
        // RPN and NRPN ids are exempt because a parameter number may need more than seven bits.
        if (sysEx && id > 127)
            Fail(mLoadingName + ": itemid " + std::to_string(id) + " is above 127.");
    };
    if (itemId != nullptr)
    {
        uint64_t id = 0;
        if (!ReadUnsigned(Text(itemId), id))
            Fail(mLoadingName + ": Bad itemid: " + Text(itemId));
        checkSysExItem(id);
        action.mItemId = static_cast<uint32_t>(id);
        return action;
    }
    for (const Node* item = firstItem; item != nullptr; item = item->next_sibling("item"))
    {
        const Attribute* id = item->first_attribute("itemid");
        const Attribute* off = item->first_attribute("all_items_off");
        // Equal results mean that both attributes are missing or both are present; exactly one is
        // required.
        if ((id == nullptr) == (off == nullptr))
            Fail(mLoadingName +
                 ": must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)");
        if (off != nullptr)
        {
            if (Text(off) != "1")
                Fail(mLoadingName + ": noitem=1 is the only syntax enabled with attribute all_items_off");
            // Keeps its place in the list, with 0 marking the position where all items are off.
            // That is why an itemid of 0 is refused below.
            action.mItemIds.push_back(0);
            continue;
        }
        uint64_t number = 0;
        if (!ReadUnsigned(Text(id), number))
            Fail(mLoadingName + ": Bad itemid: " + Text(id));
        // Tested in the 32-bit form that is stored: 4294967296 would be cut to 0 and is refused as
        // well.
        if (static_cast<uint32_t>(number) == 0)
            Fail(mLoadingName + ": cannot have itemid=0. You must use all_items_off='1' (all others items are off)");
        checkSysExItem(number);
        action.mItemIds.push_back(static_cast<int32_t>(static_cast<uint32_t>(number)));
    }
    // Entries match the values of a list parameter by position, so the counts must agree. The
    // check is left out for init actions, without a host, and for a parameter the host does not
    // find or that is not a list.
    if (paramId != -1 && mHost != nullptr)
        if (BaseParameter* param = mHost->FindMidiOutputParam(static_cast<uint32_t>(paramId));
            param != nullptr && param->IsList() && param->GetItemCount() != action.mItemIds.size())
            Fail(mLoadingName + ": nb items (" + std::to_string(action.mItemIds.size()) +
                 ") MUST BE EQUAL to param nb items (" + std::to_string(param->GetItemCount()) + ")");
    return action;
}

} // namespace Quarvin::WrapperLib
