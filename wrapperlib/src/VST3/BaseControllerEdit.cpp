// Host parameter changes, MIDI mapping and learn, edits with their undo
// recording, and parameter listeners.
#include "VST3/BaseController.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "VST3/ControllerActions.h"

#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerTables.h"
#include "Params/DisplayStream.h"
#include "VST3/HostDetection.h"
#include "VST3/UndoSystem.h"
#include "Interfaces/ISpeechOutput.h"

#include "PresetDB/PresetBrowserModel.h"
#include "CLog.h"
#include "LogAssert.h"
#include "math/SaturatingCast.h"

#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/ProcessDataManager.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <map>

using namespace Steinberg;

namespace Quarvin::WrapperLib
{

namespace
{
// Rest position of a relative control. SetHostValue adds (high - low) * (value - this), so 64/127
// leaves the parameter where it is and 65/127 moves it up by about 0.0079 of its range.
// GetControllerIncrement compares with it exactly, so both must use this same constant.
constexpr float kRelativeCentre = 0.503937f; // 64 / 127

// Halves go away from zero: 0.5 * 127 = 63.5 becomes 64, and -63.5 becomes -64. The argument must
// be finite and fit the result, since lround gives nothing usable for NaN; the callers clamp or
// check their values first.
int32_t RoundHalfAway(double v)
{
    return static_cast<int32_t>(std::lround(v));
}

// Item index of a list value: clamp(int(v * n), 0, n - 1), 0 without items.
int32_t ItemIndex(float value, uint32_t itemCount)
{
    if (itemCount == 0)
        return 0;
    // With 17 items, 0.5 gives int(8.5) = 8, while 1.0 gives 17 and is clamped to the last index,
    // 16. The saturating cast comes before the clamp, so a huge value still ends on a valid item.
    return std::clamp(SaturatingCast<int32_t>(value * static_cast<float>(itemCount)), 0,
                      static_cast<int32_t>(itemCount) - 1);
}

// While a macro or mapped control is being assigned, the parameter the user
// touches becomes its destination.
void AssignTouchedParameter(BaseController& c, int32_t id)
{
    ParamMappingMgr& mapping = c.GetParamMappingMgr();
    // The switch that turns assigning on is itself a parameter the user touches, so it must not
    // become a destination. Without such a switch nothing is assigned at all.
    if (BaseParameter* mode = c.GetSpecialParam(kSpecialMapAssignModeOn, 0);
        mode == nullptr || static_cast<int32_t>(mode->GetId()) == id)
        return;
    const ParamDescriptor& touched = c.GetParamDescriptor(static_cast<uint32_t>(id));
    if (IsInternalParamId(static_cast<uint32_t>(id)) || (touched.mVstFlags & kVstCanAutomate) == 0 ||
        touched.mNbMapping > 1)
        return;
    const int32_t target = mapping.GetCurrentMappedParam();
    // With no current target, or one that already drives something or can drive several
    // destinations, the touched parameter is added through the edited macro and assigning goes on.
    // A free target with a single destination takes the other way below, which also ends the
    // assigning.
    if (target == -1 || c.GetParamDescriptor(static_cast<uint32_t>(target)).mNbMapping > 1 ||
        mapping.IsMappedToMacro(static_cast<uint32_t>(target)))
    {
        mapping.AssignParamToEditedMacro(id);
        return;
    }
    mapping.SetMappedParameterModel(static_cast<uint32_t>(target), id, 0);
    mapping.SelectDestination(id);
    mapping.SetMappingInProgress(false);
}

// True as well when no message manager exists yet, and for another thread that holds the message
// manager's lock. The plain getInstance is avoided because it would create the manager as a side
// effect of asking.
bool IsOnMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager();
}

// Passes this thread holds that found it the message thread.
thread_local int tMessageThreadPasses = 0;
} // namespace

// Asks for the thread once and remembers the answer for a whole scope. While a pass is held on
// this thread, PostsEdits skips the check and PerformEdit runs in place, and StoreLoadedValue may
// take its short way. Passes can nest, since they are counted.
BaseController::MessageThreadPass::MessageThreadPass() : mHeld(IsOnMessageThread())
{
    if (mHeld)
        ++tMessageThreadPasses;
}

BaseController::MessageThreadPass::~MessageThreadPass()
{
    // Goes by the answer stored at construction instead of asking again: if the lock state changed
    // in between, a fresh answer would leave the count unbalanced.
    if (mHeld)
        --tMessageThreadPasses;
}

// ---------------------------------------------------------------------------
// Host parameter changes

Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(Vst::ParamID id)
{
    // Three sources are tried in turn: a real host parameter, the stored value of a MIDI
    // controller helper, then the internal parameter behind a published setting. An id that none
    // of them knows reads as 0.
    if (VstParam* p = GetHostParameterObject(id))
        return p->GetValue().GetFloat();
    if (mMidiCCHelpers.Contains(id))
        return mMidiCCHelpers.Get(id);
    if (FindPublishedSetting(id) != nullptr)
        if (BaseParameter* internal = FindParameterQuiet(SettingInternalId(id)); internal != nullptr)
            return internal->GetValue().GetFloat();
    return 0.;
}

// Entry point for values from the host. On an audio thread the value is only queued; on the
// message thread the queue is drained first and the value then goes to SetHostValue. A kResultOk
// for a queued value therefore means it was taken, not that it was applied.
tresult PLUGIN_API BaseController::setParamNormalized(Vst::ParamID id, Vst::ParamValue value)
{
    if (IsAudioThread())
    {
        // A host may call here from its audio thread: no log, edit or learn
        // there (they lock, allocate or call the host back); the message
        // thread takes the value soon after, in order.
        if (mPresetLoading.load())
            return kResultFalse;
        // Checked before queueing, so the queue holds values from 0 to 1 only. A value of -1 is
        // accepted without any effect, the same answer SetHostValue gives.
        if (!(value >= 0. && value <= 1.)) // NaN too
            return value == -1. ? kResultOk : kResultFalse;
        // A full queue loses the value yet still answers kResultOk. Logging is not allowed on this
        // thread, so the loss is only counted, and ApplyQueuedHostValues reports the count later.
        if (!mQueuedHostValues.Push(id, value))
            mDroppedHostValues.fetch_add(1);
        mQueuedHostValuesTimer.Poke();
        return kResultOk;
    }
    if (IsOnMessageThread())
        ApplyQueuedHostValues(); // values an audio thread stored came first
    return SetHostValue(id, value);
}

void BaseController::ClearEditorHoverInfo()
{
    if (!mEditor || !mMessageListener)
        return;
    // The widgets belong to the message thread.
    mMessageListener->PostTask([this] {
        // Checked again because the editor may have closed between posting the task and running
        // it.
        if (mEditor)
            mEditor->ClearHoverInfo();
    });
}

bool BaseController::IsAudioThread() const noexcept
{
    if (CLog::IsAudioThread())
        return true;
    // A host that processes on the message thread (offline) is not on its
    // audio thread there.
    return juce::Thread::getCurrentThreadId() == mProcessThread.load(std::memory_order_relaxed) &&
           !IsOnMessageThread();
}

// Applies the stored values in the order they came, then the MIDI learn they left behind, then
// reports losses. Exceptions are caught at each stage, so a failing value stops neither the rest
// of the queue nor the learn.
void BaseController::ApplyQueuedHostValues()
{
    // Applying a value can make the host call setParamNormalized again, which leads back here. A
    // nested drain would apply newer values in the middle of an older one. The flag also tells
    // RequestMidiLearn to store its request instead of learning on the spot.
    if (mApplyingQueuedHostValues)
        return;
    mApplyingQueuedHostValues = true;
    Vst::ParamID id = 0;
    Vst::ParamValue value = 0.;
    while (mQueuedHostValues.Pop(id, value))
    {
        // One failure leaves the values behind it to apply.
        try
        {
            SetHostValue(id, value);
        }
        catch (...)
        {
            CLog::Log("parameters", CLog::kError, "a queued host value failed: ", id);
        }
    }
    // Must be reached after every drain, which is why the loop catches everything: left set, the
    // flag would keep later calls from emptying the queue.
    mApplyingQueuedHostValues = false;
    // The queued values' learn, before any newer value learns directly.
    try
    {
        ApplyPendingMidiLearn();
    }
    catch (...)
    {
        CLog::Log("parameters", CLog::kError, "a queued MIDI learn failed");
    }
    // The counter is never reset, only compared with the last logged total: with 3 logged and 5
    // counted, the warning says 2.
    const uint32_t dropped = mDroppedHostValues.load();
    if (dropped != mDroppedHostValuesLogged)
    {
        CLog::Log("parameters", CLog::kWarning, "Host values lost to a full queue: ",
                  dropped - mDroppedHostValuesLogged);
        mDroppedHostValuesLogged = dropped;
    }
}

