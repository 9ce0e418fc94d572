#pragma once
// A browser model that, at times, walks a list of its own (not its rows)
// when the preset toolbar steps to the previous or next preset.

namespace Quarvin::JuceQuarvinLib
{

class IPresetListStepper
{
public:
    virtual ~IPresetListStepper() = default;
    // True when the model took the step (direction -1 or 1); the toolbar
    // then leaves its rows alone.
    virtual bool StepOwnPresetList(int direction) = 0;
};

} // namespace Quarvin::JuceQuarvinLib
