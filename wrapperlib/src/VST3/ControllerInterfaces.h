#pragma once
// The controller as the presets, the actions and the user interface see it.

#include "Preset/PresetData.h"

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::WrapperLib
{

class JucedUIBuilder;

class IBaseController
{
public:
    virtual ~IBaseController() = default;

    // Applies a preset to the parameters (flag: sent to the engines at once).
    virtual bool setStateFromPresetData(const JuceQuarvinLib::PresetData& preset, bool flag) = 0;
    virtual void ClearMidiControllerSelection() = 0;
    virtual bool WasDefaultPresetApplied() const = 0;
    virtual bool AnyMacroHasDestination() = 0;
    virtual bool AnyMacroHasReservedDestination() = 0;
    // The macro manager's reset of one macro or all (parts: 0 both, 1 or 2).
    virtual bool ResetMacros(int32_t parts, uint64_t macro, bool thisMacroOnly) = 0;
    // Links the current slot's macros and mappings again; with oneMacro, the
    // part's macro of that index takes the instrument's default instead.
    virtual bool AssignMacro(int32_t part, uint32_t macro, bool oneMacro) = 0;
    virtual JuceQuarvinLib::PresetData GetCurrentPresetData() = 0;
    virtual bool DumpParamNames(uint32_t slot) = 0;
    virtual bool GetHostParamInfo(uint32_t paramId, bool& isList, uint32_t& itemCount, std::string& name) = 0;
    virtual void ClearProcessingCalled() = 0;
    virtual void SetUndoEnabled(bool enabled) = 0;
    virtual bool IsKnownParamName(const std::string& name) = 0;
    virtual bool IsOptimizeSave(const std::string& name, float* defaultValue) = 0;
    virtual bool IsSavedInState(const std::string& name, float* defaultValue) = 0;
    virtual bool IsSavedInPreset(const std::string& name, float* defaultValue) = 0;
    virtual bool IsResetOnLoad(const std::string& name) = 0;
    virtual bool SetMonoMode(bool monoInput, bool monoOutput) = 0;
    virtual bool IsBuildingGui() const = 0;
    // The main interface's builder, not the caller's; null while none is built.
    virtual JucedUIBuilder* GetMainUIBuilder() = 0;
    // The build context of a slot's builder; throws std::runtime_error when
    // the slot shows no interface.
    virtual JuceQuarvinLib::SShared& GetSlotBuildContext(uint32_t slot) = 0;
};

} // namespace Quarvin::WrapperLib
