#pragma once

namespace Quarvin::JuceQuarvinLib::Actions
{

// Registers every action and tab-group element with the interface builder.
// Safe to call more than once.
void RegisterUIActions();

}  // namespace Quarvin::JuceQuarvinLib::Actions
