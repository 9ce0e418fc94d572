#pragma once

namespace Quarvin::JuceQuarvinLib::Curves
{

// Registers the curve and envelope editor elements ("adsrenvelope", ...)
// with the interface builder. Safe to call more than once.
void RegisterUICurves();

}  // namespace Quarvin::JuceQuarvinLib::Curves
