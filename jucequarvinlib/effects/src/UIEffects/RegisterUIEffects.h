#pragma once
// Registers the effect screens' element creators with the UI builder.

namespace Quarvin::JuceQuarvinLib::Effects
{
void RegisterUIEffects();
}
