#pragma once

namespace Quarvin::JuceQuarvinLib::Sliders
{

// Registers the slider elements ("slider", "softbar", ...) with the
// interface builder. Safe to call more than once.
void RegisterUISliders();

}  // namespace Quarvin::JuceQuarvinLib::Sliders