// Sorts a value by its id: published setting, MIDI controller helper, program change, then plain
// parameter. Nothing is accepted while a preset loads. Exceptions from the branches end in the
// handlers below and normally come out as kResultFalse.
tresult BaseController::SetHostValue(Vst::ParamID id, Vst::ParamValue value)
{
    if (mPresetLoading.load() || (mPresetManager && mPresetManager->IsLoading()))
    {
        CLog::Log("parameters", CLog::kWarning, "Preset is loading : do not process host event.");
        return kResultFalse;
    }
    CLog::Log("parameters", CLog::kInfo, "Controller::setParamNormalized(cc:", id, ") ", value);
    if (!(value >= 0. && value <= 1.)) // NaN too
        return value == -1. ? kResultOk : kResultFalse;

    try
    {
        // A published setting: the main slot's internal parameter takes the value.
        if (FindPublishedSetting(id) != nullptr)
        {
            PerformEdit(kOriginExternal, SettingInternalId(id), ParamValue(static_cast<float>(value)));
            return kResultOk;
        }
        // Item 0 of the channel list accepts all channels and item n accepts channel n - 1, so
        // item 1 stands for channel 0. Without the channel parameter the filter stays at 0.
        int32_t channelFilter = 0;
        if (HasReservedInternalParam(kReservedMidiChannel, 0))
        {
            BaseParameter& p = GetReservedInternalParam(kReservedMidiChannel, 0);
            channelFilter = ItemIndex(p.GetValue().GetFloat(), p.GetItemCount());
        }
        auto channelAccepted = [&](int32_t ch) { return channelFilter == 0 || ch == channelFilter - 1; };

        // Without any slot there are no helper ids; the invalid id then keeps the controller
        // branch and the learned-controller notice further down from running.
        const uint32_t first = mParamDescProxy.GetNbSlots() > 0 ? mParamDescProxy.GetFirstMIDICCHelperVstIndex(0)
                                                                 : kInvalidParamId;
        if (first != kInvalidParamId && InstrumentParamDescProxy::IsMidiCCHelperIndex(first, id))
        {
            SetMidiCCHelperValue(id, value);
            // Each channel owns 130 consecutive helper ids, controllers 0 to 129. An offset of 137
            // from the first one is channel 1, controller 7.
            const int32_t ch = static_cast<int32_t>((id - first) / 130);
            const int32_t cc = static_cast<int32_t>((id - first) % 130);
            CLog::Log("midi", CLog::kInfo, "setParamNormalized[1845] MidiAssignment Parameter: midi cc ", cc,
                      " chan ", ch, " val ", value);
            if (cc == 0)
            {
                CLog::Log("midi", CLog::kNotice, "Midi message catch to select a bank ", cc, " chan ", ch, " val ",
                          value);
                if (!channelAccepted(ch) || !mPresetManager || !std::isfinite(value))
                    return kResultOk;
                JuceQuarvinLib::PresetBrowserModel& browser = CheckPresetBrowser();
                // The value is spread over 0 to 127, so 0.1 gives 12.7 and selects bank 13. A
                // number past the last bank selects nothing but is still answered with kResultOk.
                const int64_t bank = RoundHalfAway(std::clamp(value, 0., 1.) * 127.);
                if (bank >= 0 && bank < browser.GetBankCount())
                    browser.SelectBank(static_cast<int>(bank));
                return kResultOk;
            }
            // Swallowed here, after its helper value is stored, so this controller can neither be
            // learned nor drive a parameter.
            if (cc == 32)
                return kResultOk;
            bool learnsController = true;
            if (cc == 6 || cc == 38 || (cc >= 98 && cc <= 101))
            {
                // Read before AddControllerValue gets the byte, since that call works on the same
                // state. The old answer decides two things: whether 6 or 38 may be learned as
                // ordinary controllers, and whether a completed message is learned as an RPN or
                // NRPN.
                const bool numberSelected = mMidiRPN.IsNumberSelected();
                // Number controllers, and data after them, make an RPN or NRPN: learn takes the whole message.
                learnsController = cc < 98 && !numberSelected;
                // Back to the 7-bit data byte. The range check at the top of the method keeps the
                // result between 0 and 127.
                const auto byte = static_cast<uint8_t>(RoundHalfAway(value * 127.));
                const SRpnMessage rpn = mMidiRPN.AddControllerValue(static_cast<uint32_t>(cc), byte, ch);
                // A completed message ends here in every case: it edits its parameter, or returns
                // kResultFalse when no parameter is assigned or the value cannot be converted. An
                // incomplete one goes on to the ordinary controller path below.
                if (rpn.mComplete)
                {
                    if (numberSelected)
                        RequestMidiLearn(rpn.mNrpn ? MidiLearnKind::Nrpn : MidiLearnKind::Rpn, rpn.mNumber, ch);
                    int32_t paramId = -1;
                    const bool found = FindRpnOrNrpnParam(rpn.mNumber, ch, rpn.mNrpn, paramId);
                    // Internal parameters have bit 31 set: only -1 means none.
                    if (!found || paramId == -1)
                        return kResultFalse;
                    // Normalized needs the message data alone. Scaled also takes the parameter's
                    // mapping and scale factor, and a failed conversion refuses the message, as
                    // any other mode does. Without an output MIDI manager the mode is 1.
                    const int32_t mode = mOutputMidiManager ? mOutputMidiManager->GetRpnValueMode() : 1;
                    float normalized = 0.f;
                    if (mode == static_cast<int32_t>(RpnValueMode::Normalized))
                        normalized = MidiRPN::NormalizedFromData(rpn.mValue);
                    else if (mode != static_cast<int32_t>(RpnValueMode::Scaled) ||
                             !MidiRPN::ScaledToNormalized(rpn.mValue,
                                                          GetParamDescriptor(static_cast<uint32_t>(paramId)).mMapping,
                                                          MidiRPN::kRange,
                                                          GetParamDescriptor(static_cast<uint32_t>(paramId))
                                                              .mRpnScaleFactor,
                                                          normalized))
                        return kResultFalse;
                    CLog::Log("midi", CLog::kNotice, "RPN / Param : ", rpn.mNumber, " / ValueNorm : ", normalized);
                    PerformEdit(kOriginMidiAssignment, static_cast<uint32_t>(paramId), ParamValue(normalized));
                    return kResultOk;
                }
            }

            // Assignment path.
            if (learnsController)
                RequestMidiLearn(MidiLearnKind::Controller, cc, ch);
            // Stays -1 when the lookup finds no rule, and that value, not the call's result,
            // decides whether the controller is assigned.
            int32_t paramId = -1;
            float low = 0.f, high = 1.f;
            bool relative = false;
            int32_t takeover = 0;
            IMidiAssignmentManager::GetAssignedParam(cc, ch, paramId, low, high, relative, takeover);
            if (paramId == -1)
            {
                CLog::Log("midi", CLog::kInfo, " Param midi ", id, " not assigned");
                return kResultOk;
            }
            // For the two preset browsing parameters the helper is set to 0.5, so a host that
            // reads it back sees the middle and not the value just received.
            const int32_t browsePreset = mSpecialParamIds.mReservedVst[0][kReservedVstBrowsePreset];
            const int32_t browseFilter = mSpecialParamIds.mReservedVst[0][kReservedVstBrowseFilter];
            if ((paramId == browsePreset || paramId == browseFilter))
                SetMidiCCHelperValue(id, 0.5);
            // Maps the control's travel onto the rule's range: with low 0.2 and high 0.8, a value
            // of 0.25 gives 0.35.
            float scaled = low + (high - low) * static_cast<float>(value);
            if (takeover == 3)
                MidiConfigManager::ApplyTakeover(0, cc, ch, 3, scaled, scaled);
            float newValue = scaled;
            if (!relative)
            {
                // Takeover 3 has been dealt with above and keeps the scaled value. The other kinds
                // compare the parameter's current value with the control's position, which only
                // works for float parameters, so data parameters are refused.
                if (takeover != 3)
                {
                    BaseParameter& p = GetParameter(static_cast<uint32_t>(paramId));
                    if (p.GetValue().IsData())
                        return kResultFalse;
                    float current = p.GetValue().GetFloat();
                    const bool apply = MidiConfigManager::ApplyTakeover(0, cc, ch, takeover, current, scaled);
                    // A ghost edit reaches the listeners but is not stored. It is sent before the
                    // result of the takeover is looked at, so views learn the control's position
                    // even while the parameter itself is held back.
                    PerformEdit(kOriginGhost, static_cast<uint32_t>(paramId), ParamValue(scaled));
                    if (!apply)
                        return kResultOk;
                    // Taken from current after ApplyTakeover has run, not from the control's own
                    // position in scaled.
                    newValue = current;
                }
            }
            else
            {
                BaseParameter& p = GetParameter(static_cast<uint32_t>(paramId));
                if (p.GetValue().IsData())
                    return kResultFalse;
                // The distance from the rest position is added to the current value: from 0.5 with
                // a full range, 65/127 gives about 0.508 and 63/127 about 0.492. The clamp keeps
                // the result inside the rule's range.
                newValue = std::clamp(p.GetValue().GetFloat() + (high - low) * (static_cast<float>(value) -
                                                                                  kRelativeCentre),
                                      low, high);
            }
            PerformEdit(kOriginMidiAssignment, static_cast<uint32_t>(paramId), ParamValue(newValue));
            // Shown only after the edit. The hover text is cleared by a posted task, because this
            // code may be running outside the message thread.
            if ((mOutputMidiManager && mOutputMidiManager->DisplaysValues()) || mSpeechToggleArmed)
            {
                ClearEditorHoverInfo();
                mActions->ShowParameterValue(static_cast<uint32_t>(paramId), newValue);
            }
            return kResultOk;
        }

        // Program change parameters.
        const ParamDescriptor& d = GetParamDescriptor(id);
        const int32_t programChange0 = mSpecialParamIds.mReservedVst[0][kReservedVstProgramChange];
        // Program change ids follow one another from the first, so the distance to it is the
        // channel. A channel the filter refuses falls through to the plain parameter path, which
        // selects no preset.
        if ((d.mVstFlags & kVstIsProgramChange) != 0 && programChange0 != -1 &&
            static_cast<int32_t>(id) >= programChange0)
        {
            const int32_t ch = static_cast<int32_t>(id) - programChange0;
            CLog::Log("midi", CLog::kNotice, "Program Change message catch to select a preset chan ", ch, " val ",
                      value);
            if (channelAccepted(ch))
            {
                if (!mPresetManager || !std::isfinite(value))
                    return kResultOk;
                JuceQuarvinLib::PresetBrowserModel& browser = CheckPresetBrowser();
                // 0.5 becomes 63.5 and so program 64. The manager's browser is preferred when
                // there is one; otherwise the plain list is used, and an empty list selects
                // nothing.
                const int program = RoundHalfAway(std::clamp(value, 0., 1.) * 127.);
                if (mManagerBrowser)
                    mManagerBrowser->SelectProgram(program);
                else if (!browser.GetRows().empty())
                    browser.SelectProgram(program);
                return kResultOk;
            }
        }

        // Plain parameter.
        int32_t learnedCc = -1, learnedCh = -1;
        // When a controller is learned for this parameter, its helper is sent -1. For channel 2,
        // controller 7 that is the helper at first + 267. If the host sends the -1 back,
        // setParamNormalized answers kResultOk and does nothing.
        GetCurrentMIDIConfig(false).GetControllerForParam(static_cast<int32_t>(id), learnedCc, learnedCh);
        if (learnedCc != -1 && first != kInvalidParamId)
        {
            CLog::Log("midi", CLog::kInfo, "setParamNormalized[1963] Unassigned param id ", id, " cc ", learnedCc,
                      " chan ", learnedCh);
            PerformEdit(kOriginExternal, first + static_cast<uint32_t>(learnedCh * 130 + learnedCc),
                        ParamValue(-1.f));
        }
        // An unchanged value ends here, with no edit, no undo step and no modified mark. A missing
        // parameter counts as -1, which cannot equal a value from 0 to 1, so the host parameter
        // lookup below settles the answer.
        BaseParameter* p = GetParamInterface(id);
        const float current = p != nullptr ? p->GetValue().GetFloat() : -1.f;
        if (current == static_cast<float>(value))
            return kResultOk;
        VstParam* hostParam = HostVstParam(id);
        if (hostParam == nullptr)
            return kResultFalse;
        hostParam->setNormalized(value);
        PerformEdit(kOriginExternal, id, ParamValue(static_cast<float>(value)));
        return kResultOk;
    }
    // The report keeps the place the logs have always named. Thrown on only
    // when the log configuration asks for it.
    catch (const std::exception& e)
    {
        CheckAssertFailed("false", "BaseController", 1989, e.what());
        return kResultFalse;
    }
    catch (...)
    {
        CheckAssertFailed("false", "BaseController", 1995);
        return kResultFalse;
    }
}

