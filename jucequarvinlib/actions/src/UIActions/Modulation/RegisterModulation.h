#pragma once

namespace Quarvin::JuceQuarvinLib::Actions
{

// "modulationmanager" in the actions node.
void RegisterModulationActions();

}  // namespace Quarvin::JuceQuarvinLib::Actions
