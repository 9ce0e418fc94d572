#pragma once

namespace Quarvin::JuceQuarvinLib::Controls
{

// Registers every list, layout, keyboard, message and bar element with the
// interface builder. Safe to call more than once.
void RegisterUIControls();

}  // namespace Quarvin::JuceQuarvinLib::Controls
