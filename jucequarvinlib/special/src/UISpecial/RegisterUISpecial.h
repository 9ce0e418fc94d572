#pragma once

namespace Quarvin::JuceQuarvinLib::Special
{

// Registers the joystick, step sequencer, live clock, parameter label,
// spinner and confirmation button elements with the interface builder. Safe to call more than once.
void RegisterUISpecial();

}  // namespace Quarvin::JuceQuarvinLib::Special
