/*
 * Shows the name and value of a moved parameter on the hardware display and in the interface, and
 * speaks them. ShowParameterValue passes a move to ShowNow, or leaves it in mHandedOver when
 * called off the message thread. ShowNow builds the texts under mTextMutex and arms the timers,
 * whose callback sends them out. Some values are written by the engine: the request goes out after
 * the lock is released, and mPendingTextId marks the answer the timers still have to collect.
 */
#include "actions/OutputHWDisplay.h"

#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Params/ParameterDescriptors.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Quarvin::WrapperLib
{
namespace
{
constexpr int kFirstShowMs = 100;
constexpr int kLastShowMs = 500;
// More macro hops than this is a mapping loop.
constexpr int kMaxMacroHops = 16;
// A burst of moves from a worker thread is taken at most this often.
constexpr int kHandOverMs = 10;
}

OutputHWDisplay::OutputHWDisplay(IActionHost& host, Services services)
    : mHost(host), mServices(std::move(services)), mLastShowTime(mServices.now())
{
    mHandOver.StartOnDemand(kHandOverMs);
}

OutputHWDisplay::~OutputHWDisplay()
{
    // The hand-over stops first, because taking a move ends in ArmTimers and would start the
    // timers again.
    mHandOver.Stop();
    for (int id : {kIdleTimer, kFirstShowTimer, kLastShowTimer})
        mTimers.Stop(id);
}

void OutputHWDisplay::ArmTimers()
{
    // The first timer is left running so that a steady stream of moves still gets shown. The last
    // one restarts with each move and fires 500 ms after the final one, so the display ends on the
    // latest value.
    if (!mTimers.IsRunning(kFirstShowTimer))
        mTimers.Start(kFirstShowTimer, kFirstShowMs);
    mTimers.Stop(kLastShowTimer);
    mTimers.Start(kLastShowTimer, kLastShowMs);
    mTimers.Stop(kIdleTimer);
}

// Returns an empty text for a list without items and when the engine has been asked; the caller
// then shows the name alone. It changes the request and pending id, so mTextMutex must be held.
std::string OutputHWDisplay::ValueText(uint32_t id, const ParamDescriptor& descriptor, float value)
{
    if (descriptor.mIsList)
    {
        const auto& items = descriptor.GetItems();
        if (items.empty())
            return {};
        return items[ItemIndexOf(value, static_cast<uint32_t>(items.size()))];
    }
    if (descriptor.mEngineTextIndex != -1)
    {
        // The engine writes this value's text: asked for here, read by the
        // timers once it came.
        const uint32_t slot = GetSlotFromParamId(id);
        // If the slot lacks either parameter, the value is formatted below like an ordinary one.
        const uint32_t update = mHost.FindParamId(slot, "TOOLTIP_UPDATE");
        const uint32_t answer = mHost.FindParamId(slot, "TOOLTIP_TEXT");
        BaseParameter* answerParam = answer != kInvalidParamId ? mHost.GetParam(answer) : nullptr;
        if (update != kInvalidParamId && answerParam != nullptr)
        {
            // An answer to an earlier request is not this value's text.
            const char none = '\0';
            // A single zero byte counts as no answer, since timerCallback cuts the text at the
            // first one.
            answerParam->SetValue(ParamValue(&none, 1), kOriginInternal, kNotifyNever);
            mTextRequest = {update, descriptor.mEngineTextIndex};
            // The id's bits: an internal id reads as negative, never as -1.
            mPendingTextId = static_cast<int32_t>(answer);
            return {};
        }
    }
    const float shown = descriptor.mMapping.PositionToValue(value);
    std::string unit = descriptor.mUnit;
    // Only the first four characters are compared, so a longer unit with the same start is
    // shortened too.
    if (unit.compare(0, 4, "s-ms") == 0)
        unit = "s";
    else if (unit.compare(0, 4, "ms-s") == 0)
        unit = "ms";
    std::string text = JuceQuarvinLib::UIBuilderUtils::FloatToString(descriptor.mMapping.mPrecision, shown);
    if (!unit.empty())
        text += " " + unit;
    return text;
}

void OutputHWDisplay::ShowParameterValue(uint32_t id, float value) noexcept
{
    // The message thread, or a host thread that holds it parked.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || !mm->currentThreadHasLockedMessageManager())
    {
        // Id and value share one 64-bit word so they cannot be torn apart: id 5 with 1.0 is stored
        // as 0x000000053F800000. A newer move replaces one not yet taken.
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        mHandedOver.store((uint64_t{id} << 32) | bits);
        mHandOver.Poke();
        return;
    }
    // An older move a worker thread handed over must not follow this one.
    mHandedOver.store(kNoMove);
    ShowNow(id, value);
}

void OutputHWDisplay::ShowNow(uint32_t id, float value) noexcept
{
    // The method is noexcept, so an exception leaving it would end the program.
    try
    {
        TextRequest request;
        {
            // The speech reads the texts under it too.
            std::lock_guard<std::mutex> lock(mTextMutex);
            // Drops a request left behind if an earlier call threw before taking it.
            mTextRequest = {};
            const bool shown = BuildTexts(id, value);
            request = std::exchange(mTextRequest, {});
            if (!shown)
                return;
        }
        // The edit's listeners run outside the texts' lock.
        if (request.mUpdateId != kInvalidParamId)
            mHost.PerformEdit(kOriginInternal, request.mUpdateId, ParamValue(static_cast<float>(request.mIndex)));
        ArmTimers();
    }
    catch (const std::exception& e)
    {
        CLog::Log("midi", CLog::kError, "hardware display: ", e.what());
    }
    catch (...)
    {
        CLog::Log("midi", CLog::kError, "hardware display: unknown error");
    }
}

void OutputHWDisplay::TakeHandedOverMove()
{
    // Exchanged in one step, so a move is taken once and one stored just afterwards stays for the
    // next round.
    const uint64_t move = mHandedOver.exchange(kNoMove);
    if (move == kNoMove)
        return;
    const auto bits = static_cast<uint32_t>(move);
    float value = 0.f;
    std::memcpy(&value, &bits, sizeof value);
    ShowNow(static_cast<uint32_t>(move >> 32), value);
}

bool OutputHWDisplay::BuildTexts(uint32_t id, float value)
{
    std::string name;
    // Follows macros to the parameter they drive. The name is that of the last macro passed, while
    // the value is formatted by the destination's descriptor.
    for (int hop = 0; hop < kMaxMacroHops && mServices.isMappedParam && mServices.isMappedParam(id); ++hop)
    {
        if (mServices.mappedParamName)
            name = mServices.mappedParamName(id);
        uint32_t destination = 0;
        if (!mServices.uniqueDestination || !mServices.uniqueDestination(id, destination))
        {
            mHeaderText = "Unassigned";
            mSpokenName = mHeaderText;
            mSpokenValue.clear();
            // Stays set until Announce has used it, even if several moves come before the next
            // show.
            mNameChanged = mNameChanged || mLastName != mHeaderText;
            mLastName = mHeaderText;
            return true;
        }
        id = destination;
    }
    const ParamDescriptor& descriptor = mHost.GetDescriptor(id);
    const bool hostParam = !IsInternalParamId(id);
    if (GetSlotFromParamId(id) == 0 && !hostParam)
        return false;
    if (name.empty())
    {
        if (BaseParameter* parameter = mHost.GetParam(id))
            name = parameter->GetName();
        else
            name = descriptor.mName;
    }
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());

    mStatusText = name + " ";
    mSpokenName = name;
    mSpokenValue.clear();
    if (name != mLastName)
    {
        mLastName = name;
        mNameChanged = true;
    }
    // A name that fills kLineLength by itself loses the colon and line break.
    mHeaderText = (name + ":\n").substr(0, kLineLength);
    // Cleared before ValueText, which may set it again; otherwise the answer for an earlier
    // parameter would be added to this one's text.
    mPendingTextId = -1;

    const std::string text = ValueText(id, descriptor, value);
    if (!text.empty())
    {
        mHeaderText += text.substr(0, kLineLength);
        mStatusText += text;
        mValueText = text;
        mSpokenValue = text;
    }
    return true;
}

