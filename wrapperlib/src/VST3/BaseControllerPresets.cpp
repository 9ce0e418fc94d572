// Preset loads into the processor slots.
#include "VST3/BaseController.h"
#include "VST3/ControllerActions.h"
#include "VST3/PresetManager.h"

#include "QuarvinProcessor/ProcessDataManager.h"

#include "CLog.h"

#include <utility>

using namespace Steinberg;

namespace Quarvin::WrapperLib
{

bool BaseController::RunPresetLoad(uint32_t slot, const std::function<bool()>& apply)
{
    if (slot >= kNbProcessorSlots)
        return false;
    // Inside a received state's apply the slots are held already and the
    // values are sent when it ends: holding them again would wait for good.
    if (mApplyingPresetData.load())
        return apply();
    // Same order as a received state: hold the slots, apply with edits kept
    // in the controller, then send every value of the slot at once.
    mApplyingPresetData.store(true);
    SetSlotsLoading(true, slot);
    struct Release
    {
        BaseController& c;
        uint32_t slot;
        ~Release()
        {
            c.SetSlotsLoading(false, slot);
            c.mApplyingPresetData.store(false);
        }
    };
    bool bound = true;
    {
        Release release{*this, slot};
        if (apply())
        {
            // A preset of the whole instrument brings its macros'
            // destinations (or, where it assigns none, the instrument's
            // defaults): the manager takes them up as after a received
            // state, before the locks have the last word.
            // The manager's own writes are part of the load, no edit.
            if (slot == 0)
            {
                struct Selecting
                {
                    bool& flag;
                    bool was;
                    ~Selecting() { flag = was; }
                } selecting{mSelectingInitialSlot, std::exchange(mSelectingInitialSlot, true)};
                mParamMappingMgr.SelectSlot(0);
            }
            mActions->ApplyLockedValues(slot);
        }
        mSendingSlotValues.store(true);
        bound = SendSlotValuesToEngines(slot);
        mSendingSlotValues.store(false);
        // The values were stored without telling anyone: every widget shown
        // takes them up now, while the actions still see a load under way.
        RequestListenersRefresh(kOriginPreset, slot);
    }
    mActions->SelectInstruments();
    const uint32_t waiting = mLoadEndsWaiting.exchange(0);
    for (uint32_t ended = 0; ended < kNbProcessorSlots; ++ended)
        if ((waiting & (1u << ended)) != 0)
            FinishSlotPresetLoad(ended);
    if (!mApplyingState.load() && componentHandler != nullptr)
        componentHandler->restartComponent(Vst::kParamValuesChanged);
    return bound;
}

void BaseController::OnSlotPresetLoaded(uint32_t slot)
{
    const bool onePart = slot == 1 || slot == 2;
    ShowChangedPartPages(onePart ? slot : 0);
    // A preset applied to one part makes that part current.
    if (onePart)
        SelectPart(slot);
}

void BaseController::FinishSlotPresetLoad(uint32_t slot)
{
    if (slot >= kNbProcessorSlots)
        slot = 0;
    if (mApplyingPresetData.load())
    {
        mLoadEndsWaiting.fetch_or(1u << slot);
        return;
    }
    OnSlotPresetLoaded(slot);
    if (mPluginPresetManager != nullptr)
        mPluginPresetManager->EndOpenLoad(slot);
}

void BaseController::StoreEngineParamValue(uint32_t id, float value)
{
    if (!mPlugInsManager || !mProcessDataManager)
        return;
    const uint32_t slot = GetSlotFromParamId(id);
    const uint32_t index = GetIndexFromParamId(id);
    const bool internal = IsInternalParamId(id);
    const uint32_t count = slot < kNbProcessorSlots && GetSlotDescriptorIndex(slot) >= 0
                               ? (internal ? mParamDescProxy.GetNbInternalParams(slot) : mParamDescProxy.GetNbVstParams(slot))
                               : 0;
    if (index >= count)
    {
        CLog::Log("parameters", CLog::kError, " [ StoreEngineParamValue ] ", "no parameter for id ", id,
                  ": value not stored");
        return;
    }
    mProcessDataManager->SetCachedValue(id, value);
}

} // namespace Quarvin::WrapperLib
