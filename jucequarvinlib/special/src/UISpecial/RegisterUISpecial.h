#pragma once

namespace Quarvin::JuceQuarvinLib::Special
{

// Registers the joystick, step sequencer, live clock, parameter label,
// spinner, confirmation button, shadower, glower and custom-shaped component
// elements with the interface builder. Safe to call more than once.
void RegisterUISpecial();

}  // namespace Quarvin::JuceQuarvinLib::Special