// ---------------------------------------------------------------------------
// MIDI controller mapping

tresult PLUGIN_API BaseController::queryInterface(const TUID iid, void** obj)
{
    // Interfaces added by this class are answered before the base class is asked. Each successful
    // answer takes a reference that the caller has to release, and each cast picks the matching
    // base subobject, so the pointer must not be replaced by a plain this.
    if (FUnknownPrivate::iidEqual(iid, Vst::IMidiMapping::iid))
    {
        addRef();
        *obj = static_cast<Vst::IMidiMapping*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, Quarvin::IMidiControllerTable_iid))
    {
        addRef();
        *obj = static_cast<Quarvin::IMidiControllerTable*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, Quarvin::IStandaloneHostListener_iid))
    {
        addRef();
        *obj = static_cast<Quarvin::IStandaloneHostListener*>(this);
        return kResultOk;
    }
    // Refused before the base class can answer, so a host finds no connection point through this
    // object.
    if (FUnknownPrivate::iidEqual(iid, Vst::IConnectionPoint::iid))
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return SingleComponentEffect::queryInterface(iid, obj);
}

// What an assignment depends on apart from its channel and controller, read once per lookup or table.
struct BaseController::MidiAssignmentContext
{
    // False while slot 0 has no descriptors; MidiAssignment then refuses every controller, and the
    // fields below keep their defaults.
    bool valid = false;
    bool mpe = false;
    int32_t onlyChannel = -1; // the instrument's MIDI channel filter; -1 = all
    // Used under MPE only. The global channel is 0 or 15, members counts the note channels next to
    // it, 1 to 15, and slide is the controller that stands in for 74.
    int32_t global = 0, slide = 74, members = 15;
    bool partChannels = false;
    int32_t part1 = 0, part2 = 0; // item index of each part's MIDI channel; 0 = all
    uint32_t firstHelper = kInvalidParamId;
    bool learnedMulti = false; // IsLearnedMainControllerOfMulti can apply
};

// Gathers the settings in one pass, so filling a table of up to 16 channels does not read the same
// parameters for every cell. ChangesControllerAssignments has to know the settings read here,
// apart from the MPE switch, or hosts would keep outdated assignments.
BaseController::MidiAssignmentContext BaseController::ReadMidiAssignmentContext()
{
    MidiAssignmentContext c;
    auto floatOf = [&](uint32_t index, float fallback) {
        BaseParameter* p = GetSpecialParam(index, 0);
        return p == nullptr ? fallback : p->GetValue().GetFloat();
    };
    c.mpe = floatOf(kSpecialMpeEnabled, -1.f) > 0.5f;
    if (HasReservedInternalParam(kReservedMidiChannel, 0))
    {
        BaseParameter& p = GetReservedInternalParam(kReservedMidiChannel, 0);
        const int32_t i = ItemIndex(p.GetValue().GetFloat(), p.GetItemCount());
        // The channel filter is left out under MPE, where notes are spread over several channels
        // and a single accepted channel would cut most of them off.
        if (i > 0 && !c.mpe)
            c.onlyChannel = i - 1;
    }
    if (mParamDescProxy.GetNbSlots() == 0 || mParamDescProxy.GetSlotDescriptorsIndex(0) < 0)
        return c;
    c.valid = true;
    if (c.mpe)
    {
        c.global = GetSpecialParam(kSpecialMpeGlobalChannel, 0) != nullptr && floatOf(kSpecialMpeGlobalChannel, 0.f) > 0.5f
                       ? 15
                       : 0;
        // A value of 0.62 gives int(74.4) = 74, and 1.0 is clamped from 120 to 119. An instrument
        // without the parameter keeps 74.
        c.slide = GetSpecialParam(kSpecialMpeSlideCC, 0) == nullptr
                      ? 74
                      : std::clamp(SaturatingCast<int32_t>(floatOf(kSpecialMpeSlideCC, 0.f) * 120.f), 0, 119);
        // The value covers 1 to 15 channels: 0.5 gives int(7.5) = 7, plus 1 makes 8, and 1.0 gives
        // 15 clamped to 14, plus 1 makes 15. Without the parameter all 15 are members.
        c.members = GetSpecialParam(kSpecialMpeNoteChannelsNb, 0) == nullptr
                        ? 15
                        : std::clamp(SaturatingCast<int32_t>(floatOf(kSpecialMpeNoteChannelsNb, 0.f) * 15.f), 0, 14) + 1;
    }
    BaseParameter* part1 = GetSpecialParam(kSpecialSlot1MidiChannel, 0);
    BaseParameter* part2 = GetSpecialParam(kSpecialSlot2MidiChannel, 0);
    // Routing by part needs both channel parameters. With only one of them, a reserved controller
    // goes to its common parameter on every channel.
    c.partChannels = part1 != nullptr && part2 != nullptr;
    if (c.partChannels)
    {
        c.part1 = ItemIndex(part1->GetValue().GetFloat(), part1->GetItemCount());
        c.part2 = ItemIndex(part2->GetValue().GetFloat(), part2->GetItemCount());
    }
    c.firstHelper = mParamDescProxy.GetFirstMIDICCHelperVstIndex(0);
    // IsLearnedMainControllerOfMulti dereferences the preset manager without a check, so it may be
    // called only when this is true.
    c.learnedMulti = mPresetManager != nullptr;
    return c;
}

// Tries the sources in order: channel filter, MPE table, reserved parameter, then the generic
// helper of the channel and controller. The id counts only with kResultOk, since the last refusal
// comes after it has been written. A null reservedOfCc means the reserved parameter is looked up
// here.
tresult BaseController::MidiAssignment(const MidiAssignmentContext& c, int32 busIndex, int16 channel,
                                       Vst::CtrlNumber cc, const int64_t* reservedOfCc, Vst::ParamID& id)
{
    if (c.onlyChannel >= 0 && channel != c.onlyChannel)
        return kResultFalse;
    if (!c.valid)
        return kResultFalse;

    if (busIndex == 0)
    {
        if (c.mpe)
        {
            // With five members and global channel 0, channels 1 to 5 take part and 6 is refused.
            // With global channel 15 the members are 10 to 14, so 9 is refused.
            if (c.global == 0 && channel > c.members)
                return kResultFalse;
            if (c.global == 15 && channel < 15 - c.members)
                return kResultFalse;
            // Once slide is moved to another controller, 74 itself must not find the slide entry.
            // The chosen controller is looked up under key 74 instead, and the global channel
            // under key -1.
            if (!(cc == 74 && c.slide != 74))
            {
                uint32_t tableId = 0;
                const int32_t key = cc == c.slide ? 74 : cc;
                if (mParamDescProxy.FindMidiControllerParam(0, channel == c.global ? -1 : channel, key, tableId) == 0)
                {
                    id = tableId;
                    return kResultOk;
                }
            }
        }
        uint32_t reserved = 0;
        // A cached -1 means the controller is not reserved. The comma expression copies a cached
        // id into reserved and yields true, so both ways leave the same two results behind.
        const bool isReserved = reservedOfCc != nullptr
                                    ? *reservedOfCc >= 0 && (reserved = static_cast<uint32_t>(*reservedOfCc), true)
                                    : mParamDescProxy.GetReservedParamId(0, cc, reserved) == 0;
        if (isReserved)
        {
            if (!c.partChannels)
            {
                id = reserved;
                return kResultOk;
            }
            // Item 0 listens to every channel and item n to channel n - 1. When both parts listen
            // they share the common parameter; when just one does, its own twin is used; when
            // neither does, the controller is refused.
            auto listens = [&](int32_t item) { return item == 0 || item == channel + 1; };
            const bool l1 = listens(c.part1), l2 = listens(c.part2);
            if (l1 && l2)
            {
                id = reserved;
                return kResultOk;
            }
            if (l1 || l2)
            {
                // The twin is found by name: the reserved parameter's name behind "OnlySlot1_" or
                // "OnlySlot2_". Renaming either parameter in an instrument breaks the link, and
                // the controller is then refused.
                const std::string name = std::string(l1 ? "OnlySlot1_" : "OnlySlot2_") +
                                         mParamDescProxy.GetDescriptor(0, reserved).mName;
                // A part-only twin that the instrument lacks maps the controller nowhere.
                const auto index = mParamDescProxy.GetParamIndex(0, name);
                if (!index)
                    return kResultFalse;
                id = *index;
                return kResultOk;
            }
            return kResultFalse;
        }
    }
    // The unsigned cast turns a negative controller into a large number, so one comparison refuses
    // both ends. 129 is the last helper of a channel; anything higher would land on the next
    // channel's ids.
    if (static_cast<uint16_t>(cc) > 129 || channel > 15 || channel < 0)
        return kResultFalse;
    if (c.firstHelper == kInvalidParamId)
        return kResultFalse;
    id = c.firstHelper + static_cast<uint32_t>(channel) * 130 + static_cast<uint32_t>(cc);
    if (c.learnedMulti && IsLearnedMainControllerOfMulti(channel, cc))
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API BaseController::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                                Vst::CtrlNumber cc, Vst::ParamID& id)
{
    CLog::Log("midi", CLog::kInfo, "BaseController::getMidiControllerAssignment : Move a midi controller");
    // A single question passes no cached reserved id, so only the one controller asked for is
    // looked up.
    return MidiAssignment(ReadMidiAssignmentContext(), busIndex, channel, cc, nullptr, id);
}

