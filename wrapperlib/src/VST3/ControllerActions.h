#pragma once
// The controller's parameter actions: per-slot records (action list in the
// slot, samples manager, polyphony limiter, engine cache), the builder
// target and the services the actions use.

#include "actions/IActionHost.h"
#include "actions/ParamInfoModifier.h"
#include "VST3/ActionsNodeBuilder.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class BaseController;
class EngineCache;
class OutputHWDisplay;
class PolyLimiter;
class PresetParametersLock;

// Fills the create entries of the action classes built here (once).
void RegisterBuiltInParamActions(ParamActionCreators& creators);

class ControllerActions : public IActionsTarget, public IActionHost, public IParamInfoTarget
{
public:
    explicit ControllerActions(BaseController& controller);
    ~ControllerActions() override;

    // ---- IActionsTarget
    NameToIdFunction GetFunParamNameToId(uint32_t slot) override;
    void AppendParamAction(uint32_t slot, std::unique_ptr<IParamAction> action) override;
    void SetSamplesManager(uint32_t slot, std::unique_ptr<IParamAction> manager) override;
    bool HasPolyLimiter(uint32_t slot) override;
    void SetPolyLimiter(uint32_t slot, std::unique_ptr<IParamAction> limiter) override;
    void SetEngineCache(uint32_t slot, std::unique_ptr<IParamAction> cache) override;
    int32_t GetSlotInstrumentId(uint32_t slot) override;
    std::unique_ptr<IParamAction> CreateCustomParamAction(uint32_t slot, xml_tools::Node* element,
                                                          JuceQuarvinLib::SShared* shared,
                                                          const NameToIdFunction& nameToId) override;
    void BuildActionsNode(uint32_t slot, xml_tools::Node* node, JuceQuarvinLib::SShared* shared) override;
    IActionHost* GetActionHost() override { return this; }

    // ---- IActionHost
    void PerformEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value) override;
    void BeginEdit(int32_t origin, uint32_t id) override;
    void EndEdit(int32_t origin, uint32_t id) override;
    BaseParameter* GetParam(uint32_t id) override;
    const ParamDescriptor& GetDescriptor(uint32_t id) override;
    uint32_t FindParamId(uint32_t slot, const std::string& name) override;
    uint32_t GetReservedParamId(uint32_t slot, const std::string& name) override;
    bool IsPresetLoading() override;
    bool IsApplyingState() override;
    bool IsBuildingAnyGui() override;
    bool IsSettingUpSlots() override;
    bool IsUndoApplying() override;
    int32_t GetNewOrigin() override;
    void SetPresetModified(uint32_t id, uint32_t slot, int32_t part) override;
    int32_t GetInstrumentIndexFromDisplayName(const std::string& name) override;
    int32_t FindProcessorIdByFullName(const std::string& name) override;

    // ---- IParamInfoTarget
    void SetParamName(uint32_t id, const std::string& name) override;
    void SetParamMapping(uint32_t id, const MappingTools::PotardMappingVariant& mapping) override;
    void SetParamUnit(uint32_t id, const std::string& unit) override;
    void SetParamDefaultNormalized(uint32_t id, float value) override;
    std::optional<MappingTools::PotardMappingVariant> ReadMappingAttributes(xml_tools::Node* element,
                                                                            const std::string& name) override;

    // ---- What the controller drives
    // Destroys the slot's samples manager, then its actions last first.
    void ClearSlot(uint32_t slot);
    // Deselects every limiter and clears every slot.
    void Terminate();
    PolyLimiter* GetPolyLimiter(uint32_t slot) const;
    EngineCache* GetEngineCache(uint32_t slot) const;
    IParamAction* GetSamplesManager(uint32_t slot) const;
    // The value the engine receives for a slot's polyphony parameter, or the
    // parameter's own value.
    ParamValue LimitedValue(uint32_t id, const ParamValue& value) const;
    // Selects each slot's instrument in its limiter.
    void SelectInstruments();
    void SelectInstrument(uint32_t slot);
    // Re-applies the locked values of a slot after one of the plug-in's own
    // preset loads (browser, program change, console).
    void ApplyLockedValues(uint32_t slot);
    // The locks of a slot take up the current values (after a host's state).
    void RememberLockedValues(uint32_t slot);
    void SetSlotSetUp(bool on) { mSettingUpSlots = on; }
    // Name and value of a parameter a hardware control moved, for its display.
    void ShowParameterValue(uint32_t id, float value);
    OutputHWDisplay* GetHardwareDisplay() const { return mHardwareDisplay.get(); }

private:
    void ForEachLock(uint32_t slot, const std::function<void(PresetParametersLock&)>& visit);
    struct SlotRecords
    {
        std::unique_ptr<IParamAction> mSamplesManager;
        std::unique_ptr<IParamAction> mPolyLimiter;
        std::unique_ptr<IParamAction> mEngineCache;
    };

    BaseController& mController;
    std::array<SlotRecords, 3> mRecords;
    std::unique_ptr<OutputHWDisplay> mHardwareDisplay;
    bool mSettingUpSlots = false;
};

} // namespace Quarvin::WrapperLib
