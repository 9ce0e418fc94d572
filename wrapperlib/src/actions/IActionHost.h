#pragma once
// What the parameter actions need of the controller: lookups, edits and the
// flags that tell a user edit from a preset load, a state or an undo.

#include "Params/BaseParameter.h"
#include "Params/ParamValue.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Quarvin::WrapperLib
{

struct ParamDescriptor;

using NameToIdFunction = std::function<uint32_t(const std::string&)>;

class IActionHost
{
public:
    virtual ~IActionHost() = default;

    // Edits run on the message thread; listeners hear the origin.
    virtual void PerformEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value) = 0;
    virtual void BeginEdit(int32_t origin, uint32_t id) = 0;
    virtual void EndEdit(int32_t origin, uint32_t id) = 0;

    // Null when the id names no parameter.
    virtual BaseParameter* GetParam(uint32_t id) = 0;
    // The fallback descriptor for an unknown id.
    virtual const ParamDescriptor& GetDescriptor(uint32_t id) = 0;
    // slot * 1000000 + index of a parameter of the slot, kInvalidParamId when absent.
    virtual uint32_t FindParamId(uint32_t slot, const std::string& name) = 0;
    // Id of a reserved internal parameter of the slot ("PolyLimiter", "PolyBudget"),
    // kInvalidParamId when the slot has none.
    virtual uint32_t GetReservedParamId(uint32_t slot, const std::string& name) = 0;

    virtual bool IsPresetLoading() = 0;
    virtual bool IsApplyingState() = 0;
    virtual bool IsBuildingAnyGui() = 0;
    virtual bool IsSettingUpSlots() = 0;
    virtual bool IsUndoApplying() = 0;

    virtual int32_t GetNewOrigin() = 0;
    virtual void SetPresetModified(uint32_t id, uint32_t slot, int32_t part) = 0;
    // Index (1 and up) of an instrument by display name; 0 when unknown.
    virtual int32_t GetInstrumentIndexFromDisplayName(const std::string& name) = 0;
    // Processor id of the processor whose library path contains the name; -1 when none.
    virtual int32_t FindProcessorIdByFullName(const std::string& name) = 0;

    // Throws std::out_of_range "ParamInterface <id> not found".
    BaseParameter& GetParamOrThrow(uint32_t id);
    // The parameter's float (0 with a log line for data); fallback when absent.
    float GetFloatOr(uint32_t id, float fallback);
};

// Item index of a normalized value: trunc(v * count) kept in 0..count-1
// (0 for no items or a value that is not a number).
uint32_t ItemIndexOf(float value, uint32_t count);
// Normalized value of item index i among count items.
float NormalizedOfItem(uint32_t index, uint32_t count);
// Whether the descriptor holds a float value.
bool IsFloatDescriptor(const ParamDescriptor& descriptor);
bool IsDiscreteDescriptor(const ParamDescriptor& descriptor);

} // namespace Quarvin::WrapperLib