tresult PLUGIN_API BaseController::getMidiControllerTable(int32 busIndex, int32 channels, Vst::ParamID noId,
                                                          Vst::ParamID* ids)
{
    // The caller's array must have room for channels * kCountCtrlNumber ids. Zero channels is
    // valid and writes nothing.
    if (ids == nullptr || channels < 0 || channels > 16)
        return kInvalidArgument;
    const MidiAssignmentContext c = ReadMidiAssignmentContext();
    // The reserved parameter of a controller is the same on every channel.
    std::array<int64_t, Vst::kCountCtrlNumber> reservedOf{};
    for (int32_t cc = 0; cc < Vst::kCountCtrlNumber; ++cc)
    {
        uint32_t reserved = 0;
        // Held as 64-bit values so that -1 can mean "not reserved" beside the whole range of
        // 32-bit ids.
        reservedOf[static_cast<std::size_t>(cc)] =
            c.valid && busIndex == 0 && mParamDescProxy.GetReservedParamId(0, cc, reserved) == 0
                ? static_cast<int64_t>(reserved)
                : -1;
    }
    for (int32_t channel = 0; channel < channels; ++channel)
        for (int32_t cc = 0; cc < Vst::kCountCtrlNumber; ++cc)
        {
            Vst::ParamID id = noId;
            // The id is put back to noId on a refusal, because MidiAssignment may have written a
            // helper id before it refused.
            if (MidiAssignment(c, busIndex, static_cast<int16>(channel), static_cast<Vst::CtrlNumber>(cc),
                               &reservedOf[static_cast<std::size_t>(cc)], id) != kResultOk)
                id = noId;
            // Rows are channels: controller 7 of channel 2 sits at 2 * kCountCtrlNumber + 7.
            ids[channel * Vst::kCountCtrlNumber + cc] = id;
        }
    return kResultOk;
}

bool BaseController::IsLearnedMainControllerOfMulti(int32_t channel, int32_t cc)
{
    // A multi preset built as such keeps its main-slot controllers out of the host's mapping.
    const JuceQuarvinLib::PresetDataId& state = mPresetManager->GetState().mPresetData.mId;
    if ((state.mMode != 1 && state.mMode != 50 && state.mMode != 60) || state.mConvertedToMulti)
        return false;
    int32_t param = -1, takeover = 0;
    float low = 0.f, high = 1.f;
    bool relative = false;
    // False while learn is active, so the helper stays mapped and a moved controller still reaches
    // SetHostValue, where the learn request is made. A rule for an internal or part parameter does
    // not count either.
    if (!GetAssignedParam(cc, channel, param, low, high, relative, takeover) || param < 0 ||
        static_cast<uint32_t>(param) >= mParamDescProxy.GetNbVstParams(0) || IsMidiLearnActive())
        return false;
    const ParamDescriptor& d = mParamDescProxy.GetDescriptor(0, static_cast<uint32_t>(param));
    return (d.mMappingFlags & kMappable) == 0 && d.HasFlag(kSavedInPreset);
}

// Handles a touched parameter for macro assignment first and for MIDI learn second. The macro part
// runs before the checks on MIDI assignment, so a parameter that cannot be learned may still
// become a macro destination.
void BaseController::SetLastSelectedParameterId(int32_t id, bool removeAssignment, bool switchLearn)
{
    // Touching the learn switch while learn is on only drops the selection; the switch is never
    // selected for learning itself.
    if (id == GetMidiAssignParamId() && IsMidiLearnActive())
    {
        ClearMidiLearnSelection();
        return;
    }
    mParamMappingMgr.DumpMapping(static_cast<uint32_t>(id));
    if (mParamMappingMgr.IsMappingInProgress())
        AssignTouchedParameter(*this, id);
    const ParamDescriptor& d = GetParamDescriptor(static_cast<uint32_t>(id));
    if (!d.HasFlag(kMidiAssignable))
        return;
    if (IsInternalParamId(static_cast<uint32_t>(id)))
    {
        CLog::Log("midi", CLog::kError,
                  "SetLastSelectedParameterId::Framework does not allow to perform MIDI assignement on a internal "
                  "parameter ",
                  d.mName);
        return;
    }
    if (switchLearn)
    {
        if (removeAssignment && IsMidiLearnActive())
            SetMidiLearnActive(false);
        else if (!removeAssignment && !IsMidiLearnActive())
            SetMidiLearnActive(true);
    }
    if (!IsMidiLearnActive())
        return;
    if (removeAssignment)
    {
        // The controller rule is tried first, and this call is the one that tells the host. When
        // it reports false, the parameter's RPN or NRPN rule is cleared instead.
        if (!AssignMidiController(id, -1, -1, false, true))
            SetRPNAssigned(id, -1, -1, false, false);
    }
    else
        SelectParameterForMidiLearn(id);
}

void BaseController::ClearMidiLearnSelection()
{
    SelectParameterForMidiLearn(-1);
}

// Yields the id of the parameter selected for learning, or -1 for none; in spite of its name it
// changes nothing. The learn methods call it first and give up on -1.
int32_t BaseController::MIDICCAssignmentParamChanged()
{
    if (!HasReservedInternalParam(kReservedCurrentParamIdSelected, 0))
        return -1;
    const ParamValue value = GetReservedInternalParam(kReservedCurrentParamIdSelected, 0).GetValue();
    if (value.IsFloat())
    {
        // The saturating cast comes before the range check, so an oversized float is turned away
        // as "none" and never wraps into some other parameter's id.
        const int64_t id = SaturatingCast<int64_t>(value.GetFloat());
        return id < 0 || id > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(id);
    }
    if (value.GetSize() == 4)
    {
        value.GetFloat(); // logs the data misuse
        return 0;
    }
    CLog::Log("midi", CLog::kDebug,
              "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
    return -1;
}

// Leaves one parameter per controller and one controller per parameter. If parameter 12 holds
// controller 7 and controller 10 is moved, whoever owned 10 loses it, 12 loses 7, and 12 then
// takes 10. Without a selected parameter or active learn nothing happens.
void BaseController::LearnMidiController(int32_t controller, int32_t channel)
{
    const int32_t selected = MIDICCAssignmentParamChanged();
    if (selected == -1 || !IsMidiLearnActive() || !AcceptsMidiLearn(controller, channel))
        return;
    int32_t c = -1, k = -1;
    GetCurrentMIDIConfig(false).GetControllerForParam(selected, c, k);
    // A moving control sends many values; after the first one has been learned, the others stop
    // here and do not rewrite the rule or bother the host.
    if (c == controller && k == channel)
        return;
    const int32_t other = GetParamForController(controller, channel, 0);
    // The two removals do not notify the host. Only the final assignment does, so one learned
    // control asks the host once, when the rules are complete.
    if (other != -1 && other != selected)
        AssignMidiController(other, -1, -1, false, false);
    if ((c != -1 && c != controller) || k != channel)
        AssignMidiController(selected, -1, -1, false, false);
    AssignMidiController(selected, controller, channel, false, true);
}

void BaseController::LearnMidiRpn(int32_t number, int32_t channel, bool nrpn)
{
    const int32_t selected = MIDICCAssignmentParamChanged();
    if (selected == -1 || !IsMidiLearnActive())
        return;
    using JuceQuarvinLib::MidiAssignmentConfig;
    using JuceQuarvinLib::RuleKind;
    const auto* entry = GetCurrentMIDIConfig(false).FindParam(selected);
    // The kind is compared as well as the key, because an RPN and an NRPN can have the same number
    // and channel and are still different rules.
    if (entry != nullptr && entry->mKey == MidiAssignmentConfig::RpnKey(number, channel) &&
        entry->mKind == (nrpn ? RuleKind::Nrpn : RuleKind::Rpn))
        return;
    SetRPNAssigned(selected, number, channel, nrpn, false);
}

void BaseController::RequestMidiLearn(MidiLearnKind kind, int32_t number, int32_t channel)
{
    // Host values taken from the queue learn as they did on the audio
    // thread: the last one stored wins.
    if (IsOnMessageThread() && !mApplyingQueuedHostValues)
    {
        if (kind == MidiLearnKind::Controller)
            LearnMidiController(number, channel);
        else
            LearnMidiRpn(number, channel, kind == MidiLearnKind::Nrpn);
        return;
    }
    // kind (never 0) in bits 32-33, the 14-bit number in 8-23, the channel in 0-7.
    const uint64_t packed = (uint64_t{static_cast<uint32_t>(kind)} << 32) |
                            (uint64_t{static_cast<uint32_t>(number) & 0xFFFFu} << 8) |
                            uint64_t{static_cast<uint32_t>(channel) & 0xFFu};
    // Kind, number and channel travel in one atomic word, so the reader can't mix two requests.
    // Number 300 on channel 2 fills the low bits with 300 * 256 + 2 = 76802. A second request
    // before the first is taken replaces it.
    mPendingMidiLearn.store(packed);
    mQueuedHostValuesTimer.Poke();
}

// The browser step runs first, so queued bank and program values, which ask for the browser, are
// applied after it.
void BaseController::RunDeferredWork()
{
    CreatePresetBrowserAfterFirstBlock();
    ApplyQueuedHostValues();
}

void BaseController::ApplyPendingMidiLearn()
{
    // Taken and cleared in one step, so a request is learned once and one stored meanwhile waits
    // for the next call. Zero can only mean "no request", since kind is never 0.
    const uint64_t packed = mPendingMidiLearn.exchange(0);
    if (packed == 0)
        return;
    const auto kind = static_cast<MidiLearnKind>(packed >> 32);
    const auto number = static_cast<int32_t>((packed >> 8) & 0xFFFFu);
    const auto channel = static_cast<int32_t>(packed & 0xFFu);
    if (kind == MidiLearnKind::Controller)
        LearnMidiController(number, channel);
    else
        LearnMidiRpn(number, channel, kind == MidiLearnKind::Nrpn);
}

int32_t BaseController::GetParamForController(int32_t controller, int32_t channel, int32_t configuration)
{
    const auto* rule = GetCurrentMIDIConfig(configuration != 0).FindController(controller, channel);
    return rule == nullptr ? -1 : rule->mParamId;
}

// An instrument without the learn parameter can't learn. Any value above 0 counts as on.
bool BaseController::IsMidiLearnActive()
{
    if (!HasReservedInternalParam(kReservedMidiAssign, 0))
        return false;
    return GetReservedInternalParam(kReservedMidiAssign, 0).GetValue().GetFloat() > 0.f;
}

// Goes through PerformEdit, so listeners hear of it. From a thread whose edits are posted,
// IsMidiLearnActive still gives the old answer right after this call.
void BaseController::SetMidiLearnActive(bool on)
{
    if (const auto id = mSpecialParamIds.mReservedInternal[0][kReservedMidiAssign]; id != -1)
        PerformEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(on ? 1.f : 0.f));
}

