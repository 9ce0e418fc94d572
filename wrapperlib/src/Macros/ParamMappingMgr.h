#pragma once
// Macros and mapped parameters. This build has no macro definitions yet: the
// manager knows no mapping, so every question answers "none" and the edit
// path's macro dispatch has nothing to drive.

#include "Params/ParamValue.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MidiConfigManager;
}

namespace Quarvin::WrapperLib
{

class IParamManager;
class InstrumentParamDescProxy;

class ParamMappingMgr
{
public:
    ParamMappingMgr(IParamManager* paramManager, JuceQuarvinLib::MidiConfigManager* midiConfig,
                    InstrumentParamDescProxy* proxy)
        : mParamManager(paramManager), mMidiConfig(midiConfig), mProxy(proxy)
    {
    }
    virtual ~ParamMappingMgr() = default;

    bool OnSlotRebuilt(uint32_t /*slot*/) { return true; }
    void SetReady(bool ready) { mReady = ready; }
    bool IsReady() const { return mReady; }
    void SelectSlot(uint32_t slot) { mSelectedSlot = slot; }
    uint32_t GetSelectedSlot() const { return mSelectedSlot; }
    void Terminate() { mReady = false; }

    bool IsMappedToContinuous(uint32_t /*id*/) const { return false; }
    bool GetUniqueMappedDestination(uint32_t /*id*/, uint32_t& /*destination*/) const { return false; }
    bool MacroHasDestination(int32_t /*macro*/) const { return false; }
    bool MacroHasReservedDestination(int32_t /*macro*/) const { return false; }
    bool ResetMacros(int32_t /*macro*/, bool /*a*/, bool /*b*/) { return false; }
    bool AssignParamToMacro(int32_t /*macro*/, uint32_t /*paramId*/, bool /*flag*/) { return false; }

    // Macro dispatch of the edit path.
    void ApplySingleDestinationSource(int32_t, uint32_t, const ParamValue&) {}
    void ApplyMappedSourceValue(int32_t, uint32_t, const ParamValue&) {}
    void OnMappingSettingEdited(int32_t, uint32_t, const ParamValue&) {}
    void OnMacroNameEdited(uint32_t) {}

    // Part selection for part transfer.
    std::array<bool, kNbProcessorSlots> mPartSelected{};

private:
    IParamManager* mParamManager;
    JuceQuarvinLib::MidiConfigManager* mMidiConfig;
    InstrumentParamDescProxy* mProxy;
    bool mReady = false;
    uint32_t mSelectedSlot = 0;
};

} // namespace Quarvin::WrapperLib
