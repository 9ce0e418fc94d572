#pragma once
// A widget that the modulation manager can point at: it names the positions
// of its amount and activation parameters in its binding, learns its place
// in the manager's destination list and enters or leaves assign mode.

#include <cstddef>
#include <cstdint>

namespace Quarvin::JuceQuarvinLib
{

class ModulationManagerDest
{
public:
    virtual int32_t GetAmountParamIdx() = 0;
    virtual int32_t GetActivatedParamIdx() = 0;
    virtual int32_t GetAssignedParamIdx() = 0;
    virtual void SetDestIndex(std::size_t index) = 0;
    // The amount value that means no modulation.
    virtual float GetNeutralAmount() = 0;
    virtual void SetAssignMode(bool on) = 0;

protected:
    ~ModulationManagerDest() = default;
};

}  // namespace Quarvin::JuceQuarvinLib