void BaseController::SelectParameterForMidiLearn(int32_t paramId)
{
    if (const auto id = mSpecialParamIds.mReservedInternal[0][kReservedCurrentParamIdSelected]; id != -1)
        // None is -1: as an unsigned id it rounds in single precision to 2^32, read back as 0.
        PerformEdit(kOriginInternal, static_cast<uint32_t>(id),
                    ParamValue(paramId < 0 ? -1.f : static_cast<float>(static_cast<uint32_t>(paramId))));
    // The assignment list follows the selection.
    NotifySelectedParamChanged(paramId);
}

int32_t BaseController::GetMidiAssignParamId()
{
    return mSpecialParamIds.mReservedInternal[0][kReservedMidiAssign];
}

// -1 when the instrument lacks the parameter; PublishMidiAssignmentChange then sends nothing.
int32_t BaseController::GetMidiAssignmentChangedParamId()
{
    return mSpecialParamIds.mReservedInternal[0][kReservedParamIdMidiAssignmentChanged];
}

std::string BaseController::GetParamName(uint32_t paramId)
{
    return GetParamDescriptor(paramId).mName;
}

void BaseController::DeleteMidiConfig(const std::string& name)
{
    // The selection goes first, so no parameter is still waiting to be learned when the
    // configuration is removed.
    ClearMidiLearnSelection();
    DeleteMIDIConfig(name);
}

void BaseController::SetControllerRelative(bool relative, int32_t controller, int32_t channel,
                                           bool controllerConfig)
{
    OnCurrentConfigEdited(controllerConfig);
    // The class name in front is needed: without it this method would call itself without end. The
    // configuration is reported as edited before the rule changes, as in the other setters here.
    MidiConfigManager::SetControllerRelative(relative, controller, channel, controllerConfig);
}

void BaseController::SetControllerMinMax(int32_t controller, int32_t channel, float min, float max,
                                         bool controllerConfig)
{
    OnCurrentConfigEdited(controllerConfig);
    MidiConfigManager::SetControllerMinMax(controller, channel, min, max, controllerConfig);
}

// The order matters: the rule is changed first, then published, because
// PublishMidiAssignmentChange reads the new rule back, and the host is asked last, when its
// questions already find the new state. A refused change publishes nothing.
bool BaseController::SetMIDICCAssigned(int32_t paramId, int32_t controller, int32_t channel, bool controllerConfig,
                                       bool notifyHost)
{
    OnCurrentConfigEdited(controllerConfig);
    if (!MidiConfigManager::SetMIDICCAssigned(paramId, controller, channel, controllerConfig, notifyHost))
        return false;
    PublishMidiAssignmentChange(paramId, controller, channel, controllerConfig);
    if (notifyHost && componentHandler != nullptr)
        componentHandler->restartComponent(Vst::kMidiCCAssignmentChanged);
    return true;
}

bool BaseController::SetRPNAssigned(int32_t paramId, int32_t number, int32_t channel, bool nrpn,
                                    bool controllerConfig)
{
    OnCurrentConfigEdited(controllerConfig);
    int32_t cc = -1, ch = -1;
    // Read before the RPN rule is set, because setting it may remove the controller rule and the
    // answer would be gone.
    const bool hadController = GetCurrentMIDIConfig(false).GetControllerForParam(paramId, cc, ch);
    if (!MidiConfigManager::SetRPNAssigned(paramId, number, channel, nrpn, controllerConfig))
        return false;
    // The engine reads controller rules only: it hears of the one the parameter lost.
    if (hadController && number != -1)
        PublishMidiAssignmentChange(paramId, -1, -1, controllerConfig);
    return true;
}

void BaseController::PublishMidiAssignmentChange(int32_t paramId, int32_t controller, int32_t channel,
                                                 bool controllerConfig)
{
    // The engine follows every rule change through a 24-byte record.
    int32_t ids[3] = {paramId, -1, -1};
    float range[2] = {0.f, 1.f};
    uint8_t relative = 0;
    // A controller of -1 announces a removal: the parameter id goes out with -1 for controller and
    // channel and the full range. Otherwise the rule is read back, and a missing rule sends -1 as
    // its parameter.
    if (controller != -1)
    {
        const auto* rule = GetCurrentMIDIConfig(controllerConfig).FindController(controller, channel);
        ids[0] = rule != nullptr ? rule->mParamId : -1;
        ids[1] = controller;
        ids[2] = channel;
        if (rule != nullptr)
        {
            // Rules keep their limits as whole steps; the engine gets them as floats.
            range[0] = static_cast<float>(rule->mMin) * JuceQuarvinLib::MidiAssignmentConfig::kControllerStep;
            range[1] = static_cast<float>(rule->mMax) * JuceQuarvinLib::MidiAssignmentConfig::kControllerStep;
            relative = rule->mRelative == 1 ? 1 : 0;
        }
    }
    // Layout: three 32-bit ids in bytes 0 to 11, two floats in 12 to 19, the relative flag in 20,
    // the configuration flag in 21, and zeros in 22 and 23. The reader depends on these offsets,
    // so both sides have to change together.
    uint8_t record[24] = {};
    std::memcpy(record, ids, sizeof(ids));
    std::memcpy(record + 12, range, sizeof(range));
    record[20] = relative;
    record[21] = controllerConfig ? 1 : 0;
    // PerformEdit refuses data longer than the parameter's default value unless its size is
    // variable, so a longer record would also need a larger parameter.
    if (const int32_t changed = GetMidiAssignmentChangedParamId(); changed != -1)
        PerformEdit(kOriginInternal, static_cast<uint32_t>(changed), ParamValue(record, sizeof(record)));
}

bool BaseController::AssignMidiController(int32_t paramId, int32_t controller, int32_t channel,
                                          bool controllerConfig, bool notifyHost)
{
    return SetMIDICCAssigned(paramId, controller, channel, controllerConfig, notifyHost);
}

// ---------------------------------------------------------------------------
// Edits

bool BaseController::ChangesControllerAssignments(uint32_t id) const
{
    // Lists settings that ReadMidiAssignmentContext reads. A new setting that affects the
    // assignments belongs in both places, or hosts that cache them go on using the old ones. An id
    // of -1 marks a role the instrument lacks and is skipped.
    if (HasReservedInternalParam(kReservedMidiChannel, 0) &&
        static_cast<int32_t>(id) == mSpecialParamIds.mReservedInternal[0][kReservedMidiChannel])
        return true;
    // The MPE switch itself asks the host when its value changes (the special
    // parameters' reaction): asking here as well would ask twice per click.
    for (uint32_t role : {kSpecialMpeGlobalChannel, kSpecialMpeNoteChannelsNb, kSpecialMpeSlideCC,
                          kSpecialSlot1MidiChannel, kSpecialSlot2MidiChannel})
        if (mSpecialParamIds.mSpecial[0][role] != -1 && static_cast<int32_t>(id) == mSpecialParamIds.mSpecial[0][role])
            return true;
    return false;
}

// The pass count is tested first because it is only a thread-local read. Without a message
// listener there is nowhere to post, so the edit runs on the calling thread.
bool BaseController::PostsEdits() const
{
    return tMessageThreadPasses == 0 && !IsOnMessageThread() && mMessageListener;
}

