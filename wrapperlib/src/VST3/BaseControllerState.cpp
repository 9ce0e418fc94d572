// The host's state: a preset archive read and written by PluginState and
// applied to the parameters through the preset manager.
#include "VST3/BaseController.h"
#include "VST3/ControllerActions.h"
#include "VST3/ControllerTables.h"

#include "VST3/BaseControllerMessageListener.h"
#include "VST3/MessageThread.h"

#include "CLog.h"
#include "LogLines.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <exception>

using namespace Steinberg;

namespace Quarvin::WrapperLib
{

tresult PLUGIN_API BaseController::setState(IBStream* state)
{
    LOG_STATE_CALLBACK("setState");
    // Reads the stream and posts the apply. Waits only for a message the
    // message thread is running (an earlier apply), never for that thread
    // to come round.
    ScopedMessageThreadAccess access;
    if (!mPresetManager)
        return kResultFalse;
    std::weak_ptr<BaseController*> alive = mLiveness;
    const tresult result = mPluginState.SetState(state, IsAAXWrapper(), [this, alive](JuceQuarvinLib::PresetData) {
        auto apply = [this, alive]() {
            if (alive.expired())
                return;
            mStateApplyPosted.store(false);
            setStateFromPresetData(mPluginState.GetPendingState(), true);
            ResetMidiControllerFromState();
        };
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (!mMessageListener || mm == nullptr || mm->isThisTheMessageThread() ||
            mm->currentThreadHasLockedMessageManager())
        {
            apply();  // on the message thread: at once
            return;
        }
        // From another thread one apply waits at a time and takes the latest
        // state read: a burst of setState calls loads once.
        if (!mStateApplyPosted.exchange(true))
            mMessageListener->PostTask(std::move(apply));
    });
    if (result == kResultOk && state != nullptr)
        ++mSetStateCount;
    return result;
}

tresult PLUGIN_API BaseController::getState(IBStream* state)
{
    LOG_STATE_CALLBACK("getState");
    // Parameters and the current preset belong to the message thread: read
    // them between two of its messages.
    ScopedMessageThreadAccess access;
    if (!mPresetManager || state == nullptr)
        return kResultFalse;
    return mPluginState.GetState(state, *mPresetManager,
                                 [this](const JuceQuarvinLib::PresetData& written) { OnStateWritten(written); });
}

tresult PLUGIN_API BaseController::setComponentState(IBStream* state)
{
    return mPluginState.SetComponentState(state, false);
}

void BaseController::ResetMidiControllerFromState()
{
    // The standalone application keeps its own controller device.
    if (mHostName == "Standalone Quarvin")
        return;
    const int32_t nameId = mSpecialParamIds.mReservedInternal[0][kReservedMidiControllerName];
    BaseParameter* held = nameId != -1 ? FindParameter(static_cast<uint32_t>(nameId)) : nullptr;
    if (held == nullptr || !held->GetValue().IsData() || held->GetValue().GetData() == nullptr)
        return;
    const ParamValue& data = held->GetValue();
    const auto* text = reinterpret_cast<const char*>(data.GetData());
    const std::string name(text, strnlen(text, data.GetSize()));
    SetCurrentControllerMIDIConfig(name);
    if (mOutputMidiManager)
        mOutputMidiManager->SelectController(name);
    CLog::Log("state", CLog::kNotice, "Reset the midi controller config to ", name,
              " for state except for standalone");
    ShowMidiControllerInList(name);
}

bool BaseController::setStateFromPresetData(const JuceQuarvinLib::PresetData& preset, bool flag)
{
    if (!mPresetManager)
        return false;
    mApplyingPresetData.store(true);
    // The audio thread leaves the slots alone while their engines are re-sent.
    SetSlotsLoading(true, 0);
    mParamMappingMgr.SetApplyingState(true);
    bool result = false;
    // A state whose mappings fail still ends its load: the slots play on.
    try
    {
        const MessageThreadPass pass;
        result = PluginState::ApplyState(preset, flag, *mPresetManager, mIsInitialized.load(), mApplyingState,
                                         [this](const std::string& text) { ShowHardwareDisplayText(text); });
        mParamMappingMgr.SetApplyingState(false);
        mParamMappingMgr.SelectSlot(0);
    }
    catch (const std::exception& e)
    {
        mParamMappingMgr.SetApplyingState(false);
        CLog::Log("state", CLog::kError, "State not fully applied: ", e.what());
    }
    // The host's state is restored exactly: the locks take up its values.
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
        mActions->RememberLockedValues(slot);
    // State edits stay in the controller: bring the engines and the host in line.
    mSendingSlotValues.store(true);
    SendSlotValuesToEngines(0);
    mSendingSlotValues.store(false);
    ShowStateValues();
    SetSlotsLoading(false, 0);
    mApplyingPresetData.store(false);
    mActions->SelectInstruments();
    // State edits tell no listener: an open editor takes up the restored size.
    if (const int32_t sizeId = mSpecialParamIds.mSpecial[0][kSpecialGuiSize]; mEditor && sizeId != -1)
        if (BaseParameter* size = FindParameter(static_cast<uint32_t>(sizeId)); size && size->GetValue().IsFloat())
            ReactToParameter(sizeId, kOriginState, [size] { return size->GetValue().GetFloat(); });
    if (componentHandler != nullptr)
        componentHandler->restartComponent(Vst::kParamValuesChanged);
    return result;
}

void BaseController::ShowStateValues()
{
    // The state stored its values silently, and the actions and macros must
    // not take them as edits: only the widgets hear of the changed ones,
    // while the load still holds (their own edits meanwhile are dropped).
    TellingListenersScope telling(*this);
    const auto show = [this](BaseParameter& param) {
        if (param.GetListenerCount() == 0 || !param.HasPendingChange() ||
            GetParamDescriptor(param.GetId()).HasFlag(kIgnoreOnLoad))
            return;
        // A widget that fails leaves the load and the other widgets alone.
        try
        {
            param.NotifyValueViews(kOriginState);
        }
        catch (const std::exception& e)
        {
            CLog::Log("state", CLog::kError, "A widget did not take up the state's ", param.GetName(), ": ", e.what());
        }
        catch (...)
        {
            CLog::Log("state", CLog::kError, "A widget did not take up the state's ", param.GetName());
        }
    };
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
    {
        for (auto& param : mSlots[slot].mInternalParameters)
            show(param);
        // The slot's own host parameters, read in place: the main slot's
        // shared MIDI CC helpers after them are no parameter a lookup finds.
        for (auto& param : mSlots[slot].mVstParameters)
            show(param);
    }
}

} // namespace Quarvin::WrapperLib
