#pragma once
// The controller's face towards the engine host: parameter values by id and
// the descriptor view, read by the engine manager and the process-data
// manager. Implemented by BaseController.

#include "Params/ParamValue.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/PresetData.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

inline constexpr size_t kNbSpecialParams = 47;
inline constexpr size_t kNbReservedVstParamIds = 21;
inline constexpr size_t kNbReservedInternalParamIds = 18;
inline constexpr size_t kNbSlotFlagParams = 14;

// Per-slot ids of the parameters the controller addresses by role; -1 when
// the instrument lacks the name.
struct SpecialParamIds
{
    std::array<std::array<int32_t, kNbSpecialParams>, kNbProcessorSlots> mSpecial;
    std::array<std::array<int32_t, kNbReservedVstParamIds>, kNbProcessorSlots> mReservedVst;
    std::array<std::array<int32_t, kNbReservedInternalParamIds>, kNbProcessorSlots> mReservedInternal;
    std::array<std::array<std::pair<int32_t, bool>, kNbSlotFlagParams>, kNbProcessorSlots> mSlotFlags;

    SpecialParamIds() { Reset(); }
    void Reset()
    {
        for (auto& row : mSpecial)
            row.fill(-1);
        for (auto& row : mReservedVst)
            row.fill(-1);
        for (auto& row : mReservedInternal)
            row.fill(-1);
        for (auto& row : mSlotFlags)
            row.fill({-1, true});
    }
    void ResetSlot(uint32_t slot)
    {
        mSpecial.at(slot).fill(-1);
        mReservedVst.at(slot).fill(-1);
        mReservedInternal.at(slot).fill(-1);
    }
};

class IParametersModifier
{
public:
    virtual ~IParametersModifier() = default;

    // Float value of a parameter: -1 when no parameter has the id, 0 (logged)
    // for a data value.
    virtual float GetParamValue(uint32_t paramId) = 0;
    // Same, plus the parameter's modified mark (left untouched when not found).
    virtual float GetParamValueAndModified(uint32_t paramId, bool& modified) = 0;
    // Raw bytes of an internal parameter: false, size 0 and null when the id
    // names none.
    virtual bool GetInternalParamData(uint32_t paramId, uint32_t& size, const uint8_t*& data) = 0;
    virtual bool GetInternalParamData(uint32_t paramId, uint32_t& size, const uint8_t*& data, bool& modified) = 0;
    // Raw bytes of any parameter (host or internal).
    virtual bool GetParamData(uint32_t paramId, uint32_t& size, const uint8_t*& data) = 0;
    // Looks the default preset up in the featured list and keeps it in
    // mDefaultPreset (unnamed when there is none).
    virtual void LoadMonoStereoDefaultPreset(const std::string& name);
    // Reads the default preset of a bank into mDefaultPreset; false when none.
    bool LoadDefaultPreset(const std::string& bank);
    virtual bool IsSlotGuiVisible(uint32_t slot) const = 0;

    InstrumentParamDescProxy& GetParamDescProxy() { return mParamDescProxy; }
    const SpecialParamIds& GetSpecialParamIds() const { return mSpecialParamIds; }
    bool IsInitialized() const { return mIsInitialized.load(std::memory_order_acquire); }
    bool IsTerminated() const { return mTerminated.load(std::memory_order_acquire); }

protected:
    // Read by the audio thread (processing) as well as the host threads.
    std::atomic<bool> mIsInitialized{false};
    std::atomic<bool> mTerminated{false};
    SpecialParamIds mSpecialParamIds;
    InstrumentParamDescProxy mParamDescProxy{kNbProcessorSlots};
    JuceQuarvinLib::PresetData mDefaultPreset;
    bool mHasPendingState = false;
    JuceQuarvinLib::PresetData mPendingState;
    JuceQuarvinLib::PresetData mComponentState;
};

} // namespace Quarvin::WrapperLib