// Speaks the name only if it changed or after a pause longer than kNameRepeatAfter, so turning one
// knob repeats just the values. It locks mTextMutex itself, so the caller must not hold it.
void OutputHWDisplay::Announce(const std::string& name, const std::string& value)
{
    ISpeechOutput* speech = mServices.speech ? mServices.speech() : nullptr;
    if (speech == nullptr || !speech->IsEnabled())
        return;
    const auto now = mServices.now();
    const bool paused = now - mLastShowTime > kNameRepeatAfter;
    mLastShowTime = now;
    bool sayName = false;
    {
        std::lock_guard<std::mutex> lock(mTextMutex);
        sayName = mNameChanged || paused;
        mNameChanged = false;
    }
    if (sayName)
        speech->Speak(name);
    // The value waits until the name has been said.
    if (!value.empty())
        speech->SpeakDelayed(value, kValueSpeechDelayMs);
}

void OutputHWDisplay::timerCallback(int timerId)
{
    // Makes each timer fire once per start.
    mTimers.Stop(timerId);
    if (timerId == kFirstShowTimer || timerId == kLastShowTimer)
    {
        std::string header, status, name, value;
        {
            std::lock_guard<std::mutex> lock(mTextMutex);
            // The engine's value text, when one was asked for and came; the
            // last show waits no longer.
            if (mPendingTextId != -1)
            {
                std::string text;
                if (BaseParameter* textParam = mHost.GetParam(static_cast<uint32_t>(mPendingTextId));
                    textParam != nullptr && textParam->GetValue().IsData())
                {
                    const ParamValue& data = textParam->GetValue();
                    text.assign(reinterpret_cast<const char*>(data.GetData()), static_cast<size_t>(data.GetSize()));
                    // Without a zero byte find returns npos and the size stays; "12 dB" followed
                    // by two zero bytes shrinks from 7 to 5.
                    text.resize(std::min(text.size(), text.find('\0')));
                }
                if (!text.empty())
                {
                    mHeaderText += text.substr(0, kLineLength);
                    mStatusText += text;
                    mValueText = text;
                    mSpokenValue = text;
                }
                // Clearing the id keeps the answer from being added twice. If the first show finds
                // none, it stays set and the last show tries once more.
                if (!text.empty() || timerId == kLastShowTimer)
                    mPendingTextId = -1;
            }
            // Copied so that the services and the speech run without the lock.
            header = mHeaderText;
            status = mStatusText;
            name = mSpokenName;
            value = mSpokenValue;
        }
        if (mServices.showOnHardware)
            mServices.showOnHardware(header);
        if (mServices.showInInterface)
            mServices.showInInterface(status);
        Announce(name, value);
    }
    else if (timerId == kIdleTimer)
    {
        if (mServices.showOnHardware)
            mServices.showOnHardware(mServices.idleText);
        if (mServices.showInInterface)
            mServices.showInInterface({});
    }
}

} // namespace Quarvin::WrapperLib