// Path of nearly every value change: post it if on a foreign thread, record undo, check the type,
// store and notify, forward to the parts, then send to the host or the engine. True does not prove
// the value was sent, as several cases stop after storing. False means a refused edit or a ghost
// edit.
bool BaseController::PerformEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value)
{
    if (PostsEdits())
    {
        // The answer only says that the edit was queued. Its checks run later on the message
        // thread, and their result does not come back to this caller.
        mMessageListener->PostEdit(origin, id, value);
        return true;
    }
    if (DropsWidgetEdit(origin))
        return false;
    // Has to run before SetValue, since the undo step takes the old value from the parameter.
    // Loaded states, presets and mapping updates leave no steps.
    if (origin != kOriginState && origin != kOriginPreset && origin != kOriginMappingUpdate)
        RecordEditForUndo(origin, id, value, false);

    const ParamDescriptor& d = GetParamDescriptor(id);
    // Floats and data never replace each other. Data may be shorter than the default value; longer
    // data needs the variable-size flag.
    if (d.mDefaultValue.IsFloat() != value.IsFloat())
        return false;
    if (value.IsData() && !d.HasFlag(kVariableSize) && d.mDefaultValue.GetSize() < value.GetSize())
        return false;
    BaseParameter* p = FindParameter(id);
    if (p == nullptr)
        return false;
    uint32_t slot = 0;
    if (!mParamDescProxy.GetSlotIdFromParamId(id, slot))
        slot = 0;

    // Only a real change of a saved parameter marks the part as modified. It compares with the
    // value still held, so it too must come before SetValue. Loading, building the views and
    // choosing the first slot are left out because they set values without the user editing
    // anything.
    if (mPresetManager && origin != kOriginState && origin != kOriginProcessor && origin != kOriginPreset &&
        origin != kOriginMappingUpdate &&
        (d.mFlags & (kSavedInState | kSavedInPreset | kSavedInPrefFile)) != 0 && !d.HasFlag(kNotSetModified) &&
        !mPresetManager->IsLoading() && !IsBuildingGui() && !mSelectingInitialSlot && !(p->GetValue() == value))
        mPresetManager->MarkPartModified(id, slot, static_cast<uint32_t>(d.mSingleId));

    if (origin == kOriginGhost)
    {
        // The ghost value goes to the listeners and nowhere else: the parameter, the host and the
        // engine keep the old one.
        p->NotifyListenersOfValue(value, kOriginGhost);
        return false;
    }
    // A widget's edit of a part parameter that macros drive: the macro engine
    // hears it through its listener and may send it on itself.
    const bool widgetPartEdit = origin >= kFirstSourceId && (slot == 1 || slot == 2);
    p->SetValue(value, origin,
                origin == kOriginState || origin == kOriginPreset ? kNotifyNever : kNotifyAlways);
    // From here on the stored value is used, not the argument, so parts, host and engine get what
    // the parameter really holds.
    const ParamValue current = p->GetValue();

    // Three cases follow. With the main slot selected nothing is forwarded; with only parts
    // selected the edit toggles the transfer for those parts; with nothing selected the value goes
    // to the parameters linked to this one.
    const bool partSelected = mParamMappingMgr.mPartSelected[1] || mParamMappingMgr.mPartSelected[2];
    if (!mParamMappingMgr.mPartSelected[0] && partSelected)
    {
        float transferred = current.IsFloat() ? current.GetFloat() : 0.f;
        bool found = false;
        // Both parts share transferred and found, so with both selected the display shows one
        // common state after the second call.
        for (uint32_t part = 1; part <= 2; ++part)
            if (mParamMappingMgr.mPartSelected[part])
                ToggleSlotTransfer(part, d, id, transferred, found);
        if (found)
        {
            const std::string text = transferred == 1.f ? "On" : "Off";
            const std::string label = mParamMappingMgr.mPartSelected[1] && mParamMappingMgr.mPartSelected[2]
                                          ? "Part 1 & 2 : " + text
                                          : (mParamMappingMgr.mPartSelected[1] ? "Part 1 " : "Part 2 ") + text;
            ShowHardwareDisplayText(d.mDisplayName + ":\n" + label);
            if (mPluginPresetManager != nullptr)
                if (ISpeechOutput* speech = GetSpeechOutput())
                    speech->Speak(d.mDisplayName + label);
        }
    }
    else if (!mParamMappingMgr.mPartSelected[0])
    {
        std::vector<int32_t> targets;
        GetForwardTargets(id, targets);
        // A part's internal parameter hears of the change from here alone
        // (the host's changes of the settings it lists stay in the
        // controller), so it goes on to the engine whatever the origin.
        const bool reachesEngine = origin == kOriginInternal || origin > kOriginMappingUpdate;
        // Every target goes through the whole of PerformEdit, with its own checks and sending. The
        // origin is replaced by the internal one only where an internal target would otherwise be
        // stored without reaching the engine.
        for (int32_t target : targets)
            PerformEdit(IsInternalParamId(static_cast<uint32_t>(target)) && !reachesEngine ? kOriginInternal : origin,
                        static_cast<uint32_t>(target), current);
    }

    // The instrument's or a part's MIDI channel: note-offs of the old channel
    // would no longer reach the notes it started.
    const auto isChannelSetting = [this](uint32_t edited) {
        if (HasReservedInternalParam(kReservedMidiChannel, 0) &&
            static_cast<int32_t>(edited) == mSpecialParamIds.mReservedInternal[0][kReservedMidiChannel])
            return true;
        for (uint32_t role : {kSpecialSlot1MidiChannel, kSpecialSlot2MidiChannel})
            if (mSpecialParamIds.mSpecial[0][role] != -1 &&
                static_cast<int32_t>(edited) == mSpecialParamIds.mSpecial[0][role])
                return true;
        return false;
    };
    // Done for a widget's edit only; a value from a preset or the saved state does not silence the
    // instrument here.
    if (origin >= kFirstSourceId && isChannelSetting(id))
    {
        if (const auto allSoundsOff = mParamDescProxy.GetParamIndex(0, "VST3_CtrlAllSoundsOff"))
        {
            // Sent as a pulse: 1 triggers it and 0 re-arms it, so the next channel change is again
            // a change from 0 to 1.
            PerformEdit(kOriginInternal, *allSoundsOff, ParamValue(1.f));
            PerformEdit(kOriginInternal, *allSoundsOff, ParamValue(0.f));
            // The on-screen keys held before the change would never be let go.
            if (const int32_t keyBase = mSpecialParamIds.mSpecial[0][kSpecialKeyboardNote1]; keyBase != -1)
                for (uint32_t note = 0; note < 128; ++note)
                {
                    // The 128 key parameters have consecutive ids. Only keys standing above 0 are
                    // released, which avoids sending 128 edits for each channel change.
                    const auto keyId = static_cast<uint32_t>(keyBase) + note;
                    BaseParameter* key = FindParameterQuiet(keyId);
                    if (key != nullptr && key->GetValue().IsFloat() && key->GetValue().GetFloat() > 0.f)
                        PerformEdit(kOriginInternal, keyId, ParamValue(0.f));
                }
        }
    }

    // The controller assignments follow the channel and MPE settings: hosts
    // that keep them must ask again.
    if (origin >= kFirstSourceId && componentHandler != nullptr && ChangesControllerAssignments(id))
        componentHandler->restartComponent(Vst::kMidiCCAssignmentChanged);

    // The macro engine's own edits are left out, otherwise a macro moving a parameter would hear
    // of its own move and could start over.
    if (d.HasMappingRole() && origin != kOriginState && origin != kOriginPreset && origin != kOriginGhost &&
        origin != kOriginMappingUpdate && origin != kOriginMacro)
        mParamMappingMgr.OnMappingRoleEdited(origin, id, current);

    // Applying preset data holds the slots and re-sends every value when it
    // ends: a direct send meanwhile would wait for the held slot for good.
    const bool slotsHeldByApply = mApplyingPresetData.load() && !IsProcessing();
    // A sample path travels even before initialization is complete. Anything else needs a running
    // controller and an origin that sends onward. Edits that do not travel are already stored and
    // count as done.
    const bool travels = !slotsHeldByApply &&
                         (d.HasFlag(kAudioSamplePath) ||
                          (mIsInitialized.load() && !mTerminated.load() &&
                           (origin == kOriginInternal || origin > kOriginMappingUpdate)));
    if (!travels)
        return true;
    // Saved only for edits that travel, so loading a state or a preset does not overwrite the
    // user's preference file.
    if (mIsInitialized.load() && d.HasFlag(kSavedInPrefFile))
        SaveParamValueForSlot(slot, id);
    if (slot == 0 && !IsInternalParamId(id))
    {
        if (CLog::IsEnabled("parameters", CLog::kInfo))
            CLog::Log("parameters", CLog::kInfo, "Controller::performEdit(", d.mName, ") ",
                      current.IsFloat() ? current.GetFloat() : 0.f);
        // FL Studio is not told of a macro that drives nothing.
        if (mHostFamily == kHostFamilyFlStudio && (d.mMappingFlags & kMappable) != 0 && d.mNbMapping == 1 &&
            mParamMappingMgr.GetMappedParamsForDestination(id).empty())
            return true;
        // A main-slot host parameter goes to the host, which sends it back
        // to the engine with the next process call.
        const double normalized = current.IsFloat() ? current.GetFloat() : 0.;
        // While the slot values are re-sent a refusing host would fill the
        // log with one line per parameter.
        if (componentHandler != nullptr && SingleComponentEffect::performEdit(id, normalized) != kResultOk &&
            !mSendingSlotValues.load())
            CLog::Log("message", CLog::kWarning, "could not send vst param perform edit : id ", id, " name ", d.mName,
                      " value ", current.IsFloat() ? current.GetFloat() : 0.f);
        return true;
    }
    // A part parameter or setting the host lists is recorded by the host as
    // well; the engine gets it directly, since the host only echoes main-slot
    // host parameters.
    if (const auto hostId = PublishedHostId(id); hostId && componentHandler != nullptr && current.IsFloat() &&
        SingleComponentEffect::performEdit(*hostId, current.GetFloat()) != kResultOk)
        CLog::Log("message", CLog::kWarning, "host refused performEdit of ", *hostId);
    // The macro engine sent the new value on itself when a part's macro row
    // drives the parameter; a second send would only repeat it.
    if (widgetPartEdit && mParamMappingMgr.SendsWidgetValueOn(static_cast<int32_t>(id)))
        return true;
    // An engine not bound yet takes every value its parameters hold when it
    // is bound, this one too: nothing is lost by waiting.
    if (mPlugInsManager && !mPlugInsManager->IsSlotReady(slot))
        return true;
    SendInternalParamToProcessor(id, current);
    return true;
}

namespace
{
// While true, StoreLoadedValue may store loaded values itself; while false it declines every time
// and the value has to take the longer way. Shared by all instances in the process.
std::atomic<bool> gLoadedValuesStoredDirectly{true};
} // namespace

void BaseController::SetLoadedValuesStoredDirectly(bool direct)
{
    gLoadedValuesStoredDirectly.store(direct);
}

bool BaseController::StoreLoadedValue(ParamChangeOrigin origin, uint32_t id, const ParamDescriptor& d,
                                      const ParamValue& value)
{
    // PerformEdit of a silent origin while an apply holds the slots (their
    // values are sent when it ends) only stores, unless a selected part takes
    // the value or a part is forwarded it: then it goes that way.
    if ((origin != kOriginState && origin != kOriginPreset) || tMessageThreadPasses == 0 ||
        !mApplyingPresetData.load() || IsProcessing() || !gLoadedValuesStoredDirectly.load(std::memory_order_relaxed))
        return false;
    // Selected parts and forwarded parameters need the work PerformEdit does after storing, so
    // they are declined. The slot bit is tested first because it is cheaper than the map lookup
    // and settles most ids without links.
    const auto& selected = mParamMappingMgr.mPartSelected;
    if (selected[1] || selected[2] ||
        (!selected[0] && (mForwardingSourceSlots.load(std::memory_order_acquire) & ForwardingSlotBit(id)) != 0 &&
         mPartForwarding.find(id) != mPartForwarding.end()))
        return false;
    // Must stay in step with the checks in PerformEdit, or loading would let through a value that
    // an edit refuses.
    if (d.mDefaultValue.IsFloat() != value.IsFloat() ||
        (value.IsData() && !d.HasFlag(kVariableSize) && d.mDefaultValue.GetSize() < value.GetSize()))
        return false;
    BaseParameter* p = FindParameterQuiet(id);
    if (p == nullptr)
        return false;
    p->SetValue(value, origin, kNotifyNever);
    return true;
}

// Sends a value straight to the engine without the host. A failure is only logged: the
// controller's parameter keeps the new value, and the caller is not told.
void BaseController::SendInternalParamToProcessor(uint32_t id, const ParamValue& value)
{
    const std::string& name = GetParamDescriptor(id).mName;
    if (!mPlugInsManager || !mProcessDataManager)
    {
        CLog::Log("parameters", CLog::kError, "Processor: could not process internal paramdata (id:", id,
                  ", name:", name, ") PluginManager or ProcessDataMgr not initialized");
        return;
    }
    // A slot's polyphony parameter reaches the engine capped by its limiter.
    const ParamValue sent = mActions ? mActions->LimitedValue(id, value) : value;
    if (!mProcessDataManager->PushParamDataFromProcessorNotify(id, sent.GetData(), sent.GetSize(),
                                                               *mPlugInsManager))
        CLog::Log("parameters", CLog::kError, "Processor: could not process internal paramdata (id:", id,
                  ", name:", name, ")");
}

namespace
{
// Decides which edits may become undo steps, for BeginEdit, EndEdit and RecordEditForUndo alike.
// The parameter must be saved in presets or be a sample path. The engine and the widgets each have
// their own opt-out flag, and other origins never qualify.
bool UndoGestureApplies(const ParamDescriptor& d, int32_t origin)
{
    if (d.HasFlag(kFileIndexer) || !(d.HasFlag(kSavedInPreset) || d.HasFlag(kAudioSamplePath)))
        return false;
    if (origin == kOriginProcessor)
        return !d.HasFlag(kHistoryIgnoreFromProcessor);
    return origin >= kFirstSourceId && !d.HasFlag(kHistoryIgnoreFromUI);
}
} // namespace

std::optional<uint32_t> BaseController::LiveGestureDestination(uint32_t id)
{
    // Live records a macro's automation only while its one destination's
    // gesture is open too.
    if (mHostFamily != kHostFamilyLive || (GetParamDescriptor(id).mMappingFlags & kMappable) == 0 ||
        !mParamMappingMgr.GetMappedParamsForDestination(id).empty())
        return std::nullopt;
    uint32_t destination = 0;
    // Without exactly one destination there is no second gesture to open, and the macro's own is
    // used alone.
    if (!mParamMappingMgr.GetUniqueMappedDestination(id, destination))
        return std::nullopt;
    return destination;
}

// Opens the host's gesture first, then possibly an undo gesture. The host knows internal settings
// by their published id, so that one is used when it exists. The host's gesture opens even when
// undo is off, busy or not meant for this parameter.
void BaseController::BeginEdit(int32_t origin, uint32_t id)
{
    if (DropsWidgetEdit(origin))
        return;
    SingleComponentEffect::beginEdit(PublishedHostId(id).value_or(id));
    if (const auto destination = LiveGestureDestination(id))
        SingleComponentEffect::beginEdit(PublishedHostId(*destination).value_or(*destination));
    UndoSystem& undo = *mUndoSystem;
    if (!undo.IsEnabled() || undo.IsBusy() || mApplyingPresetData.load())
        return;
    if (!UndoGestureApplies(GetParamDescriptor(id), origin))
        return;
    undo.BeginGesture(id);
}

// Counterpart of BeginEdit, closing in the opposite order: the destination that was opened last is
// closed first. The undo conditions are the same as there, so a gesture normally ends under the
// rule it began with.
void BaseController::EndEdit(int32_t origin, uint32_t id)
{
    if (DropsWidgetEdit(origin))
        return;
    if (const auto destination = LiveGestureDestination(id))
        SingleComponentEffect::endEdit(PublishedHostId(*destination).value_or(*destination));
    SingleComponentEffect::endEdit(PublishedHostId(id).value_or(id));
    UndoSystem& undo = *mUndoSystem;
    if (!undo.IsEnabled() || undo.IsBusy() || mApplyingPresetData.load())
        return;
    if (!UndoGestureApplies(GetParamDescriptor(id), origin))
        return;
    undo.EndGesture(id);
}

// Type 2 is turned into a refresh of slot 0, which also marks both parts as waiting. The other
// types go to the message listener, and without one they are dropped.
void BaseController::PostControllerMessage(int32_t type, int32_t argument, float value)
{
    if (type == 2)
    {
        RequestListenersRefresh(argument, 0);
        return;
    }
    if (mMessageListener)
        mMessageListener->Deliver(type, argument, -1, ParamValue(value));
}

void BaseController::RequestListenersRefresh(int32_t kind, uint32_t slot)
{
    if (slot < kNbProcessorSlots)
        mSlots[slot].mListenerRefreshPending = true;
    // The parts hang on the main slot, so refreshing it marks them too. The marks are set before
    // the message goes out, so its receiver already finds them.
    if (slot == 0)
        mSlots[1].mListenerRefreshPending = mSlots[2].mListenerRefreshPending = true;
    if (mMessageListener)
        mMessageListener->Deliver(2, kind, static_cast<int32_t>(slot), ParamValue(0.f));
}

// Names the transaction, remembers the new value and adds a step if the edit qualifies. The
// remembered values are updated even when no step is recorded. With force the filter by origin and
// parameter is skipped, but not the test for a real change.
void BaseController::RecordEditForUndo(ParamChangeOrigin origin, uint32_t id, const ParamValue& newValue,
                                       bool force)
{
    UndoSystem& undo = *mUndoSystem;
    if (mTerminated.load() || !undo.IsEnabled())
        return;
    const ParamDescriptor& d = GetParamDescriptor(id);
    // A stream parameter holds an address of this process: never a record to replay.
    if (d.mName.empty() || d.mIsStream)
        return;
    // When the host moves a macro, the destination's following edit is only a consequence. Its id
    // is put aside here, and the erase below lets that one edit pass without a step, so a single
    // move does not leave two.
    if (origin == kOriginExternal && mParamMappingMgr.IsMappedToContinuous(id))
    {
        uint32_t destination = 0;
        if (mParamMappingMgr.GetUniqueMappedDestination(id, destination))
            mMacroDestinationsToSkip.insert(destination);
    }
    else if (mMacroDestinationsToSkip.erase(id) != 0)
        return;

    uint32_t slot = 0;
    // Done before the change is added, because a name set here is picked up by the transaction
    // that the change opens.
    if (mParamDescProxy.GetSlotIdFromParamId(id, slot) && slot < kNbProcessorSlots)
        NameUndoTransaction(undo, mSlots[slot].mInstrumentId, mSlots[slot].mAnalysisSuffix, origin, d.mName, newValue,
                            mVoiceConversion);

    BaseParameter* p = FindParameter(id);
    if (p == nullptr)
        return;
    ParamValue oldValue = p->GetValue();
    if (d.HasFlag(kSavedInPreset))
    {
        if (newValue.IsFloat())
        {
            // The value last seen under this name goes before the parameter's own as the old
            // value. With 0.2 remembered and 0.7 arriving, the step runs from 0.2 to 0.7, and 0.7
            // is remembered. The first edit has nothing remembered and uses the parameter's value.
            auto it = mLastValues.mValues.find(d.mName);
            if (it != mLastValues.mValues.end())
            {
                oldValue = ParamValue(it->second);
                it->second = newValue.GetFloat();
            }
            else
                mLastValues.mValues.emplace(d.mName, newValue.GetFloat());
        }
        else
        {
            // Built with an explicit length, so data containing zero bytes is kept whole.
            const std::string bytes(reinterpret_cast<const char*>(newValue.GetData()), newValue.GetSize());
            auto it = mLastValues.mStringValues.find(d.mName);
            if (it != mLastValues.mStringValues.end())
            {
                oldValue = ParamValue(it->second.data(), it->second.size());
                it->second = bytes;
            }
            else
                mLastValues.mStringValues.emplace(d.mName, bytes);
        }
    }

    bool record = force;
    if (!record)
        record = undo.IsEnabled() && !undo.IsBusy() && !mApplyingPresetData.load() &&
                 UndoGestureApplies(d, origin);
    // Comes after the remembered values are updated, so an edit that leaves no step still gives
    // the next one its right starting point.
    if (!record || oldValue == newValue)
        return;
    // The undo system takes ownership of the change, which keeps a reference to this controller to
    // replay the edit. The controller therefore has to outlive its recorded steps.
    undo.AddChange(std::make_unique<ParameterUndoableChange>(id, oldValue, newValue, *this, nullptr));
    OnEditRecorded();
}

// Gives certain edits of two instruments a readable name in the undo history; other edits keep the
// default. voiceConversion belongs to the caller and carries an open conversion from one call to
// the next.
void BaseController::NameUndoTransaction(UndoSystem& undo, int32_t instrumentId, const std::string& analysisSuffix,
                                         ParamChangeOrigin origin, const std::string& name,
                                         const ParamValue& newValue, bool& voiceConversion)
{
    const bool pressed = newValue.IsFloat() && newValue.GetFloat() > 0.5f;
    if (instrumentId == 22)
    {
        if (name == "ArpSeq_Randomize" || name == "ArpSeq_Apply")
        {
            if (pressed && !undo.IsGrouping())
                undo.SetNextTransactionName(name == "ArpSeq_Randomize" ? "Sequencer Regen"
                                                                       : "Sequencer Apply Random Values");
            return;
        }
        static constexpr const char* kSequenceNames[] = {"ArpSeq_Pitch",    "ArpSeq_Octave",     "ArpSeq_Velocity",
                                                         "ArpSeq_TrigProba", "ArpSeq_GateLength", "ArpSeq_Slide"};
        const bool stepParam = std::any_of(std::begin(kSequenceNames), std::end(kSequenceNames), [&](const char* s) {
            // The name must be longer than the prefix: "ArpSeq_Pitch1" is a step parameter,
            // "ArpSeq_Pitch" alone is not.
            const std::string_view prefix(s);
            return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
        });
        // A change that would start a new transaction, with no fresh name waiting.
        if (origin != kOriginProcessor || !stepParam || undo.IsNextNameFresh() || !undo.WillStartNewTransaction())
            return;
        static const std::string kAutoRegen = "Sequencer Auto-Regen";
        if (undo.GetTransactionName(static_cast<uint32_t>(undo.GetCurrentTransactionNumber())) == kAutoRegen)
            undo.TouchLastChangeTime();  // the running regeneration keeps its transaction
        else if (!undo.IsGrouping())
            undo.SetNextTransactionName(kAutoRegen);
        return;
    }
    if (instrumentId != 26)
        return;
    for (int i = 1; i <= 10; ++i)
    {
        // Setting "Voice3" plus the suffix to 1 opens the transaction "Track 3 Convert To
        // Synthesis". It stays open so that the edits that follow form one undo step. An empty
        // suffix never opens one.
        const std::string voice = "Voice" + std::to_string(i);
        if (!analysisSuffix.empty() && name == voice + analysisSuffix && newValue.IsFloat() &&
            newValue.GetFloat() == 1.f)
        {
            undo.BeginTransaction("Track " + std::to_string(i) + " Convert To Synthesis", false);
            voiceConversion = true;
            return;
        }
        // The wavetable path of any of the ten voices closes the open conversion, since only the
        // flag is kept and not the number of the voice.
        if (voiceConversion && name == voice + "_WavetableVoicePath")
        {
            undo.EndTransaction(true);
            voiceConversion = false;
            return;
        }
    }
}

void BaseController::SetUndoEnabled(bool enabled)
{
    mUndoSystem->SetEnabled(enabled);
    // Steps recorded before would undo over edits made while it was off.
    if (!enabled)
        mUndoSystem->Clear();
}

// ---------------------------------------------------------------------------
// Listeners

namespace
{
// Views register through the calls below; a parameter's listener count
// before and after one of them says whether its first reader came or its
// last one went.
class ReaderChange
{
public:
    // Has to be built before the listener is added or removed, because it takes the earlier count
    // now. Going from 0 to 1 or from 1 to 0 is a change, 1 to 2 is not. A null parameter never
    // reports one.
    explicit ReaderChange(BaseParameter* p) : mParam(p), mBefore(p ? p->GetListenerCount() : 0) {}
    bool Changed() const { return mParam && (mBefore == 0) != (mParam->GetListenerCount() == 0); }

private:
    BaseParameter* mParam;
    size_t mBefore;
};
} // namespace

// Lets the engine know whether anyone reads a display stream, so it only matters for the first
// reader and the last. Other parameters are ignored, as are calls before initialization or after
// termination.
void BaseController::TellDisplayReaders(uint32_t id, bool reading)
{
    if (!mIsInitialized.load() || mTerminated.load() || !mProcessDataManager || !mPlugInsManager)
        return;
    // A preset load holds the slots: a direct note would wait for this very
    // thread. The pages it unloads read engines it replaces.
    if (mApplyingPresetData.load())
        return;
    const ParamDescriptor& d = GetParamDescriptor(id);
    if (!IsDisplayStream(d))
        return;
    const uint8_t flag = reading ? 1 : 0;
    if (!mProcessDataManager->PushParamDataFromProcessorNotify(id, &flag, kDisplayReaderNoteSize, *mPlugInsManager))
        CLog::Log("parameters", CLog::kError, "could not tell the engine of the readers of ", d.mName);
}

// Returns a new source id in every case, even when the parameter does not exist and nothing was
// registered, so the id is no proof of a registration.
int32_t BaseController::RegisterParamListener(uint32_t id, IParamListener* listener)
{
    if (BaseParameter* p = FindParameter(id))
    {
        const ReaderChange change(p);
        p->AddListener(listener);
        if (change.Changed()) TellDisplayReaders(id, true);
    }
    return mSourceIds.Next();
}

// An unknown id is reported by the assertion; the check after it still matters when the assertion
// lets execution go on.
void BaseController::UnregisterParamListener(uint32_t id, IParamListener* listener)
{
    BaseParameter* p = FindParameter(id);
    LOG_ASSERT("internal", p != nullptr, "", id, InternalParamIds::GetParamIndex(id));
    if (p != nullptr)
    {
        const ReaderChange change(p);
        p->RemoveListener(listener);
        if (change.Changed()) TellDisplayReaders(id, false);
    }
}

// The names below are those the assertion reports print.
void BaseController::ChangeRegisteredController(IParamListener* listener, uint32_t inOldParamId, uint32_t inNewParamId)
{
    // Moves a listener in two steps, removal first, each with its own count of readers. If the old
    // parameter is unknown nothing changes; if only the new one is, the listener ends up
    // registered at neither.
    BaseParameter* oldparam = FindParameter(inOldParamId);
    LOG_ASSERT("internal", oldparam != nullptr, "", inOldParamId, InternalParamIds::GetParamIndex(inOldParamId));
    if (oldparam == nullptr)
        return;
    const ReaderChange oldChange(oldparam);
    const bool was_registered = oldparam->RemoveListener(listener);
    LOG_ASSERT("ChangeRegisteredController: must be registered previously", was_registered, "", inOldParamId,
               inNewParamId);
    if (oldChange.Changed()) TellDisplayReaders(inOldParamId, false);
    BaseParameter* newparam = FindParameter(inNewParamId);
    LOG_ASSERT("internal", newparam != nullptr, "", inNewParamId, InternalParamIds::GetParamIndex(inNewParamId));
    if (newparam != nullptr)
    {
        const ReaderChange newChange(newparam);
        newparam->AddListener(listener);
        if (newChange.Changed()) TellDisplayReaders(inNewParamId, true);
    }
}

namespace
{
// Shared by every instance, used on the message thread only.
std::map<uint32_t, float>& LastControllerValues()
{
    // Holds the last value seen for each parameter id, built on first use and kept until the
    // process ends.
    static std::map<uint32_t, float> values;
    return values;
}
std::map<uint32_t, float>& ToggleStates()
{
    static std::map<uint32_t, float> states;
    return states;
}
} // namespace

// Turns a controller value into a step of -1, 0 or 1, or fewer steps where ScaleEncoderSteps slows
// them down. The generic controller sends positions, so its steps come from comparing with the
// previous one. Others send offsets around the rest position.
int32_t BaseController::GetControllerIncrement(uint32_t id, float value)
{
    const std::string name = mOutputMidiManager ? mOutputMidiManager->GetCurrentControllerName() : std::string();
    if (name == "Generic MIDI Controller")
    {
        auto& values = LastControllerValues();
        auto it = values.find(id);
        if (it == values.end())
        {
            // The first position has nothing to compare with, so it is only remembered and gives
            // no step.
            values.emplace(id, value);
            return 0;
        }
        int32_t result;
        // A control resting at its end repeats the same value. A repeated 1.0 goes on stepping up
        // and a repeated 0.0 down, so browsing does not stop at the end of the travel.
        if (it->second != value)
            result = value > it->second ? 1 : -1;
        else
            result = value > 0.5f ? 1 : -1;
        it->second = value;
        return result;
    }
    if (value == kRelativeCentre || value == 0.f)
        return 0;
    // The parameter returns to rest after each turn, and if that value comes back here it counts
    // as no step.
    PerformEdit(kOriginInternal, id, ParamValue(kRelativeCentre));
    // 65/127 gives 65 - 64 = 1. 61/127 gives -3, which ScaleEncoderSteps cuts down to -1, so the
    // speed of a turn has no effect.
    return ScaleEncoderSteps(RoundHalfAway(value * 127.) - 64);
}

int32_t BaseController::ScaleEncoderSteps(int32_t delta)
{
    delta = std::clamp(delta, -1, 1);
    const std::string name = mOutputMidiManager ? mOutputMidiManager->GetCurrentControllerName() : std::string();
    if (name != "Pocketa MKII")
        return delta;
    // A change of direction drops what was gathered, so the first turns back do not have to cancel
    // the earlier ones.
    if ((delta < 0 && mEncoderAccumulator > 0.f) || (delta > 0 && !(mEncoderAccumulator >= 0.f)))
        mEncoderAccumulator = 0.f;
    // Each turn adds a fifth, so five turns in one direction give one step and the first four
    // return 0.
    mEncoderAccumulator += static_cast<float>(delta) * 0.2f;
    if (mEncoderAccumulator >= 1.f || mEncoderAccumulator <= -1.f)
    {
        const int32_t steps = RoundHalfAway(mEncoderAccumulator);
        // Starts again from zero after a step, so no remainder shortens the way to the next one.
        mEncoderAccumulator = 0.f;
        return steps;
    }
    return 0;
}

// Makes a button that only sends presses act as a switch, for one controller in one host type; all
// other cases get their value back unchanged. Every call flips the state whatever the value is, so
// it should be called once per press.
float BaseController::ToggleMomentaryValue(const OutputMidiManager* manager, uint32_t id,
                                           float value)
{
    if (manager == nullptr || manager->GetCurrentControllerName() != "Tinkrel" || GetHostApplicationType() != 10)
        return value;
    auto& states = ToggleStates();
    // The first call for an id finds no state and gives 1, the second gives 0, the third 1 again.
    auto it = states.find(id);
    if (it != states.end() && it->second != 0.f)
    {
        it->second = 0.f;
        return 0.f;
    }
    states[id] = 1.f;
    return 1.f;
}

} // namespace Quarvin::WrapperLib
